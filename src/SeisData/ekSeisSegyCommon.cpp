/*
 * Turns raw SEG-Y sample bytes into floats or doubles and reads runs of bytes from a stream,
 * raising ESeisSegyError for unknown formats and short files. Plain conversion goes value by value
 * through ConvertSamplesTo. ConvertSamplesWithStats works in blocks instead: IBM data first try a
 * vector path on their bits and fall back to the scalar one when a value leaves the normal float
 * range, then AddStats folds the block into the caller's running statistics. The state shared
 * between calls is constant tables.
 */
#include "ekSeisSegyCommon.h"

#include <QIODevice>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace ekSeisSegy {

// Code page 500 where it gives a 7-bit character; the vertical bar is taken
// from 0x6A (as most writers put it) and 0xBB gives 0.
const unsigned char EbcdicToAscii[256] = {
    0x00, 0x01, 0x02, 0x03, 0x00, 0x09, 0x00, 0x7F, 0x00, 0x00, 0x00, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x12,
    0x13, 0x00, 0x00, 0x08, 0x00, 0x18, 0x19, 0x00, 0x00, 0x1C, 0x1D, 0x1E, 0x1F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0A,
    0x17, 0x1B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x06, 0x07, 0x00, 0x00, 0x16, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00,
    0x00, 0x00, 0x00, 0x14, 0x15, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x5B, 0x2E,
    0x3C, 0x28, 0x2B, 0x21, 0x26, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x5D, 0x24, 0x2A, 0x29, 0x3B,
    0x5E, 0x2D, 0x2F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x7C, 0x2C, 0x25, 0x5F, 0x3E, 0x3F, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x60, 0x3A, 0x23, 0x40, 0x27, 0x3D, 0x22, 0x00, 0x61, 0x62, 0x63, 0x64,
    0x65, 0x66, 0x67, 0x68, 0x69, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F, 0x70,
    0x71, 0x72, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x7E, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x7B, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x7D,
    0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F, 0x50, 0x51, 0x52, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x5C, 0x00, 0x53, 0x54,
    0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36,
    0x37, 0x38, 0x39, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
};

// The 0 for an unknown code doubles as the support test, here and in the callers that throw on it.
// A code added here also needs a case in ConvertSamplesTo, or it passes this test and the
// conversion throws.
int BytesPerSample(int ADataSampleFormat)
{
    switch (ADataSampleFormat) {
    case 1:
    case 2:
    case 4:
    case 5: return 4;
    case 3: return 2;
    case 8: return 1;
    default: return 0;
    }
}

bool IsSupportedFormat(int ADataSampleFormat)
{
    return BytesPerSample(ADataSampleFormat) > 0;
}

namespace {

// 16^(e - 64) / 2^24 for every 7-bit exponent e: powers of two, exact.
struct TIbmScale
{
    double Factor[128];
    TIbmScale()
    {
        // e = 64 gives 2^-24 and e = 66 gives 2^-16. The extremes, 2^-280 and 2^228, lie well
        // inside a double's range, so no entry rounds.
        for (int e = 0; e < 128; ++e)
            Factor[e] = std::ldexp(1.0, 4 * (e - 64) - 24);
    }
};
// Filled during static initialisation at the latest, so the conversions count on not being called
// from another static object's constructor that may run earlier.
const TIbmScale IbmScale;

} // namespace

// Example: 0x42640000 has exponent 0x42 = 66 and fraction 0x640000 = 6553600, so v = 6553600 x
// 2^-16 = 100; 0xC2640000 gives -100. The 7-bit mask keeps the index within the table.
double IbmToDouble(std::uint32_t AValue)
{
    // fraction / 2^24 * 16^exponent: a product with a power of two, exact.
    const double v = double(AValue & 0x00FFFFFFu) * IbmScale.Factor[(AValue >> 24) & 0x7F];
    return (AValue & 0x80000000u) ? -v : v;
}

namespace {

// Has no general body: the double and float versions below are the ones that exist, so another
// target type fails to link.
template <typename T> T FromIbm(std::uint32_t AValue);
template <> double FromIbm<double>(std::uint32_t AValue)
{
    return IbmToDouble(AValue);
}
// IBM floats reach 16^63: beyond a float's range they give an infinity.
template <> float FromIbm<float>(std::uint32_t AValue)
{
    const double v = IbmToDouble(AValue);
    // Compared as doubles before the cast, because casting a double beyond a float's range is
    // undefined behaviour. 0x7FFFFFFF, about 7.2e75, becomes infinity this way.
    constexpr double Max = std::numeric_limits<float>::max();
    return v > Max ? std::numeric_limits<float>::infinity()
                   : (v < -Max ? -std::numeric_limits<float>::infinity() : float(v));
}

// Source and target may coincide for four-byte samples only: with narrower ones the first float
// written would already cover samples not yet read.
template <typename T> void ConvertSamplesTo(const unsigned char *s, qint64 n, int AFormat, bool AIsBigEndian, T *t)
{
    switch (AFormat) {
    case 1:
        for (qint64 i = 0; i < n; ++i, s += 4)
            t[i] = FromIbm<T>(Get32(s, AIsBigEndian));
        break;
    // The word passes through a signed type, so 0xFFFFFFFE gives -2 and not 4294967294. As floats,
    // magnitudes above 2^24 may round: 16777217 becomes 16777216.
    case 2:
        for (qint64 i = 0; i < n; ++i, s += 4)
            t[i] = T(std::int32_t(Get32(s, AIsBigEndian)));
        break;
    case 4:
        for (qint64 i = 0; i < n; ++i, s += 4) {
            std::int32_t v;
            std::memcpy(&v, s, 4);
            t[i] = T(v);
        }
        break;
    case 5:
        for (qint64 i = 0; i < n; ++i, s += 4) {
            const std::uint32_t bits = Get32(s, AIsBigEndian);
            float f;
            std::memcpy(&f, &bits, 4);
            t[i] = T(f);
        }
        break;
    case 3:
        for (qint64 i = 0; i < n; ++i, s += 2)
            t[i] = T(std::int16_t(Get16(s, AIsBigEndian)));
        break;
    // Single bytes have no order, so AIsBigEndian plays no part. The signed cast makes 0xFF give
    // -1.
    case 8:
        for (qint64 i = 0; i < n; ++i)
            t[i] = T(static_cast<signed char>(s[i]));
        break;
    default: throw ESeisSegyError(QStringLiteral("Unsupported SEG-Y sample format code %1").arg(AFormat));
    }
}

} // namespace

void ConvertSamples(const unsigned char *ASource, qint64 ACount, int ADataSampleFormat, bool AIsBigEndian,
                    double *ATarget)
{
    ConvertSamplesTo(ASource, ACount, ADataSampleFormat, AIsBigEndian, ATarget);
}

void ConvertSamples(const unsigned char *ASource, qint64 ACount, int ADataSampleFormat, bool AIsBigEndian,
                    float *ATarget)
{
    ConvertSamplesTo(ASource, ACount, ADataSampleFormat, AIsBigEndian, ATarget);
}

namespace {

// Four lanes at a time in the vector registers every x86-64 and ARMv8 has.
using V4u = std::uint32_t __attribute__((vector_size(16)));
using V4i = std::int32_t __attribute__((vector_size(16)));
using V4f = float __attribute__((vector_size(16)));
using V4d = double __attribute__((vector_size(32)));

// Samples converted per block: the block is converted into a buffer on the
// stack, its statistics are taken there and it is then copied to the target
// (which may be the source itself).
constexpr qint64 StatsBlock = 256;

// The copy lets s have any alignment. The swap reverses the bytes within each lane: 0x11223344
// becomes 0x44332211.
V4u LoadWords(const unsigned char *s, bool ASwap)
{
    V4u w;
    std::memcpy(&w, s, sizeof w);
    if (ASwap)
        w = (w >> 24) | ((w >> 8) & 0xFF00u) | ((w << 8) & 0xFF0000u) | (w << 24);
    return w;
}

// IBM floats of a block to single precision by their bits: the 24-bit
// fraction becomes a float (exactly) whose exponent is moved by the IBM
// exponent. False when a value left a float's normal range on the way (it
// rounds to a subnormal or overflows): the block then takes the exact path.
bool IbmBlockByBits(const unsigned char *s, qint64 n, bool AIsBigEndian, float *t)
{
    const bool swap = AIsBigEndian != (Q_BYTE_ORDER == Q_BIG_ENDIAN);
    // Collects the failing lanes of the whole block instead of leaving early. When the answer is
    // false, t holds unusable values that the caller has to replace.
    V4i bad = {0, 0, 0, 0};
    qint64 i = 0;
    for (; i + 4 <= n; i += 4, s += 16) {
        const V4u w = LoadWords(s, swap);
        const V4u sign = w & 0x80000000u;
        const V4i fraction = V4i(w & 0x00FFFFFFu);
        const V4i shift = V4i((w >> 24) & 0x7Fu) * 4 - 280; // 4 (e - 64) - 24
        // Example 0x42640000: the fraction 6553600 = 1.5625 x 2^22 has the float exponent 127 + 22
        // = 149, shift is 4 x 66 - 280 = -16, and 133 stands for 2^6, so the result is 1.5625 x 64
        // = 100.
        const V4u bits = std::bit_cast<V4u>(__builtin_convertvector(fraction, V4f));
        const V4i exponent = V4i(bits >> 23) + shift;
        const V4i zero = fraction == 0;
        bad |= ~zero & ((exponent < 1) | (exponent > 254));
        // A negative shift works because the unsigned addition wraps around within 32 bits. A zero
        // fraction has no exponent to move and would turn into a stray number, so its lanes are
        // cleared, which is also why they are exempt from bad. The sign goes in last.
        const V4u value = ((bits + (V4u(shift) << 23)) & ~V4u(zero)) | sign;
        std::memcpy(t + i, &value, sizeof value);
    }
    // The last n mod 4 samples take the scalar path at once and so need no entry in bad.
    for (; i < n; ++i, s += 4)
        t[i] = FromIbm<float>(Get32(s, AIsBigEndian));
    return (bad[0] | bad[1] | bad[2] | bad[3]) == 0;
}

// Lanes of A where AMask is set, else of B.
V4f Select(V4i AMask, V4f A, V4f B)
{
    return std::bit_cast<V4f>((std::bit_cast<V4i>(A) & AMask) | (std::bit_cast<V4i>(B) & ~AMask));
}

void AddStats(const float *t, qint64 n, TSampleStats &AStats)
{
    constexpr float Inf = std::numeric_limits<float>::infinity();
    V4f lo = {Inf, Inf, Inf, Inf}, hi = {-Inf, -Inf, -Inf, -Inf};
    V4d sum = {0, 0, 0, 0};
    V4i count = {0, 0, 0, 0};
    qint64 i = 0;
    for (; i + 4 <= n; i += 4) {
        V4f v;
        std::memcpy(&v, t + i, sizeof v);
        // Finite: the exponent is not all ones.
        const V4i finite = (V4i(std::bit_cast<V4u>(v) & 0x7F800000u)) != 0x7F800000;
        // The finite mask is needed besides the comparison: a negative infinity would otherwise
        // win as the minimum.
        lo = Select(finite & (v < lo), v, lo);
        hi = Select(finite & (v > hi), v, hi);
        // Lanes that are not finite are masked to +0 first, since one NaN would spoil the sum for
        // good.
        sum += __builtin_convertvector(std::bit_cast<V4f>(std::bit_cast<V4i>(v) & finite), V4d);
        // A true lane is all ones, that is -1, so subtracting it counts up by one. 32-bit lanes
        // suffice: a call gets at most StatsBlock samples, 64 to a lane.
        count -= finite;
    }
    float l = std::min(std::min(lo[0], lo[1]), std::min(lo[2], lo[3]));
    float h = std::max(std::max(hi[0], hi[1]), std::max(hi[2], hi[3]));
    double s = (sum[0] + sum[1]) + (sum[2] + sum[3]);
    qint64 c = qint64(count[0]) + count[1] + count[2] + count[3];
    for (; i < n; ++i) {
        const float v = t[i];
        if (std::isfinite(v)) {
            l = std::min(l, v);
            h = std::max(h, v);
            s += double(v);
            ++c;
        }
    }
    // Without a finite sample l and h are still infinities and must not reach AStats.
    if (c == 0)
        return;
    // Count 0 marks Min and Max as not yet set. Without this test their initial 0 would remain the
    // minimum of samples that run from 3 to 7.
    AStats.Min = AStats.Count == 0 ? l : std::min(AStats.Min, l);
    AStats.Max = AStats.Count == 0 ? h : std::max(AStats.Max, h);
    AStats.Sum += s;
    AStats.Count += c;
}

} // namespace

void ConvertSamplesWithStats(const unsigned char *ASource, qint64 ACount, int ADataSampleFormat, bool AIsBigEndian,
                             float *ATarget, TSampleStats &AStats)
{
    const int bytes = BytesPerSample(ADataSampleFormat);
    // Tested ahead of the loop, so an unknown code throws even when ACount is 0.
    if (bytes == 0)
        throw ESeisSegyError(QStringLiteral("Unsupported SEG-Y sample format code %1").arg(ADataSampleFormat));
    alignas(16) float block[StatsBlock];
    // 1000 samples make blocks of 256, 256, 256 and 232.
    for (qint64 done = 0; done < ACount; done += StatsBlock) {
        const qint64 n = std::min(StatsBlock, ACount - done);
        const unsigned char *s = ASource + done * bytes;
        // When the bit path declines, the whole block is converted again from s, which is still
        // intact because only the stack buffer has been written.
        if (ADataSampleFormat != 1 || !IbmBlockByBits(s, n, AIsBigEndian, block))
            ConvertSamplesTo(s, n, ADataSampleFormat, AIsBigEndian, block);
        AddStats(block, n, AStats);
        // For four-byte samples source and target offsets agree, so converting in place overwrites
        // just the samples this block has already used.
        std::memcpy(ATarget + done, block, size_t(n) * sizeof(float));
    }
}

qint64 ReadUpTo(QIODevice *AStream, void *ABuffer, qint64 ACount)
{
    char *p = static_cast<char *>(ABuffer);
    qint64 done = 0;
    while (done < ACount) {
        const qint64 got = AStream->read(p + done, ACount - done);
        // A device may deliver less than asked, hence the loop. 0 means no more data and -1 an
        // error; both end it, so callers see an error as a short count.
        if (got <= 0)
            break;
        done += got;
    }
    return done;
}

// On failure the bytes already read stay consumed; the stream is not moved back.
void ReadExactly(QIODevice *AStream, void *ABuffer, qint64 ACount, const char *AWhat)
{
    if (ReadUpTo(AStream, ABuffer, ACount) < ACount)
        throw ESeisSegyError(
            QStringLiteral("Stream read error: the SEG-Y file ends inside the %1").arg(QLatin1String(AWhat)));
}

} // namespace ekSeisSegy
