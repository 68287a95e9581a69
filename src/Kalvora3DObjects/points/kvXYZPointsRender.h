#pragma once
// The two drawables a point set keeps for all its points: the simple point
// cloud (one vertex buffer for the whole set, marked static after every
// rebuild) and a line through a run of points with a colour per node.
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

class TekXYZPointCloud : public TGLBaseSceneObject
{
public:
    explicit TekXYZPointCloud(TComponent *AOwner = nullptr);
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

private:
    osg::ref_ptr<osg::Geometry> FGeometry;
    osg::ref_ptr<osg::Vec3Array> FVertices;
    osg::ref_ptr<osg::Vec4ubArray> FColors;
    osg::ref_ptr<osg::Point> FPoint;
    double FPointSize = 3;
    bool FStatic = true;
};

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
    // Call after the last node: uploads the nodes.
    void Finish();

private:
    osg::ref_ptr<osg::Geometry> FGeometry;
    osg::ref_ptr<osg::Vec3Array> FVertices;
    osg::ref_ptr<osg::Vec4ubArray> FColors;
    osg::ref_ptr<osg::LineWidth> FWidth;
    double FLineWidth = 1;
    bool FAntiAliased = false;
};
