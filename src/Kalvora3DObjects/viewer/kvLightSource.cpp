#include "kvLightSource.h"

#include "kvClassRegistry.h"
#include "kvEarthSkyDome.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManagerTree.h"
#include "kvLightSourceEditor.h"
#include "kvObjectUtils.h"

#include "kvColor.h"
#include "qmWidgetUtils.h"
#include "qmXMLUtils.h"
#include "scene/kvGLLightSource.h"

#include <QDomDocument>

namespace {

constexpr TColor kShiningColor = clYellow;
constexpr TColor kDarkColor = clSilver;

bool AltHeld(TShiftState AShift)
{
    return AShift.contains(TShiftStateItem::ssAlt);
}

} // namespace

TekKvLightSource::TekKvLightSource(TComponent *AOwner) : TekKvObject(AOwner)
{
    FObjectType = TekKvObjectType::otLightSource;
    FDisplayName = QStringLiteral("New Light Source");
    FImageIndex = 6;
    FUseFalseCoords = false;

    FGLLightSource = new TGLLightSource(this);
    AddChild(FGLLightSource);
    FGLLightSource->SetDiffuse(osg::Vec4(1, 1, 1, 1));

    FSphere = new TekKvLightSourceSphere(this);
    AddChild(FSphere);
    FSphere->SetRadius(300);
    FSphere->SetSlices(6);
    FSphere->SetStacks(6);
    FSphere->Material().SetIgnoreFog(true);
    FSphere->OnMouseDblClick = [this](TGLBaseSceneObject *Sender) { SphereMouseDblClick(Sender); };
    FSphere->OnMouseDown = [this](TGLBaseSceneObject *Sender, Qt::MouseButton Button, TShiftState Shift, int X, int Y) {
        SphereMouseDown(Sender, Button, Shift, X, Y);
    };
    FSphere->OnMouseMove = [this](TGLBaseSceneObject *Sender, TShiftState Shift, int X, int Y) {
        SphereMouseMove(Sender, Shift, X, Y);
    };
    FSphere->OnMouseUp = [this](TGLBaseSceneObject *Sender, Qt::MouseButton Button, TShiftState Shift, int X, int Y) {
        SphereMouseUp(Sender, Button, Shift, X, Y);
    };
    FSphere->OnMouseShowInfo = [this](TGLBaseSceneObject *Sender) { SphereMouseShowInfo(Sender); };

    SetShining(true);
    UpdateSphereColor();
    SetVisible(false);
}

TekKvLightSource::~TekKvLightSource()
{
    // The editor refers to this light: it goes while the light is whole.
    CloseEditor();
}

bool TekKvLightSource::Shining() const
{
    return FGLLightSource->Shining();
}

void TekKvLightSource::SetShining(bool AValue)
{
    FGLLightSource->SetShining(AValue);
    UpdateSphereColor();
}

double TekKvLightSource::Radius() const
{
    return FSphere->Radius();
}

void TekKvLightSource::SetRadius(double AValue)
{
    FSphere->SetRadius(AValue);
}

osg::Vec4 TekKvLightSource::Diffuse() const
{
    return FGLLightSource->Diffuse();
}

void TekKvLightSource::SetDiffuse(double ARed, double AGreen, double ABlue)
{
    FGLLightSource->SetDiffuse(osg::Vec4(float(ARed), float(AGreen), float(ABlue), FGLLightSource->Diffuse().a()));
}

void TekKvLightSource::UpdateSphereColor()
{
    FSphere->Material().FrontProperties().SetDiffuse(Shining() ? kShiningColor : kDarkColor);
}

void TekKvLightSource::NotifyMoveXY()
{
    PostMessageToAllForms(KV_WM_LIGHTSOURCE_MOVEXY, reinterpret_cast<quintptr>(this), 0);
}

QObject *TekKvLightSource::CreateEditor()
{
    return new TfKvLightSourceEditor(this);
}

void TekKvLightSource::SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode)
{
    TekKvObject::SaveXML(XMLDocument, ObjectNode);
    const osg::Vec4 diffuse = Diffuse();
    XMLWriteBool(ObjectNode, QStringLiteral("Shining"), Shining());
    XMLWriteFloatDecimals(ObjectNode, QStringLiteral("Radius"), Radius(), 2);
    XMLWriteFloatDecimals(ObjectNode, QStringLiteral("DiffuseRed"), diffuse.r(), 2);
    XMLWriteFloatDecimals(ObjectNode, QStringLiteral("DiffuseGreen"), diffuse.g(), 2);
    XMLWriteFloatDecimals(ObjectNode, QStringLiteral("DiffuseBlue"), diffuse.b(), 2);
}

void TekKvLightSource::LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode)
{
    TekKvObject::LoadXML(XMLDocument, ObjectNode);
    const QChar sep = XMLDecimalSep();
    SetShining(XMLReadBool(ObjectNode, QStringLiteral("Shining"), Shining()));
    SetRadius(XMLReadFloat(ObjectNode, QStringLiteral("Radius"), Radius(), sep));
    const osg::Vec4 diffuse = Diffuse();
    const double red = XMLReadFloat(ObjectNode, QStringLiteral("DiffuseRed"), diffuse.r(), sep);
    const double green = XMLReadFloat(ObjectNode, QStringLiteral("DiffuseGreen"), diffuse.g(), sep);
    const double blue = XMLReadFloat(ObjectNode, QStringLiteral("DiffuseBlue"), diffuse.b(), sep);
    SetDiffuse(red, green, blue);
}

void TekKvLightSource::SceneExtentChanged(const TqmExtent *OldExtent, const TqmExtent *NewExtent)
{
    TekKvObject::SceneExtentChanged(OldExtent, NewExtent);
    if (!OldExtent || !NewExtent)
        return;
    SetEasting(Easting() + (NewExtent->MidX() - NewExtent->MinX()) - (OldExtent->MidX() - OldExtent->MinX()));
    SetNorthing(Northing() + (NewExtent->MidY() - NewExtent->MinY()) - (OldExtent->MidY() - OldExtent->MinY()));
}

// ---------------------------------------------------------------------------
// Mouse

void TekKvLightSource::SphereMouseDblClick(TGLBaseSceneObject *Sender)
{
    // The object manager opens the editor of the selected object.
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvoraManager *m = g->KalvoraManager())
            m->PostMessage(KvMsgShowEditor);
}

void TekKvLightSource::SphereMouseDown(TGLBaseSceneObject *Sender, Qt::MouseButton Button, TShiftState Shift, int X,
                                       int Y)
{
    if (TekKvNode *node = TreeNode())
        node->SelectInOnObjectManager();
    if (Sender == FSphere)
        RememberIntersections(X, Y);
}

void TekKvLightSource::RememberIntersections(int X, int Y)
{
    const osg::Vec3d p = AbsolutePosition();
    FLastMouseWorldPosXZValid = ScreenPointToPlaneXZ(X, Y, p.y(), FLastMouseWorldPosXZ);
    FLastMouseWorldPosXYValid = ScreenPointToPlaneXY(X, Y, p.z(), FLastMouseWorldPosXY);
}

void TekKvLightSource::SphereMouseMove(TGLBaseSceneObject *Sender, TShiftState Shift, int X, int Y)
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    if (!g || g->ActiveToolType() != TekKvToolType::ttDefault)
        return;
    const bool alt = AltHeld(Shift);
    if (alt != FLastMouseAlt)
        RememberIntersections(X, Y);
    const osg::Vec3d p = AbsolutePosition();
    osg::Vec3d hit;
    if (alt) {
        // Up and down in the vertical plane through the light.
        if (ScreenPointToPlaneXY(X, Y, p.z(), hit)) {
            if (FLastMouseWorldPosXYValid) {
                osg::Vec3d s = FSphere->Position();
                s.y() += hit.y() - FLastMouseWorldPosXY.y();
                FSphere->SetPosition(s);
                osg::Vec3d o = Position();
                o.y() += FSphere->Position().y();
                SetPosition(o);
                s = FSphere->Position();
                s.y() = 0;
                FSphere->SetPosition(s);
            }
            FLastMouseWorldPosXY = hit;
            FLastMouseWorldPosXYValid = true;
        }
    } else {
        // Across the horizontal plane at the light's height.
        if (ScreenPointToPlaneXZ(X, Y, p.y(), hit)) {
            if (FLastMouseWorldPosXZValid) {
                osg::Vec3d s = FSphere->Position();
                s.x() += hit.x() - FLastMouseWorldPosXZ.x();
                s.z() += hit.z() - FLastMouseWorldPosXZ.z();
                FSphere->SetPosition(s);
                osg::Vec3d o = Position();
                o.x() += FSphere->Position().x();
                o.z() += FSphere->Position().z();
                SetPosition(o);
                s = FSphere->Position();
                s.x() = 0;
                s.z() = 0;
                FSphere->SetPosition(s);
            }
            FLastMouseWorldPosXZ = hit;
            FLastMouseWorldPosXZValid = true;
        }
    }
    FLastMouseAlt = alt;
}

void TekKvLightSource::SphereMouseUp(TGLBaseSceneObject *Sender, Qt::MouseButton Button, TShiftState Shift, int X,
                                     int Y)
{
    if (Sender != FSphere)
        return;
    if (auto *editor = dynamic_cast<TfKvLightSourceEditor *>(Editor()))
        editor->FillPosition();
}

void TekKvLightSource::SphereMouseShowInfo(TGLBaseSceneObject *Sender)
{
    MessageDlgOwnerCentered(nullptr, DisplayName(), TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
}

// ---------------------------------------------------------------------------

void RegisterLightKvObjectClasses()
{
    RegisterKvObjectClass(QStringLiteral("TekKvLightSource"),
                          [](TComponent *AOwner) -> TekKvObject * { return new TekKvLightSource(AOwner); });
    RegisterKvObjectClass(QStringLiteral("TekKvEarthSkyDome"),
                          [](TComponent *AOwner) -> TekKvObject * { return new TekKvEarthSkyDome(AOwner); });
}
