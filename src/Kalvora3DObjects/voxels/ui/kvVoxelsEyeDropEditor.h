#pragma once
// "Pick Voxels Tool": the modal dialog of the voxel eye dropper. The user
// chooses an attribute of the voxel dataset; the dialog shows that
// attribute's value in the voxel under the click and lets the user set the
// accepted range (continuous attributes) or confirm the picked symbol
// (attributes with a symbol list). "Update Preview" applies without closing;
// Cancel puts the settings back as they were at Initialize.
#include "kvVoxelSelectors.h"
#include "qmSymbols.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class TekKvFenceProfile;
class TekKvVoxels;
class TqmSymbolsChart;
class TqmVoxel;

class TfKvVoxelsEyeDropEditor : public QDialog
{
public:
    explicit TfKvVoxelsEyeDropEditor(QWidget *AParent = nullptr);
    ~TfKvVoxelsEyeDropEditor() override;

    void Initialize(TekKvVoxelsEyeDropSettings *ASettings, TekKvVoxels *ASrcVoxels, TekKvFenceProfile *AFenceProfile,
                    double AEasting, double ANorthing, double AElevation);
    // Writes the controls into the settings; fires OnApply when something
    // changed since the last apply.
    void Apply();
    std::function<void(TfKvVoxelsEyeDropEditor *ASender)> OnApply;

    double PickedValue() const { return FValue; }
    bool FieldDiscrete() const { return FDiscrete; }
    TqmSymbols &PickedSymbols() { return FSymbols; }

    QCheckBox *cbUseProfile = nullptr;
    QRadioButton *rbAll = nullptr, *rbGrow = nullptr;
    QComboBox *cbField = nullptr;
    QStackedWidget *pcValues = nullptr;
    QWidget *tsDiscrete = nullptr, *tsFloat = nullptr;
    TqmSymbolsChart *SymbolsChart = nullptr;
    QLineEdit *ePickedValue = nullptr;
    QDoubleSpinBox *seValueMin = nullptr, *seValueMax = nullptr;
    QPushButton *bOK = nullptr, *bCancel = nullptr, *bUpdatePreview = nullptr;

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    void FieldChosen();
    void Changed();
    void UpdateEnabled();

    TekKvVoxelsEyeDropSettings *FSettings = nullptr;
    TekKvVoxelsEyeDropSettings FBackup;
    TekKvVoxels *FSrcVoxels = nullptr;
    TekKvFenceProfile *FFenceProfile = nullptr;
    TqmVoxel *FSeed = nullptr;
    double FEasting = 0, FNorthing = 0, FElevation = 0;
    QString FFieldName;
    bool FDiscrete = false;
    double FValue = 0;
    TqmSymbols FSymbols;
    bool FInitializing = false;
    bool FMustUpdate = true;
};

// Makes this dialog the one the voxel eye dropper opens.
void InstallVoxelsEyeDropEditor();
