#include "kvProfilesFromObjects.h"

#include "kvCylinderStacks.h"
#include "kvDatasetManager.h"
#include "kvDatasetODV.h"
#include "kvDatasetTDV.h"
#include "kvFenceProfileData.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvODVModels.h"
#include "kvSurface.h"
#include "kvTDVModels.h"
#include "kvUserQuestion.h"
#include "qmGrid.h"

#include <cmath>
#include <limits>
#include <map>
#include <memory>

namespace {

constexpr double kUnknown = std::numeric_limits<double>::max();

// The lines of one object's dataset, in the dataset's order.
struct TLines
{
    QStringList Keys;
    std::map<QString, const TqmCoords *> Points;
    double MaxElevation = kUnknown, MinElevation = kUnknown, MaxDepth = kUnknown;
    // Owners of the lists.
    std::unique_ptr<TekODVGroups> ODV;
    std::unique_ptr<TekTDVGroups> TDV;
};

bool ReadLines(TekKvDataset *ADataset, TLines &ALines)
{
    if (auto *odv = dynamic_cast<TekKvDatasetODV *>(ADataset)) {
        ALines.ODV = odv->GetData_Points_Grouped(ALines.MaxElevation, ALines.MinElevation, ALines.MaxDepth);
        if (!ALines.ODV)
            return false;
        ALines.Keys = ALines.ODV->Keys;
        for (const auto &[key, list] : ALines.ODV->Lists)
            ALines.Points[key] = list.get();
        return true;
    }
    if (auto *tdv = dynamic_cast<TekKvDatasetTDV *>(ADataset)) {
        const TekKvDatasetTDVFieldInfo *fields = tdv->DatasetTDVFieldInfo();
        if (fields && fields->UseProfileCoords) {
            ALines.TDV = tdv->GetDate_Points_Profiles(ALines.MaxElevation, ALines.MinElevation, ALines.MaxDepth);
            // Profile coordinates report no bounds.
            ALines.MaxElevation = ALines.MinElevation = ALines.MaxDepth = kUnknown;
        } else {
            ALines.TDV = tdv->GetData_Points_Grouped(ALines.MaxElevation, ALines.MinElevation, ALines.MaxDepth);
        }
        if (!ALines.TDV)
            return false;
        for (const auto &[key, list] : *ALines.TDV) {
            ALines.Keys << key;
            ALines.Points[key] = list.get();
        }
        return true;
    }
    return false;
}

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
        TLines lines;
        if (!dataset || !ReadLines(dataset, lines))
            continue;
        if (lines.Keys.isEmpty()) {
            AskUser(QStringLiteral("There are no profiles for theses data within the scene extent."),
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
        const double depth = lines.MaxDepth < kUnknown ? std::abs(lines.MaxDepth) : kUnknown;
        TekKvObject *group = manager->GetKvObjectGroup(QStringLiteral("Profiles"), true);
        for (const QString &key : lines.Keys) {
            const TqmCoords *points = lines.Points[key];
            if (!points || !group)
                continue;
            auto *profile = new TekKvFenceProfileDataODV(group);
            profile->SetNodesDataSetName(datasetName);
            profile->SetSilentDisplayName(QStringLiteral("Line ") + key);
            profile->SetODVGroupName(key);
            profile->SetDataNodes(*points);
            profile->UpdateNodes();
            profile->SetOutlineVisible(false);
            profile->Settings().MaxBuffer = 25;
            if (lines.MaxElevation < kUnknown && depth < kUnknown) {
                profile->SetTop(lines.MaxElevation + depth * 0.25);
                profile->SetBottom(lines.MinElevation - depth * 1.25);
            } else if (surface && surface->Grid() && depth < kUnknown) {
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
