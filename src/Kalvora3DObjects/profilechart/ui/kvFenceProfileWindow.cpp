/*
 * Runs the window of one fence profile: a main chart along the profile, an orthogonal chart across
 * it, and a top plot above each of the two. The constructor builds the layout first, then the
 * named commands, then the menus that look those commands up, and hangs timers between the events
 * and the slower work. A zoom or pan of the main chart goes through Chart1Zoom(), which passes the
 * new range to the top plot, the slider and the orthogonal band; a slider move goes to the profile
 * and, after a pause, to the orthogonal chart. Program messages enter through HandleMessage(), and
 * EnableDisable() derives the state of the commands again from the profile, the active tool and
 * the builder under the mouse of the clicked chart. Showing the window restores its place and
 * starts the extent history; closing it stores the place and clears the history.
 */
#include "kvFenceProfileWindow.h"
#include "kvCommandReasons.h"
#include "qmHelp.h"

#include "kvCapabilities.h"
#include "kvObjectEditors.h"
#include "ekAnnotationEditor.h"
#include "kvGridEditor.h"
#include "kvGridEditorSettings.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraManagerTree.h"
#include "kvProfileSeriesPoints.h"
#include "kvVoxels.h"
#include "kvGrid3D.h"
#include "ekKvFenceProfileAnnotationManager.h"
#include "kvKalvoraGlobal.h"
#include "kvMessages.h"
#include "kvKalvoraTools.h"
#include "kvLog.h"
#include "kvObject.h"
#include "kvProfileNavigation.h"
#include "kvProfileSeriesDigi.h"
#include "kvUserQuestion.h"
#include "kvSceneUi.h"
#include "kvXYZPoints.h"
#include "kvProfileSeriesStacks.h"
#include "kvWells.h"
#include "qmCustomChartExport.h"
#include "qmRegistry.h"
#include "qmWidgetUtils.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolBar>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <tuple>

namespace {

// What "Object Properties..." needs for an object whose form comes only from
// the editor registry (for other objects nothing: their class opens its own).
QStringList ProfileWindowEditorNeeds(TekKvObject *AObject)
{
    // A null object falls through the casts and is tested again before the last ClassName() call,
    // so it ends with no class name and an empty list. The casts are tried in order, and the first
    // class that fits decides.
    QString cls;
    if (dynamic_cast<TekKvGrid3D *>(AObject))
        cls = QStringLiteral("TekKvGrid3D");
    else if (dynamic_cast<TekKvVoxels *>(AObject))
        cls = QStringLiteral("TekKvVoxels");
    else if (dynamic_cast<TekKvFenceProfile *>(AObject)
             && !KvObjectEditors().Has(AObject->ClassName())) // a subclass with its own form
        cls = QStringLiteral("TekKvFenceProfile");
    else if (AObject && AObject->ClassName() == QLatin1String("TekKvFenceRegion"))
        cls = QStringLiteral("TekKvFenceRegion");
    // The list has at most one entry: a three-dimensional grid gives the capability key of
    // "TekKvGrid3D", a well gives an empty list. EnableDisable() binds "Object Properties..." to
    // this list.
    return cls.isEmpty() ? QStringList() : QStringList{TekKvObjectEditors::CapabilityKey(cls)};
}

// Makes a display name usable as one step of a settings path. Both kinds of slash separate steps
// there, so each becomes an underscore: "North/South\1" turns into "North_South_1" and stays one
// key instead of three nested ones.
QString EscapedKeyPart(QString AName)
{
    AName.replace(QLatin1Char('\\'), QLatin1Char('_'));
    AName.replace(QLatin1Char('/'), QLatin1Char('_'));
    return AName;
}

} // namespace

// AProfile must not be null: the end of the constructor reads its name, position and settings
// without a test. The timers started in here first fire when the event loop runs again, so their
// handlers find the window completely built.
TfKvFenceProfileWindow::TfKvFenceProfileWindow(TekKvFenceProfile *AProfile, QWidget *AParent)
    : QMainWindow(AParent), FProfile(AProfile)
{
    SetHelpContext(this, 10287);
    setObjectName(QStringLiteral("fKvFenceProfileWindow"));
    // Closing frees the window; the profile then holds no window.
    setAttribute(Qt::WA_DeleteOnClose, true);
    setWindowTitle(QStringLiteral("Profile Window"));
    setMinimumSize(600, 250);
    resize(992, 551);
    // BuildMenus() has to be the last of the three. It looks its entries up by name among the
    // actions BuildActions() registers, and it attaches menus to the top plots BuildLayout()
    // creates.
    BuildLayout();
    BuildActions();
    BuildMenus();
    // Each slider step restarts this timer, so while the slider is dragged the crossings and the
    // orthogonal chart are left alone. They are brought up to date once, 200 ms after the last
    // step.
    FOrthoTimer.setSingleShot(true);
    FOrthoTimer.setInterval(200);
    connect(&FOrthoTimer, &QTimer::timeout, this, [this] {
        if (!FProfile)
            return;
        FProfile->UpdateCrossings(false, true);
        FTopPlotChartLeft->replot(QCustomPlot::rpQueuedReplot);
        SyncTopPlotScroll();
        FChart2->SetOrthogonalPos(FProfile->OrthoPos());
        FChart2->ResetScale();
    });

    // The registered handler and the editor's list both refer to this window. The destructor has
    // to undo both registrations, otherwise a later message or edit event would reach a freed
    // window.
    RegisterMessageWindow(this, [this](unsigned AMsg, quintptr AWParam, qintptr) { HandleMessage(AMsg, AWParam); });
    if (TekKalvoraEditor *editor = KalvoraEditor())
        editor->AddInterface(this);

    // A step of 17 divides 255 exactly, so the fade takes 15 ticks: 17, 34 and so on up to 255,
    // which is an opacity of 1. The timer repeats and has to stop itself at the end.
    FFadeInTimer.setInterval(1);
    connect(&FFadeInTimer, &QTimer::timeout, this, [this] {
        FAlpha = std::min(255, FAlpha + 17);
        setWindowOpacity(FAlpha / 255.0);
        if (FAlpha < 255)
            return;
        FFadeInTimer.stop();
        // Drawn again once the window is fully there.
        if (FProfile)
            FProfile->UpdateBitmapWin();
    });
    FFadeOutTimer.setInterval(1);
    connect(&FFadeOutTimer, &QTimer::timeout, this, [this] {
        FAlpha = std::max(0, FAlpha - 17);
        setWindowOpacity(FAlpha / 255.0);
        if (FAlpha > 0)
            return;
        // The repeating timer is stopped before close(), since closing also frees the window
        // through its delete-on-close attribute. Nothing of the window is touched after that call.
        FFadeOutTimer.stop();
        close();
    });
    // Each turn of the wheel restarts the timer, so a run of wheel steps becomes a single entry in
    // the extent history, made one second after the last step.
    FWheelTimer.setSingleShot(true);
    FWheelTimer.setInterval(1000);
    connect(&FWheelTimer, &QTimer::timeout, this, [this] {
        AddExtentToHistory();
        EnableDisable();
    });
    // A zoom changes both axes and a pan sends a stream of range changes. The restarted timer
    // gathers them into one rendering of the backdrop, 150 ms after the last change.
    FBitmapZoomTimer.setSingleShot(true);
    FBitmapZoomTimer.setInterval(150);
    connect(&FBitmapZoomTimer, &QTimer::timeout, this, &TfKvFenceProfileWindow::UpdateBitmapZoom);
    for (QCPAxis *axis : {FChart1->xAxis, FChart1->yAxis})
        TqmCustomChart::OnRangeChanged(axis, this, [this] {
            if (FProfile && FProfile->BitmapWinZoomed())
                FBitmapZoomTimer.start();
        });
    // Marks that other views draw here are removed two seconds after the last of them arrived.
    // CursorMoved() and ElevationMoved() restart the timer, so the marks stay for as long as the
    // other view keeps reporting.
    FRefreshTimer.setSingleShot(true);
    FRefreshTimer.setInterval(2000);
    connect(&FRefreshTimer, &QTimer::timeout, this, [this] {
        FChart1->ClearMarks();
        FChart2->ClearMarks();
    });
    FResetToolTimer.setSingleShot(true);
    FResetToolTimer.setInterval(100);
    connect(&FResetToolTimer, &QTimer::timeout, this, [] {
        const TekKalvoraGlobal *g = KalvoraGlobal();
        // Without the global object the previous tool counts as none and nothing happens. Any
        // previous tool other than the two tested below is not brought back either, and the eye
        // dropper stays active.
        const TekKvToolType previous = g ? g->PreviousToolType() : TekKvToolType::ttNone;
        if (previous == TekKvToolType::ttGridPolyVert || previous == TekKvToolType::ttGridEyeDropperGrid)
            SetActiveTool(previous);
    });
    FMouseUpTimer.setSingleShot(true);
    FMouseUpTimer.setInterval(100);
    connect(&FMouseUpTimer, &QTimer::timeout, this, [this] {
        // The flag marks an extent that still has to be stored. It is cleared before the entry is
        // made, so one pan or zoom gives one history entry.
        if (!FSaveExtent)
            return;
        FSaveExtent = false;
        AddExtentToHistory();
        EnableDisable();
    });

    // Each chart learns which section it draws, and the two are linked with each other, before
    // they receive the profile. Whatever SetProfile() sets up can then already rely on these
    // links.
    FChart1->SetOrthogonal(false);
    FChart2->SetOrthogonal(true);
    FChart2->MainChart = FChart1;
    FChart1->OtherChart = FChart2;
    FChart2->OtherChart = FChart1;
    FChart1->SetProfile(FProfile);
    FChart2->SetProfile(FProfile);
    // The orthogonal chart keeps this plain handler. The main chart's is replaced just below by
    // one that also reports the click, brings a tool back and records the extent.
    for (TekKvFenceProfileChart *c : {FChart1, FChart2})
        c->OnPointsChanged = [this] { EnableDisable(); };
    // A pan or zoom of the main chart ends: its extent goes into the history.
    FChart1->OnPointsChanged = [this] {
        if (TekKalvoraEditor *editor = KalvoraEditor())
            editor->ProfileAction(FProfile, TekKvProfileAction::paClicked);
        // A value picked for the polygon or the grid-node tools: that tool comes back.
        if (const TekKalvoraGlobal *g = KalvoraGlobal();
            FClickedChart && g && g->ActiveToolType() == TekKvToolType::ttGridEyeDropper)
            FResetToolTimer.start();
        // This runs after every mouse-up, so the chart tool decides whether the extent may have
        // changed. With a pan or zoom tool the dependent views follow at once, while the history
        // entry waits 100 ms for the flag's timer.
        const TqmChartTool t = FChart1->ChartTool();
        if (t == TqmChartTool::ctPan || t == TqmChartTool::ctZoomIn || t == TqmChartTool::ctZoomOut) {
            Chart1Zoom();
            FSaveExtent = true;
            FMouseUpTimer.start();
        }
        EnableDisable();
    };
    FChart1->OnShiftClick = [this] { Navigate(TekKvProfileNaviType::pntCenterMouse); };
    FChart1->OnWheelZoomed = [this] {
        Chart1Zoom();
        FWheelTimer.start();
    };
    FChart2->OnMouseMoved = [this] { FChartBelowMouse = FChart2; };
    FChart1->OnMouseMoved = [this] {
        // ChartBelowMouse() falls back on this pointer when neither chart is under the mouse.
        // Below, the slider takes whole numbers: a mouse position of 123.6 sets 124, and further
        // moves within the same unit change nothing, because a slider reports no change for an
        // equal value.
        FChartBelowMouse = FChart1;
        // The orthogonal profile may follow the mouse along the main profile.
        if (FProfile && FProfile->OrthoFollowMouse() && FProfile->Settings().OrthoVisible && isVisible())
            FOrthoSlider->setValue(int(std::lround(FChart1->MouseFencePos)));
    };
    // The object commands look for their builder in the clicked chart. Starting with the main
    // chart gives them a place to look before the first click.
    FClickedChart = FChart1;
    setWindowTitle(FProfile->DisplayName());
    // While the profile sets its window up, it refreshes the charts once when done.
    FChart2->ResetScale();
    if (!FProfile->SettingVisible())
        RefreshCharts();
    // The slider takes its range from the main chart's bottom axis, so it is set after the charts
    // have been given their scale.
    UpdateSlider();
    RefreshTopPlot();
    EnableDisable();
    LayoutToolbars();
}

TfKvFenceProfileWindow::~TfKvFenceProfileWindow()
{
    UnregisterMessageWindow(this);
    if (TekKalvoraEditor *editor = KalvoraEditor())
        editor->RemoveInterface(this);
}

// Handles the program-wide messages. For a tool change the number of the tool travels in AWParam;
// the third message parameter is dropped when the handler is registered, and messages not listed
// here are ignored.
void TfKvFenceProfileWindow::HandleMessage(unsigned AMsg, quintptr AWParam)
{
    switch (AMsg) {
    case KvMsgToolChanged: ApplyTool(TekKvToolType(int(AWParam))); break;
    case KvMsgEnableDisable: EnableDisable(); break;
    case KvMsgDigiCoordsChanged:
    case KvMsgMeasureChanged:
        // Both charts show the changed points.
        for (TekKvFenceProfileChart *c : {FChart1, FChart2})
            if (TekKvProfileSeriesDigi *b = DigiSeriesOf(*c, AMsg == KvMsgMeasureChanged)) {
                // The digitized and measured points are shared by the program, while each chart
                // keeps its own copy in section coordinates. The copy is converted first, then the
                // series is rebuilt from it, then the chart is drawn. A chart without such a
                // builder is skipped.
                b->UpdateCoordsFenceFromKvDigiCoords();
                b->UpdateSeries();
                c->replot();
            }
        // Measured points are left out here: a grid editor's polygon is made of digitized points.
        if (AMsg == KvMsgDigiCoordsChanged)
            GridPolygonChanged();
        EnableDisable();
        break;
    default: break;
    }
}

// Carries the program's tool into this window in three steps: it translates the tool into a chart
// tool and a button, sets both charts and the checked button, and tells a running edit session
// where its polygon is. The region digitizer, for example, gives the digitizer chart tool and
// checks "aToolDigitizerRegion".
void TfKvFenceProfileWindow::ApplyTool(TekKvToolType ATool)
{
    using T = TekKvToolType;
    using C = TqmChartTool;
    // These values serve the tools for which the switch sets no button. Moving grid nodes, for
    // example, changes the chart tool and keeps "aToolNone"; checking that hidden action makes the
    // exclusive group release whichever visible button was down.
    C chart = C::ctDefault;
    QString action = QStringLiteral("aToolNone");
    switch (ATool) {
    // An empty action name means that the checked button stays as it is. The window's own pan and
    // zoom tools run while the program's tool is none, and their button has to remain down.
    case T::ttNone: action.clear(); break;
    case T::ttDefault: action = QStringLiteral("aToolDefault"); break;
    case T::ttDigitizer: chart = C::ctDigitizer; break;
    case T::ttXYZInsert: chart = C::ctXYZInsert; break;
    case T::ttXYZMove: chart = C::ctXYZMove; break;
    case T::ttGridMove: chart = C::ctGridMove; break;
    case T::ttGridMoveApply: chart = C::ctGridMoveApply; break;
    case T::ttGridPolyHori: chart = C::ctGridPolyHori; break;
    case T::ttGridPolyVert: chart = C::ctGridPolyVert; break;
    case T::ttGridEyeDropper: chart = C::ctEyeDropper; break;
    case T::ttGridEyeDropperGrid: chart = C::ctGridEyeDropper; break;
    case T::ttVoxelMoveFreeform: chart = C::ctVoxelMoveFreeform; break;
    case T::ttVoxelEyeDropperGrid: chart = C::ctVoxelEyeDropperGrid; break;
    case T::ttVoxelEyeDropperVoxels: chart = C::ctVoxelEyeDropperVoxels; break;
    case T::ttMeasure:
        chart = C::ctMeasure;
        action = QStringLiteral("aToolMeasure");
        break;
    case T::ttDigitizerProfile:
        chart = C::ctDigitizer;
        action = QStringLiteral("aToolDigitizerProfile");
        break;
    case T::ttDigitizerRegion:
        chart = C::ctDigitizer;
        action = QStringLiteral("aToolDigitizerRegion");
        break;
    case T::ttDigitizerMovement:
        chart = C::ctDigitizer;
        action = QStringLiteral("aToolDigitizerMovement");
        break;
    default: break;
    }
    if (ATool == T::ttDigitizer)
        action = QStringLiteral("aToolDigitizer");
    // With ttNone the charts keep their tool. Choosing Pan sets the program's tool to none, and
    // resetting the charts here in answer to that would take the pan tool away again.
    if (ATool != T::ttNone)
        for (TekKvFenceProfileChart *c : {FChart1, FChart2})
            if (c->ChartTool() != chart)
                c->SetChartTool(chart);
    // setChecked() does not emit triggered(), the signal the tool actions are connected to. The
    // button changes without activating the tool a second time.
    if (!action.isEmpty())
        if (QAction *a = Action(action))
            a->setChecked(true);
    // The edit tool of the chart core is derived from the chart tool, so it is synchronised after
    // the chart tools have been set.
    for (TekKvFenceProfileChart *c : {FChart1, FChart2})
        c->SyncEditTool();
    switch (ATool) {
    case T::ttGridPolyVert:
    case T::ttGridEyeDropperGrid:
    case T::ttVoxelMoveFreeform:
    case T::ttVoxelEyeDropperGrid:
    case T::ttVoxelEyeDropperVoxels: HandOffEditing(ATool); break;
    default: break;
    }
    FChart1->replot(QCustomPlot::rpQueuedReplot);
    FChart2->replot(QCustomPlot::rpQueuedReplot);
    EnableDisable();
}

// Tells the object being edited which profile and which of the two charts hold the polygon it
// should use. Several profile windows may be open, and the test for the active window lets one of
// them claim that role. Without a session, or without a scene interface, nothing happens.
void TfKvFenceProfileWindow::HandOffEditing(TekKvToolType ATool)
{
    // Only for the window the user works in, while a session runs.
    IekKvSceneUi *ui = SceneUi();
    TekKvObject *edited = ui ? ui->EditedObject() : nullptr;
    if (!edited || !isActiveWindow())
        return;
    using T = TekKvToolType;
    // These two tools get here from the activation handler in event(), as ApplyTool() does not
    // hand them on. They use no polygon, so the search for digitized points is skipped.
    if (ATool == T::ttGridMove || ATool == T::ttGridMoveApply) {
        if (auto *editable = dynamic_cast<IekEditableObject *>(edited))
            editable->EditSetNonPolygonGeometry();
        return;
    }
    // The chart that holds the polygon digitized for the editor.
    TekKvFenceProfileChart *digitized = DigitizedPointCount(false) > 0  ? FChart1
                                        : DigitizedPointCount(true) > 0 ? FChart2
                                                                        : nullptr;
    // The chart found above is null when neither chart holds digitized points, and it is the main
    // chart when both do. Null is handed on as well, so the editor does not keep a chart whose
    // points are gone.
    if (ATool == T::ttGridPolyVert) {
        if (auto *grid = dynamic_cast<IekKvGridObject *>(edited)) {
            if (TekGridEditorSettings *s = grid->EditGetSettings()) {
                s->EditedProfile = FProfile;
                s->EditedProfileChart = digitized;
            }
            grid->EditUpdatePreview();
        } else if (auto *voxels = dynamic_cast<TekKvVoxels *>(edited)) {
            // The parameters get the chart as its core base class. The chart has two base classes,
            // so the cast may shift the address; a null pointer stays null.
            voxels->Edit_Params().EditedProfile = FProfile;
            voxels->Edit_Params().EditedProfileChart = static_cast<TekKvProfileChartCore *>(digitized);
        }
    } else if (ATool == T::ttGridEyeDropperGrid) {
        if (auto *grid = dynamic_cast<IekKvGridObject *>(edited))
            grid->EditUpdatePreview();
    }
}

// Lets the grid editor follow points that were added, moved or removed. Every profile window gets
// the message about changed points, so a window leaves early unless the chart recorded in the
// editor's settings is one of its own two.
void TfKvFenceProfileWindow::GridPolygonChanged()
{
    // The grid editor reads the polygon of the chart that holds it: its
    // preview and its commands follow the charts' new points.
    IekKvSceneUi *ui = SceneUi();
    // The cast accepts a null pointer, so the cases "no scene interface", "no session" and "the
    // edited object is no grid" all end as a null grid and leave at the next test.
    auto *grid = dynamic_cast<IekKvGridObject *>(ui ? ui->EditedObject() : nullptr);
    const TekGridEditorSettings *s = grid ? grid->EditGetSettings() : nullptr;
    if (!s || !s->EditedProfileChart || (s->EditedProfileChart != FChart1 && s->EditedProfileChart != FChart2))
        return;
    // A preview that fails is logged and goes no further. The message handler carries on, and the
    // commands are still refreshed by the message posted below.
    try {
        grid->EditUpdatePreview();
    } catch (const std::exception &) {
        LogCaught(QStringLiteral("TfKvFenceProfileWindow"), QStringLiteral("GridPolygonChanged"));
    }
    // The polygon also decides about commands outside this window. The message reaches the other
    // forms and returns here through HandleMessage().
    PostMessageToAllForms(KvMsgEnableDisable, 0, 0);
}

void TfKvFenceProfileWindow::EditorStarting(TekKvObject *AEditedObject)
{
    FChart1->EditorStarting(AEditedObject);
    FChart2->EditorStarting(AEditedObject);
    // The bar is filled before LayoutToolbars() runs, because that method keeps the hidden or
    // visible state it finds for each bar.
    AddEditorToolbar();
    TekKalvoraEditor *editor = KalvoraEditor();
    // While the editor reports that it is switching within the same kind, the tool bars keep their
    // arrangement: RemoveEditorToolbar() has left the bar visible and AddEditorToolbar() has only
    // exchanged its buttons. A missing editor counts as no switch.
    if (!editor || !editor->SwitchingSame()) {
        LayoutToolbars();
        EnableDisable();
    }
    FChart1->replot(QCustomPlot::rpQueuedReplot);
    FChart2->replot(QCustomPlot::rpQueuedReplot);
}

void TfKvFenceProfileWindow::SurfacePreviewChanged(TekKvSurface *ASurface)
{
    for (TekKvFenceProfileChart *c : {FChart1, FChart2})
        if (c)
            c->SurfacePreviewChanged(ASurface);
}

void TfKvFenceProfileWindow::Grid3DPreviewChanged(TekKvGrid3D *AGrid3D)
{
    for (TekKvFenceProfileChart *c : {FChart1, FChart2})
        if (c)
            c->Grid3DPreviewChanged(AGrid3D);
}

void TfKvFenceProfileWindow::EditorStopping(TekKvObject *AEditedObject)
{
    FChart1->EditorStopping(AEditedObject);
    FChart2->EditorStopping(AEditedObject);
    RemoveEditorToolbar();
    TekKalvoraEditor *editor = KalvoraEditor();
    if (!editor || !editor->SwitchingSame()) {
        // Points digitized for the session's tools end with it.
        SharedDigiCoords().Clear();
        // Clearing the shared points does not empty the copies the charts keep in their own
        // coordinates, so both are cleared here. The second argument false picks the digitized
        // points; measured points survive the end of a session.
        for (TekKvFenceProfileChart *c : {FChart1, FChart2})
            if (TekKvProfileSeriesDigi *b = DigiSeriesOf(*c, false)) {
                b->CoordsFence().Clear();
                b->UpdateSeries();
            }
        EnableDisable();
        LayoutToolbars();
    }
    FChart1->replot(QCustomPlot::rpQueuedReplot);
    FChart2->replot(QCustomPlot::rpQueuedReplot);
}

void TfKvFenceProfileWindow::AddEditorToolbar()
{
    // The session's commands for profile windows, when the user wants them there.
    TekKalvoraEditor *editor = KalvoraEditor();
    TekKalvoraGlobal *g = KalvoraGlobal();
    if (!FEditorBar || !editor || !editor->EditorActionsMenu() || !g || !g->EditActionsProfile())
        return;
    // Both showEvent() and EditorStarting() may call this during one session. A bar that already
    // has commands is left alone, so no command appears twice; RemoveEditorToolbar() empties it
    // for the next session.
    if (FEditorBar->actions().isEmpty()) {
        // The editor's tool-bar commands for profile windows (flags 4 and 32),
        // also those in its submenus, in menu order; groups apart.
        bool separate = false;
        // The function calls itself for submenus, which is why it has a named function type. The
        // flag is shared by all levels and only notes that a separator is due. With A, a
        // separator, a submenu without suitable commands, then B, the flag is set repeatedly, but
        // the bar gets A, one separator and B.
        std::function<void(QMenu *)> add = [&](QMenu *AMenu) {
            for (QAction *a : AMenu->actions()) {
                if (a->isSeparator()) {
                    separate = true;
                } else if (a->menu()) {
                    separate = true;
                    add(a->menu());
                    separate = true;
                } else if ((GetActionTag(a) & 36) == 36 && !FEditorBar->actions().contains(a)) {
                    // The separator is placed when the next command is really added, and not in an
                    // empty bar. This rules out a separator at the start, at the end or twice in a
                    // row.
                    if (separate && !FEditorBar->actions().isEmpty())
                        FEditorBar->addSeparator();
                    separate = false;
                    FEditorBar->addAction(a);
                }
            }
        };
        add(editor->EditorActionsMenu());
    }
    // When no command of the session carries both flags the bar is empty and stays hidden.
    FEditorBar->setVisible(!FEditorBar->actions().isEmpty());
}

void TfKvFenceProfileWindow::RemoveEditorToolbar()
{
    if (!FEditorBar)
        return;
    TekKalvoraEditor *editor = KalvoraEditor();
    // While the editor switches within the same kind the bar stays visible, so it does not
    // disappear and come back between two objects.
    if (!editor || !editor->SwitchingSame())
        FEditorBar->setVisible(false);
    // The commands belong to the session's editor window; only the buttons
    // and the bar's own separators go.
    const QList<QAction *> actions = FEditorBar->actions();
    // The list was copied before this call because the bar forgets its actions here. The loop
    // below still needs them, to find the separators the bar itself created and owns.
    FEditorBar->clear();
    for (QAction *a : actions)
        if (a->parent() == FEditorBar)
            delete a;
}

void TfKvFenceProfileWindow::CursorMoved(QObject *ASender, double AEasting, double ANorthing, double AElevation,
                                         bool AElevationKnown)
{
    FChart1->CursorMoved(ASender, AEasting, ANorthing, AElevation, AElevationKnown);
    FChart2->CursorMoved(ASender, AEasting, ANorthing, AElevation, AElevationKnown);
    FRefreshTimer.start();
}

void TfKvFenceProfileWindow::ElevationMoved(QObject *ASender, double AElevation)
{
    FChart1->ElevationMoved(ASender, AElevation);
    FChart2->ElevationMoved(ASender, AElevation);
    FRefreshTimer.start();
}

// Looks the point up by its identifier and hands it to both charts. A null point set or an unknown
// identifier gives an index of -1, and the charts stay as they are.
void TfKvFenceProfileWindow::XYZPointAdded(TekKvXYZPoints *AXYZPoints, const QString &AUID)
{
    const int index = AXYZPoints ? AXYZPoints->EditGetXYZPoint(AUID) : -1;
    if (index < 0)
        return;
    for (TekKvFenceProfileChart *c : {FChart1, FChart2}) {
        c->XYZPointAdded(&AXYZPoints->Point(index));
        c->replot(QCustomPlot::rpQueuedReplot);
    }
}

void TfKvFenceProfileWindow::XYZPointChanged(TekKvXYZPoints *AXYZPoints, const QString &AUID)
{
    const int index = AXYZPoints ? AXYZPoints->EditGetXYZPoint(AUID) : -1;
    if (index < 0)
        return;
    for (TekKvFenceProfileChart *c : {FChart1, FChart2}) {
        c->XYZPointChanged(&AXYZPoints->Point(index));
        c->replot(QCustomPlot::rpQueuedReplot);
    }
}

// The identifier is not used: the charts get the whole set and work out what to drop. What was
// found under the mouse is forgotten as well, since it may have been the deleted point, and the
// commands are then set again without it.
void TfKvFenceProfileWindow::XYZPointDeleted(TekKvXYZPoints *AXYZPoints, const QString &)
{
    for (TekKvFenceProfileChart *c : {FChart1, FChart2}) {
        c->XYZPointDeleted(AXYZPoints);
        c->BelowClear();
        c->replot(QCustomPlot::rpQueuedReplot);
    }
    EnableDisable();
}

void TfKvFenceProfileWindow::XYZSelectionChanged(TekKvXYZPoints *AXYZPoints, const QStringList &)
{
    FChart1->XYZSelectionChanged(AXYZPoints);
    FChart2->XYZSelectionChanged(AXYZPoints);
    EnableDisable();
}

// Deletes in the chart that was clicked last, or in the main chart when there is none. The result
// of the mouse lookup is cleared first, because it may point at one of the points about to go.
void TfKvFenceProfileWindow::DeleteSelectedPoints()
{
    TekKvFenceProfileChart *chart = FClickedChart ? FClickedChart : FChart1;
    chart->BelowClear();
    chart->DoMouseDeleteSelected();
    chart->replot(QCustomPlot::rpQueuedReplot);
    EnableDisable();
}

// The place of the window is kept per display name: a profile called "A/B" stores it under
// "\Profiles\A_B". showEvent() and closeEvent() both use this key, and after a renaming the window
// looks under the new name.
QString TfKvFenceProfileWindow::SettingsKey() const
{
    return QStringLiteral("\\Profiles\\") + EscapedKeyPart(FProfile->DisplayName());
}

// The window is a vertical splitter with the top plots above the elevation charts, and each half
// is a horizontal splitter with the main part left and the orthogonal part right. A widget created
// with a splitter as its parent takes the next place in it, so the order of creation fixes the
// indices used for the stretch factors.
void TfKvFenceProfileWindow::BuildLayout()
{
    auto *all = new QWidget(this);
    all->setObjectName(QStringLiteral("pAll"));
    auto *allLayout = new QVBoxLayout(all);
    allLayout->setContentsMargins(0, 0, 0, 0);
    FMainSplitter = new QSplitter(Qt::Vertical, all);
    FMainSplitter->setObjectName(QStringLiteral("Splitter2"));
    allLayout->addWidget(FMainSplitter);

    // The top plots: the left one in a scroll box that scrolls with the main
    // chart's, the right one over the orthogonal chart; their splitter stands
    // where the charts' splitter stands.
    FTopPlot = new QWidget(FMainSplitter);
    FTopPlot->setObjectName(QStringLiteral("pTopPlot"));
    FTopPlot->setMinimumHeight(50);
    auto *topLayout = new QHBoxLayout(FTopPlot);
    topLayout->setContentsMargins(0, 0, 0, 0);
    FTopPlotSplitter = new QSplitter(Qt::Horizontal, FTopPlot);
    FTopPlotSplitter->setObjectName(QStringLiteral("splitterTopPlot"));
    FTopPlotSplitter->setChildrenCollapsible(false);
    topLayout->addWidget(FTopPlotSplitter);
    FTopPlotScrollBox = new QScrollArea(FTopPlotSplitter);
    FTopPlotScrollBox->setObjectName(QStringLiteral("sbTopPlotLeft"));
    FTopPlotScrollBox->setFrameShape(QFrame::NoFrame);
    // The content is not fitted to the box: LayoutCharts() gives it the width of the main chart's
    // panel, which can be wider than the visible part. With both scroll bars hidden,
    // SyncTopPlotScroll() is what moves it.
    FTopPlotScrollBox->setWidgetResizable(false);
    FTopPlotScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FTopPlotScrollBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FPTopPlotLeft = new QWidget;
    FPTopPlotLeft->setObjectName(QStringLiteral("pTopPlotLeft"));
    auto *topLeftLayout = new QVBoxLayout(FPTopPlotLeft);
    topLeftLayout->setContentsMargins(0, 0, 0, 0);
    FTopPlotScrollBox->setWidget(FPTopPlotLeft);
    FPTopPlotRight = new QWidget(FTopPlotSplitter);
    FPTopPlotRight->setObjectName(QStringLiteral("pTopPlotRight"));
    auto *topRightLayout = new QVBoxLayout(FPTopPlotRight);
    topRightLayout->setContentsMargins(0, 0, 0, 0);
    FTopPlotChartLeft = new TqmCustomChart(FPTopPlotLeft);
    FTopPlotChartLeft->setObjectName(QStringLiteral("TopPlotChartLeft"));
    FTopPlotChartRight = new TqmCustomChart(FPTopPlotRight);
    FTopPlotChartRight->setObjectName(QStringLiteral("TopPlotChartRight"));
    topLeftLayout->addWidget(FTopPlotChartLeft);
    topRightLayout->addWidget(FTopPlotChartRight);
    for (TqmCustomChart *c : {FTopPlotChartLeft, FTopPlotChartRight}) {
        c->legend->setVisible(false);
        c->Title()->setVisible(false);
        c->RightAxis()->setVisible(true);
    }

    auto *elevationBased = new QWidget(FMainSplitter);
    elevationBased->setObjectName(QStringLiteral("pElevationBasedCharts"));
    auto *elevationLayout = new QHBoxLayout(elevationBased);
    elevationLayout->setContentsMargins(0, 0, 0, 0);
    FChartSplitter = new QSplitter(Qt::Horizontal, elevationBased);
    FChartSplitter->setObjectName(QStringLiteral("splitterMainChart"));
    FChartSplitter->setChildrenCollapsible(false);
    elevationLayout->addWidget(FChartSplitter);
    // With equal handles, the same pair of sizes puts the panes of both splitters at the same
    // places.
    FTopPlotSplitter->setHandleWidth(FChartSplitter->handleWidth());
    // The main chart sits in a scroll box: with a fixed vertical scale the
    // chart keeps its size and the box scrolls.
    FScrollBox = new QScrollArea(FChartSplitter);
    FScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    FScrollBox->setWidgetResizable(true);
    FScrollBox->setFrameShape(QFrame::NoFrame);
    FScrollBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *pChart1 = new QWidget;
    pChart1->setObjectName(QStringLiteral("pChart1"));
    FPChart1 = pChart1;
    FScrollBox->setWidget(pChart1);
    auto *chart1Layout = new QVBoxLayout(pChart1);
    chart1Layout->setContentsMargins(0, 0, 0, 0);
    chart1Layout->setSpacing(0);
    FChart1 = new TekKvFenceProfileChart(pChart1);
    FChart1->setObjectName(QStringLiteral("Chart1"));
    FChart1->SetTopPlotChart(FTopPlotChartLeft);
    chart1Layout->addWidget(FChart1, 1);
    FPTrackBar = new QWidget(pChart1);
    FPTrackBar->setObjectName(QStringLiteral("pTrackBar"));
    FPTrackBar->setFixedHeight(24);
    auto *trackLayout = new QHBoxLayout(FPTrackBar);
    trackLayout->setContentsMargins(0, 0, 0, 0);
    FOrthoSlider = new QSlider(Qt::Horizontal, FPTrackBar);
    FOrthoSlider->setObjectName(QStringLiteral("tbOrtho"));
    FOrthoSlider->setTickPosition(QSlider::NoTicks);
    // A provisional range, set before the signal is connected so that it does not reach the
    // profile. UpdateSlider() replaces it with the main chart's visible range.
    FOrthoSlider->setRange(0, 100);
    trackLayout->addWidget(FOrthoSlider);
    chart1Layout->addWidget(FPTrackBar);
    // Dragging, the arrow-key commands and following the mouse all end in this handler. The slider
    // value is the distance along the profile. The position and the line in the main chart change
    // at once, and the rebuilding of the orthogonal chart waits for the timer.
    connect(FOrthoSlider, &QSlider::valueChanged, this, [this](int AValue) {
        if (FProfile) {
            FProfile->SetOrthoPos(AValue);
            if (TekKalvoraEditor *editor = KalvoraEditor())
                editor->ProfileAction(FProfile, TekKvProfileAction::paOrthoMoved);
            FOrthoTimer.start();
            FChart1->replot(QCustomPlot::rpQueuedReplot);
        }
    });
    FPChart2 = new QWidget(FChartSplitter);
    FPChart2->setObjectName(QStringLiteral("pChart2"));
    auto *chart2Layout = new QVBoxLayout(FPChart2);
    // The margin of 24 pixels below equals the fixed height of the slider bar under the main
    // chart, which lets the two charts end at the same height while that bar is shown.
    chart2Layout->setContentsMargins(0, 0, 0, 24);
    FChart2 = new TekKvFenceProfileChart(FPChart2);
    FChart2->setObjectName(QStringLiteral("Chart2"));
    FChart2->SetTopPlotChart(FTopPlotChartRight);
    chart2Layout->addWidget(FChart2);
    FChartSplitter->setStretchFactor(0, 1);
    // The sizes add up to the window's first size: 812 and 180 make the width of 992, and 184 and
    // 367 further down make the height of 551. The stretch factors give later growth to the main
    // chart and not to the orthogonal chart or the top plots.
    FChartSplitter->setSizes({812, 180});
    FTopPlotSplitter->setStretchFactor(0, 1);
    FTopPlotSplitter->setSizes({812, 180});
    FMainSplitter->setStretchFactor(1, 1);
    FMainSplitter->setSizes({184, 367});
    setCentralWidget(all);

    // The layout is done again after splitter moves and resizes; the top
    // plot's splitter moves the charts' splitter with it.
    connect(FChartSplitter, &QSplitter::splitterMoved, this, [this] {
        LayoutCharts();
        if (FProfile && FProfile->Settings().WinScaleFixed)
            FResizeTimer.start();
    });
    connect(FTopPlotSplitter, &QSplitter::splitterMoved, this, [this] {
        // The sizes are passed on to the charts' splitter first, because LayoutCharts() takes that
        // one as the master and copies its sizes back to the top.
        FChartSplitter->setSizes(FTopPlotSplitter->sizes());
        LayoutCharts();
        FResizeTimer.start();
    });
    connect(FMainSplitter, &QSplitter::splitterMoved, this, [this] { LayoutCharts(); });
    // Size and visibility changes of these widgets pass through eventFilter(), which starts the
    // layout. The casts give the list one common element type.
    for (QWidget *w :
         {static_cast<QWidget *>(FChart1), static_cast<QWidget *>(FChart2), static_cast<QWidget *>(FTopPlotChartLeft),
          static_cast<QWidget *>(FTopPlotChartRight), FPChart1, FTopPlotScrollBox->viewport(), FScrollBox->viewport()})
        w->installEventFilter(this);
    // The left top plot follows the main chart's scroll box (fixed vertical scale).
    QScrollBar *horizontal = FScrollBox->horizontalScrollBar();
    connect(horizontal, &QScrollBar::valueChanged, this, [this] { SyncTopPlotScroll(); });
    connect(horizontal, &QScrollBar::rangeChanged, this, [this] {
        SyncTopPlotScroll();
        LayoutCharts();
    });
    // Splitter moves, resizes and drawings of the top plots restart this timer. The expensive
    // part, pictures and backdrop, is thus done 300 ms after things have come to rest.
    FResizeTimer.setSingleShot(true);
    FResizeTimer.setInterval(300);
    connect(&FResizeTimer, &QTimer::timeout, this, [this] {
        // The builders (pictures sized in pixels) and the zoomed backdrop follow the new size.
        bool updated = false;
        FChart1->UpdateAfterResize(updated);
        FChart2->UpdateAfterResize(updated);
        if (updated) {
            FChart1->replot(QCustomPlot::rpQueuedReplot);
            FChart2->replot(QCustomPlot::rpQueuedReplot);
        }
        // The backdrop is rendered again only if the plotting area differs from the size of the
        // last rendering. The timer also fires after mere redraws of the top plots, and those must
        // not cause another rendering.
        if (FProfile && FProfile->BitmapWinZoomed() && FChart1->axisRect()->rect().size() != FBitmapZoomSize)
            UpdateBitmapZoom();
        LayoutCharts();
    });
    FResizeTimer.start();
    FResizeToolbarTimer.setSingleShot(true);
    FResizeToolbarTimer.setInterval(200);
    connect(&FResizeToolbarTimer, &QTimer::timeout, this, &TfKvFenceProfileWindow::LayoutToolbars);
    // The slider stays under the main chart's plotting area whatever moved it.
    FChart1->OnAfterReplot(this, [this] { PlaceSlider(); });
    // After each drawing of the top plots the layout is checked again.
    FTopPlotChartLeft->SetOnAfterDraw([this](TqmCustomChart *, QPainter *APainter) {
        // Drawing starts the timer, and the timer lays out, which may draw again. The circle ends
        // because LayoutCharts() asks for a new drawing of a chart only when its margins or
        // colours have really changed.
        PaintTopPlotMarker(APainter);
        FResizeTimer.start();
    });
    FTopPlotChartRight->SetOnAfterDraw([this](TqmCustomChart *, QPainter *) { FResizeTimer.start(); });
    // The menus do not exist yet at this point. The handler reads the menu pointers when a menu is
    // requested, and by then BuildMenus() has set them.
    for (TekKvFenceProfileChart *c : {FChart1, FChart2}) {
        c->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(c, &QWidget::customContextMenuRequested, this,
                [this, c](const QPoint &APos) { ShowContextMenu(c, c == FChart1 ? FPumChart1 : FPumChart2, APos); });
    }
}

namespace {

// The widest tick label an axis shows (0 without labels), as the chart
// measures it.
int TickLabelsWidth(const QCPAxis *AAxis)
{
    if (!AAxis->visible() || !AAxis->tickLabels())
        return 0;
    const QFontMetrics metrics(AAxis->tickLabelFont());
    int widest = 0;
    // These are the labels of the last drawing. After a zoom the new labels, which may be wider,
    // are known once the chart has been drawn, and this is one reason why the layout is checked
    // again after drawing.
    for (const QString &t : AAxis->tickVectorLabels())
        widest = std::max(widest, metrics.boundingRect(0, 0, 0, 0, Qt::TextDontClip, t).width());
    return widest;
}

// The room of an axis besides its labels and its title: offset, padding,
// outer ticks and the paddings of the labels and the title.
int AxisFixedRoom(const QCPAxis *AAxis)
{
    return AAxis->offset() + AAxis->padding() + std::max(0, std::max(AAxis->tickLengthOut(), AAxis->subTickLengthOut()))
           + AAxis->tickLabelPadding() + AAxis->labelPadding();
}

// Sets the left and right margins of a chart's plotting area (top and
// bottom stay the chart's own); true when they changed.
bool SetSideMargins(QCustomPlot *AChart, int ALeft, int ARight)
{
    QCPAxisRect *r = AChart->axisRect();
    QMargins m = r->margins();
    // Reporting false for unchanged margins is what ends the cycle of layout and drawing. The
    // automatic sides are compared too, since a chart in automatic mode can happen to have the
    // same numbers and would lose them at its next drawing.
    if (r->autoMargins() == (QCP::msTop | QCP::msBottom) && m.left() == ALeft && m.right() == ARight)
        return false;
    // Left and right are taken out of the automatic margins before the values are set. Otherwise
    // the next drawing would calculate these two sides again and overwrite them.
    r->setAutoMargins(QCP::msTop | QCP::msBottom);
    m.setLeft(ALeft);
    m.setRight(ARight);
    r->setMargins(m);
    return true;
}

// The chart lays its margins out itself again.
bool SetAutoMargins(QCustomPlot *AChart)
{
    if (AChart->axisRect()->autoMargins() == QCP::msAll)
        return false;
    AChart->axisRect()->setAutoMargins(QCP::msAll);
    return true;
}

} // namespace

// Aligns the four charts so that equal distances lie under each other. With the top plots shown,
// all get the same room for the left axis and matching ends on the right; with them hidden, the
// two charts return to automatic margins. It may be called at any time, because margins that are
// already right cause no drawing.
void TfKvFenceProfileWindow::LayoutCharts()
{
    // Resizing and showing widgets in here sends events through eventFilter(), which calls this
    // method again. The flag stops that inner call.
    if (!FProfile || !FChart1 || FLayingOut)
        return;
    FLayingOut = true;
    const TekKvFenceProfile::TSettings &s = FProfile->Settings();
    // isHidden() tells whether the panel was switched off, and it gives the right answer even
    // before the window itself is on the screen, where isVisible() would still be false.
    const bool ortho = !FPChart2->isHidden();
    bool changed1 = false, changed2 = false;
    if (!FTopPlot->isHidden()) {
        // The top plots take the charts' widths and places.
        const QList<int> sizes = FChartSplitter->sizes();
        FPTopPlotRight->setVisible(ortho);
        if (FTopPlotSplitter->sizes() != sizes) {
            // The top splitter's own handler copies sizes in the opposite direction. Blocking its
            // signals keeps that handler out of this step.
            const QSignalBlocker block(FTopPlotSplitter);
            FTopPlotSplitter->setSizes(sizes);
        }
        const QSize leftSize(FPChart1->width(), FTopPlotScrollBox->viewport()->height());
        if (FPTopPlotLeft->size() != leftSize)
            FPTopPlotLeft->resize(leftSize);
        SyncTopPlotScroll();

        // One room for the left axes' labels in all four charts: the title's
        // height and the wider labels of the main chart and the left top plot.
        const int h = QFontMetrics(FChart1->yAxis->labelFont())
                          .boundingRect(0, 0, 0, 0, Qt::TextDontClip | Qt::AlignHCenter | Qt::AlignVCenter,
                                        s.LeftTitle.isEmpty() ? QStringLiteral("X") : s.LeftTitle)
                          .height();
        // Example: a fixed room of 20 pixels, a title 14 pixels high and labels of 38 pixels in
        // the main chart and 52 in the top plot give 20 + 14 + 52 = 86. The wider labels decide
        // for both, so neither chart cuts its own. An empty title is measured as "X" and keeps its
        // room.
        const int left = AxisFixedRoom(FChart1->yAxis) + h
                         + std::max(TickLabelsWidth(FChart1->yAxis), TickLabelsWidth(FTopPlotChartLeft->yAxis));
        // The right side is taken from the left top plot's second value axis and applied to both
        // top plots, so both reserve the same room.
        const int right = AxisFixedRoom(FTopPlotChartLeft->yAxis2) + h + TickLabelsWidth(FTopPlotChartLeft->yAxis2);
        for (TqmCustomChart *top : {FTopPlotChartLeft, FTopPlotChartRight}) {
            if (SetSideMargins(top, left, right))
                top->replot(QCustomPlot::rpQueuedReplot);
            // The top plots take their charts' colours.
            TqmCustomChart *below = top == FTopPlotChartLeft ? static_cast<TqmCustomChart *>(FChart1) : FChart2;
            if (top->ColorSceme() != below->ColorSceme())
                top->SetColorSceme(below->ColorSceme());
        }
        // Each chart's plotting area ends where its top plot's bottom axis
        // ends: the chart's width less that end, both measured in the window.
        const auto axisEnd = [this](TqmCustomChart *ATop, int ARight) {
            return ATop->mapTo(this, QPoint(ATop->width() - ATop->plotLayout()->margins().right() - ARight, 0)).x();
        };
        const auto rightOf = [this, &axisEnd, right](TekKvFenceProfileChart *AChart, TqmCustomChart *ATop) {
            // Example: a top plot from 10 to 810 with a layout margin of 5 and a right room of 60
            // has its axis end at 745. A chart whose edge is also at 810 then gets 810 - 745 - 5 =
            // 60. If its edge lies 10 pixels further right, the margin becomes 70 and the axes
            // still end together. A negative result is raised to zero.
            const int chartRight = AChart->mapTo(this, QPoint(AChart->width(), 0)).x();
            return std::max(0, chartRight - axisEnd(ATop, right) - AChart->plotLayout()->margins().right());
        };
        changed1 = SetSideMargins(FChart1, left, rightOf(FChart1, FTopPlotChartLeft));
        if (ortho)
            changed2 = SetSideMargins(FChart2, left, rightOf(FChart2, FTopPlotChartRight));
    } else {
        changed1 = SetAutoMargins(FChart1);
        changed2 = SetAutoMargins(FChart2);
    }
    if (changed1)
        FChart1->replot(QCustomPlot::rpQueuedReplot);
    if (changed2)
        FChart2->replot(QCustomPlot::rpQueuedReplot);
    PlaceSlider();
    FLayingOut = false;
}

void TfKvFenceProfileWindow::PlaceSlider()
{
    // This runs after each drawing of the main chart, so it leaves early when there is no slider
    // to place.
    if (!FProfile || !FProfile->Settings().OrthoVisible || FPTrackBar->isHidden())
        return;
    // Where the handle's centre stands at the slider's ends: the slider
    // reaches past the plotting area by that much on either side.
    QStyleOptionSlider opt;
    // The style is asked where it would draw the handle of an imaginary slider that is 400 pixels
    // wide and stands at its minimum. That gives the distance from the slider's edge to the
    // handle's centre without depending on the real slider's value or width.
    opt.initFrom(FOrthoSlider);
    opt.orientation = Qt::Horizontal;
    opt.minimum = 0;
    opt.maximum = 100;
    opt.sliderPosition = 0;
    opt.sliderValue = 0;
    opt.rect = QRect(0, 0, 400, FOrthoSlider->height());
    const QRect handle =
        FOrthoSlider->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, FOrthoSlider);
    const int inset = handle.center().x() - opt.rect.left();
    const QRect plot = FChart1->axisRect()->rect();
    // Example: a handle 11 pixels wide has its centre at 5. If the plotting area begins at 70, the
    // margin becomes 65, and at its lowest value the handle stands exactly below the left end of
    // the axis. The right side is worked out in the same way.
    const int left = std::max(0, FChart1->x() + plot.left() - inset);
    const int right = std::max(0, FPChart1->width() - (FChart1->x() + plot.left() + plot.width()) - inset);
    const QMargins wanted(left, 0, right, 0);
    // Setting margins makes the panel lay itself out again. Since this method runs after each
    // drawing, equal margins are left alone.
    if (FPTrackBar->layout()->contentsMargins() != wanted)
        FPTrackBar->layout()->setContentsMargins(wanted);
}

// Copies range and position of the main chart's hidden or visible scroll bar to the top plot's
// box. The range goes first, because a scroll bar cuts a value down to the range it has at that
// moment. Equal numbers are not set again.
void TfKvFenceProfileWindow::SyncTopPlotScroll()
{
    QScrollBar *from = FScrollBox->horizontalScrollBar();
    QScrollBar *to = FTopPlotScrollBox->horizontalScrollBar();
    if (to->minimum() != from->minimum() || to->maximum() != from->maximum())
        to->setRange(from->minimum(), from->maximum());
    if (to->value() != from->value())
        to->setValue(from->value());
}

void TfKvFenceProfileWindow::PaintTopPlotMarker(QPainter *APainter)
{
    if (!FProfile || !FProfile->Settings().OrthoVisible)
        return;
    const TqmChartRect r = FTopPlotChartLeft->ChartRect();
    QCPAxis *bottom = FTopPlotChartLeft->BottomAxis();
    const int length = int(std::lround(FProfile->GetLengthFence()));
    // The outer maximum keeps the upper limit from falling below the lower one, as the clamp needs
    // ordered limits. Example: a profile 1000 long with the slider at 980 and a buffer of 50 gives
    // a red line at 980 and dotted lines at 930 and 1030, the latter drawn if it still lies inside
    // the chart.
    const int p = std::clamp(FOrthoSlider->value(), 0, std::max(0, length));
    // The painter belongs to the chart's drawing in progress. Its clipping and pen have to be put
    // back by the matching restore(), or they would affect what is drawn afterwards.
    APainter->save();
    APainter->setClipRect(QRect(r.Left, r.Top, r.Width(), r.Height()));
    APainter->setPen(QPen(Qt::red, 1));
    const double x = bottom->coordToPixel(p);
    APainter->drawLine(QPointF(x, r.Top), QPointF(x, r.Bottom));
    APainter->setPen(QPen(QColor(255, 100, 100), 1, Qt::DotLine));
    const double buffer = FProfile->OrthoBuffer();
    for (const double d : {p - buffer, p + buffer}) {
        const double px = bottom->coordToPixel(d);
        if (px >= r.Left && px <= r.Right)
            APainter->drawLine(QPointF(px, r.Top), QPointF(px, r.Bottom));
    }
    APainter->restore();
}

// Rebuilds the order of the tool bars. The navigation bar stands directly behind the main bar when
// it is shown, and the session's bar then gets a row of its own at the end; with the navigation
// bar hidden, the session's bar takes that place.
void TfKvFenceProfileWindow::LayoutToolbars()
{
    auto *main = findChild<QToolBar *>(QStringLiteral("tbMain"));
    if (!main || !FNavigateBar || !FEditorBar)
        return;
    std::vector<QToolBar *> order{main};
    const bool navigate = !FNavigateBar->isHidden();
    if (navigate)
        order.push_back(FNavigateBar);
    else
        order.push_back(FEditorBar);
    for (const char *n : {"tbAnnotate", "tbProfileSwitch"})
        if (auto *tb = findChild<QToolBar *>(QString::fromLatin1(n)))
            order.push_back(tb);
    // A hidden one at the end of the first row.
    order.push_back(navigate ? FEditorBar : FNavigateBar);
    // The states are noted before anything is removed, because removing a tool bar from a main
    // window also hides it. They are put back after each bar has been added again, in the same
    // order.
    std::vector<bool> hidden;
    for (QToolBar *tb : order)
        hidden.push_back(tb->isHidden());
    for (QToolBar *tb : order)
        removeToolBar(tb);
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (navigate && order[i] == FEditorBar)
            addToolBarBreak();
        addToolBar(Qt::TopToolBarArea, order[i]);
        order[i]->setVisible(!hidden[i]);
    }
}

void TfKvFenceProfileWindow::resizeEvent(QResizeEvent *AEvent)
{
    QMainWindow::resizeEvent(AEvent);
    // Both timers start afresh with each size the frame takes. While the user drags the frame
    // neither layout runs; the tool bars follow 200 ms after the last change and the charts after
    // 300 ms.
    FResizeToolbarTimer.start();
    FResizeTimer.start();
}

bool TfKvFenceProfileWindow::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    const QEvent::Type type = AEvent->type();
    if (type == QEvent::Resize || type == QEvent::Show || type == QEvent::Hide) {
        if (AWatched == FTopPlotScrollBox->viewport()) {
            // The left top plot fills its box's height (its width is the main chart's).
            FPTopPlotLeft->resize(FPChart1->width(), FTopPlotScrollBox->viewport()->height());
        } else if (AWatched == FTopPlotChartLeft || AWatched == FTopPlotChartRight) {
            // A top plot follows its splitter while the user drags it; the
            // charts follow when the drag ends.
            FResizeTimer.start();
        } else {
            // A chart or its box took another size: the top plots follow at
            // once, the labels' room once the charts have been drawn again.
            LayoutCharts();
            FResizeTimer.start();
        }
    }
    // A chart lays itself out while it takes its new size, before its
    // margins follow the size: it is drawn once more afterwards.
    if (type == QEvent::Resize)
        if (auto *chart = AWatched->inherits("QCustomPlot") ? static_cast<QCustomPlot *>(AWatched) : nullptr)
            chart->replot(QCustomPlot::rpQueuedReplot);
    // The events are only observed here. The base class answers false, so the watched widget still
    // receives them.
    return QMainWindow::eventFilter(AWatched, AEvent);
}

// Gives null for an unknown name. BuildMenus() and EnableDisable() use the result without a test,
// so a name they mention has to be registered in BuildActions() first.
QAction *TfKvFenceProfileWindow::Action(const QString &AName) const
{
    const auto it = FActions.find(AName);
    return it == FActions.end() ? nullptr : it->second;
}

// The name serves as the object name, as the key for Action() and as the entry in the lists for
// bars, menus and disabled reasons, so a name must not be used twice: the later action would
// replace the earlier one in the table. Without AWork the caller connects the action itself, which
// it does when it needs the checked state.
QAction *TfKvFenceProfileWindow::AddAction(const QString &AName, const QString &ACaption, std::function<void()> AWork)
{
    auto *a = new QAction(ACaption, this);
    a->setObjectName(AName);
    FActions[AName] = a;
    if (AWork)
        connect(a, &QAction::triggered, this, [work = std::move(AWork)] { work(); });
    return a;
}

QAction *TfKvFenceProfileWindow::AddLater(const QString &AName, const QString &ACaption, const QStringList &ANeeds)
{
    QAction *a = AddAction(AName, ACaption);
    FLater[AName] = ANeeds;
    KvBindCommand(a, ANeeds);
    return a;
}

// Pan and zoom tools work in the main chart, and the orthogonal chart goes back to the pointer
// meanwhile.
void TfKvFenceProfileWindow::SetChartTool(TqmChartTool ATool, const QString &AActionName)
{
    FChart1->SetChartTool(ATool);
    FChart2->SetChartTool(TqmChartTool::ctDefault);
    if (QAction *a = Action(AActionName))
        a->setChecked(true);
}

// The answer comes from the last mouse lookup in the clicked chart and is null when nothing was
// there. The commands therefore ask again each time they run instead of keeping the builder.
TekKvProfileSeries *TfKvFenceProfileWindow::ClickedBuilder() const
{
    return FClickedChart ? FClickedChart->MouseProfileSeries() : nullptr;
}

// Creates the commands under fixed names and then the tool bars that use them. The checkable
// options listen to triggered() rather than toggled(), so EnableDisable() can set their check
// marks without running them; "Surfaces Only" is the exception and is explained at its connection.
void TfKvFenceProfileWindow::BuildActions()
{
    // Tools: one checked at a time. The pointer, pan and zoom tools are the
    // chart's own; digitizing and measuring in the chart come later.
    auto *tools = new QActionGroup(this);
    tools->setExclusive(true);
    auto tool = [&](const QString &AName, const QString &ACaption, TqmChartTool ATool) {
        QAction *a = AddAction(AName, ACaption, [this, ATool, AName] {
            // The window's own tools: the program's tool is none meanwhile.
            SetActiveTool(TekKvToolType::ttNone);
            // This follows the switch to "no tool". When that change reaches ApplyTool(), it
            // leaves the chart tool and the checked button alone, so the choice made here remains.
            SetChartTool(ATool, AName);
        });
        a->setCheckable(true);
        tools->addAction(a);
        return a;
    };
    // "No tool" stays hidden: the group checks it while another window's tool is active.
    QAction *none = AddAction(QStringLiteral("aToolNone"), QString(), [] { SetActiveTool(TekKvToolType::ttNone); });
    none->setCheckable(true);
    none->setVisible(false);
    tools->addAction(none);
    QAction *pointer = AddAction(QStringLiteral("aToolDefault"), QStringLiteral("Default Pointer Tool"), [this] {
        SetActiveTool(TekKvToolType::ttDefault);
        // The tool is also applied directly, so the charts of this window already have it when the
        // command returns.
        ApplyTool(TekKvToolType::ttDefault);
    });
    pointer->setCheckable(true);
    pointer->setChecked(true);
    tools->addAction(pointer);
    // The program's measuring and digitizing tools, used in the charts.
    const std::tuple<const char *, const char *, TekKvToolType> programTools[] = {
        {"aToolMeasure", "Measure Tool", TekKvToolType::ttMeasure},
        {"aToolDigitizer", "Digitizer Tool", TekKvToolType::ttDigitizer},
        {"aToolDigitizerProfile", "Profile Digitizer Tool", TekKvToolType::ttDigitizerProfile},
        {"aToolDigitizerRegion", "Region Digitizer Tool", TekKvToolType::ttDigitizerRegion},
        {"aToolDigitizerMovement", "Movement Path Digitizer Tool", TekKvToolType::ttDigitizerMovement},
    };
    for (const auto &[name, caption, toolType] : programTools) {
        const TekKvToolType type = toolType;
        QAction *a = AddAction(QString::fromLatin1(name), QString::fromLatin1(caption), [this, type] {
            SetActiveTool(type);
            ApplyTool(type);
        });
        a->setCheckable(true);
        tools->addAction(a);
    }
    tool(QStringLiteral("aToolPan"), QStringLiteral("Pan Tool"), TqmChartTool::ctPan)
        ->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+J")));
    tool(QStringLiteral("aToolZoomIn"), QStringLiteral("Zoom In Tool"), TqmChartTool::ctZoomIn)
        ->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+K")));
    tool(QStringLiteral("aToolZoomOut"), QStringLiteral("Zoom Out Tool"), TqmChartTool::ctZoomOut)
        ->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+L")));

    QAction *surfaces = AddAction(QStringLiteral("aSurfacesOnly"), QStringLiteral("Surfaces Only"));
    surfaces->setCheckable(true);
    // This action listens to toggled(), and EnableDisable() sets its check mark again from the
    // chart. That does not run in circles: the chart already has the new state, and setting an
    // equal check mark sends no signal.
    connect(surfaces, &QAction::toggled, this, [this](bool AOn) {
        FChart1->SetSurfacesOnly(AOn);
        EnableDisable();
    });
    AddAction(QStringLiteral("aRefreshProfile"), QStringLiteral("Refresh Profile"), [this] {
        FProfile->UpdateBitmapWin();
        RefreshProfileWindow();
        FResizeTimer.start();
    });
    QAction *top = AddAction(QStringLiteral("aTopPlotVisible"), QStringLiteral("aTopPlotVisible"));
    top->setToolTip(QStringLiteral("Show Top Chart"));
    top->setCheckable(true);
    connect(top, &QAction::triggered, this, [this](bool AOn) {
        // The setting is stored first, since RefreshTopPlot() shows or hides the plot according to
        // it. An open dialog is reached by the name of its check box and a property, without
        // knowing the dialog's class.
        FProfile->Settings().TopPlotVisible = AOn;
        // An open property dialog of the profile shows it too.
        if (QObject *editor = FProfile->Editor())
            if (QObject *box = editor->findChild<QObject *>(QStringLiteral("cbTopPlotVisible")))
                box->setProperty("checked", AOn);
        RefreshTopPlot();
    });
    QAction *ortho = AddAction(QStringLiteral("aOrthoVisible"), QStringLiteral("Show Orthogonal Profile"));
    ortho->setCheckable(true);
    connect(ortho, &QAction::triggered, this, [this](bool AOn) {
        FProfile->SetOrthoVisible(AOn);
        FPChart2->setVisible(AOn);
        FPTrackBar->setVisible(AOn);
        // Shown again, the orthogonal chart is 180 pixels wide.
        if (AOn) {
            // Example: a splitter 992 pixels wide with a handle of 5 leaves 987, so the main chart
            // gets 807 and the orthogonal chart 180. In a very narrow window the main chart still
            // gets at least one pixel.
            const int total = FChartSplitter->width() - FChartSplitter->handleWidth();
            FChartSplitter->setSizes({std::max(1, total - 180), 180});
        }
        LayoutCharts();
    });
    AddAction(QStringLiteral("aViewAll"), QStringLiteral("View All"), [this] { ViewAll(); });
    // BeforePrint() and AfterPrint() form a pair around the output, and UpdateProfile() then
    // rebuilds the chart for the screen. The export below keeps the same order.
    auto print = [](TekKvFenceProfileChart *AChart) {
        AChart->BeforePrint();
        AChart->PrintPreview();
        AChart->AfterPrint();
        AChart->UpdateProfile();
    };
    AddAction(QStringLiteral("aPrintChart1"), QStringLiteral("Print Main Profile..."), [=, this] { print(FChart1); });
    AddAction(QStringLiteral("aPrintChart2"), QStringLiteral("Print Orthogonal Profile..."),
              [=, this] { print(FChart2); });
    // The chart to export and the profile chart to prepare are passed separately. The top plots
    // are plain charts without the printing steps, so they pass null for the second.
    auto exportChart = [this](TqmCustomChart *AChart, TekKvFenceProfileChart *AProfileChart) {
        if (AProfileChart)
            AProfileChart->BeforePrint();
        TfCustomChartExport dlg(this);
        dlg.SetChart(AChart);
        dlg.exec();
        if (AProfileChart) {
            AProfileChart->AfterPrint();
            AProfileChart->UpdateProfile();
        }
    };
    AddAction(QStringLiteral("aExportChart1"), QStringLiteral("Export Profile..."),
              [=, this] { exportChart(FChart1, FChart1); });
    AddAction(QStringLiteral("aExportChart2"), QStringLiteral("Export Profile..."),
              [=, this] { exportChart(FChart2, FChart2); });
    AddAction(QStringLiteral("aExportTopPlotLeft"), QStringLiteral("Export Chart to File"),
              [=, this] { exportChart(FTopPlotChartLeft, nullptr); });
    AddAction(QStringLiteral("aExportTopPlotRight"), QStringLiteral("Export Chart to File"),
              [=, this] { exportChart(FTopPlotChartRight, nullptr); });
    // The main form saves the running session's edits.
    AddAction(QStringLiteral("aFileSaveEdits"), QStringLiteral("Save Edits"), [] {
        PostMessageToMainForm(KV_WM_USER + 19, 0, 0);
    })->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+S")));

    // What the charts draw of the profile itself.
    using TFlag = bool TekKvFenceProfile::TSettings::*;
    // Each row names the setting by a pointer to the member, so one handler can serve the four
    // options. The last column tells whether the orthogonal chart shows the option too and must be
    // drawn as well; the nodes concern the main chart alone. The marks are painted during drawing,
    // so nothing has to be rebuilt.
    const std::tuple<const char *, const char *, TFlag, bool> options[] = {
        {"aWinShowNodes", "Show Profile Nodes", &TekKvFenceProfile::TSettings::WinShowNodes, false},
        {"aWinShowCrossPro", "Show Crossing Profiles", &TekKvFenceProfile::TSettings::WinShowCrossPro, true},
        {"aWinShowCrossReg", "Show Crossing Regions", &TekKvFenceProfile::TSettings::WinShowCrossReg, true},
        {"aWinShowScale", "Show Scale", &TekKvFenceProfile::TSettings::WinShowScale, true},
    };
    for (const auto &[name, caption, optionFlag, optionBoth] : options) {
        const TFlag flag = optionFlag;
        const bool both = optionBoth;
        QAction *a = AddAction(QString::fromLatin1(name), QString::fromLatin1(caption));
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, flag, both](bool AOn) {
            FProfile->Settings().*flag = AOn;
            FChart1->replot(QCustomPlot::rpQueuedReplot);
            if (both)
                FChart2->replot(QCustomPlot::rpQueuedReplot);
        });
    }
    QAction *fixed = AddAction(QStringLiteral("aWinScaleFixed"), QStringLiteral("Fixed Vertical Scale"));
    fixed->setCheckable(true);
    connect(fixed, &QAction::triggered, this, [this](bool AOn) {
        FProfile->Settings().WinScaleFixed = AOn;
        UpdateFixedScale();
        EnableDisable();
    });
    AddAction(QStringLiteral("aUndoZoom"), QStringLiteral("Undo Zoom"), [this] { ViewAll(); });
    QAction *back = AddAction(QStringLiteral("aHistoryBack"), QStringLiteral("Back"), [this] { HistoryStep(false); });
    back->setToolTip(QStringLiteral("Go back in profile zoom history"));
    back->setShortcut(QKeySequence(QStringLiteral("Alt+Left")));
    QAction *forward =
        AddAction(QStringLiteral("aHistoryForward"), QStringLiteral("Forward"), [this] { HistoryStep(true); });
    forward->setToolTip(QStringLiteral("Go forward in profile zoom history"));
    forward->setShortcut(QKeySequence(QStringLiteral("Alt+Right")));
    QAction *bitmapZoom = AddAction(QStringLiteral("aDynamicBitmapZoom"), QStringLiteral("Dynamic Bitmap Zoom"));
    bitmapZoom->setCheckable(true);
    connect(bitmapZoom, &QAction::triggered, this, [this](bool AOn) {
        FProfile->SetBitmapWinZoomed(AOn);
        UpdateBitmapZoom();
        EnableDisable();
    });
    QAction *follow = AddAction(QStringLiteral("aOrthoFollowMouse"), QStringLiteral("Orthogonal Profile Follow Mouse"));
    follow->setCheckable(true);
    connect(follow, &QAction::triggered, this, [this](bool AOn) { FProfile->SetOrthoFollowMouse(AOn); });
    QAction *fixedBuffer = AddAction(QStringLiteral("aOrthoFixedBuffer"), QStringLiteral("Fixed Orthogonal Buffer"));
    fixedBuffer->setCheckable(true);
    connect(fixedBuffer, &QAction::triggered, this, [this](bool AOn) {
        FProfile->Settings().OrthoFixedBuffer = AOn;
        // The width of the orthogonal band depends on this setting and is worked out in
        // Chart1Zoom(), so that method runs again after a change.
        Chart1Zoom();
    });
    AddAction(QStringLiteral("aProfilePrevious"), QStringLiteral("Previous Profile"), [this] {
        SwitchProfile(false);
    })->setToolTip(QStringLiteral("Switch to the previous profile"));
    AddAction(QStringLiteral("aProfileNext"), QStringLiteral("Next Profile"), [this] {
        SwitchProfile(true);
    })->setToolTip(QStringLiteral("Switch to the next profile"));
    // Moving a straight profile (two nodes, handles shown). The keys act
    // while this window is the active one.
    using N = TekKvProfileNaviType;
    const std::tuple<const char *, const char *, const char *, N> navigation[] = {
        {"aNaviForward", "Offset Forward", "Shift+Up", N::pntForward},
        {"aNaviBack", "Offset Back", "Shift+Down", N::pntBack},
        {"aNaviLeft", "Slide Left", "Shift+Left", N::pntLeft},
        {"aNaviRight", "Slide Right", "Shift+Right", N::pntRight},
        {"aNaviUp", "Move Up", "Alt+Up", N::pntUp},
        {"aNaviDown", "Move Down", "Alt+Down", N::pntDown},
        {"aNaviRotateLeft", "Rotate Left", "Ctrl+Left", N::pntRotateLeft},
        {"aNaviRotateRight", "Rotate Right", "Ctrl+Right", N::pntRotateRight},
        {"aNaviCenterPos", "Center At Clicked Position", "", N::pntCenterMouse},
        {"aNaviCenterObject", "Center At Clicked Object", "", N::pntCenterObject},
        {"aNaviExpandHorizPos", "Expand Horizontally", "Ctrl+Shift+Right", N::pntExpandHorizPos},
        {"aNaviExpandHorizNeg", "Shrink Horizontally", "Ctrl+Shift+Left", N::pntExpandHorizNeg},
        {"aNaviExpandVertPos", "Expand Vertically", "Ctrl+Shift+Up", N::pntExpandVertPos},
        {"aNaviExpandVertNeg", "Shrink Vertically", "Ctrl+Shift+Down", N::pntExpandVertNeg},
    };
    for (const auto &[name, caption, keys, navType] : navigation) {
        const auto type = navType;
        QAction *a =
            AddAction(QString::fromLatin1(name), QString::fromLatin1(caption), [this, type] { Navigate(type); });
        // Commands with keys are also added to the window itself. An action's shortcut works
        // through the widgets it was added to, and most of these commands should act even while
        // their tool bar or menu is hidden.
        if (*keys) {
            a->setShortcut(QKeySequence(QString::fromLatin1(keys)));
            addAction(a);
        }
    }
    // The orthogonal profile one fiftieth of the slider's range to either side.
    for (const auto &[name, caption, keys, sign] :
         {std::tuple{"aNaviOrthoLeft", "Move Orthogonal Profile Left", "Left", -1},
          std::tuple{"aNaviOrthoRight", "Move Orthogonal Profile Right", "Right", 1}}) {
        const int direction = sign;
        QAction *a = AddAction(QString::fromLatin1(name), QString::fromLatin1(caption), [this, direction] {
            // Example: a visible range from 0 to 1200 gives a step of 24. The slider keeps the
            // result inside its range, and setting it runs the same handler as dragging, so the
            // profile and the charts follow.
            const int step = int(std::lround((FOrthoSlider->maximum() - FOrthoSlider->minimum()) / 50.0));
            FOrthoSlider->setValue(FOrthoSlider->value() + direction * step);
        });
        a->setShortcut(QKeySequence(QString::fromLatin1(keys)));
        addAction(a);
    }
    AddAction(QStringLiteral("aAnnotationDraw"), QStringLiteral("Annotation Draw"), [this] {
        DrawNote();
    })->setToolTip(QStringLiteral("Add profile notes"));
    AddAction(QStringLiteral("aAnnotationDelete"), QStringLiteral("Annotation Delete"), [this] {
        if (ShowProfileNotesManager(this, FProfile))
            FProfile->RefreshProfileWindow();
    })->setToolTip(QStringLiteral("Delete and set visibility on profile notes"));

    // Object commands: on the builder under the mouse of the clicked chart.
    AddAction(QStringLiteral("aProperties"), QStringLiteral("Properties..."), [this] {
        // Uses the same choice as the caption set in EnableDisable(): the object under the mouse
        // if there is one, otherwise the profile itself.
        if (TekKvProfileSeries *b = ClickedBuilder(); b && b->KvObject())
            b->KvObject()->ShowEditorProfile();
        else
            FProfile->ShowEditor();
    });
    AddAction(QStringLiteral("aObjectLegend"), QStringLiteral("Show Legend"), [this] {
        if (TekKvProfileSeries *b = ClickedBuilder(); b && b->KvObject())
            b->KvObject()->SetLegendVisible(true);
    });
    AddAction(QStringLiteral("aObjectInfo"), QStringLiteral("Object Info..."), [this] {
        if (TekKvProfileSeries *b = ClickedBuilder())
            b->ShowInfo();
        else
            FProfile->ShowInfo();
    });
    QAction *blanking = AddAction(QStringLiteral("aBlankingActive"), QStringLiteral("Blanking Active (3D)"));
    blanking->setCheckable(true);
    connect(blanking, &QAction::triggered, this, [this](bool AOn) { FProfile->SetBlankingActive(AOn); });
    auto stacksBuilder = [this] { return dynamic_cast<TekKvProfileSeriesCylinderStacks *>(ClickedBuilder()); };
    QAction *disabled = AddAction(QStringLiteral("aDisabled"), QStringLiteral("Disabled (excluded)"));
    disabled->setCheckable(true);
    connect(disabled, &QAction::triggered, this, [this, stacksBuilder] {
        TekKvProfileSeriesCylinderStacks *b = stacksBuilder();
        if (!b || !b->ClickedCylinderStack)
            return;
        // The stack is held in a local variable, so the steps after the object-changed calls do
        // not depend on what the builder then regards as clicked. The new state is the opposite of
        // the stack's own state and not taken from the check mark.
        TekKvCylinderStack *stack = b->ClickedCylinderStack;
        stack->SetDisabled(!stack->Disabled());
        if (TekKvCylinderStacks *stacks = b->KvCylinderStacks()) {
            stacks->ObjectChanged(stacks);
            FChart1->ObjectChanged(stacks);
            FChart2->ObjectChanged(stacks);
            FChart1->UpdateSeriesOrder();
            FChart2->UpdateSeriesOrder();
            stack->ShowIncExcEditor();
            stacks->CacheManager()->SetMustUpdateCache(true);
        }
    });
    AddAction(QStringLiteral("aDisabledRemark"), QStringLiteral("Data Remark"), [stacksBuilder] {
        if (TekKvProfileSeriesCylinderStacks *b = stacksBuilder(); b && b->ClickedCylinderStack)
            b->ClickedCylinderStack->ShowIncExcEditor();
    });
    QAction *hide = AddAction(QStringLiteral("aHideLabels"), QStringLiteral("Hide Labels"));
    hide->setCheckable(true);
    connect(hide, &QAction::triggered, this, [this, stacksBuilder] {
        TekKvProfileSeriesCylinderStacks *b = stacksBuilder();
        if (!b || !b->ClickedCylinderStack)
            return;
        b->ClickedCylinderStack->SetHideLabels(!b->ClickedCylinderStack->HideLabels());
        if (b->KvCylinderStacks())
            b->KvCylinderStacks()->CacheManager()->SetMustUpdateCache(true);
        if (FClickedChart)
            FClickedChart->replot();
    });
    AddAction(QStringLiteral("aJupiterGEUS_HTML"), QStringLiteral("Online Jupiter Well Report (HTML) ..."), [this] {
        if (auto *b = dynamic_cast<TekKvProfileSeriesWells *>(ClickedBuilder()))
            b->JupiterGEUS_HTML();
    });
    AddAction(QStringLiteral("aJupiterGEUS_PDF"), QStringLiteral("Online Jupiter Well Report (PDF) ..."), [this] {
        if (auto *b = dynamic_cast<TekKvProfileSeriesWells *>(ClickedBuilder()))
            b->JupiterGEUS_PDF();
    });
    AddAction(QStringLiteral("aODVInspect"), QStringLiteral("Inspect..."), [this] {
        if (auto *b = dynamic_cast<TekKvProfileSeriesODV *>(ClickedBuilder()))
            b->ShowInspector();
    });
    AddAction(QStringLiteral("aEditorShowMetaplane"), QStringLiteral("Show Image Plane Editor (Ctrl+DblClick)"),
              [this] {
                  if (auto *b = dynamic_cast<TekKvProfileSeriesXYZPoints *>(ClickedBuilder()))
                      b->ShowClickedPointSubItemEditor();
              });
    // The main form starts and stops sessions (after this event has finished).
    AddAction(QStringLiteral("aEditorStart"), QStringLiteral("Start Edit Session"), [this] {
        // The object's address travels as a number in the message's first parameter. Without an
        // object under the mouse no message is sent.
        if (TekKvProfileSeries *b = ClickedBuilder(); b && b->KvObject())
            PostMessageToMainForm(KV_WM_USER + 21, quintptr(b->KvObject()), 0);
    });
    AddAction(QStringLiteral("aEditorStop"), QStringLiteral("Stop Edit Session"), [this] {
        if (TekKvProfileSeries *b = ClickedBuilder(); b && b->KvObject())
            PostMessageToMainForm(KV_WM_USER + 22, quintptr(b->KvObject()), 0);
    });

    // The shared digitized points.
    AddAction(QStringLiteral("aDigiCreate"), QStringLiteral("Create Object From Digitized Points"), [] {
        // The active digitizing tool decides what is created. The measuring tool also counts as a
        // digitizer here, but its points are not the shared digitized ones, so it is replaced by
        // the plain digitizer, as is a missing tool.
        TekKvToolDigitizer *t = ActiveDigitizerTool();
        if (!t || t->ToolType() == TekKvToolType::ttMeasure)
            t = SharedDigitizerTool(TekKvToolType::ttDigitizer);
        if (t)
            t->CreateObjectDlg();
    });
    AddAction(QStringLiteral("aDigiSave"), QStringLiteral("Save Digitized Points..."), [this] {
        TFileNameQuestion q;
        q.Save = true;
        q.Title = QStringLiteral("Export to CSV");
        q.NameFilters = QStringList{QStringLiteral("CSV File (*.csv)")};
        q.DefaultSuffix = QStringLiteral("csv");
        q.Owner = this;
        if (AskFileName(q))
            SharedDigiCoords().SaveToFile(q.FileName);
    });
    AddAction(QStringLiteral("aDigiDeleteLast"), QStringLiteral("Delete Last Digitized Point"), [this] {
        SharedDigiCoords().DeleteLast();
        EnableDisable();
    });
    AddAction(QStringLiteral("aDigiClear"), QStringLiteral("Clear Digitized Points..."), [this] {
        SharedDigiCoords().Clear();
        EnableDisable();
    });

    // Tool bars.
    auto bar = [this](const QString &AName, std::initializer_list<const char *> ANames) {
        QToolBar *tb = addToolBar(AName);
        // The name is more than a label: LayoutToolbars() finds the main, the annotation and the
        // switching bar by it.
        tb->setObjectName(AName);
        for (const char *n : ANames) {
            if (QString::fromLatin1(n) == QLatin1String("-"))
                tb->addSeparator();
            else
                tb->addAction(Action(QString::fromLatin1(n)));
        }
        return tb;
    };
    bar(QStringLiteral("tbMain"),
        {"aToolDefault", "aToolMeasure", "-", "aToolDigitizerProfile", "aToolDigitizerRegion", "aToolDigitizerMovement",
         "aDigiClear", "-", "aToolPan", "aToolZoomIn", "aToolZoomOut", "aViewAll", "-", "aHistoryBack",
         "aHistoryForward", "-", "aOrthoVisible", "aTopPlotVisible"});
    FNavigateBar = bar(QStringLiteral("tbNavigate"), {"aNaviForward", "aNaviBack", "aNaviLeft", "aNaviRight",
                                                      "aNaviRotateLeft", "aNaviRotateRight", "aNaviUp", "aNaviDown"});
    bar(QStringLiteral("tbAnnotate"), {"aAnnotationDraw", "aAnnotationDelete"});
    bar(QStringLiteral("tbProfileSwitch"), {"aProfilePrevious", "aProfileNext", "aRefreshProfile"});
    // Filled with the edit session's commands while a session runs.
    FEditorBar = bar(QStringLiteral("tbEditor"), {});
    FEditorBar->setVisible(false);
    Action(QStringLiteral("aRefreshProfile"))->setToolTip(QStringLiteral("Refresh Profile Data"));
}

// Builds the context menus from the actions the tool bars also use, so one change of state shows
// in both places. Entries and submenus appear in the order of the calls, which is why the main
// menu is filled in several pieces around its submenus.
void TfKvFenceProfileWindow::BuildMenus()
{
    auto add = [this](QMenu *AMenu, std::initializer_list<const char *> ANames) {
        for (const char *n : ANames) {
            if (QString::fromLatin1(n) == QLatin1String("-"))
                AMenu->addSeparator();
            else
                AMenu->addAction(Action(QString::fromLatin1(n)));
        }
    };
    FPumChart1 = new QMenu(this);
    add(FPumChart1,
        {"aProperties", "aObjectLegend", "aObjectInfo", "aEditorShowMetaplane", "aODVInspect", "aBlankingActive", "-",
         "aEditorStart", "aEditorStop", "-", "aToolDefault", "aToolMeasure", "aToolDigitizer"});
    add(FPumChart1->addMenu(QStringLiteral("Digitizer")),
        {"aDigiCreate", "aDigiSave", "aDigiDeleteLast", "aDigiClear"});
    add(FPumChart1, {"-", "aToolPan", "aToolZoomIn", "aToolZoomOut", "aUndoZoom", "aDynamicBitmapZoom",
                     "aWinScaleFixed", "aOrthoFixedBuffer", "-", "aHideLabels", "aDisabled", "aDisabledRemark",
                     "aJupiterGEUS_HTML", "aJupiterGEUS_PDF"});
    // The submenu is remembered because EnableDisable() hides it, and disables its entries, when
    // the profile cannot be moved.
    FNavigateMenu = FPumChart1->addMenu(QStringLiteral("Navigate Movable Profile"));
    add(FNavigateMenu, {"aNaviCenterObject",
                        "aNaviCenterPos",
                        "-",
                        "aNaviForward",
                        "aNaviBack",
                        "-",
                        "aNaviLeft",
                        "aNaviRight",
                        "-",
                        "aNaviUp",
                        "aNaviDown",
                        "-",
                        "aNaviRotateLeft",
                        "aNaviRotateRight",
                        "-",
                        "aNaviExpandHorizPos",
                        "aNaviExpandHorizNeg",
                        "-",
                        "aNaviExpandVertPos",
                        "aNaviExpandVertNeg"});
    add(FPumChart1->addMenu(QStringLiteral("Orthogonal Profile")),
        {"aOrthoVisible", "aOrthoFollowMouse", "-", "aNaviOrthoLeft", "aNaviOrthoRight"});
    add(FPumChart1->addMenu(QStringLiteral("Drawing")),
        {"aSurfacesOnly", "aWinShowNodes", "aWinShowCrossPro", "aWinShowCrossReg", "aWinShowScale"});
    add(FPumChart1, {"-", "aRefreshProfile", "aPrintChart1", "aExportChart1"});

    FPumChart2 = new QMenu(this);
    add(FPumChart2, {"aProperties", "aObjectLegend", "aObjectInfo", "aODVInspect", "aBlankingActive", "-",
                     "aEditorStart", "aEditorStop", "-", "aToolDefault"});
    add(FPumChart2->addMenu(QStringLiteral("Digitizer")),
        {"aDigiCreate", "aDigiSave", "aDigiDeleteLast", "aDigiClear"});
    add(FPumChart2, {"aOrthoVisible", "-", "aHideLabels", "aDisabled", "aDisabledRemark", "aJupiterGEUS_HTML",
                     "aJupiterGEUS_PDF", "-", "aRefreshProfile", "aPrintChart2", "aExportChart2"});

    for (auto [chart, name] :
         {std::pair{FTopPlotChartLeft, "aExportTopPlotLeft"}, std::pair{FTopPlotChartRight, "aExportTopPlotRight"}}) {
        auto *menu = new QMenu(this);
        menu->addAction(Action(QString::fromLatin1(name)));
        chart->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(chart, &QWidget::customContextMenuRequested, this,
                [menu, c = chart](const QPoint &APos) { menu->popup(c->mapToGlobal(APos)); });
    }
}

// The order matters. The clicked chart is set first, then the lookup finds the builder below the
// mouse, then the simulated right click lets that builder note its stack, model or point.
// EnableDisable() reads these results, so it has to run after them and before the menu opens.
void TfKvFenceProfileWindow::ShowContextMenu(TekKvFenceProfileChart *AChart, QMenu *AMenu, const QPoint &APos)
{
    FClickedChart = AChart;
    AChart->BelowUpdate(APos.x(), APos.y());
    if (TekKvProfileSeries *b = AChart->MouseProfileSeries())
        b->SeriesMouseDown(AChart->MouseChartSeries(), AChart->MouseValueIndex(), Qt::RightButton, Qt::NoModifier,
                           APos.x(), APos.y());
    EnableDisable();
    AMenu->popup(AChart->mapToGlobal(APos));
}

// Works out the state of the commands anew from the current situation, so it can be called after
// any change and as often as needed. Commands that belong to one kind of object are hidden first
// and shown again further down if the clicked object supports them.
void TfKvFenceProfileWindow::EnableDisable()
{
    if (!FProfile)
        return;
    const TekKvFenceProfile::TSettings &s = FProfile->Settings();
    auto A = [this](const char *AName) { return Action(QString::fromLatin1(AName)); };
    for (const char *n : {"aObjectLegend", "aHideLabels", "aDisabled", "aDisabledRemark", "aJupiterGEUS_HTML",
                          "aJupiterGEUS_PDF", "aODVInspect", "aEditorShowMetaplane", "aEditorStart", "aEditorStop"})
        A(n)->setVisible(false);
    // These check marks follow the settings. Setting them does not run the commands, which react
    // to triggered().
    A("aOrthoVisible")->setChecked(s.OrthoVisible);
    A("aTopPlotVisible")->setChecked(s.TopPlotVisible);
    A("aSurfacesOnly")->setChecked(FChart1->SurfacesOnly());
    const bool haveDigi = !SharedDigiCoords().IsEmpty();
    // Disabled, they say what they wait for (the window's table of reasons).
    for (const char *n : {"aDigiCreate", "aDigiSave", "aDigiDeleteLast", "aDigiClear"})
        A(n)->setEnabled(haveDigi);
    A("aWinShowNodes")->setChecked(s.WinShowNodes);
    A("aWinShowCrossPro")->setChecked(s.WinShowCrossPro);
    A("aWinShowCrossReg")->setChecked(s.WinShowCrossReg);
    A("aWinShowScale")->setChecked(s.WinShowScale);
    A("aOrthoFollowMouse")->setChecked(FProfile->OrthoFollowMouse());
    A("aOrthoFixedBuffer")->setChecked(s.OrthoFixedBuffer);
    // Backdrops rendered again for the visible extent, where the profile can.
    A("aDynamicBitmapZoom")->setVisible(FProfile->BitmapWinZoomable());
    A("aDynamicBitmapZoom")->setEnabled(FProfile->Online());
    A("aDynamicBitmapZoom")->setChecked(FProfile->BitmapWinZoomed());
    A("aHistoryBack")->setEnabled(FProfile->ExtentHistory()->BackEnabled());
    A("aHistoryForward")->setEnabled(FProfile->ExtentHistory()->ForwardEnabled());
    const TekKvNode *node = FProfile->TreeNode();
    // It is enough that the group has another entry. That entry need not be a profile, and
    // SwitchProfile() then leaves the window as it is.
    const bool siblings = node && node->Parent() && node->Parent()->Count() > 1;
    A("aProfilePrevious")->setEnabled(siblings);
    A("aProfileNext")->setEnabled(siblings);
    // The program's tool: digitizing waits while a grid polygon is drawn;
    // a tool the window does not show checks none of its own.
    using T = TekKvToolType;
    const TekKalvoraGlobal *g = KalvoraGlobal();
    const T active = g ? g->ActiveToolType() : T::ttNone;
    const bool polygon = active == T::ttGridPolyHori || active == T::ttGridPolyVert;
    for (const char *n : {"aToolDigitizer", "aToolDigitizerProfile", "aToolDigitizerRegion", "aToolDigitizerMovement"})
        A(n)->setEnabled(!polygon);
    switch (active) {
    case T::ttNone:
    case T::ttDefault:
    case T::ttInfo:
    case T::ttDigitizer:
    case T::ttMeasure:
    case T::ttDigitizerProfile:
    case T::ttDigitizerRegion:
    case T::ttDigitizerMovement:
    case T::ttDigitizerCylinderZ: break;
    default: A("aToolNone")->setChecked(true); break;
    }

    // With the fixed vertical scale the chart is not zoomed.
    A("aWinScaleFixed")->setChecked(s.WinScaleFixed);
    for (const char *n : {"aToolPan", "aToolZoomIn", "aToolZoomOut"}) {
        // With the fixed scale, an active pan or zoom tool gives way to the pointer. Triggering
        // the pointer leads through ApplyTool() back into this method, but by then the exclusive
        // group has released the old tool, so the inner call triggers nothing.
        A(n)->setEnabled(!s.WinScaleFixed);
        if (s.WinScaleFixed && A(n)->isChecked())
            A("aToolDefault")->trigger();
    }
    // Navigation only for a straight profile with its handles shown.
    const bool movable = FProfile->GetIsMovable();
    // The test is true exactly when the bar's state differs from what is wanted. The tool bars are
    // therefore rearranged on a change and not on each call.
    if (FNavigateBar && FNavigateBar->isHidden() == movable) {
        FNavigateBar->setVisible(movable);
        // The edit session's tool bar makes room for it or takes its place.
        LayoutToolbars();
    }
    SyncTopPlotScroll();
    if (FNavigateMenu)
        FNavigateMenu->menuAction()->setVisible(movable);
    for (QAction *a : FNavigateMenu ? FNavigateMenu->actions() : QList<QAction *>())
        a->setEnabled(movable);
    for (const char *n : {"aNaviOrthoLeft", "aNaviOrthoRight"})
        A(n)->setEnabled(movable && s.OrthoVisible);
    // The two coordinates are thrown away. What counts is whether the call finds an object under
    // the mouse with a centre to move to.
    double e = 0, n = 0;
    A("aNaviCenterObject")->setEnabled(movable && FClickedChart && FClickedChart->GetMouseObjectCenter(e, n));

    TekKvProfileSeries *b = ClickedBuilder();
    TekKvObject *o = b ? b->KvObject() : nullptr;
    A("aProperties")
        ->setText(QStringLiteral("Object Properties...(") + (o ? o->DisplayName() : FProfile->DisplayName())
                  + QStringLiteral(")"));
    // The object's own form, or without a builder under the mouse the
    // profile's; a form that comes only from the editor registry is needed.
    A("aProperties")->setEnabled(true);
    // The action is enabled first and bound afterwards, so the binding has the last word when the
    // object's form is not available. Without an object the profile's own form is checked.
    KvBindCommand(A("aProperties"), ProfileWindowEditorNeeds(o ? o : FProfile));
    // Blanking belongs to the profile, so the command is offered when no object lies under the
    // mouse.
    A("aBlankingActive")->setVisible(!o);
    A("aBlankingActive")->setChecked(FProfile->BlankingActive());
    A("aODVInspect")->setEnabled(false);
    A("aEditorShowMetaplane")->setEnabled(false);
    if (o) {
        A("aObjectLegend")->setVisible(o->GetLegendEnabled());
        if (auto *stacks = dynamic_cast<TekKvProfileSeriesCylinderStacks *>(b);
            stacks && stacks->ClickedCylinderStack) {
            TekKvCylinderStack *stack = stacks->ClickedCylinderStack;
            A("aHideLabels")->setVisible(true);
            // A stack's labels can be switched off only while the wells show labels in profiles.
            // The check mark tells the state of the clicked stack, not of the whole set.
            A("aHideLabels")->setEnabled(stacks->KvCylinderStacks()->HasVisibleLabelsPro());
            A("aHideLabels")->setChecked(stack->HideLabels());
            A("aDisabled")->setVisible(true);
            A("aDisabled")->setChecked(stack->Disabled());
            A("aDisabledRemark")->setVisible(true);
            A("aDisabledRemark")->setEnabled(true);
        }
        if (auto *models = dynamic_cast<TekKvProfileSeriesODV *>(b); models && models->ClickedODVModel) {
            A("aODVInspect")->setVisible(true);
            A("aODVInspect")->setEnabled(models->InspectEnabled());
        }
        if (auto *wells = dynamic_cast<TekKvWells *>(o);
            wells && wells->SourceMode == TekKvSourceModeWells::smwJupiter) {
            A("aJupiterGEUS_HTML")->setVisible(true);
            A("aJupiterGEUS_PDF")->setVisible(true);
        }
        if (auto *points = dynamic_cast<TekKvProfileSeriesXYZPoints *>(b)) {
            A("aEditorShowMetaplane")->setVisible(true);
            // The entry is visible for any point set, but enabled only when the click hit a point.
            A("aEditorShowMetaplane")->setEnabled(points->ClickedPoint != nullptr);
        }
        if (o->GetEditable()) {
            A("aEditorStart")->setVisible(true);
            A("aEditorStop")->setVisible(true);
            // Starting and stopping exclude each other: the object's editing state enables exactly
            // one of them. Both stay hidden for an object that cannot be edited.
            A("aEditorStart")->setEnabled(!o->Editing());
            A("aEditorStop")->setEnabled(o->Editing());
        }
    }
    // What needs later parts stays disabled with its reason.
    for (const auto &[name, needs] : FLater)
        KvBindCommand(Action(name), needs);
    KvBindCommand(A("aEditorShowMetaplane"), {QString::fromLatin1(kvcap::PointSubItemEditor)});
    // The reasons are shown at the end, when the enabled states they explain are final.
    ShowStateReasons();
}

namespace {
// The navigation moves only a straight profile with its handles shown.
const char kMoveReason[] = "Only a straight profile (two nodes) with its handles shown is moved: show the handles on "
                           "the profile's \"Handles\" page";
// What a command of the profile window waits for while the profile's state
// or the click leaves it disabled.
const TKvStateReason kProfileStateReasons[] = {
    {"aDigiCreate", "There are no digitized points"},
    {"aDigiSave", "There are no digitized points"},
    {"aDigiDeleteLast", "There are no digitized points"},
    {"aDigiClear", "There are no digitized points"},
    {"aDynamicBitmapZoom", "The profile's backdrop is not online: connect to the service first"},
    {"aHistoryBack", "Zoom or pan the profile first: there is no earlier view"},
    {"aHistoryForward", "Go back to an earlier view first: there is no later view"},
    {"aProfilePrevious", "Put another profile in the same group first"},
    {"aProfileNext", "Put another profile in the same group first"},
    {"aToolDigitizer", "Finish the grid editor's polygon first (choose another tool)"},
    {"aToolDigitizerProfile", "Finish the grid editor's polygon first (choose another tool)"},
    {"aToolDigitizerRegion", "Finish the grid editor's polygon first (choose another tool)"},
    {"aToolDigitizerMovement", "Finish the grid editor's polygon first (choose another tool)"},
    {"aToolPan", "Turn off \"Fixed Vertical Scale\" first"},
    {"aToolZoomIn", "Turn off \"Fixed Vertical Scale\" first"},
    {"aToolZoomOut", "Turn off \"Fixed Vertical Scale\" first"},
    {"aNaviBack", kMoveReason},
    {"aNaviCenterPos", kMoveReason},
    {"aNaviDown", kMoveReason},
    {"aNaviExpandHorizNeg", kMoveReason},
    {"aNaviExpandHorizPos", kMoveReason},
    {"aNaviExpandVertNeg", kMoveReason},
    {"aNaviExpandVertPos", kMoveReason},
    {"aNaviForward", kMoveReason},
    {"aNaviLeft", kMoveReason},
    {"aNaviRight", kMoveReason},
    {"aNaviRotateLeft", kMoveReason},
    {"aNaviRotateRight", kMoveReason},
    {"aNaviUp", kMoveReason},
    {"aNaviOrthoLeft", "Show the orthogonal profile first (on a straight profile with its handles shown)"},
    {"aNaviOrthoRight", "Show the orthogonal profile first (on a straight profile with its handles shown)"},
    {"aNaviCenterObject", "Right-click an object in the chart first (on a straight profile with its handles shown)"},
    {"aHideLabels", "The wells have no labels shown in the profile"},
    {"aODVInspect", "Right-click a model that can be inspected first"},
    {"aEditorShowMetaplane", "Right-click a point first"},
    {"aEditorStart", "The object is being edited already"},
    {"aEditorStop", "Start an edit session on the object first"},
};
} // namespace

void TfKvFenceProfileWindow::ShowStateReasons()
{
    KvShowStateReasons([this](const QString &AName) { return Action(AName); }, kProfileStateReasons);
}

// Sizes the main chart so that its plotting area has the stored number of pixels per elevation
// unit and the stored vertical exaggeration. The margins depend on the labels and are known only
// after drawing, so the size is estimated, drawn and then corrected step by step.
void TfKvFenceProfileWindow::UpdateFixedScale()
{
    const TekKvFenceProfile::TSettings &s = FProfile->Settings();
    if (!s.WinScaleFixed) {
        // Switching the fixed scale off lets the scroll box stretch the chart again and removes
        // the height limits the fixed scale had put on the orthogonal chart.
        FScrollBox->setWidgetResizable(true);
        FChart2->setMinimumHeight(0);
        FChart2->setMaximumHeight(QWIDGETSIZE_MAX);
        LayoutCharts();
        return;
    }
    FChart1->ResetScale();
    FScrollBox->setWidgetResizable(false);
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    FChart1->GetBottomRange(x0, x1);
    FChart1->GetLeftRange(y0, y1);
    const double ry = y1 - y0, rx = x1 - x0;
    // The tests are written as negated comparisons, so a value that is not a number also ends
    // here, as do empty ranges and scale values of zero. Everything below divides by these
    // quantities.
    if (!(ry > 0) || !(rx > 0) || !(s.WinScaleValue > 0) || !(s.WinScalePPU > 0))
        return;
    // Example: elevations spanning 100 units at 4 pixels each give a height of 400. For a profile
    // length of 1000 and a vertical scale of 5 the width is 400 * 10 / 5 = 800. That is 0.8 pixels
    // per unit of length, and 4 / 0.8 is the wanted 5.
    const int h = int(std::lround(ry * s.WinScalePPU));
    const int w = int(std::lround(h * (rx / ry) / s.WinScaleValue));
    // The layout is carried out and the chart drawn at once. A queued drawing would come too late,
    // and the sizes read right afterwards would still be the old ones.
    auto refresh = [this] {
        FPChart1->layout()->activate();
        FChart1->replot();
    };
    refresh();
    const QRect plot = FChart1->PlotRect();
    FPChart1->resize(w + plot.left() + (FChart1->width() - plot.right()),
                     h + int(std::lround(2.5 * plot.top())) + FPTrackBar->height());
    refresh();
    if (FChart1->ChartHeight() == h && FChart1->ChartWidth() == w
        && std::abs(FChart1->GetVerticalScale() - s.WinScaleValue) <= 0.05)
        return;
    // Steps down to single pixels until the plotting area has the size wanted.
    for (int t : {400, 200, 100, 50, 30, 15, 5, 1}) {
        // Example: a height 950 pixels short goes to 550 with one step of 400, to 350 and 150 with
        // two of 200, then 100, 50, 20, 15, 10, 5 and down to 1 with the smaller steps. It ends at
        // most one pixel off. The counter limits each step size to 1000 rounds in case the chart
        // does not follow its panel.
        for (int guard = 0; std::abs(h - FChart1->ChartHeight()) > int(1.5 * t) && guard < 1000; ++guard) {
            FPChart1->resize(FPChart1->width(), FPChart1->height() + (FChart1->ChartHeight() < h ? t : -t));
            refresh();
        }
    }
    for (int t : {400, 200, 100, 50, 30, 15, 5, 1}) {
        // The width is approached in the same way, with the height kept as found above.
        for (int guard = 0; std::abs(w - FChart1->ChartWidth()) > int(1.5 * t) && guard < 1000; ++guard) {
            FPChart1->resize(FPChart1->width() + (FChart1->ChartWidth() < w ? t : -t), FPChart1->height());
            refresh();
        }
    }
    // The orthogonal chart takes the height the main chart ended up with. UpdateFixedScale() lifts
    // this limit again when the fixed scale is switched off.
    FChart2->setFixedHeight(FChart1->height());
    LayoutCharts();
}

// Moves the profile by one navigation command and reports whether it moved. After a move the
// slider is set again, as the visible range and the orthogonal position may be different.
bool TfKvFenceProfileWindow::Navigate(TekKvProfileNaviType AType)
{
    if (!NavigateProfile(*FProfile, AType, *FChart1, FChart2))
        return false;
    UpdateSlider();
    EnableDisable();
    return true;
}

// Spreads a new extent of the main chart to what depends on it. The top plot takes over the bottom
// range in any case; slider, band and orthogonal chart follow while that chart is shown. Example:
// a visible range from 500 to 2500 gives a band of 2000 / 20 = 100 to either side, unless the band
// is fixed.
void TfKvFenceProfileWindow::Chart1Zoom()
{
    if (!FProfile)
        return;
    double lo = 0, hi = 0;
    FChart1->GetBottomRange(lo, hi);
    FTopPlotChartLeft->BottomAxis()->setRange(lo, hi);
    FTopPlotChartLeft->replot(QCustomPlot::rpQueuedReplot);
    const TekKvFenceProfile::TSettings &s = FProfile->Settings();
    if (!s.OrthoVisible)
        return;
    UpdateSlider();
    // The orthogonal band is a twentieth of the visible length unless fixed.
    FProfile->SetOrthoBuffer(s.OrthoFixedBuffer ? s.OrthoBufferFixed : (hi - lo) / 20);
    // This comes after the new buffer, because the orthogonal chart spans the profile's buffers.
    // The crossings and the chart's content then follow through the timer.
    FChart2->ResetScale();
    FOrthoTimer.start();
}

void TfKvFenceProfileWindow::UpdateBitmapZoom()
{
    if (!FProfile || !FProfile->BitmapWinZoomed())
        return;
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    FChart1->GetBottomRange(x0, x1);
    FChart1->GetLeftRange(y0, y1);
    const QRect plot = FChart1->axisRect()->rect();
    // The size is remembered so that the resize timer can tell whether the plotting area has
    // changed since this rendering.
    FBitmapZoomSize = plot.size();
    FProfile->UpdateBitmapWinZoom(x0, x1, y0, y1, plot.width(), plot.height());
    FChart1->replot(QCustomPlot::rpQueuedReplot);
}

void TfKvFenceProfileWindow::AddExtentToHistory()
{
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    FChart1->GetBottomRange(x0, x1);
    FChart1->GetLeftRange(y0, y1);
    FProfile->ExtentHistory()->AddNew(x0, x1, y0, y1);
}

// Returns to the extent stored when the window was first shown. If that extent has no width or
// height, the chart's own scale is used instead. The result becomes a history entry, so "Back" can
// undo it.
void TfKvFenceProfileWindow::ViewAll()
{
    const TqmExtent *full = FProfile->ExtentFull();
    if (full->Width() > 0 && full->Height() > 0) {
        FChart1->SetBottomRange(full->MinX(), full->MaxX());
        FChart1->SetLeftRange(full->MinY(), full->MaxY());
    } else {
        FChart1->ResetScale();
    }
    FChart2->ResetScale();
    Chart1Zoom();
    FChart1->replot();
    FChart2->replot();
    FResizeTimer.start();
    AddExtentToHistory();
    EnableDisable();
}

bool TfKvFenceProfileWindow::HistoryStep(bool AForward)
{
    // A step through the history sets the ranges and adds no entry of its own, which keeps the
    // later views reachable. Without an entry in the wanted direction it returns false and changes
    // nothing.
    TqmExtentHistory *history = FProfile->ExtentHistory();
    if (AForward ? !history->ForwardEnabled() : !history->BackEnabled())
        return false;
    const TqmExtent *e = AForward ? history->GetForwardExtent() : history->GetBackExtent();
    FChart1->SetBottomRange(e->MinX(), e->MaxX());
    FChart1->SetLeftRange(e->MinY(), e->MaxY());
    Chart1Zoom();
    FChart1->replot();
    EnableDisable();
    return true;
}

bool TfKvFenceProfileWindow::SwitchProfile(bool ANext)
{
    // The neighbours are the siblings of the profile's node in the object tree.
    TekKvNode *node = FProfile->TreeNode();
    TekKvNode *parent = node ? node->Parent() : nullptr;
    if (!parent || parent->Count() < 2)
        return false;
    const int count = parent->Count();
    int index = 0;
    for (int i = 0; i < count; ++i)
        if (parent->Child(i)->Text() == FProfile->DisplayName())
            index = i;
    // The count is added before subtracting, so the first of four entries steps back to (0 + 4 -
    // 1) % 4 = 3, the last one, without a negative remainder. Forward, the last one wraps round to
    // 0.
    index = ANext ? (index + 1) % count : (index + count - 1) % count;
    const QString wanted = parent->Child(index)->Text();
    TekKvFenceProfile *target = nullptr;
    const std::vector<TekKvFenceProfile *> profiles = TekKalvoraManager::GetKvObjectsOf<TekKvFenceProfile>();
    // The tree gives names only, so the profile itself is searched by the name of its group and
    // its own name, ignoring case. The search runs from the end of the list, and with equal names
    // the last one is taken.
    for (auto it = profiles.rbegin(); it != profiles.rend() && !target; ++it) {
        TekKvNode *n = (*it)->TreeNode();
        if (n && n->Parent() && n->Parent()->Text().compare(parent->Text(), Qt::CaseInsensitive) == 0
            && (*it)->DisplayName().compare(wanted, Qt::CaseInsensitive) == 0)
            target = *it;
    }
    // A sibling that is no profile: the window stays.
    if (!target || target == FProfile)
        return false;
    // The place is read before the other window opens and set after it has opened, so it replaces
    // the place that window restored for itself. This window fades out and closes through its
    // timer, and therefore still exists when the method returns.
    const QRect bounds = geometry();
    target->SetProfileWindowVisible(true);
    if (auto *w = qobject_cast<QWidget *>(target->ProfileWindow()))
        w->setGeometry(bounds);
    FadeOut();
    return true;
}

void TfKvFenceProfileWindow::UpdateSlider()
{
    double lo = 0, hi = 0;
    FChart1->GetBottomRange(lo, hi);
    // The slider holds whole numbers. With signals on, a position of 123.4 would come back to the
    // profile as 123 and start the orthogonal timer, although nobody moved the slider.
    QSignalBlocker block(FOrthoSlider);
    FOrthoSlider->setRange(int(std::lround(lo)), int(std::lround(hi)));
    FOrthoSlider->setValue(int(std::lround(FProfile->OrthoPos())));
}

void TfKvFenceProfileWindow::RefreshTopPlot()
{
    const TekKvFenceProfile::TSettings &s = FProfile->Settings();
    Action(QStringLiteral("aTopPlotVisible"))->setChecked(s.TopPlotVisible);
    // Visibility is set before the layout, because LayoutCharts() decides by it whether the charts
    // get shared or automatic margins.
    FTopPlot->setVisible(s.TopPlotVisible);
    LayoutCharts();
    for (TqmCustomChart *c : {FTopPlotChartLeft, FTopPlotChartRight}) {
        // A logarithmic axis cannot begin at zero or below. With the option set, a range from 0.1
        // to 1000 becomes logarithmic, while one from 0 to 1000 stays linear.
        TqmCustomChart::SetAxisLogarithmic(c->LeftAxis(), s.TopPlotLeftLog && s.TopPlotLeftBottom > 0);
        c->LeftAxis()->setRange(s.TopPlotLeftBottom, s.TopPlotLeftTop);
        TqmCustomChart::SetAxisLogarithmic(c->RightAxis(), s.TopPlotRightLog && s.TopPlotRightBottom > 0);
        c->RightAxis()->setRange(s.TopPlotRightBottom, s.TopPlotRightTop);
    }
    // The orthogonal section lies across the profile, so its distances run from minus the largest
    // buffer to plus the largest buffer, with the profile at 0. The left top plot gets its range
    // in Chart1Zoom().
    FTopPlotChartRight->BottomAxis()->setRange(-FProfile->MaxBuffer(), FProfile->MaxBuffer());
    FTopPlotChartLeft->replot(QCustomPlot::rpQueuedReplot);
    FTopPlotChartRight->replot(QCustomPlot::rpQueuedReplot);
}

// ---- what the profile tells -----------------------------------------------------------

void TfKvFenceProfileWindow::ProfileObjectNameChanged(TekKvObject *AKvObject, const QString &AOldName,
                                                      const QString &ANewName)
{
    FChart1->ObjectNameChanged(AKvObject, AOldName, ANewName);
    FChart2->ObjectNameChanged(AKvObject, AOldName, ANewName);
    // The charts hear about any renamed object, but the title shows the profile's name and changes
    // with that one alone.
    if (AKvObject == FProfile)
        setWindowTitle(ANewName);
}

void TfKvFenceProfileWindow::ProfileObjectChanged(TekKvObject *AKvObject)
{
    FChart1->ObjectChanged(AKvObject);
    FChart2->ObjectChanged(AKvObject);
}

void TfKvFenceProfileWindow::ProfileObjectDeleting(TekKvObject *AKvObject)
{
    // Both charts drop the object before the commands are set, so that EnableDisable() does not
    // find a builder of the object being deleted.
    FChart1->ObjectDeleting(AKvObject);
    FChart2->ObjectDeleting(AKvObject);
    EnableDisable();
}

void TfKvFenceProfileWindow::ProfileObjectVisibleChanged(TekKvObject *AKvObject)
{
    FChart1->ObjectVisibleChanged(AKvObject);
    FChart2->ObjectVisibleChanged(AKvObject);
}

void TfKvFenceProfileWindow::DrawNote()
{
    if (!FProfile)
        return;
    // The whole chart control in profile coordinates, and its picture.
    const int w = FChart1->width(), h = FChart1->height();
    // The corners of the whole widget are converted, including the area outside the axes, so that
    // they fit the picture. Example: an axis from 0 to 1000 between the pixels 70 and 570 puts
    // pixel 0 at -140 and the right edge of a chart 600 pixels wide at 1060.
    const double left = FChart1->xAxis->pixelToCoord(0), right = FChart1->xAxis->pixelToCoord(w);
    const double top = FChart1->yAxis->pixelToCoord(0), bottom = FChart1->yAxis->pixelToCoord(h);
    const QImage picture = FChart1->toPixmap(w, h).toImage();
    // An empty result means that no note was made, and the window is then not refreshed.
    if (!DrawProfileNote(this, FProfile, picture, bottom, top, left, right).isEmpty())
        FProfile->RefreshProfileWindow();
}

void TfKvFenceProfileWindow::RefreshCharts()
{
    ++FChartRefreshCount;
    FChart1->UpdateProfile();
    if (!FProfile) {
        FChart2->UpdateProfile();
        return;
    }
    // Both charts follow where the orthogonal profile stands, and the
    // orthogonal chart spans the buffers as they are now (they are known
    // only once the window has opened).
    FChart1->SetOrthogonalPos(FProfile->OrthoPos());
    double lo = 0, hi = 0;
    FChart2->GetBottomRange(lo, hi);
    if (lo != -FProfile->MaxBuffer() || hi != FProfile->MaxBuffer())
        FChart2->ResetScale();
    // Exactly one of the two calls is made. Either of them rebuilds the orthogonal chart, so it is
    // not rebuilt twice in one refresh.
    if (FChart2->OrthogonalPos() != FProfile->OrthoPos())
        FChart2->SetOrthogonalPos(FProfile->OrthoPos()); // rebuilds the chart
    else
        FChart2->UpdateProfile();
}

void TfKvFenceProfileWindow::RefreshProfileWindow()
{
    // The profile refreshes its window once when it has set it up.
    if (FProfile && FProfile->SettingVisible())
        return;
    RefreshCharts();
    EnableDisable();
}

// Converts a place on the profile into pixels of the main chart's widget. Before the chart has a
// plotting area it returns false and leaves X and Y untouched. Places outside the visible range
// give pixels outside the plotting area.
bool TfKvFenceProfileWindow::MainChartPixel(double AFencePos, double AElevation, double &X, double &Y)
{
    if (!FChart1 || FChart1->PlotRect().width() <= 0 || FChart1->PlotRect().height() <= 0)
        return false;
    X = FChart1->xAxis->coordToPixel(AFencePos);
    Y = FChart1->yAxis->coordToPixel(AElevation);
    return true;
}

void TfKvFenceProfileWindow::ProfileChartSettingsChanged()
{
    for (TekKvFenceProfileChart *c : {FChart1, FChart2})
        if (c) {
            // The method is virtual, so the call through the base class still runs the chart's own
            // version.
            static_cast<TekKvProfileChartCore *>(c)->UpdateTitlesAndFonts(); // public in the core
            c->replot(QCustomPlot::rpQueuedReplot);
        }
}

// Returns false under the same condition as MainChartPixel(), and the four values then stay as the
// caller set them.
bool TfKvFenceProfileWindow::MainChartAxisRange(double &AMinX, double &AMaxX, double &AMinY, double &AMaxY)
{
    if (!FChart1 || FChart1->PlotRect().width() <= 0 || FChart1->PlotRect().height() <= 0)
        return false;
    AMinX = FChart1->xAxis->range().lower;
    AMaxX = FChart1->xAxis->range().upper;
    AMinY = FChart1->yAxis->range().lower;
    AMaxY = FChart1->yAxis->range().upper;
    return true;
}

// Counts the digitized points one chart holds in its own coordinates; measured points are not
// included. A chart without a digitizing builder counts as 0. HandOffEditing() and the activation
// handler use this to find the chart with the polygon.
int TfKvFenceProfileWindow::DigitizedPointCount(bool AOrtho) const
{
    TekKvFenceProfileChart *chart = AOrtho ? FChart2 : FChart1;
    if (!chart)
        return 0;
    TekKvProfileSeriesDigi *b = DigiSeriesOf(*chart, false);
    return b ? b->CoordsFence().Count() : 0;
}

void TfKvFenceProfileWindow::RepaintMainChart()
{
    if (FChart1)
        FChart1->replot(QCustomPlot::rpQueuedReplot);
}

// ---- the form -----------------------------------------------------------------------

void TfKvFenceProfileWindow::FadeIn()
{
    // The opposite fade is stopped first, otherwise the two timers would pull the opacity both
    // ways, and an old fade-out would still close the window at its end.
    FFadeOutTimer.stop();
    FAlpha = 0;
    setWindowOpacity(0);
    FFadeInTimer.start();
}

void TfKvFenceProfileWindow::FadeOut()
{
    // From full opacity the timer needs 15 steps down to zero and then closes the window, so
    // calling this amounts to a delayed close().
    FFadeInTimer.stop();
    FAlpha = 255;
    setWindowOpacity(1);
    FFadeOutTimer.start();
}

void TfKvFenceProfileWindow::showEvent(QShowEvent *AEvent)
{
    // The steps build on each other: the window's size comes first, then which panes are shown,
    // then the splitters, which need both, and then the fixed scale, which measures the result.
    // The first extent is read after that. A show event that comes from the window system, such as
    // restoring a minimised window, does not start the fade.
    QMainWindow::showEvent(AEvent);
    if (!AEvent->spontaneous())
        FadeIn();
    if (TqmRegistry *reg = ProgramRegistry()) {
        const QString key = SettingsKey();
        // The default of 0 stands for "not stored yet". The place is used only when width and
        // height are both positive; otherwise the window keeps the size from the constructor.
        const int w = reg->GetValue(key, QStringLiteral("Width"), 0);
        const int h = reg->GetValue(key, QStringLiteral("Height"), 0);
        // The place it was closed at (the frame's corner, as stored), inside the screen.
        if (w > 0 && h > 0) {
            resize(w, h);
            move(reg->GetValue(key, QStringLiteral("Left"), x()), reg->GetValue(key, QStringLiteral("Top"), y()));
        }
    }
    KeepWindowInsideScreen(this);
    const TekKvFenceProfile::TSettings &s = FProfile->Settings();
    FPChart2->setVisible(s.OrthoVisible);
    FPTrackBar->setVisible(s.OrthoVisible);
    // The stored number is the width of the orthogonal pane, as closeEvent() writes it. With a
    // window 992 wide and 200 stored, the main chart gets 792. In the same way the setting for the
    // top plot holds its height.
    if (s.WinOrthoSliderLeft > 0)
        FChartSplitter->setSizes({std::max(1, width() - s.WinOrthoSliderLeft), s.WinOrthoSliderLeft});
    if (s.WinTopPlotSliderTop > 0)
        FMainSplitter->setSizes({s.WinTopPlotSliderTop, std::max(1, height() - s.WinTopPlotSliderTop)});
    if (s.WinScaleFixed)
        UpdateFixedScale();
    // During a session the session's commands are there too.
    if (IekKvSceneUi *ui = SceneUi(); ui && ui->EditedObject())
        AddEditorToolbar();
    // What the window shows first is the full extent and the first history entry.
    if (FProfile->ExtentHistory()->Count() == 0) {
        // closeEvent() clears the history, so this happens once for each opening and not when an
        // open window is hidden and shown again. ViewAll() later returns to the extent stored
        // here.
        double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        FChart1->GetBottomRange(x0, x1);
        FChart1->GetLeftRange(y0, y1);
        *FProfile->ExtentFull() = TqmExtent(x0, x1, y0, y1);
        AddExtentToHistory();
        // The top plot, the slider and the orthogonal band follow the first view.
        Chart1Zoom();
    }
    // A tool that was chosen before this window opened is taken over. With no active tool the
    // charts keep the pointer they started with.
    if (const TekKalvoraGlobal *g = KalvoraGlobal(); g && g->ActiveToolType() != TekKvToolType::ttNone)
        ApplyTool(g->ActiveToolType());
    EnableDisable();
}

bool TfKvFenceProfileWindow::event(QEvent *AEvent)
{
    // The base class handles the event first. On activation the edited object is then told that
    // this window is the one the user works in, so of several profile windows the last activated
    // one supplies the polygon.
    const bool done = QMainWindow::event(AEvent);
    if (AEvent->type() == QEvent::WindowActivate && FProfile) {
        // The object commands act on the chart that holds digitized points.
        FClickedChart = DigitizedPointCount(true) > 0 ? FChart2 : FChart1;
        if (const TekKalvoraGlobal *g = KalvoraGlobal())
            HandOffEditing(g->ActiveToolType());
        EnableDisable();
        if (TekKalvoraEditor *editor = KalvoraEditor())
            editor->ProfileAction(FProfile, TekKvProfileAction::paClicked);
    }
    return done;
}

void TfKvFenceProfileWindow::closeEvent(QCloseEvent *AEvent)
{
    // Everything is read while the widgets still have their sizes: the window's frame goes to the
    // settings store, the pane sizes go to the profile. showEvent() reads the same values back.
    if (TqmRegistry *reg = ProgramRegistry()) {
        const QString key = SettingsKey();
        reg->SetValue(key, QStringLiteral("Left"), x());
        reg->SetValue(key, QStringLiteral("Top"), y());
        reg->SetValue(key, QStringLiteral("Width"), width());
        reg->SetValue(key, QStringLiteral("Height"), height());
    }
    FProfile->Settings().WinOrthoSliderLeft = FPChart2->width();
    FProfile->Settings().WinTopPlotSliderTop = FTopPlot->height();
    // The session's commands are taken off the bar before the window goes, since they belong to
    // the session and outlive it. The history is emptied so that the next opening starts with its
    // own full extent.
    RemoveEditorToolbar();
    FProfile->ExtentHistory()->Clear();
    FProfile->ProfileWindowBeforeClose();
    QMainWindow::closeEvent(AEvent);
}

// Asks the widgets themselves first and falls back on the chart that last reported a mouse move.
// Before any such move the result can be null, and both callers in keyPressEvent() test for that.
TekKvFenceProfileChart *TfKvFenceProfileWindow::ChartBelowMouse() const
{
    if (FChart1->underMouse())
        return FChart1;
    if (FChart2->underMouse())
        return FChart2;
    return FChartBelowMouse;
}

void TfKvFenceProfileWindow::XYZPreviewChanged(QObject *ASender, TekKvXYZPoints *AXYZPoints, double, double, double)
{
    FChart1->XYZPreviewChanged(ASender, AXYZPoints);
    FChart2->XYZPreviewChanged(ASender, AXYZPoints);
}

void TfKvFenceProfileWindow::keyReleaseEvent(QKeyEvent *AEvent)
{
    // The insert marker stays locked while Ctrl is held.
    if (!AEvent->isAutoRepeat()) {
        IekKvSceneUi *ui = SceneUi();
        // Releasing S in Ctrl+S keeps the lock, because Ctrl is still held; releasing Ctrl ends
        // it. The key is compared as well, so that the release of Ctrl unlocks whatever the
        // modifiers report at that moment. Releases from automatic key repeat are skipped, as they
        // do not mean that the key went up.
        if (auto *points = ui ? dynamic_cast<TekKvXYZPoints *>(ui->EditedObject()) : nullptr)
            points->EditUpdateInsertPointLock(this, AEvent->key() != Qt::Key_Control
                                                        && AEvent->modifiers().testFlag(Qt::ControlModifier));
        FCtrlIsDown = false;
    }
    QMainWindow::keyReleaseEvent(AEvent);
}

void TfKvFenceProfileWindow::keyPressEvent(QKeyEvent *AEvent)
{
    // Ctrl (once until released) during point editing: what lies under the
    // mouse is looked up again, the insert marker snaps to it and is locked
    // while the mouse is over the plot.
    if (AEvent->key() == Qt::Key_Control && !FCtrlIsDown) {
        FCtrlIsDown = true;
        IekKvSceneUi *ui = SceneUi();
        auto *points = ui ? dynamic_cast<TekKvXYZPoints *>(ui->EditedObject()) : nullptr;
        // A chart is looked for only while a point set is being edited; without one, pressing Ctrl
        // does nothing special here. The event is not consumed and goes on to the base class.
        if (TekKvFenceProfileChart *chart = points ? ChartBelowMouse() : nullptr) {
            chart->CtrlPressed();
            if (chart->MouseInPlot())
                points->EditUpdateInsertPointLock(this, true);
        }
    }
    if (AEvent->key() == Qt::Key_Escape) {
        // Runs the pointer command like a click on its button, so the program's tool, both charts
        // and the checked button change together.
        Action(QStringLiteral("aToolDefault"))->trigger();
        return;
    }
    // Delete removes the selected points of the edited point set.
    if (AEvent->key() == Qt::Key_Delete && AEvent->modifiers() == Qt::NoModifier) {
        IekKvSceneUi *ui = SceneUi();
        // Delete is consumed only during the editing of a point set. Otherwise it goes on to the
        // base class, as does Delete pressed together with a modifier key.
        if (ui && dynamic_cast<TekKvXYZPoints *>(ui->EditedObject())) {
            DeleteSelectedPoints();
            return;
        }
    }
    // Space inserts a point of the edited point set at the mouse (once per press).
    if (AEvent->key() == Qt::Key_Space && !AEvent->isAutoRepeat()) {
        IekKvSceneUi *ui = SceneUi();
        auto *points = ui ? dynamic_cast<TekKvXYZPoints *>(ui->EditedObject()) : nullptr;
        TekKvFenceProfileChart *chart = ChartBelowMouse();
        if (points && chart) {
            // The object's settings decide whether the space bar may insert points. If not, a
            // status text tells the user so, and the key is still consumed.
            if (points->EditSettings().NewPointFastProfile)
                chart->DoMouseInsertPoint();
            else if (TekKalvoraGlobal *g = KalvoraGlobal())
                g->ShowStatusText(QStringLiteral(
                    "Insert new points using space bar in profile window is not enabled for this object"));
            return;
        }
    }
    QMainWindow::keyPressEvent(AEvent);
}
