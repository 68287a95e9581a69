/*
 * Edits one fence region in its own window, where the controls are a working copy loaded from the
 * region. Apply, OK and Refresh Data first check the node grid, then write the controls back and
 * rebuild what depends on them. The node buttons mostly work on the region itself and reload the
 * controls afterwards, while a CSV import fills just the grid. Three flags tie the handlers
 * together: FFilling marks changes made by the code rather than the user, FUpdateBlanking asks for
 * blanking to be redone, and FBitmapChanged records that another bitmap dataset was chosen.
 */
#include "kvFenceRegionEditor.h"
#include "kvObjectEditors.h"

#include "kvDatasetFrames.h"
#include "kvFenceRegion.h"
#include "kvFormatSettings.h"
#include "scene/kvGLMaterial.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvLabelFrames.h"
#include "kvLog.h"
#include "kvMaterialEditor.h"
#include "kvSQLDialects.h"
#include "kvSourceADO.h"
#include "kvSqlConnection.h"
#include "kvUserQuestion.h"
#include "qmRegistry.h"
#include "qmStringGrid.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QEvent>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Node cells keep the exact coordinate and the text it was shown as.
constexpr int ExactRole = Qt::UserRole;
// Comparing this with the current cell text tells whether the exact value still belongs to the
// cell.
constexpr int ShownRole = Qt::UserRole + 1;

// Node cells are both written and parsed with this separator, so text produced by SetNodeCell can
// be read back by ReadNodeCell.
QChar DecimalSeparator()
{
    return ProgramFormatSettings().DecimalSeparator;
}

QDoubleSpinBox *ElevationEdit()
{
    auto *e = new QDoubleSpinBox;
    // A QDoubleSpinBox starts with the range 0 to 99.99 and clamps whatever it is given, so
    // without this line negative or larger elevations would be changed on loading.
    e->setRange(-1e9, 1e9);
    // The box also rounds its value, not just the display: an elevation of 12.3456 becomes 12.35,
    // and that is what ReadControls writes back.
    e->setDecimals(2);
    return e;
}

} // namespace

// Qt::Window makes this a separate window even when a parent is given. BuildControls has to run
// first because the lines after it use the grid and the tab control.
TfKvFenceRegionEditor::TfKvFenceRegionEditor(QWidget *AParent) : QWidget(AParent, Qt::Window)
{
    // Closing the window deletes the object, so a pointer to the editor must not be used after
    // close().
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("fKvFenceRegionEditor"));
    setWindowTitle(QStringLiteral("Region"));
    BuildControls();
    // These widths are defaults and must be set before GetColWidths, which would otherwise have
    // its widths overwritten.
    sgNodes->setColumnWidth(0, 40);
    sgNodes->setColumnWidth(1, 110);
    sgNodes->setColumnWidth(2, 110);
    // These captions last until the first NumberNodeRows, which InitControls reaches through
    // InitControlsNodes and which writes "#", "X" and "Y".
    sgNodes->SetCells(0, 0, QStringLiteral("Node"));
    sgNodes->SetCells(1, 0, QStringLiteral("Easting"));
    sgNodes->SetCells(2, 0, QStringLiteral("Northing"));
    if (TqmRegistry *r = ProgramRegistry()) {
        r->GetValue(this);
        r->GetColWidths(this, QStringLiteral("NodesGrid"), sgNodes);
    }
    pcMain->setCurrentWidget(tsGeneral);
}

// Runs however the window was closed, so form settings and column widths are stored after Close as
// well as after OK. The grid can still be used here because Qt deletes child widgets later, in the
// base class destructor. The region is told last, and only if it can still be reached.
TfKvFenceRegionEditor::~TfKvFenceRegionEditor()
{
    if (TqmRegistry *r = ProgramRegistry()) {
        r->SetValue(this);
        r->SetColWidths(this, QStringLiteral("NodesGrid"), sgNodes);
    }
    if (TekKvFenceRegion *region = KvFenceRegion())
        region->OnBeforeEditorClose(this);
}

// Creates the pages and buttons and connects them; no value is loaded here. Pages are made without
// a parent because addTab hands them to the tab control, and the layouts do the same for the
// widgets in them.
void TfKvFenceRegionEditor::BuildControls()
{
    auto *main = new QVBoxLayout(this);
    pcMain = new QTabWidget(this);
    main->addWidget(pcMain);

    // General
    tsGeneral = new QWidget;
    tsGeneral->setObjectName(QStringLiteral("tsGeneral"));
    auto *g = new QVBoxLayout(tsGeneral);
    auto *names = new QFormLayout;
    leName = new QLineEdit;
    names->addRow(QStringLiteral("Name:"), leName);
    mRemark = new QPlainTextEdit;
    mRemark->setMaximumHeight(60);
    lRemark = new QLabel(QStringLiteral("Remark:"));
    names->addRow(lRemark, mRemark);
    g->addLayout(names);
    cbVisible = new QCheckBox(QStringLiteral("Visible"));
    cbBlankingActive = new QCheckBox(QStringLiteral("Blanking Active"));
    g->addWidget(cbVisible);
    g->addWidget(cbBlankingActive);
    gbFence = new QGroupBox(QStringLiteral("Fence"));
    auto *fence = new QFormLayout(gbFence);
    seTopElevation = ElevationEdit();
    seBottomElevation = ElevationEdit();
    cbFenceVisible = new QCheckBox(QStringLiteral("Visible"));
    fence->addRow(QStringLiteral("Top Elevation:"), seTopElevation);
    fence->addRow(QStringLiteral("Bottom Elevation:"), seBottomElevation);
    fence->addRow(cbFenceVisible);
    g->addWidget(gbFence);
    cbOutline = new QCheckBox(QStringLiteral("Outline"));
    cbHideCrossing = new QCheckBox(QStringLiteral("Hide Crossing"));
    cbSolidPolyline = new QCheckBox(QStringLiteral("Solid Layer At Polyline"));
    g->addWidget(cbOutline);
    g->addWidget(cbHideCrossing);
    g->addWidget(cbSolidPolyline);
    g->addStretch();
    pcMain->addTab(tsGeneral, QStringLiteral("General"));

    // Nodes
    tsNodes = new QWidget;
    tsNodes->setObjectName(QStringLiteral("tsNodes"));
    auto *n = new QHBoxLayout(tsNodes);
    sgNodes = new TqmStringGrid;
    // Column 0 and row 0 are headings, so node i, counted from zero, sits in grid row i + 1 with
    // its easting in column 1 and northing in column 2. The loading, checking and button code
    // relies on this offset.
    sgNodes->SetColCount(3);
    sgNodes->SetRowCount(2);
    sgNodes->SetFixedCols(1);
    sgNodes->SetFixedRows(1);
    n->addWidget(sgNodes, 1);
    auto *nb = new QVBoxLayout;
    bAdd = new QPushButton(QStringLiteral("Add"));
    bInsert = new QPushButton(QStringLiteral("Insert"));
    bDelete = new QPushButton(QStringLiteral("Delete"));
    bImport = new QPushButton(QStringLiteral("Import..."));
    bExport = new QPushButton(QStringLiteral("Export..."));
    for (QPushButton *b : {bAdd, bInsert, bDelete, bImport, bExport})
        nb->addWidget(b);
    nb->addStretch();
    n->addLayout(nb);
    pcMain->addTab(tsNodes, QStringLiteral("Nodes"));

    // Handles
    tsHandles = new QWidget;
    tsHandles->setObjectName(QStringLiteral("tsHandles"));
    auto *h = new QFormLayout(tsHandles);
    cbEnableHandles = new QCheckBox(QStringLiteral("Enable Node Drag"));
    h->addRow(cbEnableHandles);
    seHandleSize = new QDoubleSpinBox;
    seHandleSize->setRange(0, 1e7);
    seHandleSize->setDecimals(2);
    lHandleSize = new QLabel(QStringLiteral("Handle Radius:"));
    h->addRow(lHandleSize, seHandleSize);
    pcMain->addTab(tsHandles, QStringLiteral("Handles"));

    // Material
    tsMaterial = new QWidget;
    tsMaterial->setObjectName(QStringLiteral("tsMaterial"));
    auto *m = new QVBoxLayout(tsMaterial);
    auto *gbDataset = new QGroupBox(QStringLiteral("Bitmap Dataset"));
    auto *d = new QVBoxLayout(gbDataset);
    frDatasetGraphic = new TfrKalvoraDataset;
    d->addWidget(frDatasetGraphic);
    m->addWidget(gbDataset);
    gbMaterial = new QGroupBox(QStringLiteral("Properties"));
    auto *p = new QFormLayout(gbMaterial);
    seAlpha = new QDoubleSpinBox;
    // Same scale as the alpha part of the diffuse colour, so the value goes to and from the
    // material without conversion.
    seAlpha->setRange(0, 1);
    seAlpha->setSingleStep(0.05);
    seAlpha->setDecimals(2);
    lAlpha = new QLabel(QStringLiteral("Opacity:"));
    p->addRow(lAlpha, seAlpha);
    auto *colorRow = new QHBoxLayout;
    bColor = new QPushButton(QStringLiteral("Color"));
    pColor = new QLabel;
    pColor->setMinimumSize(40, 20);
    pColor->setFrameShape(QFrame::Box);
    // The label paints the colour set by SetPanelColor through its palette, which needs the
    // background to be filled.
    pColor->setAutoFillBackground(true);
    // A QLabel has no clicked signal, so eventFilter catches the mouse on the colour panel
    // instead.
    pColor->installEventFilter(this);
    colorRow->addWidget(bColor);
    colorRow->addWidget(pColor);
    colorRow->addStretch();
    p->addRow(colorRow);
    bMaterial = new QPushButton(QStringLiteral("Advanced..."));
    p->addRow(bMaterial);
    m->addWidget(gbMaterial);
    m->addStretch();
    pcMain->addTab(tsMaterial, QStringLiteral("Material"));

    // Labels
    tsLabels = new QWidget;
    tsLabels->setObjectName(QStringLiteral("tsLabels"));
    auto *l = new QVBoxLayout(tsLabels);
    frFenceLabels = new TfrKalvoraLabelTop(tsLabels);
    l->addWidget(frFenceLabels);
    l->addStretch();
    pcMain->addTab(tsLabels, QStringLiteral("Labels"));

    // Buttons
    auto *buttons = new QHBoxLayout;
    bRefreshData = new QPushButton(QStringLiteral("Refresh Data..."));
    bOK = new QPushButton(QStringLiteral("OK"));
    bApply = new QPushButton(QStringLiteral("Apply"));
    bClose = new QPushButton(QStringLiteral("Close"));
    buttons->addWidget(bRefreshData);
    buttons->addStretch();
    buttons->addWidget(bOK);
    buttons->addWidget(bApply);
    buttons->addWidget(bClose);
    main->addLayout(buttons);

    connect(bOK, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(bApply, &QPushButton::clicked, this, [this] { ApplyClick(); });
    connect(bClose, &QPushButton::clicked, this, [this] { close(); });
    connect(bRefreshData, &QPushButton::clicked, this, [this] { RefreshDataClick(); });
    connect(bAdd, &QPushButton::clicked, this, [this] { AddClick(); });
    connect(bInsert, &QPushButton::clicked, this, [this] { InsertClick(); });
    connect(bDelete, &QPushButton::clicked, this, [this] { DeleteClick(); });
    connect(bImport, &QPushButton::clicked, this, [this] { ImportClick(); });
    connect(bExport, &QPushButton::clicked, this, [this] { ExportClick(); });
    connect(bColor, &QPushButton::clicked, this, [this] { ColorClick(); });
    connect(bMaterial, &QPushButton::clicked, this, [this] { MaterialClick(); });
    // itemChanged also fires when code writes a cell, hence the FFilling test: loading nodes must
    // not count as an edit that calls for new blanking.
    connect(sgNodes, &QTableWidget::itemChanged, this, [this] {
        if (!FFilling)
            FUpdateBlanking = true;
    });
    // clicked comes from the user and not from setChecked, so loading the boxes does not raise it.
    for (QCheckBox *c : {cbBlankingActive, cbSolidPolyline})
        connect(c, &QCheckBox::clicked, this, [this] {
            if (!FFilling)
                FUpdateBlanking = true;
        });
    // Uses toggled rather than clicked so that the radius field also follows when InitControls
    // sets the box.
    connect(cbEnableHandles, &QCheckBox::toggled, this, [this] { EnableHandleControls(); });
    connect(frDatasetGraphic, &TfrKalvoraDataset::OnChange, this, [this] {
        if (!FFilling)
            FBitmapChanged = true;
    });
}

// The way to reach the region: it gives null when the guard is empty, even if FKvFenceRegion still
// holds an address. Methods here fetch the region anew and test it instead of using the field
// directly.
TekKvFenceRegion *TfKvFenceRegionEditor::KvFenceRegion() const
{
    return FRegionGuard ? FKvFenceRegion : nullptr;
}

// Pointer and guard must be set together and before InitControls, which reads the region through
// KvFenceRegion. With null the controls are left as they were.
void TfKvFenceRegionEditor::SetKvFenceRegion(TekKvFenceRegion *Value)
{
    FKvFenceRegion = Value;
    FRegionGuard = Value ? Value->BlankerObject() : nullptr;
    InitControls();
}

// FColor is the value ReadControls writes to the material; the palette merely shows it. Set the
// colour through here so the two stay equal.
void TfKvFenceRegionEditor::SetPanelColor(TColor AColor)
{
    FColor = AColor;
    QPalette pal = pColor->palette();
    pal.setColor(QPalette::Window, kv::toQColor(AColor));
    pColor->setPalette(pal);
}

// Reloads every page from the region, replacing what the controls held, and clears the pending
// flags at the end. A caller that wants blanking redone must therefore set FUpdateBlanking after
// this call, as AddClick does.
void TfKvFenceRegionEditor::InitControls()
{
    TekKvFenceRegion *r = KvFenceRegion();
    if (!r)
        return;
    FFilling = true;
    leName->setText(r->DisplayName());
    cbVisible->setChecked(r->Visible());
    cbBlankingActive->setChecked(r->BlankingActive());
    cbOutline->setChecked(r->OutlineVisible());
    cbHideCrossing->setChecked(r->HideCrossing());
    cbSolidPolyline->setChecked(r->SolidPolyline());
    mRemark->setPlainText(r->Remark());
    seTopElevation->setValue(r->Top());
    seBottomElevation->setValue(r->Bottom());
    cbFenceVisible->setChecked(r->FenceVisible());
    InitControlsNodes();
    cbEnableHandles->setChecked(r->HandlesVisible());
    seHandleSize->setValue(r->HandlesSize());
    const TGLMaterial &m = r->GLFreeform()->Material();
    const osg::Vec4 diffuse = m.FrontProperties().Diffuse();
    SetPanelColor(kv::fromQColor(QColor::fromRgbF(diffuse.r(), diffuse.g(), diffuse.b())));
    seAlpha->setValue(diffuse.a());
    // Opacity can be edited only while the material blends by transparency. MaterialClick may
    // change that mode, which is one reason it calls InitControls again.
    seAlpha->setEnabled(m.BlendingMode() == TBlendingMode::bmTransparency);
    lAlpha->setEnabled(seAlpha->isEnabled());
    frDatasetGraphic->InitControls(r->GraphicDatasetName(), TekKvDatasetType::dstGraphic);
    // The label frame works on the settings object it is pointed at, so this must be set before
    // its InitControls and is used again by its ReadControls.
    frFenceLabels->Settings = r->LabelSettings();
    frFenceLabels->InitControls();
    EnableHandleControls();
    FFilling = false;
    // Cleared after loading, since what the controls show now is what the region holds and nothing
    // is pending.
    FUpdateBlanking = false;
    FBitmapChanged = false;
}

void TfKvFenceRegionEditor::InitControlsNodes()
{
    TekKvFenceRegion *r = KvFenceRegion();
    if (!r)
        return;
    // InitControls calls this in the middle of its own filling, so the earlier state is put back
    // at the end; plain false would end the outer filling too soon.
    const bool wasFilling = FFilling;
    FFilling = true;
    const TqmCoords *nodes = r->FenceNodes();
    // One heading row plus at least one node row: five nodes give 6 rows, none gives 2, and that
    // single row is then blanked.
    sgNodes->SetRowCount(1 + std::max(1, nodes->Count()));
    sgNodes->SetFixedRows(1);
    if (nodes->Count() == 0) {
        sgNodes->SetCells(1, 1, QString());
        sgNodes->SetCells(2, 1, QString());
    }
    for (int i = 0; i < nodes->Count(); ++i) {
        // One decimal is shown, but the cell also keeps the full coordinate, so applying without
        // touching the cell loses no precision.
        SetNodeCell(1, i + 1, (*nodes)[i]->Easting(), 1);
        SetNodeCell(2, i + 1, (*nodes)[i]->Northing(), 1);
    }
    NumberNodeRows();
    FFilling = wasFilling;
}

// Writes the headings and renumbers column 0 from 1. Call it after any change in the number of
// rows; it guards its own writes, so a caller need not set FFilling for it.
void TfKvFenceRegionEditor::NumberNodeRows()
{
    const bool wasFilling = FFilling;
    FFilling = true;
    sgNodes->SetCells(0, 0, QStringLiteral("#"));
    sgNodes->SetCells(1, 0, QStringLiteral("X"));
    sgNodes->SetCells(2, 0, QStringLiteral("Y"));
    for (int row = 1; row < sgNodes->RowCount(); ++row)
        sgNodes->SetCells(0, row, QString::number(row));
    FFilling = wasFilling;
}

// Shows a rounded value while keeping the exact one. With 1 decimal, 1234.567 appears as 1234.6,
// and both the number and that text are stored in the item. The writes raise itemChanged, so
// callers hold FFilling during the call.
void TfKvFenceRegionEditor::SetNodeCell(int ACol, int ARow, double AValue, int ADecimals)
{
    const QString text = FloatToStrFixed(AValue, ADecimals, DecimalSeparator());
    sgNodes->SetCells(ACol, ARow, text);
    // Looked up after the text is written, so that an item created by that write is found.
    if (QTableWidgetItem *it = sgNodes->item(ARow, ACol)) {
        it->setData(ExactRole, AValue);
        it->setData(ShownRole, text);
    }
}

// Returns the stored number while the text is still the one SetNodeCell wrote, otherwise parses
// the text. A cell showing 1234.6 for 1234.567 gives 1234.567; once edited to 1234.7 it gives
// 1234.7. False means the text is not a number, and the caller must not use AValue.
bool TfKvFenceRegionEditor::ReadNodeCell(int ACol, int ARow, double &AValue) const
{
    const QString text = sgNodes->Cells(ACol, ARow);
    if (const QTableWidgetItem *it = sgNodes->item(ARow, ACol)) {
        const QVariant shown = it->data(ShownRole);
        if (shown.isValid() && shown.toString() == text) {
            AValue = it->data(ExactRole).toDouble();
            return true;
        }
    }
    return TryStrToFloat(text, AValue, DecimalSeparator());
}

void TfKvFenceRegionEditor::EnableHandleControls()
{
    seHandleSize->setEnabled(cbEnableHandles->isChecked());
    lHandleSize->setEnabled(cbEnableHandles->isChecked());
}

void TfKvFenceRegionEditor::ShowNodesError(const QString &AText)
{
    pcMain->setCurrentWidget(tsNodes);
    AskUser(AText, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
}

// Checks the grid, not the region, and changes nothing in either. It stops at the first unreadable
// cell, names its row and brings the Nodes page forward. Callers run it before ReadControls.
bool TfKvFenceRegionEditor::ValidateNodes()
{
    int rows = 0;
    for (int row = 1; row < sgNodes->RowCount(); ++row, ++rows)
        for (int col = 1; col <= 2; ++col) {
            double v = 0;
            if (!ReadNodeCell(col, row, v)) {
                ShowNodesError(QStringLiteral("Invalid polygon coordinate: ") + sgNodes->Cells(col, row)
                               + QStringLiteral(" (row ") + QString::number(row) + QLatin1Char(')'));
                return false;
            }
        }
    // Heading row excluded: a grid with RowCount 4 has 3 nodes and passes, one with 3 has 2 and is
    // refused.
    if (rows < 3) {
        ShowNodesError(QStringLiteral("Polygon must consist of at least three coordinates"));
        return false;
    }
    return true;
}

// Copies the controls into the region, except for the blanking box, which UpdateBlanking handles.
// Run ValidateNodes first: the node list is emptied and rebuilt here, and a row that cannot be
// read is left out silently.
void TfKvFenceRegionEditor::ReadControls(bool AAskBitmapRefresh)
{
    TekKvFenceRegion *r = KvFenceRegion();
    if (!r)
        return;
    r->SetDisplayName(leName->text());
    r->SetVisible(cbVisible->isChecked());
    r->SetOutlineVisible(cbOutline->isChecked());
    r->SetHideCrossing(cbHideCrossing->isChecked());
    r->SetSolidPolyline(cbSolidPolyline->isChecked());
    r->SetRemark(mRemark->toPlainText());
    r->SetTop(seTopElevation->value());
    r->SetBottom(seBottomElevation->value());
    r->SetFenceVisible(cbFenceVisible->isChecked());
    TqmCoords *nodes = r->FenceNodes();
    // The grid holds the complete list, so the nodes are replaced as a whole; without Clear each
    // Apply would append them again.
    nodes->Clear();
    for (int row = 1; row < sgNodes->RowCount(); ++row) {
        double x = 0, y = 0;
        if (ReadNodeCell(1, row, x) && ReadNodeCell(2, row, y))
            nodes->AddNew(x, y, 0);
    }
    r->SetHandlesVisible(cbEnableHandles->isChecked());
    r->SetHandlesSize(seHandleSize->value());
    TGLMaterial &m = r->GLFreeform()->Material();
    const QColor c = kv::toQColor(FColor);
    // The panel colour carries no opacity, so red, green and blue come from FColor and the fourth
    // part from the opacity field.
    m.FrontProperties().SetDiffuse(
        osg::Vec4(float(c.redF()), float(c.greenF()), float(c.blueF()), float(seAlpha->value())));
    r->SetGraphicDatasetName(frDatasetGraphic->GetDatasetName());
    frFenceLabels->ReadControls();
    // Asked only after the new dataset name is in the region, so the refresh uses it. Answering No
    // leaves FBitmapChanged set, and the next Apply asks again. RefreshDataClick passes false
    // because it refreshes anyway.
    if (AAskBitmapRefresh && FBitmapChanged
        && AskUser(QStringLiteral("Bitmap must be refreshed from dataset to apply bitmap changes. Refresh now?"),
                   TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
               == TModalResult::mrYes) {
        r->RefreshData();
        FBitmapChanged = false;
    }
    AnnounceChange();
}

void TfKvFenceRegionEditor::AnnounceChange()
{
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvoraManager *m = g->KalvoraManager()) {
            m->RefreshTree();
            if (TekKvFenceRegion *r = KvFenceRegion())
                m->ObjectChanged(r);
        }
}

// Brings the region's blanking in line with the box and clears the pending flag. It is called
// after the new nodes are in the region.
void TfKvFenceRegionEditor::UpdateBlanking()
{
    TekKvFenceRegion *r = KvFenceRegion();
    if (!r)
        return;
    if (cbBlankingActive->isChecked()) {
        // If blanking is already on, it is switched off first, so the next call is a real change
        // from off to on and not a repeat of the same state.
        if (r->BlankingActive())
            r->SetBlankingActive(false);
        r->SetBlankingActive(true);
    } else if (r->BlankingActive()) {
        r->SetBlankingActive(false);
    }
    FUpdateBlanking = false;
}

// The order matters: controls into the region, then segments, settings and layers rebuilt from it,
// then blanking, so that it meets the finished geometry. Blanking is redone only when a node edit
// or one of the two watched boxes asked for it.
void TfKvFenceRegionEditor::ApplyClick()
{
    TekKvFenceRegion *r = KvFenceRegion();
    if (!r || !ValidateNodes())
        return;
    ReadControls(true);
    r->UpdateSegments();
    r->UpdateSettings();
    r->UpdateFreeformLayers();
    if (FUpdateBlanking)
        UpdateBlanking();
}

void TfKvFenceRegionEditor::OKClick()
{
    // ApplyClick does not report whether it stopped at a bad node, so the check is made here too;
    // otherwise the window would close on input that was never applied.
    if (!KvFenceRegion() || !ValidateNodes())
        return;
    ApplyClick();
    close();
}

void TfKvFenceRegionEditor::RefreshDataClick()
{
    TekKvFenceRegion *r = KvFenceRegion();
    if (!r || !ValidateNodes())
        return;
    ReadControls(false);
    r->RefreshData();
    r->UpdateSettings();
    if (FUpdateBlanking)
        UpdateBlanking();
    // The data has just been reloaded, so the next Apply need not offer a bitmap refresh.
    FBitmapChanged = false;
}

void TfKvFenceRegionEditor::AddClick()
{
    TekKvFenceRegion *r = KvFenceRegion();
    if (!r)
        return;
    // Changes the region at once, without waiting for Apply; the grid is then reloaded to show the
    // new node.
    r->AddNode();
    InitControls();
    FUpdateBlanking = true;
}

void TfKvFenceRegionEditor::InsertClick()
{
    TekKvFenceRegion *r = KvFenceRegion();
    if (!r)
        return;
    // With no current row, or with the heading row, the insertion goes to the first node.
    const int row = std::max(1, sgNodes->Row());
    // A region without nodes has nothing to insert before, so just the grid gets a row, and the
    // region receives its nodes on Apply.
    if (r->FenceNodes()->Count() == 0) {
        FFilling = true;
        sgNodes->InsertRow(row, QString());
        FFilling = false;
        NumberNodeRows();
    } else {
        // A row below the nodes inserts before the last node.
        r->InsertNode(std::min(row - 1, r->FenceNodes()->Count() - 1));
        InitControls();
    }
    FUpdateBlanking = true;
}

void TfKvFenceRegionEditor::DeleteClick()
{
    TekKvFenceRegion *r = KvFenceRegion();
    if (!r)
        return;
    // The last remaining node is kept. Grid row 3 stands for node index 2, hence the minus one.
    if (r->FenceNodes()->Count() > 1) {
        r->DeleteNode(sgNodes->Row() - 1);
        InitControls();
    }
    FUpdateBlanking = true;
}

void TfKvFenceRegionEditor::ImportClick()
{
    TFileNameQuestion q;
    q.Title = QStringLiteral("Open CSV file");
    q.NameFilters = {QStringLiteral("CSV File (*.csv)")};
    q.Owner = this;
    if (!AskFileName(q))
        return;
    ImportCSV(q.FileName);
}

// Loads columns X and Y of a CSV file into the grid, one node per record. The region itself stays
// unchanged until Apply or Refresh Data. On failure it logs, tells the user and returns false.
bool TfKvFenceRegionEditor::ImportCSV(const QString &AFileName)
{
    try {
        TekKvSourceCSV source;
        source.SetSource(AFileName);
        source.SetOpen(true);
        std::unique_ptr<TSqlQuery> query = source.GetQuery();
        query->SQL() = {QStringLiteral("SELECT * FROM ") + SQLQuoteName(&source, source.FileTableName())};
        query->Open();
        // The file is read completely before the grid is touched, so an error while reading leaves
        // the nodes on screen as they were.
        std::vector<std::pair<double, double>> rows;
        for (query->First(); !query->Eof(); query->Next())
            rows.emplace_back(query->AsFloat(QStringLiteral("X")), query->AsFloat(QStringLiteral("Y")));
        FFilling = true;
        // No cell can be opened for editing during the fill; both the normal and the failing path
        // must switch editing back on.
        sgNodes->setEditTriggers(QAbstractItemView::NoEditTriggers);
        sgNodes->SetRowCount(1 + std::max<int>(1, int(rows.size())));
        sgNodes->SetFixedRows(1);
        if (rows.empty()) {
            sgNodes->SetCells(1, 1, QString());
            sgNodes->SetCells(2, 1, QString());
        }
        for (std::size_t i = 0; i < rows.size(); ++i) {
            SetNodeCell(1, int(i) + 1, rows[i].first, 2);
            SetNodeCell(2, int(i) + 1, rows[i].second, 2);
        }
        NumberNodeRows();
        sgNodes->setEditTriggers(QAbstractItemView::AllEditTriggers);
        FFilling = false;
        FUpdateBlanking = true;
        return true;
    } catch (const std::exception &) {
        LogCaught(QStringLiteral("Region editor"), QStringLiteral("ImportCSV"));
        sgNodes->setEditTriggers(QAbstractItemView::AllEditTriggers);
        // The exception may come from the middle of the fill. If the flag stayed set, later cell
        // edits would no longer mark blanking as pending.
        FFilling = false;
        AskUser(QStringLiteral("Could not import CSV file"), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return false;
    }
}

// The region is handed nothing from the grid, so cell edits reach it only once they are applied.
void TfKvFenceRegionEditor::ExportClick()
{
    if (TekKvFenceRegion *r = KvFenceRegion())
        r->ExportFenceNodesDialogCSV();
}

void TfKvFenceRegionEditor::ColorClick()
{
    const QColor c = QColorDialog::getColor(kv::toQColor(FColor), this);
    // A cancelled colour dialog returns an invalid colour, which leaves the panel as it was. A
    // chosen one reaches the material at the next ReadControls.
    if (c.isValid())
        SetPanelColor(kv::fromQColor(c));
}

// Makes a mouse release on the colour panel act like the Color button and consumes the event;
// other events go on to QWidget.
bool TfKvFenceRegionEditor::eventFilter(QObject *AObject, QEvent *AEvent)
{
    if (AObject == pColor && AEvent->type() == QEvent::MouseButtonRelease) {
        ColorClick();
        return true;
    }
    return QWidget::eventFilter(AObject, AEvent);
}

void TfKvFenceRegionEditor::MaterialClick()
{
    TekKvFenceRegion *r = KvFenceRegion();
    if (!r)
        return;
    // The material editor gets the region's own material, not a copy, so the colour and opacity
    // controls are reloaded afterwards; stale ones would overwrite its changes on Apply.
    ShowMaterialEditor(&r->GLFreeform()->Material());
    InitControls();
}

// Registers the function that creates this editor for a TekKvFenceRegion. The form has no parent
// and is freed by its delete-on-close attribute, so whoever receives it must not delete it after
// it has closed.
void InstallFenceRegionEditor()
{
    KvObjectEditors().RegisterOf<TekKvFenceRegion>(QStringLiteral("TekKvFenceRegion"),
                                                   [](TekKvFenceRegion *ARegion) -> QObject * {
                                                       auto *form = new TfKvFenceRegionEditor;
                                                       form->SetKvFenceRegion(ARegion);
                                                       return form;
                                                   });
}
