#pragma once
// "Logs": the property form of a well-logs object: name and visibility, fit
// to a surface, resampling and smoothing, the vertical axis, the dataset, the
// size and behaviour of the 3D pictures, opacity and material, the print
// settings and the placement of the logs in profile windows. Settings reach
// the object only through "OK", "Apply" and "Refresh Data...".
#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class TekKvLogs;
class TfrKalvoraDataset;

class TfKvLogsEditor : public QDialog
{
public:
    explicit TfKvLogsEditor(QWidget *AOwner = nullptr);
    ~TfKvLogsEditor() override;

    TekKvLogs *KvLogs() const { return FLogs; }
    void SetKvLogs(TekKvLogs *ALogs);
    bool BlockNavigation() const { return true; }

    void ObjectToControls();
    void ControlsToObject();
    void UpdateControls();
    bool DatasetIsApplied() const;
    bool ValidateSettings();
    bool ValidateDataset();
    void AskRefresh();
    void RefreshDataClick();
    // "OK" and "Apply"; false when a setting was refused (the form stays).
    bool ApplyClick();
    void MaterialClick();
    // "3D Chart Data Setup..." (false) and "Report Setup And Print..." (true).
    void ChartSetupClick(bool APrint);
    bool MustRefresh() const { return FMustRefresh; }

    QTabWidget *pcMain = nullptr;
    QWidget *tsGeneral = nullptr, *tsData = nullptr, *tsGeometry = nullptr, *tsMaterial = nullptr, *tsPrint = nullptr,
            *tsProfile = nullptr;
    // General
    QLineEdit *leName = nullptr;
    QCheckBox *cbVisible = nullptr;
    QComboBox *cboSurfaces = nullptr;
    QCheckBox *cbFitToSurface = nullptr;
    QCheckBox *cbResample = nullptr;
    QLabel *lResampleInterval = nullptr;
    QDoubleSpinBox *seResampleInterval = nullptr;
    QCheckBox *cbSmooth = nullptr;
    QLabel *lSmoothInterval = nullptr;
    QDoubleSpinBox *seSmoothInterval = nullptr;
    QGroupBox *rgZScaleMode = nullptr;
    QRadioButton *rbZDepth = nullptr, *rbZElevation = nullptr;
    QLabel *lVertTitleDepth = nullptr, *lVertTitleElev = nullptr;
    QLineEdit *eVertTitleDepth = nullptr, *eVertTitleElev = nullptr;
    QCheckBox *cbShowRightAxis = nullptr;
    // Data
    TfrKalvoraDataset *frDataset = nullptr;
    QPushButton *bExportNbFile = nullptr;
    // Geometry
    QPushButton *bChartSetup = nullptr;
    QLabel *lChartSetup = nullptr;
    QDoubleSpinBox *seCenterOffset = nullptr, *seLogWidth = nullptr, *seCameraDist = nullptr, *seMinTurnDist = nullptr;
    QSpinBox *seResolution = nullptr;
    // Material
    QLabel *lAlpha = nullptr;
    QDoubleSpinBox *seAlpha = nullptr;
    QPushButton *bMaterial = nullptr;
    // Print
    QPushButton *bPrintSetup = nullptr;
    QLabel *lPrintSetup = nullptr;
    QCheckBox *cbPrintSameDepthUse = nullptr;
    QLabel *lPrintSameDepth = nullptr;
    QDoubleSpinBox *sePrintSameDepth = nullptr;
    // Profile
    QDoubleSpinBox *seProfileCenterOffset = nullptr;
    QRadioButton *rbPosUseSceneUnits = nullptr, *rbPosUsePix = nullptr;
    QRadioButton *rbProfilePositionHLeft = nullptr, *rbProfilePositionHCenter = nullptr,
                 *rbProfilePositionHRight = nullptr;
    QCheckBox *chkProfileVisible = nullptr, *chkProfileTransparent = nullptr;
    QDoubleSpinBox *seProfileWidth = nullptr;
    QRadioButton *rbUseSceneUnits = nullptr, *rbUsePixels = nullptr;
    // Buttons
    QPushButton *bOK = nullptr, *bApply = nullptr, *bClose = nullptr, *bRefreshData = nullptr;

private:
    void BuildControls();
    void Changed();

    TekKvLogs *FLogs = nullptr;
    bool FInitializing = false;
    bool FMustRefresh = false;
    bool FHasRefreshed = false;
};

// Registers the form as the editor of well-logs objects.
// "Select Log XYZ Point Data": the series of the first log, one of which
// the logs object turns into XYZ points (for an interpolation, say).
class TfKvLogsGetPointDataEditor : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QString getPointDataInfo READ GetPointDataInfo WRITE SetGetPointDataInfo)
    Q_PROPERTY(QString seriesName READ SeriesName)
public:
    explicit TfKvLogsGetPointDataEditor(QWidget *AOwner = nullptr);
    ~TfKvLogsGetPointDataEditor() override;

    QString GetPointDataInfo() const { return FGetPointDataInfo; }
    void SetGetPointDataInfo(const QString &AValue) { FGetPointDataInfo = AValue; }
    TekKvLogs *KvLogs() const { return FLogs; }
    void SetKvLogs(TekKvLogs *ALogs) { FLogs = ALogs; }
    // The chosen series; empty until OK.
    QString SeriesName() const { return FSeriesName; }

    QListWidget *lbLogs = nullptr;
    QPushButton *bOK = nullptr;
    QPushButton *bCancel = nullptr;

    // The series names of the first log, in order.
    void FillLogs();
    void bOKClick();

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    QString FGetPointDataInfo;
    QString FSeriesName;
    TekKvLogs *FLogs = nullptr;
};

void InstallLogsEditor();
