#pragma once
// The "Aquifer Vulnerability Maps" wizard: a layer model or a lithology voxel
// model, the groups of aquifers and aquitards, the minimum thicknesses and the
// optional limits, and the output (name prefix, group, folder, colour scale,
// map); Finish refuses existing result files and runs the aquifer theme.
#include "ekThemeFacade.h"
#include "ekThemesAquiferModel.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class TekWizardControl;
class TFrame2;
class TqmColorBar;

class TfrmAquiferWizard : public QDialog
{
    Q_OBJECT
public:
    TfrmAquiferWizard(QWidget *AOwner, TAquiferParams *ACalcParams, TOnExecuteAquifer AOnExecuteAquifer);
    ~TfrmAquiferWizard() override;

    // Moves the selected entries of AFrom to the end of ATo.
    void MoveSelected(QListWidget *AFrom, QListWidget *ATo);
    // Finish: the checks, the parameters, the refusal of existing files and the run.
    bool Finish();

    TekWizardControl *Wizard = nullptr;
    QRadioButton *rbLayerModel = nullptr;
    QRadioButton *rbGrid3DModel = nullptr;
    QComboBox *cbGrid3D = nullptr;
    QListWidget *lstInput = nullptr;
    QListWidget *lstAqifers = nullptr;
    QListWidget *lstNonAqifers = nullptr;
    QPushButton *bToAquifers = nullptr, *bFromAquifers = nullptr;
    QPushButton *bToAquitards = nullptr, *bFromAquitards = nullptr;
    QDoubleSpinBox *seMinAquitard = nullptr;
    QDoubleSpinBox *seMinAquifer = nullptr;
    QCheckBox *chkUpperSurface = nullptr, *chkLowerSurface = nullptr, *chkRegion = nullptr;
    QComboBox *cbUpperSurface = nullptr, *cbLowerSurface = nullptr, *cbRegion = nullptr;
    TFrame2 *frmResult2DGrid = nullptr;
    QLineEdit *edtGridDirectory = nullptr;
    QPushButton *bGridDirectory = nullptr;
    QPushButton *bColorScale = nullptr;
    QCheckBox *chkAddtoMap = nullptr;
    QComboBox *cbMaps = nullptr;

private:
    void UpdateModelTypeControls();
    void UpdateConstrainControls();
    void FillInputList();

    TAquiferParams *FCalcParams;
    TOnExecuteAquifer FOnExecuteAquifer;
    TqmColorScale FColorScale;
    TqmColorBar *ColorBar = nullptr;
};
