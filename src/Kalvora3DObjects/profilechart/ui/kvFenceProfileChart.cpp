/*
 * Draws a fence profile as a chart and turns mouse input on it into selection, edits and digitized
 * points. Each series of the core class gets a plottable on this chart's axes or the top plot's,
 * and hand-painted layers lie below and above them. Mouse handlers first sync the edit tool and
 * mouse position, then pass the event to the series builders, the digitizer points and the editor.
 * Cursor, elevation and insert marks set by other views are kept as state and painted on a
 * separate buffered layer, so following a mouse does not redraw the series.
 */
#include "kvFenceProfileChart.h"

#include "kvFormatSettings.h"
#include "kvFence.h"
#include "kvFenceGeometry.h"
#include "kvFenceProfile.h"
#include "kvEditor.h"
#include "kvGridEditor.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManagerTree.h"
#include "kvKalvoraTools.h"
#include "kvLog.h"
#include "kvProfilePlottables.h"
#include "kvProfileSeriesDigi.h"
#include "kvSceneUi.h"
#include "kvXYZInsertPoint.h"
#include "kvXYZPoints.h"

#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include "kvProfileSubItemPictures.h"

namespace {
const QColor kGreen(108, 157, 49);
const QColor kGridGray(169, 169, 169);
// These names are the keys for later layer() lookups, and QCustomPlot refuses a second layer of
// the same name, so they must stay distinct from each other and from its built-in layers such as
// "main".
const QString kBackdropLayer = QStringLiteral("profilebackdrop");
const QString kAfterSeriesLayer = QStringLiteral("profileafter");
const QString kScratchLayer = QStringLiteral("profilescratch");
const QString kMarksLayer = QStringLiteral("profilemarks");

// Each style flag is set from the presence of its name in the list, so an empty list gives a plain
// font. The size is in points, unlike the 12 pixel font used for the scale text and crossing
// names.
QFont SettingsFont(const QString &AName, int ASize, const QStringList &AStyles)
{
    QFont f(AName, ASize);
    f.setBold(AStyles.contains(QStringLiteral("fsBold")));
    f.setItalic(AStyles.contains(QStringLiteral("fsItalic")));
    f.setUnderline(AStyles.contains(QStringLiteral("fsUnderline")));
    f.setStrikeOut(AStyles.contains(QStringLiteral("fsStrikeOut")));
    return f;
}
} // namespace

TekKvFenceProfileChart::TekKvFenceProfileChart(QWidget *AOwner) : TqmCustomChart(AOwner)
{
    legend->setVisible(false);
    Title()->setVisible(false);
    Title()->setText(QString());
    for (QCPAxis *a : {xAxis, yAxis}) {
        a->setBasePen(QPen(kGreen, 2));
        a->grid()->setPen(QPen(kGridGray, 1, Qt::DotLine));
    }
    xAxis->grid()->setVisible(false);
    // Each insertion is relative to "main", so the stack from bottom to top becomes grid,
    // backdrop, scratch, main, after-series, marks, axes. The backdrop image therefore covers the
    // grid lines, and the scratch layer stays empty except while SeriesOrderChanged runs.
    addLayer(kBackdropLayer, layer(QStringLiteral("main")), QCustomPlot::limBelow);
    addLayer(kScratchLayer, layer(QStringLiteral("main")), QCustomPlot::limBelow);
    addLayer(kAfterSeriesLayer, layer(QStringLiteral("main")), QCustomPlot::limAbove);
    new TekProfilePaintLayerable(this, kBackdropLayer, [this](QCPPainter *p) { PaintBackdrop(p); });
    new TekProfilePaintLayerable(this, kAfterSeriesLayer, [this](QCPPainter *p) { PaintAfterSeries(p); });
    // The marks of other views lie on a layer of their own, redrawn alone.
    addLayer(kMarksLayer, layer(kAfterSeriesLayer), QCustomPlot::limAbove);
    // A buffered layer has its own paint buffer, which lets layer(kMarksLayer)->replot() redraw
    // the marks alone. On a logical layer the same call would replot the whole chart at each
    // cursor move.
    layer(kMarksLayer)->setMode(QCPLayer::lmBuffered);
    new TekProfilePaintLayerable(this, kMarksLayer, [this](QCPPainter *p) { PaintMarks(p); });
    // Tells Qt not to erase the widget before painting, which avoids flicker; the chart has to
    // cover its whole area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // MouseMove restarts this timer at each move, so MouseStopped runs once the mouse has rested
    // for 100 ms and not during the movement.
    FBelowTimer.setSingleShot(true);
    FBelowTimer.setInterval(100);
    connect(&FBelowTimer, &QTimer::timeout, this, [this] { MouseStopped(); });
    // A snap update repaints a little later (mouse moves merge).
    FSnapRefreshTimer.setSingleShot(true);
    FSnapRefreshTimer.setInterval(200);
    connect(&FSnapRefreshTimer, &QTimer::timeout, this, [this] { InvalidateChart(); });
}

TekKvFenceProfileChart::~TekKvFenceProfileChart()
{
    // The plottables go before the builders free their series.
    for (auto &[series, plottable] : FPlottables)
        if (plottable)
            plottable->parentPlot()->removePlottable(plottable);
    // removePlottable deletes the plottable but leaves this map alone, so the loop above can run
    // over it, and the stale entries are dropped here afterwards.
    FPlottables.clear();
}

// Returns nullptr for a series without an entry and also for an entry whose plottable is gone, so
// callers test the result before use.
TekProfileSeriesPlottable *TekKvFenceProfileChart::PlottableOf(const TekChartSeries *ASeries) const
{
    const auto it = FPlottables.find(ASeries);
    return it == FPlottables.end() ? nullptr : it->second.data();
}

// The base class empties the chart first; the repaint then shows the empty state.
void TekKvFenceProfileChart::Clear()
{
    TekKvProfileChartCore::Clear();
    InvalidateChart();
}

// Decides by the series' current Place, which can change after its plottable was made;
// InvalidateChart compares the two to find moved series. Without a top plot, a series meant for it
// falls back to the main left axis.
QCPAxis *TekKvFenceProfileChart::ValueAxisOf(const TekChartSeries *ASeries) const
{
    if (ASeries && FTopPlotChart) {
        if (ASeries->Place == TekChartSeriesPlace::TopPlotLeft)
            return FTopPlotChart->LeftAxis();
        if (ASeries->Place == TekChartSeriesPlace::TopPlotRight)
            return FTopPlotChart->RightAxis();
    }
    return yAxis;
}

void TekKvFenceProfileChart::SeriesAdded(TekChartSeries *ASeries)
{
    QCPAxis *value = ValueAxisOf(ASeries);
    // Key and value axis must belong to the same plot. A value axis outside this chart can come
    // only from FTopPlotChart, which is what makes the cast valid.
    QCPAxis *key =
        value->parentPlot() == this ? xAxis : static_cast<TqmCustomChart *>(value->parentPlot())->BottomAxis();
    auto *p = new TekProfileSeriesPlottable(key, value, ASeries);
    // The plot of the axes owns the new plottable; the map is for lookup. Adding a series that
    // still has an entry would overwrite the pointer, so InvalidateChart calls SeriesRemoved
    // first.
    FPlottables[ASeries] = p;
}

void TekKvFenceProfileChart::SeriesRemoved(TekChartSeries *ASeries)
{
    const auto it = FPlottables.find(ASeries);
    if (it == FPlottables.end())
        return;
    // The plottable is removed through its own parent plot, since it may live in the top plot and
    // QCustomPlot removes only plottables registered with it.
    if (TekProfileSeriesPlottable *p = it->second)
        p->parentPlot()->removePlottable(p);
    FPlottables.erase(it);
}

void TekKvFenceProfileChart::SeriesOrderChanged()
{
    // A plottable set onto a layer goes to its top: moving every plottable
    // away and back in drawing order leaves the layer in that order.
    QCPLayer *scratch = layer(kScratchLayer), *main = layer(QStringLiteral("main"));
    // The last series in Series() ends up on top. Plottables of the top plot are skipped because a
    // plottable can't be put on a layer of another plot.
    for (TekChartSeries *s : Series())
        if (TekProfileSeriesPlottable *p = PlottableOf(s); p && p->parentPlot() == this) {
            p->setLayer(scratch);
            p->setLayer(main);
        }
    InvalidateChart();
}

// Copies the profile's settings to the axes and titles without asking for a repaint, so the change
// shows at the next replot. Does nothing while the chart has no profile.
void TekKvFenceProfileChart::UpdateTitlesAndFonts()
{
    TekKvFenceProfile *profile = Profile();
    if (!profile)
        return;
    const TekKvFenceProfile::TSettings &s = profile->Settings();
    const QFont axisFont = SettingsFont(s.AxisFontName, s.AxisFontSize, s.AxisFontStyles);
    Title()->setVisible(true);
    Title()->setText(TitleText());
    Title()->setFont(SettingsFont(s.TitleFontName, s.TitleFontSize, s.TitleFontStyles));
    for (QCPAxis *a : {xAxis, yAxis}) {
        a->setTickLabelFont(axisFont);
        a->setLabelFont(axisFont);
        // Clearing the label first removes a title whose option has since been switched off,
        // because the branches below set labels only for options that are on.
        a->setLabel(QString());
        if (FGreenAxis)
            a->setBasePen(QPen(kGreen, 2));
    }
    // The orthogonal chart shows a fixed bottom title instead of the user's text and keeps its
    // left axis unlabelled; the top plot's titles are blanked for it as well.
    if (Orthogonal())
        xAxis->setLabel(s.UseBottomTitle ? QStringLiteral("Orthogonal") : QString());
    else {
        if (s.UseBottomTitle)
            xAxis->setLabel(s.BottomTitle);
        if (s.UseLeftTitle)
            yAxis->setLabel(s.LeftTitle);
    }
    yAxis->grid()->setVisible(s.ChartGridLeft);
    xAxis->grid()->setVisible(s.ChartGridBottom);
    if (FTopPlotChart) {
        FTopPlotChart->LeftAxis()->setLabel(!Orthogonal() && s.UseTopPlotLeftTitle ? s.TopPlotLeftTitle : QString());
        FTopPlotChart->RightAxis()->setLabel(!Orthogonal() && s.UseTopPlotRightTitle ? s.TopPlotRightTitle : QString());
        for (QCPAxis *a : {FTopPlotChart->BottomAxis(), FTopPlotChart->LeftAxis(), FTopPlotChart->RightAxis()})
            a->setTickLabelFont(axisFont);
    }
}

// Safe to call often: the replots are queued, so several calls within one event are merged into a
// single repaint. Code that needs the picture at once, such as wheelEvent, calls replot() itself.
void TekKvFenceProfileChart::InvalidateChart()
{
    // A series whose place changed (a surface moved to the top plot) gets a
    // plottable on its new axes.
    std::vector<TekChartSeries *> moved;
    for (TekChartSeries *s : Series())
        if (TekProfileSeriesPlottable *p = PlottableOf(s); p && p->valueAxis() != ValueAxisOf(s))
            moved.push_back(s);
    for (TekChartSeries *s : moved) {
        SeriesRemoved(s);
        SeriesAdded(s);
    }
    // A new plottable lands on top of its layer, so the drawing order has to be restored.
    // SeriesOrderChanged calls InvalidateChart again, but by then the axes match, nothing counts
    // as moved and the recursion ends.
    if (!moved.empty())
        SeriesOrderChanged();
    replot(QCustomPlot::rpQueuedReplot);
    if (FTopPlotChart)
        FTopPlotChart->replot(QCustomPlot::rpQueuedReplot);
}

// ---- axes -----------------------------------------------------------------------------

void TekKvFenceProfileChart::SetBottomRange(double AMin, double AMax)
{
    // The top plot shares the profile's distance axis, so both ranges are set together; setting
    // xAxis directly would leave the curves above out of line with the profile. Neither range
    // setter repaints.
    xAxis->setRange(AMin, AMax);
    if (FTopPlotChart)
        FTopPlotChart->BottomAxis()->setRange(AMin, AMax);
}

void TekKvFenceProfileChart::SetLeftRange(double AMin, double AMax)
{
    yAxis->setRange(AMin, AMax);
}

void TekKvFenceProfileChart::GetBottomRange(double &AMin, double &AMax) const
{
    AMin = xAxis->range().lower;
    AMax = xAxis->range().upper;
}

void TekKvFenceProfileChart::GetLeftRange(double &AMin, double &AMax) const
{
    AMin = yAxis->range().lower;
    AMax = yAxis->range().upper;
}

QRect TekKvFenceProfileChart::PlotRect() const
{
    return axisRect()->rect();
}

// Picks the same axis pair as SeriesAdded, so that hit tests and hand-painted parts fall on the
// pixels where the series itself is drawn. The caller owns the map.
std::unique_ptr<IekChartAxisMap> TekKvFenceProfileChart::AxisMapFor(const TekChartSeries *ASeries) const
{
    QCPAxis *value = ValueAxisOf(ASeries);
    QCPAxis *key =
        value->parentPlot() == this ? xAxis : static_cast<TqmCustomChart *>(value->parentPlot())->BottomAxis();
    return std::make_unique<TekQCPAxisMap>(key, value);
}

// ---- painting -------------------------------------------------------------------------

void TekKvFenceProfileChart::PaintBackdrop(QCPPainter *APainter)
{
    const TekQCPAxisMap map(xAxis, yAxis);
    APainter->save();
    // Image and overlays may reach beyond the visible range when zoomed in, and the clip keeps
    // them off the axis area.
    APainter->setClipRect(PlotRect());
    // The profile's backdrop, rendered from the scene, from position 0 to the
    // profile's length and from its top to its bottom.
    // Zoomed in with "Dynamic Bitmap Zoom": the backdrop rendered for the
    // extent the chart asked for, where there is one.
    if (!Orthogonal() && Profile() && Profile()->BitmapWinZoomed() && !Profile()->BitmapWinZoom().isNull()) {
        // The image is placed by the extent it was rendered for, not by the current axis range, so
        // it stays at its true position while the user pans or zooms on. Screen Y runs downwards,
        // hence y1 goes with the top left corner and y0 with the bottom right.
        double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        Profile()->BitmapWinZoomExtent(x0, x1, y0, y1);
        const QPointF topLeft(map.XToPixel(x0), map.YToPixel(y1));
        const QPointF bottomRight(map.XToPixel(x1), map.YToPixel(y0));
        APainter->drawImage(QRectF(topLeft, bottomRight), Profile()->BitmapWinZoom());
    } else if (!Orthogonal() && Profile() && !Profile()->BitmapWin().isNull()) {
        const QPointF topLeft(map.XToPixel(0), map.YToPixel(Profile()->Top()));
        const QPointF bottomRight(map.XToPixel(Profile()->GetLengthFence()), map.YToPixel(Profile()->Bottom()));
        APainter->drawImage(QRectF(topLeft, bottomRight), Profile()->BitmapWin());
    }
    // In reverse list order, so the first builder's backdrop lies on top.
    for (int i = ProfileSeriesList().Count() - 1; i >= 0; --i)
        if (ProfileSeriesList().Items(i)->Visible())
            ProfileSeriesList().Items(i)->PaintOverlay(*APainter, map);
    APainter->restore();
}

void TekKvFenceProfileChart::PaintAfterSeries(QCPPainter *APainter)
{
    for (TekChartSeries *s : Series())
        if (s->Active && s->Place == TekChartSeriesPlace::Profile)
            s->AfterDrawValues(*APainter, *AxisMapFor(s));
    // A second pass over the same series, so that the sub-item pictures lie above what any series
    // painted in the first pass. Series in the top plot are left out of both.
    for (TekChartSeries *s : Series())
        if (s->Active && s->Place == TekChartSeriesPlace::Profile)
            DrawSubItemPictures(*s, *APainter, *AxisMapFor(s));
    // PaintProfileMarks changes clip, pen, brush and font and leaves them changed, so the painter
    // state is saved around it.
    APainter->save();
    PaintProfileMarks(*APainter);
    APainter->restore();
}

void TekKvFenceProfileChart::CursorMoved(QObject *ASender, double AEasting, double ANorthing, double AElevation,
                                         bool AElevationKnown)
{
    // MouseMove reports to the editor with this chart as sender, so the chart's own movements are
    // dropped here and no mark is drawn under its own mouse.
    if (ASender == this || !Profile())
        return;
    TekKvFenceProfile *profile = Profile();
    double pos = 0;
    bool found = false;
    if (Orthogonal()) {
        found = profile->OrthoSegment()->GetFencePos(AEasting, ANorthing, profile->OrthoBuffer(), pos);
        // The position found is measured from the start of the orthogonal segment, while the
        // chart's axis has 0 at MaxBuffer. With a MaxBuffer of 50, a position of 70 is drawn at 20
        // and a position of 0 at -50. InsertMark and the crossings in PaintProfileMarks use the
        // same shift.
        pos -= profile->MaxBuffer();
    } else {
        TekKvFenceSegment *segment = nullptr;
        TCoordDblXY cross{};
        found = profile->GetFenceSegmentAt(AEasting, ANorthing, profile->MaxBuffer(), segment, cross, pos);
    }
    // A cursor too far from the profile hides the mark; the replot below is needed in that case
    // too, to wipe the line drawn before.
    FCursorShown = found;
    FCursorDistance = pos;
    FCursorElevation = AElevation;
    FCursorElevationKnown = AElevationKnown;
    layer(kMarksLayer)->replot();
}

void TekKvFenceProfileChart::ElevationMoved(QObject *ASender, double AElevation)
{
    if (ASender == this)
        return;
    FElevationShown = true;
    FElevation = AElevation;
    layer(kMarksLayer)->replot();
}

void TekKvFenceProfileChart::MouseStopped()
{
    FBelowTimer.stop();
    // Skipped while a button is down, so a drag isn't disturbed, and while Ctrl is held, which
    // keeps what the insert marker has snapped to.
    if (!MouseIsDown() && !MouseCtrlDown)
        BelowUpdate(FMouseX, FMouseY, true, true, false);
}

void TekKvFenceProfileChart::CtrlPressed()
{
    // Uses the position stored by the last MouseMove, as a key press brings none. Exceptions are
    // logged here and do not reach the caller.
    try {
        BelowUpdate(FMouseX, FMouseY, true, true, true);
    } catch (...) {
        LogCaught(QStringLiteral("TekKvFenceProfileChart"), QStringLiteral("CtrlPressed"));
    }
}

bool TekKvFenceProfileChart::MouseInPlot() const
{
    return PlotRect().contains(FMouseX, FMouseY);
}

void TekKvFenceProfileChart::XYZSnapRefresh(bool AForce)
{
    if (AForce)
        InvalidateChart();
    else
        FSnapRefreshTimer.start();
}

// Returns false and leaves the outputs alone when there is no marker or profile. With both present
// the outputs are filled even if the marker lies off the profile, so they count only when the
// result is true.
bool TekKvFenceProfileChart::InsertMark(double &ADistance, double &AElevation, int &AStyle) const
{
    TekKvXYZPoints *set = EditedXYZPoints();
    TekXYZInsertPoint *marker = set ? set->EditInsertPoint() : nullptr;
    TekKvFenceProfile *profile = Profile();
    if (!marker || !profile)
        return false;
    // Placed like the cursor of another view.
    double pos = 0;
    bool found = false;
    if (Orthogonal()) {
        found = profile->OrthoSegment()->GetFencePos(marker->GetEasting(), marker->GetNorthing(),
                                                     profile->OrthoBuffer(), pos);
        pos -= profile->MaxBuffer();
    } else {
        TekKvFenceSegment *segment = nullptr;
        TCoordDblXY cross{};
        found = profile->GetFenceSegmentAt(marker->GetEasting(), marker->GetNorthing(), profile->MaxBuffer(), segment,
                                           cross, pos);
    }
    ADistance = pos;
    AElevation = marker->GetElevation();
    // Locked wins over snapped. The number is also the index into the colour array in PaintMarks,
    // so the two must be changed together.
    AStyle = marker->Locked() ? 2 : marker->Snapped() ? 1 : 0;
    return found;
}

void TekKvFenceProfileChart::XYZPreviewChanged(QObject *ASender, TekKvXYZPoints *AXYZPoints)
{
    TekXYZInsertPoint *marker = AXYZPoints ? AXYZPoints->EditInsertPoint() : nullptr;
    if (!marker)
        return;
    // A change of lock or snap state repaints the whole chart, and the new state is stored so that
    // the next call compares against it. A mere move of the marker in this chart needs the marks
    // layer alone.
    if (marker->Locked() != FOldLock || marker->Snapped() != FOldSnap) {
        FOldLock = marker->Locked();
        FOldSnap = marker->Snapped();
        InvalidateChart();
    } else if (ASender == this) {
        layer(kMarksLayer)->replot();
    }
}

void TekKvFenceProfileChart::ClearMarks()
{
    FCursorShown = FElevationShown = false;
    layer(kMarksLayer)->replot();
}

// Fills the outputs even when no mark is shown, so the returned flag must be tested before they
// are used; ElevationMark works the same way.
bool TekKvFenceProfileChart::CursorMark(double &ADistance, double &AElevation) const
{
    ADistance = FCursorDistance;
    AElevation = FCursorElevation;
    return FCursorShown;
}

bool TekKvFenceProfileChart::ElevationMark(double &AElevation) const
{
    AElevation = FElevation;
    return FElevationShown;
}

void TekKvFenceProfileChart::PaintMarks(QCPPainter *APainter)
{
    double markDistance = 0, markElevation = 0;
    int markStyle = 0;
    bool marker = false;
    // This runs inside painting, where an exception must not escape. It is logged once, not at
    // each repaint, and marker stays false so the other two marks are still drawn.
    try {
        marker = InsertMark(markDistance, markElevation, markStyle);
    } catch (...) {
        LogCaughtOnce(QStringLiteral("TekKvFenceProfileChart"), QStringLiteral("InsertMark"));
    }
    if (!FCursorShown && !FElevationShown && !marker)
        return;
    const TekKalvoraGlobal *g = KalvoraGlobal();
    const QRect plot = PlotRect();
    APainter->save();
    APainter->setClipRect(plot);
    APainter->setBrush(Qt::NoBrush);
    if (marker) {
        // The insert marker: red while locked, blue when snapped, else gray.
        const QColor colors[] = {Qt::gray, Qt::blue, Qt::red};
        const int arm = markStyle == 1 ? 20 : 30;
        const QPointF c(xAxis->coordToPixel(markDistance), yAxis->coordToPixel(markElevation));
        APainter->setPen(QPen(colors[markStyle], markStyle == 0 ? 1 : 2));
        APainter->drawLine(c - QPointF(arm, 0), c + QPointF(arm, 0));
        APainter->drawLine(c - QPointF(0, arm), c + QPointF(0, arm));
    }
    if (FCursorShown) {
        const double x = xAxis->coordToPixel(FCursorDistance);
        APainter->setPen(QPen(Qt::gray, 1));
        APainter->drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        if (FCursorElevationKnown) {
            const double y = yAxis->coordToPixel(FCursorElevation);
            const int size = g ? g->MouseProSize() : 50;
            APainter->drawLine(QPointF(x - size, y), QPointF(x + size, y));
        }
    }
    if (FElevationShown) {
        const double y = yAxis->coordToPixel(FElevation);
        APainter->setPen(QPen(Qt::gray, g ? std::max(1, g->MouseProWidth()) : 1));
        APainter->drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    }
    APainter->restore();
}

// Needs a profile, and at least one of AxeEasting and AxeNorthing set, since the label falls back
// to the northing otherwise; PaintProfileMarks checks both before calling. Painter state is
// restored at the end.
void TekKvFenceProfileChart::PaintTopLabels(QPainter &APainter)
{
    // The map position of the bottom axis' ticks above the chart, as many as
    // fit without overlapping, and the top title above them.
    TekKvFenceProfile *profile = Profile();
    const TekKvFenceProfile::TSettings &s = profile->Settings();
    const QRect plot = PlotRect();
    const QVector<double> ticks = xAxis->tickVector();
    const int n = int(ticks.size());
    // Turns a distance along the profile into map coordinates rounded to whole units, for example
    // "(512346,6543210)" with both options on, or one bare number with a single option.
    auto label = [&](double ADistance) {
        double e = 0, nn = 0;
        profile->GetPositionAt(ADistance, e, nn);
        const QString east = QString::number(std::llround(e)), north = QString::number(std::llround(nn));
        if (s.AxeEasting && s.AxeNorthing)
            return QStringLiteral("(") + east + QStringLiteral(",") + north + QStringLiteral(")");
        return s.AxeEasting ? east : north;
    };
    APainter.save();
    // The clip ends at the plot's top edge, so labels can't run into the plot, and reaches 1 %
    // past its right edge for a label centred on the last tick.
    APainter.setClipRect(QRect(QPoint(0, 0), QPoint(int(std::lround(plot.right() * 1.01)), plot.top())));
    APainter.setFont(SettingsFont(s.AxisFontName, s.AxisFontSize, s.AxisFontStyles));
    APainter.setPen(QPen(Qt::black, 1));
    const QFontMetrics metrics(APainter.font());
    int step = 1;
    if (n > 2) {
        const double d = std::abs(xAxis->coordToPixel(ticks[1]) - xAxis->coordToPixel(ticks[0]));
        const int w = metrics.horizontalAdvance(label(ticks[0]));
        // Takes the first label's width plus a quarter as the room each label needs. A 60 pixel
        // label with ticks 40 pixels apart gives 75 / 40 = 1.875, rounded up to 2, so every second
        // tick is labelled. Ticks that fall on the same pixel would divide by zero and get step 1.
        step = d > 0 ? std::max(1, int(std::ceil(w * 1.25 / d))) : 1;
    }
    const int tickLength = std::max(1, xAxis->tickLengthOut() + xAxis->tickLengthIn());
    for (int i = n - 1; i >= 0; --i) {
        // Counts from the right end. The dividend is negative, but a remainder of 0 still marks
        // the multiples: with 10 ticks and a step of 3, the ticks with index 8, 5 and 2 are
        // labelled.
        if ((i - n - 1) % step != 0)
            continue;
        const QString text = label(ticks[i]);
        const double x = xAxis->coordToPixel(ticks[i]);
        const int half = int(std::lround(metrics.horizontalAdvance(text) / 2.0));
        if (x - half < 0 || x + half > plot.right() * 1.01)
            continue;
        APainter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.top() - tickLength));
        APainter.drawText(QPointF(x - half, plot.top() - 2 - metrics.descent()), text);
    }
    if (!s.TopTitle.isEmpty()) {
        const int w = metrics.horizontalAdvance(s.TopTitle);
        // This baseline lies exactly one text height above that of the tick labels. With ascent
        // 13, descent 3 and the plot's top at 60, the labels stand at 55 and the title at 39.
        APainter.drawText(
            QPointF(plot.center().x() - w / 2.0, plot.top() - 2 * metrics.height() - 2 + metrics.ascent()), s.TopTitle);
    }
    APainter.restore();
}

QString TekKvFenceProfileChart::ScaleText() const
{
    return QStringLiteral("Scale: ") + FloatToStrFixed(GetVerticalScale(), 1);
}

// Gives an empty rectangle when there is no profile or the scale is switched off, which
// PaintProfileMarks takes as the sign to draw nothing.
QRect TekKvFenceProfileChart::ScaleTextRect() const
{
    if (!Profile() || !Profile()->Settings().WinShowScale)
        return QRect();
    QFont font = this->font();
    // PaintProfileMarks draws with the same pixel size; a different size there would no longer fit
    // the width measured here.
    font.setPixelSize(12);
    const QFontMetrics metrics(font);
    const QRect plot = PlotRect();
    const int w = metrics.horizontalAdvance(ScaleText()) + 2, h = metrics.height();
    // In the title row when there is room beside the title, else just above
    // the plot; never inside it.
    int top = plot.top() - h - 1;
    if (Title() && Title()->visible()) {
        const QRect row = Title()->outerRect();
        const int titleWidth = QFontMetrics(Title()->font()).horizontalAdvance(Title()->text());
        const bool centred = Title()->textFlags() & Qt::AlignHCenter;
        // The title's element spans the whole row, so the real end of its text is worked out from
        // the text width and alignment. The scale moves into the row only if more than 6 pixels
        // remain between the two.
        const int titleRight = centred ? row.center().x() + titleWidth / 2 : row.left() + titleWidth;
        if (row.height() >= h && plot.right() - w > titleRight + 6)
            top = row.top() + (row.height() - h) / 2;
    }
    return QRect(plot.right() - w - 3, std::max(0, top), w, h);
}

void TekKvFenceProfileChart::PaintProfileMarks(QPainter &APainter)
{
    TekKvFenceProfile *profile = Profile();
    if (!profile)
        return;
    const TekKvFenceProfile::TSettings &s = profile->Settings();
    const QRect plot = PlotRect();
    APainter.setClipRect(plot);
    APainter.setBrush(Qt::NoBrush);
    auto X = [this](double AValue) { return xAxis->coordToPixel(AValue); };
    // The profile's ends (and nodes), from its bottom to its top; on the
    // orthogonal chart where the main profile crosses.
    const double top = yAxis->coordToPixel(profile->Top()), bottom = yAxis->coordToPixel(profile->Bottom());
    APainter.setPen(QPen(Qt::black, 1));
    auto vertical = [&](double AX) { APainter.drawLine(QPointF(AX, bottom), QPointF(AX, top)); };
    if (Orthogonal()) {
        double lo = 0, hi = 0;
        GetBottomRange(lo, hi);
        vertical(X((lo + hi) / 2));
    } else {
        const int count = profile->SegmentCount();
        for (int i = 0; i < count; ++i) {
            const TekKvFenceSegment *seg = profile->Segment(i);
            // With three segments and WinShowNodes off, lines stand at the start of the first and
            // the end of the third; with it on, also at the ends of the first and second. A
            // profile without segments gets none.
            if (i == 0)
                vertical(X(seg->BeginOnFence()));
            if (i == count - 1 || s.WinShowNodes)
                vertical(X(seg->EndOnFence()));
        }
    }
    // Where the orthogonal profile stands, with its band.
    if (!Orthogonal() && s.OrthoVisible) {
        const double x = X(OrthogonalPos());
        const double b = plot.bottom(), t = plot.top();
        APainter.setPen(QPen(Qt::red, 1));
        // One polyline draws a triangle below the plot, the line up through it and a triangle
        // above: the fourth point is back at the lower tip and the fifth is the upper tip, so the
        // stretch between them is the position line.
        const QPointF marker[] = {{x, b + 2}, {x - 5, b + 7}, {x + 5, b + 7}, {x, b + 2},
                                  {x, t - 2}, {x - 5, t - 7}, {x + 5, t - 7}, {x, t - 2}};
        // The triangles lie outside the plot, so clipping is off for this polyline; setClipRect
        // below turns it on again.
        APainter.setClipping(false);
        APainter.drawPolyline(marker, 8);
        APainter.setClipRect(plot);
        APainter.setPen(QPen(QColor(255, 100, 100), 1, Qt::DotLine));
        for (const double d : {OrthogonalPos() - profile->OrthoBuffer(), OrthogonalPos() + profile->OrthoBuffer()})
            APainter.drawLine(QPointF(X(d), t), QPointF(X(d), b));
    }
    QFont font = APainter.font();
    font.setPixelSize(12);
    APainter.setFont(font);
    const QFontMetrics metrics(font);
    if (const QRect scale = ScaleTextRect(); !scale.isEmpty()) {
        APainter.save();
        APainter.setClipping(false);
        APainter.setPen(Qt::black);
        APainter.drawText(scale, Qt::AlignRight | Qt::AlignVCenter, ScaleText());
        APainter.restore();
    }
    if (!Orthogonal() && (s.AxeEasting || s.AxeNorthing))
        PaintTopLabels(APainter);
    // Profiles and regions crossing this one, their names reading upwards.
    if (!s.WinShowCrossPro && !s.WinShowCrossReg)
        return;
    TekKvFenceCrossings *crossings = Orthogonal() ? profile->CrossingsOrtho() : profile->CrossingsMain();
    for (int i = 0; i < crossings->Count(); ++i) {
        const TekKvFenceCrossing *c = crossings->Items(i);
        QColor color;
        if (c->ObjectType() == int(TekKvObjectType::otFenceProfile) && s.WinShowCrossPro)
            color = Qt::blue;
        else if (c->ObjectType() == int(TekKvObjectType::otFenceRegion) && s.WinShowCrossReg)
            color = QColor(128, 0, 128);
        else
            continue;
        const double x = X(c->FencePos() - (Orthogonal() ? profile->MaxBuffer() : 0.0));
        const QString name = c->Fence() ? c->Fence()->DisplayName() : QString();
        const int w = metrics.horizontalAdvance(name), h = metrics.height();
        APainter.setPen(QPen(color, 1));
        // The line stops below the name to leave it free. For a name 60 pixels wide it ends 70
        // pixels under the plot's top, and the rotated text runs from 68 up to 8.
        APainter.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.top() + w + 10));
        APainter.save();
        APainter.translate(x - h / 2.0, plot.top() + w + 8);
        APainter.rotate(-90);
        APainter.drawText(QPointF(0, metrics.ascent()), name);
        APainter.restore();
    }
}

// ---- mouse ----------------------------------------------------------------------------

void TekKvFenceProfileChart::SyncEditTool()
{
    using T = TekKvProfileChartCore::TEditTool;
    using C = TqmChartTool;
    switch (ChartTool()) {
    case C::ctDefault: EditTool = T::etDefault; break;
    case C::ctXYZInsert: EditTool = T::etXYZInsert; break;
    case C::ctXYZMove: EditTool = T::etXYZMove; break;
    case C::ctGridMove: EditTool = T::etGridMove; break;
    case C::ctGridMoveApply: EditTool = T::etGridMoveApply; break;
    case C::ctEyeDropper: EditTool = T::etEyeDropper; break;
    case C::ctGridEyeDropper: EditTool = T::etGridEyeDropper; break;
    case C::ctGridPolyHori: EditTool = T::etGridPolyHori; break;
    case C::ctGridPolyVert: EditTool = T::etGridPolyVert; break;
    case C::ctVoxelMoveFreeform: EditTool = T::etVoxelMoveFreeform; break;
    case C::ctVoxelEyeDropperGrid: EditTool = T::etVoxelEyeDropperGrid; break;
    case C::ctVoxelEyeDropperVoxels: EditTool = T::etVoxelEyeDropperVoxels; break;
    default: EditTool = T::etOther; break;
    }
    // A polygon digitized for the grid editor shows its closing line.
    for (const bool measure : {false, true})
        if (TekKvProfileSeriesDigi *b = DigiSeriesOf(*this, measure))
            if (TekChartSeriesDigi *series = b->DigiSeries())
                series->ShowClosingLine = EditTool == T::etGridPolyVert;
}

// Tests a square of 4 pixels to each side of the mouse: a point at pixel 100 is hit from 104 but
// not from 105. The digitizer's points are tried before the measuring ones. The outputs are
// written only on a hit.
bool TekKvFenceProfileChart::DigiPointAt(int X, int Y, TekKvProfileSeriesDigi *&ABuilder, int &AIndex) const
{
    for (const bool measure : {false, true}) {
        TekKvProfileSeriesDigi *b = DigiSeriesOf(*this, measure);
        TekChartSeriesDigi *series = b ? b->DigiSeries() : nullptr;
        if (!series || !series->Active || !b->Visible())
            continue;
        const std::unique_ptr<IekChartAxisMap> map = AxisMapFor(series);
        // The point drawn last lies on top.
        for (int i = series->Count() - 1; i >= 0; --i)
            if (std::abs(map->XToPixel(series->XValue(i)) - X) <= 4
                && std::abs(map->YToPixel(series->YValue(i)) - Y) <= 4) {
                ABuilder = b;
                AIndex = i;
                return true;
            }
    }
    return false;
}

void TekKvFenceProfileChart::MouseDown(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, int X, int Y)
{
    SyncEditTool();
    // A digitized point under the mouse is dragged; the chart's own tools
    // (drag box, pan, zoom) stay out of it.
    TekKvProfileSeriesDigi *digi = nullptr;
    int index = -1;
    // The order of the tests matters: digi is null until DigiPointAt has returned true, so
    // DragEnabled must come last.
    if (AButton == Qt::LeftButton && !(AShift & Qt::ShiftModifier) && DigiPointAt(X, Y, digi, index)
        && digi->DragEnabled) {
        FDragBuilder = digi;
        FDragIndex = index;
        SetMouseIsDown(true);
        MouseLeftDown = true;
        SetMousePixel(X, Y);
        return;
    }
    TqmCustomChart::MouseDown(AButton, AShift, X, Y);
    MouseLeftDown = AButton == Qt::LeftButton;
    SetMousePixel(X, Y);
    if (AButton == Qt::LeftButton && (AShift & Qt::ShiftModifier) && OnShiftClick) {
        // A Shift+click with a handler set ends here, so neither the series nor the builders see
        // it.
        OnShiftClick();
        return;
    }
    MouseCtrlDown = AShift.testFlag(Qt::ControlModifier);
    // A Ctrl+click of the insert tool keeps what the marker snapped to.
    if (!(EditTool == TEditTool::etXYZInsert && MouseCtrlDown))
        BelowUpdate(X, Y, true, true, true);
    // The series under the mouse gets the click with its value index, and then every builder gets
    // it with the profile position, whether or not it was hit.
    if (MouseProfileSeries() && MouseChartSeries())
        MouseProfileSeries()->SeriesMouseDown(MouseChartSeries(), MouseValueIndex(), AButton, AShift, X, Y);
    for (int i = 0; i < ProfileSeriesList().Count(); ++i)
        ProfileSeriesList().Items(i)->ChartMouseDown(AButton, AShift, X, Y, MouseFencePos, MouseElevation);
    // The clicked object is selected in the object manager when the user wants so.
    const TekKalvoraGlobal *g = KalvoraGlobal();
    if (AButton == Qt::LeftButton && g && g->SelectObjectOnProfClick() && MouseProfileSeries())
        if (TekKvObject *o = MouseProfileSeries()->KvObject(); o && o->TreeNode())
            o->TreeNode()->SelectInOnObjectManager();
}

void TekKvFenceProfileChart::MouseMove(Qt::KeyboardModifiers AShift, int X, int Y)
{
    TqmCustomChart::MouseMove(AShift, X, Y);
    // Kept for the handlers that get no position of their own: MouseStopped, CtrlPressed and
    // DblClick.
    FMouseX = X;
    FMouseY = Y;
    FMouseShift = AShift;
    SyncEditTool();
    SetMousePixel(X, Y);
    if (OnMouseMoved)
        OnMouseMoved();
    // The other views show where the mouse points.
    if (TekKalvoraEditor *editor = KalvoraEditor())
        editor->MouseMoved(this, MouseEasting, MouseNorthing, MouseElevation, true);
    if (TekKalvoraGlobal *g = KalvoraGlobal()) {
        QString status = GetMouseCoordString();
        if (TekKvToolDigitizer *tool = IsDigitizerToolType(g->ActiveToolType()) ? ActiveDigitizerTool() : nullptr)
            status += QStringLiteral("  Length: ") + FloatToStrFixed(tool->GetLengthXYZ(), 1)
                      + QStringLiteral("  Next: ")
                      + FloatToStrFixed(tool->GetLengthNext(MouseEasting, MouseNorthing, MouseElevation), 1);
        g->ShowStatusText(status);
    }
    if (FDragBuilder) {
        // The dragged point follows the mouse (never further left than the
        // orthogonal chart's band).
        TekChartSeriesDigi *series = FDragBuilder->DigiSeries();
        if (series && FDragIndex >= 0 && FDragIndex < series->Count()) {
            // With a MaxBuffer of 50, a mouse at -80 puts the point at -50. Without a profile the
            // limit equals the mouse position and so has no effect.
            const double minX = Profile() ? -Profile()->MaxBuffer() : MouseFencePos;
            series->SetXY(FDragIndex, std::max(MouseFencePos, minX), MouseElevation);
            FDragBuilder->PointDragged = true;
            InvalidateChart();
        }
        // During a drag the snap marker, the builders' ChartMouseMove and the rest timer are all
        // left out, so nothing else reacts to the moving mouse.
        return;
    }
    // The insert marker follows the mouse; once snapped it stays on its
    // target until the mouse rests.
    MouseCtrlDown = AShift.testFlag(Qt::ControlModifier);
    if (!MouseCtrlDown && EditTool == TEditTool::etXYZInsert)
        if (TekKvXYZPoints *set = EditedXYZPoints()) {
            TekXYZInsertPoint *marker = set->EditInsertPoint();
            if (marker && marker->Snapped())
                BelowUpdate(X, Y, false, false, false);
            else
                UpdateXYZSnap(false);
        }
    for (int i = 0; i < ProfileSeriesList().Count(); ++i)
        ProfileSeriesList().Items(i)->ChartMouseMove();
    FBelowTimer.start();
}

bool TekKvFenceProfileChart::AddDigitizedPoint(Qt::MouseButton AButton, int X, int Y)
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    if (!g || AButton != Qt::LeftButton || !Profile())
        return false;
    // The second click of a double click adds nothing.
    const bool moved = std::abs(X - FLastMouseUpX) > 2 || std::abs(Y - FLastMouseUpY) > 2;
    using T = TekKvToolType;
    bool measure = false;
    TekKvDigiType type = TekKvDigiType::gdtVert;
    switch (g->ActiveToolType()) {
    case T::ttDigitizer:
    case T::ttGridPolyVert:
    case T::ttDigitizerProfile:
    case T::ttDigitizerRegion:
    case T::ttDigitizerMovement:
    case T::ttDigitizerCylinderZ:
        if (!moved)
            return false;
        BelowClear();
        break;
    case T::ttMeasure:
        if (!moved)
            return false;
        measure = true;
        break;
    case T::ttGridPolyHori: type = TekKvDigiType::gdtHori; break;
    default: return false;
    }
    // Only one chart holds a digitized line at a time.
    if (type == TekKvDigiType::gdtVert && OtherChart)
        if (TekKvProfileSeriesDigi *other = DigiSeriesOf(*OtherChart, measure)) {
            other->CoordsFence().Clear();
            other->UpdateSeries();
            OtherChart->InvalidateChart();
        }
    TekKvDigiCoords &coords = measure ? MeasureDigiCoords() : SharedDigiCoords();
    // The map coordinates come first, then this chart's fence coordinates are derived from them,
    // then the series from those; in another order the new point would be missing from the
    // drawing.
    coords.AddNew(MouseEasting, MouseNorthing, MouseElevation, type);
    if (TekKvProfileSeriesDigi *b = DigiSeriesOf(*this, measure)) {
        b->UpdateCoordsFenceFromKvDigiCoords();
        b->UpdateSeries();
    }
    if (!measure)
        UpdateGridPolygonChart();
    InvalidateChart();
    return true;
}

void TekKvFenceProfileChart::UpdateGridPolygonChart()
{
    IekKvSceneUi *ui = SceneUi();
    // Gives null when there is no scene UI, no edited object or the object isn't a grid, so
    // digitizing outside the grid editor ends here without effect.
    auto *grid = dynamic_cast<IekKvGridObject *>(ui ? ui->EditedObject() : nullptr);
    if (!grid)
        return;
    try {
        // The settings must name this profile and chart before the preview is updated, since the
        // polygon may have been drawn in another chart before.
        if (TekGridEditorSettings *s = grid->EditGetSettings()) {
            s->EditedProfile = Profile();
            s->EditedProfileChart = this;
        }
        grid->EditUpdatePreview();
        grid->EditSettingsChanged();
    } catch (const std::exception &) {
        LogCaught(QStringLiteral("TekKvFenceProfileChart"), QStringLiteral("UpdateGridPolygonChart"));
    }
    // Reached after a caught exception too, so the chart still shows the digitized points when the
    // preview fails.
    InvalidateChart();
}

void TekKvFenceProfileChart::MouseUp(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, int X, int Y)
{
    SyncEditTool();
    // A drag box of the pointer tool selects (read before the base forgets it).
    const bool boxed = BoxDragging() && ChartTool() == TqmChartTool::ctDefault;
    const TqmChartRect box = GetBoxRect(X, Y);
    TqmCustomChart::MouseUp(AButton, AShift, X, Y);
    MouseLeftDown = false;
    SetMousePixel(X, Y);
    // Boxes of 2 pixels or less in either direction count as a click, not as a selection.
    if (boxed && box.Width() > 2 && box.Bottom - box.Top > 2) {
        const TekQCPAxisMap map(xAxis, yAxis);
        // The bottom edge is converted before the top one, so the elevations arrive as lower, then
        // upper; pixel rows count downwards.
        ChartBoxSelect(AButton, AShift, X, Y, map.PixelToX(box.Left), map.PixelToX(box.Right), map.PixelToY(box.Bottom),
                       map.PixelToY(box.Top));
        replot();
    }
    ChartMouseUp(AButton, AShift);
    // A dragged digitized point goes back to the digitizer's points; a click
    // of a digitizing tool adds one.
    const bool dragged = FDragBuilder && FDragBuilder->PointDragged;
    if (dragged) {
        FDragBuilder->UpdateCoordsFromSeries();
        UpdateGridPolygonChart();
    } else {
        AddDigitizedPoint(AButton, X, Y);
    }
    // Cleared on each release, otherwise the next MouseMove would go on dragging the point with no
    // button held.
    FDragBuilder = nullptr;
    FDragIndex = -1;
    FLastMouseUpX = X;
    FLastMouseUpY = Y;
    if (OnPointsChanged)
        OnPointsChanged();
}

// Works with the modifiers and position of the last MouseMove. A digitizing tool takes the double
// click for itself, and with other tools than the pointer, or with Shift, nothing opens.
void TekKvFenceProfileChart::DblClick()
{
    TqmCustomChart::DblClick();
    // A digitizing tool ends its line.
    if (TekKalvoraGlobal *g = KalvoraGlobal(); g && IsDigitizerToolType(g->ActiveToolType())) {
        if (TekKvToolDigitizer *tool = ActiveDigitizerTool())
            tool->MouseDblClick();
        return;
    }
    if ((FMouseShift & Qt::ShiftModifier) || ChartTool() != TqmChartTool::ctDefault)
        return;
    // The pointer tool: the settings of what was clicked.
    if (!MouseProfileSeries()) {
        if (Profile())
            Profile()->ShowEditor();
    } else if (FMouseShift & Qt::ControlModifier) {
        MouseProfileSeries()->SeriesCtrlDblClick(MouseChartSeries(), MouseValueIndex(), Qt::LeftButton, FMouseShift,
                                                 FMouseX, FMouseY);
    } else if (TekKvObject *o = MouseProfileSeries()->KvObject()) {
        o->ShowEditorProfile();
    }
}

void TekKvFenceProfileChart::wheelEvent(QWheelEvent *AEvent)
{
    // The main chart zooms by 5 % per step about the value under the mouse,
    // only inside its plotting area.
    const QPoint p = AEvent->position().toPoint();
    const QRect plot = PlotRect();
    // The plot's border pixels count as outside. Those events, and all of the orthogonal chart's,
    // go to the base class.
    if (Orthogonal() || AEvent->angleDelta().y() == 0 || p.x() <= plot.left() || p.x() >= plot.right()
        || p.y() <= plot.top() || p.y() >= plot.bottom()) {
        TqmCustomChart::wheelEvent(AEvent);
        return;
    }
    // A negative factor widens the range, so turning the wheel up zooms out. With a range of 0 to
    // 100 and the mouse at 40, up gives -2 to 103 and down gives 2 to 97.
    const double f = AEvent->angleDelta().y() > 0 ? -0.05 : 0.05;
    for (QCPAxis *a : {xAxis, yAxis}) {
        // Taken before the range changes. Both ends move in proportion to their distance from this
        // value, which keeps it under the mouse: 40 lies at 40 % of 0 to 100 and also of -2 to
        // 103.
        const double v = a->pixelToCoord(a == xAxis ? p.x() : p.y());
        QCPRange r = a->range();
        r.lower += f * (v - r.lower);
        r.upper -= f * (r.upper - v);
        // Goes through the setters rather than the axis, so that the top plot's bottom axis
        // follows the zoom.
        if (a == xAxis)
            SetBottomRange(r.lower, r.upper);
        else
            SetLeftRange(r.lower, r.upper);
    }
    replot();
    AEvent->accept();
    if (OnWheelZoomed)
        OnWheelZoomed();
}
