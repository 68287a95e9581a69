#pragma once
// "Wells": the property form of a wells object. Ten pages show the object's
// settings; "Apply" and "OK" write them back and ask first when a change
// needs the data to be read again (screens or water levels switched on,
// screen defaults, layer merging). The same form edits the shared display
// settings of the wells and 1D models of an attribute group.
#include "kvColor.h"

#include <QDialog>

#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class TekKvObject;
class TekKvWells;
class TfrInterpretationSettings;
class TfrKalvoraDataset;
class TfrKalvoraLabelDepth;
class TfrKalvoraLabelTop;
class TfrSubObjectsFrame;

class TfKvWellsEditor : public QDialog
{
public:
    explicit TfKvWellsEditor(QWidget *AOwner = nullptr);
    ~TfKvWellsEditor() override;

    TekKvWells *KvWells() const { return FWells; }
    // Keeps the object, fills the controls and sets the caption and pages.
    virtual void SetKvWells(TekKvWells *AWells);

    bool IsAttribWellGroup() const { return FIsAttribWellGroup; }
    void SetIsAttribWellGroup(bool Value) { FIsAttribWellGroup = Value; }
    bool IsAttribWell() const { return FIsAttribWell; }
    const std::vector<TekKvObject *> &AttributeWellList() const { return FAttributeWellList; }
    void SetAttributeWellList(const std::vector<TekKvObject *> &AList) { FAttributeWellList = AList; }

    void InitControls();
    // The controls into the object (the first part of Apply).
    void ReadControls();
    virtual void ReadControlsAttributeWells();
    // Asks the questions of changes that need a data refresh; false when
    // the user cancelled one (the object is then left unchanged).
    bool ConfirmRefresh(bool AAsk);
    // Whether the chosen dataset can be read (says why not).
    bool ValidateDataset();
    // "Apply"; false when a question was cancelled.
    bool Apply();
    void RefreshDataClick();
    // The presets: they change controls only.
    void HideIn3D();
    void Performance();
    void VisualDetails();
    void SymbolsClick();
    void MaterialClick(bool AScreens);
    bool MustRefresh() const { return FMustRefresh; }

    // The label heights of the profile are stored negated: shown positive.
    static int ShownHeight(int AStored) { return -AStored; }
    static int StoredHeight(int AShown) { return -AShown; }

    QTabWidget *pcMain = nullptr;
    QWidget *tsGeneral = nullptr, *tsData = nullptr, *tsGeometry = nullptr, *tsMaterial = nullptr, *tsScreens = nullptr,
            *tsWaterLevels = nullptr, *tsIDLabels = nullptr, *tsLayerLabels = nullptr, *tsProfile = nullptr,
            *tsInterpretation = nullptr;
    // General
    QLineEdit *eName = nullptr;
    QCheckBox *cbVisible = nullptr;
    QComboBox *cbFitSurface = nullptr;
    QCheckBox *cbFitActive = nullptr;
    QCheckBox *cbFitOnlyNull = nullptr;
    QPlainTextEdit *mRemark = nullptr;
    TfrSubObjectsFrame *frSubObjects = nullptr;
    // Data
    TfrKalvoraDataset *frDataset = nullptr;
    QPushButton *bExportReport = nullptr;
    QCheckBox *cbMergeLayers = nullptr;
    QPushButton *bExportNimbora = nullptr;
    // Geometry
    QPushButton *bHideIn3D = nullptr, *bPerformance = nullptr, *bVisualDetails = nullptr;
    QDoubleSpinBox *seLayersDist = nullptr;
    QPushButton *bIndicatorColor = nullptr;
    QFrame *pIndicatorColor = nullptr;
    QCheckBox *cbIncActive = nullptr;
    QCheckBox *cb3DVisible = nullptr;
    QDoubleSpinBox *seRadius = nullptr;
    QDoubleSpinBox *seMaxDist = nullptr;
    QDoubleSpinBox *seSlices = nullptr;
    QDoubleSpinBox *seInfiniteThickness = nullptr;
    // Material
    QLabel *lLayersOpacity = nullptr;
    QDoubleSpinBox *seLayersOpacity = nullptr;
    QPushButton *bLayersAdvanced = nullptr;
    QPushButton *bSymbols = nullptr;
    QPushButton *bShowLegend = nullptr;
    QLabel *lScreensOpacity = nullptr;
    QDoubleSpinBox *seScreensOpacity = nullptr;
    QPushButton *bScreensAdvanced = nullptr;
    QPushButton *bScreensColor = nullptr;
    QFrame *pScreensColor = nullptr;
    // Screens
    QCheckBox *cbScreensVisible = nullptr;
    QDoubleSpinBox *seScreenSlices = nullptr, *seScreenDistance = nullptr, *seScreenRadiusDiff = nullptr,
                   *seScreenThickness = nullptr, *seScreenStartAngle = nullptr, *seScreenStopAngle = nullptr;
    QCheckBox *cbScreenDefaults = nullptr;
    QLabel *lScreenDefaultOffset = nullptr, *lScreenDefaultLength = nullptr;
    QDoubleSpinBox *seScreenDefaultOffset = nullptr, *seScreenDefaultLength = nullptr;
    // Water levels
    QCheckBox *cbWaterVisible = nullptr;
    QDoubleSpinBox *seWaterSlices = nullptr, *seWaterDistance = nullptr, *seWaterRadiusDiff = nullptr,
                   *seWaterThickness = nullptr, *seWaterStartAngle = nullptr, *seWaterStopAngle = nullptr,
                   *seWaterHeight = nullptr;
    // Labels
    TfrKalvoraLabelTop *frLabelTop = nullptr;
    TfrKalvoraLabelDepth *frLabelDepth = nullptr;
    // Profile
    QDoubleSpinBox *seProWidth = nullptr;
    QCheckBox *cbProScreens = nullptr;
    QRadioButton *rbProSolidLine = nullptr, *rbProCrossHatch = nullptr;
    QCheckBox *cbProWaterLevel = nullptr, *cbProWaterLevelLabel = nullptr;
    QCheckBox *cbProLayersOutline = nullptr;
    QCheckBox *cbProLabelID = nullptr, *cbProLabelLayer = nullptr, *cbProLabelProj = nullptr;
    QDoubleSpinBox *seProLabelIDHeight = nullptr, *seProLabelLayerHeight = nullptr, *seProLabelProjHeight = nullptr;
    QSpinBox *seProLabelIDOffset = nullptr, *seProLabelLayerOffset = nullptr, *seProLabelProjOffset = nullptr;
    QDoubleSpinBox *seProOpacity = nullptr;
    // Interpretation
    TfrInterpretationSettings *frInterpretation = nullptr;
    // Buttons
    QPushButton *bApply = nullptr, *bClose = nullptr, *bOK = nullptr, *bRefresh = nullptr;

protected:
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;

private:
    void BuildControls();
    void UpdateEnabled();
    void AdjustForAttributeWells();
    void UpdateCaption();
    void RememberApplied();
    void ChangedInManager(TekKvObject *AObject);
    void ChooseColor(QFrame *APanel, TColor &AColor);
    void SetPanel(QFrame *APanel, TColor AColor);

    TekKvWells *FWells = nullptr;
    bool FIsAttribWellGroup = false;
    bool FIsAttribWell = false;
    std::vector<TekKvObject *> FAttributeWellList;
    bool FMustRefresh = false;
    TColor FIndicatorColor = 0;
    TColor FScreensColor = 0;
    // The state last applied.
    bool FAppliedScreens = false, FAppliedDefaults = false, FAppliedWater = false;
    double FAppliedDefaultOffset = 0, FAppliedDefaultLength = 0;
};

// Registers the form as the editor of wells objects.
void InstallWellsEditor();

class TekKvAttributeGroup;

// The wells form bound to an attribute-well group: it shows the primary
// wells object's settings and writes the shared display settings to every
// wells and 1D models object of the group. The name shows the group's.
class TfKvAttributeWellsEditor : public TfKvWellsEditor
{
public:
    explicit TfKvAttributeWellsEditor(QWidget *AOwner = nullptr);
    ~TfKvAttributeWellsEditor() override;

    TekKvAttributeGroup *AttributeGroup() const { return FAttributeGroup; }
    void SetAttributeGroup(TekKvAttributeGroup *AGroup) { FAttributeGroup = AGroup; }
    void SetKvWells(TekKvWells *AWells) override;

private:
    TekKvAttributeGroup *FAttributeGroup = nullptr;
};

// "Edit Attribute Wells...": the group's lists of attribute columns in the
// "Attribute Well Group Editor"; on OK the group updates, adds and deletes
// its attribute datasets and objects, copies the primary's display settings
// to all of them and reads them again. False when the user closed the
// editor (nothing changed). Raises when the group holds no wells object with
// a wells dataset.
bool EditAttributeWells(TekKvAttributeGroup *AGroup, QWidget *AOwner);
