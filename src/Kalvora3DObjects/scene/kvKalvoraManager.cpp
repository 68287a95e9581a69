/*
 * Keeps the scene's tree of objects consistent: it passes change, rename and delete events on to
 * the top-level objects, and finds, creates, copies, deletes and refreshes objects. Nearly
 * everything starts at Scene(), which reaches the scene through KalvoraGlobal(), so without a
 * global object or a scene the lookups find nothing and the updates have no objects to work on.
 * Searches go through GetKvObjects(), which collects a flat list of raw pointers; the callers then
 * work on that list instead of the live tree. While the filer loads a project the event methods
 * stay silent, and PostLoadProject() brings tree, viewer, startup data and blanking up to date
 * afterwards. Longer operations can be cut short by the global flag StopSceneExtentMove, which is
 * polled between objects.
 */
#include "kvKalvoraManager.h"
#include "kvLog.h"

#include "kvUserQuestion.h"
#include "kvSceneUi.h"

#include "kvClassRegistry.h"
#include "kvFilerEditor.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvObject.h"
#include "kvObjectCreator.h"
#include "kvObjectUtils.h"
#include "kvProjectContainer.h"
#include "kvSceneInterfaces.h"
#include "kvStartupLoad.h"
#include "kvToolBase.h"
#include "kvWaitCursor.h"
#include "qmUtils.h"
#include "qmXMLUtils.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

TekKalvora *TekKalvoraManager::Scene()
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    return g ? g->Kalvora() : nullptr;
}

// The template is defined in this source file, so just the methods in here can use it. It calls f
// for the direct children of RootObjects() that are TekKvObject; passing an event on to deeper
// objects is left to those children.
template <typename F> void TekKalvoraManager::forTopLevelLastToFirst(F f)
{
    TekKalvora *scene = Scene();
    TGLBaseSceneObject *top = scene ? scene->RootObjects() : nullptr;
    if (!top)
        return;
    // Counting down keeps the indexes still to be visited valid when f removes the child it was
    // called for. Counting up would skip the next sibling in that case.
    for (int i = top->Count() - 1; i >= 0; --i)
        if (auto *o = dynamic_cast<TekKvObject *>(top->Children(i)))
            f(o);
}

void TekKalvoraManager::ObjectChanged(TekKvObject *AKvObject)
{
    // During loading the tree is incomplete, so the event is dropped and not queued; whatever
    // depends on it must be caught up in PostLoadProject().
    if (KalvoraFilerEditor()->IsLoading())
        return;
    forTopLevelLastToFirst([&](TekKvObject *o) { o->ObjectChanged(AKvObject); });
    NotifySceneChanged(); // the views draw the change
}

void TekKalvoraManager::ObjectNameChanged(TekKvObject *AKvObject, const QString &AOldName, const QString &ANewName)
{
    // Unlike ObjectChanged() this sends no scene notification afterwards; a caller that needs the
    // tree redrawn calls RefreshTree() itself.
    if (KalvoraFilerEditor()->IsLoading())
        return;
    forTopLevelLastToFirst([&](TekKvObject *o) { o->ObjectNameChanged(AKvObject, AOldName, ANewName); });
}

void TekKalvoraManager::ObjectDeleting(TekKvObject *AKvObject)
{
    // This return also skips the end of the edit session below, so an object deleted while a file
    // loads is announced to nobody.
    if (KalvoraFilerEditor()->IsLoading())
        return;
    // An edit session on the object ends first, without saving.
    if (IekKvSceneUi *ui = SceneUi())
        ui->ObjectDeleting(AKvObject);
    // The receivers get a pointer to an object that still exists; this is their chance to drop
    // references to it. DeleteObject() therefore calls this before its delete.
    forTopLevelLastToFirst([&](TekKvObject *o) { o->ObjectDeleting(AKvObject); });
}

void TekKalvoraManager::ObjectVisibleChanged(TekKvObject *AKvObject)
{
    if (KalvoraFilerEditor()->IsLoading())
        return;
    forTopLevelLastToFirst([&](TekKvObject *o) { o->ObjectVisibleChanged(AKvObject); });
    NotifySceneChanged();
}

void TekKalvoraManager::UpdateOnline()
{
    forTopLevelLastToFirst([](TekKvObject *o) { o->UpdateOnline(); });
}

void TekKalvoraManager::SceneExtentChanged(const TqmExtent *OldExtent, const TqmExtent *NewExtent)
{
    // There is no loading check here, so the objects hear of a new extent while a project is being
    // read as well.
    forTopLevelLastToFirst([&](TekKvObject *o) { o->SceneExtentChanged(OldExtent, NewExtent); });
    NotifySceneChanged();
}

namespace {

// Visits depth first, a parent before its children and siblings in index order. The descent goes
// through TekKvObject nodes alone: a node of another kind is skipped together with its whole
// subtree. f must not add or remove nodes, as the loops run on the live tree.
template <typename F> void walk(TGLBaseSceneObject *node, F &f)
{
    for (int i = 0; i < node->Count(); ++i)
        if (auto *o = dynamic_cast<TekKvObject *>(node->Children(i))) {
            f(o);
            walk(o, f);
        }
}

} // namespace

void TekKalvoraManager::GetKvObjects(std::vector<TekKvObject *> &AObjectList, const Predicate &ATest,
                                     TGLBaseSceneObject *ABaseObject)
{
    // Without a base the search starts at RootObjects(), which is wider than the KvRootObject()
    // that FindKvObject() falls back to. Matches are appended and AObjectList is not cleared, so a
    // caller that reuses a list empties it first, as PostLoadProject() does.
    TGLBaseSceneObject *base = ABaseObject;
    if (!base) {
        TekKalvora *scene = Scene();
        base = scene ? scene->RootObjects() : nullptr;
    }
    if (!base)
        return;
    auto visit = [&](TekKvObject *o) {
        // An empty ATest accepts every object.
        if (!ATest || ATest(o))
            AObjectList.push_back(o);
    };
    // A base the caller passed is itself a candidate, ahead of its descendants; the default root
    // is not. DeleteObject() relies on this to notice that the deleted object is itself a camera.
    if (ABaseObject)
        if (auto *self = dynamic_cast<TekKvObject *>(ABaseObject))
            visit(self);
    walk(base, visit);
}

bool TekKalvoraManager::IsSolidLayersOn()
{
    return FindKvObject(nullptr,
                        [](TekKvObject *o) {
                            // SolidLayersShown() is asked with both values of its argument; one
                            // yes from either is enough.
                            const auto *fence = dynamic_cast<const IekKvFence *>(o);
                            return fence && (fence->SolidLayersShown(false) || fence->SolidLayersShown(true));
                        })
           != nullptr;
}

TekKvObject *TekKalvoraManager::FindKvObject(TGLBaseSceneObject *ABaseObject, const Predicate &AMatch)
{
    // With no base given, the search covers KvRootObject() and what is below it, so an object kept
    // elsewhere, for instance under KvRootMap(), is found only when the caller passes that root.
    TGLBaseSceneObject *base = ABaseObject;
    if (!base) {
        TekKalvora *scene = Scene();
        base = scene ? scene->KvRootObject() : nullptr;
    }
    if (!base)
        return nullptr;
    std::vector<TekKvObject *> list;
    // The whole list is built before the first test, so the cost is a full walk even when the
    // first object matches. The first match in tree order wins. AMatch is called unchecked and
    // must hold a function, unlike the optional ATest of GetKvObjects().
    GetKvObjects(list, {}, base);
    for (TekKvObject *o : list)
        if (AMatch(o))
            return o;
    return nullptr;
}

TekKvObject *TekKalvoraManager::GetKvObject(const QString &ADisplayName, const Predicate &ATest,
                                            TGLBaseSceneObject *ABaseObject)
{
    // An empty name finds nothing, even if an object with an empty display name exists.
    if (ADisplayName.isEmpty())
        return nullptr;
    return FindKvObject(ABaseObject, [&](TekKvObject *o) {
        return (!ATest || ATest(o)) && o->DisplayName().compare(ADisplayName, Qt::CaseInsensitive) == 0;
    });
}

TekKvObject *TekKalvoraManager::GetKvObjectGroup(const QString &ADisplayName, bool ACanCreate)
{
    if (ADisplayName.isEmpty())
        return nullptr;
    // The comparison of ClassName() accepts plain TekKvObject instances alone; a dynamic_cast
    // would also let derived classes pass as groups.
    TekKvObject *found =
        GetKvObject(ADisplayName, [](TekKvObject *o) { return o->ClassName() == QLatin1String("TekKvObject"); });
    TekKalvora *scene = Scene();
    TekKvRootObject *root = scene ? scene->KvRootObject() : nullptr;
    // The group is created directly below the root object. Since the name is compared without
    // regard to case, asking for "wells" returns an existing "Wells" and creates no second group.
    if (!found && ACanCreate && root) {
        found = new TekKvObject(root);
        found->SetSilentDisplayName(ADisplayName);
        root->AddChild(found);
        found->SetTreeNodeExpanded(true);
        RefreshTree();
    }
    return found;
}

bool TekKalvoraManager::DeleteObject(TekKvObject *AKvObject)
{
    if (!AKvObject)
        return false;
    // A fence that blanks others lets them go before it is freed.
    if (AKvObject->ActiveBlankingChildCount() > 0)
        DeactivateAllBlanking();
    // The order matters: the object is marked as deleting first, then the others are told while it
    // is still intact, and the delete comes last.
    AKvObject->SetIsDeleting(true);
    ObjectDeleting(AKvObject);
    // Maps draw symbols of cameras and light sources; none may outlive its object.
    std::vector<TekKvObject *> symbols;
    // The list has to be collected before the delete, since the descendants go with their parent.
    // Afterwards its pointers dangle, which is why the code below tests only whether the list is
    // empty.
    GetKvObjects(
        symbols,
        [](TekKvObject *o) {
            return o->OwnObjectType() == TekKvObjectType::otCamera
                   || o->OwnObjectType() == TekKvObjectType::otLightSource;
        },
        AKvObject);
    delete AKvObject;
    if (!symbols.empty())
        UpdateMapObjectsList();
    return true;
}

void TekKalvoraManager::DeactivateAllBlanking()
{
    // The header's fence interface is reached by dynamic_cast below, so this covers fences at any
    // depth under RootObjects(), not just the one being deleted.
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        g->ShowStatusText(QStringLiteral("Deactivating blanking"));
    std::vector<TekKvObject *> list;
    GetKvObjects(list);
    for (TekKvObject *o : list)
        if (auto *fence = dynamic_cast<IekKvFence *>(o); fence && fence->BlankingActive()) {
            // A hidden fence is made visible before its blanking ends, and this method does not
            // hide it again.
            if (!o->Visible())
                o->SetVisible(true);
            fence->SetBlankingActive(false);
        }
    RefreshTree();
}

void TekKalvoraManager::ReleaseViewerCamera()
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    if (IekKvSceneUi *ui = SceneUi(); ui && g && g->KalvoraViewer())
        ui->ReleaseViewerCamera(g->KalvoraViewer());
}

void TekKalvoraManager::DeleteAll()
{
    // The local Reset object clears the flag in its destructor, so FIsDeletingAll drops back to
    // false on an exception too. It holds a reference to the member, not a copy.
    FIsDeletingAll = true;
    struct Reset
    {
        bool &Flag;
        ~Reset() { Flag = false; }
    } reset{FIsDeletingAll};
    // The viewer must let go of its camera while that camera still exists, because it may be among
    // the objects deleted below.
    ReleaseViewerCamera();
    // The edit sessions let go of the objects first: a running one ends
    // without saving, a paused one is forgotten.
    if (IekKvSceneUi *ui = SceneUi()) {
        // Only the user interface is told about each object. The mutual ObjectDeleting() calls of
        // DeleteObject() are left out, since the receivers are about to go as well.
        std::vector<TekKvObject *> all;
        GetKvObjects(all);
        for (TekKvObject *o : all)
            ui->ObjectDeleting(o);
    }
    if (TekKalvora *scene = Scene()) {
        if (TGLBaseSceneObject *top = scene->RootObjects())
            top->DeleteChildren();
        if (TGLBaseSceneObject *temp = scene->RootTemp())
            temp->DeleteChildren();
        // This comes after both roots are emptied; made earlier, anything it places under them
        // would be deleted again.
        scene->CreateSceneMouse();
    }
    RefreshTree();
    // FKvMapObjects holds raw pointers to cameras and light sources, so it must be rebuilt once
    // they are gone.
    UpdateMapObjectsList();
}

QString TekKalvoraManager::GetUniqueObjectName(const QString &ADefaultName, const Predicate &ATest)
{
    std::vector<TekKvObject *> list;
    // ATest narrows the set of names that count as taken: a name used only by objects that fail
    // the test is still handed out.
    GetKvObjects(list, ATest);
    QString candidate = ADefaultName;
    for (int n = 1;; ++n) {
        bool used = false;
        for (TekKvObject *o : list)
            used = used || o->DisplayName().compare(candidate, Qt::CaseInsensitive) == 0;
        if (!used)
            return candidate;
        // The number is appended to the default name, not to the last candidate. With "Map" and
        // "map1" in the scene the candidates are "Map", "Map1", "Map2", and "Map2" is returned, as
        // case is ignored. The list is finite, so the loop ends.
        candidate = ADefaultName + QString::number(n);
    }
}

void TekKalvoraManager::IdenticalNames(QStringList &FoundList, bool &Found, bool AReturnNamesOnly)
{
    // Found starts afresh on each call, while FoundList is added to and keeps what the caller had
    // in it.
    Found = false;
    std::vector<TekKvObject *> list;
    GetKvObjects(list);
    for (std::size_t i = 0; i < list.size(); ++i)
        for (std::size_t j = 0; j < list.size(); ++j) {
            // Both orders of a pair are visited, so each spelling gets its turn as list[i]. Names
            // are compared without case but entries with it: "Well" and "well" give two entries,
            // whereas three objects called "Well" give one.
            if (i == j || list[i]->DisplayName().compare(list[j]->DisplayName(), Qt::CaseInsensitive) != 0)
                continue;
            Found = true;
            const QString name = list[i]->DisplayName();
            const QString line =
                AReturnNamesOnly ? name : QStringLiteral("Multiple objects are named '") + name + QLatin1Char('\'');
            if (!FoundList.contains(line))
                FoundList.append(line);
        }
}

TekStartupDocument ReadStartupDocument(const QString &AFileName)
{
    TekStartupDocument r;
    QFile f(AFileName);
    // A file that cannot be opened or parsed raises EKvProjectFileError, so a returned document
    // has been parsed completely. A missing section is no error and leaves its part of the result
    // at the default.
    if (!f.open(QIODevice::ReadOnly))
        throw EKvProjectFileError(QStringLiteral("Could not open %1: %2").arg(AFileName, f.errorString()));
    QDomDocument doc;
    QString message;
    int line = 0;
    if (!doc.setContent(&f, &message, &line))
        throw EKvProjectFileError(
            QStringLiteral("The startup document is no valid XML (line %1: %2)").arg(line).arg(message));
    const QDomElement root = doc.documentElement();
    if (root.isNull())
        return r;
    r.HasRoot = true;
    // The decimal separator is fixed to a point, so the numbers do not depend on the language
    // settings of the computer.
    const QChar dot = QLatin1Char('.');
    const QDomElement extent = root.firstChildElement(QStringLiteral("Extent"));
    if (!extent.isNull())
        r.Extent = TqmExtent(
            XMLReadFloat(extent, QStringLiteral("MinX"), 0, dot), XMLReadFloat(extent, QStringLiteral("MaxX"), 0, dot),
            XMLReadFloat(extent, QStringLiteral("MinY"), 0, dot), XMLReadFloat(extent, QStringLiteral("MaxY"), 0, dot),
            XMLReadFloat(extent, QStringLiteral("MinZ"), 0, dot), XMLReadFloat(extent, QStringLiteral("MaxZ"), 0, dot));
    const QDomElement profiles = root.firstChildElement(QStringLiteral("Profiles"));
    // A missing "Profiles" element needs no check: Qt answers a null element for the child of a
    // null element, and the loop does not start. The same holds for "Nodes" below. The tag names
    // of the children are not looked at.
    for (QDomElement p = profiles.firstChildElement(); !p.isNull(); p = p.nextSiblingElement()) {
        TekStartupProfile prof;
        prof.Name = XMLReadString(p, QStringLiteral("Name"), QString());
        if (prof.Name.isEmpty())
            prof.Name = QStringLiteral("Profile");
        prof.Buffer = XMLReadFloat(p, QStringLiteral("Buffer"), 0, dot);
        const QDomElement nodes = p.firstChildElement(QStringLiteral("Nodes"));
        for (QDomElement n = nodes.firstChildElement(); !n.isNull(); n = n.nextSiblingElement()) {
            const double x = XMLReadFloat(n, QStringLiteral("X"), 0, dot);
            const double y = XMLReadFloat(n, QStringLiteral("Y"), 0, dot);
            if (x != 0 && y != 0)
                prof.Nodes.emplace_back(x, y);
        }
        r.Profiles.push_back(prof);
    }
    return r;
}

void TekKalvoraManager::LoadChildFiles()
{
    TekKalvora *scene = Scene();
    // The leading :: selects the free function; without it the name would resolve to this very
    // method, which takes no argument.
    if (scene)
        ::LoadChildFiles(scene->RootObjects());
}

void TekKalvoraManager::PostLoadProject()
{
    TfKalvoraFilerEditor *filer = KalvoraFilerEditor();
    TekKalvoraGlobal *g = KalvoraGlobal();
    // The destructor runs on every way out, including the exception of a damaged startup document.
    // Without it navigation would stay blocked and the startup file would remain set in the filer.
    struct Finally
    {
        TfKalvoraFilerEditor *Filer;
        TekKalvoraGlobal *Global;
        ~Finally()
        {
            if (Global)
                Global->SetNavigationBlocked(false);
            Filer->ClearStartup();
        }
    } finally{filer, g};

    // Containers before version 3 carry stale data: refresh from the sources.
    if (filer->KvMODVersionRead() < 3)
        RefreshData();
    // The name is copied here, before Finally clears the startup data. A name whose file does not
    // exist counts as no startup file.
    const QString startup = filer->StartupFileName();
    const bool hasStartup = !startup.isEmpty() && QFileInfo::exists(startup);
    TekStartupDocument startupDocument;
    // The document is read once and applied in two stages: the extent before the objects finish
    // loading, the rest in StartupFileAfterLoad() once they have.
    if (hasStartup) {
        startupDocument = ReadStartupDocument(startup); // a damaged document stops here
        StartupFileExtent(startupDocument);
    }
    TekKalvora *scene = Scene();
    if (scene) {
        std::vector<TekKvObject *> list;
        // The root is passed as base and so gets its own AfterLoadProject(). The objects go first
        // and the maps follow in a second pass, which keeps just those of kind otMap.
        if (TekKvRootObject *root = scene->KvRootObject())
            GetKvObjects(list, {}, root);
        for (TekKvObject *o : list)
            o->AfterLoadProject();
        list.clear();
        if (TekKvRootMap *maps = scene->KvRootMap())
            GetKvObjects(
                list, [](TekKvObject *o) { return o->OwnObjectType() == TekKvObjectType::otMap; }, maps);
        for (TekKvObject *o : list)
            o->AfterLoadProject();
    }
    if (g)
        g->ResetProgressBar();
    if (hasStartup)
        StartupFileAfterLoad(startupDocument);
    RefreshTree();
    if (g)
        g->RefreshCurrentViewer();
    // Fences blank again as they did when the project was saved.
    ApplyLoadedBlanking();
    Repaint();
}

TekKvObject *TekKalvoraManager::CloneGetNew(TekKvObject *AClonedFrom)
{
    std::vector<TekKvObject *> list;
    const QString className = AClonedFrom->ClassName();
    GetKvObjects(list, [&](TekKvObject *o) { return o->ClassName() == className; });
    // A fresh copy still carries the Uid of its source, and that is how it is recognised: same
    // class, same Uid, different address. This works only until CloneObject() assigns a new Uid.
    // Searching from the back prefers the object that comes last in tree order.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (*it != AClonedFrom && (*it)->Uid() == AClonedFrom->Uid())
            return *it;
    return nullptr;
}

TekKvObject *TekKalvoraManager::CloneObject(TekKvObject *KvObject, const QString &AObjectName)
{
    // Copying works by a round trip: the object is saved to an archive, the creator loads the
    // archive under the same parent, and CloneGetNew() picks out the result. The return value is
    // nullptr when no copy turned up.
    if (!KvObject)
        return nullptr;
    ResetObjectFileCounter();
    const QString archive = SaveKvOBJ(KvObject, QString(), true, nullptr, true);
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        g->ResetProgressBar();
    // If the parent is no TekKvObject, the copy goes below the root object instead.
    TGLBaseSceneObject *parent = dynamic_cast<TekKvObject *>(KvObject->Parent());
    if (!parent) {
        TekKalvora *scene = Scene();
        parent = scene ? scene->KvRootObject() : nullptr;
    }
    TekKvObject *copy = nullptr;
    try {
        if (parent && QFileInfo::exists(archive)) {
            // The creator gets the bare file name and the folder separately.
            QStringList childFiles{QFileInfo(archive).fileName()};
            TekKalvoraCreatorObject creator(parent, &childFiles, QFileInfo(archive).absolutePath());
            creator.Execute();
            if (TekKalvoraGlobal *g = KalvoraGlobal())
                g->ResetProgressBar();
        }
        copy = CloneGetNew(KvObject);
        if (copy) {
            // From here on source and copy can be told apart by Uid. This must come after
            // CloneGetNew(), which needs them to be equal, and before lookups by Uid are used on
            // the copy. The Uids of copied children are not touched here.
            copy->SetUid(QUuid::createUuid());
            // An empty name leads to a question to the user. If it is cancelled, the copy is kept
            // under the name it was loaded with.
            if (AObjectName.isEmpty())
                RenameObjectPromt(copy, QStringLiteral("Rename Object"), QStringLiteral("Enter new name: "));
            else
                copy->SetSilentDisplayName(AObjectName);
            copy->AfterClone(KvObject);
            ObjectChanged(KvObject);
        }
    } catch (const std::exception &) {
        // The exception is logged and not passed on, so that the archive is still removed below.
        // If it came after the copy was found, the copy is returned nevertheless.
        LogCaught(QStringLiteral("TekKalvoraManager"), QStringLiteral("CloneObject"));
        // A failed copy leaves the scene as the creator left it.
    }
    QFile::remove(archive);
    // The archives of the copied children served only this copy.
    if (copy) {
        std::vector<TekKvObject *> copied;
        GetKvObjects(copied, {}, copy);
        const QString folder = QFileInfo(archive).absolutePath();
        // QDir::filePath() returns an absolute name unchanged, so a file name must pass the
        // entry-name check before a file is removed by it.
        for (TekKvObject *o : copied)
            if (!o->FileName().isEmpty() && IsSafeContainerEntryName(o->FileName()))
                QFile::remove(QDir(folder).filePath(o->FileName()));
    }
    return copy;
}

void TekKalvoraManager::RenameObjectPromt(TekKvObject *AKvObject, const QString &ATitle, const QString &APromt)
{
    IekKvSceneUi *ui = SceneUi();
    if (!AKvObject || !ui)
        return;
    QString name;
    // Each round starts again from the current display name, so a blank answer brings back the old
    // name and not the empty text. Blanks at both ends are cut off; cancelling leaves the object
    // as it is.
    do {
        name = AKvObject->DisplayName();
        if (!ui->AskText(ATitle, APromt, name))
            return;
        name = name.trimmed();
    } while (name.isEmpty());
    AKvObject->SetSilentDisplayName(name);
    RefreshTree();
}

// ---------------------------------------------------------------- messages

bool TekKalvoraManager::HandleMessage(int AMsg)
{
    // The result tells whether the message was known, not whether the work behind it succeeded.
    switch (AMsg) {
    case KvMsgRefreshTree: RefreshTree(); return true;
    case KvMsgLoadChildFiles: LoadChildFiles(); return true;
    case KvMsgShowEditor: ShowEditor(); return true;
    case KvMsgPostLoadProject: PostLoadProject(); return true;
    default: return false;
    }
}

// ---------------------------------------------------------------- lookups

TekKvObject *TekKalvoraManager::GetKvObject(const QUuid &AGuid, const Predicate &ATest, TGLBaseSceneObject *ABaseObject)
{
    return FindKvObject(ABaseObject, [&](TekKvObject *o) { return (!ATest || ATest(o)) && o->Uid() == AGuid; });
}

bool TekKalvoraManager::GetGuidFromName(const QString &ADisplayName, QUuid &AGuid, const Predicate &ATest)
{
    TekKvObject *o = GetKvObject(ADisplayName, ATest);
    // On a miss AGuid keeps its former value, so the caller has to look at the result.
    if (!o)
        return false;
    AGuid = o->Uid();
    return true;
}

bool TekKalvoraManager::GetNameFromGUID(const QUuid &AGuid, QString &AName)
{
    std::vector<TekKvObject *> list;
    // This searches from RootObjects(), whereas GetGuidFromName() starts at KvRootObject(); a Uid
    // can therefore give a name that does not lead back to the Uid.
    GetKvObjects(list);
    for (TekKvObject *o : list)
        if (o->Uid() == AGuid) {
            AName = o->DisplayName();
            return true;
        }
    return false;
}

void TekKalvoraManager::GetKvObjects(std::vector<std::pair<QString, TekKvObject *>> &AStrings)
{
    std::vector<TekKvObject *> list;
    GetKvObjects(list);
    // The pairs are appended in reverse tree order, so children come before their parent.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        AStrings.emplace_back((*it)->DisplayName(), *it);
}

// ---------------------------------------------------------------- groups

TekKvObject *TekKalvoraManager::GetKvAttributeGroup(const QString &ADisplayName, bool ACanCreate)
{
    if (ADisplayName.isEmpty())
        return nullptr;
    const QString className = QStringLiteral("TekKvAttributeGroup");
    TekKvObject *found = GetKvObject(ADisplayName, [&](TekKvObject *o) { return o->ClassName() == className; });
    TekKalvora *scene = Scene();
    TekKvRootObject *root = scene ? scene->KvRootObject() : nullptr;
    // The class is looked up by name in the registry. While it is not registered, nothing is
    // created and the result is nullptr even with ACanCreate set.
    if (!found && ACanCreate && root && GetKvObjectClassByName(className)) {
        found = CreateKvObjectByClassName(className, root);
        if (found) {
            found->SetSilentDisplayName(ADisplayName);
            root->AddChild(found);
            found->SetTreeNodeExpanded(true);
            RefreshTree();
        }
    }
    return found;
}

namespace {

TekKvClusterGroup *findClusterGroup(TekKvObject *AParent)
{
    // Looks at direct children only and compares the name with regard to case, unlike the lookups
    // by display name.
    for (int i = 0; i < AParent->Count(); ++i)
        if (auto *c = dynamic_cast<TekKvClusterGroup *>(AParent->Children(i));
            c && c->DisplayName() == QLatin1String("Clusters"))
            return c;
    return nullptr;
}

} // namespace

TekKvClusterGroup *TekKalvoraManager::GetKvClusterGroup(const QString &AParantName, const Predicate &AParentTest)
{
    TekKvObject *parent = GetKvObject(AParantName, AParentTest);
    if (!parent)
        return nullptr;
    // An existing group is reused, so repeated calls do not pile up groups; otherwise one is
    // created without asking, which GetClusterList() does not do.
    if (TekKvClusterGroup *c = findClusterGroup(parent))
        return c;
    auto *c = new TekKvClusterGroup(parent);
    c->SetSilentDisplayName(QStringLiteral("Clusters"));
    parent->AddChild(c);
    c->SetTreeNodeExpanded(true);
    RefreshTree();
    return c;
}

bool TekKalvoraManager::GetClusterList(const QString &AParantName, const Predicate &AParentTest,
                                       QStringList &AClusterlist, QStringList &ClusterGUIDS)
{
    AClusterlist.clear();
    TekKvObject *parent = GetKvObject(AParantName, AParentTest);
    if (!parent)
        return false;
    TekKvClusterGroup *group = findClusterGroup(parent);
    if (!group)
        return false;
    for (int i = 0; i < group->Count(); ++i)
        if (auto *o = dynamic_cast<TekKvObject *>(group->Children(i))) {
            AClusterlist.append(o->DisplayName());
            ClusterGUIDS.append(o->Uid().toString(QUuid::WithBraces).toUpper());
        }
    // A group without clusters gives false, just like a missing parent or a missing group.
    return !AClusterlist.isEmpty();
}

void TekKalvoraManager::GetKvGroupsContainingClassObject(const Predicate &ATest,
                                                         std::vector<TekKvObject *> &AObjectList)
{
    std::vector<TekKvObject *> groups;
    GetKvObjects(groups, [](TekKvObject *o) { return o->ClassName() == QLatin1String("TekKvObject"); });
    for (TekKvObject *g : groups) {
        // Groups already in the list are passed over, so calls with different tests can share one
        // list and gather a union without duplicates.
        if (std::find(AObjectList.begin(), AObjectList.end(), g) != AObjectList.end())
            continue;
        // Only direct children count. A group whose match sits in a nested group is not added
        // itself; the nested one is. The break keeps a group with several matches from being added
        // more than once.
        for (int i = 0; i < g->Count(); ++i)
            if (auto *c = dynamic_cast<TekKvObject *>(g->Children(i)); c && (!ATest || ATest(c))) {
                AObjectList.push_back(g);
                break;
            }
    }
}

// ---------------------------------------------------------------- scene-wide updates

void TekKalvoraManager::UpdateVerticalScale()
{
    TekKalvora *scene = Scene();
    if (!scene)
        return;
    std::vector<TekKvObject *> surfaces;
    // Surfaces at any depth are updated first; the loop below then reaches only the direct
    // children of the two roots.
    GetKvObjects(surfaces, [](TekKvObject *o) { return o->OwnObjectType() == TekKvObjectType::otSurface; });
    for (TekKvObject *s : surfaces)
        s->UpdateVerticalScale();
    // The casts give both pointers one type, which the initializer list needs. TekKvObjectBase is
    // tested instead of TekKvObject, so simpler objects take part too.
    for (TGLBaseSceneObject *top : {static_cast<TGLBaseSceneObject *>(scene->RootObjects()),
                                    static_cast<TGLBaseSceneObject *>(scene->RootTemp())}) {
        if (!top)
            continue;
        for (int i = top->Count() - 1; i >= 0; --i)
            if (auto *o = dynamic_cast<TekKvObjectBase *>(top->Children(i)))
                o->UpdateVerticalScale();
    }
    if (TekKalvoraGlobal *g = KalvoraGlobal(); g && g->ActiveTool())
        g->ActiveTool()->UpdateVerticalScale();
    NotifySceneChanged();
}

void TekKalvoraManager::UpdateProfiles()
{
    std::vector<TekKvObject *> owners;
    GetKvObjects(owners, [](TekKvObject *o) { return dynamic_cast<IekKvProfileWindowOwner *>(o) != nullptr; });
    // The cast cannot give nullptr here, as the list was filtered by the same cast.
    for (TekKvObject *o : owners)
        dynamic_cast<IekKvProfileWindowOwner *>(o)->RefreshProfileWindow();
}

void TekKalvoraManager::UpdateMapObjectsList()
{
    // The list is rebuilt from scratch, cameras first and light sources after them. It must be
    // complete before the maps are told to update their symbols below.
    FKvMapObjects.clear();
    // Cameras and light sources are known by their kind (their classes live
    // with the viewer).
    for (TekKvObjectType kind : {TekKvObjectType::otCamera, TekKvObjectType::otLightSource}) {
        std::vector<TekKvObject *> list;
        GetKvObjects(list, [kind](TekKvObject *o) { return o->OwnObjectType() == kind; });
        FKvMapObjects.insert(FKvMapObjects.end(), list.begin(), list.end());
    }
    // The maps' symbols of cameras and light sources follow the list.
    TekKalvora *scene = Scene();
    if (TekKvRootMap *maps = scene ? scene->KvRootMap() : nullptr)
        for (int i = 0; i < maps->Count(); ++i)
            if (auto *map = dynamic_cast<IekKvMap *>(maps->Children(i)))
                map->UpdateMapControls();
}

// ---------------------------------------------------------------- refreshing data

bool TekKalvoraManager::RefreshChildren(TGLBaseSceneObject *ARoot, const QString &AStatus, bool ARepaintViewer)
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    if (!ARoot)
        return true;
    // The direct children are refreshed from last to first. The result is true even after a stop,
    // so callers have to test StopSceneExtentMove() themselves.
    for (int i = ARoot->Count() - 1; i >= 0; --i) {
        if (g && g->StopSceneExtentMove())
            break;
        // A refresh, or an event handled below, can remove several children at once. If the count
        // falls from 5 to 2 after child 4, the indexes 3 and 2 are skipped and the loop goes on
        // with 1.
        if (i >= ARoot->Count())
            continue;
        auto *o = dynamic_cast<TekKvObject *>(ARoot->Children(i));
        if (!o)
            continue;
        if (g)
            g->ShowStatusText(AStatus + o->DisplayName());
        o->RefreshData();
        if (g && ARepaintViewer)
            g->RefreshCurrentViewer();
        // Handling events here lets input through while the extent moves, so a handler can set the
        // stop flag that the next round tests.
        if (g && g->MovingSceneExtent())
            QCoreApplication::processEvents();
    }
    return true;
}

bool TekKalvoraManager::RefreshDataObjects()
{
    kv::TWaitCursor wait;
    // A refresh under a running edit session is refused before any object is touched. This is the
    // one case that returns false; a stopped refresh returns true.
    if (IekKvSceneUi *ui = SceneUi(); ui && ui->EditedObject()) {
        AskUser(QStringLiteral("Stop edit session before refreshing project data!"), TMsgDlgType::mtInformation,
                {TMsgDlgBtn::mbOK});
        return false;
    }
    TekKalvora *scene = Scene();
    RefreshChildren(scene ? scene->KvRootObject() : nullptr, QStringLiteral("Refreshing object: "), true);
    TekKalvoraGlobal *g = KalvoraGlobal();
    if (!g || !g->StopSceneExtentMove())
        UpdateProfiles();
    return true;
}

bool TekKalvoraManager::RefreshDataMaps()
{
    kv::TWaitCursor wait;
    TekKalvora *scene = Scene();
    // No repaint is asked for between maps, in contrast to the objects.
    return RefreshChildren(scene ? scene->KvRootMap() : nullptr, QStringLiteral("Refreshing map: "), false);
}

void TekKalvoraManager::RefreshData()
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    const QString errorFile = g ? QDir(g->TempDirTemp()).filePath(g->TempFileRefreshErrors()) : QString();
    if (g) {
        g->SetRefreshingAllData(true);
        // The old error file goes first, so a file found at the end stems from this run.
        QFile::remove(errorFile);
    }
    struct Finally
    {
        TekKalvoraManager *Manager;
        TekKalvoraGlobal *Global;
        QString ErrorFile;
        // This also runs when the refresh is refused, stopped or left by an exception. The flag is
        // cleared before the message box opens, so nothing that runs meanwhile sees a refresh in
        // progress. Nothing may escape the destructor, as that would end the program; hence the
        // catch of everything.
        ~Finally()
        {
            if (!Global)
                return;
            Global->SetRefreshingAllData(false);
            try {
                if (QFileInfo::exists(ErrorFile))
                    Manager->ShowRefreshErrorsBox();
            } catch (...) {
                LogCaught(QStringLiteral("TekKalvoraManager"), QStringLiteral("RefreshData"));
            }
        }
    } finally{this, g, errorFile};
    // With an edit session open, the maps are left alone as well.
    if (!RefreshDataObjects())
        return;
    if (!(g && g->StopSceneExtentMove()))
        RefreshDataMaps();
    // Surfaces textured from a map take its picture anew.
    if (!(g && g->StopSceneExtentMove()))
        if (TekKalvora *scene = Scene(); scene && scene->KvRootMap()) {
            TekKvRootMap *maps = scene->KvRootMap();
            for (int i = maps->Count() - 1; i >= 0; --i)
                if (auto *map = dynamic_cast<IekKvMap *>(maps->Children(i)))
                    map->ExportSurface(false);
        }
}

bool TekKalvoraManager::DeleteMapLayers(const QStringList &ADatasetNames)
{
    TekKalvora *scene = Scene();
    TekKvRootMap *maps = scene ? scene->KvRootMap() : nullptr;
    if (!maps)
        return true;
    // Each map is asked for each dataset name. The result is true whether or not a layer was
    // removed.
    for (int i = 0; i < maps->Count(); ++i)
        if (auto *map = dynamic_cast<IekKvMap *>(maps->Children(i)))
            for (qsizetype d = ADatasetNames.size() - 1; d >= 0; --d)
                map->DeleteLayersUsingDataset(ADatasetNames.at(d));
    return true;
}

void TekKalvoraManager::ShowRefreshErrorsBox()
{
    const QString text =
        QStringLiteral("Some objects failed to refresh. Press the button Show Error List for details!");
    if (IekKvSceneUi *ui = SceneUi()) {
        // The callback captures this manager, which must therefore still exist when the button is
        // pressed. Without a user-interface service a plain message without the list button is
        // shown.
        ui->ShowRefreshErrorsBox(text, [this] { ShowErrorsClick(); });
        return;
    }
    AskUser(text, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

void TekKalvoraManager::ShowErrorsClick()
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    if (!g)
        return;
    QFile f(QDir(g->TempDirTemp()).filePath(g->TempFileRefreshErrors()));
    // If the file cannot be opened the text stays empty, and the box shows just its heading.
    QString text;
    if (f.open(QIODevice::ReadOnly))
        text = QString::fromUtf8(f.readAll());
    AskUser(QStringLiteral("Errors:\r\n") + text, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

void TekKalvoraManager::RefreshDataObject()
{
    TekKvObject *o = SelectedKvObject();
    if (!o)
        return;
    if (o->Editing()) {
        AskUser(QStringLiteral("Stop edit session before refreshing data in object!"), TMsgDlgType::mtInformation,
                {TMsgDlgBtn::mbOK});
        return;
    }
    {
        // The inner block ends the wait cursor object before ObjectChanged() informs the other
        // objects.
        kv::TWaitCursor wait;
        if (TekKalvoraGlobal *g = KalvoraGlobal())
            g->ShowStatusText(QStringLiteral("Refreshing: ") + o->DisplayName());
        o->RefreshData();
    }
    ObjectChanged(o);
}

bool TekKalvoraManager::RefreshObjects(const QStringList &AList)
{
    // Names are matched without regard to case below the root object. Unknown names are skipped
    // silently, and of several objects with one name only the first is refreshed.
    for (qsizetype i = AList.size() - 1; i >= 0; --i)
        if (TekKvObject *o = GetKvObject(AList[i]))
            o->RefreshData();
    return true;
}

void TekKalvoraManager::GetOfflineMsgTxt(QString &AStr)
{
    std::vector<TekKvObject *> list;
    GetKvObjects(list);
    for (TekKvObject *o : list) {
        // Maps report their offline layers (no map layers exist in this build).
        if (o->OwnObjectType() == TekKvObjectType::otMap)
            continue;
        // The text is appended to what AStr already holds, one entry per offline object, each
        // closed by a carriage return.
        if (!o->Online())
            AStr += QStringLiteral("Object: ") + o->DisplayName() + QStringLiteral(" is offline") + QLatin1Char('\r');
    }
}

void TekKalvoraManager::CloseAllPropertyEditors()
{
    std::vector<TekKvObject *> list;
    GetKvObjects(list);
    for (TekKvObject *o : list)
        o->CloseEditor();
}
