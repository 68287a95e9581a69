/*
 * Builds a wizard that collects the settings for extracting water levels from wells and passes
 * them to a callback that makes the points. TWaterLevelParams is the common form of the settings:
 * CollectParams reads it from the widgets and ApplyParams writes it back, while the registry and
 * the XML file are two stores for it. The time filter flag isn't part of that struct and travels
 * beside it through all these methods. The constructor builds the pages and connects them before
 * it loads the registry, since loading is also what fills the lists of wells, surfaces and
 * regions. Run collects, saves and then executes, and closes the wizard if no error was reported.
 */
#include "ekThemesWLWizardView.h"

#include "ekThemeFacade.h"
#include "kvKalvoraGlobal.h"
#include "kvLog.h"
#include "kvUserQuestion.h"
#include "kvWizardControl.h"
#include "qmHelp.h"
#include "qmRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <tuple>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The order matters: the position of a caption in the box is converted to and from the theme type,
// with 0 for wells with screens, 1 for wells without screens and 2 for all water levels.
const char *const WLWizardThemeCaptions[] = {"Extract Water Levels from Wells with Screens",
                                             "Extract Water Levels from Wells without Screens",
                                             "Extract All Water Levels independent of Screens"};

// "None" and then the names; the stored name selected when listed.
void WLFillNone(QComboBox *ACombo, const QStringList &ANames, const QString &ASelect)
{
    // The box is emptied first, because the lists are filled again each time settings are applied.
    ACombo->clear();
    ACombo->addItem(QStringLiteral("None"));
    ACombo->addItems(ANames);
    const int i = ASelect.isEmpty() ? -1 : ACombo->findText(ASelect);
    // Index 0 is "None", so just a hit above 0 counts. A stored surface that isn't in this project
    // gives -1 and falls back to "None".
    ACombo->setCurrentIndex(i > 0 ? i : 0);
}

// Returns an empty name for "None" and also for a disabled box. Qt reports a widget as disabled
// when one of its parents is, so this must not be called while the wizard control is disabled, or
// all names would be lost.
QString WLNamed(const QComboBox *ACombo)
{
    return ACombo->isEnabled() && ACombo->currentIndex() > 0 ? ACombo->currentText() : QString();
}

// Creates a number box whose upper end is practically open, while AMin sets the smallest value
// that can be entered.
QDoubleSpinBox *WLSpin(double AMin, double AStep, int ADecimals)
{
    auto *s = new QDoubleSpinBox;
    s->setRange(AMin, 1e9);
    s->setSingleStep(AStep);
    s->setDecimals(ADecimals);
    return s;
}

} // namespace

// All pages are built before the shared signals are connected, because UpdateEnabledStates touches
// widgets of several pages. Loading the registry comes near the end, when every widget that
// ApplyParams writes to exists.
TfrmThemesWLWizardView::TfrmThemesWLWizardView(QWidget *AOwner, TOnExecuteWaterLevel AOnExecuteWaterLevel,
                                               TOnInsertAllPoints AOnInsertAllPoints)
    : QDialog(AOwner),
      FOnExecuteWaterLevel(std::move(AOnExecuteWaterLevel)),
      FOnInsertAllPoints(std::move(AOnInsertAllPoints))
{
    setObjectName(QStringLiteral("frmThemesWLWizardView"));
    setWindowTitle(QStringLiteral("Water Level Wizard"));
    auto *root = new QVBoxLayout(this);
    SetHelpContext(this, 20038);
    Wizard = new TekWizardControl(this);
    Wizard->SetJumpButtonsVisible(true);
    Wizard->SetHelpButtonVisible(true);
    root->addWidget(Wizard);

    auto *welcome = new QWidget;
    auto *wl = new QVBoxLayout(welcome);
    auto *help = new QLabel(QStringLiteral(
        "The theme makes interpretation points of the water levels of a wells object: one point per screen "
        "(water levels coupled to screens), per well without screen, or per well of all its water levels. "
        "The first two need a standard borehole database, or generic wells whose screen and water level data "
        "are coupled by a screen index; indices on the borehole identifier are advised."));
    help->setWordWrap(true);
    wl->addWidget(help);
    bLoadSettings = new QPushButton(QStringLiteral("Load Settings from File..."));
    bLoadSettings->setObjectName(QStringLiteral("bLoadSettings"));
    wl->addWidget(bLoadSettings);
    wl->addStretch(1);
    Wizard->AddPage(welcome, QStringLiteral("Welcome"), QString());

    auto *wellsPage = new QWidget;
    auto *wf = new QFormLayout(wellsPage);
    cbWells = new QComboBox;
    cbWells->setObjectName(QStringLiteral("cbWells"));
    wf->addRow(QStringLiteral("Wells"), cbWells);
    rgThemeType = new QComboBox;
    rgThemeType->setObjectName(QStringLiteral("rgThemeType"));
    // The entries are added before the signal of this box is connected, so UpdateEnabledStates
    // doesn't run while later pages are still missing.
    for (const char *c : WLWizardThemeCaptions)
        rgThemeType->addItem(QString::fromLatin1(c));
    wf->addRow(QStringLiteral("Water Level Theme"), rgThemeType);
    const int pWells = Wizard->AddPage(wellsPage, QStringLiteral("Wells"), QString());

    auto *volume = new QWidget;
    auto *vl = new QVBoxLayout(volume);
    // The three radio buttons become children of this box and so exclude each other. The bottom
    // surface has its own box, which keeps the two choices independent.
    topBox = new QGroupBox(QStringLiteral("Top Surface Constrain"));
    topBox->setObjectName(QStringLiteral("gbTopSurface"));
    auto *tl = new QHBoxLayout(topBox);
    cbTopSurface = new QComboBox;
    cbTopSurface->setObjectName(QStringLiteral("cbTopSurface"));
    rbAllBelow = new QRadioButton(QStringLiteral("All Below"));
    rbCenterBelow = new QRadioButton(QStringLiteral("Center Below"));
    rbPartBelow = new QRadioButton(QStringLiteral("Partially Below"));
    for (QWidget *w : std::initializer_list<QWidget *>{cbTopSurface, rbAllBelow, rbCenterBelow, rbPartBelow})
        tl->addWidget(w);
    bottomBox = new QGroupBox(QStringLiteral("Bottom Surface Constrain"));
    bottomBox->setObjectName(QStringLiteral("gbBottomSurface"));
    auto *bl = new QHBoxLayout(bottomBox);
    cbBottomSurface = new QComboBox;
    cbBottomSurface->setObjectName(QStringLiteral("cbBottomSurface"));
    rbAllAbove = new QRadioButton(QStringLiteral("All Above"));
    rbCenterAbove = new QRadioButton(QStringLiteral("Center Above"));
    rbPartAbove = new QRadioButton(QStringLiteral("Partially Above"));
    for (QWidget *w : std::initializer_list<QWidget *>{cbBottomSurface, rbAllAbove, rbCenterAbove, rbPartAbove})
        bl->addWidget(w);
    vl->addWidget(topBox);
    vl->addWidget(bottomBox);
    auto *quick = new QHBoxLayout;
    // The number is the row in the two button arrays of the click handler: 0 for all, 1 for the
    // centre and 2 for a part of the screen.
    const std::tuple<const char *, const char *, int> quicks[] = {{"Entire Screen in Layer", "bEntire", 0},
                                                                  {"Center in Layer", "bCenter", 1},
                                                                  {"Part of Screen in Layer", "bPart", 2}};
    for (const auto &[caption, name, which] : quicks) {
        auto *b = new QPushButton(QString::fromLatin1(caption));
        b->setObjectName(QString::fromLatin1(name));
        FQuickButtons.push_back(b);
        // The number is copied into a plain variable because a lambda can't capture a structured
        // binding before C++20.
        const int pick = which;
        connect(b, &QPushButton::clicked, this, [this, pick] {
            // Index 0 is "None" and -1 is an empty box, so both surfaces must be really chosen.
            // Otherwise nothing is changed.
            if (cbTopSurface->currentIndex() <= 0 || cbBottomSurface->currentIndex() <= 0) {
                AskUser(QStringLiteral("This settings only apply when running between two surfaces! Please select "
                                       "a top as well as a bottom surface."),
                        TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
                return;
            }
            QRadioButton *below[] = {rbAllBelow, rbCenterBelow, rbPartBelow};
            QRadioButton *above[] = {rbAllAbove, rbCenterAbove, rbPartAbove};
            // The same row is checked in both arrays. "Center in Layer" has number 1 and so checks
            // "Center Below" and "Center Above"; CollectParams then gives 50 for both percentages.
            below[pick]->setChecked(true);
            above[pick]->setChecked(true);
        });
        quick->addWidget(b);
    }
    vl->addLayout(quick);
    auto *regionBox = new QGroupBox(QStringLiteral("Region Constrain"));
    auto *rl = new QHBoxLayout(regionBox);
    cbRegion = new QComboBox;
    cbRegion->setObjectName(QStringLiteral("cbRegion"));
    rl->addWidget(cbRegion);
    vl->addWidget(regionBox);
    auto *thickBox = new QGroupBox(QStringLiteral("Layer Thickness Constrain"));
    auto *kl = new QFormLayout(thickBox);
    seMinLayerThick = WLSpin(0, 0.05, 2);
    seMinLayerThick->setObjectName(QStringLiteral("seMinLayerThick"));
    kl->addRow(QStringLiteral("Min. Surface distance"), seMinLayerThick);
    vl->addWidget(thickBox);
    Wizard->AddPage(volume, QStringLiteral("Spatial Filtering"), QString());

    auto *temporal = new QWidget;
    auto *tf = new QFormLayout(temporal);
    rbNoTimeFilter = new QRadioButton(QStringLiteral("No Time Filter"));
    rbNoTimeFilter->setObjectName(QStringLiteral("rbNoTimeFilter"));
    rbAbsTimeFilter = new QRadioButton(QStringLiteral("Absolute Time Interval"));
    rbAbsTimeFilter->setObjectName(QStringLiteral("rbAbsTimeFilter"));
    tf->addRow(rbNoTimeFilter);
    tf->addRow(rbAbsTimeFilter);
    dtFrom = new QDateTimeEdit;
    dtTo = new QDateTimeEdit;
    dtFrom->setObjectName(QStringLiteral("dtFrom"));
    dtTo->setObjectName(QStringLiteral("dtTo"));
    lFrom = new QLabel(QStringLiteral("From"));
    lFrom->setObjectName(QStringLiteral("lFrom"));
    lTo = new QLabel(QStringLiteral("To"));
    lTo->setObjectName(QStringLiteral("lTo"));
    tf->addRow(lFrom, dtFrom);
    tf->addRow(lTo, dtTo);
    chSeasonTimeFilter = new QCheckBox(QStringLiteral("Seasonal Time Interval (both Days Inclusive)"));
    chSeasonTimeFilter->setObjectName(QStringLiteral("chSeasonTimeFilter"));
    tf->addRow(chSeasonTimeFilter);
    seDateFrom = new QSpinBox;
    seDateTo = new QSpinBox;
    cbMonthFrom = new QComboBox;
    cbMonthTo = new QComboBox;
    for (QSpinBox *d : {seDateFrom, seDateTo})
        d->setRange(1, 31);
    // The month names are English whatever the system language is. Only their position is
    // evaluated, so the texts never reach the settings.
    const QLocale english(QLocale::English);
    for (int m = 1; m <= 12; ++m) {
        cbMonthFrom->addItem(english.monthName(m));
        cbMonthTo->addItem(english.monthName(m));
    }
    auto *between = new QHBoxLayout;
    between->addWidget(seDateFrom);
    between->addWidget(cbMonthFrom);
    lAnd = new QLabel(QStringLiteral("and"));
    lAnd->setObjectName(QStringLiteral("lAnd"));
    between->addWidget(lAnd);
    between->addWidget(seDateTo);
    between->addWidget(cbMonthTo);
    lBetween = new QLabel(QStringLiteral("Between"));
    lBetween->setObjectName(QStringLiteral("lBetween"));
    tf->addRow(lBetween, between);
    const int pTemporal = Wizard->AddPage(temporal, QStringLiteral("Temporal Filtering"), QString());

    auto *output = new QWidget;
    auto *of = new QFormLayout(output);
    rbMin = new QRadioButton(QStringLiteral("Minimum Water Level"));
    rbMax = new QRadioButton(QStringLiteral("Maximum Water Level"));
    rbEarliest = new QRadioButton(QStringLiteral("Earliest Measurement Water Level"));
    rbLatest = new QRadioButton(QStringLiteral("Latest Measurement Water Level"));
    rbMean = new QRadioButton(QStringLiteral("Mean of Water Levels"));
    // These buttons get their own group box as parent, so picking an output value doesn't clear
    // the STD choice further down the page.
    auto *valueBox = new QGroupBox(QStringLiteral("Output Value"));
    auto *vb = new QVBoxLayout(valueBox);
    for (QRadioButton *r : {rbMin, rbMax, rbEarliest, rbLatest, rbMean})
        vb->addWidget(r);
    of->addRow(valueBox);
    rbMean->setObjectName(QStringLiteral("rbMean"));
    chPrioritize = new QCheckBox(QStringLiteral("Prioritize No Pumping Data (Jupiter XL only!)"));
    chPrioritize->setObjectName(QStringLiteral("chPrioritize"));
    of->addRow(chPrioritize);
    auto *stdBox = new QGroupBox(QStringLiteral("STD"));
    auto *sf = new QFormLayout(stdBox);
    rbFixedSTD = new QRadioButton(QStringLiteral("Fixed STD"));
    rbCalcSTD = new QRadioButton(QStringLiteral("Calculated STD. Default Value"));
    rbFixedSTD->setObjectName(QStringLiteral("rbFixedSTD"));
    rbCalcSTD->setObjectName(QStringLiteral("rbCalcSTD"));
    // The lower limit of 0.01 means that neither deviation can be entered as zero.
    seFixedSTD = WLSpin(0.01, 0.5, 2);
    seDefaultSTD = WLSpin(0.01, 0.5, 2);
    seFixedSTD->setObjectName(QStringLiteral("seFixedSTD"));
    seDefaultSTD->setObjectName(QStringLiteral("seDefaultSTD"));
    sf->addRow(rbFixedSTD, seFixedSTD);
    sf->addRow(rbCalcSTD, seDefaultSTD);
    of->addRow(stdBox);
    const int pOutput = Wizard->AddPage(output, QStringLiteral("Output Value"), QString());

    auto *save = new QWidget;
    auto *svl = new QVBoxLayout(save);
    bSaveAndRun = new QPushButton(QStringLiteral("Save Settings and Run"));
    bSaveAndRun->setObjectName(QStringLiteral("bSaveAndRun"));
    mmSettings = new QPlainTextEdit;
    mmSettings->setReadOnly(true);
    svl->addWidget(bSaveAndRun);
    svl->addWidget(mmSettings, 1);
    Wizard->AddPage(save, QStringLiteral("Save Settings"), QString());
    Wizard->FinishButton()->setText(QStringLiteral("&Run"));

    // Checks that the chosen wells support the chosen theme before the user goes on. The full set
    // of parameters is collected, but just the theme type and the wells are used; the time flag is
    // only there because CollectParams asks for it.
    Wizard->Events(pWells).Next = [this] {
        bool time = false;
        const TWaterLevelParams p = CollectParams(time);
        if (TGetTDatasetUtils::GetIsWLThemeSupported(p.AThemeType, p.AWells))
            return true;
        AskUser(QStringLiteral("The selected theme type is not supported for the wells: ") + p.AWells,
                TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return false;
    };
    Wizard->Events(pTemporal).Next = [this] {
        // Just the days are compared, so an interval that starts and ends on the same day passes.
        // Without the absolute filter the dates play no part and aren't checked.
        if (rbAbsTimeFilter->isChecked() && dtFrom->date() > dtTo->date()) {
            AskUser(QStringLiteral("To date cannot be before from date"), TMsgDlgType::mtInformation,
                    {TMsgDlgBtn::mbOK});
            dtTo->setFocus();
            return false;
        }
        return true;
    };
    // Leaving this page stores the settings and shows them on the last page. The text is a
    // snapshot, made again each time the user passes here.
    Wizard->Events(pOutput).Next = [this] {
        bool time = false;
        const TWaterLevelParams p = CollectParams(time);
        SaveRegistry(p, time);
        // An indent of -1 writes the XML without added line breaks; the file itself is written
        // with an indent of 2.
        mmSettings->setPlainText(WaterLevelSettingsXml(p, time).toString(-1));
        return true;
    };
    connect(Wizard, &TekWizardControl::FinishClicked, this, &TfrmThemesWLWizardView::Run);
    connect(Wizard, &TekWizardControl::CancelClicked, this, &QDialog::reject);
    connect(bSaveAndRun, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Export to XML"), QString(),
                                                          QStringLiteral("XML File (*.xml)"));
        // The extension is added when it is missing, in any mix of capitals: "levels" becomes
        // "levels.xml", while "LEVELS.XML" stays as it is.
        if (!file.isEmpty())
            SaveSettingsFile(file.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive) ? file
                                                                                       : file + QStringLiteral(".xml"));
        Run();
    });
    connect(bLoadSettings, &QPushButton::clicked, this, [this] {
        // The pages go back to the last stored settings before the file is chosen, so this also
        // happens when the file dialog is cancelled.
        LoadRegistry();
        const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Open XML file"), QString(),
                                                          QStringLiteral("XML File (*.xml)"));
        if (!file.isEmpty())
            LoadSettingsFile(file);
    });
    // Buttons that exclude each other both send a signal when the choice changes, so the states
    // may be worked out twice. The result is the same, as it depends on the current states alone.
    for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{rbNoTimeFilter, rbAbsTimeFilter,
                                                                       chSeasonTimeFilter, rbFixedSTD, rbCalcSTD})
        connect(b, &QAbstractButton::toggled, this, [this] { UpdateEnabledStates(); });
    connect(rgThemeType, &QComboBox::currentIndexChanged, this, [this] { UpdateEnabledStates(); });
    // A surface box's hint is its text, for names too long for the box.
    for (QComboBox *c : {cbTopSurface, cbBottomSurface})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { UpdateEnabledStates(); });
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(this);
    // This call also fills the wells, surface and region boxes through ApplyParams. It is needed
    // even without a registry, when it works with default values.
    LoadRegistry();
    Wizard->SetActivePage(0);
}

// Doesn't store the collected parameters. Those are written by SaveRegistry, on leaving the output
// page or on a run, so cancelling earlier keeps the stored parameters of the last time.
TfrmThemesWLWizardView::~TfrmThemesWLWizardView()
{
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(this);
}

// Reads the settings from the widgets without changing anything. ATimeFilter is purely an output
// and is overwritten in each call. The dates are filled in even when the time filter is off; Run
// clears them for that case.
TWaterLevelParams TfrmThemesWLWizardView::CollectParams(bool &ATimeFilter) const
{
    TWaterLevelParams p;
    p.AWells = cbWells->currentText();
    // Index 0 and also -1 for no selection end up as the theme for wells with screens.
    const int theme = rgThemeType->currentIndex();
    p.AThemeType = theme == 2   ? TWLThemeType::ttWL
                   : theme == 1 ? TWLThemeType::ttNotScreenWL
                                : TWLThemeType::ttScreenWL;
    // The surface boxes are enabled just for wells with screens, so the other two themes get empty
    // surface names even if a surface is still shown.
    p.AUpperGrid = WLNamed(cbTopSurface);
    p.ALowerGrid = WLNamed(cbBottomSurface);
    p.ARegion = WLNamed(cbRegion);
    // The choice is coded as the share of the screen: 100 for all, 0 for partially and 50 for the
    // centre. The centre is also the result when no button is checked.
    p.APercentageBelow = rbAllBelow->isChecked() ? 100 : rbPartBelow->isChecked() ? 0 : 50;
    p.APercentegeAbove = rbAllAbove->isChecked() ? 100 : rbPartAbove->isChecked() ? 0 : 50;
    p.AMinLayerThick = seMinLayerThick->value();
    ATimeFilter = rbAbsTimeFilter->isChecked();
    p.ADateFrom = dtFrom->dateTime();
    p.ADateTo = dtTo->dateTime();
    p.ASeasonFilter = chSeasonTimeFilter->isChecked();
    p.DayFrom = seDateFrom->value();
    p.DayTo = seDateTo->value();
    // The list position counts from 0 and the month from 1, so March at position 2 becomes 3.
    p.MonthFrom = cbMonthFrom->currentIndex() + 1;
    p.MonthTo = cbMonthTo->currentIndex() + 1;
    // The mean is the fallback when no button is checked.
    p.ACalcType = rbLatest->isChecked()     ? TWLCalcType::ctLate
                  : rbEarliest->isChecked() ? TWLCalcType::ctEarly
                  : rbMax->isChecked()      ? TWLCalcType::ctMax
                  : rbMin->isChecked()      ? TWLCalcType::ctMin
                                            : TWLCalcType::ctMean;
    p.ACalcSTD = rbCalcSTD->isChecked();
    p.AFixedSTD = seFixedSTD->value();
    p.ADefaultSTD = seDefaultSTD->value();
    p.APrioSitu0 = chPrioritize->isChecked();
    return p;
}

// Writes a set of parameters to the pages and fills the object lists anew from the project. Names
// that no longer exist are replaced, so collecting right afterwards can give different names from
// those passed in. AParams must not depend on the widgets, since the boxes are emptied on the way.
void TfrmThemesWLWizardView::ApplyParams(const TWaterLevelParams &AParams, bool ATimeFilter)
{
    // The number of the theme type is used directly as list position, so the captions and the type
    // must keep the same order.
    rgThemeType->setCurrentIndex(int(AParams.AThemeType));
    TObjectList list;
    TObjHandlingUtils::FillWellList(list);
    cbWells->clear();
    cbWells->addItems(list.Names);
    // The first well object is the fallback. Unlike surfaces and regions, the wells have no "None"
    // entry; the box is without a selection only when the project has no wells.
    cbWells->setCurrentIndex(list.Names.isEmpty() ? -1 : 0);
    if (cbWells->findText(AParams.AWells) >= 0)
        cbWells->setCurrentIndex(cbWells->findText(AParams.AWells));
    // The list object is used again, so the wells must already be in their box at this point.
    TObjHandlingUtils::FillGridList(list);
    WLFillNone(cbTopSurface, list.Names, AParams.AUpperGrid);
    WLFillNone(cbBottomSurface, list.Names, AParams.ALowerGrid);
    TObjHandlingUtils::FillRegionList(list);
    WLFillNone(cbRegion, list.Names, AParams.ARegion);
    // The box limits the value to its own range and rounds it to two decimals, so 0.154 turns into
    // 0.15.
    seMinLayerThick->setValue(AParams.AMinLayerThick);
    (AParams.APercentageBelow == 100 ? rbAllBelow
     : AParams.APercentageBelow == 0 ? rbPartBelow
                                     : rbCenterBelow)
        ->setChecked(true);
    (AParams.APercentegeAbove == 100 ? rbAllAbove
     : AParams.APercentegeAbove == 0 ? rbPartAbove
                                     : rbCenterAbove)
        ->setChecked(true);
    // Qt ignores unchecking the button that is checked in such a group, so the button that gets
    // true decides. Setting both therefore works in either order.
    rbAbsTimeFilter->setChecked(ATimeFilter);
    rbNoTimeFilter->setChecked(!ATimeFilter);
    // A missing or unreadable date arrives as invalid and is replaced by the current time, so the
    // fields show a usable date.
    dtFrom->setDateTime(AParams.ADateFrom.isValid() ? AParams.ADateFrom : QDateTime::currentDateTime());
    dtTo->setDateTime(AParams.ADateTo.isValid() ? AParams.ADateTo : QDateTime::currentDateTime());
    chSeasonTimeFilter->setChecked(AParams.ASeasonFilter);
    // The day boxes accept 1 to 31, so a stored 0 becomes 1 and a stored 40 becomes 31.
    seDateFrom->setValue(AParams.DayFrom);
    seDateTo->setValue(AParams.DayTo);
    // Months outside the year are pulled to the nearest end: 0 gives January at position 0, and 13
    // gives December at position 11.
    cbMonthFrom->setCurrentIndex(std::clamp(AParams.MonthFrom - 1, 0, 11));
    cbMonthTo->setCurrentIndex(std::clamp(AParams.MonthTo - 1, 0, 11));
    // This array must follow the numeric order of TWLCalcType, because the type is used as index.
    // The registry value is limited to 0 to 4 for the same reason.
    QRadioButton *calc[] = {rbMean, rbMin, rbMax, rbEarliest, rbLatest};
    calc[int(AParams.ACalcType)]->setChecked(true);
    rbCalcSTD->setChecked(AParams.ACalcSTD);
    rbFixedSTD->setChecked(!AParams.ACalcSTD);
    seFixedSTD->setValue(AParams.AFixedSTD);
    seDefaultSTD->setValue(AParams.ADefaultSTD);
    chPrioritize->setChecked(AParams.APrioSitu0);
    // The handlers above run only for widgets whose state really changed, so the enabled states
    // are brought up to date once more at the end.
    UpdateEnabledStates();
}

// Reads the stored settings and applies them to the pages. Each value has its own default, so a
// first start or a partly filled registry still gives a complete set. The keys must match those in
// SaveRegistry.
void TfrmThemesWLWizardView::LoadRegistry()
{
    TWaterLevelParams p;
    bool time = false;
    if (TqmRegistry *reg = ProgramRegistry()) {
        // The number is limited before the conversion, so a damaged entry such as 7 becomes 2 and
        // not a theme that doesn't exist.
        p.AThemeType = TWLThemeType(std::clamp(reg->GetValue(this, QStringLiteral("AThemeType"), 0), 0, 2));
        p.AWells = reg->GetValue(this, QStringLiteral("AWells"), QString());
        p.AUpperGrid = reg->GetValue(this, QStringLiteral("ATopSurface"), QString());
        p.ALowerGrid = reg->GetValue(this, QStringLiteral("ABottomSurface"), QString());
        p.ARegion = reg->GetValue(this, QStringLiteral("ARegion"), QString());
        // The flag is stored as the number 1 or 0; a missing entry or another number means no time
        // filter.
        time = reg->GetValue(this, QStringLiteral("ATimeFilter"), 0) == 1;
        // The current time is written as text because the default must have the same form as the
        // stored value. Text that can't be parsed gives an invalid date, which ApplyParams
        // replaces.
        const QString now = QDateTime::currentDateTime().toString(Qt::ISODate);
        p.ADateFrom = QDateTime::fromString(reg->GetValue(this, QStringLiteral("AFromDate"), now), Qt::ISODate);
        p.ADateTo = QDateTime::fromString(reg->GetValue(this, QStringLiteral("AToDate"), now), Qt::ISODate);
        p.ASeasonFilter = reg->GetValue(this, QStringLiteral("ASeasonFilter"), false);
        p.DayFrom = reg->GetValue(this, QStringLiteral("ASeasonFromDate"), 1);
        p.DayTo = reg->GetValue(this, QStringLiteral("ASeasonToDate"), 1);
        // Months are stored counting from 0 and used counting from 1. The default 1 becomes 2 and
        // shows February as the start, and the default 2 below becomes 3 and shows March as the
        // end.
        p.MonthFrom = reg->GetValue(this, QStringLiteral("ASeasonFromMonth"), 1) + 1;
        p.MonthTo = reg->GetValue(this, QStringLiteral("ASeasonToMonth"), 2) + 1;
        p.ACalcType = TWLCalcType(std::clamp(reg->GetValue(this, QStringLiteral("ACalcType"), 0), 0, 4));
        p.ACalcSTD = reg->GetValue(this, QStringLiteral("ACalcSTD"), false);
        p.AFixedSTD = reg->GetValue(this, QStringLiteral("AFixedSTD"), 0.01);
        p.ADefaultSTD = reg->GetValue(this, QStringLiteral("ADefaultSTD"), 1.0);
        p.APercentageBelow = reg->GetValue(this, QStringLiteral("APercentBelow"), 50);
        p.APercentegeAbove = reg->GetValue(this, QStringLiteral("APercentAbove"), 50);
        p.APrioSitu0 = reg->GetValue(this, QStringLiteral("APrioritizeSituationZero"), false);
        p.AMinLayerThick = reg->GetValue(this, QStringLiteral("AMinLayerThick"), 0.15);
    } else
        p.AMinLayerThick = 0.15;
    ApplyParams(p, time);
}

// Stores the parameters under the same keys and in the same number forms that LoadRegistry reads.
// Without a registry nothing is stored and nothing is reported.
void TfrmThemesWLWizardView::SaveRegistry(const TWaterLevelParams &AParams, bool ATimeFilter)
{
    TqmRegistry *reg = ProgramRegistry();
    if (!reg)
        return;
    reg->SetValue(this);
    reg->SetValue(this, QStringLiteral("AThemeType"), int(AParams.AThemeType));
    reg->SetValue(this, QStringLiteral("AWells"), AParams.AWells);
    // For themes without surfaces the names arrive empty here, so a surface stored earlier is
    // overwritten and "None" comes up next time.
    reg->SetValue(this, QStringLiteral("ATopSurface"), AParams.AUpperGrid);
    reg->SetValue(this, QStringLiteral("ABottomSurface"), AParams.ALowerGrid);
    reg->SetValue(this, QStringLiteral("ARegion"), AParams.ARegion);
    reg->SetValue(this, QStringLiteral("ATimeFilter"), ATimeFilter ? 1 : 0);
    reg->SetValue(this, QStringLiteral("AFromDate"), AParams.ADateFrom.toString(Qt::ISODate));
    reg->SetValue(this, QStringLiteral("AToDate"), AParams.ADateTo.toString(Qt::ISODate));
    reg->SetValue(this, QStringLiteral("ASeasonFilter"), AParams.ASeasonFilter);
    reg->SetValue(this, QStringLiteral("ASeasonFromDate"), AParams.DayFrom);
    reg->SetValue(this, QStringLiteral("ASeasonToDate"), AParams.DayTo);
    // The 1 taken off here is added again on loading; both sides must change together, or the
    // months would shift with each start.
    reg->SetValue(this, QStringLiteral("ASeasonFromMonth"), AParams.MonthFrom - 1);
    reg->SetValue(this, QStringLiteral("ASeasonToMonth"), AParams.MonthTo - 1);
    reg->SetValue(this, QStringLiteral("ACalcType"), int(AParams.ACalcType));
    reg->SetValue(this, QStringLiteral("ACalcSTD"), AParams.ACalcSTD);
    reg->SetValue(this, QStringLiteral("AFixedSTD"), AParams.AFixedSTD);
    reg->SetValue(this, QStringLiteral("ADefaultSTD"), AParams.ADefaultSTD);
    reg->SetValue(this, QStringLiteral("APercentBelow"), AParams.APercentageBelow);
    reg->SetValue(this, QStringLiteral("APercentAbove"), AParams.APercentegeAbove);
    reg->SetValue(this, QStringLiteral("APrioritizeSituationZero"), AParams.APrioSitu0);
    reg->SetValue(this, QStringLiteral("AMinLayerThick"), AParams.AMinLayerThick);
}

// Derives the enabled states from the current choices. This affects more than the looks:
// CollectParams leaves out the surface name of a disabled box, so the theme decides here whether
// surfaces are used.
void TfrmThemesWLWizardView::UpdateEnabledStates()
{
    // Surfaces restrict the position of a screen, so they are offered just for the theme at
    // position 0, wells with screens.
    const bool screens = rgThemeType->currentIndex() == 0;
    for (QWidget *w :
         std::initializer_list<QWidget *>{topBox, bottomBox, cbTopSurface, rbAllBelow, rbCenterBelow, rbPartBelow,
                                          cbBottomSurface, rbAllAbove, rbCenterAbove, rbPartAbove})
        w->setEnabled(screens);
    for (QPushButton *b : FQuickButtons)
        b->setEnabled(screens);
    // The hints are renewed on every call, as the handlers of the two boxes also lead here.
    for (QComboBox *c : {cbTopSurface, cbBottomSurface})
        c->setToolTip(c->currentText());
    for (QWidget *w : std::initializer_list<QWidget *>{lFrom, lTo, dtFrom, dtTo})
        w->setEnabled(rbAbsTimeFilter->isChecked());
    for (QWidget *w : std::initializer_list<QWidget *>{lBetween, lAnd, seDateFrom, seDateTo, cbMonthFrom, cbMonthTo})
        w->setEnabled(chSeasonTimeFilter->isChecked());
    seFixedSTD->setEnabled(rbFixedSTD->isChecked());
    seDefaultSTD->setEnabled(rbCalcSTD->isChecked());
}

// The reader works on a copy of the current settings, and the pages are changed only when it
// succeeds. A file that can't be read leaves them as they were.
void TfrmThemesWLWizardView::LoadSettingsFile(const QString &AFileName)
{
    bool time = false;
    TWaterLevelParams p = CollectParams(time);
    QString error;
    if (ReadWaterLevelSettingsXml(AFileName, p, time, error))
        ApplyParams(p, time);
    else
        AskUser(QStringLiteral("The XML settings could not be read: ") + error, TMsgDlgType::mtError,
                {TMsgDlgBtn::mbOK});
    // Names that aren't in the project have been replaced by ApplyParams without a message: a
    // surface or region by "None", the wells by the first entry.
    AskUser(QStringLiteral("The file is read. The object names are only inserted, if they exist in the current "
                           "project!"),
            TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

// Writes the settings as they stand on the pages at this moment, not the text shown on the last
// page. Returns false after a message when the file can't be opened.
bool TfrmThemesWLWizardView::SaveSettingsFile(const QString &AFileName)
{
    bool time = false;
    const TWaterLevelParams p = CollectParams(time);
    QFile f(AFileName);
    // An existing file is emptied on opening, so no rest of a longer old version stays behind the
    // new text.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        AskUser(QStringLiteral("The settings file could not be written: ") + f.errorString(), TMsgDlgType::mtError,
                {TMsgDlgBtn::mbOK});
        return false;
    }
    f.write(WaterLevelSettingsXml(p, time).toByteArray(2));
    return true;
}

// Stores the settings, runs the callback and closes the wizard. An error reported as EKvError
// keeps it open, so the user can change the settings and try again.
void TfrmThemesWLWizardView::Run()
{
    bool time = false;
    // Must come before the wizard is disabled further down, because CollectParams drops the names
    // of disabled boxes and would lose surfaces and region.
    TWaterLevelParams p = CollectParams(time);
    // The registry is written before the dates are cleared, so the dates from the page are
    // remembered even when the time filter is off.
    SaveRegistry(p, time);
    // Invalid dates tell the callback that there is no time limit, as the flag itself isn't passed
    // on to it.
    if (!time) {
        p.ADateFrom = QDateTime();
        p.ADateTo = QDateTime();
    }
    // The description is made last, so it is based on the same dates that the callback gets.
    p.AComment = WaterLevelDescription(p, time);
    Wizard->setEnabled(false);
    try {
        if (FOnExecuteWaterLevel)
            FOnExecuteWaterLevel(p, FOnInsertAllPoints);
    } catch (const kv::EKvError &e) {
        LogCaught(QStringLiteral("TfrmThemesWLWizardView"), QStringLiteral("Run"));
        // The pages are enabled again before the message appears, since this path leaves the
        // dialog open.
        Wizard->setEnabled(true);
        AskUser(e.Message(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return;
    }
    // Reached after the callback has returned without an error, and also when no callback was set.
    accept();
}
