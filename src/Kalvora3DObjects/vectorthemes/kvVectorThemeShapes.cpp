/*
 * Stores the geometry of one theme feature in a cache file and turns it into shapes to draw:
 * contours, pipe nodes, walls, beams, tubes and solids. The contour and pipe-node routines cut a
 * feature's flat x, y list into parts and shift it to local coordinates; the tube and extrusion
 * routines take such lists and append triangles to a mesh, while the wall and beam routines shift
 * the part they are given themselves. Meshes are only appended to, so what they held before stays.
 * No routine keeps state between calls.
 */
#include "kvVectorThemeShapes.h"

#include "kvCacheFile.h"
#include "kvMeshObject.h"
#include "kvSurface.h"
#include "qmGrid.h"

#include <osg/Geometry>
#include <osg/TriangleFunctor>
#include <osgUtil/Tessellator>

#include <QFileInfo>

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------- the record

void TekVectorThemePoint::SetNumberOfCoords(int ACount)
{
    // A negative count is taken as 0. Coords holds x and y in turn, so 3 coordinates give 6 floats
    // and 3 fitted elevations; resizing both here keeps the two lists in step.
    const size_t n = size_t(std::max(ACount, 0));
    Geometry.Coords.resize(2 * n);
    Geometry.ZFitted.resize(n);
}

void TekVectorThemePoint::UpdateExtent()
{
    TekVectorThemeFeature &g = Geometry;
    // Without coordinates there is no first pair to start from, so this must come before Coords[0]
    // and Coords[1] are read.
    if (g.Coords.empty()) {
        g.MinX = g.MaxX = g.MinY = g.MaxY = 0;
        return;
    }
    g.MinX = g.MaxX = g.Coords[0];
    g.MinY = g.MaxY = g.Coords[1];
    // The first pair already seeded the extent, so the scan starts at the second one. The i + 1
    // bound keeps the y of the pair inside the list.
    for (size_t i = 2; i + 1 < g.Coords.size(); i += 2) {
        g.MinX = std::min(g.MinX, g.Coords[i]);
        g.MaxX = std::max(g.MaxX, g.Coords[i]);
        g.MinY = std::min(g.MinY, g.Coords[i + 1]);
        g.MaxY = std::max(g.MaxY, g.Coords[i + 1]);
    }
}

void TekVectorThemePoint::SaveStream(TekKvCacheFile *cf, bool APlanExtent) const
{
    // The order of writes is the file format and must match LoadStream step by step. Coordinates
    // are widened from float to double, which loses nothing. ZFitted is not written; the reader
    // sets it to zero.
    const TekVectorThemeFeature &g = Geometry;
    cf->WriteInt(GISUID);
    cf->WriteInt(std::int32_t(g.Parts.size()));
    for (std::int32_t p : g.Parts)
        cf->WriteInt(p);
    cf->WriteInt(std::int32_t(g.VertexCount()));
    for (float c : g.Coords)
        cf->WriteDbl(c);
    // The flag itself is not stored. The reader has to be called with the same value, or each
    // field after this point is read from the wrong place.
    if (APlanExtent) {
        cf->WriteDbl(g.MinX);
        cf->WriteDbl(g.MaxX);
        cf->WriteDbl(g.MinY);
        cf->WriteDbl(g.MaxY);
    }
    cf->WriteSin(float(g.ValueRadius));
    cf->WriteDbl(ValueBoxUp);
    cf->WriteDbl(ValueBoxDown);
    cf->WriteDbl(ValueBoxHorizontal);
}

void TekVectorThemePoint::LoadStream(TekKvCacheFile *cf, bool APlanExtent)
{
    TekVectorThemeFeature &g = Geometry;
    const int version = cf->VersionRead();
    // The version decides the width of coordinates and extent: 8 bytes per number when wide,
    // otherwise 4. SaveStream writes the wide form with every later field.
    const bool wide = version >= 4;
    const qint64 fileSize = QFileInfo(cf->FileNameFull()).size();
    // A count is checked against the bytes left before anything is allocated.
    auto checkedCount = [&](qint64 ABytesEach) {
        // The product is taken in 64 bits, so a large count cannot wrap round and pass the test.
        // With 5000 bytes left, a count of 1000 at 16 bytes each needs 16000 and raises the
        // exception.
        const std::int32_t n = cf->ReadInt();
        const qint64 left = fileSize - cf->StreamPosition();
        if (n < 0 || qint64(n) * ABytesEach > left)
            throw ECacheFileException(
                QStringLiteral("Invalid vector theme count %1 in %2").arg(n).arg(cf->FileNameFull()));
        return n;
    };
    GISUID = cf->ReadInt();
    const std::int32_t parts = checkedCount(4);
    g.Parts.resize(size_t(parts));
    for (std::int32_t &p : g.Parts)
        p = cf->ReadInt();
    // One coordinate is an x, y pair: 2 x 8 = 16 bytes in the wide form, 2 x 4 = 8 in the old one.
    const std::int32_t coords = checkedCount(wide ? 16 : 8);
    SetNumberOfCoords(coords);
    for (float &c : g.Coords)
        c = wide ? float(cf->ReadDbl()) : cf->ReadSin();
    // Resizing keeps existing values, so a record that is loaded a second time would otherwise
    // hold on to its earlier fitted elevations.
    std::fill(g.ZFitted.begin(), g.ZFitted.end(), 0.0f);
    if (APlanExtent) {
        g.MinX = wide ? float(cf->ReadDbl()) : cf->ReadSin();
        g.MaxX = wide ? float(cf->ReadDbl()) : cf->ReadSin();
        g.MinY = wide ? float(cf->ReadDbl()) : cf->ReadSin();
        g.MaxY = wide ? float(cf->ReadDbl()) : cf->ReadSin();
    } else {
        // The file holds no extent in this case, so it is worked out from the coordinates just
        // read, which must be complete by now.
        UpdateExtent();
    }
    g.ValueRadius = version >= 8 ? double(cf->ReadSin()) : 0.0;
    if (version >= 13) {
        ValueBoxUp = cf->ReadDbl();
        ValueBoxDown = cf->ReadDbl();
        ValueBoxHorizontal = cf->ReadDbl();
    } else {
        ValueBoxUp = ValueBoxDown = ValueBoxHorizontal = 0;
    }
}

// ---------------------------------------------------------------- contours and pipes

std::vector<std::vector<osg::Vec3d>> VectorThemeExtrusionContours(const TekVectorThemeFeature &AFeature,
                                                                  double AEasting, double ANorthing)
{
    // A closed square stored as A B C D A has b = 0, e = 5 and last = 4. As the first part it
    // becomes D C B A, as a later part A B C D. A part with fewer than two coordinates still adds
    // an empty contour, so contour p belongs to part p.
    std::vector<std::vector<osg::Vec3d>> contours;
    const int parts = int(AFeature.Parts.size());
    contours.reserve(size_t(parts));
    for (int p = 0; p < parts; ++p) {
        int b = 0, e = 0;
        AFeature.PartRange(p, b, e);
        std::vector<osg::Vec3d> c;
        const int last = e - 1; // the closing point stays out
        if (last > b)
            c.reserve(size_t(last - b));
        auto node = [&](int k) {
            // The float coordinate is widened before the subtraction, so the shift to local
            // coordinates is done in double precision.
            return osg::Vec3d(double(AFeature.Coords[2 * size_t(k)]) - AEasting,
                              double(AFeature.Coords[2 * size_t(k) + 1]) - ANorthing, 0);
        };
        if (p == 0)
            for (int k = last - 1; k >= b; --k)
                c.push_back(node(k));
        else
            for (int k = b; k < last; ++k)
                c.push_back(node(k));
        contours.push_back(std::move(c));
    }
    return contours;
}

std::vector<osg::Vec3d> VectorThemePipeNodes(const TekVectorThemeFeature &AFeature, double AEasting, double ANorthing,
                                             double AElevation)
{
    std::vector<osg::Vec3d> nodes;
    // PartRange is asked for part 0 below, which exists only if the feature has parts.
    if (AFeature.Parts.empty())
        return nodes;
    int b = 0, e = 0;
    AFeature.PartRange(0, b, e);
    nodes.reserve(size_t(std::max(e - b, 0)));
    // With easting 100, northing 200 and elevation 7, the coordinate (103, 205) becomes (3, 7,
    // -5). The sign of the third value turns north into the negative direction of that axis.
    for (int k = b; k < e; ++k)
        nodes.emplace_back(double(AFeature.Coords[2 * size_t(k)]) - AEasting, AElevation,
                           ANorthing - double(AFeature.Coords[2 * size_t(k) + 1]));
    return nodes;
}

// ---------------------------------------------------------------- fences

double VectorThemeFenceHalfHeight(TekXYZPointScaleMode AMode, double AValueScaleZ, double AMaxValueScaleZ,
                                  double APointScaleZ, double AVerticalScale)
{
    // With value 4, point scale 3 and vertical scale 2, the absolute mode gives 4 x 3 / 2 x 2 =
    // 12. The relative mode with a maximum of 8 gives 4 / 8 x 3 / 2 x 2 = 1.5. A maximum of zero
    // gives 0 instead of a division by zero.
    switch (AMode) {
    case TekXYZPointScaleMode::psmAbsolute: return AValueScaleZ * APointScaleZ / 2 * AVerticalScale;
    case TekXYZPointScaleMode::psmRelative:
        return AMaxValueScaleZ != 0 ? AValueScaleZ / AMaxValueScaleZ * APointScaleZ / 2 * AVerticalScale : 0.0;
    }
    return 0;
}

namespace {

void AddWallQuad(TekMeshObject &AMesh, const TCoordDblXY &P1, const TCoordDblXY &P2, double AB1, double AT1, double AB2,
                 double AT2, double AE, double AN)
{
    // The origin is subtracted in double before the cast to float. Casting large map coordinates
    // first would round away the small distances between neighbouring corners.
    const osg::Vec3f b1(float(P1.X - AE), float(P1.Y - AN), float(AB1));
    const osg::Vec3f t1(float(P1.X - AE), float(P1.Y - AN), float(AT1));
    const osg::Vec3f b2(float(P2.X - AE), float(P2.Y - AN), float(AB2));
    const osg::Vec3f t2(float(P2.X - AE), float(P2.Y - AN), float(AT2));
    AMesh.AddTriangle(b1, t1, t2);
    AMesh.AddTriangle(b1, t2, b2);
}

// The index tests come before the mask lookup because a point off the grid, or beyond the mask's
// own size, must not be used as an index. Such a point counts as not free.
bool NodeFree(const TGrid &AGrid, const TekNextToBlankMask &AMask, double AX, double AY)
{
    const std::int32_t i = AGrid.GetValueColumn(AX), j = AGrid.GetValueRow(AY);
    return AGrid.NodeIndexValid(i, j) && i < AMask.Columns && j < AMask.Rows && !AMask.At(i, j);
}

void AddSurfaceWallSegment(TekMeshObject &AMesh, const TCoordDblXY &P1, const TCoordDblXY &P2, double AE, double AN,
                           const TekVectorThemeFenceFit &AFit, std::vector<TCoordDblXY> &AWork)
{
    const TGrid &grid = *AFit.Surface->Grid();
    // The caller passes the same work list for each segment to reuse its memory, so it has to be
    // emptied first.
    AWork.clear();
    AWork.push_back(P1);
    AWork.push_back(P2);
    AddGridLineCrossings(grid, AWork, P1.X, P1.Y, P2.X, P2.Y);
    // The points must run from P1 to P2, since neighbours in the list become one stretch. With
    // P1.X = 10, P2.X = 4 and a crossing at 7, the order is 10, 7, 4. A segment with equal X
    // values has to be sorted by Y.
    if (P1.X != P2.X) {
        const bool up = P1.X < P2.X;
        std::sort(AWork.begin(), AWork.end(),
                  [up](const TCoordDblXY &a, const TCoordDblXY &b) { return up ? a.X < b.X : a.X > b.X; });
    } else {
        const bool up = P1.Y < P2.Y;
        std::sort(AWork.begin(), AWork.end(),
                  [up](const TCoordDblXY &a, const TCoordDblXY &b) { return up ? a.Y < b.Y : a.Y > b.Y; });
    }
    // Points repeating an earlier point (to 15 significant digits) are
    // dropped; sorted, repeats are neighbours.
    auto same = [](double a, double b) {
        // The tolerance grows with the size of the numbers: at 500000 two values count as equal
        // when they differ by at most 2.5e-10.
        return a == b || std::fabs(a - b) <= 5e-16 * std::max(std::fabs(a), std::fabs(b));
    };
    AWork.erase(
        std::unique(AWork.begin(), AWork.end(),
                    [&same](const TCoordDblXY &a, const TCoordDblXY &b) { return same(a.X, b.X) && same(a.Y, b.Y); }),
        AWork.end());
    // A crossing found a hair off a segment's end would leave a sliver stretch
    // without width: such stretches get no wall.
    const double minStretch = 1e-9 * std::hypot(P2.X - P1.X, P2.Y - P1.Y);
    const double h = AFit.HalfHeight;
    // With h = 5 and a surface elevation of 100, the wall spans 95 to 105 when centred, 90 to 100
    // for a top fit and 100 to 110 for a bottom fit.
    const double shift = AFit.FitMode == TekXYZPointFitMode::pfmTopSurface      ? -h
                         : AFit.FitMode == TekXYZPointFitMode::pfmBottomSurface ? h
                                                                                : 0.0;
    auto z = [&AFit](const TCoordDblXY &P) {
        double v = 0;
        return AFit.Surface->ElevationAt(P.X, P.Y, v) ? v : 0.0;
    };
    for (size_t k = 0; k + 1 < AWork.size(); ++k) {
        const TCoordDblXY &A = AWork[k], &B = AWork[k + 1];
        if (std::hypot(B.X - A.X, B.Y - A.Y) <= minStretch)
            continue;
        // Without a mask no stretch is dropped here. With one, both ends must be free, so the wall
        // leaves a gap there instead of running on at a false height.
        if (AFit.Mask && !(NodeFree(grid, *AFit.Mask, A.X, A.Y) && NodeFree(grid, *AFit.Mask, B.X, B.Y)))
            continue;
        const double zA = z(A), zB = z(B);
        AddWallQuad(AMesh, A, B, zA - h + shift, zA + h + shift, zB - h + shift, zB + h + shift, AE, AN);
    }
}

} // namespace

void AddVectorThemeFenceWalls(TekMeshObject &AMesh, const std::vector<TCoordDblXY> &APart, double AEasting,
                              double ANorthing, const TekVectorThemeFenceFit *AFit, const std::function<bool()> &AStop)
{
    if (APart.size() < 2)
        return;
    // A fit without a surface, or a surface without a grid, falls back to the plain wall.
    // AddSurfaceWallSegment dereferences both without a test of its own.
    const bool surface = AFit && AFit->Surface && AFit->Surface->Grid();
    std::vector<TCoordDblXY> work;
    for (size_t k = 0; k + 1 < APart.size(); ++k) {
        if (surface)
            AddSurfaceWallSegment(AMesh, APart[k], APart[k + 1], AEasting, ANorthing, *AFit, work);
        else
            AddWallQuad(AMesh, APart[k], APart[k + 1], -0.5, 0.5, -0.5, 0.5, AEasting, ANorthing);
        if (AStop && AStop())
            break;
    }
}

// ---------------------------------------------------------------- boxes

osg::Vec3d VectorThemeBoxOffset(double X1, double Y1, double X2, double Y2, double AHalfWidth)
{
    // From (0, 0) to (3, 4) the length is 5, so a half width of 5 gives the offset (-4, 3). Both
    // differences are non-zero here, so L cannot be zero.
    if (X1 != X2 && Y1 != Y2) {
        const double L = std::hypot(X2 - X1, Y2 - Y1);
        return osg::Vec3d(-(Y2 - Y1) / L * AHalfWidth, (X2 - X1) / L * AHalfWidth, 0);
    }
    if (X1 != X2)
        return osg::Vec3d(0, AHalfWidth, 0);
    return osg::Vec3d(AHalfWidth, 0, 0);
}

namespace {

void AddFacetedTriangle(TGLMeshObject &AMesh, const osg::Vec3d &A, const osg::Vec3d &B, const osg::Vec3d &C)
{
    // The normal follows from the order of the corners, so swapping two of them turns it round. A
    // triangle without area keeps a zero normal, as dividing by its length would give invalid
    // numbers.
    osg::Vec3d n = (B - A) ^ (C - A);
    const double len = n.length();
    if (len > 0)
        n /= len;
    for (const osg::Vec3d *v : {&A, &B, &C}) {
        AMesh.Indices.push_back(std::uint32_t(AMesh.Vertices.size()));
        AMesh.Vertices.emplace_back(float(v->x()), float(v->y()), float(v->z()));
        AMesh.Normals.emplace_back(float(n.x()), float(n.y()), float(n.z()));
    }
}

} // namespace

void AddVectorThemeBoxBeams(TGLMeshObject &AMesh, const std::vector<osg::Vec3d> &APart, double AEasting,
                            double ANorthing, double AHalfWidth, double AUp, double ADown)
{
    // Each segment becomes a separate beam with its own end caps; corners where two segments meet
    // are not joined.
    for (size_t k = 0; k + 1 < APart.size(); ++k) {
        const osg::Vec3d P1(APart[k].x() - AEasting, APart[k].y() - ANorthing, APart[k].z());
        const osg::Vec3d P2(APart[k + 1].x() - AEasting, APart[k + 1].y() - ANorthing, APart[k + 1].z());
        const osg::Vec3d o = VectorThemeBoxOffset(P1.x(), P1.y(), P2.x(), P2.y(), AHalfWidth);
        // ADown is a positive distance that is subtracted: z = 10 with AUp = 2 and ADown = 3 gives
        // a beam from 7 to 12. The suffixes p and m stand for plus and minus the side offset.
        const osg::Vec3d up(0, 0, AUp), down(0, 0, ADown);
        const osg::Vec3d T1p = P1 + o + up, T1m = P1 - o + up, T2p = P2 + o + up, T2m = P2 - o + up;
        const osg::Vec3d B1p = P1 + o - down, B1m = P1 - o - down, B2p = P2 + o - down, B2m = P2 - o - down;
        AddFacetedTriangle(AMesh, T1p, T2p, T1m); // top
        AddFacetedTriangle(AMesh, T1m, T2p, T2m);
        AddFacetedTriangle(AMesh, B1p, B2p, B1m); // bottom
        AddFacetedTriangle(AMesh, B1m, B2p, B2m);
        AddFacetedTriangle(AMesh, T1p, B1p, T2p); // side +
        AddFacetedTriangle(AMesh, T2p, B1p, B2p);
        AddFacetedTriangle(AMesh, T1m, B1m, T2m); // side -
        AddFacetedTriangle(AMesh, T2m, B1m, B2m);
        AddFacetedTriangle(AMesh, T1m, B1m, B1p); // start cap
        AddFacetedTriangle(AMesh, T1m, B1p, T1p);
        AddFacetedTriangle(AMesh, T2m, B2m, B2p); // end cap
        AddFacetedTriangle(AMesh, T2m, B2p, T2p);
    }
}

// ---------------------------------------------------------------- pipes and solids

void AddVectorThemePipeTube(TGLMeshObject &AMesh, const std::vector<osg::Vec3d> &ANodes, double ARadius, int ASlices)
{
    const int slices = std::max(ASlices, 3);
    const double r = std::abs(ARadius);
    if (ANodes.size() < 2 || r == 0)
        return;
    constexpr double kTwoPi = 6.283185307179586;
    for (size_t k = 0; k + 1 < ANodes.size(); ++k) {
        const osg::Vec3d a = ANodes[k], b = ANodes[k + 1];
        osg::Vec3d axis = b - a;
        // The call returns the former length and also makes the axis a unit vector. Repeated nodes
        // have length 0 and no direction, so they are skipped.
        if (axis.normalize() == 0)
            continue;
        // Two directions across the segment.
        osg::Vec3d ref = std::abs(axis.y()) < 0.9 ? osg::Vec3d(0, 1, 0) : osg::Vec3d(1, 0, 0);
        // The cross product needs a reference that is not parallel to the axis, which is why a
        // nearly vertical axis in y uses x instead. As u and axis are perpendicular unit vectors,
        // v needs no scaling.
        osg::Vec3d u = axis ^ ref;
        u.normalize();
        const osg::Vec3d v = axis ^ u;
        for (int s = 0; s < slices; ++s) {
            const double a0 = kTwoPi * s / slices, a1 = kTwoPi * (s + 1) / slices;
            const osg::Vec3d n0 = u * std::cos(a0) + v * std::sin(a0);
            const osg::Vec3d n1 = u * std::cos(a1) + v * std::sin(a1);
            const osg::Vec3d corners[4] = {a + n0 * r, b + n0 * r, b + n1 * r, a + n1 * r};
            const osg::Vec3d normals[4] = {n0, n0, n1, n1};
            // The four corners of one side form the triangles 0 1 2 and 0 2 3. Their normals point
            // away from the axis instead of across the flat side, so shading runs smoothly round
            // the tube.
            for (int t : {0, 1, 2, 0, 2, 3}) {
                AMesh.Indices.push_back(std::uint32_t(AMesh.Vertices.size()));
                AMesh.Vertices.emplace_back(float(corners[t].x()), float(corners[t].y()), float(corners[t].z()));
                AMesh.Normals.emplace_back(float(normals[t].x()), float(normals[t].y()), float(normals[t].z()));
            }
        }
    }
}

namespace {

// The triangle functor hands over one triangle per call. Out must be set before the geometry is
// visited, as it is written through without a test.
struct TCapCollector
{
    std::vector<osg::Vec3d> *Out = nullptr;
    void operator()(const osg::Vec3 &A, const osg::Vec3 &B, const osg::Vec3 &C)
    {
        Out->push_back(osg::Vec3d(A));
        Out->push_back(osg::Vec3d(B));
        Out->push_back(osg::Vec3d(C));
    }
};

// The triangles of the rings' area by the even-odd rule (in the plane z = 0).
std::vector<osg::Vec3d> CapTriangles(const std::vector<std::vector<osg::Vec3d>> &AContours)
{
    osg::ref_ptr<osg::Geometry> g = new osg::Geometry;
    osg::ref_ptr<osg::Vec3Array> v = new osg::Vec3Array;
    for (const auto &c : AContours) {
        if (c.size() < 3)
            continue;
        // Each ring is a polygon over its own range of one shared vertex array. Tessellating them
        // all together lets inner rings cut holes, which the odd winding rule does whichever way a
        // ring runs.
        const GLint first = GLint(v->size());
        for (const osg::Vec3d &p : c)
            v->push_back(osg::Vec3(float(p.x()), float(p.y()), 0));
        g->addPrimitiveSet(new osg::DrawArrays(GL_POLYGON, first, GLsizei(c.size())));
    }
    std::vector<osg::Vec3d> out;
    if (v->empty())
        return out;
    g->setVertexArray(v.get());
    osg::ref_ptr<osgUtil::Tessellator> t = new osgUtil::Tessellator;
    t->setTessellationType(osgUtil::Tessellator::TESS_TYPE_GEOMETRY);
    t->setWindingType(osgUtil::Tessellator::TESS_WINDING_ODD);
    t->setBoundaryOnly(false);
    t->setTessellationNormal(osg::Vec3(0, 0, 1));
    t->retessellatePolygons(*g);
    osg::TriangleFunctor<TCapCollector> f;
    f.Out = &out;
    g->accept(f);
    return out;
}

} // namespace

void AddVectorThemeExtrusion(TGLMeshObject &AMesh, const std::vector<std::vector<osg::Vec3d>> &AContours,
                             double ABottom, double ATop, bool ATopFace, bool ABottomFace)
{
    for (const auto &c : AContours) {
        const size_t n = c.size();
        if (n < 2)
            continue;
        for (size_t k = 0; k < n; ++k) {
            // The index wraps round to join the last point to the first, so contours must come
            // without a repeated closing point.
            const osg::Vec3d &p = c[k], &q = c[(k + 1) % n];
            const osg::Vec3d pb(p.x(), p.y(), ABottom), pt(p.x(), p.y(), ATop);
            const osg::Vec3d qb(q.x(), q.y(), ABottom), qt(q.x(), q.y(), ATop);
            AddFacetedTriangle(AMesh, pb, qb, qt);
            AddFacetedTriangle(AMesh, pb, qt, pt);
        }
    }
    if (!ATopFace && !ABottomFace)
        return;
    const std::vector<osg::Vec3d> caps = CapTriangles(AContours);
    for (size_t k = 0; k + 2 < caps.size(); k += 3) {
        // The caps were computed at z = 0, and their height is put in below, so one tessellation
        // serves both faces. The sign of the z component tells which two corners to swap.
        const osg::Vec3d &a = caps[k], &b = caps[k + 1], &c = caps[k + 2];
        // Top faces up, bottom faces down, whatever the ring's orientation.
        const bool ccw = ((b - a) ^ (c - a)).z() >= 0;
        if (ATopFace) {
            const osg::Vec3d A(a.x(), a.y(), ATop), B(b.x(), b.y(), ATop), C(c.x(), c.y(), ATop);
            if (ccw)
                AddFacetedTriangle(AMesh, A, B, C);
            else
                AddFacetedTriangle(AMesh, A, C, B);
        }
        if (ABottomFace) {
            const osg::Vec3d A(a.x(), a.y(), ABottom), B(b.x(), b.y(), ABottom), C(c.x(), c.y(), ABottom);
            if (ccw)
                AddFacetedTriangle(AMesh, A, C, B);
            else
                AddFacetedTriangle(AMesh, A, B, C);
        }
    }
}
