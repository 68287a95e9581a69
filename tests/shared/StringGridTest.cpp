// String grid helpers: row insertion and deletion, clearing, blanks, columns,
// cell painting.
#include "qmStringGrid.h"
#include "qmUtils.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace {

// Grid with one fixed row and column, data rows 1..ARows holding "r<row>c<col>".
void Fill(TqmStringGrid &g, int ARows, int ACols = 3)
{
    // Both counts include the fixed cells: ARows = 3 gives four rows, and ACols = 3 gives two data
    // columns.
    g.SetColCount(ACols);
    g.SetRowCount(ARows + 1);
    g.SetFixedRows(1);
    g.SetFixedCols(1);
    // Starts at row 0 and column 0, so the fixed cells get texts too and a test can see whether
    // they were touched.
    for (int r = 0; r <= ARows; ++r)
        for (int c = 0; c < ACols; ++c)
            g.SetCells(c, r, QStringLiteral("r%1c%2").arg(r).arg(c));
}

// Reads from row 0, so the first entry is the fixed cell of the column.
QStringList Column(const TqmStringGrid &g, int ACol)
{
    QStringList l;
    for (int r = 0; r < g.RowCount(); ++r)
        l << g.Cells(ACol, r);
    return l;
}

// Answers each message dialog with one fixed result while it lives and records what was asked. The
// destructor puts the previous handler back, so a test limits an answer to a block by declaring
// the object inside it.
class Answers
{
public:
    explicit Answers(TModalResult AAnswer)
    {
        // The handler keeps a pointer to this object, so it must be taken out before the object is
        // gone; the destructor does that.
        FPrev = SetMessageDlgHandler([this, AAnswer](const QString &t, TMsgDlgType type, TMsgDlgButtons) {
            Texts << t;
            Types.push_back(type);
            return AAnswer;
        });
    }
    ~Answers() { SetMessageDlgHandler(FPrev); }
    QStringList Texts;
    std::vector<TMsgDlgType> Types;

private:
    TMessageDlgHandler FPrev;
};

} // namespace

TEST(StringGridTest, InsertRowShiftsDataColumnsAndKeepsFixedRows)
{
    TqmStringGrid g;
    Fill(g, 3);
    g.InsertRow(1, QStringLiteral("new"));
    EXPECT_EQ(g.RowCount(), 5);
    EXPECT_EQ(g.FixedRows(), 1);
    EXPECT_EQ(Column(g, 1), (QStringList{"r0c1", "new", "r1c1", "r2c1", "r3c1"}));
    EXPECT_EQ(Column(g, 2), (QStringList{"r0c2", "new", "r1c2", "r2c2", "r3c2"}));
    // The fixed column is not moved.
    EXPECT_EQ(g.Cells(0, 1), QStringLiteral("r1c0"));
    // The row headers stay where they were, so the row gained at the bottom has an empty header.
    EXPECT_EQ(g.Cells(0, 4), QString());

    g.InsertRow(5, QStringLiteral("end")); // at the new last row: nothing moves
    EXPECT_EQ(Column(g, 1).last(), QStringLiteral("end"));
    EXPECT_EQ(g.Cells(1, 4), QStringLiteral("r3c1"));
}

TEST(StringGridTest, DeleteRowTable)
{
    {
        SCOPED_TRACE("middle row moves the rows below up");
        TqmStringGrid g;
        Fill(g, 3);
        g.SetRow(1);
        // With false as last argument the row goes without a question; the next test passes true.
        g.DeleteRow(2, QString(), false);
        EXPECT_EQ(Column(g, 1), (QStringList{"r0c1", "r1c1", "r3c1"}));
        EXPECT_EQ(g.Row(), 1);
    }
    {
        SCOPED_TRACE("current last row: the row above becomes current");
        TqmStringGrid g;
        Fill(g, 3);
        g.SetRow(3);
        g.DeleteRow(3, QString(), false);
        EXPECT_EQ(g.RowCount(), 3);
        // Rows 0 to 2 are left, so the old current row 3 no longer exists.
        EXPECT_EQ(g.Row(), 2);
        EXPECT_EQ(Column(g, 2), (QStringList{"r0c2", "r1c2", "r2c2"}));
    }
    {
        SCOPED_TRACE("single data row is emptied and kept");
        TqmStringGrid g;
        Fill(g, 1);
        g.DeleteRow(1, QString(), false);
        // One data row is kept at all times here: the count stays at 2 and only the cells in
        // columns 1 and 2 are emptied.
        EXPECT_EQ(g.RowCount(), 2);
        EXPECT_EQ(Column(g, 1), (QStringList{"r0c1", ""}));
        EXPECT_EQ(g.Cells(2, 1), QString());
    }
}

TEST(StringGridTest, DeleteRowAsksAndCancelKeepsEverything)
{
    TqmStringGrid g;
    Fill(g, 3);
    {
        Answers cancel(TModalResult::mrCancel);
        g.DeleteRow(2, QStringLiteral("Delete row?"), true);
        EXPECT_EQ(cancel.Texts, QStringList{QStringLiteral("Delete row?")});
        EXPECT_EQ(cancel.Types[0], TMsgDlgType::mtConfirmation);
    }
    EXPECT_EQ(g.RowCount(), 4);
    EXPECT_EQ(g.Cells(1, 2), QStringLiteral("r2c1"));
    {
        Answers yes(TModalResult::mrYes);
        g.DeleteRow(2, QStringLiteral("Delete row?"), true);
    }
    EXPECT_EQ(g.RowCount(), 3);
    EXPECT_EQ(g.Cells(1, 2), QStringLiteral("r3c1"));
}

TEST(StringGridTest, ClearAndFillBlanksLeaveFixedCells)
{
    TqmStringGrid g;
    Fill(g, 2);
    // One blank in the fixed corner and one in the data area show that only the latter is filled.
    g.SetCells(0, 0, QString());
    g.SetCells(2, 1, QString());
    g.FillBlanks(QStringLiteral("*"));
    EXPECT_EQ(g.Cells(0, 0), QString()); // fixed cell stays empty
    EXPECT_EQ(g.Cells(2, 1), QStringLiteral("*"));
    EXPECT_EQ(g.Cells(1, 1), QStringLiteral("r1c1"));
    // Empties the data cells but removes no rows; the texts in row 0 and column 0 stay.
    g.Clear();
    EXPECT_EQ(g.Cells(1, 0), QStringLiteral("r0c1"));
    EXPECT_EQ(g.Cells(0, 2), QStringLiteral("r2c0"));
    EXPECT_EQ(g.Cells(1, 2), QString());
    EXPECT_EQ(g.RowCount(), 3);
}

TEST(StringGridTest, ColumnVisibilityUsesDefaultWidth)
{
    TqmStringGrid g;
    Fill(g, 2);
    g.SetColWidths(2, 150);
    g.SetColumnVisible(2, false);
    EXPECT_FALSE(g.GetColumnVisible(2));
    // Showing the column again does not bring back the width of 150 it had before it was hidden;
    // it gets the default width.
    g.SetColumnVisible(2, true);
    EXPECT_TRUE(g.GetColumnVisible(2));
    EXPECT_EQ(g.ColWidths(2), g.DefaultColWidth());

    // Column 0 is the fixed one, 3 is one past the last and -1 lies below the range, so only 1 and
    // 2 are accepted here. Each pass has its own Answers, so exactly one message per call is
    // checked.
    for (int bad : {0, 3, -1}) {
        Answers ok(TModalResult::mrOk);
        g.SetColumnVisible(bad, false);
        EXPECT_EQ(ok.Texts, QStringList{QStringLiteral("Invalid column index")}) << bad;
        EXPECT_EQ(ok.Types[0], TMsgDlgType::mtError);
    }
    EXPECT_TRUE(g.GetColumnVisible(0));
}

TEST(StringGridTest, SelectRowSelectsDataColumnsOfThatRow)
{
    TqmStringGrid g;
    Fill(g, 3, 4);
    g.SelectRow(2);
    const auto ranges = g.selectedRanges();
    ASSERT_EQ(ranges.size(), 1);
    EXPECT_EQ(ranges[0].topRow(), 2);
    EXPECT_EQ(ranges[0].bottomRow(), 2);
    EXPECT_EQ(ranges[0].leftColumn(), 1);
    EXPECT_EQ(ranges[0].rightColumn(), 3);
    // Row 0 is fixed and cannot be selected this way; the earlier selection of row 2 stays.
    g.SelectRow(0);
    EXPECT_EQ(g.selectedRanges().size(), 1); // unchanged
}

TEST(StringGridTest, PaintRoutinesFillCrossAndRestoreColours)
{
    TqmStringGrid g;
    Fill(g, 1);
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    // Green and yellow are used by none of the paint calls, so finding them afterwards proves that
    // the painter's own colours were put back.
    p.setPen(QColor(Qt::green));
    p.setBrush(QColor(Qt::yellow));
    const QRect cell(0, 0, 40, 30);
    g.PaintCell(p, 1, 1, cell, QColor(Qt::blue), QColor(Qt::red));
    EXPECT_EQ(p.pen().color(), QColor(Qt::green));
    EXPECT_EQ(p.brush().color(), QColor(Qt::yellow));
    g.CrossCell(p, 1, 1, cell, QColor(Qt::black));
    EXPECT_EQ(p.pen().color(), QColor(Qt::green));
    // Called without a text colour, PaintCell leaves the brush in the grid's colour, not in the
    // yellow that the full call above put back. PaintCellText below likewise leaves the pen in the
    // grid's font colour.
    g.PaintCell(p, 1, 1, QRect(0, 0, 1, 1), QColor(Qt::blue));
    EXPECT_EQ(p.brush().color(), g.Color());
    g.PaintCellText(p, 1, 1, QRect(0, 0, 1, 1), QColor(Qt::red));
    EXPECT_EQ(p.pen().color(), g.FontColor());
    p.end();
    // At x = 39 the diagonals run close to the top and bottom corners, so y = 20 shows the plain
    // fill.
    EXPECT_EQ(img.pixelColor(39, 20), QColor(Qt::blue));  // fill
    EXPECT_EQ(img.pixelColor(20, 15), QColor(Qt::black)); // where the diagonals cross
    bool red = false;
    // The exact place of the glyphs depends on the font, so an area is searched for one clearly
    // red pixel. The limits allow for smoothed edges that blend into the blue.
    for (int y = 2; y < 20 && !red; ++y)
        for (int x = 2; x < 30 && !red; ++x)
            red = img.pixelColor(x, y).red() > 200 && img.pixelColor(x, y).blue() < 80;
    EXPECT_TRUE(red) << "cell text in the font colour";
}
