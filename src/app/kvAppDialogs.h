#pragma once
// Small dialogs of the program's windows.
#include <QString>

class QWidget;

// A save dialog with the filter and default extension that asks before
// overwriting; the chosen file, or empty when cancelled.
QString PromptForFileName(QWidget *AParent, const QString &ATitle, const QString &AFilter, const QString &ADefaultExt,
                          bool ASave);

#include <functional>

class QDialog;

// Shows a dialog modally and returns its result. Tests install a handler
// that plays the user's part on the dialog instead; it returns the result.
using TModalHandler = std::function<int(QDialog &ADialog)>;
int ExecModal(QDialog &ADialog);
// Returns the previous handler; an empty handler restores the real exec().
TModalHandler SetModalHandler(TModalHandler AHandler);

// Shows a modeless dialog; returns -1. Tests install a handler that plays the
// user's part on it instead and returns a result; without such a handler a
// modal handler of the tests gets the dialog too. A dialog a handler answers
// with Rejected is to be cancelled by the caller.
using TModelessHandler = std::function<int(QDialog &ADialog)>;
int ShowModeless(QDialog &ADialog);
// Returns the previous handler; an empty handler restores the real show().
TModelessHandler SetModelessHandler(TModelessHandler AHandler);
