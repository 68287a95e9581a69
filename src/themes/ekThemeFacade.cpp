/*
 * Connects the analysis themes with the program's scene: it lists scene objects for selection,
 * copies their grids and coordinates out, and puts results back in. A result takes a fixed path: a
 * file becomes a source, the source gets a dataset, a scene object shows the dataset, and a map
 * layer can show the dataset, the object or a grid file. These steps refer to each other by name,
 * so sources and datasets get unique names when they are made. The code keeps no state of its own;
 * the program-wide managers are fetched anew in each call, and a missing one mostly ends in null,
 * false or no action.
 */
#include "ekThemeFacade.h"
#include "kvVectorTheme.h"

#include "kvCylinders.h"
#include "kvDataset.h"
#include "kvDatasetManager.h"
#include "kvDatasetTabular.h"
#include "kvErrors.h"
#include "kvLog.h"
#include "kvDatasetInfo.h"
#include "kvFenceRegion.h"
#include "kvFreeformLayer.h"
#include "kvGis.h"
#include "kvGrid3D.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvMap.h"
#include "kvMapLayer.h"
#include "kvODVModels.h"
#include "kvFenceProfile.h"
#include "kvSceneUi.h"
#include "kvSource.h"
#include "kvSurface.h"
#include "kvUserQuestion.h"
#include "kvWells.h"
#include "kvXYZPoints.h"
#include "qmColorScale.h"
#include "qmGrid.h"
#include "qmSymbols.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPalette>

namespace {

// Null while there is no program-wide object, so callers test the result before use.
TekKalvoraManager *FacadeManager()
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    return g ? g->KalvoraManager() : nullptr;
}

// Objects of class T in reverse tree order, where the test holds.
template <class T, class TKeep> void FacadeFillReverse(TObjectList &AList, TKeep AKeep)
{
    // The list is emptied first: filling it twice doesn't double the entries.
    AList.Clear();
    // The test gets objects of class T only, which is why tests passed in here may static_cast to
    // T without checking.
    const std::vector<T *> all = TekKalvoraManager::GetKvObjectsOf<T>();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (AKeep(*it))
            AList.Add((*it)->DisplayName(), *it);
}

bool FacadeOnlineEnabled(TekKvObject *AObject)
{
    return AObject->Online() && AObject->Enabled();
}

// Finds an object by name among those of class T. The type test is part of the search, so an
// object of another class with the same name doesn't hide the one wanted. The result is null when
// nothing fits.
template <class T> T *FacadeNamed(const QString &AName)
{
    return dynamic_cast<T *>(
        TekKalvoraManager::GetKvObject(AName, [](TekKvObject *o) { return dynamic_cast<T *>(o) != nullptr; }));
}

// The plain group of that name under "Objects", made when missing; the root otherwise.
TekKvObject *FacadeGroup(const QString &AName)
{
    // The group is asked for with the flag that makes it when missing. If that gives nothing, new
    // objects go under the scene's root; the result is null only when there is no scene or it has
    // no root.
    if (TekKalvoraManager *m = FacadeManager())
        if (TekKvObject *g = m->GetKvObjectGroup(AName, true))
            return g;
    TekKalvora *scene = TekKalvoraManager::Scene();
    return scene ? static_cast<TekKvObject *>(scene->KvRootObject()) : nullptr;
}

} // namespace

void TObjHandlingUtils::FillMapList(TObjectList &AList)
{
    FacadeFillReverse<TekKvMap>(AList, [](TekKvObject *) { return true; });
}

void TObjHandlingUtils::FillGroupObjectList(TObjectList &AList)
{
    FacadeFillReverse<TekKvObject>(AList, [](TekKvObject *o) {
        // Compares the class name because a dynamic_cast would let every derived object through.
        // Only plain TekKvObject nodes, which serve as groups, pass.
        if (o->ClassName() != QLatin1String("TekKvObject"))
            return false;
        // These four groups are left out whatever the case of their names, so "layers" is dropped
        // just like "Layers".
        for (const char *n : {"Layers", "Regions", "Profiles", "Lights"})
            if (o->DisplayName().compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
                return false;
        return true;
    });
}

void TObjHandlingUtils::FillCylinderList(TObjectList &AList)
{
    FacadeFillReverse<TekKvCylinderZ>(AList, FacadeOnlineEnabled);
}

void TObjHandlingUtils::FillGridList(TObjectList &AList)
{
    FacadeFillReverse<TekKvSurface>(AList, FacadeOnlineEnabled);
}

void TObjHandlingUtils::FillWellList(TObjectList &AList)
{
    FacadeFillReverse<TekKvWells>(AList, FacadeOnlineEnabled);
}

void TObjHandlingUtils::FillRegionList(TObjectList &AList)
{
    // Regions need only be enabled; unlike surfaces or wells they are listed when not online too.
    // FillProfileList follows the same rule.
    FacadeFillReverse<TekKvFenceRegion>(AList, [](TekKvObject *o) { return o->Enabled(); });
}

void TObjHandlingUtils::FillXYZPointList(TObjectList &AList)
{
    FacadeFillReverse<TekKvXYZPoints>(AList, [](TekKvObject *o) {
        // Objects of this class are left to FillVectorThemeList, so that they don't appear among
        // the ordinary points.
        return FacadeOnlineEnabled(o) && o->ClassName() != QLatin1String("TekKvVectorTheme");
    });
}

void TObjHandlingUtils::FillVectorThemeList(TObjectList &AList)
{
    FacadeFillReverse<TekKvVectorTheme>(AList, FacadeOnlineEnabled);
}

void TObjHandlingUtils::FillODVList(TObjectList &AList)
{
    FacadeFillReverse<TekKvODVModels>(AList, FacadeOnlineEnabled);
}

// Lists the models whose stacks all have the same number of layers, and gives the cluster count of
// each one.
void TObjHandlingUtils::FillODVAndClusterList(TObjectList &AList, std::vector<int> &ANoClusters)
{
    FacadeFillReverse<TekKvODVModels>(AList, [](TekKvObject *o) {
        if (!FacadeOnlineEnabled(o))
            return false;
        auto *m = static_cast<TekKvODVModels *>(o);
        // A model without stacks is dropped here, before Stacks(0) is read below.
        if (m->StackCount() == 0)
            return false;
        const int layers = m->Stacks(0)->CylinderLayerInfos()->Count();
        // Each stack is compared with the first. Layer counts of 5, 5 and 5 keep the model; 5, 4
        // and 5 drop it at the second stack.
        for (int i = 1; i < m->StackCount(); ++i)
            if (m->Stacks(i)->CylinderLayerInfos()->Count() != layers)
                return false;
        return true;
    });
    // Built from the finished list, so ANoClusters[i] belongs to AList.Objects[i]. Sorting or
    // filtering one of them afterwards would break this pairing.
    ANoClusters.clear();
    for (TekKvObject *o : AList.Objects)
        ANoClusters.push_back(static_cast<TekKvODVModels *>(o)->NoClusters);
}

void TObjHandlingUtils::FillProfileList(TObjectList &AList)
{
    FacadeFillReverse<TekKvFenceProfile>(AList, [](TekKvObject *o) { return o->Enabled(); });
}

void TObjHandlingUtils::FillClusterList(const QString &AODVName, QStringList &ANames, QStringList &AGUIDs)
{
    // Cleared before the checks, so that a call which ends early leaves empty lists and not those
    // of the model chosen before.
    ANames.clear();
    AGUIDs.clear();
    TekKalvoraGlobal *g = KalvoraGlobal();
    if (!g || !g->ClusterFactory() || AODVName.isEmpty())
        return;
    if (TekKalvoraManager *m = FacadeManager())
        m->GetClusterList(
            AODVName, [](TekKvObject *o) { return dynamic_cast<TekKvODVModels *>(o) != nullptr; }, ANames, AGUIDs);
}

void TObjHandlingUtils::FillLayerList(TObjectList &AList)
{
    FacadeFillReverse<TekKvFreeformLayer>(AList, [](TekKvObject *o) { return FacadeOnlineEnabled(o); });
}

void TObjHandlingUtils::FillGrid3DList(TObjectList &AList)
{
    // Only discrete 3D grids are offered, and these must be online and enabled as well.
    FacadeFillReverse<TekKvGrid3D>(
        AList, [](TekKvObject *o) { return FacadeOnlineEnabled(o) && static_cast<TekKvGrid3D *>(o)->Discrete(); });
}

bool TObjHandlingUtils::FillSymbols3DGrid(const QString &AGrid3DName, TqmSymbols &ASymbols)
{
    auto *g = FacadeNamed<TekKvGrid3D>(AGrid3DName);
    if (!g || !g->Symbols())
        return false;
    // The symbols are copied into the caller's object, which stays unchanged when the method
    // returns false.
    ASymbols.Assign(g->Symbols());
    return true;
}

// The name must match exactly, including case. When several maps bear it, the last one in tree
// order is returned, which is the first of them in FillMapList.
TekKvMap *TObjHandlingUtils::GetMap(const QString &AMapName)
{
    const std::vector<TekKvMap *> maps = TekKalvoraManager::GetKvObjectsOf<TekKvMap>();
    for (auto it = maps.rbegin(); it != maps.rend(); ++it)
        if ((*it)->DisplayName() == AMapName)
            return *it;
    return nullptr;
}

TekKvWells *TObjHandlingUtils::GetWells(const QString &AName)
{
    return FacadeNamed<TekKvWells>(AName);
}

// The cylinder must be enabled but need not be online. On false the caller's coordinates are left
// as they were.
bool TObjHandlingUtils::GetCylinderXY(const QString &AName, double &AEasting, double &ANorthing)
{
    TekKvCylinderZ *c = FacadeNamed<TekKvCylinderZ>(AName);
    if (!c || !c->Enabled())
        return false;
    AEasting = c->Easting();
    ANorthing = c->Northing();
    return true;
}

// Copies the surface's grid, so the caller can change AGrid without touching the surface. False
// for a surface that is missing, disabled or without a grid; AGrid is then unchanged.
bool TObjHandlingUtils::GetGrid(const QString &ASurfaceName, TGrid &AGrid)
{
    TekKvSurface *s = FacadeNamed<TekKvSurface>(ASurfaceName);
    if (!s || !s->Enabled() || !s->Grid())
        return false;
    AGrid.Assign(*s->Grid());
    return true;
}

// Reads a layer's top grid and, when a bottom surface is named, its bottom grid. Without one the
// method still succeeds: AHasBottom is false and AFixedBottom holds the level to use instead. On
// false the caller must ignore the grids, as ATop may already be filled when the bottom fails.
bool TObjHandlingUtils::GetLayerGrids(const QString &ALayerName, TGrid &ATop, TGrid &ABottom, bool &AHasBottom,
                                      double &AFixedBottom)
{
    AHasBottom = false;
    AFixedBottom = 0;
    auto *layer = FacadeNamed<TekKvFreeformLayer>(ALayerName);
    if (!layer || !layer->Enabled() || !GetGrid(layer->TopSurfaceName(), ATop))
        return false;
    AFixedBottom = layer->InifiniteBottom;
    // A bottom surface that is named but missing fails: no stale grid is used.
    if (!layer->BotSurfaceName().isEmpty()) {
        if (!GetGrid(layer->BotSurfaceName(), ABottom))
            return false;
        AHasBottom = true;
    }
    return true;
}

bool TObjHandlingUtils::GetGrid3D(const QString &AGrid3DName, TGrid &AGrid)
{
    auto *g = FacadeNamed<TekKvGrid3D>(AGrid3DName);
    if (!g || !g->Enabled() || !g->Grid())
        return false;
    AGrid.Assign(*g->Grid());
    return true;
}

// True means that the enabled surface was found, not that a file was: AFileName stays empty when
// the dataset, its source or a manager is missing. Callers have to test both.
bool TObjHandlingUtils::GetSurfaceGridFileName(const QString &ASurfaceName, QString &AFileName)
{
    AFileName.clear();
    TekKvSurface *s = FacadeNamed<TekKvSurface>(ASurfaceName);
    if (!s || !s->Enabled())
        return false;
    TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
    TekKalvoraSourceManager *sm = KalvoraSourceManager();
    // The name is resolved in two steps, from the surface to its dataset and from there to the
    // source, which holds the file.
    if (TekKvDataset *ds = dm ? dm->GetDataset(s->GridDatasetName()) : nullptr)
        if (TekKvSource *source = sm ? sm->GetSource_Name(ds->SourceName()) : nullptr)
            AFileName = source->Source();
    return true;
}

// For a surface whose grid file was rewritten: the data is read again before the manager is told
// of the change, so whatever reacts to that finds the new grid and remark.
void TObjHandlingUtils::RefreshSurface(const QString &ASurfaceName, const QString &AComment)
{
    TekKvSurface *s = FacadeNamed<TekKvSurface>(ASurfaceName);
    if (!s)
        return;
    s->RefreshData();
    s->SetRemark(AComment);
    if (TekKalvoraManager *m = FacadeManager())
        m->ObjectChanged(s);
}

void TObjHandlingUtils::RefreshXYZPoints(const QString &AName)
{
    // Starts as null, so that nothing is reported when no object of that name is found.
    TekKvXYZPoints *p = nullptr;
    GetXYXPoints(AName, p);
    if (p)
        if (TekKalvoraManager *m = FacadeManager())
            m->ObjectChanged(p);
}

// Returns the source for a local file, reusing one that already points to it. AExisting tells the
// two cases apart. The result is null for a file extension not listed here, or without a source
// manager.
TekKvSource *TFacadeSourceFactory::GetLocalDataSource(const QString &AFileName, bool &AExisting)
{
    AExisting = false;
    // Only the part after the last dot counts, in lower case: "Top.Layer.GRD" gives "grd".
    const QString ext = QFileInfo(AFileName).suffix().toLower();
    TekKvSourceType type = TekKvSourceType::stNone;
    TekKvSourceSubType sub = TekKvSourceSubType::sstNone;
    if (ext == QLatin1String("csv")) {
        type = TekKvSourceType::stCSV;
        sub = TekKvSourceSubType::sstCSVCSV;
    } else if (ext == QLatin1String("txt")) {
        type = TekKvSourceType::stCSV;
        sub = TekKvSourceSubType::sstCSVTXT;
    } else if (ext == QLatin1String("grd")) {
        type = TekKvSourceType::stFile;
        sub = TekKvSourceSubType::sstFileGRD;
    } else if (ext == QLatin1String("grd3")) {
        type = TekKvSourceType::stFile;
        sub = TekKvSourceSubType::sstFileGRD3;
    } else if (ext == QLatin1String("sqlite") || ext == QLatin1String("mdb") || ext == QLatin1String("accdb")) {
        // Result databases: SQLite files with the tables of the Access layout.
        type = TekKvSourceType::stAccess;
        sub = TekKvSourceSubType::sstAccess;
    }
    TekKalvoraSourceManager *sm = KalvoraSourceManager();
    // Tested before the manager is touched, so an unsupported file leaves no half-made source
    // behind.
    if (type == TekKvSourceType::stNone || !sm)
        return nullptr;
    // The absolute path is both the search key and the stored value. A file given once by a
    // relative and once by its full path thus leads to one source.
    const QString path = QFileInfo(AFileName).absoluteFilePath();
    if (TekKvSource *found = sm->GetSource_Source(path)) {
        AExisting = true;
        // A source found by its path takes the type that follows from the extension, whatever type
        // it had before.
        found->SetSourceType(type);
        found->SetSourceSubType(sub);
        return found;
    }
    TekKvSource *source = sm->AddNewSource(type);
    if (!source)
        return nullptr;
    // Datasets refer to their source by name, so two files of the same name in different folders
    // need different source names.
    source->SetSourceName(sm->GetUniqueName(QFileInfo(path).fileName()));
    source->SetSourceSubType(sub);
    source->SetSource(path);
    return source;
}

// Asks for a file and turns it into a source. The result is true on every path, so it doesn't tell
// whether a file was chosen. After a cancel or a missing file ASource and AInfo are left as they
// were, so callers should set ASource to null beforehand.
bool TFacadeSourceFactory::SelectSourceFile(TekKvSubSourceInfo &AInfo, TekKvSource *&ASource, bool &AExisting)
{
    TFileNameQuestion q;
    q.NameFilters = {QStringLiteral("CSV File (*.csv *.txt)"), QStringLiteral("Access Database (*.mdb *.accdb)"),
                     QStringLiteral("Firebird Database (*.gdb *.fdb)"),
                     QStringLiteral("All Supported Files (*.mdb *.accdb *.gdb *.fdb *.csv *.txt)")};
    q.FilterIndex = 4;
    if (!AskFileName(q) || q.FileName.trimmed().isEmpty())
        return true;
    if (!QFileInfo::exists(q.FileName)) {
        AskUser(QStringLiteral("The file \"%1\" does not exist.").arg(q.FileName), TMsgDlgType::mtError,
                TMsgDlgButtons{TMsgDlgBtn::mbOK});
        return true;
    }
    ASource = GetLocalDataSource(q.FileName, AExisting);
    // Empty when GetLocalDataSource gave no source, so no earlier name remains beside a null
    // ASource.
    AInfo.SourceName = ASource ? ASource->SourceName() : QString();
    return true;
}

// Refreshes what depends on a source after its data changed: first the scene objects that use its
// datasets, then the maps with layers made from those datasets or objects.
void TFacadeSourceFactory::UpdateObjectUsedBySource(TekKvSource *ASource)
{
    TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
    if (!ASource || !dm)
        return;
    QStringList datasets;
    TekKalvoraSourceManager::GetDatasetsUsingSource(ASource->SourceName(), datasets);
    QStringList objects;
    for (const QString &d : datasets) {
        std::vector<IekKvDatasetClient *> clients;
        dm->GetDatasetClients(d, clients);
        // A dataset's client need not be a scene object; the others have no display name to
        // refresh by and are passed over.
        for (IekKvDatasetClient *c : clients)
            if (auto *o = dynamic_cast<TekKvObject *>(c))
                objects << o->DisplayName();
    }
    if (TekKalvoraManager *m = FacadeManager())
        m->RefreshObjects(objects);
    // Maps follow after the objects because their layers may be drawn from them. Names are
    // collected in a flag first, so a map with several matching layers is refreshed once.
    for (TekKvMap *map : TekKalvoraManager::GetKvObjectsOf<TekKvMap>()) {
        bool uses = false;
        for (const QString &n : datasets + objects)
            uses = uses || !map->GetLayersFromName(n).isEmpty();
        if (uses)
            map->RefreshData();
    }
}

// Adds a grid dataset for the source. Null when the manager or source is missing or no dataset
// could be added.
TekKvDataset *TFacadeDatasetFactory::GetDatasetGrid(const QString &AName, TekKvSource *ASource)
{
    TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
    if (!dm || !ASource)
        return nullptr;
    TekKvDataset *ds = dm->AddNewDataset(TekKvDatasetType::dstGrid);
    if (!ds)
        return nullptr;
    // Scene objects find their dataset by name, so it has to be unique. "Top" leads to "Top_Grid",
    // or to a variant of it when that name is taken.
    ds->SetDatasetName(dm->GetUniqueName(AName + QStringLiteral("_Grid")));
    ds->SetSourceName(ASource->SourceName());
    // The dataset covers the grid file's cells, as the program's own grid
    // file datasets do: the surface shows the whole grid.
    try {
        TGrid header(TGridValueType::gvtDouble);
        header.Open(ASource->Source(), true);
        // An empty grid has no cells to cover, so the dataset then keeps the extent it was created
        // with.
        if (!header.Empty()) {
            TqmExtent cells;
            header.GetExtentCells(&cells);
            ds->ExtentFixed().Assign(&cells);
            ds->SetExtentIsFixed(true);
        }
    } catch (const kv::EKvError &) {
        // An unreadable grid doesn't fail the call: the error is logged and the dataset returned
        // without a fixed extent. Only EKvError is handled here; other exceptions reach the
        // caller.
        LogCaught(QStringLiteral("TFacadeDatasetFactory"), QStringLiteral("GetDatasetGrid: grid header"));
    }
    return ds;
}

TekKvDataset *TFacadeDatasetFactory::GetDataset3DGrid(const QString &AName, TekKvSource *ASource)
{
    TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
    if (!dm || !ASource)
        return nullptr;
    TekKvDataset *ds = dm->AddNewDataset(TekKvDatasetType::dstGrid3D);
    if (!ds)
        return nullptr;
    ds->SetDatasetName(dm->GetUniqueName(AName + QStringLiteral("_3D Grid")));
    ds->SetSourceName(ASource->SourceName());
    return ds;
}

// Adds a dataset that reads points from a text file or from a database table. The field names are
// stored as given and not checked against the source.
TekKvDataset *TFacadeDatasetFactory::GetDatasetTabular(TekKvSource *ASource, const QString &AFieldX,
                                                       const QString &AFieldY, const QString &AFieldZ, bool AZIsDepth,
                                                       const QString &AFieldID, const QString &ATable)
{
    TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
    if (!dm || !ASource)
        return nullptr;
    auto *ds = dynamic_cast<TekKvDatasetTabular *>(dm->AddNewDataset(TekKvDatasetType::dstTabular));
    if (!ds)
        return nullptr;
    const QString file = QFileInfo(ASource->Source()).fileName();
    // Only the last extension is cut off: "wells.north.csv" gives "wells.north" as the base of the
    // unique name.
    ds->SetDatasetName(dm->GetUniqueName(QFileInfo(file).completeBaseName()));
    ds->SetSourceName(ASource->SourceName());
    ds->FieldNameX = AFieldX;
    ds->FieldNameY = AFieldY;
    ds->FieldNameZ = AFieldZ;
    // An empty AFieldID leaves the dataset's own setting for the ID field in place.
    if (!AFieldID.isEmpty())
        ds->FieldNameID = AFieldID;
    ds->ZIsDepth = AZIsDepth;
    // A text file has no tables, so without ATable the file's own name is what the data is read
    // from, for example "wells.csv".
    ds->From = ATable.isEmpty() ? file : ATable;
    return ds;
}

// The form for ordinary groups: it forwards to the overload below, which falls back to the group
// "Points" when AGroupName is empty.
TekKvXYZPoints *TFacadeObjectFactory::GetXYZPointObject(const QString &AGroupName, const QString &AObjectName,
                                                        const QString &ADatasetName, bool ARefresh)
{
    return GetXYZPointObject(AGroupName, false, AObjectName, ADatasetName, ARefresh);
}

TekKvXYZPoints *TFacadeObjectFactory::GetXYZPointObject(const QString &AGroupName, bool AInClusterGroup,
                                                        const QString &AObjectName, const QString &ADatasetName,
                                                        bool ARefresh)
{
    // A cluster group belongs to a model and has no fallback: without it the method returns null.
    // An ordinary group goes through FacadeGroup, which can fall back to the scene's root.
    TekKvObject *owner = nullptr;
    if (AInClusterGroup) {
        if (TekKalvoraManager *m = FacadeManager())
            owner = m->GetKvClusterGroup(AGroupName,
                                         [](TekKvObject *o) { return dynamic_cast<TekKvODVModels *>(o) != nullptr; });
    } else {
        owner = FacadeGroup(AGroupName.isEmpty() ? QStringLiteral("Points") : AGroupName);
    }
    if (!owner)
        return nullptr;
    auto *points = new TekKvXYZPoints(owner);
    // Inserted as the owner's first child, whereas the grid objects below are added with AddChild.
    owner->Insert(0, points);
    points->SetIsNewObject(true);
    points->SetDatasetName(ADatasetName);
    points->SetSilentDisplayName(AObjectName);
    // Without ARefresh the object has its dataset and name but has loaded nothing, and neither the
    // tree nor the profiles know of it yet. A caller that still wants to set properties can do so
    // and refresh once afterwards.
    if (ARefresh) {
        points->UpdateOnline();
        points->RefreshData();
        if (TekKalvoraManager *m = FacadeManager()) {
            m->RefreshTree();
            m->ObjectChanged(points);
            m->UpdateProfiles();
        }
    }
    return points;
}

// Creates a surface for a grid dataset and loads it at once. The dataset, extent and colours are
// set before RefreshData, so the first load already uses them.
TekKvSurface *TFacadeObjectFactory::AddGridObject(const QString &AGroupName, const QString &AObjectName,
                                                  const QString &ADatasetName, const TqmExtent *AExtent,
                                                  const QString &ARemark, const TqmColorScale *AColorScale,
                                                  bool ATopPlot)
{
    TekKvObject *owner = FacadeGroup(AGroupName.isEmpty() ? QStringLiteral("2D Grids") : AGroupName);
    if (!owner)
        return nullptr;
    auto *surface = new TekKvSurface(owner);
    owner->AddChild(surface);
    surface->SetGridDatasetName(ADatasetName);
    surface->SetSilentDisplayName(AObjectName);
    // Without AExtent the surface keeps the graphic extent it was created with.
    if (AExtent)
        surface->GraphicExtent().Assign(AExtent);
    surface->SetRemark(ARemark);
    // A surface always gets a defined scale here: the caller's, as a copy, or the predefined
    // terrain one. Add3DGridObject differs and leaves the grid's own scale when none is given.
    if (AColorScale)
        surface->ColorScale()->Assign(AColorScale);
    else
        surface->ColorScale()->InitPredefined(QStringLiteral("Terrain 0-175 (blue sea)"));
    surface->SurfaceBitmapMode = TekKvSurfaceBitmapMode::sbmColorScale;
    // Shaded where the graphics card has the texture units for it.
    surface->SetShading(KalvoraGlobal() && KalvoraGlobal()->TextureUnits() >= 4);
    surface->UpdateOnline();
    surface->RefreshData();
    surface->SetIsTopPlot(ATopPlot);
    if (TekKalvoraManager *m = FacadeManager()) {
        m->RefreshTree();
        m->ObjectChanged(surface);
    }
    // Runs after the surface is loaded and announced, so that the profiles are redrawn with the
    // new surface in place.
    TObjHandlingUtils::RefreshProfiles();
    return surface;
}

TekKvGrid3D *TFacadeObjectFactory::Add3DGridObject(const QString &AGroupName, const QString &AObjectName,
                                                   const QString &ADatasetName, const QString &ARemark,
                                                   const TqmSymbols *ASymbols, const TqmColorScale *AColorScale,
                                                   bool ALoaded)
{
    TekKvObject *owner = FacadeGroup(AGroupName.isEmpty() ? QStringLiteral("3D Grids") : AGroupName);
    if (!owner)
        return nullptr;
    auto *grid = new TekKvGrid3D(owner);
    owner->AddChild(grid);
    grid->SetGridDatasetName(ADatasetName);
    grid->SetSilentDisplayName(AObjectName);
    grid->SetRemark(ARemark);
    if (ASymbols)
        grid->Symbols()->Assign(ASymbols);
    if (AColorScale)
        grid->ColorScale()->Assign(AColorScale);
    grid->SetNodePointsVisible(false);
    // With ALoaded false the grid is added disabled and its data isn't read, which spares the time
    // for a large grid. GetGrid3D and FillGrid3DList pass over it until it is enabled.
    if (ALoaded) {
        grid->UpdateOnline();
        grid->RefreshData();
    } else {
        grid->SetEnabled(false);
    }
    if (TekKalvoraManager *m = FacadeManager()) {
        m->RefreshTree();
        m->ObjectChanged(grid);
        // The main window's commands follow the new object after this event.
        if (IekKvSceneUi *ui = SceneUi())
            ui->PostCommandStateUpdate();
        m->UpdateProfiles();
    }
    return grid;
}

// Adds a layer for a dataset to the named map. The map is refreshed even when no layer was made,
// and the result is then null.
TekKvMapLayer *TFacadeMapFactory::AddGridMapLayerAsDataset(const QString &AMapName, const QString &ADatasetName,
                                                           const TqmColorScale *AColorScale)
{
    TekKvMap *map = TObjHandlingUtils::GetMap(AMapName);
    if (!map)
        return nullptr;
    TekKvMapLayer *layer = map->CreateLayerDataset(ADatasetName, AColorScale);
    map->RefreshData();
    return layer;
}

TekKvMapLayer *TFacadeMapFactory::AddXYZPointDatesetMapLayerPieChart(const QString &ADatasetName,
                                                                     const QString &AMapName,
                                                                     const QString &ARenderFields,
                                                                     const QString &ALegendTexts,
                                                                     const QString &ALabelField, int ALabelPosition)
{
    TekKvMap *map = TObjHandlingUtils::GetMap(AMapName);
    if (!map)
        return nullptr;
    TekKvMapLayer *layer = map->CreateLayerDataset(ADatasetName);
    if (!layer)
        return nullptr;
    // Charts need a vector layer. For another kind of layer the settings are skipped, but the
    // layer is still added and returned.
    if (TkvGisLayer *gis = layer->GISLayer(); gis && gis->IsVector()) {
        TkvGisParams &p = gis->Params;
        // The given text follows two colons, so "A" becomes "::A". Values and legend use the same
        // form, which keeps their entries in step with the rendered fields.
        p.ChartRender = QStringLiteral("::") + ARenderFields;
        p.ChartValues = p.ChartRender;
        p.ChartLegend = QStringLiteral("::") + ALegendTexts;
        p.ChartShowLegend = true;
        p.LabelField = ALabelField;
        p.LabelColor = QColor(Qt::white);
        // The position is a bit number: 3 gives 1 << 3 = 8. Values outside 0 to 31 give 0, because
        // shifting a 32-bit number by a negative count or by 32 and more is undefined.
        p.LabelPositions = ALabelPosition >= 0 && ALabelPosition < 32 ? 1u << ALabelPosition : 0u;
    }
    layer->RefreshData();
    return layer;
}

TekKvMapLayer *TFacadeMapFactory::AddXYZPointObjectMapLayer(TekKvXYZPoints *APoints, const QString &AMapName,
                                                            int AColorCount, double AMin, double AMax)
{
    TekKvMap *map = TObjHandlingUtils::GetMap(AMapName);
    if (!map || !APoints)
        return nullptr;
    TekKvMapLayer *layer = map->CreateLayerObject(APoints);
    if (!layer)
        return nullptr;
    if (TkvGisLayer *gis = layer->GISLayer(); gis && gis->IsVector()) {
        TkvGisParams &p = gis->Params;
        // The points are coloured by "ValueColor" in AColorCount zones between AMin and AMax, from
        // pale yellow to dark brown. The default colour is a greyer tone, distinct from both ends.
        p.RenderZones = AColorCount;
        p.RenderDefaultColor = QColor(225, 225, 191);
        p.RenderStartColor = QColor(255, 255, 191);
        p.RenderEndColor = QColor(99, 52, 52);
        p.RenderExpression = QStringLiteral("ValueColor");
        p.RenderMin = AMin;
        p.RenderMax = AMax;
        // The palette belongs to the running GUI application; without one a fixed blue takes its
        // place.
        p.MarkerColor = qGuiApp ? QGuiApplication::palette().color(QPalette::Highlight) : QColor(0, 120, 215);
    }
    layer->RefreshData();
    return layer;
}

// Shows a grid file on a map under a given name. Running a theme again replaces its earlier layer,
// so results don't pile up.
TekKvMapLayer *TFacadeMapFactory::AddorReplaceGridMapLayer(const QString &AMapName, const QString &ALayerName,
                                                           const QString &AGridFileName,
                                                           const TqmColorScale *AColorScale)
{
    TekKvMap *map = TObjHandlingUtils::GetMap(AMapName);
    if (!map)
        return nullptr;
    // Counts down because deleting a layer moves those behind it: after deleting index 2, indexes
    // 1 and 0 still mean the same layers. Counting up would skip the one that moves into the gap.
    for (int i = map->Layers()->Count() - 1; i >= 0; --i) {
        TekKvMapLayer *l = map->Layers()->Items(i);
        // Only external layers are replaced. A layer made from a dataset or a scene object stays,
        // even under the same name.
        if (l->MapLayerBase() == TekKvMapLayerBase::mlbExternal && l->GetDisplayName() == ALayerName)
            map->DeleteLayer(l);
    }
    // The grid is coloured by the theme's colour scale.
    TekKvMapLayer *layer = map->CreateLayerExternal(AGridFileName, ALayerName, AColorScale);
    if (!layer)
        return nullptr;
    if (TkvGisLayer *gis = layer->GISLayer())
        gis->Params.Transparency = 50;
    map->RefreshData();
    return layer;
}
