/*
 * Draws the stored nodes as one connected line strip. Changes to nodes or colour go through
 * UpdateGeometry, which refills the arrays; changes to width, pattern or smoothing go through
 * UpdateState, which touches just the geometry's state set. Both run once in the constructor, so
 * the defaults apply before a setter is called.
 */
#include "scene/kvGLLines.h"

#include <osg/BlendFunc>
#include <osg/Geode>
#include <osg/Geometry>
#include <osg/Group>
#include <osg/LineStipple>
#include <osg/LineWidth>

TGLLines::TGLLines(TComponent *AOwner) : TGLBaseSceneObject(AOwner)
{
    FGeometry = new osg::Geometry;
    FGeometry->setUseDisplayList(false);
    FGeometry->setUseVertexBufferObjects(true);
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(FGeometry.get());
    Content()->addChild(geode.get());
    osg::StateSet *ss = FGeometry->getOrCreateStateSet();
    // The geometry has no normals, so its colour comes straight from the colour array.
    ss->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
    UpdateGeometry();
    UpdateState();
}

TGLLines::~TGLLines() = default;

void TGLLines::AddNode(double X, double Y, double Z)
{
    AddNode(osg::Vec3d(X, Y, Z));
}

void TGLLines::AddNode(const osg::Vec3d &ANode)
{
    FNodes.push_back(ANode);
    UpdateGeometry();
}

void TGLLines::ClearNodes()
{
    FNodes.clear();
    UpdateGeometry();
}

void TGLLines::SetLineWidth(double AValue)
{
    FLineWidth = AValue;
    UpdateState();
}

void TGLLines::SetLinePattern(std::uint16_t AValue)
{
    FLinePattern = AValue;
    UpdateState();
}

void TGLLines::SetAntiAliased(bool AValue)
{
    FAntiAliased = AValue;
    UpdateState();
}

void TGLLines::SetLineColor(const QColor &AValue)
{
    FLineColor = AValue;
    UpdateGeometry();
}

osg::Geometry *TGLLines::Geometry() const
{
    return FGeometry.get();
}

// Builds new arrays from all nodes at each call, so the geometry never shows a half-changed list.
void TGLLines::UpdateGeometry()
{
    osg::ref_ptr<osg::Vec3Array> v = new osg::Vec3Array;
    v->reserve(FNodes.size());
    for (const osg::Vec3d &n : FNodes)
        v->push_back(osg::Vec3(n));
    osg::ref_ptr<osg::Vec4Array> c = new osg::Vec4Array;
    c->push_back(osg::Vec4(FLineColor.redF(), FLineColor.greenF(), FLineColor.blueF(), FLineColor.alphaF()));
    FGeometry->setVertexArray(v.get());
    FGeometry->setColorArray(c.get(), osg::Array::BIND_OVERALL);
    // The old strip goes first, as its count no longer fits. With 0 or 1 nodes none is added and
    // nothing is drawn; 4 nodes give one strip of 3 segments.
    FGeometry->removePrimitiveSet(0, FGeometry->getNumPrimitiveSets());
    if (FNodes.size() >= 2)
        FGeometry->addPrimitiveSet(new osg::DrawArrays(GL_LINE_STRIP, 0, GLsizei(FNodes.size())));
    FGeometry->dirtyBound();
}

void TGLLines::UpdateState()
{
    osg::StateSet *ss = FGeometry->getOrCreateStateSet();
    ss->setAttributeAndModes(new osg::LineWidth(float(FLineWidth)), osg::StateAttribute::ON);
    // A solid line needs no stipple, so the attribute is removed rather than set.
    if (FLinePattern == 0xFFFF)
        ss->removeAttribute(osg::StateAttribute::LINESTIPPLE);
    else
        ss->setAttributeAndModes(new osg::LineStipple(1, FLinePattern), osg::StateAttribute::ON);
    if (FAntiAliased) {
        ss->setMode(GL_LINE_SMOOTH, osg::StateAttribute::ON);
        // Smoothing puts the edge coverage into alpha, which shows just with blending on.
        ss->setAttributeAndModes(new osg::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA), osg::StateAttribute::ON);
    } else {
        ss->setMode(GL_LINE_SMOOTH, osg::StateAttribute::OFF);
        ss->removeAttribute(osg::StateAttribute::BLENDFUNC);
    }
}
