#pragma once
// The scene object of a voxel model. Its voxels (boxes with an ID, a centre,
// three sizes and attribute values) come from a voxel dataset into the
// octree's in-memory table, which the object keeps between runs in its cache
// file "VOX_Data.bin" (rows and any pending changes).
//
// Displays, each with its own visibility: one point per voxel centre, the
// voxel cubes near the camera, the octree node cubes of a level-of-detail
// view and slices along horizontal and vertical planes. Colours come from
// three materials (points, cubes, node cubes; slices and map bitmaps use the
// node-cube material), each a lookup by voxel ID.
//
// The cubes depend on the camera: the cull pass of the main view records it,
// and the next update pass rebuilds the cube drawables when the camera has
// moved and is still (never while it is being navigated, never for other
// views). The rebuild walks the octree and visits only nodes that can hold a
// drawn cube.
#include "kvObjectInterfaces.h"
#include "kvObject.h"
#include "kvSceneInterfaces.h"
#include "kvShiftState.h"
#include "kvVoxelEditParams.h"
#include "kvVoxelSelectorsMesh.h"
#include "kvVoxelsRender.h"
#include "qmSymbols.h"
#include "qmVoxels.h"
#include "scene/kvGLMaterial.h"

#include <QImage>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TekKvVoxels;
class TekVoxelSelectorSet;
class TekKvDatasetVoxels;
class TGLBaseSceneObject;
class TekGLBoundingBox;

// Told of voxel changes (the voxel editor window, map and profile windows).
class IekKvVoxelsEditor
{
public:
    virtual void VoxelAdded(TqmVoxel *AVoxel) = 0;
    virtual void VoxelChanged(TqmVoxel *AVoxel) = 0;
    virtual void VoxelDeleted(TekKvVoxels *AKvVoxels, std::uint32_t AID) = 0;
    virtual void VoxelSelectionChanged(TekKvVoxels *AKvVoxels) = 0;
    virtual void VoxelPreviewChanged() = 0;
    // A status line of the model's edit session.
    virtual void VoxelStatusText(TekKvVoxels *AKvVoxels, const QString &AText) {}

protected:
    virtual ~IekKvVoxelsEditor() = default;
};

// The "Voxel Editor" window of an edit session as the model sees it. The
// window lives in a user-interface library; the program installs its maker.
class IekVoxelsEditorWindow
{
public:
    virtual ~IekVoxelsEditorWindow() = default;
    // Copies the controls into the edit parameters.
    virtual void ReadControls(TekKvVoxelEditParams &AEditParams) = 0;
    // Sets the centre fields of the mesh-file selector without change events.
    virtual void InitFreeformFilePosition(double AEasting, double ANorthing, double AElevation) = 0;
    virtual void InitGrid3DsStatusText(const QStringList &ALines) = 0;
    virtual void InitVoxelsStatusText(const QStringList &ALines) = 0;
    // The values new voxels get: those of the attributes form while it is
    // shown (nothing is added otherwise).
    virtual void ReadNewVoxelFieldValues(TqmVoxelFieldValues & /*AFieldValues*/) {}
    // The window itself (freed by the model when its session ends).
    virtual QObject *WindowObject() = 0;
};

// A plane through the voxels: every voxel it cuts shows as a rectangle inset
// by the margins, coloured by the model's node-cube material.
class TekKvVoxelSlice : public TekVoxelBatch
{
public:
    TekKvVoxelSlice(TekKvVoxels *AKvVoxels, TekKvSliceOrientation AOrientation);
    QString ClassName() const override { return QStringLiteral("TekKvVoxelSlice"); }
    TekKvSliceOrientation Orientation() const { return FOrientation; }
    bool Active = true;
    double Position = 0;
    double Increment = 10;
    double MarginX = 0.5;
    double MarginY = 0.5;
    double MarginZ = 0.5;
    TGLMaterial &Material() { return FMaterial; }
    // Rebuilds the mesh from the voxels the plane cuts (an inactive slice holds none).
    void UpdateSlice();
    void SaveXML(QDomDocument &AXMLDocument, QDomElement ANode) const;
    void LoadXML(const QDomDocument &AXMLDocument, const QDomElement &ANode, QChar AXMLDecimalSep);

private:
    TekKvVoxels *FKvVoxels;
    TekKvSliceOrientation FOrientation;
    TGLMaterial FMaterial;
};

// The slices of one orientation (not owned: they belong to the model's slices root).
class TekKvVoxelSlices
{
public:
    TekKvVoxelSlices(TekKvVoxels *AKvVoxels, TekKvSliceOrientation AOrientation)
        : FKvVoxels(AKvVoxels), FOrientation(AOrientation)
    {
    }
    TekKvSliceOrientation Orientation() const { return FOrientation; }
    int Count() const { return int(FItems.size()); }
    TekKvVoxelSlice *GetItem(int AIndex) const { return FItems.at(size_t(AIndex)); }
    int Add(TekKvVoxelSlice *ASlice);
    TekKvVoxelSlice *AddNew();
    void DeleteSlice(TekKvVoxelSlice *ASlice);
    void UpdateSlices();
    // Writes the named node even without slices; loading appends.
    void SaveXML(QDomDocument &AXMLDocument, QDomElement AParentNode, const QString &ANodeName) const;
    void LoadXML(const QDomDocument &AXMLDocument, const QDomElement &AParentNode, const QString &ANodeName,
                 QChar AXMLDecimalSep);

private:
    TekKvVoxels *FKvVoxels;
    TekKvSliceOrientation FOrientation;
    std::vector<TekKvVoxelSlice *> FItems;
};

// A pick of the "Pick Voxels Tool" dialog: the voxel model clicked, the place
// and the settings the dialog fills.
struct TekKvVoxelsPickRequest
{
    TekKvVoxels *Voxels = nullptr;
    TekKvVoxelsEyeDropSettings *Settings = nullptr;
    double Easting = 0, Northing = 0, Elevation = 0;

    static QString Key() { return QStringLiteral("TekKvVoxelsPickRequest"); }
};

class TekKvVoxels : public TekKvObject, public IekEditableObject
{
public:
    static constexpr const char *CacheFileName = "VOX_Data.bin";

    explicit TekKvVoxels(TComponent *AOwner = nullptr);
    ~TekKvVoxels() override;
    QString ClassName() const override { return QStringLiteral("TekKvVoxels"); }

    TqmVoxels &Voxels() { return *FVoxels; }
    QString DatasetName() const;
    void SetDatasetName(const QString &AValue);
    QStringList &FieldNamesAll() { return FFieldNamesAll; }
    QStringList &FieldNamesNum() { return FFieldNamesNum; }
    bool RefreshedInSession() const { return FRefreshedInSession; }

    // ---- displays ----
    TekVoxelBatch *VoxelPoints() const { return FVoxelPoints; }
    TekKvVoxelMaterial &VoxelPointMaterial() { return *FVoxelPointMaterial; }
    // The voxel-cube root: its Visible flag switches cube display.
    TGLDummyCube *VoxelCubes() const { return FVoxelCubes; }
    TekVoxelBatch *VoxelCubeBatch() const { return FVoxelCubeBatch; }
    TekKvVoxelMaterial &VoxelCubeMaterial() { return *FVoxelCubeMaterial; }
    double VoxelCubeMaxDist = 5000;
    bool VoxelCubeHideBehind = false;
    bool VoxelCubeHasDX = false, VoxelCubeHasDY = false, VoxelCubeHasDZ = false;
    double VoxelCubeScaleX = 1, VoxelCubeScaleY = 1, VoxelCubeScaleZ = 1;
    double VoxelCubeMarginX = 0, VoxelCubeMarginY = 0, VoxelCubeMarginZ = 0;
    TGLDummyCube *NodeCubes() const { return FNodeCubes; }
    TekVoxelBatch *NodeCubeBatch() const { return FNodeCubeBatch; }
    TekVoxelBatch *NodeCubeWireBatch() const { return FNodeCubeWireBatch; }
    TekKvVoxelMaterial &NodeCubeMaterial() { return *FNodeCubeMaterial; }
    double NodeCubeMinDist = 1000;
    bool NodeCubeHideBehind = false;
    TekVoxelBatch::TPolygonMode NodeCubePolygonMode = TekVoxelBatch::pmFill;
    bool NodeCubeShowEmpty = false;
    double NodeCubeVisiFactor = 20;
    double NodeCubeVisiLodMin = 3200;
    double NodeCubeMarginX = 0, NodeCubeMarginY = 0, NodeCubeMarginZ = 0;
    TGLDummyCube *VoxelSlicesRoot() const { return FVoxelSlicesRoot; }
    TekKvVoxelSlices &VoxelSlicesXY() { return *FVoxelSlicesXY; }
    TekKvVoxelSlices &VoxelSlicesZX() { return *FVoxelSlicesZX; }
    TekKvVoxelSlices &VoxelSlicesZY() { return *FVoxelSlicesZY; }
    // Profile display settings.
    double ProNodesOpacity = 1;
    double ProNodesPercentFill = 100;
    bool ProNodesOutline = false;
    int ProNodesOutlineWidth = 1;
    TColor ProNodesOutlineColor = 0x808080;

    // ---- editor settings kept with the project ----
    TekKvVoxelEditParams &Edit_Params() { return *FEdit_Params; }
    QString Edit_Filter;
    bool Edit_EditorFormDatasetVisible = false;
    bool Edit_EditorFormAttribuVisible = false;
    bool Edit_EditorFormStatusVisible = false;
    TekKvDatasetSymbols &Edit_DatasetSymbols() { return FEdit_DatasetSymbols; }
    // The selectors of an edit session (not owned) and the box they limit the
    // work to; the octree's point and box questions go to them.
    TekVoxelSelectors &Edit_Selectors() { return FEdit_Selectors; }
    TqmExtent &Edit_SelectorExtent() { return FEdit_SelectorExtent; }
    // The eight selectors of an edit of the model in its selector list, with
    // their meshes in the scene's temporary root (AInScene); replaces those
    // made before. The octree's selector questions then go to them.
    TekVoxelSelectorSet *Edit_CreateSelectors(bool AInScene);
    void Edit_FreeSelectors();
    TekVoxelSelectorSet *Edit_SelectorSet() const { return FEdit_SelectorSet.get(); }
    // The text of "show info" on the mesh-file selector: its position.
    QString Edit_SelectorInfoText() const;
    // The wire box of the limited volume (a child of the model while selectors exist).
    TekGLBoundingBox *Edit_SelectorBox() const { return FEdit_SelectorBox; }
    // The working box of the active selectors (Edit_SelectorExtent); false
    // when they do not bound it.
    bool Edit_UpdateSelectorExtent();
    // Whether a world point lies in the space the active selectors select.
    bool Edit_PointSelected(double AEasting, double ANorthing, double AElevation) const;
    // No voxel overlaps the box (AIsVoid), or voxels fill part but not all of
    // its volume (APartlyFilled).
    void ExtentIsVoid(const TqmExtent &AExtent, bool &AIsVoid, bool &APartlyFilled);

    // ---- edit session ----
    void StartEditing() override;
    // Ends the session; unsaved edits are dropped (the cache is read back).
    void StopEditing() override;
    void PauseEditing() override;
    // Writes the pending changes to the dataset and the cache; on failure the
    // model stays edited and the changes stay pending.
    void SaveEdits() override;
    void RestoreEditBackup() override;
    QObject *ShowEditorForm() override;
    // IekEditableObject: voxel edits have no step-by-step undo; the session's
    // commands do nothing here.
    void EditApply() override {}
    void EditUndo() override {}
    void EditRedo() override {}
    void EditSetNonPolygonGeometry() override {}
    IekVoxelsEditorWindow *Edit_EditorWindow() const;
    TekKvDatasetVoxels *Edit_DatasetVoxels() const { return FEdit_DatasetVoxels; }
    bool Edit_IsApplying() const { return FEdit_IsApplying; }
    // Attribute values are being written into the voxel records.
    bool Edit_UpdatingDataset() const { return FEdit_UpdatingDataset; }
    std::uint32_t Edit_HighestID() const { return FEdit_HighestID; }
    void SetEdit_HighestID(std::uint32_t AValue) { FEdit_HighestID = AValue; }
    std::uint32_t Edit_GetNextID();
    // The main window's status text (and the session's last status).
    void Edit_StatusText(const QString &AText);
    const QString &Edit_LastStatusText() const { return FEdit_LastStatus; }
    void EditorUpdate_SelectionChanged();
    void EditorUpdate_VoxelChanged(TqmVoxel *AVoxel);
    // The editor registry's key of the edit session's window (a window of
    // the class that implements IekVoxelsEditorWindow); without one no
    // session is offered. The voxel editors told of changes are the edit
    // session's windows that implement IekKvVoxelsEditor.
    static QString EditWindowKey();
    // The shared digitised points (map polygon, profile polygon); installed by the program.
    using TDigitizedPoints = std::function<const TqmCoords *(bool AVertical)>;
    static void SetDigitizedPoints(TDigitizedPoints APoints);
    static void SetProfileSegmentLookup(TekProfileSegmentLookup ALookup);
    // The "Pick Grid Nodes Tool" and "Pick Voxels Tool" dialogs: forms of
    // the editor registry on a pick request (TekKvGrid3DPickRequest,
    // TekKvVoxelsPickRequest, keyed by those names), registered by the
    // user-interface libraries; they fill the request's settings and are
    // confirmed when the user applied. Without them there is no eye-dropper pick.
    static bool Grid3DPickDialogInstalled();
    static bool VoxelsPickDialogInstalled();

    // ---- selectors of the session ----
    void Edit_SelectorFreeformFileUpdatePosition();
    void Edit_SelectorFreeformFileUpdate();
    void Edit_SelectorFreeformFileMoveTo(double AEasting, double ANorthing, double AElevation);
    void Edit_SelectorFreeformHoriUpdate();
    void Edit_SelectorFreeformVertUpdate();
    void Edit_SelectorGrid3DsUpdate();
    void Edit_SelectorVoxelsUpdate();
    void Edit_SelectorGrid3DsShowEditor(TekKvObject *AKvGrid3D, double AEasting, double ANorthing, double AElevation);
    void Edit_SelectorVoxelsShowEditor(TekKvVoxels *AKvVoxels, double AEasting, double ANorthing, double AElevation);
    // With ARefresh: limits the box to the active selectors (AExtent and the
    // session's box take it); else AExtent takes the session's box. True when
    // the box has volume.
    bool Edit_SelectorsLimitExtent(TqmExtent &AExtent, bool ARefresh);
    bool Edit_SelectorsLimitExtent(bool ARefresh);

    // ---- selection ----
    void Edit_SelectAll(bool AFireUpdateEvent);
    void Edit_UnSelectAll(bool AFireUpdateEvent);
    void Edit_InverseSelection(bool AFireUpdateEvent);
    void Edit_SelectVoxels(const std::vector<std::uint32_t> &AIDs, bool AFireUpdateEvent);
    void Edit_SelectVoxels(TqmVoxelList &AVoxelList, bool AFireUpdateEvent);
    // Map selections over every elevation; without Ctrl they replace the selection.
    void Edit_SelectRectangleV(TShiftState AShift, const TqmExtent &AExtent);
    void Edit_SelectCircleV(TShiftState AShift, double ACenterX, double ACenterY, double ARadius);
    // Voxels in the session's box the selectors take: by centre, or by volume.
    void Edit_SelectUsingSelectorsC(bool AFireUpdateEvent);
    void Edit_SelectUsingSelectorsV(bool AFireUpdateEvent);
    // Ctrl + left click on a voxel cube in a session toggles its selection.
    void Edit_CubeMouseDown(TMouseButton AButton, TShiftState AShift, TqmVoxel *AVoxel);

    // ---- editing operations ----
    void Edit_DeleteSelected(bool AFireUpdateEvent);
    void Edit_DeleteVoxels(const std::vector<std::uint32_t> &AIDs);
    void Edit_UpdateVoxelData(const TqmVoxelFieldValues &AFieldValues);
    void Edit_UpdateVoxelFromData(std::uint32_t AID, bool AFireUpdateEvent);
    void Edit_Voxelate();
    void Edit_Cutout();
    void Edit_JoinSelected();
    void Edit_ShowImportEditor(bool AUseSelectors);
    void Edit_ToolDelete(TqmVoxel *AVoxel);
    void Edit_ToolSplit(TqmVoxel *AVoxel);
    // ANormal: the scene-space normal of the clicked face (X east, Y up, Z south).
    void Edit_ToolInsert(TqmVoxel *AVoxel, const osg::Vec3d &ANormal);
    // The voxel of a click on the cube display at a world point; nullptr for
    // another object or no voxel there.
    TqmVoxel *Edit_PickedVoxel(TGLBaseSceneObject *APicked, double AEasting, double ANorthing, double AElevation);
    // The scene-space normal of the voxel face nearest to a world point.
    static osg::Vec3d Edit_FaceNormal(const TqmVoxel &AVoxel, double AEasting, double ANorthing, double AElevation);

    // ---- data ----
    void Clear();
    bool RefreshData() override;
    void ReloadDatasets() override;
    void UpdateOnline() override;
    void UpdateExtentObject() override;
    void UpdateExtentSource() override;
    bool GetEditable() override;
    // The model is online and its dataset can take edits.
    bool DatasetEditable();
    bool GetEditBackupOK() override;
    // Binds every attribute field of the table to its symbol entry.
    void UpdateFieldSymbolsList();
    // The names of the attribute fields (all, and the numeric ones).
    void UpdateFieldNames();

    // ---- persistence ----
    void SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode) override;
    using TekKvObject::LoadXML;
    void LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode) override;
    void SaveCache() override;
    void LoadCache() override;
    void AfterLoadObject() override;

    // ---- displays ----
    void UpdateObjects();
    void UpdateVoxelPoints();
    void UpdateVoxelCubes();
    void UpdateNodeCubes();
    void UpdateVoxelSlices();
    void UpdateSettings();
    void UpdateColor();
    void UpdateVerticalScale() override;
    bool GetLegendEnabled() override { return true; }
    void SetLegendVisible(bool Value) override;
    QObject *CreateEditor() override;

    // The cube displays for a camera (scene position, compass heading in
    // degrees); the render passes call it, tests may too.
    void UpdateCubesForCamera(const osg::Vec3d &AEye, double ACompassDeg);
    // Voxels drawn as cubes by the last cube update.
    const std::vector<TqmVoxel *> &DrawnVoxelCubes() const { return FDrawnVoxels; }
    const std::vector<TekNodeCube> &DrawnNodeCubes() const { return FDrawnNodes; }

    // ---- picking and information ----
    // The voxel whose drawn box holds the scene point; among several the one
    // nearest to AEye. nullptr when none.
    TqmVoxel *VoxelAtScenePoint(const osg::Vec3d &AScenePoint, const osg::Vec3d &AEye);
    // The first voxel hit by a ray in scene coordinates, nullptr when none.
    TqmVoxel *PickVoxel(const osg::Vec3d &AStart, const osg::Vec3d &ADirection);
    // The deepest drawn node cube that holds the scene point; nullptr when none.
    TqmVoxelOctreeNode *NodeAtScenePoint(const osg::Vec3d &AScenePoint) const;
    QString GetShowInfo(TqmVoxel *AVoxel);
    QString ShowInfoText(TqmVoxel *AVoxel);
    QString ShowInfoText(TqmVoxelOctreeNode *ANode);
    void ShowInfo();
    // Makes this model the object manager's selected object (a click on one
    // of its cubes or slices).
    void SelectInObjectManager();
    void ShowInfo(TqmVoxel *AVoxel);
    void ShowInfo(TqmVoxelOctreeNode *ANode);

    // ---- map ----
    // Paints the voxels cut by the horizontal plane at AElevation inside the
    // map rectangle; nothing for an empty or inverted rectangle.
    void PaintToBitmap(QImage &ABitmap, double AMinX, double AMaxX, double AMinY, double AMaxY, double AElevation,
                       const TekKvVoxelMapBmpParams &AMapBmpParams);

    // The projection into the scene of the current project.
    TekVoxelSceneFrame SceneFrame() const;

    // The cubes turn only while the main 3D view renders, as the scene's
    // user-interface service tells; when it cannot tell, any render with a
    // rendering buffer counts.
    // Called by the draw passes.
    void RecordCamera(const osg::Vec3d &AEye, const osg::Vec3d &ALook, const osg::Vec3d &AUp);
    void RunPendingCubePass();

private:
    void RegisterCache();
    void CubeClicked(const osg::Vec3d &AScenePoint);
    osg::Vec3f VoxelCubeSize(const TqmVoxel &AVoxel, double AVerticalScale) const;

    std::unique_ptr<TqmVoxels> FVoxels;
    std::unique_ptr<TekDatasetHandle> FDatasetHandle;
    QStringList FFieldNamesAll;
    QStringList FFieldNamesNum;
    bool FRefreshedInSession = false;

    TekVoxelBatch *FVoxelPoints = nullptr;
    std::unique_ptr<TekKvVoxelMaterial> FVoxelPointMaterial;
    TGLDummyCube *FVoxelCubes = nullptr;
    TekVoxelBatch *FVoxelCubeBatch = nullptr;
    std::unique_ptr<TekKvVoxelMaterial> FVoxelCubeMaterial;
    TGLDummyCube *FNodeCubes = nullptr;
    TekVoxelBatch *FNodeCubeBatch = nullptr;
    TekVoxelBatch *FNodeCubeWireBatch = nullptr;
    std::unique_ptr<TekKvVoxelMaterial> FNodeCubeMaterial;
    TGLDummyCube *FVoxelSlicesRoot = nullptr;
    std::unique_ptr<TekKvVoxelSlices> FVoxelSlicesXY, FVoxelSlicesZX, FVoxelSlicesZY;
    std::unique_ptr<TekKvVoxelEditParams> FEdit_Params;
    TekKvDatasetSymbols FEdit_DatasetSymbols;
    TekVoxelSelectors FEdit_Selectors;
    TqmExtent FEdit_SelectorExtent;
    std::unique_ptr<TekVoxelSelectorSet> FEdit_SelectorSet;
    TekGLBoundingBox *FEdit_SelectorBox = nullptr;

    std::vector<TqmVoxel *> FDrawnVoxels;
    std::vector<TekNodeCube> FDrawnNodes;
    // Camera of the last cube build, and the one recorded by the last cull.
    bool FCubesBuilt = false;
    osg::Vec3d FBuiltEye;
    double FBuiltCompass = 0;
    bool FCubePassPending = false;
    osg::Vec3d FPendingEye;
    double FPendingCompass = 0;
    osg::ref_ptr<osg::Callback> FCubeCallback;
    // The scene point of the last click on a cube display.
    osg::Vec3d FLastPick;
    bool FHasPick = false;

    // Edit session.
    bool Edit_ConfirmSaved(const QString &AQuestion);
    template <typename F> void Edit_VolumeOperation(F ABody);
    void Edit_SelectionDone(bool AFireUpdateEvent);
    void Edit_HideSurfaces();
    void Edit_RestoreHiddenObjects();
    void Edit_AddToTree(TqmVoxel *AVoxel);
    TekKvDatasetVoxels *FEdit_DatasetVoxels = nullptr;
    QPointer<QObject> FEdit_WindowObject;
    IekVoxelsEditorWindow *FEdit_Window = nullptr;
    std::uint32_t FEdit_HighestID = 0;
    bool FEdit_IsApplying = false;
    bool FEdit_UpdatingDataset = false;
    bool FEdit_OldNodeCubesVisible = false;
    bool FEdit_Started = false;
    QString FEdit_BackupFile; // the session's copy of the cache
    QString FEdit_LastStatus;
    std::vector<TekKvObject *> FEdit_HiddenObjects;
};

// Registers the voxel model class.
void RegisterVoxelsKvObjectClasses();
