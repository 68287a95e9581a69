#pragma once
// "Layer Model Quality Control": the wizard of the layer model QC (1D models
// and a resistivity interval or wells and lithologies, the constraints, the
// group and colour scale of the result points).
#include "ekThemesWellQCModel.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QPushButton;
class QRadioButton;
class TekWizardControl;
class TFrame2;
class TFrameSelectOrderedList;
class TqmColorBar;

using TOnExecuteWellQC = std::function<bool(const WellQC::TCalcParams &AParams)>;

class TfrmWellQCWizard : public QDialog
{
    Q_OBJECT
public:
    TfrmWellQCWizard(QWidget *AOwner, WellQC::TCalcParams *ACalcParams, TOnExecuteWellQC AOnExecute);

    // "Finish": fills the parameters, runs the calculation and closes.
    ~TfrmWellQCWizard() override;

    void Finish();

    TekWizardControl *Wizard = nullptr;
    QRadioButton *rbModels = nullptr, *rbWells = nullptr;
    QComboBox *cbModels = nullptr, *cbWells = nullptr;
    QDoubleSpinBox *seMinRes = nullptr, *seMaxRes = nullptr;
    TFrameSelectOrderedList *FLithologies = nullptr;
    QCheckBox *chkUpper = nullptr, *chkLower = nullptr, *chkRegion = nullptr;
    QComboBox *cbUpper = nullptr, *cbLower = nullptr, *cbRegion = nullptr;
    TFrame2 *FNewObject = nullptr;
    QPushButton *bColorScale = nullptr;
    TqmColorBar *ColorBar = nullptr;

private:
    void FillLithologies();
    void UpdateEnabled();

    WellQC::TCalcParams *FCalcParams;
    TOnExecuteWellQC FOnExecute;
    TqmColorScale FColorScale;
};
