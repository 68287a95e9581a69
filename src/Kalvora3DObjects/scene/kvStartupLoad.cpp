#include "kvStartupLoad.h"

#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvObjectInterfaces.h"
#include "kvSceneInterfaces.h"
#include "qmRegistry.h"

namespace {

TekStartupProfileCreator &profileCreator()
{
    static TekStartupProfileCreator creator;
    return creator;
}

const QString kDefaultBuffer = QStringLiteral("DefaultBuffer");

} // namespace

void SetStartupProfileCreator(TekStartupProfileCreator ACreator)
{
    profileCreator() = std::move(ACreator);
}

void StartupFileAfterLoad(const TekStartupDocument &ADocument)
{
    if (!ADocument.HasRoot)
        return;
    // The highest terrain value below the profiles; no terrain model can be
    // looked up while the program holds no surface objects.
    const double noTerrain = -1e100;
    double H = noTerrain;
    TqmRegistry *reg = ProgramRegistry();
    const QString key = TekKalvoraGlobal::GeneralSettingsKey();
    for (const TekStartupProfile &p : ADocument.Profiles) {
        double buffer = p.Buffer;
        if (buffer == 0)
            buffer = reg ? reg->GetValue(key, kDefaultBuffer, 200.0) : 200.0;
        if (p.Nodes.size() > 1) {
            if (reg)
                reg->SetValue(key, kDefaultBuffer, buffer);
            if (profileCreator())
                profileCreator()(p.Name, p.Nodes);
        }
    }

    TekKalvoraSettings *settings = ProjectSettings();
    if (!settings)
        return;
    const TqmExtent &scene = settings->SceneExtent();
    std::vector<TekKvObject *> cameras;
    TekKalvoraManager::GetKvObjects(cameras,
                                    [](TekKvObject *o) { return o->OwnObjectType() == TekKvObjectType::otCamera; });
    for (TekKvObject *camera : cameras) {
        camera->SetEasting(scene.MinX() + (scene.MaxX() - scene.MinX()) / 2);
        camera->SetNorthing(scene.MinY());
        auto *cam = dynamic_cast<IekKvCamera *>(camera);
        if (cam)
            cam->SetCompasAngle(0);
        camera->SetElevation(H > noTerrain ? H + 200 : 200);
        if (cam)
            cam->SetVerticalAngle(-20);
    }
}

void ApplyLoadedBlanking()
{
    std::vector<TekKvObject *> fences;
    TekKalvoraManager::GetKvObjects(fences, [](TekKvObject *o) { return dynamic_cast<IekKvFence *>(o) != nullptr; });
    for (TekKvObject *o : fences) {
        auto *fence = dynamic_cast<IekKvFence *>(o);
        fence->SetBlankingActive(fence->BlankingActiveLoad());
    }
}
