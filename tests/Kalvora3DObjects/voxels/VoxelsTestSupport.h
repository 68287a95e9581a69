#pragma once
// Voxel tables for the voxel tests: records ID, X, Y, Z, DX, DY, DZ and one
// numeric attribute "VAL", loaded into an octree.
#include "qmVoxels.h"

#include <cstdint>
#include <vector>

namespace voxeltest {

struct TVoxelRow
{
    std::uint32_t ID;
    double X, Y, Z, DX, DY, DZ;
    double Val;
};

// Fills the octree's table with the rows and builds voxels and tree.
inline void Fill(TqmVoxels &AVoxels, const std::vector<TVoxelRow> &ARows)
{
    TClientDataSet *ds = AVoxels.ClientDataset();
    if (ds->Active())
        ds->Close();
    AVoxels.ClearIndex();
    ds->ClearFieldDefs();
    ds->AddFieldDef(QStringLiteral("ID"), TFieldType::ftInteger);
    for (const char *f : {"X", "Y", "Z", "DX", "DY", "DZ", "VAL"})
        ds->AddFieldDef(QString::fromLatin1(f), TFieldType::ftFloat);
    ds->CreateDataSet();
    ds->SetLogChanges(false);
    for (const TVoxelRow &r : ARows) {
        ds->Append();
        ds->SetAsInteger(0, int(r.ID));
        const double v[] = {r.X, r.Y, r.Z, r.DX, r.DY, r.DZ, r.Val};
        for (int i = 0; i < 7; ++i)
            ds->SetAsFloat(i + 1, v[i]);
        ds->Post();
    }
    ds->SetLogChanges(true);
    AVoxels.UpdateFieldVars();
    AVoxels.UpdateIndex();
    AVoxels.UpdateVoxels();
    AVoxels.UpdateTree();
}

// A block of ANx x ANy x ANz voxels of size ASize x ASize x AHeight, the
// first with its minimum corner at (AX0, AY0, AZ0); IDs from 1 in X, then Y,
// then Z order; VAL is the layer index.
inline std::vector<TVoxelRow> Block(int ANx, int ANy, int ANz, double ASize, double AHeight, double AX0 = 0,
                                    double AY0 = 0, double AZ0 = 0)
{
    std::vector<TVoxelRow> rows;
    rows.reserve(size_t(ANx) * size_t(ANy) * size_t(ANz));
    std::uint32_t id = 1;
    for (int k = 0; k < ANz; ++k)
        for (int j = 0; j < ANy; ++j)
            for (int i = 0; i < ANx; ++i)
                rows.push_back({id++, AX0 + (i + 0.5) * ASize, AY0 + (j + 0.5) * ASize, AZ0 + (k + 0.5) * AHeight,
                                ASize, ASize, AHeight, double(k)});
    return rows;
}

} // namespace voxeltest
