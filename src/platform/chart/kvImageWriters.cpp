/*
 * Turns a QImage into the bytes of a GIF or PCX file in memory, then puts them on disk in one
 * step. Both encoders first convert to 32-bit RGB, so the pixel loops read one layout whatever the
 * source was, and transparency is not kept. The GIF path maps pixels to palette indices,
 * compresses them with LZW and sends the codes through CodeWriter, which cuts the bit stream into
 * sub-blocks. An encoder returns an empty array for an image it refuses, and the write functions
 * take that as failure before they open a file.
 */
#include "chart/kvImageWriters.h"

#include <QSaveFile>

#include <unordered_map>
#include <vector>

namespace kv {

namespace {

// Low byte first, as both formats store numbers: 300 (0x012C) becomes 2C 01.
void putLE16(QByteArray &out, int v)
{
    out.append(static_cast<char>(v & 0xFF));
    out.append(static_cast<char>((v >> 8) & 0xFF));
}

// Packs variable-width codes least significant bit first into 255-byte
// sub-blocks, as GIF wants them.
class CodeWriter
{
public:
    explicit CodeWriter(QByteArray &out) : FOut(out) {}
    // New codes enter above the waiting bits and whole bytes leave from the bottom. At most 7 bits
    // stay behind, so a 12-bit code fills 19 bits of the accumulator at most. Example: 256 in 9
    // bits gives the byte 00 and leaves one set bit; 5 in 9 bits then lands above it and gives 0B,
    // with two bits left.
    void put(int code, int width)
    {
        FAcc |= static_cast<std::uint32_t>(code) << FBits;
        FBits += width;
        while (FBits >= 8) {
            byte(static_cast<char>(FAcc & 0xFF));
            FAcc >>= 8;
            FBits -= 8;
        }
    }
    // Must follow the last code: it pads the last partial byte with zero bits and writes the short
    // last sub-block, which would otherwise stay in the buffers.
    void finish()
    {
        if (FBits > 0)
            byte(static_cast<char>(FAcc & 0xFF));
        FAcc = 0;
        FBits = 0;
        flushBlock();
        FOut.append('\0'); // block terminator
    }

private:
    void byte(char b)
    {
        FBlock.append(b);
        if (FBlock.size() == 255)
            flushBlock();
    }
    // The length goes out in one byte before the data, hence the limit of 255. An empty block is
    // skipped because a length of zero would end the image data early.
    void flushBlock()
    {
        if (FBlock.isEmpty())
            return;
        FOut.append(static_cast<char>(FBlock.size()));
        FOut.append(FBlock);
        FBlock.clear();
    }
    QByteArray &FOut;
    QByteArray FBlock;
    std::uint32_t FAcc = 0;
    int FBits = 0;
};

} // namespace

QByteArray encodeGif(const QImage &source)
{
    // Width and height are stored in 16 bits, so larger sides are refused.
    if (source.isNull() || source.width() > 0xFFFF || source.height() > 0xFFFF)
        return QByteArray();
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const int w = image.width();
    const int h = image.height();

    // Palette: exact colours when there are few, else a colour cube.
    std::vector<QRgb> palette;
    std::unordered_map<QRgb, std::uint8_t> exact;
    bool fits = true;
    for (int y = 0; y < h && fits; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb c = line[x] & 0xFFFFFFu;
            if (exact.find(c) != exact.end())
                continue;
            // A new colour when 256 are known is the 257th: the exact palette is given up and both
            // loops end.
            if (exact.size() == 256) {
                fits = false;
                break;
            }
            exact.emplace(c, static_cast<std::uint8_t>(exact.size()));
            palette.push_back(c);
        }
    }
    if (!fits) {
        palette.clear();
        // Gives 6 * 7 * 6 = 252 entries. The nesting red, green, blue fixes the index formula used
        // for the pixels below.
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 7; ++g)
                for (int b = 0; b < 6; ++b)
                    palette.push_back(qRgb(r * 255 / 5, g * 255 / 6, b * 255 / 5));
    }
    // The header announces 256 entries, so a shorter palette is padded with black that no pixel
    // refers to.
    palette.resize(256, 0);

    std::vector<std::uint8_t> indices(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        std::uint8_t *dst = indices.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
        for (int x = 0; x < w; ++x) {
            const QRgb c = line[x] & 0xFFFFFFu;
            if (fits) {
                dst[x] = exact[c];
            } else {
                // Adding 127 rounds to the nearest level: red 200 gives (1000 + 127) / 255 = 4,
                // which the cube holds as 204. White gives the levels 5, 6, 5 and the index (5 * 7
                // + 6) * 6 + 5 = 251, the last cube entry.
                const int r = (qRed(c) * 5 + 127) / 255;
                const int g = (qGreen(c) * 6 + 127) / 255;
                const int b = (qBlue(c) * 5 + 127) / 255;
                dst[x] = static_cast<std::uint8_t>((r * 7 + g) * 6 + b);
            }
        }
    }

    QByteArray out;
    out.append("GIF89a", 6);
    putLE16(out, w);
    putLE16(out, h);
    out.append(static_cast<char>(0xF7)); // global table of 256 entries, 8 bits per primary
    out.append('\0');                    // background colour index
    out.append('\0');                    // aspect ratio
    for (QRgb c : palette) {
        out.append(static_cast<char>(qRed(c)));
        out.append(static_cast<char>(qGreen(c)));
        out.append(static_cast<char>(qBlue(c)));
    }
    out.append(',');
    putLE16(out, 0);
    putLE16(out, 0);
    putLE16(out, w);
    putLE16(out, h);
    out.append('\0');                 // no local table, not interlaced
    out.append(static_cast<char>(8)); // minimum code size

    // LZW with codes of 9 to 12 bits; the table starts over when full.
    constexpr int clearCode = 256;
    constexpr int endCode = 257;
    CodeWriter codes(out);
    // Maps a known string plus one more pixel to its code; the key is the code of the string
    // shifted by 8, with the pixel in the low byte.
    std::unordered_map<std::uint32_t, int> table;
    table.reserve(8192);
    int next = 258;
    int width = 9;
    codes.put(clearCode, width);
    if (!indices.empty()) {
        int prefix = indices[0];
        for (size_t i = 1; i < indices.size(); ++i) {
            const int k = indices[i];
            const std::uint32_t key = (static_cast<std::uint32_t>(prefix) << 8) | static_cast<std::uint32_t>(k);
            const auto found = table.find(key);
            if (found != table.end()) {
                prefix = found->second;
                continue;
            }
            codes.put(prefix, width);
            if (next < 4096) {
                table.emplace(key, next++);
                // The width grows once the code 1 << width is given out: from 9 to 10 bits when
                // entry 512 is added and next is 513. A decoder builds its entries one code later,
                // so it widens at the same point of the stream.
                if (next > (1 << width) && width < 12)
                    ++width;
            } else {
                // The clear code still goes out at the old width, because the decoder resets its
                // own width after reading it.
                codes.put(clearCode, width);
                table.clear();
                next = 258;
                width = 9;
            }
            // Pixel k is not yet coded; it starts the next string.
            prefix = k;
        }
        codes.put(prefix, width);
    }
    codes.put(endCode, width);
    codes.finish();
    out.append(';');
    return out;
}

QByteArray encodePcx(const QImage &source)
{
    if (source.isNull() || source.width() > 0xFFFF || source.height() > 0xFFFF)
        return QByteArray();
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const int w = image.width();
    const int h = image.height();
    // Plane lines have an even length: width 5 gives 6 bytes, width 6 stays 6.
    const int bytesPerLine = (w + 1) & ~1;

    QByteArray out;
    out.reserve(128 + h * bytesPerLine * 3);
    out.append(static_cast<char>(10)); // manufacturer
    out.append(static_cast<char>(5));  // version
    out.append(static_cast<char>(1));  // run-length coding
    out.append(static_cast<char>(8));  // bits per pixel and plane
    putLE16(out, 0);
    putLE16(out, 0);
    // The window holds the last column and row, not the size.
    putLE16(out, w - 1);
    putLE16(out, h - 1);
    putLE16(out, 96);
    putLE16(out, 96);
    out.append(QByteArray(48, '\0')); // 16-colour palette, unused
    out.append('\0');                 // reserved
    out.append(static_cast<char>(3)); // planes
    putLE16(out, bytesPerLine);
    putLE16(out, 1); // colour
    putLE16(out, 0);
    putLE16(out, 0);
    // Fills the header up to its 128 bytes.
    out.append(QByteArray(54, '\0'));

    std::vector<std::uint8_t> plane(static_cast<size_t>(bytesPerLine));
    for (int y = 0; y < h; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int p = 0; p < 3; ++p) {
            for (int x = 0; x < w; ++x) {
                const QRgb c = line[x];
                plane[static_cast<size_t>(x)] = static_cast<std::uint8_t>(p == 0   ? qRed(c)
                                                                          : p == 1 ? qGreen(c)
                                                                                   : qBlue(c));
            }
            if (bytesPerLine > w)
                plane[static_cast<size_t>(w)] = 0;
            // Runs never cross the end of a plane line.
            int x = 0;
            while (x < bytesPerLine) {
                const std::uint8_t v = plane[static_cast<size_t>(x)];
                int run = 1;
                while (x + run < bytesPerLine && run < 63 && plane[static_cast<size_t>(x + run)] == v)
                    ++run;
                // A count byte has its two top bits set and the run in the low six, hence the
                // limit of 63. A single value from 0xC0 up needs a count of 1, or it would be read
                // as a count itself. Example: 200 equal bytes v become FF v FF v FF v CB v, that
                // is 63 + 63 + 63 + 11.
                if (run > 1 || v >= 0xC0)
                    out.append(static_cast<char>(0xC0 | run));
                out.append(static_cast<char>(v));
                x += run;
            }
        }
    }
    return out;
}

// Until commit succeeds, a file that already has this name keeps its old content.
bool writeFileAtomically(const QString &fileName, const QByteArray &data)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool writeGif(const QImage &image, const QString &fileName)
{
    const QByteArray data = encodeGif(image);
    return !data.isEmpty() && writeFileAtomically(fileName, data);
}

bool writePcx(const QImage &image, const QString &fileName)
{
    const QByteArray data = encodePcx(image);
    return !data.isEmpty() && writeFileAtomically(fileName, data);
}

} // namespace kv
