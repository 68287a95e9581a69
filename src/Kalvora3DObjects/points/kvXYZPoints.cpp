#include "kvXYZPoints.h"
#include "kvChem5.h"

#include "kvCapabilities.h"
#include "kvObjectEditors.h"
#include "kvSubObjects.h"
#include "kvXYZInsertPoint.h"
#include "qmSpatialIndex.h"

#include "kvCacheFile.h"
#include "kvCacheManager.h"
#include "kvClassRegistry.h"
#include "kvDatasetFiles.h"
#include "kvDatasetManager.h"
#include "kvDatasetTabular.h"
#include "kvFilerEditor.h"
#include "kvFormatSettings.h"
#include "kvGLWrappers.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvLog.h"
#include "kvSqlConnection.h"
#include "kvUserQuestion.h"
#include "kvWaitCursor.h"
#include "kvXYZPointsEditState.h"
#include "kvXYZPointsRender.h"
#include "qmMath.h"
#include "qmProgress.h"
#include "qmSpatialIndex.h"
#include "qmXMLUtils.h"
#include "kvSceneUi.h"

#include <QFileInfo>
#include <QPainter>

#include <osg/Camera>
#include <osg/NodeCallback>
#include <osg/MatrixTransform>
#include <osgUtil/CullVisitor>

#include <cmath>

namespace {

TekXYZSurfaceElevationQuery &SurfaceQuery()
{
    static TekXYZSurfaceElevationQuery q;
    return q;
}

double VerticalScale()
{
    const TekKalvoraSettings *s = ProjectSettings();
    return s ? s->VerticalScale() : 1.0;
}

bool IsNone(const QString &AName)
{
    return AName.isEmpty() || AName == QLatin1String("(none)");
}

osg::Vec4ub ToRGBA(TColor AColor, std::uint8_t AAlpha)
{
    const TColor c = AColor == clNone ? clBlack : kv::colorToRGB(AColor);
    return osg::Vec4ub(std::uint8_t(kv::redOf(c)), std::uint8_t(kv::greenOf(c)), std::uint8_t(kv::blueOf(c)), AAlpha);
}

// Distance in plan from (x, y) to the segment a-b; with AClampEnds false the
// distance beyond an end is infinite (a flat end).
double SegmentDistance(double x, double y, double ax, double ay, double bx, double by, bool AStartRound, bool AEndRound)
{
    const double vx = bx - ax, vy = by - ay;
    const double len2 = vx * vx + vy * vy;
    double t = len2 > 0 ? ((x - ax) * vx + (y - ay) * vy) / len2 : 0;
    if ((t < 0 && !AStartRound) || (t > 1 && !AEndRound))
        return std::numeric_limits<double>::infinity();
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(x - (ax + t * vx), y - (ay + t * vy));
}

} // namespace

// Records the camera in the cull pass of the main view and runs the detail
// pass in the update pass that follows (shapes are never built while a
// frame is being culled).
class TekXYZDetailCallback : public osg::NodeCallback
{
public:
    explicit TekXYZDetailCallback(TekKvXYZPoints *ASet) : FSet(ASet) {}
    void Forget() { FSet = nullptr; }
    void operator()(osg::Node *ANode, osg::NodeVisitor *ANv) override
    {
        if (FSet) {
            if (ANv->getVisitorType() == osg::NodeVisitor::UPDATE_VISITOR) {
                FSet->RunPendingDetailPass();
            } else if (auto *cv = ANv->asCullVisitor()) {
                if (osg::Camera *cam = cv->getCurrentCamera()) {
                    osg::Vec3d eye, centre, up;
                    cam->getViewMatrixAsLookAt(eye, centre, up);
                    FSet->RecordCamera(eye, centre - eye, up);
                }
            }
        }
        traverse(ANode, ANv);
    }

private:
    TekKvXYZPoints *FSet;
};

// ---------------------------------------------------------------- construction

TekKvXYZPoints::TekKvXYZPoints(TComponent *AOwner)
    : TekKvObject(AOwner),
      FEditState(std::make_unique<TekXYZPointsEditState>()),
      FCoordsMargin(std::make_unique<TqmCoords>(true)),
      FCoordsMarginOcTree(std::make_unique<TqmOcTree>())
{
    FObjectType = TekKvObjectType::otXYZPoints;
    FImageIndex = 8;
    FDisplayName = QStringLiteral("New XYZ Points");
    FEnabledSupported = true;
    FDatasetHandle = DatasetHandles().AddNew(QString());
    RegisterCache();
    FMaterial.SetBlendingMode(TBlendingMode::bmTransparency);
    FMaterial.FrontProperties().SetDiffuse(clBlue);
    FMaterial.FrontProperties().SetAmbient(clBlue);

    FGLPoints = new TGLDummyCube(this);
    AddChild(FGLPoints);
    FGLPoints->SetVisible(false);
    FGLPointsSimple = new TekXYZPointCloud(this, this);
    AddChild(FGLPointsSimple);
    FGLLines = new TGLDummyCube(this);
    AddChild(FGLLines);
    FGLLines->SetVisible(false);
    FGLLabels = new TGLDummyCube(this);
    AddChild(FGLLabels);
    FGLSubItems = new TGLDummyCube(this);
    AddChild(FGLSubItems);
    ResetMinMaxValues();

    auto *cb = new TekXYZDetailCallback(this);
    FDetailCallback = cb;
    FGLPoints->Node()->addCullCallback(new TekXYZDetailCallback(*cb));
    FGLPoints->Node()->addUpdateCallback(cb);
}

TekKvXYZPoints::~TekKvXYZPoints()
{
    if (FGLPoints) {
        osg::Node *n = FGLPoints->Node();
        for (osg::Callback *c = n->getCullCallback(); c; c = c->getNestedCallback())
            if (auto *d = dynamic_cast<TekXYZDetailCallback *>(c))
                d->Forget();
        for (osg::Callback *c = n->getUpdateCallback(); c; c = c->getNestedCallback())
            if (auto *d = dynamic_cast<TekXYZDetailCallback *>(c))
                d->Forget();
    }
    DatasetHandles().Remove(FDatasetHandle.get());
    FreeInsertPoint();
}

// ---- sub-item parts of the points ----

TekXYZPointSubItemsHost::TekXYZPointSubItemsHost(TComponent *AOwner, TekKvXYZPoints *ASet)
    : TekKvObjectBase(AOwner), FSet(ASet)
{
}

void TekXYZPointSubItemsHost::SubI_MouseShowInfo()
{
    if (!FSet)
        return;
    for (int i = 0; i < FSet->PointCount(); ++i)
        if (FSet->Point(i).IDStr == IDStr()) {
            FSet->ShowInfo(i);
            return;
        }
}

TekXYZPointSubItemsHost *TekKvXYZPoints::SubItemsHost(const QString &AIDStr, bool ACreate)
{
    const auto it = FSubItemsHosts.find(AIDStr);
    if (it != FSubItemsHosts.end())
        return it->second;
    if (!ACreate)
        return nullptr;
    // The items are placed at their own world positions, so the part stays
    // at the origin of the set's node.
    auto *host = new TekXYZPointSubItemsHost(FGLSubItems, this);
    FGLSubItems->AddChild(host);
    host->SetIDStr(AIDStr);
    FSubItemsHosts[AIDStr] = host;
    return host;
}

TekSubItems *TekKvXYZPoints::PointSubItems(int AIndex) const
{
    if (AIndex < 0 || AIndex >= PointCount() || FSubItemsHosts.empty())
        return nullptr;
    const auto it = FSubItemsHosts.find(FPoints[size_t(AIndex)].IDStr);
    return it == FSubItemsHosts.end() ? nullptr : it->second->SubItems();
}

void TekKvXYZPoints::SubO_ClearItems()
{
    TekKvObject::SubO_ClearItems();
    for (auto &[id, host] : FSubItemsHosts)
        delete host;
    FSubItemsHosts.clear();
}

void TekKvXYZPoints::SubO_GetItemHosts(TekSubItemsHosts *ASubItemsHosts)
{
    TekKvObject::SubO_GetItemHosts(ASubItemsHosts);
    if (!ASubItemsHosts)
        return;
    for (const TekXYZPoint &p : FPoints)
        if (!p.IDStr.isEmpty())
            ASubItemsHosts->Add(SubItemsHost(p.IDStr, true), p.IDStr);
}

void TekKvXYZPoints::SubO_AssignSubObjects(TekSubObjects *ASubObjects)
{
    TekKvObject::SubO_AssignSubObjects(ASubObjects);
    for (auto &[id, host] : FSubItemsHosts)
        if (host->SubItems())
            host->SubItems()->AssignSubObjects(ASubObjects);
}

void TekKvXYZPoints::SubO_DeletingObject(std::uint16_t ASubObjectID)
{
    TekKvObject::SubO_DeletingObject(ASubObjectID);
    for (auto &[id, host] : FSubItemsHosts)
        if (host->SubItems())
            host->SubItems()->DeletingSubObject(ASubObjectID);
}

void TekKvXYZPoints::RegisterCache()
{
    QStringList &names = CacheManager()->FileNamesShort();
    if (!names.contains(QString::fromLatin1(CacheFileName)))
        names.prepend(QString::fromLatin1(CacheFileName));
}

void TekKvXYZPoints::SetSurfaceElevationQuery(TekXYZSurfaceElevationQuery AQuery)
{
    SurfaceQuery() = std::move(AQuery);
}

bool TekKvXYZPoints::SurfaceElevation(TekKvObject *ASurface, double AEasting, double ANorthing,
                                      double &AElevation) const
{
    if (!ASurface || !SurfaceQuery())
        return false;
    return SurfaceQuery()(ASurface, AEasting, ANorthing, AElevation);
}

// ---------------------------------------------------------------- points

void TekKvXYZPoints::SetPoints(std::vector<TekXYZPoint> &&APoints)
{
    Clear();
    FPoints = std::move(APoints);
    AfterPointsChanged();
}

void TekKvXYZPoints::AfterPointsChanged()
{
    ResizeDetailArrays();
    ResetMinMaxValues();
    UpdateColors();
    UpdateFit(); // also the cloud and the lines
    ClearExtents();
    if (CacheManager())
        CacheManager()->SetMustUpdateCache(true);
}

void TekKvXYZPoints::ResizeDetailArrays()
{
    FShapes.assign(FPoints.size(), nullptr);
    FShapeKinds.assign(FPoints.size(), std::int8_t(-1));
    FLabels.assign(FPoints.size(), nullptr);
    FShapeCount = 0;
}

void TekKvXYZPoints::Clear()
{
    kv::TWaitCursor wait;
    SetVisible_Detail_Off();
    for (TekKvLabelTop *&l : FLabels)
        if (l) {
            delete l;
            l = nullptr;
        }
    FGLPoints->DeleteChildren();
    FGLLines->DeleteChildren();
    FGLLabels->DeleteChildren();
    FPoints.clear();
    ResizeDetailArrays();
}

TGLBaseSceneObject *TekKvXYZPoints::Shape(int AIndex) const
{
    return AIndex >= 0 && size_t(AIndex) < FShapes.size() ? FShapes[size_t(AIndex)] : nullptr;
}

TekKvLabelTop *TekKvXYZPoints::Label(int AIndex) const
{
    return AIndex >= 0 && size_t(AIndex) < FLabels.size() ? FLabels[size_t(AIndex)] : nullptr;
}

// ---------------------------------------------------------------- extremes

void TekKvXYZPoints::ResetMinMaxValues()
{
    FMinValueColor = FMinValueScaleX = FMinValueScaleY = FMinValueScaleZ = 1e100;
    FMaxValueColor = FMaxValueScaleX = FMaxValueScaleY = FMaxValueScaleZ = -1e100;
}

void TekKvXYZPoints::DetermineMinMaxValues()
{
    ResetMinMaxValues();
    for (const TekXYZPoint &p : FPoints) {
        FMinValueColor = std::min(FMinValueColor, double(p.ValueColor));
        FMaxValueColor = std::max(FMaxValueColor, double(p.ValueColor));
        FMinValueScaleX = std::min(FMinValueScaleX, double(p.ValueScaleX));
        FMaxValueScaleX = std::max(FMaxValueScaleX, double(p.ValueScaleX));
        FMinValueScaleY = std::min(FMinValueScaleY, double(p.ValueScaleY));
        FMaxValueScaleY = std::max(FMaxValueScaleY, double(p.ValueScaleY));
        FMinValueScaleZ = std::min(FMinValueScaleZ, double(p.ValueScaleZ));
        FMaxValueScaleZ = std::max(FMaxValueScaleZ, double(p.ValueScaleZ));
    }
}

#define KV_XYZ_EXTREME(Name, Reset)                                                                                    \
    double TekKvXYZPoints::Name()                                                                                      \
    {                                                                                                                  \
        if (F##Name == Reset)                                                                                          \
            DetermineMinMaxValues();                                                                                   \
        return F##Name;                                                                                                \
    }
KV_XYZ_EXTREME(MinValueColor, 1e100)
KV_XYZ_EXTREME(MaxValueColor, -1e100)
KV_XYZ_EXTREME(MinValueScaleX, 1e100)
KV_XYZ_EXTREME(MaxValueScaleX, -1e100)
KV_XYZ_EXTREME(MinValueScaleY, 1e100)
KV_XYZ_EXTREME(MaxValueScaleY, -1e100)
KV_XYZ_EXTREME(MinValueScaleZ, 1e100)
KV_XYZ_EXTREME(MaxValueScaleZ, -1e100)
#undef KV_XYZ_EXTREME

// ---------------------------------------------------------------- per-point rules

TColor TekKvXYZPoints::PointColorOf(const TekXYZPoint &APoint) const
{
    if (APoint.Selected && FEditState->Dataset)
        return FEditSettings.SelectedColor;
    switch (PointColorMode) {
    case 0: return FColorScale.GetColor(APoint.ValueColor);
    case 1: return PointColor;
    case 2: return FSymbols.GetColor(std::int32_t(RoundHalfEven(APoint.ValueColor)));
    default: return APoint.Color;
    }
}

osg::Vec3d TekKvXYZPoints::PointScaling(const TekXYZPoint &APoint)
{
    if (PointScaleMode == TekXYZPointScaleMode::psmRelative) {
        // A maximum of 0 would divide by zero: such values keep their own size.
        auto rel = [](double v, double max) { return max != 0 ? v / max : v; };
        return osg::Vec3d(rel(APoint.ValueScaleX, MaxValueScaleX()) * PointScaleX,
                          rel(APoint.ValueScaleZ, MaxValueScaleZ()) * PointScaleZ,
                          rel(APoint.ValueScaleY, MaxValueScaleY()) * PointScaleY);
    }
    return osg::Vec3d(APoint.ValueScaleX * PointScaleX, APoint.ValueScaleZ * PointScaleZ,
                      APoint.ValueScaleY * PointScaleY);
}

double TekKvXYZPoints::GetOffsetZ(const TekXYZPoint &APoint) const
{
    switch (PointOffsetZMode) {
    case TekXYZPointOffsetMode::pomFixed: return PointOffsetZ;
    case TekXYZPointOffsetMode::pomParameter: return APoint.ValueOffsetZ;
    }
    return 0;
}

TekKvObject *TekKvXYZPoints::FitToSurface()
{
    if (FFitSurface) {
        if (FFitSurface->DisplayName() == FitToSurfaceName)
            return FFitSurface;
        FFitSurface = nullptr;
    }
    if (FitToSurfaceName.isEmpty())
        return nullptr;
    FFitSurface = TekKalvoraManager::GetKvObject(FitToSurfaceName, [](TekKvObject *o) {
        return o->ClassName().compare(QLatin1String("TekKvSurface"), Qt::CaseInsensitive) == 0;
    });
    return FFitSurface;
}

void TekKvXYZPoints::ApplyFit(TekXYZPoint &APoint, TekKvObject *ASurface)
{
    using M = TekXYZPointFitMode;
    const double h = PointScaling(APoint).y();
    const double vs = VerticalScale();
    const bool solid = PointType == pskExtrusionSolid;
    enum { Centre, Top, Bottom } place = Centre;
    double e = 0;
    bool useSurface = false;
    switch (PointFitMode) {
    case M::pfmPointElevation: APoint.Elevation = APoint.OrigElevation; break;
    case M::pfmCenterSurface:
    case M::pfmAllCenterSurface: useSurface = true; break;
    case M::pfmTopSurface:
    case M::pfmAllTopSurface:
        useSurface = true;
        place = Top;
        break;
    case M::pfmBottomSurface:
    case M::pfmAllBottomSurface:
        useSurface = true;
        place = Bottom;
        break;
    case M::pfmCenterElevation: e = FitToElevation; break;
    case M::pfmTopElevation:
        e = FitToElevation;
        place = Top;
        break;
    case M::pfmBottomElevation:
        e = FitToElevation;
        place = Bottom;
        break;
    case M::pfmCenterField: e = APoint.ValueFitField; break;
    case M::pfmTopField:
        e = APoint.ValueFitField;
        place = Top;
        break;
    case M::pfmBottomField:
        e = APoint.ValueFitField;
        place = Bottom;
        break;
    }
    if (PointFitMode != M::pfmPointElevation) {
        if (useSurface && !SurfaceElevation(ASurface, APoint.Easting, APoint.Northing, e)) {
            APoint.Elevation = APoint.OrigElevation;
        } else if (solid) {
            APoint.Elevation = place == Centre ? e - h / vs / 2 : place == Top ? e - h / vs : e;
        } else {
            APoint.Elevation = place == Centre ? e : place == Top ? e - h / 2 / vs : e + h / 2 / vs;
        }
    }
    APoint.Elevation += GetOffsetZ(APoint);
}

void TekKvXYZPoints::UpdateFit()
{
    FFitSurface = nullptr;
    using M = TekXYZPointFitMode;
    const M m = PointFitMode;
    const bool surfaceMode = m == M::pfmCenterSurface || m == M::pfmTopSurface || m == M::pfmBottomSurface
                             || m == M::pfmAllCenterSurface || m == M::pfmAllTopSurface || m == M::pfmAllBottomSurface;
    TekKvObject *surface = surfaceMode ? FitToSurface() : nullptr;
    for (TekXYZPoint &p : FPoints)
        ApplyFit(p, surface);
    for (size_t i = 0; i < FShapes.size(); ++i)
        if (FShapes[i])
            PlaceShape(int(i));
    UpdateLabelPositions();
    UpdatePointsSimple();
    UpdateLines();
}

void TekKvXYZPoints::UpdateColors()
{
    for (TekXYZPoint &p : FPoints)
        p.Color = PointColorOf(p);
    UpdateCommonMaterial();
}

QString TekKvXYZPoints::AssociableSurfaceName() const
{
    const auto &replaceName = EditServices().InterpReplaceName;
    return replaceName ? replaceName(const_cast<TekKvXYZPoints *>(this)) : QString();
}

void TekKvXYZPoints::SetAssociableColor(TColor AColor)
{
    PointColor = AColor;
    PointColorMode = 1;
    UpdateColors();
}

void TekKvXYZPoints::UpdateCommonSettings()
{
    for (size_t i = 0; i < FShapes.size(); ++i)
        if (FShapes[i])
            PlaceShape(int(i));
    for (TekKvLabelTop *l : FLabels)
        if (l)
            l->UpdateSettings();
}

void TekKvXYZPoints::UpdateCommonMaterial()
{
    for (size_t i = 0; i < FShapes.size(); ++i)
        if (auto *c = dynamic_cast<TGLCustomSceneObject *>(FShapes[i])) {
            TGLMaterial &m = c->Material();
            m.SetBlendingMode(FMaterial.BlendingMode());
            m.SetMaterialOptions(FMaterial.MaterialOptions());
            m.SetPolygonMode(FMaterial.PolygonMode());
            const TColor col = FPoints[i].Color == clNone ? clBlack : FPoints[i].Color;
            m.FrontProperties().SetAmbient(col);
            m.FrontProperties().SetDiffuse(col);
            m.BackProperties().SetAmbient(col);
            m.BackProperties().SetDiffuse(col);
            m.FrontProperties().SetDiffuseAlpha(FMaterial.FrontProperties().DiffuseAlpha());
            m.BackProperties().SetDiffuseAlpha(FMaterial.BackProperties().DiffuseAlpha());
        }
}

void TekKvXYZPoints::UpdateGeometry()
{
    for (size_t i = 0; i < FShapes.size(); ++i) {
        if (auto *s = dynamic_cast<TGLExtrusionSolid *>(FShapes[i])) {
            s->ClearNodes();
            for (int k = 0; k < FExtrusionNodes.Count(); ++k)
                s->AddNode(FExtrusionNodes[k]->Easting(), FExtrusionNodes[k]->Northing(), 0);
        } else if (auto *f = dynamic_cast<TGLFreeForm *>(FShapes[i])) {
            GetFreeformMeshObjects(*f);
        } else if (auto *pipe = dynamic_cast<TGLPipe *>(FShapes[i])) {
            GetPipeGeometry(int(i), *pipe);
        }
    }
}

void TekKvXYZPoints::GetFreeformMeshObjects(TGLFreeForm &AFreeForm)
{
    AFreeForm.ClearMeshObjects();
    TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
    if (!dm || FreeformDatasetName.isEmpty())
        return;
    if (auto *ds = dynamic_cast<TekKvDatasetFreeformFile *>(dm->GetDataset(FreeformDatasetName)))
        ds->GetData(AFreeForm);
}

void TekKvXYZPoints::GetPipeGeometry(int, TGLPipe &)
{
    // A plain point has no path of its own: the pipe keeps no nodes here.
}

// ---- mouse events of a point (its shape, its label or the cloud) ----

void TekKvXYZPoints::PointMouseDown(int AIndex, Qt::MouseButton AButton, TShiftState AShift, int X, int Y)
{
    try {
        FMouseDownShift = AShift;
        if (IekKvSceneUi *ui = SceneUi())
            ui->SelectInObjectManager(this);
        if (EditDataset())
            EditPointMouseDown(AIndex, AButton, AShift, X, Y);
        if (OnPointMouseDown)
            OnPointMouseDown(AIndex, AButton, AShift, X, Y);
    } catch (...) {
        LogCaught(QStringLiteral("TekKvXYZPoints"), QStringLiteral("PointMouseDown"));
    }
}

int TekKvXYZPoints::PointIndexOfPicked(const TGLBaseSceneObject *APicked) const
{
    if (!APicked)
        return -1;
    if (APicked == FGLPointsSimple) {
        const int i = FGLPointsSimple->PickedIndex();
        return i >= 0 && i < PointCount() ? i : -1;
    }
    for (std::size_t i = 0; i < FShapes.size(); ++i)
        if (FShapes[i] == APicked)
            return int(i);
    for (std::size_t i = 0; i < FLabels.size(); ++i)
        if (FLabels[i] && static_cast<const TGLBaseSceneObject *>(FLabels[i]) == APicked)
            return int(i);
    return -1;
}

void TekKvXYZPoints::ShowPointSubItemEditor(int AIndex)
{
    if (AIndex < 0 || AIndex >= PointCount())
        return;
    if (TekXYZPointSubItemsHost *host = SubItemsHost(Point(AIndex).IDStr))
        host->SubI_ShowEditor();
}

// With Ctrl held at the mouse down the point's sub-item editors open,
// otherwise the set's property form.
void TekKvXYZPoints::PointMouseDblClick(int AIndex)
{
    try {
        if (FMouseDownShift.contains(TShiftStateItem::ssCtrl))
            ShowPointSubItemEditor(AIndex);
        else
            ShowEditor();
    } catch (...) {
        LogCaught(QStringLiteral("TekKvXYZPoints"), QStringLiteral("PointMouseDblClick"));
    }
    try {
        if (OnPointMouseDblClick)
            OnPointMouseDblClick(AIndex);
    } catch (...) {
        LogCaught(QStringLiteral("TekKvXYZPoints"), QStringLiteral("OnPointMouseDblClick"));
    }
}

void TekKvXYZPoints::PointMouseMove(int AIndex, TShiftState AShift, int X, int Y)
{
    try {
        if (EditDataset())
            EditPointMouseMove(AIndex, AShift, X, Y);
        if (OnPointMouseMove)
            OnPointMouseMove(AIndex, AShift, X, Y);
    } catch (...) {
        LogCaught(QStringLiteral("TekKvXYZPoints"), QStringLiteral("PointMouseMove"));
    }
}

void TekKvXYZPoints::PointMouseUp(int AIndex, Qt::MouseButton AButton, TShiftState AShift, int X, int Y)
{
    try {
        if (EditDataset())
            EditPointMouseUp(AIndex, AButton, AShift, X, Y);
        if (OnPointMouseUp)
            OnPointMouseUp(AIndex, AButton, AShift, X, Y);
    } catch (...) {
        LogCaught(QStringLiteral("TekKvXYZPoints"), QStringLiteral("PointMouseUp"));
    }
}

void TekKvXYZPoints::PointMouseShowInfo(int AIndex)
{
    try {
        if (AIndex >= 0 && AIndex < PointCount())
            ShowInfo(AIndex);
    } catch (...) {
        LogCaught(QStringLiteral("TekKvXYZPoints"), QStringLiteral("ShowInfo"));
    }
}

void TekKvXYZPoints::UpdateLabelPositions()
{
    const double vs = VerticalScale();
    for (size_t i = 0; i < FLabels.size(); ++i)
        if (TekKvLabelTop *l = FLabels[i]) {
            l->SetEasting(FPoints[i].Easting);
            l->SetNorthing(FPoints[i].Northing);
            l->SetElevation(FPoints[i].Elevation + FLabelSettings.PositionY / vs);
        }
}

void TekKvXYZPoints::UpdateVerticalScale()
{
    TekKvObject::UpdateVerticalScale();
    UpdateFit();
    UpdateGeometry();
    UpdateColors();
    UpdateLabelPositions();
    FGLPointsSimple->SetScale(1, VerticalScale(), 1);
}

// ---------------------------------------------------------------- rendering

void TekKvXYZPoints::UpdatePointsSimple()
{
    kv::TWaitCursor wait;
    FGLPointsSimple->SetStatic(false);
    const size_t n = FPoints.size();
    FSceneX.resize(n);
    FSceneZ.resize(n);
    FDrawn.resize(n);
    const TekKalvoraSettings *s = ProjectSettings();
    const double fe = s ? s->FalseEasting() : 0;
    const double fn = s ? s->FalseNorthing() : 0;
    std::vector<osg::Vec3f> pos;
    std::vector<osg::Vec4ub> col;
    const bool cloud = FGLPointsSimple->Visible();
    if (cloud) {
        pos.reserve(n);
        col.reserve(n);
    }
    for (size_t i = 0; i < n; ++i) {
        const TekXYZPoint &p = FPoints[i];
        FSceneX[i] = p.Easting - fe;
        FSceneZ[i] = fn - p.Northing;
        FDrawn[i] = p.Visible ? 1 : 0;
        if (cloud && p.Visible) {
            pos.emplace_back(float(FSceneX[i]), float(p.Elevation), float(FSceneZ[i]));
            col.push_back(ToRGBA(p.Color, 255));
        }
    }
    FGLPointsSimple->SetPoints(std::move(pos), std::move(col));
    FGLPointsSimple->SetScale(1, VerticalScale(), 1);
    FGLPointsSimple->SetStatic(true);
}

void TekKvXYZPoints::UpdateLines()
{
    if (LinesLimitByID && !LinesLimitID.isEmpty())
        LimitVisibilityByID(LinesLimitID);
    FGLLines->DeleteChildren();
    if (FPoints.empty())
        return;
    const double vs = VerticalScale();
    const TekKalvoraSettings *s = ProjectSettings();
    const double fe = s ? s->FalseEasting() : 0;
    const double fn = s ? s->FalseNorthing() : 0;
    const auto alpha =
        std::uint8_t(std::lround(std::clamp(FMaterial.FrontProperties().DiffuseAlpha(), 0.0f, 1.0f) * 255));
    TekXYZPointLine *line = nullptr;
    for (const TekXYZPoint &p : FPoints) {
        if (!line || (p.StartsNewLine && LinesSeparate)) {
            if (line)
                line->Finish();
            line = new TekXYZPointLine(this);
            line->SetAntiAliased(LinesAntiAliased);
            line->SetLineWidth(LinesWidth);
            line->SetSplineMode(LinesSplineMode);
            FGLLines->AddChild(line);
        }
        if (!p.Visible)
            continue;
        TColor c = clBlack;
        switch (LinesColorMode) {
        case 0: c = FColorScale.GetColor(p.ValueColor); break;
        case 1: c = LinesColor; break;
        case 2: c = FSymbols.GetColor(std::int32_t(RoundHalfEven(p.ValueColor))); break;
        default: break;
        }
        line->AddNode(osg::Vec3f(float(p.Easting - fe), float(p.Elevation * vs), float(fn - p.Northing)),
                      ToRGBA(c, alpha));
    }
    if (line)
        line->Finish();
}

void TekKvXYZPoints::RecordCamera(const osg::Vec3d &AEye, const osg::Vec3d &ALook, const osg::Vec3d &AUp)
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    if (!g || g->Navigating() || !g->KalvoraViewer())
        return;
    if (TfKalvoraFilerEditor *f = KalvoraFilerEditor(); f && f->IsLoading())
        return;
    if (IekKvSceneUi *ui = SceneUi();
        ui ? !ui->RenderingMainView().value_or(g->RenderingBuffer() != nullptr) : !g->RenderingBuffer())
        return;
    // Compass angle of the view: the horizontal look direction, or the up
    // vector's when looking straight down.
    osg::Vec3d h(ALook.x(), 0, ALook.z());
    if (h.length2() < 1e-12)
        h = osg::Vec3d(AUp.x(), 0, AUp.z());
    FPendingCamera = AEye;
    FPendingCompass = AzimuthDeg(h.x(), -h.z());
    FDetailPending = true;
}

void TekKvXYZPoints::RunPendingDetailPass()
{
    if (!FDetailPending)
        return;
    FDetailPending = false;
    if (TekKalvoraGlobal *g = KalvoraGlobal(); g && g->Navigating())
        return;
    try {
        UpdateDetailVisibility(FPendingCamera, FPendingCompass);
    } catch (...) {
        LogCaughtOnce(QStringLiteral("TekKvXYZPoints"), QStringLiteral("UpdateDetailVisibility"));
    }
}

void TekKvXYZPoints::UpdateDetailVisibility(const osg::Vec3d &ACamera, double ACompassDeg)
{
    // In front: the angle between the compass direction and the direction to
    // the point is below 90 degrees, i.e. their dot product is positive
    // (north is -Z, east +X).
    const double rad = ACompassDeg * M_PI / 180.0;
    const double fx = std::sin(rad), fz = -std::cos(rad);
    const double cx = ACamera.x(), cz = ACamera.z();
    const double max2 = PointMaxDist * PointMaxDist;
    const bool kindValid = PointType >= 0 && PointType < pskCount;
    const bool labels = FLabelSettings.Visible;
    const size_t n = FSceneX.size();
    const double *xs = FSceneX.data();
    const double *zs = FSceneZ.data();
    const std::uint8_t *drawn = FDrawn.data();
    for (size_t i = 0; i < n; ++i) {
        if (!drawn[i])
            continue;
        const double dx = xs[i] - cx, dz = zs[i] - cz;
        const bool want = dx * dx + dz * dz < max2 && dx * fx + dz * fz > 0;
        if (want) {
            const bool needShape =
                PointVisible && kindValid && (!FShapes[i] || FShapeKinds[i] != std::int8_t(PointType));
            if (needShape || (labels && !FLabels[i]))
                SetVisible_Detail_On(int(i));
        } else if (FShapes[i]) {
            SetVisible_Detail_Off(int(i));
        }
    }
}

int TekKvXYZPoints::PickPoint(const osg::Vec3d &AStart, const osg::Vec3d &ADirection, double AConeTan) const
{
    osg::Vec3d d = ADirection;
    if (d.normalize() <= 0)
        return -1;
    const double vs = VerticalScale();
    int best = -1;
    double bestTan = 0;
    double bestAlong = 0;
    for (size_t i = 0; i < FSceneX.size(); ++i) {
        if (!FDrawn[i])
            continue;
        const osg::Vec3d v(FSceneX[i] - AStart.x(), FPoints[i].Elevation * vs - AStart.y(), FSceneZ[i] - AStart.z());
        const double along = v * d;
        if (along <= 0)
            continue;
        const double perp = (v - d * along).length();
        const double t = perp / along;
        if (t > AConeTan)
            continue;
        if (best < 0 || t < bestTan || (t == bestTan && along < bestAlong)) {
            best = int(i);
            bestTan = t;
            bestAlong = along;
        }
    }
    return best;
}

osg::Vec3d TekKvXYZPoints::PointScenePosition(int AIndex) const
{
    const size_t i = size_t(AIndex);
    return osg::Vec3d(FSceneX.at(i), FPoints.at(i).Elevation * VerticalScale(), FSceneZ.at(i));
}

bool TekKvXYZPoints::SetVisible_Detail_On(int AIndex)
{
    const size_t i = size_t(AIndex);
    bool made = false;
    if (PointVisible && PointType >= 0 && PointType < pskCount
        && (!FShapes[i] || FShapeKinds[i] != std::int8_t(PointType))) {
        FreeShape(AIndex);
        MakeShape(AIndex);
        made = FShapes[i] != nullptr;
    }
    if (!FLabels[i] && FLabelSettings.Visible)
        MakeLabel(AIndex);
    // The documents at the point show with its detail.
    if (made)
        if (TekSubItems *items = PointSubItems(AIndex))
            items->SetVisible_Detail_On();
    return made;
}

void TekKvXYZPoints::SetVisible_Detail_Off(int AIndex)
{
    const size_t i = size_t(AIndex);
    if (!FShapes[i])
        return;
    FreeShape(AIndex);
    if (TekSubItems *items = PointSubItems(AIndex))
        items->SetVisible_Detail_Off();
    if (FLabels[i]) {
        delete FLabels[i];
        FLabels[i] = nullptr;
    }
}

void TekKvXYZPoints::SetLabelDetail(int AIndex, bool AVisible)
{
    const size_t i = size_t(AIndex);
    if (i >= FLabels.size())
        return;
    if (AVisible && !FLabels[i] && FLabelSettings.Visible)
        MakeLabel(AIndex);
    else if (!AVisible && FLabels[i]) {
        delete FLabels[i];
        FLabels[i] = nullptr;
    }
}

void TekKvXYZPoints::SetVisible_Detail_Off()
{
    for (size_t i = 0; i < FShapes.size(); ++i)
        SetVisible_Detail_Off(int(i));
}

void TekKvXYZPoints::FreeShape(int AIndex)
{
    const size_t i = size_t(AIndex);
    if (FShapes[i]) {
        delete FShapes[i];
        FShapes[i] = nullptr;
        FShapeKinds[i] = -1;
        --FShapeCount;
    }
}

void TekKvXYZPoints::MakeShape(int AIndex)
{
    TGLBaseSceneObject *shape = nullptr;
    IekKvMouseObjectEvents *mouse = nullptr;
    auto wire = [this, AIndex](auto *s) {
        s->OnMouseShowInfo = [this, AIndex](TGLBaseSceneObject *) { PointMouseShowInfo(AIndex); };
        s->OnMouseDblClick = [this, AIndex](TGLBaseSceneObject *) { PointMouseDblClick(AIndex); };
        s->OnMouseDown = [this, AIndex](TGLBaseSceneObject *, Qt::MouseButton B, TShiftState S, int X, int Y) {
            PointMouseDown(AIndex, B, S, X, Y);
        };
        s->OnMouseUp = [this, AIndex](TGLBaseSceneObject *, Qt::MouseButton B, TShiftState S, int X, int Y) {
            PointMouseUp(AIndex, B, S, X, Y);
        };
        s->OnMouseMove = [this, AIndex](TGLBaseSceneObject *, TShiftState S, int X, int Y) {
            PointMouseMove(AIndex, S, X, Y);
        };
        return s;
    };
    switch (PointType) {
    case pskCube: shape = wire(new TekGLCube(this)); break;
    case pskSphere: {
        auto *s = wire(new TekGLSphere(this));
        s->SetSlices(SphereSlices);
        shape = s;
        break;
    }
    case pskCylinder: {
        auto *s = wire(new TekGLCylinder(this));
        s->SetStacks(1);
        s->SetSlices(CylinderSlices);
        shape = s;
        break;
    }
    case pskCone: {
        auto *s = wire(new TekGLCone(this));
        s->SetStacks(1);
        s->SetSlices(ConeSlices);
        shape = s;
        break;
    }
    case pskDodecahedron: shape = wire(new TekGLDodecahedron(this)); break;
    case pskIcosahedron: shape = wire(new TekGLIcosahedron(this)); break;
    case pskPlane: {
        auto *s = wire(new TekGLPlane(this));
        s->SetDirection(osg::Vec3d(0, 1, 0)); // lies flat
        shape = s;
        break;
    }
    case pskDisk: {
        auto *s = wire(new TekGLDisk(this));
        s->SetSlices(DiskSlices);
        s->SetDirection(osg::Vec3d(0, 1, 0));
        shape = s;
        break;
    }
    case pskExtrusionSolid: {
        auto *s = wire(new TekGLExtrusionSolid(this));
        TExtrusionSolidParts parts{TExtrusionSolidPart::espOutside};
        if (PointPolygonTop)
            parts.insert(TExtrusionSolidPart::espStopPolygon);
        if (PointPolygonBottom)
            parts.insert(TExtrusionSolidPart::espStartPolygon);
        s->SetParts(parts);
        for (int k = 0; k < FExtrusionNodes.Count(); ++k)
            s->AddNode(FExtrusionNodes[k]->Easting(), FExtrusionNodes[k]->Northing(), 0);
        shape = s;
        break;
    }
    case pskFreeform: {
        auto *s = wire(new TekGLFreeform(this));
        GetFreeformMeshObjects(*s);
        shape = s;
        break;
    }
    case pskPipe: {
        auto *s = wire(new TekGLPipe(this));
        s->SetSlices(6);
        s->SetRadius(1);
        GetPipeGeometry(AIndex, *s);
        shape = s;
        break;
    }
    default: return;
    }
    (void)mouse;
    FGLPoints->AddChild(shape);
    FShapes[size_t(AIndex)] = shape;
    FShapeKinds[size_t(AIndex)] = std::int8_t(PointType);
    ++FShapeCount;
    PlaceShape(AIndex);
    if (auto *c = dynamic_cast<TGLCustomSceneObject *>(shape)) {
        TGLMaterial &m = c->Material();
        m.SetBlendingMode(FMaterial.BlendingMode());
        const TColor col = FPoints[size_t(AIndex)].Color == clNone ? clBlack : FPoints[size_t(AIndex)].Color;
        m.FrontProperties().SetAmbient(col);
        m.FrontProperties().SetDiffuse(col);
        m.BackProperties().SetAmbient(col);
        m.BackProperties().SetDiffuse(col);
        m.FrontProperties().SetDiffuseAlpha(FMaterial.FrontProperties().DiffuseAlpha());
    }
}

void TekKvXYZPoints::PlaceShape(int AIndex)
{
    TGLBaseSceneObject *s = FShapes[size_t(AIndex)];
    const TekXYZPoint &p = FPoints[size_t(AIndex)];
    s->SetPosition(FSceneX[size_t(AIndex)], p.Elevation * VerticalScale(), FSceneZ[size_t(AIndex)]);
    s->SetScale(PointScaling(p));
}

void TekKvXYZPoints::MakeLabel(int AIndex)
{
    auto *l = new TekKvLabelTop(this, &FLabelSettings);
    l->HandleElevation = true;
    l->HandlePositionY = false;
    l->OnGetLabelText = [this, AIndex](TekKvLabelTop *, QString &AText) {
        AText = LabelField == QLatin1String("(none)") ? QString() : FPoints[size_t(AIndex)].LabelText;
    };
    l->OnMouseShowInfo = [this, AIndex](TGLBaseSceneObject *) { PointMouseShowInfo(AIndex); };
    l->OnMouseDblClick = [this, AIndex](TGLBaseSceneObject *) { PointMouseDblClick(AIndex); };
    l->OnMouseDown = [this, AIndex](TGLBaseSceneObject *, Qt::MouseButton B, TShiftState S, int X, int Y) {
        PointMouseDown(AIndex, B, S, X, Y);
    };
    l->OnMouseUp = [this, AIndex](TGLBaseSceneObject *, Qt::MouseButton B, TShiftState S, int X, int Y) {
        PointMouseUp(AIndex, B, S, X, Y);
    };
    l->OnMouseMove = [this, AIndex](TGLBaseSceneObject *, TShiftState S, int X, int Y) {
        PointMouseMove(AIndex, S, X, Y);
    };
    l->SetVisible(FLabelSettings.Visible);
    FGLLabels->AddChild(l);
    FLabels[size_t(AIndex)] = l;
    l->UpdateSettings();
    const TekXYZPoint &p = FPoints[size_t(AIndex)];
    l->SetEasting(p.Easting);
    l->SetNorthing(p.Northing);
    l->SetElevation(p.Elevation + FLabelSettings.PositionY / VerticalScale());
}

// ---------------------------------------------------------------- information

double TekKvXYZPoints::HeightAboveTerrain(const TekXYZPoint &APoint)
{
    const TekKalvoraSettings *s = ProjectSettings();
    if (!s || s->TerrainModelName().isEmpty())
        return 0;
    TekKvObject *terrain = TekKalvoraManager::GetKvObject(s->TerrainModelName(), [](TekKvObject *o) {
        return o->ClassName().compare(QLatin1String("TekKvSurface"), Qt::CaseInsensitive) == 0;
    });
    double e = 0;
    return SurfaceElevation(terrain, APoint.Easting, APoint.Northing, e) ? APoint.Elevation - e : 0;
}

QString TekKvXYZPoints::PointInfoText(int AIndex)
{
    const TekXYZPoint &p = FPoints.at(size_t(AIndex));
    const QChar cr(QLatin1Char('\r'));
    auto f1 = [](double v) { return FloatToStrFixed(v, 1); };
    const double height = HeightAboveTerrain(p);
    QString t = DisplayName() + cr + cr;
    t += QStringLiteral("ID: ") + p.IDStr + cr;
    t += QStringLiteral("X: ") + f1(p.Easting) + cr + QStringLiteral("Y: ") + f1(p.Northing) + cr
         + QStringLiteral("Z: ") + f1(p.Elevation) + cr;
    t += QStringLiteral("Height: ") + f1(height);
    if (PointColorMode == 0)
        t += cr + QStringLiteral("Color Value (") + PointColorField + QStringLiteral("): ") + f1(p.ValueColor);
    const struct
    {
        const QString &Field;
        const char *Caption;
        float Value;
    } scales[] = {{PointScaleFieldX, "X Scale Value (", p.ValueScaleX},
                  {PointScaleFieldY, "Y Scale Value (", p.ValueScaleY},
                  {PointScaleFieldZ, "Z Scale Value (", p.ValueScaleZ}};
    for (const auto &s : scales)
        if (s.Field != QLatin1String("(none)"))
            t += cr + QString::fromLatin1(s.Caption) + s.Field + QStringLiteral("): ") + f1(s.Value);
    t += cr;
    t += cr;
    t += QStringLiteral("PointType: ") + QString::number(p.PointType) + cr;
    t += QStringLiteral("Quality: ") + QString::number(p.Quality) + cr;
    t += QStringLiteral("ZSTD: ") + FloatToStrGeneral(p.ElevationSTD) + cr;
    t += QStringLiteral("PointValue: ") + FloatToStrGeneral(p.PointValue) + cr;
    t += QStringLiteral("PointValueSTD: ") + FloatToStrGeneral(p.PointValueSTD) + cr;
    t += QStringLiteral("SnapID: ") + p.SnapID + cr;
    t += QStringLiteral("SnapType: ") + p.SnapTypeAsString() + cr;
    t += QStringLiteral("Origin: ") + p.OriginTypeAsString() + cr;
    t += QStringLiteral("Accepted: ") + (p.Accepted ? QStringLiteral("True") : QStringLiteral("False")) + cr;
    t += QStringLiteral("Remark: ") + p.Remark + cr;
    t += QStringLiteral("ImportDescription: ") + p.ImportDescription;
    return t;
}

void TekKvXYZPoints::ShowInfo(int AIndex)
{
    AskUser(PointInfoText(AIndex), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

void TekKvXYZPoints::TreeNodePostPaint(QPainter &Canvas, const QRect &Rect)
{
    TekKvObject::TreeNodePostPaint(Canvas, Rect);
    if (TekKalvoraGlobal *g = KalvoraGlobal(); g && g->ShowObjectColorInManager())
        DrawTreeNodeColorBox(Canvas, Rect, kv::toQColor(PointColor));
}

// ---------------------------------------------------------------- project XML

namespace {

const char *const KeptNodes[] = {"InterpolationSettings"};

void WriteFieldNames(QDomDocument &ADoc, QDomElement AParent, const QString &AName, const QStringList &ANames)
{
    QDomElement node = ADoc.createElement(AName);
    AParent.appendChild(node);
    for (int i = 0; i < ANames.size(); ++i)
        XMLWriteString(node, QStringLiteral("FieldName") + QString::number(i), ANames[i]);
}

void ReadFieldNames(const QDomElement &AParent, const QString &AName, QStringList &ANames)
{
    ANames.clear();
    const QDomElement node = AParent.firstChildElement(AName);
    if (node.isNull())
        return;
    const int n = node.childNodes().count();
    for (int i = 0; i < n; ++i) {
        const QString s = XMLReadString(node, QStringLiteral("FieldName") + QString::number(i), QString());
        if (!s.isEmpty())
            ANames.append(s);
    }
}

QString NoneFixed(const QString &AValue)
{
    return AValue == QLatin1String("(none = 1)") ? QStringLiteral("(none)") : AValue;
}

} // namespace

void TekKvXYZPoints::SaveXML(QDomDocument &XMLDocument, QDomElement N)
{
    TekKvObject::SaveXML(XMLDocument, N);
    FColorScale.SaveXML(XMLDocument, N, QStringLiteral("ColorsScale"));
    FSymbols.SaveXML(XMLDocument, N, QStringLiteral("Symbols"));
    XMLWriteString(N, QStringLiteral("DatasetName"), DatasetName());
    XMLWriteFloat(N, QStringLiteral("PointMaxDist"), PointMaxDist);
    XMLWriteBool(N, QStringLiteral("PointVisible"), PointVisible);
    XMLWriteInteger(N, QStringLiteral("PointScaleMode"), int(PointScaleMode));
    XMLWriteFloat(N, QStringLiteral("PointScaleX"), PointScaleX);
    XMLWriteFloat(N, QStringLiteral("PointScaleY"), PointScaleY);
    XMLWriteFloat(N, QStringLiteral("PointScaleZ"), PointScaleZ);
    XMLWriteFloat(N, QStringLiteral("SimplifyRadius"), SimplifyRadius);
    XMLWriteString(N, QStringLiteral("PointScaleFieldX"), PointScaleFieldX);
    XMLWriteString(N, QStringLiteral("PointScaleFieldY"), PointScaleFieldY);
    XMLWriteString(N, QStringLiteral("PointScaleFieldZ"), PointScaleFieldZ);
    XMLWriteInteger(N, QStringLiteral("PointColor"), PointColor);
    XMLWriteInteger(N, QStringLiteral("PointColorMode"), PointColorMode);
    XMLWriteString(N, QStringLiteral("PointColorField"), PointColorField);
    XMLWriteInteger(N, QStringLiteral("PointType"), PointType);
    XMLWriteInteger(N, QStringLiteral("SphereSlices"), SphereSlices);
    XMLWriteInteger(N, QStringLiteral("CylinderSlices"), CylinderSlices);
    XMLWriteInteger(N, QStringLiteral("DiskSlices"), DiskSlices);
    XMLWriteInteger(N, QStringLiteral("ConeSlices"), ConeSlices);
    XMLWriteFloatDecimals(N, QStringLiteral("MinValueColor"), FMinValueColor, 5);
    XMLWriteFloatDecimals(N, QStringLiteral("MaxValueColor"), FMaxValueColor, 5);
    XMLWriteFloatDecimals(N, QStringLiteral("MinValueScaleX"), FMinValueScaleX, 5);
    XMLWriteFloatDecimals(N, QStringLiteral("MaxValueScaleX"), FMaxValueScaleX, 5);
    XMLWriteFloatDecimals(N, QStringLiteral("MinValueScaleY"), FMinValueScaleY, 5);
    XMLWriteFloatDecimals(N, QStringLiteral("MaxValueScaleY"), FMaxValueScaleY, 5);
    XMLWriteFloatDecimals(N, QStringLiteral("MinValueScaleZ"), FMinValueScaleZ, 5);
    XMLWriteFloatDecimals(N, QStringLiteral("MaxValueScaleZ"), FMaxValueScaleZ, 5);
    XMLWriteBool(N, QStringLiteral("PointsVisible"), FGLPoints->Visible());
    XMLWriteBool(N, QStringLiteral("PointsSimpleVisible"), FGLPointsSimple->Visible());
    XMLWriteFloatDecimals(N, QStringLiteral("PointsSimpleSize"), FGLPointsSimple->PointSize(), 2);
    XMLWriteBool(N, QStringLiteral("LineVisible"), FGLLines->Visible());
    XMLWriteString(N, QStringLiteral("LinesIDField"), LinesIDField);
    XMLWriteBool(N, QStringLiteral("LinesSeparate"), LinesSeparate);
    XMLWriteBool(N, QStringLiteral("LineAntiAliased"), LinesAntiAliased);
    XMLWriteInteger(N, QStringLiteral("LineColor"), LinesColor);
    XMLWriteInteger(N, QStringLiteral("LineColorMode"), LinesColorMode);
    XMLWriteFloatDecimals(N, QStringLiteral("LineWidth"), LinesWidth, 2);
    XMLWriteInteger(N, QStringLiteral("LineSplineMode"), LinesSplineMode);
    XMLWriteBool(N, QStringLiteral("LinesLimitByID"), LinesLimitByID);
    XMLWriteInteger(N, QStringLiteral("LinesLimitIDIndex"), LinesLimitIDIndex);
    XMLWriteString(N, QStringLiteral("LinesLimitID"), LinesLimitID);
    XMLWriteString(N, QStringLiteral("FitToSurfaceName"), FitToSurfaceName);
    XMLWriteFloat(N, QStringLiteral("FitToElevation"), FitToElevation);
    XMLWriteInteger(N, QStringLiteral("PointFitMode"), int(PointFitMode));
    XMLWriteFloatDecimals(N, QStringLiteral("PointOffsetZ"), PointOffsetZ, 2);
    XMLWriteInteger(N, QStringLiteral("PointOffsetZMode"), int(PointOffsetZMode));
    XMLWriteString(N, QStringLiteral("PointOffsetZField"), PointOffsetZField);
    XMLWriteBool(N, QStringLiteral("PointPolygonTop"), PointPolygonTop);
    XMLWriteBool(N, QStringLiteral("PointPolygonBottom"), PointPolygonBottom);
    XMLWriteString(N, QStringLiteral("FreeformDatasetName"), FreeformDatasetName);
    XMLWriteString(N, QStringLiteral("EditFilter"), EditFilter);
    FEditSettings.SaveXML(XMLDocument, N, QStringLiteral("EditSettings"));
    FSelectSettings.SaveXML(XMLDocument, N, QStringLiteral("SelectSettings"));
    {
        QDomElement m = XMLDocument.createElement(QStringLiteral("Material"));
        N.appendChild(m);
        const TGLFaceProperties &f = FMaterial.FrontProperties();
        XMLWriteInteger(m, QStringLiteral("BlendingMode"), int(FMaterial.BlendingMode()));
        const osg::Vec4 d = f.Diffuse();
        const osg::Vec4 a = f.Ambient();
        auto toColor = [](const osg::Vec4 &v) {
            return kv::rgbColor(int(std::lround(v.r() * 255)), int(std::lround(v.g() * 255)),
                                int(std::lround(v.b() * 255)));
        };
        XMLWriteInteger(m, QStringLiteral("FrontDiffuse"), toColor(d));
        XMLWriteFloat(m, QStringLiteral("FrontDiffuseAlpha"), d.a());
        XMLWriteInteger(m, QStringLiteral("FrontAmbient"), toColor(a));
    }
    FExtrusionNodes.SaveXML(XMLDocument, N, QStringLiteral("ExtrusionNodes"));
    WriteFieldNames(XMLDocument, N, QStringLiteral("FieldNames"), FieldNamesNum);
    WriteFieldNames(XMLDocument, N, QStringLiteral("FieldNamesStr"), FieldNamesStr);
    WriteFieldNames(XMLDocument, N, QStringLiteral("FieldNamesLabel"), FieldNamesLabel);
    XMLWriteInteger(N, QStringLiteral("ProHSize"), ProHSize);
    XMLWriteInteger(N, QStringLiteral("ProVSize"), ProVSize);
    XMLWriteInteger(N, QStringLiteral("ProStyle"), ProStyle);
    XMLWriteBool(N, QStringLiteral("ProLineVisible"), ProLineVisible);
    XMLWriteBool(N, QStringLiteral("ProOutline"), ProOutline);
    XMLWriteInteger(N, QStringLiteral("ProLineWidth"), ProLineWidth);
    XMLWriteInteger(N, QStringLiteral("ProLineStyle"), ProLineStyle);
    XMLWriteBool(N, QStringLiteral("ProLabelVisible"), ProLabelVisible);
    XMLWriteInteger(N, QStringLiteral("ProLabelColor"), ProLabelColor);
    XMLWriteInteger(N, QStringLiteral("ProLabelHeight"), ProLabelHeight);
    XMLWriteInteger(N, QStringLiteral("ProLabelOffset"), ProLabelOffset);
    XMLWriteInteger(N, QStringLiteral("ProLabelOffsetDir"), int(ProLabelOffsetDir));
    XMLWriteBool(N, QStringLiteral("ProLabelBackVisible"), ProLabelBackVisible);
    XMLWriteInteger(N, QStringLiteral("ProLabelOrientation"), int(ProLabelOrientation));
    XMLWriteBool(N, QStringLiteral("ProLabelsProj"), ProLabelProj);
    XMLWriteInteger(N, QStringLiteral("ProLabelsProjHeight"), ProLabelProjHeight);
    XMLWriteInteger(N, QStringLiteral("ProLabelsProjOffset"), ProLabelProjOffset);
    XMLWriteBool(N, QStringLiteral("ProErrorBarVisible"), ProErrorBarVisible);
    FLabelSettings.SaveXML(XMLDocument, N, QStringLiteral("LabelSettings"));
    XMLWriteString(N, QStringLiteral("LabelField"), LabelField);
    if (InterpolationSettingsWriter) {
        InterpolationSettingsWriter(XMLDocument, N);
    } else {
        const QDomElement kept = KeptInterpolationNode();
        if (!kept.isNull())
            N.appendChild(XMLDocument.importNode(kept, true));
    }
    XMLWriteFloat(N, QStringLiteral("FSnapSTD"), SnapSTD);
    XMLWriteString(N, QStringLiteral("FSnapPrefix"), SnapPrefix);
    XMLWriteBool(N, QStringLiteral("FInheritedSnapID"), InheritedSnapID);
}

QDomElement TekKvXYZPoints::KeptInterpolationNode() const
{
    return FKeptNodes.documentElement().firstChildElement(QStringLiteral("InterpolationSettings"));
}

void TekKvXYZPoints::KeepInterpolationNode(const QDomElement &ANode)
{
    QDomElement root = FKeptNodes.documentElement();
    if (root.isNull()) {
        root = FKeptNodes.createElement(QStringLiteral("Kept"));
        FKeptNodes.appendChild(root);
    }
    for (QDomElement old = root.firstChildElement(QStringLiteral("InterpolationSettings")); !old.isNull();
         old = root.firstChildElement(QStringLiteral("InterpolationSettings")))
        root.removeChild(old);
    if (!ANode.isNull())
        root.appendChild(FKeptNodes.importNode(ANode, true));
}

QObject *TekKvXYZPoints::CreateEditor()
{
    if (KvObjectEditors().Has(QStringLiteral("TekKvXYZPoints")))
        return KvObjectEditors().Create(QStringLiteral("TekKvXYZPoints"), this);
    return TekKvObject::CreateEditor();
}

void TekKvXYZPoints::LoadXML(const QDomDocument &XMLDocument, const QDomElement &N)
{
    TekKvObject::LoadXML(XMLDocument, N);
    const QChar sep = XMLDecimalSep();
    auto str = [&N](const char *k, const QString &d) { return XMLReadString(N, QString::fromLatin1(k), d); };
    auto flt = [&N, sep](const char *k, double d) { return XMLReadFloat(N, QString::fromLatin1(k), d, sep); };
    auto num = [&N](const char *k, int d) { return XMLReadInteger(N, QString::fromLatin1(k), d); };
    auto bln = [&N](const char *k, bool d) { return XMLReadBool(N, QString::fromLatin1(k), d); };
    FColorScale.LoadXML(XMLDocument, N, QStringLiteral("ColorsScale"), sep);
    FSymbols.LoadXML(XMLDocument, N, QStringLiteral("Symbols"), sep);
    SetDatasetName(str("DatasetName", DatasetName()));
    PointMaxDist = flt("PointMaxDist", PointMaxDist);
    PointVisible = bln("PointVisible", PointVisible);
    PointScaleMode = TekXYZPointScaleMode(std::clamp(num("PointScaleMode", int(PointScaleMode)), 0, 1));
    PointScaleX = flt("PointScaleX", PointScaleX);
    PointScaleY = flt("PointScaleY", PointScaleY);
    PointScaleZ = flt("PointScaleZ", PointScaleZ);
    SimplifyRadius = flt("SimplifyRadius", SimplifyRadius);
    PointScaleFieldX = NoneFixed(str("PointScaleFieldX", PointScaleFieldX));
    PointScaleFieldY = NoneFixed(str("PointScaleFieldY", PointScaleFieldY));
    PointScaleFieldZ = NoneFixed(str("PointScaleFieldZ", PointScaleFieldZ));
    PointColor = num("PointColor", clBlue);
    PointColorMode = num("PointColorMode", PointColorMode);
    PointColorField = NoneFixed(str("PointColorField", PointColorField));
    PointType = num("PointType", PointType);
    SphereSlices = num("SphereSlices", SphereSlices);
    CylinderSlices = num("CylinderSlices", CylinderSlices);
    DiskSlices = num("DiskSlices", DiskSlices);
    ConeSlices = num("ConeSlices", ConeSlices);
    FMinValueColor = flt("MinValueColor", FMinValueColor);
    FMaxValueColor = flt("MaxValueColor", FMaxValueColor);
    FMinValueScaleX = flt("MinValueScaleX", FMinValueScaleX);
    FMaxValueScaleX = flt("MaxValueScaleX", FMaxValueScaleX);
    FMinValueScaleY = flt("MinValueScaleY", FMinValueScaleY);
    FMaxValueScaleY = flt("MaxValueScaleY", FMaxValueScaleY);
    FMinValueScaleZ = flt("MinValueScaleZ", FMinValueScaleZ);
    FMaxValueScaleZ = flt("MaxValueScaleZ", FMaxValueScaleZ);
    FGLPoints->SetVisible(bln("PointsVisible", FGLPoints->Visible()));
    FGLPointsSimple->SetVisible(bln("PointsSimpleVisible", FGLPointsSimple->Visible()));
    FGLPointsSimple->SetPointSize(flt("PointsSimpleSize", FGLPointsSimple->PointSize()));
    FGLLines->SetVisible(bln("LineVisible", FGLLines->Visible()));
    LinesIDField = str("LinesIDField", LinesIDField);
    LinesSeparate = bln("LinesSeparate", LinesSeparate);
    LinesAntiAliased = bln("LineAntiAliased", LinesAntiAliased);
    LinesColor = num("LineColor", LinesColor);
    LinesColorMode = num("LineColorMode", LinesColorMode);
    try {
        LinesWidth = flt("LineWidth", LinesWidth);
    } catch (const kv::EKvError &) {
        LinesWidth = 1; // not a number
    }
    LinesSplineMode = num("LineSplineMode", 0);
    LinesLimitByID = bln("LinesLimitByID", LinesLimitByID);
    LinesLimitIDIndex = num("LinesLimitIDIndex", LinesLimitIDIndex);
    LinesLimitID = str("LinesLimitID", LinesLimitID);
    FitToSurfaceName = str("FitToSurfaceName", QString());
    FitToElevation = flt("FitToElevation", FitToElevation);
    PointFitMode = TekXYZPointFitMode(std::clamp(num("PointFitMode", int(PointFitMode)), 0, 12));
    PointOffsetZ = flt("PointOffsetZ", PointOffsetZ);
    PointOffsetZMode = TekXYZPointOffsetMode(std::clamp(num("PointOffsetZMode", int(PointOffsetZMode)), 0, 1));
    PointOffsetZField = str("PointOffsetZField", PointOffsetZField);
    PointPolygonTop = bln("PointPolygonTop", PointPolygonTop);
    PointPolygonBottom = bln("PointPolygonBottom", PointPolygonBottom);
    FreeformDatasetName = str("FreeformDatasetName", FreeformDatasetName);
    EditFilter = str("EditFilter", EditFilter);
    FEditSettings.LoadXML(N, QStringLiteral("EditSettings"), sep);
    FSelectSettings.LoadXML(N, QStringLiteral("SelectSettings"), sep);
    // Nodes owned by later libraries travel verbatim.
    FKeptNodes = QDomDocument();
    QDomElement keptRoot = FKeptNodes.createElement(QStringLiteral("Kept"));
    FKeptNodes.appendChild(keptRoot);
    for (const char *name : KeptNodes) {
        const QDomElement e = N.firstChildElement(QString::fromLatin1(name));
        if (!e.isNull())
            keptRoot.appendChild(FKeptNodes.importNode(e, true));
    }
    if (const QDomElement m = N.firstChildElement(QStringLiteral("Material")); !m.isNull()) {
        TGLFaceProperties &f = FMaterial.FrontProperties();
        FMaterial.SetBlendingMode(
            TBlendingMode(std::clamp(XMLReadInteger(m, QStringLiteral("BlendingMode"), int(FMaterial.BlendingMode())),
                                     0, int(TBlendingMode::bmCustom))));
        f.SetDiffuse(TColor(XMLReadInteger(m, QStringLiteral("FrontDiffuse"), clBlue)));
        f.SetDiffuseAlpha(float(XMLReadFloat(m, QStringLiteral("FrontDiffuseAlpha"), 1, sep)));
        f.SetAmbient(TColor(XMLReadInteger(m, QStringLiteral("FrontAmbient"), clBlue)));
    }
    if (!N.firstChildElement(QStringLiteral("ExtrusionNodes")).isNull())
        FExtrusionNodes.LoadXML(XMLDocument, N, QStringLiteral("ExtrusionNodes"), sep);
    ReadFieldNames(N, QStringLiteral("FieldNames"), FieldNamesNum);
    ReadFieldNames(N, QStringLiteral("FieldNamesStr"), FieldNamesStr);
    ReadFieldNames(N, QStringLiteral("FieldNamesLabel"), FieldNamesLabel);
    ProHSize = num("ProHSize", ProHSize);
    ProVSize = num("ProVSize", ProVSize);
    ProStyle = num("ProStyle", ProStyle);
    ProLineVisible = bln("ProLineVisible", ProLineVisible);
    ProOutline = bln("ProOutline", ProOutline);
    ProLineWidth = num("ProLineWidth", ProLineWidth);
    ProLineStyle = num("ProLineStyle", ProLineStyle);
    ProLabelVisible = bln("ProLabelVisible", ProLabelVisible);
    ProLabelColor = num("ProLabelColor", ProLabelColor);
    ProLabelHeight = num("ProLabelHeight", ProLabelHeight);
    ProLabelOffset = num("ProLabelOffset", ProLabelOffset);
    ProLabelOffsetDir = TekXYZLabelOffsetDir(std::clamp(num("ProLabelOffsetDir", int(ProLabelOffsetDir)), 0, 3));
    ProLabelBackVisible = bln("ProLabelBackVisible", ProLabelBackVisible);
    ProLabelOrientation =
        TekXYZLabelOrientation(std::clamp(num("ProLabelOrientation", int(ProLabelOrientation)), 0, 1));
    ProLabelProj = bln("ProLabelsProj", ProLabelProj);
    ProLabelProjHeight = num("ProLabelsProjHeight", ProLabelProjHeight);
    ProLabelProjOffset = num("ProLabelsProjOffset", ProLabelProjOffset);
    ProErrorBarVisible = bln("ProErrorBarVisible", ProErrorBarVisible);
    if (!N.firstChildElement(QStringLiteral("LabelSettings")).isNull())
        FLabelSettings.LoadXML(XMLDocument, N, QStringLiteral("LabelSettings"), sep);
    LabelField = str("LabelField", LabelField);
    SnapSTD = flt("FSnapSTD", SnapSTD);
    SnapPrefix = str("FSnapPrefix", SnapPrefix);
    InheritedSnapID = bln("FInheritedSnapID", InheritedSnapID);

    // Points of projects from before the cache file.
    const QDomElement legacy = N.firstChildElement(QStringLiteral("Points"));
    if (!legacy.isNull()) {
        const bool wasVisible = Visible();
        SetVisible(false);
        const QDomNodeList children = legacy.childNodes();
        std::vector<TekXYZPoint> points;
        fProgress->Initialize(QStringLiteral("Loading ") + DisplayName(), children.count(), 200, true, true);
        try {
            LoadXMLPointsBegin(children.count());
            for (int i = 0; i < children.count(); ++i) {
                const QDomElement e = children.at(i).toElement();
                if (e.isNull())
                    continue;
                TekXYZPoint p = CreatePoint();
                const QString uid = XMLReadString(e, QStringLiteral("UID"), QString()).trimmed();
                if (const QUuid u = QUuid::fromString(uid); !u.isNull())
                    p.Uid = u;
                p.IDStr = XMLReadString(e, QStringLiteral("IDStr"), p.IDStr);
                const bool old = !e.firstChildElement(QStringLiteral("Easting")).isNull();
                p.Easting = XMLReadFloat(e, old ? QStringLiteral("Easting") : QStringLiteral("KvX"), 0, sep);
                p.Northing = XMLReadFloat(e, old ? QStringLiteral("Northing") : QStringLiteral("KvY"), 0, sep);
                p.Elevation = XMLReadFloat(e, old ? QStringLiteral("Elevation") : QStringLiteral("KvZ"), 0, sep);
                p.OrigElevation = XMLReadFloat(e, QStringLiteral("OrigElevation"), p.Elevation, sep);
                p.ValueScaleX = float(XMLReadFloat(e, QStringLiteral("ValueScaleX"), 10, sep));
                p.ValueScaleY = float(XMLReadFloat(e, QStringLiteral("ValueScaleY"), 10, sep));
                p.ValueScaleZ = float(XMLReadFloat(e, QStringLiteral("ValueScaleZ"), 10, sep));
                p.ValueColor = float(XMLReadFloat(e, QStringLiteral("ValueColor"), 0, sep));
                p.StartsNewLine = XMLReadBool(e, QStringLiteral("StartsNewLine"), p.StartsNewLine);
                p.LabelText = XMLReadString(e, QStringLiteral("LabelText"), p.LabelText);
                p.PointType = std::uint16_t(XMLReadInteger(e, QStringLiteral("PointType"), p.PointType));
                p.Quality = std::uint16_t(XMLReadInteger(e, QStringLiteral("Quality"), p.Quality));
                p.SnapID = XMLReadString(e, QStringLiteral("SnapID"), p.SnapID);
                p.SnapType = XMLReadByte(e, QStringLiteral("SnapType"), p.SnapType) & 7u;
                p.Remark = XMLReadString(e, QStringLiteral("Remark"), p.Remark);
                p.OriginType =
                    TThemeOrigin(std::min<int>(XMLReadByte(e, QStringLiteral("OriginType"), std::uint8_t(p.OriginType)),
                                               int(TThemeOrigin::porExternalSampled)));
                p.Accepted = XMLReadBool(e, QStringLiteral("Accepted"), p.Accepted);
                p.ImportDescription = XMLReadString(e, QStringLiteral("ImportDescription"), p.ImportDescription);
                LoadXMLPointTail(e, int(points.size()), sep);
                points.push_back(std::move(p));
                fProgress->UpdateStatus();
                if (fProgress->Stopped())
                    break;
            }
        } catch (...) {
            fProgress->Hide();
            SetVisible(wasVisible);
            throw;
        }
        fProgress->Hide();
        SetVisible(wasVisible);
        FPoints = std::move(points);
        ResizeDetailArrays();
    }
}

// ---------------------------------------------------------------- cache file

void TekKvXYZPoints::SaveCache()
{
    TekKvObject::SaveCache();
    TekKvCacheFile *cf = CacheManager()->GetCacheFile(QString::fromLatin1(CacheFileName), true);
    try {
        TekKvCacheStreamGuard guard(cf);
        cf->StreamCreate();
        cf->WriteHeader();
        cf->WriteInt(std::int32_t(FPoints.size()));
        for (size_t i = 0; i < FPoints.size(); ++i) {
            FPoints[i].SaveStream(cf);
            SaveCacheRecordTail(cf, int(i));
        }
        cf->StreamFree();
    } catch (const kv::EKvError &e) {
        // The guard dropped the write: the file on disk stays as it was.
        const QString cls = dynamic_cast<const ECacheFileException *>(&e) ? QStringLiteral("ECacheFileException")
                                                                          : QStringLiteral("EKvError");
        AskUser(cls + QStringLiteral(" error raised, with message : ") + e.Message(), TMsgDlgType::mtError,
                {TMsgDlgBtn::mbOK});
    }
}

void TekKvXYZPoints::ReadCacheRecords(TekKvCacheFile *cf)
{
    const std::int32_t n = cf->ReadInt();
    // Every point record holds at least eight 4-byte numbers: a count that
    // needs more bytes than are left is no count of this file.
    constexpr qint64 minPointBytes = 32;
    const qint64 left = QFileInfo(cf->FileNameFull()).size() - cf->StreamPosition();
    if (n < 0 || qint64(n) * minPointBytes > left)
        throw ECacheFileException(QStringLiteral("Invalid point count %1 in %2").arg(n).arg(cf->FileNameFull()));
    std::vector<TekXYZPoint> points;
    points.reserve(size_t(n));
    LoadCacheRecordsBegin(n);
    fProgress->Initialize(QStringLiteral("Loading ") + DisplayName(), n, 1000, n > 10000, true);
    for (std::int32_t i = 0; i < n; ++i) {
        // Caches of later versions hold the UID; older ones get a new one.
        TekXYZPoint p = CreatePoint(false);
        p.LoadStream(cf);
        LoadCacheRecordTail(cf, i);
        if (p.Uid.isNull())
            p.Uid = TekXYZPoint::NewUid();
        points.push_back(std::move(p));
        fProgress->UpdateStatus();
        if (fProgress->Stopped())
            break;
    }
    FPoints = std::move(points);
}

void TekKvXYZPoints::LoadCache()
{
    TekKvObject::LoadCache();
    const int version = CacheManager()->VersionRead();
    if (version == 0) {
        SaveCache();
        return;
    }
    if (version != 1 || !Enabled())
        return;
    TekKvCacheFile *cf = CacheManager()->GetCacheFile(QString::fromLatin1(CacheFileName), false);
    if (!cf || !QFileInfo::exists(cf->FileNameFull()))
        return;
    struct TEnd
    {
        TekKvCacheFile *F;
        ~TEnd()
        {
            F->StreamFree();
            fProgress->Hide();
        }
    } end{cf};
    FGLPoints->DeleteChildren();
    FGLLabels->DeleteChildren();
    cf->StreamOpen();
    cf->ReadHeader();
    const qint64 start = cf->StreamPosition();
    try {
        ReadCacheRecords(cf);
    } catch (const ECacheFileException &) {
        if (cf->VersionRead() != 6)
            throw;
        // Files of version 6 were written with the records of version 5.
        cf->SetVersionRead(5);
        cf->SetStreamPosition(start);
        ReadCacheRecords(cf);
    }
    ResizeDetailArrays();
}

void TekKvXYZPoints::AfterLoadObject()
{
    TekKvObject::AfterLoadObject();
    ResizeDetailArrays();
    UpdateColors();
    UpdatePointsSimple();
    UpdateLines();
    UpdateVerticalScale();
}

void TekKvXYZPoints::AfterLoadProject()
{
    TekKvObject::AfterLoadProject();
    UpdateGeometry();
    UpdateFit();
    // The documents at the points are not kept in the cache: they are
    // placed again from their datasets.
    if (SubObjects() && SubObjects()->Count() > 0) {
        SubO_ClearItems();
        SubObjects()->RefreshData();
    }
}

// ---------------------------------------------------------------- refresh

namespace {

struct TRecordFields
{
    int Label = -1, UID = -1, ID = -1, X = -1, Y = -1, Z = -1, PointType = -1, Quality = -1, SnapID = -1, SnapType = -1,
        Remark = -1, ScaleX = -1, ScaleY = -1, ScaleZ = -1, Color = -1, Offset = -1, LineID = -1, PointValue = -1,
        PointValueSTD = -1, ZSTD = -1, Origin = -1, Accepted = -1, ImportDescription = -1, Author = -1, EditDate = -1;
};

int FieldOf(TDataSet &AData, const QString &AName)
{
    return IsNone(AName) ? -1 : AData.FindFieldIndex(AName);
}

bool Has(const TDataSet &AData, int AField)
{
    return AField >= 0 && !AData.IsNull(AField);
}

QString LabelTextOf(TDataSet &AData, int AField)
{
    using namespace kv::fieldtypes;
    const TFieldType t = AData.FieldType(AField);
    if (Floats.contains(t))
        return FloatToStrFixed(AData.AsFloat(AField), 2);
    if (DateTimes.contains(t))
        return AData.AsDateTime(AField).date().toString(QStringLiteral("dd/MM/yyyy"));
    if (t == TFieldType::ftString || t == TFieldType::ftWideString || t == TFieldType::ftSmallint
        || t == TFieldType::ftInteger || t == TFieldType::ftWord || t == TFieldType::ftLargeint)
        return AData.AsString(AField);
    return QString();
}

} // namespace

bool TekKvXYZPoints::ReadRecords(TekKvDatasetTabular *ADataset, TekKvObject *ATerrain,
                                 std::vector<TekXYZPoint> &APoints)
{
    std::unique_ptr<TDataSet> q = ADataset->GetRows(false);
    if (!q)
        return false;
    TDataSet &d = *q;
    const qint64 count = d.RecordCount();
    TRecordFields f;
    f.Label = FieldOf(d, LabelField);
    f.UID = FieldOf(d, ADataset->FieldNameUID);
    f.ID = FieldOf(d, ADataset->FieldNameID);
    f.X = FieldOf(d, ADataset->FieldNameX);
    f.Y = FieldOf(d, ADataset->FieldNameY);
    f.Z = FieldOf(d, ADataset->FieldNameZ);
    f.PointType = d.FindFieldIndex(QStringLiteral("pointtype"));
    f.Quality = d.FindFieldIndex(QStringLiteral("quality"));
    f.SnapID = d.FindFieldIndex(QStringLiteral("snapid"));
    if (f.SnapID < 0)
        f.SnapID = d.FindFieldIndex(QStringLiteral("RemoteID"));
    f.SnapType = d.FindFieldIndex(QStringLiteral("snaptype"));
    f.Remark = d.FindFieldIndex(QStringLiteral("remark"));
    f.ScaleX = FieldOf(d, PointScaleFieldX);
    f.ScaleY = FieldOf(d, PointScaleFieldY);
    f.ScaleZ = FieldOf(d, PointScaleFieldZ);
    f.Color = FieldOf(d, PointColorField);
    f.Offset = FieldOf(d, PointOffsetZField);
    f.LineID = FieldOf(d, LinesIDField);
    f.PointValue = d.FindFieldIndex(QStringLiteral("pointvalue"));
    f.PointValueSTD = d.FindFieldIndex(QStringLiteral("pointvaluestd"));
    f.ZSTD = d.FindFieldIndex(QStringLiteral("zstd"));
    f.Origin = d.FindFieldIndex(QStringLiteral("origintype"));
    f.Accepted = d.FindFieldIndex(QStringLiteral("accepted"));
    f.ImportDescription = d.FindFieldIndex(QStringLiteral("importdescription"));
    f.Author = d.FindFieldIndex(QStringLiteral("author"));
    f.EditDate = d.FindFieldIndex(QStringLiteral("editdate"));

    const double simplify =
        (ProjectSettings() ? ProjectSettings()->UnitHandling().GetRadiusConversionFactor() : 1.0) * SimplifyRadius;
    const TekKvUnitHandling *units = ProjectSettings() ? &ProjectSettings()->UnitHandling() : nullptr;
    double px = 0, py = 0, pz = 0;
    QString prevLine;
    const bool wasVisible = Visible();
    SetVisible(false);
    d.DisableControls();
    fProgress->Initialize(QStringLiteral("Refreshing ") + DisplayName(), int(std::min<qint64>(count, INT_MAX)), 200,
                          count > 1000, true);
    bool stopped = false;
    qint64 skipped = 0;
    struct TEnd
    {
        TekKvXYZPoints *Set;
        TDataSet &D;
        bool Visible;
        ~TEnd()
        {
            D.EnableControls();
            Set->SetVisible(Visible);
            fProgress->Hide();
        }
    } end{this, d, wasVisible};
    kv::TWaitCursor wait;
    APoints.reserve(size_t(std::max<qint64>(count, 0)));
    // Every point starts as a copy of one start record (no UID yet).
    const TekXYZPoint start = CreatePoint(false);
    for (d.First(); !d.Eof(); d.Next()) {
        const size_t before = APoints.size();
        try {
            // A record needs X, Y and Z: a missing or null coordinate skips it.
            if (!Has(d, f.X) || !Has(d, f.Y) || !Has(d, f.Z))
                throw EDatabaseError(QStringLiteral("null coordinate"));
            const double x = d.AsFloat(f.X);
            const double y = d.AsFloat(f.Y);
            double z = d.AsFloat(f.Z);
            if (ATerrain) {
                double t = 0;
                if (!SurfaceElevation(ATerrain, x, y, t))
                    throw EDatabaseError(QStringLiteral("no terrain elevation"));
                z = t - z;
            }
            const double dist = units ? units->DistanceXYZTwoPoints(x, y, z, px, py, pz)
                                      : std::sqrt((x - px) * (x - px) + (y - py) * (y - py) + (z - pz) * (z - pz));
            if (dist >= simplify) {
                // A text that is no GUID gives the point a new UID.
                const QUuid uid = Has(d, f.UID) ? QUuid::fromString(d.AsString(f.UID)) : QUuid();
                APoints.push_back(start);
                TekXYZPoint &p = APoints.back();
                p.Uid = uid.isNull() ? TekXYZPoint::NewUid() : uid;
                if (Has(d, f.ID))
                    p.IDStr = d.AsString(f.ID);
                p.Easting = x;
                p.Northing = y;
                p.Elevation = z;
                p.OrigElevation = z;
                p.ValueScaleX = Has(d, f.ScaleX) ? float(d.AsFloat(f.ScaleX)) : 1.0f;
                p.ValueScaleY = Has(d, f.ScaleY) ? float(d.AsFloat(f.ScaleY)) : 1.0f;
                p.ValueScaleZ = Has(d, f.ScaleZ) ? float(d.AsFloat(f.ScaleZ)) : 1.0f;
                p.ValueColor = Has(d, f.Color) ? float(d.AsFloat(f.Color)) : -9999.0f;
                p.ValueOffsetZ = Has(d, f.Offset) ? float(d.AsFloat(f.Offset)) : 0.0f;
                const QString lineID = Has(d, f.LineID) ? d.AsString(f.LineID) : QStringLiteral("None");
                if (Has(d, f.PointType))
                    p.PointType = std::uint16_t(d.AsInteger(f.PointType));
                if (Has(d, f.Quality))
                    p.Quality = std::uint16_t(d.AsInteger(f.Quality));
                if (Has(d, f.Author))
                    p.Author = d.AsString(f.Author);
                if (Has(d, f.EditDate))
                    p.EditDate = double(QDateTime(QDate(1899, 12, 30), QTime(0, 0)).msecsTo(d.AsDateTime(f.EditDate)))
                                 / 86400000.0;
                if (Has(d, f.SnapID))
                    p.SnapID = d.AsString(f.SnapID);
                if (Has(d, f.SnapType))
                    p.SnapType = std::uint8_t(d.AsInteger(f.SnapType)) & 7u;
                if (Has(d, f.Remark))
                    p.Remark = d.AsString(f.Remark);
                if (Has(d, f.Label))
                    p.LabelText = LabelTextOf(d, f.Label);
                if (Has(d, f.PointValue))
                    p.PointValue = d.AsFloat(f.PointValue);
                if (Has(d, f.PointValueSTD))
                    p.PointValueSTD = d.AsFloat(f.PointValueSTD);
                p.ElevationSTD = Has(d, f.ZSTD) ? d.AsFloat(f.ZSTD) : 0;
                if (Has(d, f.Origin)) {
                    const int o = d.AsInteger(f.Origin) & 0xFF;
                    p.OriginType = TThemeOrigin(std::min(o, int(TThemeOrigin::porExternalSampled)));
                } else {
                    p.OriginType = TThemeOrigin(0);
                }
                if (Has(d, f.Accepted))
                    p.Accepted = d.AsInteger(f.Accepted) != 0;
                if (Has(d, f.ImportDescription))
                    p.ImportDescription = d.AsString(f.ImportDescription);
                if (lineID != prevLine || before == 0) {
                    p.StartsNewLine = true;
                    prevLine = lineID;
                }
                px = x;
                py = y;
                pz = z;
            }
        } catch (const kv::EKvError &) {
            // An invalid record is skipped; the log names the first and counts them all.
            while (APoints.size() > before)
                APoints.pop_back();
            if (skipped++ == 0)
                LogCaught(DisplayName(), QStringLiteral("Reading a point record"));
        }
        fProgress->UpdateStatus();
        if (fProgress->Stopped()) {
            stopped = true;
            break;
        }
    }
    if (skipped > 0)
        WriteLog(DisplayName() + QStringLiteral(": %1 invalid point records skipped").arg(skipped));
    return !stopped;
}

bool TekKvXYZPoints::RefreshData()
{
    if (!TekKvObject::RefreshData())
        return false;
    if (Edited()) {
        AskUser(QStringLiteral("Can not refresh data for object being edited (") + DisplayName() + QLatin1Char(')'),
                TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return false;
    }
    TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
    auto *ds = dm ? dynamic_cast<TekKvDatasetTabular *>(dm->GetDataset(DatasetName())) : nullptr;
    if (!ds)
        return false;
    ClearExtents();
    if (TekKalvoraGlobal *g = KalvoraGlobal(); g && g->MovingSceneExtent())
        Clear();
    bool result = false;
    if (ds->GetOnLine()) {
        if (!Enabled()) {
            Clear();
        } else {
            TekKvObject *terrain = nullptr;
            if (ds->ZIsDepth && !ds->FieldNameZ.isEmpty()) {
                const QString name = ProjectSettings() ? ProjectSettings()->TerrainModelName() : QString();
                terrain = name.isEmpty() ? nullptr : TekKalvoraManager::GetKvObject(name, [](TekKvObject *o) {
                    return o->ClassName().compare(QLatin1String("TekKvSurface"), Qt::CaseInsensitive) == 0;
                });
                if (!terrain) {
                    AskUser(QStringLiteral("Z in tabular dataset is depth but terrain model can not be found!\rSet "
                                           "name of terrain surface in \"Project Settings\""),
                            TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
                    return false;
                }
            }
            std::vector<TekXYZPoint> points;
            bool complete = false;
            try {
                complete = ReadRecords(ds, terrain, points);
            } catch (const kv::EKvError &e) {
                // The points and the cache file stay as they were.
                AskUser(QStringLiteral("Refreshing ") + DisplayName() + QStringLiteral(" failed: ") + e.Message()
                            + QStringLiteral("\rThe points loaded before are kept."),
                        TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
                return false;
            }
            if (!complete) {
                AskUser(QStringLiteral("Refreshing ") + DisplayName()
                            + QStringLiteral(" was stopped.\rThe points loaded before are kept."),
                        TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
                return false;
            }
            Clear();
            FPoints = std::move(points);
            FRefreshedInSession = true;
            result = true;
        }
    }
    AfterPointsChanged();
    // The documents placed at the points, from their datasets.
    SubO_ClearItems();
    if (SubObjects())
        SubObjects()->RefreshData();
    SaveCache();
    return result;
}

void TekKvXYZPoints::ReloadDatasets()
{
    RefreshData();
    UpdateCommonSettings();
    UpdateCommonMaterial();
    UpdateColors();
    UpdateFit();
}

void TekKvXYZPoints::UpdateOnline()
{
    TekKvObject::UpdateOnline();
    if (DatasetName().isEmpty())
        return;
    FOnline = false;
    FOnlineColor = QColor();
    TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
    if (auto *ds = dm ? dynamic_cast<TekKvDatasetTabular *>(dm->GetDataset(DatasetName())) : nullptr) {
        FOnline = ds->GetOnLine();
        const TColor c = ds->GetOnLineColor();
        FOnlineColor = c == clNone ? QColor() : kv::toQColor(c);
    }
}

void TekKvXYZPoints::UpdateExtentObject()
{
    if (FUpdatingExtent)
        return; // ExtentObject() below asks again while the extent is empty
    FUpdatingExtent = true;
    TekKvObject::UpdateExtentObject();
    TqmExtent *e = ExtentObject();
    if (!FPoints.empty()) {
        e->MinMaxInit2D();
        for (const TekXYZPoint &p : FPoints)
            e->ExpandToContain(p.Easting, p.Northing, 0);
        e->MinMaxFinalize2D();
    }
    FUpdatingExtent = false;
}

void TekKvXYZPoints::UpdateExtentSource()
{
    if (FUpdatingExtent)
        return;
    FUpdatingExtent = true;
    TekKvObject::UpdateExtentSource();
    TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
    TqmExtent *e = ExtentSource();
    if (TekKvDataset *ds = dm ? dm->GetDataset(DatasetName()) : nullptr)
        e->Assign(&ds->GetExtent());
    FUpdatingExtent = false;
}

// ---------------------------------------------------------------- queries

void TekKvXYZPoints::ShowStatistics()
{
    IekKvSceneUi *ui = SceneUi();
    if (FPoints.empty() || !ui)
        return;
    QString info;
    std::unique_ptr<TqmCoords> coords(GetPointData(true, info));
    if (coords)
        ui->ShowCoordsStatistics(coords.get());
}

TqmCoords *TekKvXYZPoints::GetPointData(bool AShowValueDialog, QString &APointDataInfo)
{
    // With the dialog the user chooses the value (cancel: no data); without
    // it the value named in the text (or the elevation) is given.
    int mode = 0;
    if (APointDataInfo.isEmpty())
        APointDataInfo = QStringLiteral("ValueMode=Elevation;ValueName=Elevation");
    if (AShowValueDialog && KvObjectEditors().Has(TekXYZPointsDialogRequest::PointDataKey())) {
        TekXYZPointsDialogRequest ask;
        ask.Set = this;
        ask.Info = APointDataInfo;
        if (!KvObjectEditors().RunRequest(TekXYZPointsDialogRequest::PointDataKey(), &ask))
            return nullptr;
        mode = ask.Mode;
        APointDataInfo = ask.Info;
    } else {
        const QString first = APointDataInfo.split(QLatin1Char(';')).value(0).mid(10);
        const char *const names[] = {"Elevation", "ColorValue", "ScaleX", "ScaleY", "ScaleZ", "PointValue"};
        for (int i = 0; i < 6; ++i)
            if (first.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0)
                mode = i + 1;
    }
    if (mode == 0) {
        APointDataInfo = QStringLiteral("ValueMode=Elevation;ValueName=Elevation");
        mode = 1;
    }
    auto *list = new TqmCoords();
    for (const TekXYZPoint &p : FPoints) {
        if (p.Blanked)
            continue;
        double v = 0, s = p.ElevationSTD;
        switch (mode) {
        case 1: v = p.Elevation; break;
        case 2: v = p.ValueColor, s = v / 1000; break;
        case 3: v = p.ValueScaleX, s = v / 1000; break;
        case 4: v = p.ValueScaleY, s = v / 1000; break;
        case 5: v = p.ValueScaleZ, s = v / 1000; break;
        case 6: v = p.PointValue, s = p.PointValueSTD; break;
        default: break;
        }
        list->AddNew(p.Easting, p.Northing, p.Elevation, v, s, p.IDStr);
    }
    return list;
}

bool TekKvXYZPoints::GetParticlePoints(std::map<QString, TCoordsXYZ> &ACoordDict)
{
    TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
    auto *ds = dm ? dynamic_cast<TekKvDatasetTabular *>(dm->GetDataset(DatasetName())) : nullptr;
    if (!ds || !ds->GetOnLine())
        return false;
    std::unique_ptr<TDataSet> q = ds->GetRows(false);
    if (!q)
        return false;
    TDataSet &d = *q;
    const qint64 count = d.RecordCount();
    const int fID = FieldOf(d, ds->FieldNameID), fX = FieldOf(d, ds->FieldNameX), fY = FieldOf(d, ds->FieldNameY),
              fZ = FieldOf(d, ds->FieldNameZ);
    fProgress->Initialize(QStringLiteral("Preparing points for clay thickness calculation"),
                          int(std::min<qint64>(count, INT_MAX)), 10000, count > 100000, false);
    d.DisableControls();
    struct TEnd
    {
        TDataSet &D;
        ~TEnd()
        {
            D.EnableControls();
            fProgress->Hide();
        }
    } end{d};
    auto add = [&ACoordDict](const QString &AKey, TCoordsXYZ &&AGroup) {
        if (!ACoordDict.emplace(AKey, std::move(AGroup)).second)
            throw kv::EKvError(QStringLiteral("Duplicates not allowed"));
    };
    d.First();
    QString key = !d.Eof() && Has(d, fID) ? d.AsString(fID) : QString();
    QString id = key;
    TCoordsXYZ group;
    group.reserve(size_t(std::max<qint64>(count, 0)));
    for (; !d.Eof(); d.Next()) {
        fProgress->UpdateStatus();
        TCoordXYZ c{0, 0, 0};
        try {
            if (Has(d, fID))
                id = d.AsString(fID);
            c.X = fX >= 0 ? d.AsFloat(fX) : 0;
            c.Y = fY >= 0 ? d.AsFloat(fY) : 0;
            if (Has(d, fZ))
                c.Z = d.AsFloat(fZ);
        } catch (const kv::EKvError &) {
            // The values read so far stay.
        }
        if (id != key) {
            add(key, std::move(group));
            group = TCoordsXYZ();
            key = id;
        }
        group.push_back(c);
    }
    if (!group.empty())
        add(key, std::move(group));
    return true;
}

void TekKvXYZPoints::LimitVisibilityByID(const QString &AID)
{
    for (TekXYZPoint &p : FPoints)
        p.Visible = p.IDStr == AID;
}

TqmQuadTree *TekKvXYZPoints::QuadTree()
{
    FQuadTree = std::make_unique<TqmQuadTree>();
    FQuadTreeCoords = std::make_unique<TqmCoords>();
    for (const TekXYZPoint &p : FPoints)
        FQuadTreeCoords->AddNew(p.Easting, p.Northing, p.Elevation, p.PointValue);
    // The set's extent widened by 1 on each side (so a single point has one)
    // stays the object extent until it is next recomputed.
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (size_t i = 0; i < FPoints.size(); ++i) {
        const TekXYZPoint &p = FPoints[i];
        minX = i ? std::min(minX, p.Easting) : p.Easting;
        maxX = i ? std::max(maxX, p.Easting) : p.Easting;
        minY = i ? std::min(minY, p.Northing) : p.Northing;
        maxY = i ? std::max(maxY, p.Northing) : p.Northing;
    }
    FUpdatingExtent = true;
    TqmExtent *e = ExtentObject();
    FUpdatingExtent = false;
    e->SetMinX(minX - 1);
    e->SetMaxX(maxX + 1);
    e->SetMinY(minY - 1);
    e->SetMaxY(maxY + 1);
    FQuadTree->BuildTree(e, FQuadTreeCoords.get());
    return FQuadTree.get();
}

// ---------------------------------------------------------------- changes and state

void TekKvXYZPoints::ObjectNameChanged(TekKvObject *AKvObject, const QString &AOldName, const QString &ANewName)
{
    TekKvObject::ObjectNameChanged(AKvObject, AOldName, ANewName);
    if (AKvObject && AKvObject->ClassName().compare(QLatin1String("TekKvSurface"), Qt::CaseInsensitive) == 0
        && FitToSurfaceName.compare(AOldName, Qt::CaseInsensitive) == 0)
        FitToSurfaceName = ANewName;
}

void TekKvXYZPoints::ObjectChanged(TekKvObject *AKvObject)
{
    TekKvObject::ObjectChanged(AKvObject);
    if (AKvObject == this) {
        UpdateCommonSettings();
        UpdateCommonMaterial();
        UpdateColors();
        UpdateFit();
    } else if (AKvObject && AKvObject->ClassName().compare(QLatin1String("TekKvSurface"), Qt::CaseInsensitive) == 0
               && AKvObject->DisplayName().compare(FitToSurfaceName, Qt::CaseInsensitive) == 0) {
        UpdateGeometry();
        UpdateFit();
    }
}

void TekKvXYZPoints::SetEnabled(bool Value)
{
    if (Value == Enabled())
        return;
    TekKvObject::SetEnabled(Value);
    TekKalvoraManager *m = KalvoraGlobal() ? KalvoraGlobal()->KalvoraManager() : nullptr;
    if (!Value) {
        Clear();
        UpdatePointsSimple();
        UpdateLines();
        if (m)
            m->ObjectChanged(this);
        return;
    }
    if (!UpgradedKvmod7()) {
        UpgradeRefreshPromt();
        return;
    }
    kv::TWaitCursor wait;
    if (CacheManager()->VersionRead() == 0)
        CacheManager()->SetVersionRead(1);
    LoadCache();
    ResizeDetailArrays();
    ResetMinMaxValues();
    UpdateColors();
    UpdateGeometry();
    UpdateFit();
    if (m)
        m->ObjectChanged(this);
}

void TekKvXYZPoints::SetIsTopPlot(bool Value)
{
    TekKvObject::SetIsTopPlot(Value);
    if (Value) {
        FGLPointsSimple->SetVisible(false);
        FGLPoints->SetVisible(false);
        FGLLines->SetVisible(false);
        FGLLabels->SetVisible(false);
    }
}

bool TekKvXYZPoints::GetEditable()
{
    if (EditorBlocked() || !Online() || DatasetName().isEmpty() || IsTopPlot())
        return false;
    TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
    auto *ds = dm ? dynamic_cast<TekKvDatasetTabular *>(dm->GetDataset(DatasetName())) : nullptr;
    return ds && ds->Editable();
}

void TekKvXYZPoints::Blank()
{
    TekKvObject::Blank();
    const bool visible = ProjectSettings() && ProjectSettings()->BlankingInversed();
    for (TekXYZPoint &p : FPoints) {
        p.Visible = visible;
        p.Blanked = !visible;
    }
    UpdatePointsSimple();
    UpdateLines();
}

void TekKvXYZPoints::BlankUnBlank()
{
    TekKvObject::BlankUnBlank();
    for (TekXYZPoint &p : FPoints) {
        p.Visible = true;
        p.Blanked = false;
    }
    UpdatePointsSimple();
    UpdateLines();
}

void TekKvXYZPoints::Blank(QObject *Blanker, TqmCoords *PolygonCoords, bool ASetVisible)
{
    TekKvObject::Blank(Blanker, PolygonCoords, ASetVisible);
    if (PolygonCoords)
        for (TekXYZPoint &p : FPoints)
            if (PointInPolygon(p.Easting, p.Northing, *PolygonCoords)) {
                p.Visible = ASetVisible;
                p.Blanked = !ASetVisible;
            }
    UpdatePointsSimple();
    UpdateLines();
}

void TekKvXYZPoints::Blank(QObject *Blanker, TqmCoords *PolylineCoords, bool ASetVisible, double Radius,
                           bool RoundedPolylineEnds)
{
    TekKvObject::Blank(Blanker, PolylineCoords, ASetVisible, Radius, RoundedPolylineEnds);
    if (PolylineCoords && PolylineCoords->Count() > 0) {
        const TqmCoords &c = *PolylineCoords;
        const int n = c.Count();
        for (TekXYZPoint &p : FPoints) {
            bool within = false;
            if (n == 1) {
                within = RoundedPolylineEnds
                         && std::hypot(p.Easting - c[0]->Easting(), p.Northing - c[0]->Northing()) <= Radius;
            }
            for (int k = 0; k + 1 < n && !within; ++k)
                within = SegmentDistance(p.Easting, p.Northing, c[k]->Easting(), c[k]->Northing(), c[k + 1]->Easting(),
                                         c[k + 1]->Northing(), k > 0 || RoundedPolylineEnds,
                                         k + 2 < n || RoundedPolylineEnds)
                         <= Radius;
            if (within) {
                p.Visible = ASetVisible;
                p.Blanked = !ASetVisible;
            }
        }
    }
    UpdatePointsSimple();
    UpdateLines();
}

// ---------------------------------------------------------------- registration

void RegisterXYZPointsKvObjectClasses()
{
    KvCapabilities().SetProbe(kvcap::Interpolation,
                              [] { return bool(TekKvXYZPoints::EditServices().InterpShowWizard); });
    KvCapabilities().SetProbe(kvcap::LocalInterpolation,
                              [] { return bool(TekKvXYZPoints::EditServices().InterpLocal); });
    RegisterKvObjectClass(QStringLiteral("TekKvXYZPoints"),
                          [](TComponent *o) -> TekKvObject * { return new TekKvXYZPoints(o); });
    RegisterChem5KvObjectClass();
}
