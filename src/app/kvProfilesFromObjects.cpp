#include "kvProfilesFromObjects.h"

#include "kvCylinderStacks.h"
#include "kvDatasetManager.h"
#include "kvFenceProfileData.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvLineProfiles.h"
#include "kvODVModels.h"
#include "kvSurface.h"
#include "kvTDVModels.h"
#include "kvUserQuestion.h"
#include "qmGrid.h"

namespace {

TekKvSurface *ReferenceSurface(bool AFit, const QString &AName)
{
    if (!AFit || AName.isEmpty())
        return nullptr;
    return dynamic_cast<TekKvSurface *>(TekKalvoraManager::GetKvObject(
        AName, [](TekKvObject *o) { return dynamic_cast<TekKvSurface *>(o) != nullptr; }));
}

} // namespace

std::vector<TekKvObject *> CreateProfilesFromObjects(const std::vector<TekKvObject *> &AObjects, bool *AStopped)
{
    std::vector<TekKvObject *> made;
    if (AStopped)
        *AStopped = false;
    TekKalvoraGlobal *global = KalvoraGlobal();
    TekKalvoraManager *manager = global ? global->KalvoraManager() : nullptr;
    TekKalvoraDatasetManager *datasets = KalvoraDatasetManager();
    if (!manager || !datasets)
        return made;
    // 1D model objects first, then 2D model objects.
    std::vector<TekKvObject *> objects;
    for (TekKvObject *o : AObjects)
        if (dynamic_cast<TekKvODVModels *>(o))
            objects.push_back(o);
    for (TekKvObject *o : AObjects)
        if (dynamic_cast<TekKvTDVModels *>(o))
            objects.push_back(o);

    for (TekKvObject *object : objects) {
        QString datasetName;
        TekKvSurface *surface = nullptr;
        if (auto *odv = dynamic_cast<TekKvODVModels *>(object)) {
            datasetName = odv->GetDatasetName();
            surface = ReferenceSurface(odv->FitToSurface, odv->FitToSurfaceName);
        } else if (auto *tdv = dynamic_cast<TekKvTDVModels *>(object)) {
            datasetName = tdv->DatasetName();
            surface = ReferenceSurface(tdv->FitToSurface, tdv->FitToSurfaceName);
        }
        TekKvDataset *dataset = datasets->GetDataset(datasetName);
        TekKvModelLines lines;
        if (!dataset || !ReadModelLines(dataset, lines))
            continue;
        if (lines.Keys.isEmpty()) {
            AskUser(QStringLiteral("There are no profiles for these data within the scene extent."),
                    TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
            continue;
        }
        if (lines.Keys.size() > 60
            && AskUser(QStringLiteral("Proceeding will create %1 profiles. This may take some time. Continue?")
                           .arg(lines.Keys.size()),
                       TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
                   != TModalResult::mrYes) {
            if (AStopped)
                *AStopped = true;
            break;
        }
        const double depth = lines.Depth();
        TekKvObject *group = manager->GetKvObjectGroup(QStringLiteral("Profiles"), true);
        for (const QString &key : lines.Keys) {
            if (!group)
                continue;
            TekKvFenceProfileDataODV *profile = NewLineProfile(group, datasetName, key, lines);
            if (!profile)
                continue;
            // Without bounds of their own the models hang from their surface.
            if (!lines.HasRange() && surface && surface->Grid() && depth < TekKvModelLines::kLineUnknown) {
                profile->SetTop(surface->Grid()->MaxValue() + depth * 0.25);
                profile->SetBottom(surface->Grid()->MinValue() - depth * 1.25);
            }
            group->Insert(0, profile);
            manager->RefreshTree();
            profile->RefreshData();
            made.push_back(profile);
        }
    }
    return made;
}
