// Grids of our cloud data service (kvnimbora on the test run's private
// PostgreSQL) added through the main window's Add Data wizard: "Refresh All
// From Source Data..." with two of them failing on the service writes both
// errors to the refresh-errors file and shows one closing box instead of a
// dialog for each; a grid of more than ten blocks shows its download in the
// progress form, and its Stop leaves no part of the grid file behind.
#include "AppFixture.h"
#include "CloudWizardSupport.h"
#include "WizardSupport.h"

#include "kvCacheManager.h"
#include "kvDatasetManager.h"
#include "kvDatasetsInProgram.h"
#include "kvKalvora.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraManagerTree.h"
#include "kvKalvoraSettings.h"
#include "kvMainForm.h"
#include "kvNbDialogs.h"
#include "kvSourcesInProgram.h"
#include "kvSurface.h"
#include "kvTestServers.h"
#include "qmGrid.h"
#include "qmProgress.h"
#include "qmRegistry.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTimer>
#include <QUuid>

#include <memory>

namespace {

using W = TfKalvoraAddDataWizard;
using wizardtest::Driver;

// Each test builds its own main window and new project with the Nimbora source registered. The
// helpers run in a fixed order: Serve puts a grid on the service, AddCloudGrid brings it in
// through the wizard, Surface finds the result. Damage comes after the adding, because a damaged
// grid can no longer be read.
class CloudGridRefresh : public AppFixture
{
protected:
    void SetUp() override
    {
        // Stands before AppFixture::SetUp, so that a test ended here has installed nothing and
        // main is still null, which TearDown relies on.
        KV_REQUIRE_CLOUD_SERVICE();
        AppFixture::SetUp();
        InstallDatasetsInProgram();
        InstallSourcesInProgram();
        KalvoraDatasetManager()->CacheManager()->SetCacheFolder(tmp.path());
        // Host and port go under the source editor's registry key before the window exists.
        // AddCloudGrid types neither of them, so the editor has to find them here.
        ProgramRegistry()->SetValue(QStringLiteral("\\fKalvoraSourceNimboraEditor"), QStringLiteral("NbHost"),
                                    cloudtest::service().Host);
        ProgramRegistry()->SetValue(QStringLiteral("\\fKalvoraSourceNimboraEditor"), QStringLiteral("NbPort"),
                                    cloudtest::service().Port);
        main = std::make_unique<TfMain>();
        main->NewProject(false);
        pump();
        // The extent has to hold the largest served grid: 400 nodes give 399 x 50 = 19950 m, so it
        // ends at 521950, 6114950, just 50 m below the upper northing.
        ProjectSettings()->SceneExtent() = TqmExtent(500000, 525000, 6090000, 6115000);
        ProjectSettings()->UpdateFlyExtent();
        // Names of this run only: the download folder is the machine's.
        suffix = QUuid::createUuid().toString(QUuid::Id128).left(8);
    }
    void TearDown() override
    {
        // A null main means SetUp stopped before the fixture's own set-up. The base TearDown would
        // then put back handlers that were never saved, so it is left out.
        if (!main)
            return;
        // The reverse of SetUp: the window and its project go first, while the sources, the
        // datasets and the fixture's dialog handlers are still in place.
        main.reset();
        RemoveSourcesFromProgram();
        RemoveDatasetsFromProgram();
        AppFixture::TearDown();
    }
    // A served grid of ANodes x ANodes nodes 50 m apart from 502000, 6095000.
    ::testing::AssertionResult Serve(const QString &AName, int ANodes)
    {
        // The header of the text grid: node counts, then the ranges of easting, northing and
        // height. For 11 nodes these are 502000 to 502500, 6095000 to 6095500 and 10 to 21.
        QByteArray grd = "DSAA\n" + QByteArray::number(ANodes) + ' ' + QByteArray::number(ANodes) + "\n502000 "
                         + QByteArray::number(502000 + 50 * (ANodes - 1)) + "\n6095000 "
                         + QByteArray::number(6095000 + 50 * (ANodes - 1)) + "\n10 " + QByteArray::number(10 + ANodes)
                         + '\n';
        // Heights rise by 1 per column, with a fraction that repeats every seven rows: i = 3, j =
        // 8 gives 10 + 3 + 0.123456789 = 13.123456789. The largest possible value is ANodes +
        // 9.74, which stays below the 10 + ANodes of the header.
        for (int j = 0; j < ANodes; ++j) {
            for (int i = 0; i < ANodes; ++i)
                grd += QByteArray::number(10 + i + 0.123456789 * (j % 7), 'f', 9) + ' ';
            grd += '\n';
        }
        const QString file = tmp.filePath(AName + QStringLiteral(".grd"));
        if (!kvtest::writeFile(file, grd))
            return ::testing::AssertionFailure() << "cannot write " << file.toStdString();
        // DataType and DataName are what Damage later looks the entry up by, so the two places
        // must agree.
        const QJsonObject entry{{"DataType", "Grid2D"},
                                {"DataName", AName},
                                {"DataVersion", 1},
                                {"Description", "Served terrain"},
                                {"EPSG", 25832}};
        QString error;
        if (cloudtest::runAdminOnEntry(QStringLiteral("add-grid"), entry, {file}, &error) != 0)
            return ::testing::AssertionFailure() << error.toStdString();
        return ::testing::AssertionSuccess();
    }
    // The grid's nodes are taken off the service: reading it fails there.
    static ::testing::AssertionResult Damage(const QStringList &ANames)
    {
        const kvtest::DbServer &pg = kvtest::postgresServer();
        ::testing::AssertionResult r = ::testing::AssertionSuccess();
        {
            // The connection is named, to stay apart from the program's own, and lives in an inner
            // block: db and the query must be gone before removeDatabase, which Qt otherwise warns
            // about as still in use.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("cloudgrid_damage"));
            db.setHostName(pg.Host);
            db.setPort(pg.Port);
            db.setUserName(pg.User);
            db.setPassword(pg.Password);
            db.setDatabaseName(cloudtest::service().Catalogue);
            if (!db.open()) {
                r = ::testing::AssertionFailure() << db.lastError().text().toStdString();
            } else {
                QSqlQuery q(db);
                // Only the grid's row goes and its nb_toc entry stays, so the service still knows
                // the grid but finds no nodes for it.
                q.prepare(QStringLiteral("DELETE FROM nb_grids WHERE tocid IN (SELECT id FROM nb_toc WHERE "
                                         "datatype = 'Grid2D' AND dataname = :n)"));
                for (const QString &n : ANames) {
                    q.bindValue(QStringLiteral(":n"), n);
                    // Exactly one row must go for each name. A name that matches nothing is no SQL
                    // error, so without the count the refresh would later succeed unexpectedly.
                    if (!q.exec() || q.numRowsAffected() != 1)
                        r = ::testing::AssertionFailure()
                            << n.toStdString() << ": " << q.lastError().text().toStdString();
                }
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("cloudgrid_damage"));
        return r;
    }
    // Objects > Add Data Wizard...: the cloud server's entry AEntry as a
    // surface named AName; false when the wizard did not finish.
    bool AddCloudGrid(const QString &AEntry, const QString &AName, kvtest::TAnswers &AAnswers)
    {
        bool finished = false;
        // Runs inside addData->trigger() below, when the wizard opens. It holds references to this
        // call's locals, and finished carries the outcome out.
        onDialog = [&](QDialog &ADialog) {
            auto *w = qobject_cast<W *>(&ADialog);
            if (!w)
                return int(QDialog::Rejected);
            Driver d(*w);
            // EXPECT and not ASSERT: a fatal assertion returns without a value, which a lambda
            // returning int does not allow.
            EXPECT_TRUE(d.Next());
            d.Click("rbNimbora");
            EXPECT_TRUE(d.Next()) << w->LastMessage().toStdString();
            bool picked = false;
            // Each handler is set before the click that opens its dialog, the inner one from
            // within the outer: bNimboraLocate leads to the editor, and its bSelect to the list of
            // entries.
            cloudtest::CloudOnDialog<TfKalvoraSourceNimboraEditor>([&](TfKalvoraSourceNimboraEditor *AEditor) {
                cloudtest::CloudOnDialog<TfNbClientSelect>([&](TfNbClientSelect *ASelect) {
                    QTableWidget *grid = ASelect->DBGrid;
                    // The column is found by its heading, not its position. Without such a heading
                    // it stays -1, the row loop does not run and nothing is picked.
                    int nameColumn = -1;
                    for (int c = 0; c < grid->columnCount(); ++c)
                        if (grid->horizontalHeaderItem(c)->text() == QLatin1String("Name"))
                            nameColumn = c;
                    for (int r = 0; nameColumn >= 0 && r < grid->rowCount(); ++r)
                        if (grid->item(r, nameColumn)->text() == AEntry) {
                            grid->selectRow(r);
                            picked = true;
                        }
                    // With nothing picked both dialogs are rejected, so the test fails on the
                    // check below instead of waiting in an open dialog.
                    if (auto *ok = ASelect->findChild<QPushButton *>(QStringLiteral("bOK")); ok && picked)
                        ok->click();
                    else
                        ASelect->reject();
                });
                AEditor->bSelect->click();
                if (picked)
                    AEditor->bOK->click();
                else
                    AEditor->reject();
            });
            d.Click("bNimboraLocate");
            EXPECT_TRUE(picked) << "no entry " << AEntry.toStdString();
            // Next is pressed only after a pick, and that one step must lead straight to the
            // finish page.
            if (!picked || !d.Next() || d.Page() != W::wpFinish)
                return int(QDialog::Rejected);
            finished = bool(d.FinishAs(AName, AAnswers));
            return finished ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
        QAction *addData = main->Action(QStringLiteral("aKvObjectsAddDataWizard"));
        EXPECT_NE(addData, nullptr);
        if (!addData)
            return false;
        // Triggering a disabled QAction does nothing, so the actions' states are brought up to
        // date first.
        main->EnableDisable(true);
        addData->trigger();
        pump();
        // The handler refers to locals of this call and must not outlive it.
        onDialog = nullptr;
        return finished;
    }
    static TekKvSurface *Surface(const QString &AName)
    {
        for (TekKvSurface *s : TekKalvoraManager::GetKvObjectsOf<TekKvSurface>())
            if (s->DisplayName() == AName)
                return s;
        return nullptr;
    }
    // Downloads of this run left in the cloud download folder.
    QStringList Downloads() const
    {
        // A folder that does not exist gives an empty list too.
        const QDir dir(QDir::temp().filePath(QStringLiteral("Kalvora3D-cloud")));
        return dir.entryList(QDir::Files).filter(suffix);
    }

    std::unique_ptr<TfMain> main;
    QString suffix;
};

} // namespace

TEST_F(CloudGridRefresh, CloudErrorsOfARefreshOfAllDataAreListedOnceAtTheEnd)
{
    const QString north = QStringLiteral("North ") + suffix, south = QStringLiteral("South ") + suffix;
    ASSERT_TRUE(Serve(north, 11));
    ASSERT_TRUE(Serve(south, 9));
    kvtest::TAnswers answers;
    ASSERT_TRUE(AddCloudGrid(north, QStringLiteral("North terrain"), answers))
        << answers.Texts.join('\n').toStdString();
    ASSERT_TRUE(AddCloudGrid(south, QStringLiteral("South terrain"), answers))
        << answers.Texts.join('\n').toStdString();
    ASSERT_NE(Surface(QStringLiteral("North terrain")), nullptr);
    ASSERT_NE(Surface(QStringLiteral("South terrain")), nullptr);
    ASSERT_TRUE(Damage({north, south}));

    const QString errorsFile = KalvoraGlobal()->TempFileRefreshErrors();
    // What was asked while adding must not count. Both lists are emptied here and joined after the
    // refresh, so a box noted in either one is found.
    answers.Texts.clear();
    asked.clear();
    main->KalvoraManager()->SelectNode(main->Kalvora()->KvRootObject()->TreeNode());
    main->EnableDisable(true);
    QAction *refresh = main->Action(QStringLiteral("aManagerRefreshAll"));
    ASSERT_TRUE(refresh && refresh->isEnabled());
    refresh->trigger();
    pump();

    // No dialog for each failing dataset: one box at the end.
    QStringList shown = answers.Texts + asked;
    EXPECT_TRUE(shown.filter(QStringLiteral("Error reading dataset")).isEmpty()) << shown.join('\n').toStdString();
    EXPECT_EQ(shown.filter(QStringLiteral("Some objects failed to refresh")).size(), 1)
        << shown.join('\n').toStdString();
    QFile f(errorsFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << errorsFile.toStdString();
    // Empty parts are skipped, so a line break at the end of the file does not count as a third
    // line.
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
    QStringList objects;
    for (const QString &l : lines) {
        // "<project> | <status text>: <the service's error>"
        EXPECT_TRUE(l.contains(QLatin1String(" | Refreshing object: "))) << l.toStdString();
        EXPECT_TRUE(l.contains(QLatin1String("The grid has no nodes on the service"))) << l.toStdString();
        // Takes the name between the status text and the next colon: "Refreshing object: North
        // terrain: The grid..." gives "North terrain". This holds as long as the surface names
        // contain no colon.
        objects << l.section(QStringLiteral("Refreshing object: "), 1).section(QLatin1Char(':'), 0, 0);
    }
    // Sorted, so the test does not depend on the order in which the objects were refreshed.
    objects.sort();
    EXPECT_EQ(objects, QStringList({QStringLiteral("North terrain"), QStringLiteral("South terrain")}));
}

TEST_F(CloudGridRefresh, AGridDownloadShowsItsProgressAndStopLeavesNoFile)
{
    // 400 x 400 nodes: about 19 blocks of the download.
    const QString big = QStringLiteral("Big ") + suffix;
    ASSERT_TRUE(Serve(big, 400));
    struct TCase
    {
        const char *Name;
        bool Stop;
    };
    // The stopped case comes first, so the second one also shows that the same entry can still be
    // downloaded in full after a stop.
    for (const TCase &c : {TCase{"Stopped terrain", true}, TCase{"Whole terrain", false}}) {
        SCOPED_TRACE(c.Name);
        bool shown = false, stopped = false;
        int total = 0;
        // AddCloudGrid does not return until the wizard is done, so the form is watched by a timer
        // of interval 0, which fires whenever the download lets events be processed.
        QTimer watch;
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            // The progress form is shared by the program, so only the download's own text counts.
            if (!fProgress->IsShowing() || fProgress->Text() != QLatin1String("Downloading grid from Nimbora"))
                return;
            shown = true;
            total = fProgress->TotalCount();
            EXPECT_TRUE(fProgress->StopEnabled());
            // Stop is pressed once, though later ticks may still find the form open.
            if (c.Stop && !stopped) {
                stopped = true;
                if (auto *b = qobject_cast<QAbstractButton *>(fProgress->StopButton()))
                    b->click();
                else
                    fProgress->bStopClick();
            }
        });
        watch.start();
        kvtest::TAnswers answers;
        const bool finished = AddCloudGrid(big, QString::fromLatin1(c.Name), answers);
        watch.stop();
        EXPECT_TRUE(shown) << "the progress form showed the download";
        // total is the value of the last tick that saw the download, as the form is closed by now.
        EXPECT_GT(total, 10);
        EXPECT_FALSE(fProgress->IsShowing());
        // Checked in both cases: a completed download must not leave its file in the folder
        // either.
        EXPECT_TRUE(Downloads().isEmpty()) << Downloads().join(',').toStdString();
        TekKvSurface *s = Surface(QString::fromLatin1(c.Name));
        if (c.Stop) {
            EXPECT_TRUE(stopped);
            // After a stop, no surface, a surface without a grid and one with an empty grid are
            // all accepted. The order of the tests keeps null pointers from being followed.
            EXPECT_TRUE(!s || !s->Grid() || s->Grid()->Empty()) << "a stopped download gives no grid";
        } else {
            ASSERT_TRUE(finished) << answers.Texts.join('\n').toStdString();
            ASSERT_NE(s, nullptr);
            ASSERT_NE(s->Grid(), nullptr);
            EXPECT_EQ(s->Grid()->NumNodesX(), 400);
            EXPECT_EQ(s->Grid()->NumNodesY(), 400);
        }
    }
}
