/*
 * Builds a modal wizard that collects wells, lithology categories, a grid, search limits and an
 * output folder, and hands them to a calculation model as one parameter record. The view knows no
 * model: it gets one callback for Finish and one for Cancel, and the controller wires both to its
 * own FModel. Page handlers carry the control flow, with FFirstTime linking the grouping page to
 * the probability table, and mmFinish showing first the summary and then the run's output. The
 * controller adds its listeners before exec and drops them while the view still lives, because
 * they hold a raw pointer to it.
 */
#include "kvOneDToThreeDWizard.h"
#include "kvLog.h"

#include "kvCategoryFrame.h"
#include "kvErrors.h"
#include "kvFormatSettings.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvSimFrames.h"
#include "kvUserQuestion.h"
#include "kvWells.h"
#include "kvWizardControl.h"
#include "qmHelp.h"
#include "qmRegistry.h"
#include "qmSymbols.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Creates a spin box for whole numbers from 0 to 100000000. The range has to be set because a
// QSpinBox stops at 99 by default and would cut larger entries down.
QSpinBox *OneDSpin(QWidget *AParent, const char *AName)
{
    auto *s = new QSpinBox(AParent);
    s->setObjectName(AName);
    s->setRange(0, 100000000);
    s->setValue(0);
    return s;
}

// Reads a table cell as a number and tells whether that worked. An absent cell or text such as
// "abc" gives false and 0, while " 25 " gives true and 25. The parsing follows the C locale, so
// "12.5" is taken and "12,5" is refused.
bool OneDCellNumber(const QTableWidgetItem *AItem, double &AValue)
{
    bool ok = false;
    AValue = AItem ? AItem->text().trimmed().toDouble(&ok) : 0.0;
    if (!ok)
        AValue = 0;
    return ok;
}

} // namespace

// Builds the pages in display order, hooks up their handlers, and only then fills in wells, grid
// and folder, since the filling uses widgets that must exist by then. Either callback may be
// empty; the handlers test them before calling.
TfrmOneDToThreeDWizardView::TfrmOneDToThreeDWizardView(QWidget *AOwner, TOnExecuteOneDToThreeD AOnExecuteCalculation,
                                                       TEmptyCallBack AOnCancelCalculation)
    : QDialog(AOwner),
      FID(NewViewKey()),
      FOnExecuteCalculation(std::move(AOnExecuteCalculation)),
      FOnCancelCalculation(std::move(AOnCancelCalculation))
{
    setObjectName("frmOneDToThreeDWizardView");
    setWindowTitle("Sim Wizard: Borehole 3D Grids");
    setModal(true);
    auto *lay = new QVBoxLayout(this);
    SetHelpContext(this, 10396);
    FWizard = new TekWizardControl(this);
    FWizard->SetJumpButtonsVisible(true);
    FWizard->SetHelpButtonVisible(true);
    lay->addWidget(FWizard);

    auto *welcome = new QPlainTextEdit;
    welcome->setReadOnly(true);
    welcome->setPlainText("This wizard turns well data into voxel values grouped by lithological categories, for "
                          "example as hard data of an MPS simulation.\n\nFirst group the lithologies into categories, "
                          "then define the grid, then generate the volume.");
    FWizard->AddPage(welcome, "Welcome", "This theme wizard generate 3D Volume attributes ...");

    auto *grouping = new QWidget;
    auto *gl = new QVBoxLayout(grouping);
    auto *wellsRow = new QFormLayout;
    cbWells = new QComboBox(grouping);
    cbWells->setObjectName("cbWells");
    wellsRow->addRow("Get Lithologies from Wells:", cbWells);
    gl->addLayout(wellsRow);
    FCategories = new TFrameSelectCategory(grouping);
    // The name field belongs to the frame and is found by its object name; if there is no such
    // field, the default is simply not set.
    if (auto *name = FCategories->findChild<QLineEdit *>("eName"))
        name->setText("0");
    gl->addWidget(FCategories);
    const int groupingPage = FWizard->AddPage(
        grouping, "Categories Grouping",
        "Select multiple categories using Shift + Left Click or Ctrl + Left Click to select individual "
        "one then group them into a Category. The grouping can be save and load back.");

    auto *gridPage = new QWidget;
    auto *gpl = new QVBoxLayout(gridPage);
    FGridSettings = new TFrameGridSettings(gridPage);
    gpl->addWidget(FGridSettings);
    auto *search = new QGroupBox("Search Parameters", gridPage);
    auto *sf = new QFormLayout(search);
    seSearchRadius = OneDSpin(search, "seSearchRadius");
    seMinLayerThickness = OneDSpin(search, "seMinLayerThickness");
    seMinWellDepth = OneDSpin(search, "seMinWellDepth");
    sf->addRow("Search Radius:", seSearchRadius);
    sf->addRow("Min Layer Thickness Allowed:", seMinLayerThickness);
    sf->addRow("Min Well Depth Allowed:", seMinWellDepth);
    gpl->addWidget(search);
    FWizard->AddPage(gridPage, "Destination Grid", "Define the size of your out put grid and the searching parameters");

    auto *typePage = new QGroupBox("Data type");
    auto *tl = new QVBoxLayout(typePage);
    // Both buttons share one parent, so Qt makes them exclusive: checking one clears the other,
    // and reading rbSoftData alone is enough to know the choice.
    rbHardData = new QRadioButton("Hard data", typePage);
    rbHardData->setObjectName("rbHardData");
    rbSoftData = new QRadioButton("Soft data (probability) grid", typePage);
    rbSoftData->setObjectName("rbSoftData");
    rbHardData->setChecked(true);
    tl->addWidget(rbHardData);
    tl->addWidget(rbSoftData);
    tl->addStretch();
    FDataTypePage = FWizard->AddPage(typePage, "Data type", "Please select the output data type");

    auto *probPage = new QWidget;
    auto *pl = new QVBoxLayout(probPage);
    pl->addWidget(new QLabel("Probability", probPage));
    pl->addWidget(new QLabel("Grouping", probPage));
    sgProbability = new QTableWidget(probPage);
    sgProbability->setObjectName("sgProbability");
    pl->addWidget(sgProbability);
    FProbabilityPage = FWizard->AddPage(probPage, "Soft data probability",
                                        "Please define the categories probability for the soft data grids");
    // Hard data is the default and needs no probabilities, so the page starts disabled. Leaving
    // the data type page sets this again from the choice made there.
    FWizard->SetPageEnabled(FProbabilityPage, false);

    FDestination = new TFrameGridDestination;
    FDestinationPage =
        FWizard->AddPage(FDestination, "Destination File", "Select a folder where to save your grid files.");

    mmFinish = new QPlainTextEdit;
    mmFinish->setObjectName("mmFinish");
    mmFinish->setReadOnly(true);
    FWizard->AddPage(mmFinish, "Finish",
                     "You are done and ready to start the grid computation. Click on Finish to start the process.");

    // Leaving this page may mean other categories, so the flag asks for a new probability table at
    // the next visit to its page. Going back only as far as the data type page leaves the flag
    // alone, which keeps the percentages typed so far.
    FWizard->Events(groupingPage).Next = [this] {
        FFirstTime = true;
        if (!SelectedWells() || !FCategories->Validate()) {
            AskUser("Please select at least one Group and one item for each group.", TMsgDlgType::mtInformation,
                    {TMsgDlgBtn::mbOK});
            return false;
        }
        return true;
    };
    FWizard->Events(FDataTypePage).Next = [this] {
        FWizard->SetPageEnabled(FProbabilityPage, rbSoftData->isChecked());
        return true;
    };
    // Rebuilds only on the first entry after the grouping page. A rebuild on every entry would put
    // the typed percentages back to 100 and 0.
    FWizard->Events(FProbabilityPage).Enter = [this] {
        if (FFirstTime)
            BuildProbabilityTable();
    };
    FWizard->Events(FProbabilityPage).Next = [this] {
        if (ValidateProbabilities())
            return true;
        AskUser("Please make sure that each grid cell value is a valid number between 0 and 100 and the sum "
                "probability of a row is equal to 100",
                TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return false;
    };
    // The summary is written once the folder has passed, on the way to the last page, so it shows
    // the values the earlier pages hold at that moment.
    FWizard->Events(FDestinationPage).Next = [this] {
        if (!FDestination->Validate()) {
            AskUser("Please select a valid directory.", TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
            FDestination->FocusFailed();
            return false;
        }
        FillSummary();
        return true;
    };
    connect(FWizard, &TekWizardControl::FinishClicked, this, [this] {
        if (!FOnExecuteCalculation || !SelectedWells())
            return;
        try {
            FOnExecuteCalculation(Parameters());
        } catch (const kv::EKvError &e) {
            // Caught here because Qt does not support exceptions that leave a slot. This handler
            // does not close the dialog, so the message can stay in the output box after the
            // message box is gone.
            LogCaught(QStringLiteral("TfrmOneDToThreeDWizardView"), QStringLiteral("Finish"));
            qWarning() << "Borehole 3D grids failed:" << e.Message();
            OnSTDTextChanged(e.Message());
            AskUser(e.Message(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        }
    });
    connect(FWizard, &TekWizardControl::CancelClicked, this, [this] {
        if (FOnCancelCalculation)
            FOnCancelCalculation();
        reject();
    });
    // Connected before the wells are added, so the first one added already fills the category list
    // through this slot.
    connect(cbWells, &QComboBox::currentIndexChanged, this, [this] { FillCategoryInput(); });

    std::vector<TekKvObject *> all;
    TekKalvoraManager::GetKvObjects(all);
    // Walks the objects from last to first, so the last wells object becomes the first,
    // preselected entry. The stored void* is made from a TekKvWells*, not from the base pointer,
    // because SelectedWells casts it straight back to that type.
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (auto *w = dynamic_cast<TekKvWells *>(*it))
            cbWells->addItem(w->DisplayName(), QVariant::fromValue(static_cast<void *>(w)));
    if (cbWells->count() > 0)
        cbWells->setCurrentIndex(0);
    FGridSettings->Initialize(SimGridsLastToFirst());
    QString folder;
    // Without a registry the folder stays empty, and the destination frame is still initialized.
    if (TqmRegistry *reg = ProgramRegistry()) {
        reg->GetValue(this);
        folder = reg->GetValue(this, "GridFolder", QString());
    }
    FDestination->Initialize(SimGroupNodes(), folder);
    FDestination->SetGroupNodeByName("3D Grids");
    FillCategoryInput();
    FWizard->SetActivePage(0);
    resize(760, 560);
}

// Saves the settings however the dialog was closed, cancelled wizards included. The destination
// frame can still be read here, as Qt deletes child widgets only after this body has run.
TfrmOneDToThreeDWizardView::~TfrmOneDToThreeDWizardView()
{
    if (TqmRegistry *reg = ProgramRegistry()) {
        reg->SetValue(this);
        reg->SetValue(this, "GridFolder", FDestination->Folder());
    }
}

// Gives the wells behind the current entry, or null when the list is empty, since an invalid
// QVariant converts to a null pointer. Callers have to test for null.
TekKvWells *TfrmOneDToThreeDWizardView::SelectedWells() const
{
    return static_cast<TekKvWells *>(cbWells->currentData().value<void *>());
}

// Offers the lithologies that the selected wells use as input for the grouping. It runs again
// whenever another wells entry is selected, and without wells it leaves the frame as it is.
void TfrmOneDToThreeDWizardView::FillCategoryInput()
{
    TekKvWells *w = SelectedWells();
    if (!w)
        return;
    QStringList entries;
    const TqmSymbols *used = w->SymbolsUsed();
    // Entries are built as value, code and text joined by colons, from the last symbol to the
    // first. A symbol with value 3, code SS and text Sand becomes "3:SS:Sand".
    for (int i = used->Count() - 1; i >= 0; --i)
        entries << QString::number(used->Items(i)->Value()) + ":" + used->Items(i)->Code() + ":"
                       + used->Items(i)->Text();
    FCategories->Initialize(entries, 1, false);
}

// Lays out a square table with one extra row and column for the category names, so category k sits
// at row and column k + 1. FFirstTime is cleared at the end, which keeps later edits until the
// grouping page is left again.
void TfrmOneDToThreeDWizardView::BuildProbabilityTable()
{
    const auto &cats = FCategories->GetCategories();
    const int n = int(cats.size());
    sgProbability->clear();
    sgProbability->setRowCount(n + 1);
    sgProbability->setColumnCount(n + 1);
    for (int k = 0; k < n; ++k) {
        auto *col = new QTableWidgetItem(cats[std::size_t(k)]->FName);
        // The names are headings held in ordinary cells, so their editable flag is removed; the
        // percentages keep theirs.
        col->setFlags(col->flags() & ~Qt::ItemIsEditable);
        sgProbability->setItem(0, k + 1, col);
        auto *row = new QTableWidgetItem(cats[std::size_t(k)]->FName);
        row->setFlags(row->flags() & ~Qt::ItemIsEditable);
        sgProbability->setItem(k + 1, 0, row);
        // Starts with 100 on the diagonal and 0 elsewhere. Two categories give the rows 100, 0 and
        // 0, 100, so an untouched table already passes ValidateProbabilities.
        for (int g = 0; g < n; ++g)
            sgProbability->setItem(g + 1, k + 1, new QTableWidgetItem(k == g ? "100" : "0"));
    }
    FFirstTime = false;
}

// Checks the cells below and to the right of the headings. A table that was never built has 0
// rows, which makes n -1 and the result false.
bool TfrmOneDToThreeDWizardView::ValidateProbabilities() const
{
    const int n = sgProbability->rowCount() - 1;
    bool ok = n >= 1;
    for (int r = 1; r <= n; ++r) {
        double sum = 0;
        for (int c = 1; c <= n; ++c) {
            double v = 0;
            if (!OneDCellNumber(sgProbability->item(r, c), v) || v < 0 || v > 100)
                ok = false;
            sum += v;
        }
        // The tolerance allows for rounded thirds: three cells of 33.333 sum to 99.999 and pass,
        // while three of 33.3 sum to 99.9 and fail.
        if (std::fabs(sum - 100) > 0.01)
            ok = false;
    }
    return ok;
}

// Replaces the whole text of the output box, so lines appended by an earlier run disappear when
// the destination page is passed again.
void TfrmOneDToThreeDWizardView::FillSummary()
{
    const auto n = [](double v) { return FloatToStrGeneral(v); };
    const TFrameGridSettings *s = FGridSettings;
    QStringList l = {
        "Destination folder: " + FDestination->Folder(),
        "Prefix name: " + FDestination->Prefix(),
        "Grid Size (X, Y, Z): " + n(s->seGSWidth->value()) + ", " + n(s->seGSHeight->value()) + ", "
            + n(s->seGSDepth->value()),
        "Grid World Min (X, Y, Z): " + n(s->seWCX->value()) + ", " + n(s->seWCY->value()) + ", " + n(s->seWCZ->value()),
        "Grid Cell Size (X, Y, Z): " + n(s->seCSX->value()) + ", " + n(s->seCSY->value()) + ", " + n(s->seCSZ->value()),
        "Well Search Radius: " + n(seSearchRadius->value()),
        "Well Min Depth: " + n(seMinWellDepth->value()),
        "Well Min Thickness: " + n(seMinLayerThickness->value()),
        "Grouping information (Value:Group1,Group2,...,GroupN): "};
    for (const auto &c : FCategories->GetCategories())
        l << c->DelimitedList();
    l << "Creating hard data: " + QString(rbHardData->isChecked() ? "Yes" : "No")
      << "Creating soft data: " + QString(rbSoftData->isChecked() ? "Yes" : "No")
      << "Press Finish to start the calculation ...";
    mmFinish->setPlainText(l.join('\n'));
}

// Copies the current state of the widgets into a record without validating it; the page handlers
// do the checks. The wells go in as a pointer, so they must outlive the use of the record.
TOneDToThreeDParameters TfrmOneDToThreeDWizardView::Parameters() const
{
    TOneDToThreeDParameters p;
    p.OneDObject = SelectedWells();
    p.GridSizeX = FGridSettings->seGSWidth->value();
    p.GridSizeY = FGridSettings->seGSHeight->value();
    p.GridSizeZ = FGridSettings->seGSDepth->value();
    p.GridWorldMinX = FGridSettings->seWCX->value();
    p.GridWorldMinY = FGridSettings->seWCY->value();
    p.GridWorldMinZ = FGridSettings->seWCZ->value();
    p.GridCellSizeX = FGridSettings->seCSX->value();
    p.GridCellSizeY = FGridSettings->seCSY->value();
    p.GridCellSizeZ = FGridSettings->seCSZ->value();
    p.SearchRadius = seSearchRadius->value();
    p.MinWellDepth = seMinWellDepth->value();
    p.MinLayerThickness = seMinLayerThickness->value();
    p.Categories = FCategories->GetFormattedCategories();
    p.Folder = FDestination->Folder();
    p.Prefix = FDestination->Prefix();
    p.Group = FDestination->GroupName();
    // 1 stands for soft data and 0 for hard data. With hard data the probability list stays empty.
    p.HardOrSoftData = rbSoftData->isChecked() ? 1 : 0;
    if (p.HardOrSoftData == 1) {
        const int n = sgProbability->rowCount() - 1;
        // Stores the table by columns: the outer index is the column's category, the inner one the
        // row's. The rows 80, 20 and 30, 70 give {80, 30} and {20, 70}, so it is the inner
        // vectors' matching elements that sum to 100, not the vectors themselves.
        for (int k = 0; k < n; ++k) {
            std::vector<double> column;
            for (int g = 0; g < n; ++g) {
                double v = 0;
                // The result is not tested here; a cell that cannot be read contributes 0.
                OneDCellNumber(sgProbability->item(g + 1, k + 1), v);
                column.push_back(v);
            }
            p.CategoriesProbability.push_back(column);
        }
    }
    return p;
}

// Closes the dialog after success and failure alike, which ends the exec call in the controller.
void TfrmOneDToThreeDWizardView::OnCalculationComplete(bool)
{
    reject();
}

void TfrmOneDToThreeDWizardView::OnSTDTextChanged(const QString &AText)
{
    AppendSimOutput(mmFinish, AText);
}

// Shows the wizard and returns when it closes. The callbacks capture this and use FModel, a
// member, so the controller has to outlive the call. An AOwner that is not a widget gives a dialog
// without a parent.
bool TOneDToThreeDController::ShowWizardView(QObject *AOwner)
{
    auto view = std::make_unique<TfrmOneDToThreeDWizardView>(
        qobject_cast<QWidget *>(AOwner), [this](const TOneDToThreeDParameters &p) { FModel.ExecuteCalculation(p); },
        [this] { ConfirmAbort(); });
    FWizardView = view.get();
    TfrmOneDToThreeDWizardView *v = FWizardView;
    // Undoes the wiring in its destructor, so this also happens when exec is left by an exception.
    // The model lives on after the wizard and would otherwise keep lambdas with a dangling view
    // pointer.
    struct TOneDCleanUp
    {
        TOneDToThreeDController *C;
        TfrmOneDToThreeDWizardView *V;
        ~TOneDCleanUp()
        {
            C->FModel.RemoveCalculationCompleteListener(V->ID());
            C->FModel.SetOnStdTextChanged(nullptr);
            C->FModel.SetGrid3D(nullptr);
            C->FWizardView = nullptr;
        }
    };
    bool ok = false;
    {
        // Declared in an inner block, after the view, so it is destroyed first and V->ID() can
        // still be read during the clean-up.
        TOneDCleanUp cleanUp{this, v};
        FModel.AddCalculationCompleteListener(v->ID(), [v](bool s) { v->OnCalculationComplete(s); });
        FModel.SetOnStdTextChanged([v](const QString &t) { v->OnSTDTextChanged(t); });
        ok = v->exec() == QDialog::Accepted;
    }
    return ok;
}

// Called from the wizard's Cancel; the model is told to stop only when the question is answered
// with OK.
void TOneDToThreeDController::ConfirmAbort()
{
    if (AskUser("Would you like to abort the wizard ?", TMsgDlgType::mtConfirmation,
                {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel})
        == TModalResult::mrOk)
        FModel.CancelSimulation(true);
}
