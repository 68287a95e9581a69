#pragma once
// Plane and space geometry and a few numeric routines, and the small value
// types in which points, polylines and triangles travel between units.
// Angles are in radians unless a name says degrees. The routines keep no state.
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class TqmExtent;
class TqmCoords;

struct TCoordSinXY
{
    float X = 0;
    float Y = 0;
};
using TCoordsSinXY = std::vector<TCoordSinXY>;

// A point in plan.
struct TCoordDblXY
{
    double X = 0;
    double Y = 0;
};
using TCoordsDblXY = std::vector<TCoordDblXY>;

struct TCoordXYZ
{
    double X = 0;
    double Y = 0;
    double Z = 0;
};
using TCoordsXYZ = std::vector<TCoordXYZ>;

struct TTriangle
{
    TCoordXYZ Point1;
    TCoordXYZ Point2;
    TCoordXYZ Point3;
};
using TTriangles = std::vector<TTriangle>;

// A line through two points, or the segment between them.
struct TqmLineXY
{
    TCoordDblXY Point1;
    TCoordDblXY Point2;
};

struct TqmExtentXY
{
    float MinX = 0;
    float MaxX = 0;
    float MinY = 0;
    float MaxY = 0;
};

using TArrayOfDouble = std::vector<double>;
using TArrayOfReal = std::vector<double>;
using TArrayOfSingle = std::vector<float>;
using TArrayOfInteger = std::vector<std::int32_t>;
using TArrayOfCardinal = std::vector<std::uint32_t>;
// Bytes rather than std::vector<bool>: each element is addressable, so
// parallel loops may write neighbouring elements.
using TArrayOfBoolean = std::vector<std::uint8_t>;
using TArrayOfByte = std::vector<std::uint8_t>;
using TArrayOfString = std::vector<QString>;
using TArrayOfDoubleArray = std::vector<TArrayOfDouble>;
using TArrayOfArrayOfInteger = std::vector<TArrayOfInteger>;

using TOnDoubleEvent = std::function<void(double AValue)>;
using TBooleanEvent = std::function<void(bool AValue)>;

// ---- Angles and distances ----

// Angle of (DX, DY) from +X, counter-clockwise, in (-pi, pi]; (0, 0) gives -pi/2.
// Nearest whole number, halves to the even neighbour (2.5 -> 2, 3.5 -> 4),
// whatever rounding mode the thread has.
double RoundHalfEven(double AValue);

double VectorAngle(double DX, double DY);
// atan2(DY, DX) with DX = 0 replaced by 1e-7.
double SafeArcTan2(double DX, double DY);
// Compass azimuth in degrees, in (0, 360]: east 90, south 180, west 270, north 360.
double AngleToAzimuth(double Angle);
double AzimuthDeg(double DX, double DY);
// Azimuth in degrees to an angle in radians counter-clockwise from +X.
double AzimuthToAngle(double Azimuth);
// Signed shortest turn from A to B, degrees.
double AngleDifference(double A, double B);
// Angle below the horizontal of the direction from point 1 to point 2.
double VerticalAngle(double X1, double X2, double Y1, double Y2, double Z1, double Z2);
double VerticalAngleDeg(double X1, double X2, double Y1, double Y2, double Z1, double Z2);
double VectorLengthXY(double DX, double DY);
double DistanceXY(double X1, double Y1, double X2, double Y2);
// Note the argument order: X1, X2, Y1, Y2.
double PointDistance(double X1, double X2, double Y1, double Y2);
double PointDistance(double X1, double X2, double Y1, double Y2, double Z1, double Z2);
double PointDistance(const TCoordDblXY &P1, const TCoordDblXY &P2);
double PointDistance(const TCoordXYZ &P1, const TCoordXYZ &P2);
TCoordDblXY RotateXY(double X, double Y, double Angle);
TCoordDblXY RotateXYOffset(double DX, double DY, double Angle, double OffsetX, double OffsetY);
bool SameValueRel(double A, double B, double Tolerance);

// ---- Lines, segments and polygons (plan) ----

void LineSlopeIntercept(double X1, double Y1, double X2, double Y2, double &Slope, double &Intercept);
void LineIntersection(double X1, double Y1, double X2, double Y2, double X3, double Y3, double X4, double Y4, double &X,
                      double &Y);
void LineIntersection(const TqmLineXY &ALine1, const TqmLineXY &ALine2, double &X, double &Y);
// SegmentIntersectionTol with tolerance 0.1.
void SegmentIntersection(const TqmLineXY &ALine1, const TqmLineXY &ALine2, bool ASegment1, bool ASegment2, double &X,
                         double &Y, bool &AIntersects);
void SegmentIntersectionTol(const TqmLineXY &ALine1, const TqmLineXY &ALine2, bool ASegment1, bool ASegment2, double &X,
                            double &Y, bool &AIntersects, double ATolerance);
// The part of the segment inside the extent's rectangle; AClipped tells
// whether the segment was cut (False, and the segment unchanged, when it lies
// wholly inside; False and nothing written when it misses the rectangle).
void ClipLineToExtent(const TqmLineXY &ALine, const TqmExtent &AExtent, TqmLineXY &AClippedLine, bool &AClipped);
// Signed shoelace area of a closed polygon (last point repeats the first);
// fewer than 4 points shows "PolygonArea:  Polygon is degenerate".
double PolygonArea(const TCoordsDblXY &APolygon);
bool PointInPolygon(const TCoordXYZ &APoint, const TCoordsXYZ &APolygon, double ZMin, double ZMax);
bool PointInPolygon(const TCoordDblXY &APoint, const TCoordsDblXY &APolygon);
bool PointInPolygon(double X, double Y, const TqmCoords &APolygon);
double DistanceToSegment(const TCoordDblXY &APoint, const TCoordDblXY &P1, const TCoordDblXY &P2);
void ProjectPointOnLine(const TCoordDblXY &APoint, const TCoordDblXY &P1, const TCoordDblXY &P2, TCoordDblXY &AFoot,
                        bool &AOnSegment, double &ASignedDistance, double ATolerance);

// ---- Solids and surfaces ----

bool PointInEllipse(double DX, double DY, double RX, double RY);
bool PointInEllipsoid(double DX, double DY, double DZ, double RX, double RY, double RZ);
bool CylinderTest(const TCoordXYZ &P1, const TCoordXYZ &P2, double ALengthSq, double ARadiusSq, const TCoordXYZ &APoint,
                  double &ADistanceSq, bool &AInSpan);
bool PointInCylinder(const TCoordXYZ &P1, const TCoordXYZ &P2, const TCoordXYZ &APoint, double ARadiusSq,
                     double &ADistanceSq, bool &AInSpan);
void SegmentRectangle(const TCoordXYZ &P1, const TCoordXYZ &P2, double W, TCoordsXYZ &ARectangle);
bool PointInSegmentBox(const TCoordXYZ &P1, const TCoordXYZ &P2, const TCoordXYZ &APoint, double AHalfWidth,
                       double AMaxDistAbove, double AMaxDistBelow);
double PlaneHeight(const TCoordXYZ &P1, const TCoordXYZ &P2, const TCoordXYZ &P3, double X, double Y);

// ---- Single-precision plane helpers (plane through three points, signed
// distance, box against plane) ----

struct TPlaneSingle
{
    float NX = 0, NY = 0, NZ = 0; // unit normal
    float D = 0;                  // normal . p + D = 0 on the plane
};
// Plane through three points; the normal follows (P2 - P1) x (P3 - P1).
TPlaneSingle PlaneFromPoints(const TCoordXYZ &P1, const TCoordXYZ &P2, const TCoordXYZ &P3);
float PlaneSignedDistance(const TPlaneSingle &APlane, float X, float Y, float Z);

// ---- Statistics ----

void ArrayStatistics(const TArrayOfDouble &AValues, double &ASum, double &AMean, double &AStdDev, double &AMin,
                     double &AMax, double &AVariance);
// Raise EInvalidArgument "Standard deviation must be positive" for sigma <= 0.
// The log-normal density (AMean and AStdDev those of ln X) is 0 for X <= 0.
double NormalDensity(double X, double AMean, double AStdDev);
double LogNormalDensity(double X, double AMean, double AStdDev);
