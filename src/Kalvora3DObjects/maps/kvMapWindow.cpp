/*
 * Runs one map window: a GIS viewer with a legend, command bars, camera and light symbols and the
 * drawings laid over the layers. Mouse and key events of the viewer pass through eventFilter,
 * which hands them in a fixed order to the drag, box, layer, feature editing and digitizing code.
 * Changes made elsewhere arrive as posted messages in HandleMessage or as calls from the edit
 * session, and mostly end in a repaint and in UpdateActionStates, which works out afresh what is
 * enabled. FDrag says which drag is running, and the filters and the painting both read it.
 * Commands are looked up by name, so CreateActions has to run before CreateToolbars.
 */
#include "kvMapWindow.h"
#include "qmHelp.h"
#include "kvCapabilities.h"
#include "kvCommandReasons.h"
#include "kvFormatSettings.h"
#include "kvObjectEditors.h"
#include "qmWidgetUtils.h"

#include "kvFilerEditor.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvFenceProfile.h"
#include "kvKalvoraManagerTree.h"
#include "kvMapAddLayerWizard.h"
#include "kvLog.h"
#include "kvMapEditorLayers.h"
#include "kvMapExportFileEditor.h"
#include "kvMapGraticulesSettingsForm.h"
#include "qmTatukPrintMapEditor.h"
#include "kvMapFenceShapes.h"
#include "kvMapFeatureEditing.h"
#include "kvMapLayerVector.h"
#include "kvMapLayerXYZ.h"
#include "kvMapMessages.h"
#include "qmRegistry.h"
#include "kvUserQuestion.h"
#include "qmTatukDialogs.h"
#include "qmTatukUtils.h"
#include "qmUtils.h"
#include "kvKalvoraSettings.h"
#include "kvUnitHandling.h"
#include "kvKalvoraTools.h"
#include "kvCamera.h"
#include "kvKalvoraViewer.h"
#include "kvLightSource.h"
#include "kvMapControls.h"
#include "kvExtentMove.h"
#include "kvSurface.h"
#include "kvGrid3D.h"
#include "kvGridEditorSettings.h"
#include "kvXYZInsertPoint.h"

#include <QAction>
#include <QCoreApplication>
#include <QActionGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDockWidget>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {
// Room around the layers that "Full Extent" shows.
constexpr double kFullExtentMarginPixels = 16;

// The list is made at its first use and holds plain pointers that it does not own. The constructor
// appends a window and the destructor takes it out again, so being in the list is the proof that a
// window still exists, and LiveWindow relies on it.
QList<TfKvMapWindow *> &OpenWindows()
{
    static QList<TfKvMapWindow *> list;
    return list;
}
} // namespace

// The order of the steps matters: the viewer and the legend exist before CreateActions, the
// commands before CreateToolbars, and the window joins the list, the message bus and the edit
// sessions only near the end, when the members their calls use are set. The closing
// UpdateActionStates gives every command its first state.
TfKvMapWindow::TfKvMapWindow(TekKvMap *AKvMap, QWidget *AParent) : QMainWindow(AParent), FKvMap(AKvMap)
{
    SetHelpContext(this, 10268);
    setWindowTitle(QStringLiteral("Map Window"));
    setMinimumSize(410, 410);
    resize(557, 371);
    FGISWnd = new TkvGisViewerWnd(this);
    setCentralWidget(FGISWnd);
    FGISWnd->SetShowNorthArrow(true);
    // Clicks, boxes and circles select in the layer chosen in the feature
    // editor's combo only; with "(none)" they select nothing.
    FGISWnd->IsSelectable = [this](TkvGisLayerVector *v) {
        if (!FFeatureEditing || v != FFeatureEditing->SelectedLayer())
            return false;
        // A viewer layer that has no map layer behind it stays selectable once it is chosen in the
        // combo. Only a map layer can refuse, through its Selectable().
        TekKvMapLayer *l = FKvMap ? FKvMap->Layers()->GetKvMapLayer(v) : nullptr;
        return !l || l->Selectable();
    };
    if (ProjectSettings()->SceneExtent().Populated2D()) {
        // The scene extent is outlined while "Show Scene Extent" is checked.
    }
    FStatus = new QLabel(this);
    FStatus->setObjectName(QStringLiteral("lStatus"));
    statusBar()->addWidget(FStatus);
    // The status line follows the pointer, not only drags.
    FGISWnd->setMouseTracking(true);
    connect(FGISWnd, &TkvGisViewerWnd::MapMouseMove, this, [this](double x, double y) {
        // The last pointer position is kept in map units because a key press carries none:
        // SpaceInsertPoint puts its new point here.
        FMouseMapX = x;
        FMouseMapY = y;
        FStatus->setText(StatusText(x, y));
        // The other views mark where the pointer is.
        if (TekKalvoraEditor *editor = KalvoraEditor())
            editor->MouseMoved(this, x, y, 0, false);
    });
    connect(FGISWnd, &TkvGisViewerWnd::VisibleExtentChanged, this, [this] {
        AddExtentToHistory();
        UpdateMapControlPositions();
    });
    // The camera and light symbols stay over their objects through every zoom.
    connect(FGISWnd, &TkvGisViewerWnd::ViewChanged, this, [this] { UpdateMapControlPositions(); });
    // Slots of one signal run in the order in which they were connected. ShapeClicked comes first,
    // then the feature editor, and the edited point set last, so that the set's own selection has
    // the final word on how its shapes look.
    connect(FGISWnd, &TkvGisViewerWnd::ShapeSelected, this, &TfKvMapWindow::ShapeClicked);
    connect(FGISWnd, &TkvGisViewerWnd::ShapeSelected, this, [this](TkvGisShape *AShape, TkvGisLayerVector *ALayer) {
        if (FFeatureEditing)
            FFeatureEditing->ShapeSelected(AShape, ALayer);
    });
    // The canvas's own click selection leaves the shapes of an edited point
    // set as the set's selection says.
    connect(FGISWnd, &TkvGisViewerWnd::ShapeSelected, this, [this] {
        if (TekKvXYZPoints *points = EditedPointSet(); points && FKvMap)
            FKvMap->XYZSelectionChanged(points);
    });

    auto *dock = new QDockWidget(QStringLiteral("Legend"), this);
    dock->setObjectName(QStringLiteral("dockLegend"));
    FLegend = new QTreeWidget(dock);
    FLegend->setHeaderHidden(true);
    dock->setWidget(FLegend);
    addDockWidget(Qt::LeftDockWidgetArea, dock);
    connect(FLegend, &QTreeWidget::itemChanged, this, &TfKvMapWindow::LegendItemChanged);
    // The legend lists the layers in drawing order; its menu changes the order.
    connect(MakeAction(QStringLiteral("aLegendMoveUp"), QStringLiteral("Move Up"), QString()), &QAction::triggered,
            this, [this] { LegendMoveLayer(1); });
    connect(MakeAction(QStringLiteral("aLegendMoveDown"), QStringLiteral("Move Down"), QString()), &QAction::triggered,
            this, [this] { LegendMoveLayer(-1); });
    FLegend->setContextMenuPolicy(Qt::ActionsContextMenu);
    FLegend->addAction(Action(QStringLiteral("aLegendMoveUp")));
    FLegend->addAction(Action(QStringLiteral("aLegendMoveDown")));
    connect(FLegend, &QTreeWidget::currentItemChanged, this, [this] { UpdateLegendActions(); });

    // CreateToolbars finds commands by name and passes over names it does not find, and it takes
    // the layer combo from FFeatureEditing, which CreateActions makes. In the other order the bars
    // would come up without their buttons.
    CreateActions();
    CreateToolbars();
    FGISWnd->OnAfterPaint = [this](QPainter &APainter) { PaintDigitizedPoints(APainter); };
    FGISWnd->OnAfterLayersPaint = [this](QPainter &APainter) {
        if (FKvMap)
            FKvMap->MapGraticules()->DrawOnGIS(APainter, *GIS(), ProjectSettings()->SceneExtent());
    };
    // This switches off the main window's own menu, the one with which Qt shows and hides docks
    // and bars. The viewer asks for the map menu through its custom request instead.
    setContextMenuPolicy(Qt::NoContextMenu);
    FGISWnd->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FGISWnd, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        // Must come before the menu is filled: it changes the text and the visibility of the
        // shared Properties and Info commands, and the menu shows those same QAction objects.
        UpdatePopupStates();
        QMenu menu(this);
        for (const char *n : {"aProperties",
                              "aObjectInfo",
                              "-",
                              "aToolDefault",
                              "aToolSelectCircle",
                              "aToolMeasure",
                              "aToolDigitizer",
                              "-",
                              "MIDigitizer",
                              "-",
                              "aToolPan",
                              "aToolZoom",
                              "aToolZoomEx",
                              "aFullExtent",
                              "-",
                              "aExportSurface",
                              "aMapLayers",
                              "aMapProperties",
                              "aAddLayer",
                              "aGeneralRefreshData",
                              "-",
                              "aExtentVisible",
                              "aExtentZoomTo",
                              "aExtentMove",
                              "aExtentDraw",
                              "-",
                              "miLayerEditor",
                              "-",
                              "aSelectionAttrDataset",
                              "aSelectionAttrFeature",
                              "aSelectionCreateObject",
                              "-",
                              "aExportFile",
                              "aPrint",
                              "-",
                              "aShowToolbars",
                              "aCoordinateSystem",
                              "aGraticulesSettings"}) {
            if (QLatin1String(n) == QLatin1String("-")) {
                menu.addSeparator();
            } else if (QLatin1String(n) == QLatin1String("MIDigitizer")) {
                QMenu *digi = menu.addMenu(QStringLiteral("Digitizer"));
                digi->setObjectName(QStringLiteral("MIDigitizer"));
                for (const char *d : {"aDigiCreate", "aDigiSave", "aDigiDeleteLast", "aDigiClear"})
                    digi->addAction(Action(QString::fromLatin1(d)));
            } else if (QLatin1String(n) == QLatin1String("miLayerEditor")) {
                QMenu *editor = menu.addMenu(QStringLiteral("Feature Editor"));
                editor->setObjectName(QStringLiteral("miLayerEditor"));
                for (const char *d : {"aEditSelect", "aEditStop", "-", "aEditAddFeature", "aEditAddFeatureEditor", "-",
                                      "aEditUndo", "aEditRedo", "aEditRevert", "aEditDelete", "aEditWinding"}) {
                    if (QLatin1String(d) == QLatin1String("-"))
                        editor->addSeparator();
                    else if (QAction *a = Action(QString::fromLatin1(d)))
                        editor->addAction(a);
                }
            } else if (QAction *a = Action(QString::fromLatin1(n)))
                menu.addAction(a);
        }
        // The export command says more in the menu than on its button.
        QAction *exportFile = Action(QStringLiteral("aExportFile"));
        // Menu and button share one QAction, so the longer text is put in only while the menu is
        // open. exec returns when the menu has closed, and the button's text is then put back
        // whatever was chosen.
        const QString buttonHint = exportFile->statusTip();
        exportFile->setStatusTip(QStringLiteral("Export current map to file or surface 3D object (setup auto update)"));
        menu.exec(FGISWnd->mapToGlobal(p));
        exportFile->setStatusTip(buttonHint);
    });
    // From here on LiveWindow finds this window, so messages that name it by its address can be
    // resolved.
    OpenWindows().append(this);
    // Presses and keys in the viewer wake the main form's render clock.
    FGISWnd->installEventFilter(this);
    // The handler holds a plain this pointer, which is why the destructor has to unregister the
    // window before it is gone.
    RegisterMessageWindow(
        this, [this](unsigned Msg, quintptr WParam, qintptr LParam) { HandleMessage(Msg, WParam, LParam); });
    // The edit sessions tell the open map windows what they change.
    if (TekKalvoraEditor *editor = KalvoraEditor())
        editor->AddInterface(this);
    UpdateActionStates();
}

// The extent frame and the symbols go first, while the viewer they were made with still exists.
// Then the window leaves the edit sessions, the message bus and the list of open windows, so that
// no notice or message is sent to a window that is already destroyed.
TfKvMapWindow::~TfKvMapWindow()
{
    FMapControlExtent.reset();
    FMapControls.clear();
    if (TekKalvoraEditor *editor = KalvoraEditor())
        editor->RemoveInterface(this);
    UnregisterMessageWindow(this);
    OpenWindows().removeAll(this);
}

QList<TfKvMapWindow *> TfKvMapWindow::Windows()
{
    return OpenWindows();
}

// AParam is only compared with the addresses in the list and is not followed. A window that closed
// while its message waited is therefore reported as nullptr instead of being touched.
TfKvMapWindow *TfKvMapWindow::LiveWindow(quintptr AParam)
{
    for (TfKvMapWindow *w : OpenWindows())
        if (quintptr(w) == AParam)
            return w;
    return nullptr;
}

// Works like LiveWindow, against the objects the manager holds at this moment. Callers have to
// take nullptr as a normal answer, for zero as well as for an object deleted since the message was
// posted.
TekKvObject *TfKvMapWindow::LiveObject(quintptr AParam)
{
    if (!AParam)
        return nullptr;
    for (TekKvObject *o : TekKalvoraManager::GetKvObjectsOf<TekKvObject>())
        if (quintptr(o) == AParam)
            return o;
    return nullptr;
}

// What WParam means depends on the message: an object's address, a window's address or a tool
// type. Addresses go through LiveObject or LiveWindow before they are used, and a new message that
// carries one needs the same treatment.
void TfKvMapWindow::HandleMessage(unsigned Msg, quintptr WParam, qintptr)
{
    switch (Msg) {
    case KvMapMsg::CameraMoved:
    case KvMapMsg::LightMoved:
        // A camera or light that has gone meanwhile is not looked at.
        if (GIS()->ItemCount() > 0)
            if (TekKvObject *o = LiveObject(WParam)) {
                // Only the symbols that stand for this object move. The signal after the loop is
                // sent even when this window shows no symbol for the object, as long as the object
                // is alive.
                for (const auto &c : FMapControls)
                    if (c->KvObject() == o)
                        c->UpdatePosition();
                emit ControlObjectMoved(o);
            }
        break;
    case KvMapMsg::Repaint: FGISWnd->update(); break;
    case KvMapMsg::MoveExtentOff: SetMoveExtentMode(false); break;
    case KvMapMsg::DigiCoordsChanged:
    case KvMapMsg::MeasureChanged:
        // The digitizer commands are enabled only while points exist, so a change of the list can
        // switch them on or off. The repaint shows the points themselves.
        UpdateActionStates();
        FGISWnd->update();
        break;
    case KvMapMsg::ToolChanged:
        // Tool types without a button in this window, ttNone among them, leave the checked tool,
        // the viewer's mode and the cursor as they are.
        ActiveToolChanged(static_cast<TekKvToolType>(WParam));
        UpdateActionStates();
        break;
    case KvMapMsg::EnableDisable: UpdateActionStates(); break;
    // LiveObject may give nullptr here. ObjectAdded accepts that and does nothing.
    case KvMapMsg::ObjectAdded: ObjectAdded(LiveObject(WParam)); break;
    case KvMapMsg::SyncMaps: {
        // The message goes to all forms, so the sending window gets it too and has to skip itself.
        // A window that has left the synchronized group ignores it as well.
        TfKvMapWindow *sender = LiveWindow(WParam);
        if (!sender || sender == this || !Action(QStringLiteral("aZoomSyncJoin"))->isChecked())
            break;
        GIS()->SetCenter(sender->GIS()->Center());
        GIS()->SetZoom(sender->GIS()->Zoom());
        break;
    }
    default: break;
    }
}

// An ordinary object gets a layer of its own, but only in a visible window. A fence profile gets
// none in either case: the map is told of the change so that the layer of its group can take the
// profile in, and this happens in a hidden window too.
void TfKvMapWindow::ObjectAdded(TekKvObject *AObject)
{
    if (!AObject || !FKvMap)
        return;
    const TekKvObjectType t = AObject->ObjectType();
    if (t != TekKvObjectType::otFenceProfile && t != TekKvObjectType::otFenceProfileSegy && isVisible()) {
        FKvMap->CreateLayerObject(AObject);
        UpdateLegend();
        FGISWnd->update();
    } else if (t == TekKvObjectType::otFenceProfile || t == TekKvObjectType::otFenceProfileSegy) {
        // A new profile shows through the profiles layer of its group.
        FKvMap->ObjectChanged(AObject);
        FGISWnd->update();
    }
    UpdateActionStates();
}

// Calling it with the value it already has is allowed and useful. True again keeps the existing
// frame where it is, and the command's check mark is set to the mode each time, which the click
// handler uses to undo a refused click. The check mark is set with setChecked, which does not emit
// triggered, so the handler does not run again.
void TfKvMapWindow::SetMoveExtentMode(bool AValue)
{
    FMoveExtentMode = AValue;
    if (QAction *a = Action(QStringLiteral("aExtentMove")))
        a->setChecked(AValue);
    if (AValue && !FMapControlExtent) {
        // The frame starts over the project's scene extent.
        FMapControlExtent = std::make_unique<TekKvMapExtent>(FGISWnd, this);
        const TqmExtent &e = ProjectSettings()->SceneExtent();
        FMapControlExtent->FitToExtent(e.MinX(), e.MaxX(), e.MinY(), e.MaxY());
        FMapControlExtent->show();
        // setChecked only moves the check mark and does not run the command, so the program's
        // active tool stays as it was. The viewer's mode therefore has to be set separately.
        if (QAction *def = Action(QStringLiteral("aToolDefault")))
            def->setChecked(true);
        FGISWnd->SetMode(TkvGisViewerWnd::TMode::gisSelect);
    } else if (!AValue) {
        FMapControlExtent.reset();
    }
    UpdateActionStates();
}

// The order of the stages is part of the behaviour. DragFilter comes first and swallows what
// belongs to a circle or outline drag; the box and layer filters only watch; the feature editor
// may swallow; digitizing, double click and keys see what is left. Returning true keeps the event
// from the viewer and from the stages below.
bool TfKvMapWindow::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AWatched == FGISWnd && (AEvent->type() == QEvent::MouseButtonPress || AEvent->type() == QEvent::KeyPress)) {
        const bool saving = KalvoraFilerEditor() && KalvoraFilerEditor()->IsSaving();
        if (GIS()->ItemCount() > 0 && !saving)
            PostMessageToMainForm(KvMapMsg::WakeRenderer, 0, 0);
    }
    // While a circle or an outline is dragged this returns true, so the same press or release
    // cannot also start a box, reach the layers or add a digitized point.
    if (AWatched == FGISWnd && GIS()->ItemCount() > 0 && DragFilter(AEvent))
        return true;
    if (AWatched == FGISWnd && GIS()->ItemCount() > 0) {
        // BoxFilter may start a box on a press that the viewer and the layers also see, because it
        // never swallows an event. On a release it finishes the box before LayerMouseFilter
        // decides whether the gesture was a click.
        BoxFilter(AEvent);
        LayerMouseFilter(AEvent);
        if (FFeatureEditing && FFeatureEditing->Filter(AEvent))
            return true;
    }
    if (AWatched == FGISWnd && AEvent->type() == QEvent::MouseButtonRelease) {
        const auto *me = static_cast<QMouseEvent *>(AEvent);
        const QPoint pos = me->position().toPoint();
        if (GIS()->ItemCount() > 0 && me->button() == Qt::LeftButton)
            DigitizeAt(pos);
        // Stored only after DigitizeAt has run, since that method compares the new release with
        // the previous one. Stored earlier, every release would be compared with itself and no
        // point would ever be added.
        FLastMouseUp = pos;
    }
    if (AWatched == FGISWnd && AEvent->type() == QEvent::MouseButtonDblClick && GIS()->ItemCount() > 0) {
        // Only the digitizer tools take the double click. With any other tool it goes on to the
        // viewer as usual.
        const TekKalvoraGlobal *g = KalvoraGlobal();
        if (g && IsDigitizerToolType(g->ActiveToolType())) {
            // The press of the double click is the second click; its release adds no point.
            if (TekKvToolDigitizer *t = ActiveDigitizerTool())
                t->MouseDblClick();
            return true;
        }
    }
    if (AEvent->type() == QEvent::KeyPress || AEvent->type() == QEvent::KeyRelease) {
        const auto *ke = static_cast<QKeyEvent *>(AEvent);
        // A held key sends repeated events. They are skipped, so the flag stays set from the first
        // press to the real release, and DragFilter can ask for it at the moment an outline is let
        // go.
        if (ke->key() == Qt::Key_Escape && !ke->isAutoRepeat())
            FEscapeIsDown = AEvent->type() == QEvent::KeyPress;
    }
    if (AWatched == FGISWnd && GIS()->ItemCount() > 0) {
        // The space bar is swallowed on every press, repeats included, so that the viewer does not
        // react to it. The latch opens again only at a release that is not a repeat.
        if (AEvent->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(AEvent)->key() == Qt::Key_Space) {
            // Latched: a held key inserts one point.
            if (!FSpaceIsDown) {
                FSpaceIsDown = true;
                SpaceInsertPoint();
            }
            return true;
        }
        if (AEvent->type() == QEvent::KeyRelease && static_cast<QKeyEvent *>(AEvent)->key() == Qt::Key_Space
            && !static_cast<QKeyEvent *>(AEvent)->isAutoRepeat())
            FSpaceIsDown = false;
    }
    return QMainWindow::eventFilter(AWatched, AEvent);
}

// Looks for the first point layer whose set is being edited and stops there, so one key press
// inserts or reports once even if several layers show the same set. The position is the last one
// the pointer had over the map.
void TfKvMapWindow::SpaceInsertPoint()
{
    if (!FKvMap || !KvMapXYZEditor())
        return;
    for (int i = 0; i < FKvMap->Layers()->Count(); ++i) {
        auto *layer = dynamic_cast<TekKvMapLayerVectorXYZ *>(FKvMap->Layers()->Items(i));
        if (!layer || !layer->KvXYZPoints() || !KvMapXYZEditor()->Editing(layer->KvXYZPoints()))
            continue;
        if (KvMapXYZEditor()->InsertSettings(layer->KvXYZPoints()).NewPointFastMap) {
            FKvMap->Layers()->DoGISMouseInsertPoint(FMouseMapX, FMouseMapY);
            UpdateActionStates();
        } else {
            FStatus->setText(
                QStringLiteral("Insert new points using space bar in map window is not enabled for this object"));
        }
        return;
    }
}

QString TfKvMapWindow::PlacementKey() const
{
    // The name is one key: separators in it do not open sub-keys.
    QString name = FKvMap ? FKvMap->DisplayName() : QString();
    // A map called "North/A" is kept under \Maps\North_A, one level below \Maps. Without a map the
    // name part is empty.
    name.replace(u'\\', u'_').replace(u'/', u'_');
    return QStringLiteral("\\Maps\\") + name;
}

namespace {
// The program's registry, or one on the same root while the program has none
// (maps shown by tools and tests).
template <typename F> void WithRegistry(F AWork)
{
    // The work runs before this function returns. In the second case the registry object is local
    // and ends with the call, so AWork must not keep the reference it is given.
    if (TqmRegistry *reg = ProgramRegistry()) {
        AWork(*reg);
        return;
    }
    TqmRegistry reg(QStringLiteral("Software\\Ekor\\Kalvora3D"));
    AWork(reg);
}
} // namespace

void TfKvMapWindow::showEvent(QShowEvent *e)
{
    QMainWindow::showEvent(e);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. They are skipped, since repeating the steps below would put the window back to its
    // stored place and add an entry to the extent history.
    if (e->spontaneous())
        return;
    WithRegistry([this](TqmRegistry &reg) { reg.GetValue(PlacementKey(), this); });
    // The window takes the map's settings and records where the view starts.
    if (FKvMap) {
        setWindowTitle(FKvMap->DisplayName());
        // setChecked emits toggled when the value changes, and the handler then writes the same
        // value back to the map, so the two cannot drift apart here.
        Action(QStringLiteral("aZoomSyncJoin"))->setChecked(FKvMap->ZoomSyncJoin());
    }
    FGISWnd->setFocus();
    // A session that began before the window was shown still gets its buttons here. Calling it a
    // second time is harmless, because the bar is filled only while it is empty.
    if (TekKalvoraEditor *editor = KalvoraEditor(); editor && editor->Editing())
        AddEditorToolbar();
    UpdateToolbarSizes();
    AddExtentToHistory();
    UpdateActionStates();
}

// A hidden window stores nothing, so this has to be called while the window can still be seen.
// Hide() therefore calls it ahead of hide(), and closeEvent does it as its first step.
void TfKvMapWindow::StorePlacement()
{
    if (!isVisible())
        return;
    WithRegistry([this](TqmRegistry &reg) { reg.SetValue(PlacementKey(), this); });
}

TfKvMapEditorLayers *TfKvMapWindow::ShowLayerManager()
{
    if (!FKvMap)
        return nullptr;
    // The manager is made at the first call and then reused, so its signals are connected once.
    // Connecting on every call would run the handlers several times for one change.
    if (!FLayerManager) {
        FKvMap->Layers()->UpdateCollapsed();
        FLayerManager = new TfKvMapEditorLayers(FKvMap, this);
        connect(FLayerManager, &TfKvMapEditorLayers::LayersChanged, this, [this] {
            UpdateLegend();
            UpdateActionStates();
        });
        // The layer's attribute table is the map window's layer window.
        connect(FLayerManager->Action(QStringLiteral("aEditAttributesLayer")), &QAction::triggered, this, [this] {
            // The manager and the selected layer are looked up when the command runs, not when it
            // is connected. A selected layer that is not a vector layer gives nullptr and no table
            // is opened.
            if (auto *v =
                    FLayerManager ? dynamic_cast<TkvGisLayerVector *>(FLayerManager->SelectedGisLayer()) : nullptr)
                FFeatureEditing->ShowAttributes(v);
        });
    }
    FLayerManager->show();
    FLayerManager->raise();
    return FLayerManager;
}

// An unknown name gives nullptr. Code that lists names, such as the menu, the bars and the state
// tables, counts on that to pass over commands that do not exist.
QAction *TfKvMapWindow::Action(const QString &AName) const
{
    return FActions.value(AName, nullptr);
}

// The name is the key for every later look-up and has to be unique: a second command under the
// same name would take the place of the first in FActions. Without a hint the tool tip falls back
// to the caption, while the status tip stays empty. The window is the parent and deletes the
// command.
QAction *TfKvMapWindow::MakeAction(const QString &AName, const QString &ACaption, const QString &AHint, bool ACheckable)
{
    auto *a = new QAction(ACaption, this);
    a->setObjectName(AName);
    a->setToolTip(AHint.isEmpty() ? ACaption : AHint);
    a->setStatusTip(AHint);
    a->setCheckable(ACheckable);
    FActions.insert(AName, a);
    return a;
}

void TfKvMapWindow::Disable(QAction *AAction, const QString &ANeed)
{
    KvBindCommand(AAction, {ANeed});
}

// Most commands hang on triggered, which fires when the user or trigger() runs them but not on
// setChecked, so code can move a check mark without side effects. Show Scene Extent, Show Toolbars
// and Join Synchronized Maps use toggled instead, and for these a setChecked that changes the
// value does run the handler.
void TfKvMapWindow::CreateActions()
{
    FToolGroup = new QActionGroup(this);
    auto tool = [&](const char *name, const char *caption, const char *hint) {
        QAction *a =
            MakeAction(QString::fromLatin1(name), QString::fromLatin1(caption), QString::fromLatin1(hint), true);
        // An action group is exclusive by default: checking one tool unchecks the one checked
        // before, whether a click or setChecked did it.
        FToolGroup->addAction(a);
        return a;
    };
    QAction *def = tool("aToolDefault", "Default Pointer Tool", "Default pointer tool");
    def->setChecked(true);
    connect(def, &QAction::triggered, this, [this] {
        SetActiveTool(TekKvToolType::ttDefault);
        FGISWnd->SetMode(TkvGisViewerWnd::TMode::gisSelect);
    });
    QAction *pan = tool("aToolPan", "Pan Tool", "Pan tool");
    pan->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+J")));
    connect(pan, &QAction::triggered, this, [this, pan] {
        // The mode is set after this call because the messages handled inside it may reach
        // ActiveToolChanged, which puts the viewer in select mode and would undo the pan mode. The
        // two zoom tools and the circle tool follow the same order.
        SwitchToOwnTool(pan);
        FGISWnd->SetMode(TkvGisViewerWnd::TMode::gisDrag);
    });
    QAction *zoom = tool("aToolZoom", "Rectangle Zoom Tool", "Rectangle zoom tool");
    zoom->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+K")));
    connect(zoom, &QAction::triggered, this, [this, zoom] {
        SwitchToOwnTool(zoom);
        FGISWnd->SetMode(TkvGisViewerWnd::TMode::gisZoom);
    });
    QAction *zoomEx = tool("aToolZoomEx", "Dynamic Zoom Tool", "Dynamic zoom tool");
    connect(zoomEx, &QAction::triggered, this, [this, zoomEx] {
        SwitchToOwnTool(zoomEx);
        FGISWnd->SetMode(TkvGisViewerWnd::TMode::gisZoomEx);
        UpdateActionStates();
    });
    QAction *circle = tool("aToolSelectCircle", "Circle Select Tool", "Circle select tool ");
    connect(circle, &QAction::triggered, this, [this, circle] {
        SwitchToOwnTool(circle);
        // The viewer itself only stands in select mode. The circle comes from DragFilter, which
        // takes over the left button for as long as this command is checked.
        FGISWnd->SetMode(TkvGisViewerWnd::TMode::gisSelect);
        FGISWnd->setCursor(ToolCursor(213));
    });
    // The program's shared digitizing tools: clicks in the map add points to
    // the shared lists, a double click runs the tool's own action.
    const auto shared = [&](const char *AName, const char *ACaption, const char *AHint, TekKvToolType AType) {
        // The click only changes the program's active tool. The check mark, the mode and the
        // cursor follow in ActiveToolChanged when the ToolChanged message comes in, so all open
        // map windows change alike.
        connect(tool(AName, ACaption, AHint), &QAction::triggered, this, [AType] { SetActiveTool(AType); });
    };
    shared("aToolMeasure", "Measure Tool", "Measure tool", TekKvToolType::ttMeasure);
    shared("aToolDigitizer", "Digitizer Tool", "Digitizer tool", TekKvToolType::ttDigitizer);
    shared("aToolDigitizerProfile", "Profile Digitizer Tool", "Profile digitizer tool",
           TekKvToolType::ttDigitizerProfile);
    shared("aToolDigitizerRegion", "Region Digitizer Tool", "Region digitizer tool", TekKvToolType::ttDigitizerRegion);
    shared("aToolDigitizerMovement", "Movement Path Digitizer Tool", "Movement path digitizer tool",
           TekKvToolType::ttDigitizerMovement);
    // Cylinders and pseudo wells are made by the program's object tools.
    KvCapabilities().SetProbe(QString::fromLatin1(kvcap::MapObjectDigitizers),
                              [] { return bool(TekKvDigitizerDialogs::Instance().CreateAtFirstPoint); });
    for (const auto &[name, caption, hint, type] :
         {std::tuple{"aToolDigitizerCylinderZ", "Cylinder Digitizer Tool", "Add cylinder by clicking on map",
                     TekKvToolType::ttDigitizerCylinderZ},
          std::tuple{"aToolPseudoWell", "Virtual Well Tool", "Add pseudo well by clicking on map",
                     TekKvToolType::ttPseudoWell}}) {
        // The type is copied because the handler outlives the list this loop runs over.
        const TekKvToolType toolType = type;
        // Made with MakeAction and not with tool(), so these two are not checkable and stand
        // outside the exclusive group.
        QAction *a = MakeAction(QString::fromLatin1(name), QString::fromLatin1(caption), QString::fromLatin1(hint));
        // The click handler is connected only when the binding reports that the command can work.
        if (KvBindCommand(a, {QString::fromLatin1(kvcap::MapObjectDigitizers)}))
            connect(a, &QAction::triggered, this, [toolType] { SetActiveTool(toolType); });
    }
    connect(MakeAction(QStringLiteral("aDigiClear"), QStringLiteral("Clear Digitized Points..."),
                       QStringLiteral("Clear digitized points")),
            &QAction::triggered, this, [] { SharedDigiCoords().Clear(); });
    connect(MakeAction(QStringLiteral("aDigiDeleteLast"), QStringLiteral("Delete Last Digitized Point"),
                       QStringLiteral("Delete last digitized point")),
            &QAction::triggered, this, [] { SharedDigiCoords().DeleteLast(); });
    connect(MakeAction(QStringLiteral("aDigiCreate"), QStringLiteral("Create Object From Digitized Points"),
                       QStringLiteral("Create object from digitized points")),
            &QAction::triggered, this, [] {
                // Not the measure tool's points: the plain digitizer makes the object then.
                TekKvToolDigitizer *t = ActiveDigitizerTool();
                if (!t || t->ToolType() == TekKvToolType::ttMeasure)
                    t = SharedDigitizerTool(TekKvToolType::ttDigitizer);
                if (t)
                    t->CreateObjectDlg();
            });
    connect(MakeAction(QStringLiteral("aDigiSave"), QStringLiteral("Save Digitized Points..."),
                       QStringLiteral("Save digitized points...")),
            &QAction::triggered, this, [this] {
                TFileNameQuestion q;
                q.Save = true;
                q.Title = QStringLiteral("Export to CSV");
                q.NameFilters = QStringList{QStringLiteral("CSV File (*.csv)")};
                q.DefaultSuffix = QStringLiteral("csv");
                q.Owner = this;
                if (!AskFileName(q))
                    return;
                try {
                    SharedDigiCoords().SaveToFile(q.FileName);
                } catch (const kv::EKvError &e) {
                    KvMapLog(
                        QStringLiteral("Saving the digitized points to %1 failed: %2").arg(q.FileName, e.Message()));
                    AskUser(e.Message(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
                }
            });

    connect(
        MakeAction(QStringLiteral("aFullExtent"), QStringLiteral("Full Extent"), QStringLiteral("Zoom to full extent")),
        &QAction::triggered, this, [this] {
            // Every layer whole, the symbols on the rim too.
            GIS()->FullExtent(kFullExtentMarginPixels);
            AddExtentToHistory();
            UpdateActionStates();
        });
    QAction *back = MakeAction(QStringLiteral("aToolBack"), QStringLiteral("Back"),
                               QStringLiteral("Go back in map extent history"));
    back->setShortcut(QKeySequence(QStringLiteral("Alt+Left")));
    connect(back, &QAction::triggered, this, [this] { GoHistory(-1); });
    QAction *fwd = MakeAction(QStringLiteral("aToolForward"), QStringLiteral("Forward"),
                              QStringLiteral("Go forward in map extent history"));
    fwd->setShortcut(QKeySequence(QStringLiteral("Alt+Right")));
    connect(fwd, &QAction::triggered, this, [this] { GoHistory(1); });

    QAction *extentVisible = MakeAction(QStringLiteral("aExtentVisible"), QStringLiteral("Show Scene Extent"),
                                        QStringLiteral("Show scene extent in map"), true);
    extentVisible->setChecked(true);
    auto applyExtentVisible = [this, extentVisible] {
        // Mind the two orders: the viewer's extent takes both minimums first and then both
        // maximums, while TqmExtent and FitToExtent take the pair of one axis after the other. All
        // four are doubles, so the compiler does not notice a mix-up.
        const TqmExtent &s = ProjectSettings()->SceneExtent();
        if (extentVisible->isChecked() && s.Populated2D())
            FGISWnd->SetSceneExtent(TkvGisExtent{s.MinX(), s.MinY(), s.MaxX(), s.MaxY()});
        else
            FGISWnd->SetSceneExtent(std::nullopt);
        UpdateActionStates();
    };
    connect(extentVisible, &QAction::toggled, this, applyExtentVisible);
    // Called once by hand, since setChecked above ran before the handler was connected and so
    // could not pass the outline to the viewer.
    applyExtentVisible();
    connect(MakeAction(QStringLiteral("aExtentZoomTo"), QStringLiteral("Zoom to Scene Center"),
                       QStringLiteral("Zoom map to scene center")),
            &QAction::triggered, this, [this] {
                if (FKvMap)
                    FKvMap->ZoomToSceneExtent();
            });
    QAction *extentMove = MakeAction(QStringLiteral("aExtentMove"), QStringLiteral("Move Scene Extent"),
                                     QStringLiteral("Move scene extent to a new position"), true);
    connect(extentMove, &QAction::triggered, this, [this] {
        // The action shows the mode; only the mode switch checks it.
        if (!CanMoveSceneExtent()) {
            // The click has already flipped the check mark by the time this runs. Setting the mode
            // to its present value puts the mark back.
            SetMoveExtentMode(FMoveExtentMode);
            return;
        }
        // Pan is triggered after this on entering and on leaving the mode alike. It has to come
        // second, because entering the mode checks the default pointer.
        SetMoveExtentMode(!FMoveExtentMode);
        if (QAction *pan = Action(QStringLiteral("aToolPan")))
            pan->trigger();
    });
    QAction *extentDraw = MakeAction(QStringLiteral("aExtentDraw"), QStringLiteral("Draw New Scene Extent Outline"),
                                     QStringLiteral("Draw new scene extent outline"), true);
    connect(extentDraw, &QAction::triggered, this, [this, extentDraw] {
        // The click has checked the command. The mark goes off first, so a refused click leaves
        // nothing checked and DragFilter does not take a press for an outline meanwhile.
        extentDraw->setChecked(false);
        if (!CanMoveSceneExtent())
            return;
        SetActiveTool(TekKvToolType::ttDefault);
        // The message about the new tool is handled here. If it came later, ActiveToolChanged
        // would replace the cursor set below with the arrow.
        QCoreApplication::processEvents();
        extentDraw->setChecked(true);
        FGISWnd->SetMode(TkvGisViewerWnd::TMode::gisSelect);
        FGISWnd->setCursor(ToolCursor(215));
    });

    connect(MakeAction(QStringLiteral("aMapLayers"), QStringLiteral("Map Layers..."),
                       QStringLiteral("Map properties and layer manager (shows the layers tab by default)")),
            &QAction::triggered, this, [this] {
                ShowLayerManager();
                UpdateActionStates();
            });
    QAction *mapProperties =
        MakeAction(QStringLiteral("aMapProperties"), QStringLiteral("Map General Settings..."),
                   QStringLiteral("Map properties and layer manager (shows the general tab by default)"));
    if (KvBindCommand(mapProperties, {QString::fromLatin1(kvcap::MapPropertiesDialog)}))
        connect(mapProperties, &QAction::triggered, this, [this] {
            if (FKvMap)
                FKvMap->ShowEditor();
            UpdateActionStates();
        });
    connect(
        MakeAction(QStringLiteral("aAddLayer"), QStringLiteral("Add Layer..."), QStringLiteral("Add new map layer")),
        &QAction::triggered, this, [this] {
            // Asked before the wizard runs, because afterwards it can no longer be told whether
            // these were the first layers. Only the first ones add the new view to the history
            // here.
            const bool empty = FKvMap->Layers()->Count() == 0;
            if (!ShowAddLayerWizard(this, FKvMap))
                return;
            if (empty && FKvMap->Layers()->Count() > 0)
                AddExtentToHistory();
            UpdateLegend();
            UpdateActionStates();
        });
    connect(MakeAction(QStringLiteral("aGeneralRefreshData"), QStringLiteral("Refresh From Data"),
                       QStringLiteral("Refresh all layers from source data")),
            &QAction::triggered, this, [this] {
                if (FKvMap)
                    FKvMap->Layers()->RefreshData();
                UpdateLegend();
            });
    connect(MakeAction(QStringLiteral("aExportFile"), QStringLiteral("Export Map To File..."),
                       QStringLiteral("Export current map to file")),
            &QAction::triggered, this, [this] {
                if (FKvMap)
                    FKvMap->ShowEditorExportFile();
            });
    connect(MakeAction(QStringLiteral("aFileSaveEdits"), QStringLiteral("Save Edits"), {}), &QAction::triggered, this,
            [this] {
                if (!FKvMap)
                    return;
                // A feature in the editor is taken as it stands.
                FFeatureEditing->StopEditing();
                for (int i = 0; i < FKvMap->Layers()->Count(); ++i)
                    if (auto *shp = dynamic_cast<TekKvMapLayerVectorSHP *>(FKvMap->Layers()->Items(i))) {
                        // The try stands inside the loop, so a layer that cannot be saved is
                        // reported and the remaining layers are still saved. The main form gets
                        // its message in either case.
                        try {
                            shp->SaveEdits();
                        } catch (const std::exception &e) {
                            KvMapLog(QStringLiteral("Map layer %1: edits not saved: %2")
                                         .arg(shp->DisplayName(), QString::fromUtf8(e.what())));
                            MessageDlgOwnerCentered(this, QString::fromUtf8(e.what()), TMsgDlgType::mtError,
                                                    {TMsgDlgBtn::mbOK});
                        }
                    }
                // The edit session's points, grids and voxels are saved by the main form.
                PostMessageToMainForm(KvMapMsg::SaveEdits, 0, 0);
            });
    Action(QStringLiteral("aFileSaveEdits"))->setShortcut(QKeySequence(QStringLiteral("Shift+Ctrl+S")));
    connect(MakeAction(QStringLiteral("aCoordinateSystem"), QStringLiteral("Map Coordinate System..."), {}),
            &QAction::triggered, this, [this] {
                const int kind = Tatuk_SelectCS_Viewer(GIS(), this);
                if (kind <= 0)
                    return;
                if (FKvMap) {
                    // The dialog has changed the viewer's coordinate system. The map takes the
                    // number over first and then reloads its layers, and the full extent at the
                    // end replaces a view that was given in the old coordinates.
                    FKvMap->SetEPSG(GIS()->Epsg());
                    FKvMap->Layers()->RefreshData();
                }
                // The scale bar only for projected systems.
                FGISWnd->SetShowScale(kind == 1 && FGISWnd->ShowScale());
                GIS()->FullExtent();
            });
    QAction *showToolbars = MakeAction(QStringLiteral("aShowToolbars"), QStringLiteral("Show Toolbars"), {}, true);
    showToolbars->setChecked(true);
    connect(showToolbars, &QAction::toggled, this, [this](bool on) {
        // FToolbars does not hold the edit session's bar, so hiding the toolbars leaves that one
        // alone. UpdateToolbarSizes adds it to the layout itself.
        for (QToolBar *t : FToolbars)
            t->setVisible(on);
        UpdateToolbarSizes();
    });
    connect(MakeAction(QStringLiteral("aToolZoomToCamera"), QStringLiteral("Zoom to Camera Position"),
                       QStringLiteral("Center Map to Camera Position")),
            &QAction::triggered, this, &TfKvMapWindow::ZoomToCamera);
    QAction *join = MakeAction(QStringLiteral("aZoomSyncJoin"), QStringLiteral("Join Synchronized Maps"),
                               QStringLiteral("Add this map to the synchronized map group"), true);
    join->setChecked(FKvMap ? FKvMap->ZoomSyncJoin() : true);
    connect(join, &QAction::toggled, this, [this](bool on) {
        if (FKvMap)
            FKvMap->SetZoomSyncJoin(on);
        UpdateActionStates();
    });
    connect(MakeAction(QStringLiteral("aZoomSyncMaps"), QStringLiteral("Synchronize maps"),
                       QStringLiteral("Synchronize other maps to this map")),
            &QAction::triggered, this, [this] { PostMessageToAllForms(KvMapMsg::SyncMaps, quintptr(this), 0); });
    connect(MakeAction(QStringLiteral("aExportSurface"), QStringLiteral("Update Surfaces Using This Map"),
                       QStringLiteral("Update surfaces using this map")),
            &QAction::triggered, this, [this] {
                if (FKvMap)
                    FKvMap->ExportSurface(true);
            });
    QAction *print = MakeAction(QStringLiteral("aPrint"), QStringLiteral("Print..."), {});
    if (KvBindCommand(print, {QString::fromLatin1(kvcap::MapPrinting)}))
        connect(print, &QAction::triggered, this, [this] {
            if (FKvMap)
                FKvMap->PrintPreview();
        });
    // The scene object behind the layer last clicked: its editor and information.
    connect(MakeAction(QStringLiteral("aProperties"), QStringLiteral("Properties..."), {}), &QAction::triggered, this,
            [this] {
                if (TekKvObject *o = ClickedObject())
                    o->ShowEditor();
            });
    connect(MakeAction(QStringLiteral("aObjectInfo"), QStringLiteral("Object Info..."), {}), &QAction::triggered, this,
            [this] {
                // An object here means that the map and its clicked layer exist as well, since
                // ClickedObject returns nullptr without them. That is why the next line needs no
                // checks of its own.
                if (ClickedObject())
                    FKvMap->ClickedLayer()->ShowInfo();
            });
    QAction *graticules = MakeAction(QStringLiteral("aGraticulesVisible"), QStringLiteral("Show Graticules"),
                                     QStringLiteral("Show/hide graticules on the map"), true);
    QAction *graticulesSettings =
        MakeAction(QStringLiteral("aGraticulesSettings"), QStringLiteral("Map Graticules Settings..."), {});
    graticules->setChecked(true);
    const bool haveGraticules = KvBindCommand(graticules, {QString::fromLatin1(kvcap::MapGraticules)});
    KvBindCommand(graticulesSettings, {QString::fromLatin1(kvcap::MapGraticules)});
    if (haveGraticules) {
        // Set from the map's settings before the handler is connected. Without a map the button
        // starts unchecked.
        graticules->setChecked(FKvMap && FKvMap->MapGraticules()->GratuculeSettings()->Visible);
        connect(graticules, &QAction::triggered, this, [this, graticules] {
            if (FKvMap)
                FKvMap->MapGraticules()->SetGraticulusVisible(graticules->isChecked());
            FGISWnd->update();
        });
        connect(graticulesSettings, &QAction::triggered, this, [this, graticules] {
            if (!FKvMap)
                return;
            TMapGraticulesSettingsForm form(this, FKvMap->MapGraticules()->GratuculeSettings());
            if (form.exec() != QDialog::Accepted)
                return;
            // The visibility is set once more from the button, whatever the dialog left in the
            // settings.
            FKvMap->MapGraticules()->SetGraticulusVisible(graticules->isChecked());
            FGISWnd->update();
        });
    }
    // Made last, yet handlers connected earlier already name it. They run only on a later click,
    // and code that can be reached sooner tests the pointer. It must exist before CreateToolbars,
    // which puts its layer combo into the feature editor's bar.
    FFeatureEditing = new TekKvMapFeatureEditing(this);
    FFeatureEditing->CreateActions();
}

void TfKvMapWindow::CreateToolbars()
{
    // Each bar carries its name as object name, which is how findChild finds it further down. A
    // "|" becomes a separator and an unknown command is left out. The order of the calls below is
    // the order in which the bars are laid out in rows.
    auto bar = [&](const char *name, std::initializer_list<const char *> actions) {
        QToolBar *t = addToolBar(QString::fromLatin1(name));
        t->setObjectName(QString::fromLatin1(name));
        for (const char *a : actions) {
            if (QLatin1String(a) == QLatin1String("|"))
                t->addSeparator();
            else if (QAction *act = Action(QString::fromLatin1(a)))
                t->addAction(act);
        }
        FToolbars.push_back(t);
    };
    // In the order of their rows when the window is narrow (UpdateToolbarSizes).
    bar("tbTools", {"aToolDefault", "aToolSelectCircle", "aToolMeasure", "|", "aToolDigitizerProfile",
                    "aToolDigitizerRegion", "aToolDigitizerMovement", "aDigiClear"});
    bar("tbExtent", {"aExtentVisible", "aExtentZoomTo", "aExtentMove", "aExtentDraw"});
    bar("tbCylinder", {"aToolDigitizerCylinderZ"});
    bar("tbPseudoWell", {"aToolPseudoWell"});
    bar("tbZoom", {"aToolZoomToCamera", "aZoomSyncJoin", "aZoomSyncMaps", "aToolPan", "aToolZoom", "aToolZoomEx",
                   "aFullExtent", "aToolBack", "aToolForward"});
    bar("tbMap", {"aExportSurface", "aMapLayers", "aMapProperties", "aAddLayer", "aGeneralRefreshData"});
    bar("tbGraticules", {"aGraticulesVisible"});
    bar("tbFeatureEditor",
        {"aEditSelect", "aEditStop", "|", "aEditAddFeature", "aEditAddFeatureEditor", "|", "aEditUndo", "aEditRedo",
         "aEditRevert", "aEditDelete", "aEditWinding", "|", "aSelectionAttrFeature", "aSelectionAttrDataset"});
    // Buttons with a hint of their own: theirs while the command works, the
    // command's reason while it is off (after the button took the command's
    // change).
    for (const auto &[barName, actionName, buttonName, hint] :
         {std::tuple{"tbPseudoWell", "aToolPseudoWell", "tbAddPseudoWell", "Add a pseudo well by clicking on map"},
          std::tuple{"tbGraticules", "aGraticulesVisible", "btnGraticulesVisible",
                     "Show/hide graticules on the map. Change settings in the right click menu."}}) {
        auto *t = findChild<QToolBar *>(QString::fromLatin1(barName));
        QAction *a = Action(QString::fromLatin1(actionName));
        auto *b = t && a ? qobject_cast<QToolButton *>(t->widgetForAction(a)) : nullptr;
        if (!b)
            continue;
        b->setObjectName(QString::fromLatin1(buttonName));
        const QString own = QString::fromLatin1(hint);
        const auto apply = [b, a, own] { b->setToolTip(a->isEnabled() ? own : a->toolTip()); };
        // The connection is queued, so the button has already copied the command's tool tip when
        // apply puts the right text in. With b as the receiver the connection ends when the button
        // is deleted.
        connect(a, &QAction::changed, b, apply, Qt::QueuedConnection);
        apply();
    }
    // The combo goes in front of the first button. If the bar were empty, value(0) would give
    // nullptr and insertWidget would then append.
    if (auto *fe = findChild<QToolBar *>(QStringLiteral("tbFeatureEditor")); fe && FFeatureEditing)
        fe->insertWidget(fe->actions().value(0), FFeatureEditing->LayerCombo());
    // The edit session's buttons; hidden and empty outside a session.
    FEditorBar = addToolBar(QStringLiteral("tbEditor"));
    FEditorBar->setObjectName(QStringLiteral("tbEditor"));
    // This bar is kept out of FToolbars on purpose: the session decides when it shows, through
    // AddEditorToolbar and RemoveEditorToolbar.
    FEditorBar->setVisible(false);
    FResizeTimer = new QTimer(this);
    FResizeTimer->setObjectName(QStringLiteral("ResizeTimer"));
    FResizeTimer->setSingleShot(true);
    FResizeTimer->setInterval(200);
    connect(FResizeTimer, &QTimer::timeout, this, &TfKvMapWindow::UpdateToolbarSizes);
}

void TfKvMapWindow::UpdateToolbarSizes()
{
    // A copy, so that adding the session's bar for the layout does not change FToolbars.
    std::vector<QToolBar *> bars = FToolbars;
    if (FEditorBar)
        bars.push_back(FEditorBar);
    // A toolbar is as wide as all its buttons (its size hint); a row is as
    // wide as the window. Rows are made only where they show every button,
    // that is when each toolbar fits the window's width; a narrower window
    // keeps its toolbars in one row (buttons behind their ">>"), so that
    // rows do not take the map's height and still hide buttons. The window
    // keeps its size either way: a further row takes its height from the map.
    const int spacing = std::max(0, style()->pixelMetric(QStyle::PM_ToolBarItemSpacing));
    const int available = width();
    std::vector<int> widths;
    bool eachFits = true;
    for (QToolBar *t : bars) {
        // The buttons take the style's sizes before they are measured.
        t->ensurePolished();
        // A hidden bar's width is stored as well, so that widths[i] belongs to bars[i] in the
        // second loop. It does not count towards eachFits.
        widths.push_back(t->sizeHint().width() + spacing);
        if (!t->isHidden())
            eachFits = eachFits && widths.back() <= available;
    }
    int used = 0;
    bool rowEmpty = true;
    for (size_t i = 0; i < bars.size(); ++i) {
        QToolBar *t = bars[i];
        // A hidden bar never starts a row. It keeps newRow false, so a break left over from the
        // time it was visible is taken away.
        bool newRow = false;
        if (!t->isHidden()) {
            // In a window 600 wide, bars of 250, 300 and 200 all fit by themselves. The first two
            // fill 550 of the row, the third would make 750 and so starts a new row with used at
            // 200. Had one bar been 700 wide, eachFits would be false and no breaks would be set
            // at all.
            newRow = eachFits && !rowEmpty && used + widths[i] > available;
            if (newRow)
                used = 0;
            used += widths[i];
            rowEmpty = false;
        }
        // Only a changed row is laid out again.
        if (newRow == toolBarBreak(t))
            continue;
        if (newRow)
            insertToolBarBreak(t);
        else
            removeToolBarBreak(t);
    }
}

void TfKvMapWindow::resizeEvent(QResizeEvent *e)
{
    QMainWindow::resizeEvent(e);
    // The rows follow at once, so that the map's size is the final one when
    // the resize is done; the timer lays them out again once the resizes
    // have come to rest (the size hints of the buttons then settled too).
    if (e->size().width() != e->oldSize().width())
        UpdateToolbarSizes();
    // start() on a running timer begins its 200 ms anew, so during a long resize the second layout
    // waits for the end. The timer does not exist until CreateToolbars has made it.
    if (FResizeTimer)
        FResizeTimer->start();
}

// May be called again and again: EditorStarting calls it for each session, and showEvent for a
// window that opens during one. Without an editor that has its menu and action map nothing
// happens. The buttons are added only to an empty bar, and the bar stays hidden when the session
// has none for a map.
void TfKvMapWindow::AddEditorToolbar()
{
    TekKalvoraEditor *editor = KalvoraEditor();
    const TekKalvoraGlobal *g = KalvoraGlobal();
    if (!FEditorBar || !editor || !editor->EditorActionsMenu() || !g || !g->EditActionsMap())
        return;
    if (FEditorBar->actions().isEmpty())
        editor->EditorToolbarActionsAdd(FEditorBar, TekEditorWindowType::ewtMap);
    FEditorBar->setVisible(!FEditorBar->actions().isEmpty());
    UpdateToolbarSizes();
}

// Empties the bar in every case, but hides it only when the session really ends. In a switch
// between objects of one kind it stays visible, so the map does not jump while AddEditorToolbar
// fills it again.
void TfKvMapWindow::RemoveEditorToolbar()
{
    if (!FEditorBar)
        return;
    TekKalvoraEditor *editor = KalvoraEditor();
    // A switch between two objects of one kind keeps the bar where it is.
    if (!editor || !editor->SwitchingSame())
        FEditorBar->setVisible(false);
    // The commands belong to the session's editor window; only the buttons
    // and the bar's own separators go.
    const QList<QAction *> actions = FEditorBar->actions();
    // clear() takes the commands off the bar without deleting them, which is why the list was
    // copied before. Separators are children of the bar and would pile up over the sessions, so
    // the loop deletes exactly those.
    FEditorBar->clear();
    for (QAction *a : actions)
        if (a->parent() == FEditorBar)
            delete a;
    UpdateToolbarSizes();
}

// Gives an object only for object layers; a file layer or a map without a clicked layer gives
// nullptr. The object is looked up on every call and not stored, so callers should not keep it
// either.
TekKvObject *TfKvMapWindow::ClickedObject() const
{
    TekKvMapLayer *layer = FKvMap ? FKvMap->ClickedLayer() : nullptr;
    if (!layer || layer->MapLayerBase() != TekKvMapLayerBase::mlbObject)
        return nullptr;
    return layer->FindKvObject();
}

// The signal is also of interest when a shape has just lost its selection, hence the test of
// IsSelected. A fence shape first opens its profile window, and the method then goes on to select
// the layer's object in the object manager, so one click can do both.
void TfKvMapWindow::ShapeClicked(TkvGisShape *AShape, TkvGisLayerVector *ALayer)
{
    if (!AShape || !AShape->IsSelected || !FKvMap)
        return;
    if (const TekKvMapFenceShape *link = FenceShapeOf(AShape))
        if (auto *profile = dynamic_cast<TekKvFenceProfile *>(link->Fence())) {
            // A profile window that is already visible is only shown again; otherwise the profile
            // is switched to visible.
            if (profile->GetProfileWindowVisible())
                profile->ShowProfileWindow();
            else
                profile->SetProfileWindowVisible(true);
        }
    TekKvMapLayer *layer = FKvMap->Layers()->GetKvMapLayer(ALayer);
    if (!layer || layer->MapLayerBase() != TekKvMapLayerBase::mlbObject || layer->ObjectClassName().isEmpty()
        || layer->ObjectDisplayName().isEmpty())
        return;
    // This runs as a slot, and Qt does not support exceptions that leave one. An error while
    // selecting in the tree is therefore logged here and goes no further.
    try {
        if (TekKvObject *o = layer->FindKvObject())
            if (TekKvNode *node = o->TreeNode())
                node->SelectInOnObjectManager();
    } catch (const std::exception &) {
        LogCaught(QStringLiteral("Map window"), QStringLiteral("ShapeClicked"));
    }
}

void TfKvMapWindow::UpdatePopupStates()
{
    QAction *props = Action(QStringLiteral("aProperties")), *info = Action(QStringLiteral("aObjectInfo"));
    if (!props || !info)
        return;
    TekKvObject *o = ClickedObject();
    props->setVisible(o != nullptr);
    info->setVisible(o != nullptr);
    props->setText(o ? QStringLiteral("Object Properties...(") + o->DisplayName() + QLatin1Char(')')
                     : QStringLiteral("Object Properties..."));
}

// Works out each state from the present data and keeps none between calls, so calling it too often
// does no harm, while leaving it out after a change shows stale commands. Enabled states are set
// first and the reasons afterwards, because a reason belongs only to a command that is off.
void TfKvMapWindow::UpdateActionStates()
{
    auto enable = [this](const char *name, bool on) {
        if (QAction *a = Action(QString::fromLatin1(name)))
            a->setEnabled(on);
    };
    QAction *join = Action(QStringLiteral("aZoomSyncJoin"));
    const bool hasLayers = GIS()->ItemCount() > 0;
    enable("aFullExtent", hasLayers);
    enable("aExportFile", hasLayers);
    enable("aZoomSyncMaps", join && join->isChecked());
    // With five extents and the index at 2, Back is on because 2 > 0 and Forward because 3 < 5. At
    // index 4 Forward goes off, and at index 0 Back does.
    enable("aToolBack", FHistoryIndex > 0);
    enable("aToolForward", FKvMap && FHistoryIndex + 1 < FKvMap->ExtentHistory()->Count());
    enable("aExtentZoomTo", ProjectSettings()->SceneExtent().Populated2D());
    // Not while the scene extent is being moved.
    for (const char *name : {"aMapLayers", "aAddLayer", "aGeneralRefreshData"})
        enable(name, !FMoveExtentMode);
    for (const char *name : {"aMapProperties", "aPrint"})
        if (QAction *a = Action(QString::fromLatin1(name))) {
            // setEnabled knows nothing of the capability the command is bound to and could switch
            // on one that has no working function. The binding therefore has to be applied again
            // right after it.
            a->setEnabled(!FMoveExtentMode);
            KvReapplyBinding(a);
        }
    // The grid editor's polygon tools use the same digitized points.
    const TekKalvoraGlobal *g = KalvoraGlobal();
    const TekKvToolType active = g ? g->ActiveToolType() : TekKvToolType::ttNone;
    // The grid polygon collects its corners in the shared list of digitized points. Another
    // digitizer started in between would mix its points into the polygon, so those tools are off
    // meanwhile.
    const bool polygonTool = active == TekKvToolType::ttGridPolyHori || active == TekKvToolType::ttGridPolyVert;
    for (const char *name :
         {"aToolDigitizer", "aToolDigitizerProfile", "aToolDigitizerRegion", "aToolDigitizerMovement", "aToolMeasure"})
        enable(name, !polygonTool);
    enable("aExtentMove", !(KalvoraEditor() && KalvoraEditor()->Editing()));
    const bool havePoints = !SharedDigiCoords().IsEmpty() && !FMoveExtentMode;
    for (const char *name : {"aDigiClear", "aDigiDeleteLast", "aDigiCreate", "aDigiSave"})
        enable(name, havePoints);
    if (FFeatureEditing)
        FFeatureEditing->UpdateActionStates();
    // The fixed table covers commands that have one reason each. The digitizer commands can wait
    // for two different things, so their text is chosen below and they are not in the table.
    ShowStateReasons();
    // Disabled, the digitizer commands say what they wait for.
    const QString waitFor = FMoveExtentMode ? QStringLiteral("The scene extent is being moved")
                                            : QStringLiteral("There are no digitized points");
    for (const char *name : {"aDigiClear", "aDigiDeleteLast", "aDigiCreate", "aDigiSave"})
        KvShowStateReason(Action(QString::fromLatin1(name)), waitFor);
}

namespace {
// What a command of the map window waits for while the map's state leaves it
// disabled.
const TKvStateReason kMapStateReasons[] = {
    {"aFullExtent", "Add a layer to the map first"},
    {"aExportFile", "Add a layer to the map first"},
    {"aZoomSyncMaps", "Turn on \"Join Synchronized Maps\" first"},
    {"aToolBack", "Zoom or pan the map first: there is no earlier view"},
    {"aToolForward", "Go back to an earlier view first: there is no later view"},
    {"aExtentZoomTo", "The scene has no extent yet: add objects to the scene first"},
    {"aMapLayers", "Finish moving the scene extent first"},
    {"aAddLayer", "Finish moving the scene extent first"},
    {"aGeneralRefreshData", "Finish moving the scene extent first"},
    {"aMapProperties", "Finish moving the scene extent first"},
    {"aPrint", "Finish moving the scene extent first"},
    {"aToolDigitizer", "Finish the grid editor's polygon first (choose another tool)"},
    {"aToolDigitizerProfile", "Finish the grid editor's polygon first (choose another tool)"},
    {"aToolDigitizerRegion", "Finish the grid editor's polygon first (choose another tool)"},
    {"aToolDigitizerMovement", "Finish the grid editor's polygon first (choose another tool)"},
    {"aToolMeasure", "Finish the grid editor's polygon first (choose another tool)"},
    {"aExtentMove", "Stop the edit session first"},
};
} // namespace

void TfKvMapWindow::ShowStateReasons()
{
    KvShowStateReasons([this](const QString &AName) { return Action(AName); }, kMapStateReasons);
}

// Behaves like a browser history: a new view cuts off everything after the current one. With five
// entries and the index at 2, entries 4 and 3 are deleted, the new view becomes entry 3 and the
// index moves to 3. A viewer without a valid zoom has no view to record.
void TfKvMapWindow::AddExtentToHistory()
{
    if (!FKvMap || GIS()->Zoom() <= 0)
        return;
    TqmExtentHistory *h = FKvMap->ExtentHistory();
    const TkvGisExtent e = GIS()->VisibleExtent();
    // Drop the forward part, then append.
    while (h->Count() > FHistoryIndex + 1 && h->Count() > 0)
        h->Delete(h->Count() - 1);
    // The new extent is handed over to the history and the window keeps no pointer to it. The
    // arguments go by axis here, unlike in the viewer's extent they are read from.
    h->Add(new TqmExtent(e.XMin, e.XMax, e.YMin, e.YMax));
    FHistoryIndex = h->Count() - 1;
    UpdateActionStates();
}

void TfKvMapWindow::GoHistory(int ADelta)
{
    if (!FKvMap)
        return;
    TqmExtentHistory *h = FKvMap->ExtentHistory();
    // A step beyond either end changes nothing, so the shortcuts need no test of their own. At
    // index 0 a step of -1 gives -1 and the method returns.
    const int i = FHistoryIndex + ADelta;
    if (i < 0 || i >= h->Count())
        return;
    FHistoryIndex = i;
    const TqmExtent *e = h->GetItem(i);
    GIS()->SetVisibleExtent({e->MinX(), e->MinY(), e->MaxX(), e->MaxY()});
    UpdateActionStates();
}

// The graticule button takes over the map's setting here, in case it changed while the window was
// hidden. setChecked does not emit triggered, so the setting is not written back.
void TfKvMapWindow::Show()
{
    show();
    if (QAction *g = Action(QStringLiteral("aGraticulesVisible")); g && g->isEnabled() && FKvMap)
        g->setChecked(FKvMap->MapGraticules()->GratuculeSettings()->Visible);
    UpdateLegend();
    UpdateMapControls();
    UpdateActionStates();
}

void TfKvMapWindow::Hide()
{
    // Has to come before hide(), since StorePlacement does nothing for a window that is not
    // visible.
    StorePlacement();
    if (FLayerManager)
        FLayerManager->close();
    // While this is set, closeEvent does not tell the map that the user closed the window.
    FClosingFromMap = true;
    hide();
    FClosingFromMap = false;
}

void TfKvMapWindow::BringToFront()
{
    raise();
    activateWindow();
}

void TfKvMapWindow::PlaceCentered(int AWidth, int AHeight)
{
    resize(AWidth, AHeight);
    if (QScreen *s = QGuiApplication::primaryScreen()) {
        const QRect g = s->availableGeometry();
        move(g.width() / 2 - AWidth / 2, g.height() / 2 - AHeight / 2);
    }
}

bool TfKvMapWindow::ShowToolbars() const
{
    return Action(QStringLiteral("aShowToolbars"))->isChecked();
}

void TfKvMapWindow::SetShowToolbars(bool v)
{
    Action(QStringLiteral("aShowToolbars"))->setChecked(v);
    // Needed although the check mark was set above: toggled is emitted only when the value
    // changes, and a bar may have been shown or hidden separately.
    for (QToolBar *t : FToolbars)
        t->setVisible(v);
    UpdateToolbarSizes();
}

void TfKvMapWindow::DrawExtentObject(const TqmExtent *AExtent)
{
    // Without an extent the viewer is given one with all four sides at zero. DrawExtentSource does
    // the same.
    FGISWnd->SetExtentObject(AExtent ? TkvGisExtent{AExtent->MinX(), AExtent->MinY(), AExtent->MaxX(), AExtent->MaxY()}
                                     : TkvGisExtent{0, 0, 0, 0});
}

void TfKvMapWindow::DrawExtentSource(const TqmExtent *AExtent)
{
    FGISWnd->SetExtentSource(AExtent ? TkvGisExtent{AExtent->MinX(), AExtent->MinY(), AExtent->MaxX(), AExtent->MaxY()}
                                     : TkvGisExtent{0, 0, 0, 0});
}

void TfKvMapWindow::SetTmpCoords(const TqmCoords *ACoords)
{
    std::vector<TkvGisPoint> pts;
    if (ACoords)
        for (int i = 0; i < ACoords->Count(); ++i)
            pts.push_back({ACoords->GetItem(i)->Easting(), ACoords->GetItem(i)->Northing()});
    FGISWnd->SetTmpCoords(pts);
}

void TfKvMapWindow::LayersChanged()
{
    UpdateMapControls();
    UpdateLegend();
    UpdateActionStates();
}

void TfKvMapWindow::UpdateLegend()
{
    // Setting a check state emits itemChanged just as a click does. The flag makes
    // LegendItemChanged ignore the changes made while the tree is rebuilt, which would otherwise
    // switch layers and redraw the map for every row.
    FUpdatingLegend = true;
    FLegend->clear();
    if (FKvMap) {
        FKvMap->Hierarchy_AddOtherLayers();
        for (const auto &g : GIS()->Groups) {
            auto *gi = new QTreeWidgetItem(FLegend, {g.Name});
            // In drawing order, the layer drawn last (on top) first.
            QStringList names = g.Layers;
            // A higher index is drawn later and so lies on top. Layers with the indexes 0, 2 and 1
            // are listed as 2, 1, 0.
            std::stable_sort(names.begin(), names.end(), [this](const QString &A, const QString &B) {
                return GIS()->IndexOf(GIS()->Get(A)) > GIS()->IndexOf(GIS()->Get(B));
            });
            for (const QString &name : names) {
                TkvGisLayer *l = GIS()->Get(name);
                // A group may still name a layer that the viewer no longer has. Such names get no
                // row.
                if (!l)
                    continue;
                auto *li = new QTreeWidgetItem(gi, {l->Caption});
                // The layer's name is stored with the row and leads back from the row to the
                // layer. The caption is only what the user reads.
                li->setData(0, Qt::UserRole, name);
                li->setFlags(li->flags() | Qt::ItemIsUserCheckable);
                li->setCheckState(0, l->Active ? Qt::Checked : Qt::Unchecked);
            }
            gi->setExpanded(!g.Collapsed);
        }
    }
    FUpdatingLegend = false;
    UpdateLegendActions();
    if (FFeatureEditing)
        FFeatureEditing->UpdateLayerCombo();
}

TkvGisLayer *TfKvMapWindow::LegendSelectedLayer() const
{
    const QTreeWidgetItem *item = FLegend->currentItem();
    return item && FKvMap ? FGISWnd->Viewer()->Get(item->data(0, Qt::UserRole).toString()) : nullptr;
}

void TfKvMapWindow::UpdateLegendActions()
{
    TkvGisLayer *layer = LegendSelectedLayer();
    const int at = layer ? GIS()->IndexOf(layer) : -1;
    const auto state = [&](const char *AName, bool AOn, const QString &AWhyNot, const QString &AHint) {
        QAction *a = Action(QString::fromLatin1(AName));
        if (!a)
            return;
        a->setEnabled(AOn);
        a->setToolTip(AOn ? AHint : AWhyNot);
        a->setStatusTip(a->toolTip());
    };
    const QString pick = QStringLiteral("Select a layer in the legend first");
    // With three layers the indexes run from 0 at the bottom to 2 on top. Index 2 cannot go up, 0
    // cannot go down, and -1 stands for no selected layer and turns both commands off.
    state("aLegendMoveUp", at >= 0 && at < GIS()->ItemCount() - 1,
          at < 0 ? pick : QStringLiteral("The layer is drawn on top of all others already"),
          QStringLiteral("Draw the selected layer over the layer above it"));
    // A layer also cannot go below one that is hidden from the legend, because the user would see
    // no change in the list. The test at > 0 comes first and keeps at - 1 a valid index.
    state("aLegendMoveDown", at > 0 && !GIS()->Item(at - 1)->HideFromLegend,
          at < 0 ? pick : QStringLiteral("The layer is drawn under all others already"),
          QStringLiteral("Draw the selected layer under the layer below it"));
}

// ADelta counts in drawing order: 1 brings the layer one step closer to the top, which is one row
// up in the legend. The viewer is changed first and the map's layers then take their order from
// it.
void TfKvMapWindow::LegendMoveLayer(int ADelta)
{
    TkvGisLayer *layer = LegendSelectedLayer();
    if (!layer || !FKvMap)
        return;
    // Copied because UpdateLegend throws away all rows, and with them the current one. The name is
    // then used to find the new row and select it.
    const QString name = layer->Name;
    const int from = GIS()->IndexOf(layer);
    // With four layers the top one has index 3; a move by 1 gives 4, which is limited to 3, so
    // nothing is done.
    const int to = std::clamp(from + ADelta, 0, GIS()->ItemCount() - 1);
    if (from < 0 || from == to)
        return;
    GIS()->Move(from, to);
    FKvMap->Layers()->UpdateLayerOrderFromGIS();
    FGISWnd->update();
    UpdateLegend();
    // The moved layer stays selected.
    for (QTreeWidgetItemIterator it(FLegend); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toString() == name)
            FLegend->setCurrentItem(*it);
    UpdateLegendActions();
}

void TfKvMapWindow::LegendItemChanged(QTreeWidgetItem *AItem, int)
{
    if (FUpdatingLegend || !AItem)
        return;
    if (TkvGisLayer *l = GIS()->Get(AItem->data(0, Qt::UserRole).toString())) {
        l->Active = AItem->checkState(0) == Qt::Checked;
        GIS()->Update();
    }
}

void TfKvMapWindow::ZoomToCamera()
{
    // The map centres on the camera of the 3D view; the zoom stays and the
    // extent history is not touched.
    const TekKalvoraGlobal *g = KalvoraGlobal();
    TekKvCamera *camera = g && g->KalvoraViewer() ? g->KalvoraViewer()->KvCamera() : nullptr;
    if (!camera || GIS()->Zoom() <= 0)
        return;
    GIS()->SetCenter({camera->Easting(), camera->Northing()});
    FGISWnd->update();
    UpdateMapControlPositions();
}

void TfKvMapWindow::PrintPreview()
{
    if (FKvMap)
        RunMapPrintEditor(this, GIS(), FKvMap->MapGraticules(), ProjectSettings()->SceneExtent(),
                          FKvMap->DisplayName());
}

void TfKvMapWindow::ShowEditorExportFile()
{
    RunMapExportFileEditor(this, FKvMap);
}

bool TfKvMapWindow::ExtentVisible() const
{
    QAction *a = Action(QStringLiteral("aExtentVisible"));
    return a && a->isChecked();
}

void TfKvMapWindow::SetExtentVisible(bool AValue)
{
    // Going through the command lets its toggled handler draw or remove the outline and update the
    // commands. Setting the value it already has does nothing.
    if (QAction *a = Action(QStringLiteral("aExtentVisible")))
        a->setChecked(AValue);
}

void TfKvMapWindow::ExportVisible(const QString &AFileName, int ALongerSide)
{
    if (!FKvMap)
        return;
    FKvMap->ExportFile(AFileName, GIS()->VisibleExtent(), ALongerSide);
}

void TfKvMapWindow::AddLayerFiles(const QStringList &AFiles)
{
    if (!FKvMap)
        return;
    // Asked before the files are added. Only a map that was empty is zoomed to its full extent;
    // otherwise the user's view stays as it is.
    const bool empty = FKvMap->Layers()->Count() == 0;
    for (const QString &f : AFiles)
        FKvMap->CreateLayerExternal(f);
    if (empty) {
        GIS()->FullExtent();
        AddExtentToHistory();
    }
    UpdateLegend();
    UpdateActionStates();
}

void TfKvMapWindow::closeEvent(QCloseEvent *e)
{
    // Comes first, while the window still counts as visible and its placement can be stored.
    StorePlacement();
    e->accept();
    if (TekKalvoraEditor *editor = KalvoraEditor(); editor && editor->Editing())
        RemoveEditorToolbar();
    // The map is told only when the user closed the window. When the map does it itself, through
    // Hide(), the flag keeps the notice back.
    if (!FClosingFromMap && FKvMap)
        FKvMap->WindowClosedByUser();
}

void RegisterMapWindowFactory()
{
    // Map code asks for a window by key and so needs no knowledge of this class. The window is
    // made without a parent.
    KvObjectEditors().RegisterOf<TekKvMap>(KvMapWindowKey(),
                                           [](TekKvMap *AMap) -> QObject * { return new TfKvMapWindow(AMap); });
}

void TfKvMapWindow::SwitchToOwnTool(QAction *AAction)
{
    // The shared tool goes off first; its messages are handled before the
    // window's own tool is checked.
    SetActiveTool(TekKvToolType::ttNone);
    QCoreApplication::processEvents();
    // A message handled just above may have checked the button of another tool. The check is
    // therefore made afterwards and puts this one back.
    if (!AAction->isChecked())
        AAction->setChecked(true);
}

void TfKvMapWindow::ActiveToolChanged(TekKvToolType AType)
{
    using T = TekKvToolType;
    const char *name = nullptr;
    switch (AType) {
    case T::ttDefault: name = "aToolDefault"; break;
    case T::ttDigitizer: name = "aToolDigitizer"; break;
    case T::ttMeasure: name = "aToolMeasure"; break;
    case T::ttDigitizerProfile: name = "aToolDigitizerProfile"; break;
    case T::ttDigitizerRegion: name = "aToolDigitizerRegion"; break;
    case T::ttDigitizerMovement: name = "aToolDigitizerMovement"; break;
    case T::ttDigitizerCylinderZ: name = "aToolDigitizerCylinderZ"; break;
    case T::ttPseudoWell: name = "aToolPseudoWell"; break;
    default: break;
    }
    // ttNone ends here, and that is what lets pan and zoom keep their mode after SwitchToOwnTool
    // has switched the shared tool off.
    if (!name)
        return;
    QAction *a = Action(QString::fromLatin1(name));
    // Only the check mark moves. Since setChecked does not emit triggered, SetActiveTool is not
    // called again and no new message goes round between the windows.
    if (a && !a->isChecked())
        a->setChecked(true);
    FGISWnd->SetMode(TkvGisViewerWnd::TMode::gisSelect);
    FGISWnd->setCursor(AType == T::ttDefault ? QCursor(Qt::ArrowCursor)
                                             : ToolCursor(AType == T::ttMeasure              ? 222
                                                          : AType == T::ttPseudoWell         ? 223
                                                          : AType == T::ttDigitizerCylinderZ ? 209
                                                                                             : DigitizerCursorId));
    FGISWnd->update();
}

// Gives 0 in three cases: no terrain is chosen, no surface has that name, or the surface has no
// value at the position. A caller cannot tell these from a real elevation of 0. The first surface
// with the name decides.
double TfKvMapWindow::TerrainElevation(double AEasting, double ANorthing) const
{
    const QString terrain = ProjectSettings()->TerrainModelName();
    if (terrain.isEmpty())
        return 0;
    for (TekKvSurface *s : TekKalvoraManager::GetKvObjectsOf<TekKvSurface>())
        if (s->DisplayName() == terrain) {
            double z = 0;
            return s->ElevationAt(AEasting, ANorthing, z) ? z : 0;
        }
    return 0;
}

void TfKvMapWindow::MoveCameraTo(double AEasting, double ANorthing)
{
    TekKvCamera *camera = nullptr;
    for (TekKvCamera *c : TekKalvoraManager::GetKvObjectsOf<TekKvCamera>())
        if (c->Current())
            camera = c;
    if (!camera)
        return;
    double z = camera->Elevation();
    const bool animate = FKvMap->CamerasAnimate();
    // Only an animated move takes its height from the fly-to surface. Without animation, or
    // without such a surface, the camera keeps its present elevation.
    if (const QString fly = ProjectSettings()->FlyToTerrainName(); animate && !fly.isEmpty())
        for (TekKvSurface *s : TekKalvoraManager::GetKvObjectsOf<TekKvSurface>())
            if (s->DisplayName() == fly) {
                double at = 0;
                // Where the surface stands at 120 the camera goes to 170. Where it has no value, 0
                // is taken for it and the camera goes to 50.
                z = (s->ElevationAt(AEasting, ANorthing, at) ? at : 0) + 50;
                break;
            }
    if (animate)
        camera->FlyToTarget(AEasting, ANorthing, z, 100, true, 2, true);
    else
        camera->GoToTarget(AEasting, ANorthing, z);
    // The camera symbols of every map follow.
    camera->NotifyMoveXY();
}

// Runs for each left release that the filters before it let through. Both axes are compared with
// the previous release: after one at (100, 100), a release at (102, 99) adds nothing, while one at
// (103, 100) adds a point. ttGridPolyVert is not among the tools served here.
void TfKvMapWindow::DigitizeAt(const QPoint &APos)
{
    const TekKalvoraGlobal *g = KalvoraGlobal();
    if (!g)
        return;
    using T = TekKvToolType;
    const T tool = g->ActiveToolType();
    const bool objectTool = tool == T::ttDigitizerCylinderZ || tool == T::ttPseudoWell;
    const bool digitize = tool == T::ttDigitizer || tool == T::ttDigitizerProfile || tool == T::ttDigitizerRegion
                          || tool == T::ttDigitizerMovement || tool == T::ttGridPolyHori || objectTool;
    if (!digitize && tool != T::ttMeasure)
        return;
    // A release within 2 pixels of the previous one adds nothing (the second click of a double click).
    if (FLastMouseUp && std::abs(APos.x() - FLastMouseUp->x()) <= 2 && std::abs(APos.y() - FLastMouseUp->y()) <= 2)
        return;
    const TkvGisPoint m = GIS()->ScreenToMap(APos);
    // The measure tool has a list of its own, so measuring does not disturb the points digitized
    // for an object.
    TekKvDigiCoords &coords = digitize ? SharedDigiCoords() : MeasureDigiCoords();
    coords.AddNew(m.X, m.Y, TerrainElevation(m.X, m.Y), TekKvDigiType::gdtHori);
    if (!objectTool)
        return;
    // A cylinder or pseudo well at the first digitized point, shown in this map.
    const auto &create = TekKvDigitizerDialogs::Instance().CreateAtFirstPoint;
    // The function that makes objects may not be installed; made is then nullptr and no layer is
    // created.
    TekKvObject *made =
        create ? create(tool, tool == T::ttPseudoWell ? QStringLiteral("Pseudo Well") : QStringLiteral("Cylinder"),
                        SharedDigiCoords().Coords())
               : nullptr;
    if (made && FKvMap) {
        FKvMap->CreateLayerObject(made);
        UpdateLegend();
        FGISWnd->update();
    }
    // The list is emptied whether or not an object was made, so that the next click starts with
    // its own first point again.
    SharedDigiCoords().Clear();
    FGISWnd->setCursor(QCursor(Qt::ArrowCursor));
}

// Called after each paint of the viewer with a painter in screen pixels. All points are kept in
// map units and converted here every time, so the marks follow each zoom and pan. What is drawn
// later covers what was drawn before, and a running drag is drawn last.
void TfKvMapWindow::PaintDigitizedPoints(QPainter &APainter)
{
    using T = TekKvToolType;
    const TekKalvoraGlobal *g = KalvoraGlobal();
    const T active = g ? g->ActiveToolType() : T::ttNone;
    // A vertex mark at each point, lines between them (optionally closed).
    const auto draw = [&](const TqmCoords &ACoords, const QColor &AColor, int ALineWidth, Qt::PenStyle AStyle,
                          bool AMarks, bool AClose) {
        if (ACoords.Count() == 0)
            return;
        QPolygonF line;
        line.reserve(ACoords.Count());
        for (int i = 0; i < ACoords.Count(); ++i)
            line << GIS()->MapToScreen({ACoords[i]->Easting(), ACoords[i]->Northing()});
        APainter.setPen(QPen(AColor, ALineWidth, AStyle));
        APainter.setBrush(Qt::NoBrush);
        // Two points make only a line, so closing the outline starts at three.
        if (AClose && line.size() > 2)
            APainter.drawPolygon(line);
        else
            APainter.drawPolyline(line);
        if (AMarks) {
            APainter.setPen(QPen(AColor, 1));
            APainter.setBrush(AColor);
            for (const QPointF &p : line)
                APainter.drawRect(QRectF(p.x() - 2, p.y() - 2, 4, 4));
        }
        APainter.setBrush(Qt::NoBrush);
    };
    const auto toolColor = [](T AType, TColor ADefault) {
        const TekKvToolDigitizer *t = SharedDigitizerTool(AType);
        const TColor c = t ? t->Color() : ADefault;
        // TColor keeps red in the lowest byte and blue in the third one. The fallback 0xFF0000
        // therefore gives QColor(0, 0, 255), which is blue, and 0x00FF00 gives green.
        return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
    };
    // The digitized points in the plan (the grid polygon tool closes them).
    const TqmCoords &hori = SharedDigiCoords().CoordsHori();
    draw(hori, toolColor(T::ttDigitizer, 0xFF0000), 2, Qt::SolidLine, true, active == T::ttGridPolyHori);
    if (active != T::ttMeasure)
        PaintCoordsPanel(APainter, hori, QStringLiteral("DIGITIZER:"));
    // The last grid-edit polygons: the newest solid, the older ones dashed.
    const TqmCoordsList &applied = AppliedDigiCoordsList();
    // Index 0 is the newest polygon, the only one with a solid line. Lists with fewer than two
    // points have nothing to connect and are passed over.
    for (int i = 0; i < applied.Count(); ++i)
        if (applied[i]->Count() > 1)
            draw(*applied[i], Qt::red, 1, i == 0 ? Qt::SolidLine : Qt::DashLine, false, true);
    // The measured points.
    const TqmCoords &measured = MeasureDigiCoords().Coords();
    draw(measured, toolColor(T::ttMeasure, 0x00FF00), 1, Qt::SolidLine, true, false);
    if (active == T::ttMeasure)
        PaintCoordsPanel(APainter, measured, QStringLiteral("MEASURE:"));
    DrawProfileOrtho(APainter);
    DrawXYZSnap(APainter);
    DrawGridToolPreview(APainter);
    // Where the pointer is in another view.
    if (FCursorCross) {
        const int size = g ? g->MouseMapSize() : 50;
        const QPointF c = GIS()->MapToScreen(*FCursorCross);
        APainter.setPen(QPen(Qt::gray, g ? g->MouseMapWidth() : 1));
        APainter.drawLine(QPointF(c.x() - size, c.y()), QPointF(c.x() + size, c.y()));
        APainter.drawLine(QPointF(c.x(), c.y() - size), QPointF(c.x(), c.y() + size));
    }
    // The circle or outline being dragged.
    if (FDrag != TMapDrag::None) {
        APainter.setPen(QPen(Qt::gray, 1));
        APainter.setBrush(Qt::NoBrush);
        if (FDrag == TMapDrag::Box) {
            APainter.drawRect(QRect(FDragStart, FDragEnd).normalized());
        } else if (FDrag == TMapDrag::Circle) {
            const QPoint d = FDragEnd - FDragStart;
            const double r = std::sqrt(double(d.x()) * d.x() + double(d.y()) * d.y());
            APainter.drawEllipse(QPointF(FDragStart), r, r);
        } else {
            APainter.drawRect(QRect(FDragStart, FDragEnd).normalized());
        }
    }
}

// Handles the circle and outline drags from press to release and returns true for their events, so
// nobody else sees them. The pointer's box uses the same FDrag, but it belongs to BoxFilter and is
// let through here.
bool TfKvMapWindow::DragFilter(QEvent *AEvent)
{
    const QEvent::Type t = AEvent->type();
    if (t != QEvent::MouseButtonPress && t != QEvent::MouseMove && t != QEvent::MouseButtonRelease)
        return false;
    const auto *me = static_cast<QMouseEvent *>(AEvent);
    const QPoint pos = me->position().toPoint();
    QAction *circle = Action(QStringLiteral("aToolSelectCircle")), *draw = Action(QStringLiteral("aExtentDraw"));
    if (t == QEvent::MouseButtonPress) {
        if (me->button() != Qt::LeftButton)
            return false;
        if (circle->isChecked())
            FDrag = TMapDrag::Circle;
        else if (draw->isChecked())
            FDrag = TMapDrag::Outline;
        else
            return false;
        FDragStart = FDragEnd = pos;
        return true;
    }
    if (FDrag == TMapDrag::None || FDrag == TMapDrag::Box)
        return false;
    // The pointer can leave the viewer while the button is held. The end point is kept within the
    // viewer's area, so the shape does not grow beyond the visible map.
    FDragEnd = QPoint(std::clamp(pos.x(), 0, FGISWnd->width()), std::clamp(pos.y(), 0, FGISWnd->height()));
    FGISWnd->update();
    if (t == QEvent::MouseMove)
        return true;
    const TMapDrag drag = FDrag;
    // Cleared before the result is worked out, because the steps below can cause a repaint and
    // PaintDigitizedPoints would still draw the finished drag.
    FDrag = TMapDrag::None;
    const QPoint d = FDragEnd - FDragStart;
    if (drag == TMapDrag::Circle) {
        const TkvGisPoint centre = GIS()->ScreenToMap(FDragStart);
        // The length is measured in pixels and then converted along the horizontal. A drag of (30,
        // 40) is 50 pixels long; at 2 map units per pixel the radius is 100.
        const int pixels = int(std::lround(std::sqrt(double(d.x()) * d.x() + double(d.y()) * d.y())));
        const double radius = std::fabs(GIS()->ScreenToMap(FDragStart + QPoint(pixels, 0)).X - centre.X);
        const bool ctrl = me->modifiers() & Qt::ControlModifier;
        // One short axis is enough to count as a click: a drag of 1 by 40 pixels is treated as
        // one. A circle needs more than 2 pixels in both directions.
        const bool click = std::abs(d.x()) <= 2 || std::abs(d.y()) <= 2;
        // During a point session the circle selects the set's points.
        if (EditedPointSet() && FKvMap) {
            // In a point session a click is passed on as a mouse release, so that it can pick a
            // single point, and a real drag as a circle. The code for ordinary layers below is
            // then left out.
            const TkvGisPoint m = GIS()->ScreenToMap(pos);
            if (click)
                FKvMap->Layers()->GISMouseUp(int(me->button()), int(me->modifiers()), pos.x(), pos.y(), m.X, m.Y);
            else
                FKvMap->Layers()->GISMouseSelectCircle(int(me->button()), int(me->modifiers()), pos.x(), pos.y(),
                                                       centre, radius);
            FGISWnd->update();
            return true;
        }
        if (FKvMap)
            FKvMap->Layers()->GISMouseSelectCircle(int(me->button()), int(me->modifiers()), pos.x(), pos.y(), centre,
                                                   click ? 0 : radius);
        // The chosen layer: unless Ctrl is held the selection starts anew; the
        // shapes at least partly inside the circle join it.
        for (int i = 0; i < GIS()->ItemCount(); ++i) {
            // A click without Ctrl clears the selection of the chosen layer and adds nothing. A
            // click with Ctrl leaves the selection as it is.
            auto *v = dynamic_cast<TkvGisLayerVector *>(GIS()->Item(i));
            if (!v || (FGISWnd->IsSelectable && !FGISWnd->IsSelectable(v)))
                continue;
            if (!ctrl)
                for (int k = 0; k < v->ShapeCount(); ++k)
                    v->Shape(k)->IsSelected = false;
            if (!click)
                Tatuk_SelectShapesInCircle(GIS(), v, centre, radius);
        }
        FGISWnd->update();
        if (FFeatureEditing)
            FFeatureEditing->SelectionChanged(ctrl);
        return true;
    }
    // A new scene extent outline: the frame of the move mode takes it (Escape held: nothing).
    draw->setChecked(false);
    FGISWnd->setCursor(QCursor(Qt::ArrowCursor));
    // A tiny drag or a held Escape ends the tool without a new outline. The command was unchecked
    // above in either case, so the next press is an ordinary one.
    if (std::abs(d.x()) > 2 && std::abs(d.y()) > 2 && !FEscapeIsDown) {
        const QRect r = QRect(FDragStart, FDragEnd).normalized();
        const TkvGisPoint a = GIS()->ScreenToMap(r.topLeft()), b = GIS()->ScreenToMap(r.bottomRight());
        // After this call the frame exists, whether it was made now or stood there before, so the
        // next line can use it without a test.
        SetMoveExtentMode(true);
        // Screen rows count downwards and northings upwards, so the top left corner a has the
        // larger Y. The smallest northing is therefore b.Y and the largest a.Y.
        FMapControlExtent->FitToExtent(a.X, b.X, b.Y, a.Y);
    }
    return true;
}

// Brings the symbols in line with the cameras and lights that exist now. Symbols that stay are not
// made anew; only their scale and visibility are set again from the map. It can be called at any
// time and is needed after objects were added or removed and after a change of the map's symbol
// settings.
void TfKvMapWindow::UpdateMapControls()
{
    if (!FKvMap)
        return;
    std::vector<TekKvObject *> objects;
    for (TekKvCamera *c : TekKalvoraManager::GetKvObjectsOf<TekKvCamera>())
        objects.push_back(c);
    for (TekKvLightSource *l : TekKalvoraManager::GetKvObjectsOf<TekKvLightSource>())
        objects.push_back(l);
    // Symbols whose objects are gone go; new objects get one.
    std::erase_if(FMapControls, [&](const std::unique_ptr<TekKvMapControl> &c) {
        // Only addresses are compared, so a symbol whose object has been deleted can be sorted out
        // without touching that object.
        return std::find(objects.begin(), objects.end(), c->KvObject()) == objects.end();
    });
    for (TekKvObject *o : objects) {
        const bool shown = std::any_of(FMapControls.begin(), FMapControls.end(),
                                       [o](const std::unique_ptr<TekKvMapControl> &c) { return c->KvObject() == o; });
        if (shown)
            continue;
        if (auto *camera = dynamic_cast<TekKvCamera *>(o))
            FMapControls.push_back(std::make_unique<TekKvMapCamera>(FGISWnd, this, camera));
        else if (auto *light = dynamic_cast<TekKvLightSource *>(o))
            FMapControls.push_back(std::make_unique<TekKvMapLightSource>(FGISWnd, this, light));
    }
    for (const auto &c : FMapControls) {
        const bool camera = dynamic_cast<TekKvMapCamera *>(c.get()) != nullptr;
        c->SetScale(camera ? FKvMap->CamerasScale() : FKvMap->LightSourcesScale());
        // On a map without layers no symbol is shown, whatever the settings say.
        c->setVisible((camera ? FKvMap->CamerasVisible() : FKvMap->LightSourcesVisible()) && GIS()->ItemCount() > 0);
    }
    UpdateMapControlPositions();
}

void TfKvMapWindow::UpdateMapControlPositions()
{
    // Without a valid zoom there is no way to turn map positions into pixels, so symbols and frame
    // stay where they are.
    if (GIS()->Zoom() <= 0)
        return;
    for (const auto &c : FMapControls)
        c->UpdatePosition();
    if (FMapControlExtent)
        FMapControlExtent->UpdatePosition();
}

QString TfKvMapWindow::StatusText(double AEasting, double ANorthing) const
{
    // Numbers in the number format of the user's settings.
    const auto f1 = [](double AValue) { return FloatToStrFixed(AValue, 1); };
    QString text = QStringLiteral("X: ") + f1(AEasting) + QStringLiteral("  Y: ") + f1(ANorthing);
    const TekKvUnitHandling &units = ProjectSettings()->UnitHandling();
    const auto area = [&](double AValue) {
        // Up to a million the converted area is shown without decimals, above that in exponent
        // form: 2500000 becomes 2.50000E+06. QString::number always writes a point, so the decimal
        // separator is replaced by the user's afterwards.
        const double a = AValue * units.GetXYAreaConversionFactor();
        QString shown = a <= 1000000 ? FloatToStrFixed(a, 0) : QString::number(a, 'E', 5);
        if (a > 1000000)
            shown.replace(QLatin1Char('.'), ProgramFormatSettings().DecimalSeparator);
        return shown + u' ' + units.AreaLabel();
    };
    const TkvGisViewer *v = FGISWnd->Viewer();
    if (FDrag == TMapDrag::Circle) {
        const QPoint d = FDragEnd - FDragStart;
        const int pixels = int(std::lround(std::sqrt(double(d.x()) * d.x() + double(d.y()) * d.y())));
        // Worked out in the same way as in DragFilter, so the radius shown during the drag is the
        // one used for the selection.
        const double r = std::fabs(v->ScreenToMap(FDragStart + QPoint(pixels, 0)).X - v->ScreenToMap(FDragStart).X);
        text += QStringLiteral("  Radius: ") + f1(r) + u' ' + units.LengthLabel() + QStringLiteral("  Area: ")
                + area(r * r * M_PI);
    }
    // The rectangle of the pointer tool: its width, height and area up to the pointer.
    if (FDrag == TMapDrag::Box && std::abs(FDragEnd.x() - FDragStart.x()) > 1
        && std::abs(FDragEnd.y() - FDragStart.y()) > 1) {
        const TkvGisPoint start = v->ScreenToMap(FDragStart);
        const double w = std::fabs(AEasting - start.X), h = std::fabs(ANorthing - start.Y);
        text += QStringLiteral("  Width: ") + f1(w) + QStringLiteral("  Height: ") + f1(h) + QStringLiteral("  Area: ")
                + area(w * h);
    }
    const TekKalvoraGlobal *g = KalvoraGlobal();
    // The rest of the line appears only with a digitizer tool: the length drawn so far, and the
    // length to the pointer at elevation 0.
    if (g && IsDigitizerToolType(g->ActiveToolType()))
        if (const TekKvToolDigitizer *t = ActiveDigitizerTool())
            text += QStringLiteral("  Length: ") + f1(t->GetLengthXYZ()) + u' ' + units.LengthLabel()
                    + QStringLiteral("  Next: ") + f1(t->GetLengthNext(AEasting, ANorthing, 0)) + u' '
                    + units.LengthLabel();
    return text;
}

void TfKvMapWindow::PaintCoordsPanel(QPainter &APainter, const TqmCoords &ACoords, const QString &ATitle)
{
    if (ACoords.Count() == 0)
        return;
    const TekKvUnitHandling &units = ProjectSettings()->UnitHandling();
    // Numbers in the number format of the user's settings.
    QStringList lines{ATitle,
                      QStringLiteral("Length: ") + FloatToStrFixed(units.GetXYZLength(ACoords), 1) + u' '
                          + units.LengthLabel(),
                      QStringLiteral("Count:  %1").arg(ACoords.Count())};
    for (int i = 0; i < ACoords.Count(); ++i)
        lines << FloatToStrFixed(ACoords[i]->Easting(), 1) + QStringLiteral("; ")
                     + FloatToStrFixed(ACoords[i]->Northing(), 1) + QStringLiteral("; ")
                     + FloatToStrFixed(ACoords[i]->Elevation(), 1);
    QFont f(QStringLiteral("Arial Narrow"), 8);
    APainter.setFont(f);
    const QFontMetrics fm(f);
    int width = 0;
    for (const QString &l : lines)
        width = std::max(width, fm.horizontalAdvance(l));
    // Each line takes 12 pixels. Two points make five lines with the title, length and count, so
    // the white box is 64 pixels high. The width follows the longest line, which is why all lines
    // are measured first.
    APainter.fillRect(QRect(6, 6, width + 4, 12 * int(lines.size()) + 4), Qt::white);
    APainter.setPen(Qt::black);
    for (int i = 0; i < lines.size(); ++i)
        APainter.drawText(8, 8 + 12 * i + fm.ascent(), lines[i]);
}

void TfKvMapWindow::CursorMoved(QObject *ASender, double AEasting, double ANorthing, double, bool)
{
    // The pointer over this window needs no cross.
    if (ASender == this)
        return;
    // Kept in map units and converted at each paint, so the cross stays over its place when this
    // map is zoomed.
    FCursorCross = TkvGisPoint{AEasting, ANorthing};
    FGISWnd->update();
}

void TfKvMapWindow::ProfileAction(TekKvFenceProfile *AProfile, TekKvProfileAction AActionType)
{
    if (!AProfile || AActionType == TekKvProfileAction::paNone)
        return;
    // The line is dropped first and set again only if the profile's window is visible and the
    // fence has at least two nodes. An action on a profile that no longer fulfils this removes the
    // line at the repaint.
    FProfileOrtho.reset();
    FProfileOrthoOf = AProfile;
    if (AProfile->GetProfileWindowVisible() && AProfile->FenceNodes()->Count() >= 2) {
        const TekKvFenceSegmentOrtho *o = AProfile->OrthoSegment();
        // The four numbers are copied, so painting does not depend on the segment object.
        FProfileOrtho = TOrthoLine{o->BeginX(), o->BeginY(), o->EndX(), o->EndY()};
    }
    FGISWnd->update();
}

void TfKvMapWindow::EditorStopping(TekKvObject *)
{
    RemoveEditorToolbar();
    // The insert marker and the tool outline go with the session.
    FGISWnd->update();
}

void TfKvMapWindow::DrawProfileOrtho(QPainter &APainter)
{
    // Only while the profile lives and its window is still shown.
    if (!FProfileOrtho)
        return;
    // No notice clears the stored pointer when its profile is deleted. It is therefore looked up
    // among the living profiles before it is used, and the || keeps the visibility from being
    // asked of a profile that was not found.
    const auto profiles = TekKalvoraManager::GetKvObjectsOf<TekKvFenceProfile>();
    if (std::find(profiles.begin(), profiles.end(), FProfileOrthoOf) == profiles.end()
        || !FProfileOrthoOf->GetProfileWindowVisible())
        return;
    const QPointF a = GIS()->MapToScreen({FProfileOrtho->X1, FProfileOrtho->Y1});
    const QPointF b = GIS()->MapToScreen({FProfileOrtho->X2, FProfileOrtho->Y2});
    APainter.setPen(QPen(Qt::gray, 1, Qt::SolidLine));
    APainter.drawLine(a, b);
}

void TfKvMapWindow::DrawXYZSnap(QPainter &APainter)
{
    TekKvXYZPoints *points = EditedPointSet();
    TekXYZInsertPoint *marker = points ? points->EditInsertPoint() : nullptr;
    if (!marker)
        return;
    // Locked red, snapped blue, else a thin grey cross.
    QPen pen(Qt::gray, 1, Qt::SolidLine);
    // Locked is asked first, so a marker that is both locked and snapped is drawn in red.
    if (marker->Locked())
        pen = QPen(Qt::red, 2, Qt::SolidLine);
    else if (marker->Snapped())
        pen = QPen(Qt::blue, 2, Qt::SolidLine);
    const QPointF c = GIS()->MapToScreen({marker->GetEasting(), marker->GetNorthing()});
    APainter.setPen(pen);
    APainter.drawLine(QPointF(c.x() - 30, c.y()), QPointF(c.x() + 30, c.y()));
    APainter.drawLine(QPointF(c.x(), c.y() - 30), QPointF(c.x(), c.y() + 30));
}

void TfKvMapWindow::DrawGridToolPreview(QPainter &APainter)
{
    const TekKalvoraEditor *editor = KalvoraEditor();
    if (!editor || !editor->Editing() || GIS()->Zoom() <= 0)
        return;
    const TekGridEditorSettings *settings = nullptr;
    if (auto *surface = dynamic_cast<TekKvSurface *>(editor->EditedObject()))
        settings = surface->EditSettings();
    else if (auto *grid = dynamic_cast<TekKvGrid3D *>(editor->EditedObject()))
        settings = grid->EditSettings();
    using G = TekGridEditGeometry;
    // The comparison depends on the order of the enumeration: the geometries before gegPolyHori
    // have a centre and radii. Polygons have their outline in the digitized points, which are
    // painted elsewhere. A new geometry with radii has to stand before it.
    if (!settings || settings->Geometry >= G::gegPolyHori)
        return;
    double rx = 0, ry = 0;
    switch (settings->Geometry) {
    case G::gegEllipsis: rx = settings->EllipsisRadiusX, ry = settings->EllipsisRadiusY; break;
    case G::gegRectangle: rx = settings->RectangleRadiusX, ry = settings->RectangleRadiusY; break;
    case G::gegCylinder: rx = settings->CylinderRadiusX, ry = settings->CylinderRadiusY; break;
    case G::gegEllipsoid: rx = settings->EllipsoidRadiusX, ry = settings->EllipsoidRadiusY; break;
    default: rx = settings->BoxRadiusX, ry = settings->BoxRadiusY; break;
    }
    // Pixels per map unit: 1000 pixels right of the centre against the map.
    const QPointF centre = GIS()->MapToScreen(GIS()->Center());
    // Measured over 1000 pixels, so that rounding in the conversion hardly matters. If they cover
    // 500 map units the scale is 2 pixels per unit, and a radius of 25 becomes 50 pixels, a shape
    // 100 pixels wide.
    const double span = GIS()->ScreenToMap(centre + QPointF(1000, 0)).X - GIS()->Center().X;
    // Written as a negation so that a span that is not a number is turned away too, along with
    // zero and negative ones.
    if (!(span > 0))
        return;
    const double scale = 1000.0 / span;
    const QPointF c = GIS()->MapToScreen({settings->CenterX, settings->CenterY});
    const double sx = std::round(scale * rx), sy = std::round(scale * ry);
    APainter.setPen(QPen(Qt::gray, 1, Qt::SolidLine));
    APainter.setBrush(Qt::NoBrush);
    APainter.drawEllipse(c, 4.0, 4.0);
    const QRectF box(c.x() - sx, c.y() - sy, 2 * sx, 2 * sy);
    if (settings->Geometry == G::gegRectangle || settings->Geometry == G::gegBox)
        APainter.drawRect(box);
    else
        APainter.drawEllipse(box);
}

bool TfKvMapWindow::SelectMode() const
{
    return FGISWnd && FGISWnd->Mode() == TkvGisViewerWnd::TMode::gisSelect;
}

// Gives nullptr outside a session and also while a grid or another kind of object is edited. The
// box, circle and mouse code uses it to choose between selecting points of the set and selecting
// shapes of the chosen layer.
TekKvXYZPoints *TfKvMapWindow::EditedPointSet() const
{
    const TekKalvoraEditor *editor = KalvoraEditor();
    auto *points = editor && editor->Editing() ? dynamic_cast<TekKvXYZPoints *>(editor->EditedObject()) : nullptr;
    return points;
}

// Follows the pointer tool's rectangle without swallowing any event, so a press still reaches the
// layers and the viewer. It runs after DragFilter, and a press starts a box only if no other drag
// is going on.
void TfKvMapWindow::BoxFilter(QEvent *AEvent)
{
    const QEvent::Type t = AEvent->type();
    if (t != QEvent::MouseButtonPress && t != QEvent::MouseMove && t != QEvent::MouseButtonRelease)
        return;
    const auto *me = static_cast<QMouseEvent *>(AEvent);
    const QPoint pos = me->position().toPoint();
    if (t == QEvent::MouseButtonPress) {
        // The default pointer (the program's default tool, or the window's own without a program around it).
        QAction *def = Action(QStringLiteral("aToolDefault"));
        const TekKalvoraGlobal *g = KalvoraGlobal();
        const bool pointer = g ? g->ActiveToolType() == TekKvToolType::ttDefault : def && def->isChecked();
        if (me->button() == Qt::LeftButton && pointer && FDrag == TMapDrag::None
            && FGISWnd->Mode() == TkvGisViewerWnd::TMode::gisSelect) {
            FDrag = TMapDrag::Box;
            FDragStart = FDragEnd = pos;
        }
        return;
    }
    if (FDrag != TMapDrag::Box)
        return;
    FDragEnd = QPoint(std::clamp(pos.x(), 0, FGISWnd->width()), std::clamp(pos.y(), 0, FGISWnd->height()));
    FGISWnd->update();
    if (t == QEvent::MouseMove)
        return;
    // Cleared before the early returns, so that a drag too small to select anything ends as well.
    FDrag = TMapDrag::None;
    const QPoint d = FDragEnd - FDragStart;
    // A drag of 2 pixels or less in either direction selects nothing.
    if (std::abs(d.x()) <= 2 || std::abs(d.y()) <= 2)
        return;
    const QRect r = QRect(FDragStart, FDragEnd).normalized();
    const TkvGisPoint a = GIS()->ScreenToMap(r.topLeft()), b = GIS()->ScreenToMap(r.bottomRight());
    // The corners are turned for the map: a is the top left on the screen and has the larger
    // northing, so b.Y is the minimum and a.Y the maximum.
    const TkvGisExtent extent{a.X, b.Y, b.X, a.Y};
    if (EditedPointSet() && FKvMap) {
        FKvMap->Layers()->GISMouseSelectBox(int(me->button()), int(me->modifiers()), pos.x(), pos.y(), extent);
        return;
    }
    const bool ctrl = me->modifiers() & Qt::ControlModifier;
    for (int i = 0; i < GIS()->ItemCount(); ++i) {
        auto *v = dynamic_cast<TkvGisLayerVector *>(GIS()->Item(i));
        if (!v || (FGISWnd->IsSelectable && !FGISWnd->IsSelectable(v)))
            continue;
        // Without Ctrl the selection starts anew; with Ctrl the shapes in the box are added to it.
        // Layers that are not selectable were skipped above and keep theirs.
        if (!ctrl)
            for (int k = 0; k < v->ShapeCount(); ++k)
                v->Shape(k)->IsSelected = false;
        Tatuk_SelectShapesInExtent(GIS(), v, extent);
    }
    FGISWnd->update();
    if (FFeatureEditing)
        FFeatureEditing->SelectionChanged(ctrl);
}

// Passes the viewer's mouse events on to the map's layers, with the position in map units beside
// the pixels. A press goes on with every tool, a move only with the tools that draw or drag
// something, and a release only for the move tool or a real click. Without the program's global
// object nothing is passed.
void TfKvMapWindow::LayerMouseFilter(QEvent *AEvent)
{
    const QEvent::Type t = AEvent->type();
    if (!FKvMap || (t != QEvent::MouseButtonPress && t != QEvent::MouseMove && t != QEvent::MouseButtonRelease))
        return;
    const TekKalvoraGlobal *g = KalvoraGlobal();
    if (!g)
        return;
    using T = TekKvToolType;
    const T tool = g->ActiveToolType();
    const auto *me = static_cast<QMouseEvent *>(AEvent);
    const QPoint pos = me->position().toPoint();
    const TkvGisPoint m = GIS()->ScreenToMap(pos);
    TekKvXYZPoints *points = EditedPointSet();
    if (t == QEvent::MouseMove) {
        if (tool == T::ttXYZInsert || tool == T::ttXYZMove || tool == T::ttGridMoveApply) {
            // The held buttons go with the modifiers (a drag of the points
            // needs the left one).
            FKvMap->Layers()->GISMouseMove(int(me->modifiers()) | int(me->buttons()), pos.x(), pos.y(), m.X, m.Y);
            // The insert marker or the tool outline follows the pointer.
            FGISWnd->update();
        }
    } else if (t == QEvent::MouseButtonPress) {
        // The layers see the press first, as they find the point under the pointer. Only then does
        // the set prepare the move.
        FKvMap->Layers()->GISMouseDown(int(me->button()), int(me->modifiers()), pos.x(), pos.y(), m.X, m.Y);
        if (tool == T::ttXYZMove && points)
            points->EditMovePrepare();
        // The grid editor's tool outline stands where the press put it.
        FGISWnd->update();
    } else if (tool == T::ttXYZMove && points) {
        // The layers finish their part of the drag before the set closes the move that
        // EditMovePrepare opened at the press.
        FKvMap->Layers()->GISMouseUp(int(me->button()), int(me->modifiers()), pos.x(), pos.y(), m.X, m.Y);
        points->EditMoveFinish(false, false);
    } else if (tool == T::ttDefault && me->button() == Qt::LeftButton && FLastPress
               && std::abs(pos.x() - FLastPress->x()) <= 2 && std::abs(pos.y() - FLastPress->y()) <= 2) {
        // A click needs press and release within 2 pixels on both axes, while a box needs more
        // than 2 on both. A drag of 1 by 40 pixels is therefore neither, and changes nothing.
        if (FKvMap->CamerasMoveOnClick())
            MoveCameraTo(m.X, m.Y);
        FKvMap->Layers()->GISMouseUp(int(me->button()), int(me->modifiers()), pos.x(), pos.y(), m.X, m.Y);
    }
    // Only a press is remembered, so that the release that follows has its own press to be
    // compared with.
    if (t == QEvent::MouseButtonPress)
        FLastPress = pos;
}
