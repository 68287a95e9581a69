/*
 * Turns the raw bytes in front of a trace into integer fields, scaled coordinates and texts. Read
 * takes the bytes from a stream and hands them to Parse, which also accepts bytes already in
 * memory. Parse fills the fields first and derives the coordinates and texts from them afterwards.
 */
#include "ekSeisSegyTraceHeader.h"

#include "ekSeisSegyCommon.h"

#include <QIODevice>

#include <cstdlib>

using namespace ekSeisSegy;

double TekSeisSegyTraceHeader::ScalarFactor(int AScalar)
{
    if (AScalar > 0)
        return AScalar;
    // The 1.0 keeps the division in floating point: -100 gives 0.01, where an integer division
    // would give 0.
    if (AScalar < 0)
        return 1.0 / std::abs(AScalar);
    return 1.0;
}

void TekSeisSegyTraceHeader::Read(QIODevice *AFileStream, bool AIsBigEndian, bool AUseGroupXYCoords)
{
    unsigned char buf[Size];
    const qint64 start = AFileStream->pos();
    const qint64 got = ReadUpTo(AFileStream, buf, Size);
    // A short read leaves the stream before the end of a full header, so it is moved to where that
    // header would have ended.
    if (got < Size)
        AFileStream->seek(start + Size);
    Parse(buf, int(got), AIsBigEndian, AUseGroupXYCoords);
}

void TekSeisSegyTraceHeader::Parse(const unsigned char *b, int ACount, bool AIsBigEndian, bool AUseGroupXYCoords)
{
#define KV_SEGY_PARSE(Name, Offset, Width)                                                                             \
    if (Offset + Width <= ACount)                                                                                      \
        F##Name = Width == 4 ? int(std::int32_t(Get32(b + Offset, AIsBigEndian)))                                      \
                             : int(std::int16_t(Get16(b + Offset, AIsBigEndian)));
    // A field is taken only if it lies wholly within ACount: with 100 bytes the last one read is
    // the one at offset 98.
    KV_SEGY_TRACE_HEADER_FIELDS(KV_SEGY_PARSE)
#undef KV_SEGY_PARSE
    // Counts of samples and the interval are unsigned 16-bit values: a count
    // above 32767 never becomes negative.
    if (114 + 2 <= ACount)
        FNumberOfSamples = Get16(b + 114, AIsBigEndian);
    if (116 + 2 <= ACount)
        FSampleInterval = Get16(b + 116, AIsBigEndian);

    // Must follow the field loop, since the scaled values use the coordinate scalar just parsed:
    // 12345678 with scalar -100 gives 123456.78.
    if (AUseGroupXYCoords) {
        FCoordX = GroupX_Scaled();
        FCoordY = GroupY_Scaled();
    } else {
        FCoordX = SourceX_Scaled();
        FCoordY = SourceY_Scaled();
    }
    switch (FTimeBaseCode) {
    case 1: FTimeBaseCodeText = QStringLiteral("Local"); break;
    case 2: FTimeBaseCodeText = QStringLiteral("GMT"); break;
    case 3: FTimeBaseCodeText = QStringLiteral("Other"); break;
    case 4: FTimeBaseCodeText = QStringLiteral("UTC"); break;
    // A code outside 1 to 4 leaves the text as it was, which is empty in a new header.
    default: break;
    }
    // Shared texts: no allocation per trace.
    static const QString units[] = {QStringLiteral("Other"),
                                    QStringLiteral("Unknown"),
                                    QStringLiteral("Pascal (Pa)"),
                                    QStringLiteral("Volts (v)"),
                                    QStringLiteral("Millivolts (v)"),
                                    QStringLiteral("Amperes (A)"),
                                    QStringLiteral("Meters (m)"),
                                    QStringLiteral("Meters Per Second (m/s)"),
                                    QStringLiteral("Meters Per Second squared (m/&s2)Other"),
                                    QStringLiteral("Newton (N)"),
                                    QStringLiteral("Watt (W)"),
                                    QStringLiteral("Undefined")};
    // Codes start at -1, so the index is the code plus one: -1 takes entry 0, 9 takes entry 10,
    // and a code outside that range takes the last entry, 11.
    const int unit =
        FTraceValueMeasurementUnit >= -1 && FTraceValueMeasurementUnit <= 9 ? FTraceValueMeasurementUnit + 1 : 11;
    FTraceValueMeasurementUnitText = units[unit];
}
