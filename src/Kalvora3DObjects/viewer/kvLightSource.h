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

#include <QEvent>

#include <osg/Vec3d>
#include <osg/Vec4>

#include <functional>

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

// Window message of a light that moved in the plan (map windows move their
// light control); posted to every top-level window.
constexpr int KV_MSG_LIGHTSOURCE_MOVED = 0x40D;

// The queued form of that message. It carries the light's UID, not the light
// itself: a receiver looks the light up and finds nothing when it has gone.
class TekKvLightSourceMovedEvent : public QEvent
{
public:
    static QEvent::Type EventType() { return QEvent::Type(QEvent::User + KV_MSG_LIGHTSOURCE_MOVED); }
    explicit TekKvLightSourceMovedEvent(const QUuid &ALightUid) : QEvent(EventType()), FLightUid(ALightUid) {}
    QUuid LightUid() const { return FLightUid; }

private:
    QUuid FLightUid;
};

// Where the ray of the current 3D view through a pixel (column X, row Y of the
// viewer's client area) meets a scene plane. True and the scene point, or
// False and a zero point when the ray misses the plane.
using TekKvScreenPlaneIntersection = std::function<bool(int X, int Y, double APlaneValue, osg::Vec3d &APoint)>;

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

    QWidget *CreateEditor() override;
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

    // The intersections the drag asks for: with the horizontal scene plane at
    // a scene Y, and with the vertical scene plane at a scene Z. The 3D viewer
    // installs them; while none are installed no ray meets a plane.
    static void SetScreenPointToPlane(TekKvScreenPlaneIntersection APlaneXZ, TekKvScreenPlaneIntersection APlaneXY);
    static bool ScreenPointToPlaneXZ(int X, int Y, double ASceneY, osg::Vec3d &APoint);
    static bool ScreenPointToPlaneXY(int X, int Y, double ASceneZ, osg::Vec3d &APoint);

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
