// The airborne-survey animation flying its loop along a flight line of 10,000
// positions over a terrain surface, painting its footprint onto a conductor
// surface, in a scene that also holds the stacks benchmark's wells: the time
// of one frame's update (the cadencer step with the flight, the rings and the
// footprint painting), without drawing.
//
//   bench_skytem_flight [positions] [wells] [frames] [delay frames]
#include "kvAnimationSkyTEM.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraSettings.h"
#include "kvMovement.h"
#include "kvSurface.h"
#include "kvWells.h"
#include "qmGrid.h"
#include "scene/kvGLCadencer.h"

#include <QGuiApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

// Builds a scene of two surfaces, many wells and one flight path, starts the animation on it and
// times each cadencer step by itself. BenchSurface makes both surfaces; the animation is given
// them and the path by display name, so the strings in main must agree. Time is simulated: main
// advances a variable that the cadencer reads as its clock, then calls Progress once per frame.
// The scene and the cadencer are handed to the global object before Start and taken back at the
// end.
TekKvSurface *BenchSurface(TekKvObject *ARoot, const QString &AName, double ABase)
{
    auto *s = new TekKvSurface(ARoot);
    ARoot->AddChild(s);
    s->SetSilentDisplayName(AName);
    auto grid = std::make_unique<TGrid>();
    // 201 nodes over 100 km put a node every 500 m. The extent covers the wells and the whole
    // flight line.
    grid->InitGrid(500000.0, 6100000.0, 600000.0, 6200000.0, 201, 201, true);
    for (int y = 0; y < 201; ++y)
        for (int x = 0; x < 201; ++x)
            grid->SetValue(x, y, ABase + 20 * std::sin(x * 0.05) * std::cos(y * 0.07));
    s->SetGrid(std::move(grid));
    QImage picture(1024, 1024, QImage::Format_ARGB32);
    picture.fill(QColor(90, 140, 60));
    s->SetSurfaceTexture(&picture);
    return s;
}

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin when the application object is constructed, so this has to come
    // first; with offscreen no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int positions = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int wellCount = argc > 2 ? std::atoi(argv[2]) : 100000;
    const int frames = argc > 3 ? std::atoi(argv[3]) : 2000;
    const int delayFrames = argc > 4 ? std::atoi(argv[4]) : 0;
    QTemporaryDir temp;
    TekKalvoraGlobal global(QStringLiteral("Kalvora3DBench"), temp.path());
    ProjectSettings()->SetFalseEasting(500000);
    ProjectSettings()->SetFalseNorthing(6200000);
    ProjectSettings()->SetVerticalScale(5);

    TekKalvora scene(nullptr, true);
    global.SetKalvora(&scene);
    auto *root = new TekKvRootObject(&scene);
    scene.RootObjects()->AddChild(root);

    // The stacks benchmark's wells: 100,000 wells of 10 layers each.
    auto *wells = new TekKvWells(root);
    root->AddChild(wells);
    wells->LabelTopSettings()->Visible = false;
    wells->LabelLayerSettings()->Visible = false;
    // The fixed seed gives the same wells in every run with the same standard library.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> ux(500000, 600000), uy(6100000, 6200000), uz(0, 80);
    for (int i = 0; i < wellCount; ++i) {
        auto s = wells->CreateStack();
        s->SetIDStr(QString::number(100000 + i));
        s->SetEasting(ux(rng));
        s->SetNorthing(uy(rng));
        s->SetElevation(uz(rng));
        for (int l = 0; l < 10; ++l) {
            // Layers join without gaps: l = 0 spans 0 to 5, l = 9 spans 45 to 50, numbered 1 to
            // 10.
            auto *info = static_cast<TekKvCylinderLayerWellInfo *>(s->CylinderLayerInfos()->Add(s.get()));
            info->Top = float(l * 5);
            info->Bottom = float(l * 5 + 5);
            info->LayerNumber = std::uint16_t(l + 1);
            info->SetCode(QStringLiteral("ML"));
        }
        // The move leaves s empty, so the stack has to be filled before this call.
        wells->AddStack(std::move(s));
    }

    // The waves add at most 20 either way, so Terrain stays within 20 .. 60 and Conductor within
    // -50 .. -10, and the two never cross.
    BenchSurface(root, QStringLiteral("Terrain"), 40);
    BenchSurface(root, QStringLiteral("Conductor"), -30);
    // A flight line of back-and-forth lines 200 m apart, one position every 50 m.
    auto *path = new TekKvMovement(root);
    root->AddChild(path);
    path->SetSilentDisplayName(QStringLiteral("Flight Line"));
    for (int i = 0; i < positions; ++i) {
        const int line = i / 400, along = i % 400;
        TekWaypoint *wp = path->AddWaypoint();
        wp->SetEasting(505000 + (line % 2 ? 399 - along : along) * 50.0);
        wp->SetNorthing(6105000 + line * 200.0);
        wp->SetElevation(0);
        wp->SetOrigElevation(0);
        wp->SetSpeed(30);
    }
    auto *animation = new TekKvAnimationSkyTEM(root);
    root->AddChild(animation);
    animation->SetTerrainName(QStringLiteral("Terrain"));
    animation->SetKGLTerrainName(QStringLiteral("Conductor"));
    animation->SetAnimMovementName(QStringLiteral("Flight Line"));
    animation->SetDelayFrames(delayFrames);

    double now = 0;
    TGLCadencer cadencer;
    // The lambda holds a reference to now, which is declared before the cadencer and so outlives
    // it. Each frame advances 1/60 s however long the update really took.
    cadencer.SetClock([&now] { return now; });
    cadencer.SetScene(&scene);
    global.SetCadencer(&cadencer);
    QElapsedTimer t;
    t.start();
    if (!animation->Start()) {
        std::printf("the animation did not start\n");
        return 1;
    }
    const qint64 startMs = t.restart();

    std::vector<double> us;
    us.reserve(std::size_t(frames));
    // The loop ends early if the animation stops by itself, so us may hold fewer entries than
    // frames; the report therefore uses us.size() and is left out when nothing was measured.
    for (int f = 0; f < frames && animation->Running(); ++f) {
        now += 1.0 / 60;
        QElapsedTimer ft;
        ft.start();
        cadencer.Progress();
        us.push_back(ft.nsecsElapsed() / 1000.0);
    }
    // Sorting lets the median and p99 be read by index: with 2000 frames they are entries 1000 and
    // 1980, and the last entry is the maximum.
    std::sort(us.begin(), us.end());
    double sum = 0;
    for (double x : us)
        sum += x;
    std::printf("flight line of %d positions over %d wells: start %lld ms\n", positions, wellCount, (long long)startMs);
    if (!us.empty())
        std::printf(
            "frame update (%zu frames): mean %.1f us, median %.1f us, p99 %.1f us, max %.1f us (goal: 2000 us)\n",
            us.size(), sum / double(us.size()), us[us.size() / 2], us[std::size_t(double(us.size()) * 0.99)],
            us.back());
    animation->Stop();
    // Cadencer and scene are destroyed before global, being declared after it, so its pointers to
    // them are cleared first.
    global.SetCadencer(nullptr);
    global.SetKalvora(nullptr);
    return 0;
}
