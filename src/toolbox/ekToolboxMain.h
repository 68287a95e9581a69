#pragma once
// The toolbox program's hidden main object: on its first timer tick it reads
// the hand-over file, shows the toolbox window until it closes and ends the
// run; while the timer runs it makes the window's font and style ready.
// It needs Qt only: the window, the hand-over reader and the rest of the
// toolbox are reached through TToolboxWindowCalls, which the toolbox window's
// library installs (in the program it comes from the program's module).
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class TfKalvoraToolBox;

// What the main object asks of the tool window.
struct TToolboxWindowCalls
{
    // Reads the hand-over (the argument as given: quotes are removed) and
    // builds the window with its sources and objects.
    TfKalvoraToolBox *(*Create)(const QString &AArgument) = nullptr;
    // Shows the window modally until it closes.
    void (*ShowModal)(TfKalvoraToolBox *AToolBox) = nullptr;
    void (*Free)(TfKalvoraToolBox *AToolBox) = nullptr;
    bool IsSet() const { return Create && ShowModal && Free; }
};

// Installed by the tool window's library when its program starts.
void SetToolboxWindowCalls(const TToolboxWindowCalls &ACalls);
const TToolboxWindowCalls &ToolboxWindowCalls();

class TfToolboxMain : public QObject
{
    Q_OBJECT
public:
    // Gives the window's calls when they are first needed (at the latest at
    // the first tick); it may wait for them. Calls that are not set end the
    // run with exit code 1 and no window.
    using TWindowSource = std::function<TToolboxWindowCalls()>;
    // With the calls installed by SetToolboxWindowCalls.
    explicit TfToolboxMain(const QString &AArgument, QObject *AParent = nullptr);
    TfToolboxMain(const QString &AArgument, TWindowSource AWindow, QObject *AParent = nullptr);
    ~TfToolboxMain() override;
    // The window while it is shown (for the program's users and tests).
    TfKalvoraToolBox *ToolBox() const { return FToolBox; }
    // Builds the window from the hand-over (the first half of the timer
    // tick; called before it, it stops the timer); null when the window's
    // calls are not there.
    TfKalvoraToolBox *CreateToolBox();

signals:
    void Finished();

private:
    void TimerTimer();
    const TToolboxWindowCalls &Window();
    QString FArgument;
    TWindowSource FWindowSource;
    TToolboxWindowCalls FWindow;
    bool FWindowAsked = false;
    QTimer FTimer;
    TfKalvoraToolBox *FToolBox = nullptr;
};
