#include "kvMainForm.h"

#include "ekThemeControllerFactory.h"
#include "kvNewProjectWizard.h"
#include "kvToolboxHandOver.h"

#include "kvAbout.h"
#include "kvBaseProject.h"
#include "kvCamera.h"
#include "kvCameraServices.h"
#include "kvClassRegistry.h"
#include "kvDatasetManager.h"
#include "kvEditor.h"
#include "kvExtentMove.h"
#include "kvFenceCommands.h"
#include "kvFilerEditor.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraManagerTree.h"
#include "kvKalvoraSettings.h"
#include "kvKalvoraViewer.h"
#include "kvThreads.h"
#include "scene/kvGLCadencer.h"
#include "kvAnimation.h"
#include "kvLog.h"
#include "kvMessages.h"
#include "kvKalvoraTools.h"
#include "kvStatusPanels.h"
#include "kvViewerForm.h"
#include "kvWelcome.h"
#include "kvAppDialogs.h"
#include "qmProgress.h"
#include "qmRecentFiles.h"
#include "qmRegistry.h"
#include "qmUtils.h"
#include "qmWidgetUtils.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QProgressBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kProjectFilter = QStringLiteral("Kalvora3D Project (*.kvmod)");
const QString kMainFormLastDirValue = QStringLiteral("LastDirKvMOD");

QString lastDir()
{
    if (TqmRegistry *reg = ProgramRegistry())
        return reg->GetValue(TekKalvoraGlobal::GeneralSettingsKey(), kMainFormLastDirValue, QString());
    return QString();
}

void storeLastDir(const QString &AFileName)
{
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(TekKalvoraGlobal::GeneralSettingsKey(), kMainFormLastDirValue,
                      QFileInfo(AFileName).absolutePath());
}

TModalResult ask(QWidget *owner, const QString &text, TMsgDlgType type, TMsgDlgButtons buttons)
{
    return MessageDlgOwnerCentered(owner, text, type, buttons);
}

} // namespace

TfMain::TfMain(const QStringList &AArguments, QWidget *AParent) : QMainWindow(AParent), FArguments(AArguments)
{
    FormCreate();
}

QStringList TfMain::FontFamilies()
{
    return {TekKalvoraManagerTree::CanvasFontFamily()};
}

TfMain::~TfMain()
{
    qApp->removeEventFilter(this);
    // Running animations stop while the viewers and the render clock they drive are there.
    try {
        StopAllAnimations();
    } catch (...) {
        LogCaught(QStringLiteral("TfMain"), QStringLiteral("StopAllAnimations"));
    }
    SaveFormSettings();
    TekKalvoraSettings::RemoveVerticalScaleListener(FVerticalScaleListener);
    UnregisterMessageWindow(this);
    if (TekKalvoraThreadManager *threads = KalvoraThreadManager())
        threads->OnCountChange = nullptr;
    SetActiveTool(TekKvToolType::ttDefault);
    FreeDigitizerTools();
    // The viewer windows go first: they are driven by the cadencer and look
    // through the scene's cameras.
    if (FCadencerTimer)
        FCadencerTimer->stop();
    SetSceneChangeHandler(std::move(FOldSceneChangeHandler));
    for (QMdiSubWindow *w : FMdiArea->subWindowList())
        delete w;
    if (TekKalvoraGlobal *g = KalvoraGlobal()) {
        if (g->KalvoraManager() == FKalvoraManager)
            g->SetKalvoraManager(nullptr);
        g->SetStatusBar(nullptr);
        g->SetProgressBar(nullptr);
        g->SetStatusPanels({});
        g->SetLeftPanel(nullptr);
        if (g->Cadencer() == FGLCadencer.get())
            g->SetCadencer(nullptr);
    }
    // The scene goes before the tree that points at its objects.
    if (FKalvora)
        DeleteAllSceneObjects(FKalvora.get());
    FKalvora.reset();
}

void TfMain::FormCreate()
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    if (g) {
        g->SetIsStartingUp(true);
        g->SetIsShuttingDown(false);
    }
    setObjectName(QStringLiteral("fMain"));
    setWindowTitle(QStringLiteral("Kalvora3D"));
    setMinimumSize(511, 303);
    SetHelpContext(this, 10005);

    // The analysis themes' factories, for the program's lifetime.
    if (g)
        CreateThemeFactories(*g);
    FKalvora = std::make_unique<TekKalvora>(nullptr, true);
    // The render clock: every tick moves what moves in the scene and lets the
    // viewers navigate and repaint.
    FGLCadencer = std::make_unique<TGLCadencer>();
    FGLCadencer->SetScene(FKalvora.get());
    FCadencerTimer = new QTimer(this);
    FCadencerTimer->setInterval(16);
    connect(FCadencerTimer, &QTimer::timeout, this, [this] {
        // An animation's interval timer drives the clock while it plays.
        // While the program works under its progress window the clock does
        // not redraw the views: the events that window lets in (to reach its
        // STOP button) would each draw a frame, which costs more than the
        // work between them; the views are drawn again when it closes.
        if (!AnimationTimerDrives() && !fProgress->IsShowing())
            FGLCadencer->Progress();
    });
    // Rendering sleeps after 10 s without input and wakes on input.
    FDeactivateTimer = new QTimer(this);
    FDeactivateTimer->setInterval(10000);
    connect(FDeactivateTimer, &QTimer::timeout, this, &TfMain::SleepRendering);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            WakeRendering();
        else
            SleepRendering();
    });
    WakeRendering();
    // Whatever changes in the scene (objects added, refreshed, shown, hidden,
    // settings applied) is drawn without waiting for input.
    FOldSceneChangeHandler = SetSceneChangeHandler([this] {
        if (FWakePending)
            return;
        FWakePending = true;
        QTimer::singleShot(0, this, [this] {
            FWakePending = false;
            WakeRendering();
        });
    });

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    auto *left = new QWidget(splitter);
    left->setObjectName(QStringLiteral("pLeft"));
    left->setMinimumWidth(200);
    FKalvoraManager = new TekKalvoraManagerTree(left);
    FKalvoraManager->setObjectName(QStringLiteral("KalvoraManager"));
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(FKalvoraManager);
    FMdiArea = new QMdiArea(splitter);
    splitter->addWidget(left);
    splitter->addWidget(FMdiArea);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({260, 900});
    setCentralWidget(splitter);

    // Six status panels; the status text goes into the fifth, the progress bar
    // stands in the fourth.
    const int widths[] = {70, 70, 350, 150, 200, 80};
    for (int i = 0; i < 6; ++i) {
        // Panels 0 and 1 draw their indicator bars.
        QLabel *panel = i < 2 ? new TKvIndicatorPanel(this) : new QLabel(this);
        panel->setMinimumWidth(widths[i]);
        FStatusPanels << panel;
        if (i == 3) {
            FProgressBar = new QProgressBar(this);
            FProgressBar->setMinimumWidth(widths[i]);
            FProgressBar->setTextVisible(false);
            statusBar()->addWidget(FProgressBar);
            panel->hide();
        } else {
            statusBar()->addWidget(panel, i == 5 ? 1 : 0);
        }
    }
    if (g) {
        g->SetKalvoraManager(FKalvoraManager);
        g->SetStatusBar(statusBar());
        g->SetStatusPanels(FStatusPanels);
        g->SetStatusTextIndex(4);
        g->SetProgressBar(FProgressBar);
        g->SetLeftPanel(left);
        g->SetCadencer(FGLCadencer.get());
        g->StartLogging();
    }

    QMenu *file = menuBar()->addMenu(QStringLiteral("File"));
    aFileOpen = file->addAction(QStringLiteral("Open Project..."));
    aFileOpen->setShortcut(QKeySequence::Open);
    connect(aFileOpen, &QAction::triggered, this, [this] {
        if (!SavePromt())
            return;
        const QString name =
            QFileDialog::getOpenFileName(this, QStringLiteral("Open Kalvora3D Project"), lastDir(), kProjectFilter);
        if (!name.isEmpty())
            OpenProject(name);
    });
    aFileNewProject = file->addAction(QStringLiteral("New Project Wizard..."));
    aFileNewProject->setObjectName(QStringLiteral("aFileNewProject"));
    connect(aFileNewProject, &QAction::triggered, this, [this] { ShowNewProjectWizard(true); });
    aFileSave = file->addAction(QStringLiteral("Save Project"));
    aFileSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(aFileSave, &QAction::triggered, this, [this] { SaveCurrentProject(true); });
    aFileSaveAs = file->addAction(QStringLiteral("Save Project As..."));
    connect(aFileSaveAs, &QAction::triggered, this, [this] { SaveProjectAs(true); });
    QMenu *recent = file->addMenu(QStringLiteral("Recent Projects"));
    FRecentKvMODFiles = std::make_unique<TqmRecentFiles>(
        QStringLiteral("Software\\Ekor\\Kalvora3D\\GeneralSettings\\RecentFiles_KvMOD"));
    FRecentKvMODFiles->SetOnReopenClick([this](QObject *sender) {
        auto *action = qobject_cast<QAction *>(sender);
        if (!action)
            return;
        QString name = action->data().toString();
        if (name.isEmpty())
            name = action->text().remove(QLatin1Char('&'));
        if (!SavePromt())
            return;
        ResetProjectSettings();
        OpenProject(name);
    });
    connect(recent, &QMenu::aboutToShow, this, [this, recent] { FRecentKvMODFiles->AddToMenuItem(recent); });
    if (g && g->NewInstall())
        AddDemoProjects(g->PublicDocDir());
    file->addSeparator();
    aFileGeneralSettings = file->addAction(QStringLiteral("General Settings..."));
    connect(aFileGeneralSettings, &QAction::triggered, this, [] {
        if (TekKalvoraGlobal *g = KalvoraGlobal())
            g->ShowEditor();
    });
    aFileVerticalScale = file->addAction(QStringLiteral("Vertical Scale..."));
    connect(aFileVerticalScale, &QAction::triggered, this, [] {
        if (TekKalvoraSettings *settings = ProjectSettings())
            settings->ShowEditorVScale();
    });
    file->addSeparator();
    aFileExit = file->addAction(QStringLiteral("Exit"));
    aFileExit->setObjectName(QStringLiteral("aFileExit"));
    connect(aFileExit, &QAction::triggered, this, &QWidget::close);

    AddToolboxMenus(this);
    QMenu *window = menuBar()->addMenu(QStringLiteral("Window"));
    FWindowActions << window->addAction(QStringLiteral("Tile &Horizontally"));
    connect(FWindowActions.back(), &QAction::triggered, FMdiArea, &QMdiArea::tileSubWindows);
    FWindowActions << window->addAction(QStringLiteral("&Tile Vertically"));
    connect(FWindowActions.back(), &QAction::triggered, FMdiArea, &QMdiArea::tileSubWindows);
    FWindowActions << window->addAction(QStringLiteral("&Cascade"));
    connect(FWindowActions.back(), &QAction::triggered, FMdiArea, &QMdiArea::cascadeSubWindows);
    connect(window->addAction(QStringLiteral("&Minimize All")), &QAction::triggered, this, [this] {
        for (QMdiSubWindow *w : FMdiArea->subWindowList())
            w->showMinimized();
    });
    BuildCommands();
    BuildToolbars();

    RegisterMessageWindow(
        this, [this](unsigned m, quintptr w, qintptr l) { HandleMessage(m, w, l); }, true);
    // The version string the welcome dialog shows: the program's own file version.
    if (QCoreApplication::applicationVersion().isEmpty())
        QCoreApplication::setApplicationVersion(GetProgramVersion());
    if (g)
        g->UpdateNewVersionInfo();
    QTimer::singleShot(200, this, [this] { LoadTimerTimer(); });
}

void TfMain::HandleMessage(unsigned Msg, quintptr WParam, qintptr LParam)
{
    Q_UNUSED(WParam);
    Q_UNUSED(LParam);
    switch (Msg) {
    case KV_WM_USER + 10:
        ActivateFirstCamera();
        // The windows of the load that were still shown when it ended are gone.
        TakeBackActivation();
        if (FDigestAfterOpen && !FSavedDigest.isEmpty())
            FSavedDigest = KalvoraFilerEditor()->ProjectDigest();
        FDigestAfterOpen = false;
        break;
    case KvMsg::WakeRenderer: WakeRendering(); break;
    default: HandleCommandMessage(Msg, WParam); break;
    }
}

void TfMain::WakeRendering()
{
    FGLCadencer->SetEnabled(true);
    FCadencerTimer->start();
    FDeactivateTimer->start();
}

bool TfMain::AnimationTimerDrives() const
{
    return TekKvAnimation::AnyDrivesCadencer();
}

bool TfMain::RenderingAwake() const
{
    return FGLCadencer->Enabled() && FCadencerTimer->isActive();
}

void TfMain::SleepRendering()
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    if (!g || !g->StopCadencerOnDeactivate())
        return;
    // The render clock keeps running while an animation plays.
    if (FKalvoraManager && AnyAnimationRunning())
        return;
    FGLCadencer->SetEnabled(false);
    FCadencerTimer->stop();
}

void TfMain::ActivateFirstCamera()
{
    const std::vector<TekKvCamera *> cameras = TekKalvoraManager::GetKvObjectsOf<TekKvCamera>();
    if (cameras.empty())
        return;
    ActivateCamera(cameras.front());
}

void TfMain::LoadTimerTimer()
{
    if (FStartupDone)
        return;
    FStartupDone = true;
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        g->SetIsStartingUp(false);
    CreateDigitizerTools();
    // The 3D view needs the machine's own graphics; over a remote session it
    // crawls or fails, so the user is told and the program goes on.
    if (IsRemoteSession())
        ask(this, QStringLiteral("Kalvora3D is not supported on terminal server or remote desktop!"),
            TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK});
    const QString arg = FArguments.value(0);
    WriteLogLine(QStringLiteral("ParamStr = ") + arg);
    const QString ext = QFileInfo(arg).suffix().toLower();
    if (ext == QLatin1String("kvmod") && QFileInfo::exists(arg)) {
        // A fly-through named after the project starts once it is open.
        const QString flythrough = FArguments.value(1).trimmed();
        if (flythrough.isEmpty())
            OpenProject(arg);
        else
            RunCommand(QStringLiteral("OpenProjectAndFly"), [&] { OpenProjectAndFly(arg, flythrough); });
        return;
    }
    if (ext == QLatin1String("kvrun")) {
        bool opened = false;
        RunCommand(QStringLiteral("RunProjectFile"), [&] { opened = RunProjectFile(arg); });
        if (opened)
            return;
    }
    StartupChoice();
}

void TfMain::StartupChoice()
{
    // A scene-extent move that did not end leaves the path of its project copy.
    TqmRegistry *reg = ProgramRegistry();
    const QString backup = reg ? reg->GetValue(SceneExtentMoveKey(), SceneExtentMoveValueName(), QString()) : QString();
    if (!backup.isEmpty() && QFileInfo::exists(backup)) {
        reg->SetValue(SceneExtentMoveKey(), SceneExtentMoveValueName(), QString());
        switch (ask(this,
                    QStringLiteral("It seems that Kalvora3D has crashed while moving scene extent\r\r"
                                   "A backed up project file has been found: %1\r\r"
                                   "Do you want to recover this project?")
                        .arg(QDir::toNativeSeparators(backup)),
                    TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel})) {
        case TModalResult::mrCancel: return;
        case TModalResult::mrYes: {
            OpenProject(backup);
            TfKalvoraFilerEditor *filer = KalvoraFilerEditor();
            filer->SetFileName(TfKalvoraFilerEditor::UnTempFileName(backup));
            UpdateTitle(filer->FileName());
            if (QFileInfo::exists(backup)) {
                const QFileInfo info(backup);
                const QString old = info.dir().filePath(QStringLiteral("Old_") + info.fileName());
                if (QFileInfo::exists(old))
                    MoveToRecycleBin(old, 0);
                QFile::rename(backup, old);
            }
            return;
        }
        default: break;
        }
    }
    TfWelcome welcome(this);
    welcome.SetRecentFiles(FRecentKvMODFiles.get());
    if (ExecModal(welcome) == QDialog::Accepted) {
        if (welcome.OptionIndex() == 0)
            ShowNewProjectWizard(false);
        else if (welcome.OptionIndex() == 2)
            OpenProject(welcome.FileName());
    } else if (!FKalvora->KvRootObject()) {
        CreateBaseProject(FKalvora.get(), true, true, false, true, true, true);
        FKalvoraManager->RefreshTree();
    }
    EnableDisable(true);
}

bool TfMain::SavePromt()
{
    TekKalvoraEditor *editor = KalvoraEditor();
    if (editor->Editing()) {
        editor->StopSession(editor->EditedObject());
        if (editor->Editing())
            return false;
    }
    // Right after a save there is nothing to ask about.
    if (UnchangedSinceSave())
        return true;
    switch (ask(this, QStringLiteral("Save possible project changes?"), TMsgDlgType::mtConfirmation,
                {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel})) {
    case TModalResult::mrYes: return SaveCurrentProject(false);
    case TModalResult::mrNo:
        if (editor->MustSaveProject()) {
            switch (ask(
                this,
                QStringLiteral("Data has been edited and saved in an edit session since this project has been saved\r"
                               "If the project is not saved the edited objects will not show the recent changes "
                               "the next time this project is opened!\r"
                               "It is recommended that the project is saved now\r\rSave project now?"),
                TMsgDlgType::mtWarning, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel})) {
            case TModalResult::mrYes: return SaveCurrentProject(false);
            case TModalResult::mrNo: return true;
            default: return false;
            }
        }
        return true;
    default: return false;
    }
}

void TfMain::ClearAll()
{
    ClearProject();
    // The memory of the closed project goes back to the system, so that the
    // next one does not come on top of it.
    TrimWorkingSet();
}

void TfMain::ReleaseClosedWindows()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TrimWorkingSet();
}

void TfMain::ClearProject()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A closed project leaves no animation running and no timer behind.
    StopAllAnimations();
    // The profile windows go before the profiles they chart.
    CloseAllProfileWindows();
    FKalvoraManager->DeleteAll();
    KalvoraFilerEditor()->ResetFileName();
    FSavedDigest.clear();
    FDigestAfterOpen = false;
    // The project's sources and datasets go with it.
    if (TekKalvoraSourceManager *sources = KalvoraSourceManager())
        sources->Clear();
    if (TekKalvoraDatasetManager *datasets = KalvoraDatasetManager())
        datasets->Clear();
    UpdateTitle(QString());
    FKalvoraManager->RefreshTree();
    EnableDisable(true);
    QApplication::restoreOverrideCursor();
}

bool TfMain::OpenProject(const QString &AFileName)
{
    // A file that cannot be a project leaves the open one as it was.
    if (!KalvoraFilerEditor()->CheckProjectFile(AFileName))
        return false;
    SetActiveTool(TekKvToolType::ttDefault);
    ClearProject();
    CloseAllViewers();
    // The closed windows go; the memory of the old project is not given back
    // to the system: the new project takes it again at once, and trimming a
    // large project's heap and faulting its pages in again for the load cost
    // most of a second.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The load holds the event loop: the window is drawn without the closed
    // views now, not left as the screen has it until the load ends.
    repaint();
    const bool ok = KalvoraFilerEditor()->Load(AFileName);
    if (TekKalvoraDatasetManager *datasets = KalvoraDatasetManager())
        datasets->AutoCreateWorldFiles();
    PostMessageToMainForm(KV_WM_USER + 10, 0, 0);
    FRecentKvMODFiles->InsertFileName(AFileName);
    UpdateTitle(AFileName);
    storeLastDir(AFileName);
    FKalvoraManager->RefreshTree();
    UpdateVerticalScaleBox();
    // The project as opened is the one saved: closing it unchanged asks
    // nothing (the camera the opening activates counts as opened).
    FSavedDigest = ok ? KalvoraFilerEditor()->ProjectDigest() : QByteArray();
    FDigestAfterOpen = ok;
    TakeBackActivation();
    return ok;
}

void TfMain::TakeBackActivation()
{
    // The open's file dialog and progress windows had the keyboard; with them
    // gone no window of the program is active, and where no window manager
    // gives it back the program stays inactive: its rendering sleeps (as it
    // does when the user turns to another program) and the opened project's
    // view shows its first frame until the next input. The main window takes
    // the activation back.
    if (!isVisible() || isMinimized())
        return;
    if (QWidget *active = QApplication::activeWindow(); active && active->isVisible())
        return;
    activateWindow();
    WakeRendering();
}

bool TfMain::SaveCurrentProject(bool AShowDone)
{
    TfKalvoraFilerEditor *filer = KalvoraFilerEditor();
    bool result = false;
    if (!filer->FileName().isEmpty() && QFileInfo(filer->FileName()).isFile()) {
        result = ::CheckObjectNames() && SaveProjectToFile(AShowDone, filer->FileName());
    } else {
        result = SaveProjectAs(AShowDone);
    }
    UpdateTitle(filer->FileName());
    return result;
}

bool TfMain::SaveProjectAs(bool AShowDone, const QString &AFileName)
{
    QString name = AFileName;
    if (name.isEmpty()) {
        QFileDialog dialog(this, QStringLiteral("Save Kalvora3D Project"), lastDir(), kProjectFilter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("kvmod"));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        name = dialog.selectedFiles().constFirst();
    }
    if (!::CheckObjectNames())
        return false;
    // A new file is a new model, known by a new GUID (only once the save goes on).
    if (TekKalvoraSettings *settings = ProjectSettings())
        settings->GenerateNewModelGUID();
    return SaveProjectToFile(AShowDone, name);
}

bool TfMain::SaveProjectToFile(bool AShowDone, const QString &AFileName)
{
    TfKalvoraFilerEditor *filer = KalvoraFilerEditor();
    const bool ok = filer->Save(AFileName, AShowDone);
    // The document and buffers of the save are gone: their memory goes back
    // to the system.
    TrimWorkingSet();
    UpdateTitle(filer->FileName());
    if (ok) {
        storeLastDir(AFileName);
        FRecentKvMODFiles->InsertFileName(AFileName);
        FSavedDigest = filer->ProjectDigest();
    }
    FKalvoraManager->viewport()->update();
    return ok;
}

bool TfMain::UnchangedSinceSave() const
{
    const TekKalvoraEditor *editor = KalvoraEditor();
    return !FSavedDigest.isEmpty() && !(editor && editor->MustSaveProject())
           && KalvoraFilerEditor()->ProjectDigest() == FSavedDigest;
}

bool TfMain::AskSaveBeforeNew()
{
    // A running edit session asks about its edits first; cancelled, nothing closes.
    TekKalvoraEditor *editor = KalvoraEditor();
    if (editor->Editing()) {
        editor->StopSession(editor->EditedObject());
        if (editor->Editing())
            return false;
    }
    if (UnchangedSinceSave())
        return true;
    switch (ask(this, QStringLiteral("Save current project before creating new project?"), TMsgDlgType::mtConfirmation,
                {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel})) {
    case TModalResult::mrYes: return SaveCurrentProject(false);
    case TModalResult::mrNo:
        return ask(this, QStringLiteral("Unsaved data will be lost!"), TMsgDlgType::mtConfirmation,
                   {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel})
               != TModalResult::mrCancel;
    default: return false;
    }
}

void TfMain::NewProject(bool AAsk)
{
    if (AAsk && !AskSaveBeforeNew())
        return;
    ClearProject();
    for (QMdiSubWindow *w : FMdiArea->subWindowList())
        w->close();
    ReleaseClosedWindows();
    // The new project takes the default extent of new projects.
    CreateBaseProject(FKalvora.get(), true, true, true, true, true, true);
    FKalvoraManager->RefreshTree();
}

void TfMain::ShowNewProjectWizard(bool AAsk)
{
    if (AAsk && !AskSaveBeforeNew())
        return;
    ClearProject();
    for (QMdiSubWindow *w : FMdiArea->subWindowList())
        w->close();
    ReleaseClosedWindows();
    if (FNewProjectWizardForm) {
        TfKalvoraNewProjectWizard *old = NewProjectWizard();
        old->disconnect(this);
        old->CloseWithoutQuestion();
        delete old;
    }
    auto *wizard = new TfKalvoraNewProjectWizard(this);
    FNewProjectWizardForm = wizard;
    wizard->setWindowFlag(Qt::Window);
    connect(wizard, &TfKalvoraNewProjectWizard::WizardClosed, this, [this] {
        PostMessageToMainForm(KV_WM_USER + 9, 0, 0);
        NewProjectWizardClosed();
    });
    // A test's handler that answers the wizard with Rejected has cancelled it.
    if (ShowModeless(*wizard) == QDialog::Rejected && FNewProjectWizardForm == wizard)
        wizard->CloseWithoutQuestion();
}

TfKalvoraNewProjectWizard *TfMain::NewProjectWizard() const
{
    return static_cast<TfKalvoraNewProjectWizard *>(FNewProjectWizardForm.data());
}

void TfMain::NewProjectWizardClosed()
{
    // A wizard cancelled before it built leaves an empty project: the base
    // project takes the default extent of new projects.
    if (!FKalvora->KvRootObject()) {
        CreateBaseProject(FKalvora.get(), true, true, true, true, true, true);
        FKalvoraManager->RefreshTree();
    }
    if (FNewProjectWizardForm)
        FNewProjectWizardForm->deleteLater();
    FNewProjectWizardForm = nullptr;
    EnableDisable(true);
}

void TfMain::UpdateTitle(const QString &AFileName)
{
    setWindowTitle(AFileName.isEmpty() ? QStringLiteral("Kalvora3D")
                                       : QStringLiteral("Kalvora3D - %1").arg(QDir::toNativeSeparators(AFileName)));
}

void TfMain::AddDemoProjects(const QString &APublicDocDir)
{
    if (APublicDocDir.isEmpty() || !QFileInfo(APublicDocDir).isDir())
        return;
    static const char *const demos[] = {"Demo/Demo1.kvmod",
                                        "Demo/Model.kvmod",
                                        "Demo/VoxelModel.kvmod",
                                        "Demo/Layers.kvmod",
                                        "Demo/Objects.kvmod",
                                        "Demo/MEP.kvmod",
                                        "Demo/Logs.kvmod",
                                        "Demo/VectorTheme.kvmod",
                                        "Environmental/GeoProbe.kvmod",
                                        "MtStHelens/MtStHelens.kvmod",
                                        "DemoSurfaceTS/AnimNoProc.kvmod"};
    const QDir docs(APublicDocDir);
    for (const char *demo : demos) {
        const QString file = docs.filePath(QString::fromLatin1(demo));
        if (QFileInfo::exists(file))
            FRecentKvMODFiles->AppendFileName(file);
    }
}

void TfMain::showEvent(QShowEvent *AEvent)
{
    QMainWindow::showEvent(AEvent);
    if (!FShownOnce) {
        FShownOnce = true;
        FSolidLayerWarning = true;
        KeepWindowInsideScreen(this);
    }
}

void TfMain::closeEvent(QCloseEvent *AEvent)
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    if (g)
        g->SetIsShuttingDown(true);
    const bool canClose = SavePromt();
    if (!canClose) {
        if (g)
            g->SetIsShuttingDown(false);
        AEvent->ignore();
        return;
    }
    if (TekKalvoraEditor *editor = KalvoraEditor()) {
        editor->UpdateEditableObjects();
        editor->StopAllSessions();
    }
    if (g) {
        g->LogOnCloseDown();
        g->SetIsShuttingDown(true);
    }
    FGLCadencer->SetEnabled(false);
    AEvent->accept();
    // The program ends with its main window: the tool windows of its own
    // (profile windows and the like, which have no parent) close with it, or
    // the process would stay with them.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != this && w->isWindow() && w->isVisible() && !(w->windowType() == Qt::Popup))
            w->close();
}
