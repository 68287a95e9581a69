/*
 * Turns the grouped positions of a model dataset into one common form and builds profiles from it.
 * ReadModelLines fills the keys, the position lists and the bounds from either kind of dataset,
 * and NewLineProfile looks up one key and copies its positions into a new profile.
 */
#include "kvLineProfiles.h"

#include "kvDataset.h"
#include "kvDatasetODV.h"
#include "kvDatasetTDV.h"
#include "kvFenceProfileData.h"
#include "qmTypes.h"

#include <cmath>

TekKvModelLines::TekKvModelLines() = default;
TekKvModelLines::~TekKvModelLines() = default;

double TekKvModelLines::Depth() const
{
    // A depth of -120 gives 120, while the unknown mark is not below itself and is passed on
    // unchanged.
    return MaxDepth < kLineUnknown ? std::abs(MaxDepth) : kLineUnknown;
}

bool TekKvModelLines::HasRange() const
{
    return MaxElevation < kLineUnknown && Depth() < kLineUnknown;
}

bool ReadModelLines(TekKvDataset *ADataset, TekKvModelLines &ALines)
{
    if (auto *odv = dynamic_cast<TekKvDatasetODV *>(ADataset)) {
        ALines.ODV = odv->GetData_Points_Grouped(ALines.MaxElevation, ALines.MinElevation, ALines.MaxDepth);
        if (!ALines.ODV)
            return false;
        ALines.Keys = ALines.ODV->Keys;
        // Points holds plain pointers into the lists that ALines.ODV owns, so they are valid only
        // as long as ALines keeps that object.
        for (const auto &[key, list] : ALines.ODV->Lists)
            ALines.Points[key] = list.get();
        return true;
    }
    if (auto *tdv = dynamic_cast<TekKvDatasetTDV *>(ADataset)) {
        const TekKvDatasetTDVFieldInfo *fields = tdv->DatasetTDVFieldInfo();
        if (fields && fields->UseProfileCoords) {
            ALines.TDV = tdv->GetDate_Points_Profiles(ALines.MaxElevation, ALines.MinElevation, ALines.MaxDepth);
            // Profile coordinates report no bounds.
            ALines.MaxElevation = ALines.MinElevation = ALines.MaxDepth = TekKvModelLines::kLineUnknown;
        } else {
            ALines.TDV = tdv->GetData_Points_Grouped(ALines.MaxElevation, ALines.MinElevation, ALines.MaxDepth);
        }
        if (!ALines.TDV)
            return false;
        for (const auto &[key, list] : *ALines.TDV) {
            // The keys arrive in the sorted order of the map.
            ALines.Keys << key;
            ALines.Points[key] = list.get();
        }
        return true;
    }
    return false;
}

TekKvFenceProfileDataODV *NewLineProfile(TComponent *AOwner, const QString &ADatasetName, const QString &AKey,
                                         const TekKvModelLines &ALines)
{
    const auto found = ALines.Points.find(AKey);
    if (found == ALines.Points.end() || !found->second)
        return nullptr;
    auto *profile = new TekKvFenceProfileDataODV(AOwner);
    profile->SetNodesDataSetName(ADatasetName);
    profile->SetSilentDisplayName(QStringLiteral("Line ") + AKey);
    profile->SetODVGroupName(AKey);
    // The coordinates are copied, so the profile does not depend on ALines afterwards. UpdateNodes
    // must come next, as it derives the nodes from them.
    profile->SetDataNodes(*found->second);
    profile->UpdateNodes();
    profile->SetOutlineVisible(false);
    profile->Settings().MaxBuffer = 25;
    // With elevations from 20 to 100 and a depth of 80, the top is 100 + 20 = 120 and the bottom
    // 20 - 100 = -80. Without a range the profile keeps its own limits.
    if (ALines.HasRange()) {
        profile->SetTop(ALines.MaxElevation + ALines.Depth() * 0.25);
        profile->SetBottom(ALines.MinElevation - ALines.Depth() * 1.25);
    }
    return profile;
}
