#pragma once
// The statements the service runs: every query a client may ask for has a
// name here, its SQL and its parameters. A client names a statement and sends
// values; they are bound, never spliced into the text. Any other name, and
// any text that is not a name, is refused.
#include <QString>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>

#include <utility>

#include <vector>

struct TNbStatement
{
    QString Name;       // "Jupiter.WellLayers"
    QString Scope;      // "TOC", "LOG" or the dataset schema ("Jupiter", "GERDA")
    QString Sql;        // PostgreSQL, named placeholders (:minx)
    QStringList Params; // every placeholder, each required
};

// The rows a statement on the catalogue (scopes TOC and LOG) answers at most.
constexpr int NbCatalogueRowCap = 10000;

const std::vector<TNbStatement> &NbStatements();
// The condition on nb_toc.portalid of the entries of portals the session may
// read: public portals, those whose membership table names the session's
// service user (:nbuser) and those it has logged in to (:nbportals, an array).
QString NbVisibleTocCondition();
// Appends the statements of served GERDA databases (kvNbStatementsGerda.cpp).
void NbAddGerdaStatements(std::vector<TNbStatement> &AStatements);
// nullptr when the service knows no statement of that name in that scope.
const TNbStatement *NbFindStatement(const QString &AScope, const QString &AName);
// The statements on a portal's own tables (kvNbStatementsPortal.cpp).
void NbAddPortalStatements(std::vector<TNbStatement> &AStatements);
// The rows of a table of the client's own choice (kvNbStatementsGeneric.cpp):
// a statement without fixed text, composed by NbComposeTableRows.
void NbAddGenericStatements(std::vector<TNbStatement> &AStatements);
// The operators a condition on a column may use.
const QStringList &NbConditionOperators();
struct TNbComposed
{
    QString Sql;
    std::vector<std::pair<QString, QVariant>> Values; // placeholder, value
};
// The statement for the values a client sent, every name taken from ADb's
// catalogue and quoted; false with the reason when a name or value is not
// one the statement takes. ALimit 0: no limit.
bool NbComposeTableRows(QSqlDatabase ADb, const QJsonObject &ABind, int ALimit, TNbComposed &AComposed,
                        QString &AReason);
