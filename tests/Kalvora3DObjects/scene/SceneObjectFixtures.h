#pragma once
// Object kinds and a project set-up used by the scene object tests.
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvObject.h"
#include "kvSceneInterfaces.h"
#include "kvSubObjects.h"
#include "qmTypes.h"

#include <QTemporaryDir>

#include <memory>
#include <set>

namespace scenetest {

// Every test object registers here while it lives, so a test sees what is freed.
inline std::set<const void *> &Alive()
{
    static std::set<const void *> alive;
    return alive;
}

// An object kind with a chosen kind and a refresh counter.
class TestObject : public TekKvObject
{
public:
    explicit TestObject(TComponent *AOwner, const QString &AName = QString(),
                        TekKvObjectType AType = TekKvObjectType::otObject, const QString &AClassName = QString())
        : TekKvObject(AOwner), FClass(AClassName)
    {
        FObjectType = AType;
        if (!AName.isEmpty())
            SetSilentDisplayName(AName);
        Alive().insert(this);
    }
    ~TestObject() override { Alive().erase(this); }
    QString ClassName() const override { return FClass.isEmpty() ? QStringLiteral("TekKvObject") : FClass; }
    bool RefreshData() override
    {
        ++Refreshed;
        return TekKvObject::RefreshData();
    }
    QObject *CreateEditor() override { return nullptr; }
    int Refreshed = 0;

private:
    QString FClass;
};

// An online object that takes the region role: its polygon, found by its
// name or identifier.
class TestRegion : public TestObject, public IekKvRegionPolygon
{
public:
    TestRegion(TComponent *AOwner, const QString &AName, const TqmCoords &APolygon) : TestObject(AOwner, AName)
    {
        Polygon.Assign(&APolygon);
    }
    const TqmCoords *RegionPolygon() const override { return &Polygon; }
    bool GetOnline() override { return true; }
    TqmCoords Polygon;
};

// An online object that takes the elevation-surface role with a grid it
// does not own.
class TestElevationSurface : public TestObject, public IekKvElevationGrid
{
public:
    TestElevationSurface(TComponent *AOwner, const QString &AName, TGrid *AGrid)
        : TestObject(AOwner, AName), Grid(AGrid)
    {
    }
    TGrid *ElevationGrid() override { return Grid; }
    bool GetOnline() override { return true; }
    TGrid *Grid;
};

// A part with an identifier.
class TestPart : public TekKvObjectBase
{
public:
    explicit TestPart(TComponent *AOwner, const QString &AID = QString()) : TekKvObjectBase(AOwner)
    {
        SetIDStr(AID);
        Alive().insert(this);
    }
    ~TestPart() override { Alive().erase(this); }
    QString ClassName() const override { return QStringLiteral("TestPart"); }
};

class TestSubItem : public TekSubItem
{
public:
    TestSubItem(TComponent *AOwner, IekSubItemsHost *AHost) : TekSubItem(AOwner, AHost) { Alive().insert(this); }
    ~TestSubItem() override { Alive().erase(this); }
    QString ClassName() const override { return QStringLiteral("TestSubItem"); }
};

class TestSubObject : public TekSubObject
{
public:
    explicit TestSubObject(IekSubObjectsHost *AHost) : TekSubObject(AHost) { Alive().insert(this); }
    ~TestSubObject() override { Alive().erase(this); }
    QString ClassName() const override { return QStringLiteral("TestSubObject"); }
};

inline void RegisterTestClasses()
{
    TekSubItemFactory::RegisterClass(QStringLiteral("TestSubItem"),
                                     [](TComponent *o, IekSubItemsHost *h) { return new TestSubItem(o, h); });
    TekSubObjectFactory::RegisterClass(QStringLiteral("TestSubObject"),
                                       [](IekSubObjectsHost *h) { return new TestSubObject(h); });
}

// Records what the objects tell the object manager.
class RecordingManager : public TekKalvoraManager
{
public:
    void ObjectNameChanged(TekKvObject *, const QString &AOldName, const QString &ANewName) override
    {
        Renames << AOldName + QStringLiteral("->") + ANewName;
    }
    void RefreshTree() override { ++TreeRefreshes; }
    void Repaint() override { ++Repaints; }
    QStringList Renames;
    int TreeRefreshes = 0;
    int Repaints = 0;
};

// A program-wide object, project settings and a scene with both roots.
class SceneFixture
{
public:
    SceneFixture() : Global(std::make_unique<TekKalvoraGlobal>(QStringLiteral("Kalvora3DTest"), TempRoot.path()))
    {
        RegisterTestClasses();
        Global->SetKalvoraManager(&Manager);
        Scene = std::make_unique<TekKalvora>(nullptr, true);
        RootMap = new TekKvRootMap(Scene.get());
        Scene->RootObjects()->AddChild(RootMap);
        RootObject = new TekKvRootObject(Scene.get());
        Scene->RootObjects()->AddChild(RootObject);
    }
    ~SceneFixture()
    {
        Scene.reset();
        Global->SetKalvoraManager(nullptr);
    }

    // A region or a surface under the scene's objects (freed with the scene).
    TestRegion *AddRegion(const QString &AName, const TqmCoords &APolygon)
    {
        auto *r = new TestRegion(Scene.get(), AName, APolygon);
        RootObject->AddChild(r);
        return r;
    }
    TestElevationSurface *AddSurface(const QString &AName, TGrid *AGrid)
    {
        auto *s = new TestElevationSurface(Scene.get(), AName, AGrid);
        RootObject->AddChild(s);
        return s;
    }

    QTemporaryDir TempRoot;
    std::unique_ptr<TekKalvoraGlobal> Global;
    RecordingManager Manager;
    std::unique_ptr<TekKalvora> Scene;
    TekKvRootMap *RootMap = nullptr;
    TekKvRootObject *RootObject = nullptr;
};

// A scene with the object root on a program-wide object the test keeps
// itself, for regions and surfaces that other object kinds look up.
class SceneOnGlobal
{
public:
    explicit SceneOnGlobal(TekKalvoraGlobal *AGlobal) : FGlobal(AGlobal)
    {
        FGlobal->SetKalvoraManager(&Manager);
        Scene = std::make_unique<TekKalvora>(nullptr, true);
        RootObject = new TekKvRootObject(Scene.get());
        Scene->RootObjects()->AddChild(RootObject);
    }
    ~SceneOnGlobal()
    {
        Scene.reset();
        FGlobal->SetKalvoraManager(nullptr);
    }
    TestRegion *AddRegion(const QString &AName, const TqmCoords &APolygon)
    {
        auto *r = new TestRegion(Scene.get(), AName, APolygon);
        RootObject->AddChild(r);
        return r;
    }

    RecordingManager Manager;
    std::unique_ptr<TekKalvora> Scene;
    TekKvRootObject *RootObject = nullptr;

private:
    TekKalvoraGlobal *FGlobal;
};

// Display names of the scene-object children, in order.
inline QStringList ChildNames(TGLBaseSceneObject *AParent)
{
    QStringList r;
    for (int i = 0; i < AParent->Count(); ++i)
        if (auto *o = dynamic_cast<TekKvObject *>(AParent->Children(i)))
            r << o->DisplayName();
    return r;
}

} // namespace scenetest
