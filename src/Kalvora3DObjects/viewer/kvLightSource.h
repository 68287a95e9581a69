#pragma once
// Light source scene object: one GL light of the scene and a large, coarse
// sphere that marks where the light is and serves as its drag handle.
//
// A light keeps its own world position (it does not follow the project's false
// origin on load, and a new vertical scale leaves its scene position alone).
// Dragging the sphere with the default mouse tool moves the whole object:
// without Alt over the horizontal scene plane at the light's height, with Alt
// up and down in the vertical scene plane at the light's scene Z.
#include "kvObject.h"

#include "kvGLWrappers.h"

#include "kvMessages.h"

#include <osg/Vec3d>
#include <osg/Vec4>

class TGLLightSource;
class TekKvLightSource;

// The drag handle of a light: the viewer may drag it.
class TekKvLightSourceSphere : public TekGLSphere
{
public:
    explicit TekKvLightSourceSphere(TComponent *AOwner = nullptr) : TekGLSphere(AOwner) {}
    QString ClassName() const override { return QStringLiteral("TekKvLightSourceSphere"); }
    bool MouseMovable() override { return true; }
};

// Window message of a light that moved in the plan, posted to every form with
// the light as first parameter (map windows move their light control).
constexpr unsigned KV_WM_LIGHTSOURCE_MOVEXY = KV_WM_USER + 13; // 0x40D

class TekKvLightSource : public TekKvObject
{
public:
    explicit TekKvLightSource(TComponent *AOwner = nullptr);
    ~TekKvLightSource() override;
    QString ClassName() const override { return QStringLiteral("TekKvLightSource"); }

    TGLLightSource *GLLightSource() const { return FGLLightSource; }
    TekKvLightSourceSphere *Sphere() const { return FSphere; }

    bool Shining() const;
    // Switches the light and colours the sphere yellow (shining) or silver.
    void SetShining(bool AValue);
    double Radius() const;
    void SetRadius(double AValue);
    // The light's diffuse colour; components from 0 to 2.
    osg::Vec4 Diffuse() const;
    void SetDiffuse(double ARed, double AGreen, double ABlue);

    // Tells every window that the light moved in the plan.
    void NotifyMoveXY();

    QObject *CreateEditor() override;
    void SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode) override;
    using TekKvObject::LoadXML;
    void LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode) override;
    void SceneExtentChanged(const TqmExtent *OldExtent, const TqmExtent *NewExtent) override;
    // A light uses no dataset.
    void ReloadDatasets() override {}
    // The scene position stays as it is when the vertical scale changes.
    void UpdateVerticalScale() override {}

    // ---- handlers of the sphere's mouse events ----
    void SphereMouseDblClick(TGLBaseSceneObject *Sender);
    void SphereMouseDown(TGLBaseSceneObject *Sender, Qt::MouseButton Button, TShiftState Shift, int X, int Y);
    void SphereMouseMove(TGLBaseSceneObject *Sender, TShiftState Shift, int X, int Y);
    void SphereMouseUp(TGLBaseSceneObject *Sender, Qt::MouseButton Button, TShiftState Shift, int X, int Y);
    void SphereMouseShowInfo(TGLBaseSceneObject *Sender);

private:
    void UpdateSphereColor();
    void RememberIntersections(int X, int Y);

    TGLLightSource *FGLLightSource = nullptr;  // a child of this object
    TekKvLightSourceSphere *FSphere = nullptr; // a child of this object
    osg::Vec3d FLastMouseWorldPosXZ;
    osg::Vec3d FLastMouseWorldPosXY;
    // Whether the remembered intersections were found (a ray that missed the
    // plane gives no point to move from).
    bool FLastMouseWorldPosXZValid = false;
    bool FLastMouseWorldPosXYValid = false;
    bool FLastMouseAlt = false;
};

// Registers the light source and sky dome classes with the scene-object registry.
void RegisterLightKvObjectClasses();
