#pragma once
// The well dataset frame: which wells a wells dataset selects (a fixed
// extent and extra WHERE conditions) and, for each of its four tables
// (layers, screens, water levels, inclinations), the source and the table or
// view. It edits working copies and writes them into the dataset when its
// host reads the dataset back and before each preview. Two hosts embed it:
// the "Well Dataset" dialog below and the well page of the Add Data wizard,
// which bind their preview buttons to the frame's preview events.
#include "kvDatasetWells.h"

#include <QDialog>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TekKvSource;

// The WHERE lines as one delimited text: lines separated by commas, a line
// holding a blank, a control character, a comma or a double quote enclosed in
// double quotes with its quotes doubled; empty lines are dropped.
QString WellsWhereLinesToText(const QStringList &ALines);
QStringList WellsWhereTextToLines(const QString &AText);

class TfekKalvoraWellDatasetFrame : public QWidget
{
    Q_OBJECT
public:
    explicit TfekKalvoraWellDatasetFrame(QWidget *AParent = nullptr);

    // Setting fills the controls (the dataset must have a source); reading
    // writes the controls into the dataset and marks its metadata (nullptr
    // without a dataset). Hosts validate first (DoValidate).
    void SetDatasetWells(TekKvDatasetWells *ADataset);
    TekKvDatasetWells *DatasetWells();

    // The checks of the tables and the field assignment; the first failing
    // one says what is missing.
    bool DoValidate();
    // Writes the controls into the dataset (its metadata mark left alone).
    void ReadControls();
    // The statement, or the rows, of the active tab's table with the
    // frame's settings (after the checks).
    void PreviewSQLEvent();
    void PreviewDataEvent();
    // Told after every change whether a preview makes sense now: the layers'
    // source exists, has its table (unless it maps its own fields) and its
    // columns are assigned.
    std::function<void(bool)> PreviewDataEnabled, PreviewSQLEnabled;
    void UpdatePreviewEnabled();
    // The table of the active tab.
    TWellTable ActiveTable() const;
    // Deletes the sources this dialog added for the screens, water levels
    // and inclinations (not those the project had); a host that abandons the
    // edit calls it.
    void RollbackAddedDataSources();
    // The source the dialog added for a tab's file (nullptr when the tab's
    // source was chosen or already registered).
    TekKvSource *AddedSource(int ATab) const { return FAdded[ATab]; }

    QCheckBox *cbExtentFixed = nullptr;
    QDoubleSpinBox *seMinX = nullptr, *seMaxX = nullptr, *seMinY = nullptr, *seMaxY = nullptr;
    QPlainTextEdit *mSQLWhere = nullptr;
    QTabWidget *pcTables = nullptr;
    QLineEdit *ePath[4] = {};
    QComboBox *cboTableName[4] = {};
    QPushButton *bSelectSource[4] = {};
    // "...": a local file for the tab (not on the layers tab).
    QPushButton *bSelectFile[4] = {};
    QPushButton *bRemoveSource[4] = {};
    QPushButton *bAssignFields[4] = {};

private:
    void InitControls();
    void FillSourceControls(int ATab);
    void UpdateControlStates();
    // The tab's source: the dataset's own for the layers.
    TekKvSource *TabSource(int ATab) const;
    // Opens the tab's column-mapping form; its map becomes the working map
    // when it closes with OK.
    void AssignFields(int ATab);
    void ChooseSource(int ATab);
    void RemoveSource(int ATab);
    // "...": asks for a database or CSV file and makes it the tab's source.
    void SelectFile(int ATab);
    // The registered source of the file, or a new one (nullptr for a file of
    // another kind); AExisting tells which.
    TekKvSource *AddSourceFromFile(const QString &APath, bool &AExisting);
    // Lets go of the tab's source, deleting it when the dialog added it.
    void Release(int ATab);
    bool TableCheck(int ATab);
    bool FieldCheck(int ATab, bool AOk, const QString &AMessage);
    void Preview(bool AData);
    TekKvSubSourceInfo &Ref(int ATab);

    TekKvDatasetWells *FDataset = nullptr;
    TekKvSubSourceInfo FRefs[4];
    TekKvDatasetWellsLayerFieldInfo FLayerMap;
    TekKvDatasetWellsFilterFieldInfo FFilterMap;
    TekKvDatasetWellsWaterLevelsFieldInfo FWaterLevelMap;
    TekKvDatasetWellsInclinationsFieldInfo FInclinationMap;
    QWidget *FTabs[4] = {};
    TekKvSource *FAdded[4] = {};
};

// The "Well Dataset" dialog on the frame: "OK" writes the frame into the
// dataset once its checks pass, the previews run the frame's; closing
// without OK deletes the sources the frame added.
class TfKalvoraDatasetMardoc : public QDialog
{
    Q_OBJECT
public:
    explicit TfKalvoraDatasetMardoc(QWidget *AOwner = nullptr);
    ~TfKalvoraDatasetMardoc() override;

    void SetDatasetWells(TekKvDatasetWells *ADataset);
    // The frame written into the dataset when its checks pass, else nullptr.
    TekKvDatasetWells *DatasetWells();

    TfekKalvoraWellDatasetFrame *frmWellDataset = nullptr;
    QPushButton *bOK = nullptr;
    QPushButton *bCancel = nullptr;
    QPushButton *bPreviewData = nullptr;
    QPushButton *bPreviewSQL = nullptr;

protected:
    void done(int AResult) override;
};
