#pragma once
// The "Water Level Wizard": the wells object and theme type, the spatial and
// temporal filters, the output value and its standard deviation; it keeps
// its settings in the registry, writes and reads them as a settings file and
// runs the water level model with the point set's insert handler.
#include "ekThemesWLModel.h"

#include <QDialog>

#include <vector>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QDoubleSpinBox;
class QPlainTextEdit;
class QPushButton;
class QLabel;
class QGroupBox;
class QRadioButton;
class QSpinBox;
class TekWizardControl;

class TfrmThemesWLWizardView : public QDialog
{
    Q_OBJECT
public:
    TfrmThemesWLWizardView(QWidget *AOwner, TOnExecuteWaterLevel AOnExecuteWaterLevel,
                           TOnInsertAllPoints AOnInsertAllPoints);
    ~TfrmThemesWLWizardView() override;

    // The settings the controls hold (months 1 to 12, dates null without the time filter).
    TWaterLevelParams CollectParams(bool &ATimeFilter) const;
    // Puts settings into the controls.
    void ApplyParams(const TWaterLevelParams &AParams, bool ATimeFilter);
    // Reads a settings file into the controls, with the messages of a load.
    void LoadSettingsFile(const QString &AFileName);
    // Writes the settings file (indented).
    bool SaveSettingsFile(const QString &AFileName);
    // "&Run": stores the settings, runs the model and closes with OK.
    void Run();

    TekWizardControl *Wizard = nullptr;
    QComboBox *cbWells = nullptr;
    QComboBox *rgThemeType = nullptr;
    QComboBox *cbTopSurface = nullptr;
    QComboBox *cbBottomSurface = nullptr;
    QComboBox *cbRegion = nullptr;
    QRadioButton *rbAllBelow = nullptr, *rbCenterBelow = nullptr, *rbPartBelow = nullptr;
    QRadioButton *rbAllAbove = nullptr, *rbCenterAbove = nullptr, *rbPartAbove = nullptr;
    QDoubleSpinBox *seMinLayerThick = nullptr;
    QRadioButton *rbNoTimeFilter = nullptr, *rbAbsTimeFilter = nullptr;
    QDateTimeEdit *dtFrom = nullptr, *dtTo = nullptr;
    QCheckBox *chSeasonTimeFilter = nullptr;
    QSpinBox *seDateFrom = nullptr, *seDateTo = nullptr;
    QComboBox *cbMonthFrom = nullptr, *cbMonthTo = nullptr;
    QRadioButton *rbMin = nullptr, *rbMax = nullptr, *rbEarliest = nullptr, *rbLatest = nullptr, *rbMean = nullptr;
    QCheckBox *chPrioritize = nullptr;
    QRadioButton *rbFixedSTD = nullptr, *rbCalcSTD = nullptr;
    QDoubleSpinBox *seFixedSTD = nullptr, *seDefaultSTD = nullptr;
    QPlainTextEdit *mmSettings = nullptr;
    QPushButton *bLoadSettings = nullptr;
    QGroupBox *topBox = nullptr, *bottomBox = nullptr;
    QLabel *lFrom = nullptr, *lTo = nullptr, *lBetween = nullptr, *lAnd = nullptr;
    std::vector<QPushButton *> FQuickButtons;
    QPushButton *bSaveAndRun = nullptr;

private:
    void LoadRegistry();
    void SaveRegistry(const TWaterLevelParams &AParams, bool ATimeFilter);
    void UpdateEnabledStates();

    TOnExecuteWaterLevel FOnExecuteWaterLevel;
    TOnInsertAllPoints FOnInsertAllPoints;
};
