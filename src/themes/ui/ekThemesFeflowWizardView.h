#pragma once
// The "Export Layer Model File to FEFLOW" wizard: the FEFLOW node file of one
// slice, the surfaces of the layer model ordered from the top down, and the
// output file; Finish runs the FEFLOW export.
#include "ekThemeFacade.h"
#include "ekThemesFeflowModel.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class TekWizardControl;
class TFrameSelectOrderedList;

class TfrmFeflowWizard : public QDialog
{
    Q_OBJECT
public:
    TfrmFeflowWizard(QWidget *AOwner, TFeflowParams *ACalcParams, TOnExecuteFeflow AOnExecuteFeflow);
    ~TfrmFeflowWizard() override;

    // Offers the surfaces of the chosen group in the ordered selection frame.
    void FillSurfaceFrame();
    // Finish: the parameters from the controls, then the export; closes.
    void Finish();

    TekWizardControl *Wizard = nullptr;
    QLineEdit *edtCoordinateFile = nullptr;
    QPushButton *bCoordinateFile = nullptr;
    QComboBox *cbSurfaceGroup = nullptr;
    TFrameSelectOrderedList *frmTFrameSelectOrderedList1 = nullptr;
    QLineEdit *edtOutputFile = nullptr;
    QPushButton *bOutputFile = nullptr;

private:
    TFeflowParams *FCalcParams;
    TOnExecuteFeflow FOnExecuteFeflow;
    TObjectList FGroups;
};
