/*
 * Holds the sub-objects of a scene object, the items they place at its parts, and the factories
 * that rebuild both from saved class names. A sub-object owns its settings; an item refers to it
 * by a pointer for use and by a numeric ID for storage. After a cache load only the ID is known,
 * so AssignSubObjects has to follow before items act on their sub-object. Items hang in a
 * container below the part, and the container passes detail, scale and material updates on to
 * them. Mouse events go the other way, from the item to its host.
 */
#include "kvSubObjects.h"

#include "kvCacheFile.h"
#include "kvClassRegistry.h"

#include "qmXMLUtils.h"

#include <QDomDocument>
#include <QMap>
#include "kvFormHost.h"

#include <algorithm>

// ---------------------------------------------------------------------------
// TekSubObject

TekSubObject::TekSubObject(IekSubObjectsHost *ASubObjectsHost)
    : TComponent(nullptr), FDS(std::make_unique<TekDatasetHandle>()), FSubObjectsHost(ASubObjectsHost)
{
    // The list receives a plain pointer; the handle itself stays owned by FDS.
    FDatasetHandles.Add(FDS.get());
}

TekSubObject::~TekSubObject()
{
    if (FEditor) {
        // The member is cleared before the form is closed, so code that runs during Close finds no
        // editor here. The guarded local pointer turns null if closing already frees the form, and
        // the delete then does nothing.
        QPointer<QObject> editor = FEditor;
        FEditor = nullptr;
        FormHost()->Close(editor);
        delete editor.data();
    }
}

// One editor exists per sub-object. When it is already open it is brought to the front and the
// AOnApply of this call is dropped.
void TekSubObject::ShowEditor(TNotifyEvent AOnApply)
{
    if (FEditor) {
        FormHost()->BringToFront(FEditor);
        return;
    }
    QObject *editor = CreateEditor(std::move(AOnApply));
    if (!editor)
        return;
    FEditor = editor; // guarded: forgotten when the form is freed
    FormHost()->Show(editor);
}

void TekSubObject::SaveXML(QDomDocument &AXMLDocument, QDomElement ASubObjectNode)
{
    // The class name is read by TekSubObjects::LoadXML to choose the class, not by LoadXML below.
    XMLWriteString(ASubObjectNode, QStringLiteral("ClassName"), ClassName());
    XMLWriteInteger(ASubObjectNode, QStringLiteral("SubObjectID"), FSubObjectID);
    XMLWriteString(ASubObjectNode, QStringLiteral("DisplayName"), FDisplayName);
    XMLWriteBool(ASubObjectNode, QStringLiteral("Active"), FActive);
    XMLWriteString(ASubObjectNode, QStringLiteral("DatasetName"), GetDatasetName());
    XMLWriteBool(ASubObjectNode, QStringLiteral("GeometryVisible"), FGeometryVisible);
    XMLWriteBool(ASubObjectNode, QStringLiteral("ProfileVisible"), FProfileVisible);
    // Writes one node per list with the children FieldName0, FieldName1 and so on; an empty list
    // still leaves its empty node.
    auto writeNames = [&](const QString &name, const QStringList &names) {
        QDomElement node = AXMLDocument.createElement(name);
        ASubObjectNode.appendChild(node);
        for (int i = 0; i < names.size(); ++i)
            XMLWriteString(node, QStringLiteral("FieldName") + QString::number(i), names.at(i));
    };
    writeNames(QStringLiteral("FieldNamesNum"), FFieldNamesNum);
    writeNames(QStringLiteral("FieldNamesStr"), FFieldNamesStr);
}

// Missing single values keep what the object has, but the two name lists are replaced: a missing
// list node leaves the list empty.
void TekSubObject::LoadXML(const QDomDocument &AXMLDocument, const QDomElement &ASubObjectNode, QChar AXMLDecimalSep)
{
    // The ID is 16 bits wide, so a larger stored number wraps: 65537 becomes 1.
    FSubObjectID = std::uint16_t(XMLReadInteger(ASubObjectNode, QStringLiteral("SubObjectID"), FSubObjectID));
    FDisplayName = XMLReadString(ASubObjectNode, QStringLiteral("DisplayName"), FDisplayName);
    SetActive(XMLReadBool(ASubObjectNode, QStringLiteral("Active"), FActive));
    SetDatasetName(XMLReadString(ASubObjectNode, QStringLiteral("DatasetName"), GetDatasetName()));
    FGeometryVisible = XMLReadBool(ASubObjectNode, QStringLiteral("GeometryVisible"), FGeometryVisible);
    FProfileVisible = XMLReadBool(ASubObjectNode, QStringLiteral("ProfileVisible"), FProfileVisible);
    auto readNames = [&](const QString &name, QStringList &names) {
        names.clear();
        QDomElement node = XMLFindChildNode(ASubObjectNode, name);
        if (node.isNull())
            return;
        // The child count is the upper bound for the numbered names. Empty names are left out and
        // later ones move up: "A", "", "B" loads as a list of two.
        const int n = node.childNodes().count();
        for (int i = 0; i < n; ++i) {
            QString s = XMLReadString(node, QStringLiteral("FieldName") + QString::number(i), QString());
            if (!s.isEmpty())
                names.append(s);
        }
    };
    readNames(QStringLiteral("FieldNamesNum"), FFieldNamesNum);
    readNames(QStringLiteral("FieldNamesStr"), FFieldNamesStr);
}

// ---------------------------------------------------------------------------
// TekSubObjects

TekSubObjects::~TekSubObjects() = default;

// Compares addresses, not IDs; -1 means that the list does not hold the object.
int TekSubObjects::IndexOf(const TekSubObject *ASubObject) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == ASubObject)
            return int(i);
    return -1;
}

// Takes ownership and returns the new index, or -1 for a null pointer. Equal SubObjectIDs are not
// checked here.
int TekSubObjects::Add(std::unique_ptr<TekSubObject> ASubObject)
{
    if (!ASubObject)
        return -1;
    FItems.push_back(std::move(ASubObject));
    return int(FItems.size()) - 1;
}

// A pointer that is not in the list is ignored. After a successful call the caller's pointer is no
// longer valid.
void TekSubObjects::Remove(TekSubObject *ASubObject)
{
    int i = IndexOf(ASubObject);
    if (i >= 0)
        FItems.erase(FItems.begin() + i); // frees it; bound sub-items forget it
}

void TekSubObjects::Clear()
{
    FItems.clear();
}

void TekSubObjects::SaveXML(QDomDocument &AXMLDocument, QDomElement AObjectNode, const QString &ANodeName)
{
    QDomElement listNode = AXMLDocument.createElement(ANodeName);
    AObjectNode.appendChild(listNode);
    for (auto &s : FItems) {
        QDomElement node = AXMLDocument.createElement(QStringLiteral("SubObject"));
        listNode.appendChild(node);
        s->SaveXML(AXMLDocument, node);
    }
}

// Appends to the list; call Clear first when the loaded entries are to replace the present ones. A
// missing list node changes nothing.
void TekSubObjects::LoadXML(const QDomDocument &AXMLDocument, const QDomElement &AObjectNode, const QString &ANodeName,
                            QChar AXMLDecimalSep)
{
    QDomElement listNode = XMLFindChildNode(AObjectNode, ANodeName);
    if (listNode.isNull())
        return;
    for (QDomElement node = listNode.firstChildElement(); !node.isNull(); node = node.nextSiblingElement()) {
        QString className = XMLReadString(node, QStringLiteral("ClassName"), QString());
        std::unique_ptr<TekSubObject> s(TekSubObjectFactory::CreateSubObject(className, FSubObjectsHost));
        if (!s)
            continue; // unknown classes are skipped
        // The plain pointer stays valid after the move, since the list holds pointers and the
        // object itself does not change its place.
        TekSubObject *raw = s.get();
        Add(std::move(s));
        raw->LoadXML(AXMLDocument, node, AXMLDecimalSep);
    }
}

void TekSubObjects::RefreshData()
{
    for (auto &s : FItems)
        s->RefreshData();
}

// ---------------------------------------------------------------------------
// TekSubItem

TekSubItem::TekSubItem(TComponent *AOwner, IekSubItemsHost *ASubItemsHost)
    : TGLDummyCube(AOwner), FSubItemsHost(ASubItemsHost)
{
}

TekSubItem::~TekSubItem()
{
    // Closes and frees an open editor, which would otherwise outlive the item it edits.
    SetEditorVisible(false);
}

// Keeps pointer, ID and free notification in step. Setting null on an item that is already unbound
// returns early, so an ID read from the cache survives; unbinding a bound item sets the ID to 0.
void TekSubItem::SetSubObject(TekSubObject *Value)
{
    if (FSubObject == Value)
        return;
    if (FSubObject)
        RemoveFreeNotification(FSubObject);
    FSubObject = Value;
    if (FSubObject) {
        // A freed sub-object unbinds itself from its sub-items.
        FreeNotification(FSubObject);
        FSubObjectID = FSubObject->SubObjectID();
    } else {
        FSubObjectID = 0;
    }
}

// Only the pointer is dropped when the sub-object is freed. The ID stays, so the item can still be
// found by DeletingSubObject or bound again by AssignSubObjects.
void TekSubItem::Notification(TComponent *AComponent, TOperation Operation)
{
    if (Operation == TOperation::opRemove && AComponent == FSubObject)
        FSubObject = nullptr;
    TGLDummyCube::Notification(AComponent, Operation);
}

bool TekSubItem::EditorVisible() const
{
    return FEditor && FormHost()->IsVisible(FEditor);
}

// Showing twice reuses the open form. Hiding does not keep the form but closes and frees it, so
// the next show creates a new one. CreateEditor may return null, and then nothing is shown.
void TekSubItem::SetEditorVisible(bool Value)
{
    if (Value) {
        if (FEditor) {
            FormHost()->BringToFront(FEditor);
            return;
        }
        QObject *editor = CreateEditor();
        if (editor) {
            FEditor = editor;
            FormHost()->Show(editor);
        }
    } else if (FEditor) {
        QPointer<QObject> editor = FEditor;
        FEditor = nullptr;
        FormHost()->Close(editor);
        delete editor.data();
    }
}

// The only mouse handler here that tells the host which item was hit; the others pass on just the
// event. Without a host the event is dropped.
void TekSubItem::MouseDblClick(TComponent *Sender)
{
    if (FSubItemsHost)
        FSubItemsHost->SubI_MouseDblClick(this);
}

void TekSubItem::MouseDown(TComponent *Sender, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (FSubItemsHost)
        FSubItemsHost->SubI_MouseDown(Button, Shift, X, Y);
}

void TekSubItem::MouseMove(TComponent *Sender, TShiftState Shift, int X, int Y)
{
    if (FSubItemsHost)
        FSubItemsHost->SubI_MouseMove(Shift, X, Y);
}

void TekSubItem::MouseUp(TComponent *Sender, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (FSubItemsHost)
        FSubItemsHost->SubI_MouseUp(Button, Shift, X, Y);
}

void TekSubItem::MouseShowInfo(TComponent *Sender)
{
    if (FSubItemsHost)
        FSubItemsHost->SubI_MouseShowInfo();
}

// The sub-object is stored by its ID alone, as a pointer has no meaning in a file. The class name
// comes before this record and is written by the container.
void TekSubItem::SaveStream(TekKvCacheFile *ACacheFile)
{
    ACacheFile->WriteWor(FSubObjectID);
    ACacheFile->WriteDbl(FEasting);
    ACacheFile->WriteDbl(FNorthing);
    ACacheFile->WriteDbl(FElevation);
}

// Reads in the order of SaveStream and sets the ID without binding, so SubObject() is not filled
// in by this call.
void TekSubItem::LoadStream(TekKvCacheFile *ACacheFile)
{
    FSubObjectID = ACacheFile->ReadWor();
    FEasting = ACacheFile->ReadDbl();
    FNorthing = ACacheFile->ReadDbl();
    FElevation = ACacheFile->ReadDbl();
}

// Gives the item the inverse of the part's scale so that it is not stretched along with the part:
// a part scale of (2, 1, 4) gives (0.5, 1, 0.25). The part is two levels up, above the container,
// so the item must already be in the tree; otherwise nothing changes.
void TekSubItem::UpdateCommonSettings()
{
    TGLBaseSceneObject *container = Parent();
    TGLBaseSceneObject *part = container ? container->Parent() : nullptr;
    if (!part)
        return;
    const osg::Vec3d s = part->Scale();
    // A scale of 0 has no inverse and is answered with 1, which avoids a division by zero.
    auto inv = [](double v) { return v != 0 ? 1.0 / v : 1.0; };
    FGLScaleX = float(inv(s.x()));
    FGLScaleY = float(inv(s.y()));
    FGLScaleZ = float(inv(s.z()));
    SetScale(FGLScaleX, FGLScaleY, FGLScaleZ);
}

// Sets the height of both points to 0, so a camera straight above is at distance 0 however high it
// is. Offsets of 300 in x and 400 in z give 500. The two member vectors are work space overwritten
// by each call.
double TekSubItem::HorizontalCameraDistance(const TRenderContextInfo &rci)
{
    osg::Vec3d p = AbsolutePosition();
    FVDSelf.set(p.x(), 0, p.z());
    FVDCam.set(rci.cameraPosition.x(), 0, rci.cameraPosition.z());
    return (FVDSelf - FVDCam).length();
}

// ---------------------------------------------------------------------------
// TekSubItems

TekSubItems::TekSubItems(TComponent *AOwner, IekSubItemsHost *ASubItemsHost)
    : TGLDummyCube(AOwner), FSubItemsHost(ASubItemsHost)
{
}

// The container may have other children as well; only sub-items count, and this is the count that
// LoadStream needs for what SaveStream wrote.
int TekSubItems::ItemCount() const
{
    int n = 0;
    for (int i = 0; i < Count(); ++i)
        if (dynamic_cast<TekSubItem *>(Children(i)))
            ++n;
    return n;
}

// Index counts sub-items only: with the children other, A, B, Item(1) is B. An index out of range
// gives null. Each call searches from the start, so ForEachItem is the cheaper way to visit them
// all.
TekSubItem *TekSubItems::Item(int Index) const
{
    int n = 0;
    for (int i = 0; i < Count(); ++i)
        if (auto *s = dynamic_cast<TekSubItem *>(Children(i)))
            if (n++ == Index)
                return s;
    return nullptr;
}

// The function passed in must not add or remove children, because the loop goes by position and
// would skip or repeat items.
template <typename F> void TekSubItems::ForEachItem(F f)
{
    for (int i = 0; i < Count(); ++i)
        if (auto *s = dynamic_cast<TekSubItem *>(Children(i)))
            f(s);
}

// Writes a class name and a record per item but no count, so the caller has to keep the count and
// hand it to LoadStream.
void TekSubItems::SaveStream(TekKvCacheFile *ACacheFile)
{
    ForEachItem([&](TekSubItem *s) {
        ACacheFile->WriteStr(s->ClassName());
        s->SaveStream(ACacheFile);
    });
}

void TekSubItems::LoadStream(TekKvCacheFile *ACacheFile, int ACount)
{
    for (int i = 0; i < ACount; ++i) {
        QString className = ACacheFile->ReadStr();
        // The smart pointer frees the item if reading its record throws; release below gives it up
        // once the record is complete.
        std::unique_ptr<TekSubItem> s(TekSubItemFactory::CreateSubItem(className, this, FSubItemsHost));
        if (!s)
            // An unknown class leaves its data unread: the rest of the record
            // cannot be located, so reading stops here with a clear error.
            throw ECacheFileException(QStringLiteral("Unknown sub item class in cache file: ") + className);
        s->LoadStream(ACacheFile);
        AddChild(s.release());
    }
}

// Binds each item to the first sub-object with its ID. Items without a match keep the binding they
// have, and a null list changes nothing.
void TekSubItems::AssignSubObjects(TekSubObjects *ASubObjects)
{
    ForEachItem([&](TekSubItem *s) {
        if (!ASubObjects)
            return;
        for (int i = 0; i < ASubObjects->Count(); ++i) {
            if (ASubObjects->Items(i)->SubObjectID() == s->SubObjectID()) {
                s->SetSubObject(ASubObjects->Items(i));
                return;
            }
        }
    });
}

void TekSubItems::DeletingSubObject(std::uint16_t ASubObjectID)
{
    // Runs backwards because each delete shortens the child list: removing child 2 moves child 3
    // to its place, and that one has been visited already. Matching by ID also catches items that
    // are not bound at the moment.
    for (int i = Count() - 1; i >= 0; --i) {
        auto *s = dynamic_cast<TekSubItem *>(Children(i));
        if (s && s->SubObjectID() == ASubObjectID)
            delete s; // leaves this container on its way
    }
}

void TekSubItems::SetVisible_Detail_On()
{
    ForEachItem([](TekSubItem *s) { s->SetVisible_Detail_On(); });
}

void TekSubItems::SetVisible_Detail_Off()
{
    ForEachItem([](TekSubItem *s) { s->SetVisible_Detail_Off(); });
}

void TekSubItems::UpdateCommonSettings()
{
    ForEachItem([](TekSubItem *s) { s->UpdateCommonSettings(); });
}

void TekSubItems::UpdateCommonMaterial()
{
    ForEachItem([](TekSubItem *s) { s->UpdateCommonMaterial(); });
}

void TekSubItems::UpdateVerticalScale()
{
    // The call is virtual, so a document item refits its width as well as its height.
    ForEachItem([](TekSubItem *s) { s->UpdateVerticalScale(); });
}

// ---------------------------------------------------------------------------
// TekSubItemsHosts

TekSubItemsHosts::~TekSubItemsHosts()
{
    // Parts are freed only if this list owns them; otherwise they belong to someone else and must
    // outlive their use here.
    if (FOwnsObjects)
        for (TComponent *c : FItems)
            delete c;
}

// Items and IDs are parallel lists with the same index, while the lookup map ignores case. Adding
// "W1" and then "w1" stores both, at 0 and 1, but a lookup of either text finds the part at 0.
int TekSubItemsHosts::Add(TComponent *AObject, const QString &AIDStr)
{
    FItems.push_back(AObject);
    FIDs.append(AIDStr);
    const int index = int(FItems.size()) - 1;
    const QString key = AIDStr.toLower();
    if (!FIndex.contains(key))
        FIndex.insert(key, index); // the first of equal identifiers wins
    return index;
}

// Null means that no part has this identifier; callers have to test for it.
TComponent *TekSubItemsHosts::GetItemHost(const QString &AIDStr) const
{
    auto it = FIndex.constFind(AIDStr.toLower());
    return it == FIndex.constEnd() ? nullptr : FItems[size_t(*it)];
}

// ---------------------------------------------------------------------------
// Factories

namespace {
// The static table exists once per Factory type, and the list of known names counts only on the
// first call. Two factories of the same type would share one table; these two differ in their
// parameters. Known names start with an empty maker, which tells a class not yet registered from
// an unknown one.
template <typename Factory> QMap<QString, Factory> &Table(const QStringList &known)
{
    static QMap<QString, Factory> table = [&] {
        QMap<QString, Factory> t;
        for (const QString &k : known)
            t.insert(k.toLower(), Factory{});
        return t;
    }();
    return table;
}

QMap<QString, TekSubObjectFactory::Factory> &SubObjectTable()
{
    return Table<TekSubObjectFactory::Factory>({QStringLiteral("TekSubObjectPlaneDoc")});
}

QMap<QString, TekSubItemFactory::Factory> &SubItemTable()
{
    return Table<TekSubItemFactory::Factory>({QStringLiteral("TekSubItemPlaneDoc")});
}
} // namespace

// Has three outcomes: null for an unknown name, an exception for a known name without a maker, and
// otherwise a new object that the caller owns. TekSubObjects::LoadXML skips the entry on null, but
// the exception ends its loading.
TekSubObject *TekSubObjectFactory::CreateSubObject(const QString &AClassName, IekSubObjectsHost *ASubObjectsHost)
{
    auto &t = SubObjectTable();
    auto it = t.find(AClassName.toLower());
    if (it == t.end())
        return nullptr;
    if (!*it)
        throw EClassNotRegistered(AClassName);
    return (*it)(ASubObjectsHost);
}

// Registering a name again replaces its maker, and names that differ only in case are the same
// entry.
void TekSubObjectFactory::RegisterClass(const QString &AClassName, Factory AFactory)
{
    SubObjectTable().insert(AClassName.toLower(), std::move(AFactory));
}

// Answers like CreateSubObject, but null weighs more here: TekSubItems::LoadStream cannot skip a
// record of unknown length and throws.
TekSubItem *TekSubItemFactory::CreateSubItem(const QString &AClassName, TComponent *AOwner,
                                             IekSubItemsHost *ASubItemsHost)
{
    auto &t = SubItemTable();
    auto it = t.find(AClassName.toLower());
    if (it == t.end())
        return nullptr;
    if (!*it)
        throw EClassNotRegistered(AClassName);
    return (*it)(AOwner, ASubItemsHost);
}

void TekSubItemFactory::RegisterClass(const QString &AClassName, Factory AFactory)
{
    // Adds names beyond the known list too, so a new item class needs only this call to become
    // loadable.
    SubItemTable().insert(AClassName.toLower(), std::move(AFactory));
}
