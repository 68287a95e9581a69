/*
 * Draws a grid as a quadtree of textured height chunks made on demand, and bakes the same shading
 * into a copy of the texture. The height source gives a height for any node of the square virtual
 * grid, also outside the real one. In a cull traversal the renderer selects chunks for the eye,
 * takes them from a size-limited pool or builds them, and passes them to the visitor. The pool,
 * its age list and the last selection share FPoolLock. Once the height source has been reset,
 * MarkDirty must run, because pooled chunks keep their old heights.
 */
#include "kvSurfaceTerrain.h"

#include "qmGrid.h"

#include <osg/BlendFunc>
#include <osg/ColorMask>
#include <osg/Depth>
#include <osg/Geode>
#include <osg/Geometry>
#include <osg/Group>
#include <osg/Image>
#include <osg/Program>
#include <osg/Shader>
#include <osg/StateSet>
#include <osg/Texture2D>
#include <osg/Uniform>
#include <osgUtil/CullVisitor>

#include <QThread>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <vector>

// ---------------------------------------------------------------- virtual grid

void CalculateVirtualGridExtent(const TGrid *AGrid, TqmExtent *AExtent, int &ANodeCount, int &ATileSize,
                                int &ATileCount)
{
    // For a missing or empty grid the extent is cleared and the node count is 0, but the tile size
    // and tile count keep the caller's values, so test the node count first.
    if (AExtent)
        AExtent->Clear();
    ANodeCount = 0;
    if (!AGrid || AGrid->Empty())
        return;
    const int n = std::max(AGrid->NumNodesX(), AGrid->NumNodesY());
    ATileSize = n < 256 ? 128 : 256;
    // The virtual side is always larger than the longer grid side. A 300 x 200 grid gets tiles of
    // 256, 2 tiles a side and 512 virtual nodes; 256 nodes also give 512.
    ATileCount = n / ATileSize + 1;
    ANodeCount = ATileSize * ATileCount;
    if (AExtent) {
        AExtent->SetMinX(AGrid->MinX());
        AExtent->SetMinY(AGrid->MinY());
        // N nodes span N - 1 spacings. The extent starts at the grid's own south-west corner, so
        // the padding lies to the east and north.
        AExtent->SetMaxX(AGrid->MinX() + (ANodeCount - 1) * AGrid->NodeSpacingX());
        AExtent->SetMaxY(AGrid->MinY() + (ANodeCount - 1) * AGrid->NodeSpacingY());
    }
}

// Factor that brings the value of largest magnitude to 32767: a range of -50 to 200 gives 32767 /
// 200 = 163.835. Heights from FillHeights carry this factor, while those from NodeHeight do not.
double SurfaceHeightScale(double AMinValue, double AMaxValue, bool AEmpty)
{
    if (AEmpty)
        return 1;
    const double a = std::abs(AMaxValue), b = std::abs(AMinValue);
    double m = 32767;
    if (a > b)
        m = a;
    else if (b > a)
        m = b;
    if (m == 0)
        return 1;
    return 32767 / m;
}

// ---------------------------------------------------------------- shading

TekTerrainShadingLight TerrainShadingLight(int ABrightness, double AVectorX, double AVectorY, double AVectorZ)
{
    TekTerrainShadingLight l;
    // The environment grey RGB(v, v, v), v = brightness x 255 div 100 in its low byte.
    const int v = (ABrightness * 255 / 100) & 0xFF;
    l.Brightness = float(v) / 255.0f;
    double x = AVectorX, y = AVectorY, z = AVectorZ;
    // A zero vector stays zero instead of being divided by its length. Its dot product with any
    // normal is 0, which leaves an even shade of 1 - brightness.
    if (const double len = std::sqrt(x * x + y * y + z * z); len > 0) {
        x /= len;
        y /= len;
        z /= len;
    }
    // The light colour (0.5 + 0.5 x, 0.5 - 0.5 y, 0.5 - 0.5 z) against normals
    // encoded as 0.5 + 0.5 n gives the dot product with (x, -y, -z).
    l.X = float(x);
    l.Y = float(-y);
    l.Z = float(-z);
    return l;
}

// Factors that turn a height difference between the two neighbours of a sample into a slope. The
// neighbours are 2 x AStep nodes apart: with a vertical scale of 2, a step of 4, a spacing of 25
// and a bump scale of 0.1 the factor is 2 / 200 = 0.01, so a difference of 10 gives a slope of
// 0.1. The lower bound on the spacing prevents a division by zero.
void TerrainSlopeFactors(double AScaleX, double AScaleY, double AScaleZ, int AStep, double ABumpScale, float &AKx,
                         float &AKy)
{
    // Slopes as drawn (metres per metre at the vertical scale); the contrast
    // (bump scale x 128, 12.8 by default) scales them, 12.8 keeps them true.
    AKx = float(AScaleZ / (2.0 * AStep * std::max(1e-12, std::abs(AScaleX))) * ABumpScale / 0.1);
    AKy = float(AScaleZ / (2.0 * AStep * std::max(1e-12, std::abs(AScaleY))) * ABumpScale / 0.1);
}

// ---------------------------------------------------------------- height source

void TekSurfaceHeightSource::Reset(const TGrid *AGrid, double AHeightScale, int AVirtualNodeCount)
{
    // Only the pointer to the grid is kept, while the middle value and the fills for blank nodes
    // are worked out once here. Changed grid values therefore need another Reset, or new blanks
    // would get the middle value and old fills would stay.
    FGrid = AGrid;
    FHeightScale = AHeightScale;
    FVirtualNodeCount = AVirtualNodeCount;
    // Cleared before the early return, so that a missing or empty grid does not keep fills of the
    // previous one.
    FFill.clear();
    FMidValue = 0;
    if (!FGrid || FGrid->Empty() || !FGrid->HasValues())
        return;
    auto *g = const_cast<TGrid *>(FGrid);
    FMidValue = (g->MinValue() + g->MaxValue()) / 2;
    if (!g->HasBlankValues())
        return;
    const int nx = FGrid->NumNodesX(), ny = FGrid->NumNodesY();
    for (int y = 0; y < ny; ++y)
        for (int x = 0; x < nx; ++x)
            if (FGrid->IsBlankValue(FGrid->GetValue(x, y))) {
                double v = FGrid->GetClosestValue(x, y, 20);
                // A blank node with no value near enough takes the middle of the value range,
                // which keeps it inside the bounds worked out from the minimum and maximum.
                if (FGrid->IsBlankValue(v))
                    v = FMidValue;
                // The key is the row-major node index, widened before the product so that large
                // grids do not overflow. NodeHeight must build it in the same way.
                FFill.emplace(std::int64_t(y) * nx + x, v);
            }
}

// Height in grid units, without the height scale. Nodes outside the grid give the middle value,
// which makes the padding of the virtual grid a flat plain; blank nodes give the fill prepared by
// Reset.
double TekSurfaceHeightSource::NodeHeight(int AX, int AY) const
{
    if (!FGrid || AX < 0 || AY < 0 || AX >= FGrid->NumNodesX() || AY >= FGrid->NumNodesY() || !FGrid->HasValues())
        return FMidValue;
    const double v = FGrid->GetValue(AX, AY);
    if (!FGrid->IsBlankValue(v))
        return v;
    const auto it = FFill.find(std::int64_t(AY) * FGrid->NumNodesX() + AX);
    return it == FFill.end() ? FMidValue : it->second;
}

// Fills ASize x ASize scaled heights at full resolution. Only the first row decides whether there
// is a tile: with 512 virtual nodes it may be -1 to 510 with shading and 0 to 511 without. Columns
// are not tested, and those outside the grid get the middle height. When the result is false,
// AHeights is empty.
bool TekSurfaceHeightSource::PrepareTile(int AXLeft, int AYTop, int ASize, bool AShading,
                                         std::vector<float> &AHeights) const
{
    AHeights.clear();
    if (!FGrid || ASize <= 0)
        return false;
    const int n = FVirtualNodeCount;
    if (AShading ? (AYTop < -1 || AYTop > n - 2) : (AYTop < 0 || AYTop > n - 1))
        return false;
    AHeights.resize(std::size_t(ASize) * std::size_t(ASize));
    FillHeights(AXLeft, AYTop, 1, ASize, AHeights.data());
    return true;
}

// ---------------------------------------------------------------- level of detail

namespace {

// Smallest level at which one chunk of AT x 2^level cells covers all AN - 1 cells: 512 nodes and
// tiles of 256 give level 1, as 256 < 511 <= 512. The cap of 24 keeps the root step 1 << level
// within an int.
int RootLevel(int AN, int AT)
{
    int level = 0;
    while (std::int64_t(AT) << level < std::int64_t(AN - 1) && level < 24)
        ++level;
    return level;
}

} // namespace

// Distance from the eye to the box around the chunk, 0 inside it. The box has the height range of
// the whole terrain, so the distance is never larger than to the chunk's real surface and a chunk
// is not judged too far away. An eye 30 above the range and 40 east of the edge is 50 away.
double TerrainChunkDistance(const TekTerrainChunk &AChunk, const TekTerrainLodInput &AInput)
{
    const double span = double(AChunk.Step) * AInput.TileSize;
    const double x0 = AChunk.X0 * AInput.SpacingX, x1 = (AChunk.X0 + span) * AInput.SpacingX;
    const double y0 = AChunk.Y0 * AInput.SpacingY, y1 = (AChunk.Y0 + span) * AInput.SpacingY;
    auto axis = [](double v, double lo, double hi) { return v < lo ? lo - v : (v > hi ? v - hi : 0.0); };
    // A negative spacing swaps the two ends, and the axis test needs them in ascending order.
    const double dx = axis(AInput.EyeX, std::min(x0, x1), std::max(x0, x1));
    const double dy = axis(AInput.EyeY, std::min(y0, y1), std::max(y0, y1));
    const double dz = axis(AInput.EyeZ, AInput.MinHeight, AInput.MaxHeight);
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Walks a quadtree from one root chunk and splits chunks until they are fine enough for their
// distance. If the result has too many triangles, the whole walk is repeated with a coarser
// precision. The chunks come out sorted, which the pool's binary search relies on; a virtual grid
// of one node or fewer gives none.
TekTerrainLodResult SelectTerrainChunks(const TekTerrainLodSettings &ASettings, const TekTerrainLodInput &AInput)
{
    TekTerrainLodResult result;
    const int n = AInput.VirtualNodeCount, t = std::max(1, AInput.TileSize);
    if (n <= 1)
        return result;
    const int root = RootLevel(n, t);
    const double spacing = std::max(std::abs(AInput.SpacingX), std::abs(AInput.SpacingY));
    const bool full = ASettings.QualityStyle == TekTerrainQualityStyle::hrsFullGeometry;
    // Two triangles per cell. The skirts are not counted, so the limit applies to the surface
    // alone.
    const std::int64_t trianglesPerChunk = 2LL * t * t;
    double precision = std::max(1, ASettings.CLODPrecision) / 10.0;
    for (int attempt = 0; attempt < 40; ++attempt) {
        result.Chunks.clear();
        // The step of a chunk is always 2^level nodes, so halving it at a split reaches exactly 1
        // at level 0.
        std::vector<TekTerrainChunk> stack{{root, 0, 0, 1 << root}};
        while (!stack.empty()) {
            const TekTerrainChunk c = stack.back();
            stack.pop_back();
            // Chunks starting beyond the last node hold nothing.
            if (c.X0 > n - 1 || c.Y0 > n - 1)
                continue;
            bool split = false;
            if (c.Level > 0) {
                // In full geometry, chunks nearer than the quality distance are split down to
                // level 0 whatever the precision; farther ones follow the rule of the other
                // styles. With a precision setting of 50 (5 here), a step of 4 and a spacing of
                // 25, a chunk is split when 100000 > 5 x d, so nearer than 20000.
                const double d = TerrainChunkDistance(c, AInput);
                if (full && d < ASettings.QualityDistance)
                    split = true;
                else
                    split = c.Step * spacing * 1000.0 > precision * std::max(d, 1e-9);
            }
            if (!split) {
                result.Chunks.push_back(c);
                continue;
            }
            const int half = c.Step / 2, off = half * t;
            // The children start half a chunk apart: for tiles of 256 and a step of 4 the offset
            // is 2 x 256 = 512 nodes. Together they cover the parent exactly; those beyond the
            // last node are dropped when popped.
            for (const auto &[ox, oy] : {std::pair{0, 0}, {off, 0}, {0, off}, {off, off}})
                stack.push_back({c.Level - 1, c.X0 + ox, c.Y0 + oy, half});
        }
        result.Triangles = int(std::min<std::int64_t>(std::int64_t(result.Chunks.size()) * trianglesPerChunk,
                                                      std::numeric_limits<int>::max()));
        result.PrecisionUsed = precision * 10;
        // A limit of 0 or less means no limit. Full geometry near the eye does not react to the
        // precision, so the limit may never be met; the count of attempts then ends the search and
        // the last selection is used.
        if (ASettings.MaxCLODTriangles <= 0 || result.Triangles <= ASettings.MaxCLODTriangles)
            break;
        precision *= 2;
    }
    std::sort(result.Chunks.begin(), result.Chunks.end());
    return result;
}

// ---------------------------------------------------------------- renderer

namespace {

// Two normals go to the fragment shader because two lightings use them: vNormal stays in grid axes
// (east, north, up) for the terrain's own light in kvLight, while vEyeNormal is turned into the
// eye's frame for the scene's lights.
const char *kVertexShader = R"(#version 120
uniform float kvInvN;
varying vec3 vNormal;
varying vec3 vEyeNormal;
varying vec3 vEyePos;
varying vec2 vTex;
void main()
{
    vNormal = gl_Normal;
    // The normal holds the drawn slopes (east, north, up): in the node's axes
    // (east, up, south) and with the node's scale undone by the normal
    // matrix, it points in the eye's frame as drawn.
    mat3 m = mat3(gl_ModelViewMatrix);
    vec3 scale = vec3(length(m[0]), length(m[1]), length(m[2]));
    vEyeNormal = gl_NormalMatrix * (vec3(gl_Normal.x, gl_Normal.z, -gl_Normal.y) * scale);
    vEyePos = vec3(gl_ModelViewMatrix * gl_Vertex);
    // The texture spans the virtual grid: column and row over N - 1.
    vTex = vec2(gl_Vertex.x, -gl_Vertex.z) * kvInvN;
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
}
)";

// The shading of the terrain: the light colour holds the light direction as
// (0.5 + 0.5 x, 0.5 - 0.5 y, 0.5 - 0.5 z); the dot product with the normal is
// mixed with white by the brightness and multiplies the texture (TerrainShade
// computes the same for baked pictures). Pure black texels are transparent.
// Then the scene's lights light it as they light every other surface: the
// ambient light of the scene, and of each light that shines (the view tells
// which, kvLightOn) its ambient part and its diffuse part by the angle at
// which it falls on the ground.
const char *kFragmentShader = R"(#version 120
uniform sampler2D kvGround;
uniform bool kvShading;
uniform bool kvTextured;
uniform float kvOpacity;
uniform float kvBrightness;
uniform vec3 kvLight;
uniform bool kvLightOn[8];
varying vec3 vNormal;
varying vec3 vEyeNormal;
varying vec3 vEyePos;
varying vec2 vTex;
void main()
{
    vec4 ground = kvTextured ? texture2D(kvGround, vTex) : vec4(0.5, 0.5, 0.5, 1.0);
    if (kvTextured && max(ground.r, max(ground.g, ground.b)) < 0.5 / 255.0)
        discard;
    float shade = 1.0;
    if (kvShading) {
        float d = clamp(dot(normalize(vNormal), kvLight), 0.0, 1.0);
        shade = mix(1.0, d, kvBrightness);
    }
    vec3 n = normalize(vEyeNormal);
    vec3 lit = gl_LightModel.ambient.rgb;
    for (int i = 0; i < 8; ++i) {
        if (!kvLightOn[i])
            continue;
        vec4 p = gl_LightSource[i].position;
        vec3 l = normalize(p.w == 0.0 ? p.xyz : p.xyz - vEyePos);
        lit += gl_LightSource[i].ambient.rgb + gl_LightSource[i].diffuse.rgb * max(dot(n, l), 0.0);
    }
    gl_FragColor = vec4(min(ground.rgb * shade * lit, vec3(1.0)), kvOpacity);
}
)";

} // namespace

// Scene node that lets the renderer choose the geometry anew in each cull traversal. The chunks
// are never added as its children, so other visitors find no terrain below it.
class TekTerrainCullNode : public osg::Group
{
public:
    explicit TekTerrainCullNode(TekGLTerrainRenderer *ARenderer) : FRenderer(ARenderer) {}
    // Not owned. The renderer's destructor sets it to null, since the scene graph may hold a
    // reference to this node for longer; the methods therefore test it.
    TekGLTerrainRenderer *FRenderer;

    void traverse(osg::NodeVisitor &ANv) override
    {
        if (FRenderer && ANv.getVisitorType() == osg::NodeVisitor::CULL_VISITOR)
            FRenderer->Cull(ANv);
        else
            osg::Group::traverse(ANv);
    }

    osg::BoundingSphere computeBound() const override
    {
        if (!FRenderer)
            return osg::BoundingSphere();
        const TekSurfaceHeightSource &h = FRenderer->FHeights;
        const int n = h.VirtualNodeCount();
        if (n <= 1 || !h.Grid())
            return osg::BoundingSphere();
        auto *g = const_cast<TGrid *>(h.Grid());
        const double lo = g->HasValues() ? g->MinValue() * h.HeightScale() : 0;
        const double hi = g->HasValues() ? g->MaxValue() * h.HeightScale() : 0;
        // Local axes are column, scaled height and minus row, so the square reaches from -(n - 1)
        // to 0 in Z. Heights are sorted because a negative factor would turn them round.
        osg::BoundingBox box(0, float(std::min(lo, hi)), -float(n - 1), float(n - 1), float(std::max(lo, hi)), 0);
        return osg::BoundingSphere(box);
    }
};

TekGLTerrainRenderer::TekGLTerrainRenderer(TComponent *AOwner) : TGLBaseSceneObject(AOwner)
{
    FCullNode = new TekTerrainCullNode(this);
    Content()->addChild(FCullNode);
    osg::StateSet *ss = FCullNode->getOrCreateStateSet();
    auto *program = new osg::Program;
    program->addShader(new osg::Shader(osg::Shader::VERTEX, kVertexShader));
    program->addShader(new osg::Shader(osg::Shader::FRAGMENT, kFragmentShader));
    ss->setAttributeAndModes(program, osg::StateAttribute::ON);
    FTexture = new osg::Texture2D;
    FTexture->setWrap(osg::Texture::WRAP_S, osg::Texture::CLAMP_TO_BORDER);
    FTexture->setWrap(osg::Texture::WRAP_T, osg::Texture::CLAMP_TO_BORDER);
    // Samples beyond the picture are black, and the fragment shader discards black, so nothing is
    // drawn there instead of a stretched edge.
    FTexture->setBorderColor(osg::Vec4d(0, 0, 0, 1));
    FTexture->setFilter(osg::Texture::MIN_FILTER, osg::Texture::LINEAR);
    FTexture->setFilter(osg::Texture::MAG_FILTER, osg::Texture::LINEAR);
    FTexture->setResizeNonPowerOfTwoHint(false);
    ss->setTextureAttributeAndModes(0, FTexture, osg::StateAttribute::ON);
    FUTexture = new osg::Uniform("kvGround", 0);
    FUShading = new osg::Uniform("kvShading", true);
    FUBrightness = new osg::Uniform("kvBrightness", 0.1f);
    FULight = new osg::Uniform("kvLight", osg::Vec3f(0, 0, 1));
    ss->addUniform(FUTexture);
    ss->addUniform(FUShading);
    ss->addUniform(FUBrightness);
    ss->addUniform(FULight);
    // SetTexture looks this uniform up by its name, so the name must stay the same there, here and
    // in the shader.
    ss->addUniform(new osg::Uniform("kvTextured", false));
    FUInvN = new osg::Uniform("kvInvN", 1.0f);
    ss->addUniform(FUInvN);
    FUOpacity = new osg::Uniform("kvOpacity", 1.0f);
    ss->addUniform(FUOpacity);
    // A see-through terrain comes after the opaque scene: its depth first
    // (no colour), then its colours where it is the nearest surface.
    FDepthPass = new osg::StateSet;
    FDepthPass->setAttributeAndModes(new osg::ColorMask(false, false, false, false), osg::StateAttribute::ON);
    FDepthPass->setAttributeAndModes(new osg::Depth(osg::Depth::LESS, 0, 1, true), osg::StateAttribute::ON);
    FDepthPass->setMode(GL_BLEND, osg::StateAttribute::OFF);
    // Both passes run the terrain's program, so transparent texels are discarded here as well and
    // leave no depth behind that would hide the scene seen through them.
    FDepthPass->setRenderBinDetails(9, "RenderBin");
    FColorPass = new osg::StateSet;
    // The second pass draws the same triangles at the same depth, so the test has to accept equal
    // values; LESS would reject every pixel of the terrain.
    FColorPass->setAttributeAndModes(new osg::Depth(osg::Depth::LEQUAL, 0, 1, false), osg::StateAttribute::ON);
    FColorPass->setAttributeAndModes(new osg::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA), osg::StateAttribute::ON);
    FColorPass->setRenderBinDetails(10, "DepthSortedBin");
    // Replaces the starting values of the shading uniforms above by those that follow from the
    // members.
    UpdateUniforms();
}

TekGLTerrainRenderer::~TekGLTerrainRenderer()
{
    if (auto *c = dynamic_cast<TekTerrainCullNode *>(FCullNode.get()))
        c->FRenderer = nullptr;
}

void TekGLTerrainRenderer::SetMaxPoolSize(std::int64_t Value)
{
    // Lowering the limit frees nothing at once: chunks are given back when ChunkGeode next builds
    // one.
    std::lock_guard lock(FPoolLock);
    FMaxPoolSize = std::max<std::int64_t>(Value, 0);
}

std::int64_t TekGLTerrainRenderer::PoolSize() const
{
    std::lock_guard lock(FPoolLock);
    return FPoolBytes;
}

int TekGLTerrainRenderer::PoolCount() const
{
    std::lock_guard lock(FPoolLock);
    return int(FPool.size());
}

// Drops all pooled chunks, so that the next cull builds them from the present heights, scales and
// bump scale. It must follow a change of the height source, because the texture factor and the
// bound also depend on the virtual node count.
void TekGLTerrainRenderer::MarkDirty()
{
    std::lock_guard lock(FPoolLock);
    FPool.clear();
    FAges.clear();
    FPoolBytes = 0;
    FLastSelection = {};
    const int n = FHeights.VirtualNodeCount();
    // Column n - 1 lands on texture coordinate 1. With one node or none the factor is 1, which
    // avoids a division by zero.
    FUInvN->set(n > 1 ? float(1.0 / double(n - 1)) : 1.0f);
    FCullNode->dirtyBound();
}

void TekGLTerrainRenderer::SetScaling(double AX, double AY, double AZ)
{
    // The pool may be cleared before the new factors are stored, as nothing is rebuilt until the
    // next cull.
    if (AX != FScaleX || AY != FScaleY || AZ != FScaleZ)
        MarkDirty(); // the normals follow the drawn slopes
    FScaleX = AX;
    FScaleY = AY;
    FScaleZ = AZ;
    // Local X = column, Y = scaled height, Z = -row (south).
    SetScale(AX, AZ, AY);
}

void TekGLTerrainRenderer::SetShading(bool AOn)
{
    FShading = AOn;
    UpdateUniforms();
}

void TekGLTerrainRenderer::SetShadingBrightness(int AValue)
{
    FShadingBrightness = AValue;
    UpdateUniforms();
}

// Light direction, brightness and the shading switch only change uniforms, so the pooled chunks
// stay valid, unlike with a new scale or bump scale.
void TekGLTerrainRenderer::SetShadingVector(double AX, double AY, double AZ)
{
    FLightX = AX;
    FLightY = AY;
    FLightZ = AZ;
    UpdateUniforms();
}

void TekGLTerrainRenderer::SetOpacity(double AValue)
{
    // NaN and infinite values count as opaque; clamp alone would let NaN through to the shader.
    FOpacity = std::isfinite(AValue) ? std::clamp(AValue, 0.0, 1.0) : 1.0;
    FUOpacity->set(float(FOpacity));
}

void TekGLTerrainRenderer::SetBumpScale(double AValue)
{
    if (AValue == FBumpScale)
        return;
    FBumpScale = AValue;
    MarkDirty(); // the normals depend on it
}

void TekGLTerrainRenderer::UpdateUniforms()
{
    FUShading->set(FShading);
    // ShadedTexture derives its light by the same call, which keeps the baked picture in line with
    // the drawn one.
    const TekTerrainShadingLight light = TerrainShadingLight(FShadingBrightness, FLightX, FLightY, FLightZ);
    FUBrightness->set(light.Brightness);
    FULight->set(osg::Vec3f(light.X, light.Y, light.Z));
}

// Keeps two copies of the picture: FTextureImage with north on top, from which ShadedTexture
// bakes, and a flipped RGBA image for the graphics card. A null picture turns texturing off, and
// the terrain is then drawn in plain grey.
void TekGLTerrainRenderer::SetTexture(const QImage *AImage)
{
    osg::StateSet *ss = FCullNode->getOrCreateStateSet();
    if (!AImage || AImage->isNull()) {
        FTextureEnabled = false;
        FTextureImage = QImage();
        FTexture->setImage(nullptr);
        ss->getUniform("kvTextured")->set(false);
        return;
    }
    FTextureEnabled = true;
    FTextureImage = AImage->convertToFormat(QImage::Format_ARGB32);
    // GL rows run from the bottom (south) up.
    QImage gl = FTextureImage.convertToFormat(QImage::Format_RGBA8888).mirrored(false, true);
    osg::ref_ptr<osg::Image> img = new osg::Image;
    img->allocateImage(gl.width(), gl.height(), 1, GL_RGBA, GL_UNSIGNED_BYTE);
    for (int y = 0; y < gl.height(); ++y)
        std::memcpy(img->data(0, y), gl.constScanLine(y), std::size_t(gl.width()) * 4);
    img->dirty();
    FTexture->setImage(img);
    ss->getUniform("kvTextured")->set(true);
}

// Replaces a part of the texture in both copies without converting the whole picture. False means
// that nothing was changed, because there is no texture or the size or format differs; the caller
// then needs SetTexture. A rectangle wholly outside the picture is a success with nothing to do.
bool TekGLTerrainRenderer::UpdateTextureRegion(const QImage &AImage, const QRect &ARect)
{
    osg::Image *img = FTexture->getImage();
    if (!FTextureEnabled || !img || FTextureImage.size() != AImage.size() || img->s() != AImage.width()
        || img->t() != AImage.height() || AImage.format() != QImage::Format_ARGB32)
        return false;
    const QRect r = ARect & AImage.rect();
    if (r.isEmpty())
        return true;
    const int h = AImage.height();
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const auto *src = reinterpret_cast<const QRgb *>(AImage.constScanLine(y)) + r.left();
        auto *keep = reinterpret_cast<QRgb *>(FTextureImage.scanLine(y)) + r.left();
        // Without this copy the terrain would show the new pixels while ShadedTexture still baked
        // the old ones.
        std::memcpy(keep, src, std::size_t(r.width()) * sizeof(QRgb));
        // GL rows run from the bottom (south) up, bytes red, green, blue, alpha.
        unsigned char *gl = img->data(r.left(), h - 1 - y);
        for (int x = 0; x < r.width(); ++x) {
            const QRgb p = src[x];
            gl[4 * x] = static_cast<unsigned char>(qRed(p));
            gl[4 * x + 1] = static_cast<unsigned char>(qGreen(p));
            gl[4 * x + 2] = static_cast<unsigned char>(qBlue(p));
            gl[4 * x + 3] = static_cast<unsigned char>(qAlpha(p));
        }
    }
    // Tells osg that the pixels have changed; without it the texture on the graphics card would
    // stay as it was.
    img->dirty();
    return true;
}

// Selects the chunks for an eye in the node's local axes, after bringing eye and heights to the
// drawn scale. With scales of 25, 25 and 2, a local eye (100, 50, -200) becomes 2500 east, 5000
// north and 100 up.
TekTerrainLodResult TekGLTerrainRenderer::SelectFor(const osg::Vec3d &AEyeLocal) const
{
    TekTerrainLodInput in;
    in.VirtualNodeCount = FHeights.VirtualNodeCount();
    in.TileSize = FTileSize;
    in.SpacingX = FScaleX;
    in.SpacingY = FScaleY;
    if (const TGrid *g = FHeights.Grid(); g && g->HasValues()) {
        auto *gg = const_cast<TGrid *>(g);
        // Stored heights carry the height scale and the node adds FScaleZ, so both factors are
        // needed to compare the grid's range with the eye. A negative product swaps minimum and
        // maximum, hence the sorting below.
        const double f = FScaleZ * FHeights.HeightScale();
        in.MinHeight = std::min(gg->MinValue() * f, gg->MaxValue() * f);
        in.MaxHeight = std::max(gg->MinValue() * f, gg->MaxValue() * f);
    }
    in.EyeX = AEyeLocal.x() * FScaleX;
    in.EyeY = -AEyeLocal.z() * FScaleY;
    in.EyeZ = AEyeLocal.y() * FScaleZ;
    return SelectTerrainChunks(FSettings, in);
}

namespace {

// The triangles of a chunk of (t + 1)^2 vertices followed by its four skirts
// of t + 1 vertices each; the same for every chunk of a tile size.
osg::ref_ptr<osg::DrawElementsUInt> ChunkIndices(int t)
{
    const int m = t + 1;
    osg::ref_ptr<osg::DrawElementsUInt> tris = new osg::DrawElementsUInt(GL_TRIANGLES);
    // Six indices per cell, and twelve for each of the t cells along four edges: 48 x t.
    tris->reserve(std::size_t(t) * t * 6 + std::size_t(t) * 48);
    for (int j = 0; j < t; ++j)
        for (int i = 0; i < t; ++i) {
            // Corners of a cell: a south-west, b south-east, c north-west, d north-east. The
            // diagonal runs from a to d, and ShadedTexture interpolates over the same two
            // triangles, so both must change together.
            const unsigned a = unsigned(j * m + i), b = a + 1, c = a + unsigned(m), d = c + 1;
            for (unsigned v : {a, b, d, a, d, c})
                tris->push_back(v);
        }
    // South row, north row, west column, east column. BuildChunk writes its skirt vertices in this
    // order too; a different one would join edges to the wrong skirts.
    const std::function<unsigned(int)> edges[4] = {
        [](int k) { return unsigned(k); }, [m](int k) { return unsigned((m - 1) * m + k); },
        [m](int k) { return unsigned(k * m); }, [m](int k) { return unsigned(k * m + m - 1); }};
    for (int e = 0; e < 4; ++e) {
        // With t = 2 the surface has 9 vertices, so the four skirts start at 9, 12, 15 and 18.
        const unsigned base = unsigned(m * m + e * m);
        for (int k = 0; k < t; ++k) {
            const unsigned a = edges[e](k), b = edges[e](k + 1), c = base + unsigned(k), d = c + 1;
            // Both faces: a skirt is seen from either side.
            for (unsigned v : {a, c, b, b, c, d, a, b, c, b, d, c})
                tris->push_back(v);
        }
    }
    return tris;
}

} // namespace

void TekSurfaceHeightSource::FillHeights(int AX0, int AY0, int AStep, int ACount, float *AOut) const
{
    FillHeights(AX0, AY0, AStep, ACount, ACount, AOut);
}

// Writes scaled heights row by row, the southmost row first, for every AStep-th node. Any start is
// allowed, also a negative one, since nodes outside the grid get the middle height; callers use
// this for their borders. It changes no member, and ShadedTexture calls it from several threads at
// once.
void TekSurfaceHeightSource::FillHeights(int AX0, int AY0, int AStep, int ACountX, int ACountY, float *AOut) const
{
    const float mid = float(FMidValue * FHeightScale);
    const TGrid *g = FGrid;
    const int nx = g ? g->NumNodesX() : 0, ny = g ? g->NumNodesY() : 0;
    const bool has = g && g->HasValues();
    // Reads the grid's own array where it offers one, in single or double precision; GetValue per
    // node is the fallback.
    const float *singles = has ? g->ValuesSingle() : nullptr;
    const double *doubles = has ? g->ValuesDouble() : nullptr;
    for (int j = 0; j < ACountY; ++j) {
        float *out = AOut + std::size_t(j) * ACountX;
        const int y = AY0 + j * AStep;
        if (!has || y < 0 || y >= ny) {
            std::fill(out, out + ACountX, mid);
            continue;
        }
        for (int i = 0; i < ACountX; ++i) {
            const int x = AX0 + i * AStep;
            if (x < 0 || x >= nx) {
                out[i] = mid;
                continue;
            }
            const std::size_t k = std::size_t(y) * nx + x;
            const double v = singles ? double(singles[k]) : (doubles ? doubles[k] : g->GetValue(x, y));
            // The blank test comes before scaling, because a scaled blank marker would no longer
            // be recognised. NodeHeight then supplies the prepared fill.
            out[i] = g->IsBlankValue(v) ? float(NodeHeight(x, y) * FHeightScale) : float(v * FHeightScale);
        }
    }
}

// Builds the geometry of one chunk: a square of (t + 1)^2 vertices followed by a lowered copy of
// its four edges. Its result depends on the height source, the scales and the bump scale, so a
// change of those has to empty the pool. Without a grid, or with a first row out of range, it
// returns null and 0 bytes.
osg::ref_ptr<osg::Geode> TekGLTerrainRenderer::BuildChunk(const TekTerrainChunk &AChunk, std::int64_t &ABytes) const
{
    ABytes = 0;
    const int t = FTileSize, m = t + 1, s = AChunk.Step;
    const int n = FHeights.VirtualNodeCount();
    if (!FHeights.Grid())
        return nullptr;
    // The first row decides as in the height source's tile rule.
    if (FShading ? (AChunk.Y0 < -1 || AChunk.Y0 > n - 2) : (AChunk.Y0 < 0 || AChunk.Y0 > n - 1))
        return nullptr;
    // Heights with a border of one sample for the slopes at the edges.
    const int w = m + 2;
    std::vector<float> h(std::size_t(w) * w);
    // The border holds real samples from beyond the chunk, so two neighbours of the same step
    // compute equal normals along their common edge and show no seam.
    FHeights.FillHeights(AChunk.X0 - s, AChunk.Y0 - s, s, w, h.data());
    float lo = std::numeric_limits<float>::max(), hi = std::numeric_limits<float>::lowest();
    for (float v : h) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // Neighbours of different steps do not meet exactly, and the skirt covers the gap. Heights
    // from 100 to 500 give a skirt of 21; the added 1 leaves one on flat ground too.
    const float skirt = float((hi - lo) * 0.05 + 1.0);
    float kx = 0, ky = 0;
    TerrainSlopeFactors(FScaleX, FScaleY, FScaleZ, s, FBumpScale, kx, ky);

    const std::size_t count = std::size_t(m) * m + 4 * std::size_t(m);
    osg::ref_ptr<osg::Vec3Array> verts = new osg::Vec3Array(unsigned(count));
    // Normals as signed bytes (east, north, up); texture coordinates come
    // from the positions in the shader.
    osg::ref_ptr<osg::Vec3bArray> normals = new osg::Vec3bArray(unsigned(count));
    for (int j = 0; j < m; ++j) {
        // Skips the border row and column, so that row[-1], row[m] and the rows below and above
        // are all valid samples.
        const float *row = h.data() + std::size_t(j + 1) * w + 1;
        const float *below = row - w, *above = row + w;
        const int r = AChunk.Y0 + j * s;
        for (int i = 0; i < m; ++i) {
            const std::size_t v = std::size_t(j) * m + i;
            const int c = AChunk.X0 + i * s;
            (*verts)[v].set(float(c), row[i], -float(r));
            std::int8_t nb[3];
            TerrainNodeNormal(row[i - 1], row[i + 1], below[i], above[i], kx, ky, nb);
            (*normals)[v].set(nb[0], nb[1], nb[2]);
        }
    }
    // Skirts: the edge vertices again, lowered.
    const int edgeStart[4] = {0, (m - 1) * m, 0, m - 1};
    // First vertex and stride of the edges, in the order of ChunkIndices. With t = 2, the third
    // vertex of the north edge is 6 + 2 x 1 = 8, and its lowered copy is 9 + 3 + 2 = 14.
    const int edgeStep[4] = {1, 1, m, m};
    for (int e = 0; e < 4; ++e)
        for (int q = 0; q < m; ++q) {
            const std::size_t src = std::size_t(edgeStart[e] + q * edgeStep[e]);
            const std::size_t dst = std::size_t(m) * m + std::size_t(e) * m + q;
            (*verts)[dst] = (*verts)[src];
            (*verts)[dst].y() -= skirt;
            (*normals)[dst] = (*normals)[src];
        }
    // All chunks of a tile size share one index set, made anew only when the size changes.
    // Although this method is const it writes these members; ChunkGeode calls it with the pool
    // lock held.
    if (!FIndices || FIndicesTile != t) {
        FIndices = ChunkIndices(t);
        FIndicesTile = t;
    }
    osg::ref_ptr<osg::Geometry> geom = new osg::Geometry;
    geom->setUseDisplayList(false);
    geom->setUseVertexBufferObjects(true);
    geom->setVertexArray(verts);
    geom->setNormalArray(normals, osg::Array::BIND_PER_VERTEX);
    geom->addPrimitiveSet(FIndices);
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(geom);
    // 12 bytes of position and 3 of normal per vertex; the shared indices are not counted. Tiles
    // of 128 have 129 x 129 + 4 x 129 = 17157 vertices, so 257355 bytes.
    ABytes = std::int64_t(count) * (12 + 3);
    return geode;
}

// Returns the chunk from the pool or builds and stores it. The pool owns the geode, so the pointer
// holds only until a later call gives that chunk back. A null result is stored as well, with 0
// bytes.
osg::Geode *TekGLTerrainRenderer::ChunkGeode(const TekTerrainChunk &AChunk)
{
    std::lock_guard lock(FPoolLock);
    if (auto it = FPool.find(AChunk); it != FPool.end()) {
        // Moves the entry to the front as the most recently used; splice keeps the stored iterator
        // valid.
        FAges.splice(FAges.begin(), FAges, it->second.Age);
        return it->second.Geode.get();
    }
    std::int64_t bytes = 0;
    osg::ref_ptr<osg::Geode> g = BuildChunk(AChunk, bytes);
    FAges.push_front(AChunk);
    // The entry remembers its place in the age list, so the chunk must be pushed there first.
    FPool[AChunk] = TPoolEntry{g, bytes, FAges.begin()};
    FPoolBytes += bytes;
    // Oldest first out, never a chunk of the current frame (the front ones).
    while (FPoolBytes > FMaxPoolSize && FAges.size() > 1) {
        const TekTerrainChunk old = FAges.back();
        // Eviction stops at the first chunk of the current selection, even if newer ones are
        // unused, so the pool can stay above its limit for a while. The search relies on the
        // sorting done by SelectTerrainChunks.
        if (std::binary_search(FLastSelection.Chunks.begin(), FLastSelection.Chunks.end(), old) && !(old == AChunk))
            break;
        auto e = FPool.find(old);
        if (e == FPool.end() || old == AChunk)
            break;
        FPoolBytes -= e->second.Bytes;
        FPool.erase(e);
        FAges.pop_back();
    }
    return g.get();
}

void TekGLTerrainRenderer::Cull(osg::NodeVisitor &ANv)
{
    auto *cv = ANv.asCullVisitor();
    if (!cv)
        return;
    TekTerrainLodResult sel = SelectFor(cv->getEyeLocal());
    {
        std::lock_guard lock(FPoolLock);
        // Stored before any chunk is fetched, so that building the first chunks does not evict
        // others that this frame still needs. The block ends here because ChunkGeode takes the
        // same lock.
        FLastSelection = sel;
    }
    if (!Translucent()) {
        for (const TekTerrainChunk &c : sel.Chunks)
            if (osg::Geode *g = ChunkGeode(c))
                g->accept(ANv);
        return;
    }
    // Held here: the pool may give chunks back while the later ones are made.
    std::vector<osg::ref_ptr<osg::Geode>> geodes;
    geodes.reserve(sel.Chunks.size());
    for (const TekTerrainChunk &c : sel.Chunks)
        if (osg::Geode *g = ChunkGeode(c))
            geodes.emplace_back(g);
    // Both passes get the same chunks; the render bins 9 and 10 of the two state sets make all
    // depths come before any colour.
    for (osg::StateSet *pass : {FDepthPass.get(), FColorPass.get()}) {
        cv->pushStateSet(pass);
        for (const osg::ref_ptr<osg::Geode> &g : geodes)
            g->accept(ANv);
        cv->popStateSet();
    }
}

// Returns a copy of the texture with the terrain's shading multiplied in, or a null image without
// a texture, a grid or at least two virtual nodes. The work is split into bands of picture rows
// that are shaded in parallel.
QImage TekGLTerrainRenderer::ShadedTexture() const
{
    const int n = FHeights.VirtualNodeCount();
    if (!FTextureEnabled || FTextureImage.isNull() || !FHeights.Grid() || n < 2)
        return QImage();
    QImage out = FTextureImage.convertToFormat(QImage::Format_ARGB32);
    const int w = out.width(), h = out.height();
    // Detached here, so the bands below write into their own rows only.
    uchar *bits = out.bits();
    const qsizetype bpl = out.bytesPerLine();
    const TekTerrainShadingLight light = TerrainShadingLight(FShadingBrightness, FLightX, FLightY, FLightZ);
    float kx = 0, ky = 0;
    // Step 1: the picture is shaded from the full-resolution nodes, whatever chunks are on screen.
    TerrainSlopeFactors(FScaleX, FScaleY, FScaleZ, 1, FBumpScale, kx, ky);

    // The texture spans the virtual grid: a pixel centre (column u, row v in
    // nodes) lies in the cell of node (i, j) at the fractions (fx, fy); the
    // picture's rows run from the north down.
    const double span = double(n - 1);
    std::vector<int> columns(static_cast<std::size_t>(w));
    std::vector<float> fractions(static_cast<std::size_t>(w));
    for (int px = 0; px < w; ++px) {
        const double u = (px + 0.5) / w * span;
        // The limit n - 2 makes sure that node i + 1 exists. With 1024 pixels over 512 nodes,
        // pixel 0 lies at 0.25 in cell 0 and pixel 1023 at 0.75 in cell 510.
        const int i = std::clamp(int(std::floor(u)), 0, n - 2);
        columns[std::size_t(px)] = i;
        fractions[std::size_t(px)] = float(u - i);
    }
    auto nodeRow = [h, span, n](int APy, float &AFy) {
        const double v = (h - APy - 0.5) / h * span;
        const int j = std::clamp(int(std::floor(v)), 0, n - 2);
        AFy = float(v - j);
        return j;
    };

    // Four bands per thread even out the load when some rows are mostly transparent, and there are
    // never more bands than rows.
    const int bands = std::min(h, std::max(1, QThread::idealThreadCount()) * 4);
    std::vector<int> bandList(static_cast<std::size_t>(bands));
    std::iota(bandList.begin(), bandList.end(), 0);
    // The call returns only when all bands are done, so the lambda may refer to local variables.
    QtConcurrent::blockingMap(bandList, [&](int ABand) {
        // Computing both ends by the same formula leaves no gap or overlap: with 1000 rows and 32
        // bands, band 0 takes rows 0 to 30 and band 1 rows 31 to 61. The 64-bit product avoids
        // overflow.
        const int py0 = int(std::int64_t(h) * ABand / bands), py1 = int(std::int64_t(h) * (ABand + 1) / bands);
        if (py0 >= py1)
            return;
        float fy = 0;
        // Picture rows run south while node rows run north, so the band's first row has the
        // highest node row. One more is added because a cell also needs the nodes on its north
        // side.
        const int jHi = nodeRow(py0, fy) + 1; // the northmost node row of the band
        const int jLo = nodeRow(py1 - 1, fy); // the southmost
        const int rows = jHi - jLo + 1;
        // Heights of the band's node rows with a border of one node, then the
        // normals as drawn.
        const int hw = n + 2;
        std::vector<float> heights(std::size_t(hw) * std::size_t(rows + 2));
        // Starts one node west and one row south of the band, so index (r + 1) x hw + 1 below is
        // column 0 of node row jLo + r.
        FHeights.FillHeights(-1, jLo - 1, 1, hw, rows + 2, heights.data());
        std::vector<std::int8_t> normals(std::size_t(n) * std::size_t(rows) * 3);
        for (int r = 0; r < rows; ++r) {
            const float *row = heights.data() + std::size_t(r + 1) * hw + 1;
            const float *below = row - hw, *above = row + hw;
            std::int8_t *dst = normals.data() + std::size_t(r) * n * 3;
            for (int i = 0; i < n; ++i)
                TerrainNodeNormal(row[i - 1], row[i + 1], below[i], above[i], kx, ky, dst + std::size_t(i) * 3);
        }
        for (int py = py0; py < py1; ++py) {
            const int j = nodeRow(py, fy);
            const std::int8_t *south = normals.data() + std::size_t(j - jLo) * n * 3;
            const std::int8_t *north = south + std::size_t(n) * 3;
            auto *line = reinterpret_cast<QRgb *>(bits + bpl * py);
            for (int px = 0; px < w; ++px) {
                const QRgb c = line[px];
                if ((c & 0xFFFFFF) == 0)
                    continue; // transparent
                const std::size_t i = std::size_t(columns[std::size_t(px)]) * 3;
                const float f = fractions[std::size_t(px)];
                const std::int8_t *a = south + i, *b = a + 3, *cn = north + i, *d = cn + 3;
                // The cell's two triangles as drawn: (a, b, d) east of the
                // diagonal, (a, d, c) west of it.
                float nv[3];
                // For f = 0.75 and fy = 0.25 the point is east of the diagonal and the weights are
                // 0.25 for a, 0.5 for b and 0.25 for d. On the diagonal itself both formulas
                // agree.
                if (f >= fy)
                    for (int k = 0; k < 3; ++k)
                        nv[k] = a[k] + f * float(b[k] - a[k]) + fy * float(d[k] - b[k]);
                else
                    for (int k = 0; k < 3; ++k)
                        nv[k] = a[k] + fy * float(cn[k] - a[k]) + f * float(d[k] - cn[k]);
                const float shade = TerrainShade(light, nv[0], nv[1], nv[2]);
                int red = int(std::lround(float(qRed(c)) * shade));
                const int green = int(std::lround(float(qGreen(c)) * shade));
                const int blue = int(std::lround(float(qBlue(c)) * shade));
                if ((red | green | blue) == 0)
                    red = 1; // shaded black stays visible
                line[px] = qRgba(red, green, blue, qAlpha(c));
            }
        }
    });
    return out;
}
