/*
 * Builds a wizard that collects the settings for a thickness map of a voxel model and hands them
 * to a callback that does the calculation. The constructor creates the pages, fills the lists from
 * the project and connects the widgets, whose states are then the only store for the user's
 * choices. Switching the calculation mode or the discrete grid rebuilds the lithology list and the
 * enabled states. The Next handler of the grid page checks the values. Finish checks the result
 * page, copies the widget states into the caller's parameter object and runs the callback. The
 * output folder is kept in the program registry between sessions.
 */
#include "ekThemesThickQCWizardView.h"
#include "qmHelp.h"

#include "ekFrameSelectOrderedList.h"
#include "ekThemeFacade.h"
#include "ekThemeNeeds.h"
#include "ekThemesQCColorScale.h"
#include "ekThemesWizardFrames.h"
#include "kvErrors.h"
#include "kvGrid3D.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvLog.h"
#include "kvUserQuestion.h"
#include "kvWizardControl.h"
#include "qmColorBar.h"
#include "qmRegistry.h"
#include "qmSymbols.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cfloat>

namespace {

const char *const ThickQCRegKey = "\\frmThickQCWizard";

// The online, enabled 3D grids of one kind, in reverse tree order.
QStringList ThickQCGrid3DNames(bool ADiscrete)
{
    // Only display names are collected, so the later steps look a grid up again by its name and
    // not by a pointer.
    QStringList names;
    const std::vector<TekKvGrid3D *> all = TekKalvoraManager::GetKvObjectsOf<TekKvGrid3D>();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if ((*it)->Online() && (*it)->Enabled() && (*it)->Discrete() == ADiscrete)
            names << (*it)->DisplayName();
    return names;
}

// Creates a value box for a resistivity limit. The caller gets it without a parent; adding it to a
// page layout gives it one.
QDoubleSpinBox *ThickQCSpin(double AValue)
{
    auto *s = new QDoubleSpinBox;
    // The range and the decimals must come before the value. A new QDoubleSpinBox ends at 99.99,
    // so the start value 1000 of the upper limit would be cut down to that.
    s->setRange(-1e9, 1e9);
    s->setDecimals(3);
    s->setSingleStep(10);
    s->setValue(AValue);
    return s;
}

} // namespace

// ACalcParams is kept as a plain pointer and written by Finish, so the caller's object must live
// as long as the wizard can finish. The lists and start values are set before the signals are
// connected, and the handlers are then called once by hand to bring the pages in line.
TfrmThickQCWizard::TfrmThickQCWizard(QWidget *AOwner, ThickQC::TCalcParams *ACalcParams, TOnExecuteThickQC AOnExecute)
    : QDialog(AOwner), FCalcParams(ACalcParams), FOnExecute(std::move(AOnExecute))
{
    SetHelpContext(this, 20020);
    setObjectName(QStringLiteral("frmThickQCWizard"));
    setWindowTitle(QStringLiteral("Voxel Model Quality Control"));
    auto *root = new QVBoxLayout(this);
    Wizard = new TekWizardControl(this);
    root->addWidget(Wizard);

    auto *welcome = new QLabel(QStringLiteral(
        "Maps of the cumulated thickness of an interval of resistivities or of a group of lithologies in a voxel "
        "model. With constraints only the voxels whose centre lies between the surfaces and within the region are "
        "added; the total thickness of each voxel is used, not its actual overlap. The result is a 2D surface added "
        "to the project and shown in the profile top plot with the chosen colour scale."));
    welcome->setWordWrap(true);
    auto *need = new TThemeNeedPanel(TThemeNeed::ThicknessQC, welcome);
    // The page number is kept because the guard set at the end of the constructor needs it.
    const int pNeed = Wizard->AddPage(
        need, QStringLiteral("Welcome"),
        QStringLiteral("Do quality control of a voxel model, either with resistivity or lithology values."));

    // Both radio buttons end up with this group box as parent, which makes them exclude each other
    // without a button group.
    auto *gridPage = new QGroupBox(QStringLiteral("Calculation Mode"));
    auto *gl = new QGridLayout(gridPage);
    rbFloating3DGrid = new QRadioButton(QStringLiteral("Floating value 3D Grid (e.g. Resistivities)"));
    rbFloating3DGrid->setObjectName(QStringLiteral("rbFloating3DGrid"));
    rbDiscrete3DGrid = new QRadioButton(QStringLiteral("Discrete value 3D Grid (e.g. Lithologies)"));
    rbDiscrete3DGrid->setObjectName(QStringLiteral("rbDiscrete3DGrid"));
    cbFloatingGrid = new QComboBox;
    cbFloatingGrid->setObjectName(QStringLiteral("cbFloatingGrid"));
    cbDiscreteGrid = new QComboBox;
    cbDiscreteGrid->setObjectName(QStringLiteral("cbDiscreteGrid"));
    seMinRes = ThickQCSpin(0);
    seMinRes->setObjectName(QStringLiteral("seMinRes"));
    seMaxRes = ThickQCSpin(1000);
    seMaxRes->setObjectName(QStringLiteral("seMaxRes"));
    FLithologies = new TFrameSelectOrderedList;
    gl->addWidget(rbFloating3DGrid, 0, 0, 1, 2);
    gl->addWidget(cbFloatingGrid, 1, 0, 1, 2);
    gl->addWidget(new QLabel(QStringLiteral("Min. Value")), 2, 0);
    gl->addWidget(seMinRes, 2, 1);
    gl->addWidget(new QLabel(QStringLiteral("Max. Value")), 3, 0);
    gl->addWidget(seMaxRes, 3, 1);
    gl->addWidget(rbDiscrete3DGrid, 4, 0, 1, 2);
    gl->addWidget(cbDiscreteGrid, 5, 0, 1, 2);
    gl->addWidget(FLithologies, 6, 0, 1, 2);
    const int pGrid = Wizard->AddPage(gridPage, QStringLiteral("3D Grid"),
                                      QStringLiteral("Select a 3D grid and the values to do the calculation on."));

    auto *constrains = new QGroupBox(QStringLiteral("Calculation Constraints"));
    auto *cl = new QFormLayout(constrains);
    chkUpper = new QCheckBox(QStringLiteral("Upper Surface"));
    chkLower = new QCheckBox(QStringLiteral("Lower Surface"));
    chkRegion = new QCheckBox(QStringLiteral("Region"));
    cbUpper = new QComboBox;
    cbLower = new QComboBox;
    cbRegion = new QComboBox;
    chkUpper->setObjectName(QStringLiteral("chkUpper"));
    chkLower->setObjectName(QStringLiteral("chkLower"));
    chkRegion->setObjectName(QStringLiteral("chkRegion"));
    cbUpper->setObjectName(QStringLiteral("cbUpper"));
    cbLower->setObjectName(QStringLiteral("cbLower"));
    cbRegion->setObjectName(QStringLiteral("cbRegion"));
    cl->addRow(chkUpper, cbUpper);
    cl->addRow(chkLower, cbLower);
    cl->addRow(chkRegion, cbRegion);
    Wizard->AddPage(constrains, QStringLiteral("Constraints"),
                    QStringLiteral("Optionally constrain the calculation between surfaces and within a region."));

    auto *result = new QGroupBox(QStringLiteral("Resulting 2D Surface"));
    auto *rl = new QFormLayout(result);
    FNewObject = new TFrame2;
    FNewObject->Initialize(TekKvObjectType::otSurface);
    rl->addRow(FNewObject);
    edtGridDirectory = new QLineEdit;
    edtGridDirectory->setObjectName(QStringLiteral("edtGridDirectory"));
    // The folder can't be typed; it comes from the folder dialog or from the registry. Finish
    // still checks it, since a stored folder may be gone by now.
    edtGridDirectory->setReadOnly(true);
    auto *bFolder = new QPushButton(QStringLiteral("..."));
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(edtGridDirectory);
    folderRow->addWidget(bFolder);
    rl->addRow(QStringLiteral("Output Directory"), folderRow);
    bColorScale = new QPushButton(QStringLiteral("Colorscale..."));
    ColorBar = new TqmColorBar;
    ColorBar->setMinimumHeight(40);
    rl->addRow(bColorScale, ColorBar);
    chkAddToMap = new QCheckBox(QStringLiteral("Add Result to Map"));
    chkAddToMap->setObjectName(QStringLiteral("chkAddToMap"));
    chkAddToMap->setChecked(true);
    cbMaps = new QComboBox;
    cbMaps->setObjectName(QStringLiteral("cbMaps"));
    rl->addRow(chkAddToMap, cbMaps);
    Wizard->AddPage(result, QStringLiteral("Result"), QStringLiteral("Add settings for the 2D grid result."));

    // Lists.
    cbFloatingGrid->addItems(ThickQCGrid3DNames(false));
    cbDiscreteGrid->addItems(ThickQCGrid3DNames(true));
    // One list object serves maps, regions and grids in turn, so its names must be copied into a
    // box before the next Fill call.
    TObjectList list;
    TObjHandlingUtils::FillMapList(list);
    cbMaps->addItems(list.Names);
    TObjHandlingUtils::FillRegionList(list);
    cbRegion->addItems(list.Names);
    TObjHandlingUtils::FillGridList(list);
    // Without project settings the terrain name stays empty and the surface boxes start on their
    // first entry.
    const QString terrain = ProjectSettings() ? ProjectSettings()->TerrainModelName() : QString();
    for (QComboBox *c : {cbUpper, cbLower}) {
        c->addItems(list.Names);
        // The terrain model is preselected when it is listed. If it is the third grid, both boxes
        // start at index 2; if it isn't found, at 0; with no grids at all, at -1.
        const int t = terrain.isEmpty() ? -1 : c->findText(terrain);
        c->setCurrentIndex(t >= 0 ? t : (c->count() ? 0 : -1));
    }
    rbFloating3DGrid->setChecked(true);
    FColorScale.InitPredefined(QStringLiteral("Red Green 0-100"));
    ColorBar->SetColorScale(&FColorScale);
    if (TqmRegistry *reg = ProgramRegistry())
        edtGridDirectory->setText(
            reg->GetValue(QString::fromLatin1(ThickQCRegKey), QStringLiteral("TmpResultDir"), QString()));

    // Switching the mode toggles both buttons, so this handler runs twice for one click. That does
    // no harm, because both functions work everything out again from the current widget states.
    for (QRadioButton *r : {rbFloating3DGrid, rbDiscrete3DGrid})
        connect(r, &QRadioButton::toggled, this, [this] {
            FillLithologies();
            UpdateEnabled();
        });
    // Each discrete grid has its own symbols, so the list must be rebuilt when another grid is
    // picked.
    connect(cbDiscreteGrid, &QComboBox::currentTextChanged, this, [this] { FillLithologies(); });
    for (QCheckBox *c : {chkUpper, chkLower, chkRegion, chkAddToMap})
        connect(c, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
    connect(bFolder, &QPushButton::clicked, this, [this] {
        const QString d =
            QFileDialog::getExistingDirectory(this, QStringLiteral("Output Directory"), edtGridDirectory->text());
        // A cancelled dialog returns an empty string, and the folder chosen before is then kept.
        if (!d.isEmpty())
            edtGridDirectory->setText(QDir::toNativeSeparators(d));
    });
    connect(bColorScale, &QPushButton::clicked, this, [this] {
        EditQCThemeColorScale(this, &FColorScale);
        // The scale is edited in place, so it is handed to the bar again for the bar to follow the
        // edit.
        ColorBar->SetColorScale(&FColorScale);
    });
    // Returning false keeps the user on this page. Only the values of the chosen mode are checked;
    // those of the other mode are disabled and not used.
    Wizard->Events(pGrid).Next = [this] {
        if (rbFloating3DGrid->isChecked()) {
            if (cbFloatingGrid->currentIndex() < 0) {
                AskUser(QStringLiteral("There is no floating value 3D grid in the project"), TMsgDlgType::mtInformation,
                        {TMsgDlgBtn::mbOK});
                return false;
            }
            // Equal limits are refused too: 0 and 1000 pass, 50 and 50 don't.
            if (seMinRes->value() >= seMaxRes->value()) {
                AskUser(QStringLiteral("Minimum value must be lower than maximum value."), TMsgDlgType::mtInformation,
                        {TMsgDlgBtn::mbOK});
                seMinRes->setFocus();
                return false;
            }
            return true;
        }
        // Reached only in discrete mode, as the floating branch above returns in every case.
        if (cbDiscreteGrid->currentIndex() < 0) {
            AskUser(QStringLiteral("There is no discrete value 3D grid in the project"), TMsgDlgType::mtInformation,
                    {TMsgDlgBtn::mbOK});
            return false;
        }
        if (!FLithologies->Validate()) {
            AskUser(QStringLiteral("Please select at least one lithology"), TMsgDlgType::mtInformation,
                    {TMsgDlgBtn::mbOK});
            return false;
        }
        return true;
    };
    connect(Wizard, &TekWizardControl::FinishClicked, this, &TfrmThickQCWizard::Finish);
    connect(Wizard, &TekWizardControl::CancelClicked, this, &QDialog::reject);
    // The radio button was checked before its signal was connected, so no handler has run yet and
    // the first state is set here.
    FillLithologies();
    UpdateEnabled();
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(this);
    Wizard->SetActivePage(0);
    // Nothing starts without the objects the theme needs.
    need->GuardNext(*Wizard, pNeed, {cbFloatingGrid, cbDiscreteGrid});
}

// The folder is stored however the wizard was closed, so a folder chosen before Cancel is offered
// again next time.
TfrmThickQCWizard::~TfrmThickQCWizard()
{
    if (TqmRegistry *reg = ProgramRegistry()) {
        reg->SetValue(QString::fromLatin1(ThickQCRegKey), QStringLiteral("TmpResultDir"), edtGridDirectory->text());
        reg->SetValue(this);
    }
}

// Rebuilds the list of selectable lithologies from the symbols of the chosen discrete grid. In
// floating mode, or with no discrete grid, the frame is initialized with an empty list. A
// selection made before isn't carried over here.
void TfrmThickQCWizard::FillLithologies()
{
    TOrderedItems items;
    if (rbDiscrete3DGrid->isChecked() && cbDiscreteGrid->currentIndex() >= 0) {
        const std::vector<TekKvGrid3D *> all = TekKalvoraManager::GetKvObjectsOf<TekKvGrid3D>();
        // The first grid with the chosen name that also has symbols supplies the list; a grid
        // without symbols is passed over and the search goes on.
        for (TekKvGrid3D *g : all)
            if (g->DisplayName() == cbDiscreteGrid->currentText() && g->Symbols()) {
                for (int i = 0; i < g->Symbols()->Count(); ++i) {
                    const TqmSymbol *s = g->Symbols()->Items(i);
                    // The entry joins the value and the code in capitals: value 12 with code "ds"
                    // is shown as "12_DS". These texts are also what the list works with, since no
                    // object is attached to them.
                    items.Names << QString::number(s->Value()) + QLatin1Char('_') + s->Code().toUpper();
                    // One empty object is added per name, which keeps the two lists equally long.
                    items.Objects.push_back(nullptr);
                }
                break;
            }
    }
    FLithologies->Initialize(&items, 1, nullptr, true, false);
}

// Derives every enabled state from the current widget states, so it can be called at any time and
// as often as needed.
void TfrmThickQCWizard::UpdateEnabled()
{
    const bool floating = rbFloating3DGrid->isChecked();
    cbFloatingGrid->setEnabled(floating);
    seMinRes->setEnabled(floating);
    seMaxRes->setEnabled(floating);
    cbDiscreteGrid->setEnabled(!floating);
    FLithologies->SetFrameEnabled(!floating);
    const std::pair<QCheckBox *, QComboBox *> pairs[] = {
        {chkUpper, cbUpper}, {chkLower, cbLower}, {chkRegion, cbRegion}};
    for (const auto &p : pairs) {
        QCheckBox *box = p.first;
        QComboBox *list = p.second;
        box->setEnabled(list->count() > 0);
        // A constraint with nothing to choose from is unchecked, so that Finish doesn't treat it
        // as set. This must come before the next step, which reads the check state. Unchecking
        // calls this method again through the signal, but only once, as the box is then already
        // clear.
        if (list->count() == 0)
            box->setChecked(false);
        list->setEnabled(box->isChecked() && list->count() > 0);
    }
    cbMaps->setEnabled(chkAddToMap->isChecked());
}

// Every early return leaves the wizard open for a correction. The parameters are filled before the
// question about the existing file, because the file name is asked from the parameter object
// itself.
void TfrmThickQCWizard::Finish()
{
    if (!FNewObject->Validate())
        return;
    const QString folder = edtGridDirectory->text();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        AskUser(QStringLiteral("Please select a valid folder"), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        edtGridDirectory->setFocus();
        return;
    }
    ThickQC::TCalcParams &p = *FCalcParams;
    // The object belongs to the caller and Finish can run more than once, for instance after an
    // error. Clearing the names first keeps a floating grid from a failed try out of a later
    // discrete run.
    p.FFloatGrid.clear();
    p.FByteGrid.clear();
    p.FSymbolList.clear();
    // These two limits stand only in discrete mode; the floating branch replaces them with the
    // values from the page.
    p.FMinRes = DBL_TRUE_MIN;
    p.FMaxRes = DBL_MAX;
    if (rbFloating3DGrid->isChecked()) {
        // The mode is 1 for a floating grid and 2 for a discrete one, and just one of the two grid
        // names is filled.
        p.FCalcMode = 1;
        p.FFloatGrid = cbFloatingGrid->currentText();
        p.FMinRes = seMinRes->value();
        p.FMaxRes = seMaxRes->value();
    } else {
        p.FCalcMode = 2;
        p.FByteGrid = cbDiscreteGrid->currentText();
        p.FSymbolList = FLithologies->OutputItems();
    }
    // An empty name stands for a constraint that isn't used, so an unchecked box must not pass on
    // the text its list still shows.
    p.FUpperSurface = chkUpper->isChecked() ? cbUpper->currentText() : QString();
    p.FLowerSurface = chkLower->isChecked() ? cbLower->currentText() : QString();
    p.FRegionIn = chkRegion->isChecked() ? cbRegion->currentText() : QString();
    p.FSurfaceName = FNewObject->ObjectName();
    p.FSurfaceGroup = FNewObject->GroupName();
    p.FMapName = chkAddToMap->isChecked() ? cbMaps->currentText() : QString();
    p.SetColorScale(&FColorScale);
    p.FSurfaceDir = folder;
    // A grid file of that name is replaced only when the user agrees.
    if (QFileInfo::exists(p.GetSurfaceFileName())
        && AskUser(QStringLiteral("The grid file \"%1\" exists already. Replace it?").arg(p.GetSurfaceFileName()),
                   TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
               != TModalResult::mrYes)
        return;
    // The whole dialog is disabled during the run, so that Finish can't be clicked a second time
    // before the first run ends.
    setEnabled(false);
    setCursor(Qt::WaitCursor);
    bool ran = false;
    try {
        // A missing callback counts as not run, and the wizard then stays open.
        ran = FOnExecute && FOnExecute(p);
    } catch (const kv::EKvError &e) {
        LogCaught(QStringLiteral("TfrmThickQCWizard"), QStringLiteral("Finish"));
        AskUser(e.Message(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
    // Placed after the try block so that the dialog becomes usable again both after a normal
    // return and after a reported error.
    unsetCursor();
    setEnabled(true);
    // A callback that returns false leaves the wizard open with all its settings.
    if (ran)
        accept();
}
