/*
 * Warps a raster file into a Surfer 7 grid with a chosen EPSG system and node spacing. The
 * controller holds the input, the output choices and the info lines; the dialog edits those
 * choices and shows them through RefreshControls. Showing the dialog loads the input from
 * ItemGridTatuk, so the caller sets that item first. Execute then passes the file name and spacing
 * to the controller, whose DoOperation streams the rows to the output file and commits them once
 * the warp has succeeded.
 */
#include "ekKalvoraToolBoxReprojectGrid.h"

#include "ekToolboxGridEngines.h"
#include "kvKalvoraGlobal.h"
#include "kvLog.h"
#include "kvUserQuestion.h"
#include "kvWaitCursor.h"
#include "qmGrid.h"
#include "qmGridRows.h"
#include "qmRegistry.h"

#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

// The old info and the input flag are dropped before the file is looked at, so a missing file
// leaves HasInputData false and Execute disabled. The output system is changed only when the file
// exists; an EPSG code of 0 or below is held as 0, and the user then has to pick a system.
void TReprojectGridController::SetInputFilename(const QString &AFileName)
{
    FInputFileName = AFileName;
    FInputGridInfo.clear();
    FOutputGridInfo.clear();
    FHasInput = false;
    if (!QFileInfo::exists(AFileName))
        return;
    const TekRasterFileInfo info = ToolboxRasterFileInfo(AFileName);
    // A file that exists but cannot be opened still gets its info lines, yet does not count as
    // input.
    FHasInput = info.Opened;
    FInputGridInfo = ToolboxRasterInfoLines(AFileName, info);
    // The output starts in the input's own system.
    SetOutputCSEPSG(info.Epsg);
}

QString TReprojectGridController::OutputCSDescription() const
{
    // The code is filled in before the name, so a percent sign in the name cannot be taken for a
    // placeholder. Code 4326 gives "EPSG:4326 " followed by its name; code 0 gives an empty text.
    return FOutputEpsg > 0 ? QStringLiteral("EPSG:%1 %2").arg(FOutputEpsg).arg(ToolboxEpsgName(FOutputEpsg))
                           : QString();
}

namespace {

// The grid's rows go to the Surfer 7 file while the raster is warped.
class TReprojectFileRows final : public TToolboxGridRowSink
{
public:
    explicit TReprojectFileRows(const QString &AFileName) : FFileName(AFileName) {}
    // The writer needs the grid to be constructed, so it is made here and not in the constructor.
    // Row and Commit use it without a check and rely on Start having run.
    void Start(const TGrid &AGrid) override { FWriter = std::make_unique<TSurfer7RowWriter>(FFileName, AGrid); }
    void Row(const TGrid &AGrid, std::int32_t ARow) override { FWriter->WriteRowAt(ARow, AGrid.RowSingle(ARow)); }
    // Kept apart from the destructor so that a failed warp ends with the writer destroyed and not
    // committed.
    void Commit() { FWriter->Commit(); }

private:
    QString FFileName;
    std::unique_ptr<TSurfer7RowWriter> FWriter;
};

} // namespace

// Clearing the output info first means a failed run shows an empty list and not the lines of an
// earlier grid. Exceptions are not caught here; bExecuteClick handles them.
bool TReprojectGridController::DoOperation(QString &AError)
{
    FOutputGridInfo.clear();
    TGrid grid;
    // Declared after the grid, so the writer that was built from that grid is destroyed before it.
    TReprojectFileRows file(OutputFileName);
    if (!ToolboxRasterToGrid(FInputFileName, OutputNodeSpacing, FOutputEpsg, grid, AError, &file))
        return false;
    file.Commit();
    // The info is read back from the file on disk, which is why it comes after Commit.
    FOutputGridInfo = ToolboxRasterInfoLines(OutputFileName, ToolboxRasterFileInfo(OutputFileName));
    return true;
}

TfKalvoraToolBoxReprojectGrid::TfKalvoraToolBoxReprojectGrid(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("fKalvoraToolBoxReprojectGrid"));
    setWindowTitle(QStringLiteral("Reproject Grid"));
    // Returns the widget in its own type, so one statement can create, name and assign it.
    auto named = [](auto *AWidget, const char *AName) {
        AWidget->setObjectName(QString::fromLatin1(AName));
        return AWidget;
    };
    auto *in = new QGroupBox(QStringLiteral("Input Grid"));
    auto *il = new QFormLayout(in);
    leInput = named(new QLineEdit, "leInput");
    leInput->setReadOnly(true);
    lbInputGridInfo = named(new QListWidget, "lbInputGridInfo");
    il->addRow(QStringLiteral("&Grid File:"), leInput);
    il->addRow(lbInputGridInfo);
    auto *out = new QGroupBox(QStringLiteral("Output Grid"));
    auto *ol = new QFormLayout(out);
    leOutCordSys = named(new QLineEdit, "leOutCordSys");
    leOutCordSys->setReadOnly(true);
    bSelectCS = named(new QPushButton(QStringLiteral("Select Coordinate System")), "bSelectCS");
    seNodeSpacing = named(new QDoubleSpinBox, "seNodeSpacing");
    seNodeSpacing->setRange(0, 1e9);
    seNodeSpacing->setDecimals(6);
    leOutput = named(new QLineEdit, "leOutput");
    leOutput->setReadOnly(true);
    lbOutputGridInfo = named(new QListWidget, "lbOutputGridInfo");
    auto *cs = new QHBoxLayout;
    cs->addWidget(leOutCordSys, 1);
    cs->addWidget(bSelectCS);
    ol->addRow(QStringLiteral("Coordinate System"), cs);
    ol->addRow(QStringLiteral("Node Spacing:"), seNodeSpacing);
    ol->addRow(QStringLiteral("Grid &File:"), leOutput);
    ol->addRow(lbOutputGridInfo);
    bExecute = named(new QPushButton(QStringLiteral("Execute")), "bExecute");
    bClose = named(new QPushButton(QStringLiteral("Close")), "bClose");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bExecute);
    buttons->addWidget(bClose);
    auto *body = new QHBoxLayout;
    body->addWidget(in);
    body->addWidget(out);
    auto *top = new QVBoxLayout(this);
    top->addLayout(body);
    top->addLayout(buttons);
    connect(bSelectCS, &QPushButton::clicked, this, &TfKalvoraToolBoxReprojectGrid::bSelectCSClick);
    connect(bExecute, &QPushButton::clicked, this, &TfKalvoraToolBoxReprojectGrid::bExecuteClick);
    connect(bClose, &QPushButton::clicked, this, &QDialog::reject);
    double spacing = 50;
    if (TqmRegistry *reg = ProgramRegistry()) {
        reg->GetValue(TqmRegistry::GetFormKeyName(this), this);
        spacing = reg->GetValue(this, QStringLiteral("NodeSpacing"), 50.0);
    }
    seNodeSpacing->setValue(spacing);
    // The controller needs the same start value as the box, because RefreshControls fills the box
    // from the controller at the first show.
    FController.OutputNodeSpacing = spacing;
}

TfKalvoraToolBoxReprojectGrid::~TfKalvoraToolBoxReprojectGrid()
{
    // The child widgets still exist here, as the base class deletes them after this body, so the
    // spacing can be read from its box.
    if (TqmRegistry *reg = ProgramRegistry()) {
        reg->SetValue(TqmRegistry::GetFormKeyName(this), this);
        reg->SetValue(this, QStringLiteral("NodeSpacing"), seNodeSpacing->value());
    }
}

// The input is read again at each show. Without an item the controller gets an empty name and ends
// up with no input.
void TfKalvoraToolBoxReprojectGrid::showEvent(QShowEvent *AEvent)
{
    FController.SetInputFilename(ItemGridTatuk ? ItemGridTatuk->FileName() : QString());
    RefreshControls();
    QDialog::showEvent(AEvent);
}

void TfKalvoraToolBoxReprojectGrid::RefreshControls()
{
    leInput->setText(FController.InputFilename());
    leOutCordSys->setText(FController.OutputCSDescription());
    seNodeSpacing->setValue(FController.OutputNodeSpacing);
    leOutput->setText(FController.OutputFileName);
    lbInputGridInfo->clear();
    lbInputGridInfo->addItems(FController.InputGridInfo());
    lbOutputGridInfo->clear();
    lbOutputGridInfo->addItems(FController.OutputGridInfo());
    bSelectCS->setEnabled(FController.HasInputData());
    seNodeSpacing->setEnabled(FController.HasInputData());
    bExecute->setEnabled(FController.IsReadyToExecute());
}

void TfKalvoraToolBoxReprojectGrid::bSelectCSClick()
{
    // The button is disabled without input, but this method is public and can also be called
    // directly.
    if (!FController.HasInputData()) {
        AskUser(QStringLiteral("Input layer is unassigned"), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return;
    }
    // A missing handler gives a negative number and so counts as a cancelled choice. Zero is let
    // through and means no system, which disables Execute.
    const int epsg = SelectCS ? SelectCS(FController.OutputCSEPSG(), this) : -999;
    if (epsg < 0)
        return;
    FController.SetOutputCSEPSG(epsg);
    RefreshControls();
}

void TfKalvoraToolBoxReprojectGrid::bExecuteClick()
{
    TFileNameQuestion q;
    q.Save = true;
    q.Title = QStringLiteral("Save Grid");
    q.NameFilters = {QStringLiteral("Surfer Grid File(*.grd)")};
    q.DefaultSuffix = QStringLiteral("grd");
    q.ConfirmOverwrite = true;
    q.Owner = this;
    if (!leOutput->text().isEmpty()) {
        q.Directory = QFileInfo(FController.InputFilename()).absolutePath();
        q.FileName = QFileInfo(FController.InputFilename()).fileName();
    }
    if (!AskFileName(q))
        return;
    // Asked on top of the save dialog's own overwrite question, and only when both names lead to
    // the same file. QFileInfo compares file locations, not the typed text.
    if (QFileInfo(q.FileName) == QFileInfo(FController.InputFilename())
        && AskUser(QStringLiteral("The file is the input grid and will be replaced:\n") + q.FileName
                       + QStringLiteral("\n\nDo you want to continue?"),
                   TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
               != TModalResult::mrYes)
        return;
    {
        const kv::TWaitCursor busy;
        FController.OutputFileName = q.FileName;
        FController.OutputNodeSpacing = seNodeSpacing->value();
        // Checked after the new name and spacing are stored, since a spacing of 0 is allowed by
        // the box but refused by HasCellSpacing.
        if (!FController.IsReadyToExecute()) {
            RefreshControls();
            return;
        }
        // Called before any row is written, without an item, and whether or not the run then
        // succeeds; OnFileSaved follows success only.
        if (OnFileHide)
            OnFileHide(nullptr, q.FileName);
        QString error;
        bool done = false;
        // A false return and an EKvError end the same way: done stays false and error holds the
        // text to show.
        try {
            done = FController.DoOperation(error);
        } catch (const kv::EKvError &e) {
            LogCaught(QStringLiteral("TfKalvoraToolBoxReprojectGrid"), QStringLiteral("bExecuteClick"));
            error = e.Message();
        }
        if (!done) {
            AskUser(error, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        } else if (OnFileSaved) {
            OnFileSaved(ItemGridTatuk, q.FileName);
        }
    }
    RefreshControls();
}
