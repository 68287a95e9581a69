/*
 * Provides the editors of generic texts and generic charts and the information window of a single
 * item. Both editors build on one base dialog with dataset, position and link pages, and follow
 * the same path: load the settings into the controls, validate, read the controls back, hand the
 * result to the container. The text editor works on copies of the item and container settings. The
 * chart editor copies the item settings alone and changes the container's settings in place.
 * InstallGenericItemsUi registers the editors, the window and the chart painter, so it has to run
 * before they are asked for.
 */
#include "kvGenericEditors.h"
#include "qmFontDialog.h"

#include "kvDecorationWidgets.h"

#include "dataset/kvDataSet.h"
#include "kvCylinderStacks.h"
#include "kvFitSurfaceLinks.h"
#include "kvDatasetFrames.h"
#include "kvDatasetTabular.h"
#include "kvGenericCharts.h"
#include "kvGenericTexts.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvLog.h"
#include "kvObjectEditors.h"
#include "kvSceneUi.h"
#include "kvUserQuestion.h"
#include "kvWells.h"
#include "qmChartEditor.h"
#include "qmCustomChart.h"
#include "qmRegistry.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QStyle>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

QIcon GenericLinkStyleIcon(TLinkStyle AStyle)
{
    // One icon per link style, in the order of the styles.
    static const QStyle::StandardPixmap icons[] = {QStyle::SP_FileLinkIcon, QStyle::SP_DriveNetIcon,
                                                   QStyle::SP_DesktopIcon, QStyle::SP_FileDialogContentsView,
                                                   QStyle::SP_FileIcon};
    // The style serves as an index. A value outside the table falls back to the first icon, so a
    // style added without an icon still draws something.
    const int i = int(AStyle);
    return QApplication::style()->standardIcon(icons[i >= 0 && i < int(std::size(icons)) ? i : 0]);
}

namespace {

// The type column of a link grid: the icon of the row's link style, 20
// pixels right of and 2 below the cell's top-left corner, and no text.
class TekGenericLinkIconDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Draws the cell in two passes. The style first paints the background and selection with text
    // and decoration taken out, then the icon goes on top at its fixed offset. With the decoration
    // left in, the style would draw the icon a second time at a place of its own.
    void paint(QPainter *APainter, const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const override
    {
        QStyleOptionViewItem o(AOption);
        initStyleOption(&o, AIndex);
        o.text.clear();
        o.icon = QIcon();
        o.features &= ~QStyleOptionViewItem::HasDecoration;
        const QWidget *w = o.widget;
        (w ? w->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &o, APainter, w);
        // Read from the model, because the option's own icon was emptied above. A cell without an
        // icon stays blank.
        const QIcon icon = qvariant_cast<QIcon>(AIndex.data(Qt::DecorationRole));
        if (!icon.isNull())
            icon.paint(APainter, QRect(AOption.rect.topLeft() + QPoint(20, 2), GenericLinkIconSize()));
    }
};

// A button's state with what it misses while it is disabled: enabled when
// AMissing is empty, else disabled with AMissing as its tip.
void GenericEdEnable(QWidget *AButton, const QString &AMissing)
{
    AButton->setEnabled(AMissing.isEmpty());
    AButton->setToolTip(AMissing);
}

// Types offered for the X, Y and Z fields. A stored name whose field has another type is not in
// those lists and shows as no selection.
const TFieldTypeSet kGenericNumberFields{TFieldType::ftInteger, TFieldType::ftFloat, TFieldType::ftLargeint,
                                         TFieldType::ftSingle, TFieldType::ftSmallint};
// Used for borehole numbers and for the fields that hold link addresses.
const TFieldTypeSet kGenericStringFields{TFieldType::ftString, TFieldType::ftWideString};
// Integer types alone, since a layer number identifies a layer; float fields are not offered.
const TFieldTypeSet kGenericLayerFields{TFieldType::ftSmallint, TFieldType::ftInteger, TFieldType::ftWord,
                                        TFieldType::ftLargeint};
// Wider than the string set, because numbers, currency and dates can be written out as text too.
const TFieldTypeSet kGenericTextFields{TFieldType::ftSmallint,   TFieldType::ftInteger,  TFieldType::ftWord,
                                       TFieldType::ftFloat,      TFieldType::ftCurrency, TFieldType::ftDateTime,
                                       TFieldType::ftWideString, TFieldType::ftString,   TFieldType::ftByte,
                                       TFieldType::ftLargeint};
// Grouping accepts numbers and strings as well as dates, times and booleans, since rows are put
// together by these values and not measured by them.
const TFieldTypeSet kGenericGroupFields{
    TFieldType::ftString,   TFieldType::ftSmallint, TFieldType::ftInteger,    TFieldType::ftWord,
    TFieldType::ftBoolean,  TFieldType::ftFloat,    TFieldType::ftDate,       TFieldType::ftTime,
    TFieldType::ftDateTime, TFieldType::ftAutoInc,  TFieldType::ftWideString, TFieldType::ftLongWord,
    TFieldType::ftShortint, TFieldType::ftByte,     TFieldType::ftSingle,     TFieldType::ftLargeint};
// For the abscissa and ordinate of a series. Unlike the coordinate set it also takes ftShortint
// and ftByte.
const TFieldTypeSet kGenericValueFields{TFieldType::ftSmallint, TFieldType::ftInteger, TFieldType::ftFloat,
                                        TFieldType::ftShortint, TFieldType::ftByte,    TFieldType::ftSingle,
                                        TFieldType::ftLargeint};

// A missing or offline dataset gives an empty list, so a combo filled from it becomes empty too.
QStringList GenericEdFields(TekKvDatasetTabular *ADataset, const TFieldTypeSet &ATypes)
{
    QStringList names;
    if (ADataset && ADataset->GetOnLine())
        ADataset->GetFieldNames(names, ATypes);
    return names;
}

// Refills the box and restores the choice by its text, as its position may change: going from A, B
// to B, C with B chosen moves the index from 1 to 0. A text no longer listed ends as index -1 and
// not as the first entry, which Qt selects on filling. Signals are not blocked, so handlers of
// currentIndexChanged run meanwhile.
void GenericEdFill(QComboBox *ABox, const QStringList &AItems)
{
    const QString keep = ABox->currentText();
    ABox->clear();
    ABox->addItems(AItems);
    ABox->setCurrentIndex(ABox->findText(keep));
}

// Exact, case-sensitive match. A name that is not in the list clears the selection, so currentText
// is empty afterwards and the validation can notice it.
void GenericEdSelect(QComboBox *ABox, const QString &AText)
{
    ABox->setCurrentIndex(ABox->findText(AText));
}

// Has no parent until a layout takes it in. With the default range a negative setting is raised to
// 0, so fields that may go below zero pass their own AMin. Values are rounded to two decimals.
QDoubleSpinBox *GenericEdFloat(double AMin = 0, double AMax = 1e9)
{
    auto *e = new QDoubleSpinBox;
    e->setRange(AMin, AMax);
    e->setDecimals(2);
    return e;
}

// Returns display names and not pointers, because the position engines refer to the object they
// fit by its name.
QStringList GenericEdObjectNames(const std::function<bool(TekKvObject *)> &ATest)
{
    std::vector<TekKvObject *> objects;
    TekKalvoraManager::GetKvObjects(objects, ATest);
    QStringList names;
    for (TekKvObject *o : objects)
        names << o->DisplayName();
    return names;
}

// Either object of the chain may be absent; the refresh is then skipped without a message.
void GenericEdRefreshTree()
{
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvoraManager *m = g->KalvoraManager())
            m->RefreshTree();
}

// After a refresh: how many rows found no place (and got no item).
void GenericEdTellNoPlace(TekKvGenericContainerTemplate *AContainer)
{
    // Stays silent when no row was skipped. The callers come here after RefreshData has returned
    // true, so the count belongs to a refresh that took place.
    const int n = AContainer->ItemFactory()->NoPlaceRows();
    if (n > 0)
        AskUser(QStringLiteral("%1 rows had no place (no surface, well or layer there) and were skipped.").arg(n),
                TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

// The template chart on the program's chart: points, lines or bars, dotted
// grids, the legend at the top.
void BuildGenericChartPlot(const TekKvGenericChart &AChart, TqmCustomChart &AChartPlot)
{
    AChartPlot.setBackground(QBrush(AChart.Color));
    AChartPlot.axisRect()->setBackground(QBrush(AChart.Color));
    // The panel colour is also kept as a property, and TakeChartSettings reads it back from there
    // after the chart editor has closed.
    AChartPlot.setProperty("kvPanelColor", AChart.Color);
    AChartPlot.Title()->setText(AChart.Title);
    AChartPlot.Title()->setVisible(AChart.TitleVisible);
    QFont tf = AChartPlot.Title()->font();
    tf.setPointSize(7);
    AChartPlot.Title()->setFont(tf);
    AChartPlot.Title()->setTextColor(Qt::black);
    AChartPlot.legend->setVisible(AChart.LegendVisible);
    AChartPlot.axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignHCenter);
    QFont lf = AChartPlot.legend->font();
    lf.setPointSize(6);
    AChartPlot.legend->setFont(lf);
    QPen grid(QColor(128, 128, 128));
    grid.setStyle(Qt::DotLine);
    for (QCPAxis *a : {AChartPlot.xAxis, AChartPlot.yAxis}) {
        a->grid()->setPen(grid);
        QFont f = a->tickLabelFont();
        f.setPointSize(6);
        a->setTickLabelFont(f);
    }
    for (const TekKvGenericChartSerie &s : AChart.Series) {
        QVector<double> keys, values;
        for (const TekKvGenericChartPoint &p : s.Points) {
            keys << p.X;
            values << p.Y;
        }
        QCPAbstractPlottable *plottable = nullptr;
        if (s.Kind == TekKvGenericSeriesKind::gskBar) {
            auto *bars = new QCPBars(AChartPlot.xAxis, AChartPlot.yAxis);
            // The series title becomes the plottable's name, by which TakeChartSettings finds the
            // series again.
            bars->setName(s.Title);
            bars->setBrush(s.Color);
            // The outline is half as bright as the fill: a fill of (200, 100, 0) gets a pen of
            // (100, 50, 0). TakeChartSettings compares with the same darker() to see whether the
            // pen was changed, so the two places must agree.
            bars->setPen(QPen(s.Color.darker(), s.Width));
            bars->setData(keys, values);
            plottable = bars;
        } else {
            QCPGraph *g = AChartPlot.addGraph();
            g->setName(s.Title);
            g->setPen(QPen(s.Color, s.Width));
            g->setData(keys, values);
            // A graph draws a connecting line by default. For points the line is removed and a
            // disc of size 4 is drawn at each value, while the line kind needs nothing further.
            if (s.Kind == TekKvGenericSeriesKind::gskPoints) {
                g->setLineStyle(QCPGraph::lsNone);
                g->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, s.Color, s.Color, 4));
            }
            plottable = g;
        }
        plottable->setVisible(s.Visible);
    }
    // Fits both axes to the data first. The lambda below may then set fixed limits; in the reverse
    // order the rescaling would overwrite them.
    AChartPlot.rescaleAxes();
    const auto axis = [](QCPAxis *AAxis, const TekKvGenericChartAxis &ADef) {
        AAxis->setVisible(ADef.Visible);
        AAxis->setLabel(ADef.Title);
        AAxis->grid()->setVisible(ADef.Grid);
        // The chart editor shows and keeps the choice on the axis.
        AAxis->setProperty("kvAutomatic", ADef.Automatic);
        // Fixed limits count only if they span a range: 0 to 10 is applied, while 5 to 5 or 10 to
        // 0 keeps the range fitted to the data.
        if (!ADef.Automatic && ADef.Minimum < ADef.Maximum)
            AAxis->setRange(ADef.Minimum, ADef.Maximum);
        if (ADef.Logarithmic) {
            // When an axis can't be made logarithmic, the refusal is logged and the chart is still
            // finished with the scale it has. Without the catch the caller would get no picture.
            try {
                TqmCustomChart::SetAxisLogarithmic(AAxis, true);
            } catch (const EChartException &e) {
                LogCaught(QStringLiteral("BuildGenericChartPlot"), QString::fromUtf8(e.what()));
            }
        }
    };
    axis(AChartPlot.yAxis, AChart.LeftAxis);
    axis(AChartPlot.xAxis, AChart.BottomAxis);
    AChartPlot.plotLayout()->setMargins(QMargins(1, 2, 5, 2));
}

// Paints the chart into the picture at its size.
void PaintGenericChart(const TekKvGenericChart &AChart, QImage &APicture)
{
    // An empty picture returns before a chart is built. The rest works with a real widget that
    // lives for this call, so it needs the GUI thread and a running application object.
    const int w = APicture.width(), h = APicture.height();
    if (w <= 0 || h <= 0)
        return;
    TqmCustomChart c;
    c.setAttribute(Qt::WA_DontShowOnScreen);
    c.resize(w, h);
    BuildGenericChartPlot(AChart, c);
    // Replots at once and does not queue, so layout and ticks are settled before the next line
    // takes the picture.
    c.replot(QCustomPlot::rpImmediateRefresh);
    const QPixmap picture = c.toPixmap(w, h, 1.0);
    QPainter p(&APicture);
    p.drawPixmap(0, 0, picture);
}

} // namespace

// ========================================================== position frame

TfKvGenericPositionFrame::TfKvGenericPositionFrame(QWidget *AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("frGenericPosition"));
    auto *layout = new QVBoxLayout(this);
    auto *strategy = new QGroupBox(QStringLiteral("Positioning Strategy"));
    auto *sf = new QFormLayout(strategy);
    cbFitObjectType = new QComboBox;
    // The order of the entries is relied on: StrategyChanged maps the index to an object type and
    // Validate tests the indexes 0 to 3 directly. A new strategy belongs at the end, with both
    // places extended.
    cbFitObjectType->addItems({QStringLiteral("<None>"), QStringLiteral("Absolute Positioning"),
                               QStringLiteral("2D Surfaces"), QStringLiteral("Jupiter Wells")});
    sf->addRow(QStringLiteral("Strategy:"), cbFitObjectType);
    layout->addWidget(strategy);

    auto *geoRow = new QHBoxLayout;
    gbGeo = new QGroupBox(QStringLiteral("Geographic Field Names"));
    auto *gf = new QFormLayout(gbGeo);
    cboFieldNameX = new QComboBox;
    cboFieldNameY = new QComboBox;
    gf->addRow(QStringLiteral("X:"), cboFieldNameX);
    gf->addRow(QStringLiteral("Y:"), cboFieldNameY);
    cbGeoFieldNames = new QCheckBox(QStringLiteral("Active"));
    geoRow->addWidget(cbGeoFieldNames);
    geoRow->addWidget(gbGeo);
    layout->addLayout(geoRow);

    auto *zRow = new QHBoxLayout;
    gbVertical = new QGroupBox(QStringLiteral("Vertical Field Name"));
    auto *zf = new QFormLayout(gbVertical);
    cboFieldNameZ = new QComboBox;
    zf->addRow(QStringLiteral("Z:"), cboFieldNameZ);
    rbDepth = new QRadioButton(QStringLiteral("Depth"));
    rbElevation = new QRadioButton(QStringLiteral("Elevation"));
    // Depth and Elevation exclude each other through their common parent gbVertical. One is ticked
    // from the start, so the meaning of the Z field is defined before the user touches it.
    rbElevation->setChecked(true);
    zf->addRow(rbDepth, rbElevation);
    cbZFieldName = new QCheckBox(QStringLiteral("Active"));
    zRow->addWidget(cbZFieldName);
    zRow->addWidget(gbVertical);
    layout->addLayout(zRow);

    gbFitOptions = new QGroupBox(QStringLiteral("Relative Positioning Options"));
    auto *ol = new QVBoxLayout(gbFitOptions);
    pcFittingOptions = new QStackedWidget;
    ol->addWidget(pcFittingOptions);
    // The page shown here, and not just the strategy index, decides which engine
    // ReadPositioningControls builds. Page and index are therefore switched together in
    // InitPositioningTypeControls.
    tsEmpty = new QWidget;
    tsFitSurface = new QWidget;
    tsFitJupiterWell = new QWidget;
    for (QWidget *w : {tsEmpty, tsFitSurface, tsFitJupiterWell})
        pcFittingOptions->addWidget(w);
    auto *fs = new QFormLayout(tsFitSurface);
    cboFitSurfaceObjects = new QComboBox;
    fs->addRow(QStringLiteral("Object Name:"), cboFitSurfaceObjects);
    auto *fw = new QFormLayout(tsFitJupiterWell);
    cboFitJupiterObject = new QComboBox;
    cboFitJupiterBoreholeNo = new QComboBox;
    fw->addRow(QStringLiteral("Object Name:"), cboFitJupiterObject);
    fw->addRow(QStringLiteral("BoreholeNo Field Name:"), cboFitJupiterBoreholeNo);
    cbFitJupiterLayerNo = new QCheckBox(QStringLiteral("Active"));
    gbLayer = new QGroupBox(QStringLiteral("LayerNo Field Name"));
    auto *lf = new QFormLayout(gbLayer);
    cboFitJupiterLayerNo = new QComboBox;
    lf->addRow(QStringLiteral("Field Name:"), cboFitJupiterLayerNo);
    // None of the three is ticked at first. A full Validate asks for a choice when the layer
    // number is active; ReadPositioningControls takes Center when neither Top nor Bottom is
    // ticked.
    rbJupTop = new QRadioButton(QStringLiteral("Top"));
    rbJupCenter = new QRadioButton(QStringLiteral("Center"));
    rbJupBottom = new QRadioButton(QStringLiteral("Bottom"));
    auto *rb = new QHBoxLayout;
    for (QRadioButton *r : {rbJupTop, rbJupCenter, rbJupBottom})
        rb->addWidget(r);
    lf->addRow(rb);
    fw->addRow(cbFitJupiterLayerNo, gbLayer);
    layout->addWidget(gbFitOptions);
    layout->addStretch();

    connect(cbFitObjectType, &QComboBox::currentIndexChanged, this, [this] { StrategyChanged(); });
    // The boxes listen to clicked, which setChecked does not emit. With toggled, the setChecked
    // calls in EnableDisable and in these handlers would come back here.
    connect(cbGeoFieldNames, &QCheckBox::clicked, this, [this] { EnableDisable(); });
    // On the wells page the two boxes exclude each other.
    connect(cbZFieldName, &QCheckBox::clicked, this, [this] {
        if (pcFittingOptions->currentWidget() == tsFitJupiterWell)
            cbFitJupiterLayerNo->setChecked(!cbZFieldName->isChecked());
        EnableDisable();
    });
    connect(cbFitJupiterLayerNo, &QCheckBox::clicked, this, [this] {
        if (pcFittingOptions->currentWidget() == tsFitJupiterWell)
            cbZFieldName->setChecked(!cbFitJupiterLayerNo->isChecked());
        EnableDisable();
    });
    // Starts without a strategy. The call also runs EnableDisable, so it has to stay after the
    // creation of the controls.
    InitPositioningTypeControls(TekKvObjectType::otObject);
}

// Fills the field lists from the dataset and keeps chosen names that still exist. The editors call
// it before InitPositioningControls, which can select nothing but names already listed.
void TfKvGenericPositionFrame::InitFieldNames(TekKvDatasetTabular *ADataset)
{
    const QStringList numbers = GenericEdFields(ADataset, kGenericNumberFields);
    for (QComboBox *b : {cboFieldNameX, cboFieldNameY, cboFieldNameZ})
        GenericEdFill(b, numbers);
    GenericEdFill(cboFitJupiterBoreholeNo, GenericEdFields(ADataset, kGenericStringFields));
    GenericEdFill(cboFitJupiterLayerNo, GenericEdFields(ADataset, kGenericLayerFields));
}

void TfKvGenericPositionFrame::InitPositioningTypeControls(TekKvObjectType AType)
{
    // Setting the strategy index emits currentIndexChanged. The flag makes StrategyChanged return
    // at once, which would otherwise call this method again halfway through.
    FBusy = true;
    switch (AType) {
    case TekKvObjectType::otObject:
        cbFitObjectType->setCurrentIndex(0);
        pcFittingOptions->setCurrentWidget(tsEmpty);
        break;
    case TekKvObjectType::otXYZPoints:
        cbFitObjectType->setCurrentIndex(1);
        pcFittingOptions->setCurrentWidget(tsEmpty);
        break;
    case TekKvObjectType::otSurface:
        cbFitObjectType->setCurrentIndex(2);
        gbFitOptions->setTitle(QStringLiteral("Surface Fitting Options"));
        pcFittingOptions->setCurrentWidget(tsFitSurface);
        GenericEdFill(cboFitSurfaceObjects, FitSurfaceNames());
        // An earlier choice survives the refill, and the first surface is proposed when there is
        // none. Without surfaces the box stays empty, which a full Validate reports.
        if (cboFitSurfaceObjects->currentIndex() < 0 && cboFitSurfaceObjects->count() > 0)
            cboFitSurfaceObjects->setCurrentIndex(0);
        break;
    case TekKvObjectType::otCylStacksWellsJupiter:
        cbFitObjectType->setCurrentIndex(3);
        gbFitOptions->setTitle(QStringLiteral("Jupiter Well Fitting Options"));
        pcFittingOptions->setCurrentWidget(tsFitJupiterWell);
        // Filled anew on each call, so wells added, renamed or removed since the last time are
        // picked up. The cast admits TekKvWells objects alone.
        GenericEdFill(cboFitJupiterObject,
                      GenericEdObjectNames([](TekKvObject *o) { return dynamic_cast<TekKvWells *>(o) != nullptr; }));
        if (cboFitJupiterObject->currentIndex() < 0 && cboFitJupiterObject->count() > 0)
            cboFitJupiterObject->setCurrentIndex(0);
        break;
    // Other object types leave strategy and page as they were; the enabling below still runs.
    default: break;
    }
    FBusy = false;
    EnableDisable();
}

void TfKvGenericPositionFrame::StrategyChanged()
{
    if (FBusy)
        return;
    // Stands in the order of the strategy combo's entries. An index of -1, when nothing is
    // selected, switches no page.
    static const TekKvObjectType types[] = {TekKvObjectType::otObject, TekKvObjectType::otXYZPoints,
                                            TekKvObjectType::otSurface, TekKvObjectType::otCylStacksWellsJupiter};
    const int i = cbFitObjectType->currentIndex();
    if (i >= 0 && i < 4)
        InitPositioningTypeControls(types[i]);
    if (i == 3 && !cbZFieldName->isChecked() && !cbFitJupiterLayerNo->isChecked())
        cbFitJupiterLayerNo->setChecked(true);
    EnableDisable();
}

// Shows an existing engine in the controls. The casts are tried from top to bottom and the first
// match wins, so an engine class derived from another must be tested before its base. The matching
// page should already be open, as the object lists are filled by InitPositioningTypeControls. An
// engine that matches no branch leaves the fields alone.
void TfKvGenericPositionFrame::InitPositioningControls(const TKvPositionEnginePtr &AEngine)
{
    if (auto *w = dynamic_cast<TekKvGenericWellLayerPositionEngine *>(AEngine.get())) {
        GenericEdSelect(cboFitJupiterObject, w->GetFitObjectName());
        GenericEdSelect(cboFitJupiterBoreholeNo, w->FieldNameBoreholeNo);
        // An empty layer field name means that the height comes from the Z field. With "LAYER"
        // stored, the layer box is ticked and the Z combo cleared; with an empty name the Z box is
        // ticked and the Z field selected. The two boxes end up opposite, as EnableDisable expects
        // on this page.
        const bool layer = !w->FieldNameLayerNo.isEmpty();
        cbFitJupiterLayerNo->setChecked(layer);
        cbZFieldName->setChecked(!layer);
        GenericEdSelect(cboFitJupiterLayerNo, w->FieldNameLayerNo);
        GenericEdSelect(cboFieldNameZ, layer ? QString() : w->FieldNameZ);
        rbJupTop->setChecked(w->LayerPosition == TLayerPosition::lpTop);
        rbJupCenter->setChecked(w->LayerPosition == TLayerPosition::lpCenter);
        rbJupBottom->setChecked(w->LayerPosition == TLayerPosition::lpBottom);
        (w->ZIsDepth ? rbDepth : rbElevation)->setChecked(true);
    } else if (auto *s = dynamic_cast<TekKvGenericSurfacePositionEngine *>(AEngine.get())) {
        GenericEdSelect(cboFieldNameX, s->FieldNameX);
        GenericEdSelect(cboFieldNameY, s->FieldNameY);
        GenericEdSelect(cboFieldNameZ, s->FieldNameZ);
        // On a surface the Z field is optional and stands for a depth, so the box shows whether
        // the engine uses one.
        cbZFieldName->setChecked(s->UseDepth);
        GenericEdSelect(cboFitSurfaceObjects, s->GetFitObjectName());
    } else if (auto *z = dynamic_cast<TekKvGenericXYZPositionEngine *>(AEngine.get())) {
        GenericEdSelect(cboFieldNameX, z->FieldNameX);
        GenericEdSelect(cboFieldNameY, z->FieldNameY);
        GenericEdSelect(cboFieldNameZ, z->FieldNameZ);
        (z->ZIsDepth ? rbDepth : rbElevation)->setChecked(true);
        cbGeoFieldNames->setChecked(true);
        cbZFieldName->setChecked(true);
    } else if (auto *xy = dynamic_cast<TekKvGenericXYPositionEngine *>(AEngine.get())) {
        GenericEdSelect(cboFieldNameX, xy->FieldNameX);
        GenericEdSelect(cboFieldNameY, xy->FieldNameY);
    }
    EnableDisable();
}

// Builds a new engine from the controls on each call and checks nothing, so the editors run
// Validate first. The options page is tested before the strategy index, because the surface and
// well pages have engines of their own.
TKvPositionEnginePtr TfKvGenericPositionFrame::ReadPositioningControls() const
{
    const QString x = cboFieldNameX->currentText(), y = cboFieldNameY->currentText(), z = cboFieldNameZ->currentText();
    if (pcFittingOptions->currentWidget() == tsFitSurface) {
        if (cbZFieldName->isChecked())
            return std::make_shared<TekKvGenericSurfacePositionEngine>(cboFitSurfaceObjects->currentText(), x, y, z,
                                                                       true);
        return std::make_shared<TekKvGenericSurfacePositionEngine>(cboFitSurfaceObjects->currentText(), x, y);
    }
    if (pcFittingOptions->currentWidget() == tsFitJupiterWell) {
        auto e = std::make_shared<TekKvGenericWellLayerPositionEngine>(cboFitJupiterObject->currentText(),
                                                                       cboFitJupiterBoreholeNo->currentText());
        // Either the layer field or the Z field is passed on, never both. The field left empty
        // tells InitPositioningControls later which of the two was in use.
        if (cbFitJupiterLayerNo->isChecked()) {
            e->FieldNameLayerNo = cboFitJupiterLayerNo->currentText();
            e->LayerPosition = rbJupTop->isChecked()      ? TLayerPosition::lpTop
                               : rbJupBottom->isChecked() ? TLayerPosition::lpBottom
                                                          : TLayerPosition::lpCenter;
        } else if (cbZFieldName->isChecked()) {
            e->FieldNameZ = z;
            e->ZIsDepth = rbDepth->isChecked();
        }
        return e;
    }
    // Index 0 or -1 gives a dummy engine and not null, so the settings receive an object on which
    // InitControls can call GetFitObjectType without a test.
    if (cbFitObjectType->currentIndex() <= 0)
        return std::make_shared<TekKvGenericDummyPositionEngine>();
    if (cbZFieldName->isChecked())
        return std::make_shared<TekKvGenericXYZPositionEngine>(x, y, z, rbDepth->isChecked());
    return std::make_shared<TekKvGenericXYPositionEngine>(x, y);
}

// On failure gives the control to focus and the message to show; on success both outputs stay
// untouched. AFull adds the checks of the surface name, of the terrain model for depths and of the
// layer fields. The text editor asks for the full check, the chart editor does not.
bool TfKvGenericPositionFrame::Validate(QWidget *&AControl, QString &AMessage, bool AFull) const
{
    auto fail = [&](QWidget *AC, const char *AM) {
        AControl = AC;
        AMessage = QString::fromLatin1(AM);
        return false;
    };
    const int i = cbFitObjectType->currentIndex();
    if (i <= 0)
        return fail(cbFitObjectType, "A valid positioning strategy must be assigned!");
    if (AFull && i == 2 && cboFitSurfaceObjects->currentText().isEmpty())
        return fail(cboFitSurfaceObjects, "A valid surface must be assigned!");
    // A depth at an absolute position needs the terrain surface named in the project settings.
    // Missing project settings count the same as a surface that can't be found.
    if (AFull && i == 1 && cbZFieldName->isChecked() && rbDepth->isChecked()) {
        const TekKalvoraSettings *p = ProjectSettings();
        if (!p || !GenericFindSurface(p->TerrainModelName())) {
            AControl = rbDepth;
            AMessage = QStringLiteral("Selected vertical measure is depth but terrain model can not be found!\r"
                                      "Set name of terrain surface in \"Project Settings\"");
            return false;
        }
    }
    // A wells object and a borehole field are required even without AFull, because the borehole
    // number is what leads from a row to its well.
    if (i == 3) {
        if (cboFitJupiterObject->currentText().isEmpty())
            return fail(cboFitJupiterObject, "A valid Jupiter object must be assigned!");
        if (cboFitJupiterBoreholeNo->currentText().isEmpty())
            return fail(cboFitJupiterBoreholeNo, "A valid BoreholeNo must be assigned!");
        if (AFull && cbFitJupiterLayerNo->isChecked()) {
            if (cboFitJupiterLayerNo->currentText().isEmpty())
                return fail(cboFitJupiterLayerNo, "A valid LayerNo must be assigned!");
            if (!rbJupTop->isChecked() && !rbJupCenter->isChecked() && !rbJupBottom->isChecked())
                return fail(rbJupCenter, "A relative position must be selected!");
        }
    }
    return true;
}

// Brings boxes and groups in line with the strategy and the page shown. The editors also call it
// from their own EnableDisable, so running it repeatedly must lead to the same state.
void TfKvGenericPositionFrame::EnableDisable()
{
    const int i = cbFitObjectType->currentIndex();
    const bool options = i > 1;
    gbFitOptions->setVisible(options);
    rbElevation->setVisible(true);
    if (options && pcFittingOptions->currentWidget() == tsFitSurface) {
        // A place on a surface needs X and Y, so they are ticked and can't be switched off. The Z
        // field stays optional and can mean nothing but a depth here, hence Depth is ticked and
        // Elevation hidden.
        cbGeoFieldNames->setChecked(true);
        cbGeoFieldNames->setEnabled(false);
        cbZFieldName->setEnabled(true);
        rbDepth->setChecked(true);
        rbElevation->setVisible(false);
    } else if (options && pcFittingOptions->currentWidget() == tsFitJupiterWell) {
        // A well is found by its borehole number, so the X and Y fields are switched off on this
        // page.
        cbGeoFieldNames->setChecked(false);
        cbGeoFieldNames->setEnabled(false);
        cbZFieldName->setEnabled(true);
        // Vertical field and layer number are alternatives. When the boxes agree, the vertical one
        // decides: both ticked unticks the layer number, neither ticked ticks it.
        if (cbZFieldName->isChecked() == cbFitJupiterLayerNo->isChecked())
            cbFitJupiterLayerNo->setChecked(!cbZFieldName->isChecked());
        gbLayer->setEnabled(cbFitJupiterLayerNo->isChecked());
    } else {
        cbGeoFieldNames->setChecked(true);
        cbZFieldName->setChecked(true);
        cbGeoFieldNames->setEnabled(true);
        cbZFieldName->setEnabled(true);
    }
    // Comes last, because the branches above may have changed the boxes that these groups follow.
    gbGeo->setEnabled(cbGeoFieldNames->isChecked());
    gbVertical->setEnabled(cbZFieldName->isChecked());
}

// ============================================================== link frame

TfKvGenericLinkFrame::TfKvGenericLinkFrame(QWidget *AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("frGenericLink"));
    auto *outer = new QVBoxLayout(this);
    auto *group = new QGroupBox(QStringLiteral("External Links"));
    outer->addWidget(group);
    auto *f = new QFormLayout(group);
    leLinkName = new QLineEdit;
    f->addRow(QStringLiteral("Link Name"), leLinkName);
    cboFieldNameUrl = new QComboBox;
    f->addRow(QStringLiteral("Field Name:"), cboFieldNameUrl);
    cboLinkType = new QComboBox;
    // The index of the chosen entry is turned into a link style by LinkStyleOf, so the order of
    // these entries carries meaning.
    cboLinkType->addItems({QStringLiteral("Default"), QStringLiteral("Web"), QStringLiteral("Picture"),
                           QStringLiteral("TextFile"), QStringLiteral("Pdf")});
    f->addRow(QStringLiteral("Type:"), cboLinkType);
    sgUrlLinks = new QTableWidget(0, 3);
    sgUrlLinks->setHorizontalHeaderLabels(
        {QStringLiteral("Type"), QStringLiteral("Name"), QStringLiteral("FieldName")});
    sgUrlLinks->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgUrlLinks->setSelectionMode(QAbstractItemView::SingleSelection);
    sgUrlLinks->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgUrlLinks->setColumnWidth(0, 60);
    sgUrlLinks->setColumnWidth(1, 100);
    // A view does not take ownership of its delegate; passing the grid as parent is what frees it.
    sgUrlLinks->setItemDelegateForColumn(0, new TekGenericLinkIconDelegate(sgUrlLinks));
    sgUrlLinks->horizontalHeader()->setStretchLastSection(true);
    f->addRow(sgUrlLinks);
    auto *buttons = new QHBoxLayout;
    btnAddLink = new QPushButton(QStringLiteral("Add"));
    btnRemove = new QPushButton(QStringLiteral("Remove"));
    buttons->addWidget(btnAddLink);
    buttons->addWidget(btnRemove);
    f->addRow(buttons);
    connect(leLinkName, &QLineEdit::textChanged, this, [this] { EnableDisable(); });
    connect(cboFieldNameUrl, &QComboBox::currentIndexChanged, this, [this] { EnableDisable(); });
    connect(sgUrlLinks, &QTableWidget::itemSelectionChanged, this, [this] { EnableDisable(); });
    // The frame changes no link list itself. It reports name, field and style to the editor, which
    // updates its settings and passes the new list to InitUrlGrid. Without a callback the click
    // does nothing. The name is trimmed just as in the duplicate test of EnableDisable.
    connect(btnAddLink, &QPushButton::clicked, this, [this] {
        if (EventAddLinkFieldItem)
            EventAddLinkFieldItem(leLinkName->text().trimmed(), cboFieldNameUrl->currentText(),
                                  LinkStyleOf(cboLinkType->currentIndex()));
    });
    connect(btnRemove, &QPushButton::clicked, this, [this] {
        // A row number of -1 means that there is no current row, so the editor is not asked to
        // remove anything. Otherwise the row number is the index in the editor's link list.
        if (EventRemoveLinkFieldItem && sgUrlLinks->currentRow() >= 0)
            EventRemoveLinkFieldItem(sgUrlLinks->currentRow());
    });
    EnableDisable();
}

// Keeps the full list of string fields, from which InitUrlGrid takes out the linked ones. It must
// therefore run before InitUrlGrid when the dataset changes.
void TfKvGenericLinkFrame::InitFieldNames(TekKvDatasetTabular *ADataset)
{
    FFieldNames = GenericEdFields(ADataset, kGenericStringFields);
    GenericEdFill(cboFieldNameUrl, FFieldNames);
}

void TfKvGenericLinkFrame::InitUrlGrid(const std::vector<TUrlFieldItem> &AItems)
{
    static const char *styles[] = {"Default", "Web", "Picture", "TextFile", "Pdf"};
    // Only the row number is remembered. With three links and row 1 selected, removing that link
    // selects the one that moved up to row 1. If row 2 was removed, the number lies outside the
    // new list and no row is selected here.
    const int selected = sgUrlLinks->currentRow();
    sgUrlLinks->setRowCount(int(AItems.size()));
    QStringList free = FFieldNames;
    for (int i = 0; i < int(AItems.size()); ++i) {
        const TUrlFieldItem &u = AItems[size_t(i)];
        auto *kind = new QTableWidgetItem(GenericLinkStyleIcon(u.LinkStyle), QString());
        kind->setToolTip(QString::fromLatin1(styles[int(u.LinkStyle)]));
        sgUrlLinks->setItem(i, 0, kind);
        sgUrlLinks->setItem(i, 1, new QTableWidgetItem(u.UrlName));
        sgUrlLinks->setItem(i, 2, new QTableWidgetItem(u.FieldName));
        free.removeAll(u.FieldName); // a field is linked at most once
    }
    // Offers the fields that have no link yet. If the chosen field has just been linked, the combo
    // ends without a selection and Add is disabled until another is picked.
    GenericEdFill(cboFieldNameUrl, free);
    if (selected >= 0 && selected < int(AItems.size()))
        sgUrlLinks->selectRow(selected);
    EnableDisable();
}

// Finds out what Add and Remove still need. The name test is exact after trimming: " Web " clashes
// with an existing "Web", while "web" does not. The conditions run in order and the first one that
// applies becomes the button's tip.
void TfKvGenericLinkFrame::EnableDisable()
{
    const QString name = leLinkName->text().trimmed();
    bool taken = false;
    for (int i = 0; i < sgUrlLinks->rowCount(); ++i)
        if (sgUrlLinks->item(i, 1) && sgUrlLinks->item(i, 1)->text() == name)
            taken = true;
    GenericEdEnable(btnAddLink, name.isEmpty() ? QStringLiteral("Type a link name first")
                                : taken        ? QStringLiteral("A link of this name exists already")
                                : cboFieldNameUrl->currentText().isEmpty()
                                    ? QStringLiteral("Choose the field that holds the link's address")
                                    : QString());
    // Asks for a current row and a selection, because Qt can keep a current row while nothing is
    // selected.
    GenericEdEnable(btnRemove, sgUrlLinks->currentRow() >= 0 && !sgUrlLinks->selectedItems().isEmpty()
                                   ? QString()
                                   : QStringLiteral("Select a link in the list first"));
}

// ============================================================= editor base

TfKvGenericEditorBase::TfKvGenericEditorBase(QWidget *AOwner) : QDialog(AOwner)
{
    // Closing deletes the editor, so the derived destructors store the form's state and tell the
    // container.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::Window);
    auto *layout = new QVBoxLayout(this);
    pcMain = new QTabWidget(this);
    layout->addWidget(pcMain);
    QFormLayout *f = Page(tsGeneral, QStringLiteral("General"), QStringLiteral("tsGeneral"));
    eName = new QLineEdit;
    f->addRow(QStringLiteral("Name:"), eName);
    cbVisible = new QCheckBox(QStringLiteral("Visible"));
    f->addRow(cbVisible);
    seMaxDist = GenericEdFloat();
    f->addRow(QStringLiteral("Visible Distance:"), seMaxDist);
    f = Page(tsData, QStringLiteral("Data"), QStringLiteral("tsData"));
    frDataset = new TfrKalvoraDataset;
    f->addRow(frDataset);
    Page(tsGeometry, QStringLiteral("Geometry"), QStringLiteral("tsGeometry"));
    f = Page(tsPosition, QStringLiteral("Position"), QStringLiteral("tsPosition"));
    frPosition = new TfKvGenericPositionFrame;
    f->addRow(frPosition);
    f = Page(tsLink, QStringLiteral("Link"), QStringLiteral("tsLink"));
    frLink = new TfKvGenericLinkFrame;
    f->addRow(frLink);

    auto *buttons = new QHBoxLayout;
    bRefreshData = new QPushButton(QStringLiteral("Refresh Data..."), this);
    buttons->addWidget(bRefreshData);
    buttons->addStretch();
    bApply = new QPushButton(QStringLiteral("Apply"), this);
    bClose = new QPushButton(QStringLiteral("Close"), this);
    bOK = new QPushButton(QStringLiteral("OK"), this);
    bOK->setDefault(true);
    for (QPushButton *b : {bApply, bClose, bOK})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    // Close is the one button connected here. Apply, OK and Refresh Data differ between the
    // derived editors, which connect them in their own constructors.
    connect(bClose, &QPushButton::clicked, this, &QWidget::close);
}

// Creates a tab page, stores it in APage and returns its form layout. The derived editors get the
// layout back by casting the page's layout() to QFormLayout, so the pages have to keep this layout
// type.
QFormLayout *TfKvGenericEditorBase::Page(QWidget *&APage, const QString &ACaption, const QString &AName)
{
    APage = new QWidget(pcMain);
    APage->setObjectName(AName);
    pcMain->addTab(APage, ACaption);
    return new QFormLayout(APage);
}

// Returns false so that a validation can end with "return Fail(...)". The tab is brought forward
// first, which makes the control visible when it takes the focus, and the message comes last.
// AFocus may be null.
bool TfKvGenericEditorBase::Fail(QWidget *ATab, QWidget *AFocus, const QString &AMessage)
{
    pcMain->setCurrentWidget(ATab);
    if (AFocus)
        AFocus->setFocus();
    AskUser(AMessage, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
    return false;
}

// Null when no dataset is chosen, when it is not tabular and when it is offline. The callers treat
// these three cases alike.
TekKvDatasetTabular *TfKvGenericEditorBase::OnlineDataset() const
{
    auto *ds = dynamic_cast<TekKvDatasetTabular *>(frDataset->Dataset());
    return ds && ds->GetOnLine() ? ds : nullptr;
}

// Online, the name has to be one of the listed fields, and an unknown one clears the selection.
// Offline the list is empty, so the box is made editable and shows the stored name as plain text,
// which currentText still returns.
void TfKvGenericEditorBase::SetFieldText(QComboBox *ABox, const QString &AName) const
{
    if (OnlineDataset()) {
        ABox->setEditable(false);
        ABox->setCurrentIndex(ABox->findText(AName));
    } else {
        ABox->setEditable(true);
        ABox->setEditText(AName);
    }
}

// ============================================================= text editor

TfKvGenericTextEditor::TfKvGenericTextEditor(QWidget *AOwner)
    : TfKvGenericEditorBase(AOwner),
      FItem(std::make_unique<TekKvGenericTextItemSettings>()),
      FContainer(std::make_unique<TekKvGenericTextContainerSettings>())
{
    setObjectName(QStringLiteral("fKvGenericTextEditor"));
    setWindowTitle(QStringLiteral("Generic Text Editor"));
    // Texts stand at a horizontal position; the group says so here.
    frPosition->gbGeo->setTitle(QStringLiteral("Horizontal Position Field Names"));
    auto *general = static_cast<QFormLayout *>(tsGeneral->layout());
    auto *back = new QGroupBox(QStringLiteral("Background"));
    auto *bf = new QFormLayout(back);
    cbBackVisible = new QCheckBox(QStringLiteral("Visible"));
    bf->addRow(cbBackVisible);
    auto colorRow = [this](QFormLayout *AForm, QFrame *&APanel) {
        // Panel and button share one action. It captures the address of the panel pointer and not
        // its value, because the panel is created after the lambda. APanel must therefore be a
        // member of the editor, which outlives this call.
        QFrame **panel = &APanel;
        auto select = [panel] {
            TColor c = DecorationPanelColor(*panel);
            if (SceneUi() && SceneUi()->AskColor(c))
                SetDecorationPanelColor(*panel, c);
        };
        APanel = new TekDecorationColorPanel(nullptr, select);
        auto *b = new QPushButton(QStringLiteral("Color"));
        connect(b, &QPushButton::clicked, this, select);
        auto *row = new QHBoxLayout;
        row->addWidget(APanel);
        row->addWidget(b);
        AForm->addRow(row);
    };
    colorRow(bf, pBackColor);
    general->addRow(back);
    auto *text = new QGroupBox(QStringLiteral("Text"));
    auto *tf = new QFormLayout(text);
    seTextHeight = GenericEdFloat();
    seBackOffset = GenericEdFloat(-1e9);
    seScale = GenericEdFloat();
    tf->addRow(QStringLiteral("Text Height:"), seTextHeight);
    tf->addRow(QStringLiteral("Background Offset:"), seBackOffset);
    tf->addRow(QStringLiteral("Scale:"), seScale);
    colorRow(tf, pFontColor);
    bFont = new QPushButton(QStringLiteral("Font"));
    tf->addRow(bFont);
    general->addRow(text);
    // Family and styles go straight into the editor's copy of the item settings, the colour into
    // the panel. The container sees none of them before Apply, OK or Refresh Data.
    connect(bFont, &QPushButton::clicked, this, [this] {
        QFont f(FItem->FontName);
        f.setBold(FItem->FontStyles.contains(TFontStyle::fsBold));
        f.setItalic(FItem->FontStyles.contains(TFontStyle::fsItalic));
        f.setUnderline(FItem->FontStyles.contains(TFontStyle::fsUnderline));
        f.setStrikeOut(FItem->FontStyles.contains(TFontStyle::fsStrikeOut));
        // The size is not an item setting (the text height is); the font's
        // colour is the font colour panel's.
        TColor color = DecorationPanelColor(pFontColor);
        if (!TqmFontDialog::Execute(this, f, TqmFontDialog::fdEffects | TqmFontDialog::fdColor, &color))
            return;
        const QFont &chosen = f;
        SetDecorationPanelColor(pFontColor, color);
        FItem->FontName = chosen.family();
        // Emptied first, because the inserts below can add styles but not take away one that was
        // switched off in the dialog.
        FItem->FontStyles.clear();
        if (chosen.bold())
            FItem->FontStyles.insert(TFontStyle::fsBold);
        if (chosen.italic())
            FItem->FontStyles.insert(TFontStyle::fsItalic);
        if (chosen.underline())
            FItem->FontStyles.insert(TFontStyle::fsUnderline);
        if (chosen.strikeOut())
            FItem->FontStyles.insert(TFontStyle::fsStrikeOut);
    });
    auto *geometry = static_cast<QFormLayout *>(tsGeometry->layout());
    auto *field = new QGroupBox(QStringLiteral("Attribute Field Name"));
    auto *ff = new QFormLayout(field);
    cbTextField = new QComboBox;
    ff->addRow(QStringLiteral("Text"), cbTextField);
    geometry->addRow(field);

    connect(frDataset, &TfrKalvoraDataset::OnChange, this, [this] { DatasetChanged(); });
    connect(bOK, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(bApply, &QPushButton::clicked, this, [this] { ApplyClick(); });
    connect(bRefreshData, &QPushButton::clicked, this, [this] { RefreshDataClick(); });
    // Changes the editor's own copy, so an added link reaches the container with the next Apply,
    // OK or Refresh Data. Rebuilding the grid also takes the field out of the list of free ones.
    frLink->EventAddLinkFieldItem = [this](const QString &AName, const QString &AField, TLinkStyle AStyle) {
        FContainer->AddUrlFieldItem(AName, AField, AStyle);
        frLink->InitUrlGrid(FContainer->UrlFieldItems);
    };
    frLink->EventRemoveLinkFieldItem = [this](int AIndex) {
        FContainer->RemoveUrlFieldItem(AIndex);
        frLink->InitUrlGrid(FContainer->UrlFieldItems);
    };
    // Comes after the controls have been built. The first tab is selected afterwards, so the
    // editor opens on General.
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(this);
    pcMain->setCurrentIndex(0);
}

TfKvGenericTextEditor::~TfKvGenericTextEditor()
{
    // Exceptions must not leave a destructor, so they end in the log.
    try {
        if (TqmRegistry *reg = ProgramRegistry())
            reg->SetValue(this);
        // The container is told only while it still names this editor as its own. One that has
        // already let go, or has another editor, is not called.
        if (FTexts && FTexts->Editor() == this)
            FTexts->OnBeforeEditorClose(this);
    } catch (...) {
        LogCaught(QStringLiteral("TfKvGenericTextEditor"), QStringLiteral("Destroy"));
    }
}

// Binds the container and loads its settings. AContainer must not be null, since its settings are
// read at once.
void TfKvGenericTextEditor::SetContainer(TekKvGenericTexts *AContainer)
{
    FTexts = AContainer;
    SetSettings(*AContainer->TextItemSettings(), *AContainer->TextContainerSettings());
}

// Takes copies, so closing without Apply or OK leaves the container as it was.
void TfKvGenericTextEditor::SetSettings(const TekKvGenericTextItemSettings &AItem,
                                        const TekKvGenericTextContainerSettings &AContainer)
{
    FItem->CopyFrom(AItem);
    FContainer->CopyFrom(AContainer);
    InitControls();
}

void TfKvGenericTextEditor::InitControls()
{
    // Loading the dataset frame can raise OnChange, and DatasetChanged would then replace the
    // positioning and start this method again. The flag holds it off.
    FIniting = true;
    frDataset->InitControls(FContainer->DatasetName, TekKvDatasetType::dstTabular);
    FIniting = false;
    TekKvDatasetTabular *ds = OnlineDataset();
    // The field lists are filled before the stored values are shown, because selecting by name
    // works only on a filled list.
    GenericEdFill(cbTextField, GenericEdFields(ds, kGenericTextFields));
    frPosition->InitFieldNames(ds);
    frLink->InitFieldNames(ds);
    eName->setText(FContainer->DisplayName);
    cbVisible->setChecked(FContainer->Visible);
    // The type comes first: it opens the right page and fills the object list from which the next
    // call selects.
    frPosition->InitPositioningTypeControls(FContainer->PositioningEngine()->GetFitObjectType());
    frPosition->InitPositioningControls(FContainer->PositioningEngine());
    frLink->InitUrlGrid(FContainer->UrlFieldItems);
    SetFieldText(cbTextField, FContainer->FieldNameText);
    seMaxDist->setValue(FItem->MaxDist);
    seScale->setValue(FItem->SignScale);
    cbBackVisible->setChecked(FItem->SignBackVisible);
    SetDecorationPanelColor(pBackColor, FItem->SignBackColor);
    SetDecorationPanelColor(pFontColor, FItem->FontColor);
    seTextHeight->setValue(FItem->SignTextHeight);
    seBackOffset->setValue(FItem->SignBackOffset);
    EnableDisable();
}

void TfKvGenericTextEditor::DatasetChanged()
{
    if (FIniting)
        return;
    if (auto *ds = dynamic_cast<TekKvDatasetTabular *>(frDataset->Dataset())) {
        // A newly chosen tabular dataset brings its own coordinate fields, so the positioning is
        // reset to absolute X, Y, Z with them. A surface or well strategy set before is replaced.
        FContainer->SetPositioningEngine(std::make_shared<TekKvGenericXYZPositionEngine>(ds->FieldNameX, ds->FieldNameY,
                                                                                         ds->FieldNameZ, ds->ZIsDepth));
        FContainer->DatasetName = ds->DatasetName();
    } else {
        // No tabular dataset was found, so the name alone is kept and the positioning stays as it
        // was.
        FContainer->DatasetName = frDataset->GetDatasetName();
    }
    // InitControls puts back the text field stored in FContainer. If the new dataset lacks it, the
    // field last shown in the box is tried: with "NAME" stored, "LABEL" shown and only LABEL in
    // the dataset, LABEL is selected.
    const QString keep = cbTextField->currentText();
    InitControls();
    if (OnlineDataset() && cbTextField->currentIndex() < 0)
        GenericEdSelect(cbTextField, keep);
}

void TfKvGenericTextEditor::EnableDisable()
{
    const bool online = OnlineDataset() != nullptr;
    tsPosition->setEnabled(online);
    frLink->setEnabled(online);
    cbTextField->setEnabled(online);
    // Stays enabled while the dataset is offline; the click then runs into ValidateControls, which
    // tells the user what is wrong.
    bRefreshData->setEnabled(true);
    frPosition->EnableDisable();
    frLink->EnableDisable();
}

// Reports the first problem found and opens the tab it is on. The dataset must exist before its
// online state is asked, and the position is checked in full at the end.
bool TfKvGenericTextEditor::ValidateControls()
{
    if (cbTextField->currentText().isEmpty())
        return Fail(tsGeometry, cbTextField, QStringLiteral("Name of text field in dataset is missing!"));
    TekKvDataset *ds = frDataset->Dataset();
    if (!ds)
        return Fail(tsData, frDataset->bSelect, QStringLiteral("Could not find tabular dataset!"));
    if (!ds->GetOnLine())
        return Fail(tsData, frDataset->bSelect, QStringLiteral("Selected tabular dataset is not available!"));
    QWidget *control = nullptr;
    QString message;
    if (!frPosition->Validate(control, message, true))
        return Fail(tsPosition, control, message);
    return true;
}

// Copies the controls into the editor's own settings; the container is not touched here. The name
// goes into the item and the container settings alike. The new positioning engine is built from
// names that ValidateControls has already checked.
void TfKvGenericTextEditor::ReadControls()
{
    FContainer->DisplayName = eName->text();
    FContainer->Visible = cbVisible->isChecked();
    FContainer->DatasetName = frDataset->GetDatasetName();
    FContainer->FieldNameText = cbTextField->currentText();
    FItem->DisplayName = eName->text();
    FItem->MaxDist = seMaxDist->value();
    FItem->SignScale = seScale->value();
    FItem->SignBackVisible = cbBackVisible->isChecked();
    FItem->SignBackColor = DecorationPanelColor(pBackColor);
    FItem->SignTextHeight = seTextHeight->value();
    FItem->SignBackOffset = seBackOffset->value();
    FItem->FontColor = DecorationPanelColor(pFontColor);
    FContainer->SetPositioningEngine(frPosition->ReadPositioningControls());
}

void TfKvGenericTextEditor::ApplyClick()
{
    if (!FTexts || !ValidateControls())
        return;
    ReadControls();
    // Hands over item and container settings together and leaves the editor open.
    FTexts->UpdateAll(*FItem, *FContainer);
}

void TfKvGenericTextEditor::OKClick()
{
    if (!FTexts || !ValidateControls())
        return;
    ReadControls();
    FTexts->UpdateAll(*FItem, *FContainer);
    // Closing is the last step, because it also brings about the deletion of the editor.
    close();
}

void TfKvGenericTextEditor::RefreshDataClick()
{
    if (!FTexts || !ValidateControls())
        return;
    ReadControls();
    // The settings go over before RefreshData, so the rows are read with the dataset and fields
    // now shown. Skipped rows are reported when the refresh succeeded, while the tree is refreshed
    // in either case.
    FTexts->UpdateItemSettings(*FItem);
    FTexts->UpdateSettings(*FContainer);
    if (FTexts->RefreshData())
        GenericEdTellNoPlace(FTexts);
    GenericEdRefreshTree();
}

// =========================================================== chart editor

TfKvGenericChartsEditor::TfKvGenericChartsEditor(QWidget *AOwner)
    : TfKvGenericEditorBase(AOwner), FItem(std::make_unique<TekKvGenericChartItemSettings>())
{
    setObjectName(QStringLiteral("fKvGenericChartsEditor"));
    setWindowTitle(QStringLiteral("fKvGenericChartsEditor"));
    auto *general = static_cast<QFormLayout *>(tsGeneral->layout());
    auto *panel = new QGroupBox(QStringLiteral("3D Chart Panel"));
    auto *pf = new QFormLayout(panel);
    seHeight = GenericEdFloat();
    seWidth = GenericEdFloat();
    seScale = GenericEdFloat();
    seOffset = GenericEdFloat(-1e9);
    pf->addRow(QStringLiteral("Height:"), seHeight);
    pf->addRow(QStringLiteral("Width:"), seWidth);
    pf->addRow(QStringLiteral("Scale:"), seScale);
    pf->addRow(QStringLiteral("Offset:"), seOffset);
    general->addRow(panel);
    auto *data = static_cast<QFormLayout *>(tsData->layout());
    auto *grouping = new QGroupBox(QStringLiteral("Data Grouping Field Names:"));
    auto *gf = new QFormLayout(grouping);
    cbPrimary = new QComboBox;
    cbSecondary = new QComboBox;
    gf->addRow(QStringLiteral("Primary:"), cbPrimary);
    gf->addRow(QStringLiteral("Secondary:"), cbSecondary);
    data->addRow(grouping);

    auto *geometry = static_cast<QFormLayout *>(tsGeometry->layout());
    auto *row = new QHBoxLayout;
    tvSeries = new QTreeWidget;
    tvSeries->setHeaderHidden(true);
    row->addWidget(tvSeries);
    lPreview = new QLabel;
    lPreview->setFixedSize(200, 200);
    aAdvancedChartSettings = new QAction(QStringLiteral("Advanced Chart Settings..."), this);
    aAdvancedChartSettings->setObjectName(QStringLiteral("aAdvancedChartSettings"));
    // The action hangs on the preview, which offers it as its context menu. A double click on the
    // preview reaches the same method through eventFilter.
    lPreview->addAction(aAdvancedChartSettings);
    lPreview->setContextMenuPolicy(Qt::ActionsContextMenu);
    lPreview->installEventFilter(this);
    connect(aAdvancedChartSettings, &QAction::triggered, this, [this] { AdvancedChartSettings(); });
    row->addWidget(lPreview);
    geometry->addRow(row);
    auto *item = new QGroupBox(QStringLiteral("Chart Series Item"));
    auto *sf = new QFormLayout(item);
    cbSeriesType = new QComboBox;
    // AddSeriesClick casts the chosen index to TekKvGenericSeriesKind, so the entries must stand
    // in the order of that enumeration.
    cbSeriesType->addItems({QStringLiteral("Points"), QStringLiteral("Line"), QStringLiteral("Bar")});
    // Nothing is preselected, so EnableDisable asks for a type before a series can be added.
    cbSeriesType->setCurrentIndex(-1);
    sf->addRow(QStringLiteral("Series Type:"), cbSeriesType);
    eItemName = new QLineEdit;
    sf->addRow(QStringLiteral("Item Name:"), eItemName);
    auto *names = new QGroupBox(QStringLiteral("Data FieldNames:"));
    auto *nf = new QFormLayout(names);
    cbYField = new QComboBox;
    nf->addRow(QStringLiteral("Ordinate (Y-Value):"), cbYField);
    cbXType = new QComboBox;
    // EnableDisable and AddSeriesClick switch on the index of these entries: 0 takes the typed
    // text, 1 a field, 2 and 3 need no further input.
    cbXType->addItems(
        {QStringLiteral("Text"), QStringLiteral("Value"), QStringLiteral("Sequential"), QStringLiteral("<NONE>")});
    cbXType->setCurrentIndex(-1);
    nf->addRow(QStringLiteral("Abscissa Type:"), cbXType);
    eXText = new QLineEdit;
    nf->addRow(QStringLiteral("Abscissa Text (X-Value):"), eXText);
    cbXField = new QComboBox;
    nf->addRow(QStringLiteral("Abscissa (X-Value):"), cbXField);
    sf->addRow(names);
    auto *sb = new QHBoxLayout;
    bAddSeries = new QPushButton(QStringLiteral("Add"));
    bRemoveSeries = new QPushButton(QStringLiteral("Remove"));
    sb->addWidget(bAddSeries);
    sb->addWidget(bRemoveSeries);
    sf->addRow(sb);
    geometry->addRow(item);

    connect(frDataset, &TfrKalvoraDataset::OnChange, this, [this] { DatasetChanged(); });
    connect(bOK, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(bApply, &QPushButton::clicked, this, [this] { ApplyClick(); });
    connect(bRefreshData, &QPushButton::clicked, this, [this] { RefreshDataClick(); });
    connect(bAddSeries, &QPushButton::clicked, this, [this] { AddSeriesClick(); });
    connect(bRemoveSeries, &QPushButton::clicked, this, [this] { RemoveSeriesClick(); });
    // Each of these inputs decides whether a series can be added, so a change in one of them
    // renews the button states and tips.
    for (QComboBox *b : {cbSeriesType, cbYField, cbXType, cbXField})
        connect(b, &QComboBox::currentIndexChanged, this, [this] { EnableDisable(); });
    for (QLineEdit *e : {eItemName, eXText})
        connect(e, &QLineEdit::textChanged, this, [this] { EnableDisable(); });
    connect(tvSeries, &QTreeWidget::currentItemChanged, this, [this] { EnableDisable(); });
    frLink->EventAddLinkFieldItem = [this](const QString &AName, const QString &AField, TLinkStyle AStyle) {
        // Here the link goes into the container's own settings and not into a copy, so there has
        // to be a container.
        if (!FCharts)
            return;
        FCharts->ContainerSettings()->AddUrlFieldItem(AName, AField, AStyle);
        frLink->InitUrlGrid(FCharts->ContainerSettings()->UrlFieldItems);
    };
    frLink->EventRemoveLinkFieldItem = [this](int AIndex) {
        if (!FCharts)
            return;
        FCharts->ContainerSettings()->RemoveUrlFieldItem(AIndex);
        frLink->InitUrlGrid(FCharts->ContainerSettings()->UrlFieldItems);
    };
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(this);
    pcMain->setCurrentIndex(0);
}

TfKvGenericChartsEditor::~TfKvGenericChartsEditor()
{
    delete FChartEditor; // before the chart it edits
    try {
        if (TqmRegistry *reg = ProgramRegistry())
            reg->SetValue(this);
        if (FCharts && FCharts->Editor() == this)
            FCharts->OnBeforeEditorClose(this);
    } catch (...) {
        LogCaught(QStringLiteral("TfKvGenericChartsEditor"), QStringLiteral("Destroy"));
    }
}

// Copies the item settings and leaves the container settings where they are. Series, links and the
// chart template are edited in place, so Close does not take those changes back. AContainer must
// not be null.
void TfKvGenericChartsEditor::SetContainer(TekKvGenericCharts *AContainer)
{
    FCharts = AContainer;
    FItem->CopyFrom(*AContainer->ChartItemSettings());
    RebuildSeriesTree();
    InitControls();
}

// The children of the root stand in the order of Chart.Series, so the child index is also the
// series index, which RemoveSeriesClick relies on. The last series ends up selected, or the root
// when there is none. The preview is repainted with the same contents.
void TfKvGenericChartsEditor::RebuildSeriesTree()
{
    tvSeries->clear();
    auto *root = new QTreeWidgetItem(tvSeries, {QStringLiteral("Chart")});
    QTreeWidgetItem *last = root;
    if (FCharts)
        for (const TekKvGenericChartSerie &s : FCharts->ChartContainerSettings()->Chart.Series)
            last = new QTreeWidgetItem(root, {s.Title});
    root->setExpanded(true);
    tvSeries->setCurrentItem(last);
    PaintPreview();
}

bool TfKvGenericChartsEditor::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    // Returning true consumes the double click. Other events go on to the base class, so the
    // context menu keeps working.
    if (AWatched == lPreview && AEvent->type() == QEvent::MouseButtonDblClick) {
        AdvancedChartSettings();
        return true;
    }
    return TfKvGenericEditorBase::eventFilter(AWatched, AEvent);
}

TfChartEditor *TfKvGenericChartsEditor::ChartEditor() const
{
    return FChartEditor;
}

// Opens the chart editor on a chart built from the template and not on the template itself;
// TakeChartSettings copies the result back. While FChartEditor is set a second call does nothing.
void TfKvGenericChartsEditor::AdvancedChartSettings()
{
    if (!FCharts || FChartEditor)
        return;
    // Kept as a member, because open() returns at once and the chart must live as long as the
    // editor that works on it.
    FChartPlot = std::make_unique<TqmCustomChart>();
    FChartPlot->setAttribute(Qt::WA_DontShowOnScreen);
    FChartPlot->resize(200, 200);
    BuildGenericChartPlot(FCharts->ChartContainerSettings()->Chart, *FChartPlot);
    FChartEditor = new TfChartEditor(this, nullptr);
    FChartEditor->setAttribute(Qt::WA_DeleteOnClose);
    FChartEditor->SetChart(FChartPlot.get());
    // The signal comes however the dialog ends, and the result code is not looked at: the chart's
    // state at that moment is taken over.
    connect(FChartEditor, &QDialog::finished, this, [this] { TakeChartSettings(); });
    FChartEditor->open();
}

// The way back from the chart to the template, the counterpart of BuildGenericChartPlot. A
// property set there and changeable in the chart editor has to be read here, or the change is lost
// at the next painting.
void TfKvGenericChartsEditor::TakeChartSettings()
{
    if (!FCharts || !FChartPlot)
        return;
    TekKvGenericChart &chart = FCharts->ChartContainerSettings()->Chart;
    chart.Title = FChartPlot->Title()->text();
    chart.TitleVisible = FChartPlot->Title()->visible();
    chart.LegendVisible = FChartPlot->legend->visible();
    if (const QVariant panel = FChartPlot->property("kvPanelColor"); panel.isValid())
        chart.Color = panel.value<QColor>();
    for (int i = 0; i < FChartPlot->plottableCount(); ++i) {
        QCPAbstractPlottable *p = FChartPlot->plottable(i);
        // Matched by the name given when the chart was built; a plottable whose name belongs to no
        // series is skipped.
        if (TekKvGenericChartSerie *s = chart.Serie(p->name())) {
            // The bars' outline is the chart editor's pen; their colour is the fill.
            // Told by name: QCustomPlot, which holds the bars' meta-object,
            // loads at the first chart.
            const bool bars = p->inherits("QCPBars");
            s->Color = bars ? p->brush().color() : p->pen().color();
            // For bars the fill counts as long as the pen is still its darker shade. Fill (200,
            // 100, 0) with pen (100, 50, 0) keeps the fill colour, while a pen of (0, 0, 255)
            // makes the series blue.
            if (bars && p->pen().color() != s->Color.darker())
                s->Color = p->pen().color();
            s->Visible = p->visible();
            s->Width = p->pen().widthF();
        }
    }
    const auto axis = [](const QCPAxis *AAxis, TekKvGenericChartAxis &ADef) {
        ADef.Visible = AAxis->visible();
        ADef.Title = AAxis->label();
        ADef.Grid = AAxis->grid()->visible();
        ADef.Logarithmic = AAxis->scaleType() == QCPAxis::stLogarithmic;
        // The flag comes from the axis property, the limits from the range now visible. The limits
        // are stored for an automatic axis too, but BuildGenericChartPlot applies them only when
        // the flag is off.
        ADef.Automatic = AAxis->property("kvAutomatic").toBool();
        ADef.Minimum = AAxis->range().lower;
        ADef.Maximum = AAxis->range().upper;
    };
    axis(FChartPlot->yAxis, chart.LeftAxis);
    axis(FChartPlot->xAxis, chart.BottomAxis);
    PaintPreview();
}

// Uses the painter registered by InstallGenericItemsUi, so the preview is drawn by the same code
// as other pictures made through it. Without a painter it stays white. The size equals the fixed
// size of the label.
void TfKvGenericChartsEditor::PaintPreview()
{
    if (!FCharts)
        return;
    QImage picture(200, 200, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    if (TekKvGenericCharts::ChartPainter())
        TekKvGenericCharts::ChartPainter()(FCharts->ChartContainerSettings()->Chart, picture);
    lPreview->setPixmap(QPixmap::fromImage(picture));
}

// Names, fields, links and positioning come from the container's settings, the sizes and distances
// from the editor's copy FItem. Lists are filled before values are selected, as in the text
// editor. The series fields have no stored value here and keep their choice if the dataset still
// offers it.
void TfKvGenericChartsEditor::InitControls()
{
    if (!FCharts)
        return;
    TekKvGenericChartContainerSettings *c = FCharts->ChartContainerSettings();
    // Loading the frame may report a change of dataset; the flag makes DatasetChanged ignore it.
    FIniting = true;
    frDataset->InitControls(c->DatasetName, TekKvDatasetType::dstTabular);
    FIniting = false;
    TekKvDatasetTabular *ds = OnlineDataset();
    const QStringList groups = GenericEdFields(ds, kGenericGroupFields);
    GenericEdFill(cbPrimary, groups);
    GenericEdFill(cbSecondary, groups);
    const QStringList values = GenericEdFields(ds, kGenericValueFields);
    GenericEdFill(cbYField, values);
    GenericEdFill(cbXField, values);
    frPosition->InitFieldNames(ds);
    frLink->InitFieldNames(ds);
    eName->setText(c->DisplayName);
    cbVisible->setChecked(c->Visible);
    frPosition->InitPositioningTypeControls(c->PositioningEngine()->GetFitObjectType());
    frPosition->InitPositioningControls(c->PositioningEngine());
    frLink->InitUrlGrid(c->UrlFieldItems);
    SetFieldText(cbPrimary, c->FieldNamePrimOrder);
    SetFieldText(cbSecondary, c->FieldNameSecOrder);
    seMaxDist->setValue(FItem->MaxDist);
    seOffset->setValue(FItem->CenterOffset);
    seScale->setValue(FItem->ChartScale);
    seHeight->setValue(FItem->ChartHeight);
    seWidth->setValue(FItem->ChartWidth);
    EnableDisable();
}

void TfKvGenericChartsEditor::DatasetChanged()
{
    if (!FCharts || FIniting)
        return;
    TekKvGenericChartContainerSettings *c = FCharts->ChartContainerSettings();
    if (auto *ds = dynamic_cast<TekKvDatasetTabular *>(frDataset->Dataset())) {
        // As in the text editor, a tabular dataset resets the positioning to its own X, Y, Z
        // fields, but here directly in the container's settings. InitControls afterwards shows the
        // fields of the new dataset.
        c->SetPositioningEngine(std::make_shared<TekKvGenericXYZPositionEngine>(ds->FieldNameX, ds->FieldNameY,
                                                                                ds->FieldNameZ, ds->ZIsDepth));
        c->DatasetName = ds->DatasetName();
    } else {
        c->DatasetName = frDataset->GetDatasetName();
    }
    InitControls();
}

// Enables what the dataset allows, shows the abscissa input that fits the chosen type and works
// out what Add and Remove still need. AddSeriesClick uses the result as its validation.
void TfKvGenericChartsEditor::EnableDisable()
{
    const bool online = OnlineDataset() != nullptr;
    cbPrimary->setEnabled(online);
    cbSecondary->setEnabled(online);
    tsPosition->setEnabled(online);
    tsLink->setEnabled(online);
    GenericEdEnable(bRefreshData, online ? QString() : QStringLiteral("Choose a tabular dataset that is available"));
    frPosition->EnableDisable();
    frLink->EnableDisable();
    const int t = cbXType->currentIndex();
    // At most one of the two inputs is visible: the text box for type 0, the field box for type 1.
    // Sequential and <NONE> hide both.
    eXText->setVisible(t == 0);
    cbXField->setVisible(t == 1);
    const QString name = eItemName->text().trimmed();
    // Whether the chosen abscissa type has what it needs. Type 0 with a text of blanks fails, type
    // 2 passes without input, and -1, no type, stays false.
    bool xOk = false;
    switch (t) {
    case 0: xOk = !eXText->text().trimmed().isEmpty(); break;
    case 1: xOk = !cbXField->currentText().isEmpty(); break;
    case 2:
    case 3: xOk = true; break;
    default: break;
    }
    // What "Add" misses, the first of the series group's fields that is not set.
    const QString noX = t == 0 ? QStringLiteral("Type the abscissa text") : QStringLiteral("Choose the abscissa field");
    // The first condition that applies gives the tip. The test of FCharts has to stand first,
    // because the last one goes through the pointer to look for the name.
    GenericEdEnable(bAddSeries, !FCharts                           ? QStringLiteral("The editor has no chart container")
                                : name.isEmpty()                   ? QStringLiteral("Type the item name of the series")
                                : cbSeriesType->currentIndex() < 0 ? QStringLiteral("Choose the series type")
                                : t < 0                            ? QStringLiteral("Choose the abscissa type")
                                : !xOk                             ? noX
                                : cbYField->currentText().isEmpty() ? QStringLiteral("Choose the ordinate field")
                                : FCharts->ChartContainerSettings()->Chart.SeriesExists(name)
                                    ? QStringLiteral("A series of this item name exists already")
                                    : QString());
    QTreeWidgetItem *cur = tvSeries->currentItem();
    // The root entry "Chart" has no parent and can't be removed; its children are the series.
    GenericEdEnable(bRemoveSeries,
                    cur && cur->parent() ? QString() : QStringLiteral("Select a series in the tree first"));
}

void TfKvGenericChartsEditor::AddSeriesClick()
{
    // Brings the button up to date with the inputs and then trusts its state, so the rules for a
    // valid series stand in one place.
    EnableDisable();
    if (!bAddSeries->isEnabled())
        return;
    TekKvGenericChartContainerSettings *c = FCharts->ChartContainerSettings();
    const QString name = eItemName->text().trimmed();
    // A series is kept in two places under one name: its look in Chart.Series and its data fields
    // in GenericChartSeries. Both have to be added and removed together.
    c->Chart.AddSerie(name, TekKvGenericSeriesKind(cbSeriesType->currentIndex()));
    TekKvGenericChartSeries d;
    d.SeriesName = name;
    d.FieldNameY = cbYField->currentText();
    switch (cbXType->currentIndex()) {
    case 0:
        d.XSeriesValueType = TGenericSeriesValueTypes::svtText;
        // For the text type FieldNameX holds the typed text itself and not the name of a field.
        d.FieldNameX = eXText->text().trimmed();
        break;
    case 1:
        d.XSeriesValueType = TGenericSeriesValueTypes::svtFieldName;
        d.FieldNameX = cbXField->currentText();
        break;
    case 2: d.XSeriesValueType = TGenericSeriesValueTypes::svtSequential; break;
    default: d.XSeriesValueType = TGenericSeriesValueTypes::svtNone; break;
    }
    c->GenericChartSeries[name] = d;
    RebuildSeriesTree();
    EnableDisable();
}

// Removes the selected series from both places. The child index is checked against the list again
// before it is used.
void TfKvGenericChartsEditor::RemoveSeriesClick()
{
    QTreeWidgetItem *cur = tvSeries->currentItem();
    if (!FCharts || !cur || !cur->parent())
        return;
    TekKvGenericChartContainerSettings *c = FCharts->ChartContainerSettings();
    const int index = cur->parent()->indexOfChild(cur);
    if (index >= 0 && index < int(c->Chart.Series.size())) {
        // The title is read before RemoveSerie takes the entry away. In the reverse order,
        // removing index 1 of A, B, C would find C at that index and erase its data fields.
        c->GenericChartSeries.erase(c->Chart.Series[size_t(index)].Title);
        c->Chart.RemoveSerie(index);
    }
    RebuildSeriesTree();
    // Selects the root in place of the last series, so a second click on Remove can't delete
    // another series by accident.
    tvSeries->setCurrentItem(tvSeries->topLevelItem(0));
    tvSeries->setFocus();
    EnableDisable();
}

// Unlike the text editor it makes no demand on the field combos, and the position check is the
// shorter one.
bool TfKvGenericChartsEditor::ValidateControls()
{
    TekKvDataset *ds = frDataset->Dataset();
    if (!ds)
        return Fail(tsData, frDataset->bSelect, QStringLiteral("Could not find tabular dataset!"));
    if (!ds->GetOnLine())
        return Fail(tsData, frDataset->bSelect, QStringLiteral("Selected tabular dataset is not available!"));
    QWidget *control = nullptr;
    QString message;
    if (!frPosition->Validate(control, message, false))
        return Fail(tsPosition, control, message);
    return true;
}

// Writes into the container's own settings and into the copy FItem. FCharts is used without a
// test, so the callers check it first. The name is stored in both settings.
void TfKvGenericChartsEditor::ReadControls()
{
    TekKvGenericChartContainerSettings *c = FCharts->ChartContainerSettings();
    c->DisplayName = eName->text();
    c->Visible = cbVisible->isChecked();
    c->DatasetName = frDataset->GetDatasetName();
    c->FieldNamePrimOrder = cbPrimary->currentText();
    c->FieldNameSecOrder = cbSecondary->currentText();
    FItem->DisplayName = eName->text();
    FItem->MaxDist = seMaxDist->value();
    FItem->CenterOffset = seOffset->value();
    FItem->ChartScale = seScale->value();
    FItem->ChartHeight = seHeight->value();
    FItem->ChartWidth = seWidth->value();
    c->SetPositioningEngine(frPosition->ReadPositioningControls());
}

void TfKvGenericChartsEditor::OKClick()
{
    if (!FCharts || !ValidateControls())
        return;
    ReadControls();
    // ReadControls has already changed the container's settings in place, so they are passed back
    // to the container they came from, together with the copied item settings.
    FCharts->UpdateAll(*FItem, *FCharts->ContainerSettings());
    GenericEdRefreshTree();
    close();
}

void TfKvGenericChartsEditor::ApplyClick()
{
    if (!FCharts || !ValidateControls())
        return;
    ReadControls();
    FCharts->UpdateItemSettings(*FItem);
}

void TfKvGenericChartsEditor::RefreshDataClick()
{
    if (!FCharts || !ValidateControls())
        return;
    ReadControls();
    // Both kinds of settings go over before the data are read, so the refresh uses the fields now
    // shown. The tree and the preview are renewed even if RefreshData returns false.
    FCharts->UpdateItemSettings(*FItem);
    FCharts->UpdateSettings(*FCharts->ContainerSettings());
    if (FCharts->RefreshData())
        GenericEdTellNoPlace(FCharts);
    GenericEdRefreshTree();
    PaintPreview();
}

// ======================================================= information window

TfKvGenericItemInfoDlg::TfKvGenericItemInfoDlg(QWidget *AOwner, TekKvGenericItemTemplate *AItem) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("fKvGenericItemInfoDlg"));
    setWindowTitle(QStringLiteral("Item Information"));
    // The window is created without an owner by InstallGenericItemsUi; this attribute is what
    // frees it after closing.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *f = new QFormLayout(this);
    leItemName = new QLineEdit;
    leItemName->setReadOnly(true);
    f->addRow(QStringLiteral("Item Name:"), leItemName);
    leItemPosition = new QLineEdit;
    leItemPosition->setReadOnly(true);
    f->addRow(QStringLiteral("Item Position [x, y, z]:"), leItemPosition);
    lbInformation = new QListWidget;
    f->addRow(new QLabel(QStringLiteral("Item Information:")));
    f->addRow(lbInformation);
    sgLinks = new QTableWidget(0, 4);
    sgLinks->setHorizontalHeaderLabels(
        {QStringLiteral("Type"), QStringLiteral("Name"), QStringLiteral("Value"), QStringLiteral("Open")});
    sgLinks->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgLinks->setSelectionBehavior(QAbstractItemView::SelectRows);
    const int widths[] = {150, 88, 49, 46};
    for (int i = 0; i < 4; ++i)
        sgLinks->setColumnWidth(i, widths[i]);
    sgLinks->setItemDelegateForColumn(0, new TekGenericLinkIconDelegate(sgLinks));
    f->addRow(new QLabel(QStringLiteral("External Link:")));
    f->addRow(sgLinks);
    bClose = new QPushButton(QStringLiteral("Close"));
    f->addRow(bClose);
    connect(bClose, &QPushButton::clicked, this, &QWidget::close);
    // Connected before the test of AItem, so the window can be used and closed even without an
    // item.
    connect(sgLinks, &QTableWidget::cellClicked, this, [this](int r, int c) { LinkClicked(r, c); });
    // The links are clicked: the hand cursor over the grid.
    sgLinks->viewport()->setCursor(Qt::PointingHandCursor);
    if (!AItem)
        return;
    static const char *styles[] = {"Default", "Web", "Picture", "TextFile", "Pdf"};
    leItemName->setText(AItem->ItemDisplayName());
    leItemPosition->setText(GenericItemPositionText(AItem));
    // The pair of return and line feed stands first in the pattern. A pair then counts as one
    // break and does not leave an empty line between two entries.
    lbInformation->addItems(AItem->ToString().split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))));
    for (const auto &[name, link] : AItem->UrlItems()) {
        const int r = sgLinks->rowCount();
        sgLinks->insertRow(r);
        auto *kind = new QTableWidgetItem(GenericLinkStyleIcon(link->LinkStyle), QString());
        kind->setToolTip(QString::fromLatin1(styles[int(link->LinkStyle)]));
        sgLinks->setItem(r, 0, kind);
        sgLinks->setItem(r, 1, new QTableWidgetItem(name));
        sgLinks->setItem(r, 2, new QTableWidgetItem(link->UrlValue));
        auto *open = new QTableWidgetItem(QStringLiteral("Open"));
        open->setForeground(Qt::blue);
        sgLinks->setItem(r, 3, open);
        // Rows and FLinks grow in step, so a row number is also an index into FLinks. The list
        // holds plain pointers, so the item and its links must live as long as the window can be
        // clicked.
        FLinks.push_back(link.get());
    }
}

// A click in whatever column opens the link, not just one on "Open". The range test covers a row
// without a stored link.
void TfKvGenericItemInfoDlg::LinkClicked(int ARow, int AColumn)
{
    (void)AColumn;
    if (ARow >= 0 && ARow < int(FLinks.size()))
        FLinks[size_t(ARow)]->Execute();
}

void InstallGenericItemsUi()
{
    // ChartPainter() gives access to the stored painter, which is replaced here. PaintPreview
    // leaves the picture white as long as none is set.
    TekKvGenericCharts::ChartPainter() = &PaintGenericChart;
    KvObjectEditors().RegisterOf<TekKvGenericTexts>(QStringLiteral("TekKvGenericTexts"),
                                                    [](TekKvGenericTexts *AObject) -> QObject * {
                                                        // Created without a parent and returned without
                                                        // being shown. Closing deletes it, and its
                                                        // destructor then tells the container.
                                                        auto *e = new TfKvGenericTextEditor;
                                                        e->SetContainer(AObject);
                                                        return e;
                                                    });
    KvObjectEditors().RegisterOf<TekKvGenericCharts>(QStringLiteral("TekKvGenericCharts"),
                                                     [](TekKvGenericCharts *AObject) -> QObject * {
                                                         auto *e = new TfKvGenericChartsEditor;
                                                         e->SetContainer(AObject);
                                                         return e;
                                                     });
    // The information window belongs to a single item and is registered under a key of its own.
    // Unlike the two editors it is shown here, before it is returned.
    KvObjectEditors().RegisterPartOf<TekKvGenericItemTemplate>(
        GenericItemInfoKey(), [](TekKvGenericItemTemplate *AItem, const TekKvApplyEvent &) -> QObject * {
            auto *dlg = new TfKvGenericItemInfoDlg(nullptr, AItem);
            dlg->show();
            return dlg;
        });
}
