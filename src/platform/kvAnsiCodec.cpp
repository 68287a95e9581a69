/*
 * Converts between Windows-1252 bytes and UTF-16 text, one byte for one code unit in both
 * directions. Only 0x80 to 0x9F need the table; the other bytes equal their code. As the table's
 * entries are all different, any byte string survives fromAnsi followed by toAnsi unchanged.
 */
#include "kvAnsiCodec.h"

#include <array>
#include <unordered_map>

namespace kv {
namespace {

// 0x80..0x9F of Windows-1252; 0 marks the five undefined bytes.
constexpr std::array<char16_t, 32> kHigh = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                            0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

const std::unordered_map<char16_t, unsigned char> &reverseHigh()
{
    // Built from kHigh on the first call and then shared, so both directions follow the one table.
    static const std::unordered_map<char16_t, unsigned char> map = [] {
        std::unordered_map<char16_t, unsigned char> m;
        for (int i = 0; i < 32; ++i)
            m.emplace(kHigh[i], static_cast<unsigned char>(0x80 + i));
        return m;
    }();
    return map;
}

} // namespace

QString fromAnsi(const char *data, qsizetype size)
{
    QString out;
    out.resize(size);
    QChar *dst = out.data();
    for (qsizetype i = 0; i < size; ++i) {
        const auto b = static_cast<unsigned char>(data[i]);
        // Byte 0x80 takes entry 0 and becomes U+20AC, while 0xE9 is outside the range and becomes
        // U+00E9.
        dst[i] = (b >= 0x80 && b < 0xA0) ? QChar(kHigh[b - 0x80]) : QChar(b);
    }
    return out;
}

QString fromAnsi(const QByteArray &bytes)
{
    return fromAnsi(bytes.constData(), bytes.size());
}

void toAnsi(QStringView text, char *out)
{
    const char16_t *src = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = src[i];
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out[i] = static_cast<char>(c);
        } else {
            const auto &rev = reverseHigh();
            const auto it = rev.find(c);
            out[i] = it != rev.end() ? static_cast<char>(it->second) : '?';
        }
    }
}

QByteArray toAnsi(const QString &text)
{
    QByteArray out;
    // The buffer must have its full size before the call, which writes through the bare pointer.
    out.resize(text.size());
    toAnsi(QStringView(text), out.data());
    return out;
}

} // namespace kv
