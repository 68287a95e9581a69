#pragma once
// Drawing of voxel models with many voxels.
//
// A model draws all its voxels of one kind through one drawable: the point
// cloud (one point per voxel), the voxel cubes near the camera, the octree
// node cubes of the level-of-detail view and each slice are one vertex array
// each, rebuilt as a whole when they change. Which voxels and nodes are drawn
// is found by walking the octree from the root and leaving out every node
// whose box cannot hold a drawn item, so the cost follows what is drawn and
// not the number of voxels, and nothing is tested per voxel while the camera
// does not move.
//
// Coordinates: scene X = easting - false easting, scene Y = elevation times
// the vertical scale, scene Z = false northing - northing.
#include "kvGLWrappers.h"
#include "qmVoxels.h"
#include "scene/kvGLScene.h"

#include <osg/Array>
#include <osg/Vec3d>
#include <osg/Vec3f>
#include <osg/Vec4ub>

#include <functional>
#include <vector>

namespace osg {
class Geometry;
class Point;
class PolygonMode;
} // namespace osg

// The projection of world coordinates into the scene.
struct TekVoxelSceneFrame
{
    double FalseEasting = 0;
    double FalseNorthing = 0;
    double VerticalScale = 1;

    osg::Vec3d ToScene(double AEasting, double ANorthing, double AElevation) const
    {
        return {AEasting - FalseEasting, AElevation * VerticalScale, FalseNorthing - ANorthing};
    }
    // The scene box of a world box (minimum and maximum corner).
    void ToScene(const TqmExtent &AExtent, osg::Vec3d &AMin, osg::Vec3d &AMax) const
    {
        AMin = {AExtent.MinX() - FalseEasting, AExtent.MinZ() * VerticalScale, FalseNorthing - AExtent.MaxY()};
        AMax = {AExtent.MaxX() - FalseEasting, AExtent.MaxZ() * VerticalScale, FalseNorthing - AExtent.MinY()};
    }
};

// Where the camera stands and which way it looks in plan (compass degrees,
// clockwise from north).
struct TekVoxelCamera
{
    osg::Vec3d Eye;
    double CompassDeg = 0;
    // The unit direction of the heading in the scene's X/Z plane.
    osg::Vec3d Forward() const;
    // True when a scene point lies behind the camera: the angle between the
    // heading and the bearing to it is 90 degrees or more.
    bool Behind(const osg::Vec3d &APoint) const;
};

// The voxel cube rule: voxels whose centre is nearer than AMaxDist (scene
// units) and, with AHideBehind, in front of the camera.
void CollectNearVoxels(TqmVoxels &AVoxels, const TekVoxelSceneFrame &AFrame, const TekVoxelCamera &ACamera,
                       double AMaxDist, bool AHideBehind, std::vector<TqmVoxel *> &AResult);

// The level-of-detail rule of the octree node cubes.
struct TekNodeCubeRule
{
    double MinDist = 1000;
    double VisiFactor = 20;
    double VisiLodMin = 3200;
    bool ShowEmpty = false;
    bool HideBehind = false;
    // Solid or empty (wire) for one node at distance ADistance; false when not drawn.
    bool IsVisible(const TqmVoxelOctreeNode &ANode, double ADistance, bool &ASolid, bool &AEmpty) const;
};

struct TekNodeCube
{
    TqmVoxelOctreeNode *Node;
    bool Solid; // else drawn empty (a wire box)
};

// Every node that the rule draws for this camera, parents before children.
void CollectNodeCubes(TqmVoxels &AVoxels, const TekVoxelSceneFrame &AFrame, const TekVoxelCamera &ACamera,
                      const TekNodeCubeRule &ARule, std::vector<TekNodeCube> &AResult);

// Appends the 12 triangles of a box (scene centre, scene sizes) with outward
// normals and one colour.
void AppendBox(const osg::Vec3f &ACenter, const osg::Vec3f &ASize, const osg::Vec4ub &AColor,
               std::vector<osg::Vec3f> &AVertices, std::vector<osg::Vec3f> &ANormals,
               std::vector<osg::Vec4ub> &AColors);
// Appends the 12 edges of a box as line segments.
void AppendBoxEdges(const osg::Vec3f &ACenter, const osg::Vec3f &ASize, const osg::Vec4ub &AColor,
                    std::vector<osg::Vec3f> &AVertices, std::vector<osg::Vec4ub> &AColors);

// A colour of the program (red in the low byte) with an opacity; clNone gives black.
osg::Vec4ub VoxelRGBA(std::int32_t AColor, double AAlpha);

// One drawable for many points, triangles or line segments. A pick on it
// first reports the picked scene point (OnPickPoint) and then the mouse
// events, so the owner can tell which item was hit.
class TekVoxelBatch : public TekGLMouseObject<TGLBaseSceneObject>, public IekKvMousePickPoint
{
public:
    enum TKind { bkPoints, bkTriangles, bkLines };
    enum TPolygonMode { pmFill = 0, pmLines = 1, pmPoints = 2 };

    TekVoxelBatch(TComponent *AOwner, TKind AKind);
    ~TekVoxelBatch() override;
    QString ClassName() const override { return QStringLiteral("TekVoxelBatch"); }

    TKind Kind() const { return FKind; }
    // Normals only for triangles (may be empty: no lighting then).
    void SetData(std::vector<osg::Vec3f> &&AVertices, std::vector<osg::Vec4ub> &&AColors,
                 std::vector<osg::Vec3f> &&ANormals = {});
    void Clear() { SetData({}, {}, {}); }
    int VertexCount() const;
    osg::Vec3f VertexAt(int AIndex) const;
    osg::Vec4ub ColorAt(int AIndex) const;

    double PointSize() const { return FPointSize; }
    void SetPointSize(double AValue);
    TPolygonMode PolygonMode() const { return FPolygonMode; }
    void SetPolygonMode(TPolygonMode AValue);
    // Blending on for colours with an opacity below one.
    void SetTransparent(bool AValue);
    // A static batch is uploaded once and not looked at again until the next SetData.
    void SetStatic(bool AValue);
    bool Static() const { return FStatic; }

    std::function<void(const osg::Vec3d &AScenePoint)> OnPickPoint;
    void MousePickPoint(const osg::Vec3d &AScenePoint) override
    {
        if (OnPickPoint)
            OnPickPoint(AScenePoint);
    }

private:
    TKind FKind;
    osg::ref_ptr<osg::Geometry> FGeometry;
    osg::ref_ptr<osg::Vec3Array> FVertices;
    osg::ref_ptr<osg::Vec3Array> FNormals;
    osg::ref_ptr<osg::Vec4ubArray> FColors;
    osg::ref_ptr<osg::Point> FPoint;
    osg::ref_ptr<osg::PolygonMode> FPolygonModeAttr;
    double FPointSize = 1;
    TPolygonMode FPolygonMode = pmFill;
    bool FStatic = true;
};
