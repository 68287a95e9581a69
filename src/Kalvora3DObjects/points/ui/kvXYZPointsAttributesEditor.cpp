/*
 * Shows the edit dataset of a point set as a table, lets its cells be edited and keeps the row
 * selection in step with the points selected in the set. The model holds no copy of the data: each
 * request moves the dataset to the row and reads it there. Selection travels both ways, from the
 * grid through SelectFromGrid and from the set through XYZSelectionChanged, and FSyncing keeps one
 * direction from triggering the other. Column widths and visibility are read from the settings
 * store when the window is built and written back when it closes.
 */
#include "kvXYZPointsAttributesEditor.h"
#include "qmHelp.h"

#include "kvFormatSettings.h"
#include "kvAttributesFieldsEditor.h"

#include "kvEditor.h"
#include "kvKalvoraGlobal.h"
#include "kvLog.h"
#include "kvSceneUi.h"
#include "kvSqlConnection.h"
#include "qmRegistry.h"
#include "qmWidgetUtils.h"

#include <QAction>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QMenu>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// These names are matched with their case, and neither the stored settings nor the fields dialog
// can bring them into view.
const QStringList &AlwaysHidden()
{
    static const QStringList l = {"uid", "X", "Y", "xypoint", "selected", "snaptype"};
    return l;
}

// Only the starting state; a stored setting overrides it.
const QStringList &DefaultHidden()
{
    static const QStringList l = {"z", "value"};
    return l;
}

// Leaves the dataset on ARow, so callers must not count on the record they had before. Null and
// empty text look the same in the result.
QString CellText(TSqlQuery *AQuery, int ARow, int AColumn)
{
    AQuery->SetRecNo(ARow);
    return AQuery->IsNull(AColumn) ? QString() : AQuery->AsString(AColumn);
}

// The program's settings store; a private one on the same files when the
// program has not opened its own (tests, tools).
TqmRegistry &Registry()
{
    if (TqmRegistry *r = ProgramRegistry())
        return *r;
    static TqmRegistry local;
    return local;
}

} // namespace

TKvEditTableModel::TKvEditTableModel(TekKvXYZPoints *ASet, QObject *AParent) : QAbstractTableModel(AParent), FSet(ASet)
{
}

// Needed when the number of rows changes, as the view then asks for its counts again and drops
// indexes that no longer fit.
void TKvEditTableModel::Reset()
{
    beginResetModel();
    endResetModel();
}

// The table is flat, so a valid parent has no rows; without an edit dataset the table is empty.
int TKvEditTableModel::rowCount(const QModelIndex &AParent) const
{
    TSqlQuery *q = FSet ? FSet->EditDataset() : nullptr;
    return AParent.isValid() || !q ? 0 : int(q->RecordCount());
}

int TKvEditTableModel::columnCount(const QModelIndex &AParent) const
{
    TSqlQuery *q = FSet ? FSet->EditDataset() : nullptr;
    return AParent.isValid() || !q ? 0 : q->FieldCount();
}

QVariant TKvEditTableModel::data(const QModelIndex &AIndex, int ARole) const
{
    TSqlQuery *q = FSet ? FSet->EditDataset() : nullptr;
    if (!q || !AIndex.isValid() || (ARole != Qt::DisplayRole && ARole != Qt::EditRole))
        return {};
    q->SetRecNo(AIndex.row());
    if (q->IsNull(AIndex.column()))
        return {};
    const TFieldType t = q->FieldDefs()[size_t(AIndex.column())].DataType;
    // Only the display is cut to two decimals. The edit role gets the full text, so opening a cell
    // and leaving it unchanged does not round the stored value.
    if (ARole == Qt::DisplayRole && (t == TFieldType::ftFloat || t == TFieldType::ftExtended))
        return FloatToStrFixed(q->AsFloat(AIndex.column()), 2);
    return q->AsString(AIndex.column());
}

QVariant TKvEditTableModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const
{
    TSqlQuery *q = FSet ? FSet->EditDataset() : nullptr;
    if (ARole != Qt::DisplayRole || !q)
        return {};
    // Row headers count from 1, while sections count from 0.
    return AOrientation == Qt::Horizontal ? QVariant(q->FieldName(ASection)) : QVariant(ASection + 1);
}

Qt::ItemFlags TKvEditTableModel::flags(const QModelIndex &AIndex) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(AIndex);
    return AllowEdit ? f | Qt::ItemIsEditable : f;
}

// Writes one cell through Edit and Post, then tells the set about it with the old and the new
// text. An emptied cell is stored as null. The result is false when nothing was written: editing
// is off, the text is unchanged or the column refuses the value.
bool TKvEditTableModel::setData(const QModelIndex &AIndex, const QVariant &AValue, int ARole)
{
    TSqlQuery *q = FSet ? FSet->EditDataset() : nullptr;
    if (!q || !AllowEdit || ARole != Qt::EditRole || !AIndex.isValid())
        return false;
    const QString old = CellText(q, AIndex.row(), AIndex.column());
    const QString text = AValue.toString();
    // Without this test, leaving an editor untouched would post the record and report a change to
    // the set.
    if (old == text)
        return false;
    try {
        q->SetRecNo(AIndex.row());
        q->Edit();
        if (text.isEmpty())
            q->SetNull(AIndex.column());
        else
            q->SetAsString(AIndex.column(), text);
        q->Post();
    } catch (const kv::EKvError &) {
        q->Cancel();
        return false; // a value the column does not take: the cell keeps its text
    }
    // Reported only after Post has succeeded, so the set never hears of a refused value. The whole
    // row is then announced as changed, in case other cells of it follow from this one.
    FSet->EditRecordCellChanged(AIndex.row(), q->FieldName(AIndex.column()), old, text);
    emit dataChanged(index(AIndex.row(), 0), index(AIndex.row(), columnCount() - 1));
    return true;
}

TfKvXYZPointsAttributesEditor::TfKvXYZPointsAttributesEditor(TekKvXYZPoints *ASet, QWidget *AParent)
    : QDialog(AParent), FSet(ASet)
{
    SetHelpContext(this, 10263);
    setObjectName(QStringLiteral("fKvXYZPointsAttributesEditor"));
    setWindowTitle(QStringLiteral("XYZ Points Attributes (") + ASet->DisplayName() + QLatin1Char(')'));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    auto *root = new QVBoxLayout(this);
    FGrid = new QTableView(this);
    FModel = new TKvEditTableModel(ASet, this);
    // Setting the model gives the grid a new selection model, so the selectionChanged connection
    // below has to come later.
    FGrid->setModel(FModel);
    FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    FGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    root->addWidget(FGrid);
    auto *bottom = new QHBoxLayout;
    FSelected = new QLabel(QStringLiteral("Selected: 0"));
    auto *all = new QPushButton(QStringLiteral("Select All"));
    auto *close = new QPushButton(QStringLiteral("Close"));
    bottom->addWidget(FSelected, 1);
    bottom->addWidget(all);
    bottom->addWidget(close);
    root->addLayout(bottom);
    connect(all, &QPushButton::clicked, this, [this] { SelectAllRows(); });
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    // The flag is up while the code itself changes the selection; only the user's own changes go
    // on to the set.
    connect(FGrid->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!FSyncing)
            SelectFromGrid();
    });
    FVisibleFields = new QAction(QStringLiteral("Visible Fields..."), this);
    FVisibleFields->setObjectName(QStringLiteral("aVisibleFields"));
    FVisibleFields->setToolTip(QStringLiteral("Select visible fields"));
    connect(FVisibleFields, &QAction::triggered, this, [this] { EditVisibleFields(); });
    FGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The grid reports the position in viewport coordinates, hence the mapping through the
    // viewport and not the grid.
    connect(FGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &APos) { GridMenu()->popup(FGrid->viewport()->mapToGlobal(APos)); });
    resize(700, 300);
    // Comes after the resize, so that a stored placement can replace the default size. A failure
    // is logged and the window opens anyway.
    try {
        Registry().GetValue(this);
    } catch (const kv::EKvError &) {
        LogCaught(QStringLiteral("TfKvXYZPointsAttributesEditor"), QStringLiteral("RestorePlacement"));
    }
    ReadColumnSettings();
}

// Needs the model to be in place, since it works on the grid's columns. Each value is read in its
// own try block, so one unreadable setting costs only itself. For example, z starts hidden and
// shows if a stored true is found, while uid stays hidden even then.
void TfKvXYZPointsAttributesEditor::ReadColumnSettings()
{
    TSqlQuery *q = FSet->EditDataset();
    if (!q)
        return;
    TqmRegistry &reg = Registry();
    for (int c = 0; c < q->FieldCount(); ++c) {
        const QString name = q->FieldName(c);
        // Hidden by default, then as the user last left it; the always
        // hidden fields never show.
        bool visible = !DefaultHidden().contains(name);
        try {
            visible = reg.GetValue(this, QStringLiteral("Visible_") + name, visible);
        } catch (const kv::EKvError &) {
            LogCaught(QStringLiteral("TfKvXYZPointsAttributesEditor"), QStringLiteral("ReadVisible"));
        }
        if (AlwaysHidden().contains(name))
            visible = false;
        FGrid->setColumnHidden(c, !visible);
        try {
            // The current width serves as the default. For a hidden column that is 0, and the test
            // below keeps it from being applied.
            const int w = reg.GetValue(this, QStringLiteral("CW_") + name, FGrid->columnWidth(c));
            if (w > 0)
                FGrid->setColumnWidth(c, w);
        } catch (const kv::EKvError &) {
            LogCaught(QStringLiteral("TfKvXYZPointsAttributesEditor"), QStringLiteral("ReadColumnWidth"));
        }
    }
}

// A width stored earlier for a column that is now hidden is left alone, so it is found again once
// the column is shown.
void TfKvXYZPointsAttributesEditor::WriteColumnSettings()
{
    TSqlQuery *q = FSet->EditDataset();
    if (!q)
        return;
    TqmRegistry &reg = Registry();
    for (int c = 0; c < q->FieldCount(); ++c) {
        const QString name = q->FieldName(c);
        // A hidden column has no width of its own to keep.
        if (!FGrid->isColumnHidden(c))
            reg.SetValue(this, QStringLiteral("CW_") + name, FGrid->columnWidth(c));
        reg.SetValue(this, QStringLiteral("Visible_") + name, !FGrid->isColumnHidden(c));
    }
}

void TfKvXYZPointsAttributesEditor::EditVisibleFields()
{
    TSqlQuery *q = FSet->EditDataset();
    if (!q)
        return;
    // Declared before the dialog, like the hidden list, because the dialog is given pointers to
    // both and must be destroyed first.
    TKvAttributeFields fields;
    for (int c = 0; c < q->FieldCount(); ++c)
        fields.push_back({q->FieldName(c), !FGrid->isColumnHidden(c)});
    const QStringList hidden = AlwaysHidden();
    TfKalvoraAttributesFieldsEditor dialog(this);
    dialog.SetAllwaysHidden(&hidden);
    dialog.SetFields(&fields);
    // The scene's user interface runs the dialog when there is one; otherwise it runs modally by
    // itself.
    IekKvSceneUi *ui = SceneUi();
    const bool ok = ui ? ui->RunDialog(&dialog) : dialog.exec() == QDialog::Accepted;
    if (!ok)
        return;
    // Also when the dialog was answered without its OK button.
    dialog.WriteFields();
    // Entries are matched to columns by position, so the list must keep the order in which it was
    // filled.
    for (int c = 0; c < int(fields.size()); ++c) {
        const bool show = fields[size_t(c)].Visible && !hidden.contains(fields[size_t(c)].Name);
        FGrid->setColumnHidden(c, !show);
        // A column that comes into view without a width would still be invisible, so it is fitted
        // to its contents.
        if (show && FGrid->columnWidth(c) <= 0)
            FGrid->resizeColumnToContents(c);
    }
}

QMenu *TfKvXYZPointsAttributesEditor::GridMenu()
{
    if (!FGridMenu)
        FGridMenu = new QMenu(this);
    // Filled anew for each request, so that it follows the editor's current actions. Clearing
    // deletes only actions owned by this menu; those of the editor and FVisibleFields belong
    // elsewhere and survive.
    FGridMenu->clear();
    // The editing window's menu: each top-level entry with a flagged action
    // is offered here too; entries without an action become separators.
    if (TekKalvoraEditor *ed = KalvoraEditor())
        if (QMenu *menu = ed->EditorActionsMenu())
            for (QAction *a : menu->actions()) {
                // A submenu is not carried over and leaves a separator in its place; a plain
                // action whose tag is 0 or less is left out altogether.
                if (a->isSeparator() || a->menu())
                    FGridMenu->addSeparator();
                else if (GetActionTag(a) > 0)
                    FGridMenu->addAction(a);
            }
    FGridMenu->addSeparator();
    FGridMenu->addAction(FVisibleFields);
    return FGridMenu;
}

TfKvXYZPointsAttributesEditor::~TfKvXYZPointsAttributesEditor() = default;

// Works at once without a model reset, because flags and setData read the value each time they are
// asked.
void TfKvXYZPointsAttributesEditor::SetAllowEdit(bool AValue)
{
    FModel->AllowEdit = AValue;
}

// Sends the uids of the selected rows to the set and shows their number. Rows without a uid are
// skipped, and without a uid column the list is empty.
void TfKvXYZPointsAttributesEditor::SelectFromGrid()
{
    TSqlQuery *q = FSet->EditDataset();
    if (!q)
        return;
    const int uid = q->FindFieldIndex(QStringLiteral("uid"));
    QStringList uids;
    for (const QModelIndex &r : FGrid->selectionModel()->selectedRows())
        if (uid >= 0 && !CellText(q, r.row(), uid).isEmpty())
            uids << CellText(q, r.row(), uid);
    // The set may answer by calling XYZSelectionChanged; with the flag up that call returns at
    // once and does not rebuild the selection the user is making.
    FSyncing = true;
    FSet->EditSelectPoints(uids, true);
    FSyncing = false;
    FSelected->setText(QStringLiteral("Selected: ") + QString::number(uids.size()));
}

void TfKvXYZPointsAttributesEditor::SelectAllRows()
{
    // The flag silences the signal raised by selectAll, so the set is told once, by the explicit
    // call afterwards.
    FSyncing = true;
    FGrid->selectAll();
    FSyncing = false;
    SelectFromGrid();
}

// Takes over a selection made outside the grid. Both sides are parsed and written again as UUIDs,
// so differences in case or braces do not prevent a match.
void TfKvXYZPointsAttributesEditor::XYZSelectionChanged(TekKvXYZPoints *, const QStringList &AUIDs)
{
    if (FSyncing)
        return;
    TSqlQuery *q = FSet->EditDataset();
    if (!q)
        return;
    // Clearing and selecting both raise selectionChanged, which would otherwise send a half-built
    // selection back to the set.
    FSyncing = true;
    FGrid->clearSelection();
    const int uid = q->FindFieldIndex(QStringLiteral("uid"));
    QSet<QString> wanted;
    for (const QString &u : AUIDs)
        wanted.insert(QUuid::fromString(u).toString(QUuid::WithBraces));
    // The rows are gathered first and selected in one step, so the view updates once however many
    // there are.
    QItemSelection sel;
    for (int r = 0; uid >= 0 && r < int(q->RecordCount()); ++r)
        if (wanted.contains(QUuid::fromString(CellText(q, r, uid)).toString(QUuid::WithBraces)))
            sel.select(FModel->index(r, 0), FModel->index(r, FModel->columnCount() - 1));
    FGrid->selectionModel()->select(sel, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    FSyncing = false;
    FSelected->setText(QStringLiteral("Selected: ") + QString::number(AUIDs.size()));
}

void TfKvXYZPointsAttributesEditor::XYZPointAdded(TekKvXYZPoints *, const QString &)
{
    FModel->Reset();
}

// The uid is not looked up; all cells are announced as changed, which keeps selection and row
// count as they are. An empty table is skipped because its last row would be -1.
void TfKvXYZPointsAttributesEditor::XYZPointChanged(TekKvXYZPoints *, const QString &)
{
    if (FModel->rowCount() > 0)
        emit FModel->dataChanged(FModel->index(0, 0), FModel->index(FModel->rowCount() - 1, FModel->columnCount() - 1));
}

void TfKvXYZPointsAttributesEditor::XYZPointDeleted(TekKvXYZPoints *, const QString &)
{
    FModel->Reset();
}

// A move only alters values of an existing row, so no reset is needed.
void TfKvXYZPointsAttributesEditor::XYZPointMoved(TekKvXYZPoints *ASet, const QString &AUID)
{
    XYZPointChanged(ASet, AUID);
}

void TfKvXYZPointsAttributesEditor::closeEvent(QCloseEvent *AEvent)
{
    // Set before the writing starts, so a second close event does not write again, even if the
    // first attempt failed.
    if (!FColumnsWritten) {
        FColumnsWritten = true;
        try {
            Registry().SetValue(this);
            WriteColumnSettings();
        } catch (const kv::EKvError &) {
            // The window closes all the same.
            LogCaught(QStringLiteral("TfKvXYZPointsAttributesEditor"), QStringLiteral("WriteColumns"));
        }
    }
    // Called while the window is still intact, giving the owner the chance to drop its pointer,
    // and cleared so that it runs only once.
    if (OnBeforeClose)
        OnBeforeClose(this);
    OnBeforeClose = nullptr;
    QDialog::closeEvent(AEvent);
    // The window disposes of itself, so it must be created with new. Deletion waits for the event
    // loop because this handler is still running on the object.
    deleteLater();
}
