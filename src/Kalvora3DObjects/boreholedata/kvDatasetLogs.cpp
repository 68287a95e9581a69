/*
 * Reads borehole logs from three families of sources: plain tables and files, GERDA geophysics
 * databases, and the portal's PostgreSQL database. GERDA rows carry no positions, so the code
 * matches them in memory with boreholes read from a second source, the one called Jupiter here.
 * The statement builders fill a list of SQL lines together with the shared SQLParams, and RunLines
 * binds whatever SQLParams holds at that moment, so a statement must be run before the next one is
 * built. Sources behind the cloud service get a named statement and a map of values instead of SQL
 * text. The readers hand their rows to AddDatasetPoints and UpdateLogCounts, which turn them into
 * one point per borehole and into the stored counts.
 */
#include "kvDatasetLogs.h"
#include "kvBoreholeQueries.h"

#include "kvDatasetManager.h"

#include "dataset/kvClientDataSet.h"
#include "dataset/kvDataSet.h"
#include "kvSQLDialects.h"
#include "kvSourceADO.h"
#include "kvSourceASCII.h"
#include "kvSourceDBX.h"
#include "kvSourceRemote.h"
#include "kvUserQuestion.h"
#include "kvWaitCursor.h"
#include "qmTypes.h"
#include "qmXMLUtils.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <unordered_map>
#include <unordered_set>

using ST = TekKvSourceType;
using SST = TekKvSourceSubType;

namespace {
bool LogsIn(SST s, std::initializer_list<SST> set)
{
    for (SST x : set)
        if (x == s)
            return true;
    return false;
}
bool InT(ST s, std::initializer_list<ST> set)
{
    for (ST x : set)
        if (x == s)
            return true;
    return false;
}
// Covers local and portal GERDA databases alike; IsCloudGerda() tells the two apart when a query
// has to be run.
bool IsGerdaSub(SST s)
{
    return LogsIn(s, {SST::sstFirebirdGerda, SST::sstAccessGerda, SST::sstNbAccessGerda, SST::sstNbFirebirdGerda,
                      SST::sstNbMSSQLGerda, SST::sstOracleGerda, SST::sstNbOracleGerda, SST::sstMSSQLGerda});
}
bool IsTabularAdo(SST s)
{
    return LogsIn(s, {SST::sstAccess, SST::sstCSVCSV, SST::sstCSVTXT, SST::sstODBC, SST::sstLasFile_ASCII,
                      SST::sstGeoSoft_Logs, SST::sstASCIIFile, SST::sstTmpDB_GDB});
}
bool IsTabularDbx(SST s)
{
    return LogsIn(s, {SST::sstFirebird, SST::sstOracle, SST::sstMSSQL});
}
// Tests the database type, not the GERDA subtype, so callers must already know that the tables are
// there. When it fails, the builders empty SQLParams but leave the caller's SQL lines untouched.
bool IsGerdaStatementType(ST t)
{
    return InT(t, {ST::stAccess, ST::stFirebird, ST::stNbAccess, ST::stNbFirebird, ST::stNbMSSQL, ST::stOracle,
                   ST::stNbOracle, ST::stMSSQL});
}
// The program's own exceptions carry a QString message. Other exceptions offer only the bytes of
// what(), which are read in the local 8-bit encoding.
QString LogsErrorText(const std::exception &AError)
{
    if (const auto *k = dynamic_cast<const kv::EKvError *>(&AError))
        return k->Message();
    return QString::fromLocal8Bit(AError.what());
}
bool LogsOpenSource(TekKvSource *ASource)
{
    if (!ASource)
        return false;
    // The state is read back after the request, so the result tells whether the source really is
    // open and not merely that opening was tried.
    ASource->SetOpen(true);
    return ASource->GetOpen();
}
TekKvSource *SourceNamed(const QString &AName)
{
    TekKalvoraSourceManager *m = KalvoraSourceManager();
    // An empty name gives no source and is never looked up, so a dataset without a Jupiter source
    // ends in the same null result as one without a manager.
    if (!m || AName.isEmpty())
        return nullptr;
    return m->GetSource_Name(AName);
}
// Reduces a qualified or quoted column name to the plain name that a result set carries:
// LOGS.DEPTH becomes DEPTH and [My.Depth] becomes My.Depth.
QString LogsBareName(const QString &AName)
{
    QString n = AName.trimmed();
    const int dot = n.lastIndexOf(QLatin1Char('.'));
    // A name that ends in a bracket or a quote is not cut, because its last dot may belong to the
    // quoted name itself.
    if (dot >= 0 && !n.endsWith(QLatin1Char(']')) && !n.endsWith(QLatin1Char('"')))
        n = n.mid(dot + 1);
    // At least two characters are required, because a lone quote mark both starts and ends with a
    // quote and would be stripped to nothing.
    if (n.size() >= 2
        && ((n.startsWith(QLatin1Char('[')) && n.endsWith(QLatin1Char(']')))
            || (n.startsWith(QLatin1Char('"')) && n.endsWith(QLatin1Char('"')))))
        n = n.mid(1, n.size() - 2);
    return n;
}
// Gives -1 for a missing dataset or a blank name, so callers can pass optional column settings
// unchecked and just test for a negative index.
int Field(TDataSet *AData, const QString &AName)
{
    if (!AData || AName.trimmed().isEmpty())
        return -1;
    return AData->FindFieldIndex(LogsBareName(AName));
}
QString NoBlanks(QString AText)
{
    // Removes plain spaces everywhere, also inside the text: "12. 34" becomes "12.34". Both sides
    // of a comparison have to pass through here to match.
    AText.remove(QLatin1Char(' '));
    return AText;
}
const QString LogsAnd = QStringLiteral("    AND");
// A dataset number bound as a number when it is one.
QVariant DatasetValue(const QString &AText)
{
    // The whole trimmed text must be a number: " 0123 " is bound as 123, while "12A" stays text.
    bool ok = false;
    const qlonglong n = AText.trimmed().toLongLong(&ok);
    return ok ? QVariant(n) : QVariant(AText.trimmed());
}
// "  (COLUMN IN (:DS0, :DS1))" with the numbers bound.
QString DatasetCondition(const QString &AColumn, const QStringList &ADatasets, TSqlParams &AParams)
{
    // Datasets 17 and 23 on column DATASET give "  (DATASET IN (:DS0, :DS1))" with DS0 = 17 and
    // DS1 = 23. The names restart at DS0 on each call, so one statement can hold only one such
    // condition.
    QStringList names;
    for (int i = 0; i < ADatasets.size(); ++i) {
        names << QStringLiteral(":DS%1").arg(i);
        AParams.push_back({QStringLiteral("DS%1").arg(i), DatasetValue(ADatasets[i])});
    }
    // Standard SQL does not accept an empty IN list, so an empty choice still gets one bound
    // entry.
    if (names.isEmpty()) { // selects nothing
        names << QStringLiteral(":DS0");
        AParams.push_back({QStringLiteral("DS0"), QVariant(qlonglong(0))});
    }
    return QStringLiteral("  (") + AColumn + QStringLiteral(" IN (") + names.join(QStringLiteral(", "))
           + QStringLiteral("))");
}
// Only the text is built here. The caller must add the parameter under the same name, with its
// value in upper case.
QString Match(const TekKvSource *ASource, const QString &AColumn, const QString &AParam)
{
    return QStringLiteral("  (") + SQLUpperLike(ASource, AColumn) + QStringLiteral(" :") + AParam + QLatin1Char(')');
}
} // namespace

TekKvDatasetLogs::TekKvDatasetLogs()
{
    FDatasetType = TekKvDatasetType::dstLogs;
    // With this preset, HasValues() waits only for the X and Y columns until someone clears the Z
    // name.
    FieldNameZ = QStringLiteral("Z");
    DoUpdateEditable = false;
    FSourceTypeSet = TekKvSourceTypeSet{ST::stAccess,     ST::stCSV,     ST::stFirebird, ST::stODBC,     ST::stNbAccess,
                                        ST::stNbFirebird, ST::stNbMSSQL, ST::stOracle,   ST::stNbOracle, ST::stMSSQL,
                                        ST::stGeoSoft,    ST::stLasFile, ST::stASCIIFile};
    FSourceSubTypeSet = TekKvSourceSubTypeSet{SST::sstAccess,       SST::sstCSVCSV,          SST::sstCSVTXT,
                                              SST::sstFirebird,     SST::sstFirebirdGerda,   SST::sstAccessGerda,
                                              SST::sstODBC,         SST::sstNbAccess,        SST::sstNbAccessGerda,
                                              SST::sstNbFirebird,   SST::sstNbFirebirdGerda, SST::sstNbMSSQL,
                                              SST::sstNbMSSQLGerda, SST::sstOracle,          SST::sstOracleGerda,
                                              SST::sstNbOracle,     SST::sstNbOracleGerda,   SST::sstMSSQL,
                                              SST::sstMSSQLGerda,   SST::sstLasFile_ASCII,   SST::sstGeoSoft_Logs,
                                              SST::sstASCIIFile,    SST::sstTmpDB_GDB};
}

TekKvDatasetLogs::~TekKvDatasetLogs() = default;

bool TekKvDatasetLogs::JupiterOnline() const
{
    TekKvSource *s = SourceNamed(JupiterSourceName);
    return s && s->GetOnLine();
}

bool TekKvDatasetLogs::IsSourceGERDA() const
{
    const TekKvSource *s = GetSource();
    return s && IsGerdaSub(s->SourceSubType());
}

// Tells whether the coordinate columns have been named. It reads no data and does not check that
// the columns exist.
bool TekKvDatasetLogs::HasValues() const
{
    return !FieldNameX.isEmpty() && !FieldNameY.isEmpty() && !FieldNameZ.isEmpty();
}

void TekKvDatasetLogs::Assign(const TekKvDataset *Other)
{
    // The base copy comes before the type test, so a dataset of another class still passes on its
    // common settings and only the log settings are left as they are.
    TekKvDatasetTabular::Assign(Other);
    const auto *o = dynamic_cast<const TekKvDatasetLogs *>(Other);
    if (!o || o == this)
        return;
    JupiterSourceName = o->JupiterSourceName;
    FLogCount = o->FLogCount;
    GerdaLogType = o->GerdaLogType;
    GerdaLogName = o->GerdaLogName;
    FGerdaLogInfos.Assign(o->FGerdaLogInfos);
}

bool TekKvDatasetLogs::GetConfigEditorEnabled() const
{
    // The dialog is installed by the borehole dataset user-interface library.
    return GetOnLine();
}

// Shows the count stored by the last update, for example "Logs=12;" before the extent text.
// Nothing is read from the source.
QString TekKvDatasetLogs::GetInfoString() const
{
    return QStringLiteral("Logs=") + QString::number(FLogCount) + QLatin1Char(';') + GetInfoStringExtent()
           + GetInfoStringLimited();
}

// The element names must stay the same as those in LoadXML, or stored settings are no longer
// found.
void TekKvDatasetLogs::SaveXML(QDomDocument &Doc, QDomElement &N)
{
    TekKvDatasetTabular::SaveXML(Doc, N);
    XMLWriteString(N, QStringLiteral("JupiterSourceName"), JupiterSourceName);
    XMLWriteString(N, QStringLiteral("GerdaLogType"), GerdaLogType);
    XMLWriteString(N, QStringLiteral("GerdaLogName"), GerdaLogName);
    XMLWriteInteger(N, QStringLiteral("LogCount"), FLogCount);
    FGerdaLogInfos.SaveXML(Doc, N);
}

void TekKvDatasetLogs::LoadXML(const QDomDocument &Doc, const QDomElement &N, QChar DecimalSep)
{
    TekKvDatasetTabular::LoadXML(Doc, N, DecimalSep);
    // Each read passes the current value as its fallback, so a project without the element keeps
    // what the dataset already had.
    JupiterSourceName = XMLReadString(N, QStringLiteral("JupiterSourceName"), JupiterSourceName);
    GerdaLogType = XMLReadString(N, QStringLiteral("GerdaLogType"), GerdaLogType);
    GerdaLogName = XMLReadString(N, QStringLiteral("GerdaLogName"), GerdaLogName);
    FLogCount = XMLReadInteger(N, QStringLiteral("LogCount"), FLogCount);
    FGerdaLogInfos.LoadXML(Doc, N, DecimalSep);
    // The version callback is optional. Without it the version counts as 0, which skips the
    // conversion below.
    const int version = SourceContext().KvMODVersionRead ? SourceContext().KvMODVersionRead() : 0;
    const TekKvSource *s = GetSource();
    // Projects of versions 1 to 4 get their log list rebuilt from the single type and name pair.
    // The pair and the source must therefore be loaded before this point. A version 4 project ends
    // up with one entry, while a version 5 project keeps the list just read.
    if (version > 0 && version < 5 && s && LogsIn(s->SourceSubType(), {SST::sstFirebirdGerda, SST::sstAccessGerda})) {
        FGerdaLogInfos.Clear();
        FGerdaLogInfos.AddNew(GerdaLogType, GerdaLogName);
    }
}

// ---------------------------------------------------------------- statements

void TekKvDatasetLogs::GenerateSQL_Jupiter(const TekKvSource *ASource, QStringList &ASQL, const TqmExtent &E)
{
    // Selects the boreholes inside the extent. The parameters are emptied before the type test, so
    // values of an earlier statement cannot stay behind when no new one is built. The bounds stand
    // in the text itself, so nothing is bound here.
    SQLParams.clear();
    if (!ASource
        || !InT(ASource->GetSourceType(), {ST::stAccess, ST::stCSV, ST::stFirebird, ST::stNbAccess, ST::stNbFirebird,
                                           ST::stNbMSSQL, ST::stOracle, ST::stNbOracle, ST::stMSSQL}))
        return;
    // Going through a 64-bit integer prints all digits. QString::number on a double would turn
    // 6123457 into 6.12346e+06 and so move the bound.
    auto n = [](double v) { return QString::number(qint64(v)); };
    ASQL.clear();
    ASQL << QStringLiteral("SELECT") << QStringLiteral("  BOREHOLENO, ELEVATION, XUTM, YUTM") << QStringLiteral("FROM")
         << (ASource->GetSourceType() == ST::stCSV ? QStringLiteral("  ") + QFileInfo(ASource->GetSource()).fileName()
                                                   : QStringLiteral("  BOREHOLE"))
         << QStringLiteral("WHERE") << QStringLiteral("  (XUTM >= ") + n(std::floor(E.MinX())) + QLatin1Char(')')
         << LogsAnd << QStringLiteral("  (XUTM <= ") + n(std::ceil(E.MaxX())) + QLatin1Char(')') << LogsAnd
         << QStringLiteral("  (YUTM >= ") + n(std::floor(E.MinY())) + QLatin1Char(')') << LogsAnd
         << QStringLiteral("  (YUTM <= ") + n(std::ceil(E.MaxY())) + QLatin1Char(')');
    LogSQL(ASQL, QStringLiteral("Logs_Jupiter"));
}

// Reads every log head without a condition. The boreholes of the extent are known only to another
// database, so GetGerdaDatasetList does the filtering in memory.
void TekKvDatasetLogs::GenerateSQL_GerdaDatasets(const TekKvSource *ASource, QStringList &ASQL)
{
    SQLParams.clear();
    if (!ASource || !IsGerdaStatementType(ASource->GetSourceType()))
        return;
    ASQL.clear();
    ASQL << QStringLiteral("SELECT") << QStringLiteral("  DATASET, BOREHOLENO") << QStringLiteral("FROM")
         << QStringLiteral("  LOGHEA");
    LogSQL(ASQL, QStringLiteral("Logs_Datasets"));
}

void TekKvDatasetLogs::GenerateSQL_GerdaLogTypes(const TekKvSource *ASource, QStringList &ASQL,
                                                 const QStringList &ADatasets)
{
    SQLParams.clear();
    if (!ASource || !IsGerdaStatementType(ASource->GetSourceType()))
        return;
    ASQL.clear();
    // DISTINCT works within one statement only. The same type can return in the next batch of
    // datasets, and GetLogNameList drops such repeats.
    ASQL << QStringLiteral("SELECT DISTINCT") << QStringLiteral("  LOGTYPE") << QStringLiteral("FROM")
         << QStringLiteral("  LOGCURVE") << QStringLiteral("WHERE")
         << DatasetCondition(QStringLiteral("DATASET"), ADatasets, SQLParams);
    LogSQL(ASQL, QStringLiteral("Logs_LogTypes"));
}

void TekKvDatasetLogs::GenerateSQL_GerdaLogNames(const TekKvSource *ASource, QStringList &ASQL,
                                                 const QStringList &ADatasets, const QString &ALogType)
{
    SQLParams.clear();
    if (!ASource || !IsGerdaStatementType(ASource->GetSourceType()))
        return;
    ASQL.clear();
    ASQL << QStringLiteral("SELECT DISTINCT") << QStringLiteral("  LOGNAME") << QStringLiteral("FROM")
         << QStringLiteral("  LOGCURVE") << QStringLiteral("WHERE")
         << DatasetCondition(QStringLiteral("DATASET"), ADatasets, SQLParams) << LogsAnd
         << Match(ASource, QStringLiteral("LOGTYPE"), QStringLiteral("LOGTYPE"));
    SQLParams.push_back({QStringLiteral("LOGTYPE"), ALogType.toUpper()});
    LogSQL(ASQL, QStringLiteral("Logs_LogNames"));
}

// Finds the boreholes that have a curve of this type and name. LOGDATA is not joined, so a curve
// counts even when it holds no values.
void TekKvDatasetLogs::GenerateSQL_PointData(const TekKvSource *ASource, QStringList &ASQL, const QString &AWhere,
                                             const QString &ALogType, const QString &ALogName,
                                             const QStringList &ADatasets)
{
    SQLParams.clear();
    if (!ASource || !IsGerdaStatementType(ASource->GetSourceType()))
        return;
    ASQL.clear();
    ASQL << QStringLiteral("SELECT DISTINCT") << QStringLiteral("  LOGHEA.BOREHOLENO") << QStringLiteral("FROM")
         << QStringLiteral("  LOGHEA, LOGCURVE") << QStringLiteral("WHERE")
         << QStringLiteral("  (LOGHEA.DATASET = LOGCURVE.DATASET)") << LogsAnd
         << Match(ASource, QStringLiteral("LOGCURVE.LOGTYPE"), QStringLiteral("LOGTYPE")) << LogsAnd
         << Match(ASource, QStringLiteral("LOGCURVE.LOGNAME"), QStringLiteral("LOGNAME")) << LogsAnd
         << DatasetCondition(QStringLiteral("LOGHEA.DATASET"), ADatasets, SQLParams);
    SQLParams.push_back({QStringLiteral("LOGTYPE"), ALogType.toUpper()});
    SQLParams.push_back({QStringLiteral("LOGNAME"), ALogName.toUpper()});
    SQLAddWhereText(ASQL, AWhere, true);
    LogSQL(ASQL, QStringLiteral("Logs_PointData"));
}

// Reads the values of one log type, for one curve name or, with an empty name, for all curves of
// that type. FSrcMaxLimit has to be set beforehand because it goes into the statement.
void TekKvDatasetLogs::GenerateSQL_Gerda(const TekKvSource *ASource, QStringList &ASQL, const QString &ALogType,
                                         const QString &ALogName, const QStringList &ADatasets, const QString &AWhere)
{
    SQLParams.clear();
    if (!ASource || !IsGerdaStatementType(ASource->GetSourceType()))
        return;
    ASQL.clear();
    // Databases take a row limit in different places, so it is offered both here in the select
    // clause and further down as a row number condition.
    ASQL << QStringLiteral("SELECT ") + SQLTopClause(ASource, FSrcMaxLimit)
         << QStringLiteral("  LOGHEA.BOREHOLENO, LOGHEA.DATASET, LOGCURVE.CURVENO, LOGCURVE.LOGNAME, LOGDATA.DEPTH, "
                           "LOGDATA.")
                + SQLQuoteName(ASource, QStringLiteral("VALUE"))
         << QStringLiteral("FROM") << QStringLiteral("  LOGHEA, LOGDATA, LOGCURVE") << QStringLiteral("WHERE")
         << QStringLiteral("  (LOGHEA.DATASET = LOGDATA.DATASET)") << LogsAnd
         << QStringLiteral("  (LOGHEA.DATASET = LOGCURVE.DATASET)") << LogsAnd
         << QStringLiteral("  (LOGDATA.CURVENO = LOGCURVE.CURVENO)") << LogsAnd
         << Match(ASource, QStringLiteral("LOGCURVE.LOGTYPE"), QStringLiteral("LOGTYPE"));
    SQLParams.push_back({QStringLiteral("LOGTYPE"), ALogType.toUpper()});
    // The name condition and its parameter are added together, so an empty name leaves neither a
    // stray placeholder nor an unused value.
    if (!ALogName.isEmpty()) {
        ASQL << LogsAnd << Match(ASource, QStringLiteral("LOGCURVE.LOGNAME"), QStringLiteral("LOGNAME"));
        SQLParams.push_back({QStringLiteral("LOGNAME"), ALogName.toUpper()});
    }
    ASQL << LogsAnd << DatasetCondition(QStringLiteral("LOGHEA.DATASET"), ADatasets, SQLParams);
    SQLAddWhereText(ASQL, AWhere, true);
    SQLAddRowNumLimit(ASource, ASQL, FSrcMaxLimit, true);
    // GetData_Gerda finds the start of a log by a change of borehole or curve between neighbouring
    // rows, so it depends on this order.
    ASQL << QStringLiteral("ORDER BY LOGHEA.BOREHOLENO, LOGHEA.DATASET, LOGCURVE.CURVENO, LOGDATA.DEPTH");
    LogSQL(ASQL, QStringLiteral("Logs_Points"));
}

// Builds the positions-only statement for the portal. Only the first log file of the settings is
// read, and the settings also name the coordinate columns to use.
void TekKvDatasetLogs::GenerateSQL_Portal(const TekKvSource *ASource, QStringList &ASQL, const TqmExtent &E)
{
    SQLParams.clear();
    const QString x = NbSettings().X_Field(), y = NbSettings().Y_Field();
    ASQL.clear();
    ASQL << QStringLiteral("SELECT ") << QStringLiteral("L.name") << QStringLiteral(", L.") + x
         << QStringLiteral(", L.") + y << QStringLiteral(" FROM ") << QStringLiteral("logs as L ")
         << QStringLiteral(" WHERE ") << QStringLiteral("L.logfileid = :logfileid");
    SQLParams.push_back(
        {QStringLiteral("logfileid"), NbSettings().IDList().isEmpty() ? QString() : NbSettings().IDList().first()});
    // The extent condition is built in a list of its own, so that AND is written only when there
    // really is a condition to follow it.
    QStringList band;
    SQLAddExtentCondition(ASource, band, E.MinX(), E.MaxX(), E.MinY(), E.MaxY(), QStringLiteral("L.") + x,
                          QStringLiteral("L.") + y, QStringLiteral("   "));
    if (!band.isEmpty())
        ASQL << QStringLiteral(" AND ") << band;
    LogSQL(ASQL, QStringLiteral("Logs_PointData"));
}

// Adds the values of the chosen series to the positions. ASeries must not be empty, because the IN
// list would then have no entry; GetData returns before it gets here in that case.
void TekKvDatasetLogs::GenerateSQL_Portal(const TekKvSource *ASource, QStringList &ASQL, const TqmExtent &E,
                                          const QStringList &ASeries)
{
    SQLParams.clear();
    const QString x = NbSettings().X_Field(), y = NbSettings().Y_Field();
    ASQL.clear();
    // Both tables have a name column. The alias keeps the log's name apart from the series name,
    // and AddDatasetPoints recognises rows of this statement by it.
    ASQL << QStringLiteral("SELECT ") << QStringLiteral("L.name as lgName") << QStringLiteral(", L.elevation")
         << QStringLiteral(", L.") + x << QStringLiteral(", L.") + y << QStringLiteral(", V.name")
         << QStringLiteral(", V.depth") << QStringLiteral(", V.value") << QStringLiteral(" FROM ")
         << QStringLiteral("logs as L, ") << QStringLiteral("logvalues as V ") << QStringLiteral(" WHERE ")
         << QStringLiteral("L.logfileid = :logfileid");
    SQLParams.push_back(
        {QStringLiteral("logfileid"), NbSettings().IDList().isEmpty() ? QString() : NbSettings().IDList().first()});
    QStringList names;
    // Each series name is bound and not written into the text, so quotes in a name do no harm. Two
    // series give "V.name IN (:S0, :S1)".
    for (int i = 0; i < ASeries.size(); ++i) {
        names << QStringLiteral(":S%1").arg(i);
        SQLParams.push_back({QStringLiteral("S%1").arg(i), ASeries[i]});
    }
    ASQL << QStringLiteral(" AND V.name IN (") + names.join(QStringLiteral(", ")) + QLatin1Char(')')
         << QStringLiteral(" AND L.id= V.logid");
    QStringList band;
    SQLAddExtentCondition(ASource, band, E.MinX(), E.MaxX(), E.MinY(), E.MaxY(), QStringLiteral("L.") + x,
                          QStringLiteral("L.") + y, QStringLiteral("   "));
    if (!band.isEmpty())
        ASQL << QStringLiteral(" AND ") << band;
    ASQL << QStringLiteral(" ORDER BY ") << QStringLiteral("lgName, V.name, V.depth");
    LogSQL(ASQL, QStringLiteral("Logs_PointData"));
}

void TekKvDatasetLogs::GenerateSQL_FirstRow(const TekKvSource *ASource, QStringList &ASQL, const TekTabularNames &N)
{
    SQLParams.clear();
    if (!ASource)
        return;
    const ST t = ASource->GetSourceType();
    ASQL.clear();
    // Asks for a single row in the dialect of the source: TOP 1, First 1, or for Oracle a ROWNUM
    // condition after the table.
    if (InT(t, {ST::stAccess, ST::stODBC, ST::stNbAccess, ST::stNbMSSQL, ST::stMSSQL, ST::stCSV, ST::stGeoSoft,
                ST::stLasFile, ST::stASCIIFile}))
        ASQL << QStringLiteral("SELECT TOP 1 ");
    else if (InT(t, {ST::stFirebird, ST::stNbFirebird}))
        ASQL << QStringLiteral("SELECT First 1 ");
    else
        ASQL << QStringLiteral("SELECT ");
    // A star already includes the coordinate columns. With a field list they are put in front of
    // it, and empty names are left out so that no double comma appears.
    if (N.Fields.trimmed().isEmpty() || N.Fields.trimmed() == QLatin1String("*")) {
        ASQL << QStringLiteral("  *");
    } else {
        QString line = QStringLiteral("  ") + N.X + QStringLiteral(", ") + N.Y;
        for (const QString &f : {N.Z, N.ID, N.Fields})
            if (!f.isEmpty())
                line += QStringLiteral(", ") + f;
        ASQL << line;
    }
    ASQL << QStringLiteral("FROM") << QStringLiteral("  ") + SQLQuoteFieldList(ASource, N.From);
    // The statement has no other condition, so this line can open the WHERE clause itself. It must
    // come after FROM.
    if (InT(t, {ST::stOracle, ST::stNbOracle}))
        ASQL << QStringLiteral("WHERE ROWNUM = 1");
    LogSQL(ASQL, QStringLiteral("Logs_FirstRow"));
}

// ---------------------------------------------------------------- running

QVariantMap TekKvDatasetLogs::PortalBind() const
{
    // Collects the values shared by the portal's named statements. It throws when no log file is
    // chosen, so callers run it inside their try block.
    const TekKvDatasetNbPortalSettings &nb = NbSettings();
    if (nb.IDList().isEmpty())
        throw ESourceError(QStringLiteral("The dataset names no portal log file"));
    const TqmExtent &e = GetExtent();
    // An extent without width or height means no limit. The bounds then become plus and minus
    // 1e300, which real coordinates never reach, so the statement needs no second form. A real box
    // is widened to whole numbers, 100.4 to 200.2 becoming 100 to 201.
    const bool box = e.Width() > 0 && e.Height() > 0;
    return QVariantMap{{QStringLiteral("id"), nb.IDList().first()},
                       {QStringLiteral("portalcoords"), nb.CoordMode == TNbCoordMode::cmPortal},
                       {QStringLiteral("minx"), box ? std::floor(e.MinX()) : -1e300},
                       {QStringLiteral("maxx"), box ? std::ceil(e.MaxX()) : 1e300},
                       {QStringLiteral("miny"), box ? std::floor(e.MinY()) : -1e300},
                       {QStringLiteral("maxy"), box ? std::ceil(e.MaxY()) : 1e300}};
}

// Runs the lines with the current SQLParams, so it belongs directly after the builder that made
// them. Sources that accept only named statements cause an exception and not a silent empty
// result.
std::unique_ptr<TSqlQuery> TekKvDatasetLogs::RunLines(TekKvSource *ASource, const QStringList &ASQL)
{
    // The cloud data service runs only its named statements.
    if (IsCloudGerda(ASource)
        || (dynamic_cast<TekKvSourceNimbora *>(ASource) && ASource->GetSourceType() == ST::stNbPostGreSQL))
        throw ESourceError(QStringLiteral("Source %1: the cloud data service runs only the statements it knows; this "
                                          "read of the logs has none.")
                               .arg(ASource->SourceName()));
    return OpenSourceLines(ASource, ASQL, SQLParams);
}

// True only for a portal source that holds a GERDA database. A null source gives false, because
// the cast of a null pointer is null.
bool TekKvDatasetLogs::IsCloudGerda(const TekKvSource *ASource)
{
    // GERDA databases of the portal go through its web interface instead.
    return dynamic_cast<const TekKvSourceNimbora *>(ASource)
           && LogsIn(ASource->SourceSubType(),
                     {SST::sstNbAccessGerda, SST::sstNbFirebirdGerda, SST::sstNbMSSQLGerda, SST::sstNbOracleGerda});
}

// Callers prepare both forms of the same query. A cloud source uses the statement name with ABind
// and ignores the SQL lines, and any other source uses the lines with SQLParams. Both forms must
// select the same rows and column names, since the callers read them alike.
std::unique_ptr<TDataSet> TekKvDatasetLogs::RunGerda(TekKvSource *ASource, const QStringList &ASQL,
                                                     const QString &AStatement, const QVariantMap &ABind)
{
    auto *cloud = IsCloudGerda(ASource) ? dynamic_cast<TekKvSourceNimbora *>(ASource) : nullptr;
    if (!cloud)
        return RunLines(ASource, ASQL);
    std::unique_ptr<TDataSet> rows = cloud->RunStatement(AStatement, ABind);
    // A missing result becomes an exception here, so that a failed cloud read is reported and not
    // mistaken for a log without rows.
    if (!rows)
        throw ESourceError(
            QStringLiteral("Source %1: the cloud data service prepared no rows").arg(ASource->SourceName()));
    return rows;
}

// The values sent with the named GERDA statements have no place for a free condition, so the
// user's own condition is checked before any query is run.
void TekKvDatasetLogs::CheckCloudWhere(const TekKvSource *ASource, const QString &AWhere)
{
    if (IsCloudGerda(ASource))
        TekKvSourceNimbora::RefuseOwnCondition(ASource, AWhere);
}

namespace {
// Dataset numbers as one bound list.
QVariantList LogsDatasetList(const QStringList &ADatasets)
{
    QVariantList l;
    for (const QString &d : ADatasets)
        l << DatasetValue(d);
    return l;
}
// The values of the service's log value statement for one batch of datasets.
QVariantMap LogsCloudValuesBind(const QStringList &ABatch, const QString &ALogType, const QString &ALogName, int ALimit)
{
    // Type and name go out as they were given, while the local statement binds them in upper case.
    // An empty name is passed on as well and stands for no chosen curve.
    return {{QStringLiteral("datasets"), LogsDatasetList(ABatch)},
            {QStringLiteral("logtype"), ALogType},
            {QStringLiteral("logname"), ALogName},
            {QStringLiteral("limit"), ALimit}};
}
} // namespace

// Tells the user why the borehole positions cannot be read. It checks that the source is known and
// online but does not open it; GetJupiterQuery does that.
bool TekKvDatasetLogs::CheckJupiterSource(const QString &AName)
{
    TekKvSource *s = SourceNamed(AName);
    if (!s) {
        AskUser(QStringLiteral("Jupiter database used by logs dataset is invalid: ") + DatasetName(),
                TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return false;
    }
    if (!s->GetOnLine()) {
        AskUser(QStringLiteral("Jupiter database used by logs dataset is offline: ") + DatasetName()
                    + QStringLiteral("\rJupiter database offline: ") + s->GetSource(),
                TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return false;
    }
    return true;
}

// Reads number, elevation and position of the boreholes in the extent. Null means that the source
// is unknown or would not open, while a failing query throws.
std::unique_ptr<TDataSet> TekKvDatasetLogs::GetJupiterQuery(const QString &AName, const TqmExtent &AExtent)
{
    TekKvSource *s = SourceNamed(AName);
    if (!LogsOpenSource(s))
        return nullptr;
    // Both conditions must hold for the named statement. A portal source with another subtype goes
    // on to the SQL text below.
    if (auto *cloud = dynamic_cast<TekKvSourceNimbora *>(s);
        cloud
        && LogsIn(s->SourceSubType(), {SST::sstNbAccessJupiter, SST::sstNbFirebirdJupiter, SST::sstNbMSSQLJupiter,
                                       SST::sstNbOracleJupiter})) {
        // The whole-number bounds of the local statement.
        std::unique_ptr<TDataSet> rows = cloud->RunStatement(QStringLiteral("Jupiter.Boreholes"),
                                                             {{QStringLiteral("minx"), std::floor(AExtent.MinX())},
                                                              {QStringLiteral("maxx"), std::ceil(AExtent.MaxX())},
                                                              {QStringLiteral("miny"), std::floor(AExtent.MinY())},
                                                              {QStringLiteral("maxy"), std::ceil(AExtent.MaxY())}});
        if (!rows)
            throw ESourceError(QStringLiteral("Source %1: the cloud data service prepared no rows").arg(AName));
        return rows;
    }
    QStringList sql;
    GenerateSQL_Jupiter(s, sql, AExtent);
    return RunLines(s, sql);
}

// Splits the datasets over several statements, since databases limit the length of an IN list or
// the number of parameters. With a batch size of 2, five datasets would give calls with 2, 2 and
// 1. The order is kept.
template <typename F> void TekKvDatasetLogs::ForEachBatch(const QStringList &ADatasets, F AOne)
{
    // An empty list still gives one call, with dataset 0, so the callers' statements stay complete
    // and simply find no rows.
    if (ADatasets.isEmpty()) {
        AOne(QStringList{QStringLiteral("0")});
        return;
    }
    for (int i = 0; i < ADatasets.size(); i += DatasetsPerStatement)
        AOne(ADatasets.mid(i, DatasetsPerStatement));
}

// Joins two databases in memory: the borehole numbers inside the extent from one, and the log
// heads from the other. Gives the dataset numbers whose borehole is in the extent. The list is
// empty when the positions cannot be read.
QStringList TekKvDatasetLogs::GetGerdaDatasetList(TekKvSource *AGerda, const QString &AJupiterSourceName,
                                                  const TqmExtent &AExtent)
{
    QStringList result;
    if (!CheckJupiterSource(AJupiterSourceName))
        return result;
    std::unique_ptr<TDataSet> jup = GetJupiterQuery(AJupiterSourceName, AExtent);
    if (!jup)
        return result;
    std::unordered_set<QString> boreholes;
    const int ib = jup->FindFieldIndex(QStringLiteral("BOREHOLENO"));
    for (jup->First(); !jup->Eof(); jup->Next())
        if (!jup->IsNull(ib))
            boreholes.insert(jup->AsString(ib).trimmed().toUpper());
    // The boreholes are no longer needed once their numbers are collected, so the rows are
    // released before the next query starts.
    jup.reset();
    QStringList sql;
    GenerateSQL_GerdaDatasets(AGerda, sql);
    std::unique_ptr<TDataSet> heads = RunGerda(AGerda, sql, QStringLiteral("Gerda.LogHeads"), {});
    if (!heads)
        return result;
    const int hd = heads->FindFieldIndex(QStringLiteral("DATASET"));
    const int hb = heads->FindFieldIndex(QStringLiteral("BOREHOLENO"));
    for (heads->First(); !heads->Eof(); heads->Next())
        if (!heads->IsNull(hb) && boreholes.count(heads->AsString(hb).trimmed().toUpper()))
            result << heads->AsString(hd).trimmed();
    return result;
}

// ---------------------------------------------------------------- reading

std::unique_ptr<TDataSet> TekKvDatasetLogs::GetData_Gerda(const TqmExtent &AExtent, const QString &ALogType,
                                                          const QString &ALogName, const QString &AJupiterSourceName,
                                                          const QString &AWhere)
{
    // Builds one table with a position and an elevation in each row, which the database itself
    // cannot deliver. It reads the positions, then the samples in batches, sorts them if needed
    // and writes them out log by log. Null means that there is nothing to show or that an error
    // was already reported.
    if (ALogType.isEmpty() || !CheckJupiterSource(AJupiterSourceName))
        return nullptr;
    TekKvSource *src = GetSource();
    if (!LogsOpenSource(src))
        return nullptr;
    // The limit must be stored before the statement is built, because GenerateSQL_Gerda takes it
    // from this field.
    FSrcMaxLimit = src->SrcMaxLimit();
    FSrcMaxLimited = false;
    if (!IsGerdaStatementType(src->GetSourceType()))
        return nullptr;
    try {
        // Stands inside the try block so that a refused condition reaches the user as a normal
        // read error, before any query has run.
        CheckCloudWhere(src, AWhere);
        // The borehole positions, looked up by trimmed number (case ignored;
        // the first row of a number decides).
        std::unique_ptr<TDataSet> jup = GetJupiterQuery(AJupiterSourceName, AExtent);
        if (!jup)
            return nullptr;
        // Usable is false for a borehole whose row lacks a coordinate or its elevation. Keeping it
        // marks the number as decided, so a later row with the same number does not take its
        // place.
        struct TPos
        {
            bool Usable;
            double X, Y, Elevation;
        };
        std::unordered_map<QString, TPos> positions;
        {
            const int ib = jup->FindFieldIndex(QStringLiteral("BOREHOLENO"));
            const int ix = jup->FindFieldIndex(QStringLiteral("XUTM"));
            const int iy = jup->FindFieldIndex(QStringLiteral("YUTM"));
            const int ie = jup->FindFieldIndex(QStringLiteral("ELEVATION"));
            for (jup->First(); !jup->Eof(); jup->Next()) {
                if (jup->IsNull(ib))
                    continue;
                const QString key = jup->AsString(ib).trimmed().toUpper();
                if (positions.count(key))
                    continue;
                const bool usable = !jup->IsNull(ix) && !jup->IsNull(iy) && !jup->IsNull(ie);
                positions[key] = {usable, usable ? jup->AsFloat(ix) : 0.0, usable ? jup->AsFloat(iy) : 0.0,
                                  usable ? jup->AsFloat(ie) : 0.0};
            }
        }
        const QStringList datasets = GetGerdaDatasetList(src, AJupiterSourceName, AExtent);
        // The samples are copied out of the query results, because rows from different batches may
        // have to be sorted together after their queries are gone.
        struct TSample
        {
            QString Borehole, Dataset;
            qint64 Curve;
            double Depth;
            bool ValueNull;
            double Value;
        };
        std::vector<TSample> samples;
        int batches = 0;
        ForEachBatch(datasets, [&](const QStringList &ABatch) {
            QStringList sql;
            GenerateSQL_Gerda(src, sql, ALogType, ALogName, ABatch, AWhere);
            std::unique_ptr<TDataSet> q = RunGerda(src, sql, QStringLiteral("Gerda.LogValues"),
                                                   LogsCloudValuesBind(ABatch, ALogType, ALogName, FSrcMaxLimit));
            ++batches;
            if (!q)
                return;
            const int ib = q->FindFieldIndex(QStringLiteral("BOREHOLENO"));
            const int id = q->FindFieldIndex(QStringLiteral("DATASET"));
            const int ic = q->FindFieldIndex(QStringLiteral("CURVENO"));
            const int ip = q->FindFieldIndex(QStringLiteral("DEPTH"));
            const int iv = q->FindFieldIndex(QStringLiteral("VALUE"));
            for (q->First(); !q->Eof(); q->Next()) {
                if (q->IsNull(ib))
                    continue;
                // A missing curve number or depth becomes 0. A missing value is remembered as
                // missing, so that the output cell stays empty and does not show 0.
                samples.push_back({q->AsString(ib), q->AsString(id), q->IsNull(ic) ? 0 : q->AsLargeInt(ic),
                                   q->IsNull(ip) ? 0.0 : q->AsFloat(ip), q->IsNull(iv),
                                   q->IsNull(iv) ? 0.0 : q->AsFloat(iv)});
            }
        });
        if (samples.empty())
            return nullptr;
        // A single batch arrives sorted by its statement. With several, each is sorted only in
        // itself and one borehole may be spread over them, so its rows must be brought together or
        // it would be split into several logs.
        if (batches > 1)
            std::stable_sort(samples.begin(), samples.end(), [](const TSample &a, const TSample &b) {
                if (a.Borehole != b.Borehole)
                    return a.Borehole < b.Borehole;
                // Dataset numbers are compared as numbers, so 9 comes before 10; as text the order
                // would be the other way round.
                if (a.Dataset != b.Dataset)
                    return DatasetValue(a.Dataset).toLongLong() < DatasetValue(b.Dataset).toLongLong();
                if (a.Curve != b.Curve)
                    return a.Curve < b.Curve;
                return a.Depth < b.Depth;
            });
        auto out = std::make_unique<TClientDataSet>();
        // Type GAMMA and name CPS give the column GAMMA_CPS. GetFieldNames builds the same name,
        // so the two must be changed together.
        const QString valueName = ALogType + QLatin1Char('_') + ALogName;
        out->AddFieldDef(QStringLiteral("BOREHOLENO"), TFieldType::ftString, 40);
        out->AddFieldDef(QStringLiteral("DATASET"), TFieldType::ftString, 40);
        out->AddFieldDef(QStringLiteral("X"), TFieldType::ftFloat);
        out->AddFieldDef(QStringLiteral("Y"), TFieldType::ftFloat);
        out->AddFieldDef(QStringLiteral("Z"), TFieldType::ftFloat);
        out->AddFieldDef(valueName, TFieldType::ftFloat);
        out->CreateDataSet();
        // Writes by column position, 0 to 5, so the order of the field definitions above must not
        // change on its own.
        auto add = [&](const TSample &s, const TPos &p, double z) {
            out->Append();
            out->SetAsString(0, s.Borehole);
            out->SetAsString(1, s.Dataset);
            out->SetAsFloat(2, p.X);
            out->SetAsFloat(3, p.Y);
            out->SetAsFloat(4, z);
            // The cell is simply not written when the value is missing, which leaves it null.
            if (!s.ValueNull)
                out->SetAsFloat(5, s.Value);
            out->Post();
        };
        // A log is one borehole's rows (its datasets continue it), and one
        // curve of it when no name was chosen (all curves of the type are
        // read then). Each log starts at the ground with its first value.
        QString lastBorehole;
        qint64 lastCurve = 0;
        bool first = true;
        const TPos *found = nullptr;
        for (const TSample &s : samples) {
            // With elevation 25, a first sample at depth 3 with value 7 gives two rows, 7 at 25
            // and 7 at 22. A next sample at depth 5 adds one row at 20.
            if (first || s.Borehole != lastBorehole || (ALogName.isEmpty() && s.Curve != lastCurve)) {
                const auto it = positions.find(s.Borehole.trimmed().toUpper());
                // A borehole that is unknown or not usable leaves this null, and its samples are
                // skipped until the next log starts. The pointer stays valid because the map is no
                // longer changed.
                found = it != positions.end() && it->second.Usable ? &it->second : nullptr;
                if (found)
                    add(s, *found, found->Elevation);
                lastBorehole = s.Borehole;
                lastCurve = s.Curve;
                first = false;
            }
            if (found)
                add(s, *found, found->Elevation - s.Depth);
        }
        out->First();
        return out;
    } catch (const std::exception &ex) {
        // The error is shown here and only this log is lost; GetData goes on with the next one of
        // its list.
        ShowGetDataError(src, LogsErrorText(ex));
        return nullptr;
    }
}

// Reads the rows of all chosen logs. The list is empty when the source does not open or no series
// is chosen, and null when a tabular or portal read failed, so callers have to test for both.
// APortalUsedSeries matters only to the portal source.
std::unique_ptr<TekDataSetList> TekKvDatasetLogs::GetData(const QStringList *APortalUsedSeries)
{
    auto list = std::make_unique<TekDataSetList>();
    TekKvSource *src = GetSource();
    if (!LogsOpenSource(src))
        return list;
    FSrcMaxLimit = src->SrcMaxLimit();
    FSrcMaxLimited = false;
    const SST s = src->SourceSubType();
    // Remembers whether counts are due, because the flag itself is changed further down before the
    // counts are made.
    const bool due = MetaDataMustUpdate();
    if (IsTabularAdo(s) || IsTabularDbx(s)) {
        // The tabular read reports its own errors; its metadata are the logs'.
        SetMetaDataMustUpdate(false);
        std::unique_ptr<TSqlQuery> q = TekKvDatasetTabular::GetData(false);
        // The flag is put back before the result is tested. A failed read therefore leaves the
        // counts due, and the next read tries again.
        SetMetaDataMustUpdate(due);
        if (!q)
            return nullptr;
        list->push_back(std::move(q));
        if (due) {
            UpdateLogCounts(*list);
            try {
                // Only the coordinate columns, the table and the condition are needed to find the
                // extent, so the other names stay empty.
                const TekTabularNames n = ResolveNames(
                    src, {FieldNameX, FieldNameY, QString(), QString(), QString(), QString(), From, SQLWhere});
                UpdateExtentSource(src, GenerateSQL_MinMaxXY(src, n));
            } catch (const std::exception &ex) {
                ShowGetDataError(src, LogsErrorText(ex));
                return nullptr;
            }
        }
    } else if (IsGerdaSub(s)) {
        // One entry per log that gave rows. Logs without data are left out, so a position in the
        // list need not be the position in FGerdaLogInfos.
        for (int i = 0; i < FGerdaLogInfos.Count(); ++i) {
            const TekGerdaLogInfo *info = FGerdaLogInfos.Items(i);
            if (std::unique_ptr<TDataSet> d =
                    GetData_Gerda(GetExtent(), info->LogType, info->LogName, JupiterSourceName, SQLWhere))
                list->push_back(std::move(d));
        }
        if (due) {
            UpdateLogCounts(*list);
            // The positions come from the other database, so no extent is worked out for this
            // source and an earlier one is dropped.
            ExtentSource() = TqmExtent();
        }
    } else if (s == SST::sstNbPostGreSQL) {
        if (!APortalUsedSeries || APortalUsedSeries->isEmpty())
            return list; // no series chosen: nothing to read
        try {
            if (auto *cloud = dynamic_cast<TekKvSourceNimbora *>(src)) {
                // The service's statement, the series bound as one JSON array.
                QVariantMap bind = PortalBind();
                // All series travel in a single value, for example ["Gamma","Res"], so the number
                // of values stays the same for any choice.
                bind.insert(
                    QStringLiteral("names"),
                    QString::fromUtf8(
                        QJsonDocument(QJsonArray::fromStringList(*APortalUsedSeries)).toJson(QJsonDocument::Compact)));
                bind.insert(QStringLiteral("limit"), FSrcMaxLimit);
                if (std::unique_ptr<TDataSet> d = cloud->RunStatement(QStringLiteral("Portal.LogValues"), bind))
                    list->push_back(std::move(d));
            } else {
                QStringList sql;
                GenerateSQL_Portal(src, sql, GetExtent(), *APortalUsedSeries);
                if (std::unique_ptr<TSqlQuery> q = RunLines(src, sql))
                    list->push_back(std::move(q));
            }
        } catch (const std::exception &ex) {
            ShowGetDataError(src, LogsErrorText(ex));
            return nullptr;
        }
        if (due)
            UpdateLogCounts(*list);
    }
    return list;
}

// ---------------------------------------------------------------- positions and counts

void TekKvDatasetLogs::AddDatasetPoints(TDataSet *AData, TqmCoords &ACoords) const
{
    // A null dataset adds nothing, so callers can pass the result of a failed read without a test
    // of their own.
    if (!AData)
        return;
    kv::TWaitCursor wait;
    const TekKvSource *src = GetSource();
    QString idName = FieldNameID, xName = FieldNameX, yName = FieldNameY;
    if (src && IsGerdaSub(src->SourceSubType())) {
        // The rows this dataset builds for the geophysics database.
        idName = QStringLiteral("BOREHOLENO");
        xName = QStringLiteral("X");
        yName = QStringLiteral("Y");
    } else if (src && src->GetSourceType() == ST::stNbPostGreSQL) {
        xName = NbSettings().X_Field();
        yName = NbSettings().Y_Field();
        // The statement with values calls the log lgName, and the one with positions only calls it
        // name. The column that is present tells which rows these are.
        idName = Field(AData, QStringLiteral("lgName")) >= 0 ? QStringLiteral("lgName") : QStringLiteral("name");
    }
    const int ii = Field(AData, idName), ix = Field(AData, xName), iy = Field(AData, yName);
    if (ix < 0 || iy < 0)
        return;
    // Starting from the points already collected lets several datasets share one list: a borehole
    // with three log types still gives one point. Case is ignored.
    std::unordered_set<QString> seen;
    for (int i = 0; i < ACoords.Count(); ++i)
        seen.insert(ACoords[i]->IDStr().toUpper());
    AData->DisableControls();
    for (AData->First(); !AData->Eof(); AData->Next()) {
        // Rows without a position are passed over before their number is marked as seen, so a
        // later row of the same borehole can still supply the point.
        if (AData->IsNull(ix) || AData->IsNull(iy))
            continue;
        // Rows without an identifier share the empty one, so together they give at most one point.
        const QString id = ii >= 0 && !AData->IsNull(ii) ? AData->AsString(ii) : QString();
        if (!seen.insert(id.toUpper()).second)
            continue;
        ACoords.AddNew(AData->AsFloat(ix), AData->AsFloat(iy), 0.0, id);
    }
    AData->EnableControls();
    // Leaves the dataset at its first row again, because the same rows are handed on to the caller
    // afterwards.
    AData->First();
}

// Sets the record count, log count and preview from rows already read. The list must hold no null
// entries, since each one is used without a test.
void TekKvDatasetLogs::UpdateLogCounts(const TekDataSetList &AList)
{
    kv::TWaitCursor wait;
    ClearPreviewBitmap();
    // Marks the counts as done, so that the next GetData does not make them again.
    SetMetaDataMustUpdate(false);
    qint64 records = 0;
    TqmCoords coords;
    for (const auto &d : AList) {
        records += d->RecordCount();
        AddDatasetPoints(d.get(), coords);
    }
    SetRecordCount(int(records));
    DrawPreviewPoints(&coords, GetExtent());
    // Reaching the limit exactly is taken as a sign that rows were cut off. With a limit of 1000,
    // a count of 1000 sets the flag and 999 does not; a limit of 0 never does. The record count
    // must be set before this line.
    FSrcMaxLimited = FSrcMaxLimit > 0 && RecordCount() == FSrcMaxLimit;
    FLogCount = coords.Count();
}

// Lists number and position of the boreholes that have the given log. It needs both type and name,
// while GetData_Gerda also accepts an empty name. The source must be open already; GetData_Points
// and UpdateMetaData see to that.
std::unique_ptr<TDataSet> TekKvDatasetLogs::GetPointDatasetGerda(TekKvSource *ASource, const QString &AWhere,
                                                                 const QString &ALogType, const QString &ALogName,
                                                                 const QString &AJupiterSourceName,
                                                                 const TqmExtent &AExtent)
{
    if (ALogType.isEmpty() || ALogName.isEmpty() || !CheckJupiterSource(AJupiterSourceName))
        return nullptr;
    try {
        CheckCloudWhere(ASource, AWhere);
        const QStringList datasets = GetGerdaDatasetList(ASource, AJupiterSourceName, AExtent);
        // GERDA boreholes with blanks removed (compared with case).
        std::unordered_set<QString> gerda;
        ForEachBatch(datasets, [&](const QStringList &ABatch) {
            QStringList sql;
            GenerateSQL_PointData(ASource, sql, AWhere, ALogType, ALogName, ABatch);
            std::unique_ptr<TDataSet> q = RunGerda(ASource, sql, QStringLiteral("Gerda.LogBoreholes"),
                                                   {{QStringLiteral("datasets"), LogsDatasetList(ABatch)},
                                                    {QStringLiteral("logtype"), ALogType},
                                                    {QStringLiteral("logname"), ALogName}});
            if (!q)
                return;
            for (q->First(); !q->Eof(); q->Next())
                if (!q->IsNull(0))
                    gerda.insert(NoBlanks(q->AsString(0)));
        });
        // The positions are read once more, because GetGerdaDatasetList returns only dataset
        // numbers and not the boreholes it looked at.
        std::unique_ptr<TDataSet> jup = GetJupiterQuery(AJupiterSourceName, AExtent);
        auto out = std::make_unique<TClientDataSet>();
        out->AddFieldDef(QStringLiteral("BOREHOLENO"), TFieldType::ftString, 40);
        out->AddFieldDef(QStringLiteral("X"), TFieldType::ftFloat);
        out->AddFieldDef(QStringLiteral("Y"), TFieldType::ftFloat);
        out->CreateDataSet();
        // Without positions the result is an empty table, not null, so callers see no boreholes
        // and no error.
        if (jup) {
            const int ib = jup->FindFieldIndex(QStringLiteral("BOREHOLENO"));
            const int ix = jup->FindFieldIndex(QStringLiteral("XUTM"));
            const int iy = jup->FindFieldIndex(QStringLiteral("YUTM"));
            for (jup->First(); !jup->Eof(); jup->Next()) {
                if (jup->IsNull(ib) || !gerda.count(NoBlanks(jup->AsString(ib))))
                    continue;
                out->Append();
                out->SetAsString(0, jup->AsString(ib));
                // A missing coordinate stays null and does not become 0, so AddDatasetPoints can
                // leave the borehole out.
                if (!jup->IsNull(ix))
                    out->SetAsFloat(1, jup->AsFloat(ix));
                if (!jup->IsNull(iy))
                    out->SetAsFloat(2, jup->AsFloat(iy));
                out->Post();
            }
        }
        out->First();
        return out;
    } catch (const std::exception &ex) {
        ShowGetDataError(ASource, LogsErrorText(ex));
        return nullptr;
    }
}

// Reduces a full read of the table to about one row per log, so it costs as much as GetData
// itself. The output columns have the configured names without table prefix or quotes, which is
// how AddDatasetPoints looks them up.
std::unique_ptr<TDataSet> TekKvDatasetLogs::GetPointDatasetTabular()
{
    std::unique_ptr<TekDataSetList> list = GetData(nullptr);
    if (!list)
        return nullptr;
    auto out = std::make_unique<TClientDataSet>();
    const QString id = FieldNameID.isEmpty() ? QStringLiteral("ID") : LogsBareName(FieldNameID);
    out->AddFieldDef(id, TFieldType::ftString, 80);
    out->AddFieldDef(LogsBareName(FieldNameX), TFieldType::ftFloat);
    out->AddFieldDef(LogsBareName(FieldNameY), TFieldType::ftFloat);
    out->CreateDataSet();
    for (const auto &d : *list) {
        const int ii = Field(d.get(), FieldNameID), ix = Field(d.get(), FieldNameX), iy = Field(d.get(), FieldNameY);
        if (ix < 0 || iy < 0)
            continue;
        QString previous;
        // The flag is needed because a first row without an identifier would equal the empty start
        // value and be skipped.
        bool first = true;
        for (d->First(); !d->Eof(); d->Next()) {
            const QString k = ii >= 0 && !d->IsNull(ii) ? d->AsString(ii) : QString();
            // Only neighbouring rows are compared: A, A, B, A gives A, B, A. The remaining repeats
            // fall away in AddDatasetPoints.
            if (!first && k == previous)
                continue;
            first = false;
            previous = k;
            out->Append();
            out->SetAsString(0, k);
            if (!d->IsNull(ix))
                out->SetAsFloat(1, d->AsFloat(ix));
            if (!d->IsNull(iy))
                out->SetAsFloat(2, d->AsFloat(iy));
            out->Post();
        }
    }
    out->First();
    return out;
}

// Gives one point per borehole for the map. Null means that the source did not open, that no logs
// are chosen, that the tabular read failed or that the kind of source is not handled here.
std::unique_ptr<TqmCoords> TekKvDatasetLogs::GetData_Points()
{
    TekKvSource *src = GetSource();
    if (!LogsOpenSource(src))
        return nullptr;
    const SST s = src->SourceSubType();
    if (IsTabularAdo(s) || IsTabularDbx(s)) {
        std::unique_ptr<TDataSet> d = GetPointDatasetTabular();
        if (!d)
            return nullptr;
        auto coords = std::make_unique<TqmCoords>();
        AddDatasetPoints(d.get(), *coords);
        return coords;
    }
    if (IsGerdaSub(s)) {
        if (FGerdaLogInfos.Count() == 0)
            return nullptr;
        auto coords = std::make_unique<TqmCoords>();
        for (int i = 0; i < FGerdaLogInfos.Count(); ++i) {
            const TekGerdaLogInfo *info = FGerdaLogInfos.Items(i);
            std::unique_ptr<TDataSet> d =
                GetPointDatasetGerda(src, SQLWhere, info->LogType, info->LogName, JupiterSourceName, GetExtent());
            // The points of all log types gather in one list, so a borehole that has several of
            // them appears once.
            AddDatasetPoints(d.get(), *coords);
        }
        return coords;
    }
    if (s == SST::sstNbPostGreSQL) {
        auto coords = std::make_unique<TqmCoords>();
        try {
            FSrcMaxLimit = src->SrcMaxLimit();
            FSrcMaxLimited = false;
            if (auto *cloud = dynamic_cast<TekKvSourceNimbora *>(src)) {
                const std::unique_ptr<TDataSet> d =
                    cloud->RunStatement(QStringLiteral("Portal.LogPositions"), PortalBind());
                AddDatasetPoints(d.get(), *coords);
            } else {
                QStringList sql;
                GenerateSQL_Portal(src, sql, GetExtent());
                std::unique_ptr<TSqlQuery> q = RunLines(src, sql);
                AddDatasetPoints(q.get(), *coords);
            }
        } catch (const std::exception &ex) {
            // The error is shown, and the points found so far, possibly none, are still returned.
            ShowGetDataError(src, LogsErrorText(ex));
        }
        return coords;
    }
    return nullptr;
}

void TekKvDatasetLogs::UpdateMetaData()
{
    // Set to 0 at the start, so that a source that cannot be opened does not keep showing an old
    // count.
    FLogCount = 0;
    kv::TWaitCursor wait;
    TekKvSource *src = GetSource();
    if (!src)
        return;
    if (!LogsOpenSource(src)) {
        AskUser(QStringLiteral("Error opening data source: ") + DatasetName() + QStringLiteral(". Source: ")
                    + src->GetSource()
                    + QStringLiteral("\r. Please check that data path, type and settings are correct. "),
                TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return;
    }
    TekDataSetList list;
    const SST s = src->SourceSubType();
    if (IsTabularAdo(s) || IsTabularDbx(s)) {
        // Null results are not added, because UpdateLogCounts uses each entry without a test.
        if (std::unique_ptr<TDataSet> d = GetPointDatasetTabular())
            list.push_back(std::move(d));
    } else if (IsGerdaSub(s)) {
        for (int i = 0; i < FGerdaLogInfos.Count(); ++i) {
            const TekGerdaLogInfo *info = FGerdaLogInfos.Items(i);
            if (std::unique_ptr<TDataSet> d =
                    GetPointDatasetGerda(src, SQLWhere, info->LogType, info->LogName, JupiterSourceName, GetExtent()))
                list.push_back(std::move(d));
        }
    }
    UpdateLogCounts(list);
    // Saved last, after the new counts are in place.
    SaveCache();
}

// ---------------------------------------------------------------- fields, ranges, lists

std::unique_ptr<TekDataSetList> TekKvDatasetLogs::GetData_FirstRow()
{
    auto list = std::make_unique<TekDataSetList>();
    TekKvSource *src = GetSource();
    UpdateFromFileSource(src);
    if (!LogsOpenSource(src))
        return list;
    const SST s = src->SourceSubType();
    // Only tabular sources have user-defined columns to discover. Others get an empty list, which
    // is not an error, while null means a failed read.
    if (!IsTabularAdo(s) && !IsTabularDbx(s))
        return list;
    try {
        const TekTabularNames n =
            ResolveNames(src, {FieldNameX, FieldNameY, FieldNameZ, FieldNameID, QString(), Fields, From, QString()});
        QStringList sql;
        GenerateSQL_FirstRow(src, sql, n);
        if (std::unique_ptr<TSqlQuery> q = RunLines(src, sql))
            list->push_back(std::move(q));
    } catch (const std::exception &ex) {
        ShowGetDataError(src, LogsErrorText(ex));
        return nullptr;
    }
    return list;
}

// Adds to AStrings without clearing it, so the caller decides whether to start empty. Tabular
// sources need one row read to learn their columns; GERDA names follow from the chosen logs alone.
void TekKvDatasetLogs::GetFieldNames(QStringList &AStrings, const TFieldTypeSet &AFieldTypes)
{
    TekKvSource *src = GetSource();
    if (!src)
        return;
    const SST s = src->SourceSubType();
    if (IsTabularAdo(s) || IsTabularDbx(s)) {
        std::unique_ptr<TekDataSetList> rows = GetData_FirstRow();
        if (!rows)
            return;
        for (const auto &d : *rows) {
            // For LAS files the type filter is not applied, and names already in the list are not
            // added twice.
            if (s == SST::sstLasFile_ASCII) {
                QStringList names;
                GetDataSetFieldNames(d.get(), names);
                for (const QString &n : names)
                    if (!AStrings.contains(n))
                        AStrings << n;
            } else {
                QStringList names;
                GetDataSetFieldNamesOfTypes(d.get(), names, AFieldTypes);
                AStrings << names;
                // The index column belongs to the text file source and not to the user's data, so
                // it is not offered as a field.
                if (const auto *ascii = dynamic_cast<const TekKvSourceASCII *>(src))
                    AStrings.removeAll(ascii->IndexColName());
            }
        }
    } else if (IsGerdaSub(s)) {
        for (int i = 0; i < FGerdaLogInfos.Count(); ++i)
            AStrings << FGerdaLogInfos.Items(i)->LogType + QLatin1Char('_') + FGerdaLogInfos.Items(i)->LogName;
    }
}

// Reads all rows through GetData to find the range. When it returns false, AMin and AMax keep the
// values they had.
bool TekKvDatasetLogs::GetFieldMinMax(const QString &AFieldName, double &AMin, double &AMax)
{
    std::unique_ptr<TekDataSetList> list = GetData(nullptr);
    if (!list)
        return false;
    // The start values lie far outside the data, so if they are still there at the end no number
    // was found.
    double mn = 1e100, mx = -1e100;
    for (const auto &d : *list) {
        const int f = d->FindFieldIndex(AFieldName);
        if (f < 0)
            continue;
        for (d->First(); !d->Eof(); d->Next()) {
            if (d->IsNull(f))
                continue;
            // Text that holds a number counts too: "3.5" is used and "n/a" is passed over.
            bool ok = false;
            const QVariant v = d->Value(f);
            const double x = v.toDouble(&ok);
            if (!ok)
                continue;
            mn = std::min(mn, x);
            mx = std::max(mx, x);
        }
    }
    if (mn == 1e100 || mx == -1e100)
        return false;
    AMin = mn;
    AMax = mx;
    return true;
}

void TekKvDatasetLogs::GetLogTypeList(QStringList &AStrings, const QString &AJupiterSourceName,
                                      const TqmExtent &AExtent)
{
    // The null string is the signal for types. An empty but non-null string would ask for the
    // names of a type without text.
    GetLogNameList(AStrings, AJupiterSourceName, AExtent, QString());
}

// Lists the log names of one type, or the log types when ALogType is null. Entries keep the order
// in which they are first found. The old entries are cleared only once the source is open.
void TekKvDatasetLogs::GetLogNameList(QStringList &AStrings, const QString &AJupiterSourceName,
                                      const TqmExtent &AExtent, const QString &ALogType)
{
    TekKvSource *src = GetSource();
    if (!LogsOpenSource(src))
        return;
    AStrings.clear();
    const bool types = ALogType.isNull();
    try {
        const QStringList datasets = GetGerdaDatasetList(src, AJupiterSourceName, AExtent);
        // Returning here keeps ForEachBatch from running its statement for dataset 0, which would
        // find nothing.
        if (datasets.isEmpty())
            return; // no log heads in the extent
        // Shared by all batches, because each statement removes repeats only among its own
        // datasets.
        std::set<QString> seen;
        ForEachBatch(datasets, [&](const QStringList &ABatch) {
            QStringList sql;
            QVariantMap bind{{QStringLiteral("datasets"), LogsDatasetList(ABatch)}};
            if (types) {
                GenerateSQL_GerdaLogTypes(src, sql, ABatch);
            } else {
                GenerateSQL_GerdaLogNames(src, sql, ABatch, ALogType);
                bind.insert(QStringLiteral("logtype"), ALogType);
            }
            std::unique_ptr<TDataSet> q =
                RunGerda(src, sql, types ? QStringLiteral("Gerda.LogTypes") : QStringLiteral("Gerda.LogNames"), bind);
            if (!q)
                return;
            for (q->First(); !q->Eof(); q->Next())
                if (!q->IsNull(0) && seen.insert(q->AsString(0)).second)
                    AStrings << q->AsString(0);
        });
    } catch (const std::exception &ex) {
        AskUser(QStringLiteral("Error reading data for dataset: ") + DatasetName() + QStringLiteral(". Source: ")
                    + src->GetSource() + QLatin1Char('\r') + LogsErrorText(ex),
                TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
}

// Shows the statement for the first batch only, although a read may run several. Errors are not
// caught here and pass on to the caller.
QStringList TekKvDatasetLogs::PreviewSQLLines_Gerda(const TqmExtent &AExtent, const QString &ALogType,
                                                    const QString &ALogName, const QString &AJupiterSourceName,
                                                    const QString &ASQLWhere)
{
    QStringList sql;
    TekKvSource *src = GetSource();
    if (!LogsOpenSource(src))
        return sql;
    const QStringList datasets = GetGerdaDatasetList(src, AJupiterSourceName, AExtent);
    if (IsCloudGerda(src)) {
        // The service runs its own statement with these values (for the
        // first batch of datasets), never SQL text of this program.
        CheckCloudWhere(src, ASQLWhere);
        return TekKvSourceNimbora::StatementLines(
            QStringLiteral("Gerda.LogValues"),
            LogsCloudValuesBind(datasets.mid(0, DatasetsPerStatement), ALogType, ALogName, src->SrcMaxLimit()));
    }
    GenerateSQL_Gerda(src, sql, ALogType, ALogName,
                      datasets.mid(0, DatasetsPerStatement).isEmpty() ? QStringList{QStringLiteral("0")}
                                                                      : datasets.mid(0, DatasetsPerStatement),
                      ASQLWhere);
    return sql;
}

// Checks that each log runs downwards: depths must not fall and elevations must not rise. It gives
// true without reading anything when there is no source or its subtype is not in the list below.
// The first wrong row ends the check with a message that names the log.
bool TekKvDatasetLogs::ValidateDataOrder()
{
    TekKvSource *src = GetSource();
    if (!src)
        return true;
    FSrcMaxLimit = src->SrcMaxLimit();
    FSrcMaxLimited = false;
    if (!LogsIn(src->SourceSubType(), {SST::sstAccess, SST::sstCSVCSV, SST::sstCSVTXT, SST::sstODBC,
                                       SST::sstLasFile_ASCII, SST::sstASCIIFile}))
        return true;
    try {
        UpdateFromFileSource(src);
        if (!LogsOpenSource(src))
            throw ESourceError(QStringLiteral("Source not open: ") + src->SourceName());
        const TekTabularNames n =
            ResolveNames(src, {FieldNameX, FieldNameY, FieldNameZ, FieldNameID, QString(), Fields, From, QString()});
        QStringList sql;
        GenerateSQL(src, sql, nullptr, nullptr, n);
        // Cleared after the builder has run, so RunLines binds no values to this statement.
        SQLParams.clear();
        std::unique_ptr<TSqlQuery> q = RunLines(src, sql);
        if (!q)
            throw ESourceError(QStringLiteral("Source not open: ") + src->SourceName());
        const int iz = Field(q.get(), FieldNameZ);
        const int ii = Field(q.get(), FieldNameID);
        if (iz < 0)
            throw ESourceError(QStringLiteral("Field '%1' not found").arg(FieldNameZ));
        // The largest double stands for no previous value, so the first row of a log has nothing
        // to be compared with.
        constexpr double start = std::numeric_limits<double>::max();
        QString last;
        double prev = start;
        for (q->First(); !q->Eof(); q->Next()) {
            const QString id = ii >= 0 && !q->IsNull(ii) ? q->AsString(ii) : QString();
            // A new identifier starts a new log. Only the row before is looked at, so the rows of
            // a log must follow each other to be checked as one.
            if (id != last) {
                prev = start;
                last = id;
            }
            const double z = q->AsFloat(iz);
            if (prev != start) {
                // Depths 1, 3, 2 fail at the third row because 3 is greater than 2. Equal
                // neighbours such as 2, 2 pass.
                if (ZIsDepth && prev > z) {
                    AskUser(QStringLiteral("Values for Depth must be ascending. Failed on Log: ") + id,
                            TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
                    return false;
                }
                // The reverse test for elevations: 25, 22, 23 fails at 23, which lies above the
                // row before it.
                if (!ZIsDepth && prev < z) {
                    AskUser(QStringLiteral("Values for elevation must be descending. Failed on Log: ") + id,
                            TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
                    return false;
                }
            }
            prev = z;
        }
        return true;
    } catch (const std::exception &ex) {
        // Rows that cannot be read are not in order.
        ShowGetDataError(src, LogsErrorText(ex));
        return false;
    }
}

// Must run before the manager is asked for a logs dataset. The factory makes a new object on each
// call, and its owner is whoever receives the pointer.
void RegisterLogsDatasetClass()
{
    TekKalvoraDatasetManager::RegisterDatasetClass(QStringLiteral("TekKvDatasetLogs"), TekKvDatasetType::dstLogs,
                                                   [] { return std::make_unique<TekKvDatasetLogs>(); });
}
