/*
 * Builds SQL fragments that differ between database types, converts WHERE texts to and from lines,
 * runs small queries and writes data set rows to point files. The free SQL routines wrap a
 * short-lived TekSqlDialect made from the source, which picks the syntax by source type. A type
 * without a form for a fragment mostly gets an empty text, and the routines that append to a list
 * then add nothing. Callers assemble the fragments in order, so the parentheses, blanks and AND
 * lines produced here are part of the contract.
 */
#include "kvSQLDialects.h"

#include "dataset/kvDataSet.h"
#include "kvSourceADO.h"
#include "kvSourceDBX.h"
#include "kvSourceSpatiaLite.h"
#include "kvSqlConnection.h"
#include "kvUserQuestion.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextStream>

#include <algorithm>
#include <cmath>

using T = TekKvSourceType;

// ---------------------------------------------------------------- dialect

TekSqlDialect::TekSqlDialect(const TekKvSource *ASource)
    : Type(ASource ? ASource->GetSourceType() : T::stNone), Valid(ASource != nullptr)
{
    // Date literals go by the class of the source, not by its type value. For a null source both
    // casts give null, so the flags stay false and Valid is false as well.
    AccessLiteral = dynamic_cast<const TekKvSourceAccess *>(ASource) || dynamic_cast<const TekKvSourceCSV *>(ASource);
    FirebirdLiteral = dynamic_cast<const TekKvSourceFirebird *>(ASource) != nullptr;
}

namespace {
TekSqlDialect ofType(T AType)
{
    // There is no source object to cast here, so the two literal flags are derived from the type
    // instead.
    TekSqlDialect d(AType);
    d.AccessLiteral = AType == T::stAccess || AType == T::stCSV;
    d.FirebirdLiteral = AType == T::stFirebird;
    return d;
}
bool isFirebird(T t)
{
    // This helper and the ones below pair the two type values that share one engine's syntax; a
    // new type of the same engine belongs here too.
    return t == T::stFirebird || t == T::stNbFirebird;
}
bool isMSSQL(T t)
{
    return t == T::stMSSQL || t == T::stNbMSSQL;
}
bool isOracle(T t)
{
    return t == T::stOracle || t == T::stNbOracle;
}
bool isAccessLike(T t)
{
    return t == T::stAccess || t == T::stNbAccess;
}
} // namespace

QString TekSqlDialect::QuoteName(const QString &AName) const
{
    // Without a source the name comes back unchanged, while the other fragments become empty.
    if (!Valid)
        return AName;
    switch (Type) {
    case T::stAccess:
    case T::stNbAccess:
    case T::stCSV:
    case T::stGeoSoft:
    case T::stLasFile:
    case T::stMSSQL:
    case T::stNbMSSQL: {
        QString n = AName;
        // The closing bracket is doubled so that it does not end the name early: a]b becomes
        // [a]]b]. An opening bracket needs no doubling.
        n.replace(QLatin1Char(']'), QStringLiteral("]]"));
        return QLatin1Char('[') + n + QLatin1Char(']');
    }
    case T::stFirebird:
    case T::stNbFirebird: {
        QString n = AName;
        n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        return QLatin1Char('"') + n + QLatin1Char('"');
    }
    // Oracle, PostgreSQL and SpatiaLite names end up here and stay unquoted.
    default: return AName;
    }
}

QString TekSqlDialect::UpperLike(const QString &AField) const
{
    if (!Valid)
        return {};
    // Gives the left side and the operator; the caller appends the pattern. Where the field is
    // wrapped in UPPER or UCASE, the pattern must be in upper case to match.
    switch (Type) {
    case T::stAccess:
    case T::stNbAccess:
    case T::stMSSQL:
    case T::stNbMSSQL: return AField + QStringLiteral(" LIKE");
    case T::stCSV:
    case T::stGeoSoft:
    case T::stLasFile: return QStringLiteral("UCASE(") + AField + QStringLiteral(") LIKE");
    case T::stFirebird:
    case T::stNbFirebird:
    case T::stOracle:
    case T::stNbOracle:
    case T::stNbPostGreSQL:
        // A pattern match, not an equality, in every server dialect.
        return QStringLiteral("UPPER(") + AField + QStringLiteral(") LIKE");
    default: return AField;
    }
}

QString TekSqlDialect::IsNotNull(const QString &AField) const
{
    if (!Valid)
        return {};
    // The blanks around each form let the caller join it to neighbouring words without adding its
    // own.
    if (Type == T::stAccess || Type == T::stNbAccess || Type == T::stCSV)
        return QStringLiteral(" NOT ISNULL(") + AField + QStringLiteral(") ");
    if (isFirebird(Type))
        return QStringLiteral(" ") + AField + QStringLiteral(" IS NOT NULL ");
    if (isMSSQL(Type))
        return QStringLiteral(" (") + AField + QStringLiteral(" IS NOT NULL ) ");
    if (isOracle(Type))
        return QStringLiteral(" (") + QuoteName(AField) + QStringLiteral(" IS NOT NULL ) ");
    return {};
}

QString TekSqlDialect::TopClause(int ANumber) const
{
    // Zero or less means no limit. Oracle gets an empty text further down, because its limit is a
    // WHERE condition made by RowNumLine.
    if (!Valid || ANumber <= 0)
        return {};
    const QString n = QString::number(ANumber);
    switch (Type) {
    case T::stAccess:
    case T::stNbAccess:
    case T::stGeoSoft:
    case T::stASCIIFile:
    case T::stMSSQL:
    case T::stNbMSSQL: return QStringLiteral("TOP ") + n;
    case T::stFirebird:
    case T::stNbFirebird: return QStringLiteral("FIRST ") + n;
    default: return {};
    }
}

QString TekSqlDialect::RowNumLine(int ANumber) const
{
    if (!Valid || ANumber <= 0 || !isOracle(Type))
        return {};
    // Oracle assigns ROWNUM before ORDER BY sorts, so in the same SELECT this limits which rows
    // are taken, not the top of the sorted result.
    return QStringLiteral("  ROWNUM <= ") + QString::number(ANumber) + QLatin1Char(' ');
}

QString TekSqlDialect::EveryNth(const QString &AField, int ANumber) const
{
    if (!Valid)
        return {};
    // Thins by the value of the field, not by row position: with 10, rows whose field is 10, 20 or
    // 30 stay, and gaps in the numbering change how many are left.
    const QString n = QString::number(ANumber);
    switch (Type) {
    case T::stAccess:
    case T::stNbAccess:
    case T::stGeoSoft:
    case T::stASCIIFile: return AField + QStringLiteral(" mod ") + n + QStringLiteral(" = 0");
    case T::stFirebird:
    case T::stNbFirebird:
    case T::stNbPostGreSQL: return QStringLiteral("mod(") + AField + QStringLiteral(", ") + n + QStringLiteral(") = 0");
    case T::stMSSQL:
    case T::stNbMSSQL: return AField + QStringLiteral(" % ") + n + QStringLiteral(" = 0");
    default: return {};
    }
}

QString TekSqlDialect::DayMonth(const QString &AField, bool AIsDay, const QString &AOperator, int AValue) const
{
    if (!Valid)
        return {};
    const QString v = QString::number(AValue);
    // AOperator goes into the text as it is. For a day, ">=" and 5 this gives "(  DAY(F) >= 5)";
    // the extra blanks only align DAY with MONTH.
    if (Type == T::stAccess || Type == T::stCSV || isMSSQL(Type))
        return (AIsDay ? QStringLiteral("(  DAY(") : QStringLiteral("(MONTH(")) + AField + QStringLiteral(") ")
               + AOperator + QLatin1Char(' ') + v + QLatin1Char(')');
    if (isFirebird(Type) || isOracle(Type) || Type == T::stNbPostGreSQL)
        return (AIsDay ? QStringLiteral("(EXTRACT(DAY FROM ") : QStringLiteral("(EXTRACT(MONTH FROM ")) + AField
               + QStringLiteral(") ") + AOperator + QLatin1Char(' ') + v + QLatin1Char(')');
    return {};
}

QString TekSqlDialect::Season(const QString &AField, int AStartDay, int AEndDay, int AStartMonth, int AEndMonth) const
{
    if (!Valid)
        return {};
    // Day and month are compared without the year, so the season matches in every year of the
    // data.
    auto D = [&](const char *op, int v) { return DayMonth(AField, true, QString::fromLatin1(op), v); };
    auto M = [&](const char *op, int v) { return DayMonth(AField, false, QString::fromLatin1(op), v); };
    const QString AND = QStringLiteral(" AND "), OR = QStringLiteral(" OR ");
    // Within one month the days run from the start day to the end day: a
    // start day after the end day selects nothing.
    if (AStartMonth == AEndMonth)
        return D(">=", AStartDay) + AND + D("<=", AEndDay) + AND + M("=", AStartMonth);
    // Relies on AND binding tighter than OR: each day test belongs to the month test beside it.
    // The outer parentheses keep the OR chain together when the caller adds further conditions
    // with AND.
    QString s = QStringLiteral("(") + D(">=", AStartDay) + AND + M("=", AStartMonth);
    if (AStartMonth < AEndMonth) {
        for (int m = AStartMonth + 1; m < AEndMonth; ++m)
            s += OR + M("=", m);
    } else {
        // The season runs over the turn of the year. From 15 November to 10 February this loop
        // adds month 12, the next one adds month 1, and the two end months keep their day tests.
        for (int m = AStartMonth + 1; m <= 12; ++m)
            s += OR + M("=", m);
        for (int m = 1; m < AEndMonth; ++m)
            s += OR + M("=", m);
    }
    return s + OR + D("<=", AEndDay) + AND + M("=", AEndMonth) + QLatin1Char(')');
}

QString TekSqlDialect::DateTimeLiteral(const QDateTime &ADateTime) const
{
    if (!Valid)
        return {};
    // The two flags are tested before the type, so the class of the source decides first.
    if (AccessLiteral)
        return QLatin1Char('#') + ADateTime.toString(QStringLiteral("yyyy-MM-dd HH.mm.ss")) + QLatin1Char('#');
    if (FirebirdLiteral)
        return QLatin1Char('\'') + ADateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1Char('\'');
    if (isMSSQL(Type)) {
        // The unseparated form reads the same under every DATEFORMAT setting.
        const QString f =
            ADateTime.time() == QTime(0, 0) ? QStringLiteral("yyyyMMdd") : QStringLiteral("yyyyMMdd HH:mm:ss");
        return QLatin1Char('\'') + ADateTime.toString(f) + QLatin1Char('\'');
    }
    // The time of day is dropped because DateRange puts the keyword DATE in front, and such a
    // literal holds only a day.
    if (isOracle(Type))
        return QLatin1Char('\'') + ADateTime.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
    if (Type == T::stNbPostGreSQL)
        return QLatin1Char('\'') + ADateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1Char('\'');
    return {};
}

QString TekSqlDialect::DateRange(const QString &AField, const QDateTime &AFrom, const QDateTime &ATo) const
{
    if (!Valid)
        return {};
    // The range is half open, so that times during the last day are included: 1 March to 31 March
    // becomes >= 1 March and < 1 April. The time of day of ATo is carried along, so whole days
    // need a value at midnight.
    const QDateTime end = ATo.addDays(1);
    if (isOracle(Type))
        return QStringLiteral("(") + AField + QStringLiteral(" >= DATE ") + DateTimeLiteral(AFrom)
               + QStringLiteral(") AND (") + AField + QStringLiteral(" < DATE ") + DateTimeLiteral(end)
               + QLatin1Char(')');
    if (isAccessLike(Type) || Type == T::stCSV || isFirebird(Type) || isMSSQL(Type) || Type == T::stNbPostGreSQL)
        return QStringLiteral("(") + AField + QStringLiteral(" >= ") + DateTimeLiteral(AFrom) + QStringLiteral(" AND ")
               + AField + QStringLiteral(" < ") + DateTimeLiteral(end) + QLatin1Char(')');
    return {};
}

// ---------------------------------------------------------------- free routines

QString SQLQuoteName(const TekKvSource *ASource, const QString &AName)
{
    // The dialect lives only for this call, as in the wrappers below, so a change of the source's
    // type takes effect at the next call.
    return TekSqlDialect(ASource).QuoteName(AName);
}

QString SQLQuoteNameOfType(TekKvSourceType AType, const QString &AName)
{
    return ofType(AType).QuoteName(AName);
}

QString SQLUpperLike(const TekKvSource *ASource, const QString &AField)
{
    return TekSqlDialect(ASource).UpperLike(AField);
}

QString SQLUpperLikeOfType(TekKvSourceType AType, const QString &AField)
{
    return ofType(AType).UpperLike(AField);
}

QString SQLIsNotNull(const TekKvSource *ASource, const QString &AField)
{
    return TekSqlDialect(ASource).IsNotNull(AField);
}

QString SQLTopClause(const TekKvSource *ASource, int ANumber)
{
    return TekSqlDialect(ASource).TopClause(ANumber);
}

void SQLAddRowNumLimit(const TekKvSource *ASource, QStringList &AList, int ANumber, bool AAnd)
{
    const QString line = TekSqlDialect(ASource).RowNumLine(ANumber);
    // Leaves before the AND is added; otherwise a type without ROWNUM would get an AND with
    // nothing after it.
    if (line.isEmpty())
        return;
    if (AAnd)
        AList << QStringLiteral("    AND");
    AList << line;
}

void SQLAddEveryNthFilter(const TekKvSource *ASource, QStringList &AList, int ANumber, bool AAnd, const QString &AField)
{
    // Every whole number is a multiple of 1, so the filter would keep all rows that have a value.
    if (ANumber == 1)
        return;
    const QString line = TekSqlDialect(ASource).EveryNth(AField, ANumber);
    if (line.isEmpty())
        return;
    if (AAnd)
        AList << QStringLiteral("    AND ");
    AList << line;
}

QString SQLDayMonthCondition(const TekKvSource *ASource, const QString &AField, bool AIsDay, const QString &AOperator,
                             int AValue)
{
    return TekSqlDialect(ASource).DayMonth(AField, AIsDay, AOperator, AValue);
}

QString SQLSeasonCondition(const TekKvSource *ASource, const QString &AField, int AStartDay, int AEndDay,
                           int AStartMonth, int AEndMonth)
{
    return TekSqlDialect(ASource).Season(AField, AStartDay, AEndDay, AStartMonth, AEndMonth);
}

QString SQLDateRangeCondition(const TekKvSource *ASource, const QString &AField, const QDateTime &AFrom,
                              const QDateTime &ATo)
{
    return TekSqlDialect(ASource).DateRange(AField, AFrom, ATo);
}

QString SQLDateTimeLiteral(const TekKvSource *ASource, const QDateTime &ADateTime)
{
    return TekSqlDialect(ASource).DateTimeLiteral(ADateTime);
}

QString AccessDateLiteral(const QDate &ADate)
{
    // Access reads slashed date literals with the month first, whatever the regional settings: 5
    // March begins with #3/5/.
    return QStringLiteral("#%1/%2/%3#").arg(ADate.month()).arg(ADate.day()).arg(ADate.year());
}

QString SQLQuoteFieldList(const TekKvSource *ASource, const QString &AFieldList)
{
    const QStringList parts = AFieldList.split(QLatin1Char(','));
    // One item with an inner blank causes the whole list to be quoted; without one the text goes
    // back untouched. For an Access source "ID, Well Name" becomes "[ID], [Well Name]".
    bool blank = false;
    for (const QString &p : parts)
        if (p.trimmed().contains(QLatin1Char(' ')))
            blank = true;
    if (!blank)
        return AFieldList;
    QStringList out;
    for (const QString &p : parts)
        out << SQLQuoteName(ASource, p.trimmed());
    return out.join(QStringLiteral(", "));
}

bool SQLSplitTableAlias(const QString &AEntry, QString &ATable, QString &AAlias)
{
    // The table part is matched lazily so that an optional AS is taken by the pattern and not by
    // the table: "Wells AS w" and "Wells w" both give Wells and w. A plain "Wells" does not match.
    // An unquoted name with a blank reads as table and alias, while "[My Table]" does not match,
    // since an alias cannot end with a bracket.
    static const QRegularExpression aliased(QStringLiteral("^(.+?)\\s+(?:[Aa][Ss]\\s+)?([A-Za-z_][A-Za-z0-9_]*)$"));
    ATable.clear();
    AAlias.clear();
    const QRegularExpressionMatch m = aliased.match(AEntry.trimmed());
    if (!m.hasMatch())
        return false;
    ATable = m.captured(1).trimmed();
    AAlias = m.captured(2);
    return true;
}

namespace {
// The lines of a delimited text (comma-separated, double-quoted items).
QStringList delimitedLines(const QString &AText)
{
    QStringList out;
    QString cur;
    // quoted remembers that the current item had quotes, which tells an empty quoted item from no
    // item. Unquoted blanks stay in the item, unlike in SQLWhereTextToLines.
    bool inQ = false, quoted = false;
    for (int i = 0; i < AText.size(); ++i) {
        const QChar c = AText[i];
        if (inQ) {
            if (c == QLatin1Char('"')) {
                // A doubled quote inside quotes stands for one quote; the extra step of i passes
                // over the second.
                if (i + 1 < AText.size() && AText[i + 1] == QLatin1Char('"')) {
                    cur += c;
                    ++i;
                } else {
                    inQ = false;
                }
            } else {
                cur += c;
            }
        } else if (c == QLatin1Char('"')) {
            inQ = true;
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            out << cur;
            cur.clear();
            quoted = false;
        } else {
            cur += c;
        }
    }
    // Keeps the last item even when empty if it was quoted or followed a comma: "A," gives two
    // lines, an empty text gives none.
    if (!cur.isEmpty() || quoted || !out.isEmpty())
        out << cur;
    return out;
}

} // namespace

void SQLAddWhereText(QStringList &AList, const QString &AWhereText, bool AAnd)
{
    // A pair of quotes is the text form of one empty line and counts as no condition.
    if (AWhereText.isEmpty() || AWhereText == QLatin1String("\"\""))
        return;
    const QStringList lines = delimitedLines(AWhereText);
    // The check runs on the joined lines, since a parenthesis may open on one line and close on
    // another. It comes before the first append, so AList is unchanged when the error is raised.
    const QString joined = lines.join(QLatin1Char('\n'));
    if (!kv::sql::isSingleStatementWithoutComments(joined, false) || !kv::sql::hasBalancedParentheses(joined))
        throw ESourceError(QStringLiteral("The WHERE text must be one condition without ';', comments or "
                                          "unbalanced parentheses: ")
                           + joined);
    if (AAnd)
        AList << QStringLiteral("    AND");
    // The parentheses keep an OR in the text from mixing with the conditions around it. They hold
    // only because the balance check has passed.
    AList << QStringLiteral("  (");
    for (const QString &l : lines)
        AList << QStringLiteral("   ") + l;
    AList << QStringLiteral("  )");
}

QString SQLWhereLinesToText(const QStringList &ALines)
{
    QStringList out;
    for (const QString &l : ALines) {
        if (l.trimmed().isEmpty())
            continue;
        // Quotes a line that holds a comma, a quote, a blank or a control character, because
        // SQLWhereTextToLines would split or alter it otherwise. The line A="b" becomes "A=""b"""
        // and reads back as it was.
        const bool quote = std::any_of(l.begin(), l.end(), [](QChar c) {
            return c.unicode() <= ' ' || c == QLatin1Char(',') || c == QLatin1Char('"');
        });
        if (quote)
            out << QLatin1Char('"') + QString(l).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
        else
            out << l;
    }
    return out.join(QLatin1Char(','));
}

QStringList SQLWhereTextToLines(const QString &AText)
{
    QStringList out;
    QString cur;
    // any tells an empty item from no item, so that runs of blanks do not produce empty lines.
    bool inQuotes = false, any = false;
    auto flush = [&] {
        if (any)
            out << cur;
        cur.clear();
        any = false;
    };
    for (int i = 0; i < AText.size(); ++i) {
        const QChar c = AText[i];
        if (inQuotes) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < AText.size() && AText[i + 1] == QLatin1Char('"')) {
                    cur += c;
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                cur += c;
            }
        } else if (c == QLatin1Char('"')) {
            inQuotes = true;
            any = true;
        } else if (c == QLatin1Char(',')) {
            // Set before the flush so that an empty item between two commas is kept: "A,,B" gives
            // A, an empty line and B.
            any = true;
            flush();
        } else if (c.unicode() <= ' ') {
            // An unquoted blank ends an item just as a comma does: "A B" gives two lines.
            flush();
        } else {
            cur += c;
            any = true;
        }
    }
    flush();
    return out;
}

QString SQLWhereCondition(const QString &AText)
{
    if (AText.isEmpty() || AText == QLatin1String("\"\""))
        return QString();
    // Joined with a blank so that the last word of one line does not run into the first of the
    // next.
    return delimitedLines(AText).join(QLatin1Char(' ')).trimmed();
}

QString SQLExtentBoundText(double AValue, bool AUpper)
{
    // Doubles hold each whole number up to this size. The clamp also catches infinities, which
    // would not fit the conversion to qint64.
    constexpr double limit = 9007199254740992.0; // 2^53
    // Rounds outward so that no point inside the extent is lost: 10.3 to 20.7 becomes 10 to 21,
    // and a lower bound of -10.3 becomes -11. NaN gives the widest bound on its side. Whole
    // numbers also need no decimal separator or exponent.
    const double v = std::isnan(AValue) ? (AUpper ? limit : -limit)
                                        : std::clamp(AUpper ? std::ceil(AValue) : std::floor(AValue), -limit, limit);
    return QString::number(qint64(v));
}

QString SQLNullsFirst(const TekKvSource *ASource)
{
    if (!ASource)
        return {};
    const T t = ASource->GetSourceType();
    // Oracle and PostgreSQL put nulls last in an ascending sort by default. The leading blank lets
    // the text follow the ORDER BY item directly.
    return isFirebird(t) || isOracle(t) || t == T::stNbPostGreSQL ? QStringLiteral(" NULLS FIRST") : QString();
}

void SQLAddExtentCondition(const TekKvSource *, QStringList &AList, double AMinX, double AMaxX, double AMinY,
                           double AMaxY, const QString &AXField, const QString &AYField, const QString &AIndent)
{
    // An extent without area, or with NaN, adds no line at all, so a caller that writes its own
    // AND in front has to test for the same case.
    if (!(AMaxX - AMinX > 0) || !(AMaxY - AMinY > 0))
        return;
    auto lower = [](double v) { return SQLExtentBoundText(v, false); };
    auto upper = [](double v) { return SQLExtentBoundText(v, true); };
    AList << AIndent + QStringLiteral("(") + AXField + QStringLiteral(" >= ") + lower(AMinX) + QLatin1Char(')')
          << AIndent + QStringLiteral("  AND")
          << AIndent + QStringLiteral("(") + AXField + QStringLiteral(" <= ") + upper(AMaxX) + QLatin1Char(')')
          << AIndent + QStringLiteral("  AND")
          << AIndent + QStringLiteral("(") + AYField + QStringLiteral(" >= ") + lower(AMinY) + QLatin1Char(')')
          << AIndent + QStringLiteral("  AND")
          << AIndent + QStringLiteral("(") + AYField + QStringLiteral(" <= ") + upper(AMaxY) + QLatin1Char(')');
}

// ---------------------------------------------------------------- queries

bool GetSourceQuery(TekKvSource *ASource, std::unique_ptr<TSqlQuery> &AQuery, QStringList *&ASQL, bool AReadOnly)
{
    // Both results are cleared first, so a null source or one of another class leaves no old query
    // behind.
    AQuery.reset();
    ASQL = nullptr;
    if (auto *ado = dynamic_cast<TekKvSourceADO *>(ASource))
        AQuery = AReadOnly ? ado->GetReadOnlyQuery() : ado->GetQuery();
    else if (auto *dbx = dynamic_cast<TekKvSourceDBX *>(ASource))
        AQuery = AReadOnly ? dbx->GetReadOnlyQuery() : dbx->GetQuery();
    if (AQuery)
        ASQL = &AQuery->SQL();
    return AQuery && ASQL;
}

void ExecSourceQuery(TSqlQuery *AQuery)
{
    if (AQuery)
        AQuery->ExecSQL();
}

int DS_GetMaxFieldInt(TekKvSource *ASource, const QString &ATable, const QString &AField)
{
    // Zero stands for each way of finding no value, including an empty table, so the caller cannot
    // tell it from a real maximum of 0.
    if (!ASource)
        return 0;
    const T type = ASource->GetSourceType();
    if (type != T::stAccess && type != T::stFirebird && type != T::stSpatiaLite)
        return 0;
    // The source is opened when needed and stays open afterwards.
    ASource->SetOpen(true);
    if (!ASource->GetOpen())
        return 0;
    std::unique_ptr<TSqlQuery> q;
    QString table = ATable;
    QString field;
    if (auto *db = dynamic_cast<TekKvSourceDatabase *>(ASource)) {
        // The table name is replaced by the checked one before the field is looked up in it; an
        // empty result of either lookup ends in the test below.
        table = db->CheckedTableName(ATable);
        q = db->GetQuery();
        if (db->MainConnection() && !table.isEmpty())
            field = db->MainConnection()->FindFieldName(table, AField.trimmed());
    } else if (auto *sl = dynamic_cast<TekKvSourceSpatiaLite *>(ASource)) {
        table = sl->CheckedTableName(ATable);
        q = sl->GetQuery();
        if (!table.isEmpty())
            field = sl->Connection()->FindFieldName(table, AField.trimmed());
    }
    // Table and field must be the database's own; both are quoted.
    if (!q || table.isEmpty() || field.isEmpty())
        return 0;
    // SpatiaLite needs its own quoting, since QuoteName returns names of that type unchanged.
    const QString f = type == T::stSpatiaLite ? kv::sql::quoteIdentifier(field) : SQLQuoteName(ASource, field);
    const QString t = type == T::stSpatiaLite ? kv::sql::quoteIdentifier(table) : SQLQuoteName(ASource, table);
    q->SQL() << QStringLiteral("SELECT") << QStringLiteral("  MAX(") + f + QStringLiteral(") AS MAXVALUE")
             << QStringLiteral("FROM") << QStringLiteral("  ") + t;
    q->Open();
    q->First();
    if (q->Eof())
        return 0;
    // MAX over no rows still returns one row, holding NULL, so the test for the end of the data is
    // not enough.
    if (q->IsNull(0))
        return 0;
    return q->AsInteger(0);
}

void GetDataSetFieldNames(TDataSet *ADataSet, QStringList &AList)
{
    if (!ADataSet)
        return;
    // AList is not cleared, so names can be collected from several data sets. The duplicate test
    // is case-sensitive.
    for (const QString &n : ADataSet->FieldNames())
        if (!AList.contains(n))
            AList << n;
}

void GetDataSetFieldNamesOfTypes(TDataSet *ADataSet, QStringList &AList, const TFieldTypeSet &ATypes)
{
    if (!ADataSet)
        return;
    for (int i = 0; i < ADataSet->FieldCount(); ++i) {
        const QString n = ADataSet->FieldName(i);
        // The type test uses the index and the duplicate test the name, so a repeated name is
        // added once, at its first column of a wanted type.
        if (ATypes.contains(ADataSet->FieldType(i)) && !AList.contains(n))
            AList << n;
    }
}

namespace {
QString fmtFloat(double v, QChar sep)
{
    // asprintf writes a point regardless of the locale, so replacing that one character is enough:
    // 12.5 with a comma gives 12,500000, padded on the left to 18 characters.
    QString s = QString::asprintf("%18.6f", v);
    if (sep != QLatin1Char('.'))
        s.replace(QLatin1Char('.'), sep);
    return s;
}

int savePoints(TDataSet *ds, const QString &fileName, QChar sep, const QString &xf, const QString &yf,
               const QString &zf)
{
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failure
    // before that leaves an existing file as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        throw ESourceError(QStringLiteral("Cannot create file %1").arg(fileName));
    QTextStream out(&file);
    int notSaved = 0;
    qint64 n = 0;
    // An empty Z field name selects the other format: a running number with X and Y instead of X,
    // Y and Z.
    const bool triplet = !zf.isEmpty();
    if (ds) {
        ds->DisableControls();
        const int xi = ds->FindFieldIndex(xf), yi = ds->FindFieldIndex(yf), zi = triplet ? ds->FindFieldIndex(zf) : -1;
        for (ds->First(); !ds->Eof(); ds->Next()) {
            // A missing column makes every record count as not saved, while the records skipped
            // for a null value below are not counted.
            if (xi < 0 || yi < 0 || (triplet && zi < 0)) {
                ++notSaved;
                continue;
            }
            if (triplet) {
                if (ds->IsNull(zi))
                    continue;
                out << fmtFloat(ds->AsFloat(xi), sep) << ' ' << fmtFloat(ds->AsFloat(yi), sep) << ' '
                    << fmtFloat(ds->AsFloat(zi), sep) << '\n';
            } else {
                if (ds->IsNull(xi) || ds->IsNull(yi))
                    continue;
                // n grows only for points that are written, so the numbers have no gaps where
                // records were skipped.
                out << QString::asprintf("%18lld", ++n) << ' ' << fmtFloat(ds->AsFloat(xi), sep) << ' '
                    << fmtFloat(ds->AsFloat(yi), sep) << '\n';
            }
        }
        ds->EnableControls();
    }
    // Written even without a data set or rows, so the file then consists of this line alone.
    out << "END\n";
    // The stream has its own buffer, which must reach the file before commit() or the end of the
    // data would be lost.
    out.flush();
    if (!file.commit())
        throw ESourceError(QStringLiteral("Cannot write file %1").arg(fileName));
    if (notSaved > 0)
        AskUser(QString::number(notSaved) + QStringLiteral(" records could not be saved!"), TMsgDlgType::mtInformation,
                {TMsgDlgBtn::mbOK});
    return notSaved;
}
} // namespace

int SaveDataSetAsPointFile(TDataSet *ADataSet, const QString &AFileName, QChar ADecimalSep, const QString &AXField,
                           const QString &AYField)
{
    return savePoints(ADataSet, AFileName, ADecimalSep, AXField, AYField, QString());
}

int SaveDataSetAsTripletFile(TDataSet *ADataSet, const QString &AFileName, QChar ADecimalSep, const QString &AXField,
                             const QString &AYField, const QString &AZField)
{
    return savePoints(ADataSet, AFileName, ADecimalSep, AXField, AYField, AZField);
}
