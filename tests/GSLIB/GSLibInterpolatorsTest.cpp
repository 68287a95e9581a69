// Kriging interpolations: runs in a private folder, results at the
// destination (full, partial, refused), the result objects with their extra
// grids, and the checks before a run.
#include "TestAnswers.h"
#include "TestUtils.h"
#include "kvClassRegistry.h"
#include "kvFormatSettings.h"
#include "kvGSLibInterpolators.h"
#include "kvGSLibPrograms.h"
#include "kvInterpolation.h"
#include "kvInterpolationRuns.h"
#include "kvKalvoraGlobal.h"
#include "qmGrid.h"
#include "qmTypes.h"
#include "qmUtils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// Receives the results of a run and only notes them: how many updates came, and the names of the
// extra grids of the latest 2D one. An empty TargetFile means there is no grid to replace;
// otherwise each request loads a new grid from that file, which the caller then owns.
class RecordingObjects : public IekInterpolationResultObjects
{
public:
    QString TargetFile;
    QStringList Extras;
    int Updates = 0;
    std::unique_ptr<TGrid> ReplaceTargetGrid(bool, const QString &) override
    {
        return TargetFile.isEmpty() ? nullptr : std::make_unique<TGrid>(TargetFile, true);
    }
    void Update2D(TekKalvoraInterpolation &, bool, TGrid &, const std::map<QString, TGrid *> &AExtras) override
    {
        ++Updates;
        // Cleared first so that names from an earlier update do not add up. The map hands them
        // over in sorted order, so a comparison with a fixed list is stable.
        Extras.clear();
        for (const auto &e : AExtras)
            Extras << e.first;
    }
    void Update3D(TekKalvoraInterpolation &, bool, const std::map<QString, TGrid *> &) override { ++Updates; }
};

class KrigingInterpolation : public ::testing::Test
{
protected:
    KrigingInterpolation()
        : Global(std::make_unique<TekKalvoraGlobal>(QStringLiteral("Kalvora3DTest"), Temp.path() + "/global"))
    {
        TekGSLibProgram::SetProgramFolder(kvtest::binDir());
        InstallKrigingInterpolators();
        QDir().mkpath(Work());
        QDir().mkpath(Temp.path() + "/out");
    }
    // The program folder, the interpolator maker and the result objects are set for the whole
    // process, not for this fixture. Without the reset, the next test would run with what this one
    // installed.
    ~KrigingInterpolation() override
    {
        TekGSLibProgram::SetProgramFolder(QString());
        SetKrigingInterpolatorMaker(nullptr);
        SetInterpolationResultObjects(nullptr);
    }
    QString Work() const { return Temp.path() + "/work"; }

    // 2D ordinary kriging over 0..1000 x 0..500 (21 x 11 nodes) with a
    // spherical model; the data lie on nodes so that the estimate there is
    // the datum itself.
    std::unique_ptr<TekKalvoraInterpolation> Settings(bool AModel = true)
    {
        auto s = std::make_unique<TekKalvoraInterpolation>(Work());
        s->InterpolationMode = TekInterpolationMode::imToolbox;
        s->InterpolationType = TekInterpolationType::it2DKriging;
        s->DestinationMode = TekInterpolationDest::idNew;
        // The nodes are 1000 / 20 = 50 apart in X and 500 / 10 = 50 in Y. The data below are drawn
        // as node index times 50 and therefore fall exactly on nodes.
        s->GridExtent = TqmExtent(0, 1000, 0, 500, 0, 10);
        s->GridNumNodesX = 21;
        s->GridNumNodesY = 11;
        s->GridNumNodesZ = 2;
        s->SearchRadX = s->SearchRadY = s->SearchRadZ = 400;
        s->SearchMaxData = 16;
        s->KrigingVariance = true;
        s->FileName = Temp.path() + "/out/Top.grd";
        // The fixed seed gives each call of Settings() the same data. The partial update test
        // depends on this when it compares its nodes with those of a separate full run.
        std::mt19937 gen(1);
        std::uniform_int_distribution<int> ix(0, 20), iy(0, 10);
        for (int i = 0; i < 60; ++i) {
            const double x = ix(gen) * 50.0, y = iy(gen) * 50.0;
            bool twice = false;
            for (const TqmCoord *c : *s->Coords())
                twice = twice || (c->Easting() == x && c->Northing() == y);
            // A place drawn twice is used once, because two data at one location give the kriging
            // system two equal rows and no unique solution. The list can therefore hold fewer than
            // 60 points.
            if (!twice)
                s->Coords()->AddNew(x, y, 0, 20 + std::sin(x / 200.0) * 5 + y / 100);
        }
        if (AModel) {
            // The model rides in the settings' kept kriging node.
            TekGSLibSession model(nullptr, Work());
            auto *st = new TekVarioModStructure();
            st->SetContribution(10);
            st->SetHMax(500);
            st->SetHMin(500);
            model.VarioMod()->Structures()->Add(st);
            QDomElement k2 = s->Kriging2DNode();
            // New elements have to be created by the document that owns the node. A QDomElement is
            // a handle to shared data, so what is saved into k2 ends up in the node itself.
            QDomDocument doc = k2.ownerDocument();
            model.SaveXML(doc, k2);
        }
        return s;
    }

    // Must stay declared before Global, whose construction uses Temp.path(). Members are destroyed
    // in reverse order, so Global also goes while the folder still exists.
    QTemporaryDir Temp;
    std::unique_ptr<TekKalvoraGlobal> Global;
};

// A file that cannot be opened gives an empty array, just as an empty file does.
QByteArray Bytes(const QString &AFile)
{
    QFile f(AFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Hidden entries are included so that a leftover of that kind is noticed too. An empty result
// means an empty folder, or one that does not exist.
QStringList Entries(const QString &AFolder)
{
    return QDir(AFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

} // namespace

TEST_F(KrigingInterpolation, ResultsBesideTheDestinationAndNothingLeftInTheWorkingFolder)
{
    auto s = Settings();
    kvtest::TAnswers answers;
    ExecuteInterpolation(*s);
    ASSERT_TRUE(QFile::exists(s->FileName)) << answers.Texts.join("\n").toStdString();
    ASSERT_TRUE(QFile::exists(GetVarianceFileName(s->FileName)));
    TGrid est(s->FileName), var(GetVarianceFileName(s->FileName));
    // Kriging honours the data: at a datum's node the estimate is the datum
    // and the variance vanishes (no nugget).
    int checked = 0;
    for (const TqmCoord *c : *s->Coords()) {
        // Turns the coordinate back into a node index, for instance 350 / 50 = 7; rounding guards
        // against a quotient just below the whole number.
        const int i = int(std::lround(c->Easting() / 50)), j = int(std::lround(c->Northing() / 50));
        EXPECT_NEAR(est.GetValue(i, j), c->Value(), 1e-4) << c->Easting() << "," << c->Northing();
        EXPECT_NEAR(var.GetValue(i, j), 0, 1e-4);
        ++checked;
    }
    // Makes sure the loop really compared something: of the 60 draws, more than 40 must remain
    // after repeats are dropped.
    EXPECT_GT(checked, 40);
    // Away from the data the variance is positive.
    double maxVar = 0;
    for (int j = 0; j < 11; ++j)
        for (int i = 0; i < 21; ++i)
            if (!var.NodeIsBlank(i, j))
                maxVar = std::max(maxVar, var.GetValue(i, j));
    EXPECT_GT(maxVar, 0.1);
    // The private run folder is gone; only the side-car and results remain.
    EXPECT_EQ(Entries(Work()), QStringList()) << Entries(Work()).join(",").toStdString();
}

TEST_F(KrigingInterpolation, ObjectModeHandsTheVarianceAsExtraGrid)
{
    auto s = Settings();
    s->InterpolationMode = TekInterpolationMode::imObject;
    auto objects = std::make_shared<RecordingObjects>();
    SetInterpolationResultObjects(objects);
    ExecuteInterpolation(*s);
    EXPECT_EQ(objects->Updates, 1);
    // Settings() asks for the kriging variance, and in object mode it arrives as an extra grid
    // under this name.
    EXPECT_EQ(objects->Extras, QStringList({"Variance"}));
    // Without the result objects the run fails, naming the class, and leaves
    // no working files.
    SetInterpolationResultObjects(nullptr);
    EXPECT_THROW(ExecuteInterpolation(*s), EClassNotRegistered);
    EXPECT_EQ(Entries(Work()), QStringList());
}

TEST_F(KrigingInterpolation, FailedRunsLeaveTheDestinationAsItWas)
{
    auto s = Settings();
    kvtest::writeFile(s->FileName, "keep");
    // Results of another run in the shared folder are never taken.
    kvtest::writeFile(Work() + "/~Grid.grd", "stale");
    // The folder does not exist, so the kriging program cannot be started and the run fails after
    // it was accepted.
    TekGSLibProgram::SetProgramFolder(Temp.path() + "/no programs");
    kvtest::TAnswers answers;
    int stops = 0;
    // The interpolator is created here and passed in so that the stop handler can be attached
    // first. The stop event must come exactly once for a failed run as well.
    auto algorithm = CreateInterpolator(s.get());
    algorithm->OnInterpolationStop = [&](TekKvInterpolator *) { ++stops; };
    ExecuteInterpolation(*s, algorithm.get());
    EXPECT_EQ(kvtest::readFile(s->FileName), "keep");
    EXPECT_FALSE(QFile::exists(GetVarianceFileName(s->FileName)));
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(kvtest::readFile(Work() + "/~Grid.grd"), "stale") << "another run's file is not ours to delete";

    // 3D with one node in Z: refused before anything runs.
    s->InterpolationType = TekInterpolationType::it3DKriging;
    s->GridNumNodesZ = 1;
    // The working programs are back in place, so the refusal below can only come from the node
    // count. The texts are cleared because the comparison expects this run's message alone.
    TekGSLibProgram::SetProgramFolder(kvtest::binDir());
    answers.Texts.clear();
    ExecuteInterpolation(*s);
    EXPECT_EQ(answers.Texts,
              QStringList({"Exception error raised, with message : Number of Gridnodes in Z must be larger than 1"}));
    EXPECT_EQ(kvtest::readFile(s->FileName), "keep");
}

TEST_F(KrigingInterpolation, PartialUpdateRewritesOrRefuses)
{
    // A full run on the same data serves as the reference for the nodes rewritten by the partial
    // runs.
    auto full = Settings();
    full->FileName = Temp.path() + "/out/Full.grd";
    ExecuteInterpolation(*full);
    TGrid reference(full->FileName);
    struct Case
    {
        const char *Name;
        QString File;
        bool Arc;
    };
    for (const Case &c :
         {Case{"Arc ASCII", Temp.path() + "/out/P.asc", true}, Case{"Surfer 7", Temp.path() + "/out/P7.grd", false}}) {
        TGrid old;
        old.InitGrid(0, 0, 0, 1000, 500, 0, 21, 11, 1, true, TGridValueType::gvtDouble);
        for (int j = 0; j < 11; ++j)
            for (int i = 0; i < 21; ++i)
                old.SetValue(i, j, -1);
        if (c.Arc)
            old.SaveArcASCII(c.File);
        else
            old.SaveSurferBinary7(c.File);
        auto objects = std::make_shared<RecordingObjects>();
        // The run gets the grid to update from here; with an empty name there would be none.
        objects->TargetFile = c.File;
        SetInterpolationResultObjects(objects);
        auto s = Settings();
        s->FileName = c.File;
        s->DestinationMode = TekInterpolationDest::idReplace;
        s->ReplaceName = QStringLiteral("Top");
        s->PartialUpdate = true;
        // In node units X runs from 6 to 9.6 and Y from 3 to 5.8. The upper ends are taken up to
        // nodes 10 and 6, and the lower ends start one node earlier, at 5 and 2.
        s->PartialExtent = TqmExtent(300, 480, 150, 290);
        s->InterpolationMode = TekInterpolationMode::imToolbox;
        ExecuteInterpolation(*s);
        TGrid after(c.File);
        int changed = 0;
        for (int j = 0; j < 11; ++j)
            for (int i = 0; i < 21; ++i) {
                // Nodes 5..10 in X and 2..6 in Y (one node before the extent).
                const bool inside = i >= 5 && i <= 10 && j >= 2 && j <= 6;
                if (!inside) {
                    EXPECT_EQ(after.GetValue(i, j), -1) << c.Name << " " << i << "," << j;
                    continue;
                }
                // Each node is estimated from the same data as in the full run.
                EXPECT_NEAR(after.GetValue(i, j), reference.GetValue(i, j), 1e-3) << c.Name << " " << i << "," << j;
                ++changed;
            }
        // Six columns times five rows; a smaller count would mean that the loop compared fewer
        // nodes than the extent covers.
        EXPECT_EQ(changed, 30) << c.Name;
    }
    // A format that cannot be written: refused, file untouched, nothing left.
    const QString six = Temp.path() + "/out/P6.grd";
    {
        // The inner block matters: leaving it closes the file and flushes its buffer, so the bytes
        // read as the "before" state are complete.
        QFile f(six);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A Surfer 6 binary header and 2 x 2 nodes.
        QByteArray b("DSBB");
        const qint16 n[2] = {2, 2};
        b.append(reinterpret_cast<const char *>(n), 4);
        const double r[6] = {0, 1000, 0, 500, 0, 1};
        b.append(reinterpret_cast<const char *>(r), 48);
        const float v[4] = {1, 1, 1, 1};
        b.append(reinterpret_cast<const char *>(v), 16);
        f.write(b);
    }
    const QByteArray before = Bytes(six);
    auto objects = std::make_shared<RecordingObjects>();
    objects->TargetFile = six;
    SetInterpolationResultObjects(objects);
    auto s = Settings();
    s->FileName = six;
    s->DestinationMode = TekInterpolationDest::idReplace;
    s->PartialUpdate = true;
    s->PartialExtent = TqmExtent(100, 900, 100, 400);
    // This refusal reaches the caller as an exception, unlike the failed runs above, which return
    // normally.
    EXPECT_THROW(ExecuteInterpolation(*s), kv::EKvError);
    EXPECT_EQ(Bytes(six), before);
    EXPECT_EQ(Entries(Work()), QStringList());
}

TEST_F(KrigingInterpolation, LocalRunNeedsAVariogramModel)
{
    auto s = Settings(false);
    s->DestinationMode = TekInterpolationDest::idReplace;
    kvtest::TAnswers answers;
    // A missing model is reported by the return value and exactly one message, not by an
    // exception, and no result file may appear.
    EXPECT_FALSE(ExecuteInterpolationLocal(*s));
    ASSERT_EQ(answers.Texts.size(), 1);
    EXPECT_TRUE(answers.Texts.front().startsWith("Variogram has not been modelled"));
    EXPECT_FALSE(QFile::exists(s->FileName));
}

TEST_F(KrigingInterpolation, TheSettingsOwnTheirKrigingObjectsAndTheirVariograms)
{
    // Returns -1 when the object is null, is not a GSLIB interpolator or does not have exactly one
    // structure. The contributions used in this test are positive, so -1 cannot be mistaken for
    // one.
    auto contribution = [](TekKvInterpolator *AObject) {
        auto *k = dynamic_cast<TekKvInterpolatorGSLIBBase *>(AObject);
        if (!k || k->Session()->VarioMod()->Structures()->Count() != 1)
            return -1.0;
        return k->Session()->VarioMod()->Structures()->GetItem(0)->Contribution();
    };
    auto s = Settings();
    QDomDocument doc;
    {
        // Written where "," is the decimal separator, read where "." is.
        TScopedDecimalSeparator comma(QLatin1Char(','));
        QDomElement root = doc.createElement(QStringLiteral("Object"));
        doc.appendChild(root);
        auto *st = dynamic_cast<TekKvInterpolatorGSLIBBase *>(s->Inter2DKriging());
        ASSERT_NE(st, nullptr);
        // Settings() stored 10, so finding 12.5 later proves that the live kriging object was
        // saved and not just the node it was loaded from. The fraction also shows whether the
        // decimal separator was handled.
        st->Session()->VarioMod()->Structures()->GetItem(0)->SetContribution(12.5);
        s->SaveXML(doc, root);
    }
    struct Case
    {
        const char *What;
        bool MadeBeforeLoading;
    } cases[] = {{"kriging object made on first use", false}, {"kriging object made before loading", true}};
    for (const Case &c : cases) {
        TekKalvoraInterpolation b(Work());
        // Called for its effect: the first request creates the kriging object. In the other case
        // that happens only after LoadXML(), when contribution() asks for it. Both orders must end
        // with the loaded model.
        if (c.MadeBeforeLoading)
            ASSERT_NE(b.Inter2DKriging(), nullptr);
        b.LoadXML(doc, doc.documentElement());
        EXPECT_EQ(contribution(b.Inter2DKriging()), 12.5) << c.What;
        EXPECT_EQ(contribution(b.Inter3DKriging()), -1.0) << c.What; // no 3D model
        EXPECT_TRUE(b.IdenticalTo(s.get())) << c.What;
    }
    // Copies take the variograms along; another model is not identical.
    TekKalvoraInterpolation copy(Work());
    copy.Assign(s.get());
    EXPECT_EQ(contribution(copy.Inter2DKriging()), 12.5);
    EXPECT_TRUE(copy.IdenticalTo(s.get()));
    // Changes the model of the copy alone. If the two shared one model, s would change along with
    // it and the comparison below would still find them identical.
    dynamic_cast<TekKvInterpolatorGSLIBBase *>(copy.Inter2DKriging())
        ->Session()
        ->VarioMod()
        ->Structures()
        ->GetItem(0)
        ->SetContribution(3);
    EXPECT_FALSE(copy.IdenticalTo(s.get()));
    // Here s already has its own kriging object holding 12.5, so Assign() must replace the model
    // in use, not only the stored settings.
    s->Assign(&copy);
    EXPECT_EQ(contribution(s->Inter2DKriging()), 3);
}

TEST_F(KrigingInterpolation, NormalScoresNeedNoEarlierKrigingRun)
{
    auto s = Settings();
    kvtest::TAnswers answers;
    // These settings are new and no interpolation has run on them, so the transform must be built
    // by this call from the data points alone.
    EXPECT_TRUE(s->ApplyDataTransform(DataTransformNormalScore)) << answers.Texts.join("\n").toStdString();
    EXPECT_EQ(s->DataTransform(), DataTransformNormalScore);
    EXPECT_NE(InterpolationNormalScoreTransform(s.get()), nullptr);
}
