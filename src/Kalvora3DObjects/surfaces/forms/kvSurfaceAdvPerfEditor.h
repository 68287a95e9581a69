#pragma once
// The dialog "Surface Performance": the level-of-detail and occlusion
// settings of the terrain renderer of a surface or a surface time series.
#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QPushButton;
class QSpinBox;
class IekKvSurfaceAdvPerfEditor;

class TfKvSurfaceAdvPerfEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TfKvSurfaceAdvPerfEditor(QWidget *AParent = nullptr);
    ~TfKvSurfaceAdvPerfEditor() override;

    // Binds the target and fills the controls from it.
    void SetAdvancedPerformanceIntf(IekKvSurfaceAdvPerfEditor *AValue);
    // Writes the controls to the target.
    void Apply();
    void RestoreDefaults();

    QDoubleSpinBox *seMaxCameraDistance = nullptr;
    QComboBox *cbQualityStyle = nullptr;
    QSpinBox *seMaxCLODTriangles = nullptr;
    QSpinBox *seCLODPrecision = nullptr;
    QSpinBox *seOcclusionFrameSkip = nullptr;
    QComboBox *cbOcclusionTesselate = nullptr;
    QPushButton *bRestoreDefaults = nullptr;
    QPushButton *bOK = nullptr;
    QPushButton *bApply = nullptr;
    QPushButton *bClose = nullptr;

private:
    IekKvSurfaceAdvPerfEditor *FIntf = nullptr;
};
