/*
 * Shows an edit session's log as a grid, one entry per row below a header, and writes edits of the
 * comment column back to the entries. FillFromSession rebuilds the rows and LogAdded adds one;
 * both remember the session, which CellChanged uses to find the entry behind a cell. A flag raised
 * while code fills the grid keeps those fills from being taken for user edits.
 */
#include "kvEditorLogEditor.h"

#include "kvEditor.h"
#include "kvKalvoraGlobal.h"
#include "qmRegistry.h"
#include "qmStringGrid.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QTimer>
#include <QVBoxLayout>

TfKalvoraEditorLogEditor::TfKalvoraEditorLogEditor(TekKalvoraEditor *AEditor, QWidget *AParent)
    : QWidget(AParent, Qt::Tool | Qt::WindowStaysOnTopHint), FEditor(AEditor)
{
    setObjectName(QStringLiteral("fKalvoraEditorLogEditor"));
    setWindowTitle(QStringLiteral("Edit Log"));
    resize(408, 130);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FGrid = new TqmStringGrid(this);
    layout->addWidget(FGrid);
    FGrid->SetColCount(3);
    FGrid->SetRowCount(2);
    FGrid->SetFixedRows(1);
    FGrid->SetFixedCols(2);
    FGrid->SetDefaultRowHeight(18);
    FGrid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    FGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    FGrid->SetCells(0, 0, QStringLiteral("#"));
    FGrid->SetCells(1, 0, QStringLiteral("Type"));
    FGrid->SetCells(2, 0, QStringLiteral("Comment"));
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(this);
    FGrid->SetColWidths(0, 25);
    FGrid->SetColWidths(1, 30);
    connect(FGrid, &QTableWidget::cellChanged, this, [this](int r, int c) { CellChanged(r, c); });
}

TfKalvoraEditorLogEditor::~TfKalvoraEditorLogEditor()
{
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(this);
}

void TfKalvoraEditorLogEditor::FillFromSession(TekKvEditLogSession *ASession)
{
    // Kept without ownership for later cell edits, so pass another session or nil before this one
    // goes away.
    FSession = ASession;
    FFilling = true;
    const int n = ASession ? ASession->Count() : 0;
    // One header row plus at least one data row: 3 entries give 4 rows, none still gives 2.
    FGrid->SetRowCount(1 + std::max(n, 1));
    for (int c = 0; c < 3; ++c)
        FGrid->SetCells(c, 1, QString());
    for (int i = 0; i < n; ++i) {
        TekKvEditLogEntry *e = ASession->GetItem(i);
        FGrid->SetCells(0, i + 1, QString::number(i));
        FGrid->SetCells(1, i + 1, e->EntryType);
        FGrid->SetCells(2, i + 1, e->Comment);
    }
    FFilling = false;
    SizeColumns();
}

void TfKalvoraEditorLogEditor::LogAdded(TekKvEditLogEntry *LogEntry, TekKvEditLogSession *LogSession)
{
    if (!LogEntry || !LogSession)
        return;
    FSession = LogSession;
    FFilling = true;
    // The first entry goes into the blank row left for an empty session; from the second on a row
    // is appended.
    if (LogSession->Count() > 1)
        FGrid->SetRowCount(FGrid->RowCount() + 1);
    const int row = FGrid->RowCount() - 1;
    FGrid->SetCells(0, row, QString::number(LogSession->Count() - 1));
    FGrid->SetCells(1, row, LogEntry->EntryType);
    FGrid->SetCells(2, row, LogEntry->Comment);
    FFilling = false;
    FGrid->setCurrentCell(row, 2);
}

void TfKalvoraEditorLogEditor::CellChanged(int ARow, int ACol)
{
    if (FFilling || ACol != 2 || !FSession)
        return;
    // Row 0 is the header, so row 3 holds entry 2. The blank row of an empty session gives index 0
    // and fails the count test.
    const int index = ARow - 1;
    if (index < 0 || index >= FSession->Count())
        return;
    FSession->GetItem(index)->Comment = FGrid->Cells(2, ARow);
}

void TfKalvoraEditorLogEditor::SizeColumns()
{
    const int w = FGrid->viewport()->width() > 0 ? FGrid->width() : width();
    // With the starting widths, a 408 wide grid leaves 408 - 25 - 30 - 15 = 338 for the comments.
    FGrid->SetColWidths(2, std::max(0, w - FGrid->ColWidths(0) - FGrid->ColWidths(1) - 15));
}

void TfKalvoraEditorLogEditor::resizeEvent(QResizeEvent *AEvent)
{
    QWidget::resizeEvent(AEvent);
    SizeColumns();
}

void TfKalvoraEditorLogEditor::closeEvent(QCloseEvent *AEvent)
{
    AEvent->accept();
    // Moved out and cleared before the call, so closing again from inside the callback doesn't run
    // it twice.
    if (auto cb = std::move(OnBeforeClose)) {
        OnBeforeClose = nullptr;
        cb();
    }
    deleteLater();
}
