#pragma once
// "ODV Models (1D Geophysics)": the property form of a 1D models object. It
// edits the display, profile and inclination settings, the dataset, offers
// presets from high performance to many 3D details, opens the colour-scale
// and material editors and starts a data refresh. The object changes only on
// "Apply", "OK", "Refresh Data..." or the apply events of the editors.
#include "kvColor.h"

#include <QDialog>

class QButtonGroup;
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
class TekKvODVModels;
class TfrInterpretationSettings;
class TfrKalvoraDataset;
class TfrKalvoraLabelDepth;
class TfrKalvoraLabelTop;

class TfKvODVModelsEditor : public QDialog
{
public:
    explicit TfKvODVModelsEditor(QWidget *AOwner = nullptr);
    ~TfKvODVModelsEditor() override;

    TekKvODVModels *KvODVModels() const { return FModels; }
    // Keeps the object and fills the controls from it.
    void SetKvODVModels(TekKvODVModels *AModels);

    void InitControls();
    void UpdateEnabled();
    // The controls' values into the object (the first part of Apply).
    void ReadControls();
    void Apply();
    // Checks the dataset, then writes back and reads the data again.
    void RefreshData();
    // The presets: they change controls only.
    void HideIn3D();
    void Performance();
    void Balanced();
    void VisualDetails();
    void ColorScaleClick();
    void MaterialClick(bool AMeshes);

    // The label heights are kept negated: shown and entered positive.
    static int ShownHeight(int AStored) { return -AStored; }
    static int StoredHeight(int AShown) { return -AShown; }

    QTabWidget *pcMain = nullptr;
    QWidget *tsGeneral = nullptr, *tsData = nullptr, *tsGeometry = nullptr, *tsMaterial = nullptr,
            *tsIDLabels = nullptr, *tsLayerLabels = nullptr, *tsInclination = nullptr, *tsProfile = nullptr,
            *tsInterpretation = nullptr;
    // General
    QLineEdit *eName = nullptr;
    QCheckBox *cbVisible = nullptr;
    QPlainTextEdit *mRemark = nullptr;
    QCheckBox *cbFitActive = nullptr;
    QComboBox *cbFitSurface = nullptr;
    QCheckBox *cbFitOnlyNull = nullptr;
    // Data
    TfrKalvoraDataset *frDataset = nullptr;
    QGroupBox *gbDataset = nullptr;
    QRadioButton *rbUseThicknesses = nullptr;
    QRadioButton *rbUseDepths = nullptr;
    QPushButton *bExportReport = nullptr;
    QPushButton *bExportCSV = nullptr;
    QPushButton *bExportNimbora = nullptr;
    // Geometry
    QGroupBox *gbCylinders = nullptr;
    QCheckBox *cbCylindersVisible = nullptr;
    QDoubleSpinBox *seRadius = nullptr;
    QSpinBox *seSlices = nullptr;
    QDoubleSpinBox *seSlope = nullptr;
    QDoubleSpinBox *seMaxDist = nullptr;
    QDoubleSpinBox *seLayersDist = nullptr;
    QPushButton *bIndicatorColor = nullptr;
    QFrame *pIndicatorColor = nullptr;
    QSpinBox *seShowEvery = nullptr;
    QCheckBox *cbShowAllClose = nullptr;
    QGroupBox *gbFence = nullptr;
    QCheckBox *cbFenceVisible = nullptr;
    QDoubleSpinBox *seMeshesSearchRad = nullptr;
    QDoubleSpinBox *seMeshesMaxDist = nullptr;
    QSpinBox *seMeshesShowEvery = nullptr;
    QDoubleSpinBox *seInfiniteThickness = nullptr;
    QPushButton *bHideIn3D = nullptr, *bPerformance = nullptr, *bBalanced = nullptr, *bVisualDetails = nullptr;
    // Material
    QDoubleSpinBox *seStacksOpacity = nullptr;
    QLabel *lStacksOpacity = nullptr;
    QPushButton *bStacksAdvanced = nullptr;
    QDoubleSpinBox *seMeshesOpacity = nullptr;
    QLabel *lMeshesOpacity = nullptr;
    QPushButton *bMeshesAdvanced = nullptr;
    QPushButton *bColorScale = nullptr;
    QPushButton *bShowLegend = nullptr;
    // Labels
    TfrKalvoraLabelTop *frLabelTop = nullptr;
    TfrKalvoraLabelDepth *frLabelDepth = nullptr;
    // Inclination
    QCheckBox *cbIncActive = nullptr;
    QComboBox *cbIncSurface = nullptr;
    QDoubleSpinBox *seIncRadius = nullptr;
    // Profile
    QSpinBox *seProWidth = nullptr;
    QSpinBox *seProShowEvery = nullptr;
    QCheckBox *cbProLayersOutline = nullptr;
    QCheckBox *cbProModelsOutline = nullptr;
    QCheckBox *cbProLabelID = nullptr, *cbProLabelLayer = nullptr, *cbProLabelProj = nullptr;
    QSpinBox *seProLabelIDHeight = nullptr, *seProLabelLayerHeight = nullptr, *seProLabelProjHeight = nullptr;
    QSpinBox *seProLabelIDOffset = nullptr, *seProLabelLayerOffset = nullptr, *seProLabelProjOffset = nullptr;
    QDoubleSpinBox *seProOpacity = nullptr;
    // Interpretation
    TfrInterpretationSettings *frInterpretation = nullptr;
    // Buttons
    QPushButton *bOK = nullptr, *bApply = nullptr, *bClose = nullptr, *bRefresh = nullptr;

    bool IsAttribWell() const { return FIsAttribWell; }

protected:
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;

private:
    void ChooseIndicatorColor();
    void BuildControls();
    void SetIndicatorPanel(TColor AColor);
    void ChangedInManager();

    TekKvODVModels *FModels = nullptr;
    bool FInitializing = false;
    bool FIsAttribWell = false;
    TColor FIndicatorColor = 0;
};

// Installs the property form of the 1D models object.
void InstallODVModelsEditor();
