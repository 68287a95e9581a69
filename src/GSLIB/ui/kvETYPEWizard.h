/*
 * Declares a dialog that collects settings and a controller that owns the calculation model and
 * shows the dialog. The two are joined by callbacks alone, so the dialog can be built with other
 * functions in place of the model.
 */
#pragma once
// The E-type statistics wizard ("Sim Wizard: EType Calculation") and its
// controller.
#include "kvETYPEModel.h"
#include "kvSimInterfaces.h"

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class TekWizardControl;

using TOnExecuteEType = std::function<void(const TETypeOptions &, const std::vector<TekKvGrid3D *> &, const QString &,
                                           const QString &, const QString &)>;

class TFrameSelectOrderedList;

class TfrmETYPEWizardView : public QDialog
{
    Q_OBJECT
public:
    TfrmETYPEWizardView(QWidget *AOwner, TOnExecuteEType AOnExecute, TEmptyCallBack AOnCancel);
    ~TfrmETYPEWizardView() override;
    // Key under which the controller adds and removes the view's completion listener; it is set
    // once, in the constructor.
    const QString &ID() const { return FID; }
    void OnCalculationComplete(bool ASuccess);
    void OnSTDTextChanged(const QString &AText);
    TekWizardControl *Wizard() const { return FWizard; }
    // The chosen grids, in order.
    std::vector<TekKvGrid3D *> ChosenGrids() const;
    TETypeOptions Options() const;
    // The ordered choice of the grids.
    TFrameSelectOrderedList *SelectFrame = nullptr;

private:
    void UpdateEnabled();
    void FillSummary();

    QString FID;
    // After the options and the grids come folder, prefix and group name. All three are strings,
    // so swapping them would still compile.
    TOnExecuteEType FOnExecuteCalculation;
    TEmptyCallBack FOnCancelCalculation;
    // This pointer and the widget pointers below have no initial value here; the constructor
    // assigns them before anything reads them.
    TekWizardControl *FWizard;
    QCheckBox *cbMean, *cbSTD, *cbVariance, *cbSkewness, *cbOver, *cbBelow, *cbBetween, *cbMode, *cbProbability,
        *cbPercentile, *cbNormAbove, *cbNormBelow, *cbNormBetween;
    QDoubleSpinBox *seAbove, *seBelow, *seLowest, *seHighest, *sePercentage;
    QLabel *lbAbove, *lbBelow, *lbLowest, *lbHighest, *lbPercentage;
    QLineEdit *deOutputDir, *leGridNamePrefix;
    QComboBox *cbGroupNode;
    QPlainTextEdit *mmSummary;
};

class TETYPEController : public IETypeInterface
{
public:
    bool ShowWizardView(QObject *AOwner) override;
    TETYPEModel *Model() { return &FModel; }

private:
    void ConfirmAbort();
    TETYPEModel FModel;
    // Not owning. It is set while ShowWizardView() runs and is null again once the dialog has
    // closed.
    TfrmETYPEWizardView *FWizardView = nullptr;
};
