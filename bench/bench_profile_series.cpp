// Builds the profile series of a point set of 1,000,000 points and of a 3D
// grid of 500 x 500 x 200 nodes along a profile of three segments, each
// against a plain loop over the same data in the same run: for the points a
// projection of every point on every segment, for the grid the same samples
// read and coloured in a bare loop, and a walk over every node of the grid
// (what a section costs when it does not keep to the cells the line crosses).
#include "kvFenceProfile.h"
#include "kvGrid3D.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvProfileChartCore.h"
#include "kvProfileSeriesGrid3D.h"
#include "kvProfileSeriesPoints.h"
#include "kvXYZPoints.h"
#include "qmColorScale.h"
#include "qmGrid.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

// One profile and one chart serve both halves: the chart creates a series builder for the point
// set, later one for the grid, and each round times UpdateSeries next to hand-written loops over
// the same data. Times add up over the rounds and are divided when printed, while the counts come
// from the last round and show whether builder and loop did comparable work. Data and builders are
// made before the clocks start, so their setup is not measured.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const long nPoints = argc > 1 ? std::atol(argv[1]) : 1000000;
    const int nx = argc > 2 ? std::atoi(argv[2]) : 500, ny = nx, nz = argc > 3 ? std::atoi(argv[3]) : 200;
    // Every printed average divides by the rounds, so at least one is needed.
    const int rounds = argc > 4 ? std::atoi(argv[4]) : 3;
    QTemporaryDir dir;
    TekKalvoraGlobal global(QStringLiteral("bench_profile_series"), dir.path());
    TekKalvoraManager manager;
    // The manager is registered before the scene is created and taken out again at the end, while
    // it still exists.
    global.SetKalvoraManager(&manager);
    TekKalvora scene(nullptr, true);

    // Area 0..5000 x 0..5000; the profile crosses it in three segments.
    TekKvFenceProfile profile;
    TqmCoords nodes;
    nodes.AddNew(200, 300, 0);
    nodes.AddNew(4700, 1900, 0);
    nodes.AddNew(3900, 4600, 0);
    nodes.AddNew(600, 4200, 0);
    profile.SetNodes(nodes);
    // The range of 500 to -500 encloses the points (-100 to 100) and the grid (-400 to 400), so
    // the plain loops need no height test.
    profile.SetTop(500);
    profile.SetBottom(-500);
    TekKvProfileChartCore chart;
    chart.SetProfile(&profile);

    // ---- points ----
    TekKvXYZPoints points;
    {
        // The fixed seed gives the same points in every run, which keeps timings comparable.
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> xy(0, 5000), z(-100, 100);
        std::vector<TekXYZPoint> v;
        v.reserve(std::size_t(nPoints));
        for (long i = 0; i < nPoints; ++i) {
            TekXYZPoint p;
            p.Easting = xy(rng);
            p.Northing = xy(rng);
            p.Elevation = z(rng);
            p.ElevationSTD = 1;
            v.push_back(std::move(p));
        }
        points.SetPoints(std::move(v));
    }
    std::unique_ptr<TekKvProfileSeries> pointsBuilder = chart.CreateProfileSeries(&points);
    // This distance is used by the plain loop and is not handed to the builder, so compare the two
    // printed counts before the times.
    const double buffer = 200;
    QElapsedTimer t;
    qint64 builderMs = 0, loopMs = 0;
    int shown = 0;
    long plainShown = 0;
    for (int r = 0; r < rounds; ++r) {
        t.start();
        pointsBuilder->UpdateSeries();
        builderMs += t.elapsed();
        // Read after the time is taken, so the count costs the builder nothing.
        shown = static_cast<TekKvProfileSeriesXYZPoints *>(pointsBuilder.get())->PointSeries()->Count();

        t.start();
        // Reset in each round, otherwise the printed count would grow with the rounds.
        plainShown = 0;
        std::vector<double> xs;
        for (int i = 0; i < points.PointCount(); ++i) {
            const TekXYZPoint &p = points.Point(i);
            for (int s = 0; s < profile.SegmentCount(); ++s) {
                const TekKvFenceSegment *seg = profile.Segment(s);
                const double dx = seg->EndX() - seg->BeginX(), dy = seg->EndY() - seg->BeginY();
                const double len = std::hypot(dx, dy);
                // u is the distance along the segment and d the signed distance across it. On the
                // first segment (dx 4500, dy 1600, length about 4776) the point 2450, 1200 gives u
                // = 11565000 / 4776 = 2421.5 and d = 450000 / 4776 = 94.2, so it is kept.
                const double u = ((p.Easting - seg->BeginX()) * dx + (p.Northing - seg->BeginY()) * dy) / len;
                const double d = (-(p.Easting - seg->BeginX()) * dy + (p.Northing - seg->BeginY()) * dx) / len;
                if (u >= 0 && u <= len && std::abs(d) < buffer) {
                    // Adding the segment's own start turns u into a position along the whole
                    // profile.
                    xs.push_back(seg->BeginOnFence() + u);
                    ++plainShown;
                    // The first segment that accepts a point ends the search, so a point near a
                    // bend counts once.
                    break;
                }
            }
        }
        loopMs += t.elapsed();
    }
    std::printf("points %ld, shown %d (plain loop %ld), %d rounds\n", nPoints, shown, plainShown, rounds);
    std::printf("point series builder  %8.1f ms\n", double(builderMs) / rounds);
    std::printf("plain projection loop %8.1f ms\n", double(loopMs) / rounds);

    // ---- 3D grid ----
    TekKvGrid3D grid;
    {
        auto g = std::make_unique<TGrid>(TGridValueType::gvtSingle);
        g->InitGrid(0, 0, -400, 5000, 5000, 400, nx, ny, nz, TGridValueType::gvtSingle);
        float *values = g->ValuesSingle();
        const std::int64_t count = std::int64_t(nx) * ny * nz;
        // The 64-bit index matters: 50 million nodes times 7919 is far beyond 32 bits. Values run
        // 0, 919, 838 and so on, always within 0 to 999, which fits the colour scale set below.
        for (std::int64_t i = 0; i < count; ++i)
            values[i] = float((i * 7919) % 1000);
        // Comes after the last write, since the nodes are filled through a raw pointer.
        g->UpdateValueProperties();
        grid.SetGrid(std::move(g));
    }
    grid.ColorScale()->FitToMinMax(0, 1000);
    std::unique_ptr<TekKvProfileSeries> gridBuilder = chart.CreateProfileSeries(&grid);
    // The grid now belongs to the 3D grid object, so the loops read it through this reference.
    const TGrid &g = *grid.Grid();
    qint64 gridMs = 0, samplesMs = 0, walkMs = 0;
    int cells = 0;
    long plainCells = 0;
    double sum = 0;
    for (int r = 0; r < rounds; ++r) {
        t.start();
        gridBuilder->UpdateSeries();
        gridMs += t.elapsed();
        cells = static_cast<TekKvProfileSeriesGrid3D *>(gridBuilder.get())->CellSeries()->Count();

        t.start();
        plainCells = 0;
        std::vector<TColor> colors;
        for (int s = 0; s < profile.SegmentCount(); ++s) {
            const TekKvFenceSegment *seg = profile.Segment(s);
            // The step is fitted to the segment: with a spacing of 10, a length of 4776 gives n =
            // 478, and the loop below takes 479 columns of nz samples each.
            const long n = std::lround(seg->LengthSegment() / g.NodeSpacingX());
            const double sx = (seg->EndX() - seg->BeginX()) / double(n), sy = (seg->EndY() - seg->BeginY()) / double(n);
            for (long j = 0; j <= n; ++j)
                for (int k = 0; k < nz; ++k) {
                    // Half a step is added along the line, while heights lie on the node levels
                    // from MinZ upwards.
                    const double v = g.GetValueAt(seg->BeginX() + (j + 0.5) * sx, seg->BeginY() + (j + 0.5) * sy,
                                                  g.MinZ() + k * g.NodeSpacingZ(), false);
                    if (g.IsBlankValue(v))
                        continue;
                    // Storing the colours makes lookup and memory growth part of the measured
                    // time.
                    colors.push_back(grid.ColorScale()->GetColor(v));
                    ++plainCells;
                }
        }
        samplesMs += t.elapsed();

        t.start();
        const float *values = g.ValuesSingle();
        const std::int64_t count = std::int64_t(nx) * ny * nz;
        // The sum is printed later so that the optimizer cannot drop this loop. It runs on over
        // the rounds: 50 million nodes averaging 499.5 add about 2.5e10 each time.
        for (std::int64_t i = 0; i < count; ++i)
            sum += values[i];
        walkMs += t.elapsed();
    }
    std::printf("grid %d x %d x %d, cells %d (plain loop %ld), %d rounds (sum %g)\n", nx, ny, nz, cells, plainCells,
                rounds, sum);
    std::printf("grid series builder   %8.1f ms\n", double(gridMs) / rounds);
    std::printf("plain sample loop     %8.1f ms\n", double(samplesMs) / rounds);
    std::printf("walk over every node  %8.1f ms\n", double(walkMs) / rounds);
    global.SetKalvoraManager(nullptr);
    return 0;
}
