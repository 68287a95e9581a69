#pragma once
// One data series of a chart as model code fills it: cleared, then points
// appended with an optional label and colour. The chart widgets implement it
// for their plottables; model code and tests can fill a plain point list.
#include <QColor>
#include <QString>

#include <vector>

class TChartSeries
{
public:
    virtual ~TChartSeries() = default;
    // Removes every point.
    virtual void Clear() = 0;
    // Appends a point; an invalid colour is the series' default colour.
    virtual void AddXY(double AX, double AY, const QString &ALabel = QString(), const QColor &AColor = QColor()) = 0;
    virtual int Count() const = 0;
};

// A series that keeps its points in memory.
class TChartSeriesPoints : public TChartSeries
{
public:
    struct TPoint
    {
        double X = 0;
        double Y = 0;
        QString Label;
        QColor Color;
    };
    void Clear() override { FPoints.clear(); }
    void AddXY(double AX, double AY, const QString &ALabel = QString(), const QColor &AColor = QColor()) override
    {
        FPoints.push_back({AX, AY, ALabel, AColor});
    }
    int Count() const override { return int(FPoints.size()); }
    const std::vector<TPoint> &Points() const { return FPoints; }

private:
    std::vector<TPoint> FPoints;
};
