/*
 * Runs file, modal and modeless dialogs, the latter two through replaceable handlers that can
 * stand in for the real display. ExecModal asks the modal handler first; ShowModeless asks the
 * modeless handler, then the modal one, and only then shows the window. The handlers are
 * function-local statics, so an installed one stays in force until it is replaced.
 */
#include "kvAppDialogs.h"

#include <QDialog>

#include <QDialog>
#include <QFileDialog>

QString PromptForFileName(QWidget *AParent, const QString &ATitle, const QString &AFilter, const QString &ADefaultExt,
                          bool ASave)
{
    QFileDialog dialog(AParent, ATitle, QString(), AFilter);
    dialog.setAcceptMode(ASave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(ASave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(ADefaultExt);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

namespace {
TModalHandler &Handler()
{
    static TModalHandler handler;
    return handler;
}
} // namespace

int ExecModal(QDialog &ADialog)
{
    if (Handler())
        return Handler()(ADialog);
    return ADialog.exec();
}

// The old handler is copied out before the slot is overwritten, so that a caller can put it back
// afterwards.
TModalHandler SetModalHandler(TModalHandler AHandler)
{
    TModalHandler old = Handler();
    Handler() = std::move(AHandler);
    return old;
}

namespace {
TModelessHandler &ModelessHandler()
{
    static TModelessHandler handler;
    return handler;
}
} // namespace

int ShowModeless(QDialog &ADialog)
{
    if (ModelessHandler())
        return ModelessHandler()(ADialog);
    if (Handler())
        return Handler()(ADialog);
    ADialog.show();
    ADialog.raise();
    ADialog.activateWindow();
    return -1;
}

TModelessHandler SetModelessHandler(TModelessHandler AHandler)
{
    TModelessHandler old = ModelessHandler();
    ModelessHandler() = std::move(AHandler);
    return old;
}
