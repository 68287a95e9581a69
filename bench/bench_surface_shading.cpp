// The shading baked into a surface texture (the pictures of pre-processed
// time steps): a 2000 x 2000 Single grid by default (the side as first
// argument), its colour-scale texture at 1024, 2048 and 4096 pixels, and the
// shaded copy of each, on all cores and on one. Prints the times.
#include "kvSurface.h"
#include "kvSurfaceTerrain.h"
#include "qmGrid.h"

#include <QCoreApplication>
#include <QImage>
#include <QThreadPool>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Seconds since AStart; the steady clock does not jump when the system time is changed.
double Seconds(std::chrono::steady_clock::time_point AStart)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - AStart).count();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // atoi gives 0 for text that is not a number, which the lower bound turns into a side of 16.
    const int n = argc > 1 ? std::max(16, std::atoi(argv[1])) : 2000;
    const double dx = 10;
    auto grid = std::make_unique<TGrid>(TGridValueType::gvtSingle);
    grid->InitGrid(500000, 6200000, 500000 + (n - 1) * dx, 6200000 + (n - 1) * dx, n, n);
    for (int y = 0; y < n; ++y) {
        float *row = grid->RowSingle(y);
        // Scatters blank nodes evenly: each row has one in every 97 columns, in row 0 at x = 0,
        // 97, 194 and so on, shifted from row to row.
        for (int x = 0; x < n; ++x)
            row[x] = (x * 31 + y * 17) % 97 == 0 ? float(TGrid::DoubleBlank)
                                                 : float(100 + 20 * std::sin(x * 0.01) * std::cos(y * 0.013));
    }
    // The nodes were written straight through row pointers, so the grid's value properties are
    // brought up to date before the surface takes it.
    grid->UpdateValueProperties(false);
    TekKvSurface surface;
    surface.SetGrid(std::move(grid));
    TekGLTerrainRenderer *r = surface.GLTerrainRenderer();
    surface.SurfaceBitmapMode = TekKvSurfaceBitmapMode::sbmColorScale;
    // Remembered before the loop, because the loop changes the limit of the global pool and needs
    // this number to put it back.
    const int cores = QThreadPool::globalInstance()->maxThreadCount();
    std::printf("grid %d x %d Single, virtual grid %d nodes, %d threads\n", n, n, surface.VirtualNodeCount(), cores);
    for (const int res : {1024, 2048, 4096}) {
        surface.ResolColorScale = res;
        auto t = std::chrono::steady_clock::now();
        const QImage texture = surface.CreateSurfaceBitmap(false);
        const double paint = Seconds(t);
        // The renderer is given the address of an image local to this pass; it stays alive through
        // both shading runs below.
        r->SetTexture(&texture);
        QThreadPool::globalInstance()->setMaxThreadCount(cores);
        t = std::chrono::steady_clock::now();
        const QImage shaded = r->ShadedTexture();
        const double all = Seconds(t);
        // The same texture is shaded again with one thread, which gives both a time to compare and
        // a second picture to check the first against.
        QThreadPool::globalInstance()->setMaxThreadCount(1);
        t = std::chrono::steady_clock::now();
        const QImage one = r->ShadedTexture();
        const double single = Seconds(t);
        // Without this the next size would paint its texture on a single thread.
        QThreadPool::globalInstance()->setMaxThreadCount(cores);
        // The images are compared by content. A mismatch only adds a word to the line; the exit
        // code stays 0.
        std::printf("texture %4d: paint %7.3f s, baked shading %7.3f s (%d threads), %7.3f s (1 thread)%s\n", res,
                    paint, all, cores, single, shaded == one ? "" : "  DIFFERENT");
    }
    return 0;
}
