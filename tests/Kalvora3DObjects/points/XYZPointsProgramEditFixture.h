#pragma once
// The point editing fixture with the program's own point editing installed
// (the session log, editor windows and forms the program sets up at start),
// its sessions started and stopped through the program's editor.
#include "XYZPointsEditFixture.h"
#include "kvEditor.h"
#include "kvXYZPointsEditorForm.h"

#include <QApplication>

namespace xyzedittest {

struct TProgramEditFixture : TEditFixture
{
    TProgramEditFixture() : TEditFixture(false) { InstallXYZPointsEditing(); }

    // "Start Edit Session" on the set through the program's editor; AForm is
    // the editor window the session opens.
    void StartSession(TfKvYZPointsEditorForm *&AForm)
    {
        TekKalvoraEditor *editor = KalvoraEditor();
        ASSERT_TRUE(editor->StartSession(Set)) << Answers.Texts.join('|').toStdString();
        AForm = qobject_cast<TfKvYZPointsEditorForm *>(editor->ActiveEditorForm());
        ASSERT_TRUE(AForm);
    }
    // The session stopped with its edits not saved.
    void StopSessionDroppingEdits()
    {
        Answers.SetAnswer(TModalResult::mrNo);
        ASSERT_TRUE(KalvoraEditor()->StopSession(Set));
        QApplication::processEvents();
    }
};

} // namespace xyzedittest
