/*
 * Selects voxels by letting a list of selectors narrow a working extent, test single points and
 * classify whole boxes. Each selector reads its own list of records from the voxel edit
 * parameters, so editing a record changes the next test without rebuilding anything. Within a list
 * and across the active selectors the limits combine as AND: a point is inside only when no active
 * record rejects it. Box tests first look for a limit running through the box and, only when none
 * is found, decide from the box's position whether it is wholly selected. The records also save
 * and load themselves as XML, where a value missing from the file keeps its present setting.
 * Regions and surfaces are stored by name and looked up again from that name.
 */
#include "kvVoxelSelectors.h"

#include "kvKalvoraSettings.h"
#include "kvSceneLookups.h"
#include "kvVoxelEditParams.h"
#include "qmGrid.h"
#include "qmMath.h"
#include "qmXMLUtils.h"

#include <QDomElement>

#include <cmath>

namespace {

// Enumerations are stored as plain integers and cast back as they are, so renumbering an
// enumerator changes the meaning of files already saved. A missing entry returns ADefault.
template <typename E> E ReadEnum(const QDomElement &ANode, const QString &AName, E ADefault)
{
    return E(XMLReadInteger(ANode, AName, int(ADefault)));
}

// The axis range of a box: X easting, Y northing, Z elevation.
void AxisRange(const TqmExtent &AExtent, TekVoxelSelectorCoordTypeA AAxis, double &AMin, double &AMax)
{
    // The default branch serves every type other than X and Y, sctANone included, so callers skip
    // records without an axis before they ask for a range.
    switch (AAxis) {
    case TekVoxelSelectorCoordTypeA::sctAX:
        AMin = AExtent.MinX();
        AMax = AExtent.MaxX();
        break;
    case TekVoxelSelectorCoordTypeA::sctAY:
        AMin = AExtent.MinY();
        AMax = AExtent.MaxY();
        break;
    default:
        AMin = AExtent.MinZ();
        AMax = AExtent.MaxZ();
        break;
    }
}

// A coordinate record restricts points only when it is active and has both an axis and a
// direction. LimitExtent and PointInside share this test, which also covers a null record.
bool Counts(const TekVoxelSelectorParamCoord *AParam)
{
    return AParam && AParam->Active && AParam->SelectorTypeA != TekVoxelSelectorCoordTypeA::sctANone
           && AParam->SelectorTypeR != TekVoxelSelectorCoordTypeR::sctRNone;
}

// Returns nullptr for a null or inactive record, or one whose region gives no polygon, so the
// selector loops need a single check to skip it.
const TqmCoords *CountedRegion(const TekVoxelSelectorParamRegion *AParam)
{
    return AParam && AParam->Active ? AParam->Region() : nullptr;
}

// Takes a non-const record because Surface() may look the grid up and cache it on the way.
TGrid *CountedSurface(TekVoxelSelectorParamSurface *AParam)
{
    return AParam && AParam->Active ? AParam->Surface() : nullptr;
}

// A grid value can be unusable in two ways, as NaN or as the grid's own blank value. Both are
// tested before a value is compared with an elevation, since comparisons with NaN are false and
// would pass as no restriction.
bool IsBlank(const TGrid &AGrid, double AValue)
{
    return std::isnan(AValue) || AGrid.IsBlankValue(AValue);
}

// The interpolated surface elevation; false off the grid or at a blank node.
bool SurfaceElevationAt(const TGrid &AGrid, double AEasting, double ANorthing, double &AElevation)
{
    // AElevation is written even when the result is false and may then hold a blank value, so it
    // must not be used without checking the result.
    AElevation = AGrid.GetValueAt(AEasting, ANorthing, true);
    return !IsBlank(AGrid, AElevation);
}

} // namespace

// ---------------------------------------------------------------- eye dropper

void TekKvVoxelsEyeDropSettings::SaveXML(QDomDocument &AXMLDocument, QDomElement AParentNode,
                                         const QString &ANodeName) const
{
    // A null parent means there is nowhere to write, and nothing is created.
    if (AParentNode.isNull())
        return;
    QDomElement n = AXMLDocument.createElement(ANodeName);
    AParentNode.appendChild(n);
    // The entry names here and in LoadXML must stay the same; a name changed on one side only
    // makes the value fall back to its present setting on loading.
    XMLWriteInteger(n, QStringLiteral("EyeDropMode"), int(EyeDropMode));
    XMLWriteBool(n, QStringLiteral("UseProfile"), UseProfile);
    XMLWriteString(n, QStringLiteral("FieldName"), FieldName);
    XMLWriteFloat(n, QStringLiteral("Value"), Value);
    XMLWriteFloat(n, QStringLiteral("ValueMin"), ValueMin);
    XMLWriteFloat(n, QStringLiteral("ValueMax"), ValueMax);
    XMLWriteFloat(n, QStringLiteral("SeedEasting"), SeedEasting);
    XMLWriteFloat(n, QStringLiteral("SeedNorthing"), SeedNorthing);
    XMLWriteFloat(n, QStringLiteral("SeedElevation"), SeedElevation);
}

void TekKvVoxelsEyeDropSettings::LoadXML(const QDomDocument &, const QDomElement &AParentNode, const QString &ANodeName,
                                         QChar AXMLDecimalSep)
{
    const QDomElement n = XMLFindChildNode(AParentNode, ANodeName);
    // Without the settings node the whole object keeps its values, just as a single missing entry
    // keeps its own.
    if (n.isNull())
        return;
    EyeDropMode = ReadEnum(n, QStringLiteral("EyeDropMode"), EyeDropMode);
    UseProfile = XMLReadBool(n, QStringLiteral("UseProfile"), UseProfile);
    FieldName = XMLReadString(n, QStringLiteral("FieldName"), FieldName);
    // The decimal separator comes from the caller because it belongs to the file being read and
    // not to the running program.
    Value = XMLReadFloat(n, QStringLiteral("Value"), Value, AXMLDecimalSep);
    ValueMin = XMLReadFloat(n, QStringLiteral("ValueMin"), ValueMin, AXMLDecimalSep);
    ValueMax = XMLReadFloat(n, QStringLiteral("ValueMax"), ValueMax, AXMLDecimalSep);
    SeedEasting = XMLReadFloat(n, QStringLiteral("SeedEasting"), SeedEasting, AXMLDecimalSep);
    SeedNorthing = XMLReadFloat(n, QStringLiteral("SeedNorthing"), SeedNorthing, AXMLDecimalSep);
    SeedElevation = XMLReadFloat(n, QStringLiteral("SeedElevation"), SeedElevation, AXMLDecimalSep);
}

// ---------------------------------------------------------------- records

void TekVoxelSelectorParam::SaveXML(QDomDocument &, QDomElement ANode) const
{
    // Derived records call this first and then add their own entries to the same element, so entry
    // names must be unique along the whole inheritance chain.
    XMLWriteBool(ANode, QStringLiteral("Active"), Active);
}

void TekVoxelSelectorParam::LoadXML(const QDomDocument &, const QDomElement &ANode, QChar)
{
    // The present value is the default, so what a newly created record starts with survives a file
    // that lacks the entry.
    Active = XMLReadBool(ANode, QStringLiteral("Active"), Active);
}

void TekVoxelSelectorParamFreeform::SaveXML(QDomDocument &AXMLDocument, QDomElement ANode) const
{
    TekVoxelSelectorParam::SaveXML(AXMLDocument, ANode);
    XMLWriteInteger(ANode, QStringLiteral("SelectorType"), int(SelectorType));
}

void TekVoxelSelectorParamFreeform::LoadXML(const QDomDocument &AXMLDocument, const QDomElement &ANode,
                                            QChar AXMLDecimalSep)
{
    TekVoxelSelectorParam::LoadXML(AXMLDocument, ANode, AXMLDecimalSep);
    SelectorType = ReadEnum(ANode, QStringLiteral("SelectorType"), SelectorType);
}

TekVoxelSelectorParamFreeformFile::TekVoxelSelectorParamFreeformFile()
{
    // A new record is placed at the corner of the scene with the smallest easting and northing.
    // Without project settings the centre keeps its member defaults, and CenterZ is left alone in
    // both cases.
    if (const TekKalvoraSettings *s = ProjectSettings()) {
        CenterX = s->SceneExtent().MinX();
        CenterY = s->SceneExtent().MinY();
    }
}

void TekVoxelSelectorParamFreeformFile::SaveXML(QDomDocument &AXMLDocument, QDomElement ANode) const
{
    TekVoxelSelectorParamFreeform::SaveXML(AXMLDocument, ANode);
    // The stored names differ from the members: "Filename" for FileName, and a "Geometry" prefix
    // for sizes and rotations. LoadXML uses the same spellings, so renaming a member must not
    // change them.
    XMLWriteString(ANode, QStringLiteral("Filename"), FileName);
    XMLWriteFloat(ANode, QStringLiteral("CenterX"), CenterX);
    XMLWriteFloat(ANode, QStringLiteral("CenterY"), CenterY);
    XMLWriteFloat(ANode, QStringLiteral("CenterZ"), CenterZ);
    XMLWriteFloat(ANode, QStringLiteral("GeometrySizeX"), SizeX);
    XMLWriteFloat(ANode, QStringLiteral("GeometrySizeY"), SizeY);
    XMLWriteFloat(ANode, QStringLiteral("GeometrySizeZ"), SizeZ);
    XMLWriteFloat(ANode, QStringLiteral("GeometryRotateX"), RotateX);
    XMLWriteFloat(ANode, QStringLiteral("GeometryRotateY"), RotateY);
    XMLWriteFloat(ANode, QStringLiteral("GeometryRotateZ"), RotateZ);
}

void TekVoxelSelectorParamFreeformFile::LoadXML(const QDomDocument &AXMLDocument, const QDomElement &ANode,
                                                QChar AXMLDecimalSep)
{
    // The base part reads Active and SelectorType from the same element before the file name and
    // the geometry are read.
    TekVoxelSelectorParamFreeform::LoadXML(AXMLDocument, ANode, AXMLDecimalSep);
    const QChar d = AXMLDecimalSep;
    FileName = XMLReadString(ANode, QStringLiteral("Filename"), FileName);
    CenterX = XMLReadFloat(ANode, QStringLiteral("CenterX"), CenterX, d);
    CenterY = XMLReadFloat(ANode, QStringLiteral("CenterY"), CenterY, d);
    CenterZ = XMLReadFloat(ANode, QStringLiteral("CenterZ"), CenterZ, d);
    SizeX = XMLReadFloat(ANode, QStringLiteral("GeometrySizeX"), SizeX, d);
    SizeY = XMLReadFloat(ANode, QStringLiteral("GeometrySizeY"), SizeY, d);
    SizeZ = XMLReadFloat(ANode, QStringLiteral("GeometrySizeZ"), SizeZ, d);
    RotateX = XMLReadFloat(ANode, QStringLiteral("GeometryRotateX"), RotateX, d);
    RotateY = XMLReadFloat(ANode, QStringLiteral("GeometryRotateY"), RotateY, d);
    RotateZ = XMLReadFloat(ANode, QStringLiteral("GeometryRotateZ"), RotateZ, d);
}

void TekVoxelSelectorParamFreeformHori::SaveXML(QDomDocument &AXMLDocument, QDomElement ANode) const
{
    TekVoxelSelectorParamFreeform::SaveXML(AXMLDocument, ANode);
    XMLWriteFloat(ANode, QStringLiteral("MinZ"), MinZ);
    XMLWriteFloat(ANode, QStringLiteral("MaxZ"), MaxZ);
}

void TekVoxelSelectorParamFreeformHori::LoadXML(const QDomDocument &AXMLDocument, const QDomElement &ANode,
                                                QChar AXMLDecimalSep)
{
    TekVoxelSelectorParamFreeform::LoadXML(AXMLDocument, ANode, AXMLDecimalSep);
    MinZ = XMLReadFloat(ANode, QStringLiteral("MinZ"), MinZ, AXMLDecimalSep);
    MaxZ = XMLReadFloat(ANode, QStringLiteral("MaxZ"), MaxZ, AXMLDecimalSep);
}

void TekVoxelSelectorParamFreeformVert::SaveXML(QDomDocument &AXMLDocument, QDomElement ANode) const
{
    TekVoxelSelectorParamFreeform::SaveXML(AXMLDocument, ANode);
    XMLWriteFloat(ANode, QStringLiteral("Buffer"), Buffer);
}

void TekVoxelSelectorParamFreeformVert::LoadXML(const QDomDocument &AXMLDocument, const QDomElement &ANode,
                                                QChar AXMLDecimalSep)
{
    TekVoxelSelectorParamFreeform::LoadXML(AXMLDocument, ANode, AXMLDecimalSep);
    Buffer = XMLReadFloat(ANode, QStringLiteral("Buffer"), Buffer, AXMLDecimalSep);
}

void TekVoxelSelectorParamCoord::SaveXML(QDomDocument &AXMLDocument, QDomElement ANode) const
{
    TekVoxelSelectorParam::SaveXML(AXMLDocument, ANode);
    XMLWriteInteger(ANode, QStringLiteral("SelectorTypeA"), int(SelectorTypeA));
    XMLWriteInteger(ANode, QStringLiteral("SelectorTypeR"), int(SelectorTypeR));
    XMLWriteFloat(ANode, QStringLiteral("Value"), Value);
}

void TekVoxelSelectorParamCoord::LoadXML(const QDomDocument &AXMLDocument, const QDomElement &ANode,
                                         QChar AXMLDecimalSep)
{
    TekVoxelSelectorParam::LoadXML(AXMLDocument, ANode, AXMLDecimalSep);
    SelectorTypeA = ReadEnum(ANode, QStringLiteral("SelectorTypeA"), SelectorTypeA);
    SelectorTypeR = ReadEnum(ANode, QStringLiteral("SelectorTypeR"), SelectorTypeR);
    Value = XMLReadFloat(ANode, QStringLiteral("Value"), Value, AXMLDecimalSep);
}

void TekVoxelSelectorParamRegion::SetRegionName(const QString &AName)
{
    // The old polygon is cleared before the lookup, so a name that is not found cannot leave the
    // previous region's points in place. Setting the same name again repeats the lookup and so
    // refreshes the polygon.
    FRegionName = AName;
    FRegion.Clear();
    // An empty name skips the lookup and leaves the record unresolved; otherwise KvRegionPolygon
    // fills FRegion and its result tells whether the region was found.
    FResolved = !AName.isEmpty() && KvRegionPolygon(AName, FRegion);
}

void TekVoxelSelectorParamRegion::SaveXML(QDomDocument &AXMLDocument, QDomElement ANode) const
{
    TekVoxelSelectorParam::SaveXML(AXMLDocument, ANode);
    XMLWriteInteger(ANode, QStringLiteral("SelectorTypeH"), int(SelectorTypeH));
    // Only the name is written, not the polygon, so a loaded record depends on a region of that
    // name being found again.
    XMLWriteString(ANode, QStringLiteral("RegionName"), FRegionName);
}

void TekVoxelSelectorParamRegion::LoadXML(const QDomDocument &AXMLDocument, const QDomElement &ANode,
                                          QChar AXMLDecimalSep)
{
    TekVoxelSelectorParam::LoadXML(AXMLDocument, ANode, AXMLDecimalSep);
    SelectorTypeH = ReadEnum(ANode, QStringLiteral("SelectorTypeH"), SelectorTypeH);
    const QString name = XMLReadString(ANode, QStringLiteral("RegionName"), FRegionName);
    // Unlike SetRegionName, loading does no lookup: a changed name only drops the old polygon and
    // marks the record unresolved. An unchanged name keeps the polygon already held.
    if (name != FRegionName) {
        FRegionName = name;
        FRegion.Clear();
        FResolved = false;
    }
}

TekVoxelSelectorParamGrid3D::TekVoxelSelectorParamGrid3D()
    : FOnOffGrid(std::make_unique<TGrid>(TGridValueType::gvtByte))
{
}

// Defined here, where qmGrid.h is included, because the unique_ptr needs the complete TGrid type
// to delete the grid.
TekVoxelSelectorParamGrid3D::~TekVoxelSelectorParamGrid3D() = default;

// Replaces the grid by a new one of the same byte type instead of blanking its nodes. The old grid
// is destroyed, so a pointer to it taken earlier must not be used after this call.
void TekVoxelSelectorParamGrid3D::ClearOnOffGrid()
{
    FOnOffGrid = std::make_unique<TGrid>(TGridValueType::gvtByte);
}

// The on/off grid is not written; only Active and the eye dropper settings are stored.
void TekVoxelSelectorParamGrid3D::SaveXML(QDomDocument &AXMLDocument, QDomElement ANode) const
{
    TekVoxelSelectorParam::SaveXML(AXMLDocument, ANode);
    FEyeDropSettings.SaveXML(AXMLDocument, ANode, QStringLiteral("EyeDropSettings"));
}

void TekVoxelSelectorParamGrid3D::LoadXML(const QDomDocument &AXMLDocument, const QDomElement &ANode,
                                          QChar AXMLDecimalSep)
{
    TekVoxelSelectorParam::LoadXML(AXMLDocument, ANode, AXMLDecimalSep);
    FEyeDropSettings.LoadXML(ANode, QStringLiteral("EyeDropSettings"), AXMLDecimalSep);
}

void TekVoxelSelectorParamVoxels::SaveXML(QDomDocument &AXMLDocument, QDomElement ANode) const
{
    TekVoxelSelectorParam::SaveXML(AXMLDocument, ANode);
    // The settings go into a child element of the record, so their entries, such as "Value", stay
    // apart from the record's own.
    FEyeDropSettings.SaveXML(AXMLDocument, ANode, QStringLiteral("EyeDropSettings"));
}

void TekVoxelSelectorParamVoxels::LoadXML(const QDomDocument &AXMLDocument, const QDomElement &ANode,
                                          QChar AXMLDecimalSep)
{
    TekVoxelSelectorParam::LoadXML(AXMLDocument, ANode, AXMLDecimalSep);
    FEyeDropSettings.LoadXML(AXMLDocument, ANode, QStringLiteral("EyeDropSettings"), AXMLDecimalSep);
}

void TekVoxelSelectorParamSurface::SetSurfaceName(const QString &AName)
{
    FSurfaceName = AName;
    // The cached grid must be dropped before Surface() is called, because Surface() returns a
    // cached grid without comparing names and would hand back the one of the old name.
    FSurface = nullptr;
    Surface();
}

// Looks the grid up on first use and caches it. A failed lookup leaves FSurface null, so each
// later call tries again and a surface that becomes available later is still found. Once found,
// the pointer is kept until the name changes.
TGrid *TekVoxelSelectorParamSurface::Surface()
{
    if (!FSurface && !FSurfaceName.isEmpty())
        FSurface = KvSurfaceGrid(FSurfaceName);
    return FSurface;
}

void TekVoxelSelectorParamSurface::SaveXML(QDomDocument &AXMLDocument, QDomElement ANode) const
{
    TekVoxelSelectorParam::SaveXML(AXMLDocument, ANode);
    XMLWriteInteger(ANode, QStringLiteral("SelectorTypeH"), int(SelectorTypeH));
    XMLWriteInteger(ANode, QStringLiteral("SelectorTypeV"), int(SelectorTypeV));
    XMLWriteString(ANode, QStringLiteral("SurfaceName"), FSurfaceName);
}

void TekVoxelSelectorParamSurface::LoadXML(const QDomDocument &AXMLDocument, const QDomElement &ANode,
                                           QChar AXMLDecimalSep)
{
    TekVoxelSelectorParam::LoadXML(AXMLDocument, ANode, AXMLDecimalSep);
    SelectorTypeH = ReadEnum(ANode, QStringLiteral("SelectorTypeH"), SelectorTypeH);
    SelectorTypeV = ReadEnum(ANode, QStringLiteral("SelectorTypeV"), SelectorTypeV);
    const QString name = XMLReadString(ANode, QStringLiteral("SurfaceName"), FSurfaceName);
    // A changed name only clears the cache; the next call of Surface() does the lookup. With the
    // same name the grid already found stays in use.
    if (name != FSurfaceName) {
        FSurfaceName = name;
        FSurface = nullptr;
    }
}

// ---------------------------------------------------------------- record lists

bool TekVoxelSelectorParams::Active() const
{
    // One active record is enough, and an empty list is inactive.
    for (const auto &p : FItems)
        if (p->Active)
            return true;
    return false;
}

// The list takes ownership of the record; the result is its index.
int TekVoxelSelectorParams::Add(std::unique_ptr<TekVoxelSelectorParam> AParam)
{
    FItems.push_back(std::move(AParam));
    return Count() - 1;
}

// Creates a record through the list's own event, which decides the concrete type. Returns nullptr
// and leaves the list unchanged when there is no event or it yields nothing.
TekVoxelSelectorParam *TekVoxelSelectorParams::AddNew()
{
    if (!OnCreateParamEvent)
        return nullptr;
    std::unique_ptr<TekVoxelSelectorParam> p = OnCreateParamEvent();
    if (!p)
        return nullptr;
    // The plain pointer has to be taken before the move, which empties p. The list owns the
    // record, so the pointer is good only as long as the record stays in the list; LoadXML, for
    // one, may clear it.
    TekVoxelSelectorParam *raw = p.get();
    Add(std::move(p));
    return raw;
}

void TekVoxelSelectorParams::SaveXML(QDomDocument &AXMLDocument, QDomElement ANode) const
{
    if (ANode.isNull())
        return;
    QDomElement list = AXMLDocument.createElement(QStringLiteral("SelectorParams"));
    ANode.appendChild(list);
    // Records are written in list order and LoadXML appends them in document order, so their
    // indices survive a save and a load into a cleared list.
    for (const auto &p : FItems) {
        QDomElement item = AXMLDocument.createElement(QStringLiteral("SelectorParam"));
        list.appendChild(item);
        p->SaveXML(AXMLDocument, item);
    }
}

void TekVoxelSelectorParams::LoadXML(const QDomDocument &AXMLDocument, const QDomElement &ANode, QChar AXMLDecimalSep)
{
    const QDomElement list = XMLFindChildNode(ANode, QStringLiteral("SelectorParams"));
    // A node without a list leaves the present records untouched, which is not the same as an
    // empty list node.
    if (list.isNull())
        return;
    // The stored records are counted beforehand because the decision to drop the present ones
    // depends on their number.
    int n = 0;
    for (QDomElement c = list.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        ++n;
    // The present records give way only when the file brings at least MinCount of them. With
    // MinCount 2, a file with three records replaces the list, while one with a single record does
    // not clear it.
    if (n >= MinCount)
        FItems.clear();
    if (!OnCreateParamEvent)
        return;
    for (QDomElement c = list.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        // The XML does not name the record type: the event supplies the right kind for this list,
        // and the record then reads its own entries. Child elements are taken whatever their tag
        // name.
        std::unique_ptr<TekVoxelSelectorParam> p = OnCreateParamEvent();
        if (!p)
            continue;
        p->LoadXML(AXMLDocument, c, AXMLDecimalSep);
        FItems.push_back(std::move(p));
    }
}

// ---------------------------------------------------------------- base selector

void TekVoxelSelector::LimitExtent(TqmExtent &) {}

// The base selector rejects no point; a derived selector overrides this to restrict anything.
void TekVoxelSelector::PointInside(double, double, double, bool &AInside)
{
    AInside = true;
}

void TekVoxelSelector::ExtentIntersects(const TqmExtent &, bool &AIntersects)
{
    AIntersects = false;
}

// A selector that does not override this never claims a box as a whole, and since the list needs
// the agreement of all active selectors, it keeps the list from claiming one too.
void TekVoxelSelector::ExtentOverlapAll(const TqmExtent &, bool &AOverlapAll, bool &AIntersects)
{
    AOverlapAll = false;
    AIntersects = false;
}

// ---------------------------------------------------------------- coordinate limits

TekVoxelSelectorCoords::TekVoxelSelectorCoords(TekKvVoxelEditParams &AEditParams)
    : TekVoxelSelector(&AEditParams.SelectorParamsCoords())
{
}

// Each record can only tighten the extent. With X from 0 to 100, a minimum of 30 and a maximum of
// 80 give 30 to 80, while a further minimum of 10 changes nothing.
void TekVoxelSelectorCoords::LimitExtent(TqmExtent &AExtent)
{
    TekVoxelSelectorParams *ps = Params();
    for (int i = 0; i < ps->Count(); ++i) {
        const auto *p = ps->Item<TekVoxelSelectorParamCoord>(i);
        if (!Counts(p))
            continue;
        const bool isMin = p->SelectorTypeR == TekVoxelSelectorCoordTypeR::sctRMin;
        const double v = p->Value;
        switch (p->SelectorTypeA) {
        case TekVoxelSelectorCoordTypeA::sctAX:
            if (isMin && v > AExtent.MinX())
                AExtent.SetMinX(v);
            if (!isMin && v < AExtent.MaxX())
                AExtent.SetMaxX(v);
            break;
        case TekVoxelSelectorCoordTypeA::sctAY:
            if (isMin && v > AExtent.MinY())
                AExtent.SetMinY(v);
            if (!isMin && v < AExtent.MaxY())
                AExtent.SetMaxY(v);
            break;
        // Counts() has already removed records without an axis, so what arrives here is an
        // elevation limit.
        default:
            if (isMin && v > AExtent.MinZ())
                AExtent.SetMinZ(v);
            if (!isMin && v < AExtent.MaxZ())
                AExtent.SetMaxZ(v);
            break;
        }
    }
    // Contradicting limits would leave a reversed range, so the maximum is pulled up to the
    // minimum. A minimum of 500 with a maximum of 400 ends as 500 to 500, a range of no width.
    if (AExtent.MinX() > AExtent.MaxX())
        AExtent.SetMaxX(AExtent.MinX());
    if (AExtent.MinY() > AExtent.MaxY())
        AExtent.SetMaxY(AExtent.MinY());
    if (AExtent.MinZ() > AExtent.MaxZ())
        AExtent.SetMaxZ(AExtent.MinZ());
}

void TekVoxelSelectorCoords::PointInside(double AEasting, double ANorthing, double AElevation, bool &AInside)
{
    // The result is set here and not taken from the caller; the loop then stops at the first
    // record that rejects the point.
    AInside = true;
    TekVoxelSelectorParams *ps = Params();
    for (int i = 0; i < ps->Count() && AInside; ++i) {
        const auto *p = ps->Item<TekVoxelSelectorParamCoord>(i);
        if (!Counts(p))
            continue;
        const double c = p->SelectorTypeA == TekVoxelSelectorCoordTypeA::sctAX   ? AEasting
                         : p->SelectorTypeA == TekVoxelSelectorCoordTypeA::sctAY ? ANorthing
                                                                                 : AElevation;
        // Both comparisons are strict, so a point exactly on the limit is outside: with a minimum
        // of 100, elevation 100 is rejected and 100.5 accepted.
        AInside = p->SelectorTypeR == TekVoxelSelectorCoordTypeR::sctRMin ? c > p->Value : c < p->Value;
    }
}

// Tells whether a limit plane runs through the box. AIntersects is only ever raised here, so the
// caller must pass it in as false; a true value ends the loop before the first record.
void TekVoxelSelectorCoords::ExtentIntersects(const TqmExtent &AExtent, bool &AIntersects)
{
    TekVoxelSelectorParams *ps = Params();
    for (int i = 0; i < ps->Count() && !AIntersects; ++i) {
        const auto *p = ps->Item<TekVoxelSelectorParamCoord>(i);
        if (!p || !p->Active || p->SelectorTypeA == TekVoxelSelectorCoordTypeA::sctANone)
            continue;
        double lo = 0, hi = 0;
        AxisRange(AExtent, p->SelectorTypeA, lo, hi);
        // The ends are included, so a box that merely touches the limit counts as cut. A limit of
        // 100 cuts a box from 100 to 120 but not one from 101 to 120.
        AIntersects = lo <= p->Value && p->Value <= hi;
    }
}

// Expects AOverlapAll to come in as true and lowers it when a record excludes the box. When a
// limit cuts the box, only AIntersects is set and AOverlapAll is left as it was.
void TekVoxelSelectorCoords::ExtentOverlapAll(const TqmExtent &AExtent, bool &AOverlapAll, bool &AIntersects)
{
    // A separate flag is needed because AIntersects may already be true from another selector,
    // which would end the search at once and be taken for a cut by this one.
    bool straddles = false;
    ExtentIntersects(AExtent, straddles);
    if (straddles) {
        AIntersects = true;
        return;
    }
    TekVoxelSelectorParams *ps = Params();
    for (int i = 0; i < ps->Count() && AOverlapAll; ++i) {
        const auto *p = ps->Item<TekVoxelSelectorParamCoord>(i);
        if (!p || !p->Active || p->SelectorTypeA == TekVoxelSelectorCoordTypeA::sctANone)
            continue;
        double lo = 0, hi = 0;
        AxisRange(AExtent, p->SelectorTypeA, lo, hi);
        // No limit lies within the box here, so one end of the range decides for all of it. With a
        // minimum of 100, a box from 120 to 140 is selected as 120 > 100, and one from 60 to 80 is
        // not.
        if (p->SelectorTypeR == TekVoxelSelectorCoordTypeR::sctRMin)
            AOverlapAll = lo > p->Value;
        else if (p->SelectorTypeR == TekVoxelSelectorCoordTypeR::sctRMax)
            AOverlapAll = p->Value > hi;
    }
}

// ---------------------------------------------------------------- fence regions

TekVoxelSelectorRegions::TekVoxelSelectorRegions(TekKvVoxelEditParams &AEditParams)
    : TekVoxelSelector(&AEditParams.SelectorParamsRegions())
{
}

void TekVoxelSelectorRegions::LimitExtent(TqmExtent &AExtent)
{
    TekVoxelSelectorParams *ps = Params();
    for (int i = 0; i < ps->Count(); ++i) {
        const auto *p = ps->Item<TekVoxelSelectorParamRegion>(i);
        const TqmCoords *region = CountedRegion(p);
        // Only inside records can shrink the extent; the area outside a polygon has no bounding
        // box of its own. An empty polygon is skipped before its extent is asked for.
        if (!region || p->SelectorTypeH != TekVoxelSelectorRegionTypeH::srtHInside || region->IsEmpty())
            continue;
        TqmExtent e;
        region->GetExtent(&e);
        // Several inside regions leave the common part of their bounding boxes, and elevations are
        // not touched. The box is only a first limit; PointInside still tests the polygon itself.
        AExtent.SetMinX(std::max(AExtent.MinX(), e.MinX()));
        AExtent.SetMinY(std::max(AExtent.MinY(), e.MinY()));
        AExtent.SetMaxX(std::min(AExtent.MaxX(), e.MaxX()));
        AExtent.SetMaxY(std::min(AExtent.MaxY(), e.MaxY()));
    }
}

void TekVoxelSelectorRegions::PointInside(double AEasting, double ANorthing, double, bool &AInside)
{
    AInside = true;
    TekVoxelSelectorParams *ps = Params();
    for (int i = 0; i < ps->Count() && AInside; ++i) {
        const auto *p = ps->Item<TekVoxelSelectorParamRegion>(i);
        const TqmCoords *region = CountedRegion(p);
        // A record without a type neither selects nor rejects, so it is skipped before the polygon
        // test.
        if (!region || p->SelectorTypeH == TekVoxelSelectorRegionTypeH::srtHNone)
            continue;
        const bool w = PointInPolygon(AEasting, ANorthing, *region);
        AInside = p->SelectorTypeH == TekVoxelSelectorRegionTypeH::srtHInside ? w : !w;
    }
}

// Looks for a polygon outline that meets the box in plan, first by vertices and then by edges. A
// polygon that encloses the box, or lies apart from it, gives no hit; ExtentOverlapAll tells these
// two apart. AIntersects must come in as false.
void TekVoxelSelectorRegions::ExtentIntersects(const TqmExtent &AExtent, bool &AIntersects)
{
    TekVoxelSelectorParams *ps = Params();
    for (int i = 0; i < ps->Count() && !AIntersects; ++i) {
        const TqmCoords *region = CountedRegion(ps->Item<TekVoxelSelectorParamRegion>(i));
        // Fewer than three points enclose no area, so there is no outline to test.
        if (!region || region->Count() < 3)
            continue;
        const int n = region->Count();
        for (int k = 0; k < n && !AIntersects; ++k) {
            const TqmCoord *c = region->GetItem(k);
            AIntersects = AExtent.PointWithin(c->Easting(), c->Northing());
        }
        // An edge can cross the box with both its ends outside, which the vertex test misses.
        for (int k = 0; k < n && !AIntersects; ++k) {
            const TqmCoord *a = region->GetItem(k);
            // The modulo closes the outline: with four points, the edge of k = 3 runs from point 3
            // back to point 0.
            const TqmCoord *b = region->GetItem((k + 1) % n);
            TqmLineXY line;
            line.Point1 = TCoordDblXY{a->Easting(), a->Northing()};
            line.Point2 = TCoordDblXY{b->Easting(), b->Northing()};
            AIntersects = AExtent.Intersects(line);
        }
    }
}

void TekVoxelSelectorRegions::ExtentOverlapAll(const TqmExtent &AExtent, bool &AOverlapAll, bool &AIntersects)
{
    // Kept apart from AIntersects so that a cut reported by an earlier selector is not taken for
    // one of these regions.
    bool straddles = false;
    ExtentIntersects(AExtent, straddles);
    if (straddles) {
        AIntersects = true;
        return;
    }
    // The box lies wholly inside or wholly outside each polygon: its middle
    // tells which. Outside records select the outside; records without a type
    // do not restrict.
    TekVoxelSelectorParams *ps = Params();
    for (int i = 0; i < ps->Count() && AOverlapAll; ++i) {
        const auto *p = ps->Item<TekVoxelSelectorParamRegion>(i);
        const TqmCoords *region = CountedRegion(p);
        if (!region || region->Count() <= 2 || p->SelectorTypeH == TekVoxelSelectorRegionTypeH::srtHNone)
            continue;
        const bool inside = PointInPolygon(AExtent.MidX(), AExtent.MidY(), *region);
        AOverlapAll = p->SelectorTypeH == TekVoxelSelectorRegionTypeH::srtHInside ? inside : !inside;
    }
}

// ---------------------------------------------------------------- surfaces

TekVoxelSelectorSurfaces::TekVoxelSelectorSurfaces(TekKvVoxelEditParams &AEditParams)
    : TekVoxelSelector(&AEditParams.SelectorParamsSurfaces())
{
}

// Narrows the extent by each surface in list order. The sides of the grid limit easting and
// northing only for inside records, outside records narrow nothing, and elevation follows the
// lowest or highest surface value.
void TekVoxelSelectorSurfaces::LimitExtent(TqmExtent &AExtent)
{
    TekVoxelSelectorParams *ps = Params();
    for (int i = 0; i < ps->Count(); ++i) {
        auto *p = ps->Item<TekVoxelSelectorParamSurface>(i);
        TGrid *g = CountedSurface(p);
        if (!g)
            continue;
        const bool vMin = p->SelectorTypeV == TekVoxelSelectorSurfaceTypeV::sstVMin;
        const bool vMax = p->SelectorTypeV == TekVoxelSelectorSurfaceTypeV::sstVMax;
        if (p->SelectorTypeH == TekVoxelSelectorSurfaceTypeH::sstHNone) {
            double lo = 0, hi = 0;
            // The value range of the whole grid is applied first. The range within the extent as
            // narrowed so far may then tighten the limit further, and is used only when the grid
            // reports one.
            if (vMin && g->MinValue() > AExtent.MinZ()) {
                AExtent.SetMinZ(g->MinValue());
                if (g->GetMinMaxValueExtent(AExtent, lo, hi) && lo > AExtent.MinZ())
                    AExtent.SetMinZ(lo);
            } else if (vMax && g->MaxValue() < AExtent.MaxZ()) {
                AExtent.SetMaxZ(g->MaxValue());
                if (g->GetMinMaxValueExtent(AExtent, lo, hi) && hi < AExtent.MaxZ())
                    AExtent.SetMaxZ(hi);
            }
        } else if (p->SelectorTypeH == TekVoxelSelectorSurfaceTypeH::sstHInside) {
            // An inside record can hold only where the surface has values, so the extent is cut to
            // the part of the grid that is not blank.
            AExtent.SetMinX(std::max(AExtent.MinX(), g->MinXNonBlank()));
            AExtent.SetMaxX(std::min(AExtent.MaxX(), g->MaxXNonBlank()));
            AExtent.SetMinY(std::max(AExtent.MinY(), g->MinYNonBlank()));
            AExtent.SetMaxY(std::min(AExtent.MaxY(), g->MaxYNonBlank()));
            if (vMin && g->MinValue() > AExtent.MinZ())
                AExtent.SetMinZ(g->MinValue());
            if (vMax && g->MaxValue() < AExtent.MaxZ())
                AExtent.SetMaxZ(g->MaxValue());
        }
        // Runs after each surface, so a later one never starts from a reversed elevation range. If
        // a lower surface raises the minimum to 50 while the maximum is 40, the range becomes 50
        // to 50.
        if (AExtent.MinZ() > AExtent.MaxZ())
            AExtent.SetMaxZ(AExtent.MinZ());
    }
}

void TekVoxelSelectorSurfaces::PointInside(double AEasting, double ANorthing, double AElevation, bool &AInside)
{
    AInside = true;
    TekVoxelSelectorParams *ps = Params();
    for (int i = 0; i < ps->Count() && AInside; ++i) {
        auto *p = ps->Item<TekVoxelSelectorParamSurface>(i);
        TGrid *g = CountedSurface(p);
        if (!g)
            continue;
        double z = 0;
        const bool found = SurfaceElevationAt(*g, AEasting, ANorthing, z);
        // The vertical check is shared by records without a horizontal type and by inside records.
        // Without a surface elevation it rejects nothing, and a point exactly on the surface
        // passes in both directions, unlike a point on a coordinate limit.
        const auto vertical = [&] {
            if (!found)
                return;
            if (p->SelectorTypeV == TekVoxelSelectorSurfaceTypeV::sstVMin && AElevation < z)
                AInside = false;
            else if (p->SelectorTypeV == TekVoxelSelectorSurfaceTypeV::sstVMax && AElevation > z)
                AInside = false;
        };
        switch (p->SelectorTypeH) {
        case TekVoxelSelectorSurfaceTypeH::sstHNone: vertical(); break;
        // Inside requires a surface value at the point before the vertical type is looked at, so a
        // point beside the grid or over a blank node is rejected.
        case TekVoxelSelectorSurfaceTypeH::sstHInside:
            if (!found)
                AInside = false;
            else
                vertical();
            break;
        // Outside is the opposite: the point passes only where the surface has no value, and the
        // vertical type plays no part.
        case TekVoxelSelectorSurfaceTypeH::sstHOutside: AInside = !found; break;
        }
    }
}

// Samples each surface at 5 by 5 points over the box and reports a cut when a value falls between
// bottom and top, or when samples lie on both sides. AIntersects must come in as false.
void TekVoxelSelectorSurfaces::ExtentIntersects(const TqmExtent &AExtent, bool &AIntersects)
{
    TekVoxelSelectorParams *ps = Params();
    for (int r = 0; r < ps->Count() && !AIntersects; ++r) {
        TGrid *g = CountedSurface(ps->Item<TekVoxelSelectorParamSurface>(r));
        if (!g)
            continue;
        // Tells where the surface lies as seen from the box, and starts anew for each record. The
        // first sample that is not blank fixes it; the later ones are compared with it.
        enum { sideNone, sideAbove, sideBelow } side = sideNone;
        for (int i = 0; i <= 4 && !AIntersects; ++i)
            for (int j = 0; j <= 4 && !AIntersects; ++j) {
                // Dividing by 4 puts samples on both edges: a box 100 wide is probed at 0, 25, 50,
                // 75 and 100.
                const double v = g->GetValueAt(AExtent.MinX() + i * AExtent.Width() / 4,
                                               AExtent.MinY() + j * AExtent.Height() / 4, true);
                if (IsBlank(*g, v))
                    continue;
                if (side == sideNone) {
                    if (v >= AExtent.MaxZ())
                        side = sideAbove;
                    else if (v <= AExtent.MinZ())
                        side = sideBelow;
                    else
                        AIntersects = true;
                } else {
                    // With a box from 10 to 20 and a first sample of 25, the surface is above; a
                    // later sample of 18 is below the top and reports the cut. So does a jump to
                    // 5, which never falls within the box itself.
                    AIntersects =
                        (side == sideAbove && v < AExtent.MaxZ()) || (side == sideBelow && v > AExtent.MinZ());
                }
            }
    }
}

void TekVoxelSelectorSurfaces::ExtentOverlapAll(const TqmExtent &AExtent, bool &AOverlapAll, bool &AIntersects)
{
    bool straddles = false;
    ExtentIntersects(AExtent, straddles);
    if (straddles) {
        AIntersects = true;
        return;
    }
    TekVoxelSelectorParams *ps = Params();
    for (int i = 0; i < ps->Count() && AOverlapAll; ++i) {
        auto *p = ps->Item<TekVoxelSelectorParamSurface>(i);
        TGrid *g = CountedSurface(p);
        if (!g || p->SelectorTypeH == TekVoxelSelectorSurfaceTypeH::sstHOutside)
            continue;
        // No cut was found, so the samples that are not blank all lie on one side of the box, and
        // this corner, itself one of them, can speak for the rest.
        const double v = g->GetValueAt(AExtent.MinX(), AExtent.MinY(), true);
        if (IsBlank(*g, v))
            continue;
        // For a box from 10 to 20 and a surface at 25, a minimum record excludes the box as 25 >
        // 10, while a maximum record keeps it as 10 is not above 25.
        if (p->SelectorTypeV == TekVoxelSelectorSurfaceTypeV::sstVMin && v > AExtent.MinZ())
            AOverlapAll = false;
        else if (p->SelectorTypeV == TekVoxelSelectorSurfaceTypeV::sstVMax && AExtent.MinZ() > v)
            AOverlapAll = false;
    }
}

// ---------------------------------------------------------------- the list

int TekVoxelSelectors::Add(TekVoxelSelector *ASelector)
{
    // A null selector is accepted and takes up an index; the loops below skip it.
    FItems.push_back(ASelector);
    return Count() - 1;
}

int TekVoxelSelectors::ActiveCount() const
{
    int n = 0;
    for (TekVoxelSelector *s : FItems)
        if (s && s->Active())
            ++n;
    return n;
}

// Builds the extent to be searched from the scene and the active selectors. Returns true only when
// it is bounded on all six sides and populated; AExtent is overwritten in either case.
bool TekVoxelSelectors::LimitExtent(TqmExtent &AExtent) const
{
    TqmExtent scene = FSceneExtent;
    // An extent set on the list takes precedence over that of the project. With neither available,
    // FSceneExtent is used as it stands.
    if (!FHasSceneExtent)
        if (const TekKalvoraSettings *s = ProjectSettings())
            scene = s->SceneExtent();
    // The scene supplies only the plan limits. Elevation starts practically unbounded, so
    // selectors have to supply both its bottom and its top.
    AExtent = TqmExtent(scene.MinX(), scene.MaxX(), scene.MinY(), scene.MaxY(), -1e100, 1e100);
    for (TekVoxelSelector *s : FItems)
        if (s && s->Active())
            s->LimitExtent(AExtent);
    // The thresholds lie well within the starting values of 1e100, so a side that was never
    // limited is recognised without an exact comparison. With only a minimum elevation of 0, the
    // top is still 1e100 and the result is false.
    return AExtent.MinX() > -1e99 && AExtent.MaxX() < 1e99 && AExtent.MinY() > -1e99 && AExtent.MaxY() < 1e99
           && AExtent.MinZ() > -1e99 && AExtent.MaxZ() < 1e99 && AExtent.Populated3D();
}

void TekVoxelSelectors::PointInside(double AEasting, double ANorthing, double AElevation, bool &AInside) const
{
    // With no active selector every point is inside, whereas ExtentOverlapAll claims no box in
    // that case.
    AInside = true;
    for (TekVoxelSelector *s : FItems) {
        if (!AInside)
            break;
        if (s && s->Active())
            s->PointInside(AEasting, ANorthing, AElevation, AInside);
    }
}

void TekVoxelSelectors::ExtentIntersects(const TqmExtent &AExtent, bool &AIntersects) const
{
    // The selectors only raise this flag or rely on its start value, so it has to be cleared
    // before the first one is asked.
    AIntersects = false;
    for (TekVoxelSelector *s : FItems) {
        if (AIntersects)
            break;
        if (s && s->Active())
            s->ExtentIntersects(AExtent, AIntersects);
    }
}

// Classifies a box for all active selectors together. A selector cut by the box returns early with
// its overlap flag still true, so AOverlapAll can be true along with AIntersects; it means wholly
// selected only when AIntersects is false.
void TekVoxelSelectors::ExtentOverlapAll(const TqmExtent &AExtent, bool &AOverlapAll, bool &AIntersects) const
{
    AOverlapAll = false;
    AIntersects = false;
    const int active = ActiveCount();
    if (active == 0)
        return;
    int overlapping = 0;
    for (TekVoxelSelector *s : FItems) {
        if (!s || !s->Active())
            continue;
        // Must start as true for each selector, because the coordinate, region and surface
        // selectors only lower it.
        bool overlap = true;
        s->ExtentOverlapAll(AExtent, overlap, AIntersects);
        if (overlap)
            ++overlapping;
    }
    // Every active selector has to agree: with three active and two overlapping, the box as a
    // whole is not selected.
    AOverlapAll = overlapping == active;
}

void TekVoxelSelectors::UpdateVerticalScale() const
{
    // Inactive selectors are updated as well, unlike in the tests above.
    for (TekVoxelSelector *s : FItems)
        if (s)
            s->UpdateVerticalScale();
}
