// Geometry and numeric routines.
#include "qmMath.h"
#include "qmTypes.h"
#include "qmUtils.h"

#include <gtest/gtest.h>

#include <cfenv>

#include <cmath>

namespace {
// Feeds the geometry and numeric functions small inputs whose results can be worked out by hand,
// comparing exactly where the arithmetic allows it and with a tolerance where rounding enters.
// Plain angles are radians counter-clockwise from the X axis; azimuths are degrees clockwise from
// north. Several functions answer through reference arguments, and the tests reuse those variables
// from call to call, so the checks must directly follow the call they belong to. The message
// handler and the floating-point rounding mode are global state that a test changes and puts back.
constexpr double kPi = 3.14159265358979323846;
}

TEST(Math, AnglesAndAzimuths)
{
    // A zero vector has no direction but still gets a definite answer; a plain atan2(0, 0) would
    // give 0 here.
    EXPECT_DOUBLE_EQ(VectorAngle(0, 0), -kPi / 2);
    EXPECT_DOUBLE_EQ(VectorAngle(-1, 0), kPi);
    EXPECT_DOUBLE_EQ(VectorAngle(-1, -1), -3 * kPi / 4);
    EXPECT_DOUBLE_EQ(VectorAngle(-1, 1), 3 * kPi / 4);
    EXPECT_DOUBLE_EQ(AzimuthDeg(1, 0), 90);
    EXPECT_NEAR(AzimuthDeg(0, -1), 180, 1e-4); // DX = 0 counts as 1e-7
    EXPECT_DOUBLE_EQ(AzimuthDeg(-1, 0), 270);
    // The same 1e-7 replaces DX here, which turns due north by about 5.7e-6 degrees: slightly
    // above 0, not 0 itself.
    const double north = AzimuthDeg(0, 1);
    EXPECT_GT(north, 0);
    EXPECT_LT(north, 1e-3);
    // North comes out as 360, not 0: 90 - 90 = 0 is lifted by a full turn, as 90 - 180 = -90
    // becomes 270 for the next angle.
    EXPECT_DOUBLE_EQ(AngleToAzimuth(kPi / 2), 360);
    EXPECT_DOUBLE_EQ(AngleToAzimuth(kPi), 270);
    // 4 radians lies beyond pi and is answered with 0; wrapping it would have given about 220.8.
    EXPECT_DOUBLE_EQ(AngleToAzimuth(4), 0);
    // Whole turns are removed first: 725.5 - 720 = 5.5, and -90 + 360 = 270.
    EXPECT_DOUBLE_EQ(AzimuthToAngle(725.5), AzimuthToAngle(5.5));
    EXPECT_DOUBLE_EQ(AzimuthToAngle(-90), AzimuthToAngle(270));
    EXPECT_DOUBLE_EQ(AzimuthToAngle(270), kPi);
    // Second minus first, brought into half a turn: 10 - 350 = -340, plus 360 gives 20. At exactly
    // half a turn the sign flips, so 180 - 0 gives -180 and 0 - 180 gives 180.
    EXPECT_DOUBLE_EQ(AngleDifference(350, 10), 20);
    EXPECT_DOUBLE_EQ(AngleDifference(10, 350), -20);
    EXPECT_DOUBLE_EQ(AngleDifference(0, 180), -180);
    EXPECT_DOUBLE_EQ(AngleDifference(180, 0), 180);
    // One unit across and one unit down gives +45, so a positive angle points downwards.
    EXPECT_NEAR(VerticalAngleDeg(0, 1, 0, 0, 0, -1), 45, 1e-12);
    const TCoordDblXY r = RotateXY(1, 0, kPi / 2);
    EXPECT_NEAR(r.X, 0, 1e-12);
    EXPECT_NEAR(r.Y, 1, 1e-12);
    // The tolerance is relative: 0.0005 / 100 = 5e-6 passes 1e-5, while 0.01 / 100 = 1e-4 does
    // not.
    EXPECT_TRUE(SameValueRel(100, 100.0005, 1e-5));
    EXPECT_FALSE(SameValueRel(100, 100.01, 1e-5));
    // Arguments are paired by axis, X1, X2, Y1, Y2; read as two points, (0, 3) and (0, 4), the
    // distance would be 1.
    EXPECT_DOUBLE_EQ(PointDistance(0, 3, 0, 4), 5);
}

TEST(Math, SegmentsAndClipping)
{
    const TqmLineXY a{{0, 0}, {10, 10}}, b{{0, 10}, {10, 0}};
    double x, y;
    bool hit;
    SegmentIntersection(a, b, true, true, x, y, hit);
    EXPECT_TRUE(hit);
    EXPECT_NEAR(x, 5, 1e-12);
    EXPECT_NEAR(y, 5, 1e-12);
    const TqmLineXY c{{20, 0}, {30, -10}};
    // The carrier lines y = x and y = 20 - x cross at (10, 10), which is outside c. The crossing
    // point is still delivered although hit is false.
    SegmentIntersection(a, c, false, false, x, y, hit);
    EXPECT_FALSE(hit);
    EXPECT_NEAR(x, 10, 1e-9);
    const TqmLineXY p1{{0, 0}, {10, 0}}, p2{{0, 1}, {10, 1}};
    SegmentIntersection(p1, p2, true, true, x, y, hit);
    EXPECT_FALSE(hit);
    const TqmLineXY v{{5, -5}, {5, 5}};
    SegmentIntersection(v, p1, true, true, x, y, hit);
    EXPECT_TRUE(hit);
    EXPECT_DOUBLE_EQ(x, 5);
    EXPECT_DOUBLE_EQ(y, 0);

    const TqmExtent box(0, 10, 0, 10);
    // Preset to values the first call must replace, so an output left unwritten fails the checks.
    TqmLineXY out{{-1, -1}, {-1, -1}};
    bool clipped = true;
    ClipLineToExtent(TqmLineXY{{1, 1}, {2, 3}}, box, out, clipped);
    EXPECT_FALSE(clipped);
    EXPECT_EQ(out.Point2.Y, 3);
    ClipLineToExtent(TqmLineXY{{-5, 5}, {5, 5}}, box, out, clipped);
    EXPECT_TRUE(clipped);
    EXPECT_NEAR(out.Point1.X, 0, 1e-12);
    EXPECT_EQ(out.Point2.X, 5);
    ClipLineToExtent(TqmLineXY{{-5, 5}, {15, 5}}, box, out, clipped);
    EXPECT_TRUE(clipped);
    // Only the length is compared, so the order in which the two cut ends come back does not
    // matter.
    EXPECT_NEAR(std::fabs(out.Point1.X - out.Point2.X), 10, 1e-9);
}

TEST(Math, PolygonsAndDistances)
{
    // PolygonArea takes a closed ring, with the first point repeated at the end. Counter-clockwise
    // order gives a positive area, the reversed ring a negative one.
    const TCoordsDblXY ccw{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
    EXPECT_DOUBLE_EQ(PolygonArea(ccw), 1);
    EXPECT_DOUBLE_EQ(PolygonArea(TCoordsDblXY(ccw.rbegin(), ccw.rend())), -1);
    QString shown;
    // The lambda holds a reference to the local shown, so the old handler must be back before this
    // test ends; otherwise a later message would write to a dead variable.
    auto old = SetMessageDlgHandler([&](const QString &t, TMsgDlgType, TMsgDlgButtons) {
        shown = t;
        return TModalResult::mrOk;
    });
    PolygonArea(TCoordsDblXY{{0, 0}, {1, 0}, {1, 1}});
    SetMessageDlgHandler(old);
    EXPECT_EQ(shown, QStringLiteral("PolygonArea:  Polygon is degenerate"));

    const TCoordsDblXY sq{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Left and bottom edges count as inside, right and top edges as outside, so a point on the
    // edge between two adjoining squares belongs to one of them.
    EXPECT_TRUE(PointInPolygon(TCoordDblXY{0, 0.5}, sq));
    EXPECT_FALSE(PointInPolygon(TCoordDblXY{1, 0.5}, sq));
    EXPECT_TRUE(PointInPolygon(TCoordDblXY{0.5, 0}, sq));
    EXPECT_FALSE(PointInPolygon(TCoordDblXY{0.5, 1}, sq));
    TqmCoords poly;
    for (const auto &p : sq)
        poly.AddNew(p.X, p.Y, 0);
    EXPECT_TRUE(PointInPolygon(0.5, 0.5, poly));
    const TCoordsXYZ sq3{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    EXPECT_TRUE(PointInPolygon(TCoordXYZ{0.5, 0.5, 2}, sq3, 0, 2));
    EXPECT_FALSE(PointInPolygon(TCoordXYZ{0.5, 0.5, 2.1}, sq3, 0, 2));

    EXPECT_DOUBLE_EQ(DistanceToSegment({5, 5}, {0, 0}, {10, 0}), 5);
    // The foot would fall before the start, so the distance runs to the end point: 5 from (3, 4),
    // not the 4 to the endless line.
    EXPECT_DOUBLE_EQ(DistanceToSegment({-3, 4}, {0, 0}, {10, 0}), 5);
    // A segment of length 0 is treated as a point, which avoids dividing by its length.
    EXPECT_DOUBLE_EQ(DistanceToSegment({3, 4}, {0, 0}, {0, 0}), 5);
    EXPECT_NEAR(DistanceToSegment({0, 2}, {0, 0}, {2, 2}), std::sqrt(2.0), 1e-12);

    TCoordDblXY foot{};
    bool on = false;
    double d = 0;
    ProjectPointOnLine({5, 5}, {0, 0}, {10, 10}, foot, on, d, 0);
    EXPECT_NEAR(foot.X, 5, 1e-12);
    EXPECT_TRUE(on);
    ProjectPointOnLine({12, 3}, {10, 0}, {10, 10}, foot, on, d, 0);
    EXPECT_EQ(foot.X, 10);
    EXPECT_EQ(foot.Y, 3);
    EXPECT_EQ(d, 2);
}

TEST(Math, SolidsPlanesAndStatistics)
{
    double dist;
    bool span;
    const TCoordXYZ a{0, 0, 0}, b{10, 0, 0};
    // The point is close enough to the axis but level with its very start, which does not count as
    // within the span.
    EXPECT_FALSE(PointInCylinder(a, b, TCoordXYZ{0, 1, 0}, 4, dist, span));
    EXPECT_FALSE(span);
    EXPECT_TRUE(PointInCylinder(a, b, TCoordXYZ{5, 1, 0}, 4, dist, span));
    EXPECT_TRUE(span);
    EXPECT_DOUBLE_EQ(dist, 1);
    EXPECT_TRUE(PointInEllipse(1, 0, 1, 2));
    // 1/1 + 1/4 = 1.25 exceeds 1, whereas the ellipse point above gives exactly 1 and counts as
    // inside.
    EXPECT_FALSE(PointInEllipsoid(1, 1, 0, 1, 2, 3));

    TCoordsXYZ rect;
    SegmentRectangle(a, b, 1, rect);
    ASSERT_EQ(rect.size(), 5u);
    EXPECT_DOUBLE_EQ(rect[0].Y, -1); // right of the direction
    EXPECT_DOUBLE_EQ(rect[1].Y, 1);
    EXPECT_TRUE(PointInSegmentBox(a, b, TCoordXYZ{5, 0.5, 0.5}, 1, 1, 1));
    EXPECT_FALSE(PointInSegmentBox(a, b, TCoordXYZ{5, 0.5, 2}, 1, 1, 1));
    EXPECT_FALSE(PointInSegmentBox(a, b, TCoordXYZ{5, 1.5, 0}, 1, 1, 1));

    // The three points define z = 1 + x + 2y, evaluated at (2, 2).
    EXPECT_DOUBLE_EQ(PlaneHeight({0, 0, 1}, {1, 0, 2}, {0, 1, 3}, 2, 2), 1 + 2 + 4);
    const TPlaneSingle pl = PlaneFromPoints({0, 0, 5}, {1, 0, 5}, {0, 1, 5});
    EXPECT_FLOAT_EQ(PlaneSignedDistance(pl, 3, 3, 7), 2);

    double sum, mean, sd, mn, mx, var;
    // The variance divides by n - 1: (4 + 0 + 4) / 2 = 4. Dividing by n would give 8/3.
    ArrayStatistics({2, 4, 6}, sum, mean, sd, mn, mx, var);
    EXPECT_EQ(sum, 12);
    EXPECT_EQ(mean, 4);
    EXPECT_EQ(var, 4);
    EXPECT_EQ(sd, 2);
    EXPECT_EQ(mn, 2);
    EXPECT_EQ(mx, 6);
    // With one value n - 1 is 0; the spread is reported as 0 instead of NaN.
    ArrayStatistics({7}, sum, mean, sd, mn, mx, var);
    EXPECT_EQ(var, 0);
    EXPECT_EQ(sd, 0);
    EXPECT_DOUBLE_EQ(NormalDensity(0, 0, 1), 1 / std::sqrt(2 * kPi));
    EXPECT_DOUBLE_EQ(LogNormalDensity(1, 0, 1), 1 / std::sqrt(2 * kPi));
    // No log-normal density at or below 0 (a number, not the NaN of ln).
    for (const double x : {0.0, -0.0, -1e-300, -2.0, -1e300})
        EXPECT_EQ(LogNormalDensity(x, 0.5, 2), 0) << x;
    try {
        NormalDensity(0, 0, 0);
        FAIL();
    } catch (const EInvalidArgument &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Standard deviation must be positive"));
    }
}

TEST(RoundHalfEvenTest, HalvesGoToTheEvenNeighbourWhateverTheRoundingMode)
{
    // The rounding mode belongs to the thread, so leaving it changed would alter the arithmetic of
    // later tests.
    const int saved = std::fegetround();
    for (int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        std::fesetround(mode);
        // A rounding that follows the current mode, such as std::nearbyint, would return 3 here
        // under FE_UPWARD.
        EXPECT_EQ(RoundHalfEven(2.5), 2);
        EXPECT_EQ(RoundHalfEven(3.5), 4);
        EXPECT_EQ(RoundHalfEven(-2.5), -2);
        EXPECT_EQ(RoundHalfEven(2.4999), 2);
        EXPECT_EQ(RoundHalfEven(12.5000001), 13);
        EXPECT_EQ(std::fegetround(), mode); // the caller's mode is kept
    }
    std::fesetround(saved);
}
