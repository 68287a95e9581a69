/*
 * Runs a camera window of an MDI area: a 3D view with popup menu, tool commands and timers. The
 * constructor builds the view, then the actions, then the menus that look the actions up by name.
 * Many commands act on the selected object of the manager or on the object picked in the
 * program-wide current viewer, which DoFormActivate sets. UpdateActions recomputes what can be
 * used before a menu opens and after camera, tool, mouse and digitizing changes. The destructor
 * takes back what outlives the window, such as its message and render clock handlers.
 */
#include "kvViewerForm.h"
#include "kvCommandReasons.h"
#include "qmHelp.h"
#include "qmWidgetUtils.h"
#include "kvToolCommands.h"

#include "kvCapabilities.h"
#include "kvCamera.h"
#include "kvCameraBookmarks.h"
#include "kvCameraServices.h"
#include "kvAppDialogs.h"
#include "kvGLWrappers.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraTools.h"
#include "kvKalvoraViewer.h"
#include "kvMessages.h"
#include "kvSceneInterfaces.h"
#include "kvSceneUi.h"
#include "kvMovement.h"
#include "kvODVModels.h"
#include "kvFence.h"
#include "kvFenceProfile.h"
#include "kvFenceRegion.h"
#include "kvCacheManager.h"
#include "kvCylinderStacks.h"
#include "kvWells.h"
#include "kvXYZPoints.h"
#include "kvFormatSettings.h"
#include "qmLogFile.h"
#include "qmUtils.h"
#include "scene/kvGLCadencer.h"
#include "scene/kvGLCamera.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMenu>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>

namespace {

TekKvObject *SelectedObject()
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    TekKalvoraManager *m = g ? g->KalvoraManager() : nullptr;
    return m ? m->SelectedKvObject() : nullptr;
}

TGLBaseSceneObject *PickedObject()
{
    // The pick is read from the current viewer, not from a particular window; DoFormActivate makes
    // the active window's view the current one, so its menu acts on its own pick.
    TekKalvoraGlobal *g = KalvoraGlobal();
    return g && g->KalvoraViewer() ? g->KalvoraViewer()->PickedObject() : nullptr;
}

// The 1D model whose layer is picked (not its indicator), nil otherwise.
TekKvODVModel *PickedODVModel(TGLBaseSceneObject *APicked)
{
    // Starts at -1 so that a pick without a layer fails the test below; PickedCylinderStack fills
    // it in, which is why it is called before layer is read. A stack of another class becomes null
    // in the cast.
    int layer = -1;
    auto *model = dynamic_cast<TekKvODVModel *>(PickedCylinderStack(APicked, layer));
    return layer >= 0 ? model : nullptr;
}

// A command on a picked or selected object: the object's errors are written
// to the log and the window goes on.
void Guarded(const QString &ACommand, const std::function<void()> &AWork)
{
    // Caught here because exceptions must not travel out of a slot into Qt's signal delivery.
    try {
        AWork();
    } catch (const std::exception &e) {
        WriteLogLine(ACommand + QStringLiteral(": ") + QString::fromUtf8(e.what()));
    }
}

// The well whose layer is picked (not its indicator), nil otherwise.
TekKvWell *PickedWell(TGLBaseSceneObject *APicked)
{
    int layer = -1;
    auto *well = dynamic_cast<TekKvWell *>(PickedCylinderStack(APicked, layer));
    return layer >= 0 ? well : nullptr;
}

// The node a fence handle stands for: its place among its parent's children
// (-1 without a parent).
int FenceHandleIndex(const TekKvFenceHandle *AHandle)
{
    // Counting starts at 0, so the third child stands for node 2. This holds only as long as the
    // parent's children are the handles in node order.
    const TGLBaseSceneObject *parent = AHandle->Parent();
    return parent ? parent->IndexOfChild(AHandle) : -1;
}

} // namespace

// A null area gives an empty list, so callers can pass mdiArea() of a window that is in no area.
// Sub-windows of other classes are skipped by the cast.
QList<TfViewer *> ViewerWindows(QMdiArea *AArea)
{
    QList<TfViewer *> result;
    if (AArea)
        for (QMdiSubWindow *w : AArea->subWindowList())
            if (auto *v = qobject_cast<TfViewer *>(w))
                result << v;
    return result;
}

// Order matters here: the menus need the actions, and the connections to the menus need the menus.
// The render clock is optional; without a global object or cadencer the window is still built, but
// no clock moves or repaints its view.
TfViewer::TfViewer(QWidget *AParent) : QMdiSubWindow(AParent)
{
    SetHelpContext(this, 10034);
    // Closing the window deletes it, so the destructor has to leave nothing behind that still
    // points to it.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("fViewer"));
    setWindowTitle(QStringLiteral("Camera Viewer"));
    FKalvoraViewer = new TekKalvoraViewer(this);
    FKalvoraViewer->setObjectName(QStringLiteral("KalvoraViewer"));
    FKalvoraViewer->Buffer().BackgroundColor = clBlack;
    FKalvoraViewer->Buffer().FaceCulling = false;
    setWidget(FKalvoraViewer);
    FKalvoraViewer->installEventFilter(this);
    FKalvoraViewer->setMouseTracking(true);

    BuildActions();
    BuildMenus();
    FKalvoraViewer->PopupMenu = FPopup;
    connect(FPopup, &QMenu::aboutToShow, this, &TfViewer::UpdateActions);
    // The "Viewer" menu of the main window follows what there is too (bookmarks a loaded project brought).
    connect(FViewerMenu, &QMenu::aboutToShow, this, &TfViewer::UpdateActions);
    connect(FPopup, &QMenu::aboutToHide, this, [this] { FKalvoraViewer->SetPopupShowing(false); });
    connect(FKalvoraViewer, &TekKalvoraViewer::KvCameraChanged, this, [this] { UpdateCaption(); });
    // The compass over each drawn frame.
    connect(FKalvoraViewer, &TGLSceneViewer::AfterRender, this, &TfViewer::KalvoraViewerPostRender);

    FTimerFPS = new QTimer(this);
    FTimerFPS->setInterval(1000);
    // Frames are counted as the view reports its renders.
    auto frames = std::make_shared<int>(0);
    // The counter is shared by this lambda and the timer's and lives as long as either connection
    // does.
    connect(FKalvoraViewer, &TekKalvoraViewer::KvCameraChanged, this, [frames] { ++*frames; });
    // The interval is one second, so the count is the rate itself: 30 reports give SetFPS(30). The
    // count is cleared on each tick, whether or not this view is the current one.
    connect(FTimerFPS, &QTimer::timeout, this, [this, frames] {
        TekKalvoraGlobal *g = KalvoraGlobal();
        if (g && g->KalvoraViewer() == FKalvoraViewer)
            g->SetFPS(*frames);
        *frames = 0;
    });
    // Started again by moveEvent while the window moves, so it fires once, 500 ms after the last
    // move.
    FViewerUpdateTimer = new QTimer(this);
    FViewerUpdateTimer->setInterval(500);
    FViewerUpdateTimer->setSingleShot(true);
    connect(FViewerUpdateTimer, &QTimer::timeout, this, [this] {
        for (TfViewer *other : ViewerWindows(mdiArea()))
            if (other != this && other->KalvoraViewer()->Frozen) {
                // repaint() draws at once, so the view can be frozen again on the next line.
                // update() would only queue the paint, which would then come while Frozen is true
                // again.
                other->KalvoraViewer()->Frozen = false;
                other->KalvoraViewer()->repaint();
                other->KalvoraViewer()->Frozen = true;
            }
    });
    // Takes the near plane figures out of the status bar one second after NearPlaneStatus was last
    // called.
    FNearPlaneBiasTimer = new QTimer(this);
    FNearPlaneBiasTimer->setInterval(1000);
    FNearPlaneBiasTimer->setSingleShot(true);
    connect(FNearPlaneBiasTimer, &QTimer::timeout, this, [] {
        if (TekKalvoraGlobal *g = KalvoraGlobal())
            g->ShowStatusText(QString());
    });

    // The render clock moves the current view and repaints every view.
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TGLCadencer *cadencer = g->Cadencer()) {
            // The clock can outlive the window, so the handler holds a guarded pointer that turns
            // null when the view is deleted. The id is kept for the destructor, which removes the
            // handler.
            QPointer<TekKalvoraViewer> viewer = FKalvoraViewer;
            FCadencerProgressId = cadencer->AddOnProgress([viewer](TGLCadencer *, double ADeltaTime, double) {
                if (!viewer)
                    return;
                TekKalvoraGlobal *gl = KalvoraGlobal();
                if (gl && gl->KalvoraViewer() == viewer)
                    viewer->DoProgress(ADeltaTime);
                viewer->update();
            });
        }

    // The handler captures this, so the destructor has to unregister it.
    RegisterMessageWindow(this, [this](unsigned m, quintptr w, qintptr) { HandleMessage(m, w); });
    // The old state is ignored: a change that leaves the window active, such as maximising it,
    // runs the activation again. Losing the active state stops the frame counter's timer, which
    // DoFormActivate starts.
    connect(this, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates, Qt::WindowStates now) {
        if (now & Qt::WindowActive)
            DoFormActivate();
        else
            FTimerFPS->stop();
    });
    UpdateCaption();
}

TfViewer::~TfViewer()
{
    // The sub-window's own destructor still announces a state change, when
    // this is no viewer any more.
    disconnect(this, &QMdiSubWindow::windowStateChanged, this, nullptr);
    // Done before the members go, as a message would otherwise reach HandleMessage of a
    // half-destroyed window.
    UnregisterMessageWindow(this);
    if (TekKalvoraGlobal *g = KalvoraGlobal()) {
        if (FCadencerProgressId >= 0 && g->Cadencer())
            g->Cadencer()->RemoveOnProgress(FCadencerProgressId);
        // closeEvent clears this pointer too, but a window can be deleted without being closed.
        if (g->KalvoraViewer() == FKalvoraViewer)
            g->SetKalvoraViewer(nullptr);
    }
}

void TfViewer::KalvoraViewerPostRender()
{
    try {
        // The painter is local to the try block, so painting ends properly even if DrawCompass
        // throws. A failure costs the compass, not the frame.
        QPainter canvas(FKalvoraViewer);
        canvas.setRenderHint(QPainter::Antialiasing, false);
        FKalvoraViewer->DrawCompass(canvas);
    } catch (const std::exception &e) {
        WriteLogLine(QStringLiteral("Viewer compass: ") + QString::fromUtf8(e.what()));
    }
}

TekKvCamera *TfViewer::KvCamera() const
{
    return FKalvoraViewer->KvCamera();
}

// The caption shows the camera's name and several commands need a camera, so both are refreshed
// after the view has it.
void TfViewer::SetKvCamera(TekKvCamera *ACamera)
{
    FKalvoraViewer->SetKvCamera(ACamera);
    UpdateCaption();
    UpdateActions();
}

// Null for an unknown name. BuildMenus and UpdateActions use the result without a test, so a name
// written there has to be one that BuildActions added.
QAction *TfViewer::Action(const QString &AName) const
{
    const auto it = FActions.find(AName);
    return it == FActions.end() ? nullptr : it->second;
}

// The window owns the action, and FActions is only the index by name. Adding a name twice would
// replace the entry and leave the first action out of Action()'s reach.
QAction *TfViewer::Add(const QString &AName, const QString &ACaption, const QString &AHint)
{
    auto *a = new QAction(ACaption, this);
    a->setObjectName(AName);
    if (!AHint.isEmpty())
        a->setToolTip(AHint);
    FActions[AName] = a;
    return a;
}

// Creates the actions by name, mostly through the local helper on, which wraps the work in Guarded
// so that an error is logged under the action's name. What is visible or enabled later is left to
// UpdateActions.
void TfViewer::BuildActions()
{
    // A function and not a pointer, since the camera is set after the actions are built and can
    // change; the commands ask for it when they are triggered.
    auto camera = [this] { return KvCamera(); };
    auto on = [this](const QString &AName, const QString &ACaption, std::function<void()> AWork,
                     const QString &AHint = QString()) {
        QAction *a = Add(AName, ACaption, AHint);
        connect(a, &QAction::triggered, this, [AName, AWork = std::move(AWork)] { Guarded(AName, AWork); });
        return a;
    };
    on(
        QStringLiteral("aViewerMoveToCoordinate"), QStringLiteral("Move To Coordinate..."),
        [camera] {
            if (TekKvCamera *c = camera())
                c->GoToTargetDialog();
        },
        QStringLiteral("Move camera to coordinate"));
    on(QStringLiteral("aViewerCameraProperties"), QStringLiteral("Camera Properties..."), [camera] {
        if (TekKvCamera *c = camera())
            c->ShowEditor();
    });
    // A shortcut has to be set here: BuildMenus, which runs next, puts the actions that have one
    // on the view, and would miss a later one.
    on(
        QStringLiteral("aViewerNearPlaneIncrease"), QStringLiteral("Increase Near Plane Bias"),
        [this] { ChangeNearPlane(true); }, QStringLiteral("Increase camera cutoff plane distance"))
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    on(
        QStringLiteral("aViewerNearPlaneDecrease"), QStringLiteral("Decrease Near Plane Bias"),
        [this] { ChangeNearPlane(false); }, QStringLiteral("Decrease camera cutoff plane distance"))
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_U));
    on(
        QStringLiteral("aViewerAddCameraBookmark"), QStringLiteral("Save Camera Bookmark..."),
        [this, camera] {
            if (TekKvCameraBookmarks *b = KvCameraBookmarks())
                if (b->AddNew(camera()))
                    UpdateActions();
        },
        QStringLiteral("Add a shortcut to current camera position"));
    on(QStringLiteral("aViewerClearCameraBookmarks"), QStringLiteral("Clear Camera Bookmarks..."), [this] {
        if (MessageDlgOwnerCentered(this, QStringLiteral("Clear all saved camera bookmarks?"),
                                    TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel})
            == TModalResult::mrOk)
            if (TekKvCameraBookmarks *b = KvCameraBookmarks()) {
                b->Clear();
                UpdateActions();
            }
    });
    on(QStringLiteral("aViewerManageBookmarks"), QStringLiteral("Manage Camera Bookmarks..."), [this] {
        if (TekKvCameraBookmarks *b = KvCameraBookmarks())
            b->ShowEditor();
        UpdateActions();
    });
    on(QStringLiteral("aViewerObjectProperties"), QStringLiteral("Object Properties..."), [] {
        if (TekKalvoraGlobal *g = KalvoraGlobal())
            if (g->KalvoraManager())
                g->KalvoraManager()->ShowEditor();
    });
    on(QStringLiteral("aViewerLegend"), QStringLiteral("Show Legend"), [] {
        if (TekKvObject *s = SelectedObject())
            s->SetLegendVisible(true);
    });
    on(QStringLiteral("aViewerObjectInfo"), QStringLiteral("Object Info..."), [] {
        if (auto *events = dynamic_cast<IekKvMouseObjectEvents *>(PickedObject()))
            events->MouseShowInfo();
    });
    // The fence's own flag is flipped, not the action's check mark, which Qt has already toggled
    // by the time this runs. UpdateActions later sets the mark from the fence, so the two cannot
    // drift apart.
    on(QStringLiteral("aViewerBlankingActive"), QStringLiteral("Blanking Active"), [] {
        if (auto *f = dynamic_cast<TekKvFence *>(SelectedObject())) {
            f->SetBlankingActive(!f->BlankingActive());
            if (TekKalvoraGlobal *g = KalvoraGlobal())
                if (g->KalvoraManager())
                    g->KalvoraManager()->Repaint();
        }
    })->setCheckable(true);
    on(QStringLiteral("aViewerMovementInsertNode"), QStringLiteral("Insert Waypoint"), [] {
        if (auto *w = dynamic_cast<TekWaypoint *>(PickedObject()))
            if (TekKvMovement *m = w->Movement()) {
                m->InsertWayPoint(w);
                if (TekKalvoraGlobal *g = KalvoraGlobal())
                    if (g->KalvoraManager())
                        g->KalvoraManager()->ObjectChanged(m);
            }
    });
    on(QStringLiteral("aViewerMovementDeleteNode"), QStringLiteral("Delete Waypoint"), [] {
        if (auto *w = dynamic_cast<TekWaypoint *>(PickedObject()))
            if (TekKvMovement *m = w->Movement()) {
                // m is fetched before the deletion and serves the notice afterwards; the waypoint
                // w is not touched again.
                m->DeleteWayPoint(w);
                if (TekKalvoraGlobal *g = KalvoraGlobal())
                    if (g->KalvoraManager())
                        g->KalvoraManager()->ObjectChanged(m);
            }
    });
    // The main window gets the object's address as a plain number. Here it is the address of a
    // TekKvCamera, in the two edit commands below that of a TekKvObject, and the receiver has to
    // turn it back into the same class.
    on(QStringLiteral("aViewerActivateCamera"), QStringLiteral("Activate Camera"), [] {
        if (auto *c = dynamic_cast<TekKvCamera *>(SelectedObject()))
            PostMessageToMainForm(KV_WM_USER + 14, quintptr(c), 0);
    });
    on(QStringLiteral("aEditorStart"), QStringLiteral("Start Edit Session"), [] {
        if (TekKvObject *s = SelectedObject())
            PostMessageToMainForm(KV_WM_USER + 21, quintptr(s), 0);
    });
    on(QStringLiteral("aEditorStop"), QStringLiteral("Stop Edit Session"), [] {
        if (TekKvObject *s = SelectedObject())
            PostMessageToMainForm(KV_WM_USER + 22, quintptr(s), 0);
    });
    on(QStringLiteral("aViewerOpenGLInfo"), QStringLiteral("OpenGL Info..."), [this] {
        const QSurfaceFormat f = FKalvoraViewer->format();
        MessageDlgOwnerCentered(this,
                                QStringLiteral("OpenGL %1.%2\rDepth buffer: %3 bits\rSamples: %4")
                                    .arg(f.majorVersion())
                                    .arg(f.minorVersion())
                                    .arg(f.depthBufferSize())
                                    .arg(f.samples()),
                                TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
    });

    // Commands on picked or selected objects of some kinds: UpdateActions
    // shows them when such an object is picked or selected.
    on(QStringLiteral("aViewerJupiterGEUS_HTML"), QStringLiteral("Online Jupiter Well Report (HTML) ..."), [] {
        if (const TekKvWell *w = PickedWell(PickedObject()))
            w->BrowseGEUS_HTML();
    });
    on(QStringLiteral("aViewerJupiterGEUS_PDF"), QStringLiteral("Online Jupiter Well Report (PDF) ..."), [] {
        if (const TekKvWell *w = PickedWell(PickedObject()))
            w->BrowseGEUS_PDF();
    });
    on(QStringLiteral("aViewerFenceInsertNode"), QStringLiteral("Insert Node"), [] {
        if (auto *h = dynamic_cast<TekKvFenceHandle *>(PickedObject()))
            if (TekKvFence *f = h->Fence())
                f->InsertNode(FenceHandleIndex(h));
    });
    on(QStringLiteral("aViewerFenceDeleteNode"), QStringLiteral("Delete Node"), [] {
        if (auto *h = dynamic_cast<TekKvFenceHandle *>(PickedObject()))
            if (TekKvFence *f = h->Fence())
                f->DeleteNode(FenceHandleIndex(h));
    });
    on(
        QStringLiteral("aViewerShowProfileWindow"), QStringLiteral("Show Profile Window"),
        [] {
            if (auto *p = dynamic_cast<TekKvFenceProfile *>(SelectedObject()))
                p->SetProfileWindowVisible(true);
        },
        QStringLiteral("Show profile in 2D window"));
    on(QStringLiteral("aViewerHideLabels"), QStringLiteral("Hide Labels"), [] {
        int layer = -1;
        TekKvCylinderStack *stack = PickedCylinderStack(PickedObject(), layer);
        // The first test drops a pick that is no stack, the second a pick on the stack's
        // indicator, which leaves layer negative.
        if (!stack || layer < 0)
            return;
        stack->SetHideLabels(!stack->HideLabels());
        if (TekKvCylinderStacks *stacks = stack->CylinderStacks()) {
            // The cache is marked stale before the manager hears of the change, so whatever the
            // notice sets off finds the mark already set.
            if (stacks->CacheManager())
                stacks->CacheManager()->SetMustUpdateCache(true);
            if (TekKalvoraGlobal *g = KalvoraGlobal())
                if (g->KalvoraManager())
                    g->KalvoraManager()->ObjectChanged(stacks);
        }
    })->setCheckable(true);
    // Hidden until UpdateActions has looked at the pick and the selection, which happens at the
    // latest when a menu is about to open.
    for (const char *name : {"aViewerJupiterGEUS_HTML", "aViewerJupiterGEUS_PDF", "aViewerFenceInsertNode",
                             "aViewerFenceDeleteNode", "aViewerShowProfileWindow", "aViewerHideLabels"})
        Action(QString::fromLatin1(name))->setVisible(false);
    // Commands on objects of later kinds: shown only when such an object is
    // picked or selected.
    struct TLater
    {
        const char *Name;
        const char *Caption;
        const char *Needs;
    };
    for (const TLater &l :
         {TLater{"aViewerShowSolidPolyline", "Show Solid Layers At Polyline", kvcap::SolidLayers},
          TLater{"aViewerShowSolidBuffer", "Show Solid Layers At Buffer", kvcap::SolidLayers},
          TLater{"aEditorShowMetaPlane", "Show Meta Plane Editor (Ctrl+DblClick)", kvcap::ViewerPlaneDocEditor}}) {
        QAction *a = Add(QString::fromLatin1(l.Name), QString::fromLatin1(l.Caption));
        // Hidden and disabled first, then bound; the work is connected further down, whatever the
        // binding returns.
        a->setVisible(false);
        a->setEnabled(false);
        if (l.Needs)
            KvBindCommand(a, {QString::fromLatin1(l.Needs)});
    }
    // A fence's walls through the solid layers: along its polyline, around its buffer.
    for (const bool buffer : {false, true}) {
        QAction *a = Action(QString::fromLatin1(buffer ? "aViewerShowSolidBuffer" : "aViewerShowSolidPolyline"));
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [buffer] {
            Guarded(QStringLiteral("aViewerShowSolid"), [buffer] {
                // A selection that is no fence leaves both casts null and returns, so fence is
                // valid below. A profile has both flags; for a region only the polyline one is
                // switched, so the buffer command does nothing on it.
                auto *fence = dynamic_cast<TekKvFence *>(SelectedObject());
                if (auto *p = dynamic_cast<TekKvFenceProfile *>(fence)) {
                    bool &flag = buffer ? p->Settings().SolidBuffer : p->Settings().SolidPolyline;
                    flag = !flag;
                } else if (auto *r = dynamic_cast<TekKvFenceRegion *>(fence); r && !buffer)
                    r->SetSolidPolyline(!r->SolidPolyline());
                else
                    return;
                fence->UpdateFreeformLayers();
                if (TekKalvoraGlobal *g = KalvoraGlobal())
                    if (g->KalvoraManager())
                        g->KalvoraManager()->Repaint();
            });
        });
    }
    // The sub-item editors of the selected point set's point under the mouse.
    connect(Action(QStringLiteral("aEditorShowMetaPlane")), &QAction::triggered, this, [] {
        Guarded(QStringLiteral("aEditorShowMetaPlane"), [] {
            if (auto *points = dynamic_cast<TekKvXYZPoints *>(SelectedObject()))
                points->ShowPointSubItemEditor(points->PointIndexOfPicked(PickedObject()));
        });
    });
    Add(QStringLiteral("aViewerODVInspect"), QStringLiteral("Inspect..."))->setVisible(false);

    // Inspecting a picked 1D model layer (UpdateActions shows and enables it).
    QAction *inspect = Action(QStringLiteral("aViewerODVInspect"));
    connect(inspect, &QAction::triggered, this, [] {
        Guarded(QStringLiteral("aViewerODVInspect"), [] {
            if (TekKvODVModel *m = PickedODVModel(PickedObject()))
                m->ShowInspector();
        });
    });

    // Tools: one check group.
    FToolGroup = new QActionGroup(this);
    FToolGroup->setExclusive(true);
    for (const TKvToolCommand &c : ToolCommands()) {
        if (c.Type == TekKvToolType::ttInfo)
            continue; // the info tool is the main window's
        QAction *a = Add(QString::fromLatin1(c.Name), QString::fromLatin1(c.Caption));
        a->setCheckable(true);
        FToolGroup->addAction(a);
        // "No tool" stays hidden: the group checks it while an editing tool is active.
        if (c.Type == TekKvToolType::ttNone)
            a->setVisible(false);
        const TekKvToolType type = c.Type;
        // triggered comes from the user's choice and not from setChecked, so CheckToolAction can
        // move the mark without setting the tool again.
        connect(a, &QAction::triggered, this, [type] { SetActiveTool(type); });
    }
    Action(QStringLiteral("aToolDefault"))->setChecked(true);

    on(QStringLiteral("aDigiCreate"), QStringLiteral("Create Object From Digitized Points"), [] {
        TekKvToolDigitizer *tool = ActiveDigitizerTool();
        // The measure tool can be the active digitizer too, but objects are then created with the
        // plain digitizer, which also steps in when no digitizer is active. Another active
        // digitizer is kept as it is.
        if (!tool || tool->ToolType() == TekKvToolType::ttMeasure)
            tool = SharedDigitizerTool(TekKvToolType::ttDigitizer);
        if (tool)
            tool->CreateObjectDlg();
    });
    on(QStringLiteral("aDigiSave"), QStringLiteral("Save Digitized Points..."), [this] {
        const QString name = PromptForFileName(this, QStringLiteral("Export to CSV"),
                                               QStringLiteral("CSV File (*.csv)"), QStringLiteral("csv"), true);
        if (!name.isEmpty())
            SharedDigiCoords().SaveToFile(name);
    });
    on(QStringLiteral("aDigiDeleteLast"), QStringLiteral("Delete Last Digitized Point"),
       [] { SharedDigiCoords().DeleteLast(); });
    on(QStringLiteral("aDigiClear"), QStringLiteral("Clear Digitized Points..."), [] { SharedDigiCoords().Clear(); });
}

// Places the actions that BuildActions made; both menus show the same objects, so one
// UpdateActions serves both. The bookmark submenus stay empty here and are filled by
// FillBookmarkMenu.
void TfViewer::BuildMenus()
{
    // Takes the names in menu order; "-" stands for a separator, and another name has to exist in
    // FActions, as the result of Action is used untested.
    auto add = [this](QMenu *AMenu, std::initializer_list<const char *> ANames) {
        for (const char *n : ANames)
            if (QString::fromLatin1(n) == QLatin1String("-"))
                AMenu->addSeparator();
            else if (QString::fromLatin1(n) == QLatin1String("aViewerAddCameraBookmark"))
                // The menus say what saving a bookmark does in their own words.
                AddMenuItem(AMenu, Action(QString::fromLatin1(n)), Action(QString::fromLatin1(n))->text(),
                            QStringLiteral("Add a bookmark at current camera position"));
            else
                AMenu->addAction(Action(QString::fromLatin1(n)));
    };
    FPopup = new QMenu(this);
    add(FPopup, {"aViewerObjectProperties",
                 "aViewerLegend",
                 "aViewerObjectInfo",
                 "aEditorShowMetaPlane",
                 "aViewerHideLabels",
                 "aViewerODVInspect",
                 "aViewerShowProfileWindow",
                 "-",
                 "aEditorStart",
                 "aEditorStop",
                 "-",
                 "aViewerBlankingActive",
                 "aViewerShowSolidPolyline",
                 "aViewerShowSolidBuffer",
                 "-",
                 "aToolDefault",
                 "aToolMeasure",
                 "aToolDigitizer",
                 "aToolDigitizerProfile",
                 "aToolDigitizerRegion",
                 "aToolDigitizerMovement",
                 "-"});
    add(FPopup->addMenu(QStringLiteral("Digitizer")), {"aDigiCreate", "aDigiSave", "aDigiDeleteLast", "aDigiClear"});
    add(FPopup, {"-", "aViewerJupiterGEUS_HTML", "aViewerJupiterGEUS_PDF", "aViewerMovementInsertNode",
                 "aViewerMovementDeleteNode", "aViewerFenceInsertNode", "aViewerFenceDeleteNode", "-",
                 "aViewerActivateCamera", "aViewerCameraProperties"});
    FPopupBookmarks = FPopup->addMenu(QStringLiteral("Camera Bookmarks"));
    add(FPopup, {"aViewerAddCameraBookmark", "aViewerClearCameraBookmarks", "aViewerManageBookmarks", "-",
                 "aViewerMoveToCoordinate", "-", "aViewerNearPlaneIncrease", "aViewerNearPlaneDecrease", "-",
                 "aViewerOpenGLInfo"});

    FViewerMenu = new QMenu(QStringLiteral("Viewer"), this);
    add(FViewerMenu, {"aViewerCameraProperties"});
    FViewerBookmarks = FViewerMenu->addMenu(QStringLiteral("Camera Bookmarks"));
    add(FViewerMenu, {"aViewerAddCameraBookmark", "aViewerClearCameraBookmarks", "aViewerManageBookmarks", "-",
                      "aViewerMoveToCoordinate", "-", "aViewerNearPlaneIncrease", "aViewerNearPlaneDecrease"});
    // The shortcuts work while the view has the focus.
    for (const auto &[name, action] : FActions)
        if (!action->shortcut().isEmpty())
            FKalvoraViewer->addAction(action);
}

// Rebuilt from the list at each UpdateActions, so added, renamed and deleted bookmarks show up.
// Without a list the menu stays empty.
void TfViewer::FillBookmarkMenu(QMenu *AMenu)
{
    AMenu->clear();
    TekKvCameraBookmarks *bookmarks = KvCameraBookmarks();
    if (!bookmarks)
        return;
    for (int i = 0; i < bookmarks->Count(); ++i) {
        TekKvCameraBookmark *b = bookmarks->Items(i);
        QAction *a = AMenu->addAction(b->DisplayName);
        // b may be deleted between filling the menu and the click, so its address is compared with
        // the current list before it is used. A bookmark no longer in the list does nothing, nor
        // does a window without a camera.
        connect(a, &QAction::triggered, this, [this, b] {
            TekKvCameraBookmarks *list = KvCameraBookmarks();
            if (!list || !KvCamera())
                return;
            for (int j = 0; j < list->Count(); ++j)
                if (list->Items(j) == b) {
                    KvCamera()->MoveToBookmark(b);
                    return;
                }
        });
    }
}

void TfViewer::UpdateCaption()
{
    TekKvCamera *camera = KvCamera();
    QString caption = QStringLiteral("   Camera Viewer");
    if (camera) {
        TekKalvoraGlobal *g = KalvoraGlobal();
        // The global screen text wins if there is one; otherwise the camera's own name is shown
        // after three spaces.
        caption = g && !g->ScreenText().isEmpty() ? g->ScreenText() : QStringLiteral("   ") + camera->DisplayName();
    }
    // This runs at each camera report of the view, so an unchanged title is not set again.
    if (windowTitle() != caption)
        setWindowTitle(caption);
}

// Works from two objects: s, the selection, and picked, the object last picked in the current
// viewer. Either may be null; dynamic_cast passes null on, so the tests further down cover both a
// missing and an unsuitable object. It runs from signals, hence the log entry instead of an
// exception.
void TfViewer::UpdateActions()
{
    try {
        TekKvObject *s = SelectedObject();
        TGLBaseSceneObject *picked = PickedObject();
        QAction *props = Action(QStringLiteral("aViewerObjectProperties"));
        props->setEnabled(s != nullptr);
        props->setText(s ? QStringLiteral("Object Properties... (\"%1\")").arg(s->DisplayName())
                         : QStringLiteral("Object Properties..."));
        Action(QStringLiteral("aViewerLegend"))->setVisible(s && s->LegendEnabled());
        Action(QStringLiteral("aViewerObjectInfo"))->setEnabled(dynamic_cast<IekKvMouseObjectEvents *>(picked));
        // Includes the null test of s, on which the uses of s->Editing() below rely. For an
        // editable object both entries are visible and exactly one is enabled.
        const bool editable = s && s->Editable();
        Action(QStringLiteral("aEditorStart"))->setVisible(editable);
        Action(QStringLiteral("aEditorStop"))->setVisible(editable);
        Action(QStringLiteral("aEditorStart"))->setEnabled(editable && !s->Editing());
        Action(QStringLiteral("aEditorStop"))->setEnabled(editable && s->Editing());
        auto *fence = dynamic_cast<TekKvFence *>(s);
        {
            // Walls of the selected fence through the solid layers, while such layers can exist.
            auto *profile = dynamic_cast<TekKvFenceProfile *>(s);
            auto *region = dynamic_cast<TekKvFenceRegion *>(s);
            const bool layers = KvCapabilities().Has(QString::fromLatin1(kvcap::SolidLayers));
            QAction *polyline = Action(QStringLiteral("aViewerShowSolidPolyline"));
            QAction *buffer = Action(QStringLiteral("aViewerShowSolidBuffer"));
            polyline->setVisible(layers && (profile || region));
            buffer->setVisible(layers && profile);
            // Without the capability the enabled state set by the binding in BuildActions is left
            // alone.
            if (layers) {
                polyline->setEnabled(profile || region);
                buffer->setEnabled(profile != nullptr);
                polyline->setChecked(profile ? profile->Settings().SolidPolyline : region && region->SolidPolyline());
                buffer->setChecked(profile && profile->Settings().SolidBuffer);
            }
        }
        QAction *blanking = Action(QStringLiteral("aViewerBlankingActive"));
        blanking->setVisible(fence != nullptr);
        if (fence) {
            blanking->setChecked(fence->BlankingActive());
            // The text names what a click would do, the check mark the present state.
            blanking->setText(fence->BlankingActive() ? QStringLiteral("Deactivate Blanking")
                                                      : QStringLiteral("Activate Blanking"));
        }
        {
            auto *points = dynamic_cast<TekKvXYZPoints *>(s);
            QAction *meta = Action(QStringLiteral("aEditorShowMetaPlane"));
            meta->setVisible(points != nullptr);
            // The binding keeps its say while the capability is missing. With it, the command
            // needs a point of this set to be picked: index 0 is a valid point, a negative index
            // is none.
            if (KvCapabilities().Has(QString::fromLatin1(kvcap::ViewerPlaneDocEditor)))
                meta->setEnabled(points && points->PointIndexOfPicked(picked) >= 0);
        }
        TekKvODVModel *model = PickedODVModel(picked);
        Action(QStringLiteral("aViewerODVInspect"))->setVisible(model != nullptr);
        Action(QStringLiteral("aViewerODVInspect"))->setEnabled(model && model->InspectEnabled());
        int pickedLayer = -1;
        TekKvCylinderStack *stack = PickedCylinderStack(picked, pickedLayer);
        // A pick on the indicator comes back with a negative layer; it counts as no stack here, as
        // in PickedODVModel.
        if (pickedLayer < 0)
            stack = nullptr;
        QAction *hideLabels = Action(QStringLiteral("aViewerHideLabels"));
        hideLabels->setVisible(stack != nullptr);
        if (stack) {
            hideLabels->setEnabled(stack->CylinderStacks() && stack->CylinderStacks()->HasVisibleLabels3D());
            hideLabels->setChecked(stack->HideLabels());
        }
        const TekKvWell *well = PickedWell(picked);
        for (const char *name : {"aViewerJupiterGEUS_HTML", "aViewerJupiterGEUS_PDF"})
            Action(QString::fromLatin1(name))->setVisible(well && well->SupportsBrowseGEUS());
        auto *profile = dynamic_cast<TekKvFenceProfile *>(s);
        QAction *profileWindow = Action(QStringLiteral("aViewerShowProfileWindow"));
        profileWindow->setVisible(profile != nullptr);
        profileWindow->setEnabled(profile && !profile->GetProfileWindowVisible());
        auto *handle = dynamic_cast<TekKvFenceHandle *>(picked);
        Action(QStringLiteral("aViewerFenceInsertNode"))->setVisible(handle != nullptr);
        Action(QStringLiteral("aViewerFenceDeleteNode"))->setVisible(handle != nullptr);
        // The last node has to stay: with two nodes the command is enabled, with one it is not.
        // The same rule holds for waypoints below.
        Action(QStringLiteral("aViewerFenceDeleteNode"))
            ->setEnabled(handle && handle->Fence() && handle->Fence()->FenceNodes()->Count() > 1);
        auto *waypoint = dynamic_cast<TekWaypoint *>(picked);
        Action(QStringLiteral("aViewerMovementInsertNode"))->setVisible(waypoint != nullptr);
        Action(QStringLiteral("aViewerMovementDeleteNode"))->setVisible(waypoint != nullptr);
        Action(QStringLiteral("aViewerMovementDeleteNode"))
            ->setEnabled(waypoint && waypoint->Movement() && waypoint->Movement()->WaypointCount() > 1);
        auto *selectedCamera = dynamic_cast<TekKvCamera *>(s);
        Action(QStringLiteral("aViewerActivateCamera"))->setVisible(selectedCamera != nullptr);
        Action(QStringLiteral("aViewerActivateCamera"))->setEnabled(selectedCamera && !selectedCamera->Active());
        const bool hasCamera = KvCamera() != nullptr;
        for (const char *name : {"aViewerMoveToCoordinate", "aViewerCameraProperties", "aViewerNearPlaneIncrease",
                                 "aViewerNearPlaneDecrease", "aViewerAddCameraBookmark"})
            Action(QString::fromLatin1(name))->setEnabled(hasCamera);
        FillBookmarkMenu(FPopupBookmarks);
        FillBookmarkMenu(FViewerBookmarks);
        // Clearing needs bookmarks to clear.
        const TekKvCameraBookmarks *bookmarks = KvCameraBookmarks();
        const bool anyBookmark = bookmarks && bookmarks->Count() > 0;
        QAction *clearBookmarks = Action(QStringLiteral("aViewerClearCameraBookmarks"));
        clearBookmarks->setEnabled(anyBookmark);
        clearBookmarks->setToolTip(anyBookmark ? QStringLiteral("Clear all saved camera bookmarks")
                                               : QStringLiteral("There are no camera bookmarks to clear"));
        TekKalvoraGlobal *g = KalvoraGlobal();
        const TekKvToolType tool = g ? g->ActiveToolType() : TekKvToolType::ttNone;
        // False for the grid editor's two polygon tools, which shuts the four digitizer commands;
        // another tool, or no global object, leaves them enabled.
        const bool digitizing = tool != TekKvToolType::ttGridPolyHori && tool != TekKvToolType::ttGridPolyVert;
        // A disabled command says what it waits for, as in the other windows.
        for (const char *name :
             {"aToolDigitizer", "aToolDigitizerProfile", "aToolDigitizerRegion", "aToolDigitizerMovement"}) {
            QAction *a = Action(QString::fromLatin1(name));
            a->setEnabled(digitizing);
            KvShowStateReason(a, QStringLiteral("The editor's polygon tool is digitizing; choose another tool first"));
        }
        const bool points = !SharedDigiCoords().IsEmpty();
        for (const char *name : {"aDigiCreate", "aDigiSave", "aDigiDeleteLast", "aDigiClear"}) {
            QAction *a = Action(QString::fromLatin1(name));
            a->setEnabled(points);
            KvShowStateReason(a, QStringLiteral("There are no digitized points"));
        }
    } catch (const std::exception &e) {
        WriteLogLine(QStringLiteral("Viewer actions: ") + QString::fromUtf8(e.what()));
    }
}

// This window has no info tool, so false is passed and the info tool checks the hidden aToolNone,
// as do types without a command. In the exclusive group that clears the visible marks.
// BuildActions adds aToolNone, so a is not null.
void TfViewer::CheckToolAction(TekKvToolType AToolType)
{
    QAction *a = Action(ToolActionName(AToolType, false));
    if (!a->isChecked())
        a->setChecked(true);
    UpdateActions();
}

// For a tool change WParam carries the tool type as a number. Other messages are ignored.
void TfViewer::HandleMessage(unsigned Msg, quintptr WParam)
{
    if (Msg == KvMsgToolChanged)
        CheckToolAction(TekKvToolType(int(WParam)));
    else if (Msg == KvMsgDigiCoordsChanged)
        UpdateActions();
}

// Makes this view the program's current one. That comes first, because UpdateActions reads the
// pick from the current viewer.
void TfViewer::DoFormActivate()
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    if (g)
        g->SetKalvoraViewer(FKalvoraViewer);
    UpdateCaption();
    UpdateActions();
    // The paint is only queued here, so Frozen is already false when it is drawn.
    FKalvoraViewer->update();
    FKalvoraViewer->Frozen = false;
    if (g && g->AutoFreezeViewers())
        for (TfViewer *other : ViewerWindows(mdiArea()))
            if (other != this)
                other->KalvoraViewer()->Frozen = true;
    FTimerFPS->start();
    CheckTextureUnits(this, FKalvoraViewer);
    // The grid editor's move tools place their geometry in this view: a
    // polygon digitized for the editor gives way to the editor's own shape.
    if (g
        && (g->ActiveToolType() == TekKvToolType::ttGridMove || g->ActiveToolType() == TekKvToolType::ttGridMoveApply))
        if (IekKvSceneUi *ui = SceneUi())
            if (auto *editable = dynamic_cast<IekEditableObject *>(ui->EditedObject()))
                editable->EditSetNonPolygonGeometry();
    PostMessageToAllForms(KV_WM_USER + 12, quintptr(KvCamera()), 0);
}

namespace {

TTextureUnitQuery &textureUnitQuery()
{
    static TTextureUnitQuery query = [](TekKalvoraViewer *AViewer) { return QueryTextureUnits(AViewer); };
    return query;
}

} // namespace

TTextureUnitQuery SetTextureUnitQuery(TTextureUnitQuery AQuery)
{
    TTextureUnitQuery old = textureUnitQuery();
    // An empty query restores the built-in one, so the stored function can be called without a
    // test.
    textureUnitQuery() =
        AQuery ? std::move(AQuery) : TTextureUnitQuery([](TekKalvoraViewer *v) { return QueryTextureUnits(v); });
    return old;
}

// Returns the number of units, or -1 when it cannot be told, which CheckTextureUnits takes as not
// known yet. makeCurrent and doneCurrent enclose the GL calls, since these act on the current
// context.
int QueryTextureUnits(TekKalvoraViewer *AViewer)
{
    if (!AViewer || !AViewer->context() || !AViewer->context()->isValid())
        return -1;
    AViewer->makeCurrent();
    QOpenGLFunctions *gl = AViewer->context()->functions();
    // Clears errors left by earlier calls, so that the test after the query sees that query's
    // error only.
    while (gl->glGetError() != GL_NO_ERROR) {}
    // The fixed-function texture units; a core context knows only the
    // texture image units of the fragment stage.
    constexpr GLenum kMaxTextureUnits = 0x84E2;
    GLint units = -1;
    gl->glGetIntegerv(kMaxTextureUnits, &units);
    if (gl->glGetError() != GL_NO_ERROR || units < 0) {
        // Reset first, so a failure of the second query too comes out as -1.
        units = -1;
        gl->glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &units);
    }
    AViewer->doneCurrent();
    return units;
}

// Settles the number once: -1 in the global object means not known yet, and another value ends the
// check at the start.
void CheckTextureUnits(QWidget *AOwner, TekKalvoraViewer *AViewer)
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    if (!g || g->TextureUnits() != -1)
        return;
    const int units = textureUnitQuery()(AViewer);
    // Not known yet (no context): asked again at the next activation.
    if (units < 0)
        return;
    // Stored before the message is shown, so an activation while the message is open does not ask
    // again. With 4 units there is no message, with 3 there is.
    g->SetTextureUnits(units);
    if (units < 4)
        MessageDlgOwnerCentered(
            AOwner,
            QStringLiteral("Your version of OpenGL supports less than 4 texture units. Surface shading will not be "
                           "available!\r"
                           "Furthermore, 3D performance may be very slow!\r"
                           "\r"
                           "This problem may be caused by one of these reasons: \r"
                           "1) Your graphics card hardware is OK but is not installed properly - try to reinstall the "
                           "driver\r"
                           "2) Your graphics is too old or is not supporting OpenGL 2 properly\r"),
            TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

void TfViewer::ChangeNearPlane(bool AIncrease)
{
    TekKvCamera *camera = KvCamera();
    if (!camera || !camera->GLCamera())
        return;
    TGLCamera *gl = camera->GLCamera();
    // One step up or down by the camera's own increment. Only a decrease is held at the minimum:
    // with step 0.5 and minimum 0.1, going down from 0.3 gives -0.2, which is raised to 0.1.
    double bias = gl->NearPlaneBias() + (AIncrease ? 1 : -1) * camera->NearPlaneBiasIncrement();
    if (!AIncrease && bias < camera->MinNearPlaneBias())
        bias = camera->MinNearPlaneBias();
    gl->SetNearPlaneBias(bias);
    NearPlaneStatus();
}

void TfViewer::NearPlaneStatus()
{
    // Starting a running timer begins its second anew, so the text stays while the user keeps
    // stepping.
    FNearPlaneBiasTimer->start();
    TekKvCamera *camera = KvCamera();
    if (!camera || !camera->GLCamera())
        return;
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        g->ShowStatusText(QStringLiteral("Near Plane Bias: ") + FloatToStrFixed(camera->GLCamera()->NearPlaneBias(), 2)
                          + QStringLiteral(" Depth of View: ") + FloatToStrFixed(camera->GLCamera()->DepthOfView(), 2));
}

// Runs after the view has handled the release, so the states follow the new pick. The main window
// is asked to refresh its own commands, and gets one more message for the left button.
void TfViewer::KalvoraViewerMouseUp(Qt::MouseButton AButton)
{
    UpdateActions();
    PostMessageToMainForm(KvMsgEnableDisable, 0, 0);
    if (AButton == Qt::LeftButton)
        PostMessageToMainForm(KV_WM_USER + 26, 0, 0);
}

// Looks at the view's events before the view does. Apart from the wheel they go on to the base
// class's filter, so the view can still handle them.
bool TfViewer::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AWatched == FKalvoraViewer) {
        switch (AEvent->type()) {
        case QEvent::MouseMove:
            // The active tool decides the cursor (the pseudo-well tool leaves it).
            if (TekKalvoraGlobal *g = KalvoraGlobal())
                if (TekKvToolBase *tool = g->ActiveTool())
                    if (tool->ToolType() != TekKvToolType::ttPseudoWell)
                        FKalvoraViewer->setCursor(ToolCursor(tool->Cursor()));
            break;
        case QEvent::MouseButtonRelease: {
            const Qt::MouseButton button = static_cast<QMouseEvent *>(AEvent)->button();
            // Delayed to the event loop, because the view has not seen the release yet at this
            // point. The button is copied since the event is gone by then, and this as context
            // drops the call if the window is deleted.
            QTimer::singleShot(0, this, [this, button] { KalvoraViewerMouseUp(button); });
            break;
        }
        case QEvent::KeyPress: {
            auto *key = static_cast<QKeyEvent *>(AEvent);
            PostMessageToMainForm(KvMsg::WakeRenderer, 0, 0);
            if (key->key() == Qt::Key_Escape)
                SetActiveTool(TekKvToolType::ttDefault);
            break;
        }
        case QEvent::Wheel: {
            auto *wheel = static_cast<QWheelEvent *>(AEvent);
            // Turning the wheel back by one notch gives -120 and so true, forward 120 and so
            // false. Returning true ends the event here, so the view cannot zoom a second time.
            FKalvoraViewer->Zoom(wheel->angleDelta().y() < 0);
            return true;
        }
        default: break;
        }
    }
    return QMdiSubWindow::eventFilter(AWatched, AEvent);
}

// Restarts the 500 ms timer while the window is dragged, so the frozen views are redrawn once at
// the end instead of at each step.
void TfViewer::moveEvent(QMoveEvent *AEvent)
{
    QMdiSubWindow::moveEvent(AEvent);
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (g->AutoUpdateFrozenViewers())
            FViewerUpdateTimer->start();
}

// Lets go of the view and its camera before the base class closes the window, which is then
// deleted. An error from detaching the camera is logged, so the closing goes on.
void TfViewer::closeEvent(QCloseEvent *AEvent)
{
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (g->KalvoraViewer() == FKalvoraViewer)
            g->SetKalvoraViewer(nullptr);
    try {
        FKalvoraViewer->SetKvCamera(nullptr);
    } catch (const std::exception &e) {
        WriteLogLine(QStringLiteral("Viewer closing: ") + QString::fromUtf8(e.what()));
    }
    PostMessageToAllForms(KV_WM_USER + 12, 0, 0);
    QMdiSubWindow::closeEvent(AEvent);
}
