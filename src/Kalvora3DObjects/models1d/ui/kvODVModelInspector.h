#pragma once
// "ODV Model Inspector": one 1D model at a glance. On the left the model's
// layers as a coloured column, on the right the sounding data behind the
// model ("Data") and the model's layers as the dataset delivers them
// ("Model"). The window is not modal and frees itself when closed; a model
// opens at most one.
#include <QAbstractTableModel>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QTabWidget;
class QTableView;
class QTimer;
class TDataSet;
class TekKvODVDataChart;
class TekKvODVLayerChart;
class TekKvODVModel;
class TqmCustomChart;

// The rows of a data set as a read-only table: values are copied when the
// data set is set. Float fields read "0.00" and stand right-aligned.
class TKvDataSetTableModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Copies the data set's rows (nil: an empty table).
    void SetDataSet(TDataSet *ADataSet);
    QStringList FieldNames() const { return FFieldNames; }
    bool IsFloatField(int AColumn) const;

    int rowCount(const QModelIndex &AParent = {}) const override;
    int columnCount(const QModelIndex &AParent = {}) const override;
    QVariant data(const QModelIndex &AIndex, int ARole = Qt::DisplayRole) const override;
    QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole = Qt::DisplayRole) const override;

private:
    QStringList FFieldNames;
    std::vector<bool> FFloat;
    std::vector<QVariantList> FRows;
};

class TfKvODVModelInspector : public QWidget
{
public:
    explicit TfKvODVModelInspector(QWidget *AOwner = nullptr);
    ~TfKvODVModelInspector() override;

    TekKvODVModel *Model() const { return FModel; }
    void SetModel(TekKvODVModel *AModel) { FModel = AModel; }
    // Raised when the window closes, before it is freed.
    std::function<void()> OnBeforeClose;

    // The registry section of the window and of the layer table's column widths.
    static QString RegistryKey();
    static QString ColumnWidthsKey();

    // The first showing: caption, both charts, the layer table.
    void Startup();
    // (Re)reads the model's layers from its dataset into the table.
    void LoadLayers();
    TDataSet *DatasetLayers() const { return FDatasetLayers.get(); }

    TekKvODVLayerChart *cODVLayers = nullptr;
    TekKvODVDataChart *cODVData = nullptr;
    QTabWidget *pcMain = nullptr;
    QWidget *tsData = nullptr;
    QWidget *tsModel = nullptr;
    QTableView *DBGridLayers = nullptr;
    TKvDataSetTableModel *dsLayers = nullptr;
    QTimer *ResizeTimer = nullptr;
    QAction *aSettings = nullptr;
    QAction *aPrintData = nullptr;
    QAction *aExportData = nullptr;
    QAction *aPrintLayers = nullptr;
    QAction *aExportLayers = nullptr;

    bool TabDataVisible() const;
    bool TabModelVisible() const;

protected:
    void showEvent(QShowEvent *AEvent) override;
    void closeEvent(QCloseEvent *AEvent) override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void ExportChart(TqmCustomChart *AChart);
    void SaveColumnWidths();

    TekKvODVModel *FModel = nullptr;
    QString FOldCaption;
    bool FStartup = true;
    std::unique_ptr<TDataSet> FDatasetLayers;
    QMenu *FDataMenu = nullptr;
    QMenu *FLayersMenu = nullptr;
};

// Installs the inspector and the point-data dialog for the 1D models object.
void InstallODVModelsUi();
