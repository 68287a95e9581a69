#pragma once
// Object kinds and a project set-up used by the scene object tests.
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvObject.h"
#include "kvSubObjects.h"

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

    QTemporaryDir TempRoot;
    std::unique_ptr<TekKalvoraGlobal> Global;
    RecordingManager Manager;
    std::unique_ptr<TekKalvora> Scene;
    TekKvRootMap *RootMap = nullptr;
    TekKvRootObject *RootObject = nullptr;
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
