#pragma once
// Questions and messages from model code to the user, without widgets.
//
// Model libraries never open a dialog themselves: they call AskUser, which
// goes to the handler a test or batch run installed (SetMessageDlgHandler),
// else to the user-interface answerer the program installs at start-up
// (SetUserQuestionUi, a message box), else answers by itself: the first of
// OK, Yes, Cancel among the buttons, with the text written to the log.
#include "kvEnumSet.h"

#include <QString>
#include <QStringList>

#include <functional>

class QObject;

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum class TMsgDlgBtn {
    mbYes,
    mbNo,
    mbOK,
    mbCancel,
    mbAbort,
    mbRetry,
    mbIgnore,
    mbAll,
    mbNoToAll,
    mbYesToAll,
    mbHelp,
    mbClose
};
using TMsgDlgButtons = kv::EnumSet<TMsgDlgBtn>;
enum class TModalResult {
    mrNone,
    mrOk,
    mrCancel,
    mrAbort,
    mrRetry,
    mrIgnore,
    mrYes,
    mrNo,
    mrClose,
    mrHelp,
    mrAll,
    mrNoToAll,
    mrYesToAll
};

using TMessageDlgHandler =
    std::function<TModalResult(const QString &AText, TMsgDlgType AType, TMsgDlgButtons AButtons)>;

// Installs a handler that answers every message (an empty one removes it);
// returns the previous handler. Tests and batch runs use it.
TMessageDlgHandler SetMessageDlgHandler(TMessageDlgHandler AHandler);
// The handler installed by SetMessageDlgHandler, empty when there is none.
const TMessageDlgHandler &MessageDlgHandler();

// Installs the program's answerer that shows the question to the user;
// returns the previous one.
TMessageDlgHandler SetUserQuestionUi(TMessageDlgHandler AUi);

// Asks the user (see the header comment for who answers).
TModalResult AskUser(const QString &AText, TMsgDlgType AType, TMsgDlgButtons AButtons);
// How many questions and messages AskUser has put so far: a caller tells
// from it whether the work it started has told the user something already.
int UserQuestionCount();
// The answer given when nobody can be asked.
TModalResult DefaultAnswer(TMsgDlgButtons AButtons);

// Whether a handler or the program's answerer is installed (someone can be asked).
bool CanAskUser();

// A file name asked of the user through an open or save dialog.
struct TFileNameQuestion
{
    bool Save = false;
    QString Title;
    QStringList NameFilters; // "CSV File (*.csv)", ...
    int FilterIndex = 0;     // 1-based chosen filter, in and out; 0: the first
    QString DefaultSuffix;   // appended when the name has none
    QString Directory;       // the folder shown first; empty: the current one
    bool ConfirmOverwrite = true;
    QObject *Owner = nullptr; // the window the dialog belongs to; nullptr: the active one
    QString FileName;         // the answer
};
using TFileNameHandler = std::function<bool(TFileNameQuestion &AQuestion)>;

// Installs the dialog that asks for file names (the user-interface library
// does); returns the previous one. Tests may install their own answer.
TFileNameHandler SetFileNameUi(TFileNameHandler AUi);
// True with AQuestion.FileName set when the user chose a file; false when the
// dialog was cancelled or nobody can be asked.
bool AskFileName(TFileNameQuestion &AQuestion);
