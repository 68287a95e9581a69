#pragma once
// The "Cumulative Layer Thickness Theme" wizard: the trace points and where
// the result sits, layers or lithologies of a 3D grid, the constraining
// surfaces, the result point set and an optional interpolated surface with
// its map layer; the last page describes the run, "&Finish" runs the model.
#include "ekThemesCCTModel.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QPushButton;
class TFrame2;
class TFrameSelectOrderedList;
class TekWizardControl;
class TqmColorBar;
class TqmColorScale;
class TqmSymbols;

class TfrmCCTWizard : public QDialog
{
    Q_OBJECT
public:
    TfrmCCTWizard(QWidget *AOwner, const QString &ATerrainName, TOnExecuteCCT AOnExecuteCCT);
    ~TfrmCCTWizard() override;

    // The settings the controls hold, with the description as remark.
    TCCTParams CollectParams() const;
    // The description of the run.
    QString Description(const TCCTParams &AParams) const;
    // "&Finish": runs the model and closes with OK (an error is shown and the wizard stays).
    void Finish();

    TekWizardControl *Wizard = nullptr;
    QComboBox *cbPoints = nullptr;
    QRadioButton *rbZFirst = nullptr, *rbZTerrain = nullptr;
    QDoubleSpinBox *seOffset = nullptr;
    QRadioButton *rbLayers = nullptr, *rb3DGrid = nullptr;
    QComboBox *cb3DGrid = nullptr;
    TFrameSelectOrderedList *SelectFrame = nullptr;
    QComboBox *cbGridUpper = nullptr, *cbGridLower = nullptr;
    TFrame2 *PointFrame = nullptr;
    QPushButton *bColorScale = nullptr;
    TqmColorBar *ColorBar = nullptr;
    QCheckBox *chSurface = nullptr;
    TFrame2 *GridFrame = nullptr;
    QLineEdit *eGridDirectory = nullptr;
    QComboBox *cbMap = nullptr;
    QDoubleSpinBox *seRadius = nullptr, *seCellSize = nullptr;
    QLabel *lOffset = nullptr, *lRadius = nullptr, *lCellSize = nullptr, *lGridFileName = nullptr, *lMap = nullptr;
    QPlainTextEdit *reFinish = nullptr;

private:
    void UpdateEnabledStates();
    void EnterLayers();
    void EditColorScale();

    TOnExecuteCCT FOnExecuteCCT;
    QString FTerrainName;
    std::unique_ptr<TqmColorScale> FColorScale;
    std::unique_ptr<TqmSymbols> FSymbols;
    int FLayersPage = -1;
};
