/*
 * Draws the points of a set as one GL_POINTS buffer, and runs of points as a line strip with a
 * colour per vertex. Both scene objects build an empty OSG geometry in their constructor and keep
 * the same vertex and colour arrays afterwards, replacing only the contents and then the draw
 * count. The cloud gets its data in one SetPoints call, while the line collects nodes through
 * AddNode and draws nothing until Finish turns them into vertices. RayPick stores the index of the
 * point it found, and the mouse handlers forward events to the set for that index, so they do
 * nothing until a pick has succeeded.
 */
#include "kvXYZPointsRender.h"

#include "kvXYZPoints.h"

#include <osg/BlendFunc>
#include <osg/Geode>
#include <osg/Geometry>
#include <osg/Group>
#include <osg/Hint>
#include <osg/LineWidth>
#include <osg/Point>
#include <osg/StateSet>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// The primitive set starts with a count of 0, so nothing is drawn until SetDrawCount is called.
// Both arrays are held by reference, so later changes to their contents reach this geometry once
// they are marked dirty.
osg::ref_ptr<osg::Geometry> NewGeometry(osg::Vec3Array *AVertices, osg::Vec4ubArray *AColors, GLenum AMode)
{
    osg::ref_ptr<osg::Geometry> g = new osg::Geometry;
    g->setUseDisplayList(false);
    g->setUseVertexBufferObjects(true);
    g->setVertexArray(AVertices);
    // Normalizing maps the bytes 0 to 255 onto 0.0 to 1.0; otherwise a component of 1 would
    // already count as full intensity.
    AColors->setNormalize(true);
    g->setColorArray(AColors, osg::Array::BIND_PER_VERTEX);
    g->addPrimitiveSet(new osg::DrawArrays(AMode, 0, 0));
    osg::StateSet *ss = g->getOrCreateStateSet();
    // There are no normals to light, so the vertex colours are shown as given.
    ss->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
    return g;
}

// Relies on primitive set 0 being the DrawArrays that NewGeometry added, as the cast is unchecked.
// The bound is dirtied too, because culling would otherwise go on using the extent of the old
// vertices.
void SetDrawCount(osg::Geometry *AGeometry, int ACount)
{
    auto *da = static_cast<osg::DrawArrays *>(AGeometry->getPrimitiveSet(0));
    da->setCount(ACount);
    da->dirty();
    AGeometry->dirtyBound();
}

} // namespace

// ---------------------------------------------------------------- cloud

TekXYZPointCloud::TekXYZPointCloud(TComponent *AOwner, TekKvXYZPoints *ASet)
    : TGLBaseSceneObject(AOwner), FSet(ASet), FVertices(new osg::Vec3Array), FColors(new osg::Vec4ubArray)
{
    FGeometry = NewGeometry(FVertices.get(), FColors.get(), GL_POINTS);
    FPoint = new osg::Point(float(FPointSize));
    FGeometry->getOrCreateStateSet()->setAttributeAndModes(FPoint.get(), osg::StateAttribute::ON);
    // Agrees with the initial value of FStatic; SetStatic changes the two together.
    FGeometry->setDataVariance(osg::Object::STATIC);
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(FGeometry.get());
    Content()->addChild(geode.get());
}

// Defined here because the header only forward-declares the OSG types that the ref_ptr members
// must release.
TekXYZPointCloud::~TekXYZPointCloud() = default;

// Carries the ray into the set's frame, lets the set find the point there and carries the hit back
// to the scene. The index is cleared first, so after a miss the mouse handlers have no point to
// report. AScenePoint is written only on success.
bool TekXYZPointCloud::RayPick(const osg::Vec3d &AStart, const osg::Vec3d &ADirection, double AConeTan,
                               osg::Vec3d &AScenePoint)
{
    FPickedIndex = -1;
    if (!FSet || FVertices->empty())
        return false;
    // The set's points are kept in the frame of the set's node.
    const osg::Matrixd frame = FSet->AbsoluteMatrix();
    // A frame flattened by a zero scale has no inverse, and nothing can be picked in it.
    osg::Matrixd inverse;
    if (!inverse.invert(frame))
        return false;
    const osg::Vec3d start = AStart * inverse;
    // A direction must not be translated, so it is taken as the difference of two transformed
    // points. With a frame shifted by (10,0,0), a start of (12,0,0) becomes (2,0,0) and a
    // direction of (0,0,-1) stays (0,0,-1). Under scaling its length changes.
    const osg::Vec3d direction = (AStart + ADirection) * inverse - start;
    const int index = FSet->PickPoint(start, direction, AConeTan);
    if (index < 0)
        return false;
    AScenePoint = FSet->PointScenePosition(index) * frame;
    FPickedIndex = index;
    return true;
}

void TekXYZPointCloud::MouseDblClick()
{
    if (FSet && FPickedIndex >= 0)
        FSet->PointMouseDblClick(FPickedIndex);
}

void TekXYZPointCloud::MouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y)
{
    if (FSet && FPickedIndex >= 0)
        FSet->PointMouseDown(FPickedIndex, Button, Shift, X, Y);
}

void TekXYZPointCloud::MouseMove(TShiftState Shift, int X, int Y)
{
    if (FSet && FPickedIndex >= 0)
        FSet->PointMouseMove(FPickedIndex, Shift, X, Y);
}

void TekXYZPointCloud::MouseUp(Qt::MouseButton Button, TShiftState Shift, int X, int Y)
{
    // An information click shows the point first, as on the shapes.
    if (ekKvIsInfoClick(Button))
        MouseShowInfo();
    if (FSet && FPickedIndex >= 0)
        FSet->PointMouseUp(FPickedIndex, Button, Shift, X, Y);
}

void TekXYZPointCloud::MouseShowInfo()
{
    if (FSet && FPickedIndex >= 0)
        FSet->PointMouseShowInfo(FPickedIndex);
}

void TekXYZPointCloud::SetPoints(std::vector<osg::Vec3f> &&APositions, std::vector<osg::Vec4ub> &&AColors)
{
    // The arrays are swapped in whole: one allocation per rebuild, one upload.
    FVertices->asVector().swap(APositions);
    // After the swaps the caller's vectors hold the previous contents.
    FColors->asVector().swap(AColors);
    // Per-vertex binding needs exactly one colour for each position: 5 positions with 3 colours
    // get two opaque black ones, and surplus colours are cut off.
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

// An index out of range throws std::out_of_range; a negative one does too, since it turns into a
// huge size_t.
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

// The two lists grow together, and Finish depends on their equal length.
void TekXYZPointLine::AddNode(const osg::Vec3f &APosition, const osg::Vec4ub &AColor)
{
    FNodes.push_back(APosition);
    FNodeColors.push_back(AColor);
}

int TekXYZPointLine::NodeCount() const
{
    return int(FNodes.size());
}

osg::Vec3f TekXYZPointLine::NodeAt(int AIndex) const
{
    return FNodes.at(size_t(AIndex));
}

osg::Vec4ub TekXYZPointLine::NodeColorAt(int AIndex) const
{
    return FNodeColors.at(size_t(AIndex));
}

// Counts what the last Finish built, so it is 0 before that and differs from NodeCount when a
// spline is drawn.
int TekXYZPointLine::DrawnVertexCount() const
{
    return int(FVertices->size());
}

osg::Vec3f TekXYZPointLine::DrawnVertexAt(int AIndex) const
{
    return FVertices->at(size_t(AIndex));
}

void TekXYZPointLine::SetLineWidth(double AValue)
{
    FLineWidth = AValue;
    FWidth->setWidth(float(AValue));
}

// Smoothed lines carry their edge coverage in the alpha value, so blending has to be switched
// along with smoothing.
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

// Each inner node gives the equation m[i-1] + 4 m[i] + m[i+1] = 6 times the second difference. For
// heights 0, 1, 0 the right side is -12, so m[1] = -3, and halfway along the first span the curve
// is at 0.5 + 0.1875 = 0.6875.
std::vector<osg::Vec3f> NaturalCubicSpline(const std::vector<osg::Vec3f> &ANodes, int ADivisions)
{
    const size_t n = ANodes.size();
    if (n < 3 || ADivisions < 1)
        return ANodes;
    // Second derivatives per axis over the node index (unit spacing), zero at
    // both ends; the tridiagonal system is solved in one sweep.
    std::vector<osg::Vec3d> m(n, osg::Vec3d()), d(n, osg::Vec3d());
    std::vector<double> cp(n, 0.0);
    for (size_t i = 1; i + 1 < n; ++i) {
        const osg::Vec3d rhs =
            (osg::Vec3d(ANodes[i + 1]) - osg::Vec3d(ANodes[i]) * 2.0 + osg::Vec3d(ANodes[i - 1])) * 6.0;
        // The divisor starts at 4 and stays above 3.7, so the elimination never divides by zero.
        const double denom = 4.0 - (i > 1 ? cp[i - 1] : 0.0);
        cp[i] = 1.0 / denom;
        d[i] = (rhs - (i > 1 ? d[i - 1] : osg::Vec3d())) / denom;
    }
    // Runs from n-2 down to 1, since the test comes before the decrement; m[0] and m[n-1] keep
    // their zeros.
    for (size_t i = n - 1; i-- > 1;)
        m[i] = d[i] - m[i + 1] * cp[i];
    std::vector<osg::Vec3f> out;
    out.reserve((n - 1) * size_t(ADivisions) + 1);
    for (size_t i = 0; i + 1 < n; ++i)
        for (int k = 0; k < ADivisions; ++k) {
            // At k = 0 both cubic terms vanish and the node itself comes out. The end of a span is
            // left to the next one, so 4 nodes with 10 divisions give 30 points plus the last
            // node.
            const double u = double(k) / ADivisions, w = 1 - u;
            const osg::Vec3d v = osg::Vec3d(ANodes[i]) * w + osg::Vec3d(ANodes[i + 1]) * u
                                 + m[i] * ((w * w * w - w) / 6) + m[i + 1] * ((u * u * u - u) / 6);
            out.emplace_back(float(v.x()), float(v.y()), float(v.z()));
        }
    out.push_back(ANodes.back());
    return out;
}

// Rebuilds everything from the nodes, so it can be called again after further nodes or a change of
// spline mode. Any mode other than 1, or fewer than three nodes, gives straight segments.
void TekXYZPointLine::Finish()
{
    FVertices->clear();
    FColors->clear();
    if (FSplineMode == 1 && FNodes.size() >= 3) {
        FVertices->asVector() = NaturalCubicSpline(FNodes, SplineDivisions);
        // Colours run linearly from node to node.
        for (size_t k = 0; k < FVertices->size(); ++k) {
            // With 4 nodes, vertex 25 lies halfway between nodes 2 and 3. The last vertex, 30,
            // gives i = 3, and the clamp on j keeps it from reading past the end.
            const size_t i = std::min(k / size_t(SplineDivisions), FNodes.size() - 1);
            const size_t j = std::min(i + 1, FNodes.size() - 1);
            const double u = double(k % size_t(SplineDivisions)) / SplineDivisions;
            osg::Vec4ub c;
            for (int e = 0; e < 4; ++e)
                c[e] = std::uint8_t(std::lround(FNodeColors[i][e] * (1 - u) + FNodeColors[j][e] * u));
            FColors->push_back(c);
        }
    } else {
        FVertices->asVector() = FNodes;
        FColors->asVector() = FNodeColors;
    }
    FVertices->dirty();
    FColors->dirty();
    SetDrawCount(FGeometry.get(), int(FVertices->size()));
}
