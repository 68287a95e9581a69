#pragma once
// "Interpretation Database Quality Control": the wizard of the interpretation
// database QC (the database, its tables and the search modes, the result
// point sets' name, group and colour scale).
#include "ekThemesIntpQCModel.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class TekWizardControl;
class TFrame2;
class TFrameSelectOrderedList;
class TqmColorBar;

using TOnExecuteIntpQC = std::function<bool(const IntpQC::TCalcParams &AParams)>;

class TfrmIntpQCWizard : public QDialog
{
    Q_OBJECT
public:
    TfrmIntpQCWizard(QWidget *AOwner, IntpQC::TCalcParams *ACalcParams, TOnExecuteIntpQC AOnExecute);

    // "Finish": checks the name, fills the parameters, runs the calculation
    // and closes.
    ~TfrmIntpQCWizard() override;

    void Finish();

    TekWizardControl *Wizard = nullptr;
    QLineEdit *edtSource = nullptr;
    QPushButton *bSource = nullptr;
    TFrameSelectOrderedList *FTables = nullptr;
    QCheckBox *chkWithin = nullptr, *chkAcross = nullptr, *chkXYOverlap = nullptr, *chkXYZOverlap = nullptr;
    TFrame2 *FNewObject = nullptr;
    QPushButton *bColorScale = nullptr;
    TqmColorBar *ColorBar = nullptr;

private:
    IntpQC::TCalcParams *FCalcParams;
    TOnExecuteIntpQC FOnExecute;
    TqmColorScale FColorScale;
};
