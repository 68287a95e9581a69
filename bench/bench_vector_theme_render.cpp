// A vector theme of 10,000 line features (zigzag lines of 10 nodes on a
// 100 x 100 raster over 10 km x 10 km) shown as fences in the program's
// viewer window: the frame time with every feature drawn and with the near
// ones only (the one batched mesh, its triangle list cut to the features in
// detail), against the same fences as one scene node per feature; and the
// per-frame detail pass alone, without a change and with one (the triangle
// list rebuilt). A frame is a render read back (grabFramebuffer); the empty
// view's frame is given for reference.
// Usage: bench_vector_theme_render [features per side] [frames]
//        (needs a display: run under xvfb-run with QT_QPA_PLATFORM=xcb)
#include "kvAppDialogs.h"
#include "kvCamera.h"
#include "kvGLWrappers.h"
#include "kvGis.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvKalvoraViewer.h"
#include "kvMainForm.h"
#include "kvProgramClasses.h"
#include "kvUserQuestion.h"
#include "kvVectorTheme.h"
#include "kvViewerForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

void Pump()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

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

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int side = argc > 1 ? std::atoi(argv[1]) : 100;
    const int frames = argc > 2 ? std::atoi(argv[2]) : 30;
    QTemporaryDir dir;
    TekKalvoraGlobal global(QStringLiteral("bench_vector_theme_render"), dir.path());
    RegisterProgramClasses();
    SetModalHandler([](QDialog &) { return int(QDialog::Rejected); });
    SetMessageDlgHandler([](const QString &, TMsgDlgType, TMsgDlgButtons) { return TModalResult::mrOk; });
    TfMain main;
    main.resize(1000, 760);
    main.show();
    main.NewProject(false);
    Pump();
    TfViewer *viewer = ViewerWindows(main.MdiArea()).value(0);
    if (!viewer) {
        std::fprintf(stderr, "no viewer window\n");
        return 1;
    }
    TekKalvoraViewer *view = viewer->KalvoraViewer();
    const double e0 = 500000, n0 = 6100000, size = 100.0 * side;
    ProjectSettings()->SetFalseEasting(e0 + size / 2);
    ProjectSettings()->SetFalseNorthing(n0 + size / 2);
    ProjectSettings()->SceneExtent() = TqmExtent(e0 - 5000, e0 + size + 5000, n0 - 5000, n0 + size + 5000);
    ProjectSettings()->UpdateFlyExtent();
    auto frame = [view] {
        view->grabFramebuffer();
        QCoreApplication::processEvents();
    };
    const double empty = MedianMs(frames, frame);

    // The layer: one zigzag line of 10 nodes across each 100 m cell.
    TkvGisLayerVector layer;
    layer.AddField(QStringLiteral("ID"), TkvGisFieldType::ftNumber);
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i) {
            TkvGisShape *s = layer.CreateShape(TkvGisShapeType::stArc);
            s->AddPart();
            for (int k = 0; k < 10; ++k)
                s->AddPoint(e0 + i * 100.0 + 5 + k * 10.0, n0 + j * 100.0 + 40 + (k % 2) * 20.0);
            layer.SetField(s, QStringLiteral("ID"), j * side + i + 1);
        }
    auto *theme = new TekKvVectorTheme;
    TekKalvoraManager::Scene()->KvRootObject()->Insert(0, theme);
    theme->ThemeShapeType = TekKvShapeType::stPolyline;
    theme->Set().PointType = pskFreeform;
    theme->Set().PointScaleZ = 20;
    std::vector<TekXYZPoint> points;
    std::vector<TekVectorThemePoint> features;
    QElapsedTimer t;
    t.start();
    theme->BuildPointsFromLayer(layer, TqmExtent(e0 - 1, e0 + size + 1, n0 - 1, n0 + size + 1), QStringLiteral("ID"),
                                QString(), nullptr, points, features);
    theme->SetFeatures(std::move(points), std::move(features));
    const double buildMs = double(t.nsecsElapsed()) / 1e6;
    std::printf("features: %d, triangles: %d, build (points and batched mesh): %.1f ms\n", theme->FeatureCount(),
                theme->FeatureTriangleCount(), buildMs);
    std::printf("empty view frame: %.2f ms\n", empty);

    // From 1 km south of the area, 1 km up, looking at its centre.
    TekKvCamera *camera = view->KvCamera();
    camera->GoToTarget(e0 + size / 2, n0 - 1000, 1000);
    camera->PointToTarget(e0 + size / 2, n0 + size / 2, 0);
    struct TCase
    {
        const char *Name;
        double MaxDist;
    };
    for (const TCase &c : {TCase{"all features drawn", 1e7}, TCase{"near features drawn (3 km)", 3000}}) {
        theme->PointMaxDist = c.MaxDist;
        for (int i = 0; i < 4; ++i)
            frame();
        int drawn = 0;
        for (int f = 0; f < theme->FeatureCount(); ++f)
            drawn += theme->FeatureDetailVisible(f) ? 1 : 0;
        std::printf("batched mesh, %s: %d features, %d triangles, frame %.2f ms\n", c.Name, drawn,
                    theme->DrawnFeatureTriangleCount(), MedianMs(frames, frame));
    }

    // The detail pass alone for the camera of the view: no change, and a
    // change of every feature (all in, all out) with the triangle list rebuilt.
    const osg::Vec3d eye = camera->AbsolutePosition();
    theme->PointMaxDist = 3000;
    theme->UpdateDetailVisibility(eye, 360);
    const double pass = MedianMs(frames, [&] { theme->UpdateDetailVisibility(eye, 360); });
    bool in = false;
    const double passChange = MedianMs(frames, [&] {
        theme->PointMaxDist = in ? 1e7 : 0;
        in = !in;
        theme->UpdateDetailVisibility(eye, 360);
    });
    std::printf("detail pass: %.3f ms unchanged, %.3f ms with every feature switched\n", pass, passChange);

    // The same fences as one scene node per feature (what one shape per
    // point would draw), the batched mesh hidden.
    theme->PointMaxDist = 1e7;
    for (int i = 0; i < 4; ++i)
        frame();
    const TGLMeshObject *all = theme->GLFeatures()->MeshObjects(0);
    auto *nodes = new TGLDummyCube;
    TekKalvoraManager::Scene()->KvRootObject()->AddChild(nodes);
    const std::vector<std::uint32_t> &ix = all->Indices;
    // Each feature's walls are 9 segments of 2 triangles, in feature order.
    const size_t perFeature = 9 * 2 * 3;
    for (size_t f = 0; f + perFeature <= ix.size(); f += perFeature) {
        auto *ff = new TekGLFreeform(nodes);
        nodes->AddChild(ff);
        TGLMeshObject *m = ff->AddMeshObject();
        for (size_t k = f; k < f + perFeature; ++k) {
            m->Indices.push_back(std::uint32_t(m->Vertices.size()));
            m->Vertices.push_back(all->Vertices[ix[k]]);
            m->Normals.push_back(all->Normals.empty() ? osg::Vec3f(0, 0, 1) : all->Normals[ix[k]]);
            m->Colors.push_back(all->Colors[ix[k]]);
        }
        ff->StructureChanged();
    }
    theme->GLFeatures()->SetVisible(false);
    for (int i = 0; i < 4; ++i)
        frame();
    std::printf("one node per feature, all drawn: %d nodes, frame %.2f ms\n", nodes->Count(), MedianMs(frames, frame));
    return 0;
}
