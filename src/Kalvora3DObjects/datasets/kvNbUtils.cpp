/*
 * Builds the SQL texts of the portal catalogue as plain strings; nothing here runs a query. The
 * list builders start from a fixed SELECT and append conditions for the extent, the publication
 * state and, for grids and wells, a further filter. The extent condition comes from one helper
 * that returns an empty text when no filtering is wanted, so the builders test for empty before
 * they join it. Queries that already have a WHERE for their table join append " AND ..." directly,
 * while the single-table ones collect conditions and let a helper add WHERE when needed. Item
 * identifiers go through the quoting function before they enter a text.
 */
#include "kvNbUtils.h"

#include "qmTypes.h"

#include <QStringList>

#include <cmath>

namespace {

// Writes a bound as plain digits. QString::number on the double itself would use six significant
// digits, so 5400123 would become 5.40012e+06 and shift the bound. The cast cuts toward zero, so
// the caller rounds first; the value must be finite and fit into a qint64.
QString NbWhole(double AValue)
{
    return QString::number(static_cast<qint64>(AValue));
}

// The conditions joined by AND behind WHERE (nothing when there is none).
QString NbWhere(const QStringList &AConditions)
{
    // The leading blank lets the result follow a table name or alias directly: conditions a and b
    // give " WHERE a AND b".
    return AConditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + AConditions.join(QStringLiteral(" AND "));
}

// An empty result means "no restriction". Callers must check for it, since joining it with AND
// would leave a broken statement. The column names are passed on in the order min X, max X, min Y,
// max Y.
QString NbExtentCondition(bool AExentfilter, const TqmExtent *AExtent, const QString &ATable, const QString &AMinX,
                          const QString &AMaxX, const QString &AMinY, const QString &AMaxY)
{
    if (!AExentfilter || !AExtent)
        return {};
    return TKalvoraNbUtils::ExtentSQL(ATable, AMinX, AMaxX, AMinY, AMaxY, *AExtent);
}

} // namespace

// Makes a literal such as 'O''Brien' from O'Brien. The inner quotes are doubled before the outer
// ones are added; the other way round the enclosing quotes would be doubled too.
QString TKalvoraNbUtils::Quoted(const QString &AText)
{
    QString t = AText;
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

// Two boxes overlap when each one starts before the other ends, on both axes; touching edges count
// because the comparisons include equality. For an extent of X 10.2 to 20.7 the bounds become 10
// and 21, so an item from 21 to 30 is still listed.
QString TKalvoraNbUtils::ExtentSQL(const QString &ATable, const QString &AFieldMinX, const QString &AFieldMaxX,
                                   const QString &AFieldMinY, const QString &AFieldMaxY, const TqmExtent &AExtent)
{
    // Floor for the lower bounds and ceil for the upper ones widen the box on negative coordinates
    // too: -3.2 becomes -4 as a minimum and -3 as a maximum. Rounding to nearest could drop items
    // at the edge.
    const QString minX = NbWhole(std::floor(AExtent.MinX()));
    const QString maxX = NbWhole(std::ceil(AExtent.MaxX()));
    const QString minY = NbWhole(std::floor(AExtent.MinY()));
    const QString maxY = NbWhole(std::ceil(AExtent.MaxY()));
    const QString t = ATable + QLatin1Char('.');
    return QStringLiteral("((%1%2 <= %3) AND (%1%4 >= %5) AND (%1%6 >= %7) AND (%1%8 <= %9))")
        .arg(t, AFieldMinX, maxX, AFieldMaxX, minX, AFieldMaxY, minY, AFieldMinY, maxY);
}

// One row per model group, with its survey's columns repeated in each row. A survey without model
// groups yields no row because of the inner join. The extent and publication filters test the
// model group (M), not the survey.
QString TKalvoraNbUtils::SurveyDatasetSQL(bool AExentfilter, const TqmExtent *AExtent, const QString &AFieldMinX,
                                          const QString &AFieldMaxX, const QString &AFieldMinY,
                                          const QString &AFieldMaxY, bool ACanAccessUnpublished)
{
    QString sql = QStringLiteral("SELECT S.name as sname, S.description as sdesc, S.type as stype, M.epsg as sEPSG, "
                                 "M.id, M.name, M.description, M.type, M.ispublished, M.version, M.nummodels, "
                                 "M.numlayers FROM surveys as S, modelgroups as M WHERE S.id = M.surveyid");
    const QString extent =
        NbExtentCondition(AExentfilter, AExtent, QStringLiteral("M"), AFieldMinX, AFieldMaxX, AFieldMinY, AFieldMaxY);
    if (!extent.isEmpty())
        sql += QStringLiteral(" AND ") + extent;
    if (!ACanAccessUnpublished)
        sql += QStringLiteral(" AND M.ispublished = true");
    // The model group's name: the survey's is listed as sname.
    return sql + QStringLiteral(" ORDER BY M.name");
}

// The join on the type table supplies the type's name, so a grid whose gridtype has no entry there
// is not listed. The join condition guarantees a WHERE, which is why the later filters can start
// with AND.
QString TKalvoraNbUtils::GridDatasetSQL(bool AExentfilter, const TqmExtent *AExtent, const QString &AFieldMinX,
                                        const QString &AFieldMaxX, const QString &AFieldMinY, const QString &AFieldMaxY,
                                        int AGridType, bool ACanAccessUnpublished)
{
    QString sql = QStringLiteral("SELECT G.id, G.filename, G.name, G.description, G.ispublished, G.epsg, "
                                 "T.name as gtname, G.griddatatype, G.minx, G.maxx, G.miny, G.maxy, G.cellsizex, "
                                 "G.cellsizey, G.cellsizez FROM gridmetadata as G, gridtypes as T "
                                 "WHERE G.gridtype = T.id");
    if (AGridType > 0)
        sql += QStringLiteral(" AND G.gridtype = ") + QString::number(AGridType);
    const QString extent =
        NbExtentCondition(AExentfilter, AExtent, QStringLiteral("G"), AFieldMinX, AFieldMaxX, AFieldMinY, AFieldMaxY);
    if (!extent.isEmpty())
        sql += QStringLiteral(" AND ") + extent;
    if (!ACanAccessUnpublished)
        sql += QStringLiteral(" AND G.ispublished = true");
    // The grid's name: the type's is listed as gtname.
    return sql + QStringLiteral(" ORDER BY G.name");
}

namespace {
// Shared by the log and point file lists. AColumns must use the alias F and include F.name, as the
// sorting relies on that output column.
QString NbFileList(const QString &AColumns, const QString &ATable, bool AExentfilter, const TqmExtent *AExtent,
                   const QString &AMinX, const QString &AMaxX, const QString &AMinY, const QString &AMaxY,
                   bool ACanAccessUnpublished)
{
    QStringList conditions;
    const QString extent = NbExtentCondition(AExentfilter, AExtent, QStringLiteral("F"), AMinX, AMaxX, AMinY, AMaxY);
    if (!extent.isEmpty())
        conditions << extent;
    if (!ACanAccessUnpublished)
        conditions << QStringLiteral("F.ispublished = true");
    // With no extent and access to unpublished items, the WHERE part vanishes and ORDER BY follows
    // the alias directly.
    return QStringLiteral("SELECT ") + AColumns + QStringLiteral(" FROM ") + ATable + QStringLiteral(" as F")
           + NbWhere(conditions) + QStringLiteral(" ORDER BY name");
}
} // namespace

QString TKalvoraNbUtils::LogsDatasetSQL(bool AExentfilter, const TqmExtent *AExtent, const QString &AFieldMinX,
                                        const QString &AFieldMaxX, const QString &AFieldMinY, const QString &AFieldMaxY,
                                        bool ACanAccessUnpublished)
{
    return NbFileList(QStringLiteral("F.id, F.type, F.name, F.description, F.ispublished, F.epsg, F.numlogs"),
                      QStringLiteral("logfiles"), AExentfilter, AExtent, AFieldMinX, AFieldMaxX, AFieldMinY, AFieldMaxY,
                      ACanAccessUnpublished);
}

QString TKalvoraNbUtils::PointDatasetSQL(bool AExentfilter, const TqmExtent *AExtent, const QString &AFieldMinX,
                                         const QString &AFieldMaxX, const QString &AFieldMinY,
                                         const QString &AFieldMaxY, bool ACanAccessUnpublished)
{
    return NbFileList(QStringLiteral("F.id, F.type, F.name, F.description, F.ispublished, F.epsg, F.numpoints, "
                                     "F.hasint, F.hasdouble, F.hasstring, F.isdepth"),
                      QStringLiteral("pointfiles"), AExentfilter, AExtent, AFieldMinX, AFieldMaxX, AFieldMinY,
                      AFieldMaxY, ACanAccessUnpublished);
}

// Assembled apart from the other file lists because of the stratigraphy condition and the missing
// sort order. The conditions are independent, so any combination of them gives a valid statement.
QString TKalvoraNbUtils::WellDatasetSQL(bool AExentfilter, const TqmExtent *AExtent, const QString &AFieldMinX,
                                        const QString &AFieldMaxX, const QString &AFieldMinY, const QString &AFieldMaxY,
                                        bool AHasStratigraphy, bool ACanAccessUnpublished)
{
    QStringList conditions;
    const QString extent =
        NbExtentCondition(AExentfilter, AExtent, QStringLiteral("F"), AFieldMinX, AFieldMaxX, AFieldMinY, AFieldMaxY);
    if (!extent.isEmpty())
        conditions << extent;
    if (AHasStratigraphy)
        conditions << QStringLiteral("hasstratigraphy = TRUE");
    if (!ACanAccessUnpublished)
        conditions << QStringLiteral("F.ispublished = true");
    // Rows in the database's order: no ORDER BY.
    return QStringLiteral("SELECT F.id, F.type, F.name, F.description, F.ispublished, F.epsg, F.hasstratigraphy, "
                          "F.numwells FROM boreholefiles as F")
           + NbWhere(conditions);
}

// DISTINCT reduces a name that occurs in many value rows or in several logs of the file to one
// row. PostgreSQL then requires the sort column to be in the select list, which name is.
QString TKalvoraNbUtils::LogNamesSQL(const QString &AGuid)
{
    return QStringLiteral("SELECT DISTINCT V.name FROM logs as L, logvalues as V WHERE L.logfileid = ") + Quoted(AGuid)
           + QStringLiteral(" AND L.id = V.logid ORDER BY name");
}

// Gives at most one row; an empty table gives none, so the reader of the result has to handle that
// case.
QString TKalvoraNbUtils::PortalEpsgSQL()
{
    return QStringLiteral("SELECT p.epsg FROM meta.portalinfo p LIMIT 1");
}

// The fixed aliases let the caller read the bounds alike whatever the table's own columns are
// called. PostgreSQL folds unquoted aliases to lower case, so they come back as minx, maxx, miny
// and maxy. An unknown identifier gives no row.
QString TKalvoraNbUtils::SourceExtentSQL(const QString &AGuid, const QString &ATable, const QString &AFieldMinX,
                                         const QString &AFieldMaxX, const QString &AFieldMinY,
                                         const QString &AFieldMaxY)
{
    return QStringLiteral("SELECT ") + AFieldMinX + QStringLiteral(" AS MINX, ") + AFieldMaxX
           + QStringLiteral(" AS MAXX, ") + AFieldMinY + QStringLiteral(" AS MINY, ") + AFieldMaxY
           + QStringLiteral(" AS MAXY FROM ") + ATable + QStringLiteral(" WHERE id = ") + Quoted(AGuid);
}
