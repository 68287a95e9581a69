/*
 * Shows a data set or an SQL result in a read-only grid and exports it as text. The viewer just
 * stores its source until the first show, when it hands it to the model and restores the column
 * widths. The model starts with no rows; fetchMore raises the row count block by block, and data()
 * answers for those rows from the data set or from cached query rows. Closing stores the widths
 * and empties the model, so one viewer object serves one showing. Export bypasses the model: it
 * runs the statement again or passes on the data set itself.
 */
#include "kvDatasetTabularViewer.h"

#include "dataset/kvDataSet.h"
#include "kvLog.h"
#include "kvUserQuestion.h"
#include "kvWaitCursor.h"
#include "qmRegistry.h"
#include "qmUtilsCSV.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSqlError>
#include <QSqlRecord>
#include <QTableView>
#include <QVBoxLayout>

// ================================================================ lazy model

TKvLazyTableModel::TKvLazyTableModel(QObject *AParent) : QAbstractTableModel(AParent) {}

TKvLazyTableModel::~TKvLazyTableModel() = default;

void TKvLazyTableModel::Clear()
{
    // Everything is dropped inside one model reset, so the view never asks for a cell of a source
    // that is already gone.
    beginResetModel();
    FDataSet = nullptr;
    FDataSetRows = 0;
    FQuery.reset();
    FQueryAtEnd = true;
    FCache.clear();
    FFieldNames.clear();
    FRows = 0;
    endResetModel();
}

void TKvLazyTableModel::SetDataSet(TDataSet *ADataSet)
{
    // FRows stays 0 after this, so the view gets its rows through fetchMore. The record count is
    // taken once here; records added later are not noticed until the data set is set again.
    Clear();
    beginResetModel();
    FDataSet = ADataSet;
    if (FDataSet) {
        for (const TFieldDef &d : FDataSet->FieldDefs())
            FFieldNames << d.Name;
        FDataSetRows = FDataSet->RecordCount();
    }
    endResetModel();
}

void TKvLazyTableModel::SetQuery(TSqlConnection *AConnection, const QString &ASQL, const TSqlParams &AParams)
{
    // The old source goes first and the new query is built in a local variable, so a failure at
    // any step below throws with the model empty and not half filled.
    Clear();
    if (!AConnection || !AConnection->Connected())
        throw ESQLError(QStringLiteral("The connection is not open"));
    auto q = std::make_unique<QSqlQuery>(AConnection->Database());
    // Must be set before the query is prepared. The driver then need not keep rows already passed,
    // which is why fetchMore copies each row into FCache.
    q->setForwardOnly(true);
    if (!q->prepare(AConnection->PrepareSQLText(ASQL)))
        throw ESQLError(q->lastError().text());
    for (const auto &[name, value] : AParams)
        q->bindValue(QLatin1Char(':') + name, value);
    if (!q->exec())
        throw ESQLError(q->lastError().text());
    beginResetModel();
    const QSqlRecord rec = q->record();
    for (int i = 0; i < rec.count(); ++i)
        FFieldNames << rec.fieldName(i);
    FQuery = std::move(q);
    FQueryAtEnd = false;
    endResetModel();
}

int TKvLazyTableModel::rowCount(const QModelIndex &AParent) const
{
    return AParent.isValid() ? 0 : FRows;
}

int TKvLazyTableModel::columnCount(const QModelIndex &AParent) const
{
    return AParent.isValid() ? 0 : int(FFieldNames.size());
}

bool TKvLazyTableModel::canFetchMore(const QModelIndex &AParent) const
{
    if (AParent.isValid())
        return false;
    if (FDataSet)
        return FRows < FDataSetRows;
    // True while the cursor has not reported its end, even if no row is left. A result of exactly
    // 256 rows is one case: the first block fills up without seeing the end, and the next
    // fetchMore finds it and adds nothing.
    return FQuery && (!FQueryAtEnd || qint64(FCache.size()) > FRows);
}

void TKvLazyTableModel::fetchMore(const QModelIndex &AParent)
{
    if (AParent.isValid())
        return;
    qint64 available = 0;
    if (FDataSet) {
        available = FDataSetRows;
    } else if (FQuery) {
        const int cols = int(FFieldNames.size());
        // Reads just far enough to have one more block beyond the rows the view knows. Reaching
        // the end is remembered, so next() is not called again.
        while (!FQueryAtEnd && qint64(FCache.size()) < qint64(FRows) + FetchBlock) {
            if (!FQuery->next()) {
                FQueryAtEnd = true;
                break;
            }
            QVariantList row;
            row.reserve(cols);
            for (int i = 0; i < cols; ++i)
                row << FQuery->value(i);
            FCache.push_back(std::move(row));
        }
        available = qint64(FCache.size());
    }
    // A source of 600 rows is announced as 256, 256 and then 88 rows. Zero means the end was found
    // during this very call.
    const int add = int(std::min<qint64>(FetchBlock, available - FRows));
    if (add <= 0)
        return;
    // The last row number is inclusive, hence the -1, and FRows may change only between the begin
    // and end calls.
    beginInsertRows({}, FRows, FRows + add - 1);
    FRows += add;
    endInsertRows();
}

void TKvLazyTableModel::FetchAll()
{
    // Ends for a query too, because the call that finds the cursor's end sets FQueryAtEnd and
    // canFetchMore then turns false.
    while (canFetchMore())
        fetchMore();
}

QVariant TKvLazyTableModel::data(const QModelIndex &AIndex, int ARole) const
{
    if (!AIndex.isValid() || AIndex.row() >= FRows || (ARole != Qt::DisplayRole && ARole != Qt::EditRole))
        return {};
    const int col = AIndex.column();
    if (FDataSet) {
        try {
            // Painting a cell moves the data set's current record, so other users of the same data
            // set cannot rely on its position while the grid is showing.
            FDataSet->SetRecNo(AIndex.row());
            return FDataSet->IsNull(col) ? QVariant() : QVariant(FDataSet->AsString(col));
        } catch (...) {
            // The view calls this while painting, so an exception must not leave it. A failed cell
            // stays blank and is logged in the once-only form, as repaints would repeat the
            // message.
            LogCaughtOnce(QStringLiteral("TKvLazyTableModel"), QStringLiteral("data"));
            return {};
        }
    }
    const QVariant &v = FCache[size_t(AIndex.row())][col];
    if (v.isNull())
        return {};
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 shows as 0.3 and not
    // 0.30000000000000004.
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

QVariant TKvLazyTableModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const
{
    if (ARole != Qt::DisplayRole)
        return {};
    if (AOrientation == Qt::Horizontal)
        return ASection >= 0 && ASection < FFieldNames.size() ? QVariant(FFieldNames[ASection]) : QVariant();
    // Row headers count from 1, while the model's rows count from 0.
    return ASection + 1;
}

// ================================================================ viewer

TfDatasetTabularViewer::TfDatasetTabularViewer(QWidget *AOwner)
    : QDialog(AOwner), FRegistry(std::make_unique<TqmRegistry>(QStringLiteral("Software\\Ekor\\Kalvora3D")))
{
    setObjectName(QStringLiteral("fDatasetTabularViewer"));
    setWindowTitle(QStringLiteral("Dataset Viewer"));
    resize(900, 600);
    auto *main = new QVBoxLayout(this);
    FGrid = new QTableView(this);
    FGrid->setObjectName(QStringLiteral("DBGrid"));
    FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    FGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    FModel = new TKvLazyTableModel(this);
    FGrid->setModel(FModel);
    main->addWidget(FGrid, 1);
    auto *buttons = new QHBoxLayout;
    static const char *const navText[] = {"|<", "<", ">", ">|"};
    static const char *const navTips[] = {"First record", "Prior record", "Next record", "Last record"};
    for (int i = 0; i < 4; ++i) {
        FNav[i] = new QPushButton(QString::fromLatin1(navText[i]), this);
        FNav[i]->setToolTip(QString::fromLatin1(navTips[i]));
        FNav[i]->setMaximumWidth(40);
        buttons->addWidget(FNav[i]);
        // The button's index is the code that Navigate switches on, so the order of navText must
        // match its cases.
        connect(FNav[i], &QPushButton::clicked, this, [this, i] { Navigate(i); });
    }
    buttons->addStretch();
    FExport = new QPushButton(QStringLiteral("Export..."), this);
    FClose = new QPushButton(QStringLiteral("Close"), this);
    buttons->addWidget(FExport);
    buttons->addWidget(FClose);
    main->addLayout(buttons);
    connect(FExport, &QPushButton::clicked, this, &TfDatasetTabularViewer::bExportClick);
    connect(FClose, &QPushButton::clicked, this, &QDialog::reject);
    FRegistry->GetValue(this);
}

TfDatasetTabularViewer::~TfDatasetTabularViewer()
{
    FRegistry->SetValue(this);
}

void TfDatasetTabularViewer::SetQuery(TSqlConnection *AConnection, const QString &ASQL, const TSqlParams &AParams)
{
    // Nothing runs yet: Activate executes the statement on the first show, and ExportTo executes
    // it again from the same stored text and parameters.
    FConnection = AConnection;
    FSQL = ASQL;
    FParams = AParams;
}

void TfDatasetTabularViewer::showEvent(QShowEvent *AEvent)
{
    QDialog::showEvent(AEvent);
    if (FStartingUp)
        Activate();
}

void TfDatasetTabularViewer::Activate()
{
    kv::TWaitCursor wait;
    // Cleared before loading, so a source that fails is reported once and not tried again on a
    // later show.
    FStartingUp = false;
    try {
        // A connection takes precedence over a data set when both have been set.
        if (FConnection)
            FModel->SetQuery(FConnection, FSQL, FParams);
        else
            FModel->SetDataSet(FDataset);
    } catch (const std::exception &e) {
        AskUser(QString::fromUtf8(e.what()), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return;
    }
    const QStringList names = FModel->FieldNames();
    for (int i = 0; i < names.size(); ++i) {
        try {
            // Widths are stored per field name, so they follow a field when the column order
            // changes. The present width is the default for a field without a stored one.
            FGrid->setColumnWidth(i,
                                  FRegistry->GetValue(this, QStringLiteral("CW_") + names[i], FGrid->columnWidth(i)));
        } catch (...) {
            LogCaught(QStringLiteral("TfDatasetTabularViewer"), QStringLiteral("read column widths"));
        }
    }
}

void TfDatasetTabularViewer::done(int AResult)
{
    // Names and widths must be read before Clear(), which leaves the model without columns.
    const QStringList names = FModel->FieldNames();
    for (int i = 0; i < names.size(); ++i) {
        try {
            FRegistry->SetValue(this, QStringLiteral("CW_") + names[i], FGrid->columnWidth(i));
        } catch (...) {
            LogCaught(QStringLiteral("TfDatasetTabularViewer"), QStringLiteral("write column widths"));
        }
    }
    FModel->Clear();
    QDialog::done(AResult);
}

void TfDatasetTabularViewer::Navigate(int AWhich)
{
    if (FModel->columnCount() == 0)
        return;
    int row = FGrid->currentIndex().isValid() ? FGrid->currentIndex().row() : 0;
    switch (AWhich) {
    case 0: row = 0; break;
    case 1: row = std::max(0, row - 1); break;
    case 2:
        // On the last known row the next block is fetched first. With 256 rows known and row 255
        // current, this makes row 256 reachable; at the true end the min() below keeps the row
        // where it is.
        if (row + 1 >= FModel->rowCount() && FModel->canFetchMore())
            FModel->fetchMore();
        row = std::min(FModel->rowCount() - 1, row + 1);
        break;
    default: FModel->FetchAll(); row = FModel->rowCount() - 1;
    }
    // An empty result gives rowCount() - 1 = -1 for "next" and "last", and there is nothing to
    // select.
    if (row < 0)
        return;
    const QModelIndex idx = FModel->index(row, std::max(0, FGrid->currentIndex().column()));
    FGrid->setCurrentIndex(idx);
    FGrid->scrollTo(idx);
}

int TfDatasetTabularViewer::ExportTo(const QString &AFileName)
{
    kv::TWaitCursor wait;
    if (FConnection) {
        // Every row, also those not fetched for the grid.
        auto q = FConnection->OpenQuery(FSQL, FParams);
        return SaveDataSetToTextFile(q.get(), AFileName, QLatin1Char(';'), QLatin1Char('.'));
    }
    if (!FDataset)
        return 0;
    // Writing the file moves the current record, so the position is noted and put back for the
    // grid and other users of the data set.
    const qint64 at = FDataset->RecNo();
    const int failed = SaveDataSetToTextFile(FDataset, AFileName, QLatin1Char(';'), QLatin1Char('.'));
    if (at >= 0)
        FDataset->SetRecNo(at);
    return failed;
}

void TfDatasetTabularViewer::bExportClick()
{
    TFileNameQuestion q;
    q.Save = true;
    q.Title = QStringLiteral("Export Dataset");
    q.NameFilters = {QStringLiteral("CSV File (*.csv)")};
    q.DefaultSuffix = QStringLiteral("csv");
    q.Owner = this;
    if (!AskFileName(q))
        return;
    try {
        ExportTo(q.FileName);
    } catch (const std::exception &e) {
        AskUser(QString::fromUtf8(e.what()), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
}

void ShowDatasetTabularViewer(TDataSet &ADataSet, QWidget *AOwner)
{
    TfDatasetTabularViewer form(AOwner ? AOwner : QApplication::activeWindow());
    form.SetDataset(&ADataSet);
    // exec() returns only after the window has closed, so the caller's data set needs to live just
    // as long as this call.
    form.exec();
}

void ShowQueryTabularViewer(TSqlConnection &AConnection, const QString &ASQL, QWidget *AOwner)
{
    TfDatasetTabularViewer form(AOwner ? AOwner : QApplication::activeWindow());
    form.SetQuery(&AConnection, ASQL);
    form.exec();
}
