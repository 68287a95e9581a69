/*
 * Builds a wizard that gathers a FEFLOW node file, an ordered list of surfaces and an output path,
 * then hands them to a callback. The constructor creates the pages and attaches the checks that
 * run on Next, and after that restores stored values and fills the group list, because both need
 * the controls to exist. The chosen group feeds the surface list, which is rebuilt whenever the
 * group changes. Finish copies the controls into the parameter object supplied by the caller and
 * runs the export while the dialog is disabled. The destructor writes the settings back.
 */
#include "ekThemesFeflowWizardView.h"

#include "ekThemeNeeds.h"
#include "ekFrameSelectOrderedList.h"
#include "kvUserQuestion.h"
#include "kvWizardControl.h"
#include "kvKalvoraGlobal.h"
#include "qmHelp.h"
#include "qmRegistry.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// Each entry becomes one line of the welcome text; the constructor joins them with line breaks, so
// a new entry needs none of its own.
const char *const FeflowWelcomeLines[] = {
    "Before using this feature, setup a model in FEFLOW and export a file with ",
    "the points in one of the slices. ",
    "",
    "Select this file and choose the surfaces defining the layer model. Then a ",
    "file with the elevations from the surfaces is exported.",
    "",
    "The exported file can be imported info FEFLOW and the elevations from ",
    "the Kalvora3D model can be linked to the FEFLOW model. In this way ",
    "the modelling in FEFLOW is done in the model build in Kalvora3D.",
};

// A group "Coordinates" with the label and a read-only file field with its "..." button.
QGroupBox *FeflowFileGroup(const QString &AName, QLineEdit *&AEdit, QPushButton *&AButton)
{
    auto *box = new QGroupBox(QStringLiteral("Coordinates"));
    auto *l = new QVBoxLayout(box);
    l->addWidget(new QLabel(QStringLiteral("FEFLOW Coordinate File")));
    auto *row = new QHBoxLayout;
    // The edit and button parameters are references to pointers, so these assignments set the
    // dialog's own members. They are null until this helper has run, so the handlers that use them
    // are connected afterwards.
    AEdit = new QLineEdit;
    AEdit->setObjectName(AName);
    AEdit->setReadOnly(true);
    AButton = new QPushButton(QStringLiteral("..."));
    row->addWidget(AEdit, 1);
    row->addWidget(AButton);
    l->addLayout(row);
    return box;
}

} // namespace

// The parameter object is kept as a plain pointer and is not owned here. Finish writes through it
// without a test, so it must be non-null and outlive the dialog.
TfrmFeflowWizard::TfrmFeflowWizard(QWidget *AOwner, TFeflowParams *ACalcParams, TOnExecuteFeflow AOnExecuteFeflow)
    : QDialog(AOwner), FCalcParams(ACalcParams), FOnExecuteFeflow(std::move(AOnExecuteFeflow))
{
    setObjectName(QStringLiteral("frmFeflowWizard"));
    setWindowTitle(QStringLiteral("Export Layer Model File to FEFLOW"));
    auto *root = new QVBoxLayout(this);
    SetHelpContext(this, 20041);
    Wizard = new TekWizardControl(this);
    Wizard->SetJumpButtonsVisible(true);
    Wizard->SetHelpButtonVisible(true);
    root->addWidget(Wizard);

    auto *welcome = new QTextEdit;
    welcome->setReadOnly(true);
    QStringList lines;
    for (const char *l : FeflowWelcomeLines)
        lines << QString::fromLatin1(l);
    welcome->setPlainText(lines.join(QLatin1Char('\n')));
    auto *need = new TThemeNeedPanel(TThemeNeed::Feflow, welcome);
    // The index is kept because the guard at the end of the constructor is tied to this page.
    const int pNeed =
        Wizard->AddPage(need, QStringLiteral("Welcome"),
                        QStringLiteral("This wizard exports the surfaces defining a layer model to a file, that can be "
                                       "imported into FEFLOW."));

    auto *meshPage = new QWidget;
    auto *ml = new QVBoxLayout(meshPage);
    ml->addWidget(FeflowFileGroup(QStringLiteral("edtCoordinateFile"), edtCoordinateFile, bCoordinateFile));
    ml->addStretch(1);
    const int pMesh = Wizard->AddPage(
        meshPage, QStringLiteral("Mesh Coordinates"),
        QStringLiteral("Setup a model in FEFLOW and export a file with the points in one of the slices. Choose the "
                       "file."));

    auto *layerPage = new QWidget;
    auto *ll = new QVBoxLayout(layerPage);
    auto *groupBox = new QGroupBox(QStringLiteral("Group with Surfaces defining the Layer Model"));
    auto *gl = new QVBoxLayout(groupBox);
    cbSurfaceGroup = new QComboBox;
    cbSurfaceGroup->setObjectName(QStringLiteral("cbSurfaceGroup"));
    gl->addWidget(cbSurfaceGroup);
    ll->addWidget(groupBox);
    auto *orderBox = new QGroupBox(QStringLiteral("Surfaces (Ordered Top-Down)"));
    auto *ol = new QVBoxLayout(orderBox);
    frmTFrameSelectOrderedList1 = new TFrameSelectOrderedList;
    frmTFrameSelectOrderedList1->setObjectName(QStringLiteral("frmTFrameSelectOrderedList1"));
    ol->addWidget(frmTFrameSelectOrderedList1);
    ll->addWidget(orderBox, 1);
    const int pLayers =
        Wizard->AddPage(layerPage, QStringLiteral("Layer Model"),
                        QStringLiteral("Choose the surfaces defining the layer model. Order them from top and down."));

    auto *outPage = new QWidget;
    auto *outl = new QVBoxLayout(outPage);
    outl->addWidget(FeflowFileGroup(QStringLiteral("edtOutputFile"), edtOutputFile, bOutputFile));
    outl->addStretch(1);
    Wizard->AddPage(outPage, QStringLiteral("Output File"), QStringLiteral("Select the output file and press finish."));

    // When the question is not answered with a file, the field keeps its earlier path.
    connect(bCoordinateFile, &QPushButton::clicked, this, [this] {
        TFileNameQuestion q;
        q.Title = QStringLiteral("Select FEFLOW Mesh File");
        q.NameFilters = {QStringLiteral("FEFLOW dat File (*.dat)")};
        q.Owner = this;
        if (AskFileName(q))
            edtCoordinateFile->setText(q.FileName);
    });
    connect(bOutputFile, &QPushButton::clicked, this, [this] {
        TFileNameQuestion q;
        q.Save = true;
        q.Title = QStringLiteral("Select FEFLOW Mesh Output File");
        q.NameFilters = {QStringLiteral("FEFLOW dat File (*.dat)")};
        q.DefaultSuffix = QStringLiteral("dat");
        q.Owner = this;
        if (AskFileName(q))
            edtOutputFile->setText(q.FileName);
    });
    // Tests that a path was chosen, not that the file exists or can be read. The false result goes
    // with the message and moves the focus to the button, since the field itself cannot be typed
    // in.
    Wizard->Events(pMesh).Next = [this] {
        if (!edtCoordinateFile->text().isEmpty())
            return true;
        AskUser(QStringLiteral("Please select a FEFLOW mesh file with coordinates."), TMsgDlgType::mtInformation,
                {TMsgDlgBtn::mbOK});
        bCoordinateFile->setFocus();
        return false;
    };
    // The output page has no check like this one; its empty path is caught in Finish.
    Wizard->Events(pLayers).Next = [this] {
        if (frmTFrameSelectOrderedList1->Validate())
            return true;
        AskUser(QStringLiteral("Please select at least one surface."), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return false;
    };
    connect(Wizard, &TekWizardControl::FinishClicked, this, &TfrmFeflowWizard::Finish);
    connect(Wizard, &TekWizardControl::CancelClicked, this, &QDialog::reject);
    connect(cbSurfaceGroup, &QComboBox::currentIndexChanged, this, [this] { FillSurfaceFrame(); });

    // Runs after all controls are built and before the group list is filled, so the selection made
    // below decides the group.
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(this);
    TObjHandlingUtils::FillSurfaceGroupList(FGroups);
    {
        // Filling an empty combo box selects its first entry and would signal, and the next call
        // could signal again. Blocking both keeps the surface list from being rebuilt for passing
        // selections; the single call after this scope does it once.
        const QSignalBlocker block(cbSurfaceGroup);
        cbSurfaceGroup->addItems(FGroups.Names);
        // Preselects the last group: three names give index 2. With no groups the result is -1,
        // which means no selection, and FillSurfaceFrame then offers an empty list.
        cbSurfaceGroup->setCurrentIndex(int(FGroups.Names.size()) - 1);
    }
    FillSurfaceFrame();
    Wizard->SetActivePage(0);
    // Nothing starts without the objects the theme needs.
    need->GuardNext(*Wizard, pNeed, {cbSurfaceGroup});
}

// Saves on every way out, cancelled or finished. The child controls still exist here, because Qt
// deletes them later, in the base class destructor.
TfrmFeflowWizard::~TfrmFeflowWizard()
{
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(this);
}

void TfrmFeflowWizard::FillSurfaceFrame()
{
    const int i = cbSurfaceGroup->currentIndex();
    TObjectList surfaces;
    // The combo index is used directly as an index into FGroups.Objects, so the combo must keep
    // the order of FGroups.Names. An index of -1 or one past the end leaves the surfaces empty.
    if (i >= 0 && std::size_t(i) < FGroups.Objects.size())
        TObjHandlingUtils::FillSurfacesInGroupList(FGroups.Objects[std::size_t(i)], surfaces);
    TOrderedItems input;
    input.Names = surfaces.Names;
    // Names and objects are parallel lists, so the objects must be added in the same order as the
    // names.
    for (TekKvObject *o : surfaces.Objects)
        input.Objects.push_back(o);
    frmTFrameSelectOrderedList1->Initialize(&input, 1, nullptr, true, false);
}

void TfrmFeflowWizard::Finish()
{
    // The parameters are written before the output path is tested. After a refusal the dialog
    // stays open with the caller's object already changed, and the next Finish overwrites it.
    FCalcParams->InputMeshFilePath = edtCoordinateFile->text();
    FCalcParams->OutputMeshFilePath = edtOutputFile->text();
    FCalcParams->SurfaceList = frmTFrameSelectOrderedList1->OutputItems();
    if (FCalcParams->OutputMeshFilePath.isEmpty()) {
        AskUser(QStringLiteral("Please select the output file."), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        bOutputFile->setFocus();
        return;
    }
    // Blocks input to the dialog while the callback runs, so a second Finish cannot start should
    // the callback process events.
    setEnabled(false);
    if (FOnExecuteFeflow)
        FOnExecuteFeflow(*FCalcParams);
    setEnabled(true);
    accept();
}
