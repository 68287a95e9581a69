#include "kvXYZPointsRender.h"

#include <osg/BlendFunc>
#include <osg/Geode>
#include <osg/Geometry>
#include <osg/Group>
#include <osg/Hint>
#include <osg/LineWidth>
#include <osg/Point>
#include <osg/StateSet>

namespace {

osg::ref_ptr<osg::Geometry> NewGeometry(osg::Vec3Array *AVertices, osg::Vec4ubArray *AColors, GLenum AMode)
{
    osg::ref_ptr<osg::Geometry> g = new osg::Geometry;
    g->setUseDisplayList(false);
    g->setUseVertexBufferObjects(true);
    g->setVertexArray(AVertices);
    AColors->setNormalize(true);
    g->setColorArray(AColors, osg::Array::BIND_PER_VERTEX);
    g->addPrimitiveSet(new osg::DrawArrays(AMode, 0, 0));
    osg::StateSet *ss = g->getOrCreateStateSet();
    ss->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
    return g;
}

void SetDrawCount(osg::Geometry *AGeometry, int ACount)
{
    auto *da = static_cast<osg::DrawArrays *>(AGeometry->getPrimitiveSet(0));
    da->setCount(ACount);
    da->dirty();
    AGeometry->dirtyBound();
}

} // namespace

// ---------------------------------------------------------------- cloud

TekXYZPointCloud::TekXYZPointCloud(TComponent *AOwner)
    : TGLBaseSceneObject(AOwner), FVertices(new osg::Vec3Array), FColors(new osg::Vec4ubArray)
{
    FGeometry = NewGeometry(FVertices.get(), FColors.get(), GL_POINTS);
    FPoint = new osg::Point(float(FPointSize));
    FGeometry->getOrCreateStateSet()->setAttributeAndModes(FPoint.get(), osg::StateAttribute::ON);
    FGeometry->setDataVariance(osg::Object::STATIC);
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(FGeometry.get());
    Content()->addChild(geode.get());
}

TekXYZPointCloud::~TekXYZPointCloud() = default;

void TekXYZPointCloud::SetPoints(std::vector<osg::Vec3f> &&APositions, std::vector<osg::Vec4ub> &&AColors)
{
    // The arrays are swapped in whole: one allocation per rebuild, one upload.
    FVertices->asVector().swap(APositions);
    FColors->asVector().swap(AColors);
    FColors->resize(FVertices->size(), osg::Vec4ub(0, 0, 0, 255));
    FVertices->dirty();
    FColors->dirty();
    SetDrawCount(FGeometry.get(), int(FVertices->size()));
}

void TekXYZPointCloud::Clear()
{
    SetPoints({}, {});
}

int TekXYZPointCloud::PointCount() const
{
    return int(FVertices->size());
}

osg::Vec3f TekXYZPointCloud::PositionAt(int AIndex) const
{
    return FVertices->at(size_t(AIndex));
}

osg::Vec4ub TekXYZPointCloud::ColorAt(int AIndex) const
{
    return FColors->at(size_t(AIndex));
}

void TekXYZPointCloud::SetPointSize(double AValue)
{
    FPointSize = AValue;
    FPoint->setSize(float(AValue));
}

void TekXYZPointCloud::SetStatic(bool AValue)
{
    FStatic = AValue;
    FGeometry->setDataVariance(AValue ? osg::Object::STATIC : osg::Object::DYNAMIC);
}

// ---------------------------------------------------------------- line

TekXYZPointLine::TekXYZPointLine(TComponent *AOwner)
    : TGLBaseSceneObject(AOwner), FVertices(new osg::Vec3Array), FColors(new osg::Vec4ubArray)
{
    FGeometry = NewGeometry(FVertices.get(), FColors.get(), GL_LINE_STRIP);
    FWidth = new osg::LineWidth(1.0f);
    FGeometry->getOrCreateStateSet()->setAttributeAndModes(FWidth.get(), osg::StateAttribute::ON);
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(FGeometry.get());
    Content()->addChild(geode.get());
}

TekXYZPointLine::~TekXYZPointLine() = default;

void TekXYZPointLine::AddNode(const osg::Vec3f &APosition, const osg::Vec4ub &AColor)
{
    FVertices->push_back(APosition);
    FColors->push_back(AColor);
}

int TekXYZPointLine::NodeCount() const
{
    return int(FVertices->size());
}

osg::Vec3f TekXYZPointLine::NodeAt(int AIndex) const
{
    return FVertices->at(size_t(AIndex));
}

osg::Vec4ub TekXYZPointLine::NodeColorAt(int AIndex) const
{
    return FColors->at(size_t(AIndex));
}

void TekXYZPointLine::SetLineWidth(double AValue)
{
    FLineWidth = AValue;
    FWidth->setWidth(float(AValue));
}

void TekXYZPointLine::SetAntiAliased(bool AValue)
{
    FAntiAliased = AValue;
    osg::StateSet *ss = FGeometry->getOrCreateStateSet();
    const auto on = AValue ? osg::StateAttribute::ON : osg::StateAttribute::OFF;
    ss->setMode(GL_LINE_SMOOTH, on);
    ss->setMode(GL_BLEND, on);
    if (AValue) {
        ss->setAttributeAndModes(new osg::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA));
        ss->setAttributeAndModes(new osg::Hint(GL_LINE_SMOOTH_HINT, GL_NICEST));
    }
}

void TekXYZPointLine::Finish()
{
    FVertices->dirty();
    FColors->dirty();
    SetDrawCount(FGeometry.get(), int(FVertices->size()));
}
