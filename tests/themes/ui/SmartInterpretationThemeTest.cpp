// Smart interpretation on the point editor's point set: the input selection
// and the hand-over files, the run through the "Smart Interpretation
// Wizard..." with SI_main's points checked against an independent
// computation of its estimator, the delete-or-accept form, cancel and
// failing calculators, and the points kept by saving the edits.
#include "XYZPointsEditFixture.h"

#include "ekThemeControllerFactory.h"
#include "ekThemesWizardFrames.h"
#include "ekThemesLSIDataFileEngines.h"
#include "ekThemesLSIModel.h"
#include "ekThemesLSIWizardView.h"
#include "kvEditor.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraSettings.h"
#include "kvKalvora.h"
#include "kvModalSteps.h"
#include "kvODVModels.h"
#include "kvSurface.h"
#include "qmGrid.h"
#include "kvWizardControl.h"
#include "kvXYZPointsEditorForm.h"
#include "qmHelp.h"

#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace xyzedittest;

namespace {

// A 1D model object that counts as online without a dataset.
class SITestModels : public TekKvODVModels
{
public:
    using TekKvODVModels::TekKvODVModels;
    bool GetOnline() override { return true; }
};

// Models on a grid of 10 m from (499980, 6099980): AColumns x ARows, three
// layers each whose resistivities vary smoothly; ALayers per model (0: 3).
SITestModels *SIAddModels(TekKvObject *ARoot, const QString &AName, int AColumns, int ARows, bool AMixedLayers = false)
{
    auto *m = new SITestModels(ARoot);
    ARoot->AddChild(m);
    m->SetDisplayName(AName);
    // Models are added row by row, so the index of a model is row * AColumns + column. The tests
    // rely on this: in a grid of 10 columns, column 3 of row 4 is model 43.
    for (int j = 0; j < ARows; ++j)
        for (int i = 0; i < AColumns; ++i) {
            auto s = m->CreateStack();
            s->SetIDStr(QStringLiteral("%1_%2").arg(i).arg(j));
            s->SetEasting(499980 + 10.0 * i);
            s->SetNorthing(6099980 + 10.0 * j);
            s->SetElevation(20 + 0.1 * i);
            TekKvCylinderStack *stack = m->AddStack(std::move(s));
            // With AMixedLayers the models alternate like a chessboard: three layers where i + j
            // is even, two where it is odd. Such an object has no common layer count, and the
            // wizard must not offer it.
            const int layers = AMixedLayers && (i + j) % 2 ? 2 : 3;
            for (int l = 0; l < layers; ++l) {
                auto *info = static_cast<TekKvCylinderLayerODVInfo *>(stack->CylinderLayerInfos()->Add(stack));
                info->Top = float(5 * l);
                info->Bottom = float(5 * l + 5);
                // The sine keeps each layer within 2 of 10, 15 or 20, so the values stay between 8
                // and 22 and the logarithm written to the model files is always defined.
                info->Rho = float(10 + 5 * l + 2 * std::sin(0.3 * i + 0.2 * j + l));
            }
        }
    return m;
}

// Reads a hand-over file as lines without their line ends and checks on the way that the file,
// unless empty, closes with CR LF.
QStringList SIFileLines(const QString &AFile)
{
    QFile f(AFile);
    // A file that cannot be opened gives one telling line instead of an empty list, so it can't be
    // mistaken for an empty file and shows up in the failure text.
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("<missing>")};
    const QString all = QString::fromLatin1(f.readAll());
    EXPECT_TRUE(all.isEmpty() || all.endsWith(QLatin1String("\r\n"))) << AFile.toStdString();
    QStringList lines = all.split(QStringLiteral("\r\n"));
    // Splitting text that ends in a line break leaves an empty entry behind it: "1\r\n2\r\n" gives
    // "1", "2" and "". That entry is dropped, and an empty file becomes an empty list.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The calculator's estimator, computed from the hand-over files by Python.
const char *const SIIndependentEstimator = R"PY(
import sys, math
w = sys.argv[1]
std_mode = sys.argv[2] == "True"
depth = sys.argv[3] == "True"
def rows(name):
    out = []
    for line in open(w + name):
        line = line.strip()
        if line:
            out.append([float(v) for v in line.split(";")])
    return out
d_obs = [r[0] for r in rows("d_obs.csv")]
d_std = [r[0] for r in rows("d_std.csv")]
m_obs = rows("M_obs.csv")
m = rows("M.csv")
lim = rows("Limits.csv")
nf = len(m_obs[0]) - 3
every = m_obs + m
scale = []
for f in range(nf):
    vals = [r[2 + f] for r in every]
    mean = sum(vals) / len(vals)
    var = sum(v * v for v in vals) / len(vals) - mean * mean
    scale.append(math.sqrt(var) if var > 1e-24 else 1.0)
k = min(8, len(d_obs))
for j, model in enumerate(m):
    d2 = [(o[0] - model[0]) ** 2 + (o[1] - model[1]) ** 2 for o in m_obs]
    near = sorted(range(len(d_obs)), key=lambda i: (d2[i], i))[:k]
    ws = []
    for i in near:
        f2 = sum(((m_obs[i][2 + f] - model[2 + f]) / scale[f]) ** 2 for f in range(nf))
        if nf:
            f2 /= nf
        ws.append(math.exp(-f2) / (d2[i] + 1e-6))
    sw = sum(ws)
    value = sum(wi * d_obs[i] for wi, i in zip(ws, near)) / sw
    if std_mode:
        spread = sum(wi * (d_obs[i] - value) ** 2 for wi, i in zip(ws, near)) / sw
        sd = math.sqrt(spread + sum(wi * d_std[i] ** 2 for wi, i in zip(ws, near)) / sw)
    else:
        sd = sum(wi * d_std[i] for wi, i in zip(ws, near)) / sw
    z = model[-1] - value if depth else value
    if z < lim[j][0] or z > lim[j][1]:
        continue
    if std_mode and 100 * sd / max(abs(model[-1] - z), 1) > lim[j][2]:
        continue
    print("%.17g %.17g %.17g %.17g" % (model[0], model[1], z, sd))
)PY";

// Looks for the wizard among the application's top-level windows, since the command that opens it
// hands back no pointer. Hidden windows do not count, so null stands for a closed wizard as well
// as for one that was never opened.
TfrmThemesLSIWizardViewPython *SIOpenWizard()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *wizard = qobject_cast<TfrmThemesLSIWizardViewPython *>(w); wizard && wizard->isVisible())
            return wizard;
    return nullptr;
}

// A calculator stand-in: a shell script named SI_main in AFolder.
void SIWriteScript(const QString &AFolder, const QByteArray &ABody)
{
    QDir().mkpath(AFolder);
    const QString file = QDir(AFolder).filePath(QStringLiteral("SI_main"));
    QFile f(file);
    // Truncating lets a test replace the calculator between two runs by writing the script again
    // into the same folder.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("#!/bin/sh\n" + ABody);
    // Closed before anyone runs it: the text might otherwise still sit in the buffer, and Linux
    // refuses to execute a file that is open for writing.
    f.close();
    // Without the owner's execute permission the script could not be started as a program.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Counts the points of one origin and, if asked, tells whether they are all accepted. With no such
// point AAllAccepted becomes true, so it says something only together with the count.
int SICountOrigin(const TekKvXYZPoints *ASet, TThemeOrigin AOrigin, bool *AAllAccepted = nullptr)
{
    int n = 0;
    bool all = true;
    for (int i = 0; i < ASet->PointCount(); ++i)
        if (ASet->Point(i).OriginType == AOrigin) {
            ++n;
            all = all && ASet->Point(i).Accepted;
        }
    if (AAllAccepted)
        *AAllAccepted = all;
    return n;
}

// Shared frame of the wizard tests. googletest builds a new fixture object for each test, so f is
// fresh every time, while the factories, the project settings and the program folder are global
// and have to be set and taken back around each test.
class SmartInterpretationTheme : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip here keeps the test body from running, but TearDown is still called, which is why
        // TearDown must cope with a point set that was never made.
        if (!kvtest::haveProgram("sqlite3"))
            GTEST_SKIP() << "sqlite3 is not installed";
        InstallXYZPointsEditing();
        CreateThemeFactories(*KalvoraGlobal());
        ProjectSettings()->SceneExtent() = TqmExtent(499000, 506000, 6099000, 6105000, -100, 100);
        // The folder in which the calculator SI_main is looked up. Some tests point it at a script
        // of their own; TearDown clears it again because it is static.
        TThemesLSIModel::SetProgramFolder(kvtest::binDir());
    }
    void TearDown() override
    {
        // A session left open ends without saving.
        if (TekKalvoraEditor *e = KalvoraEditor(); e && f.Set && e->Editing()) {
            // The answer has to be in place before StopSession, which asks about the edits while
            // it runs. Events are processed afterwards so that windows closing with the session
            // are done before the factories go.
            f.Answers.SetAnswer(TModalResult::mrNo);
            e->StopSession(f.Set);
            QApplication::processEvents();
        }
        TThemesLSIModel::SetProgramFolder(QString());
        if (TekKalvoraGlobal *g = KalvoraGlobal()) {
            g->SetThemeFactory(nullptr);
            g->SetWaterLevelFactory(nullptr);
            g->SetDrawDownFactory(nullptr);
        }
        ResetProjectSettings();
    }
    // The point set made and named, the editor started on it.
    TfKvYZPointsEditorForm *StartEditor()
    {
        // The set has to be made before a session can start on it. Each failing step returns null,
        // so callers must check the form before they use it. The name Picks turns up later in the
        // captions of the delete and accept forms.
        if (!f.Make())
            return nullptr;
        f.Set->SetDisplayName(QStringLiteral("Picks"));
        TekKalvoraEditor *editor = KalvoraEditor();
        if (!editor->StartSession(f.Set))
            return nullptr;
        return qobject_cast<TfKvYZPointsEditorForm *>(editor->ActiveEditorForm());
    }
    // Opens the wizard from the editor's command.
    TfrmThemesLSIWizardViewPython *OpenWizard(TfKvYZPointsEditorForm *AForm)
    {
        // Null means that the command is missing, that it is disabled, or that no visible wizard
        // came up. Models, terrain and cluster sets a test needs in the wizard's lists are added
        // before this call.
        QAction *a = AForm->Action(QStringLiteral("aThemeLSIWizard"));
        if (!a || !a->isEnabled())
            return nullptr;
        a->trigger();
        QApplication::processEvents();
        return SIOpenWizard();
    }
    // Execute SI from the progress page.
    static void Execute(TfrmThemesLSIWizardViewPython *AWizard)
    {
        // The last page is the progress page, where the Finish button starts the run.
        AWizard->Wizard->SetActivePage(AWizard->Wizard->PageCount() - 1);
        ASSERT_TRUE(AWizard->Wizard->FinishButton()->isEnabled());
        // The click returns only when the run is over, yet timers still fire inside it. The tests
        // that stop a run or end the session halfway depend on both.
        AWizard->Wizard->FinishButton()->click();
        QApplication::processEvents();
    }
    TEditFixture f{false};
};

} // namespace

// Numbers are written with at most 15 significant digits, and exponents without a plus sign or
// leading zeros. 0.1 + 0.2 is 0.30000000000000004 as a double and comes out as 0.3.
TEST(SmartInterpretationNumbers, GeneralNotationWithFifteenDigits)
{
    const std::pair<double, const char *> cases[] = {{12.5, "12.5"},
                                                     {-3.25, "-3.25"},
                                                     {1e-5, "1E-5"},
                                                     {1e20, "1E20"},
                                                     {0.1 + 0.2, "0.3"},
                                                     {std::numeric_limits<double>::max(), "1.79769313486232E308"},
                                                     {-std::numeric_limits<double>::max(), "-1.79769313486232E308"},
                                                     {0, "0"}};
    for (const auto &[value, text] : cases)
        EXPECT_EQ(TDataFileEngines::FormatNumber(value), QString::fromLatin1(text)) << text;
}

TEST_F(SmartInterpretationTheme, InputSelectionAndHandOverFiles)
{
    ASSERT_TRUE(f.Make());
    f.Set->SetDisplayName(QStringLiteral("Picks"));
    // No edit session is started in this test, so the points are loaded explicitly.
    ASSERT_TRUE(f.Set->RefreshData());
    ASSERT_EQ(f.Set->PointCount(), 5);
    // The five points sit at model positions (the first 0.5 m off): all observe and cover.
    SIAddModels(f.Fx.RootObject, QStringLiteral("AEM"), 10, 12);
    TDataFileEngines engine(nullptr);
    // obs receives the indices of the points used and modelsObs the nearest model of each,
    // position by position; all receives the models still to be estimated.
    std::vector<int> obs, modelsObs, all;
    // An empty string means success; a refusal comes back as the message to show.
    EXPECT_EQ(engine.GetConstraintIndices(-1, "AEM", f.Set, 250, 1, {}, 1, obs, modelsObs, all), QString());
    EXPECT_EQ(obs, std::vector<int>({0, 1, 2, 3, 4}));
    // Point (500010, 6100020) is model column 3, row 4.
    EXPECT_EQ(modelsObs[1], 4 * 10 + 3);
    // 120 models less the five that lie next to a point leave 115, and none of those five may
    // appear in the list again.
    EXPECT_EQ(all.size(), 115u);
    for (const int covered : modelsObs)
        EXPECT_EQ(std::count(all.begin(), all.end(), covered), 0) << covered;
    // Every third of the list that remains.
    std::vector<int> thinned;
    EXPECT_EQ(engine.GetConstraintIndices(-1, "AEM", f.Set, 250, 1, {}, 3, obs, modelsObs, thinned), QString());
    // Taking entries 0, 3, 6 and so on up to 114 of the 115 gives 39, so the count is rounded up
    // and the first entry is always kept.
    ASSERT_EQ(thinned.size(), 39u);
    for (size_t i = 0; i < thinned.size(); ++i)
        EXPECT_EQ(thinned[i], all[3 * i]);
    // A model object with one model near a point: one observation is not enough.
    auto *few = new SITestModels(f.Fx.RootObject);
    f.Fx.RootObject->AddChild(few);
    few->SetDisplayName(QStringLiteral("Few"));
    // Adds a model with a single layer; only its position matters for the selection.
    const auto addModel = [few](double AX, double AY) {
        auto s = few->CreateStack();
        s->SetEasting(AX);
        s->SetNorthing(AY);
        TekKvCylinderStack *st = few->AddStack(std::move(s));
        static_cast<TekKvCylinderLayerODVInfo *>(st->CylinderLayerInfos()->Add(st))->Rho = 10;
    };
    addModel(500000, 6100000);
    addModel(600000, 6200000);
    addModel(600010, 6200000);
    // With a radius of 0.9 m only model 0 is near a point, 0.5 m from the first one. The other two
    // models lie more than 100 km away.
    EXPECT_EQ(engine.GetConstraintIndices(-1, "Few", f.Set, 0.9, 1, {}, 1, obs, modelsObs, all),
              QStringLiteral("Not enough input. Please, add more points, and run SI again"));
    // A model exactly on the third point supplies the second observation. Points 0 and 2 now
    // observe models 0 and 3, which leaves models 1 and 2 to be estimated.
    addModel(500020, 6100040);
    EXPECT_EQ(engine.GetConstraintIndices(-1, "Few", f.Set, 0.9, 1, {}, 1, obs, modelsObs, all), QString());
    EXPECT_EQ(obs, std::vector<int>({0, 2}));
    EXPECT_EQ(all, std::vector<int>({1, 2}));
    // Taking every second of the two remaining models leaves a single one, and this is refused as
    // no output.
    EXPECT_EQ(engine.GetConstraintIndices(-1, "Few", f.Set, 0.9, 1, {}, 2, obs, modelsObs, all),
              QStringLiteral("No output. All models already have a point in the close vicinity."));
    // Earlier smart interpretation results are never input.
    for (int i = 0; i < f.Set->PointCount(); ++i)
        f.Set->Point(i).OriginType = TThemeOrigin::porLSIODVModels;
    // With all five points marked as earlier results no observation is left, which gives the same
    // message as having just one.
    EXPECT_EQ(engine.GetConstraintIndices(-1, "AEM", f.Set, 250, 1, {}, 1, obs, modelsObs, all),
              QStringLiteral("Not enough input. Please, add more points, and run SI again"));
    // Set back to manual, or the file part below would have no observations to write.
    for (int i = 0; i < f.Set->PointCount(); ++i)
        f.Set->Point(i).OriginType = TThemeOrigin::porManually;

    // The files: three layers and two (missing) attribute grids make 11 fields; open limits.
    EXPECT_EQ(engine.GetConstraintIndices(-1, "AEM", f.Set, 250, 1, {}, 1, obs, modelsObs, all), QString());
    // The trailing slash is needed because the file names are appended to this text directly.
    const QString w = f.Dir.filePath(QStringLiteral("work/"));
    QDir().mkpath(w);
    QFile::remove(w + "M.csv");
    // Old content is planted in M.csv to show that the writer replaces the file rather than adding
    // to it; the line count of 115 below would be off otherwise.
    ASSERT_TRUE(kvtest::writeFile(w + "M.csv", "stale"));
    // d_obs.csv, d_std.csv and M_obs.csv belong together by line: line n of each describes the
    // same observation. They are therefore written from obs and modelsObs of one and the same
    // selection.
    engine.WritePointData(w + "d_obs.csv", w + "d_std.csv", false, 1.0, f.Set, obs);
    engine.WriteModelData(w + "M_obs.csv", "AEM", modelsObs, {"Grid A", "Grid B"});
    engine.WriteModelData(w + "M.csv", "AEM", all, {"Grid A", "Grid B"});
    engine.WriteLimits(w + "Limits.csv", "AEM", all, QString(), QString(), 50);
    EXPECT_EQ(SIFileLines(w + "d_obs.csv"), QStringList({"10.25", "11.5", "-3", "4", "5"}));
    EXPECT_EQ(SIFileLines(w + "d_std.csv"), QStringList({"1", "1", "1", "1", "1"}));
    const QStringList mobs = SIFileLines(w + "M_obs.csv");
    ASSERT_EQ(mobs.size(), 5);
    const QStringList first = mobs[0].split(';');
    // The fields are easting and northing, then top elevation and log10 of the resistivity for
    // each of the three layers, then the two grids, then the model's elevation: 2 + 6 + 2 + 1 =
    // 11.
    ASSERT_EQ(first.size(), 11);
    // Model (2, 2): elevation 20.2, tops 20.2 / 15.2 / 10.2, log10 of rho in single precision.
    EXPECT_EQ(first[0], "500000");
    EXPECT_EQ(first[1], "6100000");
    EXPECT_NEAR(first[2].toDouble(), 20.2, 1e-12);
    EXPECT_NEAR(first[4].toDouble(), 15.2, 1e-12);
    // Layer 1 of the model in column 2, row 2, computed the way SIAddModels does it. The value
    // stays a float so that the logarithm is taken in single precision, since the written text is
    // compared exactly.
    const float rho = float(10 + 5 * 1 + 2 * std::sin(0.3 * 2 + 0.2 * 2 + 1));
    EXPECT_EQ(first[5], TDataFileEngines::FormatNumber(double(std::log10(rho))));
    // Grids that do not exist still fill their fields, with 0, so the number of fields does not
    // depend on them.
    EXPECT_EQ(first[8], "0");
    EXPECT_EQ(first[9], "0");
    EXPECT_NEAR(first[10].toDouble(), 20.2, 1e-12);
    const QStringList m = SIFileLines(w + "M.csv");
    EXPECT_EQ(m.size(), 115);
    // The open limits are the largest doubles rounded to 15 digits, which is slightly beyond the
    // range of a double. Python reads them as infinities, so the estimator's limit test drops
    // nothing.
    for (const QString &l : SIFileLines(w + "Limits.csv"))
        ASSERT_EQ(l, "-1.79769313486232E308;1.79769313486232E308;50");
    // Depth mode without a terrain model writes no observation file.
    QFile::remove(w + "d_obs.csv");
    // The file of the earlier call was removed just before, so finding none now shows that this
    // call did not write it.
    engine.WritePointData(w + "d_obs.csv", w + "d_std.csv", true, 1.0, f.Set, obs);
    EXPECT_FALSE(QFile::exists(w + "d_obs.csv"));
}

TEST_F(SmartInterpretationTheme, RunFromTheEditorMatchesTheEstimatorAndIsSavedWithTheEdits)
{
    TfKvYZPointsEditorForm *form = StartEditor();
    ASSERT_TRUE(form) << f.Answers.Texts.join('|').toStdString();
    SIAddModels(f.Fx.RootObject, QStringLiteral("AEM"), 10, 12);
    SIAddModels(f.Fx.RootObject, QStringLiteral("Mixed"), 3, 3, true);
    for (const char *n : {"aThemeLSIWizard", "aThemeLSIDelete", "aThemeLSIAccept", "aThemeWLDelete", "aThemeWLAccept",
                          "aThemeDeletePoints"})
        EXPECT_TRUE(form->Action(QString::fromLatin1(n))->isEnabled()) << n;
    TfrmThemesLSIWizardViewPython *wizard = OpenWizard(form);
    ASSERT_TRUE(wizard);
    EXPECT_EQ(wizard->windowTitle(), "Smart Interpretation Wizard");
    // Since the wizard is not modal, triggering its command returns at once and the test can work
    // with the wizard and the editor side by side.
    EXPECT_FALSE(wizard->isModal());
    // Only the object with equal layer counts; without terrain the depth mode is off.
    EXPECT_EQ(wizard->cbbModels->count(), 1);
    EXPECT_EQ(wizard->cbbModels->currentText(), "AEM");
    EXPECT_TRUE(wizard->rbElevationCalcMode->isChecked());
    EXPECT_FALSE(wizard->rbDepthCalcMode->isEnabled());
    EXPECT_EQ(wizard->rbDepthCalcMode->text(), "Depths (Terrain Model is Used to Calculate Point Depths)");
    EXPECT_FALSE(wizard->chkClusters->isEnabled());
    EXPECT_EQ(wizard->seMaxPointModelDist->value(), 250);
    // A second request brings the same wizard forward.
    form->Action(QStringLiteral("aThemeLSIWizard"))->trigger();
    QApplication::processEvents();
    // Compares the pointers: a second wizard would leave two windows writing to the same work
    // folder.
    EXPECT_EQ(SIOpenWizard(), wizard);

    // The fraction is there for the check after reopening, where 312.7 comes back as 312.
    wizard->seMaxPointModelDist->setValue(312.7);
    Execute(wizard);
    const QStringList progress = wizard->ProgressLines();
    const QStringList expected = {"1/5: Delete smart interpretation points in scene extent",
                                  "2/5: Prepare and write data files...",
                                  "3/5: Calculate smart interpretation points...",
                                  "Read 5 observations and 115 models",
                                  "Estimated 115 points",
                                  "4/5: Calculation result: 115 points"};
    // Checked first because the three lines behind the expected ones are read by index.
    ASSERT_GE(progress.size(), expected.size() + 3) << progress.join('\n').toStdString();
    EXPECT_EQ(progress.mid(0, expected.size()), expected) << progress.join('\n').toStdString();
    EXPECT_TRUE(progress[expected.size()].startsWith("5/5: Calculation completed and points added. It took: "));
    EXPECT_EQ(progress[expected.size() + 1], "Calculation Successful");
    // A line of 36 dashes closes a run, so the outcome stands in the line before the last. The
    // test of failing calculators reads it there as size - 2.
    EXPECT_EQ(progress[expected.size() + 2], QString(36, '-'));

    // The inserted points equal the estimator computed from the hand-over files.
    bool accepted = true;
    // Points from a run come in unaccepted, which is what lets a later run replace them.
    ASSERT_EQ(SICountOrigin(f.Set, TThemeOrigin::porLSIODVModels, &accepted), 115);
    EXPECT_FALSE(accepted);
    QString out;
    // The files stay in the work folder after the run, so the script reads the same input as the
    // calculator. Its arguments are the folder, the mode with relative uncertainties and the depth
    // mode. It weights up to eight nearest observations, here all five, by distance and by
    // likeness of the model fields.
    ASSERT_EQ(kvtest::runProgram(QStringLiteral("/usr/bin/python3"),
                                 {"-c", SIIndependentEstimator, TThemesLSIModel::WorkFolder(), "False", "False"}, &out),
              0)
        << out.toStdString();
    // The script prints one line of x, y, z and deviation per model in the order of M.csv, so the
    // k-th inserted point must match the k-th line.
    const QStringList lines = out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 115);
    int k = 0;
    for (int i = 0; i < f.Set->PointCount(); ++i) {
        const TekXYZPoint &p = f.Set->Point(i);
        if (p.OriginType != TThemeOrigin::porLSIODVModels)
            continue;
        const QStringList v = lines[k++].split(' ');
        EXPECT_NEAR(p.Easting, v[0].toDouble(), 1e-6);
        EXPECT_NEAR(p.Northing, v[1].toDouble(), 1e-6);
        // The tolerance grows with the elevation but never falls below 1e-9, so values near zero
        // do not ask for more precision than a double calculation gives.
        EXPECT_NEAR(p.Elevation, v[2].toDouble(), 1e-9 * std::max(1.0, std::fabs(v[2].toDouble())));
        EXPECT_NEAR(p.ElevationSTD, v[3].toDouble(), 1e-9);
    }

    // Relative uncertainties calculated: a second run replaces the unaccepted points.
    wizard->frmInputModels->rbCalc->setChecked(true);
    // The progress list is emptied at the start of each run from here on, so its first line
    // belongs to the run just made.
    wizard->chkAutoCleanProgress->setChecked(true);
    Execute(wizard);
    EXPECT_EQ(wizard->ProgressLines().value(0), "1/5: Delete smart interpretation points in scene extent");
    // Still 115 and not 230: the unaccepted points of the first run were deleted before the new
    // ones were added.
    ASSERT_EQ(SICountOrigin(f.Set, TThemeOrigin::porLSIODVModels), 115)
        << wizard->ProgressLines().join('\n').toStdString();
    // In this mode the deviation is the root of the weighted spread of the observations around the
    // estimate plus the weighted mean of their squared deviations.
    ASSERT_EQ(kvtest::runProgram(QStringLiteral("/usr/bin/python3"),
                                 {"-c", SIIndependentEstimator, TThemesLSIModel::WorkFolder(), "True", "False"}, &out),
              0);
    const QStringList spread = out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(spread.size(), 115);
    double largest = 0;
    k = 0;
    for (int i = 0; i < f.Set->PointCount(); ++i)
        if (f.Set->Point(i).OriginType == TThemeOrigin::porLSIODVModels) {
            const double sd = spread[k++].split(' ')[3].toDouble();
            EXPECT_NEAR(f.Set->Point(i).ElevationSTD, sd, 1e-9);
            largest = std::max(largest, sd);
        }
    // Makes sure the comparison had something to show: with given deviations of 1 the result can
    // exceed 1 only through the spread of the observations.
    EXPECT_GT(largest, 1.0);
    // Closed and opened again: the search radius was stored truncated.
    wizard->Wizard->CancelButton()->click();
    QApplication::processEvents();
    EXPECT_EQ(SIOpenWizard(), nullptr);
    wizard = OpenWizard(form);
    ASSERT_TRUE(wizard);
    EXPECT_EQ(wizard->seMaxPointModelDist->value(), 312);
    wizard->close();
    QApplication::processEvents();

    // Accepted through the form of the editor's command.
    QString caption, button;
    // Both buttons are pressed inside the modal loop, since the trigger below returns only once
    // the form has closed.
    kvtest::OnNextModal<TfrmThemesLSIDeletePoints>([&](TfrmThemesLSIDeletePoints *d) {
        caption = d->windowTitle();
        button = d->bExecute->text();
        d->bExecute->click();
        d->bClose->click();
    });
    // Set before the trigger; the same answer is still in force when the session is stopped
    // further down, so the edits are saved there.
    f.Answers.SetAnswer(TModalResult::mrYes);
    form->Action(QStringLiteral("aThemeLSIAccept"))->trigger();
    QApplication::processEvents();
    EXPECT_EQ(caption, "Accept SI Points: Picks");
    EXPECT_EQ(button, "Accept SI Points");
    ASSERT_EQ(SICountOrigin(f.Set, TThemeOrigin::porLSIODVModels, &accepted), 115);
    EXPECT_TRUE(accepted);

    // Saved with the edits, and read again.
    TekKalvoraEditor *editor = KalvoraEditor();
    ASSERT_TRUE(editor->StopSession(f.Set));
    QApplication::processEvents();
    const QString saved = Sqlite(f.Db, "SELECT count(*) FROM points WHERE origintype = 1 AND accepted = 1;");
    EXPECT_EQ(saved.split('\n', Qt::SkipEmptyParts).last().toInt(), 115) << saved.toStdString();
    // Loading the set again replaces what is in memory, so the count that follows is taken from
    // what was stored.
    ASSERT_TRUE(f.Set->RefreshData());
    EXPECT_EQ(SICountOrigin(f.Set, TThemeOrigin::porLSIODVModels), 115);
}

TEST_F(SmartInterpretationTheme, FailingCancelledAndMissingCalculatorsAddNothing)
{
    TfKvYZPointsEditorForm *form = StartEditor();
    ASSERT_TRUE(form);
    SIAddModels(f.Fx.RootObject, QStringLiteral("AEM"), 10, 12);
    TfrmThemesLSIWizardViewPython *wizard = OpenWizard(form);
    ASSERT_TRUE(wizard);
    // Each run clears the list first, so the checks for a line speak of the latest run and not of
    // an earlier failure.
    wizard->chkAutoCleanProgress->setChecked(true);
    wizard->frmInputModels->rbNoCalc->setChecked(true);
    // The yardstick for the whole test: after every failed or stopped run the point count must be
    // this one.
    const int before = f.Set->PointCount();

    // Arguments as a list: a folder with blanks; the script records them and fails.
    const QString blanks = f.Dir.filePath(QStringLiteral("program folder with blanks"));
    const QString argsFile = f.Dir.filePath(QStringLiteral("args.txt"));
    // Quoting "$@" keeps an argument with blanks in one piece, and each goes on a line of its own,
    // so the recorded file can be compared with the argument list. The exit code 2 makes the run
    // fail.
    SIWriteScript(blanks, "for a in \"$@\"; do echo \"$a\" >> '" + argsFile.toLocal8Bit() + "'; done\nexit 2\n");
    TThemesLSIModel::SetProgramFolder(blanks);
    Execute(wizard);
    QFile argsRead(argsFile);
    ASSERT_TRUE(argsRead.open(QIODevice::ReadOnly));
    const QStringList args = QString::fromLocal8Bit(argsRead.readAll()).split('\n', Qt::SkipEmptyParts);
    // The lists are equal only if no argument was split or joined on its way through the process
    // call.
    EXPECT_EQ(args, TThemesLSIModel::CalculatorArguments(false, false, TThemesLSIModel::WorkFolder()));
    EXPECT_EQ(args.value(0), "--CalculationModeSTD");
    EXPECT_TRUE(args.value(5).endsWith('/'));
    EXPECT_TRUE(wizard->ProgressLines().contains("5/5 : Smart interpretation failed during execution..."));
    EXPECT_EQ(wizard->ProgressLines().value(wizard->ProgressLines().size() - 2), "Calculation Failed");
    EXPECT_EQ(f.Set->PointCount(), before);

    // A stale result of an earlier run is never read as this run's.
    ASSERT_TRUE(kvtest::writeFile(TThemesLSIModel::WorkFolder() + "SI_Points.csv", "ID;X;Y;Z;STD\r\n1;1;2;3;4\r\n"));
    // This script reports success but writes no result. The only result file around is the planted
    // one with a single point, so the run has to end as failed instead of adding that point.
    SIWriteScript(blanks, "exit 0\n");
    Execute(wizard);
    EXPECT_EQ(f.Set->PointCount(), before);
    EXPECT_EQ(wizard->ProgressLines().value(wizard->ProgressLines().size() - 2), "Calculation Failed");

    // No calculator at all.
    TThemesLSIModel::SetProgramFolder(f.Dir.filePath(QStringLiteral("nowhere")));
    // The folder does not exist, so the program cannot even be started; this must end in the same
    // failure line as a bad exit code.
    Execute(wizard);
    EXPECT_TRUE(wizard->ProgressLines().contains("5/5 : Smart interpretation failed during execution..."));
    EXPECT_EQ(f.Set->PointCount(), before);

    // Stop while it runs: the program is killed at once and nothing is added.
    SIWriteScript(blanks, "echo started\nexec sleep 3600\n");
    // In the script above, exec turns the shell into the sleep itself, so killing the started
    // process leaves no sleeping child behind.
    TThemesLSIModel::SetProgramFolder(blanks);
    // Execute does not return while the calculator runs, so the stop has to come from a timer that
    // fires during the run.
    auto *stopper = new QTimer(wizard);
    // Waiting for the script's own output makes sure that the stop hits a running program and not
    // the preparation of its files.
    QObject::connect(stopper, &QTimer::timeout, wizard, [wizard, stopper] {
        if (wizard->ProgressLines().contains("started") && wizard->bStopRun->isEnabled()) {
            // The timer stops before the click, so the button cannot be pressed twice if events
            // are handled during the click.
            stopper->stop();
            wizard->bStopRun->click();
        }
    });
    stopper->start(20);
    QElapsedTimer clock;
    clock.start();
    Execute(wizard);
    EXPECT_LT(clock.elapsed(), 120000 * kvtest::timeFactor()); // the hour's sleep was cut short
    EXPECT_TRUE(wizard->ProgressLines().contains("Smart interpretation cancelled: no points added."))
        << wizard->ProgressLines().join('\n').toStdString();
    EXPECT_EQ(f.Set->PointCount(), before);
    // Once the run is over there is nothing left to stop.
    EXPECT_FALSE(wizard->bStopRun->isEnabled());

    // A removed model object stops the run with a message.
    wizard->cbbModels->setItemText(0, QStringLiteral("Gone"));
    // Just the text in the list was changed, while the model object itself is still there. The run
    // looks its models up by name, so this acts like a removed object.
    Execute(wizard);
    EXPECT_TRUE(wizard->ProgressLines().contains("The 1D model object \"Gone\" does not exist."));
    wizard->cbbModels->setItemText(0, QStringLiteral("AEM"));

    // The edit session ends while the calculator runs: the run stops, the wizard goes once it is over.
    QPointer<TfrmThemesLSIWizardViewPython> guard(wizard);
    // This timer gets no parent because the wizard goes away in this part; it deletes itself once
    // it has done its work.
    auto *ender = new QTimer;
    QObject::connect(ender, &QTimer::timeout, [this, wizard, ender] {
        if (wizard->ProgressLines().contains("started") && wizard->bStopRun->isEnabled()) {
            // Stopped before the session ends, so the handler cannot run a second time with a
            // wizard that no longer exists.
            ender->stop();
            ender->deleteLater();
            f.Answers.SetAnswer(TModalResult::mrNo);
            KalvoraEditor()->StopSession(f.Set);
        }
    });
    // A "started" left over from an earlier run would make the timer end the session before this
    // run has launched its program.
    wizard->lstProgress->clear();
    ender->start(20);
    clock.restart();
    Execute(wizard);
    EXPECT_LT(clock.elapsed(), 120000 * kvtest::timeFactor()); // the hour's sleep was cut short
    EXPECT_EQ(f.Set->PointCount(), before);
    // processEvents alone does not carry out deleteLater requests, so these are sent explicitly
    // before the guard is checked. The QPointer turns null when the wizard is destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(SIOpenWizard(), nullptr);
}

TEST_F(SmartInterpretationTheme, DepthModeTakesDepthsBelowTheTerrainAndDropsPointsOverBlanks)
{
    TfKvYZPointsEditorForm *form = StartEditor();
    ASSERT_TRUE(form);
    SIAddModels(f.Fx.RootObject, QStringLiteral("AEM"), 10, 12);
    // A terrain of 31 x 31 nodes 10 m apart, blank at the fourth point (500030, 6100060).
    auto grid = std::make_unique<TGrid>(TGridValueType::gvtDouble);
    // 30 steps over 300 m give the spacing of 10 m, so node (i, j) lies at (499900 + 10 i, 6099900
    // + 10 j).
    grid->InitGrid(499900, 6099900, 500200, 6100200, 31, 31);
    for (int j = 0; j < 31; ++j)
        for (int i = 0; i < 31; ++i)
            grid->SetValue(i, j, 25 + 0.01 * i + 0.02 * j);
    // Node (13, 16) is at 499900 + 130 = 500030 and 6099900 + 160 = 6100060, right on the fourth
    // point, which therefore has no terrain to measure a depth from.
    grid->SetValueBlank(13, 16, 0);
    auto *terrain = new TekKvSurface(f.Fx.RootObject);
    f.Fx.RootObject->AddChild(terrain);
    terrain->SetDisplayName(QStringLiteral("Terrain"));
    terrain->SetGrid(std::move(grid));
    // The terrain is found by its display name and must be in place before the wizard opens, where
    // it makes the depth mode available.
    ProjectSettings()->SetTerrainModelName(QStringLiteral("Terrain"));

    TfrmThemesLSIWizardViewPython *wizard = OpenWizard(form);
    ASSERT_TRUE(wizard);
    ASSERT_TRUE(wizard->rbDepthCalcMode->isEnabled());
    wizard->rbDepthCalcMode->setChecked(true);
    wizard->frmInputModels->rbNoCalc->setChecked(true);
    wizard->chkAutoCleanProgress->setChecked(true);
    Execute(wizard);
    const QStringList progress = wizard->ProgressLines();
    EXPECT_TRUE(progress.contains("Read 4 observations and 115 models")) << progress.join('\n').toStdString();
    // Depths below the terrain: 25 + 0.01 i + 0.02 j minus the elevation, for the points kept.
    const QStringList dobs = SIFileLines(TThemesLSIModel::WorkFolder() + "d_obs.csv");
    ASSERT_EQ(dobs.size(), 4);
    // The second point (500010, 6100020) is on node (11, 12): 25 + 0.11 + 0.24 - 11.5 = 13.85.
    EXPECT_NEAR(dobs[1].toDouble(), 25 + 0.01 * 11 + 0.02 * 12 - 11.5, 1e-9);
    EXPECT_NEAR(dobs[3].toDouble(), 25 + 0.01 * 14 + 0.02 * 18 - 5, 1e-9);
    // The dropped point must lose its model line too, or the observations after it would be paired
    // with the wrong models.
    EXPECT_EQ(SIFileLines(TThemesLSIModel::WorkFolder() + "M_obs.csv").size(), 4);
    // The points: model elevation minus the estimated depth.
    QString out;
    // With the depth argument set the script subtracts the estimate from the last field of M.csv,
    // the model's elevation.
    ASSERT_EQ(kvtest::runProgram(QStringLiteral("/usr/bin/python3"),
                                 {"-c", SIIndependentEstimator, TThemesLSIModel::WorkFolder(), "False", "True"}, &out),
              0)
        << out.toStdString();
    const QStringList lines = out.split('\n', Qt::SkipEmptyParts);
    // The expected number comes from the script, which leaves out the models whose result falls
    // outside the limits.
    ASSERT_EQ(SICountOrigin(f.Set, TThemeOrigin::porLSIODVModels), int(lines.size()));
    int k = 0;
    for (int i = 0; i < f.Set->PointCount(); ++i)
        if (f.Set->Point(i).OriginType == TThemeOrigin::porLSIODVModels) {
            const QStringList v = lines[k++].split(' ');
            EXPECT_NEAR(f.Set->Point(i).Elevation, v[2].toDouble(), 1e-9);
        }
    // The wizard never outlives its editor.
    f.Answers.SetAnswer(TModalResult::mrNo);
    ASSERT_TRUE(KalvoraEditor()->StopSession(f.Set));
    QApplication::processEvents();
    EXPECT_EQ(SIOpenWizard(), nullptr);
}

TEST_F(SmartInterpretationTheme, DeleteOrAcceptFormsNameTheirOriginAndChangeOnlyThosePoints)
{
    // The callbacks do nothing because the forms in the table are only built and never executed.
    const TOnDeleteLSIPoints del = [](TThemeOrigin, const QString &, const QString &, bool) {};
    const TOnAccept acc = [](const QString &, const QString &, bool, TThemeOrigin, TThemeOrigin) {};
    const struct
    {
        TThemeOrigin Origin;
        bool Delete;
        const char *Caption, *Button;
    } cases[] = {
        {TThemeOrigin::porLSIODVModels, true, "Delete Unaccepted SI Points: Picks", "Delete SI Points"},
        {TThemeOrigin::porWellWaterLevel, true, "Delete Water Levels: Picks", "Delete Unaccepted Water Levels"},
        {TThemeOrigin::porManually, true, "Delete All Points: Picks", "Delete All Points"},
        {TThemeOrigin::porLSIODVModels, false, "Accept SI Points: Picks", "Accept SI Points"},
        {TThemeOrigin::porWellWaterLevel, false, "Accept Water Levels: Picks", "Accept Water Levels"},
    };
    for (const auto &c : cases) {
        // Exactly one of the two callbacks is filled, the other is an empty function; together
        // with the origin this decides the caption and the button text.
        TfrmThemesLSIDeletePoints form(nullptr, c.Origin, {}, {}, QStringLiteral("Picks"),
                                       c.Delete ? del : TOnDeleteLSIPoints(), c.Delete ? TOnAccept() : acc);
        EXPECT_EQ(form.windowTitle(), QString::fromLatin1(c.Caption));
        EXPECT_EQ(form.bExecute->text(), QString::fromLatin1(c.Button));
    }

    // From the editor: the water levels' delete removes only the unaccepted water levels.
    TfKvYZPointsEditorForm *form = StartEditor();
    ASSERT_TRUE(form);
    const int before = f.Set->PointCount();
    // Two unaccepted water levels and, in the next call, an accepted one. Deleting must take the
    // first two and leave the third and the points that were there before.
    f.Set->EditAddThemeAllPoints({500100, 500110}, {6100100, 6100110}, {3, 4}, {}, nullptr,
                                 TThemeOrigin::porWellWaterLevel, false, QString(), QString());
    f.Set->EditAddThemeAllPoints({500120}, {6100120}, {5}, {}, nullptr, TThemeOrigin::porWellWaterLevel, true,
                                 QString(), QString());
    ASSERT_EQ(f.Set->PointCount(), before + 3);
    QString caption;
    kvtest::OnNextModal<TfrmThemesLSIDeletePoints>([&](TfrmThemesLSIDeletePoints *d) {
        caption = d->windowTitle();
        d->bExecute->click();
        d->bClose->click();
    });
    form->Action(QStringLiteral("aThemeWLDelete"))->trigger();
    QApplication::processEvents();
    EXPECT_EQ(caption, "Delete Water Levels: Picks");
    // Of the three added points one is left, so the original points were not touched either.
    EXPECT_EQ(f.Set->PointCount(), before + 1);
    bool accepted = false;
    EXPECT_EQ(SICountOrigin(f.Set, TThemeOrigin::porWellWaterLevel, &accepted), 1);
    EXPECT_TRUE(accepted);
}

// The wizard's route map is clickable: a click on a page's line goes to that
// page, forward and back; "To &Start Page" and "To &Last Page" go to the
// first and the last page, and "&Help" opens the wizard's page of the
// program's help pages.
TEST_F(SmartInterpretationTheme, TheRouteMapAndTheJumpButtonsGoToTheirPagesAndHelpOpensItsPage)
{
    TfKvYZPointsEditorForm *form = StartEditor();
    ASSERT_TRUE(form);
    SIAddModels(f.Fx.RootObject, QStringLiteral("AEM"), 3, 3);
    // The help pages as the program finds them in its folder, the browser a recorder.
    QObject helpOwner;
    TqmHelpIds ids;
    ids.Load(kvtest::binDir());
    InstallHelpKey(&helpOwner, [&ids](int AContext) { OpenHelpAddress(ids.Address(AContext)); });
    QStringList opened;
    // The recorder keeps a reference to the local list, so the former opener is kept here and put
    // back before the test ends. No browser is started.
    const TWebOpener old = SetWebOpener([&opened](const QUrl &AUrl) {
        opened << AUrl.toString();
        return true;
    });
    TfrmThemesLSIWizardViewPython *wizard = OpenWizard(form);
    ASSERT_TRUE(wizard);
    TekWizardControl *w = wizard->Wizard;
    EXPECT_TRUE(w->RouteMapClickable());
    QListWidget *map = w->RouteMap();
    ASSERT_TRUE(map->isEnabled());
    // Requires exactly one line with the title, so a click can't land on a page of the same name
    // by chance.
    const auto click = [map](const QString &ATitle) {
        const QList<QListWidgetItem *> items = map->findItems(ATitle, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << ATitle.toStdString();
        // The item's rectangle is given in coordinates of the viewport, which is why the mouse
        // events go to the viewport and not to the list itself.
        const QPointF at = map->visualItemRect(items[0]).center();
        const QPointF global = map->viewport()->mapToGlobal(at);
        // A click is a press and a release at the same spot. The release names the left button as
        // its cause but lists no button as still held.
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        // sendEvent delivers at once, so the page has already changed when the lambda returns.
        QApplication::sendEvent(map->viewport(), &press);
        QApplication::sendEvent(map->viewport(), &release);
    };
    const auto title = [w] { return w->Title(w->ActivePage()); };
    ASSERT_EQ(title(), QStringLiteral("Welcome"));
    click(QStringLiteral("Profiles"));
    EXPECT_EQ(title(), QStringLiteral("Profiles"));
    click(QStringLiteral("Model Parameters"));
    EXPECT_EQ(title(), QStringLiteral("Model Parameters"));
    click(QStringLiteral("Progress"));
    EXPECT_EQ(title(), QStringLiteral("Progress"));
    w->ToStartButton()->click();
    EXPECT_EQ(title(), QStringLiteral("Welcome"));
    w->ToLastButton()->click();
    EXPECT_EQ(title(), QStringLiteral("Progress"));
    // On the last page there is nothing further to jump to.
    EXPECT_FALSE(w->ToLastButton()->isEnabled());
    ASSERT_FALSE(w->HelpButton()->isHidden());
    w->HelpButton()->click();
    SetWebOpener(old);
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://www.kalvora3d.example/wiki/Smart_Interpretation_Wizard")});
    wizard->Wizard->CancelButton()->click();
    QApplication::processEvents();
}

// The "Calculation Type" page of the wizard opened from the point editor: the
// vertical mode and the uncertainty choices under this wizard's own captions.
TEST_F(SmartInterpretationTheme, CalculationTypePageShowsItsOwnCaptions)
{
    TfKvYZPointsEditorForm *form = StartEditor();
    ASSERT_TRUE(form);
    SIAddModels(f.Fx.RootObject, QStringLiteral("AEM"), 3, 3);
    TfrmThemesLSIWizardViewPython *wizard = OpenWizard(form);
    ASSERT_TRUE(wizard);
    // The texts are compared exactly; the blank at the end of the caption for the relative
    // uncertainty belongs to it.
    const std::pair<QString, QString> captions[] = {
        {wizard->rbElevationCalcMode->text(), QStringLiteral("Elevations")},
        {wizard->rbDepthCalcMode->text(), QStringLiteral("Depths (Terrain Model is Used to Calculate Point Depths)")},
        {wizard->frmInputModels->gbCalculation->title(), QStringLiteral("Calculation Type")},
        {wizard->frmInputModels->rbCalc->text(), QStringLiteral("Advanced w. Relative Uncertainty ")},
        {wizard->frmInputModels->rbNoCalc->text(), QStringLiteral("Smooth (Standard)")},
    };
    for (const auto &[shown, want] : captions)
        EXPECT_EQ(shown, want);
    wizard->Wizard->CancelButton()->click();
    QApplication::processEvents();
}

namespace {

// Marks the models of the named object with their column modulo three.
class SIFakeClusters : public IClusterInterface, public IClusterFactory
{
public:
    void ShowView(QObject *) override {}
    // Notes each call as object name and cluster set id, then marks the models. The clusters are
    // numbered from 0 here, while the progress lines count passes from 1. The number of clusters
    // goes back through AClusterNo.
    void ApplyClustersToModels(const QString &AModels, const QUuid &AClusterGUID, int &AClusterNo) override
    {
        Applied << AModels + "/" + AClusterGUID.toString();
        // i % 10 is the column only for a grid of 10 columns, the size the test below uses.
        if (TekKvODVModels *m = TDataFileEngines::GetODVModels(AModels))
            for (int i = 0; i < m->StackCount(); ++i)
                m->Model(i)->Cluster = (i % 10) % 3;
        AClusterNo = 3;
    }
    std::shared_ptr<IClusterInterface> GetClusterController() override
    {
        // A shared pointer built on an empty owner points to this object without owning it, so
        // letting it go never deletes the object. It stays valid only as long as the test holds
        // its own pointer to the fake.
        return std::shared_ptr<IClusterInterface>(std::shared_ptr<IClusterInterface>(), this);
    }
    QStringList Applied;
};

} // namespace

TEST_F(SmartInterpretationTheme, AClusterSetRunsOncePerCluster)
{
    TfKvYZPointsEditorForm *form = StartEditor();
    ASSERT_TRUE(form);
    SIAddModels(f.Fx.RootObject, QStringLiteral("AEM"), 10, 12);
    auto clusters = std::make_shared<SIFakeClusters>();
    // The factory is global, so it is taken off right after the run, before the checks.
    KalvoraGlobal()->SetClusterFactory(clusters);
    TDataFileEngines engine(nullptr);
    // Engine and model are used directly, without the wizard, so listeners and the receiver of the
    // points are supplied by the test.
    TThemesLSIModel model(&engine);
    QStringList progress;
    QList<bool> completed;
    const QUuid view = QUuid::createUuid();
    // The id under which both listeners are registered stands in for a view.
    model.AddCalculationProgressListener(view, [&](const QString &AValue) { progress << AValue; });
    model.AddCalculationCompleteListener(view, [&](bool AValue) { completed << AValue; });
    TLSIRunParams p;
    p.AClusterGUID = QUuid::createUuid();
    // Models and points are handed over by display name, so these texts must equal the names given
    // above.
    p.AStackDataKey = QStringLiteral("AEM");
    p.APointDataKey = QStringLiteral("Picks");
    std::vector<double> xs;
    // The receiver appends, so the points are complete whether they come in one call or pass by
    // pass. Nothing is inserted into the point set here.
    model.ExecuteSITheme(p, [&](const TArrayOfDouble &AX, const TArrayOfDouble &, const TArrayOfDouble &,
                                const TArrayOfDouble &, const QStringList *, TThemeOrigin AOrigin, bool AAccepted,
                                const QString &, const QString &) {
        EXPECT_EQ(AOrigin, TThemeOrigin::porLSIODVModels);
        EXPECT_FALSE(AAccepted);
        xs.insert(xs.end(), AX.begin(), AX.end());
    });
    KalvoraGlobal()->SetClusterFactory(nullptr);
    // The cluster set is applied once for the whole run and not again for each pass.
    EXPECT_EQ(clusters->Applied, QStringList{"AEM/" + p.AClusterGUID.toString()});
    // Completion is reported once per cluster, so a listener hears it three times in one run.
    EXPECT_EQ(completed, QList<bool>({true, true, true})) << progress.join('\n').toStdString();
    QStringList passes;
    for (const QString &l : progress)
        if (l.startsWith("Running cluster "))
            passes << l;
    EXPECT_EQ(passes, QStringList({"Running cluster 1", "Running cluster 2", "Running cluster 3"}));
    // Every model but the five next to a point gets one point, in the pass of its cluster.
    EXPECT_EQ(xs.size(), 115u);
}

TEST_F(SmartInterpretationTheme, TheWizardAppliesAClusterPointSetByItsSpatialIndexAndRunsEachCluster)
{
    TfKvYZPointsEditorForm *form = StartEditor();
    ASSERT_TRUE(form) << f.Answers.Texts.join('|').toStdString();
    SITestModels *models = SIAddModels(f.Fx.RootObject, QStringLiteral("AEM"), 10, 12);
    // A cluster point set in the "Clusters" group of the models object: a
    // point 0.05 m east of each model, its elevation the model's cluster
    // (column modulo three); a second point 0.08 m north of the first model
    // with another cluster, farther than the first; none near model 7, and one
    // 0.15 m off model 8 (outside the 0.1 m box), so those two stay uncovered.
    auto *group = new TekKvClusterGroup(models);
    models->AddChild(group);
    // A point set in a plain group of that name elsewhere is no cluster result of these models.
    auto *plain = new TekKvObject(f.Fx.RootObject);
    plain->SetSilentDisplayName(QStringLiteral("Clusters"));
    f.Fx.RootObject->AddChild(plain);
    // The list of cluster sets must hold one entry below, which shows that this set was left out.
    auto *stray = new TekKvXYZPoints(plain);
    plain->AddChild(stray);
    stray->SetDisplayName(QStringLiteral("not a cluster result"));
    auto *set = new TekKvXYZPoints(group);
    group->AddChild(set);
    set->SetDisplayName(QStringLiteral("clusters of AEM"));
    std::vector<TekXYZPoint> points;
    std::vector<int> want;
    for (int i = 0; i < models->StackCount(); ++i) {
        const int cluster = (i % 10) % 3;
        // -1 is what an uncovered model is expected to carry after the run.
        want.push_back(i == 7 || i == 8 ? -1 : cluster);
        if (i == 7)
            continue;
        TekXYZPoint p;
        p.Easting = models->Model(i)->Easting() + (i == 8 ? 0.15 : 0.05);
        p.Northing = models->Model(i)->Northing();
        // The elevation of a point in such a set carries the cluster number, here 0, 1 or 2.
        p.Elevation = p.OrigElevation = cluster;
        points.push_back(p);
        // Two points fall into the box of model 0. The one 0.05 m away says cluster 0, the one
        // 0.08 m away says 2, so the expected 0 shows that the nearest wins and not the last.
        if (i == 0) {
            p.Easting = models->Model(i)->Easting();
            p.Northing = models->Model(i)->Northing() + 0.08;
            p.Elevation = p.OrigElevation = 2;
            points.push_back(p);
        }
    }
    set->SetPoints(std::move(points));

    // Opened only after the set exists, so that the set is among the choices.
    TfrmThemesLSIWizardViewPython *wizard = OpenWizard(form);
    ASSERT_TRUE(wizard);
    ASSERT_EQ(wizard->cbbCluster->count(), 1);
    EXPECT_EQ(wizard->cbbCluster->currentText(), QStringLiteral("clusters of AEM"));
    ASSERT_TRUE(wizard->chkClusters->isEnabled());
    wizard->chkClusters->setChecked(true);
    EXPECT_TRUE(wizard->cbbCluster->isEnabled());
    Execute(wizard);

    const QStringList progress = wizard->ProgressLines();
    QStringList passes;
    for (const QString &l : progress)
        if (l.startsWith("Running cluster "))
            passes << l;
    EXPECT_EQ(passes, QStringList({"Running cluster 1", "Running cluster 2", "Running cluster 3"}))
        << progress.join('\n').toStdString();
    // These are model 7, which has no point at all, and model 8, whose point is too far off.
    EXPECT_TRUE(f.Answers.Texts.contains(QStringLiteral("2 1D models were not covered by the cluster!")))
        << f.Answers.Texts.join('|').toStdString();
    std::vector<int> got;
    for (int i = 0; i < models->StackCount(); ++i)
        got.push_back(models->Model(i)->Cluster);
    EXPECT_EQ(got, want);
    EXPECT_EQ(models->NoClusters, 3);
    // The models remember which set their clusters came from; this is what the second run goes by.
    EXPECT_EQ(models->ClusterGUID, set->Uid());
    // Each model of a cluster but the five next to a pick gets its point; the
    // two uncovered models get none.
    EXPECT_EQ(SICountOrigin(f.Set, TThemeOrigin::porLSIODVModels), 113) << progress.join('\n').toStdString();

    // The models carry that cluster set now: a second run keeps their
    // clusters as they are and asks nothing about uncovered models.
    models->Model(0)->Cluster = 1;
    // Model 0 was just moved from cluster 0 to 1 as a marker: applying the set again would put it
    // back to 0. The number of messages is noted to show that no new one appears.
    const auto asked = f.Answers.Texts.size();
    wizard->chkAutoCleanProgress->setChecked(true);
    Execute(wizard);
    EXPECT_EQ(models->Model(0)->Cluster, 1);
    EXPECT_EQ(f.Answers.Texts.size(), asked) << f.Answers.Texts.join('|').toStdString();
    // Emptied so that the second run's passes are counted on their own.
    passes.clear();
    for (const QString &l : wizard->ProgressLines())
        if (l.startsWith("Running cluster "))
            passes << l;
    EXPECT_EQ(passes, QStringList({"Running cluster 1", "Running cluster 2", "Running cluster 3"}));
    wizard->close();
    QApplication::processEvents();
}

// The nearest model found by the engine is compared with a plain scan over all models, first for
// each point and then against fixed indices for the ties.
TEST_F(SmartInterpretationTheme, NearestModelEqualsAScanOfTheListWithTheEarlierModelOnTies)
{
    ASSERT_TRUE(f.Make());
    f.Set->SetDisplayName(QStringLiteral("Picks"));
    ASSERT_TRUE(f.Set->RefreshData());
    auto *models = new SITestModels(f.Fx.RootObject);
    f.Fx.RootObject->AddChild(models);
    models->SetDisplayName(QStringLiteral("Ties"));
    std::vector<std::pair<double, double>> at;
    // Equidistant pairs and duplicates next to the points, a far line and scattered models.
    at = {{500010, 6100010},   {500010, 6100030},   {500040, 6100080},       {500040, 6100080},
          {500030.5, 6100060}, {500029.5, 6100060}, {500000.125, 6100010.5}, {500000.125, 6099990.5}};
    // 500 models in a row some 10 km to the east, which take part in the search without ever being
    // nearest.
    for (int i = 0; i < 500; ++i)
        at.push_back({510000 + i * 3.0, 6100000});
    // A fixed seed gives the same scatter on every run; the unsigned arithmetic wraps around by
    // definition.
    unsigned seed = 12345;
    for (int i = 0; i < 1500; ++i) {
        seed = seed * 1103515245u + 12345u;
        // The lowest bits of such a generator repeat after few steps, so they are shifted out
        // before the remainder is taken. The positions fall on whole metres from 499000 to 501999.
        const double x = 499000 + (seed >> 8) % 3000;
        seed = seed * 1103515245u + 12345u;
        at.push_back({x, 6099000 + (seed >> 8) % 3000 + 0.5});
    }
    // The models are added in list order, so an index into the list is also the index of the
    // model.
    for (const auto &[x, y] : at) {
        auto s = models->CreateStack();
        s->SetEasting(x);
        s->SetNorthing(y);
        TekKvCylinderStack *st = models->AddStack(std::move(s));
        static_cast<TekKvCylinderLayerODVInfo *>(st->CylinderLayerInfos()->Add(st))->Rho = 10;
    }
    TDataFileEngines engine(nullptr);
    std::vector<int> obs, nearest, all;
    // The huge radius keeps all five points, so only the choice of the nearest model is tested.
    engine.GetConstraintIndices(-1, "Ties", f.Set, 1e9, 1, {}, 1, obs, nearest, all);
    ASSERT_EQ(obs.size(), 5u);
    for (size_t k = 0; k < obs.size(); ++k) {
        const TekXYZPoint &p = f.Set->Point(obs[k]);
        int best = -1;
        double bestD2 = std::numeric_limits<double>::max();
        for (size_t m = 0; m < at.size(); ++m) {
            const double d2 = (at[m].first - p.Easting) * (at[m].first - p.Easting)
                              + (at[m].second - p.Northing) * (at[m].second - p.Northing);
            // The strict comparison keeps the earlier model when two are equally far, which is the
            // rule the engine has to follow.
            if (d2 < bestD2) {
                bestD2 = d2;
                best = int(m);
            }
        }
        EXPECT_EQ(nearest[k], best) << k;
    }
    // The ties: (500000.125, 6100000.5) lies 10 m from models 6 and 7, (500010, 6100020) 10 m from 0 and 1,
    // (500030, 6100060) 0.5 m from 4 and 5, (500040, 6100080) on the duplicates 2 and 3.
    EXPECT_EQ(nearest, std::vector<int>({6, 0, 1, 4, 2}));
}
