/*
 * Extends the QCustomPlot widget with its own title, percentage margins, colour schemes, mouse
 * tools, printing and picture export, and keeps a list of axis settings that can be stored in the
 * registry. The library's own interactions are off, so Qt's mouse events go to MouseDown,
 * MouseMove and MouseUp, which turn a drag into a pixel rectangle, and ZoomRect converts that
 * rectangle into new axis ranges. Pixel conversions rely on the last layout, so Repaint renews
 * viewport, margins and plot together. Printing and picture export borrow the viewport for another
 * size and then put the widget's own layout back.
 */
#include "qmCustomChart.h"
#include "qmMetafile.h"
#include "kvLog.h"
#include "kvErrors.h"

#include "chart/kvImageWriters.h"
#include "qmPngWriter.h"
#include "qmProgress.h"
#include "qmRegistry.h"
#include "qmWidgetUtils.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <map>

// ---------------------------------------------------------------- cursors

namespace {

// A function-local static, created on first use and shared by the charts. RegisterChartCursors
// fills it and ChartScreenCursor reads it.
std::map<int, QCursor> &screenCursors()
{
    static std::map<int, QCursor> cursors;
    return cursors;
}

// Draws one of the chart cursors (32 x 32, hot spot given per cursor).
QCursor makeCursor(int id)
{
    // A pixmap needs a running QGuiApplication, so the cursors are made when a chart is
    // constructed and not as global objects.
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QPen outline(Qt::white, 3);
    const QPen ink(Qt::black, 1);
    // Each path is drawn twice, a wide white line under a thin black one, so the shape stays
    // visible on dark and light backgrounds alike.
    auto stroke = [&](const QPainterPath &path) {
        p.strokePath(path, outline);
        p.strokePath(path, ink);
    };
    auto crosshair = [&]() {
        QPainterPath path;
        path.moveTo(0, 8);
        path.lineTo(16, 8);
        path.moveTo(8, 0);
        path.lineTo(8, 16);
        stroke(path);
    };
    // The default hot spot is the point where the crosshair's two lines meet, at (8, 8). Shapes
    // drawn without the crosshair set their own below.
    QPoint hot(8, 8);
    switch (id) {
    case 101:   // zoom in
    case 102: { // zoom out
        QPainterPath path;
        path.addEllipse(QPointF(11, 11), 8, 8);
        path.moveTo(17, 17);
        path.lineTo(27, 27);
        path.moveTo(7, 11);
        path.lineTo(15, 11);
        // Both magnifiers carry the horizontal bar; the vertical one added here turns the minus
        // into a plus.
        if (id == 101) {
            path.moveTo(11, 7);
            path.lineTo(11, 15);
        }
        stroke(path);
        hot = QPoint(11, 11);
        break;
    }
    case 103: { // pan: four arrows
        QPainterPath path;
        path.moveTo(16, 2);
        path.lineTo(16, 30);
        path.moveTo(2, 16);
        path.lineTo(30, 16);
        path.moveTo(12, 6);
        path.lineTo(16, 2);
        path.lineTo(20, 6);
        path.moveTo(12, 26);
        path.lineTo(16, 30);
        path.lineTo(20, 26);
        path.moveTo(6, 12);
        path.lineTo(2, 16);
        path.lineTo(6, 20);
        path.moveTo(26, 12);
        path.lineTo(30, 16);
        path.lineTo(26, 20);
        stroke(path);
        hot = QPoint(16, 16);
        break;
    }
    case 105:
    case 111:
    case 114:
    case 115: { // eye droppers
        QPainterPath path;
        path.moveTo(1, 30);
        path.lineTo(20, 11);
        path.moveTo(17, 8);
        path.lineTo(23, 14);
        path.addEllipse(QPointF(24, 7), 4, 4);
        stroke(path);
        if (id != 105) {
            QPainterPath mark;
            if (id == 115)
                mark.addRect(2, 2, 8, 8);
            else {
                // Lines at 2, 6 and 10 in both directions make a small grid of 2 x 2 cells beside
                // the dropper.
                for (int k = 2; k <= 10; k += 4) {
                    mark.moveTo(2, k);
                    mark.lineTo(10, k);
                    mark.moveTo(k, 2);
                    mark.lineTo(k, 10);
                }
            }
            stroke(mark);
        }
        // The dropper points with its tip at the lower left, so the hot spot lies on the start of
        // the stem.
        hot = QPoint(1, 30);
        break;
    }
    case 112: { // measure: ruler
        crosshair();
        QPainterPath path;
        path.addRect(12, 20, 18, 6);
        // Tick marks at x = 15, 18, 21, 24 and 27, leaving the ruler's two ends free.
        for (int x = 15; x < 30; x += 3) {
            path.moveTo(x, 20);
            path.lineTo(x, 23);
        }
        stroke(path);
        break;
    }
    default: { // digitise, insert, move, grid edit, polygons, voxel freeform
        crosshair();
        QPainterPath path;
        switch (id) {
        case 104: path.addEllipse(QPointF(22, 22), 3, 3); break;
        case 106:
            path.moveTo(22, 17);
            path.lineTo(22, 27);
            path.moveTo(17, 22);
            path.lineTo(27, 22);
            break;
        case 107:
        case 113:
            path.moveTo(16, 22);
            path.lineTo(28, 22);
            path.moveTo(22, 16);
            path.lineTo(22, 28);
            path.moveTo(25, 19);
            path.lineTo(28, 22);
            path.lineTo(25, 25);
            if (id == 113)
                path.addRect(17, 17, 10, 10);
            break;
        case 108:
            path.addRect(17, 17, 10, 10);
            path.moveTo(22, 17);
            path.lineTo(22, 27);
            path.moveTo(17, 22);
            path.lineTo(27, 22);
            break;
        case 109:
            path.moveTo(17, 28);
            path.lineTo(22, 16);
            path.lineTo(28, 28);
            path.closeSubpath();
            break;
        case 110:
            path.moveTo(16, 18);
            path.lineTo(28, 16);
            path.lineTo(26, 28);
            path.lineTo(18, 26);
            path.closeSubpath();
            break;
        default: break;
        }
        stroke(path);
        break;
    }
    }
    // Painting has to end before the pixmap is handed to the cursor.
    p.end();
    return QCursor(pm, hot.x(), hot.y());
}

} // namespace

// Maps a tool's ordinal to its cursor number through a table that must stay in step with the order
// of TqmChartTool. Ordinals 6 and 7 share cursor 108. The result 0 means the plain arrow, and an
// ordinal outside 0 to 17 gives 0 as well.
int ChartToolCursorId(TqmChartTool tool)
{
    static const int ids[] = {0, 101, 102, 103, 106, 107, 108, 108, 0, 104, 110, 109, 111, 105, 112, 113, 114, 115};
    const int i = static_cast<int>(tool);
    return (i >= 0 && i < 18) ? ids[i] : 0;
}

// Fills the shared map with cursors 101 to 115. Each chart's constructor calls it; a repeated call
// replaces the entries with equal ones, so the map does not grow.
void RegisterChartCursors()
{
    auto &cursors = screenCursors();
    for (int id = 101; id <= 115; ++id)
        cursors[id] = makeCursor(id);
}

// Looks a cursor up without creating it: an unknown number, or a call before RegisterChartCursors,
// gives the arrow.
QCursor ChartScreenCursor(int cursorId)
{
    const auto &cursors = screenCursors();
    const auto it = cursors.find(cursorId);
    return it != cursors.end() ? it->second : QCursor(Qt::ArrowCursor);
}

// ---------------------------------------------------------------- drawing hook

// Drawn above the series: the back wall's frame, then the owner's hook. It
// takes part in every rendering (screen, images, printing).
class TqmCustomChart::AfterDrawLayer : public QCPLayerable
{
public:
    AfterDrawLayer(TqmCustomChart *chart, const QString &layer) : QCPLayerable(chart, layer), FChart(chart) {}
    TAfterDrawEvent Handler;

protected:
    void applyDefaultAntialiasingHint(QCPPainter *painter) const override
    {
        // Without an override in the plot's antialiasing settings, the frame is drawn with
        // antialiasing off, which keeps its one-pixel lines sharp.
        applyAntialiasingHint(painter, false, QCP::aeOther);
    }
    void draw(QCPPainter *painter) override
    {
        const TqmChartRect r = FChart->ChartRect();
        painter->save();
        painter->setPen(QPen(FChart->BackWallPenColor(), 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(QRectF(r.Left, r.Top, r.Width(), r.Height()));
        painter->restore();
        // The handler gets the painter between save and restore, so pens, clipping or transforms
        // it sets do not reach whatever is drawn afterwards. An empty handler leaves just the
        // frame.
        if (Handler) {
            painter->save();
            Handler(FChart, painter);
            painter->restore();
        }
    }

private:
    TqmCustomChart *FChart;
};

// ---------------------------------------------------------------- chart

TqmCustomChart::TqmCustomChart(QWidget *owner) : QCustomPlot(owner)
{
    // The library's own zooming, panning and selection stay off.
    setInteractions(QCP::Interactions());
    // Move events are needed with no button held as well, because MouseMove sets the tool's cursor
    // and reports the position while the mouse hovers.
    setMouseTracking(true);

    legend->setVisible(true);
    // The new row 0 pushes the axis rect down to row 1 and leaves cell (0, 0) free for the title.
    plotLayout()->insertRow(0);
    FTitle = new QCPTextElement(this, QString(), QFont(font().family(), 10));
    plotLayout()->addElement(0, 0, FTitle);
    FTitle->setVisible(true);
    // Automatic margins of the outer layout are off, so the pixel margins computed in ApplyMargins
    // are the ones used.
    plotLayout()->setAutoMargins(QCP::msNone);

    // The layer has to exist before AfterDrawLayer is constructed, since that object finds its
    // layer by name. It sits directly above the legend, so the frame and the owner's hook are
    // drawn over the series and the legend.
    addLayer(QStringLiteral("afterdraw"), layer(QStringLiteral("legend")), QCustomPlot::limAbove);
    // As a layerable this is a QObject child of the chart, which frees it.
    FAfterDraw = new AfterDrawLayer(this, QStringLiteral("afterdraw"));

    SetColorSceme(TqmChartColorSceme::ccsDefault);
    FMouseIsDown = false;
    FChartTool = TqmChartTool::ctDefault; // stored without touching the cursor
    FZoomClickPixels = 20;
    RegisterChartCursors();
    ApplyMargins();
}

TqmCustomChart::~TqmCustomChart() = default;

// Stores the tool and shows its cursor at once. An ordinal outside 0 to 17 is still stored, but
// the cursor then stays as it was. A drag in progress is not ended here; MouseUp does that.
void TqmCustomChart::SetChartTool(TqmChartTool tool)
{
    FChartTool = tool;
    const int ordinal = static_cast<int>(tool);
    if (ordinal < 0 || ordinal > 17)
        return;
    const int id = ChartToolCursorId(tool);
    setCursor(id == 0 ? QCursor(Qt::ArrowCursor) : ChartScreenCursor(id));
}

void TqmCustomChart::ApplyAxisColors(QCPAxis *axis, const QColor &line, const QColor &text)
{
    axis->setBasePen(QPen(line));
    axis->setTickPen(QPen(text));
    axis->setSubTickPen(QPen(text));
    axis->setLabelColor(text);
    axis->setTickLabelColor(text);
}

// Picks five colours and applies them to the background, the axis rect and the axes present now.
// Axes added later take their colours from the x axis in AddCustomAxis. Nothing is redrawn here,
// so a caller that wants to see the change at once has to call Repaint.
void TqmCustomChart::SetColorSceme(TqmChartColorSceme scheme)
{
    FChartColorSceme = scheme;
    const QColor buttonFace = kv::toQColor(clBtnFace);
    QColor chart, wall, wallPen, axisLine, text;
    switch (scheme) {
    case TqmChartColorSceme::ccsBlack:
        chart = Qt::black;
        wall = Qt::black;
        wallPen = buttonFace;
        axisLine = buttonFace;
        text = QColor(255, 251, 240);
        break;
    case TqmChartColorSceme::ccsWhite:
        chart = Qt::white;
        wall = Qt::white;
        wallPen = QColor(108, 157, 49);
        axisLine = Qt::black;
        text = Qt::black;
        break;
    case TqmChartColorSceme::ccsDefault:
    default:
        chart = buttonFace;
        wall = buttonFace;
        wallPen = Qt::black;
        axisLine = Qt::black;
        text = Qt::black;
        break;
    }
    setBackground(QBrush(chart));
    axisRect()->setBackground(QBrush(wall));
    // Wall and pen colour are kept as fields because the frame is painted later, by
    // AfterDrawLayer, which asks for the pen colour at each drawing.
    FBackWallColor = wall;
    FBackWallPen = wallPen;
    for (QCPAxis *axis : AllAxes())
        ApplyAxisColors(axis, axisLine, text);
}

// Spans the rectangle between the drag's anchor, set in MouseDown, and the given point, in
// whichever direction the mouse went. Anchor (200, 150) and point (120, 180) give left 120, top
// 150, right 200, bottom 180.
TqmChartRect TqmCustomChart::GetBoxRect(int x, int y) const
{
    TqmChartRect r;
    r.Left = std::min(FBoxX1, x);
    r.Right = std::max(FBoxX1, x);
    r.Top = std::min(FBoxY1, y);
    r.Bottom = std::max(FBoxY1, y);
    return r;
}

// Deletes the series, so graph pointers returned earlier by AddLineSeries or AddPointSeries must
// not be used after this. Axes, title and margins stay.
void TqmCustomChart::Clear()
{
    clearPlottables();
}

// The graph is bound to the plot's default bottom and left axes and belongs to the plot; callers
// may keep the pointer until the series is removed.
QCPGraph *TqmCustomChart::AddLineSeries(const QString &title, TColor color)
{
    QCPGraph *graph = addGraph();
    graph->setName(title);
    graph->setPen(QPen(kv::toQColor(color)));
    return graph;
}

// Builds on the line series and then switches the line off, leaving unfilled circles 5 pixels in
// size.
QCPGraph *TqmCustomChart::AddPointSeries(const QString &title, TColor color)
{
    QCPGraph *graph = AddLineSeries(title, color);
    graph->setLineStyle(QCPGraph::lsNone);
    graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, kv::toQColor(color), 5));
    return graph;
}

// Adds an axis on the given side and copies the colours of the x axis, so it matches the scheme in
// force without a new call of SetColorSceme.
QCPAxis *TqmCustomChart::AddCustomAxis(QCPAxis::AxisType side)
{
    QCPAxis *axis = axisRect()->addAxis(side);
    const QCPAxis *model = xAxis;
    axis->setBasePen(model->basePen());
    axis->setTickPen(model->tickPen());
    axis->setSubTickPen(model->subTickPen());
    axis->setLabelColor(model->labelColor());
    axis->setTickLabelColor(model->tickLabelColor());
    return axis;
}

QList<QCPAxis *> TqmCustomChart::AllAxes() const
{
    return axisRect()->axes();
}

// Switches scale type and ticker together, since a linear ticker would place its marks badly on a
// logarithmic axis. A null axis is ignored. The ticker is a fresh one each time, so a text or date
// ticker set earlier is replaced.
void TqmCustomChart::SetAxisLogarithmic(QCPAxis *axis, bool logarithmic)
{
    if (axis == nullptr)
        return;
    if (logarithmic) {
        // Tested before anything is changed, so a refused axis keeps its scale and ticker. A bound
        // of exactly 0 passes; the library then adjusts the range to one a logarithmic axis can
        // show.
        if (axis->range().lower < 0 || axis->range().upper < 0)
            throw EChartException("Logarithmic Axis Min and Max values should be >= 0");
        axis->setScaleType(QCPAxis::stLogarithmic);
        axis->setTicker(QSharedPointer<QCPAxisTickerLog>(new QCPAxisTickerLog));
    } else {
        axis->setScaleType(QCPAxis::stLinear);
        axis->setTicker(QSharedPointer<QCPAxisTicker>(new QCPAxisTicker));
    }
}

// Rounds to the nearest pixel, so converting back with CalcPosPoint can differ from the value by
// up to half a pixel. Both conversions use the axis range and the last layout; after a size change
// they are current once Repaint has run.
int TqmCustomChart::CalcPosValue(const QCPAxis *axis, double value)
{
    return static_cast<int>(std::lround(axis->coordToPixel(value)));
}

double TqmCustomChart::CalcPosPoint(const QCPAxis *axis, int pixel)
{
    return axis->pixelToCoord(pixel);
}

TqmChartRect TqmCustomChart::ChartRect() const
{
    // The axes map their ranges onto [left, left + width] horizontally and
    // onto [bottom - height, bottom] vertically (bottom being the last pixel row).
    const QRect r = axisRect()->rect();
    // An axis rect with left 50, top 20, width 400 and height 300 has its last row at 319, so the
    // result is 50, 19, 450, 319. An axis minimum then falls exactly on 50 or 319 and a maximum on
    // 450 or 19.
    return TqmChartRect{r.left(), r.bottom() - r.height(), r.left() + r.width(), r.bottom()};
}

// The edges do not count as inside: with a chart from 50 to 450, x has to be 51 to 449.
bool TqmCustomChart::InsideChart(int x, int y) const
{
    const TqmChartRect r = ChartRect();
    return r.Left < x && x < r.Right && r.Top < y && y < r.Bottom;
}

// Turns the stored percentages into pixels of the current viewport, so margins follow the size of
// a picture or page too. It must therefore run after setViewport. Integer division drops
// fractions: 3 percent of 250 gives 7. The widget's rectangle stands in while the viewport is
// still empty. The new margins show at the next replot.
void TqmCustomChart::ApplyMargins()
{
    const QRect vp = viewport().isValid() ? viewport() : rect();
    plotLayout()->setMargins(QMargins(vp.width() * FMarginLeft / 100, vp.height() * FMarginTop / 100,
                                      vp.width() * FMarginRight / 100, vp.height() * FMarginBottom / 100));
}

void TqmCustomChart::SetMargins(int left, int top, int right, int bottom)
{
    FMarginLeft = left;
    FMarginTop = top;
    FMarginRight = right;
    FMarginBottom = bottom;
    ApplyMargins();
}

// Lays the chart out for the widget's own size and paints it before returning. Code that measures
// pixels next, such as AdjustLogAxes, depends on this being immediate and not queued.
void TqmCustomChart::Repaint()
{
    if (viewport() != rect())
        setViewport(rect());
    ApplyMargins();
    replot(QCustomPlot::rpImmediateRefresh);
}

// Makes the given pixel rectangle the visible area by converting its edges on each axis with that
// axis's own range and scale. With 0 to 100 shown over pixels 50 to 450, edges 150 and 250 give
// the range 25 to 50. Edges outside the chart widen or shift the range, which is how zooming out
// and panning work.
void TqmCustomChart::ZoomRect(const TqmChartRect &r)
{
    for (QCPAxis *axis : AllAxes()) {
        double a;
        double b;
        if (axis->orientation() == Qt::Horizontal) {
            a = axis->pixelToCoord(r.Left);
            b = axis->pixelToCoord(r.Right);
        } else {
            // Pixel rows grow downwards, so the bottom edge normally carries the smaller value.
            // The min and max below keep the range in order for a reversed axis as well.
            a = axis->pixelToCoord(r.Bottom);
            b = axis->pixelToCoord(r.Top);
        }
        axis->setRange(std::min(a, b), std::max(a, b));
    }
    Repaint();
}

void TqmCustomChart::ZoomIn(int x, int y)
{
    const TqmChartRect box = GetBoxRect(x, y);
    // A drag counts as a box when it is more than 2 pixels in both directions; anything smaller is
    // taken as a click with a slightly moving hand.
    if (box.Width() > 2 && box.Height() > 2) {
        ZoomRect(box);
        return;
    }
    // A click: centre the view on it, then zoom in by the click inset.
    const TqmChartRect cr = ChartRect();
    const int dx = x - (cr.Left + cr.Right) / 2;
    const int dy = y - (cr.Top + cr.Bottom) / 2;
    const TqmChartRect shifted{cr.Left + dx, cr.Top + dy, cr.Right + dx, cr.Bottom + dy};
    ZoomRect(shifted);
    const int z = FZoomClickPixels;
    ZoomRect(TqmChartRect{shifted.Left + z, shifted.Top + z, shifted.Right - z, shifted.Bottom - z});
}

void TqmCustomChart::ZoomOut(int x, int y)
{
    const TqmChartRect box = GetBoxRect(x, y);
    const TqmChartRect cr = ChartRect();
    if (box.Width() > 2 && box.Height() > 2) {
        // The smaller the box, the wider the new view. A chart from 50 to 450 and a box from 150
        // to 250 give dx = 300 and edges -150 and 550, so a range of 0 to 100 becomes -50 to 125.
        // A box as large as the chart changes nothing.
        const int dx = std::abs(cr.Width() - box.Width());
        const int dy = std::abs(cr.Height() - box.Height());
        ZoomRect(TqmChartRect{box.Left - dx, box.Top - dy, box.Right + dx, box.Bottom + dy});
        return;
    }
    const int dx = x - (cr.Left + cr.Right) / 2;
    const int dy = y - (cr.Top + cr.Bottom) / 2;
    const TqmChartRect shifted{cr.Left + dx, cr.Top + dy, cr.Right + dx, cr.Bottom + dy};
    ZoomRect(shifted);
    const int z = FZoomClickPixels;
    ZoomRect(TqmChartRect{shifted.Left - z, shifted.Top - z, shifted.Right + z, shifted.Bottom + z});
}

// Gives both axes the same units per pixel by moving the upper end of the x range; the y range and
// the x minimum stay. With y from 0 to 30 over 300 pixels, a width of 400 and x starting at 10,
// the new x maximum is 10 + 30 / 300 * 400 = 50. The arithmetic is meant for linear axes.
// Exceptions are logged and go no further.
void TqmCustomChart::AdjustOrthoAxis()
{
    try {
        const TqmChartRect cr = ChartRect();
        // A chart without height would make the division below meaningless.
        if (cr.Height() <= 0)
            return;
        const QCPRange left = yAxis->range();
        xAxis->setRangeUpper(xAxis->range().lower + (left.upper - left.lower) / cr.Height() * cr.Width());
        Repaint();
    } catch (...) {
        LogCaught(QStringLiteral("TqmCustomChart"), QStringLiteral("AdjustOrthoAxis"));
    }
}

// Makes one decade equally long on both logarithmic axes by changing the width of the control;
// ranges and height stay. Unless both axes are logarithmic it does nothing.
void TqmCustomChart::AdjustLogAxes()
{
    if (xAxis->scaleType() != QCPAxis::stLogarithmic || yAxis->scaleType() != QCPAxis::stLogarithmic)
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor puts the cursor back on each way out, early returns and exceptions included.
    struct RestoreCursor
    {
        ~RestoreCursor() { QGuiApplication::restoreOverrideCursor(); }
    } restore;
    try {
        // The decades are measured in pixels, so the layout has to be up to date first.
        Repaint();
        const double leftDecade = std::fabs(yAxis->coordToPixel(10) - yAxis->coordToPixel(1));
        const double bottomDecade = std::fabs(xAxis->coordToPixel(10) - xAxis->coordToPixel(1));
        // Written as a negated comparison so that a NaN ends the method too, as well as a zero
        // length that could not be divided by.
        if (!(bottomDecade > 0))
            return;
        // Decades of 120 pixels on the left and 80 at the bottom give a ratio of 1.5, so a chart
        // 400 pixels wide gets a target of 600.
        const double ratio = leftDecade / bottomDecade;
        const int target = static_cast<int>(std::lround(
            (xAxis->coordToPixel(xAxis->range().upper) - xAxis->coordToPixel(xAxis->range().lower)) * ratio));
        // Each stage ends when the chart width is within its tolerance, when a
        // change of the control's width no longer moves the chart width (the
        // layout holds it), or after a bounded number of steps.
        for (int step : {400, 200, 100, 50, 30, 15, 5, 1}) {
            // The tolerance exceeds the step by half, so a step that moves the chart by no more
            // than its own size cannot jump past the target and swing back. Step 100 runs while
            // the difference is above 150, step 15 while it is above 22, and step 1 ends within
            // one pixel.
            const int tolerance = static_cast<int>(step * 1.5);
            for (int guard = 0; guard < 1000 && std::abs(target - ChartWidth()) > tolerance; ++guard) {
                const int before = ChartWidth();
                const int newWidth = before < target ? width() + step : width() - step;
                if (newWidth < 1)
                    return;
                resize(newWidth, height());
                Repaint();
                if (ChartWidth() == before)
                    return;
            }
        }
    } catch (...) {
        LogCaught(QStringLiteral("TqmCustomChart"), QStringLiteral("AdjustLogAxes"));
    }
}

// Replaces the previous handler; an empty one removes the hook. It takes effect with the next
// replot.
void TqmCustomChart::SetOnAfterDraw(TAfterDrawEvent handler)
{
    FAfterDraw->Handler = std::move(handler);
}

// The connection ends when the context object is destroyed, and the returned handle can end it
// sooner. The signal comes from the base class handler, which mouseMoveEvent calls first, so the
// function runs before the chart's own tool handling.
QMetaObject::Connection TqmCustomChart::OnMouseMove(QObject *context, std::function<void(QMouseEvent *)> function)
{
    return connect(this, &QCustomPlot::mouseMove, context, std::move(function));
}

// Runs before MouseUp, so a function called here still sees the axis ranges from before a zoom.
QMetaObject::Connection TqmCustomChart::OnMouseRelease(QObject *context, std::function<void(QMouseEvent *)> function)
{
    return connect(this, &QCustomPlot::mouseRelease, context, std::move(function));
}

QMetaObject::Connection TqmCustomChart::OnAfterReplot(QObject *context, std::function<void()> function)
{
    return connect(this, &QCustomPlot::afterReplot, context, std::move(function));
}

// The signal exists in two forms, hence the explicit overload; the new range itself is not passed
// on. ZoomRect sets the axes one after another, so a function called from there may still find old
// ranges on other axes.
QMetaObject::Connection TqmCustomChart::OnRangeChanged(QCPAxis *axis, QObject *context, std::function<void()> function)
{
    return connect(axis, qOverload<const QCPRange &>(&QCPAxis::rangeChanged), context, std::move(function));
}

// The ticker is held by a shared pointer, as the axes expect it, so caller and axis can both keep
// it.
QSharedPointer<QCPAxisTickerText> TqmCustomChart::NewTextTicker()
{
    return QSharedPointer<QCPAxisTickerText>::create();
}

QSharedPointer<QCPAxisTickerDateTime> TqmCustomChart::NewDateTimeTicker()
{
    return QSharedPointer<QCPAxisTickerDateTime>::create();
}

// ---------------------------------------------------------------- printing, images

void TqmCustomChart::PrintTo(QPrinter &printer)
{
    QCPPainter painter;
    if (!painter.begin(&printer))
        throw EChartException("The printer cannot be started");
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    const int w = std::max(width(), 100);
    const int h = std::max(height(), 100);
    const double scale = std::min(page.width() / w, page.height() / h);
    // Each call adds its mode to the ones already set. Without caching, labels are drawn straight
    // to the printer and not through pixmaps made for the screen.
    painter.setMode(QCPPainter::pmVectorized);
    painter.setMode(QCPPainter::pmNoCaching);
    painter.scale(scale, scale);
    const QRect old = viewport();
    setViewport(QRect(0, 0, w, h));
    // Has to come between setViewport and toPainter, because the margins are percentages of the
    // size being drawn.
    ApplyMargins();
    toPainter(&painter, w, h);
    painter.end();
    setViewport(old);
    Repaint();
}

void TqmCustomChart::Print()
{
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        PrintTo(printer);
}

// The dialog can ask for its pages more than once, for instance after a change of page setup, and
// each request draws the chart again through PrintTo.
void TqmCustomChart::PrintPreview()
{
    QPrinter printer;
    QPrintPreviewDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Print preview"));
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *p) { PrintTo(*p); });
    dialog.exec();
}

// Renders at any positive size, independent of the widget, by borrowing the viewport. The result
// has no alpha channel, so the picture writers receive opaque pixels.
QImage TqmCustomChart::RenderImage(int width, int height)
{
    if (width <= 0 || height <= 0)
        throw EChartException("Invalid image size");
    const QRect old = viewport();
    setViewport(QRect(0, 0, width, height));
    ApplyMargins();
    const QPixmap pixmap = toPixmap(width, height, 1.0);
    setViewport(old);
    Repaint(); // lay the chart out again for its own size
    return pixmap.toImage().convertToFormat(QImage::Format_RGB32);
}

namespace {

// The picture is encoded on a worker thread while this thread keeps the windows
// painted (no user input meanwhile) and the progress window up to date.
bool writePngShowingProgress(const QImage &image, const QString &fileName)
{
    QFutureWatcher<QString> watcher;
    QEventLoop loop;
    // The signals are connected before setFuture, so no report from a quick job is lost.
    QObject::connect(&watcher, &QFutureWatcher<QString>::finished, &loop, &QEventLoop::quit);
    QObject::connect(&watcher, &QFutureWatcher<QString>::progressValueChanged, &loop, [&watcher](int value) {
        // Values that arrive before a maximum is known are passed over, as the progress window has
        // no scale for them yet.
        if (watcher.progressMaximum() > 0)
            fProgress->Update(value);
    });
    QObject::connect(&watcher, &QFutureWatcher<QString>::progressRangeChanged, &loop, [](int, int maximum) {
        fProgress->Initialize(QStringLiteral("Writing picture"), maximum, 1, true, false);
    });
    watcher.setFuture(kv::writePngAsync(image, fileName));
    // The local loop keeps this call blocking for its caller while timers and painting go on. It
    // is left through the finished signal.
    if (!watcher.isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    watcher.waitForFinished();
    fProgress->Hide();
    // The job returns a text, and an empty one counts as success.
    return watcher.future().result().isEmpty();
}

} // namespace

// Renders once, then chooses the encoder by the exact, upper-case format name; names other than
// GIF, PCX and PNG go to Qt's image writer. Whatever the encoder, failure ends in the same
// EChartException naming the file.
void TqmCustomChart::SaveImage(const QString &fileName, int width, int height, const char *format, int quality)
{
    const QImage image = RenderImage(width, height);
    bool ok = false;
    const QByteArray fmt(format);
    if (fmt == "GIF") {
        ok = kv::writeGif(image, fileName);
    } else if (fmt == "PCX") {
        ok = kv::writePcx(image, fileName);
    } else if (fmt == "PNG") {
        ok = writePngShowingProgress(image, fileName);
    } else {
        // QSaveFile writes to a temporary file and puts it in place on commit, so a failed write
        // leaves an existing picture as it was.
        QSaveFile file(fileName);
        if (file.open(QIODevice::WriteOnly)) {
            QImageWriter writer(&file, fmt);
            // A negative quality leaves the choice to the image writer.
            if (quality >= 0)
                writer.setQuality(quality);
            writer.setOptimizedWrite(true);
            if (writer.write(image))
                ok = file.commit();
            else
                file.cancelWriting();
        }
    }
    if (!ok)
        throw EChartException(QStringLiteral("Cannot create file \"%1\"").arg(fileName).toStdString());
}

void TqmCustomChart::SaveChartToFileBMP(const QString &fileName, int width, int height)
{
    SaveImage(fileName, width, height, "BMP");
}

void TqmCustomChart::SaveChartToFileGIF(const QString &fileName, int width, int height)
{
    SaveImage(fileName, width, height, "GIF");
}

void TqmCustomChart::SaveChartToFilePCX(const QString &fileName, int width, int height)
{
    SaveImage(fileName, width, height, "PCX");
}

void TqmCustomChart::SaveChartToFilePNG(const QString &fileName, int width, int height)
{
    SaveImage(fileName, width, height, "PNG");
}

void TqmCustomChart::SaveChartToFileWMF(const QString &fileName, int width, int height)
{
    if (width <= 0 || height <= 0)
        throw EChartException("Invalid image size");
    // The chart's own drawing, into a metafile: its lines, areas and texts
    // stay vectors.
    const QRect old = viewport();
    setViewport(QRect(0, 0, width, height));
    ApplyMargins();
    QString error;
    {
        TqmMetafileWriter metafile(fileName, QSize(width, height));
        QCPPainter painter;
        if (painter.begin(&metafile)) {
            toPainter(&painter, width, height);
            painter.end();
        }
        error = metafile.Error();
        if (error.isEmpty() && !QFileInfo::exists(fileName))
            error = QStringLiteral("Cannot create file \"%1\"").arg(fileName);
    }
    setViewport(old);
    Repaint();
    // Thrown last, so the viewport and the screen layout are restored on failure too.
    if (!error.isEmpty())
        throw EChartException(error.toStdString());
}

// Adds the extension when the name has none: "plot" becomes "plot.jpg", while "plot.jpeg" stays.
// The quality is held within 0 to 100, so it cannot turn into the negative value that SaveImage
// reads as unset.
void TqmCustomChart::SaveChartToFileJPG(const QString &fileName, int width, int height, int quality)
{
    QString name = fileName;
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".jpg");
    SaveImage(name, width, height, "JPEG", std::clamp(quality, 0, 100));
}

// ---------------------------------------------------------------- mouse

void TqmCustomChart::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y)
{
    if (button == Qt::LeftButton && InsideChart(x, y)) {
        switch (FChartTool) {
        case TqmChartTool::ctDefault:
        case TqmChartTool::ctZoomIn:
        case TqmChartTool::ctZoomOut:
            // Qt sends a double click in place of the second press, and mouseDoubleClickEvent
            // passes it on here. The flag keeps that press from starting another box, so its
            // release does not zoom again; it is cleared below, ready for the next press.
            if (!FDoubleClicked) {
                FBoxX1 = FBoxX2 = x;
                FBoxY1 = FBoxY2 = y;
                FBoxFinal = false;
                FBoxDragging = true;
                update();
            }
            break;
        case TqmChartTool::ctPan:
            FPanDragging = true;
            FPanStart = QPoint(x, y);
            break;
        default: break;
        }
    }
    FDoubleClicked = false;
    FMouseIsDown = true;
}

void TqmCustomChart::DblClick()
{
    FDoubleClicked = true;
}

void TqmCustomChart::MouseMove(Qt::KeyboardModifiers shift, int x, int y)
{
    if (FOnMouseMove)
        FOnMouseMove(this, shift, x, y);
    if (InsideChart(x, y)) {
        // While the application shows a wait cursor, the chart leaves the cursor alone.
        const QCursor *override = QGuiApplication::overrideCursor();
        if (override == nullptr || override->shape() != Qt::WaitCursor) {
            const int id = ChartToolCursorId(FChartTool);
            const QCursor wanted = id == 0 ? QCursor(Qt::ArrowCursor) : ChartScreenCursor(id);
            // Custom cursors all report the shape BitmapCursor, so comparing shapes cannot tell
            // two tools apart; such a cursor is set again on each move.
            if (cursor().shape() != wanted.shape() || wanted.shape() == Qt::BitmapCursor)
                setCursor(wanted);
        }
        if (FOnMouseMove)
            FOnMouseMove(this, shift, x, y);
    }
    const bool boxTool = FChartTool == TqmChartTool::ctDefault || FChartTool == TqmChartTool::ctZoomIn
                         || FChartTool == TqmChartTool::ctZoomOut;
    if (boxTool && FBoxDragging) {
        // The mouse may leave the widget during a drag, so the moving corner is held at its
        // borders.
        FBoxX2 = std::clamp(x, 0, width());
        FBoxY2 = std::clamp(y, 0, height());
        update();
    } else if (FChartTool == TqmChartTool::ctPan && FPanDragging) {
        Repaint();
        const TqmChartRect cr = ChartRect();
        // Start minus current position, so the data follow the mouse. With 0 to 100 over 400
        // pixels, a move of 40 to the right gives dx = -40 and the range -10 to 90.
        const int dx = FPanStart.x() - x;
        const int dy = FPanStart.y() - y;
        try {
            ZoomRect(TqmChartRect{cr.Left + dx, cr.Top + dy, cr.Right + dx, cr.Bottom + dy});
        } catch (const std::exception &e) {
            LogCaught(QStringLiteral("TqmCustomChart"), QStringLiteral("MouseMove"));
            MessageDlgOwnerCentered(window(), QString::fromUtf8(e.what()), TMsgDlgType::mtError,
                                    TMsgDlgButtons{TMsgDlgBtn::mbOK});
        }
        // The start moves along, so each event pans by the distance since the previous one.
        // Keeping the first point would add the whole distance again every time.
        FPanStart = QPoint(x, y);
    }
}

// Ends a drag. The end point is clamped before it reaches ZoomIn or ZoomOut, so a release outside
// the widget still gives a usable box.
void TqmCustomChart::MouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y)
{
    const bool boxTool = FChartTool == TqmChartTool::ctDefault || FChartTool == TqmChartTool::ctZoomIn
                         || FChartTool == TqmChartTool::ctZoomOut;
    if (boxTool && FBoxDragging) {
        const TqmChartRect cr = ChartRect();
        x = std::clamp(x, 0, cr.Right);
        y = std::clamp(y, 0, cr.Bottom);
        FBoxFinal = true;
        FBoxX2 = x;
        FBoxY2 = y;
        update();
    }
    // Tested without the tool, since the tool may have been changed during the drag; the box must
    // vanish in that case as well.
    if (FBoxDragging) {
        try {
            switch (FChartTool) {
            case TqmChartTool::ctZoomIn: ZoomIn(x, y); break;
            case TqmChartTool::ctZoomOut: ZoomOut(x, y); break;
            default: break; // the box just disappears
            }
        } catch (const std::exception &e) {
            LogCaught(QStringLiteral("TqmCustomChart"), QStringLiteral("MouseUp"));
            MessageDlgOwnerCentered(window(), QString::fromUtf8(e.what()), TMsgDlgType::mtError,
                                    TMsgDlgButtons{TMsgDlgBtn::mbOK});
        }
        // Cleared after the zoom: while it is set, the zoom's immediate repaint still shows the
        // finished box, drawn with a solid line.
        FBoxDragging = false;
        update();
    }
    if (FChartTool == TqmChartTool::ctPan)
        FPanDragging = false;
    FMouseIsDown = false;
}

// Here and in the other mouse handlers the base class goes first, so its signals are emitted
// before the chart's tools act.
void TqmCustomChart::mousePressEvent(QMouseEvent *event)
{
    QCustomPlot::mousePressEvent(event);
    const QPoint p = event->position().toPoint();
    MouseDown(event->button(), event->modifiers(), p.x(), p.y());
}

void TqmCustomChart::mouseMoveEvent(QMouseEvent *event)
{
    QCustomPlot::mouseMoveEvent(event);
    const QPoint p = event->position().toPoint();
    MouseMove(event->modifiers(), p.x(), p.y());
}

void TqmCustomChart::mouseReleaseEvent(QMouseEvent *event)
{
    QCustomPlot::mouseReleaseEvent(event);
    const QPoint p = event->position().toPoint();
    MouseUp(event->button(), event->modifiers(), p.x(), p.y());
}

void TqmCustomChart::mouseDoubleClickEvent(QMouseEvent *event)
{
    QCustomPlot::mouseDoubleClickEvent(event);
    // Must precede MouseDown, which reads the flag and resets it.
    DblClick();
    const QPoint p = event->position().toPoint();
    MouseDown(event->button(), event->modifiers(), p.x(), p.y());
}

void TqmCustomChart::wheelEvent(QWheelEvent *event)
{
    // The library's wheel zoom stays off.
    event->ignore();
}

// The box is painted on the widget over the finished plot. Moving it therefore takes an update()
// and no replot, and it does not appear in pictures or prints.
void TqmCustomChart::paintEvent(QPaintEvent *event)
{
    QCustomPlot::paintEvent(event);
    if (!FBoxDragging)
        return;
    QPainter painter(this);
    QPen pen(Qt::gray);
    if (!FBoxFinal)
        pen.setStyle(Qt::DotLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The corners are sorted because the drag may run up or to the left.
    painter.drawRect(QRect(QPoint(std::min(FBoxX1, FBoxX2), std::min(FBoxY1, FBoxY2)),
                           QPoint(std::max(FBoxX1, FBoxX2), std::max(FBoxY1, FBoxY2))));
}

// The base class first takes the new size as its viewport, which ApplyMargins then reads.
void TqmCustomChart::resizeEvent(QResizeEvent *event)
{
    QCustomPlot::resizeEvent(event);
    ApplyMargins();
}

// ---------------------------------------------------------------- axis settings

int TqmAxisSettingsList::Add(TqmAxisSettings *settings)
{
    FItems.emplace_back(settings);
    return Count() - 1;
}

// The returned pointer stays owned by the list and is valid until that item is deleted. Names are
// not checked for duplicates.
TqmAxisSettings *TqmAxisSettingsList::AddNew(const QString &name, double minimum, double maximum, bool logarithmic,
                                             bool canDelete)
{
    auto *s = new TqmAxisSettings;
    s->SetName(name);
    s->SetMinimum(minimum);
    s->SetMaximum(maximum);
    s->SetLogarithmic(logarithmic);
    s->SetCanDelete(canDelete);
    Add(s);
    return s;
}

TqmAxisSettings *TqmAxisSettingsList::GetItem(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError::IndexOutOfBounds(qsizetype(index));
    return FItems[static_cast<size_t>(index)].get();
}

void TqmAxisSettingsList::Delete(int index)
{
    // Called for its range check, which throws EListError before anything is erased.
    GetItem(index);
    FItems.erase(FItems.begin() + index);
}

// Compares names without regard to case and returns null if there is no match. The loop runs to
// the end, so among equal names the last one wins.
TqmAxisSettings *TqmAxisSettingsList::GetSettings(const QString &name) const
{
    TqmAxisSettings *result = nullptr;
    for (const auto &s : FItems)
        if (s->Name().compare(name, Qt::CaseInsensitive) == 0)
            result = s.get();
    return result;
}

// Writes the number of items under the key itself and each item under the key with its index
// appended directly: "Axes" leads to "Axes0", "Axes1" and so on. The flag set by SetCanDelete is
// not stored. A null registry is ignored.
void TqmAxisSettingsList::SaveSettings(TqmRegistry *registry, const QString &keyName) const
{
    if (registry == nullptr)
        return;
    registry->SetValue(keyName, QStringLiteral("Count"), Count());
    for (int i = 0; i < Count(); ++i) {
        const TqmAxisSettings *s = FItems[static_cast<size_t>(i)].get();
        const QString key = keyName + QString::number(i);
        registry->SetValue(key, QStringLiteral("Name"), s->Name());
        registry->SetValue(key, QStringLiteral("Minimum"), s->Minimum());
        registry->SetValue(key, QStringLiteral("Maximum"), s->Maximum());
        registry->SetValue(key, QStringLiteral("Logarithmic"), s->Logarithmic());
    }
}

// Merges stored values into the list: items are matched by name and not by position, unknown names
// are added, and items without a stored entry stay as they are.
void TqmAxisSettingsList::LoadSettings(TqmRegistry *registry, const QString &keyName)
{
    if (registry == nullptr)
        return;
    // If no number is stored, the current number of items is tried.
    const int n = registry->GetValue(keyName, QStringLiteral("Count"), Count());
    for (int i = 0; i < n; ++i) {
        const QString key = keyName + QString::number(i);
        const QString name = registry->GetValue(key, QStringLiteral("Name"), QString());
        // An entry that is missing or has no name cannot be matched and is passed over.
        if (name.isEmpty())
            continue;
        TqmAxisSettings *s = GetSettings(name);
        if (s == nullptr) {
            s = new TqmAxisSettings;
            s->SetName(name);
            Add(s);
        }
        // The item's present values serve as defaults, so a value missing from the registry leaves
        // that setting unchanged.
        s->SetMinimum(registry->GetValue(key, QStringLiteral("Minimum"), s->Minimum()));
        s->SetMaximum(registry->GetValue(key, QStringLiteral("Maximum"), s->Maximum()));
        s->SetLogarithmic(registry->GetValue(key, QStringLiteral("Logarithmic"), s->Logarithmic()));
    }
}
