// Map layers of 1D models (the geophysics fixture read as a dataset and as a
// scene object), of a 3D grid's horizontal layers following the grid editor's
// elevation, of a point set into which the map mouse inserts points, and of
// a voxel model's horizontal cut.
#include "../scene/SceneObjectFixtures.h"
#include "MapTestSupport.h"
#include "ODVFixture.h"

#include "TestAnswers.h"
#include "kvBaseProject.h"
#include "kvCacheFile.h"
#include "kvCacheManager.h"
#include "kvDatasetGrid.h"
#include "kvDatasetManager.h"
#include "kvDatasetODV.h"
#include "kvFenceProfile.h"
#include "kvGrid3D.h"
#include "kvFreeformLayer.h"
#include "kvKalvoraSettings.h"
#include "kvMap.h"
#include "kvMapLayerGrid.h"
#include "kvMapLayerVoxels.h"
#include "kvMapLayerXYZ.h"
#include "kvVoxelEditParams.h"
#include "kvVoxels.h"
#include "VoxelsTestSupport.h"
#include "kvODVModels.h"
#include "kvSourceADO.h"
#include "kvSqlConnection.h"
#include "kvSurface.h"
#include "kvToolBase.h"
#include "kvXYZPoints.h"
#include "qmColorScale.h"
#include "qmGrid.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <cmath>
#include <map>
#include <tuple>

using namespace maptest;

namespace {

// Holds the scene, the source and dataset managers and the map that each test works on. The two
// managers are members, yet SetUp also hands them out globally, so TearDown has to withdraw them
// before the members are destroyed.
class MapObjectLayers : public ::testing::Test
{
protected:
    // Collects the texts of messages the program would show. Tests print them when a step fails,
    // and one counts them.
    kvtest::TAnswers answers;
    scenetest::SceneFixture fx;
    QTemporaryDir dir;
    TekKalvoraSourceManager sources;
    TekKalvoraDatasetManager datasets;
    // A pointer, so that the map can be created after the managers are set and destroyed before
    // they are withdrawn.
    std::unique_ptr<TekKvMap> map;

    void SetUp() override
    {
        RegisterBaseKvObjectClasses();
        RegisterSurfaceKvObjectClasses();
        RegisterGrid3DKvObjectClasses();
        RegisterXYZPointsKvObjectClasses();
        RegisterODVModelsKvObjectClasses();
        RegisterDatasetClasses();
        // The project gets the extent of the model fixture. The first test expects just the
        // positions within these bounds.
        CreateBaseProject(fx.Scene.get(), true, false, false, false, false, true,
                          TqmExtent(odvfixture::MinX, odvfixture::MaxX, odvfixture::MinY, odvfixture::MaxY));
        datasets.CacheManager()->SetCacheFolder(dir.path());
        SetKalvoraSourceManager(&sources);
        SetKalvoraDatasetManager(&datasets);
        map = std::make_unique<TekKvMap>();
        map->CacheManager()->SetCacheFolder(dir.path());
    }
    void TearDown() override
    {
        // The map goes first, while both managers are still set, so its layers can reach them
        // during their clean-up. The managers are then withdrawn in the reverse order of SetUp.
        map.reset();
        SetKalvoraDatasetManager(nullptr);
        SetKalvoraSourceManager(nullptr);
    }
    TekKvObject *Root() const { return static_cast<TekKvObject *>(fx.Scene->KvRootObject()); }
    // The object is constructed with the root as its owner and added as its child, so tests keep
    // plain pointers and delete nothing. The name is set last; several tests refer to objects by
    // it.
    template <class T> T *AddObject(const QString &AName)
    {
        auto *o = new T(Root());
        Root()->AddChild(o);
        o->SetDisplayName(AName);
        return o;
    }
};

// Model, position, X, Y, elevation and layer count of one model.
using ModelKey = std::tuple<int, int, long long, long long, long long>;
// Coordinates are rounded to thousandths and kept as integers, so values that went through a file
// or text can be compared exactly and used as map keys: 1000.0004 becomes 1000000. The layer count
// is not part of the key but the value stored under it.
ModelKey Key(int AModel, int APos, double AX, double AY, double AElev)
{
    return {AModel, APos, std::llround(AX * 1000), std::llround(AY * 1000), std::llround(AElev * 1000)};
}

TEST_F(MapObjectLayers, ModelLayersHaveOnePointPerModelOfTheFixture)
{
    const QString file = dir.filePath(QStringLiteral("gerda.sqlite"));
    TSqlConnection conn;
    conn.SetDatabaseName(file);
    conn.Open();
    QString err;
    ASSERT_TRUE(odvfixture::Load(conn.Database(), odvfixture::Engine::SQLite, &err)) << err.toStdString();
    auto access = std::make_unique<TekKvSourceAccess>();
    // The parts are linked by name: the dataset refers to the source as "Gerda", and the map layer
    // is later asked for by the dataset name "Models". A different spelling in one place would
    // break the chain.
    access->SetSourceName(QStringLiteral("Gerda"));
    access->SetSourceSubType(TekKvSourceSubType::sstAccessGerda);
    access->SetSource(file);
    sources.Add(std::move(access));
    auto ds = std::make_unique<TekKvDatasetODV>();
    ds->SetDatasetName(QStringLiteral("Models"));
    ds->SetSourceName(QStringLiteral("Gerda"));
    ds->DataType = QStringLiteral("(all)");
    datasets.Add(std::move(ds));

    // The fixture's positions inside the project with an X: one model each.
    std::map<ModelKey, int> expected;
    // Positions on the bounds count as inside, and a position without an X is left out even if its
    // other values are good.
    for (const odvfixture::Position &p : odvfixture::Positions())
        if (p.HasX && p.X >= odvfixture::MinX && p.X <= odvfixture::MaxX && p.Y >= odvfixture::MinY
            && p.Y <= odvfixture::MaxY)
            expected[Key(p.Model, p.Pos, p.X, p.Y, p.Elevation)] = p.Layers;
    // Guards the comparisons below, which would pass for two empty maps.
    ASSERT_FALSE(expected.empty());

    TekKvMapLayer *layer = map->CreateLayerDataset(QStringLiteral("Models"));
    ASSERT_NE(layer, nullptr) << answers.Texts.join(QLatin1Char('\n')).toStdString();
    auto *v = dynamic_cast<TkvGisLayerVector *>(layer->GISLayer());
    ASSERT_NE(v, nullptr);
    std::map<ModelKey, int> got;
    for (int i = 0; i < v->ShapeCount(); ++i) {
        const TkvGisShape *s = v->Shape(i);
        const double x = v->GetField(s, QStringLiteral("XUTM")).toDouble();
        const double y = v->GetField(s, QStringLiteral("YUTM")).toDouble();
        // The position is stored twice, as the shape's point and in the XUTM and YUTM fields, and
        // the two have to agree.
        EXPECT_NEAR(s->Points.at(0).X, x, 1e-9);
        EXPECT_NEAR(s->Points.at(0).Y, y, 1e-9);
        got[Key(v->GetField(s, QStringLiteral("Model")).toInt(), v->GetField(s, QStringLiteral("Position")).toInt(), x,
                y, v->GetField(s, QStringLiteral("Elevation")).toDouble())] =
            v->GetField(s, QStringLiteral("NLayers")).toInt();
    }
    EXPECT_EQ(got, expected);

    // The layer's cached shape file, read by OGR, holds the same models.
    layer->SaveCache();
    TekKvCacheFile *cf = map->CacheManager()->GetCacheFile(layer->CacheFileNameShort(), false);
    ASSERT_NE(cf, nullptr);
    // Without the GDAL tools just this block is left out; the comparison with the 3D object below
    // still runs.
    if (haveGdalTools()) {
        const QString csv = dir.filePath(QStringLiteral("models.csv"));
        // AS_XY makes ogr2ogr write the point geometry as X and Y columns, so the positions
        // compared are those of the shapes and not of the attribute fields.
        run(QStringLiteral("ogr2ogr"), {QStringLiteral("-f"), QStringLiteral("CSV"), csv, cf->FileNameFull(),
                                        QStringLiteral("-lco"), QStringLiteral("GEOMETRY=AS_XY")});
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
        QTextStream ts(&f);
        const QStringList head = ts.readLine().split(QLatin1Char(','));
        // Columns are found by their heading, so their order does not matter. indexOf gives -1 for
        // an unknown heading, which the assertion below stops before it is used as an index.
        const int cx = head.indexOf(QStringLiteral("X")), cy = head.indexOf(QStringLiteral("Y")),
                  cm = head.indexOf(QStringLiteral("Model")), cp = head.indexOf(QStringLiteral("Position")),
                  ce = head.indexOf(QStringLiteral("Elevation")), cn = head.indexOf(QStringLiteral("NLayers"));
        ASSERT_TRUE(cx >= 0 && cy >= 0 && cm >= 0 && cp >= 0 && ce >= 0 && cn >= 0) << head.join(',').toStdString();
        std::map<ModelKey, int> fromOgr;
        while (!ts.atEnd()) {
            // OGR quotes its 64-bit integers in CSV.
            const QStringList r = ts.readLine().remove(QLatin1Char('"')).split(QLatin1Char(','));
            fromOgr[Key(r[cm].toInt(), r[cp].toInt(), r[cx].toDouble(), r[cy].toDouble(), r[ce].toDouble())] =
                r[cn].toInt();
        }
        EXPECT_EQ(fromOgr, expected);
    }

    // The 1D-model object read from the same dataset: one point per model at
    // the model's position.
    auto *models = AddObject<TekKvODVModels>(QStringLiteral("Models in 3D"));
    models->SetDatasetName(QStringLiteral("Models"));
    models->UseDepths = true;
    models->CacheManager()->SetCacheFolder(dir.path());
    // The stacks must have been read before the layer is created, because the layer is expected to
    // have one shape for each of them.
    ASSERT_TRUE(models->RefreshData()) << answers.Texts.join(QLatin1Char('\n')).toStdString();
    TekKvMapLayer *objectLayer = map->CreateLayerObject(models);
    ASSERT_NE(objectLayer, nullptr);
    auto *o = dynamic_cast<TkvGisLayerVector *>(objectLayer->GISLayer());
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(o->ShapeCount(), models->StackCount());
    std::map<ModelKey, int> objectModels, layerModels;
    for (int i = 0; i < models->StackCount(); ++i) {
        const TekKvODVModel *m = models->Model(i);
        // The value is 0 on both sides because layer counts are not compared here; the maps serve
        // as sets of keys.
        objectModels[Key(m->ModelID, m->ModelPOS, m->Easting(), m->Northing(), m->Elevation())] = 0;
    }
    for (int i = 0; i < o->ShapeCount(); ++i) {
        const TkvGisShape *s = o->Shape(i);
        // X and Y come from the shape's point this time, so the geometry itself is compared with
        // the model's position.
        layerModels[Key(o->GetField(s, QStringLiteral("Model")).toInt(),
                        o->GetField(s, QStringLiteral("Position")).toInt(), s->Points.at(0).X, s->Points.at(0).Y,
                        o->GetField(s, QStringLiteral("Elevation")).toDouble())] = 0;
    }
    EXPECT_EQ(layerModels, objectModels);
    // Ties the object back to the fixture. Without it, the object and its layer could agree with
    // each other and both lack the same models.
    EXPECT_EQ(layerModels.size(), expected.size());
}

TEST_F(MapObjectLayers, PointLayerFollowsThePointEditorsNotices)
{
    auto *points = AddObject<TekKvXYZPoints>(QStringLiteral("Picks"));
    std::vector<TekXYZPoint> start(2);
    start[0].IDStr = QStringLiteral("1");
    start[0].Easting = 1000;
    start[0].Northing = 2000;
    start[1].IDStr = QStringLiteral("2");
    start[1].Easting = 1010;
    start[1].Northing = 2010;
    points->SetPoints(std::move(start));
    auto *other = AddObject<TekKvXYZPoints>(QStringLiteral("Other"));
    // One default point is enough to make index 0 valid in the notice sent for this set later.
    other->SetPoints(std::vector<TekXYZPoint>(1));
    auto *layer = dynamic_cast<TekKvMapLayerVectorXYZ *>(map->CreateLayerObject(points));
    ASSERT_NE(layer, nullptr);
    // Asks for the viewer layer on each use. A rebuild, as after the deletion below, may replace
    // that object, and a kept pointer would then be stale.
    auto shapes = [&] { return dynamic_cast<TkvGisLayerVector *>(layer->GISLayer()); };

    // An added point gets its shape, in step with the set.
    std::vector<TekXYZPoint> more = points->Points();
    // The set had two points, so the new one gets index 2, the index which the notice then
    // carries.
    more.push_back(points->CreatePoint());
    more.back().IDStr = QStringLiteral("3");
    more.back().Easting = 1020;
    more.back().Northing = 2020;
    // Replaces the points of the set; the map is told separately by the notice, which the test
    // sends in place of the editor.
    points->SetPoints(std::move(more));
    map->XYZPointAdded(points, 2);
    ASSERT_EQ(shapes()->ShapeCount(), 3);
    EXPECT_EQ(shapes()->GetField(shapes()->Shape(2), QStringLiteral("ID")).toString(), QStringLiteral("3"));
    // Translates a shape index into a point index. The two are equal here because shapes are added
    // in step with the points.
    EXPECT_EQ(layer->ShapePoint(2), 2);
    // Another set's notice changes nothing.
    map->XYZPointAdded(other, 0);
    EXPECT_EQ(shapes()->ShapeCount(), 3);

    // A moved point moves its shape.
    points->Point(1).Easting = 1015;
    points->Point(1).Northing = 2005;
    // The point was changed in place, and the notice gives its index. Shape 1 moves from (1010,
    // 2010) to (1015, 2005).
    map->XYZPointChanged(points, 1);
    EXPECT_DOUBLE_EQ(shapes()->Shape(1)->Points.at(0).X, 1015);
    EXPECT_DOUBLE_EQ(shapes()->Shape(1)->Points.at(0).Y, 2005);

    // Selection follows the points.
    points->Point(0).Selected = true;
    points->Point(2).Selected = true;
    // This notice carries no index, so the layer has to read the selection of the whole set:
    // points 0 and 2 are on, point 1 is off.
    map->XYZSelectionChanged(points);
    EXPECT_TRUE(shapes()->Shape(0)->IsSelected);
    EXPECT_FALSE(shapes()->Shape(1)->IsSelected);
    EXPECT_TRUE(shapes()->Shape(2)->IsSelected);

    // A deletion rebuilds the layer from the set.
    std::vector<TekXYZPoint> fewer = points->Points();
    // Dropping the first point shifts the others down. The former point 1 at X 1015 has to become
    // shape 0, which shows that the shapes are matched to the points anew.
    fewer.erase(fewer.begin());
    points->SetPoints(std::move(fewer));
    // The notice names the point by its ID, because its index already belongs to another point.
    map->XYZPointDeleted(points, QStringLiteral("1"));
    ASSERT_EQ(shapes()->ShapeCount(), 2);
    EXPECT_DOUBLE_EQ(shapes()->Shape(0)->Points.at(0).X, 1015);
    EXPECT_EQ(layer->ClickedPoint(), -1);
}

// A grid of 4 x 3 x 6 nodes from (1000, 2000, -100), spacings 10, 10, 2;
// node (i, j, k) holds i + 10 j + 100 k.
std::unique_ptr<TGrid> Grid3D()
{
    auto g = std::make_unique<TGrid>(TGridValueType::gvtSingle);
    // Gives the bounds first and then the node counts. The spacing follows from them: 30 / 3 = 10,
    // 20 / 2 = 10 and 10 / 5 = 2.
    g->InitGrid(1000, 2000, -100, 1030, 2020, -90, 4, 3, 6, TGridValueType::gvtSingle);
    for (int k = 0; k < 6; ++k)
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 4; ++i)
                g->SetValue(i, j, k, i + 10 * j + 100 * k);
    g->UpdateValueProperties();
    return g;
}

TEST_F(MapObjectLayers, Grid3DLayerShowsTheGridLayerAtTheEditedElevation)
{
    auto *g = AddObject<TekKvGrid3D>(QStringLiteral("Model"));
    g->SetGrid(Grid3D());
    // Two nodes at 0 and 600 span the values 0 to 523, so the layers are painted in different
    // colours.
    g->ColorScale()->Clear();
    g->ColorScale()->ColorNodes().AddNew(0, 0x000000FF);
    g->ColorScale()->ColorNodes().AddNew(600, 0x00FF0000);
    auto *layer = dynamic_cast<TekKvMapLayerGrid3D *>(map->CreateLayerObject(g));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->GridMaxSlice(), 5);

    struct Case
    {
        const char *name;
        double elevation;
        // Layers are 2 apart from -100 up, so -95.5 is 2.25 steps above the lowest and lies in
        // slice 2. Elevations outside the grid go to the nearest end, 0 or 5. The last row must
        // end in slice 0, since the checks after the loop start from there.
        int slice;
    } cases[] = {
        {"inside the third layer", -95.5, 2}, {"on the top layer", -90, 5},   {"above the grid", 50, 5},
        {"below the grid", -500, 0},          {"the lowest layer", -99.5, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        map->Layers()->SetLayerGrid3DElevation(g, c.elevation);
        EXPECT_EQ(layer->GridSlice(), c.slice);
        auto *pix = dynamic_cast<TkvGisLayerPixel *>(layer->GISLayer());
        ASSERT_NE(pix, nullptr);
        // The picture is the grid's layer painted by the grid's colours.
        TGrid expected(TGridValueType::gvtSingle);
        // Builds the expected layer as a 2D grid, node by node from the 3D grid, without using the
        // slicing code under test.
        expected.InitGrid(1000, 2000, 1030, 2020, 4, 3);
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 4; ++i)
                expected.SetValue(i, j, g->Grid()->GetValue(i, j, c.slice));
        expected.UpdateValueProperties();
        // The expected picture is made by the general grid painter, so the comparison tests the
        // chosen slice and the colour scale and not the painting itself.
        const QImage want = TekKvMapLayerGrid::PaintGrid(&expected, g->ColorScale(), 1, nullptr);
        // QImage compares the format as well as the pixels, so the layer's picture is first
        // brought to ARGB32.
        EXPECT_EQ(pix->Picture().convertToFormat(QImage::Format_ARGB32), want);
        // Checks the slice against the value formula too, independently of any picture.
        const std::unique_ptr<TGrid> slice = TekKvMapLayerGrid3D::SliceGrid(g->Grid(), c.slice, g);
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(slice->GetValue(i, j), i + 10 * j + 100 * c.slice) << i << "," << j;
    }
    // An elevation in the layer shown already repaints nothing.
    const qint64 before = dynamic_cast<TkvGisLayerPixel *>(layer->GISLayer())->Picture().cacheKey();
    map->Layers()->SetLayerGrid3DElevation(g, -99.2);
    EXPECT_EQ(dynamic_cast<TkvGisLayerPixel *>(layer->GISLayer())->Picture().cacheKey(), before);

    // Another grid's elevation leaves the layer alone.
    auto *other = AddObject<TekKvGrid3D>(QStringLiteral("Other"));
    other->SetGrid(Grid3D());
    // For its own grid this elevation would mean slice 5, so a layer that ignored which grid was
    // meant would move away from 0.
    map->Layers()->SetLayerGrid3DElevation(other, -90);
    EXPECT_EQ(layer->GridSlice(), 0);
}

// A limiting profile without a side (three nodes) is told about once, not
// once for every node the map layer paints.
TEST_F(MapObjectLayers, Grid3DLayerTellsOnceOfALimitingProfileWithoutASide)
{
    auto *profile = AddObject<TekKvFenceProfile>(QStringLiteral("Bent"));
    // Three nodes make a bent line, while the side of a profile is defined for a straight one
    // here.
    for (auto [e, n] : {std::pair{1000.0, 2000.0}, {1015.0, 2010.0}, {1030.0, 2000.0}})
        profile->FenceNodes()->AddNew(e, n, 0);
    auto *g = AddObject<TekKvGrid3D>(QStringLiteral("Model"));
    g->SetGrid(Grid3D());
    g->LimitsProfileName = QStringLiteral("Bent");
    g->LimitsProfileActive = true;
    // Up to this point the profile is known by name alone. The call turns the name into an object,
    // and the assertion makes sure that the limit is really in effect.
    g->UpdateLimitObjects();
    ASSERT_EQ(g->LimitProfile(), profile);
    auto *layer = dynamic_cast<TekKvMapLayerGrid3D *>(map->CreateLayerObject(g));
    ASSERT_NE(layer, nullptr);
    // The elevations fall in slices 2, 0 and 5, so each one needs a new slice of 12 nodes. A
    // message per node or per painting would come many times over.
    for (const double elevation : {-95.5, -99.5, -90.0})
        map->Layers()->SetLayerGrid3DElevation(g, elevation);
    // The count must be exactly 1, so staying silent about the profile fails as well.
    EXPECT_EQ(answers.Texts.count(QStringLiteral("Function is not usable for this profile")), 1)
        << answers.Texts.join(QLatin1Char('\n')).toStdString();
}
TEST_F(MapObjectLayers, Grid3DLayerBelowASurfaceShowsTheLayerAtThatDepth)
{
    auto *g = AddObject<TekKvGrid3D>(QStringLiteral("Model"));
    g->SetGrid(Grid3D());
    // A terrain over the grid at -88 + i (node columns), blank at (3, 2).
    auto terrain = std::make_unique<TGrid>(TGridValueType::gvtSingle);
    terrain->InitGrid(1000, 2000, 1030, 2020, 4, 3);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 4; ++i)
            terrain->SetValue(i, j, -88.0 + i);
    // Blanked after the loop, which would otherwise write a height over it.
    terrain->SetValueBlank(3, 2, 0);
    const std::unique_ptr<TGrid> slice = TekKvMapLayerGrid3D::SurfaceSliceGrid(g->Grid(), terrain.get(), 7, nullptr);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(testing::Message() << i << "," << j);
            // Without a terrain height there is no elevation to cut at, so the node stays blank
            // although the grid has values there.
            if (i == 3 && j == 2) {
                EXPECT_TRUE(slice->NodeIsBlank(i, j));
                continue;
            }
            // 7 below -88 + i lies in layer trunc((-95 + i + 100) / 2).
            const int k = (5 + i) / 2;
            // The integer division gives k = 2, 3, 3 and 4 for i = 0 to 3, so the cut climbs
            // through the grid layers with the terrain.
            EXPECT_EQ(slice->GetValue(i, j), i + 10 * j + 100 * k);
        }
    // 20 below the terrain lies under the grid: nothing shows.
    const std::unique_ptr<TGrid> deep = TekKvMapLayerGrid3D::SurfaceSliceGrid(g->Grid(), terrain.get(), 20, nullptr);
    // The cut lies at -108 to -105, below the lowest nodes at -100. Unlike the fixed elevation in
    // the test above, a depth outside the grid is not moved to the nearest layer.
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(deep->NodeIsBlank(i, j));
}

// The point editor as far as the map needs it: a session on one set, its
// insert settings, and points appended with the next number as ID.
class TPointEditor : public IekKvMapXYZEditor
{
public:
    // Null means that no session is open; Editing then returns false for any real set.
    TekKvXYZPoints *Edited = nullptr;
    TekKvMapXYZInsertSettings Settings;
    int Selected = -1;
    bool Editing(TekKvXYZPoints *APoints) override { return APoints == Edited; }
    TekKvMapXYZInsertSettings InsertSettings(TekKvXYZPoints *) override { return Settings; }
    // Works on a copy of the points, appends the new one and puts the copy back as a whole. It
    // sends no notice to the map, so the layer has to add its shape from the index returned here.
    int AddPoint(TekKvXYZPoints *APoints, double AEasting, double ANorthing, double AElevation, bool) override
    {
        std::vector<TekXYZPoint> points = APoints->Points();
        TekXYZPoint p = APoints->CreatePoint();
        // Numbered by count: the second point of a set gets the ID "2".
        p.IDStr = QString::number(points.size() + 1);
        p.Easting = AEasting;
        p.Northing = ANorthing;
        p.Elevation = AElevation;
        p.OrigElevation = static_cast<float>(AElevation);
        points.push_back(p);
        APoints->SetPoints(std::move(points));
        return APoints->PointCount() - 1;
    }
    // Records the index so that the test can see which point the map asked to select.
    void SelectPoint(TekKvXYZPoints *, int AIndex) override { Selected = AIndex; }
};

class TInsertTool : public TekKvToolBase
{
public:
    // The tool type is all the map needs from it: it tells a click that points are to be inserted.
    TInsertTool() : TekKvToolBase(TekKvToolType::ttXYZInsert, 0) {}
};

TEST_F(MapObjectLayers, CtrlClickWithTheInsertToolAddsAPointAtTheMapPosition)
{
    // A terrain of 4 x 3 nodes from (1000, 2000), spacing 10, at 30 + i,
    // blank at node (3, 2).
    auto grid = std::make_unique<TGrid>(TGridValueType::gvtSingle);
    grid->InitGrid(1000, 2000, 1030, 2020, 4, 3);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 4; ++i)
            grid->SetValue(i, j, 30.0 + i);
    grid->SetValueBlank(3, 2, 0);
    // The name has to match SurfaceName in the insert settings below, which is how the terrain is
    // found.
    auto *terrain = AddObject<TekKvSurface>(QStringLiteral("Terrain"));
    terrain->SetGrid(std::move(grid));

    TPointEditor editor;
    SetKvMapXYZEditor(&editor);
    fx.Global->SetActiveTool(std::make_shared<TInsertTool>());
    struct Case
    {
        const char *name;
        bool editing, ctrl, fixed;
        double x, y;
        bool inserted;
        // The first click hits node (1, 1), where the terrain is 30 + 1 = 31; the offset raises it
        // to 33.5. A fixed elevation is taken as it is, without the offset, hence -12. In the
        // third row the terrain gives no height, so no point is made, while the fixed elevation
        // works at that same place.
        double z;
    } cases[] = {
        {"on the terrain, raised by the offset", true, true, false, 1010, 2010, true, 31 + 2.5},
        {"at the fixed elevation", true, true, true, 1030, 2020, true, -12},
        {"where the terrain is blank", true, true, false, 1030, 2020, false, 0},
        {"without Ctrl", true, false, false, 1010, 2010, false, 0},
        {"without an edit session", false, true, false, 1010, 2010, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each row makes a new set and layer, and the earlier ones stay in the map. The set in
        // editor.Edited decides which layer takes the click.
        auto *points = AddObject<TekKvXYZPoints>(QStringLiteral("Points ") + QLatin1String(c.name));
        std::vector<TekXYZPoint> start(1);
        start[0].IDStr = QStringLiteral("1");
        start[0].Easting = 1000;
        start[0].Northing = 2000;
        points->SetPoints(std::move(start));
        auto *layer = dynamic_cast<TekKvMapLayerVectorXYZ *>(map->CreateLayerObject(points));
        ASSERT_NE(layer, nullptr);
        ASSERT_EQ(layer->KvXYZPoints(), points);
        editor.Edited = c.editing ? points : nullptr;
        // Fixed elevation, offset and surface are filled in for all rows, so this flag alone
        // decides which of them is used.
        editor.Settings.FixedMapElevation = c.fixed;
        editor.Settings.NewPointMapElevation = -12;
        editor.Settings.Offset = 2.5;
        editor.Settings.SurfaceName = QStringLiteral("Terrain");
        // Goes straight to the layer list without a window; the position that counts is the map
        // coordinate in the last two arguments.
        map->Layers()->GISMouseDown(Qt::LeftButton, c.ctrl ? int(Qt::ControlModifier) : 0, 0, 0, c.x, c.y);
        auto *v = dynamic_cast<TkvGisLayerVector *>(layer->GISLayer());
        ASSERT_NE(v, nullptr);
        if (!c.inserted) {
            // A refused click must leave both the set and its layer as they were.
            EXPECT_EQ(points->PointCount(), 1);
            EXPECT_EQ(v->ShapeCount(), 1);
            continue;
        }
        ASSERT_EQ(points->PointCount(), 2);
        const TekXYZPoint &p = points->Point(1);
        EXPECT_DOUBLE_EQ(p.Easting, c.x);
        EXPECT_DOUBLE_EQ(p.Northing, c.y);
        EXPECT_NEAR(p.Elevation, c.z, 1e-5);
        // The layer shows the new point, which is the clicked and selected one.
        ASSERT_EQ(v->ShapeCount(), 2);
        EXPECT_DOUBLE_EQ(v->Shape(1)->Points.at(0).X, c.x);
        EXPECT_DOUBLE_EQ(v->Shape(1)->Points.at(0).Y, c.y);
        EXPECT_EQ(v->GetField(v->Shape(1), QStringLiteral("ID")).toString(), QStringLiteral("2"));
        // The new shape has to be linked to the new point as well as drawn.
        EXPECT_EQ(layer->ShapePoint(1), 1);
        EXPECT_EQ(layer->ClickedPoint(), 1);
        EXPECT_EQ(editor.Selected, 1);
    }
    // The editor is a local of this test, so the global pointer is cleared before it goes.
    SetKvMapXYZEditor(nullptr);
}

} // namespace

namespace {

TEST(MapVoxelLayer, OnlyTheBackgroundOfTheCutIsTransparent)
{
    // Two voxels cut by the plane at 5: one black, one selected (aqua); a
    // third lies above the plane.
    TekKvVoxels model;
    // Voxel 1 is centred on (100, 100) and 200 wide, so it reaches x = 200 and the sample at 199.5
    // still lies on it. Voxel 3 spans the heights 45 to 55 and is not met by the plane at 5.
    voxeltest::Fill(
        model.Voxels(),
        {{1, 100, 100, 5, 200, 200, 10, 0}, {2, 700, 300, 5, 200, 200, 10, 1}, {3, 400, 250, 50, 100, 100, 10, 0}});
    model.NodeCubeMaterial().MaterialMode = TekVoxelMaterialMode::mmColor;
    // Black is the critical colour, because its red, green and blue are the same as those of the
    // empty background. Transparency must come from what was painted, not from the colour.
    model.NodeCubeMaterial().Color = 0x000000; // black
    // The selected voxel is expected in aqua, so the selection overrides the black of the
    // material.
    model.Voxels().VoxelDict().GetVoxel(2)->SetSelected(true);
    TekKvVoxelMapBmpParams params;
    // With an extent of 1000 by 500 this makes one pixel per unit, so map coordinates can be used
    // as pixel positions.
    params.Resolution = 1000;
    const QImage img = TekKvMapLayerVoxels::PaintVoxels(&model, 0, 1000, 0, 500, 5, params);
    ASSERT_EQ(img.size(), QSize(1000, 500));
    // Image rows run downwards while y runs upwards, so y is mirrored: the sample (700, 300) is
    // read from row 200.
    auto at = [&](double x, double y) { return img.pixelColor(int(x), int(500 - y)); };
    struct Case
    {
        const char *name;
        double x, y;
        // QColor equality includes alpha, the one component that tells the black voxel from the
        // transparent places.
        QColor colour;
    } cases[] = {
        {"black voxel", 100, 100, QColor(0, 0, 0, 255)},
        {"black voxel's edge", 199.5, 100, QColor(0, 0, 0, 255)},
        {"selected voxel", 700, 300, QColor(0, 255, 255, 255)},
        {"between the voxels", 400, 250, QColor(0, 0, 0, 0)},
        {"outside every voxel", 990, 10, QColor(0, 0, 0, 0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(at(c.x, c.y), c.colour);
    }
}

} // namespace

// A layer group of solid layers: each node takes the solid layer that holds
// the slicing elevation (top included, bottom excluded); a layer without
// bottom surface reaches down to its fixed bottom.
TEST_F(MapObjectLayers, ModelGroupLayerPaintsTheSolidLayerAtTheSlicingElevation)
{
    RegisterFreeformLayerKvObjectClasses();
    // Makes a surface with one step and not a level one: columns 0 to 9 have the given value,
    // columns 10 to 20 lie 40 lower.
    const auto flat = [&](const QString &AName, double AValue) {
        auto *s = AddObject<TekKvSurface>(AName);
        auto g = std::make_unique<TGrid>(TGridValueType::gvtDouble);
        g->InitGrid(odvfixture::MinX, odvfixture::MinY, odvfixture::MaxX, odvfixture::MaxY, 21, 11);
        for (int j = 0; j < 11; ++j)
            for (int i = 0; i < 21; ++i)
                g->SetValue(i, j, i < 10 ? AValue : AValue - 40);
        g->UpdateValueProperties();
        s->SetGrid(std::move(g));
        return s;
    };
    flat(QStringLiteral("Top A"), 100);
    flat(QStringLiteral("Base A"), 50);
    flat(QStringLiteral("Top B"), 50);
    // Starts as a plain object. That it counts as a layer group is asserted further down, after
    // both solid layers have become its children.
    auto *group = AddObject<TekKvObject>(QStringLiteral("Model"));
    const auto solid = [&](const QString &AName, const QString &ATop, const QString &ABottom, double AFixed) {
        auto *l = new TekKvFreeformLayer(group);
        group->AddChild(l);
        l->SetSilentDisplayName(AName);
        l->SetTopSurfaceName(ATop);
        l->SetBotSurfaceName(ABottom);
        // Matters for a layer without a bottom surface. Clay has an empty bottom name and ends at
        // -200; for Sand the 0 must have no effect, since Base A is its bottom.
        l->InifiniteBottom = AFixed;
        return l;
    };
    solid(QStringLiteral("Sand"), QStringLiteral("Top A"), QStringLiteral("Base A"), 0);
    solid(QStringLiteral("Clay"), QStringLiteral("Top B"), QString(), -200);
    ASSERT_EQ(group->ObjectType(), TekKvObjectType::otLayerGroup);

    auto *layer = dynamic_cast<TekKvMapLayerModelGroup *>(map->CreateLayerObject(group));
    ASSERT_NE(layer, nullptr) << answers.Texts.join(u'\n').toStdString();
    EXPECT_EQ(layer->LayerGroupGUID(), group->Uid());
    // Node columns 0..9 have the tops at 100 and 50, columns 10.. 40 lower.
    struct Case
    {
        double Elevation;
        // Sand paints as 0.5 and Clay as 1.5. At elevation 50 the west side is on the bottom of
        // Sand, which is excluded, and on the top of Clay, which is included, so it gives 1.5; in
        // the east Sand runs from 60 down to 10 and gives 0.5. At 75 the east is above its top of
        // 60 and stays blank.
        double West, East; // class at column 0 and at column 20; -1 blank
    } cases[] = {{75, 0.5, -1}, {50, 1.5, 0.5}, {0, 1.5, 1.5}, {150, -1, -1}, {-250, -1, -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Elevation);
        layer->SetElevation(c.Elevation);
        // The new elevation shows in the classification after this refresh, so the grid is fetched
        // again in each row.
        layer->RefreshData();
        TGrid *g = layer->Classification();
        ASSERT_NE(g, nullptr);
        ASSERT_NE(layer->GISLayer(), nullptr);
        // The surfaces vary by column only, so any row would do; 5 is the middle one. The value -1
        // for blank cannot be mistaken for a class, as those are positive.
        const auto at = [&](int i) { return g->NodeIsBlank(i, 5) ? -1.0 : g->GetValue(i, 5); };
        EXPECT_DOUBLE_EQ(at(0), c.West);
        EXPECT_DOUBLE_EQ(at(20), c.East);
    }
    // Kept in the project.
    QDomDocument doc;
    QDomElement node = doc.createElement(QStringLiteral("Layer"));
    layer->SaveXML(doc, node);
    TekKvMapLayerModelGroup again(map.get());
    again.LoadXML(doc, node, u'.');
    EXPECT_EQ(again.LayerGroupGUID(), group->Uid());
    // The elevation is the one set by the last row. It reached the new layer through the XML
    // alone.
    EXPECT_DOUBLE_EQ(again.Elevation(), -250);
    EXPECT_TRUE(again.ElevationMode());
}

TEST_F(MapObjectLayers, LayersOfAnObjectAreListedAndRemovedTogether)
{
    map->SetDisplayName(QStringLiteral("Overview"));
    auto *picks = AddObject<TekKvXYZPoints>(QStringLiteral("Picks"));
    auto *other = AddObject<TekKvXYZPoints>(QStringLiteral("Other"));
    std::vector<TekXYZPoint> one(1);
    one[0].IDStr = QStringLiteral("1");
    one[0].Easting = 1000;
    one[0].Northing = 2000;
    // Passes a copy because the same point is needed for the second set, which then takes the
    // original.
    picks->SetPoints(std::vector<TekXYZPoint>(one));
    other->SetPoints(std::move(one));
    // The layer of "Other" lies between the two of "Picks", so the deletion must take out entries
    // that are not neighbours and leave the one in the middle.
    ASSERT_NE(map->CreateLayerObject(picks), nullptr);
    ASSERT_NE(map->CreateLayerObject(other), nullptr);
    ASSERT_NE(map->CreateLayerObject(picks), nullptr);
    QStringList text;
    map->GetLayersUsingObjects(QStringLiteral("Picks"), text);
    ASSERT_EQ(text.size(), 2);
    // Each line names the map as well as the layer, so lists from several maps can be put
    // together. The start and the end are checked, the layer's own text between them is left open.
    for (const QString &t : text)
        EXPECT_TRUE(t.startsWith(QStringLiteral("-> ")) && t.endsWith(QStringLiteral(" on map: Overview")))
            << t.toStdString();
    text.clear();
    map->GetLayersUsingObjects(QStringLiteral("picks"), text);
    EXPECT_TRUE(text.isEmpty()) << "names are compared exactly";
    map->DeleteLayersUsingObject(QStringLiteral("Picks"));
    ASSERT_EQ(map->Layers()->Count(), 1);
    // Count alone would not tell which layer stayed, so the name of the remaining object is
    // checked too.
    EXPECT_EQ(map->Layers()->Items(0)->ObjectDisplayName(), QStringLiteral("Other"));
}
