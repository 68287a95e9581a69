/*
 * Shows a batch of positions as points or line segments through one osg geometry that is reused
 * for every update, and picks the node changes that deserve a line. The constructor builds the
 * geometry empty; SetMarks then replaces positions, colour and size together, and Clear goes
 * through it with no positions. Positions come in already as scene coordinates.
 */
#include "kvSurfaceEditPreview.h"

#include "kvGridEditorSettings.h"

#include <osg/Geode>
#include <osg/Geometry>
#include <osg/LineWidth>
#include <osg/Point>
#include <osg/StateSet>

#include <cmath>

TekEditPreviewMarks::TekEditPreviewMarks(TComponent *AOwner, bool ALines)
    : TGLBaseSceneObject(AOwner), FLines(ALines), FVertices(new osg::Vec3Array), FColors(new osg::Vec4Array)
{
    FGeometry = new osg::Geometry;
    FGeometry->setUseDisplayList(false);
    FGeometry->setUseVertexBufferObjects(true);
    FGeometry->setVertexArray(FVertices.get());
    FGeometry->setColorArray(FColors.get(), osg::Array::BIND_OVERALL);
    FGeometry->addPrimitiveSet(new osg::DrawArrays(ALines ? GL_LINES : GL_POINTS, 0, 0));
    osg::StateSet *ss = FGeometry->getOrCreateStateSet();
    ss->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
    if (!ALines) {
        FPoint = new osg::Point(5.0f);
        ss->setAttributeAndModes(FPoint.get(), osg::StateAttribute::ON);
    } else {
        ss->setAttributeAndModes(new osg::LineWidth(1.0f), osg::StateAttribute::ON);
    }
    FColors->push_back(osg::Vec4(1, 0, 0, 1));
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(FGeometry.get());
    Content()->addChild(geode.get());
}

TekEditPreviewMarks::~TekEditPreviewMarks() = default;

void TekEditPreviewMarks::SetMarks(std::vector<osg::Vec3f> &&APositions, TColor AColor, double ASize)
{
    FVertices->asVector().swap(APositions);
    // A line takes two positions, so an odd last one is dropped: 5 positions give 2 segments.
    if (FLines && FVertices->size() % 2)
        FVertices->pop_back();
    const TColor c = kv::colorToRGB(AColor);
    (*FColors)[0] =
        osg::Vec4(float(kv::redOf(c)) / 255.0f, float(kv::greenOf(c)) / 255.0f, float(kv::blueOf(c)) / 255.0f, 1.0f);
    if (FPoint)
        FPoint->setSize(float(ASize));
    FVertices->dirty();
    FColors->dirty();
    auto *da = static_cast<osg::DrawArrays *>(FGeometry->getPrimitiveSet(0));
    // The draw count is stored apart from the array; left at its old value, it would draw too few
    // marks or read past the end.
    da->setCount(int(FVertices->size()));
    da->dirty();
    FGeometry->dirtyBound();
}

void TekEditPreviewMarks::Clear()
{
    // Passing the present size back keeps it for the next marks; the colour does become red.
    SetMarks({}, clRed, FPoint ? FPoint->getSize() : 1);
}

int TekEditPreviewMarks::PositionCount() const
{
    return int(FVertices->size());
}

osg::Vec3f TekEditPreviewMarks::PositionAt(int AIndex) const
{
    return FVertices->at(size_t(AIndex));
}

std::vector<int> EditChangeLineIndexes(const TekEditNodeChanges &AChanges, double ANodeSpacingX, double AVerticalScale)
{
    std::vector<int> out;
    const int n = AChanges.Count();
    // With a spacing of 50 and a scale of 5, changes up to 1 get no line. A zero scale is left out
    // to avoid dividing by it.
    const double limit = AVerticalScale != 0 ? ANodeSpacingX / 10 / AVerticalScale : ANodeSpacingX / 10;
    for (int k = 0; k < n; ++k) {
        if (n >= 100 && k % 2 != 0)
            continue;
        const TekEditNodeChange &c = AChanges.Items(k);
        if (c.CanPreview && std::abs(c.Change) > limit)
            out.push_back(k);
    }
    return out;
}
