#pragma once
// "Dataset Viewer": any data set, or the rows of an SQL statement, as a grid
// the user pages through and exports as semicolon-separated text.
//
// The grid's model is lazy: it makes rows known to the view in blocks as the
// view scrolls to them (canFetchMore/fetchMore), and reads a value only when
// the view paints its cell. A data set is read by record number; an SQL
// statement runs on a forward-only cursor, so only the rows scrolled to are
// ever fetched. The export writes every row.
#include "kvSqlConnection.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QSqlQuery>

#include <memory>
#include <vector>

class QPushButton;
class QTableView;
class TDataSet;
class TqmRegistry;

class TKvLazyTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int FetchBlock = 256;

    explicit TKvLazyTableModel(QObject *AParent = nullptr);
    ~TKvLazyTableModel() override;

    // Shows a data set (not owned; it must outlive the model's use).
    void SetDataSet(TDataSet *ADataSet);
    // Runs a SELECT on the connection (not owned); raises ESQLError.
    void SetQuery(TSqlConnection *AConnection, const QString &ASQL, const TSqlParams &AParams = {});
    void Clear();

    QStringList FieldNames() const { return FFieldNames; }
    // Rows made known to the view so far.
    int FetchedRows() const { return FRows; }
    // Rows read from the SQL cursor so far (0 for a data set).
    qint64 RowsReadFromCursor() const { return qint64(FCache.size()); }
    // Makes every row known (the navigator's "last record").
    void FetchAll();

    int rowCount(const QModelIndex &AParent = {}) const override;
    int columnCount(const QModelIndex &AParent = {}) const override;
    QVariant data(const QModelIndex &AIndex, int ARole = Qt::DisplayRole) const override;
    QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &AParent = {}) const override;
    void fetchMore(const QModelIndex &AParent = {}) override;

private:
    TDataSet *FDataSet = nullptr;
    qint64 FDataSetRows = 0;
    std::unique_ptr<QSqlQuery> FQuery;
    bool FQueryAtEnd = true;
    std::vector<QVariantList> FCache;
    QStringList FFieldNames;
    int FRows = 0;
};

class TfDatasetTabularViewer : public QDialog
{
    Q_OBJECT
public:
    explicit TfDatasetTabularViewer(QWidget *AOwner = nullptr);
    ~TfDatasetTabularViewer() override;

    // The data set to show (not owned), set before the window is shown.
    void SetDataset(TDataSet *ADataSet) { FDataset = ADataSet; }
    TDataSet *Dataset() const { return FDataset; }
    // Or the rows of a statement on a connection (not owned).
    void SetQuery(TSqlConnection *AConnection, const QString &ASQL, const TSqlParams &AParams = {});

    QTableView *DBGrid() const { return FGrid; }
    TKvLazyTableModel *Model() const { return FModel; }
    QPushButton *ExportButton() const { return FExport; }
    QPushButton *CloseButton() const { return FClose; }
    QPushButton *NavigatorButton(int AIndex) const { return FNav[AIndex]; }

    // Writes every row (header line of the field names, ";" and ".") to the
    // file; the number of records that could not be written.
    int ExportTo(const QString &AFileName);

public slots:
    void bExportClick();

protected:
    void showEvent(QShowEvent *AEvent) override;
    void done(int AResult) override;

private:
    void Activate();
    void Navigate(int AWhich);

    TDataSet *FDataset = nullptr;
    TSqlConnection *FConnection = nullptr;
    QString FSQL;
    TSqlParams FParams;
    bool FStartingUp = true;
    std::unique_ptr<TqmRegistry> FRegistry;
    TKvLazyTableModel *FModel = nullptr;
    QTableView *FGrid = nullptr;
    QPushButton *FClose = nullptr;
    QPushButton *FExport = nullptr;
    QPushButton *FNav[4] = {};
};

// Shows a data set, or the rows of a statement, modally in the viewer.
void ShowDatasetTabularViewer(TDataSet &ADataSet, QWidget *AOwner = nullptr);
void ShowQueryTabularViewer(TSqlConnection &AConnection, const QString &ASQL, QWidget *AOwner = nullptr);
