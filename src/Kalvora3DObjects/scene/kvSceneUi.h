#pragma once
// What the scene's model code asks of the program's windows: the edit
// session, the status line and progress bar of the main window, the extent
// move window at start-up, the refresh error box, selecting an object in the
// object manager, flying the camera, the legends and the small questions.
// The scene's user-interface library installs the implementation
// (SetSceneUi), and a program that has more windows (the 3D viewer's camera)
// installs its own, derived from that one; without one (headless programs)
// SceneUi() is nullptr and the callers do the least: no window, no session,
// the default answer. One virtual per kind of request: a model class asks
// here, never through a hook of its own.
#include "kvColor.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QObject;
class QProgressBar;
class QStatusBar;
class TekKalvoraGlobal;
class TekKalvoraViewer;
class TekKvObject;
class TqmCoords;
class TqmColorScale;
class TqmExtent;
class TqmSymbols;

class IekKvSceneUi
{
public:
    virtual ~IekKvSceneUi() = default;

    // ---- the program's edit session ----
    virtual TekKvObject *EditedObject() = 0;
    // Ends a session on the object without saving (it is being freed).
    virtual void ObjectDeleting(TekKvObject *AKvObject) = 0;
    // The windows registered with the edit session (editor forms, attribute
    // windows), in the order they were registered; the model code tells them
    // of changes through the interfaces they implement.
    virtual std::vector<QObject *> EditorWindows() { return {}; }
    // The working elevation of the session moved (a slice or a cutting plane
    // chosen outside the session's windows): its windows follow.
    virtual void ElevationMoved(double AElevation) { (void)AElevation; }

    // ---- main window status line and progress bar ----
    virtual void InitProgress(QProgressBar *ABar, int AMin, int AMax) = 0;
    virtual void ResetProgress(QProgressBar *ABar) = 0;
    virtual void IncProgress(QProgressBar *ABar) = 0;
    virtual bool ProgressFull(QProgressBar *ABar) = 0;
    // Sets the panel's text (when it differs) and repaints the status line.
    virtual void ShowStatusText(QStatusBar *AStatusBar, QLabel *APanel, const QString &AText) = 0;

    // ---- the project filer's status window ----
    // Shows the window of a save or a load of the project: its caption
    // ("Save Status", "Load Status"), its title line and the file name; from
    // then on every status text of the program becomes a line of its memo,
    // until EndFilerStatus closes it. Nothing without windows.
    virtual void BeginFilerStatus(const QString &ACaption, const QString &ATitle, const QString &AFileName)
    {
        (void)ACaption;
        (void)ATitle;
        (void)AFileName;
    }
    virtual void EndFilerStatus() {}

    // ---- project loading ----
    // Moves the scene to the start-up document's extent through the move window.
    virtual void RunStartupExtentMove(const TqmExtent &AExtent) = 0;
    // The "some objects failed to refresh" box; its button calls AShowErrors.
    virtual void ShowRefreshErrorsBox(const QString &AText, const std::function<void()> &AShowErrors) = 0;

    // ---- the object manager and the camera ----
    // Selects the object's node in the object manager (nothing without a tree).
    virtual void SelectInObjectManager(TekKvObject *AObject) { (void)AObject; }
    // Flies the 3D viewer's camera to the place (nothing without a viewer).
    virtual void FlyTo(double AEasting, double ANorthing, double AElevation)
    {
        (void)AEasting;
        (void)ANorthing;
        (void)AElevation;
    }

    // ---- the main window ----
    // Brings the state of the main window's commands and its list of
    // editable objects up to date after the current event (posted; nothing
    // without a main window).
    virtual void PostCommandStateUpdate() {}

    // ---- the 3D viewer ----
    // Whether the frame being drawn is the main viewer's (not another view's
    // or an off-screen render); empty when the program cannot tell (the
    // callers then take any on-screen render).
    virtual std::optional<bool> RenderingMainView() { return std::nullopt; }
    // Lets the viewer go of its camera before the scene is emptied.
    virtual void ReleaseViewerCamera(TekKalvoraViewer *AViewer) { (void)AViewer; }
    // Repaints the viewer at once.
    virtual void RepaintViewer(TekKalvoraViewer *AViewer) { (void)AViewer; }

    // ---- legends ----
    // Shows the legend window of the object's colour scale / symbols.
    virtual void ShowColorScaleLegend(TekKvObject *AObject, TqmColorScale *AScale)
    {
        (void)AObject;
        (void)AScale;
    }
    virtual void ShowSymbolsLegend(TekKvObject *AObject, TqmSymbols *ASymbols)
    {
        (void)AObject;
        (void)ASymbols;
    }

    // ---- small questions and viewers ----
    // Asks a colour, starting from AColor; false (AColor kept) when cancelled.
    virtual bool AskColor(TColor &AColor)
    {
        (void)AColor;
        return false;
    }
    // Asks a line of text in a modal input box, starting from AValue; false
    // (AValue kept) when cancelled or when nobody can be asked.
    virtual bool AskText(const QString &ACaption, const QString &APrompt, QString &AValue)
    {
        (void)ACaption;
        (void)APrompt;
        (void)AValue;
        return false;
    }
    // Shows the statistics of a set of coordinates (a modal window).
    virtual void ShowCoordsStatistics(TqmCoords *ACoords) { (void)ACoords; }
    // Shows a text file in the program's text viewer.
    virtual void ShowTextFile(const QString &AFileName) { (void)AFileName; }
    // Runs a dialog (made by a factory of the editor registry) modally;
    // whether it was confirmed. Without windows the dialog is not shown and
    // its values stand as they are (true).
    virtual bool RunDialog(QObject *ADialog)
    {
        (void)ADialog;
        return true;
    }
};

// The installed implementation; nullptr in headless programs.
IekKvSceneUi *SceneUi();
// Installs the implementation (not owned); returns the previous one.
IekKvSceneUi *SetSceneUi(IekKvSceneUi *AUi);
