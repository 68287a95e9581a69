// Helpers for controls, actions and message boxes.
#include "qmWidgetUtils.h"

#include "kvUserHelp.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <vector>

// ================================================================ controls and actions

void PopupMenuBelowControl(QObject *ASender, QMenu *APopupMenu)
{
    // A sender that is not a widget, such as a QAction, opens nothing.
    auto *w = qobject_cast<QWidget *>(ASender);
    if (!w || !APopupMenu)
        return;
    // The menu's corner goes to the control's lower left corner. popup() returns at once, without
    // waiting for a choice.
    APopupMenu->popup(w->mapToGlobal(QPoint(0, w->height())));
}

void DisableOEMConvert(QWidget *AEdit)
{
    Q_UNUSED(AEdit); // no OEM code page conversion exists here
}

void AdjustComboDropDownWidth(QComboBox *ACombo)
{
    if (!ACombo || !ACombo->view())
        return;
    const QFontMetrics fm(ACombo->font());
    int widest = 0;
    for (int i = 0; i < ACombo->count(); ++i)
        widest = std::max(widest, fm.horizontalAdvance(ACombo->itemText(i)));
    // With a combo 100 pixels wide, a text of 85 gives 93, more than 90, so the list gets a
    // minimum of 93. A text of 80 gives 88 and resets the minimum to 0, which undoes a widening
    // from an earlier, longer list.
    widest += 8;
    if (widest > ACombo->width() - 10)
        ACombo->view()->setMinimumWidth(widest);
    else
        ACombo->view()->setMinimumWidth(0);
}

void KeepColumnTitlesWhole(QTableView *ATable)
{
    QHeaderView *header = ATable ? ATable->horizontalHeader() : nullptr;
    if (!header)
        return;
    for (int c = 0; c < header->count(); ++c) {
        if (header->isSectionHidden(c))
            continue;
        // Columns are only widened: one that is already wider than its title needs keeps its
        // width.
        const int needed = header->sectionSizeHint(c);
        if (ATable->columnWidth(c) < needed)
            ATable->setColumnWidth(c, needed);
    }
}

namespace {
// False for a program without a QApplication and for the two platforms that put nothing on a
// screen. A modal box there would wait for a click that cannot come.
bool canShowWindows()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return false;
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}
} // namespace

TModalResult MessageDlgOwnerCentered(QWidget *AOwner, const QString &AText, TMsgDlgType AType, TMsgDlgButtons AButtons)
{
    // An installed handler answers instead of the box, and it is asked before the screen test, so
    // it also works without a display.
    if (MessageDlgHandler())
        return MessageDlgHandler()(AText, AType, AButtons);
    if (!canShowWindows()) {
        // With no display the text goes to the log and the question is answered from the button
        // set alone.
        qInfo("%s", qPrintable(AText));
        return DefaultAnswer(AButtons);
    }
    struct Map
    {
        TMsgDlgBtn btn;
        QMessageBox::StandardButton std;
        TModalResult result;
    };
    // One table serves three steps: choosing the buttons to show, finding them again for captions
    // and default, and translating the result of exec().
    static const Map kMap[] = {
        {TMsgDlgBtn::mbYes, QMessageBox::Yes, TModalResult::mrYes},
        {TMsgDlgBtn::mbNo, QMessageBox::No, TModalResult::mrNo},
        {TMsgDlgBtn::mbOK, QMessageBox::Ok, TModalResult::mrOk},
        {TMsgDlgBtn::mbCancel, QMessageBox::Cancel, TModalResult::mrCancel},
        {TMsgDlgBtn::mbAbort, QMessageBox::Abort, TModalResult::mrAbort},
        {TMsgDlgBtn::mbRetry, QMessageBox::Retry, TModalResult::mrRetry},
        {TMsgDlgBtn::mbIgnore, QMessageBox::Ignore, TModalResult::mrIgnore},
        {TMsgDlgBtn::mbAll, QMessageBox::YesAll, TModalResult::mrAll},
        {TMsgDlgBtn::mbNoToAll, QMessageBox::NoToAll, TModalResult::mrNoToAll},
        {TMsgDlgBtn::mbYesToAll, QMessageBox::YesToAll, TModalResult::mrYesToAll},
        {TMsgDlgBtn::mbHelp, QMessageBox::Help, TModalResult::mrHelp},
        {TMsgDlgBtn::mbClose, QMessageBox::Close, TModalResult::mrClose},
    };
    QMessageBox box(QuestionOwnerWindow(AOwner));
    box.setText(AText);
    // The text can be selected and copied: an address or a file name in it
    // is often what the user needs next.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    // This caption stays for mtCustom, which also gets no icon; the other types replace it below.
    box.setWindowTitle(QCoreApplication::applicationName());
    switch (AType) {
    case TMsgDlgType::mtWarning:
        box.setIcon(QMessageBox::Warning);
        box.setWindowTitle(QStringLiteral("Warning"));
        break;
    case TMsgDlgType::mtError:
        box.setIcon(QMessageBox::Critical);
        box.setWindowTitle(QStringLiteral("Error"));
        break;
    case TMsgDlgType::mtInformation:
        box.setIcon(QMessageBox::Information);
        box.setWindowTitle(QStringLiteral("Information"));
        break;
    case TMsgDlgType::mtConfirmation:
        box.setIcon(QMessageBox::Question);
        box.setWindowTitle(QStringLiteral("Confirm"));
        break;
    case TMsgDlgType::mtCustom: break;
    }
    QMessageBox::StandardButtons buttons;
    for (const Map &m : kMap)
        if (AButtons.contains(m.btn))
            buttons |= m.std;
    // A set without any mapped button still gets OK, so the question can be answered.
    if (!buttons)
        buttons = QMessageBox::Ok;
    box.setStandardButtons(buttons);
    // The window caption, button captions and default button the question
    // asks for.
    if (const TUserQuestionLook *look = CurrentUserQuestionLook(); look && !look->Title.isEmpty())
        box.setWindowTitle(look->Title);
    if (const TUserQuestionLook *look = CurrentUserQuestionLook())
        for (const Map &m : kMap) {
            // The buttons exist only after setStandardButtons, so this loop has to follow it.
            // Buttons that are not in the box come back null and are skipped, which means a
            // default button outside the set is ignored.
            auto *b = qobject_cast<QPushButton *>(box.button(m.std));
            if (!b)
                continue;
            const QString caption = look->CaptionOf(m.btn);
            // An empty caption keeps Qt's own text, and the width applies only to buttons that get
            // a new caption.
            if (!caption.isEmpty()) {
                b->setText(caption);
                if (look->ButtonWidth > 0)
                    b->setMinimumWidth(look->ButtonWidth);
            }
            if (look->HasDefaultButton && look->DefaultButton == m.btn)
                box.setDefaultButton(b);
        }
    const int r = ExecQuestionOnTop(box);
    for (const Map &m : kMap)
        if (r == m.std)
            return m.result;
    // A result that matches no row counts as Cancel, even if the box had no Cancel button.
    return TModalResult::mrCancel;
}

TModalResult MessageDlgOwnerCentered(QWidget *AOwner, const QString &AText, TMsgDlgType AType, TMsgDlgButtons AButtons,
                                     TMsgDlgBtn ADefault)
{
    // The default button reaches the other overload through the current question look, not as an
    // argument. The scope object has to be a named local that lives until the call returns; a
    // temporary would end before the box is built.
    TUserQuestionLook look;
    look.HasDefaultButton = true;
    look.DefaultButton = ADefault;
    const TUserQuestionLookScope scope(look);
    return MessageDlgOwnerCentered(AOwner, AText, AType, AButtons);
}

namespace {
// The progress window ("Process Info") by its form name.
bool IsProgressWindow(const QWidget *AWindow)
{
    return AWindow && AWindow->objectName() == QLatin1String("fProgress");
}

QWidget *ShownWindowOf(QWidget *AWidget)
{
    // Goes from any child widget to its top-level window. The result is null for a null widget, a
    // hidden window or the progress window, so callers can try one candidate after another.
    QWidget *w = AWidget ? AWidget->window() : nullptr;
    return w && w->isVisible() && !IsProgressWindow(w) ? w : nullptr;
}

// While a question is open, the windows that stay on top of the others lose
// that rank (on their native window: the widget is neither hidden nor shown
// again) and get it back when the question closes. A question asked while
// another is open finds them given way already.
class TStaysOnTopGiveWay
{
public:
    explicit TStaysOnTopGiveWay(const QWidget *AQuestion)
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            QWindow *native = w->windowHandle();
            // Only windows that really had the flag are remembered, so the destructor gives it to
            // no others. The question itself is left out and keeps its rank.
            if (w == AQuestion || !w->isVisible() || !native || !(native->flags() & Qt::WindowStaysOnTopHint))
                continue;
            native->setFlags(native->flags() & ~Qt::WindowStaysOnTopHint);
            FWindows.emplace_back(w);
        }
    }
    ~TStaysOnTopGiveWay()
    {
        // A window may be destroyed while the question is open. The QPointer is then null, and a
        // widget that lost its native window is skipped as well.
        for (const QPointer<QWidget> &w : FWindows)
            if (w && w->windowHandle())
                w->windowHandle()->setFlags(w->windowHandle()->flags() | Qt::WindowStaysOnTopHint);
    }
    TStaysOnTopGiveWay(const TStaysOnTopGiveWay &) = delete;
    TStaysOnTopGiveWay &operator=(const TStaysOnTopGiveWay &) = delete;

private:
    std::vector<QPointer<QWidget>> FWindows;
};
} // namespace

namespace {
// Watches one window and, at its first paint, schedules a single raise and activation. It can live
// on the stack: when a QObject is destroyed, Qt removes it from the objects it filters.
class TFrontOnFirstPaint : public QObject
{
public:
    explicit TFrontOnFirstPaint(QWidget *AWindow) : FWindow(AWindow) { AWindow->installEventFilter(this); }

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override
    {
        if (AWatched == FWindow && AEvent->type() == QEvent::Paint && !FDone) {
            FDone = true;
            // A zero timer lets the paint finish before the window is raised. With the window as
            // context the call is dropped if the window is gone by then.
            QTimer::singleShot(0, FWindow, [w = FWindow] {
                if (!w)
                    return;
                w->raise();
                w->activateWindow();
            });
        }
        // False passes the event on; the window still has to paint itself.
        return false;
    }

private:
    QPointer<QWidget> FWindow;
    bool FDone = false;
};
} // namespace

// Tries candidates from the most specific to the least: the owner given, the active modal window,
// the active window, then the other top-level windows. The result is null when none of them is
// shown, and the box then has no owner.
QWidget *QuestionOwnerWindow(QWidget *AOwner)
{
    if (QWidget *w = ShownWindowOf(AOwner))
        return w;
    // Comes before the active window because a modal window blocks the others, so a question has
    // to belong to it.
    if (QWidget *w = ShownWindowOf(QApplication::activeModalWidget()))
        return w;
    QWidget *active = QApplication::activeWindow();
    // The progress window is active after a click on it: its owner is meant.
    if (IsProgressWindow(active))
        active = active->parentWidget();
    if (QWidget *w = ShownWindowOf(active))
        return w;
    QWidget *shown = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        // The type test leaves out dialogs, tool windows and popups, whose window type is not
        // plain Qt::Window.
        if (!w->isVisible() || w->isMinimized() || IsProgressWindow(w) || w->windowType() != Qt::Window)
            continue;
        // A main window wins wherever it stands in the list; the first other plain window is kept
        // only as a fallback.
        if (qobject_cast<QMainWindow *>(w))
            return w;
        if (!shown)
            shown = w;
    }
    return shown;
}

int ExecQuestionOnTop(QDialog &ABox)
{
    // Both helpers are locals, so they cover the whole of exec(). They end in reverse order, and
    // the other windows get their rank back after the box has closed.
    const TStaysOnTopGiveWay giveWay(&ABox);
    // Once it is on the screen (its first paint, in its own event loop) it
    // comes to the front and takes the keyboard, also from a window whose
    // own activation came late (a window shown just before it).
    TFrontOnFirstPaint front(&ABox);
    return ABox.exec();
}

namespace {
const char kActionTagProperty[] = "kvActionTag";
}

QAction *AddMenuItem(QMenu *AMenu, QAction *AAction, const QString &ACaption, const QString &AHint)
{
    if (!AMenu || !AAction)
        return nullptr;
    // A separate item owned by the menu, so the command can have a different caption here. Caption
    // and icon are copied once; the states set in the lambda below follow the command.
    auto *item = new QAction(ACaption, AMenu);
    // Named as the command it runs, so that it is found as that command's item.
    item->setObjectName(AAction->objectName());
    item->setIcon(AAction->icon());
    const auto follow = [item, AAction, AHint] {
        item->setEnabled(AAction->isEnabled());
        item->setVisible(AAction->isVisible());
        item->setCheckable(AAction->isCheckable());
        item->setChecked(AAction->isChecked());
        // The given hint shows only while the command is enabled. While it is disabled, or without
        // a hint, the command's own tip shows, and the status tip follows the same rule.
        const QString tip = AHint.isEmpty() || !AAction->isEnabled() ? AAction->toolTip() : AHint;
        item->setToolTip(tip);
        item->setStatusTip(AHint.isEmpty() || !AAction->isEnabled() ? AAction->statusTip() : AHint);
    };
    // Called once by hand because changed() reports only later changes.
    follow();
    // With the item as context the connection ends when the menu deletes it, so the lambda never
    // touches a dead item.
    QObject::connect(AAction, &QAction::changed, item, follow);
    // The click is passed on through trigger(), so the command's own handlers run. A checkable
    // command toggles itself, and its changed signal then brings the item's mark into line.
    QObject::connect(item, &QAction::triggered, AAction, [AAction] {
        if (AAction->isEnabled())
            AAction->trigger();
    });
    AMenu->addAction(item);
    return item;
}

void SetActionTag(QAction *AAction, std::uint8_t ATag)
{
    if (AAction)
        AAction->setProperty(kActionTagProperty, static_cast<int>(ATag));
}

std::uint8_t GetActionTag(const QAction *AAction)
{
    // A null action gives 1, while an action that was never tagged gives 0, because an unset
    // property converts to 0.
    if (!AAction)
        return 1;
    return static_cast<std::uint8_t>(AAction->property(kActionTagProperty).toInt() & 0xFF);
}

void SetChildControlsEnabled(QWidget *AControl)
{
    if (!AControl)
        return;
    // The control's own flag, not the state it inherits from its parents.
    const bool enabled = !AControl->testAttribute(Qt::WA_ForceDisabled);
    for (QObject *o : AControl->children()) {
        auto *w = qobject_cast<QWidget *>(o);
        // Child windows, such as dialogs owned by the control, keep their own state.
        if (!w || w->isWindow())
            continue;
        // The recursive call reads the flag just set here, so the whole subtree ends up in one
        // state. A child that was disabled on its own before is enabled again when the control is
        // enabled.
        w->setEnabled(enabled);
        SetChildControlsEnabled(w);
    }
}

void ComboSelectText(QComboBox *ACombo, const QString &AText)
{
    if (!ACombo)
        return;
    // The combo is disabled on return, whether or not the text was found.
    ACombo->setEnabled(false);
    // With no items to search, an editable combo simply shows the text.
    if (ACombo->count() == 0) {
        if (ACombo->isEditable())
            ACombo->setEditText(AText);
        return;
    }
    // The comparison is case-sensitive. No match gives -1, which clears the selection, and an
    // editable combo also loses its text.
    const int i = ACombo->findText(AText, Qt::MatchExactly);
    ACombo->setCurrentIndex(i);
    if (i < 0 && ACombo->isEditable())
        ACombo->setEditText(QString());
}

void KeepWindowInsideScreen(QWidget *AWindow)
{
    if (!AWindow || AWindow->isMaximized() || AWindow->isFullScreen())
        return;
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return;
    const QRect frame = AWindow->frameGeometry();
    QScreen *nearest = screens.first();
    // -1 means no distance measured yet.
    qint64 best = -1;
    for (QScreen *s : screens) {
        // The screen that holds the window's centre wins at once. Otherwise the one whose centre
        // is nearest is taken, for example after a monitor was unplugged.
        if (s->availableGeometry().contains(frame.center())) {
            nearest = s;
            break;
        }
        const QPoint d = s->availableGeometry().center() - frame.center();
        // Computed in 64 bits: an offset of 50000 squared is 2500000000, more than a 32-bit int
        // holds. The root is not needed for a comparison.
        const qint64 dist = qint64(d.x()) * d.x() + qint64(d.y()) * d.y();
        if (best < 0 || dist < best) {
            best = dist;
            nearest = s;
        }
    }
    const QRect area = nearest->availableGeometry();
    // The frame (title bar and borders) counts: the client area shrinks by as
    // much as the frame exceeds the area.
    const int extraW = frame.width() - AWindow->width(), extraH = frame.height() - AWindow->height();
    // The window's minimum wins over the screen. With an area 1040 high and a frame that adds 39,
    // a window of 1100 shrinks to 1001, unless its minimum height is larger.
    const int w = std::max(AWindow->minimumWidth(), std::min(AWindow->width(), area.width() - extraW));
    const int h = std::max(AWindow->minimumHeight(), std::min(AWindow->height(), area.height() - extraH));
    if (w != AWindow->width() || h != AWindow->height())
        AWindow->resize(w, h);
    const int fw = w + extraW, fh = h + extraH;
    // right() is left + width - 1, hence the + 1. On an area from 0 to 1919, a frame 800 wide may
    // start at 1120 at most, so one at 1500 moves there. The inner max keeps the upper bound from
    // falling below the lower one, which std::clamp does not allow; an oversized window then
    // starts at the left or top edge.
    const int x = std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() + 1 - fw));
    const int y = std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() + 1 - fh));
    // move() places the frame, not the client area, so frame coordinates are the right ones here.
    if (x != frame.left() || y != frame.top())
        AWindow->move(x, y);
}

QString ShownWindowTitle(const QWidget *AWindow)
{
    if (!AWindow)
        return {};
    const QString title = AWindow->windowTitle();
    const QString program = QGuiApplication::applicationDisplayName();
    // The parts are joined only when both exist and differ: "Orders" in program "Shop" gives
    // "Orders — Shop", but a window titled "Shop" stays "Shop". An empty title gives the program
    // name, which may be empty too.
    if (program.isEmpty() || title.isEmpty() || title == program)
        return title.isEmpty() ? program : title;
    return title + QStringLiteral(" \u2014 ") + program;
}

void KeepWindowTitleShown(QWidget *AWindow)
{
    if (!AWindow)
        return;
    // The title is measured in the widget's own font made bold, so the result is an estimate on
    // the wide side of that font.
    QFont bold = AWindow->font();
    bold.setBold(true);
    // The title bar's icon and its three buttons, each about a line high and a half.
    const int bar = QFontMetrics(bold).height() * 6;
    // With a line height of 16 the bar takes 96, so a title 200 wide needs 296.
    const int need = QFontMetrics(bold).horizontalAdvance(ShownWindowTitle(AWindow)) + bar;
    // The minimum is only ever raised; a shorter title later does not lower it.
    if (AWindow->minimumWidth() < need)
        AWindow->setMinimumWidth(need);
    if (AWindow->width() < need)
        AWindow->resize(need, AWindow->height());
}

namespace {
// Selects a filled text when its box gets the focus: a key (Tab) selects at
// once; a mouse press gives the focus and then places the cursor, so the
// release that follows selects.
class TFilledTextSelector : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *AObject, QEvent *AEvent) override
    {
        auto *edit = qobject_cast<QLineEdit *>(AObject);
        if (!edit)
            return false;
        // True while the box still holds exactly the text SetFilledText put there. Once the user
        // has changed it, focus and clicks behave as in a plain line edit.
        const bool filled = !edit->text().isEmpty() && edit->text() == edit->property(kFilledProperty).toString();
        // The selection waits for a zero timer in both branches, because the filter runs before
        // the box handles the event and that handling could undo it.
        if (AEvent->type() == QEvent::FocusIn && filled) {
            if (static_cast<QFocusEvent *>(AEvent)->reason() == Qt::MouseFocusReason)
                FSelectOnRelease = true;
            else
                QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
        } else if (AEvent->type() == QEvent::MouseButtonRelease && FSelectOnRelease) {
            // Cleared at the first release, so later clicks in the focused box place the cursor as
            // usual.
            FSelectOnRelease = false;
            // A part the user dragged over stays selected.
            if (filled && !edit->hasSelectedText())
                QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
        }
        return false;
    }
    static constexpr const char *kFilledProperty = "kvFilledText";

private:
    bool FSelectOnRelease = false;
};
} // namespace

void SetFilledText(QLineEdit *AEdit, const QString &AText)
{
    if (!AEdit)
        return;
    // The filter compares the box with this copy, so a second call with a new text needs nothing
    // else.
    AEdit->setProperty(TFilledTextSelector::kFilledProperty, AText);
    AEdit->setText(AText);
    AEdit->selectAll();
    // One selector per box, found by its name (the class has no meta object of its own).
    const QString selector = QStringLiteral("kvFilledTextSelector");
    // Without this test each call would add another filter to the same box.
    if (!AEdit->findChild<QObject *>(selector, Qt::FindDirectChildrenOnly)) {
        auto *s = new TFilledTextSelector(AEdit);
        s->setObjectName(selector);
        AEdit->installEventFilter(s);
    }
}

void KeepDialogInsideScreen(QWidget *ADialog)
{
    if (!ADialog || !ADialog->layout() || ADialog->isMaximized() || ADialog->isFullScreen())
        return;
    QScreen *screen = ADialog->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect frame = ADialog->frameGeometry();
    const int extraW = frame.width() - ADialog->width(), extraH = frame.height() - ADialog->height();
    // The larger of what the layout needs and what was set by hand, in each direction.
    const QSize need = ADialog->minimumSizeHint().expandedTo(ADialog->minimumSize());
    // Wraps only when even the smallest size does not fit: with 700 available and a frame of 30, a
    // need of 800 gives 830. The named scroll area marks a dialog already wrapped, so a repeated
    // call does not nest another one.
    if ((need.width() + extraW > area.width() || need.height() + extraH > area.height())
        && !ADialog->findChild<QScrollArea *>(QStringLiteral("saFitScreen"), Qt::FindDirectChildrenOnly)) {
        // The dialog's own layout goes into a scrolled page of the same size.
        auto *page = new QWidget;
        // setLayout takes the layout and its widgets over to the page. The dialog is left without
        // a layout, which it must be before the new one below can be installed.
        page->setLayout(ADialog->layout());
        auto *scroll = new QScrollArea(ADialog);
        scroll->setObjectName(QStringLiteral("saFitScreen"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setWidget(page);
        auto *outer = new QVBoxLayout(ADialog);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->addWidget(scroll);
        // The old minimum would stop the dialog from shrinking below it.
        ADialog->setMinimumSize(0, 0);
        ADialog->resize(std::min(ADialog->width(), area.width() - extraW),
                        std::min(ADialog->height(), area.height() - extraH));
    }
    // Runs for dialogs that were not wrapped too, as they may still lie partly outside or be
    // larger than they need.
    KeepWindowInsideScreen(ADialog);
}

namespace {

class TTextCellsHandCursor : public QObject
{
public:
    TTextCellsHandCursor(QTableWidget *AGrid, int AColumn) : QObject(AGrid), FGrid(AGrid), FColumn(AColumn)
    {
        // Without tracking, move events arrive only while a button is held. They go to the
        // viewport, not to the grid, so the filter is installed there.
        AGrid->setMouseTracking(true);
        AGrid->viewport()->installEventFilter(this);
    }
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override
    {
        if (AEvent->type() == QEvent::MouseMove) {
            const QModelIndex i = FGrid->indexAt(static_cast<QMouseEvent *>(AEvent)->position().toPoint());
            // A cell that never got an item returns null and counts as empty, as does the space
            // outside the cells.
            const QTableWidgetItem *item = i.isValid() ? FGrid->item(i.row(), i.column()) : nullptr;
            const bool link = i.column() == FColumn && item && !item->text().isEmpty();
            // Set at each move, so the arrow comes back as soon as the mouse leaves a filled cell
            // of the column for another part of the grid.
            FGrid->viewport()->setCursor(link ? Qt::PointingHandCursor : Qt::ArrowCursor);
        }
        return QObject::eventFilter(AWatched, AEvent);
    }

private:
    QTableWidget *FGrid;
    int FColumn;
};

} // namespace

void ShowHandOverTextCells(QTableWidget *AGrid, int AColumn)
{
    // The grid is the parent and deletes the object. Meant for one call per grid: with two, both
    // set the cursor at each move and the filter that runs last decides.
    if (AGrid)
        new TTextCellsHandCursor(AGrid, AColumn);
}

QPixmap LetterIcon(QRgb AColour, char ALetter)
{
    QPixmap pixmap(16, 16);
    // A new pixmap has undefined content, so the corners outside the rounded square have to be
    // cleared.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // fromRgb ignores the alpha part, so the square is opaque.
    p.setBrush(QColor::fromRgb(AColour));
    // Spans 0.5 to 15.5, which leaves half a pixel on each side for the smoothed edge.
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    QFont f = p.font();
    // A size in pixels keeps the letter in proportion to the 16-pixel square whatever the screen's
    // DPI.
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    // The square was drawn without a pen, but text is drawn with it, so one is set only now.
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString(QLatin1Char(ALetter)));
    return pixmap;
}
