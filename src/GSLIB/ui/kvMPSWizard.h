#pragma once
// The multiple-point statistics simulation wizard ("Sim Wizard: MPS
// Simulation", seven pages) and its controller.
#include "kvMPSModel.h"
#include "kvSimInterfaces.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QSpinBox;
class TekWizardControl;
class TFrameGridDestination;
class TFrameGridSettings;

class TfrmMPSWizardView : public QDialog
{
    Q_OBJECT
public:
    TfrmMPSWizardView(QWidget *AOwner, TOnExecuteMPS AOnExecuteCalculation, TEmptyCallBack AOnCancelCalculation);
    ~TfrmMPSWizardView() override;
    const QString &ID() const { return FID; }
    void OnCalculationComplete(bool ASuccess);
    void OnSTDTextChanged(const QString &AText);
    TekWizardControl *Wizard() const { return FWizard; }
    // The parameters Finish hands to the run.
    TMPSParameters Parameters() const;
    // Whether the grid's geometry is that of the simulation grid fields.
    bool MatchesSimulationGrid(const TekKvGrid3D *AGrid) const;
    // Template 3..5, seed 0, 3 multiple grids, random path, entropy 4, debug 0.
    void SetDefaults();

protected:
    void reject() override;

private:
    void UpdateEnabled();
    void LoadCategories();
    void FillConditionalGrids();
    void FillSummary();
    void Finish();
    void ReadSettings();
    void WriteSettings();

    QString FID;
    TOnExecuteMPS FOnExecuteCalculation;
    TEmptyCallBack FOnCancelCalculation;
    bool FRunning = false;
    TekWizardControl *FWizard;
    TFrameGridSettings *FGridSettings;
    TFrameGridDestination *FDestination;
    QComboBox *cbTrainingImage, *cbCategory, *cbSoftGrid, *cbHardGrid;
    QCheckBox *chSoftData, *chHardData;
    QListWidget *lbPairs;
    QLabel *lbHardGrid, *lbEntropy;
    QComboBox *cbRegionInside, *cbRegionOutside, *cbSurfaceTop, *cbSurfaceBottom;
    QSpinBox *seRealizations, *seMultipleGrids, *seTMinX, *seTMinY, *seTMinZ, *seTMaxX, *seTMaxY, *seTMaxZ;
    QSpinBox *seRandomSeed, *seDebugMode, *seEntropy, *seSimulationPath, *seMinNodeCount, *seMaxCondNodes;
    QPlainTextEdit *mmFinish;
};

class TMPSController : public ISimInterface
{
public:
    // The model works in ATempDir (the program's temporary folder when empty).
    explicit TMPSController(const QString &ATempDir = QString());
    ~TMPSController() override;
    bool ShowSimGrid3DWizardView(QObject *AOwner, TekKvGrid3D *AGrid3D) override;
    TMPSModel *Model() const { return FModel.get(); }
    TfrmMPSWizardView *WizardView() const { return FWizardView; }

private:
    void ConfirmAbort();
    std::unique_ptr<TMPSModel> FModel;
    TfrmMPSWizardView *FWizardView = nullptr;
};
