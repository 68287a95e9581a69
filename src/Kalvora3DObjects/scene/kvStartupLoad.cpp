/*
 * Applies a start-up document to the scene in separate steps: the extent move, then profiles, maps
 * and cameras, and the fences' blanking. The profile loop gives each node its terrain elevation
 * and hands the points to an installed creator. The highest terrain value it meets is carried on
 * to set the camera height. Without a document root the extent and after-load steps do nothing;
 * blanking does not depend on the document.
 */
#include "kvStartupLoad.h"

#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvObjectInterfaces.h"
#include "kvSceneInterfaces.h"
#include "kvSceneUi.h"
#include "qmGrid.h"
#include "qmRegistry.h"

namespace {

TekStartupProfileCreator &profileCreator()
{
    // A function-local static is constructed on first use, so a creator can be installed even
    // during another unit's static initialisation.
    static TekStartupProfileCreator creator;
    return creator;
}

const QString kDefaultBuffer = QStringLiteral("DefaultBuffer");

} // namespace

void SetStartupProfileCreator(TekStartupProfileCreator ACreator)
{
    profileCreator() = std::move(ACreator);
}

void StartupFileExtent(const TekStartupDocument &ADocument)
{
    if (ADocument.HasRoot && SceneUi())
        SceneUi()->RunStartupExtentMove(ADocument.Extent);
}

void StartupFileAfterLoad(const TekStartupDocument &ADocument)
{
    if (!ADocument.HasRoot)
        return;
    // The highest value of the terrain surface, looked up while the profiles
    // are read.
    const double noTerrain = -1e100;
    // Keeps this value when no profile finds a terrain grid with a usable maximum; the cameras
    // then get a fixed elevation.
    double H = noTerrain;
    TqmRegistry *reg = ProgramRegistry();
    const QString key = TekKalvoraGlobal::GeneralSettingsKey();
    TekKalvoraSettings *settings = ProjectSettings();
    std::vector<std::array<double, 3>> points;
    for (const TekStartupProfile &p : ADocument.Profiles) {
        double buffer = p.Buffer;
        // Zero means no buffer of its own: the registry value is used, or 200 without one. The
        // buffer used is written back below, so a profile with 50 followed by one with 0 gives
        // both 50.
        if (buffer == 0)
            buffer = reg ? reg->GetValue(key, kDefaultBuffer, 200.0) : 200.0;
        points.clear();
        for (const auto &[x, y] : p.Nodes)
            points.push_back({x, y, 0});
        TekKvObject *terrain = nullptr;
        if (settings && !settings->TerrainModelName().isEmpty())
            terrain = TekKalvoraManager::GetKvObject(settings->TerrainModelName(), [](TekKvObject *o) {
                return o->OwnObjectType() == TekKvObjectType::otSurface;
            });
        if (terrain) {
            auto *grid = dynamic_cast<IekKvElevationGrid *>(terrain);
            if (TGrid *g = grid ? grid->ElevationGrid() : nullptr) {
                const double max = g->MaxValue();
                if (max > H && !g->IsBlankValue(max))
                    H = max;
            }
            // A node off the grid or on a blank one keeps the elevation 0 it was given above.
            if (auto *surface = dynamic_cast<IekKvElevationSurface *>(terrain))
                for (auto &point : points) {
                    double z = 0;
                    if (surface->ElevationAt(point[0], point[1], z))
                        point[2] = z;
                }
        }
        // A profile needs at least two nodes; shorter ones are skipped and leave the stored
        // default buffer alone. The buffer is not an argument of the creator, so it is stored
        // before the call.
        if (points.size() > 1) {
            if (reg)
                reg->SetValue(key, kDefaultBuffer, buffer);
            if (profileCreator())
                profileCreator()(p.Name, points);
        }
    }

    // Every visible map shows the scene extent with fresh data.
    TekKalvoraGlobal *global = KalvoraGlobal();
    if (TekKvRootMap *maps = TekKalvoraManager::Scene() ? TekKalvoraManager::Scene()->KvRootMap() : nullptr) {
        // The destructor clears the flag even when a map's refresh throws. Copying is deleted
        // because a copy's destructor would clear it too early.
        struct Refreshing
        {
            TekKalvoraGlobal *Global;
            explicit Refreshing(TekKalvoraGlobal *AGlobal) : Global(AGlobal)
            {
                if (Global)
                    Global->SetRefreshingAllData(true);
            }
            ~Refreshing()
            {
                if (Global)
                    Global->SetRefreshingAllData(false);
            }
            Refreshing(const Refreshing &) = delete;
            Refreshing &operator=(const Refreshing &) = delete;
        } refreshing{global};
        for (int i = 0; i < maps->Count(); ++i) {
            auto *o = dynamic_cast<TekKvObject *>(maps->Children(i));
            auto *map = dynamic_cast<IekKvMap *>(o);
            // A child that is no TekKvObject leaves both pointers null, so map must be tested
            // before o is used.
            if (!map || !o->Visible())
                continue;
            map->ZoomToSceneExtent();
            o->RefreshData();
        }
    }

    // Only the camera placement needs the settings; the maps above are refreshed without them.
    if (!settings)
        return;
    const TqmExtent &scene = settings->SceneExtent();
    std::vector<TekKvObject *> cameras;
    TekKalvoraManager::GetKvObjects(cameras,
                                    [](TekKvObject *o) { return o->OwnObjectType() == TekKvObjectType::otCamera; });
    for (TekKvObject *camera : cameras) {
        // Puts every camera at the middle of the extent's MinY edge: MinX 1000 and MaxX 3000 give
        // easting 2000. With a highest terrain value of 350 the elevation is 550, without one 200.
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
        // The match above admits only fences, so the cast cannot give null here.
        fence->SetBlankingActive(fence->BlankingActiveLoad());
    }
}
