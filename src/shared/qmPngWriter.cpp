/*
 * Writes a QImage as an 8-bit PNG, compressing it on several threads. The picture is cut into
 * strips of rows; each is filtered and deflated on its own, and the pieces are joined into one
 * zlib stream spread over IDAT chunks. Workers encode one batch of strips at a time, and the
 * calling thread then writes them in row order, combining their Adler-32 sums on the way. Output
 * goes through QSaveFile, so the target name gets the new content only at the final commit.
 * writePngAsync runs the same code in the background with progress and cancelling.
 */
#include "qmPngWriter.h"

#include <QImage>
#include <QPromise>
#include <QSaveFile>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace kv {

namespace {

// PNG numbers are big-endian: 13 becomes 00 00 00 0D.
void put32(std::vector<unsigned char> &out, std::uint32_t v)
{
    out.push_back(static_cast<unsigned char>(v >> 24));
    out.push_back(static_cast<unsigned char>(v >> 16));
    out.push_back(static_cast<unsigned char>(v >> 8));
    out.push_back(static_cast<unsigned char>(v));
}

// One chunk: length, type, data, CRC of type and data.
void chunk(std::vector<unsigned char> &out, const char *type, const unsigned char *data, std::size_t size)
{
    put32(out, static_cast<std::uint32_t>(size));
    // An offset and not a pointer, because the inserts below may reallocate the vector.
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    if (size)
        out.insert(out.end(), data, data + size);
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, out.data() + typeAt, static_cast<uInt>(4 + size));
    put32(out, static_cast<std::uint32_t>(crc));
}

// Predicts a byte from its left (a), upper (b) and upper-left (c) neighbours by taking the one
// nearest to a + b - c. With 50, 60 and 40 the estimate is 70 and the distances are 20, 10 and 30,
// so 60 is chosen. Ties must go to a, then b, then c, since a decoder repeats the same choice.
inline unsigned char paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc)
        return static_cast<unsigned char>(a);
    return static_cast<unsigned char>(pb <= pc ? b : c);
}

// Filters one row (raw bytes, bpp bytes per pixel) into out (filter byte first).
// Fast mode: the Sub filter. Otherwise the filter with the smallest sum of
// absolute differences, as common encoders choose it.
void filterRow(const unsigned char *row, const unsigned char *prev, std::size_t n, int bpp, bool fast,
               unsigned char *out, std::vector<unsigned char> &scratch)
{
    if (fast) {
        out[0] = 1;
        // The first pixel has no left neighbour and is stored as it is; the following bytes are
        // differences modulo 256.
        std::memcpy(out + 1, row, static_cast<std::size_t>(bpp));
        for (std::size_t i = static_cast<std::size_t>(bpp); i < n; ++i)
            out[1 + i] = static_cast<unsigned char>(row[i] - row[i - bpp]);
        return;
    }
    // Holds the four filtered candidates side by side; the unfiltered row needs no copy. Index q
    // in f is PNG filter type q + 1.
    scratch.resize(4 * n);
    unsigned char *f[4] = {scratch.data(), scratch.data() + n, scratch.data() + 2 * n, scratch.data() + 3 * n};
    std::uint64_t cost[5] = {0, 0, 0, 0, 0};
    // Reads a byte as a signed difference and takes its size: 3 costs 3, 255 stands for -1 and
    // costs 1.
    auto score = [](unsigned char v) { return static_cast<std::uint64_t>(v < 128 ? v : 256 - v); };
    for (std::size_t i = 0; i < n; ++i) {
        // Neighbours outside the picture count as 0, as PNG requires. They come from the raw rows,
        // never from filtered ones.
        const int a = i >= static_cast<std::size_t>(bpp) ? row[i - bpp] : 0;
        const int b = prev ? prev[i] : 0;
        const int c = (prev && i >= static_cast<std::size_t>(bpp)) ? prev[i - bpp] : 0;
        cost[0] += score(row[i]);
        f[0][i] = static_cast<unsigned char>(row[i] - a);
        f[1][i] = static_cast<unsigned char>(row[i] - b);
        f[2][i] = static_cast<unsigned char>(row[i] - ((a + b) >> 1));
        f[3][i] = static_cast<unsigned char>(row[i] - paeth(a, b, c));
        for (int q = 0; q < 4; ++q)
            cost[q + 1] += score(f[q][i]);
    }
    // The index in cost is the PNG filter type itself. On equal costs the first wins, so an
    // all-zero row stays unfiltered.
    const int best = static_cast<int>(std::min_element(cost, cost + 5) - cost);
    out[0] = static_cast<unsigned char>(best);
    std::memcpy(out + 1, best == 0 ? row : f[best - 1], n);
}

// One row of the picture as PNG samples (grey, RGB or RGBA bytes).
void packRow(const QImage &image, QImage::Format layout, int y, unsigned char *out)
{
    const int w = image.width();
    // These two layouts already have PNG byte order. Only the pixel bytes are copied, as QImage
    // may pad its scan lines.
    if (layout == QImage::Format_Grayscale8 || layout == QImage::Format_RGBA8888) {
        std::memcpy(out, image.constScanLine(y),
                    static_cast<std::size_t>(w) * (layout == QImage::Format_Grayscale8 ? 1 : 4));
        return;
    }
    // The other layouts hold each pixel as a QRgb integer; the accessors pick the channels by
    // value, so the result does not depend on the machine's byte order.
    const QRgb *p = reinterpret_cast<const QRgb *>(image.constScanLine(y));
    if (layout == QImage::Format_ARGB32) {
        for (int x = 0; x < w; ++x, out += 4) {
            out[0] = static_cast<unsigned char>(qRed(p[x]));
            out[1] = static_cast<unsigned char>(qGreen(p[x]));
            out[2] = static_cast<unsigned char>(qBlue(p[x]));
            out[3] = static_cast<unsigned char>(qAlpha(p[x]));
        }
        return;
    }
    for (int x = 0; x < w; ++x, out += 3) {
        out[0] = static_cast<unsigned char>(qRed(p[x]));
        out[1] = static_cast<unsigned char>(qGreen(p[x]));
        out[2] = static_cast<unsigned char>(qBlue(p[x]));
    }
}

// The rows Row0 up to but not including Row1, plus what encoding made of them. One worker fills
// it, and the writing loop reads it after the threads are joined.
struct TStrip
{
    int Row0 = 0, Row1 = 0;
    const unsigned char *Deflated = nullptr; // in the batch slot's buffer
    std::size_t DeflatedSize = 0;
    uLong Adler = 1;
    uLong Length = 0; // filtered bytes
    bool Ok = true;
};

} // namespace

int pngCompressionLevelFor(int width, int height)
{
    // Widened before multiplying: 50000 by 50000 is 2.5 billion, more than an int holds.
    return static_cast<qint64>(width) * height >= PngLargePicturePixels ? Z_BEST_SPEED : 6;
}

bool writePng(const QImage &source, const QString &fileName, int level, const TPngProgress &progress, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (source.isNull() || source.width() <= 0 || source.height() <= 0)
        return fail(QStringLiteral("Cannot write an empty picture to \"%1\"").arg(fileName));

    // The pixel layout written: grey, RGB or RGBA, 8 bits each. 32-bit pictures
    // are unpacked row by row by the workers; other layouts are converted first.
    QImage image;
    // PNG colour types: 0 is grey, 2 is RGB, 6 is RGBA. bpp counts bytes per pixel and must match
    // what packRow emits for the layout.
    int colorType = 2, bpp = 3;
    if (source.format() == QImage::Format_Grayscale8) {
        image = source;
        colorType = 0;
        bpp = 1;
    } else if (!source.hasAlphaChannel()) {
        image = source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32
                    ? source
                    : source.convertToFormat(QImage::Format_RGB32);
    } else {
        // PNG stores colours not multiplied by alpha, so premultiplied pictures go through the
        // conversion.
        image = source.format() == QImage::Format_ARGB32 || source.format() == QImage::Format_RGBA8888
                    ? source
                    : source.convertToFormat(QImage::Format_ARGB32);
        colorType = 6;
        bpp = 4;
    }
    const QImage::Format layout = image.format();
    const int w = image.width(), h = image.height();
    // A level outside 0 to 9 asks for the choice by picture size.
    if (level < 0 || level > 9)
        level = pngCompressionLevelFor(w, h);
    // Levels 0 and 1 use only the Sub filter and skip the trial of all five.
    const bool fast = level <= Z_BEST_SPEED;
    const std::size_t rowBytes = static_cast<std::size_t>(w) * bpp;

    // Strips of about 1 MB of pixels: enough for the cores, large enough that
    // the byte-aligned joins cost nothing worth noting.
    const int rowsPerStrip = std::max(1, static_cast<int>((std::size_t(1) << 20) / std::max<std::size_t>(rowBytes, 1)));
    std::vector<TStrip> strips;
    for (int r = 0; r < h; r += rowsPerStrip)
        strips.push_back({r, std::min(h, r + rowsPerStrip), nullptr, 0, 1, 0, true});
    const int total = static_cast<int>(strips.size());

    // Each worker keeps its filter buffers from strip to strip.
    // Buffers are kept from strip to strip and batch to batch: fresh large blocks
    // cost a page fault per page.
    struct TBuffers
    {
        std::vector<unsigned char> Filtered, Packed, Scratch;
    };
    // Filters and deflates one strip. It touches only the strip, the buffers and the output passed
    // to it, and reads the shared image, so several can run at once as long as no two share those
    // arguments.
    auto encode = [&](TStrip &s, TBuffers &buffers, std::vector<unsigned char> &output) {
        std::vector<unsigned char> &filtered = buffers.Filtered, &packed = buffers.Packed, &scratch = buffers.Scratch;
        // Each filtered row is one byte longer than its pixels, for the filter type.
        const std::size_t length = static_cast<std::size_t>(s.Row1 - s.Row0) * (rowBytes + 1);
        if (filtered.size() < length)
            filtered.resize(length);
        if (packed.size() < 2 * rowBytes)
            packed.resize(2 * rowBytes);
        unsigned char *rowBuf = packed.data(), *prevBuf = packed.data() + rowBytes;
        // The first row of a strip is filtered against the last row of the strip above. That row
        // is unpacked again from the image, so strips need not wait for each other.
        if (s.Row0 > 0)
            packRow(image, layout, s.Row0 - 1, prevBuf);
        for (int r = s.Row0; r < s.Row1; ++r) {
            packRow(image, layout, r, rowBuf);
            filterRow(rowBuf, r > 0 ? prevBuf : nullptr, rowBytes, bpp, fast,
                      filtered.data() + static_cast<std::size_t>(r - s.Row0) * (rowBytes + 1), scratch);
            // The row just packed becomes the previous one, and its old buffer is reused for the
            // next.
            std::swap(rowBuf, prevBuf);
        }
        s.Length = static_cast<uLong>(length);
        // Summed over the filtered bytes, which is what the zlib stream contains once inflated.
        // The buffer may be larger from an earlier strip, hence length and not its size.
        s.Adler = adler32(adler32(0L, Z_NULL, 0), filtered.data(), static_cast<uInt>(length));
        z_stream z{};
        // Negative window bits give raw deflate data without zlib header or checksum; the writing
        // loop adds those once for the whole picture.
        if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
            s.Ok = false;
            return;
        }
        // A sync flush appends an empty block to the data, and the 16 extra bytes leave room for
        // it.
        const std::size_t bound = deflateBound(&z, static_cast<uLong>(length)) + 16;
        if (output.size() < bound)
            output.resize(bound);
        z.next_in = filtered.data();
        z.avail_in = static_cast<uInt>(length);
        z.next_out = output.data();
        z.avail_out = static_cast<uInt>(bound);
        // The last strip ends the stream; the others end on a byte boundary.
        const bool last = s.Row1 == h;
        // Z_SYNC_FLUSH leaves the stream open at a whole byte, so the next strip's data can follow
        // directly. Only Z_FINISH marks the final block; used earlier, it would make a decoder
        // stop there.
        const int rc = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
        s.Ok = last ? rc == Z_STREAM_END : (rc == Z_OK && z.avail_in == 0);
        // Points into the output slot, so it holds only until the next batch reuses that slot. The
        // strip must be written before then.
        s.Deflated = output.data();
        s.DeflatedSize = bound - z.avail_out;
        deflateEnd(&z);
    };

    // Each return before commit leaves a file already present under this name as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("Cannot create file \"%1\": %2").arg(fileName, file.errorString()));
    bool written = true;
    // After one failed write the later ones are skipped, so a single check per batch is enough.
    auto write = [&](const unsigned char *data, std::size_t size) {
        written =
            written
            && file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size)) == static_cast<qint64>(size);
    };
    std::vector<unsigned char> head;
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    head.insert(head.end(), signature, signature + 8);
    {
        std::vector<unsigned char> ihdr;
        put32(ihdr, static_cast<std::uint32_t>(w));
        put32(ihdr, static_cast<std::uint32_t>(h));
        // Bit depth 8, the colour type, then compression method 0, filter method 0 and no
        // interlacing.
        ihdr.insert(ihdr.end(), {8, static_cast<unsigned char>(colorType), 0, 0, 0});
        chunk(head, "IHDR", ihdr.data(), ihdr.size());
    }
    write(head.data(), head.size());

    // Batches of strips, one per core, encoded together and written in order,
    // each strip as one IDAT chunk straight from its buffer.
    const int cores = std::max(1, QThread::idealThreadCount());
    std::vector<TBuffers> buffers(static_cast<std::size_t>(cores));
    std::vector<std::vector<unsigned char>> outputs(static_cast<std::size_t>(cores));
    uLong adler = adler32(0L, Z_NULL, 0);
    bool first = true;
    for (int b0 = 0; b0 < total; b0 += cores) {
        const int b1 = std::min(total, b0 + cores);
        std::vector<std::thread> pool;
        // Workers draw the next strip number from here, so a quick one takes more strips. Filter
        // buffers go by worker, but outputs go by strip, because each result must survive until it
        // is written.
        std::atomic<int> next{b0};
        auto worker = [&](int t) {
            for (int i; (i = next.fetch_add(1)) < b1;)
                encode(strips[static_cast<std::size_t>(i)], buffers[static_cast<std::size_t>(t)],
                       outputs[static_cast<std::size_t>(i - b0)]);
        };
        // The calling thread is worker 0, so a batch of n strips starts n - 1 threads. With 10
        // strips on 8 cores the second batch starts just one.
        for (int t = 1; t < b1 - b0; ++t)
            pool.emplace_back(worker, t);
        worker(0);
        // Joining must come before the strips are read; it makes the workers' results visible
        // here.
        for (std::thread &t : pool)
            t.join();
        for (int i = b0; i < b1; ++i) {
            const TStrip &s = strips[static_cast<std::size_t>(i)];
            if (!s.Ok) {
                file.cancelWriting();
                return fail(QStringLiteral("Cannot compress the picture for \"%1\"").arg(fileName));
            }
            // Chunk: length, "IDAT", [zlib header], deflated strip, [Adler-32 of all], CRC.
            std::vector<unsigned char> pre, post;
            // Room for the length, which is known only after the header and checksum bytes are
            // counted.
            put32(pre, 0);
            pre.insert(pre.end(), {'I', 'D', 'A', 'T'});
            if (first) {
                // zlib header: deflate, 32K window, the level's hint; the check bits.
                const unsigned cmf = 0x78, flevel = fast ? 0 : 2;
                unsigned flg = flevel << 6;
                // The two header bytes, read as one number, must be divisible by 31. For flevel 2,
                // 0x7880 leaves 3, so 28 is added and the bytes are 78 9C; the fast case gives 78
                // 01.
                flg += 31 - ((cmf << 8) + flg) % 31;
                pre.push_back(static_cast<unsigned char>(cmf));
                pre.push_back(static_cast<unsigned char>(flg));
                first = false;
            }
            // Merges the sums as if all bytes had been read in one go. It needs the strip's
            // unpacked length and the strips in picture order.
            adler = adler32_combine(adler, s.Adler, static_cast<z_off_t>(s.Length));
            if (s.Row1 == h)
                put32(post, static_cast<std::uint32_t>(adler));
            // The 8 bytes taken off are the length field and the type, which PNG does not count.
            const std::size_t length = pre.size() - 8 + s.DeflatedSize + post.size();
            pre[0] = static_cast<unsigned char>(length >> 24);
            pre[1] = static_cast<unsigned char>(length >> 16);
            pre[2] = static_cast<unsigned char>(length >> 8);
            pre[3] = static_cast<unsigned char>(length);
            uLong crc = crc32(0L, Z_NULL, 0);
            // The CRC starts at the type, past the length, and runs on over the three parts, so
            // the strip need not be copied into one block.
            crc = crc32(crc, pre.data() + 4, static_cast<uInt>(pre.size() - 4));
            crc = crc32(crc, s.Deflated, static_cast<uInt>(s.DeflatedSize));
            if (!post.empty()) // (a null buffer would restart the CRC)
                crc = crc32(crc, post.data(), static_cast<uInt>(post.size()));
            put32(post, static_cast<std::uint32_t>(crc));
            write(pre.data(), pre.size());
            write(s.Deflated, s.DeflatedSize);
            write(post.data(), post.size());
        }
        if (!written) {
            file.cancelWriting();
            return fail(QStringLiteral("Cannot write file \"%1\": %2").arg(fileName, file.errorString()));
        }
        // Called on the thread that runs writePng, once per batch with the strips finished so far.
        // Returning false abandons the file.
        if (progress && !progress(b1, total)) {
            file.cancelWriting();
            return fail(QStringLiteral("Writing \"%1\" was cancelled").arg(fileName));
        }
    }
    std::vector<unsigned char> tail;
    chunk(tail, "IEND", nullptr, 0);
    write(tail.data(), tail.size());
    // Commit puts the finished file in place under the target name, so success is reported only
    // after it.
    if (!written || !file.commit())
        return fail(QStringLiteral("Cannot write file \"%1\": %2").arg(fileName, file.errorString()));
    return true;
}

// The future yields an empty string on success and the error text otherwise. The lambda holds its
// own QImage, which shares pixels with the caller's until one of them is modified.
QFuture<QString> writePngAsync(const QImage &image, const QString &fileName, int level)
{
    return QtConcurrent::run([image, fileName, level](QPromise<QString> &promise) {
        QString error;
        const bool ok = writePng(
            image, fileName, level,
            [&promise](int done, int total) {
                promise.setProgressRange(0, total);
                promise.setProgressValue(done);
                // Cancelling takes effect between batches; strips already being encoded are
                // finished first.
                return !promise.isCanceled();
            },
            &error);
        promise.addResult(ok ? QString() : error);
    });
}

} // namespace kv
