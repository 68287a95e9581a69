#pragma once
// The configuration dialogs of the grid datasets: "Grid Dataset",
// "3D Grid Dataset" and "Grid Time Series Dataset".
#include "kvSourceMappings.h"

#include <QDateTime>
#include <QDialog>

#include <memory>

class QCheckBox;
class QDateEdit;
class QTimeEdit;
class QDoubleSpinBox;
class TfrKalvoraExtent;
class QComboBox;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QPushButton;
class QSpinBox;
class QTableWidget;
class TekKvDatasetGrid;
class TekModelDBIDs;
class TekKvDatasetGrid3D;
class TekKvDatasetGridTS;

class TfKalvoraDatasetGridEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TfKalvoraDatasetGridEditor(QWidget *AParent = nullptr);
    ~TfKalvoraDatasetGridEditor() override;
    void SetDataset(TekKvDatasetGrid *ADataset);
    // Writes the controls into the dataset (changes mark it changed).
    void Apply();
    void UpdateClick();
    // A fixed extent must have its minima below its maxima (a collapsed one passes).
    bool ValidateExtent();
    void OKClick();

    QCheckBox *cbExtentFixed;
    TfrKalvoraExtent *frExtent;
    QCheckBox *chExtentBuffer;
    QDoubleSpinBox *seExtentBuffer;
    QLabel *lSource;
    // The model database's models, the grids of the model and the bands of the grid.
    QComboBox *cboModelID;
    QComboBox *cboGridID;
    QComboBox *cboBandID;
    // The pages: model database, time series (DFS and CSV), web service, file.
    QStackedWidget *pcSource;
    QWidget *tsModelDB, *tsTimeSeries, *tsWebService, *tsFile;
    // Time series: the step and its date and time, the DFS item and layer.
    QLabel *lTimeSteps, *lFirstTime, *lLastTime;
    QSpinBox *seStep;
    QDateEdit *dtpDate;
    QTimeEdit *dtpTime;
    QLabel *lItem, *lLayer;
    QComboBox *cboItem;
    QComboBox *cboLayer;
    // Web service: the grid chosen there.
    QLineEdit *eWSGridName, *eWSGuid;
    QPushButton *bWSSelect;
    QLabel *lInfo;
    QLabel *imgPreview;
    QPushButton *bUpdate;
    QPushButton *bOK;
    QPushButton *bCancel;

private:
    void ShowInfo();
    bool IsModelDatabase() const;
    bool IsTimeSeries() const;
    bool IsWebService() const;
    bool IsFile() const;
    void FillModels();
    void FillGrids();
    void FillBands();
    void FillTimeSteps();
    void ShowStepTime();
    void UpdateStepFromDate();
    TekKvDatasetGrid *FDataset = nullptr;
    std::unique_ptr<TekModelDBIDs> FModels, FGrids, FBands;
    TekGridTimeStepList FSteps;
    bool FFilling = false;
    bool FShowingStep = false, FSettingStep = false;
};

class TfKalvoraDatasetGrid3DEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TfKalvoraDatasetGrid3DEditor(QWidget *AParent = nullptr);
    void SetDataset(TekKvDatasetGrid3D *ADataset);
    void UpdateClick();
    bool ValidateExtent();
    void OKClick();

    QCheckBox *cbExtentFixed;
    TfrKalvoraExtent *frExtent;
    QLabel *lSource;
    QLabel *lInfo;
    QLabel *imgPreview;
    QPushButton *bUpdate;
    QPushButton *bOK;
    QPushButton *bCancel;

private:
    void ShowInfo();
    TekKvDatasetGrid3D *FDataset = nullptr;
};

// The time of the step of that index (the first record with it), or an
// invalid time when there is none.
QDateTime GridTimeOfStep(const TekGridTimeStepList &ASteps, int AStepIndex);
// The step a picked time stands for: for each pair of consecutive steps, the
// earlier or later one it equals, else the nearer one when it lies between
// them (the earlier at equal distance); ACurrent when no pair decides or with
// fewer than two steps (0 then).
int GridStepAtTime(const TekGridTimeStepList &ASteps, const QDateTime &ATime, int ACurrent);
// The DFS item to select: the stored name when the file has it; else, with no
// name stored, the stored index while it is in the list; else the first item
// (-1 for an empty list).
int GridDfsItemChoice(const QStringList &AItems, const QString &AStoredName, int AStoredIndex);
// The layer to select among ALayers: the stored one while it exists, else the first.
int GridDfsLayerChoice(int ALayers, int AStored);
// The item names and layer count of a DFS file (empty and 0 when it cannot be
// read, which is logged); the layers are those of item AItem (0-based).
void GridDfsItemsAndLayers(const QString &AFileName, int AItem, QStringList &AItems, int &ALayers);
// Fills the item and layer lists of a DFS source and selects the stored ones.
void GridFillDfsLists(const QString &AFileName, const QString &AStoredName, int AStoredItem, int AStoredLayer,
                      QComboBox *AItems, QComboBox *ALayers);
// "N/A" three times, or the step count and the first and last step's date and time.
void GridShowStepInfo(const TekGridTimeStepList &ASteps, QLabel *ACount, QLabel *AFirst, QLabel *ALast);

class TfKalvoraDatasetGridTSEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TfKalvoraDatasetGridTSEditor(QWidget *AParent = nullptr);
    void SetKvDatasetGridTS(TekKvDatasetGridTS *ADataset);
    // Checks the step range; False after the message.
    bool Validate();
    void Apply();
    void OKClick();
    // Lists the steps of the source.
    void FillSteps();

    QLabel *lSource;
    QCheckBox *cbUseAllSteps;
    QSpinBox *eFirstStep;
    QSpinBox *eLastStep;
    QDateEdit *dtpFirstDate, *dtpLastDate;
    QTimeEdit *dtpFirstTime, *dtpLastTime;
    QLabel *lTimeSteps, *lFirstTime, *lLastTime;
    QLabel *lItem, *lLayer;
    QComboBox *cboItem;
    QComboBox *cboLayer;
    QTableWidget *lvSteps;
    QLabel *lInfo;
    QPushButton *bOK;
    QPushButton *bCancel;

private:
    void ShowStepTime(int AWhich);
    void UpdateStepFromDate(int AWhich);
    TekKvDatasetGridTS *FDataset = nullptr;
    TekGridTimeStepList FSteps;
    bool FShowingStep = false, FSettingStep = false;
};
