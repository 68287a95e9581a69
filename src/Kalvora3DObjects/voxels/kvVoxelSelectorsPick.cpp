/*
 * Picks nodes of a 3D grid or voxels of a voxel model by their values and answers point and box
 * queries against the picks. UpdateSelection has to run before the queries: it rebuilds the list
 * of centres, the count and volume in the record, and the active box FActiveExtent. The base class
 * uses that box to narrow an extent, and the derived classes use it to turn down box queries
 * early. The grid selector then answers from the on/off grid held by its record, the voxel
 * selector from its list of picked voxels. Records after the first are not consulted.
 */
#include "kvVoxelSelectorsPick.h"

#include "dataset/kvDataSet.h"
#include "kvFormatSettings.h"
#include "kvGridEditor.h"
#include "kvObject.h"
#include "kvVoxelEditParams.h"
#include "kvVoxels.h"
#include "qmGrid.h"
#include "qmVoxels.h"

#include <algorithm>
#include <cmath>

namespace {

// Holds the one marker shared by all grid selectors. As a local static it is constructed on first
// use, so it can be set or read at any point of program start; until one is set it tests false and
// UpdateSelection works without the profile.
TekVoxelSelectorGrid3Ds::TProfileMarker &ProfileMarker()
{
    static TekVoxelSelectorGrid3Ds::TProfileMarker marker;
    return marker;
}

// Both boxes have a positive overlap in X, Y and Z.
bool BoxesOverlap(const TqmExtent &A, const TqmExtent &B)
{
    // The comparisons are strict, so boxes that share just a face do not overlap: with X from 0 to
    // 10 and from 10 to 20, the test 10 < 10 fails. A box that is flat along an axis still passes
    // there when it lies strictly between the other's limits.
    return A.MinX() < B.MaxX() && B.MinX() < A.MaxX() && A.MinY() < B.MaxY() && B.MinY() < A.MaxY()
           && A.MinZ() < B.MaxZ() && B.MinZ() < A.MaxZ();
}

} // namespace

// ---------------------------------------------------------------- shared

bool TekVoxelSelectorPick::RecordActive() const
{
    return Params() && Params()->Count() > 0 && Params()->GetItem(0)->Active;
}

// Intersects the caller's extent with the active box, axis by axis: X from 0 to 100 against picks
// from 40 to 60 becomes 40 to 60. Without an active record or a populated box the extent stays as
// it came, so an empty selection does not narrow it.
void TekVoxelSelectorPick::LimitExtent(TqmExtent &AExtent)
{
    if (!RecordActive() || !FActiveExtent.Populated3D())
        return;
    AExtent.SetMinX(std::max(AExtent.MinX(), FActiveExtent.MinX()));
    AExtent.SetMinY(std::max(AExtent.MinY(), FActiveExtent.MinY()));
    AExtent.SetMinZ(std::max(AExtent.MinZ(), FActiveExtent.MinZ()));
    AExtent.SetMaxX(std::min(AExtent.MaxX(), FActiveExtent.MaxX()));
    AExtent.SetMaxY(std::min(AExtent.MaxY(), FActiveExtent.MaxY()));
    AExtent.SetMaxZ(std::min(AExtent.MaxZ(), FActiveExtent.MaxZ()));
}

void TekVoxelSelectorPick::ExtentOverlapAll(const TqmExtent &AExtent, bool &AOverlapAll, bool &AIntersects)
{
    // Both answers mean that the box touches a picked cell or voxel.
    bool touches = false;
    // The query needs its own flag that starts false. ExtentIntersects returns at once when its
    // flag is already true, so handing it AIntersects could report an overlap that was never
    // tested.
    ExtentIntersects(AExtent, touches);
    // AIntersects is raised but never lowered, which keeps a hit found earlier by the caller;
    // AOverlapAll is overwritten.
    if (touches)
        AIntersects = true;
    AOverlapAll = touches;
}

// ---------------------------------------------------------------- 3D grid nodes

TekVoxelSelectorGrid3Ds::TekVoxelSelectorGrid3Ds(TekKvVoxelEditParams &AEditParams)
    : TekVoxelSelectorPick(&AEditParams.SelectorParamsGrid3Ds()), FEditParams(AEditParams)
{
}

void TekVoxelSelectorGrid3Ds::SetProfileMarker(TProfileMarker AMarker)
{
    ProfileMarker() = std::move(AMarker);
}

// Gives null when there is no record or the first one is of another type, so callers must test the
// result.
TekVoxelSelectorParamGrid3D *TekVoxelSelectorGrid3Ds::Param() const
{
    return Params() && Params()->Count() > 0 ? dynamic_cast<TekVoxelSelectorParamGrid3D *>(Params()->GetItem(0))
                                             : nullptr;
}

void TekVoxelSelectorGrid3Ds::UpdateSelection()
{
    // Old results go first, so every early return below leaves an empty selection rather than a
    // stale one.
    FCentres.clear();
    FActiveExtent = TqmExtent();
    FGrid = nullptr;
    TekVoxelSelectorParamGrid3D *p = Param();
    if (!p)
        return;
    auto *source = dynamic_cast<IekKvGridObject *>(p->SrcGrid3D);
    const TGrid *g = source ? source->EditGrid() : nullptr;
    p->SelectedCount = 0;
    p->SelectedVolume = 0;
    if (!p->Active || !g || g->Empty() || !g->HasValues()) {
        p->ClearOnOffGrid();
        return;
    }
    FGrid = g;
    // The on/off grid has a byte per node of the source grid. A value above 1 marks a picked node;
    // 0 and 1 do not.
    TGrid &onOff = p->OnOffGrid();
    onOff.InitGrid(*g, TGridValueType::gvtByte);
    onOff.Fill(0);
    const TekKvGrid3DEyeDropSettings &s = p->EyeDropSettings();
    bool go = true;
    // Without a usable profile every node starts at 1; otherwise the marker fills the grid and its
    // result decides whether the value selection runs. Starting from 1 alone picks nothing: a mode
    // other than 1 or 2, or a seed index outside the grid, leaves the selection empty.
    if (!s.UseProfile || !FEditParams.EditedProfile || !FEditParams.EditedProfileChart || !ProfileMarker())
        onOff.Fill(1);
    else
        go = ProfileMarker()(FEditParams.EditedProfileChart, p->SrcGrid3D, onOff);
    if (go) {
        if (s.EyeDropMode == 1)
            g->SelectNodesValue(onOff, s.ValueMin, s.ValueMax);
        else if (s.EyeDropMode == 2 && g->NodeIndexValid(s.SeedIndexX, s.SeedIndexY, s.SeedIndexZ))
            g->SelectNodesRegionGrow(onOff, s.ValueMin, s.ValueMax, s.SeedIndexX, s.SeedIndexY, s.SeedIndexZ,
                                     TGrid::TRegionGrowMode(std::clamp(s.GrowMode, 0, 2)));
    }
    const std::uint8_t *b = onOff.ValuesByte();
    const double cell = onOff.NodeSpacingX() * onOff.NodeSpacingY() * onOff.NodeSpacingZ();
    TqmExtent e;
    e.MinMaxInit3D();
    std::int64_t n = 0;
    // The running index n follows the byte array with X fastest, then Y, then Z, and advances in
    // the loop header so that skipped nodes count too. In a grid of 4 x 3 nodes per layer, node
    // (1, 2, 1) is at 1 x 12 + 2 x 4 + 1 = 21.
    for (int k = 0; k < g->NumNodesZ(); ++k)
        for (int j = 0; j < g->NumNodesY(); ++j)
            for (int i = 0; i < g->NumNodesX(); ++i, ++n) {
                if (b[n] <= 1)
                    continue;
                const TCoordXYZ c{g->CellMidX(i), g->CellMidY(j), g->CellMidZ(k)};
                FCentres.push_back(c);
                e.ExpandToContain(c.X, c.Y, c.Z);
                ++p->SelectedCount;
                p->SelectedVolume += cell;
            }
    // With no picks the box still has its starting limits, so FActiveExtent keeps its empty state.
    // Otherwise it is built from node centres, not cell edges.
    if (p->SelectedCount > 0) {
        e.MinMaxFinalize3D();
        FActiveExtent = e;
    }
}

void TekVoxelSelectorGrid3Ds::GetStatusText(QStringList &AStrings) const
{
    TekVoxelSelectorParamGrid3D *p = Param();
    if (!p || !p->Active || !p->SrcGrid3D)
        return;
    AStrings << QStringLiteral("3D Grid:         ") + p->SrcGrid3D->DisplayName();
    AStrings << QStringLiteral("Selected nodes:  ") + QString::number(p->SelectedCount);
    AStrings << QStringLiteral("Selected volume: ") + FloatToStrGeneral(p->SelectedVolume);
}

void TekVoxelSelectorGrid3Ds::PointInside(double AEasting, double ANorthing, double AElevation, bool &AInside)
{
    TekVoxelSelectorParamGrid3D *p = Param();
    if (!p || !p->Active)
        return; // leaves the answer as it came (true)
    // An active record decides the answer itself: with an empty on/off grid no point is inside.
    AInside = false;
    TGrid &onOff = p->OnOffGrid();
    if (onOff.Empty() || !onOff.ValuesByte())
        return;
    // The index is truncated towards zero: a point up to one cell below the
    // first cell would otherwise count as inside it.
    if (AEasting < onOff.CellsLeft() || ANorthing < onOff.CellsBottom() || AElevation < onOff.CellsFloor())
        return;
    const int i = onOff.GetValueColumn(AEasting), j = onOff.GetValueRow(ANorthing), k = onOff.GetValueLayer(AElevation);
    // The index check must come first, as points beyond the last cell can give indices outside the
    // grid.
    AInside = onOff.NodeIndexValid(i, j, k) && onOff.GetValue(i, j, k) > 1;
}

void TekVoxelSelectorGrid3Ds::ExtentIntersects(const TqmExtent &AExtent, bool &AIntersects)
{
    if (AIntersects)
        return;
    TekVoxelSelectorParamGrid3D *p = Param();
    if (!p || !p->Active || !FActiveExtent.Populated3D() || !BoxesOverlap(FActiveExtent, AExtent))
        return;
    TGrid &g = p->OnOffGrid();
    if (g.Empty() || !g.ValuesByte())
        return;
    // The active box gives the index range to scan, widened by one cell on both sides and clamped
    // to the grid. If its limits fall in columns 3 and 5 of a 6-column grid, columns 2 to 5 are
    // scanned.
    const int i0 = std::max(g.GetValueColumn(FActiveExtent.MinX()) - 1, 0);
    const int i1 = std::min(g.GetValueColumn(FActiveExtent.MaxX()) + 1, g.NumNodesX() - 1);
    const int j0 = std::max(g.GetValueRow(FActiveExtent.MinY()) - 1, 0);
    const int j1 = std::min(g.GetValueRow(FActiveExtent.MaxY()) + 1, g.NumNodesY() - 1);
    const int k0 = std::max(g.GetValueLayer(FActiveExtent.MinZ()) - 1, 0);
    const int k1 = std::min(g.GetValueLayer(FActiveExtent.MaxZ()) + 1, g.NumNodesZ() - 1);
    for (int k = k0; k <= k1; ++k) {
        // Layers and rows that miss the box are dropped before their nodes are read.
        if (!(g.CellFloor(k) < AExtent.MaxZ() && AExtent.MinZ() < g.CellCeil(k)))
            continue;
        for (int j = j0; j <= j1; ++j) {
            if (!(g.CellBottom(j) < AExtent.MaxY() && AExtent.MinY() < g.CellTop(j)))
                continue;
            for (int i = i0; i <= i1; ++i)
                if (g.GetValue(i, j, k) > 1 && g.CellLeft(i) < AExtent.MaxX() && AExtent.MinX() < g.CellRight(i)) {
                    AIntersects = true;
                    return;
                }
        }
    }
}

// ---------------------------------------------------------------- voxels

TekVoxelSelectorVoxels::TekVoxelSelectorVoxels(TekKvVoxelEditParams &AEditParams)
    : TekVoxelSelectorPick(&AEditParams.SelectorParamsVoxels())
{
}

TekVoxelSelectorParamVoxels *TekVoxelSelectorVoxels::Param() const
{
    return Params() && Params()->Count() > 0 ? dynamic_cast<TekVoxelSelectorParamVoxels *>(Params()->GetItem(0))
                                             : nullptr;
}

void TekVoxelSelectorVoxels::UpdateSelection()
{
    FCentres.clear();
    FVoxels.clear();
    FActiveExtent = TqmExtent();
    TekVoxelSelectorParamVoxels *p = Param();
    if (!p)
        return;
    p->SelectedCount = 0;
    p->SelectedVolume = 0;
    const TekKvVoxelsEyeDropSettings &s = p->EyeDropSettings();
    auto *model = static_cast<TekKvVoxels *>(s.SrcVoxels);
    if (!p->Active || !model)
        return;
    TqmVoxels &vox = model->Voxels();
    TClientDataSet *ds = vox.ClientDataset();
    if (!ds)
        return;
    // An unknown field name, or a field that is neither integer nor floating point, ends with an
    // empty selection.
    const int field = ds->FindFieldIndex(s.FieldName);
    if (field < 0)
        return;
    const TFieldType type = ds->FieldDefs()[std::size_t(field)].DataType;
    const bool isInt = kv::fieldtypes::Integers.contains(type);
    if (!isInt && !kv::fieldtypes::Floats.contains(type))
        return;
    // Half to the even neighbour.
    const qint64 wanted = qint64(std::nearbyint(s.Value));
    TqmExtent e;
    e.MinMaxInit3D();
    const TqmVoxelDict &dict = vox.VoxelDict();
    for (int n = 0; n < dict.Count(); ++n) {
        TqmVoxel *v = dict.Items(n);
        // The record must be activated before the field is read: the dataset calls name no voxel
        // and work on the current record. Voxels without a record or with a null value are not
        // picked.
        if (!v || !vox.ActivateVoxelRecord(v->ID()) || ds->IsNull(field))
            continue;
        // Integer fields must equal the rounded Value and ignore the range; float fields use the
        // range, both ends included. A Value of 2.5 rounds to 2 in the default rounding mode, so
        // an integer 3 does not match.
        const bool match = isInt ? ds->AsLargeInt(field) == wanted
                                 : (ds->AsFloat(field) >= s.ValueMin && ds->AsFloat(field) <= s.ValueMax);
        if (!match)
            continue;
        // These are the dictionary's own pointers, not copies, so the selection must be rebuilt
        // before further queries once voxels have been removed from the model.
        FVoxels.push_back(v);
        ++p->SelectedCount;
        p->SelectedVolume += v->DX() * v->DY() * v->DZ();
        // Takes in the whole voxel, not just its centre, so the active box encloses all picked
        // voxels.
        e.ExpandToContain(&v->Extent());
        FCentres.push_back(TCoordXYZ{v->X(), v->Y(), v->Z()});
    }
    if (!FVoxels.empty()) {
        e.MinMaxFinalize3D();
        FActiveExtent = e;
    }
}

// Reports the totals stored by the last UpdateSelection and recomputes nothing.
void TekVoxelSelectorVoxels::GetStatusText(QStringList &AStrings) const
{
    TekVoxelSelectorParamVoxels *p = Param();
    if (!p || !p->Active || !p->EyeDropSettings().SrcVoxels)
        return;
    AStrings << QStringLiteral("Voxels:          ")
                    + static_cast<TekKvVoxels *>(p->EyeDropSettings().SrcVoxels)->DisplayName();
    AStrings << QStringLiteral("Selected voxels: ") + QString::number(p->SelectedCount);
    AStrings << QStringLiteral("Selected volume: ") + FloatToStrGeneral(p->SelectedVolume);
}

void TekVoxelSelectorVoxels::PointInside(double AEasting, double ANorthing, double AElevation, bool &AInside)
{
    TekVoxelSelectorParamVoxels *p = Param();
    if (!p || !p->Active)
        return;
    AInside = false;
    // The active box spares points far from the picks the linear walk over all picked voxels.
    if (!FActiveExtent.PointWithin(AEasting, ANorthing, AElevation, false))
        return;
    for (const TqmVoxel *v : FVoxels)
        if (v->Extent().PointWithin(AEasting, ANorthing, AElevation, false)) {
            AInside = true;
            return;
        }
}

void TekVoxelSelectorVoxels::ExtentIntersects(const TqmExtent &AExtent, bool &AIntersects)
{
    // A hit already reported by the caller stands, and the scan is saved.
    if (AIntersects)
        return;
    TekVoxelSelectorParamVoxels *p = Param();
    if (!p || !p->Active || !FActiveExtent.Populated3D() || !BoxesOverlap(FActiveExtent, AExtent))
        return;
    for (const TqmVoxel *v : FVoxels)
        if (BoxesOverlap(v->Extent(), AExtent)) {
            AIntersects = true;
            return;
        }
}
