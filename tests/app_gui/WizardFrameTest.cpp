// The page wizards reached through the main window's menus: their buttons
// "To &Start Page" (the first page), "To &Last Page" (through the checks of
// every page between) and "&Help" (the wizard's own page of the program's
// HelpIds.txt, in the browser); the themes' "Colorscale..." keeping the
// colour scale folder of the general settings; the Add Data wizard's portal
// texts.
#include "AppFixture.h"

#include "SimulationKindStep.h"
#include "kvCacheManager.h"
#include "kvClassRegistry.h"
#include "kvCylinders.h"
#include "kvDatasetGrid.h"
#include "kvDatasetManager.h"
#include "kvFileExportWizard.h"
#include "kvGSLibPrograms.h"
#include "kvGrid3D.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraManagerTree.h"
#include "kvMainForm.h"
#include "kvModalSteps.h"
#include "kvSGSIMWizard.h"
#include "kvSurface.h"
#include "kvWizardControl.h"
#include "qmColorScaleEditor.h"
#include "qmGrid.h"
#include "qmHelp.h"
#include "qmRegistry.h"
#include "TestUtils.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

namespace {

// The command of that name in the main window's menus (sub-menus included).
QAction *FrameMenuCommandIn(QMenu *AMenu, const QString &AName)
{
    for (QAction *a : AMenu->actions()) {
        if (a->objectName() == AName)
            return a;
        if (a->menu())
            if (QAction *found = FrameMenuCommandIn(a->menu(), AName))
                return found;
    }
    return nullptr;
}

QAction *FrameMenuCommand(QMainWindow &AWindow, const QString &AName)
{
    for (QAction *m : AWindow.menuBar()->actions())
        if (m->menu())
            if (QAction *found = FrameMenuCommandIn(m->menu(), AName))
                return found;
    return nullptr;
}

const QString FrameWiki = QStringLiteral("https://www.kalvora3d.example/wiki/");

class WizardFrame : public AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        TekGSLibProgram::SetProgramFolder(kvtest::binDir());
        main = std::make_unique<TfMain>();
        finishStart(*main);
        main->NewProject(false);
        pump();
        datasets.CacheManager()->SetCacheFolder(tmp.path());
        RegisterDatasetClasses();
        SetKalvoraSourceManager(&sources);
        SetKalvoraDatasetManager(&datasets);
        oldOpener = SetWebOpener([this](const QUrl &AUrl) {
            opened << AUrl.toString();
            return true;
        });
        answer = TModalResult::mrYes; // closing questions
    }
    void TearDown() override
    {
        SetWebOpener(oldOpener);
        main.reset();
        SetKalvoraDatasetManager(nullptr);
        SetKalvoraSourceManager(nullptr);
        TekGSLibProgram::SetProgramFolder(QString());
        AppFixture::TearDown();
    }
    // A 3D grid of 4 x 3 x 2 nodes, selected in the object tree.
    TekKvGrid3D *AddSelectedGrid3D(const QString &AName)
    {
        TGrid g(TGridValueType::gvtSingle);
        g.InitGrid(0, 0, 0, 30, 20, 10, 4, 3, 2, true, TGridValueType::gvtSingle);
        for (int i = 0; i < 24; ++i)
            g.ValuesSingle()[i] = float(i);
        const QString file = tmp.filePath(AName + QStringLiteral(".grd3"));
        g.SaveGRD3Binary(file);
        QString error;
        TekKvGrid3D *grid = CreateGrid3DFromGridFile(file, AName, nullptr, &error);
        EXPECT_NE(grid, nullptr) << error.toStdString();
        main->KalvoraManager()->RefreshTree();
        TekKalvoraManagerTree *tree = main->KalvoraManager();
        tree->ClearObjectSelection();
        if (grid)
            tree->SelectNode(tree->NodeOfObject(grid));
        main->EnableDisable(false);
        return grid;
    }
    // Triggers the menu command and plays AStep on the page wizard it shows
    // (through the program's modal handler or its own modal loop); the
    // wizard is closed afterwards. False when no wizard came.
    bool OnWizardOf(const QString &ACommand, std::function<void(QDialog *, TekWizardControl *)> AStep)
    {
        QAction *command = FrameMenuCommand(*main, ACommand);
        EXPECT_NE(command, nullptr) << ACommand.toStdString();
        if (!command)
            return false;
        EXPECT_TRUE(command->isEnabled()) << ACommand.toStdString() << ": " << command->toolTip().toStdString();
        bool seen = false;
        onDialog = [&](QDialog &d) {
            if (auto *w = d.findChild<TekWizardControl *>(); w && !seen) {
                seen = true;
                AStep(&d, w);
            }
            return int(QDialog::Rejected);
        };
        auto *timer = new QTimer;
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, [&, timer] {
            auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            TekWizardControl *w = d ? d->findChild<TekWizardControl *>() : nullptr;
            if (!w || seen)
                return;
            seen = true;
            timer->stop();
            AStep(d, w);
            d->reject();
        });
        timer->start();
        command->trigger();
        pump();
        timer->stop();
        timer->deleteLater();
        onDialog = nullptr;
        return seen;
    }

    TekKalvoraSourceManager sources;
    TekKalvoraDatasetManager datasets;
    std::unique_ptr<TfMain> main;
    QStringList opened;
    TWebOpener oldOpener;
};

} // namespace

// Every wizard of the menus that has them shows "To &Start Page", "To &Last
// Page" and "&Help" (the histogram's help button is its "Update Bins");
// "&Help" opens the wizard's own page; "To &Last Page" stops where Next
// pressed page by page stops (the first page whose check refuses, or the
// last one) and "To &Start Page" goes back to the first page.
TEST_F(WizardFrame, EachWizardsJumpButtonsFollowItsPagesAndItsHelpOpensItsOwnPage)
{
    AddSelectedGrid3D(QStringLiteral("Field"));
    const struct
    {
        const char *Command, *SimKind, *Page; // Page: of the wizard's help, nullptr without "&Help"
    } cases[] = {
        {"aManagerSimulate3DGrid", "Unconditional Sequential Gaussian Simulation (SGSIM)",
         "Sequential_Gaussian_Simulation_Wizard"},
        {"aManagerSimulate3DGrid", "Multiple-point Statistics (MPS)", "MPS_Simulation_Wizard"},
        {"aSimProbabilityGrid", nullptr, "Manual_Transfer_Function_Wizard"},
        {"aSimProbabilityGridBorehole", nullptr, "Automatic_Transfer_Function_Wizard"},
        {"aSimETypes", nullptr, "E-Types_Grid_Wizard"},
        {"aSim1Dto3D", nullptr, "Conditional_Grid_from_Borehole_Wizard"},
        {"aSimGridMerging", nullptr, "3D_Grid_Merging_Wizard"},
        {"aThemeLocateLayer", nullptr, "Locate_Layer_Wizard"},
        {"aClayThick", nullptr, "Cumulative_Layer_Thickness_Theme"},
        {"aScreen", nullptr, "Screen_Theme_Wizard"},
        {"aAquifer", nullptr, "Aquifer_Vulnerability_Maps"},
        {"aFileExportFeflow", nullptr, "Export_Layer_Model_to_FEFLOW"},
        {"aHisto", nullptr, nullptr},
        {"aFileExportModelDB", nullptr, "Export_to_Model_Database"},
        {"aFileExportFiles", nullptr, "Export_to_Files"},
    };
    for (const auto &c : cases) {
        const QString name = QString::fromLatin1(c.Command) + (c.SimKind ? QStringLiteral(" ") + c.SimKind : "");
        SCOPED_TRACE(name.toStdString());
        opened.clear();
        QStringList helpOpened;
        int toLast = -1, stepwise = -1, afterStart = -1, first = -1;
        bool nextAfterLast = true, lastDisabledAtEnd = true;
        if (c.SimKind)
            ChooseSimulationKind(QString::fromLatin1(c.SimKind));
        const bool seen = OnWizardOf(QString::fromLatin1(c.Command), [&](QDialog *, TekWizardControl *w) {
            EXPECT_FALSE(w->ToStartButton()->isHidden());
            EXPECT_FALSE(w->ToLastButton()->isHidden());
            EXPECT_EQ(w->ToStartButton()->text(), QStringLiteral("To &Start Page"));
            EXPECT_EQ(w->ToLastButton()->text(), QStringLiteral("To &Last Page"));
            EXPECT_EQ(w->HelpButton()->isHidden(), c.Page == nullptr);
            first = w->ActivePage();
            if (c.Page) {
                EXPECT_EQ(w->HelpButton()->text(), QStringLiteral("&Help"));
                w->HelpButton()->click();
                helpOpened = opened;
            }
            EXPECT_FALSE(w->ToStartButton()->isEnabled()) << "on the first page";
            w->ToLastButton()->click();
            toLast = w->ActivePage();
            nextAfterLast = w->GoNext();
            lastDisabledAtEnd = w->NextEnabledPage(toLast) >= 0 || !w->ToLastButton()->isEnabled();
            w->ToStartButton()->click();
            afterStart = w->ActivePage();
            for (int guard = 0; guard < w->PageCount() && w->NextButton()->isEnabled(); ++guard) {
                const int before = w->ActivePage();
                w->NextButton()->click();
                if (w->ActivePage() == before)
                    break;
            }
            stepwise = w->ActivePage();
        });
        ASSERT_TRUE(seen);
        EXPECT_EQ(first, 0);
        if (c.Page)
            EXPECT_EQ(helpOpened, QStringList{FrameWiki + QString::fromLatin1(c.Page)});
        EXPECT_EQ(toLast, stepwise) << "To Last Page stops where Next stops";
        EXPECT_FALSE(nextAfterLast) << "To Last Page went as far as the checks let it";
        EXPECT_TRUE(lastDisabledAtEnd);
        EXPECT_EQ(afterStart, 0);
    }
}

// With every page's input in place, "To &Last Page" of the file export
// reaches the Finish page in one click, and a page whose check refuses (no
// output folder) keeps it there with its message.
// F1 on the Interpretation Databases Tool of its menu opens the tool's own
// page (its line was missing from the help table, so F1 opened the main page).
TEST_F(WizardFrame, F1OnTheInterpretationDatabasesToolOpensItsOwnPage)
{
    QAction *command = FrameMenuCommand(*main, QStringLiteral("aInterpretDBsTool"));
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(command->isEnabled()) << command->toolTip().toStdString();
    QString title;
    QStringList fromTool;
    bool seen = false;
    const auto press = [&](QDialog *d) {
        seen = true;
        title = d->windowTitle();
        opened.clear();
        QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_F1);
        fromTool = opened;
    };
    onDialog = [&](QDialog &d) {
        if (!seen)
            press(&d);
        return int(QDialog::Rejected);
    };
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!d || seen)
            return;
        press(d);
        d->reject();
    });
    timer.start();
    command->trigger();
    pump();
    timer.stop();
    onDialog = nullptr;
    ASSERT_TRUE(seen);
    EXPECT_EQ(title, QStringLiteral("Interpretation Databases Tool"));
    ASSERT_EQ(fromTool.size(), 1);
    EXPECT_TRUE(fromTool[0].endsWith(QStringLiteral("/Interpretation_Databases_Tool"))) << fromTool[0].toStdString();
}

TEST_F(WizardFrame, ToLastPageRunsEachChecksOnTheWayAndStopsAtTheFirstRefusal)
{
    const QString folder = tmp.filePath(QStringLiteral("out"));
    QDir().mkpath(folder);
    QString stoppedAt, reached, backAt;
    QStringList refused;
    ASSERT_TRUE(OnWizardOf(QStringLiteral("aFileExportFiles"), [&](QDialog *d, TekWizardControl *w) {
        auto *view = dynamic_cast<TfFileExportView *>(d);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->bToLast, w->ToLastButton()) << "the wizard control's own buttons";
        EXPECT_EQ(view->bHelp, w->HelpButton());
        view->eOutputFolder->setText(tmp.filePath(QStringLiteral("nowhere")));
        asked.clear();
        w->ToLastButton()->click();
        stoppedAt = w->Title(w->ActivePage());
        refused = asked;
        view->eOutputFolder->setText(folder);
        w->ToLastButton()->click();
        reached = w->Title(w->ActivePage());
        EXPECT_FALSE(w->ToLastButton()->isEnabled());
        EXPECT_TRUE(w->FinishButton()->isEnabled());
        w->ToStartButton()->click();
        backAt = w->Title(w->ActivePage());
    }));
    EXPECT_EQ(stoppedAt, QStringLiteral("Output Folder"));
    EXPECT_EQ(refused, QStringList{QStringLiteral("Select output folder!")});
    EXPECT_EQ(reached, QStringLiteral("Finish"));
    EXPECT_EQ(backAt, QStringLiteral("Welcome"));
}

// "Colorscale..." of the cumulative thickness, screen and aquifer wizards and
// of the drawdown dialog opens the colour scale editor in the folder of
// "LastDirColorScale" in the general settings and keeps the folder the user
// went to there.
TEST_F(WizardFrame, ColorscaleOpensInTheFolderOfTheGeneralSettingsAndKeepsTheNewOne)
{
    TqmRegistry *reg = ProgramRegistry();
    ASSERT_NE(reg, nullptr);
    const QString key = TekKalvoraGlobal::GeneralSettingsKey(), value = QStringLiteral("LastDirColorScale");
    // The drawdown needs a water table and a pump.
    TGrid wt(TGridValueType::gvtDouble);
    wt.InitGrid(500000, 6200000, 500100, 6200100, 5, 5);
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 5; ++i)
            wt.SetValue(i, j, 30);
    const QString wtFile = tmp.filePath(QStringLiteral("water table.grd"));
    wt.SaveSurferBinary7(wtFile);
    QString error;
    ASSERT_NE(CreateSurfaceFromGridFile(wtFile, QStringLiteral("Water table"), nullptr, &error), nullptr)
        << error.toStdString();
    TekKvObject *root = TekKalvoraManager::Scene()->KvRootObject();
    auto *pumpWell = dynamic_cast<TekKvCylinderZ *>(CreateKvObjectByClassName(QStringLiteral("TekKvCylinderZ"), root));
    ASSERT_NE(pumpWell, nullptr);
    root->AddChild(pumpWell);
    pumpWell->SetDisplayName(QStringLiteral("P1"));
    main->KalvoraManager()->RefreshTree();
    main->EnableDisable(false);
    const struct
    {
        const char *Command, *Button;
    } cases[] = {{"aClayThick", "bColorScale"},
                 {"aScreen", "bColorScale"},
                 {"aAquifer", "bColorScale"},
                 {"aDDTheis", "bColorScale"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Command);
        const QString before = tmp.filePath(QStringLiteral("scales_") + c.Command);
        const QString after = tmp.filePath(QStringLiteral("other_") + c.Command);
        QDir().mkpath(before);
        QDir().mkpath(after);
        reg->SetValue(key, value, before);
        QString startedIn;
        bool edited = false;
        QAction *command = FrameMenuCommand(*main, QString::fromLatin1(c.Command));
        ASSERT_NE(command, nullptr);
        ASSERT_TRUE(command->isEnabled()) << command->toolTip().toStdString();
        kvtest::OnNextModal<QDialog>([&](QDialog *form) {
            auto *button = form->findChild<QPushButton *>(QString::fromLatin1(c.Button));
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->text(), QStringLiteral("Colorscale..."));
            kvtest::OnNextModal<TfColorScaleEditor>([&](TfColorScaleEditor *e) {
                edited = true;
                startedIn = e->LastDir();
                // The user loads a scale from another folder.
                e->SetLastDir(after);
                e->reject();
            });
            button->click();
            form->reject();
        });
        command->trigger();
        pump();
        EXPECT_TRUE(edited);
        EXPECT_EQ(startedIn.toStdString(), before.toStdString());
        EXPECT_EQ(reg->GetValue(key, value, QString()).toStdString(), after.toStdString());
    }
}

// The portal form of the Add Data wizard: its welcome page tells what it adds
// from a portal, and its help is the portal wizard's page.
TEST_F(WizardFrame, ThePortalWizardsWelcomeNamesThePortalAndItsData)
{
    QString welcome;
    QStringList help;
    bool jumpButtons = true;
    ASSERT_TRUE(OnWizardOf(QStringLiteral("aKvObjectsAddProtalDataWizard"), [&](QDialog *d, TekWizardControl *w) {
        auto *label = d->findChild<QLabel *>(QStringLiteral("lblWelcome"));
        ASSERT_NE(label, nullptr);
        welcome = label->text();
        jumpButtons = !w->ToStartButton()->isHidden() || !w->ToLastButton()->isHidden() || !w->HelpButton()->isHidden();
        QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QApplication::sendEvent(label, &f1);
        help = opened;
    }));
    EXPECT_EQ(welcome.split(QLatin1Char('\n')),
              (QStringList{"Add Nimbora Data Wizard is used to add data from a Nimbora portal.", " ", " ",
                           "Supported data:", " ", "* 1D geophysical models", "* wells", "* 2D grids", "* 3D grids",
                           "* geophysical logs", "* XYZ points"}));
    EXPECT_FALSE(jumpButtons) << "the Add Data wizard has Back, Next, Finish and Cancel only";
    EXPECT_EQ(help, QStringList{FrameWiki + QStringLiteral("Add_Portal_Data_Wizard")});
}

// The model database export's welcome page: every object to export must be
// online and enabled.
TEST_F(WizardFrame, TheModelDatabaseExportsWelcomeAsksForOnlineData)
{
    QStringList labels;
    ASSERT_TRUE(OnWizardOf(QStringLiteral("aFileExportModelDB"), [&](QDialog *d, TekWizardControl *w) {
        for (QLabel *l : w->Page(0)->findChildren<QLabel *>())
            labels << l->text();
        Q_UNUSED(d);
    }));
    EXPECT_TRUE(labels.contains(QStringLiteral("All data must be online and enabled!")))
        << labels.join('|').toStdString();
}

// A click on a later page of a clickable route map goes there through the
// checks of the pages between (the first refusal keeps its page), a click on
// an earlier page goes back there; a route map that is not clickable keeps
// the page.
TEST(WizardFrameRouteMap, AClickGoesThroughThePagesBetweenAndStopsWhereOneRefuses)
{
    TekWizardControl w;
    bool allow = false;
    QStringList backs;
    for (const char *title : {"Welcome", "Input", "Settings", "Finish"})
        w.AddPage(new QWidget, QString::fromLatin1(title), QString());
    w.Events(1).Next = [&allow] { return allow; };
    w.Events(2).Back = [&backs] { backs << QStringLiteral("Settings"); };
    w.resize(600, 400);
    w.show();
    w.SetActivePage(0);
    const auto click = [&w](const QString &ATitle) {
        QListWidget *map = w.RouteMap();
        const QList<QListWidgetItem *> items = map->findItems(ATitle, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << ATitle.toStdString();
        const QPointF at = map->visualItemRect(items[0]).center();
        const QPointF global = map->viewport()->mapToGlobal(at);
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(map->viewport(), &press);
        QApplication::sendEvent(map->viewport(), &release);
    };
    click(QStringLiteral("Finish"));
    EXPECT_EQ(w.ActivePage(), 0) << "not clickable";
    w.SetRouteMapClickable(true);
    click(QStringLiteral("Finish"));
    EXPECT_EQ(w.ActivePage(), 1) << "the input page refuses";
    allow = true;
    click(QStringLiteral("Finish"));
    EXPECT_EQ(w.ActivePage(), 3);
    click(QStringLiteral("Input"));
    EXPECT_EQ(w.ActivePage(), 1);
    EXPECT_EQ(backs, QStringList{QStringLiteral("Settings")}) << "back through the pages between";
    // A disabled page is not on the route; the route map lists the others.
    w.SetPageEnabled(2, false);
    EXPECT_EQ(w.RouteMap()->count(), 3);
    EXPECT_EQ(w.RouteMapPage(2), 3);
    click(QStringLiteral("Finish"));
    EXPECT_EQ(w.ActivePage(), 3);
}
