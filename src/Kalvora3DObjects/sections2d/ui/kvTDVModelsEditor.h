#pragma once
// "TDV Models (2D Geophysics)": the property form of a 2D resistivity sections
// object. It edits the display, fit, geometry, material and profile settings,
// chooses the 2D model dataset, reads the data again on request and opens the
// material, colour-scale and legend windows. The object changes only on
// "Apply", "OK", "Refresh Data..." or the apply events of the editors.
#include "kvDatasetTDV.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TekKvTDVModels;
class TfrKalvoraDataset;

class TfKvTDVModelsEditor : public QDialog
{
public:
    explicit TfKvTDVModelsEditor(QWidget *AOwner = nullptr);
    ~TfKvTDVModelsEditor() override;

    TekKvTDVModels *KvTDVModels() const { return FModels; }
    // Keeps the object, notes its dataset's source mode and fills the controls.
    void SetKvTDVModels(TekKvTDVModels *AModels);
    TekKvSourceModeTDV SourceMode() const { return FSourceMode; }

    void InitControls();
    void UpdateEnabledControls();
    // The controls' values into the object, then the object tree again.
    void ApplyControls();
    void Apply();
    // Checks the chosen dataset; on a failure shows the page "Data" and says why.
    bool ValidateDataset();
    void RefreshData();
    void MaterialClick();
    void ColorScaleClick();

    QTabWidget *pcMain = nullptr;
    QWidget *tsGeneral = nullptr, *tsData = nullptr, *tsGeometry = nullptr, *tsMaterial = nullptr, *tsProfile = nullptr;
    // General
    QLineEdit *eName = nullptr;
    QCheckBox *cbVisible = nullptr;
    QDoubleSpinBox *seMaxDist = nullptr;
    QComboBox *cbFitSurface = nullptr;
    QCheckBox *cbFitActive = nullptr;
    // Data
    QGroupBox *gbDataset = nullptr;
    TfrKalvoraDataset *frDataset = nullptr;
    // Geometry
    QRadioButton *rbMeshCells = nullptr;
    QRadioButton *rbMeshTriangles = nullptr;
    QLabel *lSmoothFactor = nullptr;
    QDoubleSpinBox *seSmoothFactor = nullptr;
    QLabel *lCellWidth = nullptr, *lCellHeigth = nullptr;
    QDoubleSpinBox *seCellWidth = nullptr, *seCellHeigth = nullptr;
    // Material
    QLabel *lOpacity = nullptr;
    QDoubleSpinBox *seOpacity = nullptr;
    QPushButton *bMaterial = nullptr, *bColorScale = nullptr, *bLegend = nullptr;
    // Profile
    QLabel *lProPercentFill = nullptr, *lProOpacity = nullptr;
    QDoubleSpinBox *seProPercentFill = nullptr, *seProOpacity = nullptr;
    // Buttons
    QPushButton *bRefreshData = nullptr, *bApply = nullptr, *bClose = nullptr, *bOK = nullptr;

private:
    void BuildControls();
    void Changed();

    TekKvTDVModels *FModels = nullptr;
    TekKvSourceModeTDV FSourceMode = TekKvSourceModeTDV::smtNone;
};

// Installs the property form of the 2D resistivity sections object.
void InstallTDVModelsEditor();
