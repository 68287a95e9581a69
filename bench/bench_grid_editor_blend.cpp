// Blend Multiple on a 500 x 500 x 200 Single grid: two blend rows, 150
// extruded polygons and 150 pipes of four segments, 27 sub-samples per node,
// blocks of 50 x 50 nodes; on one worker thread and on every core given to
// the process. The rows' node marking (the vector fill) is part of the time.
#include "kvGridEditor.h"
#include "kvGridEditorFills.h"
#include "kvKalvoraGlobal.h"
#include "kvObject.h"
#include "qmGrid.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThreadPool>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

namespace {

// A vector theme held in memory, so the blend can run without a dataset. One class serves both
// rows: main leaves the defaults for the polygons and changes Shape and Type for the pipes.
class BenchTheme : public TekKvObject, public IekGridEditVectorTheme
{
public:
    BenchTheme() : TekKvObject(nullptr) {}
    QObject *CreateEditor() override { return nullptr; }
    TekVectorShapeType Shape = TekVectorShapeType::stPolygon;
    int Type = 8;
    std::vector<TekVectorThemeFeature> Features;
    TekVectorShapeType ShapeType() const override { return Shape; }
    // Three node spacings of the 10 m grid; main relies on it for the pipes.
    double PipeRadius() const override { return 30; }
    int PointType() const override { return Type; }
    double PointScaleX() const override { return 1; }
    double PointScaleY() const override { return 1; }
    double PointScaleZ() const override { return 1; }
    int FeatureCount() const override { return static_cast<int>(Features.size()); }
    // Hands out a reference into the vector without a range check. A later Add may move the
    // elements, so all features are added before the fill starts.
    const TekVectorThemeFeature &Feature(int AIndex) const override { return Features[static_cast<size_t>(AIndex)]; }
    std::shared_ptr<const IekVectorThemeAttributes> Attributes() const override { return nullptr; }

    // Packs the points as one part starting at point 0: x and y go alternately into Coords and z
    // into ZFitted, so a polygon of four points gives 8 and 4 entries.
    void Add(const std::vector<std::array<double, 3>> &APoints, double AElevation, double AHeight)
    {
        TekVectorThemeFeature f;
        f.Parts = {0};
        f.Elevation = AElevation;
        f.ValueScaleZ = AHeight;
        // Starts inside out so the first point sets all four bounds; with no points the bounds
        // would stay that way.
        f.MinX = f.MinY = 1e30f;
        f.MaxX = f.MaxY = -1e30f;
        for (const auto &p : APoints) {
            f.Coords.push_back(float(p[0]));
            f.Coords.push_back(float(p[1]));
            f.ZFitted.push_back(float(p[2]));
            // Compares the values after rounding to float, so the bounds agree exactly with the
            // stored coordinates.
            f.MinX = std::min(f.MinX, float(p[0]));
            f.MaxX = std::max(f.MaxX, float(p[0]));
            f.MinY = std::min(f.MinY, float(p[1]));
            f.MaxY = std::max(f.MaxY, float(p[1]));
        }
        Features.push_back(std::move(f));
    }
};

double Seconds(std::chrono::steady_clock::time_point AStart)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - AStart).count();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    TekKalvoraGlobal global(QStringLiteral("Kalvora3DBench"), dir.path());
    const int nx = 500, ny = 500, nz = 200;
    TGrid grid(TGridValueType::gvtSingle);
    // The far sides are (n - 1) * 10 from the near ones, which puts the nodes 10 apart: x and y
    // run from 0 to 4990, z from -1000 to 990.
    grid.InitGrid(0, 0, -1000, (nx - 1) * 10.0, (ny - 1) * 10.0, -1000 + (nz - 1) * 10.0, nx, ny, nz,
                  TGridValueType::gvtSingle);
    grid.Fill(1);

    BenchTheme polygons, pipes;
    pipes.Shape = TekVectorShapeType::stPolyline;
    pipes.Type = 10;
    for (int i = 0; i < 150; ++i) {
        // The remainders scatter the shapes without a random generator, so every run gets the same
        // ones. Centres fall in 200 to 4800 and r in 100 to 400, so some polygons reach past the
        // grid: i = 14 gives cx = 234 and r = 318, with its left side at -84.
        const double cx = std::fmod(i * 331.0, 4600) + 200, cy = std::fmod(i * 577.0, 4600) + 200;
        const double r = 100 + std::fmod(i * 37.0, 300);
        polygons.Add(
            {{cx - r, cy - r * 0.6, 0}, {cx + r, cy - r, 0}, {cx + r * 0.7, cy + r, 0}, {cx - r, cy + r * 0.8, 0}},
            -900 + std::fmod(i * 113.0, 1200), 100 + std::fmod(i * 71.0, 400));
        std::vector<std::array<double, 3>> line;
        // Five points make the four segments. Each coordinate wraps by itself, so a segment can
        // cross nearly the whole grid: for i = 17, x goes from 4981 to 202.
        for (int k = 0; k < 5; ++k)
            line.push_back({std::fmod(i * 293.0 + k * 211, 4990), std::fmod(i * 149.0 + k * 97, 4990),
                            -900 + std::fmod(i * 53.0 + k * 131, 1800)});
        pipes.Add(line, 0, 1);
    }
    std::map<QString, TekKvObject *> themes{{QStringLiteral("polygons"), &polygons}, {QStringLiteral("pipes"), &pipes}};
    // The lambda holds themes by reference and gives null for names not in the map. The names in
    // the blend rows below must therefore match the map's keys.
    SetVectorThemeFinder([&](const QString &AName) -> TekKvObject * {
        auto it = themes.find(AName);
        return it == themes.end() ? nullptr : it->second;
    });

    TekGridEditorSettings s;
    s.Geometry = TekGridEditGeometry::gegVector;
    s.Algorithm = TekGridEditAlgorithm::geaBlendMultiple;
    s.SetBlanks = false;
    s.GridBlendSettings.Add(std::make_unique<TekKvGridBlendSetting>(QStringLiteral("polygons"), 0, 10,
                                                                    QStringLiteral("(none)"), QStringLiteral("(none)"),
                                                                    TekGridEditPipeMode::gepmPipe, 0, 0, 0));
    s.GridBlendSettings.Add(std::make_unique<TekKvGridBlendSetting>(QStringLiteral("pipes"), 0, 50,
                                                                    QStringLiteral("(none)"), QStringLiteral("(none)"),
                                                                    TekGridEditPipeMode::gepmPipe, 0, 0, 0));
    TekKvGridEditor engine;
    // Done once, ahead of the clock, for both thread counts.
    engine.InitShadowGrids(grid);
    TekEditNodeChanges list;
    const int all = QThreadPool::globalInstance()->maxThreadCount();
    std::printf("grid %d x %d x %d Single, 2 rows of 150 features, n = 3, blocks of 500 m, %d threads available\n", nx,
                ny, nz, all);
    // One thread first, then all; where only one is available the same run is made twice. The
    // printed change counts show whether both runs mark the same number of nodes.
    for (int threads : {1, all}) {
        TekMultiBlendRun run;
        // Three samples along each axis make 3 x 3 x 3 = 27 per node. The block size is a length,
        // so 500 at a spacing of 10 gives blocks of 50 nodes.
        run.SampleFactor = 3;
        run.BlockSize = 500;
        run.Threads = threads;
        const auto t = std::chrono::steady_clock::now();
        engine.BlendMultiFillEditNodeChanges(grid, s, list, run);
        std::printf("%d thread(s): %7.2f s, %d changes\n", threads, Seconds(t), list.Count());
    }
    // Drops the lambda before themes and the two theme objects it reaches go out of scope.
    SetVectorThemeFinder({});
    return 0;
}
