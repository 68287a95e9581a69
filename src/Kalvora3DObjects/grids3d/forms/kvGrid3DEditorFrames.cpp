/*
 * Builds the rows with which slices and iso-surfaces of a 3D grid are edited, and writes user
 * changes straight into the grid's objects. A slice list makes one row per slice and owns the set
 * of rows; a row hands itself back through OnBeforeFree when it is removed, so that the list can
 * delete the slice. Iso-surface rows share a base for visibility, export, volume and removal,
 * while two variants choose the threshold by number or by symbol. In rows with a slider and a
 * number field, the number field is what writes to the object, and the slider goes through it.
 * Flags mark which control is driving and whether a row is being filled, because Qt also signals
 * changes made by code.
 */
#include "kvGrid3DEditorFrames.h"

#include "kvErrors.h"
#include "kvFormatSettings.h"
#include "kvGrid3D.h"
#include "kvKalvoraSettings.h"
#include "kvLog.h"
#include "kvUserQuestion.h"
#include "qmGrid.h"
#include "qmSymbols.h"
#include "qmSymbolsEditor.h"
#include "kvSmallForms.h"

#include <QCheckBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

QString Grid3DFrameNumber(double AValue)
{
    return FloatToStrGeneral(AValue);
}

// Without project settings the label is empty and volumes are shown with no unit.
QString Grid3DVolumeLabel()
{
    const TekKalvoraSettings *s = ProjectSettings();
    return s ? s->UnitHandling().VolumeLabel() : QString();
}

// A node stands for one cell of the grid, so a volume is the node count times this product:
// spacings of 10, 10 and 2 give 200 per node, and 50 nodes give 10000 before the volume factor.
double Grid3DVoxelVolume(const TGrid &AGrid)
{
    return AGrid.NodeSpacingX() * AGrid.NodeSpacingY() * AGrid.NodeSpacingZ();
}

} // namespace

// ---------------------------------------------------------------- slice row

TfrGrid3DSliceFrame::TfrGrid3DSliceFrame(QWidget *AParent) : QFrame(AParent)
{
    setFrameShape(QFrame::StyledPanel);
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(2, 2, 2, 2);
    iRemove = new QPushButton(QStringLiteral("X"), this);
    iRemove->setObjectName(QStringLiteral("iRemove"));
    iRemove->setToolTip(QStringLiteral("Remove"));
    iRemove->setFixedWidth(24);
    cbActive = new QCheckBox(QStringLiteral("Visible"), this);
    cbActive->setToolTip(QStringLiteral("Activate"));
    tbSliceIndex = new QSlider(Qt::Horizontal, this);
    tbSliceIndex->setTickInterval(10);
    tbSliceIndex->setTickPosition(QSlider::TicksBelow);
    seSliceIndex = new QSpinBox(this);
    lSlicePosition = new QLabel(QStringLiteral("0"), this);
    lSlicePosition->setMinimumWidth(70);
    h->addWidget(iRemove);
    h->addWidget(cbActive);
    h->addWidget(tbSliceIndex, 1);
    h->addWidget(seSliceIndex);
    h->addWidget(lSlicePosition);
    connect(iRemove, &QPushButton::clicked, this, [this] { Remove(); });
    // The clicked signal comes from the user or from click(), not from setChecked(), so filling
    // the row does not rebuild the slice, while SetSliceVisible can use click() to run this same
    // handler.
    connect(cbActive, &QCheckBox::clicked, this, [this] {
        if (FInitializing || !FSlice)
            return;
        ReadControls();
        FSlice->UpdateSlice();
    });
    // The slider does not touch the slice itself. It sets the number field, whose valueChanged
    // runs IndexChanged before setValue returns, and FTrackChanging tells that call not to set the
    // slider again.
    connect(tbSliceIndex, &QSlider::valueChanged, this, [this](int APosition) {
        if (FFieldChanging)
            return;
        FTrackChanging = true;
        seSliceIndex->setValue(APosition);
        FTrackChanging = false;
    });
    connect(seSliceIndex, &QSpinBox::valueChanged, this, [this] { IndexChanged(); });
}

// Loads the row from its slice. Setting ranges and values fires the change handlers, and
// FInitializing keeps them from writing half-loaded controls back to the slice or rebuilding it.
void TfrGrid3DSliceFrame::InitControls()
{
    if (!FSlice)
        return;
    FInitializing = true;
    cbActive->setChecked(FSlice->Active());
    // Both ranges must be in place before the values, since Qt clamps a value to the current
    // range. A negative highest index is raised to 0, which leaves the single position 0.
    tbSliceIndex->setMaximum(std::max(0, FSlice->SliceIndexMax()));
    seSliceIndex->setRange(0, std::max(0, FSlice->SliceIndexMax()));
    tbSliceIndex->setValue(FSlice->SliceIndex());
    seSliceIndex->setValue(FSlice->SliceIndex());
    lSlicePosition->setText(FloatToStrFixed(FSlice->SlicePosition(), 1));
    FInitializing = false;
}

// Stores the controls without rebuilding the slice; callers in this row follow it with
// UpdateSlice(). The one check box drives both the active and the visible state.
void TfrGrid3DSliceFrame::ReadControls()
{
    if (!FSlice)
        return;
    FSlice->SetActive(cbActive->isChecked());
    FSlice->SetVisible(cbActive->isChecked());
    FSlice->SetSliceIndex(seSliceIndex->value());
}

bool TfrGrid3DSliceFrame::SliceVisible() const
{
    return cbActive->isChecked();
}

void TfrGrid3DSliceFrame::SetSliceVisible(bool AValue)
{
    // As a click: the row stores and rebuilds its slice.
    if (cbActive->isChecked() != AValue)
        cbActive->click();
}

// Runs for typed values as well as slider moves, so the slice is stored and rebuilt in one place.
// When the field is the source, FFieldChanging stops the slider from sending the value back.
void TfrGrid3DSliceFrame::IndexChanged()
{
    if (!FTrackChanging) {
        FFieldChanging = true;
        tbSliceIndex->setValue(seSliceIndex->value());
        FFieldChanging = false;
    }
    if (!FInitializing && FSlice) {
        ReadControls();
        FSlice->UpdateSlice();
    }
    // Read after the slice has taken the new index, because the position comes from the slice and
    // not from the controls.
    if (FSlice)
        lSlicePosition->setText(FloatToStrFixed(FSlice->SlicePosition(), 1));
}

// The owner is told first, while the row still knows its slice. Deletion is deferred because this
// runs inside the clicked signal of the row's own button, which must outlive the handler.
void TfrGrid3DSliceFrame::Remove()
{
    if (OnBeforeFree)
        OnBeforeFree(this);
    hide();
    deleteLater();
}

// ---------------------------------------------------------------- slices list

TfrGrid3DSlicesFrame::TfrGrid3DSlicesFrame(QWidget *AParent) : QFrame(AParent)
{
    auto *v = new QVBoxLayout(this);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("ScrollBoxFrames"));
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    auto *inner = new QWidget(scroll);
    FRowsLayout = new QVBoxLayout(inner);
    // The stretch stays the last layout item and pushes the rows to the top.
    FRowsLayout->addStretch();
    scroll->setWidget(inner);
    v->addWidget(scroll, 1);
    auto *panel = new QHBoxLayout;
    chShowHideAll = new QCheckBox(QStringLiteral("Show/Hide All"), this);
    chShowHideAll->setChecked(true);
    bAddSlice = new QPushButton(QStringLiteral("Add"), this);
    bAddSlice->setToolTip(QStringLiteral("Add slice"));
    panel->addWidget(chShowHideAll);
    panel->addStretch();
    panel->addWidget(bAddSlice);
    v->addLayout(panel);
    connect(bAddSlice, &QPushButton::clicked, this, [this] { AddSlice(); });
    connect(chShowHideAll, &QCheckBox::clicked, this, [this](bool AOn) { ShowHideAll(AOn); });
}

// Rebuilds the whole row set from the slices; with no slices object the list ends up empty. The
// old rows are deleted at once, so this must not be called from a signal of one of those rows.
void TfrGrid3DSlicesFrame::InitControls()
{
    for (TfrGrid3DSliceFrame *row : FRows) {
        // The row is cut off from the list and from its slice before it is deleted, so that
        // dropping widgets cannot remove slices from the grid.
        row->OnBeforeFree = nullptr;
        row->SetGrid3DSlice(nullptr);
        delete row;
    }
    FRows.clear();
    if (!FSlices)
        return;
    for (int i = 0; i < FSlices->Count(); ++i) {
        auto *row = new TfrGrid3DSliceFrame(this);
        row->setObjectName(QStringLiteral("Frame") + QString::number(i));
        row->OnBeforeFree = [this](TfrGrid3DSliceFrame *ARow) { RowBeforeFree(ARow); };
        // The slice has to be set before the row's InitControls(), which returns at once without
        // one.
        row->SetGrid3DSlice(FSlices->GetItem(i));
        // Inserts ahead of the closing stretch: with two rows present the layout counts 3 items,
        // so the new row goes to index 2, after both.
        FRowsLayout->insertWidget(FRowsLayout->count() - 1, row);
        row->InitControls();
        FRows.push_back(row);
    }
}

void TfrGrid3DSlicesFrame::ReadControls()
{
    for (TfrGrid3DSliceFrame *row : FRows)
        row->ReadControls();
}

// Detaches the row, then deletes its slice. The pointer is fetched first because the row loses it
// in the next step, and the row leaves FRows so that later loops do not meet a widget waiting for
// deletion.
void TfrGrid3DSlicesFrame::RowBeforeFree(TfrGrid3DSliceFrame *ARow)
{
    TekGrid3DSlice *slice = ARow->Grid3DSlice();
    ARow->SetGrid3DSlice(nullptr);
    std::erase(FRows, ARow);
    if (FSlices && slice)
        FSlices->DeleteSlice(slice);
}

// The rows are rebuilt to include the new slice, and the slice itself is built last. The pointer
// stays usable across InitControls(), which replaces widgets and not slices.
void TfrGrid3DSlicesFrame::AddSlice()
{
    if (!FSlices)
        return;
    TekGrid3DSlice *slice = FSlices->AddNew();
    InitControls();
    slice->UpdateSlice();
}

void TfrGrid3DSlicesFrame::ShowHideAll(bool AVisible)
{
    // Loops over a copy of the list, so a change to FRows during a click cannot upset the
    // iteration. Rows already in the wanted state are skipped and their slices are not rebuilt.
    for (TfrGrid3DSliceFrame *row : std::vector<TfrGrid3DSliceFrame *>(FRows))
        row->SetSliceVisible(AVisible);
}

// ---------------------------------------------------------------- iso rows

TekKvGrid3DEditorIsoSurfaceFrame::TekKvGrid3DEditorIsoSurfaceFrame(QWidget *AOwner, TekGrid3DIsoSurface *AIsoSurface,
                                                                   TfKvGrid3DEditor *AGrid3DEditor)
    : QFrame(AOwner), FIsoSurface(AIsoSurface), FGrid3DEditor(AGrid3DEditor)
{
    // The shared widgets are created here without a layout; the derived constructor places them
    // among its own controls and then fills the row.
    setFrameShape(QFrame::StyledPanel);
    iRemove = new QPushButton(QStringLiteral("X"), this);
    iRemove->setObjectName(QStringLiteral("iRemove"));
    iRemove->setToolTip(QStringLiteral("Remove"));
    iRemove->setFixedWidth(24);
    cbVisible = new QCheckBox(QStringLiteral("Visible"), this);
    bVolume = new QPushButton(QStringLiteral("Volume"), this);
    bExport = new QPushButton(QStringLiteral("Export"), this);
    connect(iRemove, &QPushButton::clicked, this, [this] { Remove(); });
    connect(cbVisible, &QCheckBox::clicked, this, [this] { VisibleClicked(); });
    connect(bVolume, &QPushButton::clicked, this, [this] { ShowVolume(); });
    connect(bExport, &QPushButton::clicked, this, [this] { Export(); });
}

// Hiding just stores the flag. Showing also refreshes the iso grid, then the surface, then the
// vertical scale.
void TekKvGrid3DEditorIsoSurfaceFrame::VisibleClicked()
{
    if (FInitializing || !FIsoSurface)
        return;
    FIsoSurface->SetVisible(cbVisible->isChecked());
    if (cbVisible->isChecked()) {
        FIsoSurface->Grid3D()->UpdateIsoGrid(FIsoSurface);
        FIsoSurface->UpdateSurface();
        FIsoSurface->UpdateVerticalScale();
    }
}

// VolumeText() uses the surface without checking it, so the check here is its precondition.
void TekKvGrid3DEditorIsoSurfaceFrame::ShowVolume() const
{
    if (FIsoSurface)
        AskUser(VolumeText(), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

void TekKvGrid3DEditorIsoSurfaceFrame::Export()
{
    if (!FIsoSurface)
        return;
    TFileNameQuestion q;
    q.Save = true;
    q.Title = QStringLiteral("Export Iso Surface");
    q.NameFilters = {QStringLiteral("TIN File (*.tin)")};
    q.DefaultSuffix = QStringLiteral("tin");
    q.Owner = this;
    if (!AskFileName(q))
        return;
    const QFileInfo info(q.FileName);
    // The suffix is forced to .tin by replacing the last one: "a.b.dat" becomes "a.b.tin", and
    // "model" becomes "model.tin".
    const QString file = info.dir().filePath(info.completeBaseName() + QStringLiteral(".tin"));
    try {
        FIsoSurface->ExportToFile_TIN(file);
    } catch (const kv::EKvError &e) {
        LogCaught(QStringLiteral("Export Iso Surface"), e.Message());
        AskUser(e.Message(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
}

// The grid drops the surface first, and the pointer is then cleared so that the handlers still
// connected do nothing until the deferred deletion takes place.
void TekKvGrid3DEditorIsoSurfaceFrame::Remove()
{
    if (FIsoSurface) {
        TekKvGrid3D *grid = FIsoSurface->Grid3D();
        grid->RemoveIsoSurfaceObj(FIsoSurface);
    }
    FIsoSurface = nullptr;
    hide();
    deleteLater();
}

TekKvGrid3DEditorIsoSurfaceValueFrame::TekKvGrid3DEditorIsoSurfaceValueFrame(QWidget *AOwner,
                                                                             TekGrid3DIsoSurface *AIsoSurface,
                                                                             TfKvGrid3DEditor *AGrid3DEditor)
    : TekKvGrid3DEditorIsoSurfaceFrame(AOwner, AIsoSurface, AGrid3DEditor)
{
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(2, 2, 2, 2);
    seValue = new QDoubleSpinBox(this);
    seValue->setDecimals(9);
    // The default range of a QDoubleSpinBox is 0 to 99.99 and would clamp thresholds outside it,
    // so the field is opened to the full range of a double.
    seValue->setRange(-std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
    eIncrementStep = new QLineEdit(this);
    eIncrementStep->setMaximumWidth(80);
    tbValue = new QSlider(Qt::Horizontal, this);
    tbValue->setObjectName(QStringLiteral("tbValue"));
    tbValue->setMinimumWidth(120);
    bSliderSettings = new QPushButton(QStringLiteral("..."), this);
    bSliderSettings->setObjectName(QStringLiteral("bSliderSettings"));
    bSliderSettings->setToolTip(QStringLiteral("Slider Settings"));
    bSliderSettings->setFixedWidth(28);
    h->addWidget(iRemove);
    h->addWidget(cbVisible);
    h->addWidget(new QLabel(QStringLiteral("Iso Value :"), this));
    h->addWidget(seValue, 1);
    h->addWidget(tbValue, 1);
    h->addWidget(bSliderSettings);
    h->addWidget(new QLabel(QStringLiteral("Increment Step :"), this));
    h->addWidget(eIncrementStep);
    h->addWidget(bVolume);
    h->addWidget(bExport);
    connect(seValue, &QDoubleSpinBox::valueChanged, this, [this](double AValue) {
        // The slider follows the field (not while it is the one driving it).
        if (!FSliderMoving) {
            FValueChanging = true;
            tbValue->setValue(SliderPosition(AValue));
            FValueChanging = false;
        }
        // While the row is being filled the slider may still follow, but the surface is neither
        // changed nor rebuilt.
        if (FInitializing || !FIsoSurface)
            return;
        FIsoSurface->SetValue(AValue);
        FIsoSurface->UpdateSurface();
        FIsoSurface->UpdateVerticalScale();
    });
    // A slider move reaches the surface through the field's handler above, so one move causes one
    // rebuild. FValueChanging ignores moves that the field or UpdateSlider caused; without it a
    // typed value would be replaced by the nearest slider step.
    connect(tbValue, &QSlider::valueChanged, this, [this](int APosition) {
        if (FValueChanging)
            return;
        FSliderMoving = true;
        seValue->setValue(SliderValue(APosition));
        FSliderMoving = false;
    });
    connect(bSliderSettings, &QPushButton::clicked, this, [this] { SliderSettings(); });
    connect(eIncrementStep, &QLineEdit::editingFinished, this, [this] { IncrementStepEdited(); });
    InitForm();
}

// Bounds chosen in the slider settings take priority over the minimum and maximum of the grid.
// Equal bounds of 0 mean that there is no range, which SliderSteps() turns into 0 steps.
std::pair<double, double> TekKvGrid3DEditorIsoSurfaceValueFrame::SliderRange() const
{
    if (!FIsoSurface)
        return {0, 0};
    if (FIsoSurface->UseSliderMinMax)
        return {double(FIsoSurface->SliderMin), double(FIsoSurface->SliderMax)};
    TGrid *grid = FIsoSurface->Grid3D() ? FIsoSurface->Grid3D()->Grid() : nullptr;
    if (!grid || grid->NumNodesX() <= 0)
        return {0, 0};
    return {grid->MinValue(), grid->MaxValue()};
}

int TekKvGrid3DEditorIsoSurfaceValueFrame::SliderSteps() const
{
    // One position per increment over the range; a range with no increment
    // that fits gets a hundred.
    const auto [lo, hi] = SliderRange();
    // Written as a negated comparison so that a NaN bound also counts as no range.
    if (!(hi > lo))
        return 0;
    const double inc = FIsoSurface ? std::abs(FIsoSurface->ValueIncrement) : 0;
    // A range of 0 to 10 with increment 0.25 gives 40 steps. The sign of the increment is ignored,
    // and an increment of 0 gives 100 steps.
    const double steps = inc > 0 ? std::round((hi - lo) / inc) : 100;
    // An increment wider than the range still leaves one step: 10 / 25 rounds to 0 and is raised
    // to 1. Above 100000 steps the slider is coarser than the increment.
    return int(std::clamp(steps, 1.0, 100000.0));
}

int TekKvGrid3DEditorIsoSurfaceValueFrame::SliderPosition(double AValue) const
{
    const auto [lo, hi] = SliderRange();
    const int steps = SliderSteps();
    // This also guards the division below, since 0 steps means that the bounds do not span a
    // range.
    if (steps <= 0)
        return 0;
    return int(std::clamp(std::round((AValue - lo) / (hi - lo) * steps), 0.0, double(steps)));
}

// Reverse of SliderPosition() up to rounding: position 10 of 40 over 0 to 10 is 2.5, even if the
// field held 2.6 when the slider was placed there.
double TekKvGrid3DEditorIsoSurfaceValueFrame::SliderValue(int APosition) const
{
    const auto [lo, hi] = SliderRange();
    const int steps = SliderSteps();
    if (steps <= 0)
        return lo;
    return lo + (hi - lo) * APosition / steps;
}

// Must follow a change of bounds or increment, as both decide the number of steps. The flag is
// needed even for setRange(), which may clamp the current position and signal a move that would
// otherwise overwrite the field.
void TekKvGrid3DEditorIsoSurfaceValueFrame::UpdateSlider()
{
    FValueChanging = true;
    tbValue->setRange(0, SliderSteps());
    tbValue->setValue(SliderPosition(seValue->value()));
    FValueChanging = false;
}

void TekKvGrid3DEditorIsoSurfaceValueFrame::SliderSettings()
{
    if (!FIsoSurface)
        return;
    const auto [lo, hi] = SliderRange();
    // The form takes whole-number bounds, so the current range is widened outwards: 0.3 to 7.2 is
    // offered as 0 to 8.
    TfrmKalvoraValueSliderForm form(this, int(std::floor(lo)), int(std::ceil(hi)), FIsoSurface->ValueIncrement);
    if (form.exec() != QDialog::Accepted)
        return;
    // From here on the slider keeps these bounds and no longer follows the grid's minimum and
    // maximum. The threshold itself is unchanged; if it lies outside them, the slider rests at the
    // nearer end.
    FIsoSurface->UseSliderMinMax = true;
    FIsoSurface->SliderMin = form.Min();
    FIsoSurface->SliderMax = form.Max();
    FIsoSurface->ValueIncrement = form.Increment();
    seValue->setSingleStep(form.Increment());
    eIncrementStep->setText(Grid3DFrameNumber(form.Increment()));
    UpdateSlider();
}

void TekKvGrid3DEditorIsoSurfaceValueFrame::InitForm()
{
    if (!FIsoSurface)
        return;
    // The field rounds to 9 decimals, and this flag keeps that rounded value from being written
    // back to the surface.
    FInitializing = true;
    cbVisible->setChecked(FIsoSurface->Visible());
    seValue->setValue(FIsoSurface->Value());
    seValue->setSingleStep(FIsoSurface->ValueIncrement);
    eIncrementStep->setText(Grid3DFrameNumber(FIsoSurface->ValueIncrement));
    // Setting the value above placed the slider by its old range, so range and position are set
    // again here.
    UpdateSlider();
    FInitializing = false;
}

// Text that is not a number is replaced by the stored increment. An accepted one changes the
// field's step and the slider's resolution, but not the threshold, so the surface is not rebuilt.
void TekKvGrid3DEditorIsoSurfaceValueFrame::IncrementStepEdited()
{
    if (!FIsoSurface)
        return;
    double v = 0;
    if (TryStrToFloat(eIncrementStep->text().trimmed(), v, ProgramFormatSettings().DecimalSeparator)) {
        FIsoSurface->ValueIncrement = v;
        seValue->setSingleStep(v);
        UpdateSlider();
    } else {
        eIncrementStep->setText(Grid3DFrameNumber(FIsoSurface->ValueIncrement));
    }
}

// Needs a surface and a loaded grid. The lesser part is the remainder of the total: with 1000
// nodes, 300 of them greater, a cell volume of 2 and a factor of 1, the volumes are 600 and 1400.
QString TekKvGrid3DEditorIsoSurfaceValueFrame::VolumeText() const
{
    TekKvGrid3D *grid = FIsoSurface->Grid3D();
    const double g = double(grid->GetLimitedNodeCountFromValue(FIsoSurface->Value(), false, true, true));
    // Takes the same three flags as the count above, so that the subtraction compares counts made
    // under the same settings.
    const double n = double(grid->GetLimitedNodeCount(false, true, true));
    const double v = Grid3DVoxelVolume(*grid->Grid()), f = TekKvGrid3D::VolumeFactor();
    const QString unit = Grid3DVolumeLabel();
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("The volume is a sum of the nodes/voxels that have a value larger or smaller than the "
                          "threshold value. It is only an approximation of the true volume. The volume is in the "
                          "same unit as the project coordinate system.")
           + crlf + crlf + QStringLiteral("Threshold/IsoValue: ") + Grid3DFrameNumber(FIsoSurface->Value()) + crlf
           + QStringLiteral("Greater Node Count: ") + Grid3DFrameNumber(g) + crlf
           + QStringLiteral("Greater Node Volume: ") + Grid3DFrameNumber(g * v * f) + QLatin1Char(' ') + unit + crlf
           + QStringLiteral("Lesser Node Count: ") + Grid3DFrameNumber(n - g) + crlf
           + QStringLiteral("Lesser Node Volume: ") + Grid3DFrameNumber(n * v * f - g * v * f) + QLatin1Char(' ')
           + unit;
}

TekKvGrid3DEditorIsoSurfaceSymbolFrame::TekKvGrid3DEditorIsoSurfaceSymbolFrame(QWidget *AOwner,
                                                                               TekGrid3DIsoSurface *AIsoSurface,
                                                                               TfKvGrid3DEditor *AGrid3DEditor)
    : TekKvGrid3DEditorIsoSurfaceFrame(AOwner, AIsoSurface, AGrid3DEditor)
{
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(2, 2, 2, 2);
    cboIsoSymbols = new TqmSymbolsCombo(this);
    cboIsoSymbols->setMaxVisibleItems(20);
    h->addWidget(iRemove);
    h->addWidget(cbVisible);
    h->addWidget(new QLabel(QStringLiteral("Symbol:"), this));
    h->addWidget(cboIsoSymbols, 1);
    h->addWidget(bVolume);
    h->addWidget(bExport);
    // This signal also fires when code changes the selection, hence the flag check: filling the
    // list could otherwise store a symbol the user did not pick.
    connect(cboIsoSymbols, &QComboBox::currentIndexChanged, this, [this] {
        if (!FInitializing)
            SymbolChosen();
    });
    InitForm();
}

void TekKvGrid3DEditorIsoSurfaceSymbolFrame::InitForm()
{
    if (!FIsoSurface)
        return;
    FInitializing = true;
    // The list is filled before the selection is made. The threshold is a double and symbols are
    // looked up by whole number, so it is rounded to the nearest one.
    cboIsoSymbols->SetSymbols(FIsoSurface->Grid3D()->SymbolsUsed());
    cboIsoSymbols->SelectSymbol(int(std::lround(FIsoSurface->Value())));
    cbVisible->setChecked(FIsoSurface->Visible());
    FInitializing = false;
}

// With no symbol selected the surface keeps its threshold. Otherwise the symbol's value becomes
// the threshold, and for a discrete grid the iso grid is refreshed before the surface is built.
void TekKvGrid3DEditorIsoSurfaceSymbolFrame::SymbolChosen()
{
    const TqmSymbol *sym = cboIsoSymbols->Symbol();
    if (!sym || !FIsoSurface)
        return;
    FIsoSurface->SetValue(sym->Value());
    TekKvGrid3D *grid = FIsoSurface->Grid3D();
    if (grid->Grid()->Discrete())
        grid->UpdateIsoGrid(FIsoSurface);
    FIsoSurface->UpdateSurface();
    FIsoSurface->UpdateVerticalScale();
}

// Same precondition as the numeric row's text, but a symbol row reports one count and its volume,
// with no remainder: 50 nodes with a cell volume of 200 and a factor of 1 give 10000.
QString TekKvGrid3DEditorIsoSurfaceSymbolFrame::VolumeText() const
{
    TekKvGrid3D *grid = FIsoSurface->Grid3D();
    const double g = double(grid->GetLimitedNodeCountFromValue(FIsoSurface->Value(), false, true, true));
    const double v = Grid3DVoxelVolume(*grid->Grid()), f = TekKvGrid3D::VolumeFactor();
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("The volume is a sum of the nodes/voxels that have a value equal to the threshold value. "
                          "It is only an approximation of the true volume. The volume is in the same unit as the "
                          "project coordinate system.")
           + crlf + crlf + QStringLiteral("Threshold/IsoValue: ") + Grid3DFrameNumber(FIsoSurface->Value()) + crlf
           + QStringLiteral("Node Count: ") + Grid3DFrameNumber(g) + crlf + QStringLiteral("Node Volume: ")
           + Grid3DFrameNumber(g * v * f) + QLatin1Char(' ') + Grid3DVolumeLabel();
}
