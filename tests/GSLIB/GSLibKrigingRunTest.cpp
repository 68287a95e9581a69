// A kriging run of an interpolation: geometry checks, result files beside
// the destination, extra grids by key, no stale working results.
#include "kvGSLibKrigingRun.h"
#include "kvGSLibPrograms.h"
#include "kvGSLibTransforms.h"
#include "kvUserQuestion.h"
#include "qmGrid.h"
#include "qmTypes.h"
#include "qmUtils.h"
#include "TestUtils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// Plays the caller's side of a run from plain public fields, so a test can change settings, points
// or back-transform between two Execute calls on the same run. What the run reports comes back in
// EstimateSeen, Extras and Stops.
class TestHost : public IKrigingRunHost
{
public:
    TekKrigingRunSettings Settings;
    TqmCoords Points;
    TBackTransCallBack Back;
    QStringList Extras;
    bool EstimateSeen = false;
    int Stops = 0;

    TekKrigingRunSettings KrigingRunSettings() const override { return Settings; }
    const TqmCoords *CoordsAll() const override { return &Points; }
    TBackTransCallBack BackTransRoutine() override { return Back; }
    void ResultsReady(TGrid *AEstimate, const std::map<QString, TGrid *> &AExtras) override
    {
        EstimateSeen = AEstimate != nullptr;
        Extras.clear();
        // Only the keys are kept, not the grid pointers. A std::map iterates in ascending key
        // order, so Extras comes out sorted however the run filled the map.
        for (const auto &e : AExtras)
            Extras << e.first;
    }
    // The count is not reset between runs, so expectations on Stops are totals for the whole test.
    void InterpolationStop() override { ++Stops; }
};

class KrigingRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TekGSLibProgram::SetProgramFolder(kvtest::binDir());
        // Messages are collected and answered with mrOk, so no run waits for a user. The previous
        // handler is kept for TearDown.
        FPrev = SetMessageDlgHandler([this](const QString &t, TMsgDlgType, TMsgDlgButtons) {
            FMessages << t;
            return TModalResult::mrOk;
        });
        FHost.Settings.MaxX = 1000;
        FHost.Settings.MaxY = 500;
        FHost.Settings.GridNumNodesX = 21;
        FHost.Settings.GridNumNodesY = 11;
        FHost.Settings.GridNumNodesZ = 2;
        FHost.Settings.SearchRadX = FHost.Settings.SearchRadY = FHost.Settings.SearchRadZ = 400;
        FHost.Settings.SearchMaxData = 16;
        FHost.Settings.FileName = FDir.path() + "/out/Top.grd";
        // Results go to a subfolder while the session works in FDir itself, which lets the tests
        // tell result files from working files.
        QDir().mkpath(FDir.path() + "/out");
        std::mt19937 gen(1);
        std::uniform_real_distribution<double> u(0, 1000);
        for (int i = 0; i < 80; ++i) {
            // y is halved because the grid is 1000 by 500.
            double x = u(gen), y = u(gen) / 2;
            // The value depends on x alone and stays between 15 and 25, so the expected estimate
            // at a node can be computed directly.
            FHost.Points.AddNew(x, y, 0, 20 + std::sin(x / 200.0) * 5);
        }
        auto *st = new TekVarioModStructure();
        st->SetContribution(10);
        st->SetHMax(500);
        st->SetHMin(500);
        FSession.VarioMod()->Structures()->Add(st);
    }
    void TearDown() override
    {
        // The installed handler captures this fixture, so it must be taken out before the fixture
        // is destroyed.
        SetMessageDlgHandler(FPrev);
        TekGSLibProgram::SetProgramFolder(QString());
    }
    QTemporaryDir FDir;
    // Must stay below FDir: members are initialised in declaration order and this initialiser
    // reads FDir.path(). Destruction runs in reverse, so the session goes before its folder is
    // removed.
    TekGSLibSession FSession{nullptr, FDir.path()};
    TestHost FHost;
    QStringList FMessages;
    TMessageDlgHandler FPrev;
};

TEST_F(KrigingRun, VarianceAndNormalScoreResultFiles)
{
    FHost.Settings.KrigingVariance = true;
    TekGSLibKrigingRun run(&FSession, &FHost);
    ASSERT_TRUE(run.Execute());
    EXPECT_TRUE(QFile::exists(FDir.path() + "/out/Top.grd"));
    EXPECT_TRUE(QFile::exists(FDir.path() + "/out/Top_Variance.grd"));
    EXPECT_EQ(FHost.Extras, QStringList({"Variance"}));
    EXPECT_EQ(FHost.Stops, 1);
    TGrid g(FDir.path() + "/out/Top.grd");
    EXPECT_EQ(g.NumNodesX(), 21);
    // With 21 by 11 nodes over 1000 by 500 the spacing is 50, so node (10, 5) lies at x = 500 and
    // the source function gives about 22.99 there.
    EXPECT_NEAR(g.GetValue(10, 5), 20 + std::sin(500 / 200.0) * 5, 1.0);
    // The working result files are gone.
    EXPECT_FALSE(QFile::exists(FDir.path() + "/~Grid.grd"));
    EXPECT_FALSE(QFile::exists(FDir.path() + "/~Grid_var.grd"));

    TekGSLibNormalScoreDataTransform ns(FDir.path());
    ASSERT_TRUE(ns.ForwardTrans(&FHost.Points));
    // The lambda holds ns by reference, and ns carries the table built by ForwardTrans, so the
    // transform must come first and ns must outlive the second Execute.
    FHost.Back = [&](const QString &in, const QString &out) { ns.BackTrans(in, out); };
    FHost.Settings.DataTransform = TekDataTransformType::TransformNormalScore;
    // Normal scores have unit variance, so the sill drops from 10 to 1 to match the transformed
    // points.
    FSession.VarioMod()->Structures()->GetItem(0)->SetContribution(1.0);
    ASSERT_TRUE(run.Execute());
    for (const char *f : {"Top.grd", "Top_Variance.grd", "Top_025.grd", "Top_975.grd"})
        EXPECT_TRUE(QFile::exists(FDir.path() + "/out/" + f)) << f;
    EXPECT_EQ(FHost.Extras, QStringList({"NSC025", "NSC975", "Variance"}));
}

TEST_F(KrigingRun, RefusedGeometryAndFailedRunsTouchNothing)
{
    FHost.Settings.Is3D = true;
    FHost.Settings.GridNumNodesZ = 1;
    // The content is no grid at all, so a run that wrote to the destination in any way would show
    // up in the later comparison.
    kvtest::writeFile(FHost.Settings.FileName, "keep");
    TekGSLibKrigingRun run(&FSession, &FHost);
    EXPECT_FALSE(run.Execute());
    EXPECT_EQ(FMessages,
              QStringList({"Exception error raised, with message : Number of Gridnodes in Z must be larger than 1"}));
    EXPECT_EQ(FHost.Stops, 0);
    EXPECT_EQ(kvtest::readFile(FHost.Settings.FileName), "keep");

    // A working result left by an earlier run is deleted before the program
    // starts, so a failed run cannot pick it up.
    FHost.Settings.Is3D = false;
    FHost.Settings.GridNumNodesZ = 2;
    kvtest::writeFile(FDir.path() + "/~Grid.grd", "stale");
    TekGSLibProgram::SetProgramFolder(FDir.path() + "/no programs");
    EXPECT_FALSE(run.Execute());
    EXPECT_FALSE(QFile::exists(FDir.path() + "/~Grid.grd"));
    EXPECT_EQ(kvtest::readFile(FHost.Settings.FileName), "keep");
    // The refused geometry added nothing to this count, while a run that got past the checks
    // reports its stop even though the program could not start.
    EXPECT_EQ(FHost.Stops, 1);
    EXPECT_FALSE(FHost.EstimateSeen);
}

// A partial update writes the sub-grid's nodes into the existing
// destination (Surfer 7 in place, Surfer ASCII pasted and saved) and leaves
// the rest; a variance file is updated only when it exists.
TEST_F(KrigingRun, PartialUpdateOfExistingDestinations)
{
    for (const bool ascii : {false, true}) {
        const QString dest = FDir.path() + (ascii ? "/out/P_ascii.grd" : "/out/P.grd");
        TGrid full(TGridValueType::gvtDouble);
        full.InitGrid(0, 0, 0, 1000, 500, 0, 21, 11, 1, true, TGridValueType::gvtDouble);
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 21; ++x)
                full.SetValue(x, y, 0, -1.0);
        if (ascii)
            full.SaveSurferASCII(dest);
        else
            full.SaveSurferBinary7(dest);
        QFile::remove(GetVarianceFileName(dest));
        FHost.Settings.FileName = dest;
        FHost.Settings.KrigingVariance = true;
        FHost.Settings.PartialUpdate = true;
        FHost.Settings.PartialTargetFound = true;
        // Nodes 5..10 in X and 2..6 in Y of the destination.
        FHost.Settings.PartialMinX = 250;
        FHost.Settings.PartialMaxX = 500;
        FHost.Settings.PartialMinY = 100;
        FHost.Settings.PartialMaxY = 300;
        // The node counts have to agree with the bounds at a spacing of 50: (500 - 250) / 50 + 1 =
        // 6 in X and (300 - 100) / 50 + 1 = 5 in Y.
        FHost.Settings.PartialNodesX = 6;
        FHost.Settings.PartialNodesY = 5;
        TekGSLibKrigingRun run(&FSession, &FHost);
        ASSERT_TRUE(run.Execute()) << ascii;
        TGrid g(dest);
        ASSERT_EQ(g.NumNodesX(), 21);
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 21; ++x) {
                const bool inside = x >= 5 && x <= 10 && y >= 2 && y <= 6;
                if (inside)
                    EXPECT_GT(g.GetValue(x, y), 10.0) << x << " " << y << " ascii " << ascii;
                else
                    EXPECT_EQ(g.GetValue(x, y), -1.0) << x << " " << y << " ascii " << ascii;
            }
        EXPECT_FALSE(QFile::exists(GetVarianceFileName(dest)));
        // The variance still reaches the host as an extra grid, although no file was written for
        // it.
        EXPECT_EQ(FHost.Extras, QStringList({"Variance"}));
    }
}

} // namespace
