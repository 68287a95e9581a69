// The statements of the 1D model dataset, per schema and dialect of the source.
#include "kvDatasetODV.h"

#include "kvDatasetInfo.h"
#include "kvSQLDialects.h"
#include "kvSourceADO.h"
#include "kvSourceASCII.h"
#include "kvSourceGeoSoft.h"
#include "qmTypes.h"

#include <QFileInfo>

#include <cmath>

using ST = TekKvSourceType;
using SST = TekKvSourceSubType;

namespace {
// The set is searched one by one with ==, which suits the short literal lists passed here and
// needs no order or hash of the enum values. An empty set gives false.
bool OdvSqlIn(SST s, std::initializer_list<SST> set)
{
    for (SST x : set)
        if (x == s)
            return true;
    return false;
}
bool OdvSqlInT(ST s, std::initializer_list<ST> set)
{
    for (ST x : set)
        if (x == s)
            return true;
    return false;
}
// A name quoted for the source unless it already is (checked names come quoted).
QString OdvSqlQQ(const TekKvSource *ASource, const QString &AName)
{
    // Only the first character is tested: [POSITION] passes through unchanged, while POSITION goes
    // to SQLQuoteName for the quotes of the source's dialect. Without this test a name that is
    // already quoted would get a second pair and no longer match its column.
    if (AName.startsWith(QLatin1Char('[')) || AName.startsWith(QLatin1Char('"')))
        return AName;
    return SQLQuoteName(ASource, AName);
}
QString OdvSqlFileNameOf(const TekKvSource *ASource)
{
    // The folder is dropped, so a source of /data/models.csv gives models.csv, which the
    // statements for CSV sources put after FROM. A null source gives an empty text.
    return ASource ? QFileInfo(ASource->GetSource()).fileName() : QString();
}
bool IsCSV(const TekKvSource *ASource)
{
    return ASource && ASource->GetSourceType() == ST::stCSV;
}
// Appends the extent condition on two columns to AList. Callers test afterwards whether the list
// is still empty, because an extent without area adds nothing, and an AND or WHERE in front of
// nothing would break the statement.
void Band(const TekKvSource *ASource, QStringList &AList, const TqmExtent &E, const QString &AX, const QString &AY)
{
    SQLAddExtentCondition(ASource, AList, E.MinX(), E.MaxX(), E.MinY(), E.MaxY(), AX, AY, QStringLiteral("  "));
}
// "WHERE" and the conditions, or nothing when there are none.
void OdvSqlAddWhere(QStringList &ASQL, const QStringList &ACond)
{
    // WHERE is written here and not by the callers, since a WHERE without a condition is a syntax
    // error. The conditions must already carry their own AND lines.
    if (!ACond.isEmpty())
        ASQL << QStringLiteral("WHERE") << ACond;
}
bool IsEditionType(ST t)
{
    // These are the source types for which the edition statements and the statements of one
    // position are written. For another type those methods leave the list they were given as it
    // is.
    return OdvSqlInT(t, {ST::stAccess, ST::stFirebird, ST::stNbAccess, ST::stNbFirebird, ST::stNbMSSQL, ST::stOracle,
                         ST::stNbOracle, ST::stMSSQL});
}
const QString OdvSqlAnd = QStringLiteral("    AND");
// The fixed-point text of a value at 10 significant digits with 10 decimals.
QString Fixed10(double AValue)
{
    // The value is rounded through text first and then written without an exponent. For
    // 6225123.50004 the first step gives 6225123.5, and the result is 6225123.5000000000. The 'g'
    // format alone would switch to an exponent for values of 1e10 and above.
    const double rounded = QString::number(AValue, 'g', 10).toDouble();
    return QString::number(rounded, 'f', 10);
}
} // namespace

// Tells whether GenerateSQL can select the real edition column. In multi-edition mode AEdition is
// ignored and a non-empty EditionIDs decides; otherwise 0 stands for no edition, so an AEdition of
// 0 gives false and 4 gives true.
bool TekKvDatasetODV::EditionsApply(int AEdition) const
{
    if (!FSupportsEdition)
        return false;
    return MultiEditionImport ? !EditionIDs.empty() : AEdition != 0;
}

// The two source classes share no table name method that is used here, so each is tried by
// dynamic_cast. A null source or one of another class fails both casts and gives an empty name.
QString TekKvDatasetODV::GeoSoftTableName(const TekKvSource *ASource)
{
    if (const auto *g = dynamic_cast<const TekKvSourceGeoSoft *>(ASource))
        return g->TableName();
    if (const auto *a = dynamic_cast<const TekKvSourceASCII *>(ASource))
        return a->TableName();
    return {};
}

// The comparison of a column with a text passed as a bound parameter.
namespace {
// Gives one bracketed condition ending in a named parameter, such as :DATATYPE. The value is not
// part of the text: the caller has to push an entry with the same name to SQLParams, or the
// parameter stays unbound when the statement runs.
QString ParamCondition(const TekKvSource *ASource, const QString &AColumn, const QString &AParam)
{
    return QStringLiteral("  (") + SQLUpperLike(ASource, AColumn) + QStringLiteral(" :") + AParam + QLatin1Char(')');
}
} // namespace

// Appends the model filters, each with an AND line in front, so the caller must already have
// written at least one condition after WHERE. It also adds to SQLParams without clearing it; the
// caller clears the list before the call.
void TekKvDatasetODV::ModelSelection(const TekKvSource *ASource, QStringList &ASQL, const QString &ADataType,
                                     const QString &ADataSubType, int AEdition)
{
    if (MultiEditionImport) {
        // In multi-edition mode the chosen editions replace the other filters: the early return
        // leaves out data type, subtype and AEdition. An empty EditionIDs adds no condition, since
        // IN () is not valid SQL.
        if (FSupportsEdition && !EditionIDs.empty()) {
            QStringList ids;
            for (int id : EditionIDs)
                ids << QString::number(id);
            // The ids are integers, so they can go into the text directly. The ids 3 and 7 give
            // (MODEL.EDITION IN (3,7)).
            ASQL << OdvSqlAnd
                 << QStringLiteral("  (MODEL.EDITION IN (") + ids.join(QLatin1Char(',')) + QStringLiteral("))");
        }
        return;
    }
    // The text (all) is the marker for no filter on this column; the same marker is used for the
    // subtype and in GenerateSQL_Editions.
    if (ADataType != QLatin1String("(all)")) {
        ASQL << OdvSqlAnd << ParamCondition(ASource, QStringLiteral("ODVMODSE.DATATYPE"), QStringLiteral("DATATYPE"));
        // The value is bound in upper case to fit the comparison that SQLUpperLike writes for the
        // column. Leaving out toUpper here would make lower-case input miss its rows.
        SQLParams.push_back({QStringLiteral("DATATYPE"), ADataType.toUpper()});
    }
    if (ADataSubType != QLatin1String("(all)")) {
        ASQL << OdvSqlAnd
             << ParamCondition(ASource, QStringLiteral("ODVMODSE.DATSUBTYPE"), QStringLiteral("DATSUBTYPE"));
        SQLParams.push_back({QStringLiteral("DATSUBTYPE"), ADataSubType.toUpper()});
    }
    if (AEdition != 0)
        ASQL << OdvSqlAnd << QStringLiteral("  (MODEL.EDITION = ") + QString::number(AEdition) + QLatin1Char(')');
}

// ---------------------------------------------------------------- GERDA models

void TekKvDatasetODV::GenerateSQL(const TekKvSource *ASource, QStringList &ASQL, const TqmExtent &AExtent,
                                  const QString &ADataType, const QString &ADataSubType, const QString &AWhere,
                                  int AEdition, int AMoreThan, int ALessThan, bool AMoreThanUse, bool ALessThanUse,
                                  bool AUseLineNo)
{
    // The parameters belong to one statement. ModelSelection appends to the list, so values left
    // from an earlier statement would be bound along with the new ones if it were not emptied
    // first.
    SQLParams.clear();
    const QString V = IsGerdaSupModel ? QStringLiteral("ODVSUPPLLAYERPARAM.NUMVALUE") : QStringLiteral("ODVLAYER.RHO");
    // This list is used twice, in SELECT and in ORDER BY. It starts with the layer number, so the
    // rows of one position arrive in layer order; a column put in front of it would change the
    // sorting too.
    const QString L = IsGerdaSupModel ? QStringLiteral("ODVSUPPLLAYERPARAM.SUPPLLAYER, ODVLAYER.LAYER, "
                                                       "ODVLAYER.THICKNESS, ODVLAYER.DEPTOP, ODVLAYER.DEPBOTTOM")
                                      : QStringLiteral("ODVLAYER.LAYER, ODVLAYER.THICKNESS, ODVLAYER.DEPTOP, "
                                                       "ODVLAYER.DEPBOTTOM");
    const QString T = IsGerdaSupModel ? QStringLiteral("ODVSUPPLLAYERPARAM, ODVLAYER") : QStringLiteral("ODVLAYER");
    // The result has an EDITION column in both cases. Without a usable edition it is the constant
    // 0, so a reader can ask for the column by name whatever the schema supports.
    const QString E = EditionsApply(AEdition) ? QStringLiteral(", MODEL.EDITION") : QStringLiteral(", 0 as EDITION");
    const bool lineNo = AUseLineNo && !IsGerdaSupModel;
    // POSITION is a keyword in SQL, so it is quoted in the way of the source's dialect and then
    // reused in the column list, the join and the sorting.
    const QString pos = OdvSqlQQ(ASource, QStringLiteral("POSITION"));
    ASQL.clear();
    // The row limit has two places because dialects differ: some take it right after SELECT, as
    // TOP, others as a condition, as ROWNUM. The same FSrcMaxLimit goes to SQLTopClause here and
    // to SQLAddRowNumLimit below.
    ASQL << QStringLiteral("SELECT ") + SQLTopClause(ASource, FSrcMaxLimit);
    if (lineNo)
        ASQL << QStringLiteral(" ODVPOS.LINENO, ");
    ASQL << QStringLiteral(" MODEL.NAME, MODEL.IDENT") + E
                + QStringLiteral(", ODVMODSE.DATATYPE, ODVMODSE.DATSUBTYPE, ODVPOS.MODEL, ODVPOS.") + pos
                + QStringLiteral(", ODVPOS.XUTM, ODVPOS.YUTM, ODVPOS.ELEVATION, ") + L + QStringLiteral(", ") + V;
    ASQL << QStringLiteral("FROM") << QStringLiteral("  MODEL, ODVMODSE, ODVPOS, ") + T;
    ASQL << QStringLiteral("WHERE") << QStringLiteral("  (MODEL.MODEL = ODVPOS.MODEL)") << OdvSqlAnd
         << QStringLiteral("  (ODVMODSE.MODEL = ODVPOS.MODEL)");
    // A supplementary value is tied to its layer by model, position and layer number together. The
    // LAYERPARAM condition picks one parameter; without it a layer would come back once for each
    // parameter stored for it.
    if (IsGerdaSupModel)
        ASQL << OdvSqlAnd << QStringLiteral("(ODVPOS.MODEL = ODVSUPPLLAYERPARAM.MODEL)") << OdvSqlAnd
             << QStringLiteral("(ODVSUPPLLAYERPARAM.\"POSITION\" = ODVPOS.\"POSITION\")") << OdvSqlAnd
             << QStringLiteral("(ODVSUPPLLAYERPARAM.LAYERPARAM = ") + QString::number(GerdaSupLayerParam)
                    + QLatin1Char(')')
             << OdvSqlAnd << QStringLiteral("  (ODVSUPPLLAYERPARAM.SUPPLLAYER = ODVLAYER.LAYER)");
    // Layers are joined on model and position. With the model alone, each position would be paired
    // with the layers of all positions of that model.
    ASQL << OdvSqlAnd << QStringLiteral("  (ODVPOS.MODEL = ODVLAYER.MODEL)") << OdvSqlAnd
         << QStringLiteral("  (ODVPOS.") + pos + QStringLiteral(" = ODVLAYER.") + pos + QLatin1Char(')');
    ModelSelection(ASource, ASQL, ADataType, ADataSubType, AEdition);
    // Both layer limits are exclusive and each has its own switch, so 0 can be used as a real
    // limit. More than 3 together with less than 6 leaves positions with 4 or 5 layers.
    if (AMoreThanUse)
        ASQL << OdvSqlAnd << QStringLiteral("  (ODVPOS.NUMLAYERS > ") + QString::number(AMoreThan) + QLatin1Char(')');
    if (ALessThanUse)
        ASQL << OdvSqlAnd << QStringLiteral("  (ODVPOS.NUMLAYERS < ") + QString::number(ALessThan) + QLatin1Char(')');
    // "AND" only before a band that is there (an extent without area has none).
    QStringList band;
    Band(ASource, band, AExtent, QStringLiteral("ODVPOS.XUTM"), QStringLiteral("ODVPOS.YUTM"));
    if (!band.isEmpty())
        ASQL << OdvSqlAnd << band;
    // The last argument says that conditions stand before this text, which holds here because the
    // joins are written in every case.
    SQLAddWhereText(ASQL, AWhere, true);
    SQLAddRowNumLimit(ASource, ASQL, FSrcMaxLimit, true);
    // Sorting by model and then position keeps the layers of one sounding on consecutive rows; the
    // layer columns follow, so a reader can build a sounding in one pass.
    ASQL << QStringLiteral("ORDER BY ")
         << QStringLiteral(" ODVPOS.MODEL, ODVPOS.") + pos + QStringLiteral(", ") + L
                + (lineNo ? QStringLiteral(", ODVPOS.LINENO") : QString());
    LogSQL(ASQL, QStringLiteral("ODV_Layers"));
}

// Returns the statement as one text. It can contain :DATATYPE and :DATSUBTYPE, whose values stay
// in SQLParams, so they have to be bound before another statement is generated. Rows repeated by
// the joins do no harm, since MIN and MAX do not change with duplicates.
QString TekKvDatasetODV::GenerateSQL_MinMaxXY_Gerda(const TekKvSource *ASource, const QString &ADataType,
                                                    const QString &ADataSubType, const QString &, int AEdition)
{
    SQLParams.clear();
    QStringList l;
    l << QStringLiteral("SELECT") << QStringLiteral("  MIN(XUTM) AS MINX,") << QStringLiteral("  MAX(XUTM) AS MAXX,")
      << QStringLiteral("  MIN(YUTM) AS MINY,") << QStringLiteral("  MAX(YUTM) AS MAXY") << QStringLiteral("FROM")
      << QStringLiteral("  ODVPOS, ODVMODSE, MODEL") << QStringLiteral("WHERE")
      << QStringLiteral("  (ODVMODSE.MODEL = ODVPOS.MODEL)") << OdvSqlAnd
      << QStringLiteral("  (MODEL.MODEL = ODVPOS.MODEL)");
    ModelSelection(ASource, l, ADataType, ADataSubType, AEdition);
    LogSQL(l, QStringLiteral("ODV_MinMaxXY"));
    return l.join(QLatin1Char('\n'));
}

// ---------------------------------------------------------------- layer tables

void TekKvDatasetODV::GenerateSQL_TabularModels(const TekKvSource *AOwn, const TekKvSource *S, QStringList &ASQL,
                                                const TqmExtent &AExtent, const QString &AWhere,
                                                const TekKvSubSourceInfo &R, const TekKvDatasetODVLayerFieldInfo &M)
{
    SQLParams.clear();
    // Two sources take part: AOwn decides the column list and the limit after SELECT, while S
    // decides the table, the conditions and the quoting. A null AOwn counts as sstNone and so
    // selects all columns.
    const SST own = AOwn ? AOwn->SourceSubType() : SST::sstNone;
    QString C;
    // These sources get a list of the mapped columns and not a star. Only the group column is
    // optional here; the other names must be filled, since an empty one would leave two commas
    // side by side.
    if (OdvSqlIn(own, {SST::sstNbAccess, SST::sstNbFirebird, SST::sstNbMSSQL, SST::sstNbOracle})) {
        C = M.FieldNamePrimaryKey + QLatin1Char(',') + M.FieldNameLayerKey;
        if (!M.FieldNameGroupKey.isEmpty())
            C += QLatin1Char(',') + M.FieldNameGroupKey;
        C += QLatin1Char(',') + M.FieldNameXPosition + QLatin1Char(',') + M.FieldNameYPosition + QLatin1Char(',')
             + M.FieldNameElevation + QLatin1Char(',') + M.FieldNameLayerTop + QLatin1Char(',') + M.FieldNameLayerBottom
             + QLatin1Char(',') + M.FieldNameLayerValue;
    } else {
        C = QStringLiteral(" * ");
    }
    ASQL.clear();
    ASQL << QStringLiteral("SELECT ") + SQLTopClause(AOwn, FSrcMaxLimit) << C << QStringLiteral(" FROM ")
         << QStringLiteral("  ") + (IsCSV(S) ? OdvSqlFileNameOf(S) : R.TableName);
    // The conditions are collected apart from the statement. Each later step is told through
    // cond.isEmpty() whether it needs an AND, and WHERE is written only if something was
    // collected.
    QStringList cond;
    Band(S, cond, AExtent, M.FieldNameXPosition, M.FieldNameYPosition);
    SQLAddEveryNthFilter(S, cond, LoadEvery, !cond.isEmpty(), M.FieldNamePrimaryKey);
    // The test is for null, not for empty. A null filter means all groups, while an empty but
    // non-null text is a real filter and asks for rows whose group column equals an empty text.
    if (!FGroupFilter.isNull()) {
        // One line: the group column equal to the bound group name.
        if (!cond.isEmpty())
            cond << OdvSqlAnd;
        cond << QStringLiteral("  (") + OdvSqlQQ(S, M.FieldNameGroupKey) + QStringLiteral(" = :GROUPNAME)");
        SQLParams.push_back({QStringLiteral("GROUPNAME"), FGroupFilter});
    }
    SQLAddWhereText(cond, AWhere, !cond.isEmpty());
    SQLAddRowNumLimit(S, cond, FSrcMaxLimit, !cond.isEmpty());
    OdvSqlAddWhere(ASQL, cond);
    ASQL << QStringLiteral(" ORDER BY ");
    // The rows are sorted by group, model and layer, so the layers of a model follow each other.
    // Without a mapped layer number the layer top takes its place and gives the same downward
    // order.
    if (!M.FieldNameGroupKey.isEmpty())
        ASQL << OdvSqlQQ(S, M.FieldNameGroupKey) + QStringLiteral(" , ");
    ASQL << OdvSqlQQ(S, M.FieldNamePrimaryKey);
    ASQL << QStringLiteral(" , ")
                + (M.FieldNameLayerKey.isEmpty() ? OdvSqlQQ(S, M.FieldNameLayerTop) : OdvSqlQQ(S, M.FieldNameLayerKey));
    LogSQL(ASQL, QStringLiteral("ODV_Layers"));
}

QString TekKvDatasetODV::GenerateSQL_MinMaxXY_Tabular(const TekKvSource *ASource, const TekKvSubSourceInfo &R,
                                                      const TekKvDatasetODVLayerFieldInfo &M, const QString &AWhere)
{
    QStringList l;
    l << QStringLiteral("SELECT") << QStringLiteral("  MIN(") + M.FieldNameXPosition + QStringLiteral(") AS MINX,")
      << QStringLiteral("  MAX(") + M.FieldNameXPosition + QStringLiteral(") AS MAXX,")
      << QStringLiteral("  MIN(") + M.FieldNameYPosition + QStringLiteral(") AS MINY,")
      << QStringLiteral("  MAX(") + M.FieldNameYPosition + QStringLiteral(") AS MAXY") << QStringLiteral("FROM")
      << QStringLiteral("  ") + (IsCSV(ASource) ? OdvSqlFileNameOf(ASource) : R.TableName);
    // A text of just two quote characters counts as no condition, like an empty one. Without this
    // test the statement would end in WHERE "".
    if (!AWhere.isEmpty() && AWhere != QLatin1String("\"\"")) {
        l << QStringLiteral("WHERE");
        // False, because WHERE has just been written and no condition stands before the text.
        SQLAddWhereText(l, AWhere, false);
    }
    LogSQL(l, QStringLiteral("ODV_MinMaxXY"));
    return l.join(QLatin1Char('\n'));
}

// ---------------------------------------------------------------- GeoSoft

void TekKvDatasetODV::GenerateSQL_GeoSoftModels(const TekKvSource *ASource, QStringList &ASQL, const TqmExtent *AExtent,
                                                const QString &AWhere, const TekKvDatasetODVLayerColumnInfo &K,
                                                bool APreview)
{
    SQLParams.clear();
    ASQL.clear();
    // ASQL is cleared before this test, so a null source gives an empty statement and not the one
    // of the previous call.
    if (!ASource)
        return;
    const ST type = ASource->GetSourceType();
    const auto *ascii = dynamic_cast<const TekKvSourceASCII *>(ASource);
    // The sort column exists only for the ASCII source; for a GeoSoft source the text stays empty
    // and the model key takes over in ORDER BY.
    const QString index = ascii ? ascii->SelectSortOrder() : QString();
    ASQL << QStringLiteral("SELECT ");
    if (APreview)
        ASQL << SQLTopClause(ASource, 1000);
    if (type == ST::stGeoSoft) {
        ASQL << QStringLiteral(" * ") << QStringLiteral(" FROM ") << GeoSoftTableName(ASource);
    } else if (type == ST::stASCIIFile) {
        QString cols;
        // Each name is followed by a comma, so the sort column added after the last one has to
        // close the list.
        auto add = [&](int c) { cols += K.GetFieldName(c) + QStringLiteral(", "); };
        add(K.ColXPosition);
        add(K.ColYPosition);
        if (K.HasElevation())
            add(K.ColElevation);
        // One row holds a whole model here: tops, bottoms and values each take a run of columns,
        // one array after the other, unlike the layer tables with one row per layer.
        for (int c : K.ColLayerTopArray())
            add(c);
        for (int c : K.ColLayerBottomArray())
            add(c);
        for (int c : K.ColLayerValueArray())
            add(c);
        if (K.HasGrouping())
            add(K.ColGroupKey);
        ASQL << cols + index << QStringLiteral(" FROM ") << GeoSoftTableName(ASource);
    } else {
        return;
    }
    // Without an extent the statement ends after the table name: no condition, no sorting, and no
    // log entry.
    if (!AExtent)
        return;
    QStringList cond;
    Band(ASource, cond, *AExtent, K.GetFieldName(K.ColXPosition), K.GetFieldName(K.ColYPosition));
    SQLAddWhereText(cond, AWhere, !cond.isEmpty());
    SQLAddRowNumLimit(ASource, cond, FSrcMaxLimit, !cond.isEmpty());
    if (type == ST::stASCIIFile) {
        // Thinning counts on the sort column, so it is limited to the ASCII source, where that
        // column exists. The source's own join condition comes last.
        SQLAddEveryNthFilter(ASource, cond, LoadEvery, !cond.isEmpty(), index);
        if (ascii)
            SQLAddWhereText(cond, ascii->WhereJoin(), !cond.isEmpty());
    }
    OdvSqlAddWhere(ASQL, cond);
    ASQL << QStringLiteral(" ORDER BY ");
    QString order;
    if (K.ColGroupKey > 0)
        order = OdvSqlQQ(ASource, K.GetFieldName(K.ColGroupKey)) + QStringLiteral(" , ");
    order += type == ST::stASCIIFile ? OdvSqlQQ(ASource, index) : OdvSqlQQ(ASource, K.GetFieldName(K.ColModelKey));
    ASQL << order;
    LogSQL(ASQL, QStringLiteral("ODV_Layers"));
}

QString TekKvDatasetODV::GenerateSQL_MinMaxXY_GeoSoft(const TekKvSource *ASource,
                                                      const TekKvDatasetODVLayerColumnInfo &K, const QString &AWhere)
{
    const QString x = K.GetFieldName(K.ColXPosition);
    const QString y = K.GetFieldName(K.ColYPosition);
    QStringList l;
    l << QStringLiteral("SELECT") << QStringLiteral("  MIN(") + x + QStringLiteral(") AS MINX,")
      << QStringLiteral("  MAX(") + x + QStringLiteral(") AS MAXX,")
      << QStringLiteral("  MIN(") + y + QStringLiteral(") AS MINY,")
      << QStringLiteral("  MAX(") + y + QStringLiteral(") AS MAXY") << QStringLiteral("FROM")
      << QStringLiteral("  ") + GeoSoftTableName(ASource);
    // WHERE may be written once only. The user's text brings it if there is one; otherwise the
    // join condition of the ASCII source does. Passing hasWhere on tells SQLAddWhereText whether
    // the join needs an AND in front.
    const bool hasWhere = !AWhere.isEmpty() && AWhere != QLatin1String("\"\"");
    if (hasWhere) {
        l << QStringLiteral("WHERE");
        SQLAddWhereText(l, AWhere, false);
    }
    if (ASource && ASource->SourceSubType() == SST::sstASCIIFile) {
        const auto *ascii = dynamic_cast<const TekKvSourceASCII *>(ASource);
        const QString join = ascii ? ascii->WhereJoin() : QString();
        if (!hasWhere && !join.isEmpty())
            l << QStringLiteral("WHERE");
        SQLAddWhereText(l, join, hasWhere);
    }
    LogSQL(l, QStringLiteral("ODV_MinMaxXY"));
    return l.join(QLatin1Char('\n'));
}

void TekKvDatasetODV::GenerateSQL_GeoSoftData(QStringList &ASQL, const TqmExtent *AExtent, const QString &AWhere,
                                              const TekKvDatasetODVDataColumnInfo &D, const TekKvSource *R)
{
    SQLParams.clear();
    ASQL.clear();
    ASQL << QStringLiteral("SELECT ") + SQLTopClause(R, FSrcMaxLimit) << QStringLiteral(" * ")
         << QStringLiteral(" FROM ") + GeoSoftTableName(R) << QStringLiteral("WHERE");
    if (AExtent) {
        QStringList cond;
        Band(R, cond, *AExtent, D.GetFieldName(D.ColXPosition), D.GetFieldName(D.ColYPosition));
        SQLAddWhereText(cond, AWhere, !cond.isEmpty());
        SQLAddRowNumLimit(R, cond, FSrcMaxLimit, !cond.isEmpty());
        // WHERE was written together with the table name and is still the last entry at this
        // point, so removeLast takes away exactly that word. Adding a line to ASQL before this
        // test would remove the wrong one.
        if (cond.isEmpty())
            ASQL.removeLast();
        ASQL << cond << QStringLiteral(" ORDER BY ") << OdvSqlQQ(R, D.GetFieldName(D.ColModelKey));
    } else {
        // Without an extent the rows are bounded by model index and not by row count, so the
        // models that are read come complete, up to index 999.
        ASQL << QStringLiteral("MODEL_INDEX < 1000");
    }
    LogSQL(ASQL, QStringLiteral("ODV_Layers"));
}

// Selects the rows of a single model by its index, which is a number and goes into the text
// directly; no parameter is bound.
void TekKvDatasetODV::GenerateSQL_GeoSoftModel(QStringList &ASQL, int AModelIndex, const TekKvSource *ASource)
{
    SQLParams.clear();
    ASQL.clear();
    ASQL << QStringLiteral("SELECT") << QStringLiteral("  *") << QStringLiteral("FROM  ") + GeoSoftTableName(ASource)
         << QStringLiteral("WHERE")
         << QStringLiteral("  (MODEL_INDEX = ") + QString::number(AModelIndex) + QLatin1Char(')');
}

// Searches a square of 10 by 10 units around the point, with exclusive bounds. For AX = 500000 the
// X column must lie between 499995.0000000000 and 500005.0000000000. More than one row can match,
// and the column names go in as given.
void TekKvDatasetODV::GenerateSQL_GeoSoftDataAt(QStringList &ASQL, double AX, double AY, const QString &AXColumn,
                                                const QString &AYColumn, const TekKvSource *ARawSource)
{
    SQLParams.clear();
    ASQL.clear();
    ASQL << QStringLiteral("SELECT") << QStringLiteral("  *") << QStringLiteral("FROM ") + GeoSoftTableName(ARawSource)
         << QStringLiteral("WHERE ")
         << QLatin1Char('(') + AXColumn + QStringLiteral(" < ") + Fixed10(AX + 5) + QLatin1Char(')')
         << QStringLiteral("AND ")
         << QLatin1Char('(') + AXColumn + QStringLiteral(" > ") + Fixed10(AX - 5) + QLatin1Char(')')
         << QStringLiteral("AND ")
         << QLatin1Char('(') + AYColumn + QStringLiteral(" < ") + Fixed10(AY + 5) + QLatin1Char(')')
         << QStringLiteral("AND ")
         << QLatin1Char('(') + AYColumn + QStringLiteral(" > ") + Fixed10(AY - 5) + QLatin1Char(')');
}

// ---------------------------------------------------------------- lists

void TekKvDatasetODV::GenerateSQL_Types(const TekKvSource *ASource, QStringList &ASQL)
{
    SQLParams.clear();
    if (ASource) {
        const SST s = ASource->SourceSubType();
        const QStringList head{QStringLiteral("SELECT DISTINCT"), QStringLiteral("  DATATYPE, DATSUBTYPE"),
                               QStringLiteral("FROM")};
        // In the GERDA schema the type pairs stand in ODVMODSE; other sources hold them in the
        // layer table itself. For a subtype in neither branch ASQL keeps its content.
        if (IsGerda(s)) {
            ASQL.clear();
            ASQL << head << QStringLiteral("  ODVMODSE");
        } else if (OdvSqlIn(s, {SST::sstAccess, SST::sstCSVCSV, SST::sstCSVTXT, SST::sstFirebird, SST::sstOracle,
                                SST::sstMSSQL})) {
            ASQL.clear();
            ASQL << head
                 << QStringLiteral("  ") + (IsCSV(ASource) ? OdvSqlFileNameOf(ASource) : FSourceInfoLayers->TableName);
        }
    }
    LogSQL(ASQL, QStringLiteral("ODV_Types"));
}

void TekKvDatasetODV::GenerateSQL_Editions(const TekKvSource *ASource, QStringList &ASQL, const TqmExtent &E,
                                           const QString &ADataType, const QString &ADataSubType)
{
    SQLParams.clear();
    if (ASource && IsEditionType(ASource->GetSourceType())) {
        ASQL.clear();
        ASQL << QStringLiteral("SELECT DISTINCT")
             << QStringLiteral("  MOEDITION.EDITION, MOEDITION.MODSUBTYPE, MOEDITION.IDENT") << QStringLiteral("FROM")
             << QStringLiteral("  MODEL, MOEDITION, ODVPOS, ODVMODSE") << QStringLiteral("WHERE")
             << QStringLiteral("  (MODEL.MODEL = ODVPOS.MODEL)") << OdvSqlAnd
             << QStringLiteral("  (MODEL.MODEL = ODVMODSE.MODEL)") << OdvSqlAnd
             << QStringLiteral("  (MODEL.EDITION = MOEDITION.EDITION)");
        if (ADataType != QLatin1String("(all)")) {
            ASQL << OdvSqlAnd << ParamCondition(ASource, QStringLiteral("DATATYPE"), QStringLiteral("DATATYPE"));
            SQLParams.push_back({QStringLiteral("DATATYPE"), ADataType.toUpper()});
        }
        if (ADataSubType != QLatin1String("(all)")) {
            ASQL << OdvSqlAnd << ParamCondition(ASource, QStringLiteral("DATSUBTYPE"), QStringLiteral("DATSUBTYPE"));
            SQLParams.push_back({QStringLiteral("DATSUBTYPE"), ADataSubType.toUpper()});
        }
        // Bounds are widened to whole numbers so that a position on the edge is not lost: 500000.7
        // to 500010.2 becomes 500000 to 500011. The integer keeps all digits, where the default
        // text of a double has six significant ones.
        auto n = [](double v) { return QString::number(qint64(v)); };
        ASQL << OdvSqlAnd << QStringLiteral("  (ODVPOS.XUTM >= ") + n(std::floor(E.MinX())) + QLatin1Char(')')
             << OdvSqlAnd << QStringLiteral("  (ODVPOS.XUTM <= ") + n(std::ceil(E.MaxX())) + QLatin1Char(')')
             << OdvSqlAnd << QStringLiteral("  (ODVPOS.YUTM >= ") + n(std::floor(E.MinY())) + QLatin1Char(')')
             << OdvSqlAnd << QStringLiteral("  (ODVPOS.YUTM <= ") + n(std::ceil(E.MaxY())) + QLatin1Char(')');
    }
    LogSQL(ASQL, QStringLiteral("ODV_Editions"));
}

void TekKvDatasetODV::GenerateSQL_Extented_Editions(const TekKvSource *ASource, QStringList &ASQL, const TqmExtent &)
{
    SQLParams.clear();
    if (ASource && IsEditionType(ASource->GetSourceType())) {
        // Access gets the IDENT column through CStr, its own conversion to text; the other
        // dialects take the column directly.
        const bool access = OdvSqlInT(ASource->GetSourceType(), {ST::stAccess, ST::stNbAccess});
        ASQL.clear();
        // Gives one row per edition with its extent. Only e.EDITION is grouped, so each other
        // column needs an aggregate. The sub-select ds first reduces the types to one row per
        // edition, which keeps several ODVMODSE rows of a model from multiplying its positions.
        // The brackets around the joins are required by Access.
        ASQL << QStringLiteral("SELECT") << QStringLiteral("  e.EDITION,")
             << (access ? QStringLiteral(" MIN(CStr(e.IDENT)) AS IDENT,") : QStringLiteral(" MIN(e.IDENT) AS IDENT,"))
             << QStringLiteral("  MIN(ds.DATATYPE)   AS DATATYPE,")
             << QStringLiteral("  MIN(ds.DATSUBTYPE) AS DATSUBTYPE,") << QStringLiteral("  MIN(p.XUTM) AS MinX,")
             << QStringLiteral("  MAX(p.XUTM) AS MaxX,") << QStringLiteral("  MIN(p.YUTM) AS MinY,")
             << QStringLiteral("  MAX(p.YUTM) AS MaxY") << QStringLiteral("FROM") << QStringLiteral("  ((MODEL AS m")
             << QStringLiteral("    INNER JOIN MOEDITION AS e ON m.EDITION = e.EDITION)")
             << QStringLiteral("    INNER JOIN ODVPOS AS p ON m.MODEL = p.MODEL)") << QStringLiteral("  INNER JOIN (")
             << QStringLiteral("    SELECT m.EDITION, MIN(s.DATATYPE) AS DATATYPE, MIN(s.DATSUBTYPE) AS DATSUBTYPE")
             << QStringLiteral("    FROM MODEL AS m")
             << QStringLiteral("    INNER JOIN ODVMODSE AS s ON s.MODEL = m.MODEL")
             << QStringLiteral("    GROUP BY m.EDITION") << QStringLiteral("  ) AS ds ON ds.EDITION = e.EDITION")
             << QStringLiteral("GROUP BY") << QStringLiteral("  e.EDITION") << QStringLiteral("ORDER BY")
             << QStringLiteral("  e.EDITION;");
    }
    LogSQL(ASQL, QStringLiteral("ODV_Editions"));
}

// ---------------------------------------------------------------- one position

void TekKvDatasetODV::GenerateSQL_Data(const TekKvSource *ASource, QStringList &ASQL, int AModel, int APosition)
{
    SQLParams.clear();
    // The source is tested before ASQL is cleared, so an unsuitable source leaves the list as it
    // was and nothing is logged. GenerateSQL_Units and GenerateSQL_Layers work in the same way.
    if (!ASource || !IsEditionType(ASource->GetSourceType()))
        return;
    ASQL.clear();
    ASQL << QStringLiteral("SELECT")
         << QStringLiteral(" MODEL, DATASET, MOPOSITION, DAPOSITION, \"SEQUENCE\", ABSCIVAL, \"SEGMENT\", ORDIRESVAL, "
                           "ORDIMEAVAL, ORDISTDVAL, ORDIRESVAL2, ORDIMEAVAL2, ORDISTDVAL2")
         << QStringLiteral("FROM") << QStringLiteral("  ODVFWRES") << QStringLiteral("WHERE")
         << QStringLiteral("  (ODVFWRES.MODEL = ") + QString::number(AModel) + QLatin1Char(')');
    // A position of 0 or below means all positions of the model; the sorting by MOPOSITION then
    // keeps the rows of each position together.
    if (APosition > 0)
        ASQL << OdvSqlAnd
             << QStringLiteral("  (ODVFWRES.MOPOSITION = ") + QString::number(APosition) + QLatin1Char(')');
    ASQL << QStringLiteral("ORDER BY MOPOSITION, ODVFWRES.") + OdvSqlQQ(ASource, QStringLiteral("SEQUENCE"))
                + QStringLiteral(", ODVFWRES.") + OdvSqlQQ(ASource, QStringLiteral("SEGMENT"));
    LogSQL(ASQL, QStringLiteral("ODV_Data"));
}

void TekKvDatasetODV::GenerateSQL_Units(const TekKvSource *ASource, QStringList &ASQL, int AModel, int APosition)
{
    SQLParams.clear();
    if (!ASource || !IsEditionType(ASource->GetSourceType()))
        return;
    ASQL.clear();
    ASQL << QStringLiteral("SELECT")
         << QStringLiteral(" MODEL, DATASET, MOPOSITION, DAPOSITION, ABSCIPARAM, ORDIPARAM, ORDIPARAM2")
         << QStringLiteral("FROM") << QStringLiteral("  ODVPDSEP") << QStringLiteral("WHERE")
         << QStringLiteral("  (ODVPDSEP.MODEL = ") + QString::number(AModel) + QLatin1Char(')');
    // As in GenerateSQL_Data, a position of 0 or below gives the units of all positions of the
    // model.
    if (APosition > 0)
        ASQL << OdvSqlAnd
             << QStringLiteral("  (ODVPDSEP.MOPOSITION = ") + QString::number(APosition) + QLatin1Char(')');
    ASQL << QStringLiteral("ORDER BY MOPOSITION");
    LogSQL(ASQL, QStringLiteral("ODV_Units"));
}

void TekKvDatasetODV::GenerateSQL_Layers(const TekKvSource *ASource, QStringList &ASQL, int AModel, int APosition)
{
    SQLParams.clear();
    if (!ASource || !IsEditionType(ASource->GetSourceType()))
        return;
    // The quoted name is needed in the condition and in the sorting, so it is made once for both.
    const QString pos = OdvSqlQQ(ASource, QStringLiteral("POSITION"));
    ASQL.clear();
    ASQL << QStringLiteral("SELECT")
         << QStringLiteral("  ODVLAYER.LAYER, ODVLAYER.RHO, ODVLAYER.RHOSTDDEV, ODVLAYER.THICKNESS, "
                           "ODVLAYER.THKSTDDEV, ODVLAYER.DEPBOTTOM, ODVLAYER.DBOTSTDDEV")
         << QStringLiteral("FROM") << QStringLiteral("  ODVLAYER") << QStringLiteral("WHERE")
         << QStringLiteral("  (ODVLAYER.MODEL = ") + QString::number(AModel) + QLatin1Char(')');
    if (APosition > 0)
        ASQL << OdvSqlAnd
             << QStringLiteral("  (ODVLAYER.") + pos + QStringLiteral(" = ") + QString::number(APosition)
                    + QLatin1Char(')');
    ASQL << QStringLiteral("ORDER BY ODVLAYER.MODEL, ODVLAYER.") + pos;
    LogSQL(ASQL, QStringLiteral("ODV_ModelLayers"));
}

void TekKvDatasetODV::GenerateSQL_GerdaSubLayers(const TekKvSource *ASource, QStringList &ASQL)
{
    SQLParams.clear();
    if (!ASource)
        return;
    // The join pairs each parameter number found in the data with its description, and DISTINCT
    // reduces the many layer rows to one per pair. The LAYERPARAM numbers are the ones GenerateSQL
    // compares with GerdaSupLayerParam.
    ASQL << QStringLiteral("SELECT DISTINCT a.LAYERPARAM, b.LONGTEXT ")
         << QStringLiteral("FROM ODVSUPPLLAYERPARAM a, ODVSUPPLLAYERPARAMTYLST b ")
         << QStringLiteral("WHERE a.LAYERPARAM = b.LAYERPARAM");
}
