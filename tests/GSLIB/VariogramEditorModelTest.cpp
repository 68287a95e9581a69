// The variogram editor's model on a session: default lags from the points'
// extent, structure edits, keep-values of the model settings, listeners, and
// its gamv and varfit runs against gstat on the Walker Lake sample.
#include "../programs/gslib/GsTestHelpers.h"
#include "kvErrors.h"
#include "kvGSLibPrograms.h"
#include "kvGSLibSession.h"
#include "kvUserQuestion.h"
#include "kvVariogramEditorModel.h"
#include "TestUtils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

class VariogramEditorModel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        TekGSLibProgram::SetProgramFolder(kvtest::binDir());
        FPrev = SetMessageDlgHandler([this](const QString &t, TMsgDlgType, TMsgDlgButtons) {
            FMessages << t;
            return TModalResult::mrOk;
        });
        FSession = std::make_unique<TekGSLibSession>(nullptr, FDir.path());
    }
    void TearDown() override
    {
        SetMessageDlgHandler(FPrev);
        TekGSLibProgram::SetProgramFolder(QString());
    }
    // The Walker Lake samples (x, y, V) as the session's points, written as
    // the editor's data file; the rows kept.
    QString LoadWalkerLake(std::vector<gstest::Point> &APoints)
    {
        const QString sample = kvtest::sharedTestDataDir() + "/real/gslib/walker.dat";
        for (const auto &r : gstest::ReadGeoEasRows(sample))
            if (r.size() >= 4 && r[3] < 1e21) {
                APoints.push_back({r[1], r[2], 0, r[3], 0});
                FSession->CoordAddNew(r[1], r[2], 0, r[3]);
            }
        const QString data = FDir.path() + "/GSLIBData.dat";
        FSession->SaveGslibDataFile(data);
        return data;
    }

    QTemporaryDir FDir;
    std::unique_ptr<TekGSLibSession> FSession;
    TMessageDlgHandler FPrev;
    QStringList FMessages;
};

// Default lags: 30 lags over the diagonal of the points' extent (capped at
// 20000) when every bound is positive; otherwise the settings stay.
TEST_F(VariogramEditorModel, DefaultLagsFromTheExtentOfThePoints)
{
    struct Case
    {
        double X0, Y0, X1, Y1;
        bool Changed;
        double Separation;
    };
    const Case cases[] = {
        {1000, 2000, 4000, 6000, true, 5000.0 / 30},    // diagonal 5000
        {0, 2000, 4000, 6000, false, 0},                // a zero bound
        {-10, 2000, 4000, 6000, false, 0},              // a negative bound
        {1000, 1000, 31000, 41000, true, 20000.0 / 30}, // diagonal 50000, capped
    };
    for (const Case &c : cases) {
        TekGSLibSession s(nullptr, FDir.path());
        const int lags = s.VarioExp()->VarioExpSpecs()->Lags();
        const double sep = s.VarioExp()->VarioExpSpecs()->LagSeparation();
        s.CoordAddNew(c.X0, c.Y0, 0, 1);
        s.CoordAddNew(c.X1, c.Y1, 0, 2);
        TVariogramEditorModel m(QString(), &s);
        const TekVarioExpSpecs *es = s.VarioExp()->VarioExpSpecs();
        const TekVarioModSpecs *ms = s.VarioMod()->VarioModSpecs();
        if (c.Changed) {
            EXPECT_EQ(es->Lags(), 30);
            EXPECT_NEAR(es->LagSeparation(), c.Separation, 1e-9);
            EXPECT_EQ(ms->Lags(), 30);
            EXPECT_NEAR(ms->LagSeparation(), c.Separation, 1e-9);
        } else {
            EXPECT_EQ(es->Lags(), lags);
            EXPECT_EQ(es->LagSeparation(), sep);
        }
    }
}

TEST_F(VariogramEditorModel, RefusesAMissingSessionAndDuplicateListenerKeys)
{
    EXPECT_THROW(TVariogramEditorModel(QString(), nullptr), kv::EKvError);
    TVariogramEditorModel m(QString(), FSession.get());
    m.AddModelUpdatedListener("view", [](TekGSLibSession *&) {});
    EXPECT_THROW(m.AddModelUpdatedListener("view", [](TekGSLibSession *&) {}), kv::EKvError);
    m.RemoveModelUpdatedListener("absent");
    m.RemoveModelUpdatedListener("view");
    EXPECT_NO_THROW(m.AddModelUpdatedListener("view", [](TekGSLibSession *&) {}));
}

// Structures: the short form's default angles and ranges, the power
// structure's range rule, and the model curve after each edit.
TEST_F(VariogramEditorModel, StructureEditsRecalculateTheModelCurve)
{
    TVariogramEditorModel m(QString(), FSession.get());
    int modelNotes = 0;
    m.AddModelUpdatedListener("t", [&](TekGSLibSession *&) { ++modelNotes; });
    m.AddModelStructure(-1, TekVarioStructureType::vstSpherical, 100);
    ASSERT_EQ(m.StructureCount(), 1);
    const TekVarioModStructure *s = m.Structures()->GetItem(0);
    EXPECT_EQ(s->Angle1(), 90);
    EXPECT_EQ(s->HMax(), 2000);
    EXPECT_EQ(s->HVert(), 2000);
    EXPECT_EQ(modelNotes, 1);
    // The curve is vmodel's: the model's own formula at its lags.
    ASSERT_GT(m.VarioMod()->VarioLags()->Count(), 3);
    for (int i = 0; i < m.VarioMod()->VarioLags()->Count(); ++i) {
        const TekVarioLag *l = m.VarioMod()->VarioLags()->GetItem(i);
        EXPECT_NEAR(l->Variance(), m.VarioMod()->Semivariance(l->Lag()), 1e-3) << l->Lag();
    }

    struct Case
    {
        double HMax, HMin, HVert;
        double WantMax, WantMin, WantVert;
    };
    for (const Case &c :
         {Case{5, 3, 3, 0.1, 0.1, 0.1}, Case{1.5, 0.7, 0.3, 1.5, 0.7, 0.3}, Case{-1, 1, 1, 0.1, 0.1, 0.1},
          // 0 and 2 are no power variogram: vmodel and kriging refuse them.
          Case{0, 1, 1, 0.1, 0.1, 0.1}, Case{2, 1, 1, 0.1, 0.1, 0.1}, Case{1.999, 1.999, 1.999, 1.999, 1.999, 1.999}}) {
        m.AddModelStructure(0, TekVarioStructureType::vstPower, 2, 0, 0, 0, c.HMax, c.HMin, c.HVert);
        EXPECT_EQ(s->HMax(), c.WantMax);
        EXPECT_EQ(s->HMin(), c.WantMin);
        EXPECT_EQ(s->HVert(), c.WantVert);
    }
    m.DeleteModelStructure(0);
    EXPECT_EQ(m.StructureCount(), 0);
    EXPECT_EQ(m.VarioMod()->VarioLags()->Count(), 0);
}

TEST_F(VariogramEditorModel, NegativeModelSettingsKeepTheirFields)
{
    TVariogramEditorModel m(QString(), FSession.get());
    TekVarioModSpecs *ms = m.VarioModSpecs();
    ms->SetAzimuth(30);
    ms->SetDip(5);
    ms->SetLagSeparation(250);
    ms->SetLags(12);
    m.SetVarioModSpecs(-9999, -9999, -9999, 10, -9999);
    EXPECT_EQ(ms->Azimuth(), 30);
    EXPECT_EQ(ms->Dip(), 5);
    EXPECT_EQ(ms->LagSeparation(), 250);
    EXPECT_EQ(ms->Lags(), 12);
    EXPECT_EQ(ms->Nugget(), 10);
}

// The preview simulation: "sgsim.grd" in 2D and "sgsim.grd3" in 3D, the
// grid at half a node size, and a notification only on success.
TEST_F(VariogramEditorModel, PreviewSimulationWritesItsGridAndNotifies)
{
    for (TekGSLibMode mode : {TekGSLibMode::gsli2D, TekGSLibMode::gsli3D}) {
        TekGSLibSession s(nullptr, FDir.path());
        s.SetMode(mode);
        TVariogramEditorModel m(QString(), &s);
        int notes = 0;
        m.AddSimulationUpdatedListener("p", [&](TekGSLibSession *&) { ++notes; });
        m.AddModelStructure(-1, TekVarioStructureType::vstSpherical, 1, 90, 0, 0, 300, 300, 300);
        m.SetSimSpecs(20, 20, 4, 10, 10, 5, false);
        EXPECT_EQ(s.SimSpecs()->GridMinX, 5);
        m.SimCalculate();
        const QString want = FDir.path() + (mode == TekGSLibMode::gsli3D ? "/sgsim.grd3" : "/sgsim.grd");
        EXPECT_EQ(s.SimSpecs()->ResultFileName, want);
        EXPECT_TRUE(QFile::exists(want));
        EXPECT_EQ(notes, 1);
    }
    // A failing program: no notification.
    TekGSLibProgram::SetProgramFolder(FDir.path() + "/no programs here");
    TVariogramEditorModel m(QString(), FSession.get());
    int notes = 0;
    m.AddSimulationUpdatedListener("p", [&](TekGSLibSession *&) { ++notes; });
    m.AddModelStructure(-1, TekVarioStructureType::vstSpherical, 1);
    m.SimCalculate();
    EXPECT_EQ(notes, 0);
}

TEST_F(VariogramEditorModel, ModelFileExportAndImport)
{
    TVariogramEditorModel m(QString(), FSession.get());
    m.AddModelStructure(-1, TekVarioStructureType::vstExponential, 3, 45, 0, 0, 800, 400, 10);
    m.SetVarioModSpecs(-1, -1, -1, 0.5, -1);
    const QString file = FDir.path() + "/model.xml";
    m.ExportVariogramModel(file);
    TekGSLibSession other(nullptr, FDir.path());
    TVariogramEditorModel m2(QString(), &other);
    m2.ImportVariogramModel(file);
    ASSERT_EQ(m2.StructureCount(), 1);
    EXPECT_TRUE(other.VarioMod()->IdenticalTo(FSession->VarioMod()));
    EXPECT_GT(other.VarioMod()->VarioLags()->Count(), 0); // recalculated
    EXPECT_THROW(m2.ImportVariogramModel(FDir.path() + "/missing.xml"), kv::EKvError);
    EXPECT_TRUE(other.VarioMod()->IdenticalTo(FSession->VarioMod()));
}

// The editor's experimental variogram of the Walker Lake sample equals
// gstat's variogram on the same lags. The samples lie on whole metres: the
// lag limits 10.3 k +- 5.15 put no separation on a limit.
TEST_F(VariogramEditorModel, WalkerLakeExperimentalVariogramEqualsGstat)
{
    GS_REQUIRE_R();
    std::vector<gstest::Point> pts;
    const QString data = LoadWalkerLake(pts);
    ASSERT_EQ(pts.size(), 470u);
    TVariogramEditorModel m(data, FSession.get());
    int notes = 0;
    m.AddVariogramUpdatedListener("t", [&](TekGSLibSession *&) { ++notes; });
    m.SetVarioExpSpecs(0, 90, 1000, 0, 90, 1000, 10.3, 5.15, -1e21, 1e21, 10);
    m.ExpCalculate();
    EXPECT_EQ(notes, 1);
    EXPECT_EQ(m.LatestGamvOutFile(), "gamv.out");
    const TekVarioLagList *lags = m.VarioExp()->VarioLags();
    ASSERT_GT(lags->Count(), 5);

    gstest::WritePointsCsv(FDir.path() + "/data.csv", pts);
    QString script = "suppressMessages({library(sp); library(gstat)})\n"
                     "d <- read.csv('data.csv'); coordinates(d) <- ~x+y\n"
                     "v <- variogram(v~1, d, boundaries=c(0, 10.3 * (0:11) + 5.15))\n"
                     "write.csv(data.frame(np=v$np, dist=v$dist, gamma=v$gamma), 'r.csv', row.names=FALSE)\n";
    QString rout;
    ASSERT_EQ(gstest::RunR(FDir.path(), script, &rout), 0) << rout.toStdString();
    const auto r = gstest::ReadCsv(FDir.path() + "/r.csv");
    std::vector<const TekVarioLag *> ours;
    for (int i = 0; i < lags->Count(); ++i)
        if (lags->GetItem(i)->Lag() > 0)
            ours.push_back(lags->GetItem(i));
    ASSERT_EQ(ours.size(), r.size());
    for (size_t i = 0; i < r.size(); ++i) {
        EXPECT_TRUE(gstest::NearlyEqual(ours[i]->Lag(), r[i][1], 1e-9)) << ours[i]->Lag() << " vs " << r[i][1];
        EXPECT_TRUE(gstest::NearlyEqual(ours[i]->Variance(), r[i][2], 1e-9))
            << ours[i]->Variance() << " vs " << r[i][2];
    }
}

// Fitting a spherical structure with a nugget to the Walker Lake
// experimental variogram gives gstat's fit.variogram parameters (same
// weights, pairs / distance squared, on the same lags) within 2%.
TEST_F(VariogramEditorModel, WalkerLakeFitAgreesWithGstat)
{
    GS_REQUIRE_R();
    std::vector<gstest::Point> pts;
    const QString data = LoadWalkerLake(pts);
    TVariogramEditorModel m(data, FSession.get());
    m.SetVarioExpSpecs(0, 90, 1000, 0, 90, 1000, 10.3, 5.15, -1e21, 1e21, 10);
    m.SetVarioModSpecs(0, 0, 10.3, 10, 10);
    m.AddModelStructure(-1, TekVarioStructureType::vstSpherical, 50000, 0, 0, 0, 40, 40, 40);
    int modelNotes = 0;
    m.AddModelUpdatedListener("t", [&](TekGSLibSession *&) { ++modelNotes; });
    m.ModFitCalculate(); // runs gamv first: no output yet
    EXPECT_EQ(modelNotes, 2) << "the fit recalculates the curve, then notifies again";
    ASSERT_EQ(m.LatestGamvOutFile(), "gamv.out");
    const TekVarioModStructure *s = m.Structures()->GetItem(0);
    const double nugget = m.VarioModSpecs()->Nugget();
    const double cc = s->Contribution();
    const double range = s->HMax();
    ASSERT_GT(range, 0);

    gstest::WritePointsCsv(FDir.path() + "/data.csv", pts);
    QString script = "suppressMessages({library(sp); library(gstat)})\n"
                     "d <- read.csv('data.csv'); coordinates(d) <- ~x+y\n"
                     "v <- variogram(v~1, d, boundaries=c(0, 10.3 * (0:9) + 5.15))\n"
                     "v <- v[v$np >= 10 & v$dist > 0 & v$dist <= 103, ]\n"
                     "f <- fit.variogram(v, vgm(50000, 'Sph', 40, 10), fit.method=7)\n"
                     "write.csv(data.frame(n=f$psill[1], c=f$psill[2], a=f$range[2]), 'r.csv', row.names=FALSE)\n";
    QString rout;
    ASSERT_EQ(gstest::RunR(FDir.path(), script, &rout), 0) << rout.toStdString();
    const auto r = gstest::ReadCsv(FDir.path() + "/r.csv");
    ASSERT_EQ(r.size(), 1u);
    const double sill = r[0][0] + r[0][1];
    EXPECT_NEAR(nugget, r[0][0], 0.02 * sill) << "nugget";
    EXPECT_NEAR(cc, r[0][1], 0.02 * r[0][1]) << "sill contribution";
    EXPECT_NEAR(range, r[0][2], 0.02 * r[0][2]) << "range";
    // The model curve follows the fitted parameters.
    const TekVarioLagList *curve = m.VarioMod()->VarioLags();
    ASSERT_GT(curve->Count(), 2);
    const TekVarioLag *last = curve->GetItem(curve->Count() - 1);
    EXPECT_NEAR(last->Variance(), m.VarioMod()->Semivariance(last->Lag()), 1e-3 * sill);
}

} // namespace
