/*
 * Declares a dialog that gathers the input and a controller that shows it modally and passes that
 * input to the model it owns. The view reaches the model only through its callbacks, and the model
 * answers through OnCalculationComplete and OnSTDTextChanged.
 */
#pragma once
// The borehole 3D grids wizard ("Sim Wizard: Borehole 3D Grids") and its
// controller.
#include "kvOneDToThreeDModel.h"
#include "kvSimInterfaces.h"

#include <QDialog>

class QComboBox;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;
class QTableWidget;
class TekKvWells;
class TekWizardControl;
class TFrameGridDestination;
class TFrameGridSettings;
class TFrameSelectCategory;

class TfrmOneDToThreeDWizardView : public QDialog
{
    Q_OBJECT
public:
    TfrmOneDToThreeDWizardView(QWidget *AOwner, TOnExecuteOneDToThreeD AOnExecuteCalculation,
                               TEmptyCallBack AOnCancelCalculation);
    ~TfrmOneDToThreeDWizardView() override;
    // Key under which the controller registers and later removes the completion listener.
    const QString &ID() const { return FID; }
    void OnCalculationComplete(bool ASuccess);
    void OnSTDTextChanged(const QString &AText);
    TekWizardControl *Wizard() const { return FWizard; }
    TFrameSelectCategory *Categories() const { return FCategories; }
    TFrameGridSettings *GridSettings() const { return FGridSettings; }
    QTableWidget *ProbabilityTable() const { return sgProbability; }
    // Every category cell a number from 0 to 100 and every row summing to 100.
    bool ValidateProbabilities() const;
    TOneDToThreeDParameters Parameters() const;

private:
    TekKvWells *SelectedWells() const;
    void FillCategoryInput();
    void BuildProbabilityTable();
    void FillSummary();

    QString FID;
    // True while the probability table has to be rebuilt from the categories before it is shown.
    bool FFirstTime = true;
    TOnExecuteOneDToThreeD FOnExecuteCalculation;
    TEmptyCallBack FOnCancelCalculation;
    TekWizardControl *FWizard;
    QComboBox *cbWells;
    TFrameSelectCategory *FCategories;
    TFrameGridSettings *FGridSettings;
    QSpinBox *seSearchRadius, *seMinLayerThickness, *seMinWellDepth;
    QRadioButton *rbHardData, *rbSoftData;
    QTableWidget *sgProbability;
    TFrameGridDestination *FDestination;
    QPlainTextEdit *mmFinish;
    // Page numbers returned by AddPage, used to attach handlers and to enable the probability
    // page.
    int FDataTypePage = 0, FProbabilityPage = 0, FDestinationPage = 0;
};

class TOneDToThreeDController : public IOneDToThreeDInterface
{
public:
    bool ShowWizardView(QObject *AOwner) override;
    TOneDToThreeDModel *Model() { return &FModel; }
    TfrmOneDToThreeDWizardView *WizardView() const { return FWizardView; }

private:
    void ConfirmAbort();
    TOneDToThreeDModel FModel;
    // Not owned; set only while ShowWizardView runs, and null otherwise.
    TfrmOneDToThreeDWizardView *FWizardView = nullptr;
};
