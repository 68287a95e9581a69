/*
 * Empties a scene and fills it with standard starting content, and checks a scene for objects that
 * share a name. CreateBaseProject works in a fixed order: it registers classes, deletes the old
 * objects, writes extent and vertical scale to the project settings, then adds the two roots and
 * the requested contents. Cameras and lights take their places from those settings, so the
 * settings must come first. The name check stands apart: DuplicateObjectNames makes the message
 * lines and CheckObjectNames puts them to the user.
 */
#include "kvBaseProject.h"
#include "kvSubObjectPlanes.h"

#include "kvUserQuestion.h"
#include "kvClassRegistry.h"
#include "kvFilerEditor.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "qmUtils.h"
#include "kvKalvoraSettings.h"
#include "kvMessages.h"
#include "kvObjectInterfaces.h"
#include "kvColor.h"
#include "qmRegistry.h"
#include "qmTypes.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

void RegisterBaseKvObjectClasses()
{
    static bool done = false;
    if (done)
        return;
    // Set before the registrations, so a nested call returns at once instead of registering the
    // classes twice.
    done = true;
    RegisterKvObjectClass(QStringLiteral("TekKvObject"), [](TComponent *o) { return new TekKvObject(o); });
    RegisterKvObjectClass(QStringLiteral("TekKvRootObject"), [](TComponent *o) { return new TekKvRootObject(o); });
    RegisterKvObjectClass(QStringLiteral("TekKvRootMap"), [](TComponent *o) { return new TekKvRootMap(o); });
    RegisterSubObjectPlaneClasses();
    RegisterKvObjectClass(QStringLiteral("TekKvClusterGroup"), [](TComponent *o) { return new TekKvClusterGroup(o); });
}

TqmExtent NewProjectDefaultExtent()
{
    // The built-in square is 10000 wide and 10000 high. Each bound is looked up by itself with its
    // built-in number as the fallback, so a registry that holds some of the four values changes
    // just those.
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

void CreateDefaultLights(TekKvObject *AObjects)
{
    auto *lights = new TekKvObject(AObjects);
    lights->SetSilentDisplayName(QStringLiteral("Lights"));
    // The group joins the scene before the light class is looked up; if that lookup fails, the
    // exception leaves the group behind.
    AObjects->AddChild(lights);
    TekKalvoraSettings *settings = ProjectSettings();
    const TqmExtent scene = settings ? settings->SceneExtent() : TqmExtent();
    const double W = scene.MaxX() - scene.MinX();
    const double H = scene.MaxY() - scene.MinY();
    struct LightPlace
    {
        const char *Name;
        double Easting, Northing, Elevation;
    };
    // South and East stand high enough to light the scene from above: seen
    // from the scene's centre, South (one extent south of it) stands 30
    // degrees above the horizon, whatever the extent and the vertical scale;
    // a fixed height would leave a wide scene in near-horizontal light. West
    // stands as deep below the scene. Whole metres, as the editor shows them.
    const double scale = settings && settings->VerticalScale() > 0 ? settings->VerticalScale() : 1.0;
    // The factor is the tangent of 30 degrees. The height is divided by the vertical scale because
    // the scene stretches elevations by it. An extent of 10000 by 10000 at scale 5 gives 5773.5 /
    // 5, rounded to 1155. An extent without positive width or height gets 2000.
    const double height = W > 0 || H > 0 ? std::round(0.5773502691896258 * std::max(W, H) / scale) : 2000.0;
    // For the extent 567000 to 577000 by 6210000 to 6220000, South lands at 572000, 6205000, East
    // at 582000, 6225000 and West at 562000, 6225000.
    const LightPlace places[] = {{"South", scene.MinX() + W / 2, scene.MinY() - H / 2, height},
                                 {"East", scene.MaxX() + W / 2, scene.MaxY() + H / 2, height},
                                 {"West", scene.MinX() - W / 2, scene.MaxY() + H / 2, -height}};
    for (const LightPlace &p : places) {
        TekKvObject *light = CreateKvObjectByClassName(QStringLiteral("TekKvLightSource"), lights);
        if (!light)
            throw EClassNotRegistered(QStringLiteral("TekKvLightSource"));
        light->SetSilentDisplayName(QString::fromLatin1(p.Name));
        lights->AddChild(light);
        light->SetEasting(p.Easting);
        light->SetNorthing(p.Northing);
        light->SetElevation(p.Elevation);
    }
}

// Reads the default extent from the settings even when ADefaultExtent is false; the other overload
// then ignores it.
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
    // Everything in the scene goes before the settings are touched, so pointers to old scene
    // objects must not be used after this call.
    DeleteAllSceneObjects(AScene);
    TekKalvoraSettings *settings = ProjectSettings();
    if (ADefaultExtent && settings) {
        // A reference, so the four setters change the project's own extent and not a copy.
        TqmExtent &scene = settings->SceneExtent();
        scene.SetMinX(AExtent.MinX());
        scene.SetMaxX(AExtent.MaxX());
        scene.SetMinY(AExtent.MinY());
        scene.SetMaxY(AExtent.MaxY());
        // The lower left corner of the extent becomes the false origin. It is read back from the
        // extent, so this has to follow the setters.
        settings->SetFalseEasting(scene.MinX());
        settings->SetFalseNorthing(scene.MinY());
        settings->UpdateFlyExtent();
        // Must be set before CreateDefaultLights runs, which divides the light height by this
        // scale.
        settings->SetVerticalScale(5 * settings->UnitHandling().ZFactor());
    }
    TGLSceneRootObject *top = AScene->RootObjects();
    auto *maps = new TekKvRootMap(top);
    top->AddChild(maps);
    auto *objects = new TekKvRootObject(top);
    top->AddChild(objects);

    // Creates a child through the class registry. An unregistered class raises an exception and
    // leaves the scene partly built, with the old content already gone.
    auto addByClass = [](TekKvObject *parent, const QString &className, const QString &name) {
        TekKvObject *obj = CreateKvObjectByClassName(className, parent);
        if (!obj)
            throw EClassNotRegistered(className);
        obj->SetSilentDisplayName(name);
        parent->AddChild(obj);
        return obj;
    };
    // Taken after the settings were updated; with ADefaultExtent false it is the extent the
    // project had before.
    const TqmExtent scene = settings ? settings->SceneExtent() : TqmExtent();
    const double W = scene.MaxX() - scene.MinX();
    const double H = scene.MaxY() - scene.MinY();
    if (ASkyDome)
        addByClass(objects, QStringLiteral("TekKvEarthSkyDome"), QStringLiteral("Sky"));
    if (ACameras) {
        struct CameraPlace
        {
            int Number;
            double Easting;
        };
        // Camera colours by number counted from 0: yellow, red, blue, green, then purple.
        auto cameraColor = [](int n) -> TColor {
            switch (n) {
            case 0: return clYellow;
            case 1: return clRed;
            case 2: return clBlue;
            case 3: return clGreen;
            default: return clPurple;
            }
        };
        // With a west edge at 567000 and a width of 10000, Camera 1 stands at 569500 and Camera 2
        // at 570500. Numbers count from 0, so Camera 1 is yellow and Camera 2 red. Camera 2 is
        // created first.
        for (const CameraPlace &c :
             {CameraPlace{1, scene.MinX() + W / 4 + W / 10}, CameraPlace{0, scene.MinX() + W / 4}}) {
            TekKvObject *camera =
                addByClass(objects, QStringLiteral("TekKvCamera"), QStringLiteral("Camera %1").arg(c.Number + 1));
            camera->SetEasting(c.Easting);
            camera->SetNorthing(scene.MinY() + H / 5);
            camera->SetElevation(200);
            // An object without the camera interface keeps its position but gets no angles or
            // colour.
            if (auto *cam = dynamic_cast<IekKvCamera *>(camera)) {
                cam->SetCompasAngle(0);
                cam->SetVerticalAngle(-20);
                cam->SetCameraColor(cameraColor(c.Number));
            }
        }
    }
    if (AActivateCamera) {
        // The main form activates the first camera in scene order.
        PostMessageToMainForm(KV_WM_USER + 10, 0, 0);
    }
    // Pending events are handled in the middle of the build: their handlers see the roots and
    // cameras, but not yet the lights and groups. Skipped when no application object exists.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
    if (ALight)
        CreateDefaultLights(objects);
    if (AGroups) {
        for (const char *name :
             {"Data", "Layers", "Points", "3D Grids", "2D Grids", "Surfaces", "Regions", "Profiles"}) {
            auto *group = new TekKvObject(objects);
            group->SetSilentDisplayName(QString::fromLatin1(name));
            objects->AddChild(group);
        }
    }
    // Both roots open in the rebuilt tree.
    maps->SetTreeNodeExpanded(true);
    objects->SetTreeNodeExpanded(true);
    // Comes last, so the tree is built from the finished content and the expanded flags set above.
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvoraManager *manager = g->KalvoraManager())
            manager->RefreshTree();
}

QStringList DuplicateObjectNames()
{
    std::vector<TekKvObject *> all;
    TekKalvoraManager::GetKvObjects(all);
    QStringList classes;
    // Keeps the classes in the order in which they first appear in the scene, which fixes the
    // order of the lines.
    for (TekKvObject *o : all)
        if (!classes.contains(o->ClassName()))
            classes << o->ClassName();
    QStringList lines;
    for (const QString &className : classes) {
        std::vector<TekKvObject *> same;
        for (TekKvObject *o : all)
            if (o->ClassName().compare(className, Qt::CaseInsensitive) == 0)
                same.push_back(o);
        // The message text adds an "s" of its own, so one at the end of the type name is dropped
        // first: "Points" becomes "Point" and is shown as "Points".
        QString type = GetKvObjectTypeName(className);
        if (type.endsWith(QLatin1Char('s')))
            type.chop(1);
        // Compares all pairs in both directions, so the time grows with the square of the objects
        // in a class. Two objects named "Well" give one line, because the text repeats; "Well" and
        // "well" give two, one for each spelling.
        for (TekKvObject *a : same)
            for (TekKvObject *b : same) {
                if (a == b || a->DisplayName().compare(b->DisplayName(), Qt::CaseInsensitive) != 0)
                    continue;
                // Both values go into one arg call, so a display name that contains "%1" is left
                // as it is.
                const QString line = QStringLiteral("Multiple '%1s' are named '%2'").arg(type, a->DisplayName());
                if (!lines.contains(line))
                    lines << line;
            }
    }
    return lines;
}

bool CheckObjectNames()
{
    const QStringList lines = DuplicateObjectNames();
    if (lines.isEmpty())
        return true;
    QString text = QStringLiteral("Multiple objects of the same type have identical names\r"
                                  "It is recommended that objects of identical type have unique names.\r\r");
    for (const QString &line : lines)
        text += line + QLatin1Char('\r');
    text += QStringLiteral("\rProceed anyway?");
    // Any answer other than Yes counts as a refusal.
    return AskUser(text, TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}) == TModalResult::mrYes;
}
