#pragma once
// The dialogs of a camera object: its properties ("Camera", the camera's
// editor), flying to a coordinate ("Camera Go To") and the orthogonal view
// ("Orthogonal View").
#include "kvColor.h"
#include "kvKalvoraViewer.h"

#include <QDialog>
#include <QFrame>
#include <QPointer>
#include <QTimer>
#include <QWidget>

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
class TekKvCamera;

// A colour box that opens a colour dialog when clicked.
class TekColorPanel : public QFrame
{
    Q_OBJECT
public:
    explicit TekColorPanel(QWidget *AParent = nullptr);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    // Opens the colour dialog with the panel's colour; OK takes the choice
    // and tells OnChanged.
    void ChooseColor();
    std::function<void()> OnChanged;

protected:
    void mousePressEvent(QMouseEvent *AEvent) override;

private:
    TColor FColor = clBlack;
};

class TfKvCameraEditor : public QWidget
{
    Q_OBJECT
public:
    explicit TfKvCameraEditor(QWidget *AParent = nullptr);
    ~TfKvCameraEditor() override;

    TekKvCamera *KvCamera() const { return FKvCamera; }
    // Stores the camera and fills the dialog from it.
    void SetKvCamera(TekKvCamera *Value);
    void FillDialog();
    // Checks the inputs (fog start below fog end); false after the message.
    bool ValidateDialog();
    void ApplyDialog();

    void OKClick();
    void ApplyClick();
    void CloseClick();
    void ActivateCameraClick();
    void PerspectiveClick();
    void OrthogonalClick();
    void NewOrthogonalViewClick();

    QWidget *Form() const { return FForm.data(); }
    TekKalvoraViewer *KalvoraViewer() const { return FKalvoraViewer; }
    QTimer &TerrainUpdateTimer() { return FTerrainUpdateTimer; }

    // ---- controls ----
    QTabWidget *Pages;
    QLineEdit *leName;
    QCheckBox *cbPointToObject;
    QComboBox *cboPointToObject;
    QCheckBox *cbPointToHorizOnly;
    QDoubleSpinBox *seCompasAngle;
    QDoubleSpinBox *seVerticalAngle;
    TekColorPanel *pColor;
    QCheckBox *cbVisible;
    QPushButton *bActivateCamera;
    QCheckBox *cbFog;
    QDoubleSpinBox *seFogStart;
    QDoubleSpinBox *seFogEnd;
    QSlider *slMovementSlow;
    QSlider *slMovementFast;
    QSlider *slRotateSlow;
    QSlider *slRotateFast;
    QSlider *slScrollWeelSlow;
    QSlider *slScrollWeelFast;
    TekColorPanel *pBackColor;
    QComboBox *cboAntialiasing;
    QSpinBox *seWidth;
    QSpinBox *seHeight;
    QDoubleSpinBox *seFocalLength;
    QDoubleSpinBox *seNearPlaneBias;
    QDoubleSpinBox *seMinNearPlaneBias;
    QDoubleSpinBox *seNearPlaneBiasIncrement;
    QDoubleSpinBox *seDepthOfView;
    QDoubleSpinBox *se3DScale;
    QPushButton *bApply;
    QPushButton *bClose;
    QPushButton *bOK;

private:
    TekKvCamera *FKvCamera = nullptr;
    QPointer<QWidget> FForm;
    QPointer<TekKalvoraViewer> FKalvoraViewer;
    QTimer FTerrainUpdateTimer;
};

class TfKvCameraGotoEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TfKvCameraGotoEditor(QWidget *AParent = nullptr);
    ~TfKvCameraGotoEditor() override;

    TekKvCamera *KvCamera() const { return FKvCamera; }
    void SetKvCamera(TekKvCamera *Value) { FKvCamera = Value; }

    // The fly-extent checks; false after the message.
    bool ValidateDialog();
    void Fly();
    void OKClick();
    void ApplyClick();
    void CloseClick();
    void GetCurrentPositionClick();

    QDoubleSpinBox *seX;
    QDoubleSpinBox *seY;
    QDoubleSpinBox *seZ;
    QDoubleSpinBox *seDistance;
    QPushButton *bGetCurrentPosition;
    QPushButton *bApply;
    QPushButton *bClose;
    QPushButton *bOK;

private:
    TekKvCamera *FKvCamera = nullptr;
};

class TfKvCameraOrthogonalEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TfKvCameraOrthogonalEditor(QWidget *AParent = nullptr);
    ~TfKvCameraOrthogonalEditor() override;

    TekKvCamera *KvCamera() const { return FKvCamera; }
    // Stores the camera and fills the surface list.
    void SetKvCamera(TekKvCamera *Value);
    void UpdateEnabledStates();
    void ApplyDialog();
    void OKClick();
    void ApplyClick();
    void CloseClick();
    void CustomClick();
    void TopDownClick();
    void GetSceneCenterClick();

    QCheckBox *cbCustom;
    QLabel *lZoomLevel;
    QDoubleSpinBox *seZoomLevel;
    QCheckBox *cbPosition;
    QDoubleSpinBox *seEasting;
    QDoubleSpinBox *seNorthing;
    QDoubleSpinBox *seElevation;
    QPushButton *bGetSceneCenter;
    QCheckBox *cbDirection;
    QRadioButton *rbDown;
    QRadioButton *rbUp;
    QRadioButton *rbEast;
    QRadioButton *rbWest;
    QRadioButton *rbNorth;
    QRadioButton *rbSouth;
    QCheckBox *cbTopDown;
    QLabel *lSurface;
    QComboBox *cboTerrains;
    QLabel *lTopDownElevation;
    QDoubleSpinBox *seTopDownElevation;
    QPushButton *bApply;
    QPushButton *bClose;
    QPushButton *bOK;

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    void ApplyTopDownView();

    TekKvCamera *FKvCamera = nullptr;
    QPointer<QWidget> FForm;
    QPointer<TekKalvoraViewer> FKalvoraViewer;
    QString FLastTerrainName;
};
