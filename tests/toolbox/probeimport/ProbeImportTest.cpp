// Probe logs imported through the toolbox window's menu into the borehole and
// log tables of an SQLite database, read back with sqlite3.
#include "ProbeImportFixture.h"
#include "ekToolboxProbeImport.h"
#include "kvJupiterFixture.h"
#include "kvKalvoraGlobal.h"
#include "qmRegistry.h"

#include <QAction>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace probeimport;

namespace {

QString Sqlite3(const QString &AFile, const QString &ASql)
{
    QString out;
    if (kvtest::runProgram("sqlite3", {"-batch", "-separator", "|", AFile, ASql}, &out) != 0)
        return "sqlite3 failed: " + out;
    return out.trimmed();
}

// The borehole fixture and the log tables in one SQLite file (or the log
// tables alone in a second one), with the extra SQL run after them.
QString ProbeImportSqliteDb(const QTemporaryDir &ADir, const QString &AName, bool AJupiter, bool AGerda,
                            const QStringList &AExtra)
{
    const QString path = ADir.filePath(AName);
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "probeimport-" + AName);
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
        if (AJupiter)
            EXPECT_TRUE(kvtest::jupiter::load(db, kvtest::jupiter::Engine::SQLite, &error)) << error.toStdString();
        QStringList all = AGerda ? GerdaStatements(false) : QStringList();
        all << AExtra;
        for (const QString &s : all)
            EXPECT_TRUE(Exec(db, s, &error)) << error.toStdString();
        db.close();
    }
    QSqlDatabase::removeDatabase("probeimport-" + AName);
    return path;
}

} // namespace

// New wells get a borehole row, one lithology interval, the next dataset
// numbers, their log head, one curve per column and the values. An ident with
// "_" matches only itself (a LIKE look-up would take BX7 for B_7 and the
// dataset of PRJX1 for PRJ_1), while the case of an ID does not matter (w2 is
// W2, so it is asked for and gets no second borehole row).
TEST(ProbeImport, MenuImportWritesWellsAndLogsMatchingOnlyEqualIdents)
{
    if (!kvtest::haveProgram("sqlite3"))
        GTEST_SKIP() << "needs sqlite3";
    QTemporaryDir dir;
    const QDir d(dir.path());
    for (const bool sameFile : {true, false}) {
        SCOPED_TRACE(sameFile ? "one database" : "two databases");
        const QString tag = sameFile ? "one" : "two";
        const QStringList seed{"INSERT INTO BOREHOLE (BOREHOLEID, BOREHOLENO) VALUES (90001, 'BX7')",
                               "INSERT INTO BOREHOLE (BOREHOLEID, BOREHOLENO) VALUES (90002, 'w2')"};
        const QStringList seedLogs{"INSERT INTO DATASET (DATASET, IDENT, PROJECT) VALUES (5, 'PRJX1.log.BX7', 'PRJX1')",
                                   "INSERT INTO PROJECT (PROJECT, NAME) VALUES ('PRJX1', 'other')"};
        const QString jupiter =
            ProbeImportSqliteDb(dir, tag + "-jupiter.sqlite", true, sameFile, sameFile ? seed + seedLogs : seed);
        const QString gerda =
            sameFile ? jupiter : ProbeImportSqliteDb(dir, tag + "-gerda.sqlite", false, true, seedLogs);
        QDir sub(d.filePath(tag));
        d.mkpath(tag);
        const QStringList logs{WriteProbeLog(sub, "B_7", 500100.5, 6100200.25),
                               WriteProbeLog(sub, "W2", 500300, 6100400)};

        const TProbeImportRun run = RunProbeImportThroughMenu(logs, jupiter, gerda, "PRJ_1");
        ASSERT_TRUE(run.Accepted) << run.Messages.join("\n").toStdString();
        ASSERT_EQ(run.Messages.size(), 2) << run.Messages.join("\n").toStdString();
        EXPECT_EQ(run.Messages[0], "These wells already exist. Existing log data for these wells will not be updated "
                                   "by the import\n\nW2\n\nContinue anyway?");
        EXPECT_EQ(run.Messages[1], "Import complete!");

        EXPECT_EQ(Sqlite3(jupiter,
                          "SELECT BOREHOLEID, BOREHOLENO, XUTM32EUREF89, YUTM32EUREF89, ELEVATION FROM BOREHOLE "
                          "WHERE BOREHOLEID >= 90001 ORDER BY BOREHOLEID"),
                  "90001|BX7|||\n90002|w2|||\n90003|B_7|500100.5|6100200.25|12.25");
        EXPECT_EQ(Sqlite3(jupiter, "SELECT BOREHOLEID, SAMPLENO, TOP, BOTTOM, quote(ROCKSYMBOL) FROM LITHSAMP "
                                   "WHERE BOREHOLEID >= 90001"),
                  "90003|1|0.0|12.5|''");
        EXPECT_EQ(Sqlite3(gerda, "SELECT DATASET, IDENT, DATATYPE, DATASETTYP, PROJECT, CONTRACTOR, CLIENT, RECSTARTDA "
                                 "FROM DATASET ORDER BY DATASET"),
                  "5|PRJX1.log.BX7|||PRJX1|||\n"
                  "6|PRJ_1.log.B_7|log|0|PRJ_1|ukendt|ukendt|2021-10-05T09:41:00.000\n"
                  "7|PRJ_1.log.W2|log|0|PRJ_1|ukendt|ukendt|2021-10-05T09:41:00.000");
        EXPECT_EQ(Sqlite3(gerda, "SELECT PROJECT, NAME FROM PROJECT ORDER BY PROJECT"),
                  "PRJX1|other\nPRJ_1|Project PRJ_1");
        EXPECT_EQ(Sqlite3(gerda, "SELECT DATASET, BOREHOLENO, BSYNO, WELLCONDITION, DEPTHREF, MINDEPTH, MAXDEPTH, "
                                 "HEIGHTSYS FROM LOGHEA ORDER BY DATASET"),
                  "6|B_7|B_7 name|Open hole|T|0.0|12.5|DNN\n7|W2|W2 name|Open hole|T|0.0|12.5|DNN");
        // Five ".dat" curves, then the four ".gas" ones.
        EXPECT_EQ(Sqlite3(gerda, "SELECT group_concat(CURVENO || ':' || LOGTYPE || ':' || LOGNAME, ',') FROM "
                                 "(SELECT * FROM LOGCURVE WHERE DATASET = 6 ORDER BY CURVENO)"),
                  "0:DEPTH:DEPTH_FT,1:mS/M:mS/M,2:DEPTH:DEPTH_M,3:SPEED:SPEED_M,4:CONDUCTIVITY:CONDUCTIVITY_MIN,"
                  "5:PID:PID_MIN,6:PID:PID_MAX,7:FID:FID_MIN,8:FID:FID_MAX");
        // Each value at the depth of its ".dat" row; the one ".gas" row at the first depth.
        EXPECT_EQ(Sqlite3(gerda, "SELECT group_concat(CURVENO || '@' || DEPTH || '=' || VALUE, ',') FROM "
                                 "(SELECT * FROM LOGDATA WHERE DATASET = 7 ORDER BY CURVENO, DEPTH)"),
                  "0@0.3=1.0,0@0.61=2.0,1@0.3=20.0,1@0.61=21.0,2@0.3=0.3,2@0.61=0.61,3@0.3=0.5,3@0.61=0.7,"
                  "4@0.3=7.0,4@0.61=8.0,5@0.3=1.0,6@0.3=2.0,7@0.3=3.0,8@0.3=4.0");

        // The same probe logs again: both wells are asked for, nothing new is written.
        const QString before = Sqlite3(gerda, "SELECT * FROM DATASET, LOGHEA")
                               + Sqlite3(gerda, "SELECT COUNT(*), "
                                                "SUM(VALUE) FROM LOGDATA")
                               + Sqlite3(jupiter, "SELECT COUNT(*) FROM BOREHOLE");
        const TProbeImportRun again = RunProbeImportThroughMenu(logs, jupiter, gerda, "prj_1");
        ASSERT_TRUE(again.Accepted) << again.Messages.join("\n").toStdString();
        EXPECT_TRUE(again.Messages.value(0).contains("\n\nB_7\nW2\n\n")) << again.Messages.value(0).toStdString();
        EXPECT_EQ(Sqlite3(gerda, "SELECT * FROM DATASET, LOGHEA")
                      + Sqlite3(gerda, "SELECT COUNT(*), SUM(VALUE) FROM "
                                       "LOGDATA")
                      + Sqlite3(jupiter, "SELECT COUNT(*) FROM BOREHOLE"),
                  before);
    }
}

// A probe log whose values the database refuses leaves nothing of itself
// behind (its well, dataset and curves are rolled back), the other probe log
// is imported, and the run says it is not complete instead of "Import
// complete!"; the form stays open.
TEST(ProbeImport, FailedProbeLogIsRolledBackAndReported)
{
    if (!kvtest::haveProgram("sqlite3"))
        GTEST_SKIP() << "needs sqlite3";
    QTemporaryDir dir;
    const QString db = ProbeImportSqliteDb(
        dir, "jupiter.sqlite", true, true,
        {"CREATE TRIGGER refuse666 BEFORE INSERT ON LOGDATA WHEN NEW.VALUE = 666 BEGIN SELECT RAISE(ABORT, "
         "'value 666 refused'); END"});
    const QDir d(dir.path());
    const QStringList logs{WriteProbeLog(d, "A1", 1, 2), WriteProbeLog(d, "A2", 3, 4, 666),
                           WriteProbeLog(d, "A3", 5, 6)};
    const TProbeImportRun run = RunProbeImportThroughMenu(logs, db, db, "P");
    EXPECT_FALSE(run.Accepted);
    EXPECT_FALSE(run.Messages.contains("Import complete!")) << run.Messages.join("\n").toStdString();
    ASSERT_GE(run.Messages.size(), 2);
    EXPECT_TRUE(run.Messages[0].contains("value 666 refused")) << run.Messages[0].toStdString();
    EXPECT_TRUE(run.Messages.last().startsWith("Import not complete.")) << run.Messages.last().toStdString();
    EXPECT_EQ(Sqlite3(db, "SELECT group_concat(BOREHOLENO) FROM (SELECT BOREHOLENO FROM BOREHOLE WHERE BOREHOLENO "
                          "LIKE 'A_' ORDER BY 1)"),
              "A1,A3");
    EXPECT_EQ(Sqlite3(db, "SELECT group_concat(IDENT) FROM (SELECT IDENT FROM DATASET ORDER BY DATASET)"),
              "P.log.A1,P.log.A3");
    EXPECT_EQ(Sqlite3(db, "SELECT COUNT(*) FROM LOGDATA WHERE VALUE = 666 OR DATASET NOT IN (SELECT DATASET FROM "
                          "DATASET)"),
              "0");
}

// What the form refuses before writing anything.
TEST(ProbeImport, MissingFilesAndDatabasesAreNamedAndNothingIsWritten)
{
    QTemporaryDir dir;
    const QDir d(dir.path());
    const QString db = ProbeImportSqliteDb(dir, "jupiter.sqlite", true, true, {});
    const QString log = WriteProbeLog(d, "C1", 1, 2);
    const QString mdb = d.filePath("gerda.mdb");
    kvtest::writeFile(mdb, QByteArray("\0\x01\0\0Standard Jet DB\0", 20));
    struct Case
    {
        const char *What;
        QString Jupiter, Gerda, RemoveFile, Message;
    } cases[] = {
        {"no .dat file", db, db, d.filePath("C1.dat"), "File does not exist: " + d.filePath("C1.dat")},
        {"no log database", db, d.filePath("none.sqlite"), {}, "Select destination Gerda database"},
        {"no well database", d.filePath("none.sqlite"), db, {}, "Select destination Jupiter database"},
        {"an Access file",
         db,
         mdb,
         {},
         "Not an SQLite database: " + mdb + " (Access databases cannot be written; import them into SQLite first)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        WriteProbeLog(d, "C1", 1, 2);
        if (!c.RemoveFile.isEmpty())
            QFile::remove(c.RemoveFile);
        const TProbeImportRun run = RunProbeImportThroughMenu({log}, c.Jupiter, c.Gerda, "P");
        EXPECT_FALSE(run.Accepted);
        EXPECT_EQ(run.Messages, QStringList{c.Message});
    }
    EXPECT_EQ(Sqlite3(db, "SELECT COUNT(*) FROM DATASET") + Sqlite3(db, "SELECT COUNT(*) FROM PROJECT"), "00");
}

// NFO probe logs: the ".mip" columns become the curves; a log without a metre
// depth column says "Could not find depth in dat file!" and leaves nothing of
// itself (its well and dataset are rolled back), the other log is imported.
TEST(ProbeImport, NfoLogWithoutMetreDepthIsReportedAndLeavesNothing)
{
    if (!kvtest::haveProgram("sqlite3"))
        GTEST_SKIP() << "needs sqlite3";
    QTemporaryDir dir;
    const QDir d(dir.path());
    const QString db = ProbeImportSqliteDb(dir, "jupiter.sqlite", true, true, {});
    kvtest::writeFile(d.filePath("N1.nfo"), "DETECTOR NAME: (PID) XSD\nLOG END DEPTH: 7.25 m\n");
    kvtest::writeFile(d.filePath("N1.mip"),
                      "Depth (ft)\tDepth (m)\tDetector 1 Min.\n3.28\t1.0\t0.5\n6.56\t2.0\t0.75\n");
    kvtest::writeFile(d.filePath("N2.nfo"), "LOG END DEPTH: 3 m\n");
    kvtest::writeFile(d.filePath("N2.mip"), "Depth (ft)\tOther\n3.28\t1\n");
    const TProbeImportRun run =
        RunProbeImportThroughMenu({d.filePath("N1.nfo"), d.filePath("N2.nfo")}, db, db, "P", true);
    EXPECT_FALSE(run.Accepted);
    EXPECT_TRUE(run.Messages.contains("Could not find depth in dat file!")) << run.Messages.join("\n").toStdString();
    EXPECT_FALSE(run.Messages.contains("Import complete!"));
    EXPECT_EQ(Sqlite3(db, "SELECT group_concat(BOREHOLENO) FROM BOREHOLE WHERE BOREHOLENO LIKE 'N%'"), "N1");
    EXPECT_EQ(Sqlite3(db, "SELECT group_concat(IDENT) FROM DATASET"), "P.log.N1");
    EXPECT_EQ(Sqlite3(db, "SELECT group_concat(CURVENO || ':' || LOGNAME, ',') FROM (SELECT * FROM LOGCURVE ORDER BY "
                          "CURVENO)"),
              "0:DEPTH_FT,1:DEPTH_M,2:PID_MIN");
    EXPECT_EQ(Sqlite3(db, "SELECT group_concat(CURVENO || '@' || DEPTH || '=' || VALUE, ',') FROM (SELECT * FROM "
                          "LOGDATA ORDER BY CURVENO, DEPTH)"),
              "0@1.0=3.28,0@2.0=6.56,1@1.0=1.0,1@2.0=2.0,2@1.0=0.5,2@2.0=0.75");
}

// A server address is shown, logged and kept without its password.
TEST(ProbeImport, AddressesLoseTheirPasswordWhereverTheyAreShown)
{
    const struct
    {
        const char *Text, *Shown;
    } cases[] = {
        {"postgresql://kv:s3cret@127.0.0.1:5433/jupiter", "postgresql://kv@127.0.0.1:5433/jupiter"},
        {"firebird://SYSDBA:masterkey@localhost:3050/tmp/g.fdb", "firebird://SYSDBA@localhost:3050/tmp/g.fdb"},
        {"/data/with:colon@and;semicolon.sqlite", "/data/with:colon@and;semicolon.sqlite"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ToolboxDatabaseDisplayName(c.Text), c.Shown) << c.Text;
}

// The import form opened again from the menu comes back with the file grid's
// column widths the user left it with.
TEST(ProbeImport, FormKeepsTheColumnWidthsOfItsFileGrid)
{
    QTemporaryDir dir;
    TekKalvoraGlobal global(QStringLiteral("ProbeImportWidthsTest"), dir.filePath(QStringLiteral("tmp")));
    ASSERT_NE(ProgramRegistry(), nullptr);
    const QString log = probeimport::WriteProbeLog(QDir(dir.path()), QStringLiteral("B_1"), 500100, 6100200);
    const auto openForm = [&](const std::function<void(QTableWidget *)> &AStep) {
        TfKalvoraToolBox tb;
        tb.AddFile(log, false);
        tb.PrepareShow();
        for (int r = 0; r < tb.ItemList()->count(); ++r)
            if (tb.RowItem(r))
                tb.ItemList()->item(r)->setSelected(true);
        tb.UpdateActions();
        QAction *a = tb.Action(QStringLiteral("aImportINFToGerda"));
        ASSERT_TRUE(a->isEnabled()) << a->toolTip().toStdString();
        bool seen = false;
        probeimport::AnswerNextModalOfProbeImport([&](QWidget *w) {
            auto *form = qobject_cast<TfKalvoraToolBoxProbeImport *>(w);
            if (form) {
                seen = true;
                AStep(form->findChild<QTableWidget *>(QStringLiteral("sgItems")));
            }
            w->close();
        });
        a->trigger();
        EXPECT_TRUE(seen);
    };
    openForm([](QTableWidget *AGrid) {
        ASSERT_NE(AGrid, nullptr);
        AGrid->setColumnWidth(0, 44);
        AGrid->setColumnWidth(1, 210);
    });
    openForm([](QTableWidget *AGrid) {
        ASSERT_NE(AGrid, nullptr);
        EXPECT_EQ(AGrid->columnWidth(0), 44);
        EXPECT_EQ(AGrid->columnWidth(1), 210);
    });
}
