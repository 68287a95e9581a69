/*
 * Turns the path of a wall into coloured quads appended to the input's mesh. The public routines
 * work only on input that WallReady accepts, then build walls in one of two ways. WallSideQuad
 * goes from node to node and needs both grids to share their node indexes; WallSegment cuts a
 * straight segment at the node lines, drops the pieces near blanks and interpolates the heights.
 * Polylines and buffers are reduced to runs of WallSegment that share one TWallContext. Walls
 * around nodata areas come from WallBlankEdges, which finds the edges and hands each one to a
 * callback.
 */
#include "kvLayerWalls.h"

#include "kvMeshObject.h"
#include "kvSurface.h"
#include "qmGrid.h"
#include "qmMath.h"
#include "qmTypes.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Plan position of a node of a grid as a coordinate at elevation 0.
TqmCoord WallNode(const TGrid &AGrid, std::int32_t AI, std::int32_t AJ)
{
    return TqmCoord(AGrid.CellMidX(AI), AGrid.CellMidY(AJ), 0, 0);
}

// The quad between nodes (a, b) and (c, d) of two grids of one geometry, from
// B's heights up to A's.
void WallSideQuad(const TekLayerWallInput &AIn, const TGrid &A, const TGrid &B, std::int32_t Aa, std::int32_t Ab,
                  std::int32_t Ac, std::int32_t Ad)
{
    // Positions are read from A alone, so B must have its nodes at the same places under the same
    // indexes. With A above B the triangles face left of the way from (Aa, Ab) to (Ac, Ad): on a
    // way east their normals point north. With A below B they face right.
    const TqmCoord p1 = WallNode(A, Aa, Ab), p2 = WallNode(A, Ac, Ad);
    // (B1, A1, A2) and (B1, A2, B2), heights exact.
    const TqmCoord b1(p1.Easting(), p1.Northing(), B.GetValue(Aa, Ab), 0);
    const TqmCoord a1(p1.Easting(), p1.Northing(), A.GetValue(Aa, Ab), 0);
    const TqmCoord a2(p2.Easting(), p2.Northing(), A.GetValue(Ac, Ad), 0);
    const TqmCoord b2(p2.Easting(), p2.Northing(), B.GetValue(Ac, Ad), 0);
    AIn.Mesh->AddTriangleCoords(b1, a1, a2, AIn.Factory, AIn.Alpha, true);
    AIn.Mesh->AddTriangleCoords(b1, a2, b2, AIn.Factory, AIn.Alpha, true);
}

// Tests for blanks only, so side walls may touch a node next to a blank, while WallSegment keeps
// away from those nodes too.
bool WallBothSound(const TGrid &A, const TGrid &B, std::int32_t I1, std::int32_t J1, std::int32_t I2, std::int32_t J2)
{
    return !A.NodeIsBlank(I1, J1) && !A.NodeIsBlank(I2, J2) && !B.NodeIsBlank(I1, J1) && !B.NodeIsBlank(I2, J2);
}

// The edges of A's grid along the boundary of its safe nodes, one ring away
// from the nodes next to a blank; AEdge(P column, P row, Q column, Q row).
template <typename TEdge> void WallBlankEdges(const TGrid &A, TEdge AEdge)
{
    // The mask is built here from A, whatever masks the input carries. Example: a single blank at
    // (5, 5) marks columns and rows 4 to 6 around it, and the edges found form the square through
    // columns 3 and 7 and rows 3 and 7.
    const TekNextToBlankMask m = GetNextToBlankMask(A);
    const std::int32_t nx = A.NumNodesX(), ny = A.NumNodesY();
    for (std::int32_t i = 1; i + 1 < nx; ++i)
        for (std::int32_t j = 1; j < ny; ++j) {
            // Two unmarked ends also mean that neither is blank. An isolated blank is itself
            // unmarked, but it marks the other end of every edge it belongs to.
            if (m.At(i, j - 1) || m.At(i, j))
                continue;
            // An edge is on the boundary when exactly one of its two cells touches a marked node.
            // Both sides must exist for that test, so the loop leaves out the first and last
            // column; the second loop does the same for rows.
            const bool w = m.At(i - 1, j - 1) || m.At(i - 1, j);
            const bool e = m.At(i + 1, j - 1) || m.At(i + 1, j);
            if (w != e)
                AEdge(i, j, i, j - 1);
        }
    for (std::int32_t j = 1; j + 1 < ny; ++j)
        for (std::int32_t i = 1; i < nx; ++i) {
            if (m.At(i - 1, j) || m.At(i, j))
                continue;
            const bool s = m.At(i - 1, j - 1) || m.At(i, j - 1);
            const bool n = m.At(i - 1, j + 1) || m.At(i, j + 1);
            if (s != n)
                AEdge(i, j, i - 1, j);
        }
}

// Swapping the nodes makes up for the swapped roles of A and B. From the top, the first triangle
// is Q bottom, Q top, P top; from the bottom grid it is P top, P bottom, Q bottom. With the top
// above the bottom, both wind the same way.
void WallBlankEdgesSame(const TekLayerWallInput &AIn, const TGrid &A, const TGrid &B, bool AFromTop)
{
    WallBlankEdges(A, [&](std::int32_t Pi, std::int32_t Pj, std::int32_t Qi, std::int32_t Qj) {
        if (B.NodeIsBlank(Pi, Pj) || B.NodeIsBlank(Qi, Qj))
            return;
        if (AFromTop)
            WallSideQuad(AIn, A, B, Qi, Qj, Pi, Pj);
        else
            WallSideQuad(AIn, A, B, Pi, Pj, Qi, Qj);
    });
}

// Nodata walls on any geometry; without B they run down to the flat bottom.
void WallBlankEdgesGeneral(const TekLayerWallInput &AIn, const TGrid &A, const TGrid *B, bool AFromTop)
{
    WallBlankEdges(A, [&](std::int32_t Pi, std::int32_t Pj, std::int32_t Qi, std::int32_t Qj) {
        const TqmCoord p = WallNode(A, Pi, Pj), q = WallNode(A, Qi, Qj);
        double bp = AIn.InfiniteBottom, bq = AIn.InfiniteBottom;
        if (B) {
            // The two grids may number their nodes differently, so B's nodes are looked up by the
            // plan position of A's nodes.
            const std::int32_t bpi = B->GetValueColumn(p.Easting()), bpj = B->GetValueRow(p.Northing());
            const std::int32_t bqi = B->GetValueColumn(q.Easting()), bqj = B->GetValueRow(q.Northing());
            // The indexes are checked before the nodes are read, because P or Q may lie outside B.
            // One unusable end drops the whole edge.
            if (!B->NodeIndexValid(bpi, bpj) || !B->NodeIndexValid(bqi, bqj) || B->NodeIsBlank(bpi, bpj)
                || B->NodeIsBlank(bqi, bqj))
                return;
            bp = B->GetValue(bpi, bpj);
            bq = B->GetValue(bqi, bqj);
        }
        // AddVerticalQuad sorts the two heights at each end, so A may be the upper or the lower
        // surface here.
        AIn.Mesh->AddVerticalQuad(p, q, A.GetValue(Pi, Pj), bp, A.GetValue(Qi, Qj), bq, AFromTop, AIn.Factory,
                                  AIn.Alpha);
    });
}

// The mask is read only after the index has proved valid for the grid, so the mask must have been
// made from this same grid.
bool WallSafeAt(const TGrid &AGrid, const TekNextToBlankMask &AMask, double AX, double AY)
{
    const std::int32_t i = AGrid.GetValueColumn(AX), j = AGrid.GetValueRow(AY);
    return AGrid.NodeIndexValid(i, j) && !AMask.At(i, j);
}

double WallHeight(const TekKvSurface &ASurface, double AX, double AY)
{
    double z = 0;
    return ASurface.ElevationAt(AX, AY, z) ? z : 0.0;
}

// The wall segment with masks already made (they are made once per call of
// the public routines: a mask is as large as its grid).
struct TWallContext
{
    const TekLayerWallInput &In;
    TekLayerWallMasks Own;
    const TekNextToBlankMask &TopMask;
    const TekNextToBlankMask &BottomMask;
    // The points of the segment in work, kept for the next segment.
    std::vector<TCoordDblXY> &Points;
};

// Two plan points that agree to 15 significant digits (the duplicate rule).
bool WallSamePoint(const TCoordDblXY &A, const TCoordDblXY &B)
{
    // The tolerance is relative and applies to each coordinate by itself. At an easting of 500000
    // it is 2.5e-10, enough to absorb rounding in a crossing computed twice.
    auto same = [](double a, double b) {
        return a == b || std::fabs(a - b) <= 5e-16 * std::max(std::fabs(a), std::fabs(b));
    };
    return same(A.X, B.X) && same(A.Y, B.Y);
}

// Collects the ends and all node line crossings, orders them along the segment and adds one quad
// for each pair of neighbours. Between two neighbours no node line of either grid is crossed, so
// each quad stays within one cell of both.
void WallSegment(const TWallContext &C, double X1, double Y1, double X2, double Y2)
{
    const TGrid &top = *C.In.Top->Grid();
    const TGrid *bottom = C.In.Bottom ? C.In.Bottom->Grid() : nullptr;
    std::vector<TCoordDblXY> &pts = C.Points;
    // Clearing keeps the vector's storage for the next segment. The ends go in first, so the
    // stable sort leaves them ahead of a crossing with the same sort coordinate.
    pts.clear();
    pts.push_back({X1, Y1});
    pts.push_back({X2, Y2});
    AddGridLineCrossings(top, pts, X1, Y1, X2, Y2);
    if (bottom)
        AddGridLineCrossings(*bottom, pts, X1, Y1, X2, Y2);
    // Along the segment's direction (as SortAlongSegment), then without the
    // points that repeat an earlier one.
    if (X1 < X2)
        std::stable_sort(pts.begin(), pts.end(), [](const TCoordDblXY &a, const TCoordDblXY &b) { return a.X < b.X; });
    else if (X1 > X2)
        std::stable_sort(pts.begin(), pts.end(), [](const TCoordDblXY &a, const TCoordDblXY &b) { return a.X > b.X; });
    else if (Y1 < Y2)
        std::stable_sort(pts.begin(), pts.end(), [](const TCoordDblXY &a, const TCoordDblXY &b) { return a.Y < b.Y; });
    else if (Y1 > Y2)
        std::stable_sort(pts.begin(), pts.end(), [](const TCoordDblXY &a, const TCoordDblXY &b) { return a.Y > b.Y; });
    // On a line, equal points sort next to each other.
    pts.erase(std::unique(pts.begin(), pts.end(), WallSamePoint), pts.end());
    // The bound is written as k + 1 < size because a zero length segment can collapse to a single
    // point, which gives no wall.
    for (std::size_t k = 0; k + 1 < pts.size(); ++k) {
        const TCoordDblXY &p = pts[k], &q = pts[k + 1];
        // One unsafe end drops this piece only. With points p0 to p3 and p1 unsafe, the pieces
        // p0-p1 and p1-p2 are left out and p2-p3 is still built.
        if (!WallSafeAt(top, C.TopMask, p.X, p.Y) || !WallSafeAt(top, C.TopMask, q.X, q.Y))
            continue;
        double bp = C.In.InfiniteBottom, bq = C.In.InfiniteBottom;
        if (bottom) {
            if (!WallSafeAt(*bottom, C.BottomMask, p.X, p.Y) || !WallSafeAt(*bottom, C.BottomMask, q.X, q.Y))
                continue;
            bp = WallHeight(*C.In.Bottom, p.X, p.Y);
            bq = WallHeight(*C.In.Bottom, q.X, q.Y);
        }
        C.In.Mesh->AddVerticalQuad(TqmCoord(p.X, p.Y, 0, 0), TqmCoord(q.X, q.Y, 0, 0), WallHeight(*C.In.Top, p.X, p.Y),
                                   bp, WallHeight(*C.In.Top, q.X, q.Y), bq, false, C.In.Factory, C.In.Alpha);
    }
}

// Uses the caller's masks when given, else makes them.
struct TWallContextHolder
{
    // Context refers to Own and Points of this same object and to AIn, so it may be used only
    // while the holder and the input live. Own and Points are declared before Context and are
    // therefore constructed first. Masks given by the caller must belong to the input's current
    // grids.
    explicit TWallContextHolder(const TekLayerWallInput &AIn)
        : Own(AIn.Masks ? TekLayerWallMasks() : MakeLayerWallMasks(AIn)),
          Context{AIn, {}, AIn.Masks ? AIn.Masks->Top : Own.Top, AIn.Masks ? AIn.Masks->Bottom : Own.Bottom, Points}
    {
    }
    TekLayerWallMasks Own;
    std::vector<TCoordDblXY> Points;
    TWallContext Context;
};

bool WallReady(const TekLayerWallInput &AIn)
{
    // A missing bottom is valid and means the flat bottom, but a bottom surface without a filled
    // grid is refused. Factory is not tested here; if it is null, the first triangle throws.
    return AIn.Mesh && AIn.Top && AIn.Top->Grid() && !AIn.Top->Grid()->Empty()
           && (!AIn.Bottom || (AIn.Bottom->Grid() && !AIn.Bottom->Grid()->Empty()));
}

void WallPolyline(const TWallContext &C, const TqmCoords &APoints, bool AClose)
{
    const int n = APoints.Count();
    if (n < 2)
        return;
    for (int k = 0; k + 1 < n; ++k)
        WallSegment(C, APoints.GetItem(k)->Easting(), APoints.GetItem(k)->Northing(), APoints.GetItem(k + 1)->Easting(),
                    APoints.GetItem(k + 1)->Northing());
    // With two points the closing segment would only run back over the wall just built.
    if (AClose && n > 2)
        WallSegment(C, APoints.GetItem(n - 1)->Easting(), APoints.GetItem(n - 1)->Northing(),
                    APoints.GetItem(0)->Easting(), APoints.GetItem(0)->Northing());
}

// Corners [0] A + L, [1] B + L, [2] B - L, [3] A - L with L the direction A-B
// turned to the left and scaled to the radius.
std::array<TCoordDblXY, 4> WallBufferRect(const TqmCoord &A, const TqmCoord &B, double ARadius)
{
    // Example: A (0, 0), B (10, 0) and radius 2 give (0, 2), (10, 2), (10, -2) and (0, -2).
    double dx = B.Easting() - A.Easting(), dy = B.Northing() - A.Northing();
    const double len = std::hypot(dx, dy);
    // For coinciding points the direction stays (0, 0), which avoids a division by zero and puts
    // all four corners on the point itself.
    if (len != 0) {
        dx /= len;
        dy /= len;
    }
    dx *= ARadius;
    dy *= ARadius;
    return {TCoordDblXY{A.Easting() - dy, A.Northing() + dx}, TCoordDblXY{B.Easting() - dy, B.Northing() + dx},
            TCoordDblXY{B.Easting() + dy, B.Northing() - dx}, TCoordDblXY{A.Easting() + dy, A.Northing() - dx}};
}

void WallBufferStep(const TqmCoord &P, const TqmCoord &Q, const TqmCoord *R, double ARadius, bool ARounded,
                    TqmCoords &AOut)
{
    // Appends the outline points at Q for the left side of the way P-Q-R; a null R means that the
    // polyline ends at Q.
    const std::array<TCoordDblXY, 4> r1 = WallBufferRect(P, Q, ARadius);
    std::array<TCoordDblXY, 4> r2{};
    double turn = 0;
    if (R) {
        r2 = WallBufferRect(Q, *R, ARadius);
        turn = AngleDifference(AzimuthDeg(Q.Easting() - P.Easting(), Q.Northing() - P.Northing()),
                               AzimuthDeg(R->Easting() - Q.Easting(), R->Northing() - Q.Northing()));
    }
    // On the inner side of a bend the two offset sides cross, and that single crossing replaces
    // both of their ends.
    if (R && turn < 0) {
        double x = 0, y = 0;
        LineIntersection(r1[0].X, r1[0].Y, r1[1].X, r1[1].Y, r2[0].X, r2[0].Y, r2[1].X, r2[1].Y, x, y);
        AOut.AddNew(x, y, 0);
        return;
    }
    // Going straight on, the end of the first side and the start of the next coincide, so one
    // point is enough.
    if (R && turn == 0) {
        AOut.AddNew(r1[1].X, r1[1].Y, 0);
        return;
    }
    // An arc around Q, clockwise from rect1[1].
    const double vx = r1[1].X - Q.Easting(), vy = r1[1].Y - Q.Northing();
    double sweep = 0;
    // ARounded is read only at an end of the polyline. An outer corner gets its arc either way.
    if (R)
        sweep = AngleDifference(AzimuthDeg(vx, vy), AzimuthDeg(r2[0].X - Q.Easting(), r2[0].Y - Q.Northing()));
    else
        sweep = ARounded ? 180 : 0;
    // A sweep of 40 gives m = 2 and points at 0, 15 and 30 degrees; the exact end point is added
    // after the loop. A sweep of 0 gives only the starting corner, which makes the end flat.
    const int m = int(std::trunc(sweep / 15));
    for (int i = 0; i <= m; ++i) {
        // RotateXY turns counter-clockwise for a positive angle.
        const TCoordDblXY p = RotateXYOffset(vx, vy, -15.0 * i * M_PI / 180.0, Q.Easting(), Q.Northing());
        AOut.AddNew(p.X, p.Y, 0);
    }
    if (R)
        AOut.AddNew(r2[0].X, r2[0].Y, 0);
    else
        AOut.AddNew(r1[2].X, r1[2].Y, 0);
}

} // namespace

// A missing surface or grid leaves its mask as constructed. WallSegment reads the bottom mask only
// when there is a bottom grid.
TekLayerWallMasks MakeLayerWallMasks(const TekLayerWallInput &AInput)
{
    TekLayerWallMasks m;
    if (AInput.Top && AInput.Top->Grid())
        m.Top = GetNextToBlankMask(*AInput.Top->Grid());
    if (AInput.Bottom && AInput.Bottom->Grid())
        m.Bottom = GetNextToBlankMask(*AInput.Bottom->Grid());
    return m;
}

void AddLayerPartsSameGeometry(const TekLayerWallInput &AInput, TekLayerParts AParts)
{
    if (!WallReady(AInput) || !AInput.Bottom)
        return;
    // The node counts come from the top grid and are used as indexes into both grids, so the
    // caller must make sure that the geometries are equal.
    const TGrid &a = *AInput.Top->Grid(), &b = *AInput.Bottom->Grid();
    const std::int32_t nx = a.NumNodesX(), ny = a.NumNodesY();
    auto rowWall = [&](std::int32_t j) {
        for (std::int32_t i = 0; i + 1 < nx; ++i)
            if (WallBothSound(a, b, i, j, i + 1, j))
                WallSideQuad(AInput, a, b, i, j, i + 1, j);
    };
    auto columnWall = [&](std::int32_t i) {
        for (std::int32_t j = 0; j + 1 < ny; ++j)
            if (WallBothSound(a, b, i, j, i, j + 1))
                WallSideQuad(AInput, a, b, i, j, i, j + 1);
    };
    if (AParts.contains(TekLayerPart::lpNorth))
        rowWall(ny - 1);
    if (AParts.contains(TekLayerPart::lpSouth))
        rowWall(0);
    if (AParts.contains(TekLayerPart::lpEast))
        columnWall(nx - 1);
    if (AParts.contains(TekLayerPart::lpWest))
        columnWall(0);
    if (AParts.contains(TekLayerPart::lpBlankTop))
        WallBlankEdgesSame(AInput, a, b, true);
    if (AParts.contains(TekLayerPart::lpBlankBottom))
        WallBlankEdgesSame(AInput, b, a, false);
}

void AddLayerPartsGeneral(const TekLayerWallInput &AInput, TekLayerParts AParts)
{
    if (!WallReady(AInput))
        return;
    const TGrid &a = *AInput.Top->Grid();
    const TGrid *b = AInput.Bottom ? AInput.Bottom->Grid() : nullptr;
    // Example: a top with nodes from 0 to 100 and a bottom from 50 to 150 in X give sides at 50.01
    // and 99.99. All four sides use the same limits, so they meet at common corners.
    double minX = a.CellMidX(0), maxX = a.CellMidX(a.NumNodesX() - 1);
    double minY = a.CellMidY(0), maxY = a.CellMidY(a.NumNodesY() - 1);
    if (b) {
        minX = std::max(minX, b->CellMidX(0));
        maxX = std::min(maxX, b->CellMidX(b->NumNodesX() - 1));
        minY = std::max(minY, b->CellMidY(0));
        maxY = std::min(maxY, b->CellMidY(b->NumNodesY() - 1));
    }
    minX += 0.01;
    minY += 0.01;
    maxX -= 0.01;
    maxY -= 0.01;
    const TWallContextHolder h(AInput);
    const TWallContext &c = h.Context;
    if (AParts.contains(TekLayerPart::lpEast))
        WallSegment(c, maxX, minY, maxX, maxY);
    if (AParts.contains(TekLayerPart::lpWest))
        WallSegment(c, minX, minY, minX, maxY);
    if (AParts.contains(TekLayerPart::lpNorth))
        WallSegment(c, minX, maxY, maxX, maxY);
    if (AParts.contains(TekLayerPart::lpSouth))
        WallSegment(c, minX, minY, maxX, minY);
    if (AParts.contains(TekLayerPart::lpBlankTop))
        WallBlankEdgesGeneral(AInput, a, b, true);
    if (AParts.contains(TekLayerPart::lpBlankBottom) && b)
        WallBlankEdgesGeneral(AInput, *b, &a, false);
}

void AddWallSegment(const TekLayerWallInput &AInput, double X1, double Y1, double X2, double Y2)
{
    // The temporary holder lives until the end of the full statement, so its Context stays valid
    // throughout the WallSegment call.
    if (WallReady(AInput))
        WallSegment(TWallContextHolder(AInput).Context, X1, Y1, X2, Y2);
}

void AddPolylineWalls(const TekLayerWallInput &AInput, const TqmCoords &APoints, bool AClose)
{
    if (WallReady(AInput) && APoints.Count() >= 2)
        WallPolyline(TWallContextHolder(AInput).Context, APoints, AClose);
}

void GetBufferOutline(const TqmCoords &APoints, double ARadius, bool ARounded, TqmCoords &AOutline)
{
    const int n = APoints.Count();
    if (n < 2)
        return;
    // Points are appended to AOutline without clearing it. For (0, 0) and (10, 0) with radius 2
    // and flat ends the result is (0, 2), (10, 2), (10, -2), (0, -2), (0, 2).
    const std::array<TCoordDblXY, 4> first = WallBufferRect(*APoints.GetItem(0), *APoints.GetItem(1), ARadius);
    AOutline.AddNew(first[0].X, first[0].Y, 0);
    for (int k = 0; k + 1 < n; ++k)
        WallBufferStep(*APoints.GetItem(k), *APoints.GetItem(k + 1), k + 2 < n ? APoints.GetItem(k + 2) : nullptr,
                       ARadius, ARounded, AOutline);
    // Walking back puts the other side of the polyline on the left, so the same step serves both
    // sides. The last step ends at the first outline point.
    for (int k = n - 1; k >= 1; --k)
        WallBufferStep(*APoints.GetItem(k), *APoints.GetItem(k - 1), k - 2 >= 0 ? APoints.GetItem(k - 2) : nullptr,
                       ARadius, ARounded, AOutline);
}

void AddBufferWalls(const TekLayerWallInput &AInput, const TqmCoords &APoints, double ARadius, bool ARounded)
{
    if (!WallReady(AInput) || APoints.Count() < 2)
        return;
    TqmCoords outline;
    GetBufferOutline(APoints, ARadius, ARounded, outline);
    // The outline already ends where it starts, so no closing segment is asked for. It runs
    // clockwise around a simple line, which makes the walls face outwards.
    WallPolyline(TWallContextHolder(AInput).Context, outline, false);
}
