#pragma once
// The profile chart series on QCustomPlot: one plottable per series that
// draws the series batched through its axes, and the layerables that paint
// the builders' backdrops behind every series and the labels and symbols
// after them.
#include "kvProfileChartSeries.h"

#include "qmQCustomPlot.h"

#include <functional>

// Axis conversions of a key and a value axis.
class TekQCPAxisMap : public IekChartAxisMap
{
public:
    TekQCPAxisMap(const QCPAxis *AKeyAxis, const QCPAxis *AValueAxis) : FKey(AKeyAxis), FValue(AValueAxis) {}
    double XToPixel(double AValue) const override { return FKey->coordToPixel(AValue); }
    double YToPixel(double AValue) const override { return FValue->coordToPixel(AValue); }
    double PixelToX(double APixel) const override { return FKey->pixelToCoord(APixel); }
    double PixelToY(double APixel) const override { return FValue->pixelToCoord(APixel); }
    QRect PlotRect() const override { return FKey->axisRect()->rect(); }

private:
    const QCPAxis *FKey;
    const QCPAxis *FValue;
};

class TekProfileSeriesPlottable : public QCPAbstractPlottable
{
    Q_OBJECT
public:
    TekProfileSeriesPlottable(QCPAxis *AKeyAxis, QCPAxis *AValueAxis, TekChartSeries *ASeries);
    TekChartSeries *Series() const { return FSeries; }

    double selectTest(const QPointF &APos, bool AOnlySelectable, QVariant *ADetails = nullptr) const override;
    QCPRange getKeyRange(bool &AFoundRange, QCP::SignDomain AInSignDomain = QCP::sdBoth) const override;
    QCPRange getValueRange(bool &AFoundRange, QCP::SignDomain AInSignDomain = QCP::sdBoth,
                           const QCPRange &AInKeyRange = QCPRange()) const override;

protected:
    void draw(QCPPainter *APainter) override;
    void drawLegendIcon(QCPPainter *APainter, const QRectF &ARect) const override;

private:
    TekChartSeries *FSeries;
};

// Paints through a callback on its layer (clipped to the axis rectangle).
class TekProfilePaintLayerable : public QCPLayerable
{
    Q_OBJECT
public:
    using TPaint = std::function<void(QCPPainter *)>;
    TekProfilePaintLayerable(QCustomPlot *APlot, const QString &ALayer, TPaint APaint)
        : QCPLayerable(APlot, ALayer), FPaint(std::move(APaint))
    {
    }

protected:
    void applyDefaultAntialiasingHint(QCPPainter *) const override {}
    void draw(QCPPainter *APainter) override
    {
        if (FPaint)
            FPaint(APainter);
    }

private:
    TPaint FPaint;
};
