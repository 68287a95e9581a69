// The map object and its layer list: defaults, project XML, layer order,
// dataset bookkeeping and the list of applied grid-edit polygons.
#include "kvMap.h"
#include "kvMapLayerVector.h"
#include "qmXMLUtils.h"
#include "kvCacheManager.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {
// A layer of points made in memory (no source), as dataset layers are.
TekKvMapLayerVector *AddMemoryLayer(TekKvMap &map, const QString &name, const QString &dataset = QString())
{
    auto l = std::make_unique<TekKvMapLayerVector>(&map);
    l->SetDisplayName(name);
    if (!dataset.isEmpty()) {
        l->SetMapLayerBase(TekKvMapLayerBase::mlbDataset);
        l->SetDatasetName(dataset);
    }
    // A layer that skips this call has no GIS layer, and the list refuses it with -1. It also has
    // to come before the field and shape calls, which work on that GIS layer.
    l->InitGISLayer();
    l->GISLayerVector()->AddField(QStringLiteral("ID"), TkvGisFieldType::ftString);
    l->GISLayerVector()->CreateShape(TkvGisShapeType::stPoint)->AddPoint(1, 2);
    l->GISLayerVector()->RecalcExtent();
    l->AddGISLayerToViewer(l->GISLayer());
    // Add is handed the owning pointer as a variable of the base type, so the derived pointer is
    // moved into one first.
    std::unique_ptr<TekKvMapLayer> base = std::move(l);
    // The plain pointer is taken before Add, because a successful Add takes ownership out of base.
    // From then on the result is valid only as long as the map keeps the layer.
    TekKvMapLayer *raw = base.get();
    // EXPECT rather than ASSERT, since the ASSERT macros need a function that returns void.
    EXPECT_GE(map.Layers()->Add(base), 0);
    return static_cast<TekKvMapLayerVector *>(raw);
}
} // namespace

TEST(MapObject, NewMapDefaults)
{
    TekKvMap map;
    EXPECT_EQ(map.DisplayName(), QStringLiteral("New Map"));
    EXPECT_EQ(map.ObjectType(), TekKvObjectType::otMap);
    EXPECT_EQ(map.ImageIndex(), 33);
    EXPECT_TRUE(map.CamerasVisible());
    EXPECT_TRUE(map.LightSourcesVisible());
    EXPECT_DOUBLE_EQ(map.CamerasScale(), 1.0);
    EXPECT_FALSE(map.ShowScale());
    EXPECT_EQ(map.ExpFileBitmapSize(), 1024);
    EXPECT_EQ(map.ExpFileBitmapQuality(), 90);
    EXPECT_TRUE(map.ZoomSyncJoin());
    EXPECT_NE(map.GIS(), nullptr);
}

TEST(MapObject, LayerListRefusesLayersWithoutGisLayer)
{
    TekKvMap map;
    // InitGISLayer is left out on purpose, unlike in AddMemoryLayer.
    std::unique_ptr<TekKvMapLayer> empty = std::make_unique<TekKvMapLayerVector>(&map);
    EXPECT_EQ(map.Layers()->Add(empty), -1);
    EXPECT_NE(empty, nullptr); // the caller keeps it
    EXPECT_EQ(map.Layers()->Count(), 0);
}

TEST(MapObject, ProjectXmlRoundTripKeepsLayersViewAndCacheNumbers)
{
    // Declared before both maps, so it is destroyed after them and the cache folder outlives its
    // users.
    QTemporaryDir dir;
    TekKvMap map;
    map.CacheManager()->SetCacheFolder(dir.path());
    map.SetDisplayName(QStringLiteral("Overview"));
    map.SetEPSG(25832);
    AddMemoryLayer(map, QStringLiteral("A"));
    AddMemoryLayer(map, QStringLiteral("B"));
    // Has to run before SaveXML: it hands out the cache names and raises the counter to 2, and
    // both are expected back after loading.
    map.Layers()->SaveCache(); // MAP_Layer_1.shp and _2.shp
    map.SetVisible(true);
    map.GIS()->SetZoom(0.25);
    map.GIS()->SetCenter({1000.5, 2000.25});
    // The group lists B before A, the reverse of the layer list, so the check below shows that the
    // group order is kept apart from the layer order.
    map.GIS()->Groups = {{QStringLiteral("Base"), true, {QStringLiteral("B"), QStringLiteral("A")}}};

    QDomDocument doc;
    QDomElement node = doc.createElement(QStringLiteral("Object"));
    doc.appendChild(node);
    // An unknown and an empty class name are skipped silently.
    map.SaveXML(doc, node);
    // QDomElement is a handle to shared data, so appending to it changes the tree under node that
    // LoadXML reads. The list then holds four entries, of which two load.
    QDomElement layers = XMLFindChildNode(node, QStringLiteral("Layers"));
    for (const char *cls : {"TekKvMapLayerUnknown", ""}) {
        QDomElement bad = doc.createElement(QStringLiteral("Layer"));
        XMLWriteString(bad, QStringLiteral("ClassName"), QString::fromLatin1(cls));
        layers.appendChild(bad);
    }

    TekKvMap loaded;
    // Set before LoadXML: the layers have no source, so their shapes are on disk only in these
    // cache files.
    loaded.CacheManager()->SetCacheFolder(dir.path());
    loaded.LoadXML(doc, node);
    ASSERT_EQ(loaded.Layers()->Count(), 2);
    EXPECT_EQ(loaded.Layers()->Items(0)->DisplayName(), QStringLiteral("A"));
    EXPECT_EQ(loaded.Layers()->Items(1)->CacheFileNameShort(), QStringLiteral("MAP_Layer_2.shp"));
    EXPECT_EQ(loaded.CacheFileCounter(), 2);
    EXPECT_DOUBLE_EQ(loaded.GISConfig()->Zoom(), 0.25);
    EXPECT_DOUBLE_EQ(loaded.GISConfig()->CenterX(), 1000.5);
    EXPECT_EQ(loaded.GISConfig()->EPSG(), 25832);
    loaded.ApplyGISConfig();
    loaded.ApplyHierarchy();
    ASSERT_FALSE(loaded.GIS()->Groups.empty());
    EXPECT_EQ(loaded.GIS()->Groups[0].Name, QStringLiteral("Base"));
    EXPECT_TRUE(loaded.GIS()->Groups[0].Collapsed);
    EXPECT_EQ(loaded.GIS()->Groups[0].Layers, (QStringList{QStringLiteral("B"), QStringLiteral("A")}));

    // The next layer continues the numbering.
    TekKvMapLayerVector *c = AddMemoryLayer(loaded, QStringLiteral("C"));
    // The loaded counter stands at 2, so C gets 3. A counter restarting at 0 would give
    // MAP_Layer_1.shp, the name A already holds.
    c->SaveCache();
    EXPECT_EQ(c->CacheFileNameShort(), QStringLiteral("MAP_Layer_3.shp"));
}

TEST(MapObject, LayerOrderFollowsTheViewerAfterReordering)
{
    TekKvMap map;
    AddMemoryLayer(map, QStringLiteral("A"));
    AddMemoryLayer(map, QStringLiteral("B"));
    AddMemoryLayer(map, QStringLiteral("C"));
    // This is a move and not a swap: A, B, C becomes C, A, B, where a swap would give C, B, A. The
    // map's own list follows with the update call.
    map.GIS()->Move(2, 0); // the legend moved C to the bottom of the drawing order
    map.Layers()->UpdateLayerOrderFromGIS();
    EXPECT_EQ(map.Layers()->Items(0)->DisplayName(), QStringLiteral("C"));
    EXPECT_EQ(map.Layers()->Items(1)->DisplayName(), QStringLiteral("A"));
    EXPECT_EQ(map.Layers()->Items(2)->DisplayName(), QStringLiteral("B"));
}

TEST(MapObject, DatasetBookkeepingIsExactAndCaseSensitive)
{
    TekKvMap map;
    // The two dataset names differ only in case, so the rename must change W1 and leave W2 alone.
    AddMemoryLayer(map, QStringLiteral("W1"), QStringLiteral("Wells"));
    AddMemoryLayer(map, QStringLiteral("W2"), QStringLiteral("wells"));
    EXPECT_TRUE(map.UsesDataset(QStringLiteral("Wells")));
    EXPECT_FALSE(map.UsesDataset(QStringLiteral("WELLS")));
    map.RenameDataset(QStringLiteral("Wells"), QStringLiteral("Boreholes"));
    QStringList used;
    map.GetUsedDatasets(used);
    // The names come in layer order.
    EXPECT_EQ(used, (QStringList{QStringLiteral("Boreholes"), QStringLiteral("wells")}));
    // Without the dataset manager the dataset layers are offline; a refresh keeps them.
    EXPECT_FALSE(map.Layers()->Items(0)->Online());
    EXPECT_TRUE(map.Layers()->RefreshData());
    EXPECT_EQ(map.Layers()->Count(), 2);
    map.UpdateOnline();
    EXPECT_FALSE(map.Online());
    EXPECT_EQ(map.OnlineColor(), QColor(Qt::red));
}

TEST(MapObject, OnlineCaptionsAreAddedAndRemoved)
{
    TekKvMap map;
    TekKvMapLayerVector *l = AddMemoryLayer(map, QStringLiteral("Wells"), QStringLiteral("W"));
    // The suffix goes on the caption in the viewer, and the reset must bring back exactly the
    // display name, not the dataset name W.
    map.UpdateOnlineCaptions();
    EXPECT_EQ(l->GISLayer()->Caption, QStringLiteral("Wells (offline)"));
    map.ResetOnlineCaptions();
    EXPECT_EQ(l->GISLayer()->Caption, QStringLiteral("Wells"));
}

TEST(MapObject, AppliedGridEditPolygonsKeepTheFiveNewest)
{
    // The list is reached without a map and shared by the whole program, so it is emptied before
    // and after to keep the count independent of other tests.
    AppliedDigiCoordsList().Clear();
    for (int i = 0; i < 6; ++i) {
        // This object ends with each pass, so the reads after the loop rely on the list holding
        // its own copies.
        TqmCoords c;
        c.AddNew(i, i, 0);
        AddAppliedDigiCoords(&c);
    }
    ASSERT_EQ(AppliedDigiCoordsList().Count(), 5);
    // Newest first: after eastings 0 to 5 are added, 0 has dropped out and the list reads 5, 4, 3,
    // 2, 1.
    EXPECT_DOUBLE_EQ(AppliedDigiCoordsList()[0]->GetItem(0)->Easting(), 5);
    EXPECT_DOUBLE_EQ(AppliedDigiCoordsList()[4]->GetItem(0)->Easting(), 1);
    AppliedDigiCoordsList().Clear();
}

TEST(MapObject, CacheFileNamesAreGivenOnce)
{
    TekKvMap map;
    QString a, b = QStringLiteral("kept.shp");
    map.InitCacheFileNameShort(a, QStringLiteral(".shp"));
    map.InitCacheFileNameShort(b, QStringLiteral(".shp"));
    // The name from the first call stays, extension included, and no number is used up. The preset
    // name in b uses none either, so the counter ends at 1.
    map.InitCacheFileNameShort(a, QStringLiteral(".png"));
    EXPECT_EQ(a, QStringLiteral("MAP_Layer_1.shp"));
    EXPECT_EQ(b, QStringLiteral("kept.shp"));
    EXPECT_EQ(map.CacheFileCounter(), 1);
}

TEST(MapObject, HidingAndShowingRestoresTheView)
{
    TekKvMap map;
    map.SetEPSG(25832);
    AddMemoryLayer(map, QStringLiteral("A"));
    map.SetVisible(true);
    // Zoom, centre and groups are set on the viewer only, so the map has to pick them up from
    // there by the time it is hidden.
    map.GIS()->SetZoom(2.5);
    map.GIS()->SetCenter({10, 20});
    map.GIS()->Groups = {{QStringLiteral("Base"), false, {QStringLiteral("A")}}};
    map.SetVisible(false);
    EXPECT_FALSE(map.MapWindow()->IsVisible());
    // Meanwhile the viewer is changed behind the map's back.
    map.GIS()->SetZoom(9);
    map.GIS()->SetEpsg(4326);
    map.GIS()->Groups.clear();
    // Showing must overwrite the changed zoom, EPSG code and groups with the state from before
    // hiding. The centre was not touched in between, so its check only shows that it is not lost.
    map.SetVisible(true);
    EXPECT_TRUE(map.MapWindow()->IsVisible());
    EXPECT_DOUBLE_EQ(map.GIS()->Zoom(), 2.5);
    EXPECT_DOUBLE_EQ(map.GIS()->Center().X, 10);
    EXPECT_EQ(map.GIS()->Epsg(), 25832);
    // ASSERT stops the test here if the group is not restored, as reading Groups[0] of an empty
    // list would be undefined.
    ASSERT_EQ(map.GIS()->Groups.size(), 1u);
    EXPECT_EQ(map.GIS()->Groups[0].Name, QStringLiteral("Base"));
}
