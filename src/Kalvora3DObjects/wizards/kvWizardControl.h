#pragma once
// A page wizard: pages with a title, a subtitle and an enabled flag, a route
// map that lists the titles of the enabled pages (it cannot be clicked), and
// the buttons "< &Back", "&Next >", "&Finish" and "Cancel". The flow is made
// by enabling and disabling pages: Next moves to the next enabled page in
// page order and Back to the previous one. A page may refuse Next through
// its check; entering a page runs its Enter event. Finish is enabled on the
// last page only, where Next is disabled.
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

    QPushButton *BackButton() const { return FBack; }
    QPushButton *NextButton() const { return FNext; }
    QPushButton *FinishButton() const { return FFinish; }
    QPushButton *CancelButton() const { return FCancel; }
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
        TPageEvents Events;
    };
    // The subtitle keeps the height of the longest one of all pages, so that
    // the pages and the buttons below them stay in place from page to page.
    void FitRouteMapWidth();
    void ReserveSubtitleHeight();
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
    QHBoxLayout *FExtraButtons = nullptr;
};
