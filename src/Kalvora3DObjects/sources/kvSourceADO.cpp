/*
 * Opens Access files, folders of delimited text files and ODBC databases through SQL connections,
 * so that callers query all three alike. SetOpen and GetReadOnlyQuery let the concrete source fill
 * in a connection through SetupConnection and then open it; the main connection serves GetQuery,
 * and a second one, made on demand, serves read-only queries. Access and text data are answered by
 * SQLite: text files are loaded as tables into an in-memory database, the source's own file on
 * connecting and its neighbours when first named. The schema.ini beside a text file holds its
 * delimiter and decimal symbol, and also decides which extra files of the folder count as tables.
 */
#include "kvSourceADO.h"
#include "kvSourcePassword.h"

#include "dataset/kvCsvDataSet.h"
#include "kvConvertedFiles.h"
#include "kvAccessSql.h"
#include "kvFormatSettings.h"
#include "kvSqlConnection.h"
#include "kvUserQuestion.h"
#include "kvXmlNode.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <sqlite3.h>

using kv::sources::FileNamePart;
using kv::sources::FolderPart;

// ================================================================ ADO base

TekKvSourceADO::TekKvSourceADO() : FConnection(std::make_unique<TSqlConnection>()) {}

TekKvSourceADO::~TekKvSourceADO() = default;

QString TekKvSourceADO::ConnectFailureHint() const
{
    return kv::sources::ConvertedDatabaseConnectHint();
}

// The answer comes from the main connection, so FIsOpen is refreshed on each call and a connection
// lost or closed elsewhere shows up here. The read-only connection does not count: a source can
// report closed while that one is still connected.
bool TekKvSourceADO::GetOpen()
{
    FIsOpen = FConnection->Connected();
    return FIsOpen;
}

// A std::exception raised while connecting does not leave this method; it is logged and shown to
// the user. Callers therefore have to test the connection afterwards, as GetQuery does, rather
// than wait for an exception.
void TekKvSourceADO::SetOpen(bool AValue)
{
    if (AValue) {
        // An open connection is kept as it is, without running SetupConnection again. A changed
        // source path or other setting takes effect only after the source has been closed and
        // opened once more.
        if (FConnection->Connected()) {
            FIsOpen = true;
            return;
        }
        // Cleared before the attempt, so that an exception from the setup or from Open leaves the
        // source marked closed.
        FIsOpen = false;
        try {
            SetupConnection(*FConnection, false);
            FConnection->Open();
            FIsOpen = FConnection->Connected();
        } catch (const std::exception &e) {
            const QString err = QString::fromUtf8(e.what());
            SourceLog(QStringLiteral("SetOpen: Source: ") + FSource);
            SourceLog(QStringLiteral("SetOpen: Error:  ") + err);
            SourceLog(QStringLiteral("SetOpen: ConStr: ") + GetConnectionString());
            QString msg = QStringLiteral("Unable to connect to the database. Error reported :\n") + err;
            const QString hint = ConnectFailureHint();
            if (!hint.isEmpty())
                msg += QLatin1Char('\n') + hint;
            AskUser(msg, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        }
    } else {
        FConnection->Close();
        // The second connection exists only once GetReadOnlyQuery has been called. It is closed
        // here too, so that closing the source ends both connections.
        if (FReadOnlyConnection)
            FReadOnlyConnection->Close();
        FIsOpen = FConnection->Connected();
    }
}

// Opens the source on demand. A null result means the connection failed, and SetOpen has by then
// already told the user, so callers need not show a second message.
std::unique_ptr<TSqlQuery> TekKvSourceADO::GetQuery()
{
    if (!FConnection->Connected())
        SetOpen(true);
    if (!FConnection->Connected())
        return nullptr;
    return FConnection->NewQuery();
}

// Works on its own connection and leaves the main one and FIsOpen untouched. Unlike GetQuery, a
// failure here is only logged, with no message box, and gives nullptr; the next call tries to
// connect again.
std::unique_ptr<TSqlQuery> TekKvSourceADO::GetReadOnlyQuery()
{
    if (!FReadOnlyConnection)
        FReadOnlyConnection = std::make_unique<TSqlConnection>();
    if (!FReadOnlyConnection->Connected()) {
        try {
            // The setup runs before every connect, so after the source was closed, a new path is
            // picked up here as well.
            SetupConnection(*FReadOnlyConnection, true);
            FReadOnlyConnection->Open();
        } catch (const std::exception &e) {
            SourceLog(QStringLiteral("SetOpen: Source: ") + FSource);
            SourceLog(QStringLiteral("SetOpen: Error:  ") + QString::fromUtf8(e.what()));
            return nullptr;
        }
    }
    return FReadOnlyConnection->NewQuery();
}

void TekKvSourceADO::SaveXML(QDomDocument &AXMLDocument, QDomElement &ASourceNode)
{
    TekKvSourceDatabase::SaveXML(AXMLDocument, ASourceNode);
    QDomElement e = kv::xml::appendChild(ASourceNode, QStringLiteral("AutoCommit"));
    kv::xml::setText(e, FAutoCommit ? QStringLiteral("True") : QStringLiteral("False"));
}

void TekKvSourceADO::LoadXML(QDomDocument &AXMLDocument, const QDomElement &ASourceNode, QChar AXMLDecimalSep)
{
    TekKvSourceDatabase::LoadXML(AXMLDocument, ASourceNode, AXMLDecimalSep);
    bool has = false;
    const QString t = kv::xml::text(kv::xml::findChild(ASourceNode, QStringLiteral("AutoCommit")), &has);
    // A project without the AutoCommit element keeps the current value. When it is present, "true"
    // in any letter case, "1" and "-1" switch it on, and other text, an empty one included,
    // switches it off.
    if (has)
        FAutoCommit = t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1")
                      || t.compare(QLatin1String("-1")) == 0;
}

void TekKvSourceADO::Assign(const TekKvSource *ASource)
{
    TekKvSourceDatabase::Assign(ASource);
    // The source copied from may be of another kind, which has no such setting; the cast then
    // gives nullptr and the present value stays.
    if (auto *o = dynamic_cast<const TekKvSourceADO *>(ASource))
        FAutoCommit = o->FAutoCommit;
}

// ================================================================ Access

TekKvSourceAccess::TekKvSourceAccess()
{
    FSourceType = TekKvSourceType::stAccess;
}

// SetOpen uses this text for its log line only. The connection itself is configured by
// SetupConnection, so changing this string does not change how the file is opened.
QString TekKvSourceAccess::GetConnectionString() const
{
    return QStringLiteral("Provider=Microsoft.Ace.OLEDB.12.0;Data Source=") + GetSource()
           + QStringLiteral(";Persist Security Info=False;");
}

// A file that is already SQLite is opened in place and can be written unless AReadOnly is set. Any
// other file is reached through its cached copy, where AReadOnly makes no difference, because
// changes to the copy would not reach the original.
void TekKvSourceAccess::SetupConnection(TSqlConnection &AConnection, bool AReadOnly)
{
    const QString file = GetSource();
    AConnection.SetDriverName(QStringLiteral("QSQLITE"));
    AConnection.SetAccessSQL(true);
    if (kv::access::IsSqliteFile(file)) {
        AConnection.SetDatabaseName(file);
        AConnection.SetReadOnly(AReadOnly);
    } else {
        // A copy of the Access file; read only.
        AConnection.SetDatabaseName(kv::access::EnsureAccessCache(file));
        AConnection.SetReadOnly(true);
    }
}

// ================================================================ CSV

TekKvSourceCSV::TekKvSourceCSV()
{
    FSourceType = TekKvSourceType::stCSV;
}

QString TekKvSourceCSV::GetConnectionString() const
{
    return QStringLiteral("Provider=Microsoft.Ace.OLEDB.12.0;Data Source=") + FolderPart(GetSource())
           + QStringLiteral(";User ID=;Password=;Persist Security Info=False;Extended Properties=Text;");
}

QString TekKvSourceCSV::FileTableName() const
{
    // The full file name with its extension serves both as the SQL table name and as the
    // schema.ini section name, so "wells.csv" is queried as the table "wells.csv" and described
    // under [wells.csv].
    return FileNamePart(GetSource());
}

void TekKvSourceCSV::SetSource(const QString &AValue)
{
    FSource = AValue;
    const QString name = FileNamePart(AValue);
    if (name.contains(QLatin1Char('-')) || name.contains(QLatin1Char(' '))) {
        AskUser(QStringLiteral("CSV filename can not contain dash (\"-\") and space (\" \")\n") + AValue,
                TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return;
    }
    // The folder comes from GetSource, not from AValue, because the file may be found at a
    // different place from the stored path. The schema.ini has to lie beside the file that is
    // really read.
    const QString folder = QFileInfo(GetSource()).absolutePath();
    if (!QFileInfo(folder).isDir() || name.isEmpty())
        return;
    try {
        // For "wells.csv" this concerns the section [wells.csv] with Format=Delimited(;) and
        // DecimalSymbol=. as its entries. A failure to write, for instance in a read-only folder,
        // is logged and does not stop the source from being set.
        kv::setIniSectionValues(QDir(folder).filePath(QStringLiteral("schema.ini")), name,
                                {{QStringLiteral("Format"), QStringLiteral("Delimited(;)")},
                                 {QStringLiteral("DecimalSymbol"), QStringLiteral(".")}},
                                true);
    } catch (const std::exception &e) {
        SourceLog(QStringLiteral("CSV source: schema.ini not written: ") + QString::fromUtf8(e.what()));
    }
}

QChar TekKvSourceCSV::GetDelimiter() const
{
    try {
        const QString f =
            kv::iniSectionValue(kv::csvSchemaIniPath(GetSource()), FileTableName(), QStringLiteral("Format"));
        // "Delimited(" takes positions 0 to 9, so in "Delimited(;)" the delimiter is at position
        // 10 and the whole text has 12 characters. Other forms, such as "TabDelimited" or a
        // delimiter of two characters, fail the test and give the semicolon below.
        if (f.startsWith(QLatin1String("Delimited(")) && f.size() == 12)
            return f[10];
    } catch (const std::exception &e) {
        SourceLog(QStringLiteral("CSV source: schema.ini not read: ") + QString::fromUtf8(e.what()));
    }
    return QLatin1Char(';');
}

void TekKvSourceCSV::SetDelimiter(QChar AValue)
{
    try {
        kv::setIniSectionValues(kv::csvSchemaIniPath(GetSource()), FileTableName(),
                                {{QStringLiteral("Format"), QStringLiteral("Delimited(") + AValue + QLatin1Char(')')}});
    } catch (const std::exception &e) {
        SourceLog(QStringLiteral("CSV source: schema.ini not written: ") + QString::fromUtf8(e.what()));
    }
}

QChar TekKvSourceCSV::GetDecimalSymbol() const
{
    try {
        const QString d =
            kv::iniSectionValue(kv::csvSchemaIniPath(GetSource()), FileTableName(), QStringLiteral("DecimalSymbol"));
        // A missing entry or one longer than a single character falls through to the program's
        // decimal separator, which can differ from the point that SetSource passes to schema.ini.
        if (d.size() == 1)
            return d[0];
    } catch (const std::exception &e) {
        SourceLog(QStringLiteral("CSV source: schema.ini not read: ") + QString::fromUtf8(e.what()));
    }
    return ProgramFormatSettings().DecimalSeparator;
}

void TekKvSourceCSV::SetDecimalSymbol(QChar AValue)
{
    try {
        kv::setIniSectionValues(kv::csvSchemaIniPath(GetSource()), FileTableName(),
                                {{QStringLiteral("DecimalSymbol"), QString(AValue)}});
    } catch (const std::exception &e) {
        SourceLog(QStringLiteral("CSV source: schema.ini not written: ") + QString::fromUtf8(e.what()));
    }
}

namespace {

// Reads a delimited file (with its schema.ini section, else ";" and the
// program's decimal separator, as the source's own accessors answer) into a
// new table of the connection.
void loadCsvTable(TSqlConnection &c, const QString &AFile, const QString &ATable)
{
    TCsvFormat fmt;
    // These values are the fallback handed to the reader and match what GetDelimiter and
    // GetDecimalSymbol answer when schema.ini says nothing usable.
    fmt.Delimiter = QLatin1Char(';');
    fmt.DecimalSymbol = ProgramFormatSettings().DecimalSeparator;
    TCsvDataSet csv(AFile, fmt, true);
    QStringList cols, marks;
    for (const TFieldDef &d : csv.FieldDefs()) {
        QString type = QStringLiteral("TEXT");
        if (kv::fieldtypes::Integers.contains(d.DataType))
            type = QStringLiteral("INTEGER");
        else if (kv::fieldtypes::Floats.contains(d.DataType))
            type = QStringLiteral("REAL");
        else if (kv::fieldtypes::DateTimes.contains(d.DataType))
            type = QStringLiteral("DATETIME");
        // File headers can hold spaces, quotes or SQL keywords, so the names are quoted before
        // they go into the statement. Each column also gets one "?" mark, which keeps the marks in
        // step with the columns: three columns give VALUES (?,?,?).
        cols << kv::sql::quoteIdentifier(d.Name) + QLatin1Char(' ') + type;
        marks << QStringLiteral("?");
    }
    // SQLite has no tables without columns. Stopping here, before anything has been created, means
    // there is nothing to undo.
    if (cols.isEmpty())
        throw ESQLError(QStringLiteral("The text file has no columns: %1").arg(AFile));
    c.ExecSQL(
        QStringLiteral("CREATE TABLE %1 (%2)").arg(kv::sql::quoteIdentifier(ATable), cols.join(QLatin1Char(','))));
    sqlite3 *db = c.SqliteHandle();
    const QByteArray ins = QStringLiteral("INSERT INTO %1 VALUES (%2)")
                               .arg(kv::sql::quoteIdentifier(ATable), marks.join(QLatin1Char(',')))
                               .toUtf8();
    sqlite3_stmt *st = nullptr;
    // Grouping the inserts spares SQLite a separate transaction for each row, which would be very
    // slow for large files. A savepoint, unlike BEGIN, also works when a transaction is already
    // active on the connection.
    sqlite3_exec(db, "SAVEPOINT kv_csv_load", nullptr, nullptr, nullptr);
    // Undoes the load and throws, so control does not come back from it. The statement is
    // finalized first; ROLLBACK TO then undoes the rows but leaves the savepoint on the stack,
    // hence the RELEASE. The table was created before the savepoint and has to be dropped
    // separately.
    auto fail = [&](const QString &AMessage) {
        if (st)
            sqlite3_finalize(st);
        sqlite3_exec(db, "ROLLBACK TO kv_csv_load", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "RELEASE kv_csv_load", nullptr, nullptr, nullptr);
        c.ExecSQL(QStringLiteral("DROP TABLE IF EXISTS %1").arg(kv::sql::quoteIdentifier(ATable)));
        throw ESQLError(AMessage);
    };
    if (sqlite3_prepare_v2(db, ins.constData(), -1, &st, nullptr) != SQLITE_OK)
        fail(QString::fromUtf8(sqlite3_errmsg(db)));
    const int nf = csv.FieldCount();
    try {
        for (csv.First(); !csv.Eof(); csv.Next()) {
            // A statement that has been stepped must be reset before SQLite accepts new bindings.
            // The reset keeps the old values, which is why empty fields are bound to null
            // explicitly instead of being skipped.
            sqlite3_reset(st);
            for (int i = 0; i < nf; ++i) {
                if (csv.IsNull(i)) {
                    // SQLite numbers parameters from 1 while the fields count from 0, so field 0
                    // goes to parameter 1.
                    sqlite3_bind_null(st, i + 1);
                    continue;
                }
                const TFieldType t = csv.FieldType(i);
                if (kv::fieldtypes::Integers.contains(t))
                    sqlite3_bind_int64(st, i + 1, csv.AsLargeInt(i));
                else if (kv::fieldtypes::Floats.contains(t))
                    sqlite3_bind_double(st, i + 1, csv.AsFloat(i));
                else if (kv::fieldtypes::DateTimes.contains(t)) {
                    // Written as text with the largest unit first, for example "2021-03-05
                    // 14:07:00", so that comparing and sorting as text follows time order.
                    // Fractions of a second are dropped.
                    const QByteArray v = csv.AsDateTime(i).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
                    // SQLITE_TRANSIENT makes SQLite take its own copy; the byte array is gone at
                    // the end of this block, before the statement is stepped.
                    sqlite3_bind_text(st, i + 1, v.constData(), int(v.size()), SQLITE_TRANSIENT);
                } else {
                    const QByteArray v = csv.AsString(i).toUtf8();
                    sqlite3_bind_text(st, i + 1, v.constData(), int(v.size()), SQLITE_TRANSIENT);
                }
            }
            if (sqlite3_step(st) != SQLITE_DONE)
                fail(QString::fromUtf8(sqlite3_errmsg(db)));
        }
    } catch (const ESQLError &) {
        // An error raised through fail in the loop has already been cleaned up. Passing it on
        // unchanged keeps the handler below from finalizing the statement a second time.
        throw;
    } catch (const std::exception &e) {
        fail(QString::fromUtf8(e.what()));
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "RELEASE kv_csv_load", nullptr, nullptr, nullptr);
}

// The file of a folder that a table name names (exact spelling first, then
// without regard to case); empty when none does.
QString csvTableFile(const QString &AFolder, const QString &ATable)
{
    const QStringList tables = kv::sources::CsvFolderTables(AFolder);
    // The exact spelling goes first because a case-sensitive file system can hold both "Wells.csv"
    // and "wells.csv"; a single pass ignoring case might return the wrong one.
    for (const QString &t : tables)
        if (t == ATable)
            return QDir(AFolder).filePath(t);
    for (const QString &t : tables)
        if (t.compare(ATable, Qt::CaseInsensitive) == 0)
            return QDir(AFolder).filePath(t);
    return {};
}

} // namespace

QStringList kv::sources::CsvFolderTables(const QString &AFolder)
{
    QDir dir(AFolder);
    if (AFolder.isEmpty() || !dir.exists())
        return {};
    QStringList names =
        dir.entryList({QStringLiteral("*.csv"), QStringLiteral("*.txt")}, QDir::Files | QDir::Readable, QDir::Name);
    names.removeIf([](const QString &n) {
        const QString ext = QFileInfo(n).suffix().toLower();
        return ext != QLatin1String("csv") && ext != QLatin1String("txt");
    });
    // Files that schema.ini describes are tables whatever their extension.
    const QStringList all = dir.entryList(QDir::Files | QDir::Readable, QDir::Name);
    QString schema;
    // Compared by hand without regard to case, so that "Schema.ini" is also found on file systems
    // that distinguish case.
    for (const QString &f : all)
        if (f.compare(QLatin1String("schema.ini"), Qt::CaseInsensitive) == 0)
            schema = dir.filePath(f);
    if (!schema.isEmpty()) {
        QFile f(schema);
        if (f.open(QIODevice::ReadOnly)) {
            const QStringList lines = QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'));
            for (QString line : lines) {
                // Trimming also removes the carriage return that Windows line ends leave after
                // splitting at the line feed; with it, the test for the closing bracket would
                // fail.
                line = line.trimmed();
                if (!line.startsWith(QLatin1Char('[')) || !line.endsWith(QLatin1Char(']')))
                    continue;
                // "[wells.dat]" has 11 characters, so the 9 from position 1 are taken, giving
                // "wells.dat".
                const QString section = line.mid(1, line.size() - 2).trimmed();
                if (section.compare(QLatin1String("schema.ini"), Qt::CaseInsensitive) == 0)
                    continue;
                for (const QString &file : all)
                    if (file.compare(section, Qt::CaseInsensitive) == 0 && !names.contains(file))
                        names << file;
            }
        }
    }
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

// Both the main and the read-only connection come through here, and each gets a private in-memory
// database with its own loaded tables. Rows changed on one are therefore not seen on the other.
void TekKvSourceCSV::SetupConnection(TSqlConnection &AConnection, bool AReadOnly)
{
    const QString file = GetSource();
    if (!QFileInfo(file).isFile())
        throw ESQLError(QStringLiteral("Could not find file '%1'.").arg(file));
    AConnection.SetDriverName(QStringLiteral("QSQLITE"));
    AConnection.SetDatabaseName(QStringLiteral(":memory:"));
    AConnection.SetAccessSQL(true);
    // AReadOnly is not followed, because the tables have to be created and filled on this very
    // connection after it opens.
    AConnection.SetReadOnly(false);
    const QString folder = QFileInfo(file).absolutePath();
    const QString table = FileTableName();
    // The source's own file is read at once (a file that cannot be read fails
    // the connection); the other files of the folder when a statement or the
    // catalogue first names them.
    AConnection.AfterConnect = [file, table](TSqlConnection &c) { loadCsvTable(c, file, table); };
    AConnection.OfferedTables = [folder] { return kv::sources::CsvFolderTables(folder); };
    AConnection.LoadOfferedTable = [folder](TSqlConnection &c, const QString &ATable) {
        const QString path = csvTableFile(folder, ATable);
        if (path.isEmpty())
            throw ESQLError(QStringLiteral("Could not find file '%1'.").arg(QDir(folder).filePath(ATable)));
        // The table takes the name as it was asked for, not the file's spelling, while the rows
        // come from the file that csvTableFile matched.
        loadCsvTable(c, path, ATable);
    };
}

// ================================================================ ODBC

TekKvSourceODBC::TekKvSourceODBC()
{
    FSourceType = TekKvSourceType::stODBC;
    FSourceSubType = TekKvSourceSubType::sstODBC;
}

QString TekKvSourceODBC::GetConnectionString() const
{
    return QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;Data Source=") + FSource;
}

bool TekKvSourceODBC::GetOnLine()
{
    // Online here means that a connection can be made, so the check really connects and leaves the
    // source open on success. While the source stays closed, each call tries again and can show
    // the message of SetOpen.
    if (!GetOpen()) {
        try {
            SetOpen(true);
        } catch (const std::exception &e) {
            SourceLog(QStringLiteral("ODBC source ") + FSourceName + QStringLiteral(": online check: ")
                      + QString::fromUtf8(e.what()));
        }
    }
    return GetOpen();
}

void TekKvSourceODBC::SaveXML(QDomDocument &AXMLDocument, QDomElement &ASourceNode)
{
    TekKvSourceADO::SaveXML(AXMLDocument, ASourceNode);
    // The inherited method has to run first, as it writes the Source element whose text is
    // replaced here by the protected form. FSource itself is not changed and stays usable for
    // connecting.
    QDomElement e = kv::xml::findChild(ASourceNode, QStringLiteral("Source"));
    if (!e.isNull())
        kv::xml::setText(e, kv::sources::ProtectConnectionPassword(kv::xml::text(e)));
}

void TekKvSourceODBC::LoadXML(QDomDocument &AXMLDocument, const QDomElement &ASourceNode, QChar AXMLDecimalSep)
{
    TekKvSourceADO::LoadXML(AXMLDocument, ASourceNode, AXMLDecimalSep);
    // Reverses the step made in SaveXML once the inherited method has read FSource, so that the
    // connection string is in usable form before SetupConnection hands it to the driver.
    FSource = kv::sources::UnprotectConnectionPassword(FSource);
}

void TekKvSourceODBC::SetupConnection(TSqlConnection &AConnection, bool AReadOnly)
{
    AConnection.SetDriverName(QStringLiteral("QODBC"));
    // FSource is a connection string rather than a file path, so it is passed as stored and not
    // through GetSource, which can answer with a different location.
    AConnection.SetDatabaseName(FSource);
    AConnection.SetReadOnly(AReadOnly);
}
