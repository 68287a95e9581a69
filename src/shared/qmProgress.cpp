/*
 * Tracks the progress of a long loop and passes it on to a window made by an installed factory, or
 * just keeps the state when no window can be made. Initialize starts a task, the update calls go
 * through RefreshDisplay, and a stop request is only a flag that the loop has to poll. The global
 * reference at the end makes a form on demand.
 */
#include "qmProgress.h"

#include <QCoreApplication>

#include <algorithm>

namespace {
bool haveWidgetApplication()
{
    QCoreApplication *app = QCoreApplication::instance();
    return app && app->inherits("QApplication");
}

TqmProgressWindowFactory &windowFactory()
{
    // A function-local static is built on first use, so a factory can be installed even during
    // static initialisation.
    static TqmProgressWindowFactory factory;
    return factory;
}

bool canMakeWindows()
{
    return haveWidgetApplication() && bool(windowFactory());
}
} // namespace

TqmProgressWindowFactory SetProgressWindowFactory(TqmProgressWindowFactory AFactory)
{
    TqmProgressWindowFactory old = std::move(windowFactory());
    windowFactory() = std::move(AFactory);
    return old;
}

// Headless mode is settled here. A factory installed later takes effect on this form only after
// SetHeadless(false).
TfProgress::TfProgress(QObject *AOwner, bool AHeadless)
    : QObject(nullptr), FOwner(AOwner), FHeadless(AHeadless || !canMakeWindows())
{
}

TfProgress::~TfProgress() = default;

QObject *TfProgress::Window() const
{
    return FWindow ? FWindow->Window() : nullptr;
}

QObject *TfProgress::StopButton() const
{
    return FWindow ? FWindow->StopButton() : nullptr;
}

void TfProgress::BuildWindow()
{
    if (FWindow || FHeadless)
        return;
    FWindow = windowFactory()(this, FOwner.data());
}

bool TfProgress::IsShowing() const
{
    if (FHeadless)
        return FHeadlessShowing;
    return FWindow && FWindow->IsVisible();
}

void TfProgress::SetHeadless(bool AValue)
{
    const bool headless = AValue || !canMakeWindows();
    if (headless == FHeadless)
        return;
    // Hide while the window still counts; after the switch IsShowing no longer asks it.
    if (headless && FWindow)
        FWindow->Hide();
    FHeadless = headless;
    FHeadlessShowing = false;
}

void TfProgress::Initialize(const QString &AText, int ATotalCount, int AUpdateInterval, bool AShowProgress,
                            bool AStopEnabled)
{
    FShowProgress = AShowProgress;
    FStopped = false;
    // A task that is not shown keeps the old counter, total and texts; only the stop flag is
    // reset.
    if (!AShowProgress) {
        Hide();
        return;
    }
    BuildWindow();
    FStatusText.clear();
    FStopEnabled = AStopEnabled;
    FCounter = 0;
    FText = AText;
    FTotalCount = ATotalCount;
    FUpdateInterval = AUpdateInterval;
    FPosition = 0;
    if (FHeadless)
        FHeadlessShowing = true;
    else
        FWindow->Start(AText, AStopEnabled, ATotalCount > 0);
    // Draws step 0 and moves the counter to 1. With total 300 and interval 100, the loop's calls
    // then refresh at 100, 200 and 300.
    UpdateStatus();
    FPosition = 0;
    if (!FHeadless && FWindow)
        FWindow->ShowPosition(0, FStatusText);
}

void TfProgress::RefreshDisplay(bool AProcessMessages)
{
    if (!FShowProgress || !IsShowing())
        return;
    if (FTotalCount <= 0) {
        FStatusText = FText + QStringLiteral(" - please wait");
        if (!FHeadless)
            FWindow->ShowStatus(FStatusText);
        return;
    }
    // The first test also guards the modulo against an interval of 0.
    if (FUpdateInterval <= 0 || FCounter % FUpdateInterval != 0)
        return;
    // The double keeps a large counter times 100 from overflowing int. A counter of 250 with total
    // 200 gives 125 here; only the bar is clamped to 100.
    FPosition = static_cast<int>(static_cast<double>(FCounter) / FTotalCount * 100);
    FStatusText = QStringLiteral("%1 of %2").arg(FCounter).arg(FTotalCount);
    if (FHeadless)
        return;
    FWindow->ShowPosition(std::clamp(FPosition, 0, 100), FStatusText);
    // Pending events (the Stop button among them) run here. An event handler
    // that calls back into the form does not pump events again.
    if (AProcessMessages && !FInRefresh) {
        FInRefresh = true;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        FInRefresh = false;
    }
}

void TfProgress::UpdateStatus()
{
    if (!FShowProgress || !IsShowing())
        return;
    RefreshDisplay(true);
    ++FCounter;
}

void TfProgress::Update(int ACurrentCounter)
{
    // Set even when the form is not showing, whereas UpdateStatus leaves the counter alone then.
    FCounter = ACurrentCounter;
    RefreshDisplay(true);
}

void TfProgress::Hide()
{
    FHeadlessShowing = false;
    if (FWindow)
        FWindow->Hide();
}

void TfProgress::bStopClick()
{
    FStopped = true;
}

// ---------------------------------------------------------------- global instance

TfProgressRef fProgress;

TfProgress *TfProgressRef::Get() const
{
    // The QPointer turns null when the form is deleted, so the next use makes a new one.
    if (!FForm)
        FForm = new TfProgress(nullptr, false);
    return FForm.data();
}

void TfProgressRef::Set(TfProgress *AForm)
{
    FForm = AForm;
}
