/*
 * Runs the "Fill From Wells" operation on an edited 3D grid. InstallGridOperationDialog registers
 * a function that opens the dialog for a filled grid and hands it the grid, its symbols and a
 * follow-up step. Showing the dialog refills the list of wells; Execute checks the choice, fills
 * the grid and calls the follow-up, which refreshes the grid's value limits, its display and the
 * visible profile windows. The choices are read from the registry in the constructor and written
 * back in the destructor, so they outlive the dialog.
 */
#include "kvGridEditorFormOperation.h"

#include "kvFenceProfile.h"
#include "kvGrid3D.h"
#include "kvGridEditorForm.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvUserQuestion.h"
#include "kvWells.h"
#include "qmGrid.h"
#include "qmRegistry.h"
#include "qmSymbols.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Takes the step before the start value: Spin(page, 100, 500) starts at 500 and moves by 100.
// Negative input is not possible, since the range begins at 0.
QDoubleSpinBox *Spin(QWidget *AParent, double AStep, double AValue)
{
    auto *e = new QDoubleSpinBox(AParent);
    e->setRange(0, 1e9);
    e->setDecimals(2);
    e->setSingleStep(AStep);
    e->setValue(AValue);
    return e;
}

// Shows the hourglass while it lives.
struct TWaitCursor
{
    // Qt keeps override cursors on a stack, so each set needs exactly one restore. Copying is
    // deleted because a copy would restore once too often.
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor &) = delete;
    TWaitCursor &operator=(const TWaitCursor &) = delete;
};

} // namespace

TfKvGridEditorFormOperation::TfKvGridEditorFormOperation(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("fKvGridEditorFormOperation"));
    setWindowTitle(QStringLiteral("Grid Operations"));
    setModal(true);
    auto *top = new QVBoxLayout(this);
    rbOperationWells = new QRadioButton(QStringLiteral("Fill From Wells"), this);
    rbOperationWells->setChecked(true);
    top->addWidget(rbOperationWells);
    auto *page = new QGroupBox(this);
    auto *f = new QFormLayout(page);
    cboWells = new QComboBox(page);
    seWellsSearchRad = Spin(page, 100, 500);
    seWellsMinDepth = Spin(page, 10, 5);
    seWellsMinThick = Spin(page, 10, 1);
    cbWellsClear = new QCheckBox(QStringLiteral("Clear First"), page);
    cbWellsClear->setChecked(true);
    f->addRow(QStringLiteral("Available Wells:"), cboWells);
    f->addRow(QStringLiteral("Search Radius:"), seWellsSearchRad);
    f->addRow(QStringLiteral("Min Well Depth:"), seWellsMinDepth);
    f->addRow(QStringLiteral("Min Layer Thickness:"), seWellsMinThick);
    f->addRow(cbWellsClear);
    top->addWidget(page, 1);
    auto *buttons = new QHBoxLayout();
    bExecute = new QPushButton(QStringLiteral("Execute"), this);
    bClose = new QPushButton(QStringLiteral("Close"), this);
    buttons->addStretch();
    buttons->addWidget(bExecute);
    buttons->addWidget(bClose);
    top->addLayout(buttons);
    connect(bExecute, &QPushButton::clicked, this, [this] { Execute(); });
    connect(bClose, &QPushButton::clicked, this, &QDialog::accept);

    // The present value of each control is passed as the fallback, so the start values set above
    // stay in place where the registry holds none.
    if (TqmRegistry *reg = ProgramRegistry()) {
        reg->GetValue(this);
        seWellsSearchRad->setValue(reg->GetValue(this, QStringLiteral("WellsSearchRad"), seWellsSearchRad->value()));
        seWellsMinDepth->setValue(reg->GetValue(this, QStringLiteral("WellsMinDepth"), seWellsMinDepth->value()));
        seWellsMinThick->setValue(reg->GetValue(this, QStringLiteral("WellsMinThick"), seWellsMinThick->value()));
        cbWellsClear->setChecked(reg->GetValue(this, QStringLiteral("WellsClear"), cbWellsClear->isChecked()));
    }
}

// The controls are children of the dialog and are deleted later by the base class, so they can
// still be read here.
TfKvGridEditorFormOperation::~TfKvGridEditorFormOperation()
{
    if (TqmRegistry *reg = ProgramRegistry()) {
        reg->SetValue(this);
        reg->SetValue(this, QStringLiteral("WellsSearchRad"), seWellsSearchRad->value());
        reg->SetValue(this, QStringLiteral("WellsMinDepth"), seWellsMinDepth->value());
        reg->SetValue(this, QStringLiteral("WellsMinThick"), seWellsMinThick->value());
        reg->SetValue(this, QStringLiteral("WellsClear"), cbWellsClear->isChecked());
    }
}

// Refills the list at each showing, because wells objects can come and go in between. The earlier
// choice is found again by its display name; when that name is gone the first entry is taken, and
// an empty list gets index -1.
void TfKvGridEditorFormOperation::showEvent(QShowEvent *AEvent)
{
    QDialog::showEvent(AEvent);
    const QString current = cboWells->currentText();
    cboWells->clear();
    for (TekKvWells *w : TekKalvoraManager::GetKvObjectsOf<TekKvWells>())
        cboWells->addItem(w->DisplayName(), QVariant::fromValue<void *>(w));
    const int i = cboWells->findText(current);
    cboWells->setCurrentIndex(i >= 0 ? i : (cboWells->count() > 0 ? 0 : -1));
}

// The stored pointer is compared with the live objects and not dereferenced itself, so a stale
// entry yields null.
TekKvWells *TfKvGridEditorFormOperation::ChosenWells() const
{
    if (cboWells->currentIndex() < 0)
        return nullptr;
    auto *chosen = static_cast<TekKvWells *>(cboWells->currentData().value<void *>());
    // The object may have been removed since the list was filled.
    for (TekKvWells *w : TekKalvoraManager::GetKvObjectsOf<TekKvWells>())
        if (w == chosen)
            return w;
    return nullptr;
}

TekFillFromWellsSettings TfKvGridEditorFormOperation::Settings() const
{
    TekFillFromWellsSettings s;
    s.SearchRadius = seWellsSearchRad->value();
    s.MinDepth = seWellsMinDepth->value();
    s.MinThickness = seWellsMinThick->value();
    s.ClearFirst = cbWellsClear->isChecked();
    return s;
}

// True means the checks passed and OnAfterExecute, if set, was called; the message boxes come
// before the wait cursor is shown.
bool TfKvGridEditorFormOperation::Execute()
{
    // Reset first, so a run stopped by a check does not leave the result of the run before in
    // LastResult.
    FLastResult = {};
    if (!rbOperationWells->isChecked())
        return false;
    TekKvWells *wells = ChosenWells();
    if (!wells) {
        cboWells->setFocus();
        AskUser(QStringLiteral("No wells has been selected!"), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return false;
    }
    // Warns about symbols of the wells that the grid does not know. An answer other than Yes stops
    // the run before the grid is touched.
    if (Symbols && !Symbols->ContainAllSymbols(wells->Symbols())) {
        cboWells->setFocus();
        if (AskUser(
                QStringLiteral("Not all symbols used in the wells are present in the edited grid!\rProceed anyway?"),
                TMsgDlgType::mtWarning, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
            != TModalResult::mrYes)
            return false;
    }
    // The block ends the wait cursor before OnAfterExecute runs.
    if (Grid && Symbols) {
        TWaitCursor wait;
        FLastResult = FillGridFromWells(*Grid, *Symbols, WellsForFill(*wells), Settings());
    }
    if (OnAfterExecute)
        OnAfterExecute();
    return true;
}

// ---------------------------------------------------------------- installation

namespace {

// What the grid needs after an operation changed its nodes.
void AfterGridOperation(TekKvGrid3D *AGrid)
{
    TGrid &g = *AGrid->Grid();
    // Comes first, because MinValue and MaxValue are read below for continuous grids.
    g.UpdateValueProperties();
    if (g.Discrete()) {
        AGrid->UpdateSymbolsUsed();
        // A discrete grid takes its limits from the symbol list, not from the values present in
        // the nodes. With an empty list the old limits stay.
        if (AGrid->Symbols()->Count() > 0) {
            AGrid->LimitsValueMin = AGrid->Symbols()->MinValue();
            AGrid->LimitsValueMax = AGrid->Symbols()->MaxValue();
        }
    } else {
        AGrid->LimitsValueMin = g.MinValue();
        AGrid->LimitsValueMax = g.MaxValue();
    }
    // Runs after the limits are set, so the update works with the new range.
    AGrid->UpdateAll(true);
    AGrid->SetEdited(true);
    // Profiles can show the changed grid, so open windows are refreshed; hidden ones are left out.
    for (TekKvFenceProfile *p : TekKalvoraManager::GetKvObjectsOf<TekKvFenceProfile>())
        if (auto *w = qobject_cast<QWidget *>(p->ProfileWindow()); w && w->isVisible())
            p->RefreshProfileWindow();
}

} // namespace

// The dialog lives on the stack and exec blocks until it closes, so the plain pointers it gets are
// used only during that call. An object that is no 3D grid, or one whose grid is empty, opens
// nothing.
void InstallGridOperationDialog()
{
    GridOperationDialog() = [](TekKvObject *AEditedObject, QWidget *AOwner) {
        auto *grid = dynamic_cast<TekKvGrid3D *>(AEditedObject);
        if (!grid || !grid->Grid() || grid->Grid()->Empty())
            return;
        grid->ValidateSymbolRange(true); // a warning only
        TfKvGridEditorFormOperation dialog(AOwner);
        dialog.Grid = grid->Grid();
        dialog.Symbols = grid->Symbols();
        dialog.OnAfterExecute = [grid] { AfterGridOperation(grid); };
        dialog.exec();
    };
}
