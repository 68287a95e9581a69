/*
 * Cuts a voxel model with the vertical plane under each profile segment and draws every voxel it
 * meets as a rectangle. Each rectangle carries its voxel's ID as text, and GetVoxel turns a
 * rectangle's index back into the voxel through that ID. Clicks, the mouse status and recolouring
 * after a selection change all go that way. While the model is being edited, left clicks on the
 * chart are handed to its selector tools. Colours and symbols are looked up only while a
 * TProviderScope keeps the material's provider running.
 */
#include "kvProfileSeriesVoxels.h"

#include "kvFenceProfile.h"
#include "kvLog.h"
#include "kvProfileChartCore.h"
#include "kvGrid3D.h"
#include "kvProfileSeriesGrid3D.h"
#include "kvVoxels.h"
#include "qmMath.h"
#include "qmSymbols.h"
#include "qmTypes.h"
#include "qmVoxels.h"

#include <algorithm>
#include <cmath>

namespace {

// Starts the material's lookups and stops them on leaving the scope.
class TProviderScope
{
public:
    explicit TProviderScope(TekKvVoxelMaterial &AMaterial) : FMaterial(AMaterial) { FMaterial.InitProvider(); }
    ~TProviderScope() { FMaterial.StopProvider(); }
    TProviderScope(const TProviderScope &) = delete;
    TProviderScope &operator=(const TProviderScope &) = delete;

private:
    // Held by reference, so the material has to outlive the scope.
    TekKvVoxelMaterial &FMaterial;
};

} // namespace

void TekKvProfileSeriesVoxels::SetKvObject(TekKvObject *AObject)
{
    TekKvProfileSeries::SetKvObject(AObject);
    FKvVoxels = dynamic_cast<TekKvVoxels *>(AObject);
}

TekChartSeriesVoxels *TekKvProfileSeriesVoxels::CellSeries() const
{
    return ChartSeriesList().Count() > 0 ? dynamic_cast<TekChartSeriesVoxels *>(ChartSeriesList().Items(0)) : nullptr;
}

// FKvVoxels must be set, and the caller must have a provider scope open on NodeCubeMaterial, as
// UpdateSeries and VoxelSelectionChanged do. Selection wins over the material's own colour.
TColor TekKvProfileSeriesVoxels::VoxelColor(const TqmVoxel &AVoxel) const
{
    if (AVoxel.Selected())
        return FKvVoxels->Edit_Params().SelectedColor;
    return FKvVoxels->NodeCubeMaterial().ProvideColor(AVoxel.ID());
}

void TekKvProfileSeriesVoxels::UpdateSeries()
{
    // Dropped first, because the voxel may no longer exist when the cells are rebuilt.
    ClickedVoxel = nullptr;
    TekChartSeriesVoxels *cells = CellSeries();
    if (cells)
        cells->Clear();
    else {
        auto made = std::make_unique<TekChartSeriesVoxels>(this);
        made->KvVoxels = FKvVoxels;
        made->Title = FKvVoxels ? FKvVoxels->DisplayName() : ObjectName();
        cells = ChartSeriesList().Add(std::move(made));
    }
    if (!FKvVoxels)
        return;
    cells->OutlineColor = FKvVoxels->ProNodesOutline ? FKvVoxels->ProNodesOutlineColor : clNone;
    cells->OutlineWidth = FKvVoxels->ProNodesOutlineWidth;
    // Opacity is a fraction and transparency a percentage: 0.7 becomes 30. An opacity outside 0 to
    // 1 is held to the ends, so 1.2 gives 0 and not -20.
    cells->Transparency = std::clamp(int(std::lround(100 - FKvVoxels->ProNodesOpacity * 100)), 0, 100);
    TqmVoxels &voxels = FKvVoxels->Voxels();
    if (!Profile || !voxels.RootNode())
        return;
    const double fill = FKvVoxels->ProNodesPercentFill / 100;
    const double shift = XShift();
    for (const TekKvFenceSegment *seg : Segments()) {
        // Sorted, so that a segment whose bottom and top are swapped still spans a proper plane.
        const double bottom = std::min(seg->Bottom(), seg->Top()), top = std::max(seg->Bottom(), seg->Top());
        const TqmCoord lo1(seg->BeginX(), seg->BeginY(), bottom, 0), lo2(seg->EndX(), seg->EndY(), bottom, 0);
        const TqmCoord up1(seg->BeginX(), seg->BeginY(), top, 0), up2(seg->EndX(), seg->EndY(), top, 0);
        // A fresh dictionary for each segment, so a voxel crossed by two segments at a bend gets a
        // rectangle for each part.
        TqmVoxelDict found(false);
        voxels.QueryVoxelsV_VerticalPlane(found, voxels.RootNode(), lo1, lo2, up1, up2);
        if (found.Count() == 0)
            continue;
        TProviderScope provider(FKvVoxels->NodeCubeMaterial());
        const TqmLineXY line{TCoordDblXY{seg->BeginX(), seg->BeginY()}, TCoordDblXY{seg->EndX(), seg->EndY()}};
        found.ForEach([&](TqmVoxel *v) {
            const TqmExtent &ext = v->Extent();
            TqmLineXY inside{};
            bool clipped = false;
            ClipLineToExtent(line, ext, inside, clipped);
            // A segment lying wholly inside a voxel crosses none of its sides and so may not count
            // as clipped; this test keeps it. A voxel that is neither clipped nor holds both ends
            // is skipped.
            const bool whole = ext.PointWithin(line.Point1.X, line.Point1.Y, false)
                               && ext.PointWithin(line.Point2.X, line.Point2.Y, false);
            if (!clipped && !whole)
                return;
            // Distances are taken from the segment's begin and moved to the whole profile. If the
            // segment begins at 200 and the voxel is entered after 30 and left after 40, the cut
            // runs from 230 to 240, less the shift.
            const double x1 = seg->BeginOnFence()
                              + std::hypot(inside.Point1.X - line.Point1.X, inside.Point1.Y - line.Point1.Y) - shift;
            const double x2 = seg->BeginOnFence()
                              + std::hypot(inside.Point2.X - line.Point1.X, inside.Point2.Y - line.Point1.Y) - shift;
            const double cx = (x1 + x2) / 2, cz = ext.MidZ();
            // Shrinks the cut about its centre in both directions: with a fill of 0.8, a cut from
            // 100 to 110 is drawn from 101 to 109. The absolute value allows for clipped end
            // points in reverse order.
            const double hw = std::abs(x2 - x1) / 2 * fill, hh = ext.Depth() / 2 * fill;
            cells->AddRect(cx - hw, cz - hh, cx + hw, cz + hh, VoxelColor(*v), QString::number(v->ID()));
        });
    }
}

// Gives null for a series of another kind, an index out of range (such as -1 for no cell), or text
// that is not a valid ID, so callers have to test the result.
TqmVoxel *TekKvProfileSeriesVoxels::GetVoxel(int AValueIndex, const TekChartSeries *AChartSeries) const
{
    const auto *cells = dynamic_cast<const TekChartSeriesVoxels *>(AChartSeries);
    if (!cells || !FKvVoxels || AValueIndex < 0 || AValueIndex >= cells->Count())
        return nullptr;
    bool ok = false;
    const qulonglong id = cells->PolygonID(AValueIndex).toULongLong(&ok);
    // Checked before the ID is narrowed to 32 bits; otherwise 4294967296 would wrap to 0 and find
    // a different voxel.
    if (!ok || id > 0xFFFFFFFFull)
        return nullptr;
    return FKvVoxels->Voxels().VoxelDict().GetVoxel(std::uint32_t(id));
}

// Selecting voxels changes colours but not shapes, so the rectangles are recoloured in place
// without querying the voxels again. A rectangle whose voxel is no longer found keeps its old
// colour.
void TekKvProfileSeriesVoxels::VoxelSelectionChanged(const TekKvVoxels *AKvVoxels)
{
    TekChartSeriesVoxels *cells = CellSeries();
    if (!FKvVoxels || AKvVoxels != FKvVoxels || !cells || cells->Count() == 0)
        return;
    TProviderScope provider(FKvVoxels->NodeCubeMaterial());
    for (int i = 0; i < cells->Count(); ++i)
        if (const TqmVoxel *v = GetVoxel(i, cells))
            cells->SetPolygonColor(i, VoxelColor(*v));
    if (ProfileChart)
        ProfileChart->InvalidateChart();
}

void TekKvProfileSeriesVoxels::SeriesMouseDown(TekChartSeries *ASeries, int AValueIndex, Qt::MouseButton,
                                               Qt::KeyboardModifiers, int, int)
{
    // Becomes null when the click hit no cell, so ShowInfo then does nothing.
    ClickedVoxel = GetVoxel(AValueIndex, ASeries);
}

// The editing tools always act on this builder's voxels, but the eye droppers take their source
// from the series under the mouse, which can belong to another object. If that series is not of
// the kind the tool needs, the click has no effect.
void TekKvProfileSeriesVoxels::ChartMouseDown(Qt::MouseButton AButton, Qt::KeyboardModifiers, int, int, double,
                                              double AElevation)
{
    if (AButton != Qt::LeftButton || !ProfileChart || !FKvVoxels || !FKvVoxels->Editing() || FKvVoxels->EditingPaused())
        return;
    using T = TekKvProfileChartCore::TEditTool;
    const double e = ProfileChart->MouseEasting, n = ProfileChart->MouseNorthing;
    switch (ProfileChart->EditTool) {
    case T::etVoxelMoveFreeform: FKvVoxels->Edit_SelectorFreeformFileMoveTo(e, n, AElevation); break;
    case T::etVoxelEyeDropperGrid:
        if (auto *grids = dynamic_cast<TekKvProfileSeriesGrid3D *>(ProfileChart->MouseProfileSeries());
            grids && grids->KvGrid3D()) {
            // The profile and chart are stored before the editor is opened, so it can already find
            // them in the parameters.
            FKvVoxels->Edit_Params().EditedProfile = Profile;
            FKvVoxels->Edit_Params().EditedProfileChart = ProfileChart;
            FKvVoxels->Edit_SelectorGrid3DsShowEditor(grids->KvGrid3D(), e, n, AElevation);
        }
        break;
    case T::etVoxelEyeDropperVoxels:
        if (auto *voxels = dynamic_cast<TekKvProfileSeriesVoxels *>(ProfileChart->MouseProfileSeries());
            voxels && voxels->KvVoxels()) {
            FKvVoxels->Edit_Params().EditedProfile = Profile;
            FKvVoxels->Edit_Params().EditedProfileChart = ProfileChart;
            FKvVoxels->Edit_SelectorVoxelsShowEditor(voxels->KvVoxels(), e, n, AElevation);
        }
        break;
    default: break;
    }
}

void TekKvProfileSeriesVoxels::ShowMouseStatus()
{
    if (!IsBelowMouse || !ProfileChart || !FKvVoxels)
        return;
    // Cleared before the tests below, so that leaving early does not keep the voxel of an earlier
    // mouse position.
    ProfileChart->MouseObject = nullptr;
    const TekChartSeries *s = ProfileChart->MouseChartSeries();
    if (!s || s != CellSeries() || ProfileChart->MouseValueIndex() == -1)
        return;
    TqmVoxel *v = GetVoxel(ProfileChart->MouseValueIndex(), s);
    ProfileChart->MouseObject = v;
    if (!v)
        return;
    QString text = ProfileChart->GetMouseCoordString() + QStringLiteral("  ") + FKvVoxels->DisplayName();
    // The symbol comes from VoxelCubeMaterial, whereas the rectangles take their colours from
    // NodeCubeMaterial, so this lookup needs a provider scope of its own.
    TekKvVoxelMaterial &material = FKvVoxels->VoxelCubeMaterial();
    if (material.MaterialMode == TekVoxelMaterialMode::mmSymbols) {
        TProviderScope provider(material);
        // Without a symbol for this ID, the status shows just the coordinates and the model's
        // name.
        if (const TqmSymbol *symbol = material.ProvideSymbol(v->ID()))
            text += QStringLiteral(": ")
                    + symbol->GetLegendText(
                        {TqmSymbolFieldType::sftValue, TqmSymbolFieldType::sftCode, TqmSymbolFieldType::sftText});
    }
    ShowStatusText(text);
}

void TekKvProfileSeriesVoxels::ShowInfo()
{
    // ClickedVoxel is a plain pointer that is reset only by an update or another click, so it must
    // not outlive a change to the voxels without an update.
    if (FKvVoxels && ClickedVoxel)
        FKvVoxels->ShowInfo(ClickedVoxel);
}

int TekKvProfileSeriesVoxels::SeriesOrderGroup(const TekChartSeries *, const TekKvObject *) const
{
    // The same group whether or not these voxels are being edited.
    return 3;
}
