/*
 * Wraps one GL cylinder as a scene object and builds on it a vertical cylinder held by its lowest
 * and highest elevation. Those two elevations are the stored truth: the GL height is their span
 * times the project's vertical scale and the object's elevation is their middle, so SetMinMaxZ()
 * has to run again whenever the scale changes. Mouse events of the GL cylinder enter through
 * handlers set in the base constructor and end in virtual methods. Saving and loading run from
 * base class to subclass, each level adding its own values.
 */
#include "kvCylinders.h"

#include "kvFormatSettings.h"
#include "kvObjectEditors.h"
#include "kvClassRegistry.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvLog.h"
#include "kvMaterialSettings.h"
#include "kvUserQuestion.h"
#include "qmXMLUtils.h"
#include "kvSceneUi.h"

#include <algorithm>

namespace {

// Without project settings the scale is 1, so heights can still be converted in both directions.
double ProjectVerticalScale()
{
    const TekKalvoraSettings *p = ProjectSettings();
    return p ? p->VerticalScale() : 1.0;
}

// "0.0" in the program's number format.
QString OneDecimal(double AValue)
{
    // QString::number writes a point whatever the locale, so the one point in the text is
    // exchanged for the program's separator.
    return QString::number(AValue, 'f', 1).replace(QLatin1Char('.'), ProgramFormatSettings().DecimalSeparator);
}

} // namespace

// ================================================================= TekKvCylinder

TekKvCylinder::TekKvCylinder(TComponent *AOwner) : TekKvObject(AOwner)
{
    FObjectType = TekKvObjectType::otCylinder;
    FDisplayName = QStringLiteral("New Cylinder");
    // Keeps its own world position; it does not sit at the false origin.
    FUseFalseCoords = false;

    // The GL cylinder has to exist before the lines below, since SetRadius() and the handlers
    // write straight into it.
    FGLCylinder = new TekGLCylinder(this);
    AddChild(FGLCylinder);
    // Transparent blending, so that the diffuse alpha is the opacity.
    FGLCylinder->Material().SetBlendingMode(TBlendingMode::bmTransparency);
    SetRadius(10);
    // The handlers call virtual methods, so an override such as TekKvCylinderZ::CylinderMouseUp()
    // gets the event without setting a handler of its own.
    FGLCylinder->OnMouseDown = [this](TGLBaseSceneObject *Sender, Qt::MouseButton Button, TShiftState Shift, int X,
                                      int Y) { CylinderMouseDown(Sender, Button, Shift, X, Y); };
    FGLCylinder->OnMouseUp = [this](TGLBaseSceneObject *Sender, Qt::MouseButton Button, TShiftState Shift, int X,
                                    int Y) { CylinderMouseUp(Sender, Button, Shift, X, Y); };
    FGLCylinder->OnMouseDblClick = [this](TGLBaseSceneObject *Sender) { CylinderMouseDblClick(Sender); };
}

// A top radius of 4 and a bottom radius of 10 read as 7; writing that 7 back makes both radii 7
// and loses the taper.
double TekKvCylinder::Radius() const
{
    return (FGLCylinder->TopRadius() + FGLCylinder->BottomRadius()) / 2;
}

void TekKvCylinder::SetRadius(double AValue)
{
    FGLCylinder->SetTopRadius(AValue);
    FGLCylinder->SetBottomRadius(AValue);
}

double TekKvCylinder::Height() const
{
    return FGLCylinder->Height() / ProjectVerticalScale();
}

// With a vertical scale of 5, a height of 20 becomes a GL height of 100, which Height() divides
// back to 20.
void TekKvCylinder::SetHeight(double AValue)
{
    FGLCylinder->SetHeight(AValue * ProjectVerticalScale());
}

// This level adds only the material; the radii and the number of slices are written by
// TekKvCylinderZ.
void TekKvCylinder::SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode)
{
    TekKvObject::SaveXML(XMLDocument, ObjectNode);
    XMLWriteMaterial(XMLDocument, ObjectNode, FGLCylinder->Material(), QStringLiteral("Material"));
}

void TekKvCylinder::LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode)
{
    TekKvObject::LoadXML(XMLDocument, ObjectNode);
    XMLReadMaterial(XMLDocument, ObjectNode, FGLCylinder->Material(), QStringLiteral("Material"), XMLDecimalSep());
}

// The radius is left out here, so the object counts as a point; TekKvCylinderZ overrides this with
// its larger radius.
void TekKvCylinder::UpdateExtentObject()
{
    SetExtentAround(0);
}

// The base update comes first, since its result is overwritten by the square: easting 500 with a
// half side of 10 spans 490 to 510. The flag must be cleared on the way out, or later updates
// would return at once.
void TekKvCylinder::SetExtentAround(double AHalfSide)
{
    if (FUpdatingExtent)
        return; // ExtentObject() below asks again while the extent is empty
    FUpdatingExtent = true;
    TekKvObject::UpdateExtentObject();
    TqmExtent *e = ExtentObject();
    e->SetMinX(Easting() - AHalfSide);
    e->SetMaxX(Easting() + AHalfSide);
    e->SetMinY(Northing() - AHalfSide);
    e->SetMaxY(Northing() + AHalfSide);
    e->MinMaxFinalize2D();
    FUpdatingExtent = false;
}

// Example: an object at 1050 lies 50 from an old corner at 1000. With the corner moved to 900 it
// reads as 950, and subtracting the shift of -100 gives 1050 again. Without both extents there is
// no shift to work out.
void TekKvCylinder::SceneExtentChanged(const TqmExtent *OldExtent, const TqmExtent *NewExtent)
{
    TekKvObject::SceneExtentChanged(OldExtent, NewExtent);
    if (!OldExtent || !NewExtent)
        return;
    // The false origin has moved with the extent's corner: read back through
    // it, the position is off by that shift.
    SetEasting(Easting() - (NewExtent->MinX() - OldExtent->MinX()));
    SetNorthing(Northing() - (NewExtent->MinY() - OldExtent->MinY()));
}

void TekKvCylinder::CylinderMouseDown(TGLBaseSceneObject *Sender, Qt::MouseButton Button, TShiftState Shift, int X,
                                      int Y)
{
    try {
        if (IekKvSceneUi *ui = SceneUi())
            ui->SelectInObjectManager(this);
    } catch (...) {
        // An exception stops here and is logged, so it does not travel on into the code that
        // raised the mouse event.
        LogCaught(QStringLiteral("TekKvCylinder"), QStringLiteral("CylinderMouseDown"));
    }
}

// The message names no object, so this relies on the selection that CylinderMouseDown() made.
void TekKvCylinder::CylinderMouseDblClick(TGLBaseSceneObject *Sender)
{
    // The object manager opens the editor of the selected object.
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvoraManager *m = g->KalvoraManager())
            m->PostMessage(KvMsgShowEditor);
}

// ================================================================= TekKvCylinderZ

TekKvCylinderZ::TekKvCylinderZ(TComponent *AOwner) : TekKvCylinder(AOwner)
{
    FObjectType = TekKvObjectType::otCylinderZ;
    FDisplayName = QStringLiteral("New Vertical Cylinder");
    SetMinMaxZ(0, 100);
}

// From -20 to 80 with a vertical scale of 2, the GL height is 200 and the elevation 30. Only the
// height is scaled here; the elevation is passed on in world units.
void TekKvCylinderZ::SetMinMaxZ(double AMinZ, double AMaxZ)
{
    FMinZ = AMinZ;
    FMaxZ = AMaxZ;
    FGLCylinder->SetHeight((AMaxZ - AMinZ) * ProjectVerticalScale());
    SetElevation((FMaxZ - FMinZ) / 2 + FMinZ);
}

void TekKvCylinderZ::SetBodyColor(TColor AColor)
{
    FGLCylinder->Material().FrontProperties().SetDiffuse(AColor);
    FGLCylinder->Material().FrontProperties().SetAmbient(AColor);
}

// Elevations and radii are kept to two decimals, so finer differences are lost on saving.
void TekKvCylinderZ::SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode)
{
    TekKvCylinder::SaveXML(XMLDocument, ObjectNode);
    XMLWriteFloatDecimals(ObjectNode, QStringLiteral("MinZ"), FMinZ, 2);
    XMLWriteFloatDecimals(ObjectNode, QStringLiteral("MaxZ"), FMaxZ, 2);
    XMLWriteInteger(ObjectNode, QStringLiteral("ProfileColor"), static_cast<int>(FProfileColor));
    XMLWriteFloatDecimals(ObjectNode, QStringLiteral("TopRadius"), FGLCylinder->TopRadius(), 2);
    XMLWriteFloatDecimals(ObjectNode, QStringLiteral("BottomRadius"), FGLCylinder->BottomRadius(), 2);
    XMLWriteInteger(ObjectNode, QStringLiteral("Slices"), FGLCylinder->Slices());
}

// MinZ and MaxZ fall back to 0 when absent, while the other values keep what the object already
// has. SetMinMaxZ() is virtual, so a pseudo well also rebuilds its handle here.
void TekKvCylinderZ::LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode)
{
    TekKvCylinder::LoadXML(XMLDocument, ObjectNode);
    const QChar sep = XMLDecimalSep();
    SetMinMaxZ(XMLReadFloat(ObjectNode, QStringLiteral("MinZ"), 0, sep),
               XMLReadFloat(ObjectNode, QStringLiteral("MaxZ"), 0, sep));
    FProfileColor = static_cast<TColor>(
        XMLReadInteger(ObjectNode, QStringLiteral("ProfileColor"), static_cast<int>(FProfileColor)));
    FGLCylinder->SetTopRadius(XMLReadFloat(ObjectNode, QStringLiteral("TopRadius"), FGLCylinder->TopRadius(), sep));
    FGLCylinder->SetBottomRadius(
        XMLReadFloat(ObjectNode, QStringLiteral("BottomRadius"), FGLCylinder->BottomRadius(), sep));
    // A cylinder needs at least three sides.
    FGLCylinder->SetSlices(std::max(3, XMLReadInteger(ObjectNode, QStringLiteral("Slices"), FGLCylinder->Slices())));
}

// The GL height still holds the old scale, so it is worked out anew from the unscaled elevations:
// a span of 100 goes from 100 to 300 when the scale changes from 1 to 3.
void TekKvCylinderZ::UpdateVerticalScale()
{
    TekKvCylinder::UpdateVerticalScale();
    SetMinMaxZ(FMinZ, FMaxZ);
}

// The larger radius covers a tapered cylinder at both ends.
void TekKvCylinderZ::UpdateExtentObject()
{
    SetExtentAround(std::max(FGLCylinder->TopRadius(), FGLCylinder->BottomRadius()));
}

// The list is allocated here and not kept, so it is the caller's to free.
TqmCoords *TekKvCylinderZ::GetPointData(bool ShowValueDialog, QString &GetPointDataInfo)
{
    auto *coords = new TqmCoords;
    coords->AddNew(Easting(), Northing(), Elevation());
    return coords;
}

QString TekKvCylinderZ::InfoText()
{
    const QChar cr(13);
    return DisplayName() + cr + cr + QStringLiteral("Min Z: ") + OneDecimal(FMinZ) + cr + QStringLiteral("Max Z: ")
           + OneDecimal(FMaxZ) + cr + QStringLiteral("Top diameter: ") + OneDecimal(2 * FGLCylinder->TopRadius()) + cr
           + QStringLiteral("Bottom diameter: ") + OneDecimal(2 * FGLCylinder->BottomRadius());
}

void TekKvCylinderZ::CylinderMouseUp(TGLBaseSceneObject *Sender, Qt::MouseButton Button, TShiftState Shift, int X,
                                     int Y)
{
    TekKvCylinder::CylinderMouseUp(Sender, Button, Shift, X, Y);
    if (ekKvIsInfoClick(Button))
        AskUser(InfoText(), TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
}

// Asking Has() first lets a program without this form fall back to the base class's editor.
QObject *TekKvCylinderZ::CreateEditor()
{
    if (KvObjectEditors().Has(QStringLiteral("TekKvCylinderZ")))
        return KvObjectEditors().Create(QStringLiteral("TekKvCylinderZ"), this);
    return TekKvCylinder::CreateEditor();
}

void RegisterCylindersKvObjectClasses()
{
    RegisterKvObjectClass(QStringLiteral("TekKvCylinder"),
                          [](TComponent *o) -> TekKvObject * { return new TekKvCylinder(o); });
    RegisterKvObjectClass(QStringLiteral("TekKvCylinderZ"),
                          [](TComponent *o) -> TekKvObject * { return new TekKvCylinderZ(o); });
}
