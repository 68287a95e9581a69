#pragma once
// Earth sky dome: the scene's background, a sky gradient from the horizon to
// the zenith that follows the height of the sun, drawn around the eye before
// everything else and without touching the depth buffer.
//
// The dome's zenith is the node's local +Z axis (its direction); a new dome
// has direction (0, 1, 0) and up vector (0, 0, -1), so the zenith is the
// scene's up and the local -Y axis points south. The sun stands in the local
// -Y direction at SunElevation degrees above the horizon. Below the horizon
// the dome shows DeepColor.
#include "kvEnumSet.h"
#include "scene/kvGLScene.h"

#include <osg/Vec4>

namespace osg {
class Geometry;
}

enum class TEarthSkydomeOption { esoFadeStarsWithSun, esoRotateOnTwelveHours, esoDepthTest };
using TEarthSkydomeOptions = kv::EnumSet<TEarthSkydomeOption>;

class TGLEarthSkyDome : public TGLBaseSceneObject
{
public:
    explicit TGLEarthSkyDome(TComponent *AOwner = nullptr);
    ~TGLEarthSkyDome() override;
    QString ClassName() const override { return QStringLiteral("TGLEarthSkyDome"); }

    // Degrees, -90..90 (clamped).
    double SunElevation() const { return FSunElevation; }
    void SetSunElevation(double AValue);
    TEarthSkydomeOptions Options() const { return FOptions; }
    void SetOptions(TEarthSkydomeOptions AValue);
    // Haze towards the horizon, 1..120 (clamped); more turbidity, wider haze.
    double Turbidity() const { return FTurbidity; }
    void SetTurbidity(double AValue);

    osg::Vec4 SunZenithColor() const { return FSunZenithColor; }
    void SetSunZenithColor(const osg::Vec4 &AValue);
    osg::Vec4 SunDawnColor() const { return FSunDawnColor; }
    void SetSunDawnColor(const osg::Vec4 &AValue);
    osg::Vec4 HazeColor() const { return FHazeColor; }
    void SetHazeColor(const osg::Vec4 &AValue);
    osg::Vec4 SkyColor() const { return FSkyColor; }
    void SetSkyColor(const osg::Vec4 &AValue);
    osg::Vec4 NightColor() const { return FNightColor; }
    void SetNightColor(const osg::Vec4 &AValue);
    osg::Vec4 DeepColor() const { return FDeepColor; }
    void SetDeepColor(const osg::Vec4 &AValue);

    int Slices() const { return FSlices; }
    void SetSlices(int AValue);
    int Stacks() const { return FStacks; }
    void SetStacks(int AValue);

    // Colour of the sky in a local direction (need not be unit length).
    osg::Vec4 SkyColorAt(const osg::Vec3d &ADirection) const;

    // The dome mesh (a unit sphere, coloured per vertex), up to date.
    osg::Geometry *Geometry();

private:
    void StructureChanged() { FRebuildPending = true; }
    void BuildIfNeeded();
    void UpdateDepthState();
    friend class TGLSkyDomeUpdate;

    double FSunElevation = 75;
    TEarthSkydomeOptions FOptions;
    double FTurbidity = 15;
    osg::Vec4 FSunZenithColor{1.0f, 1.0f, 1.0f, 1.0f};
    osg::Vec4 FSunDawnColor{1.0f, 0.5f, 0.0f, 1.0f};
    osg::Vec4 FHazeColor{0.9f, 0.95f, 1.0f, 1.0f};
    osg::Vec4 FSkyColor{0.45f, 0.6f, 0.9f, 1.0f};
    osg::Vec4 FNightColor{0.0f, 0.0f, 0.0f, 1.0f};
    osg::Vec4 FDeepColor{0.0f, 0.2f, 0.4f, 1.0f};
    int FSlices = 24;
    int FStacks = 48;
    bool FRebuildPending = true;
    osg::ref_ptr<osg::Geometry> FGeometry;
    osg::ref_ptr<osg::Group> FFollowEye;
    osg::ref_ptr<osg::Callback> FUpdateCallback;
};
