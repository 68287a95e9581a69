// "Setup Model Data Wizard..." of the main window: a point, a surface and a
// 3D grid model built from small list files, the objects under their groups
// with their files, sources and datasets; a failed Finish leaves nothing
// behind; the list files read back as written.
#include "AppFixture.h"

#include "kvCacheManager.h"
#include "kvDataset.h"
#include "kvDatasetManager.h"
#include "kvDatasetsInProgram.h"
#include "kvFreeformLayer.h"
#include "kvGrid3D.h"
#include "kvGridGeometryFrame.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvMainForm.h"
#include "kvModelInfos.h"
#include "kvSetupModelDataWizard.h"
#include "kvSource.h"
#include "kvSourcesInProgram.h"
#include "kvSurface.h"
#include "kvWelcome.h"
#include "kvWizardControl.h"
#include "kvXYZPoints.h"
#include "qmGrid.h"
#include "qmRegistry.h"
#include "qmTypes.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QTableWidget>
#include <QSqlQuery>
#include <QToolBar>

namespace {

// Drives the model data wizard through the program's main window and checks what is left once it
// has closed: objects under their groups, datasets, sources and files on disk. A test that opens
// the wizard puts a script into play and calls Run; the dialog hook from SetUp hands the open
// wizard to that script and passes on the result the script leaves. File and EPSG choices come
// from static query hooks, so nextFile has to hold the wanted path before a button or an import
// asks for one. SetUp installs the program's managers before the window starts, and TearDown
// removes them after the window is gone.
class SetupModelDataWizard : public AppFixture
{
protected:
    // The order matters: datasets and sources are installed first, then the query hooks and the
    // dialog hook, and the program starts last, so that the window and any dialog during its start
    // already find them in place.
    void SetUp() override
    {
        AppFixture::SetUp();
        InstallDatasetsInProgram();
        InstallSourcesInProgram();
        // Cached data goes into the test's temporary folder and not into one that outlives the
        // test.
        KalvoraDatasetManager()->CacheManager()->SetCacheFolder(tmp.path());
        // The hook records the title and start folder of the request and answers with nextFile.
        // The former query comes back from the setter and is kept, because the new one captures
        // this and has to be replaced before the fixture goes away.
        oldFiles =
            TfKalvoraSetupModelDataWizard::SetFileQuery([this](const QString &ATitle, bool, const QString &AStartDir) {
                fileTitles << ATitle;
                startDirs << AStartDir;
                return nextFile;
            });
        // A fixed code takes the place of the EPSG selection, so bSelectEpsg gives the wizard a
        // coordinate system without a dialog to answer.
        oldEpsg = TfKalvoraSetupModelDataWizard::SetEpsgQuery([](QWidget *, int) { return 25832; });
        // The script clicks through the wizard itself, so the wizard's own result is the answer
        // here. Other dialogs fall through to NewUserAnswer.
        onDialog = [this](QDialog &d) {
            if (auto *w = qobject_cast<TfKalvoraSetupModelDataWizard *>(&d)) {
                if (play)
                    play(*w);
                return w->result();
            }
            return NewUserAnswer(d);
        };
        main = StartProgram();
        QDir(tmp.path()).mkdir(QStringLiteral("grids"));
        // The grids lie inside the project's scene extent.
        x0 = ProjectSettings()->SceneExtent().MinX();
        y0 = ProjectSettings()->SceneExtent().MinY();
        // Created above because the wizard refuses a grid directory that does not exist.
        gridDir = tmp.filePath(QStringLiteral("grids"));
    }
    void TearDown() override
    {
        // The window goes first, while the managers it works with are still installed.
        main.reset();
        RemoveSourcesFromProgram();
        RemoveDatasetsFromProgram();
        // Both queries are static, so they would carry over into the next test; the file query
        // would then call into a fixture that no longer exists.
        TfKalvoraSetupModelDataWizard::SetFileQuery(oldFiles);
        TfKalvoraSetupModelDataWizard::SetEpsgQuery(oldEpsg);
        AppFixture::TearDown();
    }
    // Writes the bytes as given: without text mode the \r\n line ends reach the file unchanged on
    // every platform. The file is closed when f leaves scope, so the returned full path can be
    // opened at once.
    QString WriteList(const QString &AName, const QByteArray &AText)
    {
        const QString name = tmp.filePath(AName);
        QFile f(name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(AText);
        return name;
    }
    // The command as the user reaches it on the manager's tool bar.
    void Run()
    {
        // The action is looked up by object name and not by caption. A failed ASSERT below leaves
        // Run alone, not the calling test, which then goes on with a script that was not played.
        QAction *a = nullptr;
        for (QAction *x : main->ToolBar(QStringLiteral("tbManager"))->actions())
            if (x->objectName() == QLatin1String("aKvObjectsSetupModelDataWizard"))
                a = x;
        ASSERT_NE(a, nullptr);
        ASSERT_TRUE(a->isEnabled()) << a->toolTip().toStdString();
        // The wizard is opened by this trigger, so the script has been played when Run returns and
        // the test can look at the results.
        a->trigger();
        pump();
    }
    // Next until the page, every step accepted.
    static void NextTo(TfKalvoraSetupModelDataWizard &AW, int APage)
    {
        // Moves forward only, so APage has to be the active page or lie ahead on the current
        // route. The limit of 20 steps ends the loop should GoNext report success without getting
        // there.
        for (int guard = 0; guard < 20 && AW.Wizard()->ActivePage() != APage; ++guard)
            ASSERT_TRUE(AW.Wizard()->GoNext()) << "stuck on page " << AW.Wizard()->ActivePage();
        ASSERT_EQ(AW.Wizard()->ActivePage(), APage);
    }
    // Compares the exact class name, since a dynamic_cast would also accept derived objects. A
    // surface or layer that shares the group's name is thus not taken for the group.
    static TekKvObject *Group(const QString &AName)
    {
        return TekKalvoraManager::GetKvObject(
            AName, [](TekKvObject *o) { return o->ClassName() == QLatin1String("TekKvObject"); });
    }
    // A null group gives an empty list, so a missing group shows up as a failed comparison and not
    // as a crash. The names keep the order of the children, which the tests compare as well.
    static QStringList ChildNames(TekKvObject *AGroup)
    {
        QStringList r;
        for (int i = 0; AGroup && i < AGroup->Count(); ++i)
            if (auto *o = dynamic_cast<TekKvObject *>(AGroup->Children(i)))
                r << o->DisplayName();
        return r;
    }

    std::unique_ptr<TfMain> main;
    // Runs for each model data wizard that opens. Scripts capture the test's locals by reference,
    // so a test that calls Run twice assigns a new script in between.
    std::function<void(TfKalvoraSetupModelDataWizard &)> play;
    TfKalvoraSetupModelDataWizard::TFileQuery oldFiles;
    TfKalvoraSetupModelDataWizard::TEpsgQuery oldEpsg;
    // Answers every file query until it is changed. An empty string acts as a cancelled dialog.
    QString nextFile;
    QStringList fileTitles;
    QStringList startDirs;
    QString gridDir;
    double x0 = 0, y0 = 0;
};

} // namespace

TEST_F(SetupModelDataWizard, SurfaceModelFromAListFileBuildsGridsSurfacesAndSolidLayers)
{
    const QString list =
        WriteList(QStringLiteral("surfaces.csv"), "TEXT;RED;GREEN;BLUE\r\nClay;0;0;255\r\nSand;255;0;0\r\n");
    play = [&](TfKalvoraSetupModelDataWizard &w) {
        // The model type comes first because it decides the route: the pages checked next belong
        // to the surface model.
        w.rbSurfaceModel->click();
        EXPECT_EQ(w.Wizard()->Route(), (QStringList{"Welcome", "Model Type", "Surfaces", "Colorscale", "Grid Geometry",
                                                    "Grid Directory", "Solid Layers", "Groups", "Finish"}));
        NextTo(w, TfKalvoraSetupModelDataWizard::wpSurfaces);
        nextFile = list;
        ASSERT_TRUE(w.ListImport(TfKalvoraSetupModelDataWizard::lkSurfaces));
        EXPECT_EQ(fileTitles.last(), QStringLiteral("Import Surface Layer Definitions"));
        NextTo(w, TfKalvoraSetupModelDataWizard::wpGridGeometry);
        // 11 nodes over 100 and 21 nodes over 200 both give a spacing of 10. The node counts
        // differ so that swapped axes would be noticed further down.
        w.frGridGeometry->InitControls(TqmExtent(x0, x0 + 100, y0, y0 + 200, 0, 0), 11, 21, 1);
        ASSERT_TRUE(w.Wizard()->GoNext());
        // The directory must exist.
        w.eGridDirectory->setText(tmp.filePath(QStringLiteral("nowhere")));
        // Emptied so that value(0) is the first message of the refused step and not one left from
        // an earlier page.
        asked.clear();
        EXPECT_FALSE(w.Wizard()->GoNext());
        EXPECT_EQ(asked.value(0), QStringLiteral("Select a valid grid output directory!"));
        w.eGridDirectory->setText(gridDir);
        NextTo(w, TfKalvoraSetupModelDataWizard::wpFinish);
        // The summary is read before Finish, while the wizard is still open.
        EXPECT_TRUE(w.mSummary->toPlainText().startsWith(QStringLiteral("Model Type: Surface Model")));
        w.Wizard()->FinishButton()->click();
    };
    Run();

    TekKvObject *surfaces = Group(QStringLiteral("Surfaces"));
    ASSERT_NE(surfaces, nullptr);
    // The newest first.
    EXPECT_EQ(ChildNames(surfaces), (QStringList{"Sand", "Clay"}));
    auto *clay = dynamic_cast<TekKvSurface *>(TekKalvoraManager::GetKvObject(QStringLiteral("Clay")));
    ASSERT_NE(clay, nullptr);
    EXPECT_EQ(clay->GridDatasetName(), QStringLiteral("Clay_Grid"));
    // TColor holds red in the low byte and blue in the third one, so the list's 0;0;255 becomes
    // 255 * 65536 = 0xFF0000.
    EXPECT_EQ(clay->Color, TColor(0xFF0000));
    ASSERT_NE(KalvoraDatasetManager()->GetDataset(QStringLiteral("Sand_Grid")), nullptr);
    ASSERT_NE(clay->Grid(), nullptr);
    EXPECT_EQ(clay->Grid()->NumNodesX(), 11);
    EXPECT_EQ(clay->Grid()->NumNodesY(), 21);
    // The blank grid file, read on its own.
    TGrid file(gridDir + QStringLiteral("/Sand.grd"));
    EXPECT_EQ(file.NumNodesX(), 11);
    // A new surface has its geometry but no values yet, so an inner node is blank.
    EXPECT_TRUE(file.NodeIsBlank(5, 5));
    // Two surfaces, no terrain: the layer between them and the bottom layer.
    EXPECT_EQ(ChildNames(Group(QStringLiteral("Layers"))), (QStringList{"Bottom", "Sand"}));
    // A surface and a layer are both called Sand; the predicate picks the one that is a freeform
    // layer.
    auto *between = dynamic_cast<TekKvFreeformLayer *>(TekKalvoraManager::GetKvObject(
        QStringLiteral("Sand"), [](TekKvObject *o) { return dynamic_cast<TekKvFreeformLayer *>(o) != nullptr; }));
    ASSERT_NE(between, nullptr);
    // The list runs from top to bottom: Clay, its first row, is the layer's top and Sand, the
    // second, its bottom. The layer takes the name of its bottom surface.
    EXPECT_EQ(between->TopSurfaceName(), QStringLiteral("Clay"));
    EXPECT_EQ(between->BotSurfaceName(), QStringLiteral("Sand"));
}

// Names of a list page that differ only in letter case, or that become one
// name once blanks and dashes are replaced, are refused on Next with the
// first of them: their objects would share a name, a dataset name and a grid
// file. Distinct names pass.
TEST_F(SetupModelDataWizard, NamesThatBecomeOneNameAreDuplicates)
{
    // "a b" and "a-b" both turn into "a_b"; "Abc" and "aBC" differ in case alone; "Clay sand"
    // turns into "Clay_sand", which merely starts with "Clay" and is therefore accepted.
    const struct
    {
        const char *First;
        const char *Second;
        bool Refused;
    } cases[] = {{"a b", "a-b", true}, {"Abc", "aBC", true}, {"Clay", "Clay sand", false}};
    play = [&](TfKalvoraSetupModelDataWizard &w) {
        w.rbSurfaceModel->click();
        NextTo(w, TfKalvoraSetupModelDataWizard::wpSurfaces);
        QTableWidget *grid = w.Grid(TfKalvoraSetupModelDataWizard::lkSurfaces);
        ASSERT_NE(grid, nullptr);
        ASSERT_EQ(grid->rowCount(), 1); // "New"
        w.ListAdd(TfKalvoraSetupModelDataWizard::lkSurfaces);
        ASSERT_EQ(grid->rowCount(), 2);
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.First) + " / " + c.Second);
            ASSERT_EQ(w.Wizard()->ActivePage(), TfKalvoraSetupModelDataWizard::wpSurfaces);
            // Column 1 holds the name. Both rows are rewritten for each case, so nothing of the
            // case before remains.
            grid->item(0, 1)->setText(QString::fromUtf8(c.First));
            grid->item(1, 1)->setText(QString::fromUtf8(c.Second));
            asked.clear();
            types.clear();
            const bool went = w.Wizard()->GoNext();
            EXPECT_EQ(went, !c.Refused) << asked.join('|').toStdString();
            if (c.Refused) {
                EXPECT_EQ(asked.value(0), QStringLiteral("Duplicate object name: ") + QString::fromUtf8(c.First));
                // Stops here when no message came, since types[0] would otherwise read past the
                // end.
                ASSERT_FALSE(types.empty());
                EXPECT_EQ(types[0], TMsgDlgType::mtError);
                // The row of the first name of the pair is made current, which leads the user to
                // the place to correct.
                EXPECT_EQ(grid->currentRow(), 0);
            } else {
                // An accepted pair has left the page, so the script steps back for the next case;
                // a refused pair is still on it.
                ASSERT_TRUE(w.Wizard()->GoBack());
            }
        }
        w.Wizard()->CancelButton()->click();
    };
    answer = TModalResult::mrYes;
    Run();
}

TEST_F(SetupModelDataWizard, PointAndGrid3DModelsAppearUnderTheirGroups)
{
    const QString points =
        WriteList(QStringLiteral("points.csv"), "TEXT;RED;GREEN;BLUE\r\nTop sand;10;20;30\r\nClay;1;2;3\r\n");
    const QString grids = WriteList(QStringLiteral("grids.csv"), "TEXT\r\nNew Grid\r\n");
    const QString db = tmp.filePath(QStringLiteral("model.sqlite"));
    play = [&](TfKalvoraSetupModelDataWizard &w) {
        NextTo(w, TfKalvoraSetupModelDataWizard::wpXYZDatabase);
        // Neither a coordinate system nor a file yet.
        asked.clear();
        // Both missing entries are reported by the same refused step, not one after the other.
        EXPECT_FALSE(w.Wizard()->GoNext());
        EXPECT_TRUE(asked.contains(QStringLiteral("Please select epsg for database points")));
        EXPECT_TRUE(asked.contains(QStringLiteral("Select destination and filename for new point database!")));
        w.bSelectEpsg->click();
        w.eNewDatabase->setText(db);
        ASSERT_TRUE(w.Wizard()->GoNext());
        nextFile = points;
        ASSERT_TRUE(w.ListImport(TfKalvoraSetupModelDataWizard::lkPoints)); // replaces the lone "New"
        // Two entries and not three: the import replaced the starting row and did not append to
        // it.
        ASSERT_EQ(w.XYZInfos().Count(), 2);
        ASSERT_TRUE(w.Wizard()->GoNext());
        // The click unchecks the interpolation, and with it the pages for surfaces and grids drop
        // out of the route.
        w.cbInterpolate->click(); // no surfaces
        EXPECT_EQ(w.Wizard()->Route(), (QStringList{"Welcome", "Model Type", "Point Database", "XYZ Points",
                                                    "Interpolation", "Groups", "Finish"}));
        NextTo(w, TfKalvoraSetupModelDataWizard::wpFinish);
        w.Wizard()->FinishButton()->click();
    };
    Run();
    // The later list entry stands first, and the blank in "Top sand" has become an underscore.
    EXPECT_EQ(ChildNames(Group(QStringLiteral("Points"))), (QStringList{"Clay", "Top_sand"}));
    auto *top = dynamic_cast<TekKvXYZPoints *>(TekKalvoraManager::GetKvObject(QStringLiteral("Top_sand")));
    ASSERT_NE(top, nullptr);
    // Red is the low byte: 10 + 20 * 256 + 30 * 65536 = 1971210. Three different components would
    // show a swapped order.
    EXPECT_EQ(top->PointColor, TColor(10 + 20 * 256 + 30 * 65536));
    EXPECT_EQ(top->DatasetName(), QStringLiteral("Top_sand_Points"));
    EXPECT_NE(KalvoraDatasetManager()->GetDataset(QStringLiteral("Top_sand_Points")), nullptr);
    EXPECT_NE(KalvoraSourceManager()->GetSource_Source(db), nullptr);
    {
        // The tables, as SQLite itself sees them.
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("smdcheck"));
        c.setDatabaseName(db);
        ASSERT_TRUE(c.open());
        QSqlQuery q(c);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name IN "
                                          "('Top_sand', 'Clay') ORDER BY name")));
        QStringList tables;
        while (q.next())
            tables << q.value(0).toString();
        EXPECT_EQ(tables, (QStringList{"Clay", "Top_sand"}));
        // The query has to let go of the connection, and c has to leave its scope, before
        // removeDatabase below; Qt otherwise warns that the connection is still in use.
        q = QSqlQuery();
        c.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("smdcheck"));

    // The second model is built in the same running program, next to the point model of the first
    // run.
    play = [&](TfKalvoraSetupModelDataWizard &w) {
        w.rbGrid3DModel->click();
        w.rbFloatGrids->click();
        NextTo(w, TfKalvoraSetupModelDataWizard::wpGrids3D);
        nextFile = grids;
        ASSERT_TRUE(w.ListImport(TfKalvoraSetupModelDataWizard::lkGrids3D));
        NextTo(w, TfKalvoraSetupModelDataWizard::wpGridGeometry);
        // 5 nodes over 40 and 6 nodes over the 50 between -50 and 0 give a spacing of 10 in all
        // three directions.
        w.frGridGeometry->InitControls(TqmExtent(x0, x0 + 40, y0, y0 + 40, -50, 0), 5, 5, 6);
        ASSERT_TRUE(w.Wizard()->GoNext());
        w.eGridDirectory->setText(gridDir);
        NextTo(w, TfKalvoraSetupModelDataWizard::wpFinish);
        w.Wizard()->FinishButton()->click();
    };
    Run();
    EXPECT_EQ(ChildNames(Group(QStringLiteral("3D Grids"))), QStringList{"New_Grid"});
    auto *g3 = dynamic_cast<TekKvGrid3D *>(TekKalvoraManager::GetKvObject(QStringLiteral("New_Grid")));
    ASSERT_NE(g3, nullptr);
    ASSERT_NE(g3->Grid(), nullptr);
    EXPECT_EQ(g3->Grid()->NumNodesZ(), 6);
    EXPECT_TRUE(QFileInfo::exists(gridDir + QStringLiteral("/New_Grid.grd3")));
}

TEST_F(SetupModelDataWizard, FailedFinishRemovesWhatItMadeAndSaysWhy)
{
    const QString list =
        WriteList(QStringLiteral("surfaces.csv"), "TEXT;RED;GREEN;BLUE\r\nClay;0;0;255\r\nSand;255;0;0\r\n");
    // Counted before the run, because the program may hold sources and datasets of its own; the
    // comparison at the end is against these numbers, not against 0.
    const int sources = KalvoraSourceManager()->Count();
    const int datasets = KalvoraDatasetManager()->Count();
    bool stayed = false;
    play = [&](TfKalvoraSetupModelDataWizard &w) {
        w.rbSurfaceModel->click();
        NextTo(w, TfKalvoraSetupModelDataWizard::wpSurfaces);
        nextFile = list;
        ASSERT_TRUE(w.ListImport(TfKalvoraSetupModelDataWizard::lkSurfaces));
        NextTo(w, TfKalvoraSetupModelDataWizard::wpGridGeometry);
        w.frGridGeometry->InitControls(TqmExtent(x0, x0 + 100, y0, y0 + 100, 0, 0), 11, 11, 1);
        ASSERT_TRUE(w.Wizard()->GoNext());
        w.eGridDirectory->setText(gridDir);
        w.cbPointsGroup->setEditText(QString());
        // The group does not exist before, so the failed Finish has to take it away again along
        // with the objects.
        w.cbSurfacesGroup->setEditText(QStringLiteral("Model surfaces")); // a new group
        NextTo(w, TfKalvoraSetupModelDataWizard::wpFinish);
        // The second grid cannot be written: a folder took its name meanwhile.
        ASSERT_TRUE(QDir(gridDir).mkdir(QStringLiteral("Sand.grd")));
        asked.clear();
        w.Wizard()->FinishButton()->click();
        // Noted before the script closes the wizard itself, since done() below changes the result.
        stayed = w.result() != QDialog::Accepted && w.Wizard()->ActivePage() == TfKalvoraSetupModelDataWizard::wpFinish;
        ASSERT_FALSE(asked.isEmpty());
        EXPECT_TRUE(asked.last().startsWith(QStringLiteral("The model could not be built: ")))
            << asked.last().toStdString();
        w.done(QDialog::Rejected);
    };
    Run();
    EXPECT_TRUE(stayed);
    EXPECT_EQ(KalvoraSourceManager()->Count(), sources);
    EXPECT_EQ(KalvoraDatasetManager()->Count(), datasets);
    // Clay's grid is not the one blocked by the folder, yet its file has to be gone too: a partial
    // result is not kept.
    EXPECT_FALSE(QFileInfo::exists(gridDir + QStringLiteral("/Clay.grd")));
    EXPECT_EQ(TekKalvoraManager::GetKvObject(QStringLiteral("Clay")), nullptr);
    EXPECT_EQ(TekKalvoraManager::GetKvObject(QStringLiteral("Model surfaces")), nullptr);
}

// The wizard's folder dialogs start where the last ones of the program ended,
// and the folders chosen in them are where the next ones start.
TEST_F(SetupModelDataWizard, FolderDialogsStartInTheLastFoldersAndRememberTheChosenOnes)
{
    ASSERT_NE(ProgramRegistry(), nullptr);
    const QString key = TekKalvoraGlobal::GeneralSettingsKey();
    const QString sources = tmp.filePath(QStringLiteral("sources")), chosen = tmp.filePath(QStringLiteral("chosen")),
                  outputs = tmp.filePath(QStringLiteral("outputs"));
    for (const QString &d : {sources, chosen, outputs})
        ASSERT_TRUE(QDir().mkpath(d));
    // Stored before the wizard opens, so that its dialogs find these two folders as the last ones
    // used.
    ProgramRegistry()->SetValue(key, QStringLiteral("LastDirSource"), sources);
    ProgramRegistry()->SetValue(key, QStringLiteral("LastDirGridOutput"), outputs);
    play = [&](TfKalvoraSetupModelDataWizard &w) {
        NextTo(w, TfKalvoraSetupModelDataWizard::wpXYZDatabase);
        // The new database: the dialog starts in the last source folder.
        nextFile = chosen + QStringLiteral("/points");
        w.findChild<QPushButton *>(QStringLiteral("bNewDatabase"))->click();
        EXPECT_EQ(fileTitles.last(), QStringLiteral("Save New Point Database"));
        EXPECT_EQ(startDirs.last(), sources);
        // The name was given without an extension; the wizard adds .sqlite.
        EXPECT_EQ(w.eNewDatabase->text(), chosen + QStringLiteral("/points.sqlite"));
        // The existing database: its button waits for its choice and then
        // starts in the folder chosen last.
        auto *existing = w.findChild<QPushButton *>(QStringLiteral("bExistingDatabase"));
        EXPECT_FALSE(existing->isEnabled());
        EXPECT_TRUE(existing->toolTip().contains(QStringLiteral("Use Existing XYZ Point Database")))
            << existing->toolTip().toStdString();
        w.rbExistingDatabase->click();
        EXPECT_TRUE(existing->isEnabled());
        EXPECT_FALSE(w.findChild<QPushButton *>(QStringLiteral("bNewDatabase"))->isEnabled());
        nextFile = outputs + QStringLiteral("/old.sqlite");
        w.findChild<QPushButton *>(QStringLiteral("bExistingDatabase"))->click();
        EXPECT_EQ(fileTitles.last(), QStringLiteral("Select Existing Point Database"));
        // The folder of the database chosen a moment ago, not the one stored before the wizard
        // opened.
        EXPECT_EQ(startDirs.last(), chosen);
        // A cancelled dialog keeps the folder.
        nextFile.clear();
        w.findChild<QPushButton *>(QStringLiteral("bExistingDatabase"))->click();
        // The dialog starts in the folder of old.sqlite, the last file chosen. Its cancellation,
        // an empty answer, leaves that folder stored, as the next check shows.
        EXPECT_EQ(startDirs.last(), outputs);
        EXPECT_EQ(ProgramRegistry()->GetValue(key, QStringLiteral("LastDirSource"), QString()), outputs);
        static_cast<QDialog &>(w).reject();
    };
    Run();
    // The grid directory, on the surface model's route.
    play = [&](TfKalvoraSetupModelDataWizard &w) {
        w.rbSurfaceModel->click();
        NextTo(w, TfKalvoraSetupModelDataWizard::wpGridDirectory);
        nextFile = gridDir;
        auto *browse = w.findChild<QPushButton *>(QStringLiteral("bGridDirectory"));
        ASSERT_NE(browse, nullptr);
        browse->click();
        EXPECT_EQ(fileTitles.last(), QStringLiteral("Grid File Output Directory"));
        EXPECT_EQ(startDirs.last(), outputs);
        EXPECT_EQ(w.eGridDirectory->text(), gridDir);
        nextFile.clear();
        browse->click();
        // The directory chosen by the first click is where the second dialog starts, and
        // cancelling that one leaves the text field alone.
        EXPECT_EQ(startDirs.last(), gridDir);
        EXPECT_EQ(w.eGridDirectory->text(), gridDir);
        static_cast<QDialog &>(w).reject();
    };
    Run();
    EXPECT_EQ(ProgramRegistry()->GetValue(key, QStringLiteral("LastDirGridOutput"), QString()), gridDir);
}

TEST_F(SetupModelDataWizard, ListFilesReadBackAsWritten)
{
    TekSurfaceInfos surfaces;
    surfaces.AddNew(QStringLiteral("Clay"), TColor(0xFF0000));
    surfaces.AddNew(QStringLiteral("Sand"), TColor(0x0000FF));
    const QString file = tmp.filePath(QStringLiteral("layers.csv"));
    surfaces.SaveCSV(file);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Compared byte by byte: separator, column order, CR LF line ends and the colour split into
    // red, green and blue, with 0xFF0000 written as 0;0;255.
    EXPECT_EQ(f.readAll(), QByteArray("TEXT;RED;GREEN;BLUE\r\nClay;0;0;255\r\nSand;255;0;0\r\n"));
    TekSurfaceInfos back;
    ASSERT_TRUE(back.OpenCSV(file));
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.Items(1)->Text, QStringLiteral("Sand"));
    EXPECT_EQ(back.Items(1)->Color(), TColor(0x0000FF));
    // Names take the wizard's rule, colour components wrap to their low byte,
    // a read point list has no existing tables.
    TekXYZInfos points;
    ASSERT_TRUE(
        points.OpenCSV(WriteList(QStringLiteral("odd.csv"), "TEXT;RED;GREEN;BLUE\r\nupper sand-2;300;0;0\r\n")));
    ASSERT_EQ(points.Count(), 1);
    EXPECT_EQ(points.Items(0)->Text, QStringLiteral("upper_sand_2"));
    // 300 is 256 + 44, so 44 remains.
    EXPECT_EQ(points.Items(0)->Red(), 300 & 0xFF);
    EXPECT_FALSE(points.Items(0)->TableExists);
    // The lookup ignores letter case and hands back the same entry, not a copy.
    EXPECT_EQ(points.GetInfo(QStringLiteral("UPPER_SAND_2")), points.Items(0));
    // A file without the colour columns is refused and the list stays.
    asked.clear();
    EXPECT_FALSE(back.OpenCSV(WriteList(QStringLiteral("names.csv"), "TEXT\r\nGravel\r\n")));
    EXPECT_EQ(back.Count(), 2);
    EXPECT_FALSE(asked.isEmpty());
}

// The wizard fits a screen of 1600 x 1000 with its frame on every page: no
// page needs more room than that.
TEST_F(SetupModelDataWizard, FitsA1600By1000Screen)
{
    // A default QSize is -1 x -1, so the first page measured replaces it.
    QSize largest;
    QStringList pages;
    play = [&](TfKalvoraSetupModelDataWizard &w) {
        w.show();
        pump();
        TekWizardControl *c = w.Wizard();
        // Pages are activated by index and not by GoNext, which also reaches those outside the
        // current route.
        for (int i = 0; i < c->PageCount(); ++i) {
            c->SetActivePage(i);
            pump();
            // Both the smallest size a page allows and the size the window really took count,
            // since either may be the larger.
            largest = largest.expandedTo(w.minimumSizeHint()).expandedTo(w.size());
            pages << c->Title(i);
        }
        static_cast<QDialog &>(w).reject();
    };
    Run();
    // Without pages the size would stay at -1 x -1 and pass both limits unnoticed.
    ASSERT_FALSE(pages.isEmpty());
    // Room for the window frame and title bar of the desktop.
    EXPECT_LE(largest.width(), 1600 - 20) << pages.join(',').toStdString();
    EXPECT_LE(largest.height(), 1000 - 80) << pages.join(',').toStdString();
}
