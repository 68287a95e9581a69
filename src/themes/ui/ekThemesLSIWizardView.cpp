/*
 * Builds a non-modal wizard that runs the smart interpretation as often as the user likes, and a
 * small dialog that deletes or accepts points. ShowWizard loads the saved settings, and ExecuteSI
 * collects the parameters, saves the settings, deletes earlier points and calls the calculation,
 * which reports back into the progress list. FRunning and the enabled state of the stop button
 * mark a run in progress. Closing and disposal both depend on them, so that the wizard is not
 * destroyed under a running calculation. The second dialog passes its constraints to whichever
 * callbacks it was given.
 */
#include "ekThemesLSIWizardView.h"
#include "qmHelp.h"

#include "ekFrameSelectOrderedList.h"
#include "ekThemeFacade.h"
#include "ekThemesWizardFrames.h"
#include "kvKalvoraSettings.h"
#include "kvWaitCursor.h"
#include "kvWizardControl.h"
#include "qmRegistry.h"
#include "kvKalvoraGlobal.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Pairs every name with a null object, so Names and Objects have equal lengths. Three names give
// three null entries, and an empty list gives two empty ones.
TOrderedItems LSIWizardItems(const QStringList &ANames)
{
    TOrderedItems items;
    items.Names = ANames;
    items.Objects.assign(size_t(ANames.size()), nullptr);
    return items;
}

// Missing project settings count as having no terrain model. The depth mode depends on this
// answer, both when the wizard is built and when it is shown.
bool LSIWizardHasTerrain()
{
    TekKalvoraSettings *s = ProjectSettings();
    return s && !s->TerrainModelName().isEmpty();
}

} // namespace

TfrmThemesLSIWizardViewPython::TfrmThemesLSIWizardViewPython(
    QWidget *AOwner, const std::vector<int> &ANoClusters, const QStringList &AODVModels, const QStringList &AXYZPoints,
    const QStringList &AProfileList, const QStringList &ARegionList, const QStringList &AGridList,
    TOnDeleteLSIPoints AOnDeleteLSIPoints, TOnInsertAllPoints AOnInsertAllPoints,
    TOnLSIExecuteSITheme AOnExeduteSITheme, TOnCloseView AOnCloseView)
    : QDialog(AOwner),
      FID(QUuid::createUuid()),
      FNoClusters(ANoClusters),
      FOnExecuteSITheme(std::move(AOnExeduteSITheme)),
      FOnInsertAllPoints(std::move(AOnInsertAllPoints)),
      FOnDeleteLSIPoints(std::move(AOnDeleteLSIPoints)),
      FOnCloseView(std::move(AOnCloseView))
{
    Q_UNUSED(ARegionList);
    setObjectName(QStringLiteral("frmThemesLSIWizardViewPython"));
    setWindowTitle(QStringLiteral("Smart Interpretation Wizard"));
    // The rest of the program stays usable while the wizard is open, which is why closing and
    // disposal have to cope with a calculation that is still going on.
    setModal(false);
    auto *root = new QVBoxLayout(this);
    SetHelpContext(this, 20036);
    Wizard = new TekWizardControl(this);
    Wizard->SetJumpButtonsVisible(true);
    Wizard->SetHelpButtonVisible(true);
    root->addWidget(Wizard);

    // Welcome
    auto *welcome = new QWidget;
    auto *wl = new QVBoxLayout(welcome);
    mmWelcome = new QPlainTextEdit;
    mmWelcome->setReadOnly(true);
    wl->addWidget(mmWelcome);
    Wizard->AddPage(welcome, QStringLiteral("Welcome"),
                    QStringLiteral("The Smart Interpretation Wizard calculates new interpretation points from 1D "
                                   "geophysical models and existing interpretation points."));

    // Calculation Type
    auto *calc = new QWidget;
    auto *cl = new QVBoxLayout(calc);
    auto *mode = new QGroupBox(QStringLiteral("Vertical Values Mode"));
    auto *ml = new QVBoxLayout(mode);
    rbElevationCalcMode = new QRadioButton(QStringLiteral("Elevations"));
    rbElevationCalcMode->setObjectName(QStringLiteral("rbElevationCalcMode"));
    rbDepthCalcMode = new QRadioButton(QStringLiteral("Depths (Terrain Model is Used to Calculate Point Depths)"));
    rbDepthCalcMode->setObjectName(QStringLiteral("rbDepthCalcMode"));
    ml->addWidget(rbElevationCalcMode);
    ml->addWidget(rbDepthCalcMode);
    cl->addWidget(mode);
    frmInputModels = new TfrmThemesInputModelsFrameView;
    frmInputModels->setObjectName(QStringLiteral("frmInputModels"));
    frmInputModels->SetCaptions(QStringLiteral("Calculation Type"), QStringLiteral("Advanced w. Relative Uncertainty "),
                                QStringLiteral("Smooth (Standard)"));
    cl->addWidget(frmInputModels);
    cl->addStretch(1);
    Wizard->AddPage(calc, QStringLiteral("Calculation Type"),
                    QStringLiteral("Select calculation mode dependent on if relative uncertainties are to be fixed or "
                                   "calculated. If calculated they can be used as a filter. "));

    // Model Parameters
    auto *params = new QWidget;
    auto *pf = new QFormLayout(params);
    cbbModels = new QComboBox;
    cbbModels->setObjectName(QStringLiteral("cbbModels"));
    pf->addRow(QStringLiteral("Models:"), cbbModels);
    seMaxPointModelDist = new QDoubleSpinBox;
    seMaxPointModelDist->setObjectName(QStringLiteral("seMaxPointModelDist"));
    // The range has to be widened from the default maximum of 99.99, or the stored default
    // distance of 250 would be cut when LoadRegistry sets it.
    seMaxPointModelDist->setRange(0, 1e9);
    seMaxPointModelDist->setDecimals(1);
    pf->addRow(QStringLiteral("Search Radius (Max Distance from Input Point to Nearest Model) "), seMaxPointModelDist);
    chkClusters = new QCheckBox(QStringLiteral("Run Clusters Separately"));
    chkClusters->setObjectName(QStringLiteral("chkClusters"));
    cbbCluster = new QComboBox;
    cbbCluster->setObjectName(QStringLiteral("cbbCluster"));
    pf->addRow(chkClusters, cbbCluster);
    Wizard->AddPage(params, QStringLiteral("Model Parameters"),
                    QStringLiteral("Select models and optionally run each cluster separate. "));

    // Input Grids
    frmSelectGrids = new TFrameSelectOrderedList;
    frmSelectGrids->setObjectName(QStringLiteral("frmSelectGrids"));
    Wizard->AddPage(frmSelectGrids, QStringLiteral("Input Grids"),
                    QStringLiteral("Add extra values in the smart interpretation calculation. Extract the value at "
                                   "the model position from the selected grids."));

    // Output Points
    auto *output = new QWidget;
    auto *ol = new QVBoxLayout(output);
    auto *every = new QHBoxLayout;
    every->addWidget(new QLabel(QStringLiteral("Output Point for Every")));
    sedOutputEvery = new QSpinBox;
    sedOutputEvery->setObjectName(QStringLiteral("sedOutputEvery"));
    // The lower bound of 1 means a point for every model; 10 asks for one at every tenth.
    sedOutputEvery->setRange(1, 1000000);
    every->addWidget(sedOutputEvery);
    every->addWidget(new QLabel(QStringLiteral("Model")));
    every->addStretch(1);
    ol->addLayout(every);
    auto *limits = new QFormLayout;
    chkUpperGrid = new QCheckBox(QStringLiteral("Skip Output Above Grid:"));
    chkUpperGrid->setObjectName(QStringLiteral("chkUpperGrid"));
    cbbUpperGrid = new QComboBox;
    cbbUpperGrid->setObjectName(QStringLiteral("cbbUpperGrid"));
    chkLowerGrid = new QCheckBox(QStringLiteral("Skip Output Below Grid:"));
    chkLowerGrid->setObjectName(QStringLiteral("chkLowerGrid"));
    cbbLowerGrid = new QComboBox;
    cbbLowerGrid->setObjectName(QStringLiteral("cbbLowerGrid"));
    limits->addRow(chkUpperGrid, cbbUpperGrid);
    limits->addRow(chkLowerGrid, cbbLowerGrid);
    ol->addLayout(limits);
    ol->addStretch(1);
    Wizard->AddPage(output, QStringLiteral("Output Points"),
                    QStringLiteral("Limit the number of output points, by keeping only every x point, e.g. a point "
                                   "for every 10'th model. Filter the output points, at keep only those above/below a "
                                   "surface."));

    // Profiles
    auto *profiles = new QWidget;
    auto *prl = new QVBoxLayout(profiles);
    auto *prTop = new QHBoxLayout;
    chkUseProfiles = new QCheckBox(QStringLiteral("Run on Selected Profiles"));
    chkUseProfiles->setObjectName(QStringLiteral("chkUseProfiles"));
    bClearAndUpdate = new QPushButton(QStringLiteral("Clear and Update"));
    bClearAndUpdate->setObjectName(QStringLiteral("bClearAndUpdate"));
    prTop->addWidget(chkUseProfiles);
    prTop->addWidget(bClearAndUpdate);
    prTop->addStretch(1);
    prl->addLayout(prTop);
    frmSelectProfiles = new TFrameSelectOrderedList;
    frmSelectProfiles->setObjectName(QStringLiteral("frmSelectProfiles"));
    prl->addWidget(frmSelectProfiles);
    Wizard->AddPage(profiles, QStringLiteral("Profiles"),
                    QStringLiteral("Run calculation only using points shown on the selected profiles. If not used, "
                                   "all points within scene extent are used."));

    // Progress
    auto *progress = new QWidget;
    auto *pgl = new QVBoxLayout(progress);
    pgl->addWidget(new QLabel(QStringLiteral("Calculation Progress")));
    lstProgress = new QListWidget;
    lstProgress->setObjectName(QStringLiteral("lstProgress"));
    pgl->addWidget(lstProgress);
    auto *pgButtons = new QHBoxLayout;
    bCleanProgress = new QPushButton(QStringLiteral("Clean Progress"));
    bCleanProgress->setObjectName(QStringLiteral("bCleanProgress"));
    chkAutoCleanProgress = new QCheckBox(QStringLiteral("Clean on Execute"));
    chkAutoCleanProgress->setObjectName(QStringLiteral("chkAutoCleanProgress"));
    bStopRun = new QPushButton(QStringLiteral("Stop Calculation"));
    bStopRun->setObjectName(QStringLiteral("bStopRun"));
    // Enabled only between the two SetRunning calls of a run. closeEvent reads this state to find
    // out whether a calculation is going on, so it must not be changed for other reasons.
    bStopRun->setEnabled(false);
    pgButtons->addWidget(bCleanProgress);
    pgButtons->addWidget(chkAutoCleanProgress);
    pgButtons->addStretch(1);
    pgButtons->addWidget(bStopRun);
    pgl->addLayout(pgButtons);
    Wizard->AddPage(progress, QStringLiteral("Progress"), QStringLiteral("Calculation progress"));

    bDeleteAllSIPoints = new QPushButton(QStringLiteral("Delete All SI Points"));
    bDeleteAllSIPoints->setObjectName(QStringLiteral("bDeleteAllSIPoints"));
    Wizard->ExtraButtonArea()->addWidget(bDeleteAllSIPoints);
    // The wizard's Finish button serves as the execute button and does not close the window, so
    // several runs can follow each other. Cancel only closes.
    Wizard->FinishButton()->setText(QStringLiteral("&Execute SI"));
    Wizard->CancelButton()->setText(QStringLiteral("Close"));

    // Set-up.
    cbbModels->addItems(AODVModels);
    cbbModels->setCurrentIndex(AODVModels.isEmpty() ? -1 : 0);
    FillClusters();
    // Depths need a terrain model, so without one the elevation mode is forced. With one, neither
    // button is ticked until LoadRegistry picks a mode.
    if (!LSIWizardHasTerrain()) {
        rbElevationCalcMode->setChecked(true);
        rbDepthCalcMode->setEnabled(false);
    }
    // Only the first point set of the list is used, and CollectParams passes it on as the input
    // points. An empty list gives an empty name.
    FInputPoints = AXYZPoints.value(0);
    if (!AGridList.isEmpty()) {
        for (QComboBox *c : {cbbUpperGrid, cbbLowerGrid}) {
            c->addItems(AGridList);
            c->setCurrentIndex(0);
        }
    } else {
        // Without grids the two limits cannot be used. UpdateEnabled and CollectParams both test
        // isEnabled as well as the tick, so a box that is ticked but disabled still counts as off.
        chkUpperGrid->setEnabled(false);
        chkLowerGrid->setEnabled(false);
    }
    const TOrderedItems grids = LSIWizardItems(AGridList);
    frmSelectGrids->Initialize(&grids, 0, nullptr, false, true);
    FillProfiles(AProfileList);
    mmWelcome->clear();
    for (const char *line :
         {"This wizards makes it easy to calculate new smart interpretation points", "",
          "Extra information used in the calculation can be added in grids.", "", "There are two calculation mode: ",
          "With or without calculation of relative uncertainties", " on the elevation of the calculated points.",
          "Finally the calculated points are added directly into the database with the interpretation points"})
        mmWelcome->appendPlainText(QString::fromLatin1(line));

    connect(cbbModels, &QComboBox::currentIndexChanged, this, [this] { FillClusters(); });
    for (QCheckBox *c : {chkClusters, chkUpperGrid, chkLowerGrid, chkUseProfiles})
        connect(c, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
    // Reads the profile names afresh when clicked, so profiles added since the wizard was built
    // can be selected.
    connect(bClearAndUpdate, &QPushButton::clicked, this, [this] {
        TObjectList list;
        TObjHandlingUtils::FillProfileList(list);
        FillProfiles(list.Names);
    });
    connect(bCleanProgress, &QPushButton::clicked, lstProgress, &QListWidget::clear);
    // Makes the same call as a run without selected profiles: empty profile and region names, for
    // points of the 1D model origin.
    connect(bDeleteAllSIPoints, &QPushButton::clicked, this, [this] {
        if (FOnDeleteLSIPoints)
            FOnDeleteLSIPoints(TThemeOrigin::porLSIODVModels, QString(), QString(), true);
    });
    // The callback is not a constructor argument, so it is tested at the time of the click and may
    // be set after the wizard has been built.
    connect(bStopRun, &QPushButton::clicked, this, [this] {
        if (FOnCancelRun)
            FOnCancelRun();
    });
    connect(Wizard, &TekWizardControl::FinishClicked, this, [this] { ExecuteSI(); });
    // Goes through close() and so through closeEvent, where the running check, the saving of
    // settings and the close callback are found.
    connect(Wizard, &TekWizardControl::CancelClicked, this, [this] { close(); });
    UpdateEnabled();
    Wizard->SetActivePage(0);
}

// Saves nothing; the settings are written by ExecuteSI and closeEvent.
TfrmThemesLSIWizardViewPython::~TfrmThemesLSIWizardViewPython() = default;

void TfrmThemesLSIWizardViewPython::FillProfiles(const QStringList &AProfiles)
{
    const TOrderedItems items = LSIWizardItems(AProfiles);
    frmSelectProfiles->Initialize(&items, 0, nullptr, false, true);
    UpdateEnabled();
}

// Runs at set-up and whenever another model object is chosen. The names shown and FClusterGUIDs
// are filled by the same call and matched by row, so the combo box must not be sorted or filtered
// separately. With no clusters the index is -1 and the cluster controls are disabled.
void TfrmThemesLSIWizardViewPython::FillClusters()
{
    QStringList names;
    TObjHandlingUtils::FillClusterList(cbbModels->currentText(), names, FClusterGUIDs);
    cbbCluster->clear();
    cbbCluster->addItems(names);
    cbbCluster->setCurrentIndex(names.isEmpty() ? -1 : 0);
    UpdateEnabled();
}

void TfrmThemesLSIWizardViewPython::UpdateEnabled()
{
    // Has to come first, because the next line reads the enabled state set here. A tick left over
    // from a model with clusters then has no effect on one without.
    chkClusters->setEnabled(cbbCluster->count() > 0);
    cbbCluster->setEnabled(chkClusters->isEnabled() && chkClusters->isChecked());
    cbbUpperGrid->setEnabled(chkUpperGrid->isEnabled() && chkUpperGrid->isChecked());
    cbbLowerGrid->setEnabled(chkLowerGrid->isEnabled() && chkLowerGrid->isChecked());
    frmSelectProfiles->SetFrameEnabled(chkUseProfiles->isChecked());
    bClearAndUpdate->setEnabled(chkUseProfiles->isChecked());
}

// Without a registry the controls keep the values they have. Otherwise entries not yet stored fall
// back to a distance of 250, a point for every model, depth mode and a limit of 50. ShowWizard
// must check the terrain afterwards, since this may tick the depth mode again.
void TfrmThemesLSIWizardViewPython::LoadRegistry()
{
    TqmRegistry *reg = ProgramRegistry();
    if (!reg)
        return;
    reg->GetValue(this);
    seMaxPointModelDist->setValue(reg->GetValue(this, QStringLiteral("MaxPointModelDist"), 250));
    sedOutputEvery->setValue(reg->GetValue(this, QStringLiteral("OutputEvery"), 1));
    const bool depth = reg->GetValue(this, QStringLiteral("DepthCalcMode"), true);
    (depth ? rbDepthCalcMode : rbElevationCalcMode)->setChecked(true);
    frmInputModels->SetRegValues(reg->GetValue(this, QStringLiteral("IsSTDCalcMode"), false),
                                 reg->GetValue(this, QStringLiteral("UseSTDValueFilter"), false),
                                 reg->GetValue(this, QStringLiteral("STDValueFilter"), 50.0));
}

void TfrmThemesLSIWizardViewPython::SaveRegistry()
{
    TqmRegistry *reg = ProgramRegistry();
    if (!reg)
        return;
    reg->SetValue(this);
    // The distance is stored as a whole number with its decimals cut off, so 250.7 comes back as
    // 250 the next time.
    reg->SetValue(this, QStringLiteral("MaxPointModelDist"), int(std::trunc(seMaxPointModelDist->value())));
    reg->SetValue(this, QStringLiteral("OutputEvery"), sedOutputEvery->value());
    reg->SetValue(this, QStringLiteral("DepthCalcMode"), rbDepthCalcMode->isChecked());
    // GetRegValues fills these three in place. The start values repeat the defaults used in
    // LoadRegistry.
    bool calc = false, use = false;
    double limit = 50;
    frmInputModels->GetRegValues(calc, use, limit);
    reg->SetValue(this, QStringLiteral("IsSTDCalcMode"), calc);
    reg->SetValue(this, QStringLiteral("STDValueFilter"), limit);
    reg->SetValue(this, QStringLiteral("UseSTDValueFilter"), use);
}

// Settings are loaded first and the terrain test follows, so a saved depth mode cannot win in a
// project without a terrain model. Raising and activating also brings forward a wizard that is
// already open behind other windows.
void TfrmThemesLSIWizardViewPython::ShowWizard()
{
    Wizard->SetRouteMapClickable(true);
    Wizard->RouteMap()->setEnabled(true);
    LoadRegistry();
    if (!LSIWizardHasTerrain()) {
        rbElevationCalcMode->setChecked(true);
        rbDepthCalcMode->setEnabled(false);
    }
    show();
    raise();
    activateWindow();
}

// Takes a snapshot of the controls and changes nothing. Options that are off leave their field
// empty or at its default, so the calculation does not have to know about the check boxes.
TLSIRunParams TfrmThemesLSIWizardViewPython::CollectParams() const
{
    TLSIRunParams p;
    p.AClusters = -1;
    p.AStackDataKey = cbbModels->currentText();
    p.ASTDCalcMode = frmInputModels->IsSTDCalcMode();
    p.AZSTDLimit = frmInputModels->STDValueFilter();
    // The index is the row in FClusterGUIDs. If the option is off or nothing is selected,
    // AClusterGUID keeps its default.
    if (chkClusters->isEnabled() && chkClusters->isChecked() && cbbCluster->currentIndex() >= 0)
        p.AClusterGUID = QUuid::fromString(FClusterGUIDs.value(cbbCluster->currentIndex()));
    p.ACalcModeDepth = rbDepthCalcMode->isChecked();
    p.AMaxPointModelDist = seMaxPointModelDist->value();
    p.AOutputEvery = std::max(1, sedOutputEvery->value());
    // The grid name is passed only when the limit is both available and ticked. The combo box
    // always has a current entry when grids exist, so its text alone does not tell whether the
    // limit is wanted.
    p.AUpperGridDataKey =
        chkUpperGrid->isEnabled() && chkUpperGrid->isChecked() ? cbbUpperGrid->currentText() : QString();
    p.ALowerGridDataKey =
        chkLowerGrid->isEnabled() && chkLowerGrid->isChecked() ? cbbLowerGrid->currentText() : QString();
    p.AAttributeGridList = frmSelectGrids->OutputItems();
    if (chkUseProfiles->isChecked())
        p.AProfileDataKeyList = frmSelectProfiles->OutputItems();
    p.APointDataKey = FInputPoints;
    return p;
}

// The order of steps matters: check, save, clear the list, delete old points, calculate. With no
// model object selected it reports a failure and returns before anything has been saved or
// deleted.
void TfrmThemesLSIWizardViewPython::ExecuteSI()
{
    TLSIRunParams p = CollectParams();
    if (p.AStackDataKey.isEmpty()) {
        OnThemeCalculationProgress(QStringLiteral("Select a 1D model object whose models have equal layer counts."));
        OnThemeCalculationComplete(false);
        return;
    }
    SaveRegistry();
    // Done before the first progress line is added, or that line would be wiped as well.
    if (chkAutoCleanProgress->isChecked())
        lstProgress->clear();
    kv::TWaitCursor wait;
    // Deletion comes before the calculation because both concern points of the same kind; done
    // afterwards, it could take the new points along.
    if (FOnDeleteLSIPoints) {
        // An empty list means the whole scene. That covers an unticked profile option as well as a
        // ticked one with no profile chosen.
        if (p.AProfileDataKeyList.isEmpty()) {
            FOnDeleteLSIPoints(TThemeOrigin::porLSIODVModels, QString(), QString(), true);
            OnThemeCalculationProgress(QStringLiteral("1/5: Delete smart interpretation points in scene extent"));
        } else {
            // One call per profile, so three selected profiles lead to three deletions followed by
            // a single progress line.
            for (const QString &profile : p.AProfileDataKeyList)
                FOnDeleteLSIPoints(TThemeOrigin::porLSIODVModels, profile, QString(), true);
            OnThemeCalculationProgress(QStringLiteral("1/5: Delete smart interpretation points on selected profiles"));
        }
    }
    if (FOnExecuteSITheme) {
        SetRunning(true);
        // The call goes through a local copy, which stays alive until it returns even if the
        // member is replaced or cleared in the meantime.
        const TOnLSIExecuteSITheme execute = FOnExecuteSITheme;
        execute(p, FOnInsertAllPoints);
        // Must follow the call directly, as it unlocks the buttons and lets the window be closed
        // again. The disposal check comes after it; deleteLater only queues the deletion, so this
        // object is still valid while the function returns.
        SetRunning(false);
        // Closed while the calculator ran (its editor closed): released now.
        if (FDisposeAfterRun)
            deleteLater();
    }
}

// The way to get rid of a wizard that may be busy. Deleting it during a run would pull the members
// away from ExecuteSI, which is still on the call stack, so the wish is only noted and carried out
// there.
void TfrmThemesLSIWizardViewPython::DisposeWhenIdle()
{
    if (FRunning)
        FDisposeAfterRun = true;
    else
        deleteLater();
}

// Locks the controls that could start a second run, close the wizard or delete points under the
// calculation, and unlocks the stop button. When the run ends, the wizard is also asked to refresh
// its own state after the buttons have been enabled directly.
void TfrmThemesLSIWizardViewPython::SetRunning(bool AValue)
{
    FRunning = AValue;
    bStopRun->setEnabled(AValue);
    Wizard->FinishButton()->setEnabled(!AValue);
    Wizard->CancelButton()->setEnabled(!AValue);
    bDeleteAllSIPoints->setEnabled(!AValue);
    if (!AValue)
        Wizard->UpdateState();
}

// Returns a copy of the list from top to bottom, including result lines and dashed separators.
QStringList TfrmThemesLSIWizardViewPython::ProgressLines() const
{
    QStringList lines;
    for (int i = 0; i < lstProgress->count(); ++i)
        lines << lstProgress->item(i)->text();
    return lines;
}

void TfrmThemesLSIWizardViewPython::OnThemeCalculationProgress(const QString &AValue)
{
    lstProgress->addItem(AValue);
    lstProgress->scrollToBottom();
    // Paints at once. The calculation is called directly from ExecuteSI, so an ordinary update
    // request would wait until control returns to the event loop.
    lstProgress->repaint();
}

// Adds the result and a line of 36 dashes, which keeps successive runs apart when the list is not
// cleared on execute.
void TfrmThemesLSIWizardViewPython::OnThemeCalculationComplete(bool ASuccess)
{
    lstProgress->addItem(ASuccess ? QStringLiteral("Calculation Successful") : QStringLiteral("Calculation Failed"));
    lstProgress->addItem(QString(36, QLatin1Char('-')));
    lstProgress->scrollToBottom();
}

void TfrmThemesLSIWizardViewPython::closeEvent(QCloseEvent *AEvent)
{
    if (bStopRun->isEnabled()) {
        // A run is going on: it is stopped first, the wizard stays.
        if (FOnCancelRun)
            FOnCancelRun();
        // The event is refused, so the window stays open while the calculation winds down. The
        // user has to close it again afterwards.
        AEvent->ignore();
        return;
    }
    QDialog::closeEvent(AEvent);
    // Saving and the close callback happen once per wizard, even if another close event arrives
    // while the first is being handled. FClosing is not set back here, so the flag also holds
    // after the wizard has been hidden.
    if (FClosing)
        return;
    FClosing = true;
    SaveRegistry();
    hide();
    // The controller drops the wizard and frees it after this handler.
    if (FOnCloseView)
        FOnCloseView();
}

// ---------------------------------------------------------------- delete or accept

TfrmThemesLSIDeletePoints::TfrmThemesLSIDeletePoints(QWidget *AOwner, TThemeOrigin AOriginType,
                                                     const QStringList &AProfileList, const QStringList &ARegionList,
                                                     const QString &AInputPoints, TOnDeleteLSIPoints AOnDeleteLSIPoints,
                                                     TOnAccept AOnAccept)
    : QDialog(AOwner),
      FOriginType(AOriginType),
      FOnDeleteLSIPoints(std::move(AOnDeleteLSIPoints)),
      FOnAccept(std::move(AOnAccept))
{
    setObjectName(QStringLiteral("frmThemesLSIDeletePoints"));
    auto *root = new QVBoxLayout(this);
    frmConstraints = new TfrmThemesDeletePointsFrameView;
    frmConstraints->InitControls(AProfileList, ARegionList, {});
    root->addWidget(frmConstraints);
    auto *buttons = new QHBoxLayout;
    bExecute = new QPushButton;
    bExecute->setObjectName(QStringLiteral("bExecute"));
    bClose = new QPushButton(QStringLiteral("Close"));
    bClose->setObjectName(QStringLiteral("bClose"));
    buttons->addStretch(1);
    buttons->addWidget(bExecute);
    buttons->addWidget(bClose);
    root->addLayout(buttons);
    QString caption, button;
    // The callbacks given decide the dialog's role: with a delete callback it deletes, otherwise
    // it accepts. The member is read because the parameter has been moved from.
    const bool del = bool(FOnDeleteLSIPoints);
    // For the two known origins the texts follow the role. Smart interpretation points without a
    // delete callback give the title "Accept SI Points: " followed by the point set's name. Any
    // other origin gets the delete texts whatever the role, and its own help page.
    switch (AOriginType) {
    case TThemeOrigin::porLSIODVModels:
        caption = del ? QStringLiteral("Delete Unaccepted SI Points: ") : QStringLiteral("Accept SI Points: ");
        button = del ? QStringLiteral("Delete SI Points") : QStringLiteral("Accept SI Points");
        break;
    case TThemeOrigin::porWellWaterLevel:
        caption = del ? QStringLiteral("Delete Water Levels: ") : QStringLiteral("Accept Water Levels: ");
        button = del ? QStringLiteral("Delete Unaccepted Water Levels") : QStringLiteral("Accept Water Levels");
        break;
    default:
        caption = QStringLiteral("Delete All Points: ");
        button = QStringLiteral("Delete All Points");
        SetHelpContext(this, 20027);
        break;
    }
    setWindowTitle(caption + AInputPoints);
    bExecute->setText(button);
    // Executing does not close the dialog, so the user can go on with another profile or region.
    connect(bExecute, &QPushButton::clicked, this, [this] { Execute(); });
    connect(bClose, &QPushButton::clicked, this, &QDialog::reject);
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(this);
}

// Saves the dialog's settings however it was closed, while its controls still exist.
TfrmThemesLSIDeletePoints::~TfrmThemesLSIDeletePoints()
{
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(this);
}

// Reads the constraints once, so both callbacks would get the same values. They are tested
// separately; if both were set, deletion would run before acceptance. The accept callback gets the
// dialog's own origin followed by porManually.
void TfrmThemesLSIDeletePoints::Execute()
{
    const QString profile = frmConstraints->ProfileCons();
    const QString region = frmConstraints->RegionCons();
    const bool inside = frmConstraints->DeleteInsideRegion();
    if (FOnDeleteLSIPoints)
        FOnDeleteLSIPoints(FOriginType, profile, region, inside);
    if (FOnAccept)
        FOnAccept(profile, region, inside, FOriginType, TThemeOrigin::porManually);
}
