/*
 * Holds a regular 3D grid of node values and turns it into scene displays: node points, cubes,
 * slices and iso surfaces. The grid arrives through SetGrid, a dataset refresh or the cache file,
 * each of which swaps in a whole new grid, and the displays follow through UpdateAll. Limits are
 * stored as names, a UID and numbers. UpdateLimitObjects resolves them to scene objects, and the
 * tests by node or by column, the counts and the volumes then use those pointers. Settings go to
 * the project XML, while the node values go to a separate GRD3 cache file.
 */
#include "kvGrid3D.h"

#include "kvFormatSettings.h"
#include "kvObjectEditors.h"

#include "kvCacheFile.h"
#include "kvCacheManager.h"
#include "kvDatasetGrid3D.h"
#include "kvDatasetManager.h"
#include "kvFenceProfile.h"
#include "kvFenceRegion.h"
#include "kvGLWrappers.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvLog.h"
#include "kvMaterialSettings.h"
#include "kvSurface.h"
#include "kvUserQuestion.h"
#include "kvWaitCursor.h"
#include "kvXYZPointsRender.h"
#include "qmGrid.h"
#include "qmXMLUtils.h"
#include "kvSceneUi.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

// Key of the grid's entry in the cache manager. The constructor registers it, and saving, deleting
// and loading look the entry up under the same text.
const QString kCacheGrid = QStringLiteral("GR3_Grid.grd3");
const QString kNewScaleName = QStringLiteral("TEM Mean Resistivity");
const QString kNewSymbolsName = QStringLiteral("Jupiter Extended");
// Line break of the message texts: a lone carriage return, without a line feed.
const QChar kBreak = QChar(13);

// Falls back to 1.0 without project settings, so an object built outside a project is drawn
// without exaggeration.
double ObjectVerticalScale()
{
    const TekKalvoraSettings *s = ProjectSettings();
    return s ? s->VerticalScale() : 1.0;
}

// Does nothing while the global object or its manager does not exist, so callers need no test of
// their own.
void ObjectNotifyChanged(TekKvObject *AObject)
{
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvoraManager *m = g->KalvoraManager())
            m->ObjectChanged(AObject);
}

QString Num1(double AValue)
{
    return FloatToStrFixed(AValue, 1);
}

// "0.0" unless the value is a whole number.
QString NumInfo(double AValue)
{
    // The finite test and the 1e15 bound keep the cast to long long within its range. 25.0 gives
    // "25", while 12.5, NaN, infinities and huge values fall through to Num1.
    if (std::isfinite(AValue) && AValue == std::floor(AValue) && std::abs(AValue) < 1e15)
        return QString::number(static_cast<long long>(AValue));
    return Num1(AValue);
}

} // namespace

// ---------------------------------------------------------------- life

TekKvGrid3D::TekKvGrid3D(TComponent *AOwner)
    : TekKvObject(AOwner),
      FGrid(std::make_unique<TGrid>(TGridValueType::gvtSingle)),
      FDSGrid(std::make_unique<TekDatasetHandle>()),
      FColorScale(std::make_unique<TqmColorScale>()),
      FSymbols(std::make_unique<TqmSymbols>()),
      FSymbolsUsed(std::make_unique<TqmSymbols>()),
      FMarchingCubes(std::make_unique<TMarchingCubes>()),
      FIsoGrid(std::make_unique<TGrid>(TGridValueType::gvtDouble)),
      FEditSettings(std::make_unique<TekGridEditorSettings>()),
      FEditNodeChanges(std::make_unique<TekEditNodeChanges>())
{
    FObjectType = TekKvObjectType::otGrid3D;
    FDisplayName = QStringLiteral("New 3D Grid");
    FImageIndex = 27;
    FEnabledSupported = true;
    FUseFalseCoords = false;
    // The list holds a plain pointer to a handle this object owns, so the destructor has to take
    // it out again.
    DatasetHandles().Add(FDSGrid.get());
    FColorScale->InitPredefined(kNewScaleName);
    FSymbols->InitPredefined(kNewSymbolsName);

    FMaterialCubes.SetBlendingMode(TBlendingMode::bmOpaque);
    FMaterialSlices.SetBlendingMode(TBlendingMode::bmTransparency);
    // Without lighting, and with the texture replacing the surface colour, a slice shows its texel
    // colours unshaded, so they can be compared with the legend.
    FMaterialSlices.SetNoLighting(true);
    FMaterialSlices.Texture().SetTextureMode(TGLTextureMode::tmReplace);
    FMaterialSlices.Texture().SetImageAlpha(TGLTextureImageAlpha::tiaSuperBlackTransparent);
    FMaterialIso.SetBlendingMode(TBlendingMode::bmTransparency);
    FMaterialIso.Texture().SetTextureMode(TGLTextureMode::tmDecal);
    FMaterialIso.Texture().SetImageAlpha(TGLTextureImageAlpha::tiaSuperBlackTransparent);

    // Children in drawing order.
    FGLBoundingBox = new TekGLBoundingBox(this);
    AddChild(FGLBoundingBox);
    FGLNodePoints = new TekXYZPointCloud(this);
    AddChild(FGLNodePoints);
    FGLNodePoints->SetPointSize(1);
    FGLNodePoints->SetVisible(false);
    FGLNodeCubes = new TGLDummyCube(this);
    AddChild(FGLNodeCubes);
    // The visible flag of this mesh is also the stored state behind NodeCubesVisible(). Node
    // points, by contrast, keep a field of their own.
    FGLNodeMesh = new TekGrid3DMesh(this, TekGrid3DMesh::TMeshMode::TriangleStrip);
    FGLNodeCubes->AddChild(FGLNodeMesh);
    FGLNodeMesh->SetVisible(false);
    BindMeshMouse(FGLNodeMesh);
    FGrid3DSlicesRoot = new TGLDummyCube(this);
    AddChild(FGrid3DSlicesRoot);
    FGLIsoSurfaces = new TGLDummyCube(this);
    AddChild(FGLIsoSurfaces);
    FGLSelectionPoints = new TekXYZPointCloud(this);
    AddChild(FGLSelectionPoints);
    FGLSelectionPoints->SetPointSize(4);

    FGrid3DSlicesXY = std::make_unique<TekGrid3DSlices>(this, TekKvSliceOrientation::sorXY);
    FGrid3DSlicesZX = std::make_unique<TekGrid3DSlices>(this, TekKvSliceOrientation::sorZX);
    FGrid3DSlicesZY = std::make_unique<TekGrid3DSlices>(this, TekKvSliceOrientation::sorZY);

    CacheManager()->FileNamesShort() << kCacheGrid;
    // Has to come after the children are created: it sets the scale of the point clouds, the mesh
    // and the slices root through their pointers.
    UpdateVerticalScale();
}

TekKvGrid3D::~TekKvGrid3D()
{
    // The list owns its surfaces through plain pointers, so they are deleted by hand.
    for (TekGrid3DIsoSurface *s : FIsoSurfaces)
        delete s;
    FIsoSurfaces.clear();
    ClearNodeCubeBlocks();
    FGrid3DSlicesXY->Clear();
    FGrid3DSlicesZX->Clear();
    FGrid3DSlicesZY->Clear();
    // The backup of an edit session goes with the object, so a session still open at this point
    // leaves no file behind.
    if (!FEditBackupFilename.isEmpty())
        QFile::remove(FEditBackupFilename);
    FreeEditPreview();
    // Runs while FDSGrid still exists. The member is freed after this body, and the list would
    // then keep a dangling pointer.
    DatasetHandles().Remove(FDSGrid.get());
}

// ---------------------------------------------------------------- properties

QString TekKvGrid3D::GridDatasetName() const
{
    return FDSGrid->DatasetName;
}

// Changes only the name. The values of the new dataset arrive with the next RefreshData.
void TekKvGrid3D::SetGridDatasetName(const QString &AValue)
{
    FDSGrid->DatasetName = AValue;
}

// Takes ownership of the grid. Null becomes an empty grid, because the other methods dereference
// FGrid without a test. The extents are cleared before the rebuild, since they describe the grid
// just replaced.
void TekKvGrid3D::SetGrid(std::unique_ptr<TGrid> AGrid)
{
    FGrid = AGrid ? std::move(AGrid) : std::make_unique<TGrid>(TGridValueType::gvtSingle);
    ClearExtents();
    UpdateAll(true);
}

bool TekKvGrid3D::NodePointsVisible() const
{
    return FNodePointsVisible;
}

// Builds the points on the first showing and drops them on hiding, so hidden points cost no
// memory. The count test keeps a repeated "show" from building again; changed values therefore
// need an update of their own, not a call of this setter.
void TekKvGrid3D::SetNodePointsVisible(bool AValue)
{
    FNodePointsVisible = AValue;
    FGLNodePoints->SetVisible(AValue);
    if (AValue) {
        if (FGLNodePoints->PointCount() == 0)
            UpdateNodePoints();
    } else if (FGLNodePoints->PointCount() > 0) {
        FGLNodePoints->Clear();
    }
}

double TekKvGrid3D::NodePointsSize() const
{
    return FNodePointsSize;
}

void TekKvGrid3D::SetNodePointsSize(double AValue)
{
    FNodePointsSize = AValue;
    FGLNodePoints->SetPointSize(AValue);
}

bool TekKvGrid3D::NodeCubesVisible() const
{
    return FGLNodeMesh->Visible();
}

void TekKvGrid3D::SetNodeCubesVisible(bool AValue)
{
    // Showing builds nothing: the next UpdateAll(true) does.
    FGLNodeMesh->SetVisible(AValue);
    // Hiding throws the geometry away, both the mesh and the cube blocks, so showing the cubes
    // again needs a full rebuild. The blocks are dropped whether or not the mesh held anything.
    if (!AValue && !FGLNodeMesh->Empty()) {
        FGLNodeMesh->Clear();
        FGLNodeMesh->Commit();
    }
    if (!AValue)
        ClearNodeCubeBlocks();
}

bool TekKvGrid3D::BoundingBoxVisible() const
{
    return FGLBoundingBox->Visible();
}

void TekKvGrid3D::SetBoundingBoxVisible(bool AValue)
{
    FGLBoundingBox->SetVisible(AValue);
}

// A discrete grid takes the symbol colour whatever the colour mode says. The value is rounded to
// the nearest code first, so 2.9999 finds symbol 3. Only continuous grids choose between the
// single colour and the colour scale.
TColor TekKvGrid3D::ValueColor(double AValue, TekKvGrid3DColorMode AMode, TColor ASingleColor) const
{
    if (FGrid->Discrete())
        return FSymbols->GetColor(std::int32_t(std::nearbyint(AValue)));
    if (AMode == TekKvGrid3DColorMode::gcmSingleColor)
        return kv::colorToRGB(ASingleColor);
    return FColorScale->GetColor(AValue);
}

// ---------------------------------------------------------------- limits

TekKvFenceRegion *TekKvGrid3D::GetRegionFromUID(const QUuid &AUID) const
{
    // Searched from the back, so if several online regions carry the same UID the last in the list
    // wins. Offline regions are passed over, and no match gives null, which switches the region
    // limit off.
    const std::vector<TekKvFenceRegion *> regions = TekKalvoraManager::GetKvObjectsOf<TekKvFenceRegion>();
    for (auto it = regions.rbegin(); it != regions.rend(); ++it)
        if ((*it)->Online() && (*it)->Uid() == AUID)
            return *it;
    return nullptr;
}

// Turns the stored names and the UID into pointers to scene objects. The pointers are not owned
// and describe the scene only at the time of the call, so ColumnLimits and UpdateBlanking call
// this before they use them. It also resets the "told" flag, which lets the message about an
// unusable profile appear once more in the next walk.
void TekKvGrid3D::UpdateLimitObjects()
{
    FLimitRegion = nullptr;
    FLimitsSurfaceUpper = nullptr;
    FLimitsSurfaceLower = nullptr;
    FLimitProfile = nullptr;
    FLimitProfileUnusableTold = false;
    // Without a scene all four pointers stay null, and the surface, region and profile limits then
    // hide nothing.
    if (!TekKalvoraManager::Scene())
        return;
    FLimitRegion = GetRegionFromUID(LimitRegionUID);
    auto isSurface = [](TekKvObject *o) { return dynamic_cast<TekKvSurface *>(o) != nullptr; };
    if (!LimitsSurfaceUpperName.isEmpty())
        FLimitsSurfaceUpper =
            dynamic_cast<TekKvSurface *>(TekKalvoraManager::GetKvObject(LimitsSurfaceUpperName, isSurface));
    if (!LimitsSurfaceLowerName.isEmpty())
        FLimitsSurfaceLower =
            dynamic_cast<TekKvSurface *>(TekKalvoraManager::GetKvObject(LimitsSurfaceLowerName, isSurface));
    if (!LimitsProfileName.isEmpty())
        FLimitProfile = dynamic_cast<TekKvFenceProfile *>(TekKalvoraManager::GetKvObject(
            LimitsProfileName, [](TekKvObject *o) { return dynamic_cast<TekKvFenceProfile *>(o) != nullptr; }));
}

namespace {

// The profile's side test without its message (asked once per walk by the caller).
bool LeftOfProfile(const TqmCoords &ANodes, double AEasting, double ANorthing, double AOffset, bool AInvert)
{
    // Fewer than two nodes define no line, so the answer is false, even when inverted, and the
    // profile hides nothing.
    if (ANodes.Count() < 2)
        return false;
    // Only the first two nodes define the line; further ones are ignored.
    const double ae = ANodes[0]->Easting(), an = ANodes[0]->Northing();
    const double be = ANodes[1]->Easting(), bn = ANodes[1]->Northing();
    const double d = std::hypot(be - ae, bn - an);
    // Unit normal of the line a to b, turned 90 degrees counterclockwise in easting and northing.
    // For a = (0, 0) and b = (10, 0) it is (0, 1), so a positive offset moves the line north.
    double ne = 0, nn = 0;
    // Coinciding nodes would divide by zero. The normal then stays 0, c below becomes 0 for each
    // point, and the result equals AInvert.
    if (d > 0) {
        ne = -(bn - an) / d;
        nn = (be - ae) / d;
    }
    const double a2e = ae + AOffset * ne, a2n = an + AOffset * nn;
    const double b2e = be + AOffset * ne, b2n = bn + AOffset * nn;
    // Cross product of the shifted line and the point; its sign tells the side. With the line from
    // (0, 0) to (10, 0) and offset 5, c is 10 * (northing - 5): northing 2 gives -30 and true,
    // northing 8 gives 30 and false.
    const double c = (b2e - a2e) * (ANorthing - a2n) - (b2n - a2n) * (AEasting - a2e);
    // The inverted form is the exact negation, so a point on the line (c = 0) gives false normally
    // and true when inverted. No point belongs to both sides or to neither.
    return AInvert ? !(c < 0) : c < 0;
}

bool BlankingInversed()
{
    const TekKalvoraSettings *s = ProjectSettings();
    return s && s->BlankingInversed();
}

} // namespace

// Runs one node through the limits in turn; the first that excludes it ends the test. The limit
// objects are used as UpdateLimitObjects last left them, so a caller has to refresh them before a
// walk. The profile limit has no switch among the parameters and applies whenever it is active.
// ColumnLimits applies these kinds of limit by column, so a changed rule has to be carried over
// there.
bool TekKvGrid3D::NodeIsVisible(double AEasting, double ANorthing, double AElevation, double AValue,
                                bool AUseValueLimits, bool AUseSurfaceLimits, bool AUseRegionLimits, bool AUseBlanking)
{
    if (FGrid->IsBlankValue(AValue))
        return false;
    if (AUseBlanking && Blanked() && FBlankPolygons.NodeIsBlanked(AEasting, ANorthing, BlankingInversed()))
        return false;
    // The range is widened by the tolerance at both ends, so a value equal to a limit apart from
    // rounding stays visible.
    if (AUseValueLimits && LimitsValuesActive
        && (AValue < LimitsValueMin - TekGrid3DColumnLimits::ValueTolerance
            || AValue > LimitsValueMax + TekGrid3DColumnLimits::ValueTolerance))
        return false;
    // Where a surface has no elevation at this position, ElevationAt returns false and that
    // surface does not limit the node.
    if (AUseSurfaceLimits) {
        double z = 0;
        // The offset lowers the upper limit. With the surface at 100 and an offset of 10, a node
        // at 90 stays and one at 90.5 is hidden.
        if (LimitsSurfaceUpperActive && FLimitsSurfaceUpper && FLimitsSurfaceUpper->ElevationAt(AEasting, ANorthing, z)
            && AElevation > z - LimitsSurfaceOffset)
            return false;
        // Unlike the upper limit, this one includes equality: a node exactly on the lower surface
        // is hidden.
        if (LimitsSurfaceLowerActive && FLimitsSurfaceLower && FLimitsSurfaceLower->ElevationAt(AEasting, ANorthing, z)
            && AElevation <= z)
            return false;
    }
    // An active limit whose region was not found is skipped and does not hide the whole grid.
    if (AUseRegionLimits && LimitsRegionActive && FLimitRegion && !FLimitRegion->PointWithin(AEasting, ANorthing))
        return false;
    if (LimitsProfileActive && FLimitProfile) {
        // The rule runs once per node: a profile without a side is told about
        // once, not once per node.
        const TqmCoords &nodes = *FLimitProfile->FenceNodes();
        if (nodes.Count() != 2)
            TellLimitProfileUnusableOnce();
        if (LeftOfProfile(nodes, AEasting, ANorthing, LimitsProfileOffset, LimitsProfileInvert))
            return false;
    }
    return true;
}

void TekKvGrid3D::TellLimitProfileUnusableOnce()
{
    if (FLimitProfileUnusableTold || !FLimitProfile)
        return;
    // Set before the call below, so a nested call returns at once. UpdateLimitObjects clears it
    // again.
    FLimitProfileUnusableTold = true;
    // The profile's own side test tells the user.
    FLimitProfile->GetIsPointOnLeftSide(FGrid->MinX(), FGrid->MinY(), LimitsProfileOffset, LimitsProfileInvert);
}

// Judges a position that need not lie on a node: it averages the values of up to eight nearby
// nodes and compares the mean with the iso limits. False is also the answer for an empty grid,
// when no nearby node has a value, and when neither limit is asked for.
bool TekKvGrid3D::NodeIsVisibleAveraged(double AEasting, double ANorthing, double AElevation, double AIsoValueMin,
                                        double AIsoValueMax, bool AUseUpperLimit, bool AUseLowerLimit) const
{
    const TGrid &g = *FGrid;
    if (g.Empty() || !g.HasValues())
        return false;
    // An axis of one node has no spacing: its only index is 0.
    auto fraction = [](double AValue, double AMin, double ASpacing) {
        return ASpacing > 0 ? (AValue - AMin) / ASpacing : 0.0;
    };
    const double f[3] = {fraction(AEasting, g.MinX(), g.NodeSpacingX()),
                         fraction(ANorthing, g.MinY(), g.NodeSpacingY()),
                         fraction(AElevation, g.MinZ(), g.NodeSpacingZ())};
    int cand[3][2];
    for (int a = 0; a < 3; ++a) {
        // Each axis offers two indexes, the truncated and the rounded one. A fraction of 2.7 gives
        // 2 and 3, so both nodes enter the mean; 2.3 gives 2 twice, so node 2 alone counts on that
        // axis. Duplicates are added repeatedly to both sum and count, which keeps the mean
        // correct.
        cand[a][0] = int(std::trunc(f[a]));
        cand[a][1] = int(std::nearbyint(f[a]));
    }
    double sum = 0;
    int count = 0;
    for (int cx = 0; cx < 2; ++cx)
        for (int cy = 0; cy < 2; ++cy)
            for (int cz = 0; cz < 2; ++cz) {
                const int x = cand[0][cx], y = cand[1][cy], z = cand[2][cz];
                // Rounding can step past the last node: with five nodes a fraction of 4.6 gives 4
                // and 5, and the invalid 5 is left out.
                if (!g.NodeIndexValid(x, y, z))
                    continue;
                double v = 0;
                // Nodes without a value add to neither the sum nor the count, so they do not pull
                // the mean.
                if (!NodeValue(g, g.NodeIndex(x, y, z), v))
                    continue;
                sum += v;
                ++count;
            }
    if (count == 0)
        return false;
    const double mean = sum / count;
    // The comparisons are strict: a mean equal to a limit is not visible.
    if (AUseUpperLimit && AUseLowerLimit)
        return AIsoValueMin < mean && mean < AIsoValueMax;
    if (AUseUpperLimit)
        return mean < AIsoValueMax;
    if (AUseLowerLimit)
        return AIsoValueMin < mean;
    return false;
}

// Reduces the limits to data by column. Blanking, region and profile depend only on easting and
// northing, and a surface has one elevation per column, so each is asked once per column and not
// once per node. The caller then needs only Passes with the column, the elevation and the value.
// The scene objects are looked up anew here, so callers need not call UpdateLimitObjects
// themselves.
TekGrid3DColumnLimits TekKvGrid3D::ColumnLimits(const TekGrid3DLimitUse &AUse)
{
    UpdateLimitObjects();
    const TGrid &g = *FGrid;
    TekGrid3DColumnLimits L;
    L.Reset(g.NumNodesX(), g.NumNodesY());
    L.ValueActive = AUse.Value && LimitsValuesActive;
    L.ValueMin = LimitsValueMin;
    L.ValueMax = LimitsValueMax;
    // With no blank polygon the test is off altogether, so inversed blanking hides no column here.
    const bool blanking = AUse.Blanking && Blanked() && FBlankPolygons.Count() > 0;
    const bool inversed = BlankingInversed();
    // An inactive, unwanted or unresolved limit becomes a null pointer, so the loop below has just
    // one condition to check for each.
    TekKvSurface *upper = AUse.Surface && LimitsSurfaceUpperActive ? FLimitsSurfaceUpper : nullptr;
    TekKvSurface *lower = AUse.Surface && LimitsSurfaceLowerActive ? FLimitsSurfaceLower : nullptr;
    TekKvFenceRegion *region = AUse.Region && LimitsRegionActive ? FLimitRegion : nullptr;
    TekKvFenceProfile *profile = LimitsProfileActive ? FLimitProfile : nullptr;
    if (profile && profile->FenceNodes()->Count() != 2)
        // The profile tells once per walk that its side is not defined.
        TellLimitProfileUnusableOnce();
    // Value limits need no walk over the columns, so a grid limited by values alone returns here.
    if (!blanking && !upper && !lower && !region && !profile)
        return L;
    for (int j = 0; j < g.NumNodesY(); ++j) {
        // Columns are tested at their cell middle. A cell cut by a region border or by the profile
        // is therefore shown or hidden as a whole.
        const double n = g.CellMidY(j);
        for (int i = 0; i < g.NumNodesX(); ++i) {
            const double e = g.CellMidX(i);
            // X runs fastest, as in the node numbering, so node = c + k * columns. In a grid 10
            // nodes wide, i = 3 and j = 2 give column 23. The 64-bit factor keeps large grids from
            // overflowing an int.
            const std::int64_t c = i + std::int64_t(g.NumNodesX()) * j;
            if ((blanking && FBlankPolygons.NodeIsBlanked(e, n, inversed)) || (region && !region->PointWithin(e, n))
                || (profile && LeftOfProfile(*profile->FenceNodes(), e, n, LimitsProfileOffset, LimitsProfileInvert))) {
                // A hidden column needs no elevation limits, so the surface lookups are saved.
                L.HideColumn(c);
                continue;
            }
            double z = 0;
            // Where the surface has no elevation the column keeps the value that Reset gave it.
            if (upper && upper->ElevationAt(e, n, z))
                L.Upper[std::size_t(c)] = z - LimitsSurfaceOffset;
            if (lower && lower->ElevationAt(e, n, z))
                L.Lower[std::size_t(c)] = z;
        }
    }
    return L;
}

// Fills one flag per node, in node order, and returns the number of visible nodes. The empty
// braces take the default switches of TekGrid3DLimitUse.
std::int64_t TekKvGrid3D::FillVisibleNodesGrid(std::vector<std::uint8_t> &AVisible)
{
    return FillVisibleNodes(*FGrid, ColumnLimits({}), AVisible);
}

// ---------------------------------------------------------------- counts and volumes

double TekKvGrid3D::VolumeFactor()
{
    // Without project settings the volumes stay in the grid's own units.
    const TekKalvoraSettings *s = ProjectSettings();
    return s ? s->UnitHandling().GetVoxelVolumeFactor() : 1.0;
}

// The last switch is fixed to true: blanking applies to the count whatever the caller selects, and
// so does an active profile limit.
std::int64_t TekKvGrid3D::GetLimitedNodeCount(bool AUseValueLimits, bool AUseSurfaceLimits, bool AUseRegionLimits)
{
    return CountVisibleNodes(*FGrid, ColumnLimits({AUseValueLimits, AUseSurfaceLimits, AUseRegionLimits, true}));
}

// Counts the nodes that belong to an iso value and also pass the limits. In a continuous grid
// these are the values at or above it, in a discrete one the exact matches. With the values 40, 50
// and 60 and an iso value of 50, that is two nodes or one.
std::int64_t TekKvGrid3D::GetLimitedNodeCountFromValue(double AIsoValue, bool AUseValueLimits, bool AUseSurfaceLimits,
                                                       bool AUseRegionLimits)
{
    const TGrid &g = *FGrid;
    if (g.Empty() || !g.HasValues())
        return 0;
    const TekGrid3DColumnLimits L = ColumnLimits({AUseValueLimits, AUseSurfaceLimits, AUseRegionLimits, true});
    const bool discrete = g.Discrete();
    const std::int64_t columns = std::int64_t(g.NumNodesX()) * g.NumNodesY();
    std::int64_t count = 0;
    for (int k = 0; k < g.NumNodesZ(); ++k) {
        // All nodes of a layer share their elevation, so it is worked out once per layer.
        const double z = LayerElevation(g, k);
        for (std::int64_t c = 0; c < columns; ++c) {
            double v = 0;
            if (!NodeValue(g, c + k * columns, v))
                continue;
            // Symbol codes are labels without an order, so "at or above" would mix unrelated
            // symbols in a discrete grid.
            if ((discrete ? v == AIsoValue : v >= AIsoValue) && L.Passes(c, z, v))
                ++count;
        }
    }
    return count;
}

// Each node stands for one full cell, so the volume is a count times the cell volume. With a voxel
// volume of 2500, 200 visible nodes and a factor of 1 the result is 500000.
double TekKvGrid3D::GetLimitedVolume(bool AUseValueLimits, bool AUseSurfaceLimits, bool AUseRegionLimits)
{
    return FGrid->VoxelVolume() * double(GetLimitedNodeCount(AUseValueLimits, AUseSurfaceLimits, AUseRegionLimits))
           * VolumeFactor();
}

// Gets both volumes in a single pass: AAll ignores the limits, ANotBlanked counts only what passes
// them. Both are set to 0 first, so an empty grid still gives defined results.
void TekKvGrid3D::GetIsoVolume(double AValue, double &AAll, double &ANotBlanked, bool AUseValueLimits,
                               bool AUseSurfaceLimits)
{
    AAll = 0;
    ANotBlanked = 0;
    const TGrid &g = *FGrid;
    if (g.Empty() || !g.HasValues())
        return;
    // Region and blanking are always on here; the caller can switch only the value and surface
    // limits.
    const TekGrid3DColumnLimits L = ColumnLimits({AUseValueLimits, AUseSurfaceLimits, true, true});
    const bool discrete = g.Discrete();
    const std::int64_t columns = std::int64_t(g.NumNodesX()) * g.NumNodesY();
    std::int64_t all = 0, shown = 0;
    for (int k = 0; k < g.NumNodesZ(); ++k) {
        const double z = LayerElevation(g, k);
        for (std::int64_t c = 0; c < columns; ++c) {
            double v = 0;
            if (!NodeValue(g, c + k * columns, v) || !(discrete ? v == AValue : v >= AValue))
                continue;
            // Counted before the limits are asked, so the shown nodes are always a part of all
            // nodes.
            ++all;
            if (L.Passes(c, z, v))
                ++shown;
        }
    }
    const double cell = g.VoxelVolume() * VolumeFactor();
    AAll = cell * double(all);
    ANotBlanked = cell * double(shown);
}

// Gives the number of cubes to expect for a visibility mode. The "all" mode counts each visible
// node. The other modes count only nodes for which VisibleNodeFaces reports a face, which leaves
// out cubes enclosed by visible neighbours.
std::int64_t TekKvGrid3D::GetNodeCubesCount(TekNodeCubesVisibility ANodeCubesVisibility)
{
    std::vector<std::uint8_t> visible;
    const std::int64_t shown = FillVisibleNodesGrid(visible);
    if (ANodeCubesVisibility == TekNodeCubesVisibility::ncvAll)
        return shown;
    const TGrid &g = *FGrid;
    std::int64_t count = 0;
    // Advances in the innermost loop header, so it also moves on for hidden nodes and stays in
    // step with the flags. The loop order Z, Y, X has to match the node numbering.
    std::int64_t idx = 0;
    for (int k = 0; k < g.NumNodesZ(); ++k)
        for (int j = 0; j < g.NumNodesY(); ++j)
            for (int i = 0; i < g.NumNodesX(); ++i, ++idx)
                if (visible[std::size_t(idx)]
                    && VisibleNodeFaces(visible, g.NumNodesX(), g.NumNodesY(), g.NumNodesZ(), i, j, k) != 0)
                    ++count;
    return count;
}

// ---------------------------------------------------------------- texts

void TekKvGrid3D::UpdateSymbolsUsed()
{
    // Cleared before the test, so an empty grid leaves an empty list and not the symbols of the
    // grid before it.
    FSymbolsUsed->Clear();
    if (!FGrid->Empty() && FGrid->HasValues())
        FGrid->GetSymbolsUsed(*FSymbols, *FSymbolsUsed);
}

// True when the grid's value type can hold the whole symbol range. With allowed values of 0 to
// 254, symbols 1 to 200 pass and 1 to 300 do not. A continuous grid or an empty symbol list has
// nothing to check and passes.
bool TekKvGrid3D::ValidateSymbolRange(bool AShowWarning)
{
    if (!FGrid->Discrete() || FSymbols->Count() == 0)
        return true;
    const double minSymbol = FSymbols->MinValue(), maxSymbol = FSymbols->MaxValue();
    if (FGrid->ValueLimitMin() <= minSymbol && FGrid->ValueLimitMax() >= maxSymbol)
        return true;
    // With AShowWarning off this is a plain query without a dialog.
    if (!AShowWarning)
        return false;
    QString text = QStringLiteral("The symbol list values exceed the allowed value range in the grid!") + kBreak
                   + kBreak + QStringLiteral("Min symbol value: ") + QString::number(minSymbol, 'f', 0)
                   + QStringLiteral(", min allowed value: ") + QString::number(FGrid->ValueLimitMin(), 'f', 0) + kBreak
                   + QStringLiteral("Max symbol value: ") + QString::number(maxSymbol, 'f', 0)
                   + QStringLiteral(", max allowed value: ") + QString::number(FGrid->ValueLimitMax(), 'f', 0) + kBreak
                   + kBreak;
    // Only Byte and Word grids have advice to offer; other value types return false without a
    // message.
    if (FGrid->GridValueType() == TGridValueType::gvtByte) {
        // The conversion is suggested only when the symbols would fit a Word grid. With a larger
        // maximum the message shows the ranges alone.
        if (maxSymbol < 65534)
            text += QStringLiteral("Convert the grid value type from \"Byte\" to \"Word\" using the Kalvora3D Toolbox");
        AskUser(text, TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK});
    } else if (FGrid->GridValueType() == TGridValueType::gvtWord) {
        text += QStringLiteral("Use a symbol list with minimum value >= 0 and a maximum value <= 65534");
        AskUser(text, TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK});
    }
    return false;
}

// Appends to AStr and does not clear it, so ShowInfo can put the display name in front.
void TekKvGrid3D::AddShowInfoStrings(QString &AStr)
{
    TGrid &g = *FGrid;
    auto line = [&](const QString &AText) { AStr += AText + kBreak; };
    line(QStringLiteral("Columns (X): ") + QString::number(g.NumNodesX()));
    line(QStringLiteral("Rows    (Y): ") + QString::number(g.NumNodesY()));
    line(QStringLiteral("Layers  (Z): ") + QString::number(g.NumNodesZ()));
    line(QStringLiteral("Cell size X: ") + NumInfo(g.NodeSpacingX()));
    line(QStringLiteral("Cell size Y: ") + NumInfo(g.NodeSpacingY()));
    line(QStringLiteral("Cell size Z: ") + NumInfo(g.NodeSpacingZ()));
    line(QStringLiteral("Min value: ") + NumInfo(g.MinValue()));
    line(QStringLiteral("Max value: ") + NumInfo(g.MaxValue()));
    line(QStringLiteral("MinX - MaxX: ") + NumInfo(g.MinX()) + QStringLiteral(" - ") + NumInfo(g.MaxX()));
    line(QStringLiteral("MinY - MaxY: ") + NumInfo(g.MinY()) + QStringLiteral(" - ") + NumInfo(g.MaxY()));
    line(QStringLiteral("MinZ - MaxZ: ") + NumInfo(g.MinZ()) + QStringLiteral(" - ") + NumInfo(g.MaxZ()));
    line(QStringLiteral("Nodes: ") + QString::number(g.NumNodes()));
}

void TekKvGrid3D::ShowInfo()
{
    // Refreshes the value properties first, so the minimum and maximum in the text match the
    // current values. A grid without values has none to work out.
    if (!FGrid->Empty() && FGrid->HasValues())
        FGrid->UpdateValueProperties();
    QString text = DisplayName() + kBreak + kBreak;
    AddShowInfoStrings(text);
    AskUser(text, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

// ---------------------------------------------------------------- persistence

void TekKvGrid3D::SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode)
{
    // The element names below are the file format, and LoadXML reads the same texts. Some differ
    // from their field, such as "NodesVisibleMinValue" for LimitsValueMin. Renaming one would make
    // existing projects fall back to the defaults for it.
    TekKvObject::SaveXML(XMLDocument, ObjectNode);
    QDomElement &n = ObjectNode;
    FColorScale->SaveXML(XMLDocument, n, QStringLiteral("ColorsScale"));
    FSymbols->SaveXML(XMLDocument, n, QStringLiteral("Symbols"));
    FSymbolsUsed->SaveXML(XMLDocument, n, QStringLiteral("SymbolsUsed"));
    // The project XML names only the dataset; the node values themselves are written by
    // SaveCacheGrid.
    XMLWriteString(n, QStringLiteral("GridDatasetName"), GridDatasetName());
    XMLWriteBool(n, QStringLiteral("BoundingBoxVisible"), BoundingBoxVisible());
    XMLWriteBool(n, QStringLiteral("NodePointsVisible"), NodePointsVisible());
    XMLWriteFloat(n, QStringLiteral("NodePointsSize"), NodePointsSize());
    // Enum settings are stored as numbers, so changing the order of the enumerators would change
    // the meaning of saved projects.
    XMLWriteInteger(n, QStringLiteral("NodeCubesGeometry"), int(NodeCubesGeometry));
    XMLWriteInteger(n, QStringLiteral("NodeCubesVisibility"), int(NodeCubesVisibility));
    XMLWriteBool(n, QStringLiteral("NodeCubesVisible"), NodeCubesVisible());
    XMLWriteFloat(n, QStringLiteral("NodeCubesVisibleDist"), NodeCubesVisibleDist);
    XMLWriteFloat(n, QStringLiteral("NodeCubesWidth"), NodeCubesWidth);
    XMLWriteFloat(n, QStringLiteral("NodeCubesHeight"), NodeCubesHeight);
    XMLWriteFloat(n, QStringLiteral("NodeCubesDepth"), NodeCubesDepth);
    XMLWriteBool(n, QStringLiteral("IsoNormals"), IsoNormals);
    XMLWriteBool(n, QStringLiteral("IsoUseValueLimits"), IsoUseLimitsValue);
    XMLWriteBool(n, QStringLiteral("IsoUseSurfaceLimits"), IsoUseLimitsSurface);
    XMLWriteFloat(n, QStringLiteral("IsoIncrement"), IsoIncrement);
    XMLWriteBool(n, QStringLiteral("FLimitsValuesActive"), LimitsValuesActive);
    XMLWriteFloat(n, QStringLiteral("NodesVisibleMinValue"), LimitsValueMin);
    XMLWriteFloat(n, QStringLiteral("NodesVisibleMaxValue"), LimitsValueMax);
    XMLWriteString(n, QStringLiteral("LowerSurfaceName"), LimitsSurfaceLowerName);
    XMLWriteString(n, QStringLiteral("UpperSurfaceName"), LimitsSurfaceUpperName);
    XMLWriteFloat(n, QStringLiteral("OffsetUpperSurface"), LimitsSurfaceOffset);
    XMLWriteFloat(n, QStringLiteral("OffsetStep"), LimitsSurfaceStep);
    XMLWriteBool(n, QStringLiteral("AutoUpdateOffset"), LimitsSurfaceAutoUpdate);
    XMLWriteBool(n, QStringLiteral("UpperSurfaceActive"), LimitsSurfaceUpperActive);
    XMLWriteBool(n, QStringLiteral("LowerSurfaceActive"), LimitsSurfaceLowerActive);
    XMLWriteString(n, QStringLiteral("RegionLimitUID"), LimitRegionUID.toString(QUuid::WithBraces).toUpper());
    XMLWriteBool(n, QStringLiteral("FLimitsRegionActive"), LimitsRegionActive);
    XMLWriteBool(n, QStringLiteral("LimitsProfileActive"), LimitsProfileActive);
    XMLWriteString(n, QStringLiteral("LimitsProfileName"), LimitsProfileName);
    XMLWriteFloat(n, QStringLiteral("LimitsProfileOffset"), LimitsProfileOffset);
    XMLWriteBool(n, QStringLiteral("LimitsProfileAutoUpdate"), LimitsProfileAutoUpdate);
    XMLWriteFloat(n, QStringLiteral("LimitsProfileStep"), LimitsProfileStep);
    XMLWriteBool(n, QStringLiteral("LimitsProfileInvert"), LimitsProfileInvert);
    XMLWriteInteger(n, QStringLiteral("ColorModeNodes"), int(ColorModeNodePoints));
    XMLWriteInteger(n, QStringLiteral("ColorNodes"), ColorNodePoints);
    XMLWriteInteger(n, QStringLiteral("ColorModeNodeCubes"), int(ColorModeNodeCubes));
    XMLWriteInteger(n, QStringLiteral("ColorNodeCubes"), ColorNodeCubes);
    XMLWriteInteger(n, QStringLiteral("ColorModeSlices"), int(ColorModeSlices));
    XMLWriteInteger(n, QStringLiteral("ColorSlices"), ColorSlices);
    XMLWriteInteger(n, QStringLiteral("ColorModeIso"), int(ColorModeIso));
    XMLWriteInteger(n, QStringLiteral("ColorIso"), ColorIso);
    XMLWriteFloat(n, QStringLiteral("ProPercentFill"), ProPercentFill);
    XMLWriteFloat(n, QStringLiteral("ProOpacity"), ProOpacity);
    XMLWriteMaterial(XMLDocument, n, FMaterialCubes, QStringLiteral("MaterialCubes"));
    XMLWriteMaterial(XMLDocument, n, FMaterialSlices, QStringLiteral("MaterialSlices"));
    XMLWriteMaterial(XMLDocument, n, FMaterialIso, QStringLiteral("MaterialIsoSurfaces"));
    FGrid3DSlicesXY->SaveXML(XMLDocument, n, QStringLiteral("SlicesXY"));
    FGrid3DSlicesZX->SaveXML(XMLDocument, n, QStringLiteral("SlicesZX"));
    FGrid3DSlicesZY->SaveXML(XMLDocument, n, QStringLiteral("SlicesZY"));
    QDomElement isos = XMLDocument.createElement(QStringLiteral("MultipleIsoSurfaces"));
    n.appendChild(isos);
    // Written in list order, and LoadXML adds the surfaces in the order of the elements, so the
    // order survives a round trip.
    for (TekGrid3DIsoSurface *s : FIsoSurfaces) {
        QDomElement e = XMLDocument.createElement(QStringLiteral("SingleIsoSurface"));
        isos.appendChild(e);
        s->SaveXML(XMLDocument, e);
    }
    FEditSettings->SaveXML(XMLDocument, n, QStringLiteral("EditSettings"));
    XMLWriteInteger(n, QStringLiteral("EditLastSymbol"), FEditLastSymbol);
}

void TekKvGrid3D::LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode)
{
    TekKvObject::LoadXML(XMLDocument, ObjectNode);
    // Files that record no decimal separator are read with a point.
    const QChar sep = XMLDecimalSep().isNull() ? QLatin1Char('.') : XMLDecimalSep();
    const QDomElement &n = ObjectNode;
    // Keeps the current setting when the number is missing or out of range: with a count of 2,
    // both 5 and -1 are ignored. The count has to grow along with the enum, or newly added values
    // would be dropped on loading.
    auto readEnum = [&](const QString &AName, int ACurrent, int ACount) {
        const int v = XMLReadInteger(n, AName, ACurrent);
        return v >= 0 && v < ACount ? v : ACurrent;
    };
    auto readFloat = [&](const QString &AName, double ACurrent) { return XMLReadFloat(n, AName, ACurrent, sep); };
    // The node tests here and below let an older project without such a node keep what the
    // constructor set up, here the predefined colour scale.
    if (!XMLFindChildNode(n, QStringLiteral("ColorsScale")).isNull())
        FColorScale->LoadXML(XMLDocument, n, QStringLiteral("ColorsScale"), sep);
    if (!XMLFindChildNode(n, QStringLiteral("Symbols")).isNull())
        FSymbols->LoadXML(XMLDocument, n, QStringLiteral("Symbols"), sep);
    if (!XMLFindChildNode(n, QStringLiteral("SymbolsUsed")).isNull())
        FSymbolsUsed->LoadXML(XMLDocument, n, QStringLiteral("SymbolsUsed"), sep);
    SetGridDatasetName(XMLReadString(n, QStringLiteral("GridDatasetName"), GridDatasetName()));
    SetBoundingBoxVisible(XMLReadBool(n, QStringLiteral("BoundingBoxVisible"), BoundingBoxVisible()));
    // Set without building: the displays are built after the project is loaded.
    FNodePointsVisible = XMLReadBool(n, QStringLiteral("NodePointsVisible"), FNodePointsVisible);
    FGLNodePoints->SetVisible(FNodePointsVisible);
    SetNodePointsSize(readFloat(QStringLiteral("NodePointsSize"), NodePointsSize()));
    NodeCubesGeometry = TekNodeCubesGeometry(readEnum(QStringLiteral("NodeCubesGeometry"), int(NodeCubesGeometry), 2));
    NodeCubesVisibility =
        TekNodeCubesVisibility(readEnum(QStringLiteral("NodeCubesVisibility"), int(NodeCubesVisibility), 3));
    // Defaults to false and not to the current state, so a project without this entry hides the
    // cubes. Going through the setter is harmless during loading, because showing builds nothing.
    SetNodeCubesVisible(XMLReadBool(n, QStringLiteral("NodeCubesVisible"), false));
    NodeCubesVisibleDist = readFloat(QStringLiteral("NodeCubesVisibleDist"), NodeCubesVisibleDist);
    NodeCubesWidth = readFloat(QStringLiteral("NodeCubesWidth"), NodeCubesWidth);
    NodeCubesHeight = readFloat(QStringLiteral("NodeCubesHeight"), NodeCubesHeight);
    NodeCubesDepth = readFloat(QStringLiteral("NodeCubesDepth"), NodeCubesDepth);
    IsoNormals = XMLReadBool(n, QStringLiteral("IsoNormals"), IsoNormals);
    IsoUseLimitsValue = XMLReadBool(n, QStringLiteral("IsoUseValueLimits"), IsoUseLimitsValue);
    IsoUseLimitsSurface = XMLReadBool(n, QStringLiteral("IsoUseSurfaceLimits"), IsoUseLimitsSurface);
    IsoIncrement = readFloat(QStringLiteral("IsoIncrement"), IsoIncrement);
    LimitsValuesActive = XMLReadBool(n, QStringLiteral("FLimitsValuesActive"), LimitsValuesActive);
    LimitsValueMin = readFloat(QStringLiteral("NodesVisibleMinValue"), LimitsValueMin);
    LimitsValueMax = readFloat(QStringLiteral("NodesVisibleMaxValue"), LimitsValueMax);
    LimitsSurfaceLowerName = XMLReadString(n, QStringLiteral("LowerSurfaceName"), LimitsSurfaceLowerName);
    LimitsSurfaceUpperName = XMLReadString(n, QStringLiteral("UpperSurfaceName"), LimitsSurfaceUpperName);
    LimitsSurfaceOffset = readFloat(QStringLiteral("OffsetUpperSurface"), LimitsSurfaceOffset);
    LimitsSurfaceStep = readFloat(QStringLiteral("OffsetStep"), LimitsSurfaceStep);
    LimitsSurfaceAutoUpdate = XMLReadBool(n, QStringLiteral("AutoUpdateOffset"), LimitsSurfaceAutoUpdate);
    LimitsSurfaceUpperActive = XMLReadBool(n, QStringLiteral("UpperSurfaceActive"), LimitsSurfaceUpperActive);
    LimitsSurfaceLowerActive = XMLReadBool(n, QStringLiteral("LowerSurfaceActive"), LimitsSurfaceLowerActive);
    // Text that is missing or cannot be parsed leaves the current UID as it is.
    const QString uid = XMLReadString(n, QStringLiteral("RegionLimitUID"), QString());
    if (!uid.isEmpty() && !QUuid::fromString(uid).isNull())
        LimitRegionUID = QUuid::fromString(uid);
    LimitsRegionActive = XMLReadBool(n, QStringLiteral("FLimitsRegionActive"), LimitsRegionActive);
    LimitsProfileActive = XMLReadBool(n, QStringLiteral("LimitsProfileActive"), LimitsProfileActive);
    LimitsProfileName = XMLReadString(n, QStringLiteral("LimitsProfileName"), LimitsProfileName);
    LimitsProfileOffset = readFloat(QStringLiteral("LimitsProfileOffset"), LimitsProfileOffset);
    LimitsProfileAutoUpdate = XMLReadBool(n, QStringLiteral("LimitsProfileAutoUpdate"), LimitsProfileAutoUpdate);
    LimitsProfileStep = readFloat(QStringLiteral("LimitsProfileStep"), LimitsProfileStep);
    LimitsProfileInvert = XMLReadBool(n, QStringLiteral("LimitsProfileInvert"), LimitsProfileInvert);
    ColorModeNodePoints = TekKvGrid3DColorMode(readEnum(QStringLiteral("ColorModeNodes"), int(ColorModeNodePoints), 2));
    ColorNodePoints = XMLReadInteger(n, QStringLiteral("ColorNodes"), ColorNodePoints);
    ColorModeNodeCubes =
        TekKvGrid3DColorMode(readEnum(QStringLiteral("ColorModeNodeCubes"), int(ColorModeNodeCubes), 2));
    ColorNodeCubes = XMLReadInteger(n, QStringLiteral("ColorNodeCubes"), ColorNodeCubes);
    ColorModeSlices = TekKvGrid3DColorMode(readEnum(QStringLiteral("ColorModeSlices"), int(ColorModeSlices), 2));
    ColorSlices = XMLReadInteger(n, QStringLiteral("ColorSlices"), ColorSlices);
    ColorModeIso = TekKvGrid3DColorMode(readEnum(QStringLiteral("ColorModeIso"), int(ColorModeIso), 2));
    ColorIso = XMLReadInteger(n, QStringLiteral("ColorIso"), ColorIso);
    ProPercentFill = readFloat(QStringLiteral("ProPercentFill"), ProPercentFill);
    ProOpacity = readFloat(QStringLiteral("ProOpacity"), ProOpacity);
    if (!XMLFindChildNode(n, QStringLiteral("MaterialCubes")).isNull())
        XMLReadMaterial(XMLDocument, n, FMaterialCubes, QStringLiteral("MaterialCubes"), sep);
    if (!XMLFindChildNode(n, QStringLiteral("MaterialSlices")).isNull())
        XMLReadMaterial(XMLDocument, n, FMaterialSlices, QStringLiteral("MaterialSlices"), sep);
    if (!XMLFindChildNode(n, QStringLiteral("MaterialIsoSurfaces")).isNull())
        XMLReadMaterial(XMLDocument, n, FMaterialIso, QStringLiteral("MaterialIsoSurfaces"), sep);

    const QDomElement legacySlices = XMLFindChildNode(n, QStringLiteral("Slices"));
    if (!legacySlices.isNull()) {
        // Older projects: one slice each for XY, ZX and ZY; its visibility is its Active flag.
        TekGrid3DSlices *lists[3] = {FGrid3DSlicesXY.get(), FGrid3DSlicesZX.get(), FGrid3DSlicesZY.get()};
        QDomElement e = legacySlices.firstChildElement();
        // The child elements are matched by position, not by name: first XY, then ZX, then ZY.
        // With fewer than three elements the remaining lists get no slice.
        for (int i = 0; i < 3 && !e.isNull(); ++i, e = e.nextSiblingElement()) {
            TekGrid3DSlice *s = lists[i]->AddNew();
            s->SetSliceIndex(XMLReadInteger(e, QStringLiteral("SliceIndex"), s->SliceIndex()));
            // Reads "Active" if present, otherwise "Visible", otherwise true.
            s->SetActive(XMLReadBool(e, QStringLiteral("Active"), XMLReadBool(e, QStringLiteral("Visible"), true)));
        }
    } else {
        FGrid3DSlicesXY->LoadXML(n, QStringLiteral("SlicesXY"));
        FGrid3DSlicesZX->LoadXML(n, QStringLiteral("SlicesZX"));
        FGrid3DSlicesZY->LoadXML(n, QStringLiteral("SlicesZY"));
    }
    const QDomElement legacyIso = XMLFindChildNode(n, QStringLiteral("IsoSurfaces"));
    if (!legacyIso.isNull()) {
        // The older form holds a single iso surface, so only the first child element is read.
        const QDomElement first = legacyIso.firstChildElement();
        if (!first.isNull()) {
            TekGrid3DIsoSurface *s = AddNewIsoSurface();
            s->LoadXML(first, sep);
            // Comes after LoadXML on purpose, so the surface is shown whatever state was read for
            // it.
            s->SetVisible(true);
        }
    } else {
        // If the node is missing, the first child of the null element is null as well, and the
        // loop does not run.
        const QDomElement isos = XMLFindChildNode(n, QStringLiteral("MultipleIsoSurfaces"));
        for (QDomElement e = isos.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            TekGrid3DIsoSurface *s = AddNewIsoSurface();
            s->LoadXML(e, sep);
        }
    }
    if (!XMLFindChildNode(n, QStringLiteral("EditSettings")).isNull())
        FEditSettings->LoadXML(n, QStringLiteral("EditSettings"), sep);
    FEditLastSymbol = XMLReadInteger(n, QStringLiteral("EditLastSymbol"), FEditLastSymbol);
}

// ---------------------------------------------------------------- cache

QString TekKvGrid3D::CacheFileName(bool ACreate) const
{
    // Empty when there is no cache entry. With ACreate set, the cache manager is asked to create
    // one, so queries pass false to avoid leaving an entry without a file.
    TekKvCacheFile *cf = CacheManager()->GetCacheFile(kCacheGrid, ACreate);
    return cf ? cf->FileNameFull() : QString();
}

void TekKvGrid3D::SaveCache()
{
    TekKvObject::SaveCache();
    SaveCacheGrid();
}

// Brings the cache file in line with the grid: an empty grid removes file and entry, any other is
// written to a temporary file that then takes the final name. A failed copy or rename throws, so
// the caller learns that the cache was not written.
void TekKvGrid3D::SaveCacheGrid()
{
    if (FGrid->Empty() || !FGrid->HasValues()) {
        // An empty grid has no file form; a stale cache would come back, and
        // a cache entry without its file would fail the project's save.
        const QString stale = CacheFileName(false);
        if (!stale.isEmpty()) {
            QFile::remove(stale);
            CacheManager()->DeleteCacheFile(kCacheGrid);
        }
        return;
    }
    const QString file = CacheFileName(true);
    if (file.isEmpty())
        return;
    // Written under a temporary name first: the cache is also the edit backup.
    const QString tmp = file + QStringLiteral(".tmp");
    // Clears a leftover of an interrupted save; QFile::copy refuses to overwrite an existing file.
    QFile::remove(tmp);
    if (Edited() && GetEditBackupOK()) {
        // Edits of a running session that are not saved yet stay out of the
        // cache, and so out of a project saved now: a stop without saving
        // them must find the project file without them. The cache keeps the
        // grid as the session's backup has it.
        if (!QFile::copy(FEditBackupFilename, tmp)) {
            QFile::remove(tmp);
            throw kv::EKvError(QStringLiteral("The 3D grid cache could not be written: ") + file);
        }
    } else {
        // The grid's file name is put back after saving, so the grid does not go on under the
        // temporary name.
        const QString oldName = FGrid->FileName();
        FGrid->SaveGRD3Binary(tmp);
        FGrid->SetFileName(oldName);
    }
    // QFile::rename does not replace an existing file, so the old cache has to go first. By now
    // the new content is complete under the temporary name.
    QFile::remove(file);
    if (!QFile::rename(tmp, file)) {
        QFile::remove(tmp);
        throw kv::EKvError(QStringLiteral("The 3D grid cache could not be written: ") + file);
    }
    FGrid->SetCacheFileName(file);
}

// Chooses by the cache version read with the project: 0 is the older single file in a common
// folder, 1 the entry in the cache manager, and anything else is ignored. The displays are not
// rebuilt here; AfterLoadProject and SetEnabled do that afterwards.
void TekKvGrid3D::LoadCache()
{
    TekKvObject::LoadCache();
    const int version = CacheManager()->VersionRead();
    if (version == 0) {
        QString dir;
        if (TekKalvoraGlobal *g = KalvoraGlobal())
            dir = g->TempDirCache();
        const QString old = QDir(dir.isEmpty() ? LocalDir() : dir).filePath(QStringLiteral("~3DGrid.grd3"));
        if (QFileInfo::exists(old)) {
            bool read = false;
            // An unreadable old file is logged and does not stop the project from loading; the
            // grid then stays as it was.
            try {
                auto g = std::make_unique<TGrid>(TGridValueType::gvtSingle);
                g->Open(old);
                FGrid = std::move(g);
                read = true;
            } catch (const std::exception &) {
                LogCaught(DisplayName(), QStringLiteral("LoadCache ~3DGrid.grd3"));
            }
            // The old file is removed only after it was read, so a failed attempt does not lose
            // the data.
            if (read)
                QFile::remove(old);
        }
        SaveCache();
        return;
    }
    // A disabled object keeps its values on disk only; SetEnabled calls this method again when it
    // is switched on.
    if (version != 1 || !Enabled())
        return;
    const QString file = CacheFileName(false);
    if (file.isEmpty() || !QFileInfo::exists(file))
        return;
    // Read into a local grid first, so an exception from Open leaves the present FGrid in place.
    auto g = std::make_unique<TGrid>(TGridValueType::gvtSingle);
    g->Open(file);
    g->SetCacheFileName(file);
    FGrid = std::move(g);
    ClearExtents();
}

// ---------------------------------------------------------------- refresh

bool TekKvGrid3D::RefreshData()
{
    // An edited grid is not refreshed, as the dataset's values would overwrite the user's changes.
    if (!TekKvObject::RefreshData() || Edited() || GridDatasetName().isEmpty())
        return false;
    TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
    auto *ds = dm ? dynamic_cast<TekKvDatasetGrid3D *>(dm->GetDataset(GridDatasetName())) : nullptr;
    if (!ds)
        return false;
    ClearExtents();
    // While the scene extent is being moved the old grid is dropped even if the dataset proves to
    // be offline, and the method then returns false with an empty grid.
    if (TekKalvoraGlobal *g = KalvoraGlobal(); g && g->MovingSceneExtent())
        FGrid = std::make_unique<TGrid>(TGridValueType::gvtSingle);
    if (!ds->GetOnLine())
        return false;
    bool result = false;
    {
        kv::TWaitCursor wait;
        // Frees the old grid before the new one is read, so two large grids are not held in memory
        // together. Until the assignment below FGrid is null and must not be used.
        FGrid.reset();
        std::unique_ptr<TGrid> data;
        if (Enabled())
            data = ds->GetData();
        // A disabled object counts as refreshed although it holds only an empty grid. For an
        // enabled one, null from the dataset is a failure.
        result = !Enabled() || data != nullptr;
        FGrid = data ? std::move(data) : std::make_unique<TGrid>(TGridValueType::gvtSingle);
        FRefreshedInSession = true;
    }
    if (result) {
        UpdateAll(true);
        SaveCache();
    }
    return result;
}

void TekKvGrid3D::ReloadDatasets()
{
    TekKvObject::ReloadDatasets();
    RefreshData();
}

void TekKvGrid3D::AfterLoadProject()
{
    TekKvObject::AfterLoadProject();
    // LoadXML only sets flags and values; this is where the displays are built from them.
    UpdateAll(true);
}

void TekKvGrid3D::AfterClone(TekKvObject *AClonedFrom)
{
    TekKvObject::AfterClone(AClonedFrom);
    UpdateAll(true);
}

// Disabling frees the grid and keeps the object as an empty shell; enabling reads the values back
// from the cache. An object that has not been upgraded is not loaded but goes to the upgrade
// prompt.
void TekKvGrid3D::SetEnabled(bool Value)
{
    if (Enabled() == Value)
        return;
    // Has to come before LoadCache, which returns early for an object that is not enabled.
    TekKvObject::SetEnabled(Value);
    if (!Value) {
        FGrid = std::make_unique<TGrid>(TGridValueType::gvtSingle);
        UpdateAll(true);
        ObjectNotifyChanged(this);
    } else if (UpgradedKvmod7()) {
        kv::TWaitCursor wait;
        // Version 0 would send LoadCache to the older single file; 1 makes it read the current
        // cache entry.
        if (CacheManager()->VersionRead() == 0)
            CacheManager()->SetVersionRead(1);
        LoadCache();
        UpdateAll(true);
        ObjectNotifyChanged(this);
    } else {
        UpgradeRefreshPromt();
    }
}

void TekKvGrid3D::UpdateOnline()
{
    TekKvObject::UpdateOnline();
    if (GridDatasetName().isEmpty())
        return;
    // Starts as offline, so a dataset that has a name but cannot be found shows as offline.
    // Without a name the state set by the base class stands.
    FOnline = false;
    FOnlineColor = QColor();
    TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
    if (TekKvDataset *ds = dm ? dm->GetDataset(GridDatasetName()) : nullptr) {
        FOnline = ds->GetOnLine();
        FOnlineColor = kv::toQColor(ds->GetOnLineColor());
    }
}

void TekKvGrid3D::UpdateExtentObject()
{
    // Stops a call that comes back here while the extent is being set. UpdateExtentSource shares
    // the flag, so neither method runs inside the other.
    if (FUpdatingExtent)
        return;
    FUpdatingExtent = true;
    TekKvObject::UpdateExtentObject();
    TqmExtent *e = ExtentObject();
    // An empty grid leaves the extent cleared, so the borders of an earlier grid do not linger.
    e->Clear();
    if (!FGrid->Empty()) {
        e->SetMinX(FGrid->MinX());
        e->SetMaxX(FGrid->MaxX());
        e->SetMinY(FGrid->MinY());
        e->SetMaxY(FGrid->MaxY());
    }
    FUpdatingExtent = false;
}

void TekKvGrid3D::UpdateExtentSource()
{
    if (FUpdatingExtent)
        return;
    FUpdatingExtent = true;
    TekKvObject::UpdateExtentSource();
    TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
    // If the dataset is missing, the extent stays as the base class left it.
    if (TekKvDataset *ds = dm ? dm->GetDataset(GridDatasetName()) : nullptr)
        ExtentSource()->Assign(&ds->ExtentSource());
    FUpdatingExtent = false;
}

void TekKvGrid3D::ObjectNameChanged(TekKvObject *AKvObject, const QString &AOldName, const QString &ANewName)
{
    TekKvObject::ObjectNameChanged(AKvObject, AOldName, ANewName);
    // Compares the class name itself, so only objects reporting exactly this name count,
    // regardless of case.
    if (!AKvObject || AKvObject->ClassName().compare(QStringLiteral("TekKvSurface"), Qt::CaseInsensitive) != 0)
        return;
    // The surface limits are found by name, so the stored name has to follow a rename or the next
    // lookup would miss the surface. The region limit is found by UID and needs no such step.
    if (LimitsSurfaceLowerName.compare(AOldName, Qt::CaseInsensitive) == 0)
        LimitsSurfaceLowerName = ANewName;
    if (LimitsSurfaceUpperName.compare(AOldName, Qt::CaseInsensitive) == 0)
        LimitsSurfaceUpperName = ANewName;
}

void TekKvGrid3D::SetLegendVisible(bool Value)
{
    TekKvObject::SetLegendVisible(Value);
    IekKvSceneUi *ui = SceneUi();
    if (!Value || !ui)
        return;
    if (FGrid->Discrete()) {
        // The list is rebuilt from the current grid before it is shown, so the legend holds the
        // symbols in use now.
        UpdateSymbolsUsed();
        ui->ShowSymbolsLegend(this, FSymbolsUsed.get());
    } else {
        ui->ShowColorScaleLegend(this, FColorScale.get());
    }
}

QObject *TekKvGrid3D::CreateEditor()
{
    return KvObjectEditors().Create(QStringLiteral("TekKvGrid3D"), this);
}

// ---------------------------------------------------------------- blanking

void TekKvGrid3D::Blank()
{
    TekKvObject::Blank();
    // Only empties the list; unlike the other blanking methods this one does not rebuild the
    // displays.
    FBlankPolygons.Clear();
}

void TekKvGrid3D::BlankUnBlank()
{
    TekKvObject::BlankUnBlank();
    // Emptied before the rebuild, so UpdateBlanking works without the earlier polygons.
    FBlankPolygons.Clear();
    UpdateBlanking();
}

void TekKvGrid3D::Blank(QObject *Blanker, TqmCoords *PolygonCoords, bool ASetVisible)
{
    TekKvObject::Blank(Blanker, PolygonCoords, ASetVisible);
    // Polygons add up over several calls, and each call rebuilds the displays.
    FBlankPolygons.AddBlankPolygon(Blanker, PolygonCoords, ASetVisible);
    UpdateBlanking();
}

void TekKvGrid3D::Blank(QObject *Blanker, TqmCoords *PolylineCoords, bool ASetVisible, double Radius,
                        bool RoundedPolylineEnds)
{
    TekKvObject::Blank(Blanker, PolylineCoords, ASetVisible, Radius, RoundedPolylineEnds);
    FBlankPolygons.AddBlankPolygon(Blanker, PolylineCoords, ASetVisible, Radius, RoundedPolylineEnds);
    UpdateBlanking();
}

// The limit objects are looked up before the rebuild, because NodeIsVisible uses the stored
// pointers without refreshing them.
void TekKvGrid3D::UpdateBlanking()
{
    UpdateLimitObjects();
    UpdateAll(true);
}

// ---------------------------------------------------------------- vertical scale

void TekKvGrid3D::UpdateVerticalScale()
{
    TekKvObject::UpdateVerticalScale();
    const double vs = ObjectVerticalScale();
    // The second scene axis is the vertical one, so only its factor changes. Geometry keeps its
    // true elevations, and a new exaggeration needs no rebuild of the points or cubes.
    FGLNodePoints->SetScale(1, vs, 1);
    FGLSelectionPoints->SetScale(1, vs, 1);
    FGLNodeMesh->SetScale(1, vs, 1);
    for (TekGridNodeCubeBlock *b : FNodeCubeBlocks)
        b->SetScale(1, vs, 1);
    // Scaling the root covers the slices of all three orientations at once.
    FGrid3DSlicesRoot->SetScale(1, vs, 1);
    for (TekGrid3DIsoSurface *s : FIsoSurfaces)
        s->UpdateVerticalScale();
    // The box is not scaled like its siblings; its lines are worked out again.
    FGLBoundingBox->UpdateLines();
    EditUpdatePreviewShapes();
}
