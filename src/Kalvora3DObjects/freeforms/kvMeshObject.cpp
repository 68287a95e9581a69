/*
 * Collects triangles in scene coordinates, with a colour per vertex, and supplies their normals, a
 * text export and the grid helpers that wall building needs. Coordinates pass through
 * MeshSceneVertex on the way in, and the same false origin is added back for colour lookup and
 * export. Each triangle appends three vertices of its own, and both the normals and the export
 * rely on that grouping by three. The grid helpers stand apart from the mesh: they find where a
 * segment crosses node lines and which nodes lie next to a blank.
 */
#include "kvMeshObject.h"

#include "kvColor.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraSettings.h"
#include "kvSurface.h"
#include "qmGrid.h"
#include "qmGridColorFactory.h"
#include "qmMath.h"
#include "qmTypes.h"

#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

struct TMeshFalseOrigin
{
    double East = 0;
    double North = 0;
};

// Without project settings the origin stays at (0, 0), and coordinates go into the scene
// unshifted.
TMeshFalseOrigin MeshFalseOrigin()
{
    TMeshFalseOrigin o;
    if (const TekKalvoraSettings *p = ProjectSettings()) {
        o.East = p->FalseEasting();
        o.North = p->FalseNorthing();
    }
    return o;
}

osg::Vec3f MeshSceneVertex(const TMeshFalseOrigin &AOrigin, double AEasting, double ANorthing, double AElevation)
{
    // The scene has Y up and Z pointing south. The origin is subtracted in double, before the
    // cast: near 5000000 a float moves in steps of 0.5, whereas northing 5000123.25 with origin
    // 5000000 becomes exactly -123.25.
    return osg::Vec3f(float(AEasting - AOrigin.East), float(AElevation), float(AOrigin.North - ANorthing));
}

osg::Vec4f MeshVertexColor(const TMeshFalseOrigin &AOrigin, const TqmGridColorFactory &AFactory,
                           const osg::Vec3f &AVertex, double AAlpha)
{
    // Reverses the mapping of MeshSceneVertex: z = -123.25 with origin 5000000 gives northing
    // 5000123.25. Only the plan position is passed on, so the upper and lower vertices of a
    // vertical wall ask for the same colour.
    const TColor c = AFactory.GetColor(double(AVertex.x()) + AOrigin.East, AOrigin.North - double(AVertex.z()));
    return osg::Vec4f(float(kv::redOf(c)) / 255.0f, float(kv::greenOf(c)) / 255.0f, float(kv::blueOf(c)) / 255.0f,
                      float(AAlpha));
}

} // namespace

// ================================================================= TekMeshObject

void TekMeshObject::AppendVertex(const osg::Vec3f &AVertex)
{
    // The index is taken before the vertex is added, so it equals the position the new vertex
    // gets.
    Indices.push_back(std::uint32_t(Vertices.size()));
    Vertices.push_back(AVertex);
}

void TekMeshObject::AddTriangle(const osg::Vec3f &A, const osg::Vec3f &B, const osg::Vec3f &C)
{
    AppendVertex(A);
    AppendVertex(B);
    AppendVertex(C);
}

void TekMeshObject::AddColoredTriangle(const osg::Vec3f &A, const osg::Vec3f &B, const osg::Vec3f &C,
                                       const TqmGridColorFactory *AFactory, double AAlpha)
{
    if (!AFactory)
        throw EKvMeshError(QStringLiteral("Color factory unassigned"));
    // Both tests come before any change, so a throw here leaves the mesh as it was. After a plain
    // AddTriangle there are three vertices without colours, and the next coloured triangle is
    // refused.
    if (Colors.size() != Vertices.size())
        throw EKvMeshError(QStringLiteral("Number of vertices unequal to number of colors"));
    const TMeshFalseOrigin o = MeshFalseOrigin();
    AddTriangle(A, B, C);
    for (const osg::Vec3f *v : {&A, &B, &C})
        Colors.push_back(MeshVertexColor(o, *AFactory, *v, AAlpha));
}

void TekMeshObject::AddTriangleCoords(const TqmCoord &C1, const TqmCoord &C2, const TqmCoord &C3,
                                      const TqmGridColorFactory *AFactory, double AAlpha, bool AKeepOrder)
{
    const TMeshFalseOrigin o = MeshFalseOrigin();
    const osg::Vec3f a = MeshSceneVertex(o, C1.Easting(), C1.Northing(), C1.Elevation());
    const osg::Vec3f b = MeshSceneVertex(o, C2.Easting(), C2.Northing(), C2.Elevation());
    const osg::Vec3f c = MeshSceneVertex(o, C3.Easting(), C3.Northing(), C3.Elevation());
    // Reversing the three corners turns the triangle's normal to the other side.
    if (AKeepOrder)
        AddColoredTriangle(a, b, c, AFactory, AAlpha);
    else
        AddColoredTriangle(c, b, a, AFactory, AAlpha);
}

void TekMeshObject::AddTriangles(const double *ATriangles, std::size_t ACount, const TqmGridColorFactory *AFactory,
                                 double AAlpha, bool AKeepOrder)
{
    // Tested up front so that a null factory throws even when ACount is 0, and before any storage
    // is reserved.
    if (!AFactory)
        throw EKvMeshError(QStringLiteral("Color factory unassigned"));
    const TMeshFalseOrigin o = MeshFalseOrigin();
    Vertices.reserve(Vertices.size() + ACount * 3);
    Colors.reserve(Colors.size() + ACount * 3);
    Indices.reserve(Indices.size() + ACount * 3);
    for (std::size_t t = 0; t < ACount; ++t) {
        // ACount counts triangles. Each takes nine doubles: easting, northing and elevation for
        // three corners.
        const double *p = ATriangles + t * 9;
        const osg::Vec3f a = MeshSceneVertex(o, p[0], p[1], p[2]);
        const osg::Vec3f b = MeshSceneVertex(o, p[3], p[4], p[5]);
        const osg::Vec3f c = MeshSceneVertex(o, p[6], p[7], p[8]);
        if (AKeepOrder)
            AddColoredTriangle(a, b, c, AFactory, AAlpha);
        else
            AddColoredTriangle(c, b, a, AFactory, AAlpha);
    }
}

// Adds the wall between two plan points as two triangles; the elevations stored in P1 and P2 are
// not used. Unreversed, it faces left of the way from P1 to P2, so a wall running east has a
// normal to the north.
void TekMeshObject::AddVerticalQuad(const TqmCoord &P1, const TqmCoord &P2, double AHeight1A, double AHeight1B,
                                    double AHeight2A, double AHeight2B, bool AReversed,
                                    const TqmGridColorFactory *AFactory, double AAlpha)
{
    const TMeshFalseOrigin o = MeshFalseOrigin();
    // Each end is sorted by itself, which keeps the facing independent of the order of the
    // heights. With 10 and 5 at P1 and 3 and 8 at P2, the quad spans 5 to 10 and 3 to 8.
    const double b1 = std::min(AHeight1A, AHeight1B), t1 = std::max(AHeight1A, AHeight1B);
    const double b2 = std::min(AHeight2A, AHeight2B), t2 = std::max(AHeight2A, AHeight2B);
    const osg::Vec3f p1b = MeshSceneVertex(o, P1.Easting(), P1.Northing(), b1);
    const osg::Vec3f p1t = MeshSceneVertex(o, P1.Easting(), P1.Northing(), t1);
    const osg::Vec3f p2b = MeshSceneVertex(o, P2.Easting(), P2.Northing(), b2);
    const osg::Vec3f p2t = MeshSceneVertex(o, P2.Easting(), P2.Northing(), t2);
    if (!AReversed) {
        AddColoredTriangle(p1b, p1t, p2t, AFactory, AAlpha);
        AddColoredTriangle(p1b, p2t, p2b, AFactory, AAlpha);
    } else {
        AddColoredTriangle(p1b, p2t, p1t, AFactory, AAlpha);
        AddColoredTriangle(p1b, p2b, p2t, AFactory, AAlpha);
    }
}

void TekMeshObject::BuildTriangleNormals()
{
    // Existing normals are replaced. The loop reads vertices in threes and not through Indices,
    // and the bound t + 2 < size also holds for an empty mesh, where size - 2 would wrap around.
    Normals.assign(Vertices.size(), osg::Vec3f(0, 0, 1));
    for (std::size_t t = 0; t + 2 < Vertices.size(); t += 3) {
        osg::Vec3f n = (Vertices[t + 1] - Vertices[t]) ^ (Vertices[t + 2] - Vertices[t]);
        // A triangle without area, such as one from a wall end whose two heights are equal, has no
        // direction and gets the fixed normal (0, 0, 1).
        if (n.normalize() == 0)
            n.set(0, 0, 1);
        Normals[t] = Normals[t + 1] = Normals[t + 2] = n;
    }
}

void TekMeshObject::SaveTIN(const QString &AFileName) const
{
    // The origin is read afresh, so the file holds the original coordinates only if the settings
    // still have the false origin used when the vertices were added.
    const TMeshFalseOrigin o = MeshFalseOrigin();
    KvWriteTIN(AFileName, Vertices, o.East, o.North);
}

// ================================================================= TIN text

QByteArray KvTINNumber(double AValue)
{
    // This also catches negative zero, which the format below would write as "-0".
    if (AValue == 0)
        return QByteArrayLiteral("0");
    const double mag = std::fabs(AValue);
    char buf[64];
    if (mag < 1e-4 || mag >= 1e15) {
        // Mantissa with 15 significant digits, trailing zeros dropped, then
        // "E", the exponent's sign only when negative, no leading zeros.
        std::snprintf(buf, sizeof buf, "%.14E", AValue);
        // Example: 0.000025 is printed as 2.50000000000000E-05 and becomes 2.5E-5; 1e15 becomes
        // 1E15. The conversion to int drops the plus sign and the leading zeros.
        QByteArray s(buf);
        const qsizetype e = s.indexOf('E');
        QByteArray mant = s.left(e);
        const int exp = s.mid(e + 1).toInt();
        if (mant.contains('.')) {
            while (mant.endsWith('0'))
                mant.chop(1);
            if (mant.endsWith('.'))
                mant.chop(1);
        }
        return mant + 'E' + QByteArray::number(exp);
    }
    std::snprintf(buf, sizeof buf, "%.15G", AValue);
    return QByteArray(buf);
}

void KvWriteTIN(const QString &AFileName, const std::vector<osg::Vec3f> &AVertices, double AFalseEasting,
                double AFalseNorthing)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a throw part
    // way leaves an existing file untouched.
    QSaveFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EKvMeshError(QStringLiteral("The TIN file could not be written: ") + AFileName);
    QByteArray out;
    constexpr qsizetype flushAt = 1 << 20;
    out.reserve(flushAt + 512);
    bool ok = true;
    for (std::size_t t = 0; t + 2 < AVertices.size() && ok; t += 3) {
        out += "t ";
        for (std::size_t c = 0; c < 3; ++c) {
            const osg::Vec3f &p = AVertices[t + c];
            if (c > 0)
                out += ',';
            out += KvTINNumber(double(p.x()) + AFalseEasting);
            out += ',';
            out += KvTINNumber(AFalseNorthing - double(p.z()));
            out += ',';
            out += KvTINNumber(double(p.y()));
        }
        out += "\r\n";
        // The text goes out in blocks of about 1 MiB (1048576 bytes), so a large mesh is never
        // held as text in full. A short write ends the loop through ok.
        if (out.size() >= flushAt) {
            ok = file.write(out) == out.size();
            out.clear();
        }
    }
    // Writes what is left after the last block. The tests run from left to right, so commit is
    // reached only when every write succeeded; an empty mesh gives an empty file.
    if (!ok || file.write(out) != out.size() || !file.commit())
        throw EKvMeshError(QStringLiteral("The TIN file could not be written: ") + AFileName);
}

// ================================================================= routines

void BuildMeshNormals(TekMeshObject *AMesh, const QString &ADisplayName)
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    if (!AMesh) {
        // Without a mesh the progress bar still runs through one full step and is reset.
        if (g) {
            g->InitProgressBar(0, 1);
            g->IncProgressbar();
            g->ResetProgressBar();
        }
        return;
    }
    const int n = AMesh->VertexCount();
    if (g) {
        g->ShowStatusText(ADisplayName + QStringLiteral(": Calculating normals"));
        g->InitProgressBar(0, n);
        // Makes ten steps for each started hundred of vertices, so 250 vertices give 30. All of
        // them come before the normals are calculated.
        for (int i = 0; i < n; i += 100)
            for (int k = 0; k < 10; ++k)
                g->IncProgressbar();
    }
    AMesh->BuildTriangleNormals();
    if (g)
        g->ResetProgressBar();
}

void AddGridLineCrossings(const TekKvSurface *ASurface, TqmCoords &APoints, double X1, double Y1, double X2, double Y2)
{
    if (ASurface && ASurface->Grid())
        AddGridLineCrossings(*ASurface->Grid(), APoints, X1, Y1, X2, Y2);
}

namespace {

template <typename TAppend>
void MeshGridLineCrossings(const TGrid &AGrid, TAppend AAppend, double X1, double Y1, double X2, double Y2)
{
    const std::int32_t nx = AGrid.NumNodesX(), ny = AGrid.NumNodesY();
    // Besides skipping empty grids, this guarantees ACount - 1 >= 0 below, which std::clamp needs
    // for its bounds to be in order.
    if (nx <= 0 || ny <= 0)
        return;
    constexpr double tol = 0.1;
    const TqmLineXY seg{{X1, Y1}, {X2, Y2}};
    const double minX = std::min(X1, X2) - tol, maxX = std::max(X1, X2) + tol;
    const double minY = std::min(Y1, Y2) - tol, maxY = std::max(Y1, Y2) + tol;
    // Only the node lines within the segment's bounds can cross it; one more
    // on each side keeps the tolerance of the intersection test.
    auto range = [](double AMin, double AMax, double AOrigin, double ASpacing, std::int32_t ACount, std::int32_t &AFrom,
                    std::int32_t &ATo) {
        // Without a usable spacing no index can be worked out, so every node line is tested.
        if (ASpacing <= 0) {
            AFrom = 0;
            ATo = ACount - 1;
            return;
        }
        const double lo = std::floor((AMin - AOrigin) / ASpacing) - 1;
        const double hi = std::ceil((AMax - AOrigin) / ASpacing) + 1;
        // Clamping happens in double, before the cast, so a distant segment cannot overflow the
        // integer. The upper limit may become -1, which leaves the loop empty for a segment that
        // lies before the first line.
        AFrom = std::int32_t(std::clamp(lo, 0.0, double(ACount - 1)));
        ATo = std::int32_t(std::clamp(hi, -1.0, double(ACount - 1)));
    };
    std::int32_t i0 = 0, i1 = -1, j0 = 0, j1 = -1;
    range(minX, maxX, AGrid.MinX(), AGrid.NodeSpacingX(), nx, i0, i1);
    range(minY, maxY, AGrid.MinY(), AGrid.NodeSpacingY(), ny, j0, j1);
    const double yFirst = AGrid.CellMidY(0), yLast = AGrid.CellMidY(ny - 1);
    const double xFirst = AGrid.CellMidX(0), xLast = AGrid.CellMidX(nx - 1);
    // The segment's bounds already include the tolerance, so this returns only when it lies more
    // than 0.2 outside the node extent.
    if (maxX < xFirst - tol || minX > xLast + tol || maxY < yFirst - tol || minY > yLast + tol)
        return;
    // Column lines come first and row lines after them, so the points are not in order along the
    // segment. One that passes through a node can report it twice; callers have to sort and remove
    // repeats.
    for (std::int32_t i = i0; i <= i1; ++i) {
        const double x = AGrid.CellMidX(i);
        double px = 0, py = 0;
        bool hit = false;
        SegmentIntersection(TqmLineXY{{x, yFirst}, {x, yLast}}, seg, true, true, px, py, hit);
        if (hit)
            AAppend(px, py);
    }
    for (std::int32_t j = j0; j <= j1; ++j) {
        const double y = AGrid.CellMidY(j);
        double px = 0, py = 0;
        bool hit = false;
        SegmentIntersection(TqmLineXY{{xFirst, y}, {xLast, y}}, seg, true, true, px, py, hit);
        if (hit)
            AAppend(px, py);
    }
}

} // namespace

void AddGridLineCrossings(const TGrid &AGrid, TqmCoords &APoints, double X1, double Y1, double X2, double Y2)
{
    // Points are added behind those already in the list, with elevation 0.
    MeshGridLineCrossings(
        AGrid, [&APoints](double AX, double AY) { APoints.AddNew(AX, AY, 0); }, X1, Y1, X2, Y2);
}

void AddGridLineCrossings(const TGrid &AGrid, std::vector<TCoordDblXY> &APoints, double X1, double Y1, double X2,
                          double Y2)
{
    MeshGridLineCrossings(
        AGrid,
        [&APoints](double AX, double AY) {
            APoints.push_back({AX, AY});
        },
        X1, Y1, X2, Y2);
}

void SortAlongSegment(TqmCoords &APoints, double X1, double Y1, double X2, double Y2)
{
    // The points lie on one line, so a single coordinate is enough to order them. Northing decides
    // only when the eastings of the ends are equal; a zero length segment leaves the order alone.
    if (X1 < X2)
        APoints.SortEasting(true);
    else if (X1 > X2)
        APoints.SortEasting(false);
    else if (Y1 < Y2)
        APoints.SortNorthing(true);
    else if (Y1 > Y2)
        APoints.SortNorthing(false);
}

TekNextToBlankMask GetNextToBlankMask(const TGrid &AGrid)
{
    TekNextToBlankMask m;
    // Negative counts become 0, as they would turn into huge sizes when converted to std::size_t.
    m.Columns = std::max(0, AGrid.NumNodesX());
    m.Rows = std::max(0, AGrid.NumNodesY());
    m.Bits.assign(std::size_t(m.Columns) * std::size_t(m.Rows), false);
    for (std::int32_t j = 0; j < m.Rows; ++j)
        for (std::int32_t i = 0; i < m.Columns; ++i) {
            if (!AGrid.NodeIsBlank(i, j))
                continue;
            // A blank node marks its neighbours inside the grid.
            for (std::int32_t dj = -1; dj <= 1; ++dj)
                for (std::int32_t di = -1; di <= 1; ++di) {
                    const std::int32_t c = i + di, r = j + dj;
                    // The blank node itself is skipped, so it is marked only if another blank lies
                    // beside it. A single blank at corner (0, 0) marks just three nodes.
                    if ((di || dj) && c >= 0 && r >= 0 && c < m.Columns && r < m.Rows)
                        m.Bits[std::size_t(c) * std::size_t(m.Rows) + std::size_t(r)] = true;
                }
        }
    return m;
}
