#pragma once
// A light of the scene: an OSG light source that stands at a scene node.
//
// The light sits at the node's origin, so it takes its position from wherever
// the node is placed (as a child of a scene object it follows the object). It
// is an omni light. A light shines whether or not its node is shown, so its
// OSG light source is not inside the node's subtree: the scene adds
// LightSourceNode() under its root; every update pass then gives the light
// the node's absolute position. The light source reads that position in the
// frame it stands in (relative to its parents, under the view's camera: the
// scene's own coordinates), not relative to the eye, so a light stays put in
// the scene however the camera moves. A freed light leaves the groups it was
// added to.
//
// Each light holds one of the GL light numbers 1 to 7 while it lives (the
// lowest free one; -1 when all are taken); number 0 is the view's own light. Whether GL lighting uses the light
// is decided by the state set the scene enables it in (EnableIn): there its
// light number is switched on while the light shines and off while it does
// not. A light that does not shine also gives no colour, so a scene that
// enables the light number by other means stays dark.
//
// Colours are RGBA with components from 0 up (components above 1 brighten).
// Defaults: diffuse (1, 1, 1, 1), ambient and specular (0, 0, 0, 1); shining.
#include "scene/kvGLScene.h"

#include <osg/Vec4>
#include <osg/observer_ptr>
#include <osg/ref_ptr>

namespace osg {
class Callback;
class Light;
class LightSource;
class StateSet;
} // namespace osg

class TGLLightSource : public TGLBaseSceneObject
{
public:
    static constexpr int MaxLights = 8;
    // The lowest number a scene light takes: below it are the view's own.
    static constexpr int FirstLightNumber = 1;

    explicit TGLLightSource(TComponent *AOwner = nullptr);
    ~TGLLightSource() override;
    QString ClassName() const override { return QStringLiteral("TGLLightSource"); }

    bool Shining() const { return FShining; }
    void SetShining(bool AValue);

    osg::Vec4 Diffuse() const { return FDiffuse; }
    void SetDiffuse(const osg::Vec4 &AValue);
    osg::Vec4 Ambient() const { return FAmbient; }
    void SetAmbient(const osg::Vec4 &AValue);
    osg::Vec4 Specular() const { return FSpecular; }
    void SetSpecular(const osg::Vec4 &AValue);

    // The GL light number held (1..7), -1 when none was free.
    int LightNumber() const { return FLightNumber; }

    // Switches this light's number in the state set on while the light shines,
    // off while it does not; the state set follows later changes of Shining.
    // Nothing when the light holds no number.
    void EnableIn(osg::StateSet *AStateSet);

    osg::LightSource *LightSourceNode() const { return FLightSource.get(); }
    osg::Light *Light() const;
    // Gives the light the node's absolute position now (the update pass does
    // it for a light source that is in the scene).
    void UpdateLightPosition();

private:
    void UpdateLight();
    void UpdateStateSet();

    bool FShining = true;
    osg::Vec4 FDiffuse{1, 1, 1, 1};
    osg::Vec4 FAmbient{0, 0, 0, 1};
    osg::Vec4 FSpecular{0, 0, 0, 1};
    int FLightNumber = -1;
    osg::ref_ptr<osg::LightSource> FLightSource;
    osg::ref_ptr<osg::Callback> FUpdateCallback;
    osg::observer_ptr<osg::StateSet> FStateSet;
};
