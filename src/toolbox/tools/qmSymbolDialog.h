#pragma once
// "Symbol Dialog": picks one symbol of a symbol list (by its value).
#include <QDialog>

#include <memory>

class QPushButton;
class TqmRegistry;
class TqmSymbols;
class TqmSymbolsCombo;

class TfSymbolDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TfSymbolDialog(QWidget *AParent = nullptr);
    ~TfSymbolDialog() override;

    // The list offered (not owned) and the value preselected; after OK the
    // value of the chosen symbol.
    const TqmSymbols *Symbols = nullptr;
    int SymbolValue = 0;

    int exec() override;
    TqmSymbolsCombo *cbSymbol = nullptr;
    QPushButton *bOK = nullptr;

private:
    void OKClick();
    // The dialog's own settings store under the shared-library root.
    std::unique_ptr<TqmRegistry> FRegistry;
};
