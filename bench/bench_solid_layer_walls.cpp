// The walls of a solid layer between two surfaces of 1000 x 1000 nodes on
// different grids, cut by 100 fences of 5 nodes each (goal: all 100 under one
// second), with the masks of the two grids made once; then the time to turn
// the wall meshes of 10 such layers into drawables (what a frame costs when
// their structure changed).
#include "kvColor.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraSettings.h"
#include "kvLayerWalls.h"
#include "kvMeshObject.h"
#include "kvSurface.h"
#include "qmGrid.h"
#include "qmGridColorFactory.h"
#include "qmTypes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>

namespace {

std::unique_ptr<TGrid> BenchGrid(int AN, double AX0, double AY0, double ASpacing, double ABase)
{
    auto g = std::make_unique<TGrid>();
    g->InitGrid(AX0, AY0, AX0 + ASpacing * (AN - 1), AY0 + ASpacing * (AN - 1), AN, AN);
    for (int j = 0; j < AN; ++j)
        for (int i = 0; i < AN; ++i)
            g->SetValue(i, j, ABase + 20 * std::sin(i * 0.01) + 10 * std::cos(j * 0.013));
    return g;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int fences = argc > 2 ? std::atoi(argv[2]) : 100;
    QTemporaryDir tmp;
    TekKalvoraGlobal global{QStringLiteral("Kalvora3DBench"), tmp.path()};
    ProjectSettings()->SetFalseEasting(500000);
    ProjectSettings()->SetFalseNorthing(6100000);
    TekKvSurface top, bottom;
    top.SetGrid(BenchGrid(n, 500000, 6100000, 10, 100));
    bottom.SetGrid(BenchGrid(n, 500003, 6100007, 10.5, 20));
    TqmGridColorFactorySingle factory(nullptr, clBlue);

    std::mt19937 rng(52);
    std::uniform_real_distribution<double> x(500100, 500000 + 10.0 * (n - 10)), y(6100100, 6100000 + 10.0 * (n - 10));
    QElapsedTimer t;
    t.start();
    TekLayerWallInput in{nullptr, &top, &bottom, 0, &factory, 1};
    const TekLayerWallMasks masks = MakeLayerWallMasks(in);
    in.Masks = &masks;
    const qint64 maskMs = t.restart();
    std::vector<std::unique_ptr<TekMeshObject>> meshes;
    std::size_t triangles = 0;
    for (int f = 0; f < fences; ++f) {
        TqmCoords nodes;
        for (int k = 0; k < 5; ++k)
            nodes.AddNew(x(rng), y(rng), 0);
        auto mesh = std::make_unique<TekMeshObject>();
        in.Mesh = mesh.get();
        AddPolylineWalls(in, nodes, false);
        triangles += std::size_t(mesh->TriangleCount());
        meshes.push_back(std::move(mesh));
    }
    const qint64 wallMs = t.restart();

    // Ten layers of these walls turned into drawables.
    std::vector<std::unique_ptr<TGLFreeForm>> layers;
    for (int l = 0; l < 10; ++l) {
        auto ff = std::make_unique<TGLFreeForm>();
        for (const auto &m : meshes)
            ff->AddMeshObject(std::make_unique<TekMeshObject>(*m));
        layers.push_back(std::move(ff));
    }
    t.restart();
    for (auto &ff : layers)
        ff->BuildIfNeeded();
    const qint64 drawMs = t.elapsed();

    std::printf("grids %d x %d, %d fences of 5 nodes\n", n, n, fences);
    std::printf("next-to-blank masks    %8lld ms\n", (long long)maskMs);
    std::printf("fence walls            %8lld ms  (%zu triangles)\n", (long long)wallMs, triangles);
    std::printf("10 layers to drawables %8lld ms\n", (long long)drawMs);
    return 0;
}
