/*
 * Builds the quality control wizard as four pages, restores the last input and, on Finish, turns
 * the controls into a parameter set for a callback. The constructor does nearly all the set-up:
 * pages first, then the lists, then the signal connections, then the stored values. One pair of
 * radio buttons chooses between 1D models and wells; UpdateEnabled derives from it and from the
 * constraint ticks which controls can be used. FillLithologies follows the chosen well. The
 * parameter object belongs to the caller and is written only in Finish, so a cancelled dialog
 * leaves it as it was.
 */
#include "ekThemesWellQCWizardView.h"
#include "qmHelp.h"

#include "ekFrameSelectOrderedList.h"
#include "ekThemeFacade.h"
#include "ekThemeNeeds.h"
#include "ekThemesQCColorScale.h"
#include "ekThemesWizardFrames.h"
#include "kvErrors.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvLog.h"
#include "kvODVModels.h"
#include "kvUserQuestion.h"
#include "kvWells.h"
#include "kvWizardControl.h"
#include "qmColorBar.h"
#include "qmRegistry.h"
#include "qmSymbols.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Shows a message with a single OK button; the answer is not needed, so it is dropped. The page
// checks below call it before they return false.
void WellQCWizardInform(const QString &AText)
{
    AskUser(AText, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

// Makes a spin box without a parent; the layout it is added to gives it one and with that an
// owner.
QDoubleSpinBox *WellQCSpin(double AValue)
{
    auto *s = new QDoubleSpinBox;
    // The range has to be set before the value: a new QDoubleSpinBox ends at 99.99, so the 1000
    // for seMaxRes would be cut to 99.99 if setValue came first. Values are kept to three
    // decimals.
    s->setRange(-1e9, 1e9);
    s->setDecimals(3);
    s->setSingleStep(10);
    s->setValue(AValue);
    return s;
}

} // namespace

// ACalcParams is kept as a bare pointer and dereferenced in Finish, so it must be valid and
// outlive the dialog's use. The callback is moved into the dialog and may be empty.
TfrmWellQCWizard::TfrmWellQCWizard(QWidget *AOwner, WellQC::TCalcParams *ACalcParams, TOnExecuteWellQC AOnExecute)
    : QDialog(AOwner), FCalcParams(ACalcParams), FOnExecute(std::move(AOnExecute))
{
    SetHelpContext(this, 20022);
    setObjectName(QStringLiteral("frmWellQCWizard"));
    setWindowTitle(QStringLiteral("Layer Model Quality Control"));
    auto *root = new QVBoxLayout(this);
    Wizard = new TekWizardControl(this);
    root->addWidget(Wizard);

    auto *welcome = new QLabel(QStringLiteral(
        "The cumulated thickness of a resistivity interval in 1D models, or of a group of lithologies in wells. Only "
        "the parts of the layers between the surfaces count. The result points carry the thickness as Z and are "
        "coloured by its percentage of the whole model or well."));
    welcome->setWordWrap(true);
    // The welcome text is handed to the need panel, and the panel is what becomes the page. Its
    // page index is kept for the GuardNext call at the end of the constructor.
    auto *need = new TThemeNeedPanel(TThemeNeed::LayerModelQC, welcome);
    const int pNeed =
        Wizard->AddPage(need, QStringLiteral("Welcome"),
                        QStringLiteral("Check 1D models or wells between two surfaces, e.g. to do quality control of a "
                                       "layer model."));

    auto *modePage = new QGroupBox(QStringLiteral("Calculation Mode"));
    auto *gl = new QGridLayout(modePage);
    rbModels = new QRadioButton(QStringLiteral("1D models"));
    rbModels->setObjectName(QStringLiteral("rbModels"));
    rbWells = new QRadioButton(QStringLiteral("Wells"));
    rbWells->setObjectName(QStringLiteral("rbWells"));
    cbModels = new QComboBox;
    cbModels->setObjectName(QStringLiteral("cbModels"));
    cbWells = new QComboBox;
    cbWells->setObjectName(QStringLiteral("cbWells"));
    seMinRes = WellQCSpin(0);
    seMinRes->setObjectName(QStringLiteral("seMinRes"));
    seMaxRes = WellQCSpin(1000);
    seMaxRes->setObjectName(QStringLiteral("seMaxRes"));
    FLithologies = new TFrameSelectOrderedList;
    gl->addWidget(rbModels, 0, 0, 1, 2);
    gl->addWidget(cbModels, 1, 0, 1, 2);
    gl->addWidget(new QLabel(QStringLiteral("Min. (Inclusive)")), 2, 0);
    gl->addWidget(seMinRes, 2, 1);
    gl->addWidget(new QLabel(QStringLiteral("Max. (Exclusive)")), 3, 0);
    gl->addWidget(seMaxRes, 3, 1);
    gl->addWidget(rbWells, 4, 0, 1, 2);
    gl->addWidget(cbWells, 5, 0, 1, 2);
    gl->addWidget(FLithologies, 6, 0, 1, 2);
    // The index of this page is kept because the check for its Next button is attached further
    // down, once the lists are filled.
    const int pMode =
        Wizard->AddPage(modePage, QStringLiteral("Wells or Models"),
                        QStringLiteral("Select 1D models and resistivity interval to calculate the cumulated thickness "
                                       "of these resistivities within a layer. Or select wells and lithologies."));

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
    cl->addRow(chkUpper, cbUpper);
    cl->addRow(chkLower, cbLower);
    cl->addRow(chkRegion, cbRegion);
    Wizard->AddPage(constrains, QStringLiteral("Constraints"),
                    QStringLiteral("Add one or more constraints to the calculation e.g. within a layer in a layered "
                                   "model and within a region."));

    auto *result = new QGroupBox(QStringLiteral("Resulting XYZ Points"));
    auto *rl = new QFormLayout(result);
    FNewObject = new TFrame2;
    FNewObject->Initialize(TekKvObjectType::otXYZPoints);
    // Only the group is chosen: the points take the saved file's name.
    FNewObject->eName->setEnabled(false);
    rl->addRow(FNewObject);
    bColorScale = new QPushButton(QStringLiteral("Colorscale..."));
    ColorBar = new TqmColorBar;
    ColorBar->setMinimumHeight(40);
    rl->addRow(bColorScale, ColorBar);
    Wizard->AddPage(result, QStringLiteral("Point Result"),
                    QStringLiteral("Choose the group where the resulting XYZ points are to be added. Select a color "
                                   "scale used to visualize the percentage cumulated thickness. "));

    // The list is walked from its end, so the combo box shows the models in reverse order of the
    // manager's list. Models that are offline or disabled are left out, and they also don't count
    // when the default mode is chosen below.
    const std::vector<TekKvODVModels *> models = TekKalvoraManager::GetKvObjectsOf<TekKvODVModels>();
    for (auto it = models.rbegin(); it != models.rend(); ++it)
        if ((*it)->Online() && (*it)->Enabled())
            cbModels->addItem((*it)->DisplayName());
    // One list object serves wells, grids and regions in turn, so its names must be copied into
    // the combo boxes before the next fill call. Both surface boxes get the same grid names.
    TObjectList list;
    TObjHandlingUtils::FillWellList(list);
    cbWells->addItems(list.Names);
    TObjHandlingUtils::FillGridList(list);
    cbUpper->addItems(list.Names);
    cbLower->addItems(list.Names);
    TObjHandlingUtils::FillRegionList(list);
    cbRegion->addItems(list.Names);
    // Wells are the choice when the project holds wells and no 1D models.
    (cbModels->count() == 0 && cbWells->count() > 0 ? rbWells : rbModels)->setChecked(true);
    FColorScale.InitPredefined(QStringLiteral("Red Green 0-100"));
    ColorBar->SetColorScale(&FColorScale);

    // A switch of mode fires toggled on both buttons, so UpdateEnabled runs twice. That does no
    // harm, as it only reads the present state and sets the controls from it.
    for (QRadioButton *r : {rbModels, rbWells})
        connect(r, &QRadioButton::toggled, this, [this] { UpdateEnabled(); });
    // Connected after the wells were added, so the first entry becoming current did not reach
    // FillLithologies; the direct call further down makes up for it.
    connect(cbWells, &QComboBox::currentTextChanged, this, [this] { FillLithologies(); });
    for (QCheckBox *c : {chkUpper, chkLower, chkRegion})
        connect(c, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
    // The scale is edited in place in FColorScale, the same object Finish passes on. It is given
    // to the bar again afterwards so that the preview follows the edit.
    connect(bColorScale, &QPushButton::clicked, this, [this] {
        EditQCThemeColorScale(this, &FColorScale);
        ColorBar->SetColorScale(&FColorScale);
    });
    // Checks only the side that is chosen: wrong resistivity limits don't matter in well mode, nor
    // does an empty lithology selection in model mode. Each refusal tells the user the reason
    // first.
    Wizard->Events(pMode).Next = [this] {
        if (rbModels->isChecked()) {
            if (cbModels->count() == 0) {
                WellQCWizardInform(QStringLiteral("No 1D models available in the project. Please import 1D models."));
                return false;
            }
            // The minimum is inclusive and the maximum exclusive, so equal limits would describe
            // an empty interval: 0 and 1000 pass, 100 and 100 are refused.
            if (seMinRes->value() >= seMaxRes->value()) {
                WellQCWizardInform(QStringLiteral("Minimum resistivity must be smaller than maximum resistivity."));
                return false;
            }
            return true;
        }
        if (cbWells->count() == 0) {
            WellQCWizardInform(QStringLiteral("No wells available in the project. Please import wells."));
            return false;
        }
        if (!FLithologies->Validate()) {
            WellQCWizardInform(QStringLiteral("Please select at least one lithology."));
            return false;
        }
        return true;
    };
    connect(Wizard, &TekWizardControl::FinishClicked, this, &TfrmWellQCWizard::Finish);
    connect(Wizard, &TekWizardControl::CancelClicked, this, &QDialog::reject);
    // These two calls set the starting state by hand, because the defaults were chosen before the
    // signals were connected. The stored values come after them, when lists and connections exist,
    // so a restored change of well or mode runs the same handlers as a click.
    FillLithologies();
    UpdateEnabled();
    // Without a registry object the defaults set above stay in place.
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(this);
    Wizard->SetActivePage(0);
    // Nothing starts without the objects the theme needs.
    need->GuardNext(*Wizard, pNeed, {cbModels, cbWells});
}

// Rebuilds the lithology list from the symbols of the current well object. If no well object is
// found, the list is initialised with no items, so entries of an earlier well can't remain.
void TfrmWellQCWizard::FillLithologies()
{
    TOrderedItems items;
    if (TekKvWells *wells = TObjHandlingUtils::GetWells(cbWells->currentText()))
        for (int i = 0; i < wells->Symbols()->Count(); ++i) {
            const TqmSymbol *s = wells->Symbols()->Items(i);
            // Value, upper-case code and text are joined by underscores: value 3, code "ds" and
            // text "Sand" give "3_DS_Sand". Finish passes on the frame's output items as
            // FSymbolList, so a change of this format reaches the calculation.
            items.Names << QString::number(s->Value()) + QLatin1Char('_') + s->Code().toUpper() + QLatin1Char('_')
                               + s->Text();
            // Names and Objects are kept the same length, with one null object per name.
            items.Objects.push_back(nullptr);
        }
    FLithologies->Initialize(&items, 1, nullptr, true, false);
}

// Can be called at any time and repeatedly, since it works from the current ticks and list sizes
// alone.
void TfrmWellQCWizard::UpdateEnabled()
{
    const bool models = rbModels->isChecked();
    cbModels->setEnabled(models);
    seMinRes->setEnabled(models);
    seMaxRes->setEnabled(models);
    cbWells->setEnabled(!models);
    FLithologies->SetFrameEnabled(!models);
    const std::pair<QCheckBox *, QComboBox *> pairs[] = {
        {chkUpper, cbUpper}, {chkLower, cbLower}, {chkRegion, cbRegion}};
    for (const auto &p : pairs) {
        QCheckBox *box = p.first;
        QComboBox *list = p.second;
        box->setEnabled(list->count() > 0);
        // A constraint with nothing to choose from can't stay ticked, even if a stored setting
        // ticked it. Clearing the tick fires toggled and enters this method again, but the inner
        // call finds the box already clear, so the nesting ends there.
        if (list->count() == 0)
            box->setChecked(false);
        list->setEnabled(box->isChecked() && list->count() > 0);
    }
}

// Stores the input whether the dialog was finished or cancelled. The child widgets still exist
// here, because Qt deletes them later, in the base class destructor.
TfrmWellQCWizard::~TfrmWellQCWizard()
{
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(this);
}

void TfrmWellQCWizard::Finish()
{
    WellQC::TCalcParams &p = *FCalcParams;
    // Model and well settings are both copied whatever the mode is; FWellMode tells which of them
    // applies.
    p.FModelName = cbModels->currentText();
    p.FMinRes = seMinRes->value();
    p.FMaxRes = seMaxRes->value();
    p.FWellName = cbWells->currentText();
    p.FWellMode = rbWells->isChecked();
    // The symbol list is left empty in model mode, even if lithologies are still selected in the
    // disabled frame.
    p.FSymbolList = p.FWellMode ? FLithologies->OutputItems() : QStringList();
    // An empty name stands for a constraint that is not ticked. The combo box alone would not
    // tell, as it keeps a current entry while disabled.
    p.FUpperSurface = chkUpper->isChecked() ? cbUpper->currentText() : QString();
    p.FLowerSurface = chkLower->isChecked() ? cbLower->currentText() : QString();
    p.FRegionIn = chkRegion->isChecked() ? cbRegion->currentText() : QString();
    p.FPointName = FNewObject->ObjectName();
    p.FPointGroup = FNewObject->GroupName();
    p.SetColorScale(&FColorScale);
    // The dialog is disabled during the run so that Finish can't be clicked a second time; the
    // cursor and the enabled state are put back before it closes.
    setEnabled(false);
    setCursor(Qt::WaitCursor);
    try {
        if (FOnExecute)
            FOnExecute(p);
    } catch (const kv::EKvError &e) {
        LogCaught(QStringLiteral("TfrmWellQCWizard"), QStringLiteral("Finish"));
        AskUser(e.Message(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
    unsetCursor();
    setEnabled(true);
    accept();
}
