/*
 * Reads two-dimensional model sections, cell by cell, from GERDA tables, from a mapped table or
 * file, or through a cloud service. GetData opens the source, picks one of these three ways by
 * type and subtype, builds the statement and runs it; the point and group methods then turn its
 * rows into coordinates. Statement builders leave their bound values in the shared SQLParams, so
 * each statement must be run before the next one is built. Several readers also rely on the
 * sorting these builders write. Field maps hold the column names, which are checked against the
 * source before loading.
 */
#include "kvDatasetTDV.h"
#include "kvBoreholeQueries.h"

#include "kvDatasetInfo.h"
#include "kvDatasetManager.h"
#include "kvDatasetTabular.h"

#include "dataset/kvDataSet.h"
#include "kvSQLDialects.h"
#include "kvSourceADO.h"
#include "kvSourceDBX.h"
#include "kvSourceRemote.h"
#include "kvUserQuestion.h"
#include "kvWaitCursor.h"
#include "qmTypes.h"
#include "qmXMLUtils.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>

using ST = TekKvSourceType;
using SST = TekKvSourceSubType;

namespace {
bool TdvIn(SST s, std::initializer_list<SST> set)
{
    for (SST x : set)
        if (x == s)
            return true;
    return false;
}
bool TdvInT(ST s, std::initializer_list<ST> set)
{
    for (ST x : set)
        if (x == s)
            return true;
    return false;
}
bool IsCloud(ST t)
{
    return TdvInT(t, {ST::stNbAccess, ST::stNbFirebird, ST::stNbMSSQL, ST::stNbOracle});
}
// The program's own exceptions carry a ready QString, which is preferred because what() has to be
// decoded from the local 8-bit encoding and can lose characters. Other exceptions have only
// what().
QString TdvErrorText(const std::exception &AError)
{
    if (const auto *k = dynamic_cast<const kv::EKvError *>(&AError))
        return k->Message();
    return QString::fromLocal8Bit(AError.what());
}
// SetOpen gives no result that is used here, so success is read back through GetOpen. A null
// source gives false, which lets callers pass the result of GetSource without a test of their own.
bool TdvOpenSource(TekKvSource *ASource)
{
    if (!ASource)
        return false;
    ASource->SetOpen(true);
    return ASource->GetOpen();
}
QString TdvFileNameOf(const TekKvSource *ASource)
{
    return ASource ? QFileInfo(ASource->GetSource()).fileName() : QString();
}
// Reduces a name as written in SQL to the plain column name of a result set. CELLS.DEPTH becomes
// DEPTH, and [MAX.DEPTH] becomes MAX.DEPTH: a dot inside quotes belongs to the name, so nothing is
// cut when the name ends in a quote character.
QString TdvBareName(const QString &AName)
{
    QString n = AName.trimmed();
    const int dot = n.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0 && !n.endsWith(QLatin1Char(']')) && !n.endsWith(QLatin1Char('"')))
        n = n.mid(dot + 1);
    // The length test keeps a single quote character from counting as both the opening and the
    // closing one.
    if (n.size() >= 2
        && ((n.startsWith(QLatin1Char('[')) && n.endsWith(QLatin1Char(']')))
            || (n.startsWith(QLatin1Char('"')) && n.endsWith(QLatin1Char('"')))))
        n = n.mid(1, n.size() - 2);
    return n;
}
// Gives -1 for missing data or a blank name, and callers treat a negative index as a column that
// is not there. The name is stripped first, because checked names come quoted while the result set
// lists them plain.
int TdvField(TDataSet *AData, const QString &AName)
{
    if (!AData || AName.trimmed().isEmpty())
        return -1;
    return AData->FindFieldIndex(TdvBareName(AName));
}
// Borrows the name check of the tabular dataset by filling in only the table and reading back the
// resolved one.
QString TdvCheckedTable(TekKvSource *ASource, const QString &ATable)
{
    const TekKvDatasetTabular checker;
    TekTabularNames raw;
    raw.From = ATable;
    return checker.ResolveNames(ASource, raw).From;
}
// The column is resolved together with its table, so ATable has to be the raw table name. A blank
// column stays blank and is not looked up, which keeps optional columns optional.
QString TdvCheckedColumn(TekKvSource *ASource, const QString &ATable, const QString &AColumn)
{
    if (AColumn.trimmed().isEmpty())
        return {};
    const TekKvDatasetTabular checker;
    TekTabularNames raw;
    raw.From = ATable;
    raw.X = AColumn;
    return checker.ResolveNames(ASource, raw).X;
}
// The table of a map: its name, or the file of a file source.
QString RawTable(const TekKvSource *ASource, const QString &ATable)
{
    // A mapped name comes first. Without one, a CSV source gives its own table name, and other
    // sources the file name without its folder.
    if (!ATable.isEmpty())
        return ATable;
    if (const auto *csv = dynamic_cast<const TekKvSourceCSV *>(ASource))
        return csv->FileTableName();
    return TdvFileNameOf(ASource);
}
// A number with "." and 15 significant digits.
QString NumberText(double AValue)
{
    return QString::number(AValue, 'g', 15);
}
const QString TdvAnd = QStringLiteral("    AND");
} // namespace

// ---------------------------------------------------------------- field maps

bool TekKvDatasetTDVFieldInfo::HasValues() const
{
    // Value, depth and distance are needed in every case. The position can come from two places:
    // from the X and Y columns of this table, or from a separate profile table when
    // UseProfileCoords is set.
    return !FieldNameValue.isEmpty() && !FieldNameDepth.isEmpty() && !FieldNameDistance.isEmpty()
           && (UseProfileCoords || HasUTMs());
}

void TekKvDatasetTDVFieldInfo::Assign(const TekKvDatasetTDVFieldInfo *S)
{
    if (!S || S == this)
        return;
    *this = *S;
}

void TekKvDatasetTDVFieldInfo::SaveXML(QDomDocument &Doc, QDomElement &ParentNode, const QString &NodeName) const
{
    // Without a parent there is nowhere to attach the node, so nothing is written. The keys below
    // must stay the same as those in LoadXML; note that FieldNameID is stored under
    // TDV_FFieldNameModel.
    if (ParentNode.isNull())
        return;
    QDomElement n = Doc.createElement(NodeName);
    ParentNode.appendChild(n);
    XMLWriteString(n, QStringLiteral("TDV_FFieldNameTable"), FieldNameTable);
    XMLWriteString(n, QStringLiteral("TDV_FFieldNameModel"), FieldNameID);
    XMLWriteString(n, QStringLiteral("TDV_FFieldNameDistance"), FieldNameDistance);
    XMLWriteString(n, QStringLiteral("TDV_FFieldNameX"), FieldNameX);
    XMLWriteString(n, QStringLiteral("TDV_FFieldNameY"), FieldNameY);
    XMLWriteString(n, QStringLiteral("TDV_FFieldNameValue"), FieldNameValue);
    XMLWriteString(n, QStringLiteral("TDV_FFieldNameDepth"), FieldNameDepth);
    XMLWriteString(n, QStringLiteral("TDV_FFieldNameZ"), FieldNameZ);
    XMLWriteBool(n, QStringLiteral("TDV_FUseProfileCoords"), UseProfileCoords);
}

void TekKvDatasetTDVFieldInfo::LoadXML(const QDomDocument &, const QDomElement &ParentNode, const QString &NodeName)
{
    const QDomElement n = XMLFindChildNode(ParentNode, NodeName);
    // A missing node leaves the map unchanged. Below, each field passes its present value as the
    // fallback of its own read.
    if (n.isNull())
        return;
    FieldNameTable = XMLReadString(n, QStringLiteral("TDV_FFieldNameTable"), FieldNameTable);
    FieldNameID = XMLReadString(n, QStringLiteral("TDV_FFieldNameModel"), FieldNameID);
    FieldNameDistance = XMLReadString(n, QStringLiteral("TDV_FFieldNameDistance"), FieldNameDistance);
    FieldNameX = XMLReadString(n, QStringLiteral("TDV_FFieldNameX"), FieldNameX);
    FieldNameY = XMLReadString(n, QStringLiteral("TDV_FFieldNameY"), FieldNameY);
    FieldNameValue = XMLReadString(n, QStringLiteral("TDV_FFieldNameValue"), FieldNameValue);
    FieldNameDepth = XMLReadString(n, QStringLiteral("TDV_FFieldNameDepth"), FieldNameDepth);
    FieldNameZ = XMLReadString(n, QStringLiteral("TDV_FFieldNameZ"), FieldNameZ);
    UseProfileCoords = XMLReadBool(n, QStringLiteral("TDV_FUseProfileCoords"), UseProfileCoords);
}

void TekKvDatasetTDVProfileFieldInfo::Assign(const TekKvDatasetTDVProfileFieldInfo *S)
{
    if (!S || S == this)
        return;
    *this = *S;
}

void TekKvDatasetTDVProfileFieldInfo::SaveXML(QDomDocument &Doc, QDomElement &ParentNode, const QString &NodeName) const
{
    if (ParentNode.isNull())
        return;
    QDomElement n = Doc.createElement(NodeName);
    ParentNode.appendChild(n);
    // The keys of the profile map end in Prof, which tells them apart from those of the cell map.
    // LoadXML must use the same ones.
    XMLWriteString(n, QStringLiteral("TDV_FFieldNameTableProf"), FieldNameTable);
    XMLWriteString(n, QStringLiteral("TDV_FFieldNameIDProf"), FieldNameID);
    XMLWriteString(n, QStringLiteral("TDV_FFieldNameXProf"), FieldNameX);
    XMLWriteString(n, QStringLiteral("TDV_FFieldNameYProf"), FieldNameY);
}

void TekKvDatasetTDVProfileFieldInfo::LoadXML(const QDomDocument &, const QDomElement &ParentNode,
                                              const QString &NodeName)
{
    const QDomElement n = XMLFindChildNode(ParentNode, NodeName);
    if (n.isNull())
        return;
    FieldNameTable = XMLReadString(n, QStringLiteral("TDV_FFieldNameTableProf"), FieldNameTable);
    FieldNameID = XMLReadString(n, QStringLiteral("TDV_FFieldNameIDProf"), FieldNameID);
    FieldNameX = XMLReadString(n, QStringLiteral("TDV_FFieldNameXProf"), FieldNameX);
    FieldNameY = XMLReadString(n, QStringLiteral("TDV_FFieldNameYProf"), FieldNameY);
}

// ---------------------------------------------------------------- dataset

TekKvDatasetTDV::TekKvDatasetTDV()
    : FFieldInfo(std::make_unique<TekKvDatasetTDVFieldInfo>()),
      FProfileFieldInfo(std::make_unique<TekKvDatasetTDVProfileFieldInfo>()),
      FSourceInfoProfiles(std::make_unique<TekKvSubSourceInfo>())
{
    // The two field maps and the profile source info are created in the initializer list, and the
    // methods use them without a null test. Assign therefore copies their content and leaves the
    // pointers alone, so two datasets do not share a map.
    FDatasetType = TekKvDatasetType::dstTDV;
    FSourceTypeSet = TekKvSourceTypeSet{ST::stAccess,  ST::stCSV,    ST::stFirebird, ST::stNbAccess, ST::stNbFirebird,
                                        ST::stNbMSSQL, ST::stOracle, ST::stNbOracle, ST::stMSSQL,    ST::stASCIIFile};
    FSourceSubTypeSet = TekKvSourceSubTypeSet{SST::sstCSVCSV,       SST::sstCSVTXT,        SST::sstFirebirdGerda,
                                              SST::sstAccessGerda,  SST::sstNbAccessGerda, SST::sstNbFirebirdGerda,
                                              SST::sstNbMSSQLGerda, SST::sstOracleGerda,   SST::sstNbOracleGerda,
                                              SST::sstMSSQLGerda,   SST::sstASCIIFile,     SST::sstRes2DInv};
}

TekKvDatasetTDV::~TekKvDatasetTDV() = default;

// The subtype decides, not the type, because one database type can hold either schema:
// sstAccessGerda is read as GERDA and sstAccess as a mapped table. A subtype in neither list gives
// smtNone.
TekKvSourceModeTDV TekKvDatasetTDV::SourceModeOf(SST s)
{
    if (TdvIn(s, {SST::sstFirebirdGerda, SST::sstAccessGerda, SST::sstNbAccessGerda, SST::sstNbFirebirdGerda,
                  SST::sstNbMSSQLGerda, SST::sstOracleGerda, SST::sstNbOracleGerda, SST::sstMSSQLGerda}))
        return TekKvSourceModeTDV::smtGerda;
    if (TdvIn(s, {SST::sstAccess, SST::sstCSVCSV, SST::sstCSVTXT, SST::sstFirebird, SST::sstOracle, SST::sstMSSQL,
                  SST::sstASCIIFile, SST::sstRes2DInv}))
        return TekKvSourceModeTDV::smtTabular;
    return TekKvSourceModeTDV::smtNone;
}

TekKvSourceModeTDV TekKvDatasetTDV::SourceMode() const
{
    const TekKvSource *s = GetSource();
    return s ? SourceModeOf(s->SourceSubType()) : TekKvSourceModeTDV::smtNone;
}

void TekKvDatasetTDV::Assign(const TekKvDataset *Other)
{
    TekKvDataset::Assign(Other);
    // The base part is copied whatever the other class is; the fields below only from another TDV
    // dataset. A null or different object fails the cast and ends here.
    const auto *o = dynamic_cast<const TekKvDatasetTDV *>(Other);
    if (!o || o == this)
        return;
    SQLWhere = o->SQLWhere;
    ModelCount = o->ModelCount;
    FFieldInfo->Assign(o->FFieldInfo.get());
    FProfileFieldInfo->Assign(o->FProfileFieldInfo.get());
    FSourceInfoProfiles->Assign(o->FSourceInfoProfiles.get());
}

bool TekKvDatasetTDV::GetConfigEditorEnabled() const
{
    // The dialog is installed by the borehole dataset user-interface library.
    return GetOnLine();
}

QString TekKvDatasetTDV::GetInfoString() const
{
    // With 12 models the text starts with Models=12; and the extent and limit parts of the base
    // class follow.
    return QStringLiteral("Models=") + QString::number(ModelCount) + QLatin1Char(';') + GetInfoStringExtent()
           + GetInfoStringLimited();
}

void TekKvDatasetTDV::SaveXML(QDomDocument &Doc, QDomElement &N)
{
    TekKvDataset::SaveXML(Doc, N);
    XMLWriteString(N, QStringLiteral("SQLWhere"), SQLWhere);
    XMLWriteInteger(N, QStringLiteral("ModelCount"), ModelCount);
    FFieldInfo->SaveXML(Doc, N, QStringLiteral("DatasetTDVFieldInfo"));
    FProfileFieldInfo->SaveXML(Doc, N, QStringLiteral("DatasetTDVProfileFieldInfo"));
    FSourceInfoProfiles->SaveXML(Doc, N, QStringLiteral("DatasetTDVProfileSourceInfo"));
}

void TekKvDatasetTDV::LoadXML(const QDomDocument &Doc, const QDomElement &N, QChar DecimalSep)
{
    TekKvDataset::LoadXML(Doc, N, DecimalSep);
    SQLWhere = XMLReadString(N, QStringLiteral("SQLWhere"), SQLWhere);
    ModelCount = XMLReadInteger(N, QStringLiteral("ModelCount"), ModelCount);
    FFieldInfo->LoadXML(Doc, N, QStringLiteral("DatasetTDVFieldInfo"));
    FProfileFieldInfo->LoadXML(Doc, N, QStringLiteral("DatasetTDVProfileFieldInfo"));
    // The profile source is read only when its node is there; otherwise the dataset keeps the
    // source info it has.
    if (!XMLFindChildNode(N, QStringLiteral("DatasetTDVProfileSourceInfo")).isNull())
        FSourceInfoProfiles->LoadXML(Doc, N, QStringLiteral("DatasetTDVProfileSourceInfo"));
}

bool TekKvDatasetTDV::GetSourceInUse(const QString &ASourceName) const
{
    // Two sources can be in use, the one with the cells and the one with the profile coordinates.
    // Names are compared without regard to case, and an unset name is skipped so that it cannot
    // match an empty ASourceName.
    for (const QString &n : {SourceName(), FSourceInfoProfiles->SourceName})
        if (!n.isEmpty() && n.compare(ASourceName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// ---------------------------------------------------------------- statements

void TekKvDatasetTDV::GenerateSQL_Models(const TekKvSource *, QStringList &ASQL, const TqmExtent &E)
{
    // The bounds are rounded outwards to whole numbers, so cells on the edge are kept: 500000.7 to
    // 500010.2 becomes 500000 to 500011. The qint64 text keeps all digits and has no exponent.
    auto n = [](double v) { return QString::number(qint64(v)); };
    ASQL.clear();
    ASQL << QStringLiteral("SELECT DISTINCT") << QStringLiteral("  MODEL") << QStringLiteral("FROM")
         << QStringLiteral("  TDVCELL") << QStringLiteral("WHERE")
         << QStringLiteral("  (XUTM >= ") + n(std::floor(E.MinX())) + QLatin1Char(')') << TdvAnd
         << QStringLiteral("  (XUTM <= ") + n(std::ceil(E.MaxX())) + QLatin1Char(')') << TdvAnd
         << QStringLiteral("  (YUTM >= ") + n(std::floor(E.MinY())) + QLatin1Char(')') << TdvAnd
         << QStringLiteral("  (YUTM <= ") + n(std::ceil(E.MaxY())) + QLatin1Char(')');
    LogSQL(ASQL, QStringLiteral("TDV_Models"));
}

void TekKvDatasetTDV::GenerateSQL(const TekKvSource *ASource, QStringList &ASQL, const TqmExtent &AExtent,
                                  const QString &AWhere)
{
    SQLParams.clear();
    // The models with a cell in the extent, as a sub-select (no list of ids
    // in the text, whatever their number).
    QStringList models;
    GenerateSQL_Models(ASource, models, AExtent);
    ASQL.clear();
    // The extent selects models, not cells. A model with a single cell inside comes back whole,
    // including its cells outside, so that a section is not cut off at the edge of the extent.
    ASQL << QStringLiteral("SELECT ") + SQLTopClause(ASource, FSrcMaxLimit)
         << QStringLiteral("  MODEL, CELL, DISTANCE, DEPTH, ELEVATION, RHO, CELLWIDTH, CELLHEIGHT, XUTM, YUTM")
         << QStringLiteral("FROM") << QStringLiteral("  TDVCELL") << QStringLiteral("WHERE")
         << QStringLiteral("  MODEL IN (");
    for (const QString &l : models)
        ASQL << QStringLiteral("    ") + l;
    ASQL << QStringLiteral("  )");
    // True, because the condition on MODEL already stands after WHERE.
    SQLAddWhereText(ASQL, AWhere, true);
    SQLAddRowNumLimit(ASource, ASQL, FSrcMaxLimit, true);
    // UpdateModelCounts counts the changes of MODEL from row to row, so the rows of one model must
    // stay together. Sorting by anything else first would raise the count.
    ASQL << QStringLiteral("ORDER BY MODEL, DISTANCE");
    LogSQL(ASQL, QStringLiteral("TDV_Cells"));
}

void TekKvDatasetTDV::GenerateSQLCSV(const TekKvSource *ASource, QStringList &ASQL, const TqmExtent &AExtent,
                                     const QString &AWhere, const TekKvDatasetTDVFieldInfo &M)
{
    SQLParams.clear();
    ASQL.clear();
    ASQL << QStringLiteral("SELECT ") + SQLTopClause(ASource, FSrcMaxLimit);
    // Unmapped columns are left out. Each name that is written ends in a comma, which is correct
    // only because the depth expression always follows and closes the list.
    for (const QString &c :
         {M.FieldNameID, M.FieldNameZ, M.FieldNameDistance, M.FieldNameX, M.FieldNameY, M.FieldNameValue})
        if (!c.isEmpty())
            ASQL << c + QStringLiteral(", ");
    // Depth is read without its sign, so sources that store it as -12.5 or as 12.5 both give 12.5.
    // The column comes back under the name from Abs_Depth_Field(), not under its mapped one, and
    // GetData_Points_Grouped looks it up by that name.
    ASQL << QStringLiteral("ABS(") + M.FieldNameDepth + QStringLiteral(") as ") + Abs_Depth_Field() + QLatin1Char(' ');
    ASQL << QStringLiteral(" FROM ") << RawTable(ASource, M.FieldNameTable);
    QStringList cond;
    // With profile coordinates the position is not taken from this table, so there are no X and Y
    // columns to compare and the extent is not applied.
    if (!M.UseProfileCoords)
        SQLAddExtentCondition(ASource, cond, AExtent.MinX(), AExtent.MaxX(), AExtent.MinY(), AExtent.MaxY(),
                              M.FieldNameX, M.FieldNameY, QStringLiteral("   "));
    SQLAddWhereText(cond, AWhere, !cond.isEmpty());
    SQLAddRowNumLimit(ASource, cond, FSrcMaxLimit, !cond.isEmpty());
    if (!cond.isEmpty())
        ASQL << QStringLiteral("WHERE") << cond;
    // Within a model the smallest depth comes first. GetData_Points_Grouped relies on this when it
    // takes the depth of a model's first row as its top. The ABS expression is repeated so that
    // sorting follows the depth without its sign as well.
    if (M.HasID())
        ASQL << QStringLiteral("ORDER BY ") + M.FieldNameID + QStringLiteral(",ABS(") + M.FieldNameDepth
                    + QStringLiteral("),") + M.FieldNameDistance;
    else
        ASQL << QStringLiteral("ORDER BY ABS(") + M.FieldNameDepth + QStringLiteral("),") + M.FieldNameDistance;
    LogSQL(ASQL, QStringLiteral("TDV_Cells"));
}

QString TekKvDatasetTDV::GenerateSQL_MinMaxXY(const QString &AWhere)
{
    QStringList l;
    l << QStringLiteral("SELECT") << QStringLiteral("  MIN(XUTM) AS MINX,") << QStringLiteral("  MAX(XUTM) AS MAXX,")
      << QStringLiteral("  MIN(YUTM) AS MINY,") << QStringLiteral("  MAX(YUTM) AS MAXY") << QStringLiteral("FROM")
      << QStringLiteral("  TDVCELL");
    // An empty text and a text of just two quote characters both mean no condition, so WHERE is
    // left out.
    if (!AWhere.isEmpty() && AWhere != QLatin1String("\"\"")) {
        l << QStringLiteral("WHERE");
        SQLAddWhereText(l, AWhere, false);
    }
    LogSQL(l, QStringLiteral("TDV_MinMaxXY"));
    return l.join(QLatin1Char('\n'));
}

QString TekKvDatasetTDV::GenerateSQL_MinMaxXYTabular(const TekKvSource *ASource, const QString &AWhere,
                                                     const TekKvDatasetTDVFieldInfo &M)
{
    // With profile coordinates the table has no positions of its own. The empty text tells GetData
    // that there is no extent to query, and it then sets an empty one.
    if (M.UseProfileCoords)
        return {};
    QStringList l;
    l << QStringLiteral("SELECT") << QStringLiteral("  MIN(") + M.FieldNameX + QStringLiteral(") AS MINX,")
      << QStringLiteral("  MAX(") + M.FieldNameX + QStringLiteral(") AS MAXX,")
      << QStringLiteral("  MIN(") + M.FieldNameY + QStringLiteral(") AS MINY,")
      << QStringLiteral("  MAX(") + M.FieldNameY + QStringLiteral(") AS MAXY") << QStringLiteral("FROM ")
      << RawTable(ASource, M.FieldNameTable);
    if (!AWhere.isEmpty() && AWhere != QLatin1String("\"\"")) {
        l << QStringLiteral("WHERE");
        SQLAddWhereText(l, AWhere, false);
    }
    LogSQL(l, QStringLiteral("TDV_MinMaxXYTabular"));
    return l.join(QLatin1Char('\n'));
}

void TekKvDatasetTDV::GenrateSQL_Heights(const TekKvSource *ASource, QStringList &ASQL, const QString &AModelID,
                                         const TekKvDatasetTDVFieldInfo &M)
{
    SQLParams.clear();
    ASQL.clear();
    // Gives each depth level of a model once, from the shallowest down. The depths have no sign,
    // and this is the form GenrateSQL_Widths expects for ADepth.
    ASQL << QStringLiteral("SELECT DISTINCT ")
         << QStringLiteral("ABS(") + M.FieldNameDepth + QStringLiteral(") as ") + Abs_Depth_Field()
         << QStringLiteral("FROM ") << RawTable(ASource, M.FieldNameTable);
    // Without an id column the whole table is one model and AModelID has no effect. The id is
    // bound as a parameter, so quotes inside it cannot break the statement.
    if (M.HasID()) {
        ASQL << QStringLiteral("WHERE ") << M.FieldNameID + QStringLiteral(" = :MODELID");
        SQLParams.push_back({QStringLiteral("MODELID"), AModelID});
    }
    ASQL << QStringLiteral("ORDER BY ABS(") + M.FieldNameDepth + QLatin1Char(')');
    LogSQL(ASQL, QStringLiteral("TDV_Cells"));
}

void TekKvDatasetTDV::GenrateSQL_Widths(const TekKvSource *ASource, QStringList &ASQL, const QString &AModelID,
                                        double ADepth, const TekKvDatasetTDVFieldInfo &M)
{
    SQLParams.clear();
    // A depth matches within a tolerance (the depth went through text).
    const double tol = 1e-6 * std::max(1.0, std::fabs(ADepth));
    // For a depth of 12.5 the tolerance is 0.0000125 and the range is 12.4999875 to 12.5000125;
    // below a depth of 1 it stays at 0.000001. ADepth must come without its sign, since ABS cannot
    // reach a negative range.
    const QString abs = QStringLiteral("ABS(") + M.FieldNameDepth + QLatin1Char(')');
    ASQL.clear();
    ASQL << QStringLiteral("SELECT ") << M.FieldNameDistance << QStringLiteral("FROM ")
         << RawTable(ASource, M.FieldNameTable) << QStringLiteral("WHERE ")
         << QLatin1Char('(') + abs + QStringLiteral(" >= ") + NumberText(ADepth - tol) + QStringLiteral(") AND (") + abs
                + QStringLiteral(" <= ") + NumberText(ADepth + tol) + QLatin1Char(')');
    if (M.HasID()) {
        ASQL << QStringLiteral("AND ") << M.FieldNameID + QStringLiteral(" = :MODELID");
        SQLParams.push_back({QStringLiteral("MODELID"), AModelID});
    }
    ASQL << QStringLiteral("ORDER BY ") + M.FieldNameDistance;
    LogSQL(ASQL, QStringLiteral("TDV_Cells"));
}

void TekKvDatasetTDV::GenerateSQL_Profiles(const TekKvSource *ASource, QStringList &ASQL, const QString &AModelID,
                                           const TekKvDatasetTDVProfileFieldInfo &P)
{
    SQLParams.clear();
    ASQL.clear();
    ASQL << QStringLiteral("SELECT ");
    if (P.HasID())
        ASQL << P.FieldNameID + QLatin1Char(',');
    ASQL << P.FieldNameX + QLatin1Char(',') << P.FieldNameY + QLatin1Char(' ') << QStringLiteral("FROM ")
         << RawTable(ASource, P.FieldNameTable);
    // An empty model id asks for all profiles, which is what GetDate_Points_Profiles does. Without
    // an id column there is nothing to filter on, and the whole table is taken as one profile.
    if (P.HasID() && !AModelID.isEmpty()) {
        ASQL << QStringLiteral("WHERE ") << P.FieldNameID + QStringLiteral(" = :MODELID");
        SQLParams.push_back({QStringLiteral("MODELID"), AModelID});
    }
}

// ---------------------------------------------------------------- reading

std::unique_ptr<TSqlQuery> TekKvDatasetTDV::RunLines(TekKvSource *ASource, const QStringList &ASQL)
{
    // The bound values are taken from SQLParams as the last builder left them. Building another
    // statement between the builder and this call would pair the text with the wrong values.
    return OpenSourceLines(ASource, ASQL, SQLParams);
}

TekKvDatasetTDVFieldInfo TekKvDatasetTDV::CheckedMap(TekKvSource *ASource) const
{
    TekKvDatasetTDVFieldInfo m = *FFieldInfo;
    // The raw table name is kept before the field is overwritten, because the columns below are
    // checked against the raw name and not the resolved one. The work is done on a copy, so the
    // stored map keeps the names as they were entered.
    const QString raw = RawTable(ASource, m.FieldNameTable);
    m.FieldNameTable = TdvCheckedTable(ASource, raw);
    for (QString *n : {&m.FieldNameID, &m.FieldNameDistance, &m.FieldNameX, &m.FieldNameY, &m.FieldNameValue,
                       &m.FieldNameDepth, &m.FieldNameZ})
        *n = TdvCheckedColumn(ASource, raw, *n);
    return m;
}

TekKvDatasetTDVProfileFieldInfo TekKvDatasetTDV::CheckedProfileMap(TekKvSource *ASource) const
{
    TekKvDatasetTDVProfileFieldInfo m = *FProfileFieldInfo;
    const QString raw = RawTable(ASource, m.FieldNameTable);
    m.FieldNameTable = TdvCheckedTable(ASource, raw);
    // As in CheckedMap, the columns are checked against the raw table name, and an unmapped id
    // stays blank.
    for (QString *n : {&m.FieldNameID, &m.FieldNameX, &m.FieldNameY})
        *n = TdvCheckedColumn(ASource, raw, *n);
    return m;
}

bool TekKvDatasetTDV::ReadsTabular(const TekKvSource *ASource) const
{
    if (!ASource)
        return false;
    // File types count as tabular whatever their subtype is; for databases the subtype decides.
    return SourceModeOf(ASource->SourceSubType()) == TekKvSourceModeTDV::smtTabular
           || TdvInT(ASource->GetSourceType(), {ST::stCSV, ST::stASCIIFile});
}

std::unique_ptr<TDataSet> TekKvDatasetTDV::GetData()
{
    return GetData(GetExtent(), SQLWhere);
}

std::unique_ptr<TDataSet> TekKvDatasetTDV::GetData(const TqmExtent &AExtent, const QString &ASQLWhere)
{
    TekKvSource *src = GetSource();
    if (!TdvOpenSource(src))
        return nullptr;
    // The builders below read FSrcMaxLimit, so it has to be taken from the source before any
    // statement is made.
    FSrcMaxLimit = src->SrcMaxLimit();
    FSrcMaxLimited = false;
    const ST type = src->GetSourceType();
    if (!TdvInT(type, {ST::stAccess, ST::stERTXYZ, ST::stCSV, ST::stASCIIFile, ST::stFirebird, ST::stOracle,
                       ST::stMSSQL, ST::stNbAccess, ST::stNbFirebird, ST::stNbMSSQL, ST::stNbOracle}))
        return nullptr;
    // Plain cloud types are kept out of the tabular way even if ReadsTabular would accept them, so
    // they get the TDVCELL statement. A cloud source with the GERDA schema leaves just below and
    // does not use this value.
    const bool tabular = !IsCloud(type) && ReadsTabular(src);
    if (IsCloudGerda(src)) {
        try {
            return ReadCloudCells(src, AExtent, ASQLWhere);
        } catch (const std::exception &ex) {
            ShowGetDataError(src, TdvErrorText(ex));
            return nullptr;
        }
    }
    std::unique_ptr<TSqlQuery> q;
    try {
        QStringList sql;
        TekKvDatasetTDVFieldInfo map;
        if (tabular) {
            // The names are checked inside the try block, so an exception from the check is
            // reported like a failed query. The checked map is kept for the extent statement
            // further down.
            map = CheckedMap(src);
            GenerateSQLCSV(src, sql, AExtent, ASQLWhere, map);
        } else {
            GenerateSQL(src, sql, AExtent, ASQLWhere);
        }
        q = RunLines(src, sql);
        if (!q)
            return nullptr;
        // A row count equal to the limit is taken as a sign that more rows exist. With a limit of
        // 1000, exactly 1000 rows give the message and 999 do not; a limit of 0 or less turns the
        // test off.
        if (IsCloud(type) && src->SrcMaxLimit() > 0 && q->RecordCount() == src->SrcMaxLimit())
            AskUser(DatasetName()
                        + QStringLiteral(": Maximum records reached for loading from Nimbora. Not all is loaded"),
                    TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        // The extent statement is built only after the rows have been opened, since RunLines needs
        // the parameters of its own statement.
        if (MetaDataMustUpdate()) {
            UpdateModelCounts(q.get(), tabular);
            const QString ext =
                tabular ? GenerateSQL_MinMaxXYTabular(src, ASQLWhere, map) : GenerateSQL_MinMaxXY(ASQLWhere);
            if (ext.isEmpty())
                ExtentSource() = TqmExtent();
            else
                UpdateExtentSource(src, ext);
            // Callers expect the data at its first row, whatever the counting and the extent query
            // did before.
            q->First();
        }
    } catch (const std::exception &ex) {
        // The query is released before the message is shown, so that it is not held open while the
        // message waits for the user.
        q.reset();
        ShowGetDataError(src, TdvErrorText(ex));
        return nullptr;
    }
    return q;
}

namespace {
// The values of the service's cell statement: the same whole-number bounds
// as the local statement.
QVariantMap TdvCloudCellsBind(const TqmExtent &AExtent, int ALimit)
{
    return {{QStringLiteral("minx"), std::floor(AExtent.MinX())},
            {QStringLiteral("maxx"), std::ceil(AExtent.MaxX())},
            {QStringLiteral("miny"), std::floor(AExtent.MinY())},
            {QStringLiteral("maxy"), std::ceil(AExtent.MaxY())},
            {QStringLiteral("limit"), ALimit}};
}
} // namespace

// Both the class and the subtype must fit. For a null source the cast gives null, and the && stops
// before the subtype is asked for, so null gives false.
bool TekKvDatasetTDV::IsCloudGerda(const TekKvSource *ASource)
{
    return dynamic_cast<const TekKvSourceNimbora *>(ASource)
           && TdvIn(ASource->SourceSubType(),
                    {SST::sstNbAccessGerda, SST::sstNbFirebirdGerda, SST::sstNbMSSQLGerda, SST::sstNbOracleGerda});
}

// Reads the cells through a named statement of the service, with the extent and the limit as
// values. Failures are thrown from here; GetData catches them and shows the message.
std::unique_ptr<TDataSet> TekKvDatasetTDV::ReadCloudCells(TekKvSource *ASource, const TqmExtent &AExtent,
                                                          const QString &AWhere)
{
    auto *cloud = dynamic_cast<TekKvSourceNimbora *>(ASource);
    if (!cloud)
        throw ESourceError(QStringLiteral("The source of %1 is no cloud source").arg(DatasetName()));
    // The service's statement takes values but no condition text, so AWhere is handed over here
    // before anything is requested from the service.
    TekKvSourceNimbora::RefuseOwnCondition(ASource, AWhere);
    std::unique_ptr<TDataSet> rows =
        cloud->RunStatement(QStringLiteral("Gerda.TDVCells"), TdvCloudCellsBind(AExtent, FSrcMaxLimit));
    if (!rows)
        throw ESourceError(
            QStringLiteral("Source %1: the cloud data service prepared no rows").arg(ASource->SourceName()));
    if (FSrcMaxLimit > 0 && rows->RecordCount() == FSrcMaxLimit)
        AskUser(DatasetName() + QStringLiteral(": Maximum records reached for loading from Nimbora. Not all is loaded"),
                TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
    if (MetaDataMustUpdate()) {
        UpdateModelCounts(rows.get(), false);
        // The extent has a statement of its own and is given no values, so it does not depend on
        // AExtent. The old extent is cleared first; if no rows come back it stays cleared and does
        // not keep the previous numbers.
        const std::unique_ptr<TDataSet> ext = cloud->RunStatement(QStringLiteral("Gerda.TDVExtent"), {});
        ExtentSource().Clear();
        if (ext) {
            ext->First();
            ExtentSourceFromDataSet(*ext, false);
        }
    }
    // Counting has walked through the rows, so they are set back to the first one before they are
    // handed out.
    rows->First();
    return rows;
}

void TekKvDatasetTDV::UpdateModelCounts(TDataSet *AData, bool ATabular)
{
    MetaDataUpdated();
    kv::TWaitCursor wait;
    // The counts are set to zero before the null test, so missing data leaves zeros and not the
    // numbers of an earlier load.
    ModelCount = 0;
    SetRecordCount(0);
    if (!AData)
        return;
    const int ik = ATabular ? TdvField(AData, FFieldInfo->FieldNameID) : TdvField(AData, QStringLiteral("MODEL"));
    int records = 0;
    QString last;
    AData->DisableControls();
    for (AData->First(); !AData->Eof(); AData->Next()) {
        // A null id or a missing id column becomes the text none, so a table without ids counts as
        // one model.
        const QString k = ik >= 0 && !AData->IsNull(ik) ? AData->AsString(ik) : QStringLiteral("none");
        // Counts changes of the id and not distinct ids: A, A, B gives 2, but A, B, A would give
        // 3, which is why the statements sort by model. The test for the first row is needed
        // because last starts empty and the first id can be empty too.
        if (records == 0 || k != last)
            ++ModelCount;
        last = k;
        ++records;
    }
    AData->EnableControls();
    AData->First();
    SetRecordCount(records);
    // With profile coordinates GetPointsTabular gives null, and no preview is drawn from these
    // rows.
    const std::unique_ptr<TqmCoords> points = ATabular ? GetPointsTabular(AData) : GetPointsGerda(AData);
    if (points)
        DrawPreviewPoints(points.get(), GetExtent());
    // This has to come after SetRecordCount, because RecordCount() gives the number stored there.
    FSrcMaxLimited = FSrcMaxLimit > 0 && RecordCount() == FSrcMaxLimit;
}

void TekKvDatasetTDV::UpdateMetaData()
{
    TekKvDataset::UpdateMetaData();
    // The flag is switched off around the call so that GetData only reads. Otherwise it would
    // count the rows itself, and they would be counted a second time below. The old value is put
    // back before the null test, so a failed read leaves the update still due.
    const bool due = MetaDataMustUpdate();
    SetMetaDataMustUpdate(false);
    std::unique_ptr<TDataSet> rows = GetData();
    SetMetaDataMustUpdate(due);
    if (!rows)
        return;
    UpdateModelCounts(rows.get(), ReadsTabular(GetSource()));
    // The rows are released before the cache is written, as nothing after this point needs them.
    rows.reset();
    SaveCache();
}

// Makes one point per cell and does not merge equal positions. Missing data or missing X or Y
// columns give an empty list, not null. Rows without a position are skipped, while a missing
// elevation becomes 0.
std::unique_ptr<TqmCoords> TekKvDatasetTDV::GetPointsGerda(TDataSet *AData) const
{
    kv::TWaitCursor wait;
    auto c = std::make_unique<TqmCoords>();
    if (!AData)
        return c;
    const int ix = TdvField(AData, QStringLiteral("XUTM")), iy = TdvField(AData, QStringLiteral("YUTM"));
    const int ie = TdvField(AData, QStringLiteral("ELEVATION"));
    if (ix < 0 || iy < 0)
        return c;
    for (AData->First(); !AData->Eof(); AData->Next())
        if (!AData->IsNull(ix) && !AData->IsNull(iy))
            c->AddNew(AData->AsFloat(ix), AData->AsFloat(iy), ie >= 0 && !AData->IsNull(ie) ? AData->AsFloat(ie) : 0.0);
    AData->First();
    return c;
}

std::unique_ptr<TqmCoords> TekKvDatasetTDV::GetPointsTabular(TDataSet *AData) const
{
    // Null means that the positions are not in this table; an empty list means that they should
    // be, but none were found. Callers have to tell the two apart.
    if (FFieldInfo->UseProfileCoords)
        return nullptr;
    kv::TWaitCursor wait;
    auto c = std::make_unique<TqmCoords>();
    if (!AData)
        return c;
    const int ix = TdvField(AData, FFieldInfo->FieldNameX), iy = TdvField(AData, FFieldInfo->FieldNameY);
    const int iz = TdvField(AData, FFieldInfo->FieldNameZ);
    if (ix < 0 || iy < 0)
        return c;
    for (AData->First(); !AData->Eof(); AData->Next())
        if (!AData->IsNull(ix) && !AData->IsNull(iy))
            c->AddNew(AData->AsFloat(ix), AData->AsFloat(iy), iz >= 0 && !AData->IsNull(iz) ? AData->AsFloat(iz) : 0.0);
    AData->First();
    return c;
}

std::unique_ptr<TqmCoords> TekKvDatasetTDV::GetPointsProfile(TDataSet *AData) const
{
    // The counterpart of GetPointsTabular: it gives points only when profile coordinates are in
    // use, and null otherwise. Each point also carries the id of its profile as text, or an empty
    // text without one.
    if (!FFieldInfo->UseProfileCoords)
        return nullptr;
    kv::TWaitCursor wait;
    auto c = std::make_unique<TqmCoords>();
    if (!AData)
        return c;
    const TekKvDatasetTDVProfileFieldInfo &P = *FProfileFieldInfo;
    const int ix = TdvField(AData, P.FieldNameX), iy = TdvField(AData, P.FieldNameY),
              ii = TdvField(AData, P.FieldNameID);
    if (ix < 0 || iy < 0)
        return c;
    for (AData->First(); !AData->Eof(); AData->Next())
        if (!AData->IsNull(ix) && !AData->IsNull(iy))
            c->AddNew(AData->AsFloat(ix), AData->AsFloat(iy), 0.0,
                      ii >= 0 && !AData->IsNull(ii) ? AData->AsString(ii) : QString());
    AData->First();
    return c;
}

std::unique_ptr<TqmCoords> TekKvDatasetTDV::GetData_Points()
{
    std::unique_ptr<TDataSet> rows = GetData();
    if (!rows)
        return nullptr;
    // The rows are still owned here while the points are copied out, so the returned list does not
    // depend on the query.
    return ReadsTabular(GetSource()) ? GetPointsTabular(rows.get()) : GetPointsGerda(rows.get());
}

std::unique_ptr<TekTDVGroups> TekKvDatasetTDV::GetData_Points_Grouped(double &AMaxElevation, double &AMinElevation,
                                                                      double &AMaxDepth)
{
    // The elevations start at the opposite ends of the range, so the first real value replaces
    // both. An early return leaves these start values in place, so a caller must look at the
    // result before using them.
    AMaxElevation = -std::numeric_limits<double>::max();
    AMinElevation = std::numeric_limits<double>::max();
    AMaxDepth = std::numeric_limits<double>::max();
    if (SourceMode() != TekKvSourceModeTDV::smtTabular || !FFieldInfo->HasID())
        return nullptr;
    std::unique_ptr<TDataSet> rows = GetData();
    if (!rows)
        return nullptr;
    kv::TWaitCursor wait;
    auto groups = std::make_unique<TekTDVGroups>();
    const TekKvDatasetTDVFieldInfo &M = *FFieldInfo;
    const int ii = TdvField(rows.get(), M.FieldNameID), ix = TdvField(rows.get(), M.FieldNameX);
    const int iy = TdvField(rows.get(), M.FieldNameY), iz = TdvField(rows.get(), M.FieldNameZ);
    // Depth is looked up under the name that GenerateSQLCSV gives it, since the mapped column
    // itself is not selected.
    const int id = TdvField(rows.get(), Abs_Depth_Field());
    if (ii < 0 || ix < 0 || iy < 0 || id < 0)
        return groups;
    TqmCoords *current = nullptr;
    QString currentId;
    double topDepth = -1, lastX = 0, lastY = 0, elevation = 0, deepest = 0;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        const QString key = rows->IsNull(ii) ? QString() : rows->AsString(ii);
        const double depth = rows->IsNull(id) ? 0.0 : rows->AsFloat(id);
        // The depth is taken before any row is skipped, so all cells count for the deepest value
        // and not just those of the top row.
        deepest = std::max(deepest, depth);
        // A new list starts whenever the id changes, and it replaces any list already stored under
        // that id. This works because the statement sorts by id; with unsorted rows an id that
        // came back would lose its earlier points.
        if (!current || key != currentId) {
            auto list = std::make_unique<TqmCoords>();
            current = list.get();
            (*groups)[key] = std::move(list);
            currentId = key;
            topDepth = depth;
        }
        // Only the top row of cells gives the surface line. The first row of a model is its
        // shallowest, so for depths 0.5, 0.5 and 1.0 the first two rows pass, and the third is
        // skipped as long as DepthTolerance is below 0.5.
        if (std::fabs(depth - topDepth) > DepthTolerance)
            continue;
        if (rows->IsNull(ix) || rows->IsNull(iy))
            continue;
        const double x = rows->AsFloat(ix), y = rows->AsFloat(iy);
        if (x != lastX || y != lastY) {
            elevation = iz >= 0 && !rows->IsNull(iz) ? rows->AsFloat(iz) : 0.0;
            current->AddNew(x, y, elevation);
            lastX = x;
            lastY = y;
        }
        AMaxElevation = std::max(AMaxElevation, elevation);
        AMinElevation = std::min(AMinElevation, elevation);
    }
    // The deepest cell read, not a fixed bound.
    AMaxDepth = deepest;
    return groups;
}

TekKvSource *TekKvDatasetTDV::GetSource_Profiles() const
{
    // Profiles apply only to mapped tables. The source is looked up by name on each call and the
    // pointer is not owned here; null stands for no manager, no name or another mode.
    if (SourceMode() != TekKvSourceModeTDV::smtTabular)
        return nullptr;
    TekKalvoraSourceManager *m = KalvoraSourceManager();
    if (!m || FSourceInfoProfiles->SourceName.isEmpty())
        return nullptr;
    return m->GetSource_Name(FSourceInfoProfiles->SourceName);
}

std::unique_ptr<TDataSet> TekKvDatasetTDV::GetData_Profiles(const QString &AModelID)
{
    TekKvSource *src = GetSource_Profiles();
    if (!TdvOpenSource(src))
        return nullptr;
    // Profile tables are read from file sources only; another type gives null without a message. A
    // missing profile source has already ended in TdvOpenSource.
    if (!TdvInT(src->GetSourceType(), {ST::stCSV, ST::stASCIIFile}))
        return nullptr;
    try {
        QStringList sql;
        GenerateSQL_Profiles(src, sql, AModelID, CheckedProfileMap(src));
        return RunLines(src, sql);
    } catch (const std::exception &ex) {
        ShowGetDataError(src, TdvErrorText(ex));
        return nullptr;
    }
}

std::unique_ptr<TqmCoords> TekKvDatasetTDV::GetData_ProfileCoords(const QString &AModelID)
{
    std::unique_ptr<TDataSet> rows = GetData_Profiles(AModelID);
    // Without rows the result still depends on the map: an empty list if profile coordinates are
    // in use, and null if they are not.
    return GetPointsProfile(rows.get());
}

std::unique_ptr<TekTDVGroups> TekKvDatasetTDV::GetDate_Points_Profiles(double &AMaxElevation, double &AMinElevation,
                                                                       double &AMaxDepth)
{
    // A profile holds positions only, so all three values stay 0 even when groups are returned.
    AMaxElevation = 0;
    AMinElevation = 0;
    AMaxDepth = 0;
    std::unique_ptr<TDataSet> rows = GetData_Profiles(QString());
    if (!rows)
        return nullptr;
    kv::TWaitCursor wait;
    auto groups = std::make_unique<TekTDVGroups>();
    const TekKvDatasetTDVProfileFieldInfo &P = *FProfileFieldInfo;
    const int ix = TdvField(rows.get(), P.FieldNameX), iy = TdvField(rows.get(), P.FieldNameY);
    const int ii = TdvField(rows.get(), P.FieldNameID);
    if (ix < 0 || iy < 0)
        return groups;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        const QString key = ii >= 0 && !rows->IsNull(ii) ? rows->AsString(ii) : QString();
        // The list is found or created by id, so rows of one profile need not follow each other,
        // unlike in GetData_Points_Grouped. Rows without an id gather under the empty key.
        auto &list = (*groups)[key];
        if (!list)
            list = std::make_unique<TqmCoords>();
        list->AddNew(rows->AsFloat(ix), rows->AsFloat(iy), 0.0);
    }
    return groups;
}

std::unique_ptr<TDataSet> TekKvDatasetTDV::GetData_Heigths(const QString &AModelID)
{
    TekKvSource *src = GetSource();
    if (!TdvOpenSource(src))
        return nullptr;
    // The source is opened before its type is tested; a type outside this list gives null without
    // a message.
    if (!TdvInT(src->GetSourceType(), {ST::stAccess, ST::stCSV, ST::stASCIIFile, ST::stERTXYZ, ST::stFirebird}))
        return nullptr;
    try {
        QStringList sql;
        GenrateSQL_Heights(src, sql, AModelID, CheckedMap(src));
        return RunLines(src, sql);
    } catch (const std::exception &ex) {
        ShowGetDataError(src, TdvErrorText(ex));
        return nullptr;
    }
}

// AHeight is a depth level without its sign, as GetData_Heigths lists them. The rows are the
// distances of the cells at that level, from which their widths can be worked out.
std::unique_ptr<TDataSet> TekKvDatasetTDV::GetData_Widths(const QString &AModelID, double AHeight)
{
    TekKvSource *src = GetSource();
    if (!TdvOpenSource(src))
        return nullptr;
    if (!TdvInT(src->GetSourceType(), {ST::stAccess, ST::stCSV, ST::stASCIIFile, ST::stERTXYZ, ST::stFirebird}))
        return nullptr;
    try {
        QStringList sql;
        GenrateSQL_Widths(src, sql, AModelID, AHeight, CheckedMap(src));
        return RunLines(src, sql);
    } catch (const std::exception &ex) {
        ShowGetDataError(src, TdvErrorText(ex));
        return nullptr;
    }
}

QStringList TekKvDatasetTDV::PreviewSQLLines(const TqmExtent &AExtent, const QString &ASQLWhere)
{
    QStringList sql;
    TekKvSource *src = GetSource();
    if (!TdvOpenSource(src))
        return sql;
    if (SourceMode() != TekKvSourceModeTDV::smtTabular && IsCloudGerda(src)) {
        // The service runs its own statement with these values, never SQL
        // text of this program.
        TekKvSourceNimbora::RefuseOwnCondition(src, ASQLWhere);
        // The limit is taken from the source itself, because FSrcMaxLimit is only set when GetData
        // runs.
        return TekKvSourceNimbora::StatementLines(QStringLiteral("Gerda.TDVCells"),
                                                  TdvCloudCellsBind(AExtent, src->SrcMaxLimit()));
    }
    // The preview uses the map as entered, without the check against the source, so its names can
    // be written differently from those in the statement GetData runs.
    if (SourceMode() == TekKvSourceModeTDV::smtTabular)
        GenerateSQLCSV(src, sql, AExtent, ASQLWhere, *FFieldInfo);
    else
        GenerateSQL(src, sql, AExtent, ASQLWhere);
    return sql;
}

void RegisterTDVDatasetClass()
{
    // The manager gets the class name, the dataset type and a function that makes an empty
    // dataset, so it can create one without knowing the class. This has to run before such a
    // dataset is asked for.
    TekKalvoraDatasetManager::RegisterDatasetClass(QStringLiteral("TekKvDatasetTDV"), TekKvDatasetType::dstTDV,
                                                   [] { return std::make_unique<TekKvDatasetTDV>(); });
}
