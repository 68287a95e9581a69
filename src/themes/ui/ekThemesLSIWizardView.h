#pragma once
// The modeless "Smart Interpretation Wizard" (the 1D models, calculation
// mode, input grids, output filters and profiles of a run, and its progress)
// and the modal form that deletes or accepts the points of one origin under
// a profile and region constraint.
#include "ekThemeControllers.h"
#include "ekThemesLSIModel.h"

#include <QDialog>
#include <QStringList>
#include <QUuid>

#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TFrameSelectOrderedList;
class TfrmThemesDeletePointsFrameView;
class TfrmThemesInputModelsFrameView;
class TekWizardControl;

class TfrmThemesLSIWizardViewPython : public QDialog, public IThemeListeningView
{
    Q_OBJECT
public:
    TfrmThemesLSIWizardViewPython(QWidget *AOwner, const std::vector<int> &ANoClusters, const QStringList &AODVModels,
                                  const QStringList &AXYZPoints, const QStringList &AProfileList,
                                  const QStringList &ARegionList, const QStringList &AGridList,
                                  TOnDeleteLSIPoints AOnDeleteLSIPoints, TOnInsertAllPoints AOnInsertAllPoints,
                                  TOnLSIExecuteSITheme AOnExeduteSITheme, TOnCloseView AOnCloseView);
    ~TfrmThemesLSIWizardViewPython() override;

    QUuid ViewID() const override { return FID; }
    void CalculationComplete(bool Value) override { OnThemeCalculationComplete(Value); }
    void CalculationProgress(const QString &Value) override { OnThemeCalculationProgress(Value); }
    void OnThemeCalculationComplete(bool ASuccess);
    void OnThemeCalculationProgress(const QString &AValue);

    // Shows the wizard (again) with the stored settings.
    void ShowWizard();
    // What "&Execute SI" hands to the run.
    TLSIRunParams CollectParams() const;
    // "&Execute SI".
    void ExecuteSI();
    // The cancel hook of a running calculation (the stop button).
    void SetOnCancelRun(std::function<void()> AOnCancel) { FOnCancelRun = std::move(AOnCancel); }
    void SetRunning(bool AValue);
    // Released at once, or after the run that is going on.
    void DisposeWhenIdle();
    QStringList ProgressLines() const;

    TekWizardControl *Wizard = nullptr;
    QPlainTextEdit *mmWelcome = nullptr;
    QRadioButton *rbElevationCalcMode = nullptr, *rbDepthCalcMode = nullptr;
    TfrmThemesInputModelsFrameView *frmInputModels = nullptr;
    QComboBox *cbbModels = nullptr;
    QDoubleSpinBox *seMaxPointModelDist = nullptr;
    QCheckBox *chkClusters = nullptr;
    QComboBox *cbbCluster = nullptr;
    TFrameSelectOrderedList *frmSelectGrids = nullptr;
    QSpinBox *sedOutputEvery = nullptr;
    QCheckBox *chkUpperGrid = nullptr, *chkLowerGrid = nullptr;
    QComboBox *cbbUpperGrid = nullptr, *cbbLowerGrid = nullptr;
    QCheckBox *chkUseProfiles = nullptr;
    QPushButton *bClearAndUpdate = nullptr;
    TFrameSelectOrderedList *frmSelectProfiles = nullptr;
    QListWidget *lstProgress = nullptr;
    QPushButton *bCleanProgress = nullptr;
    QCheckBox *chkAutoCleanProgress = nullptr;
    QPushButton *bDeleteAllSIPoints = nullptr;
    QPushButton *bStopRun = nullptr;

protected:
    void closeEvent(QCloseEvent *AEvent) override;

private:
    void FillClusters();
    void UpdateEnabled();
    void LoadRegistry();
    void SaveRegistry();
    void FillProfiles(const QStringList &AProfiles);

    QUuid FID;
    QString FInputPoints;
    std::vector<int> FNoClusters;
    QStringList FClusterGUIDs;
    TOnLSIExecuteSITheme FOnExecuteSITheme;
    TOnInsertAllPoints FOnInsertAllPoints;
    TOnDeleteLSIPoints FOnDeleteLSIPoints;
    TOnCloseView FOnCloseView;
    std::function<void()> FOnCancelRun;
    bool FClosing = false;
    bool FRunning = false;
    bool FDisposeAfterRun = false;
};

class TfrmThemesLSIDeletePoints : public QDialog
{
    Q_OBJECT
public:
    TfrmThemesLSIDeletePoints(QWidget *AOwner, TThemeOrigin AOriginType, const QStringList &AProfileList,
                              const QStringList &ARegionList, const QString &AInputPoints,
                              TOnDeleteLSIPoints AOnDeleteLSIPoints, TOnAccept AOnAccept);
    ~TfrmThemesLSIDeletePoints() override;
    // The execute button.
    void Execute();

    TfrmThemesDeletePointsFrameView *frmConstraints = nullptr;
    QPushButton *bExecute = nullptr;
    QPushButton *bClose = nullptr;

private:
    TThemeOrigin FOriginType;
    TOnDeleteLSIPoints FOnDeleteLSIPoints;
    TOnAccept FOnAccept;
};
