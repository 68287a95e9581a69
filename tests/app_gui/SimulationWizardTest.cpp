// "Simulate Grid Values..." on a 3D grid: the sequential Gaussian simulation
// wizard, its target 3D grid, its variogram editor, the realizations as 3D
// grid objects under a group that reproduce the model, stopping a running
// simulation and a simulation program that fails or gives nothing usable.
#include "AppFixture.h"

#include "../Kalvora3DObjects/points/XYZPointsTestSupport.h"
#include "SimulationKindStep.h"
#include "kvClassRegistry.h"
#include "kvInterpolationWizard.h"
#include "kvMenuCommand.h"
#include "kvModalSteps.h"
#include "kvXYZPoints.h"

#include "kvCacheManager.h"
#include "kvDatasetGrid.h"
#include "kvDatasetManager.h"
#include "kvETYPEModel.h"
#include "kvETYPEWizard.h"
#include "ekFrameSelectOrderedList.h"
#include "kvGSLibInterpolators.h"
#include "kvFenceRegion.h"
#include "kvGrid3D.h"
#include "kvGrid3DEditor.h"
#include "kvSurface.h"
#include "kvSurfaceEditor.h"
#include "kvInterpolation.h"
#include "kvKalvoraManagerMenus.h"
#include "kvVariogramChart.h"
#include "kvKalvoraManager.h"
#include "kvSource.h"
#include "kvGSLibPrograms.h"
#include "kvKalvora.h"
#include "kvKalvoraManagerTree.h"
#include "kvMainForm.h"
#include "kvSGSIMWizard.h"
#include "kvCategoryFrame.h"
#include "kvTRANSBORHOLEModel.h"
#include "kvTRANSBORHOLEWizard.h"
#include "kvTRANSModel.h"
#include "kvTRANSWizard.h"
#include "kvVariogramEditor.h"
#include "kvWells.h"
#include "kvWizardControl.h"
#include "qmGrid.h"
#include "qmColorScaleEditor.h"
#include "qmCustomChart.h"
#include "qmStringGrid.h"
#include "TestUtils.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <cmath>

namespace {

// Runs the simulation, E-type and transfer function wizards on small grids whose results can be
// worked out beforehand, and checks the grid files they write as well as the objects they add. The
// fixture opens the main window, builds a 9 x 7 x 4 target grid and selects it. Dialogs are modal,
// so a test registers its handler with OnNextModal before the click that opens the dialog, and
// nests the handler of an inner dialog in that of the outer one. Results are captured into locals
// there and checked after the trigger returns. A few tests call the calculations directly, without
// a wizard. SimChildNamed finds results among the direct children of a parent and gives null when
// the name is missing.
TekKvObject *SimChildNamed(TGLBaseSceneObject *AParent, const QString &AName)
{
    for (int i = 0; i < AParent->Count(); ++i)
        if (auto *o = dynamic_cast<TekKvObject *>(AParent->Children(i)); o && o->DisplayName() == AName)
            return o;
    return nullptr;
}

using kvtest::OnNextModal;

// Holds the source and dataset managers as members and makes them the program's own for the length
// of a test. The program folder of the GSLIB programs is static too, which lets a test put a
// script in place of sgsim.
class SimulationWizard : public AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        // The simulations start a real program, which is looked up in the folder of the test
        // binaries.
        TekGSLibProgram::SetProgramFolder(kvtest::binDir());
        main = std::make_unique<TfMain>();
        finishStart(*main);
        main->NewProject(false);
        pump();
        datasets.CacheManager()->SetCacheFolder(tmp.path());
        RegisterDatasetClasses();
        // From here on the program's global managers are the fixture's members. They have to be
        // set before the target is created below, and taken back before the members are destroyed.
        SetKalvoraSourceManager(&sources);
        SetKalvoraDatasetManager(&datasets);
        // The target geometry: 9 x 7 x 4 nodes, 10 m apart, from (1000, 2000, -30).
        TGrid g(TGridValueType::gvtSingle);
        g.InitGrid(1000, 2000, -30, 1080, 2060, 0, 9, 7, 4, true, TGridValueType::gvtSingle);
        // The values run from 0 to 8 + 6 + 3 = 17. Later tests rely on this pattern: the chart
        // test expects 17 as the maximum, the transfer function tests know each node's value.
        for (int z = 0; z < 4; ++z)
            for (int y = 0; y < 7; ++y)
                for (int x = 0; x < 9; ++x)
                    g.SetValue(x, y, z, x + y + z);
        const QString file = tmp.path() + "/target.grd3";
        // The grid goes through a file, as a user's grid would. The file stays in the folder, and
        // the kriging form test copies it.
        g.SaveGRD3Binary(file);
        QString error;
        target = CreateGrid3DFromGridFile(file, "Target", nullptr, &error);
        ASSERT_NE(target, nullptr) << error.toStdString();
        main->KalvoraManager()->RefreshTree();
        TekKalvoraManagerTree *tree = main->KalvoraManager();
        tree->ClearObjectSelection();
        // The tree has to be refreshed first, since the new object needs a node before that node
        // can be selected.
        tree->SelectNode(tree->NodeOfObject(target));
        // Brings the actions up to date with the selection just made; the tests go on to ask
        // whether they are enabled.
        main->EnableDisable(false);
        // The wizards' output folder exists from the start, because the output page refuses one
        // that does not.
        outDir = tmp.path() + "/realizations";
        QDir().mkpath(outDir);
    }
    void TearDown() override
    {
        // The window goes while both managers are still registered; then the global pointers are
        // cleared, so that they do not point at members about to be destroyed.
        main.reset();
        SetKalvoraDatasetManager(nullptr);
        SetKalvoraSourceManager(nullptr);
        // The folder is static: a fake sgsim set by one test would otherwise be started by the
        // next.
        TekGSLibProgram::SetProgramFolder(QString());
        AppFixture::TearDown();
    }
    // "Edit..." on the variogram page, the editor closed with OK: its
    // default spherical structure (sill 100, range 2000 m) becomes the model.
    static void FitDefaultModel(TfrmSGSIMWizardView *w)
    {
        // The handler comes before the click, because the click opens the editor as a modal dialog
        // and does not return until it is closed.
        OnNextModal<TTfGSLibVariogramEditorView>(
            [](TTfGSLibVariogramEditorView *e) { e->findChild<QPushButton *>("btnOK")->click(); });
        w->findChild<QPushButton *>("bEditVariogram")->click();
    }
    // Fits the default model, fills the settings and output pages and moves
    // to the last page.
    static void FillPages(TfrmSGSIMWizardView *w, int ACount, const QString &AName, const QString &AGroup,
                          const QString &AFolder)
    {
        // The variogram page does not let the wizard pass without a fitted model, so this comes
        // before the steps below.
        FitDefaultModel(w);
        // The controls are found by name and filled although their pages are not shown yet; the
        // steps afterwards only check what is already there.
        w->findChild<QSpinBox *>("seNoRealizations")->setValue(ACount);
        w->findChild<QLineEdit *>("leObjectName")->setText(AName);
        w->findChild<QComboBox *>("cbGroupNode")->setCurrentText(AGroup);
        w->findChild<QLineEdit *>("eGridDirectory")->setText(AFolder);
        TekWizardControl *wiz = w->Wizard();
        // Runs until the last page whatever the start page, so it also works after a test has
        // already gone forward. A refused step ends this helper, not the handler that called it.
        while (wiz->ActivePage() < wiz->PageCount() - 1)
            ASSERT_TRUE(wiz->GoNext());
    }
    // A program folder holding only a shell script named sgsim.
    QString FakeSgsim(const QString &AScript)
    {
        const QString folder = tmp.path() + "/fake";
        QDir().mkpath(folder);
        QFile f(folder + "/sgsim");
        // Opening for writing empties an existing file, so a second call replaces the script.
        f.open(QIODevice::WriteOnly);
        f.write(("#!/bin/sh\n" + AScript + "\n").toUtf8());
        f.close();
        // Without the owner's execute right the script could not be started as a program.
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return folder;
    }
    // Looks directly under the root and gives null when the group was not created, which some
    // tests accept as a valid outcome.
    TekKvObject *Group(const QString &AName) { return SimChildNamed(main->Kalvora()->KvRootObject(), AName); }
    // A wells object under the root on a borehole database source of its
    // own: online when the database file is there.
    TekKvWells *TransWellsObject(const QString &AName, bool AOnline)
    {
        const QString file = tmp.path() + "/" + AName + ".mdb";
        // An empty file is enough, as the object only has to find the database in its place. It is
        // closed at the end of the block, before the source is pointed at it.
        if (AOnline) {
            QFile f(file);
            f.open(QIODevice::WriteOnly);
        }
        // Source, dataset and wells object are linked by name, and AName serves for all three. The
        // name therefore has to be unique within a test.
        TekKvSource *source = sources.AddNewSource(TekKvSourceType::stAccess);
        source->SetSourceName(AName);
        source->SetSourceSubType(TekKvSourceSubType::sstAccessJupiter);
        source->SetSource(file);
        TekKvDataset *ds = datasets.AddNewDataset(TekKvDatasetType::dstWells);
        ds->SetDatasetName(AName);
        ds->SetSourceName(AName);
        TekKvObject *root = main->Kalvora()->KvRootObject();
        auto *wells = new TekKvWells(root);
        root->AddChild(wells);
        wells->SetSilentDisplayName(AName);
        wells->SetDatasetName(AName);
        // The state is worked out again now that source and dataset are connected; the check after
        // it makes sure the helper delivered what was asked for.
        wells->UpdateOnline();
        EXPECT_EQ(wells->Online(), AOnline) << AName.toStdString();
        return wells;
    }

    TekKalvoraSourceManager sources;
    TekKalvoraDatasetManager datasets;
    std::unique_ptr<TfMain> main;
    // A plain pointer to the grid object in the scene. A test that deletes the object sets it to
    // null.
    TekKvGrid3D *target = nullptr;
    QString outDir;
};

} // namespace

// The whole way of a user: the menu command, the choice of the simulation kind, the wizard with
// its variogram editor, ten runs and their results. Both the scene objects and the files are
// examined.
TEST_F(SimulationWizard, TenRealizationsBecomeThreeDGridsUnderTheGroup)
{
    QAction *simulate = kvtest::MenuCommand(*main, "Simulation", "aManagerSimulate3DGrid");
    ASSERT_NE(simulate, nullptr);
    ASSERT_TRUE(simulate->isEnabled()) << simulate->toolTip().toStdString();
    // The reason why a command cannot be used has to be empty exactly when the command is enabled.
    EXPECT_TRUE(main->UnavailableReason(QStringLiteral("aManagerSimulate3DGrid")).isEmpty());

    bool editorSeen = false, wizardSeen = false;
    int editorStructureRows = 0, chartModelPoints = 0;
    QStringList status;
    OnNextModal<TfrmSGSIMWizardView>([&](TfrmSGSIMWizardView *w) {
        wizardSeen = true;
        EXPECT_EQ(w->windowTitle(), "Sim Wizard: Sequential Gaussian Simulation");
        TekWizardControl *wiz = w->Wizard();
        ASSERT_TRUE(wiz->GoNext()); // the variogram page
        // Registered inside the wizard's handler, because the editor opens from the wizard while
        // that is still running.
        OnNextModal<TTfGSLibVariogramEditorView>([&](TTfGSLibVariogramEditorView *e) {
            editorSeen = true;
            // The row count includes the heading, so 2 stands for one structure.
            editorStructureRows = e->StructureGrid()->RowCount();
            e->findChild<QPushButton *>("btnOK")->click();
        });
        w->findChild<QPushButton *>("bEditVariogram")->click();
        auto *chart = w->findChild<TqmCustomChart *>("cVariogram");
        ASSERT_NE(chart, nullptr);
        ASSERT_EQ(chart->graphCount(), 3);
        // Series 1 of the wizard's chart is the model curve. It is counted after the editor has
        // closed, since its OK is what hands the model over.
        chartModelPoints = chart->graph(1)->dataCount();
        // Opens the editor a second time, with a handler of its own, as the first one has been
        // used up.
        FillPages(w, 10, "Sim", "Simulations", outDir);
        // The click returns when the ten runs are over, so the status list can be read right after
        // it.
        w->Wizard()->FinishButton()->click();
        auto *list = w->findChild<QListWidget *>("lstStatusListBox");
        // The texts are copied while the wizard still exists; the checks follow after it has
        // closed.
        for (int i = 0; i < list->count(); ++i)
            status << list->item(i)->text();
        w->Wizard()->CancelButton()->click();
    });
    ChooseSimulationKind("Unconditional Sequential Gaussian Simulation (SGSIM)");
    simulate->trigger();
    pump();
    ASSERT_TRUE(wizardSeen);
    EXPECT_TRUE(editorSeen);
    EXPECT_EQ(editorStructureRows, 2) << "the default spherical structure";
    EXPECT_GT(chartModelPoints, 2) << "the wizard's chart follows the editor";
    // One line for each realization and nothing else: the size and the count of successes have to
    // agree.
    EXPECT_EQ(status.size(), 10);
    EXPECT_EQ(status.count("Simulation successful :-)"), 10);

    TekKvObject *group = Group("Simulations");
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->Count(), 10);
    std::vector<std::vector<double>> fields;
    // Realizations are numbered from 1, so the objects and files run from Sim_1 to Sim_10.
    for (int i = 1; i <= 10; ++i) {
        const QString name = QString("Sim_%1").arg(i);
        auto *g = dynamic_cast<TekKvGrid3D *>(SimChildNamed(group, name));
        ASSERT_NE(g, nullptr) << name.toStdString();
        EXPECT_EQ(g->Remark(), "Simulation created using SGSIM");
        // Loaded and shown in the object manager and the scene.
        EXPECT_TRUE(g->Enabled());
        EXPECT_TRUE(g->NodeCubesVisible());
        ASSERT_NE(g->Grid(), nullptr);
        EXPECT_EQ(g->Grid()->NumNodesX(), 9);
        const QString file = outDir + "/" + name + ".grd3";
        ASSERT_TRUE(QFile::exists(file));
        // The file is read into a grid of its own and not taken from the object, which proves that
        // the result reached the disk with the target's geometry.
        TGrid r(TGridValueType::gvtSingle);
        r.Open(file);
        ASSERT_EQ(r.NumNodesX(), 9);
        ASSERT_EQ(r.NumNodesY(), 7);
        ASSERT_EQ(r.NumNodesZ(), 4);
        EXPECT_NEAR(r.MinX(), 1000, 1e-6);
        EXPECT_NEAR(r.MinY(), 2000, 1e-6);
        EXPECT_NEAR(r.MinZ(), -30, 1e-6);
        EXPECT_NEAR(r.MaxX(), 1080, 1e-3);
        std::vector<double> v;
        for (int z = 0; z < 4; ++z)
            for (int y = 0; y < 7; ++y)
                for (int x = 0; x < 9; ++x) {
                    ASSERT_FALSE(r.NodeIsBlank(x, y, z));
                    // Collected with x running fastest, 9 * 7 * 4 = 252 values per field, so that
                    // whole fields can be compared below.
                    v.push_back(r.GetValue(x, y, z));
                }
        fields.push_back(v);
    }
    // "Randomize" (the default): every realization has its own field.
    for (size_t i = 1; i < fields.size(); ++i)
        EXPECT_NE(fields[i], fields[0]) << "realization " << i + 1;
}

// The variogram editor's simulation preview, reached from the wizard's
// "Edit...": its "ColorScale..." opens the colour scale editor on the
// preview's scale over the range of its last result, and the editor's
// "Apply" simulates again with the preview's settings.
TEST_F(SimulationWizard, ThePreviewsColorScaleOpensTheEditorAndApplySimulatesAgain)
{
    QAction *simulate = kvtest::MenuCommand(*main, "Simulation", "aManagerSimulate3DGrid");
    ASSERT_TRUE(simulate && simulate->isEnabled());
    bool editorSeen = false, scaleSeen = false;
    QString before, afterApply;
    // The start values are chosen to fail: a minimum of 1 and a maximum of -1 lie far from the 0
    // of the shown range, so a line missing in the statistics cannot pass by accident.
    double shownMin = 0, shownMax = 0, resultMin = 1, resultMax = -1, scaleMin = 0, scaleMax = 0, scaleMinAfterOK = 0;
    OnNextModal<TfrmSGSIMWizardView>([&](TfrmSGSIMWizardView *w) {
        ASSERT_TRUE(w->Wizard()->GoNext());
        OnNextModal<TTfGSLibVariogramEditorView>([&](TTfGSLibVariogramEditorView *e) {
            editorSeen = true;
            // The preview is a separate window that does not block, so no handler is needed; it is
            // searched for among the visible top-level windows.
            e->findChild<QPushButton *>("btnSimulation")->click();
            TTfGSLibVariogramSimulationView *preview = nullptr;
            for (QWidget *t : QApplication::topLevelWidgets())
                if (auto *p = qobject_cast<TTfGSLibVariogramSimulationView *>(t); p && p->isVisible())
                    preview = p;
            ASSERT_NE(preview, nullptr);
            before = preview->StatisticsText();
            const QStringList lines = before.split('\n');
            for (const QString &l : lines) {
                // "Value.Min: " and "Value.Max: " are both 11 characters long; the number starts
                // right behind them.
                if (l.startsWith("Value.Min: "))
                    resultMin = l.mid(11).toDouble();
                if (l.startsWith("Value.Max: "))
                    resultMax = l.mid(11).toDouble();
            }
            auto *button = preview->findChild<QPushButton *>("btnColorScale");
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->text(), "ColorScale...");
            // Changed before the colour scale editor opens and not simulated yet. The X.Max in the
            // statistics goes from 100 to 1000 only when the preview runs again, which makes the
            // effect of Apply visible.
            preview->findChild<QDoubleSpinBox *>("edtAreaScale")->setValue(1000);
            OnNextModal<TfColorScaleEditor>([&](TfColorScaleEditor *c) {
                scaleSeen = true;
                shownMin = c->MinValue();
                shownMax = c->MaxValue();
                // The user spreads the scale over -10 .. 10.
                c->SetMinValue(-10);
                c->SetMaxValue(10);
                // Spreads the colours over the new limits, so it has to follow the setting of
                // both.
                c->bFitToData->click();
                c->bApply->click();
                // Read while the editor is still open: this is the effect of Apply, before OK can
                // add one of its own.
                afterApply = preview->StatisticsText();
                scaleMin = preview->ColorScale()->MinValue();
                scaleMax = preview->ColorScale()->MaxValue();
                c->bOK->click();
            });
            button->click();
            // Read once more after OK, to see that closing the editor keeps the user's limits.
            scaleMinAfterOK = preview->ColorScale()->MinValue();
            // The preview is closed before the variogram editor it belongs to.
            preview->close();
            e->findChild<QPushButton *>("btnOK")->click();
        });
        w->findChild<QPushButton *>("bEditVariogram")->click();
        w->Wizard()->CancelButton()->click();
    });
    ChooseSimulationKind("Unconditional Sequential Gaussian Simulation (SGSIM)");
    simulate->trigger();
    pump();
    ASSERT_TRUE(editorSeen);
    ASSERT_TRUE(scaleSeen);
    EXPECT_TRUE(before.contains("X.Max: 100.0")) << before.toStdString();
    // The statistics are text with one decimal, so a limit may differ by half a unit of that
    // decimal: 12.34 shown as 12.3 is off by 0.04. The tiny addition covers rounding in the
    // comparison.
    EXPECT_NEAR(shownMin, resultMin, 0.05 + 1e-9);
    EXPECT_NEAR(shownMax, resultMax, 0.05 + 1e-9);
    EXPECT_LT(shownMin, shownMax);
    // "Apply" ran the preview's simulation again, with its new horizontal scale.
    EXPECT_TRUE(afterApply.contains("X.Max: 1000.0")) << afterApply.toStdString();
    // The new result is painted with the user's scale, which it leaves as it was.
    EXPECT_DOUBLE_EQ(scaleMin, -10);
    EXPECT_DOUBLE_EQ(scaleMax, 10);
    EXPECT_DOUBLE_EQ(scaleMinAfterOK, -10);
}

TEST_F(SimulationWizard, CancelStopsTheRunningProgramAndLeavesNoResults)
{
    // With exec the sleep takes the place of the shell in the same process, so stopping the
    // started program stops the sleep as well and leaves no child behind.
    TekGSLibProgram::SetProgramFolder(FakeSgsim("exec sleep 3600"));
    QAction *simulate = main->Action(QStringLiteral("aManagerSimulate3DGrid"));
    // Stays at -1 when the Cancel click did not happen during the run, which the check at the end
    // reports.
    qint64 stopMs = -1;
    bool closed = false;
    OnNextModal<TfrmSGSIMWizardView>([&](TfrmSGSIMWizardView *w) {
        FillPages(w, 3, "Stopped", "Stopped runs", outDir);
        QElapsedTimer clock;
        // The timer is set before Finish, because that click does not return while the program
        // runs. The event loop kept alive during the run then delivers the Cancel after 300 ms.
        QTimer::singleShot(300, w, [w, &clock] {
            clock.start();
            w->Wizard()->CancelButton()->click();
        });
        w->Wizard()->FinishButton()->click();
        // A clock that was not started is invalid; its elapsed time would mean nothing.
        stopMs = clock.isValid() ? clock.elapsed() : -1;
        // One Cancel does both: it ends the program and closes the wizard.
        closed = !w->isVisible();
    });
    QElapsedTimer all;
    all.start();
    ChooseSimulationKind("Unconditional Sequential Gaussian Simulation (SGSIM)");
    simulate->trigger();
    pump();
    // The program sleeps for an hour: only the Cancel ends the run this soon.
    EXPECT_LT(all.elapsed(), 120000 * kvtest::timeFactor());
    ASSERT_GE(stopMs, 0) << "Cancel was pressed while the program ran";
    EXPECT_TRUE(closed);
    TekKvObject *group = Group("Stopped runs");
    // An empty group may remain or none at all; what counts is that it holds no object.
    EXPECT_TRUE(group == nullptr || group->Count() == 0);
    // No file at all may be left, not even one of a realization that was begun.
    EXPECT_TRUE(QDir(outDir).entryList(QDir::Files).isEmpty());
}

TEST_F(SimulationWizard, AFailingProgramShowsItsMessageAndParameterFile)
{
    // The message goes to the error output and the exit code is 2, so the failure is told by both
    // ways a program has.
    TekGSLibProgram::SetProgramFolder(FakeSgsim("echo 'sgsim: the variogram has no structure' >&2; exit 2"));
    QAction *simulate = main->Action(QStringLiteral("aManagerSimulate3DGrid"));
    QStringList status;
    OnNextModal<TfrmSGSIMWizardView>([&](TfrmSGSIMWizardView *w) {
        FillPages(w, 2, "Broken", "Broken runs", outDir);
        w->Wizard()->FinishButton()->click();
        auto *list = w->findChild<QListWidget *>("lstStatusListBox");
        for (int i = 0; i < list->count(); ++i)
            status << list->item(i)->text();
        w->Wizard()->CancelButton()->click();
    });
    ChooseSimulationKind("Unconditional Sequential Gaussian Simulation (SGSIM)");
    simulate->trigger();
    pump();
    const QString joined = asked.join('\n');
    // The user sees the program's own words, and below them the parameter file it was started
    // with, which helps to find the wrong setting.
    EXPECT_TRUE(joined.contains("the variogram has no structure")) << joined.toStdString();
    EXPECT_TRUE(joined.contains("sgsim.par")) << joined.toStdString();
    // The status text ends in a blank; contains() compares whole entries, so the blank is part of
    // the expected text.
    EXPECT_TRUE(status.contains("Bad luck - try again :-( "));
    TekKvObject *group = Group("Broken runs");
    EXPECT_TRUE(group == nullptr || group->Count() == 0);
}

TEST_F(SimulationWizard, OutputPageNeedsANameAndAFolder)
{
    QAction *simulate = main->Action(QStringLiteral("aManagerSimulate3DGrid"));
    struct Case
    {
        QString Name, Folder, Message;
    };
    // Each case leaves a single field empty, so the expected message can only come from that
    // field.
    const std::vector<Case> cases = {{"", outDir, "Please enter an object name"},
                                     {"Sim", "", "Please select a folder"}};
    for (const Case &c : cases) {
        asked.clear();
        int page = -1;
        OnNextModal<TfrmSGSIMWizardView>([&](TfrmSGSIMWizardView *w) {
            FitDefaultModel(w);
            // The new object's group node comes first, then its name.
            auto *nameEdit = w->findChild<QLineEdit *>("leObjectName");
            // The labels are reached through the form layout. Each step tolerates null, so a
            // changed layout gives an empty text and a failed comparison, not a crash.
            auto *form = qobject_cast<QFormLayout *>(nameEdit->parentWidget()->layout());
            const QLayoutItem *first = form ? form->itemAt(0, QFormLayout::LabelRole) : nullptr;
            auto *groupLabel = first ? qobject_cast<QLabel *>(first->widget()) : nullptr;
            auto *nameLabel = form ? qobject_cast<QLabel *>(form->labelForField(nameEdit)) : nullptr;
            EXPECT_EQ(groupLabel ? groupLabel->text() : QString(), "Object Group Node (Optional):");
            EXPECT_EQ(nameLabel ? nameLabel->text() : QString(), "Name Of New Object:");
            nameEdit->setText(c.Name);
            w->findChild<QLineEdit *>("eGridDirectory")->setText(c.Folder);
            TekWizardControl *wiz = w->Wizard();
            // Three steps lead from page 0 to page 3, the output page; the fourth one, checked
            // below, has to be refused.
            for (int i = 0; i < 3; ++i)
                wiz->GoNext();
            EXPECT_FALSE(wiz->GoNext());
            page = wiz->ActivePage();
            wiz->CancelButton()->click();
        });
        ChooseSimulationKind("Unconditional Sequential Gaussian Simulation (SGSIM)");
        simulate->trigger();
        pump();
        // The page number is read after the refused step: a wizard that moved on would show 4, one
        // stopped earlier less than 3.
        EXPECT_EQ(page, 3) << "the output page stays";
        EXPECT_TRUE(asked.contains(c.Message)) << asked.join('|').toStdString();
    }
}

// The target is chosen on the welcome page among the project's 3D grids,
// whatever the tree selection; without one the page says what is needed and
// keeps; without a fitted model the variogram page keeps.
TEST_F(SimulationWizard, TargetAndModelAreCheckedOnTheirPages)
{
    QAction *simulate = main->Action(QStringLiteral("aManagerSimulate3DGrid"));
    TekKalvoraManagerTree *tree = main->KalvoraManager();
    // The group above the grid is selected, not a 3D grid.
    tree->ClearObjectSelection();
    // The selected object is the target's parent, so the wizard cannot take its grid from the
    // selection.
    tree->SelectNode(tree->NodeOfObject(static_cast<TekKvObject *>(target->Parent())));
    QStringList offered;
    int welcomePage = -1, varioPage = -1, lastPage = -1;
    OnNextModal<TfrmSGSIMWizardView>([&](TfrmSGSIMWizardView *w) {
        auto *box = w->findChild<QComboBox *>("cbTarget3DGrid");
        ASSERT_NE(box, nullptr);
        for (int i = 0; i < box->count(); ++i)
            offered << box->itemText(i);
        // The project's one 3D grid is preselected, though it is not the object selected in the
        // tree.
        EXPECT_EQ(w->Target3DGrid(), target);
        TekWizardControl *wiz = w->Wizard();
        ASSERT_TRUE(wiz->GoNext());
        // The first step passed with the target alone; this one fails on the variogram page until
        // the editor has delivered a model.
        EXPECT_FALSE(wiz->GoNext()) << "no model fitted yet";
        varioPage = wiz->ActivePage();
        FitDefaultModel(w);
        // The same step succeeds once the model is there, with nothing else changed.
        EXPECT_TRUE(wiz->GoNext());
        lastPage = wiz->ActivePage();
        wiz->CancelButton()->click();
    });
    ChooseSimulationKind("Unconditional Sequential Gaussian Simulation (SGSIM)");
    simulate->trigger();
    pump();
    EXPECT_EQ(offered, QStringList{"Target"});
    EXPECT_EQ(varioPage, 1);
    EXPECT_EQ(lastPage, 2);
    EXPECT_TRUE(asked.join('|').contains("click Edit... to fit a model")) << asked.join('|').toStdString();

    // A project without a 3D grid: the welcome page says what it needs.
    main->KalvoraManager()->DeleteObject(target);
    // The object is gone, so the fixture's pointer must not be used any more.
    target = nullptr;
    main->KalvoraManager()->RefreshTree();
    asked.clear();
    bool empty = false;
    OnNextModal<TfrmSGSIMWizardView>([&](TfrmSGSIMWizardView *w) {
        // The count is taken before the step, to show that the refusal comes from an empty list.
        empty = w->findChild<QComboBox *>("cbTarget3DGrid")->count() == 0;
        EXPECT_FALSE(w->Wizard()->GoNext());
        welcomePage = w->Wizard()->ActivePage();
        w->Wizard()->CancelButton()->click();
    });
    ChooseSimulationKind("Unconditional Sequential Gaussian Simulation (SGSIM)");
    simulate->trigger();
    pump();
    EXPECT_TRUE(empty);
    EXPECT_EQ(welcomePage, 0);
    ASSERT_FALSE(asked.isEmpty());
    // The general requirement comes from the model itself; the wizard adds the sentence about the
    // project behind it.
    EXPECT_EQ(asked.last(), TSGSIMModel::TargetNeed() + " The project has none: add or create one first.");
}

// Five realizations of the default model (sill 100, spherical, range
// 2000 m) on 60 x 60 x 2 nodes 100 m apart: mean 0, variance 100 and the
// model's semivariance at 100, 200 and 300 m; each realization its own with
// "Randomize", all the same without it.
TEST_F(SimulationWizard, RealizationsReproduceTheModelAndFollowRandomize)
{
    TGrid g(TGridValueType::gvtSingle);
    g.InitGrid(0, 0, 0, 5900, 5900, 100, 60, 60, 2, true, TGridValueType::gvtSingle);
    const QString file = tmp.path() + "/big.grd3";
    g.SaveGRD3Binary(file);
    QString error;
    TekKvGrid3D *big = CreateGrid3DFromGridFile(file, "Big", nullptr, &error);
    ASSERT_NE(big, nullptr) << error.toStdString();
    main->KalvoraManager()->RefreshTree();
    QAction *simulate = main->Action(QStringLiteral("aManagerSimulate3DGrid"));
    // Runs the wizard once and reads the fields back from their files. ACount fields come back in
    // the order of their numbers, each with x running fastest.
    auto run = [&](const QString &AName, int ACount, bool ARandomize) {
        OnNextModal<TfrmSGSIMWizardView>([&](TfrmSGSIMWizardView *w) {
            // Chosen by name, because the fixture's target is offered as well.
            w->findChild<QComboBox *>("cbTarget3DGrid")->setCurrentText("Big");
            w->findChild<QCheckBox *>("chRandomSeed")->setChecked(ARandomize);
            FillPages(w, ACount, AName, "Simulations", outDir);
            w->Wizard()->FinishButton()->click();
            w->Wizard()->CancelButton()->click();
        });
        ChooseSimulationKind("Unconditional Sequential Gaussian Simulation (SGSIM)");
        simulate->trigger();
        pump();
        std::vector<std::vector<double>> fields;
        for (int i = 1; i <= ACount; ++i) {
            TGrid r(TGridValueType::gvtSingle);
            // Name and number make up the file name, for example Field_3.grd3. Two runs share the
            // folder, so their names have to differ.
            r.Open(outDir + QString("/%1_%2.grd3").arg(AName).arg(i));
            EXPECT_EQ(r.NumNodesX(), 60);
            EXPECT_EQ(r.NumNodesZ(), 2);
            std::vector<double> v;
            for (int z = 0; z < r.NumNodesZ(); ++z)
                for (int y = 0; y < r.NumNodesY(); ++y)
                    for (int x = 0; x < r.NumNodesX(); ++x)
                        v.push_back(r.GetValue(x, y, z));
            fields.push_back(v);
        }
        return fields;
    };
    const std::vector<std::vector<double>> f = run("Field", 5, true);
    ASSERT_EQ(f.size(), 5u);
    // 60 * 60 * 2 = 7200 nodes.
    ASSERT_EQ(f[0].size(), 7200u);
    double sum = 0, sum2 = 0;
    // Indexed by the lag itself, so entry 0 stays unused.
    double gamma[4] = {0, 0, 0, 0};
    long long pairs[4] = {0, 0, 0, 0};
    for (const std::vector<double> &v : f) {
        for (double x : v) {
            sum += x;
            sum2 += x * x;
        }
        // Compares nodes in the x direction alone. The test for x + lag < 60 keeps both nodes of a
        // pair in one row: for lag 1 that leaves 59 * 60 * 2 = 7080 pairs per field. The index z *
        // 3600 + y * 60 + x matches the order in which the values were read.
        for (int z = 0; z < 2; ++z)
            for (int y = 0; y < 60; ++y)
                for (int x = 0; x < 60; ++x)
                    for (int lag = 1; lag <= 3; ++lag)
                        if (x + lag < 60) {
                            const double d = v[size_t(z * 3600 + y * 60 + x + lag)] - v[size_t(z * 3600 + y * 60 + x)];
                            // The semivariance is half the mean squared difference; the division
                            // by the number of pairs follows below.
                            gamma[lag] += 0.5 * d * d;
                            ++pairs[lag];
                        }
    }
    const double n = 5 * 7200;
    // The limits are wide because the range of 2000 m is about a third of the 5900 m side:
    // neighbouring nodes are much alike, and a field holds few independent parts.
    EXPECT_NEAR(sum / n, 0.0, 5.0);
    // With a model mean of 0 the mean square stands for the variance.
    EXPECT_NEAR(sum2 / n, 100.0, 35.0);
    for (int lag = 1; lag <= 3; ++lag) {
        // The distance as a fraction of the range: 0.05, 0.1 and 0.15 for the three lags.
        const double h = lag * 100.0 / 2000.0;
        // The spherical model below its range. For lag 1: 100 * (0.075 - 0.0000625) = 7.49; for
        // lag 3: 100 * (0.225 - 0.0016875) = 22.33. The measured value may be off by a fifth.
        const double model = 100.0 * (1.5 * h - 0.5 * h * h * h);
        EXPECT_NEAR(gamma[lag] / double(pairs[lag]), model, 0.2 * model) << "lag " << lag * 10 << " m";
    }
    for (size_t i = 1; i < f.size(); ++i)
        EXPECT_NE(f[i], f[0]) << "realization " << i + 1;

    // Without "Randomize" every realization is the constant seed's field.
    const std::vector<std::vector<double>> same = run("Same", 2, false);
    ASSERT_EQ(same.size(), 2u);
    // Equal in every value: without a random seed the second realization repeats the first.
    EXPECT_EQ(same[0], same[1]);
    // Rules out that the randomized run had simply used the constant seed as well.
    EXPECT_NE(same[0], f[0]);
}

// A program run that gives a field without variation is reported as a
// failure, not as a success, and adds nothing.
TEST_F(SimulationWizard, ARunWithNothingUsableSaysSo)
{
    // Four header lines, then 0 at every node of the 9 x 7 x 4 target.
    TekGSLibProgram::SetProgramFolder(
        FakeSgsim("out=$(sed -n 18p \"$1\" | tr -d '\\r'); printf 'sim\\r\\n1\\r\\nvalue\\r\\ngrid\\r\\n' > \"$out\"; "
                  "i=0; while [ $i -lt 252 ]; do echo 0 >> \"$out\"; i=$((i+1)); done"));
    QAction *simulate = main->Action(QStringLiteral("aManagerSimulate3DGrid"));
    QStringList status;
    OnNextModal<TfrmSGSIMWizardView>([&](TfrmSGSIMWizardView *w) {
        FillPages(w, 2, "Flat", "Flat runs", outDir);
        w->Wizard()->FinishButton()->click();
        auto *list = w->findChild<QListWidget *>("lstStatusListBox");
        for (int i = 0; i < list->count(); ++i)
            status << list->item(i)->text();
        w->Wizard()->CancelButton()->click();
    });
    ChooseSimulationKind("Unconditional Sequential Gaussian Simulation (SGSIM)");
    simulate->trigger();
    pump();
    EXPECT_FALSE(status.contains("Simulation successful :-)")) << status.join('|').toStdString();
    EXPECT_TRUE(status.contains("Bad luck - try again :-( "));
    const QString joined = asked.join('|');
    // The message names the realization and the value found, so the user can tell a constant field
    // from a program that did not run.
    EXPECT_TRUE(joined.contains("The simulation produced nothing usable: in realization 1 every node has the value 0"))
        << joined.toStdString();
    TekKvObject *group = Group("Flat runs");
    EXPECT_TRUE(group == nullptr || group->Count() == 0);
    // The field is judged before it is saved: no file appears for it.
    EXPECT_FALSE(QFile::exists(outDir + "/Flat_1.grd3"));
}

// The interpolation wizard's variogram "Edit..." opens the variogram editor
// on the kriging settings' session with the selected points: the experimental
// variogram is computed and one spherical structure is added and fitted.
TEST_F(SimulationWizard, InterpolationVariogramEditOpensTheEditor)
{
    // The group is optional in a new project; without it the points go directly under the root.
    TekKvObject *group = Group(QStringLiteral("Points"));
    if (!group)
        group = main->Kalvora()->KvRootObject();
    // Made by class name, the way the program itself creates objects from their names.
    auto *set = dynamic_cast<TekKvXYZPoints *>(CreateKvObjectByClassName(QStringLiteral("TekKvXYZPoints"), group));
    ASSERT_NE(set, nullptr);
    group->AddChild(set);
    set->SetSilentDisplayName(QStringLiteral("Levels"));
    // Twelve scattered points give 66 pairs at many distances, enough to fill several lags of the
    // experimental variogram.
    xyztest::SetPoints(*set, {{1100, 2100, 5},
                              {1300, 2150, 7},
                              {1500, 2120, 6},
                              {1700, 2300, 9},
                              {1200, 2400, 4},
                              {1400, 2600, 8},
                              {1600, 2500, 10},
                              {1800, 2700, 12},
                              {1150, 2800, 3},
                              {1350, 2900, 6},
                              {1550, 2750, 11},
                              {1750, 2950, 13}});
    // The tree has to know the new object before it can be selected, and the actions follow the
    // selection.
    main->KalvoraManager()->RefreshTree();
    TekKalvoraManagerTree *tree = main->KalvoraManager();
    tree->ClearObjectSelection();
    tree->SelectNode(tree->NodeOfObject(set));
    main->EnableDisable(false);
    QAction *interpolate = main->Action(QStringLiteral("aManagerInterpolate"));
    ASSERT_TRUE(interpolate->isEnabled());

    bool editButtonEnabled = false, editorSeen = false;
    int experimentalLags = 0, rows = 0;
    bool fitEnabled = false;
    OnNextModal<TfKalvoraInterpolationWizard>([&](TfKalvoraInterpolationWizard *w) {
        w->rb2DKriging->click();
        // Kept apart from the click, so that a disabled button is reported as such and not just as
        // an editor that did not appear.
        editButtonEnabled = w->bEditVariogram->isEnabled();
        OnNextModal<TTfGSLibVariogramEditorView>([&](TTfGSLibVariogramEditorView *e) {
            editorSeen = true;
            // Series 0 of the editor's chart is the experimental variogram. It is read as soon as
            // the editor opens, so the points count without any click on a button.
            experimentalLags = e->Chart()->graph(0)->dataCount();
            // The heading and one structure, as in the simulation wizard.
            rows = e->StructureGrid()->RowCount();
            fitEnabled = e->findChild<QPushButton *>("btnFit")->isEnabled();
            e->findChild<QPushButton *>("btnOK")->click();
        });
        if (editButtonEnabled)
            w->bEditVariogram->click();
        // The interpolation itself is not wanted here; the wizard is left without a result.
        static_cast<QDialog *>(w)->reject();
    });
    interpolate->trigger();
    pump();
    EXPECT_TRUE(editButtonEnabled) << "the editor is part of the program";
    ASSERT_TRUE(editorSeen);
    EXPECT_GT(experimentalLags, 0);
    EXPECT_EQ(rows, 2);
    EXPECT_TRUE(fitEnabled);
}

// The statistics of one node, on the values the E-type wizard documents.
TEST(ETypeNodeStatistics, MomentsModePercentileAndThresholdCounts)
{
    // One line of the table is a whole check: the values of a node, the options and the expected
    // statistics, in this order.
    struct Case
    {
        std::vector<double> Values;
        double Percentile, Above, Below, Low, High;
        double Mean, Variance, Skewness, Mode, PercentileValue, AboveShare, BelowShare, BetweenShare;
    };
    // The first case by hand: the mean of 1, 2, 2, 3 is 2 and the variance (1 + 0 + 0 + 1) / 4 =
    // 0.5, divided by the number of values. Thresholds are strict: above 2 lies the 3 alone, a
    // share of 0.25, and between 1 and 3 lie the two values 2, a share of 0.5. In the fourth case
    // 10 and 50 are limits and do not count, which leaves 3 of 5.
    const Case cases[] = {
        {{1, 2, 2, 3}, 0.5, 2, 2, 1, 3, 2, 0.5, 0, 2, 2, 0.25, 0.25, 0.5},
        {{4, 4, 7, 7}, 0, 5, 5, 3, 8, 5.5, 2.25, 0, 4, 4, 0.5, 0.5, 1},    // mode tie to the smaller value
        {{3, 1, 2}, 1.0, 2, 1, 0, 10, 2, 2.0 / 3, 0, 1, 3, 1.0 / 3, 0, 1}, // all different: the smallest
        {{10, 20, 30, 40, 50}, 0.25, 50, 10, 10, 50, 30, 200, 0, 10, 20, 0, 0, 0.6},
        {{5, 5, 5}, 0.5, 5, 5, 4, 6, 5, 0, 0, 5, 5, 0, 0, 1}, // no spread: skewness 0
    };
    for (const Case &c : cases) {
        TETypeOptions o;
        o.Percentile = c.Percentile;
        o.Above = c.Above;
        o.Below = c.Below;
        o.BetweenLow = c.Low;
        o.BetweenHigh = c.High;
        // The table is constant, so the calculation gets a copy it is free to change.
        std::vector<double> v = c.Values;
        TETypeNodeStats s;
        ComputeETypeNode(v, o, s);
        EXPECT_NEAR(s.Mean, c.Mean, 1e-12);
        EXPECT_NEAR(s.Variance, c.Variance, 1e-12);
        EXPECT_NEAR(s.STD, std::sqrt(c.Variance), 1e-12);
        EXPECT_NEAR(s.Skewness, c.Skewness, 1e-12);
        // The mode is one of the input values and not a computed one, so it is compared exactly.
        EXPECT_EQ(s.Mode, c.Mode);
        EXPECT_NEAR(s.Percentile, c.PercentileValue, 1e-12);
        EXPECT_NEAR(s.Above, c.AboveShare, 1e-12);
        EXPECT_NEAR(s.Below, c.BelowShare, 1e-12);
        EXPECT_NEAR(s.Between, c.BetweenShare, 1e-12);
    }
    // Counts instead of shares without "Normalize"; skewed values.
    TETypeOptions o;
    // Of 1, 2, 3 and 10 two lie above 2, so the result is the count 2 and not the share 0.5.
    o.NormalizeAbove = false;
    o.Above = 2;
    std::vector<double> v = {1, 2, 3, 10};
    TETypeNodeStats s;
    ComputeETypeNode(v, o, s);
    EXPECT_EQ(s.Above, 2);
    // The mean is 4, the second moment 12.5 and the third 45, which gives 45 / 12.5^1.5, about
    // 1.02: the long tail on the right makes it positive.
    EXPECT_GT(s.Skewness, 0.5);
}

namespace {

constexpr const char *kETypeNumpy = "/usr/bin/python3";

// The interpreter alone is not enough, so the import is tried as well. The file is looked for
// first, and no program is started when it is missing.
bool ETypeNumpyAvailable()
{
    QString out;
    return QFileInfo::exists(QString::fromLatin1(kETypeNumpy))
           && kvtest::runProgram(QString::fromLatin1(kETypeNumpy), {"-c", "import numpy"}, &out) == 0;
}

} // namespace

// "E-Types Grid Wizard..." from the Simulation menu: the per-node mean and
// standard deviation of ten chosen grids equal numpy's over the same values;
// a node blank in the first grid is blank in the results.
TEST_F(SimulationWizard, ETypeMeanOfTenGridsEqualsNumpy)
{
    // A machine without numpy skips the test; that is not counted as a failure.
    if (!ETypeNumpyAvailable())
        GTEST_SKIP() << "needs python3 with numpy";
    // 6 * 5 * 3 = 90 nodes. Three different counts would reveal mixed-up axes.
    const int nx = 6, ny = 5, nz = 3;
    // A fixed start value gives the same grids in each run. It must not be 0, since shifting and
    // combining zeros yields 0 for ever.
    std::uint64_t state = 57;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        // The remainder 0 .. 99999 is mapped to -50 .. 49.999.
        return double(state % 100000) / 1000.0 - 50.0;
    };
    QStringList valueLines;
    for (int i = 1; i <= 10; ++i) {
        TGrid g(TGridValueType::gvtSingle);
        g.InitGrid(0, 0, 0, 50, 40, 20, nx, ny, nz, true, TGridValueType::gvtSingle);
        QStringList row;
        for (int z = 0; z < nz; ++z)
            for (int y = 0; y < ny; ++y)
                for (int x = 0; x < nx; ++x) {
                    const double v = std::round(next() * 100) / 100;
                    g.SetValue(x, y, z, v);
                    // The value is read back from the grid, which stores single precision, and
                    // written with 17 digits. numpy thus works on what the grid really holds and
                    // not on the rounded double before it.
                    row << QString::number(g.GetValue(x, y, z), 'g', 17);
                }
        // Blanked after the row was written: numpy still gets 90 numbers per line, and the
        // comparison leaves this node out.
        if (i == 1)
            g.SetValueBlank(2, 3, 1);
        valueLines << row.join(' ');
        // Padded to two digits, R_01 to R_10, so the names sort in their numerical order.
        const QString file = tmp.path() + QString("/R_%1.grd3").arg(i, 2, 10, QChar('0'));
        g.SaveGRD3Binary(file);
        QString error;
        ASSERT_NE(CreateGrid3DFromGridFile(file, QString("R_%1").arg(i, 2, 10, QChar('0')), nullptr, &error), nullptr)
            << error.toStdString();
    }
    main->KalvoraManager()->RefreshTree();
    kvtest::writeFile(tmp.path() + "/values.txt", valueLines.join('\n').toUtf8());
    QString out;
    // Rows are grids and columns are nodes, so axis 0 runs over the ten grids. numpy's std divides
    // by the number of values, as the wizard's variance does. 17 digits keep the doubles exact in
    // the text.
    ASSERT_EQ(kvtest::runProgram(QString::fromLatin1(kETypeNumpy),
                                 {"-c", "import numpy; a = numpy.loadtxt('" + tmp.path()
                                            + "/values.txt');"
                                              " numpy.savetxt('"
                                            + tmp.path()
                                            + "/numpy.txt',"
                                              " numpy.vstack([a.mean(axis=0), a.std(axis=0)]), fmt='%.17g')"},
                                 &out),
              0)
        << out.toStdString();
    QStringList numpyRows = QString::fromUtf8(kvtest::readFile(tmp.path() + "/numpy.txt")).split('\n');
    const QStringList mean = numpyRows.value(0).split(' '), stdDev = numpyRows.value(1).split(' ');
    // A file cut short or split wrongly would otherwise shift the comparison of the nodes.
    ASSERT_EQ(mean.size(), nx * ny * nz);

    QAction *etype = kvtest::MenuCommand(*main, "Simulation", "aSimETypes");
    ASSERT_NE(etype, nullptr);
    ASSERT_TRUE(etype->isEnabled()) << etype->toolTip().toStdString();
    bool seen = false;
    OnNextModal<TfrmETYPEWizardView>([&](TfrmETYPEWizardView *w) {
        seen = true;
        TekWizardControl *wiz = w->Wizard();
        ASSERT_TRUE(wiz->GoNext());
        // Nothing has been added yet, so the page refuses to go on.
        ASSERT_FALSE(wiz->GoNext()) << "two grids are needed";
        QListWidget *available = w->SelectFrame->lbInput;
        // The fixture's target is offered too; it has another geometry and must stay out of the
        // selection.
        for (int i = 0; i < available->count(); ++i)
            available->item(i)->setSelected(available->item(i)->text().startsWith("R_"));
        w->SelectFrame->bAdd->click();
        ASSERT_TRUE(wiz->GoNext());
        w->findChild<QCheckBox *>("cbMean")->setChecked(true);
        w->findChild<QCheckBox *>("cbSTD")->setChecked(true);
        // Checked by default, so it is switched off to leave just the mean and the standard
        // deviation.
        w->findChild<QCheckBox *>("cbProbability")->setChecked(false);
        ASSERT_TRUE(wiz->GoNext());
        w->findChild<QLineEdit *>("deOutputDir")->setText(outDir);
        w->findChild<QLineEdit *>("leGridNamePrefix")->setText("ET");
        ASSERT_TRUE(wiz->GoNext());
        wiz->FinishButton()->click(); // closes the wizard when done
    });
    etype->trigger();
    pump();
    ASSERT_TRUE(seen);
    EXPECT_TRUE(asked.contains("Please add at least two grids."));
    for (const char *name : {"ET_Mean", "ET_STD"}) {
        const QString file = outDir + "/" + name + ".grd3";
        ASSERT_TRUE(QFile::exists(file)) << name;
        EXPECT_NE(TekKalvoraManager::GetKvObject(name), nullptr) << name;
        const QStringList &want = QString(name) == "ET_Mean" ? mean : stdDev;
        // Opened as double, so that reading does not round away the precision the comparison
        // needs.
        TGrid r(TGridValueType::gvtDouble);
        r.Open(file);
        ASSERT_EQ(r.NumNodes(), nx * ny * nz);
        int k = 0;
        for (int z = 0; z < nz; ++z)
            for (int y = 0; y < ny; ++y)
                for (int x = 0; x < nx; ++x, ++k) {
                    // The node blanked in the first grid alone. The other nine hold values there,
                    // yet the results are blank. k still advances, as it is counted in the loop
                    // head.
                    if (x == 2 && y == 3 && z == 1) {
                        EXPECT_TRUE(r.NodeIsBlank(x, y, z));
                        continue;
                    }
                    ASSERT_FALSE(r.NodeIsBlank(x, y, z)) << name << " " << x << " " << y << " " << z;
                    // The tolerance grows with the value and keeps a fixed part, so results near 0
                    // do not need an impossible match.
                    EXPECT_NEAR(r.GetValue(x, y, z), want[k].toDouble(), 1e-9 * (1 + std::abs(want[k].toDouble())))
                        << name << " node " << k;
                }
    }
    EXPECT_FALSE(QFile::exists(outDir + "/ET_Variance.grd3")) << "only what was asked";
}

// The transfer functions' histogram: unit bins from the minimum truncated to
// the maximum rounded half to even; values past that bound are not counted.
TEST(TransferFunctionHistogram, UnitBinsOfTheGridValues)
{
    // The grid's values and the share expected in each bin; the number of shares is also the
    // number of bins expected.
    struct Case
    {
        std::vector<double> Values;
        std::vector<double> Bins;
    };
    // First case: the minimum 0.2 is cut to 0 and the maximum 9.6 rounds to 10, so the bins are 0
    // .. 10; the two 9.6 fall into bin 9, a share of 2 / 4. In the second the 9.4 lies past the
    // bound 9, and the shares relate to the two values counted: 0.5 each and not a third.
    const Case cases[] = {
        {{0.2, 5.0, 9.6, 9.6}, {0.25, 0, 0, 0, 0, 0.25, 0, 0, 0, 0.5, 0}}, // 0.2 .. 9.6: 11 bins, 9.6 in bin 9
        {{1.0, 2.5, 9.4}, {0.5, 0.5, 0, 0, 0, 0, 0, 0, 0}},                // hi 9: 9.4 not counted
        {{3.0, 3.2, 3.4}, {1}},                                            // one bin, only 3.0 counted
        {{2.0, 4.5}, {1, 0, 0}}, // 4.5 rounds to 4 (half to even): above the last bin, not counted
    };
    for (const Case &c : cases) {
        TGrid g(TGridValueType::gvtDouble);
        // One column more than there are values; it is filled with blanks below.
        g.InitGrid(0, 0, 0, double(c.Values.size()), 1, 1, int(c.Values.size()) + 1, 2, 2, true,
                   TGridValueType::gvtDouble);
        // Each value appears four times, once per row and layer, which leaves the shares
        // unchanged. The blank column at the end must not enter the counts.
        for (int z = 0; z < 2; ++z)
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x <= int(c.Values.size()); ++x)
                    if (x < int(c.Values.size()))
                        g.SetValue(x, y, z, c.Values[size_t(x)]);
                    else
                        g.SetValueBlank(x, y, z);
        const std::vector<double> bins = ComputeUnitHistogram(g);
        ASSERT_EQ(bins.size(), c.Bins.size()) << c.Values.front();
        for (size_t i = 0; i < bins.size(); ++i)
            EXPECT_NEAR(bins[i], c.Bins[i], 1e-12) << "bin " << i;
    }
}

// "Manual Probability Grid ..." from the Simulation menu: two categories with
// the same transfer function give 0.5 at every valid node; a blank source
// node and a node where every density underflows are blank in the results.
// The E-type options page: the groups and captions of the options, and each
// threshold or percentage field with its label and "Normalize" box enabled
// exactly while its check box is checked.
TEST_F(SimulationWizard, ETypeOptionsEnableTheirFieldsAndLabels)
{
    QAction *etype = kvtest::MenuCommand(*main, "Simulation", "aSimETypes");
    ASSERT_NE(etype, nullptr);
    // A check box by name, with the widgets that have to follow it.
    struct TCase
    {
        const char *Check;
        std::vector<const char *> Followers;
    };
    const std::vector<TCase> cases = {
        {"cbOver", {"lbAboveThreshold", "seAbove", "cbNormAbove"}},
        {"cbBelow", {"lbBelowThreshold", "seBelow", "cbNormBelow"}},
        {"cbBetween", {"lbLowest", "seLowest", "lbHighest", "seHighest", "cbNormBetween"}},
        {"cbPercentile", {"lbPercentage", "sePercentage"}},
    };
    bool seen = false;
    QStringList groups, labels, panels;
    OnNextModal<TfrmETYPEWizardView>([&](TfrmETYPEWizardView *w) {
        seen = true;
        // Collected before the panels are opened, since findChildren also finds hidden widgets.
        for (const QGroupBox *g : w->findChildren<QGroupBox *>())
            groups << g->title();
        // The continuous "Standard" and the discrete "Advanced" panels start
        // collapsed; their buttons open them.
        for (const char *name : {"ContinuousStandard", "DiscreteAdvanced"}) {
            // Button and panel share the name and differ in the prefix: bContinuousStandard opens
            // gbContinuousStandard.
            auto *toggle = w->findChild<QToolButton *>(QString("b") + name);
            auto *panel = w->findChild<QGroupBox *>(QString("gb") + name);
            ASSERT_TRUE(toggle && panel) << name;
            panels << toggle->text();
            // isHidden asks for the panel's own state; isVisible would also be false because the
            // options page is not the one on show.
            EXPECT_TRUE(panel->isHidden()) << name;
            toggle->click();
            EXPECT_FALSE(panel->isHidden()) << name;
        }
        for (const QLabel *l : w->findChildren<QLabel *>())
            labels << l->text();
        for (const TCase &c : cases) {
            auto *box = w->findChild<QCheckBox *>(c.Check);
            ASSERT_NE(box, nullptr) << c.Check;
            EXPECT_FALSE(box->isChecked()) << c.Check;
            // The first round checks the state at opening, as the box is already off and nothing
            // changes. The second switches the fields on, the third off again.
            for (bool on : {false, true, false}) {
                box->setChecked(on);
                for (const char *f : c.Followers) {
                    auto *wdg = w->findChild<QWidget *>(f);
                    ASSERT_NE(wdg, nullptr) << f;
                    EXPECT_EQ(wdg->isEnabled(), on) << c.Check << " " << on << " " << f;
                }
            }
        }
        // The boxes that are on from the start; three of them are disabled until their threshold
        // is chosen.
        for (const char *n : {"cbNormAbove", "cbNormBelow", "cbNormBetween", "cbProbability"})
            EXPECT_TRUE(w->findChild<QCheckBox *>(n)->isChecked()) << n;
        EXPECT_DOUBLE_EQ(w->findChild<QDoubleSpinBox *>("sePercentage")->value(), 0.5);
        w->reject();
    });
    etype->trigger();
    pump();
    ASSERT_TRUE(seen);
    for (const char *g : {"Continuous Grids", "Discrete Grids", "Standard", "Below", "Between", "Above", "Percentile"})
        EXPECT_TRUE(groups.contains(g)) << g << ": " << groups.join('|').toStdString();
    EXPECT_EQ(panels, (QStringList{"Standard", "Advanced"}));
    // Above and below each have a threshold label of the same wording.
    EXPECT_EQ(labels.count("Threshold:"), 2) << labels.join('|').toStdString();
    EXPECT_TRUE(labels.contains("Percentage:"));
}

// Both categories have mean 8 and deviation 3, so at a node their densities d are equal and each
// share is d / (d + d) = 0.5, whatever the value. This leaves the blank nodes as the interesting
// part.
TEST_F(SimulationWizard, ManualTransferFunctionsGiveProbabilityGrids)
{
    // The target grid holds x + y + z (0 to 17); one node far away, one blank.
    target->Grid()->SetValue(0, 0, 0, 1e6);
    target->Grid()->SetValueBlank(1, 0, 0);
    QAction *manual = kvtest::MenuCommand(*main, "Simulation", "aSimProbabilityGrid");
    ASSERT_NE(manual, nullptr);
    ASSERT_TRUE(manual->isEnabled()) << manual->toolTip().toStdString();
    QStringList listed;
    bool seen = false;
    OnNextModal<TfrmTRANSWizardView>([&](TfrmTRANSWizardView *w) {
        seen = true;
        TekWizardControl *wiz = w->Wizard();
        ASSERT_TRUE(wiz->GoNext());
        // The page needs at least one transfer function before it lets the wizard go on.
        EXPECT_FALSE(wiz->GoNext()) << "a transfer function is needed";
        EXPECT_EQ(w->SelectedGrid(), target);
        w->findChild<QPushButton *>("bHistogram")->click();
        auto *name = w->findChild<QLineEdit *>("eName");
        // Set once: adding a category leaves mean and deviation as they are, and the three names
        // share them.
        w->findChild<QDoubleSpinBox *>("seMean")->setValue(8);
        w->findChild<QDoubleSpinBox *>("seSTD")->setValue(3);
        // Clay10 has to come before Clay1: the second is refused because its name is contained in
        // an entry already listed.
        for (const char *n : {"Clay10", "Clay1", "Sand"}) {
            name->setText(n);
            w->findChild<QPushButton *>("bAddCategorie")->click();
        }
        auto *list = w->findChild<QListWidget *>("lbTransfer");
        for (int i = 0; i < list->count(); ++i)
            listed << list->item(i)->text();
        ASSERT_TRUE(wiz->GoNext());
        ASSERT_TRUE(wiz->GoNext());
        w->findChild<QLineEdit *>("deOutputDir")->setText(outDir);
        w->findChild<QLineEdit *>("leGridNamePrefix")->setText("TF");
        ASSERT_TRUE(wiz->GoNext());
        wiz->FinishButton()->click();
    });
    manual->trigger();
    pump();
    ASSERT_TRUE(seen);
    EXPECT_EQ(listed, (QStringList{"Clay10(8,3,normal)", "Sand(8,3,normal)"})) << "Clay1 is part of Clay10";
    // One grid per accepted category, named by prefix and category.
    for (const char *name : {"TF_Clay10", "TF_Sand"}) {
        const QString file = outDir + "/" + name + ".grd3";
        ASSERT_TRUE(QFile::exists(file)) << name;
        auto *o = dynamic_cast<TekKvGrid3D *>(TekKalvoraManager::GetKvObject(name));
        ASSERT_NE(o, nullptr) << name;
        EXPECT_TRUE(o->Remark().startsWith("Generated in Kv3D using manual transfer function\r\n"));
        // Looked for in both grids: the remark lists the transfer functions of the whole
        // calculation, not just the grid's own.
        EXPECT_TRUE(o->Remark().contains("Sand Mean: 8.0000000E+0000 STD: 3.0000000E+0000"))
            << o->Remark().toStdString();
        TGrid r(TGridValueType::gvtDouble);
        r.Open(file);
        // The value 1e6 lies more than 300000 deviations from the mean. Its density is 0 in double
        // precision for both categories, and a share of a sum of 0 cannot be formed.
        EXPECT_TRUE(r.NodeIsBlank(0, 0, 0)) << "every density underflows";
        EXPECT_TRUE(r.NodeIsBlank(1, 0, 0)) << "blank in the source";
        // The nodes with x + y + z of 0 or 1 are left out, among them the two that were changed
        // above.
        for (int z = 0; z < 4; ++z)
            for (int y = 0; y < 7; ++y)
                for (int x = 0; x < 9; ++x)
                    if (x + y + z > 1)
                        EXPECT_NEAR(r.GetValue(x, y, z), 0.5, 1e-12) << x << " " << y << " " << z;
    }
}

// Log-normal transfer functions on a grid with values at and below 0: no
// log-normal density there, so with only log-normal categories those nodes
// are blank in every probability grid (never NaN); elsewhere the categories
// add up to 1. The "Logarithmic" box is hidden in the wizard; a test sets it.
TEST_F(SimulationWizard, LogNormalTransferFunctionsLeaveNodesAtOrBelowZeroBlank)
{
    // x + y + z (0 at the first node), two nodes below 0.
    target->Grid()->SetValue(1, 0, 0, -2.5f);
    // Far below 0, so that the size of the number cannot carry it past the check either.
    target->Grid()->SetValue(2, 0, 0, -1e30f);
    QAction *manual = kvtest::MenuCommand(*main, "Simulation", "aSimProbabilityGrid");
    ASSERT_NE(manual, nullptr);
    ASSERT_TRUE(manual->isEnabled()) << manual->toolTip().toStdString();
    QStringList listed;
    bool seen = false;
    OnNextModal<TfrmTRANSWizardView>([&](TfrmTRANSWizardView *w) {
        seen = true;
        TekWizardControl *wiz = w->Wizard();
        ASSERT_TRUE(wiz->GoNext());
        QCheckBox *log = nullptr;
        // The box is found by its caption, and hidden widgets are found as well.
        for (QCheckBox *b : w->findChildren<QCheckBox *>())
            if (b->text() == "Logarithmic")
                log = b;
        ASSERT_NE(log, nullptr);
        log->setChecked(true);
        // Means are given on the logarithmic scale: log 5 and log 12 make 5 and 12 the medians of
        // the two categories.
        const struct
        {
            const char *Name;
            double Mean;
        } categories[] = {{"Clay", std::log(5.0)}, {"Sand", std::log(12.0)}};
        for (const auto &c : categories) {
            w->findChild<QLineEdit *>("eName")->setText(c.Name);
            w->findChild<QDoubleSpinBox *>("seMean")->setValue(c.Mean);
            w->findChild<QDoubleSpinBox *>("seSTD")->setValue(0.5);
            w->findChild<QPushButton *>("bAddCategorie")->click();
        }
        auto *list = w->findChild<QListWidget *>("lbTransfer");
        for (int i = 0; i < list->count(); ++i)
            listed << list->item(i)->text();
        ASSERT_TRUE(wiz->GoNext());
        ASSERT_TRUE(wiz->GoNext());
        w->findChild<QLineEdit *>("deOutputDir")->setText(outDir);
        w->findChild<QLineEdit *>("leGridNamePrefix")->setText("LN");
        ASSERT_TRUE(wiz->GoNext());
        wiz->FinishButton()->click();
    });
    manual->trigger();
    pump();
    ASSERT_TRUE(seen);
    ASSERT_EQ(listed.size(), 2);
    // The mean in front is left out of the check, because the spin box rounds a logarithm to its
    // decimals.
    EXPECT_TRUE(listed[0].endsWith(",0.5,log normal)")) << listed[0].toStdString();
    TGrid clay(TGridValueType::gvtDouble), sand(TGridValueType::gvtDouble);
    clay.Open(outDir + "/LN_Clay.grd3");
    sand.Open(outDir + "/LN_Sand.grd3");
    ASSERT_EQ(clay.NumNodes(), 9 * 7 * 4);
    ASSERT_EQ(sand.NumNodes(), 9 * 7 * 4);
    for (int z = 0; z < 4; ++z)
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 9; ++x) {
                SCOPED_TRACE(testing::Message() << x << " " << y << " " << z);
                // Read from the grid in memory, which has the two changed nodes; the file it came
                // from still has the old values.
                const double v = target->Grid()->GetValue(x, y, z);
                // NaN would slip through a comparison, so it is ruled out before anything else is
                // asked of the node.
                for (const TGrid *r : {&clay, &sand})
                    EXPECT_FALSE(std::isnan(r->GetValue(x, y, z)));
                // Holds for three nodes: the 0 at the origin, -2.5 and -1e30.
                if (v <= 0) {
                    EXPECT_TRUE(clay.NodeIsBlank(x, y, z)) << v;
                    EXPECT_TRUE(sand.NodeIsBlank(x, y, z)) << v;
                    continue;
                }
                ASSERT_FALSE(clay.NodeIsBlank(x, y, z));
                ASSERT_FALSE(sand.NodeIsBlank(x, y, z));
                EXPECT_NEAR(clay.GetValue(x, y, z) + sand.GetValue(x, y, z), 1, 1e-12);
            }
    // The node holds 4. On the logarithmic scale it is 0.22 from clay's mean and 1.10 from sand's;
    // with a deviation of 0.5 clay gets about 0.91.
    EXPECT_GT(clay.GetValue(4, 0, 0), 0.5) << "5 is clay's median";
    // The node holds 8 + 4 = 12, the centre of the sand.
    EXPECT_GT(sand.GetValue(8, 4, 0), 0.5) << "12 is sand's median";
}

// The manual transfer function wizard's chart: the transfer functions are
// sampled up to the grid's maximum, the axis fields set the chart's ranges
// and "Save Chart..." writes the chart in the kind of the chosen filter.
TEST_F(SimulationWizard, TransferFunctionChartAxesAndSaveChart)
{
    QAction *manual = kvtest::MenuCommand(*main, "Simulation", "aSimProbabilityGrid");
    ASSERT_NE(manual, nullptr);
    const QString png = tmp.path() + "/tf-chart.png";
    bool seen = false, dialogSeen = false;
    double lastX = 0, xUpper = 0, yUpper = 0, logUpper = 0;
    QCPAxis::ScaleType logScale = QCPAxis::stLinear;
    OnNextModal<TfrmTRANSWizardView>([&](TfrmTRANSWizardView *w) {
        seen = true;
        TekWizardControl *wiz = w->Wizard();
        ASSERT_TRUE(wiz->GoNext());
        w->findChild<QLineEdit *>("eName")->setText("Clay");
        w->findChild<QDoubleSpinBox *>("seMean")->setValue(8);
        w->findChild<QDoubleSpinBox *>("seSTD")->setValue(3);
        w->findChild<QPushButton *>("bAddCategorie")->click();
        auto *chart = w->findChild<TqmCustomChart *>("cGrid");
        ASSERT_NE(chart, nullptr);
        // No histogram was drawn here, so the one series is that of the transfer function.
        ASSERT_EQ(chart->graphCount(), 1);
        // The key of the last point is the x value up to which the function was sampled.
        lastX = chart->graph(0)->data()->at(chart->graph(0)->dataCount() - 1)->key;
        w->findChild<QDoubleSpinBox *>("seXMax")->setValue(20);
        w->findChild<QDoubleSpinBox *>("seYMax")->setValue(50);
        // Read at once, since the fields act on the chart without a further click.
        xUpper = chart->BottomAxis()->range().upper;
        yUpper = chart->LeftAxis()->range().upper;
        // Switched on after the maximum was set, to see that the logarithmic axis keeps the upper
        // limit of 20.
        w->findChild<QCheckBox *>("cbXLog")->setChecked(true);
        logScale = chart->BottomAxis()->scaleType();
        logUpper = chart->BottomAxis()->range().upper;
        OnNextModal<QFileDialog>([&](QFileDialog *d) {
            dialogSeen = d->windowTitle() == "Save current grid to image file";
            d->selectNameFilter("PNG File (*.png)");
            d->setDirectory(QFileInfo(png).absolutePath());
            d->selectFile(QFileInfo(png).fileName());
            // selectFile does not have to fill the name field for a file that does not exist yet,
            // so the name is also typed into it.
            if (auto *edit = d->findChild<QLineEdit *>("fileNameEdit"))
                edit->setText(QFileInfo(png).fileName());
            // QFileDialog declares its accept as protected; through the base class it is public,
            // and the virtual call still ends in the file dialog's version.
            static_cast<QDialog *>(d)->accept();
        });
        w->findChild<QPushButton *>("bSave")->click();
        wiz->CancelButton()->click();
    });
    manual->trigger();
    pump();
    ASSERT_TRUE(seen);
    // The target's largest value is 8 + 6 + 3 = 17.
    EXPECT_NEAR(lastX, 17, 1e-9) << "sampled up to the grid's maximum";
    EXPECT_DOUBLE_EQ(xUpper, 20);
    EXPECT_DOUBLE_EQ(yUpper, 50);
    EXPECT_EQ(logScale, QCPAxis::stLogarithmic);
    EXPECT_DOUBLE_EQ(logUpper, 20);
    EXPECT_TRUE(dialogSeen);
    QFile f(png);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A PNG file starts with the byte 0x89 and the letters PNG, so this tells a real image from a
    // file that merely has the extension.
    EXPECT_TRUE(f.read(4).startsWith("\x89PNG"));
}

namespace {

// A well at (AE, AN), top at elevation 4: clay (CL) from 4 down to 1, sand
// (SA) from 1 to 0.
void AddTransWell(TekKvWells &AWells, double AE, double AN)
{
    // The stack belongs to s until it is handed to the wells at the end.
    auto s = AWells.CreateStack();
    s->SetEasting(AE);
    s->SetNorthing(AN);
    s->SetElevation(4);
    auto *clay = static_cast<TekKvCylinderLayerWellInfo *>(s->CylinderLayerInfos()->Add(s.get()));
    // Top and bottom are depths below the top of the well: 0 to 3 at elevation 4 is the clay from
    // 4 down to 1.
    clay->Top = 0;
    clay->Bottom = 3;
    clay->SetCode("CL");
    auto *sand = static_cast<TekKvCylinderLayerWellInfo *>(s->CylinderLayerInfos()->Add(s.get()));
    sand->Top = 3;
    sand->Bottom = 4;
    sand->SetCode("SA");
    // Moved, as the wells take over the stack; s is empty afterwards, and the layers have to be
    // complete by then.
    AWells.AddStack(std::move(s));
}

} // namespace

// Borehole metres per category and value bin, the transfer functions made
// from them and the probability grids looked up from the transfer functions.
TEST_F(SimulationWizard, BoreholeTransferFunctionsFromWellMetresPerBin)
{
    // 2 x 2 columns of 10 m cells, two layers of 2 m (elevations 0 to 2 and 2 to 4).
    TGrid g(TGridValueType::gvtDouble);
    // The coordinates are those of the cell centres: 5 and 15 with a spacing of 10 make cells from
    // 0 to 10 and 10 to 20, the elevations 1 and 3 layers from 0 to 2 and 2 to 4.
    g.InitGrid(5, 5, 1, 15, 15, 3, 2, 2, 2, true, TGridValueType::gvtDouble);
    const double values[2][2][2] = {{{12.3, 87.9}, {55, 40}}, {{25, 87.9}, {55, 40}}}; // [z][y][x]
    for (int z = 0; z < 2; ++z)
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                g.SetValue(x, y, z, values[z][y][x]);
    // Replaces the 40 in the upper layer, so that a blank node passes through the calculation too.
    g.SetValueBlank(1, 1, 1);
    const QString file = tmp.path() + "/resistivity.grd3";
    g.SaveGRD3Binary(file);
    QString error;
    TekKvGrid3D *grid = CreateGrid3DFromGridFile(file, "Resistivity", nullptr, &error);
    ASSERT_NE(grid, nullptr) << error.toStdString();

    TekKvWells wells;
    // Values of their own (the wells object starts with the built-in symbols).
    wells.Symbols()->AddNew(9001, "CL", "clay", 0);
    wells.Symbols()->AddNew(9002, "SA", "sand", 0);
    // In the lower layer this well has 1 m of sand and 1 m of clay, in the upper one 2 m of clay.
    AddTransWell(wells, 6, 6);  // the cell of 12.3 (bin 0) and 25 (bin 1)
    AddTransWell(wells, 15, 6); // on the left edge of the second cell: 87.9 (bin 7) twice
    // Meets no cell, so its metres must not appear in any bin.
    AddTransWell(wells, 25, 6); // outside the grid

    TTRANSBORHOLEModel m;
    int notes = 0;
    m.AddTransferFunctionsCompleteListener(
        "t", [&](const TKvTRANSFERFUNCTIONs &, const TKvTRANSFERFUNCTIONs &) { ++notes; });
    // A category is written as its name and the symbol value that belongs to it. The 10 is the bin
    // size.
    m.ComputeHistogram(&wells, grid, {"Clay:9001", "Sand:9002"}, 10, nullptr);
    EXPECT_EQ(notes, 1);
    ASSERT_EQ(m.TransferFunctions().size(), 2u);
    const TKvTRANSFERFUNCTION &clay = *m.TransferFunctions()[0], &sand = *m.TransferFunctions()[1];
    // The minimum 12.3 is cut off to 12 and the maximum 87.9 rounded to 88.
    EXPECT_EQ(clay.MinValue, 12);
    EXPECT_EQ(clay.MaxValue, 88);
    // Multiples of 10 from 12 to 97: 20 .. 90, eight bins.
    ASSERT_EQ(clay.Values.size(), 8u);
    // Bin 0: 1 m of each; bin 1: 2 m clay; bins 2 .. 6 carry bin 1 on; bin 7:
    // 3 m clay and 1 m sand.
    const double wantClay[] = {0.5, 1, 1, 1, 1, 1, 1, 0.75};
    // Bin 0 has 1 m of clay in 2 m, hence 0.5. Bin 7 gets the second well in both layers, 1 + 2 =
    // 3 m of clay in 4 m, hence 0.75. Bins without metres repeat the one before and so still add
    // up to 1.
    for (int b = 0; b < 8; ++b) {
        EXPECT_NEAR(clay.Values[size_t(b)], wantClay[b], 1e-12) << "bin " << b;
        EXPECT_NEAR(clay.Values[size_t(b)] + sand.Values[size_t(b)], 1, 1e-12) << "bin " << b;
    }
    // The histograms count cell heights (2 m).
    EXPECT_NEAR(m.Histograms()[0]->Values[7], 1.5, 1e-12);
    // Bin 7 holds 1 m of sand, which is half a cell height of 2 m; the 3 m of clay make 1.5.
    EXPECT_NEAR(m.Histograms()[1]->Values[7], 0.5, 1e-12);
    // Indexed by bin, then by well. A well counts once per bin: the second one meets bin 7 in two
    // layers and still gives 1.
    EXPECT_EQ(clay.WellCountMatrix[0][0], 1);
    EXPECT_EQ(clay.WellCountMatrix[7][1], 1);
    // The first well has no sand in bin 1, where its 2 m are all clay.
    EXPECT_EQ(sand.WellCountMatrix[1][0], 0);

    // Uses the transfer functions that ComputeHistogram left in the model, so it has to come
    // second and with the same bin size.
    m.ExecuteCalculation(outDir, "BH", "Soft data", 10);
    TGrid r(TGridValueType::gvtDouble);
    r.Open(outDir + "/BH_Clay.grd3");
    EXPECT_NEAR(r.GetValue(0, 0, 0), 0.5, 1e-12);  // 12.3: bin 0
    EXPECT_NEAR(r.GetValue(0, 1, 0), 1, 1e-12);    // 55: bin 4
    EXPECT_NEAR(r.GetValue(1, 0, 0), 0.75, 1e-12); // 87.9: bin 7
    // A node without a value in the source grid has no bin to look up and stays blank.
    EXPECT_TRUE(r.NodeIsBlank(1, 1, 1));
    auto *o = dynamic_cast<TekKvGrid3D *>(TekKalvoraManager::GetKvObject("BH_Sand"));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->Remark(), "Generated from Kv3D using softdata generation with category Sand\r\n Bin Size: 10");
}

// "Automatic Transfer Function..." from the Simulation menu: the wells'
// lithologies grouped into two categories, the transfer functions drawn and
// the probability grids written and added.
TEST_F(SimulationWizard, AutomaticTransferFunctionsThroughTheWizard)
{
    TGrid g(TGridValueType::gvtDouble);
    g.InitGrid(5, 5, 1, 15, 15, 3, 2, 2, 2, true, TGridValueType::gvtDouble);
    // The two layers differ by 5, which is the bin size set in the wizard. Each layer therefore
    // gets a bin of its own at the wells: 10.5 and 15.5 in the first column, 30.5 and 35.5 in the
    // second.
    for (int z = 0; z < 2; ++z)
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                g.SetValue(x, y, z, 10.5 + 20 * x + 5 * z + y);
    const QString file = tmp.path() + "/resistivity.grd3";
    g.SaveGRD3Binary(file);
    QString error;
    ASSERT_NE(CreateGrid3DFromGridFile(file, "Resistivity", nullptr, &error), nullptr) << error.toStdString();
    TekKvWells *wells = TransWellsObject("Boreholes", true);
    // New values and codes, so that the entries cannot be confused with symbols the object already
    // has.
    wells->Symbols()->AddNew(9001, "KVCLAY", "clay", 0);
    wells->Symbols()->AddNew(9002, "KVSAND", "sand", 0);
    // One well in each column of cells, both in the first row.
    for (double e : {6.0, 16.0}) {
        auto s = wells->CreateStack();
        s->SetEasting(e);
        s->SetNorthing(6);
        s->SetElevation(4);
        auto *clay = static_cast<TekKvCylinderLayerWellInfo *>(s->CylinderLayerInfos()->Add(s.get()));
        clay->Top = 0;
        clay->Bottom = 3;
        clay->SetCode("KVCLAY");
        auto *sand = static_cast<TekKvCylinderLayerWellInfo *>(s->CylinderLayerInfos()->Add(s.get()));
        sand->Top = 3;
        sand->Bottom = 4;
        sand->SetCode("KVSAND");
        wells->AddStack(std::move(s));
    }
    // Comes after the stacks, because the used symbols are found from the layers. The category
    // page lists the used ones alone, as the check on available shows.
    wells->UpdateSymbolsUsed();
    main->KalvoraManager()->RefreshTree();

    QAction *automatic = kvtest::MenuCommand(*main, "Simulation", "aSimProbabilityGridBorehole");
    ASSERT_NE(automatic, nullptr);
    ASSERT_TRUE(automatic->isEnabled()) << automatic->toolTip().toStdString();
    bool seen = false;
    int graphs = 0;
    QStringList available;
    OnNextModal<TfrmTRANSBORHOLEWizardView>([&](TfrmTRANSBORHOLEWizardView *w) {
        seen = true;
        TekWizardControl *wiz = w->Wizard();
        ASSERT_TRUE(wiz->GoNext());
        QStringList labels;
        for (const QLabel *l : w->findChildren<QLabel *>())
            labels << l->text();
        EXPECT_TRUE(labels.contains("Select Resistivity Grid:")) << labels.join('|').toStdString();
        w->findChild<QComboBox *>("cbWells")->setCurrentText("Boreholes");
        w->findChild<QComboBox *>("cbGrids")->setCurrentText("Resistivity");
        TFrameSelectCategory *frame = w->CategoryFrame();
        available = frame->AvailableEntries();
        // Wells and grid are chosen, yet a category is missing, and the page says so in one
        // message for all three.
        EXPECT_FALSE(wiz->GoNext()) << "no category yet";
        frame->NewCategory("Clay");
        // An entry consists of value, code and name, joined by colons, and goes into the category
        // created last.
        frame->AddSelected({"9001:KVCLAY:clay"});
        frame->NewCategory("Sand");
        frame->AddSelected({"9002:KVSAND:sand"});
        w->findChild<QSpinBox *>("seBinSize")->setValue(5);
        ASSERT_TRUE(wiz->GoNext()); // computes the transfer functions
        // Counted after the step, since that step computes and draws the functions, one series per
        // category.
        graphs = w->Chart()->graphCount();
        ASSERT_TRUE(wiz->GoNext());
        w->findChild<QLineEdit *>("deOutputDir")->setText(outDir);
        w->findChild<QLineEdit *>("leGridNamePrefix")->setText("Auto");
        ASSERT_TRUE(wiz->GoNext());
        wiz->FinishButton()->click(); // closes the wizard when done
    });
    automatic->trigger();
    pump();
    ASSERT_TRUE(seen);
    EXPECT_EQ(available, (QStringList{"9001:KVCLAY:clay", "9002:KVSAND:sand"}));
    EXPECT_TRUE(asked.contains("Please select Wells, a 3D Grid and add at least one group."));
    EXPECT_EQ(graphs, 2);
    for (const char *name : {"Auto_Clay", "Auto_Sand"}) {
        EXPECT_TRUE(QFile::exists(outDir + "/" + name + ".grd3")) << name;
        EXPECT_NE(TekKalvoraManager::GetKvObject(name), nullptr) << name;
    }
    // Each well: 1 m clay and 1 m sand in the lower layer, 2 m clay in the upper.
    TGrid r(TGridValueType::gvtDouble);
    r.Open(outDir + "/Auto_Clay.grd3");
    // The lower layer's 10.5 falls into the bin with 1 m of clay and 1 m of sand.
    EXPECT_NEAR(r.GetValue(0, 0, 0), 0.5, 1e-12);
    // The upper layer's 15.5 lies in the next bin, where both metres are clay. A larger bin would
    // mix the two layers.
    EXPECT_NEAR(r.GetValue(0, 0, 1), 1, 1e-12);
}

// The automatic transfer function wizard lists the enabled regions and the
// online, enabled wells objects and value grids, the last object of the
// tree first; measuring the wells shows the hourglass.
TEST_F(SimulationWizard, AutomaticTransferFunctionListsAndWaitCursor)
{
    TekKvObject *root = main->Kalvora()->KvRootObject();
    TekKvWells *first = TransWellsObject("First boreholes", true);
    // Two objects that must not be listed: this one has no database file, the next has one but is
    // disabled.
    TransWellsObject("Offline boreholes", false);
    TekKvWells *hidden = TransWellsObject("Disabled boreholes", true);
    hidden->SetEnabled(false);
    TransWellsObject("Last boreholes", true);
    first->Symbols()->AddNew(9001, "KVCLAY", "soft clay", 0);
    auto s = first->CreateStack();
    s->SetEasting(1005);
    s->SetNorthing(2005);
    // From elevation 0 the 30 m of clay reach down to -30, which is the depth range of the target
    // grid.
    s->SetElevation(0);
    auto *clay = static_cast<TekKvCylinderLayerWellInfo *>(s->CylinderLayerInfos()->Add(s.get()));
    clay->Top = 0;
    clay->Bottom = 30;
    clay->SetCode("KVCLAY");
    first->AddStack(std::move(s));
    first->UpdateSymbolsUsed();
    for (const char *name : {"Inside", "Switched off"}) {
        auto *r = new TekKvFenceRegion(root);
        root->AddChild(r);
        r->SetSilentDisplayName(name);
    }
    // Disabled through the scene after both regions were made in the same way, so the state is
    // their only difference.
    SimChildNamed(root, "Switched off")->SetEnabled(false);
    main->KalvoraManager()->RefreshTree();

    QAction *automatic = kvtest::MenuCommand(*main, "Simulation", "aSimProbabilityGridBorehole");
    ASSERT_NE(automatic, nullptr);
    // Copies the texts of a box into a list, in their order, as the order is part of the check.
    const auto items = [](const QComboBox *ABox) {
        QStringList l;
        for (int i = 0; i < ABox->count(); ++i)
            l << ABox->itemText(i);
        return l;
    };
    QStringList wellsItems, regionItems;
    bool waitWhileMeasuring = false, restored = false;
    QString summary;
    OnNextModal<TfrmTRANSBORHOLEWizardView>([&](TfrmTRANSBORHOLEWizardView *w) {
        wellsItems = items(w->findChild<QComboBox *>("cbWells"));
        regionItems = items(w->findChild<QComboBox *>("cbRegions"));
        TekWizardControl *wiz = w->Wizard();
        ASSERT_TRUE(wiz->GoNext());
        w->findChild<QComboBox *>("cbWells")->setCurrentText("First boreholes");
        w->findChild<QComboBox *>("cbGrids")->setCurrentText("Target");
        TFrameSelectCategory *frame = w->CategoryFrame();
        frame->NewCategory("Clay");
        frame->AddSelected({"9001:KVCLAY:soft clay"});
        // The cursor can be seen during the measuring alone, so the check hangs on the status text
        // that appears in the middle of it. It has to be connected before the step that measures.
        QObject::connect(w->findChild<QPlainTextEdit *>("mmSummary"), &QPlainTextEdit::textChanged, w, [&, w] {
            // The status line of the measuring.
            if (!w->findChild<QPlainTextEdit *>("mmSummary")->toPlainText().contains("Reading grouping information"))
                return;
            // Null when no cursor is set, so the pointer is tested before its shape.
            const QCursor *c = QApplication::overrideCursor();
            waitWhileMeasuring = c && c->shape() == Qt::WaitCursor;
        });
        ASSERT_TRUE(wiz->GoNext()); // measures the wells
        // Read directly after the step: the cursor must not outlast the measuring.
        restored = QApplication::overrideCursor() == nullptr;
        ASSERT_TRUE(wiz->GoNext());
        w->findChild<QLineEdit *>("deOutputDir")->setText(outDir);
        ASSERT_TRUE(wiz->GoNext());
        summary = w->findChild<QPlainTextEdit *>("mmSummary")->toPlainText();
        w->reject();
    });
    automatic->trigger();
    pump();
    // The last object comes first; the offline and the disabled one are missing.
    EXPECT_EQ(wellsItems, (QStringList{"Last boreholes", "First boreholes"}));
    // The entry for no region stands first, followed by the enabled region.
    EXPECT_EQ(regionItems, (QStringList{"(none)", "Inside"}));
    EXPECT_TRUE(waitWhileMeasuring);
    EXPECT_TRUE(restored);
    // The grouping in the summary: the category, then its entries in delimited form.
    EXPECT_TRUE(summary.contains("(Value:Group1,Group2,...,GroupN): \nClay:\n\"9001:KVCLAY:soft clay\"\n"))
        << summary.toStdString();
}

namespace {

// Kriging settings beside AFile with five experimental and five model lags.
void WriteKrigingSideCar(const QString &AFile, const QString &AFolder, TekInterpolationType AType)
{
    TekKalvoraInterpolation settings(AFolder);
    settings.InterpolationType = AType;
    auto *kriging = dynamic_cast<TekKvInterpolatorGSLIBBase *>(settings.Algorithm(AType));
    // Leaves this helper alone; the calling test continues without the settings file.
    ASSERT_NE(kriging, nullptr);
    TekVarioMod *mod = kriging->Session()->VarioMod();
    mod->Structures()->Add(new TekVarioModStructure);
    // Five lags at distances 10 to 50. The experimental values lie 1 above those of the model, 3
    // against 2 at the first lag, so the two series are not identical.
    for (int i = 1; i <= 5; ++i) {
        mod->VarioLags()->AddNew(i, 10.0 * i, 2.0 * i);
        kriging->Session()->VarioExp()->VarioLags()->AddNew(i, 10.0 * i, 2.0 * i + 1);
    }
    // Saved under the name of the grid file, which is how the settings are found again for that
    // grid.
    settings.SaveXML(AFile);
}

// Clicks AButton and answers the "Variogram Chart" window: its title and
// the points of its experimental and model series.
void ClickForVariogramChart(QPushButton *AButton, QString &ATitle, int &AExperimental, int &AModel)
{
    // Registered before the click further down, as the chart opens as a modal window. The results
    // go to the caller by reference.
    OnNextModal<TfGSLibVariogramChart>([&](TfGSLibVariogramChart *c) {
        ATitle = c->windowTitle();
        AExperimental = c->Chart()->graph(0)->dataCount();
        // In this window the model is series 2 and the experimental variogram series 0.
        AModel = c->Chart()->graph(2)->dataCount();
        c->reject();
    });
    AButton->click();
    // A few rounds of events let work that was put off, such as the deletion of the closed window,
    // take place before the form is used again.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

// The property forms of kriged grids (3D grid and surface): "Variogram..."
// shows the kriging's variograms in the "Variogram Chart" window.
TEST_F(SimulationWizard, GridFormVariogramButtonShowsTheKrigingVariograms)
{
    const QString file3 = tmp.path() + "/kriged.grd3";
    // The copy gives the kriged grid a file of its own; settings saved beside target.grd3 would
    // belong to the fixture's grid.
    QFile::copy(tmp.path() + "/target.grd3", file3);
    // Written before the object is created, so that the settings are in place when the grid is
    // loaded.
    WriteKrigingSideCar(file3, tmp.path(), TekInterpolationType::it3DKriging);
    TGrid flat(TGridValueType::gvtDouble);
    // 10 nodes over 90 give a spacing of 10. The values do not matter, as the form shows the
    // variograms and not the grid.
    flat.InitGrid(0, 0, 90, 90, 10, 10);
    flat.Fill(5);
    const QString file2 = tmp.path() + "/kriged.grd";
    flat.SaveSurferBinary7(file2);
    WriteKrigingSideCar(file2, tmp.path(), TekInterpolationType::it2DKriging);
    QString error;
    TekKvGrid3D *g = CreateGrid3DFromGridFile(file3, "Kriged", nullptr, &error);
    ASSERT_NE(g, nullptr) << error.toStdString();
    TekKvSurface *surface = CreateSurfaceFromGridFile(file2, "Kriged surface", nullptr, &error);
    ASSERT_NE(surface, nullptr) << error.toStdString();
    TekKalvoraManagerTree *tree = main->KalvoraManager();
    tree->RefreshTree();
    QAction *properties = tree->findChild<QAction *>(QStringLiteral("aManagerObjectProperties"));
    ASSERT_NE(properties, nullptr);
    // Opens the properties the way a user does: select the object, bring the menu up to date with
    // it, choose the command.
    auto openForm = [&](TekKvObject *AObject) {
        tree->ClearObjectSelection();
        tree->SelectNode(tree->NodeOfObject(AObject));
        tree->Menus()->UpdateManagerActions();
        properties->trigger();
        pump();
    };

    openForm(g);
    // A QPointer turns null when the form is deleted, so the later use does not touch a dead
    // object.
    QPointer<TfKvGrid3DEditor> form = dynamic_cast<TfKvGrid3DEditor *>(g->Editor());
    ASSERT_FALSE(form.isNull());
    ASSERT_TRUE(form->bVariogram->isEnabled()) << form->bVariogram->toolTip().toStdString();
    QString title;
    int experimental = -1, model = -1;
    // The counts start at -1, which tells a chart that did not open from one without points.
    ClickForVariogramChart(form->bVariogram, title, experimental, model);
    EXPECT_EQ(title, "Variogram Chart");
    EXPECT_EQ(experimental, 5);
    EXPECT_EQ(model, 5);
    // The first form is closed before the second object is selected and opened.
    form->close();

    openForm(surface);
    QPointer<TfKvSurfaceEditor> sform = dynamic_cast<TfKvSurfaceEditor *>(surface->Editor());
    ASSERT_FALSE(sform.isNull());
    ASSERT_TRUE(sform->bVariogram->isEnabled()) << sform->bVariogram->toolTip().toStdString();
    // Emptied, so that the title of the first chart cannot pass for the second one.
    title.clear();
    ClickForVariogramChart(sform->bVariogram, title, experimental, model);
    EXPECT_EQ(title, "Variogram Chart");
    EXPECT_EQ(experimental, 5);
    sform->close();
}

// A folder typed into the output page is taken as one chosen with "...": the
// page moves on; a typed folder that does not exist is refused with its name.
TEST_F(SimulationWizard, OutputPageTakesATypedFolder)
{
    QAction *simulate = main->Action(QStringLiteral("aManagerSimulate3DGrid"));
    const QString typed = tmp.path() + QStringLiteral("/typed output");
    ASSERT_TRUE(QDir().mkpath(typed));
    struct Case
    {
        QString Folder;
        int Page;
        QString Message; // empty: nothing asked
    };
    // The first folder does not exist, and the output page 3 stays with a message that names it.
    // The second exists and ends in a slash: the page moves on to 4, and the slash is removed from
    // the field.
    const Case cases[] = {{typed + QStringLiteral("/missing"), 3, "The folder does not exist: " + typed + "/missing"},
                          {typed + QStringLiteral("/"), 4, QString()}};
    for (const Case &c : cases) {
        asked.clear();
        int page = -1;
        QString taken;
        OnNextModal<TfrmSGSIMWizardView>([&](TfrmSGSIMWizardView *w) {
            FitDefaultModel(w);
            w->findChild<QLineEdit *>("leObjectName")->setText("Sim");
            auto *folder = w->findChild<QLineEdit *>("eGridDirectory");
            EXPECT_FALSE(folder->isReadOnly());
            // Emptied first, as the typed keys would be added to a text already there.
            folder->clear();
            // Typed key by key: this sends the signals of an edit by the user, which setText does
            // not.
            QTest::keyClicks(folder, c.Folder);
            TekWizardControl *wiz = w->Wizard();
            for (int i = 0; i < 3; ++i)
                wiz->GoNext();
            // The three steps before lead to the output page; this is the one under test. Its
            // result is seen in the page number.
            wiz->GoNext();
            page = wiz->ActivePage();
            // Read after the step, because the page may have tidied the text.
            taken = folder->text();
            wiz->CancelButton()->click();
        });
        ChooseSimulationKind("Unconditional Sequential Gaussian Simulation (SGSIM)");
        simulate->trigger();
        pump();
        EXPECT_EQ(page, c.Page) << c.Folder.toStdString();
        if (c.Message.isEmpty()) {
            EXPECT_FALSE(asked.contains("Please select a folder")) << asked.join('|').toStdString();
            // The path without the trailing slash, so file names joined to it do not get a double
            // one.
            EXPECT_EQ(taken, typed);
        } else {
            EXPECT_TRUE(asked.contains(c.Message)) << asked.join('|').toStdString();
        }
    }
}
