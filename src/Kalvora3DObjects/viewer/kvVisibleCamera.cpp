#include "kvVisibleCamera.h"

#include "kvCamera.h"
#include "kvCameraServices.h"
#include "kvCameraViewerLink.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManagerTree.h"

#include "kvFormatSettings.h"
#include "qmUtils.h"
#include "scene/kvGLCamera.h"

#include <cmath>

TekVisibleCamera::TekVisibleCamera(TekKvCamera *AOwner)
    : TGLDummyCube(AOwner),
      FKvCamera(AOwner)
{
    SetOnVisibilityDetermination(
        [this](TGLBaseSceneObject *, const TRenderContextInfo &rci) { return ShownFromEye(rci.cameraPosition); });
    UpdateColor();
    ApplyScale();
}

TekVisibleCamera::~TekVisibleCamera() = default;

void TekVisibleCamera::UpdateColor()
{
}

void TekVisibleCamera::SetScale(double Value)
{
    FScale = Value;
    ApplyScale();
}

void TekVisibleCamera::ApplyScale()
{
    UpdatePosition();
}

void TekVisibleCamera::UpdatePosition()
{
    if (!FKvCamera || !FKvCamera->GLCamera())
        return;
    osg::Vec3d v = FKvCamera->AbsolutePosition() - FKvCamera->GLCamera()->AbsolutePosition();
    const double depth = 0.6 * FScale;
    const double ringHeight = 0.2 * FScale;
    SetPosition(v * (-1 - (depth / 2 + ringHeight)));
    if (v.length2() > 0) {
        SetUp(osg::Vec3d(0, 1, 0));
        SetDirection(v);
    }
}

bool TekVisibleCamera::ShownFromEye(const osg::Vec3d &AEye) const
{
    if (!FKvCamera || !FKvCamera->Active() || !FKvCamera->GLCamera())
        return true;
    const osg::Vec3d eye = FKvCamera->GLCamera()->AbsolutePosition();
    // The eye of a view arrives in single precision.
    const double tolerance = 1e-2 + 1e-6 * eye.length();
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
