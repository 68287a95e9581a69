// Voxel model: insert 1,000,000 voxels (records, dictionary, octree) and query them.
// Prints timings and the peak resident memory (VmHWM).
#include "qmVoxels.h"
#include "qmUtils.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <random>

namespace {

// A steady clock never steps back, so a change of the system time cannot spoil a measurement.
double Seconds(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int side = 100; // 100 x 100 x 100 lattice of 25 x 25 x 1 voxels
    TqmVoxels vx;
    TClientDataSet *ds = vx.ClientDataset();
    ds->AddFieldDef("ID", TFieldType::ftInteger);
    for (const char *n : {"X", "Y", "Z", "DX", "DY", "DZ"})
        ds->AddFieldDef(n, TFieldType::ftFloat);
    ds->AddFieldDef("Lith", TFieldType::ftInteger);
    ds->CreateDataSet();
    vx.ClearIndex();
    vx.UpdateFieldVars();
    vx.UpdateIndex();
    std::uint32_t next = 1;
    // Ids are handed out as 1, 2, 3 and so on; the delete step below counts on this when it
    // computes ids from the voxel count. The counter is captured by reference and must outlive the
    // inserts.
    vx.OnGetNextID = [&](TqmVoxels *, std::uint32_t &id) { id = next++; };
    // The middle of the lattice: 100 * 25 / 2 = 1250 in x and y, 100 * 1 / 2 = 50 in z.
    vx.SetCenterX(1250);
    vx.SetCenterY(1250);
    vx.SetCenterZ(50);

    auto t0 = std::chrono::steady_clock::now();
    for (int k = 0; k < side; ++k)
        for (int j = 0; j < side; ++j)
            for (int i = 0; i < side; ++i)
                vx.AddNewVoxel(TqmExtent(i * 25.0, i * 25.0 + 25, j * 25.0, j * 25.0 + 25, k, k + 1.0));
    const double tInsert = Seconds(t0);
    const int n = vx.VoxelDict().Count();

    t0 = std::chrono::steady_clock::now();
    // The tree is built once after all inserts, timed apart from them, and before the queries that
    // start at its root node.
    vx.UpdateTree();
    const double tTree = Seconds(t0);

    // The fixed seed repeats the same query positions from run to run, so timings can be compared.
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> px(0, 2500), pz(0, 100);
    const int nPoint = 200000;
    t0 = std::chrono::steady_clock::now();
    int hits = 0;
    for (int q = 0; q < nPoint; ++q)
        hits += vx.GetVoxel(px(rng), px(rng), pz(rng)) ? 1 : 0;
    const double tPoint = Seconds(t0);

    const int nExtent = 2000;
    std::size_t found = 0;
    t0 = std::chrono::steady_clock::now();
    for (int q = 0; q < nExtent; ++q) {
        // The low corner lies inside the lattice, but the box may reach past its edge (x up to
        // 2600), so boxes there find fewer voxels.
        const double x = px(rng), y = px(rng), z = pz(rng);
        // A new dictionary for each query keeps the counts apart; making and freeing it is part of
        // the time.
        TqmVoxelDict r;
        vx.QueryVoxelsV_Extent(r, vx.RootNode(), TqmExtent(x, x + 100, y, y + 100, z, z + 5));
        found += static_cast<std::size_t>(r.Count());
    }
    const double tExtent = Seconds(t0);

    const int nPlane = 20;
    std::size_t planeFound = 0;
    t0 = std::chrono::steady_clock::now();
    for (int q = 0; q < nPlane; ++q) {
        TqmVoxelDict r;
        // The heights 0.5, 4.5 up to 76.5 each cut a layer at mid-height, never on the border of
        // two layers.
        vx.QueryVoxelsV_HorizontalPlane(r, vx.RootNode(), 0, 2500, 0, 2500, 0.5 + q * 4);
        planeFound += static_cast<std::size_t>(r.Count());
    }
    const double tPlane = Seconds(t0);

    t0 = std::chrono::steady_clock::now();
    std::vector<std::uint32_t> ids;
    // The remainder plus 1 stays within 1 to n. With n = 1000000 the product reaches only 700000,
    // so the ids are 8, 15 up to 700001, all different.
    for (std::uint32_t id = 1; id <= 100000; ++id)
        ids.push_back(id * 7 % static_cast<std::uint32_t>(n) + 1);
    // unique drops only equal neighbours, hence the sort first; a smaller n could wrap round and
    // repeat ids. Making this list counts in the delete time.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    vx.DeleteVoxels(ids);
    const double tDelete = Seconds(t0);

    std::printf("voxels inserted (records + dictionary): %d in %.2f s (%.0f voxels/s)\n", n, tInsert, n / tInsert);
    std::printf("octree built: %.2f s\n", tTree);
    std::printf("point queries: %d in %.3f s (%.0f /s), %d hits\n", nPoint, tPoint, nPoint / tPoint, hits);
    std::printf("extent queries (100 x 100 x 5): %d in %.3f s (%.0f /s), %.1f voxels each\n", nExtent, tExtent,
                nExtent / tExtent, double(found) / nExtent);
    std::printf("horizontal plane queries (whole model): %d in %.3f s, %.0f voxels each\n", nPlane, tPlane,
                double(planeFound) / nPlane);
    std::printf("delete %zu voxels by ID with records and tree rebuild: %.2f s\n", ids.size(), tDelete);
    std::printf("peak memory (VmHWM): %ld MB\n", long(GetProcessMemoryCounters().PeakWorkingSetSize / 1024) / 1024);
    return 0;
}
