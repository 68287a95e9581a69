#pragma once
// The dialog of a map's graticule settings: line spacing and thickness, where
// the labels stand and on which sides, the white box behind them and their
// font. OK writes the controls into the settings; Cancel writes nothing (a
// font confirmed in the font dialog is kept either way).
#include <QDialog>

class QCheckBox;
class QDoubleSpinBox;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TekKvMapGratuculeSettings;

class TMapGraticulesSettingsForm : public QDialog
{
    Q_OBJECT
public:
    TMapGraticulesSettingsForm(QWidget *AOwner, TekKvMapGratuculeSettings *AMapGraticulesSettings);
    ~TMapGraticulesSettingsForm() override;

    QDoubleSpinBox *seSpacing = nullptr;
    QSpinBox *seThickness = nullptr;
    QRadioButton *rbOutside = nullptr;
    QRadioButton *rbInside = nullptr;
    QCheckBox *chkLeft = nullptr;
    QCheckBox *chkRigth = nullptr;
    QCheckBox *chkTop = nullptr;
    QCheckBox *chkBottom = nullptr;
    QCheckBox *chkWhiteBox = nullptr;
    QPushButton *btnFont = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    void btnFontClick();
    void btnOKClick();

    TekKvMapGratuculeSettings *FMapGraticulesSettings;
};
