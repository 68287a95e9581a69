// 100,000 1D models of 30 layers each along survey lines (models 25 m apart,
// lines 200 m apart) over 50 km x 50 km: building the models from layer
// records, colouring them, the chains of the curtains, the per-frame update
// pass (the decision of what each model stack shows, the rebuild of the
// changed cells, and the curtain test) for a camera flying across the area and
// turning, and the building of all geometry (every model in detail and every
// curtain with its triangles).
//
//   bench_models1d [models] [layers] [frames]
#include "kvKalvoraSettings.h"
#include "kvODVModels.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

double RssMB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

std::array<double, 4> Stats(std::vector<double> a)
{
    std::sort(a.begin(), a.end());
    double sum = 0;
    for (double x : a)
        sum += x;
    return {sum / double(a.size()), a[a.size() / 2], a[size_t(double(a.size()) * 0.99)], a.back()};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int layers = argc > 2 ? std::atoi(argv[2]) : 30;
    const int frames = argc > 3 ? std::atoi(argv[3]) : 600;
    ProjectSettings()->SetFalseEasting(500000);
    ProjectSettings()->SetFalseNorthing(6200000);
    ProjectSettings()->SetVerticalScale(5);

    const double rss0 = RssMB();
    QElapsedTimer t;
    t.start();
    TekKvODVModels models;
    models.LabelTopSettings()->Visible = false;
    models.LabelLayerSettings()->Visible = false;
    models.ColorScale()->InitPredefined(QStringLiteral("TEM Mean Resistivity"));
    std::mt19937 rng(7);
    std::lognormal_distribution<double> rho(3.5, 1.0);
    std::uniform_real_distribution<double> uz(0, 80);
    const int perLine = 2000; // 50 km of models 25 m apart
    TLayerArray recs(static_cast<size_t>(layers));
    TLayerArray mean;
    for (int i = 0; i < n; ++i) {
        TLayerRec &r0 = recs[0];
        r0.Ident = QString::number(i);
        r0.Name = r0.Ident;
        r0.Model = i / perLine;
        r0.Position = i % perLine + 1;
        r0.Easting = 500000 + (i % perLine) * 25.0;
        r0.Northing = 6150000 + (i / perLine) * 200.0;
        r0.Elevation = uz(rng);
        for (int l = 0; l < layers; ++l) {
            TLayerRec &r = recs[size_t(l)];
            r.Layer = l + 1;
            r.Thickness = l == layers - 1 ? 0 : 2.0 + l * 0.3;
            r.Rho = rho(rng);
        }
        models.AddModelsFromGroup(recs, layers, 1, false, false, mean);
    }
    const qint64 makeMs = t.restart();
    models.UpdateColors(); // also builds the chains
    const qint64 colorMs = t.restart();
    const double rssData = RssMB();

    models.UsePerformance3DSettings(); // search radius from the spacing, every 5th model
    t.restart();
    models.UpdateMeshes();
    const qint64 chainsMs = t.restart();

    // The object's own display: curtains only (the stacks group is hidden, so
    // its update pass does not run). A camera flying along the lines at 70 m
    // a frame, turning.
    TekStackViewInfo v;
    auto fly = [&](int f) {
        v.CameraPosition = osg::Vec3d(1000 + f * 70.0, 500, 40500 + f * 15.0);
        v.Heading = std::fmod(f * 1.5, 360.0);
    };
    std::vector<double> curtainsUs;
    for (int f = 0; f < frames; ++f) {
        fly(f);
        QElapsedTimer ct;
        ct.start();
        models.UpdateMeshDetail(v);
        curtainsUs.push_back(ct.nsecsElapsed() / 1000.0);
    }
    // The model stacks shown as well: the same flight, then a resting camera.
    models.GLStacks()->SetVisible(true);
    fly(0);
    models.UpdateLevelOfDetail(v); // the first decision builds the grid
    std::vector<double> passUs, restUs;
    for (int f = 0; f < frames; ++f) {
        fly(f);
        QElapsedTimer ft;
        ft.start();
        models.UpdateLevelOfDetail(v);
        models.UpdateMeshDetail(v);
        passUs.push_back(ft.nsecsElapsed() / 1000.0);
    }
    for (int f = 0; f < frames; ++f) {
        QElapsedTimer ft;
        ft.start();
        models.UpdateLevelOfDetail(v);
        models.UpdateMeshDetail(v);
        restUs.push_back(ft.nsecsElapsed() / 1000.0);
    }
    const auto c = Stats(curtainsUs), p = Stats(passUs), r = Stats(restUs);

    // All geometry: every model in detail, every curtain with its triangles.
    models.LayersDist = 1e7;
    models.MaxDist = 2e7;
    models.MeshesMaxDist = 1e7;
    models.UpdateCommonSettings();
    v.CameraPosition = osg::Vec3d(25000, 500, 1e6);
    v.Heading = 0;
    t.restart();
    models.UpdateLevelOfDetail(v);
    const qint64 allStacksMs = t.restart();
    models.UpdateMeshDetail(v);
    const qint64 allCurtainsMs = t.restart();

    std::printf("1D models: %d models of %d layers\n", n, layers);
    std::printf("  build models from records: %lld ms, colours and chains: %lld ms, memory %.0f MB (%.2f kB a "
                "model)\n",
                static_cast<long long>(makeMs), static_cast<long long>(colorMs), rssData - rss0,
                (rssData - rss0) * 1024.0 / n);
    std::printf("  curtain chains (every %d-th model, search radius %.0f m): %d chains in %lld ms\n",
                models.MeshesShowEvery, models.MeshesSearchRad, models.MeshCount(), static_cast<long long>(chainsMs));
    std::printf("  per-frame update pass over %d frames (us, mean / median / p99 / max):\n", frames);
    std::printf("    curtains only (the default display), flying: %.0f / %.0f / %.0f / %.0f\n", c[0], c[1], c[2], c[3]);
    std::printf("    stacks and curtains, flying:                 %.0f / %.0f / %.0f / %.0f\n", p[0], p[1], p[2], p[3]);
    std::printf("    stacks and curtains, camera at rest:         %.0f / %.0f / %.0f / %.0f\n", r[0], r[1], r[2], r[3]);
    std::printf("  all geometry: stacks %lld ms (%zu vertices), curtains %lld ms (%zu triangles), total %lld ms\n",
                static_cast<long long>(allStacksMs), models.MeshVertexCount(), static_cast<long long>(allCurtainsMs),
                models.MeshTriangleCount(), static_cast<long long>(allStacksMs + allCurtainsMs));
    std::printf("  memory after all geometry: %.0f MB\n", RssMB() - rss0);
    return 0;
}
