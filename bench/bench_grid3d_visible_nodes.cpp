// The visible-node pass of a 3D grid object (default 500 x 500 x 200 nodes)
// with a value range and a blanking polygon: the column walk the displays use
// against, in the same run, the per-node rule over the same nodes and a bare
// loop that tests only blanks and the value range.
#include "kvGrid3D.h"
#include "qmGrid.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int nx = argc > 1 ? std::atoi(argv[1]) : 500;
    const int ny = argc > 2 ? std::atoi(argv[2]) : 500;
    const int nz = argc > 3 ? std::atoi(argv[3]) : 200;
    auto grid = std::make_unique<TGrid>(TGridValueType::gvtSingle);
    grid->InitGrid(0, 0, -400, 10.0 * (nx - 1), 10.0 * (ny - 1), -400 + 2.0 * (nz - 1), nx, ny, nz,
                   TGridValueType::gvtSingle);
    float *v = grid->ValuesSingle();
    for (std::int64_t n = 0; n < grid->NumNodes(); ++n)
        v[n] = n % 97 == 0 ? TGrid::SingleBlank : float((n * 7919) % 1000) / 10.0f;

    TekKvGrid3D object;
    object.SetGrid(std::move(grid));
    const TGrid &g = *object.Grid();
    object.LimitsValuesActive = true;
    object.LimitsValueMin = 25;
    object.LimitsValueMax = 75;
    // A 64-node circle over the middle of the grid shows what is inside.
    TqmCoords circle;
    for (int i = 0; i < 64; ++i) {
        const double a = 2 * std::numbers::pi * i / 64;
        circle.AddNew(g.MinX() + g.Width() * (0.5 + 0.4 * std::cos(a)),
                      g.MinY() + g.Height() * (0.5 + 0.4 * std::sin(a)), 0);
    }
    QObject fence;
    object.SetBlanked(true);
    object.BlankPolygons().AddBlankPolygon(&fence, &circle, true);

    QElapsedTimer t;
    t.start();
    std::vector<std::uint8_t> visible;
    const std::int64_t walk = object.FillVisibleNodesGrid(visible);
    const qint64 walkMs = t.restart();

    std::int64_t bare = 0;
    for (std::int64_t n = 0; n < g.NumNodes(); ++n) {
        const double value = g.ValuesSingle()[n];
        bare += !TGrid::IsSurferBlankValue(value) && value >= 25 - 1e-7 && value <= 75 + 1e-7;
    }
    const qint64 bareMs = t.restart();

    std::int64_t rule = 0;
    for (int k = 0; k < g.NumNodesZ(); ++k)
        for (int j = 0; j < g.NumNodesY(); ++j)
            for (int i = 0; i < g.NumNodesX(); ++i)
                rule += object.NodeIsVisible(g.CellMidX(i), g.CellMidY(j), LayerElevation(g, k), g.GetValue(i, j, k));
    const qint64 ruleMs = t.restart();

    std::printf("grid %d x %d x %d = %lld nodes\n", nx, ny, nz, (long long)g.NumNodes());
    std::printf("column walk (value range, blanking polygon)  %8lld ms  %lld visible\n", (long long)walkMs,
                (long long)walk);
    std::printf("per-node rule, same limits                   %8lld ms  %lld visible\n", (long long)ruleMs,
                (long long)rule);
    std::printf("bare loop, blanks and value range only       %8lld ms  %lld in range\n", (long long)bareMs,
                (long long)bare);
    return walk == rule ? 0 : 1;
}
