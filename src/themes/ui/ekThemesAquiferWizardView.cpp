/*
 * Collects the settings of an aquifer vulnerability calculation over five wizard pages and hands
 * them to a callback. The constructor creates the widgets, connects them, then restores stored
 * values and fills the combo boxes; the enabled states are synchronised after that because they
 * depend on the filled lists. Leaving the model type page rebuilds the list of layers or
 * lithologies, which MoveSelected then distributes between aquifers and aquitards. Finish checks
 * the output settings, writes the input into the caller's TAquiferParams, refuses existing grid
 * files, stores a few values in the registry and starts the callback. The dialog is accepted when
 * Finish returns true.
 */
#include "ekThemesAquiferWizardView.h"
#include "ekThemesQCColorScale.h"
#include "qmHelp.h"

#include "ekThemeNeeds.h"
#include "ekThemesWizardFrames.h"
#include "kvKalvoraGlobal.h"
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
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// Each entry is one displayed line and an empty entry gives a blank one. The constructor joins
// them with newlines, so the strings carry none themselves.
const char *const AquiferWelcomeLines[] = {
    "This wizard guides you through the process of creating aquifer vulnerability ",
    "maps based on a hydrostratigraphic model or a lithologic voxel model. The ",
    "user selects aquifers and aquitards and sets the minimum cumulated ",
    "thickness of those for the calculations. Aquitards are considered as ",
    "protective due to contamination of aquifers found below.",
    "",
    "",
    "Calculation details:",
    "The output is green if the total amount of aquitards is on top of aquifers and ",
    "if both exceeds the minimum values. If there is not enough aquitard above ",
    "aquifer the result is red.  ",
    "",
    "Layer model: ",
    "If surface constraints are used only the aquitard and aquifer between the ",
    "surfaces are considered. ",
    "",
    "Lithology voxel model: ",
    "If surface constraints are used all voxels with center between the surfaces ",
    "are considered. The total thickness of these voxels is used, not ",
    "the overlap.",
};

// The range must be set before the value: a QDoubleSpinBox clamps setValue to its current range,
// which ends at 99.99 by default. The lower bound of 0.01 is the smallest amount two decimals can
// show, so a thickness of zero can't be entered.
QDoubleSpinBox *AquiferSpin(const char *AName, double AValue)
{
    auto *s = new QDoubleSpinBox;
    s->setObjectName(QString::fromLatin1(AName));
    s->setDecimals(2);
    s->setRange(0.01, 1e9);
    s->setSingleStep(10);
    s->setValue(AValue);
    return s;
}

// ExtendedSelection lets the user mark several rows with Ctrl or Shift; MoveSelected takes all
// marked rows in one click.
QListWidget *AquiferList(const char *AName)
{
    auto *l = new QListWidget;
    l->setObjectName(QString::fromLatin1(AName));
    l->setSelectionMode(QAbstractItemView::ExtendedSelection);
    return l;
}

} // namespace

// ACalcParams is kept as a plain pointer and is not owned here. Finish writes the results through
// it, so it must point to a live object for as long as the dialog can be finished. The callback is
// moved into the dialog and may be empty, in which case Finish just fills the parameters.
TfrmAquiferWizard::TfrmAquiferWizard(QWidget *AOwner, TAquiferParams *ACalcParams, TOnExecuteAquifer AOnExecuteAquifer)
    : QDialog(AOwner), FCalcParams(ACalcParams), FOnExecuteAquifer(std::move(AOnExecuteAquifer))
{
    SetHelpContext(this, 20032);
    setObjectName(QStringLiteral("frmAquiferWizard"));
    setWindowTitle(QStringLiteral("Aquifer Vulnerability Maps"));
    auto *root = new QVBoxLayout(this);
    Wizard = new TekWizardControl(this);
    Wizard->SetJumpButtonsVisible(true);
    Wizard->SetHelpButtonVisible(true);
    root->addWidget(Wizard);

    auto *welcome = new QTextEdit;
    welcome->setReadOnly(true);
    QStringList lines;
    for (const char *l : AquiferWelcomeLines)
        lines << QString::fromLatin1(l);
    welcome->setPlainText(lines.join(QLatin1Char('\n')));
    auto *need = new TThemeNeedPanel(TThemeNeed::Aquifer, welcome);
    // The index returned by AddPage is kept for the pages that get a Next handler further down;
    // the constraints and results pages have none.
    const int pWelcome = Wizard->AddPage(
        need, QStringLiteral("Welcome"),
        QStringLiteral("Create aquifer vulnerability maps from a layer model or a lithology voxel model."));

    auto *typePage = new QWidget;
    auto *tl = new QVBoxLayout(typePage);
    auto *typeBox = new QGroupBox(QStringLiteral("Input Model"));
    auto *tb = new QVBoxLayout(typeBox);
    // Radio buttons with the same parent exclude each other, so checking one of this pair unchecks
    // the other. The layer model is the initial choice because it needs no voxel model to exist.
    rbLayerModel = new QRadioButton(QStringLiteral("Layer Model"));
    rbLayerModel->setObjectName(QStringLiteral("rbLayerModel"));
    rbGrid3DModel = new QRadioButton(QStringLiteral("Voxel Model with Lithologies"));
    rbGrid3DModel->setObjectName(QStringLiteral("rbGrid3DModel"));
    rbLayerModel->setChecked(true);
    cbGrid3D = new QComboBox;
    cbGrid3D->setObjectName(QStringLiteral("cbGrid3D"));
    tb->addWidget(rbLayerModel);
    tb->addWidget(rbGrid3DModel);
    tb->addWidget(cbGrid3D);
    tl->addWidget(typeBox);
    tl->addStretch(1);
    const int pType = Wizard->AddPage(typePage, QStringLiteral("Model Type"),
                                      QStringLiteral("Select a layer model group or a voxel model."));

    auto *groupsPage = new QWidget;
    auto *gl = new QVBoxLayout(groupsPage);
    auto *groupsBox = new QGroupBox(QStringLiteral("Groups of Aquifers and Aquitards"));
    auto *gg = new QGridLayout(groupsBox);
    lstInput = AquiferList("lstInput");
    lstAqifers = AquiferList("lstAqifers");
    lstNonAqifers = AquiferList("lstNonAqifers");
    bToAquifers = new QPushButton(QStringLiteral(">"));
    bFromAquifers = new QPushButton(QStringLiteral("<"));
    bToAquitards = new QPushButton(QStringLiteral(">"));
    bFromAquitards = new QPushButton(QStringLiteral("<"));
    // The input list spans all four rows. Rows 0 and 1 hold the buttons beside the aquifer list,
    // rows 2 and 3 those beside the aquitard list, so each pair of arrows acts on the list to its
    // right.
    gg->addWidget(lstInput, 0, 0, 4, 1);
    gg->addWidget(bToAquifers, 0, 1);
    gg->addWidget(bFromAquifers, 1, 1);
    gg->addWidget(bToAquitards, 2, 1);
    gg->addWidget(bFromAquitards, 3, 1);
    auto *aqBox = new QVBoxLayout;
    aqBox->addWidget(new QLabel(QStringLiteral("Aquifers")));
    aqBox->addWidget(lstAqifers);
    gg->addLayout(aqBox, 0, 2, 2, 1);
    auto *ntBox = new QVBoxLayout;
    ntBox->addWidget(new QLabel(QStringLiteral("Aquitards (Non Aquifers)")));
    ntBox->addWidget(lstNonAqifers);
    gg->addLayout(ntBox, 2, 2, 2, 1);
    gl->addWidget(groupsBox);
    const int pGroups = Wizard->AddPage(groupsPage, QStringLiteral("Aquifers"),
                                        QStringLiteral("Make groups of aquifers and aquitards."));

    auto *consPage = new QWidget;
    auto *cl = new QVBoxLayout(consPage);
    auto *consBox = new QGroupBox(QStringLiteral("Calculation Constraints"));
    auto *cg = new QGridLayout(consBox);
    seMinAquitard = AquiferSpin("seMinAquitard", 10);
    seMinAquifer = AquiferSpin("seMinAquifer", 0.01);
    cg->addWidget(new QLabel(QStringLiteral("Min. Cumulated Aquitard Thickness to be Protective ")), 0, 0);
    cg->addWidget(seMinAquitard, 0, 1);
    cg->addWidget(new QLabel(QStringLiteral("Min. Cumulated Aquifer Thickness to be Considered")), 1, 0);
    cg->addWidget(seMinAquifer, 1, 1);
    chkUpperSurface = new QCheckBox(QStringLiteral("Upper Surface"));
    chkUpperSurface->setObjectName(QStringLiteral("chkUpperSurface"));
    chkLowerSurface = new QCheckBox(QStringLiteral("Lower Surface"));
    chkLowerSurface->setObjectName(QStringLiteral("chkLowerSurface"));
    chkRegion = new QCheckBox(QStringLiteral("Region"));
    chkRegion->setObjectName(QStringLiteral("chkRegion"));
    cbUpperSurface = new QComboBox;
    cbUpperSurface->setObjectName(QStringLiteral("cbUpperSurface"));
    cbLowerSurface = new QComboBox;
    cbLowerSurface->setObjectName(QStringLiteral("cbLowerSurface"));
    cbRegion = new QComboBox;
    cbRegion->setObjectName(QStringLiteral("cbRegion"));
    cg->addWidget(chkUpperSurface, 2, 0);
    cg->addWidget(cbUpperSurface, 2, 1);
    cg->addWidget(chkLowerSurface, 3, 0);
    cg->addWidget(cbLowerSurface, 3, 1);
    cg->addWidget(chkRegion, 4, 0);
    cg->addWidget(cbRegion, 4, 1);
    cl->addWidget(consBox);
    cl->addStretch(1);
    Wizard->AddPage(consPage, QStringLiteral("Constraints"),
                    QStringLiteral("Set minimum values and optionally surface and region constraints."));

    auto *resultPage = new QWidget;
    auto *rl = new QVBoxLayout(resultPage);
    auto *resultBox = new QGroupBox(QStringLiteral("Resulting 2D Surface"));
    auto *rf = new QFormLayout(resultBox);
    frmResult2DGrid = new TFrame2;
    frmResult2DGrid->setObjectName(QStringLiteral("frmResult2DGrid"));
    frmResult2DGrid->SetNameLabel(QStringLiteral("Grid Prefix"));
    rf->addRow(frmResult2DGrid);
    auto *folderRow = new QHBoxLayout;
    edtGridDirectory = new QLineEdit;
    edtGridDirectory->setObjectName(QStringLiteral("edtGridDirectory"));
    // The path can't be typed; it comes from the folder dialog or from the registry. Finish still
    // tests it, since a stored folder may have been removed since.
    edtGridDirectory->setReadOnly(true);
    bGridDirectory = new QPushButton(QStringLiteral("..."));
    folderRow->addWidget(edtGridDirectory, 1);
    folderRow->addWidget(bGridDirectory);
    rf->addRow(QStringLiteral("Output Directory"), folderRow);
    bColorScale = new QPushButton(QStringLiteral("Colorscale..."));
    bColorScale->setObjectName(QStringLiteral("bColorScale"));
    ColorBar = new TqmColorBar;
    ColorBar->setMinimumHeight(40);
    rf->addRow(bColorScale, ColorBar);
    chkAddtoMap = new QCheckBox(QStringLiteral("Add Results to Map"));
    chkAddtoMap->setObjectName(QStringLiteral("chkAddtoMap"));
    chkAddtoMap->setChecked(true);
    cbMaps = new QComboBox;
    cbMaps->setObjectName(QStringLiteral("cbMaps"));
    rf->addRow(chkAddtoMap, cbMaps);
    rl->addWidget(resultBox);
    rl->addStretch(1);
    Wizard->AddPage(
        resultPage, QStringLiteral("Results"),
        QStringLiteral("Add settings for the output and a colorscale used in the cumulated aquitard surface."));

    Wizard->Events(pWelcome).Next = [this] {
        UpdateModelTypeControls();
        return true;
    };
    // Passing this page rebuilds the input list and empties both groups. Going back and forth over
    // it therefore discards an assignment already made, even when the model was not changed.
    Wizard->Events(pType).Next = [this] {
        FillInputList();
        return true;
    };
    // The aquifers are tested first, so with both lists empty the user is asked for an aquifer,
    // and for an aquitard on the next try. A null message means that both groups have an entry.
    Wizard->Events(pGroups).Next = [this] {
        const char *missing = lstAqifers->count() == 0      ? "Please select at least one aquifer."
                              : lstNonAqifers->count() == 0 ? "Please select at least one aquitard."
                                                            : nullptr;
        if (!missing)
            return true;
        AskUser(QString::fromLatin1(missing), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        lstInput->setFocus();
        return false;
    };
    connect(bToAquifers, &QPushButton::clicked, this, [this] { MoveSelected(lstInput, lstAqifers); });
    connect(bFromAquifers, &QPushButton::clicked, this, [this] { MoveSelected(lstAqifers, lstInput); });
    connect(bToAquitards, &QPushButton::clicked, this, [this] { MoveSelected(lstInput, lstNonAqifers); });
    connect(bFromAquitards, &QPushButton::clicked, this, [this] { MoveSelected(lstNonAqifers, lstInput); });
    // One connection is enough for the pair: because the buttons are exclusive, choosing the voxel
    // model toggles this one as well.
    connect(rbLayerModel, &QRadioButton::toggled, this, [this] { UpdateModelTypeControls(); });
    for (QCheckBox *c : {chkUpperSurface, chkLowerSurface, chkRegion})
        connect(c, &QCheckBox::toggled, this, [this] { UpdateConstrainControls(); });
    connect(chkAddtoMap, &QCheckBox::toggled, cbMaps, &QWidget::setEnabled);
    connect(bGridDirectory, &QPushButton::clicked, this, [this] {
        const QString d =
            QFileDialog::getExistingDirectory(this, QStringLiteral("Output Directory"), edtGridDirectory->text());
        // getExistingDirectory returns an empty string when the user cancels; the folder chosen
        // before then stays.
        if (!d.isEmpty())
            edtGridDirectory->setText(QDir::toNativeSeparators(d));
    });
    connect(bColorScale, &QPushButton::clicked, this, [this] {
        EditQCThemeColorScale(this, &FColorScale);
        // The scale is edited in place, so the bar is given the same object again after the dialog
        // to show the new colours.
        ColorBar->SetColorScale(&FColorScale);
    });
    connect(Wizard, &TekWizardControl::FinishClicked, this, [this] {
        if (Finish())
            accept();
    });
    connect(Wizard, &TekWizardControl::CancelClicked, this, &QDialog::reject);

    TqmRegistry *reg = ProgramRegistry();
    if (reg)
        reg->GetValue(this);
    // The same list object is refilled for voxel models, regions, grids and maps in turn, so its
    // names must be copied into the combo boxes before the next fill.
    TObjectList list;
    TObjHandlingUtils::FillGrid3DList(list, true);
    cbGrid3D->addItems(list.Names);
    if (reg) {
        // The current value of the spin box serves as the default, so 10 and 0.01 remain when
        // nothing is stored. The key MinNonAquifer belongs to the aquitard thickness; Finish
        // writes the same keys, and a change here must be made there too.
        seMinAquitard->setValue(reg->GetValue(this, QStringLiteral("MinNonAquifer"), seMinAquitard->value()));
        seMinAquifer->setValue(reg->GetValue(this, QStringLiteral("MinAquifer"), seMinAquifer->value()));
    }
    TObjHandlingUtils::FillRegionList(list);
    cbRegion->addItems(list.Names);
    TObjHandlingUtils::FillGridList(list);
    cbUpperSurface->addItems(list.Names);
    cbLowerSurface->addItems(list.Names);
    // Has to follow the filling of the region and surface boxes, because it disables the check box
    // of an empty one.
    UpdateConstrainControls();
    frmResult2DGrid->Initialize(TekKvObjectType::otSurface);
    FColorScale.InitPredefined(QStringLiteral("Red Green 0-100"));
    ColorBar->SetColorScale(&FColorScale);
    if (reg)
        edtGridDirectory->setText(reg->GetValue(this, QStringLiteral("Directory"), QString()));
    TObjHandlingUtils::FillMapList(list);
    cbMaps->addItems(list.Names);
    // The check box was ticked before its signal was connected, so the initial state of the map
    // list is set by hand.
    cbMaps->setEnabled(chkAddtoMap->isChecked());
    UpdateModelTypeControls();
    Wizard->SetActivePage(0);
    // Nothing starts without the objects the theme needs.
    need->GuardNext(*Wizard, pWelcome, {cbGrid3D});
}

// Runs after a cancel as well as after a finish, so what this call stores is kept either way. The
// folder and the thicknesses are different: they are stored in Finish, once its checks have
// passed.
TfrmAquiferWizard::~TfrmAquiferWizard()
{
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(this);
}

// Without a voxel model the choice falls back to the layer model. That setChecked can emit toggled
// and enter this method again through the connection; the nested call finds the button already
// checked, emits nothing and ends the recursion. The combo box comes last because it depends on
// the choice that results.
void TfrmAquiferWizard::UpdateModelTypeControls()
{
    rbGrid3DModel->setEnabled(cbGrid3D->count() > 0);
    if (cbGrid3D->count() == 0)
        rbLayerModel->setChecked(true);
    cbGrid3D->setEnabled(rbGrid3DModel->isChecked());
}

// A constraint can be ticked if its box has something to choose, and the box is enabled while the
// constraint is ticked. Clearing a tick emits toggled and re-enters this method once; the second
// pass changes no tick. The tick is read again for the combo box, after it may have been cleared.
void TfrmAquiferWizard::UpdateConstrainControls()
{
    const std::pair<QCheckBox *, QComboBox *> pairs[] = {
        {chkUpperSurface, cbUpperSurface}, {chkLowerSurface, cbLowerSurface}, {chkRegion, cbRegion}};
    for (const auto &p : pairs) {
        const bool has = p.second->count() > 0;
        p.first->setEnabled(has);
        if (!has)
            p.first->setChecked(false);
        p.second->setEnabled(has && p.first->isChecked());
    }
}

// The groups are cleared together with the input because their entries are names from the model
// chosen before; layer names would mean nothing in a voxel run, and the other way round.
void TfrmAquiferWizard::FillInputList()
{
    lstInput->clear();
    lstAqifers->clear();
    lstNonAqifers->clear();
    QStringList names;
    if (rbLayerModel->isChecked()) {
        TObjectList list;
        TObjHandlingUtils::FillLayerList(list);
        names = list.Names;
    } else {
        TqmSymbols symbols;
        TObjHandlingUtils::GetGrid3DSymbols(cbGrid3D->currentText(), symbols);
        for (int i = 0; i < symbols.Count(); ++i) {
            const TqmSymbol *s = symbols.Items(i);
            // The entry is value, upper-case code and text joined by underscores: value 3, code
            // "c" and text "Clay" give "3_C_Clay". Finish passes these strings on unchanged, so
            // whatever reads the lists has to expect this form.
            names << QString::number(s->Value()) + QLatin1Char('_') + s->Code().toUpper() + QLatin1Char('_')
                         + s->Text();
        }
    }
    // The hint of an entry is the entry itself (names longer than the list is wide).
    for (const QString &n : names) {
        // Constructing the item with a list as parent appends it there and gives the list
        // ownership.
        auto *item = new QListWidgetItem(n, lstInput);
        item->setToolTip(n);
    }
}

// An entry leaves its source list when it is moved, so it can't end up in both groups. An entry
// moved back goes to the end of the input list, not to its former place.
void TfrmAquiferWizard::MoveSelected(QListWidget *AFrom, QListWidget *ATo)
{
    QList<int> rows;
    for (int i = 0; i < AFrom->count(); ++i)
        if (AFrom->item(i)->isSelected())
            rows << i;
    if (rows.isEmpty()) {
        AskUser(QStringLiteral("Please select an object"), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return;
    }
    // The clones are appended first, in list order and with text and hint, while the row numbers
    // in the source still hold.
    for (int r : rows)
        ATo->addItem(AFrom->item(r)->clone());
    // Rows are removed from the bottom up because takeItem shifts the rows below it. With rows 1
    // and 3 selected, taking 3 first leaves 1 valid; taking 1 first would make 3 point at the
    // former row 4. takeItem also hands ownership to the caller, hence the delete.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        delete AFrom->takeItem(*it);
}

// Returning false keeps the dialog open for a correction. The first three checks run before the
// caller's parameters are touched.
bool TfrmAquiferWizard::Finish()
{
    if (!frmResult2DGrid->Validate())
        return false;
    if (edtGridDirectory->text().isEmpty() || !QFileInfo(edtGridDirectory->text()).isDir()) {
        AskUser(QStringLiteral("Please select a valid directory."), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        edtGridDirectory->setFocus();
        return false;
    }
    // An index below zero means there is no map to choose from, so the user has to untick the
    // option to go on.
    if (chkAddtoMap->isChecked() && cbMaps->currentIndex() < 0) {
        AskUser(QStringLiteral("Please tick off the Add Results to Map option."), TMsgDlgType::mtInformation,
                {TMsgDlgBtn::mbOK});
        chkAddtoMap->setFocus();
        return false;
    }
    TAquiferParams &p = *FCalcParams;
    // Mode 1 is the layer model and mode 2 the voxel model. The voxel grid name stays empty in
    // mode 1 even though the combo box may show one.
    p.CalcMode = rbLayerModel->isChecked() ? 1 : 2;
    p.ByteGrid = p.CalcMode == 2 ? cbGrid3D->currentText() : QString();
    auto texts = [](const QListWidget *AList) {
        QStringList out;
        for (int i = 0; i < AList->count(); ++i)
            out << AList->item(i)->text();
        return out;
    };
    p.AqiferList = texts(lstAqifers);
    p.NonAqiferList = texts(lstNonAqifers);
    // An empty name stands for a constraint that is not used; the text of a disabled box is not
    // passed on. The region and the map below follow the same rule.
    p.UpperSurface = chkUpperSurface->isChecked() ? cbUpperSurface->currentText() : QString();
    p.LowerSurface = chkLowerSurface->isChecked() ? cbLowerSurface->currentText() : QString();
    p.RegionIn = chkRegion->isChecked() ? cbRegion->currentText() : QString();
    p.MinAquiferThick = seMinAquifer->value();
    p.MinNonAquiferThick = seMinAquitard->value();
    p.GridPrefix = frmResult2DGrid->ObjectName();
    p.GridGroup = frmResult2DGrid->GroupName();
    p.ColorScale.Assign(&FColorScale);
    p.GridFolder = edtGridDirectory->text();
    p.Map = chkAddtoMap->isChecked() ? cbMaps->currentText() : QString();
    // The two result files are tested after the parameters are filled because the file names come
    // from the parameter object itself. A refusal therefore leaves the caller's object already
    // changed; the next Finish overwrites the same fields.
    for (bool thick : {true, false})
        if (QFileInfo::exists(p.GetSurfaceFileName(thick))) {
            AskUser(QStringLiteral("The grid file: ") + p.GetSurfaceFileName(thick)
                        + QStringLiteral(" already exists. Please change the output directory or prefix"),
                    TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
            return false;
        }
    // Stored before the run, so the settings are kept however the calculation ends.
    if (TqmRegistry *reg = ProgramRegistry()) {
        reg->SetValue(this, QStringLiteral("Directory"), p.GridFolder);
        reg->SetValue(this, QStringLiteral("MinNonAquifer"), p.MinNonAquiferThick);
        reg->SetValue(this, QStringLiteral("MinAquifer"), p.MinAquiferThick);
    }
    // The calculation runs while the dialog is still open; accept follows after the return. No
    // result is read from the callback, so it has to report its own problems.
    if (FOnExecuteAquifer)
        FOnExecuteAquifer(p);
    return true;
}
