// The main window's commands: the menus, the object manager's commands and
// their state, the window messages, the status bar and its monitors, the
// viewer windows, the run files and the help addresses.
#include "kvMainForm.h"
#include "kvWebServiceDialogs.h"
#include "kvProfilesFromObjects.h"
#include "qmWidgetUtils.h"

#include "ekThemeFacade.h"
#include "kvAbout.h"
#include "kvAddDataWizard.h"
#include "kvAnimation.h"
#include "kvAppDialogs.h"
#include "kvAssociatedObjects.h"
#include "kvAttributeGroup.h"
#include "kvCamera.h"
#include "kvBaseProject.h"
#include "kvSetupModelDataWizard.h"
#include "kvCapabilities.h"
#include "kvCommandReasons.h"
#include "kvSceneInterfaces.h"
#include "kvClassRegistry.h"
#include "kvDatasetManager.h"
#include "kvCylinderStacks.h"
#include "kvDataset.h"
#include "kvGrid3D.h"
#include "kvLogs.h"
#include "kvMap.h"
#include "kvODVModels.h"
#include "kvSurface.h"
#include "kvSurfaceEditor.h"
#include "kvTDVModels.h"
#include "kvWellsEditor.h"
#include "kvXYZPoints.h"
#include "kvXYZPointsPropertyForm.h"
#include "kvCameraServices.h"
#include "kvDigitizerForms.h"
#include "kvEditor.h"
#include "kvErrors.h"
#include "kvFenceImport.h"
#include "kvFenceProfile.h"
#include "kvFenceProfileGenerator.h"
#include "kvFenceProfilesEditor.h"
#include "kvFenceProfilesExportEditor.h"
#include "kvFreeformLayer.h"
#include "kvInterpolateObjectsEditor.h"
#include "kvInterpolationSources.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManagerMenus.h"
#include "kvKalvoraManagerObjects.h"
#include "kvKalvoraManagerTree.h"
#include "kvKalvoraSettings.h"
#include "kvKalvoraTools.h"
#include "kvKalvoraViewer.h"
#include "kvMessages.h"
#include "kvMonitors.h"
#include "kvObjectManagerIO.h"
#include "kvProgramUrls.h"
#include "kvProjectSettingsDialog.h"
#include "kvPseudoWell.h"
#include "kvSimInterfaces.h"
#include "kvSource.h"
#include "kvStatusPanels.h"
#include "kvSurface.h"
#include "kvThreads.h"
#include "kvToolCommands.h"
#include "kvViewerForm.h"
#include "kvXmlNode.h"
#include "qmGrid.h"
#include "qmUtils.h"
#include "scene/kvGLCadencer.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTextStream>
#include <QTimer>
#include <QToolBar>

#include <osg/Matrixd>
#include <osg/Vec3d>
#include <osg/Vec4d>

#include <algorithm>
#include <cmath>

namespace {

// A scene object that the message's first parameter names, when it still
// exists (a message may arrive after its object was deleted).
template <typename T> T *LiveObject(quintptr AParam)
{
    if (!AParam)
        return nullptr;
    // The address is only compared with those of the objects that exist now and not dereferenced
    // before it is found. A pointer in a late message therefore gives null instead of touching a
    // deleted object, and so does an object of a class other than T.
    for (T *o : TekKalvoraManager::GetKvObjectsOf<T>())
        if (quintptr(o) == AParam)
            return o;
    return nullptr;
}

TekKvToolType ActiveToolType()
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    return g ? g->ActiveToolType() : TekKvToolType::ttNone;
}

} // namespace

// ---- commands ----------------------------------------------------------------------

void TfMain::RunCommand(const QString &AName, const std::function<void()> &AWork)
{
    // Commands run inside Qt slots, and Qt does not support exceptions that leave a slot, so they
    // are stopped, logged and shown here. Whatever AWork had still to do after the throwing call,
    // often a closing EnableDisable, is skipped.
    try {
        AWork();
    } catch (const std::exception &e) {
        const QString text = QString::fromUtf8(e.what());
        WriteLogLine(QStringLiteral("Error in command %1: %2").arg(AName, text));
        MessageDlgOwnerCentered(this, text, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    } catch (...) {
        WriteLogLine(QStringLiteral("Error in command %1: unknown error").arg(AName));
        MessageDlgOwnerCentered(this, QStringLiteral("Unknown error"), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
}

QAction *TfMain::AddAction(QMenu *AMenu, const QString &AName, const QString &ACaption, std::function<void()> AWork)
{
    auto *a = new QAction(ACaption, this);
    a->setObjectName(AName);
    // The map is the lookup by name for Action(). A second action of the same name takes over the
    // entry. With a null menu the action is reachable through this map only, until the caller puts
    // it somewhere.
    FActions[AName] = a;
    if (AMenu)
        AMenu->addAction(a);
    // The lambda holds its own copies of the name and the work, since both parameters are gone by
    // the time the action is triggered.
    if (AWork)
        connect(a, &QAction::triggered, this, [this, AName, work = std::move(AWork)] { RunCommand(AName, work); });
    return a;
}

QAction *TfMain::Action(const QString &AName) const
{
    // The main window's own actions come first, then those of the object manager's menus, so
    // callers need not know where a command lives. The result is null for an unknown name, and
    // before the manager has its menus.
    const auto it = FActions.find(AName);
    if (it != FActions.end())
        return it->second;
    if (FKalvoraManager && FKalvoraManager->Menus())
        return FKalvoraManager->Menus()->Action(AName);
    return nullptr;
}

QString TfMain::UnavailableReason(const QString &AName) const
{
    // An empty text means that the command is not listed as lacking anything. Otherwise the needs
    // stored by BindCommand are turned into a reason.
    const auto it = FUnavailable.find(AName);
    return it == FUnavailable.end() ? QString() : KvCapabilities().Reason(it->second);
}

bool TfMain::BindCommand(const QString &AName, const QStringList &ANeeds)
{
    // True means that all needs are met, and callers connect the command's work only then. Unmet
    // needs are remembered in FUnavailable, because ApplyManagerRules has to disable these
    // commands again after each update of the menus.
    KvBindCommand(Action(AName), ANeeds);
    if (KvCapabilities().Missing(ANeeds).isEmpty()) {
        FUnavailable.erase(AName);
        return true;
    }
    FUnavailable[AName] = ANeeds;
    return false;
}

// Expects the object manager with its menus, the MDI area and the status panels up to index 5 to
// exist already. ConnectManagerCommands has to run before anything shows the menus, as the
// manager's actions get their work there.
void TfMain::BuildCommands()
{
    InstallToolViewerServices();
    InstallDigitizerDialogs();
    LoadHelpIds(QCoreApplication::applicationDirPath());
    // F1 on any window of the program opens the page of its form.
    InstallHelpKey(this, [this](int AHelpContext) { HelpHookWiki(AHelpContext); });

    // "Manager": the object manager's commands.
    FManagerMenu = new QMenu(QStringLiteral("Manager"), this);
    // The menu goes in front of the second one. With fewer than two menus value(1) is null, and
    // insertMenu then appends it.
    menuBar()->insertMenu(menuBar()->actions().value(1), FManagerMenu);
    TekKalvoraManagerMenus *menus = FKalvoraManager->Menus();
    // The data wizards and the two managers head the menu ("Add Portal Data
    // Wizard..." joins them below the Add Data wizard when it is made).
    for (const char *name : {"aKvObjectsAddDataWizard", "aKvObjectsSetupModelDataWizard"})
        FManagerMenu->addAction(menus->Action(QString::fromLatin1(name)));
    FManagerMenu->addSeparator();
    for (const char *name : {"aFileDatasetManager", "aFileSourceManager"})
        FManagerMenu->addAction(menus->Action(QString::fromLatin1(name)));
    FManagerMenu->addSeparator();
    QMenu *newObject = FManagerMenu->addMenu(QStringLiteral("New Object"));
    // The same QAction objects stand in both menus, so their state and handlers are shared with
    // the manager's popup and need no second connection.
    for (QAction *a : menus->pumAddNewObject()->actions())
        newObject->addAction(a);
    for (const char *name : {"aManagerObjectProperties", "aManagerObjectDelete", "aManagerObjectClone",
                             "aManagerObjectMoveUp", "aManagerObjectMoveDown", "aManagerObjectExport",
                             "aManagerObjectImport", "aManagerRefreshAll", "aManagerStopAllEditSessions"})
        FManagerMenu->addAction(menus->Action(QString::fromLatin1(name)));
    ConnectManagerCommands();

    // "Tools": the mouse tools, their two settings dialogs and the info tool.
    QMenu *tools = menuBar()->addMenu(QStringLiteral("Tools"));
    FToolGroup = new QActionGroup(this);
    // Exclusive: checking one tool unchecks the previous one. EnableDisable depends on this to
    // clear the visible buttons.
    FToolGroup->setExclusive(true);
    QList<QAction *> toolActions;
    for (const TKvToolCommand &c : ToolCommands()) {
        const TekKvToolType type = c.Type;
        // No menu is given here because the order in "Tools" differs from the table: the actions
        // are collected first and the info tool is moved behind the settings.
        QAction *a = AddAction(nullptr, QString::fromLatin1(c.Name), QString::fromLatin1(c.Caption),
                               [type] { SetActiveTool(type); });
        a->setCheckable(true);
        a->setToolTip(QString::fromLatin1(c.Hint));
        FToolGroup->addAction(a);
        // The action for "no tool" stays in the exclusive group but out of sight. Checking it is
        // the way to show no visible tool as checked.
        if (type == TekKvToolType::ttNone)
            a->setVisible(false);
        else
            toolActions << a;
    }
    QAction *info = Action(QStringLiteral("aToolInfo"));
    toolActions.removeAll(info);
    tools->addActions(toolActions);
    tools->addSeparator();
    AddAction(tools, QStringLiteral("aToolDigitizerSettings"), QStringLiteral("Digitizer Tool Settings"), [] {
        // The shared tools are made here if need be, so that the editor can also be opened before
        // a digitizing tool was used.
        CreateDigitizerTools();
        SharedDigitizerTool(TekKvToolType::ttDigitizer)->ShowEditor();
    });
    QAction *measureSettings =
        AddAction(tools, QStringLiteral("aToolMeasureSettings"), QStringLiteral("Measure Tool Settings"), [] {
            CreateDigitizerTools();
            SharedDigitizerTool(TekKvToolType::ttMeasure)->ShowEditor();
        });
    measureSettings->setToolTip(QStringLiteral("Measure tool settings"));
    tools->addSeparator();
    tools->addAction(info);
    // On the tools bar; the camera reset is the button beside the flight buttons.
    AddAction(nullptr, QStringLiteral("aToolDigitizerClear"), QStringLiteral("Clear Digitized Points..."), [] {
        SharedDigiCoords().Clear();
    })->setToolTip(QStringLiteral("Clear digitized points"));
    AddAction(nullptr, QStringLiteral("aPanic"), QStringLiteral("Reset camera position"), [this] { bPanicClick(); });

    // "Utilities": the monitors (also on the status bar's shortcut menu),
    // after the editors the toolbox commands put there.
    QMenu *utils = nullptr;
    // The menu is recognised by its caption. If that text changes in one place only, a second
    // "Utilities" menu appears.
    for (QAction *m : menuBar()->actions())
        if (m->menu() && m->text() == QLatin1String("Utilities"))
            utils = m->menu();
    if (!utils)
        utils = menuBar()->addMenu(QStringLiteral("Utilities"));
    else
        utils->addSeparator();
    AddAction(utils, QStringLiteral("aUtilsMemoryMonitor"), QStringLiteral("Memory Monitor..."),
              [this] { ShowMemoryMonitor(); });
    AddAction(utils, QStringLiteral("aUtilsPerformanceMonitor"), QStringLiteral("3D Performance Monitor..."),
              [this] { ShowPerformanceMonitor(); });
    auto *pumStatusBar = new QMenu(this);
    pumStatusBar->addAction(Action(QStringLiteral("aUtilsMemoryMonitor")));
    pumStatusBar->addAction(Action(QStringLiteral("aUtilsPerformanceMonitor")));
    statusBar()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(statusBar(), &QWidget::customContextMenuRequested, this,
            [this, pumStatusBar](const QPoint &p) { pumStatusBar->popup(statusBar()->mapToGlobal(p)); });
    FStatusPanels[0]->installEventFilter(this);
    FStatusPanels[1]->installEventFilter(this);
    // Every dialog of the program opens inside the screen, whatever its size
    // and wherever its owner stands.
    qApp->installEventFilter(this);

    // "Viewer": the menu of the active viewer window.
    FViewerMenu = menuBar()->addMenu(QStringLiteral("Viewer"));
    // Hidden until a viewer window becomes the active one.
    FViewerMenu->menuAction()->setVisible(false);
    connect(FMdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *w) {
        // The menu borrows the actions of the viewer's own menu. clear() takes them out again but
        // deletes only actions that the menu itself owns.
        FViewerMenu->clear();
        // When the last window closes, or the active one is another kind of window, the cast gives
        // null and the menu is hidden.
        auto *viewer = qobject_cast<TfViewer *>(w);
        FViewerMenu->menuAction()->setVisible(viewer != nullptr);
        if (viewer)
            for (QAction *a : viewer->ViewerMenu()->actions())
                FViewerMenu->addAction(a);
        EnableDisable(false);
    });

    // "Help".
    QMenu *help = menuBar()->addMenu(QStringLiteral("Help"));
    AddAction(help, QStringLiteral("aHelpDesktop"), QStringLiteral("Kalvora3D Wiki Help..."),
              [this] { HelpHookWiki(1); });
    AddAction(help, QStringLiteral("aHelpHomepage"), QStringLiteral("Kalvora3D Home Page (%1)").arg(HomePageAddress()),
              [] { OpenWebAddress(HomePageAddress()); });
    AddAction(help, QStringLiteral("aHelpAbout"), QStringLiteral("About Kalvora3D Editor..."), [this] {
        TfKalvoraAbout about(this);
        ExecModal(about);
    });

    // Status: the one-second timer and the thread counter.
    FStatusTimer = new QTimer(this);
    FStatusTimer->setInterval(1000);
    connect(FStatusTimer, &QTimer::timeout, this, &TfMain::StatusTimerTimer);
    FStatusTimer->start();
    if (TekKalvoraThreadManager *threads = KalvoraThreadManager())
        threads->OnCountChange = [this](TekKalvoraThreadManager *) {
            // Widgets may be changed in the main thread only, and the count can change in another
            // one. The queued call moves the work to this window's thread, and Qt drops it if the
            // window has been destroyed meanwhile.
            QMetaObject::invokeMethod(
                this, [this] { ThreadCountChanged(); }, Qt::QueuedConnection);
        };
    ThreadCountChanged();

    // The tool and its button are set separately, so that both agree from the start.
    SetActiveTool(TekKvToolType::ttDefault);
    CheckToolAction(TekKvToolType::ttDefault);
}

namespace {

// The ground under a place: the project's terrain model there, else none.
bool TerrainElevationAt(double AEasting, double ANorthing, double &AElevation)
{
    const TekKalvoraSettings *p = ProjectSettings();
    if (!p || p->TerrainModelName().isEmpty())
        return false;
    // The name need not be unique: if one surface of that name has no elevation at the place, the
    // next one is tried. AElevation is meaningful only when the result is true.
    for (TekKvSurface *terrain : TekKalvoraManager::GetKvObjectsOf<TekKvSurface>())
        if (terrain->DisplayName() == p->TerrainModelName() && terrain->ElevationAt(AEasting, ANorthing, AElevation))
            return true;
    return false;
}

// The height above the highest of the stacks' tops and the ground at a place
// from which the camera sees stacks there: half their detail distance, so
// that looking level or down the ground in view begins well within the
// distance their indicators are drawn at.
double StacksViewHeight(const TekKvCylinderStacks *AStacks)
{
    // The smaller of the two distances counts, with 1 as the lowest result. LayersDist 1000 and
    // MaxDist 600 give 300; two zeros give 1.
    return std::max(1.0, std::min(AStacks->LayersDist, AStacks->MaxDist) / 2);
}

// The highest stack top of the stacks.
double HighestStackTop(const TekKvCylinderStacks *AStacks)
{
    // Without stacks the result is -1e300, so callers test StackCount() first.
    double top = -1e300;
    for (int i = 0; i < AStacks->StackCount(); ++i)
        top = std::max(top, AStacks->Stacks(i)->Elevation());
    return top;
}

// Whether a stack of AStacks shows in the view as it stands: within the
// distance its indicator is drawn at, in front of the camera, and its top or
// foot inside the picture.
bool StacksShowInView(const TekKvCylinderStacks *AStacks, const TekKalvoraViewer *AViewer, TekKvCamera *ACamera)
{
    const TekKalvoraSettings *p = ProjectSettings();
    if (!p)
        return false;
    // OSG multiplies row vectors from the left, so the view matrix comes first and the projection
    // second.
    const osg::Matrixd toClip = AViewer->ViewMatrix() * AViewer->ProjectionMatrix();
    auto inside = [&toClip](const osg::Vec3d &AScene) {
        const osg::Vec4d c = osg::Vec4d(AScene, 1.0) * toClip;
        // The test is made in clip space without a division. w > 0 rejects points behind the
        // camera, where dividing would mirror them into the picture, and |x| <= w means the same
        // as a normalised coordinate from -1 to 1. With x = 3 and w = 4 the point is inside, at
        // 0.75.
        return c.w() > 0 && std::fabs(c.x()) <= c.w() && std::fabs(c.y()) <= c.w() && c.z() >= -c.w() && c.z() <= c.w();
    };
    // The larger distance is the limit here, whereas StacksViewHeight uses the smaller one. The
    // distance is measured in the plane, without the camera's height, and a stack exactly at the
    // limit counts as out of range.
    const double range = std::max(AStacks->MaxDist, AStacks->LayersDist);
    for (int i = 0; i < AStacks->StackCount(); ++i) {
        const TekKvCylinderStack *s = AStacks->Stacks(i);
        if (!s->Visible()
            || std::hypot(s->Easting() - ACamera->Easting(), s->Northing() - ACamera->Northing()) >= range)
            continue;
        const osg::Vec3d top = s->StackScenePosition();
        // The foot lies below the top along the stack's axis, by its depth times its scale factor,
        // so an inclined stack is followed correctly.
        if (inside(top) || inside(top - s->AxisUp() * (s->Depth() * s->IncScale())))
            return true;
    }
    return false;
}

// New stacks (wells) of which none shows from the active camera (beyond the
// distance their indicators are drawn at, or out of the picture) are not
// seen where they were added: the camera goes to show them, from above their
// middle, south of it, looking north and down, higher than the wells and the
// terrain there (they may lie under it; the terrain shows them through).
void ShowStacksBeyondTheCamera(const std::vector<TekKvCylinderStacks *> &AStacks)
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    TekKalvoraViewer *viewer = g ? g->KalvoraViewer() : nullptr;
    TekKvCamera *camera = viewer ? viewer->KvCamera() : nullptr;
    // Without an active viewer there is no picture to judge, and the new objects simply stay where
    // they are.
    if (!camera)
        return;
    // Sets that already show are passed over. The first one that does not show moves the camera
    // and ends the loop, so that a later set cannot pull the camera away again.
    for (TekKvCylinderStacks *stacks : AStacks) {
        if (!stacks || stacks->StackCount() == 0)
            continue;
        if (StacksShowInView(stacks, viewer, camera))
            continue;
        double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
        for (int i = 0; i < stacks->StackCount(); ++i) {
            const TekKvCylinderStack *s = stacks->Stacks(i);
            minX = std::min(minX, s->Easting());
            maxX = std::max(maxX, s->Easting());
            minY = std::min(minY, s->Northing());
            maxY = std::max(maxY, s->Northing());
        }
        // The middle of the bounding box is used, not the mean of the positions, so a dense
        // cluster on one side does not draw the view towards it.
        const double x = (minX + maxX) / 2, y = (minY + maxY) / 2;
        double ground = HighestStackTop(stacks), z = 0;
        if (TerrainElevationAt(x, y, z))
            ground = std::max(ground, z);
        // With LayersDist 1000 and a highest point of 80 the camera goes to a height of 1080 and,
        // two lines down, to a place 500 south of the middle.
        const double height = ground + stacks->LayersDist;
        camera->SetCompasAngle(0);
        camera->SetVerticalAngle(-75);
        camera->GoToTarget(x, y - stacks->LayersDist / 2, height);
        return;
    }
}

} // namespace

void TfMain::ConnectManagerCommands()
{
    TekKalvoraManagerMenus *menus = FKalvoraManager->Menus();
    TekKalvoraManagerTree *tree = FKalvoraManager;
    // Connects a handler to an action of the manager's menus by name, with the same error handling
    // as AddAction. It does not look at capabilities: a command that may lack something has to
    // pass BindCommand first. Each call adds a further connection, so calling it twice for a name
    // would run both handlers.
    auto on = [this, menus](const char *AName, std::function<void()> AWork) {
        const QString name = QString::fromLatin1(AName);
        connect(menus->Action(name), &QAction::triggered, this,
                [this, name, work = std::move(AWork)] { RunCommand(name, work); });
    };
    // The Add Data wizard: the selected plain group, else the objects root,
    // is the default parent of the new objects.
    on("aKvObjectsAddDataWizard", [this, tree] {
        TekKvObject *parent = tree->SelectedKvObject();
        // The class name is compared exactly: a selected surface or profile is not used as parent,
        // although it derives from TekKvObject.
        if (!parent || parent->ClassName() != QLatin1String("TekKvObject")) {
            TekKalvora *scene = TekKalvoraManager::Scene();
            parent = scene ? scene->KvRootObject() : nullptr;
        }
        // This snapshot is compared with the list after the wizard to find out what it added. It
        // is taken before the wizard is made, since what appears afterwards counts as new.
        const std::vector<TekKvCylinderStacks *> before = TekKalvoraManager::GetKvObjectsOf<TekKvCylinderStacks>();
        TfKalvoraAddDataWizard wizard(this);
        wizard.SetParentObject(parent);
        if (ExecModal(wizard) == QDialog::Accepted) {
            FKalvoraManager->UpdateProfiles();
            std::vector<TekKvCylinderStacks *> added;
            for (TekKvCylinderStacks *s : TekKalvoraManager::GetKvObjectsOf<TekKvCylinderStacks>())
                if (std::find(before.begin(), before.end(), s) == before.end())
                    added.push_back(s);
            ShowStacksBeyondTheCamera(added);
        }
        EnableDisable(true);
    });
    // The Setup Model Data wizard: after OK the tree is rebuilt and the
    // profile windows redrawn.
    KvCapabilities().Provide(QString::fromLatin1(kvcap::DataWizards));
    on("aKvObjectsSetupModelDataWizard", [this] {
        TfKalvoraSetupModelDataWizard wizard(this);
        if (ExecModal(wizard) == QDialog::Accepted) {
            FKalvoraManager->RefreshTree();
            FKalvoraManager->UpdateProfiles();
        }
        EnableDisable(true);
    });
    on("aManagerObjectDelete", [this, tree] {
        // Several selected nodes take the routine for many objects. One or none goes to the
        // routine for a single object.
        if (tree->SelectedNodes().size() > 1)
            DeleteSelectedObjects(tree);
        else
            DeleteSelectedObject(tree);
        EnableDisable(true);
    });
    on("aManagerObjectClone", [this, tree] {
        TekKvObject *s = tree->SelectedKvObject();
        if (!s)
            return;
        // The user names the copy.
        TekKvObject *copy = tree->CloneObject(s, QString());
        // No copy means that nothing was made, and only the refresh below is done. Cameras and
        // light sources are also held in the list of map objects, which does not follow from
        // RefreshTree and is rebuilt separately.
        if (copy) {
            if (copy->OwnObjectType() == TekKvObjectType::otCamera
                || copy->OwnObjectType() == TekKvObjectType::otLightSource)
                tree->UpdateMapObjectsList();
        }
        tree->RefreshTree();
        EnableDisable(true);
    });
    for (const auto &[name, hint] : {std::pair{"aManagerStartEditSession", "Start edit session"},
                                     std::pair{"aManagerStopEditSession", "Stop edit session"},
                                     std::pair{"aManagerStopAllEditSessions", "Stop all edit sessions"}})
        if (QAction *a = menus->Action(QString::fromLatin1(name)))
            a->setToolTip(QString::fromLatin1(hint));
    on("aManagerStopAllEditSessions", [this] {
        KalvoraEditor()->StopAllSessions();
        EnableDisable(true);
    });
    on("aManagerStartEditSession", [this, tree] {
        if (TekKvObject *s = tree->SelectedKvObject())
            StartEditSession(s);
        EnableDisable(true);
    });
    on("aManagerStopEditSession", [this, tree] {
        if (TekKvObject *s = tree->SelectedKvObject())
            KalvoraEditor()->StopSession(s);
        EnableDisable(true);
    });
    on("aManagerActivateCamera", [this, tree] {
        if (auto *camera = dynamic_cast<TekKvCamera *>(tree->SelectedKvObject()))
            ActivateCamera(camera);
    });
    on("aManagerObjectZoomCamera", [tree] {
        TekKvObject *s = tree->SelectedKvObject();
        TekKalvoraGlobal *g = KalvoraGlobal();
        TekKalvoraViewer *viewer = g ? g->KalvoraViewer() : nullptr;
        TekKvCamera *camera = viewer ? viewer->KvCamera() : nullptr;
        if (!s || !camera)
            return;
        // An object with a filled extent is approached at its middle, for example at X 125 for
        // MinX 100 and width 50. Others are approached at their own position.
        const TqmExtent *extent = s->ExtentObject();
        const bool byExtent = extent && extent->Populated2D();
        const double x = byExtent ? extent->MinX() + extent->Width() / 2 : s->Easting();
        const double y = byExtent ? extent->MinY() + extent->Height() / 2 : s->Northing();
        // The camera goes nowhere outside the fly extent: say why, not nothing.
        if (const TekKalvoraSettings *p = ProjectSettings(); p && p->UseFlyExtent()) {
            const TqmExtent &fly = p->FlyExtent();
            // A position exactly on the border still counts as inside.
            if (x < fly.MinX() || x > fly.MaxX() || y < fly.MinY() || y > fly.MaxY()) {
                AskUser(QStringLiteral("\"%1\" lies outside the scene extent (X %2 - %3, Y %4 - %5): the camera "
                                       "cannot go there.\r")
                                .arg(s->DisplayName())
                                .arg(p->SceneExtent().MinX(), 0, 'f', 0)
                                .arg(p->SceneExtent().MaxX(), 0, 'f', 0)
                                .arg(p->SceneExtent().MinY(), 0, 'f', 0)
                                .arg(p->SceneExtent().MaxY(), 0, 'f', 0)
                            + SceneExtentMoveAdvice(),
                        TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
                return;
            }
        }
        // Stacks show only within their visible distances of the camera:
        // from higher above them and the ground there than half their detail
        // distance the ground in view begins beyond them, so the camera comes
        // down to that height.
        auto *stacks = dynamic_cast<TekKvCylinderStacks *>(s);
        if (!stacks || stacks->StackCount() == 0) {
            // For objects with an extent the camera keeps its height and moves sideways only. For
            // the others it goes to the object's own elevation.
            camera->GoToTarget(x, y, byExtent ? camera->Elevation() : s->Elevation());
            return;
        }
        // The higher of the stack tops and the terrain is the base, so that wells lying deep under
        // the ground do not draw the camera below the surface.
        double base = HighestStackTop(stacks), ground = 0;
        if (TerrainElevationAt(x, y, ground))
            base = std::max(base, ground);
        // The minimum means that the camera may come down but is not raised. With base 40 and a
        // view height of 300 a camera at 1000 drops to 340, and one at 200 stays at 200. The test
        // that follows judges the place reached here, so it has to come after the move.
        camera->GoToTarget(x, y, std::min(camera->Elevation(), base + StacksViewHeight(stacks)));
        // Stacks deep under the terrain, or a camera that looks up or level,
        // leave them below the picture: the camera looks down on them.
        if (!StacksShowInView(stacks, viewer, camera))
            camera->SetVerticalAngle(-75);
    });
    on("aManagerObjectExport", [tree] { TekKalvoraManagerIO::ExportObject(*tree); });
    on("aManagerObjectImport", [tree] { TekKalvoraManagerIO::ImportObject(*tree); });
    on("aManagerAssociatedObjectColor", [this, tree] {
        if (TekKvObject *s = tree->SelectedKvObject())
            ShowAssociatedColorEditor(s, true, true);
        EnableDisable(true);
    });
    on("aManagerInterpolateXYZ", [this, menus] {
        // The three point set types are named one by one, so a new type of point set must be added
        // here to reach the dialog.
        std::vector<TekKvObject *> points = menus->SelectedOfClass([](TekKvObject *AObject) {
            const TekKvObjectType t = AObject->OwnObjectType();
            return t == TekKvObjectType::otXYZPoints || t == TekKvObjectType::otXYZPointsChem5
                   || t == TekKvObjectType::otXYZPointsVectorTheme;
        });
        // Each point set found is put first: the dialog lists and runs them
        // from the lowest in the tree up.
        const auto row = [](const TekKvObject *AObject) {
            // A node without a parent, or an object without a node, gets -1 and ends up last in
            // the descending sort.
            const TekKvNode *n = AObject->TreeNode();
            return n && n->Parent() ? n->Index() : -1;
        };
        // Sorts by the index within the parent, highest first: rows 2, 5, 3 become 5, 3, 2. Sets
        // from different groups can have equal indexes; the stable sort keeps these in the order
        // of the selection.
        std::stable_sort(points.begin(), points.end(),
                         [&row](const TekKvObject *A, const TekKvObject *B) { return row(A) > row(B); });
        ShowInterpolateObjectsEditor(points, this);
        EnableDisable(true);
    });
    // Line profiles along the models of the selected 1D and 2D model objects.
    on("aManagerProfilesFromObject", [this, menus] {
        // Only these two object types are passed on; others in the selection are left out without
        // a message.
        const std::vector<TekKvObject *> objects = menus->SelectedOfClass([](TekKvObject *AObject) {
            const TekKvObjectType t = AObject->OwnObjectType();
            return t == TekKvObjectType::otCylStacksODV || t == TekKvObjectType::otTDV;
        });
        CreateProfilesFromObjects(objects);
        EnableDisable(true);
    });
    // The interpolation wizard of the selected object.
    on("aManagerInterpolate", [this, tree] {
        // The cast-like lookup gives null for an object that is no interpolation source, and the
        // command then does nothing but refresh the states.
        if (IekKvInterpolation *source = InterpolationSourceOf(tree->SelectedKvObject()))
            source->InterpShowWizard();
        EnableDisable(true);
    });
    on("aFileGeneralSettings", [] {
        if (TekKalvoraGlobal *g = KalvoraGlobal())
            g->ShowEditor();
    });
    on("aFileVerticalScale", [] {
        if (TekKalvoraSettings *settings = ProjectSettings())
            settings->ShowEditorVScale();
    });
    // New objects: the class the action names, under the selected object.
    for (QAction *a : menus->pumAddNewObject()->actions()) {
        // An entry with a submenu stands for its children, which are handled in its place. One
        // level is opened, so classes in a deeper submenu would get no handler.
        QList<QAction *> all{a};
        if (a->menu())
            all = a->menu()->actions();
        for (QAction *item : all) {
            // The action's data holds the class name to create. Entries without one, such as
            // separators, are not creation commands.
            const QString cls = item->data().toString();
            if (cls.isEmpty() || item->isSeparator())
                continue;
            // A class that this program lacks keeps its menu item, disabled and with the reason,
            // and gets no handler.
            if (!BindCommand(item->objectName(), {TekKvCapabilities::ClassKey(cls)}))
                continue;
            // The class and the object name are copied into the lambda, because the loop's
            // variables do not live until the click.
            connect(item, &QAction::triggered, this, [this, cls, name = item->objectName()] {
                RunCommand(name, [this, cls] {
                    // A new solid layer shows its walls at the fences before its editor opens.
                    CreateNewObject(FKalvoraManager, cls, [](TekKvObject *AObject) {
                        if (auto *layer = dynamic_cast<TekKvFreeformLayer *>(AObject))
                            layer->UpdateMeshObjectsFromFences();
                    });
                    EnableDisable(true);
                });
            });
        }
    }
    // "New Map" (maps popup): a map under the root "Maps".
    if (BindCommand(QStringLiteral("aKvObjectsNewMap"), {TekKvCapabilities::ClassKey(QStringLiteral("TekKvMap"))}))
        on("aKvObjectsNewMap", [this] {
            CreateNewObject(FKalvoraManager, QStringLiteral("TekKvMap"));
            EnableDisable(true);
        });
    // The settings of the selected profiles (or the profiles of the selected
    // group) in one dialog, then the property form of the selected point sets
    // and then that of the selected surfaces, each in multi-edit mode: a
    // selection of several kinds gets one form per kind, in that order.
    on("aManagerProfilesEditor", [this, menus] {
        // Inserting at the front reverses the order that SelectedOfClass returns: A, B, C reach
        // the editor as C, B, A. The static_cast is valid because the filter let only objects of
        // that class through. The two lists below are built in the same way.
        std::vector<TekKvFenceProfile *> profiles;
        for (TekKvObject *o : menus->SelectedOfClass(
                 [](TekKvObject *AObject) { return dynamic_cast<TekKvFenceProfile *>(AObject) != nullptr; }))
            profiles.insert(profiles.begin(), static_cast<TekKvFenceProfile *>(o));
        // Each dialog is modal and is closed before the next kind is looked up. The selection is
        // read anew for each kind, so the later lists see what the earlier dialog left behind.
        if (!profiles.empty()) {
            TfKvFenceProfilesEditor editor(this);
            editor.SetProfiles(profiles);
            ExecModal(editor);
        }
        std::vector<TekKvXYZPoints *> sets;
        for (TekKvObject *o : menus->SelectedOfClass(
                 [](TekKvObject *AObject) { return dynamic_cast<TekKvXYZPoints *>(AObject) != nullptr; }))
            sets.insert(sets.begin(), static_cast<TekKvXYZPoints *>(o));
        if (!sets.empty()) {
            TfKvXYZPointsEditor editor(this, true);
            editor.SetKvXYZPointsList(sets);
            ExecModal(editor);
        }
        std::vector<TekKvSurface *> surfaces;
        for (TekKvObject *o : menus->SelectedOfClass(
                 [](TekKvObject *AObject) { return dynamic_cast<TekKvSurface *>(AObject) != nullptr; }))
            surfaces.insert(surfaces.begin(), static_cast<TekKvSurface *>(o));
        if (!surfaces.empty()) {
            TfKvSurfacesMultiEditor editor(this, surfaces);
            ExecModal(editor);
        }
        EnableDisable(true);
    });
    // Profiles and regions from map files, into a new group under the selection.
    on("aManagerProfilesImport", [this, tree] {
        // The flag chooses what the map file's lines become: false makes profiles, true, as in the
        // next command, makes regions.
        ImportFences(tree->SelectedKvObject(), false);
        EnableDisable(true);
    });
    on("aManagerRegionsImport", [this, tree] {
        ImportFences(tree->SelectedKvObject(), true);
        EnableDisable(true);
    });
    // A group of parallel profiles under the selection.
    on("aManagerProfilesGenerate", [this, tree] {
        TfKvFenceProfileGenerator generator(this);
        // The group is made under the selected object, so the parent has to be set before the
        // dialog runs.
        generator.SetParentObject(tree->SelectedKvObject());
        ExecModal(generator);
        EnableDisable(true);
    });
    on("aManagerDatasetClone", [this, tree] {
        CloneDatasetAndObject(tree->SelectedKvObject());
        EnableDisable(true);
    });

    // Commands whose work lives in parts of the suite not in this program.
    const std::pair<const char *, const char *> later[] = {
        {"aKvObjectsSetupModelDataWizard", kvcap::DataWizards},
        {"aManagerSimulate3DGrid", kvcap::Simulation},
        {"aManagerAnimStart", kvcap::Animations},
        {"aManagerAnimPause", kvcap::Animations},
        {"aManagerAnimStop", kvcap::Animations},
        {"aManagerAnimStopAll", kvcap::Animations},
    };
    // Binding here settles whether the commands are available, not what they do. The model data
    // wizard has its handler and its capability from further up; the animation and simulation
    // commands are bound a second time below, where the answer decides if a handler is connected.
    for (const auto &[name, need] : later)
        BindCommand(QString::fromLatin1(name), {QString::fromLatin1(need)});
    // "Export Profiles...": the selected profiles (all profiles of a selected
    // group), the objects with a colour scale and the maps, in the export dialog.
    if (BindCommand(QStringLiteral("aManagerProfilesExport"), {QString::fromLatin1(kvcap::ProfileTools)}))
        on("aManagerProfilesExport", [this, tree] {
            // A profile can be reached twice, through its own node and through a selected group
            // above it. The searches with std::find keep the first mention only, so the dialog
            // gets each profile once and in the order of the selection.
            std::vector<TekKvFenceProfile *> profiles;
            for (TekKvNode *node : tree->SelectedNodes()) {
                TekKvObject *o = node->KvObject();
                if (!o)
                    continue;
                if (auto *p = dynamic_cast<TekKvFenceProfile *>(o)) {
                    if (std::find(profiles.begin(), profiles.end(), p) == profiles.end())
                        profiles.push_back(p);
                    continue;
                }
                for (TekKvFenceProfile *p : TekKalvoraManager::GetKvObjectsOf<TekKvFenceProfile>(o))
                    if (std::find(profiles.begin(), profiles.end(), p) == profiles.end())
                        profiles.push_back(p);
            }
            // No profile under the selection: the dialog is not opened at all.
            if (profiles.empty())
                return;
            std::vector<TfKvFenceProfilesExportEditor::TColorEntry> colors;
            TObjectList withScale;
            TObjHandlingUtils::FillColorScaleObjectList(withScale);
            // Names and Objects are parallel lists: entry i of one belongs to entry i of the
            // other.
            for (std::size_t i = 0; i < withScale.Objects.size(); ++i)
                colors.emplace_back(withScale.Names[qsizetype(i)], withScale.Objects[i]);
            TObjectList mapList;
            TObjHandlingUtils::FillMapList(mapList);
            const QStringList maps = mapList.Names;
            TfKvFenceProfilesExportEditor editor(this);
            editor.SetProfiles(profiles);
            editor.SetColorList(colors);
            editor.SetMaps(maps);
            // The lists are filled from what the setters above stored, so this call comes after
            // them.
            editor.FillLists();
            ExecModal(editor);
        });
    // The animation commands (bound above) run their handler when the program
    // has the animation classes.
    const std::pair<const char *, const char *> animationCommands[] = {
        {"aManagerAnimStart", "Start animation"},
        {"aManagerAnimPause", "Pause animation"},
        {"aManagerAnimStop", "Stop animation"},
        {"aManagerAnimStopAll", "Stop All Animations"},
    };
    // BindCommand with the same need gives the same answer as in the loop above and serves here as
    // the test. All four handlers lead to AnimationExecute, which tells the commands apart by the
    // name copied into the lambda.
    for (const auto &[name, hint] : animationCommands)
        if (BindCommand(QString::fromLatin1(name), {QString::fromLatin1(kvcap::Animations)})) {
            menus->Action(QString::fromLatin1(name))->setToolTip(QString::fromLatin1(hint));
            on(name, [this, command = QString::fromLatin1(name)] { AnimationExecute(command); });
        }
    // A fence's walls through the solid layers, along its polyline or around its buffer.
    for (const bool buffer : {false, true}) {
        const char *name = buffer ? "aManagerShowSolidBuffer" : "aManagerShowSolidPolyline";
        if (BindCommand(QString::fromLatin1(name), {QString::fromLatin1(kvcap::SolidLayers)}))
            on(name, [this, tree, buffer] {
                if (auto *fence = dynamic_cast<IekKvFence *>(tree->SelectedKvObject())) {
                    // The command is a toggle: it reads the present state of this kind of wall and
                    // sets the opposite. The polyline and the buffer walls have separate states,
                    // so one can be shown without the other.
                    fence->SetSolidLayersShown(buffer, !fence->SolidLayersShown(buffer));
                    FKalvoraManager->Repaint();
                }
                EnableDisable(true);
            });
    }
    // "Simulation": the simulation wizards, when the program installed them.
    // Its items carry short captions of their own; the actions keep theirs
    // elsewhere (the object popup, the Toolbox menu).
    QMenu *simulation = menuBar()->addMenu(QStringLiteral("Simulation"));
    AddMenuItem(simulation, menus->Action(QStringLiteral("aManagerSimulate3DGrid")), QStringLiteral("Simulate"));
    AddAction(nullptr, QStringLiteral("aSimETypes"), QStringLiteral("E-Types Grid Wizard..."), [this] {
        // The factory and the controller may both be absent, and the command then only refreshes
        // the states. The shared pointer keeps the controller alive during the call. The other
        // wizard commands of this menu follow the same pattern.
        if (ISimFactory *factory = SimFactory())
            if (std::shared_ptr<IETypeInterface> c = factory->GetETypeController())
                c->ShowWizardView(this);
        EnableDisable(true);
    });
    BindCommand(QStringLiteral("aSimETypes"), {kvcap::Simulation});
    AddMenuItem(simulation, Action(QStringLiteral("aSimETypes")), QStringLiteral("E-Types Calculation"));
    AddAction(nullptr, QStringLiteral("aSimProbabilityGrid"), QStringLiteral("Manual Probability Grid ..."), [this] {
        if (ISimFactory *factory = SimFactory())
            if (std::shared_ptr<ITransferFunctionInterface> c = factory->GetTransferFunctionController())
                c->ShowWizardView(this);
        EnableDisable(true);
    });
    BindCommand(QStringLiteral("aSimProbabilityGrid"), {kvcap::Simulation});
    AddMenuItem(simulation, Action(QStringLiteral("aSimProbabilityGrid")), QStringLiteral("Manual Transfer Function"));
    AddAction(simulation, QStringLiteral("aSimProbabilityGridBorehole"),
              QStringLiteral("Automatic Transfer Function..."), [this] {
                  if (ISimFactory *factory = SimFactory())
                      if (std::shared_ptr<ITRANSBORHOLEInterface> c = factory->GetTransferFunctionBorholeController())
                          c->ShowWizardView(this);
                  EnableDisable(true);
              });
    BindCommand(QStringLiteral("aSimProbabilityGridBorehole"), {kvcap::Simulation});
    AddAction(nullptr, QStringLiteral("aSim1Dto3D"), QStringLiteral("Conditional Grid from Borehole..."), [this] {
        if (ISimFactory *factory = SimFactory())
            if (std::shared_ptr<IOneDToThreeDInterface> c = factory->GetOneDToThreeDController())
                c->ShowWizardView(this);
        EnableDisable(true);
    });
    BindCommand(QStringLiteral("aSim1Dto3D"), {kvcap::Simulation});
    AddMenuItem(simulation, Action(QStringLiteral("aSim1Dto3D")), QStringLiteral("Borehole 3D Grids"));
    AddAction(nullptr, QStringLiteral("aSimGridMerging"), QStringLiteral("3D Grid Merging..."), [this] {
        if (ISimFactory *factory = SimFactory())
            if (std::shared_ptr<IGRIDMERGINGInterface> c = factory->GetGRIDMERGINGController())
                c->ShowWizardView(this);
        EnableDisable(true);
    });
    BindCommand(QStringLiteral("aSimGridMerging"), {kvcap::Simulation});
    AddMenuItem(simulation, Action(QStringLiteral("aSimGridMerging")), QStringLiteral("Merge 3D Grids"));
    // The grid merging is a tool of the Toolbox menu too.
    for (QAction *m : menuBar()->actions())
        if (m->menu() && m->text() == QLatin1String("Toolbox"))
            m->menu()->addAction(Action(QStringLiteral("aSimGridMerging")));
    BuildThemeCommands();
    // The simulation wizard of the kind chosen in "Select Simulation Type"
    // (multiple-point statistics first), on the selected 3D grid.
    if (BindCommand(QStringLiteral("aManagerSimulate3DGrid"), {kvcap::Simulation}))
        on("aManagerSimulate3DGrid", [this, tree] {
            // The controller is requested only after SelectSimType has returned true, so a
            // cancelled choice opens no wizard. The cast gives null when the selected object is no
            // 3D grid, and that null goes to the wizard as it is.
            TSimType kind = TSimType::stNone;
            if (ISimFactory *factory = SimFactory(); factory && factory->SelectSimType(this, kind))
                if (std::shared_ptr<ISimInterface> c = factory->GetSimController(kind))
                    c->ShowSimGrid3DWizardView(this, dynamic_cast<TekKvGrid3D *>(tree->SelectedKvObject()));
            EnableDisable(true);
        });
    // The attribute lists of the selected attribute group, when the program
    // installed the group editor.
    if (BindCommand(QStringLiteral("aManagerEditAttributeWells"), {kvcap::AttributeWells}))
        on("aManagerEditAttributeWells", [this, tree] {
            auto *group = dynamic_cast<TekKvAttributeGroup *>(tree->SelectedKvObject());
            // The group's node is selected again only after the editor reports success.
            if (group && EditAttributeWells(group, this))
                if (TekKvNode *node = tree->NodeOfObject(group))
                    tree->SelectNode(node);
            EnableDisable(true);
        });
    // Profile windows, when the program installed them.
    if (BindCommand(QStringLiteral("aManagerShowProfileWindow"), {kvcap::ProfileWindow}))
        on("aManagerShowProfileWindow", [tree] {
            for (TekKvNode *node : tree->SelectedNodes())
                if (auto *profile = dynamic_cast<TekKvFenceProfile *>(node->KvObject()))
                    profile->SetProfileWindowVisible(true);
        });
    on("aManagerShowPseudoWell", [tree] {
        // Stops at the first pseudo well among the selected nodes, so a multiple selection opens
        // one chart, whereas the profile command above opens a window for each profile.
        for (TekKvNode *node : tree->SelectedNodes())
            if (auto *well = dynamic_cast<TekKvPseudoWell *>(node->KvObject())) {
                well->ShowOrUpdateChart();
                break;
            }
    });
    on("aFileProjectSettings", [] { ShowProjectSettingsDialog(); });
    // The Source Manager, when the program installed the source dialogs.
    if (BindCommand(QStringLiteral("aFileSourceManager"), {kvcap::SourceManagerDialog}))
        on("aFileSourceManager", [this] {
            if (TekKalvoraSourceManager *m = KalvoraSourceManager())
                m->ShowEditor();
            // Called even when there was no manager to open; it just brings the online states and
            // the picture up to date.
            ManagerDialogClosed();
        });
    on("aFileDatasetManager", [this] {
        if (TekKalvoraDatasetManager *m = KalvoraDatasetManager())
            m->ShowEditor();
        ManagerDialogClosed();
    });
    // Hooked up last, when the commands that the rules deal with exist. The hook lets the rules of
    // the main window have the final say over what the menus have set themselves.
    menus->OnAfterUpdate = [this] { ApplyManagerRules(); };
}

void TfMain::ManagerDialogClosed()
{
    // Sources and datasets may have come or gone: every object learns its online state.
    FKalvoraManager->UpdateOnline();
    FKalvoraManager->Repaint();
}

namespace {
// Points a clone at its own dataset; false for classes that name no dataset.
bool PointObjectAtDataset(TekKvObject *AObject, const QString &ADatasetName)
{
    // Surfaces and 3D grids refer to a dataset through SetGridDatasetName, the other classes
    // through SetDatasetName. A class that names a dataset but has no branch here is reported as
    // not supported by CloneDatasetAndObject.
    if (auto *stacks = dynamic_cast<TekKvCylinderStacks *>(AObject))
        stacks->SetDatasetName(ADatasetName);
    else if (auto *tdv = dynamic_cast<TekKvTDVModels *>(AObject))
        tdv->SetDatasetName(ADatasetName);
    else if (auto *surface = dynamic_cast<TekKvSurface *>(AObject))
        surface->SetGridDatasetName(ADatasetName);
    else if (auto *grid = dynamic_cast<TekKvGrid3D *>(AObject))
        grid->SetGridDatasetName(ADatasetName);
    else if (auto *points = dynamic_cast<TekKvXYZPoints *>(AObject))
        points->SetDatasetName(ADatasetName);
    else if (auto *logs = dynamic_cast<TekKvLogs *>(AObject))
        logs->SetDatasetName(ADatasetName);
    else
        return false;
    return true;
}
} // namespace

void TfMain::CloneDatasetAndObject(TekKvObject *ASource)
{
    TekKalvoraDatasetManager *datasets = KalvoraDatasetManager();
    if (!ASource || !datasets)
        return;
    // The object is cloned before the dataset and keeps the source's display name. The returns
    // further down leave this clone in the tree, still with the dataset name it was cloned with.
    TekKvObject *clone = FKalvoraManager->CloneObject(ASource, ASource->DisplayName());
    if (!clone)
        return;
    FKalvoraManager->RefreshTree();
    // The selection goes back to the source object, not to the clone.
    FKalvoraManager->SelectNode(FKalvoraManager->NodeOfObject(ASource));
    QStringList used;
    ASource->GetUsedDatasets(used);
    // Only the first dataset that the object names is cloned. An object without one ends here with
    // just its copy.
    TekKvDataset *source = used.isEmpty() ? nullptr : datasets->GetDataset(used.first());
    if (!source)
        return;
    QString name = source->DatasetName();
    // Repeats until the name is filled in, unused and different from the source's, or the user
    // cancels. With a source "A" and another dataset "B": entering "A" or nothing asks again at
    // once, "B" shows the notice and then asks with an empty box, and "C" leaves the loop.
    for (;;) {
        bool ok = false;
        name = QInputDialog::getText(this, QStringLiteral("Clone Dataset"),
                                     QStringLiteral("Enter name for new dataset"), QLineEdit::Normal, name, &ok)
                   .trimmed();
        if (!ok)
            return;
        if (!name.isEmpty() && datasets->DatasetNameExists(name, nullptr) && name != source->DatasetName()) {
            if (MessageDlgOwnerCentered(
                    this, QStringLiteral("The name: \"") + name + QStringLiteral("\" is used by other dataset"),
                    TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel})
                != TModalResult::mrOk)
                return;
            name.clear();
            continue;
        }
        if (!name.isEmpty() && name != source->DatasetName())
            break;
    }
    TekKvDataset *copy = datasets->AddNewDataset(source->DatasetType());
    if (!copy)
        throw kv::EKvError(QStringLiteral("Datasets of the type %1 cannot be made").arg(source->TypeAsString()));
    // The name is set after Assign, so that nothing taken over from the source can replace it.
    copy->Assign(source);
    copy->SetDatasetName(name);
    // At this point the new dataset exists. For an unsupported class the user is told, and the
    // dataset stays without being used by the clone.
    if (!PointObjectAtDataset(clone, name))
        MessageDlgOwnerCentered(
            this, clone->ClassName() + QStringLiteral("is not supported in TfMain.aManagerDatasetCloneExecute"),
            TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
    FKalvoraManager->ObjectChanged(clone);
}

// Called through the menus' OnAfterUpdate. It adjusts the states that the menus have just set, in
// this order: edit sessions, interpolation, cameras, tools and the multi-edit form, then the
// commands the program lacks, and finally the reasons. The later steps override the earlier ones,
// so a command without its capability stays disabled whatever the selection says.
void TfMain::ApplyManagerRules()
{
    TekKalvoraManagerMenus *menus = FKalvoraManager->Menus();
    auto A = [menus](const char *AName) { return menus->Action(QString::fromLatin1(AName)); };
    TekKvObject *S = FKalvoraManager->SelectedKvObject();
    const bool one = FKalvoraManager->SelectedNodes().size() == 1;
    TekKalvoraEditor *editor = KalvoraEditor();

    // Edit sessions.
    for (const char *name : {"aManagerStartEditSession", "aManagerStopEditSession", "aManagerStopAllEditSessions"}) {
        // Starts from hidden and disabled, so that the conditions below only have to switch things
        // on and nothing is left over from the previous selection.
        A(name)->setVisible(false);
        A(name)->setEnabled(false);
    }
    if (S && one && editor && editor->IsEditable(S)) {
        A("aManagerStartEditSession")->setVisible(true);
        A("aManagerStopEditSession")->setVisible(true);
        // Starting is possible while another object is being edited, which switches the session to
        // the selected one, but not for the object already in the session. Stopping also works for
        // a paused session.
        A("aManagerStartEditSession")->setEnabled(!editor->Editing() || editor->EditedObject() != S);
        A("aManagerStopEditSession")->setEnabled(S->Editing() || S->EditingPaused());
    }
    // Depends on the number of sessions and not on the selection, so all sessions can be stopped
    // with nothing selected.
    if (editor && editor->SessionCount() > 0) {
        A("aManagerStopAllEditSessions")->setVisible(true);
        A("aManagerStopAllEditSessions")->setEnabled(true);
    }
    // Objects that can be the source of an interpolation.
    A("aManagerInterpolate")->setEnabled(S && one && InterpolationSourceOf(S));
    // Cameras.
    auto *camera = dynamic_cast<TekKvCamera *>(S);
    A("aManagerActivateCamera")->setEnabled(camera && one && !camera->Current());
    // The digitizing tools.
    const TekKvToolType tool = ActiveToolType();
    // While one of the two grid polygon tools is active, the digitizing tools and the clearing of
    // their points are blocked.
    const bool digitizing = tool != TekKvToolType::ttGridPolyHori && tool != TekKvToolType::ttGridPolyVert;
    for (const char *name :
         {"aToolDigitizer", "aToolDigitizerProfile", "aToolDigitizerRegion", "aToolDigitizerMovement"})
        if (QAction *a = Action(QString::fromLatin1(name)))
            a->setEnabled(digitizing);
    if (QAction *clear = Action(QStringLiteral("aToolDigitizerClear")))
        clear->setEnabled(digitizing && !SharedDigiCoords().IsEmpty());
    // The multi-edit forms exist for profiles and point sets.
    QAction *multi = A("aManagerProfilesEditor");
    const bool pointSets = menus->CountSelectedOfClass([](TekKvObject *AObject) {
        return dynamic_cast<TekKvXYZPoints *>(AObject) != nullptr
               || dynamic_cast<TekKvFenceProfile *>(AObject) != nullptr
               || dynamic_cast<TekKvSurface *>(AObject) != nullptr;
    }) > 0;
    // Bound with no needs first and then given its state by the selection: the later setEnabled
    // decides.
    KvBindCommand(multi, {});
    multi->setEnabled(pointSets);
    // What this program lacks stays disabled, with the reason.
    for (const auto &[name, needs] : FUnavailable)
        KvBindCommand(Action(name), needs);
    // Has to be the last step, since it explains the states that the rules above have arrived at.
    ShowStateReasons();
}

namespace {
// What a command of the object tree or the edit session waits for while the
// selection or the program's state leaves it disabled.
const std::pair<const char *, const char *> kStateReasons[] = {
    {"aManagerObjectProperties", "Select one object in the object tree (not a root)"},
    {"aManagerObjectDelete",
     "Select the objects to delete: no root, no object of an attribute group, no object being edited"},
    {"aManagerObjectClone", "Select one object in the object tree (not a root or a group)"},
    {"aManagerDatasetClone", "Select one object in the object tree (not a root or a group)"},
    {"aManagerObjectMoveUp", "Select one object that has a sibling to move past"},
    {"aManagerObjectMoveDown", "Select one object that has a sibling to move past"},
    {"aManagerObjectExport", "Select one object in the object tree (not a root)"},
    {"aManagerObjectImport", "Select one group, or the root \"Objects\" or \"Maps\""},
    {"aManagerObjectZoomCamera", "Select one object in the object tree (not a root or a group)"},
    {"aManagerObjectZoomMapExtentObject", "Select one object in the object tree (not a root or a group)"},
    {"aManagerObjectZoomMapExtentSource", "Select one object in the object tree (not a root or a group)"},
    {"aManagerRefreshObjects", "Select the root \"Objects\""},
    {"aManagerRefreshMaps", "Select the root \"Maps\""},
    {"aManagerRefreshObject", "Select one enabled object below \"Objects\""},
    {"aManagerRefreshMap", "Select one enabled map below \"Maps\""},
    {"aManagerActivateCamera", "Select a camera that is not the current one"},
    {"aKvObjectsNewCamera", "Select the root \"Objects\""},
    {"aKvObjectsNewEarthSkyDome", "Select the root \"Objects\""},
    {"aKvObjectsNewMap", "Select the root \"Maps\""},
    {"aManagerInterpolate", "Select one object whose data can be interpolated"},
    {"aManagerShowAll", "Select a group that holds hidden objects"},
    {"aManagerHideAll", "Select a group that holds shown objects"},
    {"aManagerShowSelected", "Select hidden objects"},
    {"aManagerHideSelected", "Select shown objects"},
    {"aManagerObjectEnabled", "Select one object that can be disabled and enabled"},
    {"aManagerObjectsDisable", "Select a group that holds enabled objects that can be disabled"},
    {"aManagerObjectsEnable", "Select a group that holds disabled objects"},
    {"aManagerShowProfileWindow", "Select profiles"},
    {"aManagerProfilesEditor", "Select profiles, point sets or surfaces"},
    {"aManagerAnimStart", "Select an animation that is not playing"},
    {"aManagerAnimPause", "Select a playing animation"},
    {"aManagerAnimStop", "Select a playing animation"},
    {"aManagerAnimStopAll", "No animation is playing"},
    {"aBlankingActive", "Select one shown profile or region"},
    {"aFileSaveEdits", "No edit session runs"},
    {"aEditorStart", "Choose an editable object in the box, with no session running"},
    {"aEditorStop", "No edit session runs"},
    {"aToolDigitizerClear", "There are no digitized points"},
};
} // namespace

void TfMain::ShowStateReasons()
{
    // The names in the table are looked up through Action(), so it can mix commands of the main
    // window with those of the manager's menus.
    KvShowStateReasons([this](const QString &AName) { return Action(AName); }, kStateReasons);
}

// The central refresh of what can be clicked, called at the end of most commands. Pass true when
// objects may have been added, removed or changed in their editing state; false leaves the list of
// editable objects alone, as for a mere change of window.
void TfMain::EnableDisable(bool AUpdateEditableObjects)
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    // During shutdown the objects and windows asked below are being taken down, so nothing is
    // refreshed any more.
    if (g && g->IsShuttingDown())
        return;
    // The list is rebuilt before the tool bars are updated, because they are given the same flag
    // and should meet the new list.
    if (AUpdateEditableObjects)
        if (TekKalvoraEditor *editor = KalvoraEditor())
            editor->UpdateEditableObjects();
    EnableDisableToolbars(AUpdateEditableObjects);
    if (FKalvoraManager && FKalvoraManager->Menus())
        FKalvoraManager->Menus()->UpdateManagerActions();
    // The window commands make sense only with at least one window in the MDI area, whether or not
    // it is a viewer.
    const bool children = FMdiArea && !FMdiArea->subWindowList().isEmpty();
    for (QAction *a : FWindowActions)
        a->setEnabled(children);
    const TekKvToolType tool = ActiveToolType();
    // The tools listed have a button of their own or need no change. A new tool with a button must
    // be added here, or the default branch would uncheck that button.
    switch (tool) {
    case TekKvToolType::ttNone:
    case TekKvToolType::ttDefault:
    case TekKvToolType::ttInfo:
    case TekKvToolType::ttDigitizer:
    case TekKvToolType::ttMeasure:
    case TekKvToolType::ttDigitizerProfile:
    case TekKvToolType::ttDigitizerRegion:
    case TekKvToolType::ttDigitizerMovement:
    case TekKvToolType::ttDigitizerCylinderZ: break;
    default:
        // An editing tool is active: no tool button shows checked.
        if (QAction *none = Action(QStringLiteral("aToolNone")))
            none->setChecked(true);
        break;
    }
}

void TfMain::CheckToolAction(TekKvToolType AToolType)
{
    // setChecked does not emit triggered, so marking the button does not start the tool again.
    // That matters because this also runs in answer to the message that the tool has changed.
    if (QAction *a = Action(ToolActionName(AToolType, true)))
        a->setChecked(true);
}

void TfMain::ReleaseTreeFocus()
{
    // The keys go to the viewer again.
    if (FKalvoraManager->hasFocus() && FMdiArea->activeSubWindow())
        if (auto *viewer = qobject_cast<TfViewer *>(FMdiArea->activeSubWindow()))
            viewer->KalvoraViewer()->setFocus();
}

// ---- messages --------------------------------------------------------------------------

bool TfMain::HandleCommandMessage(unsigned Msg, quintptr WParam)
{
    // Returns true when the message was handled, even if its object no longer exists; false leaves
    // it to the caller. Object addresses in WParam go through LiveObject, because the object may
    // be gone by the time a posted message arrives.
    switch (Msg) {
    // Only a flag is set. StatusTimerTimer repaints the viewer at its next tick, so many such
    // messages within a second cost a single repaint.
    case KV_WM_USER + 2: FRefreshFlag = true; return true;
    case KV_WM_USER + 0x12:
        if (auto *animation = LiveObject<TekKvAnimation>(WParam))
            StartAnimation(animation);
        return true;
    case KV_WM_USER + 9:
        // A project with a root is left alone; the base project is made only when there is none.
        if (!FKalvora->KvRootObject()) {
            CreateBaseProject(FKalvora.get(), true, true, true, true, true, true);
            FKalvoraManager->RefreshTree();
        }
        return true;
    // A failure is logged and goes no further, because a posted message has no caller that could
    // handle it. A camera that no longer exists gives null, for which ActivateCamera does nothing.
    case KvMsg::ActivateCamera: try { ActivateCamera(LiveObject<TekKvCamera>(WParam));
        } catch (const std::exception &e) {
            WriteLogLine(QStringLiteral("Activate camera: ") + QString::fromUtf8(e.what()));
        }
        return true;
    case KV_WM_USER + 21:
        if (TekKvObject *o = LiveObject<TekKvObject>(WParam))
            StartEditSession(o);
        // Runs even when the object was not found, so that the commands show the true state.
        EnableDisable(true);
        return true;
    case KV_WM_USER + 22:
        if (TekKvObject *o = LiveObject<TekKvObject>(WParam); o && KalvoraEditor())
            KalvoraEditor()->StopSession(o);
        EnableDisable(true);
        return true;
    case KvMsgEditSessionStarted:
        // The states are refreshed before the editor's commands are put on the tool bar.
        EnableDisable(true);
        ShowEditorActions();
        return true;
    case KvMsgEditSessionEnded:
        EnableDisable(true);
        HideEditorActions();
        return true;
    // The tool has already changed when this arrives; only the button has to follow.
    case KvMsgToolChanged: CheckToolAction(TekKvToolType(int(WParam))); return true;
    case KV_WM_USER + 26: ReleaseTreeFocus(); return true;
    case KV_WM_USER + 19: // a map window's Save Edits
        // Goes through the action, so a request from a map window obeys the same enabled state as
        // the command in the main window.
        if (QAction *saveEdits = Action(QStringLiteral("aFileSaveEdits")); saveEdits && saveEdits->isEnabled())
            saveEdits->trigger();
        return true;
    case KvMsgDigiCoordsChanged:
        // The display is brought up to date from the shared points first, then the clear command
        // follows whether any are left.
        if (TekKvToolDigitizer *tool = SharedDigitizerTool(TekKvToolType::ttDigitizer))
            tool->UpdateAll();
        if (QAction *clear = Action(QStringLiteral("aToolDigitizerClear")))
            clear->setEnabled(!SharedDigiCoords().IsEmpty());
        return true;
    case KvMsgMeasureChanged:
        if (TekKvToolDigitizer *tool = SharedDigitizerTool(TekKvToolType::ttMeasure))
            tool->UpdateAll();
        return true;
    case KV_WM_USER + 30: try { DeActivateCamera(LiveObject<TekKvCamera>(WParam));
        } catch (const std::exception &e) {
            WriteLogLine(QStringLiteral("Deactivate camera: ") + QString::fromUtf8(e.what()));
        }
        return true;
    // WParam carries the argument of EnableDisable: anything but 0 also rebuilds the list of
    // editable objects.
    case KvMsgEnableDisable: EnableDisable(WParam != 0); return true;
    default: return false;
    }
}

// ---- viewer windows ----------------------------------------------------------------------

TfViewer *TfMain::ActivateCamera(TekKvCamera *ACamera)
{
    if (!ACamera)
        return nullptr;
    // A camera has at most one window: if it is already open it is brought to the front and
    // returned, and nothing new is made.
    for (TfViewer *v : ViewerWindows(FMdiArea))
        if (v->KvCamera() == ACamera) {
            FMdiArea->setActiveSubWindow(v);
            v->show();
            return v;
        }
    auto *viewer = new TfViewer;
    // The MDI area becomes the owner of the new window, which is why it is not deleted here.
    FMdiArea->addSubWindow(viewer);
    viewer->SetKvCamera(ACamera);
    // The program's current viewer is set before the flight buttons and the other forms are told,
    // so that whoever asks for it then gets the new one.
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        g->SetKalvoraViewer(viewer->KalvoraViewer());
    viewer->showMaximized();
    FMdiArea->setActiveSubWindow(viewer);
    BindFlightButtons(viewer->KalvoraViewer());
    // The message carries the camera's address and may be handled after this method has returned,
    // so a receiver has to check that the camera still exists.
    PostMessageToAllForms(KV_WM_USER + 12, quintptr(ACamera), 0);
    EnableDisable(false);
    return viewer;
}

void TfMain::DeActivateCamera(TekKvCamera *ACamera)
{
    for (TfViewer *v : ViewerWindows(FMdiArea))
        if (v->KvCamera() == ACamera) {
            v->close();
            BindFlightButtons(nullptr);
            if (TekKalvoraGlobal *g = KalvoraGlobal())
                g->SetKalvoraViewer(nullptr);
            EnableDisable(false);
            return;
        }
}

void TfMain::CloseAllViewers()
{
    // Works on a list of its own, because closing changes the area's windows during the loop. The
    // windows close in reverse order, the last one first.
    QList<TfViewer *> viewers = ViewerWindows(FMdiArea);
    for (auto it = viewers.rbegin(); it != viewers.rend(); ++it)
        (*it)->close();
    BindFlightButtons(nullptr);
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        g->SetKalvoraViewer(nullptr);
    EnableDisable(false);
}

void TfMain::ShowEditorActions()
{
    TekKalvoraEditor *editor = KalvoraEditor();
    QToolBar *bar = ToolBar(QStringLiteral("tbEditor"));
    TekKalvoraGlobal *g = KalvoraGlobal();
    if (!editor || !editor->EditorActionsMenu() || !bar)
        return;
    // The commands show on the main window's tool bar when the user wants them there.
    if (!g || !g->EditActionsMain() || !bar->actions().isEmpty())
        return;
    // Reached only with an empty bar, so a second start message cannot add the commands twice.
    editor->EditorActionsAdd(bar, TekEditorWindowType::ewtMain);
    // An editor that contributes no command leaves the bar hidden.
    bar->setVisible(!bar->actions().isEmpty());
    // A switch between two objects of one kind leaves the bars where they are.
    if (!editor->SwitchingSame())
        ArrangeToolbars();
}

void TfMain::HideEditorActions()
{
    QToolBar *bar = ToolBar(QStringLiteral("tbEditor"));
    if (!bar)
        return;
    TekKalvoraEditor *editor = KalvoraEditor();
    // A switch between two objects of one kind keeps the bar on screen.
    if (!editor || !editor->SwitchingSame())
        bar->setVisible(false);
    // The commands belong to the session's editor window; only the buttons
    // and the bar's own separators go.
    const QList<QAction *> actions = bar->actions();
    // clear() takes the actions off the bar without deleting them, and the list has to be copied
    // before that. Separators made by the bar have it as parent and would pile up with each
    // session, so they are deleted; the session's commands belong to others and must survive.
    bar->clear();
    for (QAction *a : actions)
        if (a->parent() == bar)
            delete a;
}

TekKvObject *TfMain::TerrainSurface()
{
    const TekKalvoraSettings *settings = ProjectSettings();
    if (!settings || settings->TerrainModelName().isEmpty())
        return nullptr;
    // The filter makes sure that an object of another class with the same name is not returned as
    // the terrain. Callers get null when the project names no terrain or the surface is gone.
    return TekKalvoraManager::GetKvObject(settings->TerrainModelName(),
                                          [](TekKvObject *o) { return dynamic_cast<TekKvSurface *>(o) != nullptr; });
}

void TfMain::bPanicClick()
{
    // Comes first, because a running animation would move the camera away again right after the
    // reset.
    StopAllAnimations();
    TekKalvoraSettings *settings = ProjectSettings();
    if (!settings)
        return;
    const TqmExtent &e = settings->SceneExtent();
    // The cameras start a twentieth of the extent in from the lower left corner and stand a tenth
    // of its width apart. With MinX 0 and width 1000 they get X 50, 150, 250 and so on, so that no
    // two share a place; the first ten lie within the extent.
    const double x0 = e.MinX() + e.Width() / 20;
    const double y0 = e.MinY() + e.Height() / 20;
    // The terrain surface's mean height; 0 without one or when its grid has no value.
    double elevation = 0;
    if (auto *terrain = dynamic_cast<TekKvSurface *>(TerrainSurface()))
        if (TGrid *grid = terrain->Grid(); grid && !grid->Empty()) {
            // The mean of a grid without values can be the blank value or not finite. Either would
            // throw the cameras out of the scene, so 0 is kept instead.
            const double mean = grid->MeanValue();
            if (!grid->IsBlankValue(mean) && std::isfinite(mean))
                elevation = mean;
        }
    int i = 0;
    for (TekKvCamera *camera : TekKalvoraManager::GetKvObjectsOf<TekKvCamera>()) {
        camera->SetEasting(x0 + i * (e.Width() / 10));
        camera->SetNorthing(y0);
        camera->SetElevation(elevation);
        camera->SetCompasAngle(0);
        camera->SetVerticalAngle(0);
        ++i;
    }
    // The new positions become visible only with a redraw, so rendering is started after the last
    // camera was set.
    WakeRendering();
}

// ---- animations --------------------------------------------------------------------------

void TfMain::StartAnimation(TekKvAnimation *AAnimation)
{
    if (!AAnimation)
        return;
    // Both callbacks are set anew at each start, so the menus also follow when the animation stops
    // by itself. They use this window and therefore must not be called after it is gone.
    AAnimation->OnAnimationStop = [this](TekKvAnimation *) { FKalvoraManager->Menus()->UpdateManagerActions(); };
    AAnimation->OnAnimationStart = [this](TekKvAnimation *) { FKalvoraManager->Menus()->UpdateManagerActions(); };
    // A paused animation goes on where it was; starting it would begin from the front.
    if (AAnimation->Paused())
        AAnimation->Resume();
    else
        AAnimation->Start();
    FKalvoraManager->setFocus();
    FKalvoraManager->SelectNode(FKalvoraManager->NodeOfObject(AAnimation), false);
    FKalvoraManager->Menus()->UpdateManagerActions();
    // While the animation moves the camera, the mouse tools of the viewer are switched off.
    // AnimationExecute switches them on again for pause, stop and stop all.
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvoraViewer *viewer = g->KalvoraViewer())
            viewer->ParseToolEvents = false;
}

bool TfMain::AnyAnimationRunning() const
{
    for (TekKvAnimation *a : TekKalvoraManager::GetKvObjectsOf<TekKvAnimation>())
        if (a->Running())
            return true;
    return false;
}

void TfMain::StopAllAnimations()
{
    for (TekKvAnimation *a : TekKalvoraManager::GetKvObjectsOf<TekKvAnimation>())
        if (a->Running())
            a->Stop();
}

void TfMain::AnimationExecute(const QString &ACommand)
{
    WakeRendering();
    TekKalvoraGlobal *g = KalvoraGlobal();
    TekKalvoraViewer *viewer = g ? g->KalvoraViewer() : nullptr;
    TekKvObjects &list = FKalvoraManager->Animations();
    // Its destructor works out the global animating state when the method ends, by whatever way,
    // and so after the last command has taken effect. It holds a reference to the list, so it has
    // to be declared after the list and must not outlive this method.
    struct AnimatingFlag
    {
        TekKvObjects &List;
        TekKalvoraGlobal *Global;
        // Also when a step failed: animating while one runs and is not paused.
        ~AnimatingFlag()
        {
            bool animating = false;
            for (int i = 0; i < List.Count(); ++i)
                if (auto *a = dynamic_cast<TekKvAnimation *>(List[i]); a && a->Running() && !a->Paused())
                    animating = true;
            // One running and unpaused animation is enough for true; with all of them stopped or
            // paused the state goes back to false.
            if (Global)
                Global->SetAnimating(animating);
        }
    } flag{list, g};
    // With an animation selected the command applies to it. Without one, only Start has an effect
    // in this part and takes the last animation of the list; Pause and Stop do nothing.
    if (auto *selected = dynamic_cast<TekKvAnimation *>(FKalvoraManager->SelectedKvObject())) {
        if (ACommand == QLatin1String("aManagerAnimStart")) {
            StartAnimation(selected);
        } else {
            // Each command other than Start gives the mouse back to the tools, before the
            // animation is paused or stopped.
            if (viewer)
                viewer->ParseToolEvents = true;
            if (ACommand == QLatin1String("aManagerAnimPause"))
                selected->Pause();
            else if (ACommand == QLatin1String("aManagerAnimStop"))
                selected->Stop();
        }
    } else if (ACommand == QLatin1String("aManagerAnimStart") && list.Count() > 0) {
        StartAnimation(dynamic_cast<TekKvAnimation *>(list.Last()));
    }
    FKalvoraManager->Menus()->UpdateManagerActions();
    // Works whatever is selected, which is why it stands outside the branches above. The menus are
    // updated again because the states have changed since the first update.
    if (ACommand == QLatin1String("aManagerAnimStopAll")) {
        StopAllAnimations();
        if (viewer)
            viewer->ParseToolEvents = true;
        FKalvoraManager->Menus()->UpdateManagerActions();
    }
}

// ---- status bar --------------------------------------------------------------------------

void TfMain::StatusTimerTimer()
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    if (!g)
        return;
    if (TekKalvoraViewer *viewer = g->KalvoraViewer()) {
        if (TekKvCamera *camera = viewer->KvCamera())
            try {
                // TerrainSurface may be null when the project has no terrain. An exception is
                // logged here so that the rest of the tick, the indicators and monitors, still
                // runs.
                FStatusPanels[2]->setText(camera->GetStatusText(TerrainSurface()));
            } catch (const std::exception &e) {
                WriteLogLine(QStringLiteral("Camera status: ") + QString::fromUtf8(e.what()));
            }
        if (FRefreshFlag) {
            // The flag is cleared before the repaint is requested, so a message that comes later
            // counts for the next tick. Without a viewer it stays set until there is one to
            // repaint.
            FRefreshFlag = false;
            viewer->update();
        }
    }
    // Has to run before the panels below are filled, since they show the figures that it updates.
    g->UpdatePerformanceInfo();
    // The bar is full at 50 frames a second: 25 gives 0.5, and 80 is capped at 1.
    if (auto *fps = qobject_cast<TKvIndicatorPanel *>(FStatusPanels[0]))
        fps->SetIndicator(std::min(1.0, g->FPS() / 50.0), g->FPSColor(), FormatFPS(g->FPS()));
    if (auto *memory = qobject_cast<TKvIndicatorPanel *>(FStatusPanels[1]))
        memory->SetIndicator(g->KBTotalVirtual() > 0 ? double(g->KBWorkingSetSize()) / double(g->KBTotalVirtual())
                                                     : 0.0,
                             g->ProcessMemoryColor(), FormatKB(g->KBWorkingSetSize()));
    // The pointer is null while the monitor is closed. qobject_cast passes null through, so no
    // separate test is needed; the same holds for the next one.
    if (auto *m = qobject_cast<TfKalvoraMemoryMonitor *>(FMemoryMonitor))
        m->UpdateInfo();
    if (auto *p = qobject_cast<TfKalvoraPerformanceMonitor *>(FPerformanceMonitor))
        p->UpdateInfo();
    statusBar()->update();
}

void TfMain::ThreadCountChanged()
{
    TekKalvoraThreadManager *threads = KalvoraThreadManager();
    // Shows running threads before all threads, for example "Thds: 2/5", and 0/0 without a thread
    // manager.
    FStatusPanels[5]->setText(
        QStringLiteral("Thds: %1/%2").arg(threads ? threads->CountRunning() : 0).arg(threads ? threads->Count() : 0));
}

void TfMain::ShowMemoryMonitor()
{
    if (!FMemoryMonitor) {
        auto *monitor = new TfKalvoraMemoryMonitor(this);
        // The flag gives the monitor a window of its own, although the main window stays its
        // parent and owner.
        monitor->setWindowFlag(Qt::Window, true);
        // Closed, it goes: the status timer updates no hidden window.
        monitor->OnBeforeClose = [this](QWidget *AMonitor) {
            // The pointer is cleared at once, so the next tick skips the monitor and the next call
            // makes a new one. The deletion is put off, because this runs from within the
            // monitor's own closing.
            FMemoryMonitor = nullptr;
            AMonitor->deleteLater();
        };
        FMemoryMonitor = monitor;
    }
    FMemoryMonitor->show();
    FMemoryMonitor->raise();
}

void TfMain::ShowPerformanceMonitor()
{
    if (!FPerformanceMonitor) {
        auto *monitor = new TfKalvoraPerformanceMonitor(this);
        monitor->setWindowFlag(Qt::Window, true);
        // Frame rates are collected only for as long as this monitor is open: switched on at the
        // end of ShowPerformanceMonitor and off again here.
        monitor->OnBeforeClose = [this](QWidget *) {
            FPerformanceMonitor = nullptr;
            if (TekKalvoraGlobal *g = KalvoraGlobal())
                g->SetFPSCollect(false);
        };
        FPerformanceMonitor = monitor;
    }
    FPerformanceMonitor->show();
    FPerformanceMonitor->raise();
    // Also reached when the monitor was open already; switching the collection on again changes
    // nothing.
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        g->SetFPSCollect(true);
}

// ---- run files and help ---------------------------------------------------------------------

bool TfMain::RunProjectFile(const QString &AFileName)
{
    // A file that cannot be read or is no XML throws. A result of false means that the file holds
    // no run order or that the download did not succeed.
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw kv::EKvError(QStringLiteral("Cannot read the run file %1: %2").arg(AFileName, file.errorString()));
    QDomDocument doc;
    if (!doc.setContent(&file))
        throw kv::EKvError(QStringLiteral("The run file %1 is no valid XML").arg(AFileName));
    // The element is looked for directly below the document's root element, not deeper.
    const QDomElement run = doc.documentElement().firstChildElement(QStringLiteral("KvRun"));
    if (run.isNull())
        return false;
    const QString service = run.attribute(QStringLiteral("Service")).trimmed();
    const QString user = run.attribute(QStringLiteral("Username")).trimmed();
    // The password is used for the download and never written anywhere.
    const QString password = run.attribute(QStringLiteral("Pwd")).trimmed();
    const QString project = run.attribute(QStringLiteral("ProjectID")).trimmed();
    const QString flythrough = run.attribute(QStringLiteral("FlythroughID")).trimmed();
    // The log gets the file, project, service and fly-through, but neither the user name nor the
    // password.
    WriteLogLine(QStringLiteral("Run file %1: project %2 from %3%4")
                     .arg(AFileName, project, service,
                          flythrough.isEmpty() ? QString() : QStringLiteral(", fly-through ") + flythrough));
    QString downloaded;
    {
        // The block lets go of the web client before the project is opened, which can take long.
        std::unique_ptr<TekKvWebService> client = MakeKvWebService(this);
        if (!client->DownloadProject(service, user, password, project, downloaded))
            return false;
    }
    OpenProjectAndFly(downloaded, flythrough);
    // True tells that the project was downloaded. Whether it could be opened is not reported,
    // since OpenProjectAndFly returns nothing.
    return true;
}

void TfMain::OpenFromWebService(bool AAsk)
{
    // With AAsk the user may first save the present project, and a refusal ends the command before
    // anything is chosen or downloaded.
    if (AAsk && !SavePromt())
        return;
    TfWebServiceSelect select(this);
    select.SetSelectMode(TekWSSelectMode::wsmProject);
    if (ExecModal(select) != QDialog::Accepted)
        return;
    QString downloaded;
    std::unique_ptr<TekKvWebService> client = MakeKvWebService(this);
    // The empty name at the end means that the project is only opened and no animation is started.
    if (client->DownloadProject(select.Service(), select.UserName(), select.Pwd(), select.SelectedID(), downloaded))
        OpenProjectAndFly(downloaded, QString());
}

void TfMain::OpenProjectAndFly(const QString &AFileName, const QString &AFlythroughName)
{
    raise();
    activateWindow();
    // Stops when the project was not opened, so that no fly-through is looked up in the project
    // that is still there.
    if (!OpenProject(AFileName))
        return;
    // The cameras and lights of the opened project.
    FKalvoraManager->UpdateMapObjectsList();
    // Without cameras and lights there is nothing to fly with, and without a name nothing was
    // asked for. In both cases the opened project is left as it is.
    if (FKalvoraManager->KvMapObjects().empty() || AFlythroughName.isEmpty())
        return;
    PostMessageToMainForm(KvMsg::WakeRenderer, 0, 0);
    // The fly-through moves the camera of a viewer window: the first camera's
    // window is there before it starts.
    if (TekKalvoraGlobal *g = KalvoraGlobal(); g && !g->KalvoraViewer())
        ActivateFirstCamera();
    // The class filter picks the animation even if an object of another class bears the same name.
    // A name that is not found is only logged, and the project stays open.
    auto *animation = dynamic_cast<TekKvAnimation *>(TekKalvoraManager::GetKvObject(
        AFlythroughName, [](TekKvObject *o) { return dynamic_cast<TekKvAnimation *>(o) != nullptr; }));
    if (animation)
        // Sent and waited for: the animation has started when the call returns.
        HandleMessage(KV_WM_USER + 0x12, reinterpret_cast<quintptr>(animation), 0);
    else
        WriteLogLine(QStringLiteral("Fly-through \"%1\" not found in %2").arg(AFlythroughName, AFileName));
    EnableDisable(true);
}

void TfMain::LoadHelpIds(const QString &AFolder)
{
    FHelpIds.Load(AFolder);
}

bool TfMain::HelpHookWiki(int AHelpContext)
{
    // A form whose context has no page of its own falls back to id 1, the page that "Kalvora3D
    // Wiki Help..." opens.
    return OpenHelpAddress(FHelpIds.AddressOr(AHelpContext, 1));
}

bool TfMain::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    // A double click on panel 0 (frame rate) opens the performance monitor,
    // on panel 1 (memory) the memory monitor.
    if (AEvent->type() == QEvent::Show && AWatched->isWidgetType()) {
        // The filter sees the show events of the whole program. Only dialogs that are windows of
        // their own are moved; a dialog embedded in another widget keeps its place.
        auto *dialog = qobject_cast<QDialog *>(AWatched);
        if (dialog && dialog->isWindow())
            KeepWindowInsideScreen(dialog);
    }
    if (AEvent->type() == QEvent::MouseButtonDblClick) {
        // value() gives null for a missing panel instead of failing, and a watched object is not
        // null, so the comparison is then false. The event is not consumed and goes on to its
        // widget as usual.
        if (AWatched == FStatusPanels.value(0))
            ShowPerformanceMonitor();
        else if (AWatched == FStatusPanels.value(1))
            ShowMemoryMonitor();
    }
    return QMainWindow::eventFilter(AWatched, AEvent);
}
