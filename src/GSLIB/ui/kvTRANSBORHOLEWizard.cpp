/*
 * Runs the modal wizard that turns voxel values into category probability grids by comparing them
 * with borehole data. The view collects wells, grid, region and categories and hands them through
 * callbacks to the controller, which passes them to its model. Leaving the category page or
 * pressing "Update Bins" starts the histogram step; the model reports back through a listener, and
 * the view keeps pointers to the results and draws them in the chosen mode. Finish then starts the
 * grid calculation, which is given only folder, prefix, group and bin size, so the histogram step
 * must come first. The listeners live only as long as the dialog is shown.
 */
#include "kvTRANSBORHOLEWizard.h"
#include "kvLog.h"

#include "kvCategoryFrame.h"
#include "kvErrors.h"
#include "kvFenceRegion.h"
#include "kvGrid3D.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvSimFrames.h"
#include "kvUserQuestion.h"
#include "kvVariogramChart.h"
#include "kvWells.h"
#include "kvWizardControl.h"
#include "ekThemeFacade.h"
#include "qmCustomChart.h"
#include "qmGrid.h"
#include "qmHelp.h"
#include "qmRegistry.h"
#include "qmSymbols.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// T must be the very type the pointer had when it was stored, because void* carries no type to
// check. An empty box and an entry stored as null both give null.
template <class T> T *TbObjectOf(const QComboBox *ABox)
{
    return static_cast<T *>(ABox->currentData().value<void *>());
}

void TbInfo(const QString &AText)
{
    AskUser(AText, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

} // namespace

// The page handlers capture this and read the widget fields when they run, so they may name
// widgets that are created further down, such as mmSummary. The order matters at the end: the
// boxes are filled before the categories are loaded and the saved settings are read.
TfrmTRANSBORHOLEWizardView::TfrmTRANSBORHOLEWizardView(QWidget *AOwner, TOnCreateGrids AOnExecuteCalculation,
                                                       TOnComputeHistogram AOnComputeHistogram,
                                                       TEmptyCallBack AOnCancelCalculation)
    : QDialog(AOwner),
      FID(NewViewKey()),
      FOnComputeHistogram(std::move(AOnComputeHistogram)),
      FOnExecuteCalculation(std::move(AOnExecuteCalculation)),
      FOnCancelCalculation(std::move(AOnCancelCalculation))
{
    setObjectName("frmTRANSBORHOLEWizardView");
    setWindowTitle("Sim Wizard: Automatic Transfer Function ");
    setModal(true);
    auto *lay = new QVBoxLayout(this);
    SetHelpContext(this, 10394);
    FWizard = new TekWizardControl(this);
    FWizard->SetJumpButtonsVisible(true);
    FWizard->SetHelpButtonVisible(true);
    lay->addWidget(FWizard);

    auto *welcome = new QPlainTextEdit;
    welcome->setReadOnly(true);
    welcome->setPlainText("This wizard transforms voxel values, e.g. from geophysics, into categorical probability "
                          "grids based on borehole data, after a manual categorisation of the borehole descriptions "
                          "into a user-defined number of categories reflecting lithology. The results serve manual "
                          "voxel modelling and simulations, e.g. as soft data for multiple-point statistics.");
    FWizard->AddPage(welcome, "Welcome",
                     "This theme wizard facilitates automatic generation of categorical probability volumes, based "
                     "on a comparison between value grids from e.g. geophysical data and borehole data.");

    auto *group = new QWidget;
    auto *gl = new QVBoxLayout(group);
    auto *gf = new QFormLayout;
    cbRegions = new QComboBox(group);
    cbRegions->setObjectName("cbRegions");
    cbWells = new QComboBox(group);
    cbWells->setObjectName("cbWells");
    cbGrids = new QComboBox(group);
    cbGrids->setObjectName("cbGrids");
    gf->addRow("Calculate within a Region:", cbRegions);
    gf->addRow("Get Lithologies from Wells:", cbWells);
    gf->addRow("Select Resistivity Grid:", cbGrids);
    gl->addLayout(gf);
    FCategories = new TFrameSelectCategory(group);
    gl->addWidget(FCategories, 1);
    const int groupPage = FWizard->AddPage(
        group, "Categories Grouping",
        "Select multiple categories using Shift + Left Click or Ctrl + Left Click to select individual one then group "
        "them into a Category. The grouping can be saved and loaded back. The calculation can be run within a "
        "region.");
    FWizard->Events(groupPage).Next = [this] {
        // All three choices are checked before Compute(), which would otherwise return silently
        // without wells or a grid and leave the chart page with nothing new to show.
        if (!SelectedWells() || !SelectedGrid() || !FCategories->Validate()) {
            TbInfo("Please select Wells, a 3D Grid and add at least one group.");
            return false;
        }
        Compute();
        return true;
    };
    connect(cbWells, &QComboBox::currentIndexChanged, this, [this] { LoadCategories(); });

    auto *plot = new QWidget;
    auto *pl = new QVBoxLayout(plot);
    FChartFrame = new TFrameGridChart(plot);
    FChartFrame->Initialize();
    cGrid = FChartFrame->cGrid;
    pl->addWidget(FChartFrame, 1);
    auto *prow = new QHBoxLayout;
    const char *modes[] = {"Transforms", "Category Histograms", "Well Counts"};
    // The index of a button is the chart mode: ChartMode() returns it, and Redraw() uses it to
    // pick both the values and the axis title, so the order of these labels must match there. The
    // buttons share one parent, which makes them exclusive. clicked is used because toggled would
    // fire twice per change, once for the button going off and once for the one going on.
    for (int i = 0; i < 3; ++i) {
        rbModes[i] = new QRadioButton(modes[i], plot);
        prow->addWidget(rbModes[i]);
        connect(rbModes[i], &QRadioButton::clicked, this, [this] { Redraw(); });
    }
    rbModes[0]->setChecked(true);
    prow->addWidget(new QLabel("Bin size:", plot));
    seBinSize = new QSpinBox(plot);
    seBinSize->setObjectName("seBinSize");
    // The lower limit also lifts the starting value from 0 to 1. A width of 0 would put all bins
    // at the same x position in Redraw().
    seBinSize->setRange(1, 1000000);
    prow->addWidget(seBinSize);
    auto *bUpdate = new QPushButton("Update Bins", plot);
    bUpdate->setObjectName("bUpdateBins");
    prow->addWidget(bUpdate);
    pl->addLayout(prow);
    connect(bUpdate, &QPushButton::clicked, this, [this] { Compute(); });
    FWizard->AddPage(plot, "Transfer function",
                     "The Bins width define the number of values in a group used to calculate the transfer "
                     "functions. It also defines the smoothest of the transformation");

    auto *dest = new QWidget;
    auto *df = new QFormLayout(dest);
    auto *folderRow = new QHBoxLayout;
    deOutputDir = new QLineEdit(dest);
    deOutputDir->setObjectName("deOutputDir");
    auto *bFolder = new QPushButton("...", dest);
    folderRow->addWidget(deOutputDir, 1);
    folderRow->addWidget(bFolder);
    connect(bFolder, &QPushButton::clicked, this, [this] {
        const QString d = QFileDialog::getExistingDirectory(this, "Output Directory:", deOutputDir->text());
        if (!d.isEmpty())
            deOutputDir->setText(d);
    });
    leGridNamePrefix = new QLineEdit(dest);
    leGridNamePrefix->setObjectName("leGridNamePrefix");
    cbGroupNode = new QComboBox(dest);
    cbGroupNode->setObjectName("cbGroupNode");
    df->addRow("Output Directory:", folderRow);
    df->addRow("Output Grids Name Prefix (Optional):", leGridNamePrefix);
    df->addRow("Output Object Group Node:", cbGroupNode);
    const int destPage = FWizard->AddPage(dest, "Destination File", "Select a folder where to save your grid files.");
    // Refuses a blank field separately, since QDir takes an empty path as the working directory.
    // The summary is built anew on each pass, so choices changed after going back show up in it.
    FWizard->Events(destPage).Next = [this] {
        if (deOutputDir->text().isEmpty() || !QDir(deOutputDir->text()).exists()) {
            TbInfo("Please select a valid directory.");
            return false;
        }
        QStringList l = {"Destination folder: " + deOutputDir->text(), "Prefix name: " + leGridNamePrefix->text(),
                         "Grouping information (Value:Group1,Group2,...,GroupN): "};
        for (const auto &c : FCategories->GetCategories())
            l << c->FName + ":" << c->DelimitedList();
        l << "Press Finish to start the calculation ...";
        mmSummary->setPlainText(l.join('\n'));
        return true;
    };

    auto *fin = new QWidget;
    auto *fl = new QVBoxLayout(fin);
    mmSummary = new QPlainTextEdit(fin);
    mmSummary->setObjectName("mmSummary");
    mmSummary->setReadOnly(true);
    fl->addWidget(mmSummary);
    FWizard->AddPage(fin, "Finish",
                     "You are done and ready to start the grid computation. Click on Finish to start the process.");
    // The bin size is read again at this moment. Errors of type EKvError are logged, added to the
    // memo on this page and shown in a message; the dialog stays open, so the user can change the
    // settings and press Finish again.
    connect(FWizard, &TekWizardControl::FinishClicked, this, [this] {
        if (!SelectedWells() || !FOnExecuteCalculation)
            return;
        try {
            FOnExecuteCalculation(FCategories->GetFormattedCategories(), deOutputDir->text(), leGridNamePrefix->text(),
                                  cbGroupNode->currentText(), seBinSize->value());
        } catch (const kv::EKvError &e) {
            LogCaught(QStringLiteral("TfrmTRANSBORHOLEWizardView"), QStringLiteral("Finish"));
            OnSTDTextChanged(e.Message());
            AskUser(e.Message(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        }
    });
    connect(FWizard, &TekWizardControl::CancelClicked, this, [this] {
        if (FOnCancelCalculation)
            FOnCancelCalculation();
        reject();
    });

    // Regions, wells and grids of the scene, last first; groups for the results.
    cbRegions->addItem("(none)", QVariant::fromValue<void *>(nullptr));
    {
        // Adding the first well would emit currentIndexChanged and load the categories while the
        // boxes are still being filled; the explicit LoadCategories() call below does it once
        // instead.
        const QSignalBlocker block(cbWells);
        // One list serves all three boxes. Each loop starts at index 0, so every Fill call has to
        // replace what the one before left, with Names and Objects running in parallel.
        TObjectList list;
        TObjHandlingUtils::FillRegionList(list);
        // An object of another type is stored as null by the dynamic_cast and then counts as no
        // selection; for a region that equals "(none)".
        for (int i = 0; i < list.Names.size(); ++i)
            cbRegions->addItem(list.Names[i],
                               QVariant::fromValue<void *>(dynamic_cast<TekKvFenceRegion *>(list.Objects[size_t(i)])));
        TObjHandlingUtils::FillWellList(list);
        for (int i = 0; i < list.Names.size(); ++i)
            cbWells->addItem(list.Names[i],
                             QVariant::fromValue<void *>(dynamic_cast<TekKvWells *>(list.Objects[size_t(i)])));
        TObjHandlingUtils::FillGrid3DList(list, false);
        for (int i = 0; i < list.Names.size(); ++i)
            cbGrids->addItem(list.Names[i],
                             QVariant::fromValue<void *>(dynamic_cast<TekKvGrid3D *>(list.Objects[size_t(i)])));
    }
    QStringList groups;
    // Applies the same filter and order as SimGroupNodes(), but keeps the names alone because the
    // group is passed on as text.
    std::vector<TekKvObject *> objects = TekKalvoraManager::GetKvObjectsOf<TekKvObject>();
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        if ((*it)->ClassName() == QLatin1String("TekKvObject")
            && !QStringList{"Layers", "Regions", "Lights"}.contains((*it)->DisplayName()))
            groups << (*it)->DisplayName();
    cbGroupNode->addItems(groups);
    // "3D Grids" is the preferred group for the results; without it the first entry stays
    // selected.
    if (cbGroupNode->findText("3D Grids") >= 0)
        cbGroupNode->setCurrentText("3D Grids");
    LoadCategories();
    // Without a registry the folder field stays blank. The key "GridFolder" must be the same as in
    // the destructor, which writes it.
    if (TqmRegistry *reg = ProgramRegistry()) {
        deOutputDir->setText(reg->GetValue(this, "GridFolder", QString()));
        reg->GetValue(this);
    }
    FWizard->SetActivePage(0);
    resize(860, 600);
}

// Saves the settings however the dialog was closed, after a cancel too. The child widgets still
// exist here, as Qt deletes them in the base class destructor that runs afterwards.
TfrmTRANSBORHOLEWizardView::~TfrmTRANSBORHOLEWizardView()
{
    if (TqmRegistry *reg = ProgramRegistry()) {
        reg->SetValue(this);
        reg->SetValue(this, "GridFolder", deOutputDir->text());
    }
}

TekKvWells *TfrmTRANSBORHOLEWizardView::SelectedWells() const
{
    return TbObjectOf<TekKvWells>(cbWells);
}

TekKvGrid3D *TfrmTRANSBORHOLEWizardView::SelectedGrid() const
{
    return TbObjectOf<TekKvGrid3D>(cbGrids);
}

const TekKvFenceRegion *TfrmTRANSBORHOLEWizardView::SelectedRegion() const
{
    return TbObjectOf<TekKvFenceRegion>(cbRegions);
}

// Falls back to 0, the transforms, when no button is checked.
int TfrmTRANSBORHOLEWizardView::ChartMode() const
{
    for (int i = 0; i < 3; ++i)
        if (rbModes[i]->isChecked())
            return i;
    return 0;
}

// Without wells the category frame keeps its present content. Otherwise each symbol in use becomes
// one "value:code:text" entry, for example "12:s:Sand", listed from the last symbol to the first.
void TfrmTRANSBORHOLEWizardView::LoadCategories()
{
    TekKvWells *w = SelectedWells();
    if (!w)
        return;
    QStringList entries;
    const TqmSymbols *used = w->SymbolsUsed();
    for (int i = used->Count() - 1; i >= 0; --i)
        entries << QString::number(used->Items(i)->Value()) + ":" + used->Items(i)->Code() + ":"
                       + used->Items(i)->Text();
    FCategories->Initialize(entries, 1, false);
}

void TfrmTRANSBORHOLEWizardView::Compute()
{
    if (!SelectedWells() || !SelectedGrid() || !FOnComputeHistogram)
        return;
    // The hourglass while the wells are measured, restored also on an error.
    struct TWaitCursor
    {
        TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
        ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    } wait;
    // The region is null when "(none)" is chosen, so the receiver must accept null. The chart mode
    // is passed along, but the controller's callback ignores it: the mode affects drawing only.
    FOnComputeHistogram(SelectedWells(), SelectedGrid(), FCategories->GetFormattedCategories(), seBinSize->value(),
                        SelectedRegion(), ChartMode());
}

void TfrmTRANSBORHOLEWizardView::OnTransferFunctionsComplete(const TKvTRANSFERFUNCTIONs &ATransferFunctions,
                                                             const TKvTRANSFERFUNCTIONs &AHistograms)
{
    // Only the addresses are kept, as Redraw() reads the lists again whenever the mode changes.
    // Both lists must therefore outlive the dialog or be replaced by another call.
    FTransferFunctions = &ATransferFunctions;
    FHistograms = &AHistograms;
    Redraw();
    // Done after Redraw(), because changing these fields fires their handlers, which apply the new
    // X range to the curves just drawn. The limits of the first function serve for all curves.
    if (!ATransferFunctions.empty()) {
        FChartFrame->seXMin->setValue(ATransferFunctions.front()->MinValue);
        FChartFrame->seXMax->setValue(ATransferFunctions.front()->MaxValue);
    }
}

// Draws one curve per transfer function from the stored results without computing anything, so
// switching the mode is cheap. Before the first results arrive it does nothing.
void TfrmTRANSBORHOLEWizardView::Redraw()
{
    if (!FTransferFunctions || FTransferFunctions->empty())
        return;
    FChartFrame->ClearAll();
    FSmoothInterval = seBinSize->value();
    TekKvGrid3D *g = SelectedGrid();
    const double m = g && g->Grid() ? g->Grid()->MinValue() : 0;
    const int mode = ChartMode();
    for (size_t t = 0; t < FTransferFunctions->size(); ++t) {
        const TKvTRANSFERFUNCTION &tf = *(*FTransferFunctions)[t];
        QCPGraph *line = cGrid->addGraph();
        line->setName(tf.Name);
        // Each value holds from its own x to the next one, so a bin is drawn as a flat step that
        // begins at its lower bound.
        line->setLineStyle(QCPGraph::lsStepLeft);
        // Steps of 67 degrees keep neighbouring curves apart in hue: 0, 67, 134 and so on, with
        // the seventh wrapping from 402 to 42.
        line->setPen(QPen(QColor::fromHsv(int(t * 67 % 360), 220, 200), 2));
        QVector<double> x, y;
        for (size_t i = 0; i < tf.Values.size(); ++i) {
            // Bin i starts at the grid minimum plus i bin widths: with a minimum of 5 and a width
            // of 10 the bins start at 5, 15 and 25. Mode 0 turns a fraction such as 0.25 into 25
            // percent. Mode 1 reads histogram t at the same index, so it needs as many values as
            // the function has.
            x << double(i) * FSmoothInterval + m;
            if (mode == 0)
                y << 100 * tf.Values[i];
            else if (mode == 1)
                y << (t < FHistograms->size() ? (*FHistograms)[t]->Values[i] : 0);
            else {
                // Adds up row i of the matrix: counts of 2, 0 and 3 give 5. A bin beyond the last
                // row counts as 0.
                int wells = 0;
                if (i < tf.WellCountMatrix.size())
                    for (int v : tf.WellCountMatrix[i])
                        wells += v;
                y << wells;
            }
        }
        // The last argument tells the graph that x is already sorted, which holds because the bin
        // width is at least 1.
        line->setData(x, y, true);
    }
    // Must come before the lines below: it sets the Y axis from the fields, and the mode then
    // overrides that range. The title likewise has to follow ClearAll(), which writes "Percent".
    FChartFrame->Update();
    const char *titles[] = {"Percent", "Category histograms", "Well count"};
    cGrid->LeftAxis()->setLabel(titles[mode]);
    // Percentages always show up to 100 and down to at least 0: a minimum field of 20 gives 0 to
    // 100, one of -5 gives -5 to 100. Counts have no fixed top, so the axis is fitted to the data.
    if (mode == 0)
        cGrid->LeftAxis()->setRange(std::min(FChartFrame->seYMin->value(), 0.0), 100);
    else
        cGrid->LeftAxis()->rescale();
    cGrid->replot();
}

// Closing the dialog ends exec() in ShowWizardView(), which then removes the listeners.
void TfrmTRANSBORHOLEWizardView::OnCalculationComplete(bool)
{
    reject();
}

void TfrmTRANSBORHOLEWizardView::OnSTDTextChanged(const QString &AText)
{
    // Output goes below the summary on the last page, so the user sees it where Finish was
    // pressed.
    AppendSimOutput(mmSummary, AText);
}

bool TTRANSBORHOLEController::ShowWizardView(QObject *AOwner)
{
    // An owner that is not a widget casts to null, and the dialog then has no parent. The
    // callbacks capture the controller, whose model outlives the local view.
    auto view = std::make_unique<TfrmTRANSBORHOLEWizardView>(
        qobject_cast<QWidget *>(AOwner),
        [this](const QStringList &, const QString &f, const QString &p, const QString &g, int b) {
            FModel.ExecuteCalculation(f, p, g, b);
        },
        [this](TekKvWells *w, TekKvGrid3D *g, const QStringList &c, int b, const TekKvFenceRegion *r, int) {
            // Wells, grid, categories and region reach the model only through this call; the
            // Finish callback above drops the category list it receives.
            FModel.ComputeHistogram(w, g, c, b, r);
        },
        [this] {
            if (AskUser("Would you like to abort the wizard ?", TMsgDlgType::mtConfirmation,
                        {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel})
                == TModalResult::mrOk)
                FModel.CancelSimulation(true);
        });
    FWizardView = view.get();
    TfrmTRANSBORHOLEWizardView *v = FWizardView;
    // Undoes the registrations on every way out, including an exception from exec(). Without it
    // the model would keep lambdas holding a pointer to a destroyed dialog.
    struct TTbCleanUp
    {
        TTRANSBORHOLEController *C;
        TfrmTRANSBORHOLEWizardView *V;
        ~TTbCleanUp()
        {
            C->FModel.RemoveCalculationCompleteListener(V->ID());
            C->FModel.RemoveTransferFunctionsCompleteListener(V->ID());
            C->FModel.SetOnSTDTextChanged(nullptr);
            C->FModel.ClearGrid3D();
            C->FWizardView = nullptr;
        }
    };
    bool ok = false;
    {
        // The inner block ends before the view is destroyed, because the clean-up still asks the
        // view for its ID.
        TTbCleanUp cleanUp{this, v};
        FModel.AddCalculationCompleteListener(v->ID(), [v](bool s) { v->OnCalculationComplete(s); });
        FModel.AddTransferFunctionsCompleteListener(v->ID(),
                                                    [v](const TKvTRANSFERFUNCTIONs &t, const TKvTRANSFERFUNCTIONs &h) {
                                                        v->OnTransferFunctionsComplete(t, h);
                                                    });
        // The text callback is a single slot without an ID, so the clean-up resets it to null
        // instead of removing it by key.
        FModel.SetOnSTDTextChanged([v](const QString &t) { v->OnSTDTextChanged(t); });
        ok = v->exec() == QDialog::Accepted;
    }
    return ok;
}
