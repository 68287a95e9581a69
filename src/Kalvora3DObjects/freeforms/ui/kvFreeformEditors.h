#pragma once
// "Freeform File": the property dialog of freeform objects (a freeform file,
// or a mesh imported from a file, which has no "Data" page): name,
// visibility, position, rotation, scale and vertical scaling, the
// freeform-file dataset, colour, opacity and material, visibility on
// profiles. Nothing reaches the object before "Apply", "OK" or
// "Refresh Data...".
#include "kvColor.h"

#include <QStringList>

#include <memory>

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

class QComboBox;
class QPlainTextEdit;
class QRadioButton;
class QStackedWidget;
class TFreeFormViewModel;
class TekKvFreeformLayer;
class TqmStringGrid;

// "Solid Layer": the dialog of a solid layer: name, visibility, remark, the
// layer's area, volume and mean thickness, the top and bottom surfaces or the
// flat bottom, the walls to build, one colour or the colours of an attribute
// grid, opacity, the profile settings. The values are edited in a view model
// (TFreeFormViewModel); "Apply" and "OK" write the layer in one step when
// something changed and rebuild its walls once.
class TfKvFreeformLayerEditor : public QDialog
{
public:
    explicit TfKvFreeformLayerEditor(QWidget *AOwner = nullptr);
    ~TfKvFreeformLayerEditor() override;

    TekKvFreeformLayer *KvFreeformLayer() const { return FLayer; }
    void SetKvFreeformLayer(TekKvFreeformLayer *AValue);
    TFreeFormViewModel *FreeFormViewModel() const { return FViewModel.get(); }
    // Fills every control from the view model.
    void InitControls();
    // Validates, reads the controls into the view model and applies it;
    // false when the validation stopped it.
    bool ApplyChanges();
    // The "Info:" text of the surfaces the combos name: area, volume and mean
    // thickness of the layer between them, all 0.00 without a bottom surface.
    void UpdateInfo();

    QTabWidget *pcMain = nullptr;
    QLineEdit *eName = nullptr;
    QCheckBox *cbVisible = nullptr;
    QPlainTextEdit *mRemark = nullptr, *mInfo = nullptr;
    QComboBox *cboColorMode = nullptr, *cboActiveAttribute = nullptr, *cboAvailableSurfaces = nullptr;
    QStackedWidget *pcColorMode = nullptr;
    QRadioButton *rbColorScale = nullptr, *rbSymbols = nullptr;
    QPushButton *bColorScale = nullptr, *bSymbols = nullptr, *bAddAttribute = nullptr, *bRemoveAttribute = nullptr;
    TqmStringGrid *sgAttributes = nullptr;
    QComboBox *cboTopSurface = nullptr, *cboBottomSurface = nullptr;
    QDoubleSpinBox *seInfiniteBottom = nullptr;
    QCheckBox *cbEast = nullptr, *cbWest = nullptr, *cbNorth = nullptr, *cbSouth = nullptr;
    QPushButton *bAllOn = nullptr, *bAllOff = nullptr;
    QCheckBox *cbBlankTop = nullptr, *cbBlankBottom = nullptr;
    QFrame *pColor = nullptr;
    QPushButton *bColor = nullptr, *bAdvanced = nullptr;
    QDoubleSpinBox *seOpacity = nullptr, *seProfileOpacity = nullptr;
    QCheckBox *cbOnTopODM = nullptr;
    QPushButton *bOK = nullptr, *bApply = nullptr, *bClose = nullptr;

private:
    void UpdateEnabling();
    void FillAttributeControls();
    void LayerColorClick();
    void ColorScaleClick();
    void SymbolsClick();
    bool Validate();
    void ReadControls();

    TekKvFreeformLayer *FLayer = nullptr;
    bool FInitializing = false;
    std::unique_ptr<TFreeFormViewModel> FViewModel;
};

// Registers the editors of the freeform classes (KvObjectEditors).
void InstallFreeformUi();
