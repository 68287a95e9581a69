/*
 * Implements scene objects in two layers: a base part with world position, UID, sub-items and a
 * camera distance limit, and on top of it the full object with editor, cache, extents, datasets
 * and selection. World coordinates are not stored twice but read from and written to the scene
 * node, except the elevation, which is kept so it can be applied again when the vertical scale
 * changes. Extents are computed when first asked for and emptied by changes. Notices such as
 * renaming, changing or deleting travel down the tree, each object passing them to its child
 * objects. Loading XML sets fields directly where a setter would start a refresh or announce a
 * change.
 */
#include "kvObject.h"
#include "kvObjectEditors.h"
#include "chart/kvChartSeries.h"
#include "kvLog.h"

#include "kvUserQuestion.h"
#include "kvWaitCursor.h"
#include "kvFormHost.h"
#include "kvSceneUi.h"

#include "kvCacheFile.h"
#include "kvCacheManager.h"
#include "kvFilerEditor.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvObjectUtils.h"
#include "kvSubObjects.h"
#include "kvThreads.h"
#include "kvSceneInterfaces.h"

#include "kvErrors.h"
#include "kvFormatSettings.h"
#include "qmUtils.h"
#include "qmXMLUtils.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <set>
#include <typeinfo>

namespace {
// The program-wide object may be missing (tools, tests): every use is guarded.
TekKalvoraManager *Manager()
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    return g ? g->KalvoraManager() : nullptr;
}

void ShowStatus(const QString &AText)
{
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        g->ShowStatusText(AText);
}

bool StopSceneExtentMove()
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    return g && g->StopSceneExtentMove();
}

bool MovingSceneExtent()
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    return g && g->MovingSceneExtent();
}
} // namespace

// ---------------------------------------------------------------------------
// TekKalvoraPosition

double TekKalvoraPosition::X() const
{
    return GetObjectAbsoluteEasting(GLObject);
}

void TekKalvoraPosition::SetX(double Value)
{
    SetObjectAbsoluteEasting(GLObject, Value);
}

double TekKalvoraPosition::Y() const
{
    return GetObjectAbsoluteNorthing(GLObject);
}

void TekKalvoraPosition::SetY(double Value)
{
    SetObjectAbsoluteNorthing(GLObject, Value);
}

double TekKalvoraPosition::Z() const
{
    return GetObjectAbsoluteElevation(GLObject);
}

void TekKalvoraPosition::SetZ(double Value)
{
    SetObjectAbsoluteElevation(GLObject, Value);
}

// ---------------------------------------------------------------------------
// TekKvObjectBase

TekKvObjectBase::TekKvObjectBase(TComponent *AOwner)
    : TGLDummyCube(AOwner), FKvPosition(std::make_unique<TekKalvoraPosition>()), FUid(QUuid::createUuid())
{
    // The position object holds no coordinates; it works on the node it points to, so this link
    // must be set before any easting, northing or elevation is read or written.
    FKvPosition->GLObject = this;
}

// A value above -1 switches the distance limit on, so 0 is a limit too; -1 or less switches it
// off. The hook is installed when none is present and reads the field on each call, so a change
// from 500 to 800 needs no new hook.
void TekKvObjectBase::SetMaxCameraDistance(double Value)
{
    FMaxCameraDistance = Value;
    if (Value > -1) {
        if (!OnVisibilityDetermination())
            SetOnVisibilityDetermination([this](TGLBaseSceneObject *Sender, const TRenderContextInfo &rci) {
                return VisibilityDetermination(Sender, rci);
            });
    } else if (OnVisibilityDetermination()) {
        SetOnVisibilityDetermination(nullptr);
    }
}

TekKvObjectBase::~TekKvObjectBase() = default;

QString TekKvObjectBase::UidString() const
{
    return FUid.toString(QUuid::WithBraces).toUpper();
}

void TekKvObjectBase::SetUidString(const QString &Value)
{
    QUuid u = QUuid::fromString(Value.trimmed());
    // QUuid gives a null UUID for text it cannot read. Null is accepted when the text is the null
    // UUID itself; other unreadable text gets a fresh UUID, whereas LoadXML throws for it.
    FUid = u.isNull() && Value.trimmed() != QUuid().toString(QUuid::WithBraces) ? QUuid::createUuid() : u;
}

double TekKvObjectBase::GetEasting()
{
    return FKvPosition->X();
}

void TekKvObjectBase::SetEasting(double Value)
{
    FKvPosition->SetX(Value);
}

double TekKvObjectBase::GetNorthing()
{
    return FKvPosition->Y();
}

void TekKvObjectBase::SetNorthing(double Value)
{
    FKvPosition->SetY(Value);
}

double TekKvObjectBase::GetElevation()
{
    return FKvPosition->Z();
}

void TekKvObjectBase::SetElevation(double Value)
{
    // The node holds the height in scaled scene units, so the unscaled elevation is remembered
    // here for UpdateVerticalScale.
    FElevation = Value;
    FKvPosition->SetZ(Value);
}

void TekKvObjectBase::SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode)
{
    XMLWriteString(ObjectNode, QStringLiteral("UID"), UidString());
    XMLWriteString(ObjectNode, QStringLiteral("IDStr"), FIDStr);
    XMLWriteFloatDecimals(ObjectNode, QStringLiteral("KvX"), GetEasting(), 2);
    XMLWriteFloatDecimals(ObjectNode, QStringLiteral("KvY"), GetNorthing(), 2);
    XMLWriteFloatDecimals(ObjectNode, QStringLiteral("KvZ"), GetElevation(), 2);
}

void TekKvObjectBase::LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode, QChar AXMLDecimalSep)
{
    QString uid = XMLReadString(ObjectNode, QStringLiteral("UID"), QString()).trimmed();
    if (!uid.isEmpty()) {
        // Missing or empty text keeps the UID the part already has. Malformed text throws before
        // the ID text and the position are touched.
        QUuid u = QUuid::fromString(uid);
        if (u.isNull() && uid != QUuid().toString(QUuid::WithBraces))
            throw EConvertError(QStringLiteral("'%1' is not a valid GUID value").arg(uid));
        FUid = u;
    }
    FIDStr = XMLReadString(ObjectNode, QStringLiteral("IDStr"), QString());
    double x = XMLReadFloat(ObjectNode, QStringLiteral("KvX"), 0, AXMLDecimalSep);
    double y = XMLReadFloat(ObjectNode, QStringLiteral("KvY"), 0, AXMLDecimalSep);
    double z = XMLReadFloat(ObjectNode, QStringLiteral("KvZ"), 0, AXMLDecimalSep);
    SetEasting(x);
    SetNorthing(y);
    SetElevation(z);
}

void TekKvObjectBase::SaveStream(TekKvCacheFile *ACacheFile)
{
    ACacheFile->WriteStr(FIDStr);
    ACacheFile->WriteDbl(GetEasting());
    ACacheFile->WriteDbl(GetNorthing());
    // The order of these writes is the cache format and must match LoadStream. Easting and
    // northing need doubles: a single would turn 6543210.25 into 6543210.0. The elevation is
    // stored as a single.
    ACacheFile->WriteSin(float(GetElevation()));
    if (!FSubItems) {
        // A count of 0 stands for no sub-items, and LoadStream then creates no node for them.
        ACacheFile->WriteInt(0);
        return;
    }
    ACacheFile->WriteInt(FSubItems->ItemCount());
    FSubItems->SaveStream(ACacheFile);
}

void TekKvObjectBase::LoadStream(TekKvCacheFile *ACacheFile)
{
    FIDStr = ACacheFile->ReadStr();
    double e, n;
    // Caches up to version 3 hold easting and northing as singles. Reading them as doubles would
    // take too many bytes and shift everything that follows.
    if (ACacheFile->VersionRead() > 3) {
        e = ACacheFile->ReadDbl();
        n = ACacheFile->ReadDbl();
    } else {
        e = ACacheFile->ReadSin();
        n = ACacheFile->ReadSin();
    }
    double z = ACacheFile->ReadSin();
    SetEasting(e);
    SetNorthing(n);
    SetElevation(z);
    // The sub-item count exists from version 9 on; in older caches the part ends with the
    // elevation.
    if (ACacheFile->VersionRead() > 8) {
        int count = ACacheFile->ReadInt();
        if (count > 0) {
            SubI_InitItems();
            FSubItems->LoadStream(ACacheFile, count);
        }
    }
}

// Places the part anew from its remembered elevation: by the scene formula, elevation 50 lies at Y
// 100 under scale 2 and at Y 150 under scale 3. A parent is placed before its children, because
// moving it afterwards would carry them along.
void TekKvObjectBase::UpdateVerticalScale()
{
    SetElevation(FElevation);
    for (int i = 0; i < Count(); ++i)
        if (auto *b = dynamic_cast<TekKvObjectBase *>(Children(i)))
            b->UpdateVerticalScale();
}

void TekKvObjectBase::SubI_ClearItems()
{
    if (!FSubItems)
        return;
    TekSubItems *items = FSubItems;
    // The member is cleared before the delete, so code reached from the destructor, Notification
    // included, finds no sub-items instead of a half-destroyed node.
    FSubItems = nullptr;
    delete items; // leaves this node's children and owned list on its way
}

void TekKvObjectBase::SubI_ShowEditor()
{
    if (!FSubItems)
        return;
    for (int i = 0; i < FSubItems->ItemCount(); ++i)
        FSubItems->Item(i)->ShowEditor();
}

void TekKvObjectBase::SubI_InitItems()
{
    if (FSubItems)
        return;
    // Owned by this part as well as its child: the owner link tells us when it goes.
    FSubItems = new TekSubItems(this, this);
    AddChild(FSubItems);
}

void TekKvObjectBase::Notification(TComponent *AComponent, TOperation Operation)
{
    // Sub-items may also be freed from elsewhere, for instance with the node's children; without
    // this the member would point to freed memory.
    if (Operation == TOperation::opRemove && AComponent == FSubItems)
        FSubItems = nullptr;
    TGLDummyCube::Notification(AComponent, Operation);
}

double TekKvObjectBase::HorizontalCameraDistance(const TRenderContextInfo &rci)
{
    osg::Vec3d p = AbsolutePosition();
    FVDAbsolute.set(float(p.x()), float(p.y()), float(p.z()), 1.0f);
    return HorizontalCameraDistance(rci, FVDAbsolute.x(), FVDAbsolute.y(), FVDAbsolute.z());
}

// Heights are set to 0 on both sides, so only the ground distance counts: a camera at (0, 300, 0)
// and a part at (30, 0, 40) are 50 apart.
double TekKvObjectBase::HorizontalCameraDistance(const TRenderContextInfo &rci, double GLX, double GLY, double GLZ)
{
    FVDSelf.set(float(GLX), 0.0f, float(GLZ));
    FVDCam.set(float(rci.cameraPosition.x()), 0.0f, float(rci.cameraPosition.z()));
    return (FVDSelf - FVDCam).length();
}

bool TekKvObjectBase::VisibilityDetermination(TGLBaseSceneObject *Sender, const TRenderContextInfo &rci)
{
    // A part exactly at the limit is still shown.
    if (FMaxCameraDistance > -1)
        return HorizontalCameraDistance(rci) <= FMaxCameraDistance;
    return true;
}

// ---------------------------------------------------------------------------
// TekKvObject

TekKvObject::TekKvObject(TComponent *AOwner)
    : TekKvObjectBase(AOwner),
      FXMLDecimalSep(ProgramFormatSettings().DecimalSeparator),
      FEditorUndoList(std::make_unique<TekKvUndoList>()),
      FCacheManager(std::make_unique<TekKvCacheManager>([this] { return ClassName(); })),
      FSubObjects(std::make_unique<TekSubObjects>(this))
{
    // A new object sits at the project's false origin: scene X and Z are 0.
    osg::Vec3d p = Position();
    SetPosition(0, p.y(), 0);
}

TekKvObject::~TekKvObject()
{
    // The editor works on this object, so it is closed while the members are still there. The
    // legend pointer is cleared before its form is deleted, so nothing reached from that delete
    // sees a legend.
    CloseEditor();
    if (FLegendForm) {
        QObject *legend = FLegendForm;
        FLegendForm = nullptr;
        delete legend;
    }
}

bool TekKvObject::FPSCollect() const
{
    // An explicit setting wins. Without one, derived classes take part in render timing and a
    // plain TekKvObject, which serves as a group, does not.
    if (FFPSCollect)
        return *FFPSCollect;
    return typeid(*this) != typeid(TekKvObject);
}

template <typename F> void TekKvObject::ForEachChildObject(F f)
{
    // Children may be re-ordered or removed by the call: walk a snapshot, and
    // skip those that have left this node meanwhile.
    std::vector<TekKvObject *> kids;
    kids.reserve(size_t(Count()));
    for (int i = 0; i < Count(); ++i)
        if (auto *o = dynamic_cast<TekKvObject *>(Children(i)))
            kids.push_back(o);
    for (TekKvObject *o : kids)
        if (IndexOfChild(o) >= 0)
            f(o);
}

// The type of a group follows from its children. A fence profile or free-form layer decides at
// once, while a surface is only noted, since a later child may still decide: a surface followed by
// a fence profile gives otObjectProfileGroup. Children are asked recursively, but a child that is
// itself a surface group reports otSurfaceGroup and leaves this result alone.
TekKvObjectType TekKvObject::ObjectType() const
{
    if (Count() == 0)
        return FObjectType;
    TekKvObjectType result = FObjectType;
    for (int i = 0; i < Count(); ++i) {
        auto *o = dynamic_cast<const TekKvObject *>(Children(i));
        if (!o)
            continue;
        TekKvObjectType t = o->ObjectType();
        if (t == TekKvObjectType::otFenceProfile || t == TekKvObjectType::otFenceProfileSegy)
            return TekKvObjectType::otObjectProfileGroup;
        if (t == TekKvObjectType::otFreeFormLayer)
            return TekKvObjectType::otLayerGroup;
        if (t == TekKvObjectType::otSurface)
            result = TekKvObjectType::otSurfaceGroup;
    }
    return result;
}

int TekKvObject::CountKvObjects() const
{
    int n = 0;
    for (int i = 0; i < Count(); ++i)
        if (dynamic_cast<const TekKvObject *>(Children(i)))
            ++n;
    return n;
}

TekKvObject *TekKvObject::RootObject() const
{
    TGLBaseSceneObject *parent = Parent();
    // An object without a parent has no root, even when it is a root object itself.
    if (!parent)
        return nullptr;
    if (dynamic_cast<TekKvObject *>(parent)) {
        // The climb ends at the nearest root object or root map, and gives null as soon as an
        // ancestor is not a TekKvObject.
        for (TGLBaseSceneObject *p = parent; p; p = p->Parent()) {
            auto *o = dynamic_cast<TekKvObject *>(p);
            if (!o)
                return nullptr;
            if (dynamic_cast<TekKvRootObject *>(o) || dynamic_cast<TekKvRootMap *>(o))
                return o;
        }
        return nullptr;
    }
    // The parent is a plain scene node here, so this object is at the top of its own kind and can
    // only be the root itself.
    if (dynamic_cast<const TekKvRootObject *>(this) || dynamic_cast<const TekKvRootMap *>(this))
        return const_cast<TekKvObject *>(this);
    return nullptr;
}

namespace {
// The extents being updated on this thread: an update that reads its own
// extent while it is still empty gets it as it stands, not a second update.
class TUpdatingExtent
{
public:
    explicit TUpdatingExtent(const TqmExtent *AExtent) : FExtent(AExtent) { Updating().push_back(AExtent); }
    // Removal in the destructor also covers an update that throws; an entry left behind would
    // block later updates of that extent.
    ~TUpdatingExtent() { Updating().erase(std::find(Updating().begin(), Updating().end(), FExtent)); }
    TUpdatingExtent(const TUpdatingExtent &) = delete;
    TUpdatingExtent &operator=(const TUpdatingExtent &) = delete;
    static bool Active(const TqmExtent *AExtent)
    {
        return std::find(Updating().begin(), Updating().end(), AExtent) != Updating().end();
    }

private:
    static std::vector<const TqmExtent *> &Updating()
    {
        // Each thread has its own list, so an entry tells only what this thread is in the middle
        // of.
        thread_local std::vector<const TqmExtent *> list;
        return list;
    }
    const TqmExtent *FExtent;
};
} // namespace

// Computes the extent on demand: ClearExtents empties it and the next call fills it. If the update
// leaves it empty, the next call tries again. The pointer refers to a member, so it stays owned by
// the object and its contents change with later updates.
TqmExtent *TekKvObject::ExtentObject()
{
    if (!FExtentObject.Populated2D() && !TUpdatingExtent::Active(&FExtentObject)) {
        TUpdatingExtent updating(&FExtentObject);
        UpdateExtentObject();
    }
    return &FExtentObject;
}

TqmExtent *TekKvObject::ExtentSource()
{
    // Object and source extent are guarded by their own addresses, so the update of one may still
    // start the update of the other.
    if (!FExtentSource.Populated2D() && !TUpdatingExtent::Active(&FExtentSource)) {
        TUpdatingExtent updating(&FExtentSource);
        UpdateExtentSource();
    }
    return &FExtentSource;
}

bool TekKvObject::LegendVisible() const
{
    return FLegendForm && FormHost()->IsVisible(FLegendForm);
}

void TekKvObject::SetCacheManager(std::unique_ptr<TekKvCacheManager> Value)
{
    FCacheManager = std::move(Value);
}

void TekKvObject::SetEdited(bool Value)
{
    // Setting true also marks the cache as out of date. Setting false leaves that mark alone; the
    // base SaveCache clears it.
    FEdited = Value;
    if (Value && FCacheManager)
        FCacheManager->SetMustUpdateCache(true);
}

void TekKvObject::SetDisplayName(const QString &Value)
{
    QString oldName = FDisplayName;
    FDisplayName = Value;
    // Both names are passed on, so objects that refer to this one by name can follow. While a
    // project loads, names are set without notice, but an open editor's caption is updated either
    // way.
    if (!KalvoraFilerEditor()->IsLoading())
        if (TekKalvoraManager *m = Manager())
            m->ObjectNameChanged(this, oldName, Value);
    UpdateEditorCaption();
}

void TekKvObject::UpdateEditorCaption()
{
    if (FEditor)
        FormHost()->SetCaption(FEditor, FEditorCaption + QStringLiteral(": ") + DisplayName());
}

void TekKvObject::SetEnabled(bool Value)
{
    // Setting the same value again must not start another refresh. A real change runs RefreshData
    // on switching off as well as on.
    if (Value == FEnabled)
        return;
    FEnabled = Value;
    RefreshData();
}

void TekKvObject::SetEnabledFromCache(bool Value)
{
    if (Value == Enabled())
        return;
    // An object not yet refreshed since the upgrade is not loaded from its cache. It is enabled
    // provisionally, and the prompt takes that back when the user declines, the refresh fails or
    // the data is offline.
    if (Value && !UpgradedKvmod7()) {
        FEnabled = true;
        UpgradeRefreshPromt();
        return;
    }
    // The qualified call uses this class's version even when a derived class overrides SetEnabled.
    TekKvObject::SetEnabled(Value);
    if (!Value) {
        ClearWhenDisabled();
        NotifyChanged();
        return;
    }
    kv::TWaitCursor wait;
    if (CacheManager()->VersionRead() == 0)
        CacheManager()->SetVersionRead(1);
    LoadCache();
    AfterEnabledFromCache();
    NotifyChanged();
}

void TekKvObject::NotifyChanged()
{
    if (TekKalvoraManager *m = Manager())
        m->ObjectChanged(this);
}

void TekKvObject::SetLegendVisible(bool Value)
{
    if (!Value && FLegendForm)
        FormHost()->Close(FLegendForm);
}

void TekKvObject::ThreadTerminated(QObject *AThread)
{
    // The count drops for whichever thread ends, but only a cache-loading thread completes the
    // object's load.
    --FThreadCount;
    if (dynamic_cast<TekKalvoraThreadLoadCache *>(AThread))
        AfterLoadObject();
}

void TekKvObject::SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode)
{
    TekKvObjectBase::SaveXML(XMLDocument, ObjectNode);
    // The separator is stored with the object because the numbers are written as text; LoadXML
    // reads it first and parses them with it.
    XMLWriteChar(ObjectNode, QStringLiteral("DecimalSep"), ProgramFormatSettings().DecimalSeparator);
    XMLWriteInteger(ObjectNode, QStringLiteral("FileVersion"), 1);
    XMLWriteString(ObjectNode, QStringLiteral("DisplayName"), DisplayName());
    XMLWriteBool(ObjectNode, QStringLiteral("Visible"), Visible());
    XMLWriteFloatDecimals(ObjectNode, QStringLiteral("MaxCameraDistance"), MaxCameraDistance(), 0);
    XMLWriteBool(ObjectNode, QStringLiteral("TreeNodeExpanded"), FTreeNodeExpanded);
    XMLWriteInteger(ObjectNode, QStringLiteral("ID"), FID);
    // Scene position 0 is the false origin, so these two values record the origin the coordinates
    // were saved under. LoadXML needs them to shift an object into a project with another origin.
    XMLWriteFloatDecimals(ObjectNode, QStringLiteral("SceneFalseEasting"), SceneXToEasting(0), 2);
    XMLWriteFloatDecimals(ObjectNode, QStringLiteral("SceneFalseNorthing"), SceneZToNorthing(0), 2);
    XMLWriteString(ObjectNode, QStringLiteral("Remark"), FRemark);
    XMLWriteBool(ObjectNode, QStringLiteral("Hidden"), FHidden);
    XMLWriteBool(ObjectNode, QStringLiteral("Enabled"), FEnabled);
    XMLWriteBool(ObjectNode, QStringLiteral("EditorBlocked"), FEditorBlocked);
    XMLWriteBool(ObjectNode, QStringLiteral("UpgradedKvmod7"), FUpgradedKvmod7);
    XMLWriteInteger(ObjectNode, QStringLiteral("SubObjectID"), FSubObjectID);
    XMLWriteInteger(ObjectNode, QStringLiteral("QualityPerformance"), FQualityPerformance);
    XMLWriteBool(ObjectNode, QStringLiteral("VisibleOnProfile"), FVisibleOnProfile);
    XMLWriteBool(ObjectNode, QStringLiteral("IsTopPlot"), FIsTopPlot);
    XMLWriteBool(ObjectNode, QStringLiteral("IsTopPlotLeft"), FIsTopPlotLeft);
    FExtentObject.SaveXML(XMLDocument, ObjectNode, QStringLiteral("ExtentObject"));
    FExtentSource.SaveXML(XMLDocument, ObjectNode, QStringLiteral("ExtentSource"));
    FCacheManager->SaveXML(XMLDocument, ObjectNode);
    FSubObjects->SaveXML(XMLDocument, ObjectNode, QStringLiteral("SubObjects"));
}

void TekKvObject::LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode)
{
    // This must come first, since the float reads below use the separator.
    FXMLDecimalSep = XMLReadChar(ObjectNode, QStringLiteral("DecimalSep"), FXMLDecimalSep);
    FFileVersion = XMLReadInteger(ObjectNode, QStringLiteral("FileVersion"), 1);
    FDisplayName = XMLReadString(ObjectNode, QStringLiteral("DisplayName"), FDisplayName);
    FHidden = XMLReadBool(ObjectNode, QStringLiteral("Hidden"), FHidden);
    // Written to the field, not through SetEnabled, which would start a refresh before the rest of
    // the object is read.
    FEnabled = XMLReadBool(ObjectNode, QStringLiteral("Enabled"), FEnabled);
    SetVisible(XMLReadBool(ObjectNode, QStringLiteral("Visible"), true));
    SetMaxCameraDistance(
        XMLReadFloat(ObjectNode, QStringLiteral("MaxCameraDistance"), MaxCameraDistance(), FXMLDecimalSep));
    FTreeNodeExpanded = XMLReadBool(ObjectNode, QStringLiteral("TreeNodeExpanded"), true);
    FID = XMLReadInteger(ObjectNode, QStringLiteral("ID"), FID);

    TekKvObjectBase::LoadXML(XMLDocument, ObjectNode, FXMLDecimalSep);

    // The origin of the current project, which is also the default for objects saved without one,
    // so that those are not shifted.
    const double falseEasting = SceneXToEasting(0);
    const double falseNorthing = SceneZToNorthing(0);
    double sceneFalseEasting =
        XMLReadFloat(ObjectNode, QStringLiteral("SceneFalseEasting"), falseEasting, FXMLDecimalSep);
    double sceneFalseNorthing =
        XMLReadFloat(ObjectNode, QStringLiteral("SceneFalseNorthing"), falseNorthing, FXMLDecimalSep);
    FRemark = XMLReadString(ObjectNode, QStringLiteral("Remark"), FRemark);
    FEditorBlocked = XMLReadBool(ObjectNode, QStringLiteral("EditorBlocked"), FEditorBlocked);
    FUpgradedKvmod7 = XMLReadBool(ObjectNode, QStringLiteral("UpgradedKvmod7"), FUpgradedKvmod7);
    FSubObjectID = std::uint16_t(XMLReadInteger(ObjectNode, QStringLiteral("SubObjectID"), FSubObjectID));
    FQualityPerformance = XMLReadInteger(ObjectNode, QStringLiteral("QualityPerformance"), FQualityPerformance);
    FVisibleOnProfile = XMLReadBool(ObjectNode, QStringLiteral("VisibleOnProfile"), FVisibleOnProfile);
    SetIsTopPlot(XMLReadBool(ObjectNode, QStringLiteral("IsTopPlot"), FIsTopPlot));
    FIsTopPlotLeft = XMLReadBool(ObjectNode, QStringLiteral("IsTopPlotLeft"), FIsTopPlotLeft);

    FExtentObject.LoadXML(XMLDocument, ObjectNode, QStringLiteral("ExtentObject"), FXMLDecimalSep);
    FExtentSource.LoadXML(XMLDocument, ObjectNode, QStringLiteral("ExtentSource"), FXMLDecimalSep);
    FCacheManager->LoadXML(XMLDocument, ObjectNode, FXMLDecimalSep);
    FSubObjects->LoadXML(XMLDocument, ObjectNode, QStringLiteral("SubObjects"), FXMLDecimalSep);

    // Outside a project load the object keeps its offset from the origin. Saved at easting 100250
    // under origin 100000 and loaded under origin 120000, it moves to 100250 - (100000 - 120000) =
    // 120250, again 250 east of the origin. During a project load the stored place is replaced by
    // the origin itself.
    if (FUseFalseCoords) {
        if (KalvoraFilerEditor()->IsLoading()) {
            // Objects of a loaded project always sit at the false origin.
            if (GetEasting() != falseEasting)
                SetEasting(falseEasting);
            if (GetNorthing() != falseNorthing)
                SetNorthing(falseNorthing);
        } else {
            // Keep the place relative to the false origin it was saved with.
            if (sceneFalseEasting != falseEasting)
                SetEasting(GetEasting() - (sceneFalseEasting - falseEasting));
            if (sceneFalseNorthing != falseNorthing)
                SetNorthing(GetNorthing() - (sceneFalseNorthing - falseNorthing));
        }
    }

    // Extents stored by project versions before 10 are dropped and computed anew when next asked
    // for.
    if (KalvoraFilerEditor()->KvMODVersionRead() < 10)
        ClearExtents();

    TekKalvoraGlobal *g = KalvoraGlobal();
    if (g && g->ProgressBar()) {
        // Each loaded object moves the bar one step, and a full bar starts over, so the number of
        // objects need not be known beforehand.
        g->IncProgressbar();
        if (g->ProgressBarFull())
            g->ResetProgressBar();
    }
}

void TekKvObject::SaveCache()
{
    // The base writes no data of its own; it just records that the cache is up to date.
    FCacheManager->SetMustUpdateCache(false);
}

void TekKvObject::SaveXMLObjectInfo(QDomElement ObjectNode)
{
    XMLWriteString(ObjectNode, QStringLiteral("FileName"), FFileName);
    XMLWriteString(ObjectNode, QStringLiteral("DisplayName"), DisplayName());
    XMLWriteString(ObjectNode, QStringLiteral("ClassName"), ClassName());
}

void TekKvObject::AfterLoadProject()
{
    SubO_AssignSubObjects(FSubObjects.get());
}

void TekKvObject::TreeNodePostPaint(QPainter &Canvas, const QRect &Rect)
{
    // QRect's right and bottom are the last pixel inside, so 1 is added to get the edge. A row
    // with top 0 and bottom 15 gives mid 8.
    const int mid = Rect.top() + (Rect.bottom() + 1 - Rect.top()) / 2;
    const int right = Rect.right() + 1; // the rectangle's Right edge
    const int bottom = Rect.bottom() + 1;
    Canvas.save();
    if (FOnlineColor == QColor(Qt::red)) {
        Canvas.setPen(Qt::NoPen);
        Canvas.setBrush(Qt::red);
        // Both corners belong to the QRect, hence the -1: the dot is 6 pixels wide, from left - 3
        // to left + 2, and 7 high.
        Canvas.drawEllipse(QRect(QPoint(Rect.left() - 3, mid - 3), QPoint(Rect.left() + 3 - 1, mid + 4 - 1)));
    }
    if (!FEnabled) {
        Canvas.setPen(QPen(Qt::blue, 1, Qt::SolidLine));
        Canvas.drawLine(Rect.left(), mid, right, mid);
    }
    if (Editing() || FEditingPaused) {
        QPen pen(Qt::red);
        // The frame is solid and 2 wide while editing runs, dotted and 1 wide while it is paused.
        if (Editing() && !FEditingPaused) {
            pen.setWidth(2);
            pen.setStyle(Qt::SolidLine);
        } else {
            pen.setWidth(1);
            pen.setStyle(Qt::DotLine);
        }
        Canvas.setPen(pen);
        Canvas.setBrush(Qt::NoBrush);
        // The fifth point repeats the first, because drawPolyline does not close the shape.
        const QPoint pts[5] = {QPoint(Rect.left() - 21, Rect.top()), QPoint(right + 20, Rect.top()),
                               QPoint(right + 20, bottom - 1), QPoint(Rect.left() - 21, bottom - 1),
                               QPoint(Rect.left() - 21, Rect.top())};
        Canvas.drawPolyline(pts, 5);
    }
    Canvas.restore();
}

void TekKvObject::DrawTreeNodeColorBox(QPainter &Canvas, const QRect &Rect, const QColor &Color)
{
    const int mid = Rect.top() + (Rect.bottom() + 1 - Rect.top()) / 2;
    const int r = Rect.right() + 1;
    Canvas.save();
    Canvas.setPen(QPen(Qt::gray, 1, Qt::SolidLine));
    const QPoint pts[5] = {QPoint(r + 4, mid - 4), QPoint(r + 16, mid - 4), QPoint(r + 16, mid + 3),
                           QPoint(r + 4, mid + 3), QPoint(r + 4, mid - 4)};
    Canvas.drawPolyline(pts, 5);
    Canvas.setPen(QPen(Color, 1, Qt::SolidLine));
    // Fills the six rows between the frame lines: the frame lies at mid - 4 and mid + 3, the
    // colour at mid - 3 to mid + 2. Columns run from r + 5 to r + 15, inside the frame at r + 4
    // and r + 16.
    for (int i = 1; i <= 6; ++i)
        Canvas.drawLine(r + 5, mid - 4 + i, r + 16 - 1, mid - 4 + i);
    Canvas.restore();
}

void TekKvObject::TreeNodeMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button != Qt::LeftButton)
        return;
    // A click raises an editor that is already open but does not open one.
    if (FEditor) {
        FormHost()->BringToFront(FEditor);
    }
    ExtentMapDraw();
}

// The form of group objects, also the form of every class without one of its own.
QObject *TekKvObject::CreateEditor()
{
    // The form is looked up by name in a registry, so this code does not depend on the form's
    // class. When the throw happens, ShowEditor has not set FEditor yet and the object stays
    // without an editor.
    if (!KvObjectEditors().Has(QStringLiteral("TekKvObject")))
        throw kv::EKvError("The group object editor is not available in this program");
    return KvObjectEditors().Create(QStringLiteral("TekKvObject"), this);
}

void TekKvObject::ShowEditor()
{
    if (FEditor) {
        FormHost()->BringToFront(FEditor);
    } else {
        QObject *editor = CreateEditor();
        if (editor) {
            FEditor = editor;
            // The form's own caption is kept apart so a rename can rebuild the text: "Group" with
            // the name Wells gives "Group: Wells", and a later name replaces Wells instead of
            // being added behind it.
            FEditorCaption = FormHost()->Caption(editor);
            UpdateEditorCaption();
            FormHost()->Show(editor);
        }
    }
    // Cleared whether the editor was opened or just raised, so the next use computes the extents
    // afresh.
    ClearExtents();
}

void TekKvObject::ShowEditorProfile()
{
    ShowEditor();
    // CreateEditor may return null, and then there is no page to select.
    if (!FEditor)
        return;
    FormHost()->SelectPage(FEditor, QStringLiteral("tsProfile"));
}

void TekKvObject::CloseEditor()
{
    if (FEditor) {
        QPointer<QObject> editor = FEditor;
        // Cleared before closing, so a call back into OnBeforeEditorClose or CloseEditor finds no
        // editor and does not close it twice. The local QPointer turns null if closing frees the
        // form.
        FEditor = nullptr;
        try {
            FormHost()->Close(editor);
        } catch (...) {
            // The destructor calls this method, and an exception leaving a destructor would end
            // the program; it is therefore logged and goes no further.
            LogCaught(QStringLiteral("TekKvObject"), QStringLiteral("CloseEditor"));
        }
        delete editor.data(); // nothing when closing freed it already
    }
    FEditorCaption.clear();
}

void TekKvObject::OnBeforeEditorClose(QObject *AEditor)
{
    // A form that is not the current editor must not clear the pointer.
    if (AEditor == FEditor.data())
        FEditor = nullptr;
}

bool TekKvObject::AcceptDrop(TekKvObject *KvObject)
{
    // The class name is compared instead of casting, so only a plain group takes drops; objects of
    // derived classes refuse them.
    if (ClassName() != QLatin1String("TekKvObject") || !KvObject)
        return false;
    static const QStringList refused = {QStringLiteral("TekKvRootObject"), QStringLiteral("TekKvRootMap"),
                                        QStringLiteral("TekKvCamera"), QStringLiteral("TekKvEarthSkyDome"),
                                        QStringLiteral("TekKvClusterGroup")};
    if (refused.contains(KvObject->ClassName(), Qt::CaseInsensitive))
        return false;
    // Members of a cluster group cannot be dragged out of it.
    if (dynamic_cast<TekKvClusterGroup *>(KvObject->Parent()))
        return false;
    return true;
}

namespace {
// Objects refreshed during the current group refresh: each is refreshed once,
// also when nested groups reach it from two levels.
std::set<TekKvObject *> *gRefreshed = nullptr;
} // namespace

// Refreshes the children and grandchildren, each at most once. If group A holds group B with
// object C, refreshing B already refreshes C through B's own call; when A then walks B's children,
// C is in the shared set and is skipped. The outermost call owns that set and the nested ones use
// it.
bool TekKvObject::RefreshData()
{
    std::set<TekKvObject *> refreshed;
    const bool outermost = gRefreshed == nullptr;
    if (outermost)
        gRefreshed = &refreshed;
    auto refresh = [](TekKvObject *o) {
        if (!gRefreshed->insert(o).second)
            return;
        ShowStatus(QStringLiteral("Refreshing object: ") + o->DisplayName());
        o->RefreshData();
    };
    try {
        ForEachChildObject([&](TekKvObject *child) {
            // This return leaves the callback for one child only; the children after it are passed
            // over in the same way while the stop request stands.
            if (StopSceneExtentMove())
                return;
            refresh(child);
            child->ForEachChildObject([&](TekKvObject *grandChild) { refresh(grandChild); });
            // Events are handled between children during a move of the scene extent, which gives a
            // stop request the chance to arrive before the next child.
            if (MovingSceneExtent())
                QCoreApplication::processEvents();
        });
    } catch (...) {
        // The pointer refers to a local of the outermost call, so it must be reset before the
        // exception leaves. A nested call leaves it to the outer one.
        if (outermost)
            gRefreshed = nullptr;
        throw;
    }
    if (outermost)
        gRefreshed = nullptr;
    return true;
}

void TekKvObject::UpdateOnline()
{
    FOnline = true;
    // An invalid colour is not equal to red, so TreeNodePostPaint draws no dot for the object.
    FOnlineColor = QColor();
    ForEachChildObject([](TekKvObject *o) { o->UpdateOnline(); });
}

void TekKvObject::SceneExtentChanged(const TqmExtent *OldExtent, const TqmExtent *NewExtent)
{
    // Each object drops its own extents before the notice goes on to its children, so the whole
    // subtree computes them anew on next use.
    ClearExtents();
    ForEachChildObject([&](TekKvObject *o) { o->SceneExtentChanged(OldExtent, NewExtent); });
}

void TekKvObject::GetUsedDatasets(QStringList &AStringList)
{
    // Datasets can be attached to the object itself or to its sub-objects, so both places are read
    // here, and likewise when searching or renaming. Child objects in the tree are not included.
    FDatasetHandles.GetUsedDatasets(AStringList);
    for (int i = 0; i < FSubObjects->Count(); ++i)
        FSubObjects->Items(i)->DatasetHandles().GetUsedDatasets(AStringList);
}

bool TekKvObject::UsesDataset(const QString &ADatasetName)
{
    if (FDatasetHandles.Contains(ADatasetName))
        return true;
    for (int i = 0; i < FSubObjects->Count(); ++i)
        if (FSubObjects->Items(i)->DatasetHandles().Contains(ADatasetName))
            return true;
    return false;
}

void TekKvObject::ReloadDataset(const QString &ADatasetName)
{
    if (UsesDataset(ADatasetName))
        ReloadDatasets();
}

void TekKvObject::ReloadDatasets()
{
    // The base reloads through its sub-objects; a dataset held directly by the object is not read
    // again here.
    FSubObjects->RefreshData();
}

void TekKvObject::RenameDataset(const QString &AOldDatasetName, const QString &ANewDatasetName)
{
    FDatasetHandles.RenameDataset(AOldDatasetName, ANewDatasetName);
    for (int i = 0; i < FSubObjects->Count(); ++i)
        FSubObjects->Items(i)->DatasetHandles().RenameDataset(AOldDatasetName, ANewDatasetName);
}

void TekKvObject::SubO_AssignSubObjects(TekSubObjects *ASubObjects)
{
    if (SubItems())
        SubItems()->AssignSubObjects(ASubObjects);
}

std::uint16_t TekKvObject::SubO_GetNewObjectID()
{
    // The last number given out is saved as SubObjectID, so numbering continues after a load: with
    // 7 saved, the next sub-object gets 8.
    return ++FSubObjectID;
}

void TekKvObject::SubO_DeletingObject(std::uint16_t ASubObjectID)
{
    if (SubItems())
        SubItems()->DeletingSubObject(ASubObjectID);
}

void TekKvObject::ObjectNameChanged(TekKvObject *AKvObject, const QString &AOldName, const QString &ANewName)
{
    ForEachChildObject([&](TekKvObject *o) { o->ObjectNameChanged(AKvObject, AOldName, ANewName); });
}

void TekKvObject::ObjectChanged(TekKvObject *AKvObject)
{
    // A group's extent may depend on what changed below it, so objects reached by the notice drop
    // their extents without checking whether they are concerned.
    ClearExtents();
    ForEachChildObject([&](TekKvObject *o) { o->ObjectChanged(AKvObject); });
}

void TekKvObject::ObjectDeleting(TekKvObject *AKvObject)
{
    ForEachChildObject([&](TekKvObject *o) { o->ObjectDeleting(AKvObject); });
}

void TekKvObject::ObjectVisibleChanged(TekKvObject *KvObject)
{
    ForEachChildObject([&](TekKvObject *o) { o->ObjectVisibleChanged(KvObject); });
}

// Adds the part to the selection, without a second entry if it is already there, and makes it the
// current one. Null just clears the current part; the parts selected earlier stay in the list and
// keep their flag.
void TekKvObject::SelectObject(TekKvObjectBase *ObjectBase)
{
    if (ObjectBase) {
        ObjectBase->FSelected = true;
        if (std::find(FSelectedObjects.begin(), FSelectedObjects.end(), ObjectBase) == FSelectedObjects.end())
            FSelectedObjects.push_back(ObjectBase);
        // A selected part that is freed leaves the selection.
        FreeNotification(ObjectBase);
    }
    FSelectedObject = ObjectBase;
}

void TekKvObject::UnSelectObject(TekKvObjectBase *ObjectBase)
{
    if (ObjectBase) {
        ObjectBase->FSelected = false;
        auto it = std::find(FSelectedObjects.begin(), FSelectedObjects.end(), ObjectBase);
        if (it != FSelectedObjects.end())
            FSelectedObjects.erase(it);
    }
    // No other part moves up as the current one, even when the list still holds some.
    FSelectedObject = nullptr;
}

void TekKvObject::Notification(TComponent *AComponent, TOperation Operation)
{
    if (Operation == TOperation::opRemove && AComponent) {
        // The component is being destroyed, so its address is compared and nothing in it is used.
        // The call to the base at the end is needed too, since that one clears the sub-items
        // pointer.
        auto it = std::find(FSelectedObjects.begin(), FSelectedObjects.end(), AComponent);
        if (it != FSelectedObjects.end())
            FSelectedObjects.erase(it);
        if (FSelectedObject == AComponent)
            FSelectedObject = nullptr;
    }
    TekKvObjectBase::Notification(AComponent, Operation);
}

TqmCoords *TekKvObject::GetPointData()
{
    QString info;
    return GetPointData(false, info);
}

void TekKvObject::GetXYData(TChartSeries *ChartSeries)
{
    if (!ChartSeries)
        return;
    ChartSeries->Clear();
    QString info;
    // GetPointData hands over a list the caller must free, which the unique_ptr does. A null
    // result leaves the series empty, as it was cleared before.
    const std::unique_ptr<TqmCoords> points(GetPointData(false, info));
    if (!points)
        return;
    for (int i = 0; i < points->Count(); ++i)
        ChartSeries->AddXY((*points)[i]->Easting(), (*points)[i]->Northing());
}

void TekKvObject::SetVisible(bool AValue)
{
    TekKvObjectBase::SetVisible(AValue);
    // The object's own visibility decides whether everything below it is hidden, so the whole
    // subtree is worked out again.
    UpdateHidden();
}

// Hidden means that some ancestor is invisible; the object's own Visible does not count. A visible
// child in a switched-off group has Visible true and Hidden true, and so reappears unchanged when
// the group is switched on.
void TekKvObject::UpdateHidden()
{
    bool hidden = false;
    for (TGLBaseSceneObject *p = Parent(); p; p = p->Parent()) {
        if (!p->Visible()) {
            hidden = true;
            break;
        }
    }
    SetHidden(hidden);
    ForEachChildObject([](TekKvObject *o) { o->UpdateHidden(); });
}

void TekKvObject::ClearExtents()
{
    FExtentObject.Clear();
    FExtentSource.Clear();
}

// Puts the child objects in descending order of name, ignoring case. The names are sorted
// ascending and then placed from the last one on: of A, B and C, C gets index 0, B index 1 and A
// index 2. Filling from index 0 upwards means a later move does not disturb places already filled.
// Children that are not TekKvObject end up behind them.
void TekKvObject::SortChildren()
{
    if (Count() > 1) {
        struct Entry
        {
            QString name;
            TekKvObject *object;
        };
        std::vector<Entry> list;
        ForEachChildObject([&](TekKvObject *o) { list.push_back({o->DisplayName(), o}); });
        std::stable_sort(list.begin(), list.end(), [](const Entry &a, const Entry &b) {
            return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
        });
        const int n = int(list.size());
        for (int i = n - 1; i >= 0; --i) {
            TekKvObject *o = list[size_t(i)].object;
            if (o->Index() != n - i - 1)
                o->SetIndex(n - i - 1);
        }
    }
    // The tree is refreshed even when there was nothing to sort.
    if (TekKalvoraManager *m = Manager())
        m->RefreshTree();
}

void TekKvObject::ShowChildren()
{
    ForEachChildObject([](TekKvObject *o) {
        // Children already visible are passed over, because SetVisible would walk their whole
        // subtree again.
        if (!o->Visible())
            o->SetVisible(true);
    });
}

void TekKvObject::HideChildren()
{
    ForEachChildObject([](TekKvObject *o) {
        if (o->Visible())
            o->SetVisible(false);
    });
}

namespace {
// Calls f for each map directly below the root map. Without the program object, the scene or a
// root map it does nothing, so callers need no checks of their own.
template <typename F> void ForEachMap(F f)
{
    TekKalvora *scene = KalvoraGlobal() ? KalvoraGlobal()->Kalvora() : nullptr;
    TekKvRootMap *rootMap = scene ? scene->KvRootMap() : nullptr;
    if (!rootMap)
        return;
    for (int i = 0; i < rootMap->Count(); ++i)
        if (auto *map = dynamic_cast<IekKvMap *>(rootMap->Children(i)))
            f(map);
}
} // namespace

void TekKvObject::ExtentMapDraw()
{
    ForEachMap([this](IekKvMap *map) {
        // Reading the two extents here computes them if they are empty, so drawing may start an
        // update.
        map->DrawExtentObject(ExtentObject());
        map->DrawExtentSource(ExtentSource());
    });
}

void TekKvObject::ExtentMapZoomTo(const TqmExtent *AExtent)
{
    // A null or empty extent gives the user a message and leaves the maps as they are.
    if (!AExtent || !AExtent->Populated2D()) {
        AskUser(QStringLiteral("Extent is not updated or may not be supported for this object type"),
                TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
        return;
    }
    ForEachMap([&](IekKvMap *map) {
        map->ZoomToExtent(AExtent);
        map->DrawExtentObject(ExtentObject());
        map->DrawExtentSource(ExtentSource());
    });
}

// Counts this object as well as those below it, at any depth: an active fence holding two active
// fences gives 3.
int TekKvObject::ActiveBlankingChildCount()
{
    int n = 0;
    if (auto *fence = dynamic_cast<IekKvFence *>(this); fence && fence->BlankingActive())
        ++n;
    ForEachChildObject([&](TekKvObject *o) { n += o->ActiveBlankingChildCount(); });
    return n;
}

// On return the object is enabled and marked as upgraded only if the user agreed and the refresh
// succeeded. FEnabled is written directly, because SetEnabled would run RefreshData itself. The
// caller has already set it to true, so the success branch does not touch it.
void TekKvObject::UpgradeRefreshPromt()
{
    const QChar cr(13);
    QString msg = QStringLiteral("The object ") + QLatin1Char('"') + DisplayName() + QLatin1Char('"')
                  + QStringLiteral(" has not been refreshed from source since the project was upgraded from an "
                                   "older version.")
                  + cr + cr
                  + QStringLiteral("Refreshing data from source will complete the upgrade process for this object.")
                  + cr + cr;
    if (Online()) {
        msg += QStringLiteral("Do you want to refresh data from source now?");
        TModalResult r = AskUser(msg, TMsgDlgType::mtConfirmation, TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo});
        if (r == TModalResult::mrYes) {
            if (RefreshData())
                FUpgradedKvmod7 = true;
            else
                FEnabled = false;
        } else {
            FEnabled = false;
        }
    } else {
        msg += QStringLiteral("However, data is currently offline and a refresh can not be carried out now. ");
        msg += QStringLiteral("Reconnect data to source and then enable the object.");
        AskUser(msg, TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
        FEnabled = false;
    }
    if (TekKalvoraManager *m = Manager())
        m->Repaint();
}

void TekKvObject::DoRender(const std::function<void()> &ARender)
{
    // Timing needs both this object and the program to have it switched on. ARender runs exactly
    // once either way.
    if (FPSCollect() && KalvoraGlobal() && KalvoraGlobal()->FPSCollect()) {
        QElapsedTimer t;
        t.start();
        ARender();
        int ms = int(t.elapsed());
        // The timer counts whole milliseconds, so a render of 0.6 ms reads as 0 and leaves the
        // last measured figure in place.
        if (ms > 0)
            FFPSTickCounts = ms;
    } else {
        ARender();
    }
}

bool TekKvObject::Editing() const
{
    // The scene's user interface keeps the edited object, not the objects themselves, so at most
    // one object is in editing at a time. Without a user interface the answer is false.
    IekKvSceneUi *ui = SceneUi();
    return ui && ui->EditedObject() == this;
}
