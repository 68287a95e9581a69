// The program's PNG encoder: every layout and size class read back by Qt,
// GDAL and ImageMagick pixel for pixel; the fast level for large pictures;
// the worker-thread form with progress and cancelling.
#include "qmPngWriter.h"

#include "TestUtils.h"

#include <gdal.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// A picture with smooth parts, sharp edges and noise, so every filter is used.
QImage MakePicture(int w, int h, QImage::Format format)
{
    // Drawn with straight alpha and converted at the end, so each format starts from the same
    // pixels.
    QImage img(w, h, QImage::Format_ARGB32);
    // A fixed seed gives the same noise on each run, so a failure can be repeated.
    std::uint32_t seed = 17;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Unsigned arithmetic wraps at 2^32, which the generator relies on. The samples below
            // are taken from the upper bits, since the low bits of such a generator repeat
            // quickly.
            seed = seed * 1664525u + 1013904223u;
            // max(1, w - 1) prevents a division by zero for a picture one pixel wide. For w = 7
            // the ramp runs from 0 at x = 0 to 255 at x = 6.
            const int r = (x * 255) / std::max(1, w - 1);
            const int g = ((x / 7 + y / 5) % 2) ? 200 : 30;
            const int b = static_cast<int>(seed >> 24);
            const int a = (x + y) % 3 == 0 ? 255 : static_cast<int>((seed >> 16) & 0xFF);
            img.setPixel(x, y, qRgba(r, g, b, a));
        }
    // Going through RGB32 drops the alpha first, so the grey values depend on colour alone.
    if (format == QImage::Format_Grayscale8)
        return img.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_Grayscale8);
    if (format == QImage::Format_RGB32)
        return img.convertToFormat(QImage::Format_RGB32);
    return img.convertToFormat(format);
}

// 8-bit samples per pixel, rows from the top: grey, RGB or RGBA.
std::vector<unsigned char> Samples(const QImage &img, int channels)
{
    std::vector<unsigned char> out;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            if (channels == 1) {
                // In a grey picture red, green and blue are equal, so one of them is the whole
                // sample.
                out.push_back(static_cast<unsigned char>(qRed(p)));
                continue;
            }
            out.push_back(static_cast<unsigned char>(qRed(p)));
            out.push_back(static_cast<unsigned char>(qGreen(p)));
            out.push_back(static_cast<unsigned char>(qBlue(p)));
            if (channels == 4)
                out.push_back(static_cast<unsigned char>(qAlpha(p)));
        }
    return out;
}

// Returns the samples interleaved in the same order as Samples(), so the two vectors compare
// directly. If the file cannot be opened the result is empty and bands keeps the caller's value.
std::vector<unsigned char> GdalSamples(const QString &path, int &bands)
{
    GDALAllRegister();
    GDALDatasetH ds = GDALOpen(path.toLocal8Bit().constData(), GA_ReadOnly);
    if (!ds)
        return {};
    const int w = GDALGetRasterXSize(ds), h = GDALGetRasterYSize(ds);
    bands = GDALGetRasterCount(ds);
    // Each band is read into its own offset, with a pixel step of bands and a row step of w *
    // bands. For RGB at width 7, green of the first pixel in the second row lands at 1 + 21 = 22.
    // The cast comes first so that the product is computed in std::size_t, not int.
    std::vector<unsigned char> out(static_cast<std::size_t>(w) * h * bands);
    for (int b = 0; b < bands; ++b)
        if (GDALRasterIO(GDALGetRasterBand(ds, b + 1), GF_Read, 0, 0, w, h, out.data() + b, w, h, GDT_Byte, bands,
                         static_cast<GSpacing>(w) * bands)
            != CE_None)
            out.clear();
    GDALClose(ds);
    return out;
}

// The premultiplied round trip of Qt's ARGB32 loses nothing for the straight
// RGBA the picture was made from only where alpha is 255, so the source of the
// RGBA cases is Format_RGBA8888 (straight).
int ChannelsOf(QImage::Format f)
{
    // RGB32 carries an unused fourth byte, hence 3. Formats other than the two named count as 4,
    // so a new one in the case table needs a look here.
    return f == QImage::Format_Grayscale8 ? 1 : f == QImage::Format_RGB32 ? 3 : 4;
}

} // namespace

TEST(PngWriter, ReadsBackInQtGdalAndImageMagick)
{
    struct Case
    {
        int W, H;
        QImage::Format Format;
        int Level;
    };
    // Level -1 leaves the choice to the encoder. 1300 x 900 = 1,170,000 and 1100 x 950 = 1,045,000
    // pixels both pass the 1,000,000 limit checked in the next test.
    const Case cases[] = {
        {1, 1, QImage::Format_RGB32, -1},         {7, 5, QImage::Format_RGB32, -1},
        {33, 21, QImage::Format_Grayscale8, -1},  {40, 30, QImage::Format_RGBA8888, -1},
        {1300, 900, QImage::Format_RGB32, -1},    // large: fast level, many strips
        {1100, 950, QImage::Format_RGBA8888, -1}, // large with alpha
        {5000, 3, QImage::Format_Grayscale8, 9},  // wide and flat, best level
        {3, 4000, QImage::Format_RGB32, 0},       // tall, stored
    };
    QTemporaryDir dir;
    // Without the convert program its comparison is skipped, and Qt and GDAL alone decide the
    // test.
    const bool magick = kvtest::haveProgram(QStringLiteral("convert"));
    for (const Case &c : cases) {
        const QString what =
            QStringLiteral("%1x%2 format %3 level %4").arg(c.W).arg(c.H).arg(int(c.Format)).arg(c.Level);
        SCOPED_TRACE(what.toStdString());
        const QImage img = MakePicture(c.W, c.H, c.Format);
        const int channels = ChannelsOf(c.Format);
        const std::vector<unsigned char> expected = Samples(img, channels);
        // The size alone makes the name unique, because no two cases share one; a new case with a
        // repeated size would overwrite the earlier file.
        const QString path = dir.filePath(QStringLiteral("p%1x%2.png").arg(c.W).arg(c.H));
        QString error;
        ASSERT_TRUE(kv::writePng(img, path, c.Level, {}, &error)) << error.toStdString();

        QImage back(path);
        ASSERT_FALSE(back.isNull());
        EXPECT_EQ(back.size(), img.size());
        // Brings the loaded picture back to straight RGBA, the form the source had, before the
        // samples are compared.
        if (channels == 4)
            back = back.convertToFormat(QImage::Format_RGBA8888);
        EXPECT_TRUE(Samples(back, channels) == expected) << "Qt";

        int bands = 0;
        const std::vector<unsigned char> gdal = GdalSamples(path, bands);
        EXPECT_EQ(bands, channels);
        EXPECT_TRUE(gdal == expected) << "GDAL";

        if (magick) {
            // The prefix selects headerless output with the given channel order. With -depth 8
            // that is one byte per sample, so the file can be compared as it stands.
            const char *layout = channels == 1 ? "gray:" : channels == 3 ? "rgb:" : "rgba:";
            const QString raw = dir.filePath(QStringLiteral("out.raw"));
            QString output;
            ASSERT_EQ(kvtest::runProgram(
                          QStringLiteral("convert"),
                          {path, QStringLiteral("-depth"), QStringLiteral("8"), QLatin1String(layout) + raw}, &output),
                      0)
                << output.toStdString();
            const QByteArray bytes = kvtest::readFile(raw);
            EXPECT_TRUE(std::vector<unsigned char>(bytes.begin(), bytes.end()) == expected) << "ImageMagick";
        }
    }
}

TEST(PngWriter, LargePicturesUseTheFastLevel)
{
    // 999 x 1000 = 999,000 pixels is just under the limit and gets level 6; exactly 1,000,000
    // already gets level 1.
    EXPECT_EQ(kv::pngCompressionLevelFor(999, 1000), 6);
    EXPECT_EQ(kv::pngCompressionLevelFor(1000, 1000), 1);
    EXPECT_EQ(kv::pngCompressionLevelFor(4000, 4000), 1);
    // The fast level still compresses a smooth picture well.
    QImage img(2000, 1000, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb(x % 256, (x / 8 + y / 8) % 256, 128));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("smooth.png"));
    ASSERT_TRUE(kv::writePng(img, path));
    // The bound is 600,000 bytes, a tenth of the 6,000,000 bytes of raw RGB.
    EXPECT_LT(QFileInfo(path).size(), 2000 * 1000 * 3 / 10);
    // Converted first because the loaded picture may have another format, and QImage compares
    // unequal when formats differ.
    EXPECT_EQ(QImage(path).convertToFormat(QImage::Format_RGB32), img);
}

TEST(PngWriter, WorkerThreadReportsProgressAndCancels)
{
    QTemporaryDir dir;
    const QImage img = MakePicture(1200, 2000, QImage::Format_RGB32);
    const QString path = dir.filePath(QStringLiteral("async.png"));
    QFuture<QString> f = kv::writePngAsync(img, path);
    f.waitForFinished();
    // The future carries the error text, so an empty string means success.
    EXPECT_EQ(f.result(), QString());
    // A maximum above 1 shows that the work is reported in several steps, not just as done.
    EXPECT_GT(f.progressMaximum(), 1);
    EXPECT_EQ(f.progressValue(), f.progressMaximum());
    EXPECT_EQ(QImage(path).convertToFormat(QImage::Format_RGB32), img);

    // A cancelled write leaves an earlier file as it was.
    const QByteArray before = kvtest::readFile(path);
    QString error;
    int calls = 0;
    // The callback returns false on its very first call, 1 < 1, which asks the writer to stop. The
    // grey picture differs from the colour one on disk, so a replaced file would show up in the
    // byte comparison.
    EXPECT_FALSE(kv::writePng(
        MakePicture(1200, 2000, QImage::Format_Grayscale8), path, -1, [&](int, int) { return ++calls < 1; }, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(kvtest::readFile(path), before);

    // Failures are reported, not thrown.
    EXPECT_FALSE(kv::writePng(img, dir.filePath(QStringLiteral("no/such/folder/x.png")), -1, {}, &error));
    // A null image is refused with false as well, although the folder exists.
    EXPECT_FALSE(kv::writePng(QImage(), dir.filePath(QStringLiteral("empty.png")), -1, {}, &error));
}
