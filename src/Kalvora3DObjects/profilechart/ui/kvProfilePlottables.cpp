/*
 * Lets QCustomPlot draw and hit-test a chart series it knows nothing about: each call wraps the
 * plottable's two axes in a short-lived map and hands it to the series, which does the work in
 * pixels.
 */
#include "kvProfilePlottables.h"

TekProfileSeriesPlottable::TekProfileSeriesPlottable(QCPAxis *AKeyAxis, QCPAxis *AValueAxis, TekChartSeries *ASeries)
    : QCPAbstractPlottable(AKeyAxis, AValueAxis), FSeries(ASeries)
{
    setName(ASeries->Title);
    // Pen and brush copy the colour once here, while the legend icon reads the series' Color at
    // each draw.
    setPen(QPen(kv::toQColor(ASeries->Color)));
    setBrush(QBrush(kv::toQColor(ASeries->Color)));
    setSelectable(QCP::stNone);
}

// Ignores the only-selectable flag, so hits are reported even though selection is stNone. ADetails
// receives a plain int index, not a QCPDataSelection.
double TekProfileSeriesPlottable::selectTest(const QPointF &APos, bool, QVariant *ADetails) const
{
    if (!FSeries->Active || !mKeyAxis || !mValueAxis)
        return -1;
    const TekQCPAxisMap map(mKeyAxis.data(), mValueAxis.data());
    const int index = FSeries->GetCursorValueIndex(map, int(APos.x()), int(APos.y()));
    if (index < 0)
        return -1;
    if (ADetails)
        *ADetails = index;
    // A hit has distance 0 whatever the exact offset; -1 means no hit.
    return 0;
}

namespace {
// Ranges are not used for scaling: the profile chart sets its axes itself.
QCPRange NoRange(bool &AFoundRange)
{
    // False makes QCustomPlot's rescaling skip this plottable, so the empty range is not applied.
    AFoundRange = false;
    return QCPRange();
}
} // namespace

QCPRange TekProfileSeriesPlottable::getKeyRange(bool &AFoundRange, QCP::SignDomain) const
{
    return NoRange(AFoundRange);
}

QCPRange TekProfileSeriesPlottable::getValueRange(bool &AFoundRange, QCP::SignDomain, const QCPRange &) const
{
    return NoRange(AFoundRange);
}

void TekProfileSeriesPlottable::draw(QCPPainter *APainter)
{
    // The axis pointers become null once an axis is deleted, and the map dereferences them
    // unchecked.
    if (!mKeyAxis || !mValueAxis)
        return;
    const TekQCPAxisMap map(mKeyAxis.data(), mValueAxis.data());
    FSeries->DrawValues(*APainter, map);
}

void TekProfileSeriesPlottable::drawLegendIcon(QCPPainter *APainter, const QRectF &ARect) const
{
    APainter->fillRect(ARect, kv::toQColor(FSeries->Color));
}
