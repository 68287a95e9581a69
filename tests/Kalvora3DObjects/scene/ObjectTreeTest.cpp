// An object tree built in code (roots, groups, objects with parts, sub-objects
// and sub-items) keeps its child order through re-parenting, sorting and
// deletion, and frees every node exactly once. Run under the sanitizer build
// to see leaks and double frees.
#include "SceneObjectFixtures.h"

#include <gtest/gtest.h>

using namespace scenetest;

namespace {

// Builds under "Objects": group G1 with objects C, A, B (each with two parts
// carrying sub-items of sub-objects 1 and 2), group G2 with object D, and a map
// group under "Maps".
struct Tree
{
    explicit Tree(SceneFixture &f) : F(f)
    {
        G1 = new TestObject(F.Scene.get(), QStringLiteral("G1"));
        F.RootObject->AddChild(G1);
        G2 = new TestObject(F.Scene.get(), QStringLiteral("G2"));
        F.RootObject->AddChild(G2);
        for (const char *n : {"C", "A", "B"}) {
            // Owned by the group they are placed in, as the object manager does.
            auto *o = new TestObject(G1, QString::fromLatin1(n));
            G1->AddChild(o);
            AddContent(o);
        }
        D = new TestObject(G2, QStringLiteral("D"));
        G2->AddChild(D);
        AddContent(D);
        auto *m = new TestObject(F.Scene.get(), QStringLiteral("MapGroup"));
        F.RootMap->AddChild(m);
    }

    static void AddContent(TestObject *o)
    {
        for (int id = 1; id <= 2; ++id) {
            auto s = std::make_unique<TestSubObject>(o);
            s->SetSubObjectID(o->SubO_GetNewObjectID());
            o->SubObjects()->Add(std::move(s));
        }
        for (const char *pid : {"p1", "p2"}) {
            auto *part = new TestPart(o, QString::fromLatin1(pid));
            o->AddChild(part);
            part->SubI_InitItems();
            for (int id = 1; id <= 2; ++id) {
                auto *item = new TestSubItem(part->SubItems(), part);
                item->SetSubObjectID(std::uint16_t(id));
                part->SubItems()->AddChild(item);
            }
        }
    }

    SceneFixture &F;
    TestObject *G1 = nullptr;
    TestObject *G2 = nullptr;
    TestObject *D = nullptr;
};

TestObject *Child(TGLBaseSceneObject *p, const QString &name)
{
    for (int i = 0; i < p->Count(); ++i)
        if (auto *o = dynamic_cast<TestObject *>(p->Children(i)); o && o->DisplayName() == name)
            return o;
    return nullptr;
}

} // namespace

TEST(ObjectTree, OrderSurvivesReparentSortAndDelete)
{
    Alive().clear();
    {
        SceneFixture f;
        Tree t(f);
        EXPECT_EQ(ChildNames(t.G1), (QStringList{"C", "A", "B"}));
        // 3 groups, 4 objects, 8 parts, 16 sub-items, 8 sub-objects.
        EXPECT_EQ(Alive().size(), 3u + 4u + 8u + 16u + 8u);
        EXPECT_EQ(f.Scene->CountKvObjects(), 2 + 3 + 4);

        // Re-parent A from G1 to G2 at the front: its parts and sub-items go along.
        TestObject *a = Child(t.G1, QStringLiteral("A"));
        t.G2->Insert(0, a);
        EXPECT_EQ(ChildNames(t.G1), (QStringList{"C", "B"}));
        EXPECT_EQ(ChildNames(t.G2), (QStringList{"A", "D"}));
        EXPECT_EQ(a->Count(), 2);
        EXPECT_EQ(a->RootObject(), f.RootObject);

        // Sort G2 after adding two more: the last name sorts first.
        for (const char *n : {"F", "E"}) {
            auto *o = new TestObject(t.G2, QString::fromLatin1(n));
            t.G2->AddChild(o);
        }
        t.G2->SortChildren();
        EXPECT_EQ(ChildNames(t.G2), (QStringList{"F", "E", "D", "A"}));
        EXPECT_EQ(f.Manager.TreeRefreshes, 1);

        // Delete E (owned by G2, child of G2) and C (owned by G1): the lists close up.
        delete Child(t.G2, QStringLiteral("E"));
        delete Child(t.G1, QStringLiteral("C"));
        EXPECT_EQ(ChildNames(t.G2), (QStringList{"F", "D", "A"}));
        EXPECT_EQ(ChildNames(t.G1), (QStringList{"B"}));

        // A moved to G2 but is still owned by G1: freeing G1 frees A as well, and
        // G2 forgets it.
        delete t.G1;
        EXPECT_EQ(ChildNames(t.G2), (QStringList{"F", "D"}));
        EXPECT_EQ(ChildNames(f.RootObject), (QStringList{"G2"}));

        // Deleting a sub-object removes its sub-items from every part.
        t.D->SubO_DeletingObject(2);
        TekKvObjectBase *part = dynamic_cast<TekKvObjectBase *>(t.D->Children(0));
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->SubItems()->ItemCount(), 2); // SubO hooks act on the object's own items only
        for (int i = 0; i < t.D->Count(); ++i)
            if (auto *p = dynamic_cast<TekKvObjectBase *>(t.D->Children(i)))
                p->SubItems()->DeletingSubObject(2);
        EXPECT_EQ(part->SubItems()->ItemCount(), 1);
        EXPECT_EQ(part->SubItems()->Item(0)->SubObjectID(), 1);

        // Clearing a part's sub-items frees the container and the part forgets it.
        part->SubI_ClearItems();
        EXPECT_EQ(part->SubItems(), nullptr);
        EXPECT_EQ(part->Count(), 0);
    }
    EXPECT_TRUE(Alive().empty()) << Alive().size() << " nodes left";
}

TEST(ObjectTree, SubItemsContainerFreedWithPartChildrenIsForgotten)
{
    Alive().clear();
    {
        TestPart part(nullptr, QStringLiteral("p"));
        part.SubI_InitItems();
        part.SubItems()->AddChild(new TestSubItem(part.SubItems(), &part));
        part.DeleteChildren(); // frees the container behind the part's back
        EXPECT_EQ(part.SubItems(), nullptr);
        part.SubI_InitItems(); // a new one can be made
        EXPECT_NE(part.SubItems(), nullptr);
    }
    EXPECT_TRUE(Alive().empty());
}

TEST(ObjectTree, SelectionForgetsFreedParts)
{
    Alive().clear();
    TestObject obj(nullptr, QStringLiteral("O"));
    auto *p1 = new TestPart(&obj, QStringLiteral("1"));
    auto *p2 = new TestPart(&obj, QStringLiteral("2"));
    obj.AddChild(p1);
    obj.AddChild(p2);
    obj.SelectObject(p1);
    obj.SelectObject(p2);
    obj.SelectObject(p2);
    EXPECT_EQ(obj.SelectedObjects().size(), 2u);
    EXPECT_TRUE(p2->Selected());
    EXPECT_EQ(obj.SelectedObject(), p2);
    delete p2;
    EXPECT_EQ(obj.SelectedObjects().size(), 1u);
    EXPECT_EQ(obj.SelectedObject(), nullptr);
    obj.UnSelectObject(p1);
    EXPECT_FALSE(p1->Selected());
    EXPECT_TRUE(obj.SelectedObjects().empty());
}

TEST(ObjectTree, SubItemForgetsFreedSubObject)
{
    Alive().clear();
    TestObject obj(nullptr);
    auto *part = new TestPart(&obj, QStringLiteral("p"));
    obj.AddChild(part);
    part->SubI_InitItems();
    auto *item = new TestSubItem(part->SubItems(), part);
    part->SubItems()->AddChild(item);
    auto s = std::make_unique<TestSubObject>(&obj);
    s->SetSubObjectID(7);
    TestSubObject *raw = s.get();
    obj.SubObjects()->Add(std::move(s));
    item->SetSubObject(raw);
    EXPECT_EQ(item->SubObjectID(), 7);
    obj.SubObjects()->Remove(raw);
    EXPECT_EQ(item->SubObject(), nullptr);
    EXPECT_EQ(item->SubObjectID(), 7);
}

TEST(ObjectTree, SceneRemembersNoFreedSceneMouseOrScene)
{
    SceneFixture f;
    TekSceneMouse *mouse = f.Scene->SceneMouse();
    ASSERT_NE(mouse, nullptr);
    EXPECT_EQ(mouse->Parent(), f.Scene->RootTemp());
    // The object manager clears RootTemp: the scene forgets the cursor, then makes a new one.
    f.Scene->RootTemp()->DeleteChildren();
    EXPECT_EQ(f.Scene->SceneMouse(), nullptr);
    f.Scene->CreateSceneMouse();
    EXPECT_NE(f.Scene->SceneMouse(), nullptr);
    EXPECT_EQ(f.Global->Kalvora(), f.Scene.get());
    f.Scene.reset();
    EXPECT_EQ(f.Global->Kalvora(), nullptr);
}
