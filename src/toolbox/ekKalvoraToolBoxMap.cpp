// The toolbox window's map: the "Map" menu, its tool bar and the canvas's
// pop-up menu, the tool modes, the extent history, adding map layers, the
// map export and the mouse position in the status bar.
#include "ekKalvoraToolBox.h"
#include "ekTatukExportMap.h"
#include "ekTatukLayerManager.h"

#include "kvCapabilities.h"
#include "kvFormatSettings.h"
#include "kvGisViewerWnd.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraTools.h"
#include "kvMemoryMonitor.h"
#include "kvUserQuestion.h"
#include "qmRegistry.h"
#include "qmTatukPrintMapEditor.h"
#include "qmTatukUtils.h"
#include "qmUtils.h"
#include "kvColor.h"

#include <QAction>
#include <QActionGroup>
#include <QLocale>
#include <QPainter>
#include <QSaveFile>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Records the extent after the mouse was used on the canvas with a view tool,
// and once the wheel has been still for a second.
class TToolboxMapMouseWatch : public QObject
{
public:
    // The canvas is the parent, so the watch is deleted with it and FCanvas cannot outlive its
    // target. The window is the context object of the timer's connection: once it is gone, a
    // pending timeout no longer reaches AddExtentToHistory.
    TToolboxMapMouseWatch(TfKalvoraToolBox *AWindow, TkvGisViewerWnd *ACanvas) : QObject(ACanvas), FCanvas(ACanvas)
    {
        // Each wheel event restarts the running timer, so a burst of wheel steps ends in one
        // history entry, 1000 ms after the last step, instead of one per step.
        FWheel.setSingleShot(true);
        FWheel.setInterval(1000);
        QObject::connect(&FWheel, &QTimer::timeout, AWindow, [AWindow] { AWindow->AddExtentToHistory(); });
        FWindow = AWindow;
    }
    QTimer FWheel;

protected:
    // Watches without consuming. A filter sees an event before the canvas does, so whatever
    // depends on the canvas's own reaction has to be deferred.
    bool eventFilter(QObject *AObject, QEvent *AEvent) override
    {
        if (AObject == FCanvas && FCanvas->Viewer()->ItemCount() > 0) {
            // On release the canvas has not yet panned or zoomed, so the zero timer postpones the
            // recording until control is back in the event loop. Recording here directly would
            // store the extent from before the action. The select mode, and with it the digitizer,
            // is left out because its clicks do not move the map.
            if (AEvent->type() == QEvent::MouseButtonRelease
                && (FCanvas->Mode() == TkvGisViewerWnd::TMode::gisDrag
                    || FCanvas->Mode() == TkvGisViewerWnd::TMode::gisZoom
                    || FCanvas->Mode() == TkvGisViewerWnd::TMode::gisZoomEx))
                QTimer::singleShot(0, FWindow, [w = FWindow] { w->AddExtentToHistory(); });
            else if (AEvent->type() == QEvent::Wheel)
                FWheel.start();
            else if (AEvent->type() == QEvent::MouseButtonDblClick)
                if (QAction *a = FWindow->Action(QStringLiteral("aLayerManager")))
                    QTimer::singleShot(0, a, &QAction::trigger);
        }
        // False passes the event on to the canvas; true would stop panning, zooming and clicking
        // there.
        return false;
    }

private:
    TkvGisViewerWnd *FCanvas;
    TfKalvoraToolBox *FWindow = nullptr;
};

// Status panel 0: the process's working set as a gauge of the total virtual
// memory, in the memory indicator colour, with the working set as text; a
// double-click opens the memory monitor.
class TToolboxMemoryGauge : public QLabel
{
public:
    // Empty until CreateMapActions assigns it, hence the test before the call.
    std::function<void()> OnDoubleClick;
    explicit TToolboxMemoryGauge(QWidget *AParent) : QLabel(AParent)
    {
        setObjectName(QStringLiteral("pMemory"));
        setFixedWidth(70);
        setMinimumHeight(16);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Without the program-wide object just the background is painted.
        QPainter p(this);
        p.fillRect(rect(), palette().button());
        const TekKalvoraGlobal *g = KalvoraGlobal();
        if (!g)
            return;
        const double total = double(g->KBTotalVirtual());
        // A total of 0 gives an empty gauge instead of a division by zero, and the clamp keeps the
        // line inside the label if the working set exceeds the total.
        const double fraction = total > 0 ? std::clamp(double(g->KBWorkingSetSize()) / total, 0.0, 1.0) : 0.0;
        p.setPen(QPen(kv::toQColor(g->ProcessMemoryColor()), 3));
        const int y = height() - 3;
        // The fixed width of 70 leaves 64 pixels for the full scale: a fraction of 0.25 draws from
        // x = 1 to 17, a fraction of 1 to 65. The 3 pixel pen is centred on y, which is why y
        // stays 3 above the bottom edge.
        p.drawLine(1, y, 1 + int(std::lround(fraction * (width() - 6))), y);
        p.setPen(palette().color(QPalette::ButtonText));
        p.drawText(rect().adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop, FormatKB(g->KBWorkingSetSize()));
    }
    void mouseDoubleClickEvent(QMouseEvent *AEvent) override
    {
        if (AEvent->button() == Qt::LeftButton && OnDoubleClick)
            OnDoubleClick();
    }
};

} // namespace

// Needs FMapPane, FGIS and the menu bar to exist, and the memory monitor action too if the status
// bar is to offer it. The actions are made first because the menu, the pop-up menu and the tool
// bar share the same objects; one enabled or checked state therefore shows in all three.
void TfKalvoraToolBox::CreateMapActions()
{
    auto make = [this](const char *name, const QString &caption, const QString &hint = {}) {
        auto *a = new QAction(caption, this);
        // UpdateProbeAndMapActions asks for these actions by the same strings, so renaming one
        // here without renaming it there leaves its state and tooltip without updates.
        a->setObjectName(QString::fromLatin1(name));
        if (!hint.isEmpty()) {
            a->setToolTip(hint);
            a->setStatusTip(hint);
        }
        return a;
    };
    QAction *layers = make("aLayerManager", QStringLiteral("Layer Manager..."));
    QAction *addLayer = make("aAddMapLayer", QStringLiteral("Add Map Layer..."));
    // An action group is exclusive by default: checking one tool unchecks the others.
    auto *modes = new QActionGroup(this);
    QAction *select = make("aToolSelect", QStringLiteral("Default Select Tool"));
    QAction *pan = make("aToolPan", QStringLiteral("Pan Tool"));
    QAction *zoom = make("aToolZoom", QStringLiteral("Rectangle Zoom Tool"));
    QAction *dynZoom = make("aToolDynamicZoom", QStringLiteral("Dynamic Zoom Tool"));
    QAction *digi = make("aToolDigitizer", QStringLiteral("Digitizer Tool"));
    for (QAction *a : {select, pan, zoom, dynZoom, digi}) {
        a->setCheckable(true);
        modes->addAction(a);
    }
    // setChecked does not emit triggered, so this marks the button without running setMode; the
    // canvas mode and FDigitizing keep their initial values until a tool is chosen.
    select->setChecked(true);
    QAction *digiSave = make("aDigiSave", QStringLiteral("Save Digitized Points..."));
    QAction *digiDelete = make("aDigiDeleteLast", QStringLiteral("Delete Last Digitized Point"));
    QAction *digiClear = make("aDigiClear", QStringLiteral("Clear Digitized Points From Screen..."));
    QAction *full = make("aFullExtent", QStringLiteral("Full Extent"));
    QAction *back = make("aToolBack", QStringLiteral("Back"), QStringLiteral("Go back in map extent history"));
    back->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Left));
    QAction *forward =
        make("aToolForward", QStringLiteral("Forward"), QStringLiteral("Go forward in map extent history"));
    forward->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Right));
    QAction *print = make("aMapPrint", QStringLiteral("Print..."));
    connect(print, &QAction::triggered, this, [this] {
        RunMapPrintEditor(this, FMapPane->Viewer(), nullptr, TqmExtent(), QStringLiteral("Toolbox"));
        FMapPane->update();
    });
    QAction *exportMap = make("aExportMap", QStringLiteral("Export Map To File..."));

    QMenu *map = new QMenu(QStringLiteral("Map"), this);
    // Goes in front of the menu bar's present second entry. With fewer than two entries value(1)
    // is null and the menu is appended, so the result depends on which menus were added before.
    menuBar()->insertMenu(menuBar()->actions().value(1), map);
    map->addActions({layers});
    map->addSeparator();
    map->addAction(addLayer);
    map->addSeparator();
    map->addActions({select, pan, zoom, dynZoom});
    map->addSeparator();
    map->addAction(full);
    map->addSeparator();
    map->addActions({digi, digiSave, digiDelete, digiClear});
    map->addSeparator();
    map->addAction(print);
    map->addSeparator();
    map->addAction(exportMap);
    FMapPane->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Copies the list as it stands now, separators included. An action added to the menu after
    // this line would be absent from the pop-up menu.
    FMapPane->addActions(map->actions());
    QToolBar *tb = addToolBar(QStringLiteral("Map"));
    tb->setObjectName(QStringLiteral("tbMap"));
    // Back and forward are in the tool bar but not in the menu, so this is also what attaches
    // their Alt+arrow shortcuts to a widget.
    tb->addActions({layers, addLayer, select, pan, zoom, dynZoom, full, back, forward, digi, digiSave, digiDelete,
                    digiClear, print});

    // The digitizer is no canvas mode of its own: it is gisSelect with FDigitizing set. Every tool
    // must go through here, or clicks would go on adding points after a change of tool. Points
    // already taken are kept.
    const auto setMode = [this](TkvGisViewerWnd::TMode AMode, bool ADigitizer) {
        FMapPane->SetMode(AMode);
        FDigitizing = ADigitizer;
        // The digitizer's cursor is the one of the map windows' digitizer.
        FMapPane->setCursor(ADigitizer ? ToolCursor(DigitizerCursorId) : QCursor(Qt::ArrowCursor));
    };
    connect(select, &QAction::triggered, this, [setMode] { setMode(TkvGisViewerWnd::TMode::gisSelect, false); });
    connect(pan, &QAction::triggered, this, [setMode] { setMode(TkvGisViewerWnd::TMode::gisDrag, false); });
    connect(zoom, &QAction::triggered, this, [setMode] { setMode(TkvGisViewerWnd::TMode::gisZoom, false); });
    connect(dynZoom, &QAction::triggered, this, [setMode] { setMode(TkvGisViewerWnd::TMode::gisZoomEx, false); });
    connect(digi, &QAction::triggered, this, [setMode] { setMode(TkvGisViewerWnd::TMode::gisSelect, true); });
    connect(FMapPane, &TkvGisViewerWnd::MapClicked, this,
            [this](double AX, double AY, Qt::MouseButton AButton, Qt::KeyboardModifiers) {
                if (!FDigitizing || AButton != Qt::LeftButton || FGIS->Count() == 0)
                    return;
                // Stored in map coordinates, so the points stay in place on the map when the view
                // is panned or zoomed; DrawDigitizedPoints converts them anew at each call.
                FDigiCoords.push_back({AX, AY});
                FMapPane->update();
                UpdateActions();
            });
    connect(digiSave, &QAction::triggered, this, &TfKalvoraToolBox::SaveDigitizedPoints);
    connect(digiDelete, &QAction::triggered, this, [this] {
        // pop_back on an empty vector is undefined behaviour, so the handler tests this itself
        // rather than relying on the disabled action.
        if (!FDigiCoords.empty())
            FDigiCoords.pop_back();
        FMapPane->update();
        UpdateActions();
    });
    connect(digiClear, &QAction::triggered, this, [this] {
        FDigiCoords.clear();
        FMapPane->update();
        UpdateActions();
    });
    connect(full, &QAction::triggered, this, [this] {
        FGIS->FullExtent();
        AddExtentToHistory();
    });
    // Moves within the recorded extents without calling AddExtentToHistory, which would cut off
    // the later entries and make Forward impossible. With 5 entries at position 4, Back shows
    // entry 3 and leaves entry 4 for Forward. A step past either end does nothing.
    const auto step = [this](int ADelta) {
        const int to = FExtentHistoryPos + ADelta;
        if (to < 0 || to >= int(FExtentHistory.size()))
            return;
        FExtentHistoryPos = to;
        FGIS->SetVisibleExtent(FExtentHistory[size_t(to)]);
        FMapPane->update();
        UpdateActions();
    };
    connect(back, &QAction::triggered, this, [step] { step(-1); });
    connect(forward, &QAction::triggered, this, [step] { step(+1); });
    connect(addLayer, &QAction::triggered, this, [this] {
        TqmRegistry *reg = ProgramRegistry();
        const QString key = TekKalvoraGlobal::GeneralSettingsKey(), value = QStringLiteral("LastDirAddLayer");
        // Without a registry the dialog starts in the current folder, and the chosen folder is not
        // remembered.
        const QString start = reg ? reg->GetValue(key, value, QDir::currentPath()) : QDir::currentPath();
        const QStringList names =
            QFileDialog::getOpenFileNames(this, QStringLiteral("Open"), start, Tatuk_LayerFileFilterQt());
        if (names.isEmpty())
            return;
        // Taken before the files are added: just a map that was empty is zoomed to its full
        // extent. Layers added to a map in use leave the user's view and the history alone.
        const int before = FGIS->Count();
        for (const QString &n : names)
            Tatuk_AddLayerFile(*FGIS, n);
        if (reg)
            reg->SetValue(key, value, QFileInfo(names.first()).absolutePath());
        if (before == 0 && FGIS->Count() > 0) {
            FGIS->FullExtent();
            AddExtentToHistory();
        }
        FMapPane->update();
        UpdateActions();
    });
    connect(layers, &QAction::triggered, this, [this] {
        TfTatukLayerManager dlg(FGIS.get(), this);
        dlg.HideGridTab = true;
        // Keeps the layers that belong to list items from being removed behind the items' backs;
        // see CanRemoveLayer.
        dlg.OnCanRemoveLayer = [this](TkvGisLayer *ALayer) { return CanRemoveLayer(ALayer); };
        dlg.RefreshList();
        dlg.exec();
        // The dialog is modal and works on FGIS directly, so by now layers may have gone or
        // changed, and with them the actions that need a layer.
        FMapPane->update();
        UpdateActions();
    });
    connect(exportMap, &QAction::triggered, this, [this] {
        TfTatukExportMapEditor dlg(FMapPane->Viewer(), this);
        dlg.exec();
    });

    auto *watch = new TToolboxMapMouseWatch(this, FMapPane);
    // Without this the watch receives no events; being the canvas's child is not enough.
    FMapPane->installEventFilter(watch);
    auto *gauge = new TToolboxMemoryGauge(this);
    statusBar()->addWidget(gauge);
    gauge->OnDoubleClick = [this] { ShowMemoryMonitor(); };
    auto *position = new QLabel(this);
    position->setObjectName(QStringLiteral("lMapPosition"));
    position->setMinimumWidth(350);
    statusBar()->addWidget(position);
    // Panel 2: the status texts of the program-wide object.
    auto *statusText = new QLabel(this);
    statusText->setObjectName(QStringLiteral("lStatusText"));
    statusText->setMinimumWidth(50);
    // The stretch factor of 1 gives this label the width that the gauge and the position leave
    // over.
    statusBar()->addWidget(statusText, 1);
    if (TekKalvoraGlobal *g = KalvoraGlobal()) {
        QStatusBar *bar = statusBar();
        // When this status bar goes, the program-wide object gets back the
        // one it had before (when that still exists).
        const QPointer<QStatusBar> previousBar = g->StatusBar();
        const QList<QLabel *> previousPanels = g->StatusPanels();
        const int previousIndex = g->StatusTextIndex();
        g->SetStatusBar(bar);
        // The order matches the order in the status bar, and the index 2 set next selects
        // statusText from this list.
        g->SetStatusPanels({gauge, position, statusText});
        g->SetStatusTextIndex(2);
        // If another bar has been registered in the meantime, the comparison fails and that bar is
        // left in place. The captured bar is compared as an address and not dereferenced, since it
        // is being destroyed at this point.
        connect(bar, &QObject::destroyed, bar, [bar, previousBar, previousPanels, previousIndex] {
            TekKalvoraGlobal *global = KalvoraGlobal();
            if (!global || global->StatusBar() != bar)
                return;
            global->SetStatusBar(previousBar);
            global->SetStatusPanels(previousBar ? previousPanels : QList<QLabel *>());
            global->SetStatusTextIndex(previousIndex);
        });
    }
    QAction *memory = Action(QStringLiteral("aUtilsMemoryMonitor"));
    statusBar()->setContextMenuPolicy(Qt::ActionsContextMenu);
    if (memory)
        statusBar()->addAction(memory);
    // Every second the memory figures are sampled and the gauge redrawn.
    auto *statusTimer = new QTimer(this);
    statusTimer->setObjectName(QStringLiteral("tmStatus"));
    statusTimer->setInterval(1000);
    // The sample is taken first, so the monitor and the gauge show the figures of the same second.
    // The cast gives null while no monitor is open.
    connect(statusTimer, &QTimer::timeout, this, [this, gauge] {
        if (TekKalvoraGlobal *g = KalvoraGlobal())
            g->UpdatePerformanceInfo();
        if (auto *m = qobject_cast<TfKalvoraMemoryMonitor *>(FMemoryMonitor))
            m->UpdateInfo();
        gauge->update();
    });
    statusTimer->start();
    connect(FMapPane, &TkvGisViewerWnd::MapMouseMove, this, [this, position](double AX, double AY) {
        // Without a layer the label keeps its last text.
        if (FGIS->Count() == 0)
            return;
        position->setText(QStringLiteral("X: ") + FloatToStrFixed(AX, 1) + QStringLiteral("  Y: ")
                          + FloatToStrFixed(AY, 1));
    });
}

void TfKalvoraToolBox::ShowMemoryMonitor()
{
    // There is at most one monitor: a second call brings the existing one to the front.
    if (!FMemoryMonitor) {
        auto *monitor = new TfKalvoraMemoryMonitor(this);
        // Closed, it goes: the status timer updates no hidden window.
        monitor->OnBeforeClose = [this](QWidget *AMonitor) {
            // Cleared before the deletion, so that neither the timer nor the next
            // ShowMemoryMonitor uses a dying window. deleteLater is needed because this callback
            // is called from the monitor itself.
            FMemoryMonitor = nullptr;
            AMonitor->deleteLater();
        };
        FMemoryMonitor = monitor;
    }
    FMemoryMonitor->show();
    FMemoryMonitor->raise();
}

// The one place where the history grows. FExtentHistoryPos is the index of the extent on show, and
// -1 stands for an empty history, which the resize below turns into size 0.
void TfKalvoraToolBox::AddExtentToHistory()
{
    if (FGIS->Count() == 0)
        return;
    // A new extent drops the ones after the current position.
    FExtentHistory.resize(size_t(FExtentHistoryPos + 1));
    // With 5 entries at position 2, the resize keeps entries 0 to 2, the new extent becomes entry
    // 3, and the position moves to 3. Equal extents are not merged.
    FExtentHistory.push_back(FGIS->VisibleExtent());
    // The history holds at most 100 extents: the 101st pushes out the oldest. The position is
    // therefore computed from the size afterwards, here 99, and not simply incremented.
    if (FExtentHistory.size() > 100)
        FExtentHistory.erase(FExtentHistory.begin());
    FExtentHistoryPos = int(FExtentHistory.size()) - 1;
    UpdateActions();
}

// Sets the enabled states first and the tooltips afterwards, because several tooltips are chosen
// by reading isEnabled back.
void TfKalvoraToolBox::UpdateProbeAndMapActions()
{
    // A name without an action is skipped. The binding is reapplied after setEnabled, since that
    // call overwrites the state the action had.
    auto set = [this](const char *name, bool enabled) {
        if (QAction *a = Action(QString::fromLatin1(name))) {
            a->setEnabled(enabled);
            KvReapplyBinding(a);
        }
    };
    // A null FGIS counts as a map without layers.
    const bool layers = FGIS && FGIS->Count() > 0;
    for (const char *name : {"aToolSelect", "aToolPan", "aToolZoom", "aToolDynamicZoom", "aFullExtent", "aExportMap",
                             "aToolDigitizer", "aMapPrint"})
        set(name, layers);
    for (const char *name : {"aDigiSave", "aDigiDeleteLast", "aDigiClear"}) {
        set(name, !FDigiCoords.empty());
        if (QAction *a = Action(QString::fromLatin1(name)))
            a->setToolTip(FDigiCoords.empty()
                              ? QStringLiteral("No digitized point: click the map with the Digitizer Tool")
                              : QString());
    }
    set("aToolBack", FExtentHistoryPos > 0);
    set("aToolForward", FExtentHistoryPos >= 0 && FExtentHistoryPos + 1 < int(FExtentHistory.size()));
    set("aImportINFToGerda", FSelCountINF >= 1);
    set("aImportNFOToGerda", FSelCountNFO >= 1);
    // Every selected item must be a text file: 3 selected with 2 text files disables the action.
    // The test n >= 1 is needed because an empty selection would pass the comparison as 0 == 0.
    const int n = FSelectedItems->Count();
    set("aItemInterpolate", n >= 1 && FSelCountCSV == n);
    // Three cases: enabled resets the tooltip; disabled with no capability missing means the
    // selection is the reason, so the tip says what to select; with a missing capability the
    // tooltip is left as it is.
    if (QAction *a = Action(QStringLiteral("aItemInterpolate")); a && a->isEnabled())
        a->setToolTip(QString());
    else if (a && KvCapabilities().Missing(KvCommandNeeds(a)).isEmpty())
        a->setToolTip(SelectionTip(QStringLiteral("Select text files only")));
    for (const char *name : {"aToolSelect", "aToolPan", "aToolZoom", "aToolDynamicZoom", "aFullExtent", "aExportMap",
                             "aToolDigitizer", "aMapPrint"})
        if (QAction *a = Action(QString::fromLatin1(name)); a && !layers)
            a->setToolTip(QStringLiteral("The map has no layer: show an item first"));
        else if (a)
            a->setToolTip(QString());
    // The search for "NFO" is case-sensitive and tells the two names apart: in the INF name the
    // letters NF are followed by T.
    for (const char *name : {"aImportINFToGerda", "aImportNFOToGerda"})
        if (QAction *a = Action(QString::fromLatin1(name)))
            a->setToolTip(a->isEnabled()                     ? QString()
                          : QByteArray(name).contains("NFO") ? SelectionTip(QStringLiteral("Select NFO probe logs"))
                                                             : SelectionTip(QStringLiteral("Select INF probe logs")));
    if (QAction *a = Action(QStringLiteral("aToolBack")); a && !a->isEnabled())
        a->setToolTip(QStringLiteral("No earlier map extent"));
    else if (a)
        a->setToolTip(QStringLiteral("Go back in map extent history"));
    if (QAction *a = Action(QStringLiteral("aToolForward")); a && !a->isEnabled())
        a->setToolTip(QStringLiteral("No later map extent"));
    else if (a)
        a->setToolTip(QStringLiteral("Go forward in map extent history"));
}

// Serves the text drawn on the map, with one decimal; the CSV export writes its own, more precise
// numbers.
QStringList TfKalvoraToolBox::DigitizedPointsText() const
{
    double length = 0;
    // Sums the straight segments between neighbouring points, in map units. Points (0, 0), (3, 4)
    // and (3, 10) give 5 + 6 = 11, and the result has five lines: length, count and three points.
    // Starting at 1 makes no point or a single point give length 0.
    for (size_t i = 1; i < FDigiCoords.size(); ++i)
        length += std::hypot(FDigiCoords[i].X - FDigiCoords[i - 1].X, FDigiCoords[i].Y - FDigiCoords[i - 1].Y);
    QStringList lines{QStringLiteral("Length: ") + FloatToStrFixed(length, 1),
                      QStringLiteral("Count:  ") + QString::number(FDigiCoords.size())};
    for (const TkvGisPoint &p : FDigiCoords)
        lines << FloatToStrFixed(p.X, 1) + QStringLiteral("; ") + FloatToStrFixed(p.Y, 1);
    return lines;
}

void TfKalvoraToolBox::DrawDigitizedPoints(QPainter &APainter) const
{
    if (FDigiCoords.empty())
        return;
    const TkvGisViewer &gis = FGIS->Gis();
    // Paired with restore at the end, so the caller's pen, brush, font and background mode
    // survive.
    APainter.save();
    APainter.setRenderHint(QPainter::Antialiasing, false);
    QPolygonF line;
    for (const TkvGisPoint &p : FDigiCoords)
        line << gis.MapToScreen(p);
    APainter.setPen(QPen(Qt::red, 2));
    APainter.drawPolyline(line);
    for (int i = 0; i < line.size(); ++i) {
        // The last point, the one Delete Last would take, stands out: an 8 by 8 square with a blue
        // edge against 6 by 6 in red. A single point has no line, so its square is all that marks
        // it.
        const bool last = i == line.size() - 1;
        const double half = last ? 4 : 3;
        APainter.setPen(QPen(last ? Qt::blue : Qt::red, 1));
        APainter.setBrush(Qt::red);
        APainter.drawRect(QRectF(line[i].x() - half, line[i].y() - half, 2 * half, 2 * half));
    }
    QFont font(QStringLiteral("Arial Narrow"));
    font.setPointSize(8);
    APainter.setFont(font);
    APainter.setPen(Qt::black);
    // Paints white behind the letters; otherwise black text would be lost on a dark map.
    APainter.setBackgroundMode(Qt::OpaqueMode);
    APainter.setBackground(Qt::white);
    const QStringList lines = DigitizedPointsText();
    // drawText takes the baseline, so the ascent is added to put the tops of the lines at 8, 20,
    // 32 and so on. The number of lines grows with the points and is not limited to the canvas
    // height.
    for (int i = 0; i < lines.size(); ++i)
        APainter.drawText(QPointF(8, 8 + 12 * i + APainter.fontMetrics().ascent()), lines[i]);
    APainter.restore();
}

void TfKalvoraToolBox::SaveDigitizedPoints()
{
    if (FDigiCoords.empty())
        return;
    QString name = QFileDialog::getSaveFileName(this, QStringLiteral("Export to CSV"), QString(),
                                                QStringLiteral("CSV File (*.csv)"));
    if (!name.isEmpty()) {
        // A name without a suffix gets one: "track" becomes "track.csv", while "track.txt" stays
        // as typed.
        if (QFileInfo(name).suffix().isEmpty())
            name += QStringLiteral(".csv");
        QStringList lines{QStringLiteral("X;Y")};
        // QString::number writes a decimal point whatever the system's language, and the shortest
        // form that reads back as the same double, so no precision is lost in the file.
        for (const TkvGisPoint &p : FDigiCoords)
            lines << QString::number(p.X, 'g', QLocale::FloatingPointShortest) + u';'
                         + QString::number(p.Y, 'g', QLocale::FloatingPointShortest);
        // QSaveFile writes to a temporary file and replaces the target in commit, so a failed
        // write leaves an existing file intact. The conditions run in order: a failed open skips
        // the write and the commit.
        QSaveFile out(name);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Text) || out.write((lines.join(u'\n') + u'\n').toUtf8()) < 0
            || !out.commit())
            AskUser(QStringLiteral("Cannot write the file ") + name, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
    FDigiCoords.clear();
    FMapPane->update();
    if (!name.isEmpty() && QFileInfo::exists(name))
        FileSaved(nullptr, name);
    UpdateActions();
}

// A layer is removable when no list row's item owns it. Layers from "Add Map Layer..." are put
// into FGIS without an item and so can go. Rows without an item are skipped.
bool TfKalvoraToolBox::CanRemoveLayer(const TkvGisLayer *ALayer) const
{
    for (int r = 0; r < FListBox->count(); ++r)
        if (const TekToolboxItem *i = RowItem(r); i && i->GISLayer() == ALayer)
            return false;
    return true;
}
