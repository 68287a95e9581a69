#pragma once
// Object lists, the fixed top-level objects, the program's scene and its 3D
// cross cursor.
#include "kvObject.h"

#include "scene/kvGLLines.h"

#include <vector>

class QObject;

// A list of scene objects; owns them only when created so.
class TekKvObjects
{
public:
    TekKvObjects() = default;
    explicit TekKvObjects(bool AOwnsObjects) : FOwnsObjects(AOwnsObjects) {}
    ~TekKvObjects();
    TekKvObjects(const TekKvObjects &) = delete;
    TekKvObjects &operator=(const TekKvObjects &) = delete;

    bool OwnsObjects() const { return FOwnsObjects; }
    int Count() const { return int(FItems.size()); }
    int Add(TekKvObject *KvObject);
    // The item as a scene object; nil for an index out of range.
    TekKvObject *GetItem(int Index) const;
    TekKvObject *operator[](int Index) const { return GetItem(Index); }
    TekKvObject *First() const { return FItems.empty() ? nullptr : FItems.front(); }
    TekKvObject *Last() const { return FItems.empty() ? nullptr : FItems.back(); }
    int IndexOf(const TekKvObject *KvObject) const;
    // Takes the item out (an owning list frees it).
    void Remove(TekKvObject *KvObject);
    void Clear();

private:
    bool FOwnsObjects = false;
    std::vector<TekKvObject *> FItems;
};

// "Objects": parent of every scene object but the maps.
class TekKvRootObject : public TekKvObject
{
public:
    explicit TekKvRootObject(TComponent *AOwner = nullptr);
    QString ClassName() const override { return QStringLiteral("TekKvRootObject"); }
    bool AcceptDrop(TekKvObject *KvObject) override;
};

// "Maps": parent of the map objects.
class TekKvRootMap : public TekKvObject
{
public:
    explicit TekKvRootMap(TComponent *AOwner = nullptr);
    QString ClassName() const override { return QStringLiteral("TekKvRootMap"); }
    bool AcceptDrop(TekKvObject *KvObject) override;
};

// "Clusters": a group the object manager keeps under an object.
class TekKvClusterGroup : public TekKvObject
{
public:
    explicit TekKvClusterGroup(TComponent *AOwner = nullptr);
    QString ClassName() const override { return QStringLiteral("TekKvClusterGroup"); }
    bool AcceptDrop(TekKvObject *KvObject) override { return false; }
    bool RefreshData() override;
};

// 3D cross cursor showing where the user points in another view.
class TekSceneMouse : public TekKvObjectBase
{
public:
    explicit TekSceneMouse(TComponent *AOwner = nullptr);
    ~TekSceneMouse() override;
    QString ClassName() const override { return QStringLiteral("TekSceneMouse"); }

    TGLLines *GLLines1() const { return FGLLines1; } // east-west arm
    TGLLines *GLLines2() const { return FGLLines2; } // vertical arm
    TGLLines *GLLines3() const { return FGLLines3; } // north-south arm
    bool ElevationKnown() const { return FElevationKnown; }
    bool FirstPosition() const { return FFirstPosition; }

    void UpdateScale();
    // A view reports the pointed position. A report from the 3D viewer itself
    // hides the cursor.
    void CursorMoved(QObject *ASender, double AEasting, double ANorthing, double AElevation, bool AElevationKnown);

protected:
    void Notification(TComponent *AComponent, TOperation Operation) override;

private:
    TGLLines *FGLLines1 = nullptr;
    TGLLines *FGLLines2 = nullptr;
    TGLLines *FGLLines3 = nullptr;
    bool FElevationKnown = true;
    bool FFirstPosition = true;
};

// The program's scene with its three top nodes.
class TekKalvora : public TGLScene
{
public:
    // ARegister: make this the program-wide scene (the program's scene does).
    explicit TekKalvora(TComponent *AOwner = nullptr, bool ARegister = true);
    ~TekKalvora() override;
    QString ClassName() const override { return QStringLiteral("TekKalvora"); }

    TGLSceneRootObject *RootObjects() const { return FRootObjects; }
    TGLSceneRootObject *RootTemp() const { return FRootTemp; }
    TGLSceneRootObject *RootPerm() const { return FRootPerm; }
    TekSceneMouse *SceneMouse() const { return FSceneMouse; }

    void CreateSceneMouse();
    // Scene objects under RootObjects, at any depth below scene objects.
    int CountKvObjects() const;
    // The map root among the children of RootObjects; nil when none.
    TekKvRootMap *KvRootMap() const;
    TekKvRootObject *KvRootObject() const;

protected:
    void Notification(TComponent *AComponent, TOperation Operation) override;

private:
    TGLSceneRootObject *FRootObjects = nullptr;
    TGLSceneRootObject *FRootTemp = nullptr;
    TGLSceneRootObject *FRootPerm = nullptr;
    TekSceneMouse *FSceneMouse = nullptr;
    bool FRegistered = false;
};
