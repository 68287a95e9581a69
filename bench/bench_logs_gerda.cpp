// Reading one log selection of a geophysics database in SQLite (N boreholes,
// one log dataset each, 20 samples a log) through the logs dataset on
// Access-type sources, against the plain statement that returns the same
// samples through the same driver, for N = 5,000, 10,000 and 20,000. The
// log rows are placed by a hash lookup of their borehole, so the time grows
// with N, not with N squared; the dataset numbers go to the database in
// batches of bound parameters.
#include "dataset/kvDataSet.h"
#include "kvDatasetLogs.h"
#include "kvKalvoraSettings.h"
#include "kvSourceADO.h"
#include "kvSqlConnection.h"
#include "kvUserQuestion.h"
#include "qmTypes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <cstdio>

namespace {

// For each borehole count, builds a new database, registers two sources on it and times
// GetData_Gerda against a plain join over the same connection. The project extent and the source
// manager are set before the dataset is used, and both sources are opened before the clock starts,
// so opening is not part of the result. The global manager pointer is cleared at the end of each
// round, while the local manager it points to still exists. The sample count is shared by the
// filling of the tables and the final row check.
const int kSamples = 20;

// Creates the four tables and fills them with prepared statements inside one transaction;
// otherwise SQLite would commit each of the 23 inserts per borehole on its own. Dataset numbers
// run from 1 and belong to one borehole each.
void MakeDatabase(const QString &AFile, int ABoreholes)
{
    TSqlConnection c;
    c.SetDatabaseName(AFile);
    c.Open();
    c.ExecSQL("CREATE TABLE BOREHOLE (BOREHOLENO VARCHAR(20) NOT NULL PRIMARY KEY, XUTM REAL, YUTM REAL, "
              "ELEVATION REAL)");
    c.ExecSQL("CREATE TABLE LOGHEA (DATASET INTEGER NOT NULL PRIMARY KEY, BOREHOLENO VARCHAR(20))");
    c.ExecSQL("CREATE TABLE LOGCURVE (DATASET INTEGER NOT NULL, CURVENO INTEGER NOT NULL, LOGTYPE VARCHAR(20), "
              "LOGNAME VARCHAR(20))");
    c.ExecSQL("CREATE TABLE LOGDATA (DATASET INTEGER NOT NULL, CURVENO INTEGER NOT NULL, DEPTH REAL, VALUE REAL)");
    QSqlDatabase db = c.Database();
    db.transaction();
    QSqlQuery b(db), h(db), k(db), d(db);
    b.prepare("INSERT INTO BOREHOLE VALUES (?, ?, ?, ?)");
    h.prepare("INSERT INTO LOGHEA VALUES (?, ?)");
    k.prepare("INSERT INTO LOGCURVE VALUES (?, 1, 'GR', 'gamma')");
    d.prepare("INSERT INTO LOGDATA VALUES (?, 1, ?, ?)");
    for (int i = 0; i < ABoreholes; ++i) {
        // The running number keeps the key unique: borehole 1234 becomes "101. 1234".
        const QString no = QStringLiteral("%1. %2").arg(100 + i / 1000).arg(i);
        b.addBindValue(no);
        // Places the boreholes in rows of 1000, 20 apart, with 200 between rows: number 1234 lies
        // at 504680, 6100200.
        b.addBindValue(500000.0 + (i % 1000) * 20.0);
        b.addBindValue(6100000.0 + (i / 1000) * 200.0);
        b.addBindValue(40.0);
        b.exec();
        h.addBindValue(i + 1);
        h.addBindValue(no);
        h.exec();
        k.addBindValue(i + 1);
        k.exec();
        for (int s = 1; s <= kSamples; ++s) {
            d.addBindValue(i + 1);
            d.addBindValue(double(s));
            d.addBindValue(s * 1.5);
            d.exec();
        }
    }
    db.commit();
    // The indexes are built after the load, so that the inserts do not have to keep them up to
    // date.
    c.ExecSQL("CREATE INDEX LOGDATA_DS ON LOGDATA (DATASET, CURVENO)");
    c.ExecSQL("CREATE INDEX LOGCURVE_DS ON LOGCURVE (DATASET)");
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    SetMessageDlgHandler([](const QString &AText, TMsgDlgType, TMsgDlgButtons) {
        std::fprintf(stderr, "message: %s\n", qPrintable(AText));
        return TModalResult::mrOk;
    });
    std::printf("%-10s %12s %12s %10s %8s\n", "boreholes", "dataset ms", "plain ms", "rows", "ratio");
    for (int n : {5000, 10000, 20000}) {
        QTemporaryDir dir;
        const QString file = dir.filePath("logs.sqlite");
        MakeDatabase(file, n);
        // Encloses every borehole even for the largest count, where x ends at 519980 and y at
        // 6103800, so the extent leaves none out and both queries cover the same logs.
        ProjectSettings()->SceneExtent() = TqmExtent(499000, 521000, 6099000, 6105000);
        TekKalvoraSourceManager sources;
        SetKalvoraSourceManager(&sources);
        // Both sources point to the same file and differ in name and subtype; the query below
        // names the second one.
        for (const auto &[name, sub] : {std::pair{"Gerda", TekKvSourceSubType::sstAccessGerda},
                                        std::pair{"Jupiter", TekKvSourceSubType::sstAccessJupiter}}) {
            auto s = std::make_unique<TekKvSourceAccess>();
            s->SetSourceName(name);
            s->SetSourceSubType(sub);
            s->SetSource(file);
            sources.Add(std::move(s));
        }
        TekKvDatasetLogs ds;
        ds.SetDatasetName("Logs");
        ds.SetSourceName("Gerda");
        ds.GetSource()->SetOpen(true);
        sources.GetSource_Name("Jupiter")->SetOpen(true);

        QElapsedTimer t;
        t.start();
        std::unique_ptr<TDataSet> rows = ds.GetData_Gerda(ds.GetExtent(), "GR", "gamma", "Jupiter", "");
        const double dsMs = t.nsecsElapsed() / 1e6;
        const qint64 count = rows ? rows->RecordCount() : 0;
        // Frees the rows after the dataset time was taken and before the clock restarts, so the
        // release counts for neither side.
        rows.reset();

        t.restart();
        qint64 plain = 0;
        {
            QSqlQuery q(dynamic_cast<TekKvSourceADO *>(ds.GetSource())->MainConnection()->Database());
            // The rows are read once from front to back, so the driver need not keep those already
            // passed.
            q.setForwardOnly(true);
            q.exec("SELECT LOGHEA.BOREHOLENO, LOGHEA.DATASET, LOGCURVE.CURVENO, LOGCURVE.LOGNAME, LOGDATA.DEPTH, "
                   "LOGDATA.VALUE, BOREHOLE.XUTM, BOREHOLE.YUTM, BOREHOLE.ELEVATION FROM LOGHEA, LOGDATA, LOGCURVE, "
                   "BOREHOLE WHERE LOGHEA.DATASET = LOGDATA.DATASET AND LOGHEA.DATASET = LOGCURVE.DATASET AND "
                   "LOGDATA.CURVENO = LOGCURVE.CURVENO AND LOGCURVE.LOGTYPE = 'GR' AND LOGCURVE.LOGNAME = 'gamma' "
                   "AND BOREHOLE.BOREHOLENO = LOGHEA.BOREHOLENO ORDER BY LOGHEA.BOREHOLENO, LOGHEA.DATASET, "
                   "LOGCURVE.CURVENO, LOGDATA.DEPTH");
            while (q.next()) {
                // Fetches all nine columns of each row, so that the plain time includes getting
                // the values out of the driver.
                for (int i = 0; i < 9; ++i)
                    (void)q.value(i);
                ++plain;
            }
        }
        const double plainMs = t.nsecsElapsed() / 1e6;
        std::printf("%-10d %12.1f %12.1f %10lld %8.2f\n", n, dsMs, plainMs, static_cast<long long>(count),
                    plainMs > 0 ? dsMs / plainMs : 0.0);
        // The dataset is expected to return 21 rows for each log of 20 samples. For 5,000
        // boreholes that is 105,000 rows against 100,000 samples, and both products come to
        // 2,100,000; multiplying avoids a division that would round.
        if (plain * (kSamples + 1) != count * kSamples)
            std::printf("  rows differ: %lld samples, %lld log rows\n", static_cast<long long>(plain),
                        static_cast<long long>(count));
        // Must come before the end of the loop body, where the local manager is destroyed; the
        // global pointer would otherwise outlive it.
        SetKalvoraSourceManager(nullptr);
        ResetProjectSettings();
    }
    return 0;
}
