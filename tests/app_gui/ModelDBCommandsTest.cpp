// The model database both ways through the main window: File > Export >
// "Export to Model Database..." writes the project's model (two surfaces, a
// point set, a solid layer and a profile group) into an empty model database
// on SQLite and on the test run's Firebird server, and Object Manager > Add
// Data brings it back through the Add Data wizard's "All" model import with
// the same grid nodes, points and profile nodes.
#include "AppFixture.h"
#include "TestUtils.h"

#include "../Kalvora3DObjects/wizards/ModelDBSceneFixture.h"

#include "kvAddDataWizard.h"
#include "kvDatasetsInProgram.h"
#include "kvInterpolation.h"
#include "kvInterpolationSources.h"
#include "kvProgramManagers.h"
#include "kvSourcesInProgram.h"
#include "kvKalvora.h"
#include "kvKalvoraManagerTree.h"
#include "kvKalvoraSettings.h"
#include "kvMainForm.h"
#include "kvModelDBExport.h"
#include "kvSourceDBX.h"
#include "kvTestServers.h"
#include "kvWelcome.h"
#include "kvWizardControl.h"
#include "kvXYZPoints.h"
#include "qmProgress.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

#include <map>

namespace {

// The source and dataset managers as the program installs them.
using ModelDBCommandsManagers = kvtest::TProgramManagers;

// The engine name is the test parameter, so each test body runs once on a SQLite file and once on
// a Firebird database, and Firebird() picks the branch wherever the two differ. The usual course
// is MakeTarget() for an empty target, ModelDBBuildScene() for the objects, then an onDialog
// handler that drives the modal wizard when a menu action is triggered.
class ModelDBCommands : public AppFixture, public ::testing::WithParamInterface<const char *>
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        main = StartWithNewProject();
        // The extent is 20 km by 20 km, with eastings from 500000 to 520000 and northings from
        // 6100000 to 6120000. It has to be set after StartWithNewProject(), because it belongs to
        // the project that call starts.
        ProjectSettings()->SceneExtent() = TqmExtent(500000, 520000, 6100000, 6120000);
    }
    void TearDown() override
    {
        // The window goes before the base class tears down, while what the fixture has set up is
        // still there. Leaving it to the member's own destructor would run it only after
        // AppFixture::TearDown().
        main.reset();
        AppFixture::TearDown();
    }
    // Grid texts, profile nodes and points of the scene, by object name.
    std::map<QString, QString> Summary() const
    {
        // All kinds of object share this one map, so two objects with the same display name would
        // overwrite each other and the map would come out one entry short. Equal maps mean equal
        // names and equal contents, to the decimals printed here.
        std::map<QString, QString> out;
        for (TekKvSurface *s : TekKalvoraManager::GetKvObjectsOf<TekKvSurface>()) {
            QStringList v;
            const TGrid *g = s->Grid();
            // Nodes are listed row by row, x running fastest. The test of g in the outer condition
            // keeps a surface without a grid from being dereferenced. Blank nodes are written as a
            // word, so whatever value is stored beneath them does not take part in the comparison.
            for (int y = 0; g && y < g->NumNodesY(); ++y)
                for (int x = 0; x < g->NumNodesX(); ++x)
                    v << (g->NodeIsBlank(x, y) ? QStringLiteral("blank") : QString::number(g->GetValue(x, y), 'f', 3));
            // The text starts with the node counts and the lower left corner. A grid of 2 by 2
            // nodes at 500000/6100000 with one blank node might read "2x2 500000.0/6100000.0 1.000
            // 2.000 blank 4.000".
            out[s->DisplayName()] = g ? QStringLiteral("%1x%2 %3/%4 ")
                                                .arg(g->NumNodesX())
                                                .arg(g->NumNodesY())
                                                .arg(g->MinX(), 0, 'f', 1)
                                                .arg(g->MinY(), 0, 'f', 1)
                                            + v.join(' ')
                                      : QStringLiteral("no grid");
        }
        // Profile nodes keep their order, unlike the points below, because the same nodes in
        // another order would describe a different line.
        for (TekKvFenceProfile *p : TekKalvoraManager::GetKvObjectsOf<TekKvFenceProfile>()) {
            QStringList v;
            for (int i = 0; i < p->FenceNodes()->Count(); ++i)
                v << QStringLiteral("%1/%2")
                         .arg((*p->FenceNodes())[i]->Easting(), 0, 'f', 1)
                         .arg((*p->FenceNodes())[i]->Northing(), 0, 'f', 1);
            out[p->DisplayName()] = v.join(' ');
        }
        for (TekKvXYZPoints *p : TekKalvoraManager::GetKvObjectsOf<TekKvXYZPoints>()) {
            QStringList v;
            for (int i = 0; i < p->PointCount(); ++i)
                v << QStringLiteral("%1/%2/%3")
                         .arg(p->Point(i).Easting, 0, 'f', 1)
                         .arg(p->Point(i).Northing, 0, 'f', 1)
                         .arg(p->Point(i).Elevation, 0, 'f', 2);
            // Sorting makes the text independent of the order in which the points are stored, so a
            // database that returns the rows in another order still compares equal. The sort is by
            // text, which is enough since both sides go through it.
            v.sort();
            out[p->DisplayName()] = v.join(' ');
        }
        // A layer is summed up by the names of its two surfaces, so it compares equal only if it
        // refers to surfaces of the same names after the import.
        for (TekKvFreeformLayer *l : TekKalvoraManager::GetKvObjectsOf<TekKvFreeformLayer>())
            out[l->DisplayName()] = l->TopSurfaceName() + QStringLiteral(" over ") + l->BotSurfaceName();
        return out;
    }
    // The parameter is a plain char pointer. Wrapping it in a QByteArray compares the characters,
    // where == on the pointers would compare addresses.
    bool Firebird() const { return QByteArray(GetParam()) == "Firebird"; }
    static const kvtest::DbServer &Server() { return kvtest::firebirdServer(); }
    // An empty model database of the engine; empty when none can be made.
    QString MakeTarget()
    {
        if (!Firebird()) {
            // The temporary directory belongs to the fixture object, and the test framework makes
            // a new one for each test, so the fixed file name never meets a database left by an
            // earlier test.
            const QString file = work.filePath(QStringLiteral("model.sqlite"));
            TSqlConnection c;
            c.SetDatabaseName(file);
            c.Open();
            for (const char *sql : kModelDBSchema)
                c.ExecSQL(QString::fromLatin1(sql));
            // The connection is closed before the path is handed out, so the wizard opens the
            // finished file by itself and shares no connection with the test.
            c.Close();
            return file;
        }
        // An empty name means that no database could be made. It is passed on unchanged, and the
        // callers then skip the test with the server's error text instead of failing it.
        const QString file = kvtest::createFirebirdDatabase(QStringLiteral("menus"));
        if (file.isEmpty())
            return file;
        TekKvSourceFirebird fb;
        fb.SetHostName(Server().Host);
        fb.SetPort(Server().Port);
        fb.SetDatabase(file);
        fb.SetUserName(Server().User);
        fb.SetPassword(Server().Password);
        // Host, port, database and login are set before the source is opened, since opening is
        // what uses them. The schema statements then run on the source's own connection, the same
        // list as for SQLite.
        fb.SetOpen(true);
        for (const char *sql : kModelDBSchema)
            fb.SQLConnection()->ExecSQL(QString::fromLatin1(sql));
        fb.SetOpen(false);
        return file;
    }
    ModelDBCommandsManagers managers;
    std::unique_ptr<TfMain> main;
    QTemporaryDir work;
};

} // namespace

TEST_P(ModelDBCommands, ExportToModelDatabaseAndAddDataModelImportGiveTheSameModel)
{
    // The target is made before the scene, so a run without a Firebird server skips before any
    // objects are built.
    const QString file = MakeTarget();
    if (file.isEmpty())
        GTEST_SKIP() << "Firebird: " << Server().Error.toStdString();
    // A fatal assertion inside a helper only returns from that helper. This wrapper ends the test
    // as well, so it does not go on with half a scene.
    ASSERT_NO_FATAL_FAILURE(ModelDBBuildScene(TekKalvoraManager::Scene()->KvRootObject(), work, *KalvoraSourceManager(),
                                              *KalvoraDatasetManager(), *main->KalvoraManager()));
    const std::map<QString, QString> before = Summary();
    // The count is checked before anything is exported. A missing object, or two sharing a name,
    // would otherwise make the final comparison weaker without anyone noticing.
    ASSERT_EQ(before.size(), 6u);

    // File > Export > Export to Model Database...
    QAction *exportCmd = main->Action(QStringLiteral("aFileExportModelDB"));
    ASSERT_NE(exportCmd, nullptr);
    EXPECT_EQ(exportCmd->text(), "Export to Model Database...");
    ASSERT_TRUE(exportCmd->isEnabled()) << exportCmd->toolTip().toStdString();
    QString message;
    bool exported = false;
    answer = TModalResult::mrOk;
    // The handler returns the dialog's result code, so it cannot use the ASSERT macros, which need
    // a function returning void. It uses EXPECT, rejects the dialog when it cannot go on, and
    // leaves the outcome in exported and message for the assertions after trigger().
    onDialog = [&](QDialog &d) {
        auto *w = qobject_cast<TfKalvoraModelDBExport *>(&d);
        if (!w)
            return int(QDialog::Rejected);
        EXPECT_EQ(w->windowTitle(), "Export to Model Database");
        QStringList labels;
        for (const QLabel *l : w->findChildren<QLabel *>())
            labels << l->text();
        EXPECT_TRUE(labels.contains("All data must be online and enabled!")) << labels.join('|').toStdString();
        w->NextClick();
        w->SetFileName(file);
        if (Firebird()) {
            w->eFbHost->setText(Server().Host);
            w->sbFbPort->setValue(Server().Port);
            w->eFbUser->setText(Server().User);
            w->eFbPassword->setText(Server().Password);
        }
        // NextClick() returns false when the page refuses to be left. The reason is kept in
        // message, so that the failing assertion outside can print it.
        if (!w->NextClick()) {
            message = w->LastMessage();
            return int(QDialog::Rejected);
        }
        w->eModelName->setText(QStringLiteral("Menu model"));
        // Three steps lead from the model name to the grids page. Their results are not looked at
        // here; a step that went wrong shows up in the loop below, whose first check expects
        // wpGrids.
        for (int i = 0; i < 3; ++i)
            w->NextClick();
        // The pages are listed in the order in which the wizard shows them, and each pass ends
        // with one NextClick(). The check of the active page therefore catches a page that was
        // skipped, added or refused, and names the place where the order broke.
        for (int page :
             {TfKalvoraModelDBExport::wpGrids, TfKalvoraModelDBExport::wpDigiPoints, TfKalvoraModelDBExport::wpLayers,
              TfKalvoraModelDBExport::wpProfiles, TfKalvoraModelDBExport::wpData}) {
            EXPECT_EQ(w->Wizard()->ActivePage(), page);
            w->bCheckAll->click();
            if (page == TfKalvoraModelDBExport::wpLayers) {
                // The layer also gets a type from its combo box. findText() gives -1 when the
                // entry is missing, which would leave the box with no selection.
                QComboBox *type = w->LayerInfos().Items(0)->InfoTypeCombo;
                type->setCurrentIndex(type->findText(QStringLiteral("1 Sand")));
            }
            w->NextClick();
        }
        exported = w->FinishClick();
        message = w->LastMessage();
        return exported ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
    exportCmd->trigger();
    pump();
    ASSERT_TRUE(exported) << message.toStdString() << asked.join('\n').toStdString();
    EXPECT_TRUE(asked.contains("Export completed"));
    // The rows are counted with the sqlite3 command line tool, independently of the program's own
    // database code. It prints one count per line, and simplified() joins the lines with single
    // spaces: 11 cell values, 5 profile points and 3 digitized points become "11 5 3".
    if (!Firebird()) {
        QString rows;
        ASSERT_EQ(kvtest::runProgram(QStringLiteral("sqlite3"),
                                     {file, QStringLiteral("SELECT COUNT(*) FROM CELLVALUE; SELECT COUNT(*) FROM "
                                                           "PROFILEPOINT; SELECT COUNT(*) FROM DIGIMODELPOINTS;")},
                                     &rows),
                  0);
        EXPECT_EQ(rows.simplified(), "11 5 3");
    }

    // The exported objects go; Add Data's model import brings them back.
    for (const char *name : {"Top_Sand", "Base Sand", "Picks", "Sand", "Section_A"})
        main->KalvoraManager()->DeleteObject(TekKalvoraManager::GetKvObject(QString::fromLatin1(name), {}));
    // Five names are deleted although the summary held six entries, so this also requires the
    // sixth to go along with them. Anything left over could pass for an imported object in the
    // final comparison.
    ASSERT_TRUE(Summary().empty());
    // The terrain model's name is held in the project settings and not in the objects, so it is
    // cleared separately before the import.
    ProjectSettings()->SetTerrainModelName(QString());
    bool imported = false;
    onDialog = [&](QDialog &d) {
        auto *w = dynamic_cast<TfKalvoraAddDataWizard *>(&d);
        if (!w)
            return int(QDialog::Rejected);
        w->NextClick();
        w->NextClick();
        w->SourceFilesChosen({file});
        // Buttons are found by object name. A missing one is reported and passed over, so the
        // handler runs on and the test fails with a message instead of crashing on a null pointer.
        auto click = [w](const char *AName) {
            auto *r = w->findChild<QRadioButton *>(QString::fromLatin1(AName));
            EXPECT_NE(r, nullptr) << AName;
            if (r)
                r->click();
        };
        if (Firebird()) {
            click("rbFirebirdDatabase");
            // Only the first entry spells out std::pair; the element type of the list is taken
            // from it, and the shorter braces after it are converted to that type.
            for (const auto &[name, text] :
                 {std::pair{"eFbHost", Server().Host}, {"eFbUser", Server().User}, {"eFbPassword", Server().Password}})
                if (auto *e = w->findChild<QLineEdit *>(QString::fromLatin1(name)))
                    e->setText(text);
            if (auto *port = w->findChild<QSpinBox *>(QStringLiteral("sbFbPort")))
                port->setValue(Server().Port);
            w->NextClick();
            click("rbFbModel");
        } else {
            // A SQLite file takes the rbAccessDatabase and rbAccessModel choices here, while the
            // server database has radio buttons of its own. After this branch both engines follow
            // the same pages.
            click("rbAccessDatabase");
            w->NextClick();
            click("rbAccessModel");
        }
        w->NextClick();
        w->NextClick();
        auto *all = w->findChild<QRadioButton *>(QStringLiteral("rbModelDB3"));
        // A disabled choice explains itself in its tooltip. That text becomes the message printed
        // when the assertion on imported fails.
        if (!all || !all->isEnabled()) {
            message = all ? all->toolTip() : QStringLiteral("no All choice");
            return int(QDialog::Rejected);
        }
        all->click();
        w->NextClick();
        EXPECT_EQ(w->Wizard()->ActivePage(), TfKalvoraAddDataWizard::wpObjectModel);
        auto *models = w->findChild<QComboBox *>(QStringLiteral("cbModelModel"));
        // Without a model the page refuses.
        if (models) {
            models->setCurrentIndex(-1);
            w->NextClick();
            EXPECT_EQ(w->Wizard()->ActivePage(), TfKalvoraAddDataWizard::wpObjectModel);
            EXPECT_EQ(w->LastMessage(), QStringLiteral("Please select a Model ID."));
        }
        // The entry must match in full, the number 8 as well as the name typed during the export.
        // If it is not listed, findText() gives -1, the check below fails, and the box is left
        // without a selection.
        const int model = models ? models->findText(QStringLiteral("8, Menu model")) : -1;
        EXPECT_GE(model, 0);
        if (models)
            models->setCurrentIndex(model);
        w->NextClick();
        imported = w->FinishClick();
        message = w->LastMessage();
        return imported ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
    QAction *addData = main->Action(QStringLiteral("aKvObjectsAddDataWizard"));
    ASSERT_NE(addData, nullptr);
    addData->trigger();
    pump();
    ASSERT_TRUE(imported) << message.toStdString();
    // The whole maps are compared, so an extra object fails the test just as a lost or altered one
    // does.
    EXPECT_EQ(Summary(), before);
}

// The point set's "Interpolated Grid:" list on entering the Digitized Points
// page: the entry chosen before, "(none)" included, while it is listed; else
// the grid its interpolation writes.
TEST_P(ModelDBCommands, DigitizedPointsGridListKeepsTheChoiceMadeBefore)
{
    const QString file = MakeTarget();
    if (file.isEmpty())
        GTEST_SKIP() << "Firebird: " << Server().Error.toStdString();
    ASSERT_NO_FATAL_FAILURE(ModelDBBuildScene(TekKalvoraManager::Scene()->KvRootObject(), work, *KalvoraSourceManager(),
                                              *KalvoraDatasetManager(), *main->KalvoraManager()));
    auto *points = TekKalvoraManager::GetKvObjectsOf<TekKvXYZPoints>().at(0);
    ASSERT_EQ(points->DisplayName(), QStringLiteral("Picks"));
    IekKvInterpolation *interpolation = InterpolationSourceOf(points);
    ASSERT_NE(interpolation, nullptr);
    // The point set's interpolation is told to write Top_Sand, which makes that grid the expected
    // entry whenever no earlier choice can be kept.
    interpolation->InterpInterpolation()->ReplaceName = QStringLiteral("Top_Sand");
    QAction *exportCmd = main->Action(QStringLiteral("aFileExportModelDB"));
    ASSERT_NE(exportCmd, nullptr);
    ASSERT_TRUE(exportCmd->isEnabled()) << exportCmd->toolTip().toStdString();
    QStringList shown;
    bool reached = false;
    onDialog = [&](QDialog &d) {
        auto *w = qobject_cast<TfKalvoraModelDBExport *>(&d);
        if (!w)
            return int(QDialog::Rejected);
        w->NextClick();
        w->SetFileName(file);
        if (Firebird()) {
            w->eFbHost->setText(Server().Host);
            w->sbFbPort->setValue(Server().Port);
            w->eFbUser->setText(Server().User);
            w->eFbPassword->setText(Server().Password);
        }
        if (!w->NextClick())
            return int(QDialog::Rejected);
        w->eModelName->setText(QStringLiteral("Lists"));
        // The walk stops at the grids page however many pages come before it. A page that refuses
        // ends the dialog, which also keeps the loop from running forever.
        while (w->Wizard()->ActivePage() != TfKalvoraModelDBExport::wpGrids)
            if (!w->NextClick())
                return int(QDialog::Rejected);
        reached = true;
        // The grids are ticked first because the list on the next page offers only ticked ones, as
        // the last step of this test relies on.
        w->bCheckAll->click();
        QComboBox *list = nullptr;
        // The page entered again after going back to the grids.
        const auto enter = [&] {
            if (w->Wizard()->ActivePage() == TfKalvoraModelDBExport::wpDigiPoints)
                w->Wizard()->GoBack();
            w->NextClick();
            EXPECT_EQ(w->Wizard()->ActivePage(), TfKalvoraModelDBExport::wpDigiPoints);
            list = w->XYZInfos().Items(0)->InfoComboBox;
            shown << list->currentText();
        };
        enter(); // first entry: the interpolated grid
        list->setCurrentIndex(list->findText(QStringLiteral("(none)")));
        enter(); // "(none)" chosen by hand stays
        list->setCurrentIndex(list->findText(QStringLiteral("Base Sand")));
        enter(); // so does a grid chosen by hand
        // Unticked, the grid chosen leaves the list: the interpolated grid again.
        w->Wizard()->GoBack();
        // GoBack() above has already returned to the grids page, so the tick is changed there and
        // the following enter() only steps forward. Base Sand, chosen just before, is then no
        // longer on offer.
        for (int i = 0; i < w->GridInfos().Count(); ++i)
            if (w->GridInfos().Items(i)->KvSurface->DisplayName() == QLatin1String("Base Sand"))
                w->GridInfos().Items(i)->InfoCheckBox->click();
        enter();
        // The wizard is cancelled on purpose: the test is about the list only, and FinishClick()
        // is never called.
        return int(QDialog::Rejected);
    };
    answer = TModalResult::mrYes;
    exportCmd->trigger();
    pump();
    // This separates a walk that never got to the grids page from a wrong choice in the list,
    // which would otherwise both show up as a difference in shown.
    ASSERT_TRUE(reached);
    EXPECT_EQ(shown, QStringList({"Top_Sand", "(none)", "Base Sand", "Top_Sand"}));
}

// "Stop" on the progress of a profile group skips the rest of that group's
// profiles, and on the progress of a data object the rest of its items; the
// export goes on and completes.
TEST_P(ModelDBCommands, StopEndsTheProfileGroupAndTheDataObjectBeingWritten)
{
    const QString file = MakeTarget();
    if (file.isEmpty())
        GTEST_SKIP() << "Firebird: " << Server().Error.toStdString();
    ASSERT_NO_FATAL_FAILURE(ModelDBBuildScene(TekKalvoraManager::Scene()->KvRootObject(), work, *KalvoraSourceManager(),
                                              *KalvoraDatasetManager(), *main->KalvoraManager()));
    // Stop is pressed as soon as the progress of these steps shows, the first time each.
    QStringList stopped;
    QTimer watch;
    // With an interval of zero the timer fires each time events are processed, so it gets its turn
    // while the export is running and updating its progress.
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const QString text = fProgress->Text();
        // A text already in stopped is passed over, so each step is stopped once and the later
        // progress of the same step runs on undisturbed.
        if (!fProgress->IsShowing() || stopped.contains(text))
            return;
        if (!text.startsWith(QStringLiteral("Writing profile group Model Database ("))
            && !text.startsWith(QStringLiteral("Exporting Included/Excluded data (")))
            return;
        auto *stop = qobject_cast<QAbstractButton *>(fProgress->StopButton());
        // Clicking a disabled button does nothing. The text is noted only after a real click, so a
        // button that is not ready yet is tried again at the next tick.
        if (stop && stop->isVisible() && stop->isEnabled()) {
            stop->click();
            stopped << text;
        }
    });
    QAction *exportCmd = main->Action(QStringLiteral("aFileExportModelDB"));
    ASSERT_NE(exportCmd, nullptr);
    bool exported = false;
    QString message;
    answer = TModalResult::mrOk;
    onDialog = [&](QDialog &d) {
        auto *w = qobject_cast<TfKalvoraModelDBExport *>(&d);
        if (!w)
            return int(QDialog::Rejected);
        w->NextClick();
        w->SetFileName(file);
        if (Firebird()) {
            w->eFbHost->setText(Server().Host);
            w->sbFbPort->setValue(Server().Port);
            w->eFbUser->setText(Server().User);
            w->eFbPassword->setText(Server().Password);
        }
        if (!w->NextClick()) {
            message = w->LastMessage();
            return int(QDialog::Rejected);
        }
        w->eModelName->setText(QStringLiteral("Stopped"));
        // The pages before the profiles are passed without ticking anything, unlike in the first
        // test. Only the profile group and, on the page after it, the data objects are ticked.
        while (w->Wizard()->ActivePage() != TfKalvoraModelDBExport::wpProfiles)
            if (!w->NextClick())
                return int(QDialog::Rejected);
        w->bCheckAll->click();
        w->NextClick();
        w->bCheckAll->click();
        // The timer runs only around FinishClick(), so no progress shown on the earlier pages can
        // be stopped by mistake.
        watch.start();
        exported = w->FinishClick();
        watch.stop();
        message = w->LastMessage();
        return exported ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
    exportCmd->trigger();
    pump();
    // Stopping must not count as failure: FinishClick() still has to return true after both
    // clicks.
    ASSERT_TRUE(exported) << message.toStdString() << asked.join('\n').toStdString();
    EXPECT_TRUE(asked.contains("Export completed"));
    // The order matters too. The profile group is written before the data object, so the second
    // entry also shows that the first Stop did not end the export.
    EXPECT_EQ(stopped, (QStringList{"Writing profile group Model Database (Section_A)",
                                    "Exporting Included/Excluded data (Bores)"}));
    if (!Firebird()) {
        QString rows;
        ASSERT_EQ(kvtest::runProgram(QStringLiteral("sqlite3"),
                                     {file, QStringLiteral("SELECT COUNT(*) FROM PROFILEGROUP; SELECT COUNT(*) FROM "
                                                           "PROFILE; SELECT COUNT(*) FROM INCEXCDATA;")},
                                     &rows),
                  0);
        // The group is written; Stop came before its first profile and after the first item.
        EXPECT_EQ(rows.simplified(), "1 0 1");
    }
}

// Three tests with two values give six cases. Firebird() looks for exactly "Firebird", so any
// other value added here would take the SQLite branch.
INSTANTIATE_TEST_SUITE_P(Engines, ModelDBCommands, ::testing::Values("SQLite", "Firebird"));
