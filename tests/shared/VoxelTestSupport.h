#pragma once
// Helpers of the voxel model tests: a model over a fresh table, and a full check
// of the octree against its definition.
#include "qmVoxels.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>

namespace voxeltest {

// A model with the fields ID, X, Y, Z, DX, DY, DZ, Lith (text) and Value (integer),
// the ID index, and a running ID source.
struct TModel
{
    TqmVoxels Voxels;
    std::uint32_t NextID = 1;

    explicit TModel(bool withSizes = true)
    {
        TClientDataSet *ds = Voxels.ClientDataset();
        ds->AddFieldDef("ID", TFieldType::ftInteger);
        for (const char *n : {"X", "Y", "Z"})
            ds->AddFieldDef(n, TFieldType::ftFloat);
        if (withSizes)
            for (const char *n : {"DX", "DY", "DZ"})
                ds->AddFieldDef(n, TFieldType::ftFloat);
        ds->AddFieldDef("Lith", TFieldType::ftString);
        ds->AddFieldDef("Value", TFieldType::ftInteger);
        ds->CreateDataSet();
        Voxels.ClearIndex();
        Voxels.UpdateFieldVars();
        Voxels.UpdateIndex();
        Voxels.OnGetNextID = [this](TqmVoxels *, std::uint32_t &id) { id = NextID++; };
    }

    TqmVoxel *Add(double x, double y, double z, double dx, double dy, double dz)
    {
        return Voxels.AddNewVoxel(TqmExtent(x - dx / 2, x + dx / 2, y - dy / 2, y + dy / 2, z - dz / 2, z + dz / 2));
    }
};

inline std::set<std::uint32_t> Ids(const TqmVoxelList &list)
{
    std::set<std::uint32_t> ids;
    list.ForEach([&](TqmVoxel *v) { ids.insert(v->ID()); });
    return ids;
}

// Checks the tree invariants: every voxel with a positive tree box is the own voxel
// of exactly the leaf whose half-open box holds its centre, is in the overlap list of
// exactly the other leaves its tree box overlaps, and nothing else is listed.
inline ::testing::AssertionResult TreeIsConsistent(TqmVoxels &vx)
{
    std::ostringstream err;
    TqmVoxelOctreeNodes leaves;
    vx.QueryNodes_NoChildren(leaves, vx.RootNode());
    std::set<TqmVoxel *> alive;
    vx.VoxelDict().ForEach([&](TqmVoxel *v) { alive.insert(v); });
    std::map<TqmVoxel *, int> ownCount, olCount;
    for (int i = 0; i < leaves.Count(); ++i) {
        TqmVoxelOctreeNode *leaf = leaves[i];
        for (TqmVoxel *v : leaf->VoxelList().Vector()) {
            if (!alive.count(v))
                return ::testing::AssertionFailure() << "dead voxel in an own list";
            if (v->OctreeNode() != leaf)
                err << "voxel " << v->ID() << " lists another leaf; ";
            if (!leaf->Extent().PointWithin(v->X(), v->Y(), v->Z(), true))
                err << "voxel " << v->ID() << " centre outside its leaf; ";
            ++ownCount[v];
        }
        std::set<TqmVoxel *> seen;
        for (TqmVoxel *v : leaf->VoxelListOL().Vector()) {
            if (!alive.count(v))
                return ::testing::AssertionFailure() << "dead voxel in an overlap list";
            if (!seen.insert(v).second)
                err << "voxel " << v->ID() << " twice in one overlap list; ";
            ++olCount[v];
        }
    }
    for (TqmVoxel *v : alive) {
        const TqmExtent box = TqmVoxels::TreeExtent(v->Extent());
        const bool inTree = box.Width() > 0 && box.Height() > 0 && box.Depth() > 0;
        int expectedOl = 0;
        bool ownFound = false;
        for (int i = 0; i < leaves.Count(); ++i) {
            const TqmExtent &le = leaves[i]->Extent();
            const bool own = le.PointWithin(v->X(), v->Y(), v->Z(), true);
            if (inTree && own && box.Overlaps3D(&le))
                ownFound = true;
            else if (inTree && box.Overlaps3D(&le))
                ++expectedOl;
        }
        if (ownCount[v] != (ownFound ? 1 : 0))
            err << "voxel " << v->ID() << " own in " << ownCount[v] << " leaves; ";
        if (olCount[v] != expectedOl)
            err << "voxel " << v->ID() << " in " << olCount[v] << " overlap lists, expected " << expectedOl << "; ";
        if (olCount[v] != v->OverlapEntries())
            err << "voxel " << v->ID() << " overlap count " << v->OverlapEntries() << "; ";
    }
    const std::string s = err.str();
    if (!s.empty())
        return ::testing::AssertionFailure() << s.substr(0, 2000);
    return ::testing::AssertionSuccess();
}

// Records and voxels agree.
inline ::testing::AssertionResult RecordsMatchVoxels(TqmVoxels &vx)
{
    TClientDataSet *ds = vx.ClientDataset();
    if (ds->RecordCount() != vx.VoxelDict().Count())
        return ::testing::AssertionFailure()
               << ds->RecordCount() << " records, " << vx.VoxelDict().Count() << " voxels";
    std::ostringstream err;
    vx.VoxelDict().ForEach([&](TqmVoxel *v) {
        if (!vx.ActivateVoxelRecord(v->ID())) {
            err << "no record for " << v->ID() << "; ";
            return;
        }
        const double r[6] = {ds->AsFloat("X"),  ds->AsFloat("Y"),  ds->AsFloat("Z"),
                             ds->AsFloat("DX"), ds->AsFloat("DY"), ds->AsFloat("DZ")};
        const double w[6] = {v->X(), v->Y(), v->Z(), v->DX(), v->DY(), v->DZ()};
        for (int i = 0; i < 6; ++i)
            if (std::fabs(r[i] - w[i]) > 1e-9)
                err << "record " << v->ID() << " field " << i << " differs; ";
    });
    const std::string s = err.str();
    if (!s.empty())
        return ::testing::AssertionFailure() << s.substr(0, 2000);
    return ::testing::AssertionSuccess();
}

} // namespace voxeltest
