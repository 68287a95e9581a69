/*
 * Works out which nodes of a 3D grid are shown. Blanking entries, one per blanker object, hold a
 * polygon or a polyline corridor and combine into a single answer for a point. The column limits
 * start fully open after Reset, and one walk over the grid's values tests every node against them,
 * counting the visible ones and, when given a buffer, marking them. VisibleNodeFaces reads those
 * marks, so FillVisibleNodes has to run before it.
 */
#include "kvGrid3DLimits.h"

#include "kvFenceGeometry.h"
#include "qmTypes.h"

#include <algorithm>

// ---------------------------------------------------------------- blank polygons

bool TekGrid3DBlankPolygon::NodeIsBlanked(double AX, double AY) const
{
    bool inside = false;
    if (!FIsPolyline) {
        // Fewer than three points enclose nothing, so a hiding entry then hides no point and a
        // showing entry hides every point.
        inside = FPolygonCoords.size() >= 3 && PointInPolygon(TCoordDblXY{AX, AY}, FPolygonCoords);
    } else {
        const std::size_t n = FPolygonCoords.size();
        for (std::size_t i = 0; i < n && !inside; ++i) {
            const TCoordDblXY &p = FPolygonCoords[i];
            // Inner vertices always get a full circle, which closes the gap between two segment
            // boxes at a bend. The first and last vertex get one only with rounded ends; otherwise
            // just the segment box decides there.
            const bool end = i == 0 || i + 1 == n;
            if ((!end || FRoundedPolylineEnds) && std::hypot(AX - p.X, AY - p.Y) <= FRadius)
                inside = true;
            else if (i + 1 < n) {
                const TCoordDblXY &q = FPolygonCoords[i + 1];
                const auto box = GetSegmentBufferPolygon(TCoordXYZ{p.X, p.Y, 0}, TCoordXYZ{q.X, q.Y, 0}, FRadius);
                inside = PointInPolygon(TCoordDblXY{AX, AY}, TCoordsDblXY(box.begin(), box.end()));
            }
        }
    }
    return inside ? !FSetVisible : FSetVisible;
}

// A linear search that gives null for an unknown blanker. The entries are held by unique_ptr, so a
// returned pointer survives later additions and dies only with Clear or the list.
TekGrid3DBlankPolygon *TekGrid3DBlankPolygons::GetBlankPolygon(QObject *ABlanker) const
{
    for (const auto &e : FItems)
        if (e->FBlanker == ABlanker)
            return e.get();
    return nullptr;
}

// Finds or creates, which keeps one entry per blanker: adding the same blanker again overwrites
// its entry and keeps its place in the list.
TekGrid3DBlankPolygon *TekGrid3DBlankPolygons::Entry(QObject *ABlanker)
{
    if (TekGrid3DBlankPolygon *e = GetBlankPolygon(ABlanker))
        return e;
    FItems.push_back(std::make_unique<TekGrid3DBlankPolygon>());
    FItems.back()->FBlanker = ABlanker;
    return FItems.back().get();
}

namespace {

void CopyXY(const TqmCoords *ACoords, TCoordsDblXY &ATarget)
{
    // Cleared before the null test, so null coordinates leave an empty outline instead of the
    // previous one.
    ATarget.clear();
    if (!ACoords)
        return;
    ATarget.reserve(std::size_t(ACoords->Count()));
    for (int i = 0; i < ACoords->Count(); ++i)
        ATarget.push_back({(*ACoords)[i]->Easting(), (*ACoords)[i]->Northing()});
}

} // namespace

TekGrid3DBlankPolygon *TekGrid3DBlankPolygons::AddBlankPolygon(QObject *ABlanker, const TqmCoords *APolygonCoords,
                                                               bool ASetVisible)
{
    TekGrid3DBlankPolygon *e = Entry(ABlanker);
    CopyXY(APolygonCoords, e->FPolygonCoords);
    // Turns an entry that was a corridor back into a polygon. Its radius and end style stay as
    // they were, but NodeIsBlanked reads them only for polylines.
    e->FIsPolyline = false;
    e->FSetVisible = ASetVisible;
    return e;
}

TekGrid3DBlankPolygon *TekGrid3DBlankPolygons::AddBlankPolygon(QObject *ABlanker, const TqmCoords *APolylineCoords,
                                                               bool ASetVisible, double ARadius,
                                                               bool ARoundedPolylineEnds)
{
    TekGrid3DBlankPolygon *e = Entry(ABlanker);
    CopyXY(APolylineCoords, e->FPolygonCoords);
    e->FIsPolyline = true;
    e->FSetVisible = ASetVisible;
    e->FRadius = ARadius;
    e->FRoundedPolylineEnds = ARoundedPolylineEnds;
    return e;
}

bool TekGrid3DBlankPolygons::NodeIsBlanked(double AX, double AY, bool ABlankingInversed) const
{
    if (FItems.empty())
        return false;
    // Only showing entries count here, as a union: a point outside the first but inside the second
    // is shown. Hiding entries are skipped, so a list made up of them alone hides every point.
    if (!ABlankingInversed) {
        for (const auto &e : FItems)
            if (e->SetVisible() && !e->NodeIsBlanked(AX, AY))
                return false;
        return true;
    }
    for (const auto &e : FItems)
        if (!e->SetVisible() && e->NodeIsBlanked(AX, AY))
            return true;
    return false;
}

// ---------------------------------------------------------------- column limits

void TekGrid3DColumnLimits::Reset(int ANumNodesX, int ANumNodesY)
{
    NumNodesX = std::max(ANumNodesX, 0);
    NumNodesY = std::max(ANumNodesY, 0);
    const std::size_t n = std::size_t(NumNodesX) * std::size_t(NumNodesY);
    // Infinite bounds let any finite elevation pass, so a column is limited only once a caller
    // lowers Upper or raises Lower.
    Upper.assign(n, std::numeric_limits<double>::infinity());
    Lower.assign(n, -std::numeric_limits<double>::infinity());
    ValueActive = false;
}

namespace {

template <class T, class IsBlank>
std::int64_t WalkValues(const TGrid &AGrid, const T *AValues, const TekGrid3DColumnLimits &L, std::uint8_t *AOut,
                        IsBlank AIsBlank)
{
    const int nx = AGrid.NumNodesX(), ny = AGrid.NumNodesY(), nz = AGrid.NumNodesZ();
    const std::int64_t columns = std::int64_t(nx) * ny;
    const double *upper = L.Upper.data();
    const double *lower = L.Lower.data();
    // Without a value range the bounds are infinite, so the inner loop needs no extra case. With
    // ValueMin 2 the lowest value accepted is 2 - 1e-7, which absorbs rounding.
    const double lo =
        L.ValueActive ? L.ValueMin - TekGrid3DColumnLimits::ValueTolerance : -std::numeric_limits<double>::infinity();
    const double hi =
        L.ValueActive ? L.ValueMax + TekGrid3DColumnLimits::ValueTolerance : std::numeric_limits<double>::infinity();
    std::int64_t count = 0;
    for (int k = 0; k < nz; ++k) {
        const double z = LayerElevation(AGrid, k);
        // Layers lie one after another: with 10 x 5 nodes, layer 2 starts at index 100. The 64-bit
        // product keeps large grids from overflowing.
        const T *layer = AValues + std::int64_t(k) * columns;
        std::uint8_t *out = AOut ? AOut + std::int64_t(k) * columns : nullptr;
        for (std::int64_t c = 0; c < columns; ++c) {
            const T raw = layer[c];
            const double v = double(raw);
            // The blank test takes the raw stored value because each value type has its own blank
            // mark.
            const bool visible = z <= upper[c] && z > lower[c] && !AIsBlank(raw) && v >= lo && v <= hi;
            count += visible;
            if (out)
                out[c] = std::uint8_t(visible);
        }
    }
    return count;
}

std::int64_t Walk(const TGrid &AGrid, const TekGrid3DColumnLimits &ALimits, std::uint8_t *AOut)
{
    // Limits sized for a grid of other dimensions would be read out of bounds, so they count as
    // nothing visible. Reset gives Upper and Lower the same size, so checking one covers both.
    if (AGrid.Empty() || !AGrid.HasValues()
        || ALimits.Upper.size() != std::size_t(AGrid.NumNodesX()) * std::size_t(AGrid.NumNodesY()))
        return 0;
    switch (AGrid.GridValueType()) {
    case TGridValueType::gvtSingle:
        return WalkValues(AGrid, AGrid.ValuesSingle(), ALimits, AOut,
                          [](float v) { return TGrid::IsSurferBlankValue(double(v)); });
    case TGridValueType::gvtDouble:
        return WalkValues(AGrid, AGrid.ValuesDouble(), ALimits, AOut,
                          [](double v) { return TGrid::IsSurferBlankValue(v); });
    case TGridValueType::gvtByte:
        return WalkValues(AGrid, AGrid.ValuesByte(), ALimits, AOut,
                          [](std::uint8_t v) { return v == TGrid::ByteBlank; });
    case TGridValueType::gvtWord:
        return WalkValues(AGrid, AGrid.ValuesWord(), ALimits, AOut,
                          [](std::uint16_t v) { return v == TGrid::WordBlank; });
    }
    return 0;
}

} // namespace

std::int64_t FillVisibleNodes(const TGrid &AGrid, const TekGrid3DColumnLimits &ALimits,
                              std::vector<std::uint8_t> &AVisible)
{
    // Zeroed first, so every node reads as hidden when Walk returns early.
    AVisible.assign(std::size_t(std::max<std::int64_t>(AGrid.NumNodes(), 0)), 0);
    if (AVisible.empty())
        return 0;
    return Walk(AGrid, ALimits, AVisible.data());
}

std::int64_t CountVisibleNodes(const TGrid &AGrid, const TekGrid3DColumnLimits &ALimits)
{
    return Walk(AGrid, ALimits, nullptr);
}

std::uint8_t VisibleNodeFaces(const std::vector<std::uint8_t> &AVisible, int ANumNodesX, int ANumNodesY, int ANumNodesZ,
                              int AX, int AY, int AZ)
{
    // In a 4 x 3 x 2 grid, node (1, 2, 1) has index 1 + 4 * (2 + 3 * 1) = 21. The range test must
    // come first, since x = -1 would otherwise land in the row before.
    auto open = [&](int x, int y, int z) {
        if (x < 0 || y < 0 || z < 0 || x >= ANumNodesX || y >= ANumNodesY || z >= ANumNodesZ)
            return true;
        return AVisible[std::size_t(x + std::int64_t(ANumNodesX) * (y + std::int64_t(ANumNodesY) * z))] == 0;
    };
    // The node's own visibility is not tested. A node with no visible neighbour gets bits 1 to 6,
    // 2 + 4 + 8 + 16 + 32 + 64 = 126, which is AllNodeFaces.
    std::uint8_t bits = 0;
    if (open(AX - 1, AY, AZ))
        bits |= 1u << int(TqmCubeTopology::ctoWest);
    if (open(AX, AY + 1, AZ))
        bits |= 1u << int(TqmCubeTopology::ctoNorth);
    if (open(AX + 1, AY, AZ))
        bits |= 1u << int(TqmCubeTopology::ctoEast);
    if (open(AX, AY - 1, AZ))
        bits |= 1u << int(TqmCubeTopology::ctoSouth);
    if (open(AX, AY, AZ + 1))
        bits |= 1u << int(TqmCubeTopology::ctoUp);
    if (open(AX, AY, AZ - 1))
        bits |= 1u << int(TqmCubeTopology::ctoDown);
    return bits;
}
