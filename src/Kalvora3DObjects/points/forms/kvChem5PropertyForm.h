#pragma once
// "Chem5 Water Chemistry": the property form of water-chemistry points. It is
// owned by its point set, shown modeless and frees itself when closed;
// nothing reaches the set before "Apply", "OK" or "Refresh Data...", except
// what the colour-scale and material editors change in place.
#include "kvColor.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class TekKvChem5;
class TfrKalvoraDataset;

class TfKvChem5Editor : public QDialog
{
public:
    explicit TfKvChem5Editor(QWidget *AOwner = nullptr);
    ~TfKvChem5Editor() override;

    TekKvChem5 *KvChem5() const { return FSet; }
    // Keeps the set and fills every control from it.
    void SetKvChem5(TekKvChem5 *ASet);

    void InitControls();
    void ReadControls();
    void UpdateFieldNames();
    bool CheckDataset();
    void Apply();
    void OK();
    void RefreshData();

    bool FieldChanged() const { return FFieldChanged; }

    QTabWidget *pcMain = nullptr;
    QWidget *tsGeneral = nullptr, *tsData = nullptr, *tsGeometry = nullptr, *tsScale = nullptr, *tsMaterial = nullptr,
            *tsProfile = nullptr;
    // General
    QLineEdit *leName = nullptr;
    QCheckBox *cbVisible = nullptr;
    QDoubleSpinBox *sePointMaxDist = nullptr;
    QRadioButton *rgMultiSamplesMode[3] = {};
    // Data
    TfrKalvoraDataset *frDataset = nullptr;
    // Geometry
    QComboBox *cboPointType = nullptr;
    QCheckBox *cbPointsVisible = nullptr;
    QStackedWidget *pcShapes = nullptr;
    QSpinBox *seSphereSlices = nullptr, *seCylinderSlices = nullptr, *seConeSlices = nullptr, *seDiskSlices = nullptr;
    // Scale
    QRadioButton *rbScaleAbsolute = nullptr, *rbScaleRelative = nullptr;
    QLabel *lScaleFactor = nullptr, *lScaleZ = nullptr, *lScaleFieldZ = nullptr;
    QDoubleSpinBox *seScaleX = nullptr, *seScaleY = nullptr, *seScaleZ = nullptr;
    QComboBox *cboScaleFieldX = nullptr, *cboScaleFieldY = nullptr, *cboScaleFieldZ = nullptr;
    // Material
    QLabel *lAlpha = nullptr;
    QDoubleSpinBox *seAlpha = nullptr;
    QFrame *pColor = nullptr;
    QPushButton *bColor = nullptr;
    QRadioButton *rbColorScale = nullptr, *rbSingleColor = nullptr;
    QLabel *lColorField = nullptr;
    QComboBox *cboColorField = nullptr;
    QPushButton *bColorScale = nullptr, *bLegend = nullptr, *bMaterial = nullptr;
    // Profile
    QSpinBox *seProHSize = nullptr, *seProVSize = nullptr;
    QComboBox *cboProStyle = nullptr;
    // Buttons
    QPushButton *bOK = nullptr, *bApply = nullptr, *bClose = nullptr, *bRefresh = nullptr;

protected:
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;

private:
    void BuildControls();
    void PointTypeChanged();
    void ColorModeChanged();
    void ScaleModeChanged();
    void FieldClicked(QComboBox *ACombo);
    void ChooseColor();
    void ColorScaleClick();
    void MaterialClick();
    void FillFieldCombos(const QStringList &ANames);
    void SetSwatch(TColor AColor);
    TColor Swatch() const;
    void ApplyUpdates(bool AClosing);

    TekKvChem5 *FSet = nullptr;
    bool FInitializing = false;
    bool FFieldChanged = false;
    bool FPointTypeChanged = false;
    bool FColorChanged = false;
};

// Installs the form as the water-chemistry points' property form.
void InstallChem5PropertyForm();
