/*
 * Builds the wizard pages, fills them with the project's wells, regions, layers and maps, and
 * hands the choices to an execute callback. Layer rows move between an input list and two target
 * lists, so a row sits in one list at a time. Next handlers hold the user on a page until its
 * input will do. Finish gathers the widgets into a TScreenParams and runs the callback. The dialog
 * owns the colour scale and shares it by pointer with the bar, the editor and the parameters.
 */
#include "ekThemesScreenWizard.h"

#include "ekThemeFacade.h"
#include "ekThemeNeeds.h"
#include "ekThemesQCColorScale.h"
#include "ekThemesWizardFrames.h"
#include "kvErrors.h"
#include "kvFormatSettings.h"
#include "kvKalvoraGlobal.h"
#include "kvLog.h"
#include "kvUserQuestion.h"
#include "kvWizardControl.h"
#include "qmColorBar.h"
#include "qmColorScale.h"
#include "qmHelp.h"
#include "qmRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Names as comma-separated text; a name with blanks, commas or quotes in double quotes.
QString ScreenWizardCommaText(const QStringList &ANames)
{
    QStringList out;
    for (const QString &n : ANames) {
        if (n.contains(QLatin1Char(' ')) || n.contains(QLatin1Char(',')) || n.contains(QLatin1Char('"'))) {
            // Inner quotes are doubled before the outer pair goes on, so the text can be split
            // again without doubt: Sand "A" becomes "Sand ""A""", while Clay stays as it is.
            QString q = n;
            q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            out << QLatin1Char('"') + q + QLatin1Char('"');
        } else
            out << n;
    }
    return out.join(QLatin1Char(','));
}

// Reads the rows from top to bottom, so the names keep the order shown in the list; an empty list
// gives an empty result.
QStringList ScreenWizardItems(const QListWidget *AList)
{
    QStringList names;
    for (int i = 0; i < AList->count(); ++i)
        names << AList->item(i)->text();
    return names;
}

} // namespace

// Creates the widgets first, then loads the project lists, then the stored settings, and connects
// the signals last, so that filling the widgets does not set off the handlers.
TfrmScreenWizard::TfrmScreenWizard(QWidget *AOwner, TOnExecuteScreen AOnExecuteScreen)
    : QDialog(AOwner), FOnExecuteScreen(std::move(AOnExecuteScreen)), FColorScale(std::make_unique<TqmColorScale>())
{
    setObjectName(QStringLiteral("frmScreenWizard"));
    setWindowTitle(QStringLiteral("Screen Theme Wizard"));
    auto *root = new QVBoxLayout(this);
    SetHelpContext(this, 20040);
    Wizard = new TekWizardControl(this);
    Wizard->SetJumpButtonsVisible(true);
    Wizard->SetHelpButtonVisible(true);
    root->addWidget(Wizard);

    auto *welcome = new QLabel(QStringLiteral(
        "The theme analyses the positions of the well screens against chosen layers of a layer model, grouped as "
        "aquifers and non-aquifers. The map shows the share of each screen in aquifers and aquitards as a circle "
        "chart."));
    welcome->setWordWrap(true);
    auto *need = new TThemeNeedPanel(TThemeNeed::Screens, welcome);
    const int pWelcome = Wizard->AddPage(need, QStringLiteral("Welcome"), QString());

    auto *wellsPage = new QWidget;
    auto *wf = new QFormLayout(wellsPage);
    cbWells = new QComboBox;
    cbWells->setObjectName(QStringLiteral("cbWells"));
    cbRegions = new QComboBox;
    cbRegions->setObjectName(QStringLiteral("cbRegions"));
    wf->addRow(QStringLiteral("Wells with Screens"), cbWells);
    wf->addRow(QStringLiteral("Constrain Calculation to Region"), cbRegions);
    Wizard->AddPage(wellsPage, QStringLiteral("Wells"), QString());

    auto *layersPage = new QWidget;
    auto *lg = new QGridLayout(layersPage);
    lstInput = new QListWidget;
    lstInput->setObjectName(QStringLiteral("lstInput"));
    lstInput->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstAqifers = new QListWidget;
    lstAqifers->setObjectName(QStringLiteral("lstAqifers"));
    lstAqifers->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstNonAqifers = new QListWidget;
    lstNonAqifers->setObjectName(QStringLiteral("lstNonAqifers"));
    lstNonAqifers->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The captions repeat, so the object name is what tells the aquifer buttons from the
    // non-aquifer ones. The layout gives each button its parent later.
    auto button = [](const char *AName, const char *ACaption) {
        auto *b = new QPushButton(QString::fromLatin1(ACaption));
        b->setObjectName(QString::fromLatin1(AName));
        return b;
    };
    btnAddAqi = button("btnAddAqi", ">");
    btnDelAqi = button("btnDelAqi", "<");
    btnAddNonAqi = button("btnAddNonAqi", ">");
    btnDelNonAqi = button("btnDelNonAqi", "<");
    lg->addWidget(lstInput, 1, 0, 4, 1);
    lg->addWidget(btnAddAqi, 1, 1);
    lg->addWidget(btnDelAqi, 2, 1);
    lg->addWidget(btnAddNonAqi, 3, 1);
    lg->addWidget(btnDelNonAqi, 4, 1);
    lg->addWidget(new QLabel(QStringLiteral("Aquifer Layers")), 0, 2);
    lg->addWidget(lstAqifers, 1, 2, 2, 1);
    lg->addWidget(new QLabel(QStringLiteral("Aquitard Layers (Non Aquifers)")), 3, 2);
    lg->addWidget(lstNonAqifers, 4, 2);
    const int pLayers = Wizard->AddPage(layersPage, QStringLiteral("Layers"), QString());

    auto *pointPage = new QWidget;
    auto *pf = new QFormLayout(pointPage);
    PointFrame = new TFrame2;
    PointFrame->setObjectName(QStringLiteral("PointFrame"));
    pf->addRow(PointFrame);
    bColorScale = new QPushButton(QStringLiteral("Colorscale..."));
    bColorScale->setObjectName(QStringLiteral("bColorScale"));
    ColorBar = new TqmColorBar;
    ColorBar->setMinimumHeight(40);
    pf->addRow(bColorScale, ColorBar);
    chkOffset = new QCheckBox(QStringLiteral("Offset Point Positions "));
    chkOffset->setObjectName(QStringLiteral("chkOffset"));
    chkOffset->setChecked(true);
    rbEasting = new QRadioButton(QStringLiteral("Easting"));
    rbEasting->setObjectName(QStringLiteral("rbEasting"));
    rbNorthing = new QRadioButton(QStringLiteral("Northing"));
    rbNorthing->setObjectName(QStringLiteral("rbNorthing"));
    rbNorthing->setChecked(true);
    seOffsetValue = new QDoubleSpinBox;
    seOffsetValue->setObjectName(QStringLiteral("seOffsetValue"));
    seOffsetValue->setRange(-1e9, 1e9);
    seOffsetValue->setValue(25);
    pf->addRow(chkOffset);
    // Both radio buttons end up with the page as parent, which makes Qt treat them as one
    // exclusive pair.
    pf->addRow(rbEasting, rbNorthing);
    pf->addRow(QStringLiteral("Offset"), seOffsetValue);
    const int pPoint = Wizard->AddPage(pointPage, QStringLiteral("Point Result"), QString());

    auto *mapPage = new QWidget;
    auto *mf = new QFormLayout(mapPage);
    chkAddtoMap = new QCheckBox(QStringLiteral("Add Result to Map"));
    chkAddtoMap->setObjectName(QStringLiteral("chkAddtoMap"));
    cbMaps = new QComboBox;
    cbMaps->setObjectName(QStringLiteral("cbMaps"));
    mf->addRow(chkAddtoMap);
    mf->addRow(cbMaps);
    Wizard->AddPage(mapPage, QStringLiteral("Map Result"), QString());

    // Opening.
    TObjectList list;
    // One list object serves all four fills, so its names go into the widget before the next fill
    // reuses it.
    TObjHandlingUtils::FillWellList(list);
    cbWells->addItems(list.Names);
    cbWells->setCurrentIndex(cbWells->count() > 0 ? 0 : -1);
    TObjHandlingUtils::FillRegionList(list);
    // This entry must stay at index 0: CollectParams takes any higher index as a real region and
    // index 0 as no constraint.
    cbRegions->addItem(QStringLiteral("(None)"));
    cbRegions->addItems(list.Names);
    cbRegions->setCurrentIndex(0);
    TObjHandlingUtils::FillLayerList(list);
    lstInput->addItems(list.Names);
    if (lstInput->count() > 0)
        lstInput->setCurrentRow(0);
    TObjHandlingUtils::FillMapList(list);
    cbMaps->addItems(list.Names);
    // Without a map in the project the option is switched off and locked, and the combo box has no
    // current entry.
    const bool maps = cbMaps->count() > 0;
    chkAddtoMap->setChecked(maps);
    chkAddtoMap->setEnabled(maps);
    cbMaps->setCurrentIndex(maps ? 0 : -1);
    PointFrame->Initialize(TekKvObjectType::otXYZPoints);
    FColorScale->InitPredefined(QStringLiteral("Red Green 0-100"));
    ColorBar->SetColorScale(FColorScale.get());
    // The fallback values repeat the defaults set on the widgets above (offset on, northing, 25),
    // so a first start looks the same with or without a registry.
    if (TqmRegistry *reg = ProgramRegistry()) {
        chkOffset->setChecked(reg->GetValue(this, QStringLiteral("chkOffset"), true));
        // Only the easting flag is stored and northing is its opposite. Both buttons are set
        // because Qt does not let the checked button of an exclusive pair be unchecked directly;
        // checking the other one does the switch.
        const bool easting = reg->GetValue(this, QStringLiteral("rbEasting"), false);
        rbEasting->setChecked(easting);
        rbNorthing->setChecked(!easting);
        seOffsetValue->setValue(reg->GetValue(this, QStringLiteral("seOffsetValue"), 25.0));
    }
    PointFrame->SetObjectName(QStringLiteral("Points"));
    PointFrame->eName->setEnabled(false);
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(this);

    connect(chkOffset, &QCheckBox::toggled, this, [this] { UpdateEnabledStates(); });
    connect(btnAddAqi, &QPushButton::clicked, this, [this] { MoveLayers(lstInput, lstAqifers); });
    connect(btnDelAqi, &QPushButton::clicked, this, [this] { MoveLayers(lstAqifers, lstInput); });
    connect(btnAddNonAqi, &QPushButton::clicked, this, [this] { MoveLayers(lstInput, lstNonAqifers); });
    connect(btnDelNonAqi, &QPushButton::clicked, this, [this] { MoveLayers(lstNonAqifers, lstInput); });
    connect(bColorScale, &QPushButton::clicked, this, &TfrmScreenWizard::EditColorScale);
    Wizard->Events(pWelcome).Next = [this] {
        if (cbWells->count() == 0) {
            AskUser(QStringLiteral("Please add wells to the project, before running the theme"),
                    TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
            return false;
        }
        // All three lists count, because the user may come back to this page after moving layers.
        // With three layers all moved to the aquifers the sum is 0 + 3 + 0, and the step is still
        // allowed.
        if (lstInput->count() + lstAqifers->count() + lstNonAqifers->count() == 0) {
            AskUser(QStringLiteral("Please add one or more layers to the project, before running the theme"),
                    TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
            return false;
        }
        return true;
    };
    // One filled target list is enough; a run with aquifers only or with aquitards only may go on.
    Wizard->Events(pLayers).Next = [this] {
        if (lstAqifers->count() + lstNonAqifers->count() > 0)
            return true;
        AskUser(QStringLiteral("Please add at least one aqifer or non aqifer layer."), TMsgDlgType::mtInformation,
                {TMsgDlgBtn::mbOK});
        return false;
    };
    Wizard->Events(pPoint).Next = [this] { return PointFrame->Validate(); };
    connect(Wizard, &TekWizardControl::FinishClicked, this, &TfrmScreenWizard::Finish);
    connect(Wizard, &TekWizardControl::CancelClicked, this, &QDialog::reject);
    // The toggled signal was not yet connected when the stored offset setting was loaded, so the
    // dependent widgets are brought in line here.
    UpdateEnabledStates();
    Wizard->SetActivePage(0);
    // Nothing starts without the objects the theme needs.
    need->GuardNext(*Wizard, pWelcome, {cbWells});
}

// Settings are written whenever the dialog is destroyed, so a cancelled wizard keeps its offset
// choice too. The child widgets can still be read here, as Qt deletes them only in the base class
// destructor.
TfrmScreenWizard::~TfrmScreenWizard()
{
    if (TqmRegistry *reg = ProgramRegistry()) {
        reg->SetValue(this);
        reg->SetValue(this, QStringLiteral("chkOffset"), chkOffset->isChecked());
        reg->SetValue(this, QStringLiteral("rbEasting"), rbEasting->isChecked());
        reg->SetValue(this, QStringLiteral("seOffsetValue"), seOffsetValue->value());
    }
}

// Moves the selected rows to the end of the other list, and asks for a selection if there is none.
// A layer that is moved back therefore lands at the bottom of the input list, not at its old
// place.
void TfrmScreenWizard::MoveLayers(QListWidget *AFrom, QListWidget *ATo)
{
    const QList<QListWidgetItem *> chosen = AFrom->selectedItems();
    if (chosen.isEmpty()) {
        AskUser(QStringLiteral("Please select a layer"), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return;
    }
    // In list order, whatever order they were picked in.
    for (int i = 0; i < AFrom->count();) {
        // The index advances only when a row stays, since taking a row pulls the next one up. With
        // rows A, B, C, D and B and C selected, B goes at index 1, C is then at index 1 and goes
        // too, and D is kept.
        if (AFrom->item(i)->isSelected()) {
            // takeItem releases the item without deleting it, and addItem below passes its
            // ownership to the target list.
            QListWidgetItem *item = AFrom->takeItem(i);
            item->setSelected(false);
            ATo->addItem(item);
        } else
            ++i;
    }
}

// The direction and distance count only while the offset is on, so they follow the check box;
// their values are kept while they are disabled.
void TfrmScreenWizard::UpdateEnabledStates()
{
    const bool offset = chkOffset->isChecked();
    rbEasting->setEnabled(offset);
    rbNorthing->setEnabled(offset);
    seOffsetValue->setEnabled(offset);
}

void TfrmScreenWizard::EditColorScale()
{
    EditQCThemeColorScale(this, FColorScale.get());
    // The editor works on the same scale object the bar already points to, so the bar is given it
    // again to show the edited state.
    ColorBar->SetColorScale(FColorScale.get());
}

// Turns the current widget states into the parameters of a run. It changes nothing in the dialog,
// but the result holds a pointer into it.
TScreenParams TfrmScreenWizard::CollectParams() const
{
    TScreenParams p;
    p.AWellName = cbWells->currentText();
    p.RegionName = cbRegions->currentIndex() > 0 ? cbRegions->currentText() : QString();
    p.AAqiferList = ScreenWizardItems(lstAqifers);
    p.ANonAqiferList = ScreenWizardItems(lstNonAqifers);
    p.APointObjName = PointFrame->ObjectName();
    p.APointObjGroup = PointFrame->GroupName();
    // Ownership stays with the wizard, so this pointer must not be used after the dialog is gone.
    p.APointColorScale = FColorScale.get();
    p.AAddtoMap = chkAddtoMap->isChecked();
    // The map name is left empty when the result is not to be added to a map, whatever the combo
    // box shows.
    p.AMapName = p.AAddtoMap ? cbMaps->currentText() : QString();
    p.AOffset = chkOffset->isChecked();
    p.AOffsetEasting = rbEasting->isChecked();
    p.AOffsetValue = seOffsetValue->value();
    // This has to come last, because the remark is built from the fields filled above.
    p.ATextRemark = Remark(p);
    return p;
}

// Works from the parameters, not the widgets, so the text matches what is run. The offset part
// appears only when the offset is on: northing with 25 adds " | Offset Northing: 25". Without a
// region the text after "Region: " is empty.
QString TfrmScreenWizard::Remark(const TScreenParams &AParams) const
{
    QString s = QStringLiteral("Wells: ") + AParams.AWellName + QStringLiteral(" | Region: ") + AParams.RegionName
                + QStringLiteral(" |  Aquifers: ") + ScreenWizardCommaText(AParams.AAqiferList)
                + QStringLiteral(" | Aquitards: ") + ScreenWizardCommaText(AParams.ANonAqiferList);
    if (AParams.AOffset)
        s += (AParams.AOffsetEasting ? QStringLiteral(" | Offset Easting: ") : QStringLiteral(" | Offset Northing: "))
             + FloatToStrGeneral(AParams.AOffsetValue);
    return s;
}

// Runs the theme while the dialog is still open, so that after an EKvError the user finds all
// entries in place and can try again.
void TfrmScreenWizard::Finish()
{
    const TScreenParams p = CollectParams();
    // Blocks input to the dialog while the callback runs, so that Finish cannot be clicked a
    // second time; the error path must enable it again.
    setEnabled(false);
    try {
        if (FOnExecuteScreen)
            FOnExecuteScreen(p);
    } catch (const kv::EKvError &e) {
        LogCaught(QStringLiteral("TfrmScreenWizard"), QStringLiteral("Finish"));
        setEnabled(true);
        AskUser(e.Message(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return;
    }
    // Reached only when the callback returned normally or none was set.
    accept();
}
