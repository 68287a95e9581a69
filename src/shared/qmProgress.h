#pragma once
// The program's progress window. Long loops on the UI thread use the global
// fProgress:
//
//   fProgress->Initialize("Reading grid", n, 100, n > 10000, true);
//   for (int i = 0; i < n; ++i) {
//       fProgress->UpdateStatus();
//       if (fProgress->Stopped()) break;
//       ... one step ...
//   }
//   fProgress->Hide();
//
// At its update points (every UpdateInterval steps) the window repaints and
// lets pending events run, so a click on STOP reaches the loop. Events that
// run there may call back into the form (a nested UpdateStatus does not pump
// events again).
//
// Without a widget application (tests, batch programs on QCoreApplication),
// without a progress window installed (programs that link no user-interface
// library), or after SetHeadless(true), the form keeps its state without any
// window; the loop pattern behaves the same.
#include <QPointer>
#include <QString>
#include <QObject>

#include <functional>
#include <memory>

class TfProgress;

// The window of a progress form, made by the factory the user-interface
// library installs (SetProgressWindowFactory).
class IqmProgressWindow
{
public:
    virtual ~IqmProgressWindow() = default;
    // Shows the text, the STOP button when enabled and the bar when there is a total.
    virtual void Start(const QString &AText, bool AStopEnabled, bool AShowBar) = 0;
    virtual void ShowStatus(const QString &AStatusText) = 0;
    // Bar position (0..100) and status line; repaints.
    virtual void ShowPosition(int APosition, const QString &AStatusText) = 0;
    virtual void Hide() = 0;
    virtual bool IsVisible() const = 0;
    virtual QObject *Window() const = 0;
    virtual QObject *StopButton() const = 0;
};
using TqmProgressWindowFactory = std::function<std::unique_ptr<IqmProgressWindow>(TfProgress *AForm, QObject *AOwner)>;
// Installs the factory of progress windows; returns the previous one.
TqmProgressWindowFactory SetProgressWindowFactory(TqmProgressWindowFactory AFactory);

// The form object lives without a window when there is no widget application;
// its window (Window()) is made when it is first needed.
class TfProgress : public QObject
{
    Q_OBJECT
public:
    // With an owner form the window is owned by that form's window.
    explicit TfProgress(QObject *AOwner = nullptr, bool AHeadless = false);
    ~TfProgress() override;

    void Initialize(const QString &AText, int ATotalCount, int AUpdateInterval, bool AShowProgress, bool AStopEnabled);
    // One step done.
    void UpdateStatus();
    // Sets the counter and refreshes as UpdateStatus does, without counting.
    void Update(int ACurrentCounter);
    // Hides the window (and ends the task in headless mode).
    void Hide();

    bool Stopped() const { return FStopped; }
    void SetStopped(bool v) { FStopped = v; }
    int Counter() const { return FCounter; }
    int UpdateInterval() const { return FUpdateInterval; }
    int TotalCount() const { return FTotalCount; }
    bool ShowProgress() const { return FShowProgress; }
    QString Text() const { return FText; }
    bool StopEnabled() const { return FStopEnabled; }
    // The text of the status line and the bar position (for the window and
    // for callers that mirror the progress elsewhere).
    QString StatusText() const { return FStatusText; }
    int Position() const { return FPosition; }
    // Whether the form counts as shown (the window, or the headless flag).
    bool IsShowing() const;
    bool Headless() const { return FHeadless; }
    void SetHeadless(bool AValue);

    // The window; nullptr in headless mode.
    QObject *Window() const;
    QObject *StopButton() const;

public slots:
    void bStopClick();

private:
    void RefreshDisplay(bool AProcessMessages);
    void BuildWindow();

    QPointer<QObject> FOwner;
    std::unique_ptr<IqmProgressWindow> FWindow;

    bool FStopped = false;
    int FCounter = 0;
    int FUpdateInterval = 1;
    int FTotalCount = 0;
    bool FShowProgress = false;
    QString FText;
    bool FStopEnabled = false;
    QString FStatusText;
    int FPosition = 0;
    bool FHeadless = false;
    bool FHeadlessShowing = false;
    bool FInRefresh = false;
};

// The global progress form: created on first use (headless when there is no
// widget application), or installed by the program at start-up.
class TfProgressRef
{
public:
    TfProgress *operator->() const { return Get(); }
    TfProgress &operator*() const { return *Get(); }
    TfProgress *Get() const;
    // Installs the program's instance (nullptr: back to the lazily made one).
    void Set(TfProgress *AForm);

private:
    mutable QPointer<TfProgress> FForm;
};
extern TfProgressRef fProgress;
