/*
 * Declares a dialog that collects the input for probability grids and a controller that joins it
 * to a model. The dialog knows the model only through the TCallBacks it is given; the controller
 * reads the user's choices back through the getters and forwards model changes to OnDataChange and
 * OnCalculationComplete.
 */
#pragma once
// The manual transfer function wizard ("Sim Wizard: Manual Transfer
// Function") and its controller.
#include "kvSimInterfaces.h"
#include "kvTRANSModel.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class TekWizardControl;
class TFrameGridChart;
class TqmCustomChart;

using TOnAssignDestination = std::function<void(const QString &, const QString &, const QString &)>;

class TfrmTRANSWizardView : public QDialog
{
    Q_OBJECT
public:
    struct TCallBacks
    {
        // Each callback may be left empty, because the dialog tests it before calling.
        TEmptyCallBack Execute, Cancel, Choose3DGrid, AddCategorie, RemoveCategorie, ExecuteHistogram;
        TOnAssignDestination AssignDestination;
    };
    TfrmTRANSWizardView(QWidget *AOwner, TCallBacks ACallBacks);
    ~TfrmTRANSWizardView() override;
    const QString &ID() const { return FID; }
    void OnDataChange(const std::vector<double> &AHistogram, bool AHistogramCompleted,
                      const TKvTRANSCategories &ACategories, TekKvGrid3D *AGrid3D);
    void OnCalculationComplete(bool ASuccess);
    TekWizardControl *Wizard() const { return FWizard; }

    // What the controller reads.
    TekKvGrid3D *SelectedGrid() const;
    TekKvFenceRegion *RegionInside() const;
    TekKvFenceRegion *RegionOutside() const;
    // Points into the category set last passed to OnDataChange, or is null without a selection.
    const TKvTRANSCategorie *SelectedCategorie() const;
    QString CategoryName() const;
    double CategoryMean() const;
    double CategorySTD() const;
    bool CategoryLog() const;

private:
    // Key under which the controller adds and later removes both model listeners.
    QString FID;
    TCallBacks FCallBacks;
    TekWizardControl *FWizard;
    QListWidget *lbGrids, *lbTransfer, *lbInside, *lbOutside;
    QLineEdit *eName, *deOutputDir, *leGridNamePrefix;
    QDoubleSpinBox *seMean, *seSTD;
    QCheckBox *cbLog;
    QComboBox *cbGroupNode;
    QPushButton *bAdd;
    TFrameGridChart *FChartFrame;
    TqmCustomChart *cGrid;
    QPlainTextEdit *mmSummary;
};

class TTRANSController : public ITransferFunctionInterface
{
public:
    bool ShowWizardView(QObject *AOwner) override;
    TSGTRANSModel *Model() { return &FModel; }

private:
    TSGTRANSModel FModel;
    // Set only while ShowWizardView runs, and owned there by a unique_ptr. The callbacks must not
    // be used outside that time.
    TfrmTRANSWizardView *FWizardView = nullptr;
};
