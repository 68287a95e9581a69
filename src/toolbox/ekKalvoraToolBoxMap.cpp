// The toolbox window's map: the "Map" menu, its tool bar and the canvas's
// pop-up menu, the tool modes, the extent history, adding map layers, the
// map export and the mouse position in the status bar.
#include "ekKalvoraToolBox.h"
#include "ekTatukExportMap.h"

#include "kvCapabilities.h"
#include "kvGisViewerWnd.h"
#include "kvKalvoraGlobal.h"
#include "qmRegistry.h"
#include "qmTatukUtils.h"
#include "qmUtils.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

namespace {

// Records the extent after the mouse was used on the canvas with a view tool,
// and once the wheel has been still for a second.
class TToolboxMapMouseWatch : public QObject
{
public:
    TToolboxMapMouseWatch(TfKalvoraToolBox *AWindow, TkvGisViewerWnd *ACanvas) : QObject(ACanvas), FCanvas(ACanvas)
    {
        FWheel.setSingleShot(true);
        FWheel.setInterval(1000);
        QObject::connect(&FWheel, &QTimer::timeout, AWindow, [AWindow] { AWindow->AddExtentToHistory(); });
        FWindow = AWindow;
    }
    QTimer FWheel;

protected:
    bool eventFilter(QObject *AObject, QEvent *AEvent) override
    {
        if (AObject == FCanvas && FCanvas->Viewer()->ItemCount() > 0) {
            if (AEvent->type() == QEvent::MouseButtonRelease
                && (FCanvas->Mode() == TkvGisViewerWnd::TMode::gisDrag
                    || FCanvas->Mode() == TkvGisViewerWnd::TMode::gisZoom))
                QTimer::singleShot(0, FWindow, [w = FWindow] { w->AddExtentToHistory(); });
            else if (AEvent->type() == QEvent::Wheel)
                FWheel.start();
        }
        return false;
    }

private:
    TkvGisViewerWnd *FCanvas;
    TfKalvoraToolBox *FWindow = nullptr;
};

} // namespace

void TfKalvoraToolBox::CreateMapActions()
{
    auto make = [this](const char *name, const QString &caption, const QString &hint = {}) {
        auto *a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        if (!hint.isEmpty()) {
            a->setToolTip(hint);
            a->setStatusTip(hint);
        }
        return a;
    };
    // What the map pane does not have yet, each a capability of its own.
    const auto pending = [](QAction *AAction, const char *AKey, const char *AText) {
        const QString key = QStringLiteral("ToolboxMap:") + QString::fromLatin1(AKey);
        KvCapabilities().Declare(key, QString::fromLatin1(AText));
        KvBindCommand(AAction, {key});
    };
    QAction *layers = make("aLayerManager", QStringLiteral("Layer Manager..."));
    pending(layers, "LayerManager", "the toolbox's map layer manager");
    QAction *addLayer = make("aAddMapLayer", QStringLiteral("Add Map Layer..."));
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
    select->setChecked(true);
    pending(dynZoom, "DynamicZoom", "the dynamic zoom tool of the toolbox map");
    pending(digi, "Digitizer", "the toolbox map's digitizer");
    QAction *digiSave = make("aDigiSave", QStringLiteral("Save Digitized Points..."));
    QAction *digiDelete = make("aDigiDeleteLast", QStringLiteral("Delete Last Digitized Point"));
    QAction *digiClear = make("aDigiClear", QStringLiteral("Clear Digitized Points From Screen..."));
    for (QAction *a : {digiSave, digiDelete, digiClear})
        pending(a, "Digitizer", "the toolbox map's digitizer");
    QAction *full = make("aFullExtent", QStringLiteral("Full Extent"));
    QAction *back = make("aToolBack", QStringLiteral("Back"), QStringLiteral("Go back in map extent history"));
    back->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Left));
    QAction *forward =
        make("aToolForward", QStringLiteral("Forward"), QStringLiteral("Go forward in map extent history"));
    forward->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Right));
    QAction *print = make("aMapPrint", QStringLiteral("Print..."));
    pending(print, "Print", "the toolbox map's print dialog");
    QAction *exportMap = make("aExportMap", QStringLiteral("Export Map To File..."));

    QMenu *map = new QMenu(QStringLiteral("Map"), this);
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
    FMapPane->addActions(map->actions());
    QToolBar *tb = addToolBar(QStringLiteral("Map"));
    tb->setObjectName(QStringLiteral("tbMap"));
    tb->addActions({layers, addLayer, select, pan, zoom, dynZoom, full, back, forward, digi, digiSave, digiDelete,
                    digiClear, print});

    connect(select, &QAction::triggered, this, [this] { FMapPane->SetMode(TkvGisViewerWnd::TMode::gisSelect); });
    connect(pan, &QAction::triggered, this, [this] { FMapPane->SetMode(TkvGisViewerWnd::TMode::gisDrag); });
    connect(zoom, &QAction::triggered, this, [this] { FMapPane->SetMode(TkvGisViewerWnd::TMode::gisZoom); });
    connect(full, &QAction::triggered, this, [this] {
        FGIS->FullExtent();
        AddExtentToHistory();
    });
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
        const QString start = reg ? reg->GetValue(key, value, QDir::currentPath()) : QDir::currentPath();
        const QStringList names =
            QFileDialog::getOpenFileNames(this, QStringLiteral("Open"), start, Tatuk_LayerFileFilterQt());
        if (names.isEmpty())
            return;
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
    connect(exportMap, &QAction::triggered, this, [this] {
        TfTatukExportMapEditor dlg(FMapPane->Viewer(), this);
        dlg.exec();
    });

    auto *watch = new TToolboxMapMouseWatch(this, FMapPane);
    FMapPane->installEventFilter(watch);
    auto *position = new QLabel(this);
    position->setObjectName(QStringLiteral("lMapPosition"));
    position->setMinimumWidth(350);
    statusBar()->addWidget(position);
    connect(FMapPane, &TkvGisViewerWnd::MapMouseMove, this, [this, position](double AX, double AY) {
        if (FGIS->Count() == 0)
            return;
        position->setText(QStringLiteral("X: ") + QString::number(AX, 'f', 1) + QStringLiteral("  Y: ")
                          + QString::number(AY, 'f', 1));
    });
}

void TfKalvoraToolBox::AddExtentToHistory()
{
    if (FGIS->Count() == 0)
        return;
    // A new extent drops the ones after the current position.
    FExtentHistory.resize(size_t(FExtentHistoryPos + 1));
    FExtentHistory.push_back(FGIS->VisibleExtent());
    if (FExtentHistory.size() > 100)
        FExtentHistory.erase(FExtentHistory.begin());
    FExtentHistoryPos = int(FExtentHistory.size()) - 1;
    UpdateActions();
}

void TfKalvoraToolBox::UpdateProbeAndMapActions()
{
    auto set = [this](const char *name, bool enabled) {
        if (QAction *a = Action(QString::fromLatin1(name))) {
            a->setEnabled(enabled);
            KvReapplyBinding(a);
        }
    };
    const bool layers = FGIS && FGIS->Count() > 0;
    for (const char *name : {"aToolSelect", "aToolPan", "aToolZoom", "aFullExtent", "aExportMap"})
        set(name, layers);
    set("aToolBack", FExtentHistoryPos > 0);
    set("aToolForward", FExtentHistoryPos >= 0 && FExtentHistoryPos + 1 < int(FExtentHistory.size()));
    set("aImportINFToGerda", FSelCountINF >= 1);
    set("aImportNFOToGerda", FSelCountNFO >= 1);
    for (const char *name : {"aToolSelect", "aToolPan", "aToolZoom", "aFullExtent", "aExportMap"})
        if (QAction *a = Action(QString::fromLatin1(name)); a && !layers)
            a->setToolTip(QStringLiteral("The map has no layer: show an item first"));
        else if (a)
            a->setToolTip(QString());
    for (const char *name : {"aImportINFToGerda", "aImportNFOToGerda"})
        if (QAction *a = Action(QString::fromLatin1(name)))
            a->setToolTip(a->isEnabled()                     ? QString()
                          : QByteArray(name).contains("NFO") ? QStringLiteral("Select NFO probe logs")
                                                             : QStringLiteral("Select INF probe logs"));
    if (QAction *a = Action(QStringLiteral("aToolBack")); a && !a->isEnabled())
        a->setToolTip(QStringLiteral("No earlier map extent"));
    else if (a)
        a->setToolTip(QStringLiteral("Go back in map extent history"));
    if (QAction *a = Action(QStringLiteral("aToolForward")); a && !a->isEnabled())
        a->setToolTip(QStringLiteral("No later map extent"));
    else if (a)
        a->setToolTip(QStringLiteral("Go forward in map extent history"));
}
