/*
 * Runs a dialog that changes the node values of one grid by a chosen operation and writes the
 * outcome to another grid file. Each time the dialog is shown, it fills the operation list from
 * the grid's kind, continuous or discrete, and for a discrete grid also fills the symbol lists.
 * The chosen caption is translated to an operation code, which decides the controls that are
 * enabled and the rule that is applied. Execute asks for the result file, gathers the controls
 * into one settings record, computes into a separate grid, writes it and then notifies the owner
 * through callbacks.
 */
#include "ekKalvoraToolBoxGridValueOperations.h"
#include "qmHelp.h"

#include "ekToolboxGridEngines.h"
#include "ekToolboxToolDialogs.h"
#include "kvKalvoraGlobal.h"
#include "kvLog.h"
#include "kvUserQuestion.h"
#include "kvWaitCursor.h"
#include "qmGrid.h"
#include "qmProgress.h"
#include "qmRegistry.h"
#include "qmSymbols.h"
#include "qmSymbolsEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

TfToolBoxGridValueOperations::TfToolBoxGridValueOperations(QWidget *AParent)
    : QDialog(AParent), FUsedSymbols(std::make_unique<TqmSymbols>())
{
    setObjectName(QStringLiteral("fToolBoxGridValueOperations"));
    setWindowTitle(QStringLiteral("Grid Value Operations"));
    SetHelpContext(this, 10316);
    auto named = [](auto *AWidget, const char *AName) {
        AWidget->setObjectName(QString::fromLatin1(AName));
        return AWidget;
    };
    leFileName = named(new QLineEdit, "leFileName");
    leFileName->setReadOnly(true);
    cboOperation = named(new QComboBox, "cboOperation");
    lValue = new QLabel(QStringLiteral("Value:"));
    seValue = named(new QDoubleSpinBox, "seValue");
    // The range has to be widened before a value is set, because a spin box clamps to its range
    // and starts with a narrow, non-negative one. Values are rounded to six decimals, so 0.1234567
    // becomes 0.123457.
    seValue->setRange(-std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
    seValue->setDecimals(6);
    seValue->setValue(0);
    bGetBlankValue = named(new QPushButton(QStringLiteral("Get Blank Value")), "bGetBlankValue");
    cbApplyToBlanks = named(new QCheckBox(QStringLiteral("Apply To Blanks")), "cbApplyToBlanks");
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Grid File:"), leFileName);
    form->addRow(QStringLiteral("Operation:"), cboOperation);
    auto *valueRow = new QHBoxLayout;
    valueRow->addWidget(seValue, 1);
    valueRow->addWidget(bGetBlankValue);
    form->addRow(lValue, valueRow);
    form->addRow(QString(), cbApplyToBlanks);

    gbSmooth = named(new QGroupBox(QStringLiteral("Smooth (box mean)")), "gbSmooth");
    auto *sl = new QFormLayout(gbSmooth);
    seSmoothBoxSize = named(new QSpinBox, "seSmoothBoxSize");
    seSmoothBoxSize->setRange(1, 10);
    seSmoothBoxSize->setValue(1);
    lSmoothNodes = named(new QLabel, "lSmoothNodes");
    sl->addRow(QStringLiteral("Box Radius:"), seSmoothBoxSize);
    sl->addRow(lSmoothNodes);

    gbReplace = named(new QGroupBox(QStringLiteral("Replace Symbols")), "gbReplace");
    auto *rl = new QFormLayout(gbReplace);
    cboReplaceOld = named(new TqmSymbolsCombo, "cboReplaceOld");
    cboReplaceNew = named(new TqmSymbolsCombo, "cboReplaceNew");
    cbReplaceNewBlank = named(new QCheckBox(QStringLiteral("Blank Symbol")), "cbReplaceNewBlank");
    rl->addRow(QStringLiteral("Existing Symbol:"), cboReplaceOld);
    rl->addRow(QStringLiteral("New Symbol:"), cboReplaceNew);
    rl->addRow(QString(), cbReplaceNewBlank);

    bExecute = named(new QPushButton(QStringLiteral("Execute")), "bExecute");
    bClose = named(new QPushButton(QStringLiteral("Close")), "bClose");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bExecute);
    buttons->addWidget(bClose);
    auto *top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addWidget(gbSmooth);
    top->addWidget(gbReplace);
    top->addLayout(buttons);

    connect(bExecute, &QPushButton::clicked, this, &TfToolBoxGridValueOperations::bExecuteClick);
    connect(bClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(bGetBlankValue, &QPushButton::clicked, this, [this] {
        if (ItemGrid && ItemGrid->Grid())
            seValue->setValue(ItemGrid->Grid()->BlankValue());
    });
    // Clearing and refilling the list also changes the current index. FFilling suppresses those
    // signals, and showEvent refreshes the controls itself once the list is complete.
    connect(cboOperation, &QComboBox::currentIndexChanged, this, [this](int) {
        if (!FFilling)
            RefreshControls();
    });
    connect(cbReplaceNewBlank, &QCheckBox::clicked, this, [this] { RefreshControls(); });
    connect(seSmoothBoxSize, &QSpinBox::valueChanged, this, [this](int) { RefreshNodeCount(); });
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(TqmRegistry::GetFormKeyName(this), this);
}

TfToolBoxGridValueOperations::~TfToolBoxGridValueOperations()
{
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(TqmRegistry::GetFormKeyName(this), this);
}

int TfToolBoxGridValueOperations::OperationCode() const
{
    // The code comes from the caption and not from the list position, because the operations
    // offered differ between discrete and continuous grids and the same row can mean different
    // operations.
    return static_cast<int>(GridValueOperationOfCaption(cboOperation->currentText()));
}

void TfToolBoxGridValueOperations::FillUsedSymbols(const TGrid &AGrid)
{
    // The set is emptied first, so symbols from a grid shown earlier do not stay in the list.
    // Without a symbol table the list of existing symbols ends up empty.
    FUsedSymbols->Clear();
    if (ItemGrid && ItemGrid->Symbols())
        AGrid.GetSymbolsUsed(*ItemGrid->Symbols(), *FUsedSymbols);
    cboReplaceOld->SetSymbols(FUsedSymbols.get());
}

void TfToolBoxGridValueOperations::showEvent(QShowEvent *AEvent)
{
    FFilling = true;
    leFileName->setText(ItemGrid ? ItemGrid->FileName() : QString());
    cboOperation->clear();
    TGrid *grid = ItemGrid ? ItemGrid->Grid() : nullptr;
    if (grid) {
        for (TekGridValueOperation op : GridValueOperationsOffered(grid->Discrete()))
            cboOperation->addItem(GridValueOperationCaption(op));
        if (grid->Discrete()) {
            // The new symbol can be picked from the grid's whole symbol table, while the existing
            // symbol is limited to those that occur in the grid.
            cboReplaceNew->SetSymbols(ItemGrid->Symbols());
            // Finding the symbols in use needs the node values, so a grid with only its header
            // loaded is opened from its file before FillUsedSymbols runs.
            if (grid->HeaderOnly()) {
                const kv::TWaitCursor busy;
                grid->Open(ItemGrid->FileName(), false);
            }
            FillUsedSymbols(*grid);
        }
    }
    cboOperation->setCurrentIndex(0);
    FFilling = false;
    cboOperation->setFocus();
    RefreshNodeCount();
    RefreshControls();
    QDialog::showEvent(AEvent);
}

void TfToolBoxGridValueOperations::RefreshNodeCount()
{
    // A box of radius r spans 2r + 1 nodes along each axis. Radius 2 gives 5, so the label shows
    // 25 nodes for a 2D grid and 125 for a 3D grid.
    const int d = 2 * seSmoothBoxSize->value() + 1;
    const bool is3D = ItemGrid && ItemGrid->Grid() && ItemGrid->Grid()->Is3D();
    lSmoothNodes->setText(QStringLiteral("Nodes: ") + QString::number(is3D ? d * d * d : d * d));
}

void TfToolBoxGridValueOperations::RefreshControls()
{
    // Codes 1 to 6 use the value box, 7 uses the smoothing radius and 8 uses the symbol lists.
    // Only code 1 enables the blank value button and the option for blanks. The new symbol list
    // also needs the blank symbol box to be unticked.
    const int code = OperationCode();
    lValue->setEnabled(code >= 1 && code <= 6);
    seValue->setEnabled(code >= 1 && code <= 6);
    bGetBlankValue->setEnabled(code == 1);
    cbApplyToBlanks->setEnabled(code == 1);
    gbSmooth->setEnabled(code == 7);
    gbReplace->setEnabled(code == 8);
    cboReplaceOld->setEnabled(code == 8);
    cbReplaceNewBlank->setEnabled(code == 8);
    cboReplaceNew->setEnabled(code == 8 && !cbReplaceNewBlank->isChecked());
}

void TfToolBoxGridValueOperations::bExecuteClick()
{
    if (!ItemGrid || !ItemGrid->Grid())
        return;
    // An empty name means no result file was chosen, and the method ends before anything is
    // computed.
    const QString file = ToolboxAskResultFile(this, ItemGrid->Grid()->Is2D(), {ItemGrid});
    if (file.isEmpty())
        return;
    TekGridValueOperationSettings s;
    s.Operation = static_cast<TekGridValueOperation>(OperationCode());
    s.Value = seValue->value();
    // A tick left over from another operation does not count: the box is enabled only for code 1,
    // and the flag needs both states.
    s.ApplyToBlanks = cbApplyToBlanks->isChecked() && cbApplyToBlanks->isEnabled();
    s.BoxRadius = seSmoothBoxSize->value();
    const TqmSymbol *oldSym = cboReplaceOld->Symbol();
    const TqmSymbol *newSym = cboReplaceNew->Symbol();
    s.OldSymbol = oldSym ? oldSym->Value() : 0;
    s.NewSymbolBlank = cbReplaceNewBlank->isChecked();
    // The whole condition stands before the question mark, so the new value is 0 when the blank
    // symbol is ticked or when either list has no selection.
    s.NewSymbol = s.NewSymbolBlank || !oldSym || !newSym ? 0 : newSym->Value();
    try {
        {
            TekToolboxRunItems run({ItemGrid});
            TGrid result;
            {
                TfProgress progress(this);
                // The guard is declared after the progress window and is destroyed before it, so
                // the window is hidden on a normal end and also when the operation throws. The
                // block closes before the result is written.
                struct THide
                {
                    TfProgress &P;
                    ~THide() { P.Hide(); }
                } hide{progress};
                ToolboxGridValueOperation(*ItemGrid->Grid(), s, result, &progress);
            }
            ToolboxWriteResultGrid(result, file, OnFileHide);
            if (s.Operation == TekGridValueOperation::gvoReplace)
                FillUsedSymbols(result);
        }
        // The owner is notified and success is reported only when the result file is really on
        // disk. By now the run scope has ended, so the handler runs after the run object and the
        // result grid are gone.
        if (QFileInfo::exists(file)) {
            if (OnFileSaved)
                OnFileSaved(ItemGrid, file);
            ToolboxInform(QStringLiteral("Operation complete!"));
        }
    } catch (const kv::EKvError &e) {
        LogCaught(QStringLiteral("TfToolBoxGridValueOperations"), QStringLiteral("bExecuteClick"));
        AskUser(e.Message(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
}
