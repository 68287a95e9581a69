/*
 * Answers the scene's user-interface requests with real widgets: it forwards edit-session calls to
 * KalvoraEditor(), drives progress and status widgets handed in by the caller, and runs modal
 * questions, dialogs and viewers. The class itself adds no fields; only the status text remembers
 * something between calls, the time it was last drawn. Legend requests go on to TekKvObject, which
 * opens the windows. Calls that ask for a colour or a text change their argument only when the
 * user confirms, and tell so by their result.
 */
#include "kvSceneUiWidgets.h"

#include "kvEditor.h"
#include "kvExtentMove.h"
#include "kvFilerStatus.h"
#include "kvKalvoraManagerTree.h"
#include "kvObject.h"
#include "kvSmallForms.h"
#include "kvUserQuestion.h"
#include "qmTextEditor.h"
#include "qmWidgetUtils.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>

#include <exception>

TekKvObject *TekKvSceneWidgets::EditedObject()
{
    return KalvoraEditor()->EditedObject();
}

void TekKvSceneWidgets::ObjectDeleting(TekKvObject *AKvObject)
{
    KalvoraEditor()->ObjectDeleting(AKvObject);
}

void TekKvSceneWidgets::ElevationMoved(double AElevation)
{
    KalvoraEditor()->ElevationMoved(nullptr, AElevation);
}

std::vector<QObject *> TekKvSceneWidgets::EditorWindows()
{
    std::vector<QObject *> r;
    // Windows deleted in the meantime read as null in their QPointer and are left out; without an
    // editor the list is empty.
    if (TekKalvoraEditor *editor = KalvoraEditor())
        for (const QPointer<QWidget> &w : editor->EditorInterfaces())
            if (w)
                r.push_back(w.data());
    return r;
}

void TekKvSceneWidgets::InitProgress(QProgressBar *ABar, int AMin, int AMax)
{
    // The range goes first, because QProgressBar ignores a value outside its current range.
    ABar->setRange(AMin, AMax);
    ABar->setValue(0);
    ABar->setVisible(true);
}

void TekKvSceneWidgets::ResetProgress(QProgressBar *ABar)
{
    ABar->setRange(0, 100);
    ABar->setValue(0);
    ABar->setVisible(false);
}

void TekKvSceneWidgets::IncProgress(QProgressBar *ABar)
{
    // Stops at the maximum, where ProgressFull turns true: a bar set up with 0 to 3 is full after
    // three calls.
    if (ABar->value() < ABar->maximum())
        ABar->setValue(ABar->value() + 1);
}

bool TekKvSceneWidgets::ProgressFull(QProgressBar *ABar)
{
    return ABar->value() >= ABar->maximum();
}

void TekKvSceneWidgets::ShowStatusText(QStatusBar *AStatusBar, QLabel *APanel, const QString &AText)
{
    // An unchanged text costs no drawing and leaves the timer alone.
    if (APanel->text() == AText)
        return;
    APanel->setText(AText);
    // Work that holds the event loop (a project loading) shows its steps at
    // once, but a quick series of them is not drawn one by one: drawing the
    // status bar draws the main window again, composed by OpenGL once a 3D
    // view was in it, about a frame each time. The texts that come within a
    // tenth of a second of the last one drawn are drawn with the next one
    // or when the events run.
    static QElapsedTimer drawn;
    // With texts at 0, 40 and 120 ms, the first and third are painted at once and the second only
    // asks for an update. That one doesn't restart the timer, so a steady stream still gets
    // painted about every tenth of a second. The timer is shared by all status bars.
    if (drawn.isValid() && drawn.elapsed() < 100) {
        AStatusBar->update();
        return;
    }
    AStatusBar->repaint();
    drawn.start();
}

void TekKvSceneWidgets::BeginFilerStatus(const QString &ACaption, const QString &ATitle, const QString &AFileName)
{
    KalvoraFilerStatus()->Begin(ACaption, ATitle, AFileName);
}

void TekKvSceneWidgets::EndFilerStatus()
{
    // Null is accepted here, so ending without a status window does nothing.
    if (TfKalvoraFilerStatus *w = KalvoraFilerStatus(false))
        w->End();
}

// The leading :: in the call picks the free function; without it the name would find this method
// and recurse without end.
void TekKvSceneWidgets::RunStartupExtentMove(const TqmExtent &AExtent)
{
    ::RunStartupExtentMove(AExtent);
}

void TekKvSceneWidgets::ShowRefreshErrorsBox(const QString &AText, const std::function<void()> &AShowErrors)
{
    const QString platform = QGuiApplication::platformName();
    // Without a widget application, or on a platform with no real screen, the question goes
    // through AskUser and the error list isn't offered.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()) || platform == QLatin1String("offscreen")
        || platform == QLatin1String("minimal")) {
        AskUser(AText, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return;
    }
    QMessageBox box(QMessageBox::Information, QString(), AText, QMessageBox::Ok, QuestionOwnerWindow());
    auto *errors = new QPushButton(QStringLiteral("Show Error List!"));
    errors->setMinimumWidth(200);
    // The box takes ownership of the button and connects it to its own closing, which is why the
    // disconnect has to follow this call.
    box.addButton(errors, QMessageBox::ActionRole);
    // The error list opens on top of the box, which stays open.
    errors->disconnect();
    // Connected after the disconnect, which would otherwise drop this handler as well.
    QObject::connect(errors, &QAbstractButton::clicked, AShowErrors);
    box.setDefaultButton(errors);
    ExecQuestionOnTop(box);
}

void TekKvSceneWidgets::SelectInObjectManager(TekKvObject *AObject)
{
    if (TekKvNode *node = AObject ? AObject->TreeNode() : nullptr)
        node->SelectInOnObjectManager();
}

void TekKvSceneWidgets::ShowColorScaleLegend(TekKvObject *AObject, TqmColorScale *AScale)
{
    if (AObject && AScale)
        AObject->ShowLegendColorScale(AScale);
}

void TekKvSceneWidgets::ShowSymbolsLegend(TekKvObject *AObject, TqmSymbols *ASymbols)
{
    if (AObject && ASymbols)
        AObject->ShowLegendSymbols(ASymbols);
}

bool TekKvSceneWidgets::AskColor(TColor &AColor)
{
    const QColor c = QColorDialog::getColor(kv::toQColor(AColor), nullptr, QString());
    // A cancelled dialog returns an invalid colour, and AColor stays as it was.
    if (!c.isValid())
        return false;
    AColor = kv::fromQColor(c);
    return true;
}

bool TekKvSceneWidgets::RunDialog(QObject *ADialog)
{
    // A null pointer or an object that is no QDialog gives false, the same answer as a cancelled
    // dialog.
    auto *dialog = qobject_cast<QDialog *>(ADialog);
    return dialog && dialog->exec() == QDialog::Accepted;
}

bool TekKvSceneWidgets::AskText(const QString &ACaption, const QString &APrompt, QString &AValue)
{
    bool ok = false;
    const QString text =
        QInputDialog::getText(QApplication::activeWindow(), ACaption, APrompt, QLineEdit::Normal, AValue, &ok);
    // AValue is also the text offered at first. An empty text confirmed with OK counts as an
    // answer.
    if (ok)
        AValue = text;
    return ok;
}

void TekKvSceneWidgets::ShowCoordsStatistics(TqmCoords *ACoords)
{
    if (!ACoords)
        return;
    TfKalvoraStatisticsCoords form;
    // Must precede exec(), since the form fills itself when it is first shown.
    form.SetCoords(ACoords);
    form.exec();
}

void TekKvSceneWidgets::ShowTextFile(const QString &AFileName)
{
    // A failure to open or show the file ends here as a log line and a message, so the caller
    // never sees a std::exception from the viewer.
    try {
        TfTextEditor viewer(QApplication::activeWindow());
        viewer.SetFileName(AFileName);
        viewer.ShowModal();
    } catch (const std::exception &e) {
        qWarning("Showing %s failed: %s", qPrintable(AFileName), e.what());
        AskUser(QString::fromUtf8(e.what()), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
}
