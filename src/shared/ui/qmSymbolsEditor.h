#pragma once
// Editors of symbol lists: the grid editor of a whole list with imports and
// exports, the colour factor dialog of the database import, the dialog of one
// symbol, and the combo box that shows a list with colour swatches.
#include "qmSymbols.h"

#include <QComboBox>
#include <QDialog>
#include <QStringList>

#include <functional>
#include <memory>

class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QToolButton;
class TqmRegistry;

// ---------------------------------------------------------------- list editor

class TfSymbolsEditor : public QDialog
{
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(QObject *sender)>;

    explicit TfSymbolsEditor(QWidget *AOwner = nullptr);
    ~TfSymbolsEditor() override;

    TqmSymbols *Symbols() const { return FSymbols; }
    void SetSymbols(TqmSymbols *AValue);
    TqmSymbols *SymbolsSource() const { return FSymbolsSource; }
    void SetSymbolsSource(TqmSymbols *AValue);
    void SetOnApply(TNotifyEvent AValue) { FOnApply = std::move(AValue); }
    QString LastDir() const { return FLastDir; }
    void SetLastDir(const QString &AValue) { FLastDir = AValue; }
    bool AllowChange() const { return FAllowChange; }
    void SetAllowChange(bool AValue);
    bool StandAlone() const { return FStandAlone; }
    void SetStandAlone(bool AValue);

    QString SettingsKey() const;

    // Grid and list.
    void SymbolsToGrid();
    bool GridToSymbols();
    bool ValidateGrid();
    void UpdateMoveActions();
    // The current symbol row (0 = first symbol); -1 when none.
    int CurrentSymbolRow() const;
    void SetCurrentSymbolRow(int ARow);

    // Actions.
    void AddSymbol();
    void InsertSymbol();
    void DeleteSymbol();
    void ClearSymbols();
    void SortSymbols();
    void MoveUp();
    void MoveDown();
    void SetSymbolColor(int ARow, TColor AColor);
    void OKClick();
    void ApplyClick();
    void CancelClick();

    // Imports; each refills the grid on success.
    bool ImportCSVFile(const QString &AFileName);
    bool ImportJupiterDatabase(const QString &AFileName);
    void ImportSource();
    void ImportPredefined(const QString &AName);
    // Exports (after validation).
    bool ExportCSVFile(const QString &AFileName);
    // "User Defined" / "User Defined as Default"; the answer comes from AskFileName.
    bool ExportUserDefined(bool AAsDefault);
    // CSV files of the user symbol folder ("" when the folder is missing).
    QString UserSymbolDir() const;
    QStringList UserSymbolFiles() const { return FUserFiles; }

    // Questions the editor asks; tests and batch callers may answer them.
    using TAskText = std::function<bool(const QString &caption, const QString &prompt, QString &value)>;
    using TAskFactor = std::function<bool(double &factor)>;
    void SetAskText(TAskText AValue) { FAskText = std::move(AValue); }
    void SetAskColorFactor(TAskFactor AValue) { FAskFactor = std::move(AValue); }
    // Program that reads Access tables (mdb-export); tests use a stand-in.
    void SetMdbExportProgram(const QString &AValue) { FMdbExport = AValue; }

    QTableWidget *sgSymbols = nullptr;
    QPushButton *bImport = nullptr;
    QPushButton *bExport = nullptr;
    QPushButton *bOK = nullptr;
    QPushButton *bApply = nullptr;
    QPushButton *bCancel = nullptr;
    QPushButton *bAdd = nullptr;
    QPushButton *bInsert = nullptr;
    QPushButton *bDelete = nullptr;
    QPushButton *bClear = nullptr;
    QPushButton *bSort = nullptr;
    QToolButton *bMoveUp = nullptr;
    QToolButton *bMoveDown = nullptr;

    // Rebuilt on each use.
    void BuildImportMenu(QMenu *AMenu);
    void BuildExportMenu(QMenu *AMenu);

private:
    void ImportFileDialog();
    void ImportUserFile(int AIndex);
    void ExportFileDialog();
    bool askText(const QString &caption, const QString &prompt, QString &value);
    void message(const QString &text, int type);
    void cellPressed(int row, int column);

    std::unique_ptr<TqmRegistry> FRegistry;
    TqmSymbols *FSymbols = nullptr;
    TqmSymbols FBackup;
    TqmSymbols *FSymbolsSource = nullptr;
    TNotifyEvent FOnApply;
    QString FLastDir;
    bool FAllowChange = true;
    bool FStandAlone = false;
    bool FGridUpdating = false;
    QStringList FUserFiles;
    QStringList FPredefinedNames;
    QMenu *FImportMenu = nullptr;
    QMenu *FExportMenu = nullptr;
    TAskText FAskText;
    TAskFactor FAskFactor;
    QString FMdbExport = QStringLiteral("mdb-export");
};

// Reads the table RCKSYMCO of an Access file in SORTNO order through
// mdb-export: a first symbol 0 "Ukendt" in white, then one symbol per record
// (value = rounded SORTNO, code CODE, text LONGTEXT, components x AColorFactor
// rounded and cut to 8 bits). False with AError set when the file cannot be
// read; ASymbols then holds what was read before the error.
bool ReadJupiterSymbols(const QString &AFileName, double AColorFactor, TqmSymbols &ASymbols, QString &AError,
                        const QString &AProgram = QStringLiteral("mdb-export"));

// Opens the editor on a new empty list, the last folder kept in ARegistry.
void ShowStandAloneSymbolsEditor(TqmRegistry *ARegistry, const QString &AKeyName, const QString &AValueName);

// ---------------------------------------------------------------- colour factor

class TfSymbolsJupiterEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TfSymbolsJupiterEditor(QWidget *AOwner = nullptr);
    double ColorFactor() const;
    void SetColorFactor(double AValue);

    QLabel *lNote = nullptr;
    QDoubleSpinBox *eFactor = nullptr;
    QPushButton *bOK = nullptr;
    QPushButton *bCancel = nullptr;
};

// ---------------------------------------------------------------- one symbol

class TfSymbolEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TfSymbolEditor(QWidget *AOwner = nullptr);
    ~TfSymbolEditor() override;

    TqmSymbol *Symbol() const { return FSymbol; }
    void SetSymbol(TqmSymbol *AValue) { FSymbol = AValue; }
    TColor SwatchColor() const { return FColor; }
    void SetSwatchColor(TColor AValue);

    QSpinBox *eValue = nullptr;
    QLineEdit *eCode = nullptr;
    QLabel *lOptional = nullptr;
    QLineEdit *eText = nullptr;
    QPushButton *bColor = nullptr;
    QLabel *shColor = nullptr;
    QPushButton *bOK = nullptr;
    QPushButton *bClose = nullptr;

    void ShowSymbol();
    void bColorClick();
    void bOKClick();
    void bCloseClick();

protected:
    void showEvent(QShowEvent *AEvent) override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    std::unique_ptr<TqmRegistry> FRegistry;
    TqmSymbol *FSymbol = nullptr;
    TColor FColor = clWhite;
};

// ---------------------------------------------------------------- combo box

class TqmSymbolsCombo : public QComboBox
{
    Q_OBJECT
public:
    explicit TqmSymbolsCombo(QWidget *AOwner = nullptr);
    ~TqmSymbolsCombo() override;

    // The combo's own copy.
    TqmSymbols *Symbols() const { return FSymbols.get(); }
    void SetSymbols(const TqmSymbols *AValue);
    // The selected item's symbol (owned by the copy); null when none.
    TqmSymbol *Symbol() const;
    void SelectSymbol(int AValue);
    void SetItemIndex(int AItemIndex);

private:
    std::unique_ptr<TqmSymbols> FSymbols;
};
