/*
 * Walks a window's commands twice over: once to compare what it offers with the capability table,
 * once to press it and record what happens. WalkCommandsOf gathers the actions for
 * TCommandWalk::Check and TCommandPress::Press, while CheckWidgets, CheckButtons and PressButtons
 * find the widgets themselves. During a press, message and file questions come through replaced
 * handlers and open dialogs through a timer; the current pass decides whether they are cancelled
 * or accepted. Both classes collect rows, which Write puts out as a tab-separated table, and
 * faults as readable lines. WalkAllowances names what is not pressed and which error texts count
 * as refusals.
 */
#include "CommandWalk.h"

#include "kvCapabilities.h"
#include "kvErrors.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWizard>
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

// ASignal must come from the SIGNAL() macro, as QObject::receivers expects the coded signature and
// not a bare signal name.
int WalkReceivers(QAction *AAction, const char *ASignal)
{
    // The using declaration only opens access: the pointer still has the type of a QObject member,
    // so it can be called on a plain QAction, and CheckButtons uses it on buttons as well.
    int (QObject::*receivers)(const char *) const = &WalkActionPeek::receivers;
    return (AAction->*receivers)(ASignal);
}

// The connections Qt's own classes make to the triggered signal of an action
// they hold: each menu, menu bar and tool button (a tool bar's button too)
// one, the action group one.
int WalkPlumbing(QAction *AAction)
{
    // An action in one menu and on one tool bar, and in an action group, gives 3: the menu, the
    // tool bar's button and the group. WalkHasOwnHandler needs a fourth receiver before it sees a
    // handler of the program.
    int n = 0;
    for (QObject *o : AAction->associatedObjects()) {
        // The menu bar has to be told apart from a menu here, and a menu's connection is not
        // counted when the action's parent is a menu bar. Counting too many would hide a real
        // handler; counting too few would report one that does not exist.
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
    // The search is for a part of the text in any case, and the expression is built once. A reason
    // worded in another way is not recognised as one, so new wordings of the capability table
    // belong in this list too.
    static const QRegularExpression re(
        QStringLiteral("not available|not part of this build|cannot be made yet|not installed|not built|this build "
                       "does not have|the program has no"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

// Goes down through submenus and adds the commands in the order they are met. An action placed in
// both a menu and a tool bar is added once, so it gets one row and is pressed once per walk.
void WalkCollect(QWidget *AWidget, QList<QAction *> &AAll)
{
    for (QAction *a : AWidget->actions()) {
        if (a->isSeparator() || qobject_cast<QWidgetAction *>(a))
            continue;
        // An action that opens a menu is no command itself: its entries are collected in its
        // place.
        if (a->menu()) {
            WalkCollect(a->menu(), AAll);
            continue;
        }
        if (!AAll.contains(a))
            AAll << a;
    }
}

} // namespace

// Takes the dynamic type by RTTI, so a class without Q_OBJECT still gets its own name, where the
// meta object would give that of its nearest base with the macro. The meta object's name is the
// fallback when demangling fails. AWindow must not be null.
QString WalkWindowName(const QWidget *AWindow)
{
    int status = 0;
    char *name = abi::__cxa_demangle(typeid(*AWindow).name(), nullptr, nullptr, &status);
    const QString r =
        status == 0 && name ? QString::fromLatin1(name) : QString::fromLatin1(AWindow->metaObject()->className());
    // The demangled name is allocated with malloc and belongs to the caller; r already holds a
    // copy. Freeing null after a failed demangling does nothing.
    std::free(name);
    return r;
}

bool WalkHasOwnHandler(QAction *AAction)
{
    // Strictly more receivers than Qt's own connections means that somebody else listens: an
    // action in one menu with one slot of the program has 2 receivers against 1 and passes,
    // without the slot it is 1 against 1.
    if (WalkReceivers(AAction, SIGNAL(triggered(bool))) > WalkPlumbing(AAction))
        return true;
    // A checkable action may do its work on toggled instead. No connections of Qt's own are
    // subtracted there, so one receiver is enough.
    return AAction->isCheckable() && WalkReceivers(AAction, SIGNAL(toggled(bool))) > 0;
}

// Starts with the window's own actions, then those of its child widgets at any depth, and last the
// actions it merely owns. The last group must have an object name; an unnamed action that sits in
// no widget is left out.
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

// Adds one row per action, and as many faults as its state shows. Rows and faults pile up over
// calls, so the same window can be checked under several selections, with ASelection telling them
// apart.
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
        // The status tip is searched as well, so a reason given only there is still held against
        // the capability table.
        const bool saysMissing =
            WalkReasonWords().match(tip).hasMatch() || WalkReasonWords().match(a->statusTip()).hasMatch();
        const QStringList missing = table.Missing(r.Needs);
        r.Reason = saysMissing ? tip : QString();
        const QString where = AWindow + QStringLiteral(" [") + ASelection + QStringLiteral("] ") + r.Name + ": ";
        if (r.Enabled && !r.Handler)
            FFaults << where + QStringLiteral("enabled and runs nothing");
        if (r.Enabled && !missing.isEmpty())
            FFaults << where + QStringLiteral("enabled though it needs ") + missing.join(QStringLiteral(", "));
        // These three cases exclude each other: a reason without declared needs, a reason although
        // all needs are met, and a missing need whose tool tip differs from the table's text. The
        // last one also catches a missing capability that the tool tip does not mention at all,
        // because it compares the whole text and not the words.
        if (saysMissing && r.Needs.isEmpty())
            FFaults << where + QStringLiteral("a reason not from the capability table: ") + tip;
        else if (saysMissing && missing.isEmpty())
            FFaults << where + QStringLiteral("the reason names capabilities that exist (")
                           + r.Needs.join(QStringLiteral(", ")) + QStringLiteral("): ") + tip;
        else if (!missing.isEmpty() && tip != table.Reason(r.Needs))
            FFaults << where + QStringLiteral("the tool tip is not the table's reason: ") + tip;
        // A missing capability excuses a command that has no handler, but only while it is
        // disabled; an enabled one was already reported above. Disabled with a handler is ordinary
        // state and no fault here.
        if (!r.Enabled && !r.Handler && missing.isEmpty())
            FFaults << where + QStringLiteral("disabled, runs nothing and names no missing capability");
        r.ToolTip = tip;
        // Asked only of the windows listed in FStateReasons, and only for visible commands. With a
        // missing capability the tool tip has been compared with the table above.
        if (!r.Enabled && r.Visible && missing.isEmpty() && FStateReasons.contains(AWindow)) {
            // Without a tool tip of its own a command shows its caption.
            QString caption = r.Caption;
            // QAction makes its default tool tip from the caption without the mnemonic and the
            // dots: "&Open..." gives "Open". Both "Open..." and "Open" therefore count as having
            // no tool tip of its own.
            caption.remove(QLatin1Char('&'));
            if (tip.trimmed().isEmpty() || tip == caption || tip == QString(caption).remove(QStringLiteral("...")))
                FFaults << where + QStringLiteral("disabled without a tool tip that says why");
        }
        // r is moved away here, so anything that reads the row has to come before this line.
        FRows.push_back(std::move(r));
    }
}

// Looks at child widgets that are not actions but declare needs or show a reason, and applies the
// same three rules as Check. The window widget itself is not among its children and is not looked
// at.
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
        // Most widgets have neither a reason nor needs and drop out here, before any name is
        // built.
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
        // Independent of the chain above, so one widget can give two faults: a wrong tool tip and
        // being enabled.
        if (!missing.isEmpty() && w->isEnabled())
            FFaults << where + QStringLiteral("enabled though it needs ") + missing.join(QStringLiteral(", "));
        // Only a widget with a missing capability gets a row; one whose needs are all met can add
        // a fault but no row.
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
        // Check boxes and radio buttons are left out, since they can hold a value that is read
        // later without any connection.
        if (!qobject_cast<QPushButton *>(b) && !qobject_cast<QToolButton *>(b))
            continue;
        auto *tool = qobject_cast<QToolButton *>(b);
        auto *push = qobject_cast<QPushButton *>(b);
        // A default action is judged by Check, and a button with a menu opens it without a
        // handler. The buttons of a button box are connected to the box itself, so counting
        // receivers would say nothing about them.
        if ((tool && (tool->defaultAction() || tool->menu())) || (push && push->menu())
            || qobject_cast<QDialogButtonBox *>(b->parentWidget()))
            continue;
        int (QObject::*receivers)(const char *) const = &WalkActionPeek::receivers;
        // One receiver on any of the four signals is enough. Unlike for actions, nothing is
        // subtracted for Qt's own connections.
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
        // Visible relative to the window, so a button still counts when the window itself has not
        // been shown.
        r.Visible = b->isVisibleTo(AWindowWidget);
        r.Handler = handler;
        r.Needs = KvCommandNeeds(b);
        if (r.Enabled && r.Visible && !handler)
            FFaults << AWindow + QStringLiteral(" [") + ASelection + QStringLiteral("] ") + r.Name
                           + QStringLiteral(": enabled and runs nothing");
        FRows.push_back(std::move(r));
    }
}

// Replaces an existing file and returns false if it cannot be opened. The stream is declared after
// the file, so it is destroyed first and flushes its buffer while the file is still open.
bool TCommandWalk::Write(const QString &APath) const
{
    QFile f(APath);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    QTextStream out(&f);
    out << "window\tselection\tcommand\tcaption\tstate\tvisible\thandler\tneeds\treason\ttool tip\n";
    for (const TRow &r : FRows)
        out << r.Window << '\t' << r.Selection << '\t' << r.Name << '\t' << r.Caption << '\t'
            << (r.Enabled ? "enabled" : "disabled") << '\t' << (r.Visible ? "shown" : "hidden") << '\t'
            << (r.Handler ? "handler" : "none") << '\t' << r.Needs.join(QLatin1Char(',')) << '\t' << r.Reason << '\t'
            << QString(r.ToolTip).replace(QLatin1Char('\n'), QLatin1Char(' ')) << '\n';
    return true;
}

// ---------------------------------------------------------------- pressing

const std::vector<TWalkAllowance> &WalkAllowances()
{
    using A = TWalkAllowance;
    // Patterns are searched anywhere in the text unless anchored: "Delete" matches any name that
    // contains it, in that case, while "^aFileNewProject$" matches one name only. A Skip pattern
    // is held against the command's name, a Refusal pattern against the error text. An entry
    // without a window pattern applies to all windows; "^aKvObjectsNew" is skipped only where the
    // window is called "object popup".
    static const std::vector<TWalkAllowance> list = {
        // Commands the walk does not press.
        {A::Skip, "^(aFileExit|aExit|actExit|aClose|aFileClose)$", "ends the program or closes the window walked"},
        {A::Skip, "Delete", "deletes what the walk presses on; every object kind is deleted after the presses"},
        {A::Skip, "^aToolBoxApplication$", "starts the toolbox, an outside program"},
        {A::Skip, "^(aSim|aManagerSimulate)", "runs the outside simulation programs for long"},
        {A::Skip, "^(aFileOpenFromWebService|aKvObjectsAddProtalDataWizard)$", "waits for the network"},
        {A::Skip, "^aFileNewProject$", "replaces the project the walk runs on"},
        {A::Skip, "^aKvObjectsNew", "adds objects; pressed with the roots selected in the main window's walk",
         "^object popup$"},
        // Documented refusals: the command cannot run on what there is.
        {A::Refusal, "^\\(TfMain\\.CreateNewObject\\) Unknown classname: ", "a new object needs a selected parent"},
        {A::Refusal, "^The attribute group \".*\" holds no wells object$",
         "an attribute group without its wells object has no attribute lists to edit"},
        {A::Refusal, "^Segy profile can not be edited$", "a SEG-Y profile has no edit session"},
    };
    return list;
}

// Returns the reason of the first matching Skip entry, or an empty string for a command that may
// be pressed; PressWork reads emptiness as that permission, so a Skip entry needs a reason text.
QString WalkSkipReason(const QString &AWindow, const QAction *AAction)
{
    const QString name = AAction->objectName().isEmpty() ? AAction->text() : AAction->objectName();
    for (const TWalkAllowance &a : WalkAllowances())
        if (a.Kind == TWalkAllowance::Skip && QRegularExpression(QString::fromLatin1(a.Pattern)).match(name).hasMatch()
            && (!a.Window || QRegularExpression(QString::fromLatin1(a.Window)).match(AWindow).hasMatch()))
            return QString::fromLatin1(a.Reason);
    return {};
}

// Needs the full message, not the shortened text of WalkFirstLine, as a pattern may be anchored at
// the end. The dot also matches line breaks, so a name in quotes may contain them.
bool WalkIsRefusal(const QString &AText)
{
    for (const TWalkAllowance &a : WalkAllowances())
        if (a.Kind == TWalkAllowance::Refusal
            && QRegularExpression(QString::fromLatin1(a.Pattern), QRegularExpression::DotMatchesEverythingOption)
                   .match(AText)
                   .hasMatch())
            return true;
    return false;
}

namespace {

void WalkPump()
{
    // Several rounds, because handling one event may post others.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    // processEvents can leave objects given to deleteLater waiting. Deleting them now makes the
    // QPointers to them null before the next press looks at them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Puts the whole text on one line, line breaks and runs of blanks becoming single blanks. A text
// of 200 characters keeps its first 157 and gets three dots, 160 in all.
QString WalkFirstLine(const QString &AText)
{
    QString t = AText.simplified();
    if (t.size() > 160)
        t = t.left(157) + QStringLiteral("...");
    return t;
}

// The button that accepts the dialog on its defaults: a wizard's Finish, a
// button box's accepting button, else a push button captioned OK.
QAbstractButton *WalkOkButton(QDialog &ADialog)
{
    // A wizard is decided by its Finish button alone: if that is hidden or disabled, as on an
    // early page, the result is null and AnswerDialog cancels the wizard.
    if (auto *wizard = qobject_cast<QWizard *>(&ADialog)) {
        QAbstractButton *finish = wizard->button(QWizard::FinishButton);
        return finish && finish->isEnabled() && finish->isVisibleTo(wizard) ? finish : nullptr;
    }
    for (QDialogButtonBox *box : ADialog.findChildren<QDialogButtonBox *>())
        for (QAbstractButton *b : box->buttons()) {
            const QDialogButtonBox::ButtonRole role = box->buttonRole(b);
            if ((role == QDialogButtonBox::AcceptRole || role == QDialogButtonBox::YesRole) && b->isEnabled())
                return b;
        }
    for (QPushButton *b : ADialog.findChildren<QPushButton *>()) {
        // The mnemonic mark is removed first, so "&OK" compares equal to "OK".
        const QString t = b->text().remove(QLatin1Char('&')).trimmed();
        if (b->isEnabled()
            && (t.compare(QLatin1String("OK"), Qt::CaseInsensitive) == 0
                || t.compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0))
            return b;
    }
    return nullptr;
}

} // namespace

// Takes over the program's message and file questions for the lifetime of this object. The
// handlers capture this, so the destructor must put the old ones back; of two such objects, the
// later one has to go first.
TCommandPress::TCommandPress()
{
    FOldQuestions = SetMessageDlgHandler([this](const QString &AText, TMsgDlgType AType, TMsgDlgButtons AButtons) {
        return Answer(AText, AType, AButtons);
    });
    // A file question is always cancelled, in both passes. It does not raise FDialogs, so a
    // command that asks for nothing but a file gets no OK pass.
    FOldFiles = SetFileNameUi([this](TFileNameQuestion &AQuestion) {
        Note(QStringLiteral("file dialog \"") + AQuestion.Title + QStringLiteral("\" cancelled"));
        return false;
    });
    // A modal dialog blocks the command that opened it but runs its own event loop, where this
    // timer still fires and can answer it. The timer is also the context of the connection, so
    // deleting it ends the calls.
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [this] { AnswerModalWidget(); });
    timer->start();
    FTimer = timer;
}

TCommandPress::~TCommandPress()
{
    delete FTimer;
    SetMessageDlgHandler(FOldQuestions);
    SetFileNameUi(FOldFiles);
}

void TCommandPress::Note(const QString &AWhat)
{
    FNotes << AWhat;
}

void TCommandPress::Fault(const QString &AWhat)
{
    // Each fault of a command once, however many passes show it.
    const QString f = FWhere + QStringLiteral(": ") + AWhat;
    if (!FFaults.contains(f))
        FFaults << f;
}

TModalResult TCommandPress::Answer(const QString &AText, TMsgDlgType AType, TMsgDlgButtons AButtons)
{
    // FDialogs counts within one pass. From the sixth question on, the OK pass answers like the
    // cancel pass, which ends a command that keeps asking.
    ++FDialogs;
    const bool error = AType == TMsgDlgType::mtError;
    Note((error ? QStringLiteral("error \"") : QStringLiteral("asked \"")) + WalkFirstLine(AText) + QLatin1Char('"'));
    if (error && !WalkIsRefusal(AText))
        Fault(QStringLiteral("an error message: ") + WalkFirstLine(AText));
    using B = TMsgDlgBtn;
    using R = TModalResult;
    // Takes the mildest button on offer: with Yes, No and Cancel the cancel pass gives Cancel and
    // the OK pass Yes. A question with none of the buttons looked for falls through to
    // DefaultAnswer.
    if (FPass == TPass::Cancel || FDialogs > 5) {
        if (AButtons.contains(B::mbCancel))
            return R::mrCancel;
        if (AButtons.contains(B::mbNo))
            return R::mrNo;
        if (AButtons.contains(B::mbClose))
            return R::mrClose;
    } else {
        if (AButtons.contains(B::mbOK))
            return R::mrOk;
        if (AButtons.contains(B::mbYes))
            return R::mrYes;
    }
    return DefaultAnswer(AButtons);
}

// Returns the dialog code and leaves the dialog accepted, rejected or deleted. The count is shared
// with Answer, so questions and dialogs together use up the limit.
int TCommandPress::AnswerDialog(QDialog &ADialog)
{
    ++FDialogs;
    const QString name = WalkWindowName(&ADialog) + QStringLiteral(" \"") + ADialog.windowTitle() + QLatin1Char('"');
    // A dialog that asks again on OK with its defaults (an empty answer) is
    // cancelled after a few rounds, as a user would.
    if (FPass == TPass::Cancel || FDialogs > 5) {
        Note(QStringLiteral("dialog ") + name + QStringLiteral(" cancelled"));
        ADialog.reject();
        return QDialog::Rejected;
    }
    QAbstractButton *ok = WalkOkButton(ADialog);
    if (!ok) {
        Note(QStringLiteral("dialog ") + name + QStringLiteral(" has no OK, cancelled"));
        ADialog.reject();
        return QDialog::Rejected;
    }
    // The click may delete the dialog, so from here on it is reached through d only.
    QPointer<QDialog> d(&ADialog);
    // Clears a result left from earlier use; otherwise a dialog that stays open on OK could be
    // taken for an accepted one.
    ADialog.setResult(QDialog::Rejected);
    // The click runs inside a timer call, and an exception must not pass through Qt's event
    // handling. It is recorded here, and the dialog is then treated as one that did not accept.
    try {
        ok->click();
    } catch (const std::exception &e) {
        Fault(QStringLiteral("an exception left OK of ") + name + QStringLiteral(": ") + QString::fromUtf8(e.what()));
    }
    // A dialog that deleted itself on the click counts as accepted; its result can no longer be
    // read.
    if (!d)
        return QDialog::Accepted;
    if (d->result() == QDialog::Accepted) {
        Note(QStringLiteral("dialog ") + name + QStringLiteral(" accepted"));
        return QDialog::Accepted;
    }
    Note(QStringLiteral("dialog ") + name + QStringLiteral(" stayed open on OK, cancelled"));
    d->reject();
    return QDialog::Rejected;
}

void TCommandPress::AnswerModalWidget()
{
    // The timer runs all the time, but outside a press open dialogs and menus are left alone.
    if (!FPressing)
        return;
    // A menu a command pops up and waits on is closed as a user who picks nothing.
    if (QWidget *popup = QApplication::activePopupWidget()) {
        Note(QStringLiteral("popup menu closed"));
        popup->close();
        return;
    }
    auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
    if (!d || !d->isVisible())
        return;
    // Comes before the general case because a message box is a dialog too. Its icon tells an error
    // from a question, and its own escape or default button is the answer; a box without that
    // button is rejected.
    if (auto *box = qobject_cast<QMessageBox *>(d)) {
        ++FDialogs;
        const bool error = box->icon() == QMessageBox::Critical;
        Note((error ? QStringLiteral("error box \"") : QStringLiteral("message box \"")) + WalkFirstLine(box->text())
             + QLatin1Char('"'));
        if (error && !WalkIsRefusal(box->text()))
            Fault(QStringLiteral("an error message: ") + WalkFirstLine(box->text()));
        QAbstractButton *b = FPass == TPass::Cancel ? box->escapeButton() : box->defaultButton();
        if (b)
            b->click();
        else
            box->reject();
        return;
    }
    QPointer<QDialog> keep(d);
    const int r = AnswerDialog(*d);
    // AnswerDialog may leave the dialog on screen, for instance when it handles reject itself.
    // done closes it with the same result, so the command waiting on it can go on.
    if (keep && keep->isVisible())
        keep->done(r);
}

void TCommandPress::Press(const QString &AWindow, const QString &ASelection, const QList<QAction *> &ACommands)
{
    // Copied into guarded pointers first: a press may delete actions further down the list, and
    // those are then passed over.
    std::vector<QPointer<QAction>> list(ACommands.begin(), ACommands.end());
    for (const QPointer<QAction> &a : list)
        if (a)
            PressOne(AWindow, ASelection, a);
}

void TCommandPress::PressOne(const QString &AWindow, const QString &ASelection, QAction *ACommand)
{
    QPointer<QAction> a(ACommand);
    // The hook also runs before the press, so each command starts from the state it sets up. It
    // may delete or disable the action, which is why the guard is taken before it and the checks
    // come after.
    if (AfterPress)
        AfterPress();
    if (!a || !a->isEnabled() || !a->isVisible() || a->isSeparator() || a->menu())
        return;
    const QString name = a->objectName().isEmpty() ? a->text() : a->objectName();
    // The lambdas hold the guarded pointer and not the raw one, as the action may disappear
    // between the two passes.
    PressWork(
        AWindow, ASelection, name, a->text(), WalkSkipReason(AWindow, a), [a] { return a && a->isEnabled(); },
        [a] { a->trigger(); });
}

void TCommandPress::PressButtons(const QString &AWindow, const QString &ASelection, QWidget *AWindowWidget)
{
    std::vector<QPointer<QAbstractButton>> buttons;
    // A tool button with a default action is left out, since its action is pressed through Press.
    // The list is complete before the first click, because clicks may add or delete buttons.
    for (QAbstractButton *b : AWindowWidget->findChildren<QAbstractButton *>())
        if ((qobject_cast<QPushButton *>(b) || qobject_cast<QToolButton *>(b))
            && !(qobject_cast<QToolButton *>(b) && qobject_cast<QToolButton *>(b)->defaultAction())
            && !qobject_cast<QDialogButtonBox *>(b->parentWidget()))
            buttons.emplace_back(b);
    for (const QPointer<QAbstractButton> &b : buttons) {
        if (AfterPress)
            AfterPress();
        if (!b || !b->isEnabled() || !b->isVisibleTo(AWindowWidget))
            continue;
        const QString name = b->objectName().isEmpty()
                                 ? WalkWindowName(b) + QStringLiteral(" \"") + b->text() + QLatin1Char('"')
                                 : b->objectName();
        QString skip;
        // WalkSkipReason takes an action, so the list is read here with the button's name under
        // the same rules. With several matches the last reason is kept.
        for (const TWalkAllowance &w : WalkAllowances())
            if (w.Kind == TWalkAllowance::Skip
                && QRegularExpression(QString::fromLatin1(w.Pattern)).match(name).hasMatch()
                && (!w.Window || QRegularExpression(QString::fromLatin1(w.Window)).match(AWindow).hasMatch()))
                skip = QString::fromLatin1(w.Reason);
        PressWork(
            AWindow, ASelection, name, b->text(), skip, [b] { return b && b->isEnabled(); }, [b] { b->click(); });
    }
}

void TCommandPress::PressWork(const QString &AWindow, const QString &ASelection, const QString &AName,
                              const QString &ACaption, const QString &ASkip, const std::function<bool()> &AEnabled,
                              const std::function<void()> &APress)
{
    TRow row;
    row.Window = AWindow;
    row.Selection = ASelection;
    row.Name = AName;
    row.Caption = ACaption;
    // A skipped command still gets a row, with the reason as its outcome, so the table shows that
    // it was met and not pressed.
    if (!ASkip.isEmpty()) {
        row.Pass = QStringLiteral("skipped");
        row.Outcome = ASkip;
        FRows.push_back(row);
        return;
    }
    FWhere = AWindow + QStringLiteral(" [") + ASelection + QStringLiteral("] ") + row.Name;
    FDialogs = 0;
    // The cancel pass comes first, as it should change the least. A command that asks one question
    // gives two rows, "cancel" and "ok"; one that asks nothing has already done its work and gives
    // a single "cancel" row with the outcome "ran".
    for (TPass pass : {TPass::Cancel, TPass::Ok}) {
        // Reads the count of the cancel pass, so it must stay ahead of the reset below.
        if (pass == TPass::Ok && FDialogs == 0)
            break;
        // Asked before each pass: the first may have disabled or deleted the command, and then
        // there is no second row.
        if (!AEnabled())
            break;
        FPass = pass;
        FDialogs = 0;
        FNotes.clear();
        FPressing = true;
        try {
            APress();
            // Pumped while FPressing is still set and inside the try, so dialogs the command opens
            // later are answered and what they throw is recorded against this command.
            WalkPump();
        } catch (const kv::EKvError &e) {
            Fault(QStringLiteral("an exception left the command: ") + e.Message());
            FNotes << QStringLiteral("exception: ") + e.Message();
        } catch (const std::exception &e) {
            Fault(QStringLiteral("an exception left the command: ") + QString::fromUtf8(e.what()));
            FNotes << QStringLiteral("exception: ") + QString::fromUtf8(e.what());
        } catch (...) {
            Fault(QStringLiteral("an unknown exception left the command"));
            FNotes << QStringLiteral("unknown exception");
        }
        // Reached after an exception too, so the timer does not go on answering dialogs once the
        // press is over.
        FPressing = false;
        row.Pass = pass == TPass::Cancel ? QStringLiteral("cancel") : QStringLiteral("ok");
        row.Outcome = FNotes.isEmpty() ? QStringLiteral("ran") : FNotes.join(QStringLiteral("; "));
        FRows.push_back(row);
        if (AfterPress)
            AfterPress();
    }
}

// Writes one line per pass or skipped command, replacing an existing file; false means it could
// not be opened.
bool TCommandPress::Write(const QString &APath) const
{
    QFile f(APath);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    QTextStream out(&f);
    out << "window\tselection\tcommand\tcaption\tpass\toutcome\n";
    for (const TRow &r : FRows)
        out << r.Window << '\t' << r.Selection << '\t' << r.Name << '\t' << r.Caption << '\t' << r.Pass << '\t'
            << r.Outcome << '\n';
    return true;
}
