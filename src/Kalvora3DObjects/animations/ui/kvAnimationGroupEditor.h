#pragma once
// The group animation's editor: name, interval, the caption on the 3D screen,
// and a player (repeat, play, pause, reset) with a progress bar. Opening it
// hides the group's objects; closing it brings back what was visible.
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class TekKvAnimationGroup;

class TTekKvAnimationGroupEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TTekKvAnimationGroupEditor(TekKvAnimationGroup *AAnimation);
    ~TTekKvAnimationGroupEditor() override;

    TekKvAnimationGroup *KvAnimationGroup() const { return FKvAnimationGroup; }
    void Apply();

    QLineEdit *leName;
    QSpinBox *seInterval;
    QCheckBox *cbDisplayCaption;
    QCheckBox *cbRepeat;
    QPushButton *bPlay, *bPause, *bReset;
    QSlider *tbProgress;
    QPushButton *bApply, *bClose;

private:
    void Changed();

    TekKvAnimationGroup *FKvAnimationGroup;
    bool FFilling = false;
};
