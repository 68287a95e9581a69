// The rows of a table of the client's own choice in a served database (XYZ
// points, wells and 1D models of the plain form). The client names a table,
// the columns it wants, the two columns that place a row in the box and
// simple conditions, all as values: the service takes every name from the
// served database's own catalogue (anything else is refused with the
// reason), quotes it as an identifier and binds every value. No text of the
// client's ever becomes SQL.
#include "kvNbStatements.h"

#include <QJsonArray>
#include <QSqlError>
#include <QSqlQuery>

namespace {

const QStringList NbTableRowsParams{
    QStringLiteral("table"),    QStringLiteral("columns"),     QStringLiteral("xcolumn"),
    QStringLiteral("ycolumn"),  QStringLiteral("minx"),        QStringLiteral("maxx"),
    QStringLiteral("miny"),     QStringLiteral("maxy"),        QStringLiteral("wherecolumns"),
    QStringLiteral("whereops"), QStringLiteral("wherevalues"), QStringLiteral("limit"),
    QStringLiteral("orderby")};

QString NbQuoted(const QString &AName)
{
    QString q = AName;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// The catalogue's own spelling of a name given in any case; empty when the
// list has no such name.
QString NbRealName(const QStringList &AReal, const QString &AName)
{
    for (const QString &r : AReal)
        if (r.compare(AName, Qt::CaseInsensitive) == 0)
            return r;
    return {};
}

QString NbShown(const QString &AName)
{
    return AName.left(60);
}

} // namespace

const QStringList &NbConditionOperators()
{
    static const QStringList ops{QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("<"),   QStringLiteral("<="),
                                 QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("LIKE")};
    return ops;
}

void NbAddGenericStatements(std::vector<TNbStatement> &AStatements)
{
    // No fixed text: the service composes it (NbComposeTableRows) on the
    // served databases of the plain form.
    for (const char *scope : {"Jupiter", "Gerda"})
        AStatements.push_back(
            {QStringLiteral("Generic.TableRows"), QString::fromLatin1(scope), QString(), NbTableRowsParams});
}

bool NbComposeTableRows(QSqlDatabase ADb, const QJsonObject &ABind, int ALimit, TNbComposed &AComposed,
                        QString &AReason)
{
    AComposed = {};
    const QString table = ABind.value(QStringLiteral("table")).toString();
    if (table.isEmpty()) {
        AReason = QStringLiteral("The statement Generic.TableRows needs the value \"table\"");
        return false;
    }
    QSqlQuery q(ADb);
    q.prepare(QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = 'public'"));
    QStringList tables;
    if (!q.exec()) {
        AReason = QStringLiteral("The tables of the dataset cannot be read: ") + q.lastError().text();
        return false;
    }
    while (q.next())
        tables << q.value(0).toString();
    const QString realTable = NbRealName(tables, table);
    if (realTable.isEmpty()) {
        AReason = QStringLiteral("The dataset has no table \"%1\"").arg(NbShown(table));
        return false;
    }
    q.prepare(QStringLiteral("SELECT column_name FROM information_schema.columns WHERE table_schema = 'public' AND "
                             "table_name = :t ORDER BY ordinal_position"));
    q.bindValue(QStringLiteral(":t"), realTable);
    QStringList columns;
    if (!q.exec()) {
        AReason = QStringLiteral("The columns of the table %1 cannot be read: ").arg(realTable) + q.lastError().text();
        return false;
    }
    while (q.next())
        columns << q.value(0).toString();
    auto column = [&](const QString &AName, QString &AReal) {
        AReal = NbRealName(columns, AName);
        if (AReal.isEmpty())
            AReason = QStringLiteral("The table %1 has no column \"%2\"").arg(realTable.toUpper(), NbShown(AName));
        return !AReal.isEmpty();
    };

    const QJsonValue wanted = ABind.value(QStringLiteral("columns"));
    if (!wanted.isArray() || wanted.toArray().isEmpty()) {
        AReason = QStringLiteral("The value \"columns\" of the statement Generic.TableRows must be a list of names");
        return false;
    }
    QString select;
    for (const QJsonValue &c : wanted.toArray()) {
        QString real;
        if (!c.isString() || !column(c.toString(), real)) {
            if (!c.isString())
                AReason = QStringLiteral("The value \"columns\" of the statement Generic.TableRows must be a list of "
                                         "names");
            return false;
        }
        if (!select.isEmpty())
            select += QStringLiteral(", ");
        select += NbQuoted(real) + QStringLiteral(" AS ") + NbQuoted(real.toUpper());
    }

    QStringList where;
    auto bind = [&AComposed](const QVariant &AValue) {
        const QString name = QStringLiteral(":v%1").arg(AComposed.Values.size());
        AComposed.Values.push_back({name, AValue});
        return name;
    };
    // The box: inclusive, on the two columns the client names.
    const QString xcol = ABind.value(QStringLiteral("xcolumn")).toString();
    const QString ycol = ABind.value(QStringLiteral("ycolumn")).toString();
    if (!xcol.isEmpty() || !ycol.isEmpty()) {
        QString rx, ry;
        if (!column(xcol, rx) || !column(ycol, ry))
            return false;
        for (const char *k : {"minx", "maxx", "miny", "maxy"})
            if (!ABind.value(QString::fromLatin1(k)).isDouble()) {
                AReason = QStringLiteral("The value \"%1\" of the statement Generic.TableRows must be a number")
                              .arg(QString::fromLatin1(k));
                return false;
            }
        where << NbQuoted(rx) + QStringLiteral(" >= ") + bind(ABind.value(QStringLiteral("minx")).toDouble())
              << NbQuoted(rx) + QStringLiteral(" <= ") + bind(ABind.value(QStringLiteral("maxx")).toDouble())
              << NbQuoted(ry) + QStringLiteral(" >= ") + bind(ABind.value(QStringLiteral("miny")).toDouble())
              << NbQuoted(ry) + QStringLiteral(" <= ") + bind(ABind.value(QStringLiteral("maxy")).toDouble());
    }
    // Conditions: three lists of one length (column, operator, value).
    const QJsonArray wc = ABind.value(QStringLiteral("wherecolumns")).toArray();
    const QJsonArray wo = ABind.value(QStringLiteral("whereops")).toArray();
    const QJsonArray wv = ABind.value(QStringLiteral("wherevalues")).toArray();
    if (wc.size() != wo.size() || wc.size() != wv.size()) {
        AReason = QStringLiteral("A condition of the statement Generic.TableRows needs a column, an operator and a "
                                 "value");
        return false;
    }
    for (qsizetype i = 0; i < wc.size(); ++i) {
        QString real;
        if (!column(wc.at(i).toString(), real))
            return false;
        const QString op = wo.at(i).toString().toUpper();
        if (!NbConditionOperators().contains(op)) {
            AReason = QStringLiteral("The operator \"%1\" is not one of %2")
                          .arg(NbShown(wo.at(i).toString()), NbConditionOperators().join(QLatin1Char(' ')));
            return false;
        }
        if (wv.at(i).isArray() || wv.at(i).isObject() || wv.at(i).isNull() || wv.at(i).isUndefined()) {
            AReason = QStringLiteral("The value of a condition on %1 must be a number or a text").arg(real.toUpper());
            return false;
        }
        // A text value compared with a column of another type is cast by
        // PostgreSQL as it would cast a literal.
        where << NbQuoted(real) + QLatin1Char(' ') + op + QLatin1Char(' ') + bind(wv.at(i).toVariant());
    }

    // The order: a list of column names, each ascending with empty values
    // first (the order the local reads of wells use).
    QStringList order;
    const QJsonValue orderBy = ABind.value(QStringLiteral("orderby"));
    if (!orderBy.isUndefined() && !orderBy.isNull()) {
        if (!orderBy.isArray()) {
            AReason =
                QStringLiteral("The value \"orderby\" of the statement Generic.TableRows must be a list of names");
            return false;
        }
        for (const QJsonValue &c : orderBy.toArray()) {
            QString real;
            if (!c.isString()) {
                AReason =
                    QStringLiteral("The value \"orderby\" of the statement Generic.TableRows must be a list of names");
                return false;
            }
            if (!column(c.toString(), real))
                return false;
            order << NbQuoted(real) + QStringLiteral(" NULLS FIRST");
        }
    }

    AComposed.Sql = QStringLiteral("SELECT ") + select + QStringLiteral(" FROM ") + NbQuoted(realTable);
    if (!where.isEmpty())
        AComposed.Sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    if (!order.isEmpty())
        AComposed.Sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    if (ALimit > 0)
        AComposed.Sql += QStringLiteral(" LIMIT ") + bind(QVariant(ALimit));
    return true;
}
