#pragma once
// "Freeform File": the property dialog of freeform objects (a freeform file,
// or a mesh imported from a file, which has no "Data" page): name,
// visibility, position, rotation, scale and vertical scaling, the
// freeform-file dataset, colour, opacity and material, visibility on
// profiles. Nothing reaches the object before "Apply", "OK" or
// "Refresh Data...".
#include "kvColor.h"

#include <QDialog>

class QCheckBox;
class QDoubleSpinBox;
class QFrame;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TfrKalvoraDataset;
class TekKvFreeform;
class TekKvFreeformFile;

class TfKvFreeformFileEditor : public QDialog
{
public:
    explicit TfKvFreeformFileEditor(QWidget *AOwner = nullptr);
    ~TfKvFreeformFileEditor() override;

    TekKvFreeform *KvFreeform() const { return FKvFreeform; }
    TekKvFreeformFile *KvFreeformFile() const;
    void SetKvFreeform(TekKvFreeform *AValue);

    void InitControls();
    void ReadControls();
    void OKClick();
    void RefreshDataClick();

    QTabWidget *pcMain = nullptr;
    QLineEdit *eName = nullptr;
    QCheckBox *cbVisible = nullptr;
    QDoubleSpinBox *seEasting = nullptr, *seNorthing = nullptr, *seElevation = nullptr;
    QDoubleSpinBox *seRotateX = nullptr, *seRotateY = nullptr, *seRotateZ = nullptr;
    QDoubleSpinBox *seScale = nullptr, *seScaleX = nullptr, *seScaleY = nullptr, *seScaleZ = nullptr;
    QCheckBox *cbUseGlobalVerticalScale = nullptr;
    QWidget *tsData = nullptr;
    TfrKalvoraDataset *frDataset = nullptr;
    QDoubleSpinBox *seOpacity = nullptr;
    QFrame *pColor = nullptr;
    QPushButton *bColor = nullptr, *bAdvanced = nullptr;
    QCheckBox *cbProfileVisible = nullptr;
    QPushButton *bOK = nullptr, *bApply = nullptr, *bClose = nullptr, *bRefreshData = nullptr;

private:
    void UpdateEnabling();
    void SelectColor();
    void AdvancedClick();

    TekKvFreeform *FKvFreeform = nullptr;
};

// Registers the editors of the freeform classes (KvObjectEditors).
void InstallFreeformUi();
