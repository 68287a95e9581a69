/*
 * Picks what to show of a voxel octree around a camera and holds the geometry that draws it. Two
 * recursive walks over the tree, one gathering voxels near the eye and one gathering node cubes
 * farther out, cut off whole branches by the distance and direction of a node's box before looking
 * at its contents. Box and edge builders append coloured vertices to plain vectors, so many shapes
 * can share one set. A batch then takes such vectors over in a single call and draws them as
 * points, lines or triangles, with the primitive type fixed at construction.
 */
#include "kvVoxelsRender.h"

#include "kvColor.h"

#include <osg/BlendFunc>
#include <osg/Geode>
#include <osg/Geometry>
#include <osg/Material>
#include <osg/Point>
#include <osg/PolygonMode>
#include <osg/StateSet>

#include <algorithm>
#include <cmath>

namespace {

// Distance from a point to a box (0 inside) and to its farthest corner.
void BoxDistances(const osg::Vec3d &AP, const osg::Vec3d &AMin, const osg::Vec3d &AMax, double &ANear, double &AFar)
{
    // Works per axis and needs AMin <= AMax on each. With a box from 0 to 2 and the point at 5, lo
    // is -5 and hi is 3, so the near part is 3 and the far part is 5. Inside the slab both lo and
    // hi are negative or zero and the near part is 0.
    double n2 = 0, f2 = 0;
    for (int i = 0; i < 3; ++i) {
        const double lo = AMin[i] - AP[i], hi = AP[i] - AMax[i];
        const double d = std::max({lo, hi, 0.0});
        n2 += d * d;
        const double f = std::max(std::abs(AP[i] - AMin[i]), std::abs(AP[i] - AMax[i]));
        f2 += f * f;
    }
    ANear = std::sqrt(n2);
    AFar = std::sqrt(f2);
}

// True when every point of the box lies behind the camera (the box is convex,
// so its corners decide).
bool BoxBehind(const TekVoxelCamera &ACamera, const osg::Vec3d &AMin, const osg::Vec3d &AMax)
{
    const osg::Vec3d f = ACamera.Forward();
    // The forward vector has no Y part, so height cannot change the answer and four X/Z corners
    // stand for all eight.
    const double dx[2] = {AMin.x() - ACamera.Eye.x(), AMax.x() - ACamera.Eye.x()};
    const double dz[2] = {AMin.z() - ACamera.Eye.z(), AMax.z() - ACamera.Eye.z()};
    for (double x : dx)
        for (double z : dz)
            if (x * f.x() + z * f.z() > 0)
                return false;
    return true;
}

// Appends a node's own voxels, then descends, since inner nodes are searched for voxels as well as
// leaves. The box tests only discard branches; each voxel is still tested by its own centre.
void CollectNear(TqmVoxelOctreeNode *ANode, const TekVoxelSceneFrame &AFrame, const TekVoxelCamera &ACamera,
                 double AMaxDist, bool AHideBehind, std::vector<TqmVoxel *> &AResult)
{
    osg::Vec3d mn, mx;
    AFrame.ToScene(ANode->Extent(), mn, mx);
    double nearD = 0, farD = 0;
    BoxDistances(ACamera.Eye, mn, mx, nearD, farD);
    // Also ends the walk for a zero or negative limit, because nearD is never below 0. A negative
    // limit therefore never reaches the squaring below, which would turn it positive.
    if (nearD >= AMaxDist)
        return;
    if (AHideBehind && BoxBehind(ACamera, mn, mx))
        return;
    const double max2 = AMaxDist * AMaxDist;
    for (TqmVoxel *v : ANode->VoxelList().Vector()) {
        const osg::Vec3d c = AFrame.ToScene(v->X(), v->Y(), v->Z());
        if ((c - ACamera.Eye).length2() >= max2)
            continue;
        if (AHideBehind && ACamera.Behind(c))
            continue;
        AResult.push_back(v);
    }
    for (int i = 0; i < ANode->Count(); ++i)
        CollectNear(ANode->Items(i), AFrame, ACamera, AMaxDist, AHideBehind, AResult);
}

// Appends a node before its descendants. A node that yields no cube itself does not stop the walk,
// as smaller nodes below may still fall into their own distance bands.
void CollectNodes(TqmVoxelOctreeNode *ANode, const TekVoxelSceneFrame &AFrame, const TekVoxelCamera &ACamera,
                  const TekNodeCubeRule &ARule, std::vector<TekNodeCube> &AResult)
{
    osg::Vec3d mn, mx;
    AFrame.ToScene(ANode->Extent(), mn, mx);
    double nearD = 0, farD = 0;
    BoxDistances(ACamera.Eye, mn, mx, nearD, farD);
    // No node below this one lies beyond the near limit.
    if (farD <= ARule.MinDist)
        return;
    const bool behind = ARule.HideBehind && BoxBehind(ACamera, mn, mx);
    if (behind)
        return;
    const bool isLeaf = ANode->IsLeaf();
    // Leaves with both lists empty are skipped here, even when empty nodes are to be shown.
    if (!isLeaf || !ANode->VoxelList().IsEmpty() || !ANode->VoxelListOL().IsEmpty()) {
        const osg::Vec3d c = (mn + mx) * 0.5;
        bool solid = false, empty = false;
        // The rule is judged by the distance to the cube's centre, while the pruning around it
        // uses the nearest and farthest points of the box. Only the solid flag is stored; a cube
        // accepted as empty is recorded with solid false.
        if (ARule.IsVisible(*ANode, (c - ACamera.Eye).length(), solid, empty)
            && !(ARule.HideBehind && ACamera.Behind(c)))
            AResult.push_back({ANode, solid});
    }
    if (isLeaf)
        return;
    // Children are at most half as wide, so their bands end before this
    // node's upper limit; beyond it nothing below is solid.
    if (!ARule.ShowEmpty && nearD >= ANode->Extent().Width() * ARule.VisiFactor)
        return;
    for (int i = 0; i < ANode->Count(); ++i)
        CollectNodes(ANode->Items(i), AFrame, ACamera, ARule, AResult);
}

} // namespace

osg::Vec3d TekVoxelCamera::Forward() const
{
    const double r = CompassDeg * M_PI / 180.0;
    // Compass 0 looks along -Z and 90 along +X. The vector is horizontal and of unit length.
    return {std::sin(r), 0, -std::cos(r)};
}

bool TekVoxelCamera::Behind(const osg::Vec3d &APoint) const
{
    const double hx = APoint.x() - Eye.x(), hz = APoint.z() - Eye.z();
    const double len = std::hypot(hx, hz);
    if (len == 0)
        return false; // straight below or above: no bearing, the angle counts as 0
    const osg::Vec3d f = Forward();
    // Scaling the tolerance by the length makes it an angular one, so rounding in the sine and
    // cosine cannot flip a point exactly to the side. Such a point counts as behind.
    return hx * f.x() + hz * f.z() <= 1e-9 * len;
}

void CollectNearVoxels(TqmVoxels &AVoxels, const TekVoxelSceneFrame &AFrame, const TekVoxelCamera &ACamera,
                       double AMaxDist, bool AHideBehind, std::vector<TqmVoxel *> &AResult)
{
    // Cleared here and not in the recursive helper, which appends to the same vector at every
    // level.
    AResult.clear();
    if (TqmVoxelOctreeNode *root = AVoxels.RootNode())
        CollectNear(root, AFrame, ACamera, AMaxDist, AHideBehind, AResult);
}

// Both flags are reset first, so they hold valid values on every return path. At most one of them
// ends up true.
bool TekNodeCubeRule::IsVisible(const TqmVoxelOctreeNode &ANode, double ADistance, bool &ASolid, bool &AEmpty) const
{
    ASolid = false;
    AEmpty = false;
    if (ADistance <= MinDist)
        return false;
    const double w = ANode.Extent().Width();
    if (ANode.IsLeaf()) {
        // A leaf has no lower band limit beyond MinDist, since no finer node can replace it close
        // up.
        ASolid = !(ANode.VoxelList().IsEmpty() && ANode.VoxelListOL().IsEmpty()) && ADistance < w * VisiFactor;
        return ASolid;
    }
    // With a width of 10 and a VisiFactor of 21 the node is solid between 100 and 210. A child of
    // width 5 has its upper limit at 105, so dividing by 2.1 instead of 2 makes the bands overlap
    // slightly rather than leave a gap. Nodes wider than VisiLodMin are never solid.
    ASolid = ADistance > w * VisiFactor / 2.1 && ADistance < w * VisiFactor && w <= VisiLodMin;
    if (!ASolid && ShowEmpty) {
        AEmpty = true;
        return true;
    }
    return ASolid;
}

void CollectNodeCubes(TqmVoxels &AVoxels, const TekVoxelSceneFrame &AFrame, const TekVoxelCamera &ACamera,
                      const TekNodeCubeRule &ARule, std::vector<TekNodeCube> &AResult)
{
    // Results of an earlier call are dropped even when there is no root node.
    AResult.clear();
    if (TqmVoxelOctreeNode *root = AVoxels.RootNode())
        CollectNodes(root, AFrame, ACamera, ARule, AResult);
}

osg::Vec4ub VoxelRGBA(std::int32_t AColor, double AAlpha)
{
    // clNone is caught before the conversion and becomes black.
    const TColor c = AColor == clNone ? clBlack : kv::colorToRGB(AColor);
    // Clamping comes first so that the rounded value fits a byte: 0.5 gives 128, and 1.7 gives
    // 255.
    const auto a = std::uint8_t(std::lround(std::clamp(AAlpha, 0.0, 1.0) * 255));
    return {std::uint8_t(kv::redOf(c)), std::uint8_t(kv::greenOf(c)), std::uint8_t(kv::blueOf(c)), a};
}

// Adds 36 entries to each of the three vectors and keeps what they already hold. Corners are
// repeated per face because each face needs its own flat normal.
void AppendBox(const osg::Vec3f &ACenter, const osg::Vec3f &ASize, const osg::Vec4ub &AColor,
               std::vector<osg::Vec3f> &AVertices, std::vector<osg::Vec3f> &ANormals, std::vector<osg::Vec4ub> &AColors)
{
    const osg::Vec3f h = ASize * 0.5f;
    const osg::Vec3f lo = ACenter - h, hi = ACenter + h;
    // Corner i: bit 0 X, bit 1 Y, bit 2 Z.
    auto corner = [&](int i) {
        return osg::Vec3f(i & 1 ? hi.x() : lo.x(), i & 2 ? hi.y() : lo.y(), i & 4 ? hi.z() : lo.z());
    };
    // Faces as four corners in counter-clockwise order seen from outside.
    static const int faces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    static const osg::Vec3f normals[6] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
    for (int f = 0; f < 6; ++f) {
        const int *q = faces[f];
        // Splits the quad along its 0-2 diagonal into two triangles that keep the winding of the
        // face.
        for (int k : {0, 1, 2, 0, 2, 3}) {
            AVertices.push_back(corner(q[k]));
            ANormals.push_back(normals[f]);
            AColors.push_back(AColor);
        }
    }
}

// Adds 24 vertices and as many colours, two per edge, for use as separate line segments.
void AppendBoxEdges(const osg::Vec3f &ACenter, const osg::Vec3f &ASize, const osg::Vec4ub &AColor,
                    std::vector<osg::Vec3f> &AVertices, std::vector<osg::Vec4ub> &AColors)
{
    const osg::Vec3f h = ASize * 0.5f;
    const osg::Vec3f lo = ACenter - h, hi = ACenter + h;
    auto corner = [&](int i) {
        return osg::Vec3f(i & 1 ? hi.x() : lo.x(), i & 2 ? hi.y() : lo.y(), i & 4 ? hi.z() : lo.z());
    };
    // The two corners of an edge differ in exactly one bit, using the same numbering as the faces:
    // four edges along X, then four along Y, then four along Z.
    static const int edges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                     {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (const auto &e : edges) {
        AVertices.push_back(corner(e[0]));
        AVertices.push_back(corner(e[1]));
        AColors.push_back(AColor);
        AColors.push_back(AColor);
    }
}

// ---------------------------------------------------------------- the drawable

TekVoxelBatch::TekVoxelBatch(TComponent *AOwner, TKind AKind)
    : TekGLMouseObject<TGLBaseSceneObject>(AOwner),
      FKind(AKind),
      FVertices(new osg::Vec3Array),
      FNormals(new osg::Vec3Array),
      FColors(new osg::Vec4ubArray)
{
    FGeometry = new osg::Geometry;
    FGeometry->setUseDisplayList(false);
    FGeometry->setUseVertexBufferObjects(true);
    FGeometry->setVertexArray(FVertices.get());
    // Byte colours must be normalised so that 255 reaches the pipeline as 1.0.
    FColors->setNormalize(true);
    FGeometry->setColorArray(FColors.get(), osg::Array::BIND_PER_VERTEX);
    const GLenum mode = AKind == bkPoints ? GL_POINTS : AKind == bkLines ? GL_LINES : GL_TRIANGLES;
    // The count stays 0 until SetData fills the arrays, so a new batch draws nothing.
    FGeometry->addPrimitiveSet(new osg::DrawArrays(mode, 0, 0));
    FGeometry->setDataVariance(osg::Object::STATIC);
    osg::StateSet *ss = FGeometry->getOrCreateStateSet();
    ss->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
    ss->setMode(GL_CULL_FACE, osg::StateAttribute::OFF);
    if (AKind == bkPoints) {
        FPoint = new osg::Point(float(FPointSize));
        ss->setAttributeAndModes(FPoint.get(), osg::StateAttribute::ON);
    }
    // Kept as a member so that SetPolygonMode can alter it in place.
    FPolygonModeAttr = new osg::PolygonMode(osg::PolygonMode::FRONT_AND_BACK, osg::PolygonMode::FILL);
    ss->setAttributeAndModes(FPolygonModeAttr.get(), osg::StateAttribute::ON);
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(FGeometry.get());
    Content()->addChild(geode.get());
}

TekVoxelBatch::~TekVoxelBatch() = default;

// Replaces the whole content. After the swaps the caller's vectors hold the previous data, so they
// must not be read as the new set. Normals are optional and take effect only for triangles.
void TekVoxelBatch::SetData(std::vector<osg::Vec3f> &&AVertices, std::vector<osg::Vec4ub> &&AColors,
                            std::vector<osg::Vec3f> &&ANormals)
{
    // The arrays are swapped in whole: one allocation per rebuild, one upload.
    FVertices->asVector().swap(AVertices);
    FColors->asVector().swap(AColors);
    // Per-vertex binding needs one colour for each vertex: missing ones become opaque black and
    // surplus ones are dropped.
    FColors->resize(FVertices->size(), osg::Vec4ub(0, 0, 0, 255));
    // Must be decided before the swap below, after which ANormals holds the old normals. A normal
    // count that differs from the vertex count turns lighting off instead of reading past the
    // array.
    const bool lit = FKind == bkTriangles && ANormals.size() == FVertices->size() && !ANormals.empty();
    FNormals->asVector().swap(ANormals);
    if (lit) {
        FGeometry->setNormalArray(FNormals.get(), osg::Array::BIND_PER_VERTEX);
        osg::StateSet *ss = FGeometry->getOrCreateStateSet();
        ss->setMode(GL_LIGHTING, osg::StateAttribute::ON);
        // The vertex colours feed the lit material.
        if (!ss->getAttribute(osg::StateAttribute::MATERIAL)) {
            osg::ref_ptr<osg::Material> m = new osg::Material;
            m->setColorMode(osg::Material::AMBIENT_AND_DIFFUSE);
            ss->setAttributeAndModes(m.get(), osg::StateAttribute::ON);
        }
    } else {
        // Detaches normals left from an earlier lit set, whose count may no longer match the
        // vertices.
        FGeometry->setNormalArray(nullptr);
        FGeometry->getOrCreateStateSet()->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
    }
    // Swapping the storage goes unnoticed by OSG; without these calls the old buffers would stay
    // in use.
    FVertices->dirty();
    FColors->dirty();
    FNormals->dirty();
    // The cast relies on the constructor having added a DrawArrays as the first primitive set.
    auto *da = static_cast<osg::DrawArrays *>(FGeometry->getPrimitiveSet(0));
    da->setCount(GLsizei(FVertices->size()));
    da->dirty();
    // The cached bound would otherwise still describe the old vertices, and culling could hide the
    // new ones.
    FGeometry->dirtyBound();
}

int TekVoxelBatch::VertexCount() const
{
    return int(FVertices->size());
}

osg::Vec3f TekVoxelBatch::VertexAt(int AIndex) const
{
    // An index out of range throws; a negative one turns into a huge size_t and throws too.
    return FVertices->at(size_t(AIndex));
}

osg::Vec4ub TekVoxelBatch::ColorAt(int AIndex) const
{
    return FColors->at(size_t(AIndex));
}

void TekVoxelBatch::SetPointSize(double AValue)
{
    FPointSize = AValue;
    // FPoint exists only for point batches; for other kinds the value is merely stored.
    if (FPoint)
        FPoint->setSize(float(AValue));
}

void TekVoxelBatch::SetPolygonMode(TPolygonMode AValue)
{
    FPolygonMode = AValue;
    FPolygonModeAttr->setMode(osg::PolygonMode::FRONT_AND_BACK, AValue == pmLines    ? osg::PolygonMode::LINE
                                                                : AValue == pmPoints ? osg::PolygonMode::POINT
                                                                                     : osg::PolygonMode::FILL);
}

void TekVoxelBatch::SetTransparent(bool AValue)
{
    osg::StateSet *ss = FGeometry->getOrCreateStateSet();
    if (AValue) {
        // Blending needs what lies behind to be drawn already, hence the transparent bin, which is
        // drawn after the opaque one. The batch is sorted as one drawable, not triangle by
        // triangle.
        ss->setAttributeAndModes(new osg::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA), osg::StateAttribute::ON);
        ss->setRenderingHint(osg::StateSet::TRANSPARENT_BIN);
    } else {
        ss->setMode(GL_BLEND, osg::StateAttribute::OFF);
        ss->setRenderingHint(osg::StateSet::OPAQUE_BIN);
    }
}

void TekVoxelBatch::SetStatic(bool AValue)
{
    FStatic = AValue;
    // DYNAMIC makes a threaded OSG viewer finish drawing this geometry before the next frame may
    // change it.
    FGeometry->setDataVariance(AValue ? osg::Object::STATIC : osg::Object::DYNAMIC);
}
