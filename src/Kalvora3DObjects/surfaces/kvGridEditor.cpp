/*
 * Turns the grid editor's settings into a list of node changes, and later writes such a list into
 * the grid. FillEditNodeChanges first resolves a shape around the centre: one pass marks the nodes
 * that lie in it and pass the limits, a second computes their changes; selection geometries go to
 * FillSelection instead. Both routes can share the same limit test and change formula, which
 * TekGridEditNodeSink wraps for use outside. Filling leaves the grid untouched, so a list can be
 * previewed before ApplyEditNodeChanges writes it, undoes it or redoes it. The engine keeps its
 * shadow grids and work buffers between calls, so fills must not overlap.
 */
#include "kvGridEditor.h"
#include "kvGridEditorFills.h"
#include "scene/kvGLMaterial.h"

#include "kvKalvoraGlobal.h"
#include "kvKalvoraSettings.h"
#include "kvObject.h"
#include "kvObjectEditors.h"
#include "kvUserHelp.h"
#include "kvUserQuestion.h"
#include "qmGrid.h"
#include "qmRegistry.h"

#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <limits>
#include <numeric>

namespace {

// Needed because the centre is rounded to a node and the radius is cut to whole nodes. With nodes
// at 0, 10, 20 and 30, a centre at 14 and a radius of 19, the centre index is 1 and the radius 1
// node, yet the node at 30 is 16 away and inside. The exact test of pass 1 drops the surplus
// nodes.
constexpr int kMargin = 10;               // extra nodes around the window of the rounded shapes
constexpr std::int64_t kSerial = 1 << 15; // windows smaller than this run on the calling thread

const QString kEdgeQuestion = QStringLiteral(
    "The edited grid is extracted from a larger grid. Therefore the edge of the grid can not be modified at this "
    "location!\nThis warning is only shown once for each edit session!\n\nContinue and modify the remaining nodes "
    "anyway?");

// Runs AFn(first, last) over [0, ACount) in blocks, on the pool when the work
// is large enough.
template <typename F> void ForBlocks(int ACount, std::int64_t AWork, F AFn)
{
    // AFn may run on several threads at once, so it must write only to data belonging to its own
    // range. An empty range never calls it.
    if (ACount <= 0)
        return;
    if (AWork < kSerial || ACount == 1) {
        AFn(0, ACount);
        return;
    }
    // At most 256 blocks and never more than ACount, so each block holds at least one item. The
    // starts are spread evenly: 1000 items give 0, 3, 7, 11 and so on. The product is formed in 64
    // bits because ACount times b can exceed an int.
    const int blocks = std::min(ACount, 256);
    std::vector<int> starts(static_cast<size_t>(blocks));
    for (int b = 0; b < blocks; ++b)
        starts[static_cast<size_t>(b)] = static_cast<int>(static_cast<std::int64_t>(ACount) * b / blocks);
    // The call returns when the last block is done, which keeps the captured references valid and
    // lets the next step rely on complete results.
    QtConcurrent::blockingMap(starts, [&](const int &AStart) {
        // The block number comes from the element's address inside starts, so the lambda has to
        // take the element by reference; a copy would give a meaningless index.
        const int b = static_cast<int>(&AStart - starts.data());
        const int end = b + 1 < blocks ? starts[static_cast<size_t>(b) + 1] : ACount;
        if (end > AStart)
            AFn(AStart, end);
    });
}

// (d / R)^2, with a zero radius accepting only d = 0.
inline double Ratio2(double AD, double AR)
{
    if (AR > 0) {
        const double q = AD / AR;
        return q * q;
    }
    // Infinity pushes the sum of an ellipse test above 1. An ellipse with a zero X radius
    // therefore takes just the nodes lying exactly on the centre's X.
    return AD == 0 ? 0.0 : std::numeric_limits<double>::infinity();
}

// Nodes of a radius on an axis (Trunc), 0 for a degenerate axis.
inline int RadiusNodes(double ARadius, double ASpacing)
{
    // Written as negated comparisons so that NaN also ends here.
    if (!(ASpacing > 0) || !(ARadius > 0) || !std::isfinite(ARadius))
        return 0;
    // Cut, not rounded: a radius of 25 at a spacing of 10 gives 2 nodes. The cap keeps the
    // conversion within the range of an int for tiny spacings.
    return static_cast<int>(std::min(ARadius / ASpacing, 1.0e8));
}

// Normal density at distance AT. The callers pass the settings' variance as ASigma, so that number
// acts as the standard deviation: with 10 the peak is 0.0399 and at distance 10 it is 0.0242.
inline double Gauss(double AT, double ASigma)
{
    return std::exp(-(AT * AT) / (2 * ASigma * ASigma)) / (ASigma * std::sqrt(2 * M_PI));
}

// Round to nearest, halves to even.
inline int RoundEven(double AValue)
{
    // Infinity, NaN and huge values become a half width larger than a grid axis is expected to be;
    // the smoothing windows are clipped to the grid afterwards.
    if (!std::isfinite(AValue) || AValue > 1.0e8)
        return 100000000;
    return static_cast<int>(std::nearbyint(AValue));
}

// The chosen geometry reduced to an index window, its radii and the factors that stretch offsets
// to the largest radius. The default window is empty, since each end lies before its start.
struct TShape
{
    bool ThreeD = false;
    int X0 = 0, X1 = -1, Y0 = 0, Y1 = -1, Z0 = 0, Z1 = -1; // window, clipped to the grid
    double RX = 0, RY = 0, RZ = 0;
    double FX = 1, FY = 1, FZ = 1;
};

// Everything a node test and a node change need, read once per fill.
struct TFillContext
{
    // Pointers here are borrowed: the grid, the settings and the limit objects must outlive the
    // context. It is only read while blocks run, which lets the threads share one instance.
    const TGrid *Grid = nullptr;
    const TGrid *Orig = nullptr;
    const TekGridEditorSettings *S = nullptr;
    const IekGridEditRegion *RegionInside = nullptr;
    const IekGridEditRegion *RegionOutside = nullptr;
    const IekGridEditSurface *SurfaceAbove = nullptr;
    const IekGridEditSurface *SurfaceBelow = nullptr;
    // Set when an object was chosen as a limit but does not offer the needed interface. Keeping
    // this apart from a null pointer distinguishes an unusable limit from no limit.
    bool RegionInsideMissing = false, RegionOutsideMissing = false;
    bool SurfaceAboveMissing = false, SurfaceBelowMissing = false;
    bool ThreeD = false;
    double FalseEasting = 0, FalseNorthing = 0, VerticalScale = 1;
    double BlankValue = 0;
    double V = 0; // algorithm value
    // Smoothing (2D): summed-area table of FOrigGrid (values less Ref) and
    // of its non-blank counts over the rows SY0.. and columns SX0..
    double Ref = 0;
    int SX0 = 0, SY0 = 0, SW = 0, SH = 0;
    // Both tables belong to local vectors of FillEditNodeChanges, which sets the pointers once the
    // tables are complete.
    const double *SatSum = nullptr;
    const std::int32_t *SatCount = nullptr;
};

// A node must pass every limit that is set. Lower limits include their bound and upper limits
// exclude it: with ValueAbove 10 and ValueBelow 20, a value of 10 passes and 20 does not.
bool NodeWithinLimits(const TFillContext &C, double AX, double AY, double AZ, double AValue)
{
    const TekGridEditorSettings &s = *C.S;
    const bool blank = C.Grid->IsBlankValue(AValue);
    // Setting a value is the one algorithm that can fill blank nodes, so its blank options filter
    // here. Under the other algorithms blank nodes may stay in the list; ComputeNodeChange then
    // marks them so that applying skips them.
    if (s.Algorithm == TekGridEditAlgorithm::geaSetValue && !s.SetBlank) {
        if (blank && !s.SetBlanks)
            return false;
        if (!blank && s.SetBlanks && s.SetBlanksOnly)
            return false;
    }
    // A limit object that is set but cannot answer excludes every node.
    if (C.RegionInsideMissing || (C.RegionInside && !C.RegionInside->PointWithin(AX, AY)))
        return false;
    if (C.RegionOutsideMissing || (C.RegionOutside && C.RegionOutside->PointWithin(AX, AY)))
        return false;
    // For a 2D grid the test ends with the regions; the surface, value and elevation limits below
    // concern 3D grids.
    if (!C.ThreeD)
        return true;
    double e = 0;
    // A surface that has no elevation at this position excludes the node. A node exactly on the
    // surface counts as above it, hence the different comparisons here and in the next test.
    if (C.SurfaceAboveMissing || (C.SurfaceAbove && (!C.SurfaceAbove->ElevationAt(AX, AY, e) || e > AZ)))
        return false;
    if (C.SurfaceBelowMissing || (C.SurfaceBelow && (!C.SurfaceBelow->ElevationAt(AX, AY, e) || AZ >= e)))
        return false;
    if (s.ValueAboveApply && s.ValueAbove > AValue)
        return false;
    if (s.ValueBelowApply && AValue >= s.ValueBelow)
        return false;
    if (s.ElevationAboveApply && s.ElevationAbove > AZ)
        return false;
    if (s.ElevationBelowApply && AZ >= s.ElevationBelow)
        return false;
    return true;
}

// Mean of the non-blank nodes in a square of 2 * AN + 1 nodes per side, clipped to the grid. Four
// table lookups give it, so the cost does not depend on AN.
double SmoothMean2D(const TFillContext &C, int AIX, int AIY, int AN, bool &AOk)
{
    // Clipped in grid indices first, then shifted to table indices. The table must reach at least
    // AN nodes around the node, which the caller ensures by sizing it for the largest half width.
    const int x0 = std::max(AIX - AN, 0) - C.SX0;
    const int x1 = std::min(AIX + AN, C.Grid->NumNodesX() - 1) - C.SX0;
    const int y0 = std::max(AIY - AN, 0) - C.SY0;
    const int y1 = std::min(AIY + AN, C.Grid->NumNodesY() - 1) - C.SY0;
    // Table with one leading zero row and column: T[(y+1)*(W+1) + x+1].
    const std::int64_t w = C.SW + 1;
    auto at = [&](int x, int y) { return static_cast<std::int64_t>(y) * w + x; };
    // Full rectangle up to the far corner, minus the parts before x0 and before y0, plus the
    // corner that was subtracted twice. For x0 = 4 and x1 = 6, columns 7 and 4 of the table are
    // used, whose difference covers nodes 4 to 6.
    const std::int64_t a = at(x1 + 1, y1 + 1), b = at(x0, y1 + 1), c = at(x1 + 1, y0), d = at(x0, y0);
    const std::int64_t count = static_cast<std::int64_t>(C.SatCount[a]) - C.SatCount[b] - C.SatCount[c] + C.SatCount[d];
    // A square of blank nodes alone has no mean; the node's change then stays 0.
    AOk = count > 0;
    if (!AOk)
        return 0;
    const double sum = C.SatSum[a] - C.SatSum[b] - C.SatSum[c] + C.SatSum[d];
    return C.Ref + sum / static_cast<double>(count);
}

// Sums the box directly instead of using a table, so the cost grows with the product of the three
// box sides. FillEditNodeChanges allows for this when it estimates the work of pass 2.
double SmoothMean3D(const TFillContext &C, int AIX, int AIY, int AIZ, int ANX, int ANY, int ANZ, bool &AOk)
{
    const TGrid &g = *C.Orig;
    const int x0 = std::max(AIX - ANX, 0), x1 = std::min(AIX + ANX, g.NumNodesX() - 1);
    const int y0 = std::max(AIY - ANY, 0), y1 = std::min(AIY + ANY, g.NumNodesY() - 1);
    const int z0 = std::max(AIZ - ANZ, 0), z1 = std::min(AIZ + ANZ, g.NumNodesZ() - 1);
    double sum = 0;
    std::int64_t count = 0;
    for (int z = z0; z <= z1; ++z)
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const double v = g.GetValue(x, y, z);
                if (!g.IsBlankValue(v)) {
                    sum += v;
                    ++count;
                }
            }
    AOk = count > 0;
    return AOk ? sum / static_cast<double>(count) : 0.0;
}

// The change of one node (Change and the three flags of AChange).
void ComputeNodeChange(const TFillContext &C, TekEditNodeChange &AChange, double AValue, int AIX, int AIY, int AIZ,
                       double ADX, double ADY, double ADZ, double AD, double AV0, double AF)
{
    const TekGridEditorSettings &s = *C.S;
    const bool blank = C.Grid->IsBlankValue(AValue);
    const double v = AValue;
    // Change has two meanings: for a node that holds a value it is an amount to add, for a blank
    // node being filled it is the new value itself. ApplyEditNodeChanges and the elevation preview
    // tell them apart by FromBlank.
    AChange.Change = 0;
    AChange.ToBlank = AChange.FromBlank = AChange.CanPreview = false;
    // In value mode the number comes from the settings; in the other modes the caller supplies it
    // per node through AV0.
    auto valueOf = [&](TekGridEditValueMode AMode, double AValueSetting) {
        return AMode == TekGridEditValueMode::gevmValue ? AValueSetting : AV0;
    };
    switch (s.Algorithm) {
    case TekGridEditAlgorithm::geaSetValue:
        if (s.SetBlank) {
            AChange.ToBlank = true;
            // A blank node set to blank carries both flags and no preview. Code that reads the
            // flags for writing has to test ToBlank first.
            if (blank)
                AChange.FromBlank = true;
            else {
                AChange.Change = C.BlankValue - v;
                AChange.CanPreview = true;
            }
        } else {
            const double V = valueOf(s.SetMode, s.SetValue);
            if (!blank) {
                // Stored as a difference so that adding it to v gives V * AF.
                AChange.Change = V * AF - v;
                AChange.CanPreview = true;
            } else if (s.SetBlanks) {
                AChange.Change = V * AF;
                AChange.FromBlank = true;
                AChange.CanPreview = true;
            }
        }
        return;
    default: break;
    }
    // The remaining algorithms work from an existing value. FromBlank without CanPreview is the
    // mark that makes ApplyEditNodeChanges pass over the node.
    if (blank) {
        AChange.FromBlank = true;
        return;
    }
    AChange.CanPreview = true;
    switch (s.Algorithm) {
    case TekGridEditAlgorithm::geaAddValue: AChange.Change = valueOf(s.AddMode, s.AddValue) * AF; break;
    case TekGridEditAlgorithm::geaGaussian:
        // The added amount falls off with the distance: scale 100 and variance 10 add 3.99 at the
        // centre and 2.42 at distance 10. A variance of zero or less adds nothing and avoids the
        // division by zero in Gauss.
        AChange.Change = s.GaussianVariance > 0 ? s.GaussianScale * Gauss(AD, s.GaussianVariance) : 0.0;
        break;
    case TekGridEditAlgorithm::geaSmooth: {
        if (!(s.SmoothVariance > 0))
            break;
        const double sc = std::abs(s.SmoothScale);
        bool ok = false;
        double mean = 0;
        if (!C.ThreeD) {
            // The bell curve gives the half width of the averaging square, not a weight. Scale 100
            // and variance 10 average 9 x 9 nodes at the centre and 5 x 5 at distance 10; once the
            // half width rounds to 0, the node keeps its value.
            const int n = RoundEven(sc * Gauss(AD, s.SmoothVariance));
            if (n <= 0)
                break;
            mean = SmoothMean2D(C, AIX, AIY, n, ok);
        } else {
            // Each axis gets its own half width from the offset along it, so the box can be wide
            // on one axis and a single node on another. Smoothing stops when all three are 0.
            const int nx = RoundEven(sc * Gauss(ADX, s.SmoothVariance));
            const int ny = RoundEven(sc * Gauss(ADY, s.SmoothVariance));
            const int nz = RoundEven(sc * Gauss(ADZ, s.SmoothVariance));
            if (nx <= 0 && ny <= 0 && nz <= 0)
                break;
            mean = SmoothMean3D(C, AIX, AIY, AIZ, nx, ny, nz, ok);
        }
        if (ok)
            AChange.Change = mean - C.Orig->GetValue(AIX, AIY, AIZ);
        break;
    }
    // Final value less old value: a factor of 1.5 on 200 gives a change of 100.
    case TekGridEditAlgorithm::geaMulValue: AChange.Change = valueOf(s.MulMode, s.MulValue) * AF * v - v; break;
    case TekGridEditAlgorithm::geaBlendValue: {
        const double V = valueOf(s.BlendMode, s.BlendValue);
        // AF weights the new value against the old one: V = 100, v = 60 and AF = 0.25 give 25 + 45
        // - 60 = 10. A weight of 1 replaces the value and 0 leaves it.
        AChange.Change = V * AF + (1 - AF) * v - v;
        break;
    }
    // Same blend, but the value always comes from AV0, with no mode or value setting involved.
    case TekGridEditAlgorithm::geaBlendMultiple: AChange.Change = AV0 * AF + (1 - AF) * v - v; break;
    default: break;
    }
}

} // namespace

// ---------------------------------------------------------------------------

QString GridEditorWindowKey()
{
    // Creation and the installed test below must use this same key, or the one would not find what
    // the other reports.
    return TekKvObjectEditors::WindowKey(QStringLiteral("TekKvObject"), QStringLiteral("GridEditorWindow"));
}

bool GridEditorWindowInstalled()
{
    return KvObjectEditors().Has(GridEditorWindowKey());
}

IekGridEditorWindow *MakeGridEditorWindow(TekKvObject *AEditedObject)
{
    QObject *window = KvObjectEditors().Create(GridEditorWindowKey(), AEditedObject);
    // The cast gives null for a failed creation as well as for a window of the wrong kind. The
    // latter is deleted here because the caller, who receives null, could not free it.
    auto *w = dynamic_cast<IekGridEditorWindow *>(window);
    if (window && !w)
        delete window;
    return w;
}

QString GridPreviewWindowKey()
{
    return TekKvObjectEditors::WindowKey(QStringLiteral("TekKvObject"), QStringLiteral("GridPreviewWindow"));
}

TGLMaterial &GridPreviewMaterial()
{
    // Built on the first call and then shared, so a change made through the returned reference
    // shows wherever the material is used.
    static TGLMaterial *material = [] {
        auto *m = new TGLMaterial; // lives as long as the program
        m->SetBlendingMode(TBlendingMode::bmTransparency);
        m->FrontProperties().SetDiffuse(clAqua);
        m->FrontProperties().SetDiffuseAlpha(0.7f);
        return m;
    }();
    return *material;
}

IekGridPreviewWindow *MakeGridPreviewWindow()
{
    // The preview is created without an edited object; its data arrives later through
    // SetPreviewSources.
    QObject *window = KvObjectEditors().Create(GridPreviewWindowKey(), nullptr);
    auto *w = dynamic_cast<IekGridPreviewWindow *>(window);
    if (window && !w)
        delete window;
    return w;
}

bool GridPreviewWindowInstalled()
{
    return KvObjectEditors().Has(GridPreviewWindowKey());
}

bool TekGridPreviewWindowHolder::Visible() const
{
    IekGridPreviewWindow *w = Window();
    return w && w->PreviewVisible();
}

void TekGridPreviewWindowHolder::SetVisible(bool AVisible, const TGrid *AGrid, const TekGridEditorSettings *ASettings,
                                            const TekEditNodeChanges *AChanges, std::function<void()> AOnClosed)
{
    IekGridPreviewWindow *w = Window();
    // A window is created just for showing; hiding when there is none does nothing. AOnClosed is
    // stored at creation alone, so the callback of a later call on an existing window is ignored.
    if (!w && AVisible) {
        w = MakeGridPreviewWindow();
        FWindow = w;
        FObject = w ? w->WindowObject() : nullptr;
        if (w)
            w->OnBeforeClose = std::move(AOnClosed);
    }
    if (!w)
        return;
    // The sources go in before the visibility changes, so the window does not appear with the data
    // of an earlier fill.
    w->SetPreviewSources(AGrid, ASettings, AChanges);
    w->SetPreviewVisible(AVisible);
}

void TekGridPreviewWindowHolder::Update(const TGrid *AGrid, const TekGridEditorSettings *ASettings,
                                        const TekEditNodeChanges *AChanges)
{
    // A hidden or absent window is not refreshed; SetVisible passes the sources again when it is
    // next shown.
    if (!Visible())
        return;
    FWindow->SetPreviewSources(AGrid, ASettings, AChanges);
    FWindow->UpdatePreview();
}

void TekGridPreviewWindowHolder::Free()
{
    // Both members are cleared before the deletion, so code that runs while the window is
    // destroyed finds no window here. Calling this without a window is harmless, as deleting null
    // does nothing.
    QObject *window = FObject.data();
    FObject = nullptr;
    FWindow = nullptr;
    delete window;
}

TekKvGridEditor *GridEditor()
{
    // One engine for the whole program, created on first use; its shadow grids and buffers are
    // therefore common to all callers.
    static TekKvGridEditor engine;
    return &engine;
}

TekKvGridEditor::TekKvGridEditor() = default;
TekKvGridEditor::~TekKvGridEditor() = default;

void TekKvGridEditor::InitShadowGrids(const TGrid &AGrid)
{
    // The old pair goes first, so both new grids match AGrid. The on/off grid takes its geometry
    // with one byte per node, and 0 means not selected.
    FreeShadowGrids();
    FOrigGrid = std::make_unique<TGrid>(AGrid.GridValueType());
    FOrigGrid->Assign(AGrid);
    FOnOffGrid = std::make_unique<TGrid>(TGridValueType::gvtByte);
    FOnOffGrid->InitGrid(AGrid, TGridValueType::gvtByte);
    FOnOffGrid->Fill(0);
}

void TekKvGridEditor::UpdateOrigGrid(const TGrid &AGrid)
{
    // Copies values without reallocating, and does nothing unless the node count, the columns and
    // the value type agree.
    if (FOrigGrid && FOrigGrid->NumNodes() == AGrid.NumNodes() && FOrigGrid->NumNodesX() == AGrid.NumNodesX()
        && FOrigGrid->GridValueType() == AGrid.GridValueType())
        FOrigGrid->SetGridValuesCopy(AGrid, false);
}

void TekKvGridEditor::FreeShadowGrids()
{
    FOrigGrid.reset();
    FOnOffGrid.reset();
}

int TekKvGridEditor::CenterIndex(double ACenter, double AMin, double ASpacing)
{
    if (!(ASpacing > 0) || !std::isfinite(ACenter))
        return 0;
    // Nearest node, which may lie outside the grid: with a minimum of 100 and a spacing of 10,
    // centre 127 gives 3 and centre 70 gives -3. Callers must clip. The clamp keeps the conversion
    // to int defined for far-off centres.
    const double i = std::nearbyint((ACenter - AMin) / ASpacing);
    return static_cast<int>(std::clamp(i, -1.0e9, 1.0e9));
}

bool TekKvGridEditor::EdgeNodeEditable(const TGrid &AGrid, const TekEditNodeChange &AChange)
{
    // An outer node is locked when its side is not an edge of the source grid. A corner needs both
    // of its sides free, and inner nodes always pass. Layers are not tested, so the top and bottom
    // of a 3D grid stay editable.
    if (AChange.NodeIndexX == 0 && !AGrid.SourceEdgeMinX())
        return false;
    if (AChange.NodeIndexX == AGrid.NumNodesX() - 1 && !AGrid.SourceEdgeMaxX())
        return false;
    if (AChange.NodeIndexY == 0 && !AGrid.SourceEdgeMinY())
        return false;
    if (AChange.NodeIndexY == AGrid.NumNodesY() - 1 && !AGrid.SourceEdgeMaxY())
        return false;
    return true;
}

void TekKvGridEditor::FillEditNodeChanges(const TGrid &AGrid, const TekGridEditorSettings &ASettings,
                                          TekEditNodeChanges &AEditNodeChanges)
{
    // Cleared before any check, so each early return leaves an empty list and not the previous
    // one.
    AEditNodeChanges.Clear();
    if (AGrid.Empty() || !AGrid.HasValues())
        return;
    const bool threeD = AGrid.Is3D();
    const int ix0 = CenterIndex(ASettings.CenterX, AGrid.MinX(), AGrid.NodeSpacingX());
    const int iy0 = CenterIndex(ASettings.CenterY, AGrid.MinY(), AGrid.NodeSpacingY());
    const int iz0 = threeD ? CenterIndex(ASettings.CenterZ, AGrid.MinZ(), AGrid.NodeSpacingZ()) : 0;

    // Smoothing reads neighbours from FOrigGrid, so this has to happen before the selection fills
    // or the context below use that grid.
    if (ASettings.Algorithm == TekGridEditAlgorithm::geaSmooth) {
        if (!FOrigGrid || FOrigGrid->NumNodes() != AGrid.NumNodes()
            || FOrigGrid->GridValueType() != AGrid.GridValueType()) {
            FOrigGrid = std::make_unique<TGrid>(AGrid.GridValueType());
            FOrigGrid->Assign(AGrid);
        } else
            UpdateOrigGrid(AGrid);
    }
    const TekGridEditGeometry geo = ASettings.Geometry;
    if (geo == TekGridEditGeometry::gegPolyHori || geo == TekGridEditGeometry::gegPolyVert
        || geo == TekGridEditGeometry::gegEyeDropper || geo == TekGridEditGeometry::gegVector
        || geo == TekGridEditGeometry::geg3DGrid) {
        // Marks are wiped unless FOnOffGridFilled says that the on/off grid was already filled for
        // this selection.
        if (!FOnOffGridFilled && FOnOffGrid)
            FOnOffGrid->Fill(0);
        FillSelection(AGrid, ASettings, AEditNodeChanges); // kvGridEditorFills.cpp
        return;
    }

    // ---- the shape ----
    TShape sh;
    sh.ThreeD = threeD;
    bool rectangle = false;
    int margin = kMargin;
    switch (geo) {
    case TekGridEditGeometry::gegEllipsis:
        sh.RX = ASettings.EllipsisRadiusX;
        sh.RY = ASettings.EllipsisRadiusY;
        // Scales the shorter axis so that the outline lies at one distance: radii 200 and 100 give
        // FY = 2, and a node 50 north counts as 100 away. With a zero radius the factors stay 1,
        // avoiding a division by zero.
        if (sh.RX != sh.RY && sh.RX > 0 && sh.RY > 0) {
            if (sh.RX > sh.RY)
                sh.FY = sh.RX / sh.RY;
            else
                sh.FX = sh.RY / sh.RX;
        }
        break;
    case TekGridEditGeometry::gegRectangle:
        sh.RX = ASettings.RectangleRadiusX;
        sh.RY = ASettings.RectangleRadiusY;
        rectangle = true;
        // A rectangle is decided by node indices, so its window is already exact. Radius 25 at
        // spacing 10 takes two nodes on each side of the centre node, five columns in all.
        margin = 0;
        break;
    case TekGridEditGeometry::gegCylinder:
        sh.RX = ASettings.CylinderRadiusX;
        sh.RY = ASettings.CylinderRadiusY;
        sh.RZ = ASettings.CylinderRadiusZ;
        break;
    case TekGridEditGeometry::gegEllipsoid: {
        sh.RX = ASettings.EllipsoidRadiusX;
        sh.RY = ASettings.EllipsoidRadiusY;
        sh.RZ = ASettings.EllipsoidRadiusZ;
        if (!(sh.RX == sh.RY && sh.RY == sh.RZ) && sh.RX > 0 && sh.RY > 0 && sh.RZ > 0) {
            // The ellipsoid scales all three axes to its largest radius, for the same reason as
            // the ellipse.
            const double m = std::max({sh.RX, sh.RY, sh.RZ});
            sh.FX = m / sh.RX;
            sh.FY = m / sh.RY;
            sh.FZ = m / sh.RZ;
        }
        break;
    }
    case TekGridEditGeometry::gegBox:
        sh.RX = ASettings.BoxRadiusX;
        sh.RY = ASettings.BoxRadiusY;
        sh.RZ = ASettings.BoxRadiusZ;
        break;
    default: return;
    }
    const bool shape3D = geo == TekGridEditGeometry::gegCylinder || geo == TekGridEditGeometry::gegEllipsoid
                         || geo == TekGridEditGeometry::gegBox;
    if (shape3D != threeD)
        return; // ellipse and rectangle edit 2D grids, the others 3D grids

    const int rx = RadiusNodes(sh.RX, AGrid.NodeSpacingX());
    const int ry = RadiusNodes(sh.RY, AGrid.NodeSpacingY());
    const int rz = threeD ? RadiusNodes(sh.RZ, AGrid.NodeSpacingZ()) : 0;
    auto clip = [](std::int64_t a, std::int64_t lo, std::int64_t hi) {
        return static_cast<int>(std::clamp<std::int64_t>(a, lo, hi));
    };
    // Window clipped to the grid (an empty range when it misses the grid).
    sh.X0 = clip(static_cast<std::int64_t>(ix0) - rx - margin, 0, AGrid.NumNodesX());
    // The lower end may go one past the last node and the upper end down to -1. With 100 columns,
    // centre index 150 and rx 5 plus margin 10, the range becomes 100 to 99 and the check below
    // returns.
    sh.X1 = clip(static_cast<std::int64_t>(ix0) + rx + margin, -1, AGrid.NumNodesX() - 1);
    sh.Y0 = clip(static_cast<std::int64_t>(iy0) - ry - margin, 0, AGrid.NumNodesY());
    sh.Y1 = clip(static_cast<std::int64_t>(iy0) + ry + margin, -1, AGrid.NumNodesY() - 1);
    if (threeD) {
        sh.Z0 = clip(static_cast<std::int64_t>(iz0) - rz - margin, 0, AGrid.NumNodesZ());
        sh.Z1 = clip(static_cast<std::int64_t>(iz0) + rz + margin, -1, AGrid.NumNodesZ() - 1);
    } else
        sh.Z0 = sh.Z1 = 0;
    if (sh.X0 > sh.X1 || sh.Y0 > sh.Y1 || sh.Z0 > sh.Z1)
        return;
    const int W = sh.X1 - sh.X0 + 1;
    const int H = sh.Y1 - sh.Y0 + 1;
    const int D = sh.Z1 - sh.Z0 + 1;
    const int rows = H * D; // row r: layer Z0 + r / H, row Y0 + r % H
    const std::int64_t windowNodes = static_cast<std::int64_t>(W) * rows;

    // ---- context ----
    TFillContext C;
    C.Grid = &AGrid;
    C.Orig = FOrigGrid.get();
    C.S = &ASettings;
    C.ThreeD = threeD;
    C.BlankValue = AGrid.BlankValue();
    auto region = [](TekKvObject *o, const IekGridEditRegion *&r, bool &missing) {
        r = o ? dynamic_cast<const IekGridEditRegion *>(o) : nullptr;
        missing = o && !r;
    };
    auto surface = [](TekKvObject *o, const IekGridEditSurface *&r, bool &missing) {
        r = o ? dynamic_cast<const IekGridEditSurface *>(o) : nullptr;
        missing = o && !r;
    };
    region(ASettings.RegionInside, C.RegionInside, C.RegionInsideMissing);
    region(ASettings.RegionOutside, C.RegionOutside, C.RegionOutsideMissing);
    surface(ASettings.SurfaceAbove, C.SurfaceAbove, C.SurfaceAboveMissing);
    surface(ASettings.SurfaceBelow, C.SurfaceBelow, C.SurfaceBelowMissing);
    // Without project settings the defaults stay: no offset and a vertical scale of 1.
    if (TekKalvoraSettings *ps = ProjectSettings()) {
        C.FalseEasting = ps->FalseEasting();
        C.FalseNorthing = ps->FalseNorthing();
        C.VerticalScale = ps->VerticalScale();
    }

    // ---- smoothing table (2D) ----
    std::vector<double> satSum;
    std::vector<std::int32_t> satCount;
    if (ASettings.Algorithm == TekGridEditAlgorithm::geaSmooth && !threeD && ASettings.SmoothVariance > 0) {
        // The half width is largest at distance 0, so a table extended by nmax covers the square
        // of every node in the window. A smaller table would send SmoothMean2D outside it.
        const int nmax = RoundEven(std::abs(ASettings.SmoothScale) * Gauss(0, ASettings.SmoothVariance));
        const TGrid &o = *FOrigGrid;
        C.SX0 = std::max(sh.X0 - nmax, 0);
        C.SY0 = std::max(sh.Y0 - nmax, 0);
        const int sx1 =
            static_cast<int>(std::min<std::int64_t>(static_cast<std::int64_t>(sh.X1) + nmax, o.NumNodesX() - 1));
        const int sy1 =
            static_cast<int>(std::min<std::int64_t>(static_cast<std::int64_t>(sh.Y1) + nmax, o.NumNodesY() - 1));
        C.SW = sx1 - C.SX0 + 1;
        C.SH = sy1 - C.SY0 + 1;
        const std::int64_t w = C.SW + 1;
        const std::int64_t cells = w * (C.SH + 1);
        satSum.assign(static_cast<size_t>(cells), 0.0);
        satCount.assign(static_cast<size_t>(cells), 0);
        // Reference value: sums of differences keep their precision on
        // large elevations.
        C.Ref = 0;
        // The first non-zero value found serves as reference. Any choice gives the same mean apart
        // from rounding, because SmoothMean2D adds it back; if none is found, 0 remains.
        for (int y = C.SY0; y <= sy1 && C.Ref == 0; ++y)
            for (int x = C.SX0; x <= sx1; ++x) {
                const double v = o.GetValue(x, y);
                if (!o.IsBlankValue(v)) {
                    C.Ref = v;
                    break;
                }
            }
        // Row prefixes, then column prefixes.
        ForBlocks(C.SH, cells, [&](int a, int b) {
            for (int r = a; r < b; ++r) {
                // Row r is stored one row down, leaving row 0 as zeros. Rows do not depend on each
                // other here, so they can be split among threads.
                double *s = satSum.data() + (r + 1) * w;
                std::int32_t *c = satCount.data() + (r + 1) * w;
                double acc = 0;
                std::int32_t n = 0;
                for (int x = 0; x < C.SW; ++x) {
                    const double v = o.GetValue(C.SX0 + x, C.SY0 + r);
                    if (!o.IsBlankValue(v)) {
                        acc += v - C.Ref;
                        ++n;
                    }
                    s[x + 1] = acc;
                    c[x + 1] = n;
                }
            }
        });
        // Each row now needs the finished row above it, so the blocks split the columns and every
        // block walks the rows in order. Starting at a + 1 skips the zero column.
        ForBlocks(C.SW, cells, [&](int a, int b) {
            for (int r = 1; r <= C.SH; ++r) {
                double *s = satSum.data() + r * w;
                const double *sp = s - w;
                std::int32_t *c = satCount.data() + r * w;
                const std::int32_t *cp = c - w;
                for (int x = a + 1; x <= b; ++x) {
                    s[x] += sp[x];
                    c[x] += cp[x];
                }
            }
        });
        C.SatSum = satSum.data();
        C.SatCount = satCount.data();
    }

    // ---- pass 1: which nodes of the window the shape takes ----
    FMask.resize(static_cast<size_t>(windowNodes));
    // Slot r + 1 receives the count of row r; slot 0 stays 0, which the running sum after this
    // pass depends on.
    FRowCounts.assign(static_cast<size_t>(rows) + 1, 0);
    const double cx = ASettings.CenterX, cy = ASettings.CenterY, cz = ASettings.CenterZ;
    ForBlocks(rows, windowNodes, [&](int a, int b) {
        for (int r = a; r < b; ++r) {
            const int iz = sh.Z0 + r / H;
            const int iy = sh.Y0 + r % H;
            const double y = AGrid.CellMidY(iy);
            const double z = AGrid.CellMidZ(iz);
            std::uint8_t *m = FMask.data() + static_cast<std::int64_t>(r) * W;
            std::int64_t n = 0;
            for (int i = 0; i < W; ++i) {
                const int ix = sh.X0 + i;
                const double x = AGrid.CellMidX(ix);
                const double v = AGrid.GetValue(ix, iy, iz);
                // In a 2D grid the node's value is its elevation, so it stands in for Z here and
                // in pass 2.
                const double nz = threeD ? z : v;
                bool take = false;
                if (rectangle)
                    take = std::abs(ix - ix0) <= rx && std::abs(iy - iy0) <= ry;
                // A rectangle node outside the index range skips the limit test; the other shapes
                // go on to their own test first, and the limits are asked only for nodes inside.
                if (!rectangle || take) {
                    const double dx = x - cx, dy = y - cy, dz = nz - cz;
                    switch (geo) {
                    // Nodes on the outline of an ellipse or ellipsoid belong to it. The cylinder
                    // includes its circle but not its top and bottom levels, and the box excludes
                    // all its faces, so a zero half height or half side takes nothing.
                    case TekGridEditGeometry::gegEllipsis: take = Ratio2(dx, sh.RX) + Ratio2(dy, sh.RY) <= 1; break;
                    case TekGridEditGeometry::gegCylinder:
                        take = Ratio2(dx, sh.RX) + Ratio2(dy, sh.RY) <= 1 && std::abs(dz) < sh.RZ;
                        break;
                    case TekGridEditGeometry::gegEllipsoid:
                        take = Ratio2(dx, sh.RX) + Ratio2(dy, sh.RY) + Ratio2(dz, sh.RZ) <= 1;
                        break;
                    case TekGridEditGeometry::gegBox:
                        take = std::abs(dx) < sh.RX && std::abs(dy) < sh.RY && std::abs(dz) < sh.RZ;
                        break;
                    default: break;
                    }
                    take = take && NodeWithinLimits(C, x, y, nz, v);
                }
                m[i] = take ? 1 : 0;
                n += take;
            }
            FRowCounts[static_cast<size_t>(r) + 1] = n;
        }
    });
    // Turns counts into start positions: counts 3, 0 and 2 become 0, 3, 3, 5. Row r then writes
    // from slot r, and the last slot is the total.
    std::partial_sum(FRowCounts.begin(), FRowCounts.end(), FRowCounts.begin());
    const std::int64_t total = FRowCounts.back();
    if (total == 0)
        return;

    // ---- pass 2: the changes, in window order ----
    TekEditNodeChangeVector &out = AEditNodeChanges.Data();
    // Sized in advance, so the blocks fill separate stretches without locking and the order is the
    // same with or without threads.
    out.resize(static_cast<size_t>(total));
    // Shapes have one value for all nodes, so AV0 repeats the setting and the value mode makes no
    // difference here.
    const double av0 = [&] {
        switch (ASettings.Algorithm) {
        case TekGridEditAlgorithm::geaSetValue: return ASettings.SetValue;
        case TekGridEditAlgorithm::geaAddValue: return ASettings.AddValue;
        case TekGridEditAlgorithm::geaMulValue: return ASettings.MulValue;
        case TekGridEditAlgorithm::geaBlendValue: return ASettings.BlendValue;
        default: return 0.0;
        }
    }();
    std::int64_t work = total;
    // A 3D smoothing node reads a whole box, so it is weighted more heavily: from 512 nodes on,
    // 512 * 64 reaches kSerial and the pass uses the pool.
    if (ASettings.Algorithm == TekGridEditAlgorithm::geaSmooth && threeD)
        work *= 64;
    ForBlocks(rows, work, [&](int a, int b) {
        for (int r = a; r < b; ++r) {
            const int iz = sh.Z0 + r / H;
            const int iy = sh.Y0 + r % H;
            const double y = AGrid.CellMidY(iy);
            const double z = AGrid.CellMidZ(iz);
            const std::uint8_t *m = FMask.data() + static_cast<std::int64_t>(r) * W;
            TekEditNodeChange *c = out.data() + FRowCounts[static_cast<size_t>(r)];
            for (int i = 0; i < W; ++i) {
                if (!m[i])
                    continue;
                const int ix = sh.X0 + i;
                const double x = AGrid.CellMidX(ix);
                const double v = AGrid.GetValue(ix, iy, iz);
                const double nz = threeD ? z : v;
                // For 2D grids dz is 0, so the terrain height does not add to the distance.
                double dx = x - cx, dy = y - cy, dz = threeD ? nz - cz : 0.0, d = 0;
                switch (geo) {
                case TekGridEditGeometry::gegEllipsis:
                case TekGridEditGeometry::gegEllipsoid:
                    dx *= sh.FX;
                    dy *= sh.FY;
                    dz *= sh.FZ;
                    d = std::sqrt(dx * dx + dy * dy + dz * dz);
                    break;
                // Rectangle, cylinder and box measure the distance in plan only. The separate dz
                // is still passed on, because 3D smoothing uses it.
                default: d = std::sqrt(dx * dx + dy * dy); break;
                }
                c->NodeIndexX = ix;
                c->NodeIndexY = iy;
                c->NodeIndexZ = iz;
                c->NodeX = x;
                c->NodeY = y;
                c->NodeZ = nz;
                // Scene axes: Y is up and Z runs south, so northing is subtracted from its offset.
                // With a false northing of 6000 and y = 6100, the node lies at Z = -100.
                c->NodeGLX = x - C.FalseEasting;
                c->NodeGLY = nz * C.VerticalScale;
                c->NodeGLZ = C.FalseNorthing - y;
                ComputeNodeChange(C, *c, v, ix, iy, iz, dx, dy, dz, d, av0, 1.0);
                if (!threeD) {
                    // A filled blank node shows Change as its elevation, a node turning blank
                    // stays where it is, and the others move by Change.
                    c->NodeZPreview = c->FromBlank ? c->Change : (c->ToBlank ? nz : nz + c->Change);
                    c->NodeGLYPreview = c->NodeZPreview * C.VerticalScale;
                } else {
                    c->NodeZPreview = 0;
                    c->NodeGLYPreview = 0;
                }
                // The old value is what an undo writes back, so it must be the value read before
                // any change.
                c->NodeValue = v;
                ++c;
            }
        }
    });
}

bool TekKvGridEditor::ApplyEditNodeChanges(TGrid &AGrid, std::unique_ptr<TekGridEditorSettings> ASettings,
                                           std::unique_ptr<TekEditNodeChanges> AEditNodeChanges, bool AUndoing,
                                           bool ARedoing, bool AAddToLog, IekGridEditLog *ALog)
{
    if (!AEditNodeChanges)
        return false;
    const TekEditNodeChangeVector &list = AEditNodeChanges->Data();
    // The question concerns new edits of non-discrete grids. Locked edge nodes are skipped in the
    // write loop in every case, undo and redo included.
    if (!AGrid.Discrete() && !AUndoing && !ARedoing) {
        const bool protectedEdge = std::any_of(list.begin(), list.end(),
                                               [&](const TekEditNodeChange &c) { return !EdgeNodeEditable(AGrid, c); });
        if (protectedEdge) {
            TqmRegistry *reg = ProgramRegistry();
            const QString key = TekKalvoraGlobal::GeneralSettingsKey();
            const bool warn = reg ? reg->GetValue(key, QStringLiteral("GridEdgeWarning"), true) : true;
            if (warn) {
                // "No" is the default: a quick Enter leaves the grid as it is.
                TUserQuestionLook look;
                look.HasDefaultButton = true;
                look.DefaultButton = TMsgDlgBtn::mbNo;
                const TModalResult answer = AskUser(kEdgeQuestion, TMsgDlgType::mtWarning,
                                                    TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, 0, look);
                // Switched off whatever the answer, so after a "No" the next edit is not asked
                // about and just leaves out the edge nodes. Without a registry the question
                // returns each time.
                if (reg)
                    reg->SetValue(key, QStringLiteral("GridEdgeWarning"), false);
                // Returning here precedes the first write, so the grid and the log are unchanged
                // and the lists are freed.
                if (answer != TModalResult::mrYes)
                    return false;
            }
        }
    }
    for (const TekEditNodeChange &c : list) {
        if (!AGrid.NodeIndexValid(c.NodeIndexX, c.NodeIndexY, c.NodeIndexZ) || !EdgeNodeEditable(AGrid, c))
            continue;
        // The order matters: undo restores the old value before any flag counts, and ToBlank comes
        // before FromBlank because a node can carry both. An ordinary change is added to the
        // grid's current value, 120 + 5 = 125, so applying a list twice would add it twice.
        double nv;
        if (AUndoing)
            nv = c.NodeValue;
        else if (c.ToBlank)
            nv = AGrid.BlankValue();
        else if (c.FromBlank) {
            if (!c.CanPreview)
                continue;
            nv = c.Change;
        } else
            nv = AGrid.GetValue(c.NodeIndexX, c.NodeIndexY, c.NodeIndexZ) + c.Change;
        AGrid.SetValue(c.NodeIndexX, c.NodeIndexY, c.NodeIndexZ, nv);
    }
    // Done once after the loop, since the writes may alter what the grid derives from its values.
    AGrid.UpdateValueProperties(false);
    // The list is read through a reference into AEditNodeChanges, so ownership may pass to the log
    // only after the loop. Without logging, both objects are freed on return.
    if (AAddToLog && ALog)
        ALog->AddGridEntry(std::move(ASettings), std::move(AEditNodeChanges), AUndoing, ARedoing);
    return true;
}

// ---------------------------------------------------------------------------
// The node filter and change maker of the selection fills.

struct TekGridEditNodeSinkData
{
    // Wraps the context in a named type, because TFillContext itself is local to this source.
    TFillContext C;
};

TekGridEditNodeSink::TekGridEditNodeSink(const TGrid &AGrid, const TekGridEditorSettings &ASettings,
                                         const TGrid *AOrigGrid)
    : FData(std::make_unique<TekGridEditNodeSinkData>())
{
    // The sink stores the addresses of the grid, the settings and the original grid, so all three
    // must outlive it. Limits and project offsets are looked up once here; a later change of the
    // project settings does not reach an existing sink.
    TFillContext &C = FData->C;
    C.Grid = &AGrid;
    C.Orig = AOrigGrid;
    C.S = &ASettings;
    C.ThreeD = AGrid.Is3D();
    C.BlankValue = AGrid.BlankValue();
    auto region = [](TekKvObject *o, const IekGridEditRegion *&r, bool &missing) {
        r = o ? dynamic_cast<const IekGridEditRegion *>(o) : nullptr;
        missing = o && !r;
    };
    auto surface = [](TekKvObject *o, const IekGridEditSurface *&r, bool &missing) {
        r = o ? dynamic_cast<const IekGridEditSurface *>(o) : nullptr;
        missing = o && !r;
    };
    region(ASettings.RegionInside, C.RegionInside, C.RegionInsideMissing);
    region(ASettings.RegionOutside, C.RegionOutside, C.RegionOutsideMissing);
    surface(ASettings.SurfaceAbove, C.SurfaceAbove, C.SurfaceAboveMissing);
    surface(ASettings.SurfaceBelow, C.SurfaceBelow, C.SurfaceBelowMissing);
    if (TekKalvoraSettings *ps = ProjectSettings()) {
        C.FalseEasting = ps->FalseEasting();
        C.FalseNorthing = ps->FalseNorthing();
        C.VerticalScale = ps->VerticalScale();
    }
}

// Defined here, where the data type is complete, as the unique_ptr needs that to delete it.
TekGridEditNodeSink::~TekGridEditNodeSink() = default;

bool TekGridEditNodeSink::NodeWithinLimits(double AX, double AY, double AZ, double AValue) const
{
    // The leading :: is needed because the member of the same name hides the file's function.
    return ::NodeWithinLimits(FData->C, AX, AY, AZ, AValue);
}

void TekGridEditNodeSink::MakeNodeChange(TekEditNodeChange &AChange, int AIX, int AIY, int AIZ, double AX, double AY,
                                         double AZ, double AValue, double ADX, double ADY, double ADZ, double AD,
                                         double AV0, double AF) const
{
    // The caller supplies position, offsets, distance, value and weight, and this fills a whole
    // change record by the same rules as pass 2. For a 2D grid AZ must be the node's elevation,
    // since the preview height is built on it.
    const TFillContext &C = FData->C;
    AChange.NodeIndexX = AIX;
    AChange.NodeIndexY = AIY;
    AChange.NodeIndexZ = AIZ;
    AChange.NodeX = AX;
    AChange.NodeY = AY;
    AChange.NodeZ = AZ;
    AChange.NodeGLX = AX - C.FalseEasting;
    AChange.NodeGLY = AZ * C.VerticalScale;
    AChange.NodeGLZ = C.FalseNorthing - AY;
    ComputeNodeChange(C, AChange, AValue, AIX, AIY, AIZ, ADX, ADY, ADZ, AD, AV0, AF);
    if (!C.ThreeD) {
        AChange.NodeZPreview = AChange.FromBlank ? AChange.Change : (AChange.ToBlank ? AZ : AZ + AChange.Change);
        AChange.NodeGLYPreview = AChange.NodeZPreview * C.VerticalScale;
    } else {
        AChange.NodeZPreview = 0;
        AChange.NodeGLYPreview = 0;
    }
    AChange.NodeValue = AValue;
}
