#pragma once
// The chart series of the profile charts, kept as plain data so that builders
// and tests fill and read them without a widget: polygons with a colour and an
// identifier each, lines whose "none" coloured values leave a gap, and bars
// drawn from an origin. Each series draws itself batched with a QPainter
// through an axis map and answers which value lies under a pixel; the chart
// widget wraps every series in a plottable that calls these.
#include "kvColor.h"

#include <QPainter>
#include <QRect>
#include <QString>

#include <cstdint>
#include <vector>

class TekKvProfileSeries;

// The colour that stands for the series' own colour in per-value colours.
constexpr TColor clSeriesColor = 0x20000000;

// Value and pixel conversions of the axes a series is drawn on.
class IekChartAxisMap
{
public:
    virtual ~IekChartAxisMap() = default;
    virtual double XToPixel(double AValue) const = 0;
    virtual double YToPixel(double AValue) const = 0;
    virtual double PixelToX(double APixel) const = 0;
    virtual double PixelToY(double APixel) const = 0;
    // The plotting rectangle in pixels.
    virtual QRect PlotRect() const = 0;
};

// Linear axes over a pixel rectangle (Y grows upwards).
class TekLinearAxisMap : public IekChartAxisMap
{
public:
    TekLinearAxisMap(const QRect &ARect, double AMinX, double AMaxX, double AMinY, double AMaxY);
    double XToPixel(double AValue) const override;
    double YToPixel(double AValue) const override;
    double PixelToX(double APixel) const override;
    double PixelToY(double APixel) const override;
    QRect PlotRect() const override { return FRect; }

private:
    QRect FRect;
    double FMinX, FMaxX, FMinY, FMaxY;
};

enum class TekChartSeriesKind { Polygons, Line, Bars };
// Where the chart places a series: the profile chart's axes, or the left or
// right axis of the top plot above it.
enum class TekChartSeriesPlace { Profile, TopPlotLeft, TopPlotRight };

class TekChartSeries
{
public:
    explicit TekChartSeries(TekKvProfileSeries *ATag) : FTag(ATag) {}
    virtual ~TekChartSeries() = default;
    TekChartSeries(const TekChartSeries &) = delete;
    TekChartSeries &operator=(const TekChartSeries &) = delete;

    // The builder that made the series.
    TekKvProfileSeries *Tag() const { return FTag; }
    virtual TekChartSeriesKind Kind() const = 0;
    virtual void Clear() = 0;
    virtual int Count() const = 0;
    // Index of the value under the pixel; -1 when none.
    virtual int GetCursorValueIndex(const IekChartAxisMap &AMap, int X, int Y) const = 0;
    // The lowest and highest vertical value the series draws; false when it
    // draws none.
    virtual bool ValueRangeY(double &ALow, double &AHigh) const = 0;
    // Draws the values (the series' transparency applied).
    void DrawValues(QPainter &APainter, const IekChartAxisMap &AMap) const;
    // Painted after every series of the chart: labels and symbols.
    virtual void AfterDrawValues(QPainter &, const IekChartAxisMap &) const {}

    QString Title;
    TColor Color = clGray;
    bool Active = true;
    // Percent: 0 opaque, 100 invisible.
    int Transparency = 0;
    TekChartSeriesPlace Place = TekChartSeriesPlace::Profile;

protected:
    virtual void Draw(QPainter &APainter, const IekChartAxisMap &AMap) const = 0;
    QColor ValueColor(TColor AColor) const;

private:
    TekKvProfileSeries *FTag;
};

// Filled polygons in axis values, each with its colour and identifier. A
// polygon may be for hit tests only (not drawn).
class TekChartSeriesPolygons : public TekChartSeries
{
public:
    using TekChartSeries::TekChartSeries;
    TekChartSeriesKind Kind() const override { return TekChartSeriesKind::Polygons; }
    void Clear() override;
    int Count() const override { return int(FColor.size()); }
    void Reserve(int APolygons, int AVertices);
    // Appends a polygon of AN vertices; returns its index.
    int AddPolygon(const double *AX, const double *AY, int AN, TColor AColor, const QString &AID = QString(),
                   bool AHitOnly = false);
    int AddRect(double AX1, double AY1, double AX2, double AY2, TColor AColor, const QString &AID = QString(),
                bool AHitOnly = false);
    TColor PolygonColor(int AIndex) const { return FColor.at(std::size_t(AIndex)); }
    void SetPolygonColor(int AIndex, TColor AColor) { FColor.at(std::size_t(AIndex)) = AColor; }
    QString PolygonID(int AIndex) const;
    int VertexCount(int AIndex) const;
    double VertexX(int AIndex, int AVertex) const;
    double VertexY(int AIndex, int AVertex) const;
    int GetCursorValueIndex(const IekChartAxisMap &AMap, int X, int Y) const override;
    bool ValueRangeY(double &ALow, double &AHigh) const override;
    // Outline pen of every polygon; none by default.
    TColor OutlineColor = clNone;
    int OutlineWidth = 1;

protected:
    void Draw(QPainter &APainter, const IekChartAxisMap &AMap) const override;

private:
    bool Contains(int AIndex, double AX, double AY) const;
    std::vector<double> FX, FY;
    std::vector<std::uint32_t> FStart{0};
    std::vector<TColor> FColor;
    std::vector<std::uint8_t> FFlags; // 1 rectangle, 2 hit test only
    std::vector<QString> FID;         // empty unless some polygon has one
};

// A line (or points) with a colour per value; the colour "none" is a gap: no
// line runs into or out of such a value.
class TekChartSeriesLine : public TekChartSeries
{
public:
    using TekChartSeries::TekChartSeries;
    TekChartSeriesKind Kind() const override { return TekChartSeriesKind::Line; }
    void Clear() override;
    int Count() const override { return int(FX.size()); }
    int AddXY(double AX, double AY, TColor AColor = clSeriesColor);
    double XValue(int AIndex) const { return FX.at(std::size_t(AIndex)); }
    double YValue(int AIndex) const { return FY.at(std::size_t(AIndex)); }
    TColor ValueColorAt(int AIndex) const { return FColor.at(std::size_t(AIndex)); }
    void SetValueColor(int AIndex, TColor AColor) { FColor.at(std::size_t(AIndex)) = AColor; }
    void SetXY(int AIndex, double AX, double AY)
    {
        FX.at(std::size_t(AIndex)) = AX;
        FY.at(std::size_t(AIndex)) = AY;
    }
    bool IsGap(int AIndex) const { return FColor.at(std::size_t(AIndex)) == clNone; }
    int GetCursorValueIndex(const IekChartAxisMap &AMap, int X, int Y) const override;
    bool ValueRangeY(double &ALow, double &AHigh) const override;

    int PenWidth = 1;
    Qt::PenStyle PenStyle = Qt::SolidLine;
    bool LineVisible = true;
    // Points drawn as squares of this size in pixels; 0 none.
    int PointSize = 0;

protected:
    void Draw(QPainter &APainter, const IekChartAxisMap &AMap) const override;

private:
    std::vector<double> FX, FY;
    std::vector<TColor> FColor;
};

// Bars at their X from the series' origin to their value, drawn one over the
// other in the order added (never side by side).
class TekChartSeriesBars : public TekChartSeries
{
public:
    using TekChartSeries::TekChartSeries;
    TekChartSeriesKind Kind() const override { return TekChartSeriesKind::Bars; }
    void Clear() override;
    int Count() const override { return int(FX.size()); }
    int AddBar(double AX, double AY, TColor AColor = clSeriesColor);
    double XValue(int AIndex) const { return FX.at(std::size_t(AIndex)); }
    double YValue(int AIndex) const { return FY.at(std::size_t(AIndex)); }
    TColor BarColor(int AIndex) const { return FColor.at(std::size_t(AIndex)); }
    // The pixel rectangle of a bar.
    QRectF BarRect(const IekChartAxisMap &AMap, int AIndex) const;
    int GetCursorValueIndex(const IekChartAxisMap &AMap, int X, int Y) const override;
    // The bars from the origin to their values.
    bool ValueRangeY(double &ALow, double &AHigh) const override;

    double YOrigin = 0;
    int BarWidth = 6;
    // Sideways shift in percent of the bar width.
    int OffsetPercent = 0;
    bool PenVisible = false;

protected:
    void Draw(QPainter &APainter, const IekChartAxisMap &AMap) const override;

private:
    std::vector<double> FX, FY;
    std::vector<TColor> FColor;
};
