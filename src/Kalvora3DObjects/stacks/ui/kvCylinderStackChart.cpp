/*
 * Plots one cylinder stack as a column of filled rectangles against elevation and paints the layer
 * labels at its left. Setting a stack or refreshing rebuilds the curves from the stack's layer
 * infos. The labels are not plot items: the after-draw callback computes their pixel positions
 * from the current axes and paints them over the finished chart. The stack may be null, which
 * leaves the chart empty and draws no labels.
 */
#include "kvCylinderStackChart.h"

#include "kvColor.h"
#include "kvCylinderStacks.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

// Font for a Windows-style height: negative is the pixel height of the characters.
QFont LabelFont(const QFont &ABase, int AHeight)
{
    QFont f = ABase;
    // The sign is dropped and the result is kept at 1 or more, because QFont does not accept a
    // pixel size of 0: -11 gives 11 pixels and 0 gives 1.
    f.setPixelSize(std::max(1, std::abs(AHeight)));
    return f;
}

} // namespace

TekKvCylinderStackChart::TekKvCylinderStackChart(QWidget *AOwner) : TqmCustomChart(AOwner)
{
    SetColorSceme(TqmChartColorSceme::ccsWhite);
    BottomAxis()->grid()->setVisible(false);
    BottomAxis()->setTickLabels(false);
    SetOnAfterDraw([this](TqmCustomChart *, QPainter *ACanvas) { DrawLayerLabels(ACanvas); });
}

TekKvCylinderStackChart::~TekKvCylinderStackChart() = default;

void TekKvCylinderStackChart::SetKvCylinderStack(TekKvCylinderStack *AValue)
{
    FKvCylinderStack = AValue;
    RefreshChart();
}

void TekKvCylinderStackChart::RefreshChart()
{
    Clear();
    // The list holds bare pointers to the curves of the previous plot, so it is emptied together
    // with the chart.
    FPolygons.clear();
    if (!FKvCylinderStack)
        return;
    const double e = FKvCylinderStack->Elevation(), d = FKvCylinderStack->Depth();
    // Elevation 100 and depth 40 give an axis from 50 to 110, a margin of 10 at both ends.
    LeftAxis()->setRange(e - d - 10, e + 10);
    BottomAxis()->setRange(-20, 10);
    const TekKvCylinderLayerInfos *infos = FKvCylinderStack->CylinderLayerInfos();
    for (int i = 0; i < infos->Count(); ++i) {
        const TekKvCylinderLayerInfo *l = infos->Items(i);
        auto *curve = new QCPCurve(BottomAxis(), LeftAxis());
        curve->setName(FKvCylinderStack->IDStr());
        const QVector<double> xs{-5, 5, 5, -5, -5};
        // Top and Bottom count downwards from the stack's elevation: with e = 100, a layer from 5
        // to 12 spans 95 to 88. The fifth point repeats the first to close the outline.
        const QVector<double> ys{e - l->Top, e - l->Top, e - l->Bottom, e - l->Bottom, e - l->Top};
        curve->setData(xs, ys);
        const QColor c = kv::toQColor(l->Color);
        curve->setBrush(QBrush(c));
        curve->setPen(QPen(Qt::black));
        FPolygons.push_back(curve);
    }
    Repaint();
}

std::vector<TekKvCylinderStackChart::TLabelPlacement> TekKvCylinderStackChart::LayerLabelPlacements()
{
    std::vector<TLabelPlacement> r;
    if (!FKvCylinderStack)
        return r;
    const TekKvCylinderStacks *stacks = FKvCylinderStack->CylinderStacks();
    const int height = stacks ? stacks->ProLabelLayerHeight : -11;
    const int offset = stacks ? stacks->ProLabelLayerOffset : 2;
    const QFontMetrics fm(LabelFont(font(), height));
    const double e = FKvCylinderStack->Elevation();
    QString prev;
    const TekKvCylinderLayerInfos *infos = FKvCylinderStack->CylinderLayerInfos();
    for (int i = 0; i < infos->Count(); ++i) {
        const QString text = GetLayerLabel(i);
        // prev starts empty, so leading layers without a text get no label. Texts A, A, B give
        // labels for layers 0 and 2.
        if (text == prev)
            continue;
        prev = text;
        const double w = fm.horizontalAdvance(text);
        const double x = BottomAxis()->coordToPixel(-5);
        const double y = LeftAxis()->coordToPixel(e - infos->Items(i)->Top);
        // The text ends offset pixels left of the column, whose left edge is at -5 on the axis,
        // with its baseline 2 pixels above the layer's top. For x = 200, a width of 30 and an
        // offset of 2 it starts at 168.
        r.push_back({i, text, QPointF(x - w - offset, y - 2)});
    }
    return r;
}

void TekKvCylinderStackChart::DrawLayerLabels(QPainter *ACanvas)
{
    if (!FKvCylinderStack || !ACanvas)
        return;
    const TekKvCylinderStacks *stacks = FKvCylinderStack->CylinderStacks();
    ACanvas->save();
    ACanvas->setFont(LabelFont(font(), stacks ? stacks->ProLabelLayerHeight : -11));
    ACanvas->setBrush(Qt::NoBrush);
    ACanvas->setPen(Qt::black);
    for (const TLabelPlacement &p : LayerLabelPlacements())
        ACanvas->drawText(p.Position, p.Text);
    ACanvas->restore();
}
