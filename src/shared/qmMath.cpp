/*
 * Plane and space geometry, sample statistics and rounding, as free functions that keep no state
 * between calls and hand results back by return value or reference parameter. Plan angles are
 * radians counter-clockwise from the X axis, while azimuths are degrees clockwise from the Y axis.
 * Line work is layered: LineSlopeIntercept feeds LineIntersection, whose point is checked against
 * the segments in SegmentIntersectionTol, and ClipLineToExtent runs that check on the four borders
 * of a rectangle. The point-in-polygon overloads share one crossing test, which PointInSegmentBox
 * reuses before it measures height from the sloping plane.
 */
#include "qmMath.h"

#include "kvUserQuestion.h"
#include <cfenv>

#include "qmTypes.h"
#include "qmUtils.h"

#include "kvErrors.h"

#include <cmath>
#include <limits>

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kRadToDeg = 180.0 / kPi;
} // namespace

// ------------------------------------------------------------ angles and distances

double VectorAngle(double DX, double DY)
{
    // Settled before the division below. A zero vector also lands here and gives -pi/2, which does
    // not matter to RotateXY because its radius is then 0.
    if (DX == 0)
        return DY > 0 ? kPi / 2 : -kPi / 2;
    if (DY == 0)
        return DX > 0 ? 0.0 : kPi;
    // atan covers only the right half-plane, so vectors with negative DX are moved by half a turn.
    // For (-1, 1) atan gives -pi/4, and adding pi makes 3pi/4.
    double a = std::atan(DY / DX);
    if (DX < 0 && DY > 0)
        a += kPi;
    else if (DX < 0 && DY < 0)
        a -= kPi;
    return a;
}

// The tiny DX keeps due north just below pi/2. AngleToAzimuth then returns nearly 0 for (0, 1),
// where exactly pi/2 would take its second branch and return 360.
double SafeArcTan2(double DX, double DY)
{
    if (DX == 0)
        DX = 1e-7;
    return std::atan2(DY, DX);
}

// Expects the atan2 range, -pi to pi. Angles below pi/2 map to 90 - d, so -pi gives 270; from pi/2
// to pi, 450 - d keeps the result positive, so 135 degrees gives 315.
double AngleToAzimuth(double Angle)
{
    const double d = Angle * kRadToDeg;
    if (Angle < kPi / 2)
        return 90.0 - d;
    if (Angle >= kPi / 2 && Angle <= kPi)
        return 450.0 - d;
    return 0.0; // above pi, and NaN
}

double AzimuthDeg(double DX, double DY)
{
    return AngleToAzimuth(SafeArcTan2(DX, DY));
}

// Inverse of AngleToAzimuth, with results between -pi and pi. South-side azimuths from 90 up to
// 270 come out zero or negative, while 270 itself gives +pi. NaN fails all the range tests and
// returns 0.
double AzimuthToAngle(double Azimuth)
{
    double z = Azimuth;
    if (std::fabs(z) > 360) {
        // Removes whole turns but keeps the fraction: 725.5 becomes 5.5, and -725.5 becomes -5.5,
        // then 354.5 after the sign step. Exactly 360 is left as it is and still yields pi/2, the
        // same as 0.
        const auto whole = static_cast<long long>(std::trunc(z));
        z = z - static_cast<double>((whole / 360) * 360);
    }
    if (z < 0)
        z += 360;
    if (z >= 0 && z < 90)
        return kPi / 2 - z / 360 * 2 * kPi;
    if (z >= 90 && z < 270)
        return -(z - 90) / 360 * 2 * kPi;
    if (z >= 270 && z <= 360)
        return (270 - z) / 360 * 2 * kPi + kPi;
    return 0.0;
}

// Signed shortest turn from A to B in degrees, for inputs less than a full turn apart: 350 to 10
// gives 20, and 10 to 350 gives -20. A half turn takes its sign from the order: 0 to 180 gives
// -180, 180 to 0 gives 180.
double AngleDifference(double A, double B)
{
    if (A < B)
        return (B - A) < 180 ? B - A : -(360 - (B - A));
    if (A > B)
        return (A - B) < 180 ? B - A : 360 - (A - B);
    return 0.0;
}

// The sign is reversed from the usual slope: a second point higher than the first gives a negative
// angle. The coordinates come in pairs per axis (X1, X2, Y1, Y2), unlike DistanceXY, which takes
// them per point.
double VerticalAngle(double X1, double X2, double Y1, double Y2, double Z1, double Z2)
{
    double h = DistanceXY(X1, Y1, X2, Y2);
    if (h == 0)
        h = 1e-7;
    return -std::atan2(Z2 - Z1, h);
}

double VerticalAngleDeg(double X1, double X2, double Y1, double Y2, double Z1, double Z2)
{
    return VerticalAngle(X1, X2, Y1, Y2, Z1, Z2) * kRadToDeg;
}

double VectorLengthXY(double DX, double DY)
{
    return std::sqrt(DX * DX + DY * DY);
}

double DistanceXY(double X1, double Y1, double X2, double Y2)
{
    return VectorLengthXY(X2 - X1, Y2 - Y1);
}

// Takes both X values first, then both Y values. DistanceXY takes X1, Y1, X2, Y2; all are doubles,
// so the compiler accepts a call written in the wrong order.
double PointDistance(double X1, double X2, double Y1, double Y2)
{
    return VectorLengthXY(X2 - X1, Y2 - Y1);
}

double PointDistance(double X1, double X2, double Y1, double Y2, double Z1, double Z2)
{
    const double dx = X2 - X1, dy = Y2 - Y1, dz = Z2 - Z1;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

double PointDistance(const TCoordDblXY &P1, const TCoordDblXY &P2)
{
    return VectorLengthXY(P2.X - P1.X, P2.Y - P1.Y);
}

double PointDistance(const TCoordXYZ &P1, const TCoordXYZ &P2)
{
    return PointDistance(P1.X, P2.X, P1.Y, P2.Y, P1.Z, P2.Z);
}

// Counter-clockwise for positive Angle: (1, 0) turned by pi/2 gives (0, 1) up to rounding. Written
// as a correction to X and Y, so a zero Angle returns them without polar round-off.
TCoordDblXY RotateXY(double X, double Y, double Angle)
{
    const double r = VectorLengthXY(X, Y);
    const double a = VectorAngle(X, Y);
    return TCoordDblXY{X - (r * std::cos(a) - r * std::cos(a + Angle)),
                       Y - (r * std::sin(a) - r * std::sin(a + Angle))};
}

TCoordDblXY RotateXYOffset(double DX, double DY, double Angle, double OffsetX, double OffsetY)
{
    TCoordDblXY p = RotateXY(DX, DY, Angle);
    p.X += OffsetX;
    p.Y += OffsetY;
    return p;
}

// Relative to the larger magnitude, so swapping A and B gives the same answer: 100 against 101
// differs by about 0.0099. The equality test first also avoids 0/0 when both are zero. Zero
// against any finite non-zero value differs by 1, however small that value is.
bool SameValueRel(double A, double B, double Tolerance)
{
    if (A == B)
        return true;
    const double rel = std::fabs(B) > std::fabs(A) ? (A - B) / B : (A - B) / A;
    return std::fabs(rel) <= Tolerance;
}

// ------------------------------------------------------------ lines and polygons

void LineSlopeIntercept(double X1, double Y1, double X2, double Y2, double &Slope, double &Intercept)
{
    Slope = (X1 == X2) ? 1e100 : (Y2 - Y1) / (X2 - X1);
    Intercept = Y1 - Slope * X1;
}

void LineIntersection(double X1, double Y1, double X2, double Y2, double X3, double Y3, double X4, double Y4, double &X,
                      double &Y)
{
    X = 1e100;
    Y = 1e100;
    double m1, b1, m2, b2;
    LineSlopeIntercept(X1, Y1, X2, Y2, m1, b1);
    LineSlopeIntercept(X3, Y3, X4, Y4, m2, b2);
    // Parallel lines divide by zero here and leave an infinite or NaN X. The range comparisons in
    // onSegment then fail, so the segment tests report no hit.
    X = (b2 - b1) / (m1 - m2);
    // On a near-vertical first line, Y from its own huge slope and intercept would lose all
    // precision, so the other line supplies it.
    if (std::fabs(m1) > 1e10)
        Y = m2 * X + b2;
    else
        Y = m1 * X + b1;
}

void LineIntersection(const TqmLineXY &ALine1, const TqmLineXY &ALine2, double &X, double &Y)
{
    LineIntersection(ALine1.Point1.X, ALine1.Point1.Y, ALine1.Point2.X, ALine1.Point2.Y, ALine2.Point1.X,
                     ALine2.Point1.Y, ALine2.Point2.X, ALine2.Point2.Y, X, Y);
}

namespace {
// Only a bounding-box test, enough because the point is already on the segment's line. The
// comparisons are strict, so a horizontal or vertical segment, whose box has no thickness, needs a
// positive tolerance to accept a point.
bool onSegment(const TqmLineXY &L, double X, double Y, double tol)
{
    const double minX = std::min(L.Point1.X, L.Point2.X), maxX = std::max(L.Point1.X, L.Point2.X);
    const double minY = std::min(L.Point1.Y, L.Point2.Y), maxY = std::max(L.Point1.Y, L.Point2.Y);
    return (minX - tol < X) && (X < maxX + tol) && (minY - tol < Y) && (Y < maxY + tol);
}
} // namespace

// The fixed tolerance of 0.1 is an absolute distance in coordinate units, so hits slightly beyond
// a segment's end still count.
void SegmentIntersection(const TqmLineXY &ALine1, const TqmLineXY &ALine2, bool ASegment1, bool ASegment2, double &X,
                         double &Y, bool &AIntersects)
{
    SegmentIntersectionTol(ALine1, ALine2, ASegment1, ASegment2, X, Y, AIntersects, 0.1);
}

// Each flag limits its line to the segment between its points; an unflagged line counts as
// endless. With neither flag set, X and Y are still computed but AIntersects stays false.
void SegmentIntersectionTol(const TqmLineXY &ALine1, const TqmLineXY &ALine2, bool ASegment1, bool ASegment2, double &X,
                            double &Y, bool &AIntersects, double ATolerance)
{
    LineIntersection(ALine1, ALine2, X, Y);
    AIntersects = false;
    if (!ASegment1 && !ASegment2)
        return;
    if (ASegment1 && !onSegment(ALine1, X, Y, ATolerance))
        return;
    if (ASegment2 && !onSegment(ALine2, X, Y, ATolerance))
        return;
    AIntersects = true;
}

// AClipped is true only when the line was cut. It is false both when the two ends are inside (the
// line is copied) and when no border is hit (AClippedLine keeps its old value), so callers must
// tell these cases apart.
void ClipLineToExtent(const TqmLineXY &ALine, const TqmExtent &AExtent, TqmLineXY &AClippedLine, bool &AClipped)
{
    AClipped = false;
    const bool in1 = AExtent.PointWithin(ALine.Point1.X, ALine.Point1.Y, false);
    const bool in2 = AExtent.PointWithin(ALine.Point2.X, ALine.Point2.Y, false);
    if (in1 && in2) {
        AClippedLine = ALine;
        return;
    }
    const double x0 = AExtent.MinX(), x1 = AExtent.MaxX(), y0 = AExtent.MinY(), y1 = AExtent.MaxY();
    const TqmLineXY borders[4] = {
        {{x0, y0}, {x0, y1}}, // left
        {{x0, y1}, {x1, y1}}, // top
        {{x1, y1}, {x1, y0}}, // right
        {{x1, y0}, {x0, y0}}, // bottom
    };
    TCoordDblXY hits[2];
    int n = 0;
    for (const TqmLineXY &b : borders) {
        double X, Y;
        bool hit = false;
        SegmentIntersection(b, ALine, true, true, X, Y, hit);
        if (hit) {
            // Stopping at two hits keeps n within the array, since a line through a corner can
            // meet more than two borders.
            hits[n++] = TCoordDblXY{X, Y};
            if (n == 2)
                break;
        }
    }
    if (n == 1) {
        if (in1) {
            AClippedLine = TqmLineXY{ALine.Point1, hits[0]};
            AClipped = true;
        } else if (in2) {
            AClippedLine = TqmLineXY{hits[0], ALine.Point2};
            AClipped = true;
        }
    } else if (n == 2) {
        // The ends follow the border order, not the direction of the input: over an extent of 0 to
        // 10 both ways, (15, 5) to (-5, 5) comes out as (0, 5) to (10, 5).
        AClippedLine = TqmLineXY{hits[0], hits[1]};
        AClipped = true;
    }
}

// Signed area, positive for counter-clockwise rings. The last point must repeat the first, as no
// closing edge is added, so a triangle has four points. A shorter ring is reported to the user and
// the sum still runs, giving 0 for an empty one.
double PolygonArea(const TCoordsDblXY &APolygon)
{
    const std::size_t n = APolygon.size();
    if (n < 4)
        AskUser(QStringLiteral("PolygonArea:  Polygon is degenerate"), TMsgDlgType::mtError,
                TMsgDlgButtons{TMsgDlgBtn::mbOK});
    double sum = 0;
    for (std::size_t i = 0; i + 1 < n; ++i)
        sum += APolygon[i].X * APolygon[i + 1].Y - APolygon[i + 1].X * APolygon[i].Y;
    return sum / 2;
}

namespace {
// Counts the edges crossed to the right of the point; an odd count means inside. The edge from
// last to first point is included, so open and closed rings both work.
template <typename GetX, typename GetY> bool crossingNumber(std::size_t n, double X, double Y, GetX gx, GetY gy)
{
    bool inside = false;
    if (n == 0)
        return false;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const double xi = gx(i), yi = gy(i), xj = gx(j), yj = gy(j);
        // The half-open range counts a vertex shared by two edges once when the ring passes
        // through its level. It also skips horizontal edges, so yj - yi below is never zero.
        if (((yi <= Y) && (Y < yj)) || ((yj <= Y) && (Y < yi))) {
            if (X < (xj - xi) * (Y - yi) / (yj - yi) + xi)
                inside = !inside;
        }
    }
    return inside;
}
} // namespace

bool PointInPolygon(const TCoordXYZ &APoint, const TCoordsXYZ &APolygon, double ZMin, double ZMax)
{
    const bool in = crossingNumber(
        APolygon.size(), APoint.X, APoint.Y, [&](std::size_t i) { return APolygon[i].X; },
        [&](std::size_t i) { return APolygon[i].Y; });
    // Only the point's Z is checked, with both limits included; the Z values of the polygon play
    // no part.
    return in && ZMin <= APoint.Z && APoint.Z <= ZMax;
}

bool PointInPolygon(const TCoordDblXY &APoint, const TCoordsDblXY &APolygon)
{
    return crossingNumber(
        APolygon.size(), APoint.X, APoint.Y, [&](std::size_t i) { return APolygon[i].X; },
        [&](std::size_t i) { return APolygon[i].Y; });
}

bool PointInPolygon(double X, double Y, const TqmCoords &APolygon)
{
    const auto &items = APolygon;
    return crossingNumber(
        static_cast<std::size_t>(items.Count()), X, Y,
        [&](std::size_t i) { return items.GetItem(static_cast<int>(i))->Easting(); },
        [&](std::size_t i) { return items.GetItem(static_cast<int>(i))->Northing(); });
}

double DistanceToSegment(const TCoordDblXY &APoint, const TCoordDblXY &P1, const TCoordDblXY &P2)
{
    const double dx = P2.X - P1.X, dy = P2.Y - P1.Y;
    const double len2 = dx * dx + dy * dy;
    if (len2 == 0)
        return PointDistance(APoint, P1);
    // t is the position of the perpendicular foot along the segment, 0 at P1 and 1 at P2. Outside
    // that range the nearer end decides. For (0, 10) against (0, 0) to (10, 10), t is 0.5 and the
    // distance about 7.07.
    const double t = ((APoint.X - P1.X) * dx + (APoint.Y - P1.Y) * dy) / len2;
    if (t >= 0 && t <= 1) {
        if (dx == 0)
            return std::fabs(APoint.X - P2.X);
        if (dy == 0)
            return std::fabs(APoint.Y - P2.Y);
        double m, b;
        LineSlopeIntercept(P1.X, P1.Y, P2.X, P2.Y, m, b);
        return std::fabs(m * APoint.X + b - APoint.Y) / std::sqrt(m * m + 1);
    }
    return std::min(PointDistance(APoint, P1), PointDistance(APoint, P2));
}

// For sloping and horizontal lines the distance is positive below the line and negative above; for
// vertical ones it is positive to the right. Swapping P1 and P2 does not change the sign.
void ProjectPointOnLine(const TCoordDblXY &APoint, const TCoordDblXY &P1, const TCoordDblXY &P2, TCoordDblXY &AFoot,
                        bool &AOnSegment, double &ASignedDistance, double ATolerance)
{
    const double dx = P2.X - P1.X, dy = P2.Y - P1.Y;
    if (dx == 0 && dy == 0) {
        // No line: the foot keeps its value.
        ASignedDistance = APoint.X - P2.X;
    } else if (dy == 0) {
        AFoot = TCoordDblXY{APoint.X, P2.Y};
        double m, b;
        LineSlopeIntercept(P1.X, P1.Y, P2.X, P2.Y, m, b);
        ASignedDistance = (m * APoint.X + b - APoint.Y) / std::sqrt(m * m + 1);
    } else if (dx == 0) {
        AFoot = TCoordDblXY{P2.X, APoint.Y};
        ASignedDistance = APoint.X - P2.X;
    } else {
        double m, b;
        LineSlopeIntercept(P1.X, P1.Y, P2.X, P2.Y, m, b);
        // Perpendicular through the point: slope -1/m.
        const double mp = -1.0 / m;
        // Intersects the perpendicular with the line. For (0, 10) against (0, 0) to (10, 10): m is
        // 1, mp is -1, bp is 10, so x is 5, the foot (5, 5) and the distance about -7.07.
        const double bp = APoint.Y - mp * APoint.X;
        const double x = (bp - b) / (m - mp);
        AFoot = TCoordDblXY{x, m * x + b};
        ASignedDistance = (m * APoint.X + b - APoint.Y) / std::sqrt(m * m + 1);
    }
    const double minX = std::min(P1.X, P2.X) - ATolerance, maxX = std::max(P1.X, P2.X) + ATolerance;
    const double minY = std::min(P1.Y, P2.Y) - ATolerance, maxY = std::max(P1.Y, P2.Y) + ATolerance;
    // The limits are inclusive, so zero tolerance still works for horizontal and vertical
    // segments. When P1 equals P2 this judges the foot the caller passed in, which must therefore
    // hold a value.
    AOnSegment = AFoot.X >= minX && AFoot.X <= maxX && AFoot.Y >= minY && AFoot.Y <= maxY;
}

// ------------------------------------------------------------ solids and surfaces

bool PointInEllipse(double DX, double DY, double RX, double RY)
{
    // Points on the outline count as inside. A zero radius makes the sum infinite or NaN, so
    // nothing is inside.
    return DX * DX / (RX * RX) + DY * DY / (RY * RY) <= 1;
}

bool PointInEllipsoid(double DX, double DY, double DZ, double RX, double RY, double RZ)
{
    return DX * DX / (RX * RX) + DY * DY / (RY * RY) + DZ * DZ / (RZ * RZ) <= 1;
}

// ALengthSq must be the squared length from P1 to P2; passing it in saves recomputing it for many
// points on one axis. ADistanceSq stays -1 when the point is not strictly between the end planes,
// but is set for points in the span that lie outside the radius.
bool CylinderTest(const TCoordXYZ &P1, const TCoordXYZ &P2, double ALengthSq, double ARadiusSq, const TCoordXYZ &APoint,
                  double &ADistanceSq, bool &AInSpan)
{
    ADistanceSq = -1;
    AInSpan = false;
    const double dx = P2.X - P1.X, dy = P2.Y - P1.Y, dz = P2.Z - P1.Z;
    const double px = APoint.X - P1.X, py = APoint.Y - P1.Y, pz = APoint.Z - P1.Z;
    const double t = px * dx + py * dy + pz * dz;
    // t is the projection scaled by the axis length, so it is compared with the squared length. A
    // zero-length axis gives t = 0 and returns before the division below.
    if (t <= 0 || t >= ALengthSq)
        return false;
    AInSpan = true;
    // Pythagoras without a square root: for an axis (0, 0, 0) to (10, 0, 0) and the point (3, 4,
    // 0), t is 30 and the result 25 - 900 / 100 = 16.
    ADistanceSq = (px * px + py * py + pz * pz) - t * t / ALengthSq;
    return ARadiusSq > ADistanceSq;
}

bool PointInCylinder(const TCoordXYZ &P1, const TCoordXYZ &P2, const TCoordXYZ &APoint, double ARadiusSq,
                     double &ADistanceSq, bool &AInSpan)
{
    const double dx = P2.X - P1.X, dy = P2.Y - P1.Y, dz = P2.Z - P1.Z;
    return CylinderTest(P1, P2, dx * dx + dy * dy + dz * dz, ARadiusSq, APoint, ADistanceSq, AInSpan);
}

// W is half the width, laid off on both sides in plan. P1 and P2 must differ in plan, since the
// direction is divided by their plan distance. From (0, 0) to (10, 0) with W = 2 the corners are
// (0, -2), (0, 2), (10, 2), (10, -2), then the first again to close the ring.
void SegmentRectangle(const TCoordXYZ &P1, const TCoordXYZ &P2, double W, TCoordsXYZ &ARectangle)
{
    const double L = VectorLengthXY(P2.X - P1.X, P2.Y - P1.Y);
    const double ux = (P2.X - P1.X) / L, uy = (P2.Y - P1.Y) / L;
    ARectangle.assign(5, TCoordXYZ{});
    ARectangle[0] = TCoordXYZ{P1.X + W * uy, P1.Y - W * ux, P1.Z};
    ARectangle[1] = TCoordXYZ{P1.X - W * uy, P1.Y + W * ux, P1.Z};
    ARectangle[2] = TCoordXYZ{P2.X - W * uy, P2.Y + W * ux, P2.Z};
    ARectangle[3] = TCoordXYZ{P2.X + W * uy, P2.Y - W * ux, P2.Z};
    ARectangle[4] = ARectangle[0];
}

bool PointInSegmentBox(const TCoordXYZ &P1, const TCoordXYZ &P2, const TCoordXYZ &APoint, double AHalfWidth,
                       double AMaxDistAbove, double AMaxDistBelow)
{
    TCoordsXYZ rect;
    SegmentRectangle(P1, P2, AHalfWidth, rect);
    // The huge Z limits leave this a pure plan test; height is judged below.
    if (!PointInPolygon(APoint, rect, -1.7e308, 1.7e308))
        return false;
    // Normal of (c1 - c2) x (c3 - c2), single precision as the scene code has it.
    const float ax = float(rect[0].X - rect[1].X), ay = float(rect[0].Y - rect[1].Y), az = float(rect[0].Z - rect[1].Z);
    const float bx = float(rect[2].X - rect[1].X), by = float(rect[2].Y - rect[1].Y), bz = float(rect[2].Z - rect[1].Z);
    // With a positive half width nz is positive whichever way the segment runs, so the normal
    // points up and d >= 0 means above the plane.
    float nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
    const float len = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (len > 0) {
        nx /= len;
        ny /= len;
        nz /= len;
    }
    // Differences are taken in double before narrowing, so large coordinates do not use up the
    // digits of a float. The distance is perpendicular to the tilted plane, not vertical.
    const float d =
        float(APoint.X - rect[1].X) * nx + float(APoint.Y - rect[1].Y) * ny + float(APoint.Z - rect[1].Z) * nz;
    if (d >= 0)
        return AMaxDistAbove > d;
    return AMaxDistBelow > -d;
}

double PlaneHeight(const TCoordXYZ &P1, const TCoordXYZ &P2, const TCoordXYZ &P3, double X, double Y)
{
    const double ax = P2.X - P1.X, ay = P2.Y - P1.Y, az = P2.Z - P1.Z;
    const double bx = P3.X - P1.X, by = P3.Y - P1.Y, bz = P3.Z - P1.Z;
    const double nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
    // Solves the plane equation for Z. nz must not be zero, so the three points may not lie on one
    // line in plan.
    return (nx * P1.X + ny * P1.Y + nz * P1.Z - nx * X - ny * Y) / nz;
}

TPlaneSingle PlaneFromPoints(const TCoordXYZ &P1, const TCoordXYZ &P2, const TCoordXYZ &P3)
{
    const float ax = float(P2.X - P1.X), ay = float(P2.Y - P1.Y), az = float(P2.Z - P1.Z);
    const float bx = float(P3.X - P1.X), by = float(P3.Y - P1.Y), bz = float(P3.Z - P1.Z);
    float nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
    const float len = std::sqrt(nx * nx + ny * ny + nz * nz);
    // A zero cross product, as from coinciding points, skips the scaling. The normal and D are
    // then zero, and PlaneSignedDistance returns 0 everywhere.
    if (len > 0) {
        nx /= len;
        ny /= len;
        nz /= len;
    }
    TPlaneSingle p;
    p.NX = nx;
    p.NY = ny;
    p.NZ = nz;
    p.D = -(nx * float(P1.X) + ny * float(P1.Y) + nz * float(P1.Z));
    return p;
}

float PlaneSignedDistance(const TPlaneSingle &APlane, float X, float Y, float Z)
{
    // A true distance only for a unit normal, as PlaneFromPoints builds it; positive on the side
    // the normal points to.
    return APlane.NX * X + APlane.NY * Y + APlane.NZ * Z + APlane.D;
}

// ------------------------------------------------------------ statistics

void ArrayStatistics(const TArrayOfDouble &AValues, double &ASum, double &AMean, double &AStdDev, double &AMin,
                     double &AMax, double &AVariance)
{
    // Everything starts at zero, so an empty array returns zeros and a single value returns zero
    // variance and deviation.
    ASum = AMean = AStdDev = AMin = AMax = AVariance = 0;
    const std::size_t n = AValues.size();
    if (n == 0)
        return;
    AMin = AMax = AValues[0];
    for (double v : AValues) {
        ASum += v;
        if (v < AMin)
            AMin = v;
        if (v > AMax)
            AMax = v;
    }
    AMean = ASum / double(n);
    if (n < 2)
        return;
    double ss = 0;
    for (double v : AValues)
        ss += (v - AMean) * (v - AMean);
    // Sample variance, divided by n - 1: for 2, 4, 6 the mean is 4, the squares sum to 8, the
    // variance is 4 and the deviation 2.
    AVariance = ss / double(n - 1);
    AStdDev = std::sqrt(AVariance);
}

double NormalDensity(double X, double AMean, double AStdDev)
{
    // Written as a negated comparison so that NaN is rejected too.
    if (!(AStdDev > 0))
        throw EInvalidArgument(QStringLiteral("Standard deviation must be positive"));
    const double d = X - AMean;
    return std::exp(-d * d / (2 * AStdDev * AStdDev)) / (AStdDev * std::sqrt(2 * kPi));
}

// AMean and AStdDev describe ln X, not X. The deviation is checked first, so a bad one throws even
// when X is not positive.
double LogNormalDensity(double X, double AMean, double AStdDev)
{
    if (!(AStdDev > 0))
        throw EInvalidArgument(QStringLiteral("Standard deviation must be positive"));
    if (X <= 0)
        return 0; // a log-normal variable is positive
    const double d = std::log(X) - AMean;
    return std::exp(-d * d / (2 * AStdDev * AStdDev)) / (X * AStdDev * std::sqrt(2 * kPi));
}

double RoundHalfEven(double AValue)
{
    // Built from operations that are exact in every rounding mode: the
    // compiler may move a rounding-mode switch across a call such as
    // nearbyint (it assumes the default mode), so the mode is not touched.
    if (!std::isfinite(AValue))
        return AValue;
    const double toZero = std::trunc(AValue);
    const double fraction = AValue - toZero; // exact
    // Only exact halves need the even rule; otherwise std::round already picks the nearest
    // integer.
    if (std::fabs(fraction) != 0.5)
        return std::round(AValue);
    // An even truncated value is kept and an odd one moves away from zero: 2.5 gives 2, 3.5 gives
    // 4, -3.5 gives -4.
    return std::fmod(toZero, 2.0) == 0 ? toZero : toZero + std::copysign(1.0, AValue);
}
