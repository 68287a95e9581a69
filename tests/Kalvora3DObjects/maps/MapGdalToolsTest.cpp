// The map against GDAL's own tools: shape files written by ogr2ogr, Surfer grids
// written by gdal_translate, exported pictures read by gdalinfo, picking
// compared with OGR's spatial filter, reprojection compared with ogr2ogr.
#include "MapTestSupport.h"

#include "kvMap.h"
#include "kvMapLayerGraphic.h"
#include "kvMapLayerVector.h"
#include "kvUserQuestion.h"
#include "kvCacheFile.h"
#include "kvCacheManager.h"
#include "kvKalvoraSettings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>

using namespace maptest;

namespace {

// Shared setup for comparing the map with GDAL's tools. A map without a parent works in a
// temporary folder, and its message boxes go to a handler that notes the text in messages and
// replies at once, so that no test waits for a user. Tests steer the reply through answer and
// check messages to see what was asked. GoogleTest builds a new fixture for each test, so no
// layers or messages carry over.
class MapGdalTools : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip or a failed assertion in SetUp keeps the test body from running, so the bodies
        // use map without checking it for null.
        if (!haveGdalTools())
            GTEST_SKIP() << "GDAL command line tools are not installed";
        ASSERT_TRUE(dir.isValid());
        // A box that offers Yes gets the current value of answer, and one without it gets mrOk.
        // The lambda holds this, so it must be taken out again before the fixture is destroyed.
        FOldHandler = SetMessageDlgHandler([this](const QString &text, TMsgDlgType, TMsgDlgButtons b) {
            messages << text;
            return b.contains(TMsgDlgBtn::mbYes) ? answer : TModalResult::mrOk;
        });
        map = std::make_unique<TekKvMap>();
        // The cache goes into the temporary folder, so cached layers disappear with it and cannot
        // be found by another test.
        map->CacheManager()->SetCacheFolder(dir.path());
    }
    void TearDown() override
    {
        // The map goes first, while the recording handler is still in place, so a message raised
        // during its destruction would not reach the previous handler.
        map.reset();
        SetMessageDlgHandler(FOldHandler);
    }

    // Declared before map, so the folder outlives the map that keeps its cache there.
    QTemporaryDir dir;
    std::unique_ptr<TekKvMap> map;
    QStringList messages;
    // Read when a question is asked, not when the handler is installed, so a test can change the
    // reply between two prompts.
    TModalResult answer = TModalResult::mrNo;
    TMessageDlgHandler FOldHandler;
};

// Returns gdalinfo's description of a raster. Output that is not JSON gives an empty object, whose
// arrays are empty too, so callers find out from a size or value check rather than from an error
// here.
QJsonObject GdalInfoJson(const QString &file)
{
    const QString out = run(QStringLiteral("gdalinfo"), {QStringLiteral("-json"), file});
    return QJsonDocument::fromJson(out.toUtf8()).object();
}

} // namespace

TEST_F(MapGdalTools, ShapefileAndSurferGridExportWithWorldFileReadByGdalinfo)
{
    const QString shp = writeSquaresShapefile(dir.path(), 5);
    const QString grd = writeSurferGrid(dir.path(), 20, 10, 500000, 6200000, 25, {{3, 4}});
    // The map's system must be set before the layers are created, because the grid, having none of
    // its own, takes over this one.
    map->GIS()->SetEpsg(25832);
    TekKvMapLayer *grid = map->CreateLayerExternal(grd);
    TekKvMapLayer *vec = map->CreateLayerExternal(shp);
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(vec, nullptr);
    EXPECT_EQ(map->Layers()->Count(), 2);
    // The grid file has no coordinate system: asked once whether to take the map's (OK).
    EXPECT_EQ(messages, QStringList{"The current layer does not have any coordinate system. Do you want to use the "
                                    "current maps coordinate system?"});
    EXPECT_EQ(grid->GISLayer()->Epsg, 25832);

    // The Surfer grid: 20 x 10 cells of 25 m, its blank node transparent.
    auto *pix = dynamic_cast<TkvGisLayerPixel *>(grid->GISLayer());
    ASSERT_NE(pix, nullptr);
    // The extent runs along the outer cell edges: 500000 + 20 * 25 = 500500 in x and 6200000 + 10
    // * 25 = 6200250 in y.
    EXPECT_NEAR(pix->Extent().XMin, 500000, 1e-6);
    EXPECT_NEAR(pix->Extent().XMax, 500500, 1e-6);
    EXPECT_NEAR(pix->Extent().YMax, 6200250, 1e-6);
    ASSERT_EQ(pix->Picture().width(), 20);
    // Grid rows count from the bottom and picture rows from the top, so the blank node in column
    // 3, row 4 is at picture row 10 - 1 - 4 = 5. Its right-hand neighbour must stay opaque, which
    // shows that the hole has not spread or shifted.
    EXPECT_EQ(qAlpha(pix->Picture().pixel(3, 10 - 1 - 4)), 0);
    EXPECT_EQ(qAlpha(pix->Picture().pixel(4, 10 - 1 - 4)), 255);
    // Value 0 (bottom left, black in grey) is drawn, not a hole.
    EXPECT_EQ(qAlpha(pix->Picture().pixel(0, 9)), 255);

    map->GIS()->SetSize(600, 400);
    // The view is fitted after the window has its size, since the visible extent depends on the
    // window's proportions. The extent read next is both what is exported and what gdalinfo's
    // corners are compared with.
    map->GIS()->FullExtent();
    const TkvGisExtent shown = map->GIS()->VisibleExtent();
    // A BMP has no room for map coordinates of its own, so for that format gdalinfo must find them
    // in a file beside the picture.
    for (const char *ext : {"png", "tif", "bmp"}) {
        const QString out = dir.filePath(QStringLiteral("export.%1").arg(QLatin1String(ext)));
        map->ExportFile(out, shown, 600);
        const QJsonObject info = GdalInfoJson(out);
        const QJsonObject corners = info.value(QStringLiteral("cornerCoordinates")).toObject();
        const QJsonArray ul = corners.value(QStringLiteral("upperLeft")).toArray();
        const QJsonArray lr = corners.value(QStringLiteral("lowerRight")).toArray();
        // Stops here if gdalinfo gave no corners, before the values are read from the arrays.
        ASSERT_EQ(ul.size(), 2) << ext;
        // Map units per exported pixel. The corners may differ by a millionth of this, so a shift
        // of half a pixel, the usual mix-up of pixel centre and pixel edge, would fail.
        const double pixel = shown.Width() / 600;
        EXPECT_NEAR(ul[0].toDouble(), shown.XMin, pixel * 1e-6) << ext;
        EXPECT_NEAR(ul[1].toDouble(), shown.YMax, pixel * 1e-6) << ext;
        EXPECT_NEAR(lr[0].toDouble(), shown.XMax, pixel * 1e-6) << ext;
        EXPECT_NEAR(lr[1].toDouble(), shown.YMin, pixel * 1e-6) << ext;
        EXPECT_EQ(info.value(QStringLiteral("size")).toArray()[0].toInt(), 600) << ext;
    }
}

// Compares the map's own search by rectangle with OGR's on the same file, for rectangles around
// pseudo-random clicks. The fixed seed repeats the same clicks on every run.
TEST_F(MapGdalTools, PickedShapesAreThoseOfOgrsSpatialFilter)
{
    const QString shp = writeSquaresShapefile(dir.path(), 6);
    map->GIS()->SetEpsg(25832);
    TekKvMapLayer *layer = map->CreateLayerExternal(shp);
    ASSERT_NE(layer, nullptr);
    auto *v = dynamic_cast<TkvGisLayerVector *>(layer->GISLayer());
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->ShapeCount(), 36);
    map->GIS()->SetSize(500, 500);
    map->GIS()->FullExtent();
    // Ten clicks: pick rectangles of 3 pixels around them, some in squares,
    // some in the gaps, some across a square's edge.
    QRandomGenerator rnd(42);
    int nonEmpty = 0;
    for (int k = 0; k < 10; ++k) {
        // Clicks keep 20 pixels away from the window's edge, in the range 20 to 480 of 500.
        const QPointF click(20 + rnd.bounded(460.0), 20 + rnd.bounded(460.0));
        const TkvGisPoint c = map->GIS()->ScreenToMap(click);
        // Half the side of the rectangle, growing with k: 3 pixels for the first click, 7 for the
        // second and 39 for the last.
        const double tol = map->GIS()->PixelsToMapUnits(3 + k * 4);
        const TkvGisExtent box{c.X - tol, c.Y - tol, c.X + tol, c.Y + tol};
        std::vector<long long> ours;
        for (TkvGisShape *s : v->FindInExtent(box))
            ours.push_back(s->Uid - 1);
        // Both lists are sorted because the order in which shapes are found is not part of the
        // comparison.
        std::sort(ours.begin(), ours.end());
        std::vector<long long> ogr = ogrSpatialFilterFids(shp, box.XMin, box.YMin, box.XMax, box.YMax);
        std::sort(ogr.begin(), ogr.end());
        EXPECT_EQ(ours, ogr) << "click " << k << " at " << c.X << ", " << c.Y << " +- " << tol;
        nonEmpty += ours.empty() ? 0 : 1;
    }
    // Two empty lists are equal as well, so without this check the test could pass with clicks
    // that hit nothing.
    EXPECT_GE(nonEmpty, 3);
}

TEST_F(MapGdalTools, ReprojectionTo4326AgreesWithOgr2ogr)
{
    const QString shp = writeSquaresShapefile(dir.path(), 3, 690000, 6170000);
    const QString ref = dir.filePath(QStringLiteral("ref.geojson"));
    // The reference is made by ogr2ogr, which takes the target file before the source. Twelve
    // decimals keep the rounding of the text far below the 1e-7 degrees allowed in the comparison.
    run(QStringLiteral("ogr2ogr"),
        {QStringLiteral("-f"), QStringLiteral("GeoJSON"), QStringLiteral("-t_srs"), QStringLiteral("EPSG:4326"),
         QStringLiteral("-lco"), QStringLiteral("COORDINATE_PRECISION=12"), ref, shp});
    // With the map in degrees, the layer's points are converted on loading, while its Epsg still
    // names the system of the file.
    map->GIS()->SetEpsg(4326);
    TekKvMapLayer *layer = map->CreateLayerExternal(shp);
    ASSERT_NE(layer, nullptr);
    auto *v = dynamic_cast<TkvGisLayerVector *>(layer->GISLayer());
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->Epsg, 25832); // the layer's own system is kept

    QFile f(ref);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QJsonArray features =
        QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("features")).toArray();
    ASSERT_EQ(features.size(), v->ShapeCount());
    int compared = 0;
    for (int i = 0; i < features.size(); ++i) {
        const QJsonArray ring = features[i]
                                    .toObject()[QStringLiteral("geometry")]
                                    .toObject()[QStringLiteral("coordinates")]
                                    .toArray()[0]
                                    .toArray();
        const TkvGisShape *s = v->Shape(i);
        // GeoJSON repeats the first point at the end of a ring, so a square has 5 points there and
        // 4 here. The points are then compared by position, which means both rings must start at
        // the same corner and run the same way.
        ASSERT_EQ(s->PartSize(0) + 1, ring.size()); // ours keeps the ring without its closing point
        for (int p = 0; p < s->PartSize(0); ++p) {
            const QJsonArray xy = ring[p].toArray();
            EXPECT_NEAR(s->PartPoint(0, p).X, xy[0].toDouble(), 1e-7);
            EXPECT_NEAR(s->PartPoint(0, p).Y, xy[1].toDouble(), 1e-7);
            ++compared;
        }
    }
    // 3 x 3 squares with 4 corners make 36 points, which proves that the loops above did compare
    // them all.
    EXPECT_EQ(compared, 9 * 4);
    // Longitudes near 12 degrees east come first.
    EXPECT_NEAR(v->Shape(0)->Points[0].X, 12, 1);
    EXPECT_NEAR(v->Shape(0)->Points[0].Y, 55.6, 0.5);
}

TEST_F(MapGdalTools, ShapefileEditsAreWrittenOnlyAfterAsking)
{
    const QString shp = writeSquaresShapefile(dir.path(), 2);
    auto *layer = dynamic_cast<TekKvMapLayerVectorSHP *>(map->CreateLayerExternal(shp));
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(layer->Editable());
    auto *v = layer->GISLayerVector();
    // Changes the layer in memory. The file must keep its 4 squares until a question has been
    // answered with Yes.
    v->DeleteShape(v->Shape(0));
    // Asks ogrinfo for the count stored in the file, so the layer's unsaved state cannot influence
    // it. The label is 15 characters long, and the number runs from there to the end of the line.
    auto featureCount = [&] {
        const QString out =
            run(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-so"), QStringLiteral("-al"), shp});
        const int p = out.indexOf(QStringLiteral("Feature Count: "));
        return out.mid(p + 15).section(QLatin1Char('\n'), 0, 0).toInt();
    };
    answer = TModalResult::mrNo;
    map->SaveCache(); // a project save: asks, answered No
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(featureCount(), 4);
    // Answering No writes nothing but does not discard the edit either, so the next prompt can
    // still save it.
    EXPECT_TRUE(layer->HasPendingEdits());
    answer = TModalResult::mrYes;
    SaveEditsPromtAllMaps(); // no maps in a scene: nothing asked
    map->SaveEditsPromt();
    EXPECT_EQ(featureCount(), 3);
    EXPECT_FALSE(layer->HasPendingEdits());
}

TEST_F(MapGdalTools, ReadOnlyShapefileIsNotEditable)
{
    const QString shp = writeSquaresShapefile(dir.path(), 2);
    // Must happen before the layer is created, so that the layer meets a file it may not write.
    QFile::setPermissions(shp, QFileDevice::ReadOwner | QFileDevice::ReadUser);
    auto *layer = map->CreateLayerExternal(shp);
    ASSERT_NE(layer, nullptr);
    // A user such as root can write despite the permissions, and then the layer would have no
    // reason to refuse editing.
    if (QFileInfo(shp).isWritable())
        GTEST_SKIP() << "running with rights that ignore file permissions";
    EXPECT_FALSE(layer->Editable());
}

TEST_F(MapGdalTools, VectorCacheHoldsOnlyShapesInTheSceneAndReloadsOffline)
{
    const QString shp = writeSquaresShapefile(dir.path(), 4); // x 500000..500380
    // Squares are 80 wide and start every 100, so in x those at 500000 and 500100 reach into the
    // scene, which ends at 500150, and those at 500200 and 500300 do not. The same holds in y,
    // leaving 2 x 2 of the 16.
    ProjectSettings()->SceneExtent() = TqmExtent(500000, 500150, 6200000, 6200150);
    TekKvMapLayer *layer = map->CreateLayerExternal(shp);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->CacheFileNameShort(), QStringLiteral("MAP_Layer_1.shp"));
    const QString cache = map->CacheManager()->GetCacheFile(layer->CacheFileNameShort(), false)->FileNameFull();
    const QString out =
        run(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-so"), QStringLiteral("-al"), cache});
    EXPECT_TRUE(out.contains(QStringLiteral("Feature Count: 4"))) << out.toStdString(); // 2 x 2 squares touch the scene

    // Save, remove the source, load again: the cached shapes come back.
    QDomDocument doc;
    QDomElement node = doc.createElement(QStringLiteral("Map"));
    doc.appendChild(node);
    map->SaveXML(doc, node);
    // With the source renamed, the second map can get its shapes from the cache alone.
    QFile::rename(shp, shp + QStringLiteral(".gone"));
    auto map2 = std::make_unique<TekKvMap>();
    // The same folder as the first map's, set before loading so that the layer can find the cached
    // file there.
    map2->CacheManager()->SetCacheFolder(dir.path());
    map2->LoadXML(doc, node);
    ASSERT_EQ(map2->Layers()->Count(), 1);
    auto *v = dynamic_cast<TkvGisLayerVector *>(map2->Layers()->Items(0)->GISLayer());
    ASSERT_NE(v, nullptr);
    // 4 shapes rather than the 16 of the source confirm that they came from the cache.
    EXPECT_EQ(v->ShapeCount(), 4);
    EXPECT_FALSE(map2->Layers()->Items(0)->Online());
    // The scene extent belongs to the project settings, not to the fixture, so it is put back to
    // its default for the tests that follow.
    ProjectSettings()->SceneExtent() = TqmExtent();
}

TEST_F(MapGdalTools, VectorFormatsWrittenByOgr2ogrReadAlike)
{
    const QString shp = writeSquaresShapefile(dir.path(), 3);
    const QString tab = dir.filePath(QStringLiteral("squares.tab"));
    run(QStringLiteral("ogr2ogr"), {QStringLiteral("-f"), QStringLiteral("MapInfo File"), tab, shp});
    // Points as a semicolon CSV with X and Y columns.
    const QString csv = dir.filePath(QStringLiteral("points.csv"));
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("ID;X;Y\nA;500010.5;6200020.25\nB;500110;6200120\n");
    // Closing writes the buffered text to disk before the map reads the file by its name.
    f.close();
    const struct
    {
        QString file;
        int shapes;
        TkvGisShapeType type;
        double x0, y0;
    } cases[] = {
        {shp, 9, TkvGisShapeType::stPolygon, 500000, 6200000},
        {tab, 9, TkvGisShapeType::stPolygon, 500000, 6200000},
        {csv, 2, TkvGisShapeType::stPoint, 500010.5, 6200020.25},
    };
    for (const auto &c : cases) {
        TekKvMapLayer *layer = map->CreateLayerExternal(c.file);
        ASSERT_NE(layer, nullptr) << c.file.toStdString() << messages.join(QLatin1Char('\n')).toStdString();
        auto *v = dynamic_cast<TkvGisLayerVector *>(layer->GISLayer());
        ASSERT_NE(v, nullptr);
        ASSERT_EQ(v->ShapeCount(), c.shapes) << c.file.toStdString();
        EXPECT_EQ(v->Shape(0)->ShapeType, c.type) << c.file.toStdString();
        // The smallest x and y give the lower left corner whichever corner a format starts its
        // ring with. For a point they are simply its own coordinates.
        double minX = 1e308, minY = 1e308;
        for (const auto &p : v->Shape(0)->Points) {
            minX = std::min(minX, p.X);
            minY = std::min(minY, p.Y);
        }
        EXPECT_NEAR(minX, c.x0, 1e-3) << c.file.toStdString();
        EXPECT_NEAR(minY, c.y0, 1e-3) << c.file.toStdString();
    }
}

TEST_F(MapGdalTools, RealShapefilesAndSurferGridsAgreeWithOgrinfoAndGdalinfo)
{
    const QString real = QStringLiteral(KV_SHARED_TESTDATA_DIR) + QStringLiteral("/real/");
    for (const char *name : {"a001_network.shp", "a001_nodes_att.shp", "coutwildrnp.shp", "MethowSubBasin.shp"}) {
        // Files that are not among the test data are passed over.
        const QString file = real + QStringLiteral("shapefile/") + QLatin1String(name);
        if (!QFile::exists(file))
            continue;
        const QString info =
            run(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-so"), QStringLiteral("-al"), file});
        const QRegularExpressionMatch count = QRegularExpression(QStringLiteral("Feature Count: (\\d+)")).match(info);
        // The groups capture the smallest x and y, then the largest x and y. ogrinfo prints them
        // with six decimals, so its rounding stays within the 1e-6 allowed below.
        const QRegularExpressionMatch ext =
            QRegularExpression(QStringLiteral("Extent: \\(([-\\d.]+), ([-\\d.]+)\\) - \\(([-\\d.]+), ([-\\d.]+)\\)"))
                .match(info);
        ASSERT_TRUE(count.hasMatch() && ext.hasMatch()) << info.toStdString();
        // Opened without a map, so the coordinates stay in the file's own system, as ogrinfo
        // reports them.
        TkvGisLayerVector v;
        v.Path = file;
        v.Open();
        EXPECT_EQ(v.ShapeCount(), count.captured(1).toInt()) << name;
        EXPECT_NEAR(v.Extent().XMin, ext.captured(1).toDouble(), 1e-6) << name;
        EXPECT_NEAR(v.Extent().YMin, ext.captured(2).toDouble(), 1e-6) << name;
        EXPECT_NEAR(v.Extent().XMax, ext.captured(3).toDouble(), 1e-6) << name;
        EXPECT_NEAR(v.Extent().YMax, ext.captured(4).toDouble(), 1e-6) << name;
    }
    // Surfer grids with one blank node each (the 4 x 3 samples) and without.
    const struct
    {
        const char *name;
        int blanks;
    } grids[] = {{"sample1.binary.grd", 1},
                 {"sample1.surfer7.grd", 1},
                 {"sample-1-surfer6.grd", 1},
                 {"surfer-6-ascii-tiny.grd", 0}};
    for (const auto &g : grids) {
        const QString file = real + QStringLiteral("surfer/") + QLatin1String(g.name);
        if (!QFile::exists(file))
            continue;
        const QJsonObject info = GdalInfoJson(file);
        const QJsonArray size = info.value(QStringLiteral("size")).toArray();
        TkvGisLayerPixel p;
        p.Path = file;
        p.Open();
        ASSERT_EQ(p.Picture().width(), size[0].toInt()) << g.name;
        ASSERT_EQ(p.Picture().height(), size[1].toInt()) << g.name;
        // Counts fully transparent pixels over the whole picture, so a valid value drawn as a hole
        // fails the test just as a blank node drawn in colour does.
        int transparent = 0;
        for (int y = 0; y < p.Picture().height(); ++y)
            for (int x = 0; x < p.Picture().width(); ++x)
                transparent += qAlpha(p.Picture().pixel(x, y)) == 0 ? 1 : 0;
        EXPECT_EQ(transparent, g.blanks) << g.name;
        const QJsonArray ul =
            info.value(QStringLiteral("cornerCoordinates")).toObject().value(QStringLiteral("upperLeft")).toArray();
        EXPECT_NEAR(p.Extent().XMin, ul[0].toDouble(), 1e-6) << g.name;
        EXPECT_NEAR(p.Extent().YMax, ul[1].toDouble(), 1e-6) << g.name;
    }
}

// Four layers from one file are given different bases. Those based on a file, a dataset and a web
// address yield one line each, made of the map's name, the kind and the source, in the order of
// the layers. The one with no base yields none.
TEST_F(MapGdalTools, DataReferencesNameEveryBasedLayerInOrder)
{
    map->SetDisplayName(QStringLiteral("M"));
    const QString shp = writeSquaresShapefile(dir.path(), 2);
    TekKvMapLayer *file = map->CreateLayerExternal(shp);
    ASSERT_NE(file, nullptr);
    TekKvMapLayer *dataset = map->CreateLayerExternal(shp);
    ASSERT_NE(dataset, nullptr);
    dataset->SetMapLayerBase(TekKvMapLayerBase::mlbDataset);
    dataset->SetDatasetName(QStringLiteral("D"));
    TekKvMapLayer *web = map->CreateLayerExternal(shp);
    ASSERT_NE(web, nullptr);
    web->SetMapLayerBase(TekKvMapLayerBase::mlbWeb);
    web->SetURL(QStringLiteral("https://maps.example/wms"));
    TekKvMapLayer *none = map->CreateLayerExternal(shp);
    ASSERT_NE(none, nullptr);
    none->SetMapLayerBase(TekKvMapLayerBase::mlbNone);
    QStringList lines;
    map->Layers()->AddDataReferences(lines);
    // The parentheses around the list are needed because the macro would otherwise split its
    // arguments at the commas inside the braces.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("M;File;") + file->ExternalFileName(), QStringLiteral("M;Dataset;D"),
                                  QStringLiteral("M;URL;https://maps.example/wms")}));
}
