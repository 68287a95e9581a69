/*
 * Cuts a 3D grid along the profile line into coloured rectangles and passes mouse actions on the
 * chart to the grid editor. UpdateSeries fills the cell series in list slot 0 and ends in
 * Grid3DPreviewChanged, which keeps the points of pending node edits in slot 1, so the cell series
 * has to exist first. Mouse handlers ask EditingThis before they move the editor's shape or pick a
 * value, and work from the mouse position held by the chart. MarkBand goes the other way: it walks
 * the grid's cells and marks those close enough to the profile. Chart distances are the position
 * on the fence minus XShift.
 */
#include "kvProfileSeriesGrid3D.h"

#include "kvFormatSettings.h"
#include "kvFenceGeometry.h"
#include "kvFenceProfile.h"
#include "kvGrid3D.h"
#include "kvGridEditorSettings.h"
#include "kvODVModels.h"
#include "kvProfileChartCore.h"
#include "kvProfileSeriesStacks.h"
#include "kvSceneUi.h"
#include "kvWells.h"
#include "qmColorScale.h"
#include "qmGrid.h"
#include "qmMath.h"
#include "qmSymbols.h"
#include "qmTypes.h"

#include <algorithm>
#include <cmath>

namespace {

// The elevation of layer AZ (a grid of one layer keeps its own elevation).
double LayerZ(const TGrid &AGrid, int AZ)
{
    // With a MinZ of 10 and a spacing of 2, layer 3 lies at 16; with a spacing of 0 every index
    // gives MinZ.
    return AGrid.MinZ() + AZ * AGrid.NodeSpacingZ();
}

// Turns a computed index into one from 0 to ACount - 1; ACount must be at least 1. With 10 nodes,
// -3 gives 0, 4 stays 4 and 25 gives 9.
int ClampIndex(double AIndex, int ACount)
{
    // The negated test also catches NaN, which compares false with everything.
    if (!(AIndex > 0))
        return 0;
    // The limit is applied while the value is still a double, because converting an infinite or
    // huge double to int is undefined.
    return int(std::min<double>(AIndex, ACount - 1));
}

} // namespace

void TekKvProfileSeriesGrid3D::SetKvObject(TekKvObject *AObject)
{
    TekKvProfileSeries::SetKvObject(AObject);
    // An object of another type leaves the pointer null, and the drawing and mouse methods then do
    // nothing with a grid.
    FKvGrid3D = dynamic_cast<TekKvGrid3D *>(AObject);
}

// Relies on the cells being the first series added; UpdateSeries empties that series but leaves it
// in the list, so the slots do not shift.
TekChartSeriesGrid3D *TekKvProfileSeriesGrid3D::CellSeries() const
{
    return ChartSeriesList().Count() > 0 ? dynamic_cast<TekChartSeriesGrid3D *>(ChartSeriesList().Items(0)) : nullptr;
}

TekChartSeriesLine *TekKvProfileSeriesGrid3D::PreviewSeries() const
{
    return ChartSeriesList().Count() > 1 ? dynamic_cast<TekChartSeriesLine *>(ChartSeriesList().Items(1)) : nullptr;
}

// An opacity of 0.25 gives a transparency of 75. UpdateSeries clamps the result to 0..100 before
// using it.
int TekKvProfileSeriesGrid3D::GetTransparency()
{
    return FKvGrid3D ? int(std::lround(100 - FKvGrid3D->ProOpacity * 100)) : 0;
}

void TekKvProfileSeriesGrid3D::UpdateSeries()
{
    TekChartSeriesGrid3D *cells = CellSeries();
    // Reusing the series keeps the preview behind it at slot 1.
    if (cells)
        cells->Clear();
    else {
        auto made = std::make_unique<TekChartSeriesGrid3D>(this);
        made->KvGrid3D = FKvGrid3D;
        made->Title = FKvGrid3D ? FKvGrid3D->DisplayName() : ObjectName();
        made->OutlineColor = clNone;
        cells = ChartSeriesList().Add(std::move(made));
    }
    if (!FKvGrid3D)
        return;
    cells->Transparency = std::clamp(GetTransparency(), 0, 100);
    TGrid *grid = FKvGrid3D->Grid();
    // Without values or a profile the cells stay empty, but the preview still has to be brought up
    // to date.
    if (!grid || grid->Empty() || !grid->HasValues() || !Profile) {
        Grid3DPreviewChanged(FKvGrid3D);
        return;
    }
    const TGrid &g = *grid;
    const double a = g.NodeSpacingX();
    const double fill = FKvGrid3D->ProPercentFill / 100;
    // Slightly more than half a spacing, because the real step rarely equals the spacing. At full
    // fill and a spacing of 10 a cell is 10.8 wide; a segment of 104 is cut into 10 steps of 10.4,
    // and the surplus closes the gap.
    const double halfW = fill * (a / 2 + a / 25);
    // A grid of one layer has no Z spacing: its cells are drawn square.
    const double dz = g.NodeSpacingZ() > 0 ? g.NodeSpacingZ() : a;
    // Layers need no surplus: with a spacing of 2 and full fill, each cell reaches 1 up and 1 down
    // and meets its neighbours exactly.
    const double halfH = fill * dz / 2;
    const int layers = std::max(g.NumNodesZ(), 1);
    const double shift = XShift();
    const bool discrete = FKvGrid3D->Discrete();
    const bool single = FKvGrid3D->ColorModeNodePoints == TekKvGrid3DColorMode::gcmSingleColor;
    const TqmColorScale *scale = FKvGrid3D->ColorScale();
    const TqmSymbols *symbols = FKvGrid3D->Symbols();
    // Layer elevations are the same for every column, so they are worked out once before the
    // loops.
    std::vector<double> zs(std::size_t(layers), 0.0);
    for (int k = 0; k < layers; ++k)
        zs[std::size_t(k)] = LayerZ(g, k);
    for (const TekKvFenceSegment *seg : Segments()) {
        const double length = seg->LengthSegment();
        // Must come before the division below; written as negations, the tests reject NaN as well.
        if (!(a > 0) || !(length > 0))
            continue;
        const double steps = std::nearbyint(length / a);
        // A segment of 4 with a spacing of 10 rounds to zero steps and draws nothing. The finite
        // test protects the integer conversion that follows.
        if (!(steps >= 1) || !std::isfinite(steps))
            continue;
        const std::int64_t n = std::int64_t(steps);
        const double bx = seg->BeginX(), by = seg->BeginY();
        const double stepX = (seg->EndX() - bx) / double(n), stepY = (seg->EndY() - by) / double(n);
        cells->Reserve(cells->Count() + int(n + 1) * layers, 0);
        // Column by column: each step is one (x, y) position cut through
        // every layer; only those cells are read.
        for (std::int64_t j = 0; j <= n; ++j) {
            // Samples sit in the middle of a step: from 0 with steps of 10, the first three
            // columns fall at 5, 15 and 25.
            const double e = bx + double(j) * stepX + stepX / 2;
            const double north = by + double(j) * stepY + stepY / 2;
            // Profile lines may run past the grid, and columns outside its extent are left out
            // before any layer is read.
            if (e < g.MinX() || e > g.MaxX() || north < g.MinY() || north > g.MaxY())
                continue;
            // The distance is measured from the segment's begin and added to where that begin lies
            // on the whole fence, so segments follow one another on the axis.
            const double x = seg->BeginOnFence() + std::hypot(e - bx, north - by) - shift;
            for (int k = 0; k < layers; ++k) {
                const double z = zs[std::size_t(k)];
                const double v = g.GetValueAt(e, north, z, false);
                if (g.IsBlankValue(v))
                    continue;
                // The grid's own visibility test has a say too, so a node hidden there leaves a
                // gap in the section.
                if (!FKvGrid3D->NodeIsVisible(e, north, z, v, true, true, true, false))
                    continue;
                TColor color;
                // Discrete values are symbol codes stored as doubles, so 2.6 is looked up as 3.
                // Without a symbol table the cells turn white.
                if (discrete)
                    color = symbols ? symbols->GetColor(std::int32_t(std::lround(v))) : clWhite;
                else if (single || !scale)
                    color = FKvGrid3D->ColorNodePoints;
                else
                    color = scale->GetColor(v);
                cells->AddRect(x - halfW, z - halfH, x + halfW, z + halfH, color);
            }
        }
    }
    // Comes last, since a preview made here has to land behind the cell series.
    Grid3DPreviewChanged(FKvGrid3D);
}

// Passes its own grid to get past the identity test. The points are removed if the scene has no
// edited object by then.
void TekKvProfileSeriesGrid3D::EditorStopping(TekKvObject *)
{
    Grid3DPreviewChanged(FKvGrid3D);
}

// Three cases follow from the scene's edited object: none clears the points, another object leaves
// them as they are, and this grid rebuilds them from its pending changes.
void TekKvProfileSeriesGrid3D::Grid3DPreviewChanged(TekKvGrid3D *AGrid3D)
{
    if (!FKvGrid3D || AGrid3D != FKvGrid3D)
        return;
    TekKvObject *edited = SceneUi() ? SceneUi()->EditedObject() : nullptr;
    TekChartSeriesLine *preview = PreviewSeries();
    if (!edited) {
        if (preview)
            preview->Clear();
        return;
    }
    if (edited != FKvGrid3D)
        return;
    if (preview)
        preview->Clear();
    else {
        // Appending yields slot 1 as long as the cell series is already in the list, so
        // UpdateSeries has to run before the first preview.
        auto made = std::make_unique<TekChartSeriesLine>(this);
        made->Title = FKvGrid3D->DisplayName();
        made->Color = 0xFFFF00;
        made->LineVisible = false;
        made->PointSize = 2;
        preview = ChartSeriesList().Add(std::move(made));
    }
    const TGrid *grid = FKvGrid3D->Grid();
    const TekEditNodeChanges *changes = FKvGrid3D->EditNodeChanges();
    if (!grid || !changes || !Profile)
        return;
    // Greatest distance from the line at which a changed node is shown: the orthogonal buffer, or
    // one X spacing to either side in the main chart.
    const double band = Orthogonal() ? Profile->OrthoBuffer() : grid->NodeSpacingX();
    const double shift = XShift();
    for (const TekKvFenceSegment *seg : Segments()) {
        // A segment without length has no direction to project on.
        if (!(seg->LengthSegment() > 0))
            continue;
        const TCoordDblXY b{seg->BeginX(), seg->BeginY()}, e{seg->EndX(), seg->EndY()};
        for (const TekEditNodeChange &c : changes->Data()) {
            TCoordDblXY foot{};
            bool onSegment = false;
            double dist = 0;
            ProjectPointOnLine(TCoordDblXY{c.NodeX, c.NodeY}, b, e, foot, onSegment, dist, 0.5);
            // A node is drawn at its foot on the segment and at its own elevation. If the segment
            // begins at 100 on the fence and the foot lies 25 further, the point goes to 125 minus
            // the shift. A node near a bend can match two segments and then gives two points.
            if (onSegment && std::abs(dist) < band)
                preview->AddXY(seg->BeginOnFence() + std::hypot(foot.X - b.X, foot.Y - b.Y) - shift, c.NodeZ);
        }
    }
}

void TekKvProfileSeriesGrid3D::ShowMouseStatus()
{
    if (!IsBelowMouse || !FKvGrid3D || !ProfileChart)
        return;
    // Set before the value is looked at, so the grid counts as the object under the mouse even
    // over a blank cell.
    ProfileChart->MouseObject = FKvGrid3D;
    const TGrid *grid = FKvGrid3D->Grid();
    if (!grid || grid->Empty() || !grid->HasValues())
        return;
    const double v =
        grid->GetValueAt(ProfileChart->MouseEasting, ProfileChart->MouseNorthing, ProfileChart->MouseElevation, true);
    const QString head = ProfileChart->GetMouseCoordString() + QStringLiteral("  ") + FKvGrid3D->DisplayName();
    // A discrete grid shows position and name even where no symbol is found; a continuous one
    // leaves the status text alone over a blank.
    if (FKvGrid3D->Discrete()) {
        QString text = head;
        // The finite test has to precede lround, which has no defined result for NaN or infinity.
        if (!grid->IsBlankValue(v) && std::isfinite(v) && FKvGrid3D->Symbols())
            if (const TqmSymbol *s = FKvGrid3D->Symbols()->GetSymbol(std::int32_t(std::lround(v))))
                text += QStringLiteral(": ")
                        + s->GetLegendText(
                            {TqmSymbolFieldType::sftValue, TqmSymbolFieldType::sftCode, TqmSymbolFieldType::sftText});
        ShowStatusText(text);
        return;
    }
    if (grid->IsBlankValue(v) || !std::isfinite(v))
        return;
    ShowStatusText(head + QStringLiteral(": ") + FloatToStrFixed(v, 1));
}

void TekKvProfileSeriesGrid3D::ShowInfo()
{
    if (FKvGrid3D)
        FKvGrid3D->ShowInfo();
}

// The mouse handlers call this first, which is why MoveShapeToMouse and PickFromBelowMouse use the
// grid and the chart without null tests. Paused editing counts as not editing.
bool TekKvProfileSeriesGrid3D::EditingThis() const
{
    return FKvGrid3D && ProfileChart && FKvGrid3D->Editing() && !FKvGrid3D->EditingPaused();
}

// The shape is moved before it is applied, so the edit lands at the current mouse position.
// UpdateSeries refreshes the preview itself, hence the separate call in the other branch.
void TekKvProfileSeriesGrid3D::MoveShapeToMouse(bool AApply)
{
    FKvGrid3D->EditMoveTo(ProfileChart->MouseEasting, ProfileChart->MouseNorthing, ProfileChart->MouseElevation);
    if (AApply) {
        FKvGrid3D->EditApply();
        // The cells show the applied values.
        UpdateSeries();
    } else {
        Grid3DPreviewChanged(FKvGrid3D);
    }
    ProfileChart->InvalidateChart();
}

void TekKvProfileSeriesGrid3D::PickFromBelowMouse()
{
    TekKvProfileSeries *below = ProfileChart->MouseProfileSeries();
    if (!below)
        return;
    const double e = ProfileChart->MouseEasting, n = ProfileChart->MouseNorthing, z = ProfileChart->MouseElevation;
    // The source grid decides what is picked: a symbol if that grid is discrete, else the number.
    // Blank cells pick nothing.
    if (auto *grids = dynamic_cast<TekKvProfileSeriesGrid3D *>(below)) {
        TekKvGrid3D *other = grids->KvGrid3D();
        const TGrid *grid = other ? other->Grid() : nullptr;
        if (!grid || grid->Empty() || !grid->HasValues())
            return;
        const double v = grid->GetValueAt(e, n, z, true);
        if (grid->IsBlankValue(v) || !std::isfinite(v))
            return;
        if (other->Discrete()) {
            if (const TqmSymbol *s =
                    other->Symbols() ? other->Symbols()->GetSymbol(std::int32_t(std::lround(v))) : nullptr)
                FKvGrid3D->EditPickSymbol(s);
        } else {
            FKvGrid3D->EditPickValue(v);
        }
        return;
    }
    if (auto *stacks = dynamic_cast<TekKvProfileSeriesCylinderStacks *>(below)) {
        if (!dynamic_cast<TekChartSeriesCylinderStack *>(ProfileChart->MouseChartSeries())
            || !ProfileChart->MouseObject)
            return;
        // The static_cast has no runtime check of its own; it rests on the test above that a
        // cylinder stack series lies under the mouse.
        const auto *layer = static_cast<const TekKvCylinderLayerInfo *>(ProfileChart->MouseObject);
        // Well layers carry a code that is looked up in the wells' own symbols, while ODV layers
        // hand over their Rho as a plain value.
        if (auto *wells = dynamic_cast<TekKvWells *>(stacks->KvCylinderStacks())) {
            if (const auto *w = dynamic_cast<const TekKvCylinderLayerWellInfo *>(layer))
                if (const TqmSymbol *s = wells->Symbols()->GetSymbol(w->Code()))
                    FKvGrid3D->EditPickSymbol(s);
        } else if (dynamic_cast<TekKvODVModels *>(stacks->KvCylinderStacks())) {
            if (const auto *m = dynamic_cast<const TekKvCylinderLayerODVInfo *>(layer))
                FKvGrid3D->EditPickValue(m->Rho);
        }
    }
}

void TekKvProfileSeriesGrid3D::ChartMouseDown(Qt::MouseButton AButton, Qt::KeyboardModifiers, int, int, double, double)
{
    if (AButton != Qt::LeftButton || !EditingThis())
        return;
    using T = TekKvProfileChartCore::TEditTool;
    switch (ProfileChart->EditTool) {
    case T::etGridMove: MoveShapeToMouse(false); break;
    case T::etGridMoveApply: MoveShapeToMouse(true); break;
    case T::etEyeDropper: PickFromBelowMouse(); break;
    case T::etGridEyeDropper:
        if (auto *grids = dynamic_cast<TekKvProfileSeriesGrid3D *>(ProfileChart->MouseProfileSeries());
            grids && grids->KvGrid3D()) {
            // Profile and chart are stored first, so they are in place when EditSelectNodes runs.
            // The grid passed to it is the one under the mouse, which may differ from the edited
            // one.
            FKvGrid3D->EditSettings()->EditedProfile = Profile;
            FKvGrid3D->EditSettings()->EditedProfileChart = ProfileChart;
            FKvGrid3D->EditSelectNodes(ProfileChart->MouseEasting, ProfileChart->MouseNorthing,
                                       ProfileChart->MouseElevation, grids->KvGrid3D());
        }
        break;
    default: break;
    }
}

// The state of the left button becomes the apply flag: hovering previews, dragging applies. The
// etGridMove tool reacts to presses alone.
void TekKvProfileSeriesGrid3D::ChartMouseMove()
{
    if (!EditingThis() || ProfileChart->EditTool != TekKvProfileChartCore::TEditTool::etGridMoveApply)
        return;
    MoveShapeToMouse(ProfileChart->MouseLeftDown);
}

int TekKvProfileSeriesGrid3D::SeriesOrderGroup(const TekChartSeries *, const TekKvObject *) const
{
    return 2;
}

bool TekKvProfileSeriesGrid3D::GetGrid3DProfile(TGrid *AOnOffGrid, int &AStartX, int &AStopX, int &AStartY, int &AStopY,
                                                int &AStartZ, int &AStopZ)
{
    // No polygon is used here, so the layers come from the profile's bottom and top.
    return MarkBand(FKvGrid3D ? FKvGrid3D->Grid() : nullptr, AOnOffGrid, nullptr, false, AStartX, AStopX, AStartY,
                    AStopY, AStartZ, AStopZ);
}

bool TekKvProfileSeriesGrid3D::GetGrid3DPolygon(const TGrid *AGrid, TGrid *AOnOffGrid, const TqmCoords *APolygon,
                                                int &AStartX, int &AStopX, int &AStartY, int &AStopY, int &AStartZ,
                                                int &AStopZ)
{
    // Takes the geometry from AGrid instead of the series' own grid; the buffer is still the one
    // of this series.
    return MarkBand(AGrid, AOnOffGrid, APolygon, true, AStartX, AStopX, AStartY, AStopY, AStartZ, AStopZ);
}

// Works in two stages: an index box around the fence nodes, then a distance test of each cell in
// the box against each segment. It writes nothing but ones, so marks already in AOnOffGrid remain.
bool TekKvProfileSeriesGrid3D::MarkBand(const TGrid *AGrid, TGrid *AOnOffGrid, const TqmCoords *APolygon,
                                        bool AUsePolygon, int &AStartX, int &AStopX, int &AStartY, int &AStopY,
                                        int &AStartZ, int &AStopZ)
{
    // Leaves before the index arguments are written, so after false they hold what the caller put
    // there.
    if (!Profile || Profile->FenceNodes()->Count() == 0 || !AGrid || !AOnOffGrid || AGrid->Empty())
        return false;
    const TGrid &g = *AGrid;
    const double buffer = TekKvProfileSeries::GetBuffer();
    // The index box uses the object's buffer also on the orthogonal chart.
    double objectBuffer = buffer;
    // Two widths are in play on the orthogonal chart: the object's own buffer sizes the box, while
    // GetBuffer still decides which cells are near enough.
    if (Orthogonal()) {
        TekKvBufferInfo *info = nullptr;
        int index = -1;
        if (KvObject())
            Profile->BufferInfosRead()->GetBufferInfo(KvObject(), info, index);
        objectBuffer = info ? info->Buffer() : Profile->GetDefaultBuffer();
    }
    double minE = INFINITY, maxE = -INFINITY, minN = INFINITY, maxN = -INFINITY;
    for (const TqmCoord *c : *Profile->FenceNodes()) {
        minE = std::min(minE, c->Easting());
        maxE = std::max(maxE, c->Easting());
        minN = std::min(minN, c->Northing());
        maxN = std::max(maxN, c->Northing());
    }
    double minZ = Profile->Bottom(), maxZ = Profile->Top();
    // With no points the limits stay infinite, and on a grid with several spaced layers ClampIndex
    // makes the start the last layer and the stop 0, an empty range.
    if (AUsePolygon) {
        minZ = INFINITY;
        maxZ = -INFINITY;
        if (APolygon)
            for (const TqmCoord *c : *APolygon) {
                minZ = std::min(minZ, c->Elevation());
                maxZ = std::max(maxZ, c->Elevation());
            }
    }
    auto index = [](double AValue, double AMin, double ASpacing) {
        return ASpacing > 0 ? (AValue - AMin) / ASpacing : 0.0;
    };
    // With MinX 100, spacing 10, a westmost node at 127 and a buffer of 20, the start is (107 -
    // 100) / 10 = 0.7, rounded to 1.
    AStartX = ClampIndex(std::round(index(minE - objectBuffer, g.MinX(), g.NodeSpacingX())), g.NumNodesX());
    AStopX = ClampIndex(std::round(index(maxE + objectBuffer, g.MinX(), g.NodeSpacingX())), g.NumNodesX());
    AStartY = ClampIndex(std::round(index(minN - objectBuffer, g.MinY(), g.NodeSpacingY())), g.NumNodesY());
    AStopY = ClampIndex(std::round(index(maxN + objectBuffer, g.MinY(), g.NodeSpacingY())), g.NumNodesY());
    AStartZ = ClampIndex(std::round(index(minZ, g.MinZ(), g.NodeSpacingZ())), std::max(g.NumNodesZ(), 1));
    AStopZ = ClampIndex(std::round(index(maxZ, g.MinZ(), g.NodeSpacingZ())), std::max(g.NumNodesZ(), 1));
    // Fewer than three points enclose no area: the box is returned and no cell is marked.
    if (AUsePolygon && (!APolygon || APolygon->Count() < 3))
        return true;
    // The polygon in profile coordinates: distance (easting) and elevation.
    TCoordsDblXY polygon;
    if (AUsePolygon)
        for (const TqmCoord *c : *APolygon)
            polygon.push_back(TCoordDblXY{c->Easting(), c->Elevation()});
    const std::vector<const TekKvFenceSegment *> segs = Segments();
    const double shift = XShift();
    for (std::size_t si = 0; si < segs.size(); ++si) {
        const TekKvFenceSegment &s = *segs[si];
        const TCoordDblXY b{s.BeginX(), s.BeginY()}, e{s.EndX(), s.EndY()};
        for (int z = AStartZ; z <= AStopZ; ++z)
            for (int y = AStartY; y <= AStopY; ++y)
                for (int x = AStartX; x <= AStopX; ++x) {
                    const TCoordDblXY p{g.CellMidX(x), g.CellMidY(y)};
                    const double cz = LayerZ(g, z);
                    TCoordDblXY foot{};
                    bool onSegment = false;
                    double dist = 0;
                    // A segment without length is treated as a point; onSegment stays false, so
                    // its cells can be taken by the wedge test alone.
                    if (s.LengthSegment() > 0)
                        ProjectPointOnLine(p, b, e, foot, onSegment, dist, 0.5);
                    else
                        dist = std::hypot(p.X - b.X, p.Y - b.Y);
                    if (!(std::abs(dist) < buffer))
                        continue;
                    bool take = false;
                    double at = 0;
                    if (onSegment) {
                        take = true;
                        at = s.BeginOnFence() + std::hypot(foot.X - b.X, foot.Y - b.Y) - shift;
                    } else if (si > 0 && AOnOffGrid->GetValue(x, y, z) != 1.0) {
                        double nodeDist = 0;
                        if (IsPointInNodeWedge(p, *segs[si - 1], s, buffer, nodeDist)) {
                            take = true;
                            // Wedge cells all share the position of the bend: if the previous
                            // segment ends at 250, each gets 250 minus the shift.
                            at = segs[si - 1]->EndOnFence() - shift;
                        }
                    }
                    if (!take)
                        continue;
                    // The test is made in the chart's plane, distance against elevation, which is
                    // why the position was worked out first.
                    if (AUsePolygon && !PointInPolygon(TCoordDblXY{at, cz}, polygon))
                        continue;
                    AOnOffGrid->SetValue(x, y, z, 1.0);
                }
    }
    return true;
}
