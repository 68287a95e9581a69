#pragma once
// The camera object: the scene object a 3D view looks through.
//
// Its position is the look-at point. Its GL camera (GLCamera) is a child whose
// target is the camera object and whose local position is the arm A, normally
// of unit length, from the look-at point back to the eye; the view direction
// is -A. Heading (CompasAngle, degrees clockwise from north) and tilt
// (VerticalAngle, degrees, positive looking up) are read from A; moving the
// camera moves the camera object, turning it rewrites A.
//
// A camera owns its viewer link (view settings and the bound viewer), its
// visible body (drawn in every view but its own) and, for fly-to flights, a
// movement path of its own.
#include "kvObject.h"

#include "kvColor.h"

#include <QString>

#include <memory>

class TGLCamera;
class TekCameraViewerLink;
class TekVisibleCamera;
class TekKvCameraBookmark;
class TekKvMovement;

class TekKvCamera : public TekKvObject, public IekKvCamera
{
public:
    explicit TekKvCamera(TComponent *AOwner = nullptr);
    ~TekKvCamera() override;
    QString ClassName() const override { return QStringLiteral("TekKvCamera"); }

    // ---- parts ----
    TGLCamera *GLCamera() const { return FGLCamera; }
    TekCameraViewerLink *CameraViewerLink() const { return FCameraViewerLink.get(); }
    TekVisibleCamera *VisibleCamera() const { return FVisibleCamera; }
    // The camera's own movement path "CameraGoTo" of its fly-to flights (owned, not in the scene).
    TekKvMovement *KvMovement() const { return FKvMovement.get(); }
    bool MovementActive() const { return FMovementActive; }

    // ---- pointing at an object ----
    TGLBaseSceneObject *PointToObject() const { return FPointToObject; }
    bool PointToObjectActive() const { return FPointToObjectActive; }
    // Also sets PointToObjectActive := Value is not nil.
    void SetPointToObject(TGLBaseSceneObject *Value);
    bool PointToHorizOnly() const { return FPointToHorizOnly; }
    void SetPointToHorizOnly(bool Value) { FPointToHorizOnly = Value; }

    // ---- colour (body and object-manager box) ----
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    void SetCameraColor(std::int32_t Value) override { SetColor(Value); }

    // ---- lens memory (-1 = none) and near-plane shortcuts ----
    double PerspNearPlaneBias() const { return FPerspNearPlaneBias; }
    double PerspFocalLength() const { return FPerspFocalLength; }
    double OrthoNearPlaneBias() const { return FOrthoNearPlaneBias; }
    double OrthoFocalLength() const { return FOrthoFocalLength; }
    double MinNearPlaneBias() const { return FMinNearPlaneBias; }
    void SetMinNearPlaneBias(double Value) { FMinNearPlaneBias = Value; }
    double NearPlaneBiasIncrement() const { return FNearPlaneBiasIncrement; }
    void SetNearPlaneBiasIncrement(double Value) { FNearPlaneBiasIncrement = Value; }

    // ---- heading and tilt ----
    double CompasAngle() const;
    // The maths angle of the view direction (radians, counter-clockwise from east).
    double CompasAngleRad() const;
    double VerticalAngle() const;
    // Rewrites A.x and A.z for the heading (A.y stays, so the arm is of unit
    // length again only after the tilt is set); the bound viewer fires FireRotate.
    void SetCompasAngle(double Value) override;
    // Folds the tilt into +-90 (exactly +-90 becomes +-89.98) and rewrites A
    // for the current heading; no notification.
    void SetVerticalAngle(double Value) override;

    // ---- binding ----
    // The viewer link has a viewer.
    bool Active() const;
    // That viewer is the program's current viewer.
    bool Current() const;

    // ---- moving and pointing (world coordinates) ----
    // Nothing outside the fly extent; else moves there and notifies the current viewer.
    void GoToTarget(double TargetX, double TargetY, double TargetZ);
    // Flies along the camera's movement path to StopDistance short of the
    // target in about Seconds: only turns towards a target closer than twice
    // the stop distance; ignored outside the fly extent and while a flight runs.
    void FlyToTarget(double TargetX, double TargetY, double TargetZ, double StopDistance, bool DoArc, double Seconds,
                     bool AlignDirection);
    void PointToTarget(double PointToX, double PointToY, double PointToZ);
    void PointToTarget(double PointToX, double PointToY);
    void PointAwayTarget(double AwayFromX, double AwayFromY, double AwayFromZ);
    void PointAwayTarget(double AwayFromX, double AwayFromY, double AwayFromZ, bool XYOnly);
    // Turns in twenty steps to the heading and tilt, repainting each step.
    void TurnTo(double ACompasAngle, double AVerticalAngle);
    void MoveToBookmark(const TekKvCameraBookmark *Bookmark);
    // True when the project uses no fly extent or X and Y lie inside it.
    bool InsideFlyExtent(double X, double Y, double Z) const;

    // ---- notifications ----
    // Both post the camera-moved message to every window.
    void NotifyMoveXY();
    void NotifyRotate();
    // Passes the elevation to the edit-session manager.
    void NotifyMoveZ();

    // ---- projection ----
    void SetOrthogonalView(double AZoomLevel);
    void SetOrthogonalView();
    void SetPerspectiveView();

    // ---- dialogs ----
    // Modal "Camera Go To" and "Orthogonal View" dialogs for this camera.
    void GoToTargetDialog();
    void SetOrthogonalViewDialog();

    // Status-bar text; the height is taken above the surface when one is given.
    QString GetStatusText(TekKvObject *ASurface);

    // ---- overridden ----
    void SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode) override;
    using TekKvObject::LoadXML;
    void LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode) override;
    // A new vertical scale keeps the camera's scene position.
    void UpdateVerticalScale() override {}
    void TreeNodePostPaint(QPainter &Canvas, const QRect &Rect) override;
    QObject *CreateEditor() override;
    void SceneExtentChanged(const TqmExtent *OldExtent, const TqmExtent *NewExtent) override;
    void ReloadDatasets() override {}

protected:
    void Notification(TComponent *AComponent, TOperation Operation) override;

private:
    osg::Vec3d Arm() const;
    void SetArm(const osg::Vec3d &A);
    void CurrentViewerFireRotate();

    TGLCamera *FGLCamera = nullptr; // child, freed with the object
    TGLBaseSceneObject *FPointToObject = nullptr;
    bool FPointToObjectActive = false;
    std::unique_ptr<TekKvMovement> FKvMovement;
    bool FMovementActive = false;
    bool FPointToHorizOnly = false;
    std::unique_ptr<TekCameraViewerLink> FCameraViewerLink;
    TColor FColor;
    double FPerspNearPlaneBias = -1;
    double FPerspFocalLength = -1;
    double FOrthoNearPlaneBias = -1;
    double FOrthoFocalLength = -1;
    double FMinNearPlaneBias = 1;
    double FNearPlaneBiasIncrement = 0;
    TekVisibleCamera *FVisibleCamera = nullptr; // child, freed with the object
};

// Registers the camera's scene-object class and the camera bookmarks' part
// of the project document.
void RegisterCameraKvObjectClasses();
