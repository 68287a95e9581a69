// Interpolation runs: region constraints, stopping, the destinations and the
// result objects, partial updates of existing grid files in every format,
// the local run, 3D runs and the independence from the number of threads.
#include "SceneObjectFixtures.h"

#include "../../shared/GridGdal.h"
#include "TestAnswers.h"
#include "kvClassRegistry.h"
#include "kvInterpolation.h"
#include "kvInterpolationRuns.h"
#include "kvKalvoraGlobal.h"
#include "qmGrid.h"
#include "qmSpatialIndex.h"
#include "qmTypes.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// Handed to GetInterpolatedValue in the 3D test as the result for a node without an estimate, then
// compared with ==. Both places must use this same constant, because the comparison is exact.
constexpr double NoValue = 1.70141e38;

// Plays the object side of a run. A test sets which object name has a grid file behind it, and the
// counters show whether the run got as far as reporting its result.
class FakeResultObjects : public IekInterpolationResultObjects
{
public:
    QString TargetName = QStringLiteral("Top");
    QString TargetFile;
    int Updates2D = 0, Updates3D = 0;
    std::unique_ptr<TGrid> ReplaceTargetGrid(bool A3D, const QString &AName) override
    {
        (void)A3D;
        // A null result means there is no target. That happens while TargetFile is empty, and also
        // when the settings name an object other than TargetName. The name in AName must therefore
        // match exactly.
        if (TargetFile.isEmpty() || AName != TargetName)
            return nullptr;
        return std::make_unique<TGrid>(TargetFile, true);
    }
    void Update2D(TekKalvoraInterpolation &ASettings, bool, TGrid &, const std::map<QString, TGrid *> &) override
    {
        ++Updates2D;
        // The first run creates the object, so the same settings must update it the next time. The
        // change is made on the caller's settings, which is how ObjectModeNeedsTheResultObjects
        // can see it after the run.
        if (ASettings.DestinationMode == TekInterpolationDest::idNew) {
            ASettings.DestinationMode = TekInterpolationDest::idReplace;
            ASettings.ReplaceName = ASettings.ObjectName;
        }
    }
    void Update3D(TekKalvoraInterpolation &, bool, const std::map<QString, TGrid *> &) override { ++Updates3D; }
};

// Replaces whatever ACoords held with four corners, counter-clockwise from the lower left. The
// first corner is not repeated at the end.
void Square(TqmCoords &ACoords, double AMinX, double AMinY, double AMaxX, double AMaxY)
{
    ACoords.Clear();
    ACoords.AddNew(AMinX, AMinY, 0);
    ACoords.AddNew(AMaxX, AMinY, 0);
    ACoords.AddNew(AMaxX, AMaxY, 0);
    ACoords.AddNew(AMinX, AMaxY, 0);
}

class InterpolationRunsTest : public ::testing::Test
{
protected:
    InterpolationRunsTest() : Global(std::make_unique<TekKalvoraGlobal>(QStringLiteral("Kalvora3DTest"), Temp.path()))
    {
        Global->SetGridValueTypeKv(TGridValueType::gvtDouble);
    }
    ~InterpolationRunsTest() override
    {
        // The result objects and the thread count are set through free functions and live outside
        // the fixture. Resetting them here, which also happens after a failed ASSERT, keeps one
        // test's fake or thread count from reaching the next test.
        SetInterpolationResultObjects(nullptr);
        SetInterpolationThreadCount(0);
    }

    // Settings for a 2D run over 0..400 x 0..300 (41 x 31 nodes) in toolbox mode.
    std::unique_ptr<TekKalvoraInterpolation> Settings(const QString &AFile, int APoints = 400, unsigned ASeed = 3)
    {
        auto s = std::make_unique<TekKalvoraInterpolation>(Temp.path());
        s->InterpolationMode = TekInterpolationMode::imToolbox;
        s->InterpolationType = TekInterpolationType::it2DIDW;
        s->DestinationMode = TekInterpolationDest::idNew;
        // The node spacing is 10 both ways: 400 / (41 - 1) and 300 / (31 - 1). Node (i, j) thus
        // lies at (10 * i, 10 * j), and the index arithmetic in the tests relies on this.
        s->GridExtent = TqmExtent(0, 400, 0, 300);
        s->GridNumNodesX = 41;
        s->GridNumNodesY = 31;
        s->SearchRadX = s->SearchRadY = 60;
        s->FileName = Temp.filePath(AFile);
        // The fixed default seed gives two calls with the same point count the same points. The
        // partial update tests need this, because they compare an updated file with a separate
        // full run.
        std::mt19937_64 rng(ASeed);
        // The points reach 10 units, one node spacing, beyond the grid on each side, so border
        // nodes can have neighbours outside it too.
        std::uniform_real_distribution<double> ux(-10, 410), uy(-10, 310);
        for (int i = 0; i < APoints; ++i) {
            const double x = ux(rng), y = uy(rng);
            // The values stay between 8 (10 - 1 - 1) and 52 (10 + 41 + 1). The tests use 5 and -3
            // as marker values because neither a weighted mean with positive weights nor a nearest
            // neighbour can produce them from these points.
            s->Coords()->AddNew(x, y, 0, 10 + x / 10 + std::sin(y / 20));
        }
        return s;
    }

    // Must be declared before Global: the constructor passes Temp.path() to it, and the reverse
    // order of destruction keeps the directory in place until Global is gone.
    QTemporaryDir Temp;
    std::unique_ptr<TekKalvoraGlobal> Global;
};

// A file that cannot be opened gives the same empty array as an empty file, so a caller that
// compares contents has to rule out the empty case itself.
QByteArray ReadAll(const QString &AFile)
{
    QFile f(AFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A region that presses Stop when the run reads its polygon.
class TStoppingRegion : public scenetest::TestRegion
{
public:
    using TestRegion::TestRegion;
    const TqmCoords *RegionPolygon() const override
    {
        // Without Settings this behaves like an ordinary test region. The pointer is not owned, so
        // the settings have to outlive every run that reads the region.
        if (Settings)
            Settings->Stop = true;
        // The real polygon is still returned, so the run continues with a valid region and ends
        // because of the Stop flag, not because of a failed lookup.
        return TestRegion::RegionPolygon();
    }
    TekKalvoraInterpolation *Settings = nullptr;
};

} // namespace

TEST_F(InterpolationRunsTest, RegionConstraintsDecideWhichNodesAreEstimated)
{
    scenetest::SceneOnGlobal scene(Global.get());
    TqmCoords innerSquare, fixedSquare;
    // The edges end in 5 while the nodes sit on multiples of 10, so no node lies on a border and
    // the strict comparisons below are unambiguous. This square holds the nodes 100 to 200 both
    // ways. The other one holds 150 to 300 by 150 to 250, so they overlap from 150 to 200.
    Square(innerSquare, 95, 95, 205, 205);
    Square(fixedSquare, 145, 145, 305, 255);
    const QUuid inner = scene.AddRegion(QStringLiteral("inner"), innerSquare)->Uid();
    const QUuid fixed = scene.AddRegion(QStringLiteral("fixed"), fixedSquare)->Uid();
    struct Case
    {
        const char *Name;
        std::vector<std::pair<QUuid, int>> Regions;
    };
    // The order inside each list matters: where two regions overlap, the earlier one decides. The
    // last case uses an id that is in no scene and must behave like the first case.
    const std::vector<Case> cases = {
        {"one interpolating region", {{inner, RegionTypeLimit}}},
        {"a fixed-value region before the interpolating one", {{fixed, RegionTypeFixed}, {inner, RegionTypeLimit}}},
        {"a blanking region before the interpolating one", {{fixed, RegionTypeBlank}, {inner, RegionTypeLimit}}},
        {"a region that is gone is dropped", {{QUuid::createUuid(), RegionTypeFixed}, {inner, RegionTypeLimit}}},
    };
    for (const Case &c : cases) {
        auto s = Settings(QStringLiteral("regions.grd"));
        s->UseRegionConstraints = true;
        for (const auto &[id, type] : c.Regions)
            s->AddRegionConstraint(id, QStringLiteral("r"), type, 5);
        ExecuteInterpolation(*s);
        int known = 0;
        // Each comparison adds 0 or 1, which counts the constraints whose region exists in the
        // scene. In the last case two were added and one is known, so the run must have taken the
        // other off the settings' own list.
        for (const auto &r : c.Regions)
            known += r.first == inner || r.first == fixed;
        EXPECT_EQ(int(s->RegionList().size()), known) << c.Name;
        TGrid g(s->FileName);
        const bool firstIsFixed = c.Regions.front().first == fixed;
        for (int j = 0; j < g.NumNodesY(); ++j)
            for (int i = 0; i < g.NumNodesX(); ++i) {
                const double x = g.CellMidX(i), y = g.CellMidY(j), v = g.GetValue(i, j);
                const bool inInner = x > 95 && x < 205 && y > 95 && y < 205;
                const bool inFixed = x > 145 && x < 305 && y > 145 && y < 255;
                // Tested before the interpolating region because the earlier constraint wins. Node
                // (150, 150) lies in both squares and must still hold 5, or be blank, when the
                // other region comes first.
                if (firstIsFixed && inFixed) {
                    if (c.Regions.front().second == RegionTypeFixed)
                        EXPECT_EQ(v, 5) << c.Name << " " << x << "," << y;
                    else
                        EXPECT_TRUE(g.IsBlankValue(v)) << c.Name << " " << x << "," << y;
                } else if (inInner) {
                    EXPECT_FALSE(g.IsBlankValue(v)) << c.Name << " " << x << "," << y;
                    EXPECT_NE(v, 5) << c.Name;
                } else {
                    // As soon as an interpolating region is in use, nodes outside all regions stay
                    // blank even though there are sample points around them.
                    EXPECT_TRUE(g.IsBlankValue(v)) << c.Name << " " << x << "," << y;
                }
            }
    }
}

TEST_F(InterpolationRunsTest, InsideAnInterpolatingRegionOnlyItsOwnPointsCount)
{
    scenetest::SceneOnGlobal scene(Global.get());
    TqmCoords square;
    Square(square, 100, 100, 200, 200);
    const QUuid id = scene.AddRegion(QStringLiteral("own"), square)->Uid();
    for (TekInterpolationType type : {TekInterpolationType::it2DIDW, TekInterpolationType::it2DNN}) {
        auto s = Settings(QStringLiteral("own.grd"), 0);
        s->InterpolationType = type;
        // The node at (190, 150) is 80 away from the inner point and 15 from the outer one. The
        // fixture's radius of 60 would miss the inner point, while 500 reaches both, so distance
        // cannot be what excludes the outer one.
        s->SearchRadX = s->SearchRadY = 500;
        // Inside the region only far from the node at (190,150); outside it
        // a point right next to that node.
        s->Coords()->AddNew(110, 150, 0, 1);
        s->Coords()->AddNew(205, 150, 0, 1000);
        // A region with no point of its own.
        s->UseRegionConstraints = true;
        s->AddRegionConstraint(id, QStringLiteral("r"), RegionTypeLimit, 0);
        ExecuteInterpolation(*s);
        TGrid g(s->FileName);
        const double v = g.GetValue(19, 15);
        ASSERT_EQ(g.CellMidX(19), 190);
        // With a single contributing point its weight cancels out, so the inverse distance result
        // is exactly 1. Nearest neighbour takes the closest point of all, the one with 1000
        // outside the region.
        if (type == TekInterpolationType::it2DIDW)
            EXPECT_EQ(v, 1) << "the point outside the region must not weigh in";
        else
            EXPECT_EQ(v, 1000) << "nearest neighbour does not filter by region";
    }
}

TEST_F(InterpolationRunsTest, RegionConstraintsWithoutRegionsAreRefused)
{
    auto s = Settings(QStringLiteral("noregions.grd"));
    s->UseRegionConstraints = true;
    // A random id matches no region, which leaves the run with constraints switched on and nothing
    // to constrain by. It must throw before a result file appears.
    s->AddRegionConstraint(QUuid::createUuid(), QStringLiteral("r"), RegionTypeLimit, 0);
    EXPECT_THROW(ExecuteInterpolation(*s), kv::EKvError);
    EXPECT_FALSE(QFile::exists(s->FileName)) << "never the whole grid when its regions cannot be read";
}

TEST_F(InterpolationRunsTest, AStoppedRunAsksAndTheSideCarIsWrittenEitherWay)
{
    for (TModalResult answer : {TModalResult::mrNo, TModalResult::mrYes}) {
        // Each answer gets its own file name; otherwise a file left by one pass could satisfy or
        // spoil the existence checks of the other.
        auto s = Settings(answer == TModalResult::mrNo ? QStringLiteral("stopNo.grd") : QStringLiteral("stopYes.grd"));
        // The region lookup presses Stop while the run prepares.
        scenetest::SceneOnGlobal scene(Global.get());
        TqmCoords all;
        // The square covers the whole grid with room to spare, so blank nodes in the saved file
        // come from the stop and not from lying outside the region.
        Square(all, -100, -100, 500, 500);
        auto *region = new TStoppingRegion(scene.Scene.get(), QStringLiteral("all"), all);
        region->Settings = s.get();
        scene.RootObject->AddChild(region);
        const QUuid id = region->Uid();
        s->UseRegionConstraints = true;
        s->AddRegionConstraint(id, QStringLiteral("all"), RegionTypeLimit, 0);
        // Supplies the reply to the question and records its text, so it has to exist before the
        // run starts.
        kvtest::TAnswers answers(answer);
        auto algorithm = CreateInterpolator(s.get());
        int stops = 0;
        algorithm->OnInterpolationStop = [&](TekKvInterpolator *) { ++stops; };
        ExecuteInterpolation(*s, algorithm.get());
        ASSERT_EQ(answers.Texts.size(), 1);
        EXPECT_EQ(answers.Texts.front(),
                  "The result grid has not been finished. Do you want to save the result grid anyway?");
        // The stop callback also belongs to an interrupted run and fires once, whichever answer
        // was given.
        EXPECT_EQ(stops, 1);
        EXPECT_TRUE(QFile::exists(GetInterpolationSettingsFileName(s->FileName)));
        EXPECT_EQ(QFile::exists(s->FileName), answer == TModalResult::mrYes);
        if (answer == TModalResult::mrYes) {
            TGrid g(s->FileName);
            EXPECT_TRUE(g.NodeIsBlank(20, 15)) << "no node was estimated";
        }
    }
}

TEST_F(InterpolationRunsTest, ObjectModeNeedsTheResultObjects)
{
    auto s = Settings(QStringLiteral("object.grd"));
    s->InterpolationMode = TekInterpolationMode::imObject;
    s->ObjectName = QStringLiteral("Top surface");
    // Written out as try and catch because the class name carried by the exception is checked as
    // well. Without result objects, object mode cannot deliver its grid anywhere.
    try {
        ExecuteInterpolation(*s);
        FAIL() << "a run in object mode without surfaces must fail";
    } catch (const EClassNotRegistered &e) {
        EXPECT_EQ(e.ClassName(), "TekKvSurface");
    }
    auto objects = std::make_shared<FakeResultObjects>();
    SetInterpolationResultObjects(objects);
    ExecuteInterpolation(*s);
    EXPECT_EQ(objects->Updates2D, 1);
    // Both changes come from FakeResultObjects::Update2D, which shows that the run passes on the
    // caller's settings and not a copy.
    EXPECT_EQ(s->DestinationMode, TekInterpolationDest::idReplace);
    EXPECT_EQ(s->ReplaceName, "Top surface");
    // The next run replaces the object; a missing object means no run at all.
    QFile::remove(s->FileName);
    // TargetFile is set so that the name alone decides: the settings now ask for "Top surface",
    // the fake knows "Other", and ReplaceTargetGrid returns null. The earlier result was removed
    // first, so a file found afterwards could only come from this run.
    objects->TargetFile = Temp.filePath("absent.grd");
    objects->TargetName = QStringLiteral("Other");
    ExecuteInterpolation(*s);
    EXPECT_FALSE(QFile::exists(s->FileName));
    EXPECT_EQ(objects->Updates2D, 1);
}

TEST(InterpolationPartialGeometry, StartsOneNodeBeforeTheExtentButNeverBeforeTheGrid)
{
    TGrid g;
    g.InitGrid(0, 0, 0, 400, 300, 0, 41, 31, 1, true, TGridValueType::gvtDouble);
    struct Case
    {
        const char *Name;
        TqmExtent Extent;
        double MinX, MaxX, MinY, MaxY;
        int NX, NY;
    };
    // In the first case 100.5 falls at node 10 and the start steps back to node 9, so MinX is 90.
    // The end 180.2 gives node 18, so MaxX is 180 and there are 18 - 9 + 1 = 10 columns. The other
    // cases clip: -80 starts at 0, and 999 ends at 400, leaving the columns 37 to 40.
    const std::vector<Case> cases = {
        {"inside", TqmExtent(100.5, 180.2, 50.3, 120.7), 90, 180, 40, 120, 10, 9},
        {"at the first column and row", TqmExtent(0, 60, 0, 30), 0, 60, 0, 30, 7, 4},
        {"left of the grid", TqmExtent(-80, 20, 290, 900), 0, 20, 280, 300, 3, 3},
        {"beyond the last column", TqmExtent(380, 999, 100, 110), 370, 400, 90, 110, 4, 3},
    };
    for (const Case &c : cases) {
        const TekPartialGridGeometry p = GetPartialGridGeometry(g, c.Extent);
        EXPECT_EQ(p.MinX, c.MinX) << c.Name;
        EXPECT_EQ(p.MaxX, c.MaxX) << c.Name;
        EXPECT_EQ(p.MinY, c.MinY) << c.Name;
        EXPECT_EQ(p.MaxY, c.MaxY) << c.Name;
        EXPECT_EQ(p.NumNodesX, c.NX) << c.Name;
        EXPECT_EQ(p.NumNodesY, c.NY) << c.Name;
    }
}

// A partial run writes the sub-grid into the existing file: in place, by
// rewriting the whole file, or not at all (with an error) for a format that
// cannot be written.
TEST_F(InterpolationRunsTest, PartialUpdateOfEveryFormat)
{
    // The values of a full run over the same grid.
    auto full = Settings(QStringLiteral("full.grd"));
    ExecuteInterpolation(*full);
    TGrid reference(full->FileName);

    struct Case
    {
        const char *Name;
        QString File;
        std::function<void(TGrid &, const QString &)> Write;
        bool Refused;
        // Relative to the expected value. The text formats may lose digits when written, while 0
        // demands the exact value.
        double Tolerance;
    };
    const std::vector<Case> cases = {
        {"Surfer 7 binary", "p7.grd", [](TGrid &g, const QString &f) { g.SaveSurferBinary7(f); }, false, 0},
        {"Surfer ASCII", "pa.grd", [](TGrid &g, const QString &f) { g.SaveSurferASCII(f); }, false, 1e-5},
        {"Arc ASCII", "arc.asc", [](TGrid &g, const QString &f) { g.SaveArcASCII(f); }, false, 1e-5},
        {"Surfer 6 binary", "p6.grd",
         [](TGrid &g, const QString &f) {
             gridgdal::TRaster r;
             r.NX = g.NumNodesX();
             r.NY = g.NumNodesY();
             // The geotransform refers to the outer corner of the top left cell, not to its
             // centre. Nodes from 0 to 400 and 0 to 300 with spacing 10 therefore start at x = -5
             // and y = 305, and the negative row height makes the rows run from north to south.
             r.GT[0] = -5;
             r.GT[1] = 10;
             r.GT[3] = 305;
             r.GT[5] = -10;
             r.Values.assign(std::size_t(r.NX * r.NY), -3);
             gridgdal::Write("GSBG", f, r, GDT_Float32);
         },
         true, 0},
    };
    for (const Case &c : cases) {
        TGrid old;
        old.InitGrid(0, 0, 0, 400, 300, 0, 41, 31, 1, true, TGridValueType::gvtDouble);
        for (int j = 0; j < 31; ++j)
            for (int i = 0; i < 41; ++i)
                old.SetValue(i, j, -3);
        const QString file = Temp.filePath(c.File);
        c.Write(old, file);
        const QByteArray before = ReadAll(file);
        auto objects = std::make_shared<FakeResultObjects>();
        objects->TargetFile = file;
        SetInterpolationResultObjects(objects);
        auto s = Settings(c.File);
        s->DestinationMode = TekInterpolationDest::idReplace;
        s->ReplaceName = QStringLiteral("Top");
        s->PartialUpdate = true;
        // The same extent as the "inside" case of the geometry test, which gives x 90 to 180 and y
        // 40 to 120. These are the columns 9 to 18 and rows 4 to 12 used for inSub below.
        s->PartialExtent = TqmExtent(100.5, 180.2, 50.3, 120.7);
        if (c.Refused) {
            EXPECT_THROW(ExecuteInterpolation(*s), EGridError) << c.Name;
            EXPECT_EQ(ReadAll(file), before) << c.Name << ": a refused file stays as it was";
            continue;
        }
        ExecuteInterpolation(*s);
        TGrid after(file);
        // A rewrite must keep the size of the whole grid and not shrink the file to the sub-grid.
        // Asserted, since the loops below index by the full size.
        ASSERT_EQ(after.NumNodesX(), 41) << c.Name;
        ASSERT_EQ(after.NumNodesY(), 31) << c.Name;
        for (int j = 0; j < 31; ++j)
            for (int i = 0; i < 41; ++i) {
                const bool inSub = i >= 9 && i <= 18 && j >= 4 && j <= 12;
                // Inside the sub-grid the values must equal those of the full run, so the partial
                // run has to use points beyond its own extent too. Outside it the old -3 must
                // survive.
                const double expected = inSub ? reference.GetValue(i, j) : -3;
                EXPECT_NEAR(after.GetValue(i, j), expected, c.Tolerance * std::abs(expected))
                    << c.Name << " node " << i << "," << j;
            }
    }
}

TEST_F(InterpolationRunsTest, PartialUpdateAtTheFirstColumnWritesColumnZero)
{
    auto full = Settings(QStringLiteral("full0.grd"));
    ExecuteInterpolation(*full);
    TGrid reference(full->FileName);
    TGrid old;
    old.InitGrid(0, 0, 0, 400, 300, 0, 41, 31, 1, true, TGridValueType::gvtDouble);
    for (int j = 0; j < 31; ++j)
        for (int i = 0; i < 41; ++i)
            old.SetValue(i, j, -3);
    const QString file = Temp.filePath("first.grd");
    old.SaveSurferBinary7(file);
    // Taken before the run: updating a part of this binary file must not make it longer or
    // shorter.
    const qint64 size = QFileInfo(file).size();
    auto objects = std::make_shared<FakeResultObjects>();
    objects->TargetFile = file;
    SetInterpolationResultObjects(objects);
    auto s = Settings(QStringLiteral("first.grd"));
    s->DestinationMode = TekInterpolationDest::idReplace;
    s->ReplaceName = QStringLiteral("Top");
    s->PartialUpdate = true;
    // The start cannot step back past column 0. The end, 25, lies halfway between nodes 2 and 3,
    // and node 3 is included, so the sub-grid is the 4 by 4 nodes with indices 0 to 3.
    s->PartialExtent = TqmExtent(0, 25, 0, 25);
    ExecuteInterpolation(*s);
    EXPECT_EQ(QFileInfo(file).size(), size);
    TGrid after(file);
    for (int j = 0; j < 31; ++j)
        for (int i = 0; i < 41; ++i) {
            const bool inSub = i <= 3 && j <= 3;
            EXPECT_EQ(after.GetValue(i, j), inSub ? reference.GetValue(i, j) : -3) << i << "," << j;
        }
}

TEST_F(InterpolationRunsTest, LocalRunRefusesNewObjectsAndReportsFailures)
{
    {
        auto s = Settings(QStringLiteral("local.grd"));
        kvtest::TAnswers answers(TModalResult::mrOk);
        // The fixture's settings ask for a new object, which a local run does not accept. It shows
        // a message and returns false instead of throwing, and neither the grid nor the side-car
        // is created.
        EXPECT_FALSE(ExecuteInterpolationLocal(*s));
        ASSERT_EQ(answers.Texts.size(), 1);
        EXPECT_EQ(answers.Texts.front(),
                  QStringLiteral("Automatic local interpolation is valid only when updating existing object\r"
                                 "Run interpolation wizard from Object Manager to configure or turn off automatic "
                                 "interpolation"));
        EXPECT_FALSE(QFile::exists(s->FileName));
        EXPECT_FALSE(QFile::exists(GetInterpolationSettingsFileName(s->FileName)));
    }
    {
        // A failing local run (a file that cannot be updated) is reported and
        // writes no side-car.
        const QString file = Temp.filePath("local6.grd");
        gridgdal::TRaster r;
        r.NX = 41;
        r.NY = 31;
        r.GT[0] = -5;
        r.GT[1] = 10;
        r.GT[3] = 305;
        r.GT[5] = -10;
        r.Values.assign(41 * 31, 1);
        gridgdal::Write("GSBG", file, r, GDT_Float32);
        auto objects = std::make_shared<FakeResultObjects>();
        objects->TargetFile = file;
        SetInterpolationResultObjects(objects);
        auto s = Settings(QStringLiteral("local6.grd"));
        s->DestinationMode = TekInterpolationDest::idReplace;
        s->ReplaceName = QStringLiteral("Top");
        s->PartialUpdate = true;
        s->PartialExtent = TqmExtent(100, 150, 100, 150);
        kvtest::TAnswers answers(TModalResult::mrOk);
        // The same kind of file makes ExecuteInterpolation throw in PartialUpdateOfEveryFormat.
        // Here the failure is turned into one message and a false result.
        EXPECT_FALSE(ExecuteInterpolationLocal(*s));
        ASSERT_EQ(answers.Texts.size(), 1);
        EXPECT_TRUE(
            answers.Texts.front().startsWith("An error occurred while performing automatic local interpolation"));
        EXPECT_FALSE(QFile::exists(GetInterpolationSettingsFileName(file)));
    }
    {
        auto s = Settings(QStringLiteral("krig.grd"));
        s->InterpolationType = TekInterpolationType::it2DKriging;
        // This type is already refused when the algorithm is created, before any run or file is
        // involved.
        EXPECT_THROW(CreateInterpolator(s.get()), kv::EKvError);
    }
}

TEST_F(InterpolationRunsTest, TheGridDoesNotDependOnTheNumberOfThreads)
{
    QByteArray first;
    for (int threads : {1, 3, 7}) {
        SetInterpolationThreadCount(threads);
        auto s = Settings(QStringLiteral("threads%1.grd").arg(threads), 3000);
        // With 3000 points, roughly 250 fall within the radius of 60 around an inner node, far
        // more than this limit. The choice of points therefore matters, and it must come out the
        // same for each thread count.
        s->IDWMaxCount = 7;
        ExecuteInterpolation(*s);
        const QByteArray bytes = ReadAll(s->FileName);
        // An unreadable file would leave first empty, and the next pass would become the baseline
        // instead of being compared.
        ASSERT_FALSE(bytes.isEmpty());
        if (first.isEmpty())
            first = bytes;
        else
            EXPECT_EQ(bytes, first) << threads << " threads";
    }
}

// A 3D run writes a GRD3 file whose nodes are the estimates of the list form
// over an octree of the points; the margin points are left out.
TEST_F(InterpolationRunsTest, ThreeDRunsWriteGrd3AndLeaveTheMarginOut)
{
    for (TekInterpolationType type : {TekInterpolationType::it3DIDW, TekInterpolationType::it3DNN}) {
        TekKalvoraInterpolation s(Temp.path());
        s.InterpolationMode = TekInterpolationMode::imToolbox;
        s.InterpolationType = type;
        // The third pair is the z range. The spacing is again 10 in each direction: 100 / 10, 80 /
        // 8 and 50 / 5.
        s.GridExtent = TqmExtent(0, 100, 0, 80, -50, 0);
        s.GridNumNodesX = 11;
        s.GridNumNodesY = 9;
        s.GridNumNodesZ = 6;
        s.SearchRadX = s.SearchRadY = 30;
        s.SearchRadZ = 15;
        s.IDWQuadrantCount = 2;
        s.FileName = Temp.filePath("cube.grd3");
        std::mt19937_64 rng(11);
        std::uniform_real_distribution<double> u(0, 1);
        for (int i = 0; i < 600; ++i)
            s.Coords()->AddNew(u(rng) * 100, u(rng) * 80, -50 * u(rng), 100 * u(rng));
        TqmCoords margin;
        // The margin points share the volume of the normal ones but carry 1e6, while normal values
        // stay below 100. A margin point that slipped in with more than a thousandth of the weight
        // would lift a node above 1000.
        for (int i = 0; i < 50; ++i)
            margin.AddNew(u(rng) * 100, u(rng) * 80, -50 * u(rng), 1e6);
        s.AddNewCoordsMargin(&margin);
        ExecuteInterpolation(s);
        TGrid g(s.FileName);
        ASSERT_EQ(g.GridFileFormat(), TGridFileFormat::gffGRD3Binary);
        ASSERT_EQ(g.NumNodesZ(), 6);
        // One unit larger than the grid on each side, so points at the very edge of the volume
        // still fall inside the tree. The tree is built from Coords() alone, without the margin.
        TqmExtent e(-1, 101, -1, 81, -51, 1);
        TqmOcTree tree;
        tree.BuildTree(&e, s.Coords());
        TekKvInter3DIDW idw(&s, Temp.path());
        TekKvInter3DNN nn(&s, Temp.path());
        // The nearest neighbour class derives from the inverse distance one, so one reference can
        // stand for either and the node loop is shared by both types.
        TekKvInter3DIDW &algorithm = type == TekInterpolationType::it3DIDW ? idw : nn;
        TqmCoords use(false);
        TqmExtent box;
        int estimated = 0;
        for (int k = 0; k < 6; ++k)
            for (int j = 0; j < 9; ++j)
                for (int i = 0; i < 11; ++i) {
                    const double expected = algorithm.GetInterpolatedValue(g.CellMidX(i), g.CellMidY(j), g.CellMidZ(k),
                                                                           NoValue, &use, &box, &tree);
                    const double v = g.GetValue(i, j, k);
                    // A node without an estimate has to be blank in the file, and the numeric
                    // comparisons below make no sense for it.
                    if (expected == NoValue) {
                        EXPECT_TRUE(g.IsBlankValue(v));
                        continue;
                    }
                    ++estimated;
                    // GRD3 results are single-valued.
                    EXPECT_NEAR(v, expected, 1e-5 * std::abs(expected)) << i << "," << j << "," << k;
                    EXPECT_LT(v, 1000) << "3D runs must leave the margin points out";
                }
        // Guards against a pass in which nearly all of the 11 * 9 * 6 = 594 nodes are blank and
        // hardly any value was compared.
        EXPECT_GT(estimated, 100);
    }
}

TEST_F(InterpolationRunsTest, RunsOfTheOwnAlgorithmReportThroughTheSettings)
{
    alignas(8) char itemMemory = 0;
    // There is no real toolbox item behind this pointer. It serves as an identity that the
    // callbacks compare, so nothing may read through it.
    auto *item = reinterpret_cast<TekToolboxItem *>(&itemMemory);
    struct Case
    {
        const char *What;
        TekInterpolationType Type;
        const char *File;
        bool WithItem;
        // The expected callbacks in order. With an item, the 2D run announces hide before saved,
        // and the 3D run has no hide. Without an item just stop remains, though the grid and its
        // side-car are still written.
        QStringList Events;
    } cases[] = {
        {"2D with a toolbox item",
         TekInterpolationType::it2DIDW,
         "a.grd",
         true,
         {QStringLiteral("hide a.grd"), QStringLiteral("saved a.grd"), QStringLiteral("stop")}},
        {"2D nearest neighbour without an item",
         TekInterpolationType::it2DNN,
         "b.grd",
         false,
         {QStringLiteral("stop")}},
        {"3D with a toolbox item",
         TekInterpolationType::it3DIDW,
         "c.grd3",
         true,
         {QStringLiteral("saved c.grd3"), QStringLiteral("stop")}},
    };
    for (const Case &c : cases) {
        auto s = Settings(QString::fromLatin1(c.File), 50);
        s->InterpolationType = c.Type;
        s->GridNumNodesZ = 3;
        s->SourceToolboxItem = c.WithItem ? item : nullptr;
        QStringList events;
        s->OnFileHide = [&](TekToolboxItem *AItem, const QString &AFile) {
            EXPECT_EQ(AItem, item);
            events << QStringLiteral("hide ") + QFileInfo(AFile).fileName();
        };
        s->OnFileSaved = [&](TekToolboxItem *AItem, const QString &AFile) {
            EXPECT_EQ(AItem, item);
            events << QStringLiteral("saved ") + QFileInfo(AFile).fileName();
        };
        s->OnInterpolationStop = [&](TekKvInterpolator *ASender) {
            // The callback must receive the very algorithm the settings hold, and that one must
            // still be reachable through Interpolator() while it runs.
            EXPECT_EQ(ASender, s->Interpolator()) << c.What;
            EXPECT_FALSE(s->IsLocalRun());
            events << QStringLiteral("stop");
        };
        s->Execute();
        EXPECT_EQ(events, c.Events) << c.What;
        EXPECT_TRUE(QFile::exists(s->FileName)) << c.What;
        EXPECT_TRUE(QFile::exists(GetInterpolationSettingsFileName(s->FileName))) << c.What;
    }
}

TEST_F(InterpolationRunsTest, TheLocalRunFlagHoldsOnlyDuringTheLocalRun)
{
    auto s = Settings(QStringLiteral("local.grd"), 50);
    // Runs before the callback is attached, so it leaves no entry in the list. The destination is
    // then switched to replace, because a local run refuses a new one.
    s->Execute();
    s->DestinationMode = TekInterpolationDest::idReplace;
    std::vector<bool> during;
    s->OnInterpolationStop = [&](TekKvInterpolator *) { during.push_back(s->IsLocalRun()); };
    EXPECT_TRUE(s->ExecuteLocal());
    s->Execute();
    // The flag is read from inside the stop callback: true for the local run, and false again for
    // the ordinary run after it, so ExecuteLocal has to reset it when it ends.
    EXPECT_EQ(during, (std::vector<bool>{true, false}));
    EXPECT_FALSE(s->IsLocalRun());
}
