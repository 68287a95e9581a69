// "Simulate Grid Values..." on a 3D grid: the sequential Gaussian simulation
// wizard, its variogram editor, the realizations as 3D grid objects under a
// group, stopping a running simulation and a simulation program that fails.
#include "AppFixture.h"

#include "../Kalvora3DObjects/points/XYZPointsTestSupport.h"
#include "kvClassRegistry.h"
#include "kvInterpolationWizard.h"
#include "kvXYZPoints.h"

#include "kvCacheManager.h"
#include "kvDatasetGrid.h"
#include "kvDatasetManager.h"
#include "kvGrid3D.h"
#include "kvSource.h"
#include "kvGSLibPrograms.h"
#include "kvKalvora.h"
#include "kvKalvoraManagerTree.h"
#include "kvMainForm.h"
#include "kvSGSIMWizard.h"
#include "kvVariogramEditor.h"
#include "kvWizardControl.h"
#include "qmGrid.h"
#include "qmCustomChart.h"
#include "qmStringGrid.h"
#include "TestUtils.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <cmath>

namespace {

TekKvObject *SimChildNamed(TGLBaseSceneObject *AParent, const QString &AName)
{
    for (int i = 0; i < AParent->Count(); ++i)
        if (auto *o = dynamic_cast<TekKvObject *>(AParent->Children(i)); o && o->DisplayName() == AName)
            return o;
    return nullptr;
}

// The command of the main window's menu, found by its name.
QAction *SimMenuCommand(QMainWindow &AWindow, const QString &AMenu, const QString &AName)
{
    for (QAction *m : AWindow.menuBar()->actions())
        if (m->text() == AMenu && m->menu())
            for (QAction *a : m->menu()->actions())
                if (a->objectName() == AName)
                    return a;
    return nullptr;
}

// Runs AStep on the next modal window of type T once it is shown.
template <class T> void OnNextModal(std::function<void(T *)> AStep)
{
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, AStep] {
        if (auto *w = qobject_cast<T *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            AStep(w);
        }
    });
    timer->start();
}

class SimulationWizard : public AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        TekGSLibProgram::SetProgramFolder(kvtest::binDir());
        main = std::make_unique<TfMain>();
        main->NewProject(false);
        pump();
        datasets.CacheManager()->SetCacheFolder(tmp.path());
        RegisterDatasetClasses();
        SetKalvoraSourceManager(&sources);
        SetKalvoraDatasetManager(&datasets);
        // The target geometry: 9 x 7 x 4 nodes, 10 m apart, from (1000, 2000, -30).
        TGrid g(TGridValueType::gvtSingle);
        g.InitGrid(1000, 2000, -30, 1080, 2060, 0, 9, 7, 4, true, TGridValueType::gvtSingle);
        for (int z = 0; z < 4; ++z)
            for (int y = 0; y < 7; ++y)
                for (int x = 0; x < 9; ++x)
                    g.SetValue(x, y, z, x + y + z);
        const QString file = tmp.path() + "/target.grd3";
        g.SaveGRD3Binary(file);
        QString error;
        target = CreateGrid3DFromGridFile(file, "Target", nullptr, &error);
        ASSERT_NE(target, nullptr) << error.toStdString();
        main->KalvoraManager()->RefreshTree();
        TekKalvoraManagerTree *tree = main->KalvoraManager();
        tree->ClearObjectSelection();
        tree->SelectNode(tree->NodeOfObject(target));
        main->EnableDisable(false);
        outDir = tmp.path() + "/realizations";
        QDir().mkpath(outDir);
    }
    void TearDown() override
    {
        main.reset();
        SetKalvoraDatasetManager(nullptr);
        SetKalvoraSourceManager(nullptr);
        TekGSLibProgram::SetProgramFolder(QString());
        AppFixture::TearDown();
    }
    // Fills the settings and output pages and moves to the last page.
    static void FillPages(TfrmSGSIMWizardView *w, int ACount, const QString &AName, const QString &AGroup,
                          const QString &AFolder)
    {
        w->findChild<QSpinBox *>("seNoRealizations")->setValue(ACount);
        w->findChild<QLineEdit *>("leObjectName")->setText(AName);
        w->findChild<QComboBox *>("cbGroupNode")->setCurrentText(AGroup);
        w->findChild<QLineEdit *>("eGridDirectory")->setText(AFolder);
        TekWizardControl *wiz = w->Wizard();
        while (wiz->ActivePage() < wiz->PageCount() - 1)
            ASSERT_TRUE(wiz->GoNext());
    }
    // A program folder holding only a shell script named sgsim.
    QString FakeSgsim(const QString &AScript)
    {
        const QString folder = tmp.path() + "/fake";
        QDir().mkpath(folder);
        QFile f(folder + "/sgsim");
        f.open(QIODevice::WriteOnly);
        f.write(("#!/bin/sh\n" + AScript + "\n").toUtf8());
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return folder;
    }
    TekKvObject *Group(const QString &AName) { return SimChildNamed(main->Kalvora()->KvRootObject(), AName); }

    TekKalvoraSourceManager sources;
    TekKalvoraDatasetManager datasets;
    std::unique_ptr<TfMain> main;
    TekKvGrid3D *target = nullptr;
    QString outDir;
};

} // namespace

TEST_F(SimulationWizard, TenRealizationsBecomeThreeDGridsUnderTheGroup)
{
    QAction *simulate = SimMenuCommand(*main, "Simulation", "aManagerSimulate3DGrid");
    ASSERT_NE(simulate, nullptr);
    ASSERT_TRUE(simulate->isEnabled()) << simulate->toolTip().toStdString();
    EXPECT_TRUE(main->UnavailableReason(QStringLiteral("aManagerSimulate3DGrid")).isEmpty());

    bool editorSeen = false, wizardSeen = false;
    int editorStructureRows = 0, chartModelPoints = 0;
    QStringList status;
    OnNextModal<TfrmSGSIMWizardView>([&](TfrmSGSIMWizardView *w) {
        wizardSeen = true;
        EXPECT_EQ(w->windowTitle(), "Sim Wizard: Sequential Gaussian Simulation");
        TekWizardControl *wiz = w->Wizard();
        ASSERT_TRUE(wiz->GoNext()); // the variogram page
        OnNextModal<TTfGSLibVariogramEditorView>([&](TTfGSLibVariogramEditorView *e) {
            editorSeen = true;
            editorStructureRows = e->StructureGrid()->RowCount();
            e->findChild<QPushButton *>("btnOK")->click();
        });
        w->findChild<QPushButton *>("bEditVariogram")->click();
        auto *chart = w->findChild<TqmCustomChart *>("cVariogram");
        ASSERT_NE(chart, nullptr);
        ASSERT_EQ(chart->graphCount(), 3);
        chartModelPoints = chart->graph(1)->dataCount();
        FillPages(w, 10, "Sim", "Simulations", outDir);
        w->Wizard()->FinishButton()->click();
        auto *list = w->findChild<QListWidget *>("lstStatusListBox");
        for (int i = 0; i < list->count(); ++i)
            status << list->item(i)->text();
        w->Wizard()->CancelButton()->click();
    });
    simulate->trigger();
    pump();
    ASSERT_TRUE(wizardSeen);
    EXPECT_TRUE(editorSeen);
    EXPECT_EQ(editorStructureRows, 2) << "the default spherical structure";
    EXPECT_GT(chartModelPoints, 2) << "the wizard's chart follows the editor";
    EXPECT_EQ(status.size(), 10);
    EXPECT_TRUE(status.contains("Simulation successfull :-)"));

    TekKvObject *group = Group("Simulations");
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->Count(), 10);
    std::vector<std::vector<double>> fields;
    for (int i = 1; i <= 10; ++i) {
        const QString name = QString("Sim_%1").arg(i);
        auto *g = dynamic_cast<TekKvGrid3D *>(SimChildNamed(group, name));
        ASSERT_NE(g, nullptr) << name.toStdString();
        EXPECT_EQ(g->Remark(), "Simulation created using SGSIM");
        EXPECT_FALSE(g->Enabled());
        const QString file = outDir + "/" + name + ".grd3";
        ASSERT_TRUE(QFile::exists(file));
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
                    v.push_back(r.GetValue(x, y, z));
                }
        fields.push_back(v);
    }
    // "Randomize" (the default): every realization has its own field.
    for (size_t i = 1; i < fields.size(); ++i)
        EXPECT_NE(fields[i], fields[0]) << "realization " << i + 1;
}

TEST_F(SimulationWizard, CancelStopsTheRunningProgramAndLeavesNoResults)
{
    TekGSLibProgram::SetProgramFolder(FakeSgsim("exec sleep 30"));
    QAction *simulate = main->Action(QStringLiteral("aManagerSimulate3DGrid"));
    qint64 stopMs = -1;
    bool closed = false;
    OnNextModal<TfrmSGSIMWizardView>([&](TfrmSGSIMWizardView *w) {
        FillPages(w, 3, "Stopped", "Stopped runs", outDir);
        QElapsedTimer clock;
        QTimer::singleShot(300, w, [w, &clock] {
            clock.start();
            w->Wizard()->CancelButton()->click();
        });
        w->Wizard()->FinishButton()->click();
        stopMs = clock.isValid() ? clock.elapsed() : -1;
        closed = !w->isVisible();
    });
    QElapsedTimer all;
    all.start();
    simulate->trigger();
    pump();
    EXPECT_LT(all.elapsed(), 10000);
    ASSERT_GE(stopMs, 0) << "Cancel was pressed while the program ran";
    EXPECT_LT(stopMs, 1000);
    EXPECT_TRUE(closed);
    TekKvObject *group = Group("Stopped runs");
    EXPECT_TRUE(group == nullptr || group->Count() == 0);
    EXPECT_TRUE(QDir(outDir).entryList(QDir::Files).isEmpty());
}

TEST_F(SimulationWizard, AFailingProgramShowsItsMessageAndParameterFile)
{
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
    simulate->trigger();
    pump();
    const QString joined = asked.join('\n');
    EXPECT_TRUE(joined.contains("the variogram has no structure")) << joined.toStdString();
    EXPECT_TRUE(joined.contains("sgsim.par")) << joined.toStdString();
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
    const std::vector<Case> cases = {{"", outDir, "Please enter an object name."},
                                     {"Sim", "", "Pleace select af folder"}};
    for (const Case &c : cases) {
        asked.clear();
        int page = -1;
        OnNextModal<TfrmSGSIMWizardView>([&](TfrmSGSIMWizardView *w) {
            w->findChild<QLineEdit *>("leObjectName")->setText(c.Name);
            w->findChild<QLineEdit *>("eGridDirectory")->setText(c.Folder);
            TekWizardControl *wiz = w->Wizard();
            for (int i = 0; i < 3; ++i)
                wiz->GoNext();
            EXPECT_FALSE(wiz->GoNext());
            page = wiz->ActivePage();
            wiz->CancelButton()->click();
        });
        simulate->trigger();
        pump();
        EXPECT_EQ(page, 3) << "the output page stays";
        EXPECT_TRUE(asked.contains(c.Message)) << asked.join('|').toStdString();
    }
}

// The interpolation wizard's variogram "Edit..." opens the variogram editor
// on the kriging settings' session with the selected points: the experimental
// variogram is computed and one spherical structure is added and fitted.
TEST_F(SimulationWizard, InterpolationVariogramEditOpensTheEditor)
{
    TekKvObject *group = Group(QStringLiteral("Points"));
    if (!group)
        group = main->Kalvora()->KvRootObject();
    auto *set = dynamic_cast<TekKvXYZPoints *>(CreateKvObjectByClassName(QStringLiteral("TekKvXYZPoints"), group));
    ASSERT_NE(set, nullptr);
    group->AddChild(set);
    set->SetSilentDisplayName(QStringLiteral("Levels"));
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
        editButtonEnabled = w->bEditVariogram->isEnabled();
        OnNextModal<TTfGSLibVariogramEditorView>([&](TTfGSLibVariogramEditorView *e) {
            editorSeen = true;
            experimentalLags = e->Chart()->graph(0)->dataCount();
            rows = e->StructureGrid()->RowCount();
            fitEnabled = e->findChild<QPushButton *>("btnFit")->isEnabled();
            e->findChild<QPushButton *>("btnOK")->click();
        });
        if (editButtonEnabled)
            w->bEditVariogram->click();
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
