// Map layers fed by the program's datasets and scene objects: a grid dataset
// on a Surfer grid written by gdal_translate, and a surface in each of the
// ways it can be textured.
#include "../scene/SceneObjectFixtures.h"
#include "MapTestSupport.h"

#include "TestAnswers.h"
#include "WellsFixture.h"
#include "kvDatasetWells.h"
#include "kvFreeformLayer.h"
#include "kvSqlConnection.h"
#include "kvWells.h"
#include "TestUtils.h"
#include "kvBaseProject.h"
#include "kvCacheManager.h"
#include "kvDatasetFiles.h"
#include "kvDatasetGrid.h"
#include "kvDatasetManager.h"
#include "kvDatasetTabular.h"
#include "kvMap.h"
#include "kvMapLayerGraphic.h"
#include "kvMapLayerGrid.h"
#include "kvFilerEditor.h"
#include "kvKalvoraSettings.h"
#include "kvSource.h"
#include "kvSourceADO.h"
#include "kvSurface.h"
#include "qmGrid.h"
#include "qmXMLUtils.h"

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <map>

using namespace maptest;

namespace {

// Sets up a small scene, a source manager, a dataset manager and a map in one temporary folder, so
// each test can name a source, hang a dataset or surface on it and ask the map for a layer. The
// two managers are installed as the program-wide ones in SetUp and taken out again in TearDown.
// Layers are then checked by their GIS layer: pictures through Pixel and At, vector shapes
// directly.
class MapDataLayers : public ::testing::Test
{
protected:
    kvtest::TAnswers answers;
    scenetest::SceneFixture fx;
    QTemporaryDir dir;
    TekKalvoraSourceManager sources;
    TekKalvoraDatasetManager datasets;
    // Held by pointer because the map is built late in SetUp, after the classes, project and
    // managers are in place, and must go before the managers are uninstalled. It stays null when
    // SetUp skips.
    std::unique_ptr<TekKvMap> map;
    QString grd;

    void SetUp() override
    {
        // A skip leaves SetUp here and the test body does not run, but TearDown still does, so
        // TearDown has to cope with a null map and managers that were not installed.
        if (!haveGdalTools())
            GTEST_SKIP() << "GDAL command line tools are not installed";
        RegisterBaseKvObjectClasses();
        RegisterSurfaceKvObjectClasses();
        RegisterDatasetClasses();
        // The scene is 3000 by 2000 m and encloses the 500 by 250 m test grid with room on every
        // side. The export test relies on these limits being the extent of the map picture.
        CreateBaseProject(fx.Scene.get(), true, false, false, false, false, true,
                          TqmExtent(499000, 502000, 6199000, 6201000));
        datasets.CacheManager()->SetCacheFolder(dir.path());
        SetKalvoraSourceManager(&sources);
        SetKalvoraDatasetManager(&datasets);
        // 20 x 10 nodes of 25 m; node (3, 4) blank; the value of node (i, j)
        // is i + 20 j, so node (0, 0) holds the minimum.
        grd = writeSurferGrid(dir.path(), 20, 10, 500000, 6200000, 25, {{3, 4}});
        map = std::make_unique<TekKvMap>();
        map->CacheManager()->SetCacheFolder(dir.path());
    }
    void TearDown() override
    {
        // The map goes first, while the managers are still installed. The managers are members of
        // the fixture, so the program-wide pointers must be cleared before they are destroyed.
        map.reset();
        SetKalvoraDatasetManager(nullptr);
        SetKalvoraSourceManager(nullptr);
    }
    void ClearLayers()
    {
        // Deletes from the front until the count is zero, since the remaining layers move down
        // after each deletion and a running index would skip some.
        while (map->Layers()->Count() > 0)
            map->Layers()->Delete(0);
    }
    // Gives null both for a missing layer and for a layer whose GIS layer is not a picture, so one
    // ASSERT_NE on the result covers both.
    static TkvGisLayerPixel *Pixel(TekKvMapLayer *ALayer)
    {
        return ALayer ? dynamic_cast<TkvGisLayerPixel *>(ALayer->GISLayer()) : nullptr;
    }
    // The picture's pixel over a map position.
    static QRgb At(TkvGisLayerPixel *APixel, double AX, double AY)
    {
        const QImage &img = APixel->Picture();
        const TkvGisExtent &e = APixel->Extent();
        // Example on a 20 x 10 picture of 25 m cells from (500000, 6200000): X 500087.5 gives 87.5
        // / 500 * 20 = 3.5, so column 3. The position must lie inside the extent; exactly on XMax
        // the result is the width, one past the last column.
        const int px = static_cast<int>((AX - e.XMin) / e.Width() * img.width());
        // Image rows run down while Y runs up, so the distance is taken from YMax. In the same
        // picture Y 6200112.5 gives 137.5 / 250 * 10 = 5.5, so row 5, which is node row 4 counted
        // from the bottom.
        const int py = static_cast<int>((e.YMax - AY) / e.Height() * img.height());
        return img.pixel(px, py);
    }
};

// Uses gdalinfo as the independent judge of where the grid lies, then reads single pixels to tell
// a painted node from a blank one, and last takes the file away to see what a refresh does.
TEST_F(MapDataLayers, GridDatasetLayerLiesWhereGdalPutsTheGridAndHidesOnlyBlanks)
{
    TekKvSource *s = sources.AddNewSource(TekKvSourceType::stFile);
    s->SetSourceName(QStringLiteral("Depth file"));
    s->SetSourceSubType(TekKvSourceSubType::sstFileGRD);
    s->SetSource(grd);
    auto ds = std::make_unique<TekKvDatasetGrid>();
    ds->SetDatasetName(QStringLiteral("Depth"));
    // The dataset is tied to its source by name only, so this text must equal the one given to
    // SetSourceName on the source above.
    ds->SetSourceName(QStringLiteral("Depth file"));
    datasets.Add(std::move(ds));

    TekKvMapLayer *layer = map->CreateLayerDataset(QStringLiteral("Depth"));
    ASSERT_NE(layer, nullptr) << answers.Texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(layer->ClassName(), QStringLiteral("TekKvMapLayerGrid"));
    EXPECT_EQ(layer->MapLayerBase(), TekKvMapLayerBase::mlbDataset);
    EXPECT_TRUE(layer->Online());
    TkvGisLayerPixel *pix = Pixel(layer);
    ASSERT_NE(pix, nullptr);

    // The corners gdalinfo reports are the outer edges of the cells, not the node centres, so 20
    // nodes of 25 m span 500 m. A layer laid from node to node would be 12.5 m off on each side.
    const QJsonObject corners =
        QJsonDocument::fromJson(run(QStringLiteral("gdalinfo"), {QStringLiteral("-json"), grd}).toUtf8())
            .object()
            .value(QStringLiteral("cornerCoordinates"))
            .toObject();
    const QJsonArray ll = corners.value(QStringLiteral("lowerLeft")).toArray();
    const QJsonArray ur = corners.value(QStringLiteral("upperRight")).toArray();
    EXPECT_NEAR(pix->Extent().XMin, ll[0].toDouble(), 1e-6);
    EXPECT_NEAR(pix->Extent().YMin, ll[1].toDouble(), 1e-6);
    EXPECT_NEAR(pix->Extent().XMax, ur[0].toDouble(), 1e-6);
    EXPECT_NEAR(pix->Extent().YMax, ur[1].toDouble(), 1e-6);

    // Grey from the minimum (black) up; the black node shows, the blank node
    // is transparent, and so is nothing else.
    const QRgb minimum = At(pix, 500000 + 12.5, 6200000 + 12.5);
    // The minimum is tested for opacity as well as colour, because a fully transparent pixel can
    // also have zero in all its colour bits.
    EXPECT_EQ(qAlpha(minimum), 255);
    // The mask drops the alpha byte, leaving red, green and blue to compare with black.
    EXPECT_EQ(minimum & 0xFFFFFFu, 0u) << "the lowest value is painted black";
    // The centre of blank node (3, 4): X 500087.5, Y 6200112.5.
    EXPECT_EQ(qAlpha(At(pix, 500000 + 3 * 25 + 12.5, 6200000 + 4 * 25 + 12.5)), 0);
    // Counts over the whole picture. The expected total of one holds because the layer paints one
    // pixel per node; a finer picture would have several transparent pixels for the same blank.
    int transparent = 0;
    for (int y = 0; y < pix->Picture().height(); ++y)
        for (int x = 0; x < pix->Picture().width(); ++x)
            transparent += qAlpha(pix->Picture().pixel(x, y)) == 0;
    EXPECT_EQ(transparent, 1);

    // A refresh while the file is gone leaves the picture.
    ASSERT_TRUE(QFile::rename(grd, grd + QStringLiteral(".away")));
    // The layer reports the missing file before any refresh is asked for.
    EXPECT_FALSE(layer->Online());
    layer->RefreshData();
    // The GIS layer is fetched again instead of using pix, so the check does not depend on the
    // refresh keeping the same object.
    ASSERT_NE(Pixel(layer), nullptr);
    EXPECT_NEAR(Pixel(layer)->Extent().XMax, ur[0].toDouble(), 1e-6);
}

TEST_F(MapDataLayers, DatasetShownByALayerIsInUseForTheDatasetManager)
{
    TekKvSource *s = sources.AddNewSource(TekKvSourceType::stFile);
    s->SetSourceName(QStringLiteral("Depth file"));
    s->SetSourceSubType(TekKvSourceSubType::sstFileGRD);
    s->SetSource(grd);
    auto ds = std::make_unique<TekKvDatasetGrid>();
    ds->SetDatasetName(QStringLiteral("Depth"));
    ds->SetSourceName(QStringLiteral("Depth file"));
    // The plain pointer is taken before the move, since ds is null once the manager has the
    // dataset.
    TekKvDataset *depth = ds.get();
    datasets.Add(std::move(ds));
    TekKvMapLayer *layer = map->CreateLayerDataset(QStringLiteral("Depth"));
    ASSERT_NE(layer, nullptr);
    // The dataset manager sees the map only as a dataset client.
    datasets.SetClientProvider([this](std::vector<IekKvDatasetClient *> &AList) { AList.push_back(map.get()); });
    EXPECT_TRUE(depth->InUse());
    // Depth is the only dataset in the manager, so a count of zero means the map's use of it was
    // seen.
    EXPECT_EQ(datasets.GetNotInUseCount(), 0);
    IekKvDatasetClient *client = map.get();
    QStringList used;
    client->GetUsedDatasets(used);
    EXPECT_TRUE(used.contains(QStringLiteral("Depth")));
    // The rename goes to the client alone. It has to reach the layer's own reference, after which
    // the old name no longer counts as used and the new one does.
    client->RenameDataset(QStringLiteral("Depth"), QStringLiteral("Depth2"));
    EXPECT_EQ(layer->DatasetName(), QStringLiteral("Depth2"));
    EXPECT_FALSE(client->UsesDataset(QStringLiteral("Depth")));
    EXPECT_TRUE(client->UsesDataset(QStringLiteral("Depth2")));
    // The provider reads the map pointer at the time of the call. TearDown resets the map while
    // the dataset manager still exists, so a provider left in place could hand out a null client.
    datasets.SetClientProvider({});
}

// The table is made and read back with the sqlite3 program, so the expected rows do not come from
// the code being tested. Its four rows cover a blob value, a quote in a name with a null
// attribute, a null coordinate and a plain row.
TEST_F(MapDataLayers, PointTableLayerHasARowsFieldsWhereSqliteHasThem)
{
    if (!kvtest::haveProgram(QStringLiteral("sqlite3")))
        GTEST_SKIP() << "sqlite3 is not installed";
    const QString db = dir.filePath(QStringLiteral("points.sqlite"));
    QString out;
    ASSERT_EQ(kvtest::runProgram(
                  QStringLiteral("sqlite3"),
                  {db, QStringLiteral("CREATE TABLE pts (name TEXT, x REAL, y REAL, depth INTEGER, photo BLOB);"
                                      "INSERT INTO pts VALUES ('P1', 500010.5, 6200020.25, 12, x'00ff');"
                                      "INSERT INTO pts VALUES ('O''Hara', 500100, 6200200, NULL, NULL);"
                                      "INSERT INTO pts VALUES ('no x', NULL, 6200300, 3, NULL);"
                                      "INSERT INTO pts VALUES ('P4', 501000, 6200900.75, 7, NULL);")},
                  &out),
              0)
        << out.toStdString();
    auto src = std::make_unique<TekKvSourceAccess>();
    src->SetSourceName(QStringLiteral("Points db"));
    src->SetSource(db);
    sources.Add(std::move(src));
    auto ds = std::make_unique<TekKvDatasetTabular>();
    ds->SetDatasetName(QStringLiteral("Points"));
    ds->SetSourceName(QStringLiteral("Points db"));
    // From names the table, and the three field names say which columns give the position and the
    // identity of a point. The remaining columns can only reach the layer as attributes.
    ds->From = QStringLiteral("pts");
    ds->FieldNameX = QStringLiteral("x");
    ds->FieldNameY = QStringLiteral("y");
    ds->FieldNameID = QStringLiteral("name");
    datasets.Add(std::move(ds));

    TekKvMapLayer *layer = map->CreateLayerDataset(QStringLiteral("Points"));
    ASSERT_NE(layer, nullptr) << answers.Texts.join(QLatin1Char('\n')).toStdString();
    auto *v = dynamic_cast<TkvGisLayerVector *>(layer->GISLayer());
    ASSERT_NE(v, nullptr);
    QStringList fields;
    // Names are put in lower case so that the lookups below do not depend on the case in which the
    // layer gives them.
    for (const TkvGisField &f : v->Fields())
        fields << f.Name.toLower();
    EXPECT_TRUE(fields.contains(QStringLiteral("name"))) << fields.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(fields.contains(QStringLiteral("depth"))) << fields.join(QLatin1Char(',')).toStdString();
    EXPECT_FALSE(fields.contains(QStringLiteral("photo"))) << "a blob column makes no field";

    // The shapes are the rows sqlite3 gives with both coordinates.
    ASSERT_EQ(kvtest::runProgram(QStringLiteral("sqlite3"),
                                 {QStringLiteral("-separator"), QStringLiteral("|"), db,
                                  QStringLiteral("SELECT name, x, y, depth FROM pts WHERE x IS NOT NULL AND y IS "
                                                 "NOT NULL ORDER BY name")},
                                 &out),
              0);
    QStringList expected = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts), ours;
    // Rewrites each line in place with two decimals, so both sides are compared as the same text:
    // P1|500010.5|6200020.25|12 becomes P1|500010.50|6200020.25|12. A null depth is printed by
    // sqlite3 as nothing, and the inner split keeps that empty fourth part.
    for (QString &e : expected) {
        const QStringList p = e.split(QLatin1Char('|'));
        e = p[0] + QLatin1Char('|') + QString::number(p[1].toDouble(), 'f', 2) + QLatin1Char('|')
            + QString::number(p[2].toDouble(), 'f', 2) + QLatin1Char('|') + p[3];
    }
    // The position of a field in Fields is also its position in each shape's Values. indexOf gives
    // -1 for an absent name, so the two assertions below must come before the cast to an unsigned
    // index.
    const int iName = int(fields.indexOf(QStringLiteral("name"))),
              iDepth = int(fields.indexOf(QStringLiteral("depth")));
    ASSERT_GE(iName, 0);
    ASSERT_GE(iDepth, 0);
    // A null depth is written as empty text, not as 0, to match what sqlite3 prints. The row
    // without x is expected to give no shape at all, which leaves three.
    for (int k = 0; k < v->ShapeCount(); ++k) {
        const TkvGisShape *shape = v->Shape(k);
        const QVariant depth = shape->Values.at(std::size_t(iDepth));
        ours << shape->Values.at(std::size_t(iName)).toString() + QLatin1Char('|')
                    + QString::number(shape->Points.at(0).X, 'f', 2) + QLatin1Char('|')
                    + QString::number(shape->Points.at(0).Y, 'f', 2) + QLatin1Char('|')
                    + (depth.isNull() ? QString() : QString::number(depth.toLongLong()));
    }
    // Only the query has an order; the shapes may come in any. Sorting by the whole text puts the
    // names first, in the query's order: O'Hara, P1, P4.
    ours.sort();
    EXPECT_EQ(ours, expected);
}

// Checks two routes to the same wells: a layer made straight from the dataset, and a layer made
// from a 3D wells object that reads that dataset. Both are held against one table of expected
// values computed from the fixture data.
TEST_F(MapDataLayers, WellsLayerHasOnePointPerWellWithItsLayers)
{
    // The wells of the test database inside the scene extent.
    ProjectSettings()->SceneExtent() = TqmExtent(503000.4, 514000.6, 6103000.2, 6116000.8);
    const QString db = dir.filePath(QStringLiteral("wells.sqlite"));
    {
        // The connection lives only in this block, so it is gone before the source opens the same
        // database file.
        TSqlConnection conn;
        conn.SetDatabaseName(db);
        conn.Open();
        QString err;
        ASSERT_TRUE(wellsfixture::Load(conn.Database(), wellsfixture::Engine::SQLite, &err)) << err.toStdString();
    }
    auto src = std::make_unique<TekKvSourceAccess>();
    src->SetSourceName(QStringLiteral("Jupiter"));
    src->SetSourceSubType(TekKvSourceSubType::sstAccessJupiter);
    src->SetSource(db);
    sources.Add(std::move(src));
    auto ds = std::make_unique<TekKvDatasetWells>();
    ds->SetDatasetName(QStringLiteral("Wells"));
    ds->SetSourceName(QStringLiteral("Jupiter"));
    datasets.Add(std::move(ds));

    TekKvMapLayer *layer = map->CreateLayerDataset(QStringLiteral("Wells"));
    ASSERT_NE(layer, nullptr) << answers.Texts.join(QLatin1Char('\n')).toStdString();
    auto *v = dynamic_cast<TkvGisLayerVector *>(layer->GISLayer());
    ASSERT_NE(v, nullptr);

    // Expected from the fixture: a well without layer rows (every 13th) still
    // has the one row of the join, so it counts one layer of no depth.
    struct Expect
    {
        double X, Y;
        int Layers;
        double Depth;
    };
    // Keyed by borehole number, the value the shapes are looked up by. Comparing the shape count
    // with its size therefore also catches a well that appears twice.
    std::map<QString, Expect> expected;
    for (const auto &b : kvtest::jupiter::data().Boreholes) {
        // The limits are the scene extent widened outwards to whole metres, 503000.4 to 503000 and
        // 514000.6 to 514001, and wells on the limits are kept.
        if (!b.HasXY || b.X < 503000 || b.X > 514001 || b.Y < 6103000 || b.Y > 6116001)
            continue;
        Expect e{b.X, b.Y, 0, 0};
        for (const auto &l : kvtest::jupiter::data().LithSamps)
            if (l.BoreholeId == b.Id && wellsfixture::HasLayers(b.Id)) {
                ++e.Layers;
                // Depth is the sum of the layer thicknesses, not the deepest bottom. Layers from 0
                // to 2 and from 2 to 5 give 2 layers and a depth of 5.
                e.Depth += l.Bottom - l.Top;
            }
        e.Layers = std::max(e.Layers, 1);
        expected[b.No] = e;
    }
    ASSERT_FALSE(expected.empty());
    ASSERT_EQ(v->ShapeCount(), int(expected.size()));
    for (int k = 0; k < v->ShapeCount(); ++k) {
        const TkvGisShape *s = v->Shape(k);
        const QString no = v->GetField(s, QStringLiteral("BoreHoleNo")).toString();
        SCOPED_TRACE(no.toStdString());
        // Must stop the test on an unknown number, because operator[] in the next statement would
        // quietly add an empty entry to the map.
        ASSERT_EQ(expected.count(no), 1u);
        const Expect &e = expected[no];
        EXPECT_NEAR(s->Points.at(0).X, e.X, 1e-6);
        EXPECT_NEAR(s->Points.at(0).Y, e.Y, 1e-6);
        EXPECT_EQ(v->GetField(s, QStringLiteral("NLayers")).toInt(), e.Layers);
        EXPECT_NEAR(v->GetField(s, QStringLiteral("DrillDepth")).toDouble(), e.Depth, 1e-6);
    }

    // The wells object read from the same dataset: one point per well too.
    TekKvRootObject *root = fx.Scene->KvRootObject();
    ASSERT_NE(root, nullptr);
    auto *wells = new TekKvWells(root);
    // The object is made with plain new and nothing here deletes it; from this call on it belongs
    // to the scene's object tree.
    root->AddChild(wells);
    wells->SetDisplayName(QStringLiteral("Wells in 3D"));
    wells->SetDatasetName(QStringLiteral("Wells"));
    wells->CacheManager()->SetCacheFolder(dir.path());
    // The object has to read its wells before the map is asked for a layer of it, since the
    // layer's points are compared with the full expected set.
    ASSERT_TRUE(wells->RefreshData()) << answers.Texts.join(QLatin1Char('\n')).toStdString();
    TekKvMapLayer *objectLayer = map->CreateLayerObject(wells);
    ASSERT_NE(objectLayer, nullptr);
    auto *o = dynamic_cast<TkvGisLayerVector *>(objectLayer->GISLayer());
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(o->ShapeCount(), int(expected.size()));
    for (int k = 0; k < o->ShapeCount(); ++k) {
        const TkvGisShape *s = o->Shape(k);
        // Layers of a wells object use other field names than dataset layers: Borehole here,
        // BoreHoleNo above.
        const QString no = o->GetField(s, QStringLiteral("Borehole")).toString();
        SCOPED_TRACE(no.toStdString());
        ASSERT_EQ(expected.count(no), 1u);
        EXPECT_NEAR(o->GetField(s, QStringLiteral("XUTM")).toDouble(), expected[no].X, 1e-6);
        EXPECT_NEAR(s->Points.at(0).Y, expected[no].Y, 1e-6);
    }
}

TEST_F(MapDataLayers, OldProjectsAutomaticExportBecomesTheSurfacesMapTexture)
{
    QString error;
    TekKvSurface *surface = CreateSurfaceFromGridFile(grd, QStringLiteral("Top"), nullptr, &error);
    ASSERT_NE(surface, nullptr) << error.toStdString();
    map->SetDisplayName(QStringLiteral("Site Map"));
    // The switch needs three things at once: a file version of 7, automatic export on, and that
    // export active. Each of the last three cases breaks exactly one of them.
    struct Case
    {
        int version;
        bool autoExport, active, switched;
    } cases[] = {{7, true, true, true}, {7, true, false, false}, {7, false, true, false}, {8, true, true, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        // All cases share one surface, so the result of the case before is wiped first.
        surface->SurfaceBitmapMode = TekKvSurfaceBitmapMode::sbmColor;
        surface->FromMapName.clear();
        QDomDocument doc;
        QDomElement node = doc.createElement(QStringLiteral("Object"));
        doc.appendChild(node);
        map->SaveXML(doc, node);
        // The old export elements are added to what the map itself saves. The surface is called
        // Top but written as top, so the match must ignore case.
        XMLWriteString(node, QStringLiteral("ExpSurfaceName"), QStringLiteral("top"));
        XMLWriteBool(node, QStringLiteral("ExpAutoExport"), c.autoExport);
        XMLWriteBool(node, QStringLiteral("ExpAutoExportActive"), c.active);
        TekKvMap loaded;
        loaded.CacheManager()->SetCacheFolder(dir.path());
        // The version read is shared state outside the map. It has to be set before LoadXML and
        // kept through AfterLoadProject, then put back to the written version so that later loads
        // are not taken for old projects.
        KalvoraFilerEditor()->SetKvMODVersionRead(c.version);
        loaded.LoadXML(doc, node);
        loaded.AfterLoadProject();
        KalvoraFilerEditor()->SetKvMODVersionRead(TfKalvoraFilerEditor::KvMODVersionWrite);
        EXPECT_EQ(surface->SurfaceBitmapMode == TekKvSurfaceBitmapMode::sbmMap, c.switched);
        // The name comes from the loaded map, which got Site Map through the saved XML.
        EXPECT_EQ(surface->FromMapName, c.switched ? QStringLiteral("Site Map") : QString());
    }
}

TEST_F(MapDataLayers, UnknownDatasetMakesNoLayer)
{
    EXPECT_EQ(map->CreateLayerDataset(QStringLiteral("Nothing")), nullptr);
    // The failed attempt must not leave an empty layer in the list either.
    EXPECT_EQ(map->Layers()->Count(), 0);
}

// A picture dataset not yet placed takes its place from its world file when
// its layer reads it; without a world file the user is asked whether to
// georeference it, and declining makes no layer.
TEST_F(MapDataLayers, APictureDatasetIsPlacedFromItsWorldFileWhenItsLayerReadsIt)
{
    struct Case
    {
        const char *Name;
        bool World;
    } cases[] = {{"placed", true}, {"unplaced", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString name = QString::fromLatin1(c.Name);
        // 40 x 20 pixels of 10 m whose top left pixel centre is (500205, 6200495).
        QImage img(40, 20, QImage::Format_RGB32);
        img.fill(QColor(200, 30, 30));
        const QString file = dir.filePath(name + QStringLiteral(".bmp"));
        ASSERT_TRUE(img.save(file, "BMP"));
        if (c.World)
            ASSERT_TRUE(
                kvtest::writeFile(dir.filePath(name + QStringLiteral(".bpw")), "10\n0\n0\n-10\n500205\n6200495\n"));
        TekKvSource *src = sources.AddNewSource(TekKvSourceType::stFile);
        src->SetSourceName(name + QStringLiteral(" file"));
        src->SetSourceSubType(TekKvSourceSubType::sstFileBMP);
        src->SetSource(file);
        auto picture = std::make_unique<TekKvDatasetGraphic>();
        picture->SetDatasetName(name);
        picture->SetSourceName(name + QStringLiteral(" file"));
        TekKvDatasetGraphic *dataset = picture.get();
        datasets.Add(std::move(picture));
        // Shows that the dataset has no place of its own beforehand, so the extent found later can
        // only come from reading the picture for the layer.
        ASSERT_FALSE(dataset->GetExtent().Populated2D());
        // The refusal is prepared in both cases. Only the picture without a world file may use it;
        // for the other one the list of shown texts must stay empty.
        answers.SetAnswer(TModalResult::mrNo);
        answers.Texts.clear();
        TekKvMapLayer *layer = map->CreateLayerDataset(name);
        if (!c.World) {
            EXPECT_EQ(layer, nullptr);
            EXPECT_EQ(answers.Texts, QStringList{QStringLiteral("The dataset is not georeferenced! (unplaced)\n\n"
                                                                "Do you want to georeference it now?")});
            continue;
        }
        ASSERT_NE(layer, nullptr);
        EXPECT_TRUE(answers.Texts.isEmpty()) << answers.Texts.join(u'|').toStdString();
        EXPECT_EQ(layer->ClassName(), QStringLiteral("TekKvMapLayerGraphic"));
        auto *pixels = dynamic_cast<TkvGisLayerPixel *>(layer->GISLayer());
        ASSERT_NE(pixels, nullptr);
        const TkvGisExtent e = pixels->Extent();
        // The world file gives the centre of the top left pixel, so the edges lie half a pixel, 5
        // m, outside it: XMin = 500205 - 5 = 500200 and YMax = 6200495 + 5 = 6200500. From there
        // 40 pixels of 10 m give XMax 500600 and 20 give YMin 6200300.
        EXPECT_DOUBLE_EQ(e.XMin, 500200);
        EXPECT_DOUBLE_EQ(e.XMax, 500600);
        EXPECT_DOUBLE_EQ(e.YMin, 6200300);
        EXPECT_DOUBLE_EQ(e.YMax, 6200500);
        // Making the layer also stores the place in the dataset, which had none before.
        EXPECT_TRUE(dataset->GetExtent().Populated2D());
        EXPECT_EQ(pixels->Picture().pixelColor(5, 5).rgb(), QColor(200, 30, 30).rgb());
    }
}

// Goes through the texture modes on one surface: plain colour at two sizes, a map picture, and a
// dataset picture with the surface offline. The last part moves the grid file away, so it has to
// stay at the end.
TEST_F(MapDataLayers, SurfaceLayerFollowsTheSurfacesTexture)
{
    QString error;
    TekKvSurface *surface = CreateSurfaceFromGridFile(grd, QStringLiteral("Top"), nullptr, &error);
    ASSERT_NE(surface, nullptr) << error.toStdString();
    const TGrid *grid = surface->Grid();
    // Node (3, 4) is the blank one written in SetUp; node (12, 7) stands for the ordinary nodes.
    const double blankX = grid->CellMidX(3), blankY = grid->CellMidY(4);
    const double someX = grid->CellMidX(12), someY = grid->CellMidY(7);

    using M = TekKvSurfaceBitmapMode;
    struct Case
    {
        const char *name;
        M mode;
        int resolution; // of the plain colour texture
        int width, height;
        bool blankShown; // a texture coarser than the nodes may not hold the one blank node
    } cases[] = {
        // A plain colour texture at its own size, and one smaller than the
        // grid resampled to one pixel per node.
        {"colour", M::sbmColor, 512, 512, 512, true},
        {"small colour", M::sbmColor, 8, 20, 10, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        surface->SurfaceBitmapMode = c.mode;
        surface->ResolColor = c.resolution;
        // Colours here have red in the lowest byte, the reverse of QRgb, which is why 0x0000FF is
        // compared with qRgba(255, 0, 0, 255) below.
        surface->Color = 0x0000FF; // red
        ClearLayers();
        TekKvMapLayer *layer = map->CreateLayerObject(surface);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->ClassName(), QStringLiteral("TekKvMapLayerSurface"));
        TkvGisLayerPixel *pix = Pixel(layer);
        ASSERT_NE(pix, nullptr);
        EXPECT_EQ(pix->Picture().width(), c.width);
        EXPECT_EQ(pix->Picture().height(), c.height);
        // The picture must reach the outer edges of the cells, half a cell beyond the outermost
        // nodes.
        EXPECT_DOUBLE_EQ(pix->Extent().XMin, grid->CellsLeft());
        EXPECT_DOUBLE_EQ(pix->Extent().YMax, grid->CellsTop());
        EXPECT_EQ(At(pix, someX, someY), qRgba(255, 0, 0, 255));
        if (c.blankShown)
            EXPECT_EQ(qAlpha(At(pix, blankX, blankY)), 0) << "the blank node lets the map show through";
    }

    // Draped with a map picture: the map shows the grid by the surface's scale.
    surface->SurfaceBitmapMode = M::sbmMap;
    // The scale runs over exactly the values of the grid, from 0 at node (0, 0) to 19 + 20 * 9 =
    // 199 at node (19, 9), so the nodes spread over the whole range from red to blue.
    surface->ColorScale()->ColorNodes().Clear();
    surface->ColorScale()->ColorNodes().AddNew(0, 0x0000FF);
    surface->ColorScale()->ColorNodes().AddNew(199, 0xFF0000);
    ClearLayers();
    TkvGisLayerPixel *pix = Pixel(map->CreateLayerObject(surface));
    ASSERT_NE(pix, nullptr);
    TGrid copy;
    copy.Assign(*grid);
    const QImage expected = TekKvMapLayerGrid::PaintGrid(&copy, surface->ColorScale(), 1, nullptr);
    // QImage's comparison also looks at the pixel format, so the layer's picture is brought to
    // ARGB32 before it is compared.
    EXPECT_EQ(pix->Picture().convertToFormat(QImage::Format_ARGB32), expected);

    // Textured from a dataset picture whose source is gone: no layer.
    surface->SurfaceBitmapMode = M::sbmDataset;
    ASSERT_TRUE(QFile::rename(grd, grd + QStringLiteral(".away")));
    // The surface is made to look for its file again, and the assertion after it makes sure it is
    // offline before the layer is asked for.
    surface->UpdateOnline();
    ASSERT_FALSE(surface->Online());
    ClearLayers();
    EXPECT_EQ(map->CreateLayerObject(surface), nullptr);
}

TEST_F(MapDataLayers, SurfacesTexturedFromTheMapTakeItsPicture)
{
    QString error;
    TekKvSurface *surface = CreateSurfaceFromGridFile(grd, QStringLiteral("Top"), nullptr, &error);
    ASSERT_NE(surface, nullptr) << error.toStdString();
    map->SetDisplayName(QStringLiteral("Site Map"));
    ASSERT_NE(map->CreateLayerExternal(writeSquaresShapefile(dir.path(), 3)), nullptr);

    // used is the number of surfaces ExportSurface reports, and told says whether the user gets a
    // message, which is expected just when that number is 0. The successful case must stay last,
    // because the texture checks after the loop look at what it left on the surface.
    struct Case
    {
        const char *name;
        TekKvSurfaceBitmapMode mode;
        const char *fromMap;
        int used;
        bool told;
    } cases[] = {
        {"another map's", TekKvSurfaceBitmapMode::sbmMap, "Other Map", 0, true},
        {"coloured", TekKvSurfaceBitmapMode::sbmColor, "Site Map", 0, true},
        {"this map's, any case", TekKvSurfaceBitmapMode::sbmMap, "site map", 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        surface->SurfaceBitmapMode = c.mode;
        surface->FromMapName = QString::fromLatin1(c.fromMap);
        answers.Texts.clear();
        EXPECT_EQ(map->ExportSurface(true), c.used);
        EXPECT_EQ(!answers.Texts.isEmpty(), c.told);
        // value(0) gives an empty string for an empty list, so a missing message fails the check
        // without reading past the end.
        if (c.told)
            EXPECT_TRUE(answers.Texts.value(0).startsWith(QLatin1String("No surface objects are currently using")));
    }

    // The texture shows the squares over the scene: a square's inside is
    // painted, the gap between squares is the white background.
    const QImage texture = surface->CurrentTexture();
    ASSERT_FALSE(texture.isNull());
    const TqmExtent &v = surface->VirtualExtent();
    // Finds the texture pixel over a map position, without its alpha. The row is counted from the
    // bottom first and then turned over: with a height of 100, a point a quarter of the way up
    // gives 100 - 1 - 25 = 74.
    auto pixel = [&](double AX, double AY) {
        const int px = static_cast<int>((AX - v.MinX()) / v.Width() * texture.width());
        const int py = texture.height() - 1 - static_cast<int>((AY - v.MinY()) / v.Height() * texture.height());
        return texture.pixel(px, py) & 0xFFFFFFu;
    };
    EXPECT_NE(pixel(500140, 6200140), 0xFFFFFFu);
    EXPECT_EQ(pixel(500190, 6200190), 0xFFFFFFu);
    // The map picture covers the whole scene set in SetUp, not just the surface's grid, and the
    // surface must be told that extent for the picture to lie right on it.
    EXPECT_DOUBLE_EQ(surface->GraphicMapExtent().MinX(), 499000);
    EXPECT_DOUBLE_EQ(surface->GraphicMapExtent().MaxY(), 6201000);
}

} // namespace

// A solid layer on a map: the map shows its thickness grid (top minus bottom
// surface) as a grid layer; both surfaces come from grid files.
TEST_F(MapDataLayers, SolidLayerShowsItsThicknessGrid)
{
    QString error;
    TekKvSurface *top = CreateSurfaceFromGridFile(grd, QStringLiteral("Top"), nullptr, &error);
    ASSERT_NE(top, nullptr) << error.toStdString();
    // The bottom: the same nodes 10 below the top, written as a Surfer text grid.
    const TGrid *g = top->Grid();
    // Header of the text grid: node counts, X limits, Y limits, value limits. The coordinates are
    // written with three fixed decimals because the default form keeps six digits and would turn
    // 6200012.5 into 6.20001e+06. The bottom's values run from -10 to 189, inside the stated -10
    // to 400.
    QByteArray text = "DSAA\n" + QByteArray::number(g->NumNodesX()) + ' ' + QByteArray::number(g->NumNodesY()) + '\n'
                      + QByteArray::number(g->MinX(), 'f', 3) + ' ' + QByteArray::number(g->MaxX(), 'f', 3) + '\n'
                      + QByteArray::number(g->MinY(), 'f', 3) + ' ' + QByteArray::number(g->MaxY(), 'f', 3)
                      + "\n-10 400\n";
    // Rows are written from the lowest Y upwards, the order this format uses, so node (i, j) of
    // the bottom lies under node (i, j) of the top.
    for (int j = 0; j < g->NumNodesY(); ++j) {
        for (int i = 0; i < g->NumNodesX(); ++i) {
            // A blank node is written as Surfer's blank value, so the bottom has its hole in the
            // same place as the top and no thickness is made from a blank.
            text +=
                (g->NodeIsBlank(i, j) ? QByteArray("1.70141e+38") : QByteArray::number(g->GetValue(i, j) - 10, 'f', 3))
                + ' ';
        }
        text += '\n';
    }
    const QString baseFile = dir.filePath(QStringLiteral("base.grd"));
    ASSERT_TRUE(kvtest::writeFile(baseFile, text));
    ASSERT_NE(CreateSurfaceFromGridFile(baseFile, QStringLiteral("Base"), nullptr, &error), nullptr)
        << error.toStdString();
    auto *layer = new TekKvFreeformLayer;
    fx.Scene->KvRootObject()->AddChild(layer);
    layer->SetDisplayName(QStringLiteral("Clay"));
    // The layer finds its two surfaces by these names, so they must match the names given when the
    // surfaces were created.
    layer->SetTopSurfaceName(QStringLiteral("Top"));
    layer->SetBotSurfaceName(QStringLiteral("Base"));

    auto *shown = dynamic_cast<TekKvMapLayerFreeformLayer *>(map->CreateLayerObject(layer));
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(Pixel(shown), nullptr);
    // The bottom is the top less 10 at each node that is not blank, for example 45 and 35 at node
    // (5, 2), so the smallest and the largest thickness are both 10. The tolerance leaves room for
    // the three decimals in the file.
    EXPECT_NEAR(shown->GridMinValue(), 10, 1e-3);
    EXPECT_NEAR(shown->GridMaxValue(), 10, 1e-3);
}
