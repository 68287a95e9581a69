// Blanks 1,000,000 points by a region of 1,000 nodes through the point index,
// then moves one node and re-blanks from the two changed edges only; also a
// profile buffer along the same nodes as an open line.
#include "kvFenceGeometry.h"

#include <QElapsedTimer>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <random>

int main(int argc, char **argv)
{
    const std::size_t n = argc > 1 ? std::size_t(std::atol(argv[1])) : 1000000;
    const int nodes = argc > 2 ? std::atoi(argv[2]) : 1000;
    // The fixed seed gives the same points and fence in every run with the same arguments.
    std::mt19937 rng(1);
    // Radii stay below 10000, half the side of the area, so the fence around its centre lies
    // inside the area.
    std::uniform_real_distribution<double> x(500000, 520000), y(6100000, 6120000), r(3000, 9500);
    std::vector<TCoordDblXY> points(n);
    for (auto &p : points)
        p = {x(rng), y(rng)};
    std::vector<TCoordDblXY> polygon;
    for (int i = 0; i < nodes; ++i) {
        // The angle grows with each node while the radius jumps, which gives a ragged star whose
        // edges do not cross.
        const double a = 2 * std::numbers::pi * i / nodes, rr = r(rng);
        polygon.push_back({510000 + rr * std::cos(a), 6110000 + rr * std::sin(a)});
    }

    QElapsedTimer t;
    t.start();
    TekKvFenceBlanker blanker(points);
    const qint64 indexMs = t.restart();
    blanker.SetPolygon(polygon);
    const qint64 blankMs = t.restart();
    std::size_t inside = 0;
    for (auto v : blanker.Inside())
        inside += v;
    // Restarting here keeps the counting loop above out of the time of the node move.
    t.restart();
    // Pulls the middle node to the centre of the star: with 1,000 nodes that is node 500, at angle
    // pi, and only its edges to nodes 499 and 501 change.
    blanker.MovePolygonNode(nodes / 2, {510000, 6110000});
    // Taken in microseconds, as whole milliseconds could be too coarse for a change this small.
    const qint64 moveUs = t.nsecsElapsed() / 1000;
    std::size_t insideAfter = 0;
    for (auto v : blanker.Inside())
        insideAfter += v;
    t.restart();
    const auto near = blanker.AlongPolyline(polygon, 200);
    const qint64 bufferMs = t.elapsed();
    std::size_t nearCount = 0;
    for (auto v : near)
        nearCount += v;

    std::printf("points %zu, fence nodes %d\n", n, nodes);
    std::printf("index build          %8lld ms\n", (long long)indexMs);
    std::printf("polygon blank        %8lld ms  (%zu inside)\n", (long long)blankMs, inside);
    std::printf("re-blank, one node   %8lld us  (%zu inside)\n", (long long)moveUs, insideAfter);
    std::printf("buffer 200 along line %7lld ms  (%zu near)\n", (long long)bufferMs, nearCount);
    return 0;
}
