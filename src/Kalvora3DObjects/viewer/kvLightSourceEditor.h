#pragma once
// "Light Source": name, visibility, shining, sphere radius, position and the
// red, green and blue brightness of one light. A window of its own that frees
// itself when closed; its placement is kept between sessions.
#include <QDialog>

class QCheckBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QSlider;
class TekKvLightSource;

class TfKvLightSourceEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TfKvLightSourceEditor(TekKvLightSource *ALightSource);
    ~TfKvLightSourceEditor() override;

    TekKvLightSource *LightSource() const { return FLightSource; }

    // Shows the light's position in the position fields.
    void FillPosition();

    QLineEdit *leName;
    QCheckBox *cbVisible;
    QCheckBox *cbShining;
    QDoubleSpinBox *seRadius;
    QDoubleSpinBox *seX, *seY, *seZ;
    QSlider *tbRed, *tbGreen, *tbBlue;
    QPushButton *bReset;
    QPushButton *bOK, *bApply, *bClose;

public slots:
    void Apply();
    void bOKClick();
    void bCloseClick();
    void bResetClick();
    void tbChange();

private:
    void Fill();

    TekKvLightSource *FLightSource;
    bool FFilling = false;
};
