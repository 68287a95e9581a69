#pragma once
// The visible body of a camera object: a box in the camera's colour with a
// black lens ring on the face that looks at the camera object, placed behind
// the eye so that the ring's front face is at the eye. It is drawn in every
// view except the camera's own. Clicking it selects the camera in the object
// manager, a double click opens the camera's editor.
#include "scene/kvGLScene.h"

#include <QString>

class TekKvCamera;
class TekGLCube;
class TekGLAnnulus;

class TekVisibleCamera : public TGLDummyCube
{
public:
    // AOwner is the camera object.
    explicit TekVisibleCamera(TekKvCamera *AOwner);
    ~TekVisibleCamera() override;
    QString ClassName() const override { return QStringLiteral("TekVisibleCamera"); }

    TekKvCamera *KvCamera() const { return FKvCamera; }
    TekGLCube *GLCube() const { return FGLCube; }
    TekGLAnnulus *GLAnnulus() const { return FGLAnnulus; }

    // Body scale s: box s wide, 0.8 s high, 0.6 s deep; ring radii 0.3 s and
    // 0.2 s, height 0.2 s.
    double ScaleValue() const { return FScale; }
    using TGLBaseSceneObject::SetScale;
    void SetScale(double Value);
    void ApplyScale();
    // The box's front colour := the camera's colour.
    void UpdateColor();
    // Places the body behind the eye, turned towards the camera object.
    void UpdatePosition();

    // False in the camera's own view: the camera is bound to a viewer and
    // the eye being drawn is its GL camera's eye.
    bool ShownFromEye(const osg::Vec3d &AEye) const;

    // The text of the information dialog.
    QString InfoText() const;

protected:
    void Notification(TComponent *AComponent, TOperation Operation) override;

private:
    void MouseDblClick();
    void MouseDown();
    void MouseShowInfo();

    TekKvCamera *FKvCamera;
    TekGLCube *FGLCube = nullptr;
    TekGLAnnulus *FGLAnnulus = nullptr;
    double FScale = 200;
};
