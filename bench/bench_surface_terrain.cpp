// The terrain of a surface on a large Single grid (4000 x 4000 by default,
// the side as first argument, e.g. 10000): taking the grid (virtual grid,
// height scale, fill of the blank nodes), building every finest tile of the
// terrain through the bounded pool, one frame of a moving camera (level of
// detail choice and the chunks it needs, cold and warm) and the colour-scale
// texture; reading the same grid from a Surfer 7 file is shown for scale.
#include "kvSurface.h"
#include "kvSurfaceTerrain.h"
#include "qmGrid.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

double Seconds(std::chrono::steady_clock::time_point AStart)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - AStart).count();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? std::max(16, std::atoi(argv[1])) : 4000;
    const double dx = 10;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.grd"));
    {
        TGrid grid(TGridValueType::gvtSingle);
        grid.InitGrid(500000, 6200000, 500000 + (n - 1) * dx, 6200000 + (n - 1) * dx, n, n);
        for (int y = 0; y < n; ++y) {
            float *row = grid.RowSingle(y);
            for (int x = 0; x < n; ++x)
                row[x] = (x * 31 + y * 17) % 97 == 0 ? float(TGrid::DoubleBlank)
                                                     : float(100 + 20 * std::sin(x * 0.01) * std::cos(y * 0.013));
        }
        grid.UpdateValueProperties(false);
        grid.SaveSurferBinary7(path);
    }
    auto t = std::chrono::steady_clock::now();
    auto grid = std::make_unique<TGrid>(path, false, TGridValueType::gvtSingle);
    const double read = Seconds(t);

    TekKvSurface surface;
    t = std::chrono::steady_clock::now();
    surface.SetGrid(std::move(grid));
    const double take = Seconds(t);
    TekGLTerrainRenderer *r = surface.GLTerrainRenderer();
    const int N = surface.VirtualNodeCount(), T = surface.VirtualTileSize();
    const int tiles = (n - 1) / T + 1;

    // Every finest chunk over the real grid, through the pool.
    t = std::chrono::steady_clock::now();
    std::int64_t vertices = 0;
    for (int y = 0; y < tiles; ++y)
        for (int x = 0; x < tiles; ++x)
            if (r->ChunkGeode({0, x * T, y * T, 1}))
                vertices += std::int64_t(T + 1) * (T + 1);
    const double all = Seconds(t);

    // A camera flying low across the grid: 200 frames.
    r->MarkDirty();
    double select = 0, build = 0;
    int chunks = 0, triangles = 0;
    const int frames = 200;
    for (int f = 0; f < frames; ++f) {
        const double col = (n - 1) * (0.1 + 0.8 * f / frames), row = (n - 1) * 0.5;
        const osg::Vec3d eye(col, 300.0 * surface.HDSScale(), -row); // local frame, 300 m up
        auto s0 = std::chrono::steady_clock::now();
        const TekTerrainLodResult sel = r->SelectFor(eye);
        select += Seconds(s0);
        s0 = std::chrono::steady_clock::now();
        for (const TekTerrainChunk &c : sel.Chunks)
            r->ChunkGeode(c);
        build += Seconds(s0);
        chunks += int(sel.Chunks.size());
        triangles = std::max(triangles, sel.Triangles);
    }
    // The first frame alone, cold.
    r->MarkDirty();
    const osg::Vec3d eye0((n - 1) * 0.5, 300.0 * surface.HDSScale(), -(n - 1) * 0.5);
    t = std::chrono::steady_clock::now();
    const TekTerrainLodResult first = r->SelectFor(eye0);
    for (const TekTerrainChunk &c : first.Chunks)
        r->ChunkGeode(c);
    const double cold = Seconds(t);

    surface.SurfaceBitmapMode = TekKvSurfaceBitmapMode::sbmColorScale;
    surface.ResolColorScale = 1024;
    t = std::chrono::steady_clock::now();
    const QImage texture = surface.CreateSurfaceBitmap(false);
    const double tex = Seconds(t);

    std::printf("grid %d x %d Single, virtual grid %d nodes, tiles of %d\n", n, n, N, T);
    std::printf("read Surfer 7 file alone:             %8.3f s\n", read);
    std::printf("take the grid (fill of blank nodes):  %8.3f s  (%.2f x read)\n", take, take / read);
    std::printf("build all %d finest tiles:          %8.3f s  (%.2f x read, %.1f M vertices, pool bound %.0f MB)\n",
                tiles * tiles, all, all / read, vertices / 1e6, r->MaxPoolSize() / 1e6);
    std::printf("first frame, cold (%zu chunks):        %8.3f s  (%.2f x read)\n", first.Chunks.size(), cold,
                cold / read);
    std::printf("moving camera, per frame: LOD choice %8.1f us, chunks %8.2f ms, %.1f chunks, max %d triangles\n",
                select / frames * 1e6, build / frames * 1e3, double(chunks) / frames, triangles);
    std::printf("colour-scale texture %dx%d:         %8.3f s  (%.2f x read)\n", texture.width(), texture.height(), tex,
                tex / read);
    return 0;
}
