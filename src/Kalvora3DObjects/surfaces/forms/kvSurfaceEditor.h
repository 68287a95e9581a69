#pragma once
// The property form of a surface ("Surface"): its name and display settings,
// its grid dataset, the texture mode with the colour scale, the map, the
// picture dataset, the attribute grids and the symbols, the shading and how
// profile windows draw it. Changes reach the surface on Apply or OK; the
// shading bars act at once. Refresh Data applies and reads the grid again.
#include "kvColor.h"

#include <QDialog>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <vector>

class QCheckBox;
class TekKvObject;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QTableWidget;
class TfrKalvoraDataset;
class TekKvSurface;
class TqmColorScale;
class TqmSymbols;

// The attribute settings of a surface, edited on a copy and applied together.
class TSurfaceAttributeViewModel
{
public:
    explicit TSurfaceAttributeViewModel(TekKvSurface *ASurface);
    ~TSurfaceAttributeViewModel();
    // Appended without a duplicate check (the surface drops duplicates).
    void AddSurface(const QString &AName);
    // Removed when listed; the active name goes when it is the removed one.
    void RemoveSurface(const QString &AName);
    // The extremes of a surface's grid; 0 for '' or an unknown surface.
    double GetMinValue(const QString &AName) const;
    double GetMaxValue(const QString &AName) const;
    // Writes the copy to the surface when it differs from it (or an editor
    // asked for it).
    void ApplyChanges();
    void ForceUpdate() { FForceUpdate = true; }

    int AttributeMode = 0; // 0 colour scale, 1 symbols
    QString AttributeSurfaceName;
    QStringList AttributeSurfaceNames;
    std::unique_ptr<TqmColorScale> AttributeColorScale;
    int AttributeColorScaleSub = 1;
    std::unique_ptr<TqmSymbols> AttributeSymbols;

private:
    TekKvSurface *FSurface;
    bool FForceUpdate = false;
};

class TfKvSurfaceEditor : public QWidget
{
    Q_OBJECT
public:
    // In multi-edit mode the form edits one tab's settings of several
    // surfaces at once; it is then a part of a modal window and is filled
    // from the first surface of the list.
    explicit TfKvSurfaceEditor(QWidget *AParent = nullptr, bool AMultiEditMode = false);
    // Keeps the form's placement in the program's settings.
    ~TfKvSurfaceEditor() override;

    TekKvSurface *KvSurface() const { return FKvSurface; }
    void SetKvSurface(TekKvSurface *ASurface);
    bool MultiEditMode() const { return FMultiEditMode; }
    const std::vector<TekKvSurface *> &KvSurfaceList() const { return FKvSurfaceList; }
    // Keeps the surfaces (the first fills the controls) and sets the caption.
    void SetKvSurfaceList(const std::vector<TekKvSurface *> &AList);
    // Multi-edit: the settings of the tab shown, to every listed surface.
    void ApplyToSurfaces();
    // The point set chosen in the associated points list (nil for "None").
    TekKvObject *ChosenAssociatedPoints() const;
    // A new choice of associated points asks first when it overwrites an association.
    void AssociatedPointsChosen();
    // "Export To File...": the grid through the grid export dialog.
    void ExportGridClick();
    // "Advanced...": the advanced material dialog on the surface's material.
    void MaterialClick();
    void InitControls();
    void EnableDisable();
    // False (with the message shown and the tab and control focused) when a
    // setting is missing; nothing is applied then.
    bool Validate();
    // Writes the controls into the surface; with ABitmapUpdate the texture is
    // rebuilt (a picture dataset asks whether to read it again).
    void ApplyToSurface(bool ABitmapUpdate);
    void ApplyClick();
    void OKClick();
    void RefreshDataClick();
    TSurfaceAttributeViewModel *AttributeViewModel() const { return FAttributeViewModel.get(); }

    QTabWidget *pcMain = nullptr;
    // General
    QLineEdit *leName = nullptr;
    QCheckBox *cbVisible = nullptr, *cbEditorBlocked = nullptr, *cbAdjustable = nullptr;
    QDoubleSpinBox *seQualityDistance = nullptr;
    QSlider *tbBlankAreaMargin = nullptr, *tbQualityPerformance = nullptr;
    QPlainTextEdit *mRemark = nullptr;
    QPushButton *bAdvancedPerformance = nullptr;
    QComboBox *cbAssociatedPoints = nullptr;
    QLabel *lAssociated = nullptr;
    // Data
    TfrKalvoraDataset *frDatasetGrid = nullptr;
    QPlainTextEdit *mGridInfo = nullptr;
    QPushButton *bExportGrid = nullptr;
    // Material
    QDoubleSpinBox *seAlpha = nullptr;
    QPushButton *bMaterial = nullptr, *bBackColor = nullptr, *bTransparentColor = nullptr;
    QLabel *pBackColor = nullptr, *pTransparentColor = nullptr;
    QCheckBox *cbTransparentColor = nullptr;
    QComboBox *cboBitmapMode = nullptr, *cboBitmapResolution = nullptr;
    QStackedWidget *pcBitmapMode = nullptr;
    QPushButton *bColorScale = nullptr, *bColorScaleLegend = nullptr;
    QSpinBox *seColorScaleSubSamp = nullptr;
    QComboBox *cboFromMap = nullptr;
    TfrKalvoraDataset *frDatasetGraphic = nullptr;
    QComboBox *cboAttributeSurface = nullptr;
    QRadioButton *rbAttributeColorScale = nullptr, *rbAttributeSymbols = nullptr;
    QPushButton *bAttributeColorScale = nullptr, *bAttributeSymbols = nullptr;
    QSpinBox *seAttributeSubSamp = nullptr;
    QPushButton *bSymbols = nullptr, *bSymbolsLegend = nullptr;
    // Attribute Grids
    QComboBox *cboAttributeSurfaces = nullptr;
    QPushButton *bAddAttributeSurface = nullptr, *bRemoveAttributeSurface = nullptr;
    QTableWidget *sgAttributeSurfaces = nullptr;
    // Shading
    QCheckBox *cbShading = nullptr;
    QSlider *tbShadingBrightness = nullptr, *tbContrast = nullptr, *tbSubSampling = nullptr;
    QDoubleSpinBox *seShadingVectorX = nullptr, *seShadingVectorY = nullptr, *seShadingVectorZ = nullptr;
    // Interpolation
    QPlainTextEdit *mInterpolation = nullptr;
    QPushButton *bInterpolate = nullptr, *bVariogram = nullptr;
    // Profile
    QCheckBox *cbProLineVisible = nullptr, *cbIsTopPlot = nullptr;
    QSpinBox *seProLineWidth = nullptr;
    QComboBox *cboProLineStyle = nullptr;
    QRadioButton *rbProColorModeSingle = nullptr, *rbProColorMode3D = nullptr;
    QRadioButton *rbTopPlotLeft = nullptr, *rbTopPlotRight = nullptr;
    // Buttons
    QPushButton *bRefreshData = nullptr, *bOK = nullptr, *bApply = nullptr, *bClose = nullptr;

private:
    void BuildControls();
    // The colour dialog on the back colour ("Color..." and its panel) or the
    // transparent colour ("Transp. Color" and its panel).
    void ChooseBackColor();
    void ChooseTransparentColor();
    void VariogramClick();
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;
    void ShowMode(int AMode);
    int SelectedMode() const;
    int &RememberedResolution(int AMode);
    void FillGridInfo();
    void FillInterpolation();
    void ColorScaleClick();
    void SymbolsClick();
    void AttributeColorScaleClick();
    void AttributeSymbolsClick();
    void AddAttributeSurfaceClick();
    void RemoveAttributeSurfaceClick();
    void QualityPerformanceChanged(int APosition);
    void ShowLegendAgain();
    bool Fail(const QString &AText, QWidget *ATab, QWidget *AControl);
    // Multi-edit: every listed surface shows a single colour or a colour scale.
    bool AllColorModes() const;
    void ApplyMultiEditLayout();
    void UpdateApplyCaption();

    bool FMultiEditMode = false;
    std::vector<TekKvSurface *> FKvSurfaceList;
    QWidget *FTabAttributes = nullptr, *FTabInterpolation = nullptr;
    TekKvSurface *FKvSurface = nullptr;
    std::unique_ptr<TSurfaceAttributeViewModel> FAttributeViewModel;
    bool FDatasetGridChanged = false;
    bool FInitializing = false;
    // The association when the form was filled: one existed, the list's index.
    bool FAssociationExists = false;
    int FAssociationIndex = -1;
    int FOrigResol[6] = {1024, 1024, 512, 1024, 1024, 1024};
    TColor FBackColor = 0, FTransparentColor = 0;
    QWidget *FTabGeneral = nullptr, *FTabData = nullptr, *FTabMaterial = nullptr, *FTabShading = nullptr;
    QString FInterpolationGridFile;
};

// The surface form in multi-edit mode as a modal window ("Multiple Object
// Properties..." of the main window, for the selected surfaces).
class TfKvSurfacesMultiEditor : public QDialog
{
public:
    TfKvSurfacesMultiEditor(QWidget *AParent, const std::vector<TekKvSurface *> &ASurfaces);
    TfKvSurfaceEditor *Editor() const { return FEditor; }

private:
    TfKvSurfaceEditor *FEditor;
};

// Makes surfaces open this form as their property form.
void InstallSurfaceEditor();
