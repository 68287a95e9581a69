#pragma once
// Surfaces: the scene object that shows one 2D grid dataset as a terrain. It
// owns the grid read from its grid dataset (or from its cache), draws it as a
// level-of-detail height field (kvSurfaceTerrain.h), colours it with a
// texture built in one of six modes (kvSurfaceBitmap.h), answers the terrain
// queries of the rest of the program (elevation and normal at a position,
// status text, information) and is the object the grid editor edits.
//
// To make a surface from a grid file (interpolation results, imports):
// CreateSurfaceFromGridFile below, or create the registered class
// "TekKvSurface", set GridDatasetName and call RefreshData.
#include "scene/kvGLMaterial.h"
#include "kvGLWrappers.h"
#include "kvGridEditor.h"
#include "kvGridEditorSettings.h"
#include "kvAssociatedObjects.h"
#include "kvDatasetManager.h"
#include "kvObject.h"
#include "kvObjectInterfaces.h"
#include "kvSceneInterfaces.h"
#include "kvSurfaceBitmap.h"
#include "kvSurfaceEditPreview.h"
#include "kvSurfaceTerrain.h"
#include "qmColorScale.h"
#include "qmSymbols.h"

#include <QImage>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class TGrid;
class TqmGridColorFactory;
class QTimer;

// A list of attribute surface names, compared without case, with the active
// one of them (surfaces and solid layers keep one each).
namespace kv {
bool ContainsAttributeName(const QStringList &ANames, const QString &AName);
void AddAttributeName(QStringList &ANames, const QString &AName);
// Removes the name and clears AActive when it was that name.
void RemoveAttributeName(QStringList &ANames, QString &AActive, const QString &AName);
} // namespace kv

class TekKvSurface;

// Implemented by the windows of an edit session that show the grid editor's
// preview of a surface (the profile and map windows): the surface tells every
// window of the session after each preview update.
class IekSurfaceEditor
{
public:
    virtual ~IekSurfaceEditor() = default;
    virtual void SurfacePreviewChanged(TekKvSurface *ASurface) = 0;
};

enum class TekKvSurfaceAttributeMode { samColorScale, samSymbols };
enum class TekKvSurfaceProColorMode { spcSingle, spc3D };

class TekKvSurface : public TekKvObject,
                     public IekMouseStatusText,
                     public IekKvGridObject,
                     public IekKvMeshExportGrid,
                     public IekKvElevationGrid,
                     public IekKvPictureDrape,
                     public IekKvAssociable,
                     public IekKvElevationSurface,
                     public IekGridEditSurface,
                     public IekEditableObject
{
public:
    static constexpr int CacheIndexGrid = 0;
    static constexpr int CacheIndexBitmap = 1;
    static constexpr int CacheIndexMapBitmap = 2;

    explicit TekKvSurface(TComponent *AOwner = nullptr);
    ~TekKvSurface() override;
    QString ClassName() const override { return QStringLiteral("TekKvSurface"); }

    // ---- properties ----
    TekGLTerrainRenderer *GLTerrainRenderer() const { return FGLTerrainRenderer; }
    TGrid *Grid() const { return FGrid.get(); }
    // The grid, for object kinds that select by surfaces or sit on them.
    TGrid *ElevationGrid() override { return Grid(); }
    TqmColorScale *ColorScale() const { return FColorScale.get(); }
    TqmSymbols *Symbols() const { return FSymbols.get(); }
    TGLMaterial &MaterialSurface() { return FMaterialGround; }
    TqmColorScale *AttributeColorScale() const { return FAttributeColorScale.get(); }
    TqmSymbols *AttributeSymbols() const { return FAttributeSymbols.get(); }
    const QStringList &AttributeSurfaceNames() const { return FAttributeSurfaceNames; }
    TqmExtent &GraphicExtent() { return FGraphicExtent; }
    // The area the picture dataset is draped over (world files are written from it).
    TqmExtent GraphicExtent() const override { return FGraphicExtent; }
    TqmExtent &GraphicMapExtent() { return FGraphicMapExtent; }
    const TqmExtent &VirtualExtent() const { return FVirtualExtent; }
    int VirtualNodeCount() const { return FVirtualNodeCount; }
    int VirtualTileSize() const { return FVirtualTileSize; }
    int VirtualTileCount() const { return FVirtualTileCount; }
    double HDSScale() const { return FHDSScale; }
    TekGridEditorSettings *EditSettings() const { return FEditSettings.get(); }
    TekEditNodeChanges *EditNodeChanges() const { return FEditNodeChanges.get(); }
    bool RefreshedInSession() const { return FRefreshedInSession; }
    QString EditBackupFilename() const { return FEditBackupFilename; }

    QString GridDatasetName() const { return FDSGrid->DatasetName; }
    void SetGridDatasetName(const QString &Value) { FDSGrid->DatasetName = Value; }
    QString GraphicDatasetName() const { return FDSGraphic->DatasetName; }
    void SetGraphicDatasetName(const QString &Value) { FDSGraphic->DatasetName = Value; }
    QString AttributeSurfaceName() const { return FAttributeSurfaceName; }
    // Keeps the name only when it is one of the attribute surfaces, else ''.
    void SetAttributeSurfaceName(const QString &Value);

    bool Shading() const { return FShading; }
    void SetShading(bool Value);
    int ShadingBrightness() const { return FShadingBrightness; }
    void SetShadingBrightness(int Value);
    double ShadingContrast() const;
    void SetShadingContrast(double Value);
    // The exponent e of the shading sub-sampling 2^e.
    int ShadingSubSampling() const;
    void SetShadingSubSampling(int Value);
    double QualityDistance() const { return FGLTerrainRenderer->Settings().QualityDistance; }
    void SetQualityDistance(double Value) { FGLTerrainRenderer->Settings().QualityDistance = Value; }

    // Renderer settings of the performance dialog (none redraws).
    double GetMaxCameraDistance() const { return MaxCameraDistance(); }
    void SetMaxCameraDistanceValue(double Value) { SetMaxCameraDistance(Value); }
    TekTerrainLodSettings &TerrainSettings() { return FGLTerrainRenderer->Settings(); }

    // Plain fields (the caller rebuilds the texture or redraws).
    bool Adjustable = true;
    TekKvSurfaceBitmapMode SurfaceBitmapMode = TekKvSurfaceBitmapMode::sbmColor;
    int ColorScaleSubSamp = 1;
    TColor Color = 0x808080;
    TColor TransparentColor = 0;
    bool ApplyTransparent = false;
    int ResolDataset = 1024, ResolColorScale = 1024, ResolColor = 512, ResolMap = 1024, ResolSymbols = 1024;
    QString FromMapName;
    TekKvSurfaceAttributeMode AttributeMode = TekKvSurfaceAttributeMode::samColorScale;
    int AttributeColorScaleSub = 1;
    double ShadingVectorX = 70, ShadingVectorY = -100, ShadingVectorZ = -130;
    int BlankAreaMargin = 0;
    bool ProLineVisible = true;
    int ProLineWidth = 2;
    int ProLineStyle = 0;
    TekKvSurfaceProColorMode ProColorMode = TekKvSurfaceProColorMode::spcSingle;

    // The texture edge length of the current mode.
    int Resolution() const;

    // ---- attribute surfaces ----
    void AddAttributeSurfaceName(const QString &AName);
    bool ContainsAttributeSurfaceName(const QString &AName) const;
    void RemoveAttributeSurfaceName(const QString &AName);
    TekKvSurface *GetAttributeSurface() const;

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
    bool GetLegendEnabled() override;
    void SetLegendVisible(bool Value) override;
    void SetIsTopPlot(bool Value) override;
    void AfterLoadObject() override;
    void AfterLoadProject() override;
    void AfterClone(TekKvObject *AClonedFrom) override;
    void TreeNodePostPaint(QPainter &Canvas, const QRect &Rect) override;
    // The property form, made by the factory the program installs; none
    // without one (never the group editor).
    QObject *CreateEditor() override;
    bool RefreshData() override;
    void ReloadDatasets() override { RefreshData(); }
    void UpdateOnline() override;
    void UpdateExtentObject() override;
    void UpdateExtentSource() override;
    void SceneExtentChanged(const TqmExtent *OldExtent, const TqmExtent *NewExtent) override;
    void ObjectNameChanged(TekKvObject *AKvObject, const QString &AOldName, const QString &ANewName) override;
    void ObjectChanged(TekKvObject *AKvObject) override;
    void ObjectDeleting(TekKvObject *AKvObject) override;
    void Blank() override;
    void Blank(QObject *Blanker, TqmCoords *PolygonCoords, bool ASetVisible) override;
    void Blank(QObject *Blanker, TqmCoords *PolylineCoords, bool ASetVisible, double Radius,
               bool RoundedPolylineEnds) override;
    void BlankUnBlank() override;
    void StartEditing() override;
    void StopEditing() override;
    void PauseEditing() override;
    void SaveEdits() override;
    void RestoreEditBackup() override;
    // Why a surface cannot be edited in this program (empty once the grid
    // editor window is installed). Without a window a surface offers no editing.
    static QString GridEditorFormMissingReason();

    // ---- own operations ----
    bool RefreshDataGrid();
    bool RefreshDataBitmap();
    void SaveCacheGrid();
    void SaveCacheBitmap();
    void AssignSettings(const TekKvSurface *ASource);
    // Takes a new grid (replacing the current one) and updates the terrain.
    void SetGrid(std::unique_ptr<TGrid> AGrid);

    // Terrain.
    void UpdateAfterGridUpdate();
    void UpdateAfterGridUpdateLocal(const TGrid *AGrid);
    void RefreshGrid();
    void UpdateHDSScale();

    // Textures.
    std::unique_ptr<TqmGridColorFactory> GetGridColorFactory() const;
    QImage CreateSurfaceBitmap(bool ARefresh);
    QImage CreateSurfaceBitmap(bool ARefresh, const TqmExtent &AVirtualExtent);
    void UpdateSurfaceBitmap(bool ARefresh);
    void SetSurfaceTexture(const QImage *ABitmap);
    // The rectangle of ABitmap (the picture shown, changed only there) goes
    // into the shown picture; the whole picture when the sizes differ.
    void UpdateSurfaceTextureRegion(const QImage &ABitmap, const QRect &ARect);
    void SetMapBitmap(const QImage &ABitmap, double AMinX, double AMaxX, double AMinY, double AMaxY);
    // Renders the map object of that display name at a resolution (pixels on
    // its longer side) into AImage and where it lies; false when there is no
    // such map or it draws nothing. Installed by the program with the maps.
    using TMapPictureRenderer = std::function<bool(const QString &AMapName, int AResolution, QImage &AImage,
                                                   double &AMinX, double &AMaxX, double &AMinY, double &AMaxY)>;
    static void SetMapPictureRenderer(TMapPictureRenderer ARenderer);
    // How many map layers show solid layers built on this surface (installed
    // by the program with the solid layers); disabling the surface deletes
    // them, so the user is asked first.
    static void SetMapLayersOfSurfaceCounter(std::function<int(TekKvSurface *)> ACounter);
    QImage CurrentTexture() const;

    // Queries. ElevationAt never raises: false off the grid, on blank nodes
    // and on any error (the blank value is written then). Reads only, so it
    // may run on worker threads while the grid does not change.
    // The objects fitted to the surface and the grid editor's surface limits
    // ask through their roles (IekKvElevationSurface, IekGridEditSurface).
    bool ElevationAt(double AEasting, double ANorthing, double &AElevation) const override
    {
        return ElevationAt(AEasting, ANorthing, AElevation, true);
    }
    bool ElevationAt(double AEasting, double ANorthing, double &AElevation) override
    {
        return ElevationAt(AEasting, ANorthing, AElevation, true);
    }
    bool ElevationAt(double AEasting, double ANorthing, double &AElevation, bool AInterpolated) const;
    // Mean normal of the grid triangles within the radius, in scene axes (X
    // east, Y up, Z south), fourth component 0; straight up when none.
    osg::Vec4d GetNormalAt(double AEasting, double ANorthing, double ARadius) const;
    // Where a ray (scene coordinates, the direction need not be unit) first
    // meets the surface coming from above: the grid's interpolated height at
    // that position; false when it misses the grid or meets only blank nodes.
    bool RayIntersect(const osg::Vec3d &AStart, const osg::Vec3d &ADirection, osg::Vec3d &AScenePoint) const;
    QString GetMouseStatusText(double AEasting, double ANorthing) override;
    QString InfoText();
    void ShowInfo();

    // ---- export as a triangle mesh (IekKvMeshExportGrid): the grid; nil
    // while it has no nodes ----
    const TGrid *MeshExportGrid() override;

    // ---- the associated objects' colour (IekKvAssociable): Color, shown in
    // the single-colour bitmap mode ----
    TekKvAssociableKind AssociableKind() const override { return TekKvAssociableKind::akSurface; }
    QString AssociableName() const override { return const_cast<TekKvSurface *>(this)->DisplayName(); }
    TColor AssociableColor() const override { return Color; }
    void SetAssociableColor(TColor AColor) override;
    TekKvObject *AssociableObject() override { return this; }

    // ---- grid editing (IekKvGridObject) ----
    TekGridEditorSettings *EditGetSettings() override { return FEditSettings.get(); }
    void EditSettingsChanged() override {}
    void EditUpdatePreview() override;
    void EditShowSelection() override {}
    void EditClearSelection() override {}
    void EditApply() override;
    void EditUndo() override;
    void EditRedo() override;
    void EditMoveTo(double AEasting, double ANorthing, double AElevation) override;
    TGrid *EditGrid() override { return FGrid.get(); }
    QString EditGridDatasetName() const override { return GridDatasetName(); }
    bool EditPreviewFormGetVisible() override;
    void EditPreviewFormSetVisible(bool AVisible) override;
    bool EditLinkedFormGetVisible() override { return false; }
    void EditLinkedFormSetVisible(bool) override {}
    void EditSelectNodes(double, double, double, TekKvObject *) override {}
    void EditPickValue(double) override {}
    void EditPickSymbol(const TqmSymbol *) override {}
    bool EditIsApplying() const { return FEditIsApplying; }
    // IekEditableObject: unless an apply runs, the open editor window leaves
    // a polygon geometry (the tool was moved in another window).
    void EditSetNonPolygonGeometry() override;
    // The grid editor window of the session (made by the installed maker);
    // reused while it exists, freed when the session stops or pauses.
    QObject *ShowEditorForm() override;
    IekGridEditorWindow *EditorWindow() const { return FEditorWindowObject ? FEditorWindow : nullptr; }

    // ---- the 3D preview of the grid editor tool (while editing) ----
    TekGridEditPreview3DSettings Preview3D;
    // Built under the scene's temporary root by StartEditing, freed by
    // StopEditing and PauseEditing. Null while not editing.
    TGLDummyCube *EditGLPreview() const { return FEditGLPreview; }
    TekEditPreviewMarks *EditGLPoints() const { return FEditGLPoints; }
    TekEditPreviewMarks *EditGLLines() const { return FEditGLLines; }
    TGLDummyCube *EditGLPreviewRoot() const { return FEditGLPreviewRoot; }
    TekGLCylinder *EditGLCylinder() const { return FEditGLCylinder; }
    TekEditSurfaceSphere *EditGLSphereTop() const { return FEditGLSphereTop; }
    TekEditSurfaceSphere *EditGLSphereBottom() const { return FEditGLSphereBottom; }
    void EditCreatePreview();
    void EditFreePreview();
    // The 3D tool and the preview points of the current node changes.
    void EditUpdatePreviewObjects();
    // The change lines of the current node changes (run 250 ms after the last
    // preview update).
    void EditUpdateChangeLines();
    // Dragging a handle: the press records where the pointer ray meets the
    // horizontal plane at the handle's height; each move shifts the tool by
    // the way the pointer went on that plane (kept inside the scene extent)
    // and moves the edit centre there.
    void EditSphereMouseDown(TekEditSurfaceSphere *ASphere, int X, int Y);
    void EditSphereMouseMove(int X, int Y);
    QString EditSphereInfoText();
    void EditSphereShowInfo();
    // Tells the edit session's windows that implement IekSurfaceEditor that
    // the preview changed (after every preview update).
    void EditorUpdatePreviewChanged();
    // Where applied grid edits are logged (the edit-log session of the
    // program); none: edits are applied without an undo entry.
    static void SetGridEditLog(IekGridEditLog *ALog);
    // Replays the edit-log entry at the undo position as an undo (ARedo
    // false) or the next one as a redo on the grid; false when there is
    // nothing to replay. The program installs it with its edit-log session.
    using TGridEditReplay = std::function<bool(TGrid &AGrid, bool ARedo)>;
    static void SetGridEditReplay(TGridEditReplay AReplay);

    // Texture units of the graphics context (fewer than 4: no shading).
    static int TextureUnits();

private:
    QString CacheFileName(int AIndex, bool ACreate) const;
    // Forgets a cache that holds nothing (its file is already gone).
    void DropCacheEntry(int AIndex);
    void UpdateTerrainGeometry();
    void UpdateTextureMapping();
    TqmExtent CellExtent() const;
    void ShowTexture(const QImage &AImage);

    std::unique_ptr<TGrid> FGrid;
    std::unique_ptr<TqmColorScale> FColorScale;
    std::unique_ptr<TqmSymbols> FSymbols;
    std::unique_ptr<TekDatasetHandle> FDSGrid;
    std::unique_ptr<TekDatasetHandle> FDSGraphic;
    TGLMaterial FMaterialGround;
    TekGLTerrainRenderer *FGLTerrainRenderer = nullptr; // child of the surface
    QImage FUnBlankedBitmap, FBlankedBitmap, FBlackBitmap;
    QImage FTexture;
    bool FRefreshedInSession = false;
    QString FAttributeSurfaceName;
    QStringList FAttributeSurfaceNames;
    std::unique_ptr<TqmColorScale> FAttributeColorScale;
    std::unique_ptr<TqmSymbols> FAttributeSymbols;
    bool FShading = false;
    int FShadingBrightness = 10;
    double FHDSScale = 0;
    TqmExtent FGraphicExtent;
    TqmExtent FGraphicMapExtent;
    TqmExtent FVirtualExtent;
    int FVirtualNodeCount = 0, FVirtualTileSize = 0, FVirtualTileCount = 0;
    int FShadingSubSamplingExp = 0;
    QString FEditBackupFilename;
    std::unique_ptr<TekGridEditorSettings> FEditSettings;
    std::unique_ptr<TekEditNodeChanges> FEditNodeChanges;
    bool FEditIsApplying = false;
    bool FUpdatingExtent = false;
    IekGridEditorWindow *FEditorWindow = nullptr;
    QPointer<QObject> FEditorWindowObject;
    void FreeEditorWindow();
    TekGridPreviewWindowHolder FPreviewWindow;
    void PlaceEditTool(double ASceneX, double ASceneZ);
    void EditAfterApply();
    TGLDummyCube *FEditGLPreview = nullptr;
    TekEditPreviewMarks *FEditGLLines = nullptr;
    TekEditPreviewMarks *FEditGLPoints = nullptr;
    TGLDummyCube *FEditGLPreviewRoot = nullptr;
    TekGLCylinder *FEditGLCylinder = nullptr;
    TekEditSurfaceSphere *FEditGLSphereTop = nullptr;
    TekEditSurfaceSphere *FEditGLSphereBottom = nullptr;
    TekEditSurfaceSphere *FEditDraggedSphere = nullptr;
    osg::Vec3d FEditLastMouseWorldPos;
    std::unique_ptr<QTimer> FEditUpdatePreviewTimer1, FEditUpdatePreviewTimer2;
};

// A grid file source, a grid dataset over the whole grid and a surface showing
// it, under the given parent (the "Objects" root when null) with the display
// name given (made unique among the objects). The surface is refreshed from
// the dataset. Returns null and leaves nothing behind when the file cannot
// be read as a grid; the reason is in AError.
TekKvSurface *CreateSurfaceFromGridFile(const QString &AFileName, const QString &ADisplayName,
                                        TekKvObject *AParent = nullptr, QString *AError = nullptr);

// Registers the surface class with the scene's class registry.
void RegisterSurfaceKvObjectClasses();
