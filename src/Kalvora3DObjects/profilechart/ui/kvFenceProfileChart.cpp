#include "kvFenceProfileChart.h"

#include "kvFenceProfile.h"
#include "kvProfilePlottables.h"
#include "kvProfileSubItemPictures.h"

namespace {
const QColor kGreen(108, 157, 49);
const QColor kGridGray(169, 169, 169);
const QString kBackdropLayer = QStringLiteral("profilebackdrop");
const QString kAfterSeriesLayer = QStringLiteral("profileafter");
const QString kScratchLayer = QStringLiteral("profilescratch");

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
    addLayer(kBackdropLayer, layer(QStringLiteral("main")), QCustomPlot::limBelow);
    addLayer(kScratchLayer, layer(QStringLiteral("main")), QCustomPlot::limBelow);
    addLayer(kAfterSeriesLayer, layer(QStringLiteral("main")), QCustomPlot::limAbove);
    new TekProfilePaintLayerable(this, kBackdropLayer, [this](QCPPainter *p) { PaintBackdrop(p); });
    new TekProfilePaintLayerable(this, kAfterSeriesLayer, [this](QCPPainter *p) { PaintAfterSeries(p); });
    setAttribute(Qt::WA_OpaquePaintEvent);
    FBelowTimer.setSingleShot(true);
    FBelowTimer.setInterval(100);
    connect(&FBelowTimer, &QTimer::timeout, this, [this] {
        if (!MouseIsDown())
            BelowUpdate(FMouseX, FMouseY);
    });
}

TekKvFenceProfileChart::~TekKvFenceProfileChart()
{
    // The plottables go before the builders free their series.
    for (auto &[series, plottable] : FPlottables)
        if (plottable)
            plottable->parentPlot()->removePlottable(plottable);
    FPlottables.clear();
}

TekProfileSeriesPlottable *TekKvFenceProfileChart::PlottableOf(const TekChartSeries *ASeries) const
{
    const auto it = FPlottables.find(ASeries);
    return it == FPlottables.end() ? nullptr : it->second.data();
}

void TekKvFenceProfileChart::Clear()
{
    TekKvProfileChartCore::Clear();
    InvalidateChart();
}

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
    QCPAxis *key =
        value->parentPlot() == this ? xAxis : static_cast<TqmCustomChart *>(value->parentPlot())->BottomAxis();
    auto *p = new TekProfileSeriesPlottable(key, value, ASeries);
    FPlottables[ASeries] = p;
}

void TekKvFenceProfileChart::SeriesRemoved(TekChartSeries *ASeries)
{
    const auto it = FPlottables.find(ASeries);
    if (it == FPlottables.end())
        return;
    if (TekProfileSeriesPlottable *p = it->second)
        p->parentPlot()->removePlottable(p);
    FPlottables.erase(it);
}

void TekKvFenceProfileChart::SeriesOrderChanged()
{
    // A plottable set onto a layer goes to its top: moving every plottable
    // away and back in drawing order leaves the layer in that order.
    QCPLayer *scratch = layer(kScratchLayer), *main = layer(QStringLiteral("main"));
    for (TekChartSeries *s : Series())
        if (TekProfileSeriesPlottable *p = PlottableOf(s); p && p->parentPlot() == this) {
            p->setLayer(scratch);
            p->setLayer(main);
        }
    InvalidateChart();
}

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
        a->setLabel(QString());
        if (FGreenAxis)
            a->setBasePen(QPen(kGreen, 2));
    }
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
    if (!moved.empty())
        SeriesOrderChanged();
    replot(QCustomPlot::rpQueuedReplot);
    if (FTopPlotChart)
        FTopPlotChart->replot(QCustomPlot::rpQueuedReplot);
}

// ---- axes -----------------------------------------------------------------------------

void TekKvFenceProfileChart::SetBottomRange(double AMin, double AMax)
{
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
    APainter->setClipRect(PlotRect());
    // The profile's backdrop, rendered from the scene, from position 0 to the
    // profile's length and from its top to its bottom.
    if (!Orthogonal() && Profile() && !Profile()->BitmapWin().isNull()) {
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
    for (TekChartSeries *s : Series())
        if (s->Active && s->Place == TekChartSeriesPlace::Profile)
            DrawSubItemPictures(*s, *APainter, *AxisMapFor(s));
}

// ---- mouse ----------------------------------------------------------------------------

void TekKvFenceProfileChart::SyncEditTool()
{
    using T = TekKvProfileChartCore::TEditTool;
    switch (ChartTool()) {
    case TqmChartTool::ctDefault: EditTool = T::etDefault; break;
    case TqmChartTool::ctXYZInsert: EditTool = T::etXYZInsert; break;
    case TqmChartTool::ctXYZMove: EditTool = T::etXYZMove; break;
    default: EditTool = T::etOther; break;
    }
}

void TekKvFenceProfileChart::MouseDown(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, int X, int Y)
{
    TqmCustomChart::MouseDown(AButton, AShift, X, Y);
    SyncEditTool();
    MouseLeftDown = AButton == Qt::LeftButton;
    SetMousePixel(X, Y);
    if (BelowUpdate(X, Y) && MouseProfileSeries())
        MouseProfileSeries()->SeriesMouseDown(MouseChartSeries(), MouseValueIndex(), AButton, AShift, X, Y);
    for (int i = 0; i < ProfileSeriesList().Count(); ++i)
        ProfileSeriesList().Items(i)->ChartMouseDown(AButton, AShift, X, Y, MouseFencePos, MouseElevation);
}

void TekKvFenceProfileChart::MouseMove(Qt::KeyboardModifiers AShift, int X, int Y)
{
    TqmCustomChart::MouseMove(AShift, X, Y);
    FMouseX = X;
    FMouseY = Y;
    FMouseShift = AShift;
    SyncEditTool();
    SetMousePixel(X, Y);
    for (int i = 0; i < ProfileSeriesList().Count(); ++i)
        ProfileSeriesList().Items(i)->ChartMouseMove();
    FBelowTimer.start();
}

void TekKvFenceProfileChart::MouseUp(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, int X, int Y)
{
    SyncEditTool();
    // A drag box of the pointer tool selects (read before the base forgets it).
    const bool boxed = BoxDragging() && ChartTool() == TqmChartTool::ctDefault;
    const TqmChartRect box = GetBoxRect(X, Y);
    TqmCustomChart::MouseUp(AButton, AShift, X, Y);
    MouseLeftDown = false;
    if (boxed && box.Width() > 2 && box.Bottom - box.Top > 2) {
        const TekQCPAxisMap map(xAxis, yAxis);
        ChartBoxSelect(AButton, AShift, X, Y, map.PixelToX(box.Left), map.PixelToX(box.Right), map.PixelToY(box.Bottom),
                       map.PixelToY(box.Top));
        replot();
    }
    ChartMouseUp(AButton, AShift);
}

void TekKvFenceProfileChart::DblClick()
{
    TqmCustomChart::DblClick();
    if ((FMouseShift & Qt::ControlModifier) && MouseProfileSeries())
        MouseProfileSeries()->SeriesCtrlDblClick(MouseChartSeries(), MouseValueIndex(), Qt::LeftButton, FMouseShift,
                                                 FMouseX, FMouseY);
}
