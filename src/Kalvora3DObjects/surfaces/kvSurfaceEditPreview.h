#pragma once
// The 3D look of the grid editor tool on a surface being edited: the dots of
// the nodes a preview would change (drawn at their new height), the lines
// from each node's height to its new one, and the tool itself, a cylinder
// with a sphere above and below it that the user drags to move the tool.
#include "kvColor.h"
#include "kvGLWrappers.h"
#include "scene/kvGLScene.h"

#include <osg/Array>
#include <osg/Vec3f>

#include <functional>
#include <vector>

namespace osg {
class Geometry;
class Point;
} // namespace osg

class TekEditNodeChanges;

// How the tool looks (the grid editor window may change it).
struct TekGridEditPreview3DSettings
{
    double DotSize = 5;
    TColor DotColor = clRed;
    double CylinderTopRadius = 10;
    double CylinderBottomRadius = 10;
    double CylinderHeight = 100;
    double SphereRadius = 15;
};

// Points or line segments of one colour, in scene coordinates.
class TekEditPreviewMarks : public TGLBaseSceneObject
{
public:
    // ALines: every two positions make one segment; otherwise square points.
    TekEditPreviewMarks(TComponent *AOwner, bool ALines);
    ~TekEditPreviewMarks() override;
    QString ClassName() const override { return QStringLiteral("TekEditPreviewMarks"); }

    void SetMarks(std::vector<osg::Vec3f> &&APositions, TColor AColor, double ASize);
    void Clear();
    int PositionCount() const;
    osg::Vec3f PositionAt(int AIndex) const;

private:
    bool FLines;
    osg::ref_ptr<osg::Geometry> FGeometry;
    osg::ref_ptr<osg::Vec3Array> FVertices;
    osg::ref_ptr<osg::Vec4Array> FColors;
    osg::ref_ptr<osg::Point> FPoint;
};

// A drag handle of the tool: the viewer lets the user drag it.
class TekEditSurfaceSphere : public TekGLSphere
{
public:
    explicit TekEditSurfaceSphere(TComponent *AOwner = nullptr) : TekGLSphere(AOwner) {}
    QString ClassName() const override { return QStringLiteral("TekEditSurfaceSphere"); }
    bool MouseMovable() override { return true; }
};

// The indexes of the node changes that get a change line: those that can be
// previewed and change by more than a tenth of the node spacing on screen
// (|Change| > ANodeSpacingX / 10 / AVerticalScale); with 100 changes or more
// only every second one (even indexes).
std::vector<int> EditChangeLineIndexes(const TekEditNodeChanges &AChanges, double ANodeSpacingX, double AVerticalScale);
