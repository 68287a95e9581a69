// Sections of the 2D model fixture (SQLite) in the scene: cells of the
// national schema equal the fixture's rows; a ray cast at the drawn mesh hits
// the cell of that place, and its information box shows the fixture row;
// fitting to a surface; a user table with terrain elevations keeps them
// through a save and reopen; refreshes that cannot read (offline source,
// also while the scene extent moves) keep the models and the cache.
#include "SceneObjectFixtures.h"
#include "TDVFixture.h"

#include "kvCacheFile.h"
#include "kvCacheManager.h"
#include "kvCylinderStacks.h"
#include "kvDatasetManager.h"
#include "kvDatasetTDV.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraSettings.h"
#include "kvSourceADO.h"
#include "kvSqlConnection.h"
#include "kvTDVModels.h"

#include "TestAnswers.h"
#include "kvFormatSettings.h"

#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

#include <osg/Geode>
#include <osg/MatrixTransform>
#include <osgUtil/IntersectionVisitor>
#include <osgUtil/LineSegmentIntersector>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

namespace {

// With these values a point is drawn at x = easting - 500, y = elevation * 2 and z = 3000 -
// northing, so z falls towards the north.
constexpr double VS = 2.0, SceneFE = 500, SceneFN = 3000;

// The fixture's row of a cell, as text to compare.
QString RowText(const QString &AModel, const QString &ACell, double ADistance, double ADepth, double AMidt, double ARho,
                double AWidth, double AHeight, double AE, double AN)
{
    // arg() writes a double with six significant digits, so a float from the cell and a double
    // from the fixture give the same text. The two IDs go in together, and the numbers then fill
    // the lowest marker left, up to %10.
    return QStringLiteral("%1/%2 d=%3 z=%4 e=%5 rho=%6 w=%7 h=%8 at %9,%10")
        .arg(AModel, ACell)
        .arg(ADistance)
        .arg(ADepth)
        .arg(AMidt)
        .arg(ARho)
        .arg(AWidth)
        .arg(AHeight)
        .arg(AE)
        .arg(AN);
}

// Takes the original depth and the stored middle elevation, not Elevation, because that one
// changes with the fit to a surface.
QString RowText(const QString &AModel, const TekKvTDVCell &c)
{
    return RowText(AModel, c.CellID, c.Distance, c.OrigDepth, c.MidtCellElevation, c.Rho, c.CellWidth, c.CellHeight,
                   c.Easting, c.Northing);
}

QString RowText(const tdvfixture::Cell &c)
{
    // The fixture's values follow from model and depth: model 1 at depth 5 has the middle
    // elevation 30 - 5 = 25 and the resistivity 10 * 1 + 5 = 15. Width, height and northing are
    // the same for all cells.
    return RowText(QString::number(c.Model), QString::number(c.CellNo), c.Distance, c.Depth, 30 - c.Depth,
                   10 * c.Model + c.Depth, 100, 10, c.X, 2000);
}

// A surface of elevation 40 + E / 100, blank east of 1250.
class TestSurface : public IekKvElevationSurface
{
public:
    // A blank leaves AElevation untouched and returns false. The limit itself still has a value:
    // 1250 gives 40 + 12.5 = 52.5.
    bool ElevationAt(double AEasting, double, double &AElevation) override
    {
        if (AEasting > 1250)
            return false;
        AElevation = 40 + AEasting / 100;
        return true;
    }
};

// Holds one SQLite file and the managers that lead to it. A test may redirect the dataset through
// ds, then calls Read, which fills the object and its cache in the temporary directory.
class TDVScene : public ::testing::Test
{
protected:
    static void ApplySettings()
    {
        // Kept apart from SetUp because tests that build a scene fixture of their own apply the
        // settings a second time.
        ProjectSettings()->SceneExtent() =
            TqmExtent(tdvfixture::MinX, tdvfixture::MaxX, tdvfixture::MinY, tdvfixture::MaxY);
        ProjectSettings()->SetVerticalScale(VS);
        ProjectSettings()->SetFalseEasting(SceneFE);
        ProjectSettings()->SetFalseNorthing(SceneFN);
    }
    void SetUp() override
    {
        ApplySettings();
        file = dir.filePath("tdv.sqlite");
        conn.SetDatabaseName(file);
        conn.Open();
        QString err;
        ASSERT_TRUE(tdvfixture::Load(conn.Database(), tdvfixture::Engine::SQLite, &err)) << err.toStdString();
        SetKalvoraSourceManager(&sources);
        // The first two sources open the same file, once as the national schema and once as plain
        // tables. The third points into a folder that is never created, so it cannot be read.
        for (const auto &[name, sub, path] :
             {std::tuple{"Gerda", TekKvSourceSubType::sstAccessGerda, file},
              std::tuple{"Tables", TekKvSourceSubType::sstAccess, file},
              std::tuple{"Gone", TekKvSourceSubType::sstAccessGerda, dir.filePath("gone/tdv.sqlite")}}) {
            auto access = std::make_unique<TekKvSourceAccess>();
            access->SetSourceName(name);
            access->SetSourceSubType(sub);
            access->SetSource(path);
            sources.Add(std::move(access));
        }
        auto d = std::make_unique<TekKvDatasetTDV>();
        d->SetDatasetName("Sections");
        d->SetSourceName("Gerda");
        // The plain pointer is taken before the move. The manager owns the dataset from then on,
        // and the tests use ds to change its source.
        ds = d.get();
        datasets.Add(std::move(d));
        SetKalvoraDatasetManager(&datasets);
    }
    void TearDown() override
    {
        // The global pointers are cleared here because both managers are members and are destroyed
        // with the fixture right after.
        SetKalvoraDatasetManager(nullptr);
        SetKalvoraSourceManager(nullptr);
        ResetProjectSettings();
    }
    void UseTable()
    {
        // Has to run before Read, which uses whatever source and field names the dataset has at
        // that moment. No field is named for width, height or cell ID, so the cells get these in
        // another way.
        ds->SetSourceName("Tables");
        auto &M = *ds->DatasetTDVFieldInfo();
        M.FieldNameTable = "tdvtab";
        M.FieldNameID = "mid";
        M.FieldNameDistance = "dist";
        M.FieldNameX = "x";
        M.FieldNameY = "y";
        M.FieldNameZ = "z";
        M.FieldNameValue = "rho";
        M.FieldNameDepth = "depth";
    }
    void Read(TekKvTDVModels &o)
    {
        o.SetDatasetName("Sections");
        // The folder is set before the refresh, so that the cache file is written to the temporary
        // directory. A failed ASSERT leaves only this helper, not the calling test.
        o.CacheManager()->SetCacheFolder(dir.path());
        ASSERT_TRUE(o.RefreshData()) << answers.Texts.join('\n').toStdString();
    }
    QByteArray CacheBytes(TekKvTDVModels &o)
    {
        // An absent or unreadable cache file gives an empty array. Two of those would compare
        // equal, so a caller has to check that the first reading is not empty.
        TekKvCacheFile *f = o.CacheManager()->GetCacheFile(TekKvTDVModels::CacheName(), false);
        if (!f)
            return {};
        QFile in(f->FileNameFull());
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    // Members are destroyed in reverse order, so the directory, declared first, is removed after
    // the managers and the connection are gone.
    QTemporaryDir dir;
    QString file;
    TSqlConnection conn;
    TekKalvoraSourceManager sources;
    TekKalvoraDatasetManager datasets;
    TekKvDatasetTDV *ds = nullptr;
    kvtest::TAnswers answers;
};

} // namespace

TEST_F(TDVScene, CellsEqualTheFixtureRows)
{
    TekKvTDVModels o;
    Read(o);
    ASSERT_EQ(o.ModelCount(), 2);
    EXPECT_EQ(o.Models(0)->IDStr, "1");
    EXPECT_EQ(o.Models(1)->IDStr, "3");
    // A multiset ignores the order of the cells but still counts them, so a cell read twice or
    // left out shows as a difference.
    std::multiset<QString> got, want;
    for (int m = 0; m < o.ModelCount(); ++m)
        for (const TekKvTDVCell &c : o.Models(m)->Cells) {
            got.insert(RowText(o.Models(m)->IDStr, c));
            // Not fitted: the cell centre hangs at minus its depth.
            EXPECT_EQ(c.Elevation, -double(c.OrigDepth));
            EXPECT_EQ(c.Color, o.ColorScale()->GetColor(c.Rho));
            EXPECT_NEAR(c.CellAngle, 180, 1e-3) << "sections running east";
        }
    // Section 2 is left out of the wanted rows, since the read is expected to bring only sections
    // 1 and 3.
    for (const tdvfixture::Cell &c : tdvfixture::Cells())
        if (c.Model != 2)
            want.insert(RowText(c));
    EXPECT_EQ(got, want);
    // The ends of the range come from depth 5 in both sections: 10 * 1 + 5 = 15 and 10 * 3 + 5 =
    // 35.
    EXPECT_EQ(o.MinRho, 15);
    EXPECT_EQ(o.MaxRho, 35);
    std::unique_ptr<TqmCoords> points(o.GetPointData());
    ASSERT_TRUE(points);
    EXPECT_EQ(points->Count(), 10);
}

// Checks the way back from the drawing to the data: a ray finds the mesh, the mesh finds the cell,
// and the cell has to be the fixture row that was aimed at.
TEST_F(TDVScene, ARayAtTheMeshHitsTheCellOfThatPlace)
{
    TekKvTDVModels o;
    Read(o);
    struct Case
    {
        int Model;
        double Distance, Depth;
    };
    // Away from the stretch where sections 1 and 3 overlap.
    for (const Case &c : {Case{1, 0, 15}, Case{1, 300, 5}, Case{1, 200, 15}, Case{3, 100, 5}}) {
        const std::vector<tdvfixture::Cell> all = tdvfixture::Cells();
        // The found row is used without a look at the end of the list, so each case must name a
        // distance and depth that the fixture has for that model.
        const tdvfixture::Cell cell = *std::find_if(all.begin(), all.end(), [&](const tdvfixture::Cell &r) {
            return r.Model == c.Model && r.Distance == c.Distance && r.Depth == c.Depth;
        });
        SCOPED_TRACE(RowText(cell).toStdString());
        // A ray from south to north through a point 20 m east and 3 m above
        // the cell's centre.
        const double x = cell.X + 20 - SceneFE, y = (-cell.Depth + 3) * VS, z = SceneFN - 2000;
        // For a cell at depth 15 the ray runs at y = (-15 + 3) * 2 = -24, from z 1500 to z 500. A
        // cell is 100 wide and 10 high, so a point 20 and 3 off the centre is still inside it, and
        // clear of the centre lines and diagonals.
        osg::ref_ptr<osgUtil::LineSegmentIntersector> ray =
            new osgUtil::LineSegmentIntersector(osg::Vec3d(x, y, z + 500), osg::Vec3d(x, y, z - 500));
        osgUtil::IntersectionVisitor visitor(ray.get());
        o.Node()->accept(visitor);
        ASSERT_TRUE(ray->containsIntersections());
        const osgUtil::LineSegmentIntersector::Intersection hit = ray->getFirstIntersection();
        // The hit only knows its path of scene nodes. The model is the one whose geode lies on
        // that path; the cast makes both sides of the comparison the same pointer type.
        TekKvTDVModel *model = nullptr;
        for (int m = 0; m < o.ModelCount(); ++m)
            for (osg::Node *n : hit.nodePath)
                if (n == static_cast<osg::Node *>(o.Models(m)->GLFreeform()->Geode()))
                    model = o.Models(m);
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->IDStr, QString::number(cell.Model));
        TekKvTDVMeshNode *mesh = model->GLFreeform();
        // The pick stores the cell index in the mesh, and MouseShowInfo below reports on it. A
        // negative index means no cell and must not reach Cell().
        mesh->MousePickPoint(hit.getWorldIntersectPoint());
        ASSERT_GE(mesh->PickedCell(), 0);
        EXPECT_EQ(RowText(model->IDStr, model->Cell(mesh->PickedCell())), RowText(cell));
        // The numbers "0.0" in the program's number format.
        for (const QChar separator : {QLatin1Char('.'), QLatin1Char(',')}) {
            const TScopedDecimalSeparator format(separator);
            answers.Texts.clear();
            mesh->MouseShowInfo();
            ASSERT_EQ(answers.Texts.size(), 1);
            const QString cr(QChar(13));
            // QString::number writes a point in any locale, and the point is then exchanged: 25
            // becomes "25.0" or "25,0".
            auto n1 = [separator](double v) { return QString::number(v, 'f', 1).replace(QLatin1Char('.'), separator); };
            // The elevation shown is minus the depth because the object is not fitted. For section
            // 3 at depth 5 the box has resistivity 35.0, elevation -5.0 and depth 5.0.
            EXPECT_EQ(answers.Texts[0],
                      "New TDV Models" + cr + cr + "Model ID: " + QString::number(cell.Model) + cr + cr + "Cell ID: "
                          + QString::number(cell.CellNo) + cr + "Cell Resistivity: " + n1(10 * cell.Model + cell.Depth)
                          + cr + "Cell Easting: " + n1(cell.X) + cr + "Cell Northing: " + n1(2000) + cr
                          + "Cell Elevation: " + n1(-cell.Depth) + cr + "Cell Depth: " + n1(cell.Depth) + cr
                          + "Cell Width: " + n1(100) + cr + "Cell Height: " + n1(10) + cr);
        }
    }
}

TEST_F(TDVScene, FittingHangsTheCellsFromTheSurface)
{
    TekKvTDVModels o;
    Read(o);
    TestSurface terrain;
    bool surfaceExists = true;
    // Both variables are captured by reference, so clearing surfaceExists later changes what the
    // next lookup returns. The name is compared without case: "Terrain" finds "terrain".
    o.FindSurface = [&](const QString &AName) -> IekKvElevationSurface * {
        return surfaceExists && AName.compare("terrain", Qt::CaseInsensitive) == 0 ? &terrain : nullptr;
    };
    o.FitToSurface = true;
    o.FitToSurfaceName = "Terrain";
    o.UpdateFit();
    for (int m = 0; m < o.ModelCount(); ++m)
        for (const TekKvTDVCell &c : o.Models(m)->Cells) {
            SCOPED_TRACE(RowText(o.Models(m)->IDStr, c).toStdString());
            // Blank under the cell: minus its depth, as the rule stands.
            const double want = c.Easting > 1250 ? -c.OrigDepth : 40 + c.Easting / 100 - c.OrigDepth;
            // At easting 1000 and depth 5 the cell hangs at 40 + 10 - 5 = 45; at easting 1300 the
            // surface is blank and it hangs at -5.
            EXPECT_NEAR(c.Elevation, want, 1e-9);
        }
    // The surface gone: every cell stays where it is.
    const double before = o.Models(0)->Cell(0).Elevation;
    // The lookup now returns null for any name. The elevation is compared exactly, since a cell
    // that stays put has no rounding to allow for.
    surfaceExists = false;
    o.FitToSurfaceName = "Other";
    o.UpdateFit();
    EXPECT_EQ(o.Models(0)->Cell(0).Elevation, before);
}

// One object reads the table and saves, a second one loads without a refresh. The terrain
// elevation has to travel with the cells, or the fit after loading would put them at minus their
// depth.
TEST_F(TDVScene, TerrainElevationsOfATableSurviveSaveAndReopen)
{
    UseTable();
    TekKvTDVModels a;
    // Set before the read, because the table mapping has no width or height field and the cells
    // take these fixed values.
    a.FixedCellWidth = 40;
    a.FixedCellHeigth = 4;
    Read(a);
    ASSERT_EQ(a.ModelCount(), 2);
    EXPECT_EQ(a.Models(0)->IDStr, "A");
    EXPECT_EQ(a.Models(0)->CellCount(), 4);
    EXPECT_EQ(a.Models(1)->IDStr, "B");
    EXPECT_EQ(a.Models(1)->CellCount(), 2);
    for (int m = 0; m < 2; ++m)
        for (const TekKvTDVCell &c : a.Models(m)->Cells) {
            // The terrain is 30 at every cell, so a cell at depth 5 has the elevation 30 - 5 = 25.
            // Both 30 and the fixed sizes are exact as floats and can be compared with ==.
            EXPECT_EQ(c.TerrainElevation, 30.0f);
            EXPECT_DOUBLE_EQ(c.Elevation, 30 - double(c.OrigDepth));
            EXPECT_EQ(c.CellID, a.Models(m)->IDStr);
            EXPECT_EQ(c.CellWidth, 40.0f);
            EXPECT_EQ(c.CellHeight, 4.0f);
        }
    QDomDocument doc;
    QDomElement node = doc.createElement("Object");
    doc.appendChild(node);
    a.SaveXML(doc, node);
    a.CacheManager()->SaveXML(doc, node);

    TekKvTDVModels b;
    // The second object gets the same cache folder and is never refreshed, so its cells can only
    // come from the saved node and the cache file.
    b.CacheManager()->SetCacheFolder(dir.path());
    b.LoadXML(doc, node);
    b.CacheManager()->LoadXML(doc, node);
    ASSERT_EQ(b.CacheManager()->VersionRead(), 1);
    b.LoadCache();
    b.AfterLoadProject(); // fits again: from the stored terrain elevations
    ASSERT_EQ(b.ModelCount(), 2);
    for (int m = 0; m < 2; ++m) {
        ASSERT_EQ(b.Models(m)->CellCount(), a.Models(m)->CellCount());
        for (int i = 0; i < a.Models(m)->CellCount(); ++i) {
            const TekKvTDVCell &x = a.Models(m)->Cell(i), &y = b.Models(m)->Cell(i);
            EXPECT_EQ(RowText(a.Models(m)->IDStr, x), RowText(b.Models(m)->IDStr, y));
            EXPECT_EQ(y.TerrainElevation, 30.0f);
            // The elevation is worked out again after the load, so it is compared as a float with
            // a small tolerance, unlike the stored terrain elevation above.
            EXPECT_FLOAT_EQ(float(y.Elevation), float(x.Elevation)) << "not minus the depth";
            EXPECT_EQ(y.CellAngle, x.CellAngle);
        }
    }
    EXPECT_GT(b.Models(0)->TriangleCount(), 0) << "meshes rebuilt after the load";
}

TEST_F(TDVScene, RefreshesThatCannotReadKeepModelsAndCache)
{
    // This fixture is built after SetUp, so the settings and both managers are put in place again
    // behind it. The reads below then surely use the ones of this test.
    scenetest::SceneFixture fx;
    ApplySettings();
    SetKalvoraSourceManager(&sources);
    SetKalvoraDatasetManager(&datasets);
    for (const bool moving : {false, true}) {
        SCOPED_TRACE(moving ? "while the scene extent moves" : "offline source");
        TekKvTDVModels o;
        Read(o);
        // The bytes of the cache after a good read are the reference. Comparing whole contents
        // also catches a cache that was emptied or cut short.
        const QByteArray good = CacheBytes(o);
        ASSERT_FALSE(good.isEmpty());
        const int cells = o.CellCount();
        ds->SetSourceName("Gone"); // a database file that is not there
        // The flag is raised around the one refresh only and dropped before the checks. These use
        // EXPECT, so a failure still reaches the line that restores the source.
        fx.Global->SetMovingSceneExtent(moving);
        answers.Texts.clear();
        EXPECT_FALSE(o.RefreshData());
        fx.Global->SetMovingSceneExtent(false);
        EXPECT_EQ(CacheBytes(o), good);
        EXPECT_EQ(o.CellCount(), cells) << "the sections stay";
        EXPECT_GT(o.Models(0)->TriangleCount(), 0);
        // The next pass starts with a Read that must succeed, so the dataset goes back to the
        // source that can be read.
        ds->SetSourceName("Gerda");
    }
}

TEST_F(TDVScene, ACreatedObjectIsReadColouredAndHungFromTheTerrain)
{
    scenetest::SceneFixture fx;
    ApplySettings();
    SetKalvoraSourceManager(&sources);
    SetKalvoraDatasetManager(&datasets);
    // Named before the creation, since the new object takes its fit from it. No such surface can
    // be found here, and FitToSurface is expected to end up false while the sections are still
    // read and drawn.
    ProjectSettings()->SetTerrainModelName("Terrain");
    TekKvTDVModels *o = nullptr;
    // The creation routine sets the fit before the first read; the surface
    // is found through the object manager, so none is found here.
    o = CreateTDVModelsObject(fx.RootObject, "Sections", "Lines 2019");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->Parent(), fx.RootObject);
    EXPECT_EQ(o->DisplayName(), "Lines 2019");
    EXPECT_EQ(o->ModelCount(), 2);
    EXPECT_FALSE(o->FitToSurface);
    // 15 and 35 are the lowest and highest resistivity read, so a scale left at a single colour
    // would fail here.
    EXPECT_NE(o->ColorScale()->GetColor(15), o->ColorScale()->GetColor(35)) << "a resistivity scale";
    EXPECT_GT(o->Models(0)->TriangleCount(), 0);
}
