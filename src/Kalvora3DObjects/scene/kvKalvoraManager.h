#pragma once
// The object manager: lookups of scene objects in scene order (depth-first
// pre-order from the children of the scene's RootObjects), the change notices
// between scene objects, deleting objects and unique names. The object
// manager's tree window derives from this class.
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

#include "qmTypes.h"

class TGLBaseSceneObject;
class TekKalvora;
class TekKvObject;
class TekKvObjectBase;
class TqmExtent;

// The startup document of a project container: a scene extent and profiles
// to create after the load.
struct TekStartupProfile
{
    QString Name;
    double Buffer = 0;
    std::vector<std::pair<double, double>> Nodes; // easting, northing
};
struct TekStartupDocument
{
    bool HasRoot = false;
    TqmExtent Extent;
    std::vector<TekStartupProfile> Profiles;
};
// Reads the document (numbers with a decimal point); raises
// EKvProjectFileError when it cannot be parsed. Names default to "Profile";
// nodes with X or Y of 0 are dropped.
TekStartupDocument ReadStartupDocument(const QString &AFileName);

class TekKalvoraManager
{
public:
    virtual ~TekKalvoraManager() = default;

    // The program's scene (nil when none).
    static TekKalvora *Scene();

    // ---- notices (ignored while a project loads) ----
    virtual void ObjectChanged(TekKvObject *AKvObject);
    // A scene object was renamed: the notice goes to every scene object.
    virtual void ObjectNameChanged(TekKvObject *AKvObject, const QString &AOldName, const QString &ANewName);
    virtual void ObjectDeleting(TekKvObject *AKvObject);
    virtual void ObjectVisibleChanged(TekKvObject *AKvObject);
    // Scene-wide updates (also while loading).
    void UpdateOnline();
    void SceneExtentChanged(const TqmExtent *OldExtent, const TqmExtent *NewExtent);

    // Rebuilds the tree from the scene; repaints the tree control (nothing
    // without a tree window).
    virtual void RefreshTree() {}
    virtual void Repaint() {}

    // ---- lookups ----
    using Predicate = std::function<bool(TekKvObject *)>;
    // Objects for which the test holds (every object without one), in scene
    // order, from ABaseObject itself (when it is a scene object) or from the
    // scene's RootObjects.
    static void GetKvObjects(std::vector<TekKvObject *> &AObjectList, const Predicate &ATest = {},
                             TGLBaseSceneObject *ABaseObject = nullptr);
    template <typename T> static std::vector<T *> GetKvObjectsOf(TGLBaseSceneObject *ABaseObject = nullptr)
    {
        std::vector<TekKvObject *> all;
        GetKvObjects(all, [](TekKvObject *o) { return dynamic_cast<T *>(o) != nullptr; }, ABaseObject);
        std::vector<T *> r;
        for (TekKvObject *o : all)
            r.push_back(dynamic_cast<T *>(o));
        return r;
    }
    // The first object under the root "Objects" (the root included, maps
    // never) whose display name equals the name without regard to case and
    // for which the test holds; nil for an empty name or none.
    static TekKvObject *GetKvObject(const QString &ADisplayName, const Predicate &ATest = {},
                                    TGLBaseSceneObject *ABaseObject = nullptr);
    // A plain group (class name exactly "TekKvObject") under "Objects";
    // created and appended there when missing and ACanCreate.
    TekKvObject *GetKvObjectGroup(const QString &ADisplayName, bool ACanCreate = false);

    // ---- after a project load ----
    // Loads the next level of child archives under every top-level object.
    void LoadChildFiles();
    // Finishes a load: every object's AfterLoadProject (objects under
    // "Objects", then the maps), the tree, the startup document; always
    // clears NavigationBlocked and the filer's startup fields, also when a
    // step fails (the error is raised afterwards).
    virtual void PostLoadProject();

    // ---- objects ----
    // Announces the deletion, then frees the object with its subtree. False for nil.
    bool DeleteObject(TekKvObject *AKvObject);
    // Deletes every scene object under the scene's RootObjects.
    void DeleteAll();
    // Copies the object with its subtree and cache files (through an archive
    // in the cache folder) under the same parent, with a new UID, named
    // AObjectName (the original's name when empty). Nil when no copy was made.
    TekKvObject *CloneObject(TekKvObject *KvObject, const QString &AObjectName);
    // The last object of the same class as AClonedFrom with its UID, other
    // than AClonedFrom itself.
    static TekKvObject *CloneGetNew(TekKvObject *AClonedFrom);
    // ADefaultName, else ADefaultName followed by 1, 2, ... until no object
    // for which the test holds has that name (without regard to case).
    static QString GetUniqueObjectName(const QString &ADefaultName, const Predicate &ATest = {});
    // Names used by more than one scene object (without regard to case).
    static void IdenticalNames(QStringList &FoundList, bool &Found, bool AReturnNamesOnly);

private:
    template <typename F> void forTopLevelLastToFirst(F f);
};
