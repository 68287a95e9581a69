#pragma once
// The display dialogs of the raster map layers: grids (with surfaces and
// freeform layers), grid time series, 3D grids, model groups, voxels and
// external grid files. Each writes its changes straight into its layer and
// refreshes it; the 3D grid and model group dialogs stay open beside the map
// (one per layer) and free themselves when closed.
#include <QColor>
#include <QDialog>
#include <QUuid>

#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QTimer;
class TekKvMapLayer;
class TekKvMapLayerGrid;
class TekKvMapLayerGrid3D;
class TekKvMapLayerGridTS;
class TekKvMapLayerModelGroup;
class TekKvMapLayerVoxels;
class TekKvMapLayerGraphic;
class TqmColorBar;
class TqmColorScale;

// Common to the six: placement kept per user, a "Close" button.
class TfKvMapLayerDialog : public QDialog
{
    Q_OBJECT
public:
    TfKvMapLayerDialog(const QString &AObjectName, const QString &ACaption);
    ~TfKvMapLayerDialog() override;
    QPushButton *bClose = nullptr;

protected:
    // Opens the shared colour-scale editor on the scale (last folder kept in
    // the general settings); AApply runs whenever the user applies.
    void EditColorScale(TqmColorScale *AScale, double AMin, double AMax, bool AAllowChange,
                        const std::function<void()> &AApply);
    // The surfaces of the scene that are online and enabled, by display name,
    // the one of AGuid selected (else the first).
    static void FillSurfaceList(QComboBox *ACombo, const QUuid &AGuid);
    static QUuid SurfaceGuid(const QString &AName);
};

class TfKvMapLayerGridEditor : public TfKvMapLayerDialog
{
    Q_OBJECT
public:
    explicit TfKvMapLayerGridEditor(TekKvMapLayerGrid *ALayer);
    QSpinBox *seColorScaleSubSamp = nullptr;
    QLabel *lColorScaleSubSamp = nullptr;
    QLabel *lColorScale = nullptr;
    QPushButton *bColorScale = nullptr;
    TqmColorBar *ColorBar = nullptr;
    QTimer *Timer = nullptr;
    void InitControls();
    void ApplyColorScale();

private:
    void EnableControls();
    void TimerTimer();
    TekKvMapLayerGrid *FKvMapLayerGrid;
    bool FInitializing = false;
    int FSubSamp = 1;
};

class TfKvMapLayerGridTSEditor : public TfKvMapLayerDialog
{
    Q_OBJECT
public:
    explicit TfKvMapLayerGridTSEditor(TekKvMapLayerGridTS *ALayer);
    QSlider *tbStepIndex = nullptr;
    QSpinBox *seStepIndex = nullptr;
    QLineEdit *eStepTime = nullptr;
    QSpinBox *seColorScaleSubSamp = nullptr;
    QLabel *lColorScaleSubSamp = nullptr;
    QPushButton *bColorScale = nullptr;
    TqmColorBar *ColorBar = nullptr;
    void InitControls();

private:
    void EnableControls();
    void StepIndexChange();
    void ApplyColorScale();
    TekKvMapLayerGridTS *FKvMapLayerGridTS;
    bool FInitializing = false;
    bool FSliderChanges = false;
};

class TfKvMapLayerGrid3DEditor : public TfKvMapLayerDialog
{
    Q_OBJECT
public:
    explicit TfKvMapLayerGrid3DEditor(TekKvMapLayerGrid3D *ALayer);
    QRadioButton *rbElevationMode = nullptr;
    QRadioButton *rbGridSlice = nullptr;
    QSlider *tbSliceIndex = nullptr;
    QSpinBox *seSliceIndex = nullptr;
    QDoubleSpinBox *seSliceElevation = nullptr;
    QComboBox *cb2DGrid = nullptr;
    QDoubleSpinBox *seStepInterval = nullptr;
    QDoubleSpinBox *seDepthOffset = nullptr;
    QCheckBox *chAutoUpdate = nullptr;
    QPushButton *bUpdate = nullptr;
    QSpinBox *seColorScaleSubSamp = nullptr;
    QLabel *lColorScaleSubSamp = nullptr;
    QLabel *lColorScale = nullptr;
    QPushButton *bColorScale = nullptr;
    QPushButton *bSymbols = nullptr;
    TqmColorBar *ColorBar = nullptr;
    QTimer *Timer = nullptr;
    void InitControls();
    void bUpdateClick();

protected:
    void closeEvent(QCloseEvent *AEvent) override;

private:
    void EnableControls();
    void AutoUpdate();
    void TimerTimer();
    TekKvMapLayerGrid3D *FKvMapLayerGrid3D;
    bool FInitializing = false;
    bool FSliderChanges = false;
    int FSubSamp = 1;
};

class TfKvMapLayerModelGroupEditor : public TfKvMapLayerDialog
{
    Q_OBJECT
public:
    explicit TfKvMapLayerModelGroupEditor(TekKvMapLayerModelGroup *ALayer);
    QRadioButton *rbElevationMode = nullptr;
    QRadioButton *rbGridSlice = nullptr;
    QDoubleSpinBox *seElevStep = nullptr;
    QDoubleSpinBox *seElevation = nullptr;
    QComboBox *cb2DGrid = nullptr;
    QDoubleSpinBox *seDepthStep = nullptr;
    QDoubleSpinBox *seDepthOffset = nullptr;
    QCheckBox *chkAutoUpdate = nullptr;
    QPushButton *bUpdate = nullptr;
    void InitControls();
    void bUpdateClick();

protected:
    void closeEvent(QCloseEvent *AEvent) override;

private:
    void EnableControls();
    void Update();
    void StoreSettings();
    TekKvMapLayerModelGroup *FMapLayerModelGroup;
    bool FInitializing = false;
};

class TfKvMapLayerVoxelsEditor : public TfKvMapLayerDialog
{
    Q_OBJECT
public:
    explicit TfKvMapLayerVoxelsEditor(TekKvMapLayerVoxels *ALayer);
    QSpinBox *seOutlineWidth = nullptr;
    QPushButton *bOutlineColor = nullptr;
    QLabel *pOutlineColor = nullptr;
    QDoubleSpinBox *seSliceElevation = nullptr;
    QComboBox *cboBitmapResolution = nullptr;
    QTimer *Timer = nullptr;
    void InitControls();
    void ApplySettings();
    // The outline colour as the panel shows it.
    QColor OutlineColor() const;
    void SetOutlineColor(const QColor &AColor);

private:
    void ControlChange();
    void SelectOutlineColor();
    TekKvMapLayerVoxels *FKvMapLayerVoxels;
    bool FInitializing = false;
};

class TfKvMapLayerGRDEditor : public TfKvMapLayerDialog
{
    Q_OBJECT
public:
    explicit TfKvMapLayerGRDEditor(TekKvMapLayerGraphic *ALayer);
    QPushButton *bColorScale = nullptr;
    TqmColorBar *ColorBar = nullptr;
    void InitControls();
    void ApplyColorScale();

private:
    TekKvMapLayerGraphic *FKvMapLayerGraphicGRD;
    TqmColorScale *FColorScale = nullptr;
};
