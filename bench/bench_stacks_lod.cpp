// 100,000 wells of 10 layers each over 100 km x 100 km: the memory per well,
// the per-frame update pass (the decision of what each stack shows, and the
// rebuild of the cells whose stacks changed) for a camera flying across the
// area and turning, and the building of all geometry (every well in detail,
// then every well as an indicator).
//
//   bench_stacks_lod [wells] [layers] [frames]
#include "kvKalvoraSettings.h"
#include "kvWells.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

// Resident memory of this process in MB, taken from the kB figure the Linux kernel reports:
// "VmRSS:  204800 kB" loses its six-character label and its unit and gives 200. The result is 0
// where the file cannot be opened or has no such line.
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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int layers = argc > 2 ? std::atoi(argv[2]) : 10;
    const int frames = argc > 3 ? std::atoi(argv[3]) : 600;
    ProjectSettings()->SetFalseEasting(500000);
    ProjectSettings()->SetFalseNorthing(6200000);
    ProjectSettings()->SetVerticalScale(5);
    const char *codes[] = {"ML", "DS", "DG", "GL", "KS", "PL", "FS", "MS", "L", "S"};

    // Taken before the first well exists, so that subtracting it later leaves the growth caused by
    // the wells.
    const double rss0 = RssMB();
    QElapsedTimer t;
    t.start();
    TekKvWells wells;
    wells.LabelTopSettings()->Visible = false;
    wells.LabelLayerSettings()->Visible = false;
    std::mt19937 rng(7);
    // Measured from the false origin set above, the wells lie 0 to 100,000 m to the east and 0 to
    // 100,000 m to the south, the square the camera path below is laid out for.
    std::uniform_real_distribution<double> ux(500000, 600000), uy(6100000, 6200000), uz(0, 80);
    // QString is implicitly shared, so copies of these ten strings can refer to the same
    // characters instead of each holding its own.
    std::vector<QString> shared;
    for (const char *c : codes)
        shared.push_back(QString::fromLatin1(c));
    for (int i = 0; i < n; ++i) {
        auto s = wells.CreateStack();
        s->SetIDStr(QString::number(100000 + i));
        s->SetTopLabelText(s->IDStr());
        s->SetEasting(ux(rng));
        s->SetNorthing(uy(rng));
        s->SetElevation(uz(rng));
        for (int l = 0; l < layers; ++l) {
            auto *info = static_cast<TekKvCylinderLayerWellInfo *>(s->CylinderLayerInfos()->Add(s.get()));
            // Layers follow each other without gaps: l = 3 runs from 15 to 20 and gets number 4,
            // and ten layers reach down to 50.
            info->Top = float(l * 5);
            info->Bottom = float(l * 5 + 5);
            info->LayerNumber = std::uint16_t(l + 1);
            info->SetCode(shared[size_t(rng() % shared.size())]);
        }
        // The stack is handed over here and s is empty afterwards, so everything that needs s has
        // to come before this line.
        wells.AddStack(std::move(s));
    }
    wells.UpdateColors();
    // restart returns the time so far and starts again from zero, so this figure includes the
    // colour update.
    const qint64 makeMs = t.restart();
    const double rssData = RssMB();

    // The first decision builds the grid; not part of a frame.
    TekStackViewInfo v;
    v.CameraPosition = osg::Vec3d(0, 500, 0);
    wells.DecideLevelOfDetail(v);
    t.restart();
    const qint64 gridMs = t.elapsed();

    // A camera flying diagonally across the area at 200 m a frame, turning.
    std::vector<double> decideUs, passUs;
    int visits = 0;
    for (int f = 0; f < frames; ++f) {
        // With the default 600 frames the last position is 91,850 by 85,860, still inside the
        // area. From frame 654 on, the first coordinate passes 100,000 and the camera leaves the
        // wells behind.
        v.CameraPosition = osg::Vec3d(2000 + f * 150.0, 500, 2000 + f * 140.0);
        // One full turn takes 240 frames; frame 250 gives 375, which wraps to 15 degrees.
        v.Heading = std::fmod(f * 1.5, 360.0);
        QElapsedTimer ft;
        ft.start();
        wells.DecideLevelOfDetail(v);
        decideUs.push_back(ft.nsecsElapsed() / 1000.0);
        // Read straight after the decision it belongs to; the sum is divided by the frame count
        // when printed.
        visits += wells.LastDecisionVisits();
        wells.UpdateMeshes();
        // The frame's timer was not restarted after the decision, so this value is decision plus
        // mesh rebuild, not the rebuild alone.
        passUs.push_back(ft.nsecsElapsed() / 1000.0);
    }
    // Takes its samples by value, so sorting leaves the caller's order alone. Returns mean,
    // median, 99th percentile and maximum; of 600 sorted samples these use index 300, index 594
    // and the last one. It needs at least one sample.
    auto stats = [](std::vector<double> a) {
        std::sort(a.begin(), a.end());
        double sum = 0;
        for (double x : a)
            sum += x;
        return std::array<double, 4>{sum / double(a.size()), a[a.size() / 2], a[size_t(double(a.size()) * 0.99)],
                                     a.back()};
    };
    const auto d = stats(decideUs), p = stats(passUs);

    // All geometry: every well in detail, then every well as an indicator.
    wells.LayersDist = 1e7;
    wells.MaxDist = 2e7;
    wells.UpdateCommonSettings();
    v.CameraPosition = osg::Vec3d(50000, 500, 1e6);
    v.Heading = 0;
    t.restart();
    wells.DecideLevelOfDetail(v);
    const qint64 allDetailDecideMs = t.restart();
    wells.UpdateMeshes();
    // The restart above split the time in two, so the decision is added back to give the whole.
    const qint64 allDetailMs = allDetailDecideMs + t.restart();
    const std::size_t detailVertices = wells.MeshVertexCount();
    const double rssDetail = RssMB();
    // MaxDist keeps its large value, so the wells leave the detail range without passing the outer
    // limit.
    wells.LayersDist = 1;
    wells.UpdateCommonSettings();
    t.restart();
    wells.UpdateLevelOfDetail(v);
    const qint64 allIndicatorMs = t.restart();
    const std::size_t indicatorVertices = wells.MeshVertexCount();

    std::printf("wells %d x %d layers: made in %lld ms, grid %lld ms\n", n, layers, (long long)makeMs,
                (long long)gridMs);
    // The growth in MB is turned back into bytes and shared out: 120 MB over 100,000 wells would
    // print 1258 bytes per well.
    std::printf("memory: %.1f MB for the data, %.0f bytes per well\n", rssData - rss0,
                (rssData - rss0) * 1024 * 1024 / n);
    std::printf("frame decision (%d frames, %.0f stacks visited per frame): mean %.1f us, median %.1f us, p99 %.1f "
                "us, max %.1f us\n",
                frames, double(visits) / frames, d[0], d[1], d[2], d[3]);
    std::printf("frame update pass with mesh rebuild of changed cells: mean %.1f us, median %.1f us, p99 %.1f us, "
                "max %.1f us\n",
                p[0], p[1], p[2], p[3]);
    std::printf("all wells in detail: %lld ms (decision %lld ms), %zu vertices, RSS %.0f MB\n", (long long)allDetailMs,
                (long long)allDetailDecideMs, detailVertices, rssDetail);
    std::printf("all wells as indicators: %lld ms, %zu vertices\n", (long long)allIndicatorMs, indicatorVertices);
    return 0;
}
