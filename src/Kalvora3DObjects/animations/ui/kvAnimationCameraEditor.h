#pragma once
// "Camera Animation": the name, a small player (start time, repeat, start,
// stop, pause, resume) with a read-out of the travelled time, and the camera
// settings. A window of its own that frees itself when closed.
#include <QDialog>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TekKvAnimationCamera;

class TfKvAnimationCameraEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TfKvAnimationCameraEditor(TekKvAnimationCamera *AAnimation);
    ~TfKvAnimationCameraEditor() override;

    TekKvAnimationCamera *KvAnimationCamera() const { return FKvAnimationCamera; }
    void Apply();
    // Shows the travelled seconds, at most five times a second.
    void ShowTravelledTime(double ASeconds);

    QLineEdit *leName;
    QDoubleSpinBox *seStartTime;
    QCheckBox *cbRepeat;
    QPushButton *bStart, *bStop, *bPause, *bResume;
    QLabel *lTravelledTime;
    QPushButton *bConfigureCamera;
    QPushButton *bOK, *bApply, *bClose;

protected:
    void closeEvent(QCloseEvent *AEvent) override;

private:
    void Fill();
    void StartClick();

    TekKvAnimationCamera *FKvAnimationCamera;
    qint64 FEventTick = 0;
};
