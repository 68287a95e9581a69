// A 3D grid of 500 x 500 x 200 nodes (50 million, the sides as arguments) with
// three slices (one per orientation) and two iso surfaces: the time to build
// the slices and the iso surfaces, the drawables and triangles they give, and
// the frame time of an off-screen 1280 x 1024 view flying around the grid
// (the time of a frame includes reading the picture back). While flying the
// camera is navigated, so the views draw the meshes' coarse copies; the frame
// time of the still camera (full meshes) is given beside it.
// Usage: bench_grid3d_slices_iso [nx ny nz]   (needs an OpenGL display, e.g.
// xvfb-run -a -s "-screen 0 1280x1024x24" build/bin/bench_grid3d_slices_iso)
#include "kvGrid3D.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "qmGrid.h"
#include "scene/kvGLCamera.h"
#include "scene/kvGLMemoryViewer.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <osg/Drawable>
#include <osg/MatrixTransform>
#include <osg/NodeVisitor>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Drawables under a node that are switched on (hidden children are skipped).
class TBenchDrawableCount : public osg::NodeVisitor
{
public:
    TBenchDrawableCount() : osg::NodeVisitor(osg::NodeVisitor::TRAVERSE_ACTIVE_CHILDREN) {}
    void apply(osg::Drawable &) override { ++Count; }
    int Count = 0;
};

double BenchMs(const QElapsedTimer &ATimer)
{
    return double(ATimer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const int nx = argc > 3 ? std::max(2, std::atoi(argv[1])) : 500;
    const int ny = argc > 3 ? std::max(2, std::atoi(argv[2])) : 500;
    const int nz = argc > 3 ? std::max(2, std::atoi(argv[3])) : 200;
    QTemporaryDir dir;
    TekKalvoraGlobal global(QStringLiteral("bench_grid3d_slices_iso"), dir.path());
    TekKalvoraManager manager;
    global.SetKalvoraManager(&manager);
    TekKalvora scene(nullptr, true);
    ProjectSettings()->SetFalseEasting(0);
    ProjectSettings()->SetFalseNorthing(0);
    RegisterGrid3DKvObjectClasses();

    // A ball-shaped field: the distance from the grid's centre.
    QElapsedTimer t;
    t.start();
    auto grid = std::make_unique<TGrid>(TGridValueType::gvtSingle);
    grid->InitGrid(0, 0, -2.0 * (nz - 1), 10.0 * (nx - 1), 10.0 * (ny - 1), 0, nx, ny, nz, TGridValueType::gvtSingle);
    float *values = grid->ValuesSingle();
    std::int64_t idx = 0;
    for (int k = 0; k < nz; ++k)
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i, ++idx) {
                const double dx = i - nx / 2.0, dy = j - ny / 2.0, dz = (k - nz / 2.0) * 2.5;
                values[idx] = float(std::sqrt(dx * dx + dy * dy + dz * dz));
            }
    grid->UpdateValueProperties();
    std::printf("grid %d x %d x %d (%lld nodes) filled in %.0f ms\n", nx, ny, nz, (long long)grid->NumNodes(),
                BenchMs(t));

    auto *g = new TekKvGrid3D(scene.RootObjects());
    scene.RootObjects()->AddChild(g);
    g->SetNodeCubesVisible(false);
    g->SetNodePointsVisible(false);
    g->ColorScale()->InitGrayScale(0, float(std::max(nx, ny)), 2);
    t.restart();
    g->SetGrid(std::move(grid));
    std::printf("grid taken (bounding box, empty displays): %.0f ms\n", BenchMs(t));

    g->SlicesXY().AddNew();
    g->SlicesZX().AddNew();
    g->SlicesZY().AddNew();
    t.restart();
    g->UpdateSlices();
    const double slicesMs = BenchMs(t);
    int sliceTriangles = 0;
    for (TekGrid3DSlices *s : {&g->SlicesXY(), &g->SlicesZX(), &g->SlicesZY()})
        for (int i = 0; i < s->Count(); ++i)
            sliceTriangles += s->GetItem(i)->TriangleCount();
    std::printf("3 slices built:       %8.0f ms   (%d triangles)\n", slicesMs, sliceTriangles);

    const double isoValues[2] = {0.3 * std::min(nx, ny), 0.45 * std::min(nx, ny)};
    int isoTriangles = 0;
    for (double v : isoValues) {
        TekGrid3DIsoSurface *iso = g->AddNewIsoSurface();
        iso->SetValue(v);
        t.restart();
        g->UpdateIsoGrid(iso);
        iso->UpdateSurface();
        iso->UpdateVerticalScale();
        std::printf("iso surface %6.1f:    %8.0f ms   (%d triangles)\n", v, BenchMs(t), iso->TriangleCount());
        isoTriangles += iso->TriangleCount();
    }
    TBenchDrawableCount count;
    g->Node()->accept(count);
    std::printf("drawables shown by the grid object: %d (%d triangles)\n", count.Count, sliceTriangles + isoTriangles);
    int coarseTriangles = 0;
    for (TekGrid3DSlices *s : {&g->SlicesXY(), &g->SlicesZX(), &g->SlicesZY()})
        for (int i = 0; i < s->Count(); ++i)
            coarseTriangles += s->GetItem(i)->CoarseTriangleCount();
    for (int i = 0; i < g->IsoSurfaceCount(); ++i)
        coarseTriangles += g->IsoSurfaces(i)->CoarseTriangleCount();
    std::printf("coarse copies drawn while navigating: %d triangles\n", coarseTriangles);

    if (!TGLMemoryViewer::Available()) {
        std::printf("no OpenGL context here: frame times skipped\n");
        return 0;
    }
    TGLCamera camera;
    scene.RootTemp()->AddChild(&camera);
    camera.SetCameraStyle(TGLCameraStyle::csPerspective);
    camera.SetFocalLength(50);
    const osg::Vec3d centre(10.0 * (nx - 1) / 2, -2.0 * (nz - 1) / 2, -10.0 * (ny - 1) / 2);
    const double radius = 10.0 * std::max(nx, ny) * 1.2;
    camera.SetDepthOfView(4 * radius);
    TGLMemoryViewer viewer;
    viewer.Samples = 0;
    viewer.SetSize(1280, 1024);
    viewer.SetCamera(&camera);
    std::vector<double> frames, still;
    const int steps = 40;
    for (int f = 0; f < steps; ++f) {
        const double a = 2 * M_PI * f / steps;
        const osg::Vec3d eye = centre + osg::Vec3d(std::cos(a) * radius, radius * 0.5, std::sin(a) * radius);
        camera.SetAbsolutePosition(eye);
        camera.SetUp(osg::Vec3d(0, 1, 0));
        osg::Vec3d dir = centre - eye;
        dir.normalize();
        camera.SetDirection(dir);
        // Every tenth position the camera stands still for one frame.
        const bool stands = f % 10 == 5;
        global.SetNavigating(!stands);
        t.restart();
        if (!viewer.Render()) {
            std::printf("the view could not be drawn\n");
            return 1;
        }
        (stands ? still : frames).push_back(BenchMs(t));
    }
    global.SetNavigating(false);
    scene.RootTemp()->Remove(&camera);
    const double first = frames.front();
    frames.erase(frames.begin()); // the first frame makes the GL objects
    std::sort(frames.begin(), frames.end());
    std::printf("frames while flying:  first %.1f ms, median %.1f ms, slowest %.1f ms (%zu frames, 1280 x 1024)\n",
                first, frames[frames.size() / 2], frames.back(), frames.size());
    std::sort(still.begin(), still.end());
    if (!still.empty())
        std::printf("frames standing still (full meshes): median %.1f ms, slowest %.1f ms (%zu frames)\n",
                    still[still.size() / 2], still.back(), still.size());
    return 0;
}
