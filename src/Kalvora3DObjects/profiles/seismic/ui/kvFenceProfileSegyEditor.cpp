/*
 * Edits one SEG-Y profile in a tabbed dialog. The controls are built once, filled from the profile
 * by InitControls, and written back by ReadControls when Apply, OK or Refresh Data runs; the
 * window's visibility and the material bypass that path and act on the profile directly. Four
 * flags remember what the user touched (blanking, nodes, precision, bitmap), so costly work is
 * done or offered when it is due. Recalculated nodes wait in FTempNodes until they are written
 * back. Input is validated before anything is written, and blanking is redone after the new nodes
 * and buffers are in the profile.
 */
#include "kvFenceProfileSegyEditor.h"
#include "qmHelp.h"

#include "kvDatasetFrames.h"
#include "kvDatasetSegy.h"
#include "kvFenceGeometry.h"
#include "kvFenceProfileSegy.h"
#include "kvFormatSettings.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvLabelFrames.h"
#include "kvLog.h"
#include "kvMaterialEditor.h"
#include "kvUserQuestion.h"
#include "qmColorBar.h"
#include "qmColorScale.h"
#include "qmColorScaleEditor.h"
#include "qmRegistry.h"
#include "qmStringGrid.h"
#include "qmTatukDialogs.h"
#include "qmTypes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Builds a spin box with its range already set, because QDoubleSpinBox clips every value to its
// range. With Qt's default range of 0 to 99.99, a later setValue(100) would show 99.99 and a
// negative elevation would become 0.
QDoubleSpinBox *FloatEdit(QWidget *AParent, double AMin, double AMax, double AStep = 1, int ADecimals = 2)
{
    auto *e = new QDoubleSpinBox(AParent);
    e->setRange(AMin, AMax);
    e->setSingleStep(AStep);
    e->setDecimals(ADecimals);
    return e;
}

// Serves as a practically unlimited bound for elevations, radii and scales; a value beyond it
// would be clipped when put into the control.
constexpr double kBig = 1e12;

} // namespace

// The dialog is usable only after SetKvFenceProfileSegy has given it a profile; until then Apply,
// Refresh Data and the other actions return without doing anything.
TfKvFenceProfileSegyEditor::TfKvFenceProfileSegyEditor(QWidget *AOwner)
    : QDialog(AOwner), FTempNodes(std::make_unique<TqmCoords>())
{
    SetHelpContext(this, 10110);
    setObjectName(QStringLiteral("fKvFenceProfileSegyEditor"));
    // Closing the dialog also schedules its deletion, so it must be created with new and not on
    // the stack. The destructor then saves the layout.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Segy Profile"));
    // A window of its own (its own taskbar button), not resizable.
    setWindowFlag(Qt::Window);
    setSizeGripEnabled(false);
    // Must run before the registry is read, since the grids whose column widths are restored are
    // created here.
    BuildControls();
    try {
        if (TqmRegistry *reg = ProgramRegistry()) {
            reg->GetValue(this);
            reg->GetColWidths(this, QStringLiteral("NodesGrid"), sgNodes);
            reg->GetColWidths(this, QStringLiteral("BuffersGrid"), sgBuffers);
        }
    } catch (...) {
        // A failed restore is logged and the dialog opens with its built-in widths, so damaged
        // settings cannot keep the editor from opening.
        LogCaught(QStringLiteral("TfKvFenceProfileSegyEditor"), QStringLiteral("Create"));
    }
    // The dialog starts on the General page, whatever page the steps above left current.
    pcMain->setCurrentIndex(0);
}

// Saves the layout and tells the profile that its editor is going away. The grids can still be
// read here because Qt deletes child widgets later, in the base class destructor. The catch is
// needed because an exception that leaves a destructor ends the program.
TfKvFenceProfileSegyEditor::~TfKvFenceProfileSegyEditor()
{
    try {
        if (TqmRegistry *reg = ProgramRegistry()) {
            reg->SetValue(this);
            reg->SetColWidths(this, QStringLiteral("NodesGrid"), sgNodes);
            reg->SetColWidths(this, QStringLiteral("BuffersGrid"), sgBuffers);
        }
        if (FProfile)
            FProfile->OnBeforeEditorClose(this);
    } catch (...) {
        LogCaught(QStringLiteral("TfKvFenceProfileSegyEditor"), QStringLiteral("Destroy"));
    }
}

// Creates the pages and connects the signals; called once, from the constructor. The choice of
// signal matters: clicked and activated come from user actions, while valueChanged also fires when
// code calls setValue, so handlers of valueChanged need the FInitializing guard.
void TfKvFenceProfileSegyEditor::BuildControls()
{
    auto *layout = new QVBoxLayout(this);
    // The dialog takes the size its layout asks for and cannot be resized by the user, so it also
    // shrinks or grows when controls are hidden or shown.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    pcMain = new QTabWidget(this);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    layout->addWidget(pcMain);
    // Stores the new page in the caller's member before returning it, so the page pointer is valid
    // from the next statement on and can serve as parent for the controls.
    auto page = [this](QWidget *&APage, const QString &ACaption, const QString &AName) {
        APage = new QWidget(pcMain);
        APage->setObjectName(AName);
        pcMain->addTab(APage, ACaption);
        return APage;
    };
    // Fills the caller's member and returns the box for direct use in a layout call. A member such
    // as cbBlankingActive must not be used, for instance in a connect loop, before its check call
    // has run.
    auto check = [](QCheckBox *&ABox, const QString &ACaption, const QString &AName, QWidget *AParent) {
        ABox = new QCheckBox(ACaption, AParent);
        ABox->setObjectName(AName);
        return ABox;
    };
    // Wraps an action so that it is skipped while InitControls fills the controls. FInitializing
    // is read when the signal arrives, not when the connection is made.
    auto unlessInit = [this](auto AAction) {
        return [this, AAction] {
            if (!FInitializing)
                AAction();
        };
    };
    // Marks the blanking as out of date; Apply and RefreshData then call UpdateBlanking.
    const auto blanking = unlessInit([this] { FUpdateBlanking = true; });
    // Marks the plotted picture as out of date; the next Apply asks whether to read and plot
    // again.
    const auto bitmap = unlessInit([this] { FBitmapChanged = true; });

    // General
    {
        auto *f = new QFormLayout(page(tsGeneral, QStringLiteral("General"), QStringLiteral("tsGeneral")));
        leName = new QLineEdit(tsGeneral);
        f->addRow(QStringLiteral("Name:"), leName);
        mRemark = new QPlainTextEdit(tsGeneral);
        mRemark->setMaximumHeight(60);
        f->addRow(QStringLiteral("Remark:"), mRemark);
        // Cuts the remark to 255 characters as it is typed or pasted, so a paste of 300 loses its
        // last 45. setPlainText emits textChanged again, but that second pass finds exactly 255
        // and stops.
        connect(mRemark, &QPlainTextEdit::textChanged, this, [this] {
            if (mRemark->toPlainText().size() > 255) {
                QString t = mRemark->toPlainText();
                t.truncate(255);
                mRemark->setPlainText(t);
            }
        });
        f->addRow(check(cbVisible, QStringLiteral("Visible"), QStringLiteral("cbVisible"), tsGeneral));
        f->addRow(
            check(cbBlankingActive, QStringLiteral("Blanking Active"), QStringLiteral("cbBlankingActive"), tsGeneral));
        f->addRow(check(cbRoundedBuffers, QStringLiteral("Rounded Buffer Ends"), QStringLiteral("cbRoundedBuffers"),
                        tsGeneral));
        f->addRow(check(cbOutline, QStringLiteral("Outline"), QStringLiteral("cbOutline"), tsGeneral));
        f->addRow(check(cbHideCrossing, QStringLiteral("Hide Crossing"), QStringLiteral("cbHideCrossing"), tsGeneral));
        f->addRow(check(cbSolidPolyline, QStringLiteral("Solid Layer At Polyline"), QStringLiteral("cbSolidPolyline"),
                        tsGeneral));
        f->addRow(
            check(cbSolidBuffer, QStringLiteral("Solid Layer At Buffer"), QStringLiteral("cbSolidBuffer"), tsGeneral));
        for (QCheckBox *b : {cbBlankingActive, cbSolidPolyline, cbRoundedBuffers})
            connect(b, &QCheckBox::clicked, this, blanking);
        gbFence = new QGroupBox(QStringLiteral("SEGY Vertical Position"), tsGeneral);
        auto *g = new QFormLayout(gbFence);
        rbManualPosition = new QRadioButton(QStringLiteral("Manual Positioning"), gbFence);
        rbUSeFileElevation =
            new QRadioButton(QStringLiteral("Use Elevation from Segy file (Receiver Group Elevation)"), gbFence);
        rbManualPosition->setChecked(true);
        seTopElevation = FloatEdit(gbFence, -kBig, kBig);
        seTopElevation->setValue(100);
        seBottomElevation = FloatEdit(gbFence, -kBig, kBig);
        seBottomElevation->setValue(-100);
        seBandThickness = FloatEdit(gbFence, 0, kBig);
        seBandThickness->setValue(100);
        g->addRow(rbManualPosition);
        g->addRow(QStringLiteral("Top Elevation:"), seTopElevation);
        g->addRow(QStringLiteral("Bottom Elevation:"), seBottomElevation);
        g->addRow(rbUSeFileElevation);
        g->addRow(QStringLiteral("Data Depth:"), seBandThickness);
        f->addRow(gbFence);
        // clicked is not emitted by setChecked, so loading a profile does not set the flag here
        // and no guard is needed; InitControls calls UpdateEnabled itself.
        for (QRadioButton *r : {rbManualPosition, rbUSeFileElevation})
            connect(r, &QRadioButton::clicked, this, [this] {
                UpdateEnabled();
                FBitmapChanged = true;
            });
        // Connected after the default values were set above, so those setValue calls do not count
        // as edits.
        for (QDoubleSpinBox *e : {seTopElevation, seBottomElevation, seBandThickness})
            connect(e, &QDoubleSpinBox::valueChanged, this, bitmap);
    }
    // Data
    {
        auto *v = new QVBoxLayout(page(tsData, QStringLiteral("Data"), QStringLiteral("tsData")));
        auto *g = new QGroupBox(QStringLiteral("Segy Dataset"), tsData);
        auto *gv = new QVBoxLayout(g);
        frDatasetSegy = new TfrKalvoraDataset(g);
        frDatasetSegy->setObjectName(QStringLiteral("frDatasetSegy"));
        gv->addWidget(frDatasetSegy);
        v->addWidget(g);
        v->addStretch();
        connect(frDatasetSegy, &TfrKalvoraDataset::OnChange, this, bitmap);
    }
    // Nodes
    {
        auto *v = new QVBoxLayout(page(tsNodes, QStringLiteral("Nodes"), QStringLiteral("tsNodes")));
        sgNodes = new TqmStringGrid(tsNodes);
        sgNodes->setObjectName(QStringLiteral("sgNodes"));
        sgNodes->SetColCount(3);
        sgNodes->SetRowCount(2);
        sgNodes->SetFixedCols(1);
        sgNodes->SetFixedRows(1);
        // Nodes cannot be typed in; this table shows FTempNodes, which changes through Calculate
        // Nodes, a data refresh or a reload of the controls.
        sgNodes->setEditTriggers(QAbstractItemView::NoEditTriggers);
        const int widths[] = {40, 110, 110};
        const char *titles[] = {"Node", "Easting", "Northing"};
        for (int c = 0; c < 3; ++c) {
            sgNodes->SetColWidths(c, widths[c]);
            sgNodes->SetCells(c, 0, QString::fromLatin1(titles[c]));
        }
        v->addWidget(sgNodes);
        auto *h = new QHBoxLayout;
        lLengthText = new QLabel(QStringLiteral("Profile Length:"), tsNodes);
        lLengthValue = new QLabel(tsNodes);
        bExport = new QPushButton(QStringLiteral("Export..."), tsNodes);
        bExportKML = new QPushButton(QStringLiteral("Export kml..."), tsNodes);
        h->addWidget(lLengthText);
        h->addWidget(lLengthValue);
        h->addStretch();
        h->addWidget(bExport);
        h->addWidget(bExportKML);
        v->addLayout(h);
        gbNodesSimplify = new QGroupBox(QStringLiteral("Fence Node Simplification"), tsNodes);
        auto *g = new QHBoxLayout(gbNodesSimplify);
        seNodesSimplifyPrecision = new QSpinBox(gbNodesSimplify);
        seNodesSimplifyPrecision->setRange(0, 1000000000);
        seNodesSimplifyPrecision->setValue(30);
        bNodesSimplifyUpdate = new QPushButton(QStringLiteral("Calculate Nodes"), gbNodesSimplify);
        g->addWidget(new QLabel(QStringLiteral("Precision:"), gbNodesSimplify));
        g->addWidget(seNodesSimplifyPrecision);
        g->addWidget(bNodesSimplifyUpdate);
        v->addWidget(gbNodesSimplify);
        connect(bNodesSimplifyUpdate, &QPushButton::clicked, this, [this] { CalculateNodes(); });
        // Editing the precision just marks the nodes as out of date. They are recalculated by the
        // button or, at the latest, by Apply or ReadControls, so stepping through values does not
        // simplify the nodes at every step.
        connect(seNodesSimplifyPrecision, &QSpinBox::valueChanged, this, unlessInit([this] {
                    FPrecisionChanged = true;
                    FUpdateBlanking = true;
                }));
        // The exports write the profile's applied nodes.
        connect(bExport, &QPushButton::clicked, this, [this] {
            if (FProfile)
                FProfile->ExportFenceNodesDialogCSV();
        });
        connect(bExportKML, &QPushButton::clicked, this, [this] {
            if (!FProfile)
                return;
            // The user states which coordinate system the nodes are in; a code of 0 or less ends
            // here without an export. The 4326 passed on is the EPSG code of WGS 84 longitude and
            // latitude, which KML expects.
            const int epsg = TTatukUtils::Tatuk_SelectCS_Epsg(this);
            if (epsg > 0)
                FProfile->ExportFenceNodesDialogKML(epsg, 4326);
        });
    }
    // Material
    {
        auto *v = new QVBoxLayout(page(tsMaterial, QStringLiteral("Material"), QStringLiteral("tsMaterial")));
        auto *gbMaterial = new QGroupBox(QStringLiteral("Properties"), tsMaterial);
        auto *g = new QHBoxLayout(gbMaterial);
        lMaterialAlpha = new QLabel(QStringLiteral("Opacity:"), gbMaterial);
        // Opacity runs from 0 (fully transparent) to 1 (opaque), the range of the material's
        // diffuse alpha.
        seMaterialAlpha = FloatEdit(gbMaterial, 0, 1, 0.1);
        bMaterial = new QPushButton(QStringLiteral("Advanced..."), gbMaterial);
        g->addWidget(lMaterialAlpha);
        g->addWidget(seMaterialAlpha);
        g->addWidget(bMaterial);
        v->addWidget(gbMaterial);
        auto *r = new QHBoxLayout;
        cboBitmapResolution = new QComboBox(tsMaterial);
        // The order and number of these entries must match ResolutionOfEntry, which computes the
        // width from the index and does not read the text.
        cboBitmapResolution->addItems(
            {QStringLiteral("512"), QStringLiteral("1024"), QStringLiteral("2048"), QStringLiteral("4096")});
        cboBitmapResolution->setCurrentIndex(2);
        cboBitmapResolution->setToolTip(QStringLiteral("The resulting surface bitmap resolution"));
        r->addWidget(new QLabel(QStringLiteral("Horizontal Bitmap Resolution [pixels]:"), tsMaterial));
        r->addWidget(cboBitmapResolution);
        v->addLayout(r);
        auto *gbColorPlot = new QGroupBox(QStringLiteral("Color Plot"), tsMaterial);
        auto *c = new QVBoxLayout(gbColorPlot);
        auto *ch = new QHBoxLayout;
        check(cbColorActive, QStringLiteral("Active"), QStringLiteral("cbColorActive"), gbColorPlot);
        bColorScale = new QPushButton(QStringLiteral("Color Scale..."), gbColorPlot);
        ch->addWidget(cbColorActive);
        ch->addWidget(bColorScale);
        c->addLayout(ch);
        ColorBar = new TqmColorBar(gbColorPlot);
        ColorBar->setMinimumHeight(40);
        c->addWidget(ColorBar);
        v->addWidget(gbColorPlot);
        gbWigglePlot = new QGroupBox(QStringLiteral("Wiggle Plot"), tsMaterial);
        auto *w = new QVBoxLayout(gbWigglePlot);
        w->addWidget(check(cbWiggleActive, QStringLiteral("Active"), QStringLiteral("cbWiggleActive"), gbWigglePlot));
        v->addWidget(gbWigglePlot);
        // The group is hidden, but its box is still loaded from WiggleActive and written back to
        // it, so a profile that has wiggles switched on keeps them through an Apply.
        gbWigglePlot->setVisible(false);
        v->addStretch();
        connect(bMaterial, &QPushButton::clicked, this, [this] { MaterialClick(); });
        connect(bColorScale, &QPushButton::clicked, this, [this] { ColorScaleClick(); });
        // activated reports a choice by the user, so setCurrentIndex in InitControls does not mark
        // the picture as changed.
        connect(cboBitmapResolution, &QComboBox::activated, this, bitmap);
        for (QCheckBox *b : {cbColorActive, cbWiggleActive})
            connect(b, &QCheckBox::clicked, this, bitmap);
    }
    // Labels
    {
        auto *v = new QVBoxLayout(page(tsLabels, QStringLiteral("Labels"), QStringLiteral("tsLabels")));
        frFenceLabels = new TfrKalvoraLabelTop(tsLabels);
        v->addWidget(frFenceLabels);
        v->addStretch();
    }
    // Buffers
    {
        auto *v = new QVBoxLayout(page(tsBuffers, QStringLiteral("Buffers"), QStringLiteral("tsBuffers")));
        sgBuffers = new TqmStringGrid(tsBuffers);
        sgBuffers->setObjectName(QStringLiteral("sgBuffers"));
        sgBuffers->SetColCount(2);
        sgBuffers->SetRowCount(2);
        sgBuffers->SetFixedCols(1);
        sgBuffers->SetFixedRows(1);
        sgBuffers->SetColWidths(0, 250);
        sgBuffers->SetColWidths(1, 90);
        sgBuffers->SetCells(0, 0, QStringLiteral("Object"));
        sgBuffers->SetCells(1, 0, QStringLiteral("Buffer"));
        v->addWidget(sgBuffers);
        auto *h = new QHBoxLayout;
        seDefaultBuffer = FloatEdit(tsBuffers, 0, kBig);
        bDefaultBuffer = new QPushButton(QStringLiteral("Set All Buffers To Default"), tsBuffers);
        h->addWidget(new QLabel(QStringLiteral("Default Buffer Radius:"), tsBuffers));
        h->addWidget(seDefaultBuffer);
        h->addWidget(bDefaultBuffer);
        v->addLayout(h);
        // A click into the table already counts as a change of the buffers, even if the text is
        // left as it was; the cost is at most one extra blanking pass.
        connect(sgBuffers, &QTableWidget::cellClicked, this, blanking);
        connect(bDefaultBuffer, &QPushButton::clicked, this, [this] { SetAllBuffersToDefault(); });
    }
    // Window
    {
        auto *v = new QVBoxLayout(page(tsWindow, QStringLiteral("Window"), QStringLiteral("tsWindow")));
        auto *gbWindow = new QGroupBox(QStringLiteral("Window"), tsWindow);
        auto *w = new QFormLayout(gbWindow);
        w->addRow(check(cbWinVisible, QStringLiteral("Visible"), QStringLiteral("cbWinVisible"), gbWindow));
        w->addRow(check(cbWinScaleFixed, QStringLiteral("Fixed Scale"), QStringLiteral("cbWinScaleFixed"), gbWindow));
        lWinScaleValue = new QLabel(QStringLiteral("Vertical Scale:"), gbWindow);
        seWinScaleValue = FloatEdit(gbWindow, 1, kBig);
        seWinScaleValue->setValue(5);
        w->addRow(lWinScaleValue, seWinScaleValue);
        lWinScalePPU = new QLabel(QStringLiteral("Pixels Per Unit:"), gbWindow);
        seWinScalePPU = FloatEdit(gbWindow, 0, kBig, 0.1);
        seWinScalePPU->setValue(1);
        w->addRow(lWinScalePPU, seWinScalePPU);
        v->addWidget(gbWindow);
        auto *gbDrawing = new QGroupBox(QStringLiteral("Drawing"), tsWindow);
        auto *d = new QVBoxLayout(gbDrawing);
        d->addWidget(
            check(cbWinShowNodes, QStringLiteral("Show Profile Nodes"), QStringLiteral("cbWinShowNodes"), gbDrawing));
        d->addWidget(check(cbWinShowCrossPro, QStringLiteral("Show Crossing Profiles"),
                           QStringLiteral("cbWinShowCrossPro"), gbDrawing));
        d->addWidget(check(cbWinShowScale, QStringLiteral("Show Scale"), QStringLiteral("cbWinShowScale"), gbDrawing));
        d->addWidget(check(cbChartGridBottom, QStringLiteral("Vertical Grid Lines"),
                           QStringLiteral("cbChartGridBottom"), gbDrawing));
        d->addWidget(check(cbChartGridLeft, QStringLiteral("Horizontal Grid Lines"), QStringLiteral("cbChartGridLeft"),
                           gbDrawing));
        d->addWidget(check(cbWinShowCrossReg, QStringLiteral("Show Crossing Regions"),
                           QStringLiteral("cbWinShowCrossReg"), gbDrawing));
        v->addWidget(gbDrawing);
        auto *gbOrtho = new QGroupBox(QStringLiteral("Orthogonal Profile"), tsWindow);
        auto *o = new QFormLayout(gbOrtho);
        o->addRow(
            check(cbOrthoFixedBuffer, QStringLiteral("Fixed Buffer"), QStringLiteral("cbOrthoFixedBuffer"), gbOrtho));
        lOrthoBufferFixed = new QLabel(QStringLiteral("Buffer:"), gbOrtho);
        seOrthoBufferFixed = FloatEdit(gbOrtho, 1, kBig, 10);
        seOrthoBufferFixed->setValue(5);
        o->addRow(lOrthoBufferFixed, seOrthoBufferFixed);
        v->addWidget(gbOrtho);
        v->addStretch();
        // Takes effect at once, without Apply: the profile window is shown or hidden while the
        // dialog stays open.
        connect(cbWinVisible, &QCheckBox::clicked, this, [this](bool AChecked) {
            if (!FInitializing && FProfile)
                FProfile->SetProfileWindowVisible(AChecked);
        });
        // These two boxes merely switch the fields that depend on them; their own values reach the
        // profile with the next ReadControls.
        connect(cbWinScaleFixed, &QCheckBox::clicked, this, [this] { UpdateEnabled(); });
        connect(cbOrthoFixedBuffer, &QCheckBox::clicked, this, [this] { UpdateEnabled(); });
    }

    auto *buttons = new QHBoxLayout;
    bRefreshData = new QPushButton(QStringLiteral("Refresh Data..."), this);
    buttons->addWidget(bRefreshData);
    buttons->addStretch();
    bOK = new QPushButton(QStringLiteral("OK"), this);
    // Enter triggers OK, which applies and then closes.
    bOK->setDefault(true);
    bApply = new QPushButton(QStringLiteral("Apply"), this);
    bClose = new QPushButton(QStringLiteral("Close"), this);
    for (QPushButton *b : {bOK, bApply, bClose})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(bOK, &QPushButton::clicked, this, [this] { OK(); });
    connect(bApply, &QPushButton::clicked, this, [this] { Apply(); });
    connect(bClose, &QPushButton::clicked, this, &QWidget::close);
    connect(bRefreshData, &QPushButton::clicked, this, [this] { RefreshData(); });
}

// Attaches the dialog to a profile and loads it; the pointer is kept, and this class does not
// delete the profile. With nullptr the controls keep their contents and the actions do nothing.
void TfKvFenceProfileSegyEditor::SetKvFenceProfileSegy(TekKvFenceProfileSegy *AProfile)
{
    FProfile = AProfile;
    InitControls();
}

// Each entry doubles the one before: 0 gives 512, 1 gives 1024, 2 gives 2048 and 3 gives 4096. The
// clamp turns the -1 of a combo box without a selection into 512.
int TfKvFenceProfileSegyEditor::ResolutionOfEntry(int AIndex)
{
    return 512 << std::clamp(AIndex, 0, 3);
}

// Picks the smallest entry that is at least as wide as the stored resolution: 300 gives entry 0
// (512) and 3000 gives entry 3 (4096). Anything above 4096 also ends at entry 3.
int TfKvFenceProfileSegyEditor::EntryOfResolution(int AResolution)
{
    for (int i = 0; i < 3; ++i)
        if (AResolution <= ResolutionOfEntry(i))
            return i;
    return 3;
}

// Loads every page from the profile and drops all pending edits, so it also serves as a reset
// after the material editor. FInitializing stays set throughout, to keep the setValue calls from
// being taken for user input.
void TfKvFenceProfileSegyEditor::InitControls()
{
    if (!FProfile)
        return;
    FInitializing = true;
    TekKvFenceProfileSegy &p = *FProfile;
    const TekKvFenceProfile::TSettings &s = p.Settings();
    leName->setText(p.DisplayName());
    cbVisible->setChecked(p.Visible());
    cbBlankingActive->setChecked(p.BlankingActive());
    cbOutline->setChecked(p.OutlineVisible());
    cbRoundedBuffers->setChecked(s.RoundedBuffers);
    cbHideCrossing->setChecked(p.HideCrossing());
    cbSolidPolyline->setChecked(s.SolidPolyline);
    cbSolidBuffer->setChecked(s.SolidBuffer);

    (p.UseSegyElevation ? rbUSeFileElevation : rbManualPosition)->setChecked(true);
    // In file elevation mode the two boxes are left as they are, since they are disabled and
    // ReadControls derives top and bottom from the file instead.
    if (rbManualPosition->isChecked()) {
        seTopElevation->setValue(p.Top());
        seBottomElevation->setValue(p.Bottom());
    }
    seBandThickness->setValue(p.BandThickness);
    mRemark->setPlainText(p.Remark().left(255));

    frDatasetSegy->InitControls(p.DatasetName(), TekKvDatasetType::dstSegy);
    // Clamped to the spin box's range before the cast, because converting a double that does not
    // fit into int is undefined.
    seNodesSimplifyPrecision->setValue(int(std::clamp(p.SimplifyPrecision, 0.0, 1e9)));
    // FTempNodes is the dialog's working set: Calculate Nodes refills it, and ReadControls assigns
    // it to the profile only when FFenceNodesChanged is set.
    FTempNodes->Assign(p.FenceNodes());
    InitControlsNodes(*FTempNodes);

    const TGLMaterial &m = p.GLFreeform()->Material();
    seMaterialAlpha->setValue(m.FrontProperties().DiffuseAlpha());
    // Opacity can be edited only when the material blends by transparency; with other blending
    // modes the value is shown but disabled.
    const bool blend = m.BlendingMode() == TBlendingMode::bmTransparency;
    seMaterialAlpha->setEnabled(blend);
    lMaterialAlpha->setEnabled(blend);
    // Remembers which entry stands for the stored width. A stored 1500 shows as entry 2 (2048),
    // and as long as entry 2 stays selected ReadControls leaves the 1500 alone.
    FResolutionEntryShown = EntryOfResolution(p.BitmapResolution);
    cboBitmapResolution->setCurrentIndex(FResolutionEntryShown);
    cbColorActive->setChecked(p.ColorActive);
    cbWiggleActive->setChecked(p.WiggleActive);
    ColorBar->SetColorScale(p.ColorScale());

    seDefaultBuffer->setValue(p.GetDefaultBuffer());
    InitControlsBuffers();
    frFenceLabels->Settings = p.LabelSettings();
    frFenceLabels->InitControls();

    cbWinVisible->setChecked(p.GetProfileWindowVisible());
    seWinScaleValue->setValue(s.WinScaleValue);
    seWinScalePPU->setValue(s.WinScalePPU);
    cbWinScaleFixed->setChecked(s.WinScaleFixed);
    cbWinShowNodes->setChecked(s.WinShowNodes);
    cbWinShowCrossPro->setChecked(s.WinShowCrossPro);
    cbWinShowCrossReg->setChecked(s.WinShowCrossReg);
    cbWinShowScale->setChecked(s.WinShowScale);
    cbChartGridBottom->setChecked(s.ChartGridBottom);
    cbChartGridLeft->setChecked(s.ChartGridLeft);
    cbOrthoFixedBuffer->setChecked(s.OrthoFixedBuffer);
    seOrthoBufferFixed->setValue(s.OrthoBufferFixed);
    // Needed explicitly, because setChecked does not emit the clicked signals that otherwise lead
    // here.
    UpdateEnabled();

    // Cleared after all controls are filled, so nothing that happened during loading counts as an
    // edit; FInitializing is released last.
    FUpdateBlanking = false;
    FFenceNodesChanged = false;
    FPrecisionChanged = false;
    FBitmapChanged = false;
    FInitializing = false;
}

// Brings the enabled state in line with the mode boxes: elevations for manual positioning, data
// depth for file elevations. Values are not touched, and ReadControls still stores the window
// scales and the orthogonal buffer while their fields are disabled.
void TfKvFenceProfileSegyEditor::UpdateEnabled()
{
    const bool manual = rbManualPosition->isChecked();
    seTopElevation->setEnabled(manual);
    seBottomElevation->setEnabled(manual);
    seBandThickness->setEnabled(!manual);
    const bool fixed = cbWinScaleFixed->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{lWinScaleValue, seWinScaleValue, lWinScalePPU, seWinScalePPU})
        w->setEnabled(fixed);
    lOrthoBufferFixed->setEnabled(cbOrthoFixedBuffer->isChecked());
    seOrthoBufferFixed->setEnabled(cbOrthoFixedBuffer->isChecked());
}

// Lists the given nodes with numbers from 1 and shows their length in the plane. It changes the
// display only, neither FTempNodes nor the profile.
void TfKvFenceProfileSegyEditor::InitControlsNodes(const TqmCoords &ACoords)
{
    const QChar sep = ProgramFormatSettings().DecimalSeparator;
    const int n = ACoords.Count();
    // Keeps one data row below the header even without nodes: 0 nodes give 2 rows and 5 nodes give
    // 6.
    sgNodes->SetRowCount(1 + std::max(1, n));
    // Clears the first data row, which would otherwise go on showing an old node when the new list
    // is empty.
    for (int c = 0; c < 3; ++c)
        sgNodes->SetCells(c, 1, QString());
    for (int i = 0; i < n; ++i) {
        sgNodes->SetCells(0, i + 1, QString::number(i + 1));
        sgNodes->SetCells(1, i + 1, FloatToStrFixed(ACoords[i]->Easting(), 3, sep));
        sgNodes->SetCells(2, i + 1, FloatToStrFixed(ACoords[i]->Northing(), 3, sep));
    }
    lLengthValue->setText(FloatToStrFixed(ACoords.GetLengthXY(), 3, sep));
}

// Fills the table from the profile's buffer list, with item i in row i + 1. ReadControlsBuffers
// relies on the same positions, so the rows must not be sorted or moved.
void TfKvFenceProfileSegyEditor::InitControlsBuffers()
{
    if (!FProfile)
        return;
    // Brings the list up to date before it is counted and shown.
    FProfile->UpdateBufferInfos();
    const TekKvBufferInfos *infos = FProfile->BufferInfosRead();
    const int n = infos->Count();
    sgBuffers->SetRowCount(1 + std::max(1, n));
    // Row 1 remains as an empty placeholder when there are no buffers; code that walks the table
    // recognises it by its empty name.
    sgBuffers->SetCells(0, 1, QString());
    sgBuffers->SetCells(1, 1, QString());
    const QChar sep = ProgramFormatSettings().DecimalSeparator;
    for (int i = 0; i < n; ++i) {
        sgBuffers->SetCells(0, i + 1, infos->Items(i)->DisplayName());
        sgBuffers->SetCells(1, i + 1, FloatToStrFixed(infos->Items(i)->Buffer(), 2, sep));
    }
    sgBuffers->setCurrentCell(1, 1);
}

// Writes the radii back by position. Text that is not a number leaves that buffer unchanged,
// though ValidateInput has normally refused it before.
void TfKvFenceProfileSegyEditor::ReadControlsBuffers()
{
    if (!FProfile)
        return;
    TekKvBufferInfos *infos = FProfile->BufferInfos();
    const QChar sep = ProgramFormatSettings().DecimalSeparator;
    // Bounded by both the list and the table, so a list that has grown since the table was filled
    // does not lead past the last row: 3 items against a header and 2 rows update 2 items.
    for (int i = 0; i < infos->Count() && i + 1 < sgBuffers->RowCount(); ++i) {
        double v = 0;
        if (TryStrToFloat(sgBuffers->Cells(1, i + 1), v, sep))
            infos->Items(i)->SetBuffer(v);
    }
}

// Puts the default radius into the named rows of the table; the profile gets the values when
// ReadControls runs.
void TfKvFenceProfileSegyEditor::SetAllBuffersToDefault()
{
    const QString text = FloatToStrFixed(seDefaultBuffer->value(), 2, ProgramFormatSettings().DecimalSeparator);
    for (int r = 1; r < sgBuffers->RowCount(); ++r)
        if (!sgBuffers->Cells(0, r).isEmpty())
            sgBuffers->SetCells(1, r, text);
    // Set by hand, because changing cells from code does not emit cellClicked.
    FUpdateBlanking = true;
}

// Computes the working nodes from the full list of trace positions and not from the nodes shown,
// so a coarse precision loses nothing for good: going from 100 back to 10 brings the detail back.
// The profile's own nodes stay as they are until ReadControls runs.
void TfKvFenceProfileSegyEditor::CalculateNodes()
{
    if (!FProfile)
        return;
    const int precision = seNodesSimplifyPrecision->value();
    // A precision of 0 means no simplification: one node for each trace of the file.
    if (precision > 0)
        SimplifyFenceNodes(FProfile->SegyNodes(), *FTempNodes, precision);
    else
        FTempNodes->Assign(&FProfile->SegyNodes());
    InitControlsNodes(*FTempNodes);
    FFenceNodesChanged = true;
    FUpdateBlanking = true;
    // The nodes now match the precision, so Apply does not have to compute them again.
    FPrecisionChanged = false;
}

// Checks the input without writing to the profile and stops at the first problem, bringing the
// page concerned to the front before the message appears. ACheckNodes is false for a data refresh,
// which replaces the nodes anyway.
bool TfKvFenceProfileSegyEditor::ValidateInput(bool ACheckNodes)
{
    if (seTopElevation->value() < seBottomElevation->value()) {
        pcMain->setCurrentWidget(tsGeneral);
        seTopElevation->setFocus();
        AskUser(QStringLiteral("Top elevation must be bigger than bottom elevation!"), TMsgDlgType::mtInformation,
                {TMsgDlgBtn::mbOK});
        return false;
    }
    if (frDatasetSegy->GetDatasetName().isEmpty()) {
        pcMain->setCurrentWidget(tsData);
        frDatasetSegy->bSelect->setFocus();
        AskUser(QStringLiteral("Segy dataset is not selected!"), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return false;
    }
    // The count matters only for recalculated nodes, as unchanged ones are not written back. A
    // fence needs two nodes to span a wall.
    if (ACheckNodes && FFenceNodesChanged && FTempNodes->Count() < 2) {
        pcMain->setCurrentWidget(tsNodes);
        AskUser(QStringLiteral("Number of nodes must be at least 2"), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return false;
    }
    const QChar sep = ProgramFormatSettings().DecimalSeparator;
    for (int r = 1; r < sgBuffers->RowCount(); ++r) {
        // Skips the empty placeholder row, whose blank radius would otherwise be refused as an
        // invalid number.
        if (sgBuffers->Cells(0, r).isEmpty())
            continue;
        double v = 0;
        if (!TryStrToFloat(sgBuffers->Cells(1, r), v, sep)) {
            pcMain->setCurrentWidget(tsBuffers);
            AskUser(QStringLiteral("Invalid buffer radius value: ") + sgBuffers->Cells(0, r) + QStringLiteral(" (row ")
                        + QString::number(r) + QStringLiteral(")"),
                    TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
            return false;
        }
    }
    return true;
}

// Writes the controls to the profile and expects ValidateInput to have passed. Blanking is left to
// UpdateBlanking, and the caller makes the geometry updates afterwards. AAskBitmapRefresh is false
// when the caller reads the dataset itself, which saves a needless question and a second read.
void TfKvFenceProfileSegyEditor::ReadControls(bool AAskBitmapRefresh)
{
    if (!FProfile)
        return;
    TekKvFenceProfileSegy &p = *FProfile;
    TekKvFenceProfile::TSettings &s = p.Settings();
    p.SetDisplayName(leName->text());
    p.SetVisible(cbVisible->isChecked());
    p.SetOutlineVisible(cbOutline->isChecked());
    s.RoundedBuffers = cbRoundedBuffers->isChecked();
    p.SetHideCrossing(cbHideCrossing->isChecked());
    s.SolidPolyline = cbSolidPolyline->isChecked();
    s.SolidBuffer = cbSolidBuffer->isChecked();
    p.SetRemark(mRemark->toPlainText().left(255));
    p.SetDatasetName(frDatasetSegy->GetDatasetName());
    p.UseSegyElevation = rbUSeFileElevation->isChecked();

    if (rbManualPosition->isChecked()) {
        p.TopManual = seTopElevation->value();
        p.BottomManual = seBottomElevation->value();
    } else {
        // From the highest receiver group elevation down to the data depth
        // below the lowest one.
        const double depth = seBandThickness->value();
        p.SetTop(p.SegyMaxElevation());
        p.SetBottom(p.SegyMinElevation() - depth);
        p.BandThickness = depth;
        p.TopManual = p.SegyMaxElevation();
        p.BottomManual = p.SegyMinElevation() - depth;
    }

    // Has to come before the test of FFenceNodesChanged, which CalculateNodes sets. Apply has
    // already done this step, so it matters for the refresh path.
    if (FPrecisionChanged)
        CalculateNodes();
    p.SimplifyPrecision = seNodesSimplifyPrecision->value();
    if (FFenceNodesChanged) {
        p.FenceNodes()->Assign(FTempNodes.get());
        // Cleared once the nodes are handed over, so a later Apply does not assign them again over
        // nodes read in the meantime.
        FFenceNodesChanged = false;
    }

    p.GLFreeform()->Material().FrontProperties().SetDiffuseAlpha(float(seMaterialAlpha->value()));
    // A stored resolution that no entry stands for stays until another entry is chosen.
    if (cboBitmapResolution->currentIndex() != FResolutionEntryShown) {
        p.BitmapResolution = ResolutionOfEntry(cboBitmapResolution->currentIndex());
        FResolutionEntryShown = cboBitmapResolution->currentIndex();
    }
    p.ColorActive = cbColorActive->isChecked();
    p.WiggleActive = cbWiggleActive->isChecked();

    // The default radius is stored as a general program setting, not in this profile.
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(TekKalvoraGlobal::GeneralSettingsKey(), QStringLiteral("DefaultBuffer"),
                      seDefaultBuffer->value());
    ReadControlsBuffers();
    frFenceLabels->ReadControls();

    s.WinScaleValue = seWinScaleValue->value();
    s.WinScalePPU = seWinScalePPU->value();
    p.SetWinScaleFixed(cbWinScaleFixed->isChecked());
    s.WinShowNodes = cbWinShowNodes->isChecked();
    s.WinShowCrossPro = cbWinShowCrossPro->isChecked();
    s.WinShowCrossReg = cbWinShowCrossReg->isChecked();
    s.WinShowScale = cbWinShowScale->isChecked();
    p.SetChartGridBottom(cbChartGridBottom->isChecked());
    p.SetChartGridLeft(cbChartGridLeft->isChecked());
    s.OrthoFixedBuffer = cbOrthoFixedBuffer->isChecked();
    s.OrthoBufferFixed = seOrthoBufferFixed->value();

    // The question comes only when something that affects the picture was changed. After a No the
    // flag stays set, so the next Apply asks again.
    if (AAskBitmapRefresh && FBitmapChanged
        && AskUser(QStringLiteral("Bitmap must be refreshed from dataset to apply bitmap changes. Refresh now?"),
                   TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
               == TModalResult::mrYes) {
        // Runs after all settings above are stored, because the new plot is made from them.
        p.RefreshData();
        FBitmapChanged = false;
    }
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvoraManager *m = g->KalvoraManager()) {
            m->RefreshTree();
            m->ObjectChanged(FProfile);
        }
}

// Brings the profile's blanking in line with the check box and clears the flag. ReadControls does
// not store that box, so a click on it must set FUpdateBlanking or it would have no effect. Call
// this after nodes and buffers have been written, since blanking is computed from them.
void TfKvFenceProfileSegyEditor::UpdateBlanking()
{
    if (!FProfile)
        return;
    if (cbBlankingActive->isChecked()) {
        // Already blanking: off and on again, so changed buffers and nodes count.
        if (FProfile->BlankingActive())
            FProfile->SetBlankingActive(false);
        FProfile->SetBlankingActive(true);
    } else if (FProfile->BlankingActive()) {
        FProfile->SetBlankingActive(false);
    }
    FUpdateBlanking = false;
}

// Reports the profile as changed to the manager; without a program global or manager it does
// nothing.
void TfKvFenceProfileSegyEditor::ChangedInManager()
{
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvoraManager *m = g->KalvoraManager())
            m->ObjectChanged(FProfile);
}

// Validates, stores and then updates the profile step by step. Returns false, with the profile's
// settings unwritten, when there is no profile or the input is refused, which lets OK keep the
// dialog open.
bool TfKvFenceProfileSegyEditor::Apply()
{
    if (!FProfile)
        return false;
    // Nodes recalculated from an edited precision are checked like
    // calculated ones.
    if (FPrecisionChanged)
        CalculateNodes();
    if (!ValidateInput(true))
        return false;
    ReadControls(true);
    FProfile->UpdateTopBottom();
    FProfile->UpdateSegments();
    FProfile->UpdateSettings();
    FProfile->UpdateOrtho();
    FProfile->UpdateFreeformLayers();
    // Follows the node and segment updates, so blanking works on the new geometry and buffers.
    if (FUpdateBlanking)
        UpdateBlanking();
    ChangedInManager();
    return true;
}

// After refused input the dialog stays open on the page with the problem, and nothing typed is
// lost.
void TfKvFenceProfileSegyEditor::OK()
{
    if (Apply())
        close();
}

// Stores the controls first, so the dataset is read with the name, resolution and position now
// shown, and then reads and plots again without asking.
void TfKvFenceProfileSegyEditor::RefreshData()
{
    if (!FProfile || !ValidateInput(false))
        return;
    ReadControls(false);
    FProfile->RefreshData();
    FProfile->UpdateSettings();
    if (FUpdateBlanking)
        UpdateBlanking();
    ChangedInManager();
    // The picture has just been requested anew with the current settings, so the next Apply has no
    // reason to ask for it.
    FBitmapChanged = false;
    // The nodes came new from the file.
    FTempNodes->Assign(FProfile->FenceNodes());
    InitControlsNodes(*FTempNodes);
    // The table now shows the profile's own nodes; leaving the flag set would make the next Apply
    // write them back for nothing.
    FFenceNodesChanged = false;
}

void TfKvFenceProfileSegyEditor::BitmapChange()
{
    if (!FInitializing)
        FBitmapChanged = true;
}

// Opens the colour scale editor over the value range of the last plot. The directory last used is
// taken from the registry, or the current directory when there is no registry, and is stored again
// afterwards.
void TfKvFenceProfileSegyEditor::ColorScaleClick()
{
    if (!FProfile)
        return;
    TqmRegistry *reg = ProgramRegistry();
    const QString key = TekKalvoraGlobal::GeneralSettingsKey();
    TfColorScaleEditor editor(this);
    editor.SetLastDir(reg ? reg->GetValue(key, QStringLiteral("LastDirColorScale"), QDir::currentPath())
                          : QDir::currentPath());
    editor.SetColorScale(FProfile->ColorScale());
    editor.SetMinValue(FProfile->SegyMinValue());
    editor.SetMaxValue(FProfile->SegyMaxValue());
    // Apply inside the colour editor runs this dialog's whole Apply, so edits waiting on other
    // pages are validated and stored too, and the user is asked whether to refresh the picture.
    // Capturing this is fine because exec below returns before the local editor goes out of scope.
    editor.SetOnApply([this](QObject *) {
        FBitmapChanged = true;
        Apply();
    });
    editor.exec();
    if (reg)
        reg->SetValue(key, QStringLiteral("LastDirColorScale"), editor.LastDir());
    // Redrawn however the editor was closed, since its Apply may have been used before it was
    // cancelled.
    ColorBar->SetColorScale(FProfile->ColorScale());
}

// Edits the profile's material directly. The reload afterwards is needed for the opacity box: with
// its old value still showing, the next ReadControls would write that over the alpha just chosen.
void TfKvFenceProfileSegyEditor::MaterialClick()
{
    if (!FProfile)
        return;
    ShowMaterialEditor(&FProfile->GLFreeform()->Material(), AllMaterialPages(), false);
    // Also drops what was edited on the other pages since the last Apply.
    InitControls();
}
