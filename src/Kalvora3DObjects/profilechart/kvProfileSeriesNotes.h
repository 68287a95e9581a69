#pragma once
// Pictures standing in the profile chart: the notes drawn over the profile,
// placed by their data coordinates; the well logs of a logs object, each at
// its distance along the profile with its depth range on the elevation axis;
// the graphs of a graphs object, each standing above its elevation. Each
// picture is one series: an invisible rectangle for hit tests and the picture
// stretched over it, white left transparent.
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

// The pictures of an object's items within the buffer (main chart only):
// one series of TItemSeries per item, placed by the item's position. The
// traits name the object and item types and how to reach them:
//   static bool Shown(const Object *), static int Count(const Object *),
//   static Item *At(const Object *, int), static void Bind(ItemSeries &, Object *, Item *),
//   static Item *ItemOf(const ItemSeries &).
template <typename TTraits> class TekKvProfileSeriesPictures : public TekKvProfileSeries
{
public:
    using Object = typename TTraits::Object;
    using Item = typename TTraits::Item;
    using ItemSeries = typename TTraits::ItemSeries;

    void SetKvObject(TekKvObject *AObject) override;
    void UpdateSeries() override;
    void UpdateAfterResize(bool &AUpdated) override;
    void ShowMouseStatus() override;
    int SeriesOrderGroup(const TekChartSeries *, const TekKvObject *) const override { return 13; }

protected:
    Object *FItems = nullptr;
};

struct TekProfileLogPictures
{
    using Object = TekKvLogs;
    using Item = TekKvLog;
    using ItemSeries = TekChartSeriesLog;
    static bool Shown(const TekKvLogs *ALogs);
    static int Count(const TekKvLogs *ALogs);
    static TekKvLog *At(const TekKvLogs *ALogs, int AIndex);
    static void Bind(TekChartSeriesLog &ASeries, TekKvLogs *ALogs, TekKvLog *ALog);
    static TekKvLog *ItemOf(const TekChartSeriesLog &ASeries) { return ASeries.KvLog; }
};

struct TekProfileGraphPictures
{
    using Object = TekKvGraphs;
    using Item = TekKvGraph;
    using ItemSeries = TekChartSeriesGraph;
    static bool Shown(const TekKvGraphs *AGraphs);
    static int Count(const TekKvGraphs *AGraphs);
    static TekKvGraph *At(const TekKvGraphs *AGraphs, int AIndex);
    static void Bind(TekChartSeriesGraph &ASeries, TekKvGraphs *AGraphs, TekKvGraph *AGraph);
    static TekKvGraph *ItemOf(const TekChartSeriesGraph &ASeries) { return ASeries.KvGraph; }
};

extern template class TekKvProfileSeriesPictures<TekProfileLogPictures>;
extern template class TekKvProfileSeriesPictures<TekProfileGraphPictures>;

// The logs of a logs object within the buffer, while the object shows them in
// profiles.
class TekKvProfileSeriesLogs : public TekKvProfileSeriesPictures<TekProfileLogPictures>
{
public:
    TekKvLogs *KvLogs() const { return FItems; }
};

// The graphs of a graphs object within the buffer, while the object shows
// them in profiles.
class TekKvProfileSeriesGraphs : public TekKvProfileSeriesPictures<TekProfileGraphPictures>
{
public:
    TekKvGraphs *KvGraphs() const { return FItems; }
};

// Makes the chart's notes builder when it has none and rebuilds its series.
void UpdateAnnotationSeries(TekKvProfileChartCore &AChart);
// The chart's notes builder; nullptr before the first UpdateAnnotationSeries.
TekKvProfileSeriesAnnotations *AnnotationSeriesOf(const TekKvProfileChartCore &AChart);
