#pragma once
// "3D Grid": the property form of one 3D grid object. Most settings reach the
// object on "Apply", "OK" and "Refresh Data..."; the value-limit fields and
// symbol, the colour-scale, symbol and material editors and the slice and
// iso-surface rows act at once.
#include "kvColor.h"

#include <QDialog>

#include <memory>
#include <vector>

class QCheckBox;
class QDoubleSpinBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QVBoxLayout;
class QComboBox;
class TGrid;
class TekKvGrid3D;
class TfrGrid3DSlicesFrame;
class TfrKalvoraDataset;
class TqmColorBar;
class TqmSymbolsCombo;

class TfKvGrid3DEditor : public QDialog
{
public:
    explicit TfKvGrid3DEditor(QWidget *AOwner = nullptr);
    ~TfKvGrid3DEditor() override;

    TekKvGrid3D *KvGrid3D() const { return FKvGrid3D; }
    // Binds the form to the object and fills every page from it.
    void SetKvGrid3D(TekKvGrid3D *AValue);
    void InitIsoSurfacesForm();
    // Validation, then every control into the object and the displays rebuilt;
    // false (with the reason shown) when the name or dataset is missing.
    bool Apply();
    void RefreshData();
    void EnableDisable();
    void UpdateStatistics();
    bool Discrete() const { return FDiscrete; }
    bool MustUpdateCubes() const { return FMustUpdateCubes; }

    // Slider position of a limit field's value and back.
    int ValueToPosition(double AValue, double AMin, double AMax, int ASliderMax) const;
    double PositionToValue(int APosition, double AMin, double AMax, int ASliderMax) const;

    QTabWidget *pcMain = nullptr;
    QWidget *tsGeneral = nullptr, *tsData = nullptr, *tsNodes = nullptr, *tsSlices = nullptr, *tsIsoSurfaces = nullptr,
            *tsLimits = nullptr, *tsMaterial = nullptr, *tsStatistics = nullptr, *tsProfile = nullptr,
            *tsInterpolation = nullptr;
    QTabWidget *pcLimits = nullptr;
    QTabWidget *pcSlices = nullptr;
    // General
    QLineEdit *leName = nullptr;
    QCheckBox *cbVisible = nullptr, *cbBoundingBox = nullptr, *cbEditorBlocked = nullptr;
    QPlainTextEdit *mRemark = nullptr;
    QSlider *tbQualityPerformance = nullptr;
    // Data
    TfrKalvoraDataset *frDatasetGrid = nullptr;
    QPlainTextEdit *mGridInfo = nullptr;
    QPushButton *bExportGrid = nullptr;
    // Nodes
    QCheckBox *cbNodePointsVisible = nullptr, *cbNodeCubesVisible = nullptr;
    QLabel *lNodePointsSize = nullptr, *lNodeCubesVisibleDist = nullptr;
    QSpinBox *seNodePointsSize = nullptr;
    QDoubleSpinBox *seNodeCubesVisibleDist = nullptr;
    QGroupBox *gbCubeSize = nullptr, *gbGeometry = nullptr, *gbVisibilityMode = nullptr;
    QDoubleSpinBox *seNodeCubesWidth = nullptr, *seNodeCubesHeight = nullptr, *seNodeCubesDepth = nullptr;
    QPushButton *bGridSpacing = nullptr;
    QRadioButton *rbGeometryCubes = nullptr, *rbGeometryMesh = nullptr;
    QRadioButton *rbVisibilityAll = nullptr, *rbVisibilityNotHidden = nullptr, *rbVisibilityShell = nullptr;
    // Slices
    TfrGrid3DSlicesFrame *frSlicesXY = nullptr, *frSlicesZX = nullptr, *frSlicesZY = nullptr;
    // Iso surfaces
    QVBoxLayout *IsoRows = nullptr;
    QPushButton *bAddIsoSurface = nullptr;
    // Limits: values
    QCheckBox *chkValuesLimit = nullptr;
    QLabel *lNodesMin = nullptr, *lNodesMax = nullptr, *lSymbol = nullptr;
    QSlider *tbNodesMin = nullptr, *tbNodesMax = nullptr;
    QDoubleSpinBox *seNodesMin = nullptr, *seNodesMax = nullptr;
    TqmSymbolsCombo *cboSymbol = nullptr;
    // Limits: surfaces
    QCheckBox *cbUpperSurface = nullptr, *cbLowerSurface = nullptr, *chkSurfaceAutoUpdate = nullptr;
    QComboBox *cboUpperSurface = nullptr, *cboLowerSurface = nullptr;
    QDoubleSpinBox *seSurfaceStepInterval = nullptr, *seOffsetUpperSurface = nullptr;
    // Limits: region
    QCheckBox *chkRegionLimit = nullptr;
    QComboBox *cbRegionLimit = nullptr;
    // Limits: profile
    QCheckBox *chkProfileLimit = nullptr, *chkProfileAutoUpdate = nullptr, *chkProfileLimitInvert = nullptr;
    QComboBox *cbProfieLimit = nullptr;
    QDoubleSpinBox *seProfileStepInterval = nullptr, *seProfileOffset = nullptr;
    // Material: node points, node cubes, slices, isosurface
    QRadioButton *rbColorScale[4] = {}, *rbSingleColor[4] = {};
    QPushButton *bColor[4] = {};
    QFrame *pColor[4] = {};
    QLabel *lOpacity[4] = {};
    QDoubleSpinBox *seOpacity[4] = {}; // [0] unused
    QPushButton *bAdvanced[4] = {};    // [0] unused
    QCheckBox *cbIsoNormals = nullptr;
    QPushButton *bColorScale = nullptr, *bLegend = nullptr;
    TqmColorBar *ColorBar = nullptr;
    // Statistics
    QLabel *lVisibleNodeCount = nullptr, *lVisibleNodeVolume = nullptr, *lAllNodes = nullptr;
    QPlainTextEdit *mAllNodes = nullptr;
    // Profile
    QSpinBox *seProPercentFill = nullptr;
    QDoubleSpinBox *seProOpacity = nullptr;
    // Interpolation
    QPlainTextEdit *mInterpolation = nullptr;
    QPushButton *bInterpolate = nullptr, *bVariogram = nullptr;
    // Buttons
    QPushButton *bApply = nullptr, *bClose = nullptr, *bOK = nullptr, *bRefresh = nullptr;

private:
    void BuildGeneral();
    void BuildData();
    void BuildNodes();
    void BuildSlices();
    void BuildIsoSurfaces();
    void BuildLimits();
    void BuildMaterial();
    void BuildStatistics();
    void BuildProfile();
    void BuildInterpolation();
    void InitControls();
    void SetValueRanges(bool ADatasetChanged);
    void FillInterpolation();
    void ReadControls();
    bool Validate();
    void DatasetChanged();
    void MinSliderMoved(int APosition);
    void MaxSliderMoved(int APosition);
    void MinFieldDone();
    void MaxFieldDone();
    void SymbolChosen();
    void SyncSymbolToSliders();
    void QualityChanged(int APosition);
    void GeometryChanged();
    void AutoApplySurface();
    void AutoApplyProfile();
    void ColorScaleClick();
    void AdvancedClick(int AGroup);
    void ChooseColor(int AGroup);
    void ExportGrid();
    void AfterEditorApply();
    void SetSwatch(QFrame *AFrame, TColor AColor);
    TColor Swatch(QFrame *AFrame) const;
    const TGrid *RangeGrid() const;

    TekKvGrid3D *FKvGrid3D = nullptr;
    bool FDiscrete = false;
    bool FDatasetChanged = false;
    bool FInitializing = false;
    bool FMustUpdateCubes = false;
    bool FMinSliderChanging = false, FMaxSliderChanging = false;
    bool FMinFieldChanging = false, FMaxFieldChanging = false;
    QString FInterpolationGridFile;
};

// Makes this form the property form of 3D grids (the one editor registry).
void InstallGrid3DEditor();
