/*
 * Turns the outcome of an interpolation run into scene objects: settings in idNew mode get new
 * surfaces or 3D grid objects made from the run's grid files, and the other modes look up existing
 * objects by display name and refresh them. The extra grids of a run arrive in a map, and the tie
 * between them and the main object is the naming rule main name + "_" + key, for objects and
 * datasets alike. After a new object is made the settings themselves are rewritten to replace
 * mode, so that running them again refreshes what was just created.
 */
#include "kvInterpolationResults.h"

#include "kvDataset.h"
#include "kvDatasetManager.h"
#include "kvInterpolationRuns.h"
#include "kvErrors.h"
#include "kvGrid3D.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvMessages.h"
#include "kvSurface.h"
#include "qmGrid.h"

#include <QFileInfo>

namespace {

constexpr unsigned kMainFormUpdate = 2025; // the main window refreshes its commands

// Display names are not checked for uniqueness here: among duplicates the first one in the
// manager's order wins. An empty name gives null instead of matching an object that has no name.
TekKvSurface *SurfaceNamed(const QString &AName)
{
    if (AName.isEmpty())
        return nullptr;
    for (TekKvSurface *s : TekKalvoraManager::GetKvObjectsOf<TekKvSurface>())
        if (s->DisplayName() == AName)
            return s;
    return nullptr;
}

// The plain group of that name under the objects root, made when missing.
TekKvObject *GroupNamed(const QString &AName)
{
    // Without a scene or a root the result is null, and NewSurface and NewGrid3D pass that on as
    // the parent.
    TekKalvora *scene = TekKalvoraManager::Scene();
    TekKvObject *root = scene ? static_cast<TekKvObject *>(scene->KvRootObject()) : nullptr;
    if (!root)
        return nullptr;
    // Direct children of the root are looked at, not deeper levels. The class name is compared
    // exactly, because the cast alone would also accept a derived object, such as a surface that
    // happens to bear the group's name.
    for (int i = 0; i < root->Count(); ++i)
        if (auto *c = dynamic_cast<TekKvObject *>(root->Children(i));
            c && c->ClassName() == QLatin1String("TekKvObject") && c->DisplayName() == AName)
            return c;
    auto *group = new TekKvObject(root);
    group->SetSilentDisplayName(AName);
    root->AddChild(group);
    return group;
}

// Does nothing when no dataset has the name. Update2D and Update3D rely on this, as they call it
// for each extra key without checking that such a dataset exists.
void MarkDatasetForUpdate(const QString &AName)
{
    if (TekKalvoraDatasetManager *m = KalvoraDatasetManager())
        if (TekKvDataset *d = m->GetDataset(AName))
            d->SetMetaDataMustUpdate(true);
}

void Announce(TekKvObject *AObject)
{
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvoraManager *m = g->KalvoraManager())
            m->ObjectChanged(AObject);
}

// The settings' next run replaces the new object; the tree and the main form
// show it.
void NewObjectMade(TekKalvoraInterpolation &ASettings, TekKvObject *AObject, const QString &ADatasetName)
{
    // The names are read back from the made object and its dataset, not kept from the request:
    // when the requested dataset name was taken, the object still uses the dataset it was created
    // with. ReplaceName is what SurfaceNamed or Grid3DNamed looks up on the next run.
    ASettings.DestinationMode = TekInterpolationDest::idReplace;
    ASettings.DatasetName = ADatasetName;
    ASettings.ObjectName = AObject->DisplayName();
    ASettings.ReplaceName = AObject->DisplayName();
    Announce(AObject);
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvoraManager *m = g->KalvoraManager())
            m->RefreshTree();
    PostMessageToMainForm(kMainFormUpdate, 1, 0);
}

// A surface showing a grid file, named as the settings say, in the group.
TekKvSurface *NewSurface(const QString &AFileName, const QString &ADatasetName, const QString &AObjectName,
                         const QString &AGroup)
{
    // A failed creation becomes an exception with the text left in error, so callers need no null
    // test. The group may already have been added by then, since GroupNamed runs while the
    // arguments are built.
    QString error;
    TekKvSurface *s = CreateSurfaceFromGridFile(AFileName, AObjectName, GroupNamed(AGroup), &error);
    if (!s)
        throw kv::EKvError(error);
    // The dataset that came with the surface is renamed only when the wanted name is free. Dataset
    // and surface have to change together, because the surface refers to its dataset by name.
    if (!ADatasetName.isEmpty())
        if (TekKalvoraDatasetManager *m = KalvoraDatasetManager())
            if (TekKvDataset *d = m->GetDataset(s->GridDatasetName()); d && !m->GetDataset(ADatasetName)) {
                d->SetDatasetName(ADatasetName);
                s->SetGridDatasetName(ADatasetName);
            }
    return s;
}

// Pastes a local run's grid into the surface or reloads the surface from its file.
void RefreshSurface(TekKvSurface *ASurface, bool ALocalRun, bool APartial, const TGrid &AGrid)
{
    MarkDatasetForUpdate(ASurface->GridDatasetName());
    // AGrid is read only when the run was both local and partial. In the other cases the surface
    // takes its values from RefreshData.
    if (ALocalRun && APartial)
        ASurface->UpdateAfterGridUpdateLocal(&AGrid);
    else
        ASurface->RefreshData();
    Announce(ASurface);
}

TekKvGrid3D *Grid3DNamed(const QString &AName)
{
    if (AName.isEmpty())
        return nullptr;
    for (TekKvGrid3D *g : TekKalvoraManager::GetKvObjectsOf<TekKvGrid3D>())
        if (g->DisplayName() == AName)
            return g;
    return nullptr;
}

// A 3D grid object showing a GRD3 file, named as the settings say, in the group.
TekKvGrid3D *NewGrid3D(const QString &AFileName, const QString &ADatasetName, const QString &AObjectName,
                       const QString &AGroup)
{
    QString error;
    TekKvGrid3D *g = CreateGrid3DFromGridFile(AFileName, AObjectName, GroupNamed(AGroup), &error);
    if (!g)
        throw kv::EKvError(error);
    // Same rule as in NewSurface: rename the dataset only to a free name, and change the object's
    // reference with it.
    if (!ADatasetName.isEmpty())
        if (TekKalvoraDatasetManager *m = KalvoraDatasetManager())
            if (TekKvDataset *d = m->GetDataset(g->GridDatasetName()); d && !m->GetDataset(ADatasetName)) {
                d->SetDatasetName(ADatasetName);
                g->SetGridDatasetName(ADatasetName);
            }
    return g;
}

// Reloads the object from its file; its value limits become the range of the
// new values and its node points follow them.
void RefreshGrid3D(TekKvGrid3D *AGrid)
{
    MarkDatasetForUpdate(AGrid->GridDatasetName());
    AGrid->RefreshData();
    // UpdateValueProperties has to come before the minimum and maximum are read, and the node
    // points are updated after the limits are set. Limits set earlier are overwritten; with an
    // empty grid they stay as they were.
    if (TGrid *g = AGrid->Grid(); g && !g->Empty()) {
        g->UpdateValueProperties();
        AGrid->LimitsValueMin = g->MinValue();
        AGrid->LimitsValueMax = g->MaxValue();
        AGrid->UpdateNodePoints();
    }
    Announce(AGrid);
}

class TProgramResultObjects : public IekInterpolationResultObjects
{
public:
    // Gives the run a new TGrid of the displayed grid's value type, filled by Assign and owned by
    // the caller. Null means that no object has the name or that its grid is empty.
    std::unique_ptr<TGrid> ReplaceTargetGrid(bool A3D, const QString &AName) override
    {
        if (A3D) {
            TekKvGrid3D *g3 = Grid3DNamed(AName);
            if (!g3 || g3->Grid()->Empty())
                return nullptr;
            auto g = std::make_unique<TGrid>(g3->Grid()->GridValueType());
            g->Assign(*g3->Grid());
            return g;
        }
        TekKvSurface *s = SurfaceNamed(AName);
        if (!s || !s->Grid() || s->Grid()->Empty())
            return nullptr;
        auto g = std::make_unique<TGrid>(s->Grid()->GridValueType());
        g->Assign(*s->Grid());
        return g;
    }

    void Update2D(TekKalvoraInterpolation &ASettings, bool ALocalRun, TGrid &AGrid,
                  const std::map<QString, TGrid *> &AExtras) override
    {
        if (ASettings.DestinationMode == TekInterpolationDest::idNew) {
            const QString group =
                ASettings.GroupNodeName.isEmpty() ? QStringLiteral("Surfaces") : ASettings.GroupNodeName;
            TekKvSurface *main = NewSurface(ASettings.FileName, ASettings.DatasetName, ASettings.ObjectName, group);
            // An extra without a grid or a file name is skipped, since objects are made from
            // files. For the object name "Top" and the key "Std" the extra surface is "Top_Std" in
            // the group "2D Grids", and the main surface records that name as an attribute
            // surface.
            for (const auto &[key, grid] : AExtras) {
                if (!grid || grid->FileName().isEmpty())
                    continue;
                TekKvSurface *extra =
                    NewSurface(grid->FileName(), ASettings.DatasetName + QLatin1Char('_') + key,
                               ASettings.ObjectName + QLatin1Char('_') + key, QStringLiteral("2D Grids"));
                Announce(extra);
                main->AddAttributeSurfaceName(extra->DisplayName());
            }
            // This must stay last: it overwrites DatasetName and ObjectName in the settings, from
            // which the names of the extras were just built.
            NewObjectMade(ASettings, main, main->GridDatasetName());
            return;
        }
        TekKvSurface *main = SurfaceNamed(ASettings.ReplaceName);
        if (!main)
            return;
        // Extras are found again by ReplaceName + "_" + key. The dataset is marked even when its
        // surface is gone or the run has no grid for the key.
        for (const auto &[key, grid] : AExtras) {
            MarkDatasetForUpdate(main->GridDatasetName() + QLatin1Char('_') + key);
            if (TekKvSurface *extra = SurfaceNamed(ASettings.ReplaceName + QLatin1Char('_') + key); extra && grid)
                RefreshSurface(extra, ALocalRun, ASettings.PartialUpdate, *grid);
        }
        RefreshSurface(main, ALocalRun, ASettings.PartialUpdate, AGrid);
    }

    // The unnamed flag for a local run is ignored: unlike in 2D there is no partial paste, and 3D
    // objects are reloaded from their files. New extras are not recorded at the main object
    // either; only their names tie them to it.
    void Update3D(TekKalvoraInterpolation &ASettings, bool, const std::map<QString, TGrid *> &AExtras) override
    {
        if (ASettings.DestinationMode == TekInterpolationDest::idNew) {
            const QString group =
                ASettings.GroupNodeName.isEmpty() ? QStringLiteral("3D Grids") : ASettings.GroupNodeName;
            TekKvGrid3D *main = NewGrid3D(ASettings.FileName, ASettings.DatasetName, ASettings.ObjectName, group);
            for (const auto &[key, grid] : AExtras) {
                if (!grid || grid->FileName().isEmpty())
                    continue;
                Announce(NewGrid3D(grid->FileName(), ASettings.DatasetName + QLatin1Char('_') + key,
                                   ASettings.ObjectName + QLatin1Char('_') + key, QStringLiteral("3D Grids")));
            }
            NewObjectMade(ASettings, main, main->GridDatasetName());
            return;
        }
        TekKvGrid3D *main = Grid3DNamed(ASettings.ReplaceName);
        if (!main)
            return;
        for (const auto &[key, grid] : AExtras) {
            MarkDatasetForUpdate(main->GridDatasetName() + QLatin1Char('_') + key);
            if (TekKvGrid3D *extra = Grid3DNamed(ASettings.ReplaceName + QLatin1Char('_') + key); extra && grid)
                RefreshGrid3D(extra);
        }
        RefreshGrid3D(main);
    }
};

} // namespace

void InstallInterpolationResultObjects()
{
    // The object has no fields, so a single shared instance can serve one run after another.
    SetInterpolationResultObjects(std::make_shared<TProgramResultObjects>());
}
