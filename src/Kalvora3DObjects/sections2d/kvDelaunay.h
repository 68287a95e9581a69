#pragma once
// Delaunay triangulation of points in a plane.
//
// Incremental insertion (points taken along a space-filling curve, each
// located by a walk from the last triangle) with edge flips, inside a large
// enclosing triangle whose triangles are dropped at the end. The orientation
// and in-circle tests are exact: a floating-point filter decides the clear
// cases and expansion arithmetic the others, so collinear and co-circular
// points (regular grids of cells) are handled without tolerances.
//
// Memory is taken once per run (arrays sized from the point count); nothing
// is allocated per point.
#include <cstdint>
#include <vector>

namespace kvgeom {

// Sign of the orientation of (a, b, c): 1 counter-clockwise, -1 clockwise,
// 0 collinear. Exact for any finite doubles.
int Orient2D(double ax, double ay, double bx, double by, double cx, double cy);
// Sign of d against the circle through a, b, c (counter-clockwise): 1 inside,
// -1 outside, 0 on it. Exact for any finite doubles.
int InCircle(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy);

} // namespace kvgeom

class TDelaunay
{
public:
    // Room for APoints points (a hint; AddPoint grows the arrays otherwise).
    void Reserve(int APoints);
    // A point of the plane with the caller's index for it. Points that are
    // not finite are left out.
    void AddPoint(double AX, double AY, int AIdx);
    int PointCount() const { return int(FX.size()); }
    // Triangulates the points added; returns the number of triangles. Points
    // equal to an earlier one are left out; fewer than three points that do
    // not lie on one line give no triangles.
    int Triangulate();
    // Triangles of the last run.
    int HowMany() const { return int(FResult.size() / 3); }
    // Corner ACorner (0..2) of triangle ATriangle, as the index given to
    // AddPoint. Corners run counter-clockwise.
    int Corner(int ATriangle, int ACorner) const { return FResult[std::size_t(ATriangle) * 3 + std::size_t(ACorner)]; }
    const std::vector<int> &Triangles() const { return FResult; }
    // Points left out of the last run as equal to an earlier one.
    int DuplicateCount() const { return FDuplicates; }

private:
    void Insert(int AVertex);
    // The triangle holding vertex p (walk from FLast); AEdge is the edge p
    // lies on (-1 inside), AOnVertex tells that p equals a corner.
    int Locate(int p, int &AEdge, bool &AOnVertex);
    void Legalize();
    int NewTriangle();
    void SetTriangle(int t, int v0, int v1, int v2, int n0, int n1, int n2);
    void ReplaceNeighbour(int t, int AOld, int ANew);
    int Orient(int a, int b, int c) const;

    std::vector<double> FX, FY;
    std::vector<int> FIdx;
    // Working arrays of a run: coordinates in insertion order (the enclosing
    // triangle's three corners last), corners and neighbours of triangles
    // (neighbour i lies across the edge opposite corner i; -1 none).
    std::vector<double> FPX, FPY;
    std::vector<int> FV, FN;
    std::vector<int> FStack;
    std::vector<int> FResult;
    int FTriangles = 0;
    int FLast = 0;
    int FDuplicates = 0;
    std::uint32_t FRandom = 2463534242u;
};
