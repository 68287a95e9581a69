// SEG-Y files: the first byte picks the byte order and whether the textual
// header is EBCDIC; the rest is the file. The headers are read, the traces
// counted, and the first traces read with and without their samples.
#include "FuzzSupport.h"
#include "ekSeisSegyHeader.h"
#include "ekSeisSegyTrace.h"

#include <QBuffer>

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *AData, std::size_t ASize)
{
    if (ASize < 1)
        return 0;
    fuzz::Folder();
    const bool big = (AData[0] & 1) != 0;
    const bool ebcdic = (AData[0] & 2) != 0;
    QByteArray bytes(reinterpret_cast<const char *>(AData + 1), static_cast<qsizetype>(ASize - 1));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    fuzz::Guarded([&] {
        TSegyHeader header;
        header.ReadSegyHeader(&buffer, big, ebcdic);
        header.TextualFileHeader();
        const qint64 traces = header.GetNumberOfTraces(&buffer);
        if (!buffer.seek(header.FirstTraceOffset()))
            return;
        for (qint64 i = 0; i < std::min<qint64>(traces, 64); ++i) {
            TekSeisSegyTrace trace;
            trace.Read(&buffer, (i % 3) == 2, big, header.DataSampleFormat(), 1, (i & 1) != 0,
                       header.TraceSampleCount());
        }
    });
    return 0;
}
