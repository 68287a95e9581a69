#pragma once
// The profile chart widget: the vertical section of the scene along a
// profile (main chart) or across it (orthogonal chart). The profile chart
// core keeps the builders and series; this widget gives each series a
// plottable on its axes (or on the top plot's), keeps the plottables in the
// core's drawing order, paints the builders' backdrops behind the series and
// their labels after them, and finds the builder under the resting mouse.
#include "kvProfileChartCore.h"
#include "qmCustomChart.h"

#include <QPointer>
#include <QTimer>

#include <climits>
#include <functional>
#include <unordered_map>

class TekProfileSeriesPlottable;
class TekKvProfileSeriesDigi;

class TekKvFenceProfileChart : public TqmCustomChart, public TekKvProfileChartCore
{
    Q_OBJECT
public:
    explicit TekKvFenceProfileChart(QWidget *AOwner = nullptr);
    ~TekKvFenceProfileChart() override;

    // The chart above this one for top-plot series (not owned).
    TqmCustomChart *TopPlotChart() const { return FTopPlotChart; }
    void SetTopPlotChart(TqmCustomChart *AChart) { FTopPlotChart = AChart; }
    bool GreenAxis() const { return FGreenAxis; }
    // The plottable that draws a series; nullptr when none.
    TekProfileSeriesPlottable *PlottableOf(const TekChartSeries *ASeries) const;

    void Clear() override;

    // ---- axes (the core's view of them) ----
    void SetBottomRange(double AMin, double AMax) override;
    void SetLeftRange(double AMin, double AMax) override;
    void GetBottomRange(double &AMin, double &AMax) const override;
    void GetLeftRange(double &AMin, double &AMax) const override;
    QRect PlotRect() const override;
    std::unique_ptr<IekChartAxisMap> AxisMapFor(const TekChartSeries *ASeries) const override;

    // ---- mouse ----
    void MouseDown(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, int X, int Y) override;
    void MouseMove(Qt::KeyboardModifiers AShift, int X, int Y) override;
    void MouseUp(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, int X, int Y) override;
    void DblClick() override;

    // The other chart of the window: digitizing in one chart clears the
    // points digitized in the other.
    TekKvFenceProfileChart *OtherChart = nullptr;
    // Run after a click that changed digitized or measured points, and after
    // every mouse-up (the window updates its commands).
    std::function<void()> OnPointsChanged;
    // Run after every mouse move over the chart (the mouse position is stored).
    std::function<void()> OnMouseMoved;
    // Run for a Shift+left click (the window centres a movable profile there);
    // the click does nothing else.
    std::function<void()> OnShiftClick;
    // Run after the mouse wheel zoomed the main chart.
    std::function<void()> OnWheelZoomed;
    // The digitized point under a pixel (within 4 pixels); false when none.
    bool DigiPointAt(int X, int Y, TekKvProfileSeriesDigi *&ABuilder, int &AIndex) const;
    // A digitized point is being dragged.
    bool DraggingDigiPoint() const { return FDragBuilder != nullptr; }
    // While the grid editor edits, this chart is where its polygon was
    // digitized: the editor's preview follows.
    void UpdateGridPolygonChart();
    // The core's edit tool from the chart tool.
    void SyncEditTool();

    // ---- marks of other views, drawn over the finished chart ----
    // The 3D cursor of another view: a gray line through the chart at its
    // place along the profile (and a short one at its elevation when known);
    // none when it lies farther from the profile than the buffer.
    void CursorMoved(QObject *ASender, double AEasting, double ANorthing, double AElevation, bool AElevationKnown);
    // The working elevation of another view: a gray line across the chart.
    void ElevationMoved(QObject *ASender, double AElevation);
    // Takes both marks away.
    void ClearMarks();
    // The insert marker of the edited point set moved or changed its state:
    // a new state repaints the chart, a move by this chart redraws the marks.
    void XYZPreviewChanged(QObject *ASender, TekKvXYZPoints *AXYZPoints);
    // Where the insert marker is drawn (distance, elevation) and its look:
    // 0 gray, 1 snapped (blue), 2 locked (red); false when not drawn.
    bool InsertMark(double &ADistance, double &AElevation, int &AStyle) const;
    // The mouse rested (the below-mouse timer): the builder under it writes
    // its status and the insert marker follows, unless Ctrl was held.
    void MouseStopped();
    // Ctrl went down: what lies under the mouse is looked up again and the
    // insert marker snaps to it.
    void CtrlPressed();
    // The last mouse position lies inside the plot rectangle.
    bool MouseInPlot() const;
    // Where the cursor mark stands (profile distance, elevation); false when none.
    bool CursorMark(double &ADistance, double &AElevation) const;
    bool ElevationMark(double &AElevation) const;
    // The scale text ("Scale: " and the vertical scale) and where it is
    // drawn: at the right of the title row, above the plot, so that nothing
    // drawn in the plot (labels of wells, points) runs under it. An empty
    // rectangle when the profile does not show its scale.
    QString ScaleText() const;
    QRect ScaleTextRect() const;

protected:
    void SeriesAdded(TekChartSeries *ASeries) override;
    void SeriesRemoved(TekChartSeries *ASeries) override;
    void SeriesOrderChanged() override;
    void UpdateTitlesAndFonts() override;
    void InvalidateChart() override;
    void wheelEvent(QWheelEvent *AEvent) override;

private:
    // Adds the mouse position to the shared digitized or measured points
    // after a click of a digitizing tool; false when the click adds none.
    bool AddDigitizedPoint(Qt::MouseButton AButton, int X, int Y);
    void PaintBackdrop(QCPPainter *APainter);
    void PaintAfterSeries(QCPPainter *APainter);
    // The profile's own marks: its ends and nodes, the orthogonal profile's
    // place and band, the vertical scale and the crossing profiles and regions.
    void PaintProfileMarks(QPainter &APainter);
    void PaintMarks(QCPPainter *APainter);
    QObject *XYZSnapSender() override { return this; }
    void XYZSnapRefresh(bool AForce) override;
    void XYZSnapStop() override { FSnapRefreshTimer.stop(); }
    void PaintTopLabels(QPainter &APainter);
    QCPAxis *ValueAxisOf(const TekChartSeries *ASeries) const;
    TqmCustomChart *FTopPlotChart = nullptr;
    bool FGreenAxis = true;
    // A plottable on a top plot goes with that chart when it is freed first.
    std::unordered_map<const TekChartSeries *, QPointer<TekProfileSeriesPlottable>> FPlottables;
    QTimer FBelowTimer;
    QTimer FSnapRefreshTimer;
    bool FOldSnap = false, FOldLock = false;
    int FMouseX = 0, FMouseY = 0;
    Qt::KeyboardModifiers FMouseShift;
    TekKvProfileSeriesDigi *FDragBuilder = nullptr;
    int FDragIndex = -1;
    int FLastMouseUpX = INT_MIN / 2, FLastMouseUpY = INT_MIN / 2;
    bool FCursorShown = false, FCursorElevationKnown = false, FElevationShown = false;
    double FCursorDistance = 0, FCursorElevation = 0, FElevation = 0;
};
