/*
 * Runs two modal dialogs over the global dataset manager: a filtered list in which datasets are
 * added, edited, renamed, cloned, moved, reloaded and deleted, and an editor for one dataset's
 * name, source and extent. The list's rows hold raw pointers into the manager, so an operation
 * that changes the manager's datasets is followed by FillList, which rebuilds the rows, restores
 * the selection by name and ends in SelectionChanged to refresh actions and preview. The editor
 * loads the dataset with SetDataset, checks the controls with Validate and writes them back with
 * Apply on OK. The two dialogs share the dataset's changed flag: the editor clears it on opening
 * and sets it on changes, and AfterEdit reads it to offer a reload to the objects using the
 * dataset. The free functions at the end wrap the dialogs into single modal calls.
 */
#include "kvDatasetManagerEditor.h"

#include "kvDatasetFrames.h"
#include "kvDatasetManager.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvErrors.h"
#include "kvUserQuestion.h"
#include "kvWaitCursor.h"
#include "qmRegistry.h"
#include "qmWidgetUtils.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {
// The type filter: text and type, in the order of the list.
struct TDsmFilterEntry
{
    const char *Text;
    TekKvDatasetType Type;
};
// SetDatasetTypeSet copies these entries into the type combo box in this order. A type without an
// entry, such as dstDHIWells, cannot be chosen as a filter, and SetDatasetType finds no index for
// it.
constexpr TDsmFilterEntry DsmFilterEntries[] = {{"Tabular", TekKvDatasetType::dstTabular},
                                                {"Wells", TekKvDatasetType::dstWells},
                                                {"ODV", TekKvDatasetType::dstODV},
                                                {"TDV", TekKvDatasetType::dstTDV},
                                                {"Grid", TekKvDatasetType::dstGrid},
                                                {"Grid Time Series", TekKvDatasetType::dstGridTS},
                                                {"3D Grid", TekKvDatasetType::dstGrid3D},
                                                {"Logs", TekKvDatasetType::dstLogs},
                                                {"Vector Theme", TekKvDatasetType::dstVectorTheme},
                                                {"Graphic", TekKvDatasetType::dstGraphic},
                                                {"Freeform File", TekKvDatasetType::dstFreeformFile},
                                                {"Chem5", TekKvDatasetType::dstChem5},
                                                {"Segy Data", TekKvDatasetType::dstSegy},
                                                {"Voxels", TekKvDatasetType::dstVoxels}};

// TColor keeps red in the lowest byte and blue in the third: 0x0000FF gives the colour (255, 0, 0)
// and 0xFF0000 gives (0, 0, 255). Bits above the third byte are dropped.
QColor DsmColor(TColor AColor)
{
    return QColor(AColor & 0xFF, (AColor >> 8) & 0xFF, (AColor >> 16) & 0xFF);
}

// Reads back the pointer that FillList stored under Qt::UserRole in the first cell of the row. The
// result is null for row -1 (no current row) and for a row without an item. It may be a pointer to
// a dataset deleted since the last FillList, so SelectedDataset checks it against the manager.
TekKvDataset *DsmRowDataset(const QTableWidget *AGrid, int ARow)
{
    const QTableWidgetItem *item = ARow >= 0 ? AGrid->item(ARow, 0) : nullptr;
    return item ? reinterpret_cast<TekKvDataset *>(item->data(Qt::UserRole).value<quintptr>()) : nullptr;
}

void DsmInform(const QString &AText)
{
    AskUser(AText, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

QString DsmNameUsedText(const QString &AName)
{
    return QStringLiteral("The name: \"") + AName + QStringLiteral("\" is used by other dataset");
}

// The list's fixed first column: the row number, and the dataset type's icon
// 20 pixels from the left edge and 2 from the top.
class TDsmRowHeader final : public QHeaderView
{
public:
    explicit TDsmRowHeader(QTableWidget *AGrid) : QHeaderView(Qt::Vertical, AGrid), FGrid(AGrid) {}

protected:
    // Lets the base class draw the section and its number, then puts the icon on top. The painter
    // is saved and restored around the base call because that call may leave its own settings in
    // the painter, which would then affect the icon.
    void paintSection(QPainter *APainter, const QRect &ARect, int ARow) const override
    {
        APainter->save();
        QHeaderView::paintSection(APainter, ARect, ARow);
        APainter->restore();
        const TekKvDataset *d = DsmRowDataset(FGrid, ARow);
        // These two types get no icon, and neither does a row whose first cell is not filled yet;
        // the row number stays.
        if (!d || d->DatasetType() == TekKvDatasetType::dstNone || d->DatasetType() == TekKvDatasetType::dstDHIWells)
            return;
        APainter->drawPixmap(ARect.left() + 20, ARect.top() + 2, DatasetTypeIcon(d->DatasetType()));
    }

private:
    QTableWidget *FGrid;
};
} // namespace

// ---- Dataset Manager ----------------------------------------------------------------------

TfKalvoraDatasetManagerEditor::TfKalvoraDatasetManagerEditor(QWidget *AParent) : QDialog(AParent)
{
    // The widgets, actions and layouts are made first, then the stored sizes are restored, then
    // the list is filled, and the signals that react to the user come last.
    setWindowTitle(QStringLiteral("Dataset Manager"));
    setObjectName(QStringLiteral("fKalvoraDatasetManagerEditor"));
    resize(960, 520);
    cbType = new QComboBox(this);
    cbType->setObjectName(QStringLiteral("cboDatasetType"));
    cbType->setMaxVisibleItems(12);
    lvDatasets = new QTableWidget(0, colCount, this);
    lvDatasets->setObjectName(QStringLiteral("sgDatasets"));
    lvDatasets->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvDatasets->setSelectionMode(QAbstractItemView::SingleSelection);
    lvDatasets->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvDatasets->horizontalHeader()->setStretchLastSection(true);
    // The table takes ownership of the header. The header keeps a pointer to the table to look up
    // the dataset of the row it paints.
    lvDatasets->setVerticalHeader(new TDsmRowHeader(lvDatasets));
    lvDatasets->verticalHeader()->setDefaultSectionSize(20);
    lvDatasets->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The number stands at the left because the icon starts 20 pixels in: of the fixed 40 pixels
    // the first 20 are left for the number and the rest for the icon.
    lvDatasets->verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lvDatasets->verticalHeader()->setFixedWidth(40);
    lvDatasets->setContextMenuPolicy(Qt::CustomContextMenu);
    lvDatasets->setMinimumWidth(500);
    lvDatasets->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Source"),
                                           QStringLiteral("Used"), QStringLiteral("Online"), QStringLiteral("Info")});
    // The widths are in column order, like the titles above. The last one is a start value, since
    // the last section stretches to fill the table.
    const int widths[colCount] = {100, 50, 50, 50, 50, 200};
    for (int c = 0; c < colCount; ++c)
        lvDatasets->setColumnWidth(c, widths[c]);
    lSource = new QLabel(this);
    lSource->setObjectName(QStringLiteral("lSource"));
    imgPreview = new QLabel(this);
    imgPreview->setMinimumSize(250, 250);
    imgPreview->setAlignment(Qt::AlignCenter);
    imgPreview->setStyleSheet(QStringLiteral("background-color: black"));
    lInfo = new QLabel(this);
    lInfo->setWordWrap(true);
    pPreviewBar = new QWidget(this);
    pPreviewBar->setObjectName(QStringLiteral("pPreviewUpdate"));
    pPreviewBar->setStyleSheet(QStringLiteral("background-color: white"));
    pPreviewBar->setFixedHeight(46);
    bUpdateNow = new QPushButton(QStringLiteral("Update Now"), pPreviewBar);
    bUpdateNow->setObjectName(QStringLiteral("bPreviewUpdate"));
    bUpdateNow->setAutoDefault(false);
    {
        auto *l = new QHBoxLayout(pPreviewBar);
        l->addWidget(new QLabel(QStringLiteral(" Preview info and image needs update "), pPreviewBar));
        l->addWidget(bUpdateNow);
    }
    pPreviewBar->hide();

    // Makes an action owned by the dialog; an empty hint falls back to the caption.
    auto act = [this](const char *AName, const QString &ACaption, const QString &AHint) {
        auto *a = new QAction(ACaption, this);
        a->setObjectName(QString::fromLatin1(AName));
        a->setToolTip(AHint.isEmpty() ? ACaption : AHint);
        return a;
    };
    aRefresh = act("aRefresh", QStringLiteral("Refresh Info and Preview"), {});
    aAdd = act("aAdd", QStringLiteral("Add..."), QStringLiteral("Create new dataset"));
    aEdit = act("aEdit", QStringLiteral("Edit..."), QStringLiteral("Edit selected dataset"));
    aConfig = act("aConfig", QStringLiteral("Configure Dataset..."), QStringLiteral("Advanced dataset configuration"));
    aDelete = act("aDelete", QStringLiteral("Delete..."), QStringLiteral("Delete selected dataset"));
    aDelete->setShortcut(QKeySequence::Delete);
    // The Delete key then works only while the focus is in a widget that holds the action or in
    // one of its children, so it does not delete a dataset while, say, the type combo box has the
    // focus.
    aDelete->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    aRename = act("aRename", QStringLiteral("Rename..."), QStringLiteral("Rename selected dataset"));
    aClone = act("aClone", QStringLiteral("Clone..."), QStringLiteral("Create copy (clone) of selected dataset"));
    aDeleteUnused = act("aDeleteUnused", QStringLiteral("Delete All Datasets Not In Use..."), {});
    aMoveUp = act("aMoveUp", QStringLiteral("Move Up"), QStringLiteral("Move dataset up in list"));
    aMoveDown = act("aMoveDown", QStringLiteral("Move Down"), QStringLiteral("Move dataset down in list"));
    aSortByName = act("aSortByName", QStringLiteral("Sort By Name"), {});
    aSortByNameAndType = act("aSortByNameAndType", QStringLiteral("Sort By Name And Type"), {});
    aReload = act("aReload", QStringLiteral("Reload"), QStringLiteral("Reload selected dataset"));
    aReloadAll = act("aReloadAll", QStringLiteral("Reload All Datasets"), QStringLiteral("Reload all datasets"));
    aUsedBy =
        act("aUsedBy", QStringLiteral("Used By..."), QStringLiteral("Show list of clients using selected dataset"));
    aSourceManager = act("aSourceManager", QStringLiteral("Source Manager..."), QStringLiteral("Source Manager"));
    pmDatasets = new QMenu(this);
    pmDatasets->setObjectName(QStringLiteral("pmDatasets"));
    for (QAction *a : {aRefresh, aAdd, aEdit, aConfig, aDelete, aRename, aClone, aDeleteUnused})
        pmDatasets->addAction(a);
    pmDatasets->addSeparator();
    for (QAction *a : {aMoveUp, aMoveDown, aSortByName, aSortByNameAndType})
        pmDatasets->addAction(a);
    pmDatasets->addSeparator();
    pmDatasets->addAction(aReload);
    pmDatasets->addAction(aReloadAll);
    pmDatasets->addSeparator();
    pmDatasets->addAction(aUsedBy);
    pmDatasets->addSeparator();
    pmDatasets->addAction(aSourceManager);
    // Besides the menu, the list itself must hold the action, because the shortcut's context is
    // taken from the widgets it was added to. Without this the Delete key would do nothing in the
    // list.
    lvDatasets->addAction(aDelete);

    bAdd = new QPushButton(QStringLiteral("Add..."), this);
    bAdd->setObjectName(QStringLiteral("bAdd"));
    bAdd->setToolTip(aAdd->toolTip());
    bActions = new QPushButton(QStringLiteral("Actions..."), this);
    bActions->setObjectName(QStringLiteral("bActions"));
    auto toolButton = [this](QAction *AAction) {
        auto *b = new QToolButton(this);
        b->setDefaultAction(AAction);
        return b;
    };
    bOK = new QPushButton(QStringLiteral("OK"), this);
    bOK->setDefault(true);
    bCancel = new QPushButton(QStringLiteral("Cancel"), this);
    bClose = new QPushButton(QStringLiteral("Close"), this);
    // Close stays hidden until SetShowCloseButton swaps it with OK and Cancel.
    bClose->setVisible(false);
    // Buttons in a dialog are auto-default by default, so Enter would press the one with the
    // focus. With that off, Enter goes to OK, the default button.
    for (QPushButton *b : {bAdd, bActions, bCancel, bClose})
        b->setAutoDefault(false);

    // The list and the preview beside it, their border movable.
    pDataFiles = new QWidget(this);
    pDataFiles->setObjectName(QStringLiteral("pDataFiles"));
    pDataFiles->setMinimumWidth(500);
    auto *left = new QVBoxLayout(pDataFiles);
    left->setContentsMargins(0, 0, 0, 0);
    left->addWidget(lvDatasets, 1);
    left->addWidget(lSource);
    auto *preview = new QWidget(this);
    auto *side = new QVBoxLayout(preview);
    side->setContentsMargins(0, 0, 0, 0);
    side->addWidget(pPreviewBar);
    side->addWidget(imgPreview, 1);
    side->addWidget(lInfo);
    spPreview = new QSplitter(Qt::Horizontal, this);
    spPreview->setObjectName(QStringLiteral("spPreview"));
    spPreview->addWidget(pDataFiles);
    spPreview->addWidget(preview);
    spPreview->setStretchFactor(0, 2);
    spPreview->setStretchFactor(1, 1);
    // Neither side can be dragged shut, so the list and the preview stay reachable.
    spPreview->setChildrenCollapsible(false);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("Dataset Type:"), this));
    bottom->addWidget(cbType);
    bottom->addWidget(bAdd);
    bottom->addWidget(bActions);
    bottom->addWidget(toolButton(aMoveUp));
    bottom->addWidget(toolButton(aMoveDown));
    bottom->addWidget(toolButton(aSourceManager));
    bottom->addStretch();
    bottom->addWidget(bOK);
    bottom->addWidget(bCancel);
    bottom->addWidget(bClose);
    auto *main = new QVBoxLayout(this);
    main->addWidget(spPreview, 1);
    main->addLayout(bottom);

    if (TqmRegistry *reg = ProgramRegistry()) {
        reg->GetValue(this);
        reg->GetColWidths(this, QStringLiteral("DatasetsGrid"), lvDatasets);
        // The width stored by the destructor is that of the list panel; the preview gets half of
        // it. Both have a floor: the default 620 gives 620 and 310, while a stored 400 gives 500
        // and 250.
        const int width = reg->GetValue(this, QStringLiteral("GridPanelWidth"), 620);
        spPreview->setSizes({std::max(width, 500), std::max(width / 2, 250)});
    }
    KeepColumnTitlesWhole(lvDatasets);
    // A cell's full text as its hint when the column is too narrow for it.
    lvDatasets->setMouseTracking(true);
    connect(lvDatasets, &QTableWidget::itemEntered, this, [this](QTableWidgetItem *AItem) {
        // The 8 pixels allow for the cell's margins: a text 95 pixels wide in a column of 100
        // counts as 103 and gets the hint. A text that fits sets an empty hint, so that the hint
        // of the cell visited before does not linger.
        const int width = lvDatasets->fontMetrics().horizontalAdvance(AItem->text()) + 8;
        lvDatasets->setToolTip(width > lvDatasets->columnWidth(AItem->column()) ? AItem->text() : QString());
    });

    // This fills the list for the first time and so runs SelectionChanged, which uses the actions,
    // both labels, the preview bar and the Add button. It must therefore stay below their
    // creation.
    SetDatasetTypeSet({});
    // The activated signal comes from the user's choice and not from setCurrentIndex, which is why
    // the setters for the type call FillList themselves.
    connect(cbType, &QComboBox::activated, this, [this] {
        FillList();
        EnableActions();
    });
    connect(lvDatasets, &QTableWidget::itemSelectionChanged, this, [this] { SelectionChanged(); });
    connect(lvDatasets, &QTableWidget::cellDoubleClicked, this, [this] { EditClick(); });
    // A right click first selects the row under the mouse, so that the menu acts on the row
    // clicked. Below the last row rowAt gives -1 and the selection stays. The actions are updated
    // again because whether a dataset is in use can change without a new selection.
    connect(lvDatasets, &QWidget::customContextMenuRequested, this, [this](const QPoint &APos) {
        const int row = lvDatasets->rowAt(APos.y());
        if (row >= 0)
            lvDatasets->selectRow(row);
        EnableActions();
        pmDatasets->popup(lvDatasets->viewport()->mapToGlobal(APos));
    });
    connect(bActions, &QPushButton::clicked, this,
            [this] { pmDatasets->popup(bActions->mapToGlobal(QPoint(0, bActions->height()))); });
    connect(bAdd, &QPushButton::clicked, this, [this] { AddClick(); });
    connect(aAdd, &QAction::triggered, this, [this] { AddClick(); });
    connect(aEdit, &QAction::triggered, this, [this] { EditClick(); });
    connect(aConfig, &QAction::triggered, this, [this] { ConfigClick(); });
    connect(aDelete, &QAction::triggered, this, [this] { DeleteClick(); });
    connect(aRename, &QAction::triggered, this, [this] { RenameClick(); });
    connect(aClone, &QAction::triggered, this, [this] { CloneClick(); });
    connect(aDeleteUnused, &QAction::triggered, this, [this] { DeleteUnusedClick(); });
    // Up is -1 and down is 1, counted in positions of the manager's list.
    connect(aMoveUp, &QAction::triggered, this, [this] { MoveClick(-1); });
    connect(aMoveDown, &QAction::triggered, this, [this] { MoveClick(1); });
    connect(aSortByName, &QAction::triggered, this, [this] { SortByNameClick(); });
    connect(aSortByNameAndType, &QAction::triggered, this, [this] { SortByTypeClick(); });
    connect(aReload, &QAction::triggered, this, [this] { ReloadClick(); });
    connect(aReloadAll, &QAction::triggered, this, [this] { ReloadAllClick(); });
    connect(aRefresh, &QAction::triggered, this, [this] { RefreshClick(); });
    connect(aUsedBy, &QAction::triggered, this, [this] { UsedByClick(); });
    connect(aSourceManager, &QAction::triggered, this, [this] { SourceManagerClick(); });
    connect(bUpdateNow, &QPushButton::clicked, this, [this] { UpdateNowClick(); });
    connect(bOK, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Close ends the dialog as rejected, just like Cancel.
    connect(bClose, &QPushButton::clicked, this, &QDialog::reject);
}

// Stores the layout however the dialog was closed, OK or Cancel. The child widgets still exist
// here, since the QObject base destroys them after this body has run.
TfKalvoraDatasetManagerEditor::~TfKalvoraDatasetManagerEditor()
{
    if (TqmRegistry *reg = ProgramRegistry()) {
        reg->SetValue(this);
        reg->SetColWidths(this, QStringLiteral("DatasetsGrid"), lvDatasets);
        reg->SetValue(this, QStringLiteral("GridPanelWidth"), pDataFiles->width());
    }
}

// Names the dataset to select. The current cell is cleared first because FillList prefers the
// dataset selected now and falls back to FPreSelect only when there is none.
void TfKalvoraDatasetManagerEditor::SetPreSelectDataset(const QString &AName)
{
    FPreSelect = AName;
    lvDatasets->setCurrentCell(-1, -1);
    FillList();
}

// Rebuilds the choices of the type combo box; an empty set offers every entry of the filter table.
// It resets the choice to "(All Types)", so a call to SetDatasetType has to come after it.
void TfKalvoraDatasetManagerEditor::SetDatasetTypeSet(const TekKvDatasetTypeSet &ATypes)
{
    FTypeSet = ATypes;
    // Clearing and refilling the box would otherwise send signals for choices that exist only
    // while it is being rebuilt.
    const QSignalBlocker block(cbType);
    cbType->clear();
    cbType->addItem(QStringLiteral("(All Types)"), int(TekKvDatasetType::dstNone));
    for (const TDsmFilterEntry &e : DsmFilterEntries)
        if (ATypes.isEmpty() || ATypes.contains(e.Type))
            cbType->addItem(QString::fromLatin1(e.Text), int(e.Type));
    cbType->setCurrentIndex(0);
    FillList();
}

// Sets the filter without the user. A type that the combo box does not offer gives index -1, which
// FilterType reads as dstNone, so the list then shows all types instead of none.
void TfKalvoraDatasetManagerEditor::SetDatasetType(TekKvDatasetType AType)
{
    const QSignalBlocker block(cbType);
    cbType->setCurrentIndex(cbType->findData(int(AType)));
    FillList();
}

// Gives dstNone both for "(All Types)" and for a box without a choice.
TekKvDatasetType TfKalvoraDatasetManagerEditor::FilterType() const
{
    return cbType->currentIndex() < 0 ? TekKvDatasetType::dstNone : TekKvDatasetType(cbType->currentData().toInt());
}

// Reports the type of the selected dataset, but only under a definite filter. With "(All Types)"
// it gives dstNone even when a dataset is selected, so callers must not take dstNone to mean that
// nothing was chosen.
TekKvDatasetType TfKalvoraDatasetManagerEditor::DatasetType() const
{
    if (FilterType() == TekKvDatasetType::dstNone)
        return TekKvDatasetType::dstNone;
    const TekKvDataset *d = SelectedDataset();
    return d ? d->DatasetType() : TekKvDatasetType::dstNone;
}

// Locks or frees the type filter and explains the lock in its hint. The sort actions are not
// touched.
void TfKalvoraDatasetManagerEditor::SetAllowChangeSorting(bool AValue)
{
    cbType->setEnabled(AValue);
    cbType->setToolTip(AValue ? QString() : QStringLiteral("The dataset type is set by the object that asks"));
}

// Switches between choosing a dataset (OK and Cancel) and just managing them (Close); the two sets
// are not shown together.
void TfKalvoraDatasetManagerEditor::SetShowCloseButton(bool AValue)
{
    bClose->setVisible(AValue);
    bOK->setVisible(!AValue);
    bCancel->setVisible(!AValue);
}

// Gives the dataset of the current row, or null. The row's pointer can be stale between
// DeleteDataset and the next FillList, so it is looked up in the manager before it is handed out;
// the handlers in this dialog rely on that.
TekKvDataset *TfKalvoraDatasetManagerEditor::SelectedDataset() const
{
    TekKalvoraDatasetManager *m = KalvoraDatasetManager();
    TekKvDataset *d = DsmRowDataset(lvDatasets, lvDatasets->currentRow());
    // Only while the manager still holds it.
    return m && d && m->IndexOf(d) >= 0 ? d : nullptr;
}

QString TfKalvoraDatasetManagerEditor::DatasetName() const
{
    const TekKvDataset *d = SelectedDataset();
    return d ? d->DatasetName() : QString();
}

// Selects the first row with that name, ignoring case. When no row has it, for instance because
// the filter hides it, the selection stays as it was.
void TfKalvoraDatasetManagerEditor::LocateDatasetName(const QString &AName)
{
    for (int row = 0; row < lvDatasets->rowCount(); ++row)
        if (lvDatasets->item(row, colName)->text().compare(AName, Qt::CaseInsensitive) == 0) {
            lvDatasets->selectRow(row);
            return;
        }
}

// Rebuilds the rows from the manager in its order. The name to reselect is taken before the rows
// go: that of the selected dataset under its present name, else FPreSelect. If that name is no
// longer listed, the first row stays selected.
void TfKalvoraDatasetManagerEditor::FillList()
{
    const TekKvDataset *current = SelectedDataset();
    const QString keep = current ? current->DatasetName() : FPreSelect;
    {
        // Without the block, clearing the table and selecting the first row would run
        // SelectionChanged on a list half built. One call at the end does it for the final
        // selection.
        const QSignalBlocker block(lvDatasets);
        lvDatasets->setRowCount(0);
        TekKalvoraDatasetManager *m = KalvoraDatasetManager();
        const TekKvDatasetType filter = FilterType();
        for (int i = 0; m && i < m->Count(); ++i) {
            TekKvDataset *d = m->GetItem(i);
            // Datasets of this subtype are kept out of the list, yet they still take a position in
            // the manager, so a row number is not an index into the manager.
            if (d->DatasetSubType() == TekKvDatasetSubType::dsstAttributeWell)
                continue;
            if (filter != TekKvDatasetType::dstNone && d->DatasetType() != filter)
                continue;
            const int row = lvDatasets->rowCount();
            lvDatasets->insertRow(row);
            auto *name = new QTableWidgetItem(d->DatasetName());
            // The pointer travels as an integer in the name cell. DsmRowDataset reads it from
            // column 0, so colName has to stay the first column. The row does not own the dataset.
            name->setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(d)));
            lvDatasets->setItem(row, colName, name);
            lvDatasets->setItem(row, colType, new QTableWidgetItem(d->TypeAsString()));
            TekKvSource *s = d->GetSource();
            lvDatasets->setItem(row, colSource, new QTableWidgetItem(s ? s->TypeAsString() : QStringLiteral("N/A")));
            lvDatasets->setItem(row, colUsed, new QTableWidgetItem(d->InUseAsString()));
            auto *online = new QTableWidgetItem(s ? s->OnlineAsString() : QStringLiteral("N/A"));
            // Only a source that exists and is offline is red; a dataset without a source shows a
            // plain N/A.
            if (s && !s->OnLine())
                online->setForeground(Qt::red);
            lvDatasets->setItem(row, colOnline, online);
            lvDatasets->setItem(row, colInfo, new QTableWidgetItem(d->GetInfoString()));
        }
        if (lvDatasets->rowCount() > 0)
            lvDatasets->selectRow(0);
    }
    if (!keep.isEmpty()) {
        const QSignalBlocker block(lvDatasets);
        LocateDatasetName(keep);
    }
    SelectionChanged();
}

void TfKalvoraDatasetManagerEditor::SelectionChanged()
{
    EnableActions();
    UpdatePreview();
}

// Sets every action that depends on the selection, the filter or the manager's content. It must
// run after each change to one of them; FillList sees to it through SelectionChanged.
void TfKalvoraDatasetManagerEditor::EnableActions()
{
    TekKalvoraDatasetManager *m = KalvoraDatasetManager();
    TekKvDataset *d = SelectedDataset();
    const bool typed = FilterType() != TekKvDatasetType::dstNone;
    // A new dataset takes its type from the filter, so nothing can be added under "(All Types)".
    aAdd->setEnabled(typed);
    bAdd->setEnabled(typed);
    const QString addTip = typed ? QStringLiteral("Create new dataset") : QStringLiteral("Select dataset type first");
    aAdd->setToolTip(addTip);
    bAdd->setToolTip(addTip);
    aDeleteUnused->setEnabled(m && m->GetNotInUseCount() > 0);
    for (QAction *a : {aEdit, aUsedBy, aRename, aClone, aReload})
        a->setEnabled(d);
    aConfig->setEnabled(d && d->GetConfigEditorEnabled());
    // A dataset in use cannot be deleted, and the hint then tells why the action is off.
    const bool used = d && d->InUse();
    aDelete->setEnabled(d && !used);
    aDelete->setToolTip(used ? QStringLiteral("The dataset is in use and cannot be deleted")
                             : QStringLiteral("Delete selected dataset"));
    // The limits are those of the manager's list. With three datasets, position 0 cannot go up and
    // position 2 cannot go down; without a selection the position is -1 and both are off.
    const int at = m && d ? m->IndexOf(d) : -1;
    aMoveUp->setEnabled(at > 0);
    aMoveDown->setEnabled(at >= 0 && at < m->Count() - 1);
}

void TfKalvoraDatasetManagerEditor::UpdatePreview()
{
    TekKvDataset *d = SelectedDataset();
    if (!d) {
        lSource->clear();
        lInfo->clear();
        pPreviewBar->hide();
        return;
    }
    if (TekKvSource *s = d->GetSource()) {
        lSource->setText(QStringLiteral("Source: ") + s->SourceDisplay());
        lSource->setStyleSheet(QStringLiteral("color: ") + DsmColor(s->PathColor()).name());
    } else {
        lSource->setText(QStringLiteral("No Source"));
        lSource->setStyleSheet(QStringLiteral("color: red"));
    }
    imgPreview->setPixmap(QPixmap::fromImage(d->PreviewBitmap()));
    lInfo->setText(d->GetInfoString());
    // The bar offers an update only where one can succeed: the dataset's metadata is out of date
    // and it is online. Freeform files are left out.
    pPreviewBar->setVisible(d->MetaDataMustUpdate() && d->GetOnLine()
                            && d->DatasetType() != TekKvDatasetType::dstFreeformFile);
}

// Gives the focus to the first visible one of OK, Cancel and Close, so it suits both button sets
// of SetShowCloseButton.
void TfKalvoraDatasetManagerEditor::FocusCloseButton()
{
    (bOK->isVisible() ? bOK : (bCancel->isVisible() ? bCancel : bClose))->setFocus();
}

// Closes an edit. The user is asked only if the dataset was changed and objects use it; a Yes
// reloads it for them. The flag is cleared for either answer, so the same change is not asked
// about again after the next edit.
void TfKalvoraDatasetManagerEditor::AfterEdit(TekKvDataset *ADataset)
{
    TekKalvoraDatasetManager *m = KalvoraDatasetManager();
    if (!ADataset || !m)
        return;
    if (ADataset->HasBeenChanged() && ADataset->InUse()
        && AskUser(QStringLiteral("The dataset has changed: ") + ADataset->DatasetName()
                       + QStringLiteral("\nRefresh data in all objects that use this dataset now?"),
                   TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
               == TModalResult::mrYes)
        m->ReloadDataset(ADataset);
    ADataset->SetHasBeenChanged(false);
}

void TfKalvoraDatasetManagerEditor::AddClick()
{
    TekKalvoraDatasetManager *m = KalvoraDatasetManager();
    if (!m)
        return;
    // The action is off without a type, but the check is repeated here for calls that do not come
    // through it.
    const TekKvDatasetType type = FilterType();
    if (type == TekKvDatasetType::dstNone) {
        DsmInform(QStringLiteral("Select dataset type first"));
        return;
    }
    // The dataset enters the manager before its editor opens, so the list can already show it. If
    // the editor is cancelled it is deleted again below.
    TekKvDataset *d = m->AddNewDataset(type);
    if (!d) {
        AskUser(QStringLiteral("This program cannot make datasets of the type ") + cbType->currentText(),
                TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return;
    }
    FPreSelect.clear();
    FillList();
    LocateDatasetName(d->DatasetName());
    // The name alone may fit another row or be empty, so the row is also looked up by the pointer,
    // which is unique.
    for (int row = 0; row < lvDatasets->rowCount(); ++row)
        if (DsmRowDataset(lvDatasets, row) == d)
            lvDatasets->selectRow(row);
    if (d->ShowEditor()) {
        FPreSelect = d->DatasetName();
        FillList();
        LocateDatasetName(d->DatasetName());
        // The editor has set the flag for a dataset that is new to the scene. It is dropped here
        // without the question of AfterEdit.
        d->SetHasBeenChanged(false);
    } else {
        m->DeleteDataset(d);
        // The row still holds the deleted pointer, but SelectedDataset finds it missing in the
        // manager. FPreSelect was cleared, so the first row gets selected.
        FillList();
    }
    UpdatePreview();
    FocusCloseButton();
}

void TfKalvoraDatasetManagerEditor::EditClick()
{
    TekKvDataset *d = SelectedDataset();
    if (!d)
        return;
    // A cancelled editor leaves the list and the flag as they are; nothing is rebuilt or asked.
    if (!d->ShowEditor())
        return;
    // The name is read after the editor, which may have changed it.
    FPreSelect = d->DatasetName();
    FillList();
    LocateDatasetName(d->DatasetName());
    UpdatePreview();
    // The question comes after the list is rebuilt, so the user already sees the edited values
    // while answering.
    AfterEdit(d);
    FocusCloseButton();
}

void TfKalvoraDatasetManagerEditor::ConfigClick()
{
    TekKvDataset *d = SelectedDataset();
    if (!d || !d->GetConfigEditorEnabled())
        return;
    if (d->ShowConfigEditor()) {
        // An accepted configuration counts as a change whatever was altered in it, so AfterEdit
        // asks whenever the dataset is in use.
        d->SetHasBeenChanged(true);
        FillList();
        AfterEdit(d);
    }
}

void TfKalvoraDatasetManagerEditor::DeleteClick()
{
    TekKalvoraDatasetManager *m = KalvoraDatasetManager();
    TekKvDataset *d = SelectedDataset();
    if (!m || !d)
        return;
    // Checked again at the moment of deletion, as objects may have started to use the dataset
    // since the actions were last updated.
    if (d->InUse()) {
        AskUser(QStringLiteral("The dataset is in use and cannot be deleted!"), TMsgDlgType::mtError,
                {TMsgDlgBtn::mbOK});
        return;
    }
    if (AskUser(QStringLiteral("Delete dataset: \"") + d->DatasetName() + QStringLiteral("\""),
                TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
        != TModalResult::mrYes)
        return;
    // The row is remembered before the list is rebuilt, so that the selection can stay near the
    // gap.
    const int row = lvDatasets->currentRow();
    m->DeleteDataset(d);
    // With no name to look for and no current cell, FillList does not search for the dataset just
    // deleted.
    FPreSelect.clear();
    lvDatasets->setCurrentCell(-1, -1);
    FillList();
    // The row that moved up into the gap is selected, or the new last one. Of five rows, deleting
    // row 1 selects row 1 again, while deleting row 4 selects row 3.
    if (lvDatasets->rowCount() > 0)
        lvDatasets->selectRow(std::min(row, lvDatasets->rowCount() - 1));
    UpdatePreview();
}

void TfKalvoraDatasetManagerEditor::DeleteUnusedClick()
{
    if (TekKalvoraDatasetManager *m = KalvoraDatasetManager()) {
        m->DeleteAllUnused(true);
        // The selected dataset may be among those deleted. Without a current cell FillList goes by
        // FPreSelect, or by the first row if that name is gone.
        lvDatasets->setCurrentCell(-1, -1);
        FillList();
    }
}

// Asks until the user gives a usable name or cancels. An empty result means cancelled; it is
// unambiguous because an empty name is never accepted. The dataset itself is passed to the name
// check, so that the check looks for other datasets with the name.
QString TfKalvoraDatasetManagerEditor::AskNewName(TekKvDataset *ADataset, bool AClone)
{
    TekKalvoraDatasetManager *m = KalvoraDatasetManager();
    const QString oldName = ADataset->DatasetName();
    QString proposal = oldName;
    for (;;) {
        bool ok = false;
        const QString typed = AClone ? QInputDialog::getText(this, QStringLiteral("Clone Dataset"),
                                                             QStringLiteral("Enter name for new dataset"),
                                                             QLineEdit::Normal, proposal, &ok)
                                     : QInputDialog::getText(this, QStringLiteral("Rename Dataset"),
                                                             QStringLiteral("Enter new name for dataset: ") + oldName,
                                                             QLineEdit::Normal, proposal, &ok);
        if (!ok)
            return QString();
        if (m && m->DatasetNameExists(typed, ADataset)) {
            if (AskUser(DsmNameUsedText(typed), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel})
                != TModalResult::mrOk)
                return QString();
            // After a clash the field opens empty, so the used name is not proposed again.
            proposal.clear();
            continue;
        }
        // A renamed dataset loses its slashes; a clone keeps the name as typed.
        const QString name = AClone ? typed : QString(typed).remove(u'\\').remove(u'/');
        // The old name is refused for a rename, where it would change nothing, and for a clone,
        // which would share it with its original. For a rename the stripped name counts: "We/lls"
        // typed for "Wells" becomes "Wells" and is asked again.
        if (name.isEmpty() || name == oldName) {
            proposal = name;
            continue;
        }
        // The stripped name must be free as well.
        if (m && m->DatasetNameExists(name, ADataset)) {
            // Stripping can create a clash that the first check did not see: with another dataset
            // named "Wells2", the typed "Wells/2" is free but its stripped form is taken.
            if (AskUser(DsmNameUsedText(name), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel})
                != TModalResult::mrOk)
                return QString();
            proposal.clear();
            continue;
        }
        return name;
    }
}

void TfKalvoraDatasetManagerEditor::RenameClick()
{
    TekKalvoraDatasetManager *m = KalvoraDatasetManager();
    TekKvDataset *d = SelectedDataset();
    // The clients are found by name, so a dataset without one cannot be renamed here.
    if (!m || !d || d->DatasetName().isEmpty())
        return;
    const QString oldName = d->DatasetName();
    const QString newName = AskNewName(d, false);
    if (newName.isEmpty())
        return;
    // The objects first, so that each replaces the old name in its references.
    std::vector<IekKvDatasetClient *> clients;
    // The manager looks the clients up by the old name, so they must be collected before the
    // dataset gets the new one.
    m->GetDatasetClients(oldName, clients);
    for (IekKvDatasetClient *c : clients)
        c->RenameDataset(oldName, newName);
    d->SetDatasetName(newName);
    FPreSelect = newName;
    FillList();
    LocateDatasetName(newName);
}

void TfKalvoraDatasetManagerEditor::CloneClick()
{
    TekKalvoraDatasetManager *m = KalvoraDatasetManager();
    TekKvDataset *d = SelectedDataset();
    if (!m || !d)
        return;
    const QString name = AskNewName(d, true);
    if (name.isEmpty())
        return;
    // The clone is made as an empty dataset of the same type and then filled from the original.
    // Like a new dataset, it is in the manager before its editor is shown.
    TekKvDataset *clone = m->AddNewDataset(d->DatasetType());
    if (!clone) {
        AskUser(QStringLiteral("This program cannot make datasets of the type ") + d->TypeAsString(),
                TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return;
    }
    clone->Assign(d);
    // The name is set after Assign, so that the clone ends up with the new name whatever Assign
    // copies.
    clone->SetDatasetName(name);
    // The original is still the current row, so FillList reselects that one; the call to
    // LocateDatasetName then moves the selection to the clone.
    FPreSelect = name;
    FillList();
    LocateDatasetName(name);
    if (clone->ShowEditor()) {
        FPreSelect = clone->DatasetName();
        FillList();
        LocateDatasetName(clone->DatasetName());
        clone->SetHasBeenChanged(false);
    } else {
        m->DeleteDataset(clone);
        // The current row now points to the deleted clone, which SelectedDataset rejects, so
        // FillList goes by this name and returns to the original.
        FPreSelect = d->DatasetName();
        FillList();
    }
    UpdatePreview();
    FocusCloseButton();
}

void TfKalvoraDatasetManagerEditor::UsedByClick()
{
    TekKalvoraDatasetManager *m = KalvoraDatasetManager();
    TekKvDataset *d = SelectedDataset();
    if (!m || !d)
        return;
    // The list of clients is collected at the moment of the click. For a dataset that nothing
    // uses, the message holds just the heading.
    std::vector<IekKvDatasetClient *> clients;
    m->GetDatasetClients(d->DatasetName(), clients);
    QString text = QStringLiteral("Dataset: ") + d->DatasetName() + QStringLiteral(" is used by: \n");
    for (IekKvDatasetClient *c : clients)
        text += QStringLiteral("-> ") + c->ClientName() + QLatin1Char('\n');
    DsmInform(text);
}

void TfKalvoraDatasetManagerEditor::ReloadClick()
{
    TekKalvoraDatasetManager *m = KalvoraDatasetManager();
    if (TekKvDataset *d = SelectedDataset(); m && d)
        m->ReloadDataset(d);
}

// Reloads the datasets of the listed rows in turn, so a type filter limits what is reloaded. The
// selection moves along as a sign of progress and returns to its old row at the end.
void TfKalvoraDatasetManagerEditor::ReloadAllClick()
{
    TekKalvoraDatasetManager *m = KalvoraDatasetManager();
    if (!m)
        return;
    const int current = lvDatasets->currentRow();
    // The user must not change the list or close the dialog by its buttons while the loop walks
    // over the rows.
    setEnabled(false);
    try {
        for (int row = 0; row < lvDatasets->rowCount(); ++row) {
            lvDatasets->selectRow(row);
            // The loop does not return to the event loop by itself, so the new selection is
            // painted at once.
            lvDatasets->repaint();
            // A row whose dataset has left the manager during the loop is skipped.
            if (TekKvDataset *d = SelectedDataset())
                m->ReloadDataset(d);
        }
    } catch (const kv::EKvError &e) {
        // An error ends the whole run. The dialog must be enabled before the error is passed on,
        // or it would stay locked.
        SourceLog(QStringLiteral("Reload of all datasets stopped: ") + e.Message());
        setEnabled(true);
        throw;
    }
    setEnabled(true);
    if (current >= 0 && current < lvDatasets->rowCount())
        lvDatasets->selectRow(current);
}

// Reads the metadata anew and rebuilds the whole list, so the row texts follow as well.
// UpdateNowClick refreshes only the preview side.
void TfKalvoraDatasetManagerEditor::RefreshClick()
{
    TekKvDataset *d = SelectedDataset();
    if (d) {
        kv::TWaitCursor wait;
        d->UpdateMetaData();
        FPreSelect = d->DatasetName();
    }
    FillList();
}

void TfKalvoraDatasetManagerEditor::UpdateNowClick()
{
    if (TekKvDataset *d = SelectedDataset()) {
        kv::TWaitCursor wait;
        d->UpdateMetaData();
    }
    UpdatePreview();
}

// Moves the selected dataset by one position in the manager's full list. Hidden datasets count
// too: with the filter on Grid and the order Grid A, Wells B, Grid C, moving C up passes B and the
// visible order stays A, C.
void TfKalvoraDatasetManagerEditor::MoveClick(int AStep)
{
    TekKalvoraDatasetManager *m = KalvoraDatasetManager();
    TekKvDataset *d = SelectedDataset();
    if (!m || !d)
        return;
    const int at = m->IndexOf(d);
    const int to = at + AStep;
    if (at < 0 || to < 0 || to >= m->Count())
        return;
    // Extract hands over the ownership, and Insert gives it back at the new position. The raw
    // pointer stays valid meanwhile, but FillList has to wait until after Insert, since
    // SelectedDataset accepts only what the manager holds.
    std::unique_ptr<TekKvDataset> item = m->Extract(d);
    m->Insert(to, std::move(item));
    FPreSelect = d->DatasetName();
    FillList();
    LocateDatasetName(d->DatasetName());
    EnableActions();
}

void TfKalvoraDatasetManagerEditor::SortByNameClick()
{
    if (TekKalvoraDatasetManager *m = KalvoraDatasetManager()) {
        m->SortByName();
        FillList();
        EnableActions();
    }
}

void TfKalvoraDatasetManagerEditor::SortByTypeClick()
{
    if (TekKalvoraDatasetManager *m = KalvoraDatasetManager()) {
        m->SortByNameAndType();
        FillList();
        EnableActions();
    }
}

void TfKalvoraDatasetManagerEditor::SourceManagerClick()
{
    if (TekKalvoraSourceManager *s = KalvoraSourceManager())
        s->ShowEditor();
}

// OK without a selection is possible after a confirmation. DatasetName is then empty, and users of
// SelectDatasetDialog must be ready for that.
void TfKalvoraDatasetManagerEditor::OKClick()
{
    if (!SelectedDataset()
        && AskUser(QStringLiteral("No dataset is selected!"), TMsgDlgType::mtWarning,
                   {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel})
               != TModalResult::mrOk)
        return;
    accept();
}

// ---- Dataset Editor -----------------------------------------------------------------------

namespace {
// The default range of the spin box ends below 100 and would clip map coordinates. Values are
// rounded to three decimals: 1234.56789 set here reads back as 1234.568.
QDoubleSpinBox *DsEdCoordEdit(QWidget *AParent)
{
    auto *e = new QDoubleSpinBox(AParent);
    e->setRange(-1e12, 1e12);
    e->setDecimals(3);
    return e;
}

// A field for display only: its text can be selected and copied but not edited.
QLineEdit *DsEdReadOnly(QWidget *AParent, const QString &AHint)
{
    auto *e = new QLineEdit(AParent);
    e->setReadOnly(true);
    e->setToolTip(AHint);
    e->setBackgroundRole(QPalette::Button);
    return e;
}

void DsEdColor(QLineEdit *AEdit, TColor AColor)
{
    AEdit->setStyleSheet(QStringLiteral("color: ") + DsmColor(AColor).name());
}
} // namespace

TfDatasetEditor::TfDatasetEditor(QWidget *AParent) : QDialog(AParent)
{
    setWindowTitle(QStringLiteral("Dataset Editor"));
    setObjectName(QStringLiteral("fDatasetEditor"));
    eName = new QLineEdit(this);
    eName->setObjectName(QStringLiteral("eName"));
    eName->setToolTip(QStringLiteral("Dataset name. Dataset name must be unique in scene"));
    eInfo = DsEdReadOnly(this, QStringLiteral("Summary dataset info"));
    eType = DsEdReadOnly(this, QStringLiteral("Dataset type"));
    eUsed = DsEdReadOnly(this, QStringLiteral("Dataset use status"));
    eLocation = DsEdReadOnly(this, QStringLiteral("Path to source file "));
    eLocation->setObjectName(QStringLiteral("eLocation"));
    eSourceType = DsEdReadOnly(this, QStringLiteral("Source type"));
    eOnline = DsEdReadOnly(this, QStringLiteral("Source status"));
    bSource = new QPushButton(QStringLiteral("..."), this);
    bSource->setObjectName(QStringLiteral("bSource"));
    bSource->setToolTip(QStringLiteral("Locate source using Source Manager"));
    cbExtentFixed = new QCheckBox(QStringLiteral("Fixed extent (else the scene extent)"), this);
    eMinX = DsEdCoordEdit(this);
    eMaxX = DsEdCoordEdit(this);
    eMinY = DsEdCoordEdit(this);
    eMaxY = DsEdCoordEdit(this);
    eBuffer = DsEdCoordEdit(this);
    // The shared range also allows negative values, which a buffer must not have.
    eBuffer->setMinimum(0);
    bConfig = new QPushButton(QStringLiteral("Configure Dataset..."), this);
    bConfig->setObjectName(QStringLiteral("bConfigure"));
    bConfig->setToolTip(QStringLiteral("Advanced dataset configuration"));
    bOK = new QPushButton(QStringLiteral("OK"), this);
    bOK->setDefault(true);
    bCancel = new QPushButton(QStringLiteral("Cancel"), this);
    // As in the manager dialog, Enter presses OK even while another button has the focus, which
    // matters here because the focus is often put on Cancel.
    for (QPushButton *b : {bSource, bConfig, bCancel})
        b->setAutoDefault(false);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Dataset Name:"), eName);
    form->addRow(QStringLiteral("Dataset Info:"), eInfo);
    form->addRow(QStringLiteral("Dataset Type:"), eType);
    form->addRow(QStringLiteral("Used:"), eUsed);
    auto *sourceBox = new QGroupBox(QStringLiteral("Source"), this);
    auto *sourceForm = new QFormLayout(sourceBox);
    auto *location = new QHBoxLayout;
    location->addWidget(eLocation, 1);
    location->addWidget(bSource);
    sourceForm->addRow(QStringLiteral("Location:"), location);
    sourceForm->addRow(QStringLiteral("Type:"), eSourceType);
    sourceForm->addRow(QStringLiteral("Online:"), eOnline);
    auto *extent = new QGridLayout;
    extent->addWidget(cbExtentFixed, 0, 0, 1, 4);
    extent->addWidget(new QLabel(QStringLiteral("Min X:"), this), 1, 0);
    extent->addWidget(eMinX, 1, 1);
    extent->addWidget(new QLabel(QStringLiteral("Max X:"), this), 1, 2);
    extent->addWidget(eMaxX, 1, 3);
    extent->addWidget(new QLabel(QStringLiteral("Min Y:"), this), 2, 0);
    extent->addWidget(eMinY, 2, 1);
    extent->addWidget(new QLabel(QStringLiteral("Max Y:"), this), 2, 2);
    extent->addWidget(eMaxY, 2, 3);
    extent->addWidget(new QLabel(QStringLiteral("Extent buffer (m):"), this), 3, 0);
    extent->addWidget(eBuffer, 3, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(bConfig);
    buttons->addStretch();
    buttons->addWidget(bOK);
    buttons->addWidget(bCancel);
    auto *main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addWidget(sourceBox);
    main->addLayout(extent);
    main->addLayout(buttons);

    // The four limits can be edited only for a fixed extent; the buffer stays editable in both
    // cases.
    auto enableExtent = [this] {
        for (QDoubleSpinBox *e : {eMinX, eMaxX, eMinY, eMaxY})
            e->setEnabled(cbExtentFixed->isChecked());
    };
    connect(cbExtentFixed, &QCheckBox::toggled, this, enableExtent);
    // The toggled signal comes only with a change, so the initial unchecked state has to be
    // applied by hand.
    enableExtent();
    connect(bSource, &QPushButton::clicked, this, [this] { SourceClick(); });
    connect(bConfig, &QPushButton::clicked, this, [this] { ConfigClick(); });
    connect(bOK, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(this);
}

// Binds the dialog to a dataset that it does not own and that must outlive it. The old name is
// kept because Apply needs it to find the clients of a renamed dataset.
void TfDatasetEditor::SetDataset(TekKvDataset *ADataset)
{
    FDataset = ADataset;
    if (!FDataset)
        return;
    FOldName = FDataset->DatasetName();
    // Starts from a clean flag, so that afterwards it tells whether this dialog changed the
    // dataset.
    FDataset->SetHasBeenChanged(false);
    FillControls();
    UpdateButtons();
}

// Loads all fields from the dataset, the name included. Callers that run while the user is typing
// must save the name field before and put it back afterwards.
void TfDatasetEditor::FillControls()
{
    if (!FDataset)
        return;
    // Without a source the three source fields keep what they showed.
    if (TekKvSource *s = FDataset->GetSource()) {
        eLocation->setText(s->SourceDisplay());
        DsEdColor(eLocation, s->PathColor());
        eSourceType->setText(s->TypeAsString());
        eOnline->setText(s->OnlineAsString());
        DsEdColor(eOnline, s->PathColor());
    }
    eName->setText(FDataset->DatasetName());
    eType->setText(FDataset->TypeAsString());
    eUsed->setText(FDataset->InUseAsString());
    eInfo->setText(FDataset->GetInfoString());
    // Also after a type dialog changed them.
    cbExtentFixed->setChecked(FDataset->ExtentIsFixed());
    // The limits are shown for a scene extent too, where their fields are disabled.
    const TqmExtent &e = FDataset->GetExtent();
    eMinX->setValue(e.MinX());
    eMaxX->setValue(e.MaxX());
    eMinY->setValue(e.MinY());
    eMaxY->setValue(e.MaxY());
    eBuffer->setValue(FDataset->ExtentBuffer());
}

void TfDatasetEditor::UpdateButtons()
{
    if (!FDataset)
        return;
    const TekKvSource *s = FDataset->GetSource();
    // A dataset from this kind of source is bound to it: the button is off and the hint gives the
    // reason.
    const bool portal = s && s->SourceType() == TekKvSourceType::stNbPostGreSQL;
    bSource->setEnabled(!portal);
    bSource->setToolTip(portal ? QStringLiteral("The cloud portal source of this dataset cannot be changed")
                               : QStringLiteral("Locate source using Source Manager"));
    bConfig->setEnabled(FDataset->GetConfigEditorEnabled());
    bConfig->setToolTip(FDataset->GetConfigEditorEnabled()
                            ? QStringLiteral("Advanced dataset configuration")
                            : QStringLiteral("Choose an online source of this dataset first"));
}

// Fills in a unique name made from the dataset type, but only if the field is empty and there is a
// source. A typed name is thus not replaced.
void TfDatasetEditor::ProposeDatasetName()
{
    TekKalvoraDatasetManager *m = KalvoraDatasetManager();
    if (m && FDataset && eName->text().isEmpty() && FDataset->GetSource())
        eName->setText(m->GetUniqueName(FDataset->TypeAsString()));
}

void TfDatasetEditor::SourceClick()
{
    TekKalvoraSourceManager *sources = KalvoraSourceManager();
    if (!FDataset || !sources)
        return;
    // Back from the Source Manager the dialog is active again.
    const auto backToCancel = qScopeGuard([this] { bCancel->setFocus(); });
    // Goes in as the present source and comes back as the one picked.
    TekKvSource *chosen = FDataset->GetSource();
    if (!sources->SelectSource(FDataset->SourceTypeSet(), FDataset->SourceSubTypeSet(), chosen,
                               FDataset->DatasetType()))
        return;
    if (chosen)
        FDataset->SetSourceName(chosen->SourceName());
    // The source and both flags go into the dataset at once, not in Apply, so they hold even if
    // the configuration dialog below is cancelled.
    FDataset->SetMetaDataMustUpdate(true);
    FDataset->SetHasBeenChanged(true);
    // The configuration is asked about after the new source is set and opens directly for datasets
    // that support it, except graphics. It stands last in the condition, so it opens only when the
    // other tests pass.
    if (chosen && FDataset->GetConfigEditorEnabled() && FDataset->DatasetType() != TekKvDatasetType::dstGraphic
        && FDataset->ShowConfigEditor()) {
        // The metadata is read before FillControls, which shows values such as the info string.
        FDataset->UpdateMetaData();
        const QString typed = eName->text();
        FillControls();
        eName->setText(typed);
        ProposeDatasetName();
    }
    // Repeated outside the branch, because without an accepted configuration FillControls has not
    // run and the fields would still show the former source.
    if (TekKvSource *s = FDataset->GetSource()) {
        eLocation->setText(s->SourceDisplay());
        DsEdColor(eLocation, s->PathColor());
        eSourceType->setText(s->TypeAsString());
        eOnline->setText(s->OnlineAsString());
    }
    UpdateButtons();
}

// Checks the controls without writing to the dataset. The first failure gives a message, puts the
// focus on a field to correct and ends the check. " a/b " is tested as "ab", while "/" or blanks
// alone count as a missing name.
bool TfDatasetEditor::Validate()
{
    TekKalvoraDatasetManager *m = KalvoraDatasetManager();
    const QString typed = eName->text().trimmed();
    // The name kept is the typed one without slashes (Apply drops them); it
    // must not be empty or clash with another dataset's.
    const QString name = QString(typed).remove(u'/');
    auto refuse = [this](const QString &AText) {
        // Must be set before the message: when it closes, the dialog is activated again and
        // event() would otherwise move the focus to Cancel.
        FKeepFocus = true;
        AskUser(AText, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        eName->setFocus();
        return false;
    };
    if (name.isEmpty())
        return refuse(QStringLiteral("Name for dataset is missing!"));
    if (m && m->DatasetNameExists(name, FDataset))
        return refuse(QStringLiteral("Name: \"") + name + QStringLiteral("\" is used by other dataset"));
    if (name.contains(u'\\'))
        return refuse(QStringLiteral("Dataset name can not contain the character '\\'"));
    // Equal limits are refused as well: 100 to 100 fails. Limits of an extent that is not fixed
    // are not checked, as Apply does not store them.
    if (cbExtentFixed->isChecked() && (eMinX->value() >= eMaxX->value() || eMinY->value() >= eMaxY->value())) {
        FKeepFocus = true;
        AskUser(QStringLiteral("The extent minimum must be less than its maximum!"), TMsgDlgType::mtInformation,
                {TMsgDlgBtn::mbOK});
        eMinX->setFocus();
        return false;
    }
    return true;
}

// Puts the focus on Cancel whenever the window becomes active, including the first time.
// FKeepFocus suspends this for a single activation and is reset here. The base class must still
// receive the event.
bool TfDatasetEditor::event(QEvent *AEvent)
{
    if (AEvent->type() == QEvent::WindowActivate) {
        if (!FKeepFocus)
            bCancel->setFocus();
        FKeepFocus = false;
    }
    return QDialog::event(AEvent);
}

// Writes the controls into the dataset; Validate must have passed, since nothing is checked here.
void TfDatasetEditor::Apply()
{
    if (!FDataset)
        return;
    const QString newName = eName->text().trimmed().remove(u'\\').remove(u'/');
    const bool fixed = cbExtentFixed->isChecked();
    TqmExtent &e = FDataset->ExtentFixed();
    // The comparison has to come before the setters below, which would make both sides equal. It
    // covers the fixed switch, the buffer and, for a fixed extent, its four limits. The limits of
    // an extent that stays unfixed do not count.
    if (fixed != FDataset->ExtentIsFixed()
        || (fixed
            && (e.MinX() != eMinX->value() || e.MaxX() != eMaxX->value() || e.MinY() != eMinY->value()
                || e.MaxY() != eMaxY->value()))
        || FDataset->ExtentBuffer() != eBuffer->value())
        FDataset->SetHasBeenChanged(true);
    FDataset->SetExtentIsFixed(fixed);
    // With the switch off the stored fixed limits are left alone.
    if (fixed) {
        e.SetMinX(eMinX->value());
        e.SetMaxX(eMaxX->value());
        e.SetMinY(eMinY->value());
        e.SetMaxY(eMaxY->value());
    }
    FDataset->SetExtentBuffer(eBuffer->value());
    // A dataset that had no name cannot be referred to by one, so there are no clients to tell.
    // Otherwise they are collected by the old name and renamed before the dataset, as in
    // RenameClick.
    if (!FOldName.isEmpty() && newName != FOldName) {
        if (TekKalvoraDatasetManager *m = KalvoraDatasetManager()) {
            std::vector<IekKvDatasetClient *> clients;
            m->GetDatasetClients(FOldName, clients);
            for (IekKvDatasetClient *c : clients)
                c->RenameDataset(FOldName, newName);
        }
    }
    FDataset->SetDatasetName(newName);
}

void TfDatasetEditor::OKClick()
{
    if (!Validate())
        return;
    Apply();
    accept();
}

void TfDatasetEditor::ConfigClick()
{
    if (!FDataset)
        return;
    const auto backToCancel = qScopeGuard([this] { bCancel->setFocus(); });
    if (FDataset->ShowConfigEditor()) {
        // Read only if the configuration left the metadata out of date, and before the controls
        // are filled from it.
        if (FDataset->MetaDataMustUpdate())
            FDataset->UpdateMetaData();
        FDataset->SetHasBeenChanged(true);
    }
    // The controls are refilled after a cancelled configuration too; the name typed so far
    // survives this, and an empty one may get a proposal.
    const QString typed = eName->text();
    FillControls();
    eName->setText(typed);
    ProposeDatasetName();
}

// ---- Installation -------------------------------------------------------------------------

bool ShowDatasetEditorDialog(TekKvDataset *ADataset)
{
    // The dialog lives only for this call; the result is true after OK and false after any other
    // way of closing.
    TfDatasetEditor dlg;
    dlg.SetDataset(ADataset);
    return dlg.exec() == QDialog::Accepted;
}

// Lets the user pick a dataset. AType is the filter on the way in and the chosen type on the way
// out; on Cancel neither AType nor ADatasetName is written.
bool SelectDatasetDialog(TekKvDatasetType &AType, const TekKvDatasetTypeSet &ATypes, const QString &APreSelect,
                         QString &ADatasetName)
{
    TfKalvoraDatasetManagerEditor dlg;
    // One type asked for: the filter is fixed to it; a set of types: the
    // user picks among them.
    const bool oneType = ATypes.isEmpty() && AType != TekKvDatasetType::dstNone;
    // The order matters: setting the type set resets the filter, so the type follows it, and the
    // preselection comes last because each earlier call fills the list and selects a row of its
    // own.
    dlg.SetDatasetTypeSet(ATypes);
    dlg.SetDatasetType(AType);
    dlg.SetAllowChangeSorting(!oneType);
    dlg.SetPreSelectDataset(APreSelect);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    ADatasetName = dlg.DatasetName();
    // With one type asked for, the caller gets it back unchanged. Otherwise DatasetType decides,
    // which gives dstNone if the user left the filter on "(All Types)".
    AType = oneType ? AType : dlg.DatasetType();
    return true;
}

// Opens the manager just for managing: the filter is free and there is only Close, so there is no
// choice to return.
void ShowDatasetManagerDialog()
{
    TfKalvoraDatasetManagerEditor dlg;
    dlg.SetAllowChangeSorting(true);
    dlg.SetShowCloseButton(true);
    dlg.exec();
}
