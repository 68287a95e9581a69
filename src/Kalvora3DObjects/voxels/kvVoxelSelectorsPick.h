#pragma once
// Voxel selectors by what an eye dropper picked: the nodes of a 3D grid whose
// values lie in a range (each picked node stands for its cell), or the voxels
// of a voxel model whose attribute matches. A point is inside when it lies in
// a picked cell or voxel; a box straddles and overlaps when it touches one.
//
// The picked set is turned into fast queries: a byte-grid lookup for grid
// nodes, the extents of the picked voxels, and the box of the whole pick
// (ActiveExtent) that rejects boxes outside it first.
#include "kvVoxelSelectors.h"
#include "qmMath.h"

#include <QStringList>

#include <functional>

class TqmVoxel;

// Shared by the two kinds: the picked centres (world) and the pick's box.
class TekVoxelSelectorPick : public TekVoxelSelector
{
public:
    using TekVoxelSelector::TekVoxelSelector;
    // The picked node or voxel centres (easting, northing, elevation), in
    // pick order; what the scene shows as points.
    const std::vector<TCoordXYZ> &PickedCentres() const { return FCentres; }
    // The world box of the pick; empty (all zero) when nothing is picked.
    const TqmExtent &ActiveExtent() const { return FActiveExtent; }

    void LimitExtent(TqmExtent &AExtent) override;
    void ExtentOverlapAll(const TqmExtent &AExtent, bool &AOverlapAll, bool &AIntersects) override;

protected:
    bool RecordActive() const;
    std::vector<TCoordXYZ> FCentres;
    TqmExtent FActiveExtent;
};

// The nodes of a 3D grid object picked by its eye-dropper settings.
class TekVoxelSelectorGrid3Ds : public TekVoxelSelectorPick
{
public:
    explicit TekVoxelSelectorGrid3Ds(TekKvVoxelEditParams &AEditParams);
    TekVoxelSelectorParamGrid3D *Param() const;
    // Recomputes the pick from the record's settings.
    void UpdateSelection();
    void GetStatusText(QStringList &AStrings) const;

    void PointInside(double AEasting, double ANorthing, double AElevation, bool &AInside) override;
    void ExtentIntersects(const TqmExtent &AExtent, bool &AIntersects) override;

    // Marks the nodes along the profile being edited as eligible (1) in the
    // on/off grid and answers whether picking goes on; the profile chart
    // installs it. Without it every node is eligible.
    using TProfileMarker = std::function<bool(void *AProfileChart, TekKvObject *AGrid3D, TGrid &AOnOffGrid)>;
    static void SetProfileMarker(TProfileMarker AMarker);

private:
    TekKvVoxelEditParams &FEditParams;
    const TGrid *FGrid = nullptr; // the source grid of the last pick
};

// The voxels of a voxel model whose field matches the eye-dropper settings.
class TekVoxelSelectorVoxels : public TekVoxelSelectorPick
{
public:
    explicit TekVoxelSelectorVoxels(TekKvVoxelEditParams &AEditParams);
    TekVoxelSelectorParamVoxels *Param() const;
    void UpdateSelection();
    void GetStatusText(QStringList &AStrings) const;
    const std::vector<TqmVoxel *> &PickedVoxels() const { return FVoxels; }

    void PointInside(double AEasting, double ANorthing, double AElevation, bool &AInside) override;
    void ExtentIntersects(const TqmExtent &AExtent, bool &AIntersects) override;

private:
    std::vector<TqmVoxel *> FVoxels; // of the source model; not owned
};
