#pragma once
// The main window of the modelling program: the object manager tree on the
// left, the child-window area for the 3D views, the status bar, and the
// project file commands (open, save, save as, new project, exit with the
// save question).
#include <QMainWindow>
#include <QStringList>

#include <memory>

class QAction;
class QLabel;
class QMdiArea;
class QProgressBar;
class TekKalvora;
class TekKalvoraManagerTree;
class QTimer;
class TGLCadencer;
class TqmRecentFiles;

class TfMain : public QMainWindow
{
    Q_OBJECT
public:
    // AArguments: the command line without the program (a project path opens it).
    explicit TfMain(const QStringList &AArguments = {}, QWidget *AParent = nullptr);
    ~TfMain() override;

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
    void NewProject(bool AAsk);
    void UpdateTitle(const QString &AFileName);
    // Shows the first camera of the scene in a viewer window (message 0x40A).
    void ActivateFirstCamera();
    // The render clock runs while the user works and sleeps after 10 s
    // without input (when the general settings ask for it).
    void WakeRendering();
    void SleepRendering();
    bool RenderingAwake() const;
    QMdiArea *MdiArea() const { return FMdiArea; }

    QAction *aFileOpen = nullptr;
    QAction *aFileSave = nullptr;
    QAction *aFileSaveAs = nullptr;
    QAction *aFileNewProject = nullptr;
    QAction *aFileGeneralSettings = nullptr;
    QAction *aFileVerticalScale = nullptr;
    QAction *aFileExit = nullptr;

protected:
    void closeEvent(QCloseEvent *AEvent) override;

private:
    void FormCreate();
    void HandleMessage(unsigned Msg, quintptr WParam, qintptr LParam);
    bool AskSaveBeforeNew();

    QStringList FArguments;
    std::unique_ptr<TekKalvora> FKalvora;
    std::unique_ptr<TGLCadencer> FGLCadencer;
    QTimer *FCadencerTimer = nullptr;
    QTimer *FDeactivateTimer = nullptr;
    TekKalvoraManagerTree *FKalvoraManager = nullptr;
    QMdiArea *FMdiArea = nullptr;
    QProgressBar *FProgressBar = nullptr;
    QList<QLabel *> FStatusPanels;
    std::unique_ptr<TqmRecentFiles> FRecentKvMODFiles;
};
