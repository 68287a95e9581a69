#pragma once
// The well editor's window: the database file, the borehole grid, the grids of
// layers, screens and water levels of the current borehole, and the borehole
// column chart with its legend.
#include "ekGeoMardoc.h"
#include "ekGeoWellDBFactory.h"
#include "ekGeoWellPlotModel.h"
#include "qmHelp.h"

#include <QMainWindow>

#include <memory>

class QCustomPlot;
class QCPTextElement;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;
class QWidget;
class QSqlTableModel;

namespace mardoc {

// What the program installs before it makes its window: the message box that
// answers the questions of the database code, centred on the active window.
void InstallProgramUi();

// Insert, Delete, Post and Cancel of one grid.
struct TNavigator
{
    QWidget *Panel = nullptr;
    QPushButton *Insert = nullptr;
    QPushButton *Delete = nullptr;
    QPushButton *Post = nullptr;
    QPushButton *Cancel = nullptr;
};

class TfMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TfMain(QWidget *AParent = nullptr);
    ~TfMain() override;

    // Opens a database file (what choosing it in the file edit does).
    void OpenDatabase(const QString &APath);
    // Reads the legend file named (what typing its name does).
    void SetLegendFile(const QString &APath);

    void LoadBoreholes(const QString &ASearch);
    void UpdatePlot();
    // Writes the pending edits of the borehole grid or the table grid; false
    // (with the error shown) when a check or the database refuses them.
    bool PostWells();
    bool PostTables();
    void InsertTableRecord();

    // Access for the window's users and tests.
    QSqlTableModel *DatasetBorehole() const { return FDatasetBorehole; }
    QSqlTableModel *DatasetTables() const { return FDatasetTables; }
    QTableView *WellsGrid() const { return dbgrdWells; }
    QTabWidget *TablesPages() const { return pgcTables; }
    QCustomPlot *Chart() const { return chrtWells; }
    QString StatusText(int APanel) const;
    IGeoWellDBInterface *Model() const { return FGeoWellDB.get(); }
    const TLegendColors &Colors() const { return FColors; }
    // True when either grid holds edits not yet written.
    bool HasPendingEdits() const;
    // Before the grids are read again: with edits not yet written, asks whether
    // to write them (Yes), drop them (No) or keep editing (Cancel, false).
    bool SettlePendingEdits();
    // Opens the help page of a help context ("HelpIds.txt" of the program
    // folder; the page of entry 1 for a context it lacks). F1 on any window
    // of the program does this with the window's context.
    bool ShowHelp(int AHelpContext);

protected:
    void closeEvent(QCloseEvent *AEvent) override;

private:
    void ConnectToDatabaseAndInit();
    void ResetWindow();
    void LoadTable(const QString &ATableId, const QStringList &AIds);
    void ApplyWellsView();
    void ApplyTablesView();
    void ApplyViewColumns(QTableView *AGrid, const QString &ATableId);
    bool CanChangeView();
    bool CheckRequiredFields(QSqlTableModel *AModel, int ARow, const QStringList &AFields);
    bool BoreholeBeforePost();
    // Writes a data set whose checks gave APassed; clears the insert mark on success.
    bool PostModel(QSqlTableModel *AModel, bool APassed, int &AInsertRow);
    void DeleteCurrent(QSqlTableModel *AModel, QTableView *AGrid);
    bool TablesBeforePost();
    // A layer or screen row whose TOP lies below its BOTTOM is refused with a
    // message that names the row.
    bool CheckLayerDepths(QSqlTableModel *AModel, int ARow);
    QString ActiveTableId() const;
    QTableView *ActiveTableGrid() const;
    QString CurrentBoreholeNo() const;
    bool Inserting(QSqlTableModel *AModel) const;
    void StateChanged();
    void DrawBorehole(const QStringList &AIds);
    void LoadLegend();
    void ClearChart();
    TNavigator MakeNavigator(QWidget *AParent);
    void Message(const QString &AText, bool AError = false);
    void CountBoreholes();

    TekGeoWellFactory FGeoWellFactory;
    std::shared_ptr<IGeoWellDBInterface> FGeoWellDB;
    QSqlTableModel *FDatasetBorehole = nullptr;
    QSqlTableModel *FDatasetTables = nullptr;
    TLegendColors FColors;
    bool FInitializing = false;
    int FInsertRowWells = -1;
    int FInsertRowTables = -1;
    QString FDBPath;
    TqmHelpIds FHelpIds;

    QLineEdit *edtWellDatabase = nullptr;
    QLineEdit *JvEdtImportSeries = nullptr;
    QLineEdit *edtWellSearch = nullptr;
    QPushButton *BtnSearch = nullptr;
    QPushButton *btnUpdatePlot = nullptr;
    QRadioButton *rbWellsSimpleView = nullptr;
    QRadioButton *rbWellsStandardView = nullptr;
    QRadioButton *rbTablesSimpleView = nullptr;
    QRadioButton *rbTablesStandardView = nullptr;
    QTableView *dbgrdWells = nullptr;
    TNavigator dbnvgrWells;
    QTabWidget *pgcTables = nullptr;
    QWidget *FTablePanel = nullptr;
    QTableView *dbgrdLayers = nullptr;
    QTableView *dbgrdScreens = nullptr;
    QTableView *dbgrdWaterLevels = nullptr;
    TNavigator dbnvgrTables[3];
    QWidget *tsPages[3] = {nullptr, nullptr, nullptr};
    QCustomPlot *chrtWells = nullptr;
    QCPTextElement *FTitle = nullptr;
    QCPTextElement *FFoot = nullptr;
    QLabel *FStatus[2] = {nullptr, nullptr};
    int FLastPage = 0;
    bool FSettling = false;
    qint64 FBoreholeCount = 0; // rows of the borehole list in the database
};

} // namespace mardoc
