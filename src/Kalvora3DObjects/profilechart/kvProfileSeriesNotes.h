#pragma once
// Pictures standing in the profile chart: the notes drawn over the profile,
// placed by their data coordinates, and the well logs of a logs object, each
// at its distance along the profile with its depth range on the elevation
// axis. Each picture is one series: an invisible rectangle for hit tests and
// the picture stretched over it, white left transparent.
#include "kvProfileSeries.h"

#include <QImage>
#include <QRect>

class TekKvFenceProfileAnnotation;
class TekKvGraph;
class TekKvGraphs;
class TekKvLog;
class TekKvLogs;

// One profile note.
class TekChartSeriesAnnotation : public TekChartSeriesPolygons
{
public:
    using TekChartSeriesPolygons::TekChartSeriesPolygons;
    TekKvFenceProfileAnnotation *Annotation = nullptr;
    // Pixel rectangle of the whole picture, and that cut to the plotting rectangle.
    QRect RectFull, RectCrop;
    void UpdateRects(const IekChartAxisMap &AMap);
    // The hit rectangle over the picture.
    void UpdatePolygon(const IekChartAxisMap &AMap);

protected:
    void Draw(QPainter &APainter, const IekChartAxisMap &AMap) const override;
};

// One well log.
class TekChartSeriesLog : public TekChartSeriesPolygons
{
public:
    using TekChartSeriesPolygons::TekChartSeriesPolygons;
    TekKvLogs *KvLogs = nullptr;
    TekKvLog *KvLog = nullptr;
    double FencePos = 0;
    QImage Bitmap;
    QRect RectFull, RectCrop;
    // Pixels of the painted picture above and below the log's depth range.
    int MarginTop = 0, MarginBot = 0;
    void UpdateRects(const IekChartAxisMap &AMap);
    // Paints the log at the size of its rectangle (an empty picture when it
    // lies wholly outside the plotting rectangle).
    void UpdateAfterResize(const IekChartAxisMap &AMap, bool &AUpdated);
    void UpdatePolygon(const IekChartAxisMap &AMap);

protected:
    void Draw(QPainter &APainter, const IekChartAxisMap &AMap) const override;

private:
    QSize FPaintedSize;
};

// One graph: a picture standing above the graph's elevation.
class TekChartSeriesGraph : public TekChartSeriesPolygons
{
public:
    using TekChartSeriesPolygons::TekChartSeriesPolygons;
    TekKvGraphs *KvGraphs = nullptr;
    TekKvGraph *KvGraph = nullptr;
    double FencePos = 0;
    QImage Bitmap;
    QRect RectFull, RectCrop;
    void UpdateRects(const IekChartAxisMap &AMap);
    // Paints the graph at the size of its rectangle (an empty picture when it
    // lies wholly outside the plotting rectangle).
    void UpdateAfterResize(const IekChartAxisMap &AMap, bool &AUpdated);
    void UpdatePolygon(const IekChartAxisMap &AMap);

protected:
    void Draw(QPainter &APainter, const IekChartAxisMap &AMap) const override;

private:
    QSize FPaintedSize;
};

// The notes of the chart's profile (main chart only); no scene object.
class TekKvProfileSeriesAnnotations : public TekKvProfileSeries
{
public:
    void UpdateSeries() override;
    int SeriesOrderGroup(const TekChartSeries *, const TekKvObject *) const override { return 14; }
};

// The logs of a logs object within the buffer (main chart only).
class TekKvProfileSeriesLogs : public TekKvProfileSeries
{
public:
    TekKvLogs *KvLogs() const { return FKvLogs; }
    void SetKvObject(TekKvObject *AObject) override;
    void UpdateSeries() override;
    void UpdateAfterResize(bool &AUpdated) override;
    void ShowMouseStatus() override;
    int SeriesOrderGroup(const TekChartSeries *, const TekKvObject *) const override { return 13; }

private:
    TekKvLogs *FKvLogs = nullptr;
};

// The graphs of a graphs object within the buffer (main chart only).
class TekKvProfileSeriesGraphs : public TekKvProfileSeries
{
public:
    TekKvGraphs *KvGraphs() const { return FKvGraphs; }
    void SetKvObject(TekKvObject *AObject) override;
    void UpdateSeries() override;
    void UpdateAfterResize(bool &AUpdated) override;
    void ShowMouseStatus() override;
    int SeriesOrderGroup(const TekChartSeries *, const TekKvObject *) const override { return 13; }

private:
    TekKvGraphs *FKvGraphs = nullptr;
};

// Makes the chart's notes builder when it has none and rebuilds its series.
void UpdateAnnotationSeries(TekKvProfileChartCore &AChart);
// The chart's notes builder; nullptr before the first UpdateAnnotationSeries.
TekKvProfileSeriesAnnotations *AnnotationSeriesOf(const TekKvProfileChartCore &AChart);
