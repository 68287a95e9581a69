// Map layers: styling text, names, shapes, grid pictures and their cache.
#include "TestUtils.h"
#include "kvGis.h"
#include "kvMap.h"
#include "kvMapLayerGraphic.h"
#include "kvMapLayerGrid.h"
#include "kvMapLayerVector.h"
#include "kvUserQuestion.h"
#include "qmColorScale.h"
#include "qmGrid.h"
#include "qmTypes.h"
#include "kvCacheManager.h"
#include "kvKalvoraSettings.h"

#include <gdal.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <set>
#include <vector>

TEST(MapLayer, NewLayerDefaults)
{
    TekKvMap map;
    TekKvMapLayerVector layer(&map);
    EXPECT_EQ(layer.DisplayName(), QStringLiteral("New Layer"));
    EXPECT_EQ(layer.MapLayerBase(), TekKvMapLayerBase::mlbNone);
    EXPECT_EQ(layer.ColorScaleSubSamp(), 1);
    EXPECT_TRUE(layer.Online());
    EXPECT_TRUE(layer.Selectable());
    EXPECT_FALSE(layer.Color().isValid()); // no GIS layer: no colour
    // With no GIS layer behind the map layer there is nothing to hold the colour, so setting it is
    // quietly dropped and the getter still gives an invalid colour.
    layer.SetColor(Qt::red);
    EXPECT_FALSE(layer.Color().isValid());
}

TEST(MapLayer, ConfigTextRoundTripAndOldProjectsCoordinateSystem)
{
    // The five settings checked here travel from a to b as text alone, so a setting that the text
    // left out would show up as b's default.
    TkvGisLayerVector a;
    a.Params.AreaColor = QColor(10, 20, 30);
    a.Params.LineWidth = 3;
    a.Params.Transparency = 40;
    a.Epsg = 25832;
    a.Active = false;
    TkvGisLayerVector b;
    b.ApplyConfigText(a.ConfigText());
    EXPECT_EQ(b.Params.AreaColor, QColor(10, 20, 30));
    EXPECT_EQ(b.Params.LineWidth, 3);
    EXPECT_EQ(b.Params.Transparency, 40);
    EXPECT_EQ(b.Epsg, 25832);
    EXPECT_FALSE(b.Active);

    // An old project's text: only the coordinate system is taken.
    TkvGisLayerVector c;
    // Taken before the old text is applied, so the check does not depend on what the default area
    // colour is. The text names an Area.Color as well, to show that this key is passed over while
    // CS.EPSG is read.
    const QColor before = c.Params.AreaColor;
    c.ApplyConfigText(QStringLiteral("[TatukGIS Layer]\r\nArea.Color=255\r\nCS.EPSG=3006\r\n"));
    EXPECT_EQ(c.Epsg, 3006);
    EXPECT_EQ(c.Params.AreaColor, before);
}

TEST(MapLayer, UniqueGisNamesCaptionsAndRenames)
{
    TekKvMap map;
    // Declared after the map, so the layers, which were built with a pointer to it, are destroyed
    // first.
    std::vector<std::unique_ptr<TekKvMapLayerVector>> layers;
    // Each layer is put in the viewer before the next one is made, so from the second on the name
    // "Wells" is already taken.
    for (int i = 0; i < 3; ++i) {
        auto l = std::make_unique<TekKvMapLayerVector>(&map);
        l->SetDisplayName(QStringLiteral("Wells"));
        l->InitGISLayer();
        l->AddGISLayerToViewer(l->GISLayer());
        layers.push_back(std::move(l));
    }
    // The first layer keeps the plain name and the later ones get 1 and 2 appended. The caption
    // stays as the user gave it, so captions may repeat where names may not.
    EXPECT_EQ(layers[0]->GISLayer()->Name, QStringLiteral("Wells"));
    EXPECT_EQ(layers[1]->GISLayer()->Name, QStringLiteral("Wells1"));
    EXPECT_EQ(layers[2]->GISLayer()->Name, QStringLiteral("Wells2"));
    EXPECT_EQ(layers[1]->GISLayer()->Caption, QStringLiteral("Wells"));
    // Unloading also takes the GIS layer out of the viewer, which leaves two of the three items.
    layers[0]->UnloadData();
    EXPECT_EQ(map.GIS()->ItemCount(), 2);
}

TEST(MapLayer, CoordsAsShapesByType)
{
    TekKvMap map;
    TekKvMapLayerVector layer(&map);
    layer.InitGISLayer();
    TkvGisLayerVector *v = layer.GISLayerVector();
    v->AddField(QStringLiteral("ID"), TkvGisFieldType::ftString);
    TqmCoords coords;
    coords.AddNew(1, 2, 0, QStringLiteral("a"));
    coords.AddNew(3, 4, 0, QStringLiteral("b"));
    coords.AddNew(5, 2, 0, QStringLiteral("c"));
    // As points, each coordinate becomes a shape of its own with its own ID, so there is no single
    // shape to return and the result is null.
    EXPECT_EQ(layer.AddCoordsAsShapes(v, &coords, true, TkvGisShapeType::stPoint, QString()), nullptr);
    EXPECT_EQ(v->ShapeCount(), 3);
    EXPECT_EQ(v->GetField(v->Shape(1), QStringLiteral("ID")).toString(), QStringLiteral("b"));
    // As a polygon, all coordinates go into one part of one shape, which is returned and takes the
    // given name as its ID.
    TkvGisShape *poly = layer.AddCoordsAsShapes(v, &coords, true, TkvGisShapeType::stPolygon, QStringLiteral("Region"));
    ASSERT_NE(poly, nullptr);
    // One shape and not four: the three points of the first call are gone.
    EXPECT_EQ(v->ShapeCount(), 1);
    // The ring keeps the three coordinates as given; the first point is not repeated to close it.
    EXPECT_EQ(poly->PartSize(0), 3);
    EXPECT_EQ(v->GetField(poly, QStringLiteral("ID")).toString(), QStringLiteral("Region"));
    EXPECT_DOUBLE_EQ(v->Extent().XMax, 5);
}

TEST(MapLayer, ShapeGeometryTests)
{
    // A square from 0 to 10 with a square hole from 4 to 6. Neither ring repeats its first point,
    // so the geometry tests have to close the rings themselves.
    TkvGisShape ring;
    ring.ShapeType = TkvGisShapeType::stPolygon;
    ring.AddPart();
    for (auto p : {std::pair{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}, {0.0, 10.0}})
        ring.AddPoint(p.first, p.second);
    ring.AddPart(); // a hole
    for (auto p : {std::pair{4.0, 4.0}, {6.0, 4.0}, {6.0, 6.0}, {4.0, 6.0}})
        ring.AddPoint(p.first, p.second);
    // Looking only at the corners of the extent would not do: the one around everything has all
    // its corners outside yet hits, and the one in the hole has all its corners within the outer
    // ring yet misses.
    const struct
    {
        TkvGisExtent e;
        bool hit;
    } cases[] = {
        {{1, 1, 2, 2}, true},          // wholly inside
        {{4.5, 4.5, 5.5, 5.5}, false}, // inside the hole
        {{-5, -5, 20, 20}, true},      // around everything
        {{11, 11, 12, 12}, false},     // outside
        {{9, 5, 11, 6}, true},         // across an edge
    };
    for (const auto &c : cases)
        EXPECT_EQ(ring.IsInsideExtentPartial(c.e), c.hit) << c.e.XMin << "," << c.e.YMin;
    EXPECT_DOUBLE_EQ(ring.Distance({5, 5}), 1); // in the hole: 1 from its edge
    // A point on the polygon's area is at distance 0, not at its distance from the nearest edge,
    // which would be 2 here.
    EXPECT_DOUBLE_EQ(ring.Distance({2, 2}), 0);
    // The edge at x = 10 is 2 away from x = 12, within the radius of 2.5; from x = 13 it is 3
    // away, out of reach.
    EXPECT_TRUE(ring.IsInsideCirclePartial({12, 5}, 2.5));
    EXPECT_FALSE(ring.IsInsideCirclePartial({13, 5}, 2.5));
}

namespace {
// Nodes stand 10 apart from (0, 0), and row 0 is the lowest. The value x + y runs from 0 at the
// bottom left to nx + ny - 2 at the top right, which is 8 for 6 by 4 nodes. The caller owns the
// grid.
std::unique_ptr<TGrid> MakeGrid(int nx, int ny)
{
    auto g = std::make_unique<TGrid>();
    g->InitGrid(0, 0, (nx - 1) * 10.0, (ny - 1) * 10.0, nx, ny);
    for (int y = 0; y < ny; ++y)
        for (int x = 0; x < nx; ++x)
            g->SetValue(x, y, x + y);
    return g;
}
} // namespace

TEST(MapLayer, GridPictureBlanksAreTransparentByAlphaNotByColour)
{
    auto grid = MakeGrid(6, 4);
    grid->SetValue(2, 1, grid->BlankValue());
    // A colour scale that paints the lowest values pure black.
    TqmColorScale scale;
    // The scale spans exactly the grid's values, 0 to 8, so the lowest node comes out pure black.
    // If black stood for "blank" in the picture, that node would vanish along with the blank one.
    scale.ColorNodes().AddNew(0, 0x000000);
    scale.ColorNodes().AddNew(8, 0xFFFFFF);
    // Sub-sampling 1 gives one pixel per node.
    const QImage img = TekKvMapLayerGrid::PaintGrid(grid.get(), &scale, 1, nullptr);
    ASSERT_EQ(img.width(), 6);
    ASSERT_EQ(img.height(), 4);
    // Picture rows count from the top and grid rows from the bottom, so grid row 1 of 4 is picture
    // row 4 - 1 - 1 = 2.
    EXPECT_EQ(qAlpha(img.pixel(2, 4 - 1 - 1)), 0); // the blank node
    EXPECT_EQ(qAlpha(img.pixel(0, 3)), 255);       // value 0, black, still drawn
    EXPECT_EQ(qRed(img.pixel(0, 3)), 0);
    // Sub-sampling 3 gives 3n - 1 pixels over the same cells.
    const QImage smooth = TekKvMapLayerGrid::PaintGrid(grid.get(), &scale, 3, nullptr);
    // For 6 by 4 nodes that is 3 * 6 - 1 = 17 by 3 * 4 - 1 = 11 pixels.
    EXPECT_EQ(smooth.width(), 17);
    EXPECT_EQ(smooth.height(), 11);
}

TEST(MapLayer, GridLayerCacheCoversTheSceneOverlapAtFullResolution)
{
    const struct
    {
        TkvGisExtent layer;
        int w, h;
        TkvGisExtent scene;
        int ew, eh;
    } cases[] = {
        // A scene of 10 km around a layer 2 km wide: the whole layer, its 100 pixels.
        {{0, 0, 2000, 1000}, 100, 50, {-4000, -4500, 6000, 5500}, 100, 50},
        // A layer of 20 km with 1000 pixels over a 10 km scene: half of it, 500 pixels.
        {{0, 0, 20000, 10000}, 1000, 500, {5000, 0, 15000, 5000}, 500, 250},
        // A huge picture: capped at 2048.
        {{0, 0, 10000, 10000}, 8000, 8000, {0, 0, 10000, 5000}, 2048, 1024},
        // No scene extent: the whole picture.
        {{0, 0, 100, 100}, 40, 40, {0, 0, 0, 0}, 40, 40},
    };
    for (const auto &c : cases) {
        TkvGisExtent overlap;
        int w = 0, h = 0;
        // The cached size is the layer's pixel count times the share of the layer that the scene
        // overlaps: 1000 * 10000 / 20000 = 500 wide and 500 * 5000 / 10000 = 250 high. The capped
        // case would be 8000 by 4000; both sides shrink by 2048 / 8000, which gives 2048 by 1024
        // and keeps the proportions.
        TekKvMapLayerPixelBase::CacheBitmapSize(c.layer, c.w, c.h, c.scene, overlap, w, h);
        EXPECT_EQ(w, c.ew);
        EXPECT_EQ(h, c.eh);
    }
}

TEST(MapLayer, GridLayerCacheKeepsTransparencyAndExtent)
{
    QTemporaryDir dir;
    TekKvMap map;
    map.CacheManager()->SetCacheFolder(dir.path());
    // No project is loaded into this map, so the test sets the version read itself, to the current
    // one.
    map.CacheManager()->SetVersionRead(TekKvCacheManager::CacheListVersion);
    // TqmExtent takes both x limits and then both y limits, whereas TkvGisExtent takes the lower
    // corner and then the upper one. This scene is 30 wide and 20 high.
    ProjectSettings()->SceneExtent() = TqmExtent(-5, 25, -5, 15); // three by two cells
    TekKvMapLayerGrid layer(&map);
    auto grid = MakeGrid(6, 4); // cells -5..55, -5..35
    grid->SetValue(0, 0, grid->BlankValue());
    // The layer is handed a plain pointer; the grid stays owned by the test.
    layer.SetGISLayerGrid(grid.get(), nullptr, 1, nullptr);
    // The cache is saved before the XML because the second layer has only the XML node and the
    // map's cache folder to find the picture with.
    layer.SaveCache();
    EXPECT_EQ(layer.CacheFileNameShort(), QStringLiteral("MAP_Layer_1.png"));
    EXPECT_DOUBLE_EQ(layer.CacheExtent().XMin, -5);
    EXPECT_DOUBLE_EQ(layer.CacheExtent().XMax, 25);
    QDomDocument doc;
    QDomElement node = doc.createElement(QStringLiteral("Layer"));
    doc.appendChild(node);
    layer.SaveXML(doc, node);

    TekKvMapLayerGrid again(&map);
    again.LoadXML(doc, node, QLatin1Char('.'));
    again.LoadCache();
    ASSERT_NE(again.GISLayerPixel(), nullptr);
    const QImage &pic = again.GISLayerPixel()->Picture();
    EXPECT_EQ(pic.width(), 3); // 30 of 60 m at 6 pixels
    // Likewise 20 of 40 m at 4 pixels.
    EXPECT_EQ(pic.height(), 2);
    // The bottom left pixel is grid node (0, 0). It has to stay transparent through the saved
    // file, just as the drawn pixel at the top right of the cut-out has to stay opaque.
    EXPECT_EQ(qAlpha(pic.pixel(0, pic.height() - 1)), 0); // the blank corner node
    EXPECT_EQ(qAlpha(pic.pixel(2, 0)), 255);
    // The project settings are shared by the whole test program, so a scene left here would cut
    // down the cached pictures of later tests.
    ProjectSettings()->SceneExtent() = TqmExtent();
}

TEST(MapLayer, EcwLayerIsOfflineAndKeepsItsCachedPicture)
{
    // Where GDAL can decode ECW the layer would not be offline for lack of a decoder, and the rest
    // of the test would have no meaning.
    if (TekKvMapLayerGraphicECW::DecoderAvailable())
        GTEST_SKIP() << "this GDAL reads ECW";
    QTemporaryDir dir;
    const QString ecw = dir.filePath(QStringLiteral("photo.ecw"));
    QFile f(ecw);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file does exist, so the layer is not offline merely because its file is missing.
    f.write("not readable here");
    f.close();
    TekKvMap map;
    map.CacheManager()->SetCacheFolder(dir.path());
    map.CacheManager()->SetVersionRead(TekKvCacheManager::CacheListVersion);
    TekKvMapLayerGraphicECW layer(&map);
    layer.SetMapLayerBase(TekKvMapLayerBase::mlbExternal);
    layer.SetExternalFileName(ecw);
    EXPECT_FALSE(layer.Online());
    // A picture cached where the file could be read.
    QImage cached(4, 4, QImage::Format_ARGB32);
    cached.fill(Qt::green);
    // Even offline this creates the pixel layer, which the next line needs to put a picture in.
    layer.InitGISLayer();
    layer.GISLayerPixel()->SetPicture(cached, {0, 0, 40, 40});
    layer.SaveCache();
    QDomDocument doc;
    QDomElement node = doc.createElement(QStringLiteral("Layer"));
    doc.appendChild(node);
    layer.SaveXML(doc, node);
    // A fresh layer, so its picture can only come from the cache and not from what the first layer
    // still holds in memory.
    TekKvMapLayerGraphicECW again(&map);
    again.LoadXML(doc, node, QLatin1Char('.'));
    again.LoadCache();
    again.RefreshData(); // offline: nothing changes
    ASSERT_NE(again.GISLayerPixel(), nullptr);
    // Still green after the refresh: a source that cannot be read must not wipe the cached
    // picture.
    EXPECT_EQ(again.GISLayerPixel()->Picture().pixel(1, 1), QColor(Qt::green).rgba());
}

namespace {
// Keeps shapes of one layer as a fence keeps the shapes that stand for it.
class TShapeKeeper : public IekGisShapeHolder
{
public:
    // Registered for exactly as long as the object lives. The registration is by address, so
    // leaving it in place after destruction would have ShapesFreed called on a dead object.
    TShapeKeeper() { RegisterGisShapeHolder(this); }
    ~TShapeKeeper() override { UnregisterGisShapeHolder(this); }
    void ShapesFreed(const TkvGisLayerVector *ALayer) override
    {
        // Only the entries of this layer go. The layer pointer is compared and never followed, so
        // nothing here depends on the state the layer is in.
        std::erase_if(Shapes, [&](const auto &p) { return p.first == ALayer; });
    }
    // The pointers do not own anything. A shape may be used only while its entry is still in this
    // list.
    std::vector<std::pair<const TkvGisLayerVector *, TkvGisShape *>> Shapes;
};
} // namespace

TEST(MapLayer, ShapeHoldersForgetShapesBeforeTheyAreFreed)
{
    TekKvMap map;
    // Declared before the layers and therefore destroyed after them, so the keeper is still
    // registered when their destructors run.
    TShapeKeeper keeper;
    TekKvMapLayerVector a(&map), b(&map);
    for (TekKvMapLayerVector *l : {&a, &b}) {
        l->InitGISLayer();
        TkvGisShape *s = l->GISLayerVector()->CreateShape(TkvGisShapeType::stArc);
        s->AddPoint(0, 0);
        keeper.Shapes.push_back({l->GISLayerVector(), s});
    }
    a.UnloadData(); // frees a's GIS layer and its shapes
    // This has to stop the test on failure, since the next line reads element 0.
    ASSERT_EQ(keeper.Shapes.size(), 1u);
    EXPECT_EQ(keeper.Shapes[0].first, b.GISLayerVector());
    // Clearing frees the shapes while the layer itself lives on, so holders must be told here too
    // and not only when a layer goes away.
    b.GISLayerVector()->ClearShapes();
    EXPECT_TRUE(keeper.Shapes.empty());
}

// A vector source of several layers (the folders of a KML file) is read
// whole: every layer's features, as many as ogrinfo counts.
TEST(MapLayer, VectorSourceReadsEveryLayer)
{
    QTemporaryDir dir;
    const QString folders = dir.filePath(QStringLiteral("route.kml"));
    kvtest::writeFile(folders, R"(<?xml version="1.0" encoding="UTF-8"?>
<kml xmlns="http://www.opengis.net/kml/2.2"><Document>
<Folder><name>Stops</name>
<Placemark><name>A</name><Point><coordinates>10,50</coordinates></Point></Placemark>
<Placemark><name>B</name><Point><coordinates>11,50</coordinates></Point></Placemark>
</Folder>
<Folder><name>Legs</name>
<Placemark><name>AB</name><LineString><coordinates>10,50 11,50</coordinates></LineString></Placemark>
<Placemark><name>BC</name><LineString><coordinates>11,50 11,51</coordinates></LineString></Placemark>
<Placemark><name>CD</name><LineString><coordinates>11,51 12,51</coordinates></LineString></Placemark>
</Folder>
</Document></kml>
)");
    QStringList files = {folders};
    const QString real = QStringLiteral("/work/shared/testdata/real/kml/KrasnayaPolyanaResort.kml");
    // This larger file joins in only on machines that have it; the file written above is always
    // tested.
    if (QFile::exists(real))
        files << real;
    // Without ogrinfo the counts are not compared, but the checks on the small file still run.
    const bool ogrinfo = kvtest::haveProgram(QStringLiteral("ogrinfo"));
    for (const QString &file : files) {
        TkvGisLayerVector v;
        v.Path = file;
        v.Open();
        if (file == folders) {
            ASSERT_EQ(v.ShapeCount(), 5) << file.toStdString();
            QStringList names;
            for (int i = 0; i < v.ShapeCount(); ++i)
                names << v.GetField(v.Shape(i), QStringLiteral("Name")).toString();
            // Features come in the order of the source: the two points of the first folder, then
            // the three lines of the second.
            EXPECT_EQ(names, QStringList({"A", "B", "AB", "BC", "CD"}));
            // Numbers that started again for each source layer would repeat between the two
            // folders, and the set would then hold fewer than five.
            std::set<std::int64_t> uids;
            for (int i = 0; i < v.ShapeCount(); ++i)
                uids.insert(v.Shape(i)->Uid);
            EXPECT_EQ(uids.size(), 5u) << "one number per shape";
        }
        if (!ogrinfo)
            continue;
        QString out;
        // The options open the file read-only, take all layers and print a summary without the
        // features.
        ASSERT_EQ(kvtest::runProgram(QStringLiteral("ogrinfo"), {"-ro", "-al", "-so", file}, &out), 0);
        int features = 0;
        // There is one such line per layer, so the counts are added up: 2 and 3 make 5 for the
        // small file. The prefix is 14 characters long, and what follows it is the number.
        for (const QString &line : out.split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("Feature Count:")))
                features += line.mid(14).trimmed().toInt();
        EXPECT_EQ(v.ShapeCount(), features) << file.toStdString() << "\n" << out.toStdString();
    }
}

// A shape file holds shapes of one geometry type: a layer of polygons, points
// and lines (a table of WKT shapes) is refused with the types the file cannot
// hold, leaving neither the target nor its temporary files; the shapes of one
// type are written, as ogrinfo reads them.
TEST(MapLayer, ShapeFileOfSeveralGeometryTypesIsRefusedAndLeavesNoFiles)
{
    QTemporaryDir dir;
    const QString table = dir.filePath(QStringLiteral("mixed.csv"));
    // The WKT is quoted because it contains commas. The rows become shape 0, a polygon, shape 1, a
    // point, and shape 2, a line; the cases below pick shapes by these numbers.
    ASSERT_TRUE(kvtest::writeFile(table,
                                  "WKT,NAME\n"
                                  "\"POLYGON((500000 6200000,500100 6200000,500100 6200100,500000 6200000))\",field\n"
                                  "\"POINT(500050 6200050)\",well\n"
                                  "\"LINESTRING(500000 6200000,500100 6200100)\",road\n"));
    TkvGisLayerVector mixed;
    mixed.Path = table;
    mixed.Open();
    ASSERT_EQ(mixed.ShapeCount(), 3);
    const struct
    {
        // The order matters: the first shape sets the type of the file, and the message names the
        // others as what it cannot hold. So {2, 0} speaks of a file of lines that cannot take
        // polygons.
        std::vector<int> Shapes;
        const char *Why; // nullptr: written
    } cases[] = {
        {{0, 1, 2}, "here polygons, and cannot hold the points and lines of the layer as well"},
        {{1, 2}, "here points, and cannot hold the lines of the layer as well"},
        {{2, 0}, "here lines, and cannot hold the polygons of the layer as well"},
        {{1}, nullptr},
    };
    // All cases write to the same target. The one that succeeds has to come last, or its files
    // would look like leftovers of a refused one.
    const QString out = dir.filePath(QStringLiteral("out.shp"));
    for (const auto &c : cases) {
        TkvGisLayerVector part;
        // Brings over the fields first, so that the copied shapes have somewhere to put their
        // values.
        part.ImportStructure(mixed);
        for (const int i : c.Shapes)
            part.AddShapeCopy(*mixed.Shape(i), &mixed);
        // Stays empty when nothing is thrown, which is how a successful write is recognised below.
        QString said;
        try {
            part.SaveShapeFile(out, nullptr, 25832);
        } catch (const EKvGisError &e) {
            said = e.Message();
        }
        // Looks for temporary files as well as anything named like the target; the table read at
        // the start matches neither pattern. Sorting makes the list comparable as one text.
        QStringList left = QDir(dir.path()).entryList({QStringLiteral("~tmp_*"), QStringLiteral("out.*")}, QDir::Files);
        left.sort();
        if (c.Why) {
            EXPECT_TRUE(said.startsWith(QStringLiteral("Cannot write ") + QDir::toNativeSeparators(out)))
                << said.toStdString();
            EXPECT_TRUE(said.contains(QString::fromLatin1(c.Why))) << said.toStdString();
            EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();
            continue;
        }
        EXPECT_TRUE(said.isEmpty()) << said.toStdString();
        // The whole set of a shape file and nothing else, so the temporary files must be gone
        // after a successful write too.
        EXPECT_EQ(left.join(u' ').toStdString(), "out.cpg out.dbf out.prj out.shp out.shx");
        if (kvtest::haveProgram(QStringLiteral("ogrinfo"))) {
            QString info;
            ASSERT_EQ(kvtest::runProgram(QStringLiteral("ogrinfo"), {"-ro", "-al", "-so", out}, &info), 0);
            EXPECT_TRUE(info.contains(QStringLiteral("Geometry: Point"))) << info.toStdString();
            EXPECT_TRUE(info.contains(QStringLiteral("Feature Count: 1"))) << info.toStdString();
        }
    }
}

// Pictures read through GDAL show the colours GDAL wrote: three bands as red,
// green and blue; a fourth band as alpha only when it is marked so; a band
// with a colour table through it (its no-data value transparent); a plain
// byte band as grey. A picture wider than 4096 pixels is read at 4096.
TEST(MapLayer, PicturesShowTheColoursOfTheirBandsAsWritten)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The drivers have to be registered before one can be looked up by name.
    GDALAllRegister();
    GDALDriverH tiff = GDALGetDriverByName("GTiff");
    ASSERT_NE(tiff, nullptr);
    enum TKind { Rgb, RgbAlpha, RgbUndefinedFourth, Palette, Grey };
    const struct
    {
        const char *Name;
        TKind Kind;
        int Width, Height;
        // The width is capped at 4096 and the height shrinks in step: 8192 by 2 becomes 4096 by 1.
        int ExpectWidth, ExpectHeight;
    } cases[] = {{"rgb", Rgb, 5, 3, 5, 3},
                 {"rgb alpha", RgbAlpha, 4, 2, 4, 2},
                 {"four bands, the fourth not alpha", RgbUndefinedFourth, 3, 3, 3, 3},
                 {"colour table", Palette, 4, 1, 4, 1},
                 {"grey", Grey, 3, 2, 3, 2},
                 {"wider than 4096", Rgb, 8192, 2, 4096, 1}};
    // The value of band ABand at column AX, row AY.
    const auto value = [](int ABand, int AX, int AY) { return (ABand * 60 + AX * 7 + AY * 31) % 256; };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const int bands = c.Kind == Rgb ? 3 : c.Kind == Palette || c.Kind == Grey ? 1 : 4;
        // Kept in a variable because GDAL is given a pointer into its bytes, which must stay valid
        // during the call.
        const QByteArray file = dir.filePath(QStringLiteral("%1.tif").arg(QString::fromLatin1(c.Name))).toUtf8();
        GDALDatasetH ds = GDALCreate(tiff, file.constData(), c.Width, c.Height, bands, GDT_Byte, nullptr);
        ASSERT_NE(ds, nullptr);
        // The top left corner is at (1000, 2000) and a pixel measures 2 by 2, with rows running
        // downwards. The extent's XMin and YMax are checked against this corner.
        double gt[6] = {1000, 2, 0, 2000, 0, -2};
        GDALSetGeoTransform(ds, gt);
        // Holds one band at a time and is filled anew for each.
        std::vector<GByte> pixels(static_cast<std::size_t>(c.Width) * c.Height);
        for (int b = 1; b <= bands; ++b) {
            for (int y = 0; y < c.Height; ++y)
                for (int x = 0; x < c.Width; ++x)
                    pixels[static_cast<std::size_t>(y) * c.Width + x] = static_cast<GByte>(value(b, x, y));
            GDALRasterBandH band = GDALGetRasterBand(ds, b);
            ASSERT_EQ(
                GDALRasterIO(band, GF_Write, 0, 0, c.Width, c.Height, pixels.data(), c.Width, c.Height, GDT_Byte, 0, 0),
                CE_None);
            // The two kinds with four bands get the same pixels and differ only in this mark, so
            // it alone decides whether the fourth band acts as alpha.
            if (b == 4)
                GDALSetRasterColorInterpretation(band, c.Kind == RgbAlpha ? GCI_AlphaBand : GCI_Undefined);
        }
        if (c.Kind == Palette) {
            GDALColorTableH table = GDALCreateColorTable(GPI_RGB);
            // Entry i is the colour (i, 255 - i, 7), which cannot be mistaken for the plain grey
            // (i, i, i) that a reader ignoring the table would show.
            for (int i = 0; i < 256; ++i) {
                // (A TIFF palette holds no alpha.)
                const GDALColorEntry e{static_cast<short>(i), static_cast<short>(255 - i), 7, 255};
                GDALSetColorEntry(table, i, &e);
            }
            GDALRasterBandH band = GDALGetRasterBand(ds, 1);
            GDALSetRasterColorTable(band, table);
            GDALSetRasterColorInterpretation(band, GCI_PaletteIndex);
            // The value at column 2 is 60 + 14 = 74. The row holds 60, 67, 74 and 81, so exactly
            // one pixel must come out transparent.
            GDALSetRasterNoDataValue(band, value(1, 2, 0));
            // The band keeps its own copy of the table, so this one is freed here.
            GDALDestroyColorTable(table);
        }
        // Closing writes out what GDAL still holds in memory, so it must come before the layer
        // opens the file.
        GDALClose(ds);

        TkvGisLayerPixel layer;
        layer.Path = QString::fromUtf8(file);
        layer.Open();
        const QImage &img = layer.Picture();
        ASSERT_EQ(img.width(), c.ExpectWidth);
        ASSERT_EQ(img.height(), c.ExpectHeight);
        // Even a file with a single band of bytes counts as a picture and not as a grid of values.
        EXPECT_FALSE(layer.IsGrid());
        EXPECT_NEAR(layer.Extent().XMin, 1000, 1e-9);
        EXPECT_NEAR(layer.Extent().YMax, 2000, 1e-9);
        // File pixels per picture pixel: 2 each way for the wide picture, 1 otherwise. With 2,
        // picture column 0 takes file column (0 + 1) * 2 / 2 = 1 and column 1 takes 3; with 1, the
        // integer division gives back the same column.
        const int xStep = c.Width / c.ExpectWidth, yStep = c.Height / c.ExpectHeight;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                // The file's pixel a reduced read takes: the one at the centre
                // of the picture's pixel.
                const int fx = (2 * x + 1) * xStep / 2, fy = (2 * y + 1) * yStep / 2;
                const QRgb got = img.pixel(x, y);
                QRgb want = 0;
                switch (c.Kind) {
                case Rgb:
                // An unmarked fourth band is left out altogether, and the pixel is fully opaque.
                case RgbUndefinedFourth: want = qRgba(value(1, fx, fy), value(2, fx, fy), value(3, fx, fy), 255); break;
                case RgbAlpha:
                    want = qRgba(value(1, fx, fy), value(2, fx, fy), value(3, fx, fy), value(4, fx, fy));
                    break;
                case Palette: {
                    const int v = value(1, fx, fy);
                    // The value 60 becomes (60, 195, 7) and opaque, while the no-data value 74
                    // becomes fully transparent with all its colour parts 0.
                    want = v == value(1, 2, 0) ? qRgba(0, 0, 0, 0) : qRgba(v, 255 - v, 7, 255);
                    break;
                }
                case Grey: want = qRgba(value(1, fx, fy), value(1, fx, fy), value(1, fx, fy), 255); break;
                }
                // Stops at the first wrong pixel, as a wrong band order would otherwise fail for
                // thousands of pixels in the wide picture.
                ASSERT_EQ(got, want) << "pixel " << x << ", " << y << ": " << std::hex << got << " against " << want;
            }
    }
}
