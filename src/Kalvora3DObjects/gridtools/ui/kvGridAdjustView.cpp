/*
 * Shows two modal dialogs for adjusting grids: an editor for the pairwise thickness and movement
 * limits, and a window that starts the adjustment, difference and isopach runs. The editor works
 * on its own copy of the adjustment settings, FCopy, and hands it back to the controller only
 * after a successful run. In the editor, selecting a cell moves pointers to the current row, the
 * cell and its mirror; the controls are filled from them and written back through them, with
 * FInitializing holding off the handlers meanwhile. ExecuteProjectGridAdjustment ties the two
 * together: it collects the grids, runs the editor and keeps the grid list only when the engine
 * has run. The difference and isopach steps depend on that list, so they come after an adjustment.
 */
#include "kvGridAdjustView.h"

#include "kvFormatSettings.h"
#include "kvGridTools.h"
#include "kvGridToolsProject.h"
#include "kvKalvoraGlobal.h"
#include "kvLog.h"
#include "kvUserHelp.h"
#include "kvUserQuestion.h"
#include "qmRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <limits>
#include <optional>

namespace {

// The wide range is needed because a Qt spin box otherwise stops at 0 and 99.99: the downward
// limit is negative and the thickness maximum is shown as 9999. Values are rounded to three
// decimals, so 0.12345 set from a cell shows as 0.123.
QDoubleSpinBox *gavSpin(const char *AName)
{
    auto *s = new QDoubleSpinBox;
    s->setObjectName(QString::fromLatin1(AName));
    s->setRange(-1e9, 1e9);
    s->setDecimals(3);
    return s;
}

// Makes a button that runs the same action as the context menu, so both share one handler. The
// button follows the enabled state through the action's changed signal and starts out enabled,
// like a new action.
QPushButton *gavButton(QAction *AAction)
{
    auto *b = new QPushButton(AAction->text());
    // Swaps the leading letter of the action's name, so aAddRow gives a button called bAddRow. The
    // two names must differ, because UpdateControlStates looks the actions up by name.
    b->setObjectName(QStringLiteral("b") + AAction->objectName().mid(1));
    QObject::connect(b, &QPushButton::clicked, AAction, &QAction::trigger);
    QObject::connect(AAction, &QAction::changed, b, [b, AAction] { b->setEnabled(AAction->isEnabled()); });
    return b;
}

// A question whose default answer is ADefault, the one that changes nothing.
TModalResult gavAsk(const QString &AText, TMsgDlgButtons AButtons, TMsgDlgBtn ADefault)
{
    TUserQuestionLook look;
    look.HasDefaultButton = true;
    look.DefaultButton = ADefault;
    return AskUser(AText, TMsgDlgType::mtConfirmation, AButtons, 0, look);
}

// True only for Yes. Cancel is the default button, so pressing Enter without reading leaves the
// cells as they are.
bool gavConfirm(const QString &AText)
{
    return gavAsk(AText, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbCancel}, TMsgDlgBtn::mbCancel) == TModalResult::mrYes;
}

// Gives a combo box the hint of its text when the mouse enters it.
class TGavTextHint : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override
    {
        if (AEvent->type() == QEvent::Enter)
            if (auto *combo = qobject_cast<QComboBox *>(AWatched))
                combo->setToolTip(combo->currentText());
        // The event is passed on, so the combo box still gets its own enter handling. Reading the
        // text on entry means the hint needs no update when the selection changes.
        return QObject::eventFilter(AWatched, AEvent);
    }
};

} // namespace

// ---- Grid Adjustment ---------------------------------------------------------------------

TfGridAdjustView::TfGridAdjustView(TekGTGridInfoAdjustList *AGridInfos, TekGTAdjustSettings *AAdjustSettings,
                                   TekGTAdjustEngine *AAdjustEngine, const QString &APostFix, QWidget *AParent)
    : QDialog(AParent),
      FGridInfos(AGridInfos),
      FAdjustSettings(AAdjustSettings),
      FAdjustEngine(AAdjustEngine),
      FPostfix(APostFix),
      FCopy(std::make_unique<TekGTAdjustSettings>())
{
    setObjectName(QStringLiteral("fGridAdjustView"));
    setWindowTitle(QStringLiteral("Grid Adjustment"));
    FAdjustSettings->ClearAdjustGridInfos();
    // Editing happens on this copy. The controller's settings take the values over in
    // ExecuteClick, so Cancel drops the edits made here.
    FCopy->Assign(*FAdjustSettings);
    // With no stored rows, the first opening starts from defaults generated for the available
    // grids.
    if (FCopy->Count() == 0)
        FCopy->InitDefault(*FGridInfos);
    // Makes the run visible by selecting the cell the engine is about to work on. The table is
    // created further down, which is fine because the callback is first used when Execute is
    // clicked. GetIndexes fills column before row, while setCurrentCell takes row before column; a
    // cell not found leaves -1 and the selection alone.
    FAdjustEngine->OnBeforeExecuteCell = [this](TekGTAdjustSettingsCell *ACell) {
        int col = -1, row = -1;
        FCopy->GetIndexes(ACell, col, row);
        if (col >= 0 && row >= 0)
            sgMatrix->setCurrentCell(row, col);
    };

    sgMatrix = new QTableWidget;
    sgMatrix->setObjectName(QStringLiteral("sgMatrix"));
    sgMatrix->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgMatrix->setSelectionMode(QAbstractItemView::SingleSelection);
    sgMatrix->setContextMenuPolicy(Qt::CustomContextMenu);
    sgMatrix->setCornerButtonEnabled(false);
    seMin = gavSpin("seMin");
    seMax = gavSpin("seMax");
    seUp = gavSpin("seUp");
    seDown = gavSpin("seDown");
    cbGrid = new QComboBox;
    cbGrid->setObjectName(QStringLiteral("cbGrid"));
    // The filter gets the dialog as its parent because installEventFilter does not take ownership.
    cbGrid->installEventFilter(new TGavTextHint(this));
    cbFillBlanks = new QCheckBox(QStringLiteral("Fill Blank Values"));
    cbFillBlanks->setObjectName(QStringLiteral("cbFillBlanks"));
    cbFillBlanks->setToolTip(QStringLiteral("Fill the blank values using the selected grids"));

    // The menu must exist before the first AddAction call, since each action is appended to it.
    // The order of the calls and separators is the order of the menu entries.
    pmMatrix = new QMenu(this);
    QAction *addRow = AddAction("aAddRow", QStringLiteral("Add Row"), [this] {
        FCopy->AddRow();
        Refresh();
    });
    QAction *insertRow = AddAction("aInsertRow", QStringLiteral("Insert Row"), [this] {
        FCopy->InsertRow(sgMatrix->currentRow());
        Refresh();
    });
    QAction *deleteRow = AddAction("aDeleteRow", QStringLiteral("Delete Row"), [this] {
        FCopy->DeleteRow(sgMatrix->currentRow());
        Refresh();
    });
    pmMatrix->addSeparator();
    auto reselect = [this] {
        FCopy->EnableDisableCells();
        SelectPosition(FCol, FRowIndex);
    };
    QAction *defaultRow = AddAction("aDefaultRow", QStringLiteral("Default Row"), [this, reselect] {
        if (FRow)
            FCopy->InitDefault(FRow);
        reselect();
    });
    QAction *lockRow = AddAction("aLockRow", QStringLiteral("Lock Row"), [this, reselect] {
        if (FRow)
            FRow->InitLock();
        reselect();
    });
    pmMatrix->addSeparator();
    QAction *defaultCell = AddAction("aDefaultCell", QStringLiteral("Default Cell"), [this, reselect] {
        if (FCell)
            FCell->InitDefault();
        reselect();
    });
    QAction *lockCell = AddAction("aLockCell", QStringLiteral("Lock Cell"), [this, reselect] {
        if (FCell)
            FCell->InitLock();
        reselect();
    });
    pmMatrix->addSeparator();
    // This action and those below it are reachable from the context menu only; no button is made
    // for them. The last argument of SetAll picks the limit: 0 minimum, 1 maximum, 2 up, 3 down.
    AddAction("aSetAllMinDiff", QStringLiteral("Set All Min Layer Thicknesses..."), [this] {
        SetAll(QStringLiteral("Min Layer Thickness"), QStringLiteral("Enter a real positive number"),
               QStringLiteral("0.1"), false, QStringLiteral("Min layer thickness must be a positive real number!"), 0);
    });
    AddAction("aSetAllMaxDiff", QStringLiteral("Set All Max Layer Thicknesses..."), [this] {
        SetAll(QStringLiteral("Max Layer Thickness"), QStringLiteral("Enter a real positive number"),
               QStringLiteral("9999"), false, QStringLiteral("Max layer thickness must be a positive real number!"), 1);
    });
    AddAction("aSetAllMoveUp", QStringLiteral("Set All Max Move Up..."), [this] {
        SetAll(QStringLiteral("Max Move Up"), QStringLiteral("Enter a real positive number"), QStringLiteral("0"),
               false, QStringLiteral("Max move up must be a positive real number!"), 2);
    });
    // The only one of the four that asks for a negative number: downward movement is stored with a
    // minus sign, so a limit of 5 units down is entered as -5.
    AddAction("aSetAllMoveDown", QStringLiteral("Set All Max Move Down..."), [this] {
        SetAll(QStringLiteral("Max Move Down"), QStringLiteral("Enter a real negative number"), QStringLiteral("0"),
               true, QStringLiteral("Max move down must be a negative real number!"), 3);
    });
    pmMatrix->addSeparator();
    AddAction("aDefaultSetup", QStringLiteral("Default Setup..."), [this] {
        if (gavConfirm(QStringLiteral("Generate default adjustment cells from all available grid files?"))) {
            FCopy->InitDefault(*FGridInfos);
            Refresh();
        }
    });
    AddAction("aDefaultSetupRows", QStringLiteral("Default Setup For Current Rows..."), [this] {
        if (gavConfirm(QStringLiteral("Generate default adjustment cells for current grid files?"))) {
            FCopy->InitDefault();
            Refresh();
        }
    });
    AddAction("aLockAll", QStringLiteral("Lock All Cells"), [this] {
        if (gavConfirm(QStringLiteral("Lock all adjustment cells?"))) {
            FCopy->InitLock();
            Refresh();
        }
    });

    cellGroup = new QGroupBox(QStringLiteral("Cell (adjustment of grid pair)"));
    cellGroup->setObjectName(QStringLiteral("gbCell"));
    auto *cl = new QVBoxLayout(cellGroup);
    auto *thick = new QGroupBox(QStringLiteral("Layer Thickness"));
    auto *tl = new QFormLayout(thick);
    tl->addRow(QStringLiteral("Min:"), seMin);
    tl->addRow(QStringLiteral("Max:"), seMax);
    auto *move = new QGroupBox(QStringLiteral("Maximum Allowed Adjustment"));
    auto *ml = new QFormLayout(move);
    ml->addRow(QStringLiteral("Up:"), seUp);
    ml->addRow(QStringLiteral("Down:"), seDown);
    cl->addWidget(thick);
    cl->addWidget(move);
    auto *cellButtons = new QHBoxLayout;
    cellButtons->addWidget(gavButton(defaultCell));
    cellButtons->addWidget(gavButton(lockCell));
    cl->addLayout(cellButtons);
    auto *rowGroup = new QGroupBox(QStringLiteral("Row (adjusted grid)"));
    auto *rl = new QVBoxLayout(rowGroup);
    auto *gridRow = new QFormLayout;
    gridRow->addRow(QStringLiteral("Grid:"), cbGrid);
    rl->addLayout(gridRow);
    auto *rowButtons = new QGridLayout;
    int k = 0;
    // Lays the buttons out three to a line. Lock Row has k = 4, so it lands in the second line (4
    // / 3 = 1), second column (4 % 3 = 1).
    for (QAction *a : {addRow, insertRow, deleteRow, defaultRow, lockRow}) {
        rowButtons->addWidget(gavButton(a), k / 3, k % 3);
        ++k;
    }
    rl->addLayout(rowButtons);
    auto *right = new QVBoxLayout;
    right->addWidget(cellGroup);
    right->addWidget(rowGroup);
    right->addWidget(cbFillBlanks);
    right->addStretch();
    auto *middle = new QHBoxLayout;
    middle->addWidget(sgMatrix, 1);
    middle->addLayout(right);
    bExecute = new QPushButton(QStringLiteral("Execute"));
    bExecute->setObjectName(QStringLiteral("bExecute"));
    bImport = new QPushButton(QStringLiteral("Import..."));
    bImport->setObjectName(QStringLiteral("bImport"));
    bExport = new QPushButton(QStringLiteral("Export..."));
    bExport->setObjectName(QStringLiteral("bExport"));
    bCancel = new QPushButton(QStringLiteral("Cancel"));
    bCancel->setObjectName(QStringLiteral("bCancel"));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(bImport);
    bottom->addWidget(bExport);
    bottom->addStretch();
    bottom->addWidget(bExecute);
    bottom->addWidget(bCancel);
    auto *top = new QVBoxLayout(this);
    top->addLayout(middle);
    top->addLayout(bottom);

    // The signal delivers the row first, SelectPosition takes the column first, hence the swapped
    // arguments.
    connect(sgMatrix, &QTableWidget::currentCellChanged, this,
            [this](int ARow, int ACol, int, int) { SelectPosition(ACol, ARow); });
    connect(sgMatrix, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &APos) { pmMatrix->popup(sgMatrix->viewport()->mapToGlobal(APos)); });
    // Edits go into the copy as soon as a value changes, except while FInitializing says that the
    // code itself is filling the controls.
    for (QDoubleSpinBox *s : {seMin, seMax, seUp, seDown})
        connect(s, &QDoubleSpinBox::valueChanged, this, [this] {
            if (!FInitializing)
                WriteBack();
        });
    // A different grid changes the row's name, which appears in both headers, so the whole table
    // is rebuilt and not just repainted.
    connect(cbGrid, &QComboBox::currentIndexChanged, this, [this] {
        if (!FInitializing) {
            WriteBack();
            Refresh();
        }
    });
    connect(bExecute, &QPushButton::clicked, this, &TfGridAdjustView::ExecuteClick);
    connect(bImport, &QPushButton::clicked, this, [this] {
        if (FCopy->ImportDlg())
            Refresh();
    });
    // The check box is taken over before the export so that the exported copy carries its current
    // state. Answering No to the missing names stops the export.
    connect(bExport, &QPushButton::clicked, this, [this] {
        if (!NameCheck())
            return;
        TakeOptions();
        FCopy->ExportDlg();
    });
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(TqmRegistry::GetFormKeyName(this), this);
    // The stored width and place, at the height the matrix is laid out for.
    resize(width(), 380);
    // Comes last because it fills the table and the controls and looks up the actions by name; all
    // of these must have been created by now.
    Refresh();
}

// The engine belongs to the controller and outlives the dialog, so the callback that captured this
// dialog has to be removed. The form's layout is then stored under the same key the constructor
// reads.
TfGridAdjustView::~TfGridAdjustView()
{
    FAdjustEngine->OnBeforeExecuteCell = {};
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(TqmRegistry::GetFormKeyName(this), this);
}

// Creates a named action, adds it to the context menu and wraps its handler so that the enabled
// states are recomputed after each run. The name matters beyond display: UpdateControlStates finds
// three of the actions by it and uses the result without a null test, so a rename must be made in
// both places.
QAction *TfGridAdjustView::AddAction(const char *AName, const QString &ACaption, std::function<void()> AOnExecute)
{
    auto *a = new QAction(ACaption, this);
    a->setObjectName(QString::fromLatin1(AName));
    connect(a, &QAction::triggered, this, [this, f = std::move(AOnExecute)] {
        f();
        UpdateControlStates();
    });
    pmMatrix->addAction(a);
    return a;
}

// Rebuilds the view from the copy: grid links, table size, headers, combo box and check box, then
// the selection. Needed after anything that changes the number of rows or their grids.
void TfGridAdjustView::Refresh()
{
    FInitializing = true;
    const int n = FCopy->Count();
    // Both sets of settings go through the same order: the old grid infos are dropped before
    // LinkGridInfos connects the rows to the current list.
    FAdjustSettings->ClearAdjustGridInfos();
    FAdjustSettings->EnableDisableCells();
    FAdjustSettings->LinkGridInfos(*FGridInfos);
    FCopy->ClearAdjustGridInfos();
    FCopy->EnableDisableCells();
    FCopy->LinkGridInfos(*FGridInfos);
    sgMatrix->clear();
    // The table is square because each row's grid is paired with the others: three grids give 3 x
    // 3 cells, and the same names label both directions.
    sgMatrix->setRowCount(n);
    sgMatrix->setColumnCount(n);
    QStringList names;
    for (int r = 0; r < n; ++r)
        names << FCopy->Items(r)->DisplayName();
    sgMatrix->setVerticalHeaderLabels(names);
    sgMatrix->setHorizontalHeaderLabels(names);
    sgMatrix->setToolTip(QStringLiteral("Original \\ Adjusted."));
    // The combo box has to be filled before RepaintMatrix, which checks the row names against its
    // entries to colour the headers.
    cbGrid->clear();
    for (int i = 0; i < FGridInfos->Count(); ++i)
        cbGrid->addItem(FGridInfos->Items(i)->DisplayName);
    cbFillBlanks->setChecked(FCopy->FillBlanks);
    RepaintMatrix();
    FInitializing = false;
    // Picks an initial cell off the diagonal where there are enough rows: three grids select row
    // 1, column 0, while two select row 0, column 0. Fewer than two grids leave the selection to
    // the table.
    if (n >= 2)
        sgMatrix->setCurrentCell(n > 2 ? 1 : 0, n > 1 ? 0 : 0);
    // Called directly as well, because currentCellChanged is not sent when the current cell stays
    // the same. Without a current cell both indexes are -1, which clears the pointers and disables
    // the cell group.
    SelectPosition(sgMatrix->currentColumn(), sgMatrix->currentRow());
}

// Writes the text and colours of the cells anew from the copy without touching the selection or
// the controls. The new items replace the old ones, which the table widget deletes itself.
void TfGridAdjustView::RepaintMatrix()
{
    const QChar sep = ProgramFormatSettings().DecimalSeparator;
    for (int r = 0; r < FCopy->Count(); ++r) {
        const TekGTAdjustSettingsRow *row = FCopy->Items(r);
        auto *header = sgMatrix->verticalHeaderItem(r);
        // Red marks a row whose grid is not among the available ones, the same test NameCheck
        // makes before a run or an export.
        if (header)
            header->setForeground(cbGrid->findText(row->DisplayName()) < 0 ? QColor(Qt::red) : QColor(Qt::black));
        for (int c = 0; c < sgMatrix->columnCount(); ++c) {
            auto *item = new QTableWidgetItem;
            // A row may hold fewer cells than the table has columns; the rest get an empty item.
            if (c < row->Count()) {
                const TekGTAdjustSettingsCell *cell = row->Items(c);
                if (cell->Enabled) {
                    // The first line is the minimum thickness, followed by the enabled movement
                    // limits. A minimum of 0.1 with an upward limit of 5 gives "0.1" and below it
                    // an up arrow with "5.0". The maximum thickness is not shown.
                    QString text = FloatToStrFixed(cell->MinDiff, 1, sep);
                    if (cell->EnabledUp)
                        text += QStringLiteral("\n\u2191 ") + FloatToStrFixed(cell->MaxMoveUp, 1, sep);
                    if (cell->EnabledDown)
                        text += QStringLiteral("\n\u2193 ") + FloatToStrFixed(cell->MaxMoveDown, 1, sep);
                    item->setText(text);
                    // Green means the grid may move, red that it is held. The upward limit decides
                    // when upward movement is enabled, otherwise the downward one: an upward limit
                    // of 5 is green and 0 is red, while a downward limit of -5 is green.
                    const bool moves = cell->EnabledUp ? cell->MaxMoveUp > 0 : cell->MaxMoveDown < 0;
                    item->setForeground(moves ? QColor(0, 128, 0) : QColor(Qt::red));
                } else {
                    item->setBackground(QColor(240, 240, 240));
                }
            }
            sgMatrix->setItem(r, c, item);
        }
    }
    sgMatrix->resizeRowsToContents();
}

// Makes a cell current. Indexes outside the copy, such as -1 for no selection, give null pointers,
// which the methods called from here accept.
void TfGridAdjustView::SelectPosition(int ACol, int ARow)
{
    // Has to come before the pointers change: WriteBack stores the control values through FRow,
    // FCell and FMirror, which still refer to the previous position here.
    if (!FInitializing && (FCell || FRow))
        WriteBack();
    FRowIndex = ARow;
    FCol = ACol;
    FRow = ARow >= 0 && ARow < FCopy->Count() ? FCopy->Items(ARow) : nullptr;
    FCell = FRow && ACol >= 0 && ACol < FRow->Count() ? FRow->Items(ACol) : nullptr;
    // The mirror is the same pair with row and column exchanged: for row 2, column 0 it is the
    // cell in row 0, column 2. Both indexes are checked again because they swap roles.
    FMirror = ACol >= 0 && ACol < FCopy->Count() && ARow >= 0 && ARow < FCopy->Items(ACol)->Count()
                  ? FCopy->Items(ACol)->Items(ARow)
                  : nullptr;
    FillControls();
    UpdateControlStates();
}

// Loads the controls from the current row and cell. FInitializing stays set meanwhile; otherwise
// the first setValue would trigger WriteBack and store the not yet loaded controls into the cell.
void TfGridAdjustView::FillControls()
{
    FInitializing = true;
    cbGrid->setCurrentIndex(FRow ? cbGrid->findText(FRow->DisplayName()) : -1);
    // A missing or disabled cell shows neutral values, 0, 9999, 0 and 0, instead of its own;
    // WriteBack does not store them in a disabled cell.
    const bool on = FCell && FCell->Enabled;
    seMin->setValue(on ? FCell->MinDiff : 0);
    seMax->setValue(on ? FCell->MaxDiff : 9999);
    seUp->setValue(on ? FCell->MaxMoveUp : 0);
    seDown->setValue(on ? FCell->MaxMoveDown : 0);
    FInitializing = false;
    RepaintMatrix();
}

// Stores the controls in the current row, cell and mirror cell, then repaints. It does not set the
// flag or refill the controls, so it can run on each change of a spin box.
void TfGridAdjustView::WriteBack()
{
    if (FRow) {
        const int i = cbGrid->currentIndex();
        // The grid is found again by its display name, the text the combo box was filled with.
        // Without a selected entry the row is given a null grid info.
        FRow->SetGridInfo(i >= 0 ? FGridInfos->GetGridInfo(cbGrid->itemText(i)) : nullptr);
    }
    if (FCell && FCell->Enabled) {
        FCell->MinDiff = seMin->value();
        FCell->MaxDiff = seMax->value();
        FCell->MaxMoveUp = seUp->value();
        FCell->MaxMoveDown = seDown->value();
    }
    // Both orders of a pair keep the same thickness limits.
    if (FMirror && FMirror->Enabled) {
        // The movement limits are left out: they belong to the row being adjusted and may differ
        // between the two orders.
        FMirror->MinDiff = seMin->value();
        FMirror->MaxDiff = seMax->value();
    }
    RepaintMatrix();
}

// Enables the controls according to the current cell and row. The up and down limits each need
// their own direction to be enabled as well, so a cell may allow editing of just one of them.
void TfGridAdjustView::UpdateControlStates()
{
    const bool on = FCell && FCell->Enabled;
    cellGroup->setEnabled(on);
    seMin->setEnabled(on);
    seMax->setEnabled(on);
    seUp->setEnabled(on && FCell->EnabledUp);
    seDown->setEnabled(on && FCell->EnabledDown);
    // Inserting above and resetting a row are not offered for the first row, index 0, or without a
    // current row.
    findChild<QAction *>(QStringLiteral("aInsertRow"))->setEnabled(sgMatrix->currentRow() > 0);
    findChild<QAction *>(QStringLiteral("aDefaultRow"))->setEnabled(sgMatrix->currentRow() > 0);
    // At least two rows must remain to form a pair: with three rows one can be deleted, after
    // which the action is disabled.
    findChild<QAction *>(QStringLiteral("aDeleteRow"))->setEnabled(FCopy->Count() > 2);
}

// Collects the rows whose grid is not available and asks once for all of them. True when none is
// missing or the user chooses to continue; No is the default.
bool TfGridAdjustView::NameCheck()
{
    QString missing;
    for (int r = 0; r < FCopy->Count(); ++r)
        if (cbGrid->findText(FCopy->Items(r)->DisplayName()) < 0)
            missing += FCopy->Items(r)->DisplayName() + QLatin1Char('\n');
    if (missing.isEmpty())
        return true;
    return gavAsk(QStringLiteral("These grid names or files are not present: \n\n") + missing
                      + QStringLiteral("\nContinue anyway?"),
                  {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, TMsgDlgBtn::mbNo)
           == TModalResult::mrYes;
}

// The check box has no handler of its own, so its state reaches the copy only here. Call it before
// the copy is exported or run.
void TfGridAdjustView::TakeOptions()
{
    FCopy->EnableDisableCells();
    FCopy->FillBlanks = cbFillBlanks->isChecked();
}

void TfGridAdjustView::SetAll(const QString &ACaption, const QString &APrompt, const QString &AInitial, bool ANegative,
                              const QString &AMessage, int AWhich)
{
    QString text = AInitial;
    // Repeats until a usable number is entered or the user cancels. The text is kept between
    // attempts, so it can be corrected instead of typed again.
    for (;;) {
        bool ok = false;
        text = QInputDialog::getText(this, ACaption, APrompt, QLineEdit::Normal, text, &ok);
        if (!ok)
            return;
        double number = 0;
        // The number is read with the program's decimal separator, the same one the matrix is
        // painted with, not with that of the system locale.
        const bool isNumber = TryStrToFloat(text.trimmed(), number, ProgramFormatSettings().DecimalSeparator);
        const std::optional<double> v = isNumber ? std::optional<double>(number) : std::nullopt;
        if (!v) {
            if (AskUser(AMessage, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel})
                != TModalResult::mrOk)
                return;
            continue;
        }
        // A wrong sign brings the prompt back without a message. For the downward limit -5 is
        // taken and 5 is asked again; zero is accepted for either sign.
        if (ANegative ? *v > 0 : *v < 0)
            continue;
        switch (AWhich) {
        case 0: FCopy->InitMinDiff(*v); break;
        case 1: FCopy->InitMaxDiff(*v); break;
        case 2: FCopy->InitMaxMoveUp(*v); break;
        default: FCopy->InitMaxMoveDown(*v); break;
        }
        Refresh();
        return;
    }
}

// Runs the engine on the copy, so the control values and options are stored there first. Past the
// name check the dialog closes with accept even when the run failed; the caller therefore has to
// ask the controller's HasExecuted and not rely on the dialog result alone.
void TfGridAdjustView::ExecuteClick()
{
    if (!NameCheck())
        return;
    WriteBack();
    TakeOptions();
    // Keeps a second run or a cancel from being started if events are handled while the engine
    // works.
    bExecute->setEnabled(false);
    bCancel->setEnabled(false);
    bool ok = false;
    try {
        ok = FAdjustEngine->Execute(FGridInfos, FCopy.get(), FPostfix, FCopy->FillBlanks, false);
    } catch (const kv::EKvError &e) {
        LogCaught(QStringLiteral("TfGridAdjustView"), QStringLiteral("ExecuteClick"));
        AskUser(QString::fromUtf8(e.what()), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
    // The controller's settings are replaced only after success. After an error or a false result
    // they keep the limits they had.
    if (ok)
        FAdjustSettings->Assign(*FCopy);
    bExecute->setEnabled(true);
    bCancel->setEnabled(true);
    accept();
}

// ---- Grid Adjustment and Evaluation -------------------------------------------------------

bool ExecuteProjectGridAdjustment(TekKalvoraGridAdjustmentController *AController, QWidget *AParent)
{
    // The grids must be collected before the editor is built, since its constructor reads the list
    // for the defaults and the combo box.
    AController->CollectAdjustGridInfos();
    TekGTAdjustController *adjust = AController->GTAdjustController();
    // Creates the surfaces as part of the engine's run, while the editor is still open. The hook
    // is removed after the dialog so that it applies to this run only.
    adjust->OnAfterExecute = [AController](TekGTAdjustEngine *) { AController->CreateAdjustedSurfaces(); };
    // Resets the result of an earlier run, which would otherwise be taken for a success of this
    // one.
    adjust->SetHasExecuted(false);
    bool accepted = false;
    {
        // The inner block destroys the editor before the lists are touched again: it keeps a
        // pointer to the grid list, and its destructor takes its callback off the engine.
        TfGridAdjustView editor(AController->GridInfosAdjust(), adjust->AdjustSettings(), adjust->AdjustEngine(),
                                AController->PostfixAdjust, AParent);
        accepted = editor.exec() == QDialog::Accepted;
    }
    adjust->OnAfterExecute = {};
    // On success the grid list stays filled, because the difference and isopach steps need it and
    // are offered only while it has entries.
    if (accepted && adjust->HasExecuted())
        return true;
    // Without a run the settings drop their grid infos before the list itself is cleared.
    adjust->AdjustSettings()->ClearAdjustGridInfos();
    AController->GridInfosAdjust()->Clear();
    return false;
}

TfKalvoraGridAdjustmentView::TfKalvoraGridAdjustmentView(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("fKalvoraGridAdjustmentView"));
    setWindowTitle(QStringLiteral("Grid Adjustment and Evaluation"));
    auto edit = [](const char *AName) {
        auto *e = new QLineEdit;
        e->setObjectName(QString::fromLatin1(AName));
        return e;
    };
    auto button = [](const QString &AText, const char *AName) {
        auto *b = new QPushButton(AText);
        b->setObjectName(QString::fromLatin1(AName));
        return b;
    };
    edPostfixAdjust = edit("edPostfixAdjust");
    edPostfixDiff = edit("edPostfixDiff");
    edPostfixIsopach = edit("edPostfixIsopach");
    bSetupExecute = button(QStringLiteral("Setup / Execute"), "bSetupExecute");
    cbRunDiffIsopach = new QCheckBox(QStringLiteral("Run Diff. and Isopach"));
    cbRunDiffIsopach->setObjectName(QStringLiteral("cbRunDiffIsopach"));
    bDiffExecute = button(QStringLiteral("Execute"), "bDiffExecute");
    bIsopachExecute = button(QStringLiteral("Execute"), "bIsopachExecute");
    bCancel = button(QStringLiteral("Cancel"), "bCancel");
    bOK = button(QStringLiteral("OK / Close"), "bOK");
    // Builds one titled box with a postfix field and its button. The check box is optional; only
    // the adjustment group passes one.
    auto group = [](const QString &ACaption, QLineEdit *AEdit, QPushButton *AButton, QCheckBox *ACheck) {
        auto *g = new QGroupBox(ACaption);
        auto *l = new QFormLayout(g);
        l->addRow(QStringLiteral("Postfix:"), AEdit);
        l->addRow(AButton);
        if (ACheck)
            l->addRow(ACheck);
        return g;
    };
    auto *top = new QVBoxLayout(this);
    top->addWidget(group(QStringLiteral("Adjustment"), edPostfixAdjust, bSetupExecute, cbRunDiffIsopach));
    top->addWidget(group(QStringLiteral("Generate Difference Grids"), edPostfixDiff, bDiffExecute, nullptr));
    top->addWidget(group(QStringLiteral("Generate Isopach Grids"), edPostfixIsopach, bIsopachExecute, nullptr));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bCancel);
    buttons->addWidget(bOK);
    top->addLayout(buttons);
    connect(bSetupExecute, &QPushButton::clicked, this, &TfKalvoraGridAdjustmentView::SetupExecuteClick);
    connect(bDiffExecute, &QPushButton::clicked, this, &TfKalvoraGridAdjustmentView::DifferenceExecuteClick);
    connect(bIsopachExecute, &QPushButton::clicked, this, &TfKalvoraGridAdjustmentView::IsopachExecuteClick);
    connect(bOK, &QPushButton::clicked, this, &TfKalvoraGridAdjustmentView::OKClick);
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(TqmRegistry::GetFormKeyName(this), this);
}

// The grid lists last for one opening of the window, so difference and isopach runs need a new
// adjustment the next time.
TfKalvoraGridAdjustmentView::~TfKalvoraGridAdjustmentView()
{
    if (KvGridAdjustment)
        KvGridAdjustment->ClearGridInfos();
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(TqmRegistry::GetFormKeyName(this), this);
}

// Loads the postfixes from the controller. KvGridAdjustment must be set before this is called; the
// constructor does not read it.
void TfKalvoraGridAdjustmentView::FormShow()
{
    if (!KvGridAdjustment)
        return;
    edPostfixAdjust->setText(KvGridAdjustment->PostfixAdjust);
    edPostfixDiff->setText(KvGridAdjustment->PostfixDiff);
    edPostfixIsopach->setText(KvGridAdjustment->PostfixIsopach);
    UpdateButtons();
}

// The difference and isopach buttons follow the adjusted grid list, so this has to run after each
// step that may fill or clear it.
void TfKalvoraGridAdjustmentView::UpdateButtons()
{
    bSetupExecute->setEnabled(KvGridAdjustment && KvGridAdjustment->IsReadyAdjust());
    bDiffExecute->setEnabled(KvGridAdjustment && KvGridAdjustment->IsReadyDiff());
    bIsopachExecute->setEnabled(KvGridAdjustment && KvGridAdjustment->IsReadyIsopach());
}

bool TfKalvoraGridAdjustmentView::CheckPostfix(const QLineEdit *AEdit, const QString &AMessage)
{
    if (!AEdit->text().isEmpty())
        return true;
    AskUser(AMessage, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
    return false;
}

// Takes the fields over into the controller, which the runs read the postfixes from, so it comes
// before a run. KvGridAdjustment must not be null here.
void TfKalvoraGridAdjustmentView::Store()
{
    KvGridAdjustment->PostfixAdjust = edPostfixAdjust->text();
    KvGridAdjustment->PostfixDiff = edPostfixDiff->text();
    KvGridAdjustment->PostfixIsopach = edPostfixIsopach->text();
    KvGridAdjustment->IsActiveDiff = true;
    KvGridAdjustment->IsActiveIsopach = true;
}

void TfKalvoraGridAdjustmentView::SetupExecuteClick()
{
    if (!KvGridAdjustment) {
        AskUser(QStringLiteral("The grid adjustment can not be performed"), TMsgDlgType::mtInformation,
                {TMsgDlgBtn::mbOK});
        return;
    }
    if (!CheckPostfix(edPostfixAdjust, QStringLiteral("Postfix for generated files and objects is not set")))
        return;
    Store();
    // The chain stops at the first step that fails: differences are made only after a completed
    // adjustment with the box ticked, isopachs only after the differences, and the message appears
    // only when all three succeeded. False suppresses the overwrite messages in this combined run.
    if (ExecuteProjectGridAdjustment(KvGridAdjustment, this) && cbRunDiffIsopach->isChecked()
        && KvGridAdjustment->ExecuteDifference(false) && KvGridAdjustment->ExecuteIsopach(false))
        AskUser(QStringLiteral("Adjustment, difference and isopach grids completed"), TMsgDlgType::mtInformation,
                {TMsgDlgBtn::mbOK});
    UpdateButtons();
}

void TfKalvoraGridAdjustmentView::DifferenceExecuteClick()
{
    if (!CheckPostfix(edPostfixDiff, QStringLiteral("Postfix for generated difference grid files is not set")))
        return;
    Store();
    // Started by its own button, the run asks for overwrite messages. The completion message is
    // left out while the combined run is ticked.
    if (KvGridAdjustment->ExecuteDifference(true) && !cbRunDiffIsopach->isChecked())
        AskUser(QStringLiteral("Difference grids completed"), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
    UpdateButtons();
}

void TfKalvoraGridAdjustmentView::IsopachExecuteClick()
{
    if (!CheckPostfix(edPostfixIsopach, QStringLiteral("Postfix for generated isopach grid files is not set")))
        return;
    Store();
    if (KvGridAdjustment->ExecuteIsopach(true) && !cbRunDiffIsopach->isChecked())
        AskUser(QStringLiteral("Isopach grids completed"), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
    UpdateButtons();
}

void TfKalvoraGridAdjustmentView::OKClick()
{
    // The checks stop at the first empty field, so one message is shown at a time and the window
    // stays open.
    if (!CheckPostfix(edPostfixAdjust, QStringLiteral("Postfix for generated files and objects is not set"))
        || !CheckPostfix(edPostfixDiff, QStringLiteral("Postfix for generated difference grid files is not set"))
        || !CheckPostfix(edPostfixIsopach, QStringLiteral("Postfix for generated isopach grid files is not set")))
        return;
    // Without a controller there is nothing to store and the window just closes.
    if (KvGridAdjustment)
        Store();
    accept();
}
