/*
 * Fills a tabbed dialog from one 3D grid object, gathers the user's changes in the controls and
 * writes them back on Apply. SetKvGrid3D loads the controls; Apply runs Validate, ReadControls and
 * then the grid's own update. FInitializing marks code that sets controls, so that guarded
 * handlers do not take it for user input. FMustUpdateCubes collects, over several edits, whether
 * the next update has to include the node cubes. Some actions bypass Apply and change the grid at
 * once, such as adding an isosurface or choosing a limit symbol. The form does not own the grid
 * object.
 */
#include "kvGrid3DEditor.h"
#include "qmHelp.h"

#include "kvCapabilities.h"
#include "kvDatasetFrames.h"
#include "kvDatasetGrid3D.h"
#include "kvDatasetManager.h"
#include "kvEditor.h"
#include "kvFenceProfile.h"
#include "kvFenceRegion.h"
#include "kvFormatSettings.h"
#include "kvGrid3D.h"
#include "kvGrid3DEditorFrames.h"
#include "kvInterpolation.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvLog.h"
#include "kvMaterialEditor.h"
#include "kvMessages.h"
#include "kvObjectEditors.h"
#include "kvSource.h"
#include "kvSurface.h"
#include "kvUserQuestion.h"
#include "qmColorBar.h"
#include "qmColorScaleEditor.h"
#include "qmGrid.h"
#include "qmRegistry.h"
#include "qmSymbols.h"
#include "qmSymbolsEditor.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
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
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const QString kGrid3DGeneralKey = QStringLiteral("\\GeneralSettings");
// Serves as "no bound" for the spin boxes, and the slider conversions test for it. A range from
// -max to max has no usable width, since the difference overflows to infinity.
constexpr double kGrid3DHuge = std::numeric_limits<double>::max();

QDoubleSpinBox *Grid3DSpin(QWidget *AParent, double AMin, double AMax, double AStep, int ADecimals)
{
    auto *s = new QDoubleSpinBox(AParent);
    s->setRange(AMin, AMax);
    s->setSingleStep(AStep);
    s->setDecimals(ADecimals);
    return s;
}

// Null when there is no dataset manager, or when what it returns for the name is not a 3D grid
// dataset. Callers have to test the result.
TekKvDatasetGrid3D *Grid3DFormDataset(const QString &AName)
{
    TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
    return dm ? dynamic_cast<TekKvDatasetGrid3D *>(dm->GetDataset(AName)) : nullptr;
}

// This and the next function are the filters for filling the limit lists: the surface lists offer
// surfaces, and the region list offers fence regions.
bool Grid3DIsSurface(TekKvObject *AObject)
{
    return dynamic_cast<TekKvSurface *>(AObject) != nullptr;
}

bool Grid3DIsRegion(TekKvObject *AObject)
{
    return dynamic_cast<TekKvFenceRegion *>(AObject) != nullptr;
}

// Does nothing when the global object or its manager is missing, so callers need no test of their
// own.
void Grid3DChanged(TekKvObject *AObject)
{
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvoraManager *m = g->KalvoraManager())
            m->ObjectChanged(AObject);
}

void Grid3DRefreshTree()
{
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvoraManager *m = g->KalvoraManager())
            m->RefreshTree();
}

// Enables a field of a form layout together with its label.
void Grid3DFieldEnabled(QWidget *AField, bool AEnabled)
{
    AField->setEnabled(AEnabled);
    // The label is looked up in the parent's form layout. A field in another kind of layout, or
    // one that fills a row without a label, is just switched by itself.
    if (auto *form = AField->parentWidget() ? qobject_cast<QFormLayout *>(AField->parentWidget()->layout()) : nullptr)
        if (QWidget *label = form->labelForField(AField))
            label->setEnabled(AEnabled);
}

} // namespace

// ---------------------------------------------------------------- construction

TfKvGrid3DEditor::TfKvGrid3DEditor(QWidget *AOwner) : QDialog(AOwner)
{
    SetHelpContext(this, 20031);
    setObjectName(QStringLiteral("fKvGrid3DEditor"));
    setWindowTitle(QStringLiteral("3D Grid"));
    // Closing deletes the form, so the destructor is the place where its settings are saved and
    // the grid is told. A pointer to the form must not be used after it has closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::Window);
    auto *layout = new QVBoxLayout(this);
    pcMain = new QTabWidget(this);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    auto page = [this](QWidget *&APage, const char *AName, const QString &ACaption) {
        APage = new QWidget(pcMain);
        APage->setObjectName(QString::fromLatin1(AName));
        pcMain->addTab(APage, ACaption);
    };
    page(tsGeneral, "tsGeneral", QStringLiteral("General"));
    page(tsData, "tsData", QStringLiteral("Data"));
    page(tsNodes, "tsNodes", QStringLiteral("Nodes"));
    page(tsSlices, "tsSlices", QStringLiteral("Slices"));
    page(tsIsoSurfaces, "tsIsoSurfaces", QStringLiteral("IsoSurfaces"));
    page(tsLimits, "tsLimits", QStringLiteral("Limits"));
    page(tsMaterial, "tsMaterial", QStringLiteral("Material"));
    page(tsStatistics, "tsStatistics", QStringLiteral("Statistics"));
    page(tsProfile, "tsProfile", QStringLiteral("Profile"));
    page(tsInterpolation, "tsInterpolation", QStringLiteral("Interpolation"));
    layout->addWidget(pcMain, 1);
    // The Build methods use the tab pages as parent widgets, so they have to follow the page
    // calls. They create the controls that InitControls, EnableDisable and ReadControls later use
    // without a null test.
    BuildGeneral();
    BuildData();
    BuildNodes();
    BuildSlices();
    BuildIsoSurfaces();
    BuildLimits();
    BuildMaterial();
    BuildStatistics();
    BuildProfile();
    BuildInterpolation();
    auto *buttons = new QHBoxLayout;
    bRefresh = new QPushButton(QStringLiteral("Refresh Data..."), this);
    bApply = new QPushButton(QStringLiteral("Apply"), this);
    bClose = new QPushButton(QStringLiteral("Close"), this);
    bOK = new QPushButton(QStringLiteral("OK"), this);
    bOK->setDefault(true);
    buttons->addWidget(bRefresh);
    buttons->addStretch();
    buttons->addWidget(bApply);
    buttons->addWidget(bClose);
    buttons->addWidget(bOK);
    layout->addLayout(buttons);
    connect(bApply, &QPushButton::clicked, this, [this] { Apply(); });
    // A failed check keeps the form open, so nothing typed is lost.
    connect(bOK, &QPushButton::clicked, this, [this] {
        if (Apply())
            close();
    });
    connect(bClose, &QPushButton::clicked, this, &QWidget::close);
    connect(bRefresh, &QPushButton::clicked, this, [this] { RefreshData(); });
    // Connected after the tabs were added, so that adding them does not run the handler. The
    // statistics are worked out when their tab is opened; changes applied while it stays open show
    // at the next opening.
    connect(pcMain, &QTabWidget::currentChanged, this, [this] {
        EnableDisable();
        if (pcMain->currentWidget() == tsStatistics)
            UpdateStatistics();
    });
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(this);
    // An edit session can start or end outside this form. The message makes EnableDisable read the
    // grid's Editing state again, which locks or frees the controls concerned.
    RegisterMessageWindow(this, [this](unsigned AMsg, quintptr, qintptr) {
        if (AMsg == KvMsgEditSessionStarted || AMsg == KvMsgEditSessionEnded)
            EnableDisable();
    });
    // Comes after the registry read, so that the form opens on the General page whatever was
    // restored.
    pcMain->setCurrentWidget(tsGeneral);
}

TfKvGrid3DEditor::~TfKvGrid3DEditor()
{
    // An exception that leaves a destructor ends the program, so it is caught and logged here. The
    // message window is removed first, because its handler captures this form.
    try {
        UnregisterMessageWindow(this);
        if (TqmRegistry *reg = ProgramRegistry())
            reg->SetValue(this);
        // The grid is used here for the last time through a plain pointer. It must therefore
        // outlive the form, or be detached before with SetKvGrid3D(nullptr).
        if (FKvGrid3D)
            FKvGrid3D->OnBeforeEditorClose(this);
    } catch (...) {
        LogCaught(QStringLiteral("TfKvGrid3DEditor"), QStringLiteral("Destroy"));
    }
}

void TfKvGrid3DEditor::BuildGeneral()
{
    auto *f = new QFormLayout(tsGeneral);
    leName = new QLineEdit(tsGeneral);
    f->addRow(QStringLiteral("Name:"), leName);
    cbVisible = new QCheckBox(QStringLiteral("Visible"), tsGeneral);
    cbBoundingBox = new QCheckBox(QStringLiteral("Bounding Box"), tsGeneral);
    f->addRow(cbVisible);
    f->addRow(cbBoundingBox);
    mRemark = new QPlainTextEdit(tsGeneral);
    connect(mRemark, &QPlainTextEdit::textChanged, this, [this] {
        // Setting the shortened text enters this handler again. The test then fails at 255
        // characters, so the recursion ends after one step. Pasting 300 characters leaves the
        // first 255.
        if (mRemark->toPlainText().size() > 255) {
            QString t = mRemark->toPlainText().left(255);
            mRemark->setPlainText(t);
        }
    });
    f->addRow(QStringLiteral("Remark:"), mRemark);
    cbEditorBlocked = new QCheckBox(QStringLiteral("Not Editable"), tsGeneral);
    cbEditorBlocked->setToolTip(QStringLiteral("Block editing this object"));
    f->addRow(cbEditorBlocked);
    auto *q = new QHBoxLayout;
    tbQualityPerformance = new QSlider(Qt::Horizontal, tsGeneral);
    tbQualityPerformance->setRange(0, 2);
    q->addWidget(new QLabel(QStringLiteral("High Quality"), tsGeneral));
    q->addWidget(tbQualityPerformance, 1);
    q->addWidget(new QLabel(QStringLiteral("High Performance"), tsGeneral));
    f->addRow(q);
    connect(tbQualityPerformance, &QSlider::valueChanged, this, [this](int APosition) {
        // InitControls sets the stored position too, and that must not choose a geometry and a
        // visibility as a move by the user does.
        if (!FInitializing)
            QualityChanged(APosition);
    });
}

void TfKvGrid3DEditor::BuildData()
{
    auto *v = new QVBoxLayout(tsData);
    auto *g = new QGroupBox(QStringLiteral("3D Grid Dataset"), tsData);
    auto *gv = new QVBoxLayout(g);
    frDatasetGrid = new TfrKalvoraDataset(g);
    gv->addWidget(frDatasetGrid);
    v->addWidget(g);
    v->addWidget(new QLabel(QStringLiteral("Grid Info:"), tsData));
    mGridInfo = new QPlainTextEdit(tsData);
    mGridInfo->setReadOnly(true);
    v->addWidget(mGridInfo, 1);
    bExportGrid = new QPushButton(QStringLiteral("Export To File..."), tsData);
    bExportGrid->setToolTip(QStringLiteral("Export grid snapshot"));
    v->addWidget(bExportGrid, 0, Qt::AlignLeft);
    // A change signalled while InitControls fills the frame must not count as a new dataset, since
    // DatasetChanged resets the value limits to the full range.
    connect(frDatasetGrid, &TfrKalvoraDataset::OnChange, this, [this] {
        if (!FInitializing)
            DatasetChanged();
    });
    connect(bExportGrid, &QPushButton::clicked, this, [this] { ExportGrid(); });
}

void TfKvGrid3DEditor::BuildNodes()
{
    auto *v = new QVBoxLayout(tsNodes);
    auto *gp = new QGroupBox(QStringLiteral("Node Points"), tsNodes);
    auto *fp = new QFormLayout(gp);
    cbNodePointsVisible = new QCheckBox(QStringLiteral("Visible"), gp);
    fp->addRow(cbNodePointsVisible);
    seNodePointsSize = new QSpinBox(gp);
    seNodePointsSize->setRange(1, 100);
    seNodePointsSize->setValue(5);
    lNodePointsSize = new QLabel(QStringLiteral("Size:"), gp);
    fp->addRow(lNodePointsSize, seNodePointsSize);
    v->addWidget(gp);
    auto *gc = new QGroupBox(QStringLiteral("Node Cubes"), tsNodes);
    auto *vc = new QVBoxLayout(gc);
    cbNodeCubesVisible = new QCheckBox(QStringLiteral("Visible"), gc);
    vc->addWidget(cbNodeCubesVisible);
    auto *fd = new QFormLayout;
    seNodeCubesVisibleDist = Grid3DSpin(gc, 0, 1e9, 100, 1);
    lNodeCubesVisibleDist = new QLabel(QStringLiteral("Visible Distance:"), gc);
    fd->addRow(lNodeCubesVisibleDist, seNodeCubesVisibleDist);
    vc->addLayout(fd);
    gbCubeSize = new QGroupBox(QStringLiteral("Size"), gc);
    auto *fs = new QFormLayout(gbCubeSize);
    seNodeCubesWidth = Grid3DSpin(gbCubeSize, 0, 1e9, 0.1, 3);
    seNodeCubesHeight = Grid3DSpin(gbCubeSize, 0, 1e9, 0.1, 3);
    seNodeCubesDepth = Grid3DSpin(gbCubeSize, 0, 1e9, 0.1, 3);
    fs->addRow(QStringLiteral("Width (X):"), seNodeCubesWidth);
    fs->addRow(QStringLiteral("Height (Y):"), seNodeCubesHeight);
    fs->addRow(QStringLiteral("Depth (Z):"), seNodeCubesDepth);
    bGridSpacing = new QPushButton(QStringLiteral("Set To Node Spacing"), gbCubeSize);
    fs->addRow(bGridSpacing);
    vc->addWidget(gbCubeSize);
    gbGeometry = new QGroupBox(QStringLiteral("Geometry"), gc);
    auto *vg = new QVBoxLayout(gbGeometry);
    rbGeometryCubes = new QRadioButton(QStringLiteral("Single Cubes. Mouse Clickable (slow)"), gbGeometry);
    rbGeometryMesh = new QRadioButton(QStringLiteral("Mesh. Not Mouse Clickable (fast)"), gbGeometry);
    vg->addWidget(rbGeometryCubes);
    vg->addWidget(rbGeometryMesh);
    vc->addWidget(gbGeometry);
    gbVisibilityMode = new QGroupBox(QStringLiteral("Visibility Mode"), gc);
    auto *vm = new QVBoxLayout(gbVisibilityMode);
    rbVisibilityAll = new QRadioButton(QStringLiteral("All (slowest)"), gbVisibilityMode);
    rbVisibilityNotHidden = new QRadioButton(QStringLiteral("Not Hidden, full cubes"), gbVisibilityMode);
    rbVisibilityShell = new QRadioButton(QStringLiteral("Not Hidden, shell (fastest)"), gbVisibilityMode);
    vm->addWidget(rbVisibilityAll);
    vm->addWidget(rbVisibilityNotHidden);
    vm->addWidget(rbVisibilityShell);
    vc->addWidget(gbVisibilityMode);
    v->addWidget(gc);
    v->addStretch();
    // Shared by the cube controls. A change is just noted here, and the cubes themselves follow at
    // the next Apply.
    auto cubes = [this] {
        if (FInitializing)
            return;
        FMustUpdateCubes = true;
        EnableDisable();
    };
    connect(cbNodePointsVisible, &QCheckBox::toggled, this, [this] { EnableDisable(); });
    connect(cbNodeCubesVisible, &QCheckBox::toggled, this, cubes);
    for (QDoubleSpinBox *s : {seNodeCubesWidth, seNodeCubesHeight, seNodeCubesDepth})
        connect(s, &QDoubleSpinBox::valueChanged, this, cubes);
    // Switching between the two buttons makes both of them emit toggled. Testing AOn runs
    // GeometryChanged once per switch, so its warning cannot appear twice.
    connect(rbGeometryCubes, &QRadioButton::toggled, this, [this](bool AOn) {
        if (AOn)
            GeometryChanged();
    });
    connect(rbGeometryMesh, &QRadioButton::toggled, this, [this](bool AOn) {
        if (AOn)
            GeometryChanged();
    });
    // The inner handler holds its own copy of cubes, because the local variable is gone by the
    // time a signal arrives.
    for (QRadioButton *r : {rbVisibilityAll, rbVisibilityNotHidden, rbVisibilityShell})
        connect(r, &QRadioButton::toggled, this, [cubes](bool AOn) {
            if (AOn)
                cubes();
        });
    connect(bGridSpacing, &QPushButton::clicked, this, [this] {
        if (!FKvGrid3D)
            return;
        // Fills the fields and leaves the grid's cube sizes alone until Apply. Spacings of 25, 25
        // and 2 put these numbers into Width, Height and Depth, and a field that changes runs the
        // cubes handler above.
        const TGrid &g = *FKvGrid3D->Grid();
        seNodeCubesWidth->setValue(g.NodeSpacingX());
        seNodeCubesHeight->setValue(g.NodeSpacingY());
        seNodeCubesDepth->setValue(g.NodeSpacingZ());
    });
}

void TfKvGrid3DEditor::BuildSlices()
{
    auto *v = new QVBoxLayout(tsSlices);
    pcSlices = new QTabWidget(tsSlices);
    frSlicesXY = new TfrGrid3DSlicesFrame(pcSlices);
    frSlicesZX = new TfrGrid3DSlicesFrame(pcSlices);
    frSlicesZY = new TfrGrid3DSlicesFrame(pcSlices);
    frSlicesXY->setObjectName(QStringLiteral("frSlicesXY"));
    frSlicesZX->setObjectName(QStringLiteral("frSlicesZX"));
    frSlicesZY->setObjectName(QStringLiteral("frSlicesZY"));
    pcSlices->addTab(frSlicesXY, QStringLiteral("Horizontal XY"));
    pcSlices->addTab(frSlicesZX, QStringLiteral("Vertical ZX"));
    pcSlices->addTab(frSlicesZY, QStringLiteral("Vertical ZY"));
    v->addWidget(pcSlices);
}

void TfKvGrid3DEditor::BuildIsoSurfaces()
{
    auto *v = new QVBoxLayout(tsIsoSurfaces);
    auto *scroll = new QScrollArea(tsIsoSurfaces);
    scroll->setWidgetResizable(true);
    auto *inner = new QWidget(scroll);
    IsoRows = new QVBoxLayout(inner);
    // This stretch stays the last item of the layout and pushes the rows to the top.
    // InitIsoSurfacesForm counts on it: it inserts rows before the last item and leaves one item
    // when it clears.
    IsoRows->addStretch();
    scroll->setWidget(inner);
    v->addWidget(scroll, 1);
    bAddIsoSurface = new QPushButton(QStringLiteral("Add"), tsIsoSurfaces);
    bAddIsoSurface->setToolTip(QStringLiteral("Add slice"));
    v->addWidget(bAddIsoSurface, 0, Qt::AlignRight);
    connect(bAddIsoSurface, &QPushButton::clicked, this, [this] {
        if (!FKvGrid3D)
            return;
        // Changes the grid at once, without Apply. The rows are then rebuilt from the grid's list,
        // which gives the new isosurface its row.
        FKvGrid3D->AddNewIsoSurface();
        InitIsoSurfacesForm();
    });
}

void TfKvGrid3DEditor::BuildLimits()
{
    auto *v = new QVBoxLayout(tsLimits);
    pcLimits = new QTabWidget(tsLimits);
    v->addWidget(pcLimits);
    // Values
    auto *pv = new QWidget(pcLimits);
    pcLimits->addTab(pv, QStringLiteral("Values"));
    auto *gv = new QGroupBox(QStringLiteral("Value Interval (Hides Voxels outside Interval)"), pv);
    auto *lv = new QVBoxLayout(pv);
    lv->addWidget(gv);
    lv->addStretch();
    auto *g = new QGridLayout(gv);
    chkValuesLimit = new QCheckBox(QStringLiteral("Active"), gv);
    g->addWidget(chkValuesLimit, 0, 0, 1, 3);
    lNodesMin = new QLabel(QStringLiteral("Min:"), gv);
    lNodesMax = new QLabel(QStringLiteral("Max:"), gv);
    tbNodesMin = new QSlider(Qt::Horizontal, gv);
    tbNodesMax = new QSlider(Qt::Horizontal, gv);
    seNodesMin = Grid3DSpin(gv, -kGrid3DHuge, kGrid3DHuge, 1, 10);
    seNodesMax = Grid3DSpin(gv, -kGrid3DHuge, kGrid3DHuge, 1, 10);
    g->addWidget(lNodesMin, 1, 0);
    g->addWidget(tbNodesMin, 1, 1);
    g->addWidget(seNodesMin, 1, 2);
    g->addWidget(lNodesMax, 2, 0);
    g->addWidget(tbNodesMax, 2, 1);
    g->addWidget(seNodesMax, 2, 2);
    lSymbol = new QLabel(QStringLiteral("Symbol:"), gv);
    cboSymbol = new TqmSymbolsCombo(gv);
    g->addWidget(lSymbol, 3, 0);
    g->addWidget(cboSymbol, 3, 1, 1, 2);
    connect(chkValuesLimit, &QCheckBox::toggled, this, [this] {
        if (FInitializing)
            return;
        FMustUpdateCubes = true;
        EnableDisable();
    });
    connect(tbNodesMin, &QSlider::valueChanged, this, [this](int APosition) { MinSliderMoved(APosition); });
    connect(tbNodesMax, &QSlider::valueChanged, this, [this](int APosition) { MaxSliderMoved(APosition); });
    // editingFinished is used instead of valueChanged because a half-typed number must not move
    // the slider or be pulled to the other limit. Typing 120 passes through 1 and 12.
    connect(seNodesMin, &QDoubleSpinBox::editingFinished, this, [this] { MinFieldDone(); });
    connect(seNodesMax, &QDoubleSpinBox::editingFinished, this, [this] { MaxFieldDone(); });
    // activated is emitted for a choice by the user and not for setCurrentIndex, so
    // SyncSymbolToSliders can set the combo without running SymbolChosen.
    connect(cboSymbol, &QComboBox::activated, this, [this] { SymbolChosen(); });

    // Surfaces
    auto *ps = new QWidget(pcLimits);
    pcLimits->addTab(ps, QStringLiteral("Surfaces"));
    auto *ls = new QVBoxLayout(ps);
    auto *gu = new QGroupBox(QStringLiteral("Upper Surface (Hides Voxels above this Surface)"), ps);
    auto *fu = new QFormLayout(gu);
    cbUpperSurface = new QCheckBox(QStringLiteral("Active"), gu);
    fu->addRow(cbUpperSurface);
    cboUpperSurface = new QComboBox(gu);
    fu->addRow(QStringLiteral("Surface Name:"), cboUpperSurface);
    // The lower bound keeps a step entered here above zero; with a step of zero the arrows of the
    // offset field would do nothing.
    seSurfaceStepInterval = Grid3DSpin(gu, 1e-05, kGrid3DHuge, 1, 6);
    seSurfaceStepInterval->setValue(1);
    fu->addRow(QStringLiteral("Depth Step Interval"), seSurfaceStepInterval);
    seOffsetUpperSurface = Grid3DSpin(gu, -kGrid3DHuge, kGrid3DHuge, 1, 6);
    fu->addRow(QStringLiteral("Offset in Depth"), seOffsetUpperSurface);
    chkSurfaceAutoUpdate = new QCheckBox(QStringLiteral("Auto. Update"), gu);
    fu->addRow(chkSurfaceAutoUpdate);
    ls->addWidget(gu);
    auto *gl = new QGroupBox(QStringLiteral("Lower Surface (Hides Voxels below this Surface)"), ps);
    auto *fl = new QFormLayout(gl);
    cbLowerSurface = new QCheckBox(QStringLiteral("Active"), gl);
    fl->addRow(cbLowerSurface);
    cboLowerSurface = new QComboBox(gl);
    fl->addRow(QStringLiteral("Surface Name:"), cboLowerSurface);
    ls->addWidget(gl);
    ls->addStretch();
    // The lower surface and the region wait for Apply with this handler. The upper surface and the
    // profile use the AutoApply methods instead, which can apply the form at once.
    auto cubes = [this] {
        if (FInitializing)
            return;
        FMustUpdateCubes = true;
        EnableDisable();
    };
    connect(cbLowerSurface, &QCheckBox::toggled, this, cubes);
    connect(cboLowerSurface, &QComboBox::currentIndexChanged, this, cubes);
    connect(cbUpperSurface, &QCheckBox::toggled, this, [this] { AutoApplySurface(); });
    connect(cboUpperSurface, &QComboBox::currentIndexChanged, this, [this] { AutoApplySurface(); });
    connect(seOffsetUpperSurface, &QDoubleSpinBox::valueChanged, this, [this] { AutoApplySurface(); });
    connect(chkSurfaceAutoUpdate, &QCheckBox::toggled, this, [this] { AutoApplySurface(); });
    // The step is the amount one arrow click adds to the offset. With a step of 5 and "Auto.
    // Update" on, one click moves the offset by 5 and applies the form.
    connect(seSurfaceStepInterval, &QDoubleSpinBox::valueChanged, this,
            [this](double AValue) { seOffsetUpperSurface->setSingleStep(AValue); });

    // Region
    auto *pr = new QWidget(pcLimits);
    pcLimits->addTab(pr, QStringLiteral("Region"));
    auto *lr = new QVBoxLayout(pr);
    auto *gr = new QGroupBox(QStringLiteral("Region (Hides Voxels outside the Region)"), pr);
    auto *fr = new QFormLayout(gr);
    chkRegionLimit = new QCheckBox(QStringLiteral("Active"), gr);
    fr->addRow(chkRegionLimit);
    cbRegionLimit = new QComboBox(gr);
    fr->addRow(QStringLiteral("Region Name:"), cbRegionLimit);
    lr->addWidget(gr);
    lr->addStretch();
    connect(chkRegionLimit, &QCheckBox::toggled, this, cubes);
    connect(cbRegionLimit, &QComboBox::currentIndexChanged, this, cubes);

    // Profile
    auto *pp = new QWidget(pcLimits);
    pcLimits->addTab(pp, QStringLiteral("Profile"));
    auto *lp = new QVBoxLayout(pp);
    auto *gp = new QGroupBox(QStringLiteral("Profile (Hides Voxels on one Side of the Profile)"), pp);
    auto *fp = new QFormLayout(gp);
    chkProfileLimit = new QCheckBox(QStringLiteral("Active"), gp);
    fp->addRow(chkProfileLimit);
    cbProfieLimit = new QComboBox(gp);
    fp->addRow(QStringLiteral("Profile Name:"), cbProfieLimit);
    seProfileStepInterval = Grid3DSpin(gp, 1e-05, kGrid3DHuge, 1, 6);
    seProfileStepInterval->setValue(1);
    fp->addRow(QStringLiteral("Step Distance Interval"), seProfileStepInterval);
    seProfileOffset = Grid3DSpin(gp, -kGrid3DHuge, kGrid3DHuge, 1, 6);
    fp->addRow(QStringLiteral("Offset  Distance"), seProfileOffset);
    chkProfileAutoUpdate = new QCheckBox(QStringLiteral("Auto. Update"), gp);
    fp->addRow(chkProfileAutoUpdate);
    chkProfileLimitInvert = new QCheckBox(QStringLiteral("Invert Limit"), gp);
    fp->addRow(chkProfileLimitInvert);
    lp->addWidget(gp);
    lp->addStretch();
    connect(chkProfileLimit, &QCheckBox::toggled, this, [this] { AutoApplyProfile(); });
    connect(cbProfieLimit, &QComboBox::currentIndexChanged, this, [this] { AutoApplyProfile(); });
    connect(seProfileOffset, &QDoubleSpinBox::valueChanged, this, [this] { AutoApplyProfile(); });
    connect(chkProfileLimitInvert, &QCheckBox::toggled, this, [this] { AutoApplyProfile(); });
    connect(chkProfileAutoUpdate, &QCheckBox::toggled, this, [this] { AutoApplyProfile(); });
    // Works like the surface step: it changes the arrow step of the offset and leaves the offset
    // itself as it is.
    connect(seProfileStepInterval, &QDoubleSpinBox::valueChanged, this,
            [this](double AValue) { seProfileOffset->setSingleStep(AValue); });
}

void TfKvGrid3DEditor::BuildMaterial()
{
    auto *v = new QVBoxLayout(tsMaterial);
    const QString titles[4] = {QStringLiteral("Node Points"), QStringLiteral("Node Cubes"), QStringLiteral("Slices"),
                               QStringLiteral("Isosurface")};
    // One index means the same group in all these arrays: 0 node points, 1 node cubes, 2 slices, 3
    // isosurfaces. InitControls, ReadControls, EnableDisable and AdvancedClick rely on this order.
    for (int i = 0; i < 4; ++i) {
        auto *gb = new QGroupBox(titles[i], tsMaterial);
        auto *h = new QHBoxLayout(gb);
        rbColorScale[i] = new QRadioButton(QStringLiteral("Color Scale"), gb);
        rbSingleColor[i] = new QRadioButton(QStringLiteral("Single Color"), gb);
        auto *group = new QButtonGroup(gb);
        group->addButton(rbColorScale[i]);
        group->addButton(rbSingleColor[i]);
        bColor[i] = new QPushButton(QStringLiteral("Color"), gb);
        pColor[i] = new QFrame(gb);
        pColor[i]->setFixedSize(24, 18);
        // SetSwatch colours the frame through its palette, and a plain frame fills itself with the
        // palette's window colour only when this is on.
        pColor[i]->setAutoFillBackground(true);
        pColor[i]->setFrameShape(QFrame::Box);
        h->addWidget(rbColorScale[i]);
        h->addWidget(rbSingleColor[i]);
        h->addWidget(bColor[i]);
        h->addWidget(pColor[i]);
        // Group 0 gets no opacity field, label or "Advanced..." button here, so code that uses
        // seOpacity, lOpacity or bAdvanced has to start at index 1.
        if (i > 0) {
            lOpacity[i] = new QLabel(QStringLiteral("Opacity:"), gb);
            seOpacity[i] = Grid3DSpin(gb, 0, 1, 0.1, 2);
            h->addWidget(lOpacity[i]);
            h->addWidget(seOpacity[i]);
            bAdvanced[i] = new QPushButton(QStringLiteral("Advanced..."), gb);
            h->addWidget(bAdvanced[i]);
            connect(bAdvanced[i], &QPushButton::clicked, this, [this, i] { AdvancedClick(i); });
        }
        if (i == 3) {
            cbIsoNormals = new QCheckBox(QStringLiteral("Faceted"), gb);
            h->addWidget(cbIsoNormals);
        }
        h->addStretch();
        v->addWidget(gb);
        // One connection covers both buttons: they exclude each other, so switching from one to
        // the other toggles rbSingleColor as well.
        connect(rbSingleColor[i], &QRadioButton::toggled, this, [this] { EnableDisable(); });
        connect(bColor[i], &QPushButton::clicked, this, [this, i] { ChooseColor(i); });
    }
    auto *h = new QHBoxLayout;
    bColorScale = new QPushButton(QStringLiteral("Color Scale..."), tsMaterial);
    ColorBar = new TqmColorBar(tsMaterial);
    ColorBar->setMinimumHeight(40);
    bLegend = new QPushButton(QStringLiteral("Show Legend"), tsMaterial);
    h->addWidget(bColorScale);
    h->addWidget(ColorBar, 1);
    h->addWidget(bLegend);
    v->addLayout(h);
    v->addStretch();
    connect(bColorScale, &QPushButton::clicked, this, [this] { ColorScaleClick(); });
    // A click on the colour bar does what the button beside it does.
    ColorBar->OnMouseRelease(this, [this](QMouseEvent *AEvent) {
        if (AEvent->button() == Qt::LeftButton && bColorScale->isEnabled())
            ColorScaleClick();
    });
    connect(bLegend, &QPushButton::clicked, this, [this] {
        if (FKvGrid3D)
            FKvGrid3D->SetLegendVisible(true);
    });
}

void TfKvGrid3DEditor::BuildStatistics()
{
    auto *v = new QVBoxLayout(tsStatistics);
    auto *g = new QGroupBox(QStringLiteral("Nodes and Volume within all Active Limits:"), tsStatistics);
    auto *f = new QFormLayout(g);
    lVisibleNodeCount = new QLabel(g);
    lVisibleNodeVolume = new QLabel(g);
    f->addRow(QStringLiteral("Visible Node Count:"), lVisibleNodeCount);
    f->addRow(QStringLiteral("Visible Node Volume:"), lVisibleNodeVolume);
    auto *note = new QLabel(
        QStringLiteral("NOTE: The volume calculation is based on the number of voxels with center node within all "
                       "active limits, i.e. value limits, surface limits and region limit.This means that the volume "
                       "is only an approximation of the true volume."),
        g);
    note->setWordWrap(true);
    f->addRow(note);
    v->addWidget(g);
    lAllNodes = new QLabel(QStringLiteral("All Nodes (visible and not visible):"), tsStatistics);
    mAllNodes = new QPlainTextEdit(tsStatistics);
    mAllNodes->setReadOnly(true);
    v->addWidget(lAllNodes);
    v->addWidget(mAllNodes, 1);
}

void TfKvGrid3DEditor::BuildProfile()
{
    auto *f = new QFormLayout(tsProfile);
    seProPercentFill = new QSpinBox(tsProfile);
    seProPercentFill->setRange(10, 100);
    seProPercentFill->setSingleStep(10);
    seProOpacity = Grid3DSpin(tsProfile, 0, 1, 0.1, 2);
    f->addRow(QStringLiteral("Percent Fill:"), seProPercentFill);
    f->addRow(QStringLiteral("Opacity:"), seProOpacity);
}

void TfKvGrid3DEditor::BuildInterpolation()
{
    auto *v = new QVBoxLayout(tsInterpolation);
    v->addWidget(new QLabel(QStringLiteral("Interpolation Settings:"), tsInterpolation));
    mInterpolation = new QPlainTextEdit(tsInterpolation);
    mInterpolation->setReadOnly(true);
    v->addWidget(mInterpolation, 1);
    auto *g = new QGroupBox(QStringLiteral("New Interpolation"), tsInterpolation);
    auto *gv = new QVBoxLayout(g);
    auto *l = new QLabel(QStringLiteral("\"New Interpolation\" feature will attempt to interpolate a new grid based "
                                        "on the same data and interpolation settings that was used to create the "
                                        "current grid. This is only possible when the interplation settings are "
                                        "present and if the original data source can be found."),
                         g);
    l->setWordWrap(true);
    gv->addWidget(l);
    bInterpolate = new QPushButton(QStringLiteral("New Interpolation..."), g);
    gv->addWidget(bInterpolate, 0, Qt::AlignLeft);
    v->addWidget(g);
    bVariogram = new QPushButton(QStringLiteral("Variogram..."), tsInterpolation);
    v->addWidget(bVariogram, 0, Qt::AlignLeft);
    connect(bInterpolate, &QPushButton::clicked, this, [this] {
        // FillInterpolation stores a file name only when interpolation settings exist for that
        // file, and it enables the button by the same test.
        if (!FInterpolationGridFile.isEmpty())
            ReInterpolateGrid(FInterpolationGridFile);
    });
    // The variograms of the kriging that made the grid.
    connect(bVariogram, &QPushButton::clicked, this,
            [this] { TekKalvoraInterpolation::ShowVariogramsOfGrid(FInterpolationGridFile); });
}

// ---------------------------------------------------------------- filling

void TfKvGrid3DEditor::SetKvGrid3D(TekKvGrid3D *AValue)
{
    // The pointer is kept without taking ownership. Null detaches the form: the controls keep what
    // they show, and actions such as Apply or ExportGrid then return without effect.
    FKvGrid3D = AValue;
    if (!FKvGrid3D)
        return;
    FDatasetChanged = false;
    // The order matters. InitControls fills the dataset frame that FillInterpolation reads, and it
    // sets FDiscrete and the slider ranges that SetValueRanges needs to turn limits into
    // positions. EnableDisable comes last and works on the finished state.
    InitControls();
    FillInterpolation();
    SetValueRanges(false);
    EnableDisable();
}

// Loads the controls from the grid, so input that was not applied is replaced; FKvGrid3D must not
// be null. FInitializing stays on during the load. Without it, setting "Auto. Update" or an offset
// could call Apply in the middle, and ReadControls would write a half-filled form into the grid.
void TfKvGrid3DEditor::InitControls()
{
    TekKvGrid3D &o = *FKvGrid3D;
    FInitializing = true;
    FDiscrete = o.Discrete();
    ColorBar->SetColorScale(o.ColorScale());
    leName->setText(o.DisplayName());
    cbVisible->setChecked(o.Visible());
    cbBoundingBox->setChecked(o.BoundingBoxVisible());
    mRemark->setPlainText(o.Remark());
    cbEditorBlocked->setChecked(o.EditorBlocked());
    tbQualityPerformance->setValue(o.QualityPerformance());
    frDatasetGrid->InitControls(o.GridDatasetName(), TekKvDatasetType::dstGrid3D);
    cbNodePointsVisible->setChecked(o.NodePointsVisible());
    seNodePointsSize->setValue(int(std::lround(o.NodePointsSize())));
    cbNodeCubesVisible->setChecked(o.NodeCubesVisible());
    seNodeCubesVisibleDist->setValue(o.NodeCubesVisibleDist);
    seNodeCubesWidth->setValue(o.NodeCubesWidth);
    seNodeCubesHeight->setValue(o.NodeCubesHeight);
    seNodeCubesDepth->setValue(o.NodeCubesDepth);
    (o.NodeCubesGeometry == TekNodeCubesGeometry::ncgCubes ? rbGeometryCubes : rbGeometryMesh)->setChecked(true);
    switch (o.NodeCubesVisibility) {
    case TekNodeCubesVisibility::ncvAll: rbVisibilityAll->setChecked(true); break;
    case TekNodeCubesVisibility::ncvNotHidden: rbVisibilityNotHidden->setChecked(true); break;
    case TekNodeCubesVisibility::ncvNotHiddenFace: rbVisibilityShell->setChecked(true); break;
    }
    chkValuesLimit->setChecked(o.LimitsValuesActive);
    // The sliders of a discrete grid count symbols, not values: three used symbols give positions
    // 0 to 2. The combo receives the same list, so its index equals a slider position. The used
    // symbols are updated first so that both work on the current list, and max() keeps the upper
    // end at 0 when there are none.
    if (FDiscrete) {
        o.UpdateSymbolsUsed();
        cboSymbol->SetSymbols(o.SymbolsUsed());
        const int top = std::max(0, o.SymbolsUsed()->Count() - 1);
        tbNodesMin->setRange(0, top);
        tbNodesMax->setRange(0, top);
    } else {
        TqmSymbols none;
        // An empty list clears the combo. The sliders of a grid with continuous values divide its
        // value range into 100 steps.
        cboSymbol->SetSymbols(&none);
        tbNodesMin->setRange(0, 100);
        tbNodesMax->setRange(0, 100);
    }
    cboUpperSurface->clear();
    cboLowerSurface->clear();
    TekKalvoraManager::GetKvObjects(cboUpperSurface, Grid3DIsSurface, o.LimitsSurfaceUpperName);
    TekKalvoraManager::GetKvObjects(cboLowerSurface, Grid3DIsSurface, o.LimitsSurfaceLowerName);
    cbUpperSurface->setChecked(o.LimitsSurfaceUpperActive);
    cbLowerSurface->setChecked(o.LimitsSurfaceLowerActive);
    seSurfaceStepInterval->setValue(o.LimitsSurfaceStep);
    // Set directly as well, because the step field emits no signal when it already shows the
    // stored value.
    seOffsetUpperSurface->setSingleStep(o.LimitsSurfaceStep);
    seOffsetUpperSurface->setValue(o.LimitsSurfaceOffset);
    chkSurfaceAutoUpdate->setChecked(o.LimitsSurfaceAutoUpdate);
    cbRegionLimit->clear();
    TekKalvoraManager::GetKvObjects(cbRegionLimit, Grid3DIsRegion);
    if (TekKvFenceRegion *region = o.GetRegionFromUID(o.LimitRegionUID)) {
        const int i = cbRegionLimit->findText(region->DisplayName());
        if (i > 0)
            cbRegionLimit->setCurrentIndex(i);
    }
    chkRegionLimit->setChecked(o.LimitsRegionActive);
    cbProfieLimit->clear();
    for (TekKvFenceProfile *p : TekKalvoraManager::GetKvObjectsOf<TekKvFenceProfile>())
        if (p->GetIsMovable())
            cbProfieLimit->addItem(p->DisplayName());
    const int profile = cbProfieLimit->findText(o.LimitsProfileName);
    // When the stored name is not among the movable profiles, the first entry is shown instead,
    // and the next Apply stores that entry's name. An empty list gives index -1 and an empty name.
    cbProfieLimit->setCurrentIndex(profile >= 0 ? profile : (cbProfieLimit->count() > 0 ? 0 : -1));
    chkProfileLimit->setChecked(o.LimitsProfileActive);
    seProfileStepInterval->setValue(o.LimitsProfileStep);
    seProfileOffset->setSingleStep(o.LimitsProfileStep);
    seProfileOffset->setValue(o.LimitsProfileOffset);
    chkProfileAutoUpdate->setChecked(o.LimitsProfileAutoUpdate);
    chkProfileLimitInvert->setChecked(o.LimitsProfileInvert);
    frSlicesXY->SetGrid3DSlices(&o.SlicesXY());
    frSlicesZX->SetGrid3DSlices(&o.SlicesZX());
    frSlicesZY->SetGrid3DSlices(&o.SlicesZY());
    frSlicesXY->InitControls();
    frSlicesZX->InitControls();
    frSlicesZY->InitControls();
    const TekKvGrid3DColorMode modes[4] = {o.ColorModeNodePoints, o.ColorModeNodeCubes, o.ColorModeSlices,
                                           o.ColorModeIso};
    const TColor colors[4] = {o.ColorNodePoints, o.ColorNodeCubes, o.ColorSlices, o.ColorIso};
    for (int i = 0; i < 4; ++i) {
        (modes[i] == TekKvGrid3DColorMode::gcmSingleColor ? rbSingleColor[i] : rbColorScale[i])->setChecked(true);
        // Both modes load the colour, so a group that uses the colour scale still offers its last
        // single colour when the user switches.
        SetSwatch(pColor[i], colors[i]);
    }
    seOpacity[1]->setValue(o.MaterialCubes().FrontProperties().DiffuseAlpha());
    seOpacity[2]->setValue(o.MaterialSlices().FrontProperties().DiffuseAlpha());
    seOpacity[3]->setValue(o.MaterialIsoSurfaces().FrontProperties().DiffuseAlpha());
    cbIsoNormals->setChecked(o.IsoNormals);
    seProPercentFill->setValue(int(std::lround(o.ProPercentFill)));
    seProOpacity->setValue(o.ProOpacity);
    FInitializing = false;
    InitIsoSurfacesForm();
}

// Returns the grid object's own grid, or null when the form is detached; the caller must not
// delete it.
const TGrid *TfKvGrid3DEditor::RangeGrid() const
{
    return FKvGrid3D ? FKvGrid3D->Grid() : nullptr;
}

// Sets the range of the two fields, then their values, then the slider positions. This order is
// needed because a spin box clamps to its range and ValueToPosition reads that range. With
// ADatasetChanged the chosen dataset supplies the grid and the limits open to the full range;
// otherwise the limits stored in the grid object are shown.
void TfKvGrid3DEditor::SetValueRanges(bool ADatasetChanged)
{
    if (!FKvGrid3D)
        return;
    // Owns a grid taken from the dataset until the method ends; the pointer below merely refers to
    // it. If no such dataset is found, the method leaves before it touches a field.
    std::unique_ptr<TGrid> fromDataset;
    TGrid *grid = FKvGrid3D->Grid();
    if (ADatasetChanged) {
        TekKvDatasetGrid3D *ds = Grid3DFormDataset(frDatasetGrid->GetDatasetName());
        fromDataset = ds ? ds->GetData() : nullptr;
        grid = fromDataset.get();
    }
    if (!grid)
        return;
    // The old value is put back at the end instead of false, so a caller that has set the flag
    // itself keeps it.
    const bool wasInitializing = FInitializing;
    FInitializing = true;
    grid->UpdateValueProperties();
    double lo = 0, hi = 0;
    const TqmSymbols *used = FKvGrid3D->SymbolsUsed();
    // A discrete grid takes its range from the symbols in use. Where neither branch applies, as
    // for an empty grid, both ends stay 0.
    if (FDiscrete && used->Count() > 0) {
        lo = used->MinValue();
        hi = used->MaxValue();
    } else if (!grid->Empty() && grid->HasValues()) {
        lo = grid->MinValue();
        hi = grid->MaxValue();
    }
    for (QDoubleSpinBox *s : {seNodesMin, seNodesMax}) {
        // A single value, or none, gives equal ends. A range of zero width would pin the field to
        // that number, so the range is opened completely instead; for continuous values the
        // sliders then stand at 0.
        if (lo == hi)
            s->setRange(-kGrid3DHuge, kGrid3DHuge);
        else
            s->setRange(lo, hi);
        s->setDecimals(FDiscrete ? 0 : 10);
    }
    if (FDiscrete) {
        // For a discrete grid, a minimum above 1e99 or a maximum below -1e99 counts as not set,
        // and the end of the range is shown. With used symbol values from 1 to 7 and both limits
        // unset, the fields show 1 and 7.
        seNodesMin->setValue(FKvGrid3D->LimitsValueMin > 1e99 ? lo : FKvGrid3D->LimitsValueMin);
        seNodesMax->setValue(FKvGrid3D->LimitsValueMax < -1e99 ? hi : FKvGrid3D->LimitsValueMax);
    } else {
        seNodesMin->setValue(FKvGrid3D->LimitsValueMin);
        seNodesMax->setValue(FKvGrid3D->LimitsValueMax);
    }
    QStringList info;
    grid->GetGridInfo(info);
    mGridInfo->setPlainText(info.join(QLatin1Char('\n')));
    // Runs after the stored limits were filled in and replaces them, so that a newly chosen
    // dataset starts with nothing cut off.
    if (ADatasetChanged) {
        seNodesMin->setValue(lo);
        seNodesMax->setValue(hi);
        FMustUpdateCubes = true;
    }
    tbNodesMin->setValue(
        ValueToPosition(seNodesMin->value(), seNodesMin->minimum(), seNodesMin->maximum(), tbNodesMin->maximum()));
    tbNodesMax->setValue(
        ValueToPosition(seNodesMax->value(), seNodesMax->minimum(), seNodesMax->maximum(), tbNodesMax->maximum()));
    // Has to follow both slider calls, since it compares their positions.
    SyncSymbolToSliders();
    FInitializing = wasInitializing;
}

// Turns a limit into a slider position. For a discrete grid this is the index of the used symbol
// with that value: with symbol values 1, 4 and 7, the value 4 gives position 1. Values are
// compared as rounded integers, and a value without a symbol gives 0, the same as the first
// symbol.
int TfKvGrid3DEditor::ValueToPosition(double AValue, double AMin, double AMax, int ASliderMax) const
{
    if (FDiscrete) {
        const TqmSymbols *used = FKvGrid3D ? FKvGrid3D->SymbolsUsed() : nullptr;
        const int want = int(std::lround(AValue));
        if (used)
            for (int i = 0; i < used->Count(); ++i)
                if (int(std::lround(used->Items(i)->Value())) == want)
                    return i;
        return 0;
    }
    // Equal ends would divide by zero, and open ends have no finite width, so the slider stays at
    // 0.
    if (AMax == AMin || AMax >= kGrid3DHuge || AMin <= -kGrid3DHuge)
        return 0;
    // Example with a range of 0 to 200 and 100 steps: the value 25 gives 12.5, which lround takes
    // to 13. PositionToValue turns 13 into 26, so a slider position is coarser than the field.
    return int(std::lround((AValue - AMin) / (AMax - AMin) * ASliderMax));
}

// The reverse of ValueToPosition. For a discrete grid the range is ignored and the position picks
// a used symbol; a position outside the list gives 0.
double TfKvGrid3DEditor::PositionToValue(int APosition, double AMin, double AMax, int ASliderMax) const
{
    if (FDiscrete) {
        const TqmSymbols *used = FKvGrid3D ? FKvGrid3D->SymbolsUsed() : nullptr;
        return used && APosition >= 0 && APosition < used->Count() ? used->Items(APosition)->Value() : 0.0;
    }
    // With an open lower end there is no number to start from, so the answer is 0. With a finite
    // minimum and an open upper end, or a slider without steps, it is the minimum.
    if (ASliderMax == 0 || AMax >= kGrid3DHuge || AMin <= -kGrid3DHuge)
        return AMin <= -kGrid3DHuge ? 0.0 : AMin;
    return AMin + (AMax - AMin) * APosition / ASliderMax;
}

// Goes from the chosen dataset to its source, and from the source to the file. If a link is
// missing the file name stays empty, so the text stays blank, "New Interpolation..." is disabled
// and "Variogram..." is hidden.
void TfKvGrid3DEditor::FillInterpolation()
{
    mInterpolation->clear();
    bVariogram->setVisible(false);
    FInterpolationGridFile.clear();
    TekKvDataset *ds = frDatasetGrid->Dataset();
    TekKalvoraSourceManager *sm = KalvoraSourceManager();
    TekKvSource *source = ds && sm ? sm->GetSource_Name(ds->SourceName()) : nullptr;
    const QString file = source ? source->Source() : QString();
    // The text is asked for whenever a file name is known, but the buttons need the settings file
    // itself. FInterpolationGridFile stays empty without it, which is what the button handler
    // tests.
    const bool sideCar = !file.isEmpty() && QFileInfo::exists(GetInterpolationSettingsFileName(file));
    if (!file.isEmpty()) {
        QStringList lines;
        GetGridInterpolationSettings(file, lines);
        mInterpolation->setPlainText(lines.join(QLatin1Char('\n')));
    }
    if (sideCar)
        FInterpolationGridFile = file;
    bInterpolate->setEnabled(sideCar);
    bInterpolate->setToolTip(sideCar ? QString() : QStringLiteral("The grid has no interpolation settings beside it."));
    bVariogram->setVisible(sideCar);
    KvBindCommand(bVariogram, {QString::fromLatin1(kvcap::VariogramEditor)});
}

// ---------------------------------------------------------------- enabled states

void TfKvGrid3DEditor::EnableDisable()
{
    // Changes no setting, just states and captions, so it can run from many handlers and as often
    // as needed. It may also run while InitControls is still filling the controls; SetKvGrid3D
    // calls it again at the end, which puts the states right.
    if (!FKvGrid3D)
        return;
    const bool points = cbNodePointsVisible->isChecked();
    lNodePointsSize->setEnabled(points);
    seNodePointsSize->setEnabled(points);
    const bool cubes = cbNodeCubesVisible->isChecked();
    lNodeCubesVisibleDist->setEnabled(cubes && rbGeometryCubes->isChecked());
    seNodeCubesVisibleDist->setEnabled(cubes && rbGeometryCubes->isChecked());
    gbCubeSize->setEnabled(cubes);
    gbGeometry->setEnabled(cubes);
    gbVisibilityMode->setEnabled(cubes);
    bAdvanced[1]->setEnabled(cubes);
    const bool values = chkValuesLimit->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{lNodesMin, lNodesMax, tbNodesMin, tbNodesMax})
        w->setEnabled(values);
    // The limits of a discrete grid are chosen by slider or symbol, and the two fields merely show
    // the resulting numbers. With continuous values the fields are open and the symbol list is
    // closed.
    seNodesMin->setEnabled(values && !FDiscrete);
    seNodesMax->setEnabled(values && !FDiscrete);
    lSymbol->setEnabled(values && FDiscrete);
    cboSymbol->setEnabled(values && FDiscrete);
    const bool upper = cbUpperSurface->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{cboUpperSurface, seSurfaceStepInterval, seOffsetUpperSurface})
        Grid3DFieldEnabled(w, upper);
    Grid3DFieldEnabled(cboLowerSurface, cbLowerSurface->isChecked());
    cbRegionLimit->setEnabled(chkRegionLimit->isChecked());
    const bool profile = chkProfileLimit->isChecked();
    for (QWidget *w :
         std::initializer_list<QWidget *>{cbProfieLimit, seProfileOffset, seProfileStepInterval, chkProfileLimitInvert})
        Grid3DFieldEnabled(w, profile);
    for (int i = 0; i < 4; ++i) {
        // The colour controls matter in single colour mode alone. A hidden swatch still holds its
        // colour, and ReadControls stores it.
        bColor[i]->setEnabled(rbSingleColor[i]->isChecked());
        pColor[i]->setVisible(rbSingleColor[i]->isChecked());
        rbColorScale[i]->setText(FDiscrete ? QStringLiteral("Symbol Color") : QStringLiteral("Color Scale"));
    }
    // Opacity shows only where a material blends. The fields follow the blending mode of the
    // grid's material, which the dialog behind "Advanced..." works on, so this has to run again
    // after that dialog.
    const auto transparent = [](TGLMaterial &AMaterial) {
        return AMaterial.BlendingMode() == TBlendingMode::bmTransparency;
    };
    const bool cubeAlpha = cubes && transparent(FKvGrid3D->MaterialCubes());
    lOpacity[1]->setEnabled(cubeAlpha);
    seOpacity[1]->setEnabled(cubeAlpha);
    lOpacity[2]->setEnabled(transparent(FKvGrid3D->MaterialSlices()));
    seOpacity[2]->setEnabled(transparent(FKvGrid3D->MaterialSlices()));
    lOpacity[3]->setEnabled(transparent(FKvGrid3D->MaterialIsoSurfaces()));
    seOpacity[3]->setEnabled(transparent(FKvGrid3D->MaterialIsoSurfaces()));
    lAllNodes->setEnabled(FDiscrete);
    mAllNodes->setEnabled(FDiscrete);
    // While the grid is being edited, its name, visibility and dataset are locked, and so is
    // Refresh. Refresh is also closed to a grid that takes part as a linked one. The symbol list
    // of a discrete grid is locked too, while a colour scale can still be changed.
    const bool editing = FKvGrid3D->Editing();
    bRefresh->setEnabled(!editing && !FKvGrid3D->EditIsLinked());
    leName->setEnabled(!editing);
    cbVisible->setEnabled(!editing);
    frDatasetGrid->setEnabled(!editing);
    bColorScale->setEnabled(!(editing && FDiscrete));
    bColorScale->setText(FDiscrete ? QStringLiteral("Symbols...") : QStringLiteral("Color Scale..."));
    ColorBar->setVisible(!FDiscrete);
}

// ---------------------------------------------------------------- value limits

void TfKvGrid3DEditor::SyncSymbolToSliders()
{
    // The combo can show one symbol, so it follows the sliders just while both stand at the same
    // position. Over a wider interval it keeps its last entry.
    if (tbNodesMin->value() == tbNodesMax->value() && FDiscrete)
        cboSymbol->setCurrentIndex(tbNodesMin->value());
}

// Carries a slider move into the minimum field. The grid itself is not touched here: it receives
// the limit from ReadControls at the next Apply.
void TfKvGrid3DEditor::MinSliderMoved(int APosition)
{
    // FMinFieldChanging means that the field is moving the slider. Answering would replace the
    // typed number with the coarser slider value: in a range of 0 to 10 with 100 steps, 3.337
    // stands at position 33 and would come back as 3.3.
    if (FInitializing || FMinFieldChanging)
        return;
    // The minimum cannot pass the maximum. With the maximum at 40, a drag to 55 puts the slider
    // back to 40. That setValue enters this method again with 40, and the inner call updates the
    // field, so the outer call has to return.
    if (APosition > tbNodesMax->value()) {
        tbNodesMin->setValue(tbNodesMax->value());
        return;
    }
    // If the field reports the end of editing while it is being set from here, MinFieldDone sees
    // the flag and does not move the slider in turn.
    FMinSliderChanging = true;
    seNodesMin->setValue(
        PositionToValue(APosition, seNodesMin->minimum(), seNodesMin->maximum(), tbNodesMin->maximum()));
    FMinSliderChanging = false;
    SyncSymbolToSliders();
    FMustUpdateCubes = true;
}

// The mirror image of MinSliderMoved, stopped by the minimum from below: with the minimum at 40, a
// drag to 25 ends at 40, and the nested call fills the field.
void TfKvGrid3DEditor::MaxSliderMoved(int APosition)
{
    if (FInitializing || FMaxFieldChanging)
        return;
    if (APosition < tbNodesMin->value()) {
        tbNodesMax->setValue(tbNodesMin->value());
        return;
    }
    FMaxSliderChanging = true;
    seNodesMax->setValue(
        PositionToValue(APosition, seNodesMax->minimum(), seNodesMax->maximum(), tbNodesMax->maximum()));
    FMaxSliderChanging = false;
    SyncSymbolToSliders();
    FMustUpdateCubes = true;
}

// Carries a typed minimum to the slider and, unlike a slider move, stores it in the grid at once.
// The cubes still wait for the next update, which FMustUpdateCubes asks for.
void TfKvGrid3DEditor::MinFieldDone()
{
    if (FInitializing || FMinSliderChanging || !FKvGrid3D)
        return;
    // A minimum above the maximum is lowered to it: 8 against a maximum of 5 becomes 5, which
    // leaves an interval of one value.
    if (seNodesMin->value() > seNodesMax->value())
        seNodesMin->setValue(seNodesMax->value());
    FMinFieldChanging = true;
    tbNodesMin->setValue(
        ValueToPosition(seNodesMin->value(), seNodesMin->minimum(), seNodesMin->maximum(), tbNodesMin->maximum()));
    FMinFieldChanging = false;
    FKvGrid3D->LimitsValueMin = seNodesMin->value();
    FMustUpdateCubes = true;
}

// Does the same for the maximum, which is raised to the minimum when it lies below: 2 against a
// minimum of 5 becomes 5.
void TfKvGrid3DEditor::MaxFieldDone()
{
    if (FInitializing || FMaxSliderChanging || !FKvGrid3D)
        return;
    if (seNodesMax->value() < seNodesMin->value())
        seNodesMax->setValue(seNodesMin->value());
    FMaxFieldChanging = true;
    tbNodesMax->setValue(
        ValueToPosition(seNodesMax->value(), seNodesMax->minimum(), seNodesMax->maximum(), tbNodesMax->maximum()));
    FMaxFieldChanging = false;
    FKvGrid3D->LimitsValueMax = seNodesMax->value();
    FMustUpdateCubes = true;
}

void TfKvGrid3DEditor::SymbolChosen()
{
    if (FInitializing || !FKvGrid3D || cboSymbol->currentIndex() < 0)
        return;
    // Narrows the interval to one symbol. Choosing the third symbol, with the value 7, puts both
    // sliders at position 2 and both limits at 7.
    const int position = cboSymbol->currentIndex();
    // The sliders are set one after the other, so their handlers must stay quiet. With both at 5
    // and a choice of 2, MaxSliderMoved would find the maximum below the old minimum and put it
    // back to 5.
    FInitializing = true;
    tbNodesMax->setValue(position);
    tbNodesMin->setValue(position);
    // The range arguments can be 0 because the combo has entries for discrete grids, and that
    // branch looks up the symbol by position.
    seNodesMin->setValue(PositionToValue(position, 0, 0, tbNodesMin->maximum()));
    seNodesMax->setValue(PositionToValue(position, 0, 0, tbNodesMax->maximum()));
    FInitializing = false;
    // The limits go into the grid at once and the manager is told, but UpdateAll is not called
    // from here; the cubes are marked for the next Apply.
    FKvGrid3D->LimitsValueMin = seNodesMin->value();
    FKvGrid3D->LimitsValueMax = seNodesMax->value();
    FMustUpdateCubes = true;
    Grid3DChanged(FKvGrid3D);
}

// ---------------------------------------------------------------- other handlers

void TfKvGrid3DEditor::QualityChanged(int APosition)
{
    // The slider is a preset for the buttons on the Nodes page, which can still be changed
    // afterwards. Position 0 takes the mesh with full cubes; positions 1 and 2 both take the mesh
    // with the shell. Buttons that change through this run their own handlers, which mark the
    // cubes for an update.
    rbGeometryMesh->setChecked(true);
    (APosition == 0 ? rbVisibilityNotHidden : rbVisibilityShell)->setChecked(true);
}

void TfKvGrid3DEditor::GeometryChanged()
{
    if (FInitializing)
        return;
    EnableDisable();
    FMustUpdateCubes = true;
    // The warning appears just when single cubes are chosen and the cubes are visible. It offers
    // no way back: the choice stands, and it takes effect at Apply.
    if (cbNodeCubesVisible->isChecked() && rbGeometryCubes->isChecked())
        AskUser(QStringLiteral("Showing a single cube in each grid node is very slow for large grids!") + QChar(13)
                    + QChar(13) + QStringLiteral("Use mesh mode if the number of visible nodes is large!"),
                TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK});
}

// With "Auto. Update" on, this applies the whole form and not just the surface limit. Pending
// input on the other pages is stored too, and an empty name or dataset brings up the message of
// Validate. With it off, the change waits for Apply.
void TfKvGrid3DEditor::AutoApplySurface()
{
    if (FInitializing)
        return;
    FMustUpdateCubes = true;
    EnableDisable();
    if (chkSurfaceAutoUpdate->isChecked())
        Apply();
}

// The same for the profile limit, with its own check box; the two automatic updates do not depend
// on each other.
void TfKvGrid3DEditor::AutoApplyProfile()
{
    if (FInitializing)
        return;
    FMustUpdateCubes = true;
    EnableDisable();
    if (chkProfileAutoUpdate->isChecked())
        Apply();
}

// Shows the range and the info of the newly chosen dataset, but leaves the grid object as it is.
// The object gets the dataset name in ReadControls, at Apply or Refresh.
void TfKvGrid3DEditor::DatasetChanged()
{
    FDatasetChanged = true;
    TekKvDatasetGrid3D *ds = Grid3DFormDataset(frDatasetGrid->GetDatasetName());
    // Set before the calls below, because they choose between symbols and numbers by it. A dataset
    // that is not found counts as not discrete.
    FDiscrete = ds && ds->Discrete();
    FillInterpolation();
    SetValueRanges(true);
    EnableDisable();
}

// The palette entry makes the colour visible, and the "kvColor" property keeps the TColor value
// itself. Swatch reads the property, so no conversion back from a QColor is needed.
void TfKvGrid3DEditor::SetSwatch(QFrame *AFrame, TColor AColor)
{
    QPalette p = AFrame->palette();
    p.setColor(QPalette::Window, kv::toQColor(AColor));
    AFrame->setPalette(p);
    AFrame->setProperty("kvColor", QVariant::fromValue<qint64>(qint64(AColor)));
}

// A frame without the property gives 0, the number an invalid variant converts to. InitControls
// sets all four swatches, so ReadControls finds a colour in each.
TColor TfKvGrid3DEditor::Swatch(QFrame *AFrame) const
{
    return TColor(AFrame->property("kvColor").value<qint64>());
}

// Changes the swatch alone; the grid gets the colour from ReadControls at the next Apply.
// Cancelling leaves the swatch as it was.
void TfKvGrid3DEditor::ChooseColor(int AGroup)
{
    QColorDialog dialog(kv::toQColor(Swatch(pColor[AGroup])), this);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    SetSwatch(pColor[AGroup], kv::fromQColor(dialog.selectedColor()));
}

// Runs when the colour scale or symbol editor applies its changes, and needs a grid to be set.
// Node points and node cubes are switched to colour scale mode, so that they show the edited
// colours; slices and isosurfaces keep their mode. The radio buttons catch up when the editor
// closes and ColorScaleClick calls InitControls.
void TfKvGrid3DEditor::AfterEditorApply()
{
    TekKvGrid3D &o = *FKvGrid3D;
    o.ColorModeNodePoints = TekKvGrid3DColorMode::gcmColorScale;
    o.ColorModeNodeCubes = TekKvGrid3DColorMode::gcmColorScale;
    o.UpdateNodePoints();
    o.UpdateNodeCubesMaterial();
    o.UpdateNodeCubesFreeform();
    o.UpdateNodeCubesFreeformMaterial();
    o.UpdateSlices();
    o.UpdateIsoSurfaces();
    if (o.LegendVisible())
        o.SetLegendVisible(true);
    Grid3DChanged(&o);
    ColorBar->replot();
}

void TfKvGrid3DEditor::ColorScaleClick()
{
    if (!FKvGrid3D)
        return;
    TqmRegistry *reg = ProgramRegistry();
    if (FDiscrete) {
        TfSymbolsEditor editor(this);
        editor.setWindowTitle(QStringLiteral("Symbol List Editor"));
        editor.SetLastDir(reg ? reg->GetValue(kGrid3DGeneralKey, QStringLiteral("LastDirSymbols"), QDir::currentPath())
                              : QDir::currentPath());
        editor.SetSymbols(FKvGrid3D->Symbols());
        // Called for an Apply inside the editor, so the 3D view can follow while exec() still
        // holds this method.
        editor.SetOnApply([this](QObject *) { AfterEditorApply(); });
        editor.exec();
        if (reg)
            reg->SetValue(kGrid3DGeneralKey, QStringLiteral("LastDirSymbols"), editor.LastDir());
        FKvGrid3D->UpdateSymbolsUsed();
    } else {
        TfColorScaleEditor editor(this);
        editor.setWindowTitle(QStringLiteral("Color Scale Editor"));
        editor.SetLastDir(
            reg ? reg->GetValue(kGrid3DGeneralKey, QStringLiteral("LastDirColorScale"), QDir::currentPath())
                : QDir::currentPath());
        editor.SetColorScale(FKvGrid3D->ColorScale());
        TGrid *g = FKvGrid3D->Grid();
        // An empty grid, or one without values, has no minimum and maximum to offer, so the editor
        // is then opened without them.
        if (!g->Empty() && g->HasValues()) {
            editor.SetMinValue(g->MinValue());
            editor.SetMaxValue(g->MaxValue());
        }
        editor.SetOnApply([this](QObject *) { AfterEditorApply(); });
        editor.exec();
        if (reg)
            reg->SetValue(kGrid3DGeneralKey, QStringLiteral("LastDirColorScale"), editor.LastDir());
    }
    // The editor changed the grid, not these controls. Without this reload the next Apply would
    // write the old colour modes back over those set in AfterEditorApply. The order is the one
    // used in SetKvGrid3D.
    InitControls();
    SetValueRanges(false);
    EnableDisable();
}

// Opens the material editor for one group: 1 is the cubes, 2 the slices, and another index the
// isosurfaces. Group 0 has no button for it. The texture page is added for the slices alone.
void TfKvGrid3DEditor::AdvancedClick(int AGroup)
{
    if (!FKvGrid3D)
        return;
    TekKvGrid3D &o = *FKvGrid3D;
    TMaterialPageSet pages;
    pages.insert(TMaterialPages::mpGeneral);
    pages.insert(TMaterialPages::mpFront);
    pages.insert(TMaterialPages::mpBack);
    if (AGroup == 2)
        pages.insert(TMaterialPages::mpTexture);
    TfKalvoraMaterialEditor editor(this);
    editor.setWindowTitle(QStringLiteral("Advanced Material Properties"));
    editor.Materials().Add(AGroup == 1   ? &o.MaterialCubes()
                           : AGroup == 2 ? &o.MaterialSlices()
                                         : &o.MaterialIsoSurfaces());
    editor.SetPages(pages);
    editor.SetAllowColor(false);
    editor.cbLighting->setEnabled(true);
    editor.cbTextureEnabled->setEnabled(false);
    // InitControls is needed here because ReadControls writes the opacity fields into the
    // materials. Without the reload, the next Apply would put the old opacity back over the one
    // just chosen in the dialog.
    const auto applied = [this] {
        TekKvGrid3D &g = *FKvGrid3D;
        g.UpdateNodeCubesMaterial();
        g.UpdateNodeCubesFreeformMaterial();
        g.UpdateSlices();
        g.UpdateIsoSurfaces();
        InitControls();
        EnableDisable();
        ColorBar->replot();
    };
    editor.OnApply = [applied](TfKalvoraMaterialEditor *) { applied(); };
    editor.exec();
    // Closing the dialog for the cubes just reloads the controls. For the other two groups the
    // full update runs once more, even if nothing was applied in the dialog.
    if (AGroup == 1)
        InitControls();
    else
        applied();
}

void TfKvGrid3DEditor::ExportGrid()
{
    if (!FKvGrid3D || FKvGrid3D->Grid()->Empty())
        return;
    // Never over the grid file the 3D grid is read from.
    const QString file = SaveGridSnapshot(*FKvGrid3D->Grid(), FKvGrid3D->GridDatasetName(), true);
    // An empty name, or a file that is not on disk, gives no message, so success is reported just
    // for a file that is really there.
    if (!file.isEmpty() && QFileInfo::exists(file))
        AskUser(QStringLiteral("Export complete: ") + file, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

void TfKvGrid3DEditor::UpdateStatistics()
{
    if (!FKvGrid3D)
        return;
    TekKvGrid3D &o = *FKvGrid3D;
    const TekKalvoraSettings *s = ProjectSettings();
    // Without project settings the unit stays empty, and the volume is shown as a number alone.
    const QString unit = s ? s->UnitHandling().VolumeLabel() : QString();
    lVisibleNodeCount->setText(QString::number(o.GetLimitedNodeCount(true, true, true)));
    lVisibleNodeVolume->setText(FloatToStrGeneral(o.GetLimitedVolume(true, true, true)) + QLatin1Char(' ') + unit);
    mAllNodes->clear();
    // The list by symbol exists for discrete grids. For other grids, and for an empty one, the box
    // stays blank after the clear above.
    if (FDiscrete && !o.Grid()->Empty()) {
        QStringList lines;
        o.Grid()->GetSymbolStatistics(*o.SymbolsUsed(), TekKvGrid3D::VolumeFactor(), unit, lines);
        mAllNodes->setPlainText(lines.join(QLatin1Char('\n')));
    }
}

void TfKvGrid3DEditor::InitIsoSurfacesForm()
{
    // Removes the rows from the top until the closing stretch is left: with three rows the count
    // goes from 4 to 1. takeAt hands the layout item to the caller without deleting its widget, so
    // both are deleted here.
    while (IsoRows->count() > 1) {
        QLayoutItem *item = IsoRows->takeAt(0);
        delete item->widget();
        delete item;
    }
    if (!FKvGrid3D)
        return;
    for (int i = 0; i < FKvGrid3D->IsoSurfaceCount(); ++i) {
        TekGrid3DIsoSurface *iso = FKvGrid3D->IsoSurfaces(i);
        QWidget *row = nullptr;
        // The kind of row depends on FDiscrete: a symbol for discrete grids, a value for the
        // others. The rows therefore have to be rebuilt when FDiscrete changes.
        if (FDiscrete) {
            row = new TekKvGrid3DEditorIsoSurfaceSymbolFrame(tsIsoSurfaces, iso, this);
            row->setObjectName(QStringLiteral("IsoSymbol") + QString::number(i));
        } else {
            row = new TekKvGrid3DEditorIsoSurfaceValueFrame(tsIsoSurfaces, iso, this);
            row->setObjectName(QStringLiteral("IsoValue") + QString::number(i));
        }
        // count() - 1 is the place just before the stretch, so the rows keep the order of the
        // grid's list.
        IsoRows->insertWidget(IsoRows->count() - 1, row);
    }
}

// ---------------------------------------------------------------- apply

bool TfKvGrid3DEditor::Validate()
{
    // Each failed check opens the page of the missing entry and gives it the focus before the
    // message appears, so the user lands on it afterwards. The checks stop at the first failure. A
    // name of blanks counts as empty, because ReadControls stores the trimmed text.
    if (leName->text().trimmed().isEmpty()) {
        pcMain->setCurrentWidget(tsGeneral);
        leName->setFocus();
        AskUser(QStringLiteral("Enter object name"), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return false;
    }
    if (frDatasetGrid->GetDatasetName().isEmpty()) {
        pcMain->setCurrentWidget(tsData);
        frDatasetGrid->bSelect->setFocus();
        AskUser(QStringLiteral("Grid dataset is not selected!"), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return false;
    }
    return true;
}

// Copies the controls into the grid object. FKvGrid3D must be set, and Apply and RefreshData call
// Validate first, since nothing is checked here. Updating the grid's display is left to the
// caller, which runs UpdateAll or RefreshData afterwards.
void TfKvGrid3DEditor::ReadControls()
{
    TekKvGrid3D &o = *FKvGrid3D;
    o.LimitsSurfaceOffset = seOffsetUpperSurface->value();
    // The setter runs just for a real change. Blanks at the ends do not count: " Grid A " equals
    // "Grid A".
    if (leName->text().trimmed() != o.DisplayName())
        o.SetDisplayName(leName->text().trimmed());
    o.SetVisible(cbVisible->isChecked());
    o.SetEditorBlocked(cbEditorBlocked->isChecked());
    o.SetBoundingBoxVisible(cbBoundingBox->isChecked());
    o.SetRemark(mRemark->toPlainText());
    o.SetGridDatasetName(frDatasetGrid->GetDatasetName());
    o.SetNodePointsVisible(cbNodePointsVisible->isChecked());
    o.SetNodePointsSize(seNodePointsSize->value());
    o.NodeCubesGeometry = rbGeometryCubes->isChecked() ? TekNodeCubesGeometry::ncgCubes : TekNodeCubesGeometry::ncgMesh;
    // The shell is the remaining case, so it is also stored when none of the three buttons is
    // checked.
    o.NodeCubesVisibility = rbVisibilityAll->isChecked()         ? TekNodeCubesVisibility::ncvAll
                            : rbVisibilityNotHidden->isChecked() ? TekNodeCubesVisibility::ncvNotHidden
                                                                 : TekNodeCubesVisibility::ncvNotHiddenFace;
    o.SetNodeCubesVisible(cbNodeCubesVisible->isChecked());
    o.NodeCubesVisibleDist = seNodeCubesVisibleDist->value();
    o.NodeCubesWidth = seNodeCubesWidth->value();
    o.NodeCubesHeight = seNodeCubesHeight->value();
    o.NodeCubesDepth = seNodeCubesDepth->value();
    o.LimitsValuesActive = chkValuesLimit->isChecked();
    o.LimitsValueMin = seNodesMin->value();
    o.LimitsValueMax = seNodesMax->value();
    o.LimitsSurfaceUpperName = cboUpperSurface->currentText();
    o.LimitsSurfaceLowerName = cboLowerSurface->currentText();
    o.LimitsSurfaceUpperActive = cbUpperSurface->isChecked();
    o.LimitsSurfaceLowerActive = cbLowerSurface->isChecked();
    o.LimitsSurfaceStep = seSurfaceStepInterval->value();
    o.LimitsSurfaceAutoUpdate = chkSurfaceAutoUpdate->isChecked();
    o.LimitsRegionActive = chkRegionLimit->isChecked();
    // The region is stored by its UID and not by its name as the surfaces and the profile are, so
    // renaming it does not break the link. With no region selected, the stored UID stays.
    if (cbRegionLimit->currentIndex() >= 0)
        if (TekKvObject *region = TekKalvoraManager::ComboObject(cbRegionLimit, cbRegionLimit->currentIndex()))
            o.LimitRegionUID = region->Uid();
    o.LimitsProfileActive = chkProfileLimit->isChecked();
    o.LimitsProfileName = cbProfieLimit->currentText();
    o.LimitsProfileOffset = seProfileOffset->value();
    o.LimitsProfileStep = seProfileStepInterval->value();
    o.LimitsProfileAutoUpdate = chkProfileAutoUpdate->isChecked();
    o.LimitsProfileInvert = chkProfileLimitInvert->isChecked();
    frSlicesXY->ReadControls();
    frSlicesZX->ReadControls();
    frSlicesZY->ReadControls();
    TekKvGrid3DColorMode *modes[4] = {&o.ColorModeNodePoints, &o.ColorModeNodeCubes, &o.ColorModeSlices,
                                      &o.ColorModeIso};
    TColor *colors[4] = {&o.ColorNodePoints, &o.ColorNodeCubes, &o.ColorSlices, &o.ColorIso};
    for (int i = 0; i < 4; ++i) {
        // If neither button is checked, the mode stays as it was. The colour is stored in both
        // modes, so the single colour is not lost while the colour scale is in use.
        if (rbColorScale[i]->isChecked())
            *modes[i] = TekKvGrid3DColorMode::gcmColorScale;
        else if (rbSingleColor[i]->isChecked())
            *modes[i] = TekKvGrid3DColorMode::gcmSingleColor;
        *colors[i] = Swatch(pColor[i]);
    }
    o.MaterialCubes().FrontProperties().SetDiffuseAlpha(float(seOpacity[1]->value()));
    o.MaterialSlices().FrontProperties().SetDiffuseAlpha(float(seOpacity[2]->value()));
    o.MaterialIsoSurfaces().FrontProperties().SetDiffuseAlpha(float(seOpacity[3]->value()));
    o.IsoNormals = cbIsoNormals->isChecked();
    o.ProPercentFill = seProPercentFill->value();
    o.ProOpacity = seProOpacity->value();
    o.SetQualityPerformance(tbQualityPerformance->value());
    // Comes after the name and the visibility are stored, so that the refreshed tree can show
    // them.
    Grid3DRefreshTree();
}

// Stores and shows the input, and returns false when there is no grid or a check fails; the OK
// button closes the form on true alone. The controls are read before UpdateAll, which has to work
// with the new settings.
bool TfKvGrid3DEditor::Apply()
{
    if (!FKvGrid3D || !Validate())
        return false;
    ReadControls();
    // The flag is cleared after the update and not before it, so if UpdateAll throws, the cubes
    // are still due at the next Apply.
    FKvGrid3D->UpdateAll(FMustUpdateCubes);
    FMustUpdateCubes = false;
    Grid3DChanged(FKvGrid3D);
    PostMessageToMainForm(2025, 1, 0);
    FKvGrid3D->ValidateSymbolRange(true);
    // The rows are built by FDiscrete, which DatasetChanged may have switched since they were
    // made.
    InitIsoSurfacesForm();
    return true;
}

void TfKvGrid3DEditor::RefreshData()
{
    if (!FKvGrid3D || !Validate())
        return;
    // The pending input is stored first, because SetKvGrid3D below fills the controls from the
    // grid again and would discard it.
    ReadControls();
    FKvGrid3D->RefreshData();
    // Cleared before the controls are reloaded: after a refresh no cube change is left waiting
    // from earlier input.
    FMustUpdateCubes = false;
    // Passing the same object reloads the form: ranges, symbols, grid info and interpolation text
    // are read again, since the refreshed data may differ.
    SetKvGrid3D(FKvGrid3D);
    Grid3DChanged(FKvGrid3D);
    PostMessageToMainForm(2025, 1, 0);
    FKvGrid3D->ValidateSymbolRange(true);
}

// Registers a factory that makes a new form for each call and fills it before returning it. The
// form has no owner and deletes itself when closed, so whoever receives the pointer must neither
// delete it later nor use it after that.
void InstallGrid3DEditor()
{
    KvObjectEditors().RegisterOf<TekKvGrid3D>(QStringLiteral("TekKvGrid3D"), [](TekKvGrid3D *AGrid) -> QObject * {
        auto *form = new TfKvGrid3DEditor;
        form->SetKvGrid3D(AGrid);
        return form;
    });
}
