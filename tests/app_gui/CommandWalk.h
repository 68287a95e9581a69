#pragma once
// The command walk: every command of a window as it stands, checked against
// the capability table. An enabled command must run a handler of ours (a
// receiver of its triggered or toggled signal beyond the menus', menu bars'
// and action groups' own plumbing); a disabled command without work must
// carry the reason the capability table gives for what it needs; no reason
// names a capability that exists; no command carries a literal "not
// available" reason outside the table.
#include "kvUserQuestion.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QAction;
class QDialog;
class QWidget;

// Whether the action's triggered (or toggled) signal reaches a handler of the
// program's own, not counting the connections that menus, menu bars and
// action groups make to every action they hold.
bool WalkHasOwnHandler(QAction *AAction);

// The commands of a widget: the actions of its menus, popups and tool bars,
// of the widget itself and of its children, without separators, sub-menu
// entries and embedded widgets; each once.
QList<QAction *> WalkCommandsOf(QWidget *AWindow);

// The class name of a window (its C++ class, for classes without their own
// meta-object too).
QString WalkWindowName(const QWidget *AWindow);

class TCommandWalk
{
public:
    struct TRow
    {
        QString Window;
        QString Selection;
        QString Name;
        QString Caption;
        bool Enabled = false;
        bool Visible = false;
        bool Handler = false;
        QStringList Needs;
        QString Reason;
        QString ToolTip;
    };

    // Checks the commands as they stand now, noting each one and each fault.
    void Check(const QString &AWindow, const QString &ASelection, const QList<QAction *> &ACommands);
    // Checks the reasons on the window's buttons, boxes and fields: a reason
    // comes from the capability table, names only what is missing, and the
    // widget that gives it is disabled.
    void CheckWidgets(const QString &AWindow, const QString &ASelection, QWidget *AWindowWidget);
    // Checks the window's push and tool buttons (windows whose commands are
    // buttons): an enabled, shown button runs a handler of ours (a receiver
    // of its clicked, pressed or toggled signal; a button box's buttons and
    // buttons with a menu or an action count as handled).
    void CheckButtons(const QString &AWindow, const QString &ASelection, QWidget *AWindowWidget);
    // The windows whose commands disabled by state say why: a shown command
    // that is disabled though nothing it needs is missing carries a tool tip
    // that is neither empty nor its caption.
    void RequireStateReasons(const QStringList &AWindows) { FStateReasons = AWindows; }
    const QStringList &Faults() const { return FFaults; }
    const std::vector<TRow> &Rows() const { return FRows; }
    // Writes every noted command with its state, handler and reason, one a line.
    bool Write(const QString &APath) const;

private:
    std::vector<TRow> FRows;
    QStringList FFaults;
    QStringList FStateReasons;
};

// What the pressing walk lets pass: an error message that is a documented
// refusal of the program (the command cannot run on what is there), or a
// command it does not press, with the reason. One list for every window.
struct TWalkAllowance
{
    enum TKind { Refusal, Skip };
    TKind Kind;
    // Refusal: a pattern of the message text; Skip: a pattern of the
    // command's object name.
    const char *Pattern;
    const char *Reason;
    // Skip: a pattern of the window walked (nullptr: every window).
    const char *Window = nullptr;
};
const std::vector<TWalkAllowance> &WalkAllowances();
// The reason a command of the window is not pressed (empty: it is pressed).
QString WalkSkipReason(const QString &AWindow, const QAction *AAction);
// Whether an error message is a documented refusal.
bool WalkIsRefusal(const QString &AText);

// The pressing walk: triggers every enabled, shown command of a window, first
// answering every modal dialog and question with Cancel and, when one came,
// once more with OK on the dialog's defaults. Dialogs shown through the
// program's modal helper come to AnswerDialog (the test's modal handler
// passes them on); dialogs that run their own event loop, nested message
// boxes too, are answered by a timer while a command runs. Questions and
// file dialogs of the model code are answered through the question handlers
// while it lives. A command fails when an exception leaves it or an error
// message that is no documented refusal is shown.
class TCommandPress
{
public:
    enum class TPass { Cancel, Ok };
    struct TRow
    {
        QString Window;
        QString Selection;
        QString Name;
        QString Caption;
        QString Pass;    // "cancel", "ok" or "skipped"
        QString Outcome; // how it ended
    };

    TCommandPress();
    ~TCommandPress();
    TCommandPress(const TCommandPress &) = delete;
    TCommandPress &operator=(const TCommandPress &) = delete;

    // Presses every enabled and shown command of the list (each looked up
    // again before it is pressed: a command may delete others).
    void Press(const QString &AWindow, const QString &ASelection, const QList<QAction *> &ACommands);
    // Presses one command (both passes).
    void PressOne(const QString &AWindow, const QString &ASelection, QAction *ACommand);
    // Clicks every enabled, shown push and tool button of a window whose
    // commands are buttons (not those of button boxes or of actions).
    void PressButtons(const QString &AWindow, const QString &ASelection, QWidget *AWindowWidget);
    // Answers a modal dialog as the current pass does and returns its result.
    int AnswerDialog(QDialog &ADialog);
    // Runs before and after each press (the test closes what a command left
    // open, brings the windows' commands up to date).
    std::function<void()> AfterPress;

    const QStringList &Faults() const { return FFaults; }
    const std::vector<TRow> &Rows() const { return FRows; }
    // Writes every press with how it ended, one a line.
    bool Write(const QString &APath) const;

private:
    TModalResult Answer(const QString &AText, TMsgDlgType AType, TMsgDlgButtons AButtons);
    void AnswerModalWidget();
    void Note(const QString &AWhat);
    void Fault(const QString &AWhat);
    void PressWork(const QString &AWindow, const QString &ASelection, const QString &AName, const QString &ACaption,
                   const QString &ASkip, const std::function<bool()> &AEnabled, const std::function<void()> &APress);

    TPass FPass = TPass::Cancel;
    bool FPressing = false;
    int FDialogs = 0;
    QStringList FNotes;
    QString FWhere;
    std::vector<TRow> FRows;
    QStringList FFaults;
    TMessageDlgHandler FOldQuestions;
    TFileNameHandler FOldFiles;
    QObject *FTimer = nullptr;
};
