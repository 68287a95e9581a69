/*
 * Converts bytes to base64 text and back, directly or through a QIODevice. Encoder and decoder
 * share kAlphabet: the encoder indexes it by 6-bit value and the decoder builds its reverse table
 * from it, so a change there alters both. The stream functions need a seekable device, as they
 * start at position 0 and then go back.
 */
#include "qmMime.h"

#include <array>

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kLineLength = 76;

} // namespace

QString MimeEncode(const QByteArray &data)
{
    const qsizetype n = data.size();
    const qsizetype chars = (n + 2) / 3 * 4;
    QByteArray out;
    out.reserve(chars + chars / kLineLength * 2 + 2);
    const auto *p = reinterpret_cast<const unsigned char *>(data.constData());
    int column = 0;
    // The break goes in before character 77, not after character 76, so a text ending on a full
    // line gets none: 57 bytes give 76 characters and no break, 58 give 80 and one.
    auto put = [&](char c) {
        if (column == kLineLength) {
            out += "\r\n";
            column = 0;
        }
        out += c;
        ++column;
    };
    qsizetype i = 0;
    for (; i + 3 <= n; i += 3) {
        const unsigned v = (unsigned(p[i]) << 16) | (unsigned(p[i + 1]) << 8) | p[i + 2];
        put(kAlphabet[(v >> 18) & 63]);
        put(kAlphabet[(v >> 12) & 63]);
        put(kAlphabet[(v >> 6) & 63]);
        put(kAlphabet[v & 63]);
    }
    const qsizetype rest = n - i;
    if (rest == 1) {
        const unsigned v = unsigned(p[i]) << 16;
        put(kAlphabet[(v >> 18) & 63]);
        put(kAlphabet[(v >> 12) & 63]);
        put('=');
        put('=');
    } else if (rest == 2) {
        const unsigned v = (unsigned(p[i]) << 16) | (unsigned(p[i + 1]) << 8);
        put(kAlphabet[(v >> 18) & 63]);
        put(kAlphabet[(v >> 12) & 63]);
        put(kAlphabet[(v >> 6) & 63]);
        put('=');
    }
    return QString::fromLatin1(out);
}

QByteArray MimeDecode(const QString &text)
{
    static const auto table = [] {
        std::array<signed char, 256> t{};
        // -1 marks characters outside the alphabet, since 0 is the value of "A".
        t.fill(-1);
        for (int i = 0; i < 64; ++i)
            t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
        return t;
    }();
    QByteArray out;
    out.reserve(text.size() / 4 * 3 + 3);
    unsigned acc = 0;
    int bits = 0;
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u > 255)
            continue;
        const int v = table[u];
        if (v < 0)
            continue; // line breaks, blanks, padding and other noise
        // Used bits simply shift out at the top of acc. "TQ==" brings 12 bits: the byte "M", and 4
        // bits dropped at the end.
        acc = (acc << 6) | unsigned(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    return out;
}

QString StreamToMimeString(QIODevice &AStream)
{
    const qint64 pos = AStream.pos();
    QByteArray data;
    // When the seek fails, data stays empty and so does the result.
    if (AStream.seek(0))
        data = AStream.readAll();
    AStream.seek(pos);
    return MimeEncode(data);
}

bool MimeStringToStream(const QString &AText, QIODevice &AStream)
{
    const QByteArray data = MimeDecode(AText);
    const qint64 pos = AStream.pos();
    bool ok = AStream.seek(0);
    if (ok)
        ok = AStream.write(data) == data.size();
    AStream.seek(pos);
    return ok;
}
