#pragma once
#include "kvSceneInterfaces.h"
#include "kvAssociatedObjects.h"
// The map object: a scene object under "Maps" that shows 2D GIS layers in a
// window of its own. It owns its layer list, the stored viewer state, the
// legend groups as text, the history of viewed extents and the export settings,
// keeps its layers in the project XML and their content in cache files, and
// passes the scene's notifications on to its layers.
#include "kvMapGraticules.h"
#include "kvMapLayer.h"
#include "qmTypes.h"
#include "kvObject.h"

#include <QImage>

#include <functional>
#include <memory>
#include <vector>

class TekKvMap;
class TekKvGrid3D;
class TekKvVoxels;
class TekKvXYZPoints;

// The viewer state a project stores.
class TekGISConfig
{
public:
    double Zoom() const { return FZoom; }
    void SetZoom(double v) { FZoom = v; }
    double CenterX() const { return FCenterX; }
    void SetCenterX(double v) { FCenterX = v; }
    double CenterY() const { return FCenterY; }
    void SetCenterY(double v) { FCenterY = v; }
    int EPSG() const { return FEPSG; }
    void SetEPSG(int v) { FEPSG = v; }
    void Assign(const TekGISConfig *ASource)
    {
        FZoom = ASource->FZoom;
        FCenterX = ASource->FCenterX;
        FCenterY = ASource->FCenterY;
        FEPSG = ASource->FEPSG;
    }

private:
    double FZoom = 0;
    double FCenterX = 0;
    double FCenterY = 0;
    int FEPSG = 0;
};

// The map's window as the map sees it. The window library installs a factory
// that makes real windows; without one a map keeps a viewer without window
// (tools, tests and the toolbox use maps that way).
class IekKvMapWindow
{
public:
    virtual ~IekKvMapWindow() = default;
    virtual TkvGisViewer *GIS() = 0;
    virtual void Show() {}
    virtual void Hide() {}
    virtual bool IsVisible() const { return false; }
    virtual bool IsMinimized() const { return false; }
    virtual void Restore() {}
    virtual void BringToFront() {}
    virtual void SetCaption(const QString &ACaption) {}
    virtual void PlaceCentered(int AWidth, int AHeight) {}
    virtual bool ShowScale() const { return FShowScale; }
    virtual void SetShowScale(bool v) { FShowScale = v; }
    virtual bool ShowToolbars() const { return FShowToolbars; }
    virtual void SetShowToolbars(bool v) { FShowToolbars = v; }
    virtual void DrawExtentObject(const TqmExtent *AExtent) {}
    virtual void DrawExtentSource(const TqmExtent *AExtent) {}
    virtual void CloseAttributeEditors() {}
    virtual void ClearTmpCoords() {}
    virtual void SetTmpCoords(const TqmCoords *ACoords) {}
    virtual void UpdateMapControls() {}
    virtual void LayersChanged() {}
    // The print dialog and the export dialog on the map (modal); nothing
    // without windows.
    virtual void PrintPreview() {}
    virtual void ShowEditorExportFile() {}
    // The checked state of the window's "Show Scene Extent" command (false
    // without windows).
    virtual bool ExtentVisible() const { return false; }
    virtual void SetExtentVisible(bool) {}
    // Whether the window's layer manager is open.
    virtual bool LayerManagerShown() const { return false; }
    // Whether the window's pointer selects (it neither pans nor zooms).
    virtual bool SelectMode() const { return false; }

private:
    bool FShowScale = false;
    bool FShowToolbars = true;
};

// The editor registry's key of a map's window (a window of TekKvMap that
// implements IekKvMapWindow, owned by the map); without one a map has the
// viewer alone.
QString KvMapWindowKey();

// The ordered, owning list of a map's layers; its order is the drawing order.
class TekKvMapLayers
{
public:
    explicit TekKvMapLayers(TekKvMap *AKvMap);
    ~TekKvMapLayers();

    TekKvMap *KvMap() const { return FKvMap; }
    bool Refreshing() const { return FRefreshing; }
    int Count() const { return static_cast<int>(FItems.size()); }
    TekKvMapLayer *Items(int Index) const { return FItems.at(static_cast<std::size_t>(Index)).get(); }
    TekKvMapLayer *GetItem(int Index) const { return Items(Index); }

    // Takes the layer when it has a GIS layer (returns its index); otherwise
    // returns -1 and the caller keeps (and frees) the layer.
    int Add(std::unique_ptr<TekKvMapLayer> &KvMapLayer);
    void Delete(int Index);
    int IndexOf(const TekKvMapLayer *ALayer) const;
    TekKvMapLayer *GetKvMapLayer(const TkvGisLayer *GISLayer) const;
    TekKvMapLayer *GetKvMapLayer(const QString &GISLayerName) const;
    bool ContainsObjectLayer(TekKvObject *AKvObject) const;
    void SaveXML(QDomDocument &XMLDocument, QDomElement MapNode);
    void LoadXML(const QDomDocument &XMLDocument, const QDomElement &MapNode, QChar AXMLDecimalSep);
    void SaveCache();
    bool RefreshData();
    void UnloadData();
    void DeleteEmptyKvMapLayers();
    // One line per layer with a base: the map's display name, then
    // ";Dataset;" + dataset, ";Object;" + object, ";File;" + file or ";URL;" +
    // address; layers without a base add nothing.
    void AddDataReferences(QStringList &AStringList) const;
    void UpdateGISLayerOrder();
    void UpdateLayerOrderFromGIS();
    // Every layer with a GIS layer takes its legend state (collapsed or not).
    void UpdateCollapsed();
    void UpdateDisplayNamesFromGIS();
    void ObjectNameChanged(TekKvObject *AKvObject, const QString &AOldName, const QString &ANewName);
    void ObjectChanged(TekKvObject *AKvObject);
    void ObjectDeleting(TekKvObject *AKvObject);
    // Every object layer of that 3D grid shows the grid layer holding the
    // elevation (the top or bottom one beyond the grid); only a changed
    // slice is redrawn.
    void SetLayerGrid3DElevation(TekKvGrid3D *AKvGrid3D, double AElevation);
    // Every point-set layer inserts a point at the map position.
    void DoGISMouseInsertPoint(double Easting, double Northing);
    // The map window's mouse events, to every layer in list order (a press
    // first forgets the clicked layer); the box selection returns the number
    // of shapes selected.
    void GISMouseDown(int Button, int Shift, int X, int Y, double Easting, double Northing);
    void GISMouseMove(int Shift, int X, int Y, double Easting, double Northing);
    void GISMouseUp(int Button, int Shift, int X, int Y, double Easting, double Northing);
    int GISMouseSelectBox(int Button, int Shift, int X, int Y, const TkvGisExtent &Extent);
    void GISMouseSelectCircle(int Button, int Shift, int X, int Y, const TkvGisPoint &Center, double Radius);

private:
    TekKvMap *FKvMap;
    bool FRefreshing = false;
    std::vector<std::unique_ptr<TekKvMapLayer>> FItems;
};

// The layer classes a project may name, created by name (case-insensitive).
std::unique_ptr<TekKvMapLayer> CreateKvMapLayerByClassName(const QString &AClassName, TekKvMap *AKvMap);
QStringList KvMapLayerClassNames();

class TekKvMap : public TekKvObject, public IekKvMap, public IekKvAssociableHost
{
public:
    explicit TekKvMap(TComponent *AOwner = nullptr);
    ~TekKvMap() override;
    QString ClassName() const override { return QStringLiteral("TekKvMap"); }

    // IekKvAssociableHost: the point layers of the map, in layer order.
    void GetAssociableParts(std::vector<IekKvAssociable *> &AList) override;

    // ---- scene object operations ----
    void SetVisible(bool Value) override;
    void SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode) override;
    void LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode) override;
    void SetDisplayName(const QString &Value) override;
    void SetHidden(bool Value) override;
    void SaveCache() override;
    void AfterLoadProject() override;
    void AfterClone(TekKvObject *AClonedFrom) override;
    void TreeNodeMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    bool RefreshData() override;
    void UpdateOnline() override;
    void UpdateExtentObject() override;
    void ObjectNameChanged(TekKvObject *AKvObject, const QString &AOldName, const QString &ANewName) override;
    void ObjectChanged(TekKvObject *AKvObject) override;
    void ObjectDeleting(TekKvObject *AKvObject) override;
    // Edit notifications, each to the layers of its kind: a session starts
    // (point-set layers); points of a set added, moved, deleted or
    // (de)selected (point-set layers); voxels (de)selected (voxel layers).
    void EditorStarting(TekKvObject *AEditedObject);
    void XYZPointAdded(TekKvXYZPoints *APoints, int AIndex);
    void XYZPointChanged(TekKvXYZPoints *APoints, int AIndex);
    void XYZPointDeleted(TekKvXYZPoints *APoints, const QString &AIDStr);
    void XYZSelectionChanged(TekKvXYZPoints *APoints);
    void VoxelSelectionChanged(TekKvVoxels *AKvVoxels);

    // Datasets shown by layers (with the map's own), as every client
    // answers the dataset manager.
    void GetUsedDatasets(QStringList &AList) override;
    void ReloadDataset(const QString &ADatasetName) override;
    void ReloadDatasets() override;
    void RenameDataset(const QString &AOldDatasetName, const QString &ANewDatasetName) override;
    bool UsesDataset(const QString &ADatasetName) override;
    QStringList GetLayersFromName(const QString &AName) override;

    // What the scene calls on every map.
    void DrawExtentObject(const TqmExtent *AExtent) override;
    void DrawExtentSource(const TqmExtent *AExtent) override;
    void ZoomToExtent(const TqmExtent *AExtent) override;
    void ZoomToSceneExtent() override;
    // An empty viewer holds an invisible placeholder layer with the scene
    // extent's four corners (so that zooming and the scene controls have an
    // extent); any other layer, or a project being loaded, removes it.
    void UpdateDummyLayer();
    TkvGisLayerVector *DummyLayer() const { return FDummyLayer.get(); }

    // Viewer state and legend groups.
    void StoreGISConfig();
    void ApplyGISConfig();
    void StoreHierarchy();
    void ApplyHierarchy();
    void Hierarchy_AddOtherLayers();
    QString Hierarchy_GetGroup(const TkvGisLayer *ALayer);
    int Hierarchy_GetIndex(const TkvGisLayer *ALayer);
    void UpdateOnlineCaptions();
    void ResetOnlineCaptions();
    void UpdateExternalLayers(const QString &AFileName) override;
    void SaveEditsPromt();
    // Gives an empty short name the next "MAP_Layer_<n>" + extension.
    void InitCacheFileNameShort(QString &ACacheFileNameShort, const QString &AExtension);

    // Layers from a source (the layer is refreshed and, when it has a GIS
    // layer, added to the list; nil otherwise).
    // With AColorScale a Surfer grid is coloured by a copy of it.
    TekKvMapLayer *CreateLayerExternal(const QString &AFileName, const QString &ADisplayName = QString(),
                                       const TqmColorScale *AColorScale = nullptr);
    TekKvMapLayer *CreateLayerObject(TekKvObject *AKvObject);
    // A layer of a dataset by its kind of map data: points and shapes a vector
    // layer, grids a grid layer (with a copy of AColorScale when given), grid
    // series a series layer at step AGridIndex, pictures a picture layer at
    // their georeference; a grid layer takes a copy of ASymbols when given
    // (discrete 3D grids). Nil for datasets that give no map data.
    TekKvMapLayer *CreateLayerDataset(const QString &ADatasetName, const TqmColorScale *AColorScale = nullptr,
                                      int AGridIndex = 0, const TqmSymbols *ASymbols = nullptr);
    // A web layer of the service at AURL (http or https only; any other
    // address is refused with a message). A WMS is asked first whether it
    // answers (CheckWMS): a service exception is logged and shown and the
    // layer is still made; a service that does not answer in time is shown
    // and no layer is made. An empty ADisplayName names the layer after the
    // address's host.
    TekKvMapLayer *CreateLayerWeb(const QString &AURL, TekKvMapWebType AType, const QString &ADisplayName = QString());
    // Asks the WMS at AURL for service exceptions as XML, off the user
    // interface thread with the web time-out; the answer goes to
    // AServiceException and the result is GetServiceException of it. A failed
    // request leaves the text empty (passes); ATimedOut tells a time-out.
    static bool CheckWMS(const QString &AURL, QString &AServiceException, bool *ATimedOut = nullptr);
    // True for an empty answer or one that is no service exception; a
    // "<ServiceException>" element leaves its message in AServiceException
    // and gives false, as does a plain text shorter than 200 characters.
    static bool GetServiceException(QString &AServiceException);
    // Appends the request for service exceptions as XML to the address.
    static void ChangeToXMLServiceException(QString &AURL);
    void DeleteLayer(TekKvMapLayer *ALayer);
    void DeleteLayersUsingDataset(const QString &ADatasetName) override;
    // Removes every object-based layer of that object display name (exact).
    void DeleteLayersUsingObject(const QString &AObjectName);
    // For every dataset-based layer of the dataset: "-> <layer> on map: <map>"
    // to AText and "<map>=<layer index>" to ALayerNameList.
    void GetLayersUsingDataset(const QString &ADatasetName, QStringList &AText, QStringList &ALayerNameList);
    // The same text line for every object-based layer of that object.
    void GetLayersUsingObjects(const QString &AObjectName, QStringList &AText);

    // Picture of the map at the export settings: the scene extent (type 0) or
    // the visible extent (1), ExpFileBitmapSize pixels on the longer side, with
    // a world file.
    void ExportFile(const QString &AFileName);
    void ExportFile(const QString &AFileName, const TkvGisExtent &AExtent, int ABitmapSize);
    // The export at the given settings: extent type 0 the scene extent, 1 the
    // visible extent; ABitmapSize pixels on the longer side (the other side
    // rounded to the nearest, halves to even); the image size goes to AMapWidth
    // and AMapHeight. The window's "Show Scene Extent" is off during the export
    // and back as it was afterwards, also when the export fails. With
    // AShowCompletePromt the user is told "Export complete: " and the file.
    void ExportFile(const QString &AFileName, int AExtentType, int ABitmapSize, int ABitmapQuality,
                    bool AShowCompletePromt, int &AMapWidth, int &AMapHeight);
    // The parameterless export: the map's export settings, with the message.
    void ExportFile();
    // The image size of an export of an extent dx by dy at ABitmapSize.
    static void ExportBitmapSize(double ADx, double ADy, int ABitmapSize, int &AWidth, int &AHeight);
    // The print dialog and the export dialog of the map window.
    void PrintPreview();
    void ShowEditorExportFile();
    // The map's property form, from the editor registry.
    QObject *CreateEditor() override;
    // The map over the project's scene extent, AResolution pixels on the
    // longer side, on white; the extent it covers goes to the four edges.
    // A null image when the scene extent is empty.
    QImage GetBitmap(int AResolution, double &AMinX, double &AMaxX, double &AMinY, double &AMaxY);
    // Every surface textured from this map (by its name) takes the map's
    // picture anew; returns how many did. With AShowNoSurfacesPromt the user
    // is told when the scene has surfaces and none uses this map.
    int ExportSurface(bool AShowNoSurfacesPromt) override;

    // Window pass-throughs.
    void CloseAttributeEditors();
    void ClearTmpCoords();
    void SetTmpCoords(const TqmCoords *Value);
    void UpdateMapControls() override;

    // ---- properties ----
    IekKvMapWindow *MapWindow() const { return FMapWindow.get(); }
    TkvGisViewer *GIS() const { return FGIS; }
    TekKvMapLayers *Layers() const { return FLayers.get(); }
    TqmExtentHistory *ExtentHistory() const { return FExtentHistory.get(); }
    TekKvMapGraticules *MapGraticules() const { return FMapGraticules.get(); }
    bool MapWindowVisible() const { return FMapWindow != nullptr; }
    // The map's properties dialog is open / its layer manager is open.
    bool EditingProperties() const { return Editor() != nullptr; }
    bool EditingLayers() const { return FMapWindow && FMapWindow->LayerManagerShown(); }
    double CamerasScale() const { return FCamerasScale; }
    void SetCamerasScale(double v) { FCamerasScale = v; }
    bool CamerasMoveOnClick() const { return FCamerasMoveOnClick; }
    void SetCamerasMoveOnClick(bool v) { FCamerasMoveOnClick = v; }
    bool CamerasAnimate() const { return FCamerasAnimate; }
    void SetCamerasAnimate(bool v) { FCamerasAnimate = v; }
    bool CamerasVisible() const { return FCamerasVisible; }
    void SetCamerasVisible(bool v) { FCamerasVisible = v; }
    double LightSourcesScale() const { return FLightSourcesScale; }
    void SetLightSourcesScale(double v) { FLightSourcesScale = v; }
    bool LightSourcesVisible() const { return FLightSourcesVisible; }
    void SetLightSourcesVisible(bool v) { FLightSourcesVisible = v; }
    bool IsMovingPoints() const { return FIsMovingPoints; }
    void SetIsMovingPoints(bool v) { FIsMovingPoints = v; }
    TekKvMapLayer *ClickedLayer() const { return FClickedLayer; }
    void SetClickedLayer(TekKvMapLayer *v) { FClickedLayer = v; }
    TekKvObject *ObjectEdited() const { return FObjectEdited; }
    void SetObjectEdited(TekKvObject *v) { FObjectEdited = v; }
    QString ExpFileFileName() const { return FExpFileFileName; }
    void SetExpFileFileName(const QString &v) { FExpFileFileName = v; }
    int ExpFileExtentType() const { return FExpFileExtentType; }
    void SetExpFileExtentType(int v) { FExpFileExtentType = v; }
    int ExpFileBitmapSize() const { return FExpFileBitmapSize; }
    void SetExpFileBitmapSize(int v) { FExpFileBitmapSize = v; }
    int ExpFileBitmapQuality() const { return FExpFileBitmapQuality; }
    void SetExpFileBitmapQuality(int v) { FExpFileBitmapQuality = v; }
    bool ZoomSyncJoin() const { return FZoomSyncJoin; }
    void SetZoomSyncJoin(bool v) { FZoomSyncJoin = v; }
    bool ShowScale() const;
    void SetShowScale(bool v);
    void SetEPSG(int Value);
    TekGISConfig *GISConfig() const { return FGISConfig.get(); }
    QString Hierarchy() const { return FHierarchy; }
    int CacheFileCounter() const { return FCacheFileCounter; }
    QString OldExpSurfaceName() const { return FOldExpSurfaceName; }

private:
    void MapWindowBeforeClose();
    // Adds a refreshed new layer to the list and the legend; nil when refused.
    TekKvMapLayer *AddNewLayer(std::unique_ptr<TekKvMapLayer> ALayer);

    std::unique_ptr<IekKvMapWindow> FMapWindow;
    TkvGisViewer *FGIS = nullptr;
    std::unique_ptr<TekKvMapLayers> FLayers;
    bool FMapFormClosing = false;
    std::unique_ptr<TekGISConfig> FGISConfig;
    QString FHierarchy;
    double FCamerasScale = 1.0;
    bool FCamerasMoveOnClick = false;
    bool FCamerasAnimate = false;
    bool FCamerasVisible = true;
    double FLightSourcesScale = 1.0;
    bool FLightSourcesVisible = true;
    bool FIsMovingPoints = false;
    TekKvMapLayer *FClickedLayer = nullptr;
    TekKvObject *FObjectEdited = nullptr;
    bool FTmpVisible = false;
    std::unique_ptr<TqmExtentHistory> FExtentHistory;
    std::unique_ptr<TekKvMapGraticules> FMapGraticules = std::make_unique<TekKvMapGraticules>();
    int FCacheFileCounter = 0;
    bool FZoomSyncJoin = true;
    QString FExpFileFileName;
    int FExpFileExtentType = 0;
    int FExpFileBitmapSize = 1024;
    int FExpFileBitmapQuality = 90;
    QString FOldExpSurfaceName;
    bool FOldExpAutoExport = false;
    bool FOldExpAutoExportActive = false;
    std::unique_ptr<TkvGisLayerVector> FDummyLayer;

    friend class TekKvMapWindowAccess;

public:
    // Called by the window when the user closes it: hides the map object.
    void WindowClosedByUser() { MapWindowBeforeClose(); }
};

// Whether an address is one a web layer may use: http or https with a host.
bool KvMapIsWebAddress(const QString &AURL);
// The address without query, user information and fragment, for logs and messages.
QString KvMapURLForLog(const QString &AURL);
// The host part of an address ("https://host/path" gives "host").
QString KvMapURLHost(const QString &AURL);

// Polygons of the last grid-edit applications, newest first, at most 5.
TqmCoordsList &AppliedDigiCoordsList();
void AddAppliedDigiCoords(const TqmCoords *ACoords);

// Routines over every map of the scene.
void CloseAllMapAttributeEditors();
// The data references of every map of the scene, in tree order.
void AddAllMapsDataReferences(QStringList &AStringList);
void SaveEditsPromtAllMaps();
void UpdateExternalLayersAllMaps(const QString &AFileName);

// Registers the map class with the scene's class registry.
void RegisterMapKvObjectClasses();
