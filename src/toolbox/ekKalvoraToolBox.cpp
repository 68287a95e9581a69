/*
 * Runs the toolbox main window: a checkable list of grids, text files, probe logs, well databases
 * and project objects beside a map and a details pane. AddFile and AddKvObject sort new items into
 * categories, RefreshItemList turns the categories into rows, and UpdateActions reads the selected
 * rows back into FSelectedItems, the counts and the command states. AddFile and AddKvObject leave
 * the list alone, so callers follow them with RefreshItemList and then UpdateActions, in that
 * order. Tools work on FSelectedItems and report written files through FileSaved, which adds them
 * as items again. FRebuilding mutes the list's signals while code changes rows, and
 * FRefreshBlocked puts off the rebuild while a tool writes many files.
 */
#include "ekKalvoraToolBox.h"

#include "ekKalvoraToolBoxGridMath.h"
#include "ekToolboxToolDialogs.h"
#include "ekTatukDialogs.h"
#include "ekToolboxCSVEditor.h"

#include "kvAbout.h"
#include "kvSelectObjects.h"
#include "kvSource.h"
#include "kvSourceManagerEditor.h"

#include "kvCapabilities.h"
#include "kvGisViewerWnd.h"
#include "kvKalvora.h"
#include "kvInterpolation.h"
#include "kvKalvoraGlobal.h"
#include "kvObject.h"
#include "kvObjectEditors.h"
#include "kvUserQuestion.h"
#include "kvWaitCursor.h"
#include "qmColorScale.h"
#include "qmColorScaleEditor.h"
#include "qmGrid.h"
#include "qmRegistry.h"
#include "qmSymbols.h"
#include "qmSymbolsEditor.h"
#include "qmTatukUtils.h"
#include "qmUtils.h"
#include "qmWidgetUtils.h"

#include <QAction>
#include <QRegularExpression>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Data role under which a row keeps the pointer to its item. Category headers carry no such data,
// which is how RowItem tells them from items.
constexpr int kItemRole = Qt::UserRole + 1;

// Decides which item class AddFile creates and which categories UnloadGrids and AddKvObject look
// at.
enum class TCategoryKind { Grid2D, Grid3D, GridTatuk, CSV, Region, Profile, INF, NFO, Jupiter };

} // namespace

// Builds the tooltip of a command that is disabled for want of a selection. It spells out the
// difference between a highlighted and a checked row because the commands go by the highlight
// alone.
QString TfKalvoraToolBox::SelectionTip(const QString &AWhat)
{
    return AWhat + QStringLiteral(" (highlight the rows in the list; a row's check only shows its layer on the map)");
}

// One group of the list: its header text, the lower-case suffixes it accepts and its items. An
// empty group gets no header row in the list.
struct TfKalvoraToolBox::Category
{
    TCategoryKind Kind;
    QString Header;
    QStringList Extensions;
    std::unique_ptr<TekToolboxItems> Items = std::make_unique<TekToolboxItems>(true);
    // When true, adding a file that is already listed hands back its item and sets it up again.
    // When false, AddFile returns null for such a file unless its caller asks for the existing
    // item.
    bool ReturnExistingAlways = false;
};

// The widgets come first because CreateActions hangs the context menu on FListBox, and FGIS is
// made from the map pane's viewer. The list's signals are connected after that, and the
// application-wide event filter is installed last, when the window is complete.
TfKalvoraToolBox::TfKalvoraToolBox(QWidget *AParent)
    : QMainWindow(AParent),
      FSelectedItems(std::make_unique<TekToolboxItems>(false)),
      FKvObjects(std::make_unique<TekKvObjects>(true)),
      FSourceManager(std::make_shared<TekKalvoraSourceManager>()),
      FColorScale(std::make_unique<TqmColorScale>()),
      FSymbols(std::make_unique<TqmSymbols>())
{
    setWindowTitle(QStringLiteral("Kalvora3D Toolbox"));
    setObjectName(QStringLiteral("fKalvoraToolBox"));
    SetHelpContext(this, 10308);
    // The braces fill only the first three members; Items and ReturnExistingAlways take their
    // defaults from the struct. The category is moved in because its unique_ptr can't be copied.
    const auto add = [this](TCategoryKind k, const char *h, QStringList ext, bool always) {
        Category c{k, QString::fromLatin1(h), std::move(ext)};
        c.ReturnExistingAlways = always;
        FCategories.push_back(std::move(c));
    };
    // The order of these calls is the order of the groups in the list. AddFile takes the first
    // category that has the suffix, so a suffix should stand in one category only, and in lower
    // case.
    add(TCategoryKind::Grid2D, "2D Grid Files", {"grd", "asc"}, false);
    add(TCategoryKind::Grid3D, "3D Grid Files", {"grd3"}, false);
    add(TCategoryKind::GridTatuk, "Misc Grid Files", {"ddf", "dem", "adf"}, false);
    add(TCategoryKind::CSV, "Text Files (*.csv, *.txt)", {"csv", "txt"}, true);
    // Regions and profiles have no suffixes, so AddFile never picks them; AddKvObject fills them
    // from project objects.
    add(TCategoryKind::Region, "Regions", {}, false);
    add(TCategoryKind::Profile, "Profiles", {}, false);
    add(TCategoryKind::INF, "GeoProbe INF", {"inf"}, true);
    add(TCategoryKind::NFO, "GeoProbe NFO", {"nfo"}, true);
    add(TCategoryKind::Jupiter, "Jupiter Well Database", {"mdb", "accdb", "fdb"}, false);

    FSplitter = new QSplitter(Qt::Horizontal, this);
    FListBox = new QListWidget(FSplitter);
    FListBox->setObjectName(QStringLiteral("lbItems"));
    FListBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The list shows its own actions as the context menu; CreateActions adds them in the wanted
    // order.
    FListBox->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *right = new QWidget(FSplitter);
    auto *rl = new QVBoxLayout(right);
    FMapPane = new TkvGisViewerWnd(right);
    FMapPane->setObjectName(QStringLiteral("GIS"));
    FMapPane->setMinimumHeight(120);
    FMapPane->SetShowScale(true);
    // A wheel step down zooms in by 1.05, a step up out by 0.95.
    FMapPane->SetWheelZoomFactors(0.95, 1.05);
    // Both overlays are painted over the finished map and aren't layers, so a change of selection
    // needs just a repaint of the pane. The hook captures this window, and the destructor clears
    // it.
    FMapPane->OnAfterPaint = [this](QPainter &APainter) {
        DrawDigitizedPoints(APainter);
        DrawSelectedGridExtents(APainter);
    };
    // Items keep a plain pointer to this viewer, so it has to outlive them; the destructor clears
    // the categories before it resets FGIS.
    FGIS = std::make_unique<TGIS_Viewer>(FMapPane->Viewer());
    FDetails = new QPlainTextEdit(right);
    FDetails->setReadOnly(true);
    FDetails->setObjectName(QStringLiteral("memoDetails"));
    rl->addWidget(FMapPane, 3);
    rl->addWidget(FDetails, 1);
    FSplitter->addWidget(FListBox);
    FSplitter->addWidget(right);
    setCentralWidget(FSplitter);
    resize(900, 600);
    int left = 200;
    // The stored form values are read after resize so that they take the place of the 900 by 600
    // default. The left panel is kept at 100 or more: a stored width of 40 becomes 100. Without a
    // registry it stays at 200.
    if (TqmRegistry *reg = ProgramRegistry()) {
        reg->GetValue(TqmRegistry::GetFormKeyName(this), this);
        left = std::max(100, reg->GetValue(this, QStringLiteral("LeftPanelWidth"), 200));
    }
    FSplitter->setSizes({left, 600});
    statusBar();

    CreateActions();
    InitHelpIds(QCoreApplication::applicationDirPath());
    InstallHelpKey(this, [this](int AHelpContext) { ApplicationHelp(AHelpContext); });
    connect(FListBox, &QListWidget::itemSelectionChanged, this, [this] {
        // RefreshItemList clears and reselects rows one at a time. Without this test each step
        // would recompute the commands from a half-built list.
        if (FRebuilding)
            return;
        UpdateActions();
        // The frames of the selected grids follow the selection.
        FMapPane->update();
    });
    // Qt sends itemChanged for any change of a row's data, a new tooltip included, not just for
    // its check box. The handler therefore compares the check state with the layer's state before
    // it touches the layer.
    connect(FListBox, &QListWidget::itemChanged, this, [this](QListWidgetItem *row) {
        if (FRebuilding)
            return;
        // A header row has no item and is passed over.
        if (TekToolboxItem *i = RowItem(FListBox->row(row))) {
            const bool checked = row->checkState() == Qt::Checked;
            if (checked != i->GISLayerVisible())
                i->SetGISLayerVisible(checked);
            UpdateActions();
        }
    });
    // Works on FSelectedItem, which is null while no item is selected, hence the test before the
    // editor is asked for.
    connect(FListBox, &QListWidget::itemDoubleClicked, this, [this] {
        if (FSelectedItem && FSelectedItem->EditorEnabled())
            FSelectedItem->ShowEditor();
    });
    // The modal editor of the text file items (in the editor registry, by the
    // item's class name); it returns once closed.
    KvObjectEditors().RegisterPartOf<TekToolboxItemCSV>(
        QStringLiteral("TekToolboxItemCSV"), [this](TekToolboxItemCSV *ACsv, const TekKvApplyEvent &) -> QObject * {
            TfToolboxCSVEditor editor(this);
            editor.ToolboxItemCSV = ACsv;
            editor.exec();
            // The editor can change what the item's description says, so the row's tooltip is set
            // anew. The index is checked first because the item may have no row in the list.
            if (FListBox && ACsv->ListBoxIndex() >= 0 && ACsv->ListBoxIndex() < FListBox->count())
                FListBox->item(ACsv->ListBoxIndex())->setToolTip(ACsv->Description());
            // The editor lived on the stack and has already closed, so there is no open editor to
            // hand back.
            return nullptr;
        });
    InstallProbeForms();
    InstallInterpolationLaunch();
    CreateMapActions();
    // The filter sits on the application, not on single dialogs, so that it sees each dialog this
    // window opens without their having to register.
    qApp->installEventFilter(this);
}

// Sees the events of the whole application, so the cheap test of the event type comes first. It
// acts on top-level dialogs whose parent is this window, and passes the event on in each case, so
// nothing is swallowed.
bool TfKalvoraToolBox::eventFilter(QObject *AObject, QEvent *AEvent)
{
    if (AEvent->type() == QEvent::Show && AObject->isWidgetType()) {
        auto *dialog = qobject_cast<QDialog *>(AObject);
        if (dialog && dialog->isWindow() && dialog->parentWidget() == this)
            KeepDialogInsideScreen(dialog);
    }
    return QMainWindow::eventFilter(AObject, AEvent);
}

// Callbacks that capture this window are taken back first: the event filter, the text file editor
// (registered again with an empty function) and the paint hook. Then the selection list is emptied
// before the categories whose items it points to, and the viewer goes last because the items refer
// to it.
TfKalvoraToolBox::~TfKalvoraToolBox()
{
    qApp->removeEventFilter(this);
    KvObjectEditors().RegisterPartOf<TekToolboxItemCSV>(QStringLiteral("TekToolboxItemCSV"), {});
    UninstallProbeForms();
    UninstallInterpolationLaunch();
    FMapPane->OnAfterPaint = nullptr;
    FSelectedItems->Clear();
    for (Category &c : FCategories)
        c.Items->Clear();
    FGIS.reset();
}

// Saves the form values and the splitter position under the keys the constructor reads, so the two
// places have to change together. Setting FClosed is what ends the loop in ShowModal.
void TfKalvoraToolBox::closeEvent(QCloseEvent *AEvent)
{
    if (TqmRegistry *reg = ProgramRegistry()) {
        reg->SetValue(TqmRegistry::GetFormKeyName(this), this);
        reg->SetValue(this, QStringLiteral("LeftPanelWidth"), FSplitter->sizes().value(0, 200));
    }
    FClosed = true;
    AEvent->accept();
}

// Context 10308 is the one the window sets for itself, so it serves as the fallback for contexts
// that have no address.
QString TfKalvoraToolBox::HelpURL(int AHelpContext) const
{
    return FHelpIds.AddressOr(AHelpContext, 10308);
}

void TfKalvoraToolBox::InitHelpIds(const QString &AFolder)
{
    FHelpIds.Load(AFolder);
}

void TfKalvoraToolBox::ApplicationHelp(int AHelpContext)
{
    OpenHelpAddress(HelpURL(AHelpContext));
}

// Finds an action by its object name among the window's children and gives null for an unknown
// name. The names are thus keys: the tool table, the bindings, the context menu and UpdateActions
// all use the same strings, and a renamed action has to be renamed in each of them.
QAction *TfKalvoraToolBox::Action(const QString &AName) const
{
    return findChild<QAction *>(AName);
}

// First makes an action for each menu entry and declares each tool as a capability, then provides
// the tools that exist and connects them. The later loops find their actions by name, so the table
// of tools has to be worked through before them. The list's context menu reuses the same actions,
// which keeps one enabled state for menu bar, context menu and toolbar.
void TfKalvoraToolBox::CreateActions()
{
    // The object name set here is what Action() searches for, and the window as parent is what
    // lets findChild reach the action.
    auto make = [this](QMenu *menu, const char *name, const char *caption, const char *hint = nullptr) {
        auto *a = new QAction(QString::fromLatin1(caption), this);
        a->setObjectName(QString::fromLatin1(name));
        if (hint) {
            a->setToolTip(QString::fromLatin1(hint));
            a->setStatusTip(QString::fromLatin1(hint));
        }
        if (menu)
            menu->addAction(a);
        return a;
    };
    QMenu *file = menuBar()->addMenu(QStringLiteral("File"));
    QAction *addFiles = make(file, "aFileAddFiles", "Add Files...", "Add files");
    file->addSeparator();
    QAction *addSource = make(file, "aFileAddSource", "Add Files From Source Manager...",
                              "Add files used in the current Kalvora3D project");
    file->addSeparator();
    QAction *addRegions = make(file, "aFileAddObjectRegions", "Add Region Objects...",
                               "Add region objects from current Kalvora3D project");
    QAction *addProfiles = make(file, "aFileAddObjectProfiles", "Add Profile Objects...",
                                "Add profile objects from current Kalvora3D project");
    file->addSeparator();
    QAction *remove = make(file, "aFileRemove", "Remove Selected Items", "Remove selected items from list");
    file->addSeparator();
    QAction *general = make(file, "aFileGeneralSettings", "General Settings...");
    file->addSeparator();
    QAction *exitA = make(file, "aFileExit", "Exit");
    connect(addFiles, &QAction::triggered, this, &TfKalvoraToolBox::AddFilesDialog);
    connect(addSource, &QAction::triggered, this, &TfKalvoraToolBox::AddSourcesDialog);
    connect(addRegions, &QAction::triggered, this, [this] { AddObjectsDialog(true); });
    connect(addProfiles, &QAction::triggered, this, [this] { AddObjectsDialog(false); });
    connect(remove, &QAction::triggered, this, &TfKalvoraToolBox::RemoveSelectedItems);
    connect(general, &QAction::triggered, this, [] {
        if (TekKalvoraGlobal *g = KalvoraGlobal())
            g->ShowEditor();
    });
    connect(exitA, &QAction::triggered, this, &QWidget::close);

    QMenu *ops = menuBar()->addMenu(QStringLiteral("Operations"));
    ops->setToolTipsVisible(true);
    // Pairs of action name and caption in menu order. A row of two null pointers stands for a
    // separator.
    const char *tools[][2] = {
        {"aGridExportType", "Convert Grid Value Type..."},
        {"aGridStack2Dto3D", "Stack Multiple 2D Grids in 3D Grid..."},
        {"aGridStack3Dto2D", "Unstack Single 3D Grid to Multiple 2D Grids..."},
        {"aGridValueOperations", "Grid Value Operations..."},
        {"aGridBlankGeometry", "Blank Grids Using Geometry..."},
        {"aGridBlankGrid", "Blank Grid Using Grid..."},
        {"aGridMath", "Grid Math..."},
        {"aGridConsistency", "Grid Order Consistency Check..."},
        {"aGridDifference", "Adjust Grid Difference..."},
        {"aGridResample", "Resample and Mosaic Grids..."},
        {"aGridReproject", "Reproject Grid..."},
        {"aGridIsoline", "Create Isoline..."},
        {nullptr, nullptr},
        {"aFileUtilSimplifyPolyLine", "Simplify Polyline..."},
        {nullptr, nullptr},
        {"aExport", "Export..."},
        {"aExportGrids", "Export Multiple Grids..."},
        {nullptr, nullptr},
        {"aImportCSVToGrid", "Import Text Files To Grids..."},
        {"aImportINFToGerda", "Import GeoProbe Data to GERDA/Jupiter (*.inf)..."},
        {"aImportNFOToGerda", "Import GeoProbe Data to GERDA/Jupiter (*.nfo)..."},
        {nullptr, nullptr},
        {"aItemInterpolate", "Interpolate..."},
        {nullptr, nullptr},
        {"aCalcWellQuality", "Calculate Well Quality..."},
    };
    for (const auto &t : tools) {
        if (!t[0]) {
            ops->addSeparator();
            continue;
        }
        QAction *a = make(ops, t[0], t[1]);
        // Each tool is a capability of its own, built when its library installs it.
        const QString need = QStringLiteral("ToolboxTool:") + QString::fromLatin1(t[0]);
        // The caption loses its trailing dots for the message: "Grid Math..." is declared as the
        // toolbox's "Grid Math" tool.
        KvCapabilities().Declare(
            need, QStringLiteral("the toolbox's \"%1\" tool")
                      .arg(QString::fromLatin1(t[1]).remove(QRegularExpression(QStringLiteral("\\.+$")))));
        // Ties the command to its capability. UpdateActions applies this binding again after each
        // change of the enabled state.
        KvBindCommand(a, {need});
    }
    // Exporting several grids and importing NFO logs are commands of the
    // item list's menu only.
    for (const char *name : {"aExportGrids", "aImportNFOToGerda"})
        ops->removeAction(Action(QString::fromLatin1(name)));
    // The two-grid tools built so far.
    for (const char *tool : {"aGridMath", "aGridDifference"}) {
        // Provided first and bound again afterwards, so that the binding is made with the
        // capability present.
        KvCapabilities().Provide(QStringLiteral("ToolboxTool:") + QString::fromLatin1(tool));
        KvBindCommand(Action(QString::fromLatin1(tool)), {QStringLiteral("ToolboxTool:") + QString::fromLatin1(tool)});
    }
    connect(Action(QStringLiteral("aGridMath")), &QAction::triggered, this, [this] { RunTwoGridTool(true); });
    connect(Action(QStringLiteral("aGridDifference")), &QAction::triggered, this, [this] { RunTwoGridTool(false); });
    // The tools of the tool library, each launched on the selected items.
    for (const TekToolboxToolEntry &tool : ToolboxToolEntries()) {
        const QString name = QString::fromLatin1(tool.ActionName);
        KvCapabilities().Provide(QStringLiteral("ToolboxTool:") + name);
        KvBindCommand(Action(name), {QStringLiteral("ToolboxTool:") + name});
        // The lambda keeps a reference to the table entry, not a copy, so the entries have to stay
        // in place for as long as the action can be triggered.
        connect(Action(name), &QAction::triggered, this, [this, &tool] {
            TekToolboxToolContext context;
            // The tool receives the live selection list. FileSaved rebuilds that list through
            // UpdateActions unless the refresh is blocked, so a tool shouldn't count on its
            // contents staying untouched across a save.
            context.Selected = FSelectedItems.get();
            context.Owner = this;
            context.OnFileSaved = [this](TekToolboxItem *AItem, const QString &AFile) { FileSaved(AItem, AFile); };
            context.OnFileHide = [this](TekToolboxItem *AItem, const QString &AFile) { FileHide(AItem, AFile); };
            // The temporary layer only carries the current EPSG code into the selection dialog;
            // the dialog's result is returned.
            context.SelectCS = [](int ACurrent, QWidget *AOwner) {
                TkvGisLayerPixel layer;
                layer.Epsg = ACurrent;
                return Tatuk_SelectCS_Layer(&layer, false, AOwner);
            };
            // Tools that write many files list them while they run and rebuild
            // the list once afterwards, instead of drawing a layer for each.
            const QByteArray id(tool.ActionName);
            const bool blocked = id == "aGridStack3Dto2D" || id == "aGridReproject" || id == "aFileUtilSimplifyPolyLine"
                                 || id == "aImportCSVToGrid";
            // Says whether grid data is unloaded once the tool is done. The two flags are
            // independent: aGridStack3Dto2D is blocked and unloads, aGridReproject is blocked and
            // doesn't unload, aGridIsoline does neither, and aGridResample unloads without
            // blocking.
            const bool unload = id != "aGridReproject" && id != "aFileUtilSimplifyPolyLine" && id != "aImportCSVToGrid"
                                && id != "aGridIsoline";
            {
                // Lowers the flag in its destructor, so an exception from the tool can't leave the
                // list blocked for good. With Active false it leaves the flag alone.
                struct TRefreshBlock
                {
                    TfKalvoraToolBox *W;
                    bool Active;
                    ~TRefreshBlock()
                    {
                        if (Active)
                            W->FRefreshBlocked = false;
                    }
                } block{this, blocked};
                // While this is set, FileSaved still adds the items but neither rebuilds the list
                // nor shows the new layer.
                if (blocked)
                    FRefreshBlocked = true;
                tool.Launch(context);
            }
            // The items added during the run get their rows here. The block's scope has ended, so
            // later saves refresh the list as usual again.
            if (blocked)
                RefreshItemList();
            if (unload)
                UnloadGrids();
            UpdateActions();
        });
    }
    // Exporting probe logs works without the tools.
    QAction *exportA = Action(QStringLiteral("aExport"));
    // Binding to an empty list drops the need for a tool capability that the loop above gave this
    // command. It therefore has to come after that loop.
    KvBindCommand(exportA, {});
    connect(exportA, &QAction::triggered, this, [this] {
        // A single selected grid has its own export dialog. The cell data loaded for it is let go
        // afterwards.
        if (FSelectedItems->Count() == 1 && dynamic_cast<TekToolboxItemGrid *>(FSelectedItem)) {
            FSelectedItem->ExportDialog();
            UnloadGrids();
            return;
        }
        // The INF logs, then the NFO logs: one alone into its own file, several into one file.
        for (const bool nfo : {false, true}) {
            // Collects the logs of the current kind. The cast tells whether a probe item is NFO,
            // and comparing that with the loop's flag splits INF from NFO. With three INF logs
            // selected the first pass exports them into one file and the second finds nothing.
            std::vector<const TekToolboxItemProbe *> logs;
            for (int i = 0; i < FSelectedItems->Count(); ++i)
                if (auto *p = dynamic_cast<TekToolboxItemProbe *>(FSelectedItems->Items(i));
                    p && (dynamic_cast<TekToolboxItemNFO *>(p) != nullptr) == nfo)
                    logs.push_back(p);
            if (logs.empty())
                continue;
            // Several logs share one file and so have to share one set of columns. One log alone
            // needs no such check.
            if (logs.size() > 1 && !ProbeLogsHaveSameColumns(logs)) {
                AskUser(QStringLiteral("All exported files must contain the same data columns when exporting to a "
                                       "single file!\n\n"),
                        TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
                // Skips just this kind; the loop still goes on to the other one.
                continue;
            }
            // A single log with a borehole number proposes that number as the file name; otherwise
            // the name field starts empty.
            QString name = QFileDialog::getSaveFileName(this, QStringLiteral("Export"),
                                                        logs.size() == 1 && !logs[0]->BoreHoleNo.isEmpty()
                                                            ? logs[0]->BoreHoleNo + QStringLiteral(".csv")
                                                            : QString(),
                                                        QStringLiteral("CSV File (*.csv)"));
            if (name.isEmpty())
                continue;
            // Adds the suffix only when there is none: "log" becomes "log.csv", while "log.txt" is
            // kept as typed.
            if (QFileInfo(name).suffix().isEmpty())
                name += QStringLiteral(".csv");
            QString error;
            // On failure the message comes from the exporter. Completion is reported only when the
            // file is really there.
            if (!ExportProbeLogsCSV(logs, name, error))
                AskUser(error, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
            else if (QFileInfo::exists(name))
                AskUser(QStringLiteral("Export complete: ") + name, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        }
    });

    // This menu isn't put in the menu bar. It groups the item commands, which reach the user
    // through the context menu of the list.
    QMenu *items = new QMenu(this);
    QAction *props = make(items, "aItemProperties", "Properties...");
    // Grids, text files and probe logs have their editors; misc grids, regions, profiles and well databases none.
    props->setToolTip(QStringLiteral("This kind of item has no editor"));
    QAction *text = make(items, "aItemTextEditor", "Open in Text Editor...");
    QAction *show = make(items, "aItemShowSelected", "Show Map Layers");
    QAction *hide = make(items, "aItemHideSelected", "Hide Map Layers");
    QAction *cs = make(items, "aItemColorScale", "Color Scale...");
    QAction *lcs = make(items, "aItemLoadColorScale", "Load Color Scale...");
    QAction *sy = make(items, "aItemSymbols", "Symbols...");
    QAction *lsy = make(items, "aItemLoadSymbols", "Load Symbols...");
    connect(props, &QAction::triggered, this, [this] {
        if (FSelectedItem)
            FSelectedItem->ShowEditor();
    });
    connect(text, &QAction::triggered, this, [this] {
        if (FSelectedItem)
            FSelectedItem->ViewFile();
    });
    connect(show, &QAction::triggered, this, [this] { ShowSelectedLayers(true); });
    connect(hide, &QAction::triggered, this, [this] { ShowSelectedLayers(false); });
    // Falls back to the current folder when there is no registry or no stored value. The color
    // scale and symbol editors share this helper but use separate value names.
    const auto lastDir = [](const QString &AValue) {
        TqmRegistry *reg = ProgramRegistry();
        return reg ? reg->GetValue(TekKalvoraGlobal::GeneralSettingsKey(), AValue, QDir::currentPath())
                   : QDir::currentPath();
    };
    // An empty folder isn't stored, so an editor that has no folder to report keeps the one
    // remembered before.
    const auto storeDir = [](const QString &AValue, const QString &ADir) {
        if (TqmRegistry *reg = ProgramRegistry(); reg && !ADir.isEmpty())
            reg->SetValue(TekKalvoraGlobal::GeneralSettingsKey(), AValue, ADir);
    };
    // Edits the color scale of the one selected grid. Each Apply recolors its layer at once, while
    // the editor is still open.
    connect(cs, &QAction::triggered, this, [this, lastDir, storeDir] {
        auto *g = dynamic_cast<TekToolboxItemGrid *>(FSelectedItem);
        if (!g)
            return;
        TfColorScaleEditor editor(this);
        editor.SetColorScale(g->ColorScale());
        // The value range comes from the grid itself, so it is set only when the item has a grid.
        if (g->Grid()) {
            editor.SetMinValue(g->Grid()->MinValue());
            editor.SetMaxValue(g->Grid()->MaxValue());
        }
        editor.SetLastDir(lastDir(QStringLiteral("LastDirColorScale")));
        // Capturing the item is sound because the editor runs modally and is destroyed at the end
        // of this handler.
        editor.SetOnApply([this, g](QObject *) {
            RecolorGridLayer(g);
            FMapPane->update();
        });
        editor.exec();
        storeDir(QStringLiteral("LastDirColorScale"), editor.LastDir());
    });
    // Edits the window's own FColorScale, not that of any grid. Applying copies it to each
    // selected grid of continuous values through ItemsColorScaleApply.
    connect(lcs, &QAction::triggered, this, [this, lastDir, storeDir] {
        TfColorScaleEditor editor(this);
        editor.SetColorScale(FColorScale.get());
        editor.SetLastDir(lastDir(QStringLiteral("LastDirColorScale")));
        editor.SetOnApply([this](QObject *) { ItemsColorScaleApply(); });
        editor.exec();
        storeDir(QStringLiteral("LastDirColorScale"), editor.LastDir());
    });
    // The counterpart of the color scale command for grids of discrete values, which are drawn
    // with symbols.
    connect(sy, &QAction::triggered, this, [this, lastDir, storeDir] {
        auto *g = dynamic_cast<TekToolboxItemGrid *>(FSelectedItem);
        if (!g)
            return;
        TfSymbolsEditor editor(this);
        editor.SetSymbols(g->Symbols());
        editor.SetLastDir(lastDir(QStringLiteral("LastDirSymbols")));
        editor.SetOnApply([this, g](QObject *) {
            RecolorGridLayer(g);
            FMapPane->update();
        });
        editor.exec();
        storeDir(QStringLiteral("LastDirSymbols"), editor.LastDir());
    });
    // Edits the shared FSymbols; applying copies it to each selected discrete grid through
    // ItemsSymbolsApply.
    connect(lsy, &QAction::triggered, this, [this, lastDir, storeDir] {
        TfSymbolsEditor editor(this);
        editor.SetSymbols(FSymbols.get());
        editor.SetLastDir(lastDir(QStringLiteral("LastDirSymbols")));
        editor.SetOnApply([this](QObject *) { ItemsSymbolsApply(); });
        editor.exec();
        storeDir(QStringLiteral("LastDirSymbols"), editor.LastDir());
    });
    // The item pop-up menu: the file and item commands, then the tools on the selected items.
    const auto separator = [this] {
        // Each separator is a new action. A widget lists an action once, so adding the same
        // separator again would move it instead of repeating it.
        auto *s = new QAction(this);
        s->setSeparator(true);
        return s;
    };
    QList<QAction *> popup{addFiles, separator(), addSource, separator(), addRegions, addProfiles, separator(),
                           remove,   separator(), props,     text,        show,       hide,        separator(),
                           cs,       lcs,         sy,        lsy,         separator()};
    // Null marks a separator. Each name must belong to an action made above, because Action()
    // gives null for an unknown one and that null would go into the menu.
    for (const char *name : std::initializer_list<const char *>{"aGridExportType",
                                                                "aGridStack2Dto3D",
                                                                "aGridStack3Dto2D",
                                                                "aGridValueOperations",
                                                                "aGridBlankGeometry",
                                                                "aGridBlankGrid",
                                                                "aGridMath",
                                                                "aGridConsistency",
                                                                "aGridDifference",
                                                                "aGridResample",
                                                                "aGridReproject",
                                                                "aFileUtilSimplifyPolyLine",
                                                                "aGridIsoline",
                                                                nullptr,
                                                                "aExport",
                                                                "aExportGrids",
                                                                nullptr,
                                                                "aImportCSVToGrid",
                                                                "aImportINFToGerda",
                                                                "aImportNFOToGerda",
                                                                nullptr,
                                                                "aItemInterpolate"})
        popup << (name ? Action(QString::fromLatin1(name)) : separator());
    // The order of this list is the order of the context menu.
    FListBox->addActions(popup);

    QMenu *util = menuBar()->addMenu(QStringLiteral("Utilities"));
    QAction *ucs = make(util, "aUtilColorScaleEditor", "Color Scale Editor...");
    QAction *usy = make(util, "aUtilSymbolsEditor", "Symbol List Editor...");
    util->addSeparator();
    QAction *umm = make(util, "aUtilsMemoryMonitor", "Memory Monitor...");
    connect(umm, &QAction::triggered, this, &TfKalvoraToolBox::ShowMemoryMonitor);
    // Opens the editor by itself, with no tie to the selected items; the folder it starts in is
    // remembered under the same value as in the item commands.
    connect(ucs, &QAction::triggered, this, [] {
        ShowStandAloneColorScaleEditor(ProgramRegistry(), TekKalvoraGlobal::GeneralSettingsKey(),
                                       QStringLiteral("LastDirColorScale"));
    });
    connect(usy, &QAction::triggered, this, [] {
        ShowStandAloneSymbolsEditor(ProgramRegistry(), TekKalvoraGlobal::GeneralSettingsKey(),
                                    QStringLiteral("LastDirSymbols"));
    });
    QMenu *help = menuBar()->addMenu(QStringLiteral("Help"));
    QAction *wiki = make(help, "aHelpContents", "Toolbox Wiki Help...");
    wiki->setShortcut(QKeySequence::HelpContents);
    connect(wiki, &QAction::triggered, this, [this] { ApplicationHelp(10308); });
    help->addSeparator();
    QAction *about = make(help, "aHelpAbout", "About Kalvora3D Toolbox...");
    connect(about, &QAction::triggered, this, [this] {
        TfKalvoraAbout dlg(this);
        dlg.exec();
    });

    QToolBar *tb = addToolBar(QStringLiteral("File"));
    tb->addActions({addFiles, addSource, addRegions, addProfiles, remove});
}

// Has to run before the window is used, and again when the project's sources or objects change,
// because the three "add from project" commands are enabled by the counts made here.
void TfKalvoraToolBox::PrepareShow()
{
    // The sources the Source Manager of "Add Files From Source Manager..." offers.
    using S = TekKvSourceSubType;
    // Counts the same four source subtypes that AddSourcesDialog offers. A subtype added in one
    // place belongs in the other too, or the command and its dialog disagree.
    FAvailableSource = 0;
    for (S t : {S::sstFileGRD, S::sstFileGRD3, S::sstCSVCSV, S::sstCSVTXT})
        FAvailableSource += FSourceManager->SourceSubTypeCount(t);
    FAvailableRegion = FAvailableProfile = 0;
    for (int i = 0; i < FKvObjects->Count(); ++i) {
        // Sorts by class name, testing "Region" before "Profile" as AddKvObject does, so an object
        // is counted under the kind it would be added as.
        const QString cls = FKvObjects->GetItem(i)->ClassName();
        if (cls.contains(QLatin1String("Region")))
            ++FAvailableRegion;
        else if (cls.contains(QLatin1String("Profile")))
            ++FAvailableProfile;
    }
    RefreshItemList();
    UpdateActions();
}

// Blocks the caller with a local event loop until the window closes or is hidden. The window
// itself isn't made modal here.
void TfKalvoraToolBox::ShowModal()
{
    PrepareShow();
    // Cleared before the window shows; a value left from an earlier closing would end the loop at
    // once.
    FClosed = false;
    show();
    QEventLoop loop;
    // WaitForMoreEvents lets the loop sleep between events. Visibility is tested as well, because
    // hiding the window doesn't pass through closeEvent.
    while (!FClosed && isVisible())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
}

// Finds the category by suffix and returns the file's item, new or existing. "TOP.GRD" gives "grd"
// and so a 2D grid item. The result is null for an unknown suffix, and for a listed file when
// neither the category nor AReturnExisting allows reuse. The caller has to refresh the list.
TekToolboxItem *TfKalvoraToolBox::AddFile(const QString &AFileName, bool AReturnExisting)
{
    const QString ext = QFileInfo(AFileName).suffix().toLower();
    for (Category &c : FCategories) {
        if (!c.Extensions.contains(ext))
            continue;
        // Looks the file up first, so that the same file doesn't get a second item in its
        // category.
        TekToolboxItem *item = c.Items->GetToolboxItem(AFileName);
        if (!item) {
            switch (c.Kind) {
            case TCategoryKind::Grid2D:
            case TCategoryKind::Grid3D: item = new TekToolboxItemGrid(); break;
            case TCategoryKind::GridTatuk: item = new TekToolboxItemTatukGrid(); break;
            case TCategoryKind::CSV: item = new TekToolboxItemCSV(); break;
            case TCategoryKind::INF: item = new TekToolboxItemINF(); break;
            case TCategoryKind::NFO: item = new TekToolboxItemNFO(); break;
            // Only the well database suffixes arrive here: regions and profiles have no suffixes,
            // and the other kinds have their own cases.
            default: item = new TekToolboxItemJupiter(); break;
            }
            c.Items->Add(item);
        } else if (!c.ReturnExistingAlways && !AReturnExisting) {
            // Adding a listed grid again leaves its item untouched. Callers that add files by
            // dialog ignore this null.
            return nullptr;
        }
        // Runs for a reused item as well as a new one, so a text file or probe log added again has
        // its file and display name set anew.
        item->SetFileName(AFileName);
        item->SetDisplayName(AFileName);
        item->SetGIS(FGIS.get());
        item->SetListBox(this);
        item->SetIsReplasing(false);
        return item;
    }
    return nullptr;
}

// Adds a project object as a region or profile item, going by its class name. Other classes are
// ignored, and so is an object that already has an item. The caller refreshes the list.
void TfKalvoraToolBox::AddKvObject(TekKvObject *AObject)
{
    const QString cls = AObject->ClassName();
    TCategoryKind kind;
    if (cls.contains(QLatin1String("Region")))
        kind = TCategoryKind::Region;
    else if (cls.contains(QLatin1String("Profile")))
        kind = TCategoryKind::Profile;
    else
        return;
    for (Category &c : FCategories)
        if (c.Kind == kind && !c.Items->GetToolboxItem(AObject)) {
            auto *item = new TekToolboxItemKvObject();
            item->SetKvObject(AObject);
            item->SetGIS(FGIS.get());
            item->SetListBox(this);
            item->SetDisplayName(AObject->DisplayName());
            c.Items->Add(item);
        }
}

// Takes the sources that are toolbox files and exist on disk. The list is rebuilt once after the
// loop, not for each file.
void TfKalvoraToolBox::AddSourceFiles(const QList<TToolboxSource> &ASources)
{
    kv::TWaitCursor wait;
    for (const TToolboxSource &s : ASources)
        if (s.IsToolboxFile() && QFileInfo::exists(s.Source))
            AddFile(s.Source, false);
    RefreshItemList();
    UpdateActions();
}

void TfKalvoraToolBox::AddFilesDialog()
{
    TqmRegistry *reg = ProgramRegistry();
    const QString key = TekKalvoraGlobal::GeneralSettingsKey(), value = QStringLiteral("LastDirToolbox");
    const QString start = reg ? reg->GetValue(key, value, QDir::currentPath()) : QDir::currentPath();
    QStringList names = QFileDialog::getOpenFileNames(
        this, QStringLiteral("Add File"), start,
        QStringLiteral("All Types (*.grd *.grd3 *.asc *.csv *.txt *.inf *.nfo *.dem *.ddf *.mdb *.accdb *.fdb);;"
                       "2D Grid File (*.grd);;3D Grid File (*.grd3);;ArcInfo ASCII Grid File (*.asc);;"
                       "Text File (*.csv *.txt);;GeoProbe Inf (*.inf);;GeoProbe Inf (*.nfo);;"
                       "Digital Elevation Model (*.dem);;Digital Elevation Model, SDTS (*.ddf);;"
                       "Jupiter XL, Access (*.mdb *.accdb);;Jupiter XL, Firebird (*.fdb);;All (*)"));
    // An empty list means the dialog was cancelled, and names.first() further down needs at least
    // one name.
    if (names.isEmpty())
        return;
    // Sorted without regard to case so that items are added in name order: "a.grd", "B.grd",
    // "c.grd" and not "B.grd" first.
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    {
        kv::TWaitCursor wait;
        for (const QString &n : names)
            AddFile(n, false);
        RefreshItemList();
        UpdateActions();
    }
    if (reg)
        reg->SetValue(key, value, QFileInfo(names.first()).absolutePath());
}

// Null is replaced by an empty manager, so FSourceManager can be used elsewhere without a test.
// The counts behind the commands are renewed only by the next PrepareShow.
void TfKalvoraToolBox::SetSourceManager(std::shared_ptr<TekKalvoraSourceManager> AManager)
{
    FSourceManager = AManager ? std::move(AManager) : std::make_shared<TekKalvoraSourceManager>();
}

// The dialog is limited to the file types the toolbox reads from a project, the same set
// PrepareShow counts.
void TfKalvoraToolBox::AddSourcesDialog()
{
    using T = TekKvSourceType;
    using S = TekKvSourceSubType;
    TfKalvoraSourceManagerEditor dlg(FSourceManager.get(), this);
    dlg.SetSourceTypeSet(TekKvSourceTypeSet{T::stFile, T::stCSV});
    dlg.SetSourceSubTypeSet(TekKvSourceSubTypeSet{S::sstFileGRD, S::sstFileGRD3, S::sstCSVCSV, S::sstCSVTXT});
    dlg.SetAllowMultiSelect(true);
    if (dlg.exec() != QDialog::Accepted)
        return;
    QList<TekKvSource *> chosen;
    dlg.GetSources(chosen);
    kv::TWaitCursor wait;
    for (TekKvSource *s : chosen) {
        // Sources whose file is gone are passed over.
        const QString file = s->Source();
        if (QFileInfo::exists(file))
            AddFile(file, false);
    }
    RefreshItemList();
    UpdateActions();
}

// Serves both the region and the profile command; the flag chooses which word the class name has
// to contain to be offered.
void TfKalvoraToolBox::AddObjectsDialog(bool ARegions)
{
    TfKvSelectObjectsEditor dlg(this);
    dlg.SetAllowMultiSelect(true);
    for (int i = 0; i < FKvObjects->Count(); ++i) {
        TekKvObject *o = FKvObjects->GetItem(i);
        if (o->ClassName().contains(ARegions ? QLatin1String("Region") : QLatin1String("Profile")))
            dlg.Objects()->Add(o);
    }
    if (dlg.exec() != QDialog::Accepted)
        return;
    for (int i = 0; i < dlg.SelectedObjects()->Count(); ++i)
        AddKvObject(dlg.SelectedObjects()->GetItem(i));
    RefreshItemList();
    UpdateActions();
}

// Gives null for a row outside the list and for a header, whose missing data converts to a null
// pointer. The pointer is stored and read as void*, and both sides have to keep that type for the
// conversion to work.
TekToolboxItem *TfKalvoraToolBox::RowItem(int ARow) const
{
    if (ARow < 0 || ARow >= FListBox->count())
        return nullptr;
    return static_cast<TekToolboxItem *>(FListBox->item(ARow)->data(kItemRole).value<void *>());
}

// A row outside the list reads as not selected, so a caller with an outdated row number gets false
// and no access beyond the end.
bool TfKalvoraToolBox::RowSelected(int ARow) const
{
    return ARow >= 0 && ARow < FListBox->count() && FListBox->item(ARow)->isSelected();
}

// Unlike SetRowChecked this doesn't mute the signals: a changed selection updates the commands at
// once.
void TfKalvoraToolBox::SetRowSelected(int ARow, bool AValue)
{
    if (ARow >= 0 && ARow < FListBox->count())
        FListBox->item(ARow)->setSelected(AValue);
}

bool TfKalvoraToolBox::RowChecked(int ARow) const
{
    return ARow >= 0 && ARow < FListBox->count() && FListBox->item(ARow)->checkState() == Qt::Checked;
}

// Sets the check box to match a layer. With the signals muted, the itemChanged handler doesn't
// take this for a click and switch the layer again.
void TfKalvoraToolBox::SetRowChecked(int ARow, bool AValue)
{
    if (ARow < 0 || ARow >= FListBox->count())
        return;
    // The old value is put back instead of false, so a call from within a rebuild doesn't end the
    // muting early.
    const bool old = FRebuilding;
    FRebuilding = true;
    FListBox->item(ARow)->setCheckState(AValue ? Qt::Checked : Qt::Unchecked);
    FRebuilding = old;
}

// Rebuilds all rows from the categories. Rows are destroyed on the way, so each item carries its
// selection across in SelectedOld. Signals are muted throughout, which is why callers run
// UpdateActions afterwards to bring selection, commands and details up to date.
void TfKalvoraToolBox::RefreshItemList()
{
    FRebuilding = true;
    // Has to come before the clear, which drops the selection. When the list is already empty, as
    // in RemoveSelectedItems, the values saved earlier stand.
    for (int r = 0; r < FListBox->count(); ++r)
        if (TekToolboxItem *i = RowItem(r))
            i->SetSelectedOld(FListBox->item(r)->isSelected());
    FListBox->clear();
    // Counts headers as well as items, so that it equals the row number. With two 2D grids and one
    // text file the header is row 0, the grids 1 and 2, the next header 3 and the text file 4.
    int index = -1;
    for (Category &c : FCategories) {
        if (c.Items->Count() == 0)
            continue;
        auto *header = new QListWidgetItem(c.Header);
        QFont f = header->font();
        f.setBold(true);
        header->setFont(f);
        header->setForeground(QColor(Qt::blue));
        // Enabled but not selectable, so a header can't get into the selection.
        header->setFlags(Qt::ItemIsEnabled);
        FListBox->addItem(header);
        ++index;
        for (int k = 0; k < c.Items->Count(); ++k) {
            TekToolboxItem *item = c.Items->Items(k);
            ++index;
            item->SetListBox(this);
            item->SetListBoxIndex(index);
            auto *row = new QListWidgetItem(item->DisplayName());
            row->setData(kItemRole, QVariant::fromValue<void *>(item));
            row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            row->setCheckState(item->GISLayerVisible() ? Qt::Checked : Qt::Unchecked);
            row->setToolTip(item->Description());
            FListBox->addItem(row);
            // Selection belongs to the list, not to the row object, so it can be set only once the
            // row has been added.
            row->setSelected(item->SelectedOld());
        }
    }
    FRebuilding = false;
}

// Rebuilds FSelectedItems and the counts from the highlighted rows. FSelectedItem is the topmost
// selected item, or null when none is selected; code that uses it has to check for one or go by
// the number selected.
void TfKalvoraToolBox::UpdateSelection()
{
    FSelectedItems->Clear();
    FSelectedItem = nullptr;
    FSelCountGrid2D = FSelCountJupiter = FSelCountGrid3D = FSelCountGridTatuk = FSelCountCSV = FSelCountRegion =
        FSelCountProfile = FSelCountGeometry = FSelCountINF = FSelCountNFO = FSelCountFloating = FSelCountDiscrete = 0;
    for (int r = 0; r < FListBox->count(); ++r) {
        TekToolboxItem *i = RowItem(r);
        if (!i || !FListBox->item(r)->isSelected())
            continue;
        if (!FSelectedItem)
            FSelectedItem = i;
        FSelectedItems->Add(i);
        if (auto *g = dynamic_cast<TekToolboxItemGrid *>(i)) {
            // A grid item without a grid is still in FSelectedItems but in none of the grid
            // counts. One with a grid counts twice, by value type and by dimension: a discrete 2D
            // grid raises FSelCountDiscrete and FSelCountGrid2D.
            if (g->Grid()) {
                if (g->Grid()->Discrete())
                    ++FSelCountDiscrete;
                else
                    ++FSelCountFloating;
                if (g->Grid()->Is3D())
                    ++FSelCountGrid3D;
                else
                    ++FSelCountGrid2D;
            }
        } else if (dynamic_cast<TekToolboxItemTatukGrid *>(i)) {
            ++FSelCountGridTatuk;
        } else if (dynamic_cast<TekToolboxItemCSV *>(i)) {
            // Text files count as geometry as well, like the regions and profiles below.
            ++FSelCountCSV;
            ++FSelCountGeometry;
        } else if (auto *k = dynamic_cast<TekToolboxItemKvObject *>(i)) {
            // Here the geometry decides, not the class name: a polygon is a region and anything
            // else a profile.
            if (k->GeometryType() == TekGeometryType::gtPolygon)
                ++FSelCountRegion;
            else
                ++FSelCountProfile;
            ++FSelCountGeometry;
        } else if (dynamic_cast<TekToolboxItemINF *>(i)) {
            ++FSelCountINF;
        } else if (dynamic_cast<TekToolboxItemNFO *>(i)) {
            ++FSelCountNFO;
        } else if (dynamic_cast<TekToolboxItemJupiter *>(i)) {
            ++FSelCountJupiter;
        }
    }
}

// Call after any change of selection or items. The selection is read first, because each rule
// below depends on its counts; the details pane is filled last from the same list.
void TfKalvoraToolBox::UpdateActions()
{
    UpdateSelection();
    const int n = FSelectedItems->Count();
    // Sets the state of a command that waits for a selection; a disabled one
    // says what to select (its binding's reason comes first when it has one).
    auto rule = [this](const char *name, bool enabled, const QString &what) {
        QAction *a = Action(QString::fromLatin1(name));
        if (!a)
            return;
        a->setEnabled(enabled);
        a->setToolTip(enabled || what.isEmpty() ? QString() : SelectionTip(what));
        a->setStatusTip(a->toolTip());
        // Comes last because setEnabled has just overwritten the state; the binding can then put
        // back its own state and reason for a command whose capability is lacking.
        KvReapplyBinding(a);
    };
    // The project's commands keep their hint while they can run and say what
    // the project lacks while they cannot.
    const struct
    {
        // A table instead of calls to rule(), since these commands depend on the project's counts
        // and not on the selection.
        const char *Name, *Hint, *Missing;
        bool Enabled;
    } project[] = {
        {"aFileAddSource", "Add files used in the current Kalvora3D project",
         "The Kalvora3D project has no grid or text file source", FAvailableSource >= 1},
        {"aFileAddObjectRegions", "Add region objects from current Kalvora3D project",
         "The Kalvora3D project has no region object", FAvailableRegion >= 1},
        {"aFileAddObjectProfiles", "Add profile objects from current Kalvora3D project",
         "The Kalvora3D project has no profile object", FAvailableProfile >= 1},
    };
    for (const auto &p : project)
        if (QAction *a = Action(QString::fromLatin1(p.Name))) {
            a->setEnabled(p.Enabled);
            a->setToolTip(QString::fromLatin1(p.Enabled ? p.Hint : p.Missing));
        }
    rule("aFileRemove", n >= 1, QStringLiteral("Select the items to remove"));
    // The rule empties the tooltip of an enabled command, so the usual hint is put back here.
    if (QAction *a = Action(QStringLiteral("aFileRemove")); a && a->isEnabled())
        a->setToolTip(QStringLiteral("Remove selected items from list"));
    // Testing n == 1 first also guards FSelectedItem, which is null when nothing is selected. The
    // reason is left empty for n == 1, because the fault then lies with the kind of item and the
    // next lines say so.
    rule("aItemProperties", n == 1 && FSelectedItem->EditorEnabled(),
         n != 1 ? QStringLiteral("Select one item to see its properties") : QString());
    if (QAction *props = Action(QStringLiteral("aItemProperties")); props && !props->isEnabled() && n == 1)
        props->setToolTip(QStringLiteral("This kind of item has no editor"));
    rule("aItemTextEditor", n == 1 && FSelectedItem->ViewFileEnabled(),
         n != 1 ? QStringLiteral("Select one item with a file") : QString());
    if (QAction *a = Action(QStringLiteral("aItemTextEditor")); a && !a->isEnabled() && n == 1)
        a->setToolTip(QStringLiteral("This item has no file to show"));
    rule("aItemShowSelected", n >= 1, QStringLiteral("Select the items to show"));
    rule("aItemHideSelected", n >= 1, QStringLiteral("Select the items to hide"));
    rule("aItemColorScale", FSelCountFloating == 1, QStringLiteral("Select one grid of continuous values"));
    rule("aItemSymbols", FSelCountDiscrete == 1, QStringLiteral("Select one grid of byte or word values"));
    rule("aItemLoadColorScale", FSelCountFloating > 1, QStringLiteral("Select two or more grids of continuous values"));
    rule("aItemLoadSymbols", FSelCountDiscrete > 1, QStringLiteral("Select two or more grids of byte or word values"));
    // Both grids must have the same dimension and nothing else may be selected. One 2D and one 3D
    // grid give counts of 1 and 1, so the command stays disabled.
    rule("aGridMath", n == 2 && (FSelCountGrid2D == 2 || FSelCountGrid3D == 2),
         QStringLiteral("Select two 2D grids or two 3D grids, and nothing else"));
    // Looser than grid math for 2D: two 2D grids and a text file enable this command but not that
    // one.
    rule("aGridDifference", FSelCountGrid2D == 2 || (n == 2 && FSelCountGrid3D == 2),
         QStringLiteral("Select two 2D grids, or two 3D grids and nothing else"));
    // Tools of the library judge the selection themselves and bring their own hint.
    for (const TekToolboxToolEntry &tool : ToolboxToolEntries())
        rule(tool.ActionName, tool.Enabled(*FSelectedItems), tool.SelectHint);
    UpdateProbeAndMapActions();
    // Probe logs must be all of one kind: three INF logs pass because their count equals n, while
    // two INF and one NFO don't. Of grids exactly one is allowed, and alone.
    rule("aExport",
         n >= 1
             && ((n == 1 && (FSelCountGrid2D == 1 || FSelCountGrid3D == 1)) || FSelCountINF == n || FSelCountNFO == n),
         QStringLiteral("Select one 2D or 3D grid, or only INF or only NFO probe logs"));
    UpdateDetails();
}

// Writes two lines for each selected item, the name and then the indented description; an empty
// selection empties the pane.
void TfKalvoraToolBox::UpdateDetails()
{
    QStringList lines;
    for (int i = 0; i < FSelectedItems->Count(); ++i) {
        TekToolboxItem *item = FSelectedItems->Items(i);
        lines << item->DisplayName() + QStringLiteral("\n    ") + item->Description();
    }
    FDetails->setPlainText(lines.join(u'\n'));
}

QString TfKalvoraToolBox::DetailsText() const
{
    return FDetails->toPlainText();
}

// Items already in the wanted state are skipped. UpdateActions refills FSelectedItems, the list
// this loop walks, so it has to wait until the loop is done.
void TfKalvoraToolBox::ShowSelectedLayers(bool AShow)
{
    for (int i = 0; i < FSelectedItems->Count(); ++i) {
        TekToolboxItem *item = FSelectedItems->Items(i);
        if (item->GISLayerVisible() != AShow)
            item->SetGISLayerVisible(AShow);
    }
    UpdateActions();
}

// Clears whatever still points to the chosen items before removing them: first the selection list,
// then the rows. The map is redrawn at the end so that the layers of removed items disappear.
void TfKalvoraToolBox::RemoveSelectedItems()
{
    std::vector<TekToolboxItem *> chosen;
    for (int r = FListBox->count() - 1; r >= 0; --r)
        if (TekToolboxItem *i = RowItem(r); i && FListBox->item(r)->isSelected())
            chosen.push_back(i);
    // Saved here because the list is cleared before RefreshItemList could read the selection
    // itself.
    for (int r = 0; r < FListBox->count(); ++r)
        if (TekToolboxItem *i = RowItem(r))
            i->SetSelectedOld(FListBox->item(r)->isSelected());
    FSelectedItems->Clear();
    FSelectedItem = nullptr;
    // Muted so that clearing the rows doesn't run the selection handler in the middle of the
    // removal.
    FRebuilding = true;
    FListBox->clear();
    FRebuilding = false;
    for (TekToolboxItem *i : chosen)
        for (Category &c : FCategories)
            c.Items->Remove(i);
    RefreshItemList();
    UpdateActions();
    FGIS->InvalidateWholeMap();
}

// Called when a tool has written a file. The file becomes an item, or its existing item is reused,
// since AddFile is told to return it. A file with an unknown suffix is ignored.
void TfKalvoraToolBox::FileSaved(TekToolboxItem *ToolboxItem, const QString &AFileName)
{
    TekToolboxItem *item = AddFile(AFileName, true);
    if (!item)
        return;
    auto *g = dynamic_cast<TekToolboxItemGrid *>(item);
    auto *src = dynamic_cast<TekToolboxItemGrid *>(ToolboxItem);
    // A result grid takes over the look of the grid it was made from. The test for g != src covers
    // a tool that has written over its own source, where there is nothing to copy.
    if (g && src && g != src) {
        g->ColorScale()->Assign(src->ColorScale());
        g->Symbols()->Assign(src->Symbols());
    }
    // Text files written by tools are set up as points with semicolons and decimal points and
    // marked as configured.
    if (auto *csv = dynamic_cast<TekToolboxItemCSV *>(item)) {
        csv->SetGeometryType(TekGeometryType::gtPoint);
        csv->Delimiter = u';';
        csv->DecimalSeperator = u'.';
        csv->SetConfigured(true);
    }
    if (!FRefreshBlocked) {
        RefreshItemList();
        UpdateActions();
        // Shown after the rebuild, when the new item has a row of its own in the list.
        item->SetGISLayerVisible(true);
    }
}

// Runs the grid math dialog or the grid difference dialog on two selected grids. The grids are
// held in a local array, because a save during the dialog rebuilds FSelectedItems.
void TfKalvoraToolBox::RunTwoGridTool(bool AMath)
{
    // The first two selected grid items, in the order they were found selected.
    TekToolboxItemGrid *grids[2] = {nullptr, nullptr};
    int found = 0;
    // The selection is in list order, so the upper row becomes ItemGrid1 and the lower ItemGrid2.
    // Items without a grid are passed over, and a third grid is ignored.
    for (int i = 0; i < FSelectedItems->Count() && found < 2; ++i)
        if (auto *g = dynamic_cast<TekToolboxItemGrid *>(FSelectedItems->Items(i)); g && g->Grid())
            grids[found++] = g;
    if (found < 2)
        return;
    auto saved = [this](TekToolboxItem *AItem, const QString &AFile) { FileSaved(AItem, AFile); };
    auto hide = [this](TekToolboxItem *AItem, const QString &AFile) { FileHide(AItem, AFile); };
    if (AMath) {
        TfKalvoraToolBoxGridMath dlg(this);
        dlg.ItemGrid1 = grids[0];
        dlg.ItemGrid2 = grids[1];
        dlg.OnFileSaved = saved;
        dlg.OnFileHide = hide;
        dlg.exec();
    } else {
        TfKalvoraToolBoxGridDifference dlg(this);
        dlg.ItemGrid1 = grids[0];
        dlg.ItemGrid2 = grids[1];
        dlg.OnFileSaved = saved;
        dlg.OnFileHide = hide;
        dlg.exec();
    }
    UnloadGrids();
    UpdateActions();
}

// Lets go of the cell data of the 2D and 3D grids after a tool or an export. It covers all listed
// grids, not just the selected ones, and skips those that have only their header loaded.
void TfKalvoraToolBox::UnloadGrids()
{
    for (Category &c : FCategories)
        if (c.Kind == TCategoryKind::Grid2D || c.Kind == TCategoryKind::Grid3D)
            for (int i = 0; i < c.Items->Count(); ++i)
                if (auto *g = dynamic_cast<TekToolboxItemGrid *>(c.Items->Items(i));
                    g && g->Grid() && !g->Grid()->HeaderOnly())
                    g->Grid()->UnloadData();
}

// Switches off the layer of the first listed item with this file name. It goes through the rows,
// so an item added while the refresh is blocked isn't found until the list is rebuilt.
void TfKalvoraToolBox::FileHide(TekToolboxItem *, const QString &AFileName)
{
    for (int r = 0; r < FListBox->count(); ++r)
        if (TekToolboxItem *i = RowItem(r); i && SameFileName(i->FileName(), AFileName)) {
            i->SetGISLayerVisible(false);
            return;
        }
}

// Outlines each selected grid in green, whether or not its layer is shown. Nothing is drawn while
// the map has no layers or no valid zoom, since positions can't be turned into pixels then.
void TfKalvoraToolBox::DrawSelectedGridExtents(QPainter &APainter) const
{
    const TkvGisViewer &gis = FGIS->Gis();
    if (FGIS->Count() == 0 || gis.Zoom() <= 0)
        return;
    APainter.save();
    APainter.setPen(QPen(QColor(0, 255, 0), 1, Qt::SolidLine));
    APainter.setBrush(Qt::NoBrush);
    for (int i = 0; i < FSelectedItems->Count(); ++i) {
        const auto *g = dynamic_cast<const TekToolboxItemGrid *>(FSelectedItems->Items(i));
        if (!g || !g->Grid())
            continue;
        const TGrid *grid = g->Grid();
        // The corners run round the rectangle: lower left, upper left, upper right, lower right.
        // In another order the sides of the polygon would cross.
        QPolygonF frame;
        for (const auto &c : {std::pair{grid->MinX(), grid->MinY()}, std::pair{grid->MinX(), grid->MaxY()},
                              std::pair{grid->MaxX(), grid->MaxY()}, std::pair{grid->MaxX(), grid->MinY()}})
            frame << gis.MapToScreen({c.first, c.second});
        APainter.drawPolygon(frame);
    }
    APainter.restore();
}

// Carries an item's current symbols or color scale over to its map layer. Without a pixel layer or
// a grid it does nothing; the settings stay with the item all the same. The IsPixel test is what
// makes the static_cast below valid. The caller repaints the map.
void TfKalvoraToolBox::RecolorGridLayer(TekToolboxItemGrid *AItem)
{
    if (!AItem || !AItem->GISLayer() || !AItem->GISLayer()->IsPixel() || !AItem->Grid())
        return;
    auto *layer = static_cast<TkvGisLayerPixel *>(AItem->GISLayer());
    if (AItem->Grid()->Discrete())
        Tatuk_ApplySymbols(layer, *AItem->Symbols());
    else
        Tatuk_ApplyColorScale(layer, AItem->ColorScale());
}

// Copies the shared color scale into each selected grid of continuous values, so the grids can be
// changed apart afterwards. Discrete grids in the selection are left alone, and the map is
// repainted once at the end.
void TfKalvoraToolBox::ItemsColorScaleApply()
{
    for (int i = 0; i < FSelectedItems->Count(); ++i)
        if (auto *g = dynamic_cast<TekToolboxItemGrid *>(FSelectedItems->Items(i));
            g && g->Grid() && !g->Grid()->Discrete()) {
            g->ColorScale()->Assign(FColorScale.get());
            RecolorGridLayer(g);
        }
    FMapPane->update();
}

// The same for the shared symbols and the discrete grids; together the two methods cover both
// value types without touching the other's settings.
void TfKalvoraToolBox::ItemsSymbolsApply()
{
    for (int i = 0; i < FSelectedItems->Count(); ++i)
        if (auto *g = dynamic_cast<TekToolboxItemGrid *>(FSelectedItems->Items(i));
            g && g->Grid() && g->Grid()->Discrete()) {
            g->Symbols()->Assign(FSymbols.get());
            RecolorGridLayer(g);
        }
    FMapPane->update();
}
