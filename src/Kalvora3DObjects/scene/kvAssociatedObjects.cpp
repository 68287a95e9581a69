/*
 * Finds related objects by scanning the scene afresh on each call: GetAllAssociables collects the
 * candidates of one kind and the name helpers pick the matches. The Add routines each follow one
 * relation and append to the caller's list without clearing it. GetAssociatedObjects chains them,
 * so what one step found is the input of the next. No link between objects is stored here, so
 * renaming an object can change the next result. Setting a colour touches a single object, and the
 * colour dialog is reached through the editor registry.
 */
#include "kvAssociatedObjects.h"

#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvObject.h"
#include "kvObjectEditors.h"
#include "kvUserQuestion.h"

#include <algorithm>

namespace {

// The class name a map layer names when it shows a point set.
const QString kPointSetClassName = QStringLiteral("TekKvXYZPoints");

// Both name helpers reject an empty first name. QString treats two empty strings as equal, so
// without that test a point set that names no surface would match an unnamed one.
bool sameNameIgnoringCase(const QString &A, const QString &B)
{
    return !A.isEmpty() && A.compare(B, Qt::CaseInsensitive) == 0;
}

bool sameNameExactly(const QString &A, const QString &B)
{
    return !A.isEmpty() && A == B;
}

bool contains(const TekKvAssociableList &AList, const IekKvAssociable *AItem)
{
    return std::find(AList.begin(), AList.end(), AItem) != AList.end();
}

void addOnce(TekKvAssociableList &AList, IekKvAssociable *AItem)
{
    // The search before the append keeps nil and duplicates out; entries the caller put there
    // earlier count too.
    if (AItem && !contains(AList, AItem))
        AList.push_back(AItem);
}

bool isKind(const IekKvAssociable *AItem, TekKvAssociableKind AKind)
{
    return AItem && AItem->AssociableKind() == AKind;
}

// The surface a point set's interpolation replaces (the first in scene order).
IekKvAssociable *replacedSurface(const IekKvAssociable *APointSet)
{
    if (!isKind(APointSet, TekKvAssociableKind::akPointSet))
        return nullptr;
    const QString name = APointSet->AssociableSurfaceName();
    // The first match ends the search, so a later surface with the same name is not considered.
    for (IekKvAssociable *s : GetAllAssociables(TekKvAssociableKind::akSurface))
        if (sameNameIgnoringCase(name, s->AssociableName()))
            return s;
    return nullptr;
}

bool layerShowsPointSet(const IekKvAssociable *ALayer, const IekKvAssociable *APointSet)
{
    // The class name must match exactly, while the object name may differ in case: a layer based
    // on "wells" shows the point set "Wells".
    return ALayer->AssociableBaseClassName() == kPointSetClassName
           && sameNameIgnoringCase(ALayer->AssociableBaseObjectName(), APointSet->AssociableName());
}

void announceChange(IekKvAssociable *AItem)
{
    TekKvObject *object = AItem->AssociableObject();
    // The manager is told about scene objects only, so map point layers and items that give no
    // object end here.
    if (!object || AItem->AssociableKind() == TekKvAssociableKind::akMapPointLayer)
        return;
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvoraManager *manager = g->KalvoraManager())
            manager->ObjectChanged(object);
}

} // namespace

IekKvAssociable *AssociableOf(TekKvObject *AObject)
{
    return dynamic_cast<IekKvAssociable *>(AObject);
}

TekKvAssociableList GetAllAssociables(TekKvAssociableKind AKind)
{
    TekKvAssociableList result;
    std::vector<TekKvObject *> objects;
    // Hosts are collected as well, because a host may have no associable role of its own and its
    // parts would otherwise be missed.
    TekKalvoraManager::GetKvObjects(objects, [](TekKvObject *o) {
        return dynamic_cast<IekKvAssociable *>(o) != nullptr || dynamic_cast<IekKvAssociableHost *>(o) != nullptr;
    });
    for (TekKvObject *o : objects) {
        // An object with both roles comes before its own parts in the result.
        if (IekKvAssociable *a = AssociableOf(o); isKind(a, AKind))
            result.push_back(a);
        if (auto *host = dynamic_cast<IekKvAssociableHost *>(o)) {
            TekKvAssociableList parts;
            host->GetAssociableParts(parts);
            for (IekKvAssociable *p : parts)
                if (isKind(p, AKind))
                    result.push_back(p);
        }
    }
    return result;
}

// AName is written only on success, so the caller's text survives a false result.
bool GetReplacedSurfaceName(IekKvAssociable *APointSet, QString &AName)
{
    if (IekKvAssociable *s = replacedSurface(APointSet)) {
        AName = s->AssociableName();
        return true;
    }
    return false;
}

bool GetAssociatedPointsName(IekKvAssociable *ASurface, QString &AName)
{
    if (!isKind(ASurface, TekKvAssociableKind::akSurface))
        return false;
    bool found = false;
    // The loop has no early exit, so a later point set overwrites the name of an earlier one.
    // AddReplacingPointSets lists them all instead.
    for (IekKvAssociable *p : GetAllAssociables(TekKvAssociableKind::akPointSet))
        if (sameNameIgnoringCase(p->AssociableSurfaceName(), ASurface->AssociableName())) {
            AName = p->AssociableName();
            found = true;
        }
    return found;
}

void GetLayersUsingSurface(IekKvAssociable *ASurface, TekKvAssociableList &AList, bool AWithTop)
{
    if (!isKind(ASurface, TekKvAssociableKind::akSurface))
        return;
    // One condition covers both surfaces, so a layer that names this surface as bottom and top is
    // still added once.
    const QString name = ASurface->AssociableName();
    for (IekKvAssociable *l : GetAllAssociables(TekKvAssociableKind::akSolidLayer))
        if (sameNameExactly(l->AssociableSurfaceName(), name)
            || (AWithTop && sameNameExactly(l->AssociableTopSurfaceName(), name)))
            addOnce(AList, l);
}

void AddLayerBottomSurface(IekKvAssociable *ASolidLayer, TekKvAssociableList &AList)
{
    if (!isKind(ASolidLayer, TekKvAssociableKind::akSolidLayer))
        return;
    const QString name = ASolidLayer->AssociableSurfaceName();
    for (IekKvAssociable *s : GetAllAssociables(TekKvAssociableKind::akSurface))
        if (sameNameExactly(name, s->AssociableName())) {
            // The search ends at the first surface of that name, even when it was already in the
            // list.
            addOnce(AList, s);
            return;
        }
}

void AddReplacedSurface(IekKvAssociable *APointSet, TekKvAssociableList &AList)
{
    addOnce(AList, replacedSurface(APointSet));
}

void AddReplacingPointSets(IekKvAssociable *ASurface, TekKvAssociableList &AList)
{
    if (!isKind(ASurface, TekKvAssociableKind::akSurface))
        return;
    for (IekKvAssociable *p : GetAllAssociables(TekKvAssociableKind::akPointSet))
        if (sameNameIgnoringCase(p->AssociableSurfaceName(), ASurface->AssociableName()))
            addOnce(AList, p);
}

void AddMapPointLayers(IekKvAssociable *APointSet, TekKvAssociableList &AList)
{
    if (!isKind(APointSet, TekKvAssociableKind::akPointSet))
        return;
    for (IekKvAssociable *l : GetAllAssociables(TekKvAssociableKind::akMapPointLayer))
        if (layerShowsPointSet(l, APointSet))
            addOnce(AList, l);
}

void GetAssociatedObjects(IekKvAssociable *AObject, TekKvAssociableList &AList)
{
    if (!AObject)
        return;
    // Index loops: the list grows while it is walked.
    auto forEachOfKind = [&AList](TekKvAssociableKind AKind, auto AWork) {
        // Starts at the first entry, so objects that were in the list before the call are followed
        // too. The work gets a copy of the pointer, so a reallocation of the list during the call
        // does no harm.
        for (size_t i = 0; i < AList.size(); ++i)
            if (isKind(AList[i], AKind))
                AWork(AList[i]);
    };
    switch (AObject->AssociableKind()) {
    case TekKvAssociableKind::akSolidLayer:
        // Each step needs the one before it. A layer on surface S, with point set P replacing S
        // and map layer M showing P, gives S, P, M. Other solid layers on S are not added here.
        AddLayerBottomSurface(AObject, AList);
        forEachOfKind(TekKvAssociableKind::akSurface, [&](IekKvAssociable *s) { AddReplacingPointSets(s, AList); });
        forEachOfKind(TekKvAssociableKind::akPointSet, [&](IekKvAssociable *p) { AddMapPointLayers(p, AList); });
        break;
    case TekKvAssociableKind::akPointSet:
        // The surface has to be in the list before its layers can be looked up. Other point sets
        // that replace the same surface are left out.
        AddReplacedSurface(AObject, AList);
        forEachOfKind(TekKvAssociableKind::akSurface,
                      [&](IekKvAssociable *s) { GetLayersUsingSurface(s, AList, false); });
        AddMapPointLayers(AObject, AList);
        break;
    case TekKvAssociableKind::akSurface:
        AddReplacingPointSets(AObject, AList);
        GetLayersUsingSurface(AObject, AList, false);
        // Runs after AddReplacingPointSets, since the map layers hang on the point sets it found.
        forEachOfKind(TekKvAssociableKind::akPointSet, [&](IekKvAssociable *p) { AddMapPointLayers(p, AList); });
        break;
    case TekKvAssociableKind::akMapPointLayer: break;
    }
}

void GetAssociatedObjects(TekKvObject *AObject, TekKvAssociableList &AList)
{
    GetAssociatedObjects(AssociableOf(AObject), AList);
}

void GetAssociableObjects(TekKvAssociableList &AList)
{
    for (IekKvAssociable *p : GetAllAssociables(TekKvAssociableKind::akPointSet))
        addOnce(AList, p);
    // The map layers of the point sets the list holds now.
    const TekKvAssociableList pointSets = AList;
    // Walks a copy because AddMapPointLayers appends to AList and may move its storage. Entries of
    // other kinds pass without effect.
    for (IekKvAssociable *p : pointSets)
        AddMapPointLayers(p, AList);
    for (IekKvAssociable *s : GetAllAssociables(TekKvAssociableKind::akSurface))
        addOnce(AList, s);
    for (IekKvAssociable *l : GetAllAssociables(TekKvAssociableKind::akSolidLayer))
        addOnce(AList, l);
}

// Gives false for a map point layer and for an object without the associable role, since neither
// starts a search.
bool HasAssociatedObjects(TekKvObject *AObject)
{
    TekKvAssociableList list;
    GetAssociatedObjects(AObject, list);
    return !list.empty();
}

TColor GetAssociatedObjectColor(IekKvAssociable *AObject)
{
    return AObject ? AObject->AssociableColor() : clNone;
}

TColor GetAssociatedObjectColor(TekKvObject *AObject)
{
    return GetAssociatedObjectColor(AssociableOf(AObject));
}

void SetAssociatedObjectColor(IekKvAssociable *AObject, TColor AColor)
{
    if (!AObject)
        return;
    // The colour is set before the announcement, so whoever the manager informs already finds the
    // new one.
    AObject->SetAssociableColor(AColor);
    announceChange(AObject);
}

void SetAssociatedObjectColor(TekKvObject *AObject, TColor AColor)
{
    SetAssociatedObjectColor(AssociableOf(AObject), AColor);
}

bool HasAssociatedColorEditor()
{
    return KvObjectEditors().Has(TekAssociatedColorRequest::Key());
}

bool ShowAssociatedColorEditor(TekKvObject *AObject, bool AAllowChange, bool AAsk)
{
    // Checked before the question, so the user is not asked about a dialog that cannot open.
    if (!AObject || !HasAssociatedColorEditor())
        return false;
    if (AAsk
        && AskUser(QStringLiteral("Apply color in associated objects?"), TMsgDlgType::mtConfirmation,
                   {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
               != TModalResult::mrYes)
        return false;
    // The request lives on this stack frame and is gone after the return. True means that the
    // request was run, not that a colour was changed.
    TekAssociatedColorRequest request{AObject, AAllowChange};
    KvObjectEditors().RunRequest(TekAssociatedColorRequest::Key(), &request);
    return true;
}
