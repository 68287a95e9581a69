#pragma once
// "SkyTEM Animation": the airborne-survey animation's editor with the pages
// "General", "Position and Scale", "TEM Loop", "Helicopter" and "Rotor". The
// first two pages take effect on "Apply" or "OK"; the loop, helicopter and
// rotor pages at once on every change.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TekKvAnimationSkyTEM;
class TfrKalvoraDataset;

class TfKvAnimationSkyTEMEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TfKvAnimationSkyTEMEditor(TekKvAnimationSkyTEM *AAnimation);
    ~TfKvAnimationSkyTEMEditor() override;

    TekKvAnimationSkyTEM *KvAnimationSkyTEM() const { return FKvAnimationSkyTEM; }
    void Apply();
    void ApplyLoop();
    void ApplyHelicopter();

    QTabWidget *pcPages;
    // General
    QLineEdit *leName;
    QDoubleSpinBox *seHeight;
    QCheckBox *cbUseTerrain;
    QComboBox *cboTerrain;
    QComboBox *cboMovement;
    QCheckBox *cbMoveXYOnly, *cbAlignDirection;
    QDoubleSpinBox *seSpeedFactor;
    QComboBox *cboKGLTerrain;
    QDoubleSpinBox *seExtraFootprint;
    QCheckBox *cbVisible, *cbRepeat;
    QPushButton *bStart, *bStop, *bReset, *bConfigureCamera;
    // Position and Scale
    QDoubleSpinBox *seEasting, *seNorthing, *seElevation;
    QPushButton *bMoveTo, *bGetFromCamera;
    QDoubleSpinBox *seScale, *seScaleX, *seScaleY, *seScaleZ;
    // TEM Loop
    QCheckBox *cbLoopVisible;
    QDoubleSpinBox *seLoopX, *seLoopY, *seLoopZ;
    QDoubleSpinBox *seLoopScale, *seLoopScaleX, *seLoopScaleY, *seLoopScaleZ;
    QDoubleSpinBox *seRingSlope, *seRingMaxDist, *seRingSpeed, *seRingCount, *seRingMinor;
    QPushButton *bLoopStart, *bLoopStop;
    // Helicopter
    QDoubleSpinBox *seHeliScale, *seHeliScaleX, *seHeliScaleY, *seHeliScaleZ;
    QDoubleSpinBox *seHeliX, *seHeliY, *seHeliZ;
    QCheckBox *cbHeliVisible;
    TfrKalvoraDataset *frHeliDataset;
    // Rotor
    QCheckBox *cbRotorVisible;
    QDoubleSpinBox *seRotorX, *seRotorY, *seRotorZ, *seRotorOuter, *seRotorInner, *seRotorOpacity;
    QPushButton *bRefreshData, *bOK, *bApply, *bClose;

private:
    void Fill();

    TekKvAnimationSkyTEM *FKvAnimationSkyTEM;
    bool FInitializing = false;
};
