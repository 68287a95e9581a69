/*
 * Lets the user choose 3D grids, constraints and bins, passes them to a calculation callback and
 * draws the counts that come back as bars. RunHistogram copies the controls into a shared
 * parameter object, and OnHistoResultComplete takes the object with the results and has it drawn.
 * That same object also supplies the lithology symbols for the selection list and the values for
 * the text export. Its calculation mode, 1 for floating, 2 for discrete and 3 for masked, decides
 * which inputs are passed on and how the result is plotted and exported. Entering the histogram
 * page starts a full run, while the update button asks for new bins and keeps the axes.
 */
#include "ekThemesHistoWizardView.h"
#include "qmHelp.h"

#include "ekFrameSelectOrderedList.h"
#include "ekThemeFacade.h"
#include "ekThemeNeeds.h"
#include "kvKalvoraGlobal.h"
#include "kvLog.h"
#include "kvUserQuestion.h"
#include "kvWizardControl.h"
#include "qmCustomChart.h"
#include "qmCustomChartExport.h"
#include "qmGrid.h"
#include "qmRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// One entry per line of the welcome text, joined with line breaks in the constructor.
const char *const HistoWelcomeLines[] = {
    "This wizard can produce a histogram, showing statistics for 3D grids. ",
    "",
    "There are three options, which can all be constrained by two surfaces and a region.",
    "",
    "",
    "Floating value 3D grid:",
    "Shows the number of voxel values in user defined bin sizes.",
    "",
    "",
    "Discrete value 3D grid:",
    "Shows the number of voxels having each lithology.",
    "",
    "",
    "Floating value 3D grid masked with a discrete value 3D grid:",
    "Shows the number of voxel values from the floating value 3D grid, but only those where ",
    "the ",
    "corresponding voxels in the discrete 3D grid have a lithology matching one in the user ",
    "defined lithology group. This can e.g. be used to see the resistivity distribution for the ",
    "voxels corresponding to clay, and thereby check the voxel model consistency with the ",
    "resistivity data.",
};

// The range is set before the value because a spin box cuts a value to its current range. With
// Qt's default upper limit of 99.99, a start value such as 1000 would otherwise be lost.
QDoubleSpinBox *HistoSpin(const char *AName, double AMin, double AValue, double AStep)
{
    auto *s = new QDoubleSpinBox;
    s->setObjectName(QString::fromLatin1(AName));
    s->setDecimals(4);
    s->setRange(AMin, 1e12);
    s->setSingleStep(AStep);
    s->setValue(AValue);
    return s;
}

// Replaces the entries and selects the first one. An empty list gives index -1, which the page
// checks and UpdateLithologyFrame read as nothing chosen.
void HistoFillCombo(QComboBox *ACombo, const TObjectList &AList)
{
    ACombo->clear();
    ACombo->addItems(AList.Names);
    ACombo->setCurrentIndex(AList.Names.isEmpty() ? -1 : 0);
}

QString HistoNumber(double AValue)
{
    return QString::number(AValue, 'g', 15);
}

} // namespace

// The parameter object is not owned and must be non-null and outlive the dialog. It can be used as
// early as this constructor, when UpdateLithologyFrame reads symbols into it.
TfrmHistoWizard::TfrmHistoWizard(QWidget *AOwner, TCalcParamsAndResult *ACalcParams, TOnExecuteHisto AOnExecuteHisto)
    : QDialog(AOwner), FID(QUuid::createUuid()), FCalcParams(ACalcParams), FOnExecuteHisto(std::move(AOnExecuteHisto))
{
    SetHelpContext(this, 20019);
    setObjectName(QStringLiteral("frmHistoWizard"));
    setWindowTitle(QStringLiteral("3D grid value histogram  "));
    setMinimumSize(590, 490);
    auto *root = new QVBoxLayout(this);
    Wizard = new TekWizardControl(this);
    Wizard->SetJumpButtonsVisible(true);
    root->addWidget(Wizard);

    auto *welcome = new QTextEdit;
    welcome->setReadOnly(true);
    QStringList lines;
    for (const char *l : HistoWelcomeLines)
        lines << QString::fromLatin1(l);
    welcome->setPlainText(lines.join(QLatin1Char('\n')));
    auto *need = new TThemeNeedPanel(TThemeNeed::Histogram, welcome);
    const int pNeed = Wizard->AddPage(need, QStringLiteral("Welcome"),
                                      QStringLiteral("See statistics for a 3D grid as a histogram."));

    auto *gridsPage = new QWidget;
    auto *gl = new QVBoxLayout(gridsPage);
    auto *modeBox = new QGroupBox(QStringLiteral("Calculation Mode"));
    auto *ml = new QVBoxLayout(modeBox);
    rbFloating3DGrid = new QRadioButton(QStringLiteral("Floating value 3D Grid (e.g. Resistivities)"));
    rbFloating3DGrid->setObjectName(QStringLiteral("rbFloating3DGrid"));
    rbDiscrete3DGrid = new QRadioButton(QStringLiteral("Discrete value 3D Grid (e.g. Lithologies)"));
    rbDiscrete3DGrid->setObjectName(QStringLiteral("rbDiscrete3DGrid"));
    rbFloatingMasked = new QRadioButton(QStringLiteral("Floating value 3D Grid Masked with a Discrete value 3D Grid"));
    rbFloatingMasked->setObjectName(QStringLiteral("rbFloatingMasked"));
    // Set before the toggled signals are connected, so no handler reacts; the update calls further
    // down bring the controls in line with it.
    rbFloating3DGrid->setChecked(true);
    for (QRadioButton *r : {rbFloating3DGrid, rbDiscrete3DGrid, rbFloatingMasked})
        ml->addWidget(r);
    gl->addWidget(modeBox);
    auto *inputBox = new QGroupBox(QStringLiteral("Input Data"));
    auto *il = new QFormLayout(inputBox);
    cbFloatingGrid = new QComboBox;
    cbFloatingGrid->setObjectName(QStringLiteral("cbFloatingGrid"));
    cbDiscreteGrid = new QComboBox;
    cbDiscreteGrid->setObjectName(QStringLiteral("cbDiscreteGrid"));
    il->addRow(QStringLiteral("Floating Value 3D Grid"), cbFloatingGrid);
    il->addRow(QStringLiteral("Discrete Value 3D Grid"), cbDiscreteGrid);
    frmTFrameSelectOrderedList1 = new TFrameSelectOrderedList;
    frmTFrameSelectOrderedList1->setObjectName(QStringLiteral("frmTFrameSelectOrderedList1"));
    il->addRow(QStringLiteral("Lithologi Group Mask"), frmTFrameSelectOrderedList1);
    gl->addWidget(inputBox, 1);
    const int pGrids = Wizard->AddPage(gridsPage, QStringLiteral("3D Grids"),
                                       QStringLiteral("Choose calculation type and the input 3D grid(s)."));

    auto *consPage = new QWidget;
    auto *cl = new QVBoxLayout(consPage);
    auto *consBox = new QGroupBox(QStringLiteral("Calculation Constraints"));
    auto *cg = new QGridLayout(consBox);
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
    cg->addWidget(chkUpperSurface, 0, 0);
    cg->addWidget(cbUpperSurface, 0, 1);
    cg->addWidget(chkLowerSurface, 1, 0);
    cg->addWidget(cbLowerSurface, 1, 1);
    cg->addWidget(chkRegion, 2, 0);
    cg->addWidget(cbRegion, 2, 1);
    cl->addWidget(consBox);
    cl->addStretch(1);
    const int pCons = Wizard->AddPage(consPage, QStringLiteral("Constraints"),
                                      QStringLiteral("Optionally use surface or region constraints."));

    auto *histoPage = new QWidget;
    auto *hl = new QVBoxLayout(histoPage);
    cGrid = new TqmCustomChart;
    cGrid->setObjectName(QStringLiteral("cGrid"));
    // Turns off dragging and zooming with the mouse, so the axis ranges stay in step with the spin
    // boxes below the chart.
    cGrid->setInteractions(QCP::Interactions());
    cGrid->setMinimumHeight(220);
    hl->addWidget(cGrid, 1);
    auto *exportRow = new QHBoxLayout;
    bExportPlot = new QPushButton(QStringLiteral("Export Plot..."));
    bExportPlot->setObjectName(QStringLiteral("bExportPlot"));
    bExportValues = new QPushButton(QStringLiteral("Export Values..."));
    bExportValues->setObjectName(QStringLiteral("bExportValues"));
    exportRow->addWidget(bExportPlot);
    exportRow->addWidget(bExportValues);
    exportRow->addStretch(1);
    hl->addLayout(exportRow);
    auto *settingsRow = new QHBoxLayout;
    auto *binBox = new QGroupBox(QStringLiteral("Bins"));
    auto *bl = new QFormLayout(binBox);
    seBinStart = HistoSpin("seBinStart", -1e12, 0, 1);
    // The minimum of 0.01 also protects FitBinsToGrid, which divides by the value of this box.
    seBinSize = HistoSpin("seBinSize", 0.01, 10, 10);
    bl->addRow(QStringLiteral("Start"), seBinStart);
    bl->addRow(QStringLiteral("Size"), seBinSize);
    auto *xBox = new QGroupBox(QStringLiteral("X Axis"));
    auto *xl = new QFormLayout(xBox);
    seXMin = HistoSpin("seXMin", -1e12, 0, 10);
    seXMax = HistoSpin("seXMax", -1e12, 1000, 10);
    xl->addRow(QStringLiteral("Min."), seXMin);
    xl->addRow(QStringLiteral("Max."), seXMax);
    auto *yBox = new QGroupBox(QStringLiteral("Y Axis"));
    auto *yl = new QFormLayout(yBox);
    seYMin = HistoSpin("seYMin", -1e12, 0, 10);
    seYMax = HistoSpin("seYMax", -1e12, 10000, 100);
    yl->addRow(QStringLiteral("Min."), seYMin);
    yl->addRow(QStringLiteral("Max."), seYMax);
    settingsRow->addWidget(binBox);
    settingsRow->addWidget(xBox);
    settingsRow->addWidget(yBox);
    hl->addLayout(settingsRow);
    // Stored as a member because UpdateHistogramControls compares the active page with it after
    // the constructor has ended.
    FHistogramPage = Wizard->AddPage(
        histoPage, QStringLiteral("Histogram"),
        QStringLiteral("Setup the plot, e.g. bin size or floating value 3D grid, then press \u201cUpdate Bins\u201d to "
                       "get the new histogram. Histogram as well as values can be exported."));
    bUpdateBins = new QPushButton(QStringLiteral("Update Bins"));
    bUpdateBins->setObjectName(QStringLiteral("bUpdateBins"));
    Wizard->ExtraButtonArea()->addWidget(bUpdateBins);
    // The last page shows the result and leaves nothing to finish, so the Finish button is hidden
    // and Cancel, which rejects the dialog, serves as Close.
    Wizard->CancelButton()->setText(QStringLiteral("Close"));
    Wizard->FinishButton()->hide();

    // The masked mode counts as both floating and discrete, so it needs a grid of each kind and at
    // least one lithology as well. The bins are fitted last, once every check has passed, and not
    // for the discrete mode, which has no bins.
    Wizard->Events(pGrids).Next = [this] {
        const bool floating = rbFloating3DGrid->isChecked() || rbFloatingMasked->isChecked();
        const bool discrete = rbDiscrete3DGrid->isChecked() || rbFloatingMasked->isChecked();
        // Returns false itself, so each check can show its message and refuse in one statement.
        auto refuse = [](const char *AText) {
            AskUser(QString::fromLatin1(AText), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
            return false;
        };
        if (floating && cbFloatingGrid->currentIndex() < 0)
            return refuse("No floating value 3D grid to calculate from");
        if (discrete && cbDiscreteGrid->currentIndex() < 0)
            return refuse("No discrete value 3D grid to calculate from");
        if (rbFloatingMasked->isChecked() && !frmTFrameSelectOrderedList1->Validate())
            return refuse("Please, select at least one lithology.");
        if (floating)
            FitBinsToGrid();
        return true;
    };
    // Surfaces are compared by name, and only when both boxes are ticked. A single surface, or
    // none, is accepted.
    Wizard->Events(pCons).Next = [this] {
        if (chkUpperSurface->isChecked() && chkLowerSurface->isChecked()
            && cbUpperSurface->currentText() == cbLowerSurface->currentText()) {
            AskUser(QStringLiteral("Please select two different surfaces"), TMsgDlgType::mtInformation,
                    {TMsgDlgBtn::mbOK});
            return false;
        }
        return true;
    };
    // False asks for a full run, after which DrawResult fits the axes to the new data. The update
    // button passes true, which leaves the user's axis ranges alone.
    Wizard->Events(FHistogramPage).Enter = [this] { RunHistogram(false); };
    connect(Wizard, &TekWizardControl::CancelClicked, this, &QDialog::reject);
    connect(Wizard, &TekWizardControl::ActivePageChanged, this, [this] { UpdateHistogramControls(); });
    connect(bUpdateBins, &QPushButton::clicked, this, [this] { RunHistogram(true); });
    for (QRadioButton *r : {rbFloating3DGrid, rbDiscrete3DGrid, rbFloatingMasked})
        connect(r, &QRadioButton::toggled, this, [this](bool AOn) {
            // Changing the mode toggles two buttons, one off and one on. Reacting to the one
            // switched on does the work once per change.
            if (AOn) {
                UpdateDataPageControls();
                UpdateLithologyFrame();
            }
        });
    connect(cbDiscreteGrid, &QComboBox::currentIndexChanged, this, [this] { UpdateLithologyFrame(); });
    for (QCheckBox *c : {chkUpperSurface, chkLowerSurface, chkRegion})
        connect(c, &QCheckBox::toggled, this, [this] { UpdateConstrainControls(); });
    // DrawResult sets all four boxes in turn with FSynkAxes raised. Without that test each change
    // would replot the chart with a half-updated range.
    for (QDoubleSpinBox *s : {seXMin, seXMax, seYMin, seYMax})
        connect(s, &QDoubleSpinBox::valueChanged, this, [this] {
            if (!FSynkAxes)
                ApplyAxes();
        });
    connect(bExportPlot, &QPushButton::clicked, this, [this] {
        TfCustomChartExport dialog(this);
        dialog.SetChart(cGrid);
        dialog.exec();
    });
    connect(bExportValues, &QPushButton::clicked, this, &TfrmHistoWizard::AskExportValues);

    // Comes before the combo boxes are filled, and HistoFillCombo selects the first entry in each,
    // so the grids, surfaces and region start from there whatever was restored.
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(this);
    TObjectList list;
    TObjHandlingUtils::FillGrid3DList(list, false);
    HistoFillCombo(cbFloatingGrid, list);
    {
        // Keeps the fill from rebuilding the lithology list through the signal connected above;
        // UpdateLithologyFrame is called once below, when the combo is complete.
        const QSignalBlocker block(cbDiscreteGrid);
        TObjHandlingUtils::FillGrid3DList(list, true);
        HistoFillCombo(cbDiscreteGrid, list);
    }
    UpdateDataPageControls();
    UpdateLithologyFrame();
    TObjHandlingUtils::FillRegionList(list);
    HistoFillCombo(cbRegion, list);
    TObjHandlingUtils::FillGridList(list);
    // Both combos start on the same first surface. Ticking both boxes without changing one of them
    // is therefore stopped by the check on the constraints page.
    HistoFillCombo(cbUpperSurface, list);
    HistoFillCombo(cbLowerSurface, list);
    UpdateConstrainControls();
    Wizard->SetActivePage(0);
    // Called directly so that the buttons are right from the start, without relying on a page
    // change signal for a page that may already be active.
    UpdateHistogramControls();
    // Nothing starts without the objects the theme needs.
    need->GuardNext(*Wizard, pNeed, {cbFloatingGrid, cbDiscreteGrid});
}

// The controls are still alive at this point, since Qt deletes child widgets in the base class
// destructor, so their values can be read.
TfrmHistoWizard::~TfrmHistoWizard()
{
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(this);
}

// The masked mode enables both grid lists and the lithology list; each of the other modes enables
// just its own grid list.
void TfrmHistoWizard::UpdateDataPageControls()
{
    const bool floating = rbFloating3DGrid->isChecked() || rbFloatingMasked->isChecked();
    const bool discrete = rbDiscrete3DGrid->isChecked() || rbFloatingMasked->isChecked();
    cbFloatingGrid->setEnabled(floating);
    cbDiscreteGrid->setEnabled(discrete);
    frmTFrameSelectOrderedList1->SetFrameEnabled(rbFloatingMasked->isChecked());
}

void TfrmHistoWizard::UpdateLithologyFrame()
{
    const QString grid = cbDiscreteGrid->currentText();
    const bool chosen = cbDiscreteGrid->currentIndex() >= 0;
    // The discrete mode needs the symbols too, although its lithology list stays empty: DrawResult
    // and ExportValues take names, colours and values from them. In the floating mode the symbols
    // are left as they were.
    if (chosen && (rbDiscrete3DGrid->isChecked() || rbFloatingMasked->isChecked()))
        TObjHandlingUtils::GetGrid3DSymbols(grid, FCalcParams->Symbols);
    if (chosen && rbFloatingMasked->isChecked()) {
        TOrderedItems input;
        for (int i = 0; i < FCalcParams->Symbols.Count(); ++i) {
            TqmSymbol *s = FCalcParams->Symbols.Items(i);
            // Value and upper-case code form the entry, so value 3 with code ml is listed as 3_ML.
            input.Names << QString::number(s->Value()) + QLatin1Char('_') + s->Code().toUpper();
            // These pointers refer to symbols held by FCalcParams->Symbols. The list is therefore
            // filled again right after the symbols are read, and anything else that changes them
            // must do the same.
            input.Objects.push_back(s);
        }
        frmTFrameSelectOrderedList1->Initialize(&input, 1, nullptr, true, false);
    } else
        frmTFrameSelectOrderedList1->Initialize(nullptr, 1, nullptr, true, false);
}

// Ties each box to its list: a constraint with nothing to choose from is unticked and disabled,
// and a list is enabled only while its box is ticked. RunHistogram can thus take the current text
// of any ticked constraint.
void TfrmHistoWizard::UpdateConstrainControls()
{
    const std::pair<QCheckBox *, QComboBox *> pairs[] = {
        {chkUpperSurface, cbUpperSurface}, {chkLowerSurface, cbLowerSurface}, {chkRegion, cbRegion}};
    for (const auto &p : pairs) {
        const bool has = p.second->count() > 0;
        p.first->setEnabled(has);
        // Unticking emits toggled, which calls this method again from inside the loop. The nested
        // call finds the box already unticked, so no further signal follows and the recursion
        // ends.
        if (!has)
            p.first->setChecked(false);
        p.second->setEnabled(has && p.first->isChecked());
    }
}

// The discrete mode draws one bar per lithology and fits its own axes, so bins, axis limits and
// the update button have no effect there and are disabled.
void TfrmHistoWizard::UpdateHistogramControls()
{
    const bool onHistogram = Wizard->ActivePage() == FHistogramPage;
    const bool discrete = rbDiscrete3DGrid->isChecked();
    bUpdateBins->setEnabled(onHistogram && !discrete);
    for (QDoubleSpinBox *s : {seBinStart, seBinSize, seXMin, seXMax, seYMin, seYMax})
        s->setEnabled(!discrete);
}

void TfrmHistoWizard::RunHistogram(bool AUpdateChartOnly)
{
    TCalcParamsAndResult &p = *FCalcParams;
    p.CalcMode = rbFloating3DGrid->isChecked() ? 1 : rbDiscrete3DGrid->isChecked() ? 2 : 3;
    // The parameter object is reused from run to run. Every optional input is cleared first and
    // then set if the mode or a tick box calls for it, so a grid, mask or constraint from an
    // earlier run cannot linger.
    p.FloatGrid.clear();
    p.ByteGrid.clear();
    // Mode 1 passes the floating grid, mode 2 the discrete grid and mode 3 both.
    if (p.CalcMode != 2)
        p.FloatGrid = cbFloatingGrid->currentText();
    if (p.CalcMode != 1)
        p.ByteGrid = cbDiscreteGrid->currentText();
    p.SymbolList.clear();
    if (p.CalcMode == 3)
        p.SymbolList = frmTFrameSelectOrderedList1->OutputItems();
    p.UpperSurface.clear();
    p.LowerSurface.clear();
    p.RegionIn.clear();
    if (chkUpperSurface->isChecked())
        p.UpperSurface = cbUpperSurface->currentText();
    if (chkLowerSurface->isChecked())
        p.LowerSurface = cbLowerSurface->currentText();
    if (chkRegion->isChecked())
        p.RegionIn = cbRegion->currentText();
    p.BinStart = seBinStart->value();
    p.BinSize = seBinSize->value();
    // Handed to the calculation, and read again in DrawResult to decide whether the axes are
    // fitted.
    p.UpdateChartOnly = AUpdateChartOnly;
    // Keeps the user from changing inputs or starting another run while the callback works on the
    // shared object.
    setEnabled(false);
    if (FOnExecuteHisto)
        FOnExecuteHisto(p);
    setEnabled(true);
}

// Entry point for a finished calculation. From here on the dialog works with the object passed in,
// for drawing, export and the next run, so that object must stay alive as long as the dialog does.
void TfrmHistoWizard::OnHistoResultComplete(TCalcParamsAndResult &ACalcParams)
{
    FCalcParams = &ACalcParams;
    DrawResult();
    setEnabled(true);
}

void TfrmHistoWizard::FitBinsToGrid()
{
    const QString name = cbFloatingGrid->currentText();
    // FBinsGrid holds the name of the grid the bins were last fitted to. Going back and forth with
    // the same grid changes nothing; picking another grid fits them anew.
    if (name == FBinsGrid)
        return; // the user's bins for this grid stay
    TGrid g;
    if (!TObjHandlingUtils::GetGrid3D(name, g))
        return;
    g.UpdateValueProperties();
    const double lo = g.MinValue(), hi = g.MaxValue();
    // A grid without usable values can report limits that are blank, not finite or reversed. The
    // boxes then keep their values, and because FBinsGrid is not yet set, the next pass tries
    // again.
    if (!std::isfinite(lo) || !std::isfinite(hi) || g.IsBlankValue(lo) || g.IsBlankValue(hi) || hi < lo)
        return;
    FBinsGrid = name;
    // About twenty bins of a round size from below the smallest value.
    const double raw = hi > lo ? (hi - lo) / 20 : 1;
    // The power of ten at or below the raw size. Limits 3 and 250 give a raw size of 12.35 and a
    // decade of 10. Equal limits use a raw size of 1, since the logarithm of zero has no finite
    // value.
    const double decade = std::pow(10.0, std::floor(std::log10(raw)));
    double size = decade;
    for (double f : {1.0, 2.0, 5.0, 10.0})
        if (f * decade >= raw) {
            // Takes the first of 1, 2, 5 or 10 decades that reaches the raw size: 12.35 needs 2 x
            // 10 = 20, and 70 passes over 50 and ends at 100. Rounding up means the range is
            // covered by wider bins, not by more of them.
            size = f * decade;
            break;
        }
    // Very narrow ranges stop at the smallest size the box allows: limits 0 and 0.02 ask for 0.001
    // and get 0.01.
    seBinSize->setValue(std::max(size, seBinSize->minimum()));
    // Reads the size back from the box, which may have limited or rounded it, so the order of
    // these two lines matters. The start is the multiple of the size at or below the minimum: 3
    // with size 20 gives 0, and -7 with size 5 gives -10.
    seBinStart->setValue(std::floor(lo / seBinSize->value()) * seBinSize->value());
}

void TfrmHistoWizard::DrawResult()
{
    UpdateHistogramControls();
    cGrid->Clear();
    // Each draw creates new bar objects, which the plot owns and deletes here. Without this call
    // the bars of earlier runs would stay in the chart.
    cGrid->clearPlottables();
    const TCalcParamsAndResult &p = *FCalcParams;
    // Masked and plain floating results have the same form, lower bin edges with counts, and
    // differ here only in the title, which lists the chosen lithologies.
    if (p.CalcMode == 1 || p.CalcMode == 3) {
        QString title = p.FloatGrid;
        if (p.CalcMode == 3)
            title += QStringLiteral(": ") + p.SymbolList.join(QLatin1Char(','));
        if (cGrid->Title())
            cGrid->Title()->setText(title);
        cGrid->legend->setVisible(false);
        // One bar per bin, from its lower edge to the next.
        auto *bars = new QCPBars(cGrid->xAxis, cGrid->yAxis);
        bars->setName(title);
        bars->setBrush(QColor(0, 0, 255));
        // The width is in axis units, so neighbouring bars touch without gaps.
        bars->setWidth(p.BinSize);
        // The two vectors are filled elsewhere, so the shorter one sets the number of bars and
        // neither is read past its end.
        const std::size_t n = std::min(p.XFloatValues.size(), p.YIntegerValues.size());
        QVector<double> xs;
        QVector<double> ys;
        int largest = 0;
        for (std::size_t i = 0; i < n; ++i) {
            // Bars are centred on their key, hence the shift by half a bin: an edge of 20 with
            // size 10 is placed at 25 and covers 20 to 30.
            xs << p.XFloatValues[i] + p.BinSize / 2;
            ys << p.YIntegerValues[i];
            largest = std::max(largest, p.YIntegerValues[i]);
        }
        // The last argument says that the keys are already sorted, so XFloatValues must be in
        // ascending order.
        bars->setData(xs, ys, true);
        // After an update of the bins the user's axis limits stay. The test on n also keeps front
        // and back from being called on an empty vector.
        if (!p.UpdateChartOnly && n > 0) {
            // Holds back the value changed handlers while the four boxes are set; the single
            // ApplyAxes call below then uses the complete set.
            FSynkAxes = true;
            seXMin->setValue(p.XFloatValues.front());
            seXMax->setValue(p.XFloatValues.back() + p.BinSize); // the last bar whole
            seYMin->setValue(0);
            seYMax->setValue(largest);
            FSynkAxes = false;
        }
        ApplyAxes();
    } else if (p.CalcMode == 2) {
        if (cGrid->Title())
            cGrid->Title()->setText(p.ByteGrid);
        cGrid->legend->setVisible(true);
        auto ticker = TqmCustomChart::NewTextTicker();
        int largest = 0;
        for (int i = 0; i < p.Symbols.Count(); ++i) {
            const TqmSymbol *s = p.Symbols.Items(i);
            const int v = s->Value();
            // A lithology's value is itself the index into the counts, so value 7 reads the eighth
            // entry. Symbols with a negative value or one beyond the vector have no count and get
            // no bar.
            if (v < 0 || std::size_t(v) >= p.YIntegerValues.size())
                continue;
            // A separate bar object per lithology gives each its own colour and legend entry.
            auto *bar = new QCPBars(cGrid->xAxis, cGrid->yAxis);
            bar->setName(s->Code());
            bar->setBrush(kv::toQColor(s->Color()));
            bar->setData({double(v)}, {double(p.YIntegerValues[std::size_t(v)])});
            ticker->addTick(v, s->Code());
            largest = std::max(largest, p.YIntegerValues[std::size_t(v)]);
        }
        cGrid->xAxis->setTicker(ticker);
        // Fits both axes to the bars first; the adjustments below refine that result and would be
        // lost if this came after them.
        cGrid->rescaleAxes();
        cGrid->yAxis->setRangeLower(0);
        // Leaves five percent of room above the tallest bar, so 200 gives 210. Using at least 1
        // keeps the axis from collapsing when all counts are zero.
        cGrid->yAxis->setRangeUpper(std::max(1, largest) * 1.05);
        cGrid->xAxis->scaleRange(1.1);
    }
    // The discrete mode depends on this call, because its branch does not go through ApplyAxes.
    cGrid->replot();
}

void TfrmHistoWizard::ApplyAxes()
{
    // Tests the mode of the last run, not the radio buttons, since that is what the chart shows. A
    // lithology plot keeps the text ticks and ranges that DrawResult gave it.
    if (FCalcParams && FCalcParams->CalcMode == 2)
        return;
    // A lithology plot leaves its text ticks on the axis, so a plain numeric ticker is put back
    // before the range is set.
    cGrid->xAxis->setTicker(QSharedPointer<QCPAxisTicker>::create());
    cGrid->xAxis->setRange(seXMin->value(), seXMax->value());
    cGrid->yAxis->setRange(seYMin->value(), seYMax->value());
    cGrid->replot();
}

bool TfrmHistoWizard::ExportValues(const QString &AFileName) const
{
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed export
    // leaves an existing file as it was.
    QSaveFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    const TCalcParamsAndResult &p = *FCalcParams;
    QByteArray out;
    if (p.CalcMode == 2) {
        out += "Text\tX\tBar\n";
        // Applies the same test as DrawResult, so the file lists exactly the lithologies that have
        // a bar, for example code ml, value 3 and its count, separated by tabs.
        for (int i = 0; i < p.Symbols.Count(); ++i) {
            const TqmSymbol *s = p.Symbols.Items(i);
            const int v = s->Value();
            if (v < 0 || std::size_t(v) >= p.YIntegerValues.size())
                continue;
            out += s->Code().toUtf8() + '\t' + QByteArray::number(v) + '\t'
                   + QByteArray::number(p.YIntegerValues[std::size_t(v)]) + '\n';
        }
    } else {
        // X is the lower edge of the bin, not the middle used for drawing: the bar from 20 to 30
        // is exported as 20.
        out += "X\tLine\n";
        const std::size_t n = std::min(p.XFloatValues.size(), p.YIntegerValues.size());
        for (std::size_t i = 0; i < n; ++i)
            out += HistoNumber(p.XFloatValues[i]).toLatin1() + '\t' + QByteArray::number(p.YIntegerValues[i]) + '\n';
    }
    file.write(out);
    // The result of the write need not be tested, since commit returns false after an earlier
    // write error too.
    return file.commit();
}

void TfrmHistoWizard::AskExportValues()
{
    TFileNameQuestion q;
    q.Save = true;
    q.Title = QStringLiteral("Export to text");
    q.NameFilters = {QStringLiteral("txt File (*.txt)")};
    q.DefaultSuffix = QStringLiteral("txt");
    q.ConfirmOverwrite = true;
    q.Owner = this;
    // Giving up the file question ends the export without a message.
    if (!AskFileName(q))
        return;
    // One message covers both a file that cannot be opened and a write that fails on commit.
    if (!ExportValues(q.FileName))
        AskUser(QStringLiteral("The file ") + q.FileName + QStringLiteral(" cannot be written"), TMsgDlgType::mtError,
                {TMsgDlgBtn::mbOK});
}
