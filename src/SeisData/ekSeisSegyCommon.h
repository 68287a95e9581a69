#pragma once
// Byte order, sample formats and the character table shared by the SEG-Y reader.
#include "kvErrors.h"

#include <QtGlobal>

#include <cstdint>
#include <cstring>

class QIODevice;

// A SEG-Y file that cannot be read as asked: too short, a count that does not
// fit the file, a sample format the reader does not know.
class ESeisSegyError : public kv::EKvError
{
public:
    using kv::EKvError::EKvError;
};

namespace ekSeisSegy {

// EBCDIC (code page 500) to 7-bit ASCII; bytes without a 7-bit character give 0.
extern const unsigned char EbcdicToAscii[256];

// Bytes per sample of a format code; 0 for a code the reader does not know.
int BytesPerSample(int ADataSampleFormat);
bool IsSupportedFormat(int ADataSampleFormat);

// IBM System/360 single-precision float (already in machine order) to double.
double IbmToDouble(std::uint32_t AValue);

// Converts ACount samples of the given format from ASource to ATarget. Big-endian
// data are swapped per value (format 4 excepted, which is taken as stored).
void ConvertSamples(const unsigned char *ASource, qint64 ACount, int ADataSampleFormat, bool AIsBigEndian,
                    double *ATarget);
// The same to single precision. IBM floats convert exactly (24 significant
// bits at most) within the range of a float; ASource may be ATarget itself for
// the four-byte formats (each value is read before it is written).
void ConvertSamples(const unsigned char *ASource, qint64 ACount, int ADataSampleFormat, bool AIsBigEndian,
                    float *ATarget);

// The bounds and the sum of the finite samples of a run of samples (NaN and
// the infinities count in neither).
struct TSampleStats
{
    float Min = 0;
    float Max = 0;
    double Sum = 0;
    qint64 Count = 0;
};

// ConvertSamples to single precision and the statistics of the samples made,
// in one pass over them (the samples are counted while they are in the cache).
void ConvertSamplesWithStats(const unsigned char *ASource, qint64 ACount, int ADataSampleFormat, bool AIsBigEndian,
                             float *ATarget, TSampleStats &AStats);

inline std::uint16_t Get16(const unsigned char *p, bool AIsBigEndian)
{
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return AIsBigEndian == (Q_BYTE_ORDER == Q_BIG_ENDIAN) ? v : std::uint16_t((v >> 8) | (v << 8));
}

inline std::uint32_t Get32(const unsigned char *p, bool AIsBigEndian)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return AIsBigEndian == (Q_BYTE_ORDER == Q_BIG_ENDIAN) ? v : __builtin_bswap32(v);
}

// Reads up to ACount bytes (fewer at the end of the stream); returns the count read.
qint64 ReadUpTo(QIODevice *AStream, void *ABuffer, qint64 ACount);
// Reads exactly ACount bytes or raises ESeisSegyError (AWhat names the data).
void ReadExactly(QIODevice *AStream, void *ABuffer, qint64 ACount, const char *AWhat);

} // namespace ekSeisSegy
