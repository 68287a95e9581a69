/*
 * Lets the user pick one entry of a caller's symbol list and hands back its value. The caller sets
 * Symbols and SymbolValue before exec(), which fills the combo and preselects. OKClick() changes
 * SymbolValue only for a valid row, so closing without OK leaves the value passed in. Constructor
 * and destructor load and save the dialog through FRegistry under one key.
 */
#include "qmSymbolDialog.h"

#include "kvUserQuestion.h"
#include "qmRegistry.h"
#include "qmSymbols.h"
#include "qmSymbolsEditor.h"
#include "qmTextEditor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfSymbolDialog::TfSymbolDialog(QWidget *AParent)
    : QDialog(AParent), FRegistry(std::make_unique<TqmRegistry>(QStringLiteral("Software\\Ekor\\Shared")))
{
    // Must precede the GetValue() call below, because the registry key is built from this name.
    setObjectName(QStringLiteral("fSymbolDialog"));
    setWindowTitle(QStringLiteral("Symbol Dialog"));
    auto *l = new QVBoxLayout(this);
    auto *row = new QHBoxLayout();
    row->addWidget(new QLabel(QStringLiteral("Symbol:"), this));
    cbSymbol = new TqmSymbolsCombo(this);
    cbSymbol->setObjectName(QStringLiteral("cbSymbol"));
    row->addWidget(cbSymbol, 1);
    l->addLayout(row);
    auto *buttons = new QHBoxLayout();
    bOK = new QPushButton(QStringLiteral("OK"), this);
    bOK->setObjectName(QStringLiteral("bOK"));
    auto *close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("bClose"));
    buttons->addStretch();
    buttons->addWidget(bOK);
    buttons->addWidget(close);
    l->addLayout(buttons);
    connect(bOK, &QPushButton::clicked, this, &TfSymbolDialog::OKClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    FRegistry->GetValue(SharedDialogKeyName(objectName()), this);
}

TfSymbolDialog::~TfSymbolDialog()
{
    FRegistry->SetValue(SharedDialogKeyName(objectName()), this);
}

int TfSymbolDialog::exec()
{
    cbSymbol->SetSymbols(Symbols);
    // Start with no selection, so a SymbolValue missing from the list makes OK ask instead of
    // returning another symbol. If values repeat, the first match is selected.
    cbSymbol->setCurrentIndex(-1);
    if (Symbols)
        for (int i = 0; i < Symbols->Count(); ++i)
            if (Symbols->Items(i)->Value() == SymbolValue) {
                cbSymbol->setCurrentIndex(i);
                break;
            }
    return QDialog::exec();
}

void TfSymbolDialog::OKClick()
{
    const int i = cbSymbol->currentIndex();
    if (!Symbols || i < 0 || i >= Symbols->Count()) {
        // Nothing chosen: say so and stay open.
        AskUser(QStringLiteral("Select a symbol"), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return;
    }
    SymbolValue = Symbols->Items(i)->Value();
    accept();
}
