/*
 * Runs a modal wizard that gathers a list of 3D grids, the statistics to compute on them and a
 * destination, then hands all of it to a calculation model through a callback. The dialog does not
 * know the model: the controller supplies the execute and cancel callbacks and subscribes the
 * dialog to the model's completion and text output while exec() runs. The choices live in the
 * widgets themselves and are read when Finish is clicked, so no second copy has to be kept in
 * step. The output folder is read from the registry in the constructor and written back in the
 * destructor.
 */
#include "kvETYPEWizard.h"
#include "kvLog.h"

#include "ekFrameSelectOrderedList.h"

#include "kvErrors.h"
#include "kvGrid3D.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvSimFrames.h"
#include "kvUserQuestion.h"
#include "kvWizardControl.h"
#include "qmHelp.h"
#include "qmRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// Creates the pages first, then reads the registry, then calls UpdateEnabled(); the later steps
// work on widgets that the first one creates, so the order must stay. Either callback may be
// empty, as both are tested before they are called.
TfrmETYPEWizardView::TfrmETYPEWizardView(QWidget *AOwner, TOnExecuteEType AOnExecute, TEmptyCallBack AOnCancel)
    : QDialog(AOwner),
      FID(NewViewKey()),
      FOnExecuteCalculation(std::move(AOnExecute)),
      FOnCancelCalculation(std::move(AOnCancel))
{
    setObjectName("frmETYPEWizardView");
    setWindowTitle("Sim Wizard: EType Calculation");
    setModal(true);
    auto *lay = new QVBoxLayout(this);
    SetHelpContext(this, 10395);
    FWizard = new TekWizardControl(this);
    FWizard->SetJumpButtonsVisible(true);
    FWizard->SetHelpButtonVisible(true);
    lay->addWidget(FWizard);

    auto *welcome = new QPlainTextEdit;
    welcome->setReadOnly(true);
    welcome->setPlainText("This wizard compares a suite of 3D grids cell by cell, typically the realizations of a "
                          "simulation, and writes the statistics of every node as new 3D grids. The grids must have "
                          "the same topology.");
    FWizard->AddPage(welcome, "Welcome", "This theme wizard generate EType grids");

    // Grid selection: available and chosen lists, in order.
    auto *sel = new QWidget;
    auto *sl = new QVBoxLayout(sel);
    SelectFrame = new TFrameSelectOrderedList(sel);
    sl->addWidget(SelectFrame);
    TOrderedItems available;
    std::vector<TekKvGrid3D *> grids = TekKalvoraManager::GetKvObjectsOf<TekKvGrid3D>();
    // Walks the grids backwards, so the last grid the manager returns heads the available list.
    // Names and Objects are filled in the same pass, since an entry's position is what ties a name
    // to its grid.
    for (auto it = grids.rbegin(); it != grids.rend(); ++it) {
        available.Names << (*it)->DisplayName();
        available.Objects.push_back(*it);
    }
    SelectFrame->Initialize(&available, 2, nullptr, true, true);
    const int selPage = FWizard->AddPage(sel, "Grids Selection",
                                         "Select at least two grids with same dimensions in the Available Grids and "
                                         "Add them into Selected Grids to perform the E-Types computation");
    // A Next handler returns true to let the user go on and false to hold the page, so the message
    // has to be shown before returning false.
    FWizard->Events(selPage).Next = [this] {
        if (SelectFrame->Validate())
            return true;
        AskUser("Please add at least two grids.", TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return false;
    };

    // Options.
    auto *opt = new QWidget;
    auto *ol = new QGridLayout(opt);
    auto check = [opt](const QString &AText, const char *AName, bool AChecked = false) {
        auto *c = new QCheckBox(AText, opt);
        c->setObjectName(AName);
        // The starting state is set before any toggled connection exists, so nothing reacts to it.
        // That is why the constructor ends with its own call to UpdateEnabled().
        c->setChecked(AChecked);
        return c;
    };
    auto spin = [opt](const char *AName, double AMin = -1e12, double AMax = 1e12, double AValue = 0) {
        auto *s = new QDoubleSpinBox(opt);
        s->setObjectName(AName);
        // Decimals come first because the spin box rounds its range and value to them, and the
        // range comes before the value because setValue() clamps. With Qt's default range of 0 to
        // 99.99, a negative or large starting value would be cut off.
        s->setDecimals(4);
        s->setRange(AMin, AMax);
        s->setValue(AValue);
        return s;
    };
    cbMean = check("Mean", "cbMean");
    cbSTD = check("STD", "cbSTD");
    cbVariance = check("Variance", "cbVariance");
    cbSkewness = check("Skewness", "cbSkewness");
    cbOver = check("Over", "cbOver");
    cbBelow = check(QString(), "cbBelow");
    cbBetween = check(QString(), "cbBetween");
    cbMode = check("Mode", "cbMode");
    cbProbability = check("Probability", "cbProbability", true);
    cbPercentile = check(QString(), "cbPercentile");
    cbNormAbove = check("Normalize", "cbNormAbove", true);
    cbNormBelow = check("Normalize", "cbNormBelow", true);
    cbNormBetween = check("Normalize", "cbNormBetween", true);
    seAbove = spin("seAbove");
    seBelow = spin("seBelow");
    seLowest = spin("seLowest");
    seHighest = spin("seHighest");
    // Takes a fraction, not a number up to 100: the range is 0 to 1, so ninety percent is entered
    // as 0.9. The starting value is 0.5.
    sePercentage = spin("sePercentage", 0, 1, 0.5);
    // A field with its label; both follow the check box that enables them.
    auto labelled = [](QFormLayout *ALayout, const QString &AText, QWidget *AField, const char *AName) {
        auto *l = new QLabel(AText);
        l->setObjectName(AName);
        l->setBuddy(AField);
        ALayout->addRow(l, AField);
        return l;
    };
    // A panel that starts collapsed: its button shows and hides it.
    auto collapsed = [](QWidget *AParent, QVBoxLayout *ALayout, const char *ACaption, const char *AName) {
        auto *toggle = new QToolButton(AParent);
        toggle->setText(ACaption);
        toggle->setObjectName(QString("b") + AName);
        toggle->setCheckable(true);
        auto *panel = new QGroupBox(AParent);
        panel->setObjectName(QString("gb") + AName);
        panel->setFlat(true);
        // The panel must start hidden because the button starts unchecked. The first click then
        // emits toggled(true), which setVisible() receives directly; a panel that was already
        // visible would not react to that click.
        panel->setVisible(false);
        QObject::connect(toggle, &QToolButton::toggled, panel, &QWidget::setVisible);
        ALayout->addWidget(toggle);
        ALayout->addWidget(panel);
        return panel;
    };
    auto *cont = new QGroupBox("Continuous Grids", opt);
    auto *cl = new QVBoxLayout(cont);
    QGroupBox *contStandard = collapsed(cont, cl, "Standard", "ContinuousStandard");
    auto *csl = new QVBoxLayout(contStandard);
    for (QCheckBox *c : {cbMean, cbSTD, cbVariance, cbSkewness, cbOver})
        csl->addWidget(c);
    auto *disc = new QGroupBox("Discrete Grids", opt);
    auto *dl = new QVBoxLayout(disc);
    auto *discStandard = new QGroupBox("Standard", disc);
    auto *dsl = new QVBoxLayout(discStandard);
    dsl->addWidget(cbMode);
    dsl->addWidget(cbProbability);
    dl->addWidget(discStandard);
    QGroupBox *advanced = collapsed(disc, dl, "Advanced", "DiscreteAdvanced");
    auto *al = new QVBoxLayout(advanced);
    auto *grpBelow = new QGroupBox("Below", advanced);
    auto *bl = new QFormLayout(grpBelow);
    bl->addRow(cbBelow);
    lbBelow = labelled(bl, "Threshold:", seBelow, "lbBelowThreshold");
    bl->addRow(cbNormBelow);
    al->addWidget(grpBelow);
    auto *grpBetween = new QGroupBox("Between", advanced);
    auto *btl = new QFormLayout(grpBetween);
    btl->addRow(cbBetween);
    lbLowest = labelled(btl, "Lowest:", seLowest, "lbLowest");
    lbHighest = labelled(btl, "Highest:", seHighest, "lbHighest");
    btl->addRow(cbNormBetween);
    al->addWidget(grpBetween);
    // This group has no check box of its own. Its threshold and its normalize box are enabled by
    // cbOver, which sits in the standard panel of the continuous grids.
    auto *grpAbove = new QGroupBox("Above", advanced);
    auto *abl = new QFormLayout(grpAbove);
    lbAbove = labelled(abl, "Threshold:", seAbove, "lbAboveThreshold");
    abl->addRow(cbNormAbove);
    al->addWidget(grpAbove);
    auto *perc = new QGroupBox("Percentile", opt);
    auto *pl = new QFormLayout(perc);
    pl->addRow(cbPercentile);
    lbPercentage = labelled(pl, "Percentage:", sePercentage, "lbPercentage");
    ol->addWidget(cont, 0, 0);
    ol->addWidget(disc, 0, 1, 2, 1);
    ol->addWidget(perc, 1, 0);
    // These four boxes have dependent fields. The lambda drops the new state that toggled passes,
    // because UpdateEnabled() reads the boxes again itself.
    for (QCheckBox *c : {cbOver, cbBelow, cbBetween, cbPercentile})
        connect(c, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
    FWizard->AddPage(opt, "E-Types", "Select different E-Types available");

    // Destination.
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
        // A cancelled folder dialog returns an empty string, and the folder already entered must
        // survive that.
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
    TekKalvora *scene = TekKalvoraManager::Scene();
    // Offers the direct children of the scene root whose class name is exactly TekKvObject, which
    // leaves out objects of derived classes that report another name, and then drops three nodes
    // by display name. With no scene the combo box stays empty and the group name passed on is an
    // empty string.
    if (TekKvObject *root = scene ? static_cast<TekKvObject *>(scene->KvRootObject()) : nullptr)
        for (int i = 0; i < root->Count(); ++i)
            if (auto *c = dynamic_cast<TekKvObject *>(root->Children(i));
                c && c->ClassName() == QLatin1String("TekKvObject")
                && !QStringList{"Layers", "Regions", "Lights"}.contains(c->DisplayName()))
                cbGroupNode->addItem(c->DisplayName());
    // If no such node exists, the combo box keeps the first entry that was added to it.
    if (cbGroupNode->findText("3D Grids") >= 0)
        cbGroupNode->setCurrentText("3D Grids");
    const int destPage = FWizard->AddPage(dest, "Destination", "Select the directory where to keep your grids");
    FWizard->Events(destPage).Next = [this] {
        // The empty test is needed besides exists(): a QDir made from an empty path means the
        // current directory, which would pass as a valid choice.
        if (deOutputDir->text().isEmpty() || !QDir(deOutputDir->text()).exists()) {
            AskUser("Please select a valid directory.", TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
            deOutputDir->setFocus();
            return false;
        }
        // The summary is rebuilt each time this page is left through Next, so going back to change
        // an option and coming forward again shows the new values.
        FillSummary();
        return true;
    };

    auto *fin = new QWidget;
    auto *fl = new QVBoxLayout(fin);
    mmSummary = new QPlainTextEdit(fin);
    mmSummary->setObjectName("mmSummary");
    mmSummary->setReadOnly(true);
    fl->addWidget(mmSummary);
    FWizard->AddPage(fin, "Finish",
                     "You are done and ready to start the E-Types computation. Note that some computations may take "
                     "a long time to finish.");
    connect(FWizard, &TekWizardControl::FinishClicked, this, [this] {
        // The selection is validated again here and not just on its own page, so the callback does
        // not run on a list that fails validation, however Finish was reached.
        if (!SelectFrame->Validate() || !FOnExecuteCalculation)
            return;
        // An EKvError from the calculation ends here: it is logged, added to the output text and
        // shown, and the dialog stays open so the settings can be changed and tried again.
        // Exceptions of other types are not caught.
        try {
            FOnExecuteCalculation(Options(), ChosenGrids(), deOutputDir->text(), leGridNamePrefix->text(),
                                  cbGroupNode->currentText());
        } catch (const kv::EKvError &e) {
            LogCaught(QStringLiteral("TfrmETYPEWizardView"), QStringLiteral("Finish"));
            OnSTDTextChanged(e.Message());
            AskUser(e.Message(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        }
    });
    connect(FWizard, &TekWizardControl::CancelClicked, this, [this] {
        if (FOnCancelCalculation)
            FOnCancelCalculation();
        reject();
    });
    if (TqmRegistry *reg = ProgramRegistry()) {
        reg->GetValue(this);
        deOutputDir->setText(reg->GetValue(this, "GridFolder", QString()));
    }
    // Brings the dependent fields in line with the boxes as they now stand. With cbBelow
    // unchecked, for example, seBelow and cbNormBelow are greyed out although cbNormBelow starts
    // checked.
    UpdateEnabled();
    FWizard->SetActivePage(0);
    resize(720, 520);
}

// The widgets can still be read here, because Qt deletes child widgets in the base class
// destructor, after this body has run. Settings are written however the dialog was closed,
// cancelling included.
TfrmETYPEWizardView::~TfrmETYPEWizardView()
{
    if (TqmRegistry *reg = ProgramRegistry()) {
        reg->SetValue(this);
        reg->SetValue(this, "GridFolder", deOutputDir->text());
    }
}

// Sets each dependent field from its own check box and can be called at any time. Disabling a
// field does not clear it, so a threshold comes back unchanged when its box is checked again.
void TfrmETYPEWizardView::UpdateEnabled()
{
    seAbove->setEnabled(cbOver->isChecked());
    cbNormAbove->setEnabled(cbOver->isChecked());
    seBelow->setEnabled(cbBelow->isChecked());
    cbNormBelow->setEnabled(cbBelow->isChecked());
    seLowest->setEnabled(cbBetween->isChecked());
    seHighest->setEnabled(cbBetween->isChecked());
    cbNormBetween->setEnabled(cbBetween->isChecked());
    sePercentage->setEnabled(cbPercentile->isChecked());
    lbAbove->setEnabled(cbOver->isChecked());
    lbBelow->setEnabled(cbBelow->isChecked());
    lbLowest->setEnabled(cbBetween->isChecked());
    lbHighest->setEnabled(cbBetween->isChecked());
    lbPercentage->setEnabled(cbPercentile->isChecked());
}

// Reads the selection afresh on each call and returns an empty vector if the frame gives no output
// list. The pointers are not owned by the caller.
std::vector<TekKvGrid3D *> TfrmETYPEWizardView::ChosenGrids() const
{
    std::vector<TekKvGrid3D *> grids;
    TOrderedItems chosen;
    if (SelectFrame->GetOutputList(chosen))
        for (void *o : chosen.Objects)
            grids.push_back(static_cast<TekKvGrid3D *>(o));
    return grids;
}

// Copies thresholds and normalize flags even when their statistic is off. Readers of the result
// must look at the matching Get flag first: Below has meaning only together with GetBelow.
TETypeOptions TfrmETYPEWizardView::Options() const
{
    TETypeOptions o;
    o.GetMean = cbMean->isChecked();
    o.GetSTD = cbSTD->isChecked();
    o.GetVariance = cbVariance->isChecked();
    o.GetSkewness = cbSkewness->isChecked();
    o.GetMode = cbMode->isChecked();
    o.GetProbability = cbProbability->isChecked();
    o.GetAbove = cbOver->isChecked();
    o.GetBelow = cbBelow->isChecked();
    o.GetBetween = cbBetween->isChecked();
    o.GetPercentile = cbPercentile->isChecked();
    o.NormalizeAbove = cbNormAbove->isChecked();
    o.NormalizeBelow = cbNormBelow->isChecked();
    o.NormalizeBetween = cbNormBetween->isChecked();
    o.Below = seBelow->value();
    o.Above = seAbove->value();
    o.BetweenLow = seLowest->value();
    o.BetweenHigh = seHighest->value();
    o.Percentile = sePercentage->value();
    return o;
}

void TfrmETYPEWizardView::FillSummary()
{
    QStringList l = {"Destination folder: " + deOutputDir->text(), "Prefix name: " + leGridNamePrefix->text()};
    // Fifteen significant digits without trailing zeros, so 0.5 is shown as 0.5 and 1234.5678
    // keeps its four decimals. The default precision of six would show it as 1234.57.
    const auto n = [](double v) { return QString::number(v, 'g', 15); };
    if (cbMean->isChecked())
        l << "Compute Mean";
    if (cbSTD->isChecked())
        l << "Compute STD";
    if (cbVariance->isChecked())
        l << "Compute Variance";
    if (cbSkewness->isChecked())
        l << "Compute Skewness";
    if (cbBelow->isChecked())
        l << "Compute Under: " + n(seBelow->value());
    if (cbOver->isChecked())
        l << "Compute Over: " + n(seAbove->value());
    if (cbBetween->isChecked())
        l << "Compute Between: (" + n(seLowest->value()) + "," + n(seHighest->value()) + ")";
    if (cbPercentile->isChecked())
        l << "Compute Percentile: " + n(sePercentage->value());
    l << "Press Finish to start the calculation ...";
    mmSummary->setPlainText(l.join('\n'));
}

// Closes the dialog and so ends the exec() loop in ShowWizardView(). The success flag is not used.
void TfrmETYPEWizardView::OnCalculationComplete(bool)
{
    reject();
}

void TfrmETYPEWizardView::OnSTDTextChanged(const QString &AText)
{
    AppendSimOutput(mmSummary, AText);
    // Handles pending events at once, so the new text is painted and clicks get through even while
    // a calculation keeps this thread busy. Other slots, Cancel among them, can therefore run
    // inside this call.
    QCoreApplication::processEvents();
}

// Blocks until the dialog closes. An owner that is not a widget becomes null in the cast and the
// dialog then has no parent; otherwise the unique_ptr still deletes the view, and Qt takes a
// deleted child off its parent's list.
bool TETYPEController::ShowWizardView(QObject *AOwner)
{
    auto view = std::make_unique<TfrmETYPEWizardView>(
        qobject_cast<QWidget *>(AOwner),
        [this](const TETypeOptions &o, const std::vector<TekKvGrid3D *> &g, const QString &f, const QString &p,
               const QString &gr) { FModel.ExecuteCalculation(o, g, f, p, gr); },
        [this] { ConfirmAbort(); });
    FWizardView = view.get();
    TfrmETYPEWizardView *v = FWizardView;
    // Detaches the view from the model when the scope is left, also by an exception. The model is
    // a member of the controller and outlives the dialog, so callbacks left in place would hold a
    // dangling view pointer. The view is declared earlier and is still alive here, so V->ID() can
    // be read.
    struct TETypeCleanUp
    {
        TETYPEController *C;
        TfrmETYPEWizardView *V;
        ~TETypeCleanUp()
        {
            C->FModel.RemoveCalculationCompleteListener(V->ID());
            C->FModel.SetOnSTDTextChanged(nullptr);
            C->FWizardView = nullptr;
        }
    };
    bool ok = false;
    {
        TETypeCleanUp cleanUp{this, v};
        // Registered under the view's ID, the same key the clean-up uses to remove it.
        FModel.AddCalculationCompleteListener(v->ID(), [v](bool s) { v->OnCalculationComplete(s); });
        FModel.SetOnSTDTextChanged([v](const QString &t) { v->OnSTDTextChanged(t); });
        ok = v->exec() == QDialog::Accepted;
    }
    return ok;
}

// Cancels the model's run only when the user answers OK; any other answer leaves it alone.
void TETYPEController::ConfirmAbort()
{
    if (AskUser("Would you like to abort the computation ?", TMsgDlgType::mtConfirmation,
                {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel})
        == TModalResult::mrOk)
        FModel.CancelSimulation(true);
}
