/*
 * Shows a map's GIS layers in a dialog with two lists, one in drawing order and one by group, and
 * lets the user change them. Rows carry only names; a command turns the selected row back into a
 * GIS layer or map layer, changes the map, and usually ends in Changed, which redraws the viewer,
 * rebuilds both lists and emits LayersChanged. RefreshLists restores the selection by name and
 * lets UpdateActions work out again which commands apply. FInitializing mutes the list signals
 * during a rebuild. The input box and the symbology dialog can be replaced by handlers that all
 * instances share.
 */
#include "kvMapEditorLayers.h"
#include "qmHelp.h"
#include "kvMapAddLayerWizard.h"

#include "kvCapabilities.h"
#include "kvKalvoraGlobal.h"
#include "kvMap.h"
#include "kvMapLayerGrid.h"
#include "kvMapLayerProperties.h"
#include "kvKalvoraManager.h"
#include "kvObjectEditors.h"
#include "qmColorScaleLegend.h"
#include "kvUserQuestion.h"
#include "qmRegistry.h"
#include "qmTatukUtils.h"

#include <QAction>
#include <QCloseEvent>
#include <QHeaderView>
#include <QInputDialog>
#include <QMenu>
#include <QTabWidget>
#include <QToolBar>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// A layer row sets only this role and a group row only the next one, so an empty value tells the
// two kinds of row apart.
constexpr int kLayerRole = Qt::UserRole + 1; // the GIS layer's name
constexpr int kGroupRole = Qt::UserRole + 2; // the group's name (group rows)

TfKvMapEditorLayers::TInputBoxHandler &InputBoxHandler()
{
    // A function-local static is built on first use, so a handler can be set before any dialog
    // exists and then serves every instance.
    static TfKvMapEditorLayers::TInputBoxHandler h;
    return h;
}

TfKvMapEditorLayers::TSymbologyHandler &SymbologyHandler()
{
    static TfKvMapEditorLayers::TSymbologyHandler h;
    return h;
}

// AValue is both the initial text and the result, and the standard dialog leaves it unchanged on
// cancel. An installed handler replaces the dialog entirely, and AParent then goes unused.
bool InputBox(QWidget *AParent, const QString &ACaption, const QString &APrompt, QString &AValue)
{
    if (InputBoxHandler())
        return InputBoxHandler()(ACaption, APrompt, AValue);
    bool ok = false;
    const QString v = QInputDialog::getText(AParent, ACaption, APrompt, QLineEdit::Normal, AValue, &ok);
    if (ok)
        AValue = v;
    return ok;
}

} // namespace

// Hands back the previous handler so that the caller can put it back later. An empty handler
// brings back the standard input dialog.
TfKvMapEditorLayers::TInputBoxHandler TfKvMapEditorLayers::SetInputBoxHandler(TInputBoxHandler AHandler)
{
    TInputBoxHandler old = std::move(InputBoxHandler());
    InputBoxHandler() = std::move(AHandler);
    return old;
}

// Works like SetInputBoxHandler: the old handler is returned, and an empty one makes
// LayerSymbology open its own dialog again.
TfKvMapEditorLayers::TSymbologyHandler TfKvMapEditorLayers::SetSymbologyHandler(TSymbologyHandler AHandler)
{
    TSymbologyHandler old = std::move(SymbologyHandler());
    SymbologyHandler() = std::move(AHandler);
    return old;
}

// Builds the widgets, then the actions, then the tool bar that looks those actions up by name. The
// lists stay empty until showEvent fills them. AKvMap must be set by then, because the methods use
// it directly.
TfKvMapEditorLayers::TfKvMapEditorLayers(TekKvMap *AKvMap, QWidget *AParent) : QDialog(AParent), FKvMap(AKvMap)
{
    SetHelpContext(this, 10345);
    setObjectName(QStringLiteral("fKvMapEditorLayers"));
    setWindowTitle(QStringLiteral("Layer Manager"));
    // The bare title is kept because showEvent appends the map's name to it; starting from the
    // current title would add the name again on each show.
    FOrigCaption = windowTitle();
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::Window);
    setMinimumSize(315, 200);
    // The default size comes before the registry read, so that it cannot overwrite anything the
    // read applies to the form.
    resize(360, 420);
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(TqmRegistry::GetFormKeyName(this), this);

    auto *layout = new QVBoxLayout(this);
    auto *tools = new QToolBar(this);
    layout->addWidget(tools);
    FPages = new QTabWidget(this);
    layout->addWidget(FPages);
    // Both lists get the same signals, so a command behaves alike on either page and finds its row
    // through ActiveList.
    auto makeList = [this](const QString &AName) {
        auto *l = new QTreeWidget(this);
        l->setObjectName(AName);
        l->setHeaderHidden(true);
        l->setSelectionMode(QAbstractItemView::SingleSelection);
        l->setContextMenuPolicy(Qt::CustomContextMenu);
        // A rebuild clears and sets selections itself; the flag skips these interim states, and
        // RefreshLists calls UpdateActions once at its end.
        connect(l, &QTreeWidget::itemSelectionChanged, this, [this] {
            if (!FInitializing)
                UpdateActions();
        });
        connect(l, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *AItem) { ListItemChanged(AItem); });
        connect(l, &QTreeWidget::itemDoubleClicked, this, [this] { LayerSymbology(); });
        return l;
    };
    FLayerList = makeList(QStringLiteral("clLayers"));
    FGroupList = makeList(QStringLiteral("clHierarchy"));
    FPages->addTab(FLayerList, QStringLiteral("Layer Order"));
    FPages->addTab(FGroupList, QStringLiteral("Layer Groups"));
    // Connected only after both tabs are in place, because adding the first tab changes the
    // current page and would run UpdateActions before the actions exist.
    connect(FPages, &QTabWidget::currentChanged, this, [this] { UpdateActions(); });

    connect(MakeAction(QStringLiteral("aLayerSymbology"), QStringLiteral("Layer Symbology..."),
                       QStringLiteral("Edit the visible layer symbology")),
            &QAction::triggered, this, &TfKvMapEditorLayers::LayerSymbology);
    connect(
        MakeAction(QStringLiteral("aAddLayer"), QStringLiteral("Add Layer..."), QStringLiteral("Add new map layer")),
        &QAction::triggered, this, &TfKvMapEditorLayers::AddLayer);
    QAction *remove = MakeAction(QStringLiteral("aLayerRemove"), QStringLiteral("Remove Layer..."),
                                 QStringLiteral("Remove the selected layer from the map"));
    remove->setShortcut(QKeySequence::Delete);
    connect(remove, &QAction::triggered, this, &TfKvMapEditorLayers::RemoveLayer);
    QAction *up = MakeAction(QStringLiteral("aLayerMoveUp"), QStringLiteral("Move Up"),
                             QStringLiteral("Move the selected layer up"));
    up->setShortcut(QKeySequence(Qt::Key_Up));
    // The sign means direction on screen: 1 is up and -1 is down. MoveLayer translates it into the
    // index order of the page in use.
    connect(up, &QAction::triggered, this, [this] { MoveLayer(1); });
    QAction *down = MakeAction(QStringLiteral("aLayerMoveDown"), QStringLiteral("Move Down"),
                               QStringLiteral("Move the selected layer down"));
    down->setShortcut(QKeySequence(Qt::Key_Down));
    connect(down, &QAction::triggered, this, [this] { MoveLayer(-1); });
    // Delete, Up and Down are common keys, so they act only while the focus is in this dialog or
    // one of its children, not in another window.
    for (QAction *a : {remove, up, down})
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(MakeAction(QStringLiteral("aLayerRefresh"), QStringLiteral("Refresh Layer"),
                       QStringLiteral("Refresh layer from source data")),
            &QAction::triggered, this, &TfKvMapEditorLayers::RefreshLayer);
    connect(MakeAction(QStringLiteral("aLayerData"), QStringLiteral("Layer Source Data..."),
                       QStringLiteral("Layer source data")),
            &QAction::triggered, this, &TfKvMapEditorLayers::LayerData);
    connect(MakeAction(QStringLiteral("aLayerProperties"), QStringLiteral("Layer Properties..."),
                       QStringLiteral("Layer Properties")),
            &QAction::triggered, this, &TfKvMapEditorLayers::LayerProperties);
    connect(MakeAction(QStringLiteral("aLayerExport"), QStringLiteral("Export Layer To File..."),
                       QStringLiteral("Export layer to file")),
            &QAction::triggered, this, &TfKvMapEditorLayers::ExportLayer);
    connect(MakeAction(QStringLiteral("aUpdateSurfaces"), QStringLiteral("Update Surfaces Using This Map"),
                       QStringLiteral("Update surfaces using this map")),
            &QAction::triggered, this, [this] {
                if (FKvMap)
                    FKvMap->ExportSurface(true);
            });
    MakeAction(QStringLiteral("aEditAttributesLayer"), QStringLiteral("Layer Attributes Table..."),
               QStringLiteral("Layer attributes table"));
    connect(MakeAction(QStringLiteral("aLayerRename"), QStringLiteral("Rename Layer..."), {}), &QAction::triggered,
            this, &TfKvMapEditorLayers::RenameLayer);
    connect(MakeAction(QStringLiteral("aHierarchyAdd"), QStringLiteral("Add Layer Group..."), {}), &QAction::triggered,
            this, &TfKvMapEditorLayers::AddGroup);
    connect(MakeAction(QStringLiteral("aHierarchyDelete"), QStringLiteral("Delete Layer Group..."), {}),
            &QAction::triggered, this, &TfKvMapEditorLayers::DeleteGroup);
    connect(MakeAction(QStringLiteral("aLegend"), QStringLiteral("Show Color Scale Legend..."), {}),
            &QAction::triggered, this, &TfKvMapEditorLayers::ShowLegend);

    // Takes action names, with "|" for a separator. Each name must match one given to MakeAction,
    // since the lookup is by object name. It is captured by copy in the menu handler below, which
    // runs long after the constructor has returned.
    const auto addAll = [this](auto *AMenuOrBar, std::initializer_list<const char *> ANames) {
        for (const char *n : ANames) {
            if (QLatin1String(n) == QLatin1String("|"))
                AMenuOrBar->addSeparator();
            else
                AMenuOrBar->addAction(Action(QString::fromLatin1(n)));
        }
    };
    addAll(tools,
           {"aLayerSymbology", "aLayerProperties", "aLayerData", "aEditAttributesLayer", "|", "aAddLayer",
            "aLayerRefresh", "|", "aUpdateSurfaces", "|", "aLayerMoveUp", "aLayerMoveDown", "|", "aLayerRemove"});
    for (QTreeWidget *l : {FLayerList, FGroupList})
        connect(l, &QWidget::customContextMenuRequested, this, [this, l, addAll](const QPoint &APos) {
            // The menu is built anew for each request and dies with this scope. The actions belong
            // to the dialog, so they outlive it and keep their enabled state.
            QMenu menu(this);
            menu.setToolTipsVisible(true);
            addAll(&menu, {"aLayerSymbology",
                           "aLayerProperties",
                           "aLegend",
                           "aLayerData",
                           "aEditAttributesLayer",
                           "aLayerRename",
                           "|",
                           "aAddLayer",
                           "aLayerRefresh",
                           "|",
                           "aUpdateSurfaces",
                           "|",
                           "aLayerMoveUp",
                           "aLayerMoveDown",
                           "|",
                           "aLayerRemove",
                           "|",
                           "aLayerExport",
                           "|",
                           "aHierarchyAdd",
                           "aHierarchyDelete"});
            // The requested position is in the coordinates of the list's viewport, not of the list
            // itself, hence the mapping through the viewport.
            menu.exec(l->viewport()->mapToGlobal(APos));
        });
}

// Runs when the dialog is closed, through WA_DeleteOnClose, or destroyed with its parent. The
// QDialog part is still intact here, so the form can be stored.
TfKvMapEditorLayers::~TfKvMapEditorLayers()
{
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(TqmRegistry::GetFormKeyName(this), this);
}

// The object name is the key for Action, and the dialog as parent is what lets findChild reach it.
// With no hint, as for aLayerRename, the tool tip falls back to the caption while the status tip
// stays empty. Adding the action to the dialog makes its shortcut work there.
QAction *TfKvMapEditorLayers::MakeAction(const QString &AName, const QString &ACaption, const QString &AHint)
{
    auto *a = new QAction(ACaption, this);
    a->setObjectName(AName);
    a->setToolTip(AHint.isEmpty() ? ACaption : AHint);
    a->setStatusTip(AHint);
    addAction(a);
    return a;
}

// Gives null for a name that no action has, which the enable helper in UpdateActions checks for.
QAction *TfKvMapEditorLayers::Action(const QString &AName) const
{
    return findChild<QAction *>(AName);
}

// Binds the action to the capability named by ANeed. UpdateActions calls it after its own enable
// calls, as a later setEnabled would overrule whatever state the binding had set.
void TfKvMapEditorLayers::Disable(const QString &AName, const QString &ANeed)
{
    KvBindCommand(Action(AName), {ANeed});
}

QTreeWidget *TfKvMapEditorLayers::ActiveList() const
{
    return FPages->currentIndex() == 1 ? FGroupList : FLayerList;
}

// Looks the layer up by name on each call instead of keeping a pointer in the row, so no row can
// hold a pointer to a deleted layer. The result is null with no selection, on a group row or
// without a viewer.
TkvGisLayer *TfKvMapEditorLayers::SelectedGisLayer() const
{
    const QList<QTreeWidgetItem *> sel = ActiveList()->selectedItems();
    if (sel.isEmpty() || !FKvMap->GIS())
        return nullptr;
    const QString name = sel.first()->data(0, kLayerRole).toString();
    return name.isEmpty() ? nullptr : FKvMap->GIS()->Get(name);
}

// Goes from the GIS layer to the map's own layer object. Either step may give null, so callers
// test the result before use.
TekKvMapLayer *TfKvMapEditorLayers::SelectedLayer() const
{
    TkvGisLayer *g = SelectedGisLayer();
    return g ? FKvMap->Layers()->GetKvMapLayer(g) : nullptr;
}

// Gives a name only when a group row itself is selected on the groups page. A layer row inside a
// group gives an empty string, not the name of its group.
QString TfKvMapEditorLayers::SelectedGroup() const
{
    if (FPages->currentIndex() != 1)
        return {};
    const QList<QTreeWidgetItem *> sel = FGroupList->selectedItems();
    return sel.isEmpty() ? QString() : sel.first()->data(0, kGroupRole).toString();
}

// Searches the visible page only. A null layer, or one without a GIS layer, just clears the
// selection.
void TfKvMapEditorLayers::SelectLayer(const TekKvMapLayer *ALayer)
{
    QTreeWidget *list = ActiveList();
    const QString name = ALayer && ALayer->GISLayer() ? ALayer->GISLayer()->Name : QString();
    list->clearSelection();
    for (QTreeWidgetItemIterator it(list); *it; ++it)
        if (!name.isEmpty() && (*it)->data(0, kLayerRole).toString() == name) {
            (*it)->setSelected(true);
            list->setCurrentItem(*it);
            // Stops at the first match, as a layer name may stand in more than one group while the
            // list allows a single selection.
            break;
        }
    UpdateActions();
}

// Does not switch pages: the row is selected in the group list, but SelectedGroup reports it only
// while that page is current. The name must match exactly, including case.
void TfKvMapEditorLayers::SelectGroup(const QString &AName)
{
    FGroupList->clearSelection();
    for (int i = 0; i < FGroupList->topLevelItemCount(); ++i)
        if (FGroupList->topLevelItem(i)->data(0, kGroupRole).toString() == AName) {
            FGroupList->topLevelItem(i)->setSelected(true);
            FGroupList->setCurrentItem(FGroupList->topLevelItem(i));
        }
    UpdateActions();
}

// Rebuilds both lists from the viewer. The old rows are freed, so no item pointer may be used
// across this call. Without a viewer it returns before the flag is set, leaving lists and actions
// as they were.
void TfKvMapEditorLayers::RefreshLists()
{
    TkvGisViewer *gis = FKvMap->GIS();
    if (!gis)
        return;
    FInitializing = true;
    // Names are saved because the rows are about to be deleted. A layer row fills only keepLayer
    // and a group row only keepGroup. The selection of the page that is not showing is not kept.
    QString keepLayer, keepGroup;
    if (!ActiveList()->selectedItems().isEmpty()) {
        keepLayer = ActiveList()->selectedItems().first()->data(0, kLayerRole).toString();
        keepGroup = ActiveList()->selectedItems().first()->data(0, kGroupRole).toString();
    }
    auto layerRow = [](TkvGisLayer *ALayer) {
        auto *row = new QTreeWidgetItem({ALayer->Caption});
        row->setData(0, kLayerRole, ALayer->Name);
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(0, ALayer->Active ? Qt::Checked : Qt::Unchecked);
        return row;
    };
    FLayerList->clear();
    // The legend lists the topmost layer first.
    for (int i = gis->ItemCount() - 1; i >= 0; --i)
        if (!gis->Item(i)->HideFromLegend)
            FLayerList->addTopLevelItem(layerRow(gis->Item(i)));
    FGroupList->clear();
    // Must come before the loop, which reads Groups, so that the rows show the groups as this call
    // leaves them.
    FKvMap->Hierarchy_AddOtherLayers();
    for (const TkvGisHierarchyGroup &g : gis->Groups) {
        auto *group = new QTreeWidgetItem({g.Name});
        group->setData(0, kGroupRole, g.Name);
        FGroupList->addTopLevelItem(group);
        // A group holds layer names only. Names without a layer in the viewer and layers hidden
        // from the legend get no row, so a row's position can differ from its index in Layers.
        for (const QString &name : g.Layers)
            if (TkvGisLayer *l = gis->Get(name); l && !l->HideFromLegend)
                group->addChild(layerRow(l));
        group->setExpanded(true);
    }
    for (QTreeWidgetItemIterator it(ActiveList()); *it; ++it) {
        // A kept layer name takes precedence over a group name. If neither is found, for instance
        // after the layer was removed, nothing is selected and the layer commands go off.
        const bool match = !keepLayer.isEmpty() ? (*it)->data(0, kLayerRole).toString() == keepLayer
                                                : !keepGroup.isEmpty() && (*it)->data(0, kGroupRole) == keepGroup;
        if (match) {
            (*it)->setSelected(true);
            ActiveList()->setCurrentItem(*it);
            break;
        }
    }
    // Cleared only once the selection is restored, so the whole rebuild leads to the single update
    // below.
    FInitializing = false;
    UpdateActions();
}

// Derives every state afresh from the page, the selection and the map, so it can be called at any
// time and in any order with other changes.
void TfKvMapEditorLayers::UpdateActions()
{
    auto enable = [this](const char *AName, bool AOn) {
        if (QAction *a = Action(QString::fromLatin1(AName)))
            a->setEnabled(AOn);
    };
    const bool groups = FPages->currentIndex() == 1;
    TkvGisLayer *g = SelectedGisLayer();
    TekKvMapLayer *layer = SelectedLayer();
    // Both objects are needed: a GIS layer that has no map layer can be selected but offers no
    // layer commands.
    const bool hasLayer = g && layer;
    const QString group = SelectedGroup();
    const bool hasGroup = groups && !g && !group.isEmpty();
    TkvGisViewer *gis = FKvMap->GIS();

    enable("aAddLayer", !groups);
    enable("aLayerSymbology", hasLayer || hasGroup);
    for (const char *n : {"aLayerRemove", "aLayerRefresh", "aLayerRename"})
        enable(n, hasLayer);
    bool up = false, down = false;
    if (hasLayer && gis) {
        if (!groups) {
            const int i = gis->IndexOf(g);
            // A higher index is drawn higher and listed earlier. With three layers, index 2 is the
            // first row and can only go down, index 0 is the last row and can only go up, and
            // index 1 can do both.
            up = i >= 0 && i < gis->ItemCount() - 1;
            down = i > 0;
        } else if (const QString grp = FKvMap->Hierarchy_GetGroup(g); !grp.isEmpty()) {
            const int i = FKvMap->Hierarchy_GetIndex(g);
            const TkvGisHierarchyGroup *hg = gis->FindGroup(grp);
            // Inside a group the order is reversed: index 0 is the first row. In a group of three,
            // index 0 can only go down and index 2 only up.
            up = i > 0;
            down = hg && i >= 0 && i < hg->Layers.size() - 1;
        }
    }
    enable("aLayerMoveUp", up);
    enable("aLayerMoveDown", down);
    // hasLayer is tested first because g is null without a selection.
    enable("aLayerExport", hasLayer && g->IsVector());
    enable("aEditAttributesLayer", hasLayer && g->IsVector());
    enable("aHierarchyAdd", groups);
    // The group "Other", in any case, cannot be deleted; DeleteGroup makes the same test.
    enable("aHierarchyDelete", hasGroup && group.compare(QLatin1String("Other"), Qt::CaseInsensitive) != 0);
    // A layer has properties when its class has a dialog in the registry.
    enable("aLayerProperties", hasLayer && layer->EditorEnabled() && KvObjectEditors().Has(layer->ClassName()));
    enable("aLayerData", hasLayer && KvObjectEditors().Has(TekKvMapLayer::DataEditorKey()));
    enable("aLegend", hasLayer && dynamic_cast<TekKvMapLayerFreeformLayer *>(layer) && layer->ColorScaleEnabled());
    // What needs dialogs of later steps stays off, with its reason.
    Disable(QStringLiteral("aLayerProperties"), kvcap::MapLayerDialogs);
    Disable(QStringLiteral("aLayerData"), kvcap::MapLayerSourceDialog);
    Disable(QStringLiteral("aEditAttributesLayer"), kvcap::MapAttributeTables);
    Disable(QStringLiteral("aLegend"), kvcap::MapFreeformLayerLegends);
}

// The common last step of the commands. It frees all rows, so it must not be called from within an
// item's own signal; ListItemChanged delays the rebuild for that reason.
void TfKvMapEditorLayers::Changed()
{
    if (FKvMap->GIS())
        FKvMap->GIS()->Update();
    RefreshLists();
    emit LayersChanged();
}

// Any change to an item's data arrives here, not only a click on its check box. Comparing with
// Active lets through just a real change of visibility.
void TfKvMapEditorLayers::ListItemChanged(QTreeWidgetItem *AItem)
{
    if (FInitializing || !AItem || !FKvMap->GIS())
        return;
    if (TkvGisLayer *l = FKvMap->GIS()->Get(AItem->data(0, kLayerRole).toString())) {
        const bool on = AItem->checkState(0) == Qt::Checked;
        if (l->Active != on) {
            l->Active = on;
            // The lists are rebuilt once the item's own change has returned
            // (rebuilding them now would free the item being changed).
            FKvMap->GIS()->Update();
            // With this dialog as context, the call is dropped if the dialog is destroyed first.
            // The rebuild also brings the other list's check box into line.
            QTimer::singleShot(0, this, &TfKvMapEditorLayers::RefreshLists);
            emit LayersChanged();
        }
    }
}

void TfKvMapEditorLayers::showEvent(QShowEvent *AEvent)
{
    QDialog::showEvent(AEvent);
    // The captions are updated before RefreshLists because the rows copy them from the GIS layers.
    FKvMap->UpdateOnlineCaptions();
    FPages->setCurrentIndex(0);
    setWindowTitle(FOrigCaption + QStringLiteral(" (") + FKvMap->DisplayName() + u')');
    RefreshLists();
}

void TfKvMapEditorLayers::closeEvent(QCloseEvent *AEvent)
{
    // Undoes the caption update from showEvent before listeners are told, so that they read the
    // captions as they are after the reset.
    FKvMap->ResetOnlineCaptions();
    emit LayersChanged();
    QDialog::closeEvent(AEvent);
}

// A double click on either list also leads here; with no GIS layer selected nothing happens. Only
// an accepted dialog, or a handler that returns true, counts as a change.
void TfKvMapEditorLayers::LayerSymbology()
{
    TkvGisLayer *g = SelectedGisLayer();
    if (!g)
        return;
    bool changed = false;
    if (SymbologyHandler()) {
        changed = SymbologyHandler()(g);
    } else {
        TfKvGisLayerProperties dlg(g, this);
        changed = dlg.exec() == QDialog::Accepted;
    }
    if (changed) {
        // A caption set there is the layer's name.
        FKvMap->Layers()->UpdateDisplayNamesFromGIS();
        Changed();
    }
}

// Switches to the layer order page first, the one on which the command is enabled. A cancelled
// wizard leaves the map untouched.
void TfKvMapEditorLayers::AddLayer()
{
    FPages->setCurrentIndex(0);
    if (!ShowAddLayerWizard(this, FKvMap))
        return;
    // The first layer of a map shows the scene extent.
    if (FKvMap->Layers()->Count() == 1)
        FKvMap->ZoomToSceneExtent();
    FKvMap->UpdateDummyLayer();
    Changed();
}

// Asks first, and any answer but Yes keeps the layer. The layer pointer is not used again once
// DeleteLayer has been called.
void TfKvMapEditorLayers::RemoveLayer()
{
    TekKvMapLayer *layer = SelectedLayer();
    if (!layer)
        return;
    if (AskUser(QStringLiteral("Remove the layer: ") + layer->DisplayName(), TMsgDlgType::mtConfirmation,
                {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
        != TModalResult::mrYes)
        return;
    try {
        FKvMap->DeleteLayer(layer);
    } catch (const std::exception &e) {
        KvMapLog(QStringLiteral("Layer manager: removing a layer failed: ") + QString::fromUtf8(e.what()));
    }
    // Also runs after a failure, so that the lists show whatever the map really holds then.
    Changed();
}

// ADelta is 1 for up and -1 for down as seen on screen. The layer page changes the drawing order;
// the groups page changes only the order of names within the group.
void TfKvMapEditorLayers::MoveLayer(int ADelta)
{
    TkvGisLayer *g = SelectedGisLayer();
    TkvGisViewer *gis = FKvMap->GIS();
    if (!g || !SelectedLayer() || !gis)
        return;
    if (FPages->currentIndex() == 0) {
        const int from = gis->IndexOf(g);
        if (from < 0)
            return;
        // Higher index means higher row, so the delta is added: from index 1 of 3, up gives 2. At
        // the top, 2 + 1 is clamped back to 2 and the layer stays put. The range is valid because
        // from >= 0 means there is at least one item.
        const int to = std::clamp(from + ADelta, 0, gis->ItemCount() - 1);
        gis->Move(from, to);
        // The viewer is reordered first, and the map's own layer list then takes its order from
        // it.
        FKvMap->Layers()->UpdateLayerOrderFromGIS();
    } else {
        // Up is towards the group's first place.
        TkvGisHierarchyGroup *group = gis->FindGroup(FKvMap->Hierarchy_GetGroup(g));
        if (!group)
            return;
        const int from = group->Layers.indexOf(g->Name);
        if (from < 0)
            return;
        // The delta is subtracted here because index 0 is the first row: from index 2, up gives 1,
        // and from index 0 it is clamped to 0.
        const int to = std::clamp(from - ADelta, 0, int(group->Layers.size()) - 1);
        group->Layers.move(from, to);
    }
    Changed();
}

void TfKvMapEditorLayers::RefreshLayer()
{
    if (TekKvMapLayer *layer = SelectedLayer()) {
        layer->RefreshData();
        Changed();
    }
}

void TfKvMapEditorLayers::LayerProperties()
{
    TekKvMapLayer *layer = SelectedLayer();
    if (!layer || !layer->EditorEnabled())
        return;
    layer->ShowEditor();
    // Runs as soon as ShowEditor returns, whether or not anything was edited.
    Changed();
}

void TfKvMapEditorLayers::LayerData()
{
    TekKvMapLayer *layer = SelectedLayer();
    if (!layer)
        return;
    layer->ShowDataEditor();
    // The new source data may call for other captions, so they are reset and built again before
    // Changed copies them into the rows.
    FKvMap->ResetOnlineCaptions();
    FKvMap->UpdateOnlineCaptions();
    if (TekKalvoraGlobal *g = KalvoraGlobal(); g && g->KalvoraManager())
        g->KalvoraManager()->RefreshTree();
    Changed();
}

void TfKvMapEditorLayers::ShowLegend()
{
    TekKvMapLayer *layer = SelectedLayer();
    // Casting a null layer gives null, so this first test also covers an empty selection before
    // layer is used.
    if (!dynamic_cast<TekKvMapLayerFreeformLayer *>(layer) || !layer->ColorScaleEnabled() || !layer->ColorScale())
        return;
    // A layer has one legend window at a time: a second request brings the existing one to the
    // front instead of opening another.
    if (auto *shown = qobject_cast<QWidget *>(layer->LegendWindow())) {
        shown->show();
        shown->raise();
        return;
    }
    // Has no parent, so it stays open when this dialog is closed and deleted. For the same reason
    // the callback below captures the layer and not this dialog.
    auto *legend = new TfColorScaleLegend(nullptr);
    legend->SetColorScale(layer->ColorScale());
    legend->setWindowTitle(layer->DisplayName());
    legend->SetOnBeforeClose([layer](QObject *) { layer->OnBeforeLegendClose(); });
    layer->SetLegendWindow(legend);
    legend->show();
}

void TfKvMapEditorLayers::RenameLayer()
{
    TekKvMapLayer *layer = SelectedLayer();
    if (!layer)
        return;
    QString name = layer->DisplayName();
    if (!InputBox(this, QStringLiteral("Rename Layer"), QStringLiteral("Layer Name"), name))
        return;
    layer->SetDisplayName(name);
    // The caption is what the rows show, so it is brought up to date before Changed rebuilds them.
    FKvMap->UpdateOnlineCaptions();
    Changed();
}

void TfKvMapEditorLayers::ExportLayer()
{
    TkvGisLayer *g = SelectedGisLayer();
    if (!g || !g->IsVector())
        return;
    // The cast is unchecked at run time and relies on the IsVector test above.
    auto *source = static_cast<TkvGisLayerVector *>(g);
    TFileNameQuestion q;
    q.Save = true;
    q.Title = QStringLiteral("Export Vector Layer");
    q.NameFilters = {QStringLiteral("ESRI Shape File (*.shp)"), QStringLiteral("MapInfo Tab File (*.tab)")};
    q.DefaultSuffix = QStringLiteral("shp");
    q.Owner = this;
    if (!AskFileName(q) || q.FileName.isEmpty())
        return;
    // The format follows the name: a TAB set for .tab, a shape file otherwise.
    if (QFileInfo(q.FileName).suffix().compare(QLatin1String("tab"), Qt::CaseInsensitive) != 0
        && QFileInfo(q.FileName).suffix().compare(QLatin1String("shp"), Qt::CaseInsensitive) != 0)
        q.FileName += QStringLiteral(".shp");
    try {
        // The selected shapes when there are any, else all.
        TkvGisLayerVector selected;
        // The structure is taken over before any shape is copied, so that the copies go into a
        // layer laid out like the source.
        selected.ImportStructure(*source);
        for (int i = 0; i < source->ShapeCount(); ++i)
            if (const TkvGisShape *s = source->Shape(i); s->IsSelected && !s->IsDeleted)
                selected.AddShapeCopy(*s, source);
        // With 10 shapes, 3 of them selected and 1 of those deleted, 2 are exported. When no
        // selected shape is left to copy, the count is 0 and the whole source layer is exported.
        const TkvGisLayerVector &out = selected.ShapeCount() > 0 ? selected : *source;
        // The EPSG code is the map viewer's, or 0 without a viewer. A failure throws past the
        // success message to the handler below, which logs it and tells the user.
        out.SaveShapeFile(q.FileName, nullptr, FKvMap->GIS() ? FKvMap->GIS()->Epsg() : 0);
        AskUser(QStringLiteral("Export complete: ") + q.FileName, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
    } catch (const std::exception &e) {
        KvMapLog(QStringLiteral("Layer manager: export to %1 failed: %2").arg(q.FileName, QString::fromUtf8(e.what())));
        AskUser(QString::fromUtf8(e.what()), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
}

// Asks until the name is usable or the user cancels. The name lives outside the loop, so a
// rejected entry is offered again for correction. An installed input handler must at some point
// return false or a new, non-blank name, or the loop does not end.
void TfKvMapEditorLayers::AddGroup()
{
    TkvGisViewer *gis = FKvMap->GIS();
    if (!gis)
        return;
    QString name;
    for (;;) {
        if (!InputBox(this, QStringLiteral("New Hierarchy Group"), QStringLiteral("Group name:"), name))
            return;
        if (name.trimmed().isEmpty())
            continue;
        if (gis->FindGroup(name)) {
            if (AskUser(QStringLiteral("Group name already in use!"), TMsgDlgType::mtInformation,
                        {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel})
                == TModalResult::mrOk)
                continue;
            return;
        }
        break;
    }
    // The group starts without layers and goes to the end of the list, so it appears as the last
    // group unless the rebuild adds others.
    gis->Groups.push_back({name, false, {}});
    Changed();
}

void TfKvMapEditorLayers::DeleteGroup()
{
    TkvGisViewer *gis = FKvMap->GIS();
    const QString name = SelectedGroup();
    // Repeats the conditions of UpdateActions, so a call that does not come through the enabled
    // action cannot delete "Other" or act on a layer row.
    if (!gis || name.isEmpty() || SelectedGisLayer() || name.compare(QLatin1String("Other"), Qt::CaseInsensitive) == 0)
        return;
    if (AskUser(QStringLiteral("Delete group: ") + name, TMsgDlgType::mtConfirmation,
                {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
        != TModalResult::mrYes)
        return;
    // Removes the group entry only; its layers stay in the viewer. The call below then lets the
    // map regroup them before the lists are rebuilt.
    std::erase_if(gis->Groups, [&](const TkvGisHierarchyGroup &g) { return g.Name == name; });
    FKvMap->Hierarchy_AddOtherLayers();
    Changed();
}
