// World files and MapInfo raster .tab files: the first byte picks which; the
// rest is the content. The edges of a 100 x 80 pixel image are computed.
#include "FuzzSupport.h"
#include "qmTabFile.h"
#include "qmWorldFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *AData, std::size_t ASize)
{
    if (ASize < 1)
        return 0;
    const char *body = reinterpret_cast<const char *>(AData + 1);
    const std::size_t size = ASize - 1;
    fuzz::Guarded([&] {
        if (AData[0] % 2 == 0) {
            TqmWorldFile world(fuzz::Write(QStringLiteral("i.jgw"), body, size));
        } else {
            TqmTabFile tab(fuzz::Write(QStringLiteral("i.tab"), body, size));
            tab.GetMinXEdge();
            tab.GetMaxXEdge(100);
            tab.GetMinYEdge(80);
            tab.GetMaxYEdge();
        }
    });
    return 0;
}
