#pragma once
// Terrain of a surface: the square virtual grid laid over the surface grid,
// the height source that delivers the heights of one tile, the level-of-detail
// choice of the tiles drawn for a camera position and the scene node that
// draws them.
//
// Heights are produced lazily: a tile is prepared the first time a frame
// needs it and kept in a pool bounded in bytes; a grid change only empties
// the pool. Blank nodes take the value of the nearest node found along the
// axes (within 20 nodes); that fill is computed once per grid change.
//
// Level of detail. The virtual grid (N nodes a side, tiles of T nodes) is
// covered by a quadtree of chunks: a chunk of level L spans T * 2^L cells and
// is drawn with every 2^L-th node, so each chunk has (T + 1)^2 vertices. A
// chunk is split into its four children while:
//   - the quality style is full geometry and the camera is nearer to the
//     chunk than the quality distance (near ground is always drawn with every
//     node), or
//   - its node step, seen from the camera, exceeds the precision: the
//     projected size step * spacing / distance * 1000 is larger than
//     precision / 10 (precision 50 allows about 5 pixels on a 1000 pixel view).
// When the chosen chunks hold more triangles than the maximum, the precision
// is relaxed (doubled) until they fit; chunks within the quality distance are
// never coarsened. Chunk edges carry skirts so that neighbours of different
// levels leave no cracks.
#include "kvGLWrappers.h"
#include "qmTypes.h"
#include "scene/kvGLScene.h"

#include <QImage>

#include <osg/ref_ptr>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <unordered_map>
#include <vector>

class TGrid;

namespace osg {
class DrawElementsUInt;
class Geode;
class Group;
class NodeVisitor;
class StateSet;
class Texture2D;
class Uniform;
} // namespace osg

// The square virtual grid over a grid: node count N = T x C with the tile
// size T = 128 below 256 nodes on the longer side, else 256, and the tile
// count C = n div T + 1. The extent starts at the grid's MinX/MinY and spans
// N - 1 node spacings. An empty or missing grid clears the extent and sets N
// to 0; the tile size and count then keep their values.
void CalculateVirtualGridExtent(const TGrid *AGrid, TqmExtent *AExtent, int &ANodeCount, int &ATileSize,
                                int &ATileCount);

// The factor by which grid values are multiplied into heights: 32767 over the
// larger magnitude of the grid's minimum and maximum, and 1 when the two
// magnitudes are equal (an all-zero grid included) or the grid is empty.
double SurfaceHeightScale(double AMinValue, double AMaxValue, bool AEmpty);

// The shading of the terrain. A node's normal comes from the drawn slopes
// (central differences of its neighbours' heights) and is kept as signed
// bytes; the light is the shading vector n = normalise(x, y, z) taken as
// (n.x, -n.y, -n.z) against normals (east, north, up); the shade of a normal
// is its dot product with the light, clamped to 0..1, mixed with white by the
// brightness (the grey RGB(v, v, v), v = brightness x 255 div 100 in its low
// byte). The drawn colour is the texture colour times the shade. The terrain
// shader computes the same; the baked pictures use these functions.
struct TekTerrainShadingLight
{
    float X = 0, Y = 0, Z = 1;
    float Brightness = 0; // weight of the dot product against white, 0..1
};
TekTerrainShadingLight TerrainShadingLight(int ABrightness, double AVectorX, double AVectorY, double AVectorZ);

// Factors from height differences of neighbours (scaled heights, AStep nodes
// apart on each side) to the slopes of the normals: the vertical factor over
// twice the node distance, times the bump scale over 0.1.
void TerrainSlopeFactors(double AScaleX, double AScaleY, double AScaleZ, int AStep, double ABumpScale, float &AKx,
                         float &AKy);

// The normal as drawn of a node from the heights west, east, south and north
// of it, as signed bytes (east, north, up).
inline void TerrainNodeNormal(float AWest, float AEast, float ASouth, float ANorth, float AKx, float AKy,
                              std::int8_t AOut[3])
{
    float x = -(AEast - AWest) * AKx, y = -(ANorth - ASouth) * AKy, z = 1.0f;
    const float len = std::sqrt(x * x + y * y + z * z);
    x /= len;
    y /= len;
    z /= len;
    AOut[0] = std::int8_t(std::lround(x * 127));
    AOut[1] = std::int8_t(std::lround(y * 127));
    AOut[2] = std::int8_t(std::lround(z * 127));
}

// The shade (0..1) of a normal of any length.
inline float TerrainShade(const TekTerrainShadingLight &ALight, float ANx, float ANy, float ANz)
{
    const float len = std::sqrt(ANx * ANx + ANy * ANy + ANz * ANz);
    float d = len > 0 ? (ANx * ALight.X + ANy * ALight.Y + ANz * ALight.Z) / len : 0.0f;
    d = std::clamp(d, 0.0f, 1.0f);
    return 1.0f + (d - 1.0f) * ALight.Brightness;
}

// Heights of the virtual grid, tile by tile. Reading is safe from several
// threads while nobody calls Reset.
class TekSurfaceHeightSource
{
public:
    // Takes the grid (not owned; it must outlive the source or the next
    // Reset), the height scale and the virtual node count. Computes the fill
    // of blank nodes once.
    void Reset(const TGrid *AGrid, double AHeightScale, int AVirtualNodeCount);
    const TGrid *Grid() const { return FGrid; }
    double HeightScale() const { return FHeightScale; }
    int VirtualNodeCount() const { return FVirtualNodeCount; }

    // The height (grid units, not scaled) drawn at node (x, y): the node's
    // value, its fill when blank, the middle of the value range outside the
    // grid or where no fill was found.
    double NodeHeight(int AX, int AY) const;

    // The tile with its left column AXLeft, bottom row AYTop and size S into
    // AHeights (S x S, row by row, scaled by the height scale). A tile whose
    // first row lies outside the virtual grid is returned empty (false): with
    // shading rows below -1 or above N - 2, without shading rows below 0 or
    // above N - 1. Columns are not tested.
    bool PrepareTile(int AXLeft, int AYTop, int ASize, bool AShading, std::vector<float> &AHeights) const;
    // Scaled heights of ACount x ACount nodes from (AX0, AY0) every AStep
    // nodes, row by row, with the rules of NodeHeight.
    void FillHeights(int AX0, int AY0, int AStep, int ACount, float *AOut) const;
    // The same for ACountX x ACountY nodes.
    void FillHeights(int AX0, int AY0, int AStep, int ACountX, int ACountY, float *AOut) const;

private:
    const TGrid *FGrid = nullptr;
    double FHeightScale = 1;
    int FVirtualNodeCount = 0;
    double FMidValue = 0;
    std::unordered_map<std::int64_t, double> FFill; // blank node index -> its fill
};

// The renderer settings kept with the surface (and in the project XML).
enum class TekTerrainQualityStyle { hrsFullGeometry, hrsTesselated };
enum class TekTerrainOcclusionTesselate { totTesselateAlways, totTesselateIfVisible };

struct TekTerrainLodSettings
{
    double QualityDistance = 5000;
    TekTerrainQualityStyle QualityStyle = TekTerrainQualityStyle::hrsFullGeometry;
    int MaxCLODTriangles = 300000;
    int CLODPrecision = 50;
    // Kept and stored; the scene graph's own view culling does this work.
    int OcclusionFrameSkip = 0;
    TekTerrainOcclusionTesselate OcclusionTesselate = TekTerrainOcclusionTesselate::totTesselateIfVisible;
};

// One chunk of the quadtree: first node (column, row) and node step.
struct TekTerrainChunk
{
    int Level = 0;
    int X0 = 0;
    int Y0 = 0;
    int Step = 1;
    bool operator<(const TekTerrainChunk &O) const { return std::tie(Level, X0, Y0) < std::tie(O.Level, O.X0, O.Y0); }
    bool operator==(const TekTerrainChunk &O) const { return Level == O.Level && X0 == O.X0 && Y0 == O.Y0; }
};

struct TekTerrainLodInput
{
    int VirtualNodeCount = 0; // N
    int TileSize = 128;       // T
    double SpacingX = 1, SpacingY = 1;
    double MinHeight = 0, MaxHeight = 0; // in metres as drawn (value x vertical scale)
    // Camera: metres east of the first node, north of it, and height as drawn.
    double EyeX = 0, EyeY = 0, EyeZ = 0;
};

struct TekTerrainLodResult
{
    std::vector<TekTerrainChunk> Chunks;
    int Triangles = 0;        // two per cell of every chosen chunk
    double PrecisionUsed = 0; // after any relaxing for the triangle limit
};

// The chunks to draw. Empty for a virtual grid of no nodes.
TekTerrainLodResult SelectTerrainChunks(const TekTerrainLodSettings &ASettings, const TekTerrainLodInput &AInput);
// Distance from the eye to the chunk's box (0 inside).
double TerrainChunkDistance(const TekTerrainChunk &AChunk, const TekTerrainLodInput &AInput);

// The scene node that draws the terrain of one surface. It is a child of the
// surface; its local frame has X east in node columns, Y up in scaled heights
// and Z south in node rows; the node's scale turns these into metres.
//
// The viewer picks the terrain through IekKvRayPickable (its chunks are
// chosen while drawing, so a scene ray finds no faces): the surface answers
// where a ray meets its grid. The mouse events and the status text go to the
// surface through the On* handlers.
class TekGLTerrainRenderer : public TGLBaseSceneObject,
                             public IekKvRayPickable,
                             public IekKvMouseObjectEvents,
                             public IekMouseStatusText
{
public:
    explicit TekGLTerrainRenderer(TComponent *AOwner = nullptr);
    ~TekGLTerrainRenderer() override;
    QString ClassName() const override { return QStringLiteral("TekGLTerrainRenderer"); }

    std::function<bool(const osg::Vec3d &AStart, const osg::Vec3d &ADirection, osg::Vec3d &AScenePoint)> OnRayPick;
    std::function<void()> OnMouseDblClick, OnMouseDown, OnMouseShowInfo;
    std::function<QString(double AEasting, double ANorthing)> OnMouseStatusText;
    bool RayPick(const osg::Vec3d &AStart, const osg::Vec3d &ADirection, double AConeTan,
                 osg::Vec3d &AScenePoint) override
    {
        return OnRayPick && OnRayPick(AStart, ADirection, AScenePoint);
    }
    void MouseDblClick() override
    {
        if (OnMouseDblClick)
            OnMouseDblClick();
    }
    void MouseDown(Qt::MouseButton, TShiftState, int, int) override
    {
        if (OnMouseDown)
            OnMouseDown();
    }
    void MouseMove(TShiftState, int, int) override {}
    // An information click shows the surface's information.
    void MouseUp(Qt::MouseButton Button, TShiftState, int, int) override
    {
        if (ekKvIsInfoClick(Button))
            MouseShowInfo();
    }
    void MouseShowInfo() override
    {
        if (OnMouseShowInfo)
            OnMouseShowInfo();
    }
    bool MouseMovable() override { return false; }
    QString GetMouseStatusText(double AEasting, double ANorthing) override
    {
        return OnMouseStatusText ? OnMouseStatusText(AEasting, ANorthing) : QString();
    }

    TekTerrainLodSettings &Settings() { return FSettings; }
    const TekTerrainLodSettings &Settings() const { return FSettings; }
    TekSurfaceHeightSource &HeightSource() { return FHeights; }

    int TileSize() const { return FTileSize; }
    void SetTileSize(int Value) { FTileSize = Value; }
    // Pool bound in bytes (heights and meshes of prepared chunks).
    std::int64_t MaxPoolSize() const { return FMaxPoolSize; }
    void SetMaxPoolSize(std::int64_t Value);
    std::int64_t PoolSize() const;
    int PoolCount() const;
    // Forgets every prepared chunk (they are prepared again on demand).
    void MarkDirty();
    // Metres per node column and row, and the vertical factor (vertical scale
    // over the height scale).
    void SetScaling(double AX, double AY, double AZ);

    // Shading: light vector (the surface's shading vector), strength 0..100
    // and the bump scale (slope factor: 0.1 shades the slopes as drawn).
    void SetShading(bool AOn);
    bool Shading() const { return FShading; }
    void SetShadingBrightness(int AValue);
    void SetShadingVector(double AX, double AY, double AZ);
    void SetBumpScale(double AValue);
    double BumpScale() const { return FBumpScale; }
    // Opacity 0..1 (the surface's "ground" material: its diffuse alpha when it
    // blends). Below 1 the terrain is drawn after the opaque scene in two
    // passes: the first writes only its depth, the second blends its colours
    // where it is nearest, so what lies under the terrain (wells, grids) shows
    // through it, and hills behind hills or the chunks' skirts never do.
    void SetOpacity(double AValue);
    double Opacity() const { return FOpacity; }
    // The terrain is drawn see-through (an opacity below 1).
    bool Translucent() const { return FOpacity < 1; }
    // The texture image, laid over the whole virtual grid (north up); null
    // disables the texture.
    void SetTexture(const QImage *AImage);
    // Copies the rectangle of AImage (the size of the texture, top row north)
    // into the texture picture and its GL image; false when the texture has
    // another size or there is none (SetTexture then takes the whole picture).
    bool UpdateTextureRegion(const QImage &AImage, const QRect &ARect);
    bool TextureEnabled() const { return FTextureEnabled; }
    QImage TextureImage() const { return FTextureImage; }
    // The texture with the shading multiplied in as the terrain draws it at
    // full detail: each pixel's centre takes the normal of the node triangles
    // below it (interpolated as drawn) under the current light, brightness,
    // bump scale and scaling. Pure black pixels (transparent) stay black; a
    // pixel shaded down to black becomes RGB(1, 0, 0) and stays visible. A
    // null image without a texture or a grid. Rows are shaded on the cores.
    QImage ShadedTexture() const;

    // The chunks a camera at the eye position (local coordinates of this
    // node) would draw; used by the cull pass and by tests.
    TekTerrainLodResult SelectFor(const osg::Vec3d &AEyeLocal) const;
    // The drawable of a chunk, from the pool or prepared now.
    osg::Geode *ChunkGeode(const TekTerrainChunk &AChunk);
    // The chunks drawn in the last frame.
    const TekTerrainLodResult &LastSelection() const { return FLastSelection; }

private:
    friend class TekTerrainCullNode;
    osg::ref_ptr<osg::Geode> BuildChunk(const TekTerrainChunk &AChunk, std::int64_t &ABytes) const;
    void Cull(osg::NodeVisitor &ANv);
    void UpdateUniforms();

    TekTerrainLodSettings FSettings;
    TekSurfaceHeightSource FHeights;
    int FTileSize = 128;
    double FScaleX = 1, FScaleY = 1, FScaleZ = 1;
    bool FShading = true;
    int FShadingBrightness = 10;
    double FLightX = 70, FLightY = -100, FLightZ = -130;
    double FBumpScale = 0.1;
    double FOpacity = 1;
    bool FTextureEnabled = false;
    QImage FTextureImage;

    struct TPoolEntry
    {
        osg::ref_ptr<osg::Geode> Geode;
        std::int64_t Bytes = 0;
        std::list<TekTerrainChunk>::iterator Age;
    };
    std::map<TekTerrainChunk, TPoolEntry> FPool;
    std::list<TekTerrainChunk> FAges; // most recently used first
    std::int64_t FPoolBytes = 0;
    std::int64_t FMaxPoolSize = std::int64_t(1) << 30;
    mutable std::recursive_mutex FPoolLock;
    TekTerrainLodResult FLastSelection;

    osg::ref_ptr<osg::Group> FCullNode;
    mutable osg::ref_ptr<osg::DrawElementsUInt> FIndices; // shared by every chunk
    mutable int FIndicesTile = 0;
    osg::ref_ptr<osg::Texture2D> FTexture;
    osg::ref_ptr<osg::Uniform> FUShading, FUBrightness, FULight, FUTexture, FUInvN, FUOpacity;
    // The two passes of a see-through terrain: depth only, then colours blended.
    osg::ref_ptr<osg::StateSet> FDepthPass, FColorPass;
};
