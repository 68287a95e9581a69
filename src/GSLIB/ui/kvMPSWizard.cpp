/*
 * Collects the input of a multiple points simulation in a seven page modal dialog and runs it
 * through a model owned by the controller. The pages hold the state: the grid page decides which
 * scene grids may serve as hard or soft data, the destination page builds the summary, and Finish
 * packs the widgets into one parameter record for the execute callback. The run happens inside the
 * dialog's own event loop, so output and waiting callbacks pump events to keep the pages painted
 * and Cancel usable. Completion returns through a listener keyed by the view's ID, which the
 * controller detaches before the view is destroyed.
 */
#include "kvMPSWizard.h"
#include "kvLog.h"

#include "kvErrors.h"
#include "kvFenceRegion.h"
#include "kvFormatSettings.h"
#include "kvGrid3D.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvSimFrames.h"
#include "kvSurface.h"
#include "kvUserQuestion.h"
#include "kvWizardControl.h"
#include "qmGrid.h"
#include "qmHelp.h"
#include "qmRegistry.h"
#include "qmSymbols.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Only the spin box values are stored under this key; the destination folder is stored through the
// dialog object itself. Reading and writing must use the same key and value names.
const QString MpsSettingsKey = QStringLiteral("\\MPSSimulation");

// Returns null for an empty box, because an invalid QVariant converts to a null pointer, and also
// for a "(none)" row. The cast checks nothing at run time, so T has to be the class the box was
// filled with.
template <class T> T *MpsItemObject(const QComboBox *ABox)
{
    return static_cast<T *>(ABox->currentData().value<void *>());
}

// The box holds a bare pointer and does not own the object; the text is a copy of the name at the
// time of filling.
void MpsAddObject(QComboBox *ABox, TekKvObject *AObject)
{
    ABox->addItem(AObject->DisplayName(), QVariant::fromValue(static_cast<void *>(AObject)));
}

// The range has to be set before the value, since QSpinBox clamps to the range in force and starts
// with 0 to 99. With the order swapped, the -1 of seMaxCondNodes (-1 to 200) would be clamped to 0
// and stay there.
QSpinBox *MpsSpin(QWidget *AParent, const char *AName, int AMin, int AMax, int AValue, const QString &AHint = {})
{
    auto *s = new QSpinBox(AParent);
    s->setObjectName(AName);
    s->setRange(AMin, AMax);
    s->setValue(AValue);
    if (!AHint.isEmpty())
        s->setToolTip(AHint);
    return s;
}

QLabel *MpsLabel(const QString &AText, const QString &AHint)
{
    auto *l = new QLabel(AText);
    l->setToolTip(AHint);
    return l;
}

// The limit itself counts as equal and the tolerance is absolute, not relative to the size of the
// numbers. A NaN on either side compares false, so it never matches.
bool MpsWithinTolerance(double a, double b, double ATolerance)
{
    return std::fabs(a - b) <= ATolerance;
}

} // namespace

// Builds all pages first, then fills them from the scene and the registry, because the fill steps
// at the end write to widgets of several pages. The two callbacks are the view's only route to the
// model.
TfrmMPSWizardView::TfrmMPSWizardView(QWidget *AOwner, TOnExecuteMPS AOnExecuteCalculation,
                                     TEmptyCallBack AOnCancelCalculation)
    : QDialog(AOwner),
      FID(NewViewKey()),
      FOnExecuteCalculation(std::move(AOnExecuteCalculation)),
      FOnCancelCalculation(std::move(AOnCancelCalculation))
{
    setObjectName("frmMPSWizardView");
    setWindowTitle("Sim Wizard: MPS Simulation");
    setModal(true);
    auto *lay = new QVBoxLayout(this);
    SetHelpContext(this, 10392);
    FWizard = new TekWizardControl(this);
    FWizard->SetJumpButtonsVisible(true);
    FWizard->SetHelpButtonVisible(true);
    lay->addWidget(FWizard);

    // 1 Welcome.
    auto *welcome = new QPlainTextEdit;
    welcome->setReadOnly(true);
    welcome->setPlainText(
        "This wizard simulates the values of the voxels of a 3D grid with Multiple Points Statistics (MPS).\n"
        "\n"
        "The simulation reproduces the patterns of a training image (TI), a discrete 3D grid\n"
        "prepared by the geologist that shows the expected geological structures.\n"
        "\n"
        "Hard data (e.g. categories from wells) are honoured at their nodes, and soft data\n"
        "(e.g. probabilities derived from geophysical measurements) steer the simulated categories.\n"
        "\n"
        "Hard and soft data grids can be prepared with the transform wizards of the Simulation menu\n"
        "(Borehole 3D Grids, transfer functions).");
    FWizard->AddPage(welcome, "Welcome",
                     "This theme wizard generates a series of voxel simulations based on Multiple Points Statistics");

    // 2 Simulation grid.
    FGridSettings = new TFrameGridSettings;
    // The page index is kept because the Next handler that refills the conditional grids is
    // attached to it further down.
    const int gridPage = FWizard->AddPage(FGridSettings, "Simulation Grid", "Define simulation grid dimensions");

    // 3 Conditional.
    auto *cond = new QWidget;
    auto *cl = new QVBoxLayout(cond);
    auto *tiRow = new QFormLayout;
    cbTrainingImage = new QComboBox(cond);
    cbTrainingImage->setObjectName("cbTrainingImage");
    tiRow->addRow("Training Image (TI):", cbTrainingImage);
    cl->addLayout(tiRow);
    auto *softBox = new QGroupBox("Soft Data", cond);
    auto *sl = new QGridLayout(softBox);
    chSoftData = new QCheckBox("Soft Data", softBox);
    chSoftData->setObjectName("chSoftData");
    cbCategory = new QComboBox(softBox);
    cbCategory->setObjectName("cbCategory");
    cbSoftGrid = new QComboBox(softBox);
    cbSoftGrid->setObjectName("cbSoftGrid");
    auto *bAddPair = new QPushButton(">", softBox);
    bAddPair->setObjectName("bAddPair");
    auto *bRemovePair = new QPushButton("<", softBox);
    bRemovePair->setObjectName("bRemovePair");
    lbPairs = new QListWidget(softBox);
    lbPairs->setObjectName("lbPairs");
    sl->addWidget(chSoftData, 0, 0, 1, 3);
    sl->addWidget(new QLabel("Category (from selected TI):", softBox), 1, 0);
    sl->addWidget(cbCategory, 2, 0);
    sl->addWidget(new QLabel("Grid:", softBox), 3, 0);
    sl->addWidget(cbSoftGrid, 4, 0);
    sl->addWidget(bAddPair, 2, 1);
    sl->addWidget(bRemovePair, 3, 1);
    sl->addWidget(new QLabel("Category - Grid:", softBox), 1, 2);
    sl->addWidget(lbPairs, 2, 2, 3, 1);
    cl->addWidget(softBox);
    auto *hardBox = new QGroupBox("Hard Data", cond);
    auto *hl = new QFormLayout(hardBox);
    chHardData = new QCheckBox("Hard Data", hardBox);
    chHardData->setObjectName("chHardData");
    cbHardGrid = new QComboBox(hardBox);
    cbHardGrid->setObjectName("cbHardGrid");
    lbHardGrid = new QLabel("Grid:", hardBox);
    hl->addRow(chHardData);
    hl->addRow(lbHardGrid, cbHardGrid);
    cl->addWidget(hardBox);
    FWizard->AddPage(cond, "Conditional",
                     "Select a training image grid, hard data and pair soft data grids together with the corresponding "
                     "category.");
    // These handlers touch lbEntropy and seEntropy, which are created only with the parameters
    // page, so no check box may be toggled before that page exists.
    connect(chSoftData, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
    connect(chHardData, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
    connect(cbTrainingImage, &QComboBox::currentIndexChanged, this, [this] { LoadCategories(); });
    // Pairs a category with a grid as one list row. The text takes the numeric value from the item
    // data, not the visible caption: category "2 - Sand" with a grid named Porosity gives
    // "2;Porosity". The grid pointer goes into the user role, so Parameters() need not look the
    // grid up by name.
    connect(bAddPair, &QPushButton::clicked, this, [this] {
        auto *grid = MpsItemObject<TekKvGrid3D>(cbSoftGrid);
        if (!grid || cbCategory->currentIndex() < 0)
            return;
        const QString text = FloatToStrGeneral(cbCategory->currentData().toDouble()) + ";" + grid->DisplayName();
        auto *item = new QListWidgetItem(text, lbPairs);
        item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void *>(grid)));
    });
    // Deleting a QListWidgetItem also takes it out of its list, and with no current row this
    // deletes null, which does nothing.
    connect(bRemovePair, &QPushButton::clicked, this, [this] { delete lbPairs->currentItem(); });

    // 4 Boundaries.
    auto *bounds = new QWidget;
    auto *bl = new QVBoxLayout(bounds);
    auto *regions = new QGroupBox("Region Boundaries", bounds);
    auto *rl = new QFormLayout(regions);
    cbRegionInside = new QComboBox(regions);
    cbRegionInside->setObjectName("cbRegionInside");
    cbRegionOutside = new QComboBox(regions);
    cbRegionOutside->setObjectName("cbRegionOutside");
    rl->addRow("Inside:", cbRegionInside);
    rl->addRow("Outside:", cbRegionOutside);
    auto *surfaces = new QGroupBox("Surface Boundaries", bounds);
    auto *ul = new QFormLayout(surfaces);
    cbSurfaceTop = new QComboBox(surfaces);
    cbSurfaceTop->setObjectName("cbSurfaceTop");
    cbSurfaceBottom = new QComboBox(surfaces);
    cbSurfaceBottom->setObjectName("cbSurfaceBottom");
    ul->addRow("Top:", cbSurfaceTop);
    ul->addRow("Bottom:", cbSurfaceBottom);
    bl->addWidget(regions);
    bl->addWidget(surfaces);
    bl->addStretch();
    FWizard->AddPage(bounds, "Boundaries", "Select the boundaries that define the simulation area");

    // 5 Simulation parameters.
    auto *params = new QWidget;
    auto *pl = new QVBoxLayout(params);
    auto *pf = new QFormLayout;
    seRealizations = MpsSpin(params, "seRealizations", 1, 100000, 1);
    seMultipleGrids = MpsSpin(params, "seMultipleGrids", 1, 10, 5,
                              "this parameter influences on the continuity of the simulated pattern");
    pf->addRow("Number of Realisations:", seRealizations);
    pf->addRow("Multiple Grids:", seMultipleGrids);
    pl->addLayout(pf);
    auto *tmpl = new QGroupBox("Search Template Size", params);
    auto *tl = new QGridLayout(tmpl);
    seTMinX = MpsSpin(tmpl, "seTMinX", 1, 50, 3, "Min template Size");
    seTMinY = MpsSpin(tmpl, "seTMinY", 1, 50, 3, "Min template Size");
    seTMinZ = MpsSpin(tmpl, "seTMinZ", 1, 50, 3, "Min template Size");
    seTMaxX = MpsSpin(tmpl, "seTMaxX", 1, 50, 5, "Max template size");
    seTMaxY = MpsSpin(tmpl, "seTMaxY", 1, 50, 5, "Max template size");
    seTMaxZ = MpsSpin(tmpl, "seTMaxZ", 1, 50, 5, "Max template size");
    tl->addWidget(new QLabel("Min:", tmpl), 0, 1);
    tl->addWidget(new QLabel("Max:", tmpl), 0, 2);
    const char *axes[] = {"Width (X):", "Height (Y):", "Depth (Z):"};
    // Both arrays run in the order of the axis captions, X, Y, Z, so one index addresses the
    // matching caption, minimum and maximum.
    QSpinBox *mins[] = {seTMinX, seTMinY, seTMinZ}, *maxs[] = {seTMaxX, seTMaxY, seTMaxZ};
    for (int a = 0; a < 3; ++a) {
        tl->addWidget(new QLabel(axes[a], tmpl), a + 1, 0);
        tl->addWidget(mins[a], a + 1, 1);
        tl->addWidget(maxs[a], a + 1, 2);
    }
    auto *bDefault = new QPushButton("Default", tmpl);
    bDefault->setObjectName("bDefault");
    tl->addWidget(bDefault, 4, 2);
    pl->addWidget(tmpl);
    connect(bDefault, &QPushButton::clicked, this, [this] { SetDefaults(); });
    auto *advToggle = new QToolButton(params);
    advToggle->setText("Advanced");
    advToggle->setObjectName("bAdvanced");
    advToggle->setCheckable(true);
    auto *adv = new QGroupBox(params);
    adv->setObjectName("gbAdvanced");
    adv->setFlat(true);
    // Hiding the group affects the display only: its values are still read from the registry,
    // saved and passed on by Parameters().
    adv->setVisible(false);
    connect(advToggle, &QToolButton::toggled, adv, &QWidget::setVisible);
    auto *af = new QFormLayout(adv);
    // The upper limit 2147483647 is the largest 32-bit int, the value type of QSpinBox; 0 is
    // inside the range because it stands for no seed.
    seRandomSeed = MpsSpin(adv, "seRandomSeed", 0, 2147483647, 0, "0 mean no random seed is used");
    seDebugMode = MpsSpin(adv, "seDebugMode", -1, 3, 0, "1 : showing progression");
    seEntropy = MpsSpin(adv, "seEntropy", 0, 4, 4, "0: No random");
    seSimulationPath = MpsSpin(adv, "seSimulationPath", 0, 2, 1, "0 : sequential 1 : random 2 : preferencial");
    seMinNodeCount = MpsSpin(adv, "seMinNodeCount", 0, 2147483647, 0,
                             "Minimum number of node counts allowed in the search tree (0 if not set any limit)");
    seMaxCondNodes = MpsSpin(adv, "seMaxCondNodes", -1, 200, -1,
                             "Maximum conditional points allowed for each search tree node (-1 if not using)");
    lbEntropy = MpsLabel("Preferencial Entropy Factor:", "0: No random");
    af->addRow(MpsLabel("Random Seed:", "0 means no random seed is used"), seRandomSeed);
    af->addRow(MpsLabel("Debug mode:", "1 : showing progression"), seDebugMode);
    af->addRow(lbEntropy, seEntropy);
    af->addRow(MpsLabel("Simulation Path:", "0 : sequential 1 : random 2 : preferencial"), seSimulationPath);
    af->addRow(MpsLabel("Minimum Node Count:", "0 mean no minimum node count is used. This parameter reduce the depth "
                                               "of the search tree by using only the node with a minimum amount of "
                                               "node count."),
               seMinNodeCount);
    af->addRow(MpsLabel("Maximum Conditional Nodes:",
                        "-1 mean no used of this parameter. This parameter allows the user to control the number of "
                        "conditional points used for the simulation. This should be inferior than template X*Y*Z"),
               seMaxCondNodes);
    pl->addWidget(advToggle);
    pl->addWidget(adv);
    pl->addStretch();
    FWizard->AddPage(params, "Simulation parameters",
                     "Define a search template radius, number of iterations, random seed and the number of multiple "
                     "grids");

    // 6 Destination.
    FDestination = new TFrameGridDestination;
    const int destPage =
        FWizard->AddPage(FDestination, "Destination", "Select a folder where to save your simulation grid files.");

    // 7 Finish.
    mmFinish = new QPlainTextEdit;
    mmFinish->setObjectName("mmFinish");
    mmFinish->setReadOnly(true);
    mmFinish->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FWizard->AddPage(mmFinish, "Finish",
                     "You are done and ready to start the simulation. Note that some simulations may take a long "
                     "time to finish.");

    // Runs on each Next from the grid page, since the choice of hard and soft grids depends on the
    // geometry just entered. The handler returns true to let the wizard move on.
    FWizard->Events(gridPage).Next = [this] {
        FillConditionalGrids();
        return true;
    };
    // Returning false keeps the user on the page, with the focus on the input that failed. The
    // summary is built only after validation, so it shows the folder and prefix that were
    // accepted.
    FWizard->Events(destPage).Next = [this] {
        if (!FDestination->Validate()) {
            AskUser("Please select a valid directory.", TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
            FDestination->FocusFailed();
            return false;
        }
        FillSummary();
        return true;
    };
    connect(FWizard, &TekWizardControl::FinishClicked, this, [this] { Finish(); });
    // Cancel goes through the overridden reject(), as Escape and the window's close button do in a
    // QDialog, so these ways out all reach the cancel callback.
    connect(FWizard, &TekWizardControl::CancelClicked, this, [this] { reject(); });

    // Scene objects: grids (last to first), discrete ones as training images.
    const std::vector<TekKvGrid3D *> grids = SimGridsLastToFirst();
    for (TekKvGrid3D *g : grids)
        if (g->Grid() && g->Grid()->Discrete())
            MpsAddObject(cbTrainingImage, g);
    if (cbTrainingImage->count() > 0)
        cbTrainingImage->setCurrentIndex(0);
    FGridSettings->Initialize(grids);
    for (QComboBox *b : {cbRegionInside, cbRegionOutside})
        for (TekKvFenceRegion *r : TekKalvoraManager::GetKvObjectsOf<TekKvFenceRegion>())
            MpsAddObject(b, r);
    for (QComboBox *b : {cbSurfaceTop, cbSurfaceBottom})
        for (TekKvSurface *s : TekKalvoraManager::GetKvObjectsOf<TekKvSurface>())
            MpsAddObject(b, s);
    // "(none)" goes in after the objects. The first object added to an empty box becomes current
    // at row 0, and inserting above it moves the selection to row 1, so the index is set back to 0
    // to start without a boundary.
    for (QComboBox *b : {cbRegionInside, cbRegionOutside, cbSurfaceTop, cbSurfaceBottom}) {
        b->insertItem(0, "(none)", QVariant::fromValue(static_cast<void *>(nullptr)));
        b->setCurrentIndex(0);
    }
    // Has to come after the spin boxes are built, because their present values serve as fallbacks,
    // and before the group is chosen below, because this call hands the group nodes to the
    // destination page.
    ReadSettings();
    FDestination->SetGroupNodeByName("3D Grids");
    LoadCategories();
    // The toggled signal fires only on a change, so the first state has to be applied by hand;
    // otherwise the inputs of an unchecked box would start enabled.
    UpdateEnabled();
    FWizard->SetActivePage(0);
    resize(760, 560);
}

// The settings are saved however the dialog was closed, cancelled runs included. The child widgets
// still exist here, as QWidget deletes them after this body has run.
TfrmMPSWizardView::~TfrmMPSWizardView()
{
    WriteSettings();
}

void TfrmMPSWizardView::ReadSettings()
{
    QString folder;
    if (TqmRegistry *reg = ProgramRegistry()) {
        reg->GetValue(this);
        folder = reg->GetValue(this, "GridFolder", QString());
        // A missing entry falls back to the value the spin box already has, so a first start keeps
        // the constructor's numbers. A stored number outside the range is clamped by setValue; 80
        // for a template size becomes 50.
        const auto read = [reg](QSpinBox *s, const char *AName) {
            s->setValue(int(reg->GetValue(MpsSettingsKey, AName, double(s->value()))));
        };
        read(seTMinX, "SearchTemplateSizeXMin");
        read(seTMaxX, "SearchTemplateSizeXMax");
        read(seTMinY, "SearchTemplateSizeYMin");
        read(seTMaxY, "SearchTemplateSizeYMax");
        read(seTMinZ, "SearchTemplateSizeZMin");
        read(seTMaxZ, "SearchTemplateSizeZMax");
        read(seRealizations, "NumRealizations");
        read(seMultipleGrids, "MultipleGrids");
        read(seMinNodeCount, "MinNodeCount");
        read(seEntropy, "PreferencialEntropyFactor");
        read(seRandomSeed, "RandomSeed");
        read(seSimulationPath, "SimulationPath");
        read(seMaxCondNodes, "MaxConditionalNodes");
        read(seDebugMode, "DebugMode");
    }
    // Runs without a registry as well, with an empty folder, because the page needs its group
    // nodes either way.
    FDestination->Initialize(SimGroupNodes(), folder);
}

void TfrmMPSWizardView::WriteSettings()
{
    TqmRegistry *reg = ProgramRegistry();
    if (!reg)
        return;
    reg->SetValue(this);
    reg->SetValue(this, "GridFolder", FDestination->Folder());
    // Numbers are stored as double, which holds each 32-bit int exactly, so a seed of 2147483647
    // comes back unchanged. The names must stay paired with those in ReadSettings(), or a value
    // would fall back to its start value at the next opening.
    const auto write = [reg](QSpinBox *s, const char *AName) {
        reg->SetValue(MpsSettingsKey, AName, double(s->value()));
    };
    write(seTMinX, "SearchTemplateSizeXMin");
    write(seTMaxX, "SearchTemplateSizeXMax");
    write(seTMinY, "SearchTemplateSizeYMin");
    write(seTMaxY, "SearchTemplateSizeYMax");
    write(seTMinZ, "SearchTemplateSizeZMin");
    write(seTMaxZ, "SearchTemplateSizeZMax");
    write(seRealizations, "NumRealizations");
    write(seMultipleGrids, "MultipleGrids");
    write(seMinNodeCount, "MinNodeCount");
    write(seEntropy, "PreferencialEntropyFactor");
    write(seRandomSeed, "RandomSeed");
    write(seSimulationPath, "SimulationPath");
    write(seMaxCondNodes, "MaxConditionalNodes");
    write(seDebugMode, "DebugMode");
}

// Resets the template sizes and some of the other parameters; the number of realisations, the
// minimum node count and the maximum conditional nodes keep what the user entered.
void TfrmMPSWizardView::SetDefaults()
{
    for (QSpinBox *s : {seTMinX, seTMinY, seTMinZ})
        s->setValue(3);
    for (QSpinBox *s : {seTMaxX, seTMaxY, seTMaxZ})
        s->setValue(5);
    seRandomSeed->setValue(0);
    seMultipleGrids->setValue(3);
    seSimulationPath->setValue(1);
    seEntropy->setValue(4);
    seDebugMode->setValue(0);
}

void TfrmMPSWizardView::UpdateEnabled()
{
    const bool soft = chSoftData->isChecked(), hard = chHardData->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{cbCategory, cbSoftGrid, lbPairs})
        w->setEnabled(soft);
    // The two pair buttons are locals of the constructor, so they are found through the group box
    // that is the check box's parent. A push button added to that box later follows the soft data
    // switch too.
    for (QPushButton *b : chSoftData->parentWidget()->findChildren<QPushButton *>())
        b->setEnabled(soft);
    cbHardGrid->setEnabled(hard);
    lbHardGrid->setEnabled(hard);
    // The entropy factor is open for input as soon as either kind of conditioning data is switched
    // on, and greyed out with neither.
    lbEntropy->setEnabled(soft || hard);
    seEntropy->setEnabled(soft || hard);
}

void TfrmMPSWizardView::LoadCategories()
{
    // Cleared before the lookup, so that a training image without symbols, or no image at all,
    // leaves an empty list instead of the categories of the previous one.
    cbCategory->clear();
    auto *ti = MpsItemObject<TekKvGrid3D>(cbTrainingImage);
    const TqmSymbols *used = ti ? ti->SymbolsUsed() : nullptr;
    if (!used)
        return;
    for (int i = 0; i < used->Count(); ++i) {
        const TqmSymbol *s = used->Items(i);
        // The caption is for reading, the item data for use: a symbol with value 2 and code Sand
        // shows "2 - Sand" and carries 2.0, from which the pair text is made.
        cbCategory->addItem(QString::number(s->Value()) + " - " + s->Code(), double(s->Value()));
    }
}

// Node counts must be equal, while origin and spacing may differ by up to 1e-5 on each axis.
// Against a cell size of 25, a spacing of 25.000004 matches and 25.0001 does not. A null object or
// one without a grid never matches.
bool TfrmMPSWizardView::MatchesSimulationGrid(const TekKvGrid3D *AGrid) const
{
    const TGrid *g = AGrid ? AGrid->Grid() : nullptr;
    if (!g)
        return false;
    const double tol = 1e-5;
    return g->NumNodesX() == FGridSettings->seGSWidth->value() && g->NumNodesY() == FGridSettings->seGSHeight->value()
           && g->NumNodesZ() == FGridSettings->seGSDepth->value()
           && MpsWithinTolerance(g->MinX(), FGridSettings->seWCX->value(), tol)
           && MpsWithinTolerance(g->MinY(), FGridSettings->seWCY->value(), tol)
           && MpsWithinTolerance(g->MinZ(), FGridSettings->seWCZ->value(), tol)
           && MpsWithinTolerance(g->NodeSpacingX(), FGridSettings->seCSX->value(), tol)
           && MpsWithinTolerance(g->NodeSpacingY(), FGridSettings->seCSY->value(), tol)
           && MpsWithinTolerance(g->NodeSpacingZ(), FGridSettings->seCSZ->value(), tol);
}

void TfrmMPSWizardView::FillConditionalGrids()
{
    cbHardGrid->clear();
    cbSoftGrid->clear();
    // The pairs go as well, because they point at grids accepted for the previous geometry and
    // might not fit the new one. Going back and pressing Next on the grid page therefore discards
    // the pairs made so far.
    lbPairs->clear();
    for (TekKvGrid3D *g : SimGridsLastToFirst())
        if (MatchesSimulationGrid(g))
            MpsAddObject(g->Grid()->Discrete() ? cbHardGrid : cbSoftGrid, g);
    if (cbHardGrid->count() > 0)
        cbHardGrid->setCurrentIndex(0);
    if (cbSoftGrid->count() > 0)
        cbSoftGrid->setCurrentIndex(0);
}

// Writes a snapshot for the Finish page; the run itself reads the widgets again through
// Parameters(). Hard and soft data are listed only when switched on, and an unset boundary reads
// "(none)".
void TfrmMPSWizardView::FillSummary()
{
    const auto n = [](double v) { return FloatToStrGeneral(v); };
    const TFrameGridSettings *s = FGridSettings;
    QStringList l = {"Destination folder: " + FDestination->Folder(), "Prefix name: " + FDestination->Prefix(),
                     "Grid Size (X, Y, Z): " + n(s->seGSWidth->value()) + ", " + n(s->seGSHeight->value()) + ", "
                         + n(s->seGSDepth->value()),
                     "Grid World Min (X, Y, Z): " + n(s->seWCX->value()) + ", " + n(s->seWCY->value()) + ", "
                         + n(s->seWCZ->value()),
                     "Grid Cell Size (X, Y, Z): " + n(s->seCSX->value()) + ", " + n(s->seCSY->value()) + ", "
                         + n(s->seCSZ->value())};
    if (cbTrainingImage->currentIndex() >= 0)
        l << "Training image: " + cbTrainingImage->currentText();
    l << "Boundaries region inside: " + cbRegionInside->currentText()
      << "Boundaries region outside: " + cbRegionOutside->currentText()
      << "Boundaries surface top: " + cbSurfaceTop->currentText()
      << "Boundaries surface bottom: " + cbSurfaceBottom->currentText()
      << "Number of Realizations: " + n(seRealizations->value()) << "Random seed: " + n(seRandomSeed->value())
      << "Number of multiple grids: " + n(seMultipleGrids->value())
      << "Search template Min (X, Y, Z): (" + n(seTMinX->value()) + "," + n(seTMinY->value()) + ","
             + n(seTMinZ->value()) + ")"
      << "Search template Max (X, Y, Z): (" + n(seTMaxX->value()) + "," + n(seTMaxY->value()) + ","
             + n(seTMaxZ->value()) + ")";
    if (chHardData->isChecked() && cbHardGrid->currentIndex() >= 0)
        l << "Hard data: " + cbHardGrid->currentText();
    if (chSoftData->isChecked())
        for (int i = 0; i < lbPairs->count(); ++i)
            l << lbPairs->item(i)->text();
    l << "Press Finish to start the calculation ...";
    mmFinish->setPlainText(l.join('\n'));
}

// Copies the state of all pages into one record, so the model does not depend on the widgets. The
// grids in it are plain pointers into the scene, not copies.
TMPSParameters TfrmMPSWizardView::Parameters() const
{
    TMPSParameters p;
    p.NumberOfRealizations = seRealizations->value();
    p.RandomSeed = seRandomSeed->value();
    p.NumberOfMultipleGrids = seMultipleGrids->value();
    p.SearchTemplateSizeXMin = seTMinX->value();
    p.SearchTemplateSizeYMin = seTMinY->value();
    p.SearchTemplateSizeZMin = seTMinZ->value();
    p.SearchTemplateSizeXMax = seTMaxX->value();
    p.SearchTemplateSizeYMax = seTMaxY->value();
    p.SearchTemplateSizeZMax = seTMaxZ->value();
    p.SimGridSizeX = FGridSettings->seGSWidth->value();
    p.SimGridSizeY = FGridSettings->seGSHeight->value();
    p.SimGridSizeZ = FGridSettings->seGSDepth->value();
    p.MinNodeCount = seMinNodeCount->value();
    p.MaxConditionNodes = seMaxCondNodes->value();
    p.DebugMode = seDebugMode->value();
    p.SimGridWorldMinX = FGridSettings->seWCX->value();
    p.SimGridWorldMinY = FGridSettings->seWCY->value();
    p.SimGridWorldMinZ = FGridSettings->seWCZ->value();
    p.SimGridCellSizeX = FGridSettings->seCSX->value();
    p.SimGridCellSizeY = FGridSettings->seCSY->value();
    p.SimGridCellSizeZ = FGridSettings->seCSZ->value();
    p.Entropy = seEntropy->value();
    // These flags decide whether conditioning data counts. The hard grid and the soft pairs are
    // filled in below even when their box is unchecked, so a reader of the record has to test the
    // flag and not the pointer or the list.
    p.UseHardData = chHardData->isChecked();
    p.UseSoftData = chSoftData->isChecked();
    p.SimulationPath = seSimulationPath->value();
    p.TrainingImage = MpsItemObject<TekKvGrid3D>(cbTrainingImage);
    p.HardDataGrid = MpsItemObject<TekKvGrid3D>(cbHardGrid);
    // Each entry joins the row text, which carries the category as in "2;Porosity", with the grid
    // pointer kept in the row's user role.
    for (int i = 0; i < lbPairs->count(); ++i)
        p.SoftDataGrids.emplace_back(lbPairs->item(i)->text(),
                                     static_cast<TekKvGrid3D *>(lbPairs->item(i)->data(Qt::UserRole).value<void *>()));
    p.Folder = TMPSModel::QuotedFolder(FDestination->Folder());
    p.Prefix = FDestination->Prefix();
    p.Group = FDestination->GroupName();
    // Boundaries travel as display names, unlike the grids, and a boundary that was not chosen
    // arrives as the text "(none)", not as an empty string.
    p.RegionInside = cbRegionInside->currentText();
    p.RegionOutside = cbRegionOutside->currentText();
    p.SurfaceTop = cbSurfaceTop->currentText();
    p.SurfaceBottom = cbSurfaceBottom->currentText();
    return p;
}

// Runs the calculation synchronously and returns when the callback does. Events are pumped
// meanwhile, so a second call can arrive while the first is still on the stack; FRunning turns it
// away.
void TfrmMPSWizardView::Finish()
{
    if (!FOnExecuteCalculation || FRunning)
        return;
    // Parameters() would hand over a null training image in this case, so the run is refused
    // before the buttons are hidden and the user can still go back.
    if (cbTrainingImage->currentIndex() < 0) {
        AskUser("Please select a training image: the scene has no discrete 3D grid.", TMsgDlgType::mtInformation,
                {TMsgDlgBtn::mbOK});
        return;
    }
    FWizard->BackButton()->setVisible(false);
    FWizard->ToStartButton()->setVisible(false);
    FWizard->FinishButton()->setVisible(false);
    // Set before the callback and cleared after the try block, so it is reset after a normal end
    // and after a caught EKvError alike. reject() reads it to tell whether a calculation is in
    // progress.
    FRunning = true;
    try {
        FOnExecuteCalculation(Parameters());
    } catch (const kv::EKvError &e) {
        LogCaught(QStringLiteral("TfrmMPSWizardView"), QStringLiteral("Finish"));
        qWarning() << "MPS simulation failed:" << e.Message();
        mmFinish->appendPlainText(e.Message());
        AskUser(e.Message(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
    FRunning = false;
}

// The cancel callback comes first because it is what asks the user and tells the model to stop.
// During a run this is reached from an event pumped within Finish(), with the calculation still on
// the call stack.
void TfrmMPSWizardView::reject()
{
    if (FOnCancelCalculation)
        FOnCancelCalculation();
    if (FRunning) {
        // The run ends first (it was told to stop); the form closes after it.
        QMetaObject::invokeMethod(
            this, [this] { QDialog::reject(); }, Qt::QueuedConnection);
        return;
    }
    QDialog::reject();
}

// On success accept() ends exec() with Accepted, which becomes the true result of
// ShowSimGrid3DWizardView(). After a failure the dialog stays open, with the message added below
// the output already shown.
void TfrmMPSWizardView::OnCalculationComplete(bool ASuccess)
{
    if (ASuccess) {
        accept();
        return;
    }
    mmFinish->appendPlainText(
        "An error occurred during the simulation. Please readjusting the simulation parameters ...");
}

// Each call replaces the whole text, so only what is in AText remains visible. Pumping events
// afterwards repaints the page and lets a click on Cancel through while the calculation holds the
// thread.
void TfrmMPSWizardView::OnSTDTextChanged(const QString &AText)
{
    mmFinish->clear();
    AppendSimOutput(mmFinish, AText);
    QCoreApplication::processEvents();
}

// The model lives as long as the controller and is used again by each wizard it opens, which is
// why callbacks into a view have to be removed when that view closes.
TMPSController::TMPSController(const QString &ATempDir) : FModel(std::make_unique<TMPSModel>(ATempDir)) {}

TMPSController::~TMPSController() = default;

// Blocks until the dialog closes and returns true only if it was accepted. An owner that is not a
// widget, or null, gives a dialog without a parent.
bool TMPSController::ShowSimGrid3DWizardView(QObject *AOwner, TekKvGrid3D *AGrid3D)
{
    FModel->SetGrid3D(AGrid3D);
    auto view = std::make_unique<TfrmMPSWizardView>(
        qobject_cast<QWidget *>(AOwner), [this](const TMPSParameters &p) { FModel->ExecuteCalculation(p); },
        [this] { ConfirmAbort(); });
    FWizardView = view.get();
    TfrmMPSWizardView *v = FWizardView;
    // Detaches the view from the longer-lived model in a destructor, so it also happens when
    // exec() is left by an exception. Otherwise the model would keep lambdas holding a pointer to
    // a deleted view.
    struct TMpsCleanUp
    {
        TMPSController *C;
        TfrmMPSWizardView *V;
        ~TMpsCleanUp()
        {
            C->FModel->RemoveCalculationCompleteListener(V->ID());
            C->FModel->SetOnStdTextChanged(nullptr);
            C->FModel->SetOnWaiting(nullptr);
            C->FWizardView = nullptr;
            C->FModel->SetGrid3D(nullptr);
        }
    };
    bool ok = false;
    {
        TMpsCleanUp cleanUp{this, v};
        FModel->AddCalculationCompleteListener(v->ID(), [v](bool s) { v->OnCalculationComplete(s); });
        FModel->SetOnStdTextChanged([v](const QString &t) { v->OnSTDTextChanged(t); });
        // Called by the model while it waits, this keeps the dialog responsive; without it, clicks
        // would get through only when new output arrives.
        FModel->SetOnWaiting([] { QCoreApplication::processEvents(); });
        ok = v->exec() == QDialog::Accepted;
    }
    return ok;
}

// Only OK cancels the simulation; with any other answer the model is not told to stop.
void TMPSController::ConfirmAbort()
{
    if (AskUser("Would you like to abort the simulation ?", TMsgDlgType::mtConfirmation,
                {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel})
        == TModalResult::mrOk)
        FModel->CancelSimulation(true);
}
