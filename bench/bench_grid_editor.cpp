// The grid editor engine on a 4000 x 4000 Double grid: a smoothing fill (the
// heaviest shape edit: every node of an ellipse of radius 1500 nodes averages
// a window of up to 11 x 11 nodes), a Gaussian fill of the same ellipse and
// applying the changes, on one core and on all cores given to the process;
// reading the same grid from a Surfer 7 file is shown for scale.
#include "kvGridEditor.h"
#include "qmGrid.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThreadPool>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

double Seconds(std::chrono::steady_clock::time_point AStart)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - AStart).count();
}

template <typename F> double Best(int ARuns, F AFn)
{
    double best = 1e300;
    for (int i = 0; i < ARuns; ++i) {
        const auto t = std::chrono::steady_clock::now();
        AFn();
        best = std::min(best, Seconds(t));
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int n = 4000;
    auto grid = std::make_unique<TGrid>(TGridValueType::gvtDouble);
    grid->InitGrid(500000, 6200000, 500000 + (n - 1) * 10.0, 6200000 + (n - 1) * 10.0, n, n);
    for (int y = 0; y < n; ++y) {
        double *row = grid->RowDouble(y);
        for (int x = 0; x < n; ++x)
            row[x] =
                (x * 31 + y * 17) % 97 == 0 ? TGrid::DoubleBlank : 100 + 20 * std::sin(x * 0.01) * std::cos(y * 0.013);
    }
    grid->UpdateValueProperties(false);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.grd"));
    grid->SaveSurferBinary7(path);
    const double read = Best(2, [&] { TGrid g(path, false, TGridValueType::gvtDouble); });

    TekGridEditorSettings s;
    s.Geometry = TekGridEditGeometry::gegEllipsis;
    s.EllipsisRadiusX = s.EllipsisRadiusY = 15000; // 1500 nodes
    s.CenterX = 500000 + 2000 * 10.0;
    s.CenterY = 6200000 + 2000 * 10.0;
    // Window half size Round(50000 / (4000 sqrt(2 pi))) = 5 at the centre: an
    // 11 x 11 window, shrinking outwards.
    s.SmoothVariance = 4000;
    s.SmoothScale = 50000;
    TekKvGridEditor engine;
    engine.InitShadowGrids(*grid);
    TekEditNodeChanges list;

    const int all = QThreadPool::globalInstance()->maxThreadCount();
    std::printf("grid %d x %d Double, ellipse radius 1500 nodes, %d threads available\n", n, n, all);
    std::printf("read Surfer 7 file alone:            %7.3f s\n", read);
    for (int threads : {1, all}) {
        QThreadPool::globalInstance()->setMaxThreadCount(threads);
        s.Algorithm = TekGridEditAlgorithm::geaSmooth;
        const double smooth = Best(3, [&] { engine.FillEditNodeChanges(*grid, s, list); });
        const int count = list.Count();
        s.Algorithm = TekGridEditAlgorithm::geaGaussian;
        const double gauss = Best(3, [&] { engine.FillEditNodeChanges(*grid, s, list); });
        auto l = std::make_unique<TekEditNodeChanges>();
        l->Assign(&list);
        const double apply =
            Best(1, [&] { engine.ApplyEditNodeChanges(*grid, nullptr, std::move(l), false, false, false); });
        std::printf("%d thread(s): smoothing fill %7.3f s, Gaussian fill %7.3f s, apply %7.3f s (%d changes)\n",
                    threads, smooth, gauss, apply, count);
    }
    return 0;
}
