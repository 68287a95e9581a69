#include "kvCameraServices.h"

#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvObject.h"

#include <QApplication>
#include <QCoreApplication>
#include <QWidget>

namespace {
QPointer<QObject> &MainFormRef()
{
    static QPointer<QObject> form;
    return form;
}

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

TekKvMessageEvent::TekKvMessageEvent(int AMsg, const QUuid &AObjectUid, qintptr ALParam)
    : QEvent(EventType()), FMsg(AMsg), FObjectUid(AObjectUid), FLParam(ALParam)
{
}

QEvent::Type TekKvMessageEvent::EventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void TekKvCameraServices::PostMessageToAllForms(int AMsg, const QUuid &AObjectUid, qintptr ALParam)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    for (QWidget *w : QApplication::topLevelWidgets())
        QCoreApplication::postEvent(w, new TekKvMessageEvent(AMsg, AObjectUid, ALParam));
}

void TekKvCameraServices::SetMainForm(QObject *AMainForm)
{
    MainFormRef() = AMainForm;
}

QObject *TekKvCameraServices::MainForm()
{
    return MainFormRef().data();
}

void TekKvCameraServices::PostMessageToMainForm(int AMsg, const QUuid &AObjectUid, qintptr ALParam)
{
    if (QObject *form = MainForm())
        QCoreApplication::postEvent(form, new TekKvMessageEvent(AMsg, AObjectUid, ALParam));
}

void TekKvCameraServices::SendMessageToMainForm(int AMsg, const QUuid &AObjectUid, qintptr ALParam)
{
    if (QObject *form = MainForm()) {
        TekKvMessageEvent event(AMsg, AObjectUid, ALParam);
        QCoreApplication::sendEvent(form, &event);
    }
}

void TekKvCameraServices::SetElevationMovedHandler(ElevationMovedHandler AHandler)
{
    ElevationHandler() = std::move(AHandler);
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
