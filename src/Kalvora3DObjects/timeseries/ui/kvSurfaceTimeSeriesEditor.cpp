/*
 * Lets the user edit a surface time series in a modeless window and load single steps of it.
 * Values travel in a circle: InitControls copies the series into the controls, the user edits
 * them, and Apply or OK runs Validate and then ApplyToSeries, which writes them back. Colours wait
 * in the Panel members and texture sizes in the FOrigResol members until then. Some actions skip
 * that wait and reach the series at once, such as picking a grid dataset, loading or hiding steps,
 * and the sub-editors. FInitializing is set while InitControls fills the controls, so handlers do
 * not take its changes for user input.
 */
#include "kvSurfaceTimeSeriesEditor.h"
#include "qmHelp.h"
#include "kvObjectEditors.h"
#include "kvSurfaceAdvPerf.h"
#include "kvSurfaceAdvPerfEditor.h"

#include "kvDatasetFiles.h"
#include "kvDatasetFrames.h"
#include "kvDatasetGridTS.h"
#include "kvFormatSettings.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvLog.h"
#include "kvMaterialEditor.h"
#include "kvSurfaceTimeSeries.h"
#include "kvUserQuestion.h"
#include "kvWaitCursor.h"
#include "qmColorScaleEditor.h"
#include "qmRegistry.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QEvent>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

#include <functional>

namespace {

// Runs AClick when the left button is released over an enabled colour panel.
class TTimeSeriesPanelClick : public QObject
{
public:
    // The filter is made a child of the panel it watches, so it is deleted together with the panel
    // and needs no owner elsewhere. The caller still has to install it on the panel.
    TTimeSeriesPanelClick(QWidget *APanel, std::function<void()> AClick) : QObject(APanel), FClick(std::move(AClick)) {}
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override
    {
        auto *w = qobject_cast<QWidget *>(AWatched);
        // The enabled test makes the panel follow its button: the transparent colour panel is
        // disabled while its check box is off, and a click on it then opens nothing.
        if (AEvent->type() == QEvent::MouseButtonRelease && w && w->isEnabled()
            && static_cast<QMouseEvent *>(AEvent)->button() == Qt::LeftButton) {
            FClick();
            // Returning true ends the handling of this release, so the label itself does not
            // receive it. Other events go on to the base class.
            return true;
        }
        return QObject::eventFilter(AWatched, AEvent);
    }

private:
    std::function<void()> FClick;
};

using M = TekKvSurfaceBitmapMode;

// Shows a colour on a label through its style sheet. It is called again after each change of a
// Panel colour, because the label keeps no link to the variable.
void PaintSwatch(QLabel *ALabel, TColor AColor)
{
    ALabel->setAutoFillBackground(true);
    ALabel->setStyleSheet(
        QStringLiteral("background-color: %1; border: 1px solid gray;").arg(kv::toQColor(AColor).name()));
}

// List items of the texture modes, in this order.
constexpr M kModes[] = {M::sbmColor, M::sbmColorScale, M::sbmDataset};
// Ascending texture sizes, one per item of the resolution box, so a box index is also an index
// here. BitmapModeChanged and ReadResolution both use the literal count 6, which has to change
// together with this list.
const int kResolutions[] = {128, 256, 512, 1024, 2048, 4096};

// Turns a mode into its index in the type box, for example sbmDataset into 2. InitControls
// compares the result with the number of items, so the 3 of a map mode ends as -1, an empty
// selection.
int ModeItem(M AMode)
{
    for (int i = 0; i < 3; ++i)
        if (kModes[i] == AMode)
            return i;
    return AMode == M::sbmMap ? 3 : -1; // an item the list does not have: no selection
}

// The reverse of ModeItem, and tolerant of any index: an empty selection (-1) reads as colour
// mode. A series whose mode the box cannot show is therefore handled as a single colour surface by
// the form, and Apply stores that mode.
M ItemMode(int AItem)
{
    return AItem >= 0 && AItem < 3 ? kModes[AItem] : M::sbmColor;
}

// Null while there is no global object, and passes on whatever that object returns, so callers
// test the result before use.
TekKalvoraManager *Manager()
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    return g ? g->KalvoraManager() : nullptr;
}

} // namespace

// Builds an empty form; nothing is shown from a series until SetKvSurfaceTimeSeries is called.
// Because the window deletes itself on close, it has to be created with new and must not be
// touched after close() by code that keeps a plain pointer.
TfKvSurfaceTimeSeriesEditor::TfKvSurfaceTimeSeriesEditor(QWidget *AParent) : QWidget(AParent, Qt::Window)
{
    SetHelpContext(this, 10106);
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("fKvSurfaceTimeSeriesEditor"));
    setWindowTitle(QStringLiteral("Surface Time Series"));
    // Gathers refresh requests. Starting a running timer restarts it, so three changes 100 ms
    // apart lead to one redraw, 300 ms after the last of them.
    FUpdateSurfaceTimer = new QTimer(this);
    FUpdateSurfaceTimer->setSingleShot(true);
    FUpdateSurfaceTimer->setInterval(300);
    connect(FUpdateSurfaceTimer, &QTimer::timeout, this, [] {
        if (TekKalvoraGlobal *g = KalvoraGlobal())
            g->RefreshCurrentViewer();
    });
    BuildControls();
    // Runs after BuildControls, so the registry object is handed a form whose controls exist. The
    // destructor passes the form back with SetValue as the counterpart; without a program registry
    // both steps are left out.
    if (TqmRegistry *r = ProgramRegistry()) {
        r->GetValue(this);
    }
}

// Runs on every way of closing, since closing deletes the form. The series is told last, while the
// form's own members still exist, so that it can let go of the editor it received through
// SetEditor.
TfKvSurfaceTimeSeriesEditor::~TfKvSurfaceTimeSeriesEditor()
{
    if (TqmRegistry *r = ProgramRegistry())
        r->SetValue(this);
    if (FSeries)
        FSeries->OnBeforeEditorClose(this);
}

// Creates the tabs and their controls first and connects the signals at the end. Child widgets end
// up owned by the form through their layouts and tabs, so the member pointers are plain references
// and need no delete.
void TfKvSurfaceTimeSeriesEditor::BuildControls()
{
    auto *main = new QVBoxLayout(this);
    pcMain = new QTabWidget(this);
    main->addWidget(pcMain);

    // General
    FTabGeneral = new QWidget;
    auto *g = new QFormLayout(FTabGeneral);
    leName = new QLineEdit;
    g->addRow(QStringLiteral("Name:"), leName);
    cbVisible = new QCheckBox(QStringLiteral("Visible"));
    g->addRow(cbVisible);
    seQualityDistance = new QDoubleSpinBox;
    seQualityDistance->setRange(1, 1e12);
    seQualityDistance->setSingleStep(1000);
    seQualityDistance->setDecimals(2);
    g->addRow(QStringLiteral("Quality Distance:"), seQualityDistance);
    tbBlankAreaMargin = new QSlider(Qt::Horizontal);
    tbBlankAreaMargin->setRange(0, 2);
    g->addRow(QStringLiteral("Blank Area Margin:"), tbBlankAreaMargin);
    auto *gbSteps = new QGroupBox(QStringLiteral("Show Individual Surfaces"));
    auto *st = new QVBoxLayout(gbSteps);
    auto *row = new QHBoxLayout;
    seStep = new QSpinBox;
    seStep->setRange(0, 9999999);
    lStepDate = new QLabel(QStringLiteral("-"));
    row->addWidget(seStep);
    row->addWidget(lStepDate, 1);
    st->addLayout(row);
    auto *buttons = new QHBoxLayout;
    bLoadStep = new QPushButton(QStringLiteral("Load Step"));
    bHideLoaded = new QPushButton(QStringLiteral("Hide Loaded Steps"));
    bShowLoaded = new QPushButton(QStringLiteral("Show Loaded Steps"));
    bUnloadAll = new QPushButton(QStringLiteral("Unload All Loaded Steps"));
    for (QPushButton *b : {bLoadStep, bHideLoaded, bShowLoaded, bUnloadAll})
        buttons->addWidget(b);
    st->addLayout(buttons);
    g->addRow(gbSteps);
    auto *gbAnim = new QGroupBox(QStringLiteral("Animation Settings"));
    auto *an = new QVBoxLayout(gbAnim);
    cbPreProcessedMode = new QCheckBox(QStringLiteral("Pre Processed Mode"));
    cbShowStepText = new QCheckBox(QStringLiteral("Show On Screen Text"));
    cbPreProcessShades = new QCheckBox(QStringLiteral("Pre Process Shades"));
    // Enabled while "Pre Processed Mode" is checked.
    cbPreProcessShades->setEnabled(false);
    for (QCheckBox *c : {cbPreProcessedMode, cbShowStepText, cbPreProcessShades})
        an->addWidget(c);
    g->addRow(gbAnim);
    bAdvancedPerformance = new QPushButton(QStringLiteral("Advanced Performance..."));
    g->addRow(bAdvancedPerformance);
    pcMain->addTab(FTabGeneral, QStringLiteral("General"));

    // Data
    FTabData = new QWidget;
    auto *d = new QVBoxLayout(FTabData);
    auto *gbData = new QGroupBox(QStringLiteral("Grid Time Series Dataset"));
    auto *dl = new QVBoxLayout(gbData);
    frDatasetGridTS = new TfrKalvoraDataset;
    dl->addWidget(frDatasetGridTS);
    d->addWidget(gbData);
    d->addStretch();
    pcMain->addTab(FTabData, QStringLiteral("Data"));

    // Material
    FTabMaterial = new QWidget;
    auto *m = new QVBoxLayout(FTabMaterial);
    auto *gbProps = new QGroupBox(QStringLiteral("Properties"));
    auto *pf = new QFormLayout(gbProps);
    seAlpha = new QDoubleSpinBox;
    seAlpha->setRange(0, 1);
    seAlpha->setSingleStep(0.1);
    seAlpha->setDecimals(2);
    pf->addRow(QStringLiteral("Opacity:"), seAlpha);
    auto *colorRow = new QHBoxLayout;
    bColor = new QPushButton(QStringLiteral("Color"));
    pColor = new QLabel;
    pColor->setMinimumWidth(40);
    colorRow->addWidget(bColor);
    colorRow->addWidget(pColor);
    pf->addRow(colorRow);
    cbTransparentColor = new QCheckBox(QStringLiteral("Apply Transparent Color"));
    pf->addRow(cbTransparentColor);
    auto *transpRow = new QHBoxLayout;
    bTransparentColor = new QPushButton(QStringLiteral("Transp. Color"));
    pTransparentColor = new QLabel;
    pTransparentColor->setMinimumWidth(40);
    transpRow->addWidget(bTransparentColor);
    transpRow->addWidget(pTransparentColor);
    pf->addRow(transpRow);
    bMaterial = new QPushButton(QStringLiteral("Advanced..."));
    pf->addRow(bMaterial);
    m->addWidget(gbProps);
    auto *gbMode = new QGroupBox(QStringLiteral("Surface Bitmap Mode"));
    auto *mf = new QFormLayout(gbMode);
    cboBitmapMode = new QComboBox;
    cboBitmapMode->addItems({QStringLiteral("Color"), QStringLiteral("Color Scale"), QStringLiteral("Bitmap Dataset")});
    mf->addRow(QStringLiteral("Type (bitmap origin):"), cboBitmapMode);
    cboResolution = new QComboBox;
    for (int r : kResolutions)
        cboResolution->addItem(QString::number(r));
    mf->addRow(QStringLiteral("Resolution [pixels]:"), cboResolution);
    pcBitmapMode = new QStackedWidget;
    auto *pageColor = new QWidget;
    (new QVBoxLayout(pageColor))->addWidget(new QLabel(QStringLiteral("(set color in the Properties box above)")));
    auto *pageScale = new QGroupBox(QStringLiteral("Color Scale"));
    auto *sf = new QFormLayout(pageScale);
    bColorScale = new QPushButton(QStringLiteral("Color Scale..."));
    bShowLegend = new QPushButton(QStringLiteral("Show Legend"));
    sf->addRow(bColorScale);
    sf->addRow(bShowLegend);
    seColorScaleSubSamp = new QSpinBox;
    seColorScaleSubSamp->setRange(1, 10);
    lColorScaleSubSamp = new QLabel(QStringLiteral("Smooth (slow):"));
    sf->addRow(lColorScaleSubSamp, seColorScaleSubSamp);
    auto *pageDataset = new QGroupBox(QStringLiteral("Bitmap Dataset"));
    frDatasetGraphic = new TfrKalvoraDataset;
    // A draped picture needs its place on the map.
    frDatasetGraphic->SetRequireGeoreference(true);
    (new QVBoxLayout(pageDataset))->addWidget(frDatasetGraphic);
    pcBitmapMode->addWidget(pageColor);
    pcBitmapMode->addWidget(pageScale);
    pcBitmapMode->addWidget(pageDataset);
    mf->addRow(pcBitmapMode);
    m->addWidget(gbMode);
    m->addStretch();
    pcMain->addTab(FTabMaterial, QStringLiteral("Material"));

    // Shading
    FTabShading = new QWidget;
    auto *sh = new QFormLayout(FTabShading);
    cbShading = new QCheckBox(QStringLiteral("Shading"));
    sh->addRow(cbShading);
    tbBrightness = new QSlider(Qt::Horizontal);
    tbBrightness->setRange(0, 100);
    sh->addRow(QStringLiteral("Brightness:"), tbBrightness);
    tbContrast = new QSlider(Qt::Horizontal);
    tbContrast->setRange(0, 128);
    sh->addRow(QStringLiteral("Contrast:"), tbContrast);
    tbSubSampling = new QSlider(Qt::Horizontal);
    tbSubSampling->setRange(0, 3);
    sh->addRow(QStringLiteral("Sub Sampling:"), tbSubSampling);
    auto *gbVector = new QGroupBox(QStringLiteral("Direction Vector"));
    auto *vf = new QFormLayout(gbVector);
    // The loop runs over the addresses of the three members, so that each new box is stored in the
    // member itself. Looping over the pointers would fill copies and leave the members unset.
    for (QDoubleSpinBox **e : {&seVectorX, &seVectorY, &seVectorZ}) {
        *e = new QDoubleSpinBox;
        (*e)->setRange(-1000000, 100000);
        (*e)->setSingleStep(5);
        (*e)->setDecimals(1);
    }
    vf->addRow(QStringLiteral("X:"), seVectorX);
    vf->addRow(QStringLiteral("Y:"), seVectorY);
    vf->addRow(QStringLiteral("Z:"), seVectorZ);
    sh->addRow(gbVector);
    pcMain->addTab(FTabShading, QStringLiteral("Shading"));

    // Profile
    auto *tabProfile = new QWidget;
    auto *pr = new QFormLayout(tabProfile);
    auto *proRow = new QHBoxLayout;
    bProColor = new QPushButton(QStringLiteral("Color"));
    pProColor = new QLabel;
    pProColor->setMinimumWidth(40);
    proRow->addWidget(bProColor);
    proRow->addWidget(pProColor);
    pr->addRow(proRow);
    seProLineWidth = new QSpinBox;
    seProLineWidth->setRange(1, 10);
    pr->addRow(QStringLiteral("Line Width:"), seProLineWidth);
    pcMain->addTab(tabProfile, QStringLiteral("Profile"));

    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bOK = new QPushButton(QStringLiteral("OK"));
    bOK->setDefault(true);
    bApply = new QPushButton(QStringLiteral("Apply"));
    bClose = new QPushButton(QStringLiteral("Close"));
    bottom->addWidget(bOK);
    bottom->addWidget(bApply);
    bottom->addWidget(bClose);
    main->addLayout(bottom);

    // Connections are made after all controls exist. Filling lists and setting ranges above
    // already changes values, for example the first item added to the type box selects index 0,
    // and a handler connected earlier would run on a half-built form.
    connect(bOK, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(bApply, &QPushButton::clicked, this, [this] { ApplyClick(); });
    connect(bClose, &QPushButton::clicked, this, &QWidget::close);
    connect(bLoadStep, &QPushButton::clicked, this, [this] { LoadStepClick(); });
    connect(bHideLoaded, &QPushButton::clicked, this, [this] {
        if (FSeries)
            FSeries->HideLoadedSteps();
    });
    connect(bShowLoaded, &QPushButton::clicked, this, [this] {
        if (FSeries)
            FSeries->ShowLoadedSteps();
    });
    connect(bUnloadAll, &QPushButton::clicked, this, [this] {
        if (FSeries)
            FSeries->CleanUp();
    });
    connect(seStep, &QSpinBox::valueChanged, this, [this] { UpdateDateLabel(); });
    // Uses clicked and not toggled, because setChecked from InitControls does not emit clicked.
    // The memory warning thus answers a user's click and does not appear when a series with the
    // mode on is opened.
    connect(cbPreProcessedMode, &QCheckBox::clicked, this, [this] { PreProcessedModeClicked(); });
    connect(cboBitmapMode, &QComboBox::currentIndexChanged, this, [this] {
        if (!FInitializing)
            BitmapModeChanged();
    });
    connect(cbTransparentColor, &QCheckBox::toggled, this, [this] { EnableTransparent(); });
    // The chosen dataset goes to the series at once, without waiting for Apply, because FillSteps
    // asks the series for its step list. The step selector and its date label then match the
    // dataset on display.
    connect(frDatasetGridTS, &TfrKalvoraDataset::OnChange, this, [this] {
        if (FInitializing || !FSeries)
            return;
        FSeries->SetGridTSDatasetName(frDatasetGridTS->GetDatasetName());
        FillSteps();
    });
    // The button and a click on its panel open the colour dialog.
    auto colorButton = [this](QPushButton *AButton, QLabel *APanel, TColor *AColor) {
        const auto choose = [this, APanel, AColor] {
            const QColor c = QColorDialog::getColor(kv::toQColor(*AColor), this);
            // An invalid colour means the dialog was cancelled; the variable and the panel then
            // keep the old one. An accepted colour stays in the form until Apply.
            if (c.isValid()) {
                *AColor = kv::fromQColor(c);
                PaintSwatch(APanel, *AColor);
            }
        };
        connect(AButton, &QPushButton::clicked, this, choose);
        APanel->installEventFilter(new TTimeSeriesPanelClick(APanel, choose));
    };
    colorButton(bColor, pColor, &PanelColor);
    colorButton(bTransparentColor, pTransparentColor, &PanelTransparentColor);
    colorButton(bProColor, pProColor, &PanelProColor);
    connect(bColorScale, &QPushButton::clicked, this, [this] { ColorScaleClick(); });
    connect(bAdvancedPerformance, &QPushButton::clicked, this, [this] {
        if (!FSeries)
            return;
        // The adapter works directly on the series and its TerrainSettings. It can live on the
        // stack because exec blocks until the dialog is finished, so the editor never outlives its
        // target.
        TekKvSurfaceAdvPerf target(*FSeries, FSeries->TerrainSettings);
        TfKvSurfaceAdvPerfEditor editor(this);
        editor.SetAdvancedPerformanceIntf(&target);
        editor.exec();
    });
    connect(bShowLegend, &QPushButton::clicked, this, [this] {
        if (FSeries)
            FSeries->SetLegendVisible(true);
    });
    connect(bMaterial, &QPushButton::clicked, this, [this] {
        if (!FSeries)
            return;
        TMaterialPageSet pages = AllMaterialPages();
        // The material of the series is edited in place. The callback reloads the controls because
        // opacity and blending mode, which decides whether the opacity box is enabled, may have
        // changed. The reload covers all controls, so values typed but not applied are replaced by
        // those of the series.
        ShowMaterialEditor(&FSeries->Material(), pages, [this](TfKalvoraMaterialEditor *) {
            FUpdateSurfaceTimer->start();
            InitControls();
        });
    });
}

// Links both sides: the form keeps the series and the series learns its editor, which the
// destructor later reports as closing. A null series leaves the controls as they are, and the
// handlers that need a series do nothing.
void TfKvSurfaceTimeSeriesEditor::SetKvSurfaceTimeSeries(TekKvSurfaceTimeSeries *ASeries)
{
    FSeries = ASeries;
    if (ASeries)
        ASeries->SetEditor(this);
    InitControls();
}

// Copies the series into the controls and can be repeated at any time, as the material editor's
// callback does. The order at the end matters: the dependent states are set while FInitializing is
// still true, the step list and its label after it is false.
void TfKvSurfaceTimeSeriesEditor::InitControls()
{
    TekKvSurfaceTimeSeries *s = FSeries;
    if (!s)
        return;
    FInitializing = true;
    leName->setText(s->DisplayName());
    cbVisible->setChecked(s->Visible());
    seQualityDistance->setValue(s->TerrainSettings.QualityDistance);
    cbPreProcessedMode->setChecked(s->PreProcessedMode);
    cbShowStepText->setChecked(s->ShowStepText);
    cbPreProcessShades->setChecked(s->PreProcessShades);
    tbBlankAreaMargin->setValue(s->BlankAreaMargin);
    frDatasetGridTS->InitControls(s->GridTSDatasetName(), TekKvDatasetType::dstGridTS);
    frDatasetGraphic->InitControls(s->GraphicDatasetName(), TekKvDatasetType::dstGraphic);
    // A mode the list does not offer (a map picture of an older project)
    // shows no selection.
    const int item = ModeItem(s->SurfaceBitmapMode);
    cboBitmapMode->setCurrentIndex(item >= 0 && item < cboBitmapMode->count() ? item : -1);
    // The size of each mode is remembered before BitmapModeChanged runs below, since that method
    // reads these three values to choose the item of the resolution box.
    FOrigResolBitmapDataset = s->ResolBitmapDataset;
    FOrigResolColorScale = s->ResolColorScale;
    FOrigResolSingleColor = s->ResolSingleColor;
    seAlpha->setValue(s->Material().FrontProperties().DiffuseAlpha());
    seAlpha->setEnabled(s->Material().BlendingMode() == TBlendingMode::bmTransparency);
    PanelColor = s->Color;
    PanelTransparentColor = s->TransparentColor;
    PanelProColor = s->ProColor;
    PaintSwatch(pColor, PanelColor);
    PaintSwatch(pTransparentColor, PanelTransparentColor);
    PaintSwatch(pProColor, PanelProColor);
    cbTransparentColor->setChecked(s->ApplyTransparent);
    seColorScaleSubSamp->setValue(s->ColorScaleSubSamp);
    cbShading->setChecked(s->Shading);
    // The slider runs opposite to the stored value: a ShadingBrightness of 70 puts it at 30, and
    // ApplyToSeries turns 30 back into 70. Both conversions have to stay each other's inverse.
    tbBrightness->setValue(100 - s->ShadingBrightness);
    // The slider holds whole numbers, so a contrast of 30.7 is shown as 30, and the next Apply
    // stores 30.
    tbContrast->setValue(int(std::trunc(s->ShadingContrast)));
    tbSubSampling->setValue(s->ShadingSubSampling);
    seVectorX->setValue(s->ShadingVectorX);
    seVectorY->setValue(s->ShadingVectorY);
    seVectorZ->setValue(s->ShadingVectorZ);
    TekKalvoraGlobal *glob = KalvoraGlobal();
    // A count below zero stands for unknown, which is also used when there is no global object,
    // and leaves the tab enabled. A known count has to be at least 4: with 3 units the shading
    // controls are disabled, with 4 they are not.
    const int units = glob ? glob->TextureUnits() : -1;
    FTabShading->setEnabled(units < 0 || units > 3);
    seProLineWidth->setValue(s->ProLineWidth);
    // These three are called directly because setting a control to the value it already has emits
    // no signal, and the handlers for the mode box and the pre-processed box are held back or not
    // triggered during filling.
    EnableTransparent();
    BitmapModeChanged();
    PreProcessedModeClicked();
    FInitializing = false;
    // Has to follow the reset of FInitializing, because UpdateDateLabel returns at once while the
    // flag is set and the label would stay as it was.
    FillSteps();
    UpdateDateLabel();
}

void TfKvSurfaceTimeSeriesEditor::EnableTransparent()
{
    const bool on = cbTransparentColor->isChecked();
    bTransparentColor->setEnabled(on);
    bTransparentColor->setToolTip(on ? QString()
                                     : QStringLiteral("Tick \"Apply Transparent Color\" to choose the colour"));
    pTransparentColor->setEnabled(on);
    pTransparentColor->setVisible(on);
}

// Brings everything that depends on the texture mode in line with the type box: resolution, page,
// colour scale controls and legend. The resolution comes from the remembered values, so a size
// picked but not applied is dropped on a mode change. With 256 stored for colour, choosing 512,
// switching to the colour scale and back shows 256 again.
void TfKvSurfaceTimeSeriesEditor::BitmapModeChanged()
{
    const M mode = ItemMode(cboBitmapMode->currentIndex());
    const int resol = mode == M::sbmDataset      ? FOrigResolBitmapDataset
                      : mode == M::sbmColorScale ? FOrigResolColorScale
                                                 : FOrigResolSingleColor;
    // A stored size that is not in the list, such as 300, matches nothing and leaves the box at
    // its current item.
    for (int i = 0; i < 6; ++i)
        if (kResolutions[i] == resol)
            cboResolution->setCurrentIndex(i);
    // The page numbers follow the order in which the pages were added in BuildControls: colour 0,
    // colour scale 1, dataset 2.
    pcBitmapMode->setCurrentIndex(mode == M::sbmDataset ? 2 : mode == M::sbmColorScale ? 1 : 0);
    const bool scale = mode == M::sbmColorScale;
    for (QWidget *w :
         std::initializer_list<QWidget *>{bColorScale, bShowLegend, seColorScaleSubSamp, lColorScaleSubSamp})
        w->setEnabled(scale);
    // A legend explains a colour scale, so leaving that mode hides it at once, before any Apply.
    // This also happens while InitControls fills the form.
    if (!scale && FSeries)
        FSeries->SetLegendVisible(false);
    frDatasetGraphic->setEnabled(mode == M::sbmDataset);
}

// The size selected in the box; no selection gives 1024. The value belongs to the mode chosen in
// the type box, which is why ApplyToSeries stores it in one of three settings.
int TfKvSurfaceTimeSeriesEditor::ReadResolution() const
{
    const int i = cboResolution->currentIndex();
    return i >= 0 && i < 6 && i != 3 ? kResolutions[i] : 1024;
}

void TfKvSurfaceTimeSeriesEditor::PreProcessedModeClicked()
{
    cbPreProcessShades->setEnabled(cbPreProcessedMode->isChecked());
    // InitControls needs just the enabled state above; the warning below is for a user who has
    // switched the mode on.
    if (FInitializing)
        return;
    if (cbPreProcessedMode->isChecked())
        AskUser(QStringLiteral("Animating in Pre-Processed mode is fast but extremely RAM consuming!\rIf your system "
                               "does not have sufficient RAM you may experience errors or poor performance"),
                TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK});
}

// Asks the series for its steps and fits the selector to them. It has to run whenever the dataset
// changes, since UpdateDateLabel looks up the selector's value in this list.
void TfKvSurfaceTimeSeriesEditor::FillSteps()
{
    if (!FSeries)
        return;
    FSeries->GetStepList(FStepList);
    // The selector runs over positions in the step list (0 .. count - 1):
    // a range of dataset steps then loads the step the label names.
    seStep->setRange(0, FStepList.empty() ? 9999999 : int(FStepList.size()) - 1);
    // Called even if the range did not move the selector: the value may be the same while the list
    // behind it is new, and then valueChanged is not emitted.
    UpdateDateLabel();
}

// Shows the date of the selected position together with the number the dataset gave the step. If
// the dataset lists rows 10 to 14, position 0 reads "(step 10)". A position outside the list
// clears the label.
void TfKvSurfaceTimeSeriesEditor::UpdateDateLabel()
{
    if (!FSeries || FInitializing)
        return;
    const int p = seStep->value();
    if (p >= 0 && p < int(FStepList.size())) {
        const TekGridTimeStepInfo &info = *FStepList[std::size_t(p)];
        lStepDate->setText(DateTimeToStr(info.DateTime) + QStringLiteral("  (step %1)").arg(info.StepIndex));
    } else {
        lStepDate->clear();
    }
}

void TfKvSurfaceTimeSeriesEditor::LoadStepClick()
{
    TekKvSurfaceTimeSeries *s = FSeries;
    if (!s)
        return;
    if (s->GetNumberOfSteps() <= 0) {
        AskUser(QStringLiteral("No steps in time series (data may be offline)"), TMsgDlgType::mtInformation,
                {TMsgDlgBtn::mbOK});
        return;
    }
    // One step is wanted, while pre-processed mode stands for building all of them in advance, so
    // the step is shown in normal mode. Afterwards the series takes the state of the check box,
    // which may differ from what it had before if the box was changed without Apply.
    s->PreProcessedMode = false;
    s->ShowStep(seStep->value(), false);
    s->PreProcessedMode = cbPreProcessedMode->isChecked();
    FUpdateSurfaceTimer->start();
}

// Opens the colour scale editor with the value range of the series. MinValue and MaxValue raise
// without a dataset, so a first failure is logged, the form's values are written to the series,
// and the editor is tried once more. A second failure is reported to the user.
void TfKvSurfaceTimeSeriesEditor::ColorScaleClick()
{
    TekKvSurfaceTimeSeries *s = FSeries;
    if (!s)
        return;
    auto run = [this, s] {
        TfColorScaleEditor editor(this);
        TqmRegistry *reg = ProgramRegistry();
        if (reg)
            editor.SetLastDir(reg->GetValue(TekKalvoraGlobal::GeneralSettingsKey(), QStringLiteral("LastDirColorScale"),
                                            QDir::currentPath()));
        editor.SetColorScale(s->ColorScale());
        editor.SetMinValue(s->MinValue());
        editor.SetMaxValue(s->MaxValue());
        // Runs for each Apply inside the dialog. Applying a scale also switches the series to
        // colour scale mode, so that the scale takes effect, and a legend that is already visible
        // is asked to show again with the new scale.
        editor.SetOnApply([s](QObject *) {
            s->SurfaceBitmapMode = M::sbmColorScale;
            if (TekKalvoraManager *m = Manager())
                m->ObjectChanged(s);
            if (s->LegendVisible())
                s->SetLegendVisible(true);
        });
        editor.exec();
        // Reached after the dialog closes normally, whether or not a scale was applied, so the
        // next opening starts in the folder used last.
        if (reg)
            reg->SetValue(TekKalvoraGlobal::GeneralSettingsKey(), QStringLiteral("LastDirColorScale"),
                          editor.LastDir());
    };
    try {
        run();
        return;
    } catch (const std::exception &) {
        LogCaught(QStringLiteral("TfKvSurfaceTimeSeriesEditor"), QStringLiteral("ColorScaleClick"));
    }
    try {
        ApplyToSeries();
        run();
    } catch (const std::exception &) {
        LogCaught(QStringLiteral("TfKvSurfaceTimeSeriesEditor"), QStringLiteral("ColorScaleClick again"));
        AskUser(QStringLiteral("The surface grid object must exist before the colorscale editor can be opened!\r"
                               "If you have selected a grid dataset then hit \"Apply\" before opening the "
                               "colorscale editor again"),
                TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
}

// Checks what ApplyToSeries relies on and stops at the first problem, with the tab concerned in
// front. The name is tested after trimming, so blanks alone do not count; ApplyToSeries stores it
// trimmed in the same way.
bool TfKvSurfaceTimeSeriesEditor::Validate()
{
    // Returns false in every case, so a check can report and leave in one statement. The tab is
    // selected before the focus is set, because a control on a hidden page cannot show it.
    auto fail = [this](const QString &AText, QWidget *ATab, QWidget *AControl) {
        pcMain->setCurrentWidget(ATab);
        AskUser(AText, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        if (AControl)
            AControl->setFocus();
        return false;
    };
    if (leName->text().trimmed().isEmpty())
        return fail(QStringLiteral("Enter object name"), FTabGeneral, leName);
    if (frDatasetGridTS->GetDatasetName().isEmpty())
        return fail(QStringLiteral("Grid dataset is not selected!"), FTabData, frDatasetGridTS->bSelect);
    // The bitmap is required just for the mode that drapes it; in the other modes an empty choice
    // passes. The cast also rejects a dataset of another kind.
    if (ItemMode(cboBitmapMode->currentIndex()) == M::sbmDataset) {
        auto *g = dynamic_cast<TekKvDatasetGraphic *>(frDatasetGraphic->Dataset());
        if (!g)
            return fail(QStringLiteral("Bitmap dataset is not selected!"), FTabMaterial, frDatasetGraphic->bSelect);
        const TqmExtent &e = g->GetExtent();
        // The picture needs a positive width and height to be placed. The test is written as a
        // negation so that a NaN size fails too. An empty extent gets one update and is then read
        // again before the check gives up.
        if (!(e.Width() > 0 && e.Height() > 0)) {
            pcMain->setCurrentWidget(FTabMaterial);
            g->UpdateExtent(true);
            const TqmExtent &again = g->GetExtent();
            if (!(again.Width() > 0 && again.Height() > 0))
                return false;
        }
    }
    return true;
}

// Writes every control back to the series without checking anything; ApplyClick and OKClick call
// Validate first. The announcements to the manager come after the values, so whoever reacts to
// them finds the new settings.
void TfKvSurfaceTimeSeriesEditor::ApplyToSeries()
{
    TekKvSurfaceTimeSeries *s = FSeries;
    if (!s)
        return;
    s->SetDisplayName(leName->text().trimmed());
    s->SetVisible(cbVisible->isChecked());
    s->TerrainSettings.QualityDistance = seQualityDistance->value();
    s->PreProcessedMode = cbPreProcessedMode->isChecked();
    s->ShowStepText = cbShowStepText->isChecked();
    s->PreProcessShades = cbPreProcessShades->isChecked();
    s->BlankAreaMargin = tbBlankAreaMargin->value();
    s->SetGridTSDatasetName(frDatasetGridTS->GetDatasetName());
    s->SetGraphicDatasetName(frDatasetGraphic->GetDatasetName());
    const M mode = ItemMode(cboBitmapMode->currentIndex());
    s->SurfaceBitmapMode = mode;
    const int resol = ReadResolution();
    // Only the size of the chosen mode is stored; the other two keep their values. The remembered
    // copy is updated along with it, so a later mode change in the open form brings back the
    // applied size.
    if (mode == M::sbmDataset)
        s->ResolBitmapDataset = FOrigResolBitmapDataset = resol;
    else if (mode == M::sbmColorScale)
        s->ResolColorScale = FOrigResolColorScale = resol;
    else
        s->ResolSingleColor = FOrigResolSingleColor = resol;
    s->Material().FrontProperties().SetDiffuseAlpha(float(seAlpha->value()));
    s->Color = PanelColor;
    s->TransparentColor = PanelTransparentColor;
    s->ApplyTransparent = cbTransparentColor->isChecked();
    s->ColorScaleSubSamp = seColorScaleSubSamp->value();
    s->Shading = cbShading->isChecked();
    s->ShadingBrightness = 100 - tbBrightness->value();
    s->ShadingContrast = tbContrast->value();
    s->ShadingSubSampling = tbSubSampling->value();
    s->ShadingVectorX = seVectorX->value();
    s->ShadingVectorY = seVectorY->value();
    s->ShadingVectorZ = seVectorZ->value();
    s->ProColor = PanelProColor;
    s->ProLineWidth = seProLineWidth->value();
    if (TekKalvoraManager *m = Manager())
        m->RefreshTree();
    FUpdateSurfaceTimer->start();
    if (TekKalvoraManager *m = Manager())
        m->ObjectChanged(s);
}

void TfKvSurfaceTimeSeriesEditor::ApplyClick()
{
    if (!FSeries || !Validate())
        return;
    ApplyToSeries();
}

void TfKvSurfaceTimeSeriesEditor::OKClick()
{
    if (!FSeries || !Validate())
        return;
    ApplyToSeries();
    // Has to be the last step, since closing leads to the deletion of the form. When validation
    // fails the method returns earlier and the window stays open for correction.
    close();
}

// Registers the function that creates this form for a series, under the class name the series
// reports. It has to be called before an editor is requested through that registry.
void InstallSurfaceTimeSeriesEditor()
{
    KvObjectEditors().RegisterOf<TekKvSurfaceTimeSeries>(QStringLiteral("TekKvSurfaceTimeSeries"),
                                                         [](TekKvSurfaceTimeSeries *ASeries) -> QObject * {
                                                             // Created without a parent, so the form's deletion
                                                             // on close is what frees it. It is returned filled
                                                             // and linked to the series, but not yet shown.
                                                             auto *form = new TfKvSurfaceTimeSeriesEditor;
                                                             form->SetKvSurfaceTimeSeries(ASeries);
                                                             return form;
                                                         });
}
