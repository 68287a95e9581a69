#pragma once
// The "Screen Theme Wizard": the wells and an optional region, the layers
// counted as aquifers and as aquitards, the result point set with its colour
// scale and the spreading of the screens of one well, and an optional map
// for the pie-chart layer; "&Finish" runs the model.
#include "ekThemesScreenModel.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QListWidget;
class QPushButton;
class QRadioButton;
class TFrame2;
class TekWizardControl;
class TqmColorBar;
class TqmColorScale;

class TfrmScreenWizard : public QDialog
{
    Q_OBJECT
public:
    TfrmScreenWizard(QWidget *AOwner, TOnExecuteScreen AOnExecuteScreen);
    ~TfrmScreenWizard() override;

    TScreenParams CollectParams() const;
    // The remark of the result point set.
    QString Remark(const TScreenParams &AParams) const;
    // "&Finish": runs the model and closes with OK (an error is shown and the wizard stays).
    void Finish();

    TekWizardControl *Wizard = nullptr;
    QComboBox *cbWells = nullptr;
    QComboBox *cbRegions = nullptr;
    QListWidget *lstInput = nullptr, *lstAqifers = nullptr, *lstNonAqifers = nullptr;
    QPushButton *btnAddAqi = nullptr, *btnDelAqi = nullptr, *btnAddNonAqi = nullptr, *btnDelNonAqi = nullptr;
    TFrame2 *PointFrame = nullptr;
    QPushButton *bColorScale = nullptr;
    TqmColorBar *ColorBar = nullptr;
    QCheckBox *chkOffset = nullptr;
    QRadioButton *rbEasting = nullptr, *rbNorthing = nullptr;
    QDoubleSpinBox *seOffsetValue = nullptr;
    QCheckBox *chkAddtoMap = nullptr;
    QComboBox *cbMaps = nullptr;

private:
    void MoveLayers(QListWidget *AFrom, QListWidget *ATo);
    void UpdateEnabledStates();
    void EditColorScale();

    TOnExecuteScreen FOnExecuteScreen;
    std::unique_ptr<TqmColorScale> FColorScale;
};
