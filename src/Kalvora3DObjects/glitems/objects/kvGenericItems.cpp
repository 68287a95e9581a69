/*
 * Turns the rows of a tabular dataset into items of the 3D scene and keeps them placed, cached and
 * culled. On a refresh the container has its factory read the dataset row by row; a position
 * engine gives an item its coordinates and leaves a position item on it, which can be run again
 * later when a surface, a well or the vertical scale changes. Settings and the engine go into the
 * project's XML, the items into a cache file whose records must be read in the order they were
 * written. While drawing, the container's visibility hook picks the items near the camera from a
 * grid of cells, and the item's own hook then tests the exact distance. The grid and the list of
 * shown items hold plain pointers, so they are emptied before items are deleted and marked invalid
 * when items may have moved.
 */
#include "kvGenericItems.h"

#include "dataset/kvDataSet.h"
#include "kvCacheFile.h"
#include "kvCacheManager.h"
#include "kvCylinderStacks.h"
#include "kvDatasetManager.h"
#include "kvDatasetTabular.h"
#include "kvDecorationObjects.h"
#include "kvErrors.h"
#include "kvFitSurfaceLinks.h"
#include "kvFormatSettings.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvLog.h"
#include "kvObjectEditors.h"
#include "kvSqlConnection.h"
#include "kvUserQuestion.h"
#include "kvWaitCursor.h"
#include "kvWells.h"
#include "qmXMLUtils.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLocale>
#include <QUrl>

#include <osg/MatrixTransform>

#include <cmath>

namespace {

// The field's value as a number; raises for a missing field or a value that
// is not one (an empty value included).
double GenericFieldNumber(TDataSet *DS, const QString &AFieldName)
{
    // The field is looked up by name on each call, so a dataset whose columns come in another
    // order still works.
    const int f = DS->FindFieldIndex(AFieldName);
    if (f < 0)
        throw kv::EKvError(QStringLiteral("Field '%1' not found").arg(AFieldName));
    bool ok = false;
    const QVariant v = DS->Value(f);
    double d = v.toDouble(&ok);
    // Second try for values the variant can't convert itself: their trimmed text, read with a
    // decimal point whatever the user's locale is.
    if (!ok)
        d = QLocale::c().toDouble(v.toString().trimmed(), &ok);
    // Null is tested apart from ok, because a null value may convert to 0 and report success. The
    // isfinite test is needed since texts such as "inf" and "nan" do convert to a double.
    if (DS->IsNull(f) || !ok || !std::isfinite(d))
        throw kv::EKvError(QStringLiteral("'%1' is not a valid floating point value").arg(v.toString()));
    return d;
}

// The field's value as text. A null gives an empty string, while a missing field raises: callers
// can take an empty result as "no value in this row" but never as "no such column".
QString GenericFieldText(TDataSet *DS, const QString &AFieldName)
{
    const int f = DS->FindFieldIndex(AFieldName);
    if (f < 0)
        throw kv::EKvError(QStringLiteral("Field '%1' not found").arg(AFieldName));
    return DS->IsNull(f) ? QString() : DS->AsString(f);
}

// ------------------------------------------------------ position items

class TekKvGenericDummyPositionItem : public IKvGenericPositionItem
{
public:
    bool Execute() override { return true; }
    // One empty string, the same record TekKvGenericItemTemplate::SaveStream writes for an item
    // without any position item, so the two are interchangeable in the cache.
    void SaveStream(TekKvCacheFile *ACacheFile) override { ACacheFile->WriteStr(QString()); }
    void LoadStream(TekKvCacheFile *ACacheFile) override { ACacheFile->ReadStr(); }
    QString FitToObjectName() const override { return {}; }
};

// Sets the item's elevation from a named surface at the item's own easting and northing. It keeps
// the name, not a pointer, and looks the surface up on each run, so a surface that is loaded later
// or replaced is found. FItem is a plain pointer back to the item that holds this object.
class TekKvGenericSurfacePositionItem : public IKvGenericPositionItem
{
public:
    TekKvGenericSurfacePositionItem(const QString &ASurface, TekKvGenericItemTemplate *AItem)
        : FName(ASurface), FItem(AItem)
    {
    }
    // Depth counts only when UseDepth is set; otherwise the item stands on the surface itself.
    bool UseDepth = false;
    double Depth = 0;
    bool Execute() override
    {
        IekKvElevationSurface *s = GenericFindSurface(FName);
        double z = 0;
        // No surface of that name, or no elevation at this point: the item keeps the elevation it
        // has and the caller learns that it has no place.
        if (!s || !s->ElevationAt(FItem->Easting(), FItem->Northing(), z))
            return false;
        // Depth is measured downwards: with the surface at 42 and a Depth of 5 the item stands at
        // 37.
        FItem->SetElevation(UseDepth ? z - Depth : z);
        return true;
    }
    void SaveStream(TekKvCacheFile *ACacheFile) override
    {
        // Name, flag, depth: LoadStream must read the same three in this order. The depth has to
        // be stored because the dataset row it came from is not at hand when the cache is read.
        ACacheFile->WriteStr(FName);
        ACacheFile->WriteBoo(UseDepth);
        ACacheFile->WriteDbl(Depth);
    }
    void LoadStream(TekKvCacheFile *ACacheFile) override
    {
        // The name from the cache replaces the one given to the constructor.
        FName = ACacheFile->ReadStr();
        UseDepth = ACacheFile->ReadBoo();
        Depth = ACacheFile->ReadDbl();
    }
    QString FitToObjectName() const override { return FName; }

private:
    QString FName;
    TekKvGenericItemTemplate *FItem;
};

// Sets the item at a well and, when LayerNo is filled, at a layer of that well. The well is found
// again on each run by the name of its wells object and its borehole number, so the item follows a
// well that moved. The engine is shared because Execute reads its LayerPosition; that value is not
// part of the cache record.
class TekKvGenericWellLayerPositionItem : public IKvGenericPositionItem
{
public:
    TekKvGenericWellLayerPositionItem(const QString &AWells, TekKvGenericItemTemplate *AItem,
                                      std::shared_ptr<const TekKvGenericWellLayerPositionEngine> AEngine)
        : FName(AWells), FItem(AItem), FEngine(std::move(AEngine))
    {
    }
    QString BoreholeNo, LayerNo;
    bool Execute() override
    {
        TekKvWell *well = GenericFindWell(GenericFindWells(FName), BoreholeNo);
        if (!well)
            return false;
        // The plan position is taken from the well before the layer is looked at, so it is set
        // even when the layer turns out to be missing and false is returned.
        FItem->SetEasting(well->Easting());
        FItem->SetNorthing(well->Northing());
        bool ok = false;
        const int n = LayerNo.trimmed().toInt(&ok);
        if (LayerNo.trimmed().isEmpty())
            return true; // placed at the well, elevation from the row
        // Layer numbers start at 1 and must be whole: "3" passes, while "0", "-1", "2.5" and
        // "clay" give no place.
        if (!ok || n <= 0)
            return false;
        double z = 0;
        // Without an engine the centre of the layer is used.
        if (!GenericLayerElevation(well, n, FEngine ? FEngine->LayerPosition : TLayerPosition::lpCenter, z))
            return false;
        FItem->SetElevation(z);
        return true;
    }
    void SaveStream(TekKvCacheFile *ACacheFile) override
    {
        // Name, borehole number, layer number, to be read back in the same order.
        ACacheFile->WriteStr(FName);
        ACacheFile->WriteStr(BoreholeNo);
        ACacheFile->WriteStr(LayerNo);
    }
    void LoadStream(TekKvCacheFile *ACacheFile) override
    {
        FName = ACacheFile->ReadStr();
        BoreholeNo = ACacheFile->ReadStr();
        LayerNo = ACacheFile->ReadStr();
    }
    QString FitToObjectName() const override { return FName; }

private:
    QString FName;
    TekKvGenericItemTemplate *FItem;
    std::shared_ptr<const TekKvGenericWellLayerPositionEngine> FEngine;
};

} // namespace

// Turns a stored number into a link style. Numbers below 0 or above lsPdf become lsDefault, so a
// damaged project file can't yield a value outside the enum's range.
TLinkStyle LinkStyleOf(int AValue)
{
    return AValue >= 0 && AValue <= int(TLinkStyle::lsPdf) ? TLinkStyle(AValue) : TLinkStyle::lsDefault;
}

// Compares object names without regard to case. Two empty names count as equal, an empty and a
// filled one never do; a caller for whom an empty name means "none" has to test for that first, as
// GenericFindWells does.
bool GenericNamesEqual(const QString &A, const QString &B)
{
    return A == B || (!A.isEmpty() && !B.isEmpty() && A.compare(B, Qt::CaseInsensitive) == 0);
}

// ================================================================ settings

void TekKvGenericItemSettings::SaveXML(QDomElement &ANode) const
{
    // Written with two decimals, so 12.345 does not come back exactly after saving and loading.
    // DisplayName is not written here.
    XMLWriteFloatDecimals(ANode, QStringLiteral("CenterOffset"), CenterOffset, 2);
    XMLWriteFloatDecimals(ANode, QStringLiteral("MaxDist"), MaxDist, 2);
}

void TekKvGenericItemSettings::LoadXML(const QDomElement &ANode)
{
    // The current value serves as the default, so a setting that is absent from the node stays as
    // it was. XMLDecimalSep must be set before this call; the container does so in its LoadXML.
    CenterOffset = XMLReadFloat(ANode, QStringLiteral("CenterOffset"), CenterOffset, XMLDecimalSep);
    MaxDist = XMLReadFloat(ANode, QStringLiteral("MaxDist"), MaxDist, XMLDecimalSep);
}

void TekKvGenericItemSettings::CopyFrom(const TekKvGenericItemSettings &AValue)
{
    // XMLDecimalSep is left out on purpose of the copy's scope: it describes the XML being read or
    // written, and the container sets it before each load and save.
    MaxDist = AValue.MaxDist;
    DisplayName = AValue.DisplayName;
    CenterOffset = AValue.CenterOffset;
}

void TekKvGenericItemSettings::SetDefault()
{
    // MaxDist is the visible distance in scene units; it is also the width of a cell in the
    // container's culling grid.
    CenterOffset = 0;
    MaxDist = 5000;
    DisplayName = QStringLiteral("Generic Item");
}

// Tells whether the text is a web address with a host. Other schemes, such as file or mailto, are
// refused, and so is an http address without a host. Blanks around the text are ignored and the
// case of the scheme doesn't matter.
bool TUrlLinkItem::IsOpenable(const QString &AValue)
{
    const QUrl u(AValue.trimmed(), QUrl::StrictMode);
    const QString scheme = u.scheme().toLower();
    return u.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !u.host().isEmpty();
}

// Returns the one function that opens addresses, by reference, so that it can be replaced for the
// whole program. It starts as the desktop's own opener.
std::function<bool(const QUrl &)> &TUrlLinkItem::Opener()
{
    static std::function<bool(const QUrl &)> opener = [](const QUrl &AUrl) { return QDesktopServices::openUrl(AUrl); };
    return opener;
}

bool TUrlLinkItem::Execute() const
{
    // A refused link is logged with its name and value and reported as false; nothing is raised.
    if (!IsOpenable(UrlValue)) {
        WriteLog(
            QStringLiteral("Link \"%1\": only http and https addresses are opened, not \"%2\"").arg(UrlName, UrlValue));
        return false;
    }
    // Trimmed and parsed strictly just as in IsOpenable, so the address that is opened is the one
    // that was tested.
    const QUrl u(UrlValue.trimmed(), QUrl::StrictMode);
    // The function is tested before the call, since calling an empty std::function throws.
    if (!Opener() || !Opener()(u)) {
        WriteLog(QStringLiteral("Link \"%1\": the desktop could not open \"%2\"").arg(UrlName, u.toString()));
        return false;
    }
    return true;
}

TekKvGenericContainerSettings::TekKvGenericContainerSettings()
    : DisplayName(QStringLiteral("New ") + DateTimeToStr(QDateTime::currentDateTime())),
      FEngine(std::make_shared<TekKvGenericDummyPositionEngine>())
{
}

// Stores a copy of the engine, so later changes to the caller's object don't reach these settings.
// A null engine and the engine already held are ignored, and FEngine is never left null: code that
// uses the settings relies on that.
void TekKvGenericContainerSettings::SetPositioningEngine(const TKvPositionEnginePtr &AEngine)
{
    if (!AEngine || AEngine == FEngine)
        return;
    try {
        // FEngine is assigned only after GetNewCopy has returned, so an exception from it leaves
        // the old engine in place.
        FEngine = AEngine->GetNewCopy();
    } catch (const std::exception &e) {
        // The settings keep the engine they hold.
        const QString text = QStringLiteral("EKvError error raised, with message : ") + QString::fromUtf8(e.what());
        WriteLog(QStringLiteral("Generic item settings: ") + text);
        AskUser(text, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
    if (!FEngine)
        FEngine = std::make_shared<TekKvGenericDummyPositionEngine>();
}

void TekKvGenericContainerSettings::AddUrlFieldItem(const QString &AUrlName, const QString &AFieldName,
                                                    TLinkStyle AStyle)
{
    UrlFieldItems.push_back({AUrlName, AFieldName, AStyle});
}

void TekKvGenericContainerSettings::RemoveUrlFieldItem(int AIndex)
{
    // An index out of range is ignored, so an editor may pass -1 for "nothing selected".
    if (AIndex >= 0 && AIndex < int(UrlFieldItems.size()))
        UrlFieldItems.erase(UrlFieldItems.begin() + AIndex);
}

void TekKvGenericContainerSettings::CopyFrom(const TekKvGenericContainerSettings &AValue)
{
    // Copying onto itself is a no-op. The derived settings have a CopyFrom of their own for the
    // fields they add.
    if (&AValue == this)
        return;
    DisplayName = AValue.DisplayName;
    Visible = AValue.Visible;
    DatasetName = AValue.DatasetName;
    // Goes through the setter and thus takes a copy: two settings objects don't share one engine
    // after this.
    SetPositioningEngine(AValue.PositioningEngine());
    UrlFieldItems = AValue.UrlFieldItems;
}

void TekKvGenericContainerSettings::SaveXML(QDomElement &ANode) const
{
    XMLWriteBool(ANode, QStringLiteral("Visible"), Visible);
    XMLWriteString(ANode, QStringLiteral("DisplayName"), DisplayName);
    XMLWriteString(ANode, QStringLiteral("DatasetName"), DatasetName);
    if (ANode.isNull())
        return;
    // The elements are created by the node's own document, which a null node doesn't have; hence
    // the return above.
    QDomDocument doc = ANode.ownerDocument();
    QDomElement list = doc.createElement(QStringLiteral("UrlFieldItems"));
    ANode.appendChild(list);
    for (const TUrlFieldItem &u : UrlFieldItems) {
        QDomElement e = doc.createElement(QStringLiteral("UrlFieldItem"));
        list.appendChild(e);
        XMLWriteString(e, QStringLiteral("FieldName"), u.FieldName);
        XMLWriteString(e, QStringLiteral("UrlName"), u.UrlName);
        XMLWriteInteger(e, QStringLiteral("LinkStyle"), int(u.LinkStyle));
    }
}

void TekKvGenericContainerSettings::LoadXML(const QDomElement &ANode)
{
    // An object saved without this entry is shown.
    Visible = XMLReadBool(ANode, QStringLiteral("Visible"), true);
    DisplayName = XMLReadString(ANode, QStringLiteral("DisplayName"), QString());
    DatasetName = XMLReadString(ANode, QStringLiteral("DatasetName"), QString());
    // Emptied first, so that loading twice into the same settings doesn't double the links.
    UrlFieldItems.clear();
    const QDomElement list = XMLFindChildNode(ANode, QStringLiteral("UrlFieldItems"));
    // A node without the list gives a null element, whose first child is null too, and the loop
    // doesn't run. The braces fill name, field and style in the struct's order; the order in the
    // XML is of no importance because the values are read by tag.
    for (QDomElement e = list.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        UrlFieldItems.push_back({XMLReadString(e, QStringLiteral("UrlName"), QString()),
                                 XMLReadString(e, QStringLiteral("FieldName"), QString()),
                                 LinkStyleOf(XMLReadInteger(e, QStringLiteral("LinkStyle"), 0))});
}

// =================================================================== items

TekKvGenericItemTemplate::TekKvGenericItemTemplate(TComponent *AOwner, TekKvGenericItemSettings *ASettings)
    : TekKvObjectBase(AOwner),
      FItemSettings(ASettings),
      FContainer(dynamic_cast<TekKvGenericContainerTemplate *>(AOwner))
{
    // The distance is tested on each draw against the settings the item points to, so a changed
    // MaxDist takes effect without touching the item. The hook captures this, and it belongs to
    // the same object.
    SetOnVisibilityDetermination(
        [this](TGLBaseSceneObject *, const TRenderContextInfo &rci) { return WithinDistance(rci.cameraPosition); });
}

TekKvGenericItemTemplate::~TekKvGenericItemTemplate() = default;

void TekKvGenericItemTemplate::AddUrl(const QString &AUrlName, const QString &AUrlValue, TLinkStyle AStyle)
{
    // The first link of a name wins: a second one called "Report" is dropped and the first keeps
    // its address.
    if (FUrlItems.count(AUrlName))
        return;
    FUrlItems.emplace(AUrlName, std::make_unique<TUrlLinkItem>(AUrlName, AUrlValue, AStyle));
}

void TekKvGenericItemTemplate::SaveStream(TekKvCacheFile *ACacheFile)
{
    // The base object's data come first, then the position item's. No type is written with them,
    // so the reader has to know which kind of position item to expect.
    TekKvObjectBase::SaveStream(ACacheFile);
    if (FPositionItem)
        FPositionItem->SaveStream(ACacheFile);
    else
        ACacheFile->WriteStr(QString());
}

void TekKvGenericItemTemplate::LoadStream(TekKvCacheFile *ACacheFile)
{
    TekKvObjectBase::LoadStream(ACacheFile);
    // The position item must already be set, and be of the kind that was saved, before this is
    // called. A surface item reading the single empty string of a dummy item would take bytes of
    // the next record as its own, and the items after it would be misread as well.
    if (FPositionItem)
        FPositionItem->LoadStream(ACacheFile);
    else
        ACacheFile->ReadStr();
}

void TekKvGenericItemTemplate::ObjectMouseDblClick()
{
    DecorationShowSelectedEditor();
}

void TekKvGenericItemTemplate::ObjectMouseDown()
{
    // A click selects the container in the object manager, not the single item. If the parent is
    // no TekKvObject, a null pointer is passed on.
    DecorationSelectInObjectManager(dynamic_cast<TekKvObject *>(Parent()));
}

void TekKvGenericItemTemplate::ObjectMouseShowInfo()
{
    try {
        // A registered info window is preferred; only when none could be made is the plain text
        // shown. Exceptions are logged and end here, as this runs from a mouse event.
        if (!KvObjectEditors().CreatePart<TekKvGenericItemTemplate>(GenericItemInfoKey(), this))
            AskUser(GenericItemInfoText(this), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
    } catch (...) {
        LogCaught(QStringLiteral("TekKvGenericItemTemplate"), QStringLiteral("ObjectMouseShowInfo"));
    }
}

bool TekKvGenericItemTemplate::WithinDistance(const osg::Vec3d &ACameraPosition)
{
    // Ten thousand items ask every frame: in the container's frame the test
    // is one subtraction, not a walk up the scene.
    if (FContainer && Parent() == FContainer) {
        double scale = 1;
        // The distance is measured in the container's frame and brought back to scene units by the
        // scale: 100 units apart at scale 2 are 200, which a MaxDist of 150 hides. LocalCamera
        // gives scale 0 when no single factor exists.
        const osg::Vec3d &camera = FContainer->LocalCamera(ACameraPosition, scale);
        if (scale > 0)
            return FItemSettings->MaxDist > (camera - Position()).length() * scale;
    }
    // For items with another parent or in an unevenly scaled frame: slower, but right for any
    // transformation. The comparison is strict, so a MaxDist of 0 hides the item even at distance
    // 0.
    return FItemSettings->MaxDist > (ACameraPosition - AbsolutePosition()).length();
}

// Turns a plate to the camera about the vertical axis only, so it stays upright when seen from
// above. It is meant to be called for each frame and does nothing when the direction has hardly
// changed.
void TekKvGenericItemTemplate::FacePlate(TGLBaseSceneObject *APlate, const osg::Vec3d &ACameraPosition)
{
    osg::Vec3d d;
    // Stays 0 unless the item is a direct child of its container; 0 leads to the slower path in
    // scene coordinates below.
    double scale = 0;
    if (FContainer && Parent() == FContainer) {
        const osg::Vec3d &camera = FContainer->LocalCamera(ACameraPosition, scale);
        d = camera - (Position() + APlate->Position());
    }
    if (scale <= 0) {
        const osg::Vec3d plate = APlate->AbsolutePosition();
        // The target takes the plate's own height, which keeps the turn horizontal. With the
        // camera straight above or below, target and plate coincide and there is no direction to
        // turn to.
        const osg::Vec3d target(ACameraPosition.x(), plate.y(), ACameraPosition.z());
        if ((target - plate).length2() > 1e-12)
            APlate->PointTo(target, osg::Vec3d(0, 1, 0));
        return;
    }
    // Dropping the height difference leaves the horizontal direction; a camera straight above
    // leaves nothing, and the plate keeps its last direction.
    d.y() = 0;
    if (d.length2() < 1e-12)
        return;
    d.normalize();
    // Skips turns below about 0.18 degrees: the limit 1e-5 is a squared length, its root 0.0032 is
    // the angle in radians. This spares most plates a matrix update when the camera moves a
    // little.
    if ((d - FFacing).length2() < 1e-5)
        return;
    FFacing = d;
    APlate->SetDirection(d);
}

QString GenericItemPositionText(TekKvGenericItemTemplate *AItem)
{
    // "0.0" in the program-wide format settings.
    auto f = [](double v) {
        // The number is formatted with a point and the point then replaced, so 12.34 reads "12,3"
        // where the separator is a comma.
        return QString::number(v, 'f', 1).replace(QLatin1Char('.'), ProgramFormatSettings().DecimalSeparator);
    };
    return QStringLiteral("[") + f(AItem->Easting()) + QStringLiteral(", ") + f(AItem->Northing())
           + QStringLiteral(", ") + f(AItem->Elevation()) + QStringLiteral("]");
}

QString GenericItemInfoText(TekKvGenericItemTemplate *AItem)
{
    // The lines are parted by a carriage return alone; text shown or split elsewhere has to expect
    // that.
    QString s = QStringLiteral("Item Name: ") + AItem->ItemDisplayName() + QStringLiteral("\rItem Position [x, y, z]: ")
                + GenericItemPositionText(AItem) + QStringLiteral("\r") + AItem->ToString();
    for (const auto &[name, link] : AItem->UrlItems())
        s += QStringLiteral("\r") + name + QStringLiteral(": ") + link->UrlValue;
    return s;
}

// ======================================================= position engines

void IKvGenericPositionEngine::SaveXML(QDomElement &ANode) const
{
    // The engines write into the container's own XML node, beside its other settings. The prefix
    // in each tag keeps the entries of the different engine classes from colliding.
    XMLWriteString(ANode, QStringLiteral("Base_FitToObjectName"), FFitToObjectName);
}

void IKvGenericPositionEngine::LoadXML(const QDomElement &ANode)
{
    FFitToObjectName = XMLReadString(ANode, QStringLiteral("Base_FitToObjectName"), QString());
}

bool TekKvGenericDummyPositionEngine::PositionItem(TekKvGenericItemTemplate *AItem, TDataSet *)
{
    // Places nothing: the item stays at the coordinates it has and the row is accepted.
    AppendPositionItem(AItem);
    return true;
}

void TekKvGenericDummyPositionEngine::AppendPositionItem(TekKvGenericItemTemplate *AItem)
{
    // An existing position item is kept, unlike in the XY engine, which replaces it.
    if (!AItem->PositionItem())
        AItem->SetPositionItem(std::make_shared<TekKvGenericDummyPositionItem>());
}

TKvPositionEnginePtr TekKvGenericDummyPositionEngine::GetNewCopy() const
{
    return std::make_shared<TekKvGenericDummyPositionEngine>();
}

void TekKvGenericXYPositionEngine::PlaceXY(TekKvGenericItemTemplate *AItem, TDataSet *DS) const
{
    try {
        // An empty field name means the coordinate isn't taken from the dataset and stays as it
        // is. A name the dataset doesn't have raises, and ends in the same log entry as a bad
        // value.
        if (!FieldNameX.isEmpty())
            AItem->SetEasting(GenericFieldNumber(DS, FieldNameX));
        if (!FieldNameY.isEmpty())
            AItem->SetNorthing(GenericFieldNumber(DS, FieldNameY));
    } catch (const std::exception &) {
        // A value that is not a number keeps the item where it is: the row
        // is still shown, as the absolute engines do not refuse rows.
        WriteLog(QStringLiteral("Generic item: a row without a valid X/Y position kept its previous position"));
    }
}

bool TekKvGenericXYPositionEngine::PositionItem(TekKvGenericItemTemplate *AItem, TDataSet *DS)
{
    PlaceXY(AItem, DS);
    // The coordinates are plain numbers from the row and depend on no other object, so a position
    // item that does nothing is enough: running it again leaves the item in place.
    AItem->SetPositionItem(std::make_shared<TekKvGenericDummyPositionItem>());
    return true;
}

void TekKvGenericXYPositionEngine::AppendPositionItem(TekKvGenericItemTemplate *AItem)
{
    AItem->SetPositionItem(std::make_shared<TekKvGenericDummyPositionItem>());
}

void TekKvGenericXYPositionEngine::SaveXML(QDomElement &ANode) const
{
    IKvGenericPositionEngine::SaveXML(ANode);
    XMLWriteString(ANode, QStringLiteral("XY_FieldNameX"), FieldNameX);
    XMLWriteString(ANode, QStringLiteral("XY_FieldNameY"), FieldNameY);
    XMLWriteFloat(ANode, QStringLiteral("XY_DefaultVertical"), DefaultVertical);
}

void TekKvGenericXYPositionEngine::LoadXML(const QDomElement &ANode)
{
    IKvGenericPositionEngine::LoadXML(ANode);
    FieldNameX = XMLReadString(ANode, QStringLiteral("XY_FieldNameX"), QString());
    FieldNameY = XMLReadString(ANode, QStringLiteral("XY_FieldNameY"), QString());
    DefaultVertical = XMLReadFloat(ANode, QStringLiteral("XY_DefaultVertical"), 1, QChar());
}

TKvPositionEnginePtr TekKvGenericXYPositionEngine::GetNewCopy() const
{
    return std::make_shared<TekKvGenericXYPositionEngine>(FieldNameX, FieldNameY);
}

bool TekKvGenericXYZPositionEngine::PositionItem(TekKvGenericItemTemplate *AItem, TDataSet *DS)
{
    // Easting and northing must be set first, because the terrain below is read at that point.
    TekKvGenericXYPositionEngine::PositionItem(AItem, DS);
    if (FieldNameZ.isEmpty())
        return true;
    double z = 0;
    try {
        z = GenericFieldNumber(DS, FieldNameZ);
    } catch (const std::exception &) {
        WriteLog(QStringLiteral("Generic item: a row without a valid Z kept its previous elevation"));
        return true;
    }
    // A plain Z is an elevation and needs no terrain.
    if (!ZIsDepth) {
        AItem->SetElevation(z);
        return true;
    }
    const TekKalvoraSettings *p = ProjectSettings();
    // The terrain is the one named in the project settings. It is asked only now, while the row is
    // read: the item carries no surface position item, so a later change of the terrain does not
    // move it.
    IekKvElevationSurface *terrain = p ? GenericFindSurface(p->TerrainModelName()) : nullptr;
    double t = 0;
    if (!terrain || !terrain->ElevationAt(AItem->Easting(), AItem->Northing(), t))
        return false; // a depth without terrain under the point has no place
    // With the terrain at 30 and a depth of 12.5 the item stands at 17.5.
    AItem->SetElevation(t - z);
    return true;
}

void TekKvGenericXYZPositionEngine::SaveXML(QDomElement &ANode) const
{
    TekKvGenericXYPositionEngine::SaveXML(ANode);
    XMLWriteString(ANode, QStringLiteral("XYZ_FieldNameZ"), FieldNameZ);
    XMLWriteBool(ANode, QStringLiteral("XYZ_ZIsDepth"), ZIsDepth);
}

void TekKvGenericXYZPositionEngine::LoadXML(const QDomElement &ANode)
{
    TekKvGenericXYPositionEngine::LoadXML(ANode);
    FieldNameZ = XMLReadString(ANode, QStringLiteral("XYZ_FieldNameZ"), QString());
    ZIsDepth = XMLReadBool(ANode, QStringLiteral("XYZ_ZIsDepth"), false);
}

TKvPositionEnginePtr TekKvGenericXYZPositionEngine::GetNewCopy() const
{
    return std::make_shared<TekKvGenericXYZPositionEngine>(FieldNameX, FieldNameY, FieldNameZ, ZIsDepth);
}

bool TekKvGenericSurfacePositionEngine::PositionItem(TekKvGenericItemTemplate *AItem, TDataSet *DS)
{
    TekKvGenericXYPositionEngine::PositionItem(AItem, DS);
    double depth = 0;
    bool use = false;
    // The field name alone is not enough: without UseDepth its column isn't read and the item
    // stands on the surface.
    if (UseDepth && !FieldNameZ.isEmpty()) {
        depth = GenericFieldNumber(DS, FieldNameZ);
        use = true;
    }
    // The row's depth is handed to the position item, since later runs have no row to read it
    // from. It is attached before it is run, so the item can be placed again whenever the surface
    // changes.
    auto item = std::make_shared<TekKvGenericSurfacePositionItem>(FFitToObjectName, AItem);
    item->UseDepth = use;
    item->Depth = depth;
    AItem->SetPositionItem(item);
    return item->Execute();
}

void TekKvGenericSurfacePositionEngine::AppendPositionItem(TekKvGenericItemTemplate *AItem)
{
    // A bare position item for an item restored from the cache; its depth and flag are supplied by
    // LoadStream afterwards.
    AItem->SetPositionItem(std::make_shared<TekKvGenericSurfacePositionItem>(FFitToObjectName, AItem));
}

void TekKvGenericSurfacePositionEngine::SaveXML(QDomElement &ANode) const
{
    TekKvGenericXYPositionEngine::SaveXML(ANode);
    XMLWriteString(ANode, QStringLiteral("Surface_FieldNameZ"), FieldNameZ);
    XMLWriteBool(ANode, QStringLiteral("Surface_UseDepth"), UseDepth);
}

void TekKvGenericSurfacePositionEngine::LoadXML(const QDomElement &ANode)
{
    TekKvGenericXYPositionEngine::LoadXML(ANode);
    FieldNameZ = XMLReadString(ANode, QStringLiteral("Surface_FieldNameZ"), QString());
    UseDepth = XMLReadBool(ANode, QStringLiteral("Surface_UseDepth"), false);
}

TKvPositionEnginePtr TekKvGenericSurfacePositionEngine::GetNewCopy() const
{
    return std::make_shared<TekKvGenericSurfacePositionEngine>(FFitToObjectName, FieldNameX, FieldNameY, FieldNameZ,
                                                               UseDepth);
}

bool TekKvGenericWellLayerPositionEngine::PositionItem(TekKvGenericItemTemplate *AItem, TDataSet *DS)
{
    // shared_from_this requires that the engine is owned by a shared_ptr; an engine on the stack
    // would raise here. The position item thereby keeps the engine alive, even after the settings
    // have taken another one.
    auto item = std::make_shared<TekKvGenericWellLayerPositionItem>(FFitToObjectName, AItem, shared_from_this());
    AItem->SetPositionItem(item);
    item->BoreholeNo = GenericFieldText(DS, FieldNameBoreholeNo);
    if (!FieldNameLayerNo.isEmpty()) {
        item->LayerNo = GenericFieldText(DS, FieldNameLayerNo);
        // With a layer field chosen, a row without a layer number has no place. The test is needed
        // here because Execute reads an empty LayerNo as "at the well, elevation already set".
        if (item->LayerNo.trimmed().isEmpty())
            return false;
    } else {
        double z = 0;
        if (!FieldNameZ.isEmpty()) {
            try {
                z = GenericFieldNumber(DS, FieldNameZ);
            } catch (const std::exception &) {
                WriteLog(QStringLiteral("Generic item: a row without a valid Z stands at elevation 0"));
            }
        }
        // Must come before Execute, which leaves the elevation alone when LayerNo is empty.
        // Without a Z field the item stands at elevation 0.
        AItem->SetElevation(z);
    }
    return item->Execute();
}

void TekKvGenericWellLayerPositionEngine::AppendPositionItem(TekKvGenericItemTemplate *AItem)
{
    AItem->SetPositionItem(
        std::make_shared<TekKvGenericWellLayerPositionItem>(FFitToObjectName, AItem, shared_from_this()));
}

void TekKvGenericWellLayerPositionEngine::SaveXML(QDomElement &ANode) const
{
    IKvGenericPositionEngine::SaveXML(ANode);
    XMLWriteString(ANode, QStringLiteral("WellLayer_FieldNameBoreholeNo"), FieldNameBoreholeNo);
    XMLWriteString(ANode, QStringLiteral("WellLayer_FieldNameLayerNo"), FieldNameLayerNo);
    XMLWriteString(ANode, QStringLiteral("WellLayer_FieldNameZ"), FieldNameZ);
    XMLWriteBool(ANode, QStringLiteral("WellLayer_ZIsDepth"), ZIsDepth);
    XMLWriteInteger(ANode, QStringLiteral("WellLayer_LayerPosition"), int(LayerPosition));
}

void TekKvGenericWellLayerPositionEngine::LoadXML(const QDomElement &ANode)
{
    IKvGenericPositionEngine::LoadXML(ANode);
    FieldNameBoreholeNo = XMLReadString(ANode, QStringLiteral("WellLayer_FieldNameBoreholeNo"), QString());
    FieldNameLayerNo = XMLReadString(ANode, QStringLiteral("WellLayer_FieldNameLayerNo"), QString());
    FieldNameZ = XMLReadString(ANode, QStringLiteral("WellLayer_FieldNameZ"), QString());
    ZIsDepth = XMLReadBool(ANode, QStringLiteral("WellLayer_ZIsDepth"), false);
    // The default -1 lies outside the accepted range, so a missing or unknown value keeps the
    // LayerPosition the engine already has; LoadEngineFromXML sets it to lpTop beforehand.
    const int p = XMLReadInteger(ANode, QStringLiteral("WellLayer_LayerPosition"), -1);
    if (p >= 0 && p <= 2)
        LayerPosition = TLayerPosition(p);
}

TKvPositionEnginePtr TekKvGenericWellLayerPositionEngine::GetNewCopy() const
{
    auto e =
        std::make_shared<TekKvGenericWellLayerPositionEngine>(FFitToObjectName, FieldNameBoreholeNo, FieldNameLayerNo);
    // The constructor takes only three of the values; a field added to this engine has to be
    // copied here too, or it is lost whenever settings are copied.
    e->FieldNameZ = FieldNameZ;
    e->ZIsDepth = ZIsDepth;
    e->LayerPosition = LayerPosition;
    return e;
}

IekKvElevationSurface *GenericFindSurface(const QString &AName)
{
    // A failed lookup counts as "no surface": position items run in loops over all items, and an
    // exception would leave the rest unplaced.
    try {
        return FindFitSurface(AName, {});
    } catch (const std::exception &) {
        WriteLog(QStringLiteral("Generic items: the surface \"%1\" could not be looked up").arg(AName));
        return nullptr;
    }
}

TekKvWells *GenericFindWells(const QString &AName)
{
    // Without this test an empty name would match a wells object that has no name, because
    // GenericNamesEqual takes two empty names as equal.
    if (AName.isEmpty())
        return nullptr;
    // If several wells objects share a name, the first one the manager lists is taken.
    for (TekKvWells *w : TekKalvoraManager::GetKvObjectsOf<TekKvWells>())
        if (GenericNamesEqual(w->DisplayName(), AName))
            return w;
    return nullptr;
}

TekKvWell *GenericFindWell(TekKvWells *AWells, const QString &ABoreholeNo)
{
    if (!AWells)
        return nullptr;
    // The number is tried as it stands, then without its spaces: "12. 345" is looked up again as
    // "12.345".
    TekKvCylinderStack *s = AWells->GetCylinderStack(ABoreholeNo, false);
    if (!s)
        s = AWells->GetCylinderStack(QString(ABoreholeNo).remove(QLatin1Char(' ')), true);
    return dynamic_cast<TekKvWell *>(s);
}

// Gives the elevation of a layer's top, centre or bottom. Top and Bottom are depths below the
// well's elevation, so they are subtracted. AElevation is written only when true is returned.
bool GenericLayerElevation(TekKvWell *AWell, int ALayerNo, TLayerPosition APosition, double &AElevation)
{
    if (!AWell)
        return false;
    TekKvCylinderLayerInfos *layers = AWell->CylinderLayerInfos();
    // From the layer number, counted from 1, to the index, counted from 0; numbers below 1 give
    // the first layer.
    const int i = std::max(0, ALayerNo - 1);
    if (!layers || i >= layers->Count())
        return false;
    const TekKvCylinderLayerInfo *l = layers->Items(i);
    const double e = AWell->Elevation();
    // A layer without an end has no usable bottom, so APosition is ignored and the point is set
    // below the layer above it, by half that layer's thickness. Well at 50, layer above from 10 to
    // 14: 50 - 14 - 2 = 34. For the first layer, p is the layer itself.
    if (l->Infinite) {
        const TekKvCylinderLayerInfo *p = layers->Items(std::max(0, i - 1));
        AElevation = e - p->Bottom - (p->Bottom - p->Top) / 2;
        return true;
    }
    // Well at 50 and a layer from 10 to 14: top 40, centre 38, bottom 36.
    switch (APosition) {
    case TLayerPosition::lpTop: AElevation = e - l->Top; break;
    case TLayerPosition::lpCenter: AElevation = e - l->Top - (l->Bottom - l->Top) / 2; break;
    case TLayerPosition::lpBottom: AElevation = e - l->Bottom; break;
    }
    return true;
}

// ================================================================= factory

TekKvDatasetTabular *TekKvGenericTabularItemFactoryTemplate::Dataset() const
{
    // Looked up by name on each call and not kept, so a dataset that was removed or renamed leaves
    // no stale pointer. Null for an empty name, an unknown one, or a dataset that is not tabular.
    TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
    return dm && !FContainerSettings->DatasetName.isEmpty()
               ? dynamic_cast<TekKvDatasetTabular *>(dm->GetDataset(FContainerSettings->DatasetName))
               : nullptr;
}

bool TekKvGenericTabularItemFactoryTemplate::GetOnlineState(QColor &AOnlineColor) const
{
    // The colour is reset first: without a dataset the caller gets an invalid colour together with
    // false.
    AOnlineColor = QColor();
    TekKvDatasetTabular *ds = Dataset();
    if (!ds)
        return false;
    AOnlineColor = kv::toQColor(ds->GetOnLineColor());
    return true;
}

bool TekKvGenericTabularItemFactoryTemplate::MissingField(const QString &AFieldName, bool AShow) const
{
    // The result is false in either case, so that a field check can end with a return of this
    // call; AShow only decides whether the user is told.
    if (AShow)
        AskUser(QStringLiteral("Field: [") + AFieldName + QStringLiteral("] is not found in dataset: [")
                    + FContainerSettings->DatasetName + QStringLiteral("]"),
                TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    return false;
}

bool TekKvGenericTabularItemFactoryTemplate::FillContainer(TekKvGenericContainerTemplate *AContainer)
{
    // Counted anew for each read, since the log entry at the end reports this number.
    FNoPlaceRows = 0;
    try {
        TekKvDatasetTabular *ds = Dataset();
        if (!ds)
            return false;
        // While the scene's extent is being moved the old items go even if the dataset turns out
        // to be offline; otherwise an offline dataset leaves them standing.
        if (TekKalvoraGlobal *g = KalvoraGlobal(); g && g->MovingSceneExtent())
            AContainer->Clear();
        if (!ds->GetOnLine())
            return false;
        AContainer->Clear();
        std::unique_ptr<TSqlQuery> query = ds->GetData(false);
        if (!query)
            return false;
        // Field names are checked once before the loop, with a message to the user, instead of
        // failing on the first row.
        if (!ContainsFields(query.get(), true))
            return false;
        kv::TWaitCursor wait;
        // CreateNewItems reads from the current row to the end, so the query has to stand on the
        // first one.
        query->First();
        CreateNewItems(AContainer, query.get());
        if (FNoPlaceRows > 0)
            WriteLog(QStringLiteral("%1: %2 rows had no place (no surface, well or layer there) and were skipped")
                         .arg(AContainer->DisplayName())
                         .arg(FNoPlaceRows));
        return true;
    } catch (const std::exception &e) {
        // An exception from any row ends the whole read. The false keeps RefreshData from going on
        // to write the cache.
        WriteLog(QStringLiteral("%1: reading the dataset failed: %2")
                     .arg(AContainer->DisplayName(), QString::fromUtf8(e.what())));
        return false;
    }
}

void TekKvGenericTabularItemFactoryTemplate::CreateNewItems(TekKvGenericContainerTemplate *AContainer, TDataSet *DS)
{
    // One item per row. CreateNewItem reads the current row and the loop alone moves on; a null
    // result means the row has no place and is only counted. A factory that joins several rows
    // into one item replaces this method.
    while (!DS->Eof()) {
        if (TekKvGenericItemTemplate *item = CreateNewItem(AContainer, DS))
            AContainer->AddChild(item);
        else
            ++FNoPlaceRows;
        DS->Next();
    }
}

void TekKvGenericTabularItemFactoryTemplate::AddUrlLinks(TDataSet *DS, TekKvGenericItemTemplate *AItem)
{
    if (!AItem)
        return;
    for (const TUrlFieldItem &u : FContainerSettings->UrlFieldItems) {
        const int f = DS->FindFieldIndex(u.FieldName);
        // A missing column drops the link without a message. A null value does not: the link is
        // added with an empty address, which TUrlLinkItem::Execute then refuses.
        if (f < 0)
            continue;
        AItem->AddUrl(u.UrlName, DS->IsNull(f) ? QString() : DS->AsString(f), u.LinkStyle);
    }
}

void TekKvGenericTabularItemFactoryTemplate::SaveCache(TekKvGenericContainerTemplate *AContainer,
                                                       TekKvCacheFile *ACacheFile)
{
    if (!ACacheFile || ACacheFile->FileNameFull().isEmpty())
        return;
    TekKvCacheStreamGuard guard(ACacheFile);
    ACacheFile->StreamCreate();
    ACacheFile->WriteHeader();
    // The number of items, not of children: LoadCache reads exactly this many records.
    ACacheFile->WriteInt(AContainer->ItemCount());
    for (int i = 0; i < AContainer->Count(); ++i) {
        auto *item = dynamic_cast<TekKvGenericItemTemplate *>(AContainer->Children(i));
        // Skipping such a child would hide the mistake; raising stops the write at once.
        if (!item)
            throw kv::EKvError(QStringLiteral("Invalid type: a child of a generic container is not an item"));
        item->SaveStream(ACacheFile);
    }
    ACacheFile->StreamFree();
}

void TekKvGenericTabularItemFactoryTemplate::LoadCache(TekKvGenericContainerTemplate *AContainer,
                                                       TekKvCacheFile *ACacheFile)
{
    // No cache file yet is a normal state, for instance for a new object, and leaves the container
    // as it is.
    if (!ACacheFile || !QFileInfo::exists(ACacheFile->FileNameFull()))
        return;
    TekKvCacheStreamGuard guard(ACacheFile);
    ACacheFile->StreamOpen();
    ACacheFile->ReadHeader();
    const int n = ACacheFile->ReadInt();
    // The records carry no length, so NewItemFromCache has to read exactly what the item's
    // SaveStream wrote. New items are added to those already there; the container isn't emptied
    // here.
    for (int i = 0; i < n; ++i)
        AContainer->AddChild(NewItemFromCache(AContainer, ACacheFile));
    ACacheFile->StreamFree();
}

// Makes the engine whose class name is stored in the XML and lets it load its own entries. The
// names are part of the project format: renaming an engine class without keeping its stored name
// makes old projects fall back to the XY engine.
TKvPositionEnginePtr TekKvGenericTabularItemFactoryTemplate::LoadEngineFromXML(const QDomElement &ANode) const
{
    const QString name = XMLReadString(ANode, QStringLiteral("PositioningEngineName"), QString());
    TKvPositionEnginePtr e;
    if (name == QLatin1String("TekKvGenericXYPositionEngine"))
        e = std::make_shared<TekKvGenericXYPositionEngine>();
    else if (name == QLatin1String("TekKvGenericXYZPositionEngine"))
        e = std::make_shared<TekKvGenericXYZPositionEngine>();
    else if (name == QLatin1String("TekKvGenericSurfacePositionEngine"))
        e = std::make_shared<TekKvGenericSurfacePositionEngine>();
    else if (name == QLatin1String("TekKvGenericWellLayerPositionEngine")) {
        auto w = std::make_shared<TekKvGenericWellLayerPositionEngine>();
        // Set before LoadXML, which leaves it alone when the XML has no valid layer position.
        w->LayerPosition = TLayerPosition::lpTop;
        e = w;
    } else
        return std::make_shared<TekKvGenericXYPositionEngine>();
    e->LoadXML(ANode);
    return e;
}

void TekKvGenericTabularItemFactoryTemplate::SaveEngineToXML(const TKvPositionEnginePtr &AEngine,
                                                             QDomElement &ANode) const
{
    if (!AEngine)
        return;
    XMLWriteString(ANode, QStringLiteral("PositioningEngineName"), AEngine->GetEngineName());
    // Written into the same node as the name; LoadEngineFromXML reads both from there.
    AEngine->SaveXML(ANode);
}

// =============================================================== container

TekKvGenericContainerTemplate::TekKvGenericContainerTemplate(TComponent *AOwner)
    : TekKvObject(AOwner), FDS(std::make_unique<TekDatasetHandle>())
{
    FObjectType = TekKvObjectType::otObject;
    FDisplayName = QStringLiteral("Generic Object");
    FImageIndex = 2;
    FEnabledSupported = true;
    // The global list gets a plain pointer to the handle, so the destructor must take it out again
    // before FDS is freed.
    DatasetHandles().Add(FDS.get());
    InstallCullHook();
}

void TekKvGenericContainerTemplate::InstallCullHook()
{
    // Loading the object's node sets the camera distance, which drops any
    // hook: the container puts its own back (it keeps the distance test).
    SetOnVisibilityDetermination([this](TGLBaseSceneObject *ASender, const TRenderContextInfo &rci) {
        // A container beyond its own camera distance is not drawn, so its items needn't be sorted
        // out either.
        if (MaxCameraDistance() > -1 && !VisibilityDetermination(ASender, rci))
            return false;
        // Runs before the children are drawn, so the masks it sets hold for this frame.
        CullItems(rci.cameraPosition);
        return true;
    });
}

TekKvGenericContainerTemplate::~TekKvGenericContainerTemplate()
{
    // The items go first, while the container's members still exist: they hold plain pointers to
    // the container and to their settings.
    Clear();
    DatasetHandles().Remove(FDS.get());
}

void TekKvGenericContainerTemplate::SetItemFactory(std::unique_ptr<TekKvGenericTabularItemFactoryTemplate> AFactory)
{
    // Refused here because most methods below use the factory without testing it.
    if (!AFactory)
        throw kv::EKvError(QStringLiteral("IKvItemFactory not assigned"));
    FItemFactory = std::move(AFactory);
}

int TekKvGenericContainerTemplate::ItemCount() const
{
    int n = 0;
    for (int i = 0; i < Count(); ++i)
        if (dynamic_cast<TekKvGenericItemTemplate *>(Children(i)))
            ++n;
    return n;
}

TekKvGenericItemTemplate *TekKvGenericContainerTemplate::Item(int AIndex) const
{
    // AIndex counts items only, passing over other children, so it may differ from the index for
    // Children. Each call searches from the start; that is why the loops in this class go over
    // Children directly.
    int n = 0;
    for (int i = 0; i < Count(); ++i)
        if (auto *s = dynamic_cast<TekKvGenericItemTemplate *>(Children(i)); s && n++ == AIndex)
            return s;
    return nullptr;
}

void TekKvGenericContainerTemplate::Clear()
{
    // The grid and the shown list point to the items about to be deleted; a frame drawn with them
    // still filled would touch freed objects.
    FGridValid = false;
    FShown.clear();
    FCells.clear();
    // Backwards, so that a deleted child leaving the list doesn't shift those still to be visited.
    for (int i = Count() - 1; i >= 0; --i)
        if (auto *s = dynamic_cast<TekKvGenericItemTemplate *>(Children(i)))
            delete s;
}

QString TekKvGenericContainerTemplate::CacheFileName() const
{
    const QStringList &names = CacheManager()->FileNamesShort();
    if (names.isEmpty())
        throw kv::EKvError(QStringLiteral("Cache manager empty"));
    return names.first();
}

QString TekKvGenericContainerTemplate::GetDisplayName()
{
    // The settings' name takes precedence over FDisplayName, so both have to be kept alike;
    // SetDisplayName and the update methods do that.
    return FContainerSettings ? FContainerSettings->DisplayName : FDisplayName;
}

void TekKvGenericContainerTemplate::SetDisplayName(const QString &Value)
{
    if (FContainerSettings)
        FContainerSettings->DisplayName = Value;
    TekKvObject::SetDisplayName(Value);
}

void TekKvGenericContainerTemplate::SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode)
{
    TekKvObject::SaveXML(XMLDocument, ObjectNode);
    // Both settings must use the separator of this document before they write their numbers.
    FItemSettings->XMLDecimalSep = FContainerSettings->XMLDecimalSep = XMLDecimalSep();
    FItemSettings->SaveXML(ObjectNode);
    FContainerSettings->SaveXML(ObjectNode);
    FItemFactory->SaveEngineToXML(FContainerSettings->PositioningEngine(), ObjectNode);
}

void TekKvGenericContainerTemplate::LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode)
{
    TekKvObject::LoadXML(XMLDocument, ObjectNode);
    // Has to follow the base call, which replaces the hook; without it the items' masks would no
    // longer be updated.
    InstallCullHook();
    FItemSettings->XMLDecimalSep = FContainerSettings->XMLDecimalSep = XMLDecimalSep();
    FItemSettings->LoadXML(ObjectNode);
    FContainerSettings->LoadXML(ObjectNode);
    // The settings take a copy of the loaded engine.
    FContainerSettings->SetPositioningEngine(FItemFactory->LoadEngineFromXML(ObjectNode));
    // The registered handle repeats the dataset's name and must be brought up to date wherever the
    // settings' name changes.
    FDS->DatasetName = FContainerSettings->DatasetName;
}

void TekKvGenericContainerTemplate::SaveCache()
{
    TekKvObject::SaveCache();
    FItemFactory->SaveCache(this, CacheManager()->GetCacheFile(CacheFileName(), true));
}

void TekKvGenericContainerTemplate::LoadCache()
{
    TekKvObject::LoadCache();
    // A disabled object doesn't get its items back from the cache.
    if (!Enabled())
        return;
    const QString name = CacheFileName();
    if (!FItemFactory)
        throw kv::EKvError(QStringLiteral("Itemfactory unassigned"));
    if (TekKvCacheFile *f = CacheManager()->GetCacheFile(name, false))
        FItemFactory->LoadCache(this, f);
}

void TekKvGenericContainerTemplate::AfterLoadObject()
{
    TekKvObject::AfterLoadObject();
    // Copies the settings onto themselves; the point is the call of SettingsUpdated for the items
    // just restored from the cache.
    UpdateItemSettings(*FItemSettings);
}

void TekKvGenericContainerTemplate::AfterLoadProject()
{
    TekKvObject::AfterLoadProject();
    // Position items look up surfaces and wells by name, and those may be loaded after this
    // object. Only now can they all be found.
    UpdatePosition();
}

bool TekKvGenericContainerTemplate::RefreshData()
{
    if (!TekKvObject::RefreshData())
        return false;
    // The items and their cache are replaced only by a read that succeeded.
    if (!Enabled())
        return false;
    FDS->DatasetName = FContainerSettings->DatasetName;
    if (!FItemFactory->FillContainer(this))
        return false;
    // The extents were computed from the old items.
    ClearExtents();
    UpdateItemSettings(*FItemSettings);
    UpdateVerticalScale();
    UpdatePosition();
    // Last, so that the cache holds the items as they were finally placed.
    SaveCache();
    return true;
}

void TekKvGenericContainerTemplate::ReloadDatasets()
{
    TekKvObject::ReloadDatasets();
    RefreshData();
}

void TekKvGenericContainerTemplate::UpdateItemSettings(const TekKvGenericItemSettings &AValue)
{
    // Copied into the existing object and not replaced, so the pointers that items hold to it stay
    // valid.
    FItemSettings->CopyFrom(AValue);
    for (int i = 0; i < Count(); ++i)
        if (auto *s = dynamic_cast<TekKvGenericItemTemplate *>(Children(i)))
            s->SettingsUpdated();
}

void TekKvGenericContainerTemplate::UpdateSettings(const TekKvGenericContainerSettings &AValue)
{
    // Takes over the settings without reading the dataset or touching the items.
    FContainerSettings->CopyFrom(AValue);
    FDisplayName = AValue.DisplayName;
    SetVisible(AValue.Visible);
    FDS->DatasetName = FContainerSettings->DatasetName;
}

void TekKvGenericContainerTemplate::UpdateAll(const TekKvGenericItemSettings &AItemSettings,
                                              const TekKvGenericContainerSettings &AContainerSettings)
{
    // Taken before the copy and from FDisplayName: GetDisplayName reads the settings and would
    // give the new name after CopyFrom, so no change would be noticed.
    const QString oldName = FDisplayName;
    const bool oldVisible = Visible();
    FContainerSettings->CopyFrom(AContainerSettings);
    FDS->DatasetName = FContainerSettings->DatasetName;
    if (oldName != FContainerSettings->DisplayName || oldVisible != FContainerSettings->Visible) {
        FDisplayName = FContainerSettings->DisplayName;
        SetVisible(FContainerSettings->Visible);
        // The tree is rebuilt only when something it shows has changed, the name or the
        // visibility.
        if (TekKalvoraGlobal *g = KalvoraGlobal())
            if (TekKalvoraManager *m = g->KalvoraManager())
                m->RefreshTree();
    }
    FItemSettings->CopyFrom(AItemSettings);
    UpdateAll();
}

void TekKvGenericContainerTemplate::UpdateAll()
{
    // Execute may move items into other cells, so the grid is built again at the next frame.
    FGridValid = false;
    for (int i = 0; i < Count(); ++i)
        if (auto *s = dynamic_cast<TekKvGenericItemTemplate *>(Children(i))) {
            s->SettingsUpdated();
            // Runs the position items the items already have; no row is read. If one fails, its
            // item stays where it is. The vertical scale follows, as it depends on the new
            // elevation.
            if (s->PositionItem())
                s->PositionItem()->Execute();
            s->UpdateVerticalScale();
        }
}

void TekKvGenericContainerTemplate::UpdatePosition()
{
    // Like UpdateAll, but without SettingsUpdated, for the case where only the surface or wells
    // have changed.
    FGridValid = false;
    for (int i = 0; i < Count(); ++i)
        if (auto *s = dynamic_cast<TekKvGenericItemTemplate *>(Children(i)))
            if (s->PositionItem()) {
                s->PositionItem()->Execute();
                s->UpdateVerticalScale();
            }
}

void TekKvGenericContainerTemplate::UpdateOnline()
{
    TekKvObject::UpdateOnline();
    QColor c;
    FOnline = FItemFactory->GetOnlineState(c);
    // GetOnlineState reports only that a dataset exists; its real state replaces that here.
    // Without a dataset FOnline stays false and the colour invalid.
    if (TekKvDatasetTabular *ds = FItemFactory->Dataset())
        FOnline = ds->GetOnLine();
    FOnlineColor = c;
}

void TekKvGenericContainerTemplate::UpdateVerticalScale()
{
    TekKvObject::UpdateVerticalScale();
    // The container's matrix may have changed while the camera stood still, and LocalCamera would
    // go on using the old one.
    FHaveCamera = false;
    FGridValid = false;
    for (int i = 0; i < Count(); ++i)
        if (auto *s = dynamic_cast<TekKvGenericItemTemplate *>(Children(i)))
            s->UpdateVerticalScale();
}

void TekKvGenericContainerTemplate::UpdateExtentObject()
{
    // Only easting and northing count for the extent, so the elevation is given as 0.
    UpdateExtentObjectInPlan(*this, FUpdatingExtent, [this](TqmExtent &e) {
        for (int i = 0; i < Count(); ++i)
            if (auto *s = dynamic_cast<TekKvGenericItemTemplate *>(Children(i)))
                e.ExpandToContain(s->Easting(), s->Northing(), 0);
    });
}

void TekKvGenericContainerTemplate::UpdateExtentSource()
{
    UpdateExtentSourceFromDataset(*this, FUpdatingExtent,
                                  [this]() -> TekKvDataset * { return FItemFactory->Dataset(); });
}

void TekKvGenericContainerTemplate::ObjectNameChanged(TekKvObject *AKvObject, const QString &AOldName,
                                                      const QString &ANewName)
{
    TekKvObject::ObjectNameChanged(AKvObject, AOldName, ANewName);
    const TKvPositionEnginePtr &e = FContainerSettings->PositioningEngine();
    // The engine knows its surface or wells by name only, so a rename has to be carried over or
    // the next read would not find them.
    if (e && GenericNamesEqual(e->GetFitObjectName(), AOldName))
        e->SetFitObjectName(ANewName);
}

void TekKvGenericContainerTemplate::ObjectChanged(TekKvObject *AKvObject)
{
    TekKvObject::ObjectChanged(AKvObject);
    const TKvPositionEnginePtr &e = FContainerSettings->PositioningEngine();
    // Items are placed anew only when the changed object is the one the engine fits to. The
    // container's own changes are left out.
    if (AKvObject && AKvObject != this && e && GenericNamesEqual(e->GetFitObjectName(), AKvObject->DisplayName()))
        UpdatePosition();
}

const osg::Vec3d &TekKvGenericContainerTemplate::LocalCamera(const osg::Vec3d &ACameraPosition, double &AScale)
{
    // The whole frame asks with the same camera position, so the inverse transformation and the
    // scale are worked out once and not for each item.
    if (!FHaveCamera || ACameraPosition != FCamera) {
        FCamera = ACameraPosition;
        FLocalCamera = AbsoluteToLocal(ACameraPosition);
        const osg::Matrixd m = AbsoluteMatrix();
        // The rows of the matrix are the container's axes in scene coordinates; their lengths are
        // the scales. Lengths 2, 2, 2 give a scale of 2, while 1, 3, 1 give 0, the sign for "no
        // single factor".
        const double sx = osg::Vec3d(m(0, 0), m(0, 1), m(0, 2)).length();
        const double sy = osg::Vec3d(m(1, 0), m(1, 1), m(1, 2)).length();
        const double sz = osg::Vec3d(m(2, 0), m(2, 1), m(2, 2)).length();
        // A frame scaled alike on all axes keeps the test exact.
        FLocalScale = std::abs(sx - sy) < 1e-9 && std::abs(sx - sz) < 1e-9 ? sx : 0;
        FHaveCamera = true;
    }
    AScale = FLocalScale;
    return FLocalCamera;
}

void TekKvGenericContainerTemplate::BuildItemGrid()
{
    FCells.clear();
    FShown.clear();
    // Cells are as wide as the visible distance, so only a few around the camera need to be looked
    // at.
    FCellSize = FItemSettings ? FItemSettings->MaxDist : 0;
    FGridItems = Count();
    FGridValid = true;
    for (int i = 0; i < Count(); ++i)
        if (auto *item = dynamic_cast<TekKvGenericItemTemplate *>(Children(i))) {
            // With no visible distance nothing can be seen; the items are hidden and the division
            // below is avoided.
            if (FCellSize <= 0) {
                item->Node()->setNodeMask(0u);
                continue;
            }
            const osg::Vec3d p = item->Position();
            // Cells lie in the horizontal plane, height is ignored. floor keeps cells equally wide
            // across zero: with a width of 5000, x = -1200 and z = 7300 fall into cell (-1, 1),
            // where a plain cast would put x into cell 0.
            FCells[{int(std::floor(p.x() / FCellSize)), int(std::floor(p.z() / FCellSize))}].push_back(item);
            // Hidden from the start; CullItems shows those it finds.
            item->Node()->setNodeMask(0u);
        }
}

void TekKvGenericContainerTemplate::CullItems(const osg::Vec3d &ACameraPosition)
{
    // Besides the flag, a changed number of children or visible distance makes the grid stale.
    // FGridItems is compared with all children, not only the items.
    if (!FGridValid || FGridItems != Count() || !FItemSettings || FCellSize != FItemSettings->MaxDist)
        BuildItemGrid();
    double scale = 0;
    const osg::Vec3d &camera = LocalCamera(ACameraPosition, scale);
    // Only the items of the last frame are hidden, so the cost depends on what was near the camera
    // and not on the total. This has to stand before the returns below.
    for (TekKvGenericItemTemplate *item : FShown)
        item->Node()->setNodeMask(0u);
    FShown.clear();
    if (FCellSize <= 0)
        return;
    if (scale <= 0) { // a frame scaled unlike on its axes: every item takes part
        for (auto &[cell, items] : FCells)
            FShown.insert(FShown.end(), items.begin(), items.end());
    } else {
        // The cells within the visible distance, in the container's frame.
        const int reach = int(std::ceil(1.0 / scale));
        const int cx = int(std::floor(camera.x() / FCellSize)), cz = int(std::floor(camera.z() / FCellSize));
        for (int i = cx - reach; i <= cx + reach; ++i)
            for (int j = cz - reach; j <= cz + reach; ++j)
                if (const auto it = FCells.find({i, j}); it != FCells.end())
                    FShown.insert(FShown.end(), it->second.begin(), it->second.end());
    }
    // The cells are a coarse choice whose corners lie beyond the visible distance; the item's own
    // hook makes the exact test. Visible() is asked for each frame, so switching an item off needs
    // no new grid.
    for (TekKvGenericItemTemplate *item : FShown)
        item->Node()->setNodeMask(item->Visible() ? ~0u : 0u);
}

QObject *TekKvGenericContainerTemplate::CreateEditor()
{
    // The editor is found by class name, so a derived container gets its own by registering one,
    // without overriding this method.
    if (KvObjectEditors().Has(ClassName()))
        return KvObjectEditors().Create(ClassName(), this);
    return TekKvObject::CreateEditor();
}
