#pragma once
// 3D grids: the scene object that shows one regular 3D grid read from a 3D
// grid dataset (or from its cache "GR3_Grid.grd3") as node points, node cubes
// (one batched mesh of the exposed cube faces), slices through layers, rows
// or columns, and marching-cubes iso surfaces. One visibility rule limits
// every display, count and volume: the value range, a surface above and one
// below, a fence region, the side of a profile and the blanking fences.
//
// Node walks evaluate the limits once per (x, y) column (kvGrid3DLimits.h)
// and then compare only the layer elevation and the value.
//
// To show a 3D grid file (interpolation results, imports): CreateGrid3DFromGridFile
// below, or create the registered class "TekKvGrid3D", set GridDatasetName
// and call RefreshData.
#include "kvObjectInterfaces.h"
#include "kvGrid3DLimits.h"
#include "kvGLWrappers.h"
#include "kvGrid3DMesh.h"
#include "kvGridEditor.h"
#include "kvGridEditorFills.h"
#include "kvGridEditorSettings.h"
#include "kvObject.h"
#include "kvSceneInterfaces.h"
#include "qmColorScale.h"
#include "qmMarchingCubes.h"
#include "qmSymbols.h"
#include "scene/kvGLMaterial.h"

#include <QImage>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QUuid>

#include <osg/Vec3d>

#include <functional>
#include <memory>
#include <vector>

class TGrid;
class TekGLBoundingBox;
class TekXYZPointCloud;
class TekKvGrid3D;
class TekKvSurface;
class TekKvFenceRegion;
class TekKvFenceProfile;
class IekGridEditProfileChart;

enum class TekNodeCubesGeometry { ncgCubes, ncgMesh };
enum class TekNodeCubesVisibility { ncvAll, ncvNotHidden, ncvNotHiddenFace };
enum class TekKvGrid3DColorMode { gcmSingleColor, gcmColorScale };

// Which limits a walk applies (the profile side always applies).
struct TekGrid3DLimitUse
{
    bool Value = true;
    bool Surface = true;
    bool Region = true;
    bool Blanking = true;
};

// ---------------------------------------------------------------- slices

// A mesh of one coloured square per visible cell of one layer (sorXY), row
// (sorZX) or column (sorZY).
class TekGrid3DSlice : public TekGrid3DMesh
{
public:
    TekGrid3DSlice(TekKvGrid3D *AKvGrid3D, TekKvSliceOrientation AOrientation);
    QString ClassName() const override { return QStringLiteral("TekGrid3DSlice"); }

    TekKvGrid3D *KvGrid3D() const { return FKvGrid3D; }
    TekKvSliceOrientation Orientation() const { return FOrientation; }
    bool Active() const { return FActive; }
    void SetActive(bool AValue) { FActive = AValue; }
    int SliceIndex() const { return FSliceIndex; }
    void SetSliceIndex(int AValue) { FSliceIndex = AValue; }
    int SliceIndexMax() const;
    double SlicePosition() const;

    void UpdateSlice();

private:
    TekKvGrid3D *FKvGrid3D;
    TekKvSliceOrientation FOrientation;
    bool FActive = true;
    int FSliceIndex = 0;
};

// The slices of one orientation, in order (the grid object owns the slices).
class TekGrid3DSlices
{
public:
    TekGrid3DSlices(TekKvGrid3D *AKvGrid3D, TekKvSliceOrientation AOrientation)
        : FKvGrid3D(AKvGrid3D), FOrientation(AOrientation)
    {
    }
    ~TekGrid3DSlices();
    TekGrid3DSlices(const TekGrid3DSlices &) = delete;
    TekGrid3DSlices &operator=(const TekGrid3DSlices &) = delete;

    TekKvSliceOrientation Orientation() const { return FOrientation; }
    int Count() const { return int(FItems.size()); }
    TekGrid3DSlice *GetItem(int AIndex) const { return FItems.at(std::size_t(AIndex)); }
    TekGrid3DSlice *AddNew();
    void DeleteSlice(TekGrid3DSlice *ASlice);
    void Clear();
    void UpdateSlices();
    void SaveXML(QDomDocument &ADoc, QDomElement AParentNode, const QString &ANodeName) const;
    void LoadXML(const QDomElement &AParentNode, const QString &ANodeName);

private:
    TekKvGrid3D *FKvGrid3D;
    TekKvSliceOrientation FOrientation;
    std::vector<TekGrid3DSlice *> FItems;
};

// ---------------------------------------------------------------- iso surfaces

class TekGrid3DIsoSurface : public TekGrid3DMesh
{
public:
    explicit TekGrid3DIsoSurface(TekKvGrid3D *AKvGrid3D);
    QString ClassName() const override { return QStringLiteral("TekGrid3DIsoSurface"); }

    TekKvGrid3D *Grid3D() const { return FKvGrid3D; }
    double Value() const { return FValue; }
    void SetValue(double AValue) { FValue = AValue; }
    bool UseSliderMinMax = false;
    int SliderMin = 0;
    int SliderMax = 0;
    double ValueIncrement = 1.0;

    void UpdateSurface();
    void UpdateVerticalScale();
    // One line "t x1,y1,z1,x2,y2,z2,x3,y3,z3" per triangle in world easting,
    // northing and elevation ("." decimals). Raises kv::EKvError when the
    // file cannot be written.
    void ExportToFile_TIN(const QString &AFileName) const;
    void SaveXML(QDomDocument &ADoc, QDomElement ANode) const;
    void LoadXML(const QDomElement &ANode, QChar ADecimalSep);

private:
    TekKvGrid3D *FKvGrid3D;
    double FValue = 0;
};

// ---------------------------------------------------------------- node cubes

// The node cubes of one block of up to BlockSize x BlockSize x BlockSize
// nodes, drawn as one mesh (geometry ncgCubes: the cubes are clickable, and a
// block is drawn only while the camera is nearer to it than the grid's
// NodeCubesVisibleDist).
class TekGridNodeCubeBlock : public TekGrid3DMesh
{
public:
    static constexpr int BlockSize = 16;
    explicit TekGridNodeCubeBlock(TekKvGrid3D *AKvGrid3D);
    QString ClassName() const override { return QStringLiteral("TekGridNodeCubeBlock"); }
    // The block's box in scene coordinates with unscaled elevations.
    osg::Vec3f BoxMin, BoxMax;
    // Whether a camera at that scene point (elevation scaled by AVerticalScale)
    // is within the distance of the block's box.
    bool WithinDistance(const osg::Vec3d &ACamera, double AVerticalScale, double ADistance) const;
};

// ---------------------------------------------------------------- edit preview

// The shapes that show the edit geometry during node editing; the viewer
// lets the user drag them.
class TekEditPreviewSphere : public TekGLSphere
{
public:
    using TekGLSphere::TekGLSphere;
    QString ClassName() const override { return QStringLiteral("TekEditPreviewSphere"); }
    bool MouseMovable() override { return true; }
};

class TekEditPreviewBox : public TekGLCube
{
public:
    using TekGLCube::TekGLCube;
    QString ClassName() const override { return QStringLiteral("TekEditPreviewBox"); }
    bool MouseMovable() override { return true; }
};

class TekEditPreviewCylinder : public TekGLCylinder
{
public:
    using TekGLCylinder::TekGLCylinder;
    QString ClassName() const override { return QStringLiteral("TekEditPreviewCylinder"); }
    bool MouseMovable() override { return true; }
};

// ---------------------------------------------------------------- edit windows

// The "Linked Grids Editor" window of a 3D grid session as the grid sees it
// (the program installs its maker; without one linked grids take the symbol
// set with SetEditLinkedSymbol).
class IekGrid3DLinkedWindow
{
public:
    virtual ~IekGrid3DLinkedWindow() = default;
    // Repeats the edited grid's last edit on every grid the user linked.
    virtual void ApplyLinked() = 0;
    virtual void SelectSymbol(int AValue) = 0;
    virtual bool WindowVisible() = 0;
    virtual void SetWindowVisible(bool AVisible) = 0;
    // The window itself (freed by the grid when its session ends).
    virtual QObject *WindowObject() = 0;
};

// Implemented by the windows of an edit session that show the grid editor's
// preview of a 3D grid (the profile and map windows): the grid tells every
// window of the session after each change of its node selection.
class IekGrid3DEditor
{
public:
    virtual ~IekGrid3DEditor() = default;
    virtual void Grid3DPreviewChanged(TekKvGrid3D *AGrid3D) = 0;
};

// ---------------------------------------------------------------- the object

class TekKvGrid3D : public TekKvObject,
                    public IekKvGridObject,
                    public IekLinkedGridObject,
                    public IekGridEditSourceGrid3D,
                    public IekEditableObject
{
public:
    explicit TekKvGrid3D(TComponent *AOwner = nullptr);
    ~TekKvGrid3D() override;
    QString ClassName() const override { return QStringLiteral("TekKvGrid3D"); }

    // ---- data ----
    TGrid *Grid() const { return FGrid.get(); }
    // Takes a new grid (an empty one for nullptr) and rebuilds the displays.
    void SetGrid(std::unique_ptr<TGrid> AGrid);
    QString GridDatasetName() const;
    void SetGridDatasetName(const QString &AValue);
    TqmColorScale *ColorScale() const { return FColorScale.get(); }
    TqmSymbols *Symbols() const { return FSymbols.get(); }
    TqmSymbols *SymbolsUsed() const { return FSymbolsUsed.get(); }
    bool Discrete() const { return FDiscrete; }
    bool RefreshedInSession() const { return FRefreshedInSession; }
    TekGrid3DBlankPolygons &BlankPolygons() { return FBlankPolygons; }

    // ---- GL children ----
    TekGLBoundingBox *GLBoundingBox() const { return FGLBoundingBox; }
    TekXYZPointCloud *GLNodePoints() const { return FGLNodePoints; }
    TekXYZPointCloud *GLSelectionPoints() const { return FGLSelectionPoints; }
    TekGrid3DMesh *GLNodeMesh() const { return FGLNodeMesh; }
    TGLDummyCube *GLSlicesRoot() const { return FGrid3DSlicesRoot; }
    TGLDummyCube *GLIsoSurfacesRoot() const { return FGLIsoSurfaces; }
    TGLMaterial &MaterialCubes() { return FMaterialCubes; }
    TGLMaterial &MaterialSlices() { return FMaterialSlices; }
    TGLMaterial &MaterialIsoSurfaces() { return FMaterialIso; }

    // ---- display settings ----
    bool NodePointsVisible() const;
    void SetNodePointsVisible(bool AValue);
    double NodePointsSize() const;
    void SetNodePointsSize(double AValue);
    bool NodeCubesVisible() const;
    void SetNodeCubesVisible(bool AValue);
    TekNodeCubesGeometry NodeCubesGeometry = TekNodeCubesGeometry::ncgMesh;
    TekNodeCubesVisibility NodeCubesVisibility = TekNodeCubesVisibility::ncvNotHiddenFace;
    double NodeCubesVisibleDist = 5000;
    double NodeCubesWidth = 20, NodeCubesHeight = 20, NodeCubesDepth = 20;
    bool BoundingBoxVisible() const;
    void SetBoundingBoxVisible(bool AValue);

    TekKvGrid3DColorMode ColorModeNodePoints = TekKvGrid3DColorMode::gcmColorScale;
    TekKvGrid3DColorMode ColorModeNodeCubes = TekKvGrid3DColorMode::gcmColorScale;
    TekKvGrid3DColorMode ColorModeSlices = TekKvGrid3DColorMode::gcmColorScale;
    TekKvGrid3DColorMode ColorModeIso = TekKvGrid3DColorMode::gcmColorScale;
    TColor ColorNodePoints = clWhite, ColorNodeCubes = clWhite;
    TColor ColorSlices = clBtnFace, ColorIso = clBtnFace;
    double ProPercentFill = 100;
    double ProOpacity = 1;

    // ---- limits ----
    bool LimitsValuesActive = false;
    double LimitsValueMin = 0, LimitsValueMax = 0;
    QString LimitsSurfaceLowerName, LimitsSurfaceUpperName;
    double LimitsSurfaceOffset = 0;
    bool LimitsSurfaceAutoUpdate = false;
    double LimitsSurfaceStep = 1;
    bool LimitsSurfaceUpperActive = false, LimitsSurfaceLowerActive = false;
    bool LimitsRegionActive = false;
    QUuid LimitRegionUID;
    QString LimitsProfileName;
    double LimitsProfileOffset = 0;
    bool LimitsProfileAutoUpdate = false;
    double LimitsProfileStep = 1;
    bool LimitsProfileActive = false, LimitsProfileInvert = false;

    // ---- iso settings kept for the property form ----
    bool IsoNormals = true;
    bool IsoUseLimitsValue = false, IsoUseLimitsSurface = false;
    double IsoIncrement = 0;

    // ---- slices and iso surfaces ----
    TekGrid3DSlices &SlicesXY() { return *FGrid3DSlicesXY; }
    TekGrid3DSlices &SlicesZX() { return *FGrid3DSlicesZX; }
    TekGrid3DSlices &SlicesZY() { return *FGrid3DSlicesZY; }
    int IsoSurfaceCount() const { return int(FIsoSurfaces.size()); }
    TekGrid3DIsoSurface *IsoSurfaces(int AIndex) const { return FIsoSurfaces.at(std::size_t(AIndex)); }
    TekGrid3DIsoSurface *AddNewIsoSurface();
    void RemoveIsoSurface(int &AIndex);
    void RemoveIsoSurfaceObj(TekGrid3DIsoSurface *&AIsoSurface);
    TMarchingCubes &MarchingCubes() { return *FMarchingCubes; }
    TGrid *IsoGrid() const { return FIsoGrid.get(); }

    // ---- visibility ----
    // The full rule for one node (world easting, northing, elevation).
    bool NodeIsVisible(double AEasting, double ANorthing, double AElevation, double AValue, bool AUseValueLimits,
                       bool AUseSurfaceLimits, bool AUseRegionLimits, bool AUseBlanking);
    bool NodeIsVisible(double AEasting, double ANorthing, double AElevation, double AValue, bool AUseValueLimits,
                       bool AUseSurfaceLimits, bool AUseRegionLimits)
    {
        return NodeIsVisible(AEasting, ANorthing, AElevation, AValue, AUseValueLimits, AUseSurfaceLimits,
                             AUseRegionLimits, true);
    }
    bool NodeIsVisible(double AEasting, double ANorthing, double AElevation, double AValue)
    {
        return NodeIsVisible(AEasting, ANorthing, AElevation, AValue, true, true, true, true);
    }
    // The averaging test of the grid editor: the mean of the up to eight
    // nodes around the position (truncated and rounded indexes) against the
    // value limits. (A name of its own: as an overload of the rule above, a
    // value limit would silently convert to a bool switch.)
    bool NodeIsVisibleAveraged(double AEasting, double ANorthing, double AElevation, double AIsoValueMin,
                               double AIsoValueMax, bool AUseUpperLimit, bool AUseLowerLimit) const override;
    // The grid the eye dropper and the 3D-grid mask read.
    const TGrid *EditSourceGrid() const override { return FGrid.get(); }
    // Resolves the limiting region, surfaces and profile by GUID and name.
    void UpdateLimitObjects();
    TekKvFenceRegion *LimitRegion() const { return FLimitRegion; }
    TekKvSurface *LimitsSurfaceUpper() const { return FLimitsSurfaceUpper; }
    TekKvSurface *LimitsSurfaceLower() const { return FLimitsSurfaceLower; }
    TekKvFenceProfile *LimitProfile() const { return FLimitProfile; }
    TekKvFenceRegion *GetRegionFromUID(const QUuid &AUID) const;
    // The column limits of a walk (limit objects resolved first).
    TekGrid3DColumnLimits ColumnLimits(const TekGrid3DLimitUse &AUse);
    // The visible-node bytes of the full rule (every switch on).
    std::int64_t FillVisibleNodesGrid(std::vector<std::uint8_t> &AVisible);

    // ---- counts and volumes ----
    std::int64_t GetLimitedNodeCount(bool AUseValueLimits, bool AUseSurfaceLimits, bool AUseRegionLimits);
    std::int64_t GetLimitedNodeCountFromValue(double AIsoValue, bool AUseValueLimits, bool AUseSurfaceLimits,
                                              bool AUseRegionLimits);
    double GetLimitedVolume(bool AUseValueLimits, bool AUseSurfaceLimits, bool AUseRegionLimits);
    void GetIsoVolume(double AValue, double &AAll, double &ANotBlanked, bool AUseValueLimits, bool AUseSurfaceLimits);
    std::int64_t GetNodeCubesCount(TekNodeCubesVisibility ANodeCubesVisibility);
    // The project's factor from model volume to the chosen volume unit.
    static double VolumeFactor();

    // ---- displays ----
    void UpdateAll(bool AMustUpdateCubes);
    void UpdateNodePoints();
    // Geometry ncgCubes: the node cubes as blocks of clickable cubes (none
    // otherwise); ncgMesh: one mesh of all node cubes (empty otherwise).
    void UpdateNodeCubes();
    void UpdateNodeCubesFreeform();
    void UpdateNodeCubesMaterial();
    void UpdateNodeCubesFreeformMaterial();
    const std::vector<TekGridNodeCubeBlock *> &GLNodeCubeBlocks() const { return FNodeCubeBlocks; }
    void UpdateSlices();
    void UpdateIsoGrid(TekGrid3DIsoSurface *AIsoSurface);
    void UpdateIsoSurfaces();
    void UpdateSymbolsUsed();
    void UpdateSelectionPoints();
    // One layer (gsoXY, north up), row or column (gsoZX, gsoZY, top up) as a
    // picture: black where the node fails the rule, else its colour. An index
    // outside the slice axis leaves the picture unchanged.
    void GetSliceBmp(QImage &ABitmap, TGrid::TGridSliceOrientation ASliceOrientation, int ASliceIndex,
                     bool AUseValueLimits, bool AUseSurfaceLimits, bool AUseRegionLimits);
    // The colour of a node value: symbol colour of the rounded value
    // (discrete grid), else the colour scale's colour or the single colour.
    TColor ValueColor(double AValue, TekKvGrid3DColorMode AMode, TColor ASingleColor) const;

    // ---- texts ----
    bool ValidateSymbolRange(bool AShowWarning);
    void AddShowInfoStrings(QString &AStr);
    void ShowInfo();

    // ---- overrides ----
    void SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode) override;
    using TekKvObject::LoadXML;
    void LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode) override;
    void SaveCache() override;
    void LoadCache() override;
    void UpdateVerticalScale() override;
    bool GetBlankable() override { return true; }
    bool GetEditable() override;
    bool GetEditBackupOK() override;
    void SetEnabled(bool Value) override;
    bool GetLegendEnabled() override { return true; }
    void SetLegendVisible(bool Value) override;
    void AfterLoadProject() override;
    void AfterClone(TekKvObject *AClonedFrom) override;
    // The property form, made by the factory registered for the class in the
    // program's one editor registry (KvObjectEditors); none without one.
    QObject *CreateEditor() override;
    bool RefreshData() override;
    void ReloadDatasets() override;
    void UpdateOnline() override;
    void UpdateExtentObject() override;
    void UpdateExtentSource() override;
    void ObjectNameChanged(TekKvObject *AKvObject, const QString &AOldName, const QString &ANewName) override;
    void Blank() override;
    void BlankUnBlank() override;
    void Blank(QObject *Blanker, TqmCoords *PolygonCoords, bool ASetVisible) override;
    void Blank(QObject *Blanker, TqmCoords *PolylineCoords, bool ASetVisible, double Radius,
               bool RoundedPolylineEnds) override;
    void UpdateBlanking();

    // ---- node editing ----
    void StartEditing() override;
    void StopEditing() override;
    void PauseEditing() override;
    void SaveEdits() override;
    void RestoreEditBackup() override;
    QObject *ShowEditorForm() override;
    // Where applied edits are logged and how the log replays them (the
    // program's edit session); none: edits are applied without undo.
    static void SetGridEditLog(IekGridEditLog *ALog);
    using TGridEditReplay = std::function<bool(TGrid &AGrid, bool ARedo)>;
    static void SetGridEditReplay(TGridEditReplay AReplay);

    TekGridEditorSettings *EditSettings() const { return FEditSettings.get(); }
    TekEditNodeChanges *EditNodeChanges() const { return FEditNodeChanges.get(); }
    QString EditBackupFilename() const { return FEditBackupFilename; }
    bool EditIsApplying() const { return FEditIsApplying; }
    // IekEditableObject: unless an apply runs, the open editor window leaves
    // a polygon geometry (the tool was moved in another window).
    void EditSetNonPolygonGeometry() override;
    int EditLastSymbol() const { return FEditLastSymbol; }
    // The preview holder in the scene's temporary root (during a session).
    TGLDummyCube *EditGLPreviewRoot() const { return FEditGLPreviewRoot; }
    TekEditPreviewSphere *EditGLPreviewSphere() const { return FEditGLPreviewSphere; }
    TekEditPreviewBox *EditGLPreviewBox() const { return FEditGLPreviewBox; }
    TekEditPreviewCylinder *EditGLPreviewCylinder() const { return FEditGLPreviewCylinder; }
    // The first visible preview shape; none when no shape shows.
    TGLBaseSceneObject *EditPreviewObject() const override;
    // The sphere, box and cylinder of the preview (during a session).
    std::vector<TGLBaseSceneObject *> EditPreviewShapes() const override;
    // Places and sizes the preview shape of the edit geometry; with
    // AMaterial the shapes take the preview material again.
    void EditUpdatePreviewShapes(bool AMaterial = true);
    // The node changes are computed again a moment after the last change of
    // the settings or the centre (dragging asks at every mouse move).
    void EditStartPreviewTimer();
    // Tells the edit session's windows that implement IekGrid3DEditor that
    // the node changes of the preview changed.
    void EditorUpdatePreviewChanged();
    // Pending preview work of the two timers (tests run them at once).
    bool EditPreviewPending() const;
    void EditRunPendingPreview();

    TekGridEditorSettings *EditGetSettings() override { return FEditSettings.get(); }
    void EditSettingsChanged() override {}
    void EditUpdatePreview() override;
    void EditShowSelection() override { UpdateSelectionPoints(); }
    void EditClearSelection() override;
    void EditApply() override;
    void EditUndo() override;
    void EditRedo() override;
    void EditMoveTo(double AEasting, double ANorthing, double AElevation) override;
    bool EditPreviewFormGetVisible() override;
    void EditPreviewFormSetVisible(bool AVisible) override;
    bool EditLinkedFormGetVisible() override;
    void EditLinkedFormSetVisible(bool AVisible) override;
    void EditSelectNodes(double AEasting, double ANorthing, double AElevation, TekKvObject *AKvObject) override;
    void EditPickValue(double AValue) override;
    void EditPickSymbol(const TqmSymbol *ASymbol) override;
    TGrid *EditGrid() override { return FGrid.get(); }
    QString EditGridDatasetName() const override { return GridDatasetName(); }

    // Applies the current tool of the session at each world point (easting,
    // northing, elevation) in turn, as a click of the "move and apply" tool
    // there would: the tool is moved to the point, then the edit is applied
    // (one undo step per point). Returns the number of points applied. The
    // entry point of editors outside the 3D view (the profile chart).
    int EditApplyAtPoints(const std::vector<osg::Vec3d> &AWorldPoints);

    // The grid editor window of the session (none outside one or without the
    // program's window).
    IekGridEditorWindow *EditorWindow() const { return FEditorWindowObject ? FEditorWindow : nullptr; }

    // ---- dragging the preview shape (the shapes' mouse events) ----
    // A press on the shown preview shape starts a drag; moves shift the tool
    // in the horizontal plane (clamped to the scene extent) or, with Alt, in
    // elevation only; a double click applies.
    void EditPreviewMouseDown(TGLBaseSceneObject *AShape, TShiftState AShift, int X, int Y);
    void EditPreviewMouseMove(TShiftState AShift, int X, int Y);
    void EditPreviewMouseUp() { FEditDraggedObject = nullptr; }
    TGLBaseSceneObject *EditDraggedObject() const { return FEditDraggedObject; }
    QString EditPreviewInfoText();

    // ---- the meshes' mouse events ----
    // A release on the node cubes, a slice or an iso surface at a scene
    // point: with the eye-dropper tools it picks for the grid being edited
    // (its value, or its nodes through the node pick dialog).
    virtual void NodeMeshMouseUp(Qt::MouseButton AButton, TShiftState AShift, const osg::Vec3d &AScenePoint);
    // Binds a mesh's mouse events to the two operations above and below.
    void BindMeshMouse(TekGrid3DMesh *AMesh);
    QString NodeInfoText(double AEasting, double ANorthing, double AElevation);
    QString SliceInfoText(const TekGrid3DSlice *ASlice);
    QString IsoSurfaceInfoText(const TekGrid3DIsoSurface *AIsoSurface);

    // ---- linked grids ----
    // The discrete 3D grids of this grid's geometry below the same parent, in
    // the groups under it too (this one included, first).
    std::vector<TekKvGrid3D *> LinkableGrids();
    // Takes the grid into this grid's edit session as a linked grid: it
    // starts editing as one and follows this grid's edits. A grid already
    // taken keeps its state (whether the linked-grids window links it).
    void TakeLinkedGrid(TekKvGrid3D *AGrid);
    bool EditIsLinked() const override { return FEditIsLinked; }
    void SetEditIsLinked(bool AValue) override { FEditIsLinked = AValue; }
    std::vector<std::pair<int, QString>> LinkedSymbols() const override;
    bool AddLinkedSymbol(const TqmSymbol &ASymbol) override;
    const TqmSymbols *LinkedSymbolList() const override { return FSymbols.get(); }
    bool LastEditedSymbol(int &AValue) const override;
    // Repeats the session grid's current edit on this grid with ASymbol as
    // the set value (no edit-log entry).
    void EditApplyLinked(int ASymbol) override;
    // The symbol this grid receives when no linked-grids window chooses it.
    void SetEditLinkedSymbol(int AValue)
    {
        FEditLinkedSymbol = AValue;
        FEditHasLinkedSymbol = true;
    }
    // The grid editor window refreshes its states and the linked-grids
    // window (made when there is none yet) shows with the last edited symbol.
    void ShowEditorFormLinked();
    IekGrid3DLinkedWindow *LinkedWindow() const { return FLinkedWindowObject ? FLinkedWindow : nullptr; }
    // The linked-grids window is the window "TekKvGrid3D.LinkedWindow" of the
    // editor registry (it implements IekGrid3DLinkedWindow).
    static QString LinkedWindowKey();

    // ---- node picking ----
    // The nodes are picked in the "Pick Grid Nodes Tool" dialog, the form
    // of the editor registry on a TekKvGrid3DPickRequest; without it nothing
    // is picked.
    // Marks in AOnOff (a byte grid of ASource's geometry) the nodes the
    // eye-dropper settings pick with 2, the others 0: every node in
    // [ValueMin, ValueMax] or the region grown from the seed node. With
    // UseProfile and a profile chart only the nodes within the profile's
    // buffer are candidates: the chart's cut of AChartGrid (of ASource when
    // nil), a grid of the same geometry; none when the chart does not show it.
    static void SelectEyeDropNodes(const TGrid &ASource, const TekKvGrid3DEyeDropSettings &ASettings, TGrid &AOnOff,
                                   IekGridEditProfileChart *AProfileChart = nullptr, const TGrid *AChartGrid = nullptr);

protected:
    void Notification(TComponent *AComponent, TOperation Operation) override;

private:
    QString CacheFileName(bool ACreate) const;
    void SaveCacheGrid();
    void AfterEdit();
    void AfterApplyDiscrete(bool ASetValue, double AValue);
    void FillNodeChanges(const TekGridEditorSettings &ASettings, TekEditNodeChanges &AChanges);
    void ReadEditorControls();
    void FreeEditorWindows();
    void MakeLinkedWindow();
    void ApplyToLinkedGrids();
    void StopLinkedGrids();
    void CreateEditPreview();
    void FreeEditPreview();
    void AddNodeCubeFaces(TekGrid3DMesh &AMesh, double AEasting, double ANorthing, double AElevation, TColor AColor,
                          std::uint8_t AFlags) const;

    std::unique_ptr<TGrid> FGrid;
    std::unique_ptr<TekDatasetHandle> FDSGrid;
    std::unique_ptr<TqmColorScale> FColorScale;
    std::unique_ptr<TqmSymbols> FSymbols;
    std::unique_ptr<TqmSymbols> FSymbolsUsed;
    bool FDiscrete = false;
    bool FRefreshedInSession = false;
    TekGrid3DBlankPolygons FBlankPolygons;

    TekGLBoundingBox *FGLBoundingBox = nullptr;
    TekXYZPointCloud *FGLNodePoints = nullptr;
    TGLDummyCube *FGLNodeCubes = nullptr;
    TekGrid3DMesh *FGLNodeMesh = nullptr;
    std::vector<TekGridNodeCubeBlock *> FNodeCubeBlocks; // children of FGLNodeCubes
    void ClearNodeCubeBlocks();
    TGLDummyCube *FGrid3DSlicesRoot = nullptr;
    TGLDummyCube *FGLIsoSurfaces = nullptr;
    TekXYZPointCloud *FGLSelectionPoints = nullptr;
    TGLMaterial FMaterialCubes;
    TGLMaterial FMaterialSlices;
    TGLMaterial FMaterialIso;
    bool FNodePointsVisible = false;
    double FNodePointsSize = 1;

    std::unique_ptr<TekGrid3DSlices> FGrid3DSlicesXY, FGrid3DSlicesZX, FGrid3DSlicesZY;
    std::vector<TekGrid3DIsoSurface *> FIsoSurfaces; // children of FGLIsoSurfaces
    std::unique_ptr<TMarchingCubes> FMarchingCubes;
    std::unique_ptr<TGrid> FIsoGrid;

    TekKvFenceRegion *FLimitRegion = nullptr;
    TekKvSurface *FLimitsSurfaceUpper = nullptr;
    TekKvSurface *FLimitsSurfaceLower = nullptr;
    TekKvFenceProfile *FLimitProfile = nullptr;
    // Whether the user was told that the limiting profile has no side (its
    // node count is not two); reset when the limit objects are resolved.
    bool FLimitProfileUnusableTold = false;
    void TellLimitProfileUnusableOnce();

    std::unique_ptr<TekGridEditorSettings> FEditSettings;
    std::unique_ptr<TekEditNodeChanges> FEditNodeChanges;
    // Timer 1: the node changes after a change of settings or centre; timer 2:
    // the refresh after an undo or redo.
    std::unique_ptr<QTimer> FEditUpdatePreviewTimer1, FEditUpdatePreviewTimer2;
    void EditPreviewTimer1();
    void EditPreviewTimer2();
    void EditStartPreviewTimer2();
    QString FEditBackupFilename;
    bool FEditIsApplying = false;
    bool FEditIsLinked = false;
    int FEditLastSymbol = 0;
    bool FUpdatingExtent = false;
    TGLDummyCube *FEditGLPreview = nullptr; // in the scene's temporary root
    TGLDummyCube *FEditGLPreviewRoot = nullptr;
    TekEditPreviewSphere *FEditGLPreviewSphere = nullptr;
    TekEditPreviewBox *FEditGLPreviewBox = nullptr;
    TekEditPreviewCylinder *FEditGLPreviewCylinder = nullptr;
    TGLBaseSceneObject *FEditDraggedObject = nullptr;
    osg::Vec3d FLastMouseWorldPosXZ, FLastMouseWorldPosXY;
    bool FEditLastAlt = false;
    IekGridEditorWindow *FEditorWindow = nullptr;
    QPointer<QObject> FEditorWindowObject;
    IekGrid3DLinkedWindow *FLinkedWindow = nullptr;
    QPointer<QObject> FLinkedWindowObject;
    TekGridPreviewWindowHolder FPreviewWindow;
    std::vector<TekKvGrid3D *> FEditLinkedGrids; // the other grids of the session (removal noticed)
    TekKvGrid3D *FEditLinkMain = nullptr;        // the session's grid, while linked
    int FEditLinkedSymbol = 0;
    bool FEditHasLinkedSymbol = false;
};

// A GRD3 file source, a 3D grid dataset over the whole grid and a 3D grid
// object showing it, under the given parent (the "3D Grids" group under the
// objects root when null) with the display name given (made unique). The
// object is refreshed from the dataset. Returns null and leaves nothing
// behind when the file cannot be read as a 3D grid; the reason is in AError.
TekKvGrid3D *CreateGrid3DFromGridFile(const QString &AFileName, const QString &ADisplayName,
                                      TekKvObject *AParent = nullptr, QString *AError = nullptr);

// Registers the 3D grid class with the scene's class registry.
void RegisterGrid3DKvObjectClasses();
