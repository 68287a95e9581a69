/*
 * Draws a sky as a unit sphere with one colour per vertex, kept around the eye by a transform that
 * computes its matrix anew for each cull visitor. Setters that change a value only mark the mesh
 * as out of date; the geode's update callback, or a call to Geometry(), then rebuilds it through
 * BuildIfNeeded, which asks SkyColorAt for each vertex. A nested camera pass holds the drawing
 * state: no lighting, no fog, an early render bin and no depth writes. The callback points back to
 * the dome, so the destructor cuts that link.
 */
#include "scene/kvGLSkyDome.h"

#include <osg/Camera>
#include <osg/Depth>
#include <osg/Geode>
#include <osg/Geometry>
#include <osg/Group>
#include <osg/NodeCallback>
#include <osg/Transform>
#include <osgUtil/CullVisitor>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kSkyDomePi = 3.14159265358979323846;

osg::Vec4 Mix(const osg::Vec4 &A, const osg::Vec4 &B, double T)
{
    const float t = float(std::clamp(T, 0.0, 1.0));
    return A * (1.0f - t) + B * t;
}

double SmoothStep(double AEdge0, double AEdge1, double X)
{
    // The edges must differ, as their distance is the divisor. With edges -10 and 10, X = 5 gives
    // t = 0.75 and a result of 0.84.
    const double t = std::clamp((X - AEdge0) / (AEdge1 - AEdge0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// Puts the dome around the eye: the unit sphere is scaled to a radius between
// the near and far planes of the projection it is drawn with and centred on
// the eye, keeping the orientation of the nodes above it.
class TGLSkyDomeTransform : public osg::Transform
{
public:
    TGLSkyDomeTransform() { setCullingActive(false); }

    bool computeLocalToWorldMatrix(osg::Matrix &AMatrix, osg::NodeVisitor *AVisitor) const override
    {
        if (auto *cv = AVisitor->asCullVisitor()) {
            const osg::Vec3 eye = cv->getEyeLocal();
            const double r = RadiusFor(*cv->getProjectionMatrix());
            // With row vectors the sphere is scaled first, then moved to the eye, then taken
            // through the matrix of the nodes above. Other visitors get the matrix unchanged and
            // see the unit sphere at the node's origin.
            AMatrix.preMult(osg::Matrix::scale(r, r, r) * osg::Matrix::translate(eye));
        }
        return true;
    }

    bool computeWorldToLocalMatrix(osg::Matrix &AMatrix, osg::NodeVisitor *AVisitor) const override
    {
        if (auto *cv = AVisitor->asCullVisitor()) {
            const osg::Vec3 eye = cv->getEyeLocal();
            const double r = RadiusFor(*cv->getProjectionMatrix());
            // Exact inverse of the matrix above, its steps in reverse order. RadiusFor returns
            // only positive values, so the division holds.
            AMatrix.postMult(osg::Matrix::translate(-eye) * osg::Matrix::scale(1 / r, 1 / r, 1 / r));
        }
        return true;
    }

    // The background adds nothing to the scene's extent.
    osg::BoundingSphere computeBound() const override { return osg::BoundingSphere(); }

private:
    static double RadiusFor(const osg::Matrix &AProjection)
    {
        double fovy, aspect, zNear, zFar;
        // Perspective takes the geometric mean: planes at 1 and 10000 give a radius of 100.
        if (AProjection.getPerspective(fovy, aspect, zNear, zFar) && zNear > 0 && zFar > zNear)
            return std::sqrt(zNear * zFar);
        double left, right, bottom, top;
        // Orthographic planes may lie behind the eye: -100 and 100 have their middle at 0, so a
        // small minimum keeps the radius positive.
        if (AProjection.getOrtho(left, right, bottom, top, zNear, zFar) && zFar > zNear)
            return std::max((zNear + zFar) / 2, 1e-3);
        return 1;
    }
};

} // namespace

// Brings the dome's colours up to date in the update pass.
class TGLSkyDomeUpdate : public osg::NodeCallback
{
public:
    explicit TGLSkyDomeUpdate(TGLEarthSkyDome *AOwner) : FOwner(AOwner) {}
    void operator()(osg::Node *ANode, osg::NodeVisitor *AVisitor) override
    {
        // Null once the dome is destroyed; OSG references can keep this callback alive longer than
        // the dome.
        if (FOwner)
            FOwner->BuildIfNeeded();
        traverse(ANode, AVisitor);
    }
    TGLEarthSkyDome *FOwner;
};

TGLEarthSkyDome::TGLEarthSkyDome(TComponent *AOwner) : TGLBaseSceneObject(AOwner)
{
    FGeometry = new osg::Geometry;
    // The mesh is replaced while the program runs, so it is drawn from vertex buffers and not from
    // a compiled list.
    FGeometry->setUseDisplayList(false);
    FGeometry->setUseVertexBufferObjects(true);
    FGeometry->setCullingActive(false);
    // Not part of the near/far planes nor of the scene's extent.
    struct EmptyBox : osg::Drawable::ComputeBoundingBoxCallback
    {
        osg::BoundingBox computeBound(const osg::Drawable &) const override { return osg::BoundingBox(); }
    };
    FGeometry->setComputeBoundingBoxCallback(new EmptyBox);

    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->setCullingActive(false);
    geode->addDrawable(FGeometry.get());
    FUpdateCallback = new TGLSkyDomeUpdate(this);
    geode->addUpdateCallback(FUpdateCallback.get());

    osg::ref_ptr<TGLSkyDomeTransform> follow = new TGLSkyDomeTransform;
    follow->addChild(geode.get());

    // A nested pass that keeps the projection it is given, so that the dome's
    // radius lies between the planes it is drawn with.
    osg::ref_ptr<osg::Camera> pass = new osg::Camera;
    pass->setRenderOrder(osg::Camera::NESTED_RENDER);
    pass->setReferenceFrame(osg::Transform::RELATIVE_RF);
    pass->setComputeNearFarMode(osg::CullSettings::DO_NOT_COMPUTE_NEAR_FAR);
    // Clears nothing: the pass draws into the buffers of the view around it.
    pass->setClearMask(0);
    pass->setCullingActive(false);
    pass->addChild(follow.get());
    FFollowEye = pass;

    osg::StateSet *ss = pass->getOrCreateStateSet();
    // PROTECTED keeps an override set higher in the graph from turning lighting or fog back on,
    // which would alter the vertex colours.
    ss->setMode(GL_LIGHTING, osg::StateAttribute::OFF | osg::StateAttribute::PROTECTED);
    ss->setMode(GL_FOG, osg::StateAttribute::OFF | osg::StateAttribute::PROTECTED);
    ss->setMode(GL_CULL_FACE, osg::StateAttribute::OFF);
    // Bins are drawn in ascending order, so -1 comes before the default bin 0.
    ss->setRenderBinDetails(-1, "RenderBin");
    // Needs FFollowEye, which is set above.
    UpdateDepthState();

    Content()->addChild(pass.get());

    // Up is already perpendicular to this direction, so setting it second leaves the direction as
    // it is. Local X = up x direction = (1, 0, 0), east.
    SetDirection(osg::Vec3d(0, 1, 0));
    SetUp(osg::Vec3d(0, 0, -1));
}

TGLEarthSkyDome::~TGLEarthSkyDome()
{
    if (auto *cb = dynamic_cast<TGLSkyDomeUpdate *>(FUpdateCallback.get()))
        cb->FOwner = nullptr;
}

void TGLEarthSkyDome::SetSunElevation(double AValue)
{
    // Clamped before the comparison, so setting 100 twice rebuilds at most once.
    AValue = std::clamp(AValue, -90.0, 90.0);
    if (AValue == FSunElevation)
        return;
    FSunElevation = AValue;
    StructureChanged();
}

void TGLEarthSkyDome::SetOptions(TEarthSkydomeOptions AValue)
{
    if (AValue == FOptions)
        return;
    FOptions = AValue;
    // The depth state changes at once; the mesh waits for the next build.
    UpdateDepthState();
    StructureChanged();
}

void TGLEarthSkyDome::SetTurbidity(double AValue)
{
    // The lower limit also keeps the divisor of the haze formula in SkyColorAt above zero.
    AValue = std::clamp(AValue, 1.0, 120.0);
    if (AValue == FTurbidity)
        return;
    FTurbidity = AValue;
    StructureChanged();
}

// Name must match both the setter's suffix and the field behind the F.
#define KV_SKY_COLOR_SETTER(Name)                                                                                      \
    void TGLEarthSkyDome::Set##Name(const osg::Vec4 &AValue)                                                           \
    {                                                                                                                  \
        if (AValue == F##Name)                                                                                         \
            return;                                                                                                    \
        F##Name = AValue;                                                                                              \
        StructureChanged();                                                                                            \
    }
KV_SKY_COLOR_SETTER(SunZenithColor)
KV_SKY_COLOR_SETTER(SunDawnColor)
KV_SKY_COLOR_SETTER(HazeColor)
KV_SKY_COLOR_SETTER(SkyColor)
KV_SKY_COLOR_SETTER(NightColor)
KV_SKY_COLOR_SETTER(DeepColor)
#undef KV_SKY_COLOR_SETTER

void TGLEarthSkyDome::SetSlices(int AValue)
{
    AValue = std::max(AValue, 3);
    if (AValue == FSlices)
        return;
    FSlices = AValue;
    StructureChanged();
}

void TGLEarthSkyDome::SetStacks(int AValue)
{
    // A single stack would have only the two pole rows, and so no surface.
    AValue = std::max(AValue, 2);
    if (AValue == FStacks)
        return;
    FStacks = AValue;
    StructureChanged();
}

// Layers the colours in a fixed order: haze over sky, sun glow, dawn tint, then the whole day
// colour against the night.
osg::Vec4 TGLEarthSkyDome::SkyColorAt(const osg::Vec3d &ADirection) const
{
    osg::Vec3d d = ADirection;
    // A zero vector has no direction and counts as the zenith.
    if (d.normalize() <= 0)
        d = osg::Vec3d(0, 0, 1);
    const double elevation = std::asin(std::clamp(d.z(), -1.0, 1.0)) * 180 / kSkyDomePi;
    if (elevation < 0)
        return FDeepColor;

    const double sun = FSunElevation * kSkyDomePi / 180;
    const osg::Vec3d sunDir(0, -std::cos(sun), std::sin(sun));
    const double towardsSun = std::max(0.0, d * sunDir);

    // Haze fades out with the height above the horizon; turbidity widens it.
    const double haze = std::exp(-elevation / (FTurbidity * 0.5));
    osg::Vec4 day = Mix(FSkyColor, FHazeColor, haze);
    // Glow around the sun.
    day = Mix(day, FSunZenithColor, 0.5 * std::pow(towardsSun, 8));
    // Dawn and dusk: a warm horizon on the sun's side while the sun is low.
    const double low = 1 - SmoothStep(0, 20, std::fabs(FSunElevation));
    // The side away from the sun still gets a quarter of the tint.
    day = Mix(day, FSunDawnColor, low * haze * (0.25 + 0.75 * towardsSun));

    const double daylight = SmoothStep(-10, 10, FSunElevation);
    osg::Vec4 c = Mix(FNightColor, day, daylight);
    // Sky colours come out opaque whatever alpha was set; DeepColor, returned earlier, keeps its
    // own.
    c.a() = 1;
    return c;
}

osg::Geometry *TGLEarthSkyDome::Geometry()
{
    BuildIfNeeded();
    return FGeometry.get();
}

void TGLEarthSkyDome::BuildIfNeeded()
{
    if (!FRebuildPending)
        return;
    FRebuildPending = false;
    osg::ref_ptr<osg::Vec3Array> v = new osg::Vec3Array;
    osg::ref_ptr<osg::Vec4Array> c = new osg::Vec4Array;
    v->reserve(size_t((FSlices + 1) * (FStacks + 1)));
    c->reserve(v->capacity());
    for (int j = 0; j <= FStacks; ++j) {
        // Rows run from the nadir to the zenith. With 48 stacks row 24 lies on the horizon and
        // counts as sky.
        const double lat = -kSkyDomePi / 2 + kSkyDomePi * double(j) / FStacks;
        // The last column repeats the first to close the seam: 25 x 49 = 1225 vertices by default.
        for (int k = 0; k <= FSlices; ++k) {
            const double lon = 2 * kSkyDomePi * double(k) / FSlices;
            const osg::Vec3d p(std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat));
            v->push_back(osg::Vec3(p));
            c->push_back(SkyColorAt(p));
        }
    }
    osg::ref_ptr<osg::DrawElementsUInt> tris = new osg::DrawElementsUInt(GL_TRIANGLES);
    const unsigned row = unsigned(FSlices + 1);
    for (unsigned j = 0; j < unsigned(FStacks); ++j)
        for (unsigned k = 0; k < unsigned(FSlices); ++k) {
            // Two triangles per cell, counter-clockwise seen from inside. With 24 slices, j = 1
            // and k = 0 give (25, 50, 51) and (25, 51, 26).
            const unsigned a = j * row + k;
            for (unsigned i : {a, a + row, a + row + 1, a, a + row + 1, a + 1})
                tris->push_back(i);
        }
    FGeometry->setVertexArray(v.get());
    FGeometry->setColorArray(c.get(), osg::Array::BIND_PER_VERTEX);
    // The old indices belong to the old grid and must go before the new ones are added.
    FGeometry->removePrimitiveSet(0, FGeometry->getNumPrimitiveSets());
    FGeometry->addPrimitiveSet(tris.get());
    FGeometry->dirtyBound();
}

void TGLEarthSkyDome::UpdateDepthState()
{
    osg::StateSet *ss = FFollowEye->getOrCreateStateSet();
    // Both branches leave depth writes off, so the dome never hides what is drawn later; the
    // option only decides whether depth already present can hide the dome.
    if (FOptions.contains(TEarthSkydomeOption::esoDepthTest))
        ss->setAttributeAndModes(new osg::Depth(osg::Depth::LEQUAL, 0, 1, false), osg::StateAttribute::ON);
    else
        ss->setAttributeAndModes(new osg::Depth(osg::Depth::ALWAYS, 0, 1, false), osg::StateAttribute::ON);
}
