#pragma once
// "Time Series Animation": the name, the camera settings, the pacing (delay
// frames, show every n-th step, maximum performance or a fixed interval), a
// player with a progress bar and the time scale window, the stop rules, and
// the list of time-series objects to play.
#include <QDialog>
#include <QPointer>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTableWidget;
class QTabWidget;
class TekKvAnimationTimeSeries;
class TfKalvoraTimeScale;

class TfKvAnimationTimeSeriesEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TfKvAnimationTimeSeriesEditor(TekKvAnimationTimeSeries *AAnimation);
    ~TfKvAnimationTimeSeriesEditor() override;

    TekKvAnimationTimeSeries *KvAnimationTimeSeries() const { return FKvAnimationTimeSeries; }
    void Apply();
    // Fills the grid with every time-series object of the scene.
    void FillGrid();
    // Opens the time scale window over the animation's steps.
    void ShowTimeScale();
    void HideTimeScale();
    TfKalvoraTimeScale *TimeScale() const;

    QTabWidget *pcPages;
    QLineEdit *leName;
    QPushButton *bConfigureCamera;
    QSpinBox *seDelayFrames, *seShowEvery;
    QPushButton *bStart, *bStop, *bPause, *bResume, *bReset, *bViewTimeScale;
    QCheckBox *cbRepeat;
    QSlider *tbProgress;
    QCheckBox *cbStopCamera, *cbStopTimeSeries;
    QRadioButton *rbMaxPerformance, *rbInterval;
    QSpinBox *seInterval;
    QTableWidget *sgTimeSeries;
    QPushButton *bOK, *bApply, *bClose;

protected:
    void closeEvent(QCloseEvent *AEvent) override;

private:
    void Fill();
    void Unbind();

    TekKvAnimationTimeSeries *FKvAnimationTimeSeries;
    QPointer<TfKalvoraTimeScale> FTimeScale;
};
