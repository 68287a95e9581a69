#pragma once
// The camera of a 3D view.
//
// TGLCamera is a scene node (its position is the eye) that looks at a target
// node. It carries the lens: focal length, near-plane bias, depth of view and
// the projection style, and gives the OSG view and projection matrices for a
// viewport of a given size.
//
// Lens conventions (scene units):
//  - perspective: the view's larger side sees the angle of a 36 mm frame
//    behind a lens of FocalLength millimetres, 2 * atan(18 / FocalLength);
//  - orthogonal: the view's larger side spans 100 / FocalLength scene units
//    (so a zoom level z is the focal length 100 / z);
//  - the near plane lies NearPlaneBias in front of the eye (a negative bias,
//    allowed for the orthogonal style, puts it behind the eye) and the far
//    plane DepthOfView beyond the near plane.
#include "scene/kvGLScene.h"

#include <osg/Matrixd>
#include <osg/Vec3d>

enum class TGLCameraStyle : int { csPerspective = 0, csOrthogonal = 1 };

class TGLCamera : public TGLBaseSceneObject
{
public:
    explicit TGLCamera(TComponent *AOwner = nullptr);
    ~TGLCamera() override;
    QString ClassName() const override { return QStringLiteral("TGLCamera"); }

    // The node looked at (not owned); forgotten when it is freed.
    TGLBaseSceneObject *TargetObject() const { return FTargetObject; }
    void SetTargetObject(TGLBaseSceneObject *AValue);

    double DepthOfView() const { return FDepthOfView; }
    void SetDepthOfView(double AValue) { FDepthOfView = AValue; }
    double NearPlaneBias() const { return FNearPlaneBias; }
    void SetNearPlaneBias(double AValue) { FNearPlaneBias = AValue; }
    double FocalLength() const { return FFocalLength; }
    void SetFocalLength(double AValue) { FFocalLength = AValue; }
    TGLCameraStyle CameraStyle() const { return FCameraStyle; }
    void SetCameraStyle(TGLCameraStyle AValue) { FCameraStyle = AValue; }

    // Orbits the eye around the target at constant distance (degrees). A
    // positive pitch lowers the eye (the view tilts up), a positive turn turns
    // the view to the left. The eye stops short of straight above or below
    // the target (MaxOrbitElevation). Nothing without a target.
    void MoveAroundTarget(double APitchDelta, double ATurnDelta);
    static constexpr double MaxOrbitElevation = 89.99;

    // Scene-space view matrix: from the eye to the target with the scene's up
    // axis (+Y); without a target along the node's own direction.
    osg::Matrixd ViewMatrix() const;
    // Projection for a viewport of AWidth x AHeight pixels (see above).
    osg::Matrixd ProjectionMatrix(int AWidth, int AHeight) const;
    // Near and far plane distances from the eye.
    double NearPlane() const;
    double FarPlane() const { return NearPlane() + FDepthOfView; }

protected:
    void Notification(TComponent *AComponent, TOperation Operation) override;

private:
    TGLBaseSceneObject *FTargetObject = nullptr;
    double FDepthOfView = 100;
    double FNearPlaneBias = 1;
    double FFocalLength = 50;
    TGLCameraStyle FCameraStyle = TGLCameraStyle::csPerspective;
};
