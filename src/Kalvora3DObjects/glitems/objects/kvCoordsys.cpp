/*
 * Draws a movable coordinate system: a handle, three arrow axes and three line grids, all children
 * of one object. The axes hold the ranges; each grid reads them through its owner, so a changed
 * range reaches the grids when UpdateSettings runs. Mouse events of the handle and axes go to the
 * object, where the handle starts a drag that shifts the position. World northing runs along
 * negative scene Z and elevation along scene Y, where the project's vertical scale applies.
 */
#include "kvCoordsys.h"

#include "kvDecorationObjects.h"
#include "kvFormatSettings.h"
#include "kvKalvoraSettings.h"
#include "kvObjectEditors.h"
#include "kvObjectUtils.h"
#include "kvUserQuestion.h"
#include "qmXMLUtils.h"

#include <osg/Geode>
#include <osg/Geometry>
#include <osg/Group>

#include <algorithm>
#include <cmath>

namespace {

// Without project settings the scale is 1, so the axis lengths stay defined.
double CoordsysVerticalScale()
{
    const TekKalvoraSettings *p = ProjectSettings();
    return p ? p->VerticalScale() : 1.0;
}

TColor CoordsysColorOf(const osg::Vec4 &AColor)
{
    // Components are clamped, then rounded rather than cut off: 0.5 * 255 = 127.5 gives 128.
    // Rounding also keeps a colour stable when it goes from bytes to floats and back, as it does
    // on saving and loading.
    auto byte = [](float AValue) { return int(std::lround(std::clamp(AValue, 0.0f, 1.0f) * 255)); };
    return kv::rgbColor(byte(AColor.r()), byte(AColor.g()), byte(AColor.b()));
}

QDomElement CoordsysAddNode(QDomDocument &ADoc, QDomElement AParent, const QString &AName)
{
    // QDomElement is a handle to a shared node, so what callers write to the returned element ends
    // up in the document.
    QDomElement n = ADoc.createElement(AName);
    AParent.appendChild(n);
    return n;
}

// Multiples of AStep inside AMin..AMax, at most AMax lines.
template <typename F> int CoordsysMultiples(double AMin, double AMax, double AStep, int AMaxLines, F AEach)
{
    // The step has a lower limit here as well as in the grid's LoadXML, because the step fields
    // can be set directly and a zero step would divide by zero below.
    const double step = std::max(AStep, TekCordsysGrid::MinStep());
    // Written as a negated comparison so that a NaN bound, for which each comparison is false,
    // also returns 0.
    if (!(AMax >= AMin) || !std::isfinite(AMin) || !std::isfinite(AMax))
        return 0;
    // Finds the first and last multiple inside the range: -250..250 with step 100 gives k from -2
    // to 2, so five lines from -200 to 200. The 1e-9 keeps a line on the border when the division
    // falls just short, as with 2.9999999999 for 3.
    const double first = std::ceil(AMin / step - 1e-9), last = std::floor(AMax / step + 1e-9);
    int n = 0;
    // The counter is a whole number held as a double, so a huge range cannot overflow an int, and
    // multiplying by the step avoids the error that repeated adding would build up. When the cap
    // is reached, the lines at the high end are missing.
    for (double k = first; k <= last && n < AMaxLines; k += 1, ++n)
        AEach(k * step);
    return n;
}

// "0.0" in the program's number format.
QString CoordsysOneDecimal(double AValue)
{
    return QString::number(AValue, 'f', 1).replace(QLatin1Char('.'), ProgramFormatSettings().DecimalSeparator);
}

} // namespace

// ================================================================= handle

TekCordsysHandle::TekCordsysHandle(TComponent *AOwner) : TekGLSphere(AOwner)
{
    SetRadius(20);
}

TColor TekCordsysHandle::Color() const
{
    return CoordsysColorOf(Material().FrontProperties().Diffuse());
}

void TekCordsysHandle::SetColor(TColor AValue)
{
    Material().FrontProperties().SetDiffuse(AValue);
}

void TekCordsysHandle::SaveXML(QDomDocument &XMLDocument, QDomElement ParentNode, const QString &ANodeName)
{
    QDomElement n = CoordsysAddNode(XMLDocument, ParentNode, ANodeName);
    XMLWriteBool(n, QStringLiteral("Visible"), Visible());
    XMLWriteFloat(n, QStringLiteral("Radius"), Radius());
}

void TekCordsysHandle::LoadXML(const QDomDocument &, const QDomElement &ParentNode, const QString &ANodeName,
                               QChar AXMLDecimalSep)
{
    const QDomElement n = XMLFindChildNode(ParentNode, ANodeName);
    // A missing node leaves the handle as it is; the axis and the grid do the same.
    if (n.isNull())
        return;
    SetVisible(XMLReadBool(n, QStringLiteral("Visible"), Visible()));
    SetRadius(XMLReadFloat(n, QStringLiteral("Radius"), Radius(), AXMLDecimalSep));
}

// ================================================================= axis

TekCordsysAxis::TekCordsysAxis(TComponent *AOwner) : TekGLArrowLine(AOwner)
{
    SetParts(TArrowLineParts{TArrowLinePart::alLine, TArrowLinePart::alTopArrow});
    SetColor(clBlue);
    SetRadius(5);
    SetSlices(6);
    SetTopArrowHeadHeight(50);
    SetTopArrowHeadRadius(10);
    // Comes last because it also places the arrow through UpdateMinMax.
    SetAxisDir(TekAxisDir::adX);
}

// Moves and resizes this arrow at once but not the grids; after changing a range, call the owner's
// UpdateSettings to make them follow. SetMaximum works the same way.
void TekCordsysAxis::SetMinimum(double AValue)
{
    FMinimum = AValue;
    UpdateMinMax();
}

void TekCordsysAxis::SetMaximum(double AValue)
{
    FMaximum = AValue;
    UpdateMinMax();
}

void TekCordsysAxis::SetAxisDir(TekAxisDir AValue)
{
    FAxisDir = AValue;
    // Both angles are reset first, so that the turn of an earlier direction does not combine with
    // the new one.
    SetPitchAngle(0);
    SetTurnAngle(0);
    switch (AValue) {
    case TekAxisDir::adX: SetTurnAngle(90); break;
    case TekAxisDir::adY: SetTurnAngle(180); break;
    case TekAxisDir::adZ:
        SetPitchAngle(90);
        if (Direction().y() < 0)
            SetPitchAngle(-90); // the head points up whatever the pitch sign convention
        break;
    }
    UpdateMinMax();
}

TColor TekCordsysAxis::Color() const
{
    return CoordsysColorOf(Material().FrontProperties().Diffuse());
}

void TekCordsysAxis::SetColor(TColor AValue)
{
    Material().FrontProperties().SetDiffuse(AValue);
}

void TekCordsysAxis::SetRadius(double AValue)
{
    // Both ends get the same radius, which keeps the shaft a cylinder.
    SetBottomRadius(AValue);
    SetTopRadius(AValue);
}

void TekCordsysAxis::UpdateMinMax()
{
    const double length = FMaximum - FMinimum;
    switch (FAxisDir) {
    case TekAxisDir::adX:
        SetHeight(length);
        SetPosition(FMinimum + length / 2, 0, 0);
        break;
    case TekAxisDir::adY:
        SetHeight(length);
        SetPosition(0, 0, -(FMinimum + length / 2));
        break;
    case TekAxisDir::adZ: {
        const double vs = CoordsysVerticalScale(), l = length * vs;
        SetHeight(l);
        SetPosition(0, FMinimum * vs + l / 2, 0);
        break;
    }
    }
}

void TekCordsysAxis::SaveXML(QDomDocument &XMLDocument, QDomElement ParentNode, const QString &ANodeName)
{
    QDomElement n = CoordsysAddNode(XMLDocument, ParentNode, ANodeName);
    XMLWriteBool(n, QStringLiteral("Visible"), Visible());
    XMLWriteFloat(n, QStringLiteral("Minimum"), FMinimum);
    XMLWriteFloat(n, QStringLiteral("Maximum"), FMaximum);
    XMLWriteInteger(n, QStringLiteral("Color"), int(Color()));
    XMLWriteFloat(n, QStringLiteral("Radius"), Radius());
    XMLWriteInteger(n, QStringLiteral("Slices"), Slices());
    // The node name is part of the file format; LoadXML reads the same spelling, so both must stay
    // equal.
    XMLWriteFloat(n, QStringLiteral("TopHeadHeigt"), TopArrowHeadHeight());
    XMLWriteFloat(n, QStringLiteral("TopHeadRadius"), TopArrowHeadRadius());
}

void TekCordsysAxis::LoadXML(const QDomDocument &, const QDomElement &ParentNode, const QString &ANodeName, QChar S)
{
    const QDomElement n = XMLFindChildNode(ParentNode, ANodeName);
    if (n.isNull())
        return;
    SetVisible(XMLReadBool(n, QStringLiteral("Visible"), Visible()));
    // The setters are used instead of the fields so that the arrow is placed again from the loaded
    // range.
    SetMinimum(XMLReadFloat(n, QStringLiteral("Minimum"), FMinimum, S));
    SetMaximum(XMLReadFloat(n, QStringLiteral("Maximum"), FMaximum, S));
    SetColor(TColor(XMLReadInteger(n, QStringLiteral("Color"), int(Color()))));
    SetRadius(XMLReadFloat(n, QStringLiteral("Radius"), Radius(), S));
    // A stored slice count below 2 is raised to 2.
    SetSlices(std::max(2, XMLReadInteger(n, QStringLiteral("Slices"), Slices())));
    SetTopArrowHeadHeight(XMLReadFloat(n, QStringLiteral("TopHeadHeigt"), TopArrowHeadHeight(), S));
    SetTopArrowHeadRadius(XMLReadFloat(n, QStringLiteral("TopHeadRadius"), TopArrowHeadRadius(), S));
}

// ================================================================= grid

TekCordsysGrid::TekCordsysGrid(TComponent *AOwner) : TGLBaseSceneObject(AOwner)
{
    FGeometry = new osg::Geometry;
    // BuildLines replaces the arrays whenever the grid changes, so vertex buffers are used in
    // place of a compiled display list.
    FGeometry->setUseDisplayList(false);
    FGeometry->setUseVertexBufferObjects(true);
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(FGeometry.get());
    Content()->addChild(geode.get());
    // The lines have no normals; without lighting they show their plain colour.
    FGeometry->getOrCreateStateSet()->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
    BuildLines();
}

TekCordsysGrid::~TekCordsysGrid() = default;

void TekCordsysGrid::SetGridDir(TekGridDir AValue)
{
    FGridDir = AValue;
    // Rebuilds with the bounds already stored. After a change of direction UpdateMinMax is needed
    // to fetch the ranges that belong to the new plane.
    BuildLines();
}

void TekCordsysGrid::SetColor(TColor AValue)
{
    FColor = AValue;
    BuildLines();
}

void TekCordsysGrid::UpdateMinMax()
{
    // A grid under another owner has no axes to read and keeps its bounds.
    auto *o = dynamic_cast<TekKvCoordsys *>(Owner());
    if (!o)
        return;
    const TekCordsysAxis *x = o->AxisX(), *y = o->AxisY(), *z = o->AxisZ();
    // Clears the ranges left by another direction; the axis at right angles to the plane stays 0.
    MinX = MaxX = MinY = MaxY = MinZ = MaxZ = 0;
    switch (FGridDir) {
    case TekGridDir::gdXY:
        MinX = x->Minimum(), MaxX = x->Maximum();
        // Northing points along negative scene Z, so the limits change sign and places: 200..1000
        // on the Y axis becomes MinZ = -1000 and MaxZ = -200.
        MinZ = -y->Maximum(), MaxZ = -y->Minimum();
        break;
    case TekGridDir::gdXZ:
        MinX = x->Minimum(), MaxX = x->Maximum();
        // Elevations stay unscaled here; TekKvCoordsys::UpdateVerticalScale stretches the grid
        // node instead.
        MinY = z->Minimum(), MaxY = z->Maximum();
        break;
    case TekGridDir::gdYZ:
        MinY = z->Minimum(), MaxY = z->Maximum();
        MinZ = -y->Maximum(), MaxZ = -y->Minimum();
        break;
    }
    BuildLines();
}

// Makes two vertices per line and replaces the geometry's content. Each of the two line families
// has its own cap, so a grid can hold up to twice MaxLines. A 1000 by 1000 plane starting at 0
// with step 100 has 11 + 11 = 22 lines and 44 vertices, if the cap allows 11.
void TekCordsysGrid::BuildLines()
{
    osg::ref_ptr<osg::Vec3Array> v = new osg::Vec3Array;
    auto line = [&v](double x0, double y0, double z0, double x1, double y1, double z1) {
        v->push_back(osg::Vec3(float(x0), float(y0), float(z0)));
        v->push_back(osg::Vec3(float(x1), float(y1), float(z1)));
    };
    const int cap = MaxLines();
    switch (FGridDir) {
    case TekGridDir::gdXY:
        CoordsysMultiples(MinX, MaxX, StepX, cap, [&](double x) { line(x, 0, MinZ, x, 0, MaxZ); });
        CoordsysMultiples(MinZ, MaxZ, StepZ, cap, [&](double z) { line(MinX, 0, z, MaxX, 0, z); });
        break;
    case TekGridDir::gdXZ:
        CoordsysMultiples(MinX, MaxX, StepX, cap, [&](double x) { line(x, MinY, 0, x, MaxY, 0); });
        CoordsysMultiples(MinY, MaxY, StepY, cap, [&](double y) { line(MinX, y, 0, MaxX, y, 0); });
        break;
    case TekGridDir::gdYZ:
        CoordsysMultiples(MinY, MaxY, StepY, cap, [&](double y) { line(0, y, MinZ, 0, y, MaxZ); });
        CoordsysMultiples(MinZ, MaxZ, StepZ, cap, [&](double z) { line(0, MinY, z, 0, MaxY, z); });
        break;
    }
    FLineCount = int(v->size() / 2);
    const QColor c = kv::toQColor(FColor);
    // One colour bound to the whole geometry, so its array does not grow with the lines.
    osg::ref_ptr<osg::Vec4Array> colors = new osg::Vec4Array;
    colors->push_back(osg::Vec4(float(c.redF()), float(c.greenF()), float(c.blueF()), 1.0f));
    FGeometry->setVertexArray(v.get());
    FGeometry->setColorArray(colors.get(), osg::Array::BIND_OVERALL);
    // The old primitive set still has the previous vertex count and must go, or it could draw past
    // the new array. Without lines no set is added.
    FGeometry->removePrimitiveSet(0, FGeometry->getNumPrimitiveSets());
    if (!v->empty())
        FGeometry->addPrimitiveSet(new osg::DrawArrays(GL_LINES, 0, GLsizei(v->size())));
    // The cached bounds must be computed again, or culling would use the old size of the grid.
    FGeometry->dirtyBound();
}

void TekCordsysGrid::SaveXML(QDomDocument &XMLDocument, QDomElement ParentNode, const QString &ANodeName)
{
    QDomElement n = CoordsysAddNode(XMLDocument, ParentNode, ANodeName);
    XMLWriteBool(n, QStringLiteral("Visible"), Visible());
    XMLWriteInteger(n, QStringLiteral("Color"), int(FColor));
    // The steps follow scene axes: SamplingX is spacing in easting, SamplingY in elevation and
    // SamplingZ in northing. The bounds are not stored because they come from the axes.
    XMLWriteFloat(n, QStringLiteral("SamplingX"), StepX);
    XMLWriteFloat(n, QStringLiteral("SamplingY"), StepY);
    XMLWriteFloat(n, QStringLiteral("SamplingZ"), StepZ);
}

void TekCordsysGrid::LoadXML(const QDomDocument &, const QDomElement &ParentNode, const QString &ANodeName, QChar S)
{
    const QDomElement n = XMLFindChildNode(ParentNode, ANodeName);
    if (n.isNull())
        return;
    SetVisible(XMLReadBool(n, QStringLiteral("Visible"), Visible()));
    // The fields are set directly and the lines built once at the end, with the bounds held before
    // loading. AfterLoadObject brings in the ranges of the loaded axes.
    FColor = TColor(XMLReadInteger(n, QStringLiteral("Color"), int(FColor)));
    StepX = std::max(MinStep(), XMLReadFloat(n, QStringLiteral("SamplingX"), StepX, S));
    StepY = std::max(MinStep(), XMLReadFloat(n, QStringLiteral("SamplingY"), StepY, S));
    StepZ = std::max(MinStep(), XMLReadFloat(n, QStringLiteral("SamplingZ"), StepZ, S));
    BuildLines();
}

// ================================================================= TekKvCoordsys

namespace {

// Sends a shape's mouse events to the coordinate system. The handlers keep a plain pointer to it,
// so it must outlive the shape's use of them. Move events are bound for the handle alone, since
// dragging an axis does nothing.
template <typename TShape> void CoordsysBind(TekKvCoordsys *AOwner, TShape *AShape, bool AWithMove)
{
    AShape->OnMouseDown = [AOwner](TGLBaseSceneObject *S, Qt::MouseButton B, TShiftState Sh, int X, int Y) {
        AOwner->MouseDown(S, B, Sh, X, Y);
    };
    AShape->OnMouseUp = [AOwner](TGLBaseSceneObject *S, Qt::MouseButton B, TShiftState Sh, int X, int Y) {
        AOwner->MouseUp(S, B, Sh, X, Y);
    };
    AShape->OnMouseDblClick = [AOwner](TGLBaseSceneObject *S) { AOwner->MouseDblClick(S); };
    AShape->OnMouseShowInfo = [AOwner](TGLBaseSceneObject *S) { AOwner->MouseShowInfo(S); };
    if (AWithMove)
        AShape->OnMouseMove = [AOwner](TGLBaseSceneObject *S, TShiftState Sh, int X, int Y) {
            AOwner->HandleMouseMove(S, Sh, X, Y);
        };
}

} // namespace

TekKvCoordsys::TekKvCoordsys(TComponent *AOwner) : TekKvObject(AOwner)
{
    FObjectType = TekKvObjectType::otCoordsys;
    FImageIndex = 34;
    FDisplayName = QStringLiteral("New Coordinate System");
    FUseFalseCoords = false;

    // The order of creation matters: the grids read the axes, and UpdateSettings and
    // UpdateVerticalScale at the end use the finished parts.
    FHandle = new TekCordsysHandle(this);
    CoordsysBind(this, FHandle, true);
    AddChild(FHandle);

    auto axis = [this](TekAxisDir ADir, TColor AColor) {
        auto *a = new TekCordsysAxis(this);
        a->SetAxisDir(ADir);
        a->SetColor(AColor);
        AddChild(a);
        CoordsysBind(this, a, false);
        a->UpdateMinMax();
        return a;
    };
    FAxisX = axis(TekAxisDir::adX, kv::rgbColor(255, 0, 0));
    FAxisY = axis(TekAxisDir::adY, kv::rgbColor(0, 128, 0));
    FAxisZ = axis(TekAxisDir::adZ, kv::rgbColor(0, 0, 255));
    // The maximum is an elevation, so dividing by the vertical scale makes the arrow look 1000
    // long at the start: at scale 4 the maximum is 250 and the drawn length 250 * 4 = 1000.
    FAxisZ->SetMaximum(1000 / CoordsysVerticalScale());

    auto grid = [this](TekGridDir ADir, bool AVisible) {
        auto *g = new TekCordsysGrid(this);
        g->SetGridDir(ADir);
        g->SetVisible(AVisible);
        AddChild(g);
        return g;
    };
    FGridXY = grid(TekGridDir::gdXY, true);
    FGridXZ = grid(TekGridDir::gdXZ, false);
    FGridYZ = grid(TekGridDir::gdYZ, false);
    UpdateSettings();
    UpdateVerticalScale();
}

TekKvCoordsys::~TekKvCoordsys() = default;

// Brings the grids in line with the axis ranges; needed after a minimum or maximum has changed.
void TekKvCoordsys::UpdateSettings()
{
    FGridXY->UpdateMinMax();
    FGridXZ->UpdateMinMax();
    FGridYZ->UpdateMinMax();
}

void TekKvCoordsys::SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode)
{
    TekKvObject::SaveXML(XMLDocument, ObjectNode);
    FHandle->SaveXML(XMLDocument, ObjectNode, QStringLiteral("Handle"));
    FAxisX->SaveXML(XMLDocument, ObjectNode, QStringLiteral("AxisX"));
    FAxisY->SaveXML(XMLDocument, ObjectNode, QStringLiteral("AxisY"));
    FAxisZ->SaveXML(XMLDocument, ObjectNode, QStringLiteral("AxisZ"));
    FGridXY->SaveXML(XMLDocument, ObjectNode, QStringLiteral("GridXY"));
    FGridXZ->SaveXML(XMLDocument, ObjectNode, QStringLiteral("GridXZ"));
    FGridYZ->SaveXML(XMLDocument, ObjectNode, QStringLiteral("GridYZ"));
}

void TekKvCoordsys::UpdateVerticalScale()
{
    TekKvObject::UpdateVerticalScale();
    // Does nothing more as long as the Z axis has not been created.
    if (!FAxisZ)
        return;
    // The Z axis gets a new length instead of a node scale, which would distort its arrow head.
    // The two upright grids hold plain elevations and can be stretched as nodes; the flat grid
    // lies at height 0 and needs nothing.
    FAxisZ->UpdateMinMax();
    const double vs = CoordsysVerticalScale();
    FGridXZ->SetScale(1, vs, 1);
    FGridYZ->SetScale(1, vs, 1);
}

void TekKvCoordsys::LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode)
{
    TekKvObject::LoadXML(XMLDocument, ObjectNode);
    const QChar S = XMLDecimalSep();
    FHandle->LoadXML(XMLDocument, ObjectNode, QStringLiteral("Handle"), S);
    FAxisX->LoadXML(XMLDocument, ObjectNode, QStringLiteral("AxisX"), S);
    FAxisY->LoadXML(XMLDocument, ObjectNode, QStringLiteral("AxisY"), S);
    FAxisZ->LoadXML(XMLDocument, ObjectNode, QStringLiteral("AxisZ"), S);
    FGridXY->LoadXML(XMLDocument, ObjectNode, QStringLiteral("GridXY"), S);
    FGridXZ->LoadXML(XMLDocument, ObjectNode, QStringLiteral("GridXZ"), S);
    FGridYZ->LoadXML(XMLDocument, ObjectNode, QStringLiteral("GridYZ"), S);
}

void TekKvCoordsys::AfterLoadObject()
{
    TekKvObject::AfterLoadObject();
    UpdateSettings();
}

QObject *TekKvCoordsys::CreateEditor()
{
    // An editor registered under the class name takes precedence over the one of the base class.
    if (KvObjectEditors().Has(ClassName()))
        return KvObjectEditors().Create(ClassName(), this);
    return TekKvObject::CreateEditor();
}

void TekKvCoordsys::UpdateExtentObject()
{
    // The flag ends a nested call that arrives while the extent is being computed, which would
    // otherwise recurse.
    if (FUpdatingExtent)
        return;
    FUpdatingExtent = true;
    TekKvObject::UpdateExtentObject();
    TqmExtent *e = ExtentObject();
    // The base class runs first, so the axis ranges replace its horizontal bounds. Elevation is
    // not set here, hence the 2D finalizing.
    e->SetMinX(FAxisX->Minimum());
    e->SetMaxX(FAxisX->Maximum());
    e->SetMinY(FAxisY->Minimum());
    e->SetMaxY(FAxisY->Maximum());
    e->MinMaxFinalize2D();
    FUpdatingExtent = false;
}

void TekKvCoordsys::UpdateExtentSource()
{
    TekKvObject::UpdateExtentSource();
}

// Records where the mouse ray meets two planes through the object's position: the horizontal one
// for moves in plan and the upright one for changes of height. These points are the anchors from
// which HandleMouseMove measures.
void TekKvCoordsys::TakePicks(int X, int Y)
{
    const osg::Vec3d at = Position();
    ScreenPointToPlaneXZ(X, Y, at.y(), FLastMouseWorldPosXZ);
    ScreenPointToPlaneXY(X, Y, at.z(), FLastMouseWorldPosXY);
}

void TekKvCoordsys::MouseDown(TGLBaseSceneObject *Sender, Qt::MouseButton, TShiftState, int X, int Y)
{
    // A press on an axis selects the object too, but just the handle sets the anchors for a drag.
    DecorationSelectInObjectManager(this);
    if (Sender == FHandle)
        TakePicks(X, Y);
}

// Moves the object in plan, or in height while Alt is held. Each step adds the distance from the
// anchor to the new pick and then makes that pick the anchor: from anchor x = 100 to pick x = 130
// the object shifts by 30. If the ray misses the plane, position and anchor stay.
void TekKvCoordsys::HandleMouseMove(TGLBaseSceneObject *Sender, TShiftState Shift, int X, int Y)
{
    if (Sender != FHandle)
        return;
    const bool alt = Shift.contains(TShiftStateItem::ssAlt);
    // Pressing or releasing Alt changes the plane in use, whose anchor may be old because the
    // object has moved since. Taking new picks makes the first step after the change zero instead
    // of a jump.
    if (alt != FLastAlt)
        TakePicks(X, Y);
    osg::Vec3d at = Position(), p;
    if (!alt) {
        if (ScreenPointToPlaneXZ(X, Y, at.y(), p)) {
            at.x() += p.x() - FLastMouseWorldPosXZ.x();
            at.z() += p.z() - FLastMouseWorldPosXZ.z();
            SetPosition(at);
            FLastMouseWorldPosXZ = p;
        }
    } else if (ScreenPointToPlaneXY(X, Y, at.z(), p)) {
        // Only the height is taken from the upright plane; sideways mouse movement is ignored.
        at.y() += p.y() - FLastMouseWorldPosXY.y();
        SetPosition(at);
        FLastMouseWorldPosXY = p;
    }
    FLastAlt = alt;
    ClearExtents();
}

void TekKvCoordsys::MouseUp(TGLBaseSceneObject *Sender, Qt::MouseButton, TShiftState, int, int)
{
    if (Sender != FHandle)
        return;
    // The editor's position fields are refreshed on release and not during the drag. The cast
    // gives null when there is no editor or it lacks this interface.
    if (auto *editor = dynamic_cast<IekKvCoordsysEditor *>(Editor()))
        editor->InitControlsPosition();
}

void TekKvCoordsys::MouseDblClick(TGLBaseSceneObject *)
{
    DecorationShowSelectedEditor();
}

QString TekKvCoordsys::InfoText()
{
    // Lines are separated by carriage returns, and values have one decimal in the program's number
    // format: 1234.56 is shown as 1234.6 when the separator is a point.
    return QStringLiteral("Coordinate System\r\rX: ") + CoordsysOneDecimal(Easting()) + QStringLiteral("\rY: ")
           + CoordsysOneDecimal(Northing()) + QStringLiteral("\rZ: ") + CoordsysOneDecimal(Elevation());
}

// Reached from the wrapper's MouseUp when the information tool is active; the wrapper calls it
// before it delivers the release itself.
void TekKvCoordsys::MouseShowInfo(TGLBaseSceneObject *)
{
    AskUser(InfoText(), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}
