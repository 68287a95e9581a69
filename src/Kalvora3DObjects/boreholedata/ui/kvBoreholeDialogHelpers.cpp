/*
 * Turns the lines of a condition memo into one comma-separated text and back, and wraps the
 * message boxes, the row viewer and the stored window placement for the dataset dialogs. Going
 * out, empty lines are dropped and the rest quoted where needed; coming in, the text is split and
 * shown one part per line. Quoting and splitting have to match, or a condition with a blank in it
 * would come back as several lines.
 */
#include "kvBoreholeDialogHelpers.h"

#include "dataset/kvDataSet.h"
#include "kvDatasetDialogs.h"
#include "kvKalvoraGlobal.h"
#include "kvSQLDialects.h"
#include "kvUserQuestion.h"
#include "qmRegistry.h"

#include <QApplication>
#include <QPlainTextEdit>

namespace kvbhdlg {

namespace {
bool NeedsQuotes(const QString &ALine)
{
    for (const QChar c : ALine)
        if (c.unicode() <= ' ' || c == QLatin1Char(',') || c == QLatin1Char('"'))
            return true;
    return false;
}

} // namespace

QString LinesToDelimited(const QStringList &ALines)
{
    QStringList out;
    for (const QString &l : ALines) {
        if (NeedsQuotes(l)) {
            QString q = l;
            // Inner quotes are doubled before the outer pair is added: A = "x" becomes "A =
            // ""x""".
            q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            out << QLatin1Char('"') + q + QLatin1Char('"');
        } else {
            out << l;
        }
    }
    return out.join(QLatin1Char(','));
}

QStringList DelimitedToLines(const QString &AText)
{
    // The same split as a dataset's stored WHERE text.
    return SQLWhereTextToLines(AText);
}

QString MemoToDelimited(QPlainTextEdit *AMemo)
{
    QStringList lines;
    // Trimming serves the emptiness test alone; a kept line retains its leading and trailing
    // blanks.
    for (const QString &l : AMemo->toPlainText().split(QLatin1Char('\n')))
        if (!l.trimmed().isEmpty())
            lines << l;
    AMemo->setPlainText(lines.join(QLatin1Char('\n')));
    return LinesToDelimited(lines);
}

void DelimitedToMemo(QPlainTextEdit *AMemo, const QString &AText)
{
    AMemo->setPlainText(DelimitedToLines(AText).join(QLatin1Char('\n')));
}

void Inform(const QString &AText)
{
    AskUser(AText, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

void ShowPreviewSQL(const QStringList &ALines)
{
    if (ALines.isEmpty()) {
        AskUser(QStringLiteral("No statement could be built from these settings."), TMsgDlgType::mtError,
                {TMsgDlgBtn::mbOK});
        return;
    }
    AskUser(ALines.join(QLatin1Char('\n')), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

void ShowPreviewData(std::unique_ptr<TDataSet> ARows)
{
    if (!ARows)
        return;
    // ARows frees the rows when this function ends, so the viewer must be finished with them by
    // then.
    ShowDatasetViewer(*ARows);
}

void RestorePlacement(QWidget *AWidget)
{
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(AWidget);
}

void SavePlacement(QWidget *AWidget)
{
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(AWidget);
}

} // namespace kvbhdlg
