#include "kvVoxels.h"

#include "kvFormatSettings.h"
#include "kvCapabilities.h"
#include "kvObjectEditors.h"
#include "kvVoxelSelectorsScene.h"

#include "kvCacheFile.h"
#include "kvCacheManager.h"
#include "kvClassRegistry.h"
#include "kvDatasetManager.h"
#include "kvDatasetVoxels.h"
#include "kvFilerEditor.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvLog.h"
#include "kvMaterialSettings.h"
#include "kvUserQuestion.h"
#include "kvWaitCursor.h"
#include "qmMath.h"
#include "qmXMLUtils.h"
#include "kvSceneUi.h"

#include <QDomElement>
#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <osg/Camera>
#include <osg/MatrixTransform>
#include <osg/NodeCallback>
#include <osgUtil/CullVisitor>

#include <cmath>
#include <limits>

namespace {

double VerticalScale()
{
    const TekKalvoraSettings *s = ProjectSettings();
    return s ? s->VerticalScale() : 1.0;
}

TqmExtent SceneExtentWorld()
{
    const TekKalvoraSettings *s = ProjectSettings();
    return s ? s->SceneExtent() : TqmExtent();
}

TekKvDatasetVoxels *FindDataset(const QString &AName)
{
    TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
    return dm && !AName.isEmpty() ? dynamic_cast<TekKvDatasetVoxels *>(dm->GetDataset(AName)) : nullptr;
}

// Nearest integer, halves to the even neighbour.
int RoundEven(double AValue)
{
    return int(TqmVoxels::RoundHalfEven(AValue));
}

QColor ToQColor(TColor AColor)
{
    return AColor == clNone ? QColor(Qt::black) : kv::toQColor(AColor);
}

// The first voxel of a node: its own, else one reaching into it, else the
// first of its children in order (a depth-first walk that stops at the first).
TqmVoxel *FirstVoxel(const TqmVoxelOctreeNode *ANode)
{
    if (!ANode->VoxelList().IsEmpty())
        return ANode->VoxelList()[0];
    if (!ANode->VoxelListOL().IsEmpty())
        return ANode->VoxelListOL()[0];
    for (int i = 0; i < ANode->Count(); ++i)
        if (TqmVoxel *v = FirstVoxel(ANode->Items(i)))
            return v;
    return nullptr;
}

// Ray and box (slab test); the entry parameter, or false when missed.
bool RayHitsBox(const osg::Vec3d &AStart, const osg::Vec3d &ADir, const osg::Vec3d &AMin, const osg::Vec3d &AMax,
                double &AT)
{
    double t0 = 0, t1 = std::numeric_limits<double>::infinity();
    for (int i = 0; i < 3; ++i) {
        if (std::abs(ADir[i]) < 1e-300) {
            if (AStart[i] < AMin[i] || AStart[i] > AMax[i])
                return false;
            continue;
        }
        double a = (AMin[i] - AStart[i]) / ADir[i], b = (AMax[i] - AStart[i]) / ADir[i];
        if (a > b)
            std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1)
            return false;
    }
    AT = t0;
    return true;
}

} // namespace

// Records the camera in the cull pass of the main view and rebuilds the cube
// displays in the update pass that follows.
class TekVoxelsCubeCallback : public osg::NodeCallback
{
public:
    explicit TekVoxelsCubeCallback(TekKvVoxels *AModel) : FModel(AModel) {}
    void Forget() { FModel = nullptr; }
    void operator()(osg::Node *ANode, osg::NodeVisitor *ANv) override
    {
        if (FModel) {
            if (ANv->getVisitorType() == osg::NodeVisitor::UPDATE_VISITOR) {
                FModel->RunPendingCubePass();
            } else if (auto *cv = ANv->asCullVisitor()) {
                if (osg::Camera *cam = cv->getCurrentCamera()) {
                    osg::Vec3d eye, centre, up;
                    cam->getViewMatrixAsLookAt(eye, centre, up);
                    FModel->RecordCamera(eye, centre - eye, up);
                }
            }
        }
        traverse(ANode, ANv);
    }

private:
    TekKvVoxels *FModel;
};

// ---------------------------------------------------------------- slices

TekKvVoxelSlice::TekKvVoxelSlice(TekKvVoxels *AKvVoxels, TekKvSliceOrientation AOrientation)
    : TekVoxelBatch(AKvVoxels, bkTriangles), FKvVoxels(AKvVoxels), FOrientation(AOrientation)
{
    const TqmExtent scene = SceneExtentWorld();
    switch (AOrientation) {
    case TekKvSliceOrientation::sorZX:
        Position = scene.MidY();
        Increment = 100;
        break;
    case TekKvSliceOrientation::sorZY:
        Position = scene.MidX();
        Increment = 100;
        break;
    default:
        Position = 0;
        Increment = 10;
        break;
    }
    FMaterial.SetBlendingMode(TBlendingMode::bmTransparency);
    SetTransparent(true);
    OnMouseShowInfo = [AKvVoxels](TGLBaseSceneObject *) { AKvVoxels->ShowInfo(); };
    OnMouseDblClick = [AKvVoxels](TGLBaseSceneObject *) { AKvVoxels->ShowEditor(); };
    // A click on a slice selects its model in the object manager.
    OnMouseDown = [AKvVoxels](TGLBaseSceneObject *, Qt::MouseButton, TShiftState, int, int) {
        AKvVoxels->SelectInObjectManager();
    };
}

void TekKvVoxels::SelectInObjectManager()
{
    if (IekKvSceneUi *ui = SceneUi())
        ui->SelectInObjectManager(this);
}

void TekKvVoxelSlice::UpdateSlice()
{
    if (!Active) {
        Clear();
        return;
    }
    TqmVoxels &voxels = FKvVoxels->Voxels();
    TqmVoxelDict dict(false);
    const TqmExtent &vx = voxels.VoxelExtentV();
    // The plane spans the project's scene; without one, the voxels.
    TqmExtent scene = SceneExtentWorld();
    if (!scene.Populated2D())
        scene = vx;
    if (TqmVoxelOctreeNode *root = voxels.RootNode()) {
        switch (FOrientation) {
        case TekKvSliceOrientation::sorXY:
            voxels.QueryVoxelsV_HorizontalPlane(dict, root, scene.MinX(), scene.MaxX(), scene.MinY(), scene.MaxY(),
                                                Position);
            break;
        case TekKvSliceOrientation::sorZX:
            voxels.QueryVoxelsV_VerticalPlane(dict, root, TqmCoord(scene.MinX(), Position, vx.MinZ(), 0),
                                              TqmCoord(scene.MaxX(), Position, vx.MinZ(), 0),
                                              TqmCoord(scene.MinX(), Position, vx.MaxZ(), 0),
                                              TqmCoord(scene.MaxX(), Position, vx.MaxZ(), 0));
            break;
        case TekKvSliceOrientation::sorZY:
            voxels.QueryVoxelsV_VerticalPlane(dict, root, TqmCoord(Position, scene.MinY(), vx.MinZ(), 0),
                                              TqmCoord(Position, scene.MaxY(), vx.MinZ(), 0),
                                              TqmCoord(Position, scene.MinY(), vx.MaxZ(), 0),
                                              TqmCoord(Position, scene.MaxY(), vx.MaxZ(), 0));
            break;
        default: break;
        }
    }
    const TekVoxelSceneFrame frame = FKvVoxels->SceneFrame();
    const double vs = frame.VerticalScale != 0 ? frame.VerticalScale : 1;
    const double mz = MarginZ / vs; // the slices root carries the vertical scale
    const double alpha = FMaterial.FrontProperties().DiffuseAlpha();
    std::vector<osg::Vec3f> vertices;
    std::vector<osg::Vec4ub> colors;
    vertices.reserve(size_t(dict.Count()) * 6);
    colors.reserve(size_t(dict.Count()) * 6);
    TekKvVoxelMaterial &material = FKvVoxels->NodeCubeMaterial();
    material.InitProvider();
    try {
        dict.ForEach([&](TqmVoxel *v) {
            const TqmExtent &e = v->Extent();
            const osg::Vec4ub c = VoxelRGBA(material.ProvideColor(v->ID()), alpha);
            // The cut rectangle in scene X and Z with unscaled elevation as Y.
            osg::Vec3f p[4];
            const double fe = frame.FalseEasting, fn = frame.FalseNorthing;
            switch (FOrientation) {
            case TekKvSliceOrientation::sorXY: {
                const float y = float(Position);
                const float x0 = float(e.MinX() + MarginX - fe), x1 = float(e.MaxX() - MarginX - fe);
                const float z0 = float(fn - (e.MaxY() - MarginY)), z1 = float(fn - (e.MinY() + MarginY));
                p[0] = {x0, y, z0};
                p[1] = {x1, y, z0};
                p[2] = {x1, y, z1};
                p[3] = {x0, y, z1};
                break;
            }
            case TekKvSliceOrientation::sorZX: {
                const float z = float(fn - Position);
                const float x0 = float(e.MinX() + MarginX - fe), x1 = float(e.MaxX() - MarginX - fe);
                const float y0 = float(e.MinZ() + mz), y1 = float(e.MaxZ() - mz);
                p[0] = {x0, y0, z};
                p[1] = {x1, y0, z};
                p[2] = {x1, y1, z};
                p[3] = {x0, y1, z};
                break;
            }
            default: {
                const float x = float(Position - fe);
                const float z0 = float(fn - (e.MaxY() - MarginY)), z1 = float(fn - (e.MinY() + MarginY));
                const float y0 = float(e.MinZ() + mz), y1 = float(e.MaxZ() - mz);
                p[0] = {x, y0, z0};
                p[1] = {x, y0, z1};
                p[2] = {x, y1, z1};
                p[3] = {x, y1, z0};
                break;
            }
            }
            for (int k : {0, 1, 2, 0, 2, 3}) {
                vertices.push_back(p[k]);
                colors.push_back(c);
            }
        });
    } catch (...) {
        material.StopProvider();
        throw;
    }
    material.StopProvider();
    SetData(std::move(vertices), std::move(colors));
}

void TekKvVoxelSlice::SaveXML(QDomDocument &AXMLDocument, QDomElement ANode) const
{
    XMLWriteBool(ANode, QStringLiteral("Active"), Active);
    XMLWriteFloat(ANode, QStringLiteral("Position"), Position);
    XMLWriteFloat(ANode, QStringLiteral("Increment"), Increment);
    XMLWriteFloat(ANode, QStringLiteral("MarginX"), MarginX);
    XMLWriteFloat(ANode, QStringLiteral("MarginY"), MarginY);
    XMLWriteFloat(ANode, QStringLiteral("MarginZ"), MarginZ);
    XMLWriteMaterial(AXMLDocument, ANode, FMaterial, QStringLiteral("Material"));
}

void TekKvVoxelSlice::LoadXML(const QDomDocument &AXMLDocument, const QDomElement &ANode, QChar AXMLDecimalSep)
{
    const QChar d = AXMLDecimalSep;
    Active = XMLReadBool(ANode, QStringLiteral("Active"), Active);
    Position = XMLReadFloat(ANode, QStringLiteral("Position"), Position, d);
    Increment = XMLReadFloat(ANode, QStringLiteral("Increment"), Increment, d);
    MarginX = XMLReadFloat(ANode, QStringLiteral("MarginX"), MarginX, d);
    MarginY = XMLReadFloat(ANode, QStringLiteral("MarginY"), MarginY, d);
    MarginZ = XMLReadFloat(ANode, QStringLiteral("MarginZ"), MarginZ, d);
    XMLReadMaterial(AXMLDocument, ANode, FMaterial, QStringLiteral("Material"), d);
}

int TekKvVoxelSlices::Add(TekKvVoxelSlice *ASlice)
{
    FItems.push_back(ASlice);
    return Count() - 1;
}

TekKvVoxelSlice *TekKvVoxelSlices::AddNew()
{
    auto *s = new TekKvVoxelSlice(FKvVoxels, FOrientation);
    FKvVoxels->VoxelSlicesRoot()->AddChild(s);
    Add(s);
    return s;
}

void TekKvVoxelSlices::DeleteSlice(TekKvVoxelSlice *ASlice)
{
    const auto it = std::find(FItems.begin(), FItems.end(), ASlice);
    if (it == FItems.end())
        return;
    FItems.erase(it);
    FKvVoxels->VoxelSlicesRoot()->Remove(ASlice);
    delete ASlice;
}

void TekKvVoxelSlices::UpdateSlices()
{
    for (TekKvVoxelSlice *s : FItems)
        s->UpdateSlice();
}

void TekKvVoxelSlices::SaveXML(QDomDocument &AXMLDocument, QDomElement AParentNode, const QString &ANodeName) const
{
    QDomElement n = AXMLDocument.createElement(ANodeName);
    AParentNode.appendChild(n);
    for (TekKvVoxelSlice *s : FItems) {
        QDomElement c = AXMLDocument.createElement(QStringLiteral("Slice"));
        n.appendChild(c);
        s->SaveXML(AXMLDocument, c);
    }
}

void TekKvVoxelSlices::LoadXML(const QDomDocument &AXMLDocument, const QDomElement &AParentNode,
                               const QString &ANodeName, QChar AXMLDecimalSep)
{
    const QDomElement n = XMLFindChildNode(AParentNode, ANodeName);
    for (QDomElement c = n.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        AddNew()->LoadXML(AXMLDocument, c, AXMLDecimalSep);
}

// ---------------------------------------------------------------- construction

TekKvVoxels::TekKvVoxels(TComponent *AOwner) : TekKvObject(AOwner)
{
    FObjectType = TekKvObjectType::otVoxels;
    FImageIndex = 35;
    FDisplayName = QStringLiteral("New Voxels");
    FEnabledSupported = true;
    FDatasetHandle = DatasetHandles().AddNew(QString());
    RegisterCache();
    FVoxels = std::make_unique<TqmVoxels>(this);
    // Voxels and nodes that go away must not stay in the drawn lists.
    FVoxels->OnDeletingVoxel = [this](TqmVoxel *) {
        FDrawnVoxels.clear();
        FDrawnNodes.clear();
        FCubesBuilt = false;
    };
    FVoxels->OnDeletingNode = [this](TqmVoxelOctreeNode *) {
        FDrawnNodes.clear();
        FCubesBuilt = false;
    };
    // The octree asks the selectors of an edit session; boxes outside the
    // selectors' limited extent are answered without asking them.
    FVoxels->OnPointInside = [this](double AX, double AY, double AZ, bool &AInside) {
        FEdit_Selectors.PointInside(AX, AY, AZ, AInside);
    };
    FVoxels->OnExtentIntersects = [this](const TqmExtent &AExtent, bool &AIntersects) {
        AIntersects = false;
        if (AExtent.Overlaps3D(&FEdit_SelectorExtent))
            FEdit_Selectors.ExtentIntersects(AExtent, AIntersects);
    };
    FVoxels->OnExtentOverlapAll = [this](const TqmExtent &AExtent, bool &AOverlapAll, bool &AIntersects) {
        AOverlapAll = false;
        if (AExtent.Overlaps3D(&FEdit_SelectorExtent))
            FEdit_Selectors.ExtentOverlapAll(AExtent, AOverlapAll, AIntersects);
    };
    FVoxels->OnExtentIsVoid1 = [this](const TqmExtent &AExtent, bool &AIsVoid) {
        bool partly = false;
        ExtentIsVoid(AExtent, AIsVoid, partly);
    };
    FVoxels->OnExtentIsVoid2 = [this](const TqmExtent &AExtent, bool &AIsVoid, bool &APartlyFilled) {
        ExtentIsVoid(AExtent, AIsVoid, APartlyFilled);
    };

    FVoxelPoints = new TekVoxelBatch(this, TekVoxelBatch::bkPoints);
    AddChild(FVoxelPoints);
    FVoxelPointMaterial = std::make_unique<TekKvVoxelMaterial>(FVoxels.get());
    FVoxelPointMaterial->Color = clBlue;
    FVoxelCubes = new TGLDummyCube(this);
    AddChild(FVoxelCubes);
    FVoxelCubes->SetVisible(false);
    FVoxelCubeBatch = new TekVoxelBatch(this, TekVoxelBatch::bkTriangles);
    FVoxelCubes->AddChild(FVoxelCubeBatch);
    FVoxelCubeMaterial = std::make_unique<TekKvVoxelMaterial>(FVoxels.get());
    FVoxelCubeMaterial->Color = clBlue;
    FNodeCubes = new TGLDummyCube(this);
    AddChild(FNodeCubes);
    FNodeCubes->SetVisible(false);
    FNodeCubeBatch = new TekVoxelBatch(this, TekVoxelBatch::bkTriangles);
    FNodeCubes->AddChild(FNodeCubeBatch);
    FNodeCubeWireBatch = new TekVoxelBatch(this, TekVoxelBatch::bkLines);
    FNodeCubes->AddChild(FNodeCubeWireBatch);
    FNodeCubeMaterial = std::make_unique<TekKvVoxelMaterial>(FVoxels.get());
    FNodeCubeMaterial->Color = clBtnFace;
    for (TekKvVoxelMaterial *m : {FVoxelPointMaterial.get(), FVoxelCubeMaterial.get(), FNodeCubeMaterial.get()}) {
        m->FieldNamesAll = &FFieldNamesAll;
        m->FieldNamesNum = &FFieldNamesNum;
    }
    FVoxelSlicesRoot = new TGLDummyCube(this);
    AddChild(FVoxelSlicesRoot);
    FVoxelSlicesXY = std::make_unique<TekKvVoxelSlices>(this, TekKvSliceOrientation::sorXY);
    FVoxelSlicesZX = std::make_unique<TekKvVoxelSlices>(this, TekKvSliceOrientation::sorZX);
    FVoxelSlicesZY = std::make_unique<TekKvVoxelSlices>(this, TekKvSliceOrientation::sorZY);
    FEdit_Params = std::make_unique<TekKvVoxelEditParams>();

    // A click on a cube tells which voxel or node was hit.
    FVoxelCubeBatch->OnPickPoint = [this](const osg::Vec3d &p) { CubeClicked(p); };
    FVoxelCubeBatch->OnMouseShowInfo = [this](TGLBaseSceneObject *) {
        if (FHasPick)
            ShowInfo(VoxelAtScenePoint(FLastPick, FBuiltEye));
    };
    FNodeCubeBatch->OnPickPoint = [this](const osg::Vec3d &p) { CubeClicked(p); };
    // A click on a voxel or node cube selects the model in the object
    // manager; in an edit session Ctrl + left click on a voxel cube toggles
    // its selection.
    FVoxelCubeBatch->OnMouseDown = [this](TGLBaseSceneObject *, Qt::MouseButton AButton, TShiftState AShift, int, int) {
        SelectInObjectManager();
        if (FHasPick)
            Edit_CubeMouseDown(AButton, AShift, VoxelAtScenePoint(FLastPick, FBuiltEye));
    };
    FNodeCubeBatch->OnMouseDown = [this](TGLBaseSceneObject *, Qt::MouseButton, TShiftState, int, int) {
        SelectInObjectManager();
    };
    // A double click on a display opens the model's form, but not on the
    // cubes while the delete tool picks voxels.
    FVoxelPoints->OnMouseDblClick = [this](TGLBaseSceneObject *) { ShowEditor(); };
    for (TekVoxelBatch *b : {FVoxelCubeBatch, FNodeCubeBatch})
        b->OnMouseDblClick = [this](TGLBaseSceneObject *) {
            if (TekKalvoraGlobal *g = KalvoraGlobal(); g && g->ActiveToolType() == TekKvToolType::ttVoxelDelete)
                return;
            ShowEditor();
        };
    FNodeCubeBatch->OnMouseShowInfo = [this](TGLBaseSceneObject *) {
        if (FHasPick)
            ShowInfo(NodeAtScenePoint(FLastPick));
    };

    auto *cb = new TekVoxelsCubeCallback(this);
    FCubeCallback = cb;
    Node()->addCullCallback(new TekVoxelsCubeCallback(*cb));
    Node()->addUpdateCallback(cb);
}

TekVoxelSelectorSet *TekKvVoxels::Edit_CreateSelectors(bool AInScene)
{
    Edit_FreeSelectors();
    TekKalvora *scene = TekKalvoraManager::Scene();
    TGLBaseSceneObject *root = AInScene && scene ? static_cast<TGLBaseSceneObject *>(scene->RootTemp()) : nullptr;
    FEdit_SelectorSet = std::make_unique<TekVoxelSelectorSet>(*FEdit_Params, FEdit_Selectors, root);
    FEdit_SelectorSet->OnSelectorMoved = [this] {
        Edit_UpdateSelectorExtent();
        // The editor window's position fields follow a dragged mesh.
        if (IekVoxelsEditorWindow *w = Edit_EditorWindow())
            if (auto *p = FEdit_Params->SelectorParamsFreeformFile().Item<TekVoxelSelectorParamFreeformFile>(0))
                w->InitFreeformFilePosition(p->CenterX, p->CenterY, p->CenterZ);
        if (TekKalvoraGlobal *g = KalvoraGlobal())
            g->RefreshCurrentViewer();
    };
    FEdit_SelectorSet->UpdateFreeformFile();
    Edit_UpdateSelectorExtent();
    // "Show info" on the mesh selector tells where it is.
    if (TekGLSelectorFreeform *gl = FEdit_SelectorSet->GLFile())
        gl->OnMouseShowInfo = [this](TGLBaseSceneObject *) {
            if (FEdit_SelectorSet)
                AskUser(Edit_SelectorInfoText(), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        };
    // The box of the limited volume, drawn when a volume is limited.
    FEdit_SelectorBox = new TekGLBoundingBox(nullptr);
    FEdit_SelectorBox->SetColor(FEdit_Params->SelectorColor);
    FEdit_SelectorBox->SetLineWidth(2);
    AddChild(FEdit_SelectorBox);
    return FEdit_SelectorSet.get();
}

void TekKvVoxels::Edit_FreeSelectors()
{
    FEdit_SelectorSet.reset();
    FEdit_Selectors.Clear();
    if (FEdit_SelectorBox) {
        Remove(FEdit_SelectorBox, false);
        delete FEdit_SelectorBox;
        FEdit_SelectorBox = nullptr;
    }
}

QString TekKvVoxels::Edit_SelectorInfoText() const
{
    if (!FEdit_SelectorSet)
        return QString();
    const TekVoxelSelectorFreeformFile &f = FEdit_SelectorSet->FreeformFile();
    const auto num = [](double v) { return FloatToStrFixed(v, 1); };
    return QStringLiteral("Voxel Editor Tool (") + FDisplayName + QStringLiteral(")\r\rX: ") + num(f.Easting)
           + QStringLiteral("\rY: ") + num(f.Northing) + QStringLiteral("\rZ: ") + num(f.Elevation);
}

bool TekKvVoxels::Edit_UpdateSelectorExtent()
{
    return FEdit_Selectors.LimitExtent(FEdit_SelectorExtent);
}

bool TekKvVoxels::Edit_PointSelected(double AEasting, double ANorthing, double AElevation) const
{
    bool inside = false;
    FEdit_Selectors.PointInside(AEasting, ANorthing, AElevation, inside);
    return inside;
}

TekKvVoxels::~TekKvVoxels()
{
    // An editor window still open goes while the model it reads back into is whole.
    if (QObject *w = FEdit_WindowObject.data()) {
        FEdit_WindowObject = nullptr;
        FEdit_Window = nullptr;
        delete w;
    }
    Edit_FreeSelectors();
    if (!FEdit_BackupFile.isEmpty())
        QFile::remove(FEdit_BackupFile);
    osg::Node *n = Node();
    for (osg::Callback *c = n->getCullCallback(); c; c = c->getNestedCallback())
        if (auto *d = dynamic_cast<TekVoxelsCubeCallback *>(c))
            d->Forget();
    for (osg::Callback *c = n->getUpdateCallback(); c; c = c->getNestedCallback())
        if (auto *d = dynamic_cast<TekVoxelsCubeCallback *>(c))
            d->Forget();
    FVoxels->OnDeletingVoxel = nullptr;
    FVoxels->OnDeletingNode = nullptr;
    DatasetHandles().Remove(FDatasetHandle.get());
}

void TekKvVoxels::RegisterCache()
{
    QStringList &names = CacheManager()->FileNamesShort();
    names.clear();
    names << QString::fromLatin1(CacheFileName);
}

QString TekKvVoxels::DatasetName() const
{
    return FDatasetHandle->DatasetName;
}

void TekKvVoxels::SetDatasetName(const QString &AValue)
{
    FDatasetHandle->DatasetName = AValue;
}

void TekKvVoxels::ExtentIsVoid(const TqmExtent &AExtent, bool &AIsVoid, bool &APartlyFilled)
{
    AIsVoid = true;
    APartlyFilled = false;
    TqmVoxelOctreeNode *root = FVoxels->RootNode();
    if (!root)
        return;
    TqmVoxelDict found(false);
    FVoxels->QueryVoxelsV_Extent(found, root, AExtent);
    if (found.Count() == 0)
        return;
    AIsVoid = false;
    double filled = 0;
    found.ForEach([&](TqmVoxel *v) {
        const TqmExtent &e = v->Extent();
        const double w = std::min(AExtent.MaxX(), e.MaxX()) - std::max(AExtent.MinX(), e.MinX());
        const double h = std::min(AExtent.MaxY(), e.MaxY()) - std::max(AExtent.MinY(), e.MinY());
        const double d = std::min(AExtent.MaxZ(), e.MaxZ()) - std::max(AExtent.MinZ(), e.MinZ());
        if (w > 0 && h > 0 && d > 0)
            filled += w * h * d;
    });
    APartlyFilled = filled > 0 && filled < AExtent.Volume();
}

TekVoxelSceneFrame TekKvVoxels::SceneFrame() const
{
    TekVoxelSceneFrame f;
    if (const TekKalvoraSettings *s = ProjectSettings()) {
        f.FalseEasting = s->FalseEasting();
        f.FalseNorthing = s->FalseNorthing();
        f.VerticalScale = s->VerticalScale();
    }
    return f;
}

// ---------------------------------------------------------------- data

void TekKvVoxels::Clear()
{
    FDrawnVoxels.clear();
    FDrawnNodes.clear();
    FCubesBuilt = false;
    FVoxels->Clear();
    FVoxelPoints->SetStatic(false);
    FVoxelPoints->Clear();
    FVoxelPoints->SetStatic(true);
    FVoxelCubeBatch->Clear();
    FNodeCubeBatch->Clear();
    FNodeCubeWireBatch->Clear();
}

void TekKvVoxels::UpdateFieldNames()
{
    FFieldNamesAll.clear();
    FFieldNamesNum.clear();
    const TClientDataSet *ds = FVoxels->ClientDataset();
    const QStringList bound = {FVoxels->FieldNameID(), FVoxels->FieldNameX(),  FVoxels->FieldNameY(),
                               FVoxels->FieldNameZ(),  FVoxels->FieldNameDX(), FVoxels->FieldNameDY(),
                               FVoxels->FieldNameDZ()};
    for (const TFieldDef &d : ds->FieldDefs()) {
        if (bound.contains(d.Name, Qt::CaseInsensitive))
            continue;
        FFieldNamesAll << d.Name;
        if (kv::fieldtypes::Numbers.contains(d.DataType))
            FFieldNamesNum << d.Name;
    }
}

void TekKvVoxels::UpdateFieldSymbolsList()
{
    FEdit_DatasetSymbols.ResetFields();
    const TClientDataSet *ds = FVoxels->ClientDataset();
    const QStringList bound = {FVoxels->FieldNameID(), FVoxels->FieldNameX(),  FVoxels->FieldNameY(),
                               FVoxels->FieldNameZ(),  FVoxels->FieldNameDX(), FVoxels->FieldNameDY(),
                               FVoxels->FieldNameDZ()};
    if (ds->Active())
        for (int i = 0; i < ds->FieldCount(); ++i) {
            const QString name = ds->FieldDefs()[size_t(i)].Name;
            if (bound.contains(name, Qt::CaseInsensitive))
                continue;
            TekKvDatasetSymbol *entry = FEdit_DatasetSymbols.GetDatasetSymbol(name);
            if (!entry) {
                entry = new TekKvDatasetSymbol;
                FEdit_DatasetSymbols.Add(entry);
            }
            entry->SetField(FVoxels->ClientDataset()->Fields(i));
        }
    FEdit_DatasetSymbols.ClearNoField();
}

bool TekKvVoxels::RefreshData()
{
    TekKvObject::RefreshData();
    if (Edited()) {
        AskUser(QStringLiteral("Can not refresh data for object being edited (") + DisplayName() + QLatin1Char(')'),
                TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return false;
    }
    TekKvDatasetVoxels *ds = FindDataset(DatasetName());
    if (!ds)
        return true;
    ClearExtents();
    if (TekKalvoraGlobal *g = KalvoraGlobal(); g && g->MovingSceneExtent())
        Clear();
    if (!ds->GetOnLine())
        return true; // an offline dataset keeps what is shown and writes no cache
    try {
        Clear();
        if (Enabled()) {
            kv::TWaitCursor wait;
            FVoxels->ClearIndex();
            if (!ds->GetData(*FVoxels->ClientDataset())) {
                // The cache keeps the voxels read before: it is not rewritten.
                AskUser(QStringLiteral("No voxels could be read from dataset ") + DatasetName(), TMsgDlgType::mtError,
                        {TMsgDlgBtn::mbOK});
                return false;
            }
            QString id, x, y, z, dx, dy, dz;
            ds->GetFieldNames(id, x, y, z, dx, dy, dz);
            FVoxels->SetFieldNameID(id);
            FVoxels->SetFieldNameX(x);
            FVoxels->SetFieldNameY(y);
            FVoxels->SetFieldNameZ(z);
            FVoxels->SetFieldNameDX(dx);
            FVoxels->SetFieldNameDY(dy);
            FVoxels->SetFieldNameDZ(dz);
            VoxelCubeHasDX = !dx.isEmpty();
            VoxelCubeHasDY = !dy.isEmpty();
            VoxelCubeHasDZ = !dz.isEmpty();
            FVoxels->UpdateFieldVars();
            FVoxels->UpdateIndex();
            FVoxels->UpdateVoxels();
            FVoxels->UpdateTree();
            UpdateFieldNames();
            UpdateFieldSymbolsList();
            UpdateObjects();
            UpdateVerticalScale();
            FRefreshedInSession = true;
        }
        SaveCache();
    } catch (const kv::EKvError &e) {
        AskUser(e.Message(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return false;
    }
    return true;
}

void TekKvVoxels::ReloadDatasets()
{
    TekKvObject::ReloadDatasets();
    RefreshData();
}

void TekKvVoxels::UpdateOnline()
{
    TekKvObject::UpdateOnline();
    if (DatasetName().isEmpty())
        return;
    FOnline = false;
    FOnlineColor = QColor();
    TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
    if (auto *ds = dm ? dynamic_cast<TekKvDatasetVoxels *>(dm->GetDataset(DatasetName())) : nullptr) {
        FOnline = ds->GetOnLine();
        const TColor c = ds->GetOnLineColor();
        FOnlineColor = c == clNone ? QColor() : kv::toQColor(c);
    }
}

void TekKvVoxels::UpdateExtentObject()
{
    static thread_local bool updating = false;
    if (updating)
        return;
    updating = true;
    TekKvObject::UpdateExtentObject();
    ExtentObject()->Assign(&FVoxels->VoxelExtentV());
    updating = false;
}

void TekKvVoxels::UpdateExtentSource()
{
    static thread_local bool updating = false;
    if (updating)
        return;
    updating = true;
    TekKvObject::UpdateExtentSource();
    if (TekKvDatasetVoxels *ds = FindDataset(DatasetName()))
        ExtentSource()->Assign(&ds->GetExtent());
    updating = false;
}

bool TekKvVoxels::DatasetEditable()
{
    if (EditorBlocked() || !GetOnline() || DatasetName().isEmpty())
        return false;
    TekKvDatasetVoxels *ds = FindDataset(DatasetName());
    return ds && ds->Editable();
}

bool TekKvVoxels::GetEditBackupOK()
{
    TekKvCacheFile *cf = CacheManager()->GetCacheFile(QString::fromLatin1(CacheFileName), false);
    return cf && QFileInfo::exists(cf->FileNameFull());
}

// ---------------------------------------------------------------- persistence

void TekKvVoxels::SaveXML(QDomDocument &XMLDocument, QDomElement N)
{
    TekKvObject::SaveXML(XMLDocument, N);
    FVoxels->SaveXML(XMLDocument, N, QStringLiteral("Voxels"));
    XMLWriteString(N, QStringLiteral("DatasetName"), DatasetName());
    XMLWriteStrings(N, QStringLiteral("FieldNamesAll"), FFieldNamesAll);
    XMLWriteStrings(N, QStringLiteral("FieldNamesNum"), FFieldNamesNum);
    XMLWriteBool(N, QStringLiteral("VoxelPointVisible"), FVoxelPoints->Visible());
    XMLWriteFloat(N, QStringLiteral("VoxelPointSize"), FVoxelPoints->PointSize());
    FVoxelPointMaterial->SaveXML(XMLDocument, N, QStringLiteral("VoxelPointMaterial"));
    XMLWriteBool(N, QStringLiteral("VoxelCubeVisible"), FVoxelCubes->Visible());
    XMLWriteFloat(N, QStringLiteral("VoxelCubeMaxDist"), VoxelCubeMaxDist);
    XMLWriteBool(N, QStringLiteral("VoxelCubeHideBehind"), VoxelCubeHideBehind);
    XMLWriteBool(N, QStringLiteral("VoxelCubeHasDX"), VoxelCubeHasDX);
    XMLWriteBool(N, QStringLiteral("VoxelCubeHasDY"), VoxelCubeHasDY);
    XMLWriteBool(N, QStringLiteral("VoxelCubeHasDZ"), VoxelCubeHasDZ);
    XMLWriteFloat(N, QStringLiteral("VoxelCubeScaleX"), VoxelCubeScaleX);
    XMLWriteFloat(N, QStringLiteral("VoxelCubeScaleY"), VoxelCubeScaleY);
    XMLWriteFloat(N, QStringLiteral("VoxelCubeScaleZ"), VoxelCubeScaleZ);
    XMLWriteFloat(N, QStringLiteral("VoxelCubeMarginX"), VoxelCubeMarginX);
    XMLWriteFloat(N, QStringLiteral("VoxelCubeMarginY"), VoxelCubeMarginY);
    XMLWriteFloat(N, QStringLiteral("VoxelCubeMarginZ"), VoxelCubeMarginZ);
    FVoxelCubeMaterial->SaveXML(XMLDocument, N, QStringLiteral("VoxelCubeMaterial"));
    XMLWriteBool(N, QStringLiteral("NodeCubeVisible"), FNodeCubes->Visible());
    XMLWriteInteger(N, QStringLiteral("NodeCubePolygonMode"), int(NodeCubePolygonMode));
    XMLWriteFloat(N, QStringLiteral("NodeCubeMinDist"), NodeCubeMinDist);
    XMLWriteBool(N, QStringLiteral("NodeCubeHideBehind"), NodeCubeHideBehind);
    XMLWriteBool(N, QStringLiteral("NodeCubeShowEmpty"), NodeCubeShowEmpty);
    XMLWriteFloat(N, QStringLiteral("NodeCubeVisiFactor"), NodeCubeVisiFactor);
    XMLWriteFloat(N, QStringLiteral("NodeCubeVisiLodMin"), NodeCubeVisiLodMin);
    XMLWriteFloat(N, QStringLiteral("NodeCubeMarginX"), NodeCubeMarginX);
    XMLWriteFloat(N, QStringLiteral("NodeCubeMarginY"), NodeCubeMarginY);
    XMLWriteFloat(N, QStringLiteral("NodeCubeMarginZ"), NodeCubeMarginZ);
    FNodeCubeMaterial->SaveXML(XMLDocument, N, QStringLiteral("NodeCubeMaterial"));
    FVoxelSlicesXY->SaveXML(XMLDocument, N, QStringLiteral("SlicesXY"));
    FVoxelSlicesZX->SaveXML(XMLDocument, N, QStringLiteral("SlicesZX"));
    FVoxelSlicesZY->SaveXML(XMLDocument, N, QStringLiteral("SlicesZY"));
    XMLWriteFloat(N, QStringLiteral("ProNodesOpacity"), ProNodesOpacity);
    XMLWriteFloat(N, QStringLiteral("ProNodesPercentFill"), ProNodesPercentFill);
    XMLWriteBool(N, QStringLiteral("ProNodesOutline"), ProNodesOutline);
    XMLWriteInteger(N, QStringLiteral("ProNodesOutlineWidth"), ProNodesOutlineWidth);
    XMLWriteInteger(N, QStringLiteral("ProNodesOutlineColor"), ProNodesOutlineColor);
    XMLWriteString(N, QStringLiteral("Edit_Filter"), Edit_Filter);
    XMLWriteBool(N, QStringLiteral("Edit_EditorFormDatasetVisible"), Edit_EditorFormDatasetVisible);
    XMLWriteBool(N, QStringLiteral("Edit_EditorFormAttribuVisible"), Edit_EditorFormAttribuVisible);
    XMLWriteBool(N, QStringLiteral("Edit_EditorFormStatusVisible"), Edit_EditorFormStatusVisible);
    FEdit_Params->SaveXML(XMLDocument, N, QStringLiteral("EditParams"));
    FEdit_DatasetSymbols.SaveXML(XMLDocument, N, QStringLiteral("DatasetSymbols"));
}

void TekKvVoxels::LoadXML(const QDomDocument &XMLDocument, const QDomElement &N)
{
    TekKvObject::LoadXML(XMLDocument, N);
    const QChar sep = XMLDecimalSep();
    auto flt = [&N, sep](const char *k, double d) { return XMLReadFloat(N, QString::fromLatin1(k), d, sep); };
    auto bln = [&N](const char *k, bool d) { return XMLReadBool(N, QString::fromLatin1(k), d); };
    auto num = [&N](const char *k, int d) { return XMLReadInteger(N, QString::fromLatin1(k), d); };
    auto has = [&N](const char *k) { return !XMLFindChildNode(N, QString::fromLatin1(k)).isNull(); };
    FVoxels->LoadXML(XMLDocument, N, QStringLiteral("Voxels"), sep);
    SetDatasetName(XMLReadString(N, QStringLiteral("DatasetName"), DatasetName()));
    if (has("FieldNamesAll"))
        XMLReadStrings(N, QStringLiteral("FieldNamesAll"), FFieldNamesAll);
    if (has("FieldNamesNum"))
        XMLReadStrings(N, QStringLiteral("FieldNamesNum"), FFieldNamesNum);
    FVoxelPoints->SetVisible(bln("VoxelPointVisible", FVoxelPoints->Visible()));
    FVoxelPoints->SetPointSize(flt("VoxelPointSize", FVoxelPoints->PointSize()));
    FVoxelPointMaterial->LoadXML(XMLDocument, N, QStringLiteral("VoxelPointMaterial"), sep);
    FVoxelCubes->SetVisible(bln("VoxelCubeVisible", FVoxelCubes->Visible()));
    VoxelCubeMaxDist = flt("VoxelCubeMaxDist", VoxelCubeMaxDist);
    VoxelCubeHideBehind = bln("VoxelCubeHideBehind", VoxelCubeHideBehind);
    VoxelCubeHasDX = bln("VoxelCubeHasDX", VoxelCubeHasDX);
    VoxelCubeHasDY = bln("VoxelCubeHasDY", VoxelCubeHasDY);
    VoxelCubeHasDZ = bln("VoxelCubeHasDZ", VoxelCubeHasDZ);
    VoxelCubeScaleX = flt("VoxelCubeScaleX", VoxelCubeScaleX);
    VoxelCubeScaleY = flt("VoxelCubeScaleY", VoxelCubeScaleY);
    VoxelCubeScaleZ = flt("VoxelCubeScaleZ", VoxelCubeScaleZ);
    VoxelCubeMarginX = flt("VoxelCubeMarginX", VoxelCubeMarginX);
    VoxelCubeMarginY = flt("VoxelCubeMarginY", VoxelCubeMarginY);
    VoxelCubeMarginZ = flt("VoxelCubeMarginZ", VoxelCubeMarginZ);
    FVoxelCubeMaterial->LoadXML(XMLDocument, N, QStringLiteral("VoxelCubeMaterial"), sep);
    FNodeCubes->SetVisible(bln("NodeCubeVisible", FNodeCubes->Visible()));
    const int mode = num("NodeCubePolygonMode", int(NodeCubePolygonMode));
    if (mode >= 0 && mode <= 2)
        NodeCubePolygonMode = TekVoxelBatch::TPolygonMode(mode);
    NodeCubeMinDist = flt("NodeCubeMinDist", NodeCubeMinDist);
    NodeCubeHideBehind = bln("NodeCubeHideBehind", NodeCubeHideBehind);
    NodeCubeShowEmpty = bln("NodeCubeShowEmpty", NodeCubeShowEmpty);
    NodeCubeVisiFactor = flt("NodeCubeVisiFactor", NodeCubeVisiFactor);
    NodeCubeVisiLodMin = flt("NodeCubeVisiLodMin", NodeCubeVisiLodMin);
    NodeCubeMarginX = flt("NodeCubeMarginX", NodeCubeMarginX);
    NodeCubeMarginY = flt("NodeCubeMarginY", NodeCubeMarginY);
    NodeCubeMarginZ = flt("NodeCubeMarginZ", NodeCubeMarginZ);
    FNodeCubeMaterial->LoadXML(XMLDocument, N, QStringLiteral("NodeCubeMaterial"), sep);
    FVoxelSlicesXY->LoadXML(XMLDocument, N, QStringLiteral("SlicesXY"), sep);
    FVoxelSlicesZX->LoadXML(XMLDocument, N, QStringLiteral("SlicesZX"), sep);
    FVoxelSlicesZY->LoadXML(XMLDocument, N, QStringLiteral("SlicesZY"), sep);
    ProNodesOpacity = flt("ProNodesOpacity", ProNodesOpacity);
    ProNodesPercentFill = flt("ProNodesPercentFill", ProNodesPercentFill);
    ProNodesOutline = bln("ProNodesOutline", ProNodesOutline);
    ProNodesOutlineWidth = num("ProNodesOutlineWidth", ProNodesOutlineWidth);
    ProNodesOutlineColor = num("ProNodesOutlineColor", ProNodesOutlineColor);
    Edit_Filter = XMLReadString(N, QStringLiteral("Edit_Filter"), Edit_Filter);
    Edit_EditorFormDatasetVisible = bln("Edit_EditorFormDatasetVisible", Edit_EditorFormDatasetVisible);
    Edit_EditorFormAttribuVisible = bln("Edit_EditorFormAttribuVisible", Edit_EditorFormAttribuVisible);
    Edit_EditorFormStatusVisible = bln("Edit_EditorFormStatusVisible", Edit_EditorFormStatusVisible);
    FEdit_Params->LoadXML(XMLDocument, N, QStringLiteral("EditParams"), sep);
    FEdit_DatasetSymbols.LoadXML(XMLDocument, N, QStringLiteral("DatasetSymbols"), sep);
}

void TekKvVoxels::SaveCache()
{
    TekKvObject::SaveCache();
    TekKvCacheFile *cf = CacheManager()->GetCacheFile(QString::fromLatin1(CacheFileName), true);
    if (!cf)
        return;
    try {
        if (Edited() && FEdit_Started && !FEdit_BackupFile.isEmpty() && QFileInfo::exists(FEdit_BackupFile)) {
            // Changes of a running session that are not saved yet stay out
            // of the cache, and so out of a project saved now: a stop without
            // saving them must find the project file without them. The cache
            // keeps the model as the session's backup has it.
            const QString tmp = cf->FileNameFull() + QStringLiteral(".tmp");
            QFile::remove(tmp);
            bool written = QFile::copy(FEdit_BackupFile, tmp);
            if (written) {
                QFile::remove(cf->FileNameFull());
                written = QFile::rename(tmp, cf->FileNameFull());
            }
            if (!written) {
                QFile::remove(tmp);
                throw kv::EKvError(QStringLiteral("The voxel model's cache could not be written: ")
                                   + cf->FileNameFull());
            }
            return;
        }
        // A failed save leaves the earlier file as it was.
        if (FVoxels->ClientDataset()->Active())
            FVoxels->ClientDataset()->SaveToFile(cf->FileNameFull());
    } catch (const kv::EKvError &e) {
        AskUser(e.Message(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
}

void TekKvVoxels::LoadCache()
{
    TekKvObject::LoadCache();
    if (!Enabled())
        return;
    TekKvCacheFile *cf = CacheManager()->GetCacheFile(QString::fromLatin1(CacheFileName), false);
    if (!cf || !QFileInfo::exists(cf->FileNameFull()))
        return;
    try {
        FVoxels->ClearIndex();
        FVoxels->ClientDataset()->LoadFromFile(cf->FileNameFull());
        FVoxels->UpdateFieldVars();
        FVoxels->UpdateIndex();
    } catch (const kv::EKvError &e) {
        AskUser(e.Message(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
}

void TekKvVoxels::AfterLoadObject()
{
    TekKvObject::AfterLoadObject();
    if (FVoxels->ClientDataset()->Active()) {
        try {
            FVoxels->UpdateVoxels();
            FVoxels->UpdateTree();
        } catch (const kv::EKvError &e) {
            AskUser(e.Message(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        }
        UpdateFieldSymbolsList();
    }
    UpdateObjects();
    UpdateVerticalScale();
}

// ---------------------------------------------------------------- displays

void TekKvVoxels::UpdateObjects()
{
    UpdateVoxelPoints();
    UpdateVoxelCubes();
    UpdateVoxelSlices();
    UpdateNodeCubes();
}

void TekKvVoxels::UpdateVoxelPoints()
{
    const bool visible = FVoxelPoints->Visible();
    FVoxelPoints->SetStatic(false);
    std::vector<osg::Vec3f> positions;
    std::vector<osg::Vec4ub> colors;
    if (visible) {
        const TekVoxelSceneFrame f = SceneFrame();
        TqmVoxelDict &dict = FVoxels->VoxelDict();
        positions.reserve(size_t(dict.Count()));
        colors.reserve(size_t(dict.Count()));
        const TColor selected = FEdit_Params->SelectedColor;
        FVoxelPointMaterial->InitProvider();
        try {
            dict.ForEach([&](TqmVoxel *v) {
                positions.emplace_back(float(v->X() - f.FalseEasting), float(v->Z()), float(f.FalseNorthing - v->Y()));
                colors.push_back(VoxelRGBA(v->Selected() ? selected : FVoxelPointMaterial->ProvideColor(v->ID()), 1.0));
            });
        } catch (...) {
            FVoxelPointMaterial->StopProvider();
            FVoxelPoints->SetStatic(true);
            throw;
        }
        FVoxelPointMaterial->StopProvider();
    }
    FVoxelPoints->SetData(std::move(positions), std::move(colors));
    FVoxelPoints->SetScale(1, VerticalScale(), 1);
    FVoxelPoints->SetStatic(true);
}

osg::Vec3f TekKvVoxels::VoxelCubeSize(const TqmVoxel &AVoxel, double AVerticalScale) const
{
    const double sx = (VoxelCubeHasDX ? AVoxel.DX() * VoxelCubeScaleX : VoxelCubeScaleX) - 2 * VoxelCubeMarginX;
    const double sy = VoxelCubeHasDZ ? AVoxel.DZ() * VoxelCubeScaleZ * AVerticalScale - 2 * VoxelCubeMarginZ
                                     : VoxelCubeScaleZ - 2 * VoxelCubeMarginZ;
    const double sz = (VoxelCubeHasDY ? AVoxel.DY() * VoxelCubeScaleY : VoxelCubeScaleY) - 2 * VoxelCubeMarginY;
    return {float(std::max(sx, 0.0)), float(std::max(sy, 0.0)), float(std::max(sz, 0.0))};
}

void TekKvVoxels::UpdateVoxelCubes()
{
    // The cubes follow the camera; a new build happens at the next still frame.
    FCubesBuilt = false;
    FDrawnVoxels.clear();
    FVoxelCubeBatch->Clear();
}

void TekKvVoxels::UpdateNodeCubes()
{
    FCubesBuilt = false;
    FDrawnNodes.clear();
    FNodeCubeBatch->Clear();
    FNodeCubeWireBatch->Clear();
}

void TekKvVoxels::UpdateVoxelSlices()
{
    kv::TWaitCursor wait;
    const bool visible = FVoxelSlicesRoot->Visible();
    FVoxelSlicesRoot->SetVisible(false);
    try {
        FVoxelSlicesXY->UpdateSlices();
        FVoxelSlicesZX->UpdateSlices();
        FVoxelSlicesZY->UpdateSlices();
    } catch (...) {
        FVoxelSlicesRoot->SetVisible(visible);
        throw;
    }
    FVoxelSlicesRoot->SetVisible(visible);
    FVoxelSlicesRoot->SetScale(1, VerticalScale(), 1);
}

void TekKvVoxels::UpdateSettings()
{
    UpdateVoxelPoints();
    UpdateVoxelCubes();
    UpdateNodeCubes();
    UpdateVoxelSlices();
}

void TekKvVoxels::UpdateColor()
{
    UpdateVoxelPoints();
    UpdateVoxelCubes();
    UpdateNodeCubes();
}

void TekKvVoxels::UpdateVerticalScale()
{
    TekKvObject::UpdateVerticalScale();
    FVoxelPoints->SetScale(1, VerticalScale(), 1);
    // Cube geometry is built in scaled scene units: rebuild at the next frame.
    FCubesBuilt = false;
    FEdit_Selectors.UpdateVerticalScale();
    // The selector meshes hold scaled scene heights.
    if (FEdit_SelectorSet)
        FEdit_SelectorSet->UpdateMeshes();
    FVoxelSlicesRoot->SetScale(1, VerticalScale(), 1);
}

void TekKvVoxels::UpdateCubesForCamera(const osg::Vec3d &AEye, double ACompassDeg)
{
    const TekVoxelSceneFrame frame = SceneFrame();
    const TekVoxelCamera camera{AEye, ACompassDeg};
    const double vs = frame.VerticalScale;
    const TColor selected = FEdit_Params->SelectedColor;
    // Voxel cubes.
    FDrawnVoxels.clear();
    if (FVoxelCubes->Visible()) {
        CollectNearVoxels(*FVoxels, frame, camera, VoxelCubeMaxDist, VoxelCubeHideBehind, FDrawnVoxels);
        std::vector<osg::Vec3f> vertices, normals;
        std::vector<osg::Vec4ub> colors;
        vertices.reserve(FDrawnVoxels.size() * 36);
        normals.reserve(FDrawnVoxels.size() * 36);
        colors.reserve(FDrawnVoxels.size() * 36);
        const double alpha = FVoxelCubeMaterial->Alpha;
        FVoxelCubeMaterial->InitProvider();
        for (TqmVoxel *v : FDrawnVoxels) {
            const osg::Vec3d c = frame.ToScene(v->X(), v->Y(), v->Z());
            const TColor col = v->Selected() ? selected : FVoxelCubeMaterial->ProvideColor(v->ID());
            AppendBox(osg::Vec3f(c), VoxelCubeSize(*v, vs), VoxelRGBA(col, alpha), vertices, normals, colors);
        }
        FVoxelCubeMaterial->StopProvider();
        FVoxelCubeBatch->SetTransparent(alpha < 1);
        FVoxelCubeBatch->SetData(std::move(vertices), std::move(colors), std::move(normals));
    } else {
        FVoxelCubeBatch->Clear();
    }
    // Node cubes: one representative voxel gives a node its colour.
    FDrawnNodes.clear();
    if (FNodeCubes->Visible()) {
        TekNodeCubeRule rule;
        rule.MinDist = NodeCubeMinDist;
        rule.VisiFactor = NodeCubeVisiFactor;
        rule.VisiLodMin = NodeCubeVisiLodMin;
        rule.ShowEmpty = NodeCubeShowEmpty;
        rule.HideBehind = NodeCubeHideBehind;
        CollectNodeCubes(*FVoxels, frame, camera, rule, FDrawnNodes);
        std::vector<osg::Vec3f> vertices, normals, wire;
        std::vector<osg::Vec4ub> colors, wireColors;
        const double alpha = FNodeCubeMaterial->Alpha;
        FNodeCubeMaterial->InitProvider();
        for (const TekNodeCube &n : FDrawnNodes) {
            const TqmExtent &e = n.Node->Extent();
            osg::Vec3d mn, mx;
            frame.ToScene(e, mn, mx);
            const osg::Vec3f centre((mn + mx) * 0.5);
            const osg::Vec3f size(float(std::max(e.Width() - 2 * NodeCubeMarginX, 0.0)),
                                  float(std::max(e.Depth() * vs - 2 * NodeCubeMarginZ, 0.0)),
                                  float(std::max(e.Height() - 2 * NodeCubeMarginY, 0.0)));
            if (!n.Solid) {
                AppendBoxEdges(centre, size, VoxelRGBA(clSilver, 1), wire, wireColors);
                continue;
            }
            TqmVoxel *rep = FirstVoxel(n.Node);
            const TColor col = rep ? FNodeCubeMaterial->ProvideColor(rep->ID()) : clBtnFace;
            AppendBox(centre, size, VoxelRGBA(col, alpha), vertices, normals, colors);
        }
        FNodeCubeMaterial->StopProvider();
        FNodeCubeBatch->SetPolygonMode(NodeCubePolygonMode);
        FNodeCubeBatch->SetTransparent(alpha < 1);
        FNodeCubeBatch->SetData(std::move(vertices), std::move(colors), std::move(normals));
        FNodeCubeWireBatch->SetData(std::move(wire), std::move(wireColors));
    } else {
        FNodeCubeBatch->Clear();
        FNodeCubeWireBatch->Clear();
    }
    FBuiltEye = AEye;
    FBuiltCompass = ACompassDeg;
    FCubesBuilt = true;
}

void TekKvVoxels::RecordCamera(const osg::Vec3d &AEye, const osg::Vec3d &ALook, const osg::Vec3d &AUp)
{
    if (!FVoxelCubes->Visible() && !FNodeCubes->Visible())
        return;
    TekKalvoraGlobal *g = KalvoraGlobal();
    if (!g || g->Navigating() || !g->KalvoraViewer())
        return;
    if (IekKvSceneUi *ui = SceneUi();
        ui ? !ui->RenderingMainView().value_or(g->RenderingBuffer() != nullptr) : !g->RenderingBuffer())
        return; // other views and off-screen renders leave the cubes alone
    if (TfKalvoraFilerEditor *f = KalvoraFilerEditor(); f && f->IsLoading())
        return;
    osg::Vec3d h(ALook.x(), 0, ALook.z());
    if (h.length2() < 1e-12)
        h = osg::Vec3d(AUp.x(), 0, AUp.z());
    const double compass = AzimuthDeg(h.x(), -h.z());
    if (FCubesBuilt && FBuiltEye == AEye && FBuiltCompass == compass)
        return; // nothing moved since the last build
    FPendingEye = AEye;
    FPendingCompass = compass;
    FCubePassPending = true;
}

void TekKvVoxels::RunPendingCubePass()
{
    if (!FCubePassPending)
        return;
    FCubePassPending = false;
    if (TekKalvoraGlobal *g = KalvoraGlobal(); g && g->Navigating())
        return;
    try {
        UpdateCubesForCamera(FPendingEye, FPendingCompass);
    } catch (...) {
        LogCaughtOnce(QStringLiteral("TekKvVoxels"), QStringLiteral("UpdateCubesForCamera"));
    }
}

void TekKvVoxels::SetLegendVisible(bool Value)
{
    TekKvObject::SetLegendVisible(Value);
    if (!Value)
        return;
    TekKvVoxelMaterial *m = FNodeCubeMaterial.get();
    if (FNodeCubes->Visible())
        m = FNodeCubeMaterial.get();
    else if (FVoxelCubes->Visible())
        m = FVoxelCubeMaterial.get();
    else if (FVoxelPoints->Visible())
        m = FVoxelPointMaterial.get();
    IekKvSceneUi *ui = SceneUi();
    if (!ui)
        return;
    if (m->MaterialMode == TekVoxelMaterialMode::mmColorScale)
        ui->ShowColorScaleLegend(this, &m->ColorScale());
    else if (m->MaterialMode == TekVoxelMaterialMode::mmSymbols)
        ui->ShowSymbolsLegend(this, &m->Symbols());
}

QObject *TekKvVoxels::CreateEditor()
{
    return KvObjectEditors().Create(QStringLiteral("TekKvVoxels"), this);
}

// ---------------------------------------------------------------- picking and information

TqmVoxel *TekKvVoxels::VoxelAtScenePoint(const osg::Vec3d &AScenePoint, const osg::Vec3d &AEye)
{
    TqmVoxelOctreeNode *root = FVoxels->RootNode();
    if (!root)
        return nullptr;
    const TekVoxelSceneFrame f = SceneFrame();
    const double vs = f.VerticalScale != 0 ? f.VerticalScale : 1;
    // A picked point lies on a face: look a little around it.
    const double tol = 1e-3 * std::max(1.0, FVoxels->VoxelExtentV().MaxExtentXY() * 1e-3);
    const double e = AScenePoint.x() + f.FalseEasting, n = f.FalseNorthing - AScenePoint.z(), z = AScenePoint.y() / vs;
    TqmVoxelDict found(false);
    FVoxels->QueryVoxelsV_Extent(found, root, TqmExtent(e - tol, e + tol, n - tol, n + tol, z - tol, z + tol));
    TqmVoxel *best = nullptr;
    double bestD = std::numeric_limits<double>::infinity();
    found.ForEach([&](TqmVoxel *v) {
        const double d = (f.ToScene(v->X(), v->Y(), v->Z()) - AEye).length2();
        if (d < bestD) {
            bestD = d;
            best = v;
        }
    });
    return best;
}

TqmVoxel *TekKvVoxels::PickVoxel(const osg::Vec3d &AStart, const osg::Vec3d &ADirection)
{
    TqmVoxelOctreeNode *root = FVoxels->RootNode();
    if (!root || ADirection.length2() == 0)
        return nullptr;
    const TekVoxelSceneFrame f = SceneFrame();
    TqmVoxel *best = nullptr;
    double bestT = std::numeric_limits<double>::infinity();
    // Nodes the ray passes, nearest first is not needed: a node farther than
    // the best hit so far is left out.
    std::vector<TqmVoxelOctreeNode *> stack{root};
    while (!stack.empty()) {
        TqmVoxelOctreeNode *node = stack.back();
        stack.pop_back();
        osg::Vec3d mn, mx;
        f.ToScene(node->Extent(), mn, mx);
        double t = 0;
        // Overlapping voxels reach beyond their leaves: those lists are tested
        // where they are held.
        const bool inNode = RayHitsBox(AStart, ADirection, mn, mx, t);
        const auto test = [&](const TqmVoxelNodeList &AList) {
            for (TqmVoxel *v : AList.Vector()) {
                osg::Vec3d vmn, vmx;
                f.ToScene(v->Extent(), vmn, vmx);
                double tv = 0;
                if (RayHitsBox(AStart, ADirection, vmn, vmx, tv) && tv < bestT) {
                    bestT = tv;
                    best = v;
                }
            }
        };
        if (!inNode || t > bestT)
            continue;
        test(node->VoxelList());
        test(node->VoxelListOL());
        for (int i = 0; i < node->Count(); ++i)
            stack.push_back(node->Items(i));
    }
    return best;
}

void TekKvVoxels::CubeClicked(const osg::Vec3d &AScenePoint)
{
    FLastPick = AScenePoint;
    FHasPick = true;
}

TqmVoxelOctreeNode *TekKvVoxels::NodeAtScenePoint(const osg::Vec3d &AScenePoint) const
{
    const TekVoxelSceneFrame f = SceneFrame();
    TqmVoxelOctreeNode *best = nullptr;
    for (const TekNodeCube &n : FDrawnNodes) {
        osg::Vec3d mn, mx;
        f.ToScene(n.Node->Extent(), mn, mx);
        const double tol = 1e-6 * std::max(1.0, (mx - mn).length());
        bool inside = true;
        for (int i = 0; i < 3; ++i)
            inside = inside && AScenePoint[i] >= mn[i] - tol && AScenePoint[i] <= mx[i] + tol;
        if (inside && (!best || n.Node->Depth() > best->Depth()))
            best = n.Node;
    }
    return best;
}

QString TekKvVoxels::GetShowInfo(TqmVoxel *AVoxel)
{
    if (!AVoxel || !FVoxels->ActivateVoxelRecord(AVoxel->ID()))
        return QString();
    const TClientDataSet *ds = FVoxels->ClientDataset();
    QString text;
    for (int i = 0; i < ds->FieldCount(); ++i)
        text += ds->FieldDefs()[size_t(i)].Name + QStringLiteral(": ") + ds->AsString(i) + QLatin1Char('\r');
    text += AVoxel->Selected() ? QStringLiteral("Selected: Yes") : QStringLiteral("Selected: No;");
    text += QLatin1Char('\r');
    return text;
}

QString TekKvVoxels::ShowInfoText(TqmVoxel *AVoxel)
{
    return DisplayName() + QStringLiteral("\r\r") + GetShowInfo(AVoxel);
}

QString TekKvVoxels::ShowInfoText(TqmVoxelOctreeNode *ANode)
{
    QString text = DisplayName() + QStringLiteral("\r\r");
    if (!ANode)
        return text;
    if (ANode->VoxelList().Count() == 1)
        text += GetShowInfo(ANode->VoxelList()[0]) + QLatin1Char('\r');
    else
        text += QStringLiteral("Voxels: ") + QString::number(ANode->VoxelList().Count()) + QLatin1Char('\r');
    const TqmExtent &e = ANode->Extent();
    const auto f3 = [](double v) { return FloatToStrFixed(v, 3); };
    text += QStringLiteral("Width (X): ") + f3(e.Width()) + QLatin1Char('\r');
    text += QStringLiteral("Height (Y): ") + f3(e.Height()) + QLatin1Char('\r');
    text += QStringLiteral("Depth (Z): ") + f3(e.Depth()) + QLatin1Char('\r');
    text += QStringLiteral("Volume: ") + f3(e.Volume()) + QLatin1Char('\r');
    text += QStringLiteral("Depth: ") + QString::number(ANode->Depth()) + QLatin1Char('\r');
    text += QStringLiteral("Children: ") + QString::number(ANode->Count());
    return text;
}

void TekKvVoxels::ShowInfo()
{
    AskUser(DisplayName() + QStringLiteral("\r\r"), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

void TekKvVoxels::ShowInfo(TqmVoxel *AVoxel)
{
    AskUser(ShowInfoText(AVoxel), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

void TekKvVoxels::ShowInfo(TqmVoxelOctreeNode *ANode)
{
    AskUser(ShowInfoText(ANode), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

// ---------------------------------------------------------------- map

void TekKvVoxels::PaintToBitmap(QImage &ABitmap, double AMinX, double AMaxX, double AMinY, double AMaxY,
                                double AElevation, const TekKvVoxelMapBmpParams &AMapBmpParams)
{
    const double w = AMaxX - AMinX, h = AMaxY - AMinY;
    if (!(w > 0) || !(h > 0))
        return;
    const int res = std::max(1, AMapBmpParams.Resolution);
    int bw = res, bh = res;
    if (w > h)
        bh = std::max(1, RoundEven(res * h / w));
    else if (w < h)
        bw = std::max(1, RoundEven(res * w / h));
    ABitmap = QImage(bw, bh, QImage::Format_RGB32);
    ABitmap.fill(Qt::black);
    FNodeCubeMaterial->InitProvider();
    try {
        TqmVoxelDict dict(false);
        if (TqmVoxelOctreeNode *root = FVoxels->RootNode())
            FVoxels->QueryVoxelsV_HorizontalPlane(dict, root, AMinX, AMaxX, AMinY, AMaxY, AElevation);
        if (dict.Count() > 0) {
            QPainter p(&ABitmap);
            const double sx = bw / w, sy = bh / h;
            const TColor selected = FEdit_Params->SelectedColor;
            dict.ForEach([&](TqmVoxel *v) {
                const TqmExtent &e = v->Extent();
                const int x1 = RoundEven((e.MinX() - AMinX) * sx), x2 = RoundEven((e.MaxX() - AMinX) * sx);
                const int y1 = RoundEven((AMaxY - e.MaxY()) * sy), y2 = RoundEven((AMaxY - e.MinY()) * sy);
                const QColor brush = ToQColor(v->Selected() ? selected : FNodeCubeMaterial->ProvideColor(v->ID()));
                p.setBrush(brush);
                if (AMapBmpParams.NodePenWidth == 0)
                    p.setPen(QPen(brush, 0));
                else
                    p.setPen(QPen(ToQColor(AMapBmpParams.NodePenColor), AMapBmpParams.NodePenWidth));
                // The rectangle covers x1 .. x2 - 1 and y1 .. y2 - 1 like a GDI rectangle.
                p.drawRect(QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)));
            });
        }
    } catch (...) {
        FNodeCubeMaterial->StopProvider();
        throw;
    }
    FNodeCubeMaterial->StopProvider();
}

void RegisterVoxelsKvObjectClasses()
{
    KvCapabilities().SetProbe(kvcap::GridPickDialog, &TekKvVoxels::Grid3DPickDialogInstalled);
    KvCapabilities().SetProbe(kvcap::VoxelPickDialog, &TekKvVoxels::VoxelsPickDialogInstalled);
    RegisterKvObjectClass(QStringLiteral("TekKvVoxels"),
                          [](TComponent *o) -> TekKvObject * { return new TekKvVoxels(o); });
}
