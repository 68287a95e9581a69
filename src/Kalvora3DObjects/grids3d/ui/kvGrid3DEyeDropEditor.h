#pragma once
// "Pick Grid Nodes Tool": the modal dialog of the eye dropper on 3D grids.
// It shows the value (or symbol) of the grid node at the clicked point and
// lets the user choose how nodes of "the same" value are picked: all of
// them, or a region grown from the clicked node, within a value range for
// continuous grids. Apply writes the choice into the eye-dropper settings
// of the grid edit; Cancel restores the settings as they were at Initialize.
#include "kvGridEditorSettings.h"
#include "qmSymbols.h"

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class TekKvFenceProfile;
class TekKvGrid3D;
class TqmSymbolsChart;

// The stored modes of TekKvGrid3DEyeDropSettings::EyeDropMode.
enum class TekGrid3DEyeDropMode { gedmNone = 0, gedmAll = 1, gedmGrow = 2 };

class TfKvGrid3DEyeDropEditor : public QDialog
{
public:
    explicit TfKvGrid3DEyeDropEditor(QWidget *AParent = nullptr);
    ~TfKvGrid3DEyeDropEditor() override;

    // Takes the settings (not owned), the grid object picked from, the
    // profile being edited (may be none) and the clicked point.
    void Initialize(TekKvGrid3DEyeDropSettings *ASettings, TekKvGrid3D *ASrcGrid, TekKvFenceProfile *AFenceProfile,
                    double AEasting, double ANorthing, double AElevation);
    // Writes the controls into the settings; fires OnApply when something
    // changed since the last apply.
    void Apply();

    std::function<void(TfKvGrid3DEyeDropEditor *ASender)> OnApply;

    double PickedValue() const { return FValue; }
    bool PickedNodeValid() const { return FNodeValid; }
    TqmSymbols &PickedSymbols() { return FSymbols; }

    // Controls (for the tests and the caller).
    QCheckBox *cbUseProfile = nullptr;
    QRadioButton *rbAll = nullptr, *rbGrow = nullptr;
    QGroupBox *gbGrowMode = nullptr;
    QRadioButton *rbFace = nullptr, *rbFaceEdge = nullptr, *rbFaceEdgeCorner = nullptr;
    QStackedWidget *pcValues = nullptr;
    QWidget *tsDiscrete = nullptr, *tsFloat = nullptr;
    TqmSymbolsChart *SymbolsChart = nullptr;
    QLineEdit *ePickedValue = nullptr;
    QDoubleSpinBox *seValueMin = nullptr, *seValueMax = nullptr;
    QPushButton *bOK = nullptr, *bCancel = nullptr;

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    void Changed();
    void UpdateEnabled();
    void OkClicked();
    void CancelClicked();

    TekKvGrid3DEyeDropSettings *FSettings = nullptr;
    TekKvGrid3DEyeDropSettings FBackup;
    TekKvGrid3D *FSrcGrid = nullptr;
    TekKvFenceProfile *FFenceProfile = nullptr;
    double FValue = 0;
    bool FNodeValid = false;
    double FEasting = 0, FNorthing = 0, FElevation = 0;
    int FIndexX = 0, FIndexY = 0, FIndexZ = 0;
    TqmSymbols FSymbols;
    bool FInitializing = false;
    bool FMustUpdate = true;
};
