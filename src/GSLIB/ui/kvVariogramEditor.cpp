/*
 * Runs the variogram editor: a modal main dialog with chart and structure grid, a dialog for
 * detailed settings, and simulation previews. The dialogs hold no model logic; they report user
 * actions through FOn... callbacks, which the controller binds to a TVariogramEditorModel. The
 * model answers through listeners registered by key, and the dialogs then reload their fields from
 * the session. Because such a reload would look like a user edit, FSuspend guards the field
 * handlers in the two editing dialogs. Listeners hold raw dialog pointers, so they have to be
 * removed before a dialog is destroyed. EditSessionVariogram is the entry point that writes the
 * data file, runs the controller and clears the coordinates.
 */
#include "kvVariogramEditor.h"

#include "kvColor.h"
#include "kvErrors.h"
#include "kvKalvoraGlobal.h"
#include "kvLog.h"
#include "kvUserQuestion.h"
#include "kvVariogramChart.h"
#include "qmColorScale.h"
#include "qmColorScaleEditor.h"
#include "qmCustomChart.h"
#include "qmGrid.h"
#include "qmRegistry.h"
#include "qmStringGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QUuid>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The order matters: the dialogs cast the combo box index straight to TekVarioStructureType and
// set the index from the enum value, so a name's position has to equal its enum value. "Power" and
// "Cosine" are also compared as text when buttons and fields are enabled.
const QStringList &VarioStructureTypeNames()
{
    static const QStringList names = {"Spherical", "Exponential", "Gaussian", "Power", "Cosine"};
    return names;
}

// Shared factory for the number fields. Without explicit bounds a field accepts -1e12 to 1e12;
// callers pass tighter limits where a value such as a nugget or a distance must not be negative.
QDoubleSpinBox *VarioSpin(QWidget *AParent, const char *AName, int ADecimals, double AStep, double AMin = -1e12,
                          double AMax = 1e12)
{
    auto *s = new QDoubleSpinBox(AParent);
    s->setObjectName(AName);
    s->setDecimals(ADecimals);
    s->setSingleStep(AStep);
    s->setRange(AMin, AMax);
    // With tracking off, valueChanged comes when the user presses Enter, leaves the field or steps
    // it, not after each digit. The handlers recalculate the model, so typing 250 would otherwise
    // run it for 2, 25 and 250.
    s->setKeyboardTracking(false);
    return s;
}

// Cell text for the grid in the default locale. The click handlers read values back from the
// cells, so the decimals chosen here are also the precision they get.
QString VarioNumber(double AValue, int ADecimals)
{
    return QLocale().toString(AValue, 'f', ADecimals);
}

// Reverse of VarioNumber: tries the default locale first, then the plain C format with a decimal
// point. Text that neither accepts gives 0 and no error.
double VarioCellNumber(const QString &AText)
{
    bool ok = false;
    double v = QLocale().toDouble(AText, &ok);
    return ok ? v : AText.toDouble();
}

// Greys the cells that mean nothing in 2D mode: "Angle3" and "AHVert"
// always, "Angle2" and "AHMin" when AHMax equals AHMin.
void InstallVarioGridPainter(TqmStringGrid *AGrid, TekGSLibMode AMode)
{
    if (AMode != TekGSLibMode::gsli2D)
        return;
    AGrid->setItemDelegate(nullptr);
    // Colouring hangs on itemChanged, so it follows whatever fills the grid and needs no call from
    // the filling code. The grid is also the connection's context object, which ends the
    // connection when the grid is destroyed.
    QObject::connect(AGrid, &QTableWidget::itemChanged, AGrid, [AGrid](QTableWidgetItem *AItem) {
        const int r = AItem->row(), c = AItem->column();
        // Row 0 holds the column titles and keeps its normal colours.
        if (r < 1)
            return;
        bool grey = c == 4 || c == 7;
        if (c == 3 || c == 6)
            grey = AGrid->Cells(5, r).compare(AGrid->Cells(6, r), Qt::CaseInsensitive) == 0;
        if (grey && AItem->foreground().color() != QColor(Qt::gray)) {
            // Setting a colour emits itemChanged again; without the blocker this handler would
            // call itself.
            const QSignalBlocker block(AGrid);
            AItem->setForeground(QColor(192, 192, 192));
            AItem->setBackground(QApplication::palette().color(QPalette::Button));
        }
    });
}

} // namespace

// Rebuilds the grid from the structures: titles in row 0, structure i in row i + 1. Code that
// turns a row into a structure index therefore subtracts 1 and treats rows below 1 as no
// selection. Both editing dialogs use this function, so their grids have the same columns.
void FillVariogramStructureGrid(TqmStringGrid *AGrid, const TekVarioModStructures *AStructures)
{
    // Read before the contents and the row count change, since shrinking the grid can move or drop
    // the current row.
    const int remembered = AGrid->Row();
    AGrid->clearContents();
    AGrid->SetFixedRows(0);
    AGrid->SetColCount(8);
    AGrid->SetRowCount(AStructures->Count() + 1);
    const QStringList titles = {"Type", "Contr.", "Angle1", "Angle2", "Angle3", "AHMax", "AHMin", "AHVert"};
    for (int c = 0; c < 8; ++c)
        AGrid->SetCells(c, 0, titles[c]);
    for (int i = 0; i < AStructures->Count(); ++i) {
        const TekVarioModStructure *s = AStructures->GetItem(i);
        // A power structure keeps its scale in HMax, in steps of 0.01, so one decimal would hide
        // it; it gets four. The other types show ranges and angles with one.
        const int d = s->StructureType() == TekVarioStructureType::vstPower ? 4 : 1;
        // In the order of titles 2 to 7; the two lists have to be changed together.
        const double v[] = {s->Angle1(), s->Angle2(), s->Angle3(), s->HMax(), s->HMin(), s->HVert()};
        AGrid->SetCells(0, i + 1, s->StructureTypeAsString());
        AGrid->SetCells(1, i + 1, VarioNumber(s->Contribution(), 5));
        for (int c = 0; c < 6; ++c)
            AGrid->SetCells(c + 2, i + 1, VarioNumber(v[c], d));
    }
    // Keeps the selected row if it still exists, else takes the last one. With three structures
    // and row 3 selected, deleting one leaves two, so row 2 becomes current. With row 1 selected,
    // adding a structure leaves row 1 current. An empty list sets no row.
    if (AStructures->Count() > 0)
        AGrid->SetRow(remembered >= 1 && remembered <= AStructures->Count() ? remembered : AStructures->Count());
}

// ---------------------------------------------------------------- main view

TTfGSLibVariogramEditorView::TTfGSLibVariogramEditorView(QWidget *AOwner, TekGSLibMode AMode)
    : QDialog(AOwner), FGSLibMode(AMode)
{
    // The constructor builds the controls, connects them and restores the saved layout last. The
    // FOn... callbacks are still empty here; the controller assigns them afterwards, which is why
    // handlers test a callback before calling it.
    setObjectName("TfGSLibVariogramEditorView");
    setWindowTitle("Variogram Editor");
    auto *lay = new QVBoxLayout(this);
    chartVariogram = NewVariogramChart(this, "chartVariogram");
    lay->addWidget(chartVariogram, 1);
    chartVariogram->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(chartVariogram, &QWidget::customContextMenuRequested, this, [this](const QPoint &APos) {
        QMenu menu(this);
        menu.addAction("Print...", this, [this] { chartVariogram->PrintPreview(); });
        menu.addAction("Properties...", this, [this] {
            TfGSLibVariogramChartEditor dlg(this);
            dlg.SetChart(chartVariogram);
            dlg.exec();
        });
        menu.exec(chartVariogram->mapToGlobal(APos));
    });

    grpModProperties = new QGroupBox("Structures", this);
    grpModProperties->setObjectName("grpModProperties");
    auto *g = new QHBoxLayout(grpModProperties);
    auto *f = new QFormLayout;
    cbbModType = new QComboBox(grpModProperties);
    cbbModType->setObjectName("cbbModType");
    cbbModType->addItems(VarioStructureTypeNames());
    edtModContribution = VarioSpin(grpModProperties, "edtModContribution", 4, 10);
    edtModContribution->setValue(100);
    chkNugget = new QCheckBox("Nugget:", grpModProperties);
    chkNugget->setObjectName("chkNugget");
    edtModNugget = VarioSpin(grpModProperties, "edtModNugget", 4, 10, 0);
    f->addRow("Structure Type:", cbbModType);
    f->addRow("Contribution:", edtModContribution);
    f->addRow(chkNugget, edtModNugget);
    g->addLayout(f);
    sgModStructures = new TqmStringGrid(grpModProperties);
    sgModStructures->setObjectName("sgModStructures");
    sgModStructures->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgModStructures->setEditTriggers(QAbstractItemView::NoEditTriggers);
    InstallVarioGridPainter(sgModStructures, FGSLibMode);
    g->addWidget(sgModStructures, 1);
    auto *b = new QVBoxLayout;
    btnAdd = new QPushButton("&Add", grpModProperties);
    btnDelete = new QPushButton("&Delete", grpModProperties);
    btnFit = new QPushButton("&Fit", grpModProperties);
    btnAdd->setObjectName("btnAdd");
    btnDelete->setObjectName("btnDelete");
    btnFit->setObjectName("btnFit");
    b->addWidget(btnAdd);
    b->addWidget(btnDelete);
    b->addWidget(btnFit);
    b->addStretch();
    g->addLayout(b);
    lay->addWidget(grpModProperties);

    auto *row = new QHBoxLayout;
    btnShowHide = new QPushButton(">>", this);
    btnShowHide->setObjectName("btnShowHide");
    btnAdvanced = new QPushButton("Advanced...", this);
    btnAdvanced->setObjectName("btnAdvanced");
    btnOK = new QPushButton("OK", this);
    btnOK->setObjectName("btnOK");
    btnSimulation = new QPushButton("Simulation...", this);
    btnSimulation->setObjectName("btnSimulation");
    row->addWidget(btnShowHide);
    row->addWidget(btnAdvanced);
    row->addStretch();
    row->addWidget(btnSimulation);
    row->addWidget(btnOK);
    lay->addLayout(row);

    // The new state is the opposite of what is on screen, so no separate flag has to be kept in
    // step with the group's visibility.
    connect(btnShowHide, &QPushButton::clicked, this, [this] { ShowStructures(!grpModProperties->isVisible()); });
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnAdvanced, &QPushButton::clicked, this, [this] {
        // Folds the structure panel away first, as the advanced dialog edits the same structures.
        // processEvents carries out the pending resize and repaint before the callback opens the
        // other dialog.
        ShowStructures(false);
        QCoreApplication::processEvents();
        if (FOnEditVariogramAdvanced)
            FOnEditVariogramAdvanced();
    });
    connect(btnSimulation, &QPushButton::clicked, this, [this] {
        QCoreApplication::processEvents();
        if (FOnShowSimDlg)
            FOnShowSimDlg();
    });
    connect(btnFit, &QPushButton::clicked, this, [this] {
        if (FOnExecuteModelFit)
            FOnExecuteModelFit();
    });
    connect(btnAdd, &QPushButton::clicked, this, [this] {
        // Index -1 asks for a new structure. StructureEdited sends the index of an existing one
        // through the same callback, so this argument alone tells adding from changing.
        if (FOnAddModelStructure)
            FOnAddModelStructure(-1, TekVarioStructureType(cbbModType->currentIndex()), edtModContribution->value());
    });
    connect(btnDelete, &QPushButton::clicked, this, [this] {
        // Grid row 1 is structure 0. A current row of 0 (titles) or -1 (none) deletes nothing.
        if (sgModStructures->Row() >= 1 && FOnDeleteModelStructure)
            FOnDeleteModelStructure(sgModStructures->Row() - 1);
    });
    connect(cbbModType, &QComboBox::currentIndexChanged, this, [this] {
        if (!FSuspend)
            StructureEdited();
    });
    connect(edtModContribution, &QDoubleSpinBox::valueChanged, this, [this] {
        if (!FSuspend)
            StructureEdited();
    });
    connect(chkNugget, &QCheckBox::clicked, this, [this] {
        if (!FSuspend)
            NuggetClicked();
    });
    connect(edtModNugget, &QDoubleSpinBox::valueChanged, this, [this] {
        if (!FSuspend)
            NuggetEdited();
    });
    connect(sgModStructures, &QTableWidget::cellClicked, this, [this](int ARow, int) {
        if (ARow < 1)
            return;
        // Loading the clicked row into the two fields is not an edit. Without the blockers the
        // first assignment would run StructureEdited and send the new type together with the
        // contribution still left from the previous row.
        const QSignalBlocker b1(cbbModType), b2(edtModContribution);
        cbbModType->setCurrentIndex(
            int(TekVarioModStructure::GetStructureTypeFromString(sgModStructures->Cells(0, ARow))));
        edtModContribution->setValue(VarioCellNumber(sgModStructures->Cells(1, ARow)));
        // Needed by hand because the blocked combo box reports no change, and whether Fit is
        // allowed depends on the type just loaded.
        UpdateButtons();
    });

    // The columns must exist before their saved widths can be applied below. The single row stands
    // for the titles, so UpdateButtons sees a grid without structures and disables Fit and Delete.
    sgModStructures->SetColCount(8);
    sgModStructures->SetRowCount(1);
    grpModProperties->setVisible(false);
    UpdateButtons();
    resize(640, 455);
    // Placement, the structure grid's column widths and the chart's axes as
    // the user left them.
    if (TqmRegistry *reg = ProgramRegistry()) {
        reg->GetValue(this);
        reg->GetColWidths(this, QStringLiteral("Structures"), sgModStructures);
        LoadChartAxes(chartVariogram, reg, TqmRegistry::GetFormKeyName(this));
    }
}

// Saving the layout here works because the grid and the chart are child widgets: Qt deletes them
// in the base class destructor, after this body has run.
TTfGSLibVariogramEditorView::~TTfGSLibVariogramEditorView()
{
    if (TqmRegistry *reg = ProgramRegistry()) {
        reg->SetValue(this);
        reg->SetColWidths(this, QStringLiteral("Structures"), sgModStructures);
        SaveChartAxes(chartVariogram, reg, TqmRegistry::GetFormKeyName(this));
    }
}

// Changes the height along with the panel and leaves the width as the user set it. The folded
// height of 455 is the one the constructor starts with, so both places have to agree.
void TTfGSLibVariogramEditorView::ShowStructures(bool AShow)
{
    grpModProperties->setVisible(AShow);
    resize(width(), AShow ? 626 : 455);
    UpdateButtons();
}

void TTfGSLibVariogramEditorView::UpdateButtons()
{
    btnShowHide->setText(grpModProperties->isVisible() ? "<<" : ">>");
    // Fitting needs exactly one structure, and the grid counts its title row: one structure gives
    // RowCount 2, two give 3 and disable the button. The type comes from the combo box, so this
    // must run after the selected row has been loaded into it.
    btnFit->setEnabled(sgModStructures->RowCount() == 2 && cbbModType->currentText() != "Cosine");
    btnDelete->setEnabled(sgModStructures->RowCount() > 1);
}

// Brings chart, grid and the two structure fields in line with the session. The order counts:
// filling the grid settles which row is current, and the fields are then loaded from that row's
// cells.
void TTfGSLibVariogramEditorView::Refill(TekGSLibSession *ASession)
{
    UpdateVariogramChart(chartVariogram, ASession);
    // Held while the fields are written, so that their change signals do not send the model's own
    // values back as an edit.
    FSuspend = true;
    FillVariogramStructureGrid(sgModStructures, ASession->VarioMod()->Structures());
    const int r = sgModStructures->Row();
    if (r >= 1) {
        cbbModType->setCurrentIndex(
            int(TekVarioModStructure::GetStructureTypeFromString(sgModStructures->Cells(0, r))));
        edtModContribution->setValue(VarioCellNumber(sgModStructures->Cells(1, r)));
    }
    FSuspend = false;
}

void TTfGSLibVariogramEditorView::OnVariogramUpdated(TekGSLibSession *&ASession)
{
    Refill(ASession);
    UpdateButtons();
}

// Besides what Refill does, this loads the nugget, which is part of the model specs and not of a
// structure.
void TTfGSLibVariogramEditorView::OnModelUpdated(TekGSLibSession *&ASession)
{
    Refill(ASession);
    // Refill has just cleared the flag. It is set again because setValue on the nugget would
    // otherwise run NuggetEdited and start another calculation from inside the update.
    FSuspend = true;
    const double nugget = ASession->VarioMod()->VarioModSpecs()->Nugget();
    edtModNugget->setValue(nugget);
    // A nonzero nugget ticks the box. Zero leaves the box as it is, so a user who ticked it and
    // typed 0 can go on editing the field.
    if (nugget != 0)
        chkNugget->setChecked(true);
    edtModNugget->setEnabled(chkNugget->isChecked());
    FSuspend = false;
    UpdateButtons();
}

// Sends the type and contribution fields to the structure in the current row. With no row selected
// the fields just hold the input for the next Add.
void TTfGSLibVariogramEditorView::StructureEdited()
{
    const int r = sgModStructures->Row();
    if (r < 1 || !FOnAddModelStructure)
        return;
    // The callback leads back to OnModelUpdated, which writes the same fields that are being
    // edited; the flag keeps that from starting a second edit.
    FSuspend = true;
    FOnAddModelStructure(r - 1, TekVarioStructureType(cbbModType->currentIndex()), edtModContribution->value());
    FSuspend = false;
    UpdateButtons();
}

// Turns the nugget on or off and recalculates. Ticking with 0 in the field sends 10, as 0 would
// change nothing; ticking with 25 sends 25; unticking sends 0 whatever the field shows.
void TTfGSLibVariogramEditorView::NuggetClicked()
{
    UpdateButtons();
    edtModNugget->setEnabled(chkNugget->isChecked());
    double nugget = edtModNugget->value();
    if (chkNugget->isChecked() && nugget == 0)
        nugget = 10;
    if (!chkNugget->isChecked())
        nugget = 0;
    FSuspend = true;
    // The arguments are azimuth, dip, lag separation, nugget and lag count. This view has a field
    // for the nugget alone and passes -9999 in the other places. The specs go out before the
    // calculation that uses them.
    if (FOnVarioModSpecsUpdate)
        FOnVarioModSpecsUpdate(-9999, -9999, -9999, nugget, -9999);
    if (FOnExecuteModelCalculate)
        FOnExecuteModelCalculate();
    FSuspend = false;
}

// Sends the field's value while the box is ticked and 0 otherwise, so a change to the number
// cannot switch an unticked nugget on.
void TTfGSLibVariogramEditorView::NuggetEdited()
{
    FSuspend = true;
    if (FOnVarioModSpecsUpdate)
        FOnVarioModSpecsUpdate(-9999, -9999, -9999, chkNugget->isChecked() ? edtModNugget->value() : 0, -9999);
    if (FOnExecuteModelCalculate)
        FOnExecuteModelCalculate();
    FSuspend = false;
}

// ---------------------------------------------------------------- advanced dialog

TTfGSLibVariogramEditorAdvanced::TTfGSLibVariogramEditorAdvanced(QWidget *AOwner, TekGSLibMode AMode)
    : QDialog(AOwner), FGSLibMode(AMode)
{
    setObjectName("TfGSLibVariogramEditorAdvanced");
    setWindowTitle("Advanced Variogram Settings");
    // Closing destroys the dialog, so its owner must drop pointers and listeners at that moment;
    // closeEvent reports it through FOnClosed.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *lay = new QVBoxLayout(this);
    auto *tabs = new QTabWidget(this);
    lay->addWidget(tabs);

    // Model tab
    auto *model = new QWidget(tabs);
    auto *ml = new QHBoxLayout(model);
    auto *grpStructures = new QGroupBox("Structures", model);
    auto *sl = new QVBoxLayout(grpStructures);
    auto *sf = new QFormLayout;
    edtModLags = new QSpinBox(grpStructures);
    edtModLags->setObjectName("edtModLags");
    edtModLags->setRange(10, 100000);
    edtModLags->setSingleStep(10);
    edtModLagSeparation = VarioSpin(grpStructures, "edtModLagSeparation", 3, 10, 0);
    chkNugget = new QCheckBox("Nugget:", grpStructures);
    chkNugget->setObjectName("chkNugget");
    edtModNugget = VarioSpin(grpStructures, "edtModNugget", 4, 10, 0);
    edtModAzimuth = VarioSpin(grpStructures, "edtModAzimuth", 3, 10);
    edtModDip = VarioSpin(grpStructures, "edtModDip", 3, 10);
    // Hidden and in no form row, yet still in use: Fill loads the model's azimuth and dip into
    // them and ModSpecsUpdate sends these back. Removing the fields would lose both values on the
    // next update.
    edtModAzimuth->hide();
    edtModDip->hide();
    sf->addRow("Lags:", edtModLags);
    sf->addRow("Lag Separation:", edtModLagSeparation);
    sf->addRow(chkNugget, edtModNugget);
    sl->addLayout(sf);
    sgModStructures = new TqmStringGrid(grpStructures);
    sgModStructures->setObjectName("sgModStructures");
    sgModStructures->SetColCount(8); // the columns of every structure, so their widths can be kept
    sgModStructures->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgModStructures->setEditTriggers(QAbstractItemView::NoEditTriggers);
    InstallVarioGridPainter(sgModStructures, FGSLibMode);
    sl->addWidget(sgModStructures);
    ml->addWidget(grpStructures, 1);

    auto *grpStructure = new QGroupBox("Structure", model);
    auto *tl = new QVBoxLayout(grpStructure);
    auto *tf = new QFormLayout;
    cbbModType = new QComboBox(grpStructure);
    cbbModType->setObjectName("cbbModType");
    cbbModType->addItems(VarioStructureTypeNames());
    edtModContribution = VarioSpin(grpStructure, "edtModContribution", 4, 10);
    tf->addRow("Structure Type:", cbbModType);
    tf->addRow("Contribution (scale):", edtModContribution);
    tl->addLayout(tf);
    grpModRange = new QGroupBox("Range", grpStructure);
    grpModRange->setObjectName("grpModRAnge");
    auto *rf = new QFormLayout(grpModRange);
    edtModAHMax = VarioSpin(grpModRange, "edtModAHMax", 3, 100, kvVarioRangeMin);
    edtModAHMin = VarioSpin(grpModRange, "edtModAHMin", 3, 100, 0);
    edtModAHVert = VarioSpin(grpModRange, "edtModAHVert", 3, 10, 0);
    // Kept as a member, unlike the labels of the other rows, because UpdateEnabled renames it when
    // a power structure is selected.
    lblAHMax = new QLabel("AHMax:", grpModRange);
    rf->addRow(lblAHMax, edtModAHMax);
    rf->addRow("AHMin:", edtModAHMin);
    rf->addRow("AHVert:", edtModAHVert);
    tl->addWidget(grpModRange);
    auto *grpAngles = new QGroupBox("Anisotropy Angles", grpStructure);
    auto *af = new QFormLayout(grpAngles);
    edtModAngle1 = VarioSpin(grpAngles, "edtModAngle1", 3, 10);
    edtModAngle2 = VarioSpin(grpAngles, "edtModAngle2", 3, 10);
    edtModAngle3 = VarioSpin(grpAngles, "edtModAngle3", 3, 10);
    af->addRow("Angle 1:", edtModAngle1);
    af->addRow("Angle 2:", edtModAngle2);
    af->addRow("Angle 3:", edtModAngle3);
    tl->addWidget(grpAngles);
    chkEnableAnisotropy = new QCheckBox("Enable Anisotropy", grpStructure);
    chkEnableAnisotropy->setObjectName("chkEnableAnisotropy");
    tl->addWidget(chkEnableAnisotropy);
    auto *bl = new QHBoxLayout;
    btnDelete = new QPushButton("Delete Selected", grpStructure);
    auto *btnAdd = new QPushButton("Add New Structure", grpStructure);
    btnFit = new QPushButton("Fit to Data", grpStructure);
    btnUpdate = new QPushButton("Update Variogram", grpStructure);
    for (QPushButton *b : {btnDelete, btnAdd, btnFit, btnUpdate})
        bl->addWidget(b);
    btnDelete->setObjectName("btnDeleteSelected");
    btnAdd->setObjectName("btnAddNewStructure");
    btnFit->setObjectName("btnFitToData");
    btnUpdate->setObjectName("btnUpdateVariogram");
    tl->addLayout(bl);
    ml->addWidget(grpStructure);
    tabs->addTab(model, "Model");

    // Experimental tab
    auto *exp = new QWidget(tabs);
    auto *el = new QVBoxLayout(exp);
    grpTrim = new QGroupBox("Value Trimming", exp);
    auto *trf = new QFormLayout(grpTrim);
    edtExpTrimLow = VarioSpin(grpTrim, "edtExpTrimLow", 3, 10, -1e30, 1e30);
    edtExpTrimHigh = VarioSpin(grpTrim, "edtExpTrimHigh", 3, 10, -1e30, 1e30);
    trf->addRow("Lower:", edtExpTrimLow);
    trf->addRow("Upper:", edtExpTrimHigh);
    el->addWidget(grpTrim);
    auto *grpH = new QGroupBox("Horizontal", exp);
    auto *hf = new QFormLayout(grpH);
    edtExpAzimuth = VarioSpin(grpH, "edtExpAzimuth", 3, 10, 0, 180);
    edtExpAzimuthTolerance = VarioSpin(grpH, "edtExpAzimuthTolerance", 3, 10, 0, 90);
    edtExpHorizontalBandwidth = VarioSpin(grpH, "edtExpHorizontalBandwidth", 0, 100, 0);
    hf->addRow("Azimuth:", edtExpAzimuth);
    hf->addRow("Azimuth Tolerance:", edtExpAzimuthTolerance);
    hf->addRow("Horizontal Bandwidth:", edtExpHorizontalBandwidth);
    el->addWidget(grpH);
    auto *grpV = new QGroupBox("Vertical", exp);
    auto *vf = new QFormLayout(grpV);
    edtExpDip = VarioSpin(grpV, "edtExpDip", 3, 10, 0, 180);
    edtExpDipTolerance = VarioSpin(grpV, "edtExpDipTolerance", 3, 10, 0, 90);
    edtExpVerticalBandwidth = VarioSpin(grpV, "edtExpVerticalBandwidth", 0, 100, 0);
    vf->addRow("Dip:", edtExpDip);
    vf->addRow("Dip Tolerance:", edtExpDipTolerance);
    vf->addRow("Vertical Bandwidth:", edtExpVerticalBandwidth);
    el->addWidget(grpV);
    auto *grpL = new QGroupBox("Lag Calculation", exp);
    auto *lf = new QFormLayout(grpL);
    edtExpLags = new QSpinBox(grpL);
    edtExpLags->setObjectName("edtExpLags");
    edtExpLags->setRange(1, 100000);
    edtExpLagSeparation = VarioSpin(grpL, "edtExpLagSeparation", 3, 10, 0);
    edtExpLagTolerance = VarioSpin(grpL, "edtExpLagTolerance", 3, 10, 0);
    edtExpLagTolerance->setToolTip("I 0 a default value of half lag separation is used");
    edtLagTotalDistance = VarioSpin(grpL, "edtLagTotalDistance", 0, 100, 0);
    edtLagTotalDistance->setToolTip("Max distance between pairs - eq. Lags* Lag separation");
    rbPairDistance = new QRadioButton("Use Value Pair Distance", grpL);
    rbLagTolerance = new QRadioButton("Use Lag and Tolerance", grpL);
    rbPairDistance->setChecked(true);
    lf->addRow("Lags:", edtExpLags);
    lf->addRow("Lag Separation:", edtExpLagSeparation);
    lf->addRow("Lag Tolerance:", edtExpLagTolerance);
    lf->addRow("Distance:", edtLagTotalDistance);
    lf->addRow(rbPairDistance);
    lf->addRow(rbLagTolerance);
    el->addWidget(grpL);
    auto *btnCalculate = new QPushButton("Calculate", exp);
    btnCalculate->setObjectName("btnCalculate");
    el->addWidget(btnCalculate);
    tabs->addTab(exp, "Experimental");

    auto *bottom = new QHBoxLayout;
    auto *btnClose = new QPushButton("Close", this);
    auto *btnImport = new QPushButton("Import...", this);
    auto *btnExport = new QPushButton("Export...", this);
    btnImport->setObjectName("btnImport");
    btnExport->setObjectName("btnExport");
    bottom->addWidget(btnImport);
    bottom->addWidget(btnExport);
    bottom->addStretch();
    bottom->addWidget(btnClose);
    lay->addLayout(bottom);

    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    connect(btnCalculate, &QPushButton::clicked, this, [this] {
        // Both sets of specs are stored before the calculation starts. The model's go along
        // because RecomputeLags copies the experimental lag count and separation into the model
        // fields without sending them.
        ExpSpecsUpdate();
        ModSpecsUpdate(edtModNugget->value());
        if (FOnExecuteExpCalculate)
            FOnExecuteExpCalculate();
    });
    connect(btnUpdate, &QPushButton::clicked, this, [this] {
        ModSpecsUpdate(edtModNugget->value());
        if (FOnExecuteModelCalculate)
            FOnExecuteModelCalculate();
    });
    connect(btnFit, &QPushButton::clicked, this, [this] {
        ModSpecsUpdate(edtModNugget->value());
        if (FOnExecuteModelFit)
            FOnExecuteModelFit();
    });
    // The lambda reads the callback when the button is clicked. Passing its value here would hand
    // over an empty function, since the controller fills it in after construction.
    connect(btnAdd, &QPushButton::clicked, this, [this] { CallStructure(FOnAddModelStructure, -1); });
    connect(btnDelete, &QPushButton::clicked, this, [this] {
        if (sgModStructures->Row() >= 1 && FOnDeleteModelStructure)
            FOnDeleteModelStructure(sgModStructures->Row() - 1);
    });
    connect(cbbModType, &QComboBox::currentIndexChanged, this, [this] {
        // Runs even while FSuspend is set: code that loads a structure relies on it to switch the
        // AHMax field to the limits of the new type before the value is written.
        UpdateEnabled();
        if (!FSuspend)
            StructureEdited();
    });
    for (QDoubleSpinBox *s :
         {edtModContribution, edtModAHMax, edtModAHMin, edtModAHVert, edtModAngle1, edtModAngle2, edtModAngle3})
        connect(s, &QDoubleSpinBox::valueChanged, this, [this] {
            if (!FSuspend)
                StructureEdited();
        });
    for (QDoubleSpinBox *s : {edtModAzimuth, edtModDip, edtModLagSeparation, edtModNugget})
        connect(s, &QDoubleSpinBox::valueChanged, this, [this] {
            if (FSuspend)
                return;
            // Stays set during the calculation, which ends in Fill writing these same fields. Fill
            // puts the flag back as it found it, so the guard holds until this handler clears it.
            FSuspend = true;
            ModSpecsUpdate(chkNugget->isChecked() ? edtModNugget->value() : 0);
            if (FOnExecuteModelCalculate)
                FOnExecuteModelCalculate();
            FSuspend = false;
        });
    connect(chkNugget, &QCheckBox::clicked, this, [this] {
        if (FSuspend)
            return;
        // Same rule as in the main view: ticking with 0 in the field starts at 10, and unticking
        // sends 0.
        edtModNugget->setEnabled(chkNugget->isChecked());
        double nugget = edtModNugget->value();
        if (chkNugget->isChecked() && nugget == 0)
            nugget = 10;
        if (!chkNugget->isChecked())
            nugget = 0;
        FSuspend = true;
        ModSpecsUpdate(nugget);
        if (FOnExecuteModelCalculate)
            FOnExecuteModelCalculate();
        FSuspend = false;
    });
    connect(chkEnableAnisotropy, &QCheckBox::clicked, this, [this] { UpdateEnabled(); });
    // One connection covers both choices, since the two buttons exclude each other and a switch
    // toggles this one either way. The fields are enabled first, then the derived ones are
    // recomputed for the new mode.
    connect(rbPairDistance, &QRadioButton::toggled, this, [this] {
        UpdateEnabled();
        RecomputeLags();
    });
    connect(edtExpLags, &QSpinBox::valueChanged, this, [this] { RecomputeLags(); });
    for (QDoubleSpinBox *s : {edtExpLagSeparation, edtLagTotalDistance})
        connect(s, &QDoubleSpinBox::valueChanged, this, [this] { RecomputeLags(); });
    connect(sgModStructures, &QTableWidget::cellClicked, this, [this](int ARow, int) {
        if (ARow < 1)
            return;
        FSuspend = true;
        // The type goes first. Its change handler sets the AHMax limits, and a value written under
        // the old type's limits could be clipped.
        cbbModType->setCurrentIndex(
            int(TekVarioModStructure::GetStructureTypeFromString(sgModStructures->Cells(0, ARow))));
        // In the order of grid columns 1 to 7, so index c takes its value from column c + 1.
        // Column 0 is the type, loaded above.
        QDoubleSpinBox *f[] = {edtModContribution, edtModAngle1, edtModAngle2, edtModAngle3,
                               edtModAHMax,        edtModAHMin,  edtModAHVert};
        for (int c = 0; c < 7; ++c)
            f[c]->setValue(VarioCellNumber(sgModStructures->Cells(c + 1, ARow)));
        FSuspend = false;
        UpdateEnabled();
    });
    connect(btnExport, &QPushButton::clicked, this, [this] {
        const QString f = QFileDialog::getSaveFileName(this, "Save Variogram Model", QString(), "XML File (*.xml)");
        // An empty name means the user cancelled. The extension is added when missing: "model"
        // becomes "model.xml", while "model.XML" stays as typed.
        if (!f.isEmpty() && FOnExport)
            FOnExport(f.endsWith(".xml", Qt::CaseInsensitive) ? f : f + ".xml");
    });
    connect(btnImport, &QPushButton::clicked, this, [this] {
        const QString f = QFileDialog::getOpenFileName(this, "Open Variogram Model", QString(), "XML File (*.xml)");
        if (!f.isEmpty() && FOnImport)
            FOnImport(f);
    });
    // Placement and the structure grid's column widths as the user left them.
    if (TqmRegistry *reg = ProgramRegistry()) {
        reg->GetValue(this);
        reg->GetColWidths(this, QStringLiteral("Structures"), sgModStructures);
    }
}

// The grid is a child widget and still exists here, so its column widths can be read before the
// base class deletes it.
TTfGSLibVariogramEditorAdvanced::~TTfGSLibVariogramEditorAdvanced()
{
    if (TqmRegistry *reg = ProgramRegistry()) {
        reg->SetValue(this);
        reg->SetColWidths(this, QStringLiteral("Structures"), sgModStructures);
    }
}

// Tells the controller before the base class handles the close, while the dialog is still whole.
// The controller then removes the listeners, so the model cannot call an object that is about to
// be deleted.
void TTfGSLibVariogramEditorAdvanced::closeEvent(QCloseEvent *AEvent)
{
    if (FOnClosed)
        FOnClosed();
    QDialog::closeEvent(AEvent);
}

void TTfGSLibVariogramEditorAdvanced::ShowFrom(TekGSLibSession *ASession)
{
    show();
    Fill(ASession);
}

void TTfGSLibVariogramEditorAdvanced::OnVariogramUpdated(TekGSLibSession *&ASession)
{
    Fill(ASession);
}

void TTfGSLibVariogramEditorAdvanced::OnModelUpdated(TekGSLibSession *&ASession)
{
    Fill(ASession);
}

// Loads the fields from the session: the selected structure, the experimental specs and the model
// specs. Unlike the main view, it takes the structure's values from the object and not from the
// cell text, so they are not cut to the grid's decimals.
void TTfGSLibVariogramEditorAdvanced::Fill(TekGSLibSession *ASession)
{
    // The old state is saved because Fill also runs inside the dialog's own callbacks, where the
    // flag is already set. Clearing it at the end would lift the guard before the outer handler
    // has finished.
    const bool was = FSuspend;
    FSuspend = true;
    const TekVarioModStructures *st = ASession->VarioMod()->Structures();
    FillVariogramStructureGrid(sgModStructures, st);
    const int r = sgModStructures->Row();
    if (r >= 1) {
        const TekVarioModStructure *s = st->GetItem(r - 1);
        // Before the numbers, so that the type's change handler has set the right AHMax limits by
        // the time HMax is written.
        cbbModType->setCurrentIndex(int(s->StructureType()));
        edtModContribution->setValue(s->Contribution());
        edtModAHMax->setValue(s->HMax());
        edtModAHMin->setValue(s->HMin());
        edtModAHVert->setValue(s->HVert());
        edtModAngle1->setValue(s->Angle1());
        edtModAngle2->setValue(s->Angle2());
        edtModAngle3->setValue(s->Angle3());
    }
    const TekVarioExpSpecs *es = ASession->VarioExp()->VarioExpSpecs();
    edtExpAzimuth->setValue(es->Azimuth());
    edtExpAzimuthTolerance->setValue(es->AzimuthTolerance());
    edtExpHorizontalBandwidth->setValue(es->HorizontalBandwidth());
    edtExpDip->setValue(es->Dip());
    edtExpDipTolerance->setValue(es->DipTolerance());
    edtExpVerticalBandwidth->setValue(es->VerticalBandwidth());
    edtExpLags->setValue(es->Lags());
    edtExpLagSeparation->setValue(es->LagSeparation());
    edtExpLagTolerance->setValue(es->LagTolerance());
    // The specs have no total distance; it is derived here. 10 lags of 50 give 500. RecomputeLags
    // does not interfere, as it returns at once while FSuspend is set.
    edtLagTotalDistance->setValue(es->Lags() * es->LagSeparation());
    edtExpTrimLow->setValue(es->TrimLow());
    edtExpTrimHigh->setValue(es->TrimHigh());
    const TekVarioModSpecs *ms = ASession->VarioMod()->VarioModSpecs();
    edtModAzimuth->setValue(ms->Azimuth());
    edtModDip->setValue(ms->Dip());
    edtModLags->setValue(ms->Lags());
    edtModLagSeparation->setValue(ms->LagSeparation());
    edtModNugget->setValue(ms->Nugget());
    chkNugget->setChecked(ms->Nugget() != 0);
    FSuspend = was;
    UpdateEnabled();
}

// Derives the state of the dependent controls from the mode, the grid, the structure type, the lag
// choice and the anisotropy box. It keeps no state of its own, so it can be called again after a
// change to one of these.
void TTfGSLibVariogramEditorAdvanced::UpdateEnabled()
{
    const bool is3D = FGSLibMode == TekGSLibMode::gsli3D;
    const int rows = sgModStructures->RowCount();
    // Row 0 is the title row, so at least two rows and a current row of 1 or more mean that a
    // structure is selected.
    btnUpdate->setEnabled(rows >= 2 && sgModStructures->Row() >= 1);
    btnDelete->setEnabled(rows > 1);
    btnFit->setEnabled(rows == 2 && cbbModType->currentText() != "Cosine");
    edtModNugget->setEnabled(chkNugget->isChecked());
    // A power structure has one scale in place of three ranges. The AHMax field is reused for it
    // with its own label, step and limits, and the other two range fields are hidden. Changing the
    // limits moves a value outside them to the nearest bound.
    const bool power = cbbModType->currentText() == "Power";
    lblAHMax->setText(power ? "Scale" : "AHMax");
    edtModAHMax->setSingleStep(power ? 0.01 : 100);
    edtModAHMax->setRange(power ? kvPowerScaleMin : kvVarioRangeMin, power ? kvPowerScaleMax : 1e12);
    edtModAHMin->setVisible(!power);
    edtModAHVert->setVisible(!power);
    grpModRange->setTitle(power ? "Power Scale" : "Range");
    grpTrim->setEnabled(is3D);
    edtExpDip->setEnabled(is3D);
    edtExpDipTolerance->setEnabled(is3D);
    edtExpVerticalBandwidth->setEnabled(is3D);
    edtModDip->setEnabled(is3D);
    // The fields the user may edit are the inputs of the chosen lag mode; those that RecomputeLags
    // derives in that mode are disabled.
    edtExpLagSeparation->setEnabled(rbLagTolerance->isChecked());
    edtExpLagTolerance->setEnabled(rbLagTolerance->isChecked());
    edtLagTotalDistance->setEnabled(rbPairDistance->isChecked());
    const bool an = chkEnableAnisotropy->isChecked();
    edtModAngle1->setEnabled(an);
    edtModAHMin->setEnabled(an);
    // Without the third dimension one angle and AHMin describe the anisotropy; the other two
    // angles and AHVert need 3D mode as well as the box.
    edtModAngle2->setEnabled(an && is3D);
    edtModAngle3->setEnabled(an && is3D);
    edtModAHVert->setEnabled(an && is3D);
}

// Keeps lag count, separation and total distance consistent. By pair distance, 500 over 10 lags
// gives a separation of 50 and a tolerance of 25. By lag and tolerance, a separation of 20 with 10
// lags gives a distance of 200, and the tolerance stays as entered.
void TTfGSLibVariogramEditorAdvanced::RecomputeLags()
{
    // The lag count is a divisor below, hence the test for zero.
    if (FSuspend || edtExpLags->value() <= 0)
        return;
    // The assignments below change fields whose handlers call this method again or recalculate the
    // model; the flag stops both.
    FSuspend = true;
    if (rbPairDistance->isChecked()) {
        edtExpLagSeparation->setValue(edtLagTotalDistance->value() / edtExpLags->value());
        edtExpLagTolerance->setValue(edtExpLagSeparation->value() / 2);
    } else {
        edtLagTotalDistance->setValue(edtExpLagSeparation->value() * edtExpLags->value());
    }
    // The model takes over the experimental lags in the fields. As FSuspend is still set, nothing
    // is sent yet; the values go out with the next ModSpecsUpdate.
    edtModLagSeparation->setValue(edtExpLagSeparation->value());
    edtModLags->setValue(edtExpLags->value());
    FSuspend = false;
}

// The nugget is a parameter and not read from its field, because handlers that treat it as
// switched off pass 0 while the field may still show a number.
void TTfGSLibVariogramEditorAdvanced::ModSpecsUpdate(double ANugget)
{
    if (FOnVarioModSpecsUpdate)
        FOnVarioModSpecsUpdate(edtModAzimuth->value(), edtModDip->value(), edtModLagSeparation->value(), ANugget,
                               edtModLags->value());
}

void TTfGSLibVariogramEditorAdvanced::ExpSpecsUpdate()
{
    if (FOnVarioExpSpecsUpdate)
        FOnVarioExpSpecsUpdate(edtExpAzimuth->value(), edtExpAzimuthTolerance->value(),
                               edtExpHorizontalBandwidth->value(), edtExpDip->value(), edtExpDipTolerance->value(),
                               edtExpVerticalBandwidth->value(), edtExpLagSeparation->value(),
                               edtExpLagTolerance->value(), edtExpTrimLow->value(), edtExpTrimHigh->value(),
                               edtExpLags->value());
}

// Common path for adding (index -1) and editing (row - 1): gathers the structure fields and hands
// them to the given callback.
void TTfGSLibVariogramEditorAdvanced::CallStructure(const TFullVarioStructureCallBack &ACallBack, int AIndex)
{
    if (!ACallBack)
        return;
    // With anisotropy off the structure is made isotropic: the angles are 0, and AHMin and AHVert
    // take the AHMax value. An AHMax of 250 is sent as 250, 250, 250, whatever the disabled fields
    // show.
    const double hmax = edtModAHMax->value();
    const bool an = chkEnableAnisotropy->isChecked();
    // The model's answer rewrites the fields just read, and each of them would otherwise count as
    // a new edit.
    FSuspend = true;
    ACallBack(AIndex, TekVarioStructureType(cbbModType->currentIndex()), edtModContribution->value(),
              an ? edtModAngle1->value() : 0, an ? edtModAngle2->value() : 0, an ? edtModAngle3->value() : 0, hmax,
              an ? edtModAHMin->value() : hmax, an ? edtModAHVert->value() : hmax);
    FSuspend = false;
}

// Applies the fields to the selected structure. Without a selection they are just input for "Add
// New Structure".
void TTfGSLibVariogramEditorAdvanced::StructureEdited()
{
    if (sgModStructures->Row() >= 1)
        CallStructure(FOnEditModelStructure, sgModStructures->Row() - 1);
}

// ---------------------------------------------------------------- simulation preview

TTfGSLibVariogramSimulationView::TTfGSLibVariogramSimulationView(QWidget *AOwner, TekGSLibMode AMode)
    : QDialog(AOwner), FGSLibMode(AMode), FColorScale(std::make_unique<TqmColorScale>())
{
    setObjectName("TfGSLibVariogramSimulationView");
    setWindowTitle("Variogram Simulation (SGSIM)");
    setAttribute(Qt::WA_DeleteOnClose);
    FColorScale->InitPredefined("TEM Mean Resistivity");
    FColorScale->FitToMinMax(FMinValue, FMaxValue);
    // Several previews can be open on one model. The unique key names this one's listener and its
    // entry in the controller's map, so closing one leaves the others registered.
    FKey = QUuid::createUuid().toString();
    auto *lay = new QHBoxLayout(this);
    lay->setSizeConstraint(QLayout::SetFixedSize); // a fixed dialog border
    imgSimulation = new QLabel(this);
    imgSimulation->setObjectName("imgSimulation");
    imgSimulation->setFixedSize(300, 300);
    lay->addWidget(imgSimulation);
    auto *right = new QVBoxLayout;
    auto *tabs = new QTabWidget(this);
    auto *settings = new QWidget(tabs);
    auto *sf = new QFormLayout(settings);
    edtAreaScale = VarioSpin(settings, "edtAreaScale", 2, 100, 1);
    edtAreaScale->setValue(100);
    edtVerticalScale = VarioSpin(settings, "edtVerticalScale", 2, 100, 1);
    edtVerticalScale->setValue(100);
    seAtZ = VarioSpin(settings, "seAtZ", 2, 1, 0, 10);
    cbRandomSeed = new QCheckBox("Randomize", settings);
    cbRandomSeed->setObjectName("cbRandomSeed");
    sf->addRow("Horizontal Scale (X-Y):", edtAreaScale);
    auto *btnColorScale = new QPushButton("ColorScale...", settings);
    btnColorScale->setObjectName("btnColorScale");
    sf->addRow(btnColorScale);
    connect(btnColorScale, &QPushButton::clicked, this, [this] { EditColorScale(); });
    sf->addRow("Vertical Scale (Z):", edtVerticalScale);
    sf->addRow("Active Z:", seAtZ);
    sf->addRow(cbRandomSeed);
    // In 2D mode Simulate uses a single layer, so the vertical scale and the active Z have no
    // effect and their rows are disabled.
    SetFormRowEnabled(edtVerticalScale, FGSLibMode == TekGSLibMode::gsli3D);
    SetFormRowEnabled(seAtZ, FGSLibMode == TekGSLibMode::gsli3D);
    tabs->addTab(settings, "Settings");
    auto *stats = new QWidget(tabs);
    auto *stl = new QVBoxLayout(stats);
    stl->addWidget(new QLabel("Statistics:", stats));
    memoStatistics = new QPlainTextEdit(stats);
    memoStatistics->setObjectName("memoStatistics");
    memoStatistics->setReadOnly(true);
    stl->addWidget(memoStatistics);
    tabs->addTab(stats, "Statistics");
    right->addWidget(tabs);
    auto *buttons = new QHBoxLayout;
    auto *btnSimulate = new QPushButton("Simulate", this);
    btnSimulate->setObjectName("btnSimulate");
    auto *btnClose = new QPushButton("Close", this);
    buttons->addWidget(btnSimulate);
    buttons->addWidget(btnClose);
    right->addLayout(buttons);
    lay->addLayout(right);
    connect(btnSimulate, &QPushButton::clicked, this, [this] { Simulate(); });
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
}

// Defined here, where TqmColorScale is a complete type: the unique_ptr needs that to delete it.
TTfGSLibVariogramSimulationView::~TTfGSLibVariogramSimulationView() = default;

void TTfGSLibVariogramSimulationView::closeEvent(QCloseEvent *AEvent)
{
    if (FOnClosed)
        FOnClosed();
    QDialog::closeEvent(AEvent);
}

// Sends the grid specs and runs the simulation. The result comes back through OnSimulationUpdated
// while the calculation call is still running, and the preview accepts it during that time alone.
void TTfGSLibVariogramSimulationView::Simulate()
{
    // Clears the flag on the way out of the method, also when the calculation throws. A flag left
    // set would make this preview react to simulations started from another one.
    struct TResetFlag
    {
        bool &Flag;
        ~TResetFlag() { Flag = false; }
    } reset{FUpdateEnabled};
    FUpdateEnabled = true;
    const double a = edtAreaScale->value();
    const bool is3D = FGSLibMode == TekGSLibMode::gsli3D;
    // The area is 100 by 100 nodes, so a scale of 250 gives a spacing of 2.5. In 3D the vertical
    // scale is split over 10 layers, 100 giving 10 per layer; in 2D there is one layer of size 1.
    const double sizeZ = is3D ? edtVerticalScale->value() / 10 : 1;
    const int nodesZ = is3D ? 10 : 1;
    if (FOnSimulationSpecsUpdate)
        FOnSimulationSpecsUpdate(100, 100, nodesZ, a / 100, a / 100, sizeZ, cbRandomSeed->isChecked());
    if (FOnExecuteSimCalculate)
        FOnExecuteSimCalculate();
}

void TTfGSLibVariogramSimulationView::EditColorScale()
{
    // The preview's own scale over the range of its last result; "Apply"
    // simulates again with it.
    TfColorScaleEditor editor(this);
    editor.SetColorScale(FColorScale.get());
    editor.SetMinValue(FMinValue);
    editor.SetMaxValue(FMaxValue);
    editor.SetOnApply([this](QObject *) { Simulate(); });
    editor.exec();
}

QString TTfGSLibVariogramSimulationView::StatisticsText() const
{
    return memoStatistics->toPlainText();
}

// Reads the result grid from its file, then writes the statistics, colours one layer, scales it to
// the label and draws rulers over it. When it returns early, the previous picture and statistics
// stay.
void TTfGSLibVariogramSimulationView::OnSimulationUpdated(TekGSLibSession *&ASession)
{
    const QString file = ASession->SimSpecs()->ResultFileName;
    // The model notifies the open previews alike, so this one ignores results it did not ask for
    // itself. A missing result file is passed over silently.
    if (!FUpdateEnabled || !QFile::exists(file))
        return;
    const bool is3D = FGSLibMode == TekGSLibMode::gsli3D;
    TGrid grid(is3D ? TGridValueType::gvtSingle : TGridValueType::gvtDouble);
    try {
        grid.Open(file);
    } catch (const kv::EKvError &e) {
        WriteLog(QString("The simulation preview could not read \"%1\": %2").arg(file, e.Message()));
        return;
    }
    // The result's range is offered to the colour scale editor; the scale
    // itself stays as the user set it ("ColorScale...").
    FMinValue = grid.MinValue();
    FMaxValue = grid.MaxValue();
    const int nx = grid.NumNodesX(), ny = grid.NumNodesY();
    // Picks the layer nearest to the active Z. With the lowest node at 0.5 and a spacing of 1, a Z
    // of 3.2 gives 2.7, rounded to layer 3; a Z of 10 gives 9.5, rounded to 10 and clamped to 9
    // when there are ten layers. A 2D grid, or one without a positive spacing, uses layer 0.
    int z = 0;
    if (is3D && grid.NumNodesZ() > 1 && grid.NodeSpacingZ() > 0)
        z = std::clamp(int(std::lround((seAtZ->value() - grid.MinZ()) / grid.NodeSpacingZ())), 0, grid.NumNodesZ() - 1);
    QImage img(nx, ny, QImage::Format_RGB32);
    for (int y = 0; y < ny; ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(ny - 1 - y));
        for (int x = 0; x < nx; ++x)
            line[x] = grid.NodeIsBlank(x, y, z) ? qRgb(255, 255, 255)
                                                : kv::toQColor(FColorScale->GetColor(grid.GetValue(x, y, z))).rgb();
    }
    // The longer side fills the box and the other follows in proportion: 100 by 50 nodes become
    // 300 by 150 pixels. std::max keeps an empty grid from dividing by zero.
    const QSize box = imgSimulation->size();
    QImage scaled = nx >= ny ? img.scaled(box.width(), box.width() * ny / std::max(nx, 1))
                             : img.scaled(box.height() * nx / std::max(ny, 1), box.height());
    // Integer division can bring the short side to 0, as 300 * 2 / 1000 does for 1000 by 2 nodes.
    // If the scaled image is null, the unscaled one is shown.
    if (scaled.isNull())
        scaled = img;
    const auto f = [](double v) { return QString::number(v, 'f', 1); };
    QStringList s = {"Value.Min: " + f(FMinValue),
                     "Value.Max: " + f(FMaxValue),
                     "Value.Mean: " + f(grid.MeanValue()),
                     "",
                     "X.Min: " + f(grid.CellsLeft()),
                     "X.Max: " + f(grid.CellsRight()),
                     "X.Cell.Size: " + f(grid.NodeSpacingX()),
                     "X.Cell.Num: " + f(nx),
                     "",
                     "Y.Min: " + f(grid.CellsBottom()),
                     "Y.Max: " + f(grid.CellsTop()),
                     "Y.Cell.Size: " + f(grid.NodeSpacingY()),
                     "Y.Cell.Num: " + f(ny)};
    // MinZ and MaxZ are node centres, and the limits shown are cell edges, half a spacing further
    // out. Nodes from 5 to 95 with a spacing of 10 are listed as 0 to 100.
    if (is3D)
        s << ""
          << "Z.Min: " + f(grid.MinZ() - grid.NodeSpacingZ() / 2)
          << "Z.Max: " + f(grid.MaxZ() + grid.NodeSpacingZ() / 2) << "Z.Cell.Size: " + f(grid.NodeSpacingZ())
          << "Z.Cell.Num: " + f(grid.NumNodesZ());
    memoStatistics->setPlainText(s.join('\n'));
    {
        // The painter has its own block so that it is finished with the image before the image is
        // turned into a pixmap below.
        QPainter p(&scaled);
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        const int w = scaled.width(), h = scaled.height();
        // Ground units per pixel of the scaled picture; they turn a line's pixel position into the
        // distance written beside it.
        const double sx = (grid.CellsRight() - grid.CellsLeft()) / std::max(w, 1);
        const double sy = (grid.CellsTop() - grid.CellsBottom()) / std::max(h, 1);
        const int th = p.fontMetrics().height();
        // Five dotted lines at the quarters of the width. The labels are distances from the left
        // edge, not coordinates: for a width of 300 pixels covering 250 units, the middle line is
        // at pixel 150 and reads 125.0.
        for (int j = 0; j <= 4; ++j) {
            int x = int(std::lround(j * w / 4.0));
            const QString label = QString::number(sx * (j * w / 4.0), 'f', 1);
            // The last line would fall on x = w, one pixel beyond the image, and is moved in by
            // one. The label is computed before the shift and keeps the full width.
            if (j == 4)
                x -= 1;
            p.drawLine(x, 0, x, h);
            p.save();
            // After the rotation the text runs upwards from its origin. The origin is therefore
            // moved down by about the label's length, estimated with the width of "A", to keep the
            // text inside the upper edge. save and restore limit the rotation to this label.
            p.translate(j == 4 ? x - th : x, label.size() * p.fontMetrics().horizontalAdvance('A'));
            p.rotate(-90);
            p.drawText(0, 0, label);
            p.restore();
        }
        // The same for the height, with distances counted from the top edge of the picture. Labels
        // stand below their line, except the last, which goes above it because nothing is left
        // below.
        for (int i = 0; i <= 4; ++i) {
            int y = int(std::lround(i * h / 4.0));
            const QString label = QString::number(sy * (i * h / 4.0), 'f', 1);
            if (i == 4)
                y -= 1;
            p.drawLine(0, y, w, y);
            p.drawText(0, i == 4 ? y - th : y + th, label);
        }
    }
    imgSimulation->setPixmap(QPixmap::fromImage(scaled));
}

// ---------------------------------------------------------------- controller

TVariogramEditorController::TVariogramEditorController(QWidget *AOwner, const QString &ADataFileName,
                                                       TekGSLibSession *ASession)
    : FOwnModel(std::make_unique<TVariogramEditorModel>(ADataFileName, ASession)), FModel(FOwnModel.get())
{
    // This form owns the model. FModel is initialised from FOwnModel, so FOwnModel has to stay
    // declared first in the class.
    Wire(AOwner);
}

// Here the model is borrowed and FOwnModel stays empty. The model must outlive the controller,
// whose destructor still removes listeners from it.
TVariogramEditorController::TVariogramEditorController(QWidget *AOwner, TVariogramEditorModel *AModel) : FModel(AModel)
{
    Wire(AOwner);
}

// Connects both directions: the model's listeners update the view, and the view's callbacks call
// the model. The lambdas capture raw pointers to both, so neither may be used through them once
// the controller is gone.
void TVariogramEditorController::Wire(QWidget *AOwner)
{
    FOwner = AOwner;
    FView = std::make_unique<TTfGSLibVariogramEditorView>(AOwner, FModel->Mode());
    TTfGSLibVariogramEditorView *v = FView.get();
    FModel->AddVariogramUpdatedListener("view", [v](TekGSLibSession *&s) { v->OnVariogramUpdated(s); });
    FModel->AddModelUpdatedListener("view", [v](TekGSLibSession *&s) { v->OnModelUpdated(s); });
    TVariogramEditorModel *m = FModel;
    v->FOnExecuteExpCalculate = [m] { m->ExpCalculate(); };
    v->FOnExecuteModelCalculate = [m] { m->ModCalculate(); };
    v->FOnExecuteModelFit = [m] { m->ModFitCalculate(); };
    v->FOnAddModelStructure = [m](int i, TekVarioStructureType t, double c) { m->AddModelStructure(i, t, c); };
    v->FOnDeleteModelStructure = [m](int i) { m->DeleteModelStructure(i); };
    v->FOnVarioModSpecsUpdate = [m](double a, double d, double s, double n, int l) {
        m->SetVarioModSpecs(a, d, s, n, l);
    };
    v->FOnEditVariogramAdvanced = [this] { OpenAdvanced(); };
    v->FOnShowSimDlg = [this] { OpenSimulation(); };
}

// Takes things down in the order of dependence: previews, the view's listeners, the advanced
// dialog, the owned model and last the view. The dialogs are children of the view, so they have to
// be dealt with before it is destroyed.
TVariogramEditorController::~TVariogramEditorController()
{
    for (auto &[key, dlg] : FSimulationDialogs) {
        FModel->RemoveSimulationUpdatedListener(key);
        if (dlg) {
            // The close callback erases this dialog's entry from the map being walked, which would
            // invalidate the loop. It is detached before the dialog is deleted.
            dlg->FOnClosed = nullptr;
            delete dlg.data();
        }
    }
    FSimulationDialogs.clear();
    FModel->RemoveVariogramUpdatedListener("view");
    FModel->RemoveModelUpdatedListener("view");
    if (FAdvancedEditDlg) {
        FModel->RemoveVariogramUpdatedListener("advanced");
        FModel->RemoveModelUpdatedListener("advanced");
        FAdvancedEditDlg->FOnClosed = nullptr;
        delete FAdvancedEditDlg.data();
    }
    // Does nothing when the model was passed in from outside; that model goes on without the
    // listeners removed above.
    FOwnModel.reset();
    FView.reset();
}

// Prepares the data and the model as far as needed, shows the view and returns its dialog result.
// With stored lags and an existing structure nothing is recalculated and the chart is just
// refreshed. With neither, but with a data file, the variogram is calculated, a spherical
// structure is added and the model is fitted to it.
int TVariogramEditorController::ShowModal(bool ASetDefault)
{
    bool fit = false;
    // Stays true when no step below has changed the model; UpdateChart is then what brings the
    // existing contents into the view.
    bool refresh = true;
    if (FModel->VarioExp()->VarioLags()->Count() == 0 && !FModel->DataFileName().isEmpty()
        && QFile::exists(FModel->DataFileName())) {
        FModel->ExpCalculate();
        fit = true;
        refresh = false;
    }
    if (ASetDefault) {
        if (FModel->StructureCount() > 0) {
            // A structure that is already there is kept as it is; fitting would overwrite the
            // user's parameters.
            fit = false;
        } else {
            FModel->AddModelStructure(-1, TekVarioStructureType::vstSpherical, 100);
            refresh = false;
            const TekVarioLagList *lags = FModel->VarioExp()->VarioLags();
            // Lags that were already stored qualify for a fit if there are two or more and the
            // first and last differ, since points at a single distance give a curve no shape.
            if (lags->Count() >= 2 && lags->GetItem(0)->Lag() != lags->GetItem(lags->Count() - 1)->Lag())
                fit = true;
        }
    }
    if (fit)
        FModel->ModFitCalculate();
    if (refresh)
        FModel->UpdateChart();
    return FView->exec();
}

// At most one advanced dialog exists per controller; a second request brings the open one to the
// front.
void TVariogramEditorController::OpenAdvanced()
{
    if (FAdvancedEditDlg) {
        FAdvancedEditDlg->raise();
        FAdvancedEditDlg->activateWindow();
        return;
    }
    // As a child of the view it stays usable while the view runs modally, since Qt does not block
    // a modal dialog's own children.
    auto *d = new TTfGSLibVariogramEditorAdvanced(FView.get(), FModel->Mode());
    TVariogramEditorModel *m = FModel;
    d->FOnExecuteExpCalculate = [m] { m->ExpCalculate(); };
    d->FOnExecuteModelCalculate = [m] { m->ModCalculate(); };
    d->FOnExecuteModelFit = [m] { m->ModFitCalculate(); };
    auto full = [m](int i, TekVarioStructureType t, double c, double a1, double a2, double a3, double h1, double h2,
                    double h3) { m->AddModelStructure(i, t, c, a1, a2, a3, h1, h2, h3); };
    // One function serves both purposes: the dialog passes -1 for a new structure and the
    // structure's index for a changed one.
    d->FOnAddModelStructure = full;
    d->FOnEditModelStructure = full;
    d->FOnDeleteModelStructure = [m](int i) { m->DeleteModelStructure(i); };
    d->FOnVarioModSpecsUpdate = [m](double a, double dd, double s, double n, int l) {
        m->SetVarioModSpecs(a, dd, s, n, l);
    };
    d->FOnVarioExpSpecsUpdate = [m](double a, double at, double hb, double dd, double dt, double vb, double ls,
                                    double lt, double lo, double hi,
                                    int l) { m->SetVarioExpSpecs(a, at, hb, dd, dt, vb, ls, lt, lo, hi, l); };
    d->FOnExport = [m](const QString &f) { m->ExportVariogramModel(f); };
    d->FOnImport = [m](const QString &f) { m->ImportVariogramModel(f); };
    // Runs from closeEvent, before the dialog deletes itself. Removing the listeners keeps the
    // model from calling it afterwards, and clearing the pointer lets the next request create a
    // new dialog.
    d->FOnClosed = [this] {
        FModel->RemoveVariogramUpdatedListener("advanced");
        FModel->RemoveModelUpdatedListener("advanced");
        FAdvancedEditDlg = nullptr;
    };
    FAdvancedEditDlg = d;
    d->ShowFrom(FModel->GSLibSession());
    FModel->AddVariogramUpdatedListener("advanced", [d](TekGSLibSession *&s) { d->OnVariogramUpdated(s); });
    FModel->AddModelUpdatedListener("advanced", [d](TekGSLibSession *&s) { d->OnModelUpdated(s); });
    d->raise();
}

// Opens a further preview on each call, with its own key, and starts its first simulation at once.
void TVariogramEditorController::OpenSimulation()
{
    auto *d = new TTfGSLibVariogramSimulationView(FView.get(), FModel->Mode());
    TVariogramEditorModel *m = FModel;
    const QString key = d->Key();
    d->FOnExecuteSimCalculate = [m] { m->SimCalculate(); };
    d->FOnSimulationSpecsUpdate = [m](int nx, int ny, int nz, double sx, double sy, double sz, bool r) {
        m->SetSimSpecs(nx, ny, nz, sx, sy, sz, r);
    };
    // The key is captured by value, so it does not depend on the dialog that is closing.
    d->FOnClosed = [this, key] {
        FModel->RemoveSimulationUpdatedListener(key);
        FSimulationDialogs.erase(key);
    };
    d->show();
    // Must be registered before Simulate, because the preview takes its result during that call;
    // added later, the first picture would be missed.
    FModel->AddSimulationUpdatedListener(key, [d](TekGSLibSession *&s) { d->OnSimulationUpdated(s); });
    d->Simulate();
    d->raise();
    FSimulationDialogs[key] = d;
}

// Writes the session's data file, runs the editor on it and returns the dialog's result, or 0 when
// there is no data file. The session's coordinates are cleared on both of these paths, so the
// caller cannot count on them afterwards.
int EditSessionVariogram(TekGSLibSession *ASession, QWidget *AOwner)
{
    QString path = ASession->WorkingDir();
    QDir().mkpath(path);
    if (!path.endsWith('/'))
        path += '/';
    const QString dataFile = path + "GSLIBData.dat";
    // A failed save is logged and goes no further; the test for the file below decides whether the
    // editor opens.
    try {
        ASession->SaveGslibDataFile(dataFile);
    } catch (const kv::EKvError &e) {
        LogCaught(QStringLiteral("Variogram editor"), e.Message());
    }
    // No data to look at: the editor is not opened.
    if (!QFile::exists(dataFile)) {
        AskUser(QStringLiteral("Datafile not found: ") + dataFile, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        ASession->CoordsClear();
        return 0;
    }
    int result = 0;
    {
        // The inner block destroys the controller, and with it the dialogs and the listeners,
        // before the coordinates are cleared. ShowModal gets true so that a session without
        // structures starts with a default one.
        TVariogramEditorController controller(AOwner, dataFile, ASession);
        result = controller.ShowModal(true);
    }
    ASession->CoordsClear();
    return result;
}
