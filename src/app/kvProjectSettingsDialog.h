#pragma once
// The "Project Settings" dialog of the open project: scene extent (moved
// through the scene-extent move), vertical scale, terrain and fly-to
// surfaces and inverse blanking.
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QLabel;
class QComboBox;
class QDoubleSpinBox;
class QPushButton;
class TfrKalvoraExtent;
class TekKalvoraSettings;

class TfKalvoraProjectSettingsEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TfKalvoraProjectSettingsEditor(QWidget *AParent = nullptr);
    ~TfKalvoraProjectSettingsEditor() override;

    TekKalvoraSettings *KalvoraSettings() const { return FSettings; }
    // Fills the controls from the settings.
    void SetKalvoraSettings(TekKalvoraSettings *AValue);
    // The extent in the frame differs (to whole units) from the project's.
    bool ExtentChanged() const;
    // "OK" and "Apply": false when the extent move was refused (nothing changed).
    bool Apply();

    TfrKalvoraExtent *frSceneExtent = nullptr;
    QPushButton *bEdit = nullptr;
    QDoubleSpinBox *seVerticalScale = nullptr;
    QComboBox *cbTerrainModel = nullptr;
    QComboBox *cbFlyToSurface = nullptr;
    QCheckBox *cbInverseBlanking = nullptr;
    QLabel *lEPSG = nullptr;
    QLineEdit *eEPSG = nullptr;
    QPushButton *bEPSG = nullptr;

private:
    void EditClick();
    TekKalvoraSettings *FSettings = nullptr;
};

// Shows the dialog for the project's settings (modal).
void ShowProjectSettingsDialog();
