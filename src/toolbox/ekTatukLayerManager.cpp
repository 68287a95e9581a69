/*
 * Shows the layers of a map viewer in a list and runs the commands that change them. The viewer
 * holds the order and the list is only a copy of the captions in reverse, so row and layer index
 * are converted into each other wherever a selection is read or set. After a change to the layers
 * a command invalidates the map and refills the list, which also brings the enabled state of the
 * actions up to date. Layer styling goes through a handler shared by all instances when one is
 * set, else through the properties dialog.
 */
#include "ekTatukLayerManager.h"

#include "ekTatukUtils.h"
#include "kvKalvoraGlobal.h"
#include "kvMapLayerProperties.h"
#include "kvUserQuestion.h"
#include "qmRegistry.h"
#include "qmTatukUtils.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

TfTatukLayerManager::TSymbologyHandler &LayerManagerSymbologyHandler()
{
    static TfTatukLayerManager::TSymbologyHandler h;
    return h;
}

} // namespace

// Swaps the process-wide handler and returns the former one, so that a caller can restore it
// afterwards.
TfTatukLayerManager::TSymbologyHandler TfTatukLayerManager::SetSymbologyHandler(TSymbologyHandler AHandler)
{
    TSymbologyHandler old = std::move(LayerManagerSymbologyHandler());
    LayerManagerSymbologyHandler() = std::move(AHandler);
    return old;
}

TfTatukLayerManager::TfTatukLayerManager(TGIS_Viewer *AGIS, QWidget *AParent) : QDialog(AParent), FGIS(AGIS)
{
    setObjectName(QStringLiteral("fTatukLayerManager"));
    setWindowTitle(QStringLiteral("Layer Manager"));
    auto *l = new QVBoxLayout(this);
    auto *tb = new QToolBar(this);
    l->addWidget(tb);
    FList = new QListWidget(this);
    FList->setObjectName(QStringLiteral("ControlLegend"));
    FList->setContextMenuPolicy(Qt::ActionsContextMenu);
    l->addWidget(FList, 1);
    // Puts one action on both the toolbar and the list's context menu. The object name is the key
    // for Action(), and the status tip keeps the original hint, from which UpdateActions restores
    // the tooltip.
    const auto make = [this, tb](const char *AName, const char *ACaption, const char *AHint) {
        auto *a = new QAction(QString::fromLatin1(ACaption), this);
        a->setObjectName(QString::fromLatin1(AName));
        a->setToolTip(QString::fromLatin1(AHint));
        a->setStatusTip(QString::fromLatin1(AHint));
        tb->addAction(a);
        FList->addAction(a);
        return a;
    };
    QAction *add = make("aAddLayer", "Add Layer...", "Add new map layer");
    QAction *remove = make("aLayerRemove", "Remove Selected Layer", "Remove the selected layer from the map");
    auto *sep1 = new QAction(this);
    sep1->setSeparator(true);
    FList->addAction(sep1);
    tb->addSeparator();
    QAction *symbology = make("aLayerSymbology", "Layer Symbology...", "Edit the visible layer symbology");
    auto *sep2 = new QAction(this);
    sep2->setSeparator(true);
    FList->addAction(sep2);
    tb->addSeparator();
    QAction *up = make("aLayerMoveUp", "Move Up", "Move the selected layer up");
    QAction *down = make("aLayerMoveDown", "Move Down", "Move the selected layer down");
    auto *buttons = new QHBoxLayout();
    auto *close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("bClose"));
    buttons->addStretch();
    buttons->addWidget(close);
    l->addLayout(buttons);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(add, &QAction::triggered, this, &TfTatukLayerManager::AddLayer);
    connect(remove, &QAction::triggered, this, &TfTatukLayerManager::RemoveLayer);
    connect(symbology, &QAction::triggered, this, &TfTatukLayerManager::LayerSymbology);
    // The list runs from the highest index down, so moving up on screen means a higher index.
    connect(up, &QAction::triggered, this, [this] { MoveLayer(+1); });
    connect(down, &QAction::triggered, this, [this] { MoveLayer(-1); });
    connect(FList, &QListWidget::itemSelectionChanged, this, &TfTatukLayerManager::UpdateActions);
    connect(FList, &QListWidget::itemDoubleClicked, this, &TfTatukLayerManager::LayerSymbology);
    resize(360, 420);
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(TqmRegistry::GetFormKeyName(this), this);
    // Must come after the actions exist, because UpdateActions looks them up by name and uses them
    // without a null test.
    RefreshList();
}

TfTatukLayerManager::~TfTatukLayerManager()
{
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(TqmRegistry::GetFormKeyName(this), this);
}

QAction *TfTatukLayerManager::Action(const QString &AName) const
{
    return findChild<QAction *>(AName);
}

// The current row can outlive the selection, as clearSelection does not reset it, so both are
// tested before a layer is returned.
TkvGisLayer *TfTatukLayerManager::SelectedLayer() const
{
    const int r = FList->currentRow();
    if (r < 0 || FList->selectedItems().isEmpty())
        return nullptr;
    // Rows count from the top layer: with 4 layers row 0 is index 3 and row 3 is index 0. The
    // range test below covers a list still longer than the map.
    const int i = FGIS->Count() - 1 - r;
    return i >= 0 && i < FGIS->Count() ? FGIS->Items(i) : nullptr;
}

void TfTatukLayerManager::SelectLayer(const TkvGisLayer *ALayer)
{
    const int i = FGIS->IndexOf(ALayer);
    if (i < 0) {
        FList->clearSelection();
        return;
    }
    FList->setCurrentRow(FGIS->Count() - 1 - i);
}

void TfTatukLayerManager::RefreshList()
{
    // The layer is remembered by pointer, since its row may differ after the refill. It is read
    // before the list is cleared.
    const TkvGisLayer *keep = SelectedLayer();
    // Signals are held back so that UpdateActions does not run on a half-filled list; the call at
    // the end makes up for it.
    FList->blockSignals(true);
    FList->clear();
    for (int i = FGIS->Count() - 1; i >= 0; --i)
        FList->addItem(FGIS->Items(i)->Caption);
    FList->blockSignals(false);
    SelectLayer(keep);
    UpdateActions();
}

// Derives the enabled state from the selection and the layer's index, where n - 1 is the top and 0
// the bottom. With one layer both moves are disabled.
void TfTatukLayerManager::UpdateActions()
{
    TkvGisLayer *layer = SelectedLayer();
    const int i = layer ? FGIS->IndexOf(layer) : -1, n = FGIS->Count();
    // A disabled action shows the reason as its tooltip; an enabled one gets its hint back from
    // the status tip.
    const auto set = [this](const char *AName, bool AEnabled, const QString &AWhy) {
        QAction *a = Action(QString::fromLatin1(AName));
        a->setEnabled(AEnabled);
        if (!AEnabled)
            a->setToolTip(AWhy);
        else
            a->setToolTip(a->statusTip());
    };
    const QString none = QStringLiteral("Select a layer");
    set("aLayerMoveUp", layer && i < n - 1, layer ? QStringLiteral("The layer is on top") : none);
    set("aLayerMoveDown", layer && i > 0, layer ? QStringLiteral("The layer is at the bottom") : none);
    set("aLayerRemove", layer && (!OnCanRemoveLayer || OnCanRemoveLayer(layer)),
        layer ? QStringLiteral("The layer belongs to an item: uncheck the item in the toolbox's list") : none);
    set("aLayerSymbology", layer != nullptr, none);
}

void TfTatukLayerManager::AddLayer()
{
    TqmRegistry *reg = ProgramRegistry();
    const QString start =
        reg ? reg->GetValue(this, QStringLiteral("LastDirAddLayer"), QDir::currentPath()) : QDir::currentPath();
    const QStringList names =
        QFileDialog::getOpenFileNames(this, QStringLiteral("Open"), start, Tatuk_LayerFileFilterQt());
    // Cancel returns here, before the stored folder is touched.
    if (names.isEmpty())
        return;
    for (const QString &n : names)
        Tatuk_AddLayerFile(*FGIS, n);
    if (reg)
        reg->SetValue(this, QStringLiteral("LastDirAddLayer"), QFileInfo(names.first()).absolutePath());
    FGIS->InvalidateWholeMap();
    RefreshList();
}

void TfTatukLayerManager::RemoveLayer()
{
    TkvGisLayer *layer = SelectedLayer();
    // The permission is asked again, as the enabled state of the action dates from the last
    // UpdateActions.
    if (!layer || (OnCanRemoveLayer && !OnCanRemoveLayer(layer)))
        return;
    if (AskUser(QStringLiteral("Remove layer: ") + layer->Caption, TMsgDlgType::mtConfirmation,
                {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
        != TModalResult::mrYes)
        return;
    // Clearing the selection before the layer is deleted makes RefreshList find nothing to keep,
    // so no neighbour that slips into the old row gets selected.
    FList->clearSelection();
    FGIS->Delete(layer);
    FGIS->InvalidateWholeMap();
    RefreshList();
}

// Shifts the selected layer by ADelta places in the viewer's order; a target outside 0..Count - 1
// is ignored.
void TfTatukLayerManager::MoveLayer(int ADelta)
{
    TkvGisLayer *layer = SelectedLayer();
    if (!layer)
        return;
    const int to = FGIS->IndexOf(layer) + ADelta;
    if (to < 0 || to >= FGIS->Count())
        return;
    FGIS->Move(layer, to);
    FGIS->InvalidateWholeMap();
    // RefreshList finds its layer through the old row, which now belongs to the neighbour. With A,
    // B, C at 0, 1, 2, moving B up gives A, C, B, and row 1 then means C, so B has to be selected
    // again.
    RefreshList();
    // The moved layer stays selected at its new row.
    SelectLayer(layer);
    UpdateActions();
}

void TfTatukLayerManager::LayerSymbology()
{
    TkvGisLayer *layer = SelectedLayer();
    if (!layer)
        return;
    bool changed = false;
    if (LayerManagerSymbologyHandler()) {
        changed = LayerManagerSymbologyHandler()(layer);
    } else {
        TfKvGisLayerProperties dlg(layer, this);
        // Pages are matched by "Grid" in their title, in any letter case. They stay visible but
        // cannot be opened, and layers that are not pixel layers keep all their pages.
        if (HideGridTab && layer->IsPixel())
            if (auto *pages = dlg.findChild<QTabWidget *>())
                for (int p = 0; p < pages->count(); ++p)
                    if (pages->tabText(p).contains(QLatin1String("Grid"), Qt::CaseInsensitive))
                        pages->setTabEnabled(p, false);
        changed = dlg.exec() == QDialog::Accepted;
    }
    // The rows hold copies of the captions, so the list is refilled along with the map in case the
    // caption was changed.
    if (changed) {
        FGIS->InvalidateWholeMap();
        RefreshList();
    }
}
