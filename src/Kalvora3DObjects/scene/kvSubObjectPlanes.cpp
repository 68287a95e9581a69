/*
 * Turns dataset rows into picture items at the parts of a scene object, and gives each item a GL
 * plane only while its detail is shown. RefreshData asks the installed provider for the rows,
 * finds the part by its ID and hangs an item in that part's container. Switching detail on builds
 * the plane from the item's stored elevations and file path; switching it off deletes the plane
 * again. Settings are kept as XML and item values in the cache file, base class first in both. The
 * provider and the plane maker are shared by the whole program and must be installed before the
 * calls that use them.
 */
#include "kvSubObjectPlanes.h"

#include "dataset/kvDataSet.h"
#include "kvCacheFile.h"
#include "kvKalvoraSettings.h"
#include "kvLog.h"
#include "kvObjectEditors.h"
#include "qmXMLUtils.h"
#include "scene/kvGLPrimitives.h"

#include <QDomElement>
#include <QFileInfo>
#include <QImage>

namespace {

// Being local to the function, the static is built on the first call, so installing a provider
// works even during start-up of other static objects.
TekSubObjectTableProvider &provider()
{
    static TekSubObjectTableProvider p;
    return p;
}

TekSubItemPlaneGLMaker &planeMaker()
{
    static TekSubItemPlaneGLMaker m;
    return m;
}

// Without project settings the scale is 1, so elevations are used as they are.
double verticalScale()
{
    TekKalvoraSettings *s = ProjectSettings();
    return s ? s->VerticalScale() : 1.0;
}

// The field's value of the current row; 0 or empty when the field is
// missing or null.
double floatOf(TDataSet &AData, int AField)
{
    // The index is tested first, so a field that was not found (-1) is never passed on to the
    // dataset.
    return AField < 0 || AData.IsNull(AField) ? 0.0 : AData.AsFloat(AField);
}

QString textOf(TDataSet &AData, int AField)
{
    return AField < 0 || AData.IsNull(AField) ? QString() : AData.AsString(AField);
}

// Turns a stored number into an enum value only when it lies in 0 to ACount - 1. With ACount 3, a
// stored 2 is taken, while 3 or -1 gives ADefault. ACount must be raised when the enum grows, or
// its new values are dropped on load.
template <typename E> E enumOf(int AValue, E ADefault, int ACount)
{
    return AValue >= 0 && AValue < ACount ? E(AValue) : ADefault;
}

} // namespace

// Affects only planes built afterwards; an empty function brings back the plain TGLPlane.
void SetSubItemPlaneGLMaker(TekSubItemPlaneGLMaker AMaker)
{
    planeMaker() = std::move(AMaker);
}

void SetSubObjectTableProvider(TekSubObjectTableProvider AProvider)
{
    provider() = std::move(AProvider);
}

// Returns a reference to the one shared provider, so a later SetSubObjectTableProvider shows
// through a reference already held.
const TekSubObjectTableProvider &SubObjectTableProvider()
{
    return provider();
}

// ---------------------------------------------------------------- sub-objects

TekSubObjectPlane::TekSubObjectPlane(IekSubObjectsHost *ASubObjectsHost) : TekSubObject(ASubObjectsHost) {}

// The enums are written as their ordinal numbers, so reordering their values would change the
// meaning of saved projects.
void TekSubObjectPlane::SaveXML(QDomDocument &AXMLDocument, QDomElement ASubObjectNode)
{
    TekSubObject::SaveXML(AXMLDocument, ASubObjectNode);
    XMLWriteString(ASubObjectNode, QStringLiteral("FieldZMin"), FieldZMin);
    XMLWriteString(ASubObjectNode, QStringLiteral("FieldZMax"), FieldZMax);
    XMLWriteString(ASubObjectNode, QStringLiteral("FieldDX"), FieldDX);
    XMLWriteString(ASubObjectNode, QStringLiteral("FieldDY"), FieldDY);
    XMLWriteInteger(ASubObjectNode, QStringLiteral("Orientation"), int(Orientation));
    XMLWriteInteger(ASubObjectNode, QStringLiteral("ProfilePositionH"), int(ProfilePositionH));
    XMLWriteInteger(ASubObjectNode, QStringLiteral("ProfilePositionV"), int(ProfilePositionV));
}

void TekSubObjectPlane::LoadXML(const QDomDocument &AXMLDocument, const QDomElement &ASubObjectNode,
                                QChar AXMLDecimalSep)
{
    TekSubObject::LoadXML(AXMLDocument, ASubObjectNode, AXMLDecimalSep);
    FieldZMin = XMLReadString(ASubObjectNode, QStringLiteral("FieldZMin"), FieldZMin);
    FieldZMax = XMLReadString(ASubObjectNode, QStringLiteral("FieldZMax"), FieldZMax);
    FieldDX = XMLReadString(ASubObjectNode, QStringLiteral("FieldDX"), FieldDX);
    FieldDY = XMLReadString(ASubObjectNode, QStringLiteral("FieldDY"), FieldDY);
    // The current value serves twice: as the default for a missing element and as the fallback for
    // a number out of range.
    Orientation =
        enumOf(XMLReadInteger(ASubObjectNode, QStringLiteral("Orientation"), int(Orientation)), Orientation, 3);
    ProfilePositionH = enumOf(XMLReadInteger(ASubObjectNode, QStringLiteral("ProfilePositionH"), int(ProfilePositionH)),
                              ProfilePositionH, 4);
    ProfilePositionV = enumOf(XMLReadInteger(ASubObjectNode, QStringLiteral("ProfilePositionV"), int(ProfilePositionV)),
                              ProfilePositionV, 4);
    // The offset is not part of the XML, so loading puts it back to 0 instead of leaving a value
    // from earlier use.
    GeometryOffsetH = 0;
}

TekSubObjectPlaneDoc::TekSubObjectPlaneDoc(IekSubObjectsHost *ASubObjectsHost) : TekSubObjectPlane(ASubObjectsHost)
{
    SetDisplayName(QStringLiteral("Document With Position"));
}

void TekSubObjectPlaneDoc::SaveXML(QDomDocument &AXMLDocument, QDomElement ASubObjectNode)
{
    TekSubObjectPlane::SaveXML(AXMLDocument, ASubObjectNode);
    XMLWriteString(ASubObjectNode, QStringLiteral("FieldURL"), FieldURL);
}

void TekSubObjectPlaneDoc::LoadXML(const QDomDocument &AXMLDocument, const QDomElement &ASubObjectNode,
                                   QChar AXMLDecimalSep)
{
    TekSubObjectPlane::LoadXML(AXMLDocument, ASubObjectNode, AXMLDecimalSep);
    FieldURL = XMLReadString(ASubObjectNode, QStringLiteral("FieldURL"), FieldURL);
}

// Adds an item for each row that can be placed. The steps go from cheap to costly: without a host,
// a provider, an enabled host, a table or any parts it stops before reading a row.
void TekSubObjectPlaneDoc::RefreshData()
{
    TekSubObjectPlane::RefreshData();
    IekSubObjectsHost *host = SubObjectsHost();
    const TekSubObjectTableProvider &p = provider();
    if (!host || !p.GetTable || !host->SubO_Enabled())
        return;
    TekSubObjectTable table;
    if (!p.GetTable(GetDatasetName(), table) || !table.Data)
        return;
    TekSubItemsHosts hosts;
    host->SubO_GetItemHosts(&hosts);
    if (hosts.Count() == 0)
        return;
    TDataSet &data = *table.Data;
    // An empty field name counts as not found. A missing ID field ends the refresh, while any
    // other missing field only leaves 0 or an empty text in the items.
    auto field = [&data](const QString &AName) { return AName.isEmpty() ? -1 : data.FindFieldIndex(AName); };
    const int fID = field(table.FieldNameID), fX = field(table.FieldNameX), fY = field(table.FieldNameY),
              fZ = field(table.FieldNameZ), fURL = field(FieldURL), fZMin = field(FieldZMin), fZMax = field(FieldZMax),
              fDX = field(FieldDX), fDY = field(FieldDY);
    if (fID < 0)
        return;
    for (data.First(); !data.Eof(); data.Next()) {
        if (data.IsNull(fID))
            continue;
        // The lookup ignores case. Rows whose ID matches no part, or a part that cannot hold
        // sub-items, are passed over without a message.
        TComponent *part = hosts.GetItemHost(data.AsString(fID));
        auto *itemHost = dynamic_cast<IekSubItemsHost *>(part);
        if (!itemHost)
            continue;
        // Comes before the container is fetched, and runs again for every further row that names
        // the same part.
        itemHost->SubI_InitItems();
        TekSubItems *container = itemHost->SubI_SubItems();
        if (!container)
            continue;
        auto *item = new TekSubItemPlaneDoc(container, itemHost);
        // Binds the item and copies this sub-object's ID into it; the ID is what the cache file
        // stores and what later rebinding goes by.
        item->SetSubObject(this);
        item->SetEasting(floatOf(data, fX));
        item->SetNorthing(floatOf(data, fY));
        item->SetElevation(floatOf(data, fZ));
        item->ZMin = float(floatOf(data, fZMin));
        item->ZMax = float(floatOf(data, fZMax));
        item->DX = float(floatOf(data, fDX));
        item->DY = float(floatOf(data, fDY));
        item->URL = textOf(data, fURL);
        container->AddChild(item);
    }
}

// The registry is asked by class name, so the name here must equal the one the user interface
// registers under.
QObject *TekSubObjectPlaneDoc::CreateEditor(TNotifyEvent AOnApply)
{
    return KvObjectEditors().CreatePart<TekSubObjectPlaneDoc>(QStringLiteral("TekSubObjectPlaneDoc"), this, AOnApply);
}

// ---------------------------------------------------------------- sub-items

TekSubItemPlane::TekSubItemPlane(TComponent *AOwner, IekSubItemsHost *ASubItemsHost) : TekSubItem(AOwner, ASubItemsHost)
{
}

// The order of the fields is the file format: LoadStream must read the same values in the same
// order, and a change to one needs the same change to the other.
void TekSubItemPlane::SaveStream(TekKvCacheFile *ACacheFile)
{
    TekSubItem::SaveStream(ACacheFile);
    ACacheFile->WriteSin(ZMin);
    ACacheFile->WriteSin(ZMax);
    ACacheFile->WriteSin(DX);
    ACacheFile->WriteSin(DY);
}

void TekSubItemPlane::LoadStream(TekKvCacheFile *ACacheFile)
{
    TekSubItem::LoadStream(ACacheFile);
    ZMin = ACacheFile->ReadSin();
    ZMax = ACacheFile->ReadSin();
    DX = ACacheFile->ReadSin();
    DY = ACacheFile->ReadSin();
}

// Builds the plane at most once; a second call with the plane in place stops early. An item read
// from the cache has no sub-object until TekSubItems::AssignSubObjects has run, so it gets no
// plane before that.
void TekSubItemPlane::SetVisible_Detail_On()
{
    TekSubItem::SetVisible_Detail_On();
    TekSubObject *so = SubObject();
    if (!so || !so->Active() || !so->GeometryVisible() || FGLPlane)
        return;
    // The maker may be absent or may return null; in both cases a plain plane takes its place.
    FGLPlane = planeMaker() ? planeMaker()(this) : nullptr;
    if (!FGLPlane)
        FGLPlane = new TGLPlane(this);
    AddChild(FGLPlane);
    FGLPlane->Material().SetNoLighting(true);
    // The plane turns to the camera while it is drawn.
    SetOnVisibilityDetermination(
        [this](TGLBaseSceneObject *, const TRenderContextInfo &rci) { return FaceCamera(rci); });
}

// The draw handler is removed along with the plane. Resetting the pointer lets the next
// SetVisible_Detail_On build a new plane, and deleting a null pointer is harmless when none was
// built.
void TekSubItemPlane::SetVisible_Detail_Off()
{
    TekSubItem::SetVisible_Detail_Off();
    SetOnVisibilityDetermination({});
    delete FGLPlane;
    FGLPlane = nullptr;
}

void TekSubItemPlane::UpdateVerticalScale()
{
    TekSubItem::UpdateVerticalScale();
    if (!FGLPlane)
        return;
    const double vs = verticalScale();
    // With ZMax 50, ZMin -150 and scale 2 the height is 200 x 2 = 400.
    const double height = (double(ZMax) - double(ZMin)) * vs;
    FGLPlane->SetHeight(height);
    const double parentY = Parent() ? Parent()->AbsolutePosition().y() : 0.0;
    osg::Vec3d p = FGLPlane->Position();
    // The plane is positioned by its middle, so half the height is taken off the scaled top: 50 x
    // 2 - 400 / 2 = -100, which spans -300 to 100. The absolute height of the item's parent is
    // subtracted because the position is a relative one.
    p.y() = double(ZMax) * vs - height / 2 - parentY;
    FGLPlane->SetPosition(p);
}

bool TekSubItemPlane::FaceCamera(const TRenderContextInfo &rci)
{
    // Near the camera the item keeps its last direction and is still drawn. The limit also ensures
    // that the vector normalized below is not zero.
    if (!FGLPlane || HorizontalCameraDistance(rci) <= 100)
        return true;
    const osg::Vec3d self = AbsolutePosition();
    // Leaving y at 0 keeps the plane upright: a camera offset of (300, 80, 400) gives the
    // direction (0.6, 0, 0.8).
    osg::Vec3d d(rci.cameraPosition.x() - self.x(), 0, rci.cameraPosition.z() - self.z());
    d.normalize();
    SetDirection(d);
    SetUp(osg::Vec3d(0, 1, 0));
    return true;
}

TekSubItemPlaneDoc::TekSubItemPlaneDoc(TComponent *AOwner, IekSubItemsHost *ASubItemsHost)
    : TekSubItemPlane(AOwner, ASubItemsHost)
{
}

void TekSubItemPlaneDoc::SaveStream(TekKvCacheFile *ACacheFile)
{
    TekSubItemPlane::SaveStream(ACacheFile);
    ACacheFile->WriteStr(URL);
}

void TekSubItemPlaneDoc::LoadStream(TekKvCacheFile *ACacheFile)
{
    TekSubItemPlane::LoadStream(ACacheFile);
    URL = ACacheFile->ReadStr();
}

// The base class decides whether there is a plane at all; the picture is read only after that.
void TekSubItemPlaneDoc::SetVisible_Detail_On()
{
    TekSubItemPlane::SetVisible_Detail_On();
    if (!FGLPlane)
        return;
    // Set before the file is tried, so each early return below leaves this width.
    FGLPlane->SetWidth(1);
    if (URL.isEmpty() || !QFileInfo(URL).isFile())
        return;
    const QImage picture(URL);
    if (picture.isNull())
        return;
    FGLPlane->Material().Texture().SetDisabled(false);
    FGLPlane->Material().Texture().SetImage(picture);
    // The pixel size must be stored before UpdateVerticalScale, which skips the width while
    // DocHeight is 0.
    DocWidth = picture.width();
    DocHeight = picture.height();
    UpdateVerticalScale();
}

void TekSubItemPlaneDoc::UpdateVerticalScale()
{
    TekSubItemPlane::UpdateVerticalScale();
    auto *so = dynamic_cast<TekSubObjectPlane *>(SubObject());
    if (!FGLPlane || !so || DocHeight <= 0)
        return;
    // Scene units per pixel, taken from the height, are applied to the width. A picture of 500 x
    // 1000 pixels over 200 units of elevation at scale 2 is 500 x 0.2 x 2 = 200 wide and 400 high.
    const double width = DocWidth * ((double(ZMax) - double(ZMin)) / DocHeight) * verticalScale();
    FGLPlane->SetWidth(width);
    osg::Vec3d p = FGLPlane->Position();
    // Half the width is added because the position is the plane's middle; a width of 200 with
    // offset 0 puts the middle at 100 and the left edge at 0.
    p.x() = width / 2 + so->GeometryOffsetH;
    FGLPlane->SetPosition(p);
}

QObject *TekSubItemPlaneDoc::CreateEditor()
{
    return KvObjectEditors().CreatePart<TekSubItemPlaneDoc>(QStringLiteral("TekSubItemPlaneDoc"), this);
}

// Must run before a project or cache file holding these classes is loaded. The factories already
// know both names but throw EClassNotRegistered until a maker is set here.
void RegisterSubObjectPlaneClasses()
{
    TekSubObjectFactory::RegisterClass(QStringLiteral("TekSubObjectPlaneDoc"),
                                       [](IekSubObjectsHost *h) { return new TekSubObjectPlaneDoc(h); });
    TekSubItemFactory::RegisterClass(QStringLiteral("TekSubItemPlaneDoc"),
                                     [](TComponent *o, IekSubItemsHost *h) { return new TekSubItemPlaneDoc(o, h); });
}
