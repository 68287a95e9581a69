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
    QComboBox *cbStep;
    QSpinBox *eItem;
    QSpinBox *eLayer;
    QLabel *lInfo;
    QLabel *imgPreview;
    // The web service's grid: its name and GUID, chosen from the service's list.
    QLineEdit *eWSGridName;
    QLineEdit *eWSGuid;
    QPushButton *bWSSelect;
    QPushButton *bUpdate;
    QPushButton *bOK;
    QPushButton *bCancel;

    // "Select Grid From Web Service Source...": the grid list of the
    // source's service; the chosen grid is downloaded again.
    void bWSSelectClick();

private:
    void ShowInfo();
    bool IsModelDatabase() const;
    void FillModels();
    void FillGrids();
    void FillBands();
    TekKvDatasetGrid *FDataset = nullptr;
    std::unique_ptr<TekModelDBIDs> FModels, FGrids, FBands;
    bool FFilling = false;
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
    QSpinBox *eItem;
    QSpinBox *eLayer;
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
