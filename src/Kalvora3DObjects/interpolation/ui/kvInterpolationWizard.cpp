/*
 * Guides the user page by page from the choice of an algorithm to a finished grid, on a working
 * copy of the settings. SetSettings must come before the dialog is shown: it fills FWork, and the
 * first show event loads the controls from it. ReadControls takes the entries back into FWork, and
 * Finish validates, runs FWork and copies it to FSettings. ShowPage, LeavePage and EnterPage drive
 * the pages, while EnableDisable recomputes what is usable. FInitializing marks changes made by
 * the program, so that signal handlers do not take them for user input.
 */
#include "kvInterpolationWizard.h"

#include "kvCapabilities.h"
#include "kvDataset.h"
#include "kvDatasetManager.h"
#include "kvFormatSettings.h"
#include "kvDatasetTabular.h"
#include "kvInterpolationRuns.h"
#include "kvInterpolationSources.h"
#include "kvLog.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvObject.h"
#include "kvSource.h"
#include "kvSurface.h"
#include "kvUserQuestion.h"
#include "qmGrid.h"
#include "qmProgress.h"
#include "qmRegistry.h"
#include "qmQCustomPlot.h"
#include "qmWidgetUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const TMsgDlgButtons kOK{TMsgDlgBtn::mbOK};
const TMsgDlgButtons kYesNo{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo};

void Inform(const QString &AText)
{
    AskUser(AText, TMsgDlgType::mtInformation, kOK);
}

bool Confirm(const QString &AText)
{
    return AskUser(AText, TMsgDlgType::mtConfirmation, kYesNo) == TModalResult::mrYes;
}

QDoubleSpinBox *NumberEdit(QWidget *AParent, double AMin, double AMax, double AStep, int ADecimals)
{
    auto *e = new QDoubleSpinBox(AParent);
    e->setRange(AMin, AMax);
    e->setSingleStep(AStep);
    e->setDecimals(ADecimals);
    return e;
}

QSpinBox *CountEdit(QWidget *AParent, int AMin, int AMax)
{
    auto *e = new QSpinBox(AParent);
    e->setRange(AMin, AMax);
    return e;
}

constexpr double kBig = 1e30;

// The comparison is strict, so an extent without width or height counts as invalid. PartialExtent
// and MarginPointsNeeded use (0, -1, 0, -1) to say that there is no extent, and that fails here
// because -1 is not above 0.
bool ExtentValid(const TqmExtent &E)
{
    return E.MaxX() > E.MinX() && E.MaxY() > E.MinY();
}

// The XY intersection; invalid (max below min) when the two do not meet.
TqmExtent Intersect2D(const TqmExtent &A, const TqmExtent &B)
{
    // With A from 0 to 10 and B from 20 to 30 in X, the result runs from 20 to 10, which
    // ExtentValid turns down. Z is taken from A and is not intersected.
    return TqmExtent(std::max(A.MinX(), B.MinX()), std::min(A.MaxX(), B.MaxX()), std::max(A.MinY(), B.MinY()),
                     std::min(A.MaxY(), B.MaxY()), A.MinZ(), A.MaxZ());
}

bool Inside2D(const TqmExtent &AInner, const TqmExtent &AOuter)
{
    return AInner.MinX() >= AOuter.MinX() && AInner.MaxX() <= AOuter.MaxX() && AInner.MinY() >= AOuter.MinY()
           && AInner.MaxY() <= AOuter.MaxY();
}

bool Same2D(const TqmExtent &A, const TqmExtent &B)
{
    return A.MinX() == B.MinX() && A.MaxX() == B.MaxX() && A.MinY() == B.MinY() && A.MaxY() == B.MaxY();
}

TqmExtent Widen2D(const TqmExtent &E, double ADX, double ADY)
{
    return TqmExtent(E.MinX() - ADX, E.MaxX() + ADX, E.MinY() - ADY, E.MaxY() + ADY, E.MinZ(), E.MaxZ());
}

// A plain group node: an object of the base class itself.
bool IsPlainGroup(TekKvObject *AObject)
{
    // The exact class name is compared because a dynamic_cast would also accept objects of derived
    // classes.
    return AObject->ClassName() == QLatin1String("TekKvObject");
}

// The grid file behind a surface's grid dataset ('' when there is none).
QString SurfaceGridFile(TekKvObject *AObject, bool ARequireOnline)
{
    // Each link may be missing: the object is no surface, there is no dataset manager, the dataset
    // is not found or it has no source. These cases give an empty name, which GridFileFormatOf
    // answers with gffNone, so callers can chain the two without tests. ARequireOnline also turns
    // away a source that is offline.
    auto *surface = dynamic_cast<TekKvSurface *>(AObject);
    TekKalvoraDatasetManager *m = KalvoraDatasetManager();
    if (!surface || !m)
        return {};
    TekKvDataset *d = m->GetDataset(surface->GridDatasetName());
    TekKvSource *src = d ? d->GetSource() : nullptr;
    if (!src || (ARequireOnline && !src->OnLine()))
        return {};
    return src->Source();
}

// A file that raises kv::EKvError while its header is read is logged and reported as gffNone. The
// function is called while lists and buttons are being refreshed, where one unreadable file must
// not stop the whole refresh. Exceptions of other types pass through.
TGridFileFormat GridFileFormatOf(const QString &AFileName)
{
    if (AFileName.isEmpty() || !QFileInfo::exists(AFileName))
        return TGridFileFormat::gffNone;
    try {
        TGrid header(AFileName, true);
        return header.GridFileFormat();
    } catch (const kv::EKvError &e) {
        (void)e;
        LogCaught(QStringLiteral("TfKalvoraInterpolationWizard"), QStringLiteral("GridFileFormatOf"));
        return TGridFileFormat::gffNone;
    }
}

bool IsSurferFormat(TGridFileFormat AFormat)
{
    return AFormat == TGridFileFormat::gffSurferASCII || AFormat == TGridFileFormat::gffSurferBin6
           || AFormat == TGridFileFormat::gffSurferBin7;
}

} // namespace

// ---------------------------------------------------------------- wizard

namespace {

// The titles, the subtitles below and the order of the addWidget calls in BuildPages are indexed
// by the same page constants. A page that is added or moved has to change in all three places, or
// ShowPage would pair a page with another page's heading.
const char *const kPageTitles[] = {"Algorithm", "Source Data",   "Variogram",   "Region",  "Settings",
                                   "Search",    "Grid Geometry", "Destination", "Partial", "Finish"};

const char *const kPageSubtitles[] = {
    "Select the interpolation algorithm. 2D algorithms produce 2D grids whereas 3D algorithms produce 3D Grids.",
    "Press the \"Get Data\" button to collect the data values from the source that you want to interpolate",
    "In this step a variogram model must be fitted to data.  Click the Edit button to open the Variogram Editor.",
    "Define constraints on surface interpolation. If regions are present, they can be used for changing how "
    "interpolation is done, e.g. a region can be defined, where points present, are interpolated without being "
    "affected by points outside the region and vice versa. Areas can also be blanked and a fixed value can be "
    "assigned.",
    "In this page the selected algorithm is configured.",
    "The search options define what data points to consider in the interpolation. 2D algorithms search in XY only "
    "whereas 3D algorithms also search in the Z (vertical) direction.",
    "Specify the size and geometry of the resulting output grid. 2D grids must have identical node spacing in XY.",
    "The interpolation creates a grid file that is saved to disk. This file is then automatically added to the "
    "scene using the dataset name and object name specified here.",
    "Partial interpolation is possible but full interpolation of entire grid including data outside current data "
    "extent may be selected if you are not sure that the existing grid is up to date.",
    "You are done and ready to start the interpolation. Note that some interpolations may take a long time to "
    "finish."};

} // namespace

// FPageEnabled and FWork are set before a page is built or shown, because ShowPage ends in
// EnableDisable, which reads FWork. This first FWork has an empty directory and is replaced by
// SetSettings.
TfKalvoraInterpolationWizard::TfKalvoraInterpolationWizard(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("fKalvoraInterpolationWizard"));
    FCaption = QStringLiteral("Interpolation Wizard");
    setWindowTitle(FCaption);
    setModal(true);
    std::fill(std::begin(FPageEnabled), std::end(FPageEnabled), true);
    FWork = std::make_unique<TekKalvoraInterpolation>(QString());
    BuildPages();
    // The single shot starts a fast run from the event loop, 100 ms after the first show event.
    // Started from inside that event, the whole run would take place before the handling of the
    // event is finished.
    FFastTimer = new QTimer(this);
    FFastTimer->setSingleShot(true);
    FFastTimer->setInterval(100);
    connect(FFastTimer, &QTimer::timeout, this, [this] { FastFinish(); });
    resize(760, 520);
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(this);
    ShowPage(pgAlgorithm);
}

// Margin points are held by the source, which must still exist here, so they are cleared before
// the wizard goes. The global progress bar is reset if this wizard registered it and it is still
// pbProgress; otherwise the global object would keep a pointer to a deleted widget.
TfKalvoraInterpolationWizard::~TfKalvoraInterpolationWizard()
{
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(this);
    if (FSource && FSource->InterpCoordsMargin())
        FSource->InterpCoordsMargin()->Clear();
    if (FOwnProgressBar)
        if (TekKalvoraGlobal *g = KalvoraGlobal(); g && g->ProgressBar() == pbProgress)
            g->SetProgressBar(nullptr);
}

// ---- building ----

void TfKalvoraInterpolationWizard::BuildPages()
{
    auto *top = new QVBoxLayout(this);
    auto *body = new QHBoxLayout();
    lbRoute = new QListWidget(this);
    lbRoute->setMaximumWidth(150);
    for (const char *t : kPageTitles)
        lbRoute->addItem(QString::fromLatin1(t));
    body->addWidget(lbRoute);
    auto *right = new QVBoxLayout();
    lTitle = new QLabel(this);
    QFont f = lTitle->font();
    f.setBold(true);
    lTitle->setFont(f);
    lSubtitle = new QLabel(this);
    lSubtitle->setWordWrap(true);
    pages = new QStackedWidget(this);
    right->addWidget(lTitle);
    right->addWidget(lSubtitle);
    right->addWidget(pages, 1);
    body->addLayout(right, 1);
    top->addLayout(body, 1);

    pages->addWidget(BuildAlgorithmPage());
    pages->addWidget(BuildSourcePage());
    pages->addWidget(BuildVariogramPage());
    pages->addWidget(BuildRegionPage());
    pages->addWidget(BuildSettingsPage());
    pages->addWidget(BuildSearchPage());
    pages->addWidget(BuildGeometryPage());
    pages->addWidget(BuildDestinationPage());
    pages->addWidget(BuildPartialPage());
    pages->addWidget(BuildFinishPage());

    auto *buttons = new QHBoxLayout();
    bStop = new QPushButton(QStringLiteral("STOP"), this);
    bStop->setEnabled(false);
    bBack = new QPushButton(QStringLiteral("< &Back"), this);
    bNext = new QPushButton(QStringLiteral("&Next >"), this);
    bFinish = new QPushButton(QStringLiteral("&Finish"), this);
    bCancel = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addWidget(bStop);
    buttons->addStretch();
    for (QPushButton *b : {bBack, bNext, bFinish, bCancel})
        buttons->addWidget(b);
    top->addLayout(buttons);

    // itemClicked reports user clicks and not setCurrentRow, so ShowPage and GoToPage can move the
    // highlight without starting another page change.
    connect(lbRoute, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *AItem) { GoToPage(lbRoute->row(AItem)); });
    connect(bBack, &QPushButton::clicked, this, [this] { Back(); });
    connect(bNext, &QPushButton::clicked, this, [this] { Next(); });
    connect(bFinish, &QPushButton::clicked, this, [this] { Finish(); });
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(bStop, &QPushButton::clicked, this, [this] { StopClick(); });
}

// The six buttons share one parent, so Qt keeps them mutually exclusive across the 2D and 3D
// halves. They are connected through clicked, which setChecked does not emit; InitControls
// therefore calls AlgorithmClick itself once the buttons are set.
QWidget *TfKalvoraInterpolationWizard::BuildAlgorithmPage()
{
    auto *page = new QWidget(this);
    auto *l = new QVBoxLayout(page);
    l2D = new QLabel(QStringLiteral("2D Algorithms. Produces 2D grid file and Surface object."), page);
    rb2DIDW = new QRadioButton(QStringLiteral("Inverse Distance Weighting"), page);
    rb2DKriging = new QRadioButton(QStringLiteral("Kriging (GSLIB)"), page);
    rb2DNN = new QRadioButton(QStringLiteral("Nearest Neighbor"), page);
    l3D = new QLabel(QStringLiteral("3D Algorithms. Produces 3D grid file and 3D Grid object."), page);
    rb3DIDW = new QRadioButton(QStringLiteral("Inverse Distance Weighting"), page);
    rb3DKriging = new QRadioButton(QStringLiteral("Kriging (GSLIB)"), page);
    rb3DNN = new QRadioButton(QStringLiteral("Nearest Neighbor"), page);
    for (QWidget *w :
         std::initializer_list<QWidget *>{l2D, rb2DIDW, rb2DKriging, rb2DNN, l3D, rb3DIDW, rb3DKriging, rb3DNN})
        l->addWidget(w);
    l->addStretch();
    for (QRadioButton *rb : {rb2DIDW, rb2DKriging, rb2DNN, rb3DIDW, rb3DKriging, rb3DNN})
        connect(rb, &QRadioButton::clicked, this, [this] { AlgorithmClick(); });
    return page;
}

QWidget *TfKalvoraInterpolationWizard::BuildSourcePage()
{
    auto *page = new QWidget(this);
    auto *l = new QVBoxLayout(page);
    auto *row = new QHBoxLayout();
    row->addWidget(new QLabel(QStringLiteral("Scattered Data Source:"), page));
    eSourceName = new QLineEdit(page);
    eSourceName->setReadOnly(true);
    row->addWidget(eSourceName, 1);
    bGetData = new QPushButton(QStringLiteral("Get Data"), page);
    row->addWidget(bGetData);
    l->addLayout(row);
    mStatistics = new QPlainTextEdit(page);
    mStatistics->setReadOnly(true);
    l->addWidget(mStatistics, 1);
    auto *buttons = new QHBoxLayout();
    bStatistics = new QPushButton(QStringLiteral("Statistics..."), page);
    bExport = new QPushButton(QStringLiteral("Export..."), page);
    buttons->addWidget(bStatistics);
    buttons->addWidget(bExport);
    buttons->addStretch();
    l->addLayout(buttons);
    gbTransform = new QGroupBox(QStringLiteral("Data Transform"), page);
    auto *tl = new QHBoxLayout(gbTransform);
    rbTransformNone = new QRadioButton(QStringLiteral("None"), gbTransform);
    rbTransformLog10 = new QRadioButton(QStringLiteral("Log10"), gbTransform);
    rbTransformNScore = new QRadioButton(QStringLiteral("Normal Score Transform"), gbTransform);
    bApplyTransform = new QPushButton(QStringLiteral("Apply"), gbTransform);
    for (QWidget *w : std::initializer_list<QWidget *>{rbTransformNone, rbTransformLog10, rbTransformNScore})
        tl->addWidget(w);
    tl->addStretch();
    tl->addWidget(bApplyTransform);
    l->addWidget(gbTransform);
    connect(bGetData, &QPushButton::clicked, this, [this] { GetData(true); });
    // The handlers look up FWork at the time of the click. SetSettings replaces the object after
    // the pages are built, so a pointer captured here would dangle.
    connect(bStatistics, &QPushButton::clicked, this, [this] { FWork->ShowStatistics(); });
    connect(bExport, &QPushButton::clicked, this, [this] { FWork->ExportCoords(); });
    connect(bApplyTransform, &QPushButton::clicked, this, [this] { ApplyTransformClick(); });
    for (QRadioButton *rb : {rbTransformNone, rbTransformLog10, rbTransformNScore})
        connect(rb, &QRadioButton::clicked, this, [this] { EnableDisable(); });
    return page;
}

QWidget *TfKalvoraInterpolationWizard::BuildVariogramPage()
{
    auto *page = new QWidget(this);
    auto *l = new QVBoxLayout(page);
    chVariogram = new QCustomPlot(page);
    chVariogram->xAxis->setLabel(QStringLiteral("Lag Distance"));
    chVariogram->yAxis->setLabel(QStringLiteral("Semivariance"));
    chVariogram->addGraph(); // experimental
    // DrawVariogram addresses the graphs by number, so the experimental points must stay graph 0
    // and the model curve graph 1.
    chVariogram->graph(0)->setLineStyle(QCPGraph::lsNone);
    chVariogram->graph(0)->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, 6));
    chVariogram->graph(0)->setName(QStringLiteral("Experimental"));
    chVariogram->addGraph(); // model
    chVariogram->graph(1)->setPen(QPen(Qt::red, 2));
    chVariogram->graph(1)->setName(QStringLiteral("Model"));
    l->addWidget(chVariogram, 1);
    auto *row = new QHBoxLayout();
    row->addStretch();
    bEditVariogram = new QPushButton(QStringLiteral("Edit..."), page);
    // The variogram editor window, when the kriging library installed one.
    KvBindCommand(bEditVariogram, {kvcap::VariogramEditor});
    row->addWidget(bEditVariogram);
    l->addLayout(row);
    connect(bEditVariogram, &QPushButton::clicked, this, [this] { EditVariogramClick(); });
    return page;
}

QWidget *TfKalvoraInterpolationWizard::BuildRegionPage()
{
    auto *page = new QWidget(this);
    auto *l = new QVBoxLayout(page);
    cbUseRegions = new QCheckBox(QStringLiteral("Use Region Constraints"), page);
    l->addWidget(cbUseRegions);
    auto *groups = new QHBoxLayout();
    gbUseRegion = new QGroupBox(QStringLiteral("Use Region to "), page);
    auto *ul = new QVBoxLayout(gbUseRegion);
    lbRegions = new QListWidget(gbUseRegion);
    ul->addWidget(lbRegions, 1);
    rbRegionLimit = new QRadioButton(QStringLiteral("Limit Interpolation"), gbUseRegion);
    rbRegionLimit->setChecked(true);
    rbRegionBlank = new QRadioButton(QStringLiteral("Assign Blank Values within"), gbUseRegion);
    rbRegionFixed = new QRadioButton(QStringLiteral("Set Fixed Value within"), gbUseRegion);
    seRegionValue = NumberEdit(gbUseRegion, -kBig, kBig, 1, 3);
    bAddRegion = new QPushButton(QStringLiteral("Add to list"), gbUseRegion);
    for (QWidget *w :
         std::initializer_list<QWidget *>{rbRegionLimit, rbRegionBlank, rbRegionFixed, seRegionValue, bAddRegion})
        ul->addWidget(w);
    gbRegionOrder = new QGroupBox(QStringLiteral("Added Regions Order (sorted by priority)"), page);
    auto *ol = new QVBoxLayout(gbRegionOrder);
    lbConstraints = new QListWidget(gbRegionOrder);
    ol->addWidget(lbConstraints, 1);
    auto *ob = new QHBoxLayout();
    bMoveUp = new QPushButton(QStringLiteral("Move Up"), gbRegionOrder);
    bMoveDown = new QPushButton(QStringLiteral("Move Down"), gbRegionOrder);
    bDeleteRegion = new QPushButton(QStringLiteral("Delete Selected"), gbRegionOrder);
    for (QWidget *w : std::initializer_list<QWidget *>{bMoveUp, bMoveDown, bDeleteRegion})
        ob->addWidget(w);
    ol->addLayout(ob);
    groups->addWidget(gbUseRegion);
    groups->addWidget(gbRegionOrder);
    l->addLayout(groups, 1);
    // Visibility follows the box in both cases, but FWork is written for user changes alone.
    // ReadControls takes UseRegionConstraints from FWork and not from the box, so this handler is
    // what carries the choice into a run.
    connect(cbUseRegions, &QCheckBox::toggled, this, [this](bool AOn) {
        gbUseRegion->setVisible(AOn);
        gbRegionOrder->setVisible(AOn);
        if (!FInitializing)
            FWork->UseRegionConstraints = AOn;
    });
    for (QRadioButton *rb : {rbRegionLimit, rbRegionBlank, rbRegionFixed})
        connect(rb, &QRadioButton::toggled, this, [this] { seRegionValue->setEnabled(rbRegionFixed->isChecked()); });
    seRegionValue->setEnabled(false);
    connect(bAddRegion, &QPushButton::clicked, this, [this] { AddRegionClick(); });
    connect(bMoveUp, &QPushButton::clicked, this, [this] { MoveConstraint(-1); });
    connect(bMoveDown, &QPushButton::clicked, this, [this] { MoveConstraint(1); });
    connect(bDeleteRegion, &QPushButton::clicked, this, [this] { DeleteConstraintClick(); });
    return page;
}

QWidget *TfKalvoraInterpolationWizard::BuildSettingsPage()
{
    auto *page = new QWidget(this);
    auto *l = new QVBoxLayout(page);
    tcSettings = new QTabWidget(page);
    // The tabs act as a stack: the bar is hidden, and EnableDisable picks tab 0 for inverse
    // distance, 1 for kriging and 2 for nearest neighbor. The addTab calls below must keep that
    // order.
    tcSettings->tabBar()->hide();
    l->addWidget(tcSettings);

    auto *idw = new QWidget(tcSettings);
    auto *il = new QFormLayout(idw);
    seExponent = NumberEdit(idw, 1, 100, 0.1, 2);
    seExponent->setValue(2);
    seSmooth = NumberEdit(idw, 0, kBig, 0.1, 3);
    il->addRow(QStringLiteral("Exponent:"), seExponent);
    il->addRow(QStringLiteral("Smooth Factor:"), seSmooth);
    auto *limits = new QGroupBox(QStringLiteral("Point Limits"), idw);
    auto *ll = new QGridLayout(limits);
    rbLimitNone = new QRadioButton(QStringLiteral("None"), limits);
    rbLimitQuadrant = new QRadioButton(QStringLiteral("Max Quadrant Count"), limits);
    rbLimitCount = new QRadioButton(QStringLiteral("Max Count"), limits);
    // Zero is allowed in both counters because InitControls puts 0 in the one that is not in use.
    // The click handler below raises it once that limit is chosen.
    seQuadrantCount = CountEdit(limits, 0, 1000000);
    seMaxCount = CountEdit(limits, 0, 100000000);
    ll->addWidget(rbLimitNone, 0, 0);
    ll->addWidget(rbLimitQuadrant, 1, 0);
    ll->addWidget(seQuadrantCount, 1, 1);
    ll->addWidget(rbLimitCount, 2, 0);
    ll->addWidget(seMaxCount, 2, 1);
    il->addRow(limits);
    for (QRadioButton *rb : {rbLimitNone, rbLimitQuadrant, rbLimitCount})
        connect(rb, &QRadioButton::clicked, this, [this] {
            // A chosen limit starts at 1 (whole numbers, minimum 1).
            if (rbLimitQuadrant->isChecked() && seQuadrantCount->value() < 1)
                seQuadrantCount->setValue(1);
            if (rbLimitCount->isChecked() && seMaxCount->value() < 1)
                seMaxCount->setValue(1);
            EnableDisable();
        });
    tcSettings->addTab(idw, QStringLiteral("Inverse Distance"));

    auto *kr = new QWidget(tcSettings);
    auto *kl = new QGridLayout(kr);
    auto *trim = new QGroupBox(QStringLiteral("Value Trimming Limits"), kr);
    auto *tl = new QFormLayout(trim);
    seTrimUpper = NumberEdit(trim, -1e30, 1e30, 100, 3);
    seTrimLower = NumberEdit(trim, -1e30, 1e30, 100, 3);
    tl->addRow(QStringLiteral("Upper:"), seTrimUpper);
    tl->addRow(QStringLiteral("Lower:"), seTrimLower);
    auto *type = new QGroupBox(QStringLiteral("Kriging Type"), kr);
    auto *ty = new QVBoxLayout(type);
    rbSimpleKriging = new QRadioButton(QStringLiteral("Simple Kriging"), type);
    rbOrdinaryKriging = new QRadioButton(QStringLiteral("Ordinary Kriging"), type);
    ty->addWidget(rbSimpleKriging);
    ty->addWidget(rbOrdinaryKriging);
    auto *block = new QGroupBox(QStringLiteral("Block Discretization (1=Point Kriging)"), kr);
    auto *bl = new QFormLayout(block);
    seBlockX = CountEdit(block, 1, 1000);
    seBlockY = CountEdit(block, 1, 1000);
    seBlockZ = CountEdit(block, 1, 1000);
    bl->addRow(QStringLiteral("X:"), seBlockX);
    bl->addRow(QStringLiteral("Y:"), seBlockY);
    bl->addRow(QStringLiteral("Z:"), seBlockZ);
    auto *count = new QGroupBox(QStringLiteral("Data Count Per Search"), kr);
    auto *cl = new QFormLayout(count);
    seMinData = CountEdit(count, 1, 100000);
    seMaxData = CountEdit(count, 1, 100000);
    cl->addRow(QStringLiteral("Min:"), seMinData);
    cl->addRow(QStringLiteral("Max:"), seMaxData);
    auto *octant = new QGroupBox(QStringLiteral("Octant Search (0=off)"), kr);
    auto *ocl = new QFormLayout(octant);
    seMaxOctant = CountEdit(octant, 0, 100000);
    ocl->addRow(QStringLiteral("Max:"), seMaxOctant);
    auto *variance = new QGroupBox(QStringLiteral("Variance"), kr);
    auto *vl = new QVBoxLayout(variance);
    cbVarianceGrid = new QCheckBox(QStringLiteral("Variance Grid File"), variance);
    vl->addWidget(cbVarianceGrid);
    kl->addWidget(trim, 0, 0);
    kl->addWidget(type, 0, 1);
    kl->addWidget(block, 1, 0);
    kl->addWidget(count, 1, 1);
    kl->addWidget(octant, 2, 0);
    kl->addWidget(variance, 2, 1);
    tcSettings->addTab(kr, QStringLiteral("Kriging"));

    auto *nn = new QWidget(tcSettings);
    auto *nl = new QVBoxLayout(nn);
    nl->addWidget(new QLabel(QStringLiteral("No settings available for nearest neighbor"), nn));
    nl->addStretch();
    tcSettings->addTab(nn, QStringLiteral("Nearest Neighbor"));
    return page;
}

QWidget *TfKalvoraInterpolationWizard::BuildSearchPage()
{
    auto *page = new QWidget(this);
    auto *l = new QVBoxLayout(page);
    gbSearchRadius = new QGroupBox(QStringLiteral("Search Ellipse"), page);
    auto *rl = new QFormLayout(gbSearchRadius);
    seRadX = NumberEdit(gbSearchRadius, 0, kBig, 100, 3);
    seRadY = NumberEdit(gbSearchRadius, 0, kBig, 100, 3);
    seRadZ = NumberEdit(gbSearchRadius, 0, kBig, 100, 3);
    rl->addRow(QStringLiteral("X:"), seRadX);
    rl->addRow(QStringLiteral("Y:"), seRadY);
    rl->addRow(QStringLiteral("Z:"), seRadZ);
    gbSearchAngle = new QGroupBox(QStringLiteral("Search Ellipse Angle"), page);
    auto *al = new QFormLayout(gbSearchAngle);
    seAngle1 = NumberEdit(gbSearchAngle, -90, 90, 10, 3);
    seAngle2 = NumberEdit(gbSearchAngle, -90, 90, 10, 3);
    seAngle3 = NumberEdit(gbSearchAngle, -90, 90, 10, 3);
    al->addRow(QStringLiteral("Angle 1:"), seAngle1);
    al->addRow(QStringLiteral("Angle 2:"), seAngle2);
    al->addRow(QStringLiteral("Angle 3:"), seAngle3);
    l->addWidget(gbSearchRadius);
    l->addWidget(gbSearchAngle);
    l->addStretch();
    return page;
}

QWidget *TfKalvoraInterpolationWizard::BuildGeometryPage()
{
    frGeometry = new TfrKalvoraGridGeometry(this);
    return frGeometry;
}

QWidget *TfKalvoraInterpolationWizard::BuildDestinationPage()
{
    auto *page = new QWidget(this);
    auto *l = new QGridLayout(page);
    rbNew = new QRadioButton(QStringLiteral("New Surface Object"), page);
    lFileName = new QLabel(QStringLiteral("Grid Filename(*.grd):"), page);
    eFileName = new QLineEdit(page);
    bFileName = new QPushButton(QStringLiteral("..."), page);
    cbAutoName = new QCheckBox(QStringLiteral("Auto Name"), page);
    lDatasetName = new QLabel(QStringLiteral("Grid Dataset Name:"), page);
    eDatasetName = new QLineEdit(page);
    lObjectName = new QLabel(QStringLiteral("Surface Object Name:"), page);
    eObjectName = new QLineEdit(page);
    lGroup = new QLabel(QStringLiteral("Object Group Node (optional):"), page);
    cbGroup = new QComboBox(page);
    cbGroup->setEditable(true);
    rbReplace = new QRadioButton(QStringLiteral("Replace Existing Surface Object"), page);
    cbReplace = new QComboBox(page);
    l->addWidget(rbNew, 0, 0, 1, 3);
    l->addWidget(lFileName, 1, 0);
    l->addWidget(eFileName, 1, 1);
    l->addWidget(bFileName, 1, 2);
    l->addWidget(cbAutoName, 2, 1);
    l->addWidget(lDatasetName, 3, 0);
    l->addWidget(eDatasetName, 3, 1);
    l->addWidget(lObjectName, 4, 0);
    l->addWidget(eObjectName, 4, 1);
    l->addWidget(lGroup, 5, 0);
    l->addWidget(cbGroup, 5, 1);
    l->addWidget(rbReplace, 6, 0, 1, 3);
    l->addWidget(cbReplace, 7, 1);
    l->setRowStretch(8, 1);
    connect(eFileName, &QLineEdit::textChanged, this, [this] { FileEditChanged(); });
    connect(bFileName, &QPushButton::clicked, this, [this] { FileButtonClick(); });
    connect(cbAutoName, &QCheckBox::toggled, this, [this](bool AOn) {
        if (AOn)
            FileEditChanged();
    });
    for (QRadioButton *rb : {rbNew, rbReplace})
        connect(rb, &QRadioButton::clicked, this, [this] {
            if (FInitializing)
                return;
            EnableDisable();
            FileEditChanged();
        });
    // Refilling the list moves the index as well. The guard keeps those moves from running
    // EnableDisable, which may open the target's grid file to read its format.
    connect(cbReplace, &QComboBox::currentIndexChanged, this, [this] {
        if (!FInitializing)
            EnableDisable();
    });
    return page;
}

QWidget *TfKalvoraInterpolationWizard::BuildPartialPage()
{
    auto *page = new QWidget(this);
    auto *l = new QVBoxLayout(page);
    rbPartial = new QRadioButton(QStringLiteral("Partial Interpolation"), page);
    rbPartial->setChecked(true);
    rbFull = new QRadioButton(QStringLiteral("Full Interpolation"), page);
    l->addWidget(rbPartial);
    l->addWidget(rbFull);
    l->addStretch();
    return page;
}

QWidget *TfKalvoraInterpolationWizard::BuildFinishPage()
{
    auto *page = new QWidget(this);
    auto *l = new QVBoxLayout(page);
    mSummary = new QPlainTextEdit(page);
    mSummary->setReadOnly(true);
    pbProgress = new QProgressBar(page);
    pbProgress->setRange(0, 100);
    pbProgress->setValue(0);
    eStatus = new QLineEdit(page);
    eStatus->setReadOnly(true);
    l->addWidget(mSummary, 1);
    l->addWidget(pbProgress);
    l->addWidget(eStatus);
    return page;
}

// ---- hand-over and filling ----

void TfKalvoraInterpolationWizard::SetSettings(TekKalvoraInterpolation &ASettings, bool AFinishIfPossible)
{
    // ASettings is kept by address and must outlive the wizard. The user's entries go into the
    // copy, and the caller's grid, search and file choices stay as they are until Finish assigns
    // the copy back.
    FSettings = &ASettings;
    FPointDataInfo = ASettings.PointDataInfo();
    FWork = std::make_unique<TekKalvoraInterpolation>(ASettings.Directory());
    FWork->SetPointReader(ASettings.PointReader());
    FWork->Assign(&ASettings);
    // Lags are dropped for both kriging types, chosen or not, because the user can still switch
    // between them. GetData does the same whenever it has fetched new points.
    for (const TekInterpolationType t : {TekInterpolationType::it2DKriging, TekInterpolationType::it3DKriging})
        if (TekKvInterpolator *k = FWork->Algorithm(t))
            k->ClearExperimentalLags();
    FSourceObject = FWork->SourceObject;
    FSource = InterpolationSourceOf(FSourceObject);
    if (FSourceObject)
        setWindowTitle(FCaption + QStringLiteral(" (") + FSourceObject->DisplayName() + QStringLiteral(")"));
    FMode = ASettings.InterpolationMode;
    FFastMode = AFinishIfPossible;
    // A job never run and never given a grid or search of its own starts
    // from its points: the grid over them, spacing and search by their spacing.
    FFitToData = FMode == TekInterpolationMode::imObject && !AFinishIfPossible && ASettings.HasStartingGridAndSearch();
}

// A dialog gets another show event when it is hidden and shown again, and refilling the controls
// then would throw away what the user has entered. The flag limits the setup to the first event.
// The progress bar is given to the global object when that has none, and FOwnProgressBar tells the
// destructor to take it back.
void TfKalvoraInterpolationWizard::showEvent(QShowEvent *AEvent)
{
    QDialog::showEvent(AEvent);
    if (!FFirstActivation)
        return;
    FFirstActivation = false;
    if (TekKalvoraGlobal *g = KalvoraGlobal(); g && !g->ProgressBar()) {
        g->SetProgressBar(pbProgress);
        FOwnProgressBar = true;
    }
    InitControls();
    // InitControls must be done by now, since FastFinish takes its settings from the controls.
    if (FFastMode)
        FFastTimer->start();
}

void TfKalvoraInterpolationWizard::InitControls()
{
    // The flag holds back the handlers while the controls are loaded from FWork. Finish calls this
    // method again for each further toolbox item, so it must also work on a wizard that is already
    // in use.
    FInitializing = true;
    TekKalvoraInterpolation &w = *FWork;
    eSourceName->setText(w.SourceDisplayName);
    ShowTransform();
    // Settings mode starts from 2D inverse distance whatever is stored, because EnableDisable
    // closes the kriging and 3D choices in that mode.
    const TekInterpolationType type =
        FMode == TekInterpolationMode::imSettings ? TekInterpolationType::it2DIDW : w.InterpolationType;
    // The enum value is the index: 0 to 2 are the 2D algorithms and 3 to 5 the 3D ones. ChosenType
    // repeats this order, and the test for a value above 2 further down rests on it.
    QRadioButton *algorithms[] = {rb2DIDW, rb2DKriging, rb2DNN, rb3DIDW, rb3DKriging, rb3DNN};
    algorithms[static_cast<int>(type)]->setChecked(true);
    cbUseRegions->setChecked(w.UseRegionConstraints);
    gbUseRegion->setVisible(w.UseRegionConstraints);
    gbRegionOrder->setVisible(w.UseRegionConstraints);
    seExponent->setValue(w.IDWExponent);
    seSmooth->setValue(w.IDWSmooth);
    // The quadrant limit wins when both counts are set. With IDWQuadrantCount 4 and IDWMaxCount 20
    // the quadrant button is chosen, the other field shows 0, and ReadControls later writes
    // IDWMaxCount as 0. Zero or less in both means no limit.
    if (w.IDWQuadrantCount > 0) {
        rbLimitQuadrant->setChecked(true);
        seQuadrantCount->setValue(w.IDWQuadrantCount);
        seMaxCount->setValue(0);
    } else if (w.IDWMaxCount <= 0) {
        rbLimitNone->setChecked(true);
        seQuadrantCount->setValue(0);
        seMaxCount->setValue(0);
    } else {
        rbLimitCount->setChecked(true);
        seMaxCount->setValue(w.IDWMaxCount);
        seQuadrantCount->setValue(0);
    }
    (w.KrigingType == KrigingTypeSK ? rbSimpleKriging : rbOrdinaryKriging)->setChecked(true);
    cbVarianceGrid->setChecked(w.KrigingVariance);
    seTrimUpper->setValue(w.SearchTrimUpper);
    seTrimLower->setValue(w.SearchTrimLower);
    seBlockX->setValue(w.SearchBlockX);
    seBlockY->setValue(w.SearchBlockY);
    seBlockZ->setValue(w.SearchBlockZ);
    seMinData->setValue(w.SearchMinData);
    seMaxData->setValue(w.SearchMaxData);
    seMaxOctant->setValue(w.SearchMaxOctant);
    seRadX->setValue(w.SearchRadX);
    seRadY->setValue(w.SearchRadY);
    seRadZ->setValue(w.SearchRadZ);
    seAngle1->setValue(w.SearchAngle1);
    seAngle2->setValue(w.SearchAngle2);
    seAngle3->setValue(w.SearchAngle3);
    frGeometry->SetGridGeometryType(static_cast<int>(type) > 2 ? TGridGeometryType::ggt3D : TGridGeometryType::ggt2D);
    // ReadControls does not ask the frame for the Z nodes of a 2D grid; it writes this stored
    // count back instead.
    FNodesZ2D = w.GridNumNodesZ;
    frGeometry->InitControlsSpacing(w.GridExtent, w.GridSpacingX, w.GridSpacingY, w.GridSpacingZ);
    if (FMode == TekInterpolationMode::imToolbox)
        eFileName->setText(ToolboxItemFileName(w.SourceToolboxItem));
    else
        eFileName->setText(w.FileName);
    eObjectName->setText(w.ObjectName);
    eDatasetName->setText(w.DatasetName);
    // Replacing an object exists in object mode alone. The other modes are put on New, and for a
    // toolbox run this makes ReadControls take the branch that keeps the file name from the field.
    if (FMode == TekInterpolationMode::imObject)
        (w.DestinationMode != TekInterpolationDest::idNew ? rbReplace : rbNew)->setChecked(true);
    else
        rbNew->setChecked(true);
    FInitializing = false;
    AlgorithmClick();
}

// While no button is checked, as during construction, the answer is 2D inverse distance. The
// ShowPage call in the constructor already depends on getting a usable type.
TekInterpolationType TfKalvoraInterpolationWizard::ChosenType() const
{
    const QRadioButton *algorithms[] = {rb2DIDW, rb2DKriging, rb2DNN, rb3DIDW, rb3DKriging, rb3DNN};
    for (int i = 0; i < 6; ++i)
        if (algorithms[i]->isChecked())
            return static_cast<TekInterpolationType>(i);
    return TekInterpolationType::it2DIDW;
}

bool TfKalvoraInterpolationWizard::ChosenIsKriging() const
{
    const TekInterpolationType t = ChosenType();
    return t == TekInterpolationType::it2DKriging || t == TekInterpolationType::it3DKriging;
}

// Writes into the settings object it is given, which need not be FWork: PartialUpdatePossible
// passes a probe to compare the entries without touching the work copy. Fields of the algorithm
// family that is not chosen keep what S held before, so a switch from kriging to inverse distance
// does not lose the kriging settings.
void TfKalvoraInterpolationWizard::ReadControls(TekKalvoraInterpolation &S) const
{
    S.InterpolationType = ChosenType();
    S.SetPointDataInfo(FPointDataInfo);
    switch (S.InterpolationType) {
    case TekInterpolationType::it2DIDW:
    case TekInterpolationType::it3DIDW:
        S.IDWExponent = seExponent->value();
        S.IDWSmooth = seSmooth->value();
        // At most one of the two counts is written above zero, which is a state that InitControls
        // can show again.
        if (rbLimitQuadrant->isChecked()) {
            S.IDWMaxCount = 0;
            S.IDWQuadrantCount = seQuadrantCount->value();
        } else if (rbLimitCount->isChecked()) {
            S.IDWMaxCount = seMaxCount->value();
            S.IDWQuadrantCount = 0;
        } else
            S.IDWMaxCount = S.IDWQuadrantCount = 0;
        break;
    case TekInterpolationType::it2DKriging:
    case TekInterpolationType::it3DKriging:
        S.KrigingType = rbSimpleKriging->isChecked() ? KrigingTypeSK : KrigingTypeOK;
        S.KrigingVariance = cbVarianceGrid->isChecked();
        S.SearchTrimUpper = seTrimUpper->value();
        S.SearchTrimLower = seTrimLower->value();
        S.SearchBlockX = seBlockX->value();
        S.SearchBlockY = seBlockY->value();
        S.SearchBlockZ = seBlockZ->value();
        S.SearchMinData = seMinData->value();
        S.SearchMaxData = seMaxData->value();
        S.SearchMaxOctant = seMaxOctant->value();
        break;
    default: break;
    }
    S.UseRegionConstraints = FWork->UseRegionConstraints;
    S.SearchRadX = seRadX->value();
    S.SearchRadY = seRadY->value();
    S.SearchRadZ = seRadZ->value();
    S.SearchAngle1 = seAngle1->value();
    S.SearchAngle2 = seAngle2->value();
    S.SearchAngle3 = seAngle3->value();
    // The grid has the spacings the user entered (X and Y alike for a 2D
    // grid); its far edges move to the last nodes.
    frGeometry->ReadExtentAsEntered(S.GridExtent);
    S.GridNumNodesX = frGeometry->GetNodesX();
    S.GridNumNodesY = frGeometry->GetNodesY();
    S.GridNumNodesZ = frGeometry->GridGeometryType() == TGridGeometryType::ggt3D ? frGeometry->GetNodesZ() : FNodesZ2D;
    S.GridSpacingX = frGeometry->GetSpacingX();
    S.GridSpacingY = frGeometry->GetSpacingY();
    S.GridSpacingZ = frGeometry->GetSpacingZ();
    if (FMode == TekInterpolationMode::imSettings) {
        S.DestinationMode = TekInterpolationDest::idSettings;
        S.FileName.clear();
        S.ObjectName.clear();
        S.DatasetName.clear();
        S.GroupNodeName.clear();
    } else if (rbNew->isChecked()) {
        S.DestinationMode = TekInterpolationDest::idNew;
        S.FileName = eFileName->text();
        S.ObjectName = eObjectName->text();
        S.DatasetName = eDatasetName->text();
        S.GroupNodeName = cbGroup->currentText();
        S.ReplaceName = cbReplace->currentText();
    } else {
        // The file is looked up from the chosen surface, and the file field is not used. The name
        // is empty when the target or its source cannot be found.
        S.DestinationMode = TekInterpolationDest::idReplace;
        S.FileName = ReplaceFileName();
        S.ObjectName = eObjectName->text();
        S.DatasetName = eDatasetName->text();
        S.GroupNodeName.clear();
        S.ReplaceName = cbReplace->currentText();
    }
}

// ---- enabled state ----

void TfKalvoraInterpolationWizard::AlgorithmClick()
{
    // The frame switches first because EnableDisable may call PartialUpdatePossible, which reads
    // the grid geometry from it.
    frGeometry->SetGridGeometryType(ChosenIs2D() ? TGridGeometryType::ggt2D : TGridGeometryType::ggt3D);
    EnableDisable();
}

// The array decides for Next, Back and GoToPage, and the item flag makes the route list show the
// same. Changing one without the other would let the list offer a page that cannot be opened.
void TfKalvoraInterpolationWizard::SetPageEnabled(int APage, bool AEnabled)
{
    FPageEnabled[APage] = AEnabled;
    if (QListWidgetItem *item = lbRoute->item(APage)) {
        Qt::ItemFlags f = item->flags();
        item->setFlags(AEnabled ? (f | Qt::ItemIsEnabled) : (f & ~Qt::ItemIsEnabled));
    }
}

bool TfKalvoraInterpolationWizard::PageEnabled(int APage) const
{
    return APage >= 0 && APage < pgCount && FPageEnabled[APage];
}

// Derives the states from the current buttons, mode and points and not from the previous call, so
// it can be called after a change as often as needed. It checks no radio button itself, which
// keeps it from setting off the click handlers that call it.
void TfKalvoraInterpolationWizard::EnableDisable()
{
    const bool settingsOnly = FMode == TekInterpolationMode::imSettings;
    const bool object = FMode == TekInterpolationMode::imObject;
    const bool toolbox = FMode == TekInterpolationMode::imToolbox;
    const TekInterpolationType t = ChosenType();
    const bool kriging = ChosenIsKriging();
    const bool is2D = ChosenIs2D();
    // Kriging needs the geostatistics programs, which install its makers.
    KvCapabilities().SetProbe(kvcap::KrigingPrograms, &KrigingInterpolatorsAvailable);
    const bool krigingOn = KrigingInterpolatorsAvailable();
    rb2DKriging->setEnabled(krigingOn && !settingsOnly);
    KvBindCommand(rb2DKriging, {kvcap::KrigingPrograms});
    rb3DKriging->setEnabled(krigingOn && !settingsOnly);
    KvBindCommand(rb3DKriging, {kvcap::KrigingPrograms});
    for (QWidget *w : std::initializer_list<QWidget *>{rb3DIDW, rb3DNN, l3D})
        w->setEnabled(!settingsOnly);
    SetPageEnabled(pgSourceData, !settingsOnly);
    SetPageEnabled(pgDestination, !settingsOnly && !toolbox);

    seRadZ->setEnabled(!is2D);
    seBlockZ->setEnabled(!is2D);
    // Angle 1 counts for both kriging types, angles 2 and 3 for 3D kriging alone. The other
    // algorithms leave all three closed.
    seAngle1->setEnabled(kriging);
    seAngle2->setEnabled(kriging && !is2D);
    seAngle3->setEnabled(kriging && !is2D);
    gbTransform->setVisible(kriging);
    SetPageEnabled(pgVariogram, kriging);
    SetPageEnabled(pgRegion, t == TekInterpolationType::it2DIDW);
    gbSearchRadius->setTitle(is2D ? QStringLiteral("Search Ellipsis") : QStringLiteral("Search Ellipsoid"));
    gbSearchAngle->setTitle(is2D ? QStringLiteral("Search Ellipsis Angle") : QStringLiteral("Search Ellipsoid Angle"));
    bStop->setVisible(!kriging);

    seQuadrantCount->setEnabled(rbLimitQuadrant->isChecked());
    seMaxCount->setEnabled(rbLimitCount->isChecked());
    int chosenTransform = DataTransformNone;
    if (rbTransformLog10->isChecked())
        chosenTransform = DataTransformLog10;
    else if (rbTransformNScore->isChecked())
        chosenTransform = DataTransformNormalScore;
    bApplyTransform->setVisible(kriging);
    // Apply is open while the chosen transform differs from the one the points already have, so
    // the same transform cannot be applied twice in a row.
    bApplyTransform->setEnabled(chosenTransform != FWork->DataTransform());

    const bool hasPoints = FWork->Coords() && !FWork->Coords()->IsEmpty();
    bStatistics->setEnabled(hasPoints);
    bExport->setEnabled(hasPoints);

    const bool isNew = rbNew->isChecked();
    rbNew->setEnabled(object);
    rbReplace->setEnabled(object);
    for (QWidget *w :
         std::initializer_list<QWidget *>{eObjectName, eDatasetName, cbGroup, lObjectName, lDatasetName, lGroup})
        w->setEnabled(object && isNew);
    cbReplace->setEnabled(object && !isNew);
    // One file field cannot name the grids of several toolbox items, so in toolbox mode it is open
    // for a single item. For several items Finish derives the names itself.
    const bool fileOn = isNew && (object || (toolbox && FWork->SourceToolboxItems.size() == 1));
    for (QWidget *w : std::initializer_list<QWidget *>{eFileName, bFileName, lFileName, cbAutoName})
        w->setEnabled(fileOn);

    // The entries must match the settings handed in, so an edited search radius can close the
    // partial page. The radius fields are not connected to this method, so that happens at the
    // next call, such as the one in ShowPage.
    SetPageEnabled(pgPartial, PartialUpdatePossible());
    bFinish->setText(settingsOnly ? QStringLiteral("&OK") : QStringLiteral("&Finish"));
    const int tab = kriging ? 1 : (t == TekInterpolationType::it2DNN || t == TekInterpolationType::it3DNN ? 2 : 0);
    tcSettings->setCurrentIndex(tab);
    bBack->setEnabled(!FRunning && FPage > pgAlgorithm);
    bNext->setEnabled(!FRunning && FPage < pgFinish);
}

// ---- navigation ----

int TfKalvoraInterpolationWizard::CurrentPage() const
{
    return FPage;
}

// Changes the page without asking LeavePage. Next and GoToPage have done that before they come
// here, while Validate calls it directly to bring up the page that needs attention. FPage is set
// first because EnableDisable derives Back and Next from it. EnterPage runs before EnableDisable,
// so the states reflect what it has filled in.
void TfKalvoraInterpolationWizard::ShowPage(int APage)
{
    FPage = APage;
    pages->setCurrentIndex(APage);
    lTitle->setText(QString::fromLatin1(kPageTitles[APage]));
    lSubtitle->setText(QString::fromLatin1(kPageSubtitles[APage]));
    lbRoute->setCurrentRow(APage);
    const bool last = APage == pgFinish;
    bNext->setVisible(!last);
    EnterPage(APage);
    EnableDisable();
}

// Going back is not refused and runs no hook. Going forward can fail, and false means that the
// wizard has to stay on AFrom or show it.
bool TfKalvoraInterpolationWizard::LeavePage(int AFrom, int ATo)
{
    if (ATo <= AFrom)
        return true;
    switch (AFrom) {
    case pgAlgorithm:
        if (FMode != TekInterpolationMode::imSettings) {
            // Points are fetched again whenever the user moves forward from this page, as long as
            // the source can deliver them unasked; otherwise the user presses Get Data. Without a
            // source object, FWork is asked all the same.
            if (!FSource || FSource->InterpCanAutoGetCoords())
                GetData(false);
            RefillDestinationLists();
        }
        break;
    case pgRegion:
        // The box can stay checked after a switch to an algorithm without a region page, so the
        // type is tested too.
        if (cbUseRegions->isChecked() && FWork->RegionList().empty() && ChosenType() == TekInterpolationType::it2DIDW) {
            Inform(QStringLiteral("Please add at least one region in the regions order list."));
            bAddRegion->setFocus();
            return false;
        }
        break;
    case pgDestination: ForceExtension(); break;
    default: break;
    }
    return true;
}

void TfKalvoraInterpolationWizard::EnterPage(int APage)
{
    switch (APage) {
    case pgVariogram: DrawVariogram(); break;
    case pgRegion: FillRegions(); break;
    case pgDestination: DestinationTexts(); break;
    case pgFinish: EnterFinishPage(); break;
    default: break;
    }
}

// Disabled pages are stepped over. In settings mode with 2D inverse distance, pages 1 and 2 are
// closed, so Next goes from page 0 to page 3, the regions. The result is false when LeavePage
// refuses or no open page is left, and the current page then stays.
bool TfKalvoraInterpolationWizard::Next()
{
    int to = FPage + 1;
    while (to < pgCount && !PageEnabled(to))
        ++to;
    if (to >= pgCount)
        return false;
    if (!LeavePage(FPage, to))
        return false;
    ShowPage(to);
    return true;
}

// Needs no LeavePage call, since that accepts a move backwards. The loop stops at the algorithm
// page without testing it, so there is a page to land on. On the algorithm page itself the target
// is -1 and nothing happens.
void TfKalvoraInterpolationWizard::Back()
{
    int to = FPage - 1;
    while (to > pgAlgorithm && !PageEnabled(to))
        --to;
    if (to >= 0)
        ShowPage(to);
}

void TfKalvoraInterpolationWizard::GoToPage(int APage)
{
    // The click has already moved the highlight in the list, so a refused jump puts it back on the
    // current page.
    if (FRunning || APage == FPage || !PageEnabled(APage)) {
        lbRoute->setCurrentRow(FPage);
        return;
    }
    // Forward jumps pass the hooks of every page they leave behind.
    if (APage > FPage) {
        // Leaving the algorithm page fetches the points, and a jump to the end needs that as much
        // as a walk with Next. If a page on the way refuses, the wizard shows it: a jump from
        // Algorithm to Finish with region constraints on and no region in the list ends at Region.
        for (int p = FPage; p < APage; ++p)
            if (PageEnabled(p) && !LeavePage(p, APage)) {
                if (p != FPage)
                    ShowPage(p);
                lbRoute->setCurrentRow(FPage);
                return;
            }
    }
    ShowPage(APage);
}

// ---- source data ----

void TfKalvoraInterpolationWizard::GetData(bool AShowDialog)
{
    // Margin points collected for an earlier run go first, so they cannot end up next to newly
    // fetched ones. If the update then returns false, the page keeps its old statistics.
    if (FSource && FSource->InterpCoordsMargin())
        FSource->InterpCoordsMargin()->Clear();
    if (!FWork->UpdateCoords(AShowDialog, FPointDataInfo))
        return;
    for (const TekInterpolationType t : {TekInterpolationType::it2DKriging, TekInterpolationType::it3DKriging})
        if (KrigingInterpolatorsAvailable())
            if (TekKvInterpolator *k = FWork->Algorithm(t))
                k->ClearExperimentalLags();
    QStringList lines;
    FWork->GetStatistics(lines);
    mStatistics->setPlainText(lines.join(QLatin1Char('\n')));
    frGeometry->InitDataExtent(*FWork->CoordsExtent());
    if (FFitToData && FWork->Coords()) {
        // The flag is cleared before the fit is tried, so this happens at most once. A later Get
        // Data must not overwrite a grid or radius that the user has since changed.
        FFitToData = false;
        if (FWork->FitGridAndSearchToData(*FWork->Coords())) {
            // The previous value is put back instead of plain false, which keeps the method usable
            // while an outer caller is still filling controls.
            const bool was = FInitializing;
            FInitializing = true;
            seRadX->setValue(FWork->SearchRadX);
            seRadY->setValue(FWork->SearchRadY);
            seRadZ->setValue(FWork->SearchRadZ);
            FNodesZ2D = FWork->GridNumNodesZ;
            frGeometry->InitControlsSpacing(FWork->GridExtent, FWork->GridSpacingX, FWork->GridSpacingY,
                                            FWork->GridSpacingZ);
            FInitializing = was;
        }
    }
    ShowTransform();
    EnableDisable();
}

// The buttons are set from the transform FWork actually has. After ApplyTransformClick they
// therefore show the transform in force, even if it is not the one that was asked for.
void TfKalvoraInterpolationWizard::ShowTransform()
{
    const bool was = FInitializing;
    FInitializing = true;
    switch (FWork->DataTransform()) {
    case DataTransformLog10: rbTransformLog10->setChecked(true); break;
    case DataTransformNormalScore: rbTransformNScore->setChecked(true); break;
    default: rbTransformNone->setChecked(true); break;
    }
    FInitializing = was;
}

void TfKalvoraInterpolationWizard::ApplyTransformClick()
{
    if (rbTransformNone->isChecked())
        FWork->RemoveDataTransform();
    else if (rbTransformLog10->isChecked())
        FWork->ApplyDataTransform(DataTransformLog10);
    else
        FWork->ApplyDataTransform(DataTransformNormalScore);
    ShowTransform();
    EnableDisable();
}

void TfKalvoraInterpolationWizard::DrawVariogram()
{
    std::vector<QPointF> experimental, model;
    // Without kriging or without an interpolator both vectors stay empty, and the chart is cleared
    // instead of keeping the curves of the former algorithm.
    TekKvInterpolator *k = ChosenIsKriging() ? FWork->Algorithm(ChosenType()) : nullptr;
    if (k)
        k->VariogramCurves(experimental, model);
    QVector<double> ex, ey, mx, my;
    for (const QPointF &p : experimental)
        ex << p.x(), ey << p.y();
    for (const QPointF &p : model)
        mx << p.x(), my << p.y();
    chVariogram->graph(0)->setData(ex, ey);
    chVariogram->graph(1)->setData(mx, my);
    chVariogram->rescaleAxes();
    chVariogram->xAxis->setRangeLower(0);
    chVariogram->yAxis->setRangeLower(0);
    chVariogram->replot();
}

void TfKalvoraInterpolationWizard::EditVariogramClick()
{
    FWork->ShowVariogramEditor(ChosenType());
    DrawVariogram();
}

// ---- regions ----

void TfKalvoraInterpolationWizard::FillRegions()
{
    lbRegions->clear();
    std::vector<TekKvObject *> regions;
    // Regions are picked by exact class and have to be online. The id goes into UserRole, where
    // AddRegionClick finds it again, because a display name alone need not be unique.
    TekKalvoraManager::GetKvObjects(regions, [](TekKvObject *AObject) {
        return AObject->ClassName() == QLatin1String("TekKvFenceRegion") && AObject->Online();
    });
    for (TekKvObject *r : regions) {
        auto *item = new QListWidgetItem(r->DisplayName(), lbRegions);
        item->setData(Qt::UserRole, r->Uid());
    }
    if (lbRegions->count() > 0)
        lbRegions->setCurrentRow(0);
    if (FSettings) {
        FSettings->ResynchronizeRegionConstraint();
        // The page starts from the constraints of the settings handed in
        // (the points and the check box stay as they are).
        const bool use = cbUseRegions->isChecked();
        FWork->Assign(FSettings);
        FWork->UseRegionConstraints = use;
    }
    ShowConstraints(0);
}

// Row i shows RegionList()[i]. MoveConstraint and DeleteConstraintClick use the row as an index
// into that list, so nothing may be left out or sorted here, and the rows are rebuilt after a
// change. An ASelect outside the rows, such as -1 for an empty list, selects nothing.
void TfKalvoraInterpolationWizard::ShowConstraints(int ASelect)
{
    lbConstraints->clear();
    for (const auto &c : FWork->RegionList()) {
        QString line = c->RegionName;
        switch (c->RegionType) {
        case RegionTypeLimit: line += QStringLiteral(" (Within)"); break;
        case RegionTypeBlank: line += QStringLiteral(" (Blank)"); break;
        default: line += QStringLiteral(" (Value: ") + FloatToStrGeneral(c->RegionValue) + QLatin1Char(')');
        }
        lbConstraints->addItem(line);
    }
    if (ASelect >= 0 && ASelect < lbConstraints->count())
        lbConstraints->setCurrentRow(ASelect);
}

void TfKalvoraInterpolationWizard::AddRegionClick()
{
    QListWidgetItem *item = lbRegions->currentItem();
    if (!item)
        return;
    const QUuid id = item->data(Qt::UserRole).toUuid();
    int type = RegionTypeLimit;
    double value = -999;
    // The value field counts for the fixed type alone; limit and blank constraints are passed on
    // with -999.
    if (rbRegionBlank->isChecked())
        type = RegionTypeBlank;
    else if (rbRegionFixed->isChecked()) {
        type = RegionTypeFixed;
        value = seRegionValue->value();
    }
    FWork->AddRegionConstraint(id, item->text(), type, value);
    ShowConstraints(int(FWork->RegionList().size()) - 1);
}

// ADelta is -1 for up and 1 for down. Moving row 0 up gives j = -1, and moving the last row down
// gives j equal to the size; both are ignored. The position matters because the list is ordered by
// priority.
void TfKalvoraInterpolationWizard::MoveConstraint(int ADelta)
{
    auto &list = FWork->RegionList();
    const int i = lbConstraints->currentRow(), j = i + ADelta;
    if (i < 0 || j < 0 || j >= int(list.size()))
        return;
    std::swap(list[std::size_t(i)], list[std::size_t(j)]);
    ShowConstraints(j);
}

void TfKalvoraInterpolationWizard::DeleteConstraintClick()
{
    auto &list = FWork->RegionList();
    const int i = lbConstraints->currentRow();
    if (i < 0 || i >= int(list.size()))
        return;
    list.erase(list.begin() + i);
    // The selection stays at the same position or moves to the new last row. Deleting row 2 of
    // three leaves two, and min(2, 1) selects row 1. When the list becomes empty, min(0, -1) gives
    // -1 and nothing is selected.
    ShowConstraints(std::min(i, int(list.size()) - 1));
}

// ---- destination ----

void TfKalvoraInterpolationWizard::DestinationTexts()
{
    const bool is2D = ChosenIs2D();
    rbNew->setText(is2D ? QStringLiteral("New Surface Object") : QStringLiteral("New 3D Grid Object"));
    lFileName->setText(is2D ? QStringLiteral("Grid Filename(*.grd):") : QStringLiteral("3D Grid Filename (*.grd3):"));
    lObjectName->setText(is2D ? QStringLiteral("Surface Object Name:") : QStringLiteral("3D Grid Object Name:"));
    lDatasetName->setText(is2D ? QStringLiteral("Grid Dataset Name:") : QStringLiteral("3D Grid Dataset Name:"));
    rbReplace->setText(is2D ? QStringLiteral("Replace Existing Surface Object")
                            : QStringLiteral("Replace Existing 3D Grid Object"));
    EnableDisable();
}

// An empty name is answered before the lookup. The class is compared exactly, so a surface and a
// 3D grid with the same name are not taken for each other.
TekKvObject *TfKalvoraInterpolationWizard::SourceObjectNamed(bool A3D, const QString &AName) const
{
    if (AName.isEmpty())
        return nullptr;
    const QString cls = A3D ? QStringLiteral("TekKvGrid3D") : QStringLiteral("TekKvSurface");
    return TekKalvoraManager::GetKvObject(AName, [&cls](TekKvObject *AObject) { return AObject->ClassName() == cls; });
}

void TfKalvoraInterpolationWizard::RefillDestinationLists()
{
    if (FMode != TekInterpolationMode::imObject)
        return;
    const bool is2D = ChosenIs2D();
    const bool was = FInitializing;
    FInitializing = true;
    cbGroup->clear();
    static const QStringList excluded{QStringLiteral("Data"),    QStringLiteral("Layers"),   QStringLiteral("Points"),
                                      QStringLiteral("Regions"), QStringLiteral("Profiles"), QStringLiteral("Lights")};
    std::vector<TekKvObject *> groups;
    TekKalvoraManager::GetKvObjects(groups, [](TekKvObject *AObject) { return IsPlainGroup(AObject); });
    for (TekKvObject *g : groups) {
        const QString name = g->DisplayName();
        if (name.isEmpty() || excluded.contains(name) || cbGroup->findText(name) >= 0)
            continue;
        if (is2D && name == QLatin1String("3D Grids"))
            continue;
        if (!is2D && (name == QLatin1String("2D Grids") || name == QLatin1String("Surfaces")))
            continue;
        cbGroup->addItem(name);
    }
    const int preset = cbGroup->findText(is2D ? QStringLiteral("Surfaces") : QStringLiteral("3D Grids"));
    if (preset >= 0)
        cbGroup->setCurrentIndex(preset);
    // The box is editable, so a stored group is shown even if no such node exists in the scene. It
    // takes the place of the preset chosen above.
    if (is2D && !FWork->GroupNodeName.isEmpty())
        cbGroup->setEditText(FWork->GroupNodeName);

    cbReplace->clear();
    std::vector<TekKvObject *> targets;
    // A surface can be replaced when it is not being edited, its source is online and its file
    // reads as one of three Surfer grid formats. The format comes from the file's header, so
    // filling the list opens the files of the candidates.
    if (is2D)
        TekKalvoraManager::GetKvObjects(targets, [](TekKvObject *AObject) {
            return AObject->ClassName() == QLatin1String("TekKvSurface") && !AObject->Editing()
                   && IsSurferFormat(GridFileFormatOf(SurfaceGridFile(AObject, true)));
        });
    // 3D grid objects are not part of this version: the 3D list stays empty.
    for (TekKvObject *o : targets)
        if (cbReplace->findText(o->DisplayName()) < 0)
            cbReplace->addItem(o->DisplayName());
    const int replace = cbReplace->findText(FWork->ReplaceName);
    if (replace >= 0)
        cbReplace->setCurrentIndex(replace);
    // With nothing to replace, the choice moves to New; during validation it is left alone.
    if (cbReplace->count() == 0 && !FValidating)
        rbNew->setChecked(true);
    FInitializing = was;
    EnableDisable();
}

// A target that is offline still gives its file name, so Validate can ask about overwriting it.
// For a 3D algorithm the replace list has no entries, and the answer is empty.
QString TfKalvoraInterpolationWizard::ReplaceFileName() const
{
    TekKvObject *target = SourceObjectNamed(!ChosenIs2D(), cbReplace->currentText());
    return target ? SurfaceGridFile(target, false) : QString();
}

// Typing grids/top.grd gives the object name top and a dataset name made unique from it. While the
// object name equals FFilledObjectName, it counts as the wizard's own and follows the next
// keystroke. Once the user types Roof there, it stops, unless Auto Name is on. As long as the
// object name follows, the dataset name is emptied and built anew too, even if the user had typed
// one.
void TfKalvoraInterpolationWizard::FileEditChanged()
{
    if (FInitializing || FMode != TekInterpolationMode::imObject)
        return;
    const QString file = eFileName->text();
    // A name the wizard filled in itself follows the file as it is typed;
    // with "Auto Name" both names always follow it.
    const bool follow =
        cbAutoName->isChecked() || eObjectName->text().isEmpty() || eObjectName->text() == FFilledObjectName;
    if (follow && !file.isEmpty()) {
        FFilledObjectName = QFileInfo(file).completeBaseName();
        SetFilledText(eObjectName, FFilledObjectName);
        eDatasetName->clear();
    }
    if ((eDatasetName->text().isEmpty() || eDatasetName->text() == FFilledDatasetName)
        && !eObjectName->text().isEmpty())
        if (TekKalvoraDatasetManager *m = KalvoraDatasetManager()) {
            FFilledDatasetName = m->GetUniqueName(eObjectName->text());
            SetFilledText(eDatasetName, FFilledDatasetName);
        }
}

void TfKalvoraInterpolationWizard::FileButtonClick()
{
    const bool is2D = ChosenIs2D();
    TFileNameQuestion q;
    q.Save = true;
    q.Title = QStringLiteral("Save Grid");
    q.NameFilters << (is2D ? QStringLiteral("Surfer Grid File (*.grd)") : QStringLiteral("3D Grid File (*.grd3)"));
    q.DefaultSuffix = is2D ? QStringLiteral("grd") : QStringLiteral("grd3");
    q.ConfirmOverwrite = true;
    q.Owner = this;
    q.FileName = eFileName->text();
    if (!AskFileName(q))
        return;
    if (cbAutoName->isChecked()) {
        eObjectName->clear();
        eDatasetName->clear();
    }
    eFileName->setText(q.FileName);
    // setText emits nothing when the user picks the same file again. The names may have been
    // emptied just above, so the call is made explicitly to fill them.
    FileEditChanged();
}

// The part after the last dot is replaced: top, top.txt and top.v2 become top.grd for a 2D grid.
// The paths are compared in cleaned form, so ./top.grd is left as typed.
void TfKalvoraInterpolationWizard::ForceExtension()
{
    const QString file = eFileName->text();
    if (file.isEmpty())
        return;
    const QFileInfo fi(file);
    const QString ext = ChosenIs2D() ? QStringLiteral(".grd") : QStringLiteral(".grd3");
    const QString forced = QDir(fi.path()).filePath(fi.completeBaseName() + ext);
    if (QDir::cleanPath(forced) != QDir::cleanPath(file)) {
        const bool was = FInitializing;
        FInitializing = true;
        // QFileInfo reports the folder of a bare name as a dot, and joining the two would give
        // ./top.grd. A name typed without a folder therefore stays without one. FInitializing
        // keeps the object and dataset names from following this correction.
        eFileName->setText(
            fi.path() == QLatin1String(".") && !file.contains(QLatin1Char('/')) ? fi.completeBaseName() + ext : forced);
        FInitializing = was;
    }
}

// ---- partial runs and margins ----

TqmExtent TfKalvoraInterpolationWizard::PartialExtent() const
{
    TekKvDataset *d = FSource ? FSource->InterpDataset() : nullptr;
    if (!d)
        return TqmExtent(0, -1, 0, -1);
    // A point can affect nodes up to one search radius away, so the data extent is widened by the
    // radii and cut to the grid frame. Data from 0 to 100 in X with radius 20 gives -20 to 120,
    // and a frame from 0 to 110 leaves 0 to 110.
    const TqmExtent frame = frGeometry->CurrentExtent();
    return Intersect2D(Widen2D(d->GetExtent(), seRadX->value(), seRadY->value()), frame);
}

bool TfKalvoraInterpolationWizard::PartialUpdatePossible() const
{
    // A partial run updates part of an existing grid, so there must be a target file, and the rest
    // of that grid must already fit. The test near the end therefore asks that the entries equal
    // the settings handed in; if they differ, the page is closed and the run is a full one.
    if (FMode != TekInterpolationMode::imObject || !rbReplace->isChecked() || !ChosenIs2D() || !FSettings)
        return false;
    TekKvObject *target = SourceObjectNamed(false, cbReplace->currentText());
    // Fewer formats pass here than in the replace list: a gffSurferBin6 grid can be replaced but
    // not updated in part.
    const TGridFileFormat format = GridFileFormatOf(target ? SurfaceGridFile(target, false) : QString());
    if (format != TGridFileFormat::gffSurferASCII && format != TGridFileFormat::gffSurferBin7)
        return false;
    // The entries are read into a scratch object because EnableDisable makes this check again and
    // again. Reading them into FWork there would change the work copy just by refreshing the
    // buttons.
    TekKalvoraInterpolation probe(KalvoraGlobal() ? KalvoraGlobal()->TempDir() : QDir::tempPath());
    probe.Assign(FWork.get());
    ReadControls(probe);
    if (!probe.IdenticalTo(FSettings))
        return false;
    return ExtentValid(PartialExtent());
}

// Tells whether the grid reaches into an area where points outside the shown extent could matter.
// With radius 100 and points shown from 0 to 1000 in X, the margin is 200 a side, so safe is 200
// to 800 when the source holds far more data. A frame from 300 to 700 lies inside and needs
// nothing, while a frame from 0 to 1000 does not, and the answer is true.
bool TfKalvoraInterpolationWizard::MarginPointsNeeded() const
{
    if (FMode != TekInterpolationMode::imObject)
        return false;
    TekKvDataset *d = FSource ? FSource->InterpDataset() : nullptr;
    if (!d)
        return false; // no dataset: every point of the source is at hand
    const TqmExtent partial = PartialExtent();
    const double rx2 = 2 * seRadX->value(), ry2 = 2 * seRadY->value();
    const TqmExtent &shown = d->GetExtent();
    const TqmExtent &all = d->ExtentSource();
    TqmExtent safe(0, -1, 0, -1);
    if (ExtentValid(all)) {
        // When the source ends at 0 and 1000 as well, shrunk is 200 to 800 and both gaps are 200,
        // which is not above the margin, so safe opens up to 0 and 1000. There is no data beyond
        // those edges that could be missed.
        TqmExtent shrunk(shown.MinX() + rx2, shown.MaxX() - rx2, shown.MinY() + ry2, shown.MaxY() - ry2);
        safe = Intersect2D(shrunk, all);
        // Sides near the edge of the source's data reach out to that edge.
        if (shrunk.MinX() - all.MinX() <= rx2)
            safe.SetMinX(all.MinX());
        if (all.MaxX() - shrunk.MaxX() <= rx2)
            safe.SetMaxX(all.MaxX());
        if (shrunk.MinY() - all.MinY() <= ry2)
            safe.SetMinY(all.MinY());
        if (all.MaxY() - shrunk.MaxY() <= ry2)
            safe.SetMaxY(all.MaxY());
    }
    // Radii that are large against the shown extent can leave no safe area, and so does an invalid
    // source extent. The cautious answer is then that margin points are needed.
    if (!ExtentValid(safe))
        return true;
    return !(Same2D(partial, safe) || Inside2D(partial, safe));
}

// Must run after PartialUpdate has been set, because that decides the outer limit. A partial run
// covers nodes up to one radius beyond the shown data, and these search one radius further, so two
// radii are taken: shown data from 0 to 1000 with radius 100 gives -200 to 1200. A full run widens
// the whole frame instead. inner marks the extent whose points the source already shows.
void TfKalvoraInterpolationWizard::FetchMargin()
{
    if (!FSource || !FSource->InterpCanAddMargin())
        return;
    TekKvDataset *d = FSource->InterpDataset();
    if (!d)
        return;
    const double rx2 = 2 * seRadX->value(), ry2 = 2 * seRadY->value();
    const TqmExtent inner = d->GetExtent();
    const TqmExtent frame = frGeometry->CurrentExtent();
    const TqmExtent outer = FWork->PartialUpdate ? Widen2D(inner, rx2, ry2) : Widen2D(frame, rx2, ry2);
    FSource->InterpAddCoordsMargin(&outer, &inner, FWork->ValueMode(), FWork->ValueName());
    FWork->AddNewCoordsMargin(FSource->InterpCoordsMargin());
}

void TfKalvoraInterpolationWizard::EnterFinishPage()
{
    // FWork has to hold the entries before GetSummary is called, because the summary is made from
    // FWork and not from the controls.
    ReadControls(*FWork);
    FWork->PartialUpdate = PartialUpdatePossible() && rbPartial->isChecked();
    if (FWork->PartialUpdate)
        FWork->PartialExtent = PartialExtent();
    QStringList lines;
    FWork->GetSummary(lines);
    mSummary->setPlainText(lines.join(QLatin1Char('\n')));
}

// ---- validation ----

bool TfKalvoraInterpolationWizard::Validate()
{
    // The small struct clears the flag on the way out, whether that is one of the early returns or
    // an exception.
    FValidating = true;
    struct TDone
    {
        bool &F;
        ~TDone() { F = false; }
    } done{FValidating};
    // The checks follow the order of the pages and stop at the first failure, in most cases after
    // showing the page that needs attention. Answering a question with no counts as a failure too
    // and leaves the wizard open.
    const bool is2D = ChosenIs2D();
    const bool object = FMode == TekInterpolationMode::imObject;
    const bool toolbox = FMode == TekInterpolationMode::imToolbox;
    auto toDestination = [this](QWidget *AFocus) {
        ShowPage(pgDestination);
        if (AFocus)
            AFocus->setFocus();
    };
    // 1. The variogram model.
    if (ChosenIsKriging()) {
        TekKvInterpolator *k = FWork->Algorithm(ChosenType());
        QString reason;
        if (!k || !k->CanRunLocal(reason)) {
            ShowPage(pgVariogram);
            Inform(QStringLiteral("Variogram has not been modeled"));
            return false;
        }
    }
    // 2. The grid geometry.
    if (!frGeometry->Validate(false)) {
        ShowPage(pgGeometry);
        // The first call was silent. This one reports the problem, now that the page with the
        // fields is in view.
        frGeometry->Validate(true);
        return false;
    }
    // 3. A new destination.
    if ((object || toolbox) && rbNew->isChecked()) {
        const std::size_t items = FWork->SourceToolboxItems.size();
        if (object || items == 1) {
            // The extension is settled before the file is tested, so the name asked about is the
            // one that gets written.
            ForceExtension();
            const QString file = eFileName->text();
            if (file.isEmpty()) {
                toDestination(eFileName);
                Inform(QStringLiteral("Destination grid file name is missing!"));
                return false;
            }
            if (QFileInfo::exists(file) && !Confirm(QStringLiteral("Replace existing file: ") + file))
                return false;
            if (!QFileInfo(file).absoluteDir().exists()) {
                toDestination(eFileName);
                Inform(QStringLiteral("Invalid directory for destination grid file!"));
                return false;
            }
            // A second object with the same name is allowed after a question, unlike a dataset
            // name, which must not be in use.
            if (object)
                if (TekKvObject *existing = SourceObjectNamed(!is2D, eObjectName->text())) {
                    toDestination(eObjectName);
                    if (!Confirm((is2D ? QStringLiteral("A surface") : QStringLiteral("A 3D grid"))
                                 + QStringLiteral(" named \"") + existing->DisplayName()
                                 + QStringLiteral("\" already exist. Multiple objects with the same name is not "
                                                  "recommended!\rContinue anyway?")))
                        return false;
                }
        } else {
            // With several items, Finish writes each grid beside its item under the item's base
            // name. The same rule is used here to find the files that would be overwritten:
            // data/a.csv leads to data/a.grd. They are listed together, and two separate questions
            // must be answered with yes.
            QStringList existing;
            for (TekToolboxItem *item : FWork->SourceToolboxItems) {
                QString f = ToolboxItemFileName(item);
                if (f.isEmpty())
                    continue;
                const QFileInfo fi(f);
                f = QDir(fi.path()).filePath(fi.completeBaseName()
                                             + (is2D ? QStringLiteral(".grd") : QStringLiteral(".grd3")));
                if (QFileInfo::exists(f))
                    existing << f;
            }
            if (!existing.isEmpty()) {
                const QString list = existing.join(QLatin1Char('\r'));
                if (!Confirm(QStringLiteral("These files already exist and will be overwritten!\r\r") + list
                             + QStringLiteral("\rProceed and update Files?")))
                    return false;
                if (!Confirm(QStringLiteral("Absolutely sure you want to update these files?\r\r") + list))
                    return false;
            }
        }
        if (object) {
            if (eObjectName->text().isEmpty()) {
                toDestination(eObjectName);
                Inform(QStringLiteral("Object name is missing!"));
                return false;
            }
            if (eDatasetName->text().isEmpty()) {
                toDestination(eDatasetName);
                Inform(QStringLiteral("Dataset name is missing!"));
                return false;
            }
            if (TekKalvoraDatasetManager *m = KalvoraDatasetManager();
                m && m->DatasetNameExists(eDatasetName->text(), nullptr)) {
                toDestination(eDatasetName);
                Inform(QStringLiteral("Name: \"") + eDatasetName->text()
                       + QStringLiteral("\" is used by other dataset"));
                return false;
            }
        }
    }
    // 4. A replaced destination.
    if (object && rbReplace->isChecked()) {
        if (cbReplace->currentText().isEmpty()) {
            toDestination(cbReplace);
            Inform(QStringLiteral("Target object is missing!"));
            return false;
        }
        const QString file = ReplaceFileName();
        // A fast run has the replacement decided in its saved settings, so this question is
        // skipped. The other questions in this method are still asked in fast mode.
        if (!file.isEmpty() && QFileInfo::exists(file) && !FFastMode
            && !Confirm(QStringLiteral("Replace existing file: ") + file))
            return false;
    }
    // 5. Points outside what the source shows.
    if (object && MarginPointsNeeded()) {
        const QString tail = QStringLiteral("\rThe interpolation can only use the data that are currently visible!\r\r"
                                            "Interpolate anyway?");
        // A source that can add margin points leads to a question in two cases: when its object is
        // offline, and when its Z values are depths. For a source that cannot add them, the user
        // is told that the run is limited to the visible points.
        if (FSource && FSource->InterpCanAddMargin()) {
            if (FSourceObject && !FSourceObject->Online() && !Confirm(QStringLiteral("Source data is offline!") + tail))
                return false;
            auto *tabular = dynamic_cast<TekKvDatasetTabular *>(FSource->InterpDataset());
            if (tabular && tabular->ZIsDepth
                && !Confirm(QStringLiteral("Vertical point coordinates in source represent depth!\rThe interpolation "
                                           "can only use the points that are currently visible!\r\rInterpolate "
                                           "anyway?")))
                return false;
        } else if (!Confirm(QStringLiteral("Data outside the current dataset extent can not be included from source "
                                           "for this object type")
                            + tail))
            return false;
    }
    return true;
}

// ---- running ----

void TfKalvoraInterpolationWizard::LockNavigation(bool ALock)
{
    // Finish, GoToPage and reject test FRunning, so the lock also holds for calls that do not come
    // from a button. Next is not touched here, since it is hidden on the finish page, where a run
    // takes place.
    FRunning = ALock;
    bStop->setEnabled(ALock);
    lbRoute->setEnabled(!ALock);
    bBack->setEnabled(!ALock && FPage > pgAlgorithm);
    bFinish->setEnabled(!ALock);
    bCancel->setEnabled(!ALock);
}

void TfKalvoraInterpolationWizard::StopClick()
{
    bStop->setEnabled(false);
    LockNavigation(false);
    // Finish tests this flag before each toolbox item and again after the run, and then keeps the
    // dialog open.
    FWork->Stop = true;
}

void TfKalvoraInterpolationWizard::RunProgress(TekKalvoraInterpolation *ASender)
{
    // A bar registered with the global object is left to that object. It is moved here when
    // another bar or none is registered.
    TekKalvoraGlobal *g = KalvoraGlobal();
    if (!g || g->ProgressBar() != pbProgress)
        pbProgress->setValue(fProgress->Position());
    // The text of the run comes before that of fProgress, and an empty text leaves the last status
    // on the screen.
    const QString status = ASender && !ASender->StatusText.isEmpty() ? ASender->StatusText : fProgress->StatusText();
    if (!status.isEmpty())
        eStatus->setText(status);
}

void TfKalvoraInterpolationWizard::RunStopped(TekKvInterpolator *)
{
    bStop->setEnabled(false);
    LockNavigation(false);
    pbProgress->setValue(0);
    eStatus->clear();
}

void TfKalvoraInterpolationWizard::Finish()
{
    if (FRunning)
        return;
    // Settings mode validates nothing and runs nothing: the controls are read through
    // EnterFinishPage and handed to the caller.
    if (FMode == TekInterpolationMode::imSettings) {
        EnterFinishPage();
        FSettings->Assign(FWork.get());
        accept();
        return;
    }
    if (!Validate())
        return;
    if (FPage != pgFinish)
        ShowPage(pgFinish);
    TekKalvoraInterpolation &w = *FWork;
    w.OnInterpolationStop = [this](TekKvInterpolator *ASender) { RunStopped(ASender); };
    w.OnProgress = [this](TekKalvoraInterpolation *ASender) { RunProgress(ASender); };
    // A run stopped earlier in the same dialog leaves the flag set, which would end the toolbox
    // loop before its first item.
    w.Stop = false;
    // The destructor also runs when Execute throws, so the dialog does not stay locked.
    struct TUnlock
    {
        TfKalvoraInterpolationWizard &W;
        ~TUnlock()
        {
            if (W.FRunning)
                W.LockNavigation(false);
        }
    } unlock{*this};
    if (FMode == TekInterpolationMode::imObject) {
        eStatus->setText(QStringLiteral("Interpolating..."));
        // The order matters: ReadControls brings the radii and the grid into w, PartialUpdate
        // decides how far FetchMargin reaches, and the margin points must be in w before Execute.
        ReadControls(w);
        w.PartialUpdate = PartialUpdatePossible() && rbPartial->isChecked();
        if (w.PartialUpdate)
            w.PartialExtent = PartialExtent();
        if (MarginPointsNeeded())
            FetchMargin();
        LockNavigation(true);
        w.Execute();
    } else {
        const std::vector<TekToolboxItem *> items = w.SourceToolboxItems;
        const int count = int(items.size());
        for (int i = 0; i < count && !w.Stop; ++i) {
            const QString n = QString::number(i + 1);
            // The first item uses the points already fetched. For a later one, InitControls
            // refills the controls from w, which the ReadControls call of the previous round has
            // filled with the user's entries. They carry over in this way, while the file name
            // changes with the item.
            if (i > 0) {
                w.SourceToolboxItem = items[std::size_t(i)];
                InitControls();
                eStatus->setText(QStringLiteral("Getting data..."));
                w.UpdateCoords(false, FPointDataInfo);
                DestinationTexts();
                EnterFinishPage();
            }
            ReadControls(w);
            // A single item keeps the name from the file field, which the user may have edited.
            // With several items the name comes from the item, so data/a.csv is written to
            // data/a.grd.
            if (i > 0 || count > 1) {
                // Each item writes the file named after it.
                const QString f = ToolboxItemFileName(items[std::size_t(i)]);
                if (!f.isEmpty()) {
                    const QFileInfo fi(f);
                    w.FileName = QDir(fi.path()).filePath(
                        fi.completeBaseName() + (ChosenIs2D() ? QStringLiteral(".grd") : QStringLiteral(".grd3")));
                }
            }
            LockNavigation(true);
            eStatus->setText(QStringLiteral("Interpolating ") + n + QStringLiteral(" of ") + QString::number(count));
            w.Execute();
        }
    }
    // The settings go back to the caller in both cases, so a stopped run does not lose what was
    // entered. The dialog closes with accept when the run was not stopped.
    if (w.Stop) {
        // A stopped run keeps the wizard open with the navigation unlocked.
        FSettings->Assign(&w);
        return;
    }
    FSettings->Assign(&w);
    accept();
}

// Does what a user would do by hand: leaving the algorithm page fetches the points and fills the
// destination lists, and Validate then checks the result. If a step refuses, the dialog stays open
// as a normal wizard. In modes other than imObject nothing is run from here.
void TfKalvoraInterpolationWizard::FastFinish()
{
    FFastTimer->stop();
    if (FMode != TekInterpolationMode::imObject)
        return;
    if (!LeavePage(pgAlgorithm, pgSourceData))
        return;
    if (!Validate())
        return;
    ShowPage(pgFinish);
    Finish();
}

// Cancel and the Esc key both end here. During a run the call is ignored, because the run still
// uses FWork, which goes away with the dialog.
void TfKalvoraInterpolationWizard::reject()
{
    if (FRunning)
        return;
    QDialog::reject();
}

// ---- installation ----

void InstallInterpolationWizard()
{
    // The wizard lives on the stack for the length of exec, so the reference to ASettings has to
    // hold just that long. SetSettings must come before exec, since the first show event reads
    // FWork. The return value is the dialog result, which is accepted once Finish has gone
    // through.
    SetInterpolationWizard([](TekKalvoraInterpolation &ASettings, bool AFinishIfPossible) {
        TfKalvoraInterpolationWizard wizard;
        wizard.SetSettings(ASettings, AFinishIfPossible);
        return wizard.exec();
    });
}
