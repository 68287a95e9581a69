/*
 * Keeps a map's layers, its viewer and their saved state in step. The layer list owns the layer
 * wrappers, the map window owns the viewer, and wrappers are matched to viewer items by pointer
 * when either order changes. Layers made from a file, object, dataset or web address take one
 * path: the wrapper is told its source, refreshed, then handed to AddNewLayer, which drops it when
 * it has no drawn layer. View and legend groups are copied from the viewer to the map before
 * saving or refreshing, and put back afterwards from there.
 */
#include "kvMap.h"
#include "kvFenceProfile.h"
#include "kvLog.h"
#include "kvObjectEditors.h"

#include "kvMapLayerGraphic.h"
#include "qmSymbols.h"
#include "kvMapLayerGrid.h"
#include "kvMapLayerVector.h"
#include "kvMapLayerXYZ.h"
#include "kvMapLayerVoxels.h"
#include "kvVoxels.h"
#include "kvGrid3D.h"
#include "kvXYZPoints.h"
#include "qmGrid.h"
#include "kvMapDataSources.h"
#include "kvSurface.h"
#include "kvUserQuestion.h"
#include "qmTatukUtils.h"
#include "qmXMLUtils.h"
#include "kvCacheFile.h"
#include "kvCacheManager.h"
#include "kvClassRegistry.h"
#include "kvObjectEditors.h"
#include "kvFilerEditor.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvWaitCursor.h"

#include "kvGisWeb.h"

#include <cpl_http.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QUrl>

#include <map>

// ---- window factory ------------------------------------------------------------

namespace {

// A map without window: the viewer alone.
class TekKvMapNoWindow : public IekKvMapWindow
{
public:
    // The viewer is a member, so the pointer is good only as long as this window object lives; the
    // map keeps it in FGIS.
    TkvGisViewer *GIS() override { return &FViewer; }
    void Show() override { FVisible = true; }
    void Hide() override { FVisible = false; }
    bool IsVisible() const override { return FVisible; }

private:
    TkvGisViewer FViewer;
    bool FVisible = false;
};

// Sets a flag for the life of the scope.
struct TFlagScope
{
    // The flag ends false whatever it held before, so two scopes on the same flag must not be
    // nested: the inner one would clear it for the rest of the outer one. The destructor also runs
    // when an exception leaves the scope.
    explicit TFlagScope(bool &AFlag) : Flag(AFlag) { Flag = true; }
    ~TFlagScope() { Flag = false; }
    bool &Flag;
};

// Without a filer editor nothing can be loading, so the answer is false.
bool ProjectLoading()
{
    return KalvoraFilerEditor() && KalvoraFilerEditor()->IsLoading();
}

} // namespace

// The constructor asks the object editors for a window under this key; whoever supplies the window
// has to register it under the same one.
QString KvMapWindowKey()
{
    return TekKvObjectEditors::WindowKey(QStringLiteral("TekKvMap"), QStringLiteral("Window"));
}

// ---- layer classes by name ---------------------------------------------------------

namespace {
using LayerFactory = std::function<std::unique_ptr<TekKvMapLayer>(TekKvMap *)>;
// Turns a layer class into a function that makes it for a given map, so that LayerClasses can hold
// differing classes in one table.
template <typename T> LayerFactory Make()
{
    return [](TekKvMap *m) { return std::make_unique<T>(m); };
}
// The names are the ones projects store as ClassName, so changing a string here makes stored
// layers of that class unknown to LoadXML. The table is built at the first call and shared from
// then on.
const std::vector<std::pair<QString, LayerFactory>> &LayerClasses()
{
    // Classes whose subsystems are not part of this build are absent: a project
    // naming them skips those layers like unknown names.
    static const std::vector<std::pair<QString, LayerFactory>> classes = {
        {QStringLiteral("TekKvMapLayerVector"), Make<TekKvMapLayerVector>()},
        {QStringLiteral("TekKvMapLayerVectorSHP"), Make<TekKvMapLayerVectorSHP>()},
        {QStringLiteral("TekKvMapLayerVectorTAB"), Make<TekKvMapLayerVectorTAB>()},
        {QStringLiteral("TekKvMapLayerVectorXYZ"), Make<TekKvMapLayerVectorXYZ>()},
        {QStringLiteral("TekKvMapLayerVectorProfiles"), Make<TekKvMapLayerVectorProfiles>()},
        {QStringLiteral("TekKvMapLayerModelGroup"), Make<TekKvMapLayerModelGroup>()},
        {QStringLiteral("TekKvMapLayerVectorWFS"), Make<TekKvMapLayerVectorWFS>()},
        {QStringLiteral("TekKvMapLayerGraphic"), Make<TekKvMapLayerGraphic>()},
        {QStringLiteral("TekKvMapLayerGraphicBMP"), Make<TekKvMapLayerGraphicBMP>()},
        {QStringLiteral("TekKvMapLayerGraphicJPG"), Make<TekKvMapLayerGraphicJPG>()},
        {QStringLiteral("TekKvMapLayerGraphicTIF"), Make<TekKvMapLayerGraphicTIF>()},
        {QStringLiteral("TekKvMapLayerGraphicECW"), Make<TekKvMapLayerGraphicECW>()},
        {QStringLiteral("TekKvMapLayerGraphicASC"), Make<TekKvMapLayerGraphicASC>()},
        {QStringLiteral("TekKvMapLayerGraphicGRD"), Make<TekKvMapLayerGraphicGRD>()},
        {QStringLiteral("TekKvMapLayerGraphicWMS"), Make<TekKvMapLayerGraphicWMS>()},
        {QStringLiteral("TekKvMapLayerGrid"), Make<TekKvMapLayerGrid>()},
        {QStringLiteral("TekKvMapLayerGrid3D"), Make<TekKvMapLayerGrid3D>()},
        {QStringLiteral("TekKvMapLayerGridTS"), Make<TekKvMapLayerGridTS>()},
        {QStringLiteral("TekKvMapLayerSurface"), Make<TekKvMapLayerSurface>()},
        {QStringLiteral("TekKvMapLayerVoxels"), Make<TekKvMapLayerVoxels>()},
        {QStringLiteral("TekKvMapLayerFreeformLayer"), Make<TekKvMapLayerFreeformLayer>()},
    };
    return classes;
}
} // namespace

// Case does not matter in the name. An unknown name gives null, which LoadXML takes as a reason to
// skip the node.
std::unique_ptr<TekKvMapLayer> CreateKvMapLayerByClassName(const QString &AClassName, TekKvMap *AKvMap)
{
    for (const auto &c : LayerClasses())
        if (c.first.compare(AClassName, Qt::CaseInsensitive) == 0)
            return c.second(AKvMap);
    return nullptr;
}

QStringList KvMapLayerClassNames()
{
    QStringList l;
    for (const auto &c : LayerClasses())
        l << c.first;
    return l;
}

// ---- layer list ---------------------------------------------------------------------

TekKvMapLayers::TekKvMapLayers(TekKvMap *AKvMap) : FKvMap(AKvMap) {}

// The data is unloaded while every wrapper still exists; only then are the wrappers freed.
TekKvMapLayers::~TekKvMapLayers()
{
    UnloadData();
    FItems.clear();
}

// Takes ownership only when the layer is accepted. A null pointer or a wrapper without a drawn
// layer is refused with -1 and stays in the caller's pointer, which then frees it. An accepted
// layer goes to the end of the list and its index is returned.
int TekKvMapLayers::Add(std::unique_ptr<TekKvMapLayer> &KvMapLayer)
{
    if (!KvMapLayer || !KvMapLayer->GISLayer())
        return -1;
    FItems.push_back(std::move(KvMapLayer));
    // Told after the list has changed, so that a window reading the list in this call finds the
    // new layer.
    if (IekKvMapWindow *w = FKvMap->MapWindow())
        w->LayersChanged();
    return Count() - 1;
}

// An index outside the list is ignored, which lets DeleteLayer pass on the -1 that IndexOf gives
// for an unknown layer.
void TekKvMapLayers::Delete(int Index)
{
    if (Index < 0 || Index >= Count())
        return;
    // The map holds the clicked layer as a plain pointer; it must be cleared before erase frees
    // the layer, or it would point to freed memory.
    if (FKvMap->ClickedLayer() == FItems[Index].get())
        FKvMap->SetClickedLayer(nullptr);
    FItems.erase(FItems.begin() + Index);
    if (IekKvMapWindow *w = FKvMap->MapWindow())
        w->LayersChanged();
}

int TekKvMapLayers::IndexOf(const TekKvMapLayer *ALayer) const
{
    for (int i = 0; i < Count(); ++i)
        if (FItems[i].get() == ALayer)
            return i;
    return -1;
}

// Finds the wrapper of a viewer item by comparing pointers. Null is turned away first, since a
// wrapper without a drawn layer would otherwise match it.
TekKvMapLayer *TekKvMapLayers::GetKvMapLayer(const TkvGisLayer *GISLayer) const
{
    if (!GISLayer)
        return nullptr;
    for (const auto &l : FItems)
        if (l->GISLayer() == GISLayer)
            return l.get();
    return nullptr;
}

// Display names need not be unique: the first layer with the name, case ignored, is returned.
TekKvMapLayer *TekKvMapLayers::GetKvMapLayer(const QString &GISLayerName) const
{
    for (const auto &l : FItems)
        if (l->DisplayName().compare(GISLayerName, Qt::CaseInsensitive) == 0)
            return l.get();
    return nullptr;
}

// An object is recognised by class name and display name together, as a layer stores these two
// names for its object. Two objects of different classes may therefore share a display name
// without being mixed up.
bool TekKvMapLayers::ContainsObjectLayer(TekKvObject *AKvObject) const
{
    if (!AKvObject)
        return false;
    for (const auto &l : FItems)
        if (l->MapLayerBase() == TekKvMapLayerBase::mlbObject
            && l->ObjectClassName().compare(AKvObject->ClassName(), Qt::CaseInsensitive) == 0
            && l->ObjectDisplayName().compare(AKvObject->DisplayName(), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Writes a "Layers" node with one "Layer" child per wrapper, in list order, which is the order
// LoadXML builds them in again. Layers without a drawn layer are removed first and so are not
// stored.
void TekKvMapLayers::SaveXML(QDomDocument &XMLDocument, QDomElement MapNode)
{
    DeleteEmptyKvMapLayers();
    if (FKvMap->GIS())
        FKvMap->GIS()->Update();
    QDomElement layers = XMLDocument.createElement(QStringLiteral("Layers"));
    MapNode.appendChild(layers);
    for (const auto &l : FItems) {
        QDomElement node = XMLDocument.createElement(QStringLiteral("Layer"));
        layers.appendChild(node);
        l->SaveXML(XMLDocument, node);
    }
    // Cache files that no layer names are dropped.
    if (TekKvCacheManager *cm = FKvMap->CacheManager()) {
        // Runs backwards because DeleteCacheFile shortens the list; going forwards would skip the
        // entry after each one dropped.
        for (int i = cm->Count() - 1; i >= 0; --i) {
            const QString shortName = cm->Items(i)->FileNameShort();
            bool used = false;
            // Names are compared without regard to case, so a file that differs from a layer's
            // name only in case counts as used.
            for (const auto &l : FItems)
                used = used || l->CacheFileNameShort().compare(shortName, Qt::CaseInsensitive) == 0;
            if (!used)
                cm->DeleteCacheFile(shortName);
        }
    }
}

// Builds the layers from the "Layers" node. A layer that fails is logged, reported and left out,
// and reading goes on with the next node, so one broken source does not cost the others.
void TekKvMapLayers::LoadXML(const QDomDocument &XMLDocument, const QDomElement &MapNode, QChar AXMLDecimalSep)
{
    const QDomElement layers = XMLFindChildNode(MapNode, QStringLiteral("Layers"));
    if (layers.isNull())
        return;
    for (QDomElement node = layers.firstChildElement(); !node.isNull(); node = node.nextSiblingElement()) {
        const QString cls = XMLReadString(node, QStringLiteral("ClassName"), QString());
        std::unique_ptr<TekKvMapLayer> layer = cls.isEmpty() ? nullptr : CreateKvMapLayerByClassName(cls, FKvMap);
        // Nodes without a class name and nodes of an unknown class are passed over without a
        // message.
        if (!layer)
            continue;
        try {
            layer->LoadXML(XMLDocument, node, AXMLDecimalSep);
            // The cache is read before Add, since Add refuses a layer that has no drawn layer by
            // then.
            layer->LoadCache();
            Add(layer); // a refused layer is freed with the pointer
        } catch (const std::exception &e) {
            KvMapLog(
                QStringLiteral("Map %1: layer not loaded: %2").arg(FKvMap->DisplayName(), QString::fromUtf8(e.what())));
            layer.reset();
            AskUser(QString::fromUtf8(e.what()), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel});
        }
    }
    // The drawn layers may have entered the viewer in another order than the stored one, so the
    // viewer is sorted to the list.
    UpdateGISLayerOrder();
    DeleteEmptyKvMapLayers();
}

void TekKvMapLayers::SaveCache()
{
    for (const auto &l : FItems)
        l->SaveCache();
}

// Reloads the online layers in two passes: all are unloaded before the first is loaded again. View
// and groups are stored before and applied after, as the viewer's contents change in between.
// Layers that are offline keep the data they have. The first exception ends the pass; it is logged
// and the result is false.
bool TekKvMapLayers::RefreshData()
{
    // Set for the whole refresh and cleared on each way out, including an exception.
    const TFlagScope refreshing(FRefreshing);
    try {
        if (FKvMap->GIS())
            FKvMap->GIS()->Update();
        // Must come before the unloading: afterwards the viewer no longer describes the view and
        // the groups the user had.
        FKvMap->StoreGISConfig();
        FKvMap->StoreHierarchy();
        // The hourglass until the map is drawn again, also when a layer fails.
        const kv::TWaitCursor wait;
        TekKalvoraGlobal *g = KalvoraGlobal();
        for (const auto &l : FItems)
            if (l->Online()) {
                if (g)
                    g->ShowStatusText(QStringLiteral("Unloading map layer data: ") + l->DisplayName());
                l->UnloadData();
            }
        for (const auto &l : FItems)
            if (l->Online()) {
                if (g)
                    g->ShowStatusText(QStringLiteral("Refreshing map layer data: ") + l->DisplayName());
                l->RefreshData();
            }
        // A layer whose refresh gave nothing to draw is dropped before the ordering, which does
        // nothing at all as long as one such layer is in the list.
        DeleteEmptyKvMapLayers();
        UpdateGISLayerOrder();
        FKvMap->ApplyGISConfig();
        FKvMap->ApplyHierarchy();
        // While the scene extent is being moved the redraw is left out here.
        if (!(g && g->MovingSceneExtent()) && FKvMap->GIS())
            FKvMap->GIS()->Update();
        return true;
    } catch (const std::exception &e) {
        KvMapLog(QStringLiteral("Map %1: refresh failed: %2").arg(FKvMap->DisplayName(), QString::fromUtf8(e.what())));
        return false;
    }
}

void TekKvMapLayers::UnloadData()
{
    for (const auto &l : FItems)
        l->UnloadData();
}

// Goes backwards so that Delete does not shift the entries still to be checked.
void TekKvMapLayers::DeleteEmptyKvMapLayers()
{
    for (int i = Count() - 1; i >= 0; --i)
        if (!FItems[i]->GISLayer())
            Delete(i);
}

// Makes the viewer's order follow the list. Passes repeat until one moves nothing. With the list
// A, B, C and the viewer C, A, B, the first pass moves A from 1 to 0, giving A, C, B, then B from
// 2 to 1, giving A, B, C; the second pass finds nothing to do.
void TekKvMapLayers::UpdateGISLayerOrder()
{
    TkvGisViewer *v = FKvMap->GIS();
    if (!v)
        return;
    // List positions are used as viewer positions, which only works when every wrapper has a drawn
    // layer; otherwise the order is left alone.
    for (const auto &l : FItems)
        if (!l->GISLayer())
            return;
    bool changed = true;
    while (changed) {
        changed = false;
        for (int i = 0; i < Count(); ++i) {
            const int p = v->IndexOf(FItems[i]->GISLayer());
            // A layer that is not in the viewer gives -1 and is skipped, and so is a target
            // position the viewer does not have.
            if (p >= 0 && p != i && i < v->ItemCount()) {
                v->Move(p, i);
                changed = true;
            }
        }
    }
    v->Update();
}

// Copies the collapsed state from the drawn layers to the wrappers.
void TekKvMapLayers::UpdateCollapsed()
{
    for (const auto &l : FItems)
        if (l->GISLayer())
            l->SetCollapsed(l->GISLayer()->Collapsed);
}

// The reverse of UpdateGISLayerOrder: the list follows the viewer. With the list A, B, C and the
// viewer B, C, A, layer A is found at 2, taken out and put in at 2, which gives B, C, A; the next
// pass changes nothing.
void TekKvMapLayers::UpdateLayerOrderFromGIS()
{
    TkvGisViewer *v = FKvMap->GIS();
    if (!v)
        return;
    bool changed = true;
    // Limits the passes, as wrappers without a drawn layer or extra viewer items can keep
    // positions from ever matching. Three layers allow ten passes.
    int guard = Count() * Count() + 1;
    while (changed && guard-- > 0) {
        changed = false;
        for (int i = 0; i < Count(); ++i) {
            if (!FItems[i]->GISLayer())
                continue;
            const int p = v->IndexOf(FItems[i]->GISLayer());
            // The viewer may hold more items than the list, so a position beyond the list is
            // skipped. The bound also keeps the insert valid: after the erase the list has Count()
            // entries, and p is at most that number.
            if (p >= 0 && p != i && p < Count()) {
                auto item = std::move(FItems[i]);
                FItems.erase(FItems.begin() + i);
                FItems.insert(FItems.begin() + p, std::move(item));
                changed = true;
            }
        }
    }
}

void TekKvMapLayers::UpdateDisplayNamesFromGIS()
{
    for (const auto &l : FItems)
        l->UdateDisplayNameFromGIS();
}

void TekKvMapLayers::ObjectNameChanged(TekKvObject *AKvObject, const QString &AOldName, const QString &ANewName)
{
    for (const auto &l : FItems)
        l->ObjectNameChanged(AKvObject, AOldName, ANewName);
}

void TekKvMapLayers::ObjectChanged(TekKvObject *AKvObject)
{
    // Runs backwards and checks the index again on each turn, because a layer's reaction may
    // remove layers from this list.
    for (int i = Count() - 1; i >= 0; --i)
        if (i < Count())
            FItems[static_cast<std::size_t>(i)]->ObjectChanged(AKvObject);
}

// Moves each layer that shows this 3D grid to the slice for the elevation. Only layers based on
// the object itself are meant; a 3D grid layer from a dataset is passed over.
void TekKvMapLayers::SetLayerGrid3DElevation(TekKvGrid3D *AKvGrid3D, double AElevation)
{
    if (!AKvGrid3D || !AKvGrid3D->Grid())
        return;
    TGrid *grid = AKvGrid3D->Grid();
    for (int i = 0; i < Count(); ++i) {
        auto *layer = dynamic_cast<TekKvMapLayerGrid3D *>(Items(i));
        if (!layer || layer->MapLayerBase() != TekKvMapLayerBase::mlbObject || layer->KvGrid3D() != AKvGrid3D)
            continue;
        // Limits the slice to the grid's nodes: with 10 nodes in Z, a result of 12 becomes 9 and
        // -1 becomes 0. The inner max keeps the upper limit from falling below the lower one when
        // there are no nodes, which std::clamp does not allow.
        const int slice = std::clamp(grid->GetValueLayer(AElevation), 0, std::max(0, grid->NumNodesZ() - 1));
        // A layer already at the slice is left alone, so moving the elevation within one slice
        // does not rebuild it.
        if (slice != layer->GridSlice()) {
            layer->SetGridSlice(slice);
            layer->ObjectChanged(AKvGrid3D);
        }
    }
}

void TekKvMapLayers::DoGISMouseInsertPoint(double Easting, double Northing)
{
    for (int i = 0; i < Count(); ++i)
        if (auto *layer = dynamic_cast<TekKvMapLayerVectorXYZ *>(Items(i)))
            layer->DoGISMouseInsertPoint(Easting, Northing);
}

// Passes a press to every layer, whichever of them it hits.
void TekKvMapLayers::GISMouseDown(int Button, int Shift, int X, int Y, double Easting, double Northing)
{
    // Cleared before the layers see the press, so that the layer clicked by an earlier press does
    // not remain as the answer to this one.
    if (FKvMap)
        FKvMap->SetClickedLayer(nullptr);
    for (int i = 0; i < Count(); ++i)
        Items(i)->GISMouseDown(Button, Shift, X, Y, Easting, Northing);
}

void TekKvMapLayers::GISMouseMove(int Shift, int X, int Y, double Easting, double Northing)
{
    for (int i = 0; i < Count(); ++i)
        Items(i)->GISMouseMove(Shift, X, Y, Easting, Northing);
}

void TekKvMapLayers::GISMouseUp(int Button, int Shift, int X, int Y, double Easting, double Northing)
{
    for (int i = 0; i < Count(); ++i)
        Items(i)->GISMouseUp(Button, Shift, X, Y, Easting, Northing);
}

// Returns the sum of what the layers report, so an object shown by two layers can count twice.
int TekKvMapLayers::GISMouseSelectBox(int Button, int Shift, int X, int Y, const TkvGisExtent &Extent)
{
    int n = 0;
    for (int i = 0; i < Count(); ++i)
        n += Items(i)->GISMouseSelectBox(Button, Shift, X, Y, Extent);
    return n;
}

void TekKvMapLayers::GISMouseSelectCircle(int Button, int Shift, int X, int Y, const TkvGisPoint &Center, double Radius)
{
    for (int i = 0; i < Count(); ++i)
        Items(i)->GISMouseSelectCircle(Button, Shift, X, Y, Center, Radius);
}

// Removes the layer that shows the object while the object still exists, then tells the remaining
// layers, which may use it in other ways. The object is recognised by its two names, as in
// ContainsObjectLayer.
void TekKvMapLayers::ObjectDeleting(TekKvObject *AKvObject)
{
    if (!AKvObject)
        return;
    for (int i = 0; i < Count(); ++i) {
        TekKvMapLayer *l = FItems[i].get();
        if (l->MapLayerBase() == TekKvMapLayerBase::mlbObject
            && l->ObjectDisplayName().compare(AKvObject->DisplayName(), Qt::CaseInsensitive) == 0
            && l->ObjectClassName().compare(AKvObject->ClassName(), Qt::CaseInsensitive) == 0) {
            Delete(i);
            // The tree is refreshed after the layer has left the list, so that it is not listed
            // there again.
            if (TekKalvoraGlobal *g = KalvoraGlobal())
                if (TekKalvoraManager *m = g->KalvoraManager())
                    m->RefreshTree();
            // Delete has shifted the indexes and freed l, so the loop ends here.
            break;
        }
    }
    for (const auto &l : FItems)
        l->ObjectDeleting(AKvObject);
}

// ---- map object ----------------------------------------------------------------------

TekKvMap::TekKvMap(TComponent *AOwner) : TekKvObject(AOwner)
{
    // The config, the layer list and the extent history are made before the window, because the
    // window's maker is given this map and may ask for them. After the constructor FMapWindow is
    // set in either case: to the registered window, or to the one that has a viewer alone.
    FObjectType = TekKvObjectType::otMap;
    FImageIndex = 33;
    FDisplayName = QStringLiteral("New Map");
    SetFPSCollect(false);
    FGISConfig = std::make_unique<TekGISConfig>();
    FLayers = std::make_unique<TekKvMapLayers>(this);
    FExtentHistory = std::make_unique<TqmExtentHistory>();
    if (QObject *window = KvObjectEditors().Create(KvMapWindowKey(), this)) {
        // The map takes over the window through its interface. An object that does not offer the
        // interface leaves the pointer null and is deleted below, since nobody else would free it.
        FMapWindow.reset(dynamic_cast<IekKvMapWindow *>(window));
        if (!FMapWindow) {
            WriteLog(QStringLiteral("The map window made is not a map window; the map has the viewer alone"));
            delete window;
        }
    }
    if (!FMapWindow)
        FMapWindow = std::make_unique<TekKvMapNoWindow>();
    // Borrowed, not owned: the viewer belongs to the window and ends with FMapWindow.
    FGIS = FMapWindow->GIS();
    FMapWindow->SetShowScale(false);
}

// Offers the map's point layers as parts that can be associated. The list gets plain pointers that
// are valid only while the layers remain in the map.
void TekKvMap::GetAssociableParts(std::vector<IekKvAssociable *> &AList)
{
    if (!FLayers)
        return;
    for (int i = 0; i < FLayers->Count(); ++i)
        if (auto *l = dynamic_cast<TekKvMapLayerVectorXYZ *>(FLayers->Items(i)))
            AList.push_back(l);
}

TekKvMap::~TekKvMap()
{
    // An exception leaving a destructor would end the program, so a failure to close the editor is
    // logged and the teardown goes on.
    try {
        CloseEditor();
    } catch (const std::exception &e) {
        KvMapLog(
            QStringLiteral("Map %1: closing the editor failed: %2").arg(FDisplayName, QString::fromUtf8(e.what())));
    }
    // The viewer has only a plain pointer to the placeholder, so it must be taken out there before
    // it is freed.
    if (FDummyLayer && FGIS)
        FGIS->Remove(FDummyLayer.get());
    FDummyLayer.reset();
    FLayers.reset(); // layers unload from the viewer first
    FMapWindow.reset();
}

bool TekKvMap::ShowScale() const
{
    return FMapWindow && FMapWindow->ShowScale();
}

void TekKvMap::SetShowScale(bool v)
{
    if (FMapWindow)
        FMapWindow->SetShowScale(v);
}

// Changes the stored config alone. The viewer gets the value at the next ApplyGISConfig, and a
// StoreGISConfig in between replaces it with the viewer's own.
void TekKvMap::SetEPSG(int Value)
{
    if (FGISConfig)
        FGISConfig->SetEPSG(Value);
}

// Copies zoom, centre and coordinate system from the viewer to the config, the counterpart of
// ApplyGISConfig.
void TekKvMap::StoreGISConfig()
{
    if (!FGIS)
        return;
    FGISConfig->SetZoom(FGIS->Zoom());
    FGISConfig->SetCenterX(FGIS->Center().X);
    FGISConfig->SetCenterY(FGIS->Center().Y);
    FGISConfig->SetEPSG(FGIS->Epsg());
}

void TekKvMap::ApplyGISConfig()
{
    if (!FGIS)
        return;
    FGIS->SetEpsg(FGISConfig->EPSG());
    // A zoom of 0 stands for "no view stored yet", as in a map that was never shown; the whole
    // extent is shown then.
    if (FGISConfig->Zoom() != 0) {
        FGIS->SetZoom(FGISConfig->Zoom());
        FGIS->SetCenter({FGISConfig->CenterX(), FGISConfig->CenterY()});
    } else {
        FGIS->FullExtent();
    }
}

// Keeps the legend groups as text. When that fails the text is emptied, and the next
// ApplyHierarchy puts all legend layers into the group "Other".
void TekKvMap::StoreHierarchy()
{
    try {
        FHierarchy = FGIS ? FGIS->HierarchyToText() : QString();
    } catch (const std::exception &e) {
        KvMapLog(QStringLiteral("Map %1: legend groups not stored: %2").arg(FDisplayName, QString::fromUtf8(e.what())));
        FHierarchy.clear();
    }
}

// Rebuilds the groups from the stored text. They are cleared first so that groups made since then
// do not remain, and layers the text does not name are collected at the end.
void TekKvMap::ApplyHierarchy()
{
    if (!FGIS)
        return;
    FGIS->Groups.clear();
    if (!FHierarchy.isEmpty())
        FGIS->HierarchyFromText(FHierarchy);
    Hierarchy_AddOtherLayers();
}

// Gives each legend layer that no group names a place in the group "Other", so none is missing
// from the legend. Calling it again adds nothing, because the layers are found in a group by then.
void TekKvMap::Hierarchy_AddOtherLayers()
{
    if (!FGIS)
        return;
    for (int i = 0; i < FGIS->ItemCount(); ++i) {
        if (FGIS->Item(i)->HideFromLegend)
            continue; // the placeholder layer
        const QString name = FGIS->Item(i)->Name;
        bool grouped = false;
        for (const auto &g : FGIS->Groups)
            grouped = grouped || g.Layers.contains(name, Qt::CaseInsensitive);
        if (grouped)
            continue;
        TkvGisHierarchyGroup *other = FGIS->FindGroup(QStringLiteral("Other"));
        // The group is made only when the first ungrouped layer turns up, so a fully grouped map
        // gets no empty "Other".
        if (!other) {
            FGIS->Groups.push_back({QStringLiteral("Other"), false, {}});
            other = &FGIS->Groups.back();
        }
        other->Layers << name;
    }
}

// Gives the name of the first group that lists the layer, or an empty string when there is none.
// Groups hold layer names, not pointers.
QString TekKvMap::Hierarchy_GetGroup(const TkvGisLayer *ALayer)
{
    if (!FGIS || !ALayer)
        return {};
    for (const auto &g : FGIS->Groups)
        if (g.Layers.contains(ALayer->Name, Qt::CaseInsensitive))
            return g.Name;
    return {};
}

// The position counts within the layer's own group, not over the whole legend; -1 when no group
// lists it.
int TekKvMap::Hierarchy_GetIndex(const TkvGisLayer *ALayer)
{
    if (!FGIS || !ALayer)
        return -1;
    for (const auto &g : FGIS->Groups) {
        const int i = g.Layers.indexOf(ALayer->Name);
        if (i >= 0)
            return i;
    }
    return -1;
}

// Shows or hides the map together with its view state. While a project loads the value is only
// kept in FTmpVisible, since the layers are not complete yet; AfterLoadProject applies it.
void TekKvMap::SetVisible(bool Value)
{
    if (ProjectLoading()) {
        FTmpVisible = Value;
        return;
    }
    TekKvObject::SetVisible(Value);
    if (Value) {
        // A hidden map remembers that it is visible but opens no window; SetHidden(false) does
        // that later.
        if (Hidden())
            return;
        FMapWindow->SetCaption(DisplayName());
        FMapWindow->Show();
        if (FMapWindow->IsMinimized())
            FMapWindow->Restore();
        // Applied after the window is shown and restored from its minimized state.
        ApplyGISConfig();
        ApplyHierarchy();
        // Runs once in a map's life: a new map gets its window place and the full extent, which
        // overrides the view applied just above.
        if (IsNewObject()) {
            FMapWindow->PlaceCentered(500, 400);
            FMapWindow->UpdateMapControls();
            SetIsNewObject(false);
            FGIS->FullExtent();
        }
        UpdateDummyLayer();
    } else {
        // View and groups are taken from the viewer before the editor and the window go away.
        StoreGISConfig();
        StoreHierarchy();
        CloseEditor();
        // When the window itself asked for this through MapWindowBeforeClose it is closing
        // already, so it is not hidden a second time.
        if (!FMapFormClosing && FMapWindow->IsVisible())
            FMapWindow->Hide();
    }
}

// Turns the closing of the window into hiding the map: the map and its layers stay in the project.
// The flag tells SetVisible that the window is already on its way out.
void TekKvMap::MapWindowBeforeClose()
{
    const TFlagScope closing(FMapFormClosing);
    SetVisible(false);
    TekKalvoraGlobal *g = KalvoraGlobal();
    // During shutdown the tree is not refreshed any more.
    if (g && !g->IsShuttingDown())
        if (TekKalvoraManager *m = g->KalvoraManager())
            m->RefreshTree();
}

void TekKvMap::SetDisplayName(const QString &Value)
{
    TekKvObject::SetDisplayName(Value);
    if (FMapWindow)
        FMapWindow->SetCaption(DisplayName());
}

// Hiding closes the window without changing Visible(), so showing the map again restores it only
// when it was visible before. During project loading the window stays closed; AfterLoadProject
// decides on it.
void TekKvMap::SetHidden(bool Value)
{
    TekKvObject::SetHidden(Value);
    if (!FMapWindow)
        return;
    if (Value) {
        // The property form goes with the map.
        CloseEditor();
        FMapWindow->Hide();
    } else if (Visible() && !ProjectLoading()) {
        FMapWindow->Show();
        if (FMapWindow->IsMinimized())
            FMapWindow->Restore();
        ApplyGISConfig();
        ApplyHierarchy();
    }
}

// Stores the map's settings, view, legend groups, layers and graticules. The element names are
// those LoadXML reads.
void TekKvMap::SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode)
{
    TekKvObject::SaveXML(XMLDocument, ObjectNode);
    XMLWriteFloatDecimals(ObjectNode, QStringLiteral("CamerasScale"), FCamerasScale, 2);
    XMLWriteBool(ObjectNode, QStringLiteral("CamerasMoveOnClick"), FCamerasMoveOnClick);
    XMLWriteBool(ObjectNode, QStringLiteral("CamerasAnimate"), FCamerasAnimate);
    XMLWriteBool(ObjectNode, QStringLiteral("CamerasVisible"), FCamerasVisible);
    XMLWriteFloatDecimals(ObjectNode, QStringLiteral("LightSourcesScale"), FLightSourcesScale, 2);
    XMLWriteBool(ObjectNode, QStringLiteral("LightSourcesVisible"), FLightSourcesVisible);
    XMLWriteBool(ObjectNode, QStringLiteral("ShowScale"), ShowScale());
    XMLWriteBool(ObjectNode, QStringLiteral("ShowToolbars"), FMapWindow->ShowToolbars());
    // A hidden map's viewer may not hold its stored state: only a shown map stores it again.
    if (Visible()) {
        StoreGISConfig();
        StoreHierarchy();
    }
    QDomElement config = XMLDocument.createElement(QStringLiteral("Config"));
    ObjectNode.appendChild(config);
    // The zoom needs its 10 decimals: a small factor such as 0.00012 written with 2 would become
    // 0, which ApplyGISConfig takes for "no view stored".
    XMLWriteFloatDecimals(config, QStringLiteral("Zoom"), FGISConfig->Zoom(), 10);
    XMLWriteFloatDecimals(config, QStringLiteral("CenterX"), FGISConfig->CenterX(), 2);
    XMLWriteFloatDecimals(config, QStringLiteral("CenterY"), FGISConfig->CenterY(), 2);
    XMLWriteInteger(config, QStringLiteral("EPSG"), FGISConfig->EPSG());
    XMLWriteString(ObjectNode, QStringLiteral("Hierarchy"), FHierarchy);
    FLayers->SaveXML(XMLDocument, ObjectNode);
    // Written after the layers, so that a cache number taken while they are stored is included.
    XMLWriteInteger(ObjectNode, QStringLiteral("CacheFileCounter"), FCacheFileCounter);
    XMLWriteBool(ObjectNode, QStringLiteral("ZoomSyncJoin"), FZoomSyncJoin);
    FMapGraticules->SaveXML(XMLDocument, ObjectNode);
}

// Reads what SaveXML wrote; most elements that are absent leave the present value. The view and
// the groups only go into the map's fields here, and the viewer gets them in AfterLoadProject,
// when all objects exist.
void TekKvMap::LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode)
{
    TekKvObject::LoadXML(XMLDocument, ObjectNode);
    const QChar sep = XMLDecimalSep();
    FCamerasScale = XMLReadFloat(ObjectNode, QStringLiteral("CamerasScale"), FCamerasScale, sep);
    FCamerasMoveOnClick = XMLReadBool(ObjectNode, QStringLiteral("CamerasMoveOnClick"), FCamerasMoveOnClick);
    FCamerasAnimate = XMLReadBool(ObjectNode, QStringLiteral("CamerasAnimate"), FCamerasAnimate);
    FCamerasVisible = XMLReadBool(ObjectNode, QStringLiteral("CamerasVisible"), FCamerasVisible);
    FLightSourcesScale = XMLReadFloat(ObjectNode, QStringLiteral("LightSourcesScale"), FLightSourcesScale, sep);
    FLightSourcesVisible = XMLReadBool(ObjectNode, QStringLiteral("LightSourcesVisible"), FLightSourcesVisible);
    FCacheFileCounter = XMLReadInteger(ObjectNode, QStringLiteral("CacheFileCounter"), FCacheFileCounter);
    SetShowScale(XMLReadBool(ObjectNode, QStringLiteral("ShowScale"), ShowScale()));
    // An absent element means toolbars are shown, whatever the window has at the moment.
    FMapWindow->SetShowToolbars(XMLReadBool(ObjectNode, QStringLiteral("ShowToolbars"), true));
    // The map's coordinate system must be known before layers transform into it.
    const QDomElement config = XMLFindChildNode(ObjectNode, QStringLiteral("Config"));
    if (!config.isNull())
        FGIS->SetEpsg(XMLReadInteger(config, QStringLiteral("EPSG"), FGISConfig->EPSG()));
    FLayers->LoadXML(XMLDocument, ObjectNode, sep);
    // Read after the layers, so that the stored view is what remains in the config if adding them
    // touched it.
    if (!config.isNull()) {
        FGISConfig->SetZoom(XMLReadFloat(config, QStringLiteral("Zoom"), FGISConfig->Zoom(), sep));
        FGISConfig->SetCenterX(XMLReadFloat(config, QStringLiteral("CenterX"), FGISConfig->CenterX(), sep));
        FGISConfig->SetCenterY(XMLReadFloat(config, QStringLiteral("CenterY"), FGISConfig->CenterY(), sep));
        FGISConfig->SetEPSG(XMLReadInteger(config, QStringLiteral("EPSG"), FGISConfig->EPSG()));
    }
    FHierarchy = XMLReadString(ObjectNode, QStringLiteral("Hierarchy"), FHierarchy);
    // These three are read for old projects only; SaveXML does not write them. AfterLoadProject
    // uses them once to set up a surface.
    FOldExpSurfaceName = XMLReadString(ObjectNode, QStringLiteral("ExpSurfaceName"), QString());
    FOldExpAutoExport = XMLReadBool(ObjectNode, QStringLiteral("ExpAutoExport"), false);
    FOldExpAutoExportActive = XMLReadBool(ObjectNode, QStringLiteral("ExpAutoExportActive"), false);
    FZoomSyncJoin = XMLReadBool(ObjectNode, QStringLiteral("ZoomSyncJoin"), true);
    FMapGraticules->LoadXML(XMLDocument, ObjectNode, sep);
}

void TekKvMap::SaveCache()
{
    TekKvObject::SaveCache();
    FLayers->SaveCache();
}

// Finishes the map once the whole project is read and layers can find the objects they name: view,
// order, groups, object types and layer data, then the placeholder, and visibility last.
void TekKvMap::AfterLoadProject()
{
    TekKvObject::AfterLoadProject();
    ApplyGISConfig();
    FLayers->UpdateGISLayerOrder();
    UpdateMapControls();
    ApplyHierarchy();
    for (int i = 0; i < FLayers->Count(); ++i) {
        TekKvMapLayer *l = FLayers->Items(i);
        if (l->MapLayerBase() != TekKvMapLayerBase::mlbObject)
            continue;
        // A layer can have been stored with another type than its object has now; the object's
        // type wins. A layer whose object is not found keeps its own.
        if (TekKvObject *o = l->FindKvObject())
            if (o->ObjectType() != l->ObjectType())
                l->SetObjectType(o->ObjectType());
    }
    for (int i = 0; i < FLayers->Count(); ++i) {
        TekKvMapLayer *l = FLayers->Items(i);
        const bool vectorDataset =
            l->MapLayerBase() == TekKvMapLayerBase::mlbDataset && dynamic_cast<TekKvMapLayerVector *>(l) != nullptr;
        // Refreshes object layers and vector layers of datasets. The others, such as external
        // files or dataset grids, stay as LoadXML left them.
        if (l->MapLayerBase() != TekKvMapLayerBase::mlbObject && !vectorDataset)
            continue;
        // Caught for each layer, so that one failing source leaves the remaining layers refreshed
        // and the map usable.
        try {
            l->RefreshData();
        } catch (const std::exception &e) {
            KvMapLog(QStringLiteral("Map %1: layer %2 not refreshed: %3")
                         .arg(FDisplayName, l->DisplayName(), QString::fromUtf8(e.what())));
        }
    }
    UpdateDummyLayer();
    // Projects before container version 8 kept the automatic export of the
    // map to a surface in the map; the surface now takes its texture from it.
    TfKalvoraFilerEditor *filer = KalvoraFilerEditor();
    // All conditions must hold: an old container, a surface name, and the export both set and
    // active. The lookup accepts surfaces only, so another object with the same name is not taken.
    if (filer && filer->KvMODVersionRead() < 8 && !FOldExpSurfaceName.isEmpty() && FOldExpAutoExport
        && FOldExpAutoExportActive) {
        if (auto *surface = dynamic_cast<TekKvSurface *>(TekKalvoraManager::GetKvObject(
                FOldExpSurfaceName, [](TekKvObject *o) { return dynamic_cast<TekKvSurface *>(o) != nullptr; }))) {
            surface->SurfaceBitmapMode = TekKvSurfaceBitmapMode::sbmMap;
            surface->FromMapName = FDisplayName;
        }
    }
    // Applies the visibility that was kept back during loading. SetVisible acts on it only when
    // the filer no longer reports loading; until then it just keeps the value again.
    SetVisible(FTmpVisible);
}

// The clone has a window and viewer of its own, so the view in its config must be put into them
// before the window is shown.
void TekKvMap::AfterClone(TekKvObject *AClonedFrom)
{
    TekKvObject::AfterClone(AClonedFrom);
    FGIS->SetCenter({FGISConfig->CenterX(), FGISConfig->CenterY()});
    FGIS->SetZoom(FGISConfig->Zoom());
    ApplyGISConfig();
    FMapWindow->UpdateMapControls();
    FMapWindow->Show();
    FMapWindow->SetCaption(DisplayName());
}

void TekKvMap::TreeNodeMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TekKvObject::TreeNodeMouseDown(Button, Shift, X, Y);
    if (Visible() && Button == Qt::LeftButton)
        FMapWindow->BringToFront();
}

// The layers are refreshed only when the base class agrees; the result is false if either of them
// fails.
bool TekKvMap::RefreshData()
{
    if (!TekKvObject::RefreshData())
        return false;
    return FLayers->RefreshData();
}

// Derives the map's state and colour from its layers: red and offline as soon as one layer is
// offline, blue when all are online but at least one source was found locally, no colour
// otherwise. A map without layers is online.
void TekKvMap::UpdateOnline()
{
    TekKvObject::UpdateOnline();
    FOnline = true;
    FOnlineColor = QColor();
    bool anyLocal = false;
    for (int i = 0; i < FLayers->Count(); ++i) {
        TekKvMapLayer *l = FLayers->Items(i);
        if (!l->Online()) {
            FOnline = false;
            FOnlineColor = QColor(Qt::red);
            // One offline layer settles it; local sources no longer matter then.
            return;
        }
        anyLocal = anyLocal || l->SourceFoundLocal();
    }
    if (anyLocal)
        FOnlineColor = QColor(Qt::blue);
}

// A map has no extent of its own: it takes the scene's, and is cleared when the scene has no
// usable one in plan.
void TekKvMap::UpdateExtentObject()
{
    TekKvObject::UpdateExtentObject();
    TqmExtent *e = ExtentObject();
    if (!e)
        return;
    e->Assign(&ProjectSettings()->SceneExtent());
    if (!e->Populated2D())
        e->Clear();
}

void TekKvMap::ObjectNameChanged(TekKvObject *AKvObject, const QString &AOldName, const QString &ANewName)
{
    TekKvObject::ObjectNameChanged(AKvObject, AOldName, ANewName);
    FLayers->ObjectNameChanged(AKvObject, AOldName, ANewName);
}

void TekKvMap::ObjectChanged(TekKvObject *AKvObject)
{
    TekKvObject::ObjectChanged(AKvObject);
    FLayers->ObjectChanged(AKvObject);
}

namespace {
// Calls AFunc for each layer that is an L or derives from it. The count is read on each turn, so
// AFunc may append layers.
template <class L, class F> void ForEachLayer(TekKvMapLayers *ALayers, F AFunc)
{
    for (int i = 0; i < ALayers->Count(); ++i)
        if (auto *l = dynamic_cast<L *>(ALayers->Items(i)))
            AFunc(l);
}
} // namespace

void TekKvMap::EditorStarting(TekKvObject *AEditedObject)
{
    // Layers from datasets or files do not show an object, so the start of an editor does not
    // concern them.
    ForEachLayer<TekKvMapLayerVectorXYZ>(FLayers.get(), [&](TekKvMapLayerVectorXYZ *l) {
        if (l->MapLayerBase() == TekKvMapLayerBase::mlbObject)
            l->EditorStarting(AEditedObject);
    });
}

// The notices about points go to every point layer without checking whose points it shows; each
// layer gets APoints to decide that by itself.
void TekKvMap::XYZPointAdded(TekKvXYZPoints *APoints, int AIndex)
{
    ForEachLayer<TekKvMapLayerVectorXYZ>(FLayers.get(),
                                         [&](TekKvMapLayerVectorXYZ *l) { l->XYZPointAdded(APoints, AIndex); });
}

void TekKvMap::XYZPointChanged(TekKvXYZPoints *APoints, int AIndex)
{
    ForEachLayer<TekKvMapLayerVectorXYZ>(FLayers.get(),
                                         [&](TekKvMapLayerVectorXYZ *l) { l->XYZPointChanged(APoints, AIndex); });
}

// A deleted point is named by its ID text, not by an index as in the other notices.
void TekKvMap::XYZPointDeleted(TekKvXYZPoints *APoints, const QString &AIDStr)
{
    ForEachLayer<TekKvMapLayerVectorXYZ>(FLayers.get(),
                                         [&](TekKvMapLayerVectorXYZ *l) { l->XYZPointDeleted(APoints, AIDStr); });
}

void TekKvMap::XYZSelectionChanged(TekKvXYZPoints *APoints)
{
    ForEachLayer<TekKvMapLayerVectorXYZ>(FLayers.get(),
                                         [&](TekKvMapLayerVectorXYZ *l) { l->XYZSelectionChanged(APoints); });
}

void TekKvMap::VoxelSelectionChanged(TekKvVoxels *)
{
    // Every voxel layer, whichever model the notice concerns.
    ForEachLayer<TekKvMapLayerVoxels>(FLayers.get(), [](TekKvMapLayerVoxels *l) { l->SetGISLayerVoxels(); });
    // One redraw for all voxel layers, after the last has been set.
    if (FGIS)
        FGIS->Update();
}

void TekKvMap::ObjectDeleting(TekKvObject *AKvObject)
{
    TekKvObject::ObjectDeleting(AKvObject);
    // The map's own deletion is not passed on to its layers; the destructor takes care of them.
    if (AKvObject != this)
        FLayers->ObjectDeleting(AKvObject);
}

// Adds one entry per dataset layer, so a dataset shown by two layers appears twice.
void TekKvMap::GetUsedDatasets(QStringList &AList)
{
    TekKvObject::GetUsedDatasets(AList);
    for (int i = 0; i < FLayers->Count(); ++i) {
        TekKvMapLayer *l = FLayers->Items(i);
        if (l->MapLayerBase() == TekKvMapLayerBase::mlbDataset && !l->DatasetName().isEmpty())
            AList << l->DatasetName();
    }
}

// Dataset names are compared exactly, including case, unlike the names of objects and files in
// this map.
void TekKvMap::ReloadDataset(const QString &ADatasetName)
{
    for (int i = 0; i < FLayers->Count(); ++i) {
        TekKvMapLayer *l = FLayers->Items(i);
        if (l->MapLayerBase() == TekKvMapLayerBase::mlbDataset && l->DatasetName() == ADatasetName)
            l->RefreshData();
    }
}

void TekKvMap::ReloadDatasets()
{
    for (int i = 0; i < FLayers->Count(); ++i)
        if (FLayers->Items(i)->MapLayerBase() == TekKvMapLayerBase::mlbDataset)
            FLayers->Items(i)->RefreshData();
}

// Only the reference is changed: the layer's display name stays, and its data is not loaded again.
void TekKvMap::RenameDataset(const QString &AOldDatasetName, const QString &ANewDatasetName)
{
    TekKvObject::RenameDataset(AOldDatasetName, ANewDatasetName);
    for (int i = 0; i < FLayers->Count(); ++i) {
        TekKvMapLayer *l = FLayers->Items(i);
        if (l->MapLayerBase() == TekKvMapLayerBase::mlbDataset && l->DatasetName() == AOldDatasetName)
            l->SetDatasetName(ANewDatasetName);
    }
}

// The base class is asked first, since the map can use a dataset without showing it in a layer.
bool TekKvMap::UsesDataset(const QString &ADatasetName)
{
    if (TekKvObject::UsesDataset(ADatasetName))
        return true;
    for (int i = 0; i < FLayers->Count(); ++i) {
        TekKvMapLayer *l = FLayers->Items(i);
        if (l->MapLayerBase() == TekKvMapLayerBase::mlbDataset && l->DatasetName() == ADatasetName)
            return true;
    }
    return false;
}

void TekKvMap::DrawExtentObject(const TqmExtent *AExtent)
{
    if (FMapWindow)
        FMapWindow->DrawExtentObject(AExtent);
}

void TekKvMap::DrawExtentSource(const TqmExtent *AExtent)
{
    if (FMapWindow)
        FMapWindow->DrawExtentSource(AExtent);
}

// Shows the extent with a margin and adds it to the extent history. Null is ignored.
void TekKvMap::ZoomToExtent(const TqmExtent *AExtent)
{
    if (!AExtent || !FGIS)
        return;
    TkvGisExtent e{AExtent->MinX(), AExtent->MinY(), AExtent->MaxX(), AExtent->MaxY()};
    // Widened by 2.5 % of its width and height on each side, it fills 95 % of
    // the window: the viewer fits the widened extent scaled by 1 / 0.95.
    const double cx = (e.XMin + e.XMax) / 2, cy = (e.YMin + e.YMax) / 2;
    // Half sizes around the centre: a width of 100 gives 100 * 1.05 / 0.95 / 2 = 55.26 to each
    // side, about 110.5 in all.
    const double hw = e.Width() * 1.05 / 0.95 / 2, hh = e.Height() * 1.05 / 0.95 / 2;
    e = {cx - hw, cy - hh, cx + hw, cy + hh};
    FGIS->SetVisibleExtent(e);
    // The arguments stand in another order here: both X values first, then both Y values, while
    // TkvGisExtent takes the minimum corner and then the maximum corner.
    FExtentHistory->Add(new TqmExtent(e.XMin, e.XMax, e.YMin, e.YMax));
}

void TekKvMap::ZoomToSceneExtent()
{
    ZoomToExtent(&ProjectSettings()->SceneExtent());
}

// Gives a map without layers something to span the scene with, so that it can be zoomed and used.
// Called whenever layers come or go: the placeholder is taken out each time and made again only if
// the viewer is empty without it.
void TekKvMap::UpdateDummyLayer()
{
    // Taken out first, or it would count in ItemCount() below and the viewer would never look
    // empty.
    if (FDummyLayer) {
        if (FGIS)
            FGIS->Remove(FDummyLayer.get());
        FDummyLayer.reset();
    }
    if (!FGIS || ProjectLoading() || FGIS->ItemCount() > 0 || !ProjectSettings())
        return;
    const TqmExtent &scene = ProjectSettings()->SceneExtent();
    // Written as "not greater than zero" so that a NaN size is turned away as well.
    if (!(scene.Width() > 0) || !(scene.Height() > 0))
        return; // no scene extent to span
    auto dummy = std::make_unique<TkvGisLayerVector>();
    dummy->Name = QStringLiteral("KvMapDummyLayer");
    dummy->Caption = dummy->Name;
    dummy->HideFromLegend = true;
    // With a marker size of 0 the corner points give the layer an extent without being seen.
    dummy->Params.MarkerSize = 0;
    // One point on each corner of the scene extent, so that the layer's extent equals the scene's.
    for (const auto &[x, y] : {std::pair{scene.MinX(), scene.MinY()}, std::pair{scene.MinX(), scene.MaxY()},
                               std::pair{scene.MaxX(), scene.MinY()}, std::pair{scene.MaxX(), scene.MaxY()}}) {
        TkvGisShape *shape = dummy->CreateShape(TkvGisShapeType::stPoint);
        shape->AddPart();
        shape->AddPoint(x, y);
    }
    dummy->RecalcExtent();
    FGIS->Add(dummy.get());
    // The map owns the placeholder while the viewer has a plain pointer; moving the unique_ptr
    // does not change the object's address.
    FDummyLayer = std::move(dummy);
    ZoomToSceneExtent();
}

// Adds the state to the legend captions: "Wells" becomes "Wells (offline)". Each caption is built
// from the display name, so the suffixes do not pile up, and a later state replaces an earlier
// one: an offline layer of a disabled object shows "(offline)" only. Layers without a state keep
// their caption.
void TekKvMap::UpdateOnlineCaptions()
{
    for (int i = 0; i < FLayers->Count(); ++i) {
        TekKvMapLayer *l = FLayers->Items(i);
        TkvGisLayer *g = l->GISLayer();
        if (!g)
            continue;
        const QString name = l->DisplayName();
        if (l->MapLayerBase() == TekKvMapLayerBase::mlbObject && dynamic_cast<TekKvMapLayerVector *>(l)) {
            TekKvObject *o = l->FindKvObject();
            if (!o || !o->Enabled())
                g->Caption = name + QStringLiteral(" (disabled)");
        }
        if (!l->Online())
            g->Caption = name + QStringLiteral(" (offline)");
        else if (l->SourceFoundLocal())
            g->Caption = name + QStringLiteral(" (relative)");
    }
}

// Cuts each caption at the first suffix found, the reverse of UpdateOnlineCaptions: in "Wells
// (offline)" the suffix starts at 5, and the first 5 characters remain.
void TekKvMap::ResetOnlineCaptions()
{
    for (int i = 0; i < FLayers->Count(); ++i) {
        TkvGisLayer *g = FLayers->Items(i)->GISLayer();
        if (!g)
            continue;
        for (const char *suffix : {" (disabled)", " (offline)", " (relative)"}) {
            const int p = g->Caption.indexOf(QLatin1String(suffix));
            if (p >= 0)
                g->Caption = g->Caption.left(p);
        }
    }
}

// Reloads the layers that show this external file, as after the file was rewritten. Paths are
// compared as text without case, so the same file written as a different path does not match.
void TekKvMap::UpdateExternalLayers(const QString &AFileName)
{
    for (int i = 0; i < FLayers->Count(); ++i) {
        TekKvMapLayer *l = FLayers->Items(i);
        if (l->MapLayerBase() == TekKvMapLayerBase::mlbExternal
            && l->ExternalFileName().compare(AFileName, Qt::CaseInsensitive) == 0)
            l->RefreshDataExternal();
    }
    if (FGIS)
        FGIS->Update();
}

void TekKvMap::SaveEditsPromt()
{
    for (int i = 0; i < FLayers->Count(); ++i)
        if (auto *shp = dynamic_cast<TekKvMapLayerVectorSHP *>(FLayers->Items(i)))
            shp->SaveEditsPromt();
}

// Gives a layer its cache file name once; a name that is set already is kept. With the counter at
// 7 and the extension ".dat" the result is "MAP_Layer_8.dat". The counter is stored with the map
// and only counts up, so numbers are not given out again after loading.
void TekKvMap::InitCacheFileNameShort(QString &ACacheFileNameShort, const QString &AExtension)
{
    if (!ACacheFileNameShort.isEmpty())
        return;
    ++FCacheFileCounter;
    ACacheFileNameShort = QStringLiteral("MAP_Layer_") + QString::number(FCacheFileCounter) + AExtension;
}

namespace {
// Chooses the layer class by the file's extension alone, in any case; the file is not opened. Null
// means the type is not supported.
std::unique_ptr<TekKvMapLayer> LayerForFile(const QString &AFileName, TekKvMap *AMap)
{
    const QString ext = QFileInfo(AFileName).suffix().toLower();
    if (ext == QLatin1String("shp"))
        return std::make_unique<TekKvMapLayerVectorSHP>(AMap);
    if (ext == QLatin1String("tab"))
        return std::make_unique<TekKvMapLayerVectorTAB>(AMap);
    if (ext == QLatin1String("bmp"))
        return std::make_unique<TekKvMapLayerGraphicBMP>(AMap);
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg"))
        return std::make_unique<TekKvMapLayerGraphicJPG>(AMap);
    if (ext == QLatin1String("tif") || ext == QLatin1String("tiff"))
        return std::make_unique<TekKvMapLayerGraphicTIF>(AMap);
    if (ext == QLatin1String("ecw"))
        return std::make_unique<TekKvMapLayerGraphicECW>(AMap);
    if (ext == QLatin1String("grd"))
        return std::make_unique<TekKvMapLayerGraphicGRD>(AMap);
    if (ext == QLatin1String("asc") || ext == QLatin1String("dem") || ext == QLatin1String("ddf"))
        return std::make_unique<TekKvMapLayerGraphicASC>(AMap);
    if (ext == QLatin1String("csv"))
        return std::make_unique<TekKvMapLayerVector>(AMap);
    return nullptr;
}
} // namespace

// Makes a layer from a file on disk and returns it, or null when the type is unknown, the raster
// .tab cannot be used or nothing could be loaded. The layer belongs to the map; the pointer is
// borrowed.
TekKvMapLayer *TekKvMap::CreateLayerExternal(const QString &AFileName, const QString &ADisplayName,
                                             const TqmColorScale *AColorScale)
{
    QString file = AFileName;
    std::unique_ptr<TekKvMapLayer> layer;
    if (QFileInfo(file).suffix().compare(QLatin1String("tab"), Qt::CaseInsensitive) == 0) {
        // A raster .tab names its image; only an existing image in the
        // .tab's own folder is taken, else the user is told why not.
        const TKvMapRasterTab tab = KvMapReadRasterTab(file);
        if (tab.Raster && !tab.Problem.isEmpty()) {
            KvMapLog(QStringLiteral("Map layer of %1 not made: %2").arg(AFileName, tab.Problem));
            AskUser(tab.Problem, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
            return nullptr;
        }
        if (tab.Raster) {
            // From here on the image takes the place of the .tab, for the file name as well as for
            // the default display name.
            file = tab.Image;
            layer = LayerForFile(tab.Image, this);
        }
    }
    if (!layer)
        layer = LayerForFile(file, this);
    if (!layer) {
        AskUser(QStringLiteral("Unsupported file type: ") + AFileName, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return nullptr;
    }
    layer->SetMapLayerBase(TekKvMapLayerBase::mlbExternal);
    // A colour scale is used only by GRD layers; for other file types the argument has no effect.
    if (auto *grd = dynamic_cast<TekKvMapLayerGraphicGRD *>(layer.get()); grd && AColorScale && grd->ColorScale()) {
        grd->ColorScale()->Assign(AColorScale);
        grd->UseColorScale = true;
    }
    layer->SetExternalFileName(file);
    // completeBaseName drops the last extension only: "area.v2.shp" gives "area.v2".
    layer->SetDisplayName(ADisplayName.isEmpty() ? QFileInfo(file).completeBaseName() : ADisplayName);
    layer->RefreshData();
    if (TkvGisLayer *g = layer->GISLayer()) {
        Tatuk_SetLegendByShapeType(g);
        // A file without a coordinate system may take the map's (when the map has one).
        if (g->Epsg <= 0 && FGIS && FGIS->Epsg() > 0
            && AskUser(QStringLiteral("The current layer does not have any coordinate system. Do you want to use the "
                                      "current maps coordinate system?"),
                       TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel})
                   == TModalResult::mrOk)
            g->Epsg = FGIS->Epsg();
    }
    return AddNewLayer(std::move(layer));
}

// The common last step for new layers: adds the wrapper, puts it into the legend groups, updates
// the placeholder and sets the drawing order. Returns a borrowed pointer, or null when the layer
// was refused.
TekKvMapLayer *TekKvMap::AddNewLayer(std::unique_ptr<TekKvMapLayer> ALayer)
{
    // Kept before Add moves the unique_ptr away; it is used only after Add has accepted the layer.
    TekKvMapLayer *raw = ALayer.get();
    if (FLayers->Add(ALayer) < 0) {
        UpdateDummyLayer();
        return nullptr; // refused: freed here
    }
    Hierarchy_AddOtherLayers();
    UpdateDummyLayer();
    // A new surface or picture goes under the points and lines the map
    // shows already, which it would hide otherwise; points and lines go on top.
    if (TkvGisLayer *g = raw->GISLayer(); g && g->IsPixel() && FGIS) {
        const int at = FGIS->IndexOf(g);
        // Looks from the bottom for the first vector layer below the new one. With grid, points,
        // lines and the new picture at 3, the points are found at 1 and the picture moves there:
        // grid, picture, points, lines. The placeholder does not count.
        for (int i = 0; i < at; ++i)
            if (const TkvGisLayer *other = FGIS->Item(i); other->IsVector() && !other->HideFromLegend) {
                FGIS->Move(at, i);
                // The list has to follow the viewer, or the next UpdateGISLayerOrder would move
                // the picture back to the top.
                FLayers->UpdateLayerOrderFromGIS();
                if (IekKvMapWindow *w = MapWindow())
                    w->LayersChanged();
                break;
            }
    }
    return raw;
}

TekKvMapLayer *TekKvMap::CreateLayerObject(TekKvObject *AKvObject)
{
    if (!AKvObject)
        return nullptr;
    // Surfaces and other objects that offer a grid get a grid layer, all
    // others a vector layer.
    std::unique_ptr<TekKvMapLayer> l;
    // The order of the tests matters. The named classes come before IekKvMapGridObject, so an
    // object that is both gets the layer made for its class.
    if (dynamic_cast<TekKvSurface *>(AKvObject))
        l = std::make_unique<TekKvMapLayerSurface>(this);
    else if (dynamic_cast<TekKvGrid3D *>(AKvObject))
        l = std::make_unique<TekKvMapLayerGrid3D>(this);
    else if (dynamic_cast<TekKvVoxels *>(AKvObject))
        l = std::make_unique<TekKvMapLayerVoxels>(this);
    else if (dynamic_cast<TekKvXYZPoints *>(AKvObject))
        l = std::make_unique<TekKvMapLayerVectorXYZ>(this);
    else if (dynamic_cast<IekKvMapGridObject *>(AKvObject))
        l = std::make_unique<TekKvMapLayerFreeformLayer>(this);
    else if (AKvObject->ClassName() == QLatin1String("TekKvObject")
             && AKvObject->ObjectType() == TekKvObjectType::otLayerGroup) {
        auto group = std::make_unique<TekKvMapLayerModelGroup>(this);
        group->SetLayerGroupGUID(AKvObject->Uid());
        l = std::move(group);
    } else if (AKvObject->ClassName() == QLatin1String("TekKvObject"))
        l = std::make_unique<TekKvMapLayerVectorProfiles>(this); // a plain group: its profiles
    else
        l = std::make_unique<TekKvMapLayerVector>(this);
    // The source must be complete before RefreshData, which loads by it.
    l->SetMapLayerBase(TekKvMapLayerBase::mlbObject);
    l->SetObjectClassName(AKvObject->ClassName());
    l->SetObjectDisplayName(AKvObject->DisplayName());
    l->SetObjectType(AKvObject->ObjectType());
    l->SetDisplayName(AKvObject->DisplayName());
    l->RefreshData();
    TekKvMapLayer *added = AddNewLayer(std::move(l));
    // The group's layer replaces the layers that show one of its profiles alone.
    if (auto *profiles = dynamic_cast<TekKvMapLayerVectorProfiles *>(added)) {
        QStringList names;
        for (TekKvFenceProfile *p : profiles->GroupProfiles())
            names << p->DisplayName();
        // Backwards, as DeleteLayer shortens the list. The group's own layer is left out, and only
        // object layers of the two profile types whose object belongs to the group are removed.
        for (int i = FLayers->Count() - 1; i >= 0; --i) {
            TekKvMapLayer *single = FLayers->Items(i);
            if (single != added && single->MapLayerBase() == TekKvMapLayerBase::mlbObject
                && (single->ObjectType() == TekKvObjectType::otFenceProfile
                    || single->ObjectType() == TekKvObjectType::otFenceProfileSegy)
                && names.contains(single->ObjectDisplayName(), Qt::CaseInsensitive))
                DeleteLayer(single);
        }
    }
    return added;
}

// Makes the layer class that fits the dataset's kind. AGridIndex is the slice of a 3D grid or the
// step of a time series and is not used for other kinds. Null when the dataset does not exist,
// gives nothing to show or the layer is refused.
TekKvMapLayer *TekKvMap::CreateLayerDataset(const QString &ADatasetName, const TqmColorScale *AColorScale,
                                            int AGridIndex, const TqmSymbols *ASymbols)
{
    IekKvMapDatasets *d = KvMapDatasets();
    if (!d || !d->DatasetExists(ADatasetName))
        return nullptr;
    std::unique_ptr<TekKvMapLayer> l;
    switch (static_cast<TekKvMapDatasetKind>(d->MapDataType(ADatasetName))) {
    case TekKvMapDatasetKind::Points:
    case TekKvMapDatasetKind::Lines:
    case TekKvMapDatasetKind::Polygons:
    case TekKvMapDatasetKind::Shapes: l = std::make_unique<TekKvMapLayerVector>(this); break;
    case TekKvMapDatasetKind::Grid: l = std::make_unique<TekKvMapLayerGrid>(this); break;
    case TekKvMapDatasetKind::Grid3D: {
        auto g3 = std::make_unique<TekKvMapLayerGrid3D>(this);
        g3->SetGridSlice(AGridIndex);
        l = std::move(g3);
        break;
    }
    case TekKvMapDatasetKind::GridTS: {
        auto ts = std::make_unique<TekKvMapLayerGridTS>(this);
        ts->SetStepIndex(AGridIndex);
        l = std::move(ts);
        break;
    }
    case TekKvMapDatasetKind::Graphic: l = std::make_unique<TekKvMapLayerGraphic>(this); break;
    default: return nullptr; // datasets that give nothing a map shows
    }
    // Colours and symbols are set before RefreshData, so that the first drawing already has them;
    // layers that are not grids ignore both.
    if (AColorScale && dynamic_cast<TekKvMapLayerGrid *>(l.get()))
        l->ColorScale()->Assign(AColorScale);
    if (auto *grid = dynamic_cast<TekKvMapLayerGrid *>(l.get()); ASymbols && grid && grid->Symbols())
        grid->Symbols()->Assign(ASymbols);
    l->SetMapLayerBase(TekKvMapLayerBase::mlbDataset);
    l->SetDisplayName(ADatasetName);
    l->SetDatasetName(ADatasetName);
    l->SetDatasetType(d->DatasetType(ADatasetName));
    l->RefreshData();
    TekKvMapLayer *added = AddNewLayer(std::move(l));
    if (added && added->GISLayer())
        Tatuk_SetLegendByShapeType(added->GISLayer());
    return added;
}

// Accepts an http or https address with a host, after trimming spaces. File paths, other schemes
// and addresses without a host are turned away before GDAL gets to see them.
bool KvMapIsWebAddress(const QString &AURL)
{
    const QUrl url(AURL.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
           && !url.host().isEmpty();
}

QString KvMapURLForLog(const QString &AURL)
{
    // Query strings and user information may carry account tokens.
    return QUrl(AURL.trimmed()).adjusted(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment).toString();
}

QString KvMapURLHost(const QString &AURL)
{
    // The text after the first "/" and the character that follows it, up to the next "/".
    const int slash = AURL.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return AURL;
    const QString rest = AURL.mid(slash + 2);
    const int next = rest.indexOf(QLatin1Char('/'));
    return next < 0 ? rest : rest.left(next);
}

// Asks the service to report errors as XML, which GetServiceException can read. The parameter
// starts with "&", so the address must already have a query part.
void TekKvMap::ChangeToXMLServiceException(QString &AURL)
{
    AURL += QStringLiteral("&EXCEPTIONS=application/vnd.ogc.se_xml");
}

// True means no service error was recognised. On an error the result is false and the argument is
// reduced to the message between the tags.
bool TekKvMap::GetServiceException(QString &AServiceException)
{
    if (AServiceException.isEmpty())
        return true;
    const QString open = QStringLiteral("<ServiceException>"), close = QStringLiteral("</ServiceException>");
    const int start = AServiceException.indexOf(open);
    if (start >= 0) {
        QString message = AServiceException.mid(start + open.size());
        const int end = message.indexOf(close);
        if (end >= 0)
            message.truncate(end);
        AServiceException = message;
        return false;
    }
    // Without the tag, a short answer in plain text is taken for an error message: 40 characters
    // without "<" give false. Markup, or a text of 200 characters and more, counts as a normal
    // answer.
    return AServiceException.contains(QLatin1Char('<')) || AServiceException.size() >= 200;
}

// Sends the request once and judges the answer. The result is false only for a recognised service
// error. A time-out returns true and is told through ATimedOut alone, so a caller that passes null
// cannot see it.
bool TekKvMap::CheckWMS(const QString &AURL, QString &AServiceException, bool *ATimedOut)
{
    AServiceException.clear();
    if (ATimedOut)
        *ATimedOut = false;
    QString url = AURL;
    ChangeToXMLServiceException(url);
    // Held by shared pointers and captured by value, because the fetch may still be running on its
    // thread after the time-out has ended the wait here.
    auto answer = std::make_shared<QByteArray>();
    auto error = std::make_shared<QString>();
    auto late = std::make_shared<bool>(false);
    const QByteArray request = url.toUtf8();
    try {
        KvGisRunWithTimeout(
            [answer, error, late, request] {
                // Only the answer text matters; a failed request leaves it empty.
                CPLHTTPResult *r = CPLHTTPFetch(request.constData(), nullptr);
                // A picture is an answer of a working service, whatever its size.
                const bool picture =
                    r && r->pszContentType && QByteArray(r->pszContentType).toLower().startsWith("image/");
                if (r && r->nStatus == 0 && r->pabyData && !picture)
                    *answer = QByteArray(reinterpret_cast<const char *>(r->pabyData), r->nDataLen);
                if (r && r->nStatus != 0) {
                    *error = QString::fromUtf8(r->pszErrBuf ? r->pszErrBuf : "");
                    // 28: the transfer's time-out.
                    *late = r->nStatus == 28 || error->contains(QLatin1String("timed out"), Qt::CaseInsensitive);
                }
                CPLHTTPDestroyResult(r);
            },
            KvGisWebTimeoutSeconds());
    } catch (const EKvGisError &e) {
        *error = e.Message();
        *late = true;
    }
    if (!error->isEmpty())
        KvMapLog(QStringLiteral("WMS check of %1: %2").arg(KvMapURLForLog(AURL), *error));
    // Checked before the answer is read: after a time-out there is no complete answer to judge.
    if (*late) {
        if (ATimedOut)
            *ATimedOut = true;
        return true;
    }
    AServiceException = QString::fromUtf8(*answer);
    return GetServiceException(AServiceException);
}

// Makes a WMS or WFS layer. Other types and addresses that are not http or https give null. WMS
// services are asked once beforehand, so that their error text can be shown to the user.
TekKvMapLayer *TekKvMap::CreateLayerWeb(const QString &AURL, TekKvMapWebType AType, const QString &ADisplayName)
{
    if (AType != TekKvMapWebType::mwtWMS && AType != TekKvMapWebType::mwtWFS)
        return nullptr;
    if (!KvMapIsWebAddress(AURL)) {
        KvMapLog(QStringLiteral("Web layer refused, not an http or https address: ") + KvMapURLForLog(AURL));
        AskUser(QStringLiteral("The web service address must begin with http:// or https://: ") + KvMapURLForLog(AURL),
                TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return nullptr;
    }
    if (AType == TekKvMapWebType::mwtWMS) {
        QString exception;
        bool timedOut = false;
        // A service error only warns, and the layer is still tried; a time-out ends here, as
        // loading would wait for the same service again.
        if (!CheckWMS(AURL, exception, &timedOut)) {
            KvMapLog(QStringLiteral("WMS layer failed: ") + exception);
            AskUser(QStringLiteral("WMS layer failed: ") + exception, TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK});
        } else if (timedOut) {
            AskUser(QStringLiteral("The web service did not answer within %1 s: %2")
                        .arg(KvGisWebTimeoutSeconds())
                        .arg(KvMapURLForLog(AURL)),
                    TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
            return nullptr;
        }
    }
    std::unique_ptr<TekKvMapLayer> l;
    if (AType == TekKvMapWebType::mwtWFS)
        l = std::make_unique<TekKvMapLayerVectorWFS>(this);
    else
        l = std::make_unique<TekKvMapLayerGraphicWMS>(this);
    l->SetURL(AURL);
    l->SetDisplayName(ADisplayName.isEmpty() ? KvMapURLHost(AURL) : ADisplayName);
    if (AType == TekKvMapWebType::mwtWMS) {
        const int epsg = Tatuk_EPSGFromURL(AURL);
        // The drawn layer is made first so that it can take the coordinate system named in the
        // address before RefreshData loads it.
        l->InitGISLayer();
        if (l->GISLayer())
            l->GISLayer()->Epsg = epsg;
    }
    l->RefreshData();
    TekKvMapLayer *added = AddNewLayer(std::move(l));
    if (added && added->GISLayer())
        Tatuk_SetLegendByShapeType(added->GISLayer());
    if (added && FGIS)
        FGIS->Update();
    return added;
}

// Frees the layer, so the pointer must not be used afterwards. A layer that is not in this map is
// ignored. The placeholder returns when the last layer goes.
void TekKvMap::DeleteLayer(TekKvMapLayer *ALayer)
{
    FLayers->Delete(FLayers->IndexOf(ALayer));
    UpdateDummyLayer();
}

// Gives the display names of the layers that show a dataset or an object of this name; the two are
// not told apart, and case matters.
QStringList TekKvMap::GetLayersFromName(const QString &AName)
{
    QStringList names;
    for (int i = 0; i < FLayers->Count(); ++i) {
        TekKvMapLayer *l = FLayers->Items(i);
        const bool shows = (l->MapLayerBase() == TekKvMapLayerBase::mlbDataset && l->DatasetName() == AName)
                           || (l->MapLayerBase() == TekKvMapLayerBase::mlbObject && l->FindKvObject()
                               && l->FindKvObject()->DisplayName() == AName);
        if (shows)
            names << l->DisplayName();
    }
    return names;
}

void TekKvMap::DeleteLayersUsingObject(const QString &AObjectName)
{
    // Backwards, because each DeleteLayer moves the later layers down by one.
    for (int i = FLayers->Count() - 1; i >= 0; --i) {
        TekKvMapLayer *l = FLayers->Items(i);
        if (l->MapLayerBase() == TekKvMapLayerBase::mlbObject && l->ObjectDisplayName() == AObjectName)
            DeleteLayer(l);
    }
    if (FGIS)
        FGIS->Update();
    FLayers->UpdateDisplayNamesFromGIS();
}

// Fills two lists in step: a line for the user, and "map name=layer index" to find the layer
// again. The index holds only until layers are added, removed or moved.
void TekKvMap::GetLayersUsingDataset(const QString &ADatasetName, QStringList &AText, QStringList &ALayerNameList)
{
    for (int i = 0; i < FLayers->Count(); ++i) {
        TekKvMapLayer *l = FLayers->Items(i);
        if (l->MapLayerBase() == TekKvMapLayerBase::mlbDataset && l->DatasetName() == ADatasetName) {
            AText << QStringLiteral("-> ") + l->DisplayName() + QStringLiteral(" on map: ") + DisplayName();
            ALayerNameList << DisplayName() + u'=' + QString::number(i);
        }
    }
}

void TekKvMap::GetLayersUsingObjects(const QString &AObjectName, QStringList &AText)
{
    for (int i = 0; i < FLayers->Count(); ++i) {
        TekKvMapLayer *l = FLayers->Items(i);
        if (l->MapLayerBase() == TekKvMapLayerBase::mlbObject && l->ObjectDisplayName() == AObjectName)
            AText << QStringLiteral("-> ") + l->DisplayName() + QStringLiteral(" on map: ") + DisplayName();
    }
}

void TekKvMap::DeleteLayersUsingDataset(const QString &ADatasetName)
{
    for (int i = FLayers->Count() - 1; i >= 0; --i) {
        TekKvMapLayer *l = FLayers->Items(i);
        if (l->MapLayerBase() == TekKvMapLayerBase::mlbDataset && l->DatasetName() == ADatasetName)
            DeleteLayer(l);
    }
    if (FGIS)
        FGIS->Update();
    FLayers->UpdateDisplayNamesFromGIS();
}

// The longer side gets ABitmapSize and the other follows the extent's proportions, with at least
// one pixel. 200 by 100 map units at 1000 give 1000 by 500 pixels; a square extent gives a square
// picture.
void TekKvMap::ExportBitmapSize(double ADx, double ADy, int ABitmapSize, int &AWidth, int &AHeight)
{
    // Halves to even, as the nearest-integer rounding of the default mode does.
    AWidth = AHeight = ABitmapSize;
    if (ADy < ADx)
        AHeight = std::max(1, static_cast<int>(std::nearbyint(ABitmapSize * ADy / ADx)));
    else if (ADy > ADx)
        AWidth = std::max(1, static_cast<int>(std::nearbyint(ABitmapSize * ADx / ADy)));
}

void TekKvMap::ExportFile(const QString &AFileName, const TkvGisExtent &AExtent, int ABitmapSize)
{
    int w = 0, h = 0;
    ExportBitmapSize(AExtent.Width(), AExtent.Height(), ABitmapSize, w, h);
    FGIS->ExportToImage(AFileName, AExtent, w, h, FExpFileBitmapQuality);
}

void TekKvMap::ExportFile(const QString &AFileName)
{
    TkvGisExtent e;
    // Type 0 exports the scene extent, any other value the part that the viewer shows.
    if (FExpFileExtentType == 0) {
        const TqmExtent &s = ProjectSettings()->SceneExtent();
        e = {s.MinX(), s.MinY(), s.MaxX(), s.MaxY()};
    } else {
        e = FGIS->VisibleExtent();
    }
    ExportFile(AFileName, e, FExpFileBitmapSize);
}

// Exports with the settings given in the call instead of the map's own, and returns the picture's
// size in pixels through the last two arguments.
void TekKvMap::ExportFile(const QString &AFileName, int AExtentType, int ABitmapSize, int ABitmapQuality,
                          bool AShowCompletePromt, int &AMapWidth, int &AMapHeight)
{
    TkvGisExtent e;
    if (AExtentType == 0) {
        const TqmExtent &s = ProjectSettings()->SceneExtent();
        e = {s.MinX(), s.MinY(), s.MaxX(), s.MaxY()};
    } else {
        e = FGIS->VisibleExtent();
    }
    ExportBitmapSize(e.Width(), e.Height(), ABitmapSize, AMapWidth, AMapHeight);
    // The extent outlines are switched off for the export and only switched on again if they were
    // on before.
    const bool extentVisible = FMapWindow && FMapWindow->ExtentVisible();
    if (extentVisible)
        FMapWindow->SetExtentVisible(false);
    // Does the switching on in its destructor, so it also happens when the export throws.
    struct TRestore
    {
        IekKvMapWindow *Window;
        bool On;
        ~TRestore()
        {
            if (On && Window)
                Window->SetExtentVisible(true);
        }
    } restore{FMapWindow.get(), extentVisible};
    FGIS->ExportToImage(AFileName, e, AMapWidth, AMapHeight, ABitmapQuality);
    if (AShowCompletePromt)
        AskUser(QStringLiteral("Export complete: ") + AFileName, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

void TekKvMap::ExportFile()
{
    int w = 0, h = 0;
    ExportFile(FExpFileFileName, FExpFileExtentType, FExpFileBitmapSize, FExpFileBitmapQuality, true, w, h);
}

void TekKvMap::PrintPreview()
{
    if (FMapWindow)
        FMapWindow->PrintPreview();
    if (FGIS)
        FGIS->Update();
}

QObject *TekKvMap::CreateEditor()
{
    return KvObjectEditors().Create(QStringLiteral("TekKvMap"), this);
}

void TekKvMap::ShowEditorExportFile()
{
    if (FMapWindow)
        FMapWindow->ShowEditorExportFile();
}

// Paints the whole scene extent on white and reports the extent it covers. The longer side gets
// AResolution pixels: a scene of 2000 by 500 at 1024 gives 1024 by 256. Without a viewer, a scene
// size or a resolution the image is null and the four limits stay untouched.
QImage TekKvMap::GetBitmap(int AResolution, double &AMinX, double &AMaxX, double &AMinY, double &AMaxY)
{
    const TqmExtent &s = ProjectSettings()->SceneExtent();
    if (!FGIS || s.Width() <= 0 || s.Height() <= 0 || AResolution <= 0)
        return {};
    int w = AResolution, h = AResolution;
    if (s.Width() >= s.Height())
        h = std::max(1, static_cast<int>(std::lround(AResolution * s.Height() / s.Width())));
    else
        w = std::max(1, static_cast<int>(std::lround(AResolution * s.Width() / s.Height())));
    AMinX = s.MinX();
    AMaxX = s.MaxX();
    AMinY = s.MinY();
    AMaxY = s.MaxY();
    return FGIS->PaintExtent({AMinX, AMinY, AMaxX, AMaxY}, w, h, QColor(Qt::white))
        .convertToFormat(QImage::Format_RGB32);
}

// Paints this map anew for each surface that takes its picture from it, at that surface's own
// resolution, and returns how many got one. Surfaces refer to the map by name, so case is ignored
// but the name must fit.
int TekKvMap::ExportSurface(bool AShowNoSurfacesPromt)
{
    const std::vector<TekKvSurface *> surfaces = TekKalvoraManager::GetKvObjectsOf<TekKvSurface>();
    int used = 0;
    for (TekKvSurface *surface : surfaces) {
        if (surface->SurfaceBitmapMode != TekKvSurfaceBitmapMode::sbmMap
            || surface->FromMapName.compare(DisplayName(), Qt::CaseInsensitive) != 0)
            continue;
        double minX = 0, maxX = 0, minY = 0, maxY = 0;
        const QImage picture = GetBitmap(surface->ResolMap, minX, maxX, minY, maxY);
        if (picture.isNull())
            continue;
        surface->SetMapBitmap(picture, minX, maxX, minY, maxY);
        surface->UpdateSurfaceBitmap(false);
        ++used;
    }
    // The hint appears only when there are surfaces and none of them uses the map; a project
    // without surfaces gets no message.
    if (AShowNoSurfacesPromt && !surfaces.empty() && used == 0)
        AskUser(
            QStringLiteral("No surface objects are currently using this map\rMap window export to surface object is "
                           "configured in the surface object properties dialog"),
            TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
    return used;
}

void TekKvMap::CloseAttributeEditors()
{
    if (FMapWindow)
        FMapWindow->CloseAttributeEditors();
}

void TekKvMap::ClearTmpCoords()
{
    if (FMapWindow)
        FMapWindow->ClearTmpCoords();
}

void TekKvMap::SetTmpCoords(const TqmCoords *Value)
{
    if (FMapWindow)
        FMapWindow->SetTmpCoords(Value);
}

void TekKvMap::UpdateMapControls()
{
    if (FMapWindow)
        FMapWindow->UpdateMapControls();
}

// ---- unit routines ----------------------------------------------------------------------

TqmCoordsList &AppliedDigiCoordsList()
{
    // One list for the whole program, made at the first call.
    static TqmCoordsList list(true);
    return list;
}

// Puts a copy of the coordinates at the front, so the caller keeps its own. Null adds an empty
// entry.
void AddAppliedDigiCoords(const TqmCoords *ACoords)
{
    auto *copy = new TqmCoords();
    if (ACoords)
        copy->Assign(ACoords);
    TqmCoordsList &l = AppliedDigiCoordsList();
    l.Insert(0, copy);
    // Keeps the five newest: the sixth entry pushes out the last one, which is the oldest.
    while (l.Count() > 5)
        l.Delete(l.Count() - 1);
}

namespace {
std::vector<TekKvMap *> AllMaps()
{
    // Maps stand directly under the maps root.
    std::vector<TekKvMap *> r;
    // Each step can be null, for instance before a scene exists; the result is then an empty list,
    // and the routines below do nothing.
    TekKalvora *scene = KalvoraGlobal() ? KalvoraGlobal()->Kalvora() : nullptr;
    TekKvRootMap *root = scene ? scene->KvRootMap() : nullptr;
    if (!root)
        return r;
    for (int i = 0; i < root->Count(); ++i)
        if (auto *m = dynamic_cast<TekKvMap *>(root->Children(i)))
            r.push_back(m);
    return r;
}
} // namespace

void AddAllMapsDataReferences(QStringList &AStringList)
{
    for (TekKvMap *m : AllMaps())
        if (m->Layers())
            m->Layers()->AddDataReferences(AStringList);
}

void CloseAllMapAttributeEditors()
{
    for (TekKvMap *m : AllMaps())
        m->CloseAttributeEditors();
    // Lets closing that the editors have only queued take place before the caller goes on.
    QCoreApplication::processEvents();
}

void SaveEditsPromtAllMaps()
{
    for (TekKvMap *m : AllMaps())
        m->SaveEditsPromt();
}

void UpdateExternalLayersAllMaps(const QString &AFileName)
{
    for (TekKvMap *m : AllMaps())
        m->UpdateExternalLayers(AFileName);
}

// Makes the class known under the name projects use, so that a map can be created from its name.
// The new map is handed to the caller as a plain pointer, with AOwner as its owner.
void RegisterMapKvObjectClasses()
{
    RegisterKvObjectClass(QStringLiteral("TekKvMap"),
                          [](TComponent *AOwner) -> TekKvObject * { return new TekKvMap(AOwner); });
}

// Writes one line per layer as "map;kind;source", for example "Site;Dataset;Wells". The base
// decides which field names the source; layers without a base add no line.
void TekKvMapLayers::AddDataReferences(QStringList &AStringList) const
{
    const QString map = FKvMap ? FKvMap->DisplayName() : QString();
    for (int i = 0; i < Count(); ++i) {
        const TekKvMapLayer *l = Items(i);
        switch (l->MapLayerBase()) {
        case TekKvMapLayerBase::mlbNone: break;
        case TekKvMapLayerBase::mlbDataset: AStringList << map + QStringLiteral(";Dataset;") + l->DatasetName(); break;
        case TekKvMapLayerBase::mlbObject:
            AStringList << map + QStringLiteral(";Object;") + l->ObjectDisplayName();
            break;
        case TekKvMapLayerBase::mlbExternal:
            AStringList << map + QStringLiteral(";File;") + l->ExternalFileName();
            break;
        case TekKvMapLayerBase::mlbWeb: AStringList << map + QStringLiteral(";URL;") + l->URL(); break;
        }
    }
}
