/*
 * Shows the records of a voxel model in a table, counts the selected voxels, and writes ticked
 * attribute values into them, each job in its own tool window. The table model maps grid rows to
 * record numbers and reads cells by moving the cursor of the shared dataset, so code that walks
 * the dataset has to expect the cursor to have moved. Table and 3D selection follow each other in
 * both directions, with FSyncing breaking the loop between them. Cell edits are posted to the
 * dataset first and then reported to the voxel model. Notifications carry the model they come
 * from, and a form ignores those of a model other than its own.
 */
#include "kvVoxelsDataForms.h"

#include "kvFormatSettings.h"
#include "kvAttributesFieldsEditor.h"
#include "kvCapabilities.h"
#include "kvEditor.h"
#include "kvKalvoraGlobal.h"
#include "kvLog.h"
#include "kvMessages.h"
#include "kvSceneUi.h"
#include "qmRegistry.h"
#include "qmSymbolsEditor.h"
#include "qmVoxels.h"
#include "qmWidgetUtils.h"
#include "dataset/kvClientDataSet.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr unsigned kDataFormsRefreshMsg = 0x7E9; // the refresh broadcast after operations
// The folder last used in the symbol list editor is kept under this key, so all attribute rows
// share it.
const QString kVoxelsFormsGeneralKey = QStringLiteral("\\GeneralSettings");

// The program's settings store; a private one on the same files when the
// program has not opened its own (tests, tools).
TqmRegistry &FormsRegistry()
{
    // Asked again at each call: once the program has its own store, later calls use that one even
    // if the private store was made earlier.
    if (TqmRegistry *r = ProgramRegistry())
        return *r;
    // Built on the first call that needs it and kept until the program ends, so the returned
    // reference stays valid.
    static TqmRegistry local;
    return local;
}

// Walks of the table keep bound views from following the cursor.
class TControlsDisabled
{
public:
    // Accepts null and then does nothing. The dataset must outlive the guard, because the
    // destructor calls it.
    explicit TControlsDisabled(TDataSet *ADataSet) : FDataSet(ADataSet)
    {
        if (FDataSet)
            FDataSet->DisableControls();
    }
    // Runs on return and on exception alike, so a walk that throws halfway does not leave the
    // bound views disabled.
    ~TControlsDisabled()
    {
        if (FDataSet)
            FDataSet->EnableControls();
    }
    // A copy would call EnableControls a second time for one DisableControls.
    TControlsDisabled(const TControlsDisabled &) = delete;
    TControlsDisabled &operator=(const TControlsDisabled &) = delete;

private:
    TDataSet *FDataSet;
};
} // namespace

// ---------------------------------------------------------------- dataset grid

void TKvVoxelsDatasetModel::SetDataSet(TClientDataSet *ADataSet)
{
    // The reset is announced while the old dataset is still set. The form saves the column widths
    // in that signal under the old field names, so the assignment must stay after this call.
    beginResetModel();
    FDataSet = ADataSet;
    BuildRows();
    endResetModel();
}

// The model keeps the pointer and does not own the filter, so the filter must live as long as it
// is set here. An empty filter counts as none. Passing the same filter again rebuilds the rows,
// which RefreshLater relies on.
void TKvVoxelsDatasetModel::SetFilter(const TDataSetFilter *AFilter)
{
    beginResetModel();
    FFilter = AFilter && !AFilter->IsEmpty() ? AFilter : nullptr;
    BuildRows();
    endResetModel();
}

// Rebuilds the row list after the table has changed. The model reset also makes the form save and
// restore its column widths.
void TKvVoxelsDatasetModel::Refresh()
{
    beginResetModel();
    BuildRows();
    endResetModel();
}

// Fills FRows with the numbers of the matching records in table order, hence ascending, which the
// binary search in RowOfRecord needs. Without an active filter FRows stays empty and row and
// record number are the same. Example: if records 2, 5 and 9 match, rows 0, 1 and 2 stand for
// them.
void TKvVoxelsDatasetModel::BuildRows()
{
    FRows.clear();
    FFiltered = FFilter && FDataSet && FDataSet->Active();
    if (!FFiltered)
        return;
    TControlsDisabled quiet(FDataSet);
    // The walk ends past the last record, so the cursor is put back afterwards; a negative number
    // means there was no record to return to.
    const qint64 was = FDataSet->RecNo();
    FRows.reserve(size_t(FDataSet->RecordCount()));
    for (FDataSet->First(); !FDataSet->Eof(); FDataSet->Next())
        if (FFilter->Matches(*FDataSet))
            FRows.push_back(FDataSet->RecNo());
    if (was >= 0)
        FDataSet->SetRecNo(was);
}

// Record numbers count from 0 like the rows. A row outside the table gives -1, as does any row
// while no dataset is set or open, because rowCount is 0 then.
qint64 TKvVoxelsDatasetModel::RecordOfRow(int ARow) const
{
    if (ARow < 0 || ARow >= rowCount())
        return -1;
    return FFiltered ? FRows[size_t(ARow)] : qint64(ARow);
}

// The inverse of RecordOfRow; -1 when the record is filtered out or outside the table. With FRows
// 2, 5, 9, record 5 gives row 1. For record 6 the search stops at 9, which is not equal, so the
// result is -1.
int TKvVoxelsDatasetModel::RowOfRecord(qint64 ARecNo) const
{
    if (!FFiltered)
        return ARecNo >= 0 && ARecNo < rowCount() ? int(ARecNo) : -1;
    const auto it = std::lower_bound(FRows.begin(), FRows.end(), ARecNo);
    return it != FRows.end() && *it == ARecNo ? int(it - FRows.begin()) : -1;
}

// Puts the shared cursor on the record of a row before a cell is read or written. False means the
// cell must not be touched: no such row, a closed table, or a record being edited, which a cursor
// move would disturb.
bool TKvVoxelsDatasetModel::MoveTo(int ARow) const
{
    // The test for a negative record comes first below, as it also covers a null dataset.
    const qint64 rec = RecordOfRow(ARow);
    // The table may have been reloaded under the rows (a restored backup):
    // rows past its end read as empty until the rows are rebuilt.
    if (rec < 0 || !FDataSet->Active() || FDataSet->State() != TDataSetState::dsBrowse
        || rec >= FDataSet->RecordCount())
        return false;
    // A view asks for the cells of a row one after another; skipping the move when the cursor is
    // already there saves a seek for each further cell.
    if (FDataSet->RecNo() != rec)
        FDataSet->SetRecNo(rec);
    return true;
}

// Zero for a valid parent, as Qt expects of a table: cells have no children.
int TKvVoxelsDatasetModel::rowCount(const QModelIndex &AParent) const
{
    if (AParent.isValid() || !FDataSet || !FDataSet->Active())
        return 0;
    return FFiltered ? int(FRows.size()) : int(FDataSet->RecordCount());
}

int TKvVoxelsDatasetModel::columnCount(const QModelIndex &AParent) const
{
    return AParent.isValid() || !FDataSet ? 0 : FDataSet->FieldCount();
}

// Const for the view, yet it moves the dataset's cursor through MoveTo. Callers that depend on the
// current record must set it again after a view may have painted.
QVariant TKvVoxelsDatasetModel::data(const QModelIndex &AIndex, int ARole) const
{
    if (!AIndex.isValid() || (ARole != Qt::DisplayRole && ARole != Qt::EditRole) || !MoveTo(AIndex.row()))
        return {};
    const int f = AIndex.column();
    if (FDataSet->IsNull(f))
        return {};
    // Floats are shortened to 2 decimals for display only. The edit role falls through to the full
    // text, so opening and leaving a cell editor does not round the stored value.
    if (ARole == Qt::DisplayRole && kv::fieldtypes::Floats.contains(FDataSet->FieldType(f)))
        return FloatToStrFixed(FDataSet->AsFloat(f), 2);
    return FDataSet->AsString(f);
}

QVariant TKvVoxelsDatasetModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const
{
    if (ARole != Qt::DisplayRole || !FDataSet)
        return {};
    // Row labels count from 1 and number the rows shown, so with a filter on they differ from the
    // record numbers.
    if (AOrientation == Qt::Vertical)
        return ASection + 1;
    return ASection >= 0 && ASection < FDataSet->FieldCount() ? QVariant(FDataSet->FieldName(ASection)) : QVariant();
}

Qt::ItemFlags TKvVoxelsDatasetModel::flags(const QModelIndex &AIndex) const
{
    const Qt::ItemFlags f = QAbstractTableModel::flags(AIndex);
    return AllowEdit ? f | Qt::ItemIsEditable : f;
}

// Writes one cell as edit, set and post. The result is true only when the record was changed, and
// the row is not tested against the filter again here.
bool TKvVoxelsDatasetModel::setData(const QModelIndex &AIndex, const QVariant &AValue, int ARole)
{
    // AllowEdit is tested here too, because flags only keeps the view from opening an editor and
    // does not stop a direct call.
    if (!AllowEdit || ARole != Qt::EditRole || !AIndex.isValid() || !MoveTo(AIndex.row()))
        return false;
    const int f = AIndex.column();
    const QString text = AValue.toString();
    // A null field compares as empty text, so leaving an empty cell empty posts nothing and does
    // not mark the model as edited.
    if ((FDataSet->IsNull(f) ? QString() : FDataSet->AsString(f)) == text)
        return false;
    try {
        FDataSet->Edit();
        // Clearing a cell stores null, not an empty string or a zero.
        if (text.isEmpty())
            FDataSet->SetNull(f);
        else
            FDataSet->SetAsString(f, text);
        FDataSet->Post();
    } catch (const kv::EKvError &e) {
        // A value the field does not take: the cell keeps its value.
        LogCaught(QStringLiteral("TKvVoxelsDatasetModel"), e.Message());
        // Takes the dataset out of the edit state. If it stayed there, MoveTo would refuse each
        // row and the whole table would read as empty.
        FDataSet->Cancel();
        return false;
    }
    emit dataChanged(index(AIndex.row(), 0), index(AIndex.row(), columnCount() - 1));
    // Called after the post, so the receiver finds the new value in the record.
    if (OnFieldChanged)
        OnFieldChanged(AIndex.row(), f);
    return true;
}

// ---------------------------------------------------------------- dataset editor

TfKvVoxelsEditorFormDataset::TfKvVoxelsEditorFormDataset(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("fKvVoxelsEditorFormDataset"));
    setWindowTitle(QStringLiteral("Voxel Dataset Editor"));
    FBaseCaption = windowTitle();
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    setMinimumSize(400, 200);
    auto *v = new QVBoxLayout(this);
    gDataset = new QTableView(this);
    FModel = new TKvVoxelsDatasetModel(this);
    gDataset->setModel(FModel);
    gDataset->setSelectionBehavior(QAbstractItemView::SelectRows);
    gDataset->setSelectionMode(QAbstractItemView::ExtendedSelection);
    gDataset->verticalHeader()->setDefaultSectionSize(17);
    gDataset->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    gDataset->horizontalHeader()->setFixedHeight(17);
    gDataset->horizontalHeader()->setSectionsClickable(true);
    gDataset->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                              | QAbstractItemView::AnyKeyPressed);
    v->addWidget(gDataset, 1);
    auto *bottom = new QHBoxLayout;
    // AButton is a reference to the member pointer, so the call both creates the button and stores
    // it in the form. The order of the calls below is the order on screen.
    auto nav = [this, bottom](QToolButton *&AButton, const char *AName, Qt::ArrowType AArrow, const char *AHint) {
        AButton = new QToolButton(this);
        AButton->setObjectName(QString::fromLatin1(AName));
        AButton->setArrowType(AArrow);
        AButton->setToolTip(QString::fromLatin1(AHint));
        bottom->addWidget(AButton);
    };
    nav(bFirst, "bFirst", Qt::UpArrow, "First record");
    nav(bPrior, "bPrior", Qt::LeftArrow, "Prior record");
    nav(bNext, "bNext", Qt::RightArrow, "Next record");
    nav(bLast, "bLast", Qt::DownArrow, "Last record");
    eFilter = new QLineEdit(this);
    cbFilter = new QCheckBox(QStringLiteral("Filter"), this);
    bottom->addWidget(eFilter, 1);
    bottom->addWidget(cbFilter);
    bClose = new QPushButton(QStringLiteral("Close"), this);
    // Enter belongs to the filter box.
    bClose->setAutoDefault(false);
    bottom->addWidget(bClose);
    v->addLayout(bottom);

    connect(bFirst, &QToolButton::clicked, this, [this] { Navigate(0); });
    // With no current row the index is -1, and max(0, -2) gives the first row.
    connect(bPrior, &QToolButton::clicked, this, [this] { Navigate(std::max(0, gDataset->currentIndex().row() - 1)); });
    connect(bNext, &QToolButton::clicked, this, [this] {
        const int row = gDataset->currentIndex().row();
        // With no current row this goes to row 0, on the last row it stays there. In an empty
        // table the result is -1, which Navigate ignores.
        Navigate(std::min(FModel->rowCount() - 1, row < 0 ? 0 : row + 1));
    });
    connect(bLast, &QToolButton::clicked, this, [this] { Navigate(FModel->rowCount() - 1); });
    connect(bClose, &QPushButton::clicked, this, &QWidget::close);
    connect(cbFilter, &QCheckBox::toggled, this, [this](bool AOn) {
        if (!FInitializing)
            SetFiltered(AOn);
    });
    // Typing in the box ends a filter that is on.
    connect(eFilter, &QLineEdit::textEdited, this, [this] {
        if (Filtered())
            SetFiltered(false);
    });
    // The first Enter ticks the box, which applies the filter through toggled. Enter with the box
    // already ticked selects the filtered rows and their voxels.
    connect(eFilter, &QLineEdit::returnPressed, this, [this] {
        if (cbFilter->isChecked()) {
            if (FKvVoxels)
                FKvVoxels->Edit_UnSelectAll(false);
            SelectAllFiltered();
        } else {
            cbFilter->setChecked(true);
        }
    });
    FModel->OnFieldChanged = [this](int ARow, int AField) { FieldChanged(ARow, AField); };
    // The header forgets hidden columns and widths when the rows are rebuilt.
    connect(FModel, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        if (FModel->DataSet())
            WriteColumnWidths();
    });
    connect(FModel, &QAbstractItemModel::modelReset, this, [this] { ReadColumnWidths(); });

    aVisibleFields = new QAction(QStringLiteral("Visible Fields..."), this);
    aVisibleFields->setObjectName(QStringLiteral("aVisibleFields"));
    connect(aVisibleFields, &QAction::triggered, this, [this] { EditVisibleFields(); });
    aSelectAllFiltered = new QAction(QStringLiteral("Select All Filtered Leafs"), this);
    aSelectAllFiltered->setObjectName(QStringLiteral("aSelectAllFiltered"));
    aSelectAllFiltered->setEnabled(false);
    connect(aSelectAllFiltered, &QAction::triggered, this, [this] { SelectAllFiltered(); });
    FTitleMenu = new QMenu(this);
    FTitleMenu->addAction(aVisibleFields);
    gDataset->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(gDataset->horizontalHeader(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &APos) { FTitleMenu->popup(gDataset->horizontalHeader()->mapToGlobal(APos)); });
    gDataset->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(gDataset, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &APos) { GridMenu()->popup(gDataset->viewport()->mapToGlobal(APos)); });
    // Key releases arrive at the table itself but mouse releases at its viewport, so both need the
    // filter.
    gDataset->installEventFilter(this);
    gDataset->viewport()->installEventFilter(this);
    resize(640, 320);
    try {
        FormsRegistry().GetValue(this);
    } catch (const kv::EKvError &e) {
        LogCaught(QStringLiteral("TfKvVoxelsEditorFormDataset"), e.Message());
    }
    // The program's refresh after every operation on the model.
    RegisterMessageWindow(this, [this](unsigned AMsg, quintptr, qintptr) {
        if (AMsg == kDataFormsRefreshMsg)
            RefreshLater();
    });
}

TfKvVoxelsEditorFormDataset::~TfKvVoxelsEditorFormDataset()
{
    UnregisterMessageWindow(this);
    // An exception that leaves a destructor ends the program, so a failed save is only logged.
    try {
        FormsRegistry().SetValue(this);
    } catch (...) {
        LogCaught(QStringLiteral("TfKvVoxelsEditorFormDataset"), QStringLiteral("Destroy"));
    }
}

void TfKvVoxelsEditorFormDataset::SetAllowEdit(bool AValue)
{
    FModel->AllowEdit = AValue;
}

// Binds the form to a model, or to none with null. FInitializing keeps the box's toggled handler
// and FieldChanged quiet meanwhile. The field visibility is read before the widths, because
// ReadColumnWidths takes the current hidden state as its default.
void TfKvVoxelsEditorFormDataset::SetKvVoxels(TekKvVoxels *AValue)
{
    FInitializing = true;
    FKvVoxels = AValue;
    setWindowTitle(AValue ? FBaseCaption + QStringLiteral(" (") + AValue->DisplayName() + QLatin1Char(')')
                          : FBaseCaption);
    FModel->SetDataSet(AValue ? AValue->Voxels().ClientDataset() : nullptr);
    ReadFieldVisibility();
    // The remembered text is only put back into the box, not applied: setText does not emit
    // textEdited, and no filter is compiled here.
    eFilter->setText(AValue ? AValue->Edit_Filter : QString());
    cbFilter->setChecked(Filtered());
    aSelectAllFiltered->setEnabled(Filtered());
    ReadColumnWidths();
    FInitializing = false;
}

void TfKvVoxelsEditorFormDataset::ReadFieldVisibility()
{
    TClientDataSet *ds = FModel->DataSet();
    if (!ds)
        return;
    // The default for fields without a stored choice: position and size columns start hidden,
    // others visible. A stored Visible_X of true brings X back.
    static const QStringList defaultHidden = {"X", "Y", "Z", "DX", "DY", "DZ"};
    TqmRegistry &reg = FormsRegistry();
    for (int c = 0; c < ds->FieldCount(); ++c) {
        const QString name = ds->FieldName(c);
        bool visible = !defaultHidden.contains(name, Qt::CaseInsensitive);
        try {
            visible = reg.GetValue(this, QStringLiteral("Visible_") + name, visible);
        } catch (const kv::EKvError &e) {
            LogCaught(QStringLiteral("TfKvVoxelsEditorFormDataset"), e.Message());
        }
        if (FAlwaysHidden.contains(name, Qt::CaseInsensitive))
            visible = false;
        gDataset->setColumnHidden(c, !visible);
    }
}

// Runs after each model reset. The current state of a column is the default, so a column with
// nothing stored stays as it is. The try block sits inside the loop, so one unreadable value does
// not cost the other columns theirs.
void TfKvVoxelsEditorFormDataset::ReadColumnWidths()
{
    TClientDataSet *ds = FModel->DataSet();
    if (!ds)
        return;
    TqmRegistry &reg = FormsRegistry();
    for (int c = 0; c < ds->FieldCount(); ++c) {
        const QString name = ds->FieldName(c);
        try {
            gDataset->setColumnHidden(
                c, !reg.GetValue(this, QStringLiteral("Visible_") + name, !gDataset->isColumnHidden(c)));
            const int w = reg.GetValue(this, QStringLiteral("CW_") + name, gDataset->columnWidth(c));
            if (w > 0)
                gDataset->setColumnWidth(c, w);
        } catch (const kv::EKvError &e) {
            // The grid keeps its own widths.
            LogCaught(QStringLiteral("TfKvVoxelsEditorFormDataset"), e.Message());
        }
    }
}

// Needs the dataset still set in the model, since the field names form the keys; closeEvent
// therefore calls it before detaching the dataset.
void TfKvVoxelsEditorFormDataset::WriteColumnWidths()
{
    TClientDataSet *ds = FModel->DataSet();
    if (!ds)
        return;
    TqmRegistry &reg = FormsRegistry();
    for (int c = 0; c < ds->FieldCount() && c < FModel->columnCount(); ++c) {
        const QString name = ds->FieldName(c);
        try {
            // A hidden column has no width of its own to keep.
            if (!gDataset->isColumnHidden(c) && gDataset->columnWidth(c) > 0)
                reg.SetValue(this, QStringLiteral("CW_") + name, gDataset->columnWidth(c));
            reg.SetValue(this, QStringLiteral("Visible_") + name, !gDataset->isColumnHidden(c));
        } catch (const kv::EKvError &e) {
            LogCaught(QStringLiteral("TfKvVoxelsEditorFormDataset"), e.Message());
        }
    }
}

// Turns the filter on from the text in the box, or off. Blank text counts as off. The box is set
// at the end from the real state, so after a refused expression it is unticked again.
void TfKvVoxelsEditorFormDataset::SetFiltered(bool AOn)
{
    TClientDataSet *ds = FModel->DataSet();
    if (AOn && ds && !eFilter->text().trimmed().isEmpty()) {
        try {
            // Compiled against the table before the model gets the pointer, so rows are only built
            // with an expression the table accepted.
            FFilter.Compile(eFilter->text(), *ds);
            FModel->SetFilter(&FFilter);
        } catch (const kv::EKvError &e) {
            // An expression the table does not take leaves the filter off.
            LogCaught(QStringLiteral("TfKvVoxelsEditorFormDataset"), e.Message());
            FFilter.Clear();
            FModel->SetFilter(nullptr);
        }
    } else if (Filtered()) {
        FFilter.Clear();
        FModel->SetFilter(nullptr);
    }
    {
        // Without the blocker, correcting the box would emit toggled and enter this method again.
        QSignalBlocker block(cbFilter);
        cbFilter->setChecked(Filtered());
    }
    aSelectAllFiltered->setEnabled(Filtered());
}

void TfKvVoxelsEditorFormDataset::Navigate(int ARow)
{
    if (ARow < 0 || ARow >= FModel->rowCount())
        return;
    // Keeps the current column, so stepping through the records does not scroll the table
    // sideways.
    const QModelIndex col = gDataset->currentIndex();
    const QModelIndex at = FModel->index(ARow, col.isValid() ? col.column() : 0);
    gDataset->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    gDataset->scrollTo(at);
}

// Makes the voxel selection equal to the selected rows: collects the IDs through the cursor,
// clears the old selection and selects the collected voxels. Rows without an ID are skipped. With
// no IDs at all, the old selection is still cleared.
void TfKvVoxelsEditorFormDataset::SelectFromGrid()
{
    TClientDataSet *ds = FModel->DataSet();
    if (!FKvVoxels || !ds)
        return;
    const int idField = ds->FindFieldIndex(FKvVoxels->Voxels().FieldNameID());
    std::vector<std::uint32_t> ids;
    auto idOfRow = [&](int ARow) {
        if (idField < 0 || ds->State() != TDataSetState::dsBrowse)
            return;
        const qint64 rec = FModel->RecordOfRow(ARow);
        if (rec < 0)
            return;
        ds->SetRecNo(rec);
        if (!ds->IsNull(idField))
            ids.push_back(std::uint32_t(ds->AsLargeInt(idField)));
    };
    {
        TControlsDisabled quiet(ds);
        try {
            QModelIndexList rows = gDataset->selectionModel()->selectedRows();
            // With no full row selected, the current row stands in for the selection.
            if (rows.isEmpty() && gDataset->currentIndex().isValid())
                rows << gDataset->currentIndex();
            for (const QModelIndex &r : rows)
                idOfRow(r.row());
        } catch (const kv::EKvError &e) {
            LogCaught(QStringLiteral("TfKvVoxelsEditorFormDataset"), e.Message());
            // A failure part way drops the partial list and tries the current row alone; if that
            // fails too, nothing is selected.
            ids.clear();
            try {
                if (gDataset->currentIndex().isValid())
                    idOfRow(gDataset->currentIndex().row());
            } catch (const kv::EKvError &e2) {
                LogCaught(QStringLiteral("TfKvVoxelsEditorFormDataset"), e2.Message());
                ids.clear();
            }
        }
    }
    // The two calls can report the change back to VoxelSelectionChanged, which would then rewrite
    // the table selection the user has just made; it returns while FSyncing is set.
    FSyncing = true;
    FKvVoxels->Edit_UnSelectAll(false);
    FKvVoxels->Edit_SelectVoxels(ids, true);
    FSyncing = false;
}

// The table holds only matching rows while a filter is on, so selecting all rows selects the
// matches. SelectFromGrid sets and clears FSyncing itself, so it comes after the flag is released.
void TfKvVoxelsEditorFormDataset::SelectAllFiltered()
{
    FSyncing = true;
    gDataset->selectAll();
    FSyncing = false;
    SelectFromGrid();
}

// The opposite direction of SelectFromGrid: each selected voxel is looked up as a record and
// turned into a row. Voxels whose record the filter leaves out have no row and are skipped. An
// empty result clears the table selection.
void TfKvVoxelsEditorFormDataset::VoxelSelectionChanged(TekKvVoxels *AKvVoxels)
{
    TClientDataSet *ds = FModel->DataSet();
    if (AKvVoxels != FKvVoxels || !FKvVoxels || FSyncing || !ds || ds->State() != TDataSetState::dsBrowse)
        return;
    TqmVoxels &voxels = FKvVoxels->Voxels();
    std::vector<int> rows;
    {
        TControlsDisabled quiet(ds);
        voxels.VoxelDictSelected().ForEach([&](TqmVoxel *AVoxel) {
            if (voxels.ActivateVoxelRecord(AVoxel->ID())) {
                const int row = FModel->RowOfRecord(ds->RecNo());
                if (row >= 0)
                    rows.push_back(row);
            }
        });
    }
    // The dictionary is not walked in row order, and the runs below need ascending rows.
    std::sort(rows.begin(), rows.end());
    // One range per run of neighbouring rows.
    QItemSelection sel;
    const int last = FModel->columnCount() - 1;
    // Rows 3, 4, 5 and 9 become the ranges 3 to 5 and 9 to 9. Far fewer ranges than rows keep the
    // selection model fast for large selections. The comparison with <= also takes in a repeated
    // row.
    for (size_t i = 0; i < rows.size();) {
        size_t j = i;
        while (j + 1 < rows.size() && rows[j + 1] <= rows[j] + 1)
            ++j;
        sel.select(FModel->index(rows[i], 0), FModel->index(rows[j], last));
        i = j + 1;
    }
    FSyncing = true;
    gDataset->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // NoUpdate moves only the current cell, to the lowest selected row on screen; another flag
    // could replace the selection just made.
    if (!rows.empty())
        gDataset->selectionModel()->setCurrentIndex(FModel->index(rows.back(), 0), QItemSelectionModel::NoUpdate);
    FSyncing = false;
}

// Called by the model after a posted edit. An ordinary field only marks the model as edited, while
// X, Y or Z also has to move the voxel itself.
void TfKvVoxelsEditorFormDataset::FieldChanged(int ARow, int AField)
{
    TClientDataSet *ds = FModel->DataSet();
    if (FInitializing || !FKvVoxels || !ds)
        return;
    TqmVoxels &voxels = FKvVoxels->Voxels();
    const QString name = ds->FieldName(AField);
    const bool position = name.compare(voxels.FieldNameX(), Qt::CaseInsensitive) == 0
                          || name.compare(voxels.FieldNameY(), Qt::CaseInsensitive) == 0
                          || name.compare(voxels.FieldNameZ(), Qt::CaseInsensitive) == 0;
    if (!position) {
        FKvVoxels->SetEdited(true);
        return;
    }
    // While the model reports that it is updating the table, the change is not sent back to it.
    if (FKvVoxels->Edit_UpdatingDataset())
        return;
    const int idField = ds->FindFieldIndex(voxels.FieldNameID());
    const qint64 rec = FModel->RecordOfRow(ARow);
    if (idField < 0 || rec < 0)
        return;
    // The dataChanged signal sent before this call may have made views read other rows, so the
    // cursor is set again before the ID is read.
    ds->SetRecNo(rec);
    // A record with a null or zero ID is treated as having no voxel to move.
    if (ds->IsNull(idField) || ds->AsLargeInt(idField) == 0)
        return;
    // The voxel moves to its record's new position.
    FKvVoxels->Edit_UpdateVoxelFromData(std::uint32_t(ds->AsLargeInt(idField)), true);
}

void TfKvVoxelsEditorFormDataset::RefreshLater()
{
    // Many voxels change in one operation: one rebuild of the rows after it.
    if (FRefreshPending)
        return;
    FRefreshPending = true;
    // Runs when control returns to the event loop, and not at all if the form is destroyed before
    // that. The flag is cleared first, so a request made during the rebuild queues another one.
    // After closing, the dataset is null and nothing happens.
    QTimer::singleShot(0, this, [this] {
        FRefreshPending = false;
        if (FModel->DataSet()) {
            if (Filtered())
                FModel->SetFilter(&FFilter);
            else
                FModel->Refresh();
            // The rebuilt rows take the 3D selection again.
            VoxelSelectionChanged(FKvVoxels);
        }
    });
}

void TfKvVoxelsEditorFormDataset::EditVisibleFields()
{
    TClientDataSet *ds = FModel->DataSet();
    if (!ds)
        return;
    TKvAttributeFields fields;
    // One entry per column in column order; the loop that applies the choice relies on that,
    // matching them by index.
    for (int c = 0; c < ds->FieldCount(); ++c)
        fields.push_back({ds->FieldName(c), !gDataset->isColumnHidden(c)});
    TfKalvoraAttributesFieldsEditor dialog(this);
    dialog.SetAllwaysHidden(&FAlwaysHidden);
    dialog.SetFields(&fields);
    IekKvSceneUi *ui = SceneUi();
    const bool ok = ui ? ui->RunDialog(&dialog) : dialog.exec() == QDialog::Accepted;
    if (!ok)
        return;
    // Also when the dialog was answered without its OK button.
    dialog.WriteFields();
    // The grid keeps at least one column: a choice of none changes nothing.
    bool any = false;
    for (const auto &f : fields)
        any = any || (f.Visible && !FAlwaysHidden.contains(f.Name));
    if (!any) {
        AskUser(QStringLiteral("At least one column must be visible!"), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return;
    }
    // Changes only the table here. The choice reaches the settings with the next
    // WriteColumnWidths, at a model reset or on closing.
    for (int c = 0; c < int(fields.size()) && c < ds->FieldCount(); ++c) {
        const bool show = fields[size_t(c)].Visible && !FAlwaysHidden.contains(fields[size_t(c)].Name);
        gDataset->setColumnHidden(c, !show);
        // A column that comes back without a width would stay invisible although it is no longer
        // hidden.
        if (show && gDataset->columnWidth(c) <= 0)
            gDataset->resizeColumnToContents(c);
    }
    gDataset->viewport()->update();
}

// The menu is created once and refilled at each call, since the editor's actions can change. The
// borrowed actions belong to others, so clearing the menu removes them without deleting them.
QMenu *TfKvVoxelsEditorFormDataset::GridMenu()
{
    if (!FGridMenu)
        FGridMenu = new QMenu(this);
    FGridMenu->clear();
    // The edit session's menu: entries without an action become separators,
    // entries with a flagged action are offered here too.
    if (TekKalvoraEditor *ed = KalvoraEditor())
        if (QMenu *menu = ed->EditorActionsMenu())
            for (QAction *a : menu->actions()) {
                // An entry with a submenu also becomes a separator, so submenus are not offered
                // here.
                if (a->isSeparator() || a->menu())
                    FGridMenu->addSeparator();
                else if (GetActionTag(a) > 0)
                    FGridMenu->addAction(a);
            }
    FGridMenu->addSeparator();
    FGridMenu->addAction(aSelectAllFiltered);
    aSelectAllFiltered->setEnabled(Filtered());
    return FGridMenu;
}

void TfKvVoxelsEditorFormDataset::keyPressEvent(QKeyEvent *AEvent)
{
    // Escape closes the form as "Close" does (not only hides it).
    if (AEvent->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(AEvent);
}

bool TfKvVoxelsEditorFormDataset::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    // The table changes its row on the key press, so at the release its selection is already the
    // new one.
    if (AWatched == gDataset && AEvent->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent *>(AEvent)->key();
        if (key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down)
            SelectFromGrid();
    } else if (AWatched == gDataset->viewport() && AEvent->type() == QEvent::MouseButtonRelease) {
        // After the view has updated its selection for the release.
        QTimer::singleShot(0, this, [this] { SelectFromGrid(); });
    }
    // The events are passed on, so the table still handles them itself.
    return QDialog::eventFilter(AWatched, AEvent);
}

// The clean-up runs once, however often the form is closed. Its order matters: the filter text and
// column widths are saved while the dataset is attached, then filter and dataset are released, and
// only then is the owner told. The owner may thus drop the model in OnBeforeClose without the
// table reading from it.
void TfKvVoxelsEditorFormDataset::closeEvent(QCloseEvent *AEvent)
{
    if (!FClosed) {
        FClosed = true;
        if (FKvVoxels)
            FKvVoxels->Edit_Filter = eFilter->text();
        WriteColumnWidths();
        if (Filtered()) {
            FFilter.Clear();
            FModel->SetFilter(nullptr);
        }
        FModel->SetDataSet(nullptr);
        if (OnBeforeClose)
            OnBeforeClose(this);
        OnBeforeClose = nullptr;
    }
    QDialog::closeEvent(AEvent);
}

// ---------------------------------------------------------------- status

TfKvVoxelsEditorFormStatus::TfKvVoxelsEditorFormStatus(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("fKvVoxelsEditorFormStatus"));
    setWindowTitle(QStringLiteral("Voxel Editor Status"));
    setWindowFlag(Qt::Tool);
    setMinimumSize(400, 240);
    setMaximumWidth(640);
    auto *v = new QVBoxLayout(this);
    lCount = new QLabel(QStringLiteral("Count:"), this);
    lVolume = new QLabel(QStringLiteral("Volume:"), this);
    v->addWidget(lCount);
    v->addWidget(lVolume);
    mLog = new QPlainTextEdit(this);
    mLog->setReadOnly(true);
    mLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    v->addWidget(mLog, 1);
    // Unlike the dataset form, this one uses the program's store alone and skips loading and
    // saving when there is none.
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(this);
}

TfKvVoxelsEditorFormStatus::~TfKvVoxelsEditorFormStatus()
{
    try {
        if (TqmRegistry *reg = ProgramRegistry())
            reg->SetValue(this);
    } catch (...) {
        LogCaught(QStringLiteral("TfKvVoxelsEditorFormStatus"), QStringLiteral("Destroy"));
    }
}

void TfKvVoxelsEditorFormStatus::SetKvVoxels(TekKvVoxels *AValue)
{
    FKvVoxels = AValue;
    UpdateSelection();
}

// Counts afresh over the whole selection at each change instead of keeping running totals. The
// volume is the sum of the box volumes: two voxels of 10 x 10 x 5 give a count of 2 and a volume
// of 1000. Without a model both are 0.
void TfKvVoxelsEditorFormStatus::UpdateSelection()
{
    std::int64_t count = 0;
    double volume = 0;
    if (FKvVoxels) {
        const TqmVoxelDict &selected = FKvVoxels->Voxels().VoxelDictSelected();
        selected.ForEach([&](TqmVoxel *AVoxel) {
            ++count;
            volume += AVoxel->DX() * AVoxel->DY() * AVoxel->DZ();
        });
    }
    lCount->setText(QStringLiteral("Count: ") + QString::number(count));
    lVolume->setText(QStringLiteral("Volume: ") + FloatToStrGeneral(volume));
}

void TfKvVoxelsEditorFormStatus::ShowStatusText(const QString &AText)
{
    mLog->appendPlainText(AText);
}

void TfKvVoxelsEditorFormStatus::VoxelSelectionChanged(TekKvVoxels *AKvVoxels)
{
    if (AKvVoxels == FKvVoxels)
        UpdateSelection();
}

void TfKvVoxelsEditorFormStatus::VoxelStatusText(TekKvVoxels *AKvVoxels, const QString &AText)
{
    if (AKvVoxels == FKvVoxels)
        ShowStatusText(AText);
}

void TfKvVoxelsEditorFormStatus::closeEvent(QCloseEvent *AEvent)
{
    if (OnBeforeClose)
        OnBeforeClose(this);
    QDialog::closeEvent(AEvent);
}

// ---------------------------------------------------------------- attribute rows

TfrKvVoxelsEditorFormAttribuFrame::TfrKvVoxelsEditorFormAttribuFrame(QWidget *AParent) : QFrame(AParent)
{
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(2, 2, 2, 2);
    cbUse = new QCheckBox(this);
    eName = new QLineEdit(this);
    eName->setReadOnly(true);
    eValue = new QLineEdit(this);
    cboSymbols = new TqmSymbolsCombo(this);
    cboSymbols->setMaxVisibleItems(20);
    bSymbols = new QPushButton(QStringLiteral("Symbols..."), this);
    h->addWidget(cbUse);
    h->addWidget(eName);
    h->addWidget(eValue);
    h->addWidget(cboSymbols, 1);
    h->addWidget(bSymbols);
    // The owner is told after the controls are switched, and uses it to update its Apply button.
    connect(cbUse, &QCheckBox::toggled, this, [this] {
        EnableDisable();
        if (OnChange)
            OnChange();
    });
    // The activated signal comes only from a choice by the user, not from a selection made in
    // code, so InitControls calls SymbolChosen itself.
    connect(cboSymbols, &QComboBox::activated, this, [this] { SymbolChosen(); });
    connect(bSymbols, &QPushButton::clicked, this, [this] {
        if (!FEntry)
            return;
        TqmRegistry *reg = ProgramRegistry();
        TfSymbolsEditor editor(this);
        editor.setWindowTitle(QStringLiteral("Symbol List Editor"));
        editor.SetLastDir(
            reg ? reg->GetValue(kVoxelsFormsGeneralKey, QStringLiteral("LastDirSymbols"), QDir::currentPath())
                : QDir::currentPath());
        // The editor works on the entry's own list, so the combo box has to be loaded again after
        // the dialog is accepted.
        editor.SetSymbols(&FEntry->Symbols());
        if (editor.exec() == QDialog::Accepted)
            cboSymbols->SetSymbols(&FEntry->Symbols());
        // The folder is kept also when the dialog was cancelled.
        if (reg)
            reg->SetValue(kVoxelsFormsGeneralKey, QStringLiteral("LastDirSymbols"), editor.LastDir());
    });
    EnableDisable();
}

// The row keeps both pointers without owning them, so they must stay valid while it is used. The
// dataset is set before InitControls, which needs the field type to fill in the value.
void TfrKvVoxelsEditorFormAttribuFrame::SetFieldSymbols(TekKvDatasetSymbol *AEntry, TDataSet *ADataSet)
{
    FEntry = AEntry;
    FDataSet = ADataSet;
    InitControls();
}

void TfrKvVoxelsEditorFormAttribuFrame::InitControls()
{
    if (!FEntry)
        return;
    // If the box was already clear, this emits no signal, so EnableDisable is called explicitly at
    // the end.
    cbUse->setChecked(false);
    eName->setText(FEntry->FieldName());
    cboSymbols->SetSymbols(&FEntry->Symbols());
    cboSymbols->SelectSymbol(FEntry->SymbolValue());
    // Emptied first, so that an entry without a matching symbol does not keep an older value.
    eValue->clear();
    if (cboSymbols->Symbol())
        SymbolChosen();
    EnableDisable();
}

void TfrKvVoxelsEditorFormAttribuFrame::EnableDisable()
{
    for (QWidget *w : std::initializer_list<QWidget *>{eValue, cboSymbols, bSymbols})
        w->setEnabled(cbUse->isChecked());
}

// Fills the value box from the chosen symbol in the form the field takes. A symbol with value 3
// and text Sand gives 3 for an integer or float field and Sand for a string field; other types
// leave the box empty. A field the dataset does not have is treated as an integer.
void TfrKvVoxelsEditorFormAttribuFrame::SymbolChosen()
{
    const TqmSymbol *s = cboSymbols->Symbol();
    if (!s || !FEntry)
        return;
    using F = TFieldType;
    const int field = FDataSet ? FDataSet->FindFieldIndex(FEntry->FieldName()) : -1;
    const TFieldType type = field >= 0 ? FDataSet->FieldType(field) : F::ftInteger;
    if (kv::fieldtypes::Integers.contains(type))
        eValue->setText(QString::number(s->Value()));
    else if (kv::fieldtypes::Floats.contains(type))
        eValue->setText(QString::number(double(s->Value()), 'g', 15));
    else if (type == F::ftString || type == F::ftWideString)
        eValue->setText(s->Text());
    else
        eValue->clear();
}

// False for a row that is not ticked, and the two arguments are then left unchanged. A ticked row
// with an empty box returns true with empty text, so it still counts as a value to write.
bool TfrKvVoxelsEditorFormAttribuFrame::ReadControls(QString &AFieldName, QString &AValue) const
{
    if (!FEntry || !cbUse->isChecked())
        return false;
    AFieldName = FEntry->FieldName();
    AValue = eValue->text();
    return true;
}

// Remembers the chosen symbol in the entry, ticked or not; InitControls selects it again the next
// time. With no symbol chosen, the entry keeps its old value.
void TfrKvVoxelsEditorFormAttribuFrame::ReadSettings()
{
    if (FEntry)
        if (const TqmSymbol *s = cboSymbols->Symbol())
            FEntry->SetSymbolValue(s->Value());
}

// ---------------------------------------------------------------- attributes form

TfKvVoxelsEditorFormParams::TfKvVoxelsEditorFormParams(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("fKvVoxelsEditorFormParams"));
    setWindowTitle(QStringLiteral("Attributes Editor"));
    setWindowFlag(Qt::Tool);
    auto *v = new QVBoxLayout(this);
    auto *titles = new QHBoxLayout;
    for (const char *t : {"Name", "Value", "Symbols (value)"})
        titles->addWidget(new QLabel(QString::fromLatin1(t), this));
    v->addLayout(titles);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    auto *inner = new QWidget(scroll);
    FRowsLayout = new QVBoxLayout(inner);
    // The stretch stays last, because rows are inserted by index in front of it; it keeps a few
    // rows together at the top.
    FRowsLayout->addStretch();
    scroll->setWidget(inner);
    v->addWidget(scroll, 1);
    auto *buttons = new QHBoxLayout;
    bApply = new QPushButton(QStringLiteral("Apply"), this);
    bApply->setDefault(true);
    bClose = new QPushButton(QStringLiteral("Close"), this);
    buttons->addStretch();
    buttons->addWidget(bApply);
    buttons->addWidget(bClose);
    v->addLayout(buttons);
    connect(bApply, &QPushButton::clicked, this, [this] { DoApply(); });
    connect(bClose, &QPushButton::clicked, this, &QWidget::close);
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(this);
}

TfKvVoxelsEditorFormParams::~TfKvVoxelsEditorFormParams()
{
    try {
        if (TqmRegistry *reg = ProgramRegistry())
            reg->SetValue(this);
    } catch (...) {
        LogCaught(QStringLiteral("TfKvVoxelsEditorFormParams"), QStringLiteral("Destroy"));
    }
}

// The rows are built once, from the first model that is not null. A call with null keeps them and
// just disables Apply.
void TfKvVoxelsEditorFormParams::SetKvVoxels(TekKvVoxels *AValue)
{
    FKvVoxels = AValue;
    if (FKvVoxels && FRows.empty()) {
        TekKvDatasetSymbols &entries = FKvVoxels->Edit_DatasetSymbols();
        for (int i = 0; i < entries.Count(); ++i) {
            // Inserting the row into the layout makes it a child of the scrolled widget, which
            // then deletes it; FRows only refers to it.
            auto *row = new TfrKvVoxelsEditorFormAttribuFrame(this);
            row->setObjectName(QStringLiteral("Frame") + QString::number(i));
            row->SetFieldSymbols(entries.Items(i), FKvVoxels->Voxels().ClientDataset());
            row->OnChange = [this] { UpdateApply(); };
            FRowsLayout->insertWidget(i, row);
            FRows.push_back(row);
        }
    }
    UpdateApply();
}

void TfKvVoxelsEditorFormParams::ReadControls(TqmVoxelFieldValues *AFieldValues) const
{
    if (!AFieldValues)
        return;
    for (const TfrKvVoxelsEditorFormAttribuFrame *row : FRows) {
        QString name, value;
        if (row->ReadControls(name, value))
            AFieldValues->Add(name, value);
    }
}

// Apply needs a ticked row and a selected voxel. It is therefore worked out again when a tick, the
// selection or the model changes. The hint names the first condition not met, the ticks before the
// selection.
void TfKvVoxelsEditorFormParams::UpdateApply()
{
    bool ticked = false;
    for (const TfrKvVoxelsEditorFormAttribuFrame *row : FRows)
        ticked = ticked || row->cbUse->isChecked();
    const bool selected = FKvVoxels && FKvVoxels->Voxels().VoxelDictSelected().Count() > 0;
    bApply->setEnabled(ticked && selected);
    bApply->setToolTip(!ticked     ? QStringLiteral("Tick the attributes to write")
                       : !selected ? QStringLiteral("Select the voxels to write them into")
                                   : QString());
}

// Reads the rows at the moment of the click, so later typing in a value box is included although
// it sends no change notice. With nothing ticked the model is not called.
void TfKvVoxelsEditorFormParams::DoApply()
{
    if (!FKvVoxels)
        return;
    TqmVoxelFieldValues values;
    ReadControls(&values);
    if (values.Count() > 0)
        FKvVoxels->Edit_UpdateVoxelData(values);
}

void TfKvVoxelsEditorFormParams::VoxelSelectionChanged(TekKvVoxels *AKvVoxels)
{
    if (AKvVoxels == FKvVoxels)
        UpdateApply();
}

void TfKvVoxelsEditorFormParams::closeEvent(QCloseEvent *AEvent)
{
    if (OnBeforeClose)
        OnBeforeClose(this);
    // Writes into the symbol entries after OnBeforeClose has run, so its handler must not destroy
    // the entries.
    for (TfrKvVoxelsEditorFormAttribuFrame *row : FRows)
        row->ReadSettings();
    QDialog::closeEvent(AEvent);
}

// Announces the three forms by capability name so that other code can ask for them; it creates no
// form itself.
void InstallVoxelsDataForms()
{
    KvCapabilities().Provide(QString::fromLatin1(kvcap::VoxelForms));
    KvCapabilities().Provide(QString::fromLatin1(kvcap::VoxelAttributesForm));
    KvCapabilities().Provide(QString::fromLatin1(kvcap::VoxelStatusForm));
}
