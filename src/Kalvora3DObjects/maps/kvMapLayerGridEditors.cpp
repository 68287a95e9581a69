/*
 * Builds the settings dialogs of the map layers, which fill their controls from a live layer,
 * write changes straight back to it and have the map redrawn. A shared base dialog supplies the
 * Close button, the registry storage, the colour scale editor and the list of 2D surfaces. Filling
 * controls can fire the same signals as user input, so FInitializing is held true meanwhile and
 * checked where settings are applied. Single-shot timers put off slow work: the grid and 3D grid
 * dialogs draw a quick picture first and a smooth one later, while the voxel dialog gathers quick
 * changes into one refresh.
 */
#include "kvMapLayerGridEditors.h"

#include "kvColor.h"
#include "kvFormatSettings.h"
#include "kvDateTime.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvMap.h"
#include "kvMapLayerGraphic.h"
#include "kvMapLayerVoxels.h"
#include "kvSceneUi.h"
#include "kvSurface.h"
#include "kvVoxelEditParams.h"
#include "qmColorBar.h"
#include "qmColorScale.h"
#include "qmColorScaleEditor.h"
#include "qmHelp.h"
#include "qmRegistry.h"
#include "qmSymbolsEditor.h"
#include "qmTatukUtils.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <iterator>

namespace {

// Without a program registry the current directory is used, the same default that is passed for a
// value not stored yet.
QString MapLayerDialogsLastDir(const QString &AValueName)
{
    TqmRegistry *reg = ProgramRegistry();
    return reg ? reg->GetValue(TekKalvoraGlobal::GeneralSettingsKey(), AValueName, QDir::currentPath())
               : QDir::currentPath();
}

void MapLayerDialogsStoreDir(const QString &AValueName, const QString &ADir)
{
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(TekKalvoraGlobal::GeneralSettingsKey(), AValueName, ADir);
}

// The value is set before the caller connects valueChanged, so building the spin box triggers no
// refresh. Factor 1 is the one used for quick pictures.
QSpinBox *MapLayerDialogsSubSampSpin(QWidget *AParent)
{
    auto *s = new QSpinBox(AParent);
    s->setObjectName(QStringLiteral("seColorScaleSubSamp"));
    s->setRange(1, 10);
    s->setValue(1);
    return s;
}

QDoubleSpinBox *MapLayerDialogsFloatSpin(QWidget *AParent, const QString &AName, double AMin, int ADecimals = 6)
{
    auto *s = new QDoubleSpinBox(AParent);
    s->setObjectName(AName);
    // The decimals must come before the range, because setRange rounds its limits to the decimals
    // in force: at Qt's default of 2, a minimum of 0.00001 would become 0 and allow a zero step.
    s->setDecimals(ADecimals);
    s->setRange(AMin, 1e12);
    return s;
}

// The Down arrow released in a spin edit lowers its value by its increment.
class TMapLayerDownKeyFilter : public QObject
{
public:
    using QObject::QObject;
    // The two spin box classes are not derived from each other, so both casts are needed. setValue
    // stops at the minimum and signals a change like typed input, so a key release can lead to a
    // refresh. The base call returns false, which lets the event go on to the spin box.
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override
    {
        if (AEvent->type() == QEvent::KeyRelease && static_cast<QKeyEvent *>(AEvent)->key() == Qt::Key_Down) {
            if (auto *d = qobject_cast<QDoubleSpinBox *>(AWatched))
                d->setValue(d->value() - d->singleStep());
            else if (auto *i = qobject_cast<QSpinBox *>(AWatched))
                i->setValue(i->value() - i->singleStep());
        }
        return QObject::eventFilter(AWatched, AEvent);
    }
};

// A busy cursor for a refresh.
struct TMapLayerHourglass
{
    // Qt keeps override cursors on a stack, so each set needs exactly one restore. Tying the pair
    // to the lifetime of a local object keeps it complete even when a refresh throws.
    TMapLayerHourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TMapLayerHourglass() { QApplication::restoreOverrideCursor(); }
    // A copy would restore the cursor a second time for a single set.
    TMapLayerHourglass(const TMapLayerHourglass &) = delete;
    TMapLayerHourglass &operator=(const TMapLayerHourglass &) = delete;
};

QLabel *MapLayerDialogsLabel(const QString &AName, const QString &AText, QWidget *AParent)
{
    auto *l = new QLabel(AText, AParent);
    l->setObjectName(AName);
    return l;
}

QPushButton *MapLayerDialogsButton(const QString &AName, const QString &AText, QWidget *AParent)
{
    auto *b = new QPushButton(AText, AParent);
    b->setObjectName(AName);
    return b;
}

} // namespace

// ---------------------------------------------------------------- common

TfKvMapLayerDialog::TfKvMapLayerDialog(const QString &AObjectName, const QString &ACaption) : QDialog(nullptr)
{
    setObjectName(AObjectName);
    setWindowTitle(ACaption);
    // The button is created here but belongs to no layout yet; each derived constructor places it
    // in its own.
    bClose = MapLayerDialogsButton(QStringLiteral("bClose"), QStringLiteral("Close"), this);
    // close() goes through closeEvent, which the 3D grid and model group dialogs override to
    // notify their layer.
    connect(bClose, &QPushButton::clicked, this, &QDialog::close);
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(TqmRegistry::GetFormKeyName(this), this);
}

TfKvMapLayerDialog::~TfKvMapLayerDialog()
{
    // Written under the same key that the constructor reads, so the next dialog with this key
    // starts from what is stored here.
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(TqmRegistry::GetFormKeyName(this), this);
}

// Edits AScale in a modal editor; AMin and AMax are the value range of the data, and AApply runs
// at each Apply to carry the result to the layer. A null scale opens nothing.
void TfKvMapLayerDialog::EditColorScale(TqmColorScale *AScale, double AMin, double AMax, bool AAllowChange,
                                        const std::function<void()> &AApply)
{
    if (!AScale)
        return;
    TfColorScaleEditor editor(this);
    editor.SetLastDir(MapLayerDialogsLastDir(QStringLiteral("LastDirColorScale")));
    editor.SetColorScale(AScale);
    editor.SetMinValue(AMin);
    editor.SetMaxValue(AMax);
    editor.SetAllowChange(AAllowChange);
    editor.SetOnApply([AApply](QObject *) {
        if (AApply)
            AApply();
    });
    // Blocks until the editor closes. Apply may have run several times or not at all by then; the
    // last directory is stored in either case.
    editor.exec();
    MapLayerDialogsStoreDir(QStringLiteral("LastDirColorScale"), editor.LastDir());
}

// Lists the surfaces that are online and enabled, and selects the one with AGuid. Clearing and
// filling the combo box can emit currentIndexChanged, so callers hold FInitializing true around
// this call.
void TfKvMapLayerDialog::FillSurfaceList(QComboBox *ACombo, const QUuid &AGuid)
{
    ACombo->clear();
    int selected = -1;
    for (TekKvSurface *s : TekKalvoraManager::GetKvObjectsOf<TekKvSurface>()) {
        if (!s->Online() || !s->Enabled())
            continue;
        ACombo->addItem(s->DisplayName());
        if (s->Uid() == AGuid)
            selected = ACombo->count() - 1;
    }
    // With three entries and a match on the second, index 1 is selected. Without a match the first
    // entry is shown, and an empty list gives -1.
    ACombo->setCurrentIndex(selected >= 0 ? selected : (ACombo->count() > 0 ? 0 : -1));
}

// The combo box holds display names only, so the GUID is found again by name when settings are
// applied. An empty or unknown name gives a null GUID, meaning no surface.
QUuid TfKvMapLayerDialog::SurfaceGuid(const QString &AName)
{
    QUuid guid;
    if (AName.isEmpty() || !TekKalvoraManager::GetGuidFromName(AName, guid))
        return {};
    return guid;
}

// ---------------------------------------------------------------- grid

TfKvMapLayerGridEditor::TfKvMapLayerGridEditor(TekKvMapLayerGrid *ALayer)
    : TfKvMapLayerDialog(QStringLiteral("fKvMapLayerGridEditor"), QStringLiteral("Grid Layer")), FKvMapLayerGrid(ALayer)
{
    SetHelpContext(this, 10272);
    auto *layout = new QVBoxLayout(this);
    auto *pages = new QTabWidget(this);
    auto *page = new QWidget(pages);
    page->setObjectName(QStringLiteral("tsColorScale"));
    pages->addTab(page, QStringLiteral("Colorscale"));
    auto *form = new QFormLayout(page);
    lColorScaleSubSamp =
        MapLayerDialogsLabel(QStringLiteral("lColorScaleSubSamp"), QStringLiteral("Smooth (slow):"), page);
    seColorScaleSubSamp = MapLayerDialogsSubSampSpin(page);
    form->addRow(lColorScaleSubSamp, seColorScaleSubSamp);
    ColorBar = new TqmColorBar(page);
    ColorBar->setObjectName(QStringLiteral("ColorBar"));
    ColorBar->setMinimumHeight(40);
    form->addRow(ColorBar);
    bColorScale =
        MapLayerDialogsButton(QStringLiteral("bColorScale"), QStringLiteral("Select/Edit Colorscale..."), page);
    form->addRow(bColorScale);
    layout->addWidget(pages);
    auto *buttons = new QHBoxLayout;
    lColorScale = MapLayerDialogsLabel(QStringLiteral("lColorScale"), QStringLiteral("(Configure in 3D object)"), this);
    buttons->addWidget(lColorScale);
    buttons->addStretch();
    buttons->addWidget(bClose);
    layout->addLayout(buttons);
    Timer = new QTimer(this);
    Timer->setSingleShot(true);
    // Each start() begins the 500 ms again, so the smooth picture is drawn only after the user has
    // paused for that long.
    Timer->setInterval(500);
    connect(Timer, &QTimer::timeout, this, &TfKvMapLayerGridEditor::TimerTimer);
    // InitControls sets this spin box too; without the check, opening the dialog would already
    // redraw the layer.
    connect(seColorScaleSubSamp, &QSpinBox::valueChanged, this, [this] {
        if (!FInitializing)
            ApplyColorScale();
    });
    // Minimum and maximum are read at the click, not when the dialog opens, so they match the data
    // loaded at that moment.
    connect(bColorScale, &QPushButton::clicked, this, [this] {
        EditColorScale(FKvMapLayerGrid->ColorScale(), FKvMapLayerGrid->GridMinValue(), FKvMapLayerGrid->GridMaxValue(),
                       FKvMapLayerGrid->Online(), [this] { ApplyColorScale(); });
    });
    InitControls();
}

// Copies the layer's state into the controls. FInitializing must be true before the first setValue
// and false only after the last.
void TfKvMapLayerGridEditor::InitControls()
{
    FInitializing = true;
    ColorBar->SetColorScale(FKvMapLayerGrid->ColorScale());
    seColorScaleSubSamp->setValue(FKvMapLayerGrid->ColorScaleSubSamp());
    EnableControls();
    FInitializing = false;
}

// Where the layer does not allow its colour scale to be edited here, the controls are greyed and
// the label that points to the 3D object appears instead.
void TfKvMapLayerGridEditor::EnableControls()
{
    const bool on = FKvMapLayerGrid->ColorScaleEnabled();
    for (QWidget *w : {static_cast<QWidget *>(bColorScale), static_cast<QWidget *>(lColorScaleSubSamp),
                       static_cast<QWidget *>(seColorScaleSubSamp)})
        w->setEnabled(on);
    lColorScale->setVisible(!on);
}

void TfKvMapLayerGridEditor::ApplyColorScale()
{
    // Kept aside because the layer itself is set to 1 for the quick picture; TimerTimer puts this
    // factor back.
    FSubSamp = seColorScaleSubSamp->value();
    // A quick picture at factor 1 now, the smooth one half a second later.
    FKvMapLayerGrid->SetColorScaleSubSamp(1);
    ColorBar->AdjustMinMaxToScale();
    ColorBar->replot();
    // Announces the edited scale before the refresh, so that whatever listens to it is up to date
    // when the layer is drawn.
    if (TqmColorScale *s = FKvMapLayerGrid->ColorScale())
        s->FireUpdate();
    FKvMapLayerGrid->RefreshData();
    // Factor 1 needs no second pass, as the picture just drawn is already the final one. With
    // factor 4 the layer is drawn at 1 now and at 4 when the timer fires.
    if (FSubSamp > 1)
        Timer->start();
}

// Second pass of ApplyColorScale: gives the layer the factor stored there and draws it again under
// a busy cursor, since smoothing takes time.
void TfKvMapLayerGridEditor::TimerTimer()
{
    Timer->stop();
    FKvMapLayerGrid->SetColorScaleSubSamp(FSubSamp);
    TMapLayerHourglass busy;
    FKvMapLayerGrid->RefreshData();
}

// ---------------------------------------------------------------- grid time series

TfKvMapLayerGridTSEditor::TfKvMapLayerGridTSEditor(TekKvMapLayerGridTS *ALayer)
    : TfKvMapLayerDialog(QStringLiteral("fKvMapLayerGridTSEditor"), QStringLiteral("Grid Time Series Layer")),
      FKvMapLayerGridTS(ALayer)
{
    SetHelpContext(this, 10271);
    auto *layout = new QVBoxLayout(this);
    auto *pages = new QTabWidget(this);
    auto *step = new QWidget(pages);
    step->setObjectName(QStringLiteral("tsTimeStep"));
    pages->addTab(step, QStringLiteral("Time Step"));
    auto *stepForm = new QFormLayout(step);
    tbStepIndex = new QSlider(Qt::Horizontal, step);
    tbStepIndex->setObjectName(QStringLiteral("tbStepIndex"));
    tbStepIndex->setTickPosition(QSlider::TicksBothSides);
    tbStepIndex->setTickInterval(10);
    stepForm->addRow(tbStepIndex);
    seStepIndex = new QSpinBox(step);
    seStepIndex->setObjectName(QStringLiteral("seStepIndex"));
    stepForm->addRow(MapLayerDialogsLabel(QStringLiteral("lSliceIndex"), QStringLiteral("Index:"), step), seStepIndex);
    eStepTime = new QLineEdit(step);
    eStepTime->setObjectName(QStringLiteral("eStepTime"));
    eStepTime->setReadOnly(true);
    stepForm->addRow(MapLayerDialogsLabel(QStringLiteral("lStepTime"), QStringLiteral("Time:"), step), eStepTime);
    auto *scale = new QWidget(pages);
    scale->setObjectName(QStringLiteral("tsColorScale"));
    pages->addTab(scale, QStringLiteral("Colorscale"));
    auto *scaleForm = new QFormLayout(scale);
    lColorScaleSubSamp =
        MapLayerDialogsLabel(QStringLiteral("lColorScaleSubSamp"), QStringLiteral("Smooth Factor:"), scale);
    seColorScaleSubSamp = MapLayerDialogsSubSampSpin(scale);
    scaleForm->addRow(lColorScaleSubSamp, seColorScaleSubSamp);
    ColorBar = new TqmColorBar(scale);
    ColorBar->setObjectName(QStringLiteral("ColorBar"));
    ColorBar->setMinimumHeight(40);
    scaleForm->addRow(ColorBar);
    bColorScale =
        MapLayerDialogsButton(QStringLiteral("bColorScale"), QStringLiteral("Select/Edit Colorscale..."), scale);
    scaleForm->addRow(bColorScale);
    layout->addWidget(pages);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bClose);
    layout->addLayout(buttons);

    // The slider does not touch the layer itself; it moves the spin box, whose signal does the
    // work. The flag is true during that nested call, so StepIndexChange does not write back to
    // the slider that is being dragged.
    connect(tbStepIndex, &QSlider::valueChanged, this, [this](int AValue) {
        FSliderChanges = true;
        seStepIndex->setValue(AValue);
        FSliderChanges = false;
    });
    connect(seStepIndex, &QSpinBox::valueChanged, this, [this] { StepIndexChange(); });
    connect(seColorScaleSubSamp, &QSpinBox::valueChanged, this, [this] {
        if (!FInitializing)
            ApplyColorScale();
    });
    connect(bColorScale, &QPushButton::clicked, this, [this] {
        EditColorScale(FKvMapLayerGridTS->ColorScale(), FKvMapLayerGridTS->GridMinValue(),
                       FKvMapLayerGridTS->GridMaxValue(), FKvMapLayerGridTS->Online(), [this] { ApplyColorScale(); });
    });
    InitControls();
}

// Fills the controls with FInitializing true, then applies the step once on purpose with it false.
void TfKvMapLayerGridTSEditor::InitControls()
{
    FInitializing = true;
    // The ranges have to be set before the values, because setValue limits its argument to the
    // range in force: step 40 would be cut to 10 in a control that still ends at 10.
    tbStepIndex->setRange(FKvMapLayerGridTS->FirstStep(), FKvMapLayerGridTS->LastStep());
    seStepIndex->setRange(FKvMapLayerGridTS->FirstStep(), FKvMapLayerGridTS->LastStep());
    tbStepIndex->setValue(FKvMapLayerGridTS->StepIndex());
    seStepIndex->setValue(FKvMapLayerGridTS->StepIndex());
    ColorBar->SetColorScale(FKvMapLayerGridTS->ColorScale());
    seColorScaleSubSamp->setValue(FKvMapLayerGridTS->ColorScaleSubSamp());
    FInitializing = false;
    // Opening shows the layer at its step, with the step's time.
    StepIndexChange();
    EnableControls();
}

// A layer based on a scene object takes its colour scale from there, so it is locked here. The
// step controls depend only on the layer being online.
void TfKvMapLayerGridTSEditor::EnableControls()
{
    const bool own = FKvMapLayerGridTS->MapLayerBase() != TekKvMapLayerBase::mlbObject;
    for (QWidget *w : {static_cast<QWidget *>(bColorScale), static_cast<QWidget *>(seColorScaleSubSamp),
                       static_cast<QWidget *>(lColorScaleSubSamp)})
        w->setEnabled(own);
    const bool online = FKvMapLayerGridTS->Online();
    tbStepIndex->setEnabled(online);
    seStepIndex->setEnabled(online);
}

// Central handler for a new step, reached from the spin box, from the slider by way of the spin
// box, and from InitControls. While initializing it only updates the time text; otherwise it also
// moves the layer to the step and refreshes it.
void TfKvMapLayerGridTSEditor::StepIndexChange()
{
    if (!FInitializing) {
        FKvMapLayerGridTS->SetStepIndex(seStepIndex->value());
        FKvMapLayerGridTS->RefreshData();
        if (!FSliderChanges) {
            // Without the blocker, setting the slider would fire its own handler, which writes to
            // the spin box again.
            const QSignalBlocker block(tbStepIndex);
            tbStepIndex->setValue(seStepIndex->value());
        }
    }
    // Read after the step has been set, so the text belongs to the step now shown. StepDateTime
    // counts in days and is converted for display.
    eStepTime->setText(DateTimeToStr(kv::daysToDateTime(FKvMapLayerGridTS->StepDateTime())));
}

// Unlike the plain grid dialog, this one draws at the chosen factor at once, with no quick first
// picture.
void TfKvMapLayerGridTSEditor::ApplyColorScale()
{
    ColorBar->replot();
    FKvMapLayerGridTS->SetColorScaleSubSamp(seColorScaleSubSamp->value());
    FKvMapLayerGridTS->RefreshData();
}

// ---------------------------------------------------------------- 3D grid

TfKvMapLayerGrid3DEditor::TfKvMapLayerGrid3DEditor(TekKvMapLayerGrid3D *ALayer)
    : TfKvMapLayerDialog(QStringLiteral("fKvMapLayerGrid3DEditor"), QStringLiteral("3D Grid Layer")),
      FKvMapLayerGrid3D(ALayer)
{
    SetHelpContext(this, 10273);
    // The dialog deletes itself once a close is accepted, so it must be created with new, and a
    // pointer to it is invalid afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    auto *pages = new QTabWidget(this);
    auto *slice = new QWidget(pages);
    slice->setObjectName(QStringLiteral("tsSlice"));
    pages->addTab(slice, QStringLiteral("Slice"));
    auto *sf = new QFormLayout(slice);
    rbElevationMode = new QRadioButton(QStringLiteral("Elevation Slice"), slice);
    rbElevationMode->setObjectName(QStringLiteral("rbElevationMode"));
    rbElevationMode->setChecked(true);
    sf->addRow(rbElevationMode);
    tbSliceIndex = new QSlider(Qt::Horizontal, slice);
    tbSliceIndex->setObjectName(QStringLiteral("tbSliceIndex"));
    tbSliceIndex->setTickPosition(QSlider::TicksBothSides);
    tbSliceIndex->setTickInterval(10);
    sf->addRow(tbSliceIndex);
    seSliceIndex = new QSpinBox(slice);
    seSliceIndex->setObjectName(QStringLiteral("seSliceIndex"));
    sf->addRow(MapLayerDialogsLabel(QStringLiteral("lSliceIndex"), QStringLiteral("Index:"), slice), seSliceIndex);
    seSliceElevation = MapLayerDialogsFloatSpin(slice, QStringLiteral("seSliceElevation"), -1e12, 3);
    // Display only: the elevation follows from the slice index and is written by InitControls and
    // bUpdateClick.
    seSliceElevation->setReadOnly(true);
    seSliceElevation->setButtonSymbols(QAbstractSpinBox::NoButtons);
    sf->addRow(MapLayerDialogsLabel(QStringLiteral("lSliceElevation"), QStringLiteral("Elevation:"), slice),
               seSliceElevation);
    rbGridSlice = new QRadioButton(QStringLiteral("Grid Slice (e.g. Terrain)"), slice);
    rbGridSlice->setObjectName(QStringLiteral("rbGridSlice"));
    sf->addRow(rbGridSlice);
    cb2DGrid = new QComboBox(slice);
    cb2DGrid->setObjectName(QStringLiteral("cb2DGrid"));
    sf->addRow(cb2DGrid);
    // The small positive minimum keeps the step of the depth offset above zero; a step of 0 would
    // make its arrows do nothing.
    seStepInterval = MapLayerDialogsFloatSpin(slice, QStringLiteral("seStepInterval"), 0.00001);
    seStepInterval->setValue(1.0);
    sf->addRow(MapLayerDialogsLabel(QStringLiteral("lStep"), QStringLiteral("Depth Step Interval:"), slice),
               seStepInterval);
    seDepthOffset = MapLayerDialogsFloatSpin(slice, QStringLiteral("seDepthOffset"), -1e12);
    sf->addRow(MapLayerDialogsLabel(QStringLiteral("lOffset"), QStringLiteral("Offset in Depth:"), slice),
               seDepthOffset);
    chAutoUpdate = new QCheckBox(QStringLiteral("Auto. Update"), slice);
    chAutoUpdate->setObjectName(QStringLiteral("chAutoUpdate"));
    chAutoUpdate->setChecked(true);
    bUpdate = MapLayerDialogsButton(QStringLiteral("bUpdate"), QStringLiteral("Update Now"), slice);
    sf->addRow(chAutoUpdate, bUpdate);
    auto *scale = new QWidget(pages);
    scale->setObjectName(QStringLiteral("tsColorScale"));
    pages->addTab(scale, QStringLiteral("Colorscale"));
    auto *cf = new QFormLayout(scale);
    lColorScaleSubSamp =
        MapLayerDialogsLabel(QStringLiteral("lColorScaleSubSamp"), QStringLiteral("Smooth (slow):"), scale);
    seColorScaleSubSamp = MapLayerDialogsSubSampSpin(scale);
    cf->addRow(lColorScaleSubSamp, seColorScaleSubSamp);
    lColorScale = MapLayerDialogsLabel(QStringLiteral("lColorScale"),
                                       QStringLiteral("(Configure color scale in 3D object)"), scale);
    cf->addRow(lColorScale);
    ColorBar = new TqmColorBar(scale);
    ColorBar->setObjectName(QStringLiteral("ColorBar"));
    ColorBar->setMinimumHeight(40);
    cf->addRow(ColorBar);
    bColorScale =
        MapLayerDialogsButton(QStringLiteral("bColorScale"), QStringLiteral("Select/Edit Colorscale..."), scale);
    cf->addRow(bColorScale);
    auto *symbols = new QWidget(pages);
    symbols->setObjectName(QStringLiteral("tsSymbols"));
    pages->addTab(symbols, QStringLiteral("Symbols"));
    auto *yf = new QVBoxLayout(symbols);
    bSymbols = MapLayerDialogsButton(QStringLiteral("bSymbols"), QStringLiteral("Symbols..."), symbols);
    yf->addWidget(bSymbols);
    yf->addStretch();
    layout->addWidget(pages);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bClose);
    layout->addLayout(buttons);
    Timer = new QTimer(this);
    Timer->setSingleShot(true);
    Timer->setInterval(500);
    connect(Timer, &QTimer::timeout, this, &TfKvMapLayerGrid3DEditor::TimerTimer);

    auto *downKeys = new TMapLayerDownKeyFilter(this);
    for (QWidget *w : {static_cast<QWidget *>(seDepthOffset), static_cast<QWidget *>(seSliceIndex),
                       static_cast<QWidget *>(seStepInterval)})
        w->installEventFilter(downKeys);
    // As in the time series dialog, the slider works through the spin box. The flag stays true for
    // the whole nested update, so bUpdateClick leaves the slider alone.
    connect(tbSliceIndex, &QSlider::valueChanged, this, [this](int AValue) {
        FSliderChanges = true;
        seSliceIndex->setValue(AValue);
        FSliderChanges = false;
    });
    connect(seSliceIndex, &QSpinBox::valueChanged, this, [this] { AutoUpdate(); });
    connect(cb2DGrid, &QComboBox::currentIndexChanged, this, [this] { AutoUpdate(); });
    connect(seDepthOffset, &QDoubleSpinBox::valueChanged, this, [this] { AutoUpdate(); });
    connect(seColorScaleSubSamp, &QSpinBox::valueChanged, this, [this] { AutoUpdate(); });
    // The interval only sets how far one arrow press moves the depth offset. It changes no
    // picture, so it starts no update and reaches the layer with the next one.
    connect(seStepInterval, &QDoubleSpinBox::valueChanged, this,
            [this](double AValue) { seDepthOffset->setSingleStep(AValue); });
    // clicked is used rather than toggled: one choice toggles both buttons and would update twice,
    // and setChecked in InitControls would fire as well.
    for (QRadioButton *rb : {rbElevationMode, rbGridSlice})
        connect(rb, &QRadioButton::clicked, this, [this] {
            EnableControls();
            AutoUpdate();
        });
    // Switching auto update on only greys the button; changes made while it was off wait for the
    // next control change.
    connect(chAutoUpdate, &QCheckBox::clicked, this, [this] { bUpdate->setEnabled(!chAutoUpdate->isChecked()); });
    connect(bUpdate, &QPushButton::clicked, this, &TfKvMapLayerGrid3DEditor::bUpdateClick);
    connect(bColorScale, &QPushButton::clicked, this, [this] {
        EditColorScale(FKvMapLayerGrid3D->ColorScale(), FKvMapLayerGrid3D->GridMinValue(),
                       FKvMapLayerGrid3D->GridMaxValue(), FKvMapLayerGrid3D->Online(), [this] {
                           // Runs at each Apply in the colour scale editor. It draws at the full
                           // factor right away and does not depend on the auto update box.
                           ColorBar->replot();
                           FKvMapLayerGrid3D->SetColorScaleSubSamp(seColorScaleSubSamp->value());
                           TMapLayerHourglass busy;
                           FKvMapLayerGrid3D->RefreshData();
                       });
    });
    connect(bSymbols, &QPushButton::clicked, this, [this] {
        // The symbols editor works on the layer's own list, so without one there is nothing to
        // open.
        if (!FKvMapLayerGrid3D->Symbols())
            return;
        TfSymbolsEditor editor(this);
        editor.SetLastDir(MapLayerDialogsLastDir(QStringLiteral("LastDirSymbols")));
        editor.SetSymbols(FKvMapLayerGrid3D->Symbols());
        // The editor has been given the layer's symbols, so Apply needs only a refresh to show
        // them.
        editor.SetOnApply([this](QObject *) {
            TMapLayerHourglass busy;
            FKvMapLayerGrid3D->RefreshData();
        });
        editor.exec();
        MapLayerDialogsStoreDir(QStringLiteral("LastDirSymbols"), editor.LastDir());
    });
    InitControls();
}

// Loads the layer's state into the controls. The signals sent on the way reach AutoUpdate, which
// ignores them while FInitializing is true, so opening the dialog does not write half-filled
// settings to the layer.
void TfKvMapLayerGrid3DEditor::InitControls()
{
    FInitializing = true;
    FillSurfaceList(cb2DGrid, FKvMapLayerGrid3D->Slicing2DGridGUID());
    rbElevationMode->setChecked(FKvMapLayerGrid3D->ElevationMode());
    rbGridSlice->setChecked(!FKvMapLayerGrid3D->ElevationMode());
    // Range before value again, so that a stored slice is not cut to the old limits. For 20 levels
    // the layer reports 0 to 19.
    tbSliceIndex->setRange(FKvMapLayerGrid3D->GridMinSlice(), FKvMapLayerGrid3D->GridMaxSlice());
    seSliceIndex->setRange(FKvMapLayerGrid3D->GridMinSlice(), FKvMapLayerGrid3D->GridMaxSlice());
    tbSliceIndex->setValue(FKvMapLayerGrid3D->GridSlice());
    seSliceIndex->setValue(FKvMapLayerGrid3D->GridSlice());
    ColorBar->SetColorScale(FKvMapLayerGrid3D->ColorScale());
    seColorScaleSubSamp->setValue(FKvMapLayerGrid3D->ColorScaleSubSamp());
    seDepthOffset->setValue(FKvMapLayerGrid3D->OffsetDepth());
    seStepInterval->setValue(FKvMapLayerGrid3D->StepInterval());
    // Set directly because setValue sends no signal when the value does not change: a stored
    // interval of 1.0 equals the one given in the constructor, and the connected handler would not
    // run.
    seDepthOffset->setSingleStep(seStepInterval->value());
    seSliceElevation->setValue(FKvMapLayerGrid3D->GridSliceElevation());
    FInitializing = false;
    EnableControls();
}

// Combines three conditions: who owns the colours, whether the grid is discrete, and which slice
// mode is chosen on an online layer. It must run again after a change of mode, which the radio
// button handler does before updating.
void TfKvMapLayerGrid3DEditor::EnableControls()
{
    const bool own = FKvMapLayerGrid3D->MapLayerBase() != TekKvMapLayerBase::mlbObject;
    const bool discrete = FKvMapLayerGrid3D->GridDiscrete();
    // Colour scale and symbols exclude each other: a discrete grid is drawn by symbols, others by
    // the scale. If the layer is based on a scene object, neither can be edited here.
    bColorScale->setEnabled(own && !discrete);
    lColorScale->setVisible(!bColorScale->isEnabled());
    bSymbols->setEnabled(own && discrete);
    // A discrete grid is passed on with factor 1 whatever is chosen, so smoothing would have no
    // effect on it.
    lColorScaleSubSamp->setEnabled(!discrete);
    seColorScaleSubSamp->setEnabled(!discrete);
    const bool online = FKvMapLayerGrid3D->Online();
    // Of the two groups of slice controls at most one is enabled, and an offline layer has both
    // greyed.
    const bool elevation = online && rbElevationMode->isChecked();
    for (QWidget *w : {static_cast<QWidget *>(tbSliceIndex), static_cast<QWidget *>(seSliceIndex),
                       static_cast<QWidget *>(seSliceElevation)})
        w->setEnabled(elevation);
    const bool grid = online && rbGridSlice->isChecked();
    for (QWidget *w : {static_cast<QWidget *>(cb2DGrid), static_cast<QWidget *>(seDepthOffset),
                       static_cast<QWidget *>(seStepInterval)})
        w->setEnabled(grid);
    bUpdate->setEnabled(!chAutoUpdate->isChecked());
}

// Common target of the control signals. With the box unchecked nothing reaches the layer until
// Update Now is pressed.
void TfKvMapLayerGrid3DEditor::AutoUpdate()
{
    if (!FInitializing && chAutoUpdate->isChecked())
        bUpdateClick();
}

// Writes all slice settings to the layer, draws a quick picture at factor 1 and then brings the
// dependent controls in line. With a factor of 4, the smooth picture follows 500 ms after the last
// change.
void TfKvMapLayerGrid3DEditor::bUpdateClick()
{
    // Cancels a smooth pass still waiting from an earlier change, which would otherwise run for
    // settings about to be replaced.
    Timer->stop();
    if (!FInitializing) {
        // Remembered for TimerTimer, since the next line sets the layer's factor to 1.
        FSubSamp = seColorScaleSubSamp->value();
        FKvMapLayerGrid3D->SetColorScaleSubSamp(1);
        // Also reports the new elevation to the scene if the layer has a loaded scene object, and
        // does so before the refresh.
        FKvMapLayerGrid3D->SetGridSlice(seSliceIndex->value());
        FKvMapLayerGrid3D->SetElevationMode(rbElevationMode->isChecked());
        FKvMapLayerGrid3D->SetOffsetDepth(seDepthOffset->value());
        FKvMapLayerGrid3D->SetStepInterval(seStepInterval->value());
        FKvMapLayerGrid3D->SetSlicing2DGridGUID(SurfaceGuid(cb2DGrid->currentText()));
        FKvMapLayerGrid3D->RefreshData();
        // A change typed in the spin box is passed on to the slider, with its signal blocked so
        // that it does not start a second update. In a change made by the slider itself, the two
        // already agree.
        if (rbElevationMode->isChecked() && !FSliderChanges) {
            const QSignalBlocker block(tbSliceIndex);
            tbSliceIndex->setValue(seSliceIndex->value());
        }
        // The refresh recalculates this elevation from the grid and the slice index, so reading it
        // earlier would show the value of the previous slice.
        seSliceElevation->setValue(FKvMapLayerGrid3D->GridSliceElevation());
    }
    seSliceElevation->update();
    if (FSubSamp > 1)
        Timer->start();
}

// Uses the factor saved by the last update and not the spin box, so a factor changed with auto
// update off is not drawn before Update Now.
void TfKvMapLayerGrid3DEditor::TimerTimer()
{
    Timer->stop();
    FKvMapLayerGrid3D->SetColorScaleSubSamp(FSubSamp);
    TMapLayerHourglass busy;
    FKvMapLayerGrid3D->RefreshData();
}

// The layer is notified while the dialog still exists; once the base class accepts the event,
// WA_DeleteOnClose destroys it.
void TfKvMapLayerGrid3DEditor::closeEvent(QCloseEvent *AEvent)
{
    FKvMapLayerGrid3D->EditorStopping();
    TfKvMapLayerDialog::closeEvent(AEvent);
}

// ---------------------------------------------------------------- model group

TfKvMapLayerModelGroupEditor::TfKvMapLayerModelGroupEditor(TekKvMapLayerModelGroup *ALayer)
    : TfKvMapLayerDialog(QStringLiteral("fKvMapLayerModelGroupEditor"), QStringLiteral("Layer Model Editor")),
      FMapLayerModelGroup(ALayer)
{
    // As with the 3D grid dialog, an accepted close deletes the object, so it has to live on the
    // heap.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *form = new QFormLayout(this);
    rbElevationMode = new QRadioButton(QStringLiteral("Elevation Slice"), this);
    rbElevationMode->setObjectName(QStringLiteral("rbElevationMode"));
    rbElevationMode->setChecked(true);
    form->addRow(rbElevationMode);
    seElevStep = MapLayerDialogsFloatSpin(this, QStringLiteral("seElevStep"), 0.00001);
    form->addRow(MapLayerDialogsLabel(QStringLiteral("lElevStep"), QStringLiteral("Elev. Step Interval:"), this),
                 seElevStep);
    seElevation = MapLayerDialogsFloatSpin(this, QStringLiteral("seElevation"), -1e12);
    form->addRow(MapLayerDialogsLabel(QStringLiteral("lElevation"), QStringLiteral("Elevation Value:"), this),
                 seElevation);
    rbGridSlice = new QRadioButton(QStringLiteral("Grid Slice (e.g. Terrain)"), this);
    rbGridSlice->setObjectName(QStringLiteral("rbGridSlice"));
    form->addRow(rbGridSlice);
    cb2DGrid = new QComboBox(this);
    cb2DGrid->setObjectName(QStringLiteral("cb2DGrid"));
    form->addRow(cb2DGrid);
    seDepthStep = MapLayerDialogsFloatSpin(this, QStringLiteral("seDepthStep"), 0.00001);
    form->addRow(MapLayerDialogsLabel(QStringLiteral("lStep"), QStringLiteral("Depth Step Interval:"), this),
                 seDepthStep);
    seDepthOffset = MapLayerDialogsFloatSpin(this, QStringLiteral("seDepthOffset"), -1e12);
    form->addRow(MapLayerDialogsLabel(QStringLiteral("lOffset"), QStringLiteral("Offset in Depth:"), this),
                 seDepthOffset);
    chkAutoUpdate = new QCheckBox(QStringLiteral("Auto. Update"), this);
    chkAutoUpdate->setObjectName(QStringLiteral("chkAutoUpdate"));
    chkAutoUpdate->setChecked(true);
    bUpdate = MapLayerDialogsButton(QStringLiteral("bUpdate"), QStringLiteral("Update Now"), this);
    form->addRow(chkAutoUpdate, bUpdate);
    form->addRow(bClose);

    auto *downKeys = new TMapLayerDownKeyFilter(this);
    for (QWidget *w : {static_cast<QWidget *>(seDepthOffset), static_cast<QWidget *>(seDepthStep),
                       static_cast<QWidget *>(seElevation), static_cast<QWidget *>(seElevStep)})
        w->installEventFilter(downKeys);
    // Each step interval sets only the arrow step of its own value box. It starts no refresh and
    // is stored together with the other settings at the next update.
    connect(seElevStep, &QDoubleSpinBox::valueChanged, this,
            [this](double AValue) { seElevation->setSingleStep(AValue); });
    connect(seDepthStep, &QDoubleSpinBox::valueChanged, this,
            [this](double AValue) { seDepthOffset->setSingleStep(AValue); });
    connect(cb2DGrid, &QComboBox::currentIndexChanged, this, [this] { Update(); });
    connect(seDepthOffset, &QDoubleSpinBox::valueChanged, this, [this] { Update(); });
    connect(seElevation, &QDoubleSpinBox::valueChanged, this, [this] { Update(); });
    // The controls are switched before the update, so the enabled group already matches the mode
    // being drawn.
    for (QRadioButton *rb : {rbElevationMode, rbGridSlice})
        connect(rb, &QRadioButton::clicked, this, [this] {
            EnableControls();
            Update();
        });
    // Checking the box applies at once whatever was changed while it was off. Unchecking it only
    // enables the button, because Update then does nothing.
    connect(chkAutoUpdate, &QCheckBox::clicked, this, [this] {
        bUpdate->setEnabled(!chkAutoUpdate->isChecked());
        Update();
    });
    connect(bUpdate, &QPushButton::clicked, this, &TfKvMapLayerModelGroupEditor::bUpdateClick);
    InitControls();
}

// Also fills the surface list, whose signals reach Update. With auto update checked they go on to
// bUpdateClick, which returns as long as FInitializing is true.
void TfKvMapLayerModelGroupEditor::InitControls()
{
    FInitializing = true;
    rbElevationMode->setChecked(FMapLayerModelGroup->ElevationMode());
    rbGridSlice->setChecked(!FMapLayerModelGroup->ElevationMode());
    seElevStep->setValue(FMapLayerModelGroup->ElevStep());
    seElevation->setValue(FMapLayerModelGroup->Elevation());
    seDepthStep->setValue(FMapLayerModelGroup->DepthStep());
    seDepthOffset->setValue(FMapLayerModelGroup->DepthOffset());
    FillSurfaceList(cb2DGrid, FMapLayerModelGroup->Slicing2DGridGUID());
    EnableControls();
    FInitializing = false;
}

// Exactly one group is enabled, for the surface cut or for the elevation cut. Unlike the 3D grid
// dialog, this one does not ask whether the layer is online.
void TfKvMapLayerModelGroupEditor::EnableControls()
{
    const bool grid = rbGridSlice->isChecked();
    for (QWidget *w :
         {static_cast<QWidget *>(cb2DGrid), static_cast<QWidget *>(seDepthOffset), static_cast<QWidget *>(seDepthStep)})
        w->setEnabled(grid);
    for (QWidget *w : {static_cast<QWidget *>(seElevStep), static_cast<QWidget *>(seElevation)})
        w->setEnabled(!grid);
    bUpdate->setEnabled(!chkAutoUpdate->isChecked());
}

// Called by the control signals, and tests only the check box; the FInitializing test sits in
// bUpdateClick, so that it covers the button as well.
void TfKvMapLayerModelGroupEditor::Update()
{
    if (chkAutoUpdate->isChecked())
        bUpdateClick();
}

// All settings are stored first and followed by one refresh, so the group is redrawn once for a
// change and not once per setting. There is no quick first pass here.
void TfKvMapLayerModelGroupEditor::bUpdateClick()
{
    if (FInitializing)
        return;
    StoreSettings();
    FMapLayerModelGroup->RefreshData();
}

// Copies all controls, including the greyed ones, so the settings of the mode not in use are kept
// for when the user switches back.
void TfKvMapLayerModelGroupEditor::StoreSettings()
{
    FMapLayerModelGroup->SetElevationMode(rbElevationMode->isChecked());
    FMapLayerModelGroup->SetElevStep(seElevStep->value());
    FMapLayerModelGroup->SetElevation(seElevation->value());
    FMapLayerModelGroup->SetDepthStep(seDepthStep->value());
    FMapLayerModelGroup->SetDepthOffset(seDepthOffset->value());
    FMapLayerModelGroup->SetSlicing2DGridGUID(SurfaceGuid(cb2DGrid->currentText()));
}

// EditorStopping must come before the base call, after which the accepted close leads to the
// deletion of the dialog.
void TfKvMapLayerModelGroupEditor::closeEvent(QCloseEvent *AEvent)
{
    FMapLayerModelGroup->EditorStopping();
    TfKvMapLayerDialog::closeEvent(AEvent);
}

// ---------------------------------------------------------------- voxels

namespace {
// The position in this table is also the index in the combo box. InitControls falls back to index
// 4 and ApplySettings to 2048, so inserting or reordering entries means adjusting both to agree.
const int kMapVoxelResolutions[] = {128, 256, 512, 1024, 2048, 4096};
}

TfKvMapLayerVoxelsEditor::TfKvMapLayerVoxelsEditor(TekKvMapLayerVoxels *ALayer)
    : TfKvMapLayerDialog(QStringLiteral("fKvMapLayerVoxelsEditor"), QStringLiteral("Voxel Layer")),
      FKvMapLayerVoxels(ALayer)
{
    auto *layout = new QVBoxLayout(this);
    auto *outline = new QGroupBox(QStringLiteral("Outline"), this);
    auto *of = new QFormLayout(outline);
    seOutlineWidth = new QSpinBox(outline);
    seOutlineWidth->setObjectName(QStringLiteral("seOutlineWidth"));
    seOutlineWidth->setRange(0, 100);
    of->addRow(MapLayerDialogsLabel(QStringLiteral("lOutlineWidth"), QStringLiteral("Width:"), outline),
               seOutlineWidth);
    bOutlineColor = MapLayerDialogsButton(QStringLiteral("bOutlineColor"), QStringLiteral("Color..."), outline);
    pOutlineColor = new QLabel(outline);
    pOutlineColor->setObjectName(QStringLiteral("pOutlineColor"));
    pOutlineColor->setMinimumSize(40, 20);
    // The label serves as a colour swatch: without a filled background, the palette colour set by
    // SetOutlineColor would not be painted.
    pOutlineColor->setAutoFillBackground(true);
    of->addRow(bOutlineColor, pOutlineColor);
    layout->addWidget(outline);
    auto *slice = new QGroupBox(QStringLiteral("Slice"), this);
    auto *sf = new QFormLayout(slice);
    seSliceElevation = MapLayerDialogsFloatSpin(slice, QStringLiteral("seSliceElevation"), -1e12, 3);
    sf->addRow(MapLayerDialogsLabel(QStringLiteral("lSliceElevation"), QStringLiteral("Elevation:"), slice),
               seSliceElevation);
    layout->addWidget(slice);
    auto *bitmap = new QGroupBox(QStringLiteral("Bitmap"), this);
    auto *bf = new QFormLayout(bitmap);
    cboBitmapResolution = new QComboBox(bitmap);
    cboBitmapResolution->setObjectName(QStringLiteral("cboBitmapResolution"));
    for (int r : kMapVoxelResolutions)
        cboBitmapResolution->addItem(QString::number(r));
    cboBitmapResolution->setToolTip(QStringLiteral("The resulting surface bitmap resolution"));
    bf->addRow(
        MapLayerDialogsLabel(QStringLiteral("lBitmapResolution"), QStringLiteral("Resolution [pixels]:"), bitmap),
        cboBitmapResolution);
    layout->addWidget(bitmap);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bClose);
    layout->addLayout(buttons);
    Timer = new QTimer(this);
    Timer->setSingleShot(true);
    // Changes less than 200 ms apart end in one refresh: with changes at 0, 100 and 150 ms the
    // settings are applied once, at about 350 ms.
    Timer->setInterval(200);
    connect(Timer, &QTimer::timeout, this, [this] {
        Timer->stop();
        if (!FInitializing)
            ApplySettings();
    });
    connect(seOutlineWidth, &QSpinBox::valueChanged, this, [this] { ControlChange(); });
    connect(seSliceElevation, &QDoubleSpinBox::valueChanged, this, [this] { ControlChange(); });
    // activated comes only from a choice by the user, so setCurrentIndex in InitControls does not
    // start the timer.
    connect(cboBitmapResolution, &QComboBox::activated, this, [this] { ControlChange(); });
    connect(bOutlineColor, &QPushButton::clicked, this, &TfKvMapLayerVoxelsEditor::SelectOutlineColor);
    InitControls();
}

// Reads elevation, outline and resolution from the layer. The colour goes straight into the
// swatch, which has no change signal.
void TfKvMapLayerVoxelsEditor::InitControls()
{
    FInitializing = true;
    seSliceElevation->setValue(FKvMapLayerVoxels->Elevation());
    seOutlineWidth->setValue(FKvMapLayerVoxels->MapBmpParams().NodePenWidth);
    SetOutlineColor(kv::toQColor(FKvMapLayerVoxels->MapBmpParams().NodePenColor));
    const int res = FKvMapLayerVoxels->MapBmpParams().Resolution;
    int index = 4; // any other value shows 2048
    for (int i = 0; i < int(std::size(kMapVoxelResolutions)); ++i)
        if (kMapVoxelResolutions[i] == res)
            index = i;
    cboBitmapResolution->setCurrentIndex(index);
    FInitializing = false;
}

// The swatch's palette is the only place where the dialog keeps the chosen colour; ApplySettings
// and the colour dialog both read it from here.
QColor TfKvMapLayerVoxelsEditor::OutlineColor() const
{
    return pOutlineColor->palette().color(QPalette::Window);
}

// Changes a copy of the palette and sets it back, since a widget's palette can only be replaced as
// a whole. It starts no update; callers that need one call ControlChange.
void TfKvMapLayerVoxelsEditor::SetOutlineColor(const QColor &AColor)
{
    QPalette p = pOutlineColor->palette();
    p.setColor(QPalette::Window, AColor);
    pOutlineColor->setPalette(p);
}

// Restarts the waiting time instead of applying directly, so spinning through many values does not
// redraw the voxels for each one.
void TfKvMapLayerVoxelsEditor::ControlChange()
{
    Timer->start();
}

void TfKvMapLayerVoxelsEditor::SelectOutlineColor()
{
    // Passed in as the starting colour and overwritten with the choice.
    TColor c = kv::fromQColor(OutlineColor());
    IekKvSceneUi *ui = SceneUi();
    // With no scene interface, or if the user cancels, the old colour stays and no refresh is
    // started.
    if (!ui || !ui->AskColor(c))
        return;
    SetOutlineColor(kv::toQColor(c));
    // Needed because a palette change sends none of the signals connected in the constructor.
    ControlChange();
}

// Writes the controls to the layer and refreshes it once at the end. It runs from the timer, so it
// sees the latest values and not those at the first change.
void TfKvMapLayerVoxelsEditor::ApplySettings()
{
    FKvMapLayerVoxels->SetElevation(seSliceElevation->value());
    // A reference to the layer's own parameters, so the assignments below change the layer
    // directly and need no call to store them back.
    TekKvVoxelMapBmpParams &p = FKvMapLayerVoxels->MapBmpParams();
    p.NodePenWidth = seOutlineWidth->value();
    p.NodePenColor = kv::fromQColor(OutlineColor());
    const int i = cboBitmapResolution->currentIndex();
    // The bounds test matters because currentIndex is -1 when nothing is selected.
    p.Resolution = i >= 0 && i < int(std::size(kMapVoxelResolutions)) ? kMapVoxelResolutions[i] : 2048;
    FKvMapLayerVoxels->RefreshData();
}

// ---------------------------------------------------------------- external grid

TfKvMapLayerGRDEditor::TfKvMapLayerGRDEditor(TekKvMapLayerGraphic *ALayer)
    : TfKvMapLayerDialog(QStringLiteral("fKvMapLayerGRDEditor"), QStringLiteral("External Grid Layer")),
      FKvMapLayerGraphicGRD(ALayer)
{
    SetHelpContext(this, 10306);
    auto *layout = new QVBoxLayout(this);
    ColorBar = new TqmColorBar(this);
    ColorBar->setObjectName(QStringLiteral("ColorBar"));
    ColorBar->setMinimumHeight(40);
    layout->addWidget(ColorBar);
    bColorScale =
        MapLayerDialogsButton(QStringLiteral("bColorScale"), QStringLiteral("Select/Edit Colorscale..."), this);
    layout->addWidget(bColorScale);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bClose);
    layout->addLayout(buttons);
    connect(bColorScale, &QPushButton::clicked, this, [this] {
        // Fetched again at each use rather than kept in a field, as the layer may have loaded or
        // dropped its pixel layer since the dialog opened.
        TkvGisLayerPixel *grd = FKvMapLayerGraphicGRD->GISLayerPixel();
        if (!grd || !FColorScale)
            return; // nothing loaded to colour
        // The range comes from the loaded grid, and changes are always allowed because the check
        // above has made sure that one is loaded.
        EditColorScale(FColorScale, grd->GridMin(), grd->GridMax(), true, [this] { ApplyColorScale(); });
    });
    InitControls();
}

// FColorScale points to the layer's own scale, so the colour bar and the editor work on the same
// object and no copy has to be written back. It is null if the layer has none.
void TfKvMapLayerGRDEditor::InitControls()
{
    FColorScale = FKvMapLayerGraphicGRD->ColorScale();
    ColorBar->SetColorScale(FColorScale);
}

// Restyles the loaded pixel layer in place instead of reloading it through RefreshData as the
// other dialogs do.
void TfKvMapLayerGRDEditor::ApplyColorScale()
{
    TkvGisLayerPixel *grd = FKvMapLayerGraphicGRD->GISLayerPixel();
    if (!grd || !FColorScale)
        return;
    // The colour bar is fitted to the limits of the edited scale first, so that the replot shows
    // the new range.
    ColorBar->AdjustMinMaxToScale();
    ColorBar->replot();
    FColorScale->FireUpdate();
    // The zones live on in the layer's styling text.
    Tatuk_ApplyColorScale(grd, FColorScale);
    // Must follow the styling step, so that the configuration saved contains the new zones and not
    // the previous ones.
    FKvMapLayerGraphicGRD->SaveGISConfig();
    // A layer not attached to a viewer has nothing to redraw, but its styling has been changed and
    // saved all the same.
    if (grd->Viewer)
        grd->Viewer->Update();
}
