#include "CommandWalk.h"

#include "kvCapabilities.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QActionGroup>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTextStream>
#include <QToolButton>
#include <QWidget>
#include <QWidgetAction>

#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

namespace {

// QObject::receivers is protected: a pointer to it, taken where it is
// public, calls it on any action (a cast of the action to this class would
// not be an object of it).
struct WalkActionPeek : QAction
{
    using QObject::receivers;
};

int WalkReceivers(QAction *AAction, const char *ASignal)
{
    int (QObject::*receivers)(const char *) const = &WalkActionPeek::receivers;
    return (AAction->*receivers)(ASignal);
}

// The connections Qt's own classes make to the triggered signal of an action
// they hold: each menu, menu bar and tool button (a tool bar's button too)
// one, the action group one.
int WalkPlumbing(QAction *AAction)
{
    int n = 0;
    for (QObject *o : AAction->associatedObjects()) {
        if (qobject_cast<QMenuBar *>(o) || qobject_cast<QToolButton *>(o))
            ++n;
        else if (qobject_cast<QMenu *>(o) && !qobject_cast<QMenuBar *>(AAction->parent()))
            ++n;
    }
    if (AAction->actionGroup())
        ++n;
    return n;
}

// The words of a reason that says a capability is missing.
const QRegularExpression &WalkReasonWords()
{
    static const QRegularExpression re(
        QStringLiteral("not available|not part of this build|cannot be made yet|not installed|not built|this build "
                       "does not have|the program has no"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

void WalkCollect(QWidget *AWidget, QList<QAction *> &AAll)
{
    for (QAction *a : AWidget->actions()) {
        if (a->isSeparator() || qobject_cast<QWidgetAction *>(a))
            continue;
        if (a->menu()) {
            WalkCollect(a->menu(), AAll);
            continue;
        }
        if (!AAll.contains(a))
            AAll << a;
    }
}

} // namespace

QString WalkWindowName(const QWidget *AWindow)
{
    int status = 0;
    char *name = abi::__cxa_demangle(typeid(*AWindow).name(), nullptr, nullptr, &status);
    const QString r =
        status == 0 && name ? QString::fromLatin1(name) : QString::fromLatin1(AWindow->metaObject()->className());
    std::free(name);
    return r;
}

bool WalkHasOwnHandler(QAction *AAction)
{
    if (WalkReceivers(AAction, SIGNAL(triggered(bool))) > WalkPlumbing(AAction))
        return true;
    return AAction->isCheckable() && WalkReceivers(AAction, SIGNAL(toggled(bool))) > 0;
}

QList<QAction *> WalkCommandsOf(QWidget *AWindow)
{
    QList<QAction *> all;
    WalkCollect(AWindow, all);
    for (QWidget *w : AWindow->findChildren<QWidget *>())
        WalkCollect(w, all);
    // Actions owned by the window but placed in no widget yet (popups built on demand).
    for (QAction *a : AWindow->findChildren<QAction *>())
        if (!a->isSeparator() && !a->menu() && !qobject_cast<QWidgetAction *>(a) && !a->objectName().isEmpty()
            && !all.contains(a))
            all << a;
    return all;
}

void TCommandWalk::Check(const QString &AWindow, const QString &ASelection, const QList<QAction *> &ACommands)
{
    const TekKvCapabilities &table = KvCapabilities();
    for (QAction *a : ACommands) {
        TRow r;
        r.Window = AWindow;
        r.Selection = ASelection;
        r.Name = a->objectName().isEmpty() ? a->text() : a->objectName();
        r.Caption = a->text();
        r.Enabled = a->isEnabled();
        r.Visible = a->isVisible();
        r.Handler = WalkHasOwnHandler(a);
        r.Needs = KvCommandNeeds(a);
        const QString tip = a->toolTip();
        const bool saysMissing =
            WalkReasonWords().match(tip).hasMatch() || WalkReasonWords().match(a->statusTip()).hasMatch();
        const QStringList missing = table.Missing(r.Needs);
        r.Reason = saysMissing ? tip : QString();
        const QString where = AWindow + QStringLiteral(" [") + ASelection + QStringLiteral("] ") + r.Name + ": ";
        if (r.Enabled && !r.Handler)
            FFaults << where + QStringLiteral("enabled and runs nothing");
        if (r.Enabled && !missing.isEmpty())
            FFaults << where + QStringLiteral("enabled though it needs ") + missing.join(QStringLiteral(", "));
        if (saysMissing && r.Needs.isEmpty())
            FFaults << where + QStringLiteral("a reason not from the capability table: ") + tip;
        else if (saysMissing && missing.isEmpty())
            FFaults << where + QStringLiteral("the reason names capabilities that exist (")
                           + r.Needs.join(QStringLiteral(", ")) + QStringLiteral("): ") + tip;
        else if (!missing.isEmpty() && tip != table.Reason(r.Needs))
            FFaults << where + QStringLiteral("the tool tip is not the table's reason: ") + tip;
        if (!r.Enabled && !r.Handler && missing.isEmpty())
            FFaults << where + QStringLiteral("disabled, runs nothing and names no missing capability");
        FRows.push_back(std::move(r));
    }
}

void TCommandWalk::CheckWidgets(const QString &AWindow, const QString &ASelection, QWidget *AWindowWidget)
{
    const TekKvCapabilities &table = KvCapabilities();
    for (QWidget *w : AWindowWidget->findChildren<QWidget *>()) {
        // A tool button shows its action's state; the action is walked.
        if (auto *b = qobject_cast<QToolButton *>(w); b && b->defaultAction())
            continue;
        const QString tip = w->toolTip();
        const QStringList needs = KvCommandNeeds(w);
        const bool saysMissing = WalkReasonWords().match(tip).hasMatch();
        if (!saysMissing && needs.isEmpty())
            continue;
        const QStringList missing = table.Missing(needs);
        const QString name = w->objectName().isEmpty() ? WalkWindowName(w) + QStringLiteral(" \"")
                                                             + w->property("text").toString() + QLatin1Char('"')
                                                       : w->objectName();
        const QString where = AWindow + QStringLiteral(" [") + ASelection + QStringLiteral("] ") + name + ": ";
        if (saysMissing && needs.isEmpty())
            FFaults << where + QStringLiteral("a reason not from the capability table: ") + tip;
        else if (saysMissing && missing.isEmpty())
            FFaults << where + QStringLiteral("the reason names capabilities that exist (")
                           + needs.join(QStringLiteral(", ")) + QStringLiteral("): ") + tip;
        else if (!missing.isEmpty() && tip != table.Reason(needs))
            FFaults << where + QStringLiteral("the tool tip is not the table's reason: ") + tip;
        if (!missing.isEmpty() && w->isEnabled())
            FFaults << where + QStringLiteral("enabled though it needs ") + missing.join(QStringLiteral(", "));
        if (!missing.isEmpty()) {
            TRow r;
            r.Window = AWindow;
            r.Selection = ASelection;
            r.Name = name;
            r.Caption = w->property("text").toString();
            r.Enabled = w->isEnabled();
            r.Visible = w->isVisible();
            r.Needs = needs;
            r.Reason = tip;
            FRows.push_back(std::move(r));
        }
    }
}

void TCommandWalk::CheckButtons(const QString &AWindow, const QString &ASelection, QWidget *AWindowWidget)
{
    for (QAbstractButton *b : AWindowWidget->findChildren<QAbstractButton *>()) {
        if (!qobject_cast<QPushButton *>(b) && !qobject_cast<QToolButton *>(b))
            continue;
        auto *tool = qobject_cast<QToolButton *>(b);
        auto *push = qobject_cast<QPushButton *>(b);
        if ((tool && (tool->defaultAction() || tool->menu())) || (push && push->menu())
            || qobject_cast<QDialogButtonBox *>(b->parentWidget()))
            continue;
        int (QObject::*receivers)(const char *) const = &WalkActionPeek::receivers;
        const bool handler = (b->*receivers)(SIGNAL(clicked(bool))) + (b->*receivers)(SIGNAL(pressed()))
                                 + (b->*receivers)(SIGNAL(toggled(bool))) + (b->*receivers)(SIGNAL(released()))
                             > 0;
        TRow r;
        r.Window = AWindow;
        r.Selection = ASelection;
        r.Name = b->objectName().isEmpty() ? WalkWindowName(b) + QStringLiteral(" \"") + b->text() + QLatin1Char('"')
                                           : b->objectName();
        r.Caption = b->text();
        r.Enabled = b->isEnabled();
        r.Visible = b->isVisibleTo(AWindowWidget);
        r.Handler = handler;
        r.Needs = KvCommandNeeds(b);
        if (r.Enabled && r.Visible && !handler)
            FFaults << AWindow + QStringLiteral(" [") + ASelection + QStringLiteral("] ") + r.Name
                           + QStringLiteral(": enabled and runs nothing");
        FRows.push_back(std::move(r));
    }
}

bool TCommandWalk::Write(const QString &APath) const
{
    QFile f(APath);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    QTextStream out(&f);
    out << "window\tselection\tcommand\tcaption\tstate\tvisible\thandler\tneeds\treason\n";
    for (const TRow &r : FRows)
        out << r.Window << '\t' << r.Selection << '\t' << r.Name << '\t' << r.Caption << '\t'
            << (r.Enabled ? "enabled" : "disabled") << '\t' << (r.Visible ? "shown" : "hidden") << '\t'
            << (r.Handler ? "handler" : "none") << '\t' << r.Needs.join(QLatin1Char(',')) << '\t' << r.Reason << '\n';
    return true;
}
