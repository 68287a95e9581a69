#pragma once
// The scene object of a set of XYZ points (interpretation points, sample
// locations, points along survey paths). It reads its points from one tabular
// dataset, keeps them in one array, stores them between runs in its cache
// file "XYZ_Points.kvdat", and draws them four ways, each a child group with
// its own visibility: shapes (built only for points near the camera and in
// front of it), one point cloud for the whole set, lines through consecutive
// points and labels.
//
// Scale: the set is one scene node whatever the number of points. The cloud
// is one static vertex buffer, rebuilt only when points, fit, blanking or
// colours change. The level-of-detail test runs once a frame over flat arrays
// of scene positions: the cull pass of the main view records the camera, the
// next update pass builds and frees shapes (never while the camera is being
// navigated or a project loads).
#include "kvAssociatedObjects.h"
#include "kvLabels.h"
#include "kvShiftState.h"
#include "kvObject.h"
#include "kvSceneInterfaces.h"
#include "kvXYZPoint.h"
#include "kvXYZPointEditLog.h"
#include "kvXYZPointEditSettings.h"
#include "qmColorScale.h"
#include "qmMath.h"
#include "qmSymbols.h"
#include "scene/kvGLMaterial.h"

#include <QPointer>
#include <QDomDocument>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class TekXYZPointCloud;
class TGLFreeForm;
class TGLPipe;
class TekXYZPointLine;
class TqmQuadTree;
class TqmOcTree;
class TekXYZInsertPoint;
class TekKvDatasetTabular;
class TekKvSource;
class TSqlQuery;
class TekKvXYZPoints;
struct TekXYZPointsEditState;

// Implemented by the windows that show the points of an edited set (the
// point editor window, the attributes window). Points are named by their UID
// text.
class IekXYZPointEditor
{
public:
    virtual ~IekXYZPointEditor() = default;
    virtual void XYZPointAdded(TekKvXYZPoints *AXYZPoints, const QString &AUID) = 0;
    virtual void XYZPointChanged(TekKvXYZPoints *AXYZPoints, const QString &AUID) = 0;
    virtual void XYZPointDeleted(TekKvXYZPoints *AXYZPoints, const QString &AUID) = 0;
    virtual void XYZSelectionChanged(TekKvXYZPoints *AXYZPoints, const QStringList &AUIDs) = 0;
    virtual void XYZPreviewChanged(QObject *ASender, TekKvXYZPoints *AXYZPoints, double AEasting, double ANorthing,
                                   double AElevation) = 0;
    virtual void XYZPointMoved(TekKvXYZPoints *AXYZPoints, const QString &AUID) = 0;
    // Editing of the set was stopped or paused: the set's own editor form
    // lets it go and closes.
    virtual void XYZEditingLeft(TekKvXYZPoints *AXYZPoints) { (void)AXYZPoints; }
};

// Direction of EditTranslateSelected.
enum class TekXYZPointTranslateDir { ptdEast, ptdWest, ptdNorth, ptdSouth, ptdUp, ptdDown };
// Layout of ExportDialog.
enum class TekXYZPointExportType { petStandard, petEditDataset, petNimbora };

// The values of the "Change Point Properties" dialog.
struct TekXYZMultiProps
{
    int ItemIndex = 3; // 0 type, 1 quality, 2 remark, 3 elevation STD, 4 value, 5 value STD
    int IntVal = 0;
    QString StrVal;
    double FloatVal = 0;
    QString Profile, Region; // display names; empty for no constraint
};

// A profile's buffer zone as the constraint tests use it.
struct TekXYZProfileZone
{
    TqmCoords Nodes;
    double Buffer = 0;
};

// A layer of a well or of a 1D model under the mouse, as snapping sees it
// (the program turns the picked scene object into it).
struct TekXYZStackSnapTarget
{
    bool ODV = false;             // a 1D model; a well otherwise
    TekKvObject *Owner = nullptr; // the wells or the 1D-model object
    double SnapSTD = 0.01;        // the owner's snap settings
    QString SnapPrefix;
    bool HasLayer = false;                           // a layer was found (else only STD and prefix apply)
    double Easting = 0, Northing = 0, Elevation = 0; // the stack; Elevation is its top
    double LayerTop = 0, LayerBottom = 0;            // depths below the top
    int LayerNumber = 0;
    QString Label;                     // the well's label text or the model's ID
    QString LayerText;                 // the well layer's code, the model layer's value
    const TqmSymbol *Symbol = nullptr; // the wells' symbol of the layer's code
};

// Where snapping puts a position, and what it records.
struct TekXYZStackSnapResult
{
    double Easting = 0, Northing = 0, Elevation = 0;
    std::uint8_t SnapType = 0;
    bool Snapped = false;
    QString SnapID, Info;
    double STD = 0;
    const TqmSymbol *Symbol = nullptr;
};

class TGLBaseSceneObject;

// A scene object that stands for a snap target found outside the 3D view
// (a point or a layer under the mouse in a profile chart): snapping asks it
// for its target instead of looking at the scene.
class IekXYZSnapSource
{
public:
    virtual ~IekXYZSnapSource() = default;
    // False when it stands for nothing now.
    virtual bool XYZSnapTarget(TekKvXYZPoints *&ASet, int &AIndex, TekXYZStackSnapTarget &AStack) const = 0;
};

// What a modal dialog of point editing starts from and answers: the forms of
// the editor registry on this request, keyed by the dialog (the keys below),
// registered by the user-interface libraries and run through the scene's
// user-interface service. A form writes its answer when the user confirms.
struct TekXYZPointsDialogRequest
{
    TekKvXYZPoints *Set = nullptr;
    QStringList Regions;            // "Select Points": the regions offered
    int Mode = 0;                   // "Select XYZ Point Data": the mode chosen
    QString Info;                   // and the choice (the previous one on entry)
    TekXYZMultiProps Props;         // the values for the selected points
    TekKvObject *Surface = nullptr; // "Select Objects" on the surfaces: the one picked
    bool AllowEdit = false;         // the attributes window: whether values can be edited

    static QString SelectKey() { return QStringLiteral("TekKvXYZPoints.Select"); }
    static QString ImportKey() { return QStringLiteral("TekKvXYZPoints.Import"); }
    static QString EditingSettingsKey() { return QStringLiteral("TekKvXYZPoints.EditingSettings"); }
    static QString MultiPropsKey() { return QStringLiteral("TekKvXYZPoints.MultiProps"); }
    static QString PointDataKey() { return QStringLiteral("TekKvXYZPoints.PointData"); }
    static QString SelectSurfaceKey() { return QStringLiteral("TekKvXYZPoints.SelectSurface"); }
    // Not modal: the attributes window of the set (shown, or the one open
    // brought forward; it stays open).
    static QString AttributesKey() { return QStringLiteral("TekKvXYZPoints.Attributes"); }
};

// What editing asks of the edit session's log and of object kinds that live
// in libraries above this one (the wells, the 1D models, the profiles, the
// interpolation). The program installs it; without it the calls do nothing
// (or answer "none"). The windows are the editor registry's (the editor form
// under TekKvXYZPoints::EditorFormKey(), the attributes window under
// TekXYZPointsDialogRequest::AttributesKey()) and the edit session's, which
// the scene's user-interface service lists.
struct TekXYZPointEditServices
{
    std::function<IekXYZPointEditLog *()> EditLog;
    // Fence profiles by display name (online and enabled); regions and
    // surfaces are the scene's (kvSceneLookups.h).
    std::function<QStringList()> ProfileNames;
    // The set's interpolation (the interpolation library): the local run over
    // the points of an edit entry (true when it ran), the wizard (AFast: finish
    // without user steps where possible; true when it ran) and the name of
    // the grid the interpolation replaces.
    std::function<bool(TekKvXYZPoints *, const TekXYZPointEditLogData &)> InterpLocal;
    std::function<bool(TekKvXYZPoints *, bool AFast)> InterpShowWizard;
    std::function<QString(TekKvXYZPoints *)> InterpReplaceName;
    // Whether the set's interpolation can run locally after edits (2D
    // kriging cannot); without it every interpolation counts as able.
    std::function<bool(TekKvXYZPoints *)> InterpLocalPossible;
    // The well or 1D-model layer under a picked scene object; false when none.
    std::function<bool(TGLBaseSceneObject *APicked, TekXYZStackSnapTarget &ATarget)> StackSnapTarget;
    std::function<bool(const QString &AName, TekKvObject *AObject, TekXYZProfileZone &AZone)> ProfileZone;
    // The points of the source just outside the dataset's extent, gathered
    // once per session for interpolations near the edge (the interpolation
    // library fills CoordsMargin).
    std::function<void(TekKvXYZPoints *)> GatherMargin;
    // Whether the grid the interpolation replaces is online, or the user
    // goes on anyway; true when the interpolation makes a new grid.
    std::function<bool(TekKvXYZPoints *)> InterpDestinationCheck;
};

enum class TekXYZPointScaleMode { psmAbsolute, psmRelative };
enum class TekXYZPointFitMode {
    pfmPointElevation,
    pfmCenterSurface,
    pfmTopSurface,
    pfmBottomSurface,
    pfmCenterElevation,
    pfmTopElevation,
    pfmBottomElevation,
    pfmCenterField,
    pfmTopField,
    pfmBottomField,
    pfmAllCenterSurface,
    pfmAllTopSurface,
    pfmAllBottomSurface
};
enum class TekXYZPointOffsetMode { pomFixed, pomParameter };
enum class TekXYZLabelOffsetDir { podUp, podDown, podLeft, podRight };
enum class TekXYZLabelOrientation { ploHorizontal, ploVertical };

// Shape kinds of PointType.
enum TekXYZShapeKind {
    pskCube,
    pskSphere,
    pskCylinder,
    pskCone,
    pskDodecahedron,
    pskIcosahedron,
    pskPlane,
    pskDisk,
    pskExtrusionSolid,
    pskFreeform,
    pskPipe,
    pskCount
};

// Answers the elevation of a surface object at a world position; false where
// the surface has no value. The surface library installs it.
using TekXYZSurfaceElevationQuery =
    std::function<bool(TekKvObject *ASurface, double AEasting, double ANorthing, double &AElevation)>;

// The part that carries the sub-items of the points of one ID (documents
// placed at the point). Points are no scene nodes, so the part is made only
// when sub-objects ask for the set's hosts; its mouse events go to the set.
class TekXYZPointSubItemsHost : public TekKvObjectBase
{
public:
    TekXYZPointSubItemsHost(TComponent *AOwner, TekKvXYZPoints *ASet);
    QString ClassName() const override { return QStringLiteral("TekXYZPointSubItemsHost"); }
    TekKvXYZPoints *Set() const { return FSet; }
    void SubI_MouseShowInfo() override;

private:
    TekKvXYZPoints *FSet; // not owned
};

class TekKvXYZPoints : public TekKvObject, public IekKvAssociable, public IekEditableObject
{
public:
    static constexpr const char *CacheFileName = "XYZ_Points.kvdat";

    explicit TekKvXYZPoints(TComponent *AOwner = nullptr);
    ~TekKvXYZPoints() override;
    QString ClassName() const override { return QStringLiteral("TekKvXYZPoints"); }

    // ---- points ----
    int PointCount() const { return int(FPoints.size()); }
    TekXYZPoint &Point(int AIndex) { return FPoints.at(size_t(AIndex)); }
    const TekXYZPoint &Point(int AIndex) const { return FPoints.at(size_t(AIndex)); }
    std::vector<TekXYZPoint> &Points() { return FPoints; }
    // A new point with the start values (subclasses give their own records).
    // A point with the start values: with a new UID, or (ANewUid false) with
    // none, for readers that set it from their data.
    virtual TekXYZPoint CreatePoint(bool ANewUid = true) const
    {
        return ANewUid ? TekXYZPoint() : TekXYZPoint(TekXYZPoint::TNoUid{});
    }
    // Replaces the points (the display follows: cloud, lines, colours, fit).
    void SetPoints(std::vector<TekXYZPoint> &&APoints);
    // Drops all points, shapes, lines and labels.
    void Clear();

    // ---- settings (project XML keys of the same names unless noted) ----
    QString DatasetName() const { return FDatasetHandle->DatasetName; }
    void SetDatasetName(const QString &AValue) { FDatasetHandle->DatasetName = AValue; }
    double PointMaxDist = 10000;
    bool PointVisible = true;
    int PointType = pskCube;
    TekXYZPointScaleMode PointScaleMode = TekXYZPointScaleMode::psmAbsolute;
    double PointScaleX = 20, PointScaleY = 20, PointScaleZ = 20;
    QString PointScaleFieldX = QStringLiteral("(none)");
    QString PointScaleFieldY = QStringLiteral("(none)");
    QString PointScaleFieldZ = QStringLiteral("(none)");
    double SimplifyRadius = 0;
    // New point sets are orange, which stands out on the dark background of
    // the 3D view and on the white profiles alike; a stored set without a
    // colour keeps blue.
    static constexpr TColor DefaultPointColor = 0x008CFF; // RGB 255, 140, 0
    TColor PointColor = DefaultPointColor;
    int PointColorMode = 1;
    QString PointColorField = QStringLiteral("(none)");
    int SphereSlices = 8, CylinderSlices = 8, DiskSlices = 8, ConeSlices = 8;
    TqmColorScale &ColorScale() { return FColorScale; }
    TqmSymbols &Symbols() { return FSymbols; }
    TqmCoords &ExtrusionNodes() { return FExtrusionNodes; }
    QString FreeformDatasetName;
    bool PointPolygonTop = true, PointPolygonBottom = true;
    TekXYZPointFitMode PointFitMode = TekXYZPointFitMode::pfmPointElevation;
    QString FitToSurfaceName;
    double FitToElevation = 0;
    QString FitToFieldName;
    TekXYZPointOffsetMode PointOffsetZMode = TekXYZPointOffsetMode::pomFixed;
    double PointOffsetZ = 0;
    QString PointOffsetZField;
    QString LinesIDField = QStringLiteral("PathID");
    bool LinesSeparate = true;
    bool LinesAntiAliased = true; // "LineAntiAliased"
    TColor LinesColor = clWhite;  // "LineColor"
    int LinesColorMode = 1;       // "LineColorMode"
    double LinesWidth = 1;        // "LineWidth"
    int LinesSplineMode = 0;      // "LineSplineMode"; 0 straight lines
    bool LinesLimitByID = false;
    QString LinesLimitID;
    int LinesLimitIDIndex = 1;
    TekKvLabelTopSettings &LabelSettings() { return FLabelSettings; }
    QString LabelField = QStringLiteral("(none)");
    QStringList FieldNamesNum, FieldNamesStr, FieldNamesLabel;
    double SnapSTD = 0.01;        // "FSnapSTD"
    QString SnapPrefix;           // "FSnapPrefix"
    bool InheritedSnapID = false; // "FInheritedSnapID"
    QString EditFilter;
    // Profile display settings.
    int ProHSize = 4, ProVSize = 4, ProStyle = 0;
    bool ProOutline = true, ProErrorBarVisible = false, ProLineVisible = false;
    int ProLineWidth = 1, ProLineStyle = 0;
    bool ProLabelVisible = false;
    TColor ProLabelColor = 0;
    int ProLabelHeight = -11, ProLabelOffset = 10;
    TekXYZLabelOffsetDir ProLabelOffsetDir = TekXYZLabelOffsetDir::podUp;
    bool ProLabelBackVisible = false;
    TekXYZLabelOrientation ProLabelOrientation = TekXYZLabelOrientation::ploHorizontal;
    bool ProLabelProj = false;
    int ProLabelProjHeight = -11, ProLabelProjOffset = 10;
    // The set's material: every shape copies it.
    TGLMaterial &Material() { return FMaterial; }
    // Set by every successful refresh.
    bool RefreshedInSession() const { return FRefreshedInSession; }

    // ---- display groups ----
    TGLDummyCube *GLPoints() const { return FGLPoints; }
    TekXYZPointCloud *GLPointsSimple() const { return FGLPointsSimple; }
    TGLDummyCube *GLLines() const { return FGLLines; }
    TGLDummyCube *GLLabels() const { return FGLLabels; }
    // The shape of a point; nullptr when it has none.
    TGLBaseSceneObject *Shape(int AIndex) const;
    TekKvLabelTop *Label(int AIndex) const;
    int ShapeCount() const { return FShapeCount; }

    // ---- cached extremes over the points ----
    void ResetMinMaxValues();
    void DetermineMinMaxValues();
    double MinValueColor();
    double MaxValueColor();
    double MinValueScaleX();
    double MaxValueScaleX();
    double MinValueScaleY();
    double MaxValueScaleY();
    double MinValueScaleZ();
    double MaxValueScaleZ();

    // ---- interpolation settings ----
    // The "InterpolationSettings" node as the project gave it (null without
    // one); the interpolation library reads its settings from it.
    QDomElement KeptInterpolationNode() const;
    // Replaces the kept node (the settings a new set starts with).
    void KeepInterpolationNode(const QDomElement &ANode);
    // Set by the interpolation library while the set has live settings: it
    // appends their "InterpolationSettings" node to the set's node. Without
    // it the node read is written back as it was.
    std::function<void(QDomDocument &AXMLDocument, QDomElement AObjectNode)> InterpolationSettingsWriter;

    // ---- property form ----
    // The property form ("Properties..."); installed by the program.
    QObject *CreateEditor() override;

    // ---- persistence ----
    void SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode) override;
    using TekKvObject::LoadXML;
    void LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode) override;
    void SaveCache() override;
    void LoadCache() override;
    // What a subclass stores behind each point's record in the cache file:
    // written after point AIndex's record, read after it (ACount records
    // follow LoadCacheRecordsBegin).
    virtual void SaveCacheRecordTail(TekKvCacheFile * /*ACacheFile*/, int /*AIndex*/) const {}
    virtual void LoadCacheRecordsBegin(int /*ACount*/) {}
    virtual void LoadCacheRecordTail(TekKvCacheFile * /*ACacheFile*/, int /*AIndex*/) {}
    // What a subclass reads of each point kept in the "Points" node of older
    // projects: after the base point's keys of node APointNode, which becomes
    // point AIndex (the nodes follow LoadXMLPointsBegin).
    virtual void LoadXMLPointsBegin(int /*ACount*/) {}
    virtual void LoadXMLPointTail(const QDomElement & /*APointNode*/, int /*AIndex*/, QChar /*ADecimalSep*/) {}
    void AfterLoadObject() override;
    void AfterLoadProject() override;

    // ---- data ----
    bool RefreshData() override;
    void ReloadDatasets() override;
    void UpdateOnline() override;
    void UpdateExtentObject() override;
    void UpdateExtentSource() override;
    TqmCoords *GetPointData(bool AShowValueDialog, QString &APointDataInfo) override;
    using TekKvObject::GetPointData;
    // The dataset's points (not those in memory) grouped by runs of equal ID,
    // for the clay-thickness calculation. False when the dataset is missing,
    // offline or does not open. An ID whose records are not one consecutive
    // run raises "Duplicates not allowed".
    bool GetParticlePoints(std::map<QString, TCoordsXYZ> &ACoordDict);
    // The statistics form (installed by the program) on the point data, asked
    // for with its value dialog; nothing without points or when the dialog is
    // cancelled.
    void ShowStatistics();
    // Every point whose IDStr equals AID (case-sensitive) visible, every other one hidden.
    void LimitVisibilityByID(const QString &AID);
    // Rebuilt on every read; the set owns it.
    TqmQuadTree *QuadTree();

    // ---- changes ----
    void ObjectNameChanged(TekKvObject *AKvObject, const QString &AOldName, const QString &ANewName) override;
    void ObjectChanged(TekKvObject *AKvObject) override;
    void SetEnabled(bool Value) override;
    void SetIsTopPlot(bool Value) override;
    bool GetEditable() override;
    bool GetBlankable() override { return true; }
    bool GetBlankIDsAvailable() override { return true; }
    void Blank() override;
    void BlankUnBlank() override;
    void Blank(QObject *Blanker, TqmCoords *PolygonCoords, bool ASetVisible) override;
    void Blank(QObject *Blanker, TqmCoords *PolylineCoords, bool ASetVisible, double Radius,
               bool RoundedPolylineEnds) override;
    void TreeNodePostPaint(QPainter &Canvas, const QRect &Rect) override;

    // ---- per-point cascades ----
    void UpdateCommonSettings();
    void UpdateCommonMaterial();
    virtual void UpdateGeometry();
    void UpdateColors();
    void UpdateLabelPositions();
    void UpdateFit();
    void UpdateVerticalScale() override;
    // The surface of the surface fit modes (looked up by name, cached).
    TekKvObject *FitToSurface();

    // ---- rendering ----
    void UpdatePointsSimple();
    void UpdateLines();
    // The level-of-detail rule for a camera at a scene position looking along
    // a compass angle (degrees, east 90): points nearer than PointMaxDist
    // (horizontally) and in front of the camera get their shape, all others
    // lose it.
    virtual void UpdateDetailVisibility(const osg::Vec3d &ACamera, double ACompassDeg);
    // ---- sub-objects: every point is a host of sub-items, found by its ID ----
    void SubO_ClearItems() override;
    void SubO_GetItemHosts(TekSubItemsHosts *ASubItemsHosts) override;
    void SubO_AssignSubObjects(TekSubObjects *ASubObjects) override;
    void SubO_DeletingObject(std::uint16_t ASubObjectID) override;
    // The part holding the sub-items of the points with that ID (nil when
    // there is none and ACreate is false).
    TekXYZPointSubItemsHost *SubItemsHost(const QString &AIDStr, bool ACreate = false);
    // The index of the point a picked scene object draws (its shape, its
    // label, or the point cloud at its last pick); -1 when it draws none of
    // this set's points.
    int PointIndexOfPicked(const TGLBaseSceneObject *APicked) const;
    // Opens the editors of the point's sub-items (the documents placed at
    // the points of its ID); nothing when it has none.
    void ShowPointSubItemEditor(int AIndex);
    TekSubItems *PointSubItems(int AIndex) const;

    bool SetVisible_Detail_On(int AIndex);
    void SetVisible_Detail_Off(int AIndex);
    // Every point's detail off (after a change of shape settings).
    void SetVisible_Detail_Off();
    // Picking from the cloud: the drawn point seen nearest to the ray from
    // AStart along ADirection (scene coordinates), that is with the smallest
    // angle between the ray and the direction to the point, when that angle's
    // tangent is at most AConeTan; points behind the start do not count.
    // -1 when none.
    int PickPoint(const osg::Vec3d &AStart, const osg::Vec3d &ADirection, double AConeTan) const;
    // Where a point is drawn, in the frame of the set's node.
    osg::Vec3d PointScenePosition(int AIndex) const;
    // The shape geometry of the freeform and pipe kinds: the freeform-file
    // dataset named FreeformDatasetName fills the freeform (empty without
    // one); a plain point gives its pipe no nodes, sets of paths do.
    void GetFreeformMeshObjects(TGLFreeForm &AFreeForm);
    virtual void GetPipeGeometry(int AIndex, TGLPipe &APipe);
    // The mouse events of a point, from its shape, its label or the cloud. A
    // press selects the set in the object manager, a double click opens the
    // set's property form, the information shows the point's text. Errors
    // in the handlers are logged and go no further.
    void PointMouseDown(int AIndex, Qt::MouseButton AButton, TShiftState AShift, int X, int Y);
    void PointMouseDblClick(int AIndex);
    void PointMouseMove(int AIndex, TShiftState AShift, int X, int Y);
    void PointMouseUp(int AIndex, Qt::MouseButton AButton, TShiftState AShift, int X, int Y);
    void PointMouseShowInfo(int AIndex);
    // Shift state of the last press on a point.
    TShiftState MouseDownShift() const { return FMouseDownShift; }
    // Fired after the set's own handling, for a host that follows the mouse
    // on the points; the set's edit session is not one of them (the handlers
    // above call it themselves).
    std::function<void(int AIndex)> OnPointMouseDblClick;
    std::function<void(int AIndex, Qt::MouseButton AButton, TShiftState AShift, int X, int Y)> OnPointMouseDown,
        OnPointMouseUp;
    std::function<void(int AIndex, TShiftState AShift, int X, int Y)> OnPointMouseMove;
    // The colour of a point by the colour mode.
    TColor PointColorOf(const TekXYZPoint &APoint) const;
    // Scene scaling of a point's shape (X, vertical, north-south).
    osg::Vec3d PointScaling(const TekXYZPoint &APoint);
    double GetOffsetZ(const TekXYZPoint &APoint) const;
    // The information text of a point (lines separated by CR).
    virtual QString PointInfoText(int AIndex);
    void ShowInfo(int AIndex);

    // ---- editing ----
    static void SetEditServices(TekXYZPointEditServices AServices);
    // The editor registry's key of the set's editor form (a window of the
    // class: it shows the form, or the one open, registered with the edit
    // session, and returns it).
    static QString EditorFormKey();
    // The edit session's windows that show edited points (they are told of
    // every change).
    static std::vector<IekXYZPointEditor *> EditorWindows();
    static const TekXYZPointEditServices &EditServices();

    // ---- the associated objects' colour (IekKvAssociable): PointColor in the
    // single-colour point mode; associated with the surface its interpolation
    // replaces ----
    TekKvAssociableKind AssociableKind() const override { return TekKvAssociableKind::akPointSet; }
    QString AssociableName() const override { return const_cast<TekKvXYZPoints *>(this)->DisplayName(); }
    QString AssociableSurfaceName() const override;
    TColor AssociableColor() const override { return PointColor; }
    void SetAssociableColor(TColor AColor) override;
    TekKvObject *AssociableObject() override { return this; }
    TekXYZEditSettings &EditSettings() { return FEditSettings; }
    TekXYZSelectSettings &SelectSettings() { return FSelectSettings; }
    bool GetEditBackupOK() override;
    void StartEditing() override;
    void StopEditing() override;
    void PauseEditing() override;
    void SaveEdits() override;
    void RestoreEditBackup() override;
    QObject *ShowEditorForm() override;
    // True (after the "Update Required" box) when the source is no SpatiaLite source.
    bool NeedUpdateToSpatiaLite();
    bool EditBindFields();
    void EditClearFields();
    void EditInitHighestID();
    TSqlQuery *EditDataset() const;
    TekKvDatasetTabular *EditDatasetTabular() const;
    TekKvDatasetTabular *InterpDataset() const;
    TekKvSource *InterpSource() const;
    bool EditUpdatingDataset() const;
    int EditHighestID() const;
    // Record and point kept in step.
    void EditUpdateRecordFromXYZPoint(int AIndex);
    void EditUpdateXYZPointFromRecord(const QString &AUID, bool AFireUpdateEvent);
    void EditAddRecordForXYZPoint(int AIndex);
    void EditDeleteRecord(const QString &AUID);
    // A cell of the edit table changed in the attributes window (the record
    // is already written): the point follows for the attribute columns, and
    // the change is logged (a move for the Z column with an old value, else an
    // attribute change). Nothing while the set writes the table itself.
    void EditRecordCellChanged(int ARecNo, const QString &AField, const QString &AOld, const QString &ANew);
    // The UID text of a point (as its record holds it when it has one).
    QString PointUID(int AIndex) const;
    QStringList EditGetSelectedIDStrs() const;
    // Index of the point with the UID (any letter case, with or without braces); -1 when none.
    int EditGetXYZPoint(const QString &AUID) const;
    QString EditGetNextIDStr();
    // Notifications to the editor windows.
    void EditorUpdatePointChanged(int AIndex);
    void EditorUpdatePointDeleted(const QString &AUID);
    void EditorUpdateSelectionChanged();
    void EditorUpdatePointAdded(int AIndex, bool AAddLogEntry);
    // The local re-interpolation after an insertion, deletion or move (with
    // the edit setting InterpAuto).
    void EditInterpLocal(const TekXYZPointEditLogData &AEntry);
    void InterpShowWizard();
    void InterpShowWizardFast();
    bool EditInterpolated() const;
    // IekEditableObject: undo and redo through the session's log; applying
    // and the tool geometry do not concern point sets.
    void EditUndo() override;
    void EditRedo() override;
    void EditApply() override {}
    void EditSetNonPolygonGeometry() override {}
    // ---- selection ----
    using TekKvObject::SelectObject;
    using TekKvObject::UnSelectObject;
    std::vector<int> SelectedIndexes() const;
    int SelectedPoint() const;
    void SelectObject(int AIndex, bool AFireUpdateEvent);
    void UnSelectObject(int AIndex, bool AFireUpdateEvent);
    void SelectAll(bool AFireUpdateEvent);
    void UnselectAll(bool AFireUpdateEvent);
    void EditSelectPoints(const QStringList &AUIDs, bool AFireUpdateEvent);
    void EditInverseSelection();
    // Selects by the select settings; false (nothing selected) when the region is unknown.
    bool SelectPoints();
    // ---- insertion, moves, deletion ----
    int EditAddPoint(const QString &AIDStr, double AX, double AY, double AZ, bool AValidateInsert,
                     const QString &AGuidString);
    // The whole insertion of one point at a position (as the editor window
    // does it): a new ID, the point, its record, selected, logged. -1 when refused.
    // ATarget/ATargetIndex: the point under the mouse, to snap to.
    int EditInsertPointAt(double AX, double AY, double AZ, TekKvXYZPoints *ATarget = nullptr, int ATargetIndex = -1);
    // Snapping a point of this set to a point of another set (never to one of
    // its own): position, snap type and ID, and the standard deviation by
    // the edit settings. True when it snapped.
    bool EditSnapPointToPoint(int AIndex, TekKvXYZPoints *ATarget, int ATargetIndex);
    // Where snapping to point ATargetIndex of ATarget puts the pointer (X, Y,
    // Z) and what it records (the target's remark or ID as info).
    TekXYZStackSnapResult EditPointSnap(TekKvXYZPoints *ATarget, int ATargetIndex, double AX, double AY,
                                        double AZ) const;
    // Snapping to a layer of a well or a 1D model by the edit settings: the
    // position (X, Y, Z is the pointer) and what a point placed there records.
    TekXYZStackSnapResult EditStackSnap(const TekXYZStackSnapTarget &ATarget, double AX, double AY, double AZ) const;
    // Places point AIndex by EditStackSnap; true when it snapped.
    bool EditSnapPointToStack(int AIndex, const TekXYZStackSnapTarget &ATarget);
    // Inserts at the pointer with a well or 1D-model layer as snap target
    // (the point type and remark from the layer's symbol when the settings
    // ask so); the index of the new point or -1.
    int EditInsertPointAtStack(double AX, double AY, double AZ, const TekXYZStackSnapTarget &ATarget);
    bool EditSelectedPointsSnapped() const;
    // ---- the insert marker ----
    // Made when the edit table opens (in the scene's temporary root), kept
    // while paused, freed by a stop; nullptr outside a session.
    TekXYZInsertPoint *EditInsertPoint() const;
    // What the marker (or a point) snaps to for a picked scene object: a point
    // of another set, or a well or 1D-model layer. False when neither.
    bool EditSnapTargetOf(TGLBaseSceneObject *APicked, TekKvXYZPoints *&ASet, int &AIndex,
                          TekXYZStackSnapTarget &AStack) const;
    // The marker follows the mouse: placed at the pointer (easting, northing,
    // elevation) or at the snap target of ASnapObject; the status line shows
    // where it snapped.
    void EditSetMouseSnapPosition(QObject *ASender, TGLBaseSceneObject *ASnapObject, double AX, double AY, double AZ);
    // The marker is locked while Ctrl is held (the keyboard's state, or the
    // state a window passes).
    void EditUpdateInsertPointLock(QObject *ASender);
    void EditUpdateInsertPointLock(QObject *ASender, bool ACtrlDown);
    // The scene object the marker was last snapped from (nullptr for none or
    // a point of this set).
    TGLBaseSceneObject *EditSnapObject() const;
    // Inserts a point at the marker as the editing window does (a new ID,
    // the layer symbol's type and remark when asked for, snapped to the
    // marker's target, recorded, selected, logged); -1 when refused.
    int EditInsertPointAtMarker();
    void EditorUpdatePreviewChanged(QObject *ASender);
    // ---- margin points ----
    // The source's points outside the dataset's extent (owned) and their index.
    TqmCoords *CoordsMargin() const { return FCoordsMargin.get(); }
    TqmOcTree *CoordsMarginOcTree() const { return FCoordsMarginOcTree.get(); }
    void EditGatherMargin();
    // The interpolation's destination grid is online, or the user goes on.
    bool InterpDestinationCheck();
    // Mouse handling on the points during a session: selection by click
    // (Ctrl toggles), and dragging of the selection with the move tool (Alt:
    // vertically). A drag is logged as one move when the button is released.
    void EditPointMouseDown(int AIndex, Qt::MouseButton AButton, TShiftState AShift, int X, int Y);
    void EditPointMouseMove(int AIndex, TShiftState AShift, int X, int Y);
    void EditPointMouseUp(int AIndex, Qt::MouseButton AButton, TShiftState AShift, int X, int Y);
    bool EditDragging() const;
    void EditMovePrepare();
    void EditMoveFinish(bool AUndo, bool ARedo);
    // One step of a drag of the selection in another window (a map): the
    // selected points move by the offsets, their labels and the scene follow
    // and the editor windows are told; EditMoveFinish logs the whole drag.
    void EditMoveSelectedBy(double ADEasting, double ADNorthing);
    void EditTranslateSelected(TekXYZPointTranslateDir ADir, double AOffsetDistance);
    void EditDeleteSelected();
    void EditFitToSurface();
    void EditAddThemeAllPoints(const std::vector<double> &AEastings, const std::vector<double> &ANorthings,
                               const std::vector<double> &AElevations, const std::vector<double> &ASTDs,
                               const QStringList *ASnapID, TThemeOrigin AOrigin, bool AAccepted,
                               const QString &AComment, const QString &AImportDescription);
    bool EditDeleteLSIPoints(TThemeOrigin AOriginType, const QString &AProfileConstrain,
                             const QString &ARegionConstrain, bool ADeleteInsideRegion);
    bool EditAccept(const QString &AProfileConstrain, const QString &ARegionConstrain, bool ADeleteInsideRegion,
                    TThemeOrigin AFromOrigin, TThemeOrigin AToOrigin);
    // Looks up the profile zone and region polygon; false (after a message)
    // for a name that is given and not found.
    bool GetProfAndRegion(const QString &AProfileName, const QString &ARegionName, TekXYZProfileZone *&AProfile,
                          TqmCoords *&ARegion, TekXYZProfileZone &AProfileStore, TqmCoords &ARegionStore);
    static bool IsPointWithinProfile(double AX, double AY, const TekXYZProfileZone *AProfile);
    static bool IsPointWithinRegion(double AX, double AY, const TqmCoords *ARegion);
    static bool IsPointOutsideRegion(double AX, double AY, const TqmCoords *ARegion);
    // ---- attribute commands ----
    void EditSetPointTypeDlg();
    void EditSetPointQualityDlg();
    void EditSetPointRemarkDlg();
    void EditSetPointElevationDlg();
    void EditSetPointElevationSTDDlg();
    void EditSetPointValueDlg();
    void EditSetPointValueSTDDlg();
    void EditSetPointAccepted();
    void EditRemoveSnapDlg();
    void EditMultiPropsDlg();
    bool EditMultiProps(int AItemIndex, int AIntVal, const QString &AStrVal, double AFloatVal, const QString &AProfile,
                        const QString &ARegion);
    // Attribute changes with their log entry (the dialogs' common step).
    void EditSetAttribute(const QString &AFieldName, const QString &AValue);

protected:
    void Notification(TComponent *AComponent, TOperation Operation) override;
    // The point's label made (when labels are shown) or freed, whatever its shape.
    void SetLabelDetail(int AIndex, bool AVisible);
    // The point's elevation above the project's terrain model at its place;
    // 0 without one or where the terrain has no value.
    double HeightAboveTerrain(const TekXYZPoint &APoint);

public:
    // ---- dialogs of the editing library ----
    void ShowSelectEditor();
    void ShowImportEditor();
    void ShowEditingSettings();
    void ShowAttributes(bool AAllowEdit);
    bool HideAttributes();
    // True while the attributes window of the set is open.
    bool EditorAttributesVisible() const;
    // ---- export ----
    QString ExportDialog(const QString &ADialogTitle, TekXYZPointExportType AExportType,
                         const QString &AColorValueName);
    void SaveToFileStandard(const QString &AFileName);
    void SaveNimboraFile(const QString &AFileName, const QString &AColorValueName);
    // The open edit table as text; false when no session is open.
    bool SaveEditDatasetFile(const QString &AFileName);
    // "X;Y;Z;Value" of the selected points; the file name or empty.
    QString EditExportSelected();
    void SaveSelectedFile(const QString &AFileName);
    // Imports a delimited text file (see kvXYZPointsImport.h); the number of points added.
    int ImportCSVFile(const QString &AFileName, QChar ADelimiter, QChar ADecimalSep, const QString &AX,
                      const QString &AY, const QString &AZ, const QString &AZSTD);

    // Installed by the surface library.
    static void SetSurfaceElevationQuery(TekXYZSurfaceElevationQuery AQuery);
    // The shapes are built and freed only while the main 3D view renders
    // (profile windows and off-screen renders never do), as the scene's
    // user-interface service tells; when it cannot tell, a render with a
    // rendering buffer and a main viewer counts.

    // Called by the draw passes (see the top of this file).
    void RecordCamera(const osg::Vec3d &AEye, const osg::Vec3d &ALook, const osg::Vec3d &AUp);
    void RunPendingDetailPass();

private:
    void LeaveEditing(bool AStop);
    friend class TekXYZDetailCallback;
    friend struct TekXYZPointsEditState;
    // Editing helpers.
    IekXYZPointEditLog *EditLog() const;
    void EditPointsStructureChanged();
    void EditPointsMoved();
    int EditFindRecord(const QString &AUID) const;
    std::vector<QVariant> EditRecordValues(int ARecNo) const;
    void EditWriteRecordValues(const QString &AUID, const std::vector<QVariant> &AValues);
    void EditAppendRecordValues(const std::vector<QVariant> &AValues);
    void EditPointFromRecordValues(TekXYZPoint &APoint, const std::vector<QVariant> &AValues) const;
    TekXYZPointEditLogData *EditAddLogEntry(std::unique_ptr<TekXYZPointEditLogData> AData, bool AUndo, bool ARedo);
    void EditLogDeletePoints(const TekXYZPointEditLogData &AEntry, bool AUndo, bool ARedo);
    void EditLogInsertPoints(const TekXYZPointEditLogData &AEntry, bool AUndo, bool ARedo);
    void EditLogMovePoints(const TekXYZPointEditLogData &AEntry, bool AUndo, bool ARedo);
    void EditLogSetAttributes(const TekXYZPointEditLogData &AEntry, bool AUndo, bool ARedo);
    void EditDeleteIndexes(std::vector<int> AIndexes, TekXYZPointEditLogData *AEntry);
    bool EditAskInteger(const QString &ACaption, const QString &AMessage, int AInitial, int &AValue);
    bool EditAskReal(const QString &ACaption, double &AValue);
    void EditSetIntegerAttribute(const QString &AField, const QString &ACaption, const QString &AMessage,
                                 bool AQuality);
    void EditSetRealMember(const QString &ACaption, int AMember);
    void EditRebuildUidIndex() const;

    TekXYZEditSettings FEditSettings;
    TekXYZSelectSettings FSelectSettings;
    std::unique_ptr<TekXYZPointsEditState> FEditState;
    QPointer<QObject> FAttributesWindow;
    std::unique_ptr<TqmCoords> FCoordsMargin;
    std::unique_ptr<TqmOcTree> FCoordsMarginOcTree;
    TekXYZInsertPoint *FInsertPoint = nullptr;
    void CreateInsertPoint();
    void FreeInsertPoint();
    void EditTraceTransaction(const char *AStep) const;
    void RegisterCache();
    void ApplyFit(TekXYZPoint &APoint, TekKvObject *ASurface);
    void MakeShape(int AIndex);
    void PlaceShape(int AIndex);
    void FreeShape(int AIndex);
    void MakeLabel(int AIndex);
    void ResizeDetailArrays();
    void ReadCacheRecords(TekKvCacheFile *ACacheFile);
    void AfterPointsChanged();
    bool SurfaceElevation(TekKvObject *ASurface, double AEasting, double ANorthing, double &AElevation) const;
    bool ReadRecords(TekKvDatasetTabular *ADataset, TekKvObject *ATerrain, std::vector<TekXYZPoint> &APoints);

    std::unique_ptr<TekDatasetHandle> FDatasetHandle;
    std::vector<TekXYZPoint> FPoints;
    // Flat arrays of the level-of-detail pass (scene X and Z, drawn or not).
    std::vector<double> FSceneX, FSceneZ;
    std::vector<std::uint8_t> FDrawn;
    std::vector<TGLBaseSceneObject *> FShapes;
    std::vector<std::int8_t> FShapeKinds;
    std::vector<TekKvLabelTop *> FLabels;
    int FShapeCount = 0;
    TShiftState FMouseDownShift;

    TqmColorScale FColorScale;
    TqmSymbols FSymbols;
    TqmCoords FExtrusionNodes;
    TekKvLabelTopSettings FLabelSettings;
    TGLMaterial FMaterial;
    std::unique_ptr<TqmQuadTree> FQuadTree;
    std::unique_ptr<TqmCoords> FQuadTreeCoords;
    // Child nodes kept verbatim for the settings that later libraries own
    // ("EditSettings", "SelectSettings", "InterpolationSettings").
    QDomDocument FKeptNodes;
    QStringList FKeptNodeNames;

    TGLDummyCube *FGLPoints = nullptr;
    TekXYZPointCloud *FGLPointsSimple = nullptr;
    TGLDummyCube *FGLLines = nullptr;
    TGLDummyCube *FGLLabels = nullptr;
    // The sub-item parts by point ID (children of FGLSubItems).
    TGLDummyCube *FGLSubItems = nullptr;
    std::map<QString, TekXYZPointSubItemsHost *> FSubItemsHosts;

    double FMinValueColor = 0, FMaxValueColor = 0, FMinValueScaleX = 0, FMaxValueScaleX = 0;
    double FMinValueScaleY = 0, FMaxValueScaleY = 0, FMinValueScaleZ = 0, FMaxValueScaleZ = 0;
    TekKvObject *FFitSurface = nullptr;
    bool FRefreshedInSession = false;
    bool FUpdatingExtent = false;

    // Camera recorded by the last cull of the main view.
    bool FDetailPending = false;
    osg::Vec3d FPendingCamera;
    double FPendingCompass = 0;
    osg::ref_ptr<osg::Callback> FDetailCallback;
};

// Registers the point-set class.
void RegisterXYZPointsKvObjectClasses();
