/*
 * Converts one grid to another value type and exports it to a new file. The chosen radio button is
 * an index into parallel tables of types, byte sizes and names, and RefreshControls works out from
 * it which controls apply. Going from floating point to byte or word, values are either rounded or
 * mapped through the intervals in FIntervals. The table on screen is an editable picture of that
 * list: FillTable writes it, ReadTable reads it back, and steps that change or use the list must
 * read first. The path written is left in FileName for the caller.
 */
#include "ekKalvoraToolBoxGridExportType.h"
#include "qmHelp.h"

#include "ekToolboxToolDialogs.h"
#include "kvFormatSettings.h"
#include "kvKalvoraGlobal.h"
#include "kvLog.h"
#include "kvUserQuestion.h"
#include "kvWaitCursor.h"
#include "qmGrid.h"
#include "qmRegistry.h"
#include "qmSymbolDialog.h"
#include "qmSymbols.h"
#include "qmSymbolsEditor.h"
#include "qmTypes.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <array>
#include <cmath>

namespace {

// The position here is also the radio button id and the index into the two tables below. The
// discrete types must stay at 2 and above, since RefreshControls tests for them with chosen >= 2.
const TGridValueType kExportTypes[] = {TGridValueType::gvtSingle, TGridValueType::gvtDouble, TGridValueType::gvtByte,
                                       TGridValueType::gvtWord};
const int kExportTypeBytes[] = {4, 8, 1, 2};
const char *const kExportTypeNames[] = {"single", "double", "byte", "word"};

int exportTypeIndex(TGridValueType AType)
{
    for (int i = 0; i < 4; ++i)
        if (kExportTypes[i] == AType)
            return i;
    return 0;
}

bool exportTypeReadNumber(const QTableWidgetItem *AItem, double &AValue)
{
    if (!AItem)
        return false;
    // "From" and "To" are typed in the program's number format, as they are shown.
    return TryStrToFloat(AItem->text(), AValue, ProgramFormatSettings().DecimalSeparator);
}

// The "Symbol Value" cells: the legend text of the cell's symbol, underlined,
// blue while the table is enabled and black otherwise; a value the list has no
// symbol for is shown as the number.
class TExportTypeSymbolCellDelegate : public QStyledItemDelegate
{
public:
    // Holds plain pointers to both without owning them. The symbol set has to stay the same object
    // for as long as the table paints, so the dialog's FSymbols must not be given a new one.
    TExportTypeSymbolCellDelegate(const TqmSymbols *ASymbols, QTableWidget *ATable)
        : QStyledItemDelegate(ATable), FSymbols(ASymbols), FTable(ATable)
    {
    }

    void paint(QPainter *APainter, const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const override
    {
        bool ok = false;
        // The cell holds the bare number as text; anything that is not a whole number, such as an
        // empty cell, is left to the standard painting below.
        const int value = AIndex.data(Qt::DisplayRole).toString().trimmed().toInt(&ok);
        const TqmSymbol *s = ok ? FSymbols->GetSymbol(value) : nullptr;
        if (!s) {
            QStyledItemDelegate::paint(APainter, AOption, AIndex);
            return;
        }
        const TqmSymbolFieldTypes all{TqmSymbolFieldType::sftValue, TqmSymbolFieldType::sftCode,
                                      TqmSymbolFieldType::sftText};
        QStyleOptionViewItem background = AOption;
        initStyleOption(&background, AIndex);
        background.text.clear();
        QStyledItemDelegate::paint(APainter, background, QModelIndex());
        APainter->save();
        QFont f = AOption.font;
        f.setUnderline(true);
        APainter->setFont(f);
        APainter->setPen(FTable->isEnabled() ? QColor(Qt::blue) : QColor(Qt::black));
        const QRect r = AOption.rect.adjusted(2, 2, 0, 0);
        APainter->setClipRect(AOption.rect);
        APainter->drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, s->GetLegendText(all));
        APainter->restore();
    }

private:
    const TqmSymbols *FSymbols;
    const QTableWidget *FTable;
};

} // namespace

TfKalvoraToolBoxGridExportType::TfKalvoraToolBoxGridExportType(QWidget *AParent)
    : QDialog(AParent), FIntervals(std::make_unique<TqmIntervals>()), FSymbols(std::make_unique<TqmSymbols>())
{
    FSymbols->InitPredefined(QStringLiteral("Jupiter Extended"));
    setObjectName(QStringLiteral("fKalvoraToolBoxGridExportType"));
    setWindowTitle(QStringLiteral("Convert Grid Value Type"));
    SetHelpContext(this, 10315);
    gbNewFormat = new QGroupBox(QStringLiteral("Select New Format"));
    gbNewFormat->setObjectName(QStringLiteral("gbNewFormat"));
    auto *fl = new QVBoxLayout(gbNewFormat);
    FTypes = new QButtonGroup(this);
    const char *types[] = {"Single Floating Point (4 bytes, 7-8 significant digits)",
                           "Double Floating Point (8 bytes, 15-16 significant digits)",
                           "Byte Discrete Value (1 byte, range: 0 to 254)",
                           "Word Discrete Value (2 bytes, range: 0 to 65534)"};
    for (int i = 0; i < 4; ++i) {
        auto *rb = new QRadioButton(QString::fromLatin1(types[i]));
        rb->setObjectName(QStringLiteral("rbType%1").arg(i));
        FTypes->addButton(rb, i);
        fl->addWidget(rb);
    }
    lFileSize3D = new QLabel(QStringLiteral("Memory Size:"));
    lFileSize3D->setObjectName(QStringLiteral("lFileSize3D"));
    fl->addWidget(lFileSize3D);
    gbFloatToDiscrete = new QGroupBox(QStringLiteral("Floating Point -> Discrete Grid"));
    gbFloatToDiscrete->setObjectName(QStringLiteral("gbFloatToDiscrete"));
    auto *dl = new QVBoxLayout(gbFloatToDiscrete);
    rbRound = new QRadioButton(QStringLiteral("Simple Round -> Nearest Discrete Number"));
    rbRound->setObjectName(QStringLiteral("rbRound"));
    rbIntervals = new QRadioButton(QStringLiteral("Floating Point Value Interval -> Discrete Symbol Value"));
    rbIntervals->setObjectName(QStringLiteral("rbIntervals"));
    rbRound->setChecked(true);
    Grid = new QTableWidget(0, 3);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setHorizontalHeaderLabels({QStringLiteral("From"), QStringLiteral("To"), QStringLiteral("Symbol Value")});
    Grid->verticalHeader()->hide();
    // The table does not take over a delegate that is set on it; this one is deleted as a child of
    // the table, which its constructor makes its parent.
    Grid->setItemDelegateForColumn(2, new TExportTypeSymbolCellDelegate(FSymbols.get(), Grid));
    bAdd = new QPushButton(QStringLiteral("Add"));
    bAdd->setObjectName(QStringLiteral("bAdd"));
    bInsert = new QPushButton(QStringLiteral("Insert"));
    bInsert->setObjectName(QStringLiteral("bInsert"));
    bDelete = new QPushButton(QStringLiteral("Delete"));
    bDelete->setObjectName(QStringLiteral("bDelete"));
    bSymbols = new QPushButton(QStringLiteral("Symbols..."));
    bSymbols->setObjectName(QStringLiteral("bSymbols"));
    auto *tableButtons = new QHBoxLayout;
    tableButtons->addWidget(bAdd);
    tableButtons->addWidget(bInsert);
    tableButtons->addWidget(bDelete);
    tableButtons->addWidget(bSymbols);
    tableButtons->addStretch();
    dl->addWidget(rbRound);
    dl->addWidget(rbIntervals);
    dl->addWidget(Grid);
    dl->addLayout(tableButtons);
    bExport = new QPushButton(QStringLiteral("Export..."));
    bExport->setObjectName(QStringLiteral("bExport"));
    bClose = new QPushButton(QStringLiteral("Close"));
    bClose->setObjectName(QStringLiteral("bClose"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bExport);
    buttons->addWidget(bClose);
    auto *top = new QVBoxLayout(this);
    top->addWidget(gbNewFormat);
    top->addWidget(gbFloatToDiscrete);
    top->addLayout(buttons);
    // idClicked comes only from the user's clicks, not from setChecked, so showEvent calls
    // RefreshControls itself after choosing a button.
    connect(FTypes, &QButtonGroup::idClicked, this, [this](int) { RefreshControls(); });
    // One connection is enough for the pair: the two buttons exclude each other, so changing from
    // one to the other toggles rbRound either way.
    connect(rbRound, &QRadioButton::toggled, this, [this] { RefreshControls(); });
    // Shared by the three buttons. It reads the table first, so numbers typed but not yet stored
    // survive, then changes a copy of the list, rebuilds FIntervals from it and redraws the table.
    // On a format error the list and the typed text stay as they are.
    auto edit = [this](int AWhere) {
        // AWhere: -1 append, 0 insert before the selected row, 1 delete the selected row.
        if (!ReadTable()) {
            ToolboxInform(QStringLiteral("Numeric format error in intervals grid"));
            return;
        }
        const int row = Grid->currentRow();
        std::vector<std::array<double, 3>> list;
        for (int i = 0; i < FIntervals->Count(); ++i)
            list.push_back({(*FIntervals)[i]->Value1(), (*FIntervals)[i]->Value2(), double((*FIntervals)[i]->Int())});
        // Insert with no usable row falls back to appending, while delete then does nothing. With
        // 0-10 and 10-100 in the list and row 1 current, insert gives 0-10, 0-0, 10-100, and
        // delete leaves 0-10.
        if (AWhere < 0 || (AWhere == 0 && (row < 0 || row >= static_cast<int>(list.size()))))
            list.push_back({0, 0, 0});
        else if (AWhere == 0)
            list.insert(list.begin() + row, {0, 0, 0});
        else if (row >= 0 && row < static_cast<int>(list.size()))
            list.erase(list.begin() + row);
        FIntervals->Clear();
        for (const auto &e : list)
            FIntervals->AddNew(e[0], e[1], static_cast<int>(e[2]));
        FillTable();
    };
    connect(bAdd, &QPushButton::clicked, this, [edit] { edit(-1); });
    connect(bInsert, &QPushButton::clicked, this, [edit] { edit(0); });
    connect(bDelete, &QPushButton::clicked, this, [edit] { edit(1); });
    connect(bSymbols, &QPushButton::clicked, this, &TfKalvoraToolBoxGridExportType::SymbolsClick);
    connect(Grid, &QTableWidget::cellPressed, this, &TfKalvoraToolBoxGridExportType::SymbolCellPressed);
    connect(bExport, &QPushButton::clicked, this, &TfKalvoraToolBoxGridExportType::bExportClick);
    connect(bClose, &QPushButton::clicked, this, &QDialog::reject);
    int n = 0;
    if (TqmRegistry *reg = ProgramRegistry()) {
        reg->GetValue(TqmRegistry::GetFormKeyName(this), this);
        n = reg->GetValue(this, QStringLiteral("NIntervals"), 0);
        for (int i = 0; i < n; ++i)
            FIntervals->AddNew(reg->GetValue(this, QStringLiteral("IntVal1_%1").arg(i), 0.0),
                               reg->GetValue(this, QStringLiteral("IntVal2_%1").arg(i), 0.0),
                               reg->GetValue(this, QStringLiteral("IntInt_%1").arg(i), 0));
    }
    // Without a registry or a stored count, and also after an empty list was saved, the list
    // starts with two intervals: 0 to 10 gives 0, and 10 to 100 gives 1.
    if (n <= 0) {
        FIntervals->Clear();
        FIntervals->AddNew(0, 10, 0);
        FIntervals->AddNew(10, 100, 1);
    }
}

TfKalvoraToolBoxGridExportType::~TfKalvoraToolBoxGridExportType()
{
    if (TqmRegistry *reg = ProgramRegistry()) {
        reg->SetValue(TqmRegistry::GetFormKeyName(this), this);
        // The list is saved, not the table, so typed numbers count only once ReadTable has taken
        // them over. Triples left from an earlier, longer list are not read again, as this count
        // limits the reading.
        reg->SetValue(this, QStringLiteral("NIntervals"), FIntervals->Count());
        for (int i = 0; i < FIntervals->Count(); ++i) {
            reg->SetValue(this, QStringLiteral("IntVal1_%1").arg(i), (*FIntervals)[i]->Value1());
            reg->SetValue(this, QStringLiteral("IntVal2_%1").arg(i), (*FIntervals)[i]->Value2());
            reg->SetValue(this, QStringLiteral("IntInt_%1").arg(i), (*FIntervals)[i]->Int());
        }
    }
}

void TfKalvoraToolBoxGridExportType::showEvent(QShowEvent *AEvent)
{
    const TGrid *g = ItemGrid ? ItemGrid->Grid() : nullptr;
    const int current = g ? exportTypeIndex(g->GridValueType()) : 0;
    gbNewFormat->setTitle(
        QStringLiteral("Select New Format (current format is %1)").arg(QString::fromLatin1(kExportTypeNames[current])));
    // The grid's present type is preselected, whatever was chosen before. bExportClick turns that
    // choice down, so the user has to pick another type first.
    FTypes->button(current)->setChecked(true);
    FillTable();
    RefreshControls();
    QDialog::showEvent(AEvent);
}

void TfKalvoraToolBoxGridExportType::FillTable()
{
    const int n = FIntervals->Count();
    // An empty list still shows one blank row; ReadTable knows it and turns it back into an empty
    // list.
    Grid->setRowCount(std::max(n, 1));
    // "Symbol Value" cells are chosen through the symbol dialog, never typed into.
    const auto symbolCell = [](const QString &AText) {
        auto *item = new QTableWidgetItem(AText);
        // The item stays enabled, so pressing the cell still reaches SymbolCellPressed.
        item->setFlags(item->flags() & ~(Qt::ItemIsEditable | Qt::ItemIsSelectable));
        return item;
    };
    if (n == 0) {
        for (int c = 0; c < 2; ++c)
            Grid->setItem(0, c, new QTableWidgetItem(QString()));
        Grid->setItem(0, 2, symbolCell(QString()));
    }
    for (int i = 0; i < n; ++i) {
        const TqmInterval *iv = (*FIntervals)[i];
        Grid->setItem(i, 0, new QTableWidgetItem(FloatToStrFixed(iv->Value1(), 1)));
        Grid->setItem(i, 1, new QTableWidgetItem(FloatToStrFixed(iv->Value2(), 1)));
        // The text is the bare value, because ReadTable parses it and the delegate looks the
        // symbol up by it.
        Grid->setItem(i, 2, symbolCell(QString::number(iv->Int())));
    }
}

void TfKalvoraToolBoxGridExportType::SymbolsClick()
{
    TqmRegistry *reg = ProgramRegistry();
    const QString key = TekKalvoraGlobal::GeneralSettingsKey(), value = QStringLiteral("LastDirSymbols");
    TfSymbolsEditor editor(this);
    editor.SetSymbols(FSymbols.get());
    editor.SetLastDir(reg ? reg->GetValue(key, value, QDir::currentPath()) : QDir::currentPath());
    editor.exec();
    if (reg && !editor.LastDir().isEmpty())
        reg->SetValue(key, value, editor.LastDir());
    // The cells keep their numbers, so the table sees no change; the repaint makes the delegate
    // fetch the legend texts again.
    Grid->viewport()->update();
}

void TfKalvoraToolBoxGridExportType::SymbolCellPressed(int ARow, int AColumn)
{
    if (AColumn != 2 || !Grid->isEnabled())
        return;
    // FillTable at the end rewrites the whole table, so numbers typed in other cells would be lost
    // if not read first. ReadTable also replaces FIntervals, which is why the interval is looked
    // up only afterwards.
    if (!ReadTable()) {
        ToolboxInform(QStringLiteral("Numeric format error in intervals grid"));
        return;
    }
    if (ARow < 0 || ARow >= FIntervals->Count())
        return; // the empty list's one empty row
    TfSymbolDialog dlg(this);
    dlg.Symbols = FSymbols.get();
    dlg.SymbolValue = (*FIntervals)[ARow]->Int();
    if (dlg.exec() != QDialog::Accepted)
        return;
    (*FIntervals)[ARow]->SetInt(dlg.SymbolValue);
    FillTable();
}

bool TfKalvoraToolBoxGridExportType::ReadTable()
{
    // Rows go into a new list, and FIntervals is replaced only when each row has passed, so a bad
    // cell leaves the old list whole. Pointers to intervals taken before a successful call are no
    // longer valid.
    auto fresh = std::make_unique<TqmIntervals>();
    for (int r = 0; r < Grid->rowCount(); ++r) {
        double a = 0, b = 0, v = 0;
        bool emptyRow = true;
        for (int c = 0; c < 3; ++c)
            emptyRow = emptyRow && (!Grid->item(r, c) || Grid->item(r, c)->text().trimmed().isEmpty());
        // A blank row is accepted only when it stands alone; beside other rows it goes through the
        // number check like the rest.
        if (emptyRow && Grid->rowCount() == 1)
            break; // the empty list's one empty row
        // The symbol value must be whole: 3 is taken, 2.5 makes the table invalid.
        if (!exportTypeReadNumber(Grid->item(r, 0), a) || !exportTypeReadNumber(Grid->item(r, 1), b)
            || !exportTypeReadNumber(Grid->item(r, 2), v) || v != std::trunc(v))
            return false;
        fresh->AddNew(a, b, static_cast<int>(v));
    }
    FIntervals = std::move(fresh);
    return true;
}

bool TfKalvoraToolBoxGridExportType::IntervalsInForce() const
{
    // rbIntervals can stay checked while its group is disabled, for example after a change from
    // byte back to double, so the group's state has to be tested too.
    return gbFloatToDiscrete->isEnabled() && rbIntervals->isChecked();
}

void TfKalvoraToolBoxGridExportType::RefreshControls()
{
    const TGrid *g = ItemGrid ? ItemGrid->Grid() : nullptr;
    // checkedId() is -1 while no button is checked, and that counts as single.
    const int chosen = std::max(0, FTypes->checkedId());
    // Bytes per node times nodes, in units of 1024 bytes: 1000000 nodes as word give 2000000 /
    // 1024 = 1953.125, shown as 1953 KB. Working in double keeps a large product from overflowing
    // an integer.
    if (g)
        lFileSize3D->setText(
            QStringLiteral("File size: %1 KB")
                .arg(std::nearbyint(double(kExportTypeBytes[chosen]) * double(g->NumNodes()) / 1024.0), 0, 'f', 0));
    // Rounding and intervals apply only from a floating point source to a discrete target: single
    // to byte enables the group, byte to word or single to double does not.
    const bool floatToDiscrete = g && !g->Discrete() && chosen >= 2;
    gbFloatToDiscrete->setEnabled(floatToDiscrete);
    const bool table = floatToDiscrete && rbIntervals->isChecked();
    for (QWidget *w : {static_cast<QWidget *>(Grid), static_cast<QWidget *>(bAdd), static_cast<QWidget *>(bInsert),
                       static_cast<QWidget *>(bDelete), static_cast<QWidget *>(bSymbols)})
        w->setEnabled(table);
}

void TfKalvoraToolBoxGridExportType::bExportClick()
{
    if (!ItemGrid || !ItemGrid->Grid())
        return;
    const int chosen = std::max(0, FTypes->checkedId());
    if (kExportTypes[chosen] == ItemGrid->Grid()->GridValueType()) {
        ToolboxInform(QStringLiteral("The selected format is identical to the current format"));
        return;
    }
    const bool intervals = IntervalsInForce();
    if (intervals && !ReadTable()) {
        ToolboxInform(QStringLiteral("Numeric format error in intervals grid"));
        return;
    }
    try {
        const kv::TWaitCursor busy;
        // The source is read from its file again and the conversion goes into a new grid, so the
        // values of the grid held by ItemGrid are not changed here.
        const TGrid source(ItemGrid->FileName());
        TGrid result(kExportTypes[chosen]);
        result.InitGrid(source, kExportTypes[chosen]);
        if (intervals)
            result.SetGridValuesCopy(source, false, *FIntervals);
        else
            result.SetGridValuesCopy(source, false);
        // Never over the grid's own file.
        const QStringList blocked{ItemGrid->FileName()};
        const QString written =
            result.ExportDialog3D(QString(), QStringLiteral("The grid can not be written over its own file"), &blocked);
        // Only a file that is really there counts; otherwise FileName keeps its old value.
        if (!written.isEmpty() && QFileInfo::exists(written)) {
            FileName = written;
            ToolboxInform(QStringLiteral("Export complete: ") + written);
        }
    } catch (const kv::EKvError &e) {
        LogCaught(QStringLiteral("TfKalvoraToolBoxGridExportType"), QStringLiteral("bExportClick"));
        AskUser(e.Message(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        // Returning here skips accept(), so after an error the dialog stays open with its settings
        // for another try.
        return;
    }
    accept();
}
