#pragma once
// The property form of a surface time series ("Surface Time Series"): its
// name and display settings, single steps loaded by hand, the animation
// settings, its grid time-series dataset, the texture mode with the colour
// scale or picture dataset, the shading and how profile windows draw it.
// Settings reach the series on Apply or OK; the step buttons act at once.
#include "kvColor.h"
#include "kvSourceMappings.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QTimer;
class TfrKalvoraDataset;
class TekKvSurfaceTimeSeries;

class TfKvSurfaceTimeSeriesEditor : public QWidget
{
    Q_OBJECT
public:
    explicit TfKvSurfaceTimeSeriesEditor(QWidget *AParent = nullptr);
    ~TfKvSurfaceTimeSeriesEditor() override;

    TekKvSurfaceTimeSeries *KvSurfaceTimeSeries() const { return FSeries; }
    void SetKvSurfaceTimeSeries(TekKvSurfaceTimeSeries *ASeries);
    void InitControls();
    // False (with the message shown and the page and control focused) when a
    // setting is missing.
    bool Validate();
    void ApplyToSeries();
    void ApplyClick();
    void OKClick();
    // The step of the selector's value (a position in the step list).
    void LoadStepClick();
    void ColorScaleClick();
    void BitmapModeChanged();
    void PreProcessedModeClicked();
    // Fills the selector's range from the series' steps.
    void FillSteps();
    void UpdateDateLabel();

    QTabWidget *pcMain = nullptr;
    // General
    QLineEdit *leName = nullptr;
    QCheckBox *cbVisible = nullptr;
    QDoubleSpinBox *seQualityDistance = nullptr;
    QSlider *tbBlankAreaMargin = nullptr;
    QSpinBox *seStep = nullptr;
    QLabel *lStepDate = nullptr;
    QPushButton *bLoadStep = nullptr, *bHideLoaded = nullptr, *bShowLoaded = nullptr, *bUnloadAll = nullptr;
    QCheckBox *cbPreProcessedMode = nullptr, *cbShowStepText = nullptr, *cbPreProcessShades = nullptr;
    QPushButton *bAdvancedPerformance = nullptr;
    // Data
    TfrKalvoraDataset *frDatasetGridTS = nullptr;
    // Material
    QDoubleSpinBox *seAlpha = nullptr;
    QPushButton *bColor = nullptr, *bTransparentColor = nullptr, *bMaterial = nullptr;
    QLabel *pColor = nullptr, *pTransparentColor = nullptr;
    QCheckBox *cbTransparentColor = nullptr;
    QComboBox *cboBitmapMode = nullptr, *cboResolution = nullptr;
    QStackedWidget *pcBitmapMode = nullptr;
    QPushButton *bColorScale = nullptr, *bShowLegend = nullptr;
    QSpinBox *seColorScaleSubSamp = nullptr;
    QLabel *lColorScaleSubSamp = nullptr;
    TfrKalvoraDataset *frDatasetGraphic = nullptr;
    // Shading
    QWidget *FTabShading = nullptr;
    QCheckBox *cbShading = nullptr;
    QSlider *tbBrightness = nullptr, *tbContrast = nullptr, *tbSubSampling = nullptr;
    QDoubleSpinBox *seVectorX = nullptr, *seVectorY = nullptr, *seVectorZ = nullptr;
    // Profile
    QPushButton *bProColor = nullptr;
    QLabel *pProColor = nullptr;
    QSpinBox *seProLineWidth = nullptr;
    QPushButton *bOK = nullptr, *bApply = nullptr, *bClose = nullptr;

    // The colours the panels show.
    TColor PanelColor = 0, PanelTransparentColor = 0, PanelProColor = 0;

private:
    void BuildControls();
    void EnableTransparent();
    int ReadResolution() const;

    TekKvSurfaceTimeSeries *FSeries = nullptr;
    bool FInitializing = false;
    QWidget *FTabGeneral = nullptr, *FTabData = nullptr, *FTabMaterial = nullptr;
    int FOrigResolBitmapDataset = 1024, FOrigResolColorScale = 1024, FOrigResolSingleColor = 256;
    QTimer *FUpdateSurfaceTimer = nullptr;
    TekGridTimeStepList FStepList; // the series' steps, for the selector
};

// Installs the form as the series' property form, and its legend window.
void InstallSurfaceTimeSeriesEditor();
