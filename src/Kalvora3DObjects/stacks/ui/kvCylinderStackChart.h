#pragma once
// The chart of one stack: a column of coloured rectangles, one per layer,
// against elevation, with the layer labels of subclasses at its left.
#include "qmCustomChart.h"

#include <QPointF>
#include <QString>

#include <vector>

class QCPCurve;
class TekKvCylinderStack;

class TekKvCylinderStackChart : public TqmCustomChart
{
public:
    explicit TekKvCylinderStackChart(QWidget *AOwner = nullptr);
    ~TekKvCylinderStackChart() override;

    TekKvCylinderStack *KvCylinderStack() const { return FKvCylinderStack; }
    // Stores the stack (not owned) and plots it.
    void SetKvCylinderStack(TekKvCylinderStack *AValue);

    // Clears the chart and plots the stack.
    virtual void RefreshChart();
    // The label text of a layer; none in the base.
    virtual QString GetLayerLabel(int ALayerIndex) { return QString(); }

    // The layer polygons drawn (one per layer, in layer order).
    const std::vector<QCPCurve *> &LayerPolygons() const { return FPolygons; }
    // Where the layer labels go: the text and its left baseline point in
    // pixels; a label is left out when its text equals the previous one.
    struct TLabelPlacement
    {
        int LayerIndex;
        QString Text;
        QPointF Position;
    };
    std::vector<TLabelPlacement> LayerLabelPlacements();

private:
    void DrawLayerLabels(QPainter *ACanvas);

    TekKvCylinderStack *FKvCylinderStack = nullptr;
    std::vector<QCPCurve *> FPolygons;
};
