// The group animation shows the other objects of its group one after
// another, last child first, with the shown object's name on the 3D screen,
// and stops after the last one unless it repeats.
#include "AnimationTestFixture.h"

#include "kvAnimationGroup.h"

#include <QDomDocument>

#include <gtest/gtest.h>

using animtest::AnimationRig;

namespace {

struct GroupScene
{
    TekKvObject *Group;
    std::vector<TekKvObject *> Children; // A, B, C
    TekKvAnimationGroup *Animation;
};

GroupScene MakeGroupScene(scenetest::SceneFixture &AFx)
{
    GroupScene g{};
    g.Group = new scenetest::TestObject(AFx.RootObject, QStringLiteral("Frames"));
    AFx.RootObject->AddChild(g.Group);
    for (const char *name : {"A", "B", "C"}) {
        auto *o = new scenetest::TestObject(g.Group, QString::fromLatin1(name));
        g.Group->AddChild(o);
        g.Children.push_back(o);
    }
    g.Animation = new TekKvAnimationGroup(g.Group);
    g.Group->AddChild(g.Animation);
    return g;
}

QString ShownNames(const GroupScene &AScene)
{
    QString r;
    for (TekKvObject *o : AScene.Children)
        if (o->Visible())
            r += o->DisplayName();
    return r;
}

} // namespace

TEST_F(AnimationRig, GroupShowsItsObjectsLastFirstAndStopsOrRepeats)
{
    for (const bool repeat : {true, false}) {
        SCOPED_TRACE(repeat);
        GroupScene g = MakeGroupScene(fx);
        TekKvAnimationGroup *a = g.Animation;
        EXPECT_EQ(a->GroupName(), QStringLiteral("Frames"));
        a->SetRepeatMode(repeat);
        a->SaveVisibleChildrenIndices();
        EXPECT_EQ(a->TotalChildren(), 3) << "the animation itself is left out";
        a->SetAllhildrenInvisible();
        a->Start();
        QStringList shown, captions;
        for (int i = 0; i < 4; ++i) {
            if (!a->Playing())
                break;
            a->Tick();
            shown << ShownNames(g);
            captions << fx.Global->ScreenText();
        }
        if (repeat) {
            EXPECT_EQ(shown, (QStringList{"C", "B", "A", "C"}));
            EXPECT_TRUE(a->Playing());
        } else {
            EXPECT_EQ(shown, (QStringList{"C", "B", "A"}));
            EXPECT_FALSE(a->Playing()) << "the timer stops after A";
            EXPECT_EQ(fx.Global->ScreenText(), QStringLiteral("A")) << "A stays shown with its name";
        }
        EXPECT_EQ(captions.first(), QStringLiteral("C"));
        // Without the caption the screen text is cleared and not replaced.
        a->SetDisplayCaptionOn3D(false);
        a->Tick();
        EXPECT_TRUE(fx.Global->ScreenText().isEmpty());
        a->Pause();
        fx.Manager.DeleteObject(g.Group);
    }
}

TEST_F(AnimationRig, GroupRestoresVisibilityAndSurvivesAnEmptyGroup)
{
    GroupScene g = MakeGroupScene(fx);
    g.Children[1]->SetVisible(false); // B hidden before
    TekKvAnimationGroup *a = g.Animation;
    a->SaveVisibleChildrenIndices();
    a->SetAllhildrenInvisible();
    a->Tick();
    a->Tick(); // B is shown during the run
    EXPECT_EQ(ShownNames(g), QStringLiteral("B"));
    a->Reset();
    a->SetAllhildrenInvisible();
    a->LoadVisibleChildrenIndices();
    EXPECT_EQ(ShownNames(g), QStringLiteral("AC"));
    EXPECT_EQ(a->CurrentObjectIndex(), 0);

    // The animation alone in its group: a tick shows nothing and ends the run.
    auto *lonely = new scenetest::TestObject(fx.RootObject, QStringLiteral("Lonely"));
    fx.RootObject->AddChild(lonely);
    auto *alone = new TekKvAnimationGroup(lonely);
    lonely->AddChild(alone);
    alone->SaveVisibleChildrenIndices();
    EXPECT_EQ(alone->TotalChildren(), 0);
    alone->Start();
    alone->Tick();
    EXPECT_FALSE(alone->Playing());
    // Outside a group.
    TekKvAnimationGroup orphan(nullptr);
    EXPECT_EQ(orphan.GroupName(), QStringLiteral("Group Not Found !"));
    orphan.SaveVisibleChildrenIndices();
    orphan.Tick();

    // Settings in the project XML; the interval as float text read back whole.
    a->SetAnimationInterval(250);
    a->SetRepeatMode(false);
    a->SetDisplayCaptionOn3D(false);
    QDomDocument doc;
    QDomElement node = doc.createElement(QStringLiteral("Object"));
    doc.appendChild(node);
    a->SaveXML(doc, node);
    TekKvAnimationGroup b(nullptr);
    b.LoadXML(doc, node);
    EXPECT_EQ(b.AnimationInterval(), 250);
    EXPECT_FALSE(b.RepeatMode());
    EXPECT_FALSE(b.DisplayCaptionOn3D());
}
