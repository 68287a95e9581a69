#pragma once
// The coloured meshes of a 3D grid (node cubes, slices, iso surfaces): one
// vertex array drawn as triangles or as one triangle strip, with an optional
// colour and normal per vertex, drawn with the node's material. The arrays
// are filled by the caller and handed to the renderer with Commit().
//
// The meshes take the viewer's mouse events (the grid object binds them) and
// remember where they were last picked.
//
// Large triangle meshes (slices, iso surfaces) also get a coarse copy, made
// by merging the corners that fall into one cell of a coarser lattice: while
// the camera is navigated the views draw the coarse copy, and the full mesh
// as soon as it stands still. Picking always sees the full mesh.
#include "kvGLWrappers.h"
#include "scene/kvGLPrimitives.h"

#include <osg/Vec3f>
#include <osg/Vec4ub>

#include <vector>

namespace osg {
class Geometry;
}

class TekGrid3DMesh : public TekGLMouseObject<TGLCustomSceneObject>, public IekKvMousePickPoint
{
public:
    enum class TMeshMode { Triangles, TriangleStrip };

    TekGrid3DMesh(TComponent *AOwner, TMeshMode AMode);
    ~TekGrid3DMesh() override;
    QString ClassName() const override { return QStringLiteral("TekGrid3DMesh"); }

    TMeshMode Mode() const { return FMode; }
    std::vector<osg::Vec3f> Vertices;
    std::vector<osg::Vec4ub> Colors; // empty: the material's colour
    std::vector<osg::Vec3f> Normals; // empty, or one per vertex

    void Clear();
    bool Empty() const { return Vertices.empty(); }
    // Triangles drawn (degenerate strip joints not counted for strips).
    int TriangleCount() const;
    // Vertex normals of a triangle list: the area-weighted mean of the
    // triangles that share a vertex position.
    void BuildNormals();
    // Hands the arrays to the renderer.
    void Commit();
    osg::Geometry *Geometry() const { return FGeometry.get(); }
    // The coarse copy drawn while navigating (no triangles for small meshes).
    osg::Geometry *CoarseGeometry() const { return FCoarse.get(); }
    int CoarseTriangleCount() const;
    // Meshes with fewer triangles get no coarse copy.
    static constexpr int CoarseMinTriangles = 20000;
    // About the triangles a coarse copy keeps.
    static constexpr int CoarseTargetTriangles = 12000;
    // Whether the views draw coarse copies now (the camera is being navigated).
    static bool CoarseDrawing();

    // The scene point of the last pick (zero before the first).
    void MousePickPoint(const osg::Vec3d &AScenePoint) override { FPickPoint = AScenePoint; }
    const osg::Vec3d &PickPoint() const { return FPickPoint; }

private:
    void BuildCoarse();
    osg::Vec3d FPickPoint;
    TMeshMode FMode;
    osg::ref_ptr<osg::Geometry> FGeometry;
    osg::ref_ptr<osg::Geometry> FCoarse;
};
