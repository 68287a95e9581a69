/*
 * Resolves the tables and columns of the two databases by catalogue lookup, then copies each probe
 * log into them with SQL built from the quoted names and bound values. Run is the entry point: it
 * fills FTables, makes sure the project row exists, and hands the items one by one to ImportItem,
 * which wraps ImportJupiter and ImportGerda in transactions. The steps below ImportItem signal
 * failure by throwing, and ImportItem turns that into a rollback, a log entry and a kept message.
 * Rows that are already there are left as they are, so importing the same log again adds just what
 * is absent.
 */
#include "ekToolboxProbeImport.h"

#include "ekToolboxItems.h"
#include "kvLog.h"
#include "kvSqlConnection.h"
#include "kvUserQuestion.h"
#include "qmGeoProbeData.h"
#include "qmProgress.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

namespace {

// An identifier as the catalogue spells it, in double quotes (SQLite,
// PostgreSQL and Firebird all read it so).
QString ProbeImportQuote(const QString &AName)
{
    // A quote inside the name is doubled, so a"b becomes "a""b" and cannot end the identifier
    // early.
    QString n = AName;
    n.replace(u'"', QStringLiteral("\"\""));
    return u'"' + n + u'"';
}

// The first value of the first row, or a null value when there is no row.
QVariant ProbeImportScalar(TSqlConnection &AConn, const QString &ASQL, const TSqlParams &AParams = {})
{
    // The callers depend on the null value: for MAX it means an empty table, for a key lookup it
    // means that no row matched, and for COUNT it converts to 0.
    auto q = AConn.OpenQuery(ASQL, AParams);
    if (q->Eof())
        return {};
    return q->Value(0);
}

} // namespace

bool ToolboxDatabaseIsAddress(const QString &APathOrAddress)
{
    // Works on a trimmed, lower-case copy, so surrounding blanks and a scheme in capitals still
    // count as an address. Anything without one of the three prefixes is treated as a file path.
    const QString s = APathOrAddress.trimmed().toLower();
    return s.startsWith(QLatin1String("postgresql://")) || s.startsWith(QLatin1String("postgres://"))
           || s.startsWith(QLatin1String("firebird://"));
}

bool ToolboxDatabaseExists(const QString &APathOrAddress)
{
    // Blank text is neither a file nor an address. For an address the answer is true without
    // contacting the server; a directory gives false because isFile asks for a regular file.
    if (APathOrAddress.trimmed().isEmpty())
        return false;
    return ToolboxDatabaseIsAddress(APathOrAddress) || QFileInfo(APathOrAddress).isFile();
}

// File paths come back unchanged. In an address just the password goes: user:word@host/db is shown
// as user@host/db.
QString ToolboxDatabaseDisplayName(const QString &APathOrAddress)
{
    if (!ToolboxDatabaseIsAddress(APathOrAddress))
        return APathOrAddress;
    return QUrl(APathOrAddress.trimmed()).toString(QUrl::RemovePassword);
}

void ToolboxOpenDatabase(TSqlConnection &AConnection, const QString &APathOrAddress)
{
    // The connection may still be open on an earlier database, so it is closed before its settings
    // are replaced.
    AConnection.Close();
    if (ToolboxDatabaseIsAddress(APathOrAddress)) {
        const QUrl url(APathOrAddress.trimmed());
        // The message goes through ToolboxDatabaseDisplayName, which keeps a password out of the
        // error text.
        if (!url.isValid() || url.host().isEmpty())
            throw ESQLError(QStringLiteral("Not a database address: ") + ToolboxDatabaseDisplayName(APathOrAddress));
        // The address test admits two PostgreSQL spellings and one Firebird spelling, so whatever
        // is not firebird is PostgreSQL.
        const bool pg = url.scheme().toLower() != QLatin1String("firebird");
        AConnection.SetDriverName(pg ? QStringLiteral("QPSQL") : QStringLiteral("QIBASE"));
        AConnection.SetHostName(url.host());
        // Port 0 stands for an address that names no port.
        AConnection.SetPort(url.port(0));
        AConnection.SetUserName(url.userName());
        AConnection.SetPassword(url.password());
        // QUrl keeps the leading slash in the path. PostgreSQL wants the bare database name, so
        // "/geo" becomes "geo", while Firebird takes a path on the server, where "/data/geo.fdb"
        // needs its slash.
        AConnection.SetDatabaseName(pg ? url.path().mid(1) : url.path());
    } else {
        if (!QFileInfo(APathOrAddress).isFile())
            throw ESQLError(QStringLiteral("File does not exist: ") + APathOrAddress);
        // Only SQLite files are written here (an Access file cannot be written on this system).
        QFile f(APathOrAddress);
        // An SQLite file begins with this text, followed by a zero byte that completes the 16
        // bytes read. A file of length zero fails the test too, although SQLite itself would open
        // it as a new database.
        if (!f.open(QIODevice::ReadOnly) || !f.read(16).startsWith("SQLite format 3"))
            throw ESQLError(QStringLiteral("Not an SQLite database: ") + APathOrAddress
                            + QStringLiteral(" (Access databases cannot be written; import them into SQLite first)"));
        AConnection.SetDriverName(QStringLiteral("QSQLITE"));
        AConnection.SetDatabaseName(APathOrAddress);
    }
    AConnection.Open();
}

// The tables and columns of both databases as their catalogues spell them.
struct TekProbeLogImport::TTables
{
    // The names are stored already quoted and go straight into SQL text. An empty string means
    // that the column is absent, which Run allows for BhId, BhElevation, BhX and BhY alone; the
    // other lookups throw instead.
    QString Borehole, BhNo, BhId, BhElevation, BhX, BhY;
    QString LithSamp, LsKey, LsSampleNo, LsTop, LsBottom, LsRock;
    QString Project, PrProject, PrName, PrNote;
    QString Dataset, DsDataset, DsIdent, DsDataType, DsDataSetTyp, DsProject, DsContractor, DsClient, DsName,
        DsRecStartDa, DsRecEndDa, DsRecPerson, DsNote;
    QString LogHea, LhDataset, LhBoreHoleNo, LhBSyNo, LhWellCondition, LhDepthRef, LhMinDepth, LhMaxDepth, LhHeightSys;
    QString LogCurve, LcDataset, LcCurveNo, LcLogType, LcLogName, LcDescription, LcUnit, LcMinDepth, LcMaxDepth,
        LcDirection;
    QString LogData, LdDataset, LdCurveNo, LdDepth, LdValue;
};

namespace {

QString ProbeImportTable(const TSqlConnection &AConn, const QString &AName)
{
    // The catalogue's own spelling matters because a quoted identifier is matched with its case in
    // PostgreSQL and Firebird.
    const QString t = AConn.FindTableName(AName);
    if (t.isEmpty())
        throw ESQLError(QStringLiteral("The database has no table ") + AName);
    return ProbeImportQuote(t);
}

// The first of the column names the table has (quoted); empty when none and
// not required.
QString ProbeImportField(const TSqlConnection &AConn, const QString &ATable, const QStringList &ANames,
                         bool ARequired = true)
{
    // The order of ANames is the order of preference. With XUtm and XUTM32EUREF89 given, a table
    // that has both yields XUtm. ATable is the plain table name here, not the quoted one from
    // ProbeImportTable.
    for (const QString &n : ANames) {
        const QString f = AConn.FindFieldName(ATable, n);
        if (!f.isEmpty())
            return ProbeImportQuote(f);
    }
    // The error names the first, preferred spelling even when several were tried.
    if (ARequired)
        throw ESQLError(QStringLiteral("Table %1 has no column %2").arg(ATable, ANames.value(0)));
    return {};
}

} // namespace

TekProbeLogImport::TekProbeLogImport(bool ANfo) : FNfo(ANfo) {}

// Defined here and not in the header because unique_ptr needs the complete TTables to delete it,
// and that type is complete in this file alone.
TekProbeLogImport::~TekProbeLogImport() = default;

QStringList TekProbeLogImport::ProjectIdents() const
{
    // Without an open connection, or when the query fails, the caller gets a list and no
    // exception: empty, or with the idents read before the failure.
    QStringList r;
    if (!Gerda || !Gerda->Connected())
        return r;
    try {
        const QString t = ProbeImportTable(*Gerda, QStringLiteral("Project"));
        const QString f = ProbeImportField(*Gerda, QStringLiteral("Project"), {QStringLiteral("Project")});
        auto q = Gerda->OpenQuery(QStringLiteral("SELECT %1 FROM %2 ORDER BY %1").arg(f, t));
        for (q->First(); !q->Eof(); q->Next())
            if (const QString s = q->Value(0).toString(); !s.isEmpty())
                r << s;
    } catch (const kv::EKvError &) {
        LogCaught(QStringLiteral("Probe-log import"), QStringLiteral("reading the project list"));
    }
    return r;
}

bool TekProbeLogImport::ProjectText(const QString &AIdent, QString &AName, QString &ANote) const
{
    // Both outputs are emptied first, so a caller that ignores a false result does not go on
    // showing the previous project's texts.
    AName.clear();
    ANote.clear();
    if (!Gerda || !Gerda->Connected() || AIdent.isEmpty())
        return false;
    try {
        const QString p = QStringLiteral("Project");
        const QString t = ProbeImportTable(*Gerda, p);
        const QString fp = ProbeImportField(*Gerda, p, {p}), fn = ProbeImportField(*Gerda, p, {"Name"}),
                      fo = ProbeImportField(*Gerda, p, {"Note"});
        // UPPER on both sides makes the comparison ignore case. If several rows differ in case
        // alone, the first one returned is used.
        auto q =
            Gerda->OpenQuery(QStringLiteral("SELECT %1, %2 FROM %3 WHERE UPPER(%4) = UPPER(:ident)").arg(fn, fo, t, fp),
                             {{QStringLiteral("ident"), AIdent}});
        if (q->Eof())
            return false;
        AName = q->Value(0).toString();
        ANote = q->Value(1).toString();
        return true;
    } catch (const kv::EKvError &) {
        LogCaught(QStringLiteral("Probe-log import"), QStringLiteral("reading the project ") + AIdent);
    }
    return false;
}

QStringList TekProbeLogImport::ExistingBoreholes(const TekToolboxItems &AItems) const
{
    QStringList r;
    if (!Jupiter || !Jupiter->Connected())
        return r;
    try {
        const QString b = QStringLiteral("Borehole");
        const QString t = ProbeImportTable(*Jupiter, b);
        const QString f = ProbeImportField(*Jupiter, b, {"BoreholeNo"});
        for (int i = 0; i < AItems.Count(); ++i) {
            // Items that are not probe logs are passed over, as they are in Run. The result
            // follows the order of the items, and two items with the same borehole number give two
            // entries.
            const auto *p = dynamic_cast<const TekToolboxItemProbe *>(AItems.Items(i));
            if (!p)
                continue;
            if (ProbeImportScalar(*Jupiter,
                                  QStringLiteral("SELECT COUNT(*) FROM %1 WHERE UPPER(%2) = UPPER(:no)").arg(t, f),
                                  {{QStringLiteral("no"), p->BoreHoleNo}})
                    .toLongLong()
                == 0)
                continue;
            r << p->BoreHoleNo;
        }
    } catch (const kv::EKvError &) {
        LogCaught(QStringLiteral("Probe-log import"), QStringLiteral("looking up the existing wells"));
    }
    return r;
}

void TekProbeLogImport::Fail(const QString &AMessage)
{
    // ImportDataFile hides the progress window at its normal end, which a thrown error skips. It
    // is therefore hidden here, before the message is shown.
    FErrors << AMessage;
    fProgress->Hide();
    AskUser(AMessage, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
}

bool TekProbeLogImport::Run(const TekToolboxItems &AItems)
{
    FErrors.clear();
    // An empty list returns false without a message, so Errors() stays empty; false alone does not
    // prove that something went wrong.
    if (AItems.Count() == 0)
        return false;
    if (!Jupiter || !Gerda || !Jupiter->Connected() || !Gerda->Connected()) {
        Fail(QStringLiteral("The databases are not open."));
        return false;
    }
    // The names are looked up afresh on every run, since Jupiter and Gerda are public and may
    // point to other databases than last time.
    FTables = std::make_unique<TTables>();
    TTables &T = *FTables;
    // Every required name is resolved before the first row is written. A database with a table or
    // column absent is thus refused as a whole, not halfway through the items.
    try {
        TSqlConnection &j = *Jupiter, &g = *Gerda;
        const QString bh = QStringLiteral("Borehole"), ls = QStringLiteral("LithSamp");
        T.Borehole = ProbeImportTable(j, bh);
        T.BhNo = ProbeImportField(j, bh, {"BoreholeNo"});
        T.BhId = ProbeImportField(j, bh, {"BoreholeId"}, false);
        T.BhElevation = ProbeImportField(j, bh, {"Elevation"}, false);
        T.BhX = ProbeImportField(j, bh, {"XUtm", "XUTM32EUREF89"}, false);
        T.BhY = ProbeImportField(j, bh, {"YUtm", "YUTM32EUREF89"}, false);
        T.LithSamp = ProbeImportTable(j, ls);
        // Newer borehole databases key the samples by the borehole's number.
        T.LsKey = T.BhId.isEmpty() ? ProbeImportField(j, ls, {"BoreholeNo"})
                                   : ProbeImportField(j, ls, {"BoreholeId", "BoreholeNo"});
        T.LsSampleNo = ProbeImportField(j, ls, {"SampleNo"});
        T.LsTop = ProbeImportField(j, ls, {"Top"});
        T.LsBottom = ProbeImportField(j, ls, {"Bottom"});
        T.LsRock = ProbeImportField(j, ls, {"RockSymbol"});
        const QString pr = QStringLiteral("Project"), ds = QStringLiteral("Dataset"), lh = QStringLiteral("LogHea"),
                      lc = QStringLiteral("LogCurve"), ld = QStringLiteral("LogData");
        T.Project = ProbeImportTable(g, pr);
        T.PrProject = ProbeImportField(g, pr, {"Project"});
        T.PrName = ProbeImportField(g, pr, {"Name"});
        T.PrNote = ProbeImportField(g, pr, {"Note"});
        T.Dataset = ProbeImportTable(g, ds);
        T.DsDataset = ProbeImportField(g, ds, {"Dataset"});
        T.DsIdent = ProbeImportField(g, ds, {"Ident"});
        T.DsDataType = ProbeImportField(g, ds, {"DataType"});
        T.DsDataSetTyp = ProbeImportField(g, ds, {"DataSetTyp"});
        T.DsProject = ProbeImportField(g, ds, {"Project"});
        T.DsContractor = ProbeImportField(g, ds, {"Contractor"});
        T.DsClient = ProbeImportField(g, ds, {"Client"});
        T.DsName = ProbeImportField(g, ds, {"Name"});
        T.DsRecStartDa = ProbeImportField(g, ds, {"RecStartDa"});
        T.DsRecEndDa = ProbeImportField(g, ds, {"RecEndDa"});
        T.DsRecPerson = ProbeImportField(g, ds, {"RecPerson"});
        T.DsNote = ProbeImportField(g, ds, {"Note"});
        T.LogHea = ProbeImportTable(g, lh);
        T.LhDataset = ProbeImportField(g, lh, {"Dataset"});
        T.LhBoreHoleNo = ProbeImportField(g, lh, {"BoreHoleNo"});
        T.LhBSyNo = ProbeImportField(g, lh, {"BSyNo"});
        T.LhWellCondition = ProbeImportField(g, lh, {"WellCondition"});
        T.LhDepthRef = ProbeImportField(g, lh, {"DepthRef"});
        T.LhMinDepth = ProbeImportField(g, lh, {"MinDepth"});
        T.LhMaxDepth = ProbeImportField(g, lh, {"MaxDepth"});
        T.LhHeightSys = ProbeImportField(g, lh, {"HeightSys"});
        T.LogCurve = ProbeImportTable(g, lc);
        T.LcDataset = ProbeImportField(g, lc, {"Dataset"});
        T.LcCurveNo = ProbeImportField(g, lc, {"CurveNo"});
        T.LcLogType = ProbeImportField(g, lc, {"LogType"});
        T.LcLogName = ProbeImportField(g, lc, {"LogName"});
        T.LcDescription = ProbeImportField(g, lc, {"Description"});
        T.LcUnit = ProbeImportField(g, lc, {"Unit"});
        T.LcMinDepth = ProbeImportField(g, lc, {"MinDepth"});
        T.LcMaxDepth = ProbeImportField(g, lc, {"MaxDepth"});
        T.LcDirection = ProbeImportField(g, lc, {"Direction"});
        T.LogData = ProbeImportTable(g, ld);
        T.LdDataset = ProbeImportField(g, ld, {"Dataset"});
        T.LdCurveNo = ProbeImportField(g, ld, {"CurveNo"});
        T.LdDepth = ProbeImportField(g, ld, {"Depth"});
        T.LdValue = ProbeImportField(g, ld, {"Value"});
    } catch (const kv::EKvError &e) {
        LogCaught(QStringLiteral("Probe-log import"), QStringLiteral("reading the database tables"));
        Fail(e.Message());
        return false;
    }
    // The datasets refer to the project by its ident, so its row has to come first. It is written
    // before any item's transaction begins and is not part of an item's rollback.
    if (!EnsureProject())
        return false;
    bool ok = true;
    // ImportItem stands to the left of && on purpose: the other way round, one failed item would
    // make ok false and short-circuit the import of all later ones.
    for (int i = 0; i < AItems.Count(); ++i)
        if (auto *p = dynamic_cast<TekToolboxItemProbe *>(AItems.Items(i)))
            ok = ImportItem(p) && ok;
    return ok;
}

bool TekProbeLogImport::EnsureProject()
{
    const TTables &T = *FTables;
    try {
        TSqlConnection &g = *Gerda;
        const QVariant n = ProbeImportScalar(
            g, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE UPPER(%2) = UPPER(:p)").arg(T.Project, T.PrProject),
            {{QStringLiteral("p"), ProjectIdent}});
        // An existing project keeps its name and note; ProjectName and ProjectNote are used for a
        // new row only.
        if (n.toLongLong() == 0)
            g.ExecSQL(QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (:p, :n, :o)")
                          .arg(T.Project, T.PrProject, T.PrName, T.PrNote),
                      {{QStringLiteral("p"), ProjectIdent},
                       {QStringLiteral("n"), ProjectName},
                       {QStringLiteral("o"), ProjectNote}});
        return true;
    } catch (const kv::EKvError &e) {
        LogCaught(QStringLiteral("Probe-log import"), QStringLiteral("writing the project ") + ProjectIdent);
        Fail(e.Message());
    }
    return false;
}

bool TekProbeLogImport::ImportItem(TekToolboxItemProbe *AItem)
{
    // Depth stays 0 when the item has no parsed probe data. That value does not survive in the
    // well's row, because ImportGerda then throws and the item is rolled back.
    double depth = 0;
    if (auto *inf = dynamic_cast<TekToolboxItemINF *>(AItem); inf && inf->GeoProbeINF())
        depth = inf->GeoProbeINF()->DepthMeters;
    else if (auto *nfo = dynamic_cast<TekToolboxItemNFO *>(AItem); nfo && nfo->GeoProbeNFO())
        depth = nfo->GeoProbeNFO()->DepthMeters;
    // When one connection serves both databases, a second StartTransaction on it would fall inside
    // the first, so it is started and committed once.
    const bool same = Jupiter == Gerda;
    TSqlConnection *started[2] = {nullptr, nullptr};
    try {
        Jupiter->StartTransaction();
        // Each connection is noted only after its start succeeded. If Gerda cannot start,
        // started[1] is still null and just Jupiter is rolled back.
        started[0] = Jupiter;
        if (!same) {
            Gerda->StartTransaction();
            started[1] = Gerda;
        }
        ImportJupiter(AItem, depth);
        ImportGerda(AItem);
        // Nothing is committed until both databases have taken all rows of the item.
        for (TSqlConnection *c : started)
            if (c)
                c->Commit();
        return true;
    } catch (const kv::EKvError &e) {
        LogCaught(QStringLiteral("Probe-log import"), QStringLiteral("importing ") + AItem->FileName());
        for (TSqlConnection *c : started)
            if (c && c->InTransaction())
                try {
                    // A rollback that fails is logged and swallowed here, so the other connection
                    // still gets its own rollback and the user sees the original error, not this
                    // one.
                    c->Rollback();
                } catch (const kv::EKvError &) {
                    LogCaught(QStringLiteral("Probe-log import"), QStringLiteral("rolling back ") + AItem->FileName());
                }
        Fail(e.Message());
    }
    return false;
}

void TekProbeLogImport::ImportJupiter(TekToolboxItemProbe *AItem, double ADepth)
{
    const TTables &T = *FTables;
    TSqlConnection &j = *Jupiter;
    const TSqlParams no{{QStringLiteral("no"), AItem->BoreHoleNo}};
    // A well that is already in the database is left alone, including its coordinates and its
    // lithology; this is no error and the log still goes into the geophysics database.
    if (ProbeImportScalar(
            j, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE UPPER(%2) = UPPER(:no)").arg(T.Borehole, T.BhNo), no)
            .toLongLong()
        > 0)
        return;
    QStringList cols{T.BhNo}, vals{QStringLiteral(":no")};
    TSqlParams params = no;
    // Links the lithology sample to the well: the borehole number, or the new id where the table
    // has an id column.
    QVariant key = AItem->BoreHoleNo;
    if (!T.BhId.isEmpty()) {
        const QVariant last = ProbeImportScalar(j, QStringLiteral("SELECT MAX(%1) FROM %2").arg(T.BhId, T.Borehole));
        // The next id is one above the highest: 41 gives 42, and an empty table starts at 1. It is
        // read inside the item's transaction, just ahead of the insert.
        key = last.isNull() ? 1 : last.toLongLong() + 1;
        cols << T.BhId;
        vals << QStringLiteral(":id");
        params.emplace_back(QStringLiteral("id"), key);
    }
    const std::pair<const QString *, double> numbers[] = {
        {&T.BhElevation, AItem->Elevation}, {&T.BhX, AItem->Easting}, {&T.BhY, AItem->Northing}};
    int k = 0;
    // Placeholders are numbered by the columns actually present. Without an elevation column, the
    // easting is bound as :v0 and the northing as :v1. The column list, the value list and the
    // parameters must grow together.
    for (const auto &[col, value] : numbers) {
        if (col->isEmpty())
            continue;
        cols << *col;
        vals << QStringLiteral(":v%1").arg(k);
        params.emplace_back(QStringLiteral("v%1").arg(k++), value);
    }
    j.ExecSQL(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(T.Borehole, cols.join(u','), vals.join(u',')),
              params);
    // The single sample spans the whole log, from 0 down to ADepth, with an empty rock symbol.
    j.ExecSQL(QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6) VALUES (:k, :s, :t, :b, :r)")
                  .arg(T.LithSamp, T.LsKey, T.LsSampleNo, T.LsTop, T.LsBottom, T.LsRock),
              {{QStringLiteral("k"), key},
               {QStringLiteral("s"), 1},
               {QStringLiteral("t"), 0.0},
               {QStringLiteral("b"), ADepth},
               {QStringLiteral("r"), QStringLiteral("")}});
}

void TekProbeLogImport::ImportGerda(TekToolboxItemProbe *AItem)
{
    const TTables &T = *FTables;
    TSqlConnection &g = *Gerda;
    QDateTime start, end;
    double depth = 0;
    const auto *inf = dynamic_cast<TekToolboxItemINF *>(AItem);
    const auto *nfo = dynamic_cast<TekToolboxItemNFO *>(AItem);
    if (inf && inf->GeoProbeINF()) {
        start = inf->GeoProbeINF()->TimeStart;
        end = inf->GeoProbeINF()->TimeEnd;
        depth = inf->GeoProbeINF()->DepthMeters;
    } else if (nfo && nfo->GeoProbeNFO()) {
        start = nfo->GeoProbeNFO()->TimeStart;
        end = nfo->GeoProbeNFO()->TimeEnd;
        depth = nfo->GeoProbeNFO()->DepthMeters;
    } else {
        // Throwing, not returning, makes ImportItem undo the well that ImportJupiter may have just
        // inserted.
        throw ESQLError(QStringLiteral("The probe log could not be read: ") + AItem->FileName());
    }
    // This ident ties a dataset to project and well: project P1 and borehole 12.34 give
    // "P1.log.12.34". A later import of the same pair finds the dataset again through it.
    const QString ident = ProjectIdent + QStringLiteral(".log.") + AItem->BoreHoleNo;
    int dataset = 0;
    const QVariant found = ProbeImportScalar(
        g, QStringLiteral("SELECT %1 FROM %2 WHERE UPPER(%3) = UPPER(:i)").arg(T.DsDataset, T.Dataset, T.DsIdent),
        {{QStringLiteral("i"), ident}});
    if (!found.isNull()) {
        dataset = found.toInt();
    } else {
        const QVariant last =
            ProbeImportScalar(g, QStringLiteral("SELECT MAX(%1) FROM %2").arg(T.DsDataset, T.Dataset));
        // Dataset numbers start at 0 in an empty table, unlike the borehole ids, which start at 1.
        dataset = last.isNull() ? 0 : last.toInt() + 1;
        const QString unknown = QStringLiteral("ukendt");
        g.ExecSQL(QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6, %7, %8, %9, %10, %11, %12, %13) VALUES "
                                 "(:ds, :id, :dt, :dst, :pr, :co, :cl, :na, :rs, :re, :rp, :no)")
                      .arg(T.Dataset, T.DsDataset, T.DsIdent, T.DsDataType, T.DsDataSetTyp, T.DsProject, T.DsContractor,
                           T.DsClient, T.DsName, T.DsRecStartDa, T.DsRecEndDa, T.DsRecPerson, T.DsNote),
                  {{QStringLiteral("ds"), dataset},
                   {QStringLiteral("id"), ident},
                   {QStringLiteral("dt"), QStringLiteral("log")},
                   {QStringLiteral("dst"), 0},
                   {QStringLiteral("pr"), ProjectIdent},
                   {QStringLiteral("co"), unknown},
                   {QStringLiteral("cl"), unknown},
                   {QStringLiteral("na"), QStringLiteral("")},
                   {QStringLiteral("rs"), start},
                   {QStringLiteral("re"), end},
                   {QStringLiteral("rp"), QStringLiteral("")},
                   {QStringLiteral("no"), QStringLiteral("")}});
    }
    // Checked apart from the dataset, so a dataset without a head gets one. An existing head is
    // not updated with the new depth.
    if (ProbeImportScalar(g, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :ds").arg(T.LogHea, T.LhDataset),
                          {{QStringLiteral("ds"), dataset}})
            .toLongLong()
        == 0)
        g.ExecSQL(QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6, %7, %8, %9) VALUES "
                                 "(:ds, :bh, :bs, :wc, :dr, :mi, :ma, :hs)")
                      .arg(T.LogHea, T.LhDataset, T.LhBoreHoleNo, T.LhBSyNo, T.LhWellCondition, T.LhDepthRef,
                           T.LhMinDepth, T.LhMaxDepth, T.LhHeightSys),
                  {{QStringLiteral("ds"), dataset},
                   {QStringLiteral("bh"), AItem->BoreHoleNo},
                   {QStringLiteral("bs"), AItem->BoreHoleName},
                   {QStringLiteral("wc"), QStringLiteral("Open hole")},
                   {QStringLiteral("dr"), QStringLiteral("T")},
                   {QStringLiteral("mi"), 0.0},
                   {QStringLiteral("ma"), depth},
                   {QStringLiteral("hs"), QStringLiteral("DNN")}});
    // The throw above guarantees that the chosen probe data is there. This file serves twice: as a
    // source of curves and as the depth scale for the gas file.
    const TqmGeoProbeDataFile &depthFile = inf ? inf->GeoProbeINF()->DataFileDAT : nfo->GeoProbeNFO()->DataFileMIP;
    const int depthColumn = depthFile.GetColIndex(inf ? QStringLiteral("M") : QStringLiteral("DEPTH_M"));
    if (depthColumn < 0)
        throw ESQLError(QStringLiteral("Could not find depth in dat file!"));
    // Runs on across both files, since curve numbers are shared within the dataset: four columns
    // in the first file take 0 to 3, and the gas file's first column gets 4.
    int curveNo = 0;
    ImportDataFile(dataset, curveNo, depthFile, depthFile, depthColumn, depth);
    if (inf && !inf->GeoProbeINF()->DataFileGAS.FileName.isEmpty())
        ImportDataFile(dataset, curveNo, inf->GeoProbeINF()->DataFileGAS, depthFile, depthColumn, depth);
}

void TekProbeLogImport::ImportDataFile(int ADataset, int &ACurveNo, const TqmGeoProbeDataFile &AData,
                                       const TqmGeoProbeDataFile &ADepthFile, int ADepthColumn, double ADepth)
{
    const TTables &T = *FTables;
    TSqlConnection &g = *Gerda;
    const int columns = AData.Columns.Count();
    // Values and depths are paired by row index, so rows beyond the shorter file are left out: 120
    // gas rows against 118 depth rows give 118 values.
    const int rows = std::min(AData.Count, ADepthFile.Count);
    // STOP is offered for INF logs only, even with StopEnabled set. The total counts one step for
    // each value of the file.
    fProgress->Initialize(QStringLiteral("Importing log values from ") + AData.FileName, AData.Count * columns, 100,
                          true, StopEnabled && !FNfo);
    // One prepared insert of the values, bound anew per row.
    QSqlQuery insert(g.Database());
    // The query uses Gerda's own database handle, so its rows belong to the item's transaction.
    // QSqlQuery reports errors through return values, hence the explicit throws that lead to the
    // rollback.
    if (!insert.prepare(QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5) VALUES (?, ?, ?, ?)")
                            .arg(T.LogData, T.LdDataset, T.LdCurveNo, T.LdDepth, T.LdValue)))
        throw ESQLError(insert.lastError().text());
    // The number advances in the loop header, so a curve skipped by continue still uses up its
    // number and the later columns keep theirs on a repeated import.
    for (int c = 0; c < columns && !fProgress->Stopped(); ++c, ++ACurveNo) {
        const TqmGPColumn *col = AData.Columns.Items(c);
        // A curve that exists with the same number and log type is skipped with all its values;
        // they are neither compared nor completed.
        if (ProbeImportScalar(g,
                              QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :ds AND %3 = :cn AND %4 = :lt")
                                  .arg(T.LogCurve, T.LcDataset, T.LcCurveNo, T.LcLogType),
                              {{QStringLiteral("ds"), ADataset},
                               {QStringLiteral("cn"), ACurveNo},
                               {QStringLiteral("lt"), col->LogType}})
                .toLongLong()
            > 0)
            continue;
        g.ExecSQL(QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6, %7, %8, %9, %10) VALUES "
                                 "(:ds, :cn, :lt, :ln, :de, :un, :mi, :ma, :di)")
                      .arg(T.LogCurve, T.LcDataset, T.LcCurveNo, T.LcLogType, T.LcLogName, T.LcDescription, T.LcUnit,
                           T.LcMinDepth, T.LcMaxDepth, T.LcDirection),
                  {{QStringLiteral("ds"), ADataset},
                   {QStringLiteral("cn"), ACurveNo},
                   {QStringLiteral("lt"), col->LogType},
                   {QStringLiteral("ln"), col->LogName},
                   {QStringLiteral("de"), col->LogDesc},
                   {QStringLiteral("un"), col->LogUnit},
                   {QStringLiteral("mi"), 0.0},
                   {QStringLiteral("ma"), ADepth},
                   {QStringLiteral("di"), QStringLiteral("Down")}});
        for (int r = 0; r < rows; ++r) {
            insert.bindValue(0, ADataset);
            insert.bindValue(1, ACurveNo);
            const std::vector<double> &depthRow = ADepthFile.Values[size_t(r)], &row = AData.Values[size_t(r)];
            // A row too short for the column yields 0.0, for the depth here and for the value
            // below, so each row still gives one record.
            insert.bindValue(2, size_t(ADepthColumn) < depthRow.size() ? depthRow[size_t(ADepthColumn)] : 0.0);
            insert.bindValue(3, size_t(c) < row.size() ? row[size_t(c)] : 0.0);
            if (!insert.exec())
                throw ESQLError(insert.lastError().text());
            fProgress->UpdateStatus();
            // STOP is not a failure: the rows written so far stay, nothing is thrown, and
            // ImportItem commits the item.
            if (fProgress->Stopped())
                break;
        }
    }
    fProgress->Hide();
    // Clears the request so that it ends this data file alone; the gas file and the following
    // items are still imported.
    fProgress->SetStopped(false);
}
