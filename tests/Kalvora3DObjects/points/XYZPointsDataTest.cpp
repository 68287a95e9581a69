// Point sets and their data: the refresh from a SpatiaLite interpretation
// table (rows written by the sqlite3 program), the cache file it writes, the
// project round trip through a .kvmod file, the point queries.
#include "SceneObjectFixtures.h"
#include "XYZPointsTestSupport.h"
#include "kvBaseProject.h"
#include "kvCacheManager.h"
#include "kvClassRegistry.h"
#include "kvDatasetManager.h"
#include "kvDatasetTabular.h"
#include "kvFilerEditor.h"
#include "kvSource.h"
#include "kvSourceSpatiaLite.h"
#include "kvSpatiaLiteDB.h"
#include "kvXYZPointsRender.h"
#include "qmSpatialIndex.h"

#include "TestAnswers.h"
#include "TestUtils.h"

#include <QDomDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <tuple>

using xyztest::SetPoints;

namespace {

TekKvObject *ObjectsGroup(TekKalvora *AScene)
{
    TGLBaseSceneObject *roots = AScene->RootObjects();
    for (int i = 0; i < roots->Count(); ++i)
        if (auto *o = dynamic_cast<TekKvObject *>(roots->Children(i)))
            if (o->ClassName() == QLatin1String("TekKvRootObject"))
                return o;
    return nullptr;
}

// An interpretation table filled by the sqlite3 program.
bool MakeInterpretationDB(const QString &APath, const QString &AInserts)
{
    TdmSpatiaLite dm;
    if (!dm.CreateInterpretationDBAndTables(APath, {"points"}, 25832))
        return false;
    QString out;
    const int rc = kvtest::runProgram("sqlite3", {APath, "SELECT load_extension('mod_spatialite');", AInserts}, &out);
    if (rc != 0)
        ADD_FAILURE() << out.toStdString();
    return rc == 0;
}

struct TDataFixture
{
    kvtest::TAnswers Answers;
    scenetest::SceneFixture Fx;
    TekKalvoraSourceManager Sources;
    TekKalvoraDatasetManager Datasets;
    TDataFixture()
    {
        SetKalvoraSourceManager(&Sources);
        SetKalvoraDatasetManager(&Datasets);
    }
    ~TDataFixture()
    {
        SetKalvoraDatasetManager(nullptr);
        SetKalvoraSourceManager(nullptr);
    }
    void AddTable(const QString &ADB)
    {
        auto sl = std::make_unique<TekKvSourceSpatiaLite>();
        sl->SetSourceName(QStringLiteral("Interp"));
        sl->SetSourceSubType(TekKvSourceSubType::sstSpatiaLiteInterpretation);
        sl->SetSource(ADB);
        Sources.Add(std::move(sl));
        auto ds = std::make_unique<TekKvDatasetTabular>();
        ds->SetDatasetName(QStringLiteral("Picks"));
        ds->SetSourceName(QStringLiteral("Interp"));
        ds->From = QStringLiteral("POINTS");
        ds->FieldNameUID = QStringLiteral("uid");
        ds->FieldNameX = QStringLiteral("X");
        ds->FieldNameY = QStringLiteral("Y");
        ds->FieldNameZ = QStringLiteral("z");
        ds->FieldNameID = QStringLiteral("remark");
        ds->EPSG = 25832;
        Datasets.Add(std::move(ds));
    }
};

const char *const kRows =
    "INSERT INTO points (uid, z, zstd, pointvalue, pointtype, remark, xypoint) VALUES "
    "('{00000000-0000-0000-0000-000000000001}', 1.5, 0.5, 7, 1, 'a1', GeomFromText('POINT(500000 6100000)', "
    "25832)), "
    "('{00000000-0000-0000-0000-000000000002}', 2.5, 0.5, 8, 1, 'a2', GeomFromText('POINT(500010 6100000)', "
    "25832)), "
    "('nozuid', NULL, 0.5, 9, 3, 'nullz', GeomFromText('POINT(500020 6100000)', 25832)), "
    "('nogeom', 4, 0.5, 9, 3, 'nullxy', NULL), "
    "('b1', 3.5, 0.5, 9, 2, 'b1', GeomFromText('POINT(500030 6100000)', 25832)), "
    "('b2', 4.5, 0.5, 9, 2, 'b2', GeomFromText('POINT(500040 6100000)', 25832)), "
    "('a3', 5.5, 0.5, 9, 1, 'a3', GeomFromText('POINT(500050 6100000)', 25832));";

} // namespace

TEST(XYZPointsRefresh, SpatiaLiteRowsBecomePointsLinesAndCache)
{
    if (!kvtest::haveProgram("sqlite3"))
        GTEST_SKIP() << "sqlite3 is not installed";
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("interp.sqlite"));
    ASSERT_TRUE(MakeInterpretationDB(db, QString::fromLatin1(kRows)));
    TDataFixture f;
    f.AddTable(db);
    auto *set = new TekKvXYZPoints(f.Fx.RootObject);
    f.Fx.RootObject->AddChild(set);
    set->SetDatasetName(QStringLiteral("Picks"));
    set->LinesIDField = QStringLiteral("pointtype"); // the table's statement reads a fixed column list
    set->LabelField = QStringLiteral("pointvalue");
    ASSERT_TRUE(set->RefreshData()) << f.Answers.Texts.join('|').toStdString();
    // The rows with a null Z or without a position are skipped.
    ASSERT_EQ(set->PointCount(), 5);
    QStringList ids;
    for (int i = 0; i < set->PointCount(); ++i)
        ids << set->Point(i).IDStr;
    EXPECT_EQ(ids, QStringList({"a1", "a2", "b1", "b2", "a3"}));
    const TekXYZPoint &p = set->Point(0);
    EXPECT_EQ(p.Easting, 500000);
    EXPECT_EQ(p.Northing, 6100000);
    EXPECT_EQ(p.Elevation, 1.5);
    EXPECT_EQ(p.ElevationSTD, 0.5);
    EXPECT_EQ(p.PointValue, 7);
    EXPECT_EQ(p.PointType, 1);
    EXPECT_EQ(p.Uid, QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-000000000001}")));
    EXPECT_EQ(p.LabelText, QStringLiteral("7.00"));
    EXPECT_FALSE(set->Point(4).Uid.isNull()); // "a3" is no GUID: the point keeps a new one
    // A, A, B, B, A: three lines.
    EXPECT_EQ(set->GLLines()->Count(), 3);
    EXPECT_EQ(set->GLPointsSimple()->PointCount(), 5);
    EXPECT_TRUE(set->RefreshedInSession());
    // The cache file holds the points: a second set reads them back.
    TekKvCacheFile *cf = set->CacheManager()->GetCacheFile(QString::fromLatin1(TekKvXYZPoints::CacheFileName), false);
    ASSERT_TRUE(cf);
    TekKvXYZPoints other;
    TekKvCacheFile *ocf = other.CacheManager()->GetCacheFile(QString::fromLatin1(TekKvXYZPoints::CacheFileName), true);
    ASSERT_TRUE(QFile::copy(cf->FileNameFull(), ocf->FileNameFull()) || QFile::exists(ocf->FileNameFull()));
    other.CacheManager()->SetVersionRead(1);
    other.LoadCache();
    ASSERT_EQ(other.PointCount(), 5);
    EXPECT_EQ(other.Point(3).IDStr, QStringLiteral("b2"));
    EXPECT_TRUE(other.Point(2).StartsNewLine);
    EXPECT_TRUE(other.Point(4).StartsNewLine);
    EXPECT_FALSE(other.Point(1).StartsNewLine);

    // A positive radius drops the rows nearer than it to the last point taken.
    set->SimplifyRadius = 15;
    ASSERT_TRUE(set->RefreshData());
    ids.clear();
    for (int i = 0; i < set->PointCount(); ++i)
        ids << set->Point(i).IDStr;
    EXPECT_EQ(ids, QStringList({"a1", "b1", "a3"}));
}

TEST(XYZPointsRefresh, ARecordFailingPartWayIsLeftOutWhole)
{
    if (!kvtest::haveProgram("sqlite3"))
        GTEST_SKIP() << "sqlite3 is not installed";
    // The quality of "bad" is beyond the integer range: the record raises
    // after its position and texts were read, and no part of it stays.
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("interp.sqlite"));
    ASSERT_TRUE(MakeInterpretationDB(
        db, QStringLiteral("INSERT INTO points (uid, z, zstd, pointtype, quality, remark, xypoint) VALUES "
                           "('u1', 1, 0.5, 1, 2, 'a', GeomFromText('POINT(500000 6100000)', 25832)), "
                           "('u2', 2, 0.5, 1, 5000000000, 'bad', GeomFromText('POINT(500010 6100000)', 25832)), "
                           "('u3', 3, 0.5, 1, 4, 'a', GeomFromText('POINT(500020 6100000)', 25832)), "
                           "('u4', 4, 0.5, 1, 6, 'c', GeomFromText('POINT(500030 6100000)', 25832));")));
    TDataFixture f;
    f.AddTable(db);
    auto *set = new TekKvXYZPoints(f.Fx.RootObject);
    f.Fx.RootObject->AddChild(set);
    set->SetDatasetName(QStringLiteral("Picks"));
    set->LinesIDField = QStringLiteral("remark");
    ASSERT_TRUE(set->RefreshData()) << f.Answers.Texts.join('|').toStdString();
    ASSERT_EQ(set->PointCount(), 3);
    const std::vector<std::tuple<QString, double, int, bool>> expected = {
        {"a", 1, 2, true}, {"a", 3, 4, false}, {"c", 4, 6, true}};
    for (int i = 0; i < 3; ++i) {
        const TekXYZPoint &p = set->Point(i);
        EXPECT_EQ(p.IDStr, std::get<0>(expected[size_t(i)])) << i;
        EXPECT_EQ(p.Elevation, std::get<1>(expected[size_t(i)])) << i;
        EXPECT_EQ(p.Quality, std::get<2>(expected[size_t(i)])) << i;
        EXPECT_EQ(p.StartsNewLine, std::get<3>(expected[size_t(i)])) << i;
        EXPECT_FALSE(p.Uid.isNull()) << i;
    }
    EXPECT_NE(set->Point(0).Uid, set->Point(1).Uid);
    EXPECT_EQ(set->GLLines()->Count(), 2);
}

TEST(XYZPointsRefresh, ParticlePointsGroupRunsOfEqualIDs)
{
    if (!kvtest::haveProgram("sqlite3"))
        GTEST_SKIP() << "sqlite3 is not installed";
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("interp.sqlite"));
    ASSERT_TRUE(MakeInterpretationDB(db, QString::fromLatin1(kRows)));
    TDataFixture f;
    f.AddTable(db);
    auto *ds = dynamic_cast<TekKvDatasetTabular *>(f.Datasets.GetDataset(QStringLiteral("Picks")));
    ASSERT_TRUE(ds);
    TekKvXYZPoints set;
    set.SetDatasetName(QStringLiteral("Picks"));
    // Point values 7, 8, then five times 9: three groups.
    ds->FieldNameID = QStringLiteral("pointvalue");
    std::map<QString, TCoordsXYZ> groups;
    ASSERT_TRUE(set.GetParticlePoints(groups));
    std::vector<size_t> sizes;
    for (const auto &[key, coords] : groups)
        sizes.push_back(coords.size());
    EXPECT_EQ(sizes, (std::vector<size_t>{1, 1, 5}));
    EXPECT_EQ(groups.begin()->second[0].X, 500000);
    EXPECT_EQ(groups.begin()->second[0].Z, 1.5);
    // Point types 1, 1, 3, 3, 2, 2, 1: type 1 comes back after its run ended.
    ds->FieldNameID = QStringLiteral("pointtype");
    groups.clear();
    EXPECT_THROW(set.GetParticlePoints(groups), kv::EKvError);
    set.SetDatasetName(QStringLiteral("Nowhere"));
    EXPECT_FALSE(set.GetParticlePoints(groups));
}

TEST(XYZPointsRefresh, DepthsBelowTheTerrainAndFailuresThatKeepThePoints)
{
    if (!kvtest::haveProgram("sqlite3"))
        GTEST_SKIP() << "sqlite3 is not installed";
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("interp.sqlite"));
    ASSERT_TRUE(MakeInterpretationDB(db, QString::fromLatin1(kRows)));
    TDataFixture f;
    f.AddTable(db);
    auto *ds = dynamic_cast<TekKvDatasetTabular *>(f.Datasets.GetDataset(QStringLiteral("Picks")));
    ASSERT_TRUE(ds);
    auto *set = new TekKvXYZPoints(f.Fx.RootObject);
    f.Fx.RootObject->AddChild(set);
    set->SetDatasetName(QStringLiteral("Picks"));
    ASSERT_TRUE(set->RefreshData());
    ASSERT_EQ(set->PointCount(), 5);

    // Depths without a terrain surface: the user is told, the points stay.
    ds->ZIsDepth = true;
    ProjectSettings()->SetTerrainModelName(QStringLiteral("Terrain"));
    f.Answers.Texts.clear();
    EXPECT_FALSE(set->RefreshData());
    EXPECT_TRUE(f.Answers.Texts.join('|').contains(QStringLiteral("terrain model can not be found")));
    EXPECT_EQ(set->PointCount(), 5);

    // A terrain at 50 west of easting 500035 and without values east of it:
    // the depths become elevations, the records without terrain are skipped.
    auto *terrain = new scenetest::TestObject(f.Fx.RootObject, QStringLiteral("Terrain"), TekKvObjectType::otSurface,
                                              QStringLiteral("TekKvSurface"));
    f.Fx.RootObject->AddChild(terrain);
    TekKvXYZPoints::SetSurfaceElevationQuery([terrain](TekKvObject *ASurface, double AEasting, double, double &AZ) {
        if (ASurface != terrain || AEasting > 500035)
            return false;
        AZ = 50;
        return true;
    });
    const bool ok = set->RefreshData();
    TekKvXYZPoints::SetSurfaceElevationQuery({});
    ASSERT_TRUE(ok) << f.Answers.Texts.join('|').toStdString();
    ASSERT_EQ(set->PointCount(), 3);
    EXPECT_EQ(set->Point(0).Elevation, 50 - 1.5);
    EXPECT_EQ(set->Point(2).IDStr, QStringLiteral("b1"));
    EXPECT_EQ(set->Point(2).Elevation, 50 - 3.5);

    // A table that no longer opens: the points and the cache stay as they were.
    ds->ZIsDepth = false;
    TekKvCacheFile *cf = set->CacheManager()->GetCacheFile(QString::fromLatin1(TekKvXYZPoints::CacheFileName), false);
    ASSERT_TRUE(cf);
    QFile cache(cf->FileNameFull());
    ASSERT_TRUE(cache.open(QIODevice::ReadOnly));
    const QByteArray before = cache.readAll();
    cache.close();
    ds->From = QStringLiteral("NO_SUCH_TABLE");
    EXPECT_FALSE(set->RefreshData());
    EXPECT_EQ(set->PointCount(), 3);
    ASSERT_TRUE(cache.open(QIODevice::ReadOnly));
    EXPECT_EQ(cache.readAll().size(), before.size());
}

TEST(XYZPointsRefresh, MissingDatasetOrEditedSetChangesNothing)
{
    TDataFixture f;
    TekKvXYZPoints set;
    SetPoints(set, {{1, 2, 3}});
    set.SetDatasetName(QStringLiteral("Nowhere"));
    EXPECT_FALSE(set.RefreshData());
    EXPECT_EQ(set.PointCount(), 1);
    set.UpdateOnline();
    EXPECT_FALSE(set.Online());
    set.SetEdited(true);
    EXPECT_FALSE(set.RefreshData());
    EXPECT_TRUE(f.Answers.Texts.join('|').contains(QStringLiteral("Can not refresh data for object being edited")));
}

TEST(XYZPointsQueries, PointDataModesAndQuadTreeExtent)
{
    TDataFixture f;
    TekKvXYZPoints set;
    SetPoints(set, {{100, 200, 5}});
    set.Point(0).ValueScaleY = 4;
    set.Point(0).ElevationSTD = 0.5;
    QString info;
    std::unique_ptr<TqmCoords> c(set.GetPointData(false, info));
    EXPECT_EQ(info, QStringLiteral("ValueMode=Elevation;ValueName=Elevation"));
    ASSERT_EQ(c->Count(), 1);
    EXPECT_EQ((*c)[0]->Value(), 5);
    EXPECT_EQ((*c)[0]->STD(), 0.5);
    info = QStringLiteral("ValueMode=ScaleY;ValueName=s");
    c.reset(set.GetPointData(false, info));
    EXPECT_EQ((*c)[0]->Value(), 4);
    EXPECT_DOUBLE_EQ((*c)[0]->STD(), 0.004);
    // One point: the extent read for the quad tree is widened by 1 each side.
    ASSERT_TRUE(set.QuadTree());
    EXPECT_EQ(set.ExtentObject()->MinX(), 99);
    EXPECT_EQ(set.ExtentObject()->MaxX(), 101);
    EXPECT_EQ(set.ExtentObject()->MinY(), 199);
    EXPECT_EQ(set.ExtentObject()->MaxY(), 201);
}

TEST(XYZPointsPersistence, ProjectRoundTripKeepsSettingsAndPoints)
{
    kvtest::TAnswers answers;
    scenetest::SceneFixture fx;
    RegisterBaseKvObjectClasses();
    RegisterXYZPointsKvObjectClasses();
    CreateBaseProject(fx.Scene.get(), true, false, false, false, false, true,
                      TqmExtent(500000, 520000, 6100000, 6120000));
    TekKvObject *root = ObjectsGroup(fx.Scene.get());
    ASSERT_NE(root, nullptr);
    auto *set = dynamic_cast<TekKvXYZPoints *>(CreateKvObjectByClassName(QStringLiteral("TekKvXYZPoints"), root));
    ASSERT_NE(set, nullptr);
    root->AddChild(set);
    EXPECT_EQ(set->DisplayName(), QStringLiteral("New XYZ Points"));
    set->SetSilentDisplayName(QStringLiteral("Picks <1>"));
    set->SetDatasetName(QStringLiteral("Some dataset"));
    set->PointMaxDist = 2500.5;
    set->PointType = pskCone;
    set->PointScaleMode = TekXYZPointScaleMode::psmRelative;
    set->PointScaleFieldX = QStringLiteral("thick");
    set->PointColorMode = 0;
    set->LinesWidth = 2.25;
    set->LinesSeparate = false;
    set->PointFitMode = TekXYZPointFitMode::pfmBottomElevation;
    set->FitToElevation = -12.5;
    set->PointOffsetZ = 1.25;
    set->FieldNamesNum = QStringList({"a", "b"});
    set->ProLabelOffsetDir = TekXYZLabelOffsetDir::podLeft;
    set->SnapSTD = 0.125;
    set->SnapPrefix = QStringLiteral("S;1");
    set->LabelSettings().Visible = true;
    set->ExtrusionNodes().AddNew(1, 2, 0);
    set->GLLines()->SetVisible(true);
    SetPoints(*set, {{510000.125, 6110000.0625, 12.5}, {510001, 6110002, -3}});
    set->Point(1).Remark = QStringLiteral("second");
    set->CacheManager()->SetMustUpdateCache(true);

    QTemporaryDir tmp;
    const QString file = tmp.filePath(QStringLiteral("points.kvmod"));
    TfKalvoraFilerEditor *filer = KalvoraFilerEditor();
    ASSERT_TRUE(filer->Save(file, false)) << filer->LastError().toStdString();
    DeleteAllSceneObjects(fx.Scene.get());
    EXPECT_TRUE(TekKalvoraManager::GetKvObjectsOf<TekKvXYZPoints>().empty());
    ASSERT_TRUE(filer->Load(file)) << filer->LastError().toStdString();

    const auto sets = TekKalvoraManager::GetKvObjectsOf<TekKvXYZPoints>();
    ASSERT_EQ(sets.size(), 1u) << answers.Texts.join(QLatin1Char('|')).toStdString();
    TekKvXYZPoints *s = sets[0];
    EXPECT_EQ(s->DisplayName(), QStringLiteral("Picks <1>"));
    EXPECT_EQ(s->DatasetName(), QStringLiteral("Some dataset"));
    EXPECT_EQ(s->PointMaxDist, 2500.5);
    EXPECT_EQ(s->PointType, pskCone);
    EXPECT_EQ(s->PointScaleMode, TekXYZPointScaleMode::psmRelative);
    EXPECT_EQ(s->PointScaleFieldX, QStringLiteral("thick"));
    EXPECT_EQ(s->PointColorMode, 0);
    EXPECT_EQ(s->LinesWidth, 2.25);
    EXPECT_FALSE(s->LinesSeparate);
    EXPECT_EQ(s->PointFitMode, TekXYZPointFitMode::pfmBottomElevation);
    EXPECT_EQ(s->FitToElevation, -12.5);
    EXPECT_EQ(s->PointOffsetZ, 1.25);
    EXPECT_EQ(s->FieldNamesNum, QStringList({"a", "b"}));
    EXPECT_EQ(s->ProLabelOffsetDir, TekXYZLabelOffsetDir::podLeft);
    EXPECT_EQ(s->SnapSTD, 0.125);
    EXPECT_EQ(s->SnapPrefix, QStringLiteral("S;1"));
    EXPECT_TRUE(s->LabelSettings().Visible);
    EXPECT_EQ(s->ExtrusionNodes().Count(), 1);
    EXPECT_TRUE(s->GLLines()->Visible());
    EXPECT_FALSE(s->GLPoints()->Visible());
    ASSERT_EQ(s->PointCount(), 2);
    EXPECT_EQ(s->Point(0).Easting, 510000.125);
    EXPECT_EQ(s->Point(0).Northing, 6110000.0625);
    EXPECT_EQ(s->Point(1).Remark, QStringLiteral("second"));
    EXPECT_EQ(s->Point(1).OrigElevation, -3.0f);
    EXPECT_EQ(s->GLPointsSimple()->PointCount(), 2);
}

TEST(XYZPointsPersistence, MissingKeysKeepDefaultsAndOldNamesAreMended)
{
    scenetest::SceneFixture fx;
    QDomDocument doc;
    QDomElement node = doc.createElement(QStringLiteral("Object"));
    doc.appendChild(node);
    auto add = [&](const char *k, const char *v) {
        QDomElement e = doc.createElement(QString::fromLatin1(k));
        e.appendChild(doc.createTextNode(QString::fromLatin1(v)));
        node.appendChild(e);
    };
    add("PointColorField", "(none = 1)");
    add("PointScaleFieldZ", "(none = 1)");
    add("LineWidth", "wide");
    TekKvXYZPoints set;
    set.LinesSplineMode = 2;
    set.FitToSurfaceName = QStringLiteral("was");
    set.LoadXML(doc, node);
    EXPECT_EQ(set.PointColorField, QStringLiteral("(none)"));
    EXPECT_EQ(set.PointScaleFieldZ, QStringLiteral("(none)"));
    EXPECT_EQ(set.LinesWidth, 1);
    EXPECT_EQ(set.LinesSplineMode, 0);
    EXPECT_EQ(set.FitToSurfaceName, QString());
    EXPECT_EQ(set.PointMaxDist, 10000);
    EXPECT_EQ(set.PointColor, clBlue);
    EXPECT_EQ(set.LinesIDField, QStringLiteral("PathID"));
}
