// The selection fills of the grid editor engine: the vector theme fill (pipes
// and boxes around line features, extruded polygons, with covered-fraction
// weights), the polygons digitized in the 3D view and in a profile window,
// the eye dropper and the 3D-grid mask.
#include "kvGridEditor.h"
#include "kvGridEditorFills.h"

#include "kvErrors.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraSettings.h"
#include "kvLog.h"
#include "kvObject.h"
#include "kvUserQuestion.h"
#include "kvWaitCursor.h"
#include "qmGrid.h"
#include "qmProgress.h"

#include <algorithm>
#include <cmath>

using namespace kvgridfill;

namespace {

// The source is a function-local static, built on the first call, so it can be set or read at any
// point of the program's start. It begins empty, and FillPolyHori treats an empty source as no
// selection.
TGridEditDigitizedPoints &DigitizedPointsSlot()
{
    static TGridEditDigitizedPoints slot;
    return slot;
}

// Stands for "the algorithm takes no value from a field". FieldOfAlgorithm returns it and
// FillVector compares against it to skip the attribute look-up, so both must keep using this one
// constant.
const QString kNone = QStringLiteral("(none)");

void ShowStatus(const QString &AText)
{
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        g->ShowStatusText(AText);
}

// Columns, rows and layers of an extent, clipped to the grid's cell-edge
// extent; false when the extent misses the grid.
bool IndexWindow(const TGrid &G, double AX0, double AX1, double AY0, double AY1, double AZ0, double AZ1,
                 TekGridIndexBox &ABox)
{
    const double x0 = std::max(AX0, G.CellsLeft()), x1 = std::min(AX1, G.CellsRight());
    const double y0 = std::max(AY0, G.CellsBottom()), y1 = std::min(AY1, G.CellsTop());
    const double z0 = std::max(AZ0, G.CellsFloor()), z1 = std::min(AZ1, G.CellsCeil());
    // The negated comparisons also refuse NaN, which a plain x0 > x1 test would let through. An
    // extent that only touches the grid's edge (x0 == x1) still counts as a hit.
    if (!(x0 <= x1) || !(y0 <= y1) || !(z0 <= z1))
        return false;
    // A position exactly on the far edge can belong to the column after the last one; on an axis
    // of 10 nodes an index of 10 becomes 9. The inner max keeps the upper bound of clamp from
    // going below 0 on an empty axis.
    auto clampTo = [](int AIndex, int ACount) { return std::clamp(AIndex, 0, std::max(ACount - 1, 0)); };
    ABox.StartX = clampTo(G.GetValueColumn(x0), G.NumNodesX());
    ABox.StopX = clampTo(G.GetValueColumn(x1), G.NumNodesX());
    ABox.StartY = clampTo(G.GetValueRow(y0), G.NumNodesY());
    ABox.StopY = clampTo(G.GetValueRow(y1), G.NumNodesY());
    ABox.StartZ = clampTo(G.GetValueLayer(z0), G.NumNodesZ());
    ABox.StopZ = clampTo(G.GetValueLayer(z1), G.NumNodesZ());
    return true;
}

// Raises only the starts and lowers only the stops, so a box wholly outside the grid ends with
// start above stop and the fill loops skip it. For example, columns 12 to 15 on 10 nodes become 12
// to 9. Clamping both ends on both sides would select the border column instead.
void ClampBox(const TGrid &G, TekGridIndexBox &ABox)
{
    ABox.StartX = std::max(ABox.StartX, 0);
    ABox.StartY = std::max(ABox.StartY, 0);
    ABox.StartZ = std::max(ABox.StartZ, 0);
    ABox.StopX = std::min(ABox.StopX, G.NumNodesX() - 1);
    ABox.StopY = std::min(ABox.StopY, G.NumNodesY() - 1);
    ABox.StopZ = std::min(ABox.StopZ, G.NumNodesZ() - 1);
}

} // namespace

// Replaces the previous source. Setting an empty one switches the digitized polygon off, as
// FillPolyHori then leaves the list as it is.
void SetGridEditDigitizedPoints(TGridEditDigitizedPoints ASource)
{
    DigitizedPointsSlot() = std::move(ASource);
}

// Parts holds the first vertex of each part, and a part ends where the next begins or, for the
// last, at the vertex count. With Parts {0, 5} and 9 vertices, part 0 is [0, 5) and part 1 is [5,
// 9). Starts out of range or out of order are clamped to an empty or shorter range, never one
// outside the vertices. AIndex itself is not checked and must be a valid part.
void TekVectorThemeFeature::PartRange(int AIndex, int &ABegin, int &AEnd) const
{
    const int n = VertexCount();
    const int parts = static_cast<int>(Parts.size());
    ABegin = std::clamp(Parts[static_cast<size_t>(AIndex)], 0, n);
    AEnd = AIndex + 1 < parts ? std::clamp(Parts[static_cast<size_t>(AIndex) + 1], ABegin, n) : n;
}

// Only node counts are compared, not origin or spacing. A grid that fits is returned with its
// marks untouched, so clearing old marks is not done here. A rebuild frees the former grid, and
// pointers to its values taken earlier are then invalid.
TGrid &TekKvGridEditor::EnsureOnOffGrid(const TGrid &AGrid)
{
    if (!FOnOffGrid || FOnOffGrid->NumNodesX() != AGrid.NumNodesX() || FOnOffGrid->NumNodesY() != AGrid.NumNodesY()
        || FOnOffGrid->NumNodesZ() != AGrid.NumNodesZ() || !FOnOffGrid->HasValues()) {
        FOnOffGrid = std::make_unique<TGrid>(TGridValueType::gvtByte);
        FOnOffGrid->InitGrid(AGrid, TGridValueType::gvtByte);
        // Zero means "not marked"; the fills read any higher byte as a mark, so a new grid has to
        // start at zero.
        FOnOffGrid->Fill(0);
    }
    return *FOnOffGrid;
}

// Dispatches on the geometry and only appends: neither the list nor the marks are cleared here.
// Geometries not named in the switch add nothing.
void TekKvGridEditor::FillSelection(const TGrid &AGrid, const TekGridEditorSettings &ASettings,
                                    TekEditNodeChanges &AEditNodeChanges)
{
    // The smoothing needs the centre distances only the shapes have.
    if (ASettings.Algorithm == TekGridEditAlgorithm::geaSmooth)
        return;
    switch (ASettings.Geometry) {
    case TekGridEditGeometry::gegVector: FillVector(AGrid, ASettings, AEditNodeChanges); break;
    case TekGridEditGeometry::gegPolyHori: FillPolyHori(AGrid, ASettings, AEditNodeChanges); break;
    case TekGridEditGeometry::gegPolyVert: FillPolyVert(AGrid, ASettings, AEditNodeChanges); break;
    case TekGridEditGeometry::gegEyeDropper: FillEyeDropper(AGrid, ASettings, AEditNodeChanges); break;
    case TekGridEditGeometry::geg3DGrid: Fill3DGrid(AGrid, ASettings, AEditNodeChanges); break;
    default: break;
    }
}

namespace {

// Adds every node of the box whose on/off byte is above AMin, read, filtered
// and with weight 1.
void AddMarkedNodes(const TGrid &G, const TGrid &AOnOff, const TekGridIndexBox &ABox, std::uint8_t AMin,
                    const TekGridEditNodeSink &ASink, TekEditNodeChanges &AOut)
{
    const std::uint8_t *onOff = AOnOff.ValuesByte();
    const bool threeD = G.Is3D();
    for (int z = ABox.StartZ; z <= ABox.StopZ; ++z)
        for (int y = ABox.StartY; y <= ABox.StopY; ++y) {
            // Indexing the row by x relies on the nodes of one row lying next to each other, so
            // NodeIndex is needed once per row only.
            const std::uint8_t *row = onOff + AOnOff.NodeIndex(0, y, z);
            for (int x = ABox.StartX; x <= ABox.StopX; ++x) {
                // The threshold separates two meanings of the marks: with AMin 0 every marked node
                // passes, with AMin 1 a node marked 1 is just a candidate and needs a 2 or more.
                if (row[x] <= AMin)
                    continue;
                const double v = G.GetValue(x, y, z);
                // A 2D grid has no layers; its node value is the elevation, so it serves as the z
                // that the limits are tested against.
                const double nx = G.CellMidX(x), ny = G.CellMidY(y), nz = threeD ? G.CellMidZ(z) : v;
                if (!ASink.NodeWithinLimits(nx, ny, nz, v))
                    continue;
                TekEditNodeChange c;
                // The zeros fill the places where the vector scan passes its sub-cell sizes, its
                // radius and the field value; a marked node has none of these.
                ASink.MakeNodeChange(c, x, y, z, nx, ny, nz, v, 0, 0, 0, 0, 0, 1.0);
                AOut.Add(c);
            }
        }
}

} // namespace

// Marks the nodes whose centre lies in the polygon, through all layers, then turns the marks into
// changes. The polygon is tested in plan view only, so the digitized points need no elevation.
void TekKvGridEditor::FillPolyHori(const TGrid &AGrid, const TekGridEditorSettings &ASettings,
                                   TekEditNodeChanges &AEditNodeChanges)
{
    if (!DigitizedPointsSlot())
        return;
    const std::vector<std::pair<double, double>> points = DigitizedPointsSlot()();
    if (points.empty())
        return;
    // InPolygon takes interleaved float pairs, while the bounding box is kept in double from the
    // points themselves.
    std::vector<float> xy;
    xy.reserve(points.size() * 2);
    double x0 = points[0].first, x1 = x0, y0 = points[0].second, y1 = y0;
    for (const auto &[px, py] : points) {
        xy.push_back(static_cast<float>(px));
        xy.push_back(static_cast<float>(py));
        x0 = std::min(x0, px);
        x1 = std::max(x1, px);
        y0 = std::min(y0, py);
        y1 = std::max(y1, py);
    }
    TekGridIndexBox box;
    // One node spacing of margin on each side keeps border nodes in the window; the polygon test
    // decides which of them count. The margin can reach past the grid, hence the clamping
    // afterwards.
    box.StartX = AGrid.GetValueColumn(x0 - AGrid.NodeSpacingX());
    box.StopX = AGrid.GetValueColumn(x1 + AGrid.NodeSpacingX());
    box.StartY = AGrid.GetValueRow(y0 - AGrid.NodeSpacingY());
    box.StopY = AGrid.GetValueRow(y1 + AGrid.NodeSpacingY());
    box.StartZ = 0;
    box.StopZ = AGrid.NumNodesZ() - 1;
    ClampBox(AGrid, box);
    // Earlier marks are kept, so every node already marked inside the box enters the list along
    // with those of this polygon.
    TGrid &onOffGrid = EnsureOnOffGrid(AGrid);
    std::uint8_t *onOff = onOffGrid.ValuesByte();
    const int count = static_cast<int>(points.size());
    // The polygon test runs once per column of nodes and its result is used for all layers. The
    // max leaves a higher mark in place: a 2 stays 2, a 0 becomes 1.
    for (int y = box.StartY; y <= box.StopY; ++y)
        for (int x = box.StartX; x <= box.StopX; ++x)
            if (InPolygon(xy.data(), count, AGrid.CellMidX(x), AGrid.CellMidY(y)))
                for (int z = 0; z < AGrid.NumNodesZ(); ++z)
                    onOff[onOffGrid.NodeIndex(x, y, z)] =
                        std::max<std::uint8_t>(onOff[onOffGrid.NodeIndex(x, y, z)], 1);
    const TekGridEditNodeSink sink(AGrid, ASettings, FOrigGrid.get());
    AddMarkedNodes(AGrid, onOffGrid, box, 0, sink, AEditNodeChanges);
}

// The chart does the geometric work: it is handed the on/off grid and the box, and what it leaves
// in them is read back by AddMarkedNodes. When it returns false no change is added.
void TekKvGridEditor::FillPolyVert(const TGrid &AGrid, const TekGridEditorSettings &ASettings,
                                   TekEditNodeChanges &AEditNodeChanges)
{
    IekGridEditProfileChart *chart = ASettings.EditedProfileChart;
    if (!AGrid.Is3D() || !ASettings.EditedProfile || !chart)
        return;
    TGrid &onOffGrid = EnsureOnOffGrid(AGrid);
    TekGridIndexBox box;
    if (!chart->GetGrid3DPolygon(AGrid, onOffGrid, box))
        return;
    ClampBox(AGrid, box);
    const TekGridEditNodeSink sink(AGrid, ASettings, FOrigGrid.get());
    AddMarkedNodes(AGrid, onOffGrid, box, 0, sink, AEditNodeChanges);
}

// Works in two steps on the on/off grid: candidates get the mark 1, then the selection by value or
// by region growing runs on them. Only marks above 1 become changes.
void TekKvGridEditor::FillEyeDropper(const TGrid &AGrid, const TekGridEditorSettings &ASettings,
                                     TekEditNodeChanges &AEditNodeChanges)
{
    const TekKvGrid3DEyeDropSettings &eye = ASettings.EyeDropSettings;
    // The cast gives null both for no source and for an object that is not a 3D grid source, so
    // one test covers the two cases.
    auto *src = dynamic_cast<const IekGridEditSourceGrid3D *>(eye.SrcGrid3D);
    const TGrid *srcGrid = src ? src->EditSourceGrid() : nullptr;
    // The caller checks the geometry; a grid of other node counts is refused
    // here too, since its nodes cannot be addressed.
    if (!AGrid.Is3D() || !srcGrid || !srcGrid->HasValues() || srcGrid->NumNodesX() != AGrid.NumNodesX()
        || srcGrid->NumNodesY() != AGrid.NumNodesY() || srcGrid->NumNodesZ() != AGrid.NumNodesZ())
        return;
    TGrid &onOffGrid = EnsureOnOffGrid(AGrid);
    TekGridIndexBox box;
    box.StopX = AGrid.NumNodesX() - 1;
    box.StopY = AGrid.NumNodesY() - 1;
    box.StopZ = AGrid.NumNodesZ() - 1;
    // While this flag is set the marks are used as they stand, over the whole grid, and neither
    // the value range, the seed nor the profile is looked at. Code that changes one of these has
    // to clear the flag with SetOnOffGridFilled, or the former selection is applied again.
    if (!FOnOffGridFilled) {
        IekGridEditProfileChart *chart = ASettings.EditedProfileChart;
        // Without a profile restriction every node is a candidate. Otherwise the chart supplies
        // the candidates and may narrow the box.
        if (!ASettings.EditedProfile || !eye.UseProfile || !chart)
            onOffGrid.Fill(1);
        else if (!chart->GetGrid3DProfile(AGrid, onOffGrid, box))
            return;
        ClampBox(AGrid, box);
        switch (eye.EyeDropMode) {
        case 1:
            srcGrid->SelectNodesValue(onOffGrid, eye.ValueMin, eye.ValueMax, box.StartX, box.StartY, box.StartZ,
                                      box.StopX, box.StopY, box.StopZ);
            break;
        case 2:
            // Growing starts from the seed node and is not given the box; nodes outside the box
            // are left out later, when the marks are collected. The clamp keeps the cast within
            // the modes 0 to 2, so a stored 7 becomes 2.
            srcGrid->SelectNodesRegionGrow(onOffGrid, eye.ValueMin, eye.ValueMax, eye.SeedIndexX, eye.SeedIndexY,
                                           eye.SeedIndexZ,
                                           static_cast<TGrid::TRegionGrowMode>(std::clamp(eye.GrowMode, 0, 2)));
            break;
        // For other modes the candidates stay as they are; where the whole grid was filled with 1,
        // no node then passes the threshold of 1 below.
        default: break;
        }
    }
    const TekGridEditNodeSink sink(AGrid, ASettings, FOrigGrid.get());
    AddMarkedNodes(AGrid, onOffGrid, box, 1, sink, AEditNodeChanges);
}

// Needs no on/off grid, as each node is visited once. The source is asked by position, not by
// index, so it may have another geometry than the edited grid.
void TekKvGridEditor::Fill3DGrid(const TGrid &AGrid, const TekGridEditorSettings &ASettings,
                                 TekEditNodeChanges &AEditNodeChanges)
{
    const TekKvGrid3DGridSettings &gs = ASettings.Grid3DSettings;
    auto *src = dynamic_cast<const IekGridEditSourceGrid3D *>(gs.SrcObject);
    // With neither limit in use there is no criterion to select by, and the fill adds nothing.
    if (!AGrid.Is3D() || !src || (!gs.UseUpperLimit && !gs.UseLowerLimit))
        return;
    const TekGridEditNodeSink sink(AGrid, ASettings, FOrigGrid.get());
    for (int z = 0; z < AGrid.NumNodesZ(); ++z)
        for (int y = 0; y < AGrid.NumNodesY(); ++y)
            for (int x = 0; x < AGrid.NumNodesX(); ++x) {
                const double v = AGrid.GetValue(x, y, z);
                const double nx = AGrid.CellMidX(x), ny = AGrid.CellMidY(y), nz = AGrid.CellMidZ(z);
                // The edit's own limits come first, so the source is not queried for nodes that
                // are excluded anyway.
                if (!sink.NodeWithinLimits(nx, ny, nz, v)
                    || !src->NodeIsVisibleAveraged(nx, ny, nz, gs.LowerLimitValue, gs.UpperLimitValue, gs.UseUpperLimit,
                                                   gs.UseLowerLimit))
                    continue;
                TekEditNodeChange c;
                sink.MakeNodeChange(c, x, y, z, nx, ny, nz, v, 0, 0, 0, 0, 0, 1.0);
                AEditNodeChanges.Add(c);
            }
}

// ---------------------------------------------------------------------------
// The vector theme fill.

namespace {

// The state shared by all scans of one vector fill. FillVector sets it up once, then calls Scan
// per line segment or polygon part with that shape's tests. The pointers are borrowed and must
// outlive the scans.
struct TVectorScan
{
    const TGrid *G = nullptr;
    std::uint8_t *OnOff = nullptr;
    const TGrid *OnOffGrid = nullptr;
    const TekGridEditNodeSink *Sink = nullptr;
    TekEditNodeChanges *Out = nullptr;
    double SX = 0, SY = 0, SZ = 0;
    double H = 0; // half cell diagonal
    int N = 3;
    bool Relative = false;
    bool MarkOnly = false;

    // Walks the window: a node is inside by its centre or, when it is near the
    // shape's surface or the weights are relative, by its sub-samples (the
    // centres of the n^3 sub-cells). AInside(x, y, z) tests a point,
    // ANear(x, y, z) a node whose centre is outside; AReach(x, y, z) is false
    // only for nodes whose cell cannot hold a sub-sample inside (so relative
    // weights skip the far nodes of large windows).
    template <typename I, typename Nr, typename Rc>
    void Scan(const TekGridIndexBox &ABox, I AInside, Nr ANear, Rc AReach, double AD, double AV0)
    {
        // The number of sub-cells in a cell, the divisor of the relative weight: 27 for N = 3.
        const double n3 = static_cast<double>(N) * N * N;
        for (int iz = ABox.StartZ; iz <= ABox.StopZ; ++iz) {
            const double z = G->CellMidZ(iz);
            for (int iy = ABox.StartY; iy <= ABox.StopY; ++iy) {
                const double y = G->CellMidY(iy);
                std::uint8_t *mark = OnOff + OnOffGrid->NodeIndex(0, iy, iz);
                for (int ix = ABox.StartX; ix <= ABox.StopX; ++ix) {
                    // A marked node belongs to the shape that reached it first, with that shape's
                    // field value and weight. This keeps the node at the joint of two segments, or
                    // under two features, from being listed and edited twice.
                    if (mark[ix] != 0)
                        continue;
                    const double x = G->CellMidX(ix);
                    const bool centre = AInside(x, y, z);
                    bool inside = centre;
                    int count = 0;
                    // Without relative weights only the yes or no counts, so a node whose centre
                    // is inside needs no sampling. With them the covered share is needed, so
                    // inside nodes are sampled as well.
                    if (Relative ? (centre || AReach(x, y, z)) : (!centre && ANear(x, y, z))) {
                        for (int a = 0; a < N; ++a) {
                            // Sample positions are sub-cell centres: with SZ = 3 and N = 3 they
                            // lie at z - 1, z and z + 1.
                            const double pz = z - SZ / 2 + (a + 0.5) * SZ / N;
                            for (int b = 0; b < N; ++b) {
                                const double py = y - SY / 2 + (b + 0.5) * SY / N;
                                for (int c = 0; c < N; ++c) {
                                    const double px = x - SX / 2 + (c + 0.5) * SX / N;
                                    if (!AInside(px, py, pz))
                                        continue;
                                    ++count;
                                    inside = true;
                                    // One hit settles the question when no weight is wanted, so
                                    // the jump leaves all three loops at once.
                                    if (!Relative)
                                        goto sampled;
                                }
                            }
                        }
                    }
                sampled:
                    if (!inside)
                        continue;
                    double f = 1.0;
                    // With an even N no sample lies on the centre, so a thin shape can hold the
                    // centre and miss every sample. Counting at least 1 then gives a small weight,
                    // 1/8 for N = 2, instead of 0. Nine hits of 27 give 0.33.
                    if (Relative)
                        f = std::max(count, centre ? 1 : 0) / n3;
                    const double v = G->GetValue(ix, iy, iz);
                    if (!Sink->NodeWithinLimits(x, y, z, v))
                        continue;
                    if (!MarkOnly) {
                        TekEditNodeChange ch;
                        Sink->MakeNodeChange(ch, ix, iy, iz, x, y, z, v, SX / N, SY / N, SZ / N, AD, AV0, f);
                        Out->Add(ch);
                    }
                    // Set only after the limits have passed, in both modes, so a mark-only run
                    // marks the same nodes a listing run would add.
                    mark[ix] = 1;
                }
            }
        }
    }
};

// Names the field only if the chosen algorithm is set to take its value from one. A field name
// left over in the settings of another mode or algorithm is thus ignored.
QString FieldOfAlgorithm(const TekGridEditorSettings &S)
{
    switch (S.Algorithm) {
    case TekGridEditAlgorithm::geaSetValue: return S.SetMode == TekGridEditValueMode::gevmField ? S.SetField : kNone;
    case TekGridEditAlgorithm::geaAddValue: return S.AddMode == TekGridEditValueMode::gevmField ? S.AddField : kNone;
    case TekGridEditAlgorithm::geaMulValue: return S.MulMode == TekGridEditValueMode::gevmField ? S.MulField : kNone;
    case TekGridEditAlgorithm::geaBlendValue:
        return S.BlendMode == TekGridEditValueMode::gevmField ? S.BlendField : kNone;
    default: return kNone;
    }
}

} // namespace

// Goes through the features of the theme, looks up each one's field value if the algorithm wants
// it, and scans a window of nodes around every segment or polygon part. Overlaps between windows
// are resolved by the marks, so the feature order decides which value a shared node gets.
void TekKvGridEditor::FillVector(const TGrid &AGrid, const TekGridEditorSettings &ASettings,
                                 TekEditNodeChanges &AEditNodeChanges)
{
    const TekKvGridVectorSettings &vs = ASettings.VectorSettings;
    auto *theme = dynamic_cast<const IekGridEditVectorTheme *>(vs.SrcObject);
    if (!theme || !AGrid.Is3D())
        return;
    const QString field = FieldOfAlgorithm(ASettings);
    std::shared_ptr<const IekVectorThemeAttributes> attributes;
    // Attributes are fetched only when a field is used, so fixed-value edits also work while the
    // attribute data is offline. The check comes before any node is marked.
    if (field != kNone) {
        attributes = theme->Attributes();
        if (!attributes) {
            AskUser(QStringLiteral("Vector source data not online"), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
            return;
        }
    }
    TVectorScan S;
    S.G = &AGrid;
    // Must come before the values pointer is taken in the next step, because this call may replace
    // FOnOffGrid.
    S.OnOffGrid = &EnsureOnOffGrid(AGrid);
    S.OnOff = FOnOffGrid->ValuesByte();
    const TekGridEditNodeSink sink(AGrid, ASettings, FOrigGrid.get());
    S.Sink = &sink;
    S.Out = &AEditNodeChanges;
    S.SX = std::abs(AGrid.NodeSpacingX());
    S.SY = std::abs(AGrid.NodeSpacingY());
    S.SZ = std::abs(AGrid.NodeSpacingZ());
    // No point of a cell is farther from its centre than this. Spacings of 10, 10 and 2 give
    // sqrt(25 + 25 + 1) = 7.14.
    S.H = std::sqrt(S.SX * S.SX / 4 + S.SY * S.SY / 4 + S.SZ * S.SZ / 4);
    // The cost grows with the cube of the factor: 5 already means up to 125 point tests per node.
    S.N = std::clamp(FSampleFactor, 1, 5);
    S.Relative = vs.Relative;
    S.MarkOnly = FMarkOnly;
    // Falls back to 1 without project settings or with a scale of 0, since polygon heights are
    // divided by it.
    const double verticalScale =
        ProjectSettings() && ProjectSettings()->VerticalScale() != 0 ? ProjectSettings()->VerticalScale() : 1.0;
    const TekVectorShapeType shape = theme->ShapeType();
    const int count = theme->FeatureCount();

    kv::TWaitCursor wait;
    fProgress->Initialize(QStringLiteral("Please wait while searching voxels from your vector data "), 100, 1, true,
                          false);
    int shown = -1;
    bool idWarned = false;
    for (int k = 0; k < count; ++k) {
        const int percent = static_cast<int>(std::nearbyint((k * 100.0 + 100.0) / count));
        // Updates the display only when the whole percentage changes, so even 10000 features cause
        // at most 101 updates.
        if (percent != shown) {
            fProgress->Update(percent);
            shown = percent;
        }
        const TekVectorThemeFeature &f = theme->Feature(k);
        // Reset for each feature, so one without a value, or whose look-up throws, uses 0 and not
        // the value of the feature before it.
        double v0 = 0;
        if (attributes) {
            if (attributes->IDFieldName().isEmpty() && !idWarned) {
                ShowStatus(QStringLiteral("The ID field is empty or has not been defined, please define the ID field "
                                          "in Configure Dataset... then Refresh Data..."));
                idWarned = true;
            }
            // A failed look-up is logged and shown, and the fill carries on with the remaining
            // features.
            try {
                double v = 0;
                if (attributes->NumberById(f.IDStr, field, v))
                    v0 = v;
            } catch (const kv::EKvError &e) {
                LogCaught(QStringLiteral("TekKvGridEditor"), QStringLiteral("vector fill look-up"));
                ShowStatus(e.Message());
            }
        }
        if (shape == TekVectorShapeType::stPolyline || shape == TekVectorShapeType::stPolylineBox) {
            if (vs.PipeMode == TekGridEditPipeMode::gepmNone)
                continue;
            const double R = theme->PipeRadius() * f.ValueRadius * f.ValueScaleZ * theme->PointScaleZ();
            const double HW = vs.PipeBoxHoriz, U = vs.PipeBoxUp, D = vs.PipeBoxDown;
            const double M = std::max({HW, U, D});
            for (int p = 0; p < static_cast<int>(f.Parts.size()); ++p) {
                int b = 0, e = 0;
                f.PartRange(p, b, e);
                // Takes consecutive vertex pairs within the part, so no segment joins two parts
                // and a part of one vertex gives none.
                for (int j = b; j + 1 < e; ++j) {
                    const double x1 = f.Coords[2 * j], y1 = f.Coords[2 * j + 1];
                    const double x2 = f.Coords[2 * j + 2], y2 = f.Coords[2 * j + 3];
                    // A vertex without a fitted elevation counts as 0 before the offset is added.
                    const double z1 = (j < static_cast<int>(f.ZFitted.size()) ? f.ZFitted[j] : 0.0) + f.Offset;
                    const double z2 = (j + 1 < static_cast<int>(f.ZFitted.size()) ? f.ZFitted[j + 1] : 0.0) + f.Offset;
                    const TSegment seg(x1, y1, z1, x2, y2, z2);
                    TekGridIndexBox box;
                    if (vs.PipeMode == TekGridEditPipeMode::gepmPipe) {
                        const double r2 = R * R;
                        if (!IndexWindow(AGrid, std::min(x1, x2) - R, std::max(x1, x2) + R, std::min(y1, y2) - R,
                                         std::max(y1, y2) + R, std::min(z1, z2) - R, std::max(z1, z2) + R, box))
                            continue;
                        // A cell whose centre is farther than R + H from the axis cannot reach
                        // into the pipe. With R = 5 and H = 7.14 the limit is 12.14, kept squared
                        // to avoid a root per node.
                        const double near2 = (S.H + R) * (S.H + R);
                        S.Scan(
                            box,
                            [&](double x, double y, double z) {
                                double d2 = 0;
                                return seg.InSpan(x, y, z, d2) && d2 < r2;
                            },
                            [&](double x, double y, double z) {
                                double d2 = 0;
                                return seg.InSpan(x, y, z, d2) ? d2 < near2 : seg.NearEnd(x, y, z, S.H);
                            },
                            [&](double x, double y, double z) { return seg.Distance2(x, y, z) < near2; }, R, v0);
                    } else {
                        if (!IndexWindow(AGrid, std::min(x1, x2) - HW, std::max(x1, x2) + HW, std::min(y1, y2) - HW,
                                         std::max(y1, y2) + HW, std::min(z1, z2) - D, std::max(z1, z2) + U, box))
                            continue;
                        const double near2 = S.H * S.H + M * M;
                        // The distance from the axis to the farthest corner of the box's
                        // cross-section, plus the half cell diagonal. With HW = 3, U = 4 and D = 1
                        // this is 5 + H.
                        const double reach = std::sqrt(HW * HW + std::max(U, D) * std::max(U, D)) + S.H;
                        const double reach2 = reach * reach;
                        S.Scan(
                            box, [&](double x, double y, double z) { return seg.InBox(x, y, z, HW, U, D); },
                            [&](double x, double y, double z) {
                                double d2 = 0;
                                return seg.InSpan(x, y, z, d2) ? d2 < near2 : seg.NearEnd(x, y, z, S.H);
                            },
                            [&](double x, double y, double z) { return seg.Distance2(x, y, z) < reach2; }, M, v0);
                    }
                }
            }
        } else if (shape == TekVectorShapeType::stPolygon) {
            // Starts as an empty range, so polygons of a point type not handled below are skipped
            // by the zhi < zlo test.
            double zlo = 0, zhi = -1;
            if (theme->PointType() == 8) {
                zlo = f.Elevation;
                zhi = f.Elevation + f.ValueScaleZ * theme->PointScaleZ() / verticalScale;
                // A negative scale extrudes downwards; swapping restores the order that
                // IndexWindow and the layer tests rely on.
                if (zhi < zlo)
                    std::swap(zlo, zhi);
            } else if (theme->PointType() == 9) {
                // A range meant to be cut down: IndexWindow clips it to the grid's floor and
                // ceiling, so the window covers the layers in between.
                zlo = -99999;
                zhi = 99999;
            }
            if (zhi < zlo)
                continue;
            const double cx = (f.MinX + f.MaxX) / 2.0, cy = (f.MinY + f.MaxY) / 2.0;
            // Half the extent about the centre: MinX 100 and MaxX 140 with scales of 1 give cx =
            // 120 and hx = 20. The abs keeps a negative scale from turning the window inside out.
            const double hx = std::abs((cx - f.MinX) * f.ValueScaleX * theme->PointScaleX());
            const double hy = std::abs((cy - f.MinY) * f.ValueScaleY * theme->PointScaleY());
            TekGridIndexBox box;
            if (!IndexWindow(AGrid, cx - hx, cx + hx, cy - hy, cy + hy, zlo, zhi, box))
                continue;
            const double G2 = S.SX * S.SX + S.SY * S.SY + S.SZ * S.SZ;
            for (int p = 0; p < static_cast<int>(f.Parts.size()); ++p) {
                int b = 0, e = 0;
                f.PartRange(p, b, e);
                const int nv = e - b;
                // Fewer than three vertices enclose no area.
                if (nv < 3)
                    continue;
                // Coordinates are interleaved x, y pairs, so vertex b starts at element 2 * b.
                const float *xy = f.Coords.data() + 2 * b;
                auto nearEdge = [&](double x, double y) {
                    // j trails i and starts at the last vertex, so the closing edge is tested too:
                    // with 4 vertices the pairs are 3-0, 0-1, 1-2 and 2-3.
                    for (int i = 0, j = nv - 1; i < nv; j = i++)
                        if (SegmentDistance2(x, y, xy[2 * j], xy[2 * j + 1], xy[2 * i], xy[2 * i + 1]) < G2)
                            return true;
                    return false;
                };
                // The near and reach tests allow one layer above and below the range, as a cell
                // centred outside it can still have samples inside. The radius passed is 0, since
                // a polygon has none.
                S.Scan(
                    box, [&](double x, double y, double z) { return zlo <= z && z <= zhi && InPolygon(xy, nv, x, y); },
                    [&](double x, double y, double z) { return z >= zlo - S.SZ && z <= zhi + S.SZ && nearEdge(x, y); },
                    [&](double x, double y, double z) {
                        return z >= zlo - S.SZ && z <= zhi + S.SZ && (InPolygon(xy, nv, x, y) || nearEdge(x, y));
                    },
                    0.0, v0);
            }
        }
    }
    fProgress->Hide();
}
