#pragma once
// The facade through which the analysis themes and the wizards read the
// scene and put their results into the project without knowing the
// source, dataset and object managers: lookups of named scene objects
// (TObjHandlingUtils), and the factories of sources, datasets, scene objects
// and map layers. All stateless; what they make belongs to the managers.
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <vector>

class TGrid;
class TqmColorScale;
class TqmCoords;
class TqmExtent;
class TekKvDataset;
class TekKvGrid3D;
class TekKvMap;
class TekKvMapLayer;
class TekKvODVModels;
class TekKvObject;
class TekKvSource;
class TekKvSubSourceInfo;
class TekKvSurface;
class TekKvWells;
class TekKvXYZPoints;
class TqmQuadTree;
class TqmSymbols;

// Lines of a scene-object list: display names, with the object of each line
// where the operation attaches it.
struct TObjectList
{
    QStringList Names;
    std::vector<TekKvObject *> Objects;
    void Clear()
    {
        Names.clear();
        Objects.clear();
    }
    void Add(const QString &AName, TekKvObject *AObject)
    {
        Names << AName;
        Objects.push_back(AObject);
    }
};

class TObjHandlingUtils
{
public:
    // Lists: every list is cleared first; the lines come in reverse tree order.
    static void FillMapList(TObjectList &AList);
    // Plain groups, except "Layers", "Regions", "Profiles" and "Lights" in any case.
    static void FillGroupObjectList(TObjectList &AList);
    // Online and enabled objects of each kind.
    static void FillCylinderList(TObjectList &AList);
    static void FillGridList(TObjectList &AList);
    static void FillWellList(TObjectList &AList);
    // Enabled regions (online is not asked).
    static void FillRegionList(TObjectList &AList);
    // Point sets (water chemistry included), never vector themes.
    static void FillXYZPointList(TObjectList &AList);
    // Online and enabled vector themes.
    static void FillVectorThemeList(TObjectList &AList);
    // Online and enabled 1D model objects.
    static void FillODVList(TObjectList &AList);
    // Those of them whose models all have the same number of layers, with the
    // number of clusters of each (the object's latest cluster set, -1 when none).
    static void FillODVAndClusterList(TObjectList &AList, std::vector<int> &ANoClusters);
    // Enabled profiles.
    static void FillProfileList(TObjectList &AList);
    // The cluster sets (names and GUID texts) in the "Clusters" group under the
    // 1D model object; none while the program holds no clustering.
    static void FillClusterList(const QString &AODVName, QStringList &ANames, QStringList &AGUIDs);
    // Freeform layer objects of the layer model (online and enabled).
    static void FillLayerList(TObjectList &AList);
    // Discrete (symbol) 3D grid objects (online and enabled).
    static void FillGrid3DList(TObjectList &AList);
    // The symbols of the 3D grid of that name into ASymbols; false when none.
    static bool FillSymbols3DGrid(const QString &AGrid3DName, TqmSymbols &ASymbols);

    // The map of that exact name (case matters); nil when none.
    static TekKvMap *GetMap(const QString &AMapName);
    // The wells object of that name (case ignored); nil when none.
    static TekKvWells *GetWells(const QString &AName);
    // The point set of that name (case ignored), or of that UID; APoints is
    // left as it was when there is none.
    static void GetXYXPoints(const QString &AName, TekKvXYZPoints *&APoints);
    static void GetXYXPointsFromGUID(const QUuid &AUid, TekKvXYZPoints *&APoints);
    // The point set's own spatial index (not a copy) and its UID; nothing
    // changes when there is no such point set.
    static void GetClusterQuadTree(const QString &APointsName, TqmQuadTree *&AQuadTree, QUuid &APointsUid);
    static void GetClusterQuadTreeFromGUID(const QUuid &APointsUid, TqmQuadTree *&AQuadTree);
    // Easting and northing of the enabled single cylinder of that name.
    static bool GetCylinderXY(const QString &AName, double &AEasting, double &ANorthing);
    // A deep copy of the grid of the enabled surface of that name into AGrid.
    static bool GetGrid(const QString &ASurfaceName, TGrid &AGrid);
    // Copies of the grids of the enabled freeform layer of that name: its
    // upper surface, its lower surface (AHasBottom false when the layer has
    // none, ABottom then stays empty) and its fixed bottom elevation. False
    // when no such layer, or a surface it names is missing.
    static bool GetLayerGrids(const QString &ALayerName, TGrid &ATop, TGrid &ABottom, bool &AHasBottom,
                              double &AFixedBottom);
    // A deep copy of the grid of the enabled 3D grid object of that name.
    static bool GetGrid3D(const QString &AGrid3DName, TGrid &AGrid);
    // The grid file the enabled surface of that name reads (empty when its
    // dataset or source is missing); false when no such surface.
    static bool GetSurfaceGridFileName(const QString &ASurfaceName, QString &AFileName);
    // The surface rereads its data, takes the comment as remark and is announced.
    static void RefreshSurface(const QString &ASurfaceName, const QString &AComment);
    // Announces the named point set as changed.
    static void RefreshXYZPoints(const QString &AName);

    // Plain groups with at least one surface among their children.
    static void FillSurfaceGroupList(TObjectList &AList);
    // The online and enabled surfaces among the group's children, in tree order.
    static void FillSurfacesInGroupList(TekKvObject *AGroup, TObjectList &AList);
    // Online and enabled 3D grids of codes drawn with their symbols (ADiscrete) or of floating values.
    static void FillGrid3DList(TObjectList &AList, bool ADiscrete);
    // A copy of the symbols of the 3D grid of that name; false when none.
    static bool GetGrid3DSymbols(const QString &AGrid3DName, TqmSymbols &ASymbols);
    // A copy of the polygon of the enabled region of that name; false when none.
    static bool GetRegionFenceNodes(const QString &ARegionName, TqmCoords &ANodes);
    // Online and enabled 1D models objects; with ASameLayers only those whose
    // models all have the same number of layers.
    static void FillODVList(TObjectList &AList, bool ASameLayers);
    // The 1D models object of that name (case ignored); nil when none.
    static TekKvODVModels *GetModels(const QString &AName);
    // The number of layers of the models of that object; -1 when there is none.
    static int GetLayerNo(const QString &AModelsName);

    // The wells object's fitting to a surface: its flags and, when it fits,
    // a copy of the grid of its surface (the result of GetGrid); true without
    // fitting. False when there is no such wells object.
    static bool GetFitToSurfaceProps(const QString &AWellsName, bool &AFitToSurface, bool &AFitOnlyNull,
                                     TGrid &AFitGrid);
    // The 1D models object carries the cluster set of that UID; ANoClusters
    // is then its number of clusters, else -1.
    static bool GetIsClusterApplied(const QString &AModelsName, const QUuid &AClusterUid, int &ANoClusters);
    // The wells object reads a dataset of a Jupiter database on Firebird.
    static bool GetIsJupFirebird(const QString &AWellsName);
    // The smallest node spacing (X, Y, Z) of the 3D grid in metres; 0 when
    // there is no such 3D grid.
    static double GetMinGridDimension(const QString &AGrid3DName);
    // The lines of "AttributeGrids.txt" in the project folder (cleared first;
    // empty without the file), shown to the user when there are any.
    static void GetAttributeGridListFromFile(QStringList &AList);
    // The polyline's vertices and, between two vertices, a point every
    // ADistance metres (3D, through the project's units) along the segment.
    // Nothing without a list; with AClear the list is cleared first.
    static void GetResampleCoords(TqmCoords *ACoords, const TqmCoords &APolyline, double ADistance, bool AClear);

    // Every open profile window is drawn again.
    static void RefreshProfiles();
    // The window of every profile whose window is open is enabled or disabled.
    static void EnableDisableOpenProfiles(bool AEnable);
    // A class test for SetVisibility.
    using TObjectClassTest = std::function<bool(TekKvObject *)>;
    template <class T> static TObjectClassTest ClassOf()
    {
        return [](TekKvObject *AObject) { return dynamic_cast<T *>(AObject) != nullptr; };
    }
    // The object of that class and name is shown or hidden; the viewer and
    // the object tree follow. Nothing when it is missing.
    static void SetVisibility(bool AVisible, const QString &AObjectName, const TObjectClassTest &AClass);

    // Online and enabled 2D model objects (cleared first when asked).
    static void FillTDVList(TObjectList &AList, bool AClearList);
    // Online profiles whose window is open.
    static void FillOpenProfileList(TObjectList &AList);
    // Online and enabled 3D grids; with AWithColorScale only those of
    // floating values (cleared first when asked).
    static void FillGrid3DListColorScaleMode(TObjectList &AList, bool AWithColorScale, bool AClearList);
    // The objects drawn with a colour scale: 1D models, 2D models and the 3D
    // grids of floating values.
    static void FillColorScaleObjectList(TObjectList &AList);
};

// A surface's value at (AX, AY), interpolated; on the grid's last row or
// column (where no interpolation triangle reaches) the node's own value.
double ThemeSurfaceValueAt(const TGrid &AGrid, double AX, double AY);

class TFacadeSourceFactory
{
public:
    // Finds (by its file, case ignored) or creates the source of a local
    // file: .csv and .txt text files, .grd and .grd3 grid files, .sqlite
    // result databases (also .mdb and .accdb names). Nil for any other
    // extension. AExisting tells whether it was found.
    TekKvSource *GetLocalDataSource(const QString &AFileName, bool &AExisting);
    // Asks for an existing CSV or text file (grid files are not offered);
    // a chosen file becomes the info's source (empty when the file gives
    // none). A cancelled dialog changes nothing. Always true.
    bool SelectSourceFile(TekKvSubSourceInfo &AInfo, TekKvSource *&ASource, bool &AExisting);
    // Everything that shows data of the source rereads it (objects and maps).
    void UpdateObjectUsedBySource(TekKvSource *ASource);
};

class TFacadeDatasetFactory
{
public:
    // A new grid dataset ("<name>_Grid", made unique) on the source.
    TekKvDataset *GetDatasetGrid(const QString &AName, TekKvSource *ASource);
    // A new 3D grid dataset ("<name>_3D Grid", made unique) on the source.
    TekKvDataset *GetDataset3DGrid(const QString &AName, TekKvSource *ASource);
    // A new tabular point dataset on the source (named after its file, made
    // unique) reading the given columns; the table is ATable, or the
    // source's file when empty.
    TekKvDataset *GetDatasetTabular(TekKvSource *ASource, const QString &AFieldX, const QString &AFieldY,
                                    const QString &AFieldZ, bool AZIsDepth, const QString &AFieldID,
                                    const QString &ATable = QString());
};

class TFacadeObjectFactory
{
public:
    // A surface on the grid dataset, appended to the plain group (default
    // "2D Grids", made under "Objects" when missing); reads its data.
    TekKvSurface *AddGridObject(const QString &AGroupName, const QString &AObjectName, const QString &ADatasetName,
                                const TqmExtent *AExtent, const QString &ARemark, const TqmColorScale *AColorScale,
                                bool ATopPlot);
    // A 3D grid object on the dataset, appended to the plain group (default
    // "3D Grids"), node points hidden, symbols and colour scale copied when
    // given. Loaded: it reads its data; otherwise it is disabled and unread.
    TekKvGrid3D *Add3DGridObject(const QString &AGroupName, const QString &AObjectName, const QString &ADatasetName,
                                 const QString &ARemark, const TqmSymbols *ASymbols, const TqmColorScale *AColorScale,
                                 bool ALoaded);
    // A point set on the dataset, first child of the plain group (default
    // "Points", made when missing); with ARefresh it reads its data.
    TekKvXYZPoints *GetXYZPointObject(const QString &AGroupName, const QString &AObjectName,
                                      const QString &ADatasetName, bool ARefresh);
    // With AInClusterGroup the owner is the "Clusters" group under the 1D
    // models object named AGroupName (made when missing); none without that
    // object. Otherwise as above.
    TekKvXYZPoints *GetXYZPointObject(const QString &AGroupName, bool AInClusterGroup, const QString &AObjectName,
                                      const QString &ADatasetName, bool ARefresh);
};

class TFacadeMapFactory
{
public:
    // A layer of the dataset drawn with the colour scale on the map of that
    // exact name; the map repaints. Nothing without such a map.
    TekKvMapLayer *AddGridMapLayerAsDataset(const QString &AMapName, const QString &ADatasetName,
                                            const TqmColorScale *AColorScale);
    // A layer of the point dataset drawn as pie charts of the render fields
    // (with their legend texts shown), labelled in white from the label
    // field at the one position given. Nothing without such a map.
    TekKvMapLayer *AddXYZPointDatesetMapLayerPieChart(const QString &ADatasetName, const QString &AMapName,
                                                      const QString &ARenderFields, const QString &ALegendTexts,
                                                      const QString &ALabelField, int ALabelPosition);
    // A layer of the point set whose markers are coloured by value in
    // AColorCount zones from AMin to AMax. Nothing without such a map.
    TekKvMapLayer *AddXYZPointObjectMapLayer(TekKvXYZPoints *APoints, const QString &AMapName, int AColorCount,
                                             double AMin, double AMax);
    // On the map of that exact name: the external layers named ALayerName are
    // deleted and a layer of the grid file drawn with the colour scale added
    // in their place, half transparent. Nothing without such a map.
    TekKvMapLayer *AddorReplaceGridMapLayer(const QString &AMapName, const QString &ALayerName,
                                            const QString &AGridFileName, const TqmColorScale *AColorScale);
};
