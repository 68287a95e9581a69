/*
 * Runs a modal wizard for Gaussian simulation on a chosen 3D grid, and holds the selection dialog
 * and the factory that create simulation controllers. The SGSIM controller owns the model and
 * joins it to the view for one exec call: the view's callbacks lead to the model, the model's
 * listeners back to the view. The calculation runs inside the Finish handler, so Cancel can only
 * work through the abort callback, which processes events and reports the request. FRunning
 * meanwhile keeps the dialog from closing or starting a second run. The listeners hold raw
 * pointers and are removed before the view is destroyed.
 */
#include "kvSGSIMWizard.h"

#include "kvGRIDMERGINGWizard.h"
#include "kvMPSWizard.h"
#include "kvOneDToThreeDWizard.h"
#include "kvETYPEWizard.h"
#include "kvTRANSBORHOLEWizard.h"
#include "kvTRANSWizard.h"
#include "kvErrors.h"
#include "kvGrid3D.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvLog.h"
#include "kvSimFrames.h"
#include "kvUserQuestion.h"
#include "kvVariogramChart.h"
#include "kvVariogramEditor.h"
#include "kvWizardControl.h"
#include "qmHelp.h"
#include "qmRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Ties together the text shown in the list, the value passed to the run and the name kept in the
// registry.
struct TSgsimTypeName
{
    const char *Text;
    TekGSLibSimulationType Value;
    const char *Name;
};

// The list box is filled in this order, so its row number is also the index into this table. The
// first entry has to stay stSK, because SelectedSimType falls back to that value for row 0.
const TSgsimTypeName kSgsimTypes[] = {
    {"Simple Kriging", TekGSLibSimulationType::stSK, "stSK"},
    {"Ordinary Kriging", TekGSLibSimulationType::stOK, "stOK"},
    {"Simple kriging with a locally varying mean", TekGSLibSimulationType::stLVM, "stLVM"},
    {"Kriging with an external drift", TekGSLibSimulationType::stEXDR, "stEXDR"},
    {"Collocated cokriging with one secondary variable", TekGSLibSimulationType::stCOLC, "stCOLC"},
};

// The plain groups under the objects root, by display name.
QStringList SgsimGroupNames()
{
    QStringList names;
    TekKalvora *scene = TekKalvoraManager::Scene();
    TekKvObject *root = scene ? static_cast<TekKvObject *>(scene->KvRootObject()) : nullptr;
    // Without a scene or root the loop is skipped and only the default name is returned. The exact
    // class name is compared because the cast alone would also let derived objects through, which
    // are not plain groups.
    if (root)
        for (int i = 0; i < root->Count(); ++i)
            if (auto *c = dynamic_cast<TekKvObject *>(root->Children(i));
                c && c->ClassName() == QLatin1String("TekKvObject"))
                names << c->DisplayName();
    // Added when missing, so that the name the wizard preselects is in the list even if the scene
    // has no such group yet.
    if (!names.contains("3D Grids"))
        names.prepend("3D Grids");
    return names;
}

} // namespace

// ---------------------------------------------------------------- wizard view

TfrmSGSIMWizardView::TfrmSGSIMWizardView(QWidget *AOwner, TEmptyCallBack AOnEditVariogram, TOnExecuteSGSIM AOnExecute,
                                         TEmptyCallBack AOnCancel)
    : QDialog(AOwner),
      FID(NewViewKey()),
      FOnExecuteCalculation(std::move(AOnExecute)),
      FOnCancelCalculation(std::move(AOnCancel)),
      FOnEditVariogram(std::move(AOnEditVariogram))
{
    // The widgets are built first and the saved settings are applied after them, since the
    // registry values go straight into the controls. The target grid is chosen later by the
    // controller through SelectTarget3DGrid.
    setObjectName("frmSGSIMWizardView");
    setWindowTitle("Sim Wizard: Sequential Gaussian Simulation");
    setModal(true);
    auto *lay = new QVBoxLayout(this);
    SetHelpContext(this, 10391);
    FWizard = new TekWizardControl(this);
    FWizard->SetJumpButtonsVisible(true);
    FWizard->SetHelpButtonVisible(true);
    FWizard->setObjectName("wizSGSIM");
    lay->addWidget(FWizard);

    auto *welcome = new QWidget;
    auto *wl = new QVBoxLayout(welcome);
    auto *intro = new QPlainTextEdit(welcome);
    intro->setReadOnly(true);
    intro->setPlainText("This wizard simulates realizations of a Gaussian random field with SGSIM on the node "
                        "geometry of a 3D grid. Choose the target 3D grid, fit a variogram model, choose the "
                        "simulation settings and the output, then press Finish. Every realization is saved as a "
                        "3D grid file and added to the scene.");
    wl->addWidget(intro, 1);
    auto *need = new QLabel(TSGSIMModel::TargetNeed(), welcome);
    need->setObjectName("lTargetNeed");
    need->setWordWrap(true);
    wl->addWidget(need);
    auto *tf = new QFormLayout;
    cbTarget3DGrid = new QComboBox(welcome);
    cbTarget3DGrid->setObjectName("cbTarget3DGrid");
    // Only grids the model can use are offered. The pointer is stored as a void* made from a
    // TekKvGrid3D*, the same type Target3DGrid casts back to and SelectTarget3DGrid searches for.
    for (TekKvGrid3D *g : SimGridsLastToFirst())
        if (TSGSIMModel::UsableTarget(g))
            cbTarget3DGrid->addItem(g->DisplayName(), QVariant::fromValue(static_cast<void *>(g)));
    tf->addRow("Target 3D Grid:", cbTarget3DGrid);
    wl->addLayout(tf);
    const int welcomePage =
        FWizard->AddPage(welcome, "Welcome", "This theme wizard facilitates generation of simulations based on SGSIM");
    // An empty list has no current data, so Target3DGrid gives null and the wizard stays on this
    // page with an explanation.
    FWizard->Events(welcomePage).Next = [this] {
        if (Target3DGrid())
            return true;
        AskUser(TSGSIMModel::TargetNeed() + " The project has none: add or create one first.",
                TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return false;
    };

    auto *vario = new QWidget;
    auto *vl = new QVBoxLayout(vario);
    cVariogram = NewVariogramChart(vario, "cVariogram");
    vl->addWidget(cVariogram, 1);
    auto *bEdit = new QPushButton("Edit...", vario);
    bEdit->setObjectName("bEditVariogram");
    vl->addWidget(bEdit, 0, Qt::AlignRight);
    connect(bEdit, &QPushButton::clicked, this, [this] {
        if (FOnEditVariogram)
            FOnEditVariogram();
    });
    const int varioPage = FWizard->AddPage(vario, "Variogram",
                                           "In this step a variogram model must be fitted to data.  Click the Edit "
                                           "button to open the Variogram Editor.");
    // The check comes from the controller through SetModelCheck and asks the model for a sill. If
    // none was set, the page lets the user pass.
    FWizard->Events(varioPage).Next = [this, bEdit] {
        if (!FHasModel || FHasModel())
            return true;
        AskUser("The variogram model has no structure with a sill above 0, so every realization would be 0 at every "
                "node: click Edit... to fit a model.",
                TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        bEdit->setFocus();
        return false;
    };

    auto *settings = new QWidget;
    auto *sf = new QFormLayout(settings);
    seNoRealizations = new QSpinBox(settings);
    seNoRealizations->setObjectName("seNoRealizations");
    // The range is set before any value, so a number read from the registry is held to it as well:
    // a stored 250 would become 100.
    seNoRealizations->setRange(1, 100);
    seNoRealizations->setValue(3);
    cbSimType = new QComboBox(settings);
    cbSimType->setObjectName("cbSimType");
    for (const TSgsimTypeName &t : kSgsimTypes)
        cbSimType->addItem(t.Text);
    chRandomSeed = new QCheckBox("Randomize", settings);
    chRandomSeed->setObjectName("chRandomSeed");
    chRandomSeed->setChecked(true);
    sf->addRow("Number Of Realisations:", seNoRealizations);
    sf->addRow("Simulation Type:", cbSimType);
    sf->addRow(chRandomSeed);
    FWizard->AddPage(settings, "Simulation Settings", "The settings used by SGSIM in the simulation");

    auto *output = new QWidget;
    auto *ol = new QVBoxLayout(output);
    auto *grpObject = new QGroupBox("3D Grid Object", output);
    auto *of = new QFormLayout(grpObject);
    leObjectName = new QLineEdit(grpObject);
    leObjectName->setObjectName("leObjectName");
    cbGroupNode = new QComboBox(grpObject);
    cbGroupNode->setObjectName("cbGroupNode");
    // Editable, so a group name that is not in the list can be typed; Finish passes on the text
    // and not the row.
    cbGroupNode->setEditable(true);
    of->addRow("Object Group Node (Optional):", cbGroupNode);
    of->addRow("Name Of New Object:", leObjectName);
    ol->addWidget(grpObject);
    auto *grpFolder = new QGroupBox("3D Grid File Output Folder", output);
    auto *fl = new QHBoxLayout(grpFolder);
    eGridDirectory = new QLineEdit(grpFolder);
    eGridDirectory->setObjectName("eGridDirectory");
    auto *bBrowse = new QPushButton("...", grpFolder);
    bBrowse->setObjectName("bGridDirectory");
    fl->addWidget(eGridDirectory, 1);
    fl->addWidget(bBrowse);
    ol->addWidget(grpFolder);
    ol->addStretch();
    connect(bBrowse, &QPushButton::clicked, this, [this] {
        // The file dialog gives an empty string when it is cancelled; the folder entered before is
        // then kept.
        const QString d = QFileDialog::getExistingDirectory(this, "3D Grid File Output Folder", eGridDirectory->text());
        if (!d.isEmpty())
            eGridDirectory->setText(d);
    });
    const int outputPage = FWizard->AddPage(
        output, "Output 3D Grids",
        "The simulation creates a series of 3D grid files that are saved to disk. These are then automatically added "
        "to the scene using the provided base name for filenames, dataset names and 3D object names.");
    // Checks run from the name to the folder and stop at the first failure, with the focus put on
    // the field to correct. A folder of blanks passes the empty test, but is stopped by the
    // directory test after trimming.
    FWizard->Events(outputPage).Next = [this] {
        if (leObjectName->text().trimmed().isEmpty()) {
            AskUser("Please enter an object name", TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
            leObjectName->setFocus();
            return false;
        }
        if (eGridDirectory->text().isEmpty()) {
            AskUser("Please select a folder", TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
            eGridDirectory->setFocus();
            return false;
        }
        // A typed folder is taken as a chosen one, once it exists.
        if (!QFileInfo(eGridDirectory->text().trimmed()).isDir()) {
            AskUser("The folder does not exist: " + eGridDirectory->text().trimmed(), TMsgDlgType::mtInformation,
                    {TMsgDlgBtn::mbOK});
            eGridDirectory->setFocus();
            return false;
        }
        // Writes the tidied path back, because Finish reads the field as it stands. For example "
        // /data/x/../grids/ " becomes "/data/grids".
        eGridDirectory->setText(QDir::cleanPath(eGridDirectory->text().trimmed()));
        return true;
    };

    auto *finish = new QWidget;
    auto *fnl = new QVBoxLayout(finish);
    fnl->addWidget(new QLabel("Simulation Progress:", finish));
    lstStatusListBox = new QListWidget(finish);
    lstStatusListBox->setObjectName("lstStatusListBox");
    fnl->addWidget(lstStatusListBox);
    FWizard->AddPage(finish, "Finish", "Press Finish to simulate the realizations and export the 3D grid files.");

    // Runs the calculation in the slot itself. The abort callback processes events during the run,
    // so a second click on Finish can arrive here before the first has returned; FRunning turns it
    // away.
    connect(FWizard, &TekWizardControl::FinishClicked, this, [this] {
        if (FRunning || !FOnExecuteCalculation)
            return;
        FRunning = true;
        // Cleared before the start, as a request left set would stop the run at its first poll.
        FCancelRequested = false;
        // Resets the flag through a destructor, so it is also cleared when an exception other than
        // EKvError leaves the handler. A flag left set would make Cancel and the close button do
        // nothing but record a request.
        struct TSgsimRunning
        {
            bool &Flag;
            ~TSgsimRunning() { Flag = false; }
        } running{FRunning};
        try {
            FOnExecuteCalculation(SelectedSimType(), chRandomSeed->isChecked(), seNoRealizations->value(),
                                  leObjectName->text().trimmed(), cbGroupNode->currentText(), eGridDirectory->text());
        } catch (const kv::EKvError &e) {
            // A failed run is reported in the status list and in a message box, and the dialog
            // stays open unless a cancel was requested meanwhile.
            LogCaught(QStringLiteral("TfrmSGSIMWizardView"), QStringLiteral("Finish"));
            AddStatus(e.Message());
            AskUser(e.Message(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        }
        // Carries out the close that was put off during the run. The base class is called directly
        // because FRunning is still true here: the overridden reject would go to Cancel and merely
        // set the request again.
        if (FCancelRequested)
            QDialog::reject();
    });
    connect(FWizard, &TekWizardControl::CancelClicked, this, [this] { Cancel(); });

    if (TqmRegistry *reg = ProgramRegistry()) {
        reg->GetValue(this);
        eGridDirectory->setText(reg->GetValue(this, "GridFolder", QString()));
        // The type is stored by name and not by row, so a saved setting keeps its meaning if the
        // table is reordered. An unknown name matches nothing and leaves the first row selected.
        const QString type = reg->GetValue(this, "SimType", QString("stSK"));
        for (int i = 0; i < int(std::size(kSgsimTypes)); ++i)
            if (type == kSgsimTypes[i].Name)
                cbSimType->setCurrentIndex(i);
        seNoRealizations->setValue(reg->GetValue(this, "NoRealizations", 3));
        chRandomSeed->setChecked(reg->GetValue(this, "Randomize", true));
    }
    cbGroupNode->addItems(SgsimGroupNames());
    cbGroupNode->setCurrentText("3D Grids");
    FWizard->SetActivePage(0);
    resize(720, 520);
}

// Saves the settings after cancelled wizards too, as the controller destroys the view at the end
// of each showing.
TfrmSGSIMWizardView::~TfrmSGSIMWizardView()
{
    if (TqmRegistry *reg = ProgramRegistry()) {
        reg->SetValue(this);
        reg->SetValue(this, "GridFolder", eGridDirectory->text());
        // The row is -1 when nothing is selected; max turns that into row 0 and keeps the index
        // inside the table.
        reg->SetValue(this, "SimType", QString(kSgsimTypes[std::max(0, cbSimType->currentIndex())].Name));
        reg->SetValue(this, "NoRealizations", seNoRealizations->value());
        reg->SetValue(this, "Randomize", chRandomSeed->isChecked());
    }
}

// Translates the selected row into a type. Row 0, no selection (-1) and rows past the table all
// give stSK.
TekGSLibSimulationType TfrmSGSIMWizardView::SelectedSimType() const
{
    const int i = cbSimType->currentIndex();
    return i >= 1 && i < int(std::size(kSgsimTypes)) ? kSgsimTypes[i].Value : TekGSLibSimulationType::stSK;
}

// Common way out for the Cancel button and, through reject, for the Escape key. Idle, it calls the
// callback and closes; during a run it only leaves a request, because closing would let exec
// return while the calculation still uses the view.
void TfrmSGSIMWizardView::Cancel()
{
    if (FRunning) {
        // The running program polls this and stops; the dialog closes when
        // the calculation has rolled back.
        FCancelRequested = true;
        return;
    }
    if (FOnCancelCalculation)
        FOnCancelCalculation();
    QDialog::reject();
}

// Overridden so that closing with Escape follows the same rules as the Cancel button.
void TfrmSGSIMWizardView::reject()
{
    Cancel();
}

// Ignoring the event keeps the window open during a run. When idle, the base class handles it by
// calling the virtual reject, so the cancel callback is reached this way as well.
void TfrmSGSIMWizardView::closeEvent(QCloseEvent *AEvent)
{
    if (FRunning) {
        FCancelRequested = true;
        AEvent->ignore();
        return;
    }
    QDialog::closeEvent(AEvent);
}

// Scrolls to the new line so that the latest progress stays in sight.
void TfrmSGSIMWizardView::AddStatus(const QString &AText)
{
    lstStatusListBox->addItem(AText);
    lstStatusListBox->scrollToBottom();
}

void TfrmSGSIMWizardView::OnCalculationComplete(bool ASuccess)
{
    AddStatus(ASuccess ? "Simulation successful :-)" : "Bad luck - try again :-( ");
}

// Null when no usable grid was listed. The grid belongs to the scene side, not to this dialog.
TekKvGrid3D *TfrmSGSIMWizardView::Target3DGrid() const
{
    return static_cast<TekKvGrid3D *>(cbTarget3DGrid->currentData().value<void *>());
}

// Selects the grid by comparing pointers. A null or unusable grid is not in the list, and the
// current selection then stays.
void TfrmSGSIMWizardView::SelectTarget3DGrid(TekKvGrid3D *AGrid3D)
{
    const int i = cbTarget3DGrid->findData(QVariant::fromValue(static_cast<void *>(AGrid3D)));
    if (i >= 0)
        cbTarget3DGrid->setCurrentIndex(i);
}

// Redraws the same chart as OnModelUpdated, so the variogram page follows changes to the data and
// to the model alike.
void TfrmSGSIMWizardView::OnVariogramUpdated(TekGSLibSession *&ASession)
{
    UpdateVariogramChart(cVariogram, ASession);
}

void TfrmSGSIMWizardView::OnModelUpdated(TekGSLibSession *&ASession)
{
    UpdateVariogramChart(cVariogram, ASession);
}

// ---------------------------------------------------------------- controller

TSGSIMController::TSGSIMController() : FModel(std::make_unique<TSGSIMModel>()) {}

// The editor controller was built on a part of the model, so it goes first; the explicit resets
// make this independent of the order in which the members are declared.
TSGSIMController::~TSGSIMController()
{
    FVariogramEditorController.reset();
    FModel.reset();
}

// Creates the editor on first use and reuses it while the wizard is open. AOwner counts only for
// that first call; the clean-up after the wizard drops the editor, so the next wizard gets one
// with its own owner.
void TSGSIMController::ShowVariogramEditor(QWidget *AOwner)
{
    if (!FVariogramEditorController)
        FVariogramEditorController =
            std::make_unique<TVariogramEditorController>(AOwner, FModel->VariogramEditorModel());
    FVariogramEditorController->ShowModal(true);
}

// Shows the wizard for AGrid3D and returns when it is closed. The lambdas read FWizardView at the
// time they are called, so they can be written before the view exists.
bool TSGSIMController::ShowSimGrid3DWizardView(QObject *AOwner, TekKvGrid3D *AGrid3D)
{
    FModel->SetGrid3D(AGrid3D);
    auto *owner = qobject_cast<QWidget *>(AOwner);
    TSGSIMModel *m = FModel.get();
    auto view = std::make_unique<TfrmSGSIMWizardView>(
        owner, [this, owner] { ShowVariogramEditor(FWizardView ? FWizardView : owner); },
        [this, m](TekGSLibSimulationType t, bool r, int n, const QString &o, const QString &g, const QString &f) {
            if (FWizardView)
                m->SetGrid3D(FWizardView->Target3DGrid());
            m->ExecuteCalculation(t, r, n, o, g, f);
        },
        [] {});
    FWizardView = view.get();
    TfrmSGSIMWizardView *v = FWizardView;
    // Done before exec, so the first page already shows the grid passed in, provided it is a
    // usable target.
    v->SelectTarget3DGrid(AGrid3D);
    v->SetModelCheck([m] { return m->ModelHasSill(); });
    bool ok = false;
    // Detaches the view from the model on the way out of the block, also after an exception.
    // Removal must use the keys given when adding: a fixed name for the two variogram listeners
    // and the view's ID for the completion listener.
    struct TSgsimCleanUp
    {
        TSGSIMController *C;
        TfrmSGSIMWizardView *V;
        ~TSgsimCleanUp()
        {
            C->FModel->RemoveVariogramUpdatedListener("TfrmSGSIMWizardView");
            C->FModel->RemoveModelUpdatedListener("TfrmSGSIMWizardView");
            C->FModel->RemoveCalculationCompleteListener(V->ID());
            C->FModel->SetAbort(nullptr);
            C->FModel->SetOnMessage(nullptr);
            // The editor may have been created with the wizard as its owner, so it is released
            // while the wizard still exists.
            C->FVariogramEditorController.reset();
            C->FWizardView = nullptr;
            C->FModel->SetGrid3D(nullptr);
        }
    };
    {
        // Declared before the listeners are added, so that a failure halfway through adding them
        // is cleaned up too. Its block ends before view.reset, which keeps V valid in the
        // destructor.
        TSgsimCleanUp cleanUp{this, v};
        FModel->AddVariogramUpdatedListener("TfrmSGSIMWizardView",
                                            [v](TekGSLibSession *&s) { v->OnVariogramUpdated(s); });
        FModel->AddModelUpdatedListener("TfrmSGSIMWizardView", [v](TekGSLibSession *&s) { v->OnModelUpdated(s); });
        FModel->AddCalculationCompleteListener(v->ID(), [v](bool s) { v->OnCalculationComplete(s); });
        // Polled by the running calculation. Processing events here is what lets a click on Cancel
        // reach the view at all; the flag is read afterwards, so a click handled in this very call
        // already counts.
        FModel->SetAbort([v] {
            QCoreApplication::processEvents();
            return v->CancelRequested();
        });
        // Messages go to the status list as well as to a box, so they can still be read after the
        // box is closed.
        FModel->SetOnMessage([v](const QString &AText) {
            v->AddStatus(AText);
            AskUser(AText, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        });
        ok = v->exec() == QDialog::Accepted;
    }
    // The view's destructor writes its settings to the registry, so they are stored before the
    // caller goes on.
    view.reset();
    return ok;
}

// ---------------------------------------------------------------- factory

TfrmGeneralSimTypeSelection::TfrmGeneralSimTypeSelection(QWidget *AOwner) : QDialog(AOwner)
{
    setObjectName("frmGeneralSimTypeSelection");
    setWindowTitle("Select Simulation Type");
    auto *lay = new QVBoxLayout(this);
    auto *group = new QGroupBox("Simulation Types", this);
    auto *gl = new QVBoxLayout(group);
    // The order has to match the kinds array in GetSelectedSimType, as the button's index is the
    // only link between text and type.
    const char *texts[] = {"Unconditional Sequential Gaussian Simulation (SGSIM)", "Multiple-point Statistics (MPS)",
                           "Transition Probability Geostatistical Software (T-PROGS)"};
    for (int i = 0; i < 3; ++i) {
        FItems[i] = new QRadioButton(texts[i], group);
        gl->addWidget(FItems[i]);
    }
    // Gives the dialog a valid choice from the start, so Continue works without a click on a
    // button.
    FItems[1]->setChecked(true);
    // Our program has no transition-probability simulation.
    FItems[2]->setEnabled(false);
    FItems[2]->setToolTip("Not available: this program has no transition probability simulation.");
    lay->addWidget(group);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton("&Continue", QDialogButtonBox::AcceptRole);
    buttons->addButton("C&ancel", QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    lay->addWidget(buttons);
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(this);
}

TfrmGeneralSimTypeSelection::~TfrmGeneralSimTypeSelection()
{
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(this);
}

// Looks for the checked button and returns the type at the same index. The disabled third entry
// keeps its place in the array so that index and button stay aligned; stNone is returned when no
// button is checked.
TSimType TfrmGeneralSimTypeSelection::GetSelectedSimType() const
{
    const TSimType kinds[] = {TSimType::stSGSIM, TSimType::stMPS, TSimType::stTPROGS};
    for (int i = 0; i < 3; ++i)
        if (FItems[i]->isChecked())
            return kinds[i];
    return TSimType::stNone;
}

// Creates a new controller for each call, shared with the caller only. Types without a controller,
// such as stTPROGS and stNone, give null, so the result has to be tested before use.
std::shared_ptr<ISimInterface> TSimControllerFactory::GetSimController(TSimType AKind)
{
    if (AKind == TSimType::stSGSIM)
        return std::make_shared<TSGSIMController>();
    if (AKind == TSimType::stMPS)
        return std::make_shared<TMPSController>();
    return nullptr;
}

std::shared_ptr<IETypeInterface> TSimControllerFactory::GetETypeController()
{
    return std::make_shared<TETYPEController>();
}

// The controller holds its model and must stay alive while its wizard is shown, so the caller
// keeps the returned pointer for that time.
std::shared_ptr<IOneDToThreeDInterface> TSimControllerFactory::GetOneDToThreeDController()
{
    return std::make_shared<TOneDToThreeDController>();
}

std::shared_ptr<IGRIDMERGINGInterface> TSimControllerFactory::GetGRIDMERGINGController()
{
    return std::make_shared<TGRIDMERGINGController>();
}

std::shared_ptr<ITransferFunctionInterface> TSimControllerFactory::GetTransferFunctionController()
{
    return std::make_shared<TTRANSController>();
}

std::shared_ptr<ITRANSBORHOLEInterface> TSimControllerFactory::GetTransferFunctionBorholeController()
{
    return std::make_shared<TTRANSBORHOLEController>();
}

// Asks the user for a simulation type. AKind is reset first, so after a cancelled dialog the
// caller sees false and stNone and not a value left from before.
bool TSimControllerFactory::SelectSimType(QObject *AOwner, TSimType &AKind)
{
    AKind = TSimType::stNone;
    TfrmGeneralSimTypeSelection dlg(qobject_cast<QWidget *>(AOwner));
    if (dlg.exec() != QDialog::Accepted)
        return false;
    // Read while the dialog object still exists: it is a local, and its buttons hold the answer
    // even after exec has hidden it.
    AKind = dlg.GetSelectedSimType();
    return true;
}
