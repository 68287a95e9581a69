#pragma once
// The grid merge wizard ("Sim Wizard: Grid Merge Wizard") and its controller.
#include "kvGRIDMERGINGModel.h"
#include "kvSimInterfaces.h"

#include <QDialog>

class QComboBox;
class QListWidget;
class QPlainTextEdit;
class QRadioButton;
class TekWizardControl;
class TFrameGridDestination;
class TFrameGridSettings;
class TFrameSelectOrderedList;

class TfrmGRIDMERGINGWizardView : public QDialog
{
    Q_OBJECT
public:
    TfrmGRIDMERGINGWizardView(QWidget *AOwner, TOnExecuteGridMerge AOnExecuteCalculation,
                              TEmptyCallBack AOnCancelCalculation);
    ~TfrmGRIDMERGINGWizardView() override;
    const QString &ID() const { return FID; }
    void OnCalculationComplete(bool ASuccess);
    void OnSTDTextChanged(const QString &AText);
    TekWizardControl *Wizard() const { return FWizard; }
    TFrameGridSettings *GridSettings() const { return FGridSettings; }
    // The "Grids selection" page: the ordered list of the grids to merge.
    TFrameSelectOrderedList *SelectFrame() const { return FSelectFrame; }
    TGridMergeParameters Parameters() const;
    // The chosen grids: the selection page's list, then the proposed geometry;
    // false with fewer than two grids or discrete and continuous ones mixed.
    bool TakeSelection();

private:
    void ShowBoundaries();
    void StoreBoundary();
    void FillSummary();

    QString FID;
    TOnExecuteGridMerge FOnExecuteCalculation;
    TEmptyCallBack FOnCancelCalculation;
    std::vector<TekKvGrid3D *> FSelectedGrids;
    std::vector<TekKvFenceRegion *> FSelectedRegionInside, FSelectedRegionOutside;
    std::vector<TekKvSurface *> FSelectedSurfaceAbove, FSelectedSurfaceBelow;
    bool FShowing = false;
    TekWizardControl *FWizard;
    TFrameSelectOrderedList *FSelectFrame;
    QListWidget *lbGrids;
    QComboBox *cbInside, *cbOutside, *cbBelow, *cbAbove;
    TFrameGridSettings *FGridSettings;
    QRadioButton *rbRules[5];
    TFrameGridDestination *FDestination;
    QPlainTextEdit *mmFinish;
};

class TGRIDMERGINGController : public IGRIDMERGINGInterface
{
public:
    bool ShowWizardView(QObject *AOwner) override;
    TGRIDMERGINGModel *Model() { return &FModel; }
    TfrmGRIDMERGINGWizardView *WizardView() const { return FWizardView; }

private:
    void ConfirmAbort();
    TGRIDMERGINGModel FModel;
    TfrmGRIDMERGINGWizardView *FWizardView = nullptr;
};
