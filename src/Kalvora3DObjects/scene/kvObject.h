#pragma once
// Base classes of every scene object.
//
// TekKvObjectBase is a part with a world position, an identity and a cache
// record (a well in a wells object, a point in a point set); TekKvObject is a
// scene object as the object manager shows it (a plain TekKvObject is a group).
// Both are scene nodes (TGLDummyCube): a node is owned by the component given
// to its constructor and is a child of its scene parent; whichever of the two
// frees it first, the other forgets it (see scene/kvGLScene.h).
#include "kvObjectInterfaces.h"

#include "kvDatasetClient.h"
#include "qmTypes.h"
#include "scene/kvGLScene.h"

#include <QColor>
#include <QPointer>
#include <QStringList>
#include <QUuid>

#include <osg/Vec3f>
#include <osg/Vec4f>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QDomDocument;
class QDomElement;
class TChartSeries;
class QPainter;
class QRect;
class TekKvCacheFile;
class TekKvCacheManager;
class TekKalvoraCreatorObject;
class TekKvNode;
class TekKvObject;

// World position of one scene node: reads and writes go straight to the
// node's absolute position (nothing is kept here).
class TekKalvoraPosition
{
public:
    TGLBaseSceneObject *GLObject = nullptr; // not owned

    double X() const;
    void SetX(double Value);
    double Y() const;
    void SetY(double Value);
    double Z() const;
    void SetZ(double Value);
};

class TekKvObjectBase : public TGLDummyCube, public IekSubItemsHost, public IekKvObjectBaseBlanking
{
public:
    explicit TekKvObjectBase(TComponent *AOwner = nullptr);
    ~TekKvObjectBase() override;
    QString ClassName() const override { return QStringLiteral("TekKvObjectBase"); }

    // ---- properties ----
    QString IDStr() const { return FIDStr; }
    void SetIDStr(const QString &Value) { FIDStr = Value; }
    double Easting() { return GetEasting(); }
    double Northing() { return GetNorthing(); }
    double Elevation() { return GetElevation(); }
    double KvRotateX() const { return PitchAngle(); }
    void SetKvRotateX(double Value) { SetPitchAngle(Value); }
    double KvRotateY() const { return TurnAngle(); }
    void SetKvRotateY(double Value) { SetTurnAngle(Value); }
    double KvRotateZ() const { return RollAngle(); }
    void SetKvRotateZ(double Value) { SetRollAngle(Value); }
    double MaxCameraDistance() const { return FMaxCameraDistance; }
    // The draw-pass hook is installed only while a limit is set, so unlimited
    // objects cost nothing per frame.
    void SetMaxCameraDistance(double Value);
    bool Blanked() const { return GetBlanked(); }
    bool Selected() const { return FSelected; }
    TekSubItems *SubItems() const { return FSubItems; }
    QUuid Uid() const { return FUid; }
    void SetUid(const QUuid &Value) { FUid = Value; }
    // Braced text form; text that is no GUID gives the object a new GUID.
    QString UidString() const;
    void SetUidString(const QString &Value);
    TekKalvoraPosition *KvPosition() const { return FKvPosition.get(); }
    // The last elevation set (kept to apply a new vertical scale again).
    double ElevationField() const { return FElevation; }

    // ---- virtual operations ----
    virtual double GetEasting();
    virtual void SetEasting(double Value);
    virtual double GetNorthing();
    virtual void SetNorthing(double Value);
    virtual double GetElevation();
    virtual void SetElevation(double Value);
    virtual void SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode);
    virtual void LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode, QChar AXMLDecimalSep);
    virtual void SaveStream(TekKvCacheFile *ACacheFile);
    virtual void LoadStream(TekKvCacheFile *ACacheFile);
    virtual void UpdateVerticalScale();

    void SubI_ClearItems() override;
    void SubI_ShowEditor() override;
    void SubI_InitItems() override;
    TekSubItems *SubI_SubItems() override { return FSubItems; }
    void SubI_MouseDblClick(TComponent *Sender) override {}
    void SubI_MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override {}
    void SubI_MouseMove(TShiftState Shift, int X, int Y) override {}
    void SubI_MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override {}
    void SubI_MouseShowInfo() override {}
    TComponent *SubI_Component() override { return this; }

    void SetBlanked(bool Value) override { FBlanked = Value; }
    bool GetBlanked() const override { return FBlanked; }

    // ---- camera distance ----
    // Horizontal distance (X/Z) from the camera to the node's absolute position,
    // or to the given scene point.
    double HorizontalCameraDistance(const TRenderContextInfo &rci);
    double HorizontalCameraDistance(const TRenderContextInfo &rci, double GLX, double GLY, double GLZ);
    // The draw-pass hook: beyond MaxCameraDistance (when above -1) the node and
    // its children are not drawn.
    bool VisibilityDetermination(TGLBaseSceneObject *Sender, const TRenderContextInfo &rci);

protected:
    void Notification(TComponent *AComponent, TOperation Operation) override;

private:
    friend class TekKvObject;
    double FMaxCameraDistance = -1;
    bool FSelected = false;
    std::unique_ptr<TekKalvoraPosition> FKvPosition;
    double FElevation = 0;
    osg::Vec4f FVDAbsolute;
    osg::Vec3f FVDSelf{0, 0, 0};
    osg::Vec3f FVDCam{0, 0, 0};
    bool FBlanked = false;
    QString FIDStr;
    TekSubItems *FSubItems = nullptr; // a scene child of this node; freed with it
    QUuid FUid;
};

// Undo entries of the edit modes of the object kinds; any type, freed with the list.
using TekKvUndoList = std::vector<std::shared_ptr<void>>;

class TekKvObject : public TekKvObjectBase,
                    public IekSubObjectsHost,
                    public IekKvThreadClient,
                    public IekKvDatasetClient
{
public:
    explicit TekKvObject(TComponent *AOwner = nullptr);
    ~TekKvObject() override;
    QString ClassName() const override { return QStringLiteral("TekKvObject"); }

    // ---- properties ----
    // The object's kind; a group reports what its children make it (profile,
    // layer or surface group).
    TekKvObjectType ObjectType() const;
    // The kind set by the class itself.
    TekKvObjectType OwnObjectType() const { return FObjectType; }
    QString DisplayName() { return GetDisplayName(); }
    int ID() const { return FID; }
    void SetID(int Value) { FID = Value; }
    QString FileName() const { return FFileName; }
    void SetFileName(const QString &Value) { FFileName = Value; }
    QString LocalDir() const { return FLocalDir; }
    void SetLocalDir(const QString &Value) { FLocalDir = Value; }
    QStringList &ChildFiles() { return FChildFiles; }
    TekKalvoraCreatorObject *CreatorObject() const { return FCreatorObject; }
    void SetCreatorObject(TekKalvoraCreatorObject *Value) { FCreatorObject = Value; }
    int ImageIndex() const { return FImageIndex; }
    bool HasVisibleProperty() const { return FHasVisibleProperty; }
    TekKvNode *TreeNode() const { return FTreeNode; }
    bool TreeNodeExpanded() const { return FTreeNodeExpanded; }
    void SetTreeNodeExpanded(bool Value) { FTreeNodeExpanded = Value; }
    QChar XMLDecimalSep() const { return FXMLDecimalSep; }
    void SetXMLDecimalSep(QChar Value) { FXMLDecimalSep = Value; }
    int FileVersion() const { return FFileVersion; }
    int KvObjectCount() const { return CountKvObjects(); }
    int CountKvObjects() const;
    TekKvObject *RootObject() const;
    bool Online() { return GetOnline(); }
    QColor OnlineColor() const { return FOnlineColor; }
    QString Remark() const { return FRemark; }
    void SetRemark(const QString &Value) { FRemark = Value; }
    bool IsDeleting() const { return FIsDeleting; }
    void SetIsDeleting(bool Value) { FIsDeleting = Value; }
    bool UpgradedKvmod7() const { return FUpgradedKvmod7; }
    void SetUpgradedKvmod7(bool Value) { FUpgradedKvmod7 = Value; }
    // Extents, updated on first use after they were cleared.
    TqmExtent *ExtentObject();
    TqmExtent *ExtentSource();
    bool Hidden() const { return FHidden; }
    bool Enabled() const { return FEnabled; }
    bool EnabledSupported() const { return FEnabledSupported; }
    bool LegendEnabled() { return GetLegendEnabled(); }
    bool LegendVisible() const;
    QObject *LegendForm() const { return FLegendForm.data(); }
    bool AllowRename() const { return FAllowRename; }
    bool IsNewObject() const { return FIsNewObject; }
    void SetIsNewObject(bool Value) { FIsNewObject = Value; }
    // On for every object kind, off for plain groups, unless set.
    bool FPSCollect() const;
    void SetFPSCollect(bool Value) { FFPSCollect = Value; }
    int FPSTickCounts() const { return FFPSTickCounts; }
    TekKvCacheManager *CacheManager() const { return FCacheManager.get(); }
    void SetCacheManager(std::unique_ptr<TekKvCacheManager> Value);
    int ThreadCount() const { return FThreadCount; }
    void IncThreadCount() { ++FThreadCount; }
    TekSubObjects *SubObjects() const { return FSubObjects.get(); }
    int QualityPerformance() const { return FQualityPerformance; }
    void SetQualityPerformance(int Value) { FQualityPerformance = Value; }
    bool IsTopPlot() const { return FIsTopPlot; }
    bool IsTopPlotLeft() const { return FIsTopPlotLeft; }
    void SetIsTopPlotLeft(bool Value) { FIsTopPlotLeft = Value; }
    bool VisibleOnProfile() const { return FVisibleOnProfile; }
    void SetVisibleOnProfile(bool Value) { FVisibleOnProfile = Value; }
    // The editor form (a window of the user-interface library; model code
    // handles it through FormHost(), kvFormHost.h).
    QObject *Editor() const { return FEditor.data(); }
    void SetEditor(QObject *Value) { FEditor = Value; }
    QString EditorCaption() const { return FEditorCaption; }
    bool ObjectBlanked() const { return FObjectBlanked; }
    bool Blankable() { return GetBlankable(); }
    bool BlankIDsAvailable() { return GetBlankIDsAvailable(); }
    bool Editable() { return GetEditable(); }
    bool EditBackupOK() { return GetEditBackupOK(); }
    bool Edited() const { return FEdited; }
    void SetEdited(bool Value);
    bool EditorBlocked() const { return FEditorBlocked; }
    void SetEditorBlocked(bool Value) { FEditorBlocked = Value; }
    TekKvUndoList *EditorUndoList() const { return FEditorUndoList.get(); }
    void SetEditorUndoList(std::unique_ptr<TekKvUndoList> Value) { FEditorUndoList = std::move(Value); }
    bool EditingPaused() const { return FEditingPaused; }
    void SetEditingPaused(bool Value) { FEditingPaused = Value; }
    // This object is the edited object of the program's edit session.
    bool Editing() const;
    TekKvObjectBase *SelectedObject() const { return FSelectedObject; }
    const std::vector<TekKvObjectBase *> &SelectedObjects() const { return FSelectedObjects; }
    TekDatasetHandles &DatasetHandles() { return FDatasetHandles; }
    bool UseFalseCoords() const { return FUseFalseCoords; }
    std::uint16_t SubObjectIDCounter() const { return FSubObjectID; }

    // ---- virtual operations ----
    virtual void SetTreeNode(TekKvNode *Value) { FTreeNode = Value; }
    virtual bool GetBlankable() { return false; }
    virtual bool GetBlankIDsAvailable() { return false; }
    virtual bool GetEditable() { return false; }
    virtual bool GetOnline() { return FOnline; }
    virtual bool GetEditBackupOK() { return false; }
    virtual QString GetDisplayName() { return FDisplayName; }
    virtual void SetDisplayName(const QString &Value);
    virtual void SetHidden(bool Value) { FHidden = Value; }
    virtual void SetEnabled(bool Value);
    virtual bool GetLegendEnabled() { return false; }
    virtual void SetLegendVisible(bool Value);
    virtual void SetIsTopPlot(bool Value) { FIsTopPlot = Value; }
    void ThreadTerminated(QObject *AThread) override;
    using TekKvObjectBase::LoadXML;
    virtual void LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode);
    virtual void SaveCache();
    virtual void LoadCache() {}
    virtual void SaveXMLObjectInfo(QDomElement ObjectNode);
    virtual void AfterLoadObject() {}
    virtual void AfterLoadProject();
    virtual void AfterClone(TekKvObject *AClonedFrom) {}
    virtual void TreeNodePostPaint(QPainter &Canvas, const QRect &Rect);
    virtual void TreeNodeMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    // The editor form of the object (owned by the caller's window system; the
    // object keeps a guarded reference). Nil when the class has none.
    virtual QObject *CreateEditor();
    // The form that CreateEditor makes for plain group objects is the editor
    // registry's of "TekKvObject" (the program registers the group-object
    // editor).
    // Legend windows: one colour-scale or symbol legend at a time.
    void ShowLegendColorScale(class TqmColorScale *AColorScale);
    void ShowLegendSymbols(class TqmSymbols *ASymbols);
    // Show or hide the child objects whose object-manager nodes are selected.
    void ShowChildrenSelected();
    void HideChildrenSelected();
    virtual void ShowEditor();
    virtual void CloseEditor();
    virtual void ShowEditorProfile();
    virtual void OnBeforeEditorClose(QObject *AEditor);
    virtual bool AcceptDrop(TekKvObject *KvObject);
    virtual bool RefreshData();
    virtual void UpdateOnline();
    virtual void UpdateExtentObject() { FExtentObject.Clear(); }
    virtual void UpdateExtentSource() { FExtentSource.Clear(); }
    virtual void SceneExtentChanged(const TqmExtent *OldExtent, const TqmExtent *NewExtent);
    void GetUsedDatasets(QStringList &AStringList) override;
    void ReloadDataset(const QString &ADatasetName) override;
    void ReloadDatasets() override;
    void RenameDataset(const QString &AOldDatasetName, const QString &ANewDatasetName) override;
    bool UsesDataset(const QString &ADatasetName) override;
    QString ClientName() override { return DisplayName(); }
    TComponent *Client() override { return this; }
    bool SubO_Enabled() override { return FEnabled; }
    void SubO_ClearItems() override { SubI_ClearItems(); }
    void SubO_GetItemHosts(TekSubItemsHosts *ASubItemsHosts) override {}
    void SubO_AssignSubObjects(TekSubObjects *ASubObjects) override;
    std::uint16_t SubO_GetNewObjectID() override;
    void SubO_DeletingObject(std::uint16_t ASubObjectID) override;
    virtual void ObjectNameChanged(TekKvObject *AKvObject, const QString &AOldName, const QString &ANewName);
    virtual void ObjectChanged(TekKvObject *AKvObject);
    virtual void ObjectDeleting(TekKvObject *AKvObject);
    virtual void ObjectVisibleChanged(TekKvObject *KvObject);
    virtual void Blank() { FObjectBlanked = true; }
    virtual void BlankUnBlank() { FObjectBlanked = false; }
    virtual void Blank(QObject *Blanker, TqmCoords *PolygonCoords, bool ASetVisible) { FObjectBlanked = true; }
    virtual void Blank(QObject *Blanker, TqmCoords *PolylineCoords, bool ASetVisible, double Radius,
                       bool RoundedPolylineEnds)
    {
        FObjectBlanked = true;
    }
    virtual void StartEditing() {}
    virtual void StopEditing() { FEditorUndoList.reset(); }
    virtual void PauseEditing() { FEditingPaused = false; }
    virtual void SaveEdits() {}
    virtual void RestoreEditBackup() {}
    virtual QObject *ShowEditorForm() { return nullptr; }
    virtual void SelectObject(TekKvObjectBase *ObjectBase);
    virtual void UnSelectObject(TekKvObjectBase *ObjectBase);
    virtual void SelectAll() {}
    virtual void UnselectAll() {}
    // A new point list (the caller frees it), nil when the class has none.
    TqmCoords *GetPointData();
    virtual TqmCoords *GetPointData(bool ShowValueDialog, QString &GetPointDataInfo) { return nullptr; }
    // The object's points to a chart series: cleared, then one point per
    // coordinate (easting as X, northing as Y); empty when it has none.
    void GetXYData(TChartSeries *ChartSeries);

    // Visibility also updates the hidden state below.
    void SetVisible(bool AValue) override;
    void SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode) override;

    // ---- static operations ----
    void UpdateHidden();
    void ClearExtents();
    void SortChildren();
    void ShowChildren();
    void HideChildren();
    void ExtentMapDraw();
    void ExtentMapZoomTo(const TqmExtent *AExtent);
    void ExtentSourceMapZoomTo() { ExtentMapZoomTo(ExtentSource()); }
    void ExtentObjectMapZoomTo() { ExtentMapZoomTo(ExtentObject()); }
    void SetSilentDisplayName(const QString &Value) { FDisplayName = Value; }
    void UpdateEditorCaption();
    int ActiveBlankingChildCount();
    void UpgradeRefreshPromt();
    void LegendFormBeforeClose() { FLegendForm = nullptr; }
    // Offered to subclasses that paint their colour at the tree node.
    static void DrawTreeNodeColorBox(QPainter &Canvas, const QRect &Rect, const QColor &Color);

    // Renders the object's subtree; measures the time when asked to.
    void DoRender(const std::function<void()> &ARender);

protected:
    void Notification(TComponent *AComponent, TOperation Operation) override;

    // For objects that show what their cache holds: enabling reads the cache
    // (AfterEnabledFromCache then brings the object's own parts up to date),
    // disabling empties the object (ClearWhenDisabled). A project upgraded and
    // not refreshed since asks first, and may leave the object disabled.
    void SetEnabledFromCache(bool Value);
    virtual void ClearWhenDisabled() {}
    virtual void AfterEnabledFromCache() {}
    // Tells the object manager that the object changed.
    void NotifyChanged();

    // Fields the object kinds set in their constructors.
    TekKvObjectType FObjectType = TekKvObjectType::otObject;
    QString FDisplayName = QStringLiteral("New Group");
    int FImageIndex = 0;
    bool FHasVisibleProperty = true;
    bool FOnline = false;
    QColor FOnlineColor; // invalid = clNone
    bool FEnabled = true;
    bool FEnabledSupported = false;
    bool FUseFalseCoords = true;
    bool FAllowRename = true;
    std::optional<bool> FFPSCollect;
    bool FHidden = false;
    bool FEdited = false;

private:
    template <typename F> void ForEachChildObject(F f);

    int FID = -1;
    QString FFileName;
    QString FLocalDir;
    QStringList FChildFiles;
    TekKalvoraCreatorObject *FCreatorObject = nullptr;
    TekKvNode *FTreeNode = nullptr;
    bool FTreeNodeExpanded = false;
    QChar FXMLDecimalSep;
    bool FObjectBlanked = false;
    bool FEditorBlocked = false;
    std::unique_ptr<TekKvUndoList> FEditorUndoList;
    QString FRemark;
    bool FIsTopPlot = false;
    bool FIsTopPlotLeft = true;
    int FFileVersion = 1;
    TekDatasetHandles FDatasetHandles;
    TekKvObjectBase *FSelectedObject = nullptr;
    std::vector<TekKvObjectBase *> FSelectedObjects;
    bool FIsDeleting = false;
    bool FUpgradedKvmod7 = true;
    QPointer<QObject> FLegendForm;
    QPointer<QObject> FEditor;
    QString FEditorCaption;
    bool FIsNewObject = false;
    int FFPSTickCounts = 0;
    std::unique_ptr<TekKvCacheManager> FCacheManager;
    int FThreadCount = 0;
    bool FEditingPaused = false;
    TqmExtent FExtentObject;
    TqmExtent FExtentSource;
    std::unique_ptr<TekSubObjects> FSubObjects;
    std::uint16_t FSubObjectID = 0;
    int FQualityPerformance = 2;
    bool FVisibleOnProfile = true;
};

// Class reference of scene objects: creates a new object with the given owner.
using TekKvObjectFactory = std::function<TekKvObject *(TComponent *AOwner)>;
