/*
 * Repeats an edit on other grids, each with a symbol of its own. The first show builds one row per
 * entry of the grid editor's linked-grid list, so that list has to be filled before then. A row's
 * check box writes the link state into its grid, while the chosen symbol stays in the row's combo
 * box; EditApply later reads both and passes the symbol to the grid. The edited grid's row only
 * exchanges its symbol with the owner, outward through OnEditedSymbolChosen and inward through
 * SelectSymbol.
 */
#include "kvGridEditorLinkedForm.h"
#include "qmHelp.h"

#include "kvEditor.h"
#include "kvGridEditor.h"
#include "kvKalvoraGlobal.h"
#include "kvObject.h"
#include "qmRegistry.h"
#include "qmSymbols.h"
#include "qmSymbolsEditor.h"

#include <algorithm>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Gives null both for a null object and for one without the linked-grid interface, so callers test
// the result before using it.
IekLinkedGridObject *Linked(TekKvObject *AObject)
{
    return dynamic_cast<IekLinkedGridObject *>(AObject);
}

} // namespace

TfrGridEditorLinkedFrame::TfrGridEditorLinkedFrame(TekKvObject *AGrid, QWidget *AParent)
    : QWidget(AParent), FGrid(AGrid)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    gbGrid = new QGroupBox(AGrid ? AGrid->DisplayName() : QString(), this);
    outer->addWidget(gbGrid);
    auto *l = new QHBoxLayout(gbGrid);
    cbSymbol = new TqmSymbolsCombo(gbGrid);
    bAdd = new QPushButton(QStringLiteral("Add..."), gbGrid);
    cbLinked = new QCheckBox(QStringLiteral("Linked"), gbGrid);
    l->addWidget(cbSymbol, 1);
    l->addWidget(bAdd);
    l->addWidget(cbLinked);
    IekLinkedGridObject *grid = Linked(AGrid);
    FillSymbols();
    int last = 0;
    // Needs the combo filled first, because the last edited symbol is looked up by value among its
    // items. If the grid has none, or it is no longer listed, the first item is taken.
    if (grid && grid->LastEditedSymbol(last) && cbSymbol->findData(last) >= 0)
        cbSymbol->setCurrentIndex(cbSymbol->findData(last));
    else if (cbSymbol->count() > 0)
        cbSymbol->setCurrentIndex(0);
    cbSymbol->setEnabled(false);
    bAdd->setEnabled(false);
    connect(cbLinked, &QCheckBox::toggled, this, [this](bool AOn) {
        if (IekLinkedGridObject *g = Linked(FGrid))
            g->SetEditIsLinked(AOn);
        cbSymbol->setEnabled(AOn);
        bAdd->setEnabled(AOn);
    });
    connect(bAdd, &QPushButton::clicked, this, &TfrGridEditorLinkedFrame::bAddClick);
    // A symbol chosen in the list: the next key goes to "Add...".
    connect(cbSymbol, &QComboBox::activated, this, [this] { bAdd->setFocus(); });
}

void TfrGridEditorLinkedFrame::FillSymbols()
{
    cbSymbol->SetSymbols(nullptr);
    IekLinkedGridObject *grid = Linked(FGrid);
    if (!grid)
        return;
    // Each item holds its symbol's value.
    if (const TqmSymbols *list = grid->LinkedSymbolList()) {
        cbSymbol->SetSymbols(list);
        // Symbol values need not match list positions, so each item's data is set to the value
        // that findData and SelectedSymbol work with.
        for (int i = 0; i < list->Count() && i < cbSymbol->count(); ++i)
            cbSymbol->setItemData(i, int(list->Items(i)->Value()));
        return;
    }
    for (const auto &[value, name] : grid->LinkedSymbols())
        cbSymbol->addItem(name, value);
}

void TfrGridEditorLinkedFrame::bAddClick()
{
    IekLinkedGridObject *grid = Linked(FGrid);
    if (!grid)
        return;
    // The new symbol takes the value after the largest one of the list.
    int value = 0;
    // Starting from 0 keeps the new value positive: values 2, 5 and 3 give 6, and an empty list
    // gives 1.
    for (const auto &entry : grid->LinkedSymbols())
        value = std::max(value, entry.first);
    TqmSymbol symbol;
    symbol.SetValue(value + 1);
    TfSymbolEditor dlg(this);
    dlg.SetSymbol(&symbol);
    dlg.eValue->setEnabled(false);
    dlg.lOptional->setVisible(true);
    if (dlg.exec() != QDialog::Accepted)
        return;
    if (!grid->AddLinkedSymbol(symbol))
        return;
    // The combo holds a copy of the list, so it is refilled before the new symbol can be found by
    // its value.
    FillSymbols();
    SelectSymbol(symbol.Value());
}

bool TfrGridEditorLinkedFrame::SelectedSymbol(int &AValue) const
{
    if (cbSymbol->currentIndex() < 0)
        return false;
    AValue = cbSymbol->currentData().toInt();
    return true;
}

void TfrGridEditorLinkedFrame::SelectSymbol(int AValue)
{
    // An unknown value leaves the current choice as it is.
    const int i = cbSymbol->findData(AValue);
    if (i >= 0)
        cbSymbol->setCurrentIndex(i);
}

TfKvGridEditorLinkedForm::TfKvGridEditorLinkedForm(QWidget *AParent) : QDialog(AParent)
{
    SetHelpContext(this, 10331);
    setObjectName(QStringLiteral("fKvGridEditorLinkedForm"));
    setWindowTitle(QStringLiteral("Linked Grids Editor"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    setModal(false);
    FLayout = new QVBoxLayout(this);
    FLayout->setSizeConstraint(QLayout::SetMinimumSize);
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(this);
}

TfKvGridEditorLinkedForm::~TfKvGridEditorLinkedForm()
{
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(this);
}

TekKvObject *TfKvGridEditorLinkedForm::Edited() const
{
    if (FEditedObject)
        return FEditedObject;
    TekKalvoraEditor *editor = KalvoraEditor();
    return editor ? editor->EditedObject() : nullptr;
}

void TfKvGridEditorLinkedForm::BuildFrames()
{
    // Rows are built once; later shows keep them with their link states and chosen symbols.
    if (!FFrames.isEmpty())
        return;
    FEditedFrame = nullptr;
    const std::vector<TekKvObject *> &grids = GridEditor()->LinkedGrids();
    for (std::size_t i = 0; i < grids.size(); ++i) {
        TekKvObject *grid = grids[i];
        // Cleared directly on the grid, because unchecking a box that is already unchecked emits
        // no toggled signal.
        if (IekLinkedGridObject *g = Linked(grid))
            g->SetEditIsLinked(false);
        auto *frame = new TfrGridEditorLinkedFrame(grid, this);
        frame->setObjectName(QStringLiteral("Frame") + QString::number(i));
        frame->cbLinked->setChecked(false);
        FLayout->addWidget(frame);
        FFrames << frame;
        // The edited grid cannot be linked to itself, so its box is locked and its combo,
        // otherwise enabled by that box, is enabled here.
        if (grid && grid == Edited()) {
            FEditedFrame = frame;
            frame->cbLinked->setEnabled(false);
            frame->cbSymbol->setEnabled(true);
            // The activated signal comes only from a user's choice, so SelectSymbol does not echo
            // back through the callback.
            connect(frame->cbSymbol, &QComboBox::activated, this, [this, frame] {
                int value = 0;
                if (OnEditedSymbolChosen && frame->SelectedSymbol(value))
                    OnEditedSymbolChosen(value);
            });
        }
    }
}

void TfKvGridEditorLinkedForm::showEvent(QShowEvent *AEvent)
{
    BuildFrames();
    QDialog::showEvent(AEvent);
}

void TfKvGridEditorLinkedForm::closeEvent(QCloseEvent *AEvent)
{
    if (OnBeforeClose)
        OnBeforeClose();
    QDialog::closeEvent(AEvent);
}

void TfKvGridEditorLinkedForm::SelectSymbol(int AValue)
{
    if (FEditedFrame)
        FEditedFrame->SelectSymbol(AValue);
}

// With A edited, B linked with symbol 4 and C unlinked, only B receives a call,
// EditApplyLinked(4).
void TfKvGridEditorLinkedForm::EditApply()
{
    TekKvObject *edited = Edited();
    for (TfrGridEditorLinkedFrame *frame : FFrames) {
        IekLinkedGridObject *grid = Linked(frame->Grid());
        if (!grid || !grid->EditIsLinked() || frame->Grid() == edited)
            continue;
        // A grid without a chosen symbol is left alone: its blank value is no
        // symbol (rounded to an integer it would not even be one).
        int symbol = 0;
        if (!frame->SelectedSymbol(symbol))
            continue;
        grid->EditApplyLinked(symbol);
    }
}
