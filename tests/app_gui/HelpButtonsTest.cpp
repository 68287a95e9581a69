// Help buttons of dialogs the main window opens: the About box's "License
// Agreement..." and the "&Help" of the ASCII source settings that the Add
// Data wizard opens for a text file each open their page of the help ids the
// build installs beside the program (the browser replaced by a recorder).
#include "AppFixture.h"

#include "kvAddDataWizard.h"
#include "kvWizardControl.h"
#include "kvASCIISourceSettingsForm.h"
#include "kvDatasetsInProgram.h"
#include "kvKalvora.h"
#include "kvKalvoraManagerTree.h"
#include "kvKalvoraSettings.h"
#include "kvMainForm.h"
#include "kvMap.h"
#include "kvMapEditorLayers.h"
#include "kvMapWindow.h"
#include "kvProgramUrls.h"
#include "kvSourcesInProgram.h"
#include "kvWelcome.h"
#include "qmGrid.h"
#include "qmHelp.h"

#include "TestUtils.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

namespace {

class HelpButtons : public AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        InstallDatasetsInProgram();
        InstallSourcesInProgram();
        main = std::make_unique<TfMain>();
        finishStart(*main);
        main->NewProject(false);
        pump();
    }
    void TearDown() override
    {
        main.reset();
        RemoveSourcesFromProgram();
        RemoveDatasetsFromProgram();
        SetWebOpener(oldOpener);
        AppFixture::TearDown();
    }
    static QString Page(const char *AName)
    {
        return HomePageAddress() + QStringLiteral("/wiki/") + QString::fromLatin1(AName);
    }

    std::unique_ptr<TfMain> main;
    QStringList opened;
    TWebOpener oldOpener = SetWebOpener([this](const QUrl &AUrl) {
        opened << AUrl.toString();
        return true;
    });
};

} // namespace

TEST_F(HelpButtons, LicenseAgreementOfTheAboutBoxOpensItsPage)
{
    QAction *about = main->Action(QStringLiteral("aHelpAbout"));
    ASSERT_NE(about, nullptr);
    bool shown = false;
    onDialog = [&](QDialog &d) {
        if (d.objectName() != QLatin1String("fKalvoraAbout"))
            return int(QDialog::Rejected);
        shown = true;
        QPushButton *license = nullptr;
        for (QPushButton *b : d.findChildren<QPushButton *>())
            if (b->text() == QLatin1String("License Agreement..."))
                license = b;
        EXPECT_NE(license, nullptr);
        if (license) {
            EXPECT_TRUE(license->isEnabled()) << license->toolTip().toStdString();
            license->click();
        }
        return int(QDialog::Accepted);
    };
    about->trigger();
    pump();
    EXPECT_TRUE(shown);
    EXPECT_EQ(opened, QStringList{Page("License_Agreement")});
}

TEST_F(HelpButtons, HelpOfTheAsciiSourceSettingsOpensItsPage)
{
    ProjectSettings()->SceneExtent() = TqmExtent(500000, 520000, 6100000, 6120000);
    const QString file = tmp.filePath(QStringLiteral("survey.xyz"));
    ASSERT_TRUE(kvtest::writeFile(file, "E N H\n500010 6100010 1.5\n500020 6100020 2.5\n"));
    bool settingsShown = false;
    QStringList openedThere;
    onDialog = [&](QDialog &d) {
        auto *w = dynamic_cast<TfKalvoraAddDataWizard *>(&d);
        if (!w)
            return int(QDialog::Rejected);
        w->NextClick();
        w->NextClick();
        w->SourceFilesChosen({file});
        if (!w->NextClick() || w->Wizard()->ActivePage() != TfKalvoraAddDataWizard::wpSourceSettings) {
            ADD_FAILURE() << "no source settings page: " << w->LastMessage().toStdString();
            return int(QDialog::Rejected);
        }
        QTimer::singleShot(0, [&] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *f = dynamic_cast<TfrmASCIISourceSettingsForm *>(top); f && f->isVisible()) {
                    settingsShown = true;
                    EXPECT_EQ(f->bHelp->text(), QStringLiteral("&Help"));
                    f->bHelp->click();
                    openedThere = opened;
                    EXPECT_TRUE(f->isVisible()) << "help leaves the dialog open";
                    f->bCancel->click();
                }
        });
        w->findChild<QAbstractButton *>(QStringLiteral("bSourceSettings"))->click();
        return int(QDialog::Rejected);
    };
    QAction *addData = main->Action(QStringLiteral("aKvObjectsAddDataWizard"));
    ASSERT_NE(addData, nullptr);
    main->EnableDisable(true);
    ASSERT_TRUE(addData->isEnabled()) << addData->toolTip().toStdString();
    addData->trigger();
    pump();
    EXPECT_TRUE(settingsShown);
    EXPECT_EQ(openedThere, QStringList{Page("ASCII_Source_Settings")});
}

// F1 on the forms of the program, each opened through its menu: the page of
// the form's own help context, also for the forms of the map window and the
// colour scale and symbol list editors of the Utilities menu.
TEST_F(HelpButtons, F1OnEachFormOpensTheFormsOwnPage)
{
    // A map with a grid layer, its window shown.
    TGrid grid(TGridValueType::gvtDouble);
    grid.InitGrid(570000, 6214000, 571000, 6215000, 11, 11);
    for (int j = 0; j < 11; ++j)
        for (int i = 0; i < 11; ++i)
            grid.SetValue(i, j, i + j);
    const QString gridFile = tmp.filePath(QStringLiteral("heights.grd"));
    grid.SaveSurferBinary7(gridFile);
    TekKvObject *maps = main->Kalvora()->KvRootMap();
    TekKalvoraManagerTree *tree = main->KalvoraManager();
    tree->RefreshTree();
    tree->SelectNode(tree->NodeOfObject(maps));
    main->EnableDisable(false);
    QAction *newMap = main->Action(QStringLiteral("aKvObjectsNewMap"));
    ASSERT_TRUE(newMap && newMap->isEnabled());
    newMap->trigger();
    pump();
    TfKvMapWindow *window = nullptr;
    for (int i = 0; i < maps->Count(); ++i)
        if (auto *m = dynamic_cast<TekKvMap *>(maps->Children(i)))
            window = dynamic_cast<TfKvMapWindow *>(m->MapWindow());
    ASSERT_NE(window, nullptr);
    window->Show();
    window->AddLayerFiles({gridFile});
    pump();

    const auto pressF1 = [this](QWidget *AWidget) {
        opened.clear();
        QTest::keyClick(AWidget, Qt::Key_F1);
        return opened;
    };
    // F1 in the next modal window once it shows, which is then closed.
    const auto onNextModal = [&](const std::function<void()> &ACommand, QString &ATitle) {
        QStringList got;
        bool done = false;
        QTimer timer;
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!d || done)
                return;
            done = true;
            ATitle = d->windowTitle();
            got = pressF1(d->focusWidget() ? d->focusWidget() : d);
            d->reject();
        });
        timer.start();
        ACommand();
        timer.stop();
        return got;
    };
    const auto trigger = [](QAction *AAction) {
        return [AAction] {
            ASSERT_TRUE(AAction && AAction->isEnabled()) << (AAction ? AAction->toolTip().toStdString() : "none");
            AAction->trigger();
        };
    };

    struct Case
    {
        const char *Form;
        std::function<QStringList(QString &)> Open;
        const char *Page;
    };
    TfKvMapEditorLayers *layers = nullptr;
    const Case cases[] = {
        {"Color Scale Editor",
         [&](QString &ATitle) {
             return onNextModal(trigger(main->findChild<QAction *>(QStringLiteral("aUtilColorScaleEditor"))), ATitle);
         },
         "Color_Scale_Editor"},
        {"Symbol List Editor",
         [&](QString &ATitle) {
             return onNextModal(trigger(main->findChild<QAction *>(QStringLiteral("aUtilSymbolsEditor"))), ATitle);
         },
         "Symbol_List_Editor"},
        {"Map Window",
         [&](QString &ATitle) {
             ATitle = QStringLiteral("Map Window");
             return pressF1(window->Canvas());
         },
         "Map_Window"},
        {"Layer Manager",
         [&](QString &ATitle) {
             window->Action(QStringLiteral("aMapLayers"))->trigger();
             pump();
             layers = window->LayerManager();
             if (!layers)
                 return QStringList();
             ATitle = QStringLiteral("Layer Manager");
             return pressF1(layers->LayerList());
         },
         "Layer_Manager"},
        {"Layer Symbology",
         [&](QString &ATitle) {
             if (!layers || !layers->LayerList()->topLevelItemCount())
                 return QStringList();
             layers->LayerList()->setCurrentItem(layers->LayerList()->topLevelItem(0));
             return onNextModal(trigger(layers->Action(QStringLiteral("aLayerSymbology"))), ATitle);
         },
         "Layer_Symbology"},
    };
    for (const Case &c : cases) {
        QString title;
        const QStringList got = c.Open(title);
        EXPECT_EQ(title, QString::fromLatin1(c.Form));
        EXPECT_EQ(got, QStringList{Page(c.Page)}) << c.Form;
    }
    if (layers)
        layers->close();
    window->close();
}
