/*
 * Holds the nodes and line settings, and passes each change that affects the drawing on to one OSG
 * geometry. The setters apply at once, so no separate update call is needed.
 */
#pragma once
// Line set: a polyline through its nodes, with width, stipple pattern and
// colour. Drawn unlit; the node markers are never drawn.
#include "scene/kvGLScene.h"

#include <QColor>

#include <cstdint>

namespace osg {
class Geometry;
}

enum class TGLLineNodesAspect { lnaInvisible, lnaAxes, lnaCube };

class TGLLines : public TGLBaseSceneObject
{
public:
    explicit TGLLines(TComponent *AOwner = nullptr);
    // Defined in the .cpp, where osg::Geometry is a complete type, as releasing the ref_ptr
    // requires.
    ~TGLLines() override;
    QString ClassName() const override { return QStringLiteral("TGLLines"); }

    int NodeCount() const { return int(FNodes.size()); }
    // Throws std::out_of_range for a bad index; a negative one turns into a huge size_t and fails
    // the same way.
    osg::Vec3d NodeAt(int AIndex) const { return FNodes.at(size_t(AIndex)); }
    void AddNode(double X, double Y, double Z);
    void AddNode(const osg::Vec3d &ANode);
    void ClearNodes();

    double LineWidth() const { return FLineWidth; }
    void SetLineWidth(double AValue);
    // 16-bit stipple pattern; 0xFFFF is a solid line.
    std::uint16_t LinePattern() const { return FLinePattern; }
    void SetLinePattern(std::uint16_t AValue);
    bool AntiAliased() const { return FAntiAliased; }
    void SetAntiAliased(bool AValue);
    QColor LineColor() const { return FLineColor; }
    void SetLineColor(const QColor &AValue);
    TGLLineNodesAspect NodesAspect() const { return FNodesAspect; }
    // Just stores the value; the geometry isn't touched.
    void SetNodesAspect(TGLLineNodesAspect AValue) { FNodesAspect = AValue; }

    osg::Geometry *Geometry() const;

private:
    void UpdateGeometry();
    void UpdateState();

    // Kept in double precision; the drawn copy is converted to float.
    std::vector<osg::Vec3d> FNodes;
    double FLineWidth = 1.0;
    std::uint16_t FLinePattern = 0xFFFF;
    bool FAntiAliased = false;
    QColor FLineColor = Qt::white;
    TGLLineNodesAspect FNodesAspect = TGLLineNodesAspect::lnaAxes;
    osg::ref_ptr<osg::Geometry> FGeometry;
};
