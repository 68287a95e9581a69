#pragma once
// What the scene's model code asks of the program's windows: the edit
// session, the status line and progress bar of the main window, the extent
// move window at start-up and the refresh error box. The scene's
// user-interface library installs the implementation (SetSceneUi); without
// one (headless programs) SceneUi() is nullptr and the callers do the least:
// no window, no session, the default answer.
#include <QString>

#include <functional>

class QLabel;
class QProgressBar;
class QStatusBar;
class TekKvObject;
class TqmExtent;

class IekKvSceneUi
{
public:
    virtual ~IekKvSceneUi() = default;

    // ---- the program's edit session ----
    virtual TekKvObject *EditedObject() = 0;
    // Ends a session on the object without saving (it is being freed).
    virtual void ObjectDeleting(TekKvObject *AKvObject) = 0;

    // ---- main window status line and progress bar ----
    virtual void InitProgress(QProgressBar *ABar, int AMin, int AMax) = 0;
    virtual void ResetProgress(QProgressBar *ABar) = 0;
    virtual void IncProgress(QProgressBar *ABar) = 0;
    virtual bool ProgressFull(QProgressBar *ABar) = 0;
    // Sets the panel's text (when it differs) and repaints the status line.
    virtual void ShowStatusText(QStatusBar *AStatusBar, QLabel *APanel, const QString &AText) = 0;

    // ---- project loading ----
    // Moves the scene to the start-up document's extent through the move window.
    virtual void RunStartupExtentMove(const TqmExtent &AExtent) = 0;
    // The "some objects failed to refresh" box; its button calls AShowErrors.
    virtual void ShowRefreshErrorsBox(const QString &AText, const std::function<void()> &AShowErrors) = 0;

    // ---- object manager ----
    // Selects the object's node in the object manager's tree (a press on one
    // of its shapes in the viewer).
    virtual void SelectInObjectManager(TekKvObject * /*AKvObject*/) {}
};

// The installed implementation; nullptr in headless programs.
IekKvSceneUi *SceneUi();
// Installs the implementation (not owned); returns the previous one.
IekKvSceneUi *SetSceneUi(IekKvSceneUi *AUi);
