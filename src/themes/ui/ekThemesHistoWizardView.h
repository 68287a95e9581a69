#pragma once
// The "3D grid value histogram" wizard: the calculation mode and the 3D
// grids, the optional surface and region limits, and the histogram page with
// its chart (stairs of the bins, or bars of the codes in their colours), the
// bin and axis settings, and the export of the plot and of its values.
#include "ekThemeFacade.h"
#include "ekThemesHistoModel.h"

#include <QDialog>
#include <QUuid>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QPushButton;
class QRadioButton;
class TekWizardControl;
class TFrameSelectOrderedList;
class TqmCustomChart;

class TfrmHistoWizard : public QDialog
{
    Q_OBJECT
public:
    TfrmHistoWizard(QWidget *AOwner, TCalcParamsAndResult *ACalcParams, TOnExecuteHisto AOnExecuteHisto);
    ~TfrmHistoWizard() override;

    const QUuid &ID() const { return FID; }
    // The listener: draws the result and enables the form again.
    void OnHistoResultComplete(TCalcParamsAndResult &ACalcParams);
    // Fills the parameters from the controls and runs the model.
    void RunHistogram(bool AUpdateChartOnly);
    // Writes the chart's values, a header line first; false when the file cannot be written.
    bool ExportValues(const QString &AFileName) const;

    TekWizardControl *Wizard = nullptr;
    QRadioButton *rbFloating3DGrid = nullptr;
    QRadioButton *rbDiscrete3DGrid = nullptr;
    QRadioButton *rbFloatingMasked = nullptr;
    QComboBox *cbFloatingGrid = nullptr;
    QComboBox *cbDiscreteGrid = nullptr;
    TFrameSelectOrderedList *frmTFrameSelectOrderedList1 = nullptr;
    QCheckBox *chkUpperSurface = nullptr;
    QCheckBox *chkLowerSurface = nullptr;
    QCheckBox *chkRegion = nullptr;
    QComboBox *cbUpperSurface = nullptr;
    QComboBox *cbLowerSurface = nullptr;
    QComboBox *cbRegion = nullptr;
    TqmCustomChart *cGrid = nullptr;
    QPushButton *bExportPlot = nullptr;
    QPushButton *bExportValues = nullptr;
    QPushButton *bUpdateBins = nullptr;
    QDoubleSpinBox *seBinStart = nullptr;
    QDoubleSpinBox *seBinSize = nullptr;
    QDoubleSpinBox *seXMin = nullptr;
    QDoubleSpinBox *seXMax = nullptr;
    QDoubleSpinBox *seYMin = nullptr;
    QDoubleSpinBox *seYMax = nullptr;

private:
    void UpdateDataPageControls();
    void UpdateLithologyFrame();
    void UpdateConstrainControls();
    void UpdateHistogramControls();
    void DrawResult();
    void ApplyAxes();
    void AskExportValues();

    QUuid FID;
    TCalcParamsAndResult *FCalcParams;
    TOnExecuteHisto FOnExecuteHisto;
    bool FSynkAxes = false;
    // The floating grid the bins were last fitted to; its value range sets
    // the bins when another grid is chosen.
    QString FBinsGrid;
    void FitBinsToGrid();
    int FHistogramPage = -1;
};
