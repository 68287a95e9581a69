#pragma once
// The rows of an executed statement as the JSON of a "DatasetProvider"
// answer, written piece by piece while the rows are read:
// {"fields": [...], "rows": [[...], ...], "complete": true}. A failure after
// the first rows ends the answer with "error" in place of "complete", so
// that a client never takes a cut answer for a whole one.
#include <QByteArray>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

class QSqlDatabase;
class QSqlQuery;
class QVariant;

// Writes the answer of an executed forward-only query to ASink in pieces
// that grow from 16 KB to about APieceBytes; ASink returns false to stop (the
// reader went away). Its second value is true for the answer's last piece
// (the one that ends it, whole or with the database's failure).
// False when the rows stopped early (a database failure: AError holds it,
// and the answer's end says so; or ASink stopped).
bool NbStreamRows(QSqlQuery &AQuery, qsizetype APieceBytes, const std::function<bool(QByteArray &&, bool)> &ASink,
                  QString &AError);

// A value of a row as JSON (whole numbers as their digits, other numbers as
// the shortest text that reads back the same; NaN and infinities as null, as
// the JSON of the other answers).
void NbAppendJson(QByteArray &AOut, const QVariant &AValue);

// How a statement fared on a PostgreSQL connection read through libpq.
enum class TNbPgRun {
    NotTaken, // not a PostgreSQL connection, or a column the rows are not written from libpq for: use Qt
    Failed,   // the statement failed before any row went out (AError holds the database's text)
    Stopped,  // the rows stopped early (a database failure, said at the answer's end; or ASink stopped)
    Done
};

// Runs the statement ASql (named placeholders, the values in AValues) on
// ADb's own connection straight through libpq, prepared once a connection
// (which keeps the statements it ran last prepared, a few of them),
// and writes its answer to ASink as NbStreamRows does. With ABlockRows > 0
// the rows are read in one result of at most ABlockRows rows: a statement
// with more is read again row by row, so that no more than ABlockRows rows
// are ever held at once (a statement that cannot be capped so is read row by
// row). With 0 it is read row by row from the start. A statement the
// connection lost is prepared again and run once more.
TNbPgRun NbPgStreamRows(QSqlDatabase &ADb, const QString &AConnection, const QString &ASql,
                        const std::vector<std::pair<QString, QVariant>> &AValues, int ABlockRows, qsizetype APieceBytes,
                        const std::function<bool(QByteArray &&, bool)> &ASink, QString &AError);

// ASql with its named placeholders (:name) as PostgreSQL's positional ones
// ($1, ...), a name used twice taking the same number; ANames gets the names
// (with their colon) in the order of their numbers. Quoted text and "::"
// casts are left as they are.
QString NbPositionalSql(const QString &ASql, std::vector<QString> &ANames);
