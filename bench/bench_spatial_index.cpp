// Quad tree and octree over a million random points: build time and the time
// of 100,000 neighbourhood box queries (as inverse-distance interpolation makes
// one per grid node).
#include "qmSpatialIndex.h"

#include <QElapsedTimer>

#include <cstdio>
#include <random>

// Fills one set of points from a fixed seed, then builds a quad tree and an octree on it in turn
// and times each. Both passes share the points and the outer box, while the tree, the timer and
// the result list are made anew for each kind.
int main()
{
    const int nPoints = 1000000;
    const int nQueries = 100000;
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0, 10000);
    TqmCoords pts;
    for (int i = 0; i < nPoints; ++i)
        pts.AddNew(u(rng), u(rng), u(rng) / 10);
    TqmExtent box(0, 10000, 0, 10000, 0, 1000);

    for (int kind = 0; kind < 2; ++kind) {
        std::unique_ptr<TqmSpatialIndexTree> tree;
        if (kind == 0)
            tree = std::make_unique<TqmQuadTree>();
        else
            tree = std::make_unique<TqmOcTree>();
        QElapsedTimer t;
        t.start();
        tree->BuildTree(&box, &pts);
        const qint64 build = t.elapsed();
        t.restart();
        qint64 found = 0;
        TqmCoords result(false);
        for (int q = 0; q < nQueries; ++q) {
            // The generator runs on from one pass to the next, so the two trees are asked about
            // different random boxes.
            const double x = u(rng), y = u(rng), z = u(rng) / 10;
            TqmExtent s(x - 50, x + 50, y - 50, y + 50, z - 50, z + 50);
            // Emptied before the query so that Count covers this box alone.
            result.Clear();
            tree->GetCoords(&s, &result);
            found += result.Count();
        }
        std::printf("%s: build %d points %lld ms; %d queries %lld ms (%lld points found)\n",
                    kind == 0 ? "quad tree" : "octree", nPoints, build, nQueries, t.elapsed(), found);
    }
    return 0;
}
