/*
 * Reads water analyses, joined with their samples, screens and wells, from an Access source. A
 * typical read goes through OpenAccessSource, then a method that builds the text and sets
 * SQLParams, then RunLines, which binds those parameters and opens the query. SQLParams is shared
 * by all statements, so each one must be set up directly before it is run. The main statement
 * sorts its rows by well, which lets GetWellPoints reduce them to one point per well for the
 * preview.
 */
#include "kvDatasetChem5.h"

#include "kvDatasetManager.h"

#include "dataset/kvDataSet.h"
#include "kvDateTime.h"
#include "kvSQLDialects.h"
#include "kvSourceADO.h"
#include "kvWaitCursor.h"
#include "qmTypes.h"
#include "qmXMLUtils.h"

#include <cmath>
#include <unordered_set>

using ST = TekKvSourceType;
using SST = TekKvSourceSubType;

namespace {
const QString And = QStringLiteral("    AND");
// An EKvError hands over its own message; the text of other exceptions is decoded from the local
// 8-bit encoding.
QString Chem5ErrorText(const std::exception &AError)
{
    if (const auto *k = dynamic_cast<const kv::EKvError *>(&AError))
        return k->Message();
    return QString::fromLocal8Bit(AError.what());
}
// Starts after the SELECT word so that a caller can put TOP 1 in front, and ends with WHERE, so at
// least one condition must follow.
const QStringList &SelectLines()
{
    static const QStringList l = {
        QStringLiteral("  WELLS.WELLID, WELLS.X, WELLS.Y, WELLS.Z,"),
        QStringLiteral("  SCREENS.SCREENID, SCREENS.TOP, SCREENS.BOTTOM,"),
        QStringLiteral("  WATERSAMPLES.SAMPLEID, WATERSAMPLES.DATE,"),
        QStringLiteral("  WATERANALYSES.PARAMETER, WATERANALYSES.METHOD, WATERANALYSES.ID, WATERANALYSES.VALUE, "
                       "WATERANALYSES.UNIT"),
        QStringLiteral("FROM"),
        QStringLiteral("  WELLS, SCREENS, WATERSAMPLES, WATERANALYSES"),
        QStringLiteral("WHERE")};
    return l;
}
// The conditions carry no AND; each caller puts it between them. Screens and samples are matched
// by well as well as by their own id.
const QStringList &JoinLines()
{
    static const QStringList l = {QStringLiteral("  (WELLS.WELLID = SCREENS.WELLID)"),
                                  QStringLiteral("  (SCREENS.SCREENID = WATERSAMPLES.SCREENID)"),
                                  QStringLiteral("  (SCREENS.WELLID = WATERSAMPLES.WELLID)"),
                                  QStringLiteral("  (WATERSAMPLES.SAMPLEID = WATERANALYSES.SAMPLEID)"),
                                  QStringLiteral("  (WATERSAMPLES.SCREENID = WATERANALYSES.SCREENID)"),
                                  QStringLiteral("  (WATERSAMPLES.WELLID = WATERANALYSES.WELLID)"),
                                  QStringLiteral("  (WATERANALYSES.WELLID = WELLS.WELLID)")};
    return l;
}
} // namespace

// These dates are also the fallback in LoadXML when a project has none stored; the end date is the
// moment the object was created.
TekKvDatasetChem5::TekKvDatasetChem5()
    : BeginDate(QDate(1800, 1, 1).startOfDay()), EndDate(QDateTime::currentDateTime())
{
    FDatasetType = TekKvDatasetType::dstChem5;
    FSourceTypeSet = TekKvSourceTypeSet{ST::stAccess};
    FSourceSubTypeSet = TekKvSourceSubTypeSet{SST::sstAccessChem5};
}

// The base part is copied from whatever dataset is given, the fields below only from another
// dataset of this class.
void TekKvDatasetChem5::Assign(const TekKvDataset *Other)
{
    TekKvDataset::Assign(Other);
    const auto *o = dynamic_cast<const TekKvDatasetChem5 *>(Other);
    if (!o || o == this)
        return;
    SQLWhere = o->SQLWhere;
    Parameter = o->Parameter;
    Description = o->Description;
    BeginDate = o->BeginDate;
    EndDate = o->EndDate;
    UseDates = o->UseDates;
    AnalysesCount = o->AnalysesCount;
}

bool TekKvDatasetChem5::GetConfigEditorEnabled() const
{
    // The dialog is installed by the borehole dataset user-interface library.
    return GetOnLine();
}

QString TekKvDatasetChem5::GetInfoString() const
{
    return QStringLiteral("Analyses=") + QString::number(AnalysesCount) + QStringLiteral(";Param=") + Parameter
           + QStringLiteral(";Desc=") + Description + QLatin1Char(';') + GetInfoStringExtent() + GetInfoStringLimited();
}

void TekKvDatasetChem5::SaveXML(QDomDocument &Doc, QDomElement &N)
{
    TekKvDataset::SaveXML(Doc, N);
    XMLWriteString(N, QStringLiteral("SQLWhere"), SQLWhere);
    XMLWriteString(N, QStringLiteral("Parameter"), Parameter);
    XMLWriteString(N, QStringLiteral("Description"), Description);
    // Dates are stored as days; 8 decimals resolve 0.00000001 day, or about 0.9 milliseconds, so
    // the time of day survives.
    XMLWriteFloatDecimals(N, QStringLiteral("BeginDate"), kv::dateTimeToDays(BeginDate), 8);
    XMLWriteFloatDecimals(N, QStringLiteral("EndDate"), kv::dateTimeToDays(EndDate), 8);
    XMLWriteBool(N, QStringLiteral("UseDates"), UseDates);
    XMLWriteInteger(N, QStringLiteral("AnalysesCount"), AnalysesCount);
}

void TekKvDatasetChem5::LoadXML(const QDomDocument &Doc, const QDomElement &N, QChar DecimalSep)
{
    TekKvDataset::LoadXML(Doc, N, DecimalSep);
    // The current value is passed as the default, so an element that is absent leaves its field
    // unchanged.
    SQLWhere = XMLReadString(N, QStringLiteral("SQLWhere"), SQLWhere);
    Parameter = XMLReadString(N, QStringLiteral("Parameter"), Parameter);
    Description = XMLReadString(N, QStringLiteral("Description"), Description);
    BeginDate =
        kv::daysToDateTime(XMLReadFloat(N, QStringLiteral("BeginDate"), kv::dateTimeToDays(BeginDate), DecimalSep));
    EndDate = kv::daysToDateTime(XMLReadFloat(N, QStringLiteral("EndDate"), kv::dateTimeToDays(EndDate), DecimalSep));
    UseDates = XMLReadBool(N, QStringLiteral("UseDates"), UseDates);
    AnalysesCount = XMLReadInteger(N, QStringLiteral("AnalysesCount"), AnalysesCount);
}

// ---------------------------------------------------------------- statements

void TekKvDatasetChem5::GenerateSQL(QStringList &ASQL, const TqmExtent &E, const QString &AParameter,
                                    const QDateTime &ABeginDate, const QDateTime &AEndDate, bool AUseDates,
                                    bool AAscendingDate, const QString &AWhere)
{
    // Text and parameters are rebuilt together, since RunLines binds whatever SQLParams holds.
    // Entries left from an earlier statement would be bound to this one too.
    SQLParams.clear();
    // Writes whole numbers only, so the limits below never contain a decimal separator.
    auto n = [](double v) { return QString::number(qint64(v)); };
    ASQL.clear();
    ASQL << QStringLiteral("SELECT") << SelectLines();
    for (const QString &j : JoinLines())
        ASQL << j << And;
    // The parameter code is bound, not written into the text.
    ASQL << QStringLiteral("  (WATERANALYSES.PARAMETER = :PARAMETER)");
    SQLParams.push_back({QStringLiteral("PARAMETER"), AParameter});
    // Only the calendar dates count, not their times. An end of 31 December 2020 at 10:00 becomes
    // "before 1 January 2021", which keeps samples taken later that day.
    if (AUseDates)
        // The whole end day: up to the next midnight, exclusive.
        ASQL << And
             << QStringLiteral("  (WATERSAMPLES.DATE >= ") + AccessDateLiteral(ABeginDate.date()) + QLatin1Char(')')
             << And
             << QStringLiteral("  (WATERSAMPLES.DATE < ") + AccessDateLiteral(AEndDate.date().addDays(1))
                    + QLatin1Char(')');
    // Rounding goes outwards, so the box can grow but not shrink: X from 1000.7 to 2000.2 is asked
    // for as 1000 to 2001. Wells slightly outside the extent can therefore be among the rows.
    ASQL << And << QStringLiteral("  (WELLS.X >= ") + n(std::floor(E.MinX())) + QLatin1Char(')') << And
         << QStringLiteral("  (WELLS.X <= ") + n(std::ceil(E.MaxX())) + QLatin1Char(')') << And
         << QStringLiteral("  (WELLS.Y >= ") + n(std::floor(E.MinY())) + QLatin1Char(')') << And
         << QStringLiteral("  (WELLS.Y <= ") + n(std::ceil(E.MaxY())) + QLatin1Char(')');
    // The flag is true here, where other conditions come before the text; GenerateSQL_MinMaxXY
    // passes false because its text comes right after WHERE.
    SQLAddWhereText(ASQL, AWhere, true);
    // GetWellPoints depends on WELLID being the first sort key, because it compares a row only
    // with the one before it.
    ASQL << QStringLiteral("ORDER BY WELLS.WELLID ASC, SCREENS.SCREENID ASC, WATERSAMPLES.DATE ")
                + (AAscendingDate ? QStringLiteral("ASC") : QStringLiteral("DESC"));
    LogSQL(ASQL, QStringLiteral("Chem5_Points"));
}

QString TekKvDatasetChem5::GenerateSQL_MinMaxXY(const QString &AWhere)
{
    QStringList l;
    l << QStringLiteral("SELECT") << QStringLiteral("  MIN(X) AS MINX,") << QStringLiteral("  MAX(X) AS MAXX,")
      << QStringLiteral("  MIN(Y) AS MINY,") << QStringLiteral("  MAX(Y) AS MAXY") << QStringLiteral("FROM")
      << QStringLiteral("  WELLS");
    // Text that is empty or just a pair of double quotes counts as no condition, and then WHERE is
    // left out as well.
    if (!AWhere.isEmpty() && AWhere != QLatin1String("\"\"")) {
        l << QStringLiteral("WHERE");
        SQLAddWhereText(l, AWhere, false);
    }
    LogSQL(l, QStringLiteral("Chem5_MinMaxXY"));
    return l.join(QLatin1Char('\n'));
}

// Fetches a single row that serves to learn the field names, so extent, dates, parameter and user
// condition are left out.
void TekKvDatasetChem5::GenerateSQL_FirstRow(QStringList &ASQL)
{
    SQLParams.clear();
    ASQL.clear();
    ASQL << QStringLiteral("SELECT TOP 1 ") << SelectLines();
    const QStringList &j = JoinLines();
    for (int i = 0; i < j.size(); ++i) {
        ASQL << j[i];
        // Nothing follows the last join, so the seven conditions get six ANDs. GenerateSQL adds
        // one after each join because its parameter condition comes next.
        if (i + 1 < j.size())
            ASQL << And;
    }
    LogSQL(ASQL, QStringLiteral("Chem5_FirstRow"));
}

// ---------------------------------------------------------------- reading

TekKvSource *TekKvDatasetChem5::OpenAccessSource()
{
    TekKvSource *src = GetSource();
    if (!src)
        return nullptr;
    // Opening is requested and then checked. A source that is absent, stays closed or is not
    // Access gives null, which the callers treat as "no data" without showing an error.
    src->SetOpen(true);
    if (!src->GetOpen() || src->GetSourceType() != ST::stAccess)
        return nullptr;
    return src;
}

std::unique_ptr<TSqlQuery> TekKvDatasetChem5::RunLines(TekKvSource *ASource, const QStringList &ASQL)
{
    std::unique_ptr<TSqlQuery> q;
    QStringList *lines = nullptr;
    // The user's condition text runs on a read-only connection.
    if (!GetSourceQuery(ASource, q, lines, true) || !q)
        throw ESourceError(QStringLiteral("Source not open: ") + ASource->SourceName());
    q->SQL() = ASQL;
    // These must belong to the statement in ASQL; the method that built the text has just set or
    // cleared them.
    for (const auto &p : SQLParams)
        q->Params().push_back(p);
    q->Open();
    return q;
}

std::unique_ptr<TDataSet> TekKvDatasetChem5::GetData(bool AAscendingDate)
{
    return GetData(GetExtent(), Parameter, BeginDate, EndDate, UseDates, AAscendingDate, SQLWhere);
}

std::unique_ptr<TDataSet> TekKvDatasetChem5::GetData(const TqmExtent &AExtent, const QString &AParameter,
                                                     const QDateTime &ABeginDate, const QDateTime &AEndDate,
                                                     bool AUseDates, bool AAscendingDate, const QString &ASQLWhere)
{
    TekKvSource *src = OpenAccessSource();
    if (!src)
        return nullptr;
    // Declared outside the try block so that the handler can release the query before the error is
    // reported.
    std::unique_ptr<TSqlQuery> q;
    try {
        QStringList sql;
        GenerateSQL(sql, AExtent, AParameter, ABeginDate, AEndDate, AUseDates, AAscendingDate, ASQLWhere);
        q = RunLines(src, sql);
        // Refreshing the metadata walks through the same query that is returned, so it is moved
        // back to its first row for the caller. UpdateMetaData switches this branch off while it
        // does the work itself.
        if (MetaDataMustUpdate()) {
            UpdateMetaDataFrom(q.get());
            UpdateExtentSource(src, GenerateSQL_MinMaxXY(ASQLWhere));
            q->First();
        }
    } catch (const std::exception &ex) {
        q.reset();
        ShowGetDataError(src, Chem5ErrorText(ex));
        return nullptr;
    }
    return q;
}

std::unique_ptr<TDataSet> TekKvDatasetChem5::GetData_FirstRow()
{
    TekKvSource *src = OpenAccessSource();
    if (!src)
        return nullptr;
    try {
        QStringList sql;
        GenerateSQL_FirstRow(sql);
        return RunLines(src, sql);
    } catch (const std::exception &ex) {
        ShowGetDataError(src, Chem5ErrorText(ex));
        return nullptr;
    }
}

void TekKvDatasetChem5::GetData_Params(QStringList &ACodes, QStringList &ADescriptions)
{
    TekKvSource *src = OpenAccessSource();
    if (!src)
        return;
    kv::TWaitCursor wait;
    // Neither statement below has a placeholder, so a PARAMETER value left by GenerateSQL must not
    // be bound to them. Exceptions from RunLines are not caught here and reach the caller.
    SQLParams.clear();
    std::unique_ptr<TSqlQuery> used =
        RunLines(src, {QStringLiteral("SELECT DISTINCT"), QStringLiteral("  PARAMETER"), QStringLiteral("FROM"),
                       QStringLiteral("  WELLS, WATERANALYSES"), QStringLiteral("WHERE"),
                       QStringLiteral("  (WELLS.WELLID = WATERANALYSES.WELLID)")});
    // Codes are compared in upper case, so "no3" in the analyses matches "NO3" in PARAMETERCODE.
    // The spelling returned is the one in PARAMETERCODE, and a code used in analyses but absent
    // from that table is not listed.
    std::unordered_set<QString> codes;
    for (used->First(); !used->Eof(); used->Next())
        codes.insert(used->AsString(0).toUpper());
    std::unique_ptr<TSqlQuery> all = RunLines(src, {QStringLiteral("SELECT * FROM PARAMETERCODE")});
    const int ip = all->FindFieldIndex(QStringLiteral("PARAMETER"));
    const int id = all->FindFieldIndex(QStringLiteral("DESCRIPTION"));
    for (all->First(); !all->Eof(); all->Next()) {
        const QString code = all->AsString(ip);
        if (!codes.count(code.toUpper()))
            continue;
        ACodes << code;
        // An empty text is added when there is no DESCRIPTION column, so that both lists keep the
        // same length and index.
        ADescriptions << (id >= 0 ? all->AsString(id) : QString());
    }
}

void TekKvDatasetChem5::GetFieldNames(QStringList &AStrings)
{
    // Without a row set, AStrings is left as it was.
    if (std::unique_ptr<TDataSet> rows = GetData_FirstRow())
        GetDataSetFieldNames(rows.get(), AStrings);
}

void TekKvDatasetChem5::GetFieldNames(QStringList &AStrings, const TFieldTypeSet &AFieldTypes)
{
    if (std::unique_ptr<TDataSet> rows = GetData_FirstRow())
        GetDataSetFieldNamesOfTypes(rows.get(), AStrings, AFieldTypes);
}

QStringList TekKvDatasetChem5::PreviewSQLLines(const TqmExtent &AExtent, const QString &AParameter,
                                               const QDateTime &ABeginDate, const QDateTime &AEndDate, bool AUseDates,
                                               bool AAscendingDate, const QString &ASQLWhere)
{
    QStringList sql;
    // No source is opened, but the call still replaces SQLParams and logs the statement.
    GenerateSQL(sql, AExtent, AParameter, ABeginDate, AEndDate, AUseDates, AAscendingDate, ASQLWhere);
    return sql;
}

// ---------------------------------------------------------------- metadata and points

std::unique_ptr<TqmCoords> TekKvDatasetChem5::GetWellPoints(TDataSet *AData) const
{
    auto coords = std::make_unique<TqmCoords>();
    if (!AData)
        return coords;
    kv::TWaitCursor wait;
    const int iw = AData->FindFieldIndex(QStringLiteral("WELLID"));
    const int ix = AData->FindFieldIndex(QStringLiteral("X"));
    const int iy = AData->FindFieldIndex(QStringLiteral("Y"));
    const int iz = AData->FindFieldIndex(QStringLiteral("Z"));
    // Z is optional, the other three columns are not. Without them the result is an empty list,
    // never null.
    if (iw < 0 || ix < 0 || iy < 0)
        return coords;
    AData->DisableControls();
    QString previous;
    bool first = true;
    for (AData->First(); !AData->Eof(); AData->Next()) {
        const QString w = AData->AsString(iw);
        // Skips further rows of the same well: A, A, B gives two points, while unsorted A, B, A
        // would give three. The flag is needed because a first well with an empty id would
        // otherwise equal the initial value of previous.
        if (!first && w == previous)
            continue;
        // The well is noted before its position is tested, so one without coordinates is passed
        // over once and its other rows are skipped as repeats.
        first = false;
        previous = w;
        // A well without a position is left out (never put at 0,0).
        if (AData->IsNull(ix) || AData->IsNull(iy))
            continue;
        coords->AddNew(AData->AsFloat(ix), AData->AsFloat(iy), iz >= 0 && !AData->IsNull(iz) ? AData->AsFloat(iz) : 0.0,
                       w);
    }
    AData->EnableControls();
    // Leaves the dataset on its first row, ready for the next reader.
    AData->First();
    return coords;
}

// Also accepts null, for instance after a failed read; the count is then 0 and the preview gets an
// empty point list.
void TekKvDatasetChem5::UpdateMetaDataFrom(TDataSet *AData)
{
    MetaDataUpdated();
    kv::TWaitCursor wait;
    AnalysesCount = 0;
    if (AData)
        AnalysesCount = int(AData->RecordCount());
    const std::unique_ptr<TqmCoords> points = GetWellPoints(AData);
    DrawPreviewPoints(points.get(), GetExtent());
}

void TekKvDatasetChem5::UpdateMetaData()
{
    TekKvDataset::UpdateMetaData();
    // The flag is lowered while GetData runs, otherwise GetData would refresh the metadata too and
    // the rows would be walked twice. It is restored before UpdateMetaDataFrom marks the update as
    // done.
    const bool due = MetaDataMustUpdate();
    SetMetaDataMustUpdate(false);
    std::unique_ptr<TDataSet> rows = GetData(true);
    SetMetaDataMustUpdate(due);
    UpdateMetaDataFrom(rows.get());
    rows.reset();
    SaveCache();
}

std::unique_ptr<TqmCoords> TekKvDatasetChem5::GetData_Points()
{
    std::unique_ptr<TDataSet> rows = GetData(true);
    // Null means the read failed or there is no usable source; an empty list means it ran but gave
    // no well with a position.
    if (!rows)
        return nullptr;
    return GetWellPoints(rows.get());
}

void RegisterChem5DatasetClass()
{
    // Must run before datasets are created by this class name or type; the factory returns a new
    // object with the constructor's defaults.
    TekKalvoraDatasetManager::RegisterDatasetClass(QStringLiteral("TekKvDatasetChem5"), TekKvDatasetType::dstChem5,
                                                   [] { return std::make_unique<TekKvDatasetChem5>(); });
}
