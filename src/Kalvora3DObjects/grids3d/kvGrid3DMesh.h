#pragma once
// The coloured meshes of a 3D grid (node cubes, slices, iso surfaces): one
// vertex array drawn as triangles or as one triangle strip, with an optional
// colour and normal per vertex, drawn with the node's material. The arrays
// are filled by the caller and handed to the renderer with Commit().
//
// The meshes take the viewer's mouse events (the grid object binds them) and
// remember where they were last picked.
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

    // The scene point of the last pick (zero before the first).
    void MousePickPoint(const osg::Vec3d &AScenePoint) override { FPickPoint = AScenePoint; }
    const osg::Vec3d &PickPoint() const { return FPickPoint; }

private:
    osg::Vec3d FPickPoint;
    TMeshMode FMode;
    osg::ref_ptr<osg::Geometry> FGeometry;
};
