#include "ekGeoWellDBAccess.h"

#include "kvUserQuestion.h"

#include <QCryptographicHash>
#include <QDateTime>

#include <algorithm>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QStandardPaths>
#include <QUrl>
#include <QUuid>

namespace mardoc {

namespace {

QString CRLF()
{
    return QStringLiteral("\r\n");
}

// What the database said, for the user: its own text, without the driver's
// words of where it failed ("Unable to fetch row"); the driver's alone when
// the database said nothing.
QString DatabaseErrorText(const QSqlError &AError)
{
    const QString own = AError.databaseText().trimmed();
    return own.isEmpty() ? AError.text().trimmed() : own;
}

bool IsAccessFile(const QString &APath)
{
    const QString ext = QFileInfo(APath).suffix().toLower();
    return ext == QLatin1String("mdb") || ext == QLatin1String("accdb");
}

bool IsFirebirdFile(const QString &APath)
{
    const QString ext = QFileInfo(APath).suffix().toLower();
    return ext == QLatin1String("fdb") || ext == QLatin1String("gdb");
}

// Runs an mdbtools program with an argument list; its standard output, or throws.
QByteArray RunMdbTool(const QString &AProgram, const QStringList &AArguments)
{
    QProcess p;
    p.start(AProgram, AArguments);
    if (!p.waitForStarted(30000))
        throw EWellDBError(QStringLiteral("Could not start %1: %2").arg(AProgram, p.errorString()));
    p.closeWriteChannel();
    QByteArray out;
    while (!p.waitForFinished(200))
        out += p.readAllStandardOutput();
    out += p.readAllStandardOutput();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw EWellDBError(
            QStringLiteral("%1 failed: %2").arg(AProgram, QString::fromLocal8Bit(p.readAllStandardError()).trimmed()));
    return out;
}

// Splits SQL text into statements at ';' outside quoted text; lines that
// start with "--" are comments and dropped when asked.
QStringList SplitStatements(const QString &ASqlText, bool AStripComments)
{
    QStringList lines = ASqlText.split(u'\n');
    if (AStripComments)
        lines.erase(std::remove_if(lines.begin(), lines.end(),
                                   [](const QString &l) { return l.trimmed().startsWith(QLatin1String("--")); }),
                    lines.end());
    const QString ASql = lines.join(u'\n');
    QStringList result;
    QString cur;
    QChar quote;
    for (const QChar c : ASql) {
        if (!quote.isNull()) {
            cur += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"' || c == u'`') {
            quote = c;
            cur += c;
        } else if (c == u';') {
            if (!cur.trimmed().isEmpty())
                result << cur.trimmed();
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.trimmed().isEmpty())
        result << cur.trimmed();
    return result;
}

} // namespace

TGeoWellDBAccess::TGeoWellDBAccess()
    : FConnectionName(QStringLiteral("mardoc-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

TGeoWellDBAccess::~TGeoWellDBAccess()
{
    OpenDB(false, FDBPath);
    FADOQueryWell.reset();
    FADOQueryTables.reset();
    FADOQueryChart.reset();
    if (QSqlDatabase::contains(FConnectionName))
        QSqlDatabase::removeDatabase(FConnectionName);
}

QSqlDatabase TGeoWellDBAccess::Database() const
{
    return QSqlDatabase::database(FConnectionName, false);
}

namespace {
// The application id the editor writes into the SQLite header of the copies
// it imports, so that a user's own file of the same name is told apart.
constexpr quint32 kImportedCopyId = 0x4B564D44;

// Reads the application id from an SQLite file's header (0 when none).
quint32 SqliteApplicationId(const QString &APath)
{
    QFile f(APath);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray h = f.read(100);
    if (h.size() < 100 || !h.startsWith(QByteArrayLiteral("SQLite format 3")))
        return 0;
    const auto b = [&](int i) { return quint32(quint8(h[i])); };
    return (b(68) << 24) | (b(69) << 16) | (b(70) << 8) | b(71);
}
} // namespace

bool TGeoWellDBAccess::IsImportedCopy(const QString &ASQLitePath)
{
    return SqliteApplicationId(ASQLitePath) == kImportedCopyId;
}

QString TGeoWellDBAccess::ImportTargetFor(const QString &AAccessPath)
{
    const QFileInfo fi(AAccessPath);
    const QString beside = fi.absoluteDir().filePath(fi.completeBaseName() + QStringLiteral(".sqlite"));
    // Beside the Access file, unless the folder is read-only or a file of that
    // name is there that the editor did not make.
    if (QFileInfo(fi.absolutePath()).isWritable() && (!QFileInfo::exists(beside) || IsImportedCopy(beside)))
        return beside;
    // In the cache folder, named after the whole path so that files of one
    // name in different folders keep apart.
    QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    QDir().mkpath(cache);
    const QString key = QString::fromLatin1(
        QCryptographicHash::hash(fi.absoluteFilePath().toUtf8(), QCryptographicHash::Sha1).toHex().left(12));
    return QDir(cache).filePath(fi.completeBaseName() + u'-' + key + QStringLiteral(".sqlite"));
}

QString TGeoWellDBAccess::KeptCopyName(const QString &ASQLitePath)
{
    const QFileInfo fi(ASQLitePath);
    const QString stamp = fi.lastModified().toString(QStringLiteral("yyyy-MM-dd hh-mm-ss"));
    for (int i = 1;; ++i) {
        const QString name = fi.completeBaseName() + QStringLiteral(" (kept ") + stamp
                             + (i > 1 ? QStringLiteral(" %1").arg(i) : QString()) + QStringLiteral(").sqlite");
        const QString path = fi.absoluteDir().filePath(name);
        if (!QFileInfo::exists(path))
            return path;
    }
}

void TGeoWellDBAccess::ImportAccessFile(const QString &AAccessPath, const QString &ASQLitePath)
{
    const QString tmp = ASQLitePath + QStringLiteral(".import");
    QFile::remove(tmp);
    const QString conn = QStringLiteral("mardoc-import-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    try {
        const QStringList tables =
            QString::fromUtf8(RunMdbTool(QStringLiteral("mdb-tables"), {QStringLiteral("-1"), AAccessPath}))
                .split(u'\n', Qt::SkipEmptyParts);
        const QString schema =
            QString::fromUtf8(RunMdbTool(QStringLiteral("mdb-schema"), {AAccessPath, QStringLiteral("sqlite")}));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
            db.setDatabaseName(tmp);
            if (!db.open())
                throw EWellDBError(DatabaseErrorText(db.lastError()));
            db.transaction();
            QSqlQuery q(db);
            for (const QString &st : SplitStatements(schema, true)) {
                if (!q.exec(st))
                    throw EWellDBError(DatabaseErrorText(q.lastError()) + QStringLiteral(": ") + st.left(200));
            }
            for (const QString &t : tables) {
                const QString table = t.trimmed();
                if (table.isEmpty())
                    continue;
                const QString inserts = QString::fromUtf8(RunMdbTool(
                    QStringLiteral("mdb-export"), {QStringLiteral("-I"), QStringLiteral("sqlite"), QStringLiteral("-D"),
                                                   QStringLiteral("%Y-%m-%d %H:%M:%S"), AAccessPath, table}));
                for (const QString &st : SplitStatements(inserts, false))
                    if (!q.exec(st))
                        throw EWellDBError(DatabaseErrorText(q.lastError()) + QStringLiteral(": ") + st.left(200));
            }
            db.commit();
            if (!q.exec(QStringLiteral("PRAGMA application_id = %1").arg(kImportedCopyId)))
                throw EWellDBError(DatabaseErrorText(q.lastError()));
            db.close();
        }
        QSqlDatabase::removeDatabase(conn);
    } catch (...) {
        if (QSqlDatabase::contains(conn)) {
            QSqlDatabase::database(conn, false).close();
            QSqlDatabase::removeDatabase(conn);
        }
        QFile::remove(tmp);
        throw;
    }
    QFile::remove(ASQLitePath);
    if (!QFile::rename(tmp, ASQLitePath)) {
        QFile::remove(tmp);
        throw EWellDBError(QStringLiteral("Could not write %1").arg(ASQLitePath));
    }
}

void TGeoWellDBAccess::OpenDB(bool AOpen, const QString &ADBPath)
{
    FDBPath = ADBPath;
    if (!AOpen) {
        if (FIsOpen) {
            FADOQueryChart.reset();
            FADOQueryWell.reset();
            FADOQueryTables.reset();
            QSqlDatabase db = Database();
            db.close();
            FIsOpen = db.isOpen();
        }
        return;
    }
    if (FIsOpen)
        return;
    FIsOpen = false;
    FOpenNote.clear();
    try {
        QSqlDatabase db;
        const QUrl url(ADBPath);
        const QString scheme = url.scheme().toLower();
        if (scheme == QLatin1String("postgresql") || scheme == QLatin1String("postgres")) {
            db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), FConnectionName);
            db.setHostName(url.host());
            if (url.port() > 0)
                db.setPort(url.port());
            db.setUserName(url.userName());
            db.setPassword(url.password());
            db.setDatabaseName(url.path().mid(1));
        } else if (scheme == QLatin1String("firebird")) {
            db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), FConnectionName);
            db.setHostName(url.host());
            if (url.port() > 0)
                db.setPort(url.port());
            db.setUserName(url.userName());
            db.setPassword(url.password());
            db.setDatabaseName(url.path());
        } else if (IsFirebirdFile(ADBPath)) {
            // A local file opens in the embedded engine, which only records the user name.
            db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), FConnectionName);
            db.setDatabaseName(ADBPath);
            db.setUserName(qEnvironmentVariable("ISC_USER", QStringLiteral("SYSDBA")));
        } else {
            QString file = ADBPath;
            if (IsAccessFile(ADBPath)) {
                if (!QFileInfo::exists(ADBPath))
                    throw EWellDBError(QStringLiteral("File not found: ") + ADBPath);
                const QString target = ImportTargetFor(ADBPath);
                const QFileInfo t(target);
                QString kept;
                if (!t.exists()) {
                    ImportAccessFile(ADBPath, target);
                } else if (t.lastModified() < QFileInfo(ADBPath).lastModified()) {
                    // The copy may hold edits: import again only when the user
                    // agrees, and keep the old copy under another name.
                    kept = KeptCopyName(target);
                    const TModalResult r =
                        AskUser(QStringLiteral("The Access file ") + ADBPath
                                    + QStringLiteral(" is newer than its copy ") + target
                                    + QStringLiteral(", where your edits are saved.\r\nImport the Access file again? "
                                                     "The old copy is kept as ")
                                    + kept + QStringLiteral(".\r\nNo opens the copy as it is."),
                                TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo});
                    if (r == TModalResult::mrYes) {
                        if (!QFile::rename(target, kept))
                            throw EWellDBError(QStringLiteral("Could not keep the old copy as ") + kept);
                        try {
                            ImportAccessFile(ADBPath, target);
                        } catch (const EWellDBError &) {
                            QFile::rename(kept, target); // the copy stays where it was
                            throw;
                        }
                    } else {
                        kept.clear();
                    }
                }
                file = target;
                FOpenNote = QStringLiteral("The Access file is read only; its tables were imported into ") + target
                            + QStringLiteral(", where your edits are saved.");
                if (!kept.isEmpty())
                    FOpenNote += QStringLiteral(" The previous copy was kept as ") + kept + u'.';
            } else if (!QFileInfo::exists(ADBPath)) {
                throw EWellDBError(QStringLiteral("File not found: ") + ADBPath);
            }
            db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FConnectionName);
            db.setDatabaseName(file);
        }
        if (!db.isValid())
            throw EWellDBError(QStringLiteral("No database driver for ") + ADBPath);
        if (!db.open())
            throw EWellDBError(DatabaseErrorText(db.lastError()));
        if (db.driverName() == QLatin1String("QSQLITE"))
            QSqlQuery(db).exec(QStringLiteral("PRAGMA foreign_keys = ON"));
        FIsOpen = db.isOpen();
        FADOQueryWell = std::make_unique<TWellTableModel>(db);
        FADOQueryTables = std::make_unique<TWellTableModel>(db);
        FADOQueryWell->setEditStrategy(QSqlTableModel::OnManualSubmit);
        FADOQueryTables->setEditStrategy(QSqlTableModel::OnManualSubmit);
        FADOQueryChart = std::make_unique<QSqlQuery>(db);
    } catch (const std::exception &e) {
        qWarning() << "Opening the well database" << ADBPath << "failed:" << e.what();
        AskUser(
            QStringLiteral("Unable to connect to the database. Error reported :\r") + QString::fromStdString(e.what())
                + QStringLiteral("\rProblems with ACCESS databases can be resolved \r"
                                 "by downloading the Microsoft Access Database \rEngine from the Microsoft homepage."),
            TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
    }
}

bool TGeoWellDBAccess::TableExists(const QString &ATable, const QStringList &ATables) const
{
    for (const QString &t : ATables)
        if (t.compare(ATable, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool TGeoWellDBAccess::CheckFields(const QString &ATable, const QStringList &AFields, QStringList &ATarget)
{
    ATarget.clear();
    const QSqlRecord rec = Database().record(FTableNames.value(ATable, ATable));
    if (rec.isEmpty() && Database().lastError().isValid()) {
        AskUser(DatabaseErrorText(Database().lastError()), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return true;
    }
    bool all = true;
    for (const QString &f : AFields) {
        bool found = false;
        for (int i = 0; i < rec.count(); ++i)
            if (rec.fieldName(i).compare(f, Qt::CaseInsensitive) == 0) {
                ATarget << f;
                FFieldNames.insert(ATable + u'.' + f, rec.fieldName(i));
                found = true;
                break;
            }
        all = all && found;
    }
    return all;
}

void TGeoWellDBAccess::InspectDatabase()
{
    QSqlDatabase db = Database();
    if (!db.isOpen())
        throw EWellDBError(QStringLiteral("The database connection is not open."));
    QStringList tables = db.tables(QSql::Tables) + db.tables(QSql::Views);
    FTableNames.clear();
    FFieldNames.clear();
    struct Entry
    {
        QString Name;
        bool *Has;
        bool *Support;
        QStringList *SV;
        const QStringList *Required;
        const QStringList *Simple;
    };
    const Entry entries[] = {
        {cBOREHOLE, &FHasBoreholeTable, &FHasBoreholeSupport, &FSVWells, &RequiredWells, &SimpleViewWells},
        {cLITHSAMP, &FHasLayersTable, &FHasLayersSupport, &FSVLayers, &RequiredLayers, &SimpleViewLayers},
        {cSCREEN, &FHasScreenTable, &FHasScreenSupport, &FSVScreens, &RequiredScreens, &SimpleViewScreens},
        {cWATLEVEL, &FHasWaterLevTable, &FHasWatlevelSupport, &FSVWatLev, &RequiredWatLev, &SimpleViewWatLev},
    };
    for (const Entry &e : entries) {
        *e.Has = TableExists(e.Name, tables);
        if (!*e.Has)
            continue;
        for (const QString &t : tables)
            if (t.compare(e.Name, Qt::CaseInsensitive) == 0) {
                FTableNames.insert(e.Name, t);
                break;
            }
        *e.Support = CheckFields(e.Name, *e.Required, *e.SV);
        QStringList simple;
        CheckFields(e.Name, *e.Simple, simple);
        *e.SV = simple;
        // Remember every real field name of the required list too.
        QStringList dummy;
        CheckFields(e.Name, *e.Required, dummy);
    }
}

bool TGeoWellDBAccess::ValidateDB(QString &AMessage, bool &HasLayers, bool &HasScreen, bool &HasWaterlev)
{
    InspectDatabase();
    HasLayers = FHasLayersSupport;
    HasScreen = FHasScreenSupport;
    HasWaterlev = FHasWatlevelSupport;
    auto missingFields = [&](const QString &table, const QStringList &required) {
        QString s = table + QStringLiteral("table is missing one or more required fields: ");
        for (const QString &f : required)
            s += f + u' ';
        return s + CRLF();
    };
    if (!FHasBoreholeTable) {
        AMessage += QStringLiteral("Missing Borehole Table") + CRLF();
        return false;
    }
    if (!FHasBoreholeSupport) {
        AMessage += missingFields(cBOREHOLE, RequiredWells);
        return false;
    }
    bool ok = true;
    const struct
    {
        QString Name, Missing;
        bool Has, Support;
        const QStringList *Required;
    } children[] = {
        {cLITHSAMP, QStringLiteral("Missing Lithsamp Table"), FHasLayersTable, FHasLayersSupport, &RequiredLayers},
        {cSCREEN, QStringLiteral("Missing Screen Table"), FHasScreenTable, FHasScreenSupport, &RequiredScreens},
        {cWATLEVEL, QStringLiteral("Missing Watlevel Table"), FHasWaterLevTable, FHasWatlevelSupport, &RequiredWatLev},
    };
    for (const auto &c : children) {
        if (!c.Has)
            AMessage += c.Missing + CRLF();
        else if (!c.Support) {
            AMessage += missingFields(c.Name, *c.Required);
            ok = false;
        }
    }
    return ok;
}

QString TGeoWellDBAccess::Table(const QString &ATable) const
{
    return Database().driver()->escapeIdentifier(FTableNames.value(ATable.toUpper(), ATable), QSqlDriver::TableName);
}

QString TGeoWellDBAccess::RealField(const QString &ATable, const QString &AField) const
{
    return FFieldNames.value(ATable.toUpper() + u'.' + AField.toUpper(), AField);
}

QString TGeoWellDBAccess::Field(const QString &ATable, const QString &AField) const
{
    return Database().driver()->escapeIdentifier(RealField(ATable, AField), QSqlDriver::FieldName);
}

QString TGeoWellDBAccess::Literal(const QString &AValue) const
{
    QSqlField f(QStringLiteral("v"), QMetaType(QMetaType::QString));
    f.setValue(AValue);
    return Database().driver()->formatValue(f);
}

bool TGeoWellDBAccess::ValidateUniqueValue(const QString &ATable, const QString &AField, const QString &AValue)
{
    QSqlQuery q(Database());
    q.prepare(QStringLiteral("SELECT ") + Field(ATable, AField) + QStringLiteral(" FROM ") + Table(ATable)
              + QStringLiteral(" WHERE ") + Field(ATable, AField) + QStringLiteral(" = ?"));
    q.addBindValue(AValue);
    if (!q.exec())
        throw EWellDBError(DatabaseErrorText(q.lastError()));
    return !q.next();
}

void TGeoWellDBAccess::GetSimpleFields(const QString &ATable, QStringList &AList) const
{
    const QString t = ATable.toUpper();
    if (t == cBOREHOLE)
        AList = FSVWells;
    else if (t == cLITHSAMP)
        AList = FSVLayers;
    else if (t == cSCREEN)
        AList = FSVScreens;
    else if (t == cWATLEVEL)
        AList = FSVWatLev;
    else
        AskUser(ATable + QStringLiteral(" not supported in TGeoWellDBAccess.GetSimpleFields"),
                TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

QStringList TGeoWellDBAccess::ViewFields(const QString &ATableId) const
{
    const bool simple = ATableId.toUpper() == cBOREHOLE ? WellsViewStatus == TViewSelected::Simple
                                                        : TablesViewStatus == TViewSelected::Simple;
    if (!simple)
        return {};
    QStringList fields;
    GetSimpleFields(ATableId, fields);
    QStringList real;
    for (const QString &f : fields)
        real << RealField(ATableId, f);
    return real;
}

bool TGeoWellDBAccess::DatasetBorehole(QSqlTableModel *&ADataset, const QString &TableId, const QString &SearchId)
{
    if (!FHasBoreholeTable || !FADOQueryWell)
        return true;
    FADOQueryWell->setTable(FTableNames.value(TableId.toUpper(), TableId));
    FADOQueryWell->setFilter(SearchId.isEmpty() ? QString()
                                                : Field(TableId, cBOREHOLENO) + QStringLiteral(" LIKE ")
                                                      + Literal(u'%' + SearchId + u'%'));
    FADOQueryWell->SetOrderBy(QStringLiteral("ORDER BY ") + Field(TableId, cBOREHOLENO));
    if (!FADOQueryWell->select())
        qWarning() << "Borehole list query failed:" << FADOQueryWell->lastError().text();
    ADataset = FADOQueryWell.get();
    return true;
}

bool TGeoWellDBAccess::DatasetTables(QSqlTableModel *&ADataset, const QString &TableId, const QStringList &StringIds)
{
    if (!FADOQueryTables)
        return true;
    FADOQueryTables->setTable(FTableNames.value(TableId.toUpper(), TableId));
    QString filter;
    if (!StringIds.isEmpty()) {
        QStringList lits;
        for (const QString &id : StringIds)
            lits << Literal(id);
        filter = Field(TableId, cBOREHOLENO) + QStringLiteral(" IN (") + lits.join(QStringLiteral(", ")) + u')';
    }
    FADOQueryTables->setFilter(filter);
    QString order = QStringLiteral("ORDER BY ") + Field(TableId, cBOREHOLENO);
    if (TableId.toUpper() == cLITHSAMP)
        order += QStringLiteral(", ") + Field(TableId, QStringLiteral("SAMPLENO")) + QStringLiteral(" ASC");
    FADOQueryTables->SetOrderBy(order);
    if (!FADOQueryTables->select())
        qWarning() << "Table query of" << TableId << "failed:" << FADOQueryTables->lastError().text();
    ADataset = FADOQueryTables.get();
    return true;
}

void TGeoWellDBAccess::ChartQuery(QSqlQuery *&ADataset, bool ASupported, const QStringList &StringIds,
                                  const QString &ASql)
{
    if (!ASupported || !FADOQueryChart) {
        ADataset = nullptr;
        return;
    }
    if (StringIds.isEmpty())
        return;
    FADOQueryChart->finish();
    if (!FADOQueryChart->prepare(ASql))
        throw EWellDBError(DatabaseErrorText(FADOQueryChart->lastError()));
    const int n = ASql.count(u'?');
    for (int i = 0; i < n; ++i)
        FADOQueryChart->addBindValue(StringIds.first());
    if (!FADOQueryChart->exec())
        throw EWellDBError(DatabaseErrorText(FADOQueryChart->lastError()));
    ADataset = FADOQueryChart.get();
}

bool TGeoWellDBAccess::DatasetSeriesBorehole(QSqlQuery *&ADataset, const QStringList &StringIds)
{
    if (!FHasBoreholeSupport) {
        ADataset = nullptr;
        return true;
    }
    const QString b = cBOREHOLE;
    ChartQuery(ADataset, true, StringIds,
               QStringLiteral("SELECT b.%1, b.%2, b.%3, b.%4 FROM %5 AS b WHERE b.%1 = ?")
                   .arg(Field(b, cBOREHOLENO), Field(b, QStringLiteral("XUTM")), Field(b, QStringLiteral("YUTM")),
                        Field(b, QStringLiteral("ELEVATION")), Table(b)));
    return true;
}

bool TGeoWellDBAccess::DatasetSeriesLayers(QSqlQuery *&ADataset, const QStringList &StringIds)
{
    if (!FHasLayersSupport) {
        ADataset = nullptr;
        return true;
    }
    const QString l = cLITHSAMP;
    const bool hasBottom = FFieldNames.contains(l + QStringLiteral(".BOTTOM")) || [&] {
        QStringList t;
        return CheckFields(l, {QStringLiteral("BOTTOM")}, t);
    }();
    ChartQuery(ADataset, true, StringIds,
               QStringLiteral("SELECT l.%1, %2, l.%3, l.%4 FROM %5 AS l WHERE l.%6 = ? ORDER BY l.%4")
                   .arg(Field(l, QStringLiteral("TOP")),
                        hasBottom ? QStringLiteral("l.") + Field(l, QStringLiteral("BOTTOM")) : QStringLiteral("NULL"),
                        Field(l, QStringLiteral("ROCKSYMBOL")), Field(l, QStringLiteral("SAMPLENO")), Table(l),
                        Field(l, cBOREHOLENO)));
    return true;
}

bool TGeoWellDBAccess::DatasetSeriesScreens(QSqlQuery *&ADataset, const QStringList &StringIds)
{
    const QString s = cSCREEN;
    ChartQuery(ADataset, FHasScreenSupport, StringIds,
               QStringLiteral("SELECT s.%1, s.%2, s.%3 FROM %4 AS s WHERE s.%5 = ? ORDER BY s.%1")
                   .arg(Field(s, QStringLiteral("TOP")), Field(s, QStringLiteral("BOTTOM")),
                        Field(s, QStringLiteral("SCREENNO")), Table(s), Field(s, cBOREHOLENO)));
    return true;
}

bool TGeoWellDBAccess::DatasetSeriesWaterLev(QSqlQuery *&ADataset, const QStringList &StringIds)
{
    if (!FHasWatlevelSupport) {
        ADataset = nullptr;
        return true;
    }
    const QString w = cWATLEVEL;
    QStringList t;
    const bool hasTime = CheckFields(w, {QStringLiteral("TIMEOFMEAS")}, t);
    if (!hasTime) {
        ChartQuery(ADataset, true, StringIds,
                   QStringLiteral("SELECT wl.%1, NULL, wl.%2 FROM %3 AS wl WHERE wl.%4 = ?")
                       .arg(Field(w, QStringLiteral("INTAKENO")), Field(w, QStringLiteral("WATLEVMSL")), Table(w),
                            Field(w, cBOREHOLENO)));
        return true;
    }
    const QString tm = Field(w, QStringLiteral("TIMEOFMEAS"));
    ChartQuery(ADataset, true, StringIds,
               QStringLiteral("SELECT wl.%1, wl.%2, wl.%3 FROM %4 AS wl WHERE wl.%5 = ? AND wl.%2 = "
                              "(SELECT MAX(%2) FROM %4 WHERE %5 = wl.%5)")
                   .arg(Field(w, QStringLiteral("INTAKENO")), tm, Field(w, QStringLiteral("WATLEVMSL")), Table(w),
                        Field(w, cBOREHOLENO)));
    return true;
}

void TGeoWellDBAccess::OnBeforePostTables(const QString &ATableId, QSqlTableModel *ADataset, int ARow)
{
    if (ATableId.toUpper() != cLITHSAMP || !ADataset)
        return;
    const int col = ADataset->fieldIndex(RealField(ATableId, QStringLiteral("TOP")));
    if (col >= 0 && ADataset->data(ADataset->index(ARow, col)).isNull()) {
        AskUser(QStringLiteral("Please add a top value"), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        ADataset->revertRow(ARow);
    }
}

bool TGeoWellDBAccess::PostDataset(QSqlTableModel *ADataset, QString &AError, TPostConflict *AConflict)
{
    if (!ADataset)
        return true;
    if (!ADataset->isDirty())
        return true;
    auto *rows = dynamic_cast<TWellTableModel *>(ADataset);
    if (rows)
        rows->ClearConflict();
    QSqlDatabase db = ADataset->database();
    const bool ownTransaction = db.transaction();
    if (!ADataset->submitAll()) {
        AError = DatabaseErrorText(ADataset->lastError());
        if (ownTransaction)
            db.rollback();
        qWarning() << "Writing to" << ADataset->tableName() << "failed, rolled back:" << AError;
        if (AConflict && rows && rows->ConflictRow() >= 0) {
            AConflict->Row = rows->ConflictRow();
            AConflict->Name = rows->ConflictName();
        }
        return false;
    }
    if (ownTransaction && !db.commit()) {
        AError = DatabaseErrorText(db.lastError());
        db.rollback();
        qWarning() << "Commit on" << ADataset->tableName() << "failed, rolled back:" << AError;
        ADataset->select();
        return false;
    }
    return true;
}

// ---- writing a row only as it was read ----------------------------------------------------

namespace {

// Two values of a field as the driver gave them: equal when both are null,
// or both the same value (of the same type, or the same text).
bool WellSameValue(const QVariant &A, const QVariant &B)
{
    if (A.isNull() || B.isNull())
        return A.isNull() == B.isNull();
    if (A.metaType() == B.metaType())
        return A == B;
    return A.toString() == B.toString();
}

// Fields that name a row of the well tables besides a primary key.
const QStringList &WellRowNameFields()
{
    static const QStringList f{cBOREHOLENO, QStringLiteral("SAMPLENO"), QStringLiteral("SCREENNO"),
                               QStringLiteral("INTAKENO"), QStringLiteral("WATLEVELNO")};
    return f;
}

} // namespace

void TWellTableModel::ClearConflict()
{
    FConflictRow = -1;
    FConflictName.clear();
}

QSqlRecord TWellTableModel::ReadValues(int ARow)
{
    // The values as read of the key's fields, or of every field when the
    // table has no key.
    const QSqlIndex key = primaryKey();
    setPrimaryKey(QSqlIndex());
    const QSqlRecord read = primaryValues(ARow);
    setPrimaryKey(key);
    return read;
}

QSqlRecord TWellTableModel::FindingValues(const QSqlRecord &ARead) const
{
    const QSqlIndex key = primaryKey();
    if (!key.isEmpty())
        return ARead.keyValues(key);
    QSqlRecord find;
    for (int i = 0; i < ARead.count(); ++i) {
        const int type = ARead.field(i).metaType().id();
        if (type != QMetaType::Double && type != QMetaType::Float)
            find.append(ARead.field(i));
    }
    return find.isEmpty() ? ARead : find;
}

QString TWellTableModel::RowName(const QSqlRecord &ARead) const
{
    QStringList parts;
    const auto add = [&](int AField) {
        parts << ARead.fieldName(AField).toUpper() + u' ' + ARead.value(AField).toString();
    };
    const QSqlIndex key = primaryKey();
    if (!key.isEmpty()) {
        for (int i = 0; i < key.count(); ++i)
            if (const int f = ARead.indexOf(key.fieldName(i)); f >= 0)
                add(f);
    } else {
        for (const QString &name : WellRowNameFields())
            for (int f = 0; f < ARead.count(); ++f)
                if (ARead.fieldName(f).compare(name, Qt::CaseInsensitive) == 0)
                    add(f);
    }
    if (parts.isEmpty() && !ARead.isEmpty())
        add(0);
    return parts.join(QStringLiteral(", "));
}

QString TWellTableModel::Where(const QSqlRecord &AValues) const
{
    QStringList parts;
    const QSqlDriver *driver = database().driver();
    for (int i = 0; i < AValues.count(); ++i) {
        const QString name = driver->escapeIdentifier(AValues.fieldName(i), QSqlDriver::FieldName);
        parts << (AValues.isNull(i) ? name + QStringLiteral(" IS NULL") : name + QStringLiteral(" = ?"));
    }
    return parts.join(QStringLiteral(" AND "));
}

void TWellTableModel::Bind(QSqlQuery &AQuery, const QSqlRecord &AValues)
{
    for (int i = 0; i < AValues.count(); ++i)
        if (!AValues.isNull(i))
            AQuery.addBindValue(AValues.value(i));
}

bool TWellTableModel::Refuse(int ARow, const QSqlRecord &ARead, const QString &AText)
{
    FConflictRow = ARow;
    FConflictName = RowName(ARead);
    setLastError(QSqlError(AText.arg(FConflictName, tableName().toUpper()), QString(), QSqlError::TransactionError));
    return false;
}

bool TWellTableModel::RowAsRead(int ARow, const QSqlRecord &ARead, const QSqlRecord &AFind, bool &AUniqueFind)
{
    QSqlDatabase db = database();
    const QSqlDriver *driver = db.driver();
    QStringList fields;
    for (int i = 0; i < ARead.count(); ++i)
        fields << driver->escapeIdentifier(ARead.fieldName(i), QSqlDriver::FieldName);
    QString sql = QStringLiteral("SELECT ") + fields.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
                  + driver->escapeIdentifier(tableName(), QSqlDriver::TableName) + QStringLiteral(" WHERE ")
                  + Where(AFind);
    // The row stays as it is now until the write is committed. (SQLite
    // locks the database for the transaction; Firebird refuses a write of a
    // row that another transaction changed.)
    if (db.driverName() == QLatin1String("QPSQL"))
        sql += QStringLiteral(" FOR UPDATE");
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        setLastError(q.lastError());
        return false;
    }
    Bind(q, AFind);
    if (!q.exec()) {
        setLastError(q.lastError());
        return false;
    }
    int found = 0, asRead = 0;
    while (q.next()) {
        ++found;
        bool same = true;
        for (int i = 0; i < ARead.count() && same; ++i)
            same = WellSameValue(ARead.value(i), q.value(i));
        asRead += same;
    }
    AUniqueFind = found == 1;
    if (asRead == 0)
        return Refuse(ARow, ARead,
                      QStringLiteral("The row %1 of %2 was changed or deleted by another user since it was read."));
    return true;
}

bool TWellTableModel::updateRowInTable(int ARow, const QSqlRecord &AValues)
{
    const QSqlRecord read = ReadValues(ARow);
    bool unique = false;
    if (!RowAsRead(ARow, read, FindingValues(read), unique))
        return false;
    // Fields that do not tell the row apart from others: every value as read finds it.
    const QSqlRecord where = unique ? FindingValues(read) : read;
    const QSqlDriver *driver = database().driver();
    QStringList sets;
    QSqlQuery q(database());
    for (int i = 0; i < AValues.count(); ++i)
        if (AValues.isGenerated(i))
            sets << driver->escapeIdentifier(AValues.fieldName(i), QSqlDriver::FieldName) + QStringLiteral(" = ?");
    if (sets.isEmpty())
        return true;
    if (!q.prepare(QStringLiteral("UPDATE ") + driver->escapeIdentifier(tableName(), QSqlDriver::TableName)
                   + QStringLiteral(" SET ") + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ")
                   + Where(where))) {
        setLastError(q.lastError());
        return false;
    }
    for (int i = 0; i < AValues.count(); ++i)
        if (AValues.isGenerated(i))
            q.addBindValue(AValues.value(i));
    Bind(q, where);
    if (!q.exec()) {
        setLastError(q.lastError());
        return false;
    }
    const int changed = q.numRowsAffected();
    if (changed == 1)
        return true;
    if (changed == 0)
        return Refuse(ARow, read,
                      QStringLiteral("The row %1 of %2 was changed or deleted by another user since it was read."));
    setLastError(
        QSqlError(QStringLiteral("The row %1 of %2 holds the same values as %3 other rows: nothing was written.")
                      .arg(RowName(read), tableName().toUpper())
                      .arg(changed - 1),
                  QString(), QSqlError::TransactionError));
    return false;
}

bool TWellTableModel::deleteRowFromTable(int ARow)
{
    const QSqlRecord read = ReadValues(ARow);
    bool unique = false;
    if (!RowAsRead(ARow, read, FindingValues(read), unique))
        return false;
    const QSqlRecord where = unique ? FindingValues(read) : read;
    QSqlQuery q(database());
    if (!q.prepare(QStringLiteral("DELETE FROM ")
                   + database().driver()->escapeIdentifier(tableName(), QSqlDriver::TableName)
                   + QStringLiteral(" WHERE ") + Where(where))) {
        setLastError(q.lastError());
        return false;
    }
    Bind(q, where);
    if (!q.exec()) {
        setLastError(q.lastError());
        return false;
    }
    const int deleted = q.numRowsAffected();
    if (deleted == 1)
        return true;
    if (deleted == 0)
        return Refuse(ARow, read,
                      QStringLiteral("The row %1 of %2 was changed or deleted by another user since it was read."));
    setLastError(
        QSqlError(QStringLiteral("The row %1 of %2 holds the same values as %3 other rows: nothing was deleted.")
                      .arg(RowName(read), tableName().toUpper())
                      .arg(deleted - 1),
                  QString(), QSqlError::TransactionError));
    return false;
}

} // namespace mardoc
