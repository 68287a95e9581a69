/*
 * Decodes the file header of a SEG-Y file and works out from the file size how many traces follow.
 * ReadSegyHeader has to run first: it stores the byte order, the sample format and the first
 * trace's offset, which GetNumberOfTraces then relies on. Problems with the extended headers or
 * the format code are raised by GetNumberOfTraces, not while the header is read.
 */
#include "ekSeisSegyHeader.h"

#include "ekSeisSegyCommon.h"

#include <QIODevice>

using namespace ekSeisSegy;

void TSegyHeader::ReadSegyHeader(QIODevice *AFileStream, bool AIsBigEndian, bool AIsEBCDIC)
{
    FIsBigEndian = AIsBigEndian;
    AFileStream->seek(0);
    unsigned char text[TextualHeaderSize];
    ReadExactly(AFileStream, text, TextualHeaderSize, "textual file header");
    FTextualFileHeader.resize(TextualHeaderSize);
    QChar *t = FTextualFileHeader.data();
    for (int i = 0; i < TextualHeaderSize; ++i)
        t[i] = QChar(AIsEBCDIC ? EbcdicToAscii[text[i]] : text[i]);

    unsigned char b[BinaryHeaderSize];
    const qint64 got = ReadUpTo(AFileStream, b, BinaryHeaderSize);
// Expands to one guarded read per field of the list. Two-byte fields are sign-extended, so 0xFFFF
// gives -1.
#define KV_SEGY_PARSE(Name, Offset, Width)                                                                             \
    if (Offset + Width <= got)                                                                                         \
        F##Name = Width == 4 ? int(std::int32_t(Get32(b + Offset, AIsBigEndian)))                                      \
                             : int(std::int16_t(Get16(b + Offset, AIsBigEndian)));
    KV_SEGY_BINARY_HEADER_FIELDS(KV_SEGY_PARSE)
#undef KV_SEGY_PARSE
    // Sample counts are unsigned 16-bit values.
    if (24 <= got) {
        // Overrides the signed values set by the macro: 40000 samples would otherwise appear as
        // -25536.
        FSamplesPerTrace = Get16(b + 20, AIsBigEndian);
        FSamplesPerTraceOrig = Get16(b + 22, AIsBigEndian);
    }
    FFirstTraceOffset = TextualHeaderSize + BinaryHeaderSize;
    // Two extended headers move the first trace to 3600 + 2 x 3200 = 10000. A negative count
    // leaves the offset at 3600, and GetNumberOfTraces rejects it.
    if (FNumberOfTexturalHeaders > 0)
        FFirstTraceOffset += qint64(FNumberOfTexturalHeaders) * TextualHeaderSize;
    if (FFirstTraceOffset <= AFileStream->size())
        AFileStream->seek(FFirstTraceOffset);
}

qint64 TSegyHeader::GetNumberOfTraces(QIODevice *AFileStream)
{
    const qint64 size = AFileStream->size();
    if (size < TextualHeaderSize + BinaryHeaderSize)
        return 0;
    if (FNumberOfTexturalHeaders < 0)
        throw ESeisSegyError(QStringLiteral("A variable number of extended textual headers is not supported"));
    if (FFirstTraceOffset > size)
        throw ESeisSegyError(QStringLiteral("The SEG-Y file announces %1 extended textual headers but ends before them")
                                 .arg(FNumberOfTexturalHeaders));
    const int bytes = BytesPerSample(FDataSampleFormat);
    if (bytes == 0)
        throw ESeisSegyError(QStringLiteral("Unsupported SEG-Y sample format code %1").arg(FDataSampleFormat));
    if (size - FFirstTraceOffset < 240)
        return 0;
    qint64 samples = FSamplesPerTrace;
    if (samples == 0) {
        // No count in the binary header: take the first trace's own.
        unsigned char b[2];
        // The position is put back after the peek, so a caller standing at the first trace can go
        // on reading there.
        const qint64 keep = AFileStream->pos();
        AFileStream->seek(FFirstTraceOffset + 114);
        ReadExactly(AFileStream, b, 2, "first trace header");
        AFileStream->seek(keep);
        samples = Get16(b, FIsBigEndian);
    }
    if (samples == 0)
        throw ESeisSegyError(QStringLiteral("The SEG-Y file gives no number of samples per trace"));
    FTraceSampleCount = int(samples);
    // Assumes that all traces are as long as this count says; a partial trace at the end is
    // dropped by the division. With 1000 four-byte samples a trace takes 4240 bytes, so 43000
    // bytes after the header hold 10 traces.
    return (size - FFirstTraceOffset) / (240 + samples * bytes);
}

// A CR LF pair yields an extra empty line between its neighbours, and a text without either
// character comes back as one line.
QStringList TSegyHeader::TextualFileHeader() const
{
    QStringList lines;
    QString line;
    for (const QChar c : FTextualFileHeader) {
        if (c == QChar(13) || c == QChar(10)) {
            lines << line;
            line.clear();
        } else {
            line += c;
        }
    }
    lines << line;
    return lines;
}
