#pragma once
// The main window of the modelling program: the object manager tree on the
// left, the child-window area for the 3D views, the status bar, and the
// project file commands (open, save, save as, new project, exit with the
// save question).
#include "kvToolBase.h"
#include "qmHelp.h"

#include <QMainWindow>
#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

class QAction;
class QLabel;
class QMdiArea;
class QProgressBar;
class TekKalvora;
class TekKvObject;
class TekKalvoraManagerTree;
class TekKvObject;
class QTimer;
class TGLCadencer;
class TekKvAnimation;
class TqmRecentFiles;
class QActionGroup;
class QMenu;
class TekKvCamera;
class TfKalvoraNewProjectWizard;
class TfViewer;
class TfKalvoraPerformanceMonitor;
class TKvIndicatorPanel;
class QCheckBox;
class QComboBox;
class QToolBar;
class TekKalvoraFlightControl;
class TekKalvoraViewer;
class TekKvObject;

class TfMain : public QMainWindow
{
    Q_OBJECT
public:
    // AArguments: the command line without the program (a project path opens it).
    explicit TfMain(const QStringList &AArguments = {}, QWidget *AParent = nullptr);
    ~TfMain() override;
    // The font families the window draws with besides the application's font.
    static QStringList FontFamilies();
    // The characters besides letters and digits that the window shows in the
    // application's font (the navigation buttons' arrows).
    static QString FontSample();

    TekKalvora *Kalvora() const { return FKalvora.get(); }
    TekKalvoraManagerTree *KalvoraManager() const { return FKalvoraManager; }

    // The start-up step: a project named on the command line is opened;
    // otherwise a base project is built.
    void LoadTimerTimer();
    // Offers to recover a project whose scene-extent move did not end, else
    // starts with a new project.
    void StartupChoice();

    // True when the caller may go on (close, open another project).
    bool SavePromt();
    // Empties the project.
    void ClearAll();
    bool OpenProject(const QString &AFileName);
    bool SaveCurrentProject(bool AShowDone);
    // AFileName: the chosen file; empty asks with a save dialog.
    bool SaveProjectAs(bool AShowDone, const QString &AFileName = QString());
    bool SaveProjectToFile(bool AShowDone, const QString &AFileName);
    // Empties the project and builds the base project.
    void NewProject(bool AAsk);
    // File > New Project: empties the project and shows the "New Project
    // Wizard" (modeless); a wizard closed before it built leaves the base project.
    void ShowNewProjectWizard(bool AAsk);
    // The open New Project wizard, or nullptr.
    TfKalvoraNewProjectWizard *NewProjectWizard() const;
    void UpdateTitle(const QString &AFileName);
    // Shows the first camera of the scene in a viewer window (message 0x40A).
    void ActivateFirstCamera();
    // The render clock runs while the user works and sleeps after 10 s
    // without input (when the general settings ask for it).
    void WakeRendering();
    void SleepRendering();
    bool RenderingAwake() const;
    QMdiArea *MdiArea() const { return FMdiArea; }

    // ---- viewer windows ----
    // The viewer window of the camera, made when none shows it yet; nil for nil.
    TfViewer *ActivateCamera(TekKvCamera *ACamera);
    void DeActivateCamera(TekKvCamera *ACamera);
    void CloseAllViewers();
    // "Reset camera position": every camera along the south-west of the scene.
    void bPanicClick();
    // The edit session's commands on the "tbEditor" tool bar (session started,
    // with the "Main Window" edit-actions setting on), and their removal.
    void ShowEditorActions();
    void HideEditorActions();
    // Lays the tool bars out in their two rows of the control bar, each as
    // wide as its visible buttons and boxes; a hidden one takes no room.
    void ArrangeToolbars();
    // The surface named as the project's terrain model; nil when there is none.
    static TekKvObject *TerrainSurface();

    // ---- commands and their state ----
    // A command of the main window or of the object manager by name.
    QAction *Action(const QString &AName) const;
    // Why a command is disabled for good in this program (empty when it is not).
    QString UnavailableReason(const QString &AName) const;
    // The one refresh of every command's state; AUpdateEditableObjects also
    // refills the edit session's object list.
    void EnableDisable(bool AUpdateEditableObjects);
    // Checks the tool command of the type (aToolNone for other types).
    void CheckToolAction(TekKvToolType AToolType);
    void ReleaseTreeFocus();
    // Runs a command: what it throws is written to the log and shown, and the
    // program goes on.
    void RunCommand(const QString &AName, const std::function<void()> &AWork);

    // ---- status bar ----
    void StatusTimerTimer();
    void ThreadCountChanged();
    void ShowMemoryMonitor();
    void ShowPerformanceMonitor();
    QWidget *PerformanceMonitor() const { return FPerformanceMonitor; }
    QWidget *MemoryMonitor() const { return FMemoryMonitor; }

    // ---- start-up ----
    // Reads a run file (.kvrun); true when its project was fetched and opened.
    bool RunProjectFile(const QString &AFileName);
    // Picks a project of the web service, downloads and opens it (after the
    // save question when AAsk).
    void OpenFromWebService(bool AAsk);
    // Opens the project and starts the animation of that display name (none
    // for an empty name) through message 0x412.
    void OpenProjectAndFly(const QString &AFileName, const QString &AFlythroughName);

    // ---- animations ----
    // Resumes a paused animation, else starts it; selects it in the object
    // manager and keeps the command states in line with its start and stop.
    void StartAnimation(TekKvAnimation *AAnimation);
    // The four animation commands ("Start Animation", "Pause Animation",
    // "Stop Animation", "Stop All Animations"), by action name.
    void AnimationExecute(const QString &ACommand);
    // Every animation of the object manager that runs stops.
    void StopAllAnimations();
    // Some animation of the object manager runs.
    bool AnyAnimationRunning() const;
    // An interval animation's timer drives the render clock now.
    bool AnimationTimerDrives() const;
    // "HelpIds.txt" of the program folder: help context number = address.
    void LoadHelpIds(const QString &AFolder);
    // A new installation finds the demo projects of the public documents
    // folder at the end of the recent list (those that exist).
    void AddDemoProjects(const QString &APublicDocDir);
    // Opens the address of the help context (of entry 1 when it has none);
    // only http and https addresses are opened. True when one was opened;
    // without a browser the user is shown the address.
    bool HelpHookWiki(int AHelpContext);

    // ---- tool bars, flight buttons, vertical scale, window placement ----
    // The tool bars tbFile, tbManager, tbTools, tbBlanking, tbEditSession,
    // tbVerticalScale, tbEditor (empty and hidden) and tbHelp, in that order.
    QList<QToolBar *> ToolBars() const { return FToolBars; }
    QToolBar *ToolBar(const QString &AName) const;
    QComboBox *cboVerticalScale() const { return FVerticalScaleBox; }
    QComboBox *cboEditorObjects() const { return FEditorObjectsBox; }
    // The project's vertical scale in the vertical unit, into the box.
    void UpdateVerticalScaleBox();
    // The box's text changed: sets the project's vertical scale.
    void cboVerticalScaleChange(const QString &AText);
    // The flight buttons of the navigation panel and the check box "Fast".
    QList<TekKalvoraFlightControl *> FlightButtons() const { return FFlightButtons; }
    QCheckBox *cbSpeed() const { return FSpeedBox; }
    // Binds every flight button to the viewer (nil unbinds them).
    void BindFlightButtons(TekKalvoraViewer *AViewer);
    // The navigation panel below the object tree shown or collapsed.
    bool NavigationVisible() const;
    // After the navigation splitter moved: the flight-button panel takes its
    // fixed height again unless the object tree above it is collapsed.
    void SplitterNavigationRestore();
    void SetNavigationVisible(bool AVisible);
    int LeftPanelWidth() const;
    // Window placement, the navigation panel and the left panel's width to
    // and from the per-user settings (the form key of "fMain").
    void LoadFormSettings();
    void SaveFormSettings();
    // Moves the window onto the nearest screen when no screen shows its top
    // edge (a monitor that is gone, a stored position far off).
    void KeepOnScreen();
    // The one way the main window starts and stops edit sessions.
    void StartEditSession(TekKvObject *AObject);
    bool StopEditSession(TekKvObject *AObject);
    // Selects the edited object in the editable-object box.
    void SyncEditorObjectCombo();

    QAction *aFileOpen = nullptr;
    QAction *aFileSave = nullptr;
    QAction *aFileSaveAs = nullptr;
    QAction *aFileNewProject = nullptr;
    QAction *aFileGeneralSettings = nullptr;
    QAction *aFileVerticalScale = nullptr;
    QAction *aFileExit = nullptr;

protected:
    void closeEvent(QCloseEvent *AEvent) override;
    // The first showing keeps the window (with its frame, known only now) inside the screen.
    void showEvent(QShowEvent *AEvent) override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    // ClearAll without giving the memory back (a caller that closes the
    // project's windows gives it back once they are gone).
    void ClearProject();
    // The windows just closed go now, with what their drawing held (the GL
    // buffers of the old scene), and the memory of the closed project goes
    // back to the system.
    void ReleaseClosedWindows();
    // After an open: the main window becomes the active window again when no
    // window of the program is active.
    void TakeBackActivation();

    void FormCreate();
    void BuildCommands();
    void ConnectManagerCommands();
    // The launch commands of the analysis themes in their menus.
    void BuildThemeCommands();
    void ApplyManagerRules();
    // The tool tips of the disabled tree and session commands say what they wait for.
    void ShowStateReasons();
    // After the dataset or source manager closed: online states and the tree.
    void ManagerDialogClosed();
    // "Clone Dataset and Object...": a clone of the object on a copy of its dataset.
    void CloneDatasetAndObject(TekKvObject *ASource);
    QAction *AddAction(QMenu *AMenu, const QString &AName, const QString &ACaption, std::function<void()> AWork);
    // Binds the named command to the capabilities it needs: while one is
    // missing, the command stays disabled with the reason from the capability
    // table; returns whether all exist (then the caller connects the work).
    bool BindCommand(const QString &AName, const QStringList &ANeeds);
    // The messages of the commands; false for other numbers.
    bool HandleCommandMessage(unsigned Msg, quintptr WParam);
    void HandleMessage(unsigned Msg, quintptr WParam, qintptr LParam);
    bool AskSaveBeforeNew();

    QStringList FArguments;
    std::unique_ptr<TekKalvora> FKalvora;
    std::unique_ptr<TGLCadencer> FGLCadencer;
    QTimer *FCadencerTimer = nullptr;
    QTimer *FDeactivateTimer = nullptr;
    // A change of the scene wakes the rendering once the current event is done.
    bool FWakePending = false;
    bool FShownOnce = false;
    // The solid-layer performance question is still to be asked this run.
    bool FSolidLayerWarning = false;
    std::function<void()> FOldSceneChangeHandler;
    TekKalvoraManagerTree *FKalvoraManager = nullptr;
    QMdiArea *FMdiArea = nullptr;
    QProgressBar *FProgressBar = nullptr;
    QList<QLabel *> FStatusPanels;
    std::unique_ptr<TqmRecentFiles> FRecentKvMODFiles;
    // The project as last saved (TfKalvoraFilerEditor::ProjectDigest); empty
    // before the first save of the open project.
    QByteArray FSavedDigest;
    // The opening's own steps (its first camera) are still to come.
    bool FDigestAfterOpen = false;
    // Nothing was changed since the project was saved.
    bool UnchangedSinceSave() const;
    std::map<QString, QAction *> FActions;
    std::map<QString, QStringList> FUnavailable;
    QActionGroup *FToolGroup = nullptr;
    QList<QAction *> FWindowActions;
    QMenu *FViewerMenu = nullptr;
    QMenu *FManagerMenu = nullptr;
    QTimer *FStatusTimer = nullptr;
    bool FRefreshFlag = false;
    // The start-up step runs once (the timer or a direct call, whichever is first).
    bool FStartupDone = false;
    TqmHelpIds FHelpIds;
    QPointer<QDialog> FNewProjectWizardForm;
    void NewProjectWizardClosed();
    QPointer<QWidget> FPerformanceMonitor;
    QPointer<QWidget> FMemoryMonitor;

    // Tool bars and the navigation panel (kvMainToolbars.cpp).
    void BuildToolbars();
    void BuildFileCommands();
    static void ExportDataReferences();
    void BuildFlightPanel();
    void EnableDisableToolbars(bool AUpdateEditableObjects);
    // One step of ArrangeToolbars: the tool bar at the end of its row (0 or 1).
    void PlaceToolbar(QToolBar *AToolBar, int ARow);
    QList<QToolBar *> FToolBars;
    QComboBox *FVerticalScaleBox = nullptr;
    QComboBox *FEditorObjectsBox = nullptr;
    QList<TekKalvoraFlightControl *> FFlightButtons;
    QCheckBox *FSpeedBox = nullptr;
    class QSplitter *FSplitterNavigation = nullptr;
    QWidget *FControls = nullptr;
    bool FInitializingVScale = false;
    bool FSettingVScaleFromBox = false;
    bool FSettingObjIndex = false;
    int FVerticalScaleListener = -1;
};
