/*
 * Shows one of a stack of pages at a time, with a title, a subtitle, a clickable or passive route
 * list and the navigation buttons. Pages are added first and their handlers set through Events;
 * then SetActivePage opens the first one. Moves end in SetActivePage, which runs the page's Enter
 * handler, while GoNext and GoBack call the Next and Back handlers of the page being left.
 * Buttons, headings and route list are derived from FActive and the page flags in UpdateState, so
 * code that changes either has to call it afterwards.
 */
#include "kvWizardControl.h"

#include "kvUserQuestion.h"
#include "qmHelp.h"

#include <QFont>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

TekWizardControl::TekWizardControl(QWidget *AParent) : QWidget(AParent)
{
    auto *outer = new QVBoxLayout(this);
    auto *body = new QHBoxLayout;
    FRouteMap = new QListWidget(this);
    FRouteMap->setObjectName(QStringLiteral("RouteMap"));
    FRouteMap->setSelectionMode(QAbstractItemView::NoSelection);
    // Without selection and focus the list only displays the route, and keyboard input stays with
    // the page.
    FRouteMap->setFocusPolicy(Qt::NoFocus);
    FRouteMap->setMaximumWidth(170);
    body->addWidget(FRouteMap);
    auto *right = new QVBoxLayout;
    FTitle = new QLabel(this);
    FTitle->setObjectName(QStringLiteral("PageTitle"));
    QFont bold = FTitle->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    FTitle->setFont(bold);
    FSubtitle = new QLabel(this);
    FSubtitle->setObjectName(QStringLiteral("PageSubtitle"));
    FSubtitle->setWordWrap(true);
    FSubtitle->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FStack = new QStackedWidget(this);
    right->addWidget(FTitle);
    right->addWidget(FSubtitle);
    right->addWidget(FStack, 1);
    body->addLayout(right, 1);
    outer->addLayout(body, 1);
    auto *buttons = new QHBoxLayout;
    FToStart = new QPushButton(QStringLiteral("To &Start Page"), this);
    FToStart->setObjectName(QStringLiteral("bToStart"));
    FToLast = new QPushButton(QStringLiteral("To &Last Page"), this);
    FToLast->setObjectName(QStringLiteral("bToLast"));
    // A push button inside a dialog is auto-default unless told otherwise, and Enter typed in a
    // page's edit field would then press it.
    for (QPushButton *b : {FToStart, FToLast}) {
        b->setAutoDefault(false);
        b->hide();
        buttons->addWidget(b);
    }
    FExtraButtons = new QHBoxLayout;
    buttons->addLayout(FExtraButtons);
    buttons->addStretch(1);
    FBack = new QPushButton(QStringLiteral("< &Back"), this);
    FBack->setObjectName(QStringLiteral("bBack"));
    FNext = new QPushButton(QStringLiteral("&Next >"), this);
    FNext->setObjectName(QStringLiteral("bNext"));
    FFinish = new QPushButton(QStringLiteral("&Finish"), this);
    FFinish->setObjectName(QStringLiteral("bFinish"));
    FCancel = new QPushButton(QStringLiteral("Cancel"), this);
    FCancel->setObjectName(QStringLiteral("bCancel"));
    for (QPushButton *b : {FBack, FNext, FFinish, FCancel}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    FHelp = new QPushButton(QStringLiteral("&Help"), this);
    FHelp->setObjectName(QStringLiteral("bHelp"));
    FHelp->setAutoDefault(false);
    FHelp->hide();
    buttons->addWidget(FHelp);
    outer->addLayout(buttons);
    connect(FToStart, &QPushButton::clicked, this, [this] { GoFirst(); });
    connect(FToLast, &QPushButton::clicked, this, [this] { GoLast(); });
    connect(FHelp, &QPushButton::clicked, this, [this] { ShowHelpPage(); });
    connect(FRouteMap, &QListWidget::itemClicked, this, [this](QListWidgetItem *AItem) {
        // The page index is read out of the item before GoToPage runs, because each UpdateState on
        // the way clears the list and deletes its items.
        if (FRouteMapClickable && AItem)
            GoToPage(AItem->data(Qt::UserRole).toInt());
    });
    connect(FBack, &QPushButton::clicked, this, [this] { GoBack(); });
    connect(FNext, &QPushButton::clicked, this, [this] { GoNext(); });
    // Finish and Cancel are only signalled; closing the window or building anything is left to the
    // receiver.
    connect(FFinish, &QPushButton::clicked, this, [this] { emit FinishClicked(); });
    connect(FCancel, &QPushButton::clicked, this, [this] { emit CancelClicked(); });
}

// The page goes to the end of both FPages and FStack, so one index serves both; that index is
// returned. FActive is not changed here.
int TekWizardControl::AddPage(QWidget *APage, const QString &ATitle, const QString &ASubtitle)
{
    TPage p;
    p.Widget = APage;
    p.Title = ATitle;
    p.Subtitle = ASubtitle;
    FPages.push_back(std::move(p));
    FStack->addWidget(APage);
    FitRouteMapWidth();
    UpdateState();
    return PageCount() - 1;
}

QWidget *TekWizardControl::Page(int AIndex) const
{
    return AIndex >= 0 && AIndex < PageCount() ? FPages[size_t(AIndex)].Widget : nullptr;
}

QString TekWizardControl::Title(int AIndex) const
{
    // at() throws for an index out of range; a negative one becomes a huge size_t and throws too.
    return FPages.at(size_t(AIndex)).Title;
}

void TekWizardControl::SetTitle(int AIndex, const QString &AValue)
{
    FPages.at(size_t(AIndex)).Title = AValue;
    UpdateState();
}

QString TekWizardControl::Subtitle(int AIndex) const
{
    return FPages.at(size_t(AIndex)).Subtitle;
}

void TekWizardControl::SetSubtitle(int AIndex, const QString &AValue)
{
    FPages.at(size_t(AIndex)).Subtitle = AValue;
    UpdateState();
}

bool TekWizardControl::PageEnabled(int AIndex) const
{
    return FPages.at(size_t(AIndex)).Enabled;
}

// Disabling the active page does not leave it: the page drops out of the route list but stays
// shown until the next move.
void TekWizardControl::SetPageEnabled(int AIndex, bool AValue)
{
    if (FPages.at(size_t(AIndex)).Enabled == AValue)
        return;
    FPages[size_t(AIndex)].Enabled = AValue;
    UpdateState();
}

// The reference points into FPages, so set the handlers before the next AddPage, which may move
// the stored pages.
TekWizardControl::TPageEvents &TekWizardControl::Events(int AIndex)
{
    return FPages.at(size_t(AIndex)).Events;
}

// Does not test Enabled; the Go methods pick an enabled page before calling it. An index out of
// range is ignored.
void TekWizardControl::SetActivePage(int AIndex)
{
    if (AIndex < 0 || AIndex >= PageCount())
        return;
    FActive = AIndex;
    FStack->setCurrentIndex(AIndex);
    UpdateState();
    // Enter runs with FActive and the buttons already on the new page. The refresh after it shows
    // what the handler changed, and the signal follows last.
    if (const auto &enter = FPages[size_t(AIndex)].Events.Enter)
        enter();
    UpdateState();
    emit ActivePageChanged(AIndex);
}

// Returns -1 if no enabled page follows. With pages 0 to 4 and 2 and 3 disabled, a start at 1
// gives 4; a start at -1 gives the first enabled page of the wizard.
int TekWizardControl::NextEnabledPage(int AFrom) const
{
    for (int i = AFrom + 1; i < PageCount(); ++i)
        if (FPages[size_t(i)].Enabled)
            return i;
    return -1;
}

int TekWizardControl::PreviousEnabledPage(int AFrom) const
{
    for (int i = AFrom - 1; i >= 0; --i)
        if (FPages[size_t(i)].Enabled)
            return i;
    return -1;
}

QStringList TekWizardControl::Route() const
{
    QStringList r;
    for (const TPage &p : FPages)
        if (p.Enabled)
            r << p.Title;
    return r;
}

bool TekWizardControl::GoNext()
{
    if (FActive < 0 || FActive >= PageCount() - 1)
        return false;
    // A Next handler returning false keeps the user on the page; a page without a handler lets
    // them pass.
    if (const auto &check = FPages[size_t(FActive)].Events.Next)
        if (!check())
            return false;
    // The check may have changed which pages are enabled.
    const int next = NextEnabledPage(FActive);
    if (next < 0)
        return false;
    SetActivePage(next);
    return true;
}

bool TekWizardControl::GoBack()
{
    if (FActive <= 0)
        return false;
    // Unlike Next, the Back handler cannot refuse the move. It runs before the target is looked
    // up, so pages it enables or disables count.
    if (const auto &back = FPages[size_t(FActive)].Events.Back)
        back();
    const int prev = PreviousEnabledPage(FActive);
    if (prev < 0)
        return false;
    SetActivePage(prev);
    return true;
}

// Jumps straight to the first enabled page, without the Back handlers of the pages between.
bool TekWizardControl::GoFirst()
{
    const int first = NextEnabledPage(-1);
    if (first < 0 || first == FActive)
        return false;
    SetActivePage(first);
    return true;
}

// Steps with GoNext so that no page's check is skipped, and stops at the page whose check refuses.
// True means no enabled page follows, also when already there.
bool TekWizardControl::GoLast()
{
    while (FNext->isEnabled() && NextEnabledPage(FActive) >= 0)
        if (!GoNext())
            break;
    return FActive >= 0 && NextEnabledPage(FActive) < 0;
}

bool TekWizardControl::GoToPage(int AIndex)
{
    if (AIndex < 0 || AIndex >= PageCount() || !FPages[size_t(AIndex)].Enabled)
        return false;
    // Forward through the pages' checks (a check may disable the page
    // asked for, and Next then passes it), back as Back does.
    while (FActive < AIndex && FNext->isEnabled())
        if (!GoNext())
            break;
    // Also corrects an overshoot: going from 1 to 3, if the check of page 2 disables 3, GoNext
    // lands on 4. GoBack then returns to 2 and the result is false.
    while (FActive > AIndex && FBack->isEnabled())
        if (!GoBack())
            break;
    return FActive == AIndex;
}

void TekWizardControl::SetJumpButtonsVisible(bool AValue)
{
    FJumpButtons = AValue;
    UpdateState();
}

void TekWizardControl::SetHelpButtonVisible(bool AValue)
{
    FHelpButton = AValue;
    UpdateState();
}

void TekWizardControl::SetPageEndsWizard(int AIndex, bool AValue)
{
    FPages.at(size_t(AIndex)).EndsWizard = AValue;
    UpdateState();
}

void TekWizardControl::SetRouteMapClickable(bool AValue)
{
    FRouteMapClickable = AValue;
    FRouteMap->viewport()->setCursor(AValue ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// Rows and page indexes differ once a page is disabled: with page 1 disabled, row 1 holds page 2.
// A row that does not exist gives -1.
int TekWizardControl::RouteMapPage(int ARow) const
{
    const QListWidgetItem *item = FRouteMap->item(ARow);
    return item ? item->data(Qt::UserRole).toInt() : -1;
}

void TekWizardControl::ShowHelpPage()
{
    const int context = HelpContextOf(this);
    if (!ShowHelp(context))
        AskUser(QStringLiteral("No help page is known for this window (help context %1).").arg(context),
                TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

void TekWizardControl::UpdateState()
{
    // Finish depends on the last position, not on the last enabled page, so the final page must
    // stay enabled for the route to reach it.
    const bool last = FActive >= 0 && FActive == PageCount() - 1;
    FBack->setEnabled(FActive > 0 && PreviousEnabledPage(FActive) >= 0);
    FNext->setEnabled(FActive >= 0 && !last && NextEnabledPage(FActive) >= 0);
    FFinish->setEnabled(last);
    const int first = NextEnabledPage(-1);
    FToStart->setEnabled(FActive >= 0 && first >= 0 && first != FActive);
    FToLast->setEnabled(FNext->isEnabled());
    // A page that ends the wizard leaves only Back, Finish and Cancel among the built-in buttons.
    const bool ends = FActive >= 0 && FPages[size_t(FActive)].EndsWizard;
    FNext->setVisible(!ends);
    FToStart->setVisible(FJumpButtons && !ends);
    FToLast->setVisible(FJumpButtons && !ends);
    FHelp->setVisible(FHelpButton && !ends);
    if (FActive >= 0) {
        FTitle->setText(FPages[size_t(FActive)].Title);
        FSubtitle->setText(FPages[size_t(FActive)].Subtitle);
    }
    ReserveSubtitleHeight();
    FRouteMap->clear();
    for (int i = 0; i < PageCount(); ++i) {
        if (!FPages[size_t(i)].Enabled)
            continue;
        auto *item = new QListWidgetItem(FPages[size_t(i)].Title, FRouteMap);
        item->setFlags(Qt::ItemIsEnabled);
        // Keeps the page index with the row, since disabled pages are skipped; the click handler
        // and RouteMapPage read it back.
        item->setData(Qt::UserRole, i);
        if (i == FActive) {
            QFont f = item->font();
            f.setBold(true);
            item->setFont(f);
        }
    }
}

void TekWizardControl::FitRouteMapWidth()
{
    // Every title whole, in the bold of the current page, beside a scroll bar
    // that a long route may need.
    QFont bold = FRouteMap->font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    int text = 0;
    // Disabled pages are measured too, so enabling one later does not need a wider list.
    for (const TPage &p : FPages)
        text = std::max(text, fm.horizontalAdvance(p.Title));
    const int margins = 2 * FRouteMap->frameWidth() + FRouteMap->contentsMargins().left()
                        + FRouteMap->contentsMargins().right() + 4 * fm.averageCharWidth();
    const int scrollBar = FRouteMap->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, FRouteMap);
    // The minimum is capped at 360 pixels and the maximum is never below 170. A need of 120 gives
    // 120 to 170, 207 fixes the width at 207, and 450 fixes it at 360.
    FRouteMap->setMinimumWidth(std::min(text + margins + scrollBar, 360));
    FRouteMap->setMaximumWidth(std::max(170, FRouteMap->minimumWidth()));
}

// Reserves room for the tallest subtitle of all pages at the current width, so the page area below
// does not jump when the page changes.
void TekWizardControl::ReserveSubtitleHeight()
{
    const int width = FSubtitle->contentsRect().width();
    if (width <= 0)
        return;
    const QFontMetrics fm(FSubtitle->font());
    int height = 0;
    // The height of 1 << 20 is practically unlimited, so only the width decides where the text
    // wraps.
    for (const TPage &p : FPages)
        height = std::max(height, fm.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, p.Subtitle).height());
    const QMargins m = FSubtitle->contentsMargins();
    FSubtitle->setMinimumHeight(height + m.top() + m.bottom());
}

void TekWizardControl::resizeEvent(QResizeEvent *AEvent)
{
    QWidget::resizeEvent(AEvent);
    // A new width wraps the subtitles differently, so the reserved height is measured again.
    ReserveSubtitleHeight();
}
