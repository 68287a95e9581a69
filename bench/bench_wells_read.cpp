// Reading the wells of an extent from a borehole database in SQLite (100,000
// boreholes, 1,000,000 lithology rows) through the wells dataset on an
// Access-type source, against the plain statement that returns the same rows
// through the same driver (QSQLITE, QSqlQuery, forward only), in one run.
// Both walks read every column of every row.
#include "dataset/kvDataSet.h"
#include "kvDatasetWells.h"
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

const int kBoreholes = 100000;
const int kLayersPerBorehole = 10;

void MakeDatabase(const QString &AFile)
{
    TSqlConnection c;
    c.SetDatabaseName(AFile);
    c.Open();
    c.ExecSQL("CREATE TABLE BOREHOLE (BOREHOLENO VARCHAR(20) NOT NULL PRIMARY KEY, XUTM REAL, YUTM REAL, ELEVATION "
              "REAL, PURPOSE VARCHAR(2), DRILENDATE DATETIME)");
    c.ExecSQL("CREATE TABLE LITHSAMP (BOREHOLENO VARCHAR(20) NOT NULL, SAMPLENO INTEGER NOT NULL, TOP REAL, BOTTOM "
              "REAL, ROCKSYMBOL VARCHAR(10))");
    QSqlDatabase db = c.Database();
    db.transaction();
    QSqlQuery b(db), l(db);
    b.prepare("INSERT INTO BOREHOLE VALUES (?, ?, ?, ?, 'V', '2001-02-03 00:00:00')");
    l.prepare("INSERT INTO LITHSAMP VALUES (?, ?, ?, ?, ?)");
    const char *rocks[] = {"ML", "DS", "GS", "PL", "KS"};
    for (int i = 0; i < kBoreholes; ++i) {
        const QString no = QStringLiteral("%1. %2").arg(100 + i / 1000).arg(i);
        b.addBindValue(no);
        b.addBindValue(500000.0 + (i % 1000) * 20.0 + 0.25);
        b.addBindValue(6100000.0 + (i / 1000) * 200.0 + 0.75);
        b.addBindValue((i % 900) / 10.0);
        b.exec();
        for (int k = 1; k <= kLayersPerBorehole; ++k) {
            l.addBindValue(no);
            l.addBindValue(k);
            l.addBindValue((k - 1) * 2.5);
            l.addBindValue(k * 2.5);
            l.addBindValue(QString::fromLatin1(rocks[(i + k) % 5]));
            l.exec();
        }
    }
    db.commit();
    c.ExecSQL("CREATE INDEX LITHSAMP_NO ON LITHSAMP (BOREHOLENO, SAMPLENO)");
    c.ExecSQL("ANALYZE");
}

double Walk(TDataSet &AData, TekKvDatasetWells &ADs, qint64 &ARows)
{
    double sum = 0;
    const TField no = *ADs.GetFieldBoreNo(&AData), x = *ADs.GetFieldXUTM(&AData), y = *ADs.GetFieldYUTM(&AData),
                 e = *ADs.GetFieldElev(&AData), t = *ADs.GetFieldTop(&AData), bo = *ADs.GetFieldBottom(&AData);
    const TField s = AData.FieldByName("SAMPLENO"), r = AData.FieldByName("ROCKSYMBOL");
    ARows = 0;
    for (AData.First(); !AData.Eof(); AData.Next()) {
        sum += x.AsFloat() + y.AsFloat() + e.AsFloat() + t.AsFloat() + bo.AsFloat() + s.AsInteger()
               + no.AsString().size() + r.AsString().size();
        ++ARows;
    }
    return sum;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    SetMessageDlgHandler([](const QString &AText, TMsgDlgType, TMsgDlgButtons) {
        std::fprintf(stderr, "message: %s\n", qPrintable(AText));
        return TModalResult::mrOk;
    });
    QTemporaryDir dir;
    const QString file = dir.filePath("jupiter.sqlite");
    QElapsedTimer t;
    t.start();
    MakeDatabase(file);
    std::printf("database: %d boreholes, %d lithology rows, made in %.1f s\n", kBoreholes,
                kBoreholes * kLayersPerBorehole, t.elapsed() / 1000.0);

    ProjectSettings()->SceneExtent() = TqmExtent(499000, 521000, 6099000, 6121000);
    TekKalvoraSourceManager sources;
    SetKalvoraSourceManager(&sources);
    auto access = std::make_unique<TekKvSourceAccess>();
    access->SetSourceName("Jupiter");
    access->SetSourceSubType(TekKvSourceSubType::sstAccessJupiter);
    access->SetSource(file);
    TekKvSourceAccess *src = access.get();
    sources.Add(std::move(access));
    TekKvDatasetWells ds;
    ds.SetDatasetName("Wells");
    ds.SetSourceName("Jupiter");

    // The first read also rebuilds the metadata (wells, rock symbols, extent).
    t.restart();
    {
        std::unique_ptr<TDataSet> rows = ds.GetData();
        if (!rows)
            return 1;
    }
    std::printf("first read with metadata: %.3f s, %d wells\n", t.elapsed() / 1000.0, ds.WellCount);

    QStringList lines;
    ds.GenerateSQL(src, lines, ds.GetExtent(), ds.SQLWhere, ds.SourceInfoLayers(), ds.FieldInfoLayers());
    const QString plain = src->Connection()->PrepareSQLText(lines.join('\n'));

    double bestDs = 1e9, bestPlain = 1e9;
    qint64 rowsDs = 0, rowsPlain = 0;
    double sumDs = 0, sumPlain = 0;
    for (int run = 0; run < 3; ++run) {
        t.restart();
        std::unique_ptr<TDataSet> rows = ds.GetData();
        sumDs = Walk(*rows, ds, rowsDs);
        rows.reset();
        bestDs = std::min(bestDs, t.elapsed() / 1000.0);

        t.restart();
        QSqlDatabase db = src->Connection()->Database();
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.exec(plain);
        sumPlain = 0;
        rowsPlain = 0;
        while (q.next()) {
            sumPlain += q.value(2).toDouble() + q.value(3).toDouble() + q.value(1).toDouble() + q.value(7).toDouble()
                        + q.value(8).toDouble() + q.value(6).toInt() + q.value(0).toString().size()
                        + q.value(9).toString().size();
            ++rowsPlain;
        }
        bestPlain = std::min(bestPlain, t.elapsed() / 1000.0);
    }
    std::printf("wells dataset:   %lld rows in %.3f s (sum %.1f)\n", rowsDs, bestDs, sumDs);
    std::printf("plain statement: %lld rows in %.3f s (sum %.1f)\n", rowsPlain, bestPlain, sumPlain);
    std::printf("ratio: %.2f (limit 2.00)\n", bestDs / bestPlain);
    SetKalvoraSourceManager(nullptr);
    return rowsDs == rowsPlain ? 0 : 2;
}
