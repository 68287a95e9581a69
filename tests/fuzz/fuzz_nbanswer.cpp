// Answers of the cloud data service's HTTP as the client reads them off the
// socket: the first byte gives the size of the pieces (1 to 256 bytes, or as
// much as the answer takes), the rest is the answer, fed piece by piece no
// larger than the answer takes, with a body limit of 64 KiB.
#include "FuzzSupport.h"
#include "kvNbHttpAnswer.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *AData, std::size_t ASize)
{
    if (ASize < 1)
        return 0;
    fuzz::Folder();
    const qsizetype piece = AData[0] == 0 ? qsizetype(65536) : qsizetype(AData[0]);
    const char *text = reinterpret_cast<const char *>(AData + 1);
    const qsizetype size = qsizetype(ASize - 1);
    fuzz::Guarded([&] {
        TNbHttpAnswer answer;
        answer.MaxBytes = 65536;
        qsizetype at = 0;
        while (at < size && answer.State != TNbHttpAnswer::TState::Done && !answer.TooLarge) {
            const qsizetype n = std::min({piece, answer.Room(), size - at});
            answer.feed(text + at, n);
            at += n;
        }
        answer.ended();
        (void)answer.Body.size();
    });
    return 0;
}
