/*
 * Lets the user edit one surface, or several at once, on tabs whose controls hold pending values
 * until Apply or OK writes them back. SetKvSurface creates the view model for the attribute grids
 * and then loads the controls; Apply checks the input, writes it, refreshes the grid and tells the
 * manager and the main window. Some controls, such as the shading sliders and the advanced
 * performance dialog, change the surface at once. EnableDisable derives the state of the controls
 * from the surface and the current choices, and multi-edit mode narrows it further.
 */
#include "kvSurfaceEditor.h"
#include "kvObjectEditors.h"
#include "kvSurfaceAdvPerf.h"
#include "kvSurfaceAdvPerfEditor.h"

#include "kvAssociatedObjects.h"
#include "kvDatasetFiles.h"
#include "kvDatasetFrames.h"
#include "kvDatasetGrid.h"
#include "kvDatasetManager.h"
#include "kvEditor.h"
#include "kvCapabilities.h"
#include "kvInterpolation.h"
#include "kvInterpolationSources.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvMessages.h"
#include "kvSource.h"
#include "kvSurface.h"
#include "kvUserQuestion.h"
#include "kvWaitCursor.h"
#include "kvXYZPoints.h"
#include "qmColorScale.h"
#include "qmColorScaleEditor.h"
#include "qmGrid.h"
#include "qmRegistry.h"
#include "qmSymbols.h"
#include "qmSymbolsEditor.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QEvent>
#include <QDir>
#include <QFileInfo>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// The main window refreshes its commands; parameter 1 also refills its list
// of editable objects.
constexpr unsigned kSurfaceEdMainFormUpdate = 2025;

using M = TekKvSurfaceBitmapMode;
// The mode list's items in their order.
const M kModeOfItem[] = {M::sbmColor, M::sbmColorScale, M::sbmMap, M::sbmDataset, M::sbmAttribute, M::sbmSymbols};
// The resolution list shows these numbers as text, and stored resolutions are found again by that
// text. A stored value that is not in the list, such as 1000, leaves the current choice of the
// combo box as it was.
const int kResolutions[] = {128, 256, 512, 1024, 2048, 4096};

// The reverse of kModeOfItem, found by search because an item's position need not equal its enum
// value. A mode that is not in the table gives 0, the single colour. The bound of 6 has to follow
// the length of the table.
int ItemOfMode(M AMode)
{
    for (int i = 0; i < 6; ++i)
        if (kModeOfItem[i] == AMode)
            return i;
    return 0;
}

// Looks a surface up by its display name without regard to case. The first match wins when several
// surfaces share a name, and an empty name or an unknown one gives null, which callers have to
// handle.
TekKvSurface *SurfaceNamed(const QString &AName)
{
    if (AName.isEmpty())
        return nullptr;
    for (TekKvSurface *s : TekKalvoraManager::GetKvObjectsOf<TekKvSurface>())
        if (s->DisplayName().compare(AName, Qt::CaseInsensitive) == 0)
            return s;
    return nullptr;
}

// The profile line style list: each item shows a sample of its line (black
// when selected, else in the surface's colour) and then its name.
class TSurfaceLineStyleDelegate : public QStyledItemDelegate
{
public:
    // The colour comes as a function and not as a value, so the samples follow the colour the form
    // holds when the list is painted, even one that has been chosen but not yet applied.
    TSurfaceLineStyleDelegate(QObject *AParent, std::function<QColor()> ALineColor)
        : QStyledItemDelegate(AParent), FLineColor(std::move(ALineColor))
    {
    }
    void paint(QPainter *APainter, const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const override
    {
        // The entries are in the order of the items in the style list, since the row is used as
        // the index. The row is clamped to 0 to 4 below, so a further item would be drawn like the
        // last one instead of reading past the end.
        static const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                              Qt::DashDotDotLine};
        const bool selected = AOption.state & QStyle::State_Selected;
        const QRect r = AOption.rect;
        APainter->save();
        APainter->fillRect(r, AOption.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
        const int row = std::clamp(AIndex.row(), 0, 4);
        APainter->setPen(QPen(selected ? QColor(Qt::black) : FLineColor(), 1, styles[row]));
        // The sample takes the first 30 pixels of the item and the text starts at 34, which leaves
        // a small gap between them. The 34 returns in sizeHint and has to change together with the
        // one here.
        APainter->drawLine(r.left() + 2, r.top() + 8, r.left() + 30, r.top() + 8);
        APainter->setPen(AOption.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        APainter->drawText(r.adjusted(34, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, AIndex.data().toString());
        APainter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const override
    {
        const QSize s = QStyledItemDelegate::sizeHint(AOption, AIndex);
        // The base class measures the text alone, so the width of the line sample is added. The
        // minimum height of 17 keeps the sample, drawn 8 pixels below the top, near the middle of
        // a low item.
        return {s.width() + 34, std::max(s.height(), 17)};
    }

private:
    std::function<QColor()> FLineColor;
};

// Shows a colour on a label through its style sheet. QColor::name() gives the form #rrggbb, so an
// alpha part would not be shown.
void PaintSwatch(QLabel *ALabel, TColor AColor)
{
    ALabel->setAutoFillBackground(true);
    ALabel->setStyleSheet(
        QStringLiteral("background-color: %1; border: 1px solid gray;").arg(kv::toQColor(AColor).name()));
}

QString NotInThisVersion(const QString &AWhat)
{
    return AWhat + QStringLiteral(" is not part of this version of the program.");
}

} // namespace

// ---------------------------------------------------------------- view model

TSurfaceAttributeViewModel::TSurfaceAttributeViewModel(TekKvSurface *ASurface)
    : AttributeColorScale(std::make_unique<TqmColorScale>()),
      AttributeSymbols(std::make_unique<TqmSymbols>()),
      FSurface(ASurface)
{
    // These are working values: the form changes them while the user edits, and the surface gets
    // them in ApplyChanges. The colour scale and the symbols are separate objects owned by the
    // model, so their editors can work on them without touching the surface's own.
    AttributeMode = int(ASurface->AttributeMode);
    AttributeSurfaceName = ASurface->AttributeSurfaceName();
    AttributeSurfaceNames = ASurface->AttributeSurfaceNames();
    AttributeColorScale->Assign(ASurface->AttributeColorScale());
    AttributeColorScaleSub = ASurface->AttributeColorScaleSub;
    AttributeSymbols->Assign(ASurface->AttributeSymbols());
}

TSurfaceAttributeViewModel::~TSurfaceAttributeViewModel() = default;

void TSurfaceAttributeViewModel::AddSurface(const QString &AName)
{
    // Does not look for duplicates. The form offers only surfaces that are not in the list yet, so
    // a new caller has to make the same check itself.
    AttributeSurfaceNames << AName;
}

void TSurfaceAttributeViewModel::RemoveSurface(const QString &AName)
{
    // The list is searched for the exact text, which fits because the name comes from the table
    // filled from this list. If the removed surface was the active attribute grid, the active name
    // is cleared as well, so it does not point to a grid that is no longer listed.
    const int i = AttributeSurfaceNames.indexOf(AName);
    if (i >= 0)
        AttributeSurfaceNames.removeAt(i);
    if (AName.compare(AttributeSurfaceName, Qt::CaseInsensitive) == 0)
        AttributeSurfaceName.clear();
}

double TSurfaceAttributeViewModel::GetMinValue(const QString &AName) const
{
    TekKvSurface *s = SurfaceNamed(AName);
    // Gives 0 if the surface is not found, has no grid or its grid has no values, so the colour
    // scale editor gets a number in each case. GetMaxValue follows the same rule, and such a
    // surface therefore reports the range 0 to 0.
    return s && s->Grid() && s->Grid()->HasValues() ? s->Grid()->MinValue() : 0;
}

double TSurfaceAttributeViewModel::GetMaxValue(const QString &AName) const
{
    TekKvSurface *s = SurfaceNamed(AName);
    return s && s->Grid() && s->Grid()->HasValues() ? s->Grid()->MaxValue() : 0;
}

void TSurfaceAttributeViewModel::ApplyChanges()
{
    // Compares the names, the sub-sampling and the mode, but not the contents of the colour scale
    // and the symbols. An edit of those two goes unseen here, which is why their editors have to
    // call ForceUpdate; without it the new scale would not reach the surface.
    const bool differs = AttributeSurfaceName != FSurface->AttributeSurfaceName()
                         || AttributeSurfaceNames != FSurface->AttributeSurfaceNames()
                         || AttributeColorScaleSub != FSurface->AttributeColorScaleSub
                         || AttributeMode != int(FSurface->AttributeMode);
    if (!FForceUpdate && !differs)
        return;
    // The force counts for one run, so the next Apply without a change returns early again.
    FForceUpdate = false;
    // The loop walks a copy of the list, because each call removes an entry from the surface's own
    // list and would otherwise disturb the iteration. The whole list is then added again, which
    // also carries over a changed order.
    for (const QString &n : QStringList(FSurface->AttributeSurfaceNames()))
        FSurface->RemoveAttributeSurfaceName(n);
    for (const QString &n : AttributeSurfaceNames)
        FSurface->AddAttributeSurfaceName(n);
    FSurface->AttributeMode = TekKvSurfaceAttributeMode(AttributeMode);
    FSurface->SetAttributeSurfaceName(AttributeSurfaceName);
    FSurface->AttributeColorScale()->Assign(AttributeColorScale.get());
    FSurface->AttributeSymbols()->Assign(AttributeSymbols.get());
    FSurface->AttributeColorScaleSub = AttributeColorScaleSub;
}

// ---------------------------------------------------------------- form

TfKvSurfaceEditor::TfKvSurfaceEditor(QWidget *AParent, bool AMultiEditMode)
    : QWidget(AParent, AMultiEditMode ? Qt::Widget : Qt::Window), FMultiEditMode(AMultiEditMode)
{
    // A window of its own frees itself when it is closed. In multi-edit mode the form is a child
    // widget of a dialog, which deletes it as its parent, so the attribute is not set there.
    if (!FMultiEditMode)
        setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("fKvSurfaceEditor"));
    setWindowTitle(QStringLiteral("Surface"));
    BuildControls();
    // The placement of the last form.
    if (TqmRegistry *r = ProgramRegistry()) {
        r->GetValue(this);
    }
    // An edit session that starts or ends changes what may be changed here.
    RegisterMessageWindow(this, [this](unsigned AMsg, quintptr, qintptr) {
        if (AMsg == KvMsgEditSessionStarted || AMsg == KvMsgEditSessionEnded)
            EnableDisable();
    });
}

TfKvSurfaceEditor::~TfKvSurfaceEditor()
{
    // The registered callback captures this form, so it has to be removed before the form is gone;
    // otherwise a later edit session message would call into a destroyed object.
    UnregisterMessageWindow(this);
    if (TqmRegistry *r = ProgramRegistry())
        r->SetValue(this);
}

void TfKvSurfaceEditor::BuildControls()
{
    // Creates the controls tab by tab and connects their signals at the very end, so the ranges
    // and start values set on the way call no handler. No surface is known yet at this point;
    // SetKvSurface fills in the values later.
    auto *main = new QVBoxLayout(this);
    pcMain = new QTabWidget(this);
    main->addWidget(pcMain);

    // General
    FTabGeneral = new QWidget;
    auto *g = new QFormLayout(FTabGeneral);
    leName = new QLineEdit;
    g->addRow(QStringLiteral("Name:"), leName);
    cbVisible = new QCheckBox(QStringLiteral("Visible"));
    cbEditorBlocked = new QCheckBox(QStringLiteral("Not Editable"));
    cbAdjustable = new QCheckBox(QStringLiteral("Adjustable"));
    g->addRow(cbVisible);
    g->addRow(cbEditorBlocked);
    g->addRow(cbAdjustable);
    seQualityDistance = new QDoubleSpinBox;
    seQualityDistance->setRange(1, 1e9);
    seQualityDistance->setSingleStep(1000);
    seQualityDistance->setDecimals(0);
    g->addRow(QStringLiteral("Quality Distance:"), seQualityDistance);
    tbBlankAreaMargin = new QSlider(Qt::Horizontal);
    // Three positions, 0 to 2, loaded from and stored to the surface as plain numbers.
    tbBlankAreaMargin->setRange(0, 2);
    g->addRow(QStringLiteral("Blank Area Margin:"), tbBlankAreaMargin);
    tbQualityPerformance = new QSlider(Qt::Horizontal);
    // The position is an index into the preset tables of QualityPerformanceChanged: 0 is the
    // quality end on the left and 2 the performance end on the right. A wider range would need
    // longer tables there.
    tbQualityPerformance->setRange(0, 2);
    tbQualityPerformance->setValue(1);
    auto *qp = new QHBoxLayout;
    qp->addWidget(new QLabel(QStringLiteral("High Quality")));
    qp->addWidget(tbQualityPerformance);
    qp->addWidget(new QLabel(QStringLiteral("High Performance")));
    g->addRow(qp);
    bAdvancedPerformance = new QPushButton(QStringLiteral("Advanced Performance..."));
    g->addRow(bAdvancedPerformance);
    lAssociated = new QLabel;
    cbAssociatedPoints = new QComboBox;
    g->addRow(lAssociated, cbAssociatedPoints);
    mRemark = new QPlainTextEdit;
    g->addRow(QStringLiteral("Remark:"), mRemark);
    pcMain->addTab(FTabGeneral, QStringLiteral("General"));

    // Data
    FTabData = new QWidget;
    auto *d = new QVBoxLayout(FTabData);
    d->addWidget(new QLabel(QStringLiteral("Grid Dataset")));
    frDatasetGrid = new TfrKalvoraDataset;
    d->addWidget(frDatasetGrid);
    d->addWidget(new QLabel(QStringLiteral("Grid Info:")));
    mGridInfo = new QPlainTextEdit;
    mGridInfo->setReadOnly(true);
    d->addWidget(mGridInfo);
    bExportGrid = new QPushButton(QStringLiteral("Export To File..."));
    bExportGrid->setToolTip(QStringLiteral("Export grid snapshot"));
    d->addWidget(bExportGrid);
    pcMain->addTab(FTabData, QStringLiteral("Data"));

    // Material
    FTabMaterial = new QWidget;
    auto *m = new QFormLayout(FTabMaterial);
    seAlpha = new QDoubleSpinBox;
    seAlpha->setRange(0, 1);
    seAlpha->setSingleStep(0.1);
    m->addRow(QStringLiteral("Opacity:"), seAlpha);
    bMaterial = new QPushButton(QStringLiteral("Advanced..."));
    KvBindCommand(bMaterial, {kvcap::MaterialEditor});
    m->addRow(bMaterial);
    pBackColor = new QLabel;
    pBackColor->setMinimumSize(40, 18);
    bBackColor = new QPushButton(QStringLiteral("Color..."));
    auto *bc = new QHBoxLayout;
    bc->addWidget(pBackColor);
    bc->addWidget(bBackColor);
    m->addRow(bc);
    cbTransparentColor = new QCheckBox(QStringLiteral("Apply Transparent Color"));
    pTransparentColor = new QLabel;
    pTransparentColor->setMinimumSize(40, 18);
    bTransparentColor = new QPushButton(QStringLiteral("Transp. Color"));
    auto *tc = new QHBoxLayout;
    tc->addWidget(cbTransparentColor);
    tc->addWidget(pTransparentColor);
    tc->addWidget(bTransparentColor);
    m->addRow(tc);
    cboBitmapMode = new QComboBox;
    // The items are in the order of kModeOfItem, which translates an item's index into a mode. A
    // new mode has to be put at the same place in that table, in this list and among the pages
    // below.
    cboBitmapMode->addItems({QStringLiteral("Color"), QStringLiteral("Color Scale"), QStringLiteral("From Map"),
                             QStringLiteral("Bitmap Dataset"), QStringLiteral("Attribute Grid"),
                             QStringLiteral("Symbols")});
    m->addRow(QStringLiteral("Type (bitmap origin):"), cboBitmapMode);
    cboBitmapResolution = new QComboBox;
    for (int r : kResolutions)
        cboBitmapResolution->addItem(QString::number(r));
    m->addRow(QStringLiteral("Resolution [pixels]:"), cboBitmapResolution);
    // One page for each item of the mode list, added in the same order, since EnableDisable uses
    // the item index directly as the page index. The single colour has nothing to set, yet it
    // needs its empty page: without it "Color Scale", item 1, would show the map page.
    pcBitmapMode = new QStackedWidget;
    pcBitmapMode->addWidget(new QWidget); // colour: nothing more
    {
        auto *p = new QWidget;
        auto *l = new QFormLayout(p);
        bColorScale = new QPushButton(QStringLiteral("Color Scale..."));
        bColorScaleLegend = new QPushButton(QStringLiteral("Show Legend"));
        seColorScaleSubSamp = new QSpinBox;
        seColorScaleSubSamp->setRange(1, 10);
        l->addRow(bColorScale, bColorScaleLegend);
        l->addRow(QStringLiteral("Smooth (slow):"), seColorScaleSubSamp);
        pcBitmapMode->addWidget(p);
    }
    {
        auto *p = new QWidget;
        auto *l = new QFormLayout(p);
        cboFromMap = new QComboBox;
        l->addRow(QStringLiteral("Map:"), cboFromMap);
        pcBitmapMode->addWidget(p);
    }
    {
        auto *p = new QWidget;
        auto *l = new QVBoxLayout(p);
        l->addWidget(new QLabel(QStringLiteral("Bitmap Dataset")));
        frDatasetGraphic = new TfrKalvoraDataset;
        // A draped picture needs its place on the map.
        frDatasetGraphic->SetRequireGeoreference(true);
        l->addWidget(frDatasetGraphic);
        pcBitmapMode->addWidget(p);
    }
    {
        auto *p = new QWidget;
        auto *l = new QFormLayout(p);
        cboAttributeSurface = new QComboBox;
        l->addRow(QStringLiteral("Attribute Grid (add in Attribute Grids tab):"), cboAttributeSurface);
        // The two buttons have the same parent widget, so Qt makes them exclude each other without
        // a button group. Checking one unchecks the other, and either toggle leads to
        // EnableDisable.
        rbAttributeColorScale = new QRadioButton(QStringLiteral("Color Scale"));
        rbAttributeSymbols = new QRadioButton(QStringLiteral("Symbols"));
        bAttributeColorScale = new QPushButton(QStringLiteral("Color Scale..."));
        bAttributeSymbols = new QPushButton(QStringLiteral("Symbols..."));
        seAttributeSubSamp = new QSpinBox;
        seAttributeSubSamp->setRange(1, 10);
        l->addRow(rbAttributeColorScale, bAttributeColorScale);
        l->addRow(QStringLiteral("Smooth:"), seAttributeSubSamp);
        l->addRow(rbAttributeSymbols, bAttributeSymbols);
        pcBitmapMode->addWidget(p);
    }
    {
        auto *p = new QWidget;
        auto *l = new QHBoxLayout(p);
        bSymbols = new QPushButton(QStringLiteral("Symbols..."));
        bSymbolsLegend = new QPushButton(QStringLiteral("Show Legend"));
        l->addWidget(bSymbols);
        l->addWidget(bSymbolsLegend);
        pcBitmapMode->addWidget(p);
    }
    m->addRow(pcBitmapMode);
    pcMain->addTab(FTabMaterial, QStringLiteral("Material"));

    // Attribute Grids
    auto *attr = new QWidget;
    auto *a = new QVBoxLayout(attr);
    a->addWidget(new QLabel(QStringLiteral("Available Surfaces (grids):")));
    cboAttributeSurfaces = new QComboBox;
    bAddAttributeSurface = new QPushButton(QStringLiteral("Add"));
    auto *ar = new QHBoxLayout;
    ar->addWidget(cboAttributeSurfaces);
    ar->addWidget(bAddAttributeSurface);
    a->addLayout(ar);
    // Column 0 shows a running number from 1 and column 1 the surface name. The Remove button
    // reads the name back from column 1, so the cells are not editable and the column order
    // matters.
    sgAttributeSurfaces = new QTableWidget(0, 2);
    sgAttributeSurfaces->setHorizontalHeaderLabels({QStringLiteral("#"), QStringLiteral("Name")});
    sgAttributeSurfaces->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgAttributeSurfaces->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgAttributeSurfaces->horizontalHeader()->setStretchLastSection(true);
    a->addWidget(sgAttributeSurfaces);
    bRemoveAttributeSurface = new QPushButton(QStringLiteral("Remove"));
    a->addWidget(bRemoveAttributeSurface);
    pcMain->addTab(attr, QStringLiteral("Attribute Grids"));
    FTabAttributes = attr;

    // Shading
    FTabShading = new QWidget;
    auto *s = new QFormLayout(FTabShading);
    cbShading = new QCheckBox(QStringLiteral("Shading"));
    s->addRow(cbShading);
    tbShadingBrightness = new QSlider(Qt::Horizontal);
    tbShadingBrightness->setRange(0, 100);
    s->addRow(QStringLiteral("Brightness:"), tbShadingBrightness);
    tbContrast = new QSlider(Qt::Horizontal);
    tbContrast->setRange(0, 128);
    s->addRow(QStringLiteral("Contrast:"), tbContrast);
    tbSubSampling = new QSlider(Qt::Horizontal);
    tbSubSampling->setRange(0, 3);
    s->addRow(QStringLiteral("Sub Sampling:"), tbSubSampling);
    // The list holds the addresses of the members, so that each new box is stored in its member
    // and not just in the loop variable.
    for (QDoubleSpinBox **e : {&seShadingVectorX, &seShadingVectorY, &seShadingVectorZ}) {
        *e = new QDoubleSpinBox;
        (*e)->setRange(-1000000, 100000);
        (*e)->setSingleStep(5);
        (*e)->setDecimals(1);
    }
    s->addRow(new QLabel(QStringLiteral("Direction Vector")));
    s->addRow(QStringLiteral("X:"), seShadingVectorX);
    s->addRow(QStringLiteral("Y:"), seShadingVectorY);
    s->addRow(QStringLiteral("Z:"), seShadingVectorZ);
    pcMain->addTab(FTabShading, QStringLiteral("Shading"));

    // Interpolation
    auto *interp = new QWidget;
    auto *ip = new QVBoxLayout(interp);
    ip->addWidget(new QLabel(QStringLiteral("Interpolation Settings:")));
    mInterpolation = new QPlainTextEdit;
    mInterpolation->setReadOnly(true);
    ip->addWidget(mInterpolation);
    auto *ib = new QHBoxLayout;
    bInterpolate = new QPushButton(QStringLiteral("New Interpolation..."));
    bVariogram = new QPushButton(QStringLiteral("Variogram..."));
    ib->addWidget(bInterpolate);
    ib->addWidget(bVariogram);
    ib->addStretch();
    ip->addLayout(ib);
    pcMain->addTab(interp, QStringLiteral("Interpolation"));
    FTabInterpolation = interp;

    // Profile
    auto *prof = new QWidget;
    auto *p = new QFormLayout(prof);
    cbProLineVisible = new QCheckBox(QStringLiteral("Visible"));
    p->addRow(cbProLineVisible);
    seProLineWidth = new QSpinBox;
    seProLineWidth->setRange(1, 10);
    p->addRow(QStringLiteral("Width:"), seProLineWidth);
    cboProLineStyle = new QComboBox;
    cboProLineStyle->addItems({QStringLiteral("Solid"), QStringLiteral("Dash"), QStringLiteral("Dot"),
                               QStringLiteral("Dash Dot"), QStringLiteral("Dash Dot Dot")});
    cboProLineStyle->setItemDelegate(
        new TSurfaceLineStyleDelegate(cboProLineStyle, [this] { return kv::toQColor(FBackColor); }));
    p->addRow(QStringLiteral("Style:"), cboProLineStyle);
    rbProColorModeSingle = new QRadioButton(QStringLiteral("Single Color"));
    rbProColorMode3D = new QRadioButton(QStringLiteral("Same as 3D (except bitmap)"));
    p->addRow(rbProColorModeSingle);
    p->addRow(rbProColorMode3D);
    // The box has its own parent widget for a reason: radio buttons with the same parent exclude
    // each other. Placed directly on the tab, "Left" and "Right" would form one group with the two
    // colour mode buttons above. The box also lets InitControls hide the whole row at once.
    auto *tpBox = new QWidget;
    auto *tp = new QHBoxLayout(tpBox);
    cbIsTopPlot = new QCheckBox(QStringLiteral("Show In Top Plot"));
    rbTopPlotLeft = new QRadioButton(QStringLiteral("Left"));
    rbTopPlotRight = new QRadioButton(QStringLiteral("Right"));
    tp->addWidget(cbIsTopPlot);
    tp->addWidget(new QLabel(QStringLiteral("Top Plot Axis")));
    tp->addWidget(rbTopPlotLeft);
    tp->addWidget(rbTopPlotRight);
    p->addRow(tpBox);
    pcMain->addTab(prof, QStringLiteral("Profile"));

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

    // Events.
    connect(bApply, &QPushButton::clicked, this, [this] { ApplyClick(); });
    connect(bOK, &QPushButton::clicked, this, [this] { OKClick(); });
    // In multi-edit mode the form sits inside a dialog, and closing only the form would leave an
    // empty dialog behind. So the window around it is closed there, and the form itself otherwise.
    connect(bClose, &QPushButton::clicked, this, [this] { (FMultiEditMode ? window() : this)->close(); });
    connect(pcMain, &QTabWidget::currentChanged, this, [this] { UpdateApplyCaption(); });
    connect(bRefreshData, &QPushButton::clicked, this, [this] { RefreshDataClick(); });
    connect(cboBitmapMode, &QComboBox::currentIndexChanged, this, [this](int) {
        // While InitControls loads the form it sets the mode and its resolution itself and calls
        // EnableDisable at its end, so the handler has nothing to do then.
        if (FInitializing)
            return;
        // The modes keep their own resolutions, and switching brings back the one for the new
        // mode. With 1024 remembered for the colour scale and 2048 for a map, going from "Color
        // Scale" to "From Map" sets the list to 2048. A resolution picked in the list is
        // remembered on Apply, not on a mode switch.
        const int r = RememberedResolution(int(SelectedMode()));
        const int i = cboBitmapResolution->findText(QString::number(r));
        if (i >= 0)
            cboBitmapResolution->setCurrentIndex(i);
        EnableDisable();
    });
    for (QRadioButton *r : {rbAttributeColorScale, rbAttributeSymbols})
        connect(r, &QRadioButton::toggled, this, [this] { EnableDisable(); });
    connect(cbIsTopPlot, &QCheckBox::toggled, this, [this] { EnableDisable(); });
    connect(cbTransparentColor, &QCheckBox::toggled, this, [this] { EnableDisable(); });
    connect(cboAttributeSurface, &QComboBox::currentIndexChanged, this, [this] { EnableDisable(); });
    connect(sgAttributeSurfaces, &QTableWidget::itemSelectionChanged, this, [this] { EnableDisable(); });
    connect(frDatasetGrid, &TfrKalvoraDataset::OnChange, this, [this] {
        if (FInitializing)
            return;
        // Marks that the form shows another dataset than the one the surface's grid was read from.
        // ColorScaleClick refuses to open until Apply clears the mark. The grid info still
        // describes the grid in the surface, while the interpolation settings follow the new
        // dataset.
        FDatasetGridChanged = true;
        FillGridInfo();
        FillInterpolation();
    });
    connect(bInterpolate, &QPushButton::clicked, this, [this] {
        // The name is set only for a grid that has a settings file beside it, see
        // FillInterpolation.
        if (!FInterpolationGridFile.isEmpty())
            ReInterpolateGrid(FInterpolationGridFile);
    });
    // The variograms of the kriging that made the grid.
    connect(bVariogram, &QPushButton::clicked, this, [this] { VariogramClick(); });
    connect(bExportGrid, &QPushButton::clicked, this, [this] { ExportGridClick(); });
    connect(cbAssociatedPoints, &QComboBox::currentIndexChanged, this, [this] { AssociatedPointsChosen(); });
    connect(bMaterial, &QPushButton::clicked, this, [this] { MaterialClick(); });
    connect(bAdvancedPerformance, &QPushButton::clicked, this, [this] {
        if (!FKvSurface)
            return;
        // The target is declared before the editor, so it is destroyed after it, and exec()
        // returns only when the dialog is closed. The pointer given to the editor is therefore
        // valid for the editor's whole life. Values applied there go to the target at once and do
        // not wait for this form's Apply.
        TekKvSurfaceAdvPerf target(*FKvSurface, FKvSurface->TerrainSettings());
        TfKvSurfaceAdvPerfEditor editor(this);
        editor.SetAdvancedPerformanceIntf(&target);
        editor.exec();
    });
    connect(bBackColor, &QPushButton::clicked, this, [this] { ChooseBackColor(); });
    connect(bTransparentColor, &QPushButton::clicked, this, [this] { ChooseTransparentColor(); });
    // A QLabel has no clicked signal, so the form watches both colour panels through eventFilter.
    pBackColor->installEventFilter(this);
    pTransparentColor->installEventFilter(this);
    connect(bColorScale, &QPushButton::clicked, this, [this] { ColorScaleClick(); });
    connect(bSymbols, &QPushButton::clicked, this, [this] { SymbolsClick(); });
    connect(bAttributeColorScale, &QPushButton::clicked, this, [this] { AttributeColorScaleClick(); });
    connect(bAttributeSymbols, &QPushButton::clicked, this, [this] { AttributeSymbolsClick(); });
    connect(bAddAttributeSurface, &QPushButton::clicked, this, [this] { AddAttributeSurfaceClick(); });
    connect(bRemoveAttributeSurface, &QPushButton::clicked, this, [this] { RemoveAttributeSurfaceClick(); });
    connect(bColorScaleLegend, &QPushButton::clicked, this, [this] { ShowLegendAgain(); });
    connect(bSymbolsLegend, &QPushButton::clicked, this, [this] { ShowLegendAgain(); });
    connect(tbQualityPerformance, &QSlider::valueChanged, this, [this](int v) {
        // The guard protects loaded values: InitControls sets the quality distance first and this
        // slider afterwards. Without the check a surface stored with a distance of 8000 and
        // position 2 would show the preset 2500 instead.
        if (!FInitializing)
            QualityPerformanceChanged(v);
    });
    // The shading bars act at once.
    connect(tbShadingBrightness, &QSlider::valueChanged, this, [this](int v) {
        // The slider runs against the stored value: position 30 sets 70. InitControls and both
        // apply methods use the same 100 - x, so a change here has to be made in all of these
        // places.
        if (!FInitializing && FKvSurface)
            FKvSurface->SetShadingBrightness(100 - v);
    });
    connect(tbContrast, &QSlider::valueChanged, this, [this](int v) {
        if (!FInitializing && FKvSurface)
            FKvSurface->SetShadingContrast(v);
    });
    connect(tbSubSampling, &QSlider::valueChanged, this, [this](int v) {
        if (!FInitializing && FKvSurface)
            FKvSurface->SetShadingSubSampling(v);
    });
}

void TfKvSurfaceEditor::SetKvSurface(TekKvSurface *ASurface)
{
    FKvSurface = ASurface;
    if (!FKvSurface)
        return;
    // The view model has to exist before InitControls runs, as the attribute lists are filled from
    // it. A new one is made for each surface, so pending attribute edits of a surface shown before
    // are dropped.
    FAttributeViewModel = std::make_unique<TSurfaceAttributeViewModel>(FKvSurface);
    InitControls();
    FillGridInfo();
    FillInterpolation();
}

void TfKvSurfaceEditor::FillInterpolation()
{
    // The remembered file is cleared before anything is looked up. If the new dataset has no
    // source, the buttons cannot act on the file of the dataset chosen before.
    mInterpolation->clear();
    bVariogram->setVisible(false);
    FInterpolationGridFile.clear();
    TekKvDataset *ds = frDatasetGrid->Dataset();
    TekKalvoraSourceManager *sm = KalvoraSourceManager();
    // The file is found in two steps, from the dataset to the name of its source and from there to
    // the source's path. If a step yields nothing, the file name stays empty, no settings are
    // shown and both buttons are out of use.
    TekKvSource *source = ds && sm ? sm->GetSource_Name(ds->SourceName()) : nullptr;
    const QString file = source ? source->Source() : QString();
    // A grid counts as interpolated when the settings file that belongs to it exists on disk. This
    // decides whether the interpolation can be run again and whether the variogram button is
    // shown.
    const bool sideCar = !file.isEmpty() && QFileInfo::exists(GetInterpolationSettingsFileName(file));
    if (!file.isEmpty()) {
        QStringList lines;
        GetGridInterpolationSettings(file, lines);
        mInterpolation->setPlainText(lines.join(QLatin1Char('\n')));
    }
    if (sideCar)
        FInterpolationGridFile = file;
    // Running again needs the interpolation wizard; the variogram its chart window.
    const bool wizard = InterpolationWizardInstalled();
    // Two conditions have to hold, and the tooltip names the first that does not: a missing
    // settings file is reported before a missing wizard. With both met the tooltip is empty.
    bInterpolate->setEnabled(sideCar && wizard);
    bInterpolate->setToolTip(!sideCar  ? QStringLiteral("The grid has no interpolation settings beside it.")
                             : !wizard ? NotInThisVersion(QStringLiteral("The interpolation wizard"))
                                       : QString());
    bVariogram->setVisible(sideCar);
    bVariogram->setEnabled(true);
    bVariogram->setToolTip(QString());
    KvBindCommand(bVariogram, {QString::fromLatin1(kvcap::VariogramEditor)});
}

int TfKvSurfaceEditor::SelectedMode() const
{
    // The combo box gives an item position, which the table turns into the mode. An index of -1,
    // when nothing is selected, falls back to item 0, the single colour, so callers always get a
    // valid mode.
    const int i = cboBitmapMode->currentIndex();
    return int(kModeOfItem[i >= 0 && i < 6 ? i : 0]);
}

// Returns a reference, so the apply methods can store a new resolution through the same call that
// reads it. Reading and writing thus follow the same sharing rule: in attribute mode both go to
// the colour scale's entry. An index outside 0 to 5 is clamped to the nearest entry.
int &TfKvSurfaceEditor::RememberedResolution(int AMode)
{
    // Attribute textures share the colour-scale resolution.
    if (AMode == int(M::sbmAttribute))
        AMode = int(M::sbmColorScale);
    return FOrigResol[std::clamp(AMode, 0, 5)];
}

void TfKvSurfaceEditor::ShowMode(int AMode)
{
    // During InitControls the handler of the mode list is switched off, so the resolution has to
    // be selected here explicitly. The remembered resolutions must be loaded before this call,
    // since it reads them.
    cboBitmapMode->setCurrentIndex(ItemOfMode(M(AMode)));
    const int i = cboBitmapResolution->findText(QString::number(RememberedResolution(AMode)));
    if (i >= 0)
        cboBitmapResolution->setCurrentIndex(i);
}

TekKvObject *TfKvSurfaceEditor::ChosenAssociatedPoints() const
{
    // The list shows names only, so the object is found again by comparing them, and the first
    // point set with that name is taken. "None" normally matches no point set and gives null.
    const QString name = cbAssociatedPoints->currentText();
    for (IekKvAssociable *p : GetAllAssociables(TekKvAssociableKind::akPointSet))
        if (p->AssociableName() == name)
            return p->AssociableObject();
    return nullptr;
}

void TfKvSurfaceEditor::AssociatedPointsChosen()
{
    // This handler only asks and, on a refusal, takes the choice back; the association itself is
    // made in ApplyToSurface. Choosing the entry that is already in force needs no question.
    if (FInitializing || cbAssociatedPoints->currentIndex() == FAssociationIndex)
        return;
    TekKvObject *points = ChosenAssociatedPoints();
    if (!points)
        return; // "None" changes no association
    QString replaced;
    // An association can be in the way on either side: this surface may belong to other points,
    // and the chosen points may replace another surface. If neither is the case, the choice stands
    // without a question; if both are, the text names both.
    const bool pointsAssociated = GetReplacedSurfaceName(AssociableOf(points), replaced);
    if (!FAssociationExists && !pointsAssociated)
        return;
    const QString newLine = QStringLiteral("\n\r");
    QString text;
    if (FAssociationExists)
        text += QStringLiteral("The Surface is already associated with XYZ Points. ") + newLine;
    if (pointsAssociated)
        text += QStringLiteral("The selected XYZ points is already associated with surface: ") + replaced
                + QStringLiteral(".") + newLine;
    text += QStringLiteral("If you continue, the existing associations will be overwritten by this one. ") + newLine
            + QStringLiteral("Are you sure you want make this new association?");
    if (AskUser(text, TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}) != TModalResult::mrYes) {
        // Putting the old entry back changes the index and would call this handler again, so the
        // handler is switched off for that moment. The earlier state is restored rather than set
        // to false, in case the flag was set already.
        const bool was = FInitializing;
        FInitializing = true;
        cbAssociatedPoints->setCurrentIndex(FAssociationIndex);
        FInitializing = was;
    }
}

void TfKvSurfaceEditor::ChooseBackColor()
{
    // The dialog's first custom colour is the panel's.
    QColorDialog::setCustomColor(0, kv::toQColor(FBackColor));
    const QColor c = QColorDialog::getColor(kv::toQColor(FBackColor), this);
    // A cancelled dialog returns an invalid colour, and then nothing changes. A valid one is kept
    // in the form and shown on the panel; the surface gets it with Apply, which compares it with
    // the surface's colour to see whether it changed.
    if (c.isValid()) {
        FBackColor = kv::fromQColor(c);
        PaintSwatch(pBackColor, FBackColor);
    }
}

void TfKvSurfaceEditor::ChooseTransparentColor()
{
    const QColor c = QColorDialog::getColor(kv::toQColor(FTransparentColor), this);
    if (c.isValid()) {
        FTransparentColor = kv::fromQColor(c);
        PaintSwatch(pTransparentColor, FTransparentColor);
    }
}

bool TfKvSurfaceEditor::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    // A click on a colour panel opens its colour dialog, as its button does.
    if (AEvent->type() == QEvent::MouseButtonRelease) {
        // A disabled panel does not react, just as its button would not. Returning true ends the
        // handling of the event here; other events go on to the base class.
        if (AWatched == pBackColor && pBackColor->isEnabled()) {
            ChooseBackColor();
            return true;
        }
        if (AWatched == pTransparentColor && pTransparentColor->isEnabled()) {
            ChooseTransparentColor();
            return true;
        }
    }
    return QWidget::eventFilter(AWatched, AEvent);
}

// The variograms of the kriging that made the grid.
void TfKvSurfaceEditor::VariogramClick()
{
    TekKalvoraInterpolation::ShowVariogramsOfGrid(FInterpolationGridFile);
}

void TfKvSurfaceEditor::ExportGridClick()
{
    TGrid *grid = FKvSurface ? FKvSurface->Grid() : nullptr;
    // Without a grid that has been read there is nothing to export. FillGridInfo disables the
    // button on the same condition, and the check here covers a grid that has gone since then.
    if (!grid || grid->Empty())
        return;
    // Never over the grid file the surface is read from.
    const QString file = SaveGridSnapshot(*grid, FKvSurface->GridDatasetName(), false);
    // The success message depends on the file being on disk and not just on a name being returned.
    if (!file.isEmpty() && QFileInfo::exists(file))
        AskUser(QStringLiteral("Export complete: ") + file, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

void TfKvSurfaceEditor::MaterialClick()
{
    if (!FKvSurface)
        return;
    // The callback may come when this form has been closed, and a closed form deletes itself. The
    // QPointer turns null in that case, whereas a plain captured this would dangle.
    QPointer<TfKvSurfaceEditor> self = this;
    KvObjectEditors().RunPart<TGLMaterial>(KvMaterialEditorKey(), &FKvSurface->MaterialSurface(), [self] {
        if (!self || !self->FKvSurface)
            return;
        TekKvSurface *s = self->FKvSurface;
        // The material belongs to the surface and is edited in place, so no Apply is needed. The
        // texture is rebuilt, the terrain renderer, if there is one, is marked for redrawing, and
        // the controls are loaded again because the opacity and the blending mode may have
        // changed.
        s->UpdateSurfaceBitmap(false);
        if (s->GLTerrainRenderer())
            s->GLTerrainRenderer()->MarkDirty();
        self->InitControls();
    });
}

// Loads the controls from the surface and the attribute lists from the view model. It is also
// called after a material edit and after changes to the attribute list, and then it replaces
// whatever was entered but not yet applied with the surface's values.
void TfKvSurfaceEditor::InitControls()
{
    if (!FKvSurface)
        return;
    TekKvSurface *s = FKvSurface;
    // Keeps the handlers that test this flag from treating loaded values as user input. Some
    // toggle handlers do not test it and call EnableDisable in between, with controls that are
    // only partly filled; the call at the end of this method sets the final state.
    FInitializing = true;
    cboFromMap->clear();
    std::vector<TekKvObject *> maps;
    TekKalvoraManager::GetKvObjects(maps, [](TekKvObject *o) { return o->ClassName() == QLatin1String("TekKvMap"); });
    for (TekKvObject *o : maps)
        cboFromMap->addItem(o->DisplayName());
    leName->setText(s->DisplayName());
    cbVisible->setChecked(s->Visible());
    cbEditorBlocked->setChecked(s->EditorBlocked());
    cbAdjustable->setChecked(s->Adjustable);
    seQualityDistance->setValue(s->QualityDistance());
    tbBlankAreaMargin->setValue(s->BlankAreaMargin);
    mRemark->setPlainText(s->Remark());
    tbQualityPerformance->setValue(s->QualityPerformance());
    // The point sets; the one whose interpolation replaces this surface is chosen.
    QString associated;
    cbAssociatedPoints->clear();
    for (IekKvAssociable *p : GetAllAssociables(TekKvAssociableKind::akPointSet))
        cbAssociatedPoints->addItem(p->AssociableName());
    IekKvAssociable *self = AssociableOf(s);
    FAssociationExists = self && GetAssociatedPointsName(self, associated);
    if (FAssociationExists) {
        lAssociated->setText(QStringLiteral("Associated XYZ Points: ") + associated);
        // findText gives -1 if the associated points are not in the list, and the first entry is
        // selected then.
        cbAssociatedPoints->setCurrentIndex(std::max(0, cbAssociatedPoints->findText(associated)));
    } else {
        lAssociated->setText(QStringLiteral("Associated XYZ Points: None"));
        // "None" is offered only while the surface has no association, so an existing association
        // can be replaced here but not removed.
        cbAssociatedPoints->insertItem(0, QStringLiteral("None"));
        cbAssociatedPoints->setCurrentIndex(0);
    }
    // This index is the baseline: AssociatedPointsChosen and ApplyToSurface treat a different
    // index as a new choice. It has to be taken after "None" is inserted, which moves the other
    // entries down by one.
    FAssociationIndex = cbAssociatedPoints->currentIndex();
    frDatasetGrid->InitControls(s->GridDatasetName(), TekKvDatasetType::dstGrid);
    frDatasetGraphic->InitControls(s->GraphicDatasetName(), TekKvDatasetType::dstGraphic);
    // Has to come before ShowMode, which selects the resolution from these entries. The attribute
    // mode gets no entry of its own, as RememberedResolution sends it to the colour scale's.
    FOrigResol[int(M::sbmDataset)] = s->ResolDataset;
    FOrigResol[int(M::sbmColorScale)] = s->ResolColorScale;
    FOrigResol[int(M::sbmColor)] = s->ResolColor;
    FOrigResol[int(M::sbmMap)] = s->ResolMap;
    FOrigResol[int(M::sbmSymbols)] = s->ResolSymbols;
    ShowMode(int(s->SurfaceBitmapMode));
    seAlpha->setValue(s->MaterialSurface().FrontProperties().DiffuseAlpha());
    // The opacity has an effect on the surface only when its material blends by transparency, so
    // the box is disabled in the other blending modes.
    seAlpha->setEnabled(s->MaterialSurface().BlendingMode() == TBlendingMode::bmTransparency);
    seColorScaleSubSamp->setValue(s->ColorScaleSubSamp);
    FBackColor = s->Color;
    FTransparentColor = s->TransparentColor;
    PaintSwatch(pBackColor, FBackColor);
    PaintSwatch(pTransparentColor, FTransparentColor);
    cbTransparentColor->setChecked(s->ApplyTransparent);
    // The map is matched without regard to case. If it no longer exists, findText gives -1 and
    // nothing is selected, which Validate reports when the map mode is in use.
    cboFromMap->setCurrentIndex(cboFromMap->findText(s->FromMapName, Qt::MatchFixedString));
    // Attribute grids: the surfaces not yet listed, the list, the active one.
    cboAttributeSurfaces->clear();
    // Leaves out the surface itself and those already listed, comparing without regard to case.
    // This is what keeps duplicates out of the list, since AddSurface does not check.
    for (TekKvSurface *o : TekKalvoraManager::GetKvObjectsOf<TekKvSurface>())
        if (o != s && !FAttributeViewModel->AttributeSurfaceNames.contains(o->DisplayName(), Qt::CaseInsensitive))
            cboAttributeSurfaces->addItem(o->DisplayName());
    const QStringList &names = FAttributeViewModel->AttributeSurfaceNames;
    sgAttributeSurfaces->setRowCount(int(names.size()));
    for (int i = 0; i < names.size(); ++i) {
        sgAttributeSurfaces->setItem(i, 0, new QTableWidgetItem(QString::number(i + 1)));
        sgAttributeSurfaces->setItem(i, 1, new QTableWidgetItem(names[i]));
    }
    cboAttributeSurface->clear();
    cboAttributeSurface->addItems(names);
    cboAttributeSurface->setCurrentIndex(
        cboAttributeSurface->findText(FAttributeViewModel->AttributeSurfaceName, Qt::MatchFixedString));
    seAttributeSubSamp->setValue(FAttributeViewModel->AttributeColorScaleSub);
    rbAttributeColorScale->setChecked(FAttributeViewModel->AttributeMode == 0);
    rbAttributeSymbols->setChecked(FAttributeViewModel->AttributeMode != 0);
    // Shading: only with at least four texture units.
    cbShading->setChecked(s->Shading());
    // The mirrored scale of the slider: a stored brightness of 70 is shown at position 30.
    tbShadingBrightness->setValue(100 - s->ShadingBrightness());
    tbContrast->setValue(int(std::lround(s->ShadingContrast())));
    tbSubSampling->setValue(s->ShadingSubSampling());
    seShadingVectorX->setValue(s->ShadingVectorX);
    seShadingVectorY->setValue(s->ShadingVectorY);
    seShadingVectorZ->setValue(s->ShadingVectorZ);
    const int units = TekKvSurface::TextureUnits();
    // The tab is usable with 4 units or more, and also if the count is negative; counts from 0 to
    // 3 disable it.
    FTabShading->setEnabled(units > 3 || units < 0);
    // Profile.
    cbProLineVisible->setChecked(s->ProLineVisible);
    seProLineWidth->setValue(s->ProLineWidth);
    // Clamped to the five items of the list, so an unknown style number selects the nearest item:
    // 7 shows "Dash Dot Dot".
    cboProLineStyle->setCurrentIndex(std::clamp(s->ProLineStyle, 0, 4));
    rbProColorModeSingle->setChecked(s->ProColorMode == TekKvSurfaceProColorMode::spcSingle);
    rbProColorMode3D->setChecked(s->ProColorMode == TekKvSurfaceProColorMode::spc3D);
    cbIsTopPlot->setChecked(s->IsTopPlot());
    rbTopPlotLeft->setChecked(s->IsTopPlotLeft());
    rbTopPlotRight->setChecked(!s->IsTopPlotLeft());
    // The top plot choice is not offered while the surface is being edited; ApplyToSurfaces
    // likewise leaves it alone for such a surface.
    cbIsTopPlot->parentWidget()->setVisible(!s->Edited());
    // The dataset control shows the surface's own dataset again, so no change is pending.
    FDatasetGridChanged = false;
    FInitializing = false;
    EnableDisable();
}

// Works out the state of the controls anew from the surface and the current choices, without
// remembering anything, so it can be called as often as needed. Handlers, edit session messages
// and the load methods all end up here; a new dependency between controls belongs here too.
void TfKvSurfaceEditor::EnableDisable()
{
    if (!FKvSurface)
        return;
    const bool editing = FKvSurface->Edited() || FKvSurface->Editing();
    const QString editedHint = editing ? QStringLiteral("Can not change when grid is edited") : QString();
    // While the grid is edited, its name, visibility, dataset and bitmap mode are locked. The
    // disabled mode list has a second effect: Validate then skips its checks of the bitmap
    // settings.
    for (QWidget *w : std::initializer_list<QWidget *>{bRefreshData, leName, cbVisible, frDatasetGrid, cboBitmapMode}) {
        w->setEnabled(!editing);
        w->setToolTip(editedHint);
    }
    const int item = cboBitmapMode->currentIndex();
    // The list gives -1 when nothing is selected, and the first, empty page is shown for it.
    pcBitmapMode->setCurrentIndex(std::max(item, 0));
    const M mode = M(SelectedMode());
    bColorScale->setEnabled(mode == M::sbmColorScale);
    bColorScaleLegend->setEnabled(mode == M::sbmColorScale);
    seColorScaleSubSamp->setEnabled(mode == M::sbmColorScale);
    frDatasetGraphic->setEnabled(mode == M::sbmDataset);
    cboFromMap->setEnabled(mode == M::sbmMap);
    bSymbols->setEnabled(mode == M::sbmSymbols);
    bSymbolsLegend->setEnabled(mode == M::sbmSymbols);
    const bool attribute = mode == M::sbmAttribute;
    // Besides the right radio button, the sub-sampling and the symbols need a selected attribute
    // grid to act on.
    const bool haveAttribute = cboAttributeSurface->currentIndex() >= 0;
    bAttributeColorScale->setEnabled(attribute && rbAttributeColorScale->isChecked());
    seAttributeSubSamp->setEnabled(haveAttribute && rbAttributeColorScale->isChecked());
    bAttributeSymbols->setEnabled(haveAttribute && rbAttributeSymbols->isChecked());
    // The attribute list's buttons and the transparent colour say what they
    // miss while disabled.
    const bool canAdd = cboAttributeSurfaces->count() > 0;
    bAddAttributeSurface->setEnabled(canAdd);
    bAddAttributeSurface->setToolTip(canAdd ? QString()
                                            : QStringLiteral("There is no other surface to add as an attribute grid"));
    // Both tests are needed, since a Qt table can keep a current row after its selection has been
    // cleared. RemoveAttributeSurfaceClick takes the current row, so the button must not be
    // enabled for a row that is not shown as selected.
    const bool canRemove = sgAttributeSurfaces->currentRow() >= 0 && !sgAttributeSurfaces->selectedItems().isEmpty();
    bRemoveAttributeSurface->setEnabled(canRemove);
    bRemoveAttributeSurface->setToolTip(canRemove ? QString()
                                                  : QStringLiteral("Select an attribute grid in the list first"));
    pTransparentColor->setVisible(cbTransparentColor->isChecked());
    bTransparentColor->setEnabled(cbTransparentColor->isChecked());
    bTransparentColor->setToolTip(cbTransparentColor->isChecked()
                                      ? QString()
                                      : QStringLiteral("Tick \"Apply Transparent Color\" to choose the colour"));
    const bool top = cbIsTopPlot->isChecked();
    rbTopPlotLeft->setEnabled(top);
    rbTopPlotRight->setEnabled(top);
    for (QWidget *w :
         std::initializer_list<QWidget *>{cbEditorBlocked, seQualityDistance, tbBlankAreaMargin, tbQualityPerformance})
        w->setEnabled(!top);
    pcMain->setTabVisible(pcMain->indexOf(FTabShading), !top);
    if (FMultiEditMode)
        ApplyMultiEditLayout();
}

// ---------------------------------------------------------------- multi-edit

void TfKvSurfaceEditor::SetKvSurfaceList(const std::vector<TekKvSurface *> &AList)
{
    FKvSurfaceList = AList;
    if (FKvSurfaceList.empty())
        return;
    setWindowTitle(QStringLiteral("Multiple Surfaces (%1)").arg(FKvSurfaceList.size()));
    // An embedded form has no title bar, so the title is passed on to the dialog around it.
    if (window() != this)
        window()->setWindowTitle(windowTitle());
    // The first surface supplies the values shown. Apply then writes those values to every surface
    // in the list, so a tab should be checked before it is applied.
    SetKvSurface(FKvSurfaceList.front());
    // Surfaces in single colour or colour scale only: the other modes are no choice.
    if (AllColorModes()) {
        // Removing items could change the selected index and start the handler of the mode list,
        // so it is switched off. Items go from the end, which leaves "Color" and "Color Scale" at
        // positions 0 and 1, where kModeOfItem expects them. The selected mode is one of these
        // two, as the first surface was tested as well.
        FInitializing = true;
        while (cboBitmapMode->count() > 2)
            cboBitmapMode->removeItem(cboBitmapMode->count() - 1);
        FInitializing = false;
    }
    EnableDisable();
}

bool TfKvSurfaceEditor::AllColorModes() const
{
    // One surface with another mode is enough for false. An empty list gives true, but
    // SetKvSurfaceList returns before it asks in that case.
    for (const TekKvSurface *s : FKvSurfaceList)
        if (s->SurfaceBitmapMode != M::sbmColor && s->SurfaceBitmapMode != M::sbmColorScale)
            return false;
    return true;
}

void TfKvSurfaceEditor::ApplyMultiEditLayout()
{
    // These tabs hold settings that belong to a single surface, such as its dataset, its attribute
    // grids and its interpolation, so they are not offered for a group.
    for (QWidget *tab : {FTabData, FTabAttributes, FTabInterpolation})
        pcMain->setTabVisible(pcMain->indexOf(tab), false);
    bOK->setVisible(false);
    bRefreshData->setVisible(false);
    for (QWidget *w :
         std::initializer_list<QWidget *>{leName, bAdvancedPerformance, mRemark, cbAssociatedPoints, bMaterial})
        w->setEnabled(false);
    // With mixed modes there is no common bitmap setting, so these controls are locked.
    // ApplyToSurfaces reads the disabled mode list as the sign to leave the mode and resolution of
    // each surface alone.
    if (!AllColorModes()) {
        for (QWidget *w : std::initializer_list<QWidget *>{cboBitmapMode, cboBitmapResolution, bColorScale,
                                                           bColorScaleLegend, seColorScaleSubSamp})
            w->setEnabled(false);
        pcBitmapMode->setVisible(false);
    }
    bApply->setMinimumWidth(200);
    UpdateApplyCaption();
}

void TfKvSurfaceEditor::UpdateApplyCaption()
{
    // In multi-edit mode Apply writes the current tab only, so the button names it; the caption
    // has to be renewed whenever the tab changes. A form for one surface keeps its plain "Apply",
    // which writes all tabs.
    if (FMultiEditMode)
        bApply->setText(QStringLiteral("Apply Prop. for this Tab: ") + pcMain->tabText(pcMain->currentIndex()));
}

void TfKvSurfaceEditor::ApplyToSurfaces()
{
    // The tab is read once before the loop, so all surfaces get the settings of the same tab and
    // the other tabs stay unwritten.
    QWidget *tab = pcMain->currentWidget();
    kv::TWaitCursor wait;
    // False for mixed modes and also while the first surface is edited. The mode and the
    // resolution are left out then, but the opacity and the colours are still written.
    const bool modes = cboBitmapMode->isEnabled();
    const M mode = M(SelectedMode());
    bool ok = false;
    int resolution = cboBitmapResolution->currentText().toInt(&ok);
    if (!ok)
        resolution = 1024;
    for (TekKvSurface *s : FKvSurfaceList) {
        if (tab == FTabGeneral) {
            s->SetVisible(cbVisible->isChecked());
            s->SetEditorBlocked(cbEditorBlocked->isChecked());
            s->Adjustable = cbAdjustable->isChecked();
            s->SetQualityDistance(seQualityDistance->value());
            s->BlankAreaMargin = tbBlankAreaMargin->value();
            s->SetQualityPerformance(tbQualityPerformance->value());
        } else if (tab == FTabMaterial) {
            if (modes) {
                s->SurfaceBitmapMode = mode;
                if (mode == M::sbmColorScale)
                    s->ResolColorScale = resolution;
                else if (mode == M::sbmColor)
                    s->ResolColor = resolution;
                // Updates the form's memory too, so that switching the mode back and forth brings
                // up the applied resolution and not the one first loaded.
                RememberedResolution(int(mode)) = resolution;
            }
            s->MaterialSurface().FrontProperties().SetDiffuseAlpha(float(seAlpha->value()));
            s->ColorScaleSubSamp = seColorScaleSubSamp->value();
            s->Color = FBackColor;
            s->TransparentColor = FTransparentColor;
            s->ApplyTransparent = cbTransparentColor->isChecked();
            // Tests the surface's own mode, which may differ from the form's when the modes are
            // mixed. Surfaces with a map, a dataset, an attribute grid or symbols get the new
            // values, but their bitmap is not rebuilt here.
            if (s->SurfaceBitmapMode == M::sbmColorScale || s->SurfaceBitmapMode == M::sbmColor)
                s->UpdateSurfaceBitmap(false);
        } else if (tab == FTabShading) {
            s->SetShading(cbShading->isChecked());
            s->SetShadingBrightness(100 - tbShadingBrightness->value());
            s->SetShadingContrast(tbContrast->value());
            s->SetShadingSubSampling(tbSubSampling->value());
            s->ShadingVectorX = seShadingVectorX->value();
            s->ShadingVectorY = seShadingVectorY->value();
            s->ShadingVectorZ = seShadingVectorZ->value();
        } else if (tab == pcMain->widget(pcMain->count() - 1)) { // Profile
            s->ProLineVisible = cbProLineVisible->isChecked();
            s->ProLineWidth = seProLineWidth->value();
            s->ProLineStyle = cboProLineStyle->currentIndex();
            s->ProColorMode =
                rbProColorMode3D->isChecked() ? TekKvSurfaceProColorMode::spc3D : TekKvSurfaceProColorMode::spcSingle;
            if (!s->Edited()) {
                s->SetIsTopPlot(cbIsTopPlot->isChecked());
                s->SetIsTopPlotLeft(!rbTopPlotRight->isChecked());
            }
        }
        // The manager hears of each surface by itself, while the tree is refreshed once after the
        // loop. During shutdown or start-up there may be no manager, hence the null checks.
        if (TekKalvoraGlobal *g = KalvoraGlobal())
            if (TekKalvoraManager *m = g->KalvoraManager())
                m->ObjectChanged(s);
    }
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvoraManager *m = g->KalvoraManager())
            m->RefreshTree();
}

TfKvSurfacesMultiEditor::TfKvSurfacesMultiEditor(QWidget *AParent, const std::vector<TekKvSurface *> &ASurfaces)
    : QDialog(AParent)
{
    setObjectName(QStringLiteral("fKvSurfacesMultiEditor"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The second argument selects multi-edit mode, in which the form is a plain child widget that
    // is destroyed with this dialog. The form brings its own layout margins, so those of the
    // dialog are set to 0.
    FEditor = new TfKvSurfaceEditor(this, true);
    layout->addWidget(FEditor);
    FEditor->SetKvSurfaceList(ASurfaces);
}

bool TfKvSurfaceEditor::Fail(const QString &AText, QWidget *ATab, QWidget *AControl)
{
    // The tab is brought to the front before the focus is set, since a control on a hidden page
    // cannot show it.
    AskUser(AText, TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
    pcMain->setCurrentWidget(ATab);
    if (AControl)
        AControl->setFocus();
    // The result is the same in each case, so that Validate can report a problem and return in one
    // statement.
    return false;
}

bool TfKvSurfaceEditor::Validate()
{
    // Stops at the first problem, so the user sees one message at a time and is taken to the
    // control concerned. Nothing has been written to the surface at this point.
    if (leName->text().trimmed().isEmpty())
        return Fail(QStringLiteral("Enter object name"), FTabGeneral, leName);
    if (frDatasetGrid->GetDatasetName().isEmpty())
        return Fail(QStringLiteral("Grid dataset is not selected!"), FTabData, frDatasetGrid->bSelect);
    if (cboBitmapMode->isEnabled()) {
        const M mode = M(SelectedMode());
        if (mode == M::sbmMap && cboFromMap->currentText().isEmpty())
            return Fail(QStringLiteral("Map is not selected!"), FTabMaterial, cboFromMap);
        if (mode == M::sbmDataset) {
            // The cast gives null both for no dataset and for one of another type, so one test
            // covers the two cases.
            auto *g = dynamic_cast<TekKvDatasetGraphic *>(frDatasetGraphic->Dataset());
            if (!g)
                return Fail(QStringLiteral("Bitmap dataset is not selected!"), FTabMaterial, frDatasetGraphic->bSelect);
            const TqmExtent &e = g->GetExtent();
            // Written as a negated test, so that a width or height that is not a number counts as
            // missing too. Zero and negative sizes fail as well.
            if (!(e.Width() > 0 && e.Height() > 0)) {
                pcMain->setCurrentWidget(FTabMaterial);
                // The bitmap has no place on the map yet, so its extent is updated once and then
                // tested again. If it is still empty, the input is refused; the Material tab has
                // been brought to the front by then.
                g->UpdateExtent(true);
                const TqmExtent &again = g->GetExtent();
                if (!(again.Width() > 0 && again.Height() > 0))
                    return false;
            }
        }
    }
    return true;
}

// Writes the controls of all tabs to the surface and expects input that Validate has accepted.
// ABitmapUpdate is false when a data refresh follows, in which case the bitmap is not rebuilt or
// asked about here.
void TfKvSurfaceEditor::ApplyToSurface(bool ABitmapUpdate)
{
    TekKvSurface *s = FKvSurface;
    if (!s)
        return;
    s->SetDisplayName(leName->text().trimmed());
    s->SetVisible(cbVisible->isChecked());
    s->SetEditorBlocked(cbEditorBlocked->isChecked());
    s->Adjustable = cbAdjustable->isChecked();
    s->SetQualityDistance(seQualityDistance->value());
    s->BlankAreaMargin = tbBlankAreaMargin->value();
    s->SetRemark(mRemark->toPlainText());
    // A newly chosen point set's interpolation replaces this surface.
    if (cbAssociatedPoints->currentIndex() != FAssociationIndex)
        if (auto *points = dynamic_cast<TekKvXYZPoints *>(ChosenAssociatedPoints()))
            if (IekKvInterpolation *interpolation = InterpolationSourceOf(points))
                if (TekKalvoraInterpolation *settings = interpolation->InterpInterpolation()) {
                    // The link is stored on the side of the points, as the name of the surface
                    // their interpolation replaces. The display name was set further up, so a
                    // surface renamed in the same step is linked by its new name. The new index
                    // becomes the baseline, and a second Apply does not link again.
                    settings->ReplaceName = s->DisplayName();
                    FAssociationIndex = cbAssociatedPoints->currentIndex();
                    FAssociationExists = true;
                }
    s->SetGridDatasetName(frDatasetGrid->GetDatasetName());
    FDatasetGridChanged = false;
    s->SetGraphicDatasetName(frDatasetGraphic->GetDatasetName());
    s->SurfaceBitmapMode = M(SelectedMode());
    bool ok = false;
    int resolution = cboBitmapResolution->currentText().toInt(&ok);
    // The text of a list item is always a number; 1024 is used when nothing is selected and the
    // text is empty.
    if (!ok)
        resolution = 1024;
    switch (s->SurfaceBitmapMode) {
    case M::sbmDataset: s->ResolDataset = resolution; break;
    case M::sbmColorScale:
    // The attribute mode stores into the colour scale's field, the same sharing as in
    // RememberedResolution. Selecting 2048 for an attribute grid therefore also applies to the
    // colour scale.
    case M::sbmAttribute: s->ResolColorScale = resolution; break;
    case M::sbmColor: s->ResolColor = resolution; break;
    case M::sbmMap: s->ResolMap = resolution; break;
    case M::sbmSymbols: s->ResolSymbols = resolution; break;
    }
    RememberedResolution(int(s->SurfaceBitmapMode)) = resolution;
    s->MaterialSurface().FrontProperties().SetDiffuseAlpha(float(seAlpha->value()));
    s->ColorScaleSubSamp = seColorScaleSubSamp->value();
    // Has to be compared before the next line overwrites the surface's colour.
    const bool colorChanged = s->Color != FBackColor;
    s->Color = FBackColor;
    s->TransparentColor = FTransparentColor;
    s->ApplyTransparent = cbTransparentColor->isChecked();
    s->FromMapName = cboFromMap->currentText();
    // The radio buttons, the selected grid and the sub-sampling are taken over only in attribute
    // mode. In any other mode the active name is cleared, so the surface stops using the grid,
    // while the list of attribute grids is kept for later.
    if (s->SurfaceBitmapMode == M::sbmAttribute) {
        FAttributeViewModel->AttributeMode = rbAttributeSymbols->isChecked() ? 1 : 0;
        FAttributeViewModel->AttributeSurfaceName = cboAttributeSurface->currentText();
        FAttributeViewModel->AttributeColorScaleSub = seAttributeSubSamp->value();
    } else {
        FAttributeViewModel->AttributeSurfaceName.clear();
    }
    FAttributeViewModel->ApplyChanges();
    // A visible legend is hidden first and comes back only if it is still enabled after the
    // changes made above.
    if (s->LegendVisible()) {
        s->SetLegendVisible(false);
        if (s->GetLegendEnabled())
            s->SetLegendVisible(true);
    }
    if (colorChanged) {
        ShowAssociatedColorEditor(s, false, true);
        PaintSwatch(pBackColor, s->Color);
        // A new colour shows the single colour: the attribute grid goes.
        s->SetAttributeSurfaceName(QString());
        FAttributeViewModel->AttributeSurfaceName.clear();
    }
    s->SetShading(cbShading->isChecked());
    s->SetShadingBrightness(100 - tbShadingBrightness->value());
    s->SetShadingContrast(tbContrast->value());
    s->SetShadingSubSampling(tbSubSampling->value());
    s->ShadingVectorX = seShadingVectorX->value();
    s->ShadingVectorY = seShadingVectorY->value();
    s->ShadingVectorZ = seShadingVectorZ->value();
    s->ProLineVisible = cbProLineVisible->isChecked();
    s->ProLineWidth = seProLineWidth->value();
    s->ProLineStyle = cboProLineStyle->currentIndex();
    s->ProColorMode =
        rbProColorMode3D->isChecked() ? TekKvSurfaceProColorMode::spc3D : TekKvSurfaceProColorMode::spcSingle;
    if (cbIsTopPlot->parentWidget()->isVisibleTo(this) || !s->Edited()) {
        s->SetIsTopPlot(cbIsTopPlot->isChecked());
        s->SetIsTopPlotLeft(!rbTopPlotRight->isChecked());
    }
    if (ABitmapUpdate) {
        if (s->SurfaceBitmapMode == M::sbmDataset) {
            const TModalResult r = AskUser(
                QStringLiteral("Bitmap must be refreshed from dataset to apply bitmap changes. Refresh now?"),
                TMsgDlgType::mtConfirmation, TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel});
            // Yes reloads the bitmap from the dataset, and No updates it without reloading. Cancel
            // leaves the bitmap as it is, but the settings written above stay in the surface.
            if (r == TModalResult::mrYes)
                s->UpdateSurfaceBitmap(true);
            else if (r == TModalResult::mrNo)
                s->UpdateSurfaceBitmap(false);
        } else if (s->SurfaceBitmapMode == M::sbmMap) {
            if (TekKalvoraGlobal *g = KalvoraGlobal())
                if (TekKalvoraManager *mgr = g->KalvoraManager())
                    mgr->ObjectChanged(s);
            s->UpdateSurfaceBitmap(true);
        } else {
            s->UpdateSurfaceBitmap(false);
        }
    }
    s->SetQualityPerformance(tbQualityPerformance->value());
}

void TfKvSurfaceEditor::ApplyClick()
{
    if (FMultiEditMode) {
        // There is no Validate here: the name is locked and the Data tab is hidden, so the values
        // it checks first cannot be changed in this mode.
        ApplyToSurfaces();
        for (TekKvSurface *surface : FKvSurfaceList)
            surface->RefreshGrid();
        PostMessageToMainForm(kSurfaceEdMainFormUpdate, 1, 0);
        return;
    }
    if (!FKvSurface || !Validate())
        return;
    {
        // The block ends the wait cursor before the manager and the main window are told. Within
        // it the settings are written first, as RefreshGrid and the grid info rely on the dataset
        // just set.
        kv::TWaitCursor wait;
        ApplyToSurface(true);
        FKvSurface->RefreshGrid();
        FillGridInfo();
    }
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvoraManager *m = g->KalvoraManager()) {
            m->ObjectChanged(FKvSurface);
            m->RefreshTree();
        }
    // The main window's commands and its list of editable objects follow.
    PostMessageToMainForm(kSurfaceEdMainFormUpdate, 1, 0);
}

void TfKvSurfaceEditor::OKClick()
{
    // ApplyClick returns nothing, so the input is checked here first; otherwise the form would
    // close on refused input and the user's entries would be lost. The check runs a second time
    // inside ApplyClick.
    if (!FKvSurface || !Validate())
        return;
    ApplyClick();
    close();
}

void TfKvSurfaceEditor::RefreshDataClick()
{
    if (!FKvSurface || !Validate())
        return;
    // The chosen dataset has to be in the surface before RefreshData reads it.
    ApplyToSurface(false);
    FKvSurface->RefreshData();
    FillGridInfo();
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvoraManager *m = g->KalvoraManager()) {
            m->ObjectChanged(FKvSurface);
            m->RefreshTree();
        }
    PostMessageToMainForm(kSurfaceEdMainFormUpdate, 1, 0);
}

void TfKvSurfaceEditor::FillGridInfo()
{
    mGridInfo->clear();
    // A grid snapshot needs the grid read.
    const bool hasGrid = FKvSurface && FKvSurface->Grid() && !FKvSurface->Grid()->Empty();
    bExportGrid->setEnabled(hasGrid);
    bExportGrid->setToolTip(hasGrid ? QStringLiteral("Export grid snapshot")
                                    : QStringLiteral("The surface has no grid read yet: choose its dataset and "
                                                     "\"Refresh Data...\" first"));
    if (!hasGrid)
        return;
    QStringList lines;
    FKvSurface->Grid()->GetGridInfo(lines);
    mGridInfo->setPlainText(lines.join(QLatin1Char('\n')));
}

void TfKvSurfaceEditor::QualityPerformanceChanged(int APosition)
{
    // Presets: quality distance, the renderer's precision and the resolution.
    static const int kDistance[] = {10000, 5000, 2500};
    static const int kPrecision[] = {10, 30, 50};
    static const char *const kResolution[] = {"2048", "1024", "512"};
    // Position 0 gives distance 10000, precision 10 and resolution 2048; position 2 gives 2500, 50
    // and 512. The clamp keeps the index within the three entries of each table.
    const int p = std::clamp(APosition, 0, 2);
    seQualityDistance->setValue(kDistance[p]);
    // The precision has no control in this form, so it goes straight to the surface's terrain
    // settings. The distance and the resolution are only put into their controls and wait for
    // Apply.
    if (FKvSurface)
        FKvSurface->TerrainSettings().CLODPrecision = kPrecision[p];
    const int i = cboBitmapResolution->findText(QString::fromLatin1(kResolution[p]));
    if (i >= 0)
        cboBitmapResolution->setCurrentIndex(i);
}

void TfKvSurfaceEditor::ShowLegendAgain()
{
    if (!FKvSurface)
        return;
    // Hiding first makes the second call a real change, even if the legend was marked as visible
    // already.
    FKvSurface->SetLegendVisible(false);
    FKvSurface->SetLegendVisible(true);
}

void TfKvSurfaceEditor::ColorScaleClick()
{
    TekKvSurface *s = FKvSurface;
    if (!s)
        return;
    // The editor takes its limits from the grid in the surface, which is still the old one until
    // Apply. The scale would be set up for the wrong range of values.
    if (FDatasetGridChanged) {
        AskUser(QStringLiteral("The surface grid dataset has been changed. Press \"Apply\" before opening the "
                               "colorscale editor"),
                TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
        return;
    }
    if (FMultiEditMode) {
        // A copy of the first surface's scale; every listed surface takes it.
        TqmColorScale scale;
        scale.Assign(s->ColorScale());
        TfColorScaleEditor editor(this);
        editor.SetColorScale(&scale);
        // The limits come from the first surface's grid, the one the scale was taken from. A grid
        // without values leaves the editor's own limits in place.
        if (s->Grid() && s->Grid()->HasValues()) {
            editor.SetMinValue(s->Grid()->MinValue());
            editor.SetMaxValue(s->Grid()->MaxValue());
        }
        auto toAll = [this, &scale](bool ACopy) {
            for (TekKvSurface *o : FKvSurfaceList) {
                o->SurfaceBitmapMode = M::sbmColorScale;
                if (ACopy)
                    o->ColorScale()->Assign(&scale);
                o->UpdateSurfaceBitmap(false);
                if (TekKalvoraGlobal *g = KalvoraGlobal())
                    if (TekKalvoraManager *m = g->KalvoraManager())
                        m->ObjectChanged(o);
            }
        };
        editor.SetOnApply([toAll](QObject *) { toAll(false); });
        if (editor.exec() == QDialog::Accepted)
            toAll(true);
        return;
    }
    TfColorScaleEditor editor(this);
    editor.SetColorScale(s->ColorScale());
    if (s->Grid() && s->Grid()->HasValues()) {
        editor.SetMinValue(s->Grid()->MinValue());
        editor.SetMaxValue(s->Grid()->MaxValue());
    }
    // The dialog works on the surface's own scale. Its Apply also switches the surface to colour
    // scale mode, so the result can be seen while the dialog is still open.
    editor.SetOnApply([s](QObject *) {
        s->SurfaceBitmapMode = M::sbmColorScale;
        s->UpdateSurfaceBitmap(false);
        if (TekKalvoraGlobal *g = KalvoraGlobal())
            if (TekKalvoraManager *m = g->KalvoraManager())
                m->ObjectChanged(s);
    });
    if (editor.exec() == QDialog::Accepted)
        s->UpdateSurfaceBitmap(false);
}

void TfKvSurfaceEditor::SymbolsClick()
{
    TekKvSurface *s = FKvSurface;
    if (!s)
        return;
    TfSymbolsEditor editor(this);
    editor.SetSymbols(s->Symbols());
    // Works like the colour scale editor: Apply switches the surface to symbol mode and rebuilds
    // the bitmap at once. The captured pointer is used only while exec() runs.
    editor.SetOnApply([s](QObject *) {
        s->SurfaceBitmapMode = M::sbmSymbols;
        s->UpdateSurfaceBitmap(false);
        if (TekKalvoraGlobal *g = KalvoraGlobal())
            if (TekKalvoraManager *m = g->KalvoraManager())
                m->ObjectChanged(s);
    });
    if (editor.exec() == QDialog::Accepted)
        s->UpdateSurfaceBitmap(false);
}

void TfKvSurfaceEditor::AttributeColorScaleClick()
{
    TfColorScaleEditor editor(this);
    // The editor changes the view model's copy, so the surface gets the scale with this form's
    // Apply and only in ApplyChanges. The limits are those of the selected attribute grid and not
    // of the surface itself.
    editor.SetColorScale(FAttributeViewModel->AttributeColorScale.get());
    editor.SetMinValue(FAttributeViewModel->GetMinValue(cboAttributeSurface->currentText()));
    editor.SetMaxValue(FAttributeViewModel->GetMaxValue(cboAttributeSurface->currentText()));
    // ApplyChanges does not compare scales, so an edit has to be announced here, both on the
    // editor's Apply and on its OK.
    editor.SetOnApply([this](QObject *) { FAttributeViewModel->ForceUpdate(); });
    if (editor.exec() == QDialog::Accepted)
        FAttributeViewModel->ForceUpdate();
}

void TfKvSurfaceEditor::AttributeSymbolsClick()
{
    TfSymbolsEditor editor(this);
    editor.SetSymbols(FAttributeViewModel->AttributeSymbols.get());
    editor.SetOnApply([this](QObject *) { FAttributeViewModel->ForceUpdate(); });
    if (editor.exec() == QDialog::Accepted)
        FAttributeViewModel->ForceUpdate();
    if (FKvSurface)
        FKvSurface->UpdateSurfaceBitmap(false);
}

void TfKvSurfaceEditor::AddAttributeSurfaceClick()
{
    if (cboAttributeSurfaces->currentText().isEmpty())
        return;
    // Changes the view model only; the surface's list follows with Apply. InitControls then moves
    // the name from the available surfaces to the list and to the selection on the Material tab.
    FAttributeViewModel->AddSurface(cboAttributeSurfaces->currentText());
    InitControls();
}

void TfKvSurfaceEditor::RemoveAttributeSurfaceClick()
{
    const int row = sgAttributeSurfaces->currentRow();
    // The current row is -1 when there is none, and an empty cell gives a null item. Both mean
    // that there is no name to remove.
    if (row < 0 || !sgAttributeSurfaces->item(row, 1))
        return;
    FAttributeViewModel->RemoveSurface(sgAttributeSurfaces->item(row, 1)->text());
    InitControls();
}

void InstallSurfaceEditor()
{
    // Registers a function that creates a new form for each request and loads the surface into it
    // before handing it back.
    KvObjectEditors().RegisterOf<TekKvSurface>(QStringLiteral("TekKvSurface"), [](TekKvSurface *ASurface) -> QObject * {
        auto *form = new TfKvSurfaceEditor;
        form->SetKvSurface(ASurface);
        return form;
    });
}
