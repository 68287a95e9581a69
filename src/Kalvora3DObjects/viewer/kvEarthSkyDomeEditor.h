#pragma once
// "Sky Dome": name and visibility of the sky dome. A window of its own that
// frees itself when closed; its placement is kept between sessions.
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class TekKvEarthSkyDome;

class TfKvEarthSkyDomeEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TfKvEarthSkyDomeEditor(TekKvEarthSkyDome *ASkyDome);
    ~TfKvEarthSkyDomeEditor() override;

    TekKvEarthSkyDome *SkyDome() const { return FSkyDome; }

    QLineEdit *leName;
    QCheckBox *cbVisible;
    QPushButton *bOK, *bApply, *bClose;

public slots:
    void Apply();
    void bOKClick();
    void bCloseClick();

private:
    TekKvEarthSkyDome *FSkyDome;
};
