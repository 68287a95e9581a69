#pragma once
// Wiggle traces: one black line per trace, scaled and clipped to the plot range.
#include "ekSPActor.h"

#include <QPointF>

class TekSPWiggle : public TekSPActor
{
public:
    QString GetKey() const override { return QStringLiteral("TekSPWiggle"); }
    void Paint(QImage &ACanvas) override;
    int GetSampleNo(int PixY) const override;

    // The points (time from the first sample shown, value) of the wiggle of
    // one trace for the samples AFirst .. AFirst + ACount - 1.
    std::vector<QPointF> WigglePoints(int ATrace, int AFirst, int ACount) const;
};
