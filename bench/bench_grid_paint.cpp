// Paints a 4000 x 4000 grid into an image: colour scale, grey and symbols at
// one pixel per node, and a colour scale with SubSamp 2. Prints the times.
// Then the picture export: painted and written to PNG, against gdaldem
// color-relief -of PNG on the same grid (an EHdr float raster) with the same
// colour table, in the same run, with the ratio.
#include "qmColorScale.h"
#include "qmGrid.h"
#include "qmPngWriter.h"
#include "qmSymbols.h"

#include <kvColor.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <QImage>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Fills one grid with a smooth wave pattern and times PaintToBitmap with different colour sources,
// then compares a full picture export with gdaldem. timeMs serves the plain paint timings; the
// export rounds read the clock themselves, because they need the paint time as well as the total.
// The grid, the colour scale and the white blank colour are shared by all measurements and by the
// files written for gdaldem, so they must be complete before the first paint. A failed PNG write
// ends with exit code 1, a gdaldem that cannot be run with 0, as our own times are printed by
// then.
template <typename F> double timeMs(F &&f)
{
    const auto t0 = std::chrono::steady_clock::now();
    f();
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

} // namespace

int main(int argc, char **argv)
{
    // "--no-subsamp" leaves out the slow oversampled picture.
    const bool subsamp = !(argc > 1 && std::strcmp(argv[1], "--no-subsamp") == 0);
    const int n = 4000;
    TGrid grid(TGridValueType::gvtSingle);
    grid.InitGrid(0, 0, n - 1, n - 1, n, n);
    for (int y = 0; y < n; ++y) {
        float *row = grid.RowSingle(y);
        for (int x = 0; x < n; ++x)
            row[x] = float(std::sin(x * 0.01) * std::cos(y * 0.013) * 100.0);
    }
    // Blanks 42 nodes on the diagonal: (0, 0), (97, 97) and so on up to (3977, 3977). As y stays
    // below n, y % n is y itself.
    for (int y = 0; y < n; y += 97)
        grid.SetValueBlank(y % n, y, 0);
    // Comes after the values written through the row pointers and after the blanking, so that it
    // works on the finished grid.
    grid.UpdateValueProperties(false);

    TqmColorScale scale;
    scale.InitPredefined(QStringLiteral("Rainbow"));
    // Falls back to three nodes of its own when the named scale brings none, so that there is
    // always something to paint with.
    if (scale.ColorNodes().Count() == 0) {
        scale.ColorNodes().AddNew(-100, clBlue);
        scale.ColorNodes().AddNew(0, clLime);
        scale.ColorNodes().AddNew(100, clRed);
    }
    // The pattern is a sine times a cosine times 100, so its values stay within -100 and 100 and
    // the scale covers all of them.
    scale.FitToMinMax(-100, 100);
    TqmSymbols symbols;
    // One symbol for each whole value, 201 in all. The colour runs from (0, 50, 200) at -100 over
    // (100, 50, 100) at 0 to (200, 50, 0) at 100.
    for (int v = -100; v <= 100; ++v)
        symbols.AddNew(v, QString::number(v), QString(), kv::rgbColor(v + 100, 50, 200 - (v + 100)));

    QImage image;
    const TColor blank = clWhite;
    const double tScale = timeMs([&] { grid.PaintToBitmap(image, blank, &scale, 1); });
    std::printf("colour scale, 1 pixel per node: %dx%d in %.1f ms\n", image.width(), image.height(), tScale);
    // The cast gives the null pointer the colour scale type for the choice of overload; without a
    // scale the picture is painted in grey.
    const double tGrey =
        timeMs([&] { grid.PaintToBitmap(image, blank, static_cast<const TqmColorScale *>(nullptr), 1); });
    std::printf("grey, 1 pixel per node:         %dx%d in %.1f ms\n", image.width(), image.height(), tGrey);
    const double tSymbols = timeMs([&] { grid.PaintToBitmap(image, blank, &symbols); });
    std::printf("symbols, 1 pixel per node:      %dx%d in %.1f ms\n", image.width(), image.height(), tSymbols);
    if (subsamp) {
        const double tSub = timeMs([&] { grid.PaintToBitmap(image, blank, &scale, 2); });
        std::printf("colour scale, SubSamp 2:        %dx%d in %.1f ms\n", image.width(), image.height(), tSub);
    }

    QTemporaryDir dir;
    const float noData = -9999.0f;
    // The same grid and colour table for gdaldem: rows from the north, blank as no data.
    const QString flt = dir.filePath(QStringLiteral("grid.flt"));
    {
        // The lower left corner at -0.5 with cell size 1 puts the cell centres on the nodes 0, 1,
        // 2 and so on. The first arg fills both places of %1. LSBFIRST fits a little-endian
        // machine, as the floats are written below just as they lie in memory.
        QFile hdr(dir.filePath(QStringLiteral("grid.hdr")));
        hdr.open(QIODevice::WriteOnly);
        hdr.write(QStringLiteral("ncols %1\nnrows %1\nxllcorner -0.5\nyllcorner -0.5\ncellsize 1\nNODATA_value %2\n"
                                 "byteorder LSBFIRST\n")
                      .arg(n)
                      .arg(double(noData))
                      .toLatin1());
        QFile f(flt);
        f.open(QIODevice::WriteOnly);
        std::vector<float> row(n);
        // The raster format starts with the northernmost row, so row 3999 of the grid is written
        // first. Each row is 16,000 bytes without padding.
        for (int y = n - 1; y >= 0; --y) {
            for (int x = 0; x < n; ++x)
                row[x] = grid.NodeIsBlank(x, y) ? noData : grid.RowSingle(y)[x];
            f.write(reinterpret_cast<const char *>(row.data()), n * 4);
        }
    }
    const QString colors = dir.filePath(QStringLiteral("colors.txt"));
    {
        QFile f(colors);
        f.open(QIODevice::WriteOnly);
        for (int i = 0; i < scale.ColorNodes().Count(); ++i) {
            const TqmColorNode *node = scale.ColorNodes()[i];
            const TColor c = kv::colorToRGB(node->Color());
            f.write(QStringLiteral("%1 %2 %3 %4\n")
                        .arg(node->Value(), 0, 'g', 10)
                        .arg(kv::redOf(c))
                        .arg(kv::greenOf(c))
                        .arg(kv::blueOf(c))
                        .toLatin1());
        }
        // Gives the no-data cells the same white that our own painting uses for blanks.
        f.write("nv 255 255 255\n");
    }

    // Picture export: paint and write to PNG, against gdaldem color-relief.
    double best = 0, paintBest = 0;
    qint64 size = 0;
    const QString png = dir.filePath(QStringLiteral("grid.png"));
    for (int round = 0; round < 3; ++round) {
        const auto t0 = std::chrono::steady_clock::now();
        // A new empty image in each round, so that every round also pays for setting up the
        // picture.
        QImage image;
        grid.PaintToBitmap(image, blank, &scale, 1);
        const double paint = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        QString error;
        if (!kv::writePng(image, png, -1, {}, &error)) {
            std::printf("write failed: %s\n", qPrintable(error));
            return 1;
        }
        const double all = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // The paint time is taken from the same round as the best total; otherwise the difference
        // printed as encode and write time would mix two rounds.
        if (round == 0 || all < best) {
            best = all;
            paintBest = paint;
        }
        size = QFileInfo(png).size();
    }
    std::printf("paint and write %dx%d PNG: %.3f s (paint %.3f s, encode and write %.3f s), %.1f MB\n", n, n, best,
                paintBest, best - paintBest, size / 1e6);

    double gdalBest = 0;
    qint64 gdalSize = 0;
    for (int round = 0; round < 2; ++round) {
        const QString out = dir.filePath(QStringLiteral("gdal.png"));
        QFile::remove(out);
        QProcess p;
        const auto t0 = std::chrono::steady_clock::now();
        p.start(QStringLiteral("gdaldem"), {QStringLiteral("color-relief"), QStringLiteral("-q"), QStringLiteral("-of"),
                                            QStringLiteral("PNG"), flt, colors, out});
        // Covers a program that cannot be started, one that runs longer than ten minutes and one
        // that reports an error. Only the end of its error output is printed.
        if (!p.waitForFinished(600000) || p.exitCode() != 0) {
            std::printf("gdaldem: not available: %s\n", p.readAllStandardError().right(300).constData());
            return 0;
        }
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (round == 0 || s < gdalBest)
            gdalBest = s;
        gdalSize = QFileInfo(out).size();
    }
    std::printf("gdaldem color-relief -of PNG: %.3f s, %.1f MB\n", gdalBest, gdalSize / 1e6);
    std::printf("ratio paint and write / gdaldem: %.2f\n", best / gdalBest);
    return 0;
}
