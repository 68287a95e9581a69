#pragma once
// The object manager: lookups of scene objects in scene order (depth-first
// pre-order from the children of the scene's RootObjects), the change notices
// between scene objects, deleting objects and unique names. The object
// manager's tree window derives from this class.
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <utility>
#include <vector>

#include "kvEnumSet.h"
#include "kvObjectInterfaces.h"
#include "qmTypes.h"

class QComboBox;
class TGLBaseSceneObject;
class TekKalvora;
class TekKalvoraViewer;
class TekKvClusterGroup;
class TekKvObject;
class TekKvObjectBase;
class TqmExtent;

// Window messages the object manager handles; other parts post them so that
// the work runs after the current event has finished.
constexpr int KvMsgRefreshTree = 0x401;     // RefreshTree
constexpr int KvMsgLoadChildFiles = 0x404;  // LoadChildFiles
constexpr int KvMsgShowEditor = 0x406;      // ShowEditor
constexpr int KvMsgPostLoadProject = 0x408; // PostLoadProject
// Posted by the manager to the main form with the object (WParam) whose
// paused edit session a double click resumes.
constexpr int KvMsgStartEditSession = 0x415;

using TekKvObjectTypeSet = kv::EnumSet<TekKvObjectType>;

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

    // Re-applies the vertical scale: surfaces first, then the top-level
    // objects of RootObjects and of RootTemp (last to first), then the active
    // mouse tool.
    void UpdateVerticalScale();
    // Refills KvMapObjects: every camera, then every light source, in scene
    // order; then every map updates its camera and light-source symbols.
    void UpdateMapObjectsList();
    // Whether some profile or region shows solid layers at its polyline or
    // its buffer.
    static bool IsSolidLayersOn();
    std::vector<TekKvObject *> &KvMapObjects() { return FKvMapObjects; }
    // Redraws the window of every profile (objects with the role
    // IekKvProfileWindowOwner), in scene order.
    virtual void UpdateProfiles();

    // Rebuilds the tree from the scene; repaints the tree control (nothing
    // without a tree window).
    virtual void RefreshTree() {}
    virtual void Repaint() {}
    // Opens the editor of the selected object (nothing without a tree window).
    virtual void ShowEditor() {}
    // The scene object selected in the tree (nil without a tree window).
    virtual TekKvObject *SelectedKvObject() const { return nullptr; }
    // Makes the object's node the one selected node of the tree (nothing
    // without a tree window or when the object has no node).
    virtual void SelectKvObject(TekKvObject * /*AKvObject*/) {}

    // ---- window messages ----
    // Runs the work of a manager message (KvMsg*); false for other numbers.
    bool HandleMessage(int AMsg);
    // Queues the message for the manager (runs it at once without an event loop object).
    virtual void PostMessage(int AMsg) { HandleMessage(AMsg); }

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
        GetKvObjects(
            all, [](TekKvObject *o) { return dynamic_cast<T *>(o) != nullptr; }, ABaseObject);
        std::vector<T *> r;
        for (TekKvObject *o : all)
            r.push_back(dynamic_cast<T *>(o));
        return r;
    }
    // The first object in scene order from ABaseObject (the root "Objects"
    // when none) for which the match holds; nil when none.
    static TekKvObject *FindKvObject(TGLBaseSceneObject *ABaseObject, const Predicate &AMatch);
    // The first object under the root "Objects" (the root included, maps
    // never) whose display name equals the name without regard to case and
    // for which the test holds; nil for an empty name or none.
    static TekKvObject *GetKvObject(const QString &ADisplayName, const Predicate &ATest = {},
                                    TGLBaseSceneObject *ABaseObject = nullptr);
    // The first object under the root "Objects" (the root included) with the
    // UID for which the test holds; nil when none.
    static TekKvObject *GetKvObject(const QUuid &AGuid, const Predicate &ATest = {},
                                    TGLBaseSceneObject *ABaseObject = nullptr);
    static bool GetGuidFromName(const QString &ADisplayName, QUuid &AGuid, const Predicate &ATest = {});
    // The display name of the scene object with the UID (maps included).
    static bool GetNameFromGUID(const QUuid &AGuid, QString &AName);

    // Display names and objects of every scene object, in reverse scene order
    // (the order of the tree).
    static void GetKvObjects(std::vector<std::pair<QString, TekKvObject *>> &AStrings);
    // Combo items (display name, object as item data) in reverse scene order,
    // after the items already there; item 0 is selected when there are items.
    static void GetKvObjects(QComboBox *AComboBox, const Predicate &ATest = {},
                             TGLBaseSceneObject *ABaseObject = nullptr);
    // The same, then the item named ASelectName is selected; an unknown name
    // leaves nothing selected, an empty one selects item 0.
    static void GetKvObjects(QComboBox *AComboBox, const Predicate &ATest, const QString &ASelectName,
                             TGLBaseSceneObject *ABaseObject = nullptr);
    // Clears the combo, then fills it with the objects whose kind is in the set.
    static void GetKvObjects(QComboBox *AComboBox, TekKvObjectTypeSet AObjectTypeSet);
    // The object of a combo item filled by the forms above; nil for none.
    static TekKvObject *ComboObject(const QComboBox *AComboBox, int AIndex);

    // A plain group (class name exactly "TekKvObject") under "Objects";
    // created and appended there when missing and ACanCreate.
    TekKvObject *GetKvObjectGroup(const QString &ADisplayName, bool ACanCreate = false);
    // An attribute group (class name exactly "TekKvAttributeGroup") under
    // "Objects"; created when missing, ACanCreate and the class is registered.
    TekKvObject *GetKvAttributeGroup(const QString &ADisplayName, bool ACanCreate);
    // The group "Clusters" directly below the named parent; created when
    // missing. Nil when there is no such parent.
    TekKvClusterGroup *GetKvClusterGroup(const QString &AParantName, const Predicate &AParentTest = {});
    // Names and braced UIDs of the clusters of the named parent (AClusterlist
    // is cleared first, ClusterGUIDS is not); true when there are any.
    bool GetClusterList(const QString &AParantName, const Predicate &AParentTest, QStringList &AClusterlist,
                        QStringList &ClusterGUIDS);
    // Plain groups with a direct child for which the test holds, once each.
    static void GetKvGroupsContainingClassObject(const Predicate &ATest, std::vector<TekKvObject *> &AObjectList);

    // ---- refreshing data from the sources ----
    // Every object, then every map, then the refresh-error box.
    void RefreshData();
    bool RefreshDataObjects();
    bool RefreshDataMaps();
    // The selected object (announces the change afterwards).
    void RefreshDataObject();
    // The objects of the given names, last first.
    bool RefreshObjects(const QStringList &AList);
    // Shows the refresh-error file.
    void ShowErrorsClick();
    // Appends a line per offline object.
    static void GetOfflineMsgTxt(QString &AStr);
    // Every object closes its editor.
    static void CloseAllPropertyEditors();

    // ---- after a project load ----
    // Loads the next level of child archives under every top-level object.
    virtual void LoadChildFiles();
    // Finishes a load: every object's AfterLoadProject (objects under
    // "Objects", then the maps), the tree, the startup document; always
    // clears NavigationBlocked and the filer's startup fields, also when a
    // step fails (the error is raised afterwards).
    virtual void PostLoadProject();

    // ---- objects ----
    // Announces the deletion, then frees the object with its subtree. False for nil.
    bool DeleteObject(TekKvObject *AKvObject);
    // Clears the scene: every node under RootObjects and RootTemp, then a new
    // scene mouse; the viewer lets go of its camera first. No object is told.
    virtual void DeleteAll();
    // Every fence with active blanking is shown and its blanking switched off.
    void DeactivateAllBlanking();
    // Every map lets go of the layers that show the datasets (before they are deleted).
    bool DeleteMapLayers(const QStringList &ADatasetNames);
    bool IsDeletingAll() const { return FIsDeletingAll; }
    // Copies the object with its subtree and cache files (through an archive
    // in the cache folder) under the same parent, with a new UID, named
    // AObjectName; with an empty AObjectName the user names the copy
    // (RenameObjectPromt; cancelled, it keeps the original's name). Nil when
    // no copy was made.
    TekKvObject *CloneObject(TekKvObject *KvObject, const QString &AObjectName);
    // Asks for a new name of the object, starting from its display name, until
    // the user confirms one that is not empty or cancels; a confirmed name is
    // set without notice and the tree is rebuilt.
    void RenameObjectPromt(TekKvObject *AKvObject, const QString &ATitle, const QString &APromt);
    // The last object of the same class as AClonedFrom with its UID, other
    // than AClonedFrom itself.
    static TekKvObject *CloneGetNew(TekKvObject *AClonedFrom);
    // ADefaultName, else ADefaultName followed by 1, 2, ... until no object
    // for which the test holds has that name (without regard to case).
    static QString GetUniqueObjectName(const QString &ADefaultName, const Predicate &ATest = {});
    // Names used by more than one scene object (without regard to case).
    static void IdenticalNames(QStringList &FoundList, bool &Found, bool AReturnNamesOnly);

protected:
    // Shows the box that offers the refresh-error list.
    virtual void ShowRefreshErrorsBox();
    // The viewer lets go of its camera (when there is a viewer).
    static void ReleaseViewerCamera();
    bool FIsDeletingAll = false;

private:
    template <typename F> void forTopLevelLastToFirst(F f);
    bool RefreshChildren(TGLBaseSceneObject *ARoot, const QString &AStatus, bool ARepaintViewer);

    std::vector<TekKvObject *> FKvMapObjects;
};
