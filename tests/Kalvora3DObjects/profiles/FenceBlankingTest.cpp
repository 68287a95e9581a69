/*
 * Checks the fence blanker against slow point-by-point geometry on the same input. Seeded random
 * points in a 10000 by 10000 square go into a TekKvFenceBlanker, which then gets a polygon or a
 * polyline, and its flags are compared by point index with PointInFencePolygon or
 * DistanceToSegment. The polygon test moves nodes on top of an earlier SetPolygon and keeps its
 * own node list in step. Tiny inputs cover no points, two nodes and a bad node index.
 */
#include "kvFenceGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

namespace {

std::vector<TCoordDblXY> RandomPoints(std::size_t ACount, unsigned ASeed)
{
    std::mt19937 rng(ASeed);
    std::uniform_real_distribution<double> x(500000, 510000), y(6100000, 6110000);
    std::vector<TCoordDblXY> p(ACount);
    for (auto &q : p)
        q = {x(rng), y(rng)};
    // Points exactly on nodes and on a horizontal line through a node, where
    // the half-open rule decides.
    p[0] = {505000, 6105000};
    p[1] = {503000, 6105000};
    return p;
}

// A star-shaped polygon with a spike on a horizontal line through a node.
std::vector<TCoordDblXY> Star(int ANodes, unsigned ASeed)
{
    std::mt19937 rng(ASeed);
    std::uniform_real_distribution<double> r(1000, 4800);
    std::vector<TCoordDblXY> n;
    for (int i = 0; i < ANodes; ++i) {
        const double a = 2 * std::numbers::pi * i / ANodes;
        const double rr = r(rng);
        n.push_back({505000 + rr * std::cos(a), 6105000 + rr * std::sin(a)});
    }
    // Nodes 0 and 1 end up at Y 6105000, the same Y as the two points pinned by RandomPoints, so
    // those points are level with a node and a whole edge.
    n[0] = {508000, 6105000};
    n[1].Y = 6105000; // a horizontal edge
    return n;
}

} // namespace

TEST(FenceBlanking, PolygonBlankingOfManyPointsEqualsThePointByPointRule)
{
    const auto points = RandomPoints(100000, 7);
    const auto star = Star(300, 11);
    TekKvFenceBlanker blanker(points);
    blanker.SetPolygon(star);
    int inside = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const bool expected = PointInFencePolygon(points[i].X, points[i].Y, star);
        ASSERT_EQ(bool(blanker.Inside()[i]), expected) << i;
        inside += expected;
    }
    // Agreement alone would also hold if no point were inside. The mean radius of 2900 gives the
    // star about 26% of the square, far from both bounds.
    EXPECT_GT(inside, 10000);
    EXPECT_LT(inside, 90000);

    // Moving nodes re-evaluates only their edges and still agrees.
    auto moved = star;
    // The moves add up. Nodes 0 and 299 share the closing edge, which ends up running from 505000
    // to 501000 at Y 6105000, straight through the pinned point at 503000.
    const std::pair<int, TCoordDblXY> moves[] = {
        {5, {509900, 6109900}}, {0, {501000, 6105000}}, {299, {505000, 6105000}}, {150, {505000, 6105000}}};
    for (const auto &[index, to] : moves) {
        blanker.MovePolygonNode(index, to);
        moved[std::size_t(index)] = to;
        for (std::size_t i = 0; i < points.size(); ++i)
            ASSERT_EQ(bool(blanker.Inside()[i]), PointInFencePolygon(points[i].X, points[i].Y, moved))
                << "node " << index << " point " << i;
    }
}

TEST(FenceBlanking, BufferAlongAPolylineEqualsTheDistanceRule)
{
    const auto points = RandomPoints(100000, 3);
    std::vector<TCoordDblXY> line;
    for (int i = 0; i < 40; ++i)
        line.push_back({500500 + i * 230.0, 6101000 + 4000 * std::sin(i / 5.0)});
    const double buffer = 150;
    TekKvFenceBlanker blanker(points);
    const auto near = blanker.AlongPolyline(line, buffer);
    int count = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        // Brute force: the smallest distance to any segment.
        double best = 1e300;
        for (std::size_t k = 1; k < line.size(); ++k)
            best = std::min(best, DistanceToSegment(points[i], line[k - 1], line[k]));
        // The buffer edge counts as near: a distance of exactly 150 is a hit.
        ASSERT_EQ(bool(near[i]), best <= buffer) << i << " " << best;
        count += near[i];
    }
    EXPECT_GT(count, 1000);
}

TEST(FenceBlanking, DegenerateInputs)
{
    TekKvFenceBlanker none(std::vector<TCoordDblXY>{});
    none.SetPolygon({{0, 0}, {1, 0}, {0, 1}});
    EXPECT_EQ(none.Count(), 0);
    TekKvFenceBlanker one({{0.25, 0.25}});
    one.SetPolygon({{0, 0}, {1, 0}, {0, 1}});
    EXPECT_EQ(one.Inside()[0], 1);
    one.SetPolygon({{0, 0}, {1, 0}}); // two nodes contain nothing
    EXPECT_EQ(one.Inside()[0], 0);
    EXPECT_THROW(one.MovePolygonNode(5, {0, 0}), EListError);
}
