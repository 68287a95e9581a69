/*
 * Stores label settings as XML nodes and turns them into the look and place of 3D text in the
 * scene. The labels hold a pointer to a settings object shared with their owner; after a change,
 * or after LoadXML, UpdateSettings must run to copy the look into the label. The distance limit
 * and the Rotate flag are instead read from the settings at render time by the visibility
 * callback, which also turns rotating labels toward the camera. Heights depend on the project's
 * vertical scale, so UpdateverticalScale has to run again when that scale changes.
 */
#include "kvLabels.h"

#include "kvKalvoraGlobal.h"
#include "kvKalvoraSettings.h"
#include "qmXMLUtils.h"

#include <cmath>

namespace {
void WriteFont(const QDomElement &N, const QString &AName, TFontStyles AStyles)
{
    XMLWriteString(N, QStringLiteral("FontName"), AName);
    XMLWriteBool(N, QStringLiteral("FontBold"), AStyles.contains(TFontStyle::fsBold));
    XMLWriteBool(N, QStringLiteral("FontItalic"), AStyles.contains(TFontStyle::fsItalic));
    XMLWriteBool(N, QStringLiteral("FontUnderLine"), AStyles.contains(TFontStyle::fsUnderline));
    XMLWriteBool(N, QStringLiteral("FontStrikeOut"), AStyles.contains(TFontStyle::fsStrikeOut));
}
// AName is both input and output: the name passed in stays when the node holds none. The styles
// are not treated that way.
void ReadFont(const QDomElement &N, QString &AName, TFontStyles &AStyles)
{
    AName = XMLReadString(N, QStringLiteral("FontName"), AName);
    // Emptied first because the loop only inserts; a style that was on before would otherwise
    // survive a stored false.
    AStyles = TFontStyles{};
    const std::pair<const char *, TFontStyle> flags[] = {{"FontBold", TFontStyle::fsBold},
                                                         {"FontItalic", TFontStyle::fsItalic},
                                                         {"FontUnderLine", TFontStyle::fsUnderline},
                                                         {"FontStrikeOut", TFontStyle::fsStrikeOut}};
    for (const auto &[key, style] : flags)
        if (XMLReadBool(N, QString::fromLatin1(key), false))
            AStyles.insert(style);
}
// Two decimals are kept, so finer parts of a value do not survive a save and a load.
void WriteFloat(const QDomElement &N, const char *AKey, double AValue)
{
    XMLWriteFloatDecimals(N, QString::fromLatin1(AKey), AValue, 2);
}
double ReadFloat(const QDomElement &N, const char *AKey, double ADefault, QChar ASep)
{
    return XMLReadFloat(N, QString::fromLatin1(AKey), ADefault, ASep);
}
// Without project settings heights stay unscaled, so labels can be placed before a project exists.
double VerticalScale()
{
    return ProjectSettings() ? ProjectSettings()->VerticalScale() : 1.0;
}
bool ViewerPainting()
{
    return KalvoraGlobal() && KalvoraGlobal()->KalvoraViewerPainting();
}
} // namespace

// ---------------------------------------------------------------- settings

void TekKvLabelTopSettings::SaveXML(QDomDocument &Doc, QDomElement &ParentNode, const QString &NodeName) const
{
    if (ParentNode.isNull())
        return;
    QDomElement n = Doc.createElement(NodeName);
    // A new node is appended without looking for one of the same name, so the caller supplies a
    // parent that has none yet.
    ParentNode.appendChild(n);
    XMLWriteBool(n, QStringLiteral("Visible"), Visible);
    XMLWriteBool(n, QStringLiteral("EndNodesOnly"), EndNodesOnly);
    XMLWriteInteger(n, QStringLiteral("AdjustHoriz"), int(AdjustHoriz));
    XMLWriteInteger(n, QStringLiteral("AdjustVert"), int(AdjustVert));
    WriteFloat(n, "Extrusion", Extrusion);
    XMLWriteInteger(n, QStringLiteral("Color"), Color);
    WriteFloat(n, "Oblique", Oblique);
    WriteFloat(n, "PositionY", PositionY);
    WriteFloat(n, "ScaleX", ScaleX);
    WriteFloat(n, "ScaleY", ScaleY);
    WriteFloat(n, "ScaleZ", ScaleZ);
    WriteFloat(n, "TextHeight", TextHeight);
    WriteFloat(n, "MaxDist", MaxDist);
    XMLWriteBool(n, QStringLiteral("Rotate"), Rotate);
    WriteFloat(n, "Direction", Direction);
    WriteFont(n, FontName, FontStyles);
}

// Each field's present value serves as the default for its read, so a setting absent from an older
// node keeps its value, and a missing node changes nothing. The labels themselves do not change
// until UpdateSettings runs.
void TekKvLabelTopSettings::LoadXML(const QDomDocument &, const QDomElement &ParentNode, const QString &NodeName,
                                    QChar Sep)
{
    const QDomElement n = XMLFindChildNode(ParentNode, NodeName);
    if (n.isNull())
        return;
    Visible = XMLReadBool(n, QStringLiteral("Visible"), Visible);
    EndNodesOnly = XMLReadBool(n, QStringLiteral("EndNodesOnly"), EndNodesOnly);
    const int h = XMLReadInteger(n, QStringLiteral("AdjustHoriz"), int(AdjustHoriz));
    // Above 2 (and, unlike the old files' reader, below 0): left.
    AdjustHoriz = h < 0 || h > 2 ? TGLTextHorzAdjust::haLeft : TGLTextHorzAdjust(h);
    const int v = XMLReadInteger(n, QStringLiteral("AdjustVert"), int(AdjustVert));
    // Unlike the horizontal alignment, an ordinal out of range keeps the current value here.
    if (v >= 0 && v <= int(TGLTextVertAdjust::vaBaseLine))
        AdjustVert = TGLTextVertAdjust(v);
    Extrusion = ReadFloat(n, "Extrusion", Extrusion, Sep);
    Color = TColor(XMLReadInteger(n, QStringLiteral("Color"), Color));
    Oblique = ReadFloat(n, "Oblique", Oblique, Sep);
    PositionY = ReadFloat(n, "PositionY", PositionY, Sep);
    ScaleX = ReadFloat(n, "ScaleX", ScaleX, Sep);
    ScaleY = ReadFloat(n, "ScaleY", ScaleY, Sep);
    ScaleZ = ReadFloat(n, "ScaleZ", ScaleZ, Sep);
    TextHeight = ReadFloat(n, "TextHeight", TextHeight, Sep);
    MaxDist = ReadFloat(n, "MaxDist", MaxDist, Sep);
    Rotate = XMLReadBool(n, QStringLiteral("Rotate"), Rotate);
    Direction = ReadFloat(n, "Direction", Direction, Sep);
    ReadFont(n, FontName, FontStyles);
}

void TekKvLabelDepthSettings::SaveXML(QDomDocument &Doc, QDomElement &ParentNode, const QString &NodeName) const
{
    if (ParentNode.isNull())
        return;
    QDomElement n = Doc.createElement(NodeName);
    ParentNode.appendChild(n);
    XMLWriteBool(n, QStringLiteral("Visible"), Visible);
    XMLWriteInteger(n, QStringLiteral("Color"), Color);
    WriteFloat(n, "TextHeight", TextHeight);
    WriteFloat(n, "MaxDist", MaxDist);
    XMLWriteBool(n, QStringLiteral("Rotate"), Rotate);
    WriteFloat(n, "Offset", Offset);
    WriteFont(n, FontName, FontStyles);
}

// Follows the same rule as the top label's settings: absent values keep what the object holds,
// except for the font flags.
void TekKvLabelDepthSettings::LoadXML(const QDomDocument &, const QDomElement &ParentNode, const QString &NodeName,
                                      QChar Sep)
{
    const QDomElement n = XMLFindChildNode(ParentNode, NodeName);
    if (n.isNull())
        return;
    Visible = XMLReadBool(n, QStringLiteral("Visible"), Visible);
    Color = TColor(XMLReadInteger(n, QStringLiteral("Color"), Color));
    TextHeight = ReadFloat(n, "TextHeight", TextHeight, Sep);
    MaxDist = ReadFloat(n, "MaxDist", MaxDist, Sep);
    Rotate = XMLReadBool(n, QStringLiteral("Rotate"), Rotate);
    Offset = ReadFloat(n, "Offset", Offset, Sep);
    ReadFont(n, FontName, FontStyles);
}

// ---------------------------------------------------------------- labels

bool LabelInSight(const osg::Vec3d &APosition, const osg::Vec3d &ACamera, double AMaxDist)
{
    const float d = float((APosition - ACamera).length());
    // Written as a negated comparison so that a NaN distance or limit also hides the label. With a
    // limit of 500, a label at exactly 500 is hidden.
    if (!(AMaxDist > d))
        return false;
    return KalvoraGlobal() && KalvoraGlobal()->KalvoraViewer();
}

double CameraCompassAngleRad(const osg::Vec3d &ADirection, const osg::Vec3d &AUp)
{
    // The compass angle of the camera's arm (target to eye): the viewing
    // direction's horizontal part reversed; looking straight down, the up
    // vector points where the view goes.
    osg::Vec3d d = ADirection;
    // The limit is on the squared length, so the up vector takes over once the horizontal part is
    // shorter than about 1e-6.
    if (d.x() * d.x() + d.z() * d.z() < 1e-12)
        d = AUp;
    // Neither vector has a usable horizontal part, and an angle taken from rounding noise would
    // jump about; 0 is a fixed answer.
    if (d.x() * d.x() + d.z() * d.z() < 1e-24)
        return 0;
    // The camera's arm is -d: its compass angle is atan2(arm z, -arm x).
    return std::atan2(-d.z(), d.x());
}

void TurnLabelToCamera(TGLBaseSceneObject &ALabel, const TRenderContextInfo &rci)
{
    ALabel.PointTo(rci.cameraPosition, rci.cameraUp);
    // Has to follow PointTo, which was given the camera's own up vector and would leave the label
    // tilted with the camera.
    ALabel.SetUp(osg::Vec3d(0, 1, 0));
}

// ASettings is not copied: the render callback reads it through the pointer, so it must outlive
// the label or be null, which keeps the label hidden. The look set here holds until UpdateSettings
// replaces it.
TekKvLabelTop::TekKvLabelTop(TComponent *AOwner, TekKvLabelTopSettings *ASettings)
    : TekGLSpaceText(AOwner), FSettings(ASettings)
{
    // Every well has a label of its own: their letters are shared.
    SetShareGlyphs(true);
    SetHorzAdjust(TGLTextHorzAdjust::haCenter);
    SetScale(5, 5, 1);
    osg::Vec3d p = Position();
    p.y() = 5;
    SetPosition(p);
    Material().SetNoLighting(true);
    Material().FrontProperties().SetDiffuse(clBlack);
    SetOnVisibilityDetermination([this](TGLBaseSceneObject *, const TRenderContextInfo &rci) {
        if (!FSettings || !LabelInSight(AbsolutePosition(), rci.cameraPosition, FSettings->MaxDist))
            return false;
        // Other viewers and off-screen pictures keep the last orientation.
        if (FSettings->Rotate && ViewerPainting())
            TurnLabelToCamera(*this, rci);
        return true;
    });
}

// The value is stored in any case, but moves the label only while HandleElevation is on.
void TekKvLabelTop::SetElevation(double AValue)
{
    FElevation = AValue;
    UpdateverticalScale();
}

// Scene x is the easting less the project's false easting, which keeps scene numbers small. With a
// false easting of 500000, x = 120 gives 500120.
double TekKvLabelTop::Easting() const
{
    return Position().x() + (ProjectSettings() ? ProjectSettings()->FalseEasting() : 0.0);
}

void TekKvLabelTop::SetEasting(double AValue)
{
    osg::Vec3d p = Position();
    p.x() = AValue - (ProjectSettings() ? ProjectSettings()->FalseEasting() : 0.0);
    SetPosition(p);
}

// Scene z runs against north, hence the subtraction. With a false northing of 6000000, z = -250
// gives 6000250, and SetNorthing(6000250) leads back to z = -250.
double TekKvLabelTop::Northing() const
{
    return (ProjectSettings() ? ProjectSettings()->FalseNorthing() : 0.0) - Position().z();
}

void TekKvLabelTop::SetNorthing(double AValue)
{
    osg::Vec3d p = Position();
    p.z() = (ProjectSettings() ? ProjectSettings()->FalseNorthing() : 0.0) - AValue;
    SetPosition(p);
}

// Sets the height from the two Handle flags. Only the elevation is scaled, PositionY is a fixed
// gap on top: elevation 12, scale 5 and PositionY 1 give y = 12 * 5 + 1 = 61.
void TekKvLabelTop::UpdateverticalScale()
{
    if (!FSettings)
        return;
    osg::Vec3d p = Position();
    if (HandleElevation) {
        p.y() = FElevation * VerticalScale();
        if (HandlePositionY)
            p.y() += FSettings->PositionY;
    } else if (HandlePositionY) {
        p.y() = FSettings->PositionY;
    } else {
        // With both flags off the height belongs to whoever placed the label.
        return;
    }
    SetPosition(p);
}

// Copies the shared settings into this label. MaxDist and Rotate are absent because the render
// callback reads them directly.
void TekKvLabelTop::UpdateSettings()
{
    if (!FSettings)
        return;
    const TekKvLabelTopSettings &s = *FSettings;
    Material().FrontProperties().SetDiffuse(s.Color);
    SetVisible(s.Visible);
    SetHorzAdjust(s.AdjustHoriz);
    SetVertAdjust(s.AdjustVert);
    SetExtrusion(s.Extrusion);
    SetOblique(s.Oblique);
    SetScale(s.ScaleX, s.ScaleY, s.ScaleZ);
    SetTextHeight(s.TextHeight);
    SetFontName(s.FontName);
    SetFontStyles(s.FontStyles);
    SetTurnAngle(s.Direction);
    // The handler starts with an empty string, so one that leaves it alone clears the label.
    // Without a handler the present text stays.
    if (OnGetLabelText) {
        QString text;
        OnGetLabelText(this, text);
        SetText(text);
    }
    UpdateverticalScale();
}

TekKvLabelDepth::TekKvLabelDepth(TComponent *AOwner, TekKvLabelDepthSettings *ASettings)
    : TekGLSpaceText(AOwner), FSettings(ASettings)
{
    SetHorzAdjust(TGLTextHorzAdjust::haRight);
    SetVertAdjust(TGLTextVertAdjust::vaTop);
    SetScale(1, 1, 1);
    Material().SetNoLighting(true);
    Material().FrontProperties().SetDiffuse(clBlack);
    // The distance is tested at the place left by the previous turn; the label is moved only after
    // it has passed.
    SetOnVisibilityDetermination([this](TGLBaseSceneObject *, const TRenderContextInfo &rci) {
        if (!FSettings || !LabelInSight(AbsolutePosition(), rci.cameraPosition, FSettings->MaxDist))
            return false;
        if (FSettings->Rotate && ViewerPainting())
            PlaceBesideAxis(CameraCompassAngleRad(rci.cameraDirection, rci.cameraUp), rci);
        return true;
    });
}

// Example: a camera looking along -z has the compass angle pi/2, so a = pi, rx = Offset and rz =
// 0, which puts the label at x = -Offset, z = 0. That is the same spot SetOffset gives a label
// that does not rotate.
void TekKvLabelDepth::PlaceBesideAxis(double ACompasAngleRad, const TRenderContextInfo &rci)
{
    // Offset units to the side of the parent's vertical axis, at right angles
    // to the camera's compass direction.
    const double a = ACompasAngleRad + M_PI / 2;
    const double rx = -double(FOffset) * std::cos(a);
    const double rz = -double(FOffset) * std::sin(a);
    osg::Vec3d p = Position();
    p.x() = -rx;
    p.z() = rz;
    SetPosition(p);
    // The turn comes after the move, since the direction to the camera depends on where the label
    // stands.
    TurnLabelToCamera(*this, rci);
}

void TekKvLabelDepth::SetDepth(float AValue)
{
    FDepth = AValue;
    UpdateverticalScale();
}

// Puts the label on the negative x side of the axis. A rotating label gets x and z anew from the
// stored offset when the viewer next paints it.
void TekKvLabelDepth::SetOffset(float AValue)
{
    FOffset = AValue;
    osg::Vec3d p = Position();
    p.x() = -AValue;
    SetPosition(p);
}

void TekKvLabelDepth::UpdateverticalScale()
{
    UpdateverticalScale(VerticalScale());
}

// Depth counts downward from the parent's origin, so y is negative: depth 10 at scale 5 gives -50.
// Passing the scale lets a caller use one other than the project's.
void TekKvLabelDepth::UpdateverticalScale(double AVerticalScale)
{
    osg::Vec3d p = Position();
    p.y() = -double(FDepth) * AVerticalScale;
    SetPosition(p);
}

// Leaves the sideways offset alone; that value reaches the label through SetOffset.
void TekKvLabelDepth::UpdateSettings()
{
    if (!FSettings)
        return;
    Material().FrontProperties().SetDiffuse(FSettings->Color);
    SetVisible(FSettings->Visible);
    SetTextHeight(FSettings->TextHeight);
    SetFontName(FSettings->FontName);
    SetFontStyles(FSettings->FontStyles);
    UpdateverticalScale();
}
