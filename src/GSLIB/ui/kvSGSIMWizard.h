#pragma once
// The sequential Gaussian simulation wizard (view and controller), the
// simulation controller factory with its "Select Simulation Type" dialog.
#include "kvSGSIMModel.h"
#include "kvSimInterfaces.h"

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QSpinBox;
class TekWizardControl;
class TqmCustomChart;
class TVariogramEditorController;

using TOnExecuteSGSIM =
    std::function<void(TekGSLibSimulationType, bool, int, const QString &, const QString &, const QString &)>;

class TfrmSGSIMWizardView : public QDialog
{
    Q_OBJECT
public:
    TfrmSGSIMWizardView(QWidget *AOwner, TEmptyCallBack AOnEditVariogram, TOnExecuteSGSIM AOnExecute,
                        TEmptyCallBack AOnCancel);
    ~TfrmSGSIMWizardView() override;
    const QString &ID() const { return FID; }
    void OnCalculationComplete(bool ASuccess);
    void OnVariogramUpdated(TekGSLibSession *&ASession);
    void OnModelUpdated(TekGSLibSession *&ASession);
    // A line in the status list (also the programs' failure messages).
    void AddStatus(const QString &AText);
    // True while the user asked to stop the running calculation.
    bool CancelRequested() const { return FCancelRequested; }
    bool Running() const { return FRunning; }
    TekWizardControl *Wizard() const { return FWizard; }
    // The target chosen on the welcome page (the project's 3D grids that a
    // simulation can use); none when the project has none.
    TekKvGrid3D *Target3DGrid() const;
    void SelectTarget3DGrid(TekKvGrid3D *AGrid3D);
    // Asked by Next on the variogram page: true when a model to simulate
    // has been fitted.
    void SetModelCheck(std::function<bool()> AHasModel) { FHasModel = std::move(AHasModel); }

protected:
    void closeEvent(QCloseEvent *AEvent) override;
    void reject() override;

private:
    TekGSLibSimulationType SelectedSimType() const;
    void Cancel();

    QString FID;
    TOnExecuteSGSIM FOnExecuteCalculation;
    TEmptyCallBack FOnCancelCalculation;
    TEmptyCallBack FOnEditVariogram;
    std::function<bool()> FHasModel;
    bool FRunning = false;
    bool FCancelRequested = false;
    TekWizardControl *FWizard;
    QComboBox *cbTarget3DGrid;
    TqmCustomChart *cVariogram;
    QSpinBox *seNoRealizations;
    QComboBox *cbSimType;
    QCheckBox *chRandomSeed;
    QLineEdit *leObjectName;
    QComboBox *cbGroupNode;
    QLineEdit *eGridDirectory;
    QListWidget *lstStatusListBox;
};

class TSGSIMController : public ISimInterface
{
public:
    TSGSIMController();
    ~TSGSIMController() override;
    bool ShowSimGrid3DWizardView(QObject *AOwner, TekKvGrid3D *AGrid3D) override;
    TSGSIMModel *Model() const { return FModel.get(); }
    TfrmSGSIMWizardView *WizardView() const { return FWizardView; }

private:
    void ShowVariogramEditor(QWidget *AOwner);
    std::unique_ptr<TSGSIMModel> FModel;
    std::unique_ptr<TVariogramEditorController> FVariogramEditorController;
    TfrmSGSIMWizardView *FWizardView = nullptr;
};

class TfrmGeneralSimTypeSelection : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmGeneralSimTypeSelection(QWidget *AOwner = nullptr);
    ~TfrmGeneralSimTypeSelection() override;
    TSimType GetSelectedSimType() const;

private:
    QRadioButton *FItems[3];
};

class TSimControllerFactory : public ISimFactory
{
public:
    std::shared_ptr<ISimInterface> GetSimController(TSimType AKind) override;
    std::shared_ptr<IETypeInterface> GetETypeController() override;
    std::shared_ptr<ITransferFunctionInterface> GetTransferFunctionController() override;
    std::shared_ptr<ITRANSBORHOLEInterface> GetTransferFunctionBorholeController() override;
    std::shared_ptr<IOneDToThreeDInterface> GetOneDToThreeDController() override;
    std::shared_ptr<IGRIDMERGINGInterface> GetGRIDMERGINGController() override;
    bool SelectSimType(QObject *AOwner, TSimType &AKind) override;
};
