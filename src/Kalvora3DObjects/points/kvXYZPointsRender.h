#pragma once
// The two drawables a point set keeps for all its points: the simple point
// cloud (one vertex buffer for the whole set, marked static after every
// rebuild) and a line through a run of points with a colour per node.
#include "kvGLWrappers.h"
#include "scene/kvGLScene.h"

#include <osg/Array>
#include <osg/Vec3f>
#include <osg/Vec4ub>

#include <vector>

namespace osg {
class Geometry;
class Point;
class LineWidth;
} // namespace osg

class TekKvXYZPoints;

// The cloud is what the viewer picks for a point of the set: it finds the
// point under the mouse (IekKvRayPickable) and hands the mouse events of
// that point to its set.
class TekXYZPointCloud : public TGLBaseSceneObject, public IekKvRayPickable, public IekKvMouseObjectEvents
{
public:
    explicit TekXYZPointCloud(TComponent *AOwner = nullptr, TekKvXYZPoints *ASet = nullptr);
    ~TekXYZPointCloud() override;
    QString ClassName() const override { return QStringLiteral("TekXYZPointCloud"); }

    // Positions in scene units (the elevation unscaled: the node's Y scaling
    // applies the vertical scale) and one RGBA colour per position.
    void SetPoints(std::vector<osg::Vec3f> &&APositions, std::vector<osg::Vec4ub> &&AColors);
    void Clear();
    int PointCount() const;
    osg::Vec3f PositionAt(int AIndex) const;
    osg::Vec4ub ColorAt(int AIndex) const;

    double PointSize() const { return FPointSize; }
    void SetPointSize(double AValue);
    // A static cloud is uploaded once and never looked at again by the renderer.
    bool Static() const { return FStatic; }
    void SetStatic(bool AValue);

    osg::Geometry *Geometry() const { return FGeometry.get(); }

    // The index in the set of the point the last pick found; -1 when none.
    int PickedIndex() const { return FPickedIndex; }
    bool RayPick(const osg::Vec3d &AStart, const osg::Vec3d &ADirection, double AConeTan,
                 osg::Vec3d &AScenePoint) override;
    // The mouse events reach the set as events of the picked point.
    void MouseDblClick() override;
    void MouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(Qt::MouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseShowInfo() override;
    bool MouseMovable() override { return false; }

private:
    TekKvXYZPoints *FSet = nullptr;
    int FPickedIndex = -1;
    osg::ref_ptr<osg::Geometry> FGeometry;
    osg::ref_ptr<osg::Vec3Array> FVertices;
    osg::ref_ptr<osg::Vec4ubArray> FColors;
    osg::ref_ptr<osg::Point> FPoint;
    double FPointSize = 3;
    bool FStatic = true;
};

// The points of a natural cubic spline through the nodes, parameterised by
// the node index, ADivisions points per span plus the last node; fewer than
// three nodes are returned as they are.
std::vector<osg::Vec3f> NaturalCubicSpline(const std::vector<osg::Vec3f> &ANodes, int ADivisions);

// A polyline with one colour per node (nodes in scene coordinates).
class TekXYZPointLine : public TGLBaseSceneObject
{
public:
    explicit TekXYZPointLine(TComponent *AOwner = nullptr);
    ~TekXYZPointLine() override;
    QString ClassName() const override { return QStringLiteral("TekXYZPointLine"); }

    void AddNode(const osg::Vec3f &APosition, const osg::Vec4ub &AColor);
    int NodeCount() const;
    osg::Vec3f NodeAt(int AIndex) const;
    osg::Vec4ub NodeColorAt(int AIndex) const;
    // Line width and anti-aliasing.
    void SetLineWidth(double AValue);
    double LineWidth() const { return FLineWidth; }
    void SetAntiAliased(bool AValue);
    bool AntiAliased() const { return FAntiAliased; }
    // 0 straight segments between the nodes; 1 a natural cubic spline through
    // them, SplineDivisions segments per span.
    void SetSplineMode(int AValue) { FSplineMode = AValue; }
    int SplineMode() const { return FSplineMode; }
    static constexpr int SplineDivisions = 10;
    // Call after the last node: builds and uploads the drawn vertices.
    void Finish();
    int DrawnVertexCount() const;
    osg::Vec3f DrawnVertexAt(int AIndex) const;

private:
    std::vector<osg::Vec3f> FNodes;
    std::vector<osg::Vec4ub> FNodeColors;
    int FSplineMode = 0;
    osg::ref_ptr<osg::Geometry> FGeometry;
    osg::ref_ptr<osg::Vec3Array> FVertices;
    osg::ref_ptr<osg::Vec4ubArray> FColors;
    osg::ref_ptr<osg::LineWidth> FWidth;
    double FLineWidth = 1;
    bool FAntiAliased = false;
};
