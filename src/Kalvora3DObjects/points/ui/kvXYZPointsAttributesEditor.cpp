#include "kvXYZPointsAttributesEditor.h"

#include "kvSqlConnection.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QStringList &AlwaysHidden()
{
    static const QStringList l = {"uid", "X", "Y", "xypoint", "selected", "snaptype"};
    return l;
}

const QStringList &DefaultHidden()
{
    static const QStringList l = {"z", "value"};
    return l;
}

QString CellText(TSqlQuery *AQuery, int ARow, int AColumn)
{
    AQuery->SetRecNo(ARow);
    return AQuery->IsNull(AColumn) ? QString() : AQuery->AsString(AColumn);
}

} // namespace

TKvEditTableModel::TKvEditTableModel(TekKvXYZPoints *ASet, QObject *AParent) : QAbstractTableModel(AParent), FSet(ASet)
{
}

void TKvEditTableModel::Reset()
{
    beginResetModel();
    endResetModel();
}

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
    if (ARole == Qt::DisplayRole && (t == TFieldType::ftFloat || t == TFieldType::ftExtended))
        return QString::number(q->AsFloat(AIndex.column()), 'f', 2);
    return q->AsString(AIndex.column());
}

QVariant TKvEditTableModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const
{
    TSqlQuery *q = FSet ? FSet->EditDataset() : nullptr;
    if (ARole != Qt::DisplayRole || !q)
        return {};
    return AOrientation == Qt::Horizontal ? QVariant(q->FieldName(ASection)) : QVariant(ASection + 1);
}

Qt::ItemFlags TKvEditTableModel::flags(const QModelIndex &AIndex) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(AIndex);
    return AllowEdit ? f | Qt::ItemIsEditable : f;
}

bool TKvEditTableModel::setData(const QModelIndex &AIndex, const QVariant &AValue, int ARole)
{
    TSqlQuery *q = FSet ? FSet->EditDataset() : nullptr;
    if (!q || !AllowEdit || ARole != Qt::EditRole || !AIndex.isValid())
        return false;
    const QString old = CellText(q, AIndex.row(), AIndex.column());
    const QString text = AValue.toString();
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
    FSet->EditRecordCellChanged(AIndex.row(), q->FieldName(AIndex.column()), old, text);
    emit dataChanged(index(AIndex.row(), 0), index(AIndex.row(), columnCount() - 1));
    return true;
}

TfKvXYZPointsAttributesEditor::TfKvXYZPointsAttributesEditor(TekKvXYZPoints *ASet, QWidget *AParent)
    : QDialog(AParent), FSet(ASet)
{
    setWindowTitle(QStringLiteral("XYZ Points Attributes (") + ASet->DisplayName() + QLatin1Char(')'));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    auto *root = new QVBoxLayout(this);
    FGrid = new QTableView(this);
    FModel = new TKvEditTableModel(ASet, this);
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
    connect(FGrid->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!FSyncing)
            SelectFromGrid();
    });
    // Columns never shown, and those hidden until the user shows them.
    if (TSqlQuery *q = ASet->EditDataset())
        for (int c = 0; c < q->FieldCount(); ++c)
            if (AlwaysHidden().contains(q->FieldName(c)) || DefaultHidden().contains(q->FieldName(c)))
                FGrid->setColumnHidden(c, true);
    resize(700, 300);
}

TfKvXYZPointsAttributesEditor::~TfKvXYZPointsAttributesEditor() = default;

void TfKvXYZPointsAttributesEditor::SetAllowEdit(bool AValue)
{
    FModel->AllowEdit = AValue;
}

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
    FSyncing = true;
    FSet->EditSelectPoints(uids, true);
    FSyncing = false;
    FSelected->setText(QStringLiteral("Selected: ") + QString::number(uids.size()));
}

void TfKvXYZPointsAttributesEditor::SelectAllRows()
{
    FSyncing = true;
    FGrid->selectAll();
    FSyncing = false;
    SelectFromGrid();
}

void TfKvXYZPointsAttributesEditor::XYZSelectionChanged(TekKvXYZPoints *, const QStringList &AUIDs)
{
    if (FSyncing)
        return;
    TSqlQuery *q = FSet->EditDataset();
    if (!q)
        return;
    FSyncing = true;
    FGrid->clearSelection();
    const int uid = q->FindFieldIndex(QStringLiteral("uid"));
    QSet<QString> wanted;
    for (const QString &u : AUIDs)
        wanted.insert(QUuid::fromString(u).toString(QUuid::WithBraces));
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

void TfKvXYZPointsAttributesEditor::XYZPointChanged(TekKvXYZPoints *, const QString &)
{
    if (FModel->rowCount() > 0)
        emit FModel->dataChanged(FModel->index(0, 0), FModel->index(FModel->rowCount() - 1, FModel->columnCount() - 1));
}

void TfKvXYZPointsAttributesEditor::XYZPointDeleted(TekKvXYZPoints *, const QString &)
{
    FModel->Reset();
}

void TfKvXYZPointsAttributesEditor::XYZPointMoved(TekKvXYZPoints *ASet, const QString &AUID)
{
    XYZPointChanged(ASet, AUID);
}

void TfKvXYZPointsAttributesEditor::closeEvent(QCloseEvent *AEvent)
{
    if (OnBeforeClose)
        OnBeforeClose(this);
    OnBeforeClose = nullptr;
    QDialog::closeEvent(AEvent);
    deleteLater();
}
