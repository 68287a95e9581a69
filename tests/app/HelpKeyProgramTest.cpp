// Help in the modelling program: F1 on any of its forms opens the page that
// "HelpIds.txt" of the program folder gives for the form's help context (a
// widget takes its form's, a form with a context the file lacks gets the page
// of entry 1), and "Kalvora3D Wiki Help..." without a browser says so and
// shows the address.
#include "kvAbout.h"
#include "kvAppDialogs.h"
#include "kvChem5.h"
#include "kvChem5PropertyForm.h"
#include "kvDatasetsInProgram.h"
#include "kvGlobalEditor.h"
#include "kvGrid3D.h"
#include "kvGrid3DEyeDropEditor.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraManagerMenus.h"
#include "kvKalvoraManagerTree.h"
#include "kvMainForm.h"
#include "kvProgramClasses.h"
#include "kvProgramUrls.h"
#include "kvSourcesInProgram.h"
#include "kvUserQuestion.h"
#include "qmGrid.h"
#include "qmHelp.h"

#include "TestUtils.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

namespace {

void HelpKeyPump()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// The pages of the help file the build puts into the program folder, read
// here on their own: context number to address.
std::map<int, QString> HelpKeyPages()
{
    std::map<int, QString> pages;
    const QString text =
        QString::fromUtf8(kvtest::readFile(QCoreApplication::applicationDirPath() + QStringLiteral("/HelpIds.txt")));
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        pages[line.section(QLatin1Char('='), 0, 0).trimmed().toInt()] = line.section(QLatin1Char('='), 1).trimmed();
    return pages;
}

// Runs ARun; the first modal dialog that opens meanwhile (with exec) is
// handed to AAnswer, which must close it.
void HelpKeyModal(const std::function<void()> &ARun, const std::function<void(QDialog *)> &AAnswer)
{
    bool answered = false;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!d || answered)
            return;
        answered = true;
        AAnswer(d);
    });
    timer.start();
    ARun();
    timer.stop();
    EXPECT_TRUE(answered) << "no dialog opened";
}

QAction *HelpKeyMenuCommand(QMainWindow &AWindow, const QString &AMenu, const QString &ACaption)
{
    for (QAction *m : AWindow.menuBar()->actions())
        if (m->menu() && m->text() == AMenu)
            for (QAction *c : m->menu()->actions())
                if (c->text() == ACaption)
                    return c;
    return nullptr;
}

class HelpKeyProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterProgramClasses();
        InstallDatasetsInProgram();
        InstallSourcesInProgram();
        OldModal =
            SetModalHandler([this](QDialog &ADialog) { return Modal ? Modal(ADialog) : int(QDialog::Rejected); });
        OldDlg = SetMessageDlgHandler([this](const QString &AText, TMsgDlgType, TMsgDlgButtons) {
            Asked << AText;
            return TModalResult::mrNo;
        });
        // The browser: a recorder in place of the desktop's.
        OldOpener = SetWebOpener([this](const QUrl &AUrl) {
            Opened << AUrl.toString();
            return Browser;
        });
        Global = std::make_unique<TekKalvoraGlobal>(QStringLiteral("Kalvora3DTest"), Root.path());
        Main = std::make_unique<TfMain>();
        Main->NewProject(false);
        HelpKeyPump();
    }
    void TearDown() override
    {
        Main.reset();
        Global.reset();
        SetWebOpener(OldOpener);
        SetMessageDlgHandler(OldDlg);
        SetModalHandler(OldModal);
        RemoveSourcesFromProgram();
        RemoveDatasetsFromProgram();
    }
    // The page opened by F1 on the widget.
    QStringList PressF1(QWidget *AWidget)
    {
        Opened.clear();
        QTest::keyClick(AWidget, Qt::Key_F1);
        return Opened;
    }
    void SelectInTree(TekKvObject *AObject)
    {
        TekKalvoraManagerTree *tree = Main->KalvoraManager();
        tree->RefreshTree();
        tree->SelectNode(tree->NodeOfObject(AObject));
        tree->Menus()->UpdateManagerActions();
        Main->EnableDisable(true);
    }

    QTemporaryDir Root;
    std::unique_ptr<TekKalvoraGlobal> Global;
    std::unique_ptr<TfMain> Main;
    std::function<int(QDialog &)> Modal;
    TModalHandler OldModal;
    TMessageDlgHandler OldDlg;
    TWebOpener OldOpener;
    QStringList Asked, Opened;
    bool Browser = true;
};

} // namespace

TEST_F(HelpKeyProgram, F1OnEachFormOpensThePageOfItsHelpContext)
{
    const std::map<int, QString> pages = HelpKeyPages();
    for (int context : {1, 10005, 10027, 10108, 10353})
        ASSERT_FALSE(pages.count(context) == 0 || pages.at(context).isEmpty()) << "HelpIds.txt lacks " << context;
    for (int context : {10426, 20031})
        ASSERT_FALSE(pages.count(context) == 0 || pages.at(context).isEmpty()) << "HelpIds.txt lacks " << context;
    ASSERT_EQ(pages.count(424242), 0u);

    // The main window, and a widget inside it that has no context of its own.
    EXPECT_EQ(PressF1(Main.get()), QStringList{pages.at(10005)});
    EXPECT_EQ(PressF1(Main->KalvoraManager()), QStringList{pages.at(10005)}) << "the tree takes its window's";

    // "General Settings..." of the File menu.
    QAction *settings = HelpKeyMenuCommand(*Main, QStringLiteral("File"), QStringLiteral("General Settings..."));
    ASSERT_NE(settings, nullptr);
    QStringList fromSettings;
    HelpKeyModal([&] { settings->trigger(); },
                 [&](QDialog *ADialog) {
                     EXPECT_NE(qobject_cast<TfKalvoraGlobalEditor *>(ADialog), nullptr);
                     fromSettings = PressF1(ADialog->focusWidget() ? ADialog->focusWidget() : ADialog);
                     ADialog->reject();
                 });
    EXPECT_EQ(fromSettings, QStringList{pages.at(10027)});

    // "Chem5 Water Chemistry": New Object, then "Object Properties...".
    SelectInTree(Main->Kalvora()->KvRootObject());
    QAction *newChem5 = Main->findChild<QAction *>(QStringLiteral("aKvObjectsNewChem5"));
    ASSERT_TRUE(newChem5 && newChem5->isEnabled());
    newChem5->trigger();
    const auto sets = TekKalvoraManager::GetKvObjectsOf<TekKvChem5>();
    ASSERT_EQ(sets.size(), 1u);
    SelectInTree(sets[0]);
    QAction *properties = Main->KalvoraManager()->findChild<QAction *>(QStringLiteral("aManagerObjectProperties"));
    ASSERT_TRUE(properties && properties->isEnabled());
    properties->trigger();
    QPointer<TfKvChem5Editor> chem5 = dynamic_cast<TfKvChem5Editor *>(sets[0]->Editor());
    ASSERT_FALSE(chem5.isNull());
    EXPECT_EQ(PressF1(chem5), QStringList{pages.at(10108)});
    EXPECT_EQ(PressF1(chem5->tsProfile), QStringList{pages.at(10108)}) << "a page of the form";
    chem5->close();

    // The grid-node pick dialog of an edit session on a 3D grid: the eye
    // dropper clicked on the grid.
    TGrid block(TGridValueType::gvtSingle);
    block.InitGrid(1000, 2000, -50, 1100, 2100, 0, 11, 11, 6, TGridValueType::gvtSingle);
    for (int k = 0; k < 6; ++k)
        for (int j = 0; j < 11; ++j)
            for (int i = 0; i < 11; ++i)
                block.SetValue(i, j, k, i + j + k);
    const QString blockFile = Root.filePath(QStringLiteral("block.grd3"));
    ASSERT_TRUE(block.SaveGRD3Binary(blockFile, false));
    QString error;
    TekKvGrid3D *grid = CreateGrid3DFromGridFile(blockFile, QStringLiteral("Block"), nullptr, &error);
    ASSERT_NE(grid, nullptr) << error.toStdString();
    SelectInTree(grid);
    QAction *start = Main->Action(QStringLiteral("aManagerStartEditSession"));
    ASSERT_TRUE(start && start->isEnabled()) << start->toolTip().toStdString();
    start->trigger();
    HelpKeyPump();
    ASSERT_TRUE(grid->Editing());
    QStringList fromPick;
    HelpKeyModal([&] { grid->EditSelectNodes(1050, 2050, -20, grid); },
                 [&](QDialog *ADialog) {
                     EXPECT_NE(dynamic_cast<TfKvGrid3DEyeDropEditor *>(ADialog), nullptr);
                     EXPECT_EQ(ADialog->windowTitle(), QStringLiteral("Pick Grid Nodes Tool"));
                     fromPick = PressF1(ADialog->focusWidget() ? ADialog->focusWidget() : ADialog);
                     ADialog->reject();
                 });
    EXPECT_EQ(fromPick, QStringList{pages.at(10353)});
    SelectInTree(grid);
    Main->Action(QStringLiteral("aManagerStopEditSession"))->trigger();
    HelpKeyPump();

    // The 3D grid's own form, from "Object Properties...".
    SelectInTree(grid);
    ASSERT_TRUE(properties->isEnabled());
    properties->trigger();
    HelpKeyPump();
    QPointer<QWidget> gridForm = qobject_cast<QWidget *>(grid->Editor());
    ASSERT_FALSE(gridForm.isNull());
    EXPECT_EQ(PressF1(gridForm), QStringList{pages.at(20031)});
    gridForm->close();
    HelpKeyPump();

    // The About box of the Help menu.
    QStringList fromAbout;
    Modal = [&](QDialog &ADialog) {
        EXPECT_NE(qobject_cast<TfKalvoraAbout *>(&ADialog), nullptr);
        fromAbout = PressF1(&ADialog);
        return int(QDialog::Rejected);
    };
    Main->Action(QStringLiteral("aHelpAbout"))->trigger();
    Modal = nullptr;
    EXPECT_EQ(fromAbout, QStringList{pages.at(10426)});

    // "Export to Model Database..." of the File menu's Export.
    QAction *modelDb = Main->Action(QStringLiteral("aFileExportModelDB"));
    ASSERT_NE(modelDb, nullptr);
    ASSERT_TRUE(modelDb->isEnabled()) << modelDb->toolTip().toStdString();
    ASSERT_FALSE(pages.count(10284) == 0 || pages.at(10284).isEmpty());
    QStringList fromModelDb;
    Modal = [&](QDialog &ADialog) {
        ADialog.show();
        HelpKeyPump();
        fromModelDb = PressF1(ADialog.focusWidget() ? ADialog.focusWidget() : &ADialog);
        ADialog.hide();
        return int(QDialog::Rejected);
    };
    modelDb->trigger();
    Modal = nullptr;
    EXPECT_EQ(fromModelDb, QStringList{pages.at(10284)});

    // A form whose context the file lacks opens entry 1.
    QDialog unknown(Main.get());
    SetHelpContext(&unknown, 424242);
    unknown.show();
    HelpKeyPump();
    EXPECT_EQ(PressF1(&unknown), QStringList{pages.at(1)});
}

// F1 in the Add Data wizard of the Manager menu opens the wizard's page, in
// its portal form ("Add Portal Data Wizard...") the portal wizard's page.
TEST_F(HelpKeyProgram, F1InTheAddDataWizardsOpensTheirPages)
{
    const std::map<int, QString> pages = HelpKeyPages();
    for (int context : {10250, 20011})
        ASSERT_FALSE(pages.count(context) == 0 || pages.at(context).isEmpty()) << "HelpIds.txt lacks " << context;
    ASSERT_NE(pages.at(10250), pages.at(20011));
    struct Case
    {
        const char *Caption;
        int Context;
    };
    for (const Case &c : {Case{"Add Data Wizard...", 10250}, Case{"Add Portal Data Wizard...", 20011}}) {
        SCOPED_TRACE(c.Caption);
        QAction *command = HelpKeyMenuCommand(*Main, QStringLiteral("Manager"), QString::fromLatin1(c.Caption));
        ASSERT_TRUE(command && command->isEnabled());
        QStringList fromWizard;
        bool opened = false;
        Modal = [&](QDialog &ADialog) {
            opened = true;
            ADialog.show();
            HelpKeyPump();
            fromWizard = PressF1(ADialog.focusWidget() ? ADialog.focusWidget() : &ADialog);
            ADialog.hide();
            return int(QDialog::Rejected);
        };
        command->trigger();
        Modal = nullptr;
        ASSERT_TRUE(opened);
        EXPECT_EQ(fromWizard, QStringList{pages.at(c.Context)});
    }
}

TEST_F(HelpKeyProgram, WikiHelpWithoutABrowserSaysSoAndShowsTheAddress)
{
    const std::map<int, QString> pages = HelpKeyPages();
    ASSERT_EQ(pages.count(1), 1u);
    QAction *wiki = HelpKeyMenuCommand(*Main, QStringLiteral("Help"), QStringLiteral("Kalvora3D Wiki Help..."));
    ASSERT_NE(wiki, nullptr);
    struct Case
    {
        const char *What;
        bool Browser;
        bool Told;
    };
    for (const Case &c : {Case{"a browser", true, false}, Case{"no browser", false, true}}) {
        Browser = c.Browser;
        Asked.clear();
        Opened.clear();
        wiki->trigger();
        EXPECT_EQ(Opened, QStringList{pages.at(1)}) << c.What << ": the page is asked for";
        ASSERT_EQ(Asked.size(), c.Told ? 1 : 0) << c.What << ": " << Asked.join(u'|').toStdString();
        if (c.Told) {
            EXPECT_TRUE(Asked[0].contains(QStringLiteral("No web browser could be started"))) << Asked[0].toStdString();
            EXPECT_TRUE(Asked[0].contains(pages.at(1))) << "the address is shown: " << Asked[0].toStdString();
        }
    }
    // F1 without a browser tells the same, with the form's own page.
    Browser = false;
    Asked.clear();
    QTest::keyClick(Main.get(), Qt::Key_F1);
    ASSERT_EQ(Asked.size(), 1);
    EXPECT_TRUE(Asked[0].contains(pages.at(10005))) << Asked[0].toStdString();
}

// The program's own opener (the desktop's, as the program installs it at
// start): when the desktop finds no browser for the page, F1 and "Kalvora3D
// Wiki Help..." tell the user at once, with the address to open by hand. The
// desktop's opener is a stand-in script on PATH; none at all is tried too.
TEST_F(HelpKeyProgram, TheDesktopOpenerWithoutABrowserIsToldWithTheAddress)
{
    const std::map<int, QString> pages = HelpKeyPages();
    ASSERT_EQ(pages.count(1), 1u);
    ASSERT_EQ(pages.count(10005), 1u);
    QAction *wiki = HelpKeyMenuCommand(*Main, QStringLiteral("Help"), QStringLiteral("Kalvora3D Wiki Help..."));
    ASSERT_NE(wiki, nullptr);
    const QByteArray oldPath = qgetenv("PATH");
    const QByteArray oldBrowser = qgetenv("BROWSER");
    qunsetenv("BROWSER");
    InstallDesktopWebOpener();
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QString handed = bin.filePath(QStringLiteral("handed.txt"));
    // The stand-in writes the address it was handed, then ends as xdg-open
    // does: 0 when a browser took it, 3 when it found none.
    auto writeOpener = [&](int AExitCode) {
        const QString script = bin.filePath(QStringLiteral("xdg-open"));
        QFile::remove(script);
        kvtest::writeFile(script, QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\n"
                                                 "[ %2 -eq 0 ] || echo \"xdg-open: no method available for "
                                                 "opening '$1'\" >&2\nexit %2\n")
                                      .arg(handed)
                                      .arg(AExitCode)
                                      .toUtf8());
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    struct Case
    {
        const char *What;
        int ExitCode; // of the stand-in; -1: no opener on PATH
        bool Told;
    };
    for (const Case &c : {Case{"a browser took it", 0, false}, Case{"the desktop found no browser", 3, true},
                          Case{"no desktop opener, no browser", -1, true}}) {
        SCOPED_TRACE(c.What);
        QTemporaryDir empty;
        ASSERT_TRUE(empty.isValid());
        QFile::remove(handed);
        if (c.ExitCode >= 0)
            writeOpener(c.ExitCode);
        qputenv("PATH", (c.ExitCode >= 0 ? bin.path() : empty.path()).toLocal8Bit());
        for (const bool fromMenu : {true, false}) {
            SCOPED_TRACE(fromMenu ? "Kalvora3D Wiki Help..." : "F1");
            const QString page = pages.at(fromMenu ? 1 : 10005);
            Asked.clear();
            if (fromMenu)
                wiki->trigger();
            else
                QTest::keyClick(Main.get(), Qt::Key_F1);
            if (c.ExitCode >= 0)
                EXPECT_EQ(QString::fromUtf8(kvtest::readFile(handed)), QUrl(page).toString(QUrl::FullyEncoded));
            ASSERT_EQ(Asked.size(), c.Told ? 1 : 0) << Asked.join(u'|').toStdString();
            if (c.Told) {
                EXPECT_TRUE(Asked[0].contains(QStringLiteral("No web browser could be started")))
                    << Asked[0].toStdString();
                EXPECT_TRUE(Asked[0].contains(page)) << "the address is shown: " << Asked[0].toStdString();
            }
        }
    }
    qputenv("PATH", oldPath);
    if (!oldBrowser.isEmpty())
        qputenv("BROWSER", oldBrowser);
}
