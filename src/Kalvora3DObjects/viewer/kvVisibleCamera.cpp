/*
 * Gives a camera object a clickable box and ring and keeps their colour, size and pose in step
 * with it. The constructor creates both parts, routes their mouse events to this object, then runs
 * UpdateColor and ApplyScale. ApplyScale calls UpdatePosition, because the distance from the eye
 * depends on the scale. The part pointers can turn null through Notification, so the methods check
 * them before use.
 */
#include "kvVisibleCamera.h"

#include "kvCamera.h"
#include "kvCameraServices.h"
#include "kvCameraViewerLink.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManagerTree.h"

#include "kvGLWrappers.h"

#include "kvFormatSettings.h"
#include "qmWidgetUtils.h"
#include "scene/kvGLCamera.h"

#include <cmath>

TekVisibleCamera::TekVisibleCamera(TekKvCamera *AOwner) : TGLDummyCube(AOwner), FKvCamera(AOwner)
{
    // Not drawn in the camera's own view.
    SetOnVisibilityDetermination(
        [this](TGLBaseSceneObject *, const TRenderContextInfo &rci) { return ShownFromEye(rci.cameraPosition); });

    FGLCube = new TekGLCube(this);
    FGLAnnulus = new TekGLAnnulus(this);
    // Generic because the two parts have different types. Both get the same handlers, so a click
    // on the ring acts like one on the box.
    auto bind = [this](auto *part) {
        part->OnMouseDblClick = [this](TGLBaseSceneObject *) { MouseDblClick(); };
        part->OnMouseDown = [this](TGLBaseSceneObject *, Qt::MouseButton, TShiftState, int, int) { MouseDown(); };
        part->OnMouseUp = [](TGLBaseSceneObject *, Qt::MouseButton, TShiftState, int, int) {};
        part->OnMouseShowInfo = [this](TGLBaseSceneObject *) { MouseShowInfo(); };
    };
    bind(FGLCube);
    bind(FGLAnnulus);
    AddChild(FGLCube);
    AddChild(FGLAnnulus);
    FGLAnnulus->Material().FrontProperties().SetDiffuse(clBlack);
    FGLAnnulus->Material().FrontProperties().SetAmbient(clBlack);

    UpdateColor();
    ApplyScale();
}

TekVisibleCamera::~TekVisibleCamera() = default;

void TekVisibleCamera::Notification(TComponent *AComponent, TOperation Operation)
{
    // A part can be freed before this object. Dropping its pointer here keeps later UpdateColor
    // and ApplyScale calls from touching freed memory.
    if (Operation == TOperation::opRemove) {
        if (AComponent == FGLCube)
            FGLCube = nullptr;
        if (AComponent == FGLAnnulus)
            FGLAnnulus = nullptr;
    }
    TGLDummyCube::Notification(AComponent, Operation);
}

void TekVisibleCamera::UpdateColor()
{
    if (!FGLCube || !FKvCamera)
        return;
    FGLCube->Material().FrontProperties().SetDiffuse(FKvCamera->Color());
    FGLCube->Material().FrontProperties().SetAmbient(FKvCamera->Color());
}

void TekVisibleCamera::SetScale(double Value)
{
    FScale = Value;
    ApplyScale();
}

void TekVisibleCamera::ApplyScale()
{
    // At scale 200 the box becomes 200 x 160 x 120, with ring radii 60 and 40 and ring height 40.
    const double s = FScale;
    if (FGLCube) {
        // Each size changes only when it differs (the mesh is rebuilt once).
        FGLCube->SetCubeWidth(s);
        FGLCube->SetCubeHeight(0.8 * s);
        FGLCube->SetCubeDepth(0.6 * s);
    }
    if (FGLAnnulus) {
        FGLAnnulus->SetBottomRadius(0.3 * s);
        FGLAnnulus->SetTopRadius(0.3 * s);
        FGLAnnulus->SetBottomInnerRadius(0.2 * s);
        FGLAnnulus->SetTopInnerRadius(0.2 * s);
        // The ring's offset is half the box depth plus half the ring height: at scale 200 that is
        // 60 + 20 = 80, so ring and box face touch.
        FGLAnnulus->SetHeight(0.2 * s);
        // On the face towards the camera object.
        FGLAnnulus->SetPosition(0, 0, 0.6 * s / 2 + 0.2 * s / 2);
    }
    UpdatePosition();
    for (TGLBaseSceneObject *part :
         {static_cast<TGLBaseSceneObject *>(FGLCube), static_cast<TGLBaseSceneObject *>(FGLAnnulus)}) {
        if (!part)
            continue;
        // Both parts go back to a fixed orientation first. Pitch turns the ring relative to its
        // present pose, so without this reset each further ApplyScale would add another 90
        // degrees.
        part->SetUp(osg::Vec3d(0, 1, 0));
        part->SetDirection(osg::Vec3d(0, 0, 1));
    }
    if (FGLAnnulus)
        FGLAnnulus->Pitch(90);
}

void TekVisibleCamera::UpdatePosition()
{
    if (!FKvCamera || !FKvCamera->GLCamera())
        return;
    // Vector from the eye to the camera object.
    osg::Vec3d v = FKvCamera->AbsolutePosition() - FKvCamera->GLCamera()->AbsolutePosition();
    const double depth = 0.6 * FScale;
    const double ringHeight = 0.2 * FScale;
    // The -1 leads from the camera object back to the eye, the rest further behind it. At scale
    // 200 the factor is -1 - (60 + 40) = -101, so with v of length 1 the centre lies 100 behind
    // the eye.
    SetPosition(v * (-1 - (depth / 2 + ringHeight)));
    // A zero vector gives no direction, so the body then keeps its former orientation.
    if (v.length2() > 0) {
        SetUp(osg::Vec3d(0, 1, 0));
        SetDirection(v);
    }
}

bool TekVisibleCamera::ShownFromEye(const osg::Vec3d &AEye) const
{
    // Without an active GL camera there is no own view to hide from.
    if (!FKvCamera || !FKvCamera->Active() || !FKvCamera->GLCamera())
        return true;
    const osg::Vec3d eye = FKvCamera->GLCamera()->AbsolutePosition();
    // The eye of a view arrives in single precision.
    const double tolerance = 1e-2 + 1e-6 * eye.length();
    // The tolerance grows with the coordinates: an eye 5,000,000 from the origin gets 0.01 + 5 =
    // 5.01, enough to absorb single precision rounding.
    return (eye - AEye).length() > tolerance;
}

QString TekVisibleCamera::InfoText() const
{
    if (!FKvCamera)
        return QString();
    TekKvCamera *c = FKvCamera;
    TGLCamera *gl = c->GLCamera();
    const QString cr = QStringLiteral("\r");
    auto f = [](double v) { return FloatToStrFixed(v, 1); };
    const double e = c->Easting(), n = c->Northing(), z = c->Elevation();
    // Without a GL camera the text reports perspective, and 0 for focal length and near plane
    // bias.
    const bool perspective = !gl || gl->CameraStyle() == TGLCameraStyle::csPerspective;
    return c->DisplayName() + cr + cr + QStringLiteral("Mode: ")
           + (perspective ? QStringLiteral("Perspective") : QStringLiteral("Orthogonal")) + cr + QStringLiteral("X: ")
           + f(e) + cr + QStringLiteral("Y: ") + f(n) + cr + QStringLiteral("Z: ") + f(z) + cr
           + QStringLiteral("Height: ") + f(TekKvCameraServices::HeightAboveTerrainModel(e, n, z)) + cr
           + QStringLiteral("Direction: ") + f(c->CompasAngle()) + cr + QStringLiteral("Vertical Angle: ")
           + f(c->VerticalAngle()) + cr + QStringLiteral("Focal Length: ") + f(gl ? gl->FocalLength() : 0) + cr
           + QStringLiteral("Near Plane Bias: ") + f(gl ? gl->NearPlaneBias() : 0) + cr;
}

void TekVisibleCamera::MouseDblClick()
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    // If the manager is missing or is not this kind of tree, the cast gives null and the double
    // click does nothing.
    if (auto *tree = dynamic_cast<TekKalvoraManagerTree *>(g ? g->KalvoraManager() : nullptr))
        tree->PostShowEditor();
}

void TekVisibleCamera::MouseDown()
{
    if (FKvCamera && FKvCamera->TreeNode())
        FKvCamera->TreeNode()->SelectInOnObjectManager();
}

void TekVisibleCamera::MouseShowInfo()
{
    MessageDlgOwnerCentered(nullptr, InfoText(), TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
}
