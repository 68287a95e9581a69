// Widget helpers of the scene's forms.
#include "kvSceneWidgets.h"

#include "kvKalvoraSettings.h"
#include "kvKalvoraSettingsForms.h"

#include <QPlainTextEdit>

// Only truly empty lines go: a line holding a blank stays. Null does nothing, and setting the text
// anew clears the memo's undo history.
void MemoDeleteEmptyLines(QPlainTextEdit *memo)
{
    if (!memo)
        return;
    const QStringList lines = memo->toPlainText().split(QLatin1Char('\n'));
    QStringList kept;
    for (const QString &line : lines)
        if (!line.isEmpty())
            kept << line;
    memo->setPlainText(kept.join(QLatin1Char('\n')));
}

// Modal, so it returns only after the editor is closed.
void TekKalvoraSettings::ShowEditorVScale()
{
    TfKalvoraProjectSettingsEditorVScale editor;
    editor.SetKalvoraSettings(this);
    editor.exec();
}
