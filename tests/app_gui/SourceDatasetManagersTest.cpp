// The Source Manager and the Dataset Manager as the user reaches them from the
// main window's commands: a grid dataset added on a source chosen in the
// Source Manager, renamed, cloned, reloaded and its users listed, then
// deleted with its objects from the Source Manager (the saved project keeps
// none of them); a CSV source made by the create-source wizard; an SQLite
// point database converted to SpatiaLite, read back by the spatialite tool;
// grids of the web service, chosen there and read with the login the service
// accepts.
#include "AppFixture.h"
#include "kvModalSteps.h"
#include "kvProgramManagers.h"
#include "qmTatukDialogs.h"
#include "kvWebServiceDialogs.h"
#include "kvSourceRemote.h"
#include "kvDatasetGrid.h"
#include "../Kalvora3DObjects/portal/StubSoapService.h"

#include "kvCacheManager.h"
#include "kvDatasetGridEditors.h"
#include "kvDatasetManager.h"
#include "kvDatasetFrames.h"
#include "kvDatasetManagerEditor.h"
#include "kvDatasetTabular.h"
#include "kvDatasetTypeEditors.h"
#include "dataset/kvDataSet.h"
#include "kvDatasetWells.h"
#include "kvKalvoraSettings.h"
#include "kvExtentFrame.h"
#include "kvDatasetsInProgram.h"
#include "kvKalvora.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraManagerTree.h"
#include "kvMainForm.h"
#include "kvObjectArchive.h"
#include "kvProjectContainer.h"
#include "kvSource.h"
#include "kvSourceADO.h"
#include "kvSourceCreateWizard.h"
#include "kvSourceManagerEditor.h"
#include "kvSourcesInProgram.h"
#include "kvSqlConnection.h"
#include "kvSurface.h"
#include "kvUserQuestion.h"
#include "kvWellDatasetDialog.h"
#include "qmGrid.h"
#include "qmTypes.h"

#include "TestUtils.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QHeaderView>
#include <QStyle>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <iterator>
#include <utility>

namespace {

// Plays the user's part on the modal windows in turn (kvModalSteps.h).
using TSdmUser = kvtest::TModalSteps;

// Posts the click through TModalSteps instead of calling click() on the spot. The steps use it
// where the button closes the window or opens the next one; buttons whose effect a step reads
// straight afterwards, such as bPreviewSQL or bAppendTableName, are clicked directly.
void SdmClick(QAbstractButton *AButton)
{
    kvtest::TModalSteps::Post(AButton);
}

// The same for actions: those that bring up another window, such as aRename, aClone or aConfig,
// are posted so that the step can return first. Actions that only leave a message, such as
// aUsedBy, are triggered directly by the steps.
void SdmTrigger(QAction *AAction)
{
    kvtest::TModalSteps::Post(AAction);
}

// Gives null when the window is not a T, and also for a null AWidget. The steps test for that and
// return false, which leaves a window meant for another step alone.
template <typename T> T *SdmAs(QWidget *AWidget)
{
    return qobject_cast<T *>(AWidget);
}

// Types the text into an input dialog and accepts it.
TSdmUser::TStep SdmInput(const QString &AText, QString *ALabel = nullptr)
{
    // The text is copied into the step, but ALabel is kept as a bare pointer: the caller's string
    // has to outlive the run in which the step is played. The default null means that the label is
    // of no interest.
    return [AText, ALabel](QWidget *w) {
        auto *d = SdmAs<QInputDialog>(w);
        if (!d)
            return false;
        // Title and label are joined with a bar so that one comparison covers both, for instance
        // "Rename Dataset|Enter new name for dataset: Grid".
        if (ALabel)
            *ALabel = d->windowTitle() + QLatin1Char('|') + d->labelText();
        d->setTextValue(AText);
        // The dialog is accepted from the event loop, after the step has returned. With d as the
        // timer's context the call is dropped if the dialog is destroyed before that.
        QTimer::singleShot(0, d, &QDialog::accept);
        return true;
    };
}

// The Dataset Manager: the type AType chosen, then "Add"; AManager gets the
// window.
TSdmUser::TStep SdmAddDataset(const QString &AType, TfKalvoraDatasetManagerEditor *&AManager)
{
    // AManager is captured by reference, so the caller's variable must live until the run is over.
    // It is assigned before the test, hence null after a window of another kind; later steps
    // compare their window with it to recognise the same manager again.
    return [AType, &AManager](QWidget *w) {
        AManager = SdmAs<TfKalvoraDatasetManagerEditor>(w);
        if (!AManager)
            return false;
        AManager->cbType->setCurrentIndex(AManager->cbType->findText(AType));
        // setCurrentIndex() alone does not send activated(), which Qt emits only for a choice made
        // by the user. Sending it by hand lets the manager react as it does to a real choice and
        // enable its "Add".
        emit AManager->cbType->activated(AManager->cbType->currentIndex());
        SdmClick(AManager->bAdd);
        return true;
    };
}

// A dataset's editor: "Source...".
TSdmUser::TStep SdmEditorSource()
{
    // Fits the editor of a new dataset as well as that of an existing one, since it looks at
    // nothing but the window's class. The Source Manager follows as the next window, so
    // SdmPickSource() is the natural next step.
    return [](QWidget *w) {
        auto *editor = SdmAs<TfDatasetEditor>(w);
        if (!editor)
            return false;
        SdmClick(editor->bSource);
        return true;
    };
}

// The Source Manager as the dataset's source picker: ASource chosen, then OK.
TSdmUser::TStep SdmPickSource(TekKvSource *ASource)
{
    // Only the pointer is captured, so ASource must still be in the Source Manager's list when the
    // step is played. The selection comes before the posted OK, because OK hands over whatever
    // source is selected at that moment.
    return [ASource](QWidget *w) {
        auto *picker = SdmAs<TfKalvoraSourceManagerEditor>(w);
        if (!picker)
            return false;
        picker->SelectSource(ASource);
        SdmClick(picker->bOK);
        return true;
    };
}

using SdmManagers = kvtest::TProgramManagers;

// Gives each test its own managers, main window and new project, so sources and datasets added by
// one test are not there for the next. RunWith() is the way the tests drive a window: it starts a
// main-window command and lets the given steps answer the windows that come up.
class SourceDatasetManagers : public AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        // The managers come up before the main window and before the call of
        // KalvoraDatasetManager() below, which needs them.
        managers = std::make_unique<SdmManagers>();
        InstallSourceDialogs(); // as the program's start-up does
        // Grids downloaded from a web service are cached here, so the cache files land in the
        // test's temporary folder and not in the user's.
        KalvoraDatasetManager()->CacheManager()->SetCacheFolder(tmp.path());
        main = std::make_unique<TfMain>();
        finishStart(*main);
        main->NewProject(false);
        pump();
    }
    void TearDown() override
    {
        // The window goes before the managers it works on, and both before the base fixture is
        // taken down. Leaving this to the members' destructors would be too late, since those run
        // only after TearDown() has finished.
        main.reset();
        managers.reset();
        AppFixture::TearDown();
    }
    // Runs a main-window command with the user's steps; all must have run.
    void RunWith(const char *ACommand, std::deque<TSdmUser::TStep> ASteps)
    {
        // A failed ASSERT in here returns from RunWith() only; the calling test carries on with
        // its own checks. The enabled state is tested first because trigger() on a disabled action
        // does nothing, and the run would then fail with no hint of the reason. The tool tip is
        // printed for the same purpose.
        QAction *a = main->Action(QString::fromLatin1(ACommand));
        ASSERT_NE(a, nullptr) << ACommand;
        ASSERT_TRUE(a->isEnabled()) << ACommand << ": " << a->toolTip().toStdString();
        // The player has to exist before the command is triggered: trigger() comes back only when
        // the modal windows are closed, and until then nothing but the steps can answer them.
        TSdmUser user(std::move(ASteps));
        a->trigger();
        pump();
        // Done() is false if a step was left over, for instance because its window did not appear
        // or did not reach the state the step waits for. The titles seen and the messages
        // collected in asked then show how far the run came.
        EXPECT_TRUE(user.Done()) << ACommand << " windows: " << user.Seen.join('|').toStdString()
                                 << " messages: " << asked.join('|').toStdString();
    }
    // A Surfer grid of 5 x 4 nodes.
    QString WriteGrid(const QString &AName)
    {
        // The values make each node recognisable: node (i, j) holds i + 10 * j, so the last one,
        // (4, 3), holds 4 + 30 = 34, which the web-service tests look up again after a download.
        // The spacing is 10 both ways: 40 over 4 intervals in X and 30 over 3 in Y.
        TGrid grid(TGridValueType::gvtDouble);
        grid.InitGrid(1000, 2000, 1040, 2030, 5, 4);
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 5; ++i)
                grid.SetValue(i, j, i + 10 * j);
        const QString file = tmp.filePath(AName);
        grid.SaveSurferBinary7(file);
        return file;
    }

    // Declared before main, so that destruction in reverse order also takes the window down first
    // if TearDown() did not get to it.
    std::unique_ptr<SdmManagers> managers;
    std::unique_ptr<TfMain> main;
};

} // namespace

// The "Manager" menu of the main window starts with the data wizards and the
// two managers, the same commands as the tool bars', and its "Dataset
// Manager..." and "Source Manager..." open those windows.
TEST_F(SourceDatasetManagers, TheManagerMenuHoldsTheDataWizardsAndTheManagers)
{
    QMenu *menu = nullptr;
    for (QAction *m : main->menuBar()->actions())
        if (m->menu() && m->text() == QLatin1String("Manager"))
            menu = m->menu();
    ASSERT_NE(menu, nullptr);
    // Separators are left out, so the positions compared below count commands only and a separator
    // between two of them does not shift the rest.
    QList<QAction *> items;
    for (QAction *a : menu->actions())
        if (!a->isSeparator())
            items << a;
    // The name under which the main window keeps the command, then the text the menu shows. The
    // order of the table is the order expected in the menu.
    const std::pair<const char *, const char *> heads[] = {
        {"aKvObjectsAddDataWizard", "Add Data Wizard..."},
        {"aKvObjectsAddProtalDataWizard", "Add Portal Data Wizard..."},
        {"aKvObjectsSetupModelDataWizard", "Setup Model Data Wizard..."},
        {"aFileDatasetManager", "Dataset Manager..."},
        {"aFileSourceManager", "Source Manager..."},
    };
    // The menu may hold further commands after these five; only its beginning is fixed. The check
    // also keeps items[i] below within the list.
    ASSERT_GE(items.size(), int(std::size(heads)));
    for (int i = 0; i < int(std::size(heads)); ++i) {
        SCOPED_TRACE(heads[i].second);
        EXPECT_EQ(items[i]->text(), QString::fromLatin1(heads[i].second));
        // Compares pointers, not texts: the menu must hold the very QAction the main window hands
        // out, so that its enabled state and its effect are the same in both places.
        EXPECT_EQ(items[i], main->Action(QString::fromLatin1(heads[i].first))) << "the tool bar's command";
        EXPECT_TRUE(items[i]->isEnabled()) << items[i]->toolTip().toStdString();
    }
    // The window's title is the menu text without the three dots, so one string serves to find
    // both the item and the window.
    for (const char *window : {"Dataset Manager", "Source Manager"}) {
        SCOPED_TRACE(window);
        QAction *item = nullptr;
        for (QAction *a : items)
            if (a->text() == QString::fromLatin1(window) + QStringLiteral("..."))
                item = a;
        ASSERT_NE(item, nullptr);
        bool shown = false;
        // The step matches on the title alone and refuses any other window. The item is triggered
        // directly instead of through RunWith(), because the path under test is the menu item
        // itself.
        TSdmUser user({[&](QWidget *w) {
            if (w->windowTitle() != QString::fromLatin1(window))
                return false;
            shown = true;
            // Closed through a timer, so that the step has returned before the modal window ends.
            QTimer::singleShot(0, qobject_cast<QDialog *>(w), &QDialog::reject);
            return true;
        }});
        item->trigger();
        pump();
        EXPECT_TRUE(shown) << user.Seen.join('|').toStdString();
    }
}

// Three runs on one source. The first creates, renames and clones a dataset; the second shows what
// a surface using it blocks; the third deletes the source together with all that hangs on it. Each
// run relies on the state the one before it left behind. The project is then saved and its
// archives searched for the deleted names.
TEST_F(SourceDatasetManagers, GridDatasetLivesInTheDatasetManagerAndLeavesWithItsSourceAndObjects)
{
    const QString file = WriteGrid(QStringLiteral("sdmgrid.grd"));
    TekKalvoraSourceManager *sources = KalvoraSourceManager();
    TekKalvoraDatasetManager *datasets = KalvoraDatasetManager();
    TekKvSource *source = sources->AddNewSource(TekKvSourceType::stFile);
    source->SetSource(file);
    source->SetSourceSubType(TekKvSourceSubType::sstFileGRD);
    source->SetSourceName(QStringLiteral("Sdm grid file"));

    // Add (the source chosen in the Source Manager, the grid dialog confirmed),
    // rename with slashes dropped, clone and keep the clone.
    QString renameLabel, cloneLabel;
    TfKalvoraDatasetManagerEditor *manager = nullptr;
    // A step that returns false stays pending, so the conditions at the head of the steps do the
    // waiting. Manager and dataset editor come up several times in this run, and the steps tell
    // the visits apart by the name shown: empty, "Grid", "SdmDepth", "SdmDepth copy".
    RunWith("aFileDatasetManager",
            {[&](QWidget *w) {
                 manager = SdmAs<TfKalvoraDatasetManagerEditor>(w);
                 if (!manager)
                     return false;
                 EXPECT_TRUE(manager->bClose->isVisible());
                 EXPECT_FALSE(manager->aAdd->isEnabled()); // no type chosen yet
                 manager->cbType->setCurrentIndex(manager->cbType->findText(QStringLiteral("Grid")));
                 // The same signal as in SdmAddDataset(); it is spelled out here so that "Add" can
                 // be checked before and after the choice of a type.
                 emit manager->cbType->activated(manager->cbType->currentIndex());
                 EXPECT_TRUE(manager->aAdd->isEnabled());
                 SdmClick(manager->bAdd);
                 return true;
             },
             [&](QWidget *w) {
                 auto *editor = SdmAs<TfDatasetEditor>(w);
                 if (!editor)
                     return false;
                 // The empty name also marks this as the first visit to the editor. The later step
                 // waits for a name that is filled in, which happens once the source and the grid
                 // dialog are done.
                 EXPECT_EQ(editor->eName->text(), QString()); // a new dataset has no name yet
                 SdmClick(editor->bSource);
                 return true;
             },
             SdmPickSource(source),
             [&](QWidget *w) {
                 auto *grid = SdmAs<TfKalvoraDatasetGridEditor>(w);
                 if (!grid)
                     return false;
                 SdmClick(grid->bOK);
                 return true;
             },
             [&](QWidget *w) {
                 auto *editor = SdmAs<TfDatasetEditor>(w);
                 if (!editor || editor->eName->text().isEmpty())
                     return false;
                 // Named after its type once its source was configured.
                 EXPECT_EQ(editor->eName->text(), QStringLiteral("Grid"));
                 // The location shown is the source's own display text, so this proves that the
                 // source picked in the Source Manager has reached the dataset.
                 EXPECT_EQ(editor->eLocation->text(), source->SourceDisplay());
                 SdmClick(editor->bOK);
                 return true;
             },
             [&](QWidget *w) {
                 // The same window as before and the new name in its current row: the editor was
                 // accepted and the list now stands on the added dataset. Renaming earlier would
                 // act on another row or on none.
                 if (w != manager || manager->DatasetName() != QLatin1String("Grid"))
                     return false;
                 SdmTrigger(manager->aRename);
                 return true;
             },
             SdmInput(QStringLiteral("Sdm/De\\pth"), &renameLabel),
             [&](QWidget *w) {
                 // The text typed holds one slash and one backslash, as the doubled one is C++
                 // escaping. Both are dropped: "Sdm/De\pth" becomes "SdmDepth".
                 if (w != manager || manager->DatasetName() != QLatin1String("SdmDepth"))
                     return false;
                 SdmTrigger(manager->aClone);
                 return true;
             },
             SdmInput(QStringLiteral("SdmDepth copy"), &cloneLabel),
             [&](QWidget *w) {
                 auto *editor = SdmAs<TfDatasetEditor>(w);
                 if (!editor)
                     return false;
                 EXPECT_EQ(editor->eName->text(), QStringLiteral("SdmDepth copy"));
                 SdmClick(editor->bOK);
                 return true;
             },
             [&](QWidget *w) {
                 if (w != manager || manager->DatasetName() != QLatin1String("SdmDepth copy"))
                     return false;
                 SdmClick(manager->bClose);
                 return true;
             }});
    // The rename label carries the old name, "Grid", which shows that the question was put before
    // the dataset changed.
    EXPECT_EQ(renameLabel, QStringLiteral("Rename Dataset|Enter new name for dataset: Grid"));
    EXPECT_EQ(cloneLabel, QStringLiteral("Clone Dataset|Enter name for new dataset"));
    TekKvDataset *depth = datasets->GetDataset(QStringLiteral("SdmDepth"));
    TekKvDataset *copy = datasets->GetDataset(QStringLiteral("SdmDepth copy"));
    ASSERT_NE(depth, nullptr);
    ASSERT_NE(copy, nullptr);
    // Both datasets point to the source by its name; the clone shares the source and does not
    // bring one of its own. This is why the deletion below has to take two datasets with it.
    EXPECT_EQ(depth->SourceName(), source->SourceName());
    EXPECT_EQ(copy->SourceName(), source->SourceName());
    EXPECT_EQ(copy->DatasetType(), TekKvDatasetType::dstGrid);

    // A surface shows the dataset: listed as its user, reloaded, not deletable.
    auto *surface = new TekKvSurface;
    // The surface is put into the scene's tree and the test does not delete it itself; the
    // deletion through the Source Manager below removes it.
    TekKalvoraManager::Scene()->KvRootObject()->Insert(0, surface);
    surface->SetDisplayName(QStringLiteral("SdmTerrain"));
    // The link to the dataset is the name, so it must be the name after the renaming.
    // RefreshData() then reads the grid, and the dataset must count as in use before the manager
    // is opened again.
    surface->SetGridDatasetName(QStringLiteral("SdmDepth"));
    surface->RefreshData();
    main->KalvoraManager()->RefreshTree();
    ASSERT_TRUE(depth->InUse());
    asked.clear();
    RunWith("aFileDatasetManager", {[&](QWidget *w) {
                manager = SdmAs<TfKalvoraDatasetManagerEditor>(w);
                if (!manager)
                    return false;
                // Searched in lower case and found as "SdmDepth": locating a dataset ignores case,
                // while the list keeps the spelling it was given.
                manager->LocateDatasetName(QStringLiteral("sdmdepth"));
                EXPECT_EQ(manager->DatasetName(), QStringLiteral("SdmDepth"));
                EXPECT_FALSE(manager->aDelete->isEnabled());
                // Triggered directly, since the list of users arrives as a message in asked and no
                // further window has to be answered. Reloading this file-based grid needs no
                // window either.
                manager->aUsedBy->trigger();
                manager->aReload->trigger();
                SdmClick(manager->bClose);
                return true;
            }});
    ASSERT_FALSE(asked.isEmpty());
    // Only the first message is compared, the one from "Used by". What the reload may add after it
    // is not fixed here.
    EXPECT_EQ(asked.first(), QStringLiteral("Dataset: SdmDepth is used by: \n-> SdmTerrain\n"));

    // The Source Manager deletes the source with both datasets and the surface.
    asked.clear();
    // The reply given to questions. The deletion asks for a confirmation and would stop at mrNo,
    // so the reply is mrYes for this run only and is set back right after it, before anything else
    // can ask.
    answer = TModalResult::mrYes;
    RunWith("aFileSourceManager", {[&](QWidget *w) {
                auto *dlg = SdmAs<TfKalvoraSourceManagerEditor>(w);
                if (!dlg)
                    return false;
                dlg->SelectSource(source);
                // The plain deletion is barred while datasets use the source. The command that
                // takes datasets and objects along is the one that still works, and it is
                // triggered two lines further down.
                EXPECT_FALSE(dlg->aDelete->isEnabled()); // in use
                dlg->aUsedBy->trigger();
                dlg->aDeleteWithDatasetsAndObjects->trigger();
                SdmClick(dlg->bCancel);
                return true;
            }});
    answer = TModalResult::mrNo;
    // Exactly two messages: the list of users and the confirmation. A third one would mean that
    // the deletion itself had something to report. The check also guards the two index accesses
    // below.
    ASSERT_EQ(asked.size(), 2) << asked.join('|').toStdString();
    EXPECT_EQ(asked[0], QLatin1Char('"') + file
                            + QStringLiteral("\"\nis used by these datasets:\n-> SdmDepth\n-> "
                                             "SdmDepth copy\n"));
    // The object is listed although it uses only one of the two datasets. No map layer uses the
    // source, and its heading still appears with nothing under it.
    EXPECT_EQ(asked[1], QStringLiteral("Deleting the source: Sdm grid file\n"
                                       "including datasets, objects and map layers used by the source, \n"
                                       "also deletes the datasets: \n-> SdmDepth\n-> SdmDepth copy\n"
                                       "and the objects: \n-> SdmTerrain\n"
                                       "and the map layers: \n\nDo you want to continue?"));
    // Looked up by name because source, depth, copy and surface were deleted with the source; from
    // here on those pointers must not be followed.
    EXPECT_EQ(sources->GetSource_Name(QStringLiteral("Sdm grid file")), nullptr);
    EXPECT_EQ(datasets->GetDataset(QStringLiteral("SdmDepth")), nullptr);
    EXPECT_EQ(datasets->GetDataset(QStringLiteral("SdmDepth copy")), nullptr);
    std::vector<TekKvObject *> objects;
    // The scene is searched by display name for the same reason: the old surface pointer can no
    // longer serve for a comparison.
    TekKalvoraManager::GetKvObjects(objects, [](TekKvObject *o) { return o->DisplayName() == "SdmTerrain"; });
    EXPECT_TRUE(objects.empty());

    // The saved project names none of them: every archive of the container,
    // opened with unzip.
    if (!kvtest::haveProgram(QStringLiteral("unzip")))
        GTEST_SKIP() << "unzip is not installed";
    const QString project = tmp.filePath(QStringLiteral("sdm.kvmod"));
    ASSERT_TRUE(main->SaveProjectAs(false, project));
    const QString look = tmp.filePath(QStringLiteral("look"));
    const QString unpacked = tmp.filePath(QStringLiteral("unpacked"));
    // Yields the archives packed in the container as files below the look folder. The list must
    // not be empty, or the loop would unpack nothing.
    const auto read = ReadProjectContainer(project, look);
    ASSERT_FALSE(read.Files.isEmpty());
    for (const QString &f : read.Files) {
        QString out;
        // All archives go into one folder. With -o unzip overwrites an entry of the same name
        // without asking; otherwise it would wait for an answer that nobody gives. The password is
        // the one the program uses for its own archives.
        ASSERT_EQ(kvtest::runProgram(QStringLiteral("unzip"),
                                     {QStringLiteral("-o"), QStringLiteral("-P"), DefaultArchivePassword(), f,
                                      QStringLiteral("-d"), unpacked},
                                     &out),
                  0)
            << out.toStdString();
    }
    // The contents of all unpacked files are strung together, so one search per name covers the
    // project file and anything stored beside it, in subfolders too.
    QByteArray all;
    QDirIterator it(unpacked, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile entry(it.next());
        ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
        all += entry.readAll();
    }
    // Makes sure there was something to search: without it, an empty folder would pass all the
    // checks below.
    ASSERT_TRUE(QFile::exists(unpacked + QStringLiteral("/Project.xml")));
    // "SdmDepth" also covers the clone, whose name begins with it. The grid file's name is
    // searched for as well, since the source would have been saved with its path.
    for (const char *gone : {"SdmDepth", "SdmTerrain", "Sdm grid file", "sdmgrid.grd"})
        EXPECT_FALSE(all.contains(gone)) << gone;
}

// The Dataset Manager's list begins with a fixed column of 40 pixels holding
// the row number and the icon of the dataset's type 20 pixels from its left
// edge.
TEST_F(SourceDatasetManagers, DatasetListShowsTheRowNumberAndTheTypeIconInItsFixedFirstColumn)
{
    TekKalvoraDatasetManager *datasets = KalvoraDatasetManager();
    // One dataset of each of four types, so four icons are compared. The list must show them in
    // the order they were added, as the loop below takes row numbers straight from this table.
    const std::pair<const char *, TekKvDatasetType> rows[] = {{"Sdm terrain", TekKvDatasetType::dstGrid},
                                                              {"Sdm points", TekKvDatasetType::dstTabular},
                                                              {"Sdm wells", TekKvDatasetType::dstWells},
                                                              {"Sdm picture", TekKvDatasetType::dstGraphic}};
    for (const auto &[name, type] : rows)
        datasets->AddNewDataset(type)->SetDatasetName(QString::fromLatin1(name));
    RunWith("aFileDatasetManager", {[&](QWidget *w) {
                auto *manager = SdmAs<TfKalvoraDatasetManagerEditor>(w);
                if (!manager)
                    return false;
                // This first column is the table's vertical header, not a column of cells. So the
                // row number comes from the model's header data, and the name from the cell in
                // column colName.
                QHeaderView *first = manager->lvDatasets->verticalHeader();
                EXPECT_TRUE(first->isVisible());
                EXPECT_EQ(first->width(), 40);
                // Drawn once, and all rows are then read from that one picture. Its pixels are
                // device pixels while positions are logical ones, hence the factor: at a scale of
                // 2 the point x = 23 is pixel 46.
                const QImage look = first->grab().toImage();
                const qreal scale = look.devicePixelRatio();
                for (int row = 0; row < int(std::size(rows)); ++row) {
                    SCOPED_TRACE(rows[row].first);
                    EXPECT_EQ(manager->lvDatasets->item(row, manager->colName)->text(),
                              QString::fromLatin1(rows[row].first));
                    EXPECT_EQ(manager->lvDatasets->model()->headerData(row, Qt::Vertical).toString(),
                              QString::number(row + 1));
                    // A point inside the icon's frame, clear of its letter.
                    const QColor want = DatasetTypeIcon(rows[row].second).toImage().pixelColor(3, 8);
                    // The icon starts 2 pixels below the top of its row and 20 from the left edge,
                    // and the compared point lies at (3, 8) inside it. For a row that starts at 60
                    // this gives the point (23, 70).
                    const int y = first->sectionViewportPosition(row) + 2 + 8;
                    EXPECT_EQ(look.pixelColor(int((20 + 3) * scale), int(y * scale)), want);
                }
                SdmClick(manager->bClose);
                return true;
            }});
}

// The Source Manager's first column (50 pixels, kept at that width) shows the
// row number and the icon of the source's type 20 pixels from its left edge;
// a cloud portal source has no icon.
TEST_F(SourceDatasetManagers, SourceListShowsTheRowNumberAndTheTypeIconInItsFirstColumn)
{
    TekKalvoraSourceManager *sources = KalvoraSourceManager();
    // Four of the source types with an icon. A type without one gives no pixel to compare, so it
    // is checked separately after the run.
    const std::pair<const char *, TekKvSourceType> rows[] = {{"Sdm file", TekKvSourceType::stFile},
                                                             {"Sdm csv", TekKvSourceType::stCSV},
                                                             {"Sdm access", TekKvSourceType::stAccess},
                                                             {"Sdm service", TekKvSourceType::stWebService}};
    for (const auto &[name, type] : rows)
        sources->AddNewSource(type)->SetSourceName(QString::fromLatin1(name));
    RunWith("aFileSourceManager", {[&](QWidget *w) {
                auto *dlg = SdmAs<TfKalvoraSourceManagerEditor>(w);
                if (!dlg)
                    return false;
                QTableWidget *grid = dlg->sgSources;
                EXPECT_EQ(grid->columnWidth(0), 50);
                // The viewport is grabbed and not the whole table, because visualItemRect() counts
                // from the viewport's corner. A picture with the header row in it would shift all
                // positions.
                const QImage look = grid->viewport()->grab().toImage();
                const qreal scale = look.devicePixelRatio();
                int seen = 0;
                for (int row = 0; row < grid->rowCount(); ++row) {
                    // The first cell of a row carries the address of its source as a number in
                    // UserRole. Going by it, the test depends neither on the order of the rows nor
                    // on there being no other sources in the list.
                    const auto *s =
                        reinterpret_cast<const TekKvSource *>(grid->item(row, 0)->data(Qt::UserRole).value<quintptr>());
                    // A row without a source gives a null pointer, which matches nothing; such
                    // rows and those of other sources are passed over.
                    const auto *r = std::find_if(std::begin(rows), std::end(rows), [s](const auto &ARow) {
                        return s && s->SourceName() == QLatin1String(ARow.first);
                    });
                    if (r == std::end(rows))
                        continue;
                    SCOPED_TRACE(r->first);
                    ++seen;
                    // The number counts the rows of the list, including those the loop passes
                    // over, so it follows row and not seen.
                    EXPECT_EQ(grid->item(row, 0)->text(), QString::number(row + 1));
                    const QRect cell = grid->visualItemRect(grid->item(row, 0));
                    const QColor want = SourceTypeIcon(r->second).toImage().pixelColor(3, 8);
                    // The same geometry as in the dataset list, 20 pixels in and 2 down, here
                    // measured from the cell's own corner.
                    EXPECT_EQ(look.pixelColor(int((cell.left() + 20 + 3) * scale), int((cell.top() + 2 + 8) * scale)),
                              want);
                }
                // Without this count the test would pass on a list in which none of the four
                // sources was found.
                EXPECT_EQ(seen, int(std::size(rows)));
                SdmClick(dlg->bCancel);
                return true;
            }});
    EXPECT_TRUE(SourceTypeIcon(TekKvSourceType::stNbPostGreSQL).isNull());
}

// The Dataset Editor puts the focus on "Cancel" each time it becomes active,
// also when the Source Manager it opened closes; a name rule that fails keeps
// it on the name edit.
TEST_F(SourceDatasetManagers, DatasetEditorFocusesCancelWhenItBecomesActive)
{
    KalvoraDatasetManager()->AddNewDataset(TekKvDatasetType::dstGrid)->SetDatasetName(QStringLiteral("Sdm terrain"));
    TfKalvoraDatasetManagerEditor *manager = nullptr;
    TfDatasetEditor *editor = nullptr;
    RunWith("aFileDatasetManager",
            {[&](QWidget *w) {
                 manager = SdmAs<TfKalvoraDatasetManagerEditor>(w);
                 if (!manager)
                     return false;
                 manager->LocateDatasetName(QStringLiteral("Sdm terrain"));
                 SdmTrigger(manager->aEdit);
                 return true;
             },
             [&](QWidget *w) {
                 editor = SdmAs<TfDatasetEditor>(w);
                 // Activation and focus may come a little after the window appears. Returning
                 // false keeps the step waiting until the editor is active and "Cancel" has the
                 // focus.
                 if (!editor || !editor->isActiveWindow() || editor->focusWidget() != editor->bCancel)
                     return false;
                 // Moves the focus away on purpose. When the editor later has it on "Cancel"
                 // again, that can only come from the return out of the Source Manager and not
                 // from the first opening.
                 editor->eName->setFocus();
                 SdmClick(editor->bSource);
                 return true;
             },
             [&](QWidget *w) {
                 auto *sources = SdmAs<TfKalvoraSourceManagerEditor>(w);
                 if (!sources)
                     return false;
                 SdmClick(sources->bCancel);
                 return true;
             },
             [&](QWidget *w) {
                 // Back from the Source Manager: the focus is on "Cancel" again.
                 if (w != editor || editor->focusWidget() != editor->bCancel)
                     return false;
                 editor->eName->clear();
                 // Called directly, so that the message, the focus and the window can be checked
                 // on the next lines. With the name cleared the editor refuses to close. value(0)
                 // gives an empty string if no message came, where an index access would run past
                 // the list.
                 editor->OKClick();
                 EXPECT_EQ(asked.value(0), QStringLiteral("Name for dataset is missing!"));
                 EXPECT_EQ(editor->focusWidget(), editor->eName);
                 EXPECT_TRUE(editor->isVisible());
                 // The name is still empty, so the editor can be left only by "Cancel". The
                 // dataset in the manager keeps its old name.
                 SdmClick(editor->bCancel);
                 return true;
             },
             [&](QWidget *w) {
                 if (w != manager)
                     return false;
                 SdmClick(manager->bClose);
                 return true;
             }});
}

// Walks the wizard page by page and records the pages it passes. The pages visited depend on the
// choices made on the way, so that list is part of what is checked, along with the source added
// and the exact bytes of the file written.
TEST_F(SourceDatasetManagers, CreateSourceWizardMakesACsvSourceWithItsHeaderLine)
{
    const QString location = tmp.filePath(QStringLiteral("sdm_new.txt")); // the extension follows the subtype
    TfKalvoraSourceCreateWizard *wizard = nullptr;
    QList<int> visited;
    RunWith("aFileSourceManager",
            {[&](QWidget *w) {
                 auto *dlg = SdmAs<TfKalvoraSourceManagerEditor>(w);
                 if (!dlg)
                     return false;
                 EXPECT_TRUE(dlg->aCreateSource->isEnabled());
                 SdmTrigger(dlg->aCreateSource);
                 return true;
             },
             [&](QWidget *w) {
                 wizard = SdmAs<TfKalvoraSourceCreateWizard>(w);
                 if (!wizard)
                     return false;
                 wizard->rbCSVFile->setChecked(true);
                 // At most four moves, which is just enough for subtype, CSV, location and finish.
                 // A page that refuses to let go therefore ends the loop instead of holding the
                 // test forever.
                 for (int i = 0; i < 4 && wizard->currentId() != TfKalvoraSourceCreateWizard::pgFinish; ++i) {
                     wizard->next();
                     visited << wizard->currentId();
                     // The input of a page is set once the page has been reached and before the
                     // next round leaves it. Set earlier, it could be overwritten when the page is
                     // prepared.
                     if (wizard->currentId() == TfKalvoraSourceCreateWizard::pgSubType)
                         wizard->rbCSV->setChecked(true);
                     if (wizard->currentId() == TfKalvoraSourceCreateWizard::pgLocation)
                         wizard->eLocation->setText(location);
                 }
                 SdmClick(wizard->button(QWizard::FinishButton));
                 return true;
             },
             [&](QWidget *w) {
                 auto *dlg = SdmAs<TfKalvoraSourceManagerEditor>(w);
                 // The manager is back in front. That it now has a current source shows the wizard
                 // was finished and its source taken into the list; until then the step waits.
                 if (!dlg || !dlg->Source())
                     return false;
                 EXPECT_EQ(dlg->Source()->SourceType(), TekKvSourceType::stCSV);
                 SdmClick(dlg->bCancel);
                 return true;
             }});
    // The grid pages are skipped for a CSV file.
    EXPECT_EQ(visited, QList<int>({TfKalvoraSourceCreateWizard::pgSubType, TfKalvoraSourceCreateWizard::pgCSV,
                                   TfKalvoraSourceCreateWizard::pgLocation, TfKalvoraSourceCreateWizard::pgFinish}));
    // The location was typed as sdm_new.txt. The CSV subtype replaces the extension, so the source
    // and the file are found under sdm_new.csv and, as checked at the end, nothing is created
    // under the name typed.
    const QString made = tmp.filePath(QStringLiteral("sdm_new.csv"));
    TekKvSource *s = KalvoraSourceManager()->GetSource_Source(made);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->SourceSubType(), TekKvSourceSubType::sstCSVCSV);
    EXPECT_EQ(s->SourceName(), QStringLiteral("sdm_new.csv"));
    QFile f(made);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Compared byte by byte, as the file is opened without text translation: semicolons between
    // the names, a single line, CR and LF at its end, and no byte order mark in front.
    EXPECT_EQ(f.readAll(), QByteArray("ID;X;Y;Z;YourValue1;YourValue2\r\n"));
    EXPECT_FALSE(QFile::exists(location));
}

// The result is checked by a program that shares no code with the converter, so both the rows and
// the geometry have to be readable from outside. The run also takes in the two refusals of the
// dialog, the missing coordinate system and the existing file, before it converts.
TEST_F(SourceDatasetManagers, PointDatabaseConvertedToSpatiaLiteGivesTheSameRowsToSpatialite)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("spatialite"));
    if (tool.isEmpty())
        GTEST_SKIP() << "the spatialite tool is not installed";
    // The wells' points in an SQLite file read as a point database.
    const QString db = tmp.filePath(QStringLiteral("sdm_wells.sqlite"));
    {
        // The block ends the connection's life before the program opens the file as a source.
        TSqlConnection c;
        c.SetDatabaseName(db);
        c.Open();
        c.ExecSQL("CREATE TABLE Wells (UID TEXT, X DOUBLE, Y DOUBLE, Z DOUBLE, Remark TEXT)");
        // The rows differ where a copy could go wrong: fractions, whole numbers in DOUBLE columns,
        // a negative value, a zero that must not turn into an empty field, and a NULL that must
        // stay empty.
        c.ExecSQL("INSERT INTO Wells VALUES ('B1', 512000.25, 6200000.5, 10.5, 'first'), "
                  "('B2', 512100, 6200100.75, -3, NULL), ('B3', 511900.125, 6199900, 0, 'third')");
    }
    TekKvSource *access = KalvoraSourceManager()->AddNewSource(TekKvSourceType::stAccess);
    access->SetSource(db);
    access->SetSourceSubType(TekKvSourceSubType::sstAccess);
    access->SetSourceName(QStringLiteral("Sdm wells"));
    auto tabular = std::make_unique<TekKvDatasetTabular>();
    tabular->SetDatasetName(QStringLiteral("Sdm well points"));
    tabular->SetSourceName(QStringLiteral("Sdm wells"));
    // The plain pointer is taken before the move, because afterwards tabular is empty and the
    // manager owns the dataset. It remains usable as long as the dataset stays in the manager.
    TekKvDatasetTabular *points = tabular.get();
    KalvoraDatasetManager()->Add(std::move(tabular));

    // Turns sdm_wells.sqlite into sdm_wells_sl.sqlite. The name has to differ from the source's,
    // since the dialog does not write over an existing file.
    const QString destination = tmp.filePath(QStringLiteral("sdm_wells.sqlite")).replace(".sqlite", "_sl.sqlite");
    answer = TModalResult::mrOk;
    RunWith("aFileSourceManager", {[&](QWidget *w) {
                                       auto *dlg = SdmAs<TfKalvoraSourceManagerEditor>(w);
                                       if (!dlg)
                                           return false;
                                       dlg->SelectSource(access);
                                       EXPECT_TRUE(dlg->aConvertToSpatiaLite->isEnabled());
                                       SdmTrigger(dlg->aConvertToSpatiaLite);
                                       return true;
                                   },
                                   [&](QWidget *w) {
                                       auto *convert = SdmAs<TfrmSpatiaLite_Convert>(w);
                                       if (!convert)
                                           return false;
                                       // The proposal is the source's file with the extension .sqlite.
                                       EXPECT_EQ(convert->DestinationFilePath(), db);
                                       convert->bConvert->click(); // refused: no EPSG code yet
                                       SdmClick(convert->bEPSG);
                                       return true;
                                   },
                                   [&](QWidget *w) {
                                       // The coordinate-system picker, searched by code.
                                       auto *d = SdmAs<TfEpsgSelectDialog>(w);
                                       if (!d)
                                           return false;
                                       // The filter only narrows the list, and more than one entry
                                       // may match the digits. SetCode() then picks the exact
                                       // system.
                                       d->eFilter->setText(QStringLiteral("25832"));
                                       EXPECT_GE(d->VisibleCount(), 1);
                                       d->SetCode(25832);
                                       QTimer::singleShot(0, d, &QDialog::accept);
                                       return true;
                                   },
                                   [&](QWidget *w) {
                                       auto *convert = SdmAs<TfrmSpatiaLite_Convert>(w);
                                       // The converter is seen for the second time, now with the
                                       // code handed back by the picker. Until the code is there
                                       // the step waits.
                                       if (!convert || convert->EPSG() != 25832)
                                           return false;
                                       convert->bConvert->click(); // refused: the file exists
                                       // Set only after the refusal, so that the same dialog first
                                       // rejects the proposal and then accepts the new name
                                       // without being opened again.
                                       convert->SetDestinationFilePath(destination);
                                       SdmClick(convert->bConvert);
                                       return true;
                                   },
                                   [&](QWidget *w) {
                                       auto *dlg = SdmAs<TfKalvoraSourceManagerEditor>(w);
                                       // The conversion counts as finished when the manager stands
                                       // on a source other than the original: that is the new
                                       // SpatiaLite source.
                                       if (!dlg || !dlg->Source() || dlg->Source() == access)
                                           return false;
                                       SdmClick(dlg->bCancel);
                                       return true;
                                   }});
    answer = TModalResult::mrNo;
    EXPECT_TRUE(asked.contains(QStringLiteral("Select EPSG for the interpretation points.")));
    EXPECT_TRUE(asked.contains(QStringLiteral("Destination file already exists, please select another name. ")));
    EXPECT_TRUE(asked.contains(QStringLiteral("SpatiaLite database created: ") + destination
                               + QStringLiteral(". Added as source and used by 1 dataset.")))
        << asked.join('|').toStdString();
    TekKvSource *converted = KalvoraSourceManager()->GetSource_Source(destination);
    ASSERT_NE(converted, nullptr);
    EXPECT_EQ(converted->SourceType(), TekKvSourceType::stSpatiaLite);
    EXPECT_EQ(converted->SourceSubType(), TekKvSourceSubType::sstSpatiaLiteInterpretation);
    // The dataset was moved over to the new source by name and took on the chosen coordinate
    // system, which matches the message "used by 1 dataset".
    EXPECT_EQ(points->SourceName(), converted->SourceName());
    EXPECT_EQ(points->EPSG, 25832);
    EXPECT_NE(KalvoraSourceManager()->GetSource_Name(QStringLiteral("Sdm wells")), nullptr); // kept, unused

    QProcess p;
    // The arguments are passed as a list without a shell, so the query needs no quoting. X(), Y()
    // and Srid() read the stored geometry, which proves the points themselves and not just copied
    // number columns.
    p.start(tool, {destination, QStringLiteral("SELECT uid, X(xypoint), Y(xypoint), z, remark, Srid(xypoint) FROM "
                                               "Wells ORDER BY uid;")});
    // False after 30 seconds, and also when the tool could not be started, so the output below is
    // read only from a process that has ended.
    ASSERT_TRUE(p.waitForFinished(30000));
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList rows;
    // Only lines that start with B are rows of the table; any other text the tool prints is
    // ignored. ORDER BY fixes their sequence.
    for (const QString &l : lines)
        if (l.startsWith(QLatin1Char('B')))
            rows << l.trimmed();
    // The bar separates the fields. Whole numbers come back as doubles, 512100 as 512100.0, and
    // the missing remark of B2 shows as the empty field between two bars.
    EXPECT_EQ(rows, QStringList({"B1|512000.25|6200000.5|10.5|first|25832", "B2|512100.0|6200100.75|-3.0||25832",
                                 "B3|511900.125|6199900.0|0.0|third|25832"}))
        << lines.join('\n').toStdString();
}

// A point table added in the Dataset Manager: its source chosen, the
// "Tabular Dataset" dialog builds FROM from the tables the database offers,
// fills the field lists from the chosen table and keeps a condition with a
// comma whole; the dataset reads the rows the condition lets through.
TEST_F(SourceDatasetManagers, TabularDatasetIsBuiltFromTheTablesTheDatabaseOffers)
{
    const QString db = tmp.filePath(QStringLiteral("sdmpoints.sqlite"));
    {
        TSqlConnection c;
        c.SetDatabaseName(db);
        c.Open();
        c.ExecSQL(QStringLiteral("CREATE TABLE PTS (X REAL, Y REAL, Z REAL, ID INTEGER)"));
        // IDs 1 to 3, of which the condition entered below lets 1 and 3 through, leaving two
        // points.
        c.ExecSQL(QStringLiteral("INSERT INTO PTS VALUES (10, 20, 1, 1), (11, 21, 2, 2), (12, 22, 3, 3)"));
    }
    TekKvSource *source = KalvoraSourceManager()->AddNewSource(TekKvSourceType::stAccess);
    source->SetSource(db);
    source->SetSourceSubType(TekKvSourceSubType::sstAccess);
    source->SetSourceName(QStringLiteral("Sdm points"));
    TfKalvoraDatasetManagerEditor *manager = nullptr;
    RunWith("aFileDatasetManager",
            {SdmAddDataset(QStringLiteral("Tabular"), manager), SdmEditorSource(), SdmPickSource(source),
             [&](QWidget *w) {
                 auto *tabular = dynamic_cast<TfKalvoraDatasetTabularEditor *>(w);
                 if (!tabular)
                     return false;
                 EXPECT_EQ(tabular->cboTableNames->findText(QStringLiteral("PTS")), 0);
                 tabular->cboTableNames->setCurrentIndex(0);
                 // Clicked directly, because it opens no window and the next lines read what it
                 // did: the table goes into FROM, and the field lists are filled with proposals
                 // that fit the column names.
                 tabular->bAppendTableName->click();
                 EXPECT_EQ(tabular->edFrom->text(), QStringLiteral("PTS"));
                 EXPECT_EQ(tabular->cbX->currentText(), QStringLiteral("X"));
                 EXPECT_EQ(tabular->cbZ->currentText(), QStringLiteral("Z"));
                 // The comma inside the brackets is the point of this condition: it belongs to the
                 // text and must not be taken for a separator between two conditions.
                 tabular->mSQL->setPlainText(QStringLiteral("ID IN (1,3)"));
                 // The points lie in a fixed extent of their own.
                 tabular->cbExtentFixed->setChecked(true);
                 // 0 to 100 both ways. The points, at X 10 to 12 and Y 20 to 22, all lie inside,
                 // so the extent drops none of them and the count below depends on the condition
                 // alone.
                 tabular->frExtent->seMinX->setValue(0);
                 tabular->frExtent->seMaxX->setValue(100);
                 tabular->frExtent->seMinY->setValue(0);
                 tabular->frExtent->seMaxY->setValue(100);
                 // The OK button has no member of its own here and is taken from the dialog's
                 // button box. The click waits for the event loop, as it closes the window the
                 // step is still working on.
                 QTimer::singleShot(0, tabular, [tabular] {
                     tabular->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
                 });
                 return true;
             },
             [&](QWidget *w) {
                 auto *editor = SdmAs<TfDatasetEditor>(w);
                 if (!editor || editor->eName->text().isEmpty())
                     return false;
                 EXPECT_EQ(editor->eName->text(), QStringLiteral("Tabular"));
                 SdmClick(editor->bOK);
                 return true;
             },
             [&](QWidget *w) {
                 if (w != manager || manager->DatasetName() != QLatin1String("Tabular"))
                     return false;
                 SdmClick(manager->bClose);
                 return true;
             }});
    auto *points = dynamic_cast<TekKvDatasetTabular *>(KalvoraDatasetManager()->GetDataset(QStringLiteral("Tabular")));
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(points->From, QStringLiteral("PTS"));
    EXPECT_EQ(points->FieldNameZ, QStringLiteral("Z"));
    // Conditions are kept as a comma-separated list with each entry in quotes. Without the quotes
    // "ID IN (1,3)" would be read back as the two pieces "ID IN (1" and "3)".
    EXPECT_EQ(points->SQLWhere, QStringLiteral("\"ID IN (1,3)\""));
    // Reads through the source with the stored FROM, field names and condition. A null result
    // means the reading failed, and the messages are then printed.
    std::unique_ptr<TqmCoords> coords = points->GetData_Points();
    ASSERT_TRUE(coords) << asked.join('|').toStdString();
    EXPECT_EQ(coords->Count(), 2);
}

namespace {

// Packs AData as the single entry AEntry and returns the bytes of the archive, empty if the
// archive or the entry cannot be opened. The archive takes a detour over a temporary folder, which
// disappears when the function returns.
QByteArray SdmZip(const QString &AEntry, const QByteArray &AData)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("grid.zip"));
    {
        QuaZip zip(name);
        if (!zip.open(QuaZip::mdCreate))
            return {};
        QuaZipFile f(&zip);
        if (!f.open(QIODevice::WriteOnly, QuaZipNewInfo(AEntry)))
            return {};
        f.write(AData);
        // The entry is closed before the archive, and the archive before the file is read: a zip's
        // directory is written on closing, and without it the bytes would be no valid archive.
        f.close();
        zip.close();
    }
    return kvtest::readFile(name);
}

} // namespace

// Follows a grid from the service's list into the dataset and then reads it twice. The source
// starts out with a wrong password, so the login dialog has to appear, and the password accepted
// there must end up in the source, because the later download uses it.
TEST_F(SourceDatasetManagers, GridDatasetOfAWebServiceSourcePicksItsGridFromTheServiceAndDownloadsItOnce)
{
    TStubSoapService stub;
    ASSERT_TRUE(stub.Start());
    // The only account the stub lets in. The source below is given the same user with another
    // password.
    stub.AcceptedUser = QStringLiteral("ann");
    stub.AcceptedPassword = QStringLiteral("secret");
    stub.Results[QStringLiteral("KvServiceAlive")] = QStringLiteral("OK");
    // One grid in the list, its fields separated by semicolons. Its id {g-3} is what the dataset
    // must store and later ask for; the bounds and node counts agree with the file WriteGrid()
    // makes.
    stub.Results[QStringLiteral("KvGetGRIDList")] = TStubSoapService::Strings({QStringLiteral(
        "3;{g-3};Terrain;Geo;Ground model;01-02-2023;garbage;1;terrain.grd;1000;1040;2000;2030;5;4;10;10;"
        "Reader")});
    // The download is answered with a zip whose entry is called tmp42.grd. That name is passed
    // along besides terrain.grd, so the reply tells which entry to unpack.
    stub.Results[QStringLiteral("KvGetGRID")] = TStubSoapService::GridReturn(
        SdmZip(QStringLiteral("tmp42.grd"), kvtest::readFile(WriteGrid(QStringLiteral("served.grd")))),
        QStringLiteral("terrain.grd"), QStringLiteral("tmp42.grd"));

    auto *source =
        dynamic_cast<TekKvSourceWebService *>(KalvoraSourceManager()->AddNewSource(TekKvSourceType::stWebService));
    ASSERT_NE(source, nullptr);
    source->SetSource(stub.Url());
    source->SetSourceSubType(TekKvSourceSubType::sstWebServiceEkor);
    source->SetSourceName(QStringLiteral("Ekor grids"));
    source->SetUserName(QStringLiteral("ann"));
    source->SetPassword(QStringLiteral("old one"));
    // Holds although the stored password is wrong: being on line means that the service answers,
    // not that it accepts the account.
    EXPECT_TRUE(source->OnLine()) << "the service answers";

    answer = TModalResult::mrYes; // "Select grid: Terrain"
    QStringList picked;
    RunWith("aFileDatasetManager",
            {[&](QWidget *w) {
                 auto *manager = SdmAs<TfKalvoraDatasetManagerEditor>(w);
                 if (!manager)
                     return false;
                 manager->cbType->setCurrentIndex(manager->cbType->findText(QStringLiteral("Grid")));
                 emit manager->cbType->activated(manager->cbType->currentIndex());
                 SdmClick(manager->bAdd);
                 return true;
             },
             SdmEditorSource(), SdmPickSource(source),
             [&](QWidget *w) {
                 auto *grid = SdmAs<TfKalvoraDatasetGridEditor>(w);
                 if (!grid)
                     return false;
                 EXPECT_TRUE(grid->bWSSelect->isEnabled());
                 SdmClick(grid->bWSSelect);
                 return true;
             },
             [&](QWidget *w) {
                 // The select dialog finds the service and asks for the login.
                 auto *login = SdmAs<TfWebServiceLogin>(w);
                 if (!login)
                     return false;
                 // User and service are already filled in from the source, so only the password is
                 // typed. Both go into picked to be compared after the run.
                 picked << login->UserName() << login->Service();
                 login->ePassword->setText(QStringLiteral("secret"));
                 SdmClick(login->findChild<QPushButton *>(QStringLiteral("bOK")));
                 return true;
             },
             [&](QWidget *w) {
                 auto *select = SdmAs<TfWebServiceSelect>(w);
                 // The dialog is there before its list is. The step waits for the first row, since
                 // without one there would be no grid to accept.
                 if (!select || select->DBGrid->rowCount() == 0)
                     return false;
                 EXPECT_FALSE(select->cboService->isEnabled()) << "the source's service stays";
                 picked << select->windowTitle() << select->SelectedID();
                 SdmClick(select->bOK);
                 return true;
             },
             [&](QWidget *w) {
                 auto *grid = SdmAs<TfKalvoraDatasetGridEditor>(w);
                 // The second visit to the grid dialog, recognised by the id the selection has put
                 // there. Accepted before that, the dataset would have no grid to ask for.
                 if (!grid || grid->eWSGuid->text().isEmpty())
                     return false;
                 picked << grid->eWSGridName->text() << grid->eWSGuid->text();
                 SdmClick(grid->bOK);
                 return true;
             },
             [&](QWidget *w) {
                 auto *editor = SdmAs<TfDatasetEditor>(w);
                 if (!editor || editor->eName->text().isEmpty())
                     return false;
                 SdmClick(editor->bOK);
                 return true;
             },
             [&](QWidget *w) {
                 auto *manager = SdmAs<TfKalvoraDatasetManagerEditor>(w);
                 if (!manager || manager->DatasetName().isEmpty())
                     return false;
                 SdmClick(manager->bClose);
                 return true;
             }});
    // One list in the order of events: login, selection, grid dialog. The id appears twice, once
    // as selected and once as taken over.
    EXPECT_EQ(picked, QStringList({QStringLiteral("ann"), stub.Url(), QStringLiteral("Select Grid From Web Service"),
                                   QStringLiteral("{g-3}"), QStringLiteral("Terrain"), QStringLiteral("{g-3}")}));
    EXPECT_TRUE(asked.contains(QStringLiteral("Select grid: Terrain"))) << asked.join('|').toStdString();
    EXPECT_EQ(source->Password(), QStringLiteral("secret")) << "the accepted login goes back into the source";

    auto *ds = dynamic_cast<TekKvDatasetGrid *>(KalvoraDatasetManager()->GetDataset(QStringLiteral("Grid")));
    ASSERT_NE(ds, nullptr);
    EXPECT_EQ(ds->WSGuid, QStringLiteral("{g-3}"));
    // This is the download: the accepted password goes out with the request, the zip is unpacked
    // and the grid is read. Node (4, 3) holding 34 shows the content came through intact.
    std::unique_ptr<TGrid> grid = ds->GetData();
    ASSERT_TRUE(grid) << asked.join('|').toStdString();
    EXPECT_EQ(grid->NumNodesX(), 5);
    EXPECT_DOUBLE_EQ(grid->GetValue(4, 3), 34);
    // Find() returns null if no such call reached the stub, so the pointer is checked before the
    // parameters are read.
    const TStubSoapService::TCall *download = stub.Find(QStringLiteral("KvGetGRID"));
    ASSERT_NE(download, nullptr);
    EXPECT_EQ(download->Params.value(QStringLiteral("KvGUID")), QStringLiteral("{g-3}"));
    EXPECT_EQ(download->Params.value(QStringLiteral("Pwd")), QStringLiteral("secret"));
    EXPECT_TRUE(QFileInfo::exists(ds->WSCacheFileName()));
    // The next read comes from the cache file.
    const size_t calls = stub.Calls.size();
    // The number of calls stays the same, so the second reading did not contact the service at
    // all, not even to check the account.
    EXPECT_TRUE(ds->GetData());
    EXPECT_EQ(stub.Calls.size(), calls);
    ds->DeleteCacheFile();
}

// Opens the well dialog from the manager with a dataset configured in code. Within one step it
// looks at the hints, previews the SQL, provokes the refusal and repairs it; after the run the
// dataset is checked for what OK has written back.
TEST_F(SourceDatasetManagers, WellDatasetFrameOfTheDatasetManagerChecksPreviewsAndWritesBack)
{
    const QString db = tmp.filePath(QStringLiteral("sdmbores.sqlite"));
    {
        TSqlConnection c;
        c.SetDatabaseName(db);
        c.Open();
        c.ExecSQL(QStringLiteral("CREATE TABLE LAYERS (WELL TEXT, X REAL, Y REAL, ELEV REAL, TOP REAL, BOT REAL, "
                                 "ROCK TEXT)"));
        // The rows are made so that each condition removes one: B1 with ELEV 4 fails ELEV > 5, B3
        // is excluded by its name, and B2 remains.
        c.ExecSQL(QStringLiteral("INSERT INTO LAYERS VALUES ('B1', 10, 20, 4, 0, 3, 'ML'), ('B2', 11, 21, 8, 0, 2, "
                                 "'DS'), ('B3', 12, 22, 9, 0, 5, 'ML')"));
        c.ExecSQL(QStringLiteral("CREATE TABLE SCREENS (WELL TEXT, NO INTEGER, TOP REAL, BOT REAL)"));
    }
    TekKvSource *source = KalvoraSourceManager()->AddNewSource(TekKvSourceType::stAccess);
    source->SetSource(db);
    source->SetSourceSubType(TekKvSourceSubType::sstAccess);
    source->SetSourceName(QStringLiteral("Sdm bores"));
    {
        auto wells = std::make_unique<TekKvDatasetWells>();
        wells->SetDatasetName(QStringLiteral("Sdm wells"));
        wells->SetSourceName(QStringLiteral("Sdm bores"));
        wells->SourceInfoLayers()->TableName = QStringLiteral("LAYERS");
        // Points into the dataset, which owns the field map. All the names are filled in before
        // the dataset is handed to the manager, after which this block's wells is empty and the
        // dataset is fetched again by name.
        TekKvDatasetWellsLayerFieldInfo *map = wells->FieldInfoLayers();
        map->FieldNameWellKey = QStringLiteral("WELL");
        map->FieldNameXPosition = QStringLiteral("X");
        map->FieldNameYPosition = QStringLiteral("Y");
        map->FieldNameElevation = QStringLiteral("ELEV");
        map->FieldNameLayerTop = QStringLiteral("TOP");
        map->FieldNameLayerBottom = QStringLiteral("BOT");
        map->FieldNameRockSymbol = QStringLiteral("ROCK");
        KalvoraDatasetManager()->Add(std::move(wells));
    }
    auto *wells = dynamic_cast<TekKvDatasetWells *>(KalvoraDatasetManager()->GetDataset(QStringLiteral("Sdm wells")));
    ASSERT_NE(wells, nullptr);
    // Cleared so that the flag found set after the run can only come from the dialog's OK.
    wells->SetMetaDataMustUpdate(false);
    // Wide enough for all three wells, at X 10 to 12 and Y 20 to 22, so the preview at the end is
    // thinned out by the conditions and not by the extent.
    ProjectSettings()->SceneExtent() = TqmExtent(0, 100, 0, 100, -10, 10);
    TfKalvoraDatasetManagerEditor *manager = nullptr;
    QString title, table, sql, refusal;
    QStringList hints;
    // The starting values are the opposite of what is expected later, so the checks also fail if
    // the step did not run.
    bool stayed = false, layersPathEnabled = true;
    RunWith("aFileDatasetManager",
            {[&](QWidget *w) {
                 manager = SdmAs<TfKalvoraDatasetManagerEditor>(w);
                 if (!manager)
                     return false;
                 const QList<QTableWidgetItem *> rows =
                     manager->lvDatasets->findItems(QStringLiteral("Sdm wells"), Qt::MatchExactly);
                 if (rows.isEmpty())
                     return false;
                 // aConfig works on the current row, so the dataset's row is made current before
                 // the action is checked and posted.
                 manager->lvDatasets->setCurrentCell(rows.first()->row(), 0);
                 EXPECT_TRUE(manager->aConfig->isEnabled());
                 SdmTrigger(manager->aConfig);
                 return true;
             },
             [&](QWidget *w) {
                 auto *d = SdmAs<TfKalvoraDatasetMardoc>(w);
                 if (!d)
                     return false;
                 title = d->windowTitle();
                 TfekKalvoraWellDatasetFrame *f = d->frmWellDataset;
                 // The hints of the table pages: path, select-source and file buttons.
                 for (int t = 0; t < 4; ++t)
                     hints << f->ePath[t]->toolTip() + QLatin1Char('|') + f->bSelectSource[t]->toolTip()
                                  + QLatin1Char('|') + f->bSelectFile[t]->toolTip();
                 layersPathEnabled = f->ePath[0]->isEnabled();
                 table = f->cboTableName[0]->currentText();
                 // The empty line between the conditions must not become a condition of its own:
                 // two entries, not three, are written back.
                 f->mSQLWhere->setPlainText(QStringLiteral("ELEV > 5\n\nAND WELL <> 'B3'"));
                 d->bPreviewSQL->click();
                 // The newest message, which here is the previewed SQL. If there is none, value()
                 // with the index -1 gives an empty string instead of reaching outside the list.
                 sql = asked.value(asked.size() - 1);
                 // Without the layers' table OK says so and the dialog stays.
                 f->cboTableName[0]->setCurrentIndex(-1);
                 // Clicked directly, since OK is expected to refuse: the message and the state of
                 // the still open dialog are read on the next lines.
                 d->bOK->click();
                 refusal = asked.value(asked.size() - 1);
                 // Both parts are needed: a dialog that is visible could already have been
                 // accepted, and one that is not accepted could have been closed.
                 stayed = d->isVisible() && d->result() != QDialog::Accepted;
                 // The table is put back, otherwise the posted OK would be refused too and the
                 // dialog would stay open.
                 f->cboTableName[0]->setCurrentIndex(f->cboTableName[0]->findText(QStringLiteral("LAYERS")));
                 SdmClick(d->bOK);
                 return true;
             },
             [&](QWidget *w) {
                 if (w != manager)
                     return false;
                 SdmClick(manager->bClose);
                 return true;
             }});
    EXPECT_EQ(title, QStringLiteral("Well Dataset"));
    // One entry per table page in the form path|source|file. The first page, for the layers, has
    // no hints on its two buttons, which leaves the two bars at its end.
    EXPECT_EQ(hints, QStringList({"Path to source file ||",
                                  "Path to source file |Select screens source|Select screens local file",
                                  "Path to source file |Select filters source|Select water levels source",
                                  "Path to source file |Select filters source|Select tilt source"}));
    EXPECT_FALSE(layersPathEnabled);
    EXPECT_EQ(table, QStringLiteral("LAYERS"));
    // Only the table and the conditions are looked for; the rest of the statement is left open.
    EXPECT_TRUE(sql.contains(QStringLiteral("LAYERS")) && sql.contains(QStringLiteral("ELEV > 5"))
                && sql.contains(QStringLiteral("AND WELL <> 'B3'")))
        << sql.toStdString();
    EXPECT_EQ(refusal, QStringLiteral("Table or view name is missing"));
    EXPECT_TRUE(stayed);
    // Written back: the conditions one a line in the delimited form the readers split.
    EXPECT_EQ(wells->SQLWhere, QStringLiteral("\"ELEV > 5\",\"AND WELL <> 'B3'\""));
    EXPECT_EQ(wells->SourceInfoLayers()->TableName, QStringLiteral("LAYERS"));
    EXPECT_TRUE(wells->MetaDataMustUpdate());
    // Runs the conditions in the form the dialog stored them, so the stored text is not only
    // compared but also read back and executed.
    std::unique_ptr<TDataSet> rows =
        wells->PreviewRows(TWellTable::Layers, wells->GetExtent(), wells->SQLWhere, wells->SourceInfoLayers(), nullptr);
    ASSERT_TRUE(rows) << asked.join('|').toStdString();
    EXPECT_EQ(rows->RecordCount(), 1) << "only B2 is above 5 and not B3";
}

// A web-service grid whose source's stored account is refused (a project keeps
// no password, so a reopened project has none): the Dataset Manager's
// "Reload" reads the grid for its surface, the service refuses the account
// and the login dialog asks. An accepted login downloads the grid and stays
// with the source for the run, never in the project; a cancelled one leaves
// the surface without a grid, asks nothing more and contacts the service no
// further.
TEST_F(SourceDatasetManagers, WebServiceGridWhoseStoredAccountIsRefusedAsksForTheLoginAndKeepsIt)
{
    // Both cases run in the same project, and what the first one made stays there for the second.
    // The names therefore carry the case's name, so that lookups by name cannot hit the wrong
    // source or dataset.
    const struct
    {
        const char *Name;
        bool LogIn; // OK with the right password, else Cancel
    } cases[] = {{"cancelled", false}, {"logged in", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // A new service for each case, so the calls searched for below belong to this case alone.
        TStubSoapService stub;
        ASSERT_TRUE(stub.Start());
        stub.AcceptedUser = QStringLiteral("ann");
        stub.AcceptedPassword = QStringLiteral("secret");
        stub.Results[QStringLiteral("KvServiceAlive")] = QStringLiteral("OK");
        stub.Results[QStringLiteral("KvGetGRID")] = TStubSoapService::GridReturn(
            SdmZip(QStringLiteral("tmp42.grd"), kvtest::readFile(WriteGrid(QStringLiteral("served.grd")))),
            QStringLiteral("terrain.grd"), QStringLiteral("tmp42.grd"));

        // The project as it is read back: the source keeps its user, not the password.
        auto *source =
            dynamic_cast<TekKvSourceWebService *>(KalvoraSourceManager()->AddNewSource(TekKvSourceType::stWebService));
        ASSERT_NE(source, nullptr);
        source->SetSource(stub.Url());
        source->SetSourceSubType(TekKvSourceSubType::sstWebServiceEkor);
        source->SetSourceName(QStringLiteral("Ekor grids ") + QString::fromLatin1(c.Name));
        source->SetUserName(QStringLiteral("ann"));
        // The empty password is what the service will refuse; the user is kept and must appear in
        // the login dialog.
        source->SetPassword(QString());
        auto *ds = dynamic_cast<TekKvDatasetGrid *>(KalvoraDatasetManager()->AddNewDataset(TekKvDatasetType::dstGrid));
        ASSERT_NE(ds, nullptr);
        ds->SetDatasetName(QStringLiteral("Served terrain ") + QString::fromLatin1(c.Name));
        ds->SetSourceName(source->SourceName());
        ds->WSGuid = QStringLiteral("{g-3}");
        ds->WSGridName = QStringLiteral("Terrain");
        // In contrast to the file-based test the surface's data is not refreshed here: its grid is
        // first read by the manager's "Reload", which is the path under test.
        auto *surface = new TekKvSurface;
        TekKalvoraManager::Scene()->KvRootObject()->Insert(0, surface);
        surface->SetDisplayName(QStringLiteral("Served surface ") + QString::fromLatin1(c.Name));
        surface->SetGridDatasetName(ds->DatasetName());
        main->KalvoraManager()->RefreshTree();

        asked.clear();
        QStringList login;
        RunWith("aFileDatasetManager", {[&](QWidget *w) {
                                            auto *manager = SdmAs<TfKalvoraDatasetManagerEditor>(w);
                                            if (!manager)
                                                return false;
                                            manager->LocateDatasetName(ds->DatasetName());
                                            EXPECT_EQ(manager->DatasetName(), ds->DatasetName());
                                            // Posted here, though the file-based test triggers it
                                            // directly: this reload brings up the login dialog,
                                            // and the step must have returned before the next one
                                            // can answer it.
                                            SdmTrigger(manager->aReload);
                                            return true;
                                        },
                                        [&](QWidget *w) {
                                            auto *dialog = SdmAs<TfWebServiceLogin>(w);
                                            if (!dialog)
                                                return false;
                                            login << dialog->windowTitle() << dialog->Service() << dialog->UserName();
                                            if (c.LogIn) {
                                                dialog->ePassword->setText(QStringLiteral("secret"));
                                                SdmClick(dialog->findChild<QPushButton *>(QStringLiteral("bOK")));
                                            } else {
                                                SdmClick(dialog->findChild<QPushButton *>(QStringLiteral("bCancel")));
                                            }
                                            return true;
                                        },
                                        [&](QWidget *w) {
                                            // The manager a second time. Steps are played in turn,
                                            // so this one is reached only after the login dialog
                                            // has been dealt with.
                                            auto *manager = SdmAs<TfKalvoraDatasetManagerEditor>(w);
                                            if (!manager)
                                                return false;
                                            SdmClick(manager->bClose);
                                            return true;
                                        }});
        EXPECT_EQ(login, QStringList({QStringLiteral("Web Service Login"), stub.Url(), QStringLiteral("ann")}));
        // Neither outcome leaves a message behind: cancelling the login is taken as the user's
        // decision and not reported as an error.
        EXPECT_TRUE(asked.isEmpty()) << asked.join('|').toStdString();
        // Expected in both cases: the service is asked about the stored account before the dialog
        // appears, and the user is asked only after the refusal.
        const TStubSoapService::TCall *validate = stub.Find(QStringLiteral("KvValidateUser"));
        ASSERT_NE(validate, nullptr) << "the stored account was tried first";
        const TStubSoapService::TCall *download = stub.Find(QStringLiteral("KvGetGRID"));
        if (c.LogIn) {
            EXPECT_EQ(source->UserName(), QStringLiteral("ann"));
            EXPECT_EQ(source->Password(), QStringLiteral("secret")) << "the accepted login stays with the source";
            ASSERT_NE(download, nullptr);
            EXPECT_EQ(download->Params.value(QStringLiteral("KvGUID")), QStringLiteral("{g-3}"));
            EXPECT_EQ(download->Params.value(QStringLiteral("Pwd")), QStringLiteral("secret"));
            // An ASSERT, because the nodes read below exist only in a grid that is not empty.
            ASSERT_FALSE(surface->Grid()->Empty());
            EXPECT_EQ(surface->Grid()->NumNodesX(), 5);
            EXPECT_DOUBLE_EQ(surface->Grid()->GetValue(4, 3), 34);
            // The project keeps the user, and of the password nothing.
            QDomDocument doc;
            // The source is saved into a document made for the purpose, and the node is attached
            // to it so that the search through the whole text below includes what SaveXML() wrote.
            QDomElement node = doc.createElement(QStringLiteral("Source"));
            doc.appendChild(node);
            source->SaveXML(doc, node);
            EXPECT_EQ(node.firstChildElement(QStringLiteral("UserName")).text(), QStringLiteral("ann"));
            // Holds if the element is empty and also if it is absent, since a missing element has
            // an empty text. The search for the password itself then covers attributes and other
            // elements.
            EXPECT_TRUE(node.firstChildElement(QStringLiteral("Password")).text().isEmpty());
            EXPECT_FALSE(doc.toString().contains(QStringLiteral("secret")));
            ds->DeleteCacheFile();
        } else {
            // Cancelling ends the matter: no request for the grid goes out, the source stays
            // without a password and the surface without nodes.
            EXPECT_EQ(download, nullptr) << "no download without an accepted login";
            EXPECT_TRUE(source->Password().isEmpty());
            EXPECT_TRUE(surface->Grid()->Empty());
        }
    }
}

// The column titles of both managers show whole: each column is at least as
// wide as its title's text in the header's font and the style's margins.
TEST_F(SourceDatasetManagers, TheManagersShowTheirColumnTitlesWhole)
{
    QStringList cut;
    int tables = 0;
    // Collects the columns that are too narrow instead of failing at the first, so one run names
    // them all. It also counts the tables, which shows at the end that both windows were really
    // measured.
    const auto measure = [&](QTableWidget *ATable) {
        ++tables;
        QHeaderView *header = ATable->horizontalHeader();
        const QFontMetrics fm(header->font());
        // The style's margin applies to the left and to the right of the text, hence twice.
        const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int c = 0; c < ATable->columnCount(); ++c) {
            // A column may have no header item at all, in which case the pointer is null. Such
            // columns and those with an empty title are passed over, as there is nothing to cut
            // off.
            const QString title = ATable->horizontalHeaderItem(c) ? ATable->horizontalHeaderItem(c)->text() : QString();
            // With a title 60 pixels wide and margins of 4 each, a column of 68 passes and one of
            // 67 is listed with its width.
            if (!title.isEmpty() && ATable->columnWidth(c) < fm.horizontalAdvance(title) + margins)
                cut << title + QStringLiteral(": ") + QString::number(ATable->columnWidth(c));
        }
    };
    RunWith("aFileSourceManager", {[&](QWidget *w) {
                auto *dlg = SdmAs<TfKalvoraSourceManagerEditor>(w);
                if (!dlg)
                    return false;
                measure(dlg->sgSources);
                QTimer::singleShot(0, dlg, &QDialog::reject);
                return true;
            }});
    RunWith("aFileDatasetManager", {[&](QWidget *w) {
                auto *dlg = SdmAs<TfKalvoraDatasetManagerEditor>(w);
                if (!dlg)
                    return false;
                measure(dlg->lvDatasets);
                QTimer::singleShot(0, dlg, &QDialog::reject);
                return true;
            }});
    EXPECT_EQ(tables, 2);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(", ").toStdString();
}
