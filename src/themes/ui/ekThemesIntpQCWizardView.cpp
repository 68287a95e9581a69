/*
 * Builds a wizard that collects the settings for a search for overlapping points in an
 * interpretation database. Its pages lead from a welcome text to the database, then to the tables
 * and calculation modes, and last to the name and colours of the result. The Next handler of the
 * database page loads the table list that the following page works on, and the handler of the
 * tables page checks the choices. Finish then copies the controls into the caller's parameter
 * object and runs the callback with it.
 */
#include "ekThemesIntpQCWizardView.h"
#include "qmHelp.h"

#include "ekFrameSelectOrderedList.h"
#include "ekThemeNeeds.h"
#include "ekThemesQCColorScale.h"
#include "ekThemesWizardFrames.h"
#include "kvErrors.h"
#include "kvKalvoraGlobal.h"
#include "kvLog.h"
#include "kvUserQuestion.h"
#include "kvWizardControl.h"
#include "qmColorBar.h"
#include "qmRegistry.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

void IntpQCWizardInform(const QString &AText)
{
    AskUser(AText, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

} // namespace

// Creates the pages in the order they are shown, prepares the colour scale and then attaches the
// handlers. ACalcParams is kept as a pointer and filled by Finish, so it must still exist then.
TfrmIntpQCWizard::TfrmIntpQCWizard(QWidget *AOwner, IntpQC::TCalcParams *ACalcParams, TOnExecuteIntpQC AOnExecute)
    : QDialog(AOwner), FCalcParams(ACalcParams), FOnExecute(std::move(AOnExecute))
{
    SetHelpContext(this, 20021);
    setObjectName(QStringLiteral("frmIntpQCWizard"));
    setWindowTitle(QStringLiteral("Interpretation Database Quality Control"));
    auto *root = new QVBoxLayout(this);
    Wizard = new TekWizardControl(this);
    root->addWidget(Wizard);

    auto *welcome = new QLabel(QStringLiteral(
        "The quality control finds overlapping points: complete overlaps (same X, Y and Z) or planar overlaps (same "
        "X and Y, any elevation), within each table (one model layer) or across all chosen layers. The whole "
        "database is searched, not only the scene extent. Each search that finds overlaps gives a point object "
        "coloured by the number of overlapping points."));
    welcome->setWordWrap(true);
    Wizard->AddPage(new TThemeNeedPanel(TThemeNeed::InterpretationQC, welcome), QStringLiteral("Welcome"),
                    QStringLiteral("Analyze an interpretation database to identify overlapping points within the "
                                   "same layer or across layers."));

    auto *dbBox = new QGroupBox(QStringLiteral("Interpretation Database"));
    auto *dl = new QHBoxLayout(dbBox);
    edtSource = new QLineEdit;
    edtSource->setObjectName(QStringLiteral("edtSource"));
    bSource = new QPushButton(QStringLiteral("..."));
    dl->addWidget(edtSource);
    dl->addWidget(bSource);
    // The page's index is kept because its Next handler is attached further down, by that index.
    const int pDatabase =
        Wizard->AddPage(dbBox, QStringLiteral("Interpretation DB"), QStringLiteral("Select Interpretation database."));

    auto *tablesPage = new QWidget;
    auto *tl = new QVBoxLayout(tablesPage);
    FTables = new TFrameSelectOrderedList;
    tl->addWidget(FTables);
    auto *modes = new QGroupBox(QStringLiteral("Calculation Mode(s)"));
    auto *ml = new QVBoxLayout(modes);
    chkWithin = new QCheckBox(QStringLiteral("Overlaps Within each Table"));
    chkAcross = new QCheckBox(QStringLiteral("Overlaps Across all Tables"));
    chkXYOverlap = new QCheckBox(QStringLiteral("XY Overlapping Points"));
    chkXYZOverlap = new QCheckBox(QStringLiteral("XYZ Overlapping Points"));
    chkWithin->setObjectName(QStringLiteral("chkWithin"));
    chkAcross->setObjectName(QStringLiteral("chkAcross"));
    chkXYOverlap->setObjectName(QStringLiteral("chkXYOverlap"));
    chkXYZOverlap->setObjectName(QStringLiteral("chkXYZOverlap"));
    // The four boxes start ticked, which asks for both scopes and both kinds of overlap; the
    // registry read at the end of the constructor comes after this default.
    for (QCheckBox *c : {chkWithin, chkAcross, chkXYOverlap, chkXYZOverlap}) {
        c->setChecked(true);
        ml->addWidget(c);
    }
    tl->addWidget(modes);
    const int pTables = Wizard->AddPage(tablesPage, QStringLiteral("Tables"),
                                        QStringLiteral("Choose one or more tables to run the QC on."));

    auto *result = new QGroupBox(QStringLiteral("Resulting XYZ Points"));
    auto *rl = new QFormLayout(result);
    FNewObject = new TFrame2;
    FNewObject->Initialize(TekKvObjectType::otXYZPoints);
    // The frame's label is found by its exact text and renamed, because the name entered here is
    // used as a prefix for the results (see Finish). If the frame's caption is ever worded
    // differently, nothing matches and the old label stays.
    for (QLabel *l : FNewObject->findChildren<QLabel *>())
        if (l->text() == QLatin1String("Name Of New Object:"))
            l->setText(QStringLiteral("Result XYZ Points Name/Postfix"));
    rl->addRow(FNewObject);
    bColorScale = new QPushButton(QStringLiteral("Colorscale..."));
    ColorBar = new TqmColorBar;
    ColorBar->setMinimumHeight(40);
    rl->addRow(bColorScale, ColorBar);
    Wizard->AddPage(result, QStringLiteral("Point Result"),
                    QStringLiteral("Write a name for the result. Also choose a colorscale used to render the result."));

    // The predefined scale has to be loaded first, as the flip and the fit work on it. The final
    // range is 0 to 5, counted in overlapping points, not the 0 to 100 of the scale's name.
    FColorScale.InitPredefined(QStringLiteral("Red Green 0-100"));
    FColorScale.Flip();
    FColorScale.FitToMinMax(0, 5);
    ColorBar->SetColorScale(&FColorScale);

    connect(bSource, &QPushButton::clicked, this, [this] {
        TFileNameQuestion fq;
        fq.Title = QStringLiteral("Select Access interpretation database");
        fq.NameFilters << QStringLiteral("SpatiaLite database (*.sqlite)") << QStringLiteral("Access database (*.mdb)")
                       << QStringLiteral("Access database (*.accdb)");
        fq.Owner = this;
        if (AskFileName(fq))
            edtSource->setText(fq.FileName);
    });
    connect(bColorScale, &QPushButton::clicked, this, [this] {
        EditQCThemeColorScale(this, &FColorScale);
        // Hands the scale to the bar again after the editor closes, so that the bar follows the
        // edited colours.
        ColorBar->SetColorScale(&FColorScale);
    });
    // Accepts the page only with an existing file that has at least one point table, and fills the
    // table list on the way. This runs at each Next, so going back and naming another database
    // brings up that database's tables.
    Wizard->Events(pDatabase).Next = [this] {
        const QString file = edtSource->text().trimmed();
        if (file.isEmpty() || !QFileInfo(file).isFile()) {
            IntpQCWizardInform(QStringLiteral("Please select a Kalvora3D Access interpretation database"));
            return false;
        }
        // The tables that hold point positions (SpatiaLite's own tables are left out).
        const QStringList tables = TIntpQCModel::PointTables(file);
        if (tables.isEmpty()) {
            IntpQCWizardInform(QStringLiteral("Please select an Access interpretation database with tables"));
            return false;
        }
        TOrderedItems items;
        items.Names = tables;
        // Names and Objects run in parallel. Tables have no object behind them, so three table
        // names get three null pointers.
        items.Objects.assign(std::size_t(tables.size()), nullptr);
        FTables->Initialize(&items, 1, nullptr, true, true);
        return true;
    };
    // Refuses combinations that would leave the search without work: no table, no kind of overlap,
    // or no scope.
    Wizard->Events(pTables).Next = [this] {
        const QStringList chosen = FTables->OutputItems();
        if (chosen.isEmpty()) {
            IntpQCWizardInform(QStringLiteral("Please add at least one table"));
            return false;
        }
        // Comparing across tables needs at least two of them. A single table is refused here even
        // when the search within tables is ticked too; the across box has to be cleared first.
        if (chkAcross->isChecked() && chosen.size() == 1) {
            IntpQCWizardInform(QStringLiteral("Please select more than one table, when running across tables"));
            return false;
        }
        if (!chkXYOverlap->isChecked() && !chkXYZOverlap->isChecked()) {
            IntpQCWizardInform(QStringLiteral("Please select XY or XYZ overlap (or both)"));
            return false;
        }
        if (!chkWithin->isChecked() && !chkAcross->isChecked()) {
            IntpQCWizardInform(QStringLiteral("Please select overlap within or across tables (or both)"));
            return false;
        }
        return true;
    };
    connect(Wizard, &TekWizardControl::FinishClicked, this, &TfrmIntpQCWizard::Finish);
    connect(Wizard, &TekWizardControl::CancelClicked, this, &QDialog::reject);
    // Read once the controls and handlers are in place. The first page is activated afterwards, so
    // the wizard opens on the welcome page whatever was restored.
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(this);
    Wizard->SetActivePage(0);
}

// The controls are children of the dialog and are deleted after this body, so their values can
// still be stored.
TfrmIntpQCWizard::~TfrmIntpQCWizard()
{
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(this);
}

// Runs when the wizard's finish button is clicked. When the name frame does not validate, it
// returns before touching the parameters and the wizard stays open.
void TfrmIntpQCWizard::Finish()
{
    if (!FNewObject->Validate())
        return;
    IntpQC::TCalcParams &p = *FCalcParams;
    // Trimmed in the same way as in the database page's check, so the path that is run is the one
    // that was tested.
    p.FDatabasePath = edtSource->text().trimmed();
    p.FCalcWithinTables = chkWithin->isChecked();
    p.FCalcAcrossTables = chkAcross->isChecked();
    p.FXYOverlap = chkXYOverlap->isChecked();
    p.FXYZOverlap = chkXYZOverlap->isChecked();
    p.FPointPrefix = FNewObject->ObjectName();
    p.FPointGroupName = FNewObject->GroupName();
    // Taken from the frame at this point, so the list holds the tables as they are chosen when the
    // wizard finishes.
    p.FTableNamesList = FTables->OutputItems();
    p.SetColorScale(&FColorScale);
    // Keeps the user from changing the settings or finishing a second time while the callback
    // works.
    setEnabled(false);
    setCursor(Qt::WaitCursor);
    try {
        if (FOnExecute)
            FOnExecute(p);
    } catch (const kv::EKvError &e) {
        // An EKvError ends here with a log entry and a message, so the cursor and the enabled
        // state are restored below in this case too.
        LogCaught(QStringLiteral("TfrmIntpQCWizard"), QStringLiteral("Finish"));
        AskUser(e.Message(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
    unsetCursor();
    setEnabled(true);
    accept();
}
