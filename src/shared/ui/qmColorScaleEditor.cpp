/*
 * Edits a caller's colour scale in place: a grid lists the nodes with the last one on top, and a
 * colour bar shows the result. FillGrid writes the scale to the grid, ReadGrid rebuilds the scale
 * from the grid, and ColorScaleChanged passes a change on. FOrig keeps the state at SetColorScale,
 * which Cancel puts back. FGridUpdating, FStartup and FInitializing stop the handlers from
 * answering changes the code makes itself. OK, Apply, the fit and the saving methods call
 * ValidateGrid before ReadGrid, as ReadGrid replaces what it cannot parse.
 */
#include "qmColorScaleEditor.h"
#include "qmHelp.h"
#include "kvLog.h"

#include "qmColorBar.h"
#include "qmColorScale.h"
#include "qmRegistry.h"
#include "qmWidgetUtils.h"

#include <kvFormatSettings.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString kColorScaleGeneralSettings = QStringLiteral("\\GeneralSettings");
const QString kMissingFolder = QStringLiteral(
    "Please, Select a folder with your colorscale files in 'General Settings' on the 'Color and Symbols' tab");

// One handler serves all editors of the process. A static inside the function is built at first
// use, so the order of static initialisation across files does not matter.
TfColorScaleEditor::TInputBoxHandler &InputBoxHandler()
{
    static TfColorScaleEditor::TInputBoxHandler handler;
    return handler;
}

bool InputQuery(QWidget *owner, const QString &caption, const QString &prompt, QString &value)
{
    // A set handler replaces the dialog altogether and decides both the text and the result.
    // Without one, value changes only on OK, so a cancelled dialog leaves it untouched.
    if (InputBoxHandler())
        return InputBoxHandler()(caption, prompt, value);
    bool ok = false;
    const QString text = QInputDialog::getText(owner, caption, prompt, QLineEdit::Normal, value, &ok);
    if (ok)
        value = text;
    return ok;
}

// False for a cell without an item as well as for text that does not parse with the program's
// decimal separator.
bool CellToFloat(const QTableWidgetItem *item, double &value)
{
    return item != nullptr && TryStrToFloat(item->text(), value, ProgramFormatSettings().DecimalSeparator);
}

bool CellToInt(const QTableWidgetItem *item, int &value)
{
    if (item == nullptr)
        return false;
    bool ok = false;
    // toInt gives 0 on failure, so callers must go by the result and not by the value. An empty
    // cell and "12.5" both fail.
    value = item->text().trimmed().toInt(&ok);
    return ok;
}

QString CellText(const QTableWidget *grid, int row, int col)
{
    const QTableWidgetItem *item = grid->item(row, col);
    return item == nullptr ? QString() : item->text();
}

// Reuses the cell's item where there is one and so keeps its background. Cells that are not
// editable stay enabled and selectable, so they are not greyed out.
void SetCell(QTableWidget *grid, int row, int col, const QString &text, bool editable)
{
    QTableWidgetItem *item = grid->item(row, col);
    if (item == nullptr) {
        item = new QTableWidgetItem;
        grid->setItem(row, col, item);
    }
    item->setText(text);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editable)
        flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
}

// Logarithmic spreading between the end values v0 and vn (both above 0,
// different): to-log makes evenly spaced values evenly spaced in log10,
// to-linear undoes it. Both keep the ends.
double LogTransform(double v, double v0, double vn, bool toLog)
{
    // With ends 1 and 100, h is 99 / 2 = 49.5 and g is 1. The middle value 50.5 then goes to
    // 10^(49.5 / 49.5) = 10, and 10 goes back to 49.5 * 1 + 1 = 50.5. Equal ends would make h 0 /
    // 0, so the caller has to rule them out.
    const double h = (vn - v0) / std::log10(vn / v0);
    const double g = v0 - h * std::log10(v0);
    if (toLog)
        return std::pow(10.0, (v - g) / h);
    return h * std::log10(v) + g;
}

// Exactly the same nodes, switches and name.
bool SameScale(const TqmColorScale &a, const TqmColorScale &b)
{
    // The counts are compared before the loop, so both lists can be indexed with the same i.
    if (a.Discrete() != b.Discrete() || a.Logarithmic() != b.Logarithmic() || a.ShowLog() != b.ShowLog()
        || a.Name() != b.Name() || a.ColorNodes().Count() != b.ColorNodes().Count())
        return false;
    for (int i = 0; i < a.ColorNodes().Count(); ++i) {
        const TqmColorNode *x = a.ColorNodes()[i];
        const TqmColorNode *y = b.ColorNodes()[i];
        if (x->Value() != y->Value() || x->Color() != y->Color())
            return false;
    }
    return true;
}

} // namespace

TfColorScaleEditor::TInputBoxHandler TfColorScaleEditor::SetInputBoxHandler(TInputBoxHandler AHandler)
{
    // Returning the former handler lets a caller put it back afterwards. The moved-from slot is
    // assigned at once, so its unspecified state is not seen.
    TInputBoxHandler previous = std::move(InputBoxHandler());
    InputBoxHandler() = std::move(AHandler);
    return previous;
}

TfColorScaleEditor::TfColorScaleEditor(QWidget *AOwner)
    : QDialog(AOwner),
      FRegistry(std::make_unique<TqmRegistry>(QStringLiteral("Software\\Ekor\\Shared"))),
      FOrig(std::make_unique<TqmColorScale>())
{
    SetHelpContext(this, 5000);
    // GetRegistryKeyName uses the object name, so it has to be set before the registry is read
    // further down.
    setObjectName(QStringLiteral("fColorScaleEditor"));
    setWindowTitle(QStringLiteral("Color Scale Editor"));
    setMinimumSize(606, 400);
    resize(590, 388);

    Grid = new QTableWidget(this);
    Grid->setColumnCount(6);
    // The table's own headers are hidden. Row 0 and column 0 are ordinary cells that
    // SetGridHeaders fills, so node rows start at 1.
    Grid->horizontalHeader()->setVisible(false);
    Grid->verticalHeader()->setVisible(false);
    Grid->verticalHeader()->setDefaultSectionSize(20);
    Grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::AllEditTriggers);

    bAdd = new QPushButton(QStringLiteral("Add"), this);
    bInsert = new QPushButton(QStringLiteral("Insert"), this);
    bDelete = new QPushButton(QStringLiteral("Delete"), this);
    bClear = new QPushButton(QStringLiteral("Clear..."), this);
    bFlip = new QPushButton(QStringLiteral("Flip"), this);
    cbDiscrete = new QCheckBox(QStringLiteral("Discrete"), this);

    rgLinLog = new QGroupBox(QStringLiteral("Lin/Log Settings"), this);
    rgLinLogButtons = new QButtonGroup(this);
    auto *linLogLayout = new QVBoxLayout(rgLinLog);
    const QStringList choices{QStringLiteral("Linear"), QStringLiteral("Distribute Logarithmic"),
                              QStringLiteral("Show Logarithmic")};
    for (int i = 0; i < choices.size(); ++i) {
        auto *radio = new QRadioButton(choices[i], rgLinLog);
        // The button id is the choice number used by the lin/log code: 0 linear, 1 distribute
        // logarithmic, 2 show logarithmic.
        rgLinLogButtons->addButton(radio, i);
        linLogLayout->addWidget(radio);
    }
    rgLinLogButtons->button(0)->setChecked(true);

    gbData = new QGroupBox(QStringLiteral("Data"), this);
    lMaxValueName = new QLabel(QStringLiteral("Max:"), gbData);
    lMinValueName = new QLabel(QStringLiteral("Min:"), gbData);
    seMaxValue = new QDoubleSpinBox(gbData);
    seMinValue = new QDoubleSpinBox(gbData);
    for (QDoubleSpinBox *se : {seMaxValue, seMinValue}) {
        se->setDecimals(5);
        se->setRange(-1e300, 1e300);
    }
    bFitToData = new QPushButton(QStringLiteral("Fit To Min/Max"), gbData);
    auto *dataLayout = new QGridLayout(gbData);
    dataLayout->addWidget(lMaxValueName, 0, 0);
    dataLayout->addWidget(seMaxValue, 0, 1);
    dataLayout->addWidget(lMinValueName, 1, 0);
    dataLayout->addWidget(seMinValue, 1, 1);
    dataLayout->addWidget(bFitToData, 2, 0, 1, 2);

    ColorBar = new TqmColorBar(this);
    ColorBar->setFixedHeight(56);
    ColorBar->SetVertical(false);

    bImport = new QPushButton(QStringLiteral("Import..."), this);
    bExport = new QPushButton(QStringLiteral("Export..."), this);
    bOK = new QPushButton(QStringLiteral("&OK"), this);
    bApply = new QPushButton(QStringLiteral("Apply"), this);
    bCancel = new QPushButton(QStringLiteral("Cancel"), this);
    bOK->setAutoDefault(false);

    auto *side = new QVBoxLayout;
    for (QWidget *w :
         {static_cast<QWidget *>(bAdd), static_cast<QWidget *>(bInsert), static_cast<QWidget *>(bDelete),
          static_cast<QWidget *>(bClear), static_cast<QWidget *>(bFlip), static_cast<QWidget *>(cbDiscrete),
          static_cast<QWidget *>(rgLinLog), static_cast<QWidget *>(gbData)})
        side->addWidget(w);
    side->addStretch();
    auto *top = new QHBoxLayout;
    top->addWidget(Grid, 1);
    top->addLayout(side);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(bImport);
    buttons->addWidget(bExport);
    buttons->addStretch();
    buttons->addWidget(bOK);
    buttons->addWidget(bApply);
    buttons->addWidget(bCancel);
    auto *main = new QVBoxLayout(this);
    main->addLayout(top, 1);
    main->addWidget(ColorBar);
    main->addLayout(buttons);

    connect(bAdd, &QPushButton::clicked, this, [this]() { bAddClick(); });
    connect(bInsert, &QPushButton::clicked, this, [this]() { bInsertClick(); });
    connect(bDelete, &QPushButton::clicked, this, [this]() { bDeleteClick(); });
    connect(bClear, &QPushButton::clicked, this, [this]() { bClearClick(); });
    connect(bFlip, &QPushButton::clicked, this, [this]() { bFlipClick(); });
    // clicked and idClicked report clicks only, not setChecked from code, so SetLinLogChoice has
    // to call rgLinLogClick itself.
    connect(cbDiscrete, &QCheckBox::clicked, this, [this]() { cbDiscreteClick(); });
    connect(rgLinLogButtons, &QButtonGroup::idClicked, this, [this](int) { rgLinLogClick(); });
    connect(bFitToData, &QPushButton::clicked, this, [this]() { bFitToDataClick(); });
    connect(seMaxValue, &QDoubleSpinBox::valueChanged, this, [this](double) { UpdateControls(); });
    connect(seMinValue, &QDoubleSpinBox::valueChanged, this, [this](double) { UpdateControls(); });
    connect(Grid, &QTableWidget::cellClicked, this, [this](int r, int c) { GridCellClicked(r, c); });
    connect(Grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *) { GridCellChanged(); });
    connect(bImport, &QPushButton::clicked, this, [this]() { bImportClick(); });
    connect(bExport, &QPushButton::clicked, this, [this]() { bExportClick(); });
    connect(bOK, &QPushButton::clicked, this, [this]() { bOKClick(); });
    connect(bApply, &QPushButton::clicked, this, [this]() { bApplyClick(); });
    connect(bCancel, &QPushButton::clicked, this, [this]() { bCancelClick(); });

    // FormCreate
    FRegistry->GetValue(GetRegistryKeyName(), this);
    ColorBar->SetShowLabels(true);
    ColorBar->LeftAxis()->setTickLabelRotation(0);
    // These menus have no parent widget and belong to the unique pointers. FPredefinedMenu serves
    // as the list of names that BuildImportMenu copies from.
    FPredefinedMenu = std::make_unique<QMenu>();
    FImportMenu = std::make_unique<QMenu>();
    FExportMenu = std::make_unique<QMenu>();
    QStringList names;
    TqmColorScale::GetPredefinedNames(names);
    for (const QString &name : names)
        FPredefinedMenu->addAction(name);
    SetAllowChange(true);
    SetAllowApply(true);
    SetStandAlone(false);
    // GridCellChanged ignores cell changes until showEvent clears this flag.
    FStartup = true;
    FillGrid();
}

TfColorScaleEditor::~TfColorScaleEditor()
{
    // FormDestroy
    FRegistry->SetValue(GetRegistryKeyName(), this);
}

QString TfColorScaleEditor::GetRegistryKeyName() const
{
    // For demo.exe this gives \demo\fColorScaleEditor, so programs with different names keep
    // separate entries in the shared store.
    return QStringLiteral("\\") + QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName()
           + QStringLiteral("\\") + objectName();
}

void TfColorScaleEditor::showEvent(QShowEvent *AEvent)
{
    QDialog::showEvent(AEvent);
    FStartup = false; // FormActivate
}

double TfColorScaleEditor::MinValue() const
{
    return seMinValue->value();
}
void TfColorScaleEditor::SetMinValue(double AValue)
{
    seMinValue->setValue(AValue);
}
double TfColorScaleEditor::MaxValue() const
{
    return seMaxValue->value();
}
void TfColorScaleEditor::SetMaxValue(double AValue)
{
    seMaxValue->setValue(AValue);
}

int TfColorScaleEditor::RowToNodeIndex(int ARow) const
{
    // Inverse of the layout in FillGrid. With 3 nodes the grid has 4 rows: row 1 gives 4 - 1 - 1 =
    // 2, the last node, and row 3 gives 0. The header row gives 3 and no current row (-1) gives 4,
    // both outside the list, so callers check the range.
    return Grid->rowCount() - ARow - 1;
}

int TfColorScaleEditor::LinLogChoice() const
{
    // checkedId is -1 when no button is checked, which then counts as linear.
    return std::max(0, rgLinLogButtons->checkedId());
}

// Acts like a click by the user, including the reading of the grid and the spreading of the
// values, unless FInitializing is set. Setting the present choice again does nothing.
void TfColorScaleEditor::SetLinLogChoice(int AChoice)
{
    if (AChoice == LinLogChoice())
        return;
    rgLinLogButtons->button(AChoice)->setChecked(true);
    if (!FInitializing)
        rgLinLogClick();
}

void TfColorScaleEditor::SetColorScale(TqmColorScale *AScale)
{
    // While this is set, cbDiscreteClick and rgLinLogClick return at once, so loading the switches
    // cannot alter the scale they are loaded from.
    FInitializing = true;
    FColorScale = AScale;
    ColorBar->SetColorScale(AScale);
    // This is the copy that bCancelClick compares with and restores from. It is taken once per
    // SetColorScale and not renewed by Apply.
    FOrig->Assign(AScale);
    if (AScale != nullptr) {
        cbDiscrete->setChecked(AScale->Discrete());
        // Show-logarithmic wins over logarithmic, because rgLinLogClick sets both switches for
        // choice 2 and only the logarithmic one for choice 1.
        int choice = AScale->Logarithmic() ? 1 : 0;
        if (AScale->ShowLog())
            choice = 2;
        rgLinLogButtons->button(choice)->setChecked(true);
    }
    FillGrid();
    ColorScaleChanged();
    FInitializing = false;
}

void TfColorScaleEditor::ColorScaleChanged()
{
    if (FColorScale == nullptr)
        return;
    // The range comes before the repaint, so the bar is drawn with the new ends. This call can
    // switch a logarithmic scale with values below 0 to linear; FireUpdate comes last and so
    // covers that change too.
    ColorBar->AdjustMinMaxToScale();
    ColorBar->Repaint();
    FColorScale->FireUpdate();
}

void TfColorScaleEditor::SetGridHeaders()
{
    SetCell(Grid, 0, 0, QString(), false);
    SetCell(Grid, 0, 1, QStringLiteral("Value"), false);
    SetCell(Grid, 0, 2, QStringLiteral("Red"), false);
    SetCell(Grid, 0, 3, QStringLiteral("Green"), false);
    SetCell(Grid, 0, 4, QStringLiteral("Blue"), false);
    SetCell(Grid, 0, 5, QString(), false);
    // The numbers count from the top, so row 1 is the last node of the scale.
    for (int r = 1; r < Grid->rowCount(); ++r)
        SetCell(Grid, r, 0, QString::number(r), false);
}

void TfColorScaleEditor::FillGrid()
{
    // Each new cell text fires itemChanged. Without the flag GridCellChanged would call ReadGrid
    // on a half-filled grid and rebuild the scale from it.
    FGridUpdating = true;
    const int n = FColorScale == nullptr ? 0 : FColorScale->ColorNodes().Count();
    if (n == 0) {
        // An empty scale gets one blank row to type into. As soon as one of its four cells is
        // filled ReadGrid makes a node of it: the value 5 alone gives a white node at 5. The
        // background is cleared because the row may still carry the colour of a former node.
        Grid->setRowCount(2);
        for (int c = 1; c < 6; ++c) {
            SetCell(Grid, 1, c, QString(), c < 5);
            Grid->item(1, c)->setBackground(QBrush());
        }
    } else {
        Grid->setRowCount(n + 1);
        for (int i = 0; i < n; ++i) {
            const TqmColorNode *node = FColorScale->ColorNodes()[i];
            const int row = n - i;
            // ReadGrid parses this text later, so the scale gets back the value as it is written
            // here.
            SetCell(Grid, row, 1, FloatToStrFixed(node->Value(), 5), true);
            SetCell(Grid, row, 2, QString::number(node->Red()), true);
            SetCell(Grid, row, 3, QString::number(node->Green()), true);
            SetCell(Grid, row, 4, QString::number(node->Blue()), true);
            SetCell(Grid, row, 5, QString(), false);
            Grid->item(row, 5)->setBackground(QColor(node->Red(), node->Green(), node->Blue()));
        }
    }
    SetGridHeaders();
    FGridUpdating = false;
}

// Empties the scale and builds new nodes from the cells, so node pointers taken before the call no
// longer refer to nodes of the scale.
void TfColorScaleEditor::ReadGrid()
{
    if (FColorScale == nullptr)
        return;
    try {
        FColorScale->Clear();
        bool backToLinear = false;
        const int choice = LinLogChoice();
        // Goes from the bottom row up, because the lowest row holds node 0 and AddNew appends.
        for (int r = Grid->rowCount() - 1; r >= 1; --r) {
            bool empty = true;
            for (int c = 1; c <= 4; ++c)
                empty = empty && CellText(Grid, r, c).trimmed().isEmpty();
            if (empty)
                continue; // the blank row of an empty scale
            double value = 0.0;
            const bool isNumber = CellToFloat(Grid->item(r, 1), value);
            if (!isNumber)
                value = 0.0;
            // A logarithmic choice cannot hold values of 0 or below. They become 1, and the choice
            // returns to linear after the loop, when all nodes exist; -3 in the grid thus ends as
            // 1 on a linear scale.
            if ((choice == 1 || choice == 2) && isNumber && value <= 0.0) {
                value = 1.0;
                backToLinear = true;
            }
            int rgb[3];
            for (int k = 0; k < 3; ++k) {
                int v = 0;
                // Only the low byte counts: 256 becomes 0 and 300 becomes 44. A cell without a
                // whole number gives 255.
                rgb[k] = CellToInt(Grid->item(r, 2 + k), v) ? (v & 0xFF) : 255;
            }
            FColorScale->ColorNodes().AddNew(value, kv::rgbColor(rgb[0], rgb[1], rgb[2]));
        }
        if (backToLinear) {
            FillGrid(); // show the replaced values before the choice is handled
            // Through rgLinLogClick this comes back to ReadGrid, now with choice 0, so the nested
            // call replaces no values and the recursion ends there.
            SetLinLogChoice(0);
        }
        ColorScaleChanged();
    } catch (...) {
        // ReadGrid runs inside signal handlers, and Qt does not support exceptions passing through
        // its event loop, so they end here in the log.
        LogCaught(QStringLiteral("TfColorScaleEditor"), QStringLiteral("ReadGrid"));
    }
}

// Reports the first bad row from the top and stops there, changing neither the grid nor the scale.
bool TfColorScaleEditor::ValidateGrid()
{
    for (int r = 1; r < Grid->rowCount(); ++r) {
        bool empty = true;
        for (int c = 1; c <= 4; ++c)
            empty = empty && CellText(Grid, r, c).trimmed().isEmpty();
        // A blank row passes only while the scale has no nodes, as it is then the placeholder from
        // FillGrid.
        if (empty && FColorScale != nullptr && FColorScale->ColorNodes().Count() == 0)
            continue;
        double value = 0.0;
        int component = 0;
        bool ok = CellToFloat(Grid->item(r, 1), value);
        // ok in the loop condition stops at the first bad cell. The colour parts are tested only
        // for being whole numbers; ReadGrid masks them to a byte.
        for (int c = 2; ok && c <= 4; ++c)
            ok = CellToInt(Grid->item(r, c), component);
        if (!ok) {
            MessageDlgOwnerCentered(this, QStringLiteral("Invalid numerical format in row ") + QString::number(r),
                                    TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK});
            return false;
        }
    }
    return true;
}

void TfColorScaleEditor::UpdateControls()
{
    for (QWidget *w :
         {static_cast<QWidget *>(Grid), static_cast<QWidget *>(bImport), static_cast<QWidget *>(bExport),
          static_cast<QWidget *>(bOK), static_cast<QWidget *>(bAdd), static_cast<QWidget *>(bInsert),
          static_cast<QWidget *>(bDelete), static_cast<QWidget *>(seMaxValue), static_cast<QWidget *>(seMinValue)})
        w->setEnabled(FAllowChange);
    bApply->setEnabled(FAllowChange && FAllowApply);
    bCancel->setText(FAllowChange ? QStringLiteral("Cancel") : QStringLiteral("Close"));
    // Fitting is offered only with the maximum above the minimum. Both spin boxes call this method
    // on a change, which keeps the button current.
    bFitToData->setEnabled(FAllowChange && MaxValue() > MinValue());
}

void TfColorScaleEditor::SetAllowChange(bool AValue)
{
    FAllowChange = AValue;
    UpdateControls();
}

void TfColorScaleEditor::SetAllowApply(bool AValue)
{
    FAllowApply = AValue;
    UpdateControls();
}

// With no caller waiting for a result, OK and Apply are hidden and the scale is kept by saving it
// to a file.
void TfColorScaleEditor::SetStandAlone(bool AValue)
{
    FStandAlone = AValue;
    bOK->setVisible(!AValue);
    bApply->setVisible(!AValue);
    bImport->setText(AValue ? QStringLiteral("Load...") : QStringLiteral("Import..."));
    bExport->setText(AValue ? QStringLiteral("Save As...") : QStringLiteral("Export..."));
    UpdateControls();
}

// ---------------------------------------------------------------- node buttons

void TfColorScaleEditor::bAddClick()
{
    if (FColorScale == nullptr)
        return;
    TqmColorNodes &nodes = FColorScale->ColorNodes();
    if (nodes.Count() == 0) {
        nodes.AddNew(0.0, clWhite);
    } else {
        const TqmColorNode *first = nodes.First();
        // The copy goes in front of node 0 and shows up as the new bottom row, equal to the one
        // above it.
        nodes.Insert(0, new TqmColorNode(first->Value(), first->Color()));
    }
    FillGrid();
}

void TfColorScaleEditor::bInsertClick()
{
    if (FColorScale == nullptr)
        return;
    TqmColorNodes &nodes = FColorScale->ColorNodes();
    const int row = Grid->currentRow();
    if (nodes.Count() == 0) {
        nodes.AddNew(0.0, clWhite);
    } else if (row <= 1) {
        // Row 1, the header row and no current row (-1) all end here: the copy is appended and
        // becomes the new top row.
        const TqmColorNode *last = nodes.Last();
        nodes.AddNew(last->Value(), last->Color());
    } else {
        const int index = RowToNodeIndex(row);
        if (index >= 0 && index < nodes.Count()) {
            const TqmColorNode *node = nodes[index];
            // The copy takes the node's index and the node moves up by one. The two are equal, so
            // the grid simply shows the row twice.
            nodes.Insert(index, new TqmColorNode(node->Value(), node->Color()));
        }
    }
    FillGrid();
}

void TfColorScaleEditor::bDeleteClick()
{
    if (FColorScale == nullptr || FColorScale->ColorNodes().Count() == 0)
        return;
    const int index = RowToNodeIndex(Grid->currentRow());
    if (Grid->currentRow() >= 1 && index >= 0 && index < FColorScale->ColorNodes().Count())
        FColorScale->ColorNodes().Delete(index);
    FillGrid();
}

void TfColorScaleEditor::bClearClick()
{
    if (FColorScale == nullptr)
        return;
    // No is the default button, and an answer other than Yes keeps the nodes.
    if (MessageDlgOwnerCentered(this, QStringLiteral("Clear all colors?"), TMsgDlgType::mtConfirmation,
                                TMsgDlgButtons{TMsgDlgBtn::mbNo, TMsgDlgBtn::mbYes}, TMsgDlgBtn::mbNo)
        != TModalResult::mrYes)
        return;
    FColorScale->Clear();
    FillGrid();
}

void TfColorScaleEditor::bFlipClick()
{
    if (FColorScale == nullptr)
        return;
    FColorScale->Flip();
    FillGrid();
    Grid->viewport()->update();
    ColorScaleChanged();
}

void TfColorScaleEditor::cbDiscreteClick()
{
    if (FInitializing || FColorScale == nullptr)
        return;
    FColorScale->SetDiscrete(cbDiscrete->isChecked());
    ColorScaleChanged();
}

// ---------------------------------------------------------------- lin/log

void TfColorScaleEditor::rgLinLogClick()
{
    if (FInitializing || FColorScale == nullptr)
        return;
    const int choice = LinLogChoice();
    FColorScale->SetLogarithmic(choice == 1 || choice == 2);
    FColorScale->SetShowLog(choice == 2);
    // The order matters. ReadGrid brings the grid's edits into the nodes, DistributeLog then moves
    // those nodes, and only after that may FillGrid overwrite the cells.
    ReadGrid();
    DistributeLog();
    FillGrid();
    ColorScaleChanged();
    // LinLogChoice is asked again instead of using choice, because ReadGrid or DistributeLog may
    // have fallen back to linear. The next DistributeLog needs the remembered choice to know
    // whether there is a spreading to undo.
    FLastLinLogSelected = LinLogChoice();
}

void TfColorScaleEditor::DistributeLog()
{
    if (FColorScale == nullptr)
        return;
    const int c = LinLogChoice();
    const int p = FLastLinLogSelected;
    bool toLog;
    // The values are held spread only under choice 1. Going to 1 spreads them, leaving 1 for 0 or
    // 2 undoes that, and a change between 0 and 2 leaves the values alone.
    if (c == 1)
        toLog = true;
    else if ((c == 0 || c == 2) && p == 1)
        toLog = false;
    else
        return;
    TqmColorNodes &nodes = FColorScale->ColorNodes();
    if (nodes.Count() == 0)
        return;
    // Both ends are read before the loop, which rewrites the nodes one by one, end nodes included;
    // each node must be computed from the same pair.
    const double v0 = nodes.First()->Value();
    const double vn = nodes.Last()->Value();
    // The transform takes log10 of the ends, so both must be above 0. Undoing just stops here,
    // while spreading tells the user and goes back to linear.
    if (v0 <= 0.0 || vn <= 0.0) {
        if (toLog) {
            MessageDlgOwnerCentered(this, QStringLiteral("Log transform is not available for negative values"),
                                    TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
            FillGrid(); // the switch back reads the grid: let it hold the scale's values
            SetLinLogChoice(0);
        }
        return;
    }
    // Equal ends leave nothing to spread.
    if (v0 == vn)
        return;
    for (int i = 0; i < nodes.Count(); ++i) {
        TqmColorNode *node = nodes[i];
        // The way back to linear takes log10 of the value itself, so an inner node at 0 or below
        // stays as it is. Towards logarithmic the value stands in the exponent and needs no such
        // test.
        if (!toLog && node->Value() <= 0.0)
            continue;
        node->SetValue(LogTransform(node->Value(), v0, vn, toLog));
    }
}

void TfColorScaleEditor::bFitToDataClick()
{
    if (FColorScale == nullptr || !ValidateGrid())
        return;
    // The grid is read first, so that the fit works on the values the user sees.
    ReadGrid();
    FColorScale->FitToMinMax(MinValue(), MaxValue());
    if (LinLogChoice() == 1)
        DistributeLog();
    FillGrid();
    Grid->viewport()->update();
    ColorScaleChanged();
}

// ---------------------------------------------------------------- grid events

void TfColorScaleEditor::GridCellClicked(int ARow, int ACol)
{
    // Only column 5, the colour cell, opens the picker. The blank row of an empty scale passes
    // this test, but its index 0 is then dropped by the range test, as the count is 0.
    if (ACol != 5 || ARow < 1 || FColorScale == nullptr || !FAllowChange)
        return;
    const int index = RowToNodeIndex(ARow);
    if (index < 0 || index >= FColorScale->ColorNodes().Count())
        return;
    TqmColorNode *node = FColorScale->ColorNodes()[index];
    const QColor chosen = QColorDialog::getColor(kv::toQColor(node->Color()), this);
    if (!chosen.isValid())
        return;
    node->SetColor(kv::fromQColor(chosen));
    FillGrid();
    ColorScaleChanged();
    Grid->viewport()->update();
    Grid->setCurrentCell(ARow, 4);
}

void TfColorScaleEditor::GridCellChanged()
{
    // An edit that passes this test rebuilds the whole scale at once and without ValidateGrid, so
    // a value that does not parse counts as 0 and a colour part as 255 until it is corrected.
    if (FGridUpdating || FStartup || FColorScale == nullptr)
        return;
    ReadGrid();
    Grid->viewport()->update();
}

// ---------------------------------------------------------------- import / export

QString TfColorScaleEditor::UserColorDir()
{
    return FRegistry->GetValue(kColorScaleGeneralSettings, QStringLiteral("UserColorDir"), QString());
}

void TfColorScaleEditor::ShowMissingFolderMessage()
{
    MessageDlgOwnerCentered(this, kMissingFolder, TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
}

void TfColorScaleEditor::CollectColorFiles(const QString &AFolder)
{
    // The list is rebuilt from nothing on each call, with the .lvl files first and the .clr files
    // after them.
    FUseColorFiles.clear();
    const QDir dir(AFolder);
    for (const QString &pattern : {QStringLiteral("*.lvl"), QStringLiteral("*.clr")}) {
        const QStringList files = dir.entryList(QStringList{pattern}, QDir::Files, QDir::Unsorted);
        for (const QString &file : files)
            FUseColorFiles << dir.filePath(file);
    }
}

void TfColorScaleEditor::BuildImportMenu()
{
    // Built anew for each click on Import, so a changed folder setting or new files show up
    // without reopening the dialog.
    FImportMenu->clear();
    FImportMenu->addAction(QStringLiteral("File"), this, [this]() { ImportFileClick(); });
    QMenu *predefined = FImportMenu->addMenu(QStringLiteral("Predefined"));
    for (QAction *action : FPredefinedMenu->actions()) {
        const QString name = action->text();
        // The name is captured by value, because the loop variable is gone when the user picks an
        // entry.
        predefined->addAction(name, this, [this, name]() { PredefinedClick(name); });
    }
    const QString folder = UserColorDir();
    // Without a usable folder the entry stays in the menu, but as a plain action that tells the
    // user where to choose one.
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
        CollectColorFiles(folder);
        QMenu *user = FImportMenu->addMenu(QStringLiteral("User Defined"));
        for (const QString &file : std::as_const(FUseColorFiles))
            user->addAction(QFileInfo(file).fileName(), this, [this, file]() { UserFileClick(file); });
    } else {
        FImportMenu->addAction(QStringLiteral("User Defined"), this, [this]() { ShowMissingFolderMessage(); });
    }
}

void TfColorScaleEditor::BuildExportMenu()
{
    FExportMenu->clear();
    FExportMenu->addAction(QStringLiteral("File"), this, [this]() { ExportFileClick(); });
    FExportMenu->addAction(QStringLiteral("User Defined"), this, [this]() { SaveUserDefinedClick(); });
    FExportMenu->addAction(QStringLiteral("User Defined as Default"), this, [this]() { SaveDefaultClick(); });
}

void TfColorScaleEditor::bImportClick()
{
    BuildImportMenu();
    PopupMenuBelowControl(bImport, FImportMenu.get());
}

void TfColorScaleEditor::bExportClick()
{
    BuildExportMenu();
    PopupMenuBelowControl(bExport, FExportMenu.get());
}

void TfColorScaleEditor::ImportFileClick()
{
    if (FColorScale == nullptr)
        return;
    // FLastDir is handed to the scale before Open and fetched back after it, so the folder can be
    // stored beyond the life of the scale.
    FColorScale->SetLastDir(FLastDir);
    FColorScale->Open(this);
    FLastDir = FColorScale->LastDir();
    FillGrid();
    ColorScaleChanged();
    Grid->viewport()->update();
}

void TfColorScaleEditor::PredefinedClick(const QString &AName)
{
    if (FColorScale == nullptr)
        return;
    // The switch has to come before the loading. rgLinLogClick reads the grid, which still shows
    // the old nodes, so a later switch would overwrite the loaded ones.
    SetLinLogChoice(0);
    FColorScale->InitPredefined(AName);
    FillGrid();
    ColorScaleChanged();
}

void TfColorScaleEditor::UserFileClick(const QString &AFileName)
{
    if (FColorScale == nullptr)
        return;
    // Linear first, for the same reason as in PredefinedClick: the switch reads the old grid back
    // into the scale.
    SetLinLogChoice(0);
    FColorScale->Open(AFileName);
    FillGrid();
    ColorScaleChanged();
}

void TfColorScaleEditor::ExportFileClick()
{
    if (FColorScale == nullptr || !ValidateGrid())
        return;
    // Saving works from the scale, so the grid has to be read into it first.
    ReadGrid();
    FColorScale->SaveAsDialog(this);
}

void TfColorScaleEditor::SaveToUserFolder(bool AAsDefault)
{
    if (FColorScale == nullptr || !ValidateGrid())
        return;
    const QString folder = UserColorDir();
    // The folder is checked before the name is asked for, so the user does not type one in vain.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        ShowMissingFolderMessage();
        return;
    }
    const QString caption = AAsDefault ? QStringLiteral("Save As Default") : QStringLiteral("Save to User Defined");
    QString name;
    // Asks again until the name holds more than blanks. Cancelling leaves before the grid is read
    // or a file is written.
    for (;;) {
        name.clear();
        if (!InputQuery(this, caption, QStringLiteral("Please enter filename for color scale"), name))
            return;
        if (!name.trimmed().isEmpty())
            break;
    }
    // Entering terrain gives terrain.clr. The default is stored as this bare file name, while the
    // folder is a setting of its own, UserColorDir.
    name += QStringLiteral(".clr");
    ReadGrid();
    FColorScale->SaveAs(QDir(folder).filePath(name));
    if (AAsDefault) {
        FRegistry->SetValue(kColorScaleGeneralSettings, QStringLiteral("UserColorDefault"), name);
        MessageDlgOwnerCentered(this, QStringLiteral("File saved in user defined as default"),
                                TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
    } else {
        MessageDlgOwnerCentered(this, QStringLiteral("File saved in user defined"), TMsgDlgType::mtInformation,
                                TMsgDlgButtons{TMsgDlgBtn::mbOK});
    }
}

void TfColorScaleEditor::SaveUserDefinedClick()
{
    SaveToUserFolder(false);
}
void TfColorScaleEditor::SaveDefaultClick()
{
    SaveToUserFolder(true);
}

// ---------------------------------------------------------------- closing

void TfColorScaleEditor::FireApply()
{
    // The callback is optional. Without one the edits still reach the caller's scale, as they are
    // made on it directly.
    if (FOnApply)
        FOnApply(this);
}

void TfColorScaleEditor::bOKClick()
{
    // A bad cell keeps the dialog open, and the callback does not run.
    if (!ValidateGrid())
        return;
    ReadGrid();
    FireApply();
    done(QDialog::Accepted);
}

void TfColorScaleEditor::bApplyClick()
{
    if (!ValidateGrid())
        return;
    ReadGrid();
    FireApply();
}

void TfColorScaleEditor::bCancelClick()
{
    // The scale goes back to the copy taken when it was handed in: nodes and
    // the Discrete, logarithmic and show-logarithmic switches alike.
    if (FAllowChange && FColorScale != nullptr) {
        // An unchanged scale causes no update. Since Apply does not renew FOrig, Cancel also takes
        // back what was applied, and FireApply lets the callback see the restored state.
        if (!SameScale(*FColorScale, *FOrig)) {
            FColorScale->Assign(FOrig.get());
            FColorScale->FireUpdate();
            FireApply();
        }
    }
    // A reject that arrives while done is running goes straight to QDialog and does not restore a
    // second time.
    FInCancel = true;
    done(QDialog::Rejected);
    FInCancel = false;
}

// Escape and the window's close button arrive here and not at the Cancel button. Sending them
// through bCancelClick gives them the same restoring.
void TfColorScaleEditor::reject()
{
    if (FInCancel) {
        QDialog::reject();
        return;
    }
    bCancelClick();
}

// ---------------------------------------------------------------- stand-alone

void ShowStandAloneColorScaleEditor(TqmRegistry *ARegistry, const QString &AKey, const QString &AValueName)
{
    // Without a settings store (no program object) the folder is not remembered.
    const QString lastDir =
        ARegistry ? ARegistry->GetValue(AKey, AValueName, QDir::currentPath()) : QDir::currentPath();
    // Declared before the editor, which keeps a plain pointer to it: locals are destroyed in
    // reverse order, so the scale outlives the editor.
    TqmColorScale scale;
    TfColorScaleEditor editor(QApplication::activeWindow());
    editor.SetStandAlone(true);
    editor.SetColorScale(&scale);
    editor.SetLastDir(lastDir);
    editor.SetMinValue(scale.MinValue());
    editor.SetMaxValue(scale.MaxValue());
    editor.exec();
    // Read after exec, when the editor holds the folder left by the last file import, or the
    // starting folder if there was none.
    if (ARegistry)
        ARegistry->SetValue(AKey, AValueName, editor.LastDir());
}
