/*
 * Builds a dialog that blanks the nodes of one grid where a second grid lies above or below it and
 * writes the result to a file picked by the user. The caller sets ItemGrid1 and ItemGrid2 before
 * the dialog is shown; showEvent copies them into a modify and a constant pointer, and the later
 * steps work on that pair. Switching swaps the pair and leaves the caller's two items as they are.
 * Execute checks the grids, asks for the file, computes into a separate result grid, writes it and
 * then tells the owner through OnFileSaved.
 */
#include "ekKalvoraToolBoxGridBlankGrid.h"
#include "qmHelp.h"

#include "ekToolboxGridEngines.h"
#include "ekToolboxToolDialogs.h"
#include "kvKalvoraGlobal.h"
#include "kvLog.h"
#include "kvUserQuestion.h"
#include "qmGrid.h"
#include "qmProgress.h"
#include "qmRegistry.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TfKalvoraToolBoxGridBlankGrid::TfKalvoraToolBoxGridBlankGrid(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("fKalvoraToolBoxGridBlankGrid"));
    setWindowTitle(QStringLiteral("Blank Grid Using Grid"));
    SetHelpContext(this, 10318);
    auto named = [](auto *AWidget, const char *AName) {
        AWidget->setObjectName(QString::fromLatin1(AName));
        return AWidget;
    };
    leGrid1 = named(new QLineEdit, "leGrid1");
    leGrid1->setReadOnly(true);
    leGrid2 = named(new QLineEdit, "leGrid2");
    leGrid2->setReadOnly(true);
    bSwitch = named(new QPushButton(QStringLiteral("Switch")), "bSwitch");
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Grid 1 (grid file to be blanked):"), leGrid1);
    form->addRow(QStringLiteral("Grid 2 (grid file used to blank above grid):"), leGrid2);
    auto *blank = named(new QGroupBox(QStringLiteral("Blank Grid 1 Where:")), "rgBlank");
    auto *bl = new QVBoxLayout(blank);
    rbBelow = named(new QRadioButton(QStringLiteral("Grid 2 < Grid 1")), "rbBelow");
    rbAbove = named(new QRadioButton(QStringLiteral("Grid 2 > Grid 1")), "rbAbove");
    rbBelow->setChecked(true);
    bl->addWidget(rbBelow);
    bl->addWidget(rbAbove);
    bExecute = named(new QPushButton(QStringLiteral("Execute")), "bExecute");
    bClose = named(new QPushButton(QStringLiteral("Close")), "bClose");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bExecute);
    buttons->addWidget(bClose);
    auto *top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addWidget(bSwitch, 0, Qt::AlignLeft);
    top->addWidget(blank);
    top->addLayout(buttons);
    connect(bSwitch, &QPushButton::clicked, this, &TfKalvoraToolBoxGridBlankGrid::bSwitchClick);
    connect(bExecute, &QPushButton::clicked, this, &TfKalvoraToolBoxGridBlankGrid::bExecuteClick);
    connect(bClose, &QPushButton::clicked, this, &QDialog::reject);
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(TqmRegistry::GetFormKeyName(this), this);
}

TfKalvoraToolBoxGridBlankGrid::~TfKalvoraToolBoxGridBlankGrid()
{
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(TqmRegistry::GetFormKeyName(this), this);
}

void TfKalvoraToolBoxGridBlankGrid::showEvent(QShowEvent *AEvent)
{
    // Starts from the caller's order at each showing, so a switch made earlier does not carry over
    // to the next one.
    FItemModify = ItemGrid1;
    FItemConst = ItemGrid2;
    RefreshControls();
    QDialog::showEvent(AEvent);
}

void TfKalvoraToolBoxGridBlankGrid::RefreshControls()
{
    leGrid1->setText(FItemModify ? FItemModify->FileName() : QString());
    leGrid2->setText(FItemConst ? FItemConst->FileName() : QString());
}

void TfKalvoraToolBoxGridBlankGrid::bSwitchClick()
{
    // The path in the first box tells which way round the pair stands: if it is ItemGrid1's, the
    // roles are exchanged, otherwise the caller's order returns. For two different files a second
    // press thus undoes the first.
    if (ItemGrid1 && leGrid1->text() == ItemGrid1->FileName()) {
        FItemModify = ItemGrid2;
        FItemConst = ItemGrid1;
    } else {
        FItemModify = ItemGrid1;
        FItemConst = ItemGrid2;
    }
    RefreshControls();
}

void TfKalvoraToolBoxGridBlankGrid::bExecuteClick()
{
    // Either item may be null or carry no grid, and the lines below dereference all of these
    // pointers.
    if (!FItemModify || !FItemConst || !FItemModify->Grid() || !FItemConst->Grid())
        return;
    // Only this mix is refused: a 3D grid blanked by a 2D grid goes on, as do two grids of equal
    // dimension.
    if (FItemModify->Grid()->Is2D() && FItemConst->Grid()->Is3D()) {
        ToolboxInform(QStringLiteral("A 2D grid can not be blanked with a 3D grid"));
        return;
    }
    const QString file = ToolboxAskResultFile(this, FItemModify->Grid()->Is2D(), {FItemModify, FItemConst});
    if (file.isEmpty())
        return;
    const bool below = rbBelow->isChecked();
    try {
        {
            // run and result live in this inner block, so both are destroyed before the file is
            // announced below.
            TekToolboxRunItems run({FItemModify, FItemConst});
            TGrid result;
            {
                TfProgress progress(this);
                // Declared after progress, hide is destroyed first, so the form is hidden while it
                // still exists, even when the engine throws.
                struct THide
                {
                    TfProgress &P;
                    ~THide() { P.Hide(); }
                } hide{progress};
                ToolboxBlankGridByGrid(*FItemModify->Grid(), *FItemConst->Grid(), below, result, &progress);
            }
            ToolboxWriteResultGrid(result, file, OnFileHide);
        }
        if (QFileInfo::exists(file)) {
            if (OnFileSaved)
                OnFileSaved(FItemModify, file);
            ToolboxInform(QStringLiteral("Operation complete!"));
        }
    } catch (const kv::EKvError &e) {
        LogCaught(QStringLiteral("TfKalvoraToolBoxGridBlankGrid"), QStringLiteral("bExecuteClick"));
        AskUser(e.Message(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
}
