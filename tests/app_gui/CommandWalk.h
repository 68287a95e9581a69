#pragma once
// The command walk: every command of a window as it stands, checked against
// the capability table. An enabled command must run a handler of ours (a
// receiver of its triggered or toggled signal beyond the menus', menu bars'
// and action groups' own plumbing); a disabled command without work must
// carry the reason the capability table gives for what it needs; no reason
// names a capability that exists; no command carries a literal "not
// available" reason outside the table.
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

class QAction;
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
    const QStringList &Faults() const { return FFaults; }
    const std::vector<TRow> &Rows() const { return FRows; }
    // Writes every noted command with its state, handler and reason, one a line.
    bool Write(const QString &APath) const;

private:
    std::vector<TRow> FRows;
    QStringList FFaults;
};
