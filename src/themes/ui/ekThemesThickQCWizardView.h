#pragma once
// "Voxel Model Quality Control": the wizard of the 3D grid thickness QC
// (the 3D grid and its values, the constraints, the result surface).
#include "ekThemesThickQCModel.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TekWizardControl;
class TFrame2;
class TFrameSelectOrderedList;
class TqmColorBar;

using TOnExecuteThickQC = std::function<bool(const ThickQC::TCalcParams &AParams)>;

class TfrmThickQCWizard : public QDialog
{
    Q_OBJECT
public:
    TfrmThickQCWizard(QWidget *AOwner, ThickQC::TCalcParams *ACalcParams, TOnExecuteThickQC AOnExecute);
    ~TfrmThickQCWizard() override;

    // "Finish": checks the result page, asks before replacing an existing
    // grid file, fills the parameters and runs the calculation; the wizard
    // closes when it ran.
    void Finish();

    TekWizardControl *Wizard = nullptr;
    QRadioButton *rbFloating3DGrid = nullptr, *rbDiscrete3DGrid = nullptr;
    QComboBox *cbFloatingGrid = nullptr, *cbDiscreteGrid = nullptr;
    QDoubleSpinBox *seMinRes = nullptr, *seMaxRes = nullptr;
    TFrameSelectOrderedList *FLithologies = nullptr;
    QCheckBox *chkUpper = nullptr, *chkLower = nullptr, *chkRegion = nullptr;
    QComboBox *cbUpper = nullptr, *cbLower = nullptr, *cbRegion = nullptr;
    TFrame2 *FNewObject = nullptr;
    QLineEdit *edtGridDirectory = nullptr;
    QPushButton *bColorScale = nullptr;
    TqmColorBar *ColorBar = nullptr;
    QCheckBox *chkAddToMap = nullptr;
    QComboBox *cbMaps = nullptr;

private:
    void FillLithologies();
    void UpdateEnabled();

    ThickQC::TCalcParams *FCalcParams;
    TOnExecuteThickQC FOnExecute;
    TqmColorScale FColorScale;
};
