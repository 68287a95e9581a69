/*
 * Finds points with equal coordinates by SQL grouping in a private copy of the database and turns
 * each search with hits into a result table and a coloured point set. A run makes a working
 * folder, copies the database there, searches, and writes hits through a short-lived CSV file into
 * the result database. That database is moved out of the folder before the point sets are made on
 * it, because the folder is deleted when the run returns. The column list ties the steps together:
 * the CSV, the result table and the colour field rely on its names and order.
 */
#include "ekThemesIntpQCModel.h"

#include "ekThemeFacade.h"
#include "kvAccessSql.h"
#include "kvDataset.h"
#include "kvDatabaseUtils.h"
#include "kvDatasetTabular.h"
#include "kvErrors.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvLog.h"
#include "kvSource.h"
#include "kvSourceSpatiaLite.h"
#include "kvSqlConnection.h"
#include "kvUserQuestion.h"
#include "kvXYZPoints.h"
#include "kvXYZPointsRender.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>
#include <QUuid>

namespace {

const char *const IntpQCUnionTable = "Kv3D_TMP_UNION_TABLE";

QString IntpQCIdent(const QString &AName)
{
    return kv::sql::quoteIdentifier(AName);
}

QString IntpQCNumber(double AValue)
{
    // 17 significant digits let a double survive the trip through text unchanged. The decimal sign
    // is a point in any locale, which matches the "." given to the importer.
    return QString::number(AValue, 'g', 17);
}

// The select of one table's positions as X, Y and Z: the point geometry of
// an interpretation table, else its X, Y and Z columns.
QString IntpQCPositions(TSqlConnection &AConnection, const QString &ATable)
{
    // The stored spelling of the name is looked up first, and the field searches and the SQL then
    // use that spelling.
    const QString table = AConnection.FindTableName(ATable);
    if (table.isEmpty())
        throw kv::EKvError(QStringLiteral("Table not found: ") + ATable);
    const QString geometry = AConnection.FindFieldName(table, QStringLiteral("xypoint"));
    const QString z = AConnection.FindFieldName(table, QStringLiteral("z"));
    // The geometry wins when a table has both forms. This select calls ST_X and ST_Y, so it runs
    // only on a connection with SpatiaLite loaded. The names go through one multi-argument arg
    // call, so a "%2" inside a table name is not replaced again.
    if (!geometry.isEmpty() && !z.isEmpty())
        return QStringLiteral("SELECT ST_X(%1) AS X, ST_Y(%1) AS Y, %2 AS Z FROM %3")
            .arg(IntpQCIdent(geometry), IntpQCIdent(z), IntpQCIdent(table));
    const QString x = AConnection.FindFieldName(table, QStringLiteral("X"));
    const QString y = AConnection.FindFieldName(table, QStringLiteral("Y"));
    if (x.isEmpty() || y.isEmpty() || z.isEmpty())
        throw kv::EKvError(QStringLiteral("The table %1 holds no point positions (X, Y and Z)").arg(table));
    return QStringLiteral("SELECT %1 AS X, %2 AS Y, %3 AS Z FROM %4")
        .arg(IntpQCIdent(x), IntpQCIdent(y), IntpQCIdent(z), IntpQCIdent(table));
}

// A name (without extension) usable as a file name in the working folder (table names may hold
// anything, a path separator included).
QString IntpQCFileName(const QString &ATable)
{
    QString n;
    // Letters and digits of any script stay, so "a/b c" becomes "a_b_c". Different tables can get
    // the same name this way; SearchAndStore copes because it removes its file before the next
    // search writes one.
    for (QChar c : ATable)
        n += c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-') ? c : QLatin1Char('_');
    return n;
}

// The SQLite file the database is read from: itself, or the cache of an Access file.
QString IntpQCReadable(const QString &APath)
{
    return kv::access::IsSqliteFile(APath) ? APath : kv::access::EnsureAccessCache(APath);
}

void IntpQCInform(const QString &AText)
{
    AskUser(AText, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

} // namespace

namespace IntpQC {

QString AcrossTablesText(const QStringList &ATables)
{
    QStringList parts;
    for (const QString &t : ATables) {
        // Example: the tables A and B C give A,"B C". When CsvField then writes this text as one
        // field, its quotes are doubled again and the line holds "A,""B C""".
        if (t.contains(QLatin1Char(' ')) || t.contains(QLatin1Char(',')) || t.contains(QLatin1Char('"'))) {
            QString q = t;
            q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            parts << QLatin1Char('"') + q + QLatin1Char('"');
        } else {
            parts << t;
        }
    }
    return parts.join(QLatin1Char(','));
}

QString CsvField(const QString &AText)
{
    // A comma needs no quoting here, since the fields are separated by semicolons.
    if (!AText.contains(QLatin1Char(';')) && !AText.contains(QLatin1Char('"')) && !AText.contains(QLatin1Char('\n'))
        && !AText.contains(QLatin1Char('\r')))
        return AText;
    QString q = AText;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

} // namespace IntpQC

// The two lists belong together by index, and WriteOverlapCSV writes its values in the same order.
// A column added or moved here must change there too. The name OverlapCount is also used as the
// colour field of the point sets.
TIntpQCModel::TIntpQCModel()
    : FFieldList{QStringLiteral("ID"),           QStringLiteral("X"),     QStringLiteral("Y"), QStringLiteral("Z"),
                 QStringLiteral("OverlapCount"), QStringLiteral("Tables")},
      FTypeList{QStringLiteral(" INTEGER"), QStringLiteral(" DOUBLE"),  QStringLiteral(" DOUBLE"),
                QStringLiteral(" DOUBLE"),  QStringLiteral(" INTEGER"), QStringLiteral(" VARCHAR(255)")}
{
}

QStringList TIntpQCModel::PointTables(const QString &ADatabasePath)
{
    QStringList tables;
    try {
        TSqlConnection c;
        c.SetDriverName(QStringLiteral("QSQLITE"));
        c.SetDatabaseName(IntpQCReadable(ADatabasePath));
        c.SetReadOnly(true);
        c.Open();
        for (const QString &t : c.GetTableNames()) {
            // Only column names are looked at, so an interpretation table is recognised without
            // loading SpatiaLite. The test mirrors the two forms that IntpQCPositions can read.
            auto has = [&](const char *AField) { return !c.FindFieldName(t, QString::fromLatin1(AField)).isEmpty(); };
            if (has("z") && (has("xypoint") || (has("x") && has("y"))))
                tables << t;
        }
    } catch (const kv::EKvError &) {
        LogCaught(QStringLiteral("TIntpQCModel"), QStringLiteral("PointTables: ") + ADatabasePath);
        // An error halfway through drops the names already gathered, so the caller gets a full
        // list or an empty one.
        tables.clear();
    }
    tables.sort(Qt::CaseInsensitive);
    return tables;
}

// Groups the positions in SQL and reads back the groups with more than one point. ATable is used
// only without AAcross, and ATables only with it. Searching across tables writes to the
// connection's database, so that connection must be writable. SQL errors and tables without
// positions reach the caller as exceptions.
std::vector<IntpQC::TOverlap> TIntpQCModel::FindOverlaps(TSqlConnection &AConnection, const QStringList &ATables,
                                                         bool AAcross, const QString &ATable, bool AComplete)
{
    QString from;
    if (AAcross) {
        QStringList parts;
        for (const QString &t : ATables)
            parts << IntpQCPositions(AConnection, t);
        const QString u = IntpQCIdent(QString::fromLatin1(IntpQCUnionTable));
        // A leftover table of this name would make the CREATE fail. The complete and the planar
        // search each build the union anew.
        AConnection.ExecSQL(QStringLiteral("DROP TABLE IF EXISTS ") + u);
        // UNION ALL keeps equal rows, which are exactly what is counted; a plain UNION would merge
        // them and no overlap would be left. Two equal points inside one table therefore count
        // here as well, not only points from different tables.
        AConnection.ExecSQL(QStringLiteral("CREATE TABLE ") + u + QStringLiteral(" AS ")
                            + parts.join(QStringLiteral(" UNION ALL ")));
        from = u;
    } else {
        from = QLatin1Char('(') + IntpQCPositions(AConnection, ATable) + QLatin1Char(')');
    }
    // Drops the union table on return and also when the query below throws. The object is declared
    // before the query, so it is destroyed after it; the drop then no longer meets an open SELECT
    // on the table, which SQLite would refuse.
    struct DropUnion
    {
        TSqlConnection &C;
        bool Across;
        ~DropUnion()
        {
            if (!Across)
                return;
            // An exception leaving a destructor ends the program, so a failed drop is only logged.
            try {
                C.ExecSQL(QStringLiteral("DROP TABLE IF EXISTS ") + IntpQCIdent(QString::fromLatin1(IntpQCUnionTable)));
            } catch (const kv::EKvError &) {
                LogCaught(QStringLiteral("TIntpQCModel"), QStringLiteral("FindOverlaps: drop the union table"));
            }
        }
    } drop{AConnection, AAcross};
    // One rule: points overlap when their stored values are equal.
    const QString sql =
        AComplete ? QStringLiteral("SELECT X, Y, Z, COUNT(*) FROM %1 WHERE X IS NOT NULL AND Y IS NOT NULL AND Z IS "
                                   "NOT NULL GROUP BY X, Y, Z HAVING COUNT(*) > 1 ORDER BY X, Y, Z")
                        .arg(from)
                  : QStringLiteral("SELECT X, Y, MAX(Z), COUNT(*) FROM %1 WHERE X IS NOT NULL AND Y IS NOT NULL "
                                   "GROUP BY X, Y HAVING COUNT(*) > 1 ORDER BY X, Y")
                        .arg(from);
    // Example: the points (1, 2, 3), (1, 2, 3) and (1, 2, 7) give the complete overlap (1, 2, 3)
    // with count 2, and the planar overlap (1, 2) with Z 7 and count 3. GROUP BY would put NULL
    // coordinates into one group, hence the NOT NULL conditions.
    std::unique_ptr<TSqlQuery> q = AConnection.OpenQuery(sql);
    std::vector<IntpQC::TOverlap> rows;
    rows.reserve(std::size_t(q->RecordCount()));
    // MAX(Z) is NULL only when no point of the planar group has a Z; the row then gets Z 0.
    for (q->First(); !q->Eof(); q->Next())
        rows.push_back({q->AsFloat(0), q->AsFloat(1), q->IsNull(2) ? 0.0 : q->AsFloat(2), q->AsInteger(3)});
    return rows;
}

void TIntpQCModel::WriteOverlapCSV(const QString &AFileName, const std::vector<IntpQC::TOverlap> &ARows,
                                   const QString &ATablesText) const
{
    QFile::remove(AFileName);
    // QSaveFile writes to a temporary file and puts it in place at commit, so an error before that
    // leaves no half-written CSV under this name.
    QSaveFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        throw kv::EKvError(QStringLiteral("The file cannot be written: ") + AFileName);
    QTextStream out(&file);
    out << FFieldList.join(QLatin1Char(';')) << '\n';
    const QString tables = IntpQC::CsvField(ATablesText);
    int id = 0;
    // The IDs count from 1 within one result table. A row reads, for example, 1;10.5;20;3;2;Picks
    // for two points of the table Picks at (10.5, 20, 3).
    for (const IntpQC::TOverlap &r : ARows)
        out << ++id << ';' << IntpQCNumber(r.X) << ';' << IntpQCNumber(r.Y) << ';' << IntpQCNumber(r.Z) << ';'
            << r.Count << ';' << tables << '\n';
    // The stream has its own buffer; without the flush its last part would be missing from the
    // committed file.
    out.flush();
    if (!file.commit())
        throw kv::EKvError(QStringLiteral("The file cannot be written: ") + AFileName);
}

// Runs one search and stores its hits as the table AResultTable. Returns false, with nothing
// created, when there are no overlaps. FCalcParams must be set, because the table list is read
// through it.
bool TIntpQCModel::SearchAndStore(TSqlConnection &AConnection, bool AAcross, const QString &ATable, bool AComplete,
                                  const QString &ATablesText, const QString &AResultTable, QStringList &AResults)
{
    const std::vector<IntpQC::TOverlap> rows =
        FindOverlaps(AConnection, FCalcParams->FTableNamesList, AAcross, ATable, AComplete);
    if (rows.empty())
        return false;
    // The importer takes the file's name without its ".csv".
    const QString csv = IntpQCFileName(AAcross ? QString::fromLatin1(IntpQCUnionTable) : ATable);
    WriteOverlapCSV(QDir(FWorkFolder).filePath(csv + QStringLiteral(".csv")), rows, ATablesText);
    const QString db = QStringLiteral("InterpretationQC.sqlite");
    // The table must exist before the import fills it. The import gets the file name without its
    // extension, the field separator, the decimal sign and the column types.
    TKalvoraDatabaseUtils::CreateTableInAccessDatabase(FWorkFolder, db, AResultTable, FFieldList, FTypeList, true,
                                                       false);
    TKalvoraDatabaseUtils::ImportCSVFileToAccess(FWorkFolder, csv, db, AResultTable, QStringLiteral(";"),
                                                 QStringLiteral("."), FTypeList);
    QFile::remove(QDir(FWorkFolder).filePath(csv + QStringLiteral(".csv")));
    // The name is noted only after the import has come back, so the list holds just the tables a
    // point set can be made from.
    AResults << AResultTable;
    return true;
}

bool TIntpQCModel::ExecuteIntpQCCalc(const IntpQC::TCalcParams &AParams)
{
    FCalcParams = &AParams;
    TekKalvoraGlobal *g = KalvoraGlobal();
    const QString temp = g && !g->TempDirTemp().isEmpty() ? g->TempDirTemp() : QDir::tempPath();
    // A private folder: the program's temporary folder is shared with other work.
    FWorkFolder = QDir(temp).filePath(QStringLiteral("IntpQC_") + QUuid::createUuid().toString(QUuid::Id128));
    if (!QDir().mkpath(FWorkFolder)) {
        AskUser(QStringLiteral("The working folder cannot be made: ") + FWorkFolder, TMsgDlgType::mtError,
                {TMsgDlgBtn::mbOK});
        return false;
    }
    // Declared outside the try block, so the connection opened inside it is already gone when the
    // folder is deleted.
    struct CleanUp
    {
        QString Folder;
        ~CleanUp() { QDir(Folder).removeRecursively(); }
    } cleanUp{FWorkFolder};

    const QString resultDb = QStringLiteral("InterpretationQC.sqlite");
    QStringList results;
    bool shortened = false;
    bool ok = true;
    try {
        TKalvoraDatabaseUtils::CreateAccessDatabase(FWorkFolder, resultDb);
        FCopyDB = QDir(FWorkFolder).filePath(QStringLiteral("TMP_COPY.sqlite"));
        if (!QFile::copy(IntpQCReadable(AParams.FDatabasePath), FCopyDB))
            throw kv::EKvError(QStringLiteral("The database cannot be copied: ") + AParams.FDatabasePath);
        // QFile::copy takes over the permissions of the source. A copy of a read-only database
        // must be made writable, since the search across tables creates a table in it.
        QFile(FCopyDB).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        TSqlConnection connection;
        connection.SetDriverName(QStringLiteral("QSQLITE"));
        connection.SetDatabaseName(FCopyDB);
        // Set before Open so that the extension is loaded as part of connecting. If loading fails,
        // a search that needs ST_X throws later and is reported by the outer handler.
        connection.AfterConnect = [](TSqlConnection &c) {
            try {
                kv::sources::LoadSpatiaLite(c);
            } catch (const kv::EKvError &) {
                // Tables with X, Y and Z columns need no SpatiaLite.
                LogCaught(QStringLiteral("TIntpQCModel"), QStringLiteral("load SpatiaLite"));
            }
        };
        connection.Open();
        if (AParams.FCalcWithinTables)
            for (const QString &n : AParams.FTableNamesList) {
                // A table Picks with both kinds of overlap chosen can give Picks_XYZ and Picks_XY.
                if (AParams.FXYZOverlap)
                    SearchAndStore(connection, false, n, true, n, n + QStringLiteral("_XYZ"), results);
                if (AParams.FXYOverlap)
                    SearchAndStore(connection, false, n, false, n, n + QStringLiteral("_XY"), results);
            }
        if (AParams.FCalcAcrossTables) {
            QString tables = IntpQC::AcrossTablesText(AParams.FTableNamesList);
            // The Tables column holds 255 characters, so the joined names are shortened before
            // they are written. The flag leads to the notice at the end.
            shortened = TKalvoraDatabaseUtils::ReduceLength(tables, false);
            if (AParams.FXYZOverlap)
                SearchAndStore(connection, true, QString(), true, tables, QStringLiteral("Across_XYZ"), results);
            if (AParams.FXYOverlap)
                SearchAndStore(connection, true, QString(), false, tables, QStringLiteral("Across_XY"), results);
        }
        connection.Close();
    } catch (const kv::EKvError &e) {
        LogCaught(QStringLiteral("TIntpQCModel"), QStringLiteral("ExecuteIntpQCCalc"));
        AskUser(QStringLiteral("The interpretation database QC failed: ") + e.Message(), TMsgDlgType::mtError,
                {TMsgDlgBtn::mbOK});
        ok = false;
    }
    if (ok && results.isEmpty())
        IntpQCInform(QStringLiteral("No overlapping points found"));
    else if (ok) {
        // An empty path means there is no saved database to build on; the run then makes no point
        // sets but still returns true.
        const QString saved = TKalvoraDatabaseUtils::MoveAndRenameFile(QDir(FWorkFolder).filePath(resultDb));
        if (!saved.isEmpty()) {
            bool existing = false;
            TekKvSource *source = TFacadeSourceFactory().GetLocalDataSource(saved, existing);
            for (const QString &r : results) {
                auto *ds = dynamic_cast<TekKvDatasetTabular *>(TFacadeDatasetFactory().GetDatasetTabular(
                    source, QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z"), false, QString()));
                if (!ds)
                    break;
                // All result tables lie in the same source; From selects the one this dataset
                // reads.
                ds->From = r;
                TekKvXYZPoints *points = TFacadeObjectFactory().GetXYZPointObject(
                    AParams.FPointGroupName, r + QStringLiteral("_") + AParams.FPointPrefix, ds->DatasetName(), false);
                if (!points)
                    break;
                points->PointColorMode = 0;
                points->PointColorField = QStringLiteral("OverlapCount");
                points->ColorScale().Assign(&AParams.FColorScale);
                points->SetRemark(r + QStringLiteral(" | "));
                points->PointVisible = false;
                if (points->GLPointsSimple())
                    points->GLPointsSimple()->SetVisible(true);
                points->SetVisible(true);
                points->UpdateOnline();
                points->RefreshData();
                if (TekKalvoraManager *m = g ? g->KalvoraManager() : nullptr) {
                    m->RefreshTree();
                    m->ObjectChanged(points);
                }
            }
        }
    }
    if (shortened)
        IntpQCInform(QStringLiteral("One or more texts have been reduced to the maximal length of 255 characters."));
    FCalcParams = nullptr;
    return ok;
}
