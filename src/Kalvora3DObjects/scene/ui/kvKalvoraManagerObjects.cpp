/*
 * Creates and deletes scene objects for the object manager and checks their display names.
 * Creation and both selection-based deletions start from the tree's current selection, while
 * deletion by list looks each object up by display name. Each path changes the object tree first
 * and then rebuilds the visible tree, and the map objects list is updated when a camera or light
 * source is involved. The name checks only read the scene and change nothing.
 */
#include "kvKalvoraManagerObjects.h"

#include "kvClassRegistry.h"
#include "kvKalvora.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraManagerTree.h"
#include "kvObject.h"
#include "kvUserQuestion.h"

#include <algorithm>

namespace {

// The casts also match classes derived from the two roots, and a null pointer gives false.
bool IsRoot(const TekKvObject *AObject)
{
    return dynamic_cast<const TekKvRootObject *>(AObject) || dynamic_cast<const TekKvRootMap *>(AObject);
}

// Decides whether a deletion must also update the map objects list. Besides cameras and light
// sources, an object whose class name is exactly TekKvObject counts, in any letter case; a derived
// class with its own name does not. AObject must not be null.
bool IsMapObjectKind(const TekKvObject *AObject)
{
    const TekKvObjectType t = AObject->OwnObjectType();
    return t == TekKvObjectType::otCamera || t == TekKvObjectType::otLightSource
           || AObject->ClassName().compare(QLatin1String("TekKvObject"), Qt::CaseInsensitive) == 0;
}

} // namespace

TekKvObject *CreateNewObject(TekKalvoraManager *AManager, const QString &AClassName,
                             const std::function<void(TekKvObject *)> &APrepare)
{
    TekKvObject *parent = AManager ? AManager->SelectedKvObject() : nullptr;
    if (!parent) {
        AskUser(QStringLiteral("(TfMain.CreateNewObject) Unknown classname: ") + AClassName, TMsgDlgType::mtError,
                {TMsgDlgBtn::mbOK});
        return nullptr;
    }
    TekKvObject *o = CreateKvObjectByClassName(AClassName, parent);
    if (!o)
        return nullptr;
    o->SetIsNewObject(true);
    const TekKvObjectType t = o->OwnObjectType();
    if (t == TekKvObjectType::otCamera || t == TekKvObjectType::otEarthSkyDome)
        parent->Insert(0, o);
    else
        parent->AddChild(o);
    // The rebuilt tree opens the node, so the new object is in sight.
    parent->SetTreeNodeExpanded(true);
    AManager->RefreshTree();
    if (t == TekKvObjectType::otCamera || t == TekKvObjectType::otLightSource)
        AManager->UpdateMapObjectsList();
    AManager->UpdateProfiles();
    if (t == TekKvObjectType::otMap)
        o->SetVisible(true);
    // Runs after the object has its parent and the tree is rebuilt, but before the editor opens,
    // so the editor starts with whatever APrepare has set.
    if (APrepare)
        APrepare(o);
    o->ShowEditor();
    return o;
}

bool DeleteObjects(TekKalvoraManager *AManager, const QStringList &AList)
{
    TekKalvora *scene = TekKalvoraManager::Scene();
    TekKvRootObject *objects = scene ? scene->KvRootObject() : nullptr;
    // Each name is looked up only when its turn comes, after the earlier deletions. Names that
    // find nothing or a root are skipped, and the result is still true.
    for (int i = AList.size() - 1; i >= 0; --i)
        if (TekKvObject *o = TekKalvoraManager::GetKvObject(AList.at(i), {}, objects); o && !IsRoot(o))
            AManager->DeleteObject(o);
    AManager->RefreshTree();
    return true;
}

// False means that the user declined or that the tree's DeleteObject returned false.
bool DeleteSelectedObject(TekKalvoraManagerTree *ATree)
{
    TekKvObject *o = ATree->SelectedKvObject();
    if (!o || IsRoot(o))
        return true;
    if (AskUser(QStringLiteral("Delete object: ") + o->DisplayName()
                    + QStringLiteral("\r\rRemark: Related dataset and data source are not deleted. Use dataset and "
                                     "data source managers to do this"),
                TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
        != TModalResult::mrYes)
        return false;
    // Read before the deletion, because o must not be used afterwards.
    const bool mapList = IsMapObjectKind(o);
    const bool result = ATree->DeleteObject(o);
    if (mapList)
        ATree->UpdateMapObjectsList();
    ATree->RefreshTree();
    return result;
}

bool DeleteSelectedObjects(TekKalvoraManagerTree *ATree)
{
    std::vector<TekKvObject *> list;
    for (TekKvNode *n : ATree->SelectedNodes())
        if (TekKvObject *o = n->KvObject(); o && !IsRoot(o))
            list.push_back(o);
    QString text = QStringLiteral("Delete objects: \r\r");
    for (TekKvObject *o : list)
        text += o->DisplayName() + QLatin1Char('\r');
    if (AskUser(text, TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}) != TModalResult::mrYes)
        return false;
    // A selected object inside another selected one goes with its ancestor.
    std::vector<TekKvObject *> top;
    // With a group G and its child C both selected, C is dropped because G is its ancestor, so
    // only G is deleted. Without this, C could be deleted twice, the second time through a
    // dangling pointer.
    for (TekKvObject *o : list)
        if (std::none_of(list.begin(), list.end(), [o](TekKvObject *a) { return a != o && a->IsAncestorOf(o); }))
            top.push_back(o);
    bool mapList = false;
    ATree->ClearObjectSelection();
    for (auto it = top.rbegin(); it != top.rend(); ++it) {
        // Tested before DeleteObject, while the object still exists; once true, the flag stays
        // true for the rest of the loop.
        mapList = mapList || IsMapObjectKind(*it);
        ATree->DeleteObject(*it);
    }
    if (mapList)
        ATree->UpdateMapObjectsList();
    ATree->RefreshTree();
    return true;
}

bool CheckAllObjectNames()
{
    QStringList found;
    bool any = false;
    TekKalvoraManager::IdenticalNames(found, any, false);
    if (!any)
        return true;
    return AskUser(QStringLiteral("Multiple objects have identical names\rIt is recommended that all objects have "
                                  "unique names.\r\r")
                       + found.join(QLatin1Char('\r')) + QStringLiteral("\rProceed anyway?"),
                   TMsgDlgType::mtWarning, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
           == TModalResult::mrYes;
}

// The class name must match exactly, but display names are compared in lower case: an existing
// group "Ore" rejects "ORE". With no groups in the scene, every name passes.
bool ValidateAttributeGroupName(const QString &AName)
{
    std::vector<TekKvObject *> groups;
    TekKalvoraManager::GetKvObjects(
        groups, [](TekKvObject *o) { return o->ClassName() == QLatin1String("TekKvAttributeGroup"); });
    const QString lower = AName.toLower();
    return std::none_of(groups.begin(), groups.end(),
                        [&lower](TekKvObject *g) { return g->DisplayName().toLower() == lower; });
}
