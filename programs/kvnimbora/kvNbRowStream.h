#pragma once
// The rows of an executed statement as the JSON of a "DatasetProvider"
// answer, written piece by piece while the rows are read:
// {"fields": [...], "rows": [[...], ...], "complete": true}. A failure after
// the first rows ends the answer with "error" in place of "complete", so
// that a client never takes a cut answer for a whole one.
#include <QByteArray>
#include <QString>

#include <functional>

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

// A value of a row as JSON (numbers as the shortest text that reads back the
// same; NaN and infinities as null, as the JSON of the other answers).
void NbAppendJson(QByteArray &AOut, const QVariant &AValue);
