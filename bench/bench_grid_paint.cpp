// Paints a 4000 x 4000 grid into an image: colour scale, grey and symbols at
// one pixel per node, and a colour scale with SubSamp 2. Prints the times.
#include "qmColorScale.h"
#include "qmGrid.h"
#include "qmSymbols.h"

#include <QImage>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

template <typename F>
double timeMs(F &&f)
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
    for (int y = 0; y < n; y += 97)
        grid.SetValueBlank(y % n, y, 0);
    grid.UpdateValueProperties(false);

    TqmColorScale scale;
    scale.InitPredefined(QStringLiteral("Rainbow"));
    if (scale.ColorNodes().Count() == 0) {
        scale.ColorNodes().AddNew(-100, clBlue);
        scale.ColorNodes().AddNew(0, clLime);
        scale.ColorNodes().AddNew(100, clRed);
    }
    scale.FitToMinMax(-100, 100);
    TqmSymbols symbols;
    for (int v = -100; v <= 100; ++v)
        symbols.AddNew(v, QString::number(v), QString(), kv::rgbColor(v + 100, 50, 200 - (v + 100)));

    QImage image;
    const TColor blank = clWhite;
    const double tScale = timeMs([&] { grid.PaintToBitmap(image, blank, &scale, 1); });
    std::printf("colour scale, 1 pixel per node: %dx%d in %.1f ms\n", image.width(), image.height(), tScale);
    const double tGrey = timeMs(
        [&] { grid.PaintToBitmap(image, blank, static_cast<const TqmColorScale *>(nullptr), 1); });
    std::printf("grey, 1 pixel per node:         %dx%d in %.1f ms\n", image.width(), image.height(), tGrey);
    const double tSymbols = timeMs([&] { grid.PaintToBitmap(image, blank, &symbols); });
    std::printf("symbols, 1 pixel per node:      %dx%d in %.1f ms\n", image.width(), image.height(), tSymbols);
    if (subsamp) {
        const double tSub = timeMs([&] { grid.PaintToBitmap(image, blank, &scale, 2); });
        std::printf("colour scale, SubSamp 2:        %dx%d in %.1f ms\n", image.width(), image.height(), tSub);
    }
    return 0;
}
