#pragma once
// Shared pieces of the model, logs and water chemistry dataset dialogs: the
// WHERE memo in the datasets' delimited form, the previews (the statement in
// an information box, the rows in the "Dataset Viewer") and the placement of
// the dialogs.
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QPlainTextEdit;
class QWidget;
class TDataSet;

namespace kvbhdlg {

// Lines joined by commas; a line holding a blank, a control character, a
// comma or a double quote is put in double quotes (inner quotes doubled).
QString LinesToDelimited(const QStringList &ALines);
// Split at commas and at blanks outside double quotes.
QStringList DelimitedToLines(const QString &AText);
// Deletes the memo's empty lines and answers the rest as delimited text.
QString MemoToDelimited(QPlainTextEdit *AMemo);
void DelimitedToMemo(QPlainTextEdit *AMemo, const QString &AText);

// An information box with OK.
void Inform(const QString &AText);
// The statement in an information box (an error box when it is empty).
void ShowPreviewSQL(const QStringList &ALines);
// The rows in the "Dataset Viewer"; nothing when there are none (the read
// has reported its error already).
void ShowPreviewData(std::unique_ptr<TDataSet> ARows);

// Restores and saves a window's placement under its object name.
void RestorePlacement(QWidget *AWidget);
void SavePlacement(QWidget *AWidget);

} // namespace kvbhdlg
