/*
 * Lets the user edit a list of symbols (value, code, colour, text) in a table and import or export
 * it; a dialog for one symbol, a dialog for a colour factor and a combo box showing a list
 * complete the set. In the main dialog the actions change FSymbols and SymbolsToGrid() then
 * rebuilds the table, while GridToSymbols() writes typed texts back when the current cell changes.
 * FGridUpdating holds back that write-back during a rebuild. SetSymbols() takes a backup, which
 * CancelClick() restores. File imports read into a temporary list first, so a failed read leaves
 * the edited list alone.
 */
#include "qmSymbolsEditor.h"
#include "qmHelp.h"
#include "qmMath.h"

#include "qmRegistry.h"
#include "qmWidgetUtils.h"

#include <QApplication>
#include <QColorDialog>
#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <climits>

namespace {

const QString kSymbolsEditorSharedRoot = QStringLiteral("Software\\Ekor\\Shared");
// Holds the folder that UserSymbolDir() reads and the default file name that ExportUserDefined()
// writes.
const QString kSymbolsEditorGeneralSettings = QStringLiteral("\\GeneralSettings");
const QString kNoFolder = QStringLiteral(
    "Please, Select a folder with your symbol-csv files in 'General Settings' on the 'Color and Symbols' tab");

// The order is that of the grid columns and must match the widths, the header labels and the texts
// built in SymbolsToGrid(). colCount stays last because it sizes those arrays.
enum Column { colValue, colCode, colRed, colGreen, colBlue, colColor, colText, colCount };

QString symbolsEditorProgramBaseName()
{
    // Cuts off the last suffix: a program file named my.tool.exe gives my.tool.
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

// Accepts whole numbers with blanks around them. An empty text, 1.5 or a number too big for int
// returns false.
bool cellInt(const QString &text, int &value)
{
    bool ok = false;
    value = text.trimmed().toInt(&ok);
    return ok;
}

// Rounds to the nearest whole number, halves to even.
// One CSV record as mdb-export writes it: "," between fields, text in double
// quotes with inner quotes doubled. Records may span lines inside quotes.
QList<QStringList> parseCsv(const QString &text)
{
    // Works character by character; quoted says whether commas and line ends are text or
    // separators. The record 1,"a ""b""",x becomes the fields 1, a "b" and x.
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    // Tells an empty line, which yields no record, from a record with empty fields, such as a line
    // holding a single comma.
    bool any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // Two quotes in a row inside a quoted text stand for one; the extra step skips the
                // second so that it doesn't end the text.
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        if (c == QLatin1Char('"')) {
            quoted = true;
            any = true;
        } else if (c == QLatin1Char(',')) {
            row << field;
            field.clear();
            any = true;
        } else if (c == QLatin1Char('\n')) {
            if (any || !field.isEmpty()) {
                row << field;
                rows << row;
            }
            row.clear();
            field.clear();
            any = false;
        } else if (c != QLatin1Char('\r')) {
            // Carriage returns outside quotes are dropped, so files with CRLF and LF line ends
            // read alike.
            field += c;
            any = true;
        }
    }
    // The last record may lack a line end. A text whose closing quote is missing ends here as
    // well.
    if (any || !field.isEmpty()) {
        row << field;
        rows << row;
    }
    return rows;
}

// Paints the rows of a TqmSymbolsCombo from the symbols themselves: row i shows symbol i of the
// combo's list. The fill covers the base painting, then colour box and text are drawn on top, in
// grey while the combo is disabled.
class TSymbolsComboDelegate : public QStyledItemDelegate
{
public:
    TSymbolsComboDelegate(TqmSymbolsCombo *combo) : QStyledItemDelegate(combo), FCombo(combo) {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        const bool enabled = FCombo->isEnabled();
        const QColor back = enabled ? option.palette.color(QPalette::Base) : option.palette.color(QPalette::Button);
        const QRect r = option.rect;
        painter->fillRect(r,
                          (option.state & QStyle::State_Selected) ? option.palette.color(QPalette::Highlight) : back);
        // A row without a symbol keeps its plain background; the check also keeps Items() from
        // getting an index past the end.
        if (index.row() < 0 || !FCombo->Symbols() || index.row() >= FCombo->Symbols()->Count())
            return;
        const TqmSymbol *s = FCombo->Symbols()->Items(index.row());
        painter->fillRect(QRect(QPoint(r.left() + 2, r.top() + 1), QPoint(r.left() + 19, r.bottom() - 1)),
                          enabled ? kv::toQColor(s->Color()) : QColor(128, 128, 128));
        painter->setPen(enabled
                            ? ((option.state & QStyle::State_Selected) ? option.palette.color(QPalette::HighlightedText)
                                                                       : QColor(Qt::black))
                            : QColor(128, 128, 128));
        painter->drawText(r.adjusted(23, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
    }

private:
    TqmSymbolsCombo *FCombo;
};

} // namespace

// ================================================================ TfSymbolsEditor

TfSymbolsEditor::TfSymbolsEditor(QWidget *AOwner)
    : QDialog(AOwner), FRegistry(std::make_unique<TqmRegistry>(kSymbolsEditorSharedRoot))
{
    SetHelpContext(this, 5009);
    setObjectName(QStringLiteral("fSymbolsEditor"));
    setWindowTitle(QStringLiteral("Symbol List Editor"));
    setSizeGripEnabled(true);
    setMinimumSize(600, 400);

    sgSymbols = new QTableWidget(0, colCount, this);
    sgSymbols->setObjectName(QStringLiteral("sgSymbols"));
    sgSymbols->verticalHeader()->setVisible(false);
    sgSymbols->verticalHeader()->setDefaultSectionSize(20);
    sgSymbols->setSelectionMode(QAbstractItemView::ContiguousSelection);
    sgSymbols->setEditTriggers(QAbstractItemView::AllEditTriggers);
    const int widths[colCount] = {40, 40, 50, 50, 50, 40, 200};
    sgSymbols->setHorizontalHeaderLabels({QStringLiteral("Value"), QStringLiteral("Code"), QStringLiteral("Red"),
                                          QStringLiteral("Green"), QStringLiteral("Blue"), QStringLiteral("Color"),
                                          QStringLiteral("Text")});
    for (int c = 0; c < colCount; ++c)
        sgSymbols->setColumnWidth(c, widths[c]);

    auto button = [this](const QString &caption, const QString &hint) {
        auto *b = new QPushButton(caption, this);
        b->setToolTip(hint);
        return b;
    };
    bAdd = button(QStringLiteral("Add"), QStringLiteral("Add New Symbol"));
    bInsert = button(QStringLiteral("Insert"), QStringLiteral("Insert New Symbol"));
    bDelete = button(QStringLiteral("Delete"), QStringLiteral("Delete selected symbol"));
    bClear = button(QStringLiteral("Clear..."), QStringLiteral("Clear symbol list"));
    bSort = button(QStringLiteral("Sort..."), QString());
    bMoveUp = new QToolButton(this);
    bMoveUp->setArrowType(Qt::UpArrow);
    bMoveUp->setToolTip(QStringLiteral("Move Symbol Up"));
    bMoveDown = new QToolButton(this);
    bMoveDown->setArrowType(Qt::DownArrow);
    bMoveDown->setToolTip(QStringLiteral("Move Symbol Down"));
    bImport = button(QStringLiteral("Import From.."), QStringLiteral("Import symbols"));
    bExport = button(QStringLiteral("Export To.."), QStringLiteral("Export symbols"));
    bOK = button(QStringLiteral("&OK"), QString());
    bApply = button(QStringLiteral("Apply"), QString());
    bCancel = button(QStringLiteral("Cancel"), QString());

    auto *side = new QVBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{bAdd, bInsert, bDelete, bClear, bSort})
        side->addWidget(w);
    auto *moves = new QHBoxLayout;
    moves->addWidget(bMoveUp);
    moves->addWidget(bMoveDown);
    side->addLayout(moves);
    side->addStretch(1);
    auto *top = new QHBoxLayout;
    top->addWidget(sgSymbols, 1);
    top->addLayout(side);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(bImport);
    bottom->addWidget(bExport);
    bottom->addStretch(1);
    bottom->addWidget(bOK);
    bottom->addWidget(bApply);
    bottom->addWidget(bCancel);
    auto *main = new QVBoxLayout(this);
    main->addLayout(top, 1);
    main->addLayout(bottom);

    FImportMenu = new QMenu(this);
    FExportMenu = new QMenu(this);
    // The menus are rebuilt at each click, so the user files listed match the folder at that
    // moment.
    connect(bImport, &QPushButton::clicked, this, [this] {
        BuildImportMenu(FImportMenu);
        FImportMenu->popup(bImport->mapToGlobal(QPoint(0, bImport->height())));
    });
    connect(bExport, &QPushButton::clicked, this, [this] {
        BuildExportMenu(FExportMenu);
        FExportMenu->popup(bExport->mapToGlobal(QPoint(0, bExport->height())));
    });
    connect(bAdd, &QPushButton::clicked, this, [this] { AddSymbol(); });
    connect(bInsert, &QPushButton::clicked, this, [this] { InsertSymbol(); });
    connect(bDelete, &QPushButton::clicked, this, [this] { DeleteSymbol(); });
    connect(bClear, &QPushButton::clicked, this, [this] { ClearSymbols(); });
    connect(bSort, &QPushButton::clicked, this, [this] { SortSymbols(); });
    connect(bMoveUp, &QToolButton::clicked, this, [this] { MoveUp(); });
    connect(bMoveDown, &QToolButton::clicked, this, [this] { MoveDown(); });
    connect(bOK, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(bApply, &QPushButton::clicked, this, [this] { ApplyClick(); });
    connect(bCancel, &QPushButton::clicked, this, [this] { CancelClick(); });
    connect(sgSymbols, &QTableWidget::cellPressed, this, [this](int r, int c) { cellPressed(r, c); });
    // The list follows the grid each time another cell is entered.
    connect(sgSymbols, &QTableWidget::currentCellChanged, this, [this] {
        // The flag is set while SymbolsToGrid() or SetCurrentSymbolRow() is at work; writing back
        // then would push old or half-filled cells into the list.
        if (!FGridUpdating && FSymbols)
            GridToSymbols();
        UpdateMoveActions();
    });

    QStringList names;
    TqmSymbols::GetPredefinedNames(names);
    FPredefinedNames = names;

    resize(640, 420);
    FRegistry->GetValue(SettingsKey(), this);
    // Needs the finished grid, whose column widths are read here. The destructor stores the
    // settings again under the same key and name.
    FRegistry->GetColWidths(this, QStringLiteral("SymbolsGrid"), sgSymbols);
    SymbolsToGrid();
    UpdateMoveActions();
}

TfSymbolsEditor::~TfSymbolsEditor()
{
    // The child widgets still exist here, because QObject deletes them after this body, so the
    // grid's column widths can be read.
    FRegistry->SetValue(SettingsKey(), this);
    FRegistry->SetColWidths(this, QStringLiteral("SymbolsGrid"), sgSymbols);
}

QString TfSymbolsEditor::SettingsKey() const
{
    return QLatin1Char('\\') + symbolsEditorProgramBaseName() + TqmRegistry::GetFormKeyName(this);
}

// Points the editor at the caller's list, which it changes in place and doesn't own. CancelClick()
// restores the backup made here; ApplyClick() doesn't renew it, so Cancel after Apply goes back to
// the list as it was passed in.
void TfSymbolsEditor::SetSymbols(TqmSymbols *AValue)
{
    FSymbols = AValue;
    FBackup.Assign(AValue);
    SymbolsToGrid();
    UpdateMoveActions();
}

// Supplies the list that ImportSource() takes symbols from; the table goes on showing FSymbols.
void TfSymbolsEditor::SetSymbolsSource(TqmSymbols *AValue)
{
    FSymbolsSource = AValue;
    SymbolsToGrid();
    UpdateMoveActions();
}

void TfSymbolsEditor::SetAllowChange(bool AValue)
{
    FAllowChange = AValue;
    for (QWidget *w :
         std::initializer_list<QWidget *>{sgSymbols, bImport, bExport, bOK, bApply, bAdd, bInsert, bDelete})
        w->setEnabled(AValue);
    bCancel->setText(AValue ? QStringLiteral("Cancel") : QStringLiteral("Close"));
}

void TfSymbolsEditor::SetStandAlone(bool AValue)
{
    FStandAlone = AValue;
    bOK->setVisible(!AValue);
    bApply->setVisible(!AValue);
    // SetAllowChange() writes this caption too, so the later of the two calls decides what the
    // button says.
    bCancel->setText(AValue ? QStringLiteral("Close") : QStringLiteral("Cancel"));
    bImport->setText(AValue ? QStringLiteral("Load...") : QStringLiteral("Import..."));
    bExport->setText(AValue ? QStringLiteral("Save As...") : QStringLiteral("Export..."));
}

void TfSymbolsEditor::message(const QString &text, int type)
{
    // type carries a TMsgDlgType value as an int; the callers cast it one way and this line casts
    // it back.
    MessageDlgOwnerCentered(this, text, static_cast<TMsgDlgType>(type), TMsgDlgButtons{TMsgDlgBtn::mbOK});
}

// ---------------------------------------------------------------- grid <-> list

void TfSymbolsEditor::SymbolsToGrid()
{
    // Stays set to the end of the rebuild, since setRowCount() and setCurrentCell() below can emit
    // currentCellChanged.
    FGridUpdating = true;
    const int count = FSymbols ? FSymbols->Count() : 0;
    // Remembered so that the user stays in place: row 4 of a list that now has 3 symbols is
    // clamped to row 2, and -1 for no row becomes 0.
    const int row = sgSymbols->currentRow();
    const int col = sgSymbols->currentColumn();
    sgSymbols->clearContents();
    sgSymbols->setRowCount(count);
    for (int i = 0; i < count; ++i) {
        const TqmSymbol *s = FSymbols->Items(i);
        const QString texts[colCount] = {QString::number(s->Value()),
                                         s->Code(),
                                         QString::number(s->Red()),
                                         QString::number(s->Green()),
                                         QString::number(s->Blue()),
                                         QString(),
                                         s->Text()};
        for (int c = 0; c < colCount; ++c) {
            auto *item = new QTableWidgetItem(texts[c]);
            // The colour cell can't be typed into; cellPressed() opens the colour dialog for it,
            // and GridToSymbols() takes the colour from the red, green and blue cells.
            if (c == colColor) {
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
                item->setBackground(kv::toQColor(kv::rgbColor(s->Red(), s->Green(), s->Blue())));
            }
            sgSymbols->setItem(i, c, item);
        }
    }
    // std::clamp needs an upper bound that isn't below the lower one, so an empty list is left
    // out.
    if (count > 0)
        sgSymbols->setCurrentCell(std::clamp(row, 0, count - 1), col < 0 ? 0 : col);
    FGridUpdating = false;
}

// Writes the cell texts into the symbols row by row. It is lenient because it also runs while the
// user moves between cells: a number that can't be read is stored as 0. ValidateGrid() is the
// strict check and comes before OK, Apply and the exports.
bool TfSymbolsEditor::GridToSymbols()
{
    if (!FSymbols)
        return false;
    auto text = [this](int r, int c) {
        const QTableWidgetItem *item = sgSymbols->item(r, c);
        return item ? item->text() : QString();
    };
    for (int r = 0; r < sgSymbols->rowCount(); ++r) {
        // More rows than symbols means that table and list are out of step, so the list goes back
        // to the backup and the result is false.
        if (r >= FSymbols->Count()) {
            FSymbols->Assign(&FBackup);
            return false;
        }
        int value = 0, red = 0, green = 0, blue = 0;
        if (!cellInt(text(r, colValue), value))
            value = 0;
        if (!cellInt(text(r, colRed), red))
            red = 0;
        if (!cellInt(text(r, colGreen), green))
            green = 0;
        if (!cellInt(text(r, colBlue), blue))
            blue = 0;
        TqmSymbol *s = FSymbols->Items(r);
        s->SetValue(value);
        s->SetCode(text(r, colCode));
        s->SetText(text(r, colText));
        s->SetColor(kv::rgbColor(red, green, blue));
    }
    return true;
}

// Checks the table without changing the list, in two passes: first that the number cells hold
// whole numbers, then that no two rows share a value. At the first failure the row becomes
// current, a message is shown and the result is false.
bool TfSymbolsEditor::ValidateGrid()
{
    auto text = [this](int r, int c) {
        const QTableWidgetItem *item = sgSymbols->item(r, c);
        return item ? item->text() : QString();
    };
    const int rows = sgSymbols->rowCount();
    for (int r = 0; r < rows; ++r) {
        for (int c : {colValue, colRed, colGreen, colBlue}) {
            int v = 0;
            if (!cellInt(text(r, c), v)) {
                SetCurrentSymbolRow(r);
                // The code comes from the list, which may have fewer symbols than the table has
                // rows.
                const QString code = FSymbols && r < FSymbols->Count() ? FSymbols->Items(r)->Code() : QString();
                message(QStringLiteral("Error in grid (") + code + QLatin1Char(')'),
                        static_cast<int>(TMsgDlgType::mtError));
                return false;
            }
        }
    }
    for (int r = 0; r < rows; ++r) {
        const QString value = text(r, colValue);
        // Compares the row with the rows above and below it, so the first row that has a match is
        // the one selected.
        for (int o = 0; o < rows; ++o) {
            if (o != r && SameSymbolCode(text(o, colValue), value)) {
                SetCurrentSymbolRow(r);
                message(QStringLiteral("Duplicate Value: ") + value, static_cast<int>(TMsgDlgType::mtError));
                return false;
            }
        }
    }
    return true;
}

int TfSymbolsEditor::CurrentSymbolRow() const
{
    const int r = sgSymbols->currentRow();
    return r >= 0 && r < sgSymbols->rowCount() ? r : -1;
}

void TfSymbolsEditor::SetCurrentSymbolRow(int ARow)
{
    // The old flag is put back rather than cleared, so a call made during a rebuild wouldn't
    // switch the write-back on too early.
    const bool saved = FGridUpdating;
    FGridUpdating = true;
    sgSymbols->setCurrentCell(ARow, std::max(0, sgSymbols->currentColumn()));
    FGridUpdating = saved;
}

void TfSymbolsEditor::UpdateMoveActions()
{
    const int r = CurrentSymbolRow();
    // The first row can't go up and the last can't go down; with no current row both buttons are
    // off.
    bMoveUp->setEnabled(r > 0);
    bMoveDown->setEnabled(r >= 0 && r < sgSymbols->rowCount() - 1);
}

// ---------------------------------------------------------------- actions

void TfSymbolsEditor::AddSymbol()
{
    if (!FSymbols)
        return;
    // Saves what was typed in the cells first, as SymbolsToGrid() below refills the table from the
    // list.
    GridToSymbols();
    FSymbols->AddNew(0, QString(), QString(), clWhite);
    SymbolsToGrid();
    UpdateMoveActions();
}

void TfSymbolsEditor::InsertSymbol()
{
    if (!FSymbols)
        return;
    GridToSymbols();
    auto *s = new TqmSymbol;
    const int r = CurrentSymbolRow();
    // The new symbol goes in above the current row, or at the end when no row is current.
    if (r >= 0 && r < FSymbols->Count())
        FSymbols->Insert(r, s);
    else
        FSymbols->Add(s);
    SymbolsToGrid();
    UpdateMoveActions();
}

void TfSymbolsEditor::DeleteSymbol()
{
    const int r = CurrentSymbolRow();
    if (!FSymbols || r < 0 || r >= FSymbols->Count())
        return;
    // SymbolsToGrid() keeps the row number, so the symbol after the deleted one becomes current,
    // or the new last one if the last was deleted.
    FSymbols->Delete(r);
    SymbolsToGrid();
    UpdateMoveActions();
}

void TfSymbolsEditor::ClearSymbols()
{
    if (!FSymbols)
        return;
    if (MessageDlgOwnerCentered(this, QStringLiteral("Clear all symbols?"), TMsgDlgType::mtConfirmation,
                                TMsgDlgButtons{TMsgDlgBtn::mbNo, TMsgDlgBtn::mbYes})
        != TModalResult::mrYes)
        return;
    // FBackup is untouched, so Cancel can still bring back the list as SetSymbols() got it.
    FSymbols->Clear();
    SymbolsToGrid();
    UpdateMoveActions();
}

void TfSymbolsEditor::SortSymbols()
{
    if (!FSymbols)
        return;
    if (MessageDlgOwnerCentered(this, QStringLiteral("Sort list in ascending value order?"),
                                TMsgDlgType::mtConfirmation, TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
        != TModalResult::mrYes)
        return;
    FSymbols->SortValue();
    SymbolsToGrid();
    UpdateMoveActions();
}

void TfSymbolsEditor::MoveUp()
{
    const int r = CurrentSymbolRow();
    if (!FSymbols || r <= 0 || r >= FSymbols->Count())
        return;
    // The same symbol object is taken out and put back: moving C up in A, B, C leaves A, B after
    // Extract(), and Insert() at 1 gives A, C, B.
    TqmSymbol *s = FSymbols->Extract(FSymbols->Items(r));
    FSymbols->Insert(r - 1, s);
    // Goes through SetCurrentSymbolRow() to hold back the write-back; otherwise the table, still
    // in the old order, would overwrite the moved symbols. SymbolsToGrid() then keeps this row
    // current.
    SetCurrentSymbolRow(r - 1);
    SymbolsToGrid();
    UpdateMoveActions();
}

void TfSymbolsEditor::MoveDown()
{
    const int r = CurrentSymbolRow();
    if (!FSymbols || r < 0 || r >= FSymbols->Count() - 1)
        return;
    TqmSymbol *s = FSymbols->Extract(FSymbols->Items(r));
    // After Extract() the next symbol has moved to r, so r + 1 is the place behind it: moving A
    // down in A, B, C goes by way of B, C to B, A, C.
    FSymbols->Insert(r + 1, s);
    SymbolsToGrid();
    SetCurrentSymbolRow(r + 1);
    UpdateMoveActions();
}

void TfSymbolsEditor::SetSymbolColor(int ARow, TColor AColor)
{
    if (!FSymbols || ARow < 0 || ARow >= FSymbols->Count())
        return;
    FSymbols->Items(ARow)->SetColor(AColor);
    // Has to come before the change of cell below, which can trigger GridToSymbols(): the old red,
    // green and blue texts would then overwrite the new colour.
    SymbolsToGrid();
    sgSymbols->setCurrentCell(ARow, colText);
}

void TfSymbolsEditor::cellPressed(int row, int column)
{
    if (column != colColor || !FSymbols || row < 0 || row >= FSymbols->Count() || !FAllowChange)
        return;
    const QColor c = QColorDialog::getColor(kv::toQColor(FSymbols->Items(row)->Color()), this);
    // getColor() returns an invalid colour when its dialog is cancelled, and the symbol then keeps
    // its own.
    if (c.isValid())
        SetSymbolColor(row, kv::fromQColor(c));
}

// Checks the table, writes it to the list and then calls FOnApply, so the handler finds the new
// values. A failed check keeps the dialog open with the row in question current.
void TfSymbolsEditor::OKClick()
{
    if (!ValidateGrid())
        return;
    GridToSymbols();
    if (FOnApply)
        FOnApply(this);
    done(QDialog::Accepted);
}

void TfSymbolsEditor::ApplyClick()
{
    if (!ValidateGrid())
        return;
    GridToSymbols();
    if (FOnApply)
        FOnApply(this);
}

void TfSymbolsEditor::CancelClick()
{
    if (FAllowChange && FSymbols) {
        // The list was edited in place, so closing alone would undo nothing. FOnApply runs after
        // the restore, so a handler that already took over applied changes gets to see the old
        // list again.
        FSymbols->Assign(&FBackup);
        if (FOnApply)
            FOnApply(this);
    }
    done(QDialog::Rejected);
}

// ---------------------------------------------------------------- imports

QString TfSymbolsEditor::UserSymbolDir() const
{
    const QString dir = FRegistry->GetValue(kSymbolsEditorGeneralSettings, QStringLiteral("UserSymbolDir"), QString());
    // A folder that isn't set or doesn't exist gives an empty string; the callers then show
    // kNoFolder.
    return !dir.isEmpty() && QFileInfo(dir).isDir() ? dir : QString();
}

void TfSymbolsEditor::BuildImportMenu(QMenu *AMenu)
{
    AMenu->clear();
    AMenu->addAction(QStringLiteral("File"), this, [this] { ImportFileDialog(); });
    AMenu->addAction(QStringLiteral("Source"), this, [this] { ImportSource(); });
    QMenu *predefined = AMenu->addMenu(QStringLiteral("Predefined"));
    // The name is captured by value, because the loop's reference is gone by the time the action
    // fires.
    for (const QString &name : FPredefinedNames)
        predefined->addAction(name, this, [this, name] { ImportPredefined(name); });
    // The file actions carry an index into this list, so it is emptied and refilled together with
    // the menu.
    FUserFiles.clear();
    const QString dir = UserSymbolDir();
    if (dir.isEmpty()) {
        // Without a folder the entry stays as a plain action that tells the user what to set.
        AMenu->addAction(QStringLiteral("User Defined"), this,
                         [this] { message(kNoFolder, static_cast<int>(TMsgDlgType::mtInformation)); });
    } else {
        QMenu *user = AMenu->addMenu(QStringLiteral("User Defined"));
        const QFileInfoList files =
            QDir(dir).entryInfoList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
        for (const QFileInfo &f : files) {
            const int index = static_cast<int>(FUserFiles.size());
            FUserFiles << f.absoluteFilePath();
            user->addAction(f.fileName(), this, [this, index] { ImportUserFile(index); });
        }
    }
}

void TfSymbolsEditor::BuildExportMenu(QMenu *AMenu)
{
    AMenu->clear();
    AMenu->addAction(QStringLiteral("File"), this, [this] { ExportFileDialog(); });
    AMenu->addAction(QStringLiteral("User Defined"), this, [this] { ExportUserDefined(false); });
    AMenu->addAction(QStringLiteral("User Defined as Default"), this, [this] { ExportUserDefined(true); });
}

void TfSymbolsEditor::ImportFileDialog()
{
    QString selected;
    // A remembered folder that doesn't exist is replaced by an empty path, which leaves the
    // starting place to Qt.
    const QString start = QFileInfo(FLastDir).isDir() ? FLastDir : QString();
    const QString name =
        QFileDialog::getOpenFileName(this, QStringLiteral("Import Symbols"), start,
                                     QStringLiteral("CSV File (*.csv);;Jupiter Database (*.mdb)"), &selected);
    if (name.isEmpty())
        return;
    // The filter chosen in the dialog picks the reader, not the suffix of the file.
    if (selected.startsWith(QLatin1String("Jupiter")))
        ImportJupiterDatabase(name);
    else
        ImportCSVFile(name);
}

bool TfSymbolsEditor::ImportCSVFile(const QString &AFileName)
{
    if (!FSymbols)
        return false;
    TqmSymbols read;
    if (!read.OpenCSV(AFileName))
        return false;
    FSymbols->Assign(&read);
    SymbolsToGrid();
    UpdateMoveActions();
    // Set after success, so a failed import doesn't change the folder in which the next file
    // dialog starts.
    FLastDir = QFileInfo(AFileName).absolutePath();
    return true;
}

void TfSymbolsEditor::ImportUserFile(int AIndex)
{
    // The index was fixed when the menu was built, so it is checked against the file list as it is
    // now.
    if (AIndex < 0 || AIndex >= FUserFiles.size() || !FSymbols)
        return;
    TqmSymbols read;
    if (!read.OpenCSV(FUserFiles[AIndex]))
        return;
    FSymbols->Assign(&read);
    SymbolsToGrid();
    UpdateMoveActions();
}

void TfSymbolsEditor::ImportSource()
{
    if (!FSymbols)
        return;
    if (!FSymbolsSource || FSymbolsSource->Count() == 0) {
        message(QStringLiteral("No symbols were found, try refreshing your dataset."),
                static_cast<int>(TMsgDlgType::mtInformation));
        return;
    }
    // A source symbol counts as known when its code is in the list with the same value; a code
    // found with a different value is appended as a further entry. Symbols already in the list
    // aren't changed.
    for (int i = 0; i < FSymbolsSource->Count(); ++i) {
        const TqmSymbol *s = FSymbolsSource->Items(i);
        // A code the list lacks is appended, whatever its value (0 included).
        const bool known = FSymbols->GetSymbol(s->Code()) != nullptr && FSymbols->GetValue(s->Code()) == s->Value();
        if (!known)
            FSymbols->AddNew(s->Value(), s->Code(), s->Text(), s->Color());
    }
    SymbolsToGrid();
    UpdateMoveActions();
}

void TfSymbolsEditor::ImportPredefined(const QString &AName)
{
    if (!FSymbols)
        return;
    FSymbols->InitPredefined(AName);
    SymbolsToGrid();
    UpdateMoveActions();
}

// Runs AProgram on the file to get the table RCKSYMCO as CSV, then turns the rows into symbols in
// SORTNO order, with colours multiplied by AColorFactor. It blocks the calling thread until the
// program ends or a time limit passes. On failure AError holds the reason and ASymbols may be
// partly filled, so callers need to pass a temporary list and use it after a true result.
bool ReadJupiterSymbols(const QString &AFileName, double AColorFactor, TqmSymbols &ASymbols, QString &AError,
                        const QString &AProgram)
{
    QProcess process;
    process.start(AProgram, {AFileName, QStringLiteral("RCKSYMCO")});
    if (!process.waitForStarted(10000)) {
        AError = QStringLiteral("Cannot start %1: %2").arg(AProgram, process.errorString());
        return false;
    }
    // Closes the program's standard input, so a read from it ends at once instead of waiting.
    process.closeWriteChannel();
    // waitForFinished() also collects the output while it waits, so a large table can't stall the
    // program on a full pipe. The limit is 120 seconds.
    if (!process.waitForFinished(120000)) {
        process.kill();
        // Gives the killed process up to 2 seconds to end before the QProcess object is destroyed.
        process.waitForFinished(2000);
        AError = QStringLiteral("%1 did not finish reading '%2'").arg(AProgram, AFileName);
        return false;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        // The program's own error text is preferred; the general message is used when it printed
        // none.
        const QString err = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        AError = err.isEmpty() ? QStringLiteral("Cannot read the table RCKSYMCO of '%1'").arg(AFileName) : err;
        return false;
    }
    const QList<QStringList> rows = parseCsv(QString::fromUtf8(process.readAllStandardOutput()));
    if (rows.isEmpty()) {
        AError = QStringLiteral("Cannot read the table RCKSYMCO of '%1'").arg(AFileName);
        return false;
    }
    // Columns are found by name, ignoring case and outer blanks, so their order in the table
    // doesn't matter. The six looked up below must be present.
    QStringList header = rows.first();
    for (QString &h : header)
        h = h.trimmed().toUpper();
    const int iSort = header.indexOf(QStringLiteral("SORTNO"));
    const int iCode = header.indexOf(QStringLiteral("CODE"));
    const int iText = header.indexOf(QStringLiteral("LONGTEXT"));
    const int iRed = header.indexOf(QStringLiteral("RED"));
    const int iGreen = header.indexOf(QStringLiteral("GREEN"));
    const int iBlue = header.indexOf(QStringLiteral("BLUE"));
    for (const auto &[index, name] : {std::pair{iSort, "SORTNO"},
                                      {iCode, "CODE"},
                                      {iText, "LONGTEXT"},
                                      {iRed, "RED"},
                                      {iGreen, "GREEN"},
                                      {iBlue, "BLUE"}}) {
        if (index < 0) {
            AError =
                QStringLiteral("Item not found in the collection corresponding to the requested name or ordinal: %1")
                    .arg(QLatin1String(name));
            return false;
        }
    }
    struct TRecord
    {
        double SortNo;
        QStringList Fields;
    };
    std::vector<TRecord> records;
    auto number = [](const QString &text, double &value) {
        bool ok = false;
        value = text.trimmed().toDouble(&ok);
        return ok;
    };
    for (qsizetype r = 1; r < rows.size(); ++r) {
        const QStringList &row = rows[r];
        double sortNo = 0.0;
        // Infinity sorts behind the finite numbers, so such a row is met after the good ones, and
        // isfinite() below then fails the import.
        if (row.size() <= iSort || !number(row[iSort], sortNo))
            sortNo = std::numeric_limits<double>::infinity(); // null SORTNO: reported below
        records.push_back({sortNo, row});
    }
    // The sort is stable, so rows with an equal SORTNO keep the order they have in the table.
    std::stable_sort(records.begin(), records.end(),
                     [](const TRecord &a, const TRecord &b) { return a.SortNo < b.SortNo; });

    ASymbols.Clear();
    // The list starts with this entry of value 0 and no code, ahead of the rows from the table.
    ASymbols.AddNew(0, QString(), QStringLiteral("Ukendt"), clWhite);
    for (const TRecord &rec : records) {
        // A row shorter than the header reads as empty in the missing fields: a missing text is
        // accepted, a missing colour number fails the import.
        auto field = [&](int i) { return i < rec.Fields.size() ? rec.Fields[i] : QString(); };
        double red = 0, green = 0, blue = 0;
        if (!std::isfinite(rec.SortNo) || !number(field(iRed), red) || !number(field(iGreen), green)
            || !number(field(iBlue), blue)) {
            AError = QStringLiteral("Invalid variant type conversion (SORTNO %1)").arg(field(iSort));
            return false;
        }
        const double value = RoundHalfEven(rec.SortNo);
        // Tested while the value is still a double, since casting a number outside the int range
        // is undefined.
        if (value < INT_MIN || value > INT_MAX) {
            AError = QStringLiteral("Invalid variant type conversion (SORTNO %1)").arg(field(iSort));
            return false;
        }
        // Scales one colour number to a byte: 100 x 2.55 gives 255. The mask keeps the low 8 bits,
        // so a larger product wraps round: 120 x 2.55 = 306 becomes 50.
        auto component = [&](double c) {
            return static_cast<int>(static_cast<long long>(RoundHalfEven(c * AColorFactor)) & 0xFF);
        };
        ASymbols.AddNew(static_cast<std::int32_t>(value), field(iCode), field(iText),
                        kv::rgbColor(component(red), component(green), component(blue)));
    }
    return true;
}

bool TfSymbolsEditor::ImportJupiterDatabase(const QString &AFileName)
{
    if (!FSymbols)
        return false;
    double factor = 2.55;
    bool ok = false;
    // FAskFactor, when set, takes the place of the factor dialog. Either one can cancel the import
    // before the file is read.
    if (FAskFactor) {
        ok = FAskFactor(factor);
    } else {
        TfSymbolsJupiterEditor dlg(this);
        dlg.SetColorFactor(factor);
        ok = dlg.exec() == QDialog::Accepted;
        factor = dlg.ColorFactor();
    }
    if (!ok)
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    TqmSymbols read;
    const bool good = ReadJupiterSymbols(AFileName, factor, read, error, FMdbExport);
    // Put back before the error message, so that the message box doesn't appear under a wait
    // cursor.
    QApplication::restoreOverrideCursor();
    if (!good) {
        // The list stays as it was: a half-read table would leave list and
        // grid out of step.
        message(error, static_cast<int>(TMsgDlgType::mtError));
        return false;
    }
    FSymbols->Assign(&read);
    SymbolsToGrid();
    UpdateMoveActions();
    FLastDir = QFileInfo(AFileName).absolutePath();
    return true;
}

// ---------------------------------------------------------------- exports

bool TfSymbolsEditor::askText(const QString &caption, const QString &prompt, QString &value)
{
    // FAskText, when set, replaces the input dialog. value goes in as the suggested text and comes
    // out as the answer; false means cancelled.
    if (FAskText)
        return FAskText(caption, prompt, value);
    bool ok = false;
    value = QInputDialog::getText(this, caption, prompt, QLineEdit::Normal, value, &ok);
    return ok;
}

void TfSymbolsEditor::ExportFileDialog()
{
    // Checked before the file dialog, so the user doesn't pick a name for a table that would then
    // be refused.
    if (!ValidateGrid())
        return;
    QString name = QFileDialog::getSaveFileName(this, QStringLiteral("Export Symbols"), FLastDir,
                                                QStringLiteral("CSV File (*.csv)"));
    if (name.isEmpty())
        return;
    // The name list becomes list.csv, but a suffix typed by the user is kept: list.txt stays
    // list.txt.
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".csv");
    ExportCSVFile(name);
}

bool TfSymbolsEditor::ExportCSVFile(const QString &AFileName)
{
    if (!FSymbols || !ValidateGrid())
        return false;
    // SaveCSV() reports failure by throwing ESymbolsFileError, which becomes a message and a false
    // result here. Other exceptions pass through to the caller.
    try {
        FSymbols->SaveCSV(AFileName);
    } catch (const ESymbolsFileError &e) {
        message(QString::fromStdString(e.what()), static_cast<int>(TMsgDlgType::mtError));
        return false;
    }
    message(QStringLiteral("Export complete"), static_cast<int>(TMsgDlgType::mtInformation));
    return true;
}

bool TfSymbolsEditor::ExportUserDefined(bool AAsDefault)
{
    if (!FSymbols || !ValidateGrid())
        return false;
    const QString dir = UserSymbolDir();
    if (dir.isEmpty()) {
        message(kNoFolder, static_cast<int>(TMsgDlgType::mtInformation));
        return false;
    }
    const QString caption =
        AAsDefault ? QStringLiteral("Save to User Defined as default") : QStringLiteral("Save to User Defined");
    QString answer;
    // An empty answer brings the question up again; cancelling is the way out.
    do {
        answer.clear();
        if (!askText(caption, QStringLiteral("Please enter filename for lithology"), answer))
            return false;
    } while (answer.isEmpty());
    const QString fileName = answer + QStringLiteral(".csv");
    try {
        FSymbols->SaveCSV(QDir(dir).filePath(fileName));
    } catch (const ESymbolsFileError &e) {
        message(QString::fromStdString(e.what()), static_cast<int>(TMsgDlgType::mtError));
        return false;
    }
    if (AAsDefault) {
        // Written after the save succeeded, so the default doesn't name a file that couldn't be
        // written. The bare file name is stored, without the folder.
        FRegistry->SetValue(kSymbolsEditorGeneralSettings, QStringLiteral("UserSymbolDefault"), fileName);
        message(QStringLiteral("File saved in user defined as default"), static_cast<int>(TMsgDlgType::mtInformation));
    } else {
        message(QStringLiteral("File saved in user defined"), static_cast<int>(TMsgDlgType::mtInformation));
    }
    return true;
}

void ShowStandAloneSymbolsEditor(TqmRegistry *ARegistry, const QString &AKeyName, const QString &AValueName)
{
    // Declared before the editor and so destroyed after it, because the editor works on this list
    // through a pointer.
    TqmSymbols symbols;
    TfSymbolsEditor editor;
    // Without a registry the dialogs start in the current folder, and the last folder used isn't
    // kept after closing.
    editor.SetLastDir(ARegistry ? ARegistry->GetValue(AKeyName, AValueName, QDir::currentPath()) : QDir::currentPath());
    editor.SetStandAlone(true);
    editor.SetSymbols(&symbols);
    editor.exec();
    if (ARegistry)
        ARegistry->SetValue(AKeyName, AValueName, editor.LastDir());
}

// ================================================================ TfSymbolsJupiterEditor

TfSymbolsJupiterEditor::TfSymbolsJupiterEditor(QWidget *AOwner) : QDialog(AOwner)
{
    SetHelpContext(this, 5010);
    setObjectName(QStringLiteral("fSymbolsJupiterEditor"));
    setWindowTitle(QStringLiteral("Jupiter Color Factor"));
    lNote = new QLabel(
        QStringLiteral(
            "NOTE: When importing color values from Jupiter databases the RED, GREEN and BLUE values must "
            "be normalized to 255. To achieve this the values may need to be multiplied with a constant "
            "factor. An example: if the max values in the RCKSYMCO table is 100 then set the factor to 2.55"),
        this);
    lNote->setWordWrap(true);
    eFactor = new QDoubleSpinBox(this);
    eFactor->setObjectName(QStringLiteral("eFactor"));
    // Comes before range and value, because the spin box rounds both to its number of decimals.
    eFactor->setDecimals(4);
    // The upper end is the factor for tables that run to 100. The spin box pulls larger values
    // back to it, so SetColorFactor(3) gives 2.55.
    eFactor->setRange(-1e9, 2.55);
    eFactor->setValue(2.55);
    bOK = new QPushButton(QStringLiteral("&OK"), this);
    bOK->setDefault(true);
    bCancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Factor:"), eFactor);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(bOK);
    buttons->addWidget(bCancel);
    auto *main = new QVBoxLayout(this);
    main->addWidget(lNote);
    main->addLayout(form);
    main->addLayout(buttons);
    connect(bOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
    setFixedWidth(380);
}

double TfSymbolsJupiterEditor::ColorFactor() const
{
    return eFactor->value();
}

void TfSymbolsJupiterEditor::SetColorFactor(double AValue)
{
    eFactor->setValue(AValue);
}

// ================================================================ TfSymbolEditor

TfSymbolEditor::TfSymbolEditor(QWidget *AOwner)
    : QDialog(AOwner), FRegistry(std::make_unique<TqmRegistry>(kSymbolsEditorSharedRoot))
{
    SetHelpContext(this, 5014);
    setObjectName(QStringLiteral("fSymbolEditor"));
    setWindowTitle(QStringLiteral("Symbol Properties"));
    eValue = new QSpinBox(this);
    eValue->setObjectName(QStringLiteral("eValue"));
    eValue->setRange(0, INT_MAX);
    eCode = new QLineEdit(this);
    eCode->setObjectName(QStringLiteral("eCode"));
    lOptional = new QLabel(QStringLiteral("(optional)"), this);
    eText = new QLineEdit(this);
    eText->setObjectName(QStringLiteral("eText"));
    bColor = new QPushButton(QStringLiteral("Color"), this);
    shColor = new QLabel(this);
    shColor->setFixedSize(40, 20);
    // Makes the label fill itself with the Window colour of its palette, which is where
    // SetSwatchColor() puts the colour.
    shColor->setAutoFillBackground(true);
    // QLabel has no clicked signal, so eventFilter() turns a mouse press on the swatch into
    // bColorClick().
    shColor->installEventFilter(this);
    bOK = new QPushButton(QStringLiteral("OK"), this);
    bOK->setDefault(true);
    bClose = new QPushButton(QStringLiteral("Close"), this);
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Value:"), this), 0, 0);
    grid->addWidget(eValue, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Code:"), this), 1, 0);
    grid->addWidget(eCode, 1, 1);
    grid->addWidget(lOptional, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Text:"), this), 2, 0);
    grid->addWidget(eText, 2, 1, 1, 2);
    grid->addWidget(bColor, 3, 0);
    grid->addWidget(shColor, 3, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(bOK);
    buttons->addWidget(bClose);
    auto *main = new QVBoxLayout(this);
    main->addLayout(grid);
    main->addLayout(buttons);
    connect(bColor, &QPushButton::clicked, this, [this] { bColorClick(); });
    connect(bOK, &QPushButton::clicked, this, [this] { bOKClick(); });
    connect(bClose, &QPushButton::clicked, this, [this] { bCloseClick(); });
    SetSwatchColor(clWhite);
    setFixedSize(sizeHint());
    FRegistry->GetValue(QLatin1Char('\\') + symbolsEditorProgramBaseName() + TqmRegistry::GetFormKeyName(this), this);
}

TfSymbolEditor::~TfSymbolEditor()
{
    FRegistry->SetValue(QLatin1Char('\\') + symbolsEditorProgramBaseName() + TqmRegistry::GetFormKeyName(this), this);
}

// Changes FColor and the swatch together; bOKClick() stores FColor, so the two must not drift
// apart.
void TfSymbolEditor::SetSwatchColor(TColor AValue)
{
    FColor = AValue;
    QPalette p = shColor->palette();
    p.setColor(QPalette::Window, kv::toQColor(AValue));
    shColor->setPalette(p);
}

// Fills the fields at each showing, so a dialog used again starts from the symbol's present values
// and not from abandoned input.
void TfSymbolEditor::showEvent(QShowEvent *AEvent)
{
    QDialog::showEvent(AEvent);
    ShowSymbol();
}

void TfSymbolEditor::ShowSymbol()
{
    if (!FSymbol)
        return;
    // The range of eValue starts at 0, so a negative value is shown as 0, and OK then stores that
    // 0.
    eValue->setValue(std::max(0, FSymbol->Value()));
    eCode->setText(FSymbol->Code());
    eText->setText(FSymbol->Text());
    SetSwatchColor(FSymbol->Color());
    if (!lOptional->isHidden())
        eText->setFocus();
}

bool TfSymbolEditor::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AWatched == shColor && AEvent->type() == QEvent::MouseButtonPress) {
        bColorClick();
        // Returning true ends the handling of the press here; other events go on to the base
        // class.
        return true;
    }
    return QDialog::eventFilter(AWatched, AEvent);
}

void TfSymbolEditor::bColorClick()
{
    const QColor c = QColorDialog::getColor(kv::toQColor(FColor), this);
    if (c.isValid())
        SetSwatchColor(kv::fromQColor(c));
}

void TfSymbolEditor::bOKClick()
{
    // The symbol changes on OK and not while typing. Without a symbol the dialog still closes as
    // accepted.
    if (FSymbol) {
        FSymbol->SetValue(eValue->value());
        FSymbol->SetCode(eCode->text());
        FSymbol->SetText(eText->text());
        FSymbol->SetColor(FColor);
    }
    done(QDialog::Accepted);
}

void TfSymbolEditor::bCloseClick()
{
    done(QDialog::Rejected);
}

// ================================================================ TqmSymbolsCombo

TqmSymbolsCombo::TqmSymbolsCombo(QWidget *AOwner) : QComboBox(AOwner), FSymbols(std::make_unique<TqmSymbols>())
{
    setMaxVisibleItems(20);
    // Used for the rows of the open list; the closed box is painted by QComboBox from the item's
    // icon and text.
    setItemDelegate(new TSymbolsComboDelegate(this));
}

TqmSymbolsCombo::~TqmSymbolsCombo() = default;

void TqmSymbolsCombo::SetSymbols(const TqmSymbols *AValue)
{
    clear();
    if (!AValue) {
        FSymbols->Clear();
        return;
    }
    // The combo works on a copy, so later changes to the caller's list need another SetSymbols()
    // to show. The copy is filled before addItem(), which can already change the current index and
    // so lead a handler to Symbol().
    FSymbols->Assign(AValue);
    const TqmSymbolFieldTypes all{TqmSymbolFieldType::sftValue, TqmSymbolFieldType::sftCode,
                                  TqmSymbolFieldType::sftText};
    // Item i has to belong to symbol i, because Symbol(), SelectSymbol() and the delegate look
    // symbols up by row.
    for (int i = 0; i < FSymbols->Count(); ++i) {
        const TqmSymbol *s = FSymbols->Items(i);
        QPixmap swatch(18, 12);
        swatch.fill(kv::toQColor(s->Color()));
        addItem(QIcon(swatch), s->GetLegendText(all));
    }
    if (count() > 0)
        setCurrentIndex(0);
}

// The pointer leads into the combo's copy, not the caller's list, and should not be kept past the
// next SetSymbols().
TqmSymbol *TqmSymbolsCombo::Symbol() const
{
    const int i = currentIndex();
    return i >= 0 && i < FSymbols->Count() ? FSymbols->Items(i) : nullptr;
}

void TqmSymbolsCombo::SelectSymbol(int AValue)
{
    // Starting from -1 leaves nothing selected when no symbol has the value. If several have it,
    // the first one is taken.
    setCurrentIndex(-1);
    for (int i = 0; i < FSymbols->Count() && i < count(); ++i)
        if (FSymbols->Items(i)->Value() == AValue) {
            setCurrentIndex(i);
            return;
        }
}

void TqmSymbolsCombo::SetItemIndex(int AItemIndex)
{
    // An index out of range ends with no selection. Going through -1 also makes
    // currentIndexChanged fire when the current row is chosen again.
    setCurrentIndex(-1);
    if (AItemIndex >= 0 && AItemIndex < count())
        setCurrentIndex(AItemIndex);
}
