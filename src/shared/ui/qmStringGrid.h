#pragma once
// The string grid of the editors and dialogs: cells addressed as (column,
// row) with fixed (header) rows and columns inside the cell area, row
// insertion and deletion, clearing, filling of blanks, column hiding, and
// routines that paint a cell from a draw-cell handler.
#include <QColor>
#include <QTableWidget>

#include <functional>

class QPainter;

class TqmStringGrid : public QTableWidget
{
    Q_OBJECT
public:
    explicit TqmStringGrid(QWidget *AOwner = nullptr);
    ~TqmStringGrid() override;

    // ---- grid geometry and cells ----
    int ColCount() const { return columnCount(); }
    void SetColCount(int AValue);
    int RowCount() const { return rowCount(); }
    void SetRowCount(int AValue);
    int FixedCols() const { return FFixedCols; }
    void SetFixedCols(int AValue);
    int FixedRows() const { return FFixedRows; }
    void SetFixedRows(int AValue);
    QString Cells(int ACol, int ARow) const;
    void SetCells(int ACol, int ARow, const QString &AText);
    // Current row (-1 for none) and column.
    int Row() const { return currentRow(); }
    void SetRow(int ARow);
    int Col() const { return currentColumn(); }
    int DefaultColWidth() const { return FDefaultColWidth; }
    void SetDefaultColWidth(int AValue) { FDefaultColWidth = AValue; }
    int DefaultRowHeight() const { return FDefaultRowHeight; }
    void SetDefaultRowHeight(int AValue);
    // Width of a column; 0 for a hidden column. -1 hides the column.
    int ColWidths(int ACol) const;
    void SetColWidths(int ACol, int AWidth);

    // Handler that paints a cell (column, row, cell rectangle, painter); when
    // assigned it draws every cell instead of the standard painting.
    using TDrawCellEvent = std::function<void(int ACol, int ARow, const QRect &ARect, QPainter &ACanvas)>;
    void SetOnDrawCell(TDrawCellEvent AValue);
    const TDrawCellEvent &OnDrawCell() const { return FOnDrawCell; }

    // ---- painting from a draw-cell handler ----
    void PaintCell(QPainter &ACanvas, int ACol, int ARow, const QRect &ARect, const QColor &ACellColor);
    void PaintCell(QPainter &ACanvas, int ACol, int ARow, const QRect &ARect, const QColor &ACellColor,
                   const QColor &AFontColor);
    void PaintCellText(QPainter &ACanvas, int ACol, int ARow, const QRect &ARect, const QColor &AColor);
    void AlignCellText(QPainter &ACanvas, int ACol, int ARow, const QRect &ARect);
    void CrossCell(QPainter &ACanvas, int ACol, int ARow, const QRect &ARect, const QColor &AColor);

    // ---- rows, cells, columns ----
    void SelectRow(int ARow);
    void InsertRow(int ARow, const QString &AFillText);
    void DeleteRow(int ARow, const QString &AQuestion, bool AAsk);
    void Disable();
    void Enable();
    void Clear();
    void FillBlanks(const QString &AText);
    bool GetColumnVisible(int ACol) const;
    void SetColumnVisible(int ACol, bool AVisible);

    // Colours the grid paints with (its own brush and font colours).
    QColor Color() const;
    QColor FontColor() const;

private:
    void UpdateFixedCells();
    QTableWidgetItem *Item(int ACol, int ARow, bool ACreate);

    int FFixedCols = 1;
    int FFixedRows = 1;
    int FDefaultColWidth = 64;
    int FDefaultRowHeight = 20;
    TDrawCellEvent FOnDrawCell;
};
