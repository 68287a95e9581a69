/*
 * Builds triangle meshes for the freeform selectors and uses them to tell which points and boxes
 * belong to the selected space. Each selector's UpdateFreeform fills its mesh from the first
 * parameter record (a scaled file mesh, an outline raised between two elevations, or a slab along
 * a profile segment) and ends with BuildIndex, which sorts the triangles into a grid of cells.
 * Mesh vertices are relative to the selector's Easting, Northing and Elevation, so world
 * coordinates are shifted by that position before a query and mesh bounds are shifted back after
 * it. Point queries cast rays and count signed crossings, which makes the winding of the triangles
 * matter; box queries test for contact with the surface only. Queries rely on the index, so a
 * changed mesh must be indexed again first.
 */
#include "kvVoxelSelectorsMesh.h"

#include "ekTriangleUtils.h"
#include "kvVoxelEditParams.h"
#include "qmMath.h"
#include "qmTypes.h"
#include "scene/kvGLFreeForm.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using V = TekMeshVec;

V Sub(const V &a, const V &b)
{
    return V{a.X - b.X, a.Y - b.Y, a.Z - b.Z};
}

V Add(const V &a, const V &b)
{
    return V{a.X + b.X, a.Y + b.Y, a.Z + b.Z};
}

V Mul(const V &a, double s)
{
    return V{a.X * s, a.Y * s, a.Z * s};
}

V Cross(const V &a, const V &b)
{
    return V{a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
}

double Dot(const V &a, const V &b)
{
    return a.X * b.X + a.Y * b.Y + a.Z * b.Z;
}

double Axis(const V &a, int i)
{
    return i == 0 ? a.X : i == 1 ? a.Y : a.Z;
}

// The ray parameter of the hit of the ray O + t D with the triangle (edges
// included); false when it misses or runs parallel to it.
bool RayTriangle(const V &O, const V &D, const std::array<V, 3> &T, double &AT)
{
    // Solves O + t D = T[0] + u e1 + v e2 with cross products. The hit lies in the triangle when u
    // and v are not negative and their sum is at most 1.
    const V e1 = Sub(T[1], T[0]), e2 = Sub(T[2], T[0]);
    const V p = Cross(D, e2);
    const double det = Dot(e1, p);
    // Scaling the limit by the edge lengths makes the parallel test independent of the triangle's
    // size. The comparison includes equality so that a triangle with a zero-length edge, where
    // both sides are 0, is rejected before the division.
    const double scale = std::sqrt(Dot(e1, e1) * Dot(e2, e2));
    if (std::abs(det) <= 1e-12 * scale)
        return false;
    const double inv = 1.0 / det;
    const V s = Sub(O, T[0]);
    const double u = Dot(s, p) * inv;
    // The small margin lets a ray through a shared edge hit at least one of the two neighbours
    // despite rounding. It may hit both, which RayAnswer allows for.
    constexpr double eps = 1e-12;
    if (u < -eps || u > 1 + eps)
        return false;
    const V q = Cross(s, e1);
    const double v = Dot(D, q) * inv;
    if (v < -eps || u + v > 1 + eps)
        return false;
    // The parameter may be negative, for a hit behind O; the caller has to sort that out.
    AT = Dot(e2, q) * inv;
    return true;
}

// Separating-axis test of a triangle against a box (touching counts).
bool TriangleBoxOverlap(const std::array<V, 3> &T, const V &AMin, const V &AMax)
{
    // Everything is moved so that the box centre is the origin; the box then spans -h to h on each
    // axis. For a box from 0 to 2, c is 1 and h is 1, and a triangle at 3 to 4 becomes 2 to 3,
    // which is beyond 1 and so separated.
    const V c = Mul(Add(AMin, AMax), 0.5);
    const V h = Mul(Sub(AMax, AMin), 0.5);
    const V v[3] = {Sub(T[0], c), Sub(T[1], c), Sub(T[2], c)};
    // The box's own axes.
    for (int i = 0; i < 3; ++i) {
        const double a = Axis(v[0], i), b = Axis(v[1], i), d = Axis(v[2], i);
        const double hi = Axis(h, i);
        if (std::min({a, b, d}) > hi || std::max({a, b, d}) < -hi)
            return false;
    }
    // After the three box axes come the nine cross products of triangle edges with box axes, and
    // last the triangle's normal. Only when none of these 13 axes separates the two shapes do they
    // overlap.
    const V e[3] = {Sub(v[1], v[0]), Sub(v[2], v[1]), Sub(v[0], v[2])};
    const V boxAxes[3] = {V{1, 0, 0}, V{0, 1, 0}, V{0, 0, 1}};
    auto separated = [&](const V &AAxis) {
        const double len = Dot(AAxis, AAxis);
        // An edge parallel to a box axis gives a zero cross product. Such an axis tells nothing,
        // so it must count as not separating.
        if (len <= 1e-30)
            return false;
        const double p0 = Dot(v[0], AAxis), p1 = Dot(v[1], AAxis), p2 = Dot(v[2], AAxis);
        // Half the length of the box's shadow on the axis. The axis is not normalised, so the
        // tolerance below grows with its length, and shapes that just touch still count as
        // overlapping.
        const double r = h.X * std::abs(AAxis.X) + h.Y * std::abs(AAxis.Y) + h.Z * std::abs(AAxis.Z);
        const double tol = 1e-12 * std::sqrt(len) * (r + 1);
        return std::min({p0, p1, p2}) > r + tol || std::max({p0, p1, p2}) < -r - tol;
    };
    for (const V &edge : e)
        for (const V &b : boxAxes)
            if (separated(Cross(edge, b)))
                return false;
    return !separated(Cross(e[0], e[1]));
}

// One function shared by all selectors. Keeping it as a local static means it exists on first use,
// whatever the order in which other statics are set up.
TekCapTriangulator &CapTriangulator()
{
    static TekCapTriangulator triangulator;
    return triangulator;
}

// Uses the installed triangulator, or TriangulatePolygon in a temporary folder when none is set.
// The folder is removed when the function returns, so the triangles must be complete by then. On
// false the callers leave the caps out and keep the walls.
bool TriangulateCap(const TqmCoords &ARing, TTriangles &ATriangles)
{
    if (CapTriangulator())
        return CapTriangulator()(ARing, ATriangles);
    // A folder of its own for every run: no fixed temporary names.
    QTemporaryDir work;
    return work.isValid() && TriangulatePolygon(work.path(), &ARing, ATriangles);
}

// Twice the signed area of a ring in its own plane (positive anticlockwise).
double SignedArea2(const std::vector<std::pair<double, double>> &ARing)
{
    // Sums the cross products of neighbouring points, the last one joined to the first. The square
    // (0,0), (1,0), (1,1), (0,1) gives 0 + 1 + 1 + 0 = 2, and the same square run clockwise gives
    // -2.
    double a = 0;
    for (std::size_t i = 0, n = ARing.size(); i < n; ++i) {
        const auto &p = ARing[i];
        const auto &q = ARing[(i + 1) % n];
        a += p.first * q.second - q.first * p.second;
    }
    return a;
}

// A 3 x 3 rotation about an axis (0 X, 1 Y, 2 Z) by degrees, right-handed.
void Rotate(V &AV, int AAxis, double ADegrees)
{
    if (ADegrees == 0)
        return;
    // With this sign convention 90 degrees about Z turns (1, 0, 0) into (0, 1, 0), that is east
    // into north.
    const double r = ADegrees * std::numbers::pi / 180, c = std::cos(r), s = std::sin(r);
    const V v = AV;
    switch (AAxis) {
    case 0: AV = V{v.X, c * v.Y - s * v.Z, s * v.Y + c * v.Z}; break;
    case 1: AV = V{c * v.X + s * v.Z, v.Y, -s * v.X + c * v.Z}; break;
    default: AV = V{c * v.X - s * v.Y, s * v.X + c * v.Y, v.Z}; break;
    }
}

} // namespace

// Takes effect the next time an outline or profile mesh is rebuilt; meshes already built keep
// their caps. An empty function brings back the fallback in TriangulateCap.
void SetCapTriangulator(TekCapTriangulator ATriangulator)
{
    CapTriangulator() = std::move(ATriangulator);
}

// ---------------------------------------------------------------- mesh

void TekSelectorMesh::Clear()
{
    // The cells hold indices into the triangle list, so both must go together. Until BuildIndex
    // runs again, the queries find no cells and answer false.
    FTris.clear();
    FCells.clear();
}

void TekSelectorMesh::AddTriangle(const TekMeshVec &A, const TekMeshVec &B, const TekMeshVec &C)
{
    FTris.push_back({A, B, C});
}

void TekSelectorMesh::AddTriangleFacing(const TekMeshVec &A, const TekMeshVec &B, const TekMeshVec &C,
                                        const TekMeshVec &ADirection)
{
    // The normal follows from the order of the corners. When it points against ADirection,
    // swapping B and C reverses it. Only the sign of the product is used, so ADirection need not
    // have unit length.
    const V n = Cross(Sub(B, A), Sub(C, A));
    if (Dot(n, ADirection) < 0)
        AddTriangle(A, C, B);
    else
        AddTriangle(A, B, C);
}

// Reads the triangles themselves, not the index, so it is right before BuildIndex too. Without
// triangles it returns false and leaves both arguments untouched.
bool TekSelectorMesh::Bounds(TekMeshVec &AMin, TekMeshVec &AMax) const
{
    if (FTris.empty())
        return false;
    AMin = AMax = FTris.front()[0];
    for (const auto &t : FTris)
        for (const V &p : t) {
            AMin = V{std::min(AMin.X, p.X), std::min(AMin.Y, p.Y), std::min(AMin.Z, p.Z)};
            AMax = V{std::max(AMax.X, p.X), std::max(AMax.Y, p.Y), std::max(AMax.Z, p.Z)};
        }
    return true;
}

void TekSelectorMesh::CellRange(const TekMeshVec &AMin, const TekMeshVec &AMax, int ALo[3], int AHi[3]) const
{
    for (int i = 0; i < 3; ++i) {
        const double lo = Axis(FMin, i), size = Axis(FMax, i) - lo;
        // A mesh that is flat along this axis has no size to divide by, so everything falls into
        // cell 0.
        if (!(size > 0)) {
            ALo[i] = AHi[i] = 0;
            continue;
        }
        auto cell = [&](double AValue) {
            // A value at the upper bound gives kCells, one past the last cell, and a query box may
            // reach far outside the mesh. Clamping as a double, before the conversion to int,
            // covers both.
            const double f = std::floor((AValue - lo) / size * kCells);
            return int(std::clamp(f, 0.0, double(kCells - 1)));
        };
        ALo[i] = cell(Axis(AMin, i));
        AHi[i] = cell(Axis(AMax, i));
    }
}

// Enters each triangle in every cell its bounding box touches. That may be more cells than the
// triangle itself crosses, but a query that looks only at its own cells misses no triangle.
void TekSelectorMesh::BuildIndex()
{
    FCells.assign(std::size_t(kCells * kCells * kCells), {});
    if (!Bounds(FMin, FMax))
        return;
    for (std::uint32_t t = 0; t < FTris.size(); ++t) {
        V lo = FTris[t][0], hi = FTris[t][0];
        for (const V &p : FTris[t]) {
            lo = V{std::min(lo.X, p.X), std::min(lo.Y, p.Y), std::min(lo.Z, p.Z)};
            hi = V{std::max(hi.X, p.X), std::max(hi.Y, p.Y), std::max(hi.Z, p.Z)};
        }
        int a[3], b[3];
        CellRange(lo, hi, a, b);
        for (int z = a[2]; z <= b[2]; ++z)
            for (int y = a[1]; y <= b[1]; ++y)
                for (int x = a[0]; x <= b[0]; ++x)
                    FCells[std::size_t(x + kCells * (y + kCells * z))].push_back(t);
    }
}

// Tells whether P is inside according to one ray along the given axis. The ray starts ALength
// before P, so P itself lies at parameter ALength.
bool TekSelectorMesh::RayAnswer(const TekMeshVec &P, int AAxis, double ALength) const
{
    V d{};
    (AAxis == 0 ? d.X : AAxis == 1 ? d.Y : d.Z) = 1;
    const V start = Sub(P, Mul(d, ALength));
    // The triangles of the column of cells along the ray.
    int lo[3], hi[3];
    // P fixes the cell on the two other axes, and the full range is taken along the ray.
    CellRange(P, P, lo, hi);
    lo[AAxis] = 0;
    hi[AAxis] = kCells - 1;
    struct Hit
    {
        double T;
        double Facing;
    };
    std::vector<Hit> hits;
    std::vector<std::uint32_t> seen;
    for (int z = lo[2]; z <= hi[2]; ++z)
        for (int y = lo[1]; y <= hi[1]; ++y)
            for (int x = lo[0]; x <= hi[0]; ++x)
                for (std::uint32_t t : FCells[std::size_t(x + kCells * (y + kCells * z))]) {
                    // A triangle is listed in several cells of the column but must give at most
                    // one hit.
                    if (std::find(seen.begin(), seen.end(), t) != seen.end())
                        continue;
                    seen.push_back(t);
                    double at = 0;
                    if (!RayTriangle(start, d, FTris[t], at) || at < 0)
                        continue;
                    // The sign of normal times direction tells entering (negative, against the
                    // outward normal) from leaving (positive).
                    const V n = Cross(Sub(FTris[t][1], FTris[t][0]), Sub(FTris[t][2], FTris[t][0]));
                    hits.push_back(Hit{at, Dot(n, d)});
                }
    std::sort(hits.begin(), hits.end(), [](const Hit &a, const Hit &b) { return a.T < b.T; });
    // The crossing walk: from the start, the nearest hit at or after the
    // current position; a hit past the point ends it; each step goes on a
    // little past the hit so that a shared edge counts once.
    const double step = ALength / 10000;
    double pos = 0;
    int counter = 0;
    // For a cube of side 10 with P in its middle, ALength is about 17.32. The hits are at 12.32,
    // entering, and 22.32, leaving. The first raises the counter to 1, the second lies past P and
    // ends the walk with true.
    for (const Hit &h : hits) {
        if (h.T < pos)
            continue;
        if (h.T > ALength)
            return counter > 0;
        if (h.Facing < 0)
            ++counter;
        else if (h.Facing > 0)
            --counter;
        pos = h.T + step;
    }
    // No surface lies beyond P, so the mesh cannot enclose it, whatever the counter says.
    return false;
}

bool TekSelectorMesh::PointInside(const TekMeshVec &P) const
{
    if (FTris.empty() || FCells.empty())
        return false;
    // Besides saving work, this guarantees what the rays need: from a point within the bounds, a
    // step back by the full diagonal ends outside the mesh.
    if (P.X < FMin.X || P.X > FMax.X || P.Y < FMin.Y || P.Y > FMax.Y || P.Z < FMin.Z || P.Z > FMax.Z)
        return false;
    const V half = Mul(Sub(FMax, FMin), 0.5);
    const double length = 2 * std::sqrt(Dot(half, half));
    if (!(length > 0))
        return false;
    // Two of three rays decide, so one ray that slips along an edge or passes through a gap is
    // outvoted. A prism without caps, for instance, gets no vote from the vertical ray but can
    // still get two from the horizontal ones.
    int votes = 0;
    for (int axis = 0; axis < 3; ++axis)
        if (RayAnswer(P, axis, length))
            ++votes;
    return votes >= 2;
}

// True when the box touches the surface. A box wholly inside the mesh meets no triangle and gives
// false; ExtentOverlapAll tells that case apart with a point test.
bool TekSelectorMesh::BoxIntersects(const TekMeshVec &AMin, const TekMeshVec &AMax) const
{
    if (FTris.empty() || FCells.empty())
        return false;
    if (AMax.X < FMin.X || AMin.X > FMax.X || AMax.Y < FMin.Y || AMin.Y > FMax.Y || AMax.Z < FMin.Z || AMin.Z > FMax.Z)
        return false;
    int lo[3], hi[3];
    CellRange(AMin, AMax, lo, hi);
    // One flag per triangle, since neighbouring cells list the same ones. A box can cover many
    // cells, so a flag is cheaper here than the searched list in RayAnswer.
    std::vector<std::uint8_t> tested(FTris.size(), 0);
    for (int z = lo[2]; z <= hi[2]; ++z)
        for (int y = lo[1]; y <= hi[1]; ++y)
            for (int x = lo[0]; x <= hi[0]; ++x)
                for (std::uint32_t t : FCells[std::size_t(x + kCells * (y + kCells * z))]) {
                    if (tested[t])
                        continue;
                    tested[t] = 1;
                    if (TriangleBoxOverlap(FTris[t], AMin, AMax))
                        return true;
                }
    return false;
}

// ---------------------------------------------------------------- base selector

TekVoxelSelectorParamFreeform *TekVoxelSelectorFreeform::Param() const
{
    TekVoxelSelectorParams *ps = Params();
    // Only the first record shapes a freeform selector. The result is also nullptr when that
    // record is of another kind.
    return ps && ps->Count() > 0 ? ps->Item<TekVoxelSelectorParamFreeform>(0) : nullptr;
}

bool TekVoxelSelectorFreeform::PointInsideMesh(double AEasting, double ANorthing, double AElevation,
                                               bool &AInside) const
{
    AInside = FMesh.PointInside(V{AEasting - Easting, ANorthing - Northing, AElevation - Elevation});
    return AInside;
}

bool TekVoxelSelectorFreeform::GetExtent(TqmExtent &AExtent) const
{
    V lo, hi;
    if (!FMesh.Bounds(lo, hi))
        return false;
    // The constructor takes the minimum and maximum of each axis in pairs, not all minima first.
    AExtent =
        TqmExtent(lo.X + Easting, hi.X + Easting, lo.Y + Northing, hi.Y + Northing, lo.Z + Elevation, hi.Z + Elevation);
    return true;
}

void TekVoxelSelectorFreeform::PointInside(double AEasting, double ANorthing, double AElevation, bool &AInside)
{
    const TekVoxelSelectorParamFreeform *p = Param();
    // Selectors are combined with AND, so one that takes no part has to answer true.
    if (!p || !p->Active) {
        AInside = true;
        return;
    }
    bool m = false;
    PointInsideMesh(AEasting, ANorthing, AElevation, m);
    switch (p->SelectorType) {
    case TekVoxelSelectorFreeformType::sftInside: AInside = m; break;
    case TekVoxelSelectorFreeformType::sftOutside: AInside = !m; break;
    default: AInside = true; break;
    }
}

void TekVoxelSelectorFreeform::ExtentIntersects(const TqmExtent &AExtent, bool &AIntersects)
{
    // The record is not consulted: the surface is the same for inside and outside. An inactive
    // record drops out because rebuilding leaves its mesh empty, and an empty mesh meets no box.
    AIntersects =
        FMesh.BoxIntersects(V{AExtent.MinX() - Easting, AExtent.MinY() - Northing, AExtent.MinZ() - Elevation},
                            V{AExtent.MaxX() - Easting, AExtent.MaxY() - Northing, AExtent.MaxZ() - Elevation});
}

void TekVoxelSelectorFreeform::ExtentOverlapAll(const TqmExtent &AExtent, bool &AOverlapAll, bool &AIntersects)
{
    bool straddles = false;
    ExtentIntersects(AExtent, straddles);
    // When the box straddles, AOverlapAll is not written, so callers look at AIntersects first.
    // When it does not, AIntersects keeps the value the caller gave it.
    if (straddles) {
        AIntersects = true;
        return;
    }
    // No triangle meets the box: it lies wholly inside the mesh (its middle
    // is inside) or apart from it. (A mesh wholly inside the box meets it;
    // the check of a vertex below only guards that. The selector's position
    // is no such guard: it may lie outside a bent mesh.)
    const TekVoxelSelectorParamFreeform *p = Param();
    const TekVoxelSelectorFreeformType type = p ? p->SelectorType : TekVoxelSelectorFreeformType::sftInside;
    bool middle = false;
    PointInsideMesh(AExtent.MidX(), AExtent.MidY(), AExtent.MidZ(), middle);
    bool around = false;
    if (FMesh.TriangleCount() > 0) {
        const TekMeshVec &v = FMesh.Triangle(0)[0];
        around = AExtent.PointWithin(v.X + Easting, v.Y + Northing, v.Z + Elevation, false);
    }
    switch (type) {
    case TekVoxelSelectorFreeformType::sftInside: AOverlapAll = middle || around; break;
    case TekVoxelSelectorFreeformType::sftOutside: AOverlapAll = !middle; break;
    default: AOverlapAll = true; break;
    }
}

void TekVoxelSelectorFreeform::LimitExtent(TqmExtent &AExtent)
{
    const TekVoxelSelectorParamFreeform *p = Param();
    // Only an inside selection is bounded by the mesh. Outside reaches without limit, so no
    // smaller box would hold it.
    if (!p || !p->Active || p->SelectorType != TekVoxelSelectorFreeformType::sftInside)
        return;
    TqmExtent box;
    box.MinMaxInit3D();
    if (!GetExtent(box))
        return;
    // A box with volume is cut down to the common part: 0 to 100 with a mesh from 60 to 140 leaves
    // 60 to 100. A box without volume counts as not set yet and is replaced.
    if (AExtent.Width() > 0 && AExtent.Height() > 0 && AExtent.Depth() > 0) {
        TqmExtent overlap;
        AExtent.GetOverlapExtent3D(&box, &overlap);
        AExtent = overlap;
    } else
        AExtent = box;
}

void TekVoxelSelectorFreeform::UpdateVerticalScale()
{
    // The mesh is kept in world units: only the file mesh is measured again.
    UpdateFreeform();
}

// ---------------------------------------------------------------- file mesh

TekVoxelSelectorFreeformFile::TekVoxelSelectorFreeformFile(TekKvVoxelEditParams &AEditParams)
    : TekVoxelSelectorFreeform(&AEditParams.SelectorParamsFreeformFile())
{
}

// Moving the mesh needs no rebuild, because its triangles are relative to this position.
// UpdateFreeform does not set the position for a file mesh, so a changed centre takes effect only
// through this method.
void TekVoxelSelectorFreeformFile::UpdatePosition()
{
    const auto *p = Params()->Count() > 0 ? Params()->Item<TekVoxelSelectorParamFreeformFile>(0) : nullptr;
    if (!p)
        return;
    Easting = p->CenterX;
    Northing = p->CenterY;
    Elevation = p->CenterZ;
}

void TekVoxelSelectorFreeformFile::UpdateFreeform()
{
    const auto *p = Params()->Count() > 0 ? Params()->Item<TekVoxelSelectorParamFreeformFile>(0) : nullptr;
    if (!p)
        return;
    // Forgetting the file name as well makes the file load afresh when the record becomes active
    // again.
    if (!p->Active) {
        FSource.clear();
        Mesh().Clear();
        Mesh().BuildIndex();
        FFileName.clear();
        return;
    }
    // FSource keeps the triangles as read, so a new size or rotation needs no file access. Names
    // that differ only in case count as the same file.
    if (FFileName.compare(p->FileName, Qt::CaseInsensitive) != 0) {
        FSource.clear();
        if (!p->FileName.isEmpty() && QFileInfo::exists(p->FileName)) {
            TGLFreeForm loader;
            loader.LoadFromFile(p->FileName); // an unreadable file raises to the caller
            FFileName = p->FileName;
            for (int m = 0; m < loader.MeshObjectCount(); ++m) {
                const TGLMeshObject &mesh = *loader.MeshObjects(m);
                // Every three indices form one triangle; one or two left over at the end are
                // ignored.
                for (std::size_t i = 0; i + 2 < mesh.Indices.size(); i += 3) {
                    std::array<V, 3> t;
                    for (int k = 0; k < 3; ++k) {
                        const std::uint32_t index = mesh.Indices[i + std::size_t(k)];
                        if (index >= mesh.Vertices.size())
                            continue;
                        // A file vertex (1, 2, 3) becomes (1, -3, 2). The change of axes is a pure
                        // rotation, so the winding, and with it the facing, is kept.
                        const osg::Vec3f &v = mesh.Vertices[index];
                        // The file's axes: x east, y up, z south.
                        t[std::size_t(k)] = V{v.x(), -double(v.z()), v.y()};
                    }
                    FSource.push_back(t);
                }
            }
        }
    }
    Mesh().Clear();
    if (!FSource.empty()) {
        V lo = FSource.front()[0], hi = lo;
        for (const auto &t : FSource)
            for (const V &v : t) {
                lo = V{std::min(lo.X, v.X), std::min(lo.Y, v.Y), std::min(lo.Z, v.Z)};
                hi = V{std::max(hi.X, v.X), std::max(hi.Y, v.Y), std::max(hi.Z, v.Z)};
            }
        // A file 4 wide with SizeX 100 gets the factor 25. An axis along which the mesh is flat
        // keeps the factor 1, which avoids dividing by zero.
        const double sx = hi.X - lo.X > 0 ? p->SizeX / (hi.X - lo.X) : 1;
        const double sy = hi.Y - lo.Y > 0 ? p->SizeY / (hi.Y - lo.Y) : 1;
        const double sz = hi.Z - lo.Z > 0 ? p->SizeZ / (hi.Z - lo.Z) : 1;
        for (const auto &t : FSource) {
            std::array<V, 3> out;
            for (int k = 0; k < 3; ++k) {
                // Scaling comes first, so the sizes are measured along the unrotated axes. The
                // turns follow in the order X, Y, Z, and another order would give another
                // attitude. Both work about the file's own origin, which therefore lands on the
                // selector's position.
                V v{t[std::size_t(k)].X * sx, t[std::size_t(k)].Y * sy, t[std::size_t(k)].Z * sz};
                Rotate(v, 0, p->RotateX);
                Rotate(v, 1, p->RotateY);
                Rotate(v, 2, p->RotateZ);
                out[std::size_t(k)] = v;
            }
            // Sizes of opposite sign would turn the faces inwards.
            if (sx * sy * sz < 0)
                std::swap(out[1], out[2]);
            Mesh().AddTriangle(out[0], out[1], out[2]);
        }
    }
    Mesh().BuildIndex();
}

// ---------------------------------------------------------------- map polygon prism

TekVoxelSelectorFreeformHori::TekVoxelSelectorFreeformHori(TekKvVoxelEditParams &AEditParams)
    : TekVoxelSelectorFreeformDigi(&AEditParams.SelectorParamsFreeformHori())
{
}

// Raises the outline to a prism between the record's two elevations. An inactive record or fewer
// than two points leaves an empty mesh, and the position stays as it was.
void TekVoxelSelectorFreeformHori::UpdateFreeform(const TqmCoords *AOutline)
{
    const auto *p = Params()->Count() > 0 ? Params()->Item<TekVoxelSelectorParamFreeformHori>(0) : nullptr;
    if (!p)
        return;
    Mesh().Clear();
    if (p->Active && AOutline && AOutline->Count() > 1) {
        const int n = AOutline->Count();
        double meanE = 0, meanN = 0;
        for (const TqmCoord *c : *AOutline) {
            meanE += c->Easting();
            meanN += c->Northing();
        }
        meanE /= n;
        meanN /= n;
        // The two elevations may be given in either order. With 20 and 50 the position is at 35,
        // and the prism runs from -15 to 15 around it.
        const double minZ = std::min(p->MinZ, p->MaxZ), maxZ = std::max(p->MinZ, p->MaxZ);
        Easting = meanE;
        Northing = meanN;
        Elevation = (minZ + maxZ) / 2;
        const double bottom = minZ - Elevation, top = maxZ - Elevation;
        std::vector<std::pair<double, double>> ring;
        for (const TqmCoord *c : *AOutline)
            ring.emplace_back(c->Easting() - meanE, c->Northing() - meanN);
        // Walls face away from the inside whichever way the outline runs.
        const double turn = n > 2 && SignedArea2(ring) < 0 ? -1 : 1;
        for (int i = 0; i < n; ++i) {
            const auto &a = ring[std::size_t(i)];
            const auto &b = ring[std::size_t((i + 1) % n)];
            // For an anticlockwise ring the outward side of an edge (dx, dy) is (dy, -dx): the
            // edge from (0,0) to (10,0) faces (0, -10), south. For a clockwise ring, turn reverses
            // it.
            const V out{(b.second - a.second) * turn, -(b.first - a.first) * turn, 0};
            const V a0{a.first, a.second, bottom}, b0{b.first, b.second, bottom};
            const V a1{a.first, a.second, top}, b1{b.first, b.second, top};
            Mesh().AddTriangleFacing(a0, b0, b1, out);
            Mesh().AddTriangleFacing(a0, b1, a1, out);
        }
        // Two points give only a flat upright wall with nothing to cap. From three on, one
        // triangulation of the ring serves both ends, facing down at the bottom and up at the top.
        if (n > 2) {
            TqmCoords local;
            for (const auto &q : ring)
                local.AddNew(q.first, q.second, 0);
            TTriangles tris;
            if (TriangulateCap(local, tris))
                for (const TTriangle &t : tris) {
                    const TCoordXYZ *c[3] = {&t.Point1, &t.Point2, &t.Point3};
                    Mesh().AddTriangleFacing(V{c[0]->X, c[0]->Y, bottom}, V{c[1]->X, c[1]->Y, bottom},
                                             V{c[2]->X, c[2]->Y, bottom}, V{0, 0, -1});
                    Mesh().AddTriangleFacing(V{c[0]->X, c[0]->Y, top}, V{c[1]->X, c[1]->Y, top},
                                             V{c[2]->X, c[2]->Y, top}, V{0, 0, 1});
                }
        }
    }
    Mesh().BuildIndex();
}

// ---------------------------------------------------------------- profile slab

TekVoxelSelectorFreeformVert::TekVoxelSelectorFreeformVert(TekKvVoxelEditParams &AEditParams)
    : TekVoxelSelectorFreeformDigi(&AEditParams.SelectorParamsFreeformVert())
{
}

// Builds a slab standing along a profile segment. The first point alone chooses the segment, and
// all points are then placed on its line. When no segment is found, or it has no length to take a
// direction from, the mesh stays empty.
void TekVoxelSelectorFreeformVert::UpdateFreeform(const TekProfileSegmentLookup &AFindSegment, const TqmCoords *APoints)
{
    const auto *p = Params()->Count() > 0 ? Params()->Item<TekVoxelSelectorParamFreeformVert>(0) : nullptr;
    if (!p)
        return;
    Mesh().Clear();
    TCoordDblXY begin{}, end{};
    if (p->Active && AFindSegment && APoints && APoints->Count() > 1
        && AFindSegment(APoints->GetItem(0)->Easting(), APoints->GetItem(0)->Northing(), p->Buffer, begin, end)
        && std::hypot(end.X - begin.X, end.Y - begin.Y) > 0) {
        const double len = std::hypot(end.X - begin.X, end.Y - begin.Y);
        const V dir{(end.X - begin.X) / len, (end.Y - begin.Y) / len, 0};
        // The points' feet on the segment's line, elevations kept.
        TqmCoords on;
        for (const TqmCoord *c : *APoints) {
            // The distance along the line from its begin. With begin (0,0) and the direction east,
            // the point (30, 7) gives u = 30 and the foot (30, 0). Nothing limits u, so a foot may
            // lie beyond the ends of the segment.
            const double u = (c->Easting() - begin.X) * dir.X + (c->Northing() - begin.Y) * dir.Y;
            on.AddNew(begin.X + u * dir.X, begin.Y + u * dir.Y, c->Elevation());
        }
        const int n = on.Count();
        // The level normal of the segment, as long as the buffer. Faces are placed at +1 and -1
        // times this vector, so a buffer of 100 makes the slab 200 thick.
        const V side{-dir.Y * p->Buffer, dir.X * p->Buffer, 0};
        V mean{};
        for (const TqmCoord *c : on)
            mean = Add(mean, V{c->Easting(), c->Northing(), c->Elevation()});
        mean = Mul(mean, 1.0 / n);
        Easting = mean.X;
        Northing = mean.Y;
        Elevation = mean.Z;
        const V p0{on.GetItem(0)->Easting(), on.GetItem(0)->Northing(), 0};
        // The outline in the plane of the segment: u along it from the first
        // point, and elevation.
        std::vector<std::pair<double, double>> ring;
        for (const TqmCoord *c : on)
            ring.emplace_back((c->Easting() - p0.X) * dir.X + (c->Northing() - p0.Y) * dir.Y, c->Elevation());
        // Takes a position along the segment, an elevation and a side of +1 or -1 back to space,
        // relative to the mean that became the selector's position.
        auto at = [&](double AU, double AZ, double ASide) {
            return V{p0.X + AU * dir.X + ASide * side.X - mean.X, p0.Y + AU * dir.Y + ASide * side.Y - mean.Y,
                     AZ - mean.Z};
        };
        const double turn = n > 2 && SignedArea2(ring) < 0 ? -1 : 1;
        for (int i = 0; i < n; ++i) {
            const auto &a = ring[std::size_t(i)];
            const auto &b = ring[std::size_t((i + 1) % n)];
            const double du = b.first - a.first, dz = b.second - a.second;
            // The same outward rule as for the map prism, but in the upright plane: (du, dz) faces
            // (dz, -du), with the first part laid along the segment. A lower edge running forward
            // at one elevation therefore faces down.
            const V out{dz * dir.X * turn, dz * dir.Y * turn, -du * turn};
            const V ai = at(a.first, a.second, 1), aj = at(b.first, b.second, 1);
            const V bi = at(a.first, a.second, -1), bj = at(b.first, b.second, -1);
            Mesh().AddTriangleFacing(ai, bj, bi, out);
            Mesh().AddTriangleFacing(ai, aj, bj, out);
        }
        if (n > 2) {
            // The triangulator works on X and Y, so distance along the segment goes in as X and
            // elevation as Y. The corners come back in the same terms and pass through at() once
            // for each side.
            TqmCoords plane;
            for (const auto &q : ring)
                plane.AddNew(q.first, q.second, 0);
            TTriangles tris;
            if (TriangulateCap(plane, tris))
                for (const TTriangle &t : tris) {
                    const TCoordXYZ *c[3] = {&t.Point1, &t.Point2, &t.Point3};
                    Mesh().AddTriangleFacing(at(c[0]->X, c[0]->Y, 1), at(c[1]->X, c[1]->Y, 1), at(c[2]->X, c[2]->Y, 1),
                                             side);
                    Mesh().AddTriangleFacing(at(c[0]->X, c[0]->Y, -1), at(c[1]->X, c[1]->Y, -1),
                                             at(c[2]->X, c[2]->Y, -1), Mul(side, -1));
                }
        }
    }
    // Runs for an empty mesh too, so that no cells of the former shape remain.
    Mesh().BuildIndex();
}
