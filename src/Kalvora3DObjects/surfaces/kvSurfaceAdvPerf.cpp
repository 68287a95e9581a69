/*
 * Passes each edit of the performance settings straight through to the referenced object or
 * renderer settings, then reports the object as changed. Nothing is copied, so both references
 * must outlive the editor. Values are neither range-checked nor compared, so setting an equal
 * value notifies again.
 */
#include "kvSurfaceAdvPerf.h"

#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvObject.h"

double TekKvSurfaceAdvPerf::GetMaxCameraDistance() const
{
    return FObject.MaxCameraDistance();
}

void TekKvSurfaceAdvPerf::SetMaxCameraDistance(double AValue)
{
    FObject.SetMaxCameraDistance(AValue);
    Changed();
}

void TekKvSurfaceAdvPerf::SetQualityStyle(TekTerrainQualityStyle AValue)
{
    FSettings.QualityStyle = AValue;
    Changed();
}

void TekKvSurfaceAdvPerf::SetMaxCLODTriangles(int AValue)
{
    FSettings.MaxCLODTriangles = AValue;
    Changed();
}

void TekKvSurfaceAdvPerf::SetCLODPrecision(int AValue)
{
    FSettings.CLODPrecision = AValue;
    Changed();
}

void TekKvSurfaceAdvPerf::SetOcclusionFrameSkip(int AValue)
{
    FSettings.OcclusionFrameSkip = AValue;
    Changed();
}

void TekKvSurfaceAdvPerf::SetOcclusionTesselate(TekTerrainOcclusionTesselate AValue)
{
    FSettings.OcclusionTesselate = AValue;
    Changed();
}

void TekKvSurfaceAdvPerf::Changed()
{
    // Without a global or a manager the new value stays stored and only the notification is
    // skipped.
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvoraManager *m = g->KalvoraManager())
            m->ObjectChanged(&FObject);
}
