// Polyline simplification: end points, tolerance boundary, rings, both variants.
#include "qmPolySimplify.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

TEST(PolySimplifyTest, FewPointsAndEndPoints)
{
    std::vector<QPoint> out(3, QPoint(-1, -1));
    EXPECT_EQ(TPolySimplify::PolySimplifyInt2D(1, {}, out), 0);
    EXPECT_EQ(TPolySimplify::PolySimplifyInt2D(1, {{5, 5}}, out), 0);
    EXPECT_EQ(out[0], QPoint(-1, -1)); // nothing written
    EXPECT_EQ(TPolySimplify::PolySimplifyInt2D(100, {{0, 0}, {3, 4}}, out), 2);
    EXPECT_EQ(out[1], QPoint(3, 4));
    // Collinear middle point with tolerance 0: distance 0 is not larger.
    EXPECT_EQ(TPolySimplify::PolySimplifyInt2D(0, {{0, 0}, {5, 0}, {10, 0}}, out), 2);
}

TEST(PolySimplifyTest, PointAtTheToleranceIsDropped)
{
    struct Case
    {
        int y;
        double tol;
        int kept;
    };
    for (const Case c : {Case{3, 3.0, 2}, Case{4, 3.0, 3}, Case{3, 2.999, 3}}) {
        std::vector<QPoint> out;
        const int n = TPolySimplify::PolySimplifyInt2D(c.tol, {{0, 0}, {5, c.y}, {10, 0}}, out);
        EXPECT_EQ(n, c.kept) << c.y << " " << c.tol;
    }
}

TEST(PolySimplifyTest, ClosedRingKeepsFarthestPoint)
{
    // First and last coincide: distances are taken to the first point.
    const std::vector<TPointFloat3D> ring = {{0, 0, 0}, {10, 0, 0}, {10, 10, 5}, {0, 10, 0}, {0, 0, 0}};
    std::vector<TPointFloat3D> out;
    const int n = TPolySimplify::PolySimplifyFloat3D(12.0, ring, out);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(out[0].X, 0);
    EXPECT_EQ(out[1].X, 10); // (10,10,5) is the farthest point of the ring
    EXPECT_EQ(out[1].Y, 10);
    EXPECT_EQ(out[n - 1].Y, 0);
    EXPECT_EQ(out.size(), ring.size()); // room for every point; caller shortens
}

TEST(PolySimplifyTest, KeptPointsLieWithinToleranceOfResult)
{
    // A noisy sine; every dropped point must be within Tol of the kept polyline.
    std::vector<TPointFloat3D> line;
    for (int i = 0; i < 2000; ++i)
        line.push_back({double(i), 50 * std::sin(i / 40.0) + ((i * 7919) % 13) * 0.05, 0});
    std::vector<TPointFloat3D> out;
    const double tol = 0.75;
    const int n = TPolySimplify::PolySimplifyFloat3D(tol, line, out);
    ASSERT_GT(n, 10);
    ASSERT_LT(n, 400);
    int seg = 0;
    for (const TPointFloat3D &p : line) {
        while (seg + 1 < n - 1 && out[seg + 1].X < p.X)
            ++seg;
        const TPointFloat3D &a = out[seg], &b = out[seg + 1];
        const double sx = b.X - a.X, sy = b.Y - a.Y;
        const double t = std::clamp(((p.X - a.X) * sx + (p.Y - a.Y) * sy) / (sx * sx + sy * sy), 0.0, 1.0);
        EXPECT_LE(std::hypot(p.X - a.X - t * sx, p.Y - a.Y - t * sy), tol + 1e-9) << p.X;
    }
    // A zigzag whose every point stays: spans as deep as the line is long
    // are worked without recursion.
    std::vector<QPoint> big;
    for (int i = 0; i < 5000; ++i)
        big.emplace_back(i, (i % 2) * 3);
    std::vector<QPoint> bigOut;
    EXPECT_GT(TPolySimplify::PolySimplifyInt2D(2.0, big, bigOut), 4900);
}
