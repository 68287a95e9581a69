#pragma once
// The level-of-detail and occlusion settings of the terrain renderer that a
// surface or a surface time series uses, as the "Surface Performance" dialog
// edits them.
#include "kvSurfaceTerrain.h"

class TekKvObject;

class IekKvSurfaceAdvPerfEditor
{
public:
    virtual ~IekKvSurfaceAdvPerfEditor() = default;
    virtual double GetMaxCameraDistance() const = 0;
    virtual void SetMaxCameraDistance(double AValue) = 0;
    virtual TekTerrainQualityStyle GetQualityStyle() const = 0;
    virtual void SetQualityStyle(TekTerrainQualityStyle AValue) = 0;
    virtual int GetMaxCLODTriangles() const = 0;
    virtual void SetMaxCLODTriangles(int AValue) = 0;
    virtual int GetCLODPrecision() const = 0;
    virtual void SetCLODPrecision(int AValue) = 0;
    virtual int GetOcclusionFrameSkip() const = 0;
    virtual void SetOcclusionFrameSkip(int AValue) = 0;
    virtual TekTerrainOcclusionTesselate GetOcclusionTesselate() const = 0;
    virtual void SetOcclusionTesselate(TekTerrainOcclusionTesselate AValue) = 0;
};

// The settings of an object (its camera distance) and of its renderer (the
// rest), for a surface or a surface time series; a change is drawn at once.
class TekKvSurfaceAdvPerf : public IekKvSurfaceAdvPerfEditor
{
public:
    TekKvSurfaceAdvPerf(TekKvObject &AObject, TekTerrainLodSettings &ASettings) : FObject(AObject), FSettings(ASettings)
    {
    }
    double GetMaxCameraDistance() const override;
    void SetMaxCameraDistance(double AValue) override;
    TekTerrainQualityStyle GetQualityStyle() const override { return FSettings.QualityStyle; }
    void SetQualityStyle(TekTerrainQualityStyle AValue) override;
    int GetMaxCLODTriangles() const override { return FSettings.MaxCLODTriangles; }
    void SetMaxCLODTriangles(int AValue) override;
    int GetCLODPrecision() const override { return FSettings.CLODPrecision; }
    void SetCLODPrecision(int AValue) override;
    int GetOcclusionFrameSkip() const override { return FSettings.OcclusionFrameSkip; }
    void SetOcclusionFrameSkip(int AValue) override;
    TekTerrainOcclusionTesselate GetOcclusionTesselate() const override { return FSettings.OcclusionTesselate; }
    void SetOcclusionTesselate(TekTerrainOcclusionTesselate AValue) override;

private:
    void Changed();
    TekKvObject &FObject;
    TekTerrainLodSettings &FSettings;
};
