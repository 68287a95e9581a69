// Painting a large seismic section: the variable-density actor (every pixel a
// colour of the scale, written by scanline) and the wiggle actor, into
// pictures of screen and texture sizes. Prints the best time of five paints.
// Run with QT_QPA_PLATFORM=offscreen.
#include "ekSPColor.h"
#include "ekSPWiggle.h"

#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

double BestMs(TekSPActor &AActor, QImage &AImage)
{
    double best = 1e300;
    for (int run = 0; run < 5; ++run) {
        AImage.fill(Qt::white);
        AActor.SetViewport(0, 0, AImage.width(), AImage.height(), AActor.MinTWT(), AActor.GetMaxTWT(),
                           AActor.MinTrace(), AActor.GetMaxTrace());
        const auto t0 = std::chrono::steady_clock::now();
        AActor.Paint(AImage);
        const auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const int n1 = 2000, n2 = 2000;
    auto data = std::make_shared<std::vector<double>>(size_t(n1) * n2);
    for (int t = 0; t < n2; ++t)
        for (int s = 0; s < n1; ++s)
            (*data)[size_t(t) * n1 + size_t(s)] = 1500 * std::sin(0.05 * s + 0.01 * t) * std::exp(-0.0005 * s);

    TekSPColor color;
    color.SetData(data, {}, 0, n1, 0, 4000, n2, 0, 1);
    color.ColorScale().FitToMinMax(color.getMinimumDataValue(), color.getMaximumDataValue());
    std::printf("section of %d traces x %d samples\n", n2, n1);
    for (const QSize size : {QSize(1920, 1080), QSize(4096, 4096)}) {
        QImage image(size, QImage::Format_RGB32);
        const double ms = BestMs(color, image);
        std::printf("variable density %dx%d: %.1f ms (%.1f ns per pixel)\n", size.width(), size.height(), ms,
                    ms * 1e6 / (double(size.width()) * size.height()));
    }

    // Wiggles of 200 traces over a screen.
    auto few = std::make_shared<std::vector<double>>(data->begin(), data->begin() + qsizetype(n1) * 200);
    TekSPWiggle wiggle;
    wiggle.SetData(few, {}, 0, n1, 0, 4000, 200, 0, 1);
    wiggle.MinPlotValue = -1500;
    wiggle.MaxPlotValue = 1500;
    QImage image(1920, 1080, QImage::Format_RGB32);
    std::printf("wiggles of 200 traces 1920x1080: %.1f ms\n", BestMs(wiggle, image));
    return 0;
}
