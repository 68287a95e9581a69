/*
 * Implements a text grid on top of QTableWidget with coordinates in (column, row) order, whose
 * leading rows and columns serve as headers inside the ordinary cell area. FFixedCols and
 * FFixedRows mark those headers, and the setters for the counts and for these two numbers end in
 * UpdateFixedCells(), which creates, locks and colours the header cells. Row moves and fills go
 * through Cells() and SetCells(), where a cell without an item reads as empty text. Once
 * SetOnDrawCell() has set a handler, the delegate passes it the cells to paint, and the handler
 * can call the painting routines below.
 */
#include "qmStringGrid.h"

#include "qmWidgetUtils.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// Hands the painting of each cell to the grid's draw-cell handler.
class TDrawCellDelegate : public QStyledItemDelegate
{
public:
    explicit TDrawCellDelegate(TqmStringGrid *AGrid) : QStyledItemDelegate(AGrid), FGrid(AGrid) {}
    void paint(QPainter *APainter, const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const override
    {
        if (!FGrid->OnDrawCell()) {
            QStyledItemDelegate::paint(APainter, AOption, AIndex);
            return;
        }
        // PaintCell() and PaintCellText() can leave the painter with another brush or pen, so its
        // state is put back before the next cell is painted.
        APainter->save();
        FGrid->OnDrawCell()(AIndex.column(), AIndex.row(), AOption.rect, *APainter);
        APainter->restore();
    }

private:
    TqmStringGrid *FGrid;
};

} // namespace

TqmStringGrid::TqmStringGrid(QWidget *AOwner) : QTableWidget(AOwner)
{
    horizontalHeader()->setVisible(false);
    verticalHeader()->setVisible(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setDefaultSectionSize(FDefaultColWidth);
    verticalHeader()->setDefaultSectionSize(FDefaultRowHeight);
    verticalHeader()->setMinimumSectionSize(1);
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setItemDelegate(new TDrawCellDelegate(this));
    QTableWidget::setColumnCount(5);
    QTableWidget::setRowCount(5);
    // With one fixed row and one fixed column in a 5 x 5 grid this creates 5 + 4 = 9 locked header
    // items; the other 16 cells have no item until text is written.
    UpdateFixedCells();
}

TqmStringGrid::~TqmStringGrid() = default;

void TqmStringGrid::SetColCount(int AValue)
{
    const int old = columnCount();
    setColumnCount(std::max(0, AValue));
    // SetDefaultColWidth() changes the stored number but not the header's default size, so new
    // columns get their width here. Going from 5 to 7 columns sizes columns 5 and 6.
    for (int c = old; c < columnCount(); ++c)
        setColumnWidth(c, FDefaultColWidth);
    UpdateFixedCells();
}

void TqmStringGrid::SetRowCount(int AValue)
{
    setRowCount(std::max(0, AValue));
    UpdateFixedCells();
}

void TqmStringGrid::SetFixedCols(int AValue)
{
    FFixedCols = std::max(0, AValue);
    UpdateFixedCells();
}

void TqmStringGrid::SetFixedRows(int AValue)
{
    FFixedRows = std::max(0, AValue);
    UpdateFixedCells();
}

void TqmStringGrid::SetDefaultRowHeight(int AValue)
{
    FDefaultRowHeight = AValue;
    verticalHeader()->setDefaultSectionSize(AValue);
}

// Looks up the item at a position, swapping the order for Qt's (row, column). With ACreate a
// missing item is made and set up as header or data cell by its position; outside the grid the
// result is null.
QTableWidgetItem *TqmStringGrid::Item(int ACol, int ARow, bool ACreate)
{
    QTableWidgetItem *it = item(ARow, ACol);
    if (!it && ACreate && ARow >= 0 && ARow < rowCount() && ACol >= 0 && ACol < columnCount()) {
        it = new QTableWidgetItem();
        if (ARow < FFixedRows || ACol < FFixedCols) {
            it->setFlags(it->flags() & ~Qt::ItemIsEditable);
            it->setBackground(palette().button());
        }
        setItem(ARow, ACol, it);
    }
    return it;
}

// Brings flags and background in line with the fixed counts. It works both ways: when a count
// shrinks, a former header cell becomes editable again and loses its colour.
void TqmStringGrid::UpdateFixedCells()
{
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c) {
            QTableWidgetItem *it = item(r, c);
            const bool fixed = r < FFixedRows || c < FFixedCols;
            if (!it) {
                // Data cells without an item stay that way, which keeps a large empty grid light.
                if (!fixed)
                    continue;
                it = Item(c, r, true);
            }
            if (fixed) {
                it->setFlags(it->flags() & ~Qt::ItemIsEditable);
                it->setBackground(palette().button());
            } else {
                it->setFlags(it->flags() | Qt::ItemIsEditable);
                it->setBackground(QBrush());
            }
        }
}

QString TqmStringGrid::Cells(int ACol, int ARow) const
{
    const QTableWidgetItem *it = item(ARow, ACol);
    return it ? it->text() : QString();
}

void TqmStringGrid::SetCells(int ACol, int ARow, const QString &AText)
{
    if (QTableWidgetItem *it = Item(ACol, ARow, true))
        it->setText(AText);
}

void TqmStringGrid::SetRow(int ARow)
{
    // Columns left of FFixedCols are headers, so the current cell lands in the first data column
    // at the least; this also covers -1 for no current column.
    setCurrentCell(ARow, std::max(FFixedCols, std::max(0, currentColumn())));
}

int TqmStringGrid::ColWidths(int ACol) const
{
    return isColumnHidden(ACol) ? 0 : columnWidth(ACol);
}

void TqmStringGrid::SetColWidths(int ACol, int AWidth)
{
    if (AWidth < 0) {
        setColumnHidden(ACol, true);
        return;
    }
    setColumnHidden(ACol, false);
    setColumnWidth(ACol, AWidth);
}

void TqmStringGrid::SetOnDrawCell(TDrawCellEvent AValue)
{
    FOnDrawCell = std::move(AValue);
    viewport()->update();
}

QColor TqmStringGrid::Color() const
{
    return palette().color(QPalette::Base);
}

QColor TqmStringGrid::FontColor() const
{
    return palette().color(QPalette::Text);
}

// ---- painting ----

namespace {
void DrawCellTextAt(QPainter &ACanvas, const QRect &ARect, int AX, int AY, const QString &AText)
{
    ACanvas.save();
    ACanvas.setClipRect(ARect);
    const QFontMetrics fm(ACanvas.font());
    // drawText() takes the baseline, so the ascent is added to the top: AY = 22 with an ascent of
    // 12 draws at y = 34.
    ACanvas.drawText(QPoint(AX, AY + fm.ascent()), AText);
    ACanvas.restore();
}
} // namespace

void TqmStringGrid::PaintCell(QPainter &ACanvas, int ACol, int ARow, const QRect &ARect, const QColor &ACellColor)
{
    ACanvas.fillRect(ARect, ACellColor);
    DrawCellTextAt(ACanvas, ARect, ARect.left() + 2, ARect.top() + 2, Cells(ACol, ARow));
    // This version leaves the brush at the grid's background colour; the overload with a font
    // colour puts brush and pen back as they were.
    ACanvas.setBrush(Color());
}

void TqmStringGrid::PaintCell(QPainter &ACanvas, int ACol, int ARow, const QRect &ARect, const QColor &ACellColor,
                              const QColor &AFontColor)
{
    const QBrush brush = ACanvas.brush();
    const QPen pen = ACanvas.pen();
    ACanvas.fillRect(ARect, ACellColor);
    ACanvas.setPen(AFontColor);
    DrawCellTextAt(ACanvas, ARect, ARect.left() + 2, ARect.top() + 2, Cells(ACol, ARow));
    ACanvas.setBrush(brush);
    ACanvas.setPen(pen);
}

void TqmStringGrid::PaintCellText(QPainter &ACanvas, int ACol, int ARow, const QRect &ARect, const QColor &AColor)
{
    ACanvas.setPen(AColor);
    DrawCellTextAt(ACanvas, ARect, ARect.left() + 2, ARect.top() + 2, Cells(ACol, ARow));
    ACanvas.setPen(FontColor());
}

void TqmStringGrid::AlignCellText(QPainter &ACanvas, int ACol, int ARow, const QRect &ARect)
{
    const QString text = Cells(ACol, ARow);
    const int width = QFontMetrics(ACanvas.font()).horizontalAdvance(text);
    // Right-aligned with a margin of 2 pixels: left 100, width 64 and text width 30 give x = 132,
    // so the text ends at 162. Text wider than the cell loses its start to the clip, not its end.
    DrawCellTextAt(ACanvas, ARect, ARect.left() + ARect.width() - width - 2, ARect.top() + 2, text);
}

void TqmStringGrid::CrossCell(QPainter &ACanvas, int ACol, int ARow, const QRect &ARect, const QColor &AColor)
{
    Q_UNUSED(ACol);
    Q_UNUSED(ARow);
    QPen pen = ACanvas.pen();
    const QColor old = pen.color();
    pen.setColor(AColor);
    ACanvas.setPen(pen);
    const int r = ARect.left() + ARect.width();
    const int b = ARect.top() + ARect.height();
    ACanvas.drawLine(ARect.left(), ARect.top(), r, b);
    ACanvas.drawLine(r, ARect.top(), ARect.left(), b);
    pen.setColor(old);
    ACanvas.setPen(pen);
}

// ---- rows, cells, columns ----

void TqmStringGrid::SelectRow(int ARow)
{
    // Row 0 is refused and column 0 stays out of the selection, whatever the fixed counts are,
    // hence the need for two columns.
    if (ARow <= 0 || ARow >= rowCount() || columnCount() < 2)
        return;
    clearSelection();
    setRangeSelected(QTableWidgetSelectionRange(ARow, 1, ARow, columnCount() - 1), true);
}

void TqmStringGrid::InsertRow(int ARow, const QString &AFillText)
{
    const int fixedRows = FFixedRows;
    SetRowCount(rowCount() + 1);
    const int last = rowCount() - 1;
    // Texts move from the bottom up, so a row is read before it is overwritten: inserting at 2 in
    // a grid of 5 rows copies 4 to 5, 3 to 4 and 2 to 3. Header columns are left out, so row
    // labels stay in place.
    if (ARow < last)
        for (int r = last; r > ARow; --r)
            for (int c = FFixedCols; c < columnCount(); ++c)
                SetCells(c, r, Cells(c, r - 1));
    for (int c = FFixedCols; c < columnCount(); ++c)
        SetCells(c, ARow, AFillText);
    SetFixedRows(fixedRows);
}

void TqmStringGrid::DeleteRow(int ARow, const QString &AQuestion, bool AAsk)
{
    if (AAsk
        && MessageDlgOwnerCentered(this, AQuestion, TMsgDlgType::mtConfirmation,
                                   TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbCancel})
               != TModalResult::mrYes) {
        viewport()->update();
        return;
    }
    // A single remaining data row is blanked instead of removed, so the grid keeps a row to type
    // in. Otherwise texts move up: deleting row 2 of 5 copies 3 to 2 and 4 to 3, then drops row 4.
    const int dataRows = rowCount() - FFixedRows;
    if (dataRows > 1) {
        if (ARow < rowCount() - 1)
            for (int r = ARow; r < rowCount() - 1; ++r)
                for (int c = FFixedCols; c < columnCount(); ++c)
                    SetCells(c, r, Cells(c, r + 1));
        // Done before the count shrinks, while the last row still exists.
        if (currentRow() == rowCount() - 1)
            SetRow(currentRow() - 1);
        SetRowCount(rowCount() - 1);
    } else if (rowCount() > FFixedRows) {
        for (int c = FFixedCols; c < columnCount(); ++c)
            SetCells(c, FFixedRows, QString());
    }
    viewport()->update();
}

// Base is the colour that Color() returns, so handlers that fill with it turn grey too. Enable()
// sets it back from the application palette.
void TqmStringGrid::Disable()
{
    setEnabled(false);
    QPalette p = palette();
    p.setColor(QPalette::Base, QApplication::palette().color(QPalette::Button));
    p.setColor(QPalette::Disabled, QPalette::Base, QApplication::palette().color(QPalette::Button));
    setPalette(p);
}

void TqmStringGrid::Enable()
{
    setEnabled(true);
    QPalette p = palette();
    p.setColor(QPalette::Base, QApplication::palette().color(QPalette::Active, QPalette::Base));
    p.setColor(QPalette::Disabled, QPalette::Base, QApplication::palette().color(QPalette::Active, QPalette::Base));
    setPalette(p);
}

// Header texts stay, and cells without an item are passed over so that none is created.
void TqmStringGrid::Clear()
{
    for (int r = FFixedRows; r < rowCount(); ++r)
        for (int c = FFixedCols; c < columnCount(); ++c)
            if (QTableWidgetItem *it = item(r, c))
                it->setText(QString());
}

void TqmStringGrid::FillBlanks(const QString &AText)
{
    for (int r = FFixedRows; r < rowCount(); ++r)
        for (int c = FFixedCols; c < columnCount(); ++c)
            if (Cells(c, r).isEmpty())
                SetCells(c, r, AText);
}

bool TqmStringGrid::GetColumnVisible(int ACol) const
{
    return ColWidths(ACol) > 0;
}

void TqmStringGrid::SetColumnVisible(int ACol, bool AVisible)
{
    if (ACol < 1 || ACol >= columnCount()) {
        MessageDlgOwnerCentered(this, QStringLiteral("Invalid column index"), TMsgDlgType::mtError,
                                TMsgDlgButtons{TMsgDlgBtn::mbOK});
        return;
    }
    // A column shown again gets the default width, not the one it had before it was hidden.
    SetColWidths(ACol, AVisible ? FDefaultColWidth : -1);
}
