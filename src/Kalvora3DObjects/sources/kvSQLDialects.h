#pragma once
// The database-dependent pieces of the SELECT statements the datasets build,
// and the query routines every caller uses to run SQL on a source.
//
// Statements are built line by line in a QStringList; the pieces here give the
// name quoting, the case-insensitive match, the not-null test, the row limits,
// the every-n-th-row filter, day/month and seasonal conditions, date ranges and
// literals, and the X/Y window of the scene extent in the dialect of the
// source's type. Types without a form give an empty text or add nothing.
//
// Date ranges are half-open in every dialect: f >= from AND f < to + 1 day, so
// the whole "to" day is inside and the next midnight is not.
#include "kvSource.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>

class TDataSet;
class TFieldTypeSet;
class TSqlQuery;

// ---- dialect pieces (a null source gives an empty text / adds nothing) ----
QString SQLQuoteName(const TekKvSource *ASource, const QString &AName);
QString SQLQuoteNameOfType(TekKvSourceType AType, const QString &AName);
QString SQLUpperLike(const TekKvSource *ASource, const QString &AField);
QString SQLUpperLikeOfType(TekKvSourceType AType, const QString &AField);
QString SQLIsNotNull(const TekKvSource *ASource, const QString &AField);
QString SQLTopClause(const TekKvSource *ASource, int ANumber);
void SQLAddRowNumLimit(const TekKvSource *ASource, QStringList &AList, int ANumber, bool AAnd);
void SQLAddEveryNthFilter(const TekKvSource *ASource, QStringList &AList, int ANumber, bool AAnd,
                          const QString &AField);
QString SQLDayMonthCondition(const TekKvSource *ASource, const QString &AField, bool AIsDay, const QString &AOperator,
                             int AValue);
QString SQLSeasonCondition(const TekKvSource *ASource, const QString &AField, int AStartDay, int AEndDay,
                           int AStartMonth, int AEndMonth);
QString SQLDateRangeCondition(const TekKvSource *ASource, const QString &AField, const QDateTime &AFrom,
                              const QDateTime &ATo);
QString SQLDateTimeLiteral(const TekKvSource *ASource, const QDateTime &ADateTime);
QString AccessDateLiteral(const QDate &ADate);
QString SQLQuoteFieldList(const TekKvSource *ASource, const QString &AFieldList);
// Splits an entry of a FROM list written as "TABLE ALIAS" or "TABLE AS ALIAS"
// (the alias a plain name of letters, digits and "_", not starting with a
// digit); false, with both texts empty, for any other entry.
bool SQLSplitTableAlias(const QString &AEntry, QString &ATable, QString &AAlias);
// Adds the user's WHERE text (the delimited-text form of its lines) as an
// indented block. The text must be one condition: a ';', a comment ("--",
// "/*") or unbalanced parentheses raise ESourceError and nothing is added.
// Callers run such statements on a read-only query (GetSourceQuery with
// AReadOnly set).
void SQLAddWhereText(QStringList &AList, const QString &AWhereText, bool AAnd);
// The stored form of a dataset's WHERE lines: empty lines dropped, the rest
// joined by commas, a line holding a blank, a control character, a comma or
// a double quote put in double quotes with its quotes doubled.
QString SQLWhereLinesToText(const QStringList &ALines);
// The lines of a stored WHERE text as an editor shows them: split at commas
// and, outside double quotes, at blanks.
QStringList SQLWhereTextToLines(const QString &AText);
// The condition a stored WHERE text stands for, as one line (its items
// joined by blanks); empty for an empty text.
QString SQLWhereCondition(const QString &AText);
// The text of a whole-number bound of an extent window: the floor (lower
// bound) or ceiling (upper bound) of AValue, held within +-2^53 so that a
// far or infinite bound stays a plain integer that every engine reads; no
// number (NaN) is the widest bound.
QString SQLExtentBoundText(double AValue, bool AUpper);
// The NULL ordering that makes an ascending ORDER BY key put NULLs first on
// every engine: " NULLS FIRST" where the engine knows the words (Firebird,
// Oracle, PostgreSQL; Oracle and PostgreSQL sort NULLs last without them),
// empty where NULLs come first anyway (Access, SQL Server, SQLite).
QString SQLNullsFirst(const TekKvSource *ASource);
// Adds the seven lines of the X/Y window; nothing when width or height is 0.
void SQLAddExtentCondition(const TekKvSource *ASource, QStringList &AList, double AMinX, double AMaxX, double AMinY,
                           double AMaxY, const QString &AXField, const QString &AYField, const QString &AIndent);

// The same pieces chosen by a type value (for callers that have no source,
// and for the cloud types). The date literal of a type follows the class the
// type is made with.
struct TekSqlDialect
{
    TekKvSourceType Type = TekKvSourceType::stNone;
    explicit TekSqlDialect(TekKvSourceType AType) : Type(AType) {}
    explicit TekSqlDialect(const TekKvSource *ASource);
    bool Valid = true; // false for a null source
    bool AccessLiteral = false;
    bool FirebirdLiteral = false;

    QString QuoteName(const QString &AName) const;
    QString UpperLike(const QString &AField) const;
    QString IsNotNull(const QString &AField) const;
    QString TopClause(int ANumber) const;
    QString RowNumLine(int ANumber) const;
    QString EveryNth(const QString &AField, int ANumber) const;
    QString DayMonth(const QString &AField, bool AIsDay, const QString &AOperator, int AValue) const;
    QString Season(const QString &AField, int AStartDay, int AEndDay, int AStartMonth, int AEndMonth) const;
    QString DateRange(const QString &AField, const QDateTime &AFrom, const QDateTime &ATo) const;
    QString DateTimeLiteral(const QDateTime &ADateTime) const;
};

// ---- query routines ----
// A new query on the source's connection and its SQL lines; false (both
// outputs null) for sources that answer no SQL here. With AReadOnly the query
// runs on a read-only connection of the source where its engine has one.
bool GetSourceQuery(TekKvSource *ASource, std::unique_ptr<TSqlQuery> &AQuery, QStringList *&ASQL,
                    bool AReadOnly = false);
void ExecSourceQuery(TSqlQuery *AQuery);
// The largest value of an integer field; 0 for null, an empty table or a
// source that is not served. The table must exist in the source's catalogue.
int DS_GetMaxFieldInt(TekKvSource *ASource, const QString &ATable, const QString &AField);
void GetDataSetFieldNames(TDataSet *ADataSet, QStringList &AList);
void GetDataSetFieldNamesOfTypes(TDataSet *ADataSet, QStringList &AList, const TFieldTypeSet &ATypes);
// "%18d %18.6f %18.6f" lines and "END"; answers the records not saved (also
// shown to the user when any).
int SaveDataSetAsPointFile(TDataSet *ADataSet, const QString &AFileName, QChar ADecimalSep, const QString &AXField,
                           const QString &AYField);
int SaveDataSetAsTripletFile(TDataSet *ADataSet, const QString &AFileName, QChar ADecimalSep, const QString &AXField,
                             const QString &AYField, const QString &AZField);
