#pragma once
// A page wizard: pages with a title, a subtitle and an enabled flag, a route
// map that lists the titles of the enabled pages, and the buttons
// "< &Back", "&Next >", "&Finish" and "Cancel". The flow is made by enabling
// and disabling pages: Next moves to the next enabled page in page order and
// Back to the previous one. A page may refuse Next through its check;
// entering a page runs its Enter event. Finish is enabled on the last page
// only, where Next is disabled.
// A wizard may show "To &Start Page" and "To &Last Page" (the first page; the
// last one reached through Next, so every page between runs its check and
// the first refusal stops there) and "&Help" (the help page of the wizard's
// help context, as F1), and may make its route map clickable (a click on a
// later page goes there as "To &Last Page" does, on an earlier one as Back).
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class QHBoxLayout;
class QLabel;
class QListWidget;
class QPushButton;
class QResizeEvent;
class QStackedWidget;

class TekWizardControl : public QWidget
{
    Q_OBJECT
public:
    struct TPageEvents
    {
        std::function<void()> Enter; // the page became the active one
        std::function<bool()> Next;  // Next was pressed on it; False keeps the page
        std::function<void()> Back;  // Back was pressed on it (before moving)
    };

    explicit TekWizardControl(QWidget *AParent = nullptr);

    // Appends a page (owned by the control); returns its index.
    int AddPage(QWidget *APage, const QString &ATitle, const QString &ASubtitle);
    int PageCount() const { return int(FPages.size()); }
    QWidget *Page(int AIndex) const;
    QString Title(int AIndex) const;
    void SetTitle(int AIndex, const QString &AValue);
    QString Subtitle(int AIndex) const;
    void SetSubtitle(int AIndex, const QString &AValue);
    bool PageEnabled(int AIndex) const;
    void SetPageEnabled(int AIndex, bool AValue);
    TPageEvents &Events(int AIndex);

    int ActivePage() const { return FActive; }
    // Shows the page and runs its Enter event.
    void SetActivePage(int AIndex);
    // The next (previous) enabled page after (before) AFrom; -1 when none.
    int NextEnabledPage(int AFrom) const;
    int PreviousEnabledPage(int AFrom) const;
    // The titles of the enabled pages, in page order (the route map).
    QStringList Route() const;

    // The actions of the buttons (also for tests): Next runs the page's
    // check first; both skip disabled pages.
    bool GoNext();
    bool GoBack();
    // "To &Start Page": the first enabled page. "To &Last Page": Next until
    // the last enabled page or the first page that refuses; True when the
    // last page was reached. GoToPage: Next (a later page) or Back (an
    // earlier one) until that page or a refusal; True when it was reached.
    bool GoFirst();
    bool GoLast();
    bool GoToPage(int AIndex);

    // Shows or hides "To &Start Page" and "To &Last Page" (hidden at start).
    void SetJumpButtonsVisible(bool AValue);
    // Shows or hides "&Help" (hidden at start).
    void SetHelpButtonVisible(bool AValue);
    // A page that shows only "< &Back", "&Finish" and "Cancel" (a last page
    // that ends the wizard).
    void SetPageEndsWizard(int AIndex, bool AValue);
    // A route map that can be clicked (False at start).
    void SetRouteMapClickable(bool AValue);
    bool RouteMapClickable() const { return FRouteMapClickable; }
    // The route map's list (its lines are the enabled pages).
    QListWidget *RouteMap() const { return FRouteMap; }
    // The page of a route map line; -1 when none.
    int RouteMapPage(int ARow) const;

    QPushButton *BackButton() const { return FBack; }
    QPushButton *NextButton() const { return FNext; }
    QPushButton *FinishButton() const { return FFinish; }
    QPushButton *CancelButton() const { return FCancel; }
    QPushButton *ToStartButton() const { return FToStart; }
    QPushButton *ToLastButton() const { return FToLast; }
    QPushButton *HelpButton() const { return FHelp; }
    // Room left of the buttons for buttons of the pages.
    QHBoxLayout *ExtraButtonArea() const { return FExtraButtons; }
    // Re-evaluates the buttons and the route map (after pages changed).
    void UpdateState();

protected:
    void resizeEvent(QResizeEvent *AEvent) override;

signals:
    void FinishClicked();
    void CancelClicked();
    void ActivePageChanged(int AIndex);

private:
    struct TPage
    {
        QWidget *Widget = nullptr;
        QString Title;
        QString Subtitle;
        bool Enabled = true;
        bool EndsWizard = false;
        TPageEvents Events;
    };
    // The subtitle keeps the height of the longest one of all pages, so that
    // the pages and the buttons below them stay in place from page to page.
    void FitRouteMapWidth();
    void ReserveSubtitleHeight();
    // "&Help": the page of the help context of the wizard's window.
    void ShowHelpPage();
    std::vector<TPage> FPages;
    int FActive = -1;
    QLabel *FTitle = nullptr;
    QLabel *FSubtitle = nullptr;
    QListWidget *FRouteMap = nullptr;
    QStackedWidget *FStack = nullptr;
    QPushButton *FBack = nullptr;
    QPushButton *FNext = nullptr;
    QPushButton *FFinish = nullptr;
    QPushButton *FCancel = nullptr;
    QPushButton *FToStart = nullptr;
    QPushButton *FToLast = nullptr;
    QPushButton *FHelp = nullptr;
    QHBoxLayout *FExtraButtons = nullptr;
    bool FRouteMapClickable = false;
    bool FJumpButtons = false;
    bool FHelpButton = false;
};
