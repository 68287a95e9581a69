#pragma once
// A vertical cylinder in the profile: one bar at its place along the profile
// from MaxZ down to MinZ, as wide as its radius in pixels, in its profile
// colour.
#include "kvProfileSeries.h"

class TekKvCylinderZ;

class TekKvProfileSeriesCylinderZ : public TekKvProfileSeries
{
public:
    TekKvCylinderZ *KvCylinderZ() const { return FKvCylinderZ; }
    void SetKvObject(TekKvObject *AObject) override;
    void UpdateSeries() override;

private:
    TekKvCylinderZ *FKvCylinderZ = nullptr;
};
