/*
 * Colours pixels by the nearest sample of the nearest trace, through a scale the object owns.
 * SetData copies the per-trace depths, by which Paint shifts each column down.
 */
#pragma once
// Variable density: every sample a colour of a colour scale.
#include "ekSPActor.h"

#include "qmColorScale.h"

class TekSPColor : public TekSPActor
{
public:
    TekSPColor();
    QString GetKey() const override { return QStringLiteral("TekSPColor"); }
    void Paint(QImage &ACanvas) override;
    void SetData(std::shared_ptr<std::vector<double>> pData, const std::vector<double> &pDepths, double pMaxPixelDepths,
                 int pN1, double pF1, double pD1, int pN2, double pF2, double pD2) override;
    int GetSampleNo(int PixY) const override;

    // Changes made through this reference do not mark the image as outdated; SetColorScale does.
    TqmColorScale &ColorScale() { return FColorScale; }
    // Copies the given scale.
    void SetColorScale(const TqmColorScale *AScale);
    const std::vector<double> &Depths() const { return FDepths; }
    double MaxPixelDepth() const { return FMaxPixelDepth; }

private:
    TqmColorScale FColorScale;
    std::vector<double> FDepths;
    double FMaxPixelDepth = 0;
};
