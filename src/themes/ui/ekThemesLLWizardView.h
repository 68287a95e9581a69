#pragma once
// The "Locate Layer Wizard": object type, input object, the search filter of
// 1D models, of wells (single lithology) or of a lithology group, the point
// elevation and the output. Started from the main window it writes a CSV file
// and makes a new point object of it; started from the point editor the
// points go into the edited point set.
#include "ekThemeControllers.h"
#include "ekThemesLLModel.h"

#include <QDialog>
#include <QStringList>
#include <QUuid>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QListWidget;
class QRadioButton;
class TFrame2;
class TFrameSelectOrderedList;
class TfrmThemesPointOutputFrameView;
class TekWizardControl;
class TqmSymbols;

using TLLWellThemeExeCallBack =
    std::function<void(const TLLWellSearch &AFilter, IPointPersister *APersister, const TOnInsertAllPoints &AInsert)>;
using TLLODVThemeExeCallBack =
    std::function<void(const TLLODVSearch &AFilter, IPointPersister *APersister, const TOnInsertAllPoints &AInsert)>;

// The 1D model search filter.
class TfrmThemesLLODVSearchFrameView : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmThemesLLODVSearchFrameView(QWidget *AParent = nullptr);
    void Initialize();
    bool GetValues(TLLODVSearch &AFilter) const;

    QRadioButton *rbValueBelow = nullptr, *rbValueAbove = nullptr;
    QDoubleSpinBox *seValueBelow = nullptr, *seValueAbove = nullptr;
    QCheckBox *chkMinThick = nullptr, *chkMaxThick = nullptr;
    QDoubleSpinBox *seMinThick = nullptr, *seMaxThick = nullptr;
    QCheckBox *chkUsePrev = nullptr;
    QRadioButton *rbPrevValueBelow = nullptr, *rbPrevValueAbove = nullptr;
    QDoubleSpinBox *sePrevValueBelow = nullptr, *sePrevValueAbove = nullptr;
    QCheckBox *chkPrevMinThick = nullptr, *chkPrevMaxThick = nullptr;
    QDoubleSpinBox *sePrevMinThick = nullptr, *sePrevMaxThick = nullptr;
    QRadioButton *rbBottomUp = nullptr, *rbTopDown = nullptr;

private:
    void UpdateEnabled();
};

// The single lithology search filter.
class TfrmThemesLLWellSearchFrameView : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmThemesLLWellSearchFrameView(QWidget *AParent = nullptr);
    void Initialize(const TqmSymbols *ASymbols);
    bool GetValues(TLLWellSearch &AFilter) const;

    QComboBox *cbSymbol = nullptr;
    QCheckBox *chkMinThick = nullptr, *chkMaxThick = nullptr;
    QDoubleSpinBox *seMinThick = nullptr, *seMaxThick = nullptr;
    QCheckBox *chkUsePrev = nullptr;
    QComboBox *cbPrevSymbol = nullptr;
    QCheckBox *chkPrevMinThick = nullptr, *chkPrevMaxThick = nullptr;
    QDoubleSpinBox *sePrevMinThick = nullptr, *sePrevMaxThick = nullptr;
    QRadioButton *rbBottomUp = nullptr, *rbTopDown = nullptr;

private:
    void UpdateEnabled();
    QStringList FCodes;
};

class TfrmThemesLLWizardView : public QDialog, public IThemeListeningView
{
    Q_OBJECT
public:
    // AOnGetCSVPersister given: the main window's variant; else the point editor's with AOnInsertAllPoints.
    TfrmThemesLLWizardView(QWidget *AOwner, const QStringList &AODVModels, const QStringList &AWells,
                           const QStringList &AGroupList, TLLGetCSVPersister AOnGetCSVPersister,
                           TLLWellThemeExeCallBack AOnExecuteWellThemeCalculation,
                           TLLODVThemeExeCallBack AOnExecutODVThemeCalculation,
                           std::function<void()> AOnCancelThemeCalculation, TOnInsertAllPoints AOnInsertAllPoints);
    ~TfrmThemesLLWizardView() override;

    QUuid ViewID() const override { return FID; }
    void CalculationComplete(bool Value) override { OnThemeCalculationComplete(Value); }
    // Takes no action.
    void OnThemeCalculationComplete(bool ASuccess) { Q_UNUSED(ASuccess); }
    // Runs the search (Finish).
    void RunSearch();

    TekWizardControl *Wizard = nullptr;
    QRadioButton *rbWells = nullptr, *rbODVs = nullptr, *rbWellGroup = nullptr;
    QListWidget *lbObject = nullptr;
    TfrmThemesLLODVSearchFrameView *frmODVSearch = nullptr;
    TfrmThemesLLWellSearchFrameView *frmWellSearch = nullptr;
    QRadioButton *rbGroupBottomUp = nullptr, *rbGroupTopDown = nullptr;
    QCheckBox *chkGroupMin = nullptr, *chkGroupMax = nullptr;
    QDoubleSpinBox *seGroupMin = nullptr, *seGroupMax = nullptr;
    TFrameSelectOrderedList *frmGroupLiths = nullptr;
    QRadioButton *rbTopLayer = nullptr, *rbMidLayer = nullptr, *rbBottomLayer = nullptr;
    TfrmThemesPointOutputFrameView *frmOutput = nullptr;
    TFrame2 *frmNewObject = nullptr;

    int PageODVSearch = -1, PageWellSearch = -1, PageWellGroups = -1, PageOutput = -1, PageFinish = -1;

private:
    QUuid FID;
    QStringList FODVModels, FWells, FGroups;
    std::unique_ptr<TqmSymbols> FSymbols;
    TLLWellThemeExeCallBack FOnExecuteWellThemeCalculation;
    TLLODVThemeExeCallBack FOnExecuteODVThemeCalculation;
    std::function<void()> FOnCancelThemeCalculation;
    TLLGetCSVPersister FOnGetCSVPersister;
    TOnInsertAllPoints FOnInsertAllPoints;
};
