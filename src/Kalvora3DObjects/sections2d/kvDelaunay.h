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
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

namespace kvgeom {

// Sign of the orientation of (a, b, c): 1 counter-clockwise, -1 clockwise,
// 0 collinear. Exact for any finite doubles.
int Orient2D(double ax, double ay, double bx, double by, double cx, double cy);
// Sign of d against the circle through a, b, c (counter-clockwise): 1 inside,
// -1 outside, 0 on it. Exact for any finite doubles.
int InCircle(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy);

// The distance of (x, y) from the origin: the very value of std::hypot,
// without the call where neither part is extreme (the radii of the
// circumcircles).
double Distance(double x, double y);

// Memory for the triangulator's large arrays: from 4 MB on in huge pages
// where the system gives them on request (fewer page faults, and fewer
// address translations missed on the walks through the triangles).
void *AllocateRunMemory(std::size_t ABytes);
void FreeRunMemory(void *AMemory, std::size_t ABytes);

template <class T> struct TRunAllocator
{
    using value_type = T;
    TRunAllocator() = default;
    template <class U> TRunAllocator(const TRunAllocator<U> &) {}
    T *allocate(std::size_t n) { return static_cast<T *>(AllocateRunMemory(n * sizeof(T))); }
    void deallocate(T *p, std::size_t n) { FreeRunMemory(p, n * sizeof(T)); }
    // Elements made without a value are left as their type makes them (an
    // int or double unset): the arrays are written before they are read.
    template <class U> void construct(U *p) { ::new (static_cast<void *>(p)) U; }
    template <class U, class... A> void construct(U *p, A &&...a)
    {
        ::new (static_cast<void *>(p)) U(std::forward<A>(a)...);
    }
};
template <class T, class U> bool operator==(const TRunAllocator<T> &, const TRunAllocator<U> &)
{
    return true;
}
template <class T, class U> bool operator!=(const TRunAllocator<T> &, const TRunAllocator<U> &)
{
    return false;
}

template <class T> using TRunVector = std::vector<T, TRunAllocator<T>>;

} // namespace kvgeom

// One vertex: x and y are triangulated; rx and z are the caller's values
// carried along; idx is the caller's index of the item behind the vertex.
struct dVertex
{
    double rx = 0;
    double x = 0;
    double y = 0;
    double z = 0;
    std::int32_t idx = 0;
};

// One triangle: the corners vv0, vv1, vv2 (counter-clockwise) are indices
// into the vertex array; xc, yc and r are its circumcircle when PreCalc is 1.
struct dTriangle
{
    std::int32_t vv0 = 0;
    std::int32_t vv1 = 0;
    std::int32_t vv2 = 0;
    std::int32_t PreCalc = 0;
    double xc = 0;
    double yc = 0;
    double r = 0;
};

class TDelaunay
{
public:
    // Two points closer than this in both x and y are one vertex.
    static constexpr double DuplicateTolerance = 1e-6;

    // Room for APoints points (a hint; AddPoint grows the arrays otherwise).
    void Reserve(int APoints);
    // Adds a point at (px, ry) carrying rx, rz and the caller's index idx.
    // A point within DuplicateTolerance of a stored vertex in both x and y
    // is dropped (the first one at a place wins, with its values); points
    // that are not finite are left out.
    //
    // The points are only stored here; the merge runs once over all of them,
    // on a sort, when Mesh runs or the vertices or the merge count are first
    // looked at (a look between single points costs a pass over the
    // vertices).
    void AddPoint(double px, double rx, double ry, double rz, int idx);
    // The same for a point that carries nothing but its index.
    void AddPoint(double AX, double AY, int AIdx) { AddPoint(AX, AX, AY, 0, AIdx); }
    // Sorts the vertices by ascending x and triangulates them. With fewer
    // than three vertices HowMany keeps its value; points on one line give
    // no triangles.
    void Mesh();
    // Mesh, returning the number of triangles.
    int Triangulate();
    // The next free vertex slot: vertices are 1 .. tPoints() - 1.
    int tPoints() const
    {
        Settle();
        return int(FVertex.size());
    }
    int PointCount() const { return tPoints() - 1; }
    // Vertex AIndex (1-based; in the order added, or in ascending x after
    // Mesh).
    const dVertex &Vertex(int AIndex) const
    {
        Settle();
        return FVertex[std::size_t(AIndex)];
    }
    // Triangles of the last Mesh: 1 .. HowMany().
    int HowMany() const { return FHowMany; }
    const dTriangle &Triangle(int AIndex) const { return FTriangle[std::size_t(AIndex)]; }
    // Corner ACorner (0..2) of triangle ATriangle (0-based), as the caller's
    // idx of that vertex.
    int Corner(int ATriangle, int ACorner) const
    {
        const dTriangle &t = FTriangle[std::size_t(ATriangle) + 1];
        return FVertex[std::size_t(ACorner == 0 ? t.vv0 : ACorner == 1 ? t.vv1 : t.vv2)].idx;
    }
    // Points dropped as lying within DuplicateTolerance of an earlier one.
    int DuplicateCount() const
    {
        Settle();
        return FDuplicates;
    }

private:
    // Triangulates the vertices (sorted by x; miny, maxy: their range in y).
    int Run(double miny, double maxy);
    // Merges the points added since the last merge, keeping the order of
    // the vertices.
    void Settle() const
    {
        if (FMerged != FVertex.size())
            SettleNow();
    }
    void SettleNow() const;
    void Insert(int AVertex);
    // The triangle holding vertex p (walk from FLast); AEdge is the edge p
    // lies on (-1 inside), AOnVertex tells that p equals a corner.
    int Locate(int p, int &AEdge, bool &AOnVertex);
    // Flips the edges opposite the new point of the first ACount triangles
    // of FStack, and of the triangles a flip makes, while they fail the
    // circle test.
    void Legalize(std::size_t ACount);
    int NewTriangle();
    void SetTriangle(int t, int v0, int v1, int v2, int n0, int n1, int n2);
    // Points the link ALink (see FT) back at edge AEdge of t.
    void Link(int ALink, int t, int AEdge);

    // Vertices and triangles, both 1-based (element 0 unused). The vertices
    // from FMerged on are points not yet merged (a merge on a look at the
    // vertices changes them, hence mutable).
    mutable kvgeom::TRunVector<dVertex> FVertex = kvgeom::TRunVector<dVertex>(1);
    mutable std::size_t FMerged = 1;
    // The triangles are written once, in order, and read by the caller: no
    // huge pages for them (their faults, which zero and may first have to
    // gather whole free pages, cost more than the address translations
    // they spare such a pass).
    std::vector<dTriangle> FTriangle = std::vector<dTriangle>(1);
    int FHowMany = 0;
    // Working arrays of a run: coordinates in insertion order (the
    // enclosing triangle's three corners last); triangles as their three
    // corners and then their three links (link i: 4 u + j for the triangle
    // u across the edge opposite corner i, that edge being u's edge j; -1
    // none).
    struct TPoint
    {
        double X, Y;
    };
    kvgeom::TRunVector<TPoint> FP;
    kvgeom::TRunVector<int> FT;
    // Triangles whose edge opposite the new point is yet to be tested
    // (its size is the room; Legalize keeps the count).
    std::vector<int> FStack;
    int FTriangles = 0;
    int FLast = 0;
    mutable int FDuplicates = 0;
    std::uint32_t FRandom = 2463534242u;
};
