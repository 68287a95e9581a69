#pragma once
// "Animation Camera Settings": the camera flight of an animation (movement
// path, speed factor, surface and height, direction and the object the
// camera points at). A modal dialog.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QPushButton;
class QWidget;
class TekKvAnimation;

class TfKvAnimationCameraSettingsEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TfKvAnimationCameraSettingsEditor(QWidget *AParent = nullptr);
    ~TfKvAnimationCameraSettingsEditor() override;

    TekKvAnimation *KvAnimation() const { return FKvAnimation; }
    // Binds the dialog and fills its controls from the animation.
    void SetKvAnimation(TekKvAnimation *AValue);
    // Writes every control back into the animation.
    void Apply();

    QCheckBox *cbCamMovUse;
    QComboBox *cboMovement;
    QDoubleSpinBox *seSpeedFactor;
    QCheckBox *cbUseTerrain;
    QComboBox *cboTerrain;
    QDoubleSpinBox *seHeight;
    QCheckBox *cbMoveXYOnly;
    QCheckBox *cbAlignDirection;
    QCheckBox *cbAlignDirectionXYOnly;
    QCheckBox *cbPointTo;
    QComboBox *cboPointTo;
    QCheckBox *cbPointToHorizOnly;
    QPushButton *bOK, *bApply, *bClose;

private:
    void UpdateEnabled();

    TekKvAnimation *FKvAnimation = nullptr;
};

// Shows the animation's camera settings modally (owned by AParent).
void ShowAnimationCameraSettingsEditor(TekKvAnimation *AAnimation, QWidget *AParent);
