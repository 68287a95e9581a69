/*
 * Gives each light object a GL light number from a table shared by all lights, and keeps an OSG
 * light in step with the node. Colour and shining changes go through UpdateLight, the on/off mode
 * through UpdateStateSet, and the position through a callback in the update pass. The destructor
 * undoes these ties and then frees the number for the next light.
 */
#include "scene/kvGLLightSource.h"

#include <osg/Group>
#include <osg/Light>
#include <osg/LightSource>
#include <osg/NodeCallback>
#include <osg/StateSet>

#include <array>

namespace {

// GL light numbers in use by living lights (scene objects live on the UI thread).
std::array<bool, TGLLightSource::MaxLights> &UsedLightNumbers()
{
    static std::array<bool, TGLLightSource::MaxLights> used{};
    return used;
}

// Takes the lowest free number: with 1 and 3 in use it returns 2. The result -1 is a valid state
// that the rest of the class checks for.
int TakeLightNumber()
{
    auto &used = UsedLightNumbers();
    for (int i = TGLLightSource::FirstLightNumber; i < TGLLightSource::MaxLights; ++i) {
        if (!used[size_t(i)]) {
            used[size_t(i)] = true;
            return i;
        }
    }
    return -1;
}

void ReleaseLightNumber(int ANumber)
{
    // Lets the -1 of a light without a number pass without effect.
    if (ANumber >= 0 && ANumber < TGLLightSource::MaxLights)
        UsedLightNumbers()[size_t(ANumber)] = false;
}

const osg::Vec4 kDark(0, 0, 0, 1);

// Places the light at its node before each frame.
class TGLLightPositionCallback : public osg::NodeCallback
{
public:
    explicit TGLLightPositionCallback(TGLLightSource *AOwner) : FOwner(AOwner) {}
    void operator()(osg::Node *ANode, osg::NodeVisitor *AVisitor) override
    {
        if (FOwner)
            FOwner->UpdateLightPosition();
        traverse(ANode, AVisitor);
    }
    TGLLightSource *FOwner;
};

} // namespace

// The light source must hold its light before UpdateLight and UpdateLightPosition run, because
// both reach it through Light().
TGLLightSource::TGLLightSource(TComponent *AOwner) : TGLBaseSceneObject(AOwner), FLightNumber(TakeLightNumber())
{
    // A light without a number of its own gives no colour (see UpdateLight),
    // so the number it is made with stays unused.
    osg::ref_ptr<osg::Light> light =
        new osg::Light(FLightNumber >= 0 ? unsigned(FLightNumber) : unsigned(TGLLightSource::MaxLights - 1));
    // The fourth component 1 makes it a light at a point; 0 would make it a directional one.
    light->setPosition(osg::Vec4(0, 0, 0, 1));
    FLightSource = new osg::LightSource;
    FLightSource->setLight(light.get());
    FLightSource->setReferenceFrame(osg::LightSource::RELATIVE_RF);
    FUpdateCallback = new TGLLightPositionCallback(this);
    FLightSource->addUpdateCallback(FUpdateCallback.get());
    UpdateLight();
    UpdateLightPosition();
}

// Groups and the update pass may still refer to the light source, so the callback loses its owner
// first. The number is released last, after its mode has left the state set, so a new light taking
// the number finds no old setting there.
TGLLightSource::~TGLLightSource()
{
    if (auto *cb = dynamic_cast<TGLLightPositionCallback *>(FUpdateCallback.get()))
        cb->FOwner = nullptr;
    FLightSource->removeUpdateCallback(FUpdateCallback.get());
    // removeChild shortens the parent list, so the next parent is again number 0.
    while (FLightSource->getNumParents() > 0)
        FLightSource->getParent(0)->removeChild(FLightSource.get());
    if (osg::ref_ptr<osg::StateSet> ss; FStateSet.lock(ss) && FLightNumber >= 0)
        ss->removeMode(GLenum(GL_LIGHT0 + FLightNumber));
    ReleaseLightNumber(FLightNumber);
}

osg::Light *TGLLightSource::Light() const
{
    return FLightSource->getLight();
}

void TGLLightSource::UpdateLightPosition()
{
    const osg::Vec3d p = AbsolutePosition();
    Light()->setPosition(osg::Vec4(float(p.x()), float(p.y()), float(p.z()), 1.0f));
}

void TGLLightSource::SetShining(bool AValue)
{
    if (AValue == FShining)
        return;
    // Both updates are needed: one sets the colours, the other switches the light's mode in the
    // state set.
    FShining = AValue;
    UpdateLight();
    UpdateStateSet();
}

void TGLLightSource::SetDiffuse(const osg::Vec4 &AValue)
{
    FDiffuse = AValue;
    UpdateLight();
}

void TGLLightSource::SetAmbient(const osg::Vec4 &AValue)
{
    FAmbient = AValue;
    UpdateLight();
}

void TGLLightSource::SetSpecular(const osg::Vec4 &AValue)
{
    FSpecular = AValue;
    UpdateLight();
}

// The state set is observed, not owned, and just the last one given follows later changes.
void TGLLightSource::EnableIn(osg::StateSet *AStateSet)
{
    FStateSet = AStateSet;
    UpdateStateSet();
}

void TGLLightSource::UpdateLight()
{
    osg::Light *light = Light();
    // Black replaces the colours in the OSG light alone; the stored ones stay and return when the
    // light shines again.
    const bool lit = FShining && FLightNumber >= 0;
    light->setDiffuse(lit ? FDiffuse : kDark);
    light->setAmbient(lit ? FAmbient : kDark);
    light->setSpecular(lit ? FSpecular : kDark);
    // A light of a shown scene changed what every lit object looks like: the
    // views draw it without waiting for input.
    if (Scene())
        NotifySceneChanged();
}

void TGLLightSource::UpdateStateSet()
{
    osg::ref_ptr<osg::StateSet> ss;
    // The lock fails when no state set was given or it has been freed; otherwise ss keeps it alive
    // during the change.
    if (FLightNumber < 0 || !FStateSet.lock(ss))
        return;
    ss->setMode(GLenum(GL_LIGHT0 + FLightNumber), FShining ? osg::StateAttribute::ON : osg::StateAttribute::OFF);
    if (Scene())
        NotifySceneChanged();
}
