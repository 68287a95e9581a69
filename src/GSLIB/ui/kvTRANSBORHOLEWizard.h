/*
 * Declares a dialog that gathers wells, a grid, a region, categories and output settings, and a
 * controller that opens it. The constructor takes three callbacks, for the histogram request, the
 * calculation and cancelling, so the dialog can ask for work without knowing the model. Results
 * come back through OnTransferFunctionsComplete and OnCalculationComplete. The controller holds
 * the model as a member, while its link to the dialog is a plain pointer.
 */
#pragma once
// The automatic transfer function wizard ("Sim Wizard: Automatic Transfer
// Function ") and its controller.
#include "kvSimInterfaces.h"
#include "kvTRANSBORHOLEModel.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;
class TekKvWells;
class TekWizardControl;
class TFrameSelectCategory;
class TFrameGridChart;
class TqmCustomChart;

using TOnComputeHistogram =
    std::function<void(TekKvWells *, TekKvGrid3D *, const QStringList &, int, const TekKvFenceRegion *, int)>;
using TOnCreateGrids = std::function<void(const QStringList &, const QString &, const QString &, const QString &, int)>;

class TfrmTRANSBORHOLEWizardView : public QDialog
{
    Q_OBJECT
public:
    TfrmTRANSBORHOLEWizardView(QWidget *AOwner, TOnCreateGrids AOnExecuteCalculation,
                               TOnComputeHistogram AOnComputeHistogram, TEmptyCallBack AOnCancelCalculation);
    ~TfrmTRANSBORHOLEWizardView() override;
    const QString &ID() const { return FID; }
    void OnTransferFunctionsComplete(const TKvTRANSFERFUNCTIONs &ATransferFunctions,
                                     const TKvTRANSFERFUNCTIONs &AHistograms);
    void OnCalculationComplete(bool ASuccess);
    void OnSTDTextChanged(const QString &AText);
    TekWizardControl *Wizard() const { return FWizard; }
    TFrameSelectCategory *CategoryFrame() const { return FCategories; }
    TqmCustomChart *Chart() const { return cGrid; }

private:
    TekKvWells *SelectedWells() const;
    TekKvGrid3D *SelectedGrid() const;
    const TekKvFenceRegion *SelectedRegion() const;
    int ChartMode() const;
    void LoadCategories();
    void Compute();
    void Redraw();

    QString FID;
    int FSmoothInterval = 0;
    // Both are plain pointers rather than copies, so the sets they point to must stay alive while
    // the dialog reads them. They start as null.
    const TKvTRANSFERFUNCTIONs *FTransferFunctions = nullptr;
    const TKvTRANSFERFUNCTIONs *FHistograms = nullptr;
    TOnComputeHistogram FOnComputeHistogram;
    TOnCreateGrids FOnExecuteCalculation;
    TEmptyCallBack FOnCancelCalculation;
    // The widget pointers from here on have no initial value, so the constructor must assign each
    // one before a method reads it.
    TekWizardControl *FWizard;
    QComboBox *cbRegions, *cbWells, *cbGrids, *cbGroupNode;
    TFrameSelectCategory *FCategories;
    TFrameGridChart *FChartFrame;
    TqmCustomChart *cGrid;
    QRadioButton *rbModes[3];
    QSpinBox *seBinSize;
    QLineEdit *deOutputDir, *leGridNamePrefix;
    QPlainTextEdit *mmSummary;
};

class TTRANSBORHOLEController : public ITRANSBORHOLEInterface
{
public:
    bool ShowWizardView(QObject *AOwner) override;
    TTRANSBORHOLEModel *Model() { return &FModel; }

private:
    TTRANSBORHOLEModel FModel;
    // Null until a dialog is attached. Being a plain pointer, it neither owns the dialog nor keeps
    // it alive.
    TfrmTRANSBORHOLEWizardView *FWizardView = nullptr;
};
