#pragma once
// The "Drawdown Theis Calculation" dialog: the water table surface, the pump
// cylinder and the pumping parameters, the output surface (new or replaced)
// and the map that receives the drawdown layer. It remembers its values and
// stays open after a calculation; "Close" ends it.
#include "ekThemesDDModel.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TqmColorBar;
class TqmColorScale;

class TfrmThemesDDView : public QDialog
{
    Q_OBJECT
public:
    TfrmThemesDDView(QWidget *AOwner, TOnExecuteDrawdown AOnExecuteDrawdown);
    ~TfrmThemesDDView() override;

    // The checks before a calculation, each with its message; true when all pass.
    bool CanCalculate();
    // "Calculate".
    void StartCalculation();
    TqmColorScale *ColorScale() const { return FColorScale.get(); }

    QComboBox *cbGrid = nullptr;
    QComboBox *cbCyl = nullptr;
    QDoubleSpinBox *seQ = nullptr;
    QDoubleSpinBox *seTrans = nullptr;
    QDoubleSpinBox *seS = nullptr;
    QDoubleSpinBox *seTime = nullptr;
    QRadioButton *rbNewSurface = nullptr;
    QLineEdit *eObjectName = nullptr;
    QComboBox *cbGroup = nullptr;
    QLineEdit *eGridDirectory = nullptr;
    QRadioButton *rbReplace = nullptr;
    QComboBox *cbReplace = nullptr;
    QComboBox *cbMap = nullptr;
    QPushButton *bColorScale = nullptr;
    QPushButton *bCalc = nullptr;
    QPushButton *bCancel = nullptr;

private:
    void LoadSettings();
    void SaveSettings(const TDrawDownParams &AParams);
    void FillGridLists(const QString &AGridName, const QString &ASurfaceName);
    void UpdateEnabledStates();
    void EditColorScale();

    TOnExecuteDrawdown FOnExecuteDrawdown;
    std::unique_ptr<TqmColorScale> FColorScale;
    TqmColorBar *ColorBar = nullptr;
    QLabel *lName = nullptr;
    QLabel *lGroup = nullptr;
    QLabel *lFolder = nullptr;
    QPushButton *bFolder = nullptr;
};
