/*
 * Holds a list of scene objects with optional ownership, the fixed group nodes with their rules
 * for what may be dropped on them, the 3D cross cursor, and the scene that ties these together.
 * The scene's constructor makes three root nodes and then hangs the cursor under the temporary
 * one. Other views report a position through CursorMoved, which places the cross and rescales it
 * when needed. Scene and cursor keep raw pointers to parts that can be freed elsewhere, so both
 * clear them in Notification.
 */
#include "kvKalvora.h"

#include "kvKalvoraGlobal.h"
#include "kvKalvoraSettings.h"

#include <QObject>

#include <algorithm>

// ---------------------------------------------------------------------------
// TekKvObjects

TekKvObjects::~TekKvObjects()
{
    Clear();
}

// The returned index holds only until an earlier item is removed. An owning list needs distinct
// pointers, as Clear deletes once per entry.
int TekKvObjects::Add(TekKvObject *KvObject)
{
    FItems.push_back(KvObject);
    return int(FItems.size()) - 1;
}

TekKvObject *TekKvObjects::GetItem(int Index) const
{
    // The range test comes before the cast to size_t, which would turn -1 into a huge index.
    if (Index < 0 || Index >= Count())
        return nullptr;
    return FItems[size_t(Index)];
}

int TekKvObjects::IndexOf(const TekKvObject *KvObject) const
{
    auto it = std::find(FItems.begin(), FItems.end(), KvObject);
    return it == FItems.end() ? -1 : int(it - FItems.begin());
}

// An object that is not in the list is left alone, even by an owning list. The entry goes before
// the delete, so a destructor that looks at this list no longer finds the object.
void TekKvObjects::Remove(TekKvObject *KvObject)
{
    int i = IndexOf(KvObject);
    if (i < 0)
        return;
    FItems.erase(FItems.begin() + i);
    if (FOwnsObjects)
        delete KvObject;
}

void TekKvObjects::Clear()
{
    // The items move to a local list first, so FItems is already empty while the destructors run
    // and a call back into Remove finds nothing to free twice.
    std::vector<TekKvObject *> items;
    items.swap(FItems);
    if (FOwnsObjects)
        for (TekKvObject *o : items)
            delete o;
}

// ---------------------------------------------------------------------------
// Roots

TekKvRootObject::TekKvRootObject(TComponent *AOwner) : TekKvObject(AOwner)
{
    FDisplayName = QStringLiteral("Objects");
    FObjectType = TekKvObjectType::otObjectRootObject;
    FImageIndex = 31;
    FAllowRename = false;
    SetFPSCollect(false);
}

bool TekKvRootObject::AcceptDrop(TekKvObject *KvObject)
{
    if (!KvObject)
        return false;
    const QString cn = KvObject->ClassName();
    if (cn == QLatin1String("TekKvRootObject") || cn == QLatin1String("TekKvRootMap")
        || cn == QLatin1String("TekKvMap"))
        return false;
    if (dynamic_cast<TekKvClusterGroup *>(KvObject))
        return false;
    // dynamic_cast on a null parent gives null, so an object without a parent passes this test.
    if (dynamic_cast<TekKvClusterGroup *>(KvObject->Parent()))
        return false;
    return true;
}

TekKvRootMap::TekKvRootMap(TComponent *AOwner) : TekKvObject(AOwner)
{
    FDisplayName = QStringLiteral("Maps");
    FObjectType = TekKvObjectType::otObjectRootMap;
    FImageIndex = 32;
    FAllowRename = false;
    SetFPSCollect(false);
}

bool TekKvRootMap::AcceptDrop(TekKvObject *KvObject)
{
    return KvObject && KvObject->ClassName() == QLatin1String("TekKvMap");
}

TekKvClusterGroup::TekKvClusterGroup(TComponent *AOwner) : TekKvObject(AOwner)
{
    FDisplayName = QStringLiteral("Clusters");
    FObjectType = TekKvObjectType::otClusterGroup;
    FImageIndex = 0;
    FAllowRename = false;
    FHasVisibleProperty = false;
}

// The base result is dropped: the group reports success whatever TekKvObject::RefreshData
// returned.
bool TekKvClusterGroup::RefreshData()
{
    TekKvObject::RefreshData();
    return true;
}

// ---------------------------------------------------------------------------
// TekSceneMouse

TekSceneMouse::TekSceneMouse(TComponent *AOwner) : TekKvObjectBase(AOwner)
{
    // The nodes lie at 1 and -1 on one axis, so the scale is the half length: 200 gives an arm of
    // 400 from tip to tip. UpdateScale later resizes an arm by changing just that axis.
    auto makeArm = [this](const osg::Vec3d &from, const osg::Vec3d &to) {
        auto *l = new TGLLines(this);
        l->SetAntiAliased(true);
        l->SetNodesAspect(TGLLineNodesAspect::lnaInvisible);
        l->SetVisible(true);
        l->SetScale(200, 200, 200);
        AddChild(l);
        l->AddNode(from);
        l->AddNode(to);
        return l;
    };
    FGLLines1 = makeArm({1, 0, 0}, {-1, 0, 0});
    FGLLines2 = makeArm({0, 1, 0}, {0, -1, 0});
    FGLLines3 = makeArm({0, 0, 1}, {0, 0, -1});
    FElevationKnown = true;
    FFirstPosition = true;
    if (AOwner)
        FreeNotification(AOwner);
}

TekSceneMouse::~TekSceneMouse()
{
    if (Owner())
        RemoveFreeNotification(Owner());
}

void TekSceneMouse::Notification(TComponent *AComponent, TOperation Operation)
{
    if (Operation == TOperation::opRemove) {
        if (AComponent == FGLLines1)
            FGLLines1 = nullptr;
        else if (AComponent == FGLLines2)
            FGLLines2 = nullptr;
        else if (AComponent == FGLLines3)
            FGLLines3 = nullptr;
    }
    TekKvObjectBase::Notification(AComponent, Operation);
}

void TekSceneMouse::CursorMoved(QObject *ASender, double AEasting, double ANorthing, double AElevation,
                                bool AElevationKnown)
{
    // The viewer is recognised by its Qt class name. A null sender counts as another view and
    // shows the cursor.
    if (ASender && ASender->inherits("TekKalvoraViewer")) {
        SetVisible(false);
        return;
    }
    const double width = KalvoraGlobal() ? KalvoraGlobal()->Mouse3DWidth() : 1.0;
    for (TGLLines *l : {FGLLines1, FGLLines2, FGLLines3})
        if (l)
            l->SetLineWidth(width);
    SetEasting(AEasting);
    SetNorthing(ANorthing);
    SetElevation(AElevation);
    SetVisible(true);
    // FFirstPosition forces one UpdateScale on the first report, when the flag may not differ from
    // its initial true. For the reports known, known, unknown the scale is set on the first and
    // the third.
    if (AElevationKnown != FElevationKnown || FFirstPosition) {
        FElevationKnown = AElevationKnown;
        FFirstPosition = false;
        UpdateScale();
    }
}

void TekSceneMouse::UpdateScale()
{
    if (!FGLLines1 || !FGLLines2 || !FGLLines3)
        return;
    auto setAxis = [](TGLLines *l, int axis, double v) {
        osg::Vec3d s = l->Scale();
        s[axis] = v;
        l->SetScale(s);
    };
    if (FElevationKnown) {
        const double size = KalvoraGlobal() ? KalvoraGlobal()->Mouse3DSize() : 200.0;
        setAxis(FGLLines1, 0, size);
        setAxis(FGLLines2, 1, size);
        setAxis(FGLLines3, 2, size);
        FGLLines2->SetLinePattern(0xFFFF);
    } else {
        // Without an elevation the horizontal arms shrink to nothing and the vertical one becomes
        // a long dashed line: a VerticalScale of 2 gives 10000 each way from the position. The
        // pattern 0xCCCC is two bits on, two bits off.
        setAxis(FGLLines1, 0, 0);
        setAxis(FGLLines3, 2, 0);
        setAxis(FGLLines2, 1, ProjectSettings()->VerticalScale() * 5000);
        FGLLines2->SetLinePattern(0xCCCC);
    }
}

// ---------------------------------------------------------------------------
// TekKalvora

TekKalvora::TekKalvora(TComponent *AOwner, bool ARegister) : TGLScene(AOwner)
{
    if (ARegister && KalvoraGlobal()) {
        KalvoraGlobal()->SetKalvora(this);
        FRegistered = true;
    }
    auto makeRoot = [this](const char *name) {
        auto *r = new TGLSceneRootObject(this);
        r->SetName(QString::fromLatin1(name));
        Objects()->AddChild(r);
        return r;
    };
    // FRootTemp must exist before CreateSceneMouse, which adds the cursor to it.
    FRootObjects = makeRoot("RootObjects");
    FRootTemp = makeRoot("RootTemp");
    FRootPerm = makeRoot("RootPerm");
    CreateSceneMouse();
}

TekKalvora::~TekKalvora()
{
    // The cursor has to go while this body runs: afterwards a removal notice no longer reaches
    // this class's Notification.
    BeginDestroy();
    delete FSceneMouse; // forgets itself through the removal notice
    FSceneMouse = nullptr;
    // Do not leave the program-wide link to a freed scene.
    if (FRegistered && KalvoraGlobal() && KalvoraGlobal()->Kalvora() == this)
        KalvoraGlobal()->SetKalvora(nullptr);
}

void TekKalvora::CreateSceneMouse()
{
    delete FSceneMouse;
    FSceneMouse = nullptr;
    auto *mouse = new TekSceneMouse(this);
    FRootTemp->AddChild(mouse);
    FSceneMouse = mouse;
}

void TekKalvora::Notification(TComponent *AComponent, TOperation Operation)
{
    if (Operation == TOperation::opRemove) {
        if (AComponent == FSceneMouse)
            FSceneMouse = nullptr;
        else if (AComponent == FRootObjects)
            FRootObjects = nullptr;
        else if (AComponent == FRootTemp)
            FRootTemp = nullptr;
        else if (AComponent == FRootPerm)
            FRootPerm = nullptr;
    }
    TGLScene::Notification(AComponent, Operation);
}

namespace {
// A child that is not a TekKvObject is skipped together with all below it. With A holding A1 and a
// plain node that holds B, the count is 2: A and A1, but not B.
int CountBelow(const TGLBaseSceneObject *AParent)
{
    int n = 0;
    for (int i = 0; i < AParent->Count(); ++i)
        if (auto *o = dynamic_cast<const TekKvObject *>(AParent->Children(i)))
            n += 1 + CountBelow(o);
    return n;
}
} // namespace

int TekKalvora::CountKvObjects() const
{
    return FRootObjects ? CountBelow(FRootObjects) : 0;
}

// Looks at direct children only and returns the first match.
TekKvRootMap *TekKalvora::KvRootMap() const
{
    if (FRootObjects)
        for (int i = 0; i < FRootObjects->Count(); ++i)
            if (auto *r = dynamic_cast<TekKvRootMap *>(FRootObjects->Children(i)))
                return r;
    return nullptr;
}

TekKvRootObject *TekKalvora::KvRootObject() const
{
    if (FRootObjects)
        for (int i = 0; i < FRootObjects->Count(); ++i)
            if (auto *r = dynamic_cast<TekKvRootObject *>(FRootObjects->Children(i)))
                return r;
    return nullptr;
}
