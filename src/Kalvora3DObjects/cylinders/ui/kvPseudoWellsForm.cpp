/*
 * Draws a pseudo well's chart in a window of its own and registers the maker of that window with
 * the object editors. The input handed over beforehand waits in the window until it is shown;
 * showing runs FormShow, which has BuildPseudoWellChart turn the input into plain blocks, lines
 * and axis limits and then redraws the chart from these. Input must therefore be set before each
 * showing, as the object lists in it are emptied once the content is built.
 */
#include "kvPseudoWellsForm.h"

#include "kvColor.h"
#include "kvCylinderForms.h"
#include "kvLog.h"
#include "kvObjectEditors.h"
#include "qmCustomChart.h"
#include "qmCustomChartExport.h"

#include <QMenu>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// A polygon series (no outline, marks hidden) on the bottom and right axes.
QCPCurve *AddPolygon(TqmCustomChart *AChart, const QString &ATitle)
{
    // The plot that owns the two axes also owns the curve, so the caller keeps only a plain
    // pointer.
    auto *curve = new QCPCurve(AChart->BottomAxis(), AChart->RightAxis());
    curve->setName(ATitle);
    curve->setPen(Qt::NoPen);
    curve->setLineStyle(QCPCurve::lsLine);
    curve->removeFromLegend();
    return curve;
}

} // namespace

TekKvPseudoWellsForm::TekKvPseudoWellsForm(QWidget *AOwner) : QWidget(AOwner, Qt::Window)
{
    setObjectName(QStringLiteral("TekKvPseudoWellsForm"));
    resize(420, 520);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    cGrid = new TqmCustomChart(this);
    cGrid->setObjectName(QStringLiteral("cGrid"));
    // Panning, zooming and mouse input off; the pop-up menu belongs to the window.
    cGrid->setInteractions(QCP::Interactions());
    // Clicks pass through the chart to this window, so a right click anywhere on the picture
    // raises customContextMenuRequested below.
    cGrid->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(cGrid);
    pmChart = new QMenu(this);
    Export1 = pmChart->addAction(QStringLiteral("Export"));
    pmChart->addSeparator();
    Close1 = pmChart->addAction(QStringLiteral("Close"));
    connect(Export1, &QAction::triggered, this, [this] { Export1Click(); });
    connect(Close1, &QAction::triggered, this, &QWidget::close);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &APos) { pmChart->popup(mapToGlobal(APos)); });
}

TekKvPseudoWellsForm::~TekKvPseudoWellsForm() = default;

void TekKvPseudoWellsForm::showEvent(QShowEvent *AEvent)
{
    QWidget::showEvent(AEvent);
    // A window brought back from the task bar shows the chart it had.
    if (!AEvent->spontaneous())
        FormShow();
}

void TekKvPseudoWellsForm::FormShow()
{
    // If the build throws, the content is reset to an empty one and the drawing goes on, so no
    // half-built or earlier chart stays visible.
    try {
        FContent = BuildPseudoWellChart(FInput);
    } catch (...) {
        LogCaught(QStringLiteral("TekKvPseudoWellsForm"), QStringLiteral("FormShow"));
        FContent = TekKvPseudoWellChartContent();
    }
    // The objects may go away once the chart stands.
    FInput.Grids3DList.clear();
    // Only the lists are emptied. The numbers in the input stay, so MinZ(), Easting() and the like
    // still answer after the build.
    FInput.Grids3DCheckedList.clear();
    FInput.Grids2DList.clear();
    FInput.Grids2DCheckedList.clear();

    TqmCustomChart &c = *cGrid;
    // The two series lists hold plain pointers into the chart, so they are emptied together with
    // it.
    c.Clear();
    FBlockSeries.clear();
    FLineSeries.clear();
    c.legend->setVisible(false);
    c.Title()->setVisible(false);
    c.Title()->setText(QString());
    c.SetColorSceme(TqmChartColorSceme::ccsWhite);
    QCPAxis *left = c.LeftAxis(), *right = c.RightAxis(), *bottom = c.BottomAxis();
    right->setVisible(true);
    left->setLabel(QStringLiteral("Surfaces"));
    right->setLabel(QStringLiteral("Elevation"));
    bottom->setLabel(FContent.BottomTitle);
    bottom->setTickLabelRotation(-45);
    left->setTickLabelRotation(0);
    c.SetMargins(5, 0, 5, 5);
    // Both vertical axes get one range: blocks are plotted against the right axis and surface
    // names stand on the left one, and they agree in height only while the ranges are equal.
    left->setRange(FContent.MinZ, FContent.MaxZ);
    right->setRange(FContent.MinZ, FContent.MaxZ);
    bottom->grid()->setVisible(false);
    bottom->setSubTicks(false);

    // The axes carry labels of their own: the bottom one the column titles,
    // the left one the surface names at their elevations.
    auto bottomLabels = TqmCustomChart::NewTextTicker();
    auto leftLabels = TqmCustomChart::NewTextTicker();
    for (const TekKvPseudoWellChartColumn &column : FContent.Columns) {
        for (const TekKvPseudoWellChartBlock &b : column.Blocks) {
            QCPCurve *curve = AddPolygon(&c, column.Title);
            // Five points close the rectangle. Left 1, Right 2, Bottom -50 and Top -20 give
            // (1,-50), (2,-50), (2,-20), (1,-20) and (1,-50) again.
            curve->setData(QVector<double>{b.Left, b.Right, b.Right, b.Left, b.Left},
                           QVector<double>{b.Bottom, b.Bottom, b.Top, b.Top, b.Bottom});
            curve->setBrush(QBrush(kv::toQColor(b.Color)));
            FBlockSeries.push_back(curve);
        }
        bottomLabels->addTick(column.Position, column.Title);
    }
    bottom->setRange(0, FContent.BottomMaximum);
    for (const TekKvPseudoWellChartLine &line : FContent.Lines) {
        QCPGraph *g = c.AddLineSeries(line.Title, line.Color);
        QPen pen(kv::toQColor(line.Color), 1, Qt::DashLine);
        g->setPen(pen);
        g->removeFromLegend();
        QVector<double> xs, ys;
        // One point per whole number, both ends included: a BottomMaximum of 3 gives x = 0, 1, 2,
        // 3, all at the surface's elevation.
        for (int k = 0; k <= int(FContent.BottomMaximum); ++k) {
            xs << k;
            ys << line.Value;
        }
        g->setData(xs, ys);
        FLineSeries.push_back(g);
        // Ticks are keyed by position, so of two surfaces at the same elevation the later title is
        // the one shown.
        leftLabels->addTick(line.Value, line.Title);
    }
    if (FContent.EmptyLinePlaceholder) {
        // The placeholder is not put into FLineSeries, so LineSeries() holds real surfaces only;
        // the column placeholder below is likewise left out of FBlockSeries.
        QCPGraph *g = c.AddLineSeries(QString(), 0);
        g->setPen(Qt::NoPen);
        g->removeFromLegend();
        leftLabels->addTick(-9999, QString());
    }
    if (FContent.EmptyColumnPlaceholder) {
        AddPolygon(&c, QString());
        // A column title standing at 1 keeps its text.
        if (!bottomLabels->ticks().contains(1))
            bottomLabels->addTick(1, QString());
    }
    bottom->setTicker(bottomLabels);
    left->setTicker(leftLabels);
    c.Repaint();
}

void TekKvPseudoWellsForm::Export1Click()
{
    TfCustomChartExport dialog(this);
    dialog.SetChart(cGrid);
    dialog.exec();
}

void InstallCylinderForms()
{
    // The factory makes a new window without a parent at each call and ignores the well passed to
    // it; the well's data comes later through SetChartInput.
    KvObjectEditors().RegisterOf<TekKvPseudoWell>(
        TekKvPseudoWell::ChartEditorKey(), [](TekKvPseudoWell *) -> QObject * { return new TekKvPseudoWellsForm; });
    InstallCylinderEditors();
}
