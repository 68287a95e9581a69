#include "kvKalvoraManager.h"

#include "kvFilerEditor.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvObject.h"
#include "kvObjectCreator.h"
#include "kvObjectUtils.h"
#include "kvProjectContainer.h"
#include "qmXMLUtils.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

TekKalvora *TekKalvoraManager::Scene()
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    return g ? g->Kalvora() : nullptr;
}

template <typename F> void TekKalvoraManager::forTopLevelLastToFirst(F f)
{
    TekKalvora *scene = Scene();
    TGLBaseSceneObject *top = scene ? scene->RootObjects() : nullptr;
    if (!top)
        return;
    for (int i = top->Count() - 1; i >= 0; --i)
        if (auto *o = dynamic_cast<TekKvObject *>(top->Children(i)))
            f(o);
}

void TekKalvoraManager::ObjectChanged(TekKvObject *AKvObject)
{
    if (KalvoraFilerEditor()->IsLoading())
        return;
    forTopLevelLastToFirst([&](TekKvObject *o) { o->ObjectChanged(AKvObject); });
}

void TekKalvoraManager::ObjectNameChanged(TekKvObject *AKvObject, const QString &AOldName, const QString &ANewName)
{
    if (KalvoraFilerEditor()->IsLoading())
        return;
    forTopLevelLastToFirst([&](TekKvObject *o) { o->ObjectNameChanged(AKvObject, AOldName, ANewName); });
}

void TekKalvoraManager::ObjectDeleting(TekKvObject *AKvObject)
{
    if (KalvoraFilerEditor()->IsLoading())
        return;
    forTopLevelLastToFirst([&](TekKvObject *o) { o->ObjectDeleting(AKvObject); });
}

void TekKalvoraManager::ObjectVisibleChanged(TekKvObject *AKvObject)
{
    if (KalvoraFilerEditor()->IsLoading())
        return;
    forTopLevelLastToFirst([&](TekKvObject *o) { o->ObjectVisibleChanged(AKvObject); });
}

void TekKalvoraManager::UpdateOnline()
{
    forTopLevelLastToFirst([](TekKvObject *o) { o->UpdateOnline(); });
}

void TekKalvoraManager::SceneExtentChanged(const TqmExtent *OldExtent, const TqmExtent *NewExtent)
{
    forTopLevelLastToFirst([&](TekKvObject *o) { o->SceneExtentChanged(OldExtent, NewExtent); });
}

namespace {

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
    TGLBaseSceneObject *base = ABaseObject;
    if (!base) {
        TekKalvora *scene = Scene();
        base = scene ? scene->RootObjects() : nullptr;
    }
    if (!base)
        return;
    auto visit = [&](TekKvObject *o) {
        if (!ATest || ATest(o))
            AObjectList.push_back(o);
    };
    if (ABaseObject)
        if (auto *self = dynamic_cast<TekKvObject *>(ABaseObject))
            visit(self);
    walk(base, visit);
}

TekKvObject *TekKalvoraManager::GetKvObject(const QString &ADisplayName, const Predicate &ATest,
                                            TGLBaseSceneObject *ABaseObject)
{
    if (ADisplayName.isEmpty())
        return nullptr;
    TGLBaseSceneObject *base = ABaseObject;
    if (!base) {
        TekKalvora *scene = Scene();
        base = scene ? scene->KvRootObject() : nullptr;
    }
    if (!base)
        return nullptr;
    std::vector<TekKvObject *> list;
    GetKvObjects(list, {}, base);
    for (TekKvObject *o : list)
        if ((!ATest || ATest(o)) && o->DisplayName().compare(ADisplayName, Qt::CaseInsensitive) == 0)
            return o;
    return nullptr;
}

TekKvObject *TekKalvoraManager::GetKvObjectGroup(const QString &ADisplayName, bool ACanCreate)
{
    if (ADisplayName.isEmpty())
        return nullptr;
    TekKvObject *found = GetKvObject(ADisplayName, [](TekKvObject *o) {
        return o->ClassName() == QLatin1String("TekKvObject");
    });
    TekKalvora *scene = Scene();
    TekKvRootObject *root = scene ? scene->KvRootObject() : nullptr;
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
    AKvObject->SetIsDeleting(true);
    ObjectDeleting(AKvObject);
    delete AKvObject;
    return true;
}

void TekKalvoraManager::DeleteAll() { DeleteAllSceneObjects(Scene()); }

QString TekKalvoraManager::GetUniqueObjectName(const QString &ADefaultName, const Predicate &ATest)
{
    std::vector<TekKvObject *> list;
    GetKvObjects(list, ATest);
    QString candidate = ADefaultName;
    for (int n = 1;; ++n) {
        bool used = false;
        for (TekKvObject *o : list)
            used = used || o->DisplayName().compare(candidate, Qt::CaseInsensitive) == 0;
        if (!used)
            return candidate;
        candidate = ADefaultName + QString::number(n);
    }
}

void TekKalvoraManager::IdenticalNames(QStringList &FoundList, bool &Found, bool AReturnNamesOnly)
{
    Found = false;
    std::vector<TekKvObject *> list;
    GetKvObjects(list);
    for (std::size_t i = 0; i < list.size(); ++i)
        for (std::size_t j = 0; j < list.size(); ++j) {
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
    const QChar dot = QLatin1Char('.');
    const QDomElement extent = root.firstChildElement(QStringLiteral("Extent"));
    if (!extent.isNull())
        r.Extent = TqmExtent(XMLReadFloat(extent, QStringLiteral("MinX"), 0, dot), XMLReadFloat(extent, QStringLiteral("MaxX"), 0, dot),
                             XMLReadFloat(extent, QStringLiteral("MinY"), 0, dot), XMLReadFloat(extent, QStringLiteral("MaxY"), 0, dot),
                             XMLReadFloat(extent, QStringLiteral("MinZ"), 0, dot), XMLReadFloat(extent, QStringLiteral("MaxZ"), 0, dot));
    const QDomElement profiles = root.firstChildElement(QStringLiteral("Profiles"));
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
    if (scene)
        ::LoadChildFiles(scene->RootObjects());
}

void TekKalvoraManager::PostLoadProject()
{
    TfKalvoraFilerEditor *filer = KalvoraFilerEditor();
    TekKalvoraGlobal *g = KalvoraGlobal();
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

    const QString startup = filer->StartupFileName();
    const bool hasStartup = !startup.isEmpty() && QFileInfo::exists(startup);
    if (hasStartup)
        ReadStartupDocument(startup); // a damaged document stops here
    TekKalvora *scene = Scene();
    if (scene) {
        std::vector<TekKvObject *> list;
        if (TekKvRootObject *root = scene->KvRootObject())
            GetKvObjects(list, {}, root);
        for (TekKvObject *o : list)
            o->AfterLoadProject();
        list.clear();
        if (TekKvRootMap *maps = scene->KvRootMap())
            GetKvObjects(list, [](TekKvObject *o) { return o->OwnObjectType() == TekKvObjectType::otMap; }, maps);
        for (TekKvObject *o : list)
            o->AfterLoadProject();
    }
    if (g)
        g->ResetProgressBar();
    RefreshTree();
    if (g)
        g->RefreshCurrentViewer();
}

TekKvObject *TekKalvoraManager::CloneGetNew(TekKvObject *AClonedFrom)
{
    std::vector<TekKvObject *> list;
    const QString className = AClonedFrom->ClassName();
    GetKvObjects(list, [&](TekKvObject *o) { return o->ClassName() == className; });
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (*it != AClonedFrom && (*it)->Uid() == AClonedFrom->Uid())
            return *it;
    return nullptr;
}

TekKvObject *TekKalvoraManager::CloneObject(TekKvObject *KvObject, const QString &AObjectName)
{
    if (!KvObject)
        return nullptr;
    ResetObjectFileCounter();
    const QString archive = SaveKvOBJ(KvObject, QString(), true, nullptr, true);
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        g->ResetProgressBar();
    TGLBaseSceneObject *parent = dynamic_cast<TekKvObject *>(KvObject->Parent());
    if (!parent) {
        TekKalvora *scene = Scene();
        parent = scene ? scene->KvRootObject() : nullptr;
    }
    TekKvObject *copy = nullptr;
    try {
        if (parent && QFileInfo::exists(archive)) {
            QStringList childFiles{QFileInfo(archive).fileName()};
            TekKalvoraCreatorObject creator(parent, &childFiles, QFileInfo(archive).absolutePath());
            creator.Execute();
            if (TekKalvoraGlobal *g = KalvoraGlobal())
                g->ResetProgressBar();
        }
        copy = CloneGetNew(KvObject);
        if (copy) {
            copy->SetUid(QUuid::createUuid());
            if (!AObjectName.isEmpty())
                copy->SetSilentDisplayName(AObjectName);
            copy->AfterClone(KvObject);
            ObjectChanged(KvObject);
        }
    } catch (const std::exception &) {
        // A failed copy leaves the scene as the creator left it.
    }
    QFile::remove(archive);
    // The archives of the copied children served only this copy.
    if (copy) {
        std::vector<TekKvObject *> copied;
        GetKvObjects(copied, {}, copy);
        const QString folder = QFileInfo(archive).absolutePath();
        for (TekKvObject *o : copied)
            if (!o->FileName().isEmpty() && IsSafeContainerEntryName(o->FileName()))
                QFile::remove(QDir(folder).filePath(o->FileName()));
    }
    return copy;
}
