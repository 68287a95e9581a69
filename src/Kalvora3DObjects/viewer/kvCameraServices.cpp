#include "kvCameraServices.h"
#include "kvLog.h"

#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvObject.h"

namespace {
TekKvCameraServices::ElevationMovedHandler &ElevationHandler()
{
    static TekKvCameraServices::ElevationMovedHandler handler;
    return handler;
}

TekKvCameraServices::SurfaceServices &SurfaceServicesRef()
{
    static TekKvCameraServices::SurfaceServices services;
    return services;
}
} // namespace

void TekKvCameraServices::SetElevationMovedHandler(ElevationMovedHandler AHandler)
{
    ElevationHandler() = std::move(AHandler);
}

const TekKvCameraServices::ElevationMovedHandler &TekKvCameraServices::CurrentElevationMovedHandler()
{
    return ElevationHandler();
}

void TekKvCameraServices::ElevationMoved(double AElevation)
{
    if (ElevationHandler())
        ElevationHandler()(AElevation);
}

void TekKvCameraServices::SetSurfaceServices(SurfaceServices AServices)
{
    SurfaceServicesRef() = std::move(AServices);
}

const TekKvCameraServices::SurfaceServices &TekKvCameraServices::Surfaces()
{
    return SurfaceServicesRef();
}

bool TekKvCameraServices::IsSurface(TekKvObject *AObject)
{
    return AObject && AObject->OwnObjectType() == TekKvObjectType::otSurface;
}

bool TekKvCameraServices::SurfaceElevationAt(TekKvObject *ASurface, double AEasting, double ANorthing,
                                             double &AElevation)
{
    if (!IsSurface(ASurface) || !Surfaces().ElevationAt)
        return false;
    try {
        return Surfaces().ElevationAt(ASurface, AEasting, ANorthing, AElevation);
    } catch (...) {
        LogCaught(QStringLiteral("TekKvCameraServices"), QStringLiteral("SurfaceElevationAt"));
        return false;
    }
}

double TekKvCameraServices::HeightAboveTerrainModel(double AEasting, double ANorthing, double AElevation)
{
    const QString name = ProjectSettings()->TerrainModelName();
    if (name.isEmpty())
        return 0;
    TekKvObject *surface = TekKalvoraManager::GetKvObject(name, [](TekKvObject *o) { return IsSurface(o); });
    double z = 0;
    if (!SurfaceElevationAt(surface, AEasting, ANorthing, z))
        return 0;
    return AElevation - z;
}
