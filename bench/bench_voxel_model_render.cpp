// The render data of a voxel model of 1,000,000 voxels (100 x 100 x 100), set
// against plain loops over the same voxels in the same run:
//   points       the point cloud (positions and colours by material lookup)
//                against a loop copying the positions and one colour;
//   colour scale the same cloud coloured by an attribute (one key search per
//                voxel);
//   cubes        the cube display near a camera (octree walk) against a loop
//                testing the distance of every voxel;
//   node cubes   the level-of-detail node display for the same camera.
// Usage: bench_voxel_model_render [voxels per side]
#include "kvVoxels.h"
#include "qmVoxels.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

template <typename F> double MedianMs(int ARuns, F AWork)
{
    std::vector<double> t;
    for (int i = 0; i < ARuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        AWork();
        t.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

void Fill(TqmVoxels &AVoxels, int AN)
{
    TClientDataSet *ds = AVoxels.ClientDataset();
    ds->AddFieldDef(QStringLiteral("ID"), TFieldType::ftInteger);
    for (const char *f : {"X", "Y", "Z", "DX", "DY", "DZ", "VAL"})
        ds->AddFieldDef(QString::fromLatin1(f), TFieldType::ftFloat);
    ds->CreateDataSet();
    ds->SetLogChanges(false);
    int id = 1;
    for (int k = 0; k < AN; ++k)
        for (int j = 0; j < AN; ++j)
            for (int i = 0; i < AN; ++i) {
                ds->Append();
                ds->SetAsInteger(0, id++);
                const double v[] = {(i + 0.5) * 10, (j + 0.5) * 10, (k + 0.5) * 2, 10, 10, 2, double(k)};
                for (int f = 0; f < 7; ++f)
                    ds->SetAsFloat(f + 1, v[f]);
                ds->Post();
            }
    ds->SetLogChanges(true);
    AVoxels.UpdateFieldVars();
    AVoxels.UpdateIndex();
    AVoxels.UpdateVoxels();
    AVoxels.UpdateTree();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    TekKvVoxels model;
    QElapsedTimer load;
    load.start();
    Fill(model.Voxels(), n);
    const double loadMs = double(load.nsecsElapsed()) / 1e6;
    TqmVoxelDict &dict = model.Voxels().VoxelDict();
    std::printf("voxels: %d, table, voxels and octree built in %.0f ms\n", dict.Count(), loadMs);
    const int runs = 5;

    const double points = MedianMs(runs, [&] { model.UpdateVoxelPoints(); });
    const double plain = MedianMs(runs, [&] {
        std::vector<osg::Vec3f> pos;
        std::vector<osg::Vec4ub> col;
        pos.reserve(size_t(dict.Count()));
        col.reserve(size_t(dict.Count()));
        dict.ForEach([&](TqmVoxel *v) {
            pos.emplace_back(float(v->X()), float(v->Z()), float(-v->Y()));
            col.emplace_back(0, 0, 255, 255);
        });
        if (pos.size() != size_t(dict.Count()))
            std::abort();
    });
    model.VoxelPointMaterial().MaterialMode = TekVoxelMaterialMode::mmColorScale;
    model.VoxelPointMaterial().FieldNameColorScale = QStringLiteral("VAL");
    model.VoxelPointMaterial().ColorScale().InitGrayScale(0, n, 2);
    const double scaled = MedianMs(runs, [&] { model.UpdateVoxelPoints(); });
    std::printf("point cloud, fixed colour:        %8.1f ms   (plain loop over the voxels: %.1f ms)\n", points, plain);
    std::printf("point cloud, colour by attribute: %8.1f ms\n", scaled);

    model.VoxelCubes()->SetVisible(true);
    model.VoxelCubeMaxDist = 60;
    const TekVoxelSceneFrame frame = model.SceneFrame();
    const osg::Vec3d eye = frame.ToScene(n * 5.0 + 5, n * 5.0 + 5, n * 2.0 + 30);
    const double cubes = MedianMs(runs, [&] { model.UpdateCubesForCamera(eye, 0); });
    size_t near = 0;
    const double scan = MedianMs(runs, [&] {
        near = 0;
        dict.ForEach([&](TqmVoxel *v) {
            if ((frame.ToScene(v->X(), v->Y(), v->Z()) - eye).length2() < 60.0 * 60.0)
                ++near;
        });
    });
    std::printf("voxel cubes near the camera:      %8.2f ms   (%zu cubes; distance test of every voxel: %.1f ms, "
                "%zu)\n",
                cubes, model.DrawnVoxelCubes().size(), scan, near);
    model.VoxelCubes()->SetVisible(false);
    model.NodeCubes()->SetVisible(true);
    // The default bands, for a camera close above the model and one far off.
    for (double above : {30.0, 1500.0}) {
        const osg::Vec3d at = frame.ToScene(n * 5.0 + 5, n * 5.0 + 5, n * 2.0 + above);
        const double nodes = MedianMs(runs, [&] { model.UpdateCubesForCamera(at, 0); });
        std::printf("node cubes, camera %4.0f above:   %8.2f ms   (%zu cubes)\n", above, nodes,
                    model.DrawnNodeCubes().size());
    }
    return 0;
}
