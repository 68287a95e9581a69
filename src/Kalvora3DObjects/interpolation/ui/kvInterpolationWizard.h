#pragma once
// "Interpolation Wizard": edits one interpolation job page by page on a
// private working copy and runs it on Finish. Reached only through the
// settings' ShowEditor / ShowEditorSettings (InstallInterpolationWizard puts
// it behind them). Cancel leaves the settings untouched; a run copies the
// working copy back afterwards, and so does OK in settings-only mode.
#include "kvGridGeometryFrame.h"
#include "kvInterpolation.h"
#include "qmTypes.h"

#include <QDialog>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QCustomPlot;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QTimer;
class TekKvInterpolator;
class TekKvObject;

class TfKalvoraInterpolationWizard : public QDialog
{
    Q_OBJECT
public:
    enum TPage {
        pgAlgorithm,
        pgSourceData,
        pgVariogram,
        pgRegion,
        pgSettings,
        pgSearch,
        pgGeometry,
        pgDestination,
        pgPartial,
        pgFinish,
        pgCount
    };

    explicit TfKalvoraInterpolationWizard(QWidget *AParent = nullptr);
    ~TfKalvoraInterpolationWizard() override;

    // Hands the settings over (before showing); AFinishIfPossible validates
    // and runs at once after the first activation (object mode).
    void SetSettings(TekKalvoraInterpolation &ASettings, bool AFinishIfPossible);
    TekKalvoraInterpolation *WorkingCopy() const { return FWork.get(); }

    int CurrentPage() const;
    bool PageEnabled(int APage) const;
    // Leaves the current page forwards / backwards as Next and Back do
    // (checks and page hooks included); false when the page stays.
    bool Next();
    void Back();
    // Jumps to APage through the route map.
    void GoToPage(int APage);
    // Validates and runs (or, in settings-only mode, copies back).
    void Finish();
    void StopClick();

    // ---- controls (named as on the pages) ----
    QListWidget *lbRoute;
    QLabel *lTitle, *lSubtitle;
    QStackedWidget *pages;
    QPushButton *bStop, *bBack, *bNext, *bFinish, *bCancel;
    // Algorithm
    QRadioButton *rb2DIDW, *rb2DKriging, *rb2DNN, *rb3DIDW, *rb3DKriging, *rb3DNN;
    QLabel *l2D, *l3D;
    // Source data
    QLineEdit *eSourceName;
    QPushButton *bGetData, *bStatistics, *bExport, *bApplyTransform;
    QPlainTextEdit *mStatistics;
    QGroupBox *gbTransform;
    QRadioButton *rbTransformNone, *rbTransformLog10, *rbTransformNScore;
    // Variogram
    QCustomPlot *chVariogram;
    QPushButton *bEditVariogram;
    // Region
    QCheckBox *cbUseRegions;
    QGroupBox *gbUseRegion, *gbRegionOrder;
    QListWidget *lbRegions, *lbConstraints;
    QRadioButton *rbRegionLimit, *rbRegionBlank, *rbRegionFixed;
    QDoubleSpinBox *seRegionValue;
    QPushButton *bAddRegion, *bMoveUp, *bMoveDown, *bDeleteRegion;
    // Settings
    QTabWidget *tcSettings;
    QDoubleSpinBox *seExponent, *seSmooth;
    QRadioButton *rbLimitNone, *rbLimitQuadrant, *rbLimitCount;
    QSpinBox *seQuadrantCount, *seMaxCount;
    QDoubleSpinBox *seTrimUpper, *seTrimLower;
    QRadioButton *rbSimpleKriging, *rbOrdinaryKriging;
    QSpinBox *seBlockX, *seBlockY, *seBlockZ, *seMinData, *seMaxData, *seMaxOctant;
    QCheckBox *cbVarianceGrid;
    // Search
    QGroupBox *gbSearchRadius, *gbSearchAngle;
    QDoubleSpinBox *seRadX, *seRadY, *seRadZ, *seAngle1, *seAngle2, *seAngle3;
    // Geometry
    TfrKalvoraGridGeometry *frGeometry;
    // The Z node count a 2D job keeps (2D grids show no Z, but 2D kriging
    // runs check the count).
    int FNodesZ2D = 1;
    // Destination
    QLabel *lFileName, *lObjectName, *lDatasetName, *lGroup;
    QLineEdit *eFileName, *eObjectName, *eDatasetName;
    QPushButton *bFileName;
    QCheckBox *cbAutoName;
    QComboBox *cbGroup, *cbReplace;
    QRadioButton *rbNew, *rbReplace;
    // Partial
    QRadioButton *rbPartial, *rbFull;
    // Finish
    QPlainTextEdit *mSummary;
    QProgressBar *pbProgress;
    QLineEdit *eStatus;

protected:
    void showEvent(QShowEvent *AEvent) override;
    void reject() override;

private:
    void BuildPages();
    QWidget *BuildAlgorithmPage();
    QWidget *BuildSourcePage();
    QWidget *BuildVariogramPage();
    QWidget *BuildRegionPage();
    QWidget *BuildSettingsPage();
    QWidget *BuildSearchPage();
    QWidget *BuildGeometryPage();
    QWidget *BuildDestinationPage();
    QWidget *BuildPartialPage();
    QWidget *BuildFinishPage();

    void InitControls();
    void ReadControls(TekKalvoraInterpolation &ASettings) const;
    TekInterpolationType ChosenType() const;
    bool ChosenIs2D() const { return static_cast<int>(ChosenType()) <= 2; }
    bool ChosenIsKriging() const;
    void AlgorithmClick();
    void EnableDisable();
    void SetPageEnabled(int APage, bool AEnabled);

    void ShowPage(int APage);
    // Runs the hooks of leaving FPage for APage; false keeps the page.
    bool LeavePage(int AFrom, int ATo);
    void EnterPage(int APage);

    void GetData(bool AShowDialog);
    void ApplyTransformClick();
    void ShowTransform();
    void DrawVariogram();
    void EditVariogramClick();

    void FillRegions();
    void ShowConstraints(int ASelect);
    void AddRegionClick();
    void MoveConstraint(int ADelta);
    void DeleteConstraintClick();

    void DestinationTexts();
    void RefillDestinationLists();
    void FileEditChanged();
    void FileButtonClick();
    void ForceExtension();

    bool PartialUpdatePossible() const;
    TqmExtent PartialExtent() const;
    bool MarginPointsNeeded() const;
    void FetchMargin();
    void EnterFinishPage();
    bool Validate();

    void LockNavigation(bool ALock);
    void RunProgress(TekKalvoraInterpolation *ASender);
    void RunStopped(TekKvInterpolator *ASender);
    void FastFinish();

    TekKvObject *SourceObjectNamed(bool A3D, const QString &AName) const;
    QString ReplaceFileName() const;

    TekKalvoraInterpolation *FSettings = nullptr;
    std::unique_ptr<TekKalvoraInterpolation> FWork;
    TekKvObject *FSourceObject = nullptr;
    IekKvInterpolation *FSource = nullptr;
    QString FPointDataInfo;
    TekInterpolationMode FMode = TekInterpolationMode::imObject;
    QString FCaption;
    bool FInitializing = false;
    // The object and dataset names as the wizard last filled them from the file.
    QString FFilledObjectName, FFilledDatasetName;
    bool FValidating = false;
    bool FFirstActivation = true;
    bool FFastMode = false;
    // The first points read fit the grid and the search (a job never run).
    bool FFitToData = false;
    bool FRunning = false;
    bool FOwnProgressBar = false;
    int FPage = pgAlgorithm;
    bool FPageEnabled[pgCount];
    QTimer *FFastTimer = nullptr;
};

// Lets TekKalvoraInterpolation::ShowEditor open this wizard.
void InstallInterpolationWizard();
