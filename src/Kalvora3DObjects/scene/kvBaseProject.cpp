#include "kvBaseProject.h"

#include "kvClassRegistry.h"
#include "kvFilerEditor.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraSettings.h"
#include "qmRegistry.h"
#include "qmTypes.h"

#include <QCoreApplication>

void RegisterBaseKvObjectClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterKvObjectClass(QStringLiteral("TekKvObject"), [](TComponent *o) { return new TekKvObject(o); });
    RegisterKvObjectClass(QStringLiteral("TekKvRootObject"), [](TComponent *o) { return new TekKvRootObject(o); });
    RegisterKvObjectClass(QStringLiteral("TekKvRootMap"), [](TComponent *o) { return new TekKvRootMap(o); });
    RegisterKvObjectClass(QStringLiteral("TekKvClusterGroup"), [](TComponent *o) { return new TekKvClusterGroup(o); });
}

TqmExtent NewProjectDefaultExtent()
{
    double minX = 567000, maxX = 577000, minY = 6210000, maxY = 6220000;
    if (TqmRegistry *reg = ProgramRegistry()) {
        const QString key = TekKalvoraGlobal::GeneralSettingsKey() + QStringLiteral("\\NewProj\\");
        minX = reg->GetValue(key, QStringLiteral("ExtentMinX"), minX);
        maxX = reg->GetValue(key, QStringLiteral("ExtentMaxX"), maxX);
        minY = reg->GetValue(key, QStringLiteral("ExtentMinY"), minY);
        maxY = reg->GetValue(key, QStringLiteral("ExtentMaxY"), maxY);
    }
    return TqmExtent(minX, maxX, minY, maxY);
}

void CreateBaseProject(TekKalvora *AScene, bool ADefaultExtent, bool ASkyDome, bool ACameras, bool AActivateCamera,
                       bool ALight, bool AGroups)
{
    CreateBaseProject(AScene, ADefaultExtent, ASkyDome, ACameras, AActivateCamera, ALight, AGroups,
                      NewProjectDefaultExtent());
}

void CreateBaseProject(TekKalvora *AScene, bool ADefaultExtent, bool ASkyDome, bool ACameras, bool AActivateCamera,
                       bool ALight, bool AGroups, const TqmExtent &AExtent)
{
    RegisterBaseKvObjectClasses();
    DeleteAllSceneObjects(AScene);
    TekKalvoraSettings *settings = ProjectSettings();
    if (ADefaultExtent && settings) {
        TqmExtent &scene = settings->SceneExtent();
        scene.SetMinX(AExtent.MinX());
        scene.SetMaxX(AExtent.MaxX());
        scene.SetMinY(AExtent.MinY());
        scene.SetMaxY(AExtent.MaxY());
        settings->SetFalseEasting(scene.MinX());
        settings->SetFalseNorthing(scene.MinY());
        settings->UpdateFlyExtent();
        settings->SetVerticalScale(5 * settings->UnitHandling().ZFactor());
    }
    TGLSceneRootObject *top = AScene->RootObjects();
    auto *maps = new TekKvRootMap(top);
    top->AddChild(maps);
    auto *objects = new TekKvRootObject(top);
    top->AddChild(objects);

    auto addByClass = [objects](const QString &className, const QString &name) {
        TekKvObject *obj = CreateKvObjectByClassName(className, objects);
        if (!obj)
            throw EClassNotRegistered(className);
        obj->SetSilentDisplayName(name);
        objects->AddChild(obj);
        return obj;
    };
    if (ASkyDome)
        addByClass(QStringLiteral("TekKvEarthSkyDome"), QStringLiteral("Sky"));
    if (ACameras) {
        // Position and colour belong to the camera class; it is not part of this program yet.
        addByClass(QStringLiteral("TekKvCamera"), QStringLiteral("Camera 2"));
        addByClass(QStringLiteral("TekKvCamera"), QStringLiteral("Camera 1"));
    }
    Q_UNUSED(AActivateCamera); // the main form activates the first camera when it has one
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
    if (ALight) {
        auto *lights = new TekKvObject(objects);
        lights->SetSilentDisplayName(QStringLiteral("Lights"));
        objects->AddChild(lights);
        for (const char *name : {"South", "East", "West"}) {
            TekKvObject *light = CreateKvObjectByClassName(QStringLiteral("TekKvLightSource"), lights);
            if (!light)
                throw EClassNotRegistered(QStringLiteral("TekKvLightSource"));
            light->SetSilentDisplayName(QString::fromLatin1(name));
            lights->AddChild(light);
        }
    }
    if (AGroups) {
        for (const char *name : {"Data", "Layers", "Points", "3D Grids", "2D Grids", "Surfaces", "Regions", "Profiles"}) {
            auto *group = new TekKvObject(objects);
            group->SetSilentDisplayName(QString::fromLatin1(name));
            objects->AddChild(group);
        }
    }
}
