/*
 * Creates, lists and edits SpatiaLite point databases, and fills new ones from an Access source.
 * TdmSpatiaLite keeps one connection that its methods point at one file after another; the listing
 * methods and the EPSG lookup close it when done, so whatever needs it afterwards has to connect
 * again. Creating runs in the order spatial metadata, table, geometry column, spatial index.
 * SpatiaLiteUpdateHelper picks the convertible tables, has TdmSpatiaLite create them and then
 * copies the rows, one transaction per table.
 */
#include "kvSpatiaLiteDB.h"

#include "dataset/kvDataSet.h"
#include "kvSource.h"
#include "kvSourceADO.h"
#include "kvSourceSpatiaLite.h"
#include "kvSqlConnection.h"
#include "kvUserQuestion.h"

#include <QElapsedTimer>
#include <QThread>
#include <QTime>

#include <atomic>

namespace {
// Milliseconds between tries. Unlike the wait in TekKvSourceSpatiaLite it does not grow: four
// pauses of 2000 ms make 8 seconds before the fifth and last try.
std::atomic<int> g_retryDelay{2000};

QString ident(const QString &AName)
{
    return kv::sql::quoteIdentifier(AName);
}

// ReplacePoints uses this one list both for the INSERT and for the SELECT, so values are matched
// by name. The physical order of the columns may therefore differ between the two files; in tables
// created here xypoint comes last, as it is added after the others.
const char *const kReplaceColumns =
    "xypoint, z, pointtype, quality, snapid, snaptype, selected, remark, value, zstd, pointvalue, pointvaluestd, "
    "origintype, accepted, uid, importdescription, author, editdate";

void showError(const QString &AText)
{
    SourceLog(QStringLiteral("SpatiaLite database: ") + AText);
    AskUser(AText, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
}
} // namespace

void TdmSpatiaLite::SetConnectRetryDelay(int AMilliseconds)
{
    g_retryDelay = AMilliseconds;
}

TdmSpatiaLite::TdmSpatiaLite() : FConnection(std::make_unique<TSqlConnection>()) {}

TdmSpatiaLite::~TdmSpatiaLite()
{
    DisconnectFromDatabase();
}

// Does not throw when all tries fail: the error is shown and the closed connection is returned.
// The pointer is never null, so it does not tell whether the connection stands.
TSqlConnection *TdmSpatiaLite::ConnectToDatabase(const QString &ADatabasePath)
{
    // Closing first lets the same object move from one file to the next, as ReplacePoints does
    // when it compares two databases.
    FConnection->Close();
    FConnection->SetDriverName(QStringLiteral("QSQLITE"));
    FConnection->SetDatabaseName(ADatabasePath);
    // Set before the loop, so that the hook is in place for every try.
    FConnection->AfterConnect = [](TSqlConnection &c) { kv::sources::LoadSpatiaLite(c); };
    for (int attempt = 1; attempt <= 5; ++attempt) {
        try {
            FConnection->Open();
            // SQLite opens files lazily, so a locked or unreadable file may show up only at a
            // statement such as this. Inside the try, that counts as a failed attempt and is
            // repeated.
            FConnection->ExecSQL(QStringLiteral("PRAGMA journal_mode = DELETE"));
            FConnection->ExecSQL(QStringLiteral("PRAGMA synchronous = FULL"));
            return FConnection.get();
        } catch (const std::exception &e) {
            FConnection->Close();
            if (attempt == 5) {
                showError(QStringLiteral("Database connection failed after multiple attempts: ")
                          + QString::fromUtf8(e.what()));
                break;
            }
            QThread::msleep(unsigned(g_retryDelay.load()));
        }
    }
    return FConnection.get();
}

void TdmSpatiaLite::DisconnectFromDatabase()
{
    FConnection->Close();
}

// After a failure the connection is closed even when ADisconnect is false; only a success can
// leave it open for the tables that follow.
bool TdmSpatiaLite::CreateInterpretationDB(const QString &ADBPath, bool ADisconnect)
{
    bool ok = false;
    try {
        ConnectToDatabase(ADBPath);
        // The argument 1 makes SpatiaLite write all its metadata in one transaction, which is much
        // faster than a commit per row. The query object ends with the try block, before the
        // connection is closed.
        auto q = FConnection->OpenQuery(QStringLiteral("SELECT InitSpatialMetaData(1);"));
        ok = true;
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
    }
    if (ADisconnect || !ok)
        DisconnectFromDatabase();
    return ok;
}

// ADBPath counts only when nothing is connected; an open connection is used as it is, whatever
// file it belongs to. That is how CreateInterpretationDBAndTables adds several tables over one
// connection.
bool TdmSpatiaLite::CreateInterpretationTable(const QString &ADBPath, const QString &ADBTable, int AEpsg,
                                              bool ADisconnect)
{
    bool ok = false;
    try {
        if (!FConnection->Connected())
            ConnectToDatabase(ADBPath);
        // The geometry column is missing here on purpose: AddGeometryColumn has to add it, as that
        // also registers it in geometry_columns, where the listing methods of this class look for
        // point tables.
        const QString sql =
            QStringLiteral("CREATE TABLE ") + ident(ADBTable)
            + QStringLiteral(
                " (uid VARCHAR(255) PRIMARY KEY NOT NULL, z REAL, zstd REAL, pointvalue REAL, "
                "pointvaluestd REAL, pointtype INTEGER, quality INTEGER, value REAL, selected INTEGER DEFAULT 0, "
                "snaptype INTEGER, snapid VARCHAR(255), origintype INTEGER, accepted INTEGER, "
                "remark VARCHAR(255), importdescription VARCHAR(255), author VARCHAR(255), editdate DATETIME)");
        // SQLite can roll back CREATE TABLE too, so a failure at the geometry column leaves no
        // half-made table behind.
        FConnection->StartTransaction();
        try {
            FConnection->ExecSQL(sql);
            auto g =
                FConnection->OpenQuery(QStringLiteral("SELECT AddGeometryColumn(:t, 'xypoint', :epsg, 'POINT', 'XY')"),
                                       {{QStringLiteral("t"), ADBTable}, {QStringLiteral("epsg"), AEpsg}});
            // AddGeometryColumn reports failure through its result, 1 meaning success, and not as
            // an SQL error. Throwing here leads to the rollback.
            if (g->IsNull(0) || g->AsInteger(0) != 1)
                throw ESQLError(QStringLiteral("The geometry column of %1 could not be added").arg(ADBTable));
            auto i = FConnection->OpenQuery(QStringLiteral("SELECT CreateSpatialIndex(:t, 'xypoint')"),
                                            {{QStringLiteral("t"), ADBTable}});
            FConnection->Commit();
        } catch (...) {
            FConnection->Rollback();
            throw;
        }
        ok = true;
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
    }
    if (ADisconnect)
        DisconnectFromDatabase();
    return ok;
}

// Stops at the first table that fails and returns false. Tables created before it stay in the
// file, since each was committed on its own. An empty list gives a database with spatial metadata
// and no point tables.
bool TdmSpatiaLite::CreateInterpretationDBAndTables(const QString &ADBPath, const QStringList &ADBTables, int AEpsg)
{
    if (!CreateInterpretationDB(ADBPath, false)) {
        DisconnectFromDatabase();
        return false;
    }
    bool ok = true;
    for (const QString &t : ADBTables)
        if (!CreateInterpretationTable(ADBPath, t, AEpsg, false)) {
            ok = false;
            break;
        }
    DisconnectFromDatabase();
    return ok;
}

// Appends to ATableNames without clearing it, so a caller that reuses a list has to empty it
// first. On an error the list keeps what it held.
void TdmSpatiaLite::GetInterpretationTableNames(const QString &ADatabasePath, QStringList &ATableNames, int AEpsgFilter)
{
    try {
        ConnectToDatabase(ADatabasePath);
        // Geometry type 1 with dimension 2 is a plain XY point, so tables with lines, polygons or
        // 3D points are left out even if their column is called xypoint.
        auto q = FConnection->OpenQuery(
            QStringList{QStringLiteral("SELECT f_table_name "), QStringLiteral("FROM geometry_columns "),
                        QStringLiteral("WHERE f_geometry_column = :geometryField "),
                        QStringLiteral("  AND geometry_type = 1 "), QStringLiteral("  AND coord_dimension = 2 "),
                        QStringLiteral("  AND srid = :epsg")}
                .join(QLatin1Char('\n')),
            {{QStringLiteral("geometryField"), QStringLiteral("xypoint")}, {QStringLiteral("epsg"), AEpsgFilter}});
        for (q->First(); !q->Eof(); q->Next())
            ATableNames << q->AsString(0);
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
    }
    DisconnectFromDatabase();
}

void TdmSpatiaLite::GetInterpretationTableNamesAndEpsg(const QString &ADatabasePath, QStringList &ATableNames,
                                                       bool AReturnSimpleTableNameList)
{
    try {
        ConnectToDatabase(ADatabasePath);
        auto q = FConnection->OpenQuery(
            QStringList{QStringLiteral("SELECT f_table_name, srid "), QStringLiteral("FROM geometry_columns "),
                        QStringLiteral("WHERE f_geometry_column = :geometryField "),
                        QStringLiteral("  AND geometry_type = 1 "), QStringLiteral("  AND coord_dimension = 2 ")}
                .join(QLatin1Char('\n')),
            {{QStringLiteral("geometryField"), QStringLiteral("xypoint")}});
        // Yields either "points" or name and code together, such as "points=4326" for a table in
        // EPSG 4326. Like the method above, it adds to the list given.
        for (q->First(); !q->Eof(); q->Next())
            ATableNames << (AReturnSimpleTableNameList ? q->AsString(0)
                                                       : q->AsString(0) + QLatin1Char('=') + q->AsString(1));
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
    }
    DisconnectFromDatabase();
}

// Returns -1 when the table is not listed as an XY point table or when the query fails. Names are
// compared without regard to case, as SQLite itself treats table names.
int TdmSpatiaLite::GetInterpretationTableEPSG(const QString &ADatabasePath, const QString &ATableName)
{
    int epsg = -1;
    try {
        ConnectToDatabase(ADatabasePath);
        auto q = FConnection->OpenQuery(
            QStringList{QStringLiteral("SELECT srid FROM geometry_columns "),
                        QStringLiteral("WHERE lower(f_table_name) = lower(:tableName) "),
                        QStringLiteral("  AND lower(f_geometry_column) = lower(:geomField)"),
                        QStringLiteral("  AND geometry_type = 1"), QStringLiteral("  AND coord_dimension = 2")}
                .join(QLatin1Char('\n')),
            {{QStringLiteral("tableName"), ATableName}, {QStringLiteral("geomField"), QStringLiteral("xypoint")}});
        if (!q->IsEmpty())
            epsg = q->AsInteger(0);
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
    }
    DisconnectFromDatabase();
    return epsg;
}

// Replaces the points that meet the condition, table by table, in one transaction. A refused
// condition or differing EPSG codes throw ESourceError before anything is changed, while an error
// during the replacement is shown and gives false.
bool TdmSpatiaLite::ReplacePoints(const QString &ASourceDBPath, const QString &ADestinationDBPath,
                                  const QString &AWhereSQL, const QStringList &ATableList, QString *ASummary)
{
    // The condition is pasted into the SQL text and cannot be bound as a parameter, so its form is
    // checked before any file is opened.
    if (!kv::sql::isSingleStatementWithoutComments(AWhereSQL, false))
        throw ESourceError(QStringLiteral("The point condition must be one condition without ';' or comments"));
    // The EPSG codes of the tables in both files must agree.
    for (const QString &t : ATableList) {
        // Each lookup connects and disconnects the shared connection, so this loop must be
        // finished before the destination is opened below.
        const int src = GetInterpretationTableEPSG(ASourceDBPath, t);
        const int dst = GetInterpretationTableEPSG(ADestinationDBPath, t);
        // Equal codes are not enough: a table missing from both files gives -1 twice, which the
        // second test refuses.
        if (src != dst || src < 0)
            throw ESourceError(QStringLiteral("The table %1 has EPSG %2 in the source and %3 in the destination")
                                   .arg(t)
                                   .arg(src)
                                   .arg(dst));
    }
    ConnectToDatabase(ADestinationDBPath);
    struct Detach
    {
        // Cleans up on every way out, exceptions included. It runs after the commit or rollback,
        // which matters because SQLite refuses DETACH inside a transaction. Errors are caught and
        // only logged, since an exception leaving a destructor would end the program; this also
        // covers an ATTACH that never succeeded.
        TdmSpatiaLite *m;
        ~Detach()
        {
            try {
                m->Connection()->ExecSQL(QStringLiteral("DETACH DATABASE Source"));
            } catch (const std::exception &e) {
                SourceLog(QStringLiteral("ReplacePoints: detach: ") + QString::fromUtf8(e.what()));
            }
            m->DisconnectFromDatabase();
        }
    } detach{this};
    FConnection->ExecSQL(QStringLiteral("PRAGMA busy_timeout = 5000"));
    // With the source attached, one statement can read from it and write to the destination, so no
    // rows pass through the program.
    FConnection->ExecSQL(QStringLiteral("ATTACH DATABASE :path AS Source"), {{QStringLiteral("path"), ASourceDBPath}});
    QString summary = QStringLiteral("Finished replacing in database:\r\n") + ASourceDBPath + QStringLiteral("\r\n");
    bool ok = false;
    try {
        FConnection->StartTransaction();
        for (const QString &t : ATableList) {
            FConnection->OpenQuery(QStringLiteral("SELECT DisableSpatialIndex(:t, 'xypoint')"),
                                   {{QStringLiteral("t"), t}});
            try {
                // The same condition picks the rows to delete here and the rows to copy below. If
                // a copied uid still exists in a destination row outside the condition, the
                // primary key refuses the insert and the whole replacement is rolled back.
                const int deleted = FConnection->ExecSQL(QStringLiteral("DELETE FROM ") + ident(t)
                                                         + QStringLiteral("\nWHERE ") + AWhereSQL);
                summary += t + QStringLiteral(": deleted = ") + QString::number(deleted);
                const int inserted = FConnection->ExecSQL(
                    QStringLiteral("INSERT INTO ") + ident(t) + QStringLiteral(" (") + QLatin1String(kReplaceColumns)
                    + QStringLiteral(") ") + QStringLiteral(" SELECT ") + QLatin1String(kReplaceColumns)
                    + QStringLiteral(" FROM Source.") + ident(t) + QStringLiteral(" WHERE ") + AWhereSQL);
                // Gives a line per table such as "points: deleted = 3, inserted = 5".
                summary += QStringLiteral(", inserted = ") + QString::number(inserted) + QStringLiteral("\r\n");
            } catch (...) {
                FConnection->OpenQuery(QStringLiteral("SELECT RecoverSpatialIndex(:t, 'xypoint')"),
                                       {{QStringLiteral("t"), t}});
                throw;
            }
            FConnection->OpenQuery(QStringLiteral("SELECT RecoverSpatialIndex(:t, 'xypoint')"),
                                   {{QStringLiteral("t"), t}});
        }
        FConnection->Commit();
        ok = true;
        AskUser(summary, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
    } catch (const std::exception &e) {
        FConnection->Rollback();
        showError(QStringLiteral("Point tool failed with error: ") + QString::fromUtf8(e.what()));
    }
    // Handed over after a failure too, with the counts reached before the rollback; only the
    // return value tells whether they stand.
    if (ASummary)
        *ASummary = summary;
    return ok;
}

// ---------------------------------------------------------------- conversion

SpatiaLiteUpdateHelper::SpatiaLiteUpdateHelper(TekKvSource *ASource, int AEpsg, const QString &ADestinationFilePath)
    : FSource(ASource), FEpsg(AEpsg), FDestinationFilePath(ADestinationFilePath)
{
}

SpatiaLiteUpdateHelper::~SpatiaLiteUpdateHelper() = default;

// Returns false when the database or one of its tables cannot be created. An error while rows are
// copied leaves as an exception, and the destructor of dm then closes the file. Tables copied
// before that keep their rows.
bool SpatiaLiteUpdateHelper::CreateSpatiaLiteWithData()
{
    QElapsedTimer timer;
    timer.start();
    FTableList.clear();
    auto *ado = dynamic_cast<TekKvSourceADO *>(FSource);
    if (FSource)
        FSource->SetOpen(true);
    if (ado && ado->GetOpen()) {
        QStringList tables;
        ado->GetTableNames(tables);
        for (const QString &t : tables) {
            QStringList fields = ado->Connection()->GetFieldNames(t);
            // Upper case makes the test below independent of how the source spells its field
            // names.
            for (QString &f : fields)
                f = f.toUpper();
            if (fields.contains(QStringLiteral("UID")) && fields.contains(QStringLiteral("X"))
                && fields.contains(QStringLiteral("Y")) && fields.contains(QStringLiteral("Z")))
                FTableList << t;
        }
    }
    TdmSpatiaLite dm;
    // Closes the connection when it is done, hence the new connect before the rows are written.
    if (!dm.CreateInterpretationDBAndTables(FDestinationFilePath, FTableList, FEpsg))
        return false;
    TSqlConnection *c = dm.ConnectToDatabase(FDestinationFilePath);
    for (const QString &t : FTableList)
        WriteDataToSpatiaLite(t, *c);
    dm.DisconnectFromDatabase();
    // For example, 90500 ms is logged as 00:01:30.
    SourceLog(QStringLiteral("SpatiaLite conversion took (hh:mm:ss): ")
              + QTime(0, 0).addMSecs(int(timer.elapsed())).toString(QStringLiteral("hh:mm:ss")));
    return true;
}

void SpatiaLiteUpdateHelper::WriteDataToSpatiaLite(const QString &ATable, TSqlConnection &AConnection)
{
    // FTableList is filled only when this cast succeeded in CreateSpatiaLiteWithData, so no table
    // gets here with another kind of source.
    auto *ado = dynamic_cast<TekKvSourceADO *>(FSource);
    auto src = ado->GetQuery();
    // Access quotes names in brackets, and a closing bracket inside a name is doubled: a]b becomes
    // [a]]b].
    src->SQL() << QStringLiteral("SELECT * FROM [") + QString(ATable).replace(QLatin1Char(']'), QStringLiteral("]]"))
                      + QLatin1Char(']');
    src->Open();
    struct Col
    {
        const char *source;
        const char *column;
        char kind; // s string, f float, i integer, b boolean, d date
    };
    // Pairs each source field with its column in the new table. uid and the coordinates are absent
    // because they are handled separately. The array is static, and the list of present columns
    // keeps pointers into it.
    static const Col cols[] = {{"Z", "z", 'f'},
                               {"PointType", "pointtype", 'i'},
                               {"Quality", "quality", 'i'},
                               {"SnapID", "snapid", 's'},
                               {"SnapType", "snaptype", 'i'},
                               {"Selected", "selected", 'b'},
                               {"Remark", "remark", 's'},
                               {"Value", "value", 'f'},
                               {"ZSTD", "zstd", 'f'},
                               {"PointValue", "pointvalue", 'f'},
                               {"PointValueSTD", "pointvaluestd", 'f'},
                               {"OriginType", "origintype", 'i'},
                               {"Accepted", "accepted", 'i'},
                               {"ImportDescription", "importdescription", 's'},
                               {"Author", "author", 's'},
                               {"EditDate", "editdate", 'd'}};
    const int fUid = src->FindFieldIndex(QStringLiteral("UID"));
    const int fX = src->FindFieldIndex(QStringLiteral("X"));
    const int fY = src->FindFieldIndex(QStringLiteral("Y"));
    const bool xy = fX >= 0 && fY >= 0;
    QStringList names{QStringLiteral("uid")}, values{QStringLiteral(":uid")};
    if (xy) {
        names << QStringLiteral("xypoint");
        values << QStringLiteral("GeomFromText(:xypoint, %1)").arg(FEpsg);
    }
    std::vector<std::pair<const Col *, int>> present;
    for (const Col &c : cols) {
        const int f = src->FindFieldIndex(QString::fromLatin1(c.source));
        // Fields the source lacks are left out of the INSERT, so the new table's own defaults
        // apply: selected becomes 0, the others NULL.
        if (f < 0)
            continue;
        present.emplace_back(&c, f);
        names << QString::fromLatin1(c.column);
        values << QLatin1Char(':') + QString::fromLatin1(c.column);
    }
    const QString sql = QStringLiteral("INSERT INTO ") + ident(ATable) + QStringLiteral(" (")
                        + names.join(QLatin1Char(',')) + QStringLiteral(") VALUES (") + values.join(QLatin1Char(','))
                        + QLatin1Char(')');
    AConnection.StartTransaction();
    try {
        auto ins = AConnection.NewQuery();
        ins->SQL() << sql;
        for (src->First(); !src->Eof(); src->Next()) {
            // Cleared for every row, so no value of the row before can remain bound.
            ins->Params().clear();
            ins->ParamByName(QStringLiteral("uid"), fUid >= 0 ? src->Value(fUid) : QVariant());
            // X 155000.5 and Y 463000 give "POINT(155000.50000000 463000.00000000)", which
            // GeomFromText turns into the geometry with the EPSG code written into the statement.
            if (xy) // 8 decimals with a point whatever the locale
                ins->ParamByName(QStringLiteral("xypoint"),
                                 QString::asprintf("POINT(%.8f %.8f)", src->AsFloat(fX), src->AsFloat(fY)));
            for (const auto &[c, f] : present) {
                QVariant v;
                if (!src->IsNull(f)) {
                    switch (c->kind) {
                    case 'f': v = src->AsFloat(f); break;
                    case 'i': v = src->AsInteger(f); break;
                    case 'b': v = src->AsBoolean(f) ? 1 : 0; break;
                    case 'd': v = src->AsDateTime(f).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); break;
                    default: v = src->AsString(f);
                    }
                } else if (c->kind == 'b') {
                    // An empty boolean is stored as 0, while empty fields of the other kinds stay
                    // NULL.
                    v = 0;
                }
                ins->ParamByName(QString::fromLatin1(c->column), v);
            }
            ins->ExecSQL();
        }
        AConnection.Commit();
    } catch (const std::exception &e) {
        AConnection.Rollback();
        showError(QStringLiteral("Upgrade failed. Error in SpatiaLiteUpdateHelper.WriteDataToSpatiaLite: ")
                  + QString::fromUtf8(e.what()));
        // Passed on after the rollback and the message, so the conversion stops here and does not
        // go on with the next table.
        throw;
    }
}
