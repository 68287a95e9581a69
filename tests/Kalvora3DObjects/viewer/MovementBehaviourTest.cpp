// Movement behaviour: splines, travel timing, path order, looping, pausing.
#include "kvMovementBehaviour.h"

#include "scene/kvGLCadencer.h"
#include "scene/kvGLLines.h"
#include "scene/kvGLScene.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace {

// A scene with one moved node and a cadencer stepped by hand.
struct Rig
{
    // Declared before the cadencer and so destroyed after it, because the cadencer is given a
    // pointer to this scene.
    TGLScene Scene;
    TGLCadencer Cadencer;
    double Now = 0;
    TGLDummyCube *Object = nullptr;
    TekGLMovement *Movement = nullptr;

    Rig()
    {
        // The cadencer reads Now instead of a real clock, which makes the timings exact. The
        // lambda captures this, so a Rig must stay where it was built and not be copied.
        Cadencer.SetClock([this] { return Now; });
        Cadencer.SetCurrentTime(0);
        Cadencer.SetScene(&Scene);
        Object = new TGLDummyCube(&Scene);
        Scene.Objects()->AddChild(Object);
        // The node owns the behaviour. It is driven through the chain of cadencer, scene and node,
        // which is why the node has to be in the scene.
        Movement = Object->GetOrCreateBehaviour<TekGLMovement>();
    }
    // Makes a single progress step, however far the time jumps. Moments in between are not
    // visited, so tests have to step to each time at which something should happen.
    void StepTo(double t)
    {
        Now = t;
        Cadencer.Progress();
    }
    // Each entry is x, y, z and speed. Position and speed are set on every node because a node
    // added later starts as a copy of the one before it.
    TekGLMovementPath *AddPath(const std::vector<std::array<float, 4>> &nodes)
    {
        TekGLMovementPath *p = Movement->AddPath();
        for (const auto &n : nodes) {
            TekGLPathNode *node = p->AddNode();
            node->SetPositionAsVector(osg::Vec4f(n[0], n[1], n[2], 1));
            node->SetSpeed(n[3]);
        }
        return p;
    }
};

} // namespace

TEST(CubicSpline, PassesThroughEveryPointWithNaturalEnds)
{
    // Flat lists of x, y, z for two, three and five points. Two is the smallest number that gives
    // a leg, and three the smallest with an inner point.
    const std::vector<std::vector<double>> cases = {
        {0, 0, 0, 100, 0, 0},
        {0, 0, 0, 10, 5, -3, 30, 5, 7},
        {1, 2, 3, -4, 8, 0, 9, 9, 9, 2, -7, 1, 0, 0, 50},
    };
    for (const auto &pts : cases) {
        const int n = int(pts.size() / 3);
        TekCubicSpline s;
        s.Fit(pts.data(), n);
        // The parameter counts points: i gives point i, and the curve runs from 0 to n - 1.
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(s.SplineVector(i)[k], pts[std::size_t(i * 3 + k)], 1e-9) << "n=" << n << " i=" << i;
        // Natural ends: no curvature at the first and the last point.
        const double h = 1e-7;
        // The change in slope over h approximates the second derivative, taken forwards at the
        // start and backwards at the end so that both stay within the curve. Dividing by so small
        // an h magnifies rounding errors, hence the wide tolerance of 1e-3.
        for (int k = 0; k < 3; ++k) {
            const double c0 = (s.SplineSlopeVector(h)[k] - s.SplineSlopeVector(0)[k]) / h;
            const double c1 = (s.SplineSlopeVector(n - 1)[k] - s.SplineSlopeVector(n - 1 - h)[k]) / h;
            EXPECT_NEAR(c0, 0, 1e-3);
            EXPECT_NEAR(c1, 0, 1e-3);
        }
        // Smooth inside: the slope is continuous at inner points.
        for (int i = 1; i < n - 1; ++i)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(s.SplineSlopeVector(i - 1e-9)[k], s.SplineSlopeVector(i + 1e-9)[k], 1e-5);
    }
    // Two points: a straight line, carried on beyond the ends.
    TekCubicSpline line;
    const double two[] = {0, 0, 0, 100, 10, 0};
    line.Fit(two, 2);
    EXPECT_NEAR(line.SplineVector(0.5).x(), 50, 1e-9);
    // Parameters outside 0 to 1 extend the line: 1.5 gives 150 in x, and -0.5 gives -5 in y.
    EXPECT_NEAR(line.SplineVector(1.5).x(), 150, 1e-9);
    EXPECT_NEAR(line.SplineVector(-0.5).y(), -5, 1e-9);
    // The slope is per unit of the parameter, that is, per leg. It is 100 here and not a vector of
    // length 1.
    EXPECT_NEAR(line.SplineSlopeVector(0.3).x(), 100, 1e-9);
}

TEST(MovementBehaviour, TwoNodeTravelHitsEachNodeOnTimeAndStops)
{
    Rig rig;
    TekGLMovementPath *p = rig.AddPath({{{0, 0, 0, 10}}, {{100, 0, 0, 10}}});
    int stops = 0, over = 0;
    rig.Movement->OnPathTravelStop = [&](TekGLMovement *, TekGLMovementPath *, bool &) { ++stops; };
    rig.Movement->OnAllPathTravelledOver = [&](TekGLMovement *) { ++over; };
    // StartPathTravel() acts on the active path, and none is active at first, so the index must be
    // set before it.
    rig.Movement->SetActivePathIndex(0);
    rig.Movement->StartPathTravel(0);
    ASSERT_TRUE(p->InTravel());
    EXPECT_NEAR(p->EstimateTime(), 10, 1e-6);

    rig.StepTo(20); // the first step starts the clock of the path
    EXPECT_NEAR(rig.Object->Position().x(), 0, 1e-4);
    // Five seconds after the start at 20, at speed 10, the object is halfway along the 100 units.
    rig.StepTo(25);
    EXPECT_NEAR(rig.Object->Position().x(), 50, 1e-3);
    // The current index names the node at which the running leg begins.
    EXPECT_EQ(p->CurrentNodeIndex(), 0);
    EXPECT_NEAR(p->TravelledTime(), 5, 1e-9);
    // The tangent is the slope of the spline over the whole leg, so it is 100 and does not depend
    // on the speed of 10.
    EXPECT_NEAR(p->SplineTangentLast().x(), 100, 1e-3);
    rig.StepTo(30);
    EXPECT_NEAR(rig.Object->Position().x(), 100, 1e-3);
    // At exactly 10 s the object is at the last node, but the path still counts as travelling. It
    // takes a step beyond the end to stop it and raise the events.
    EXPECT_TRUE(p->InTravel());
    rig.StepTo(30.1);
    EXPECT_FALSE(p->InTravel());
    EXPECT_NEAR(rig.Object->Position().x(), 100, 1e-3);
    EXPECT_EQ(p->CurrentNodeIndex(), 1);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(over, 1);
    // No more moves after the end.
    rig.Object->SetPosition(-1, -1, -1);
    // The object was put elsewhere by hand, so a behaviour that still wrote the position would
    // move it back to 100.
    rig.StepTo(31);
    EXPECT_EQ(rig.Object->Position().x(), -1);
}

TEST(MovementBehaviour, LegTimeUsesMeanSpeedAndEstimateUsesStartSpeed)
{
    Rig rig;
    TekGLMovementPath *p = rig.AddPath({{{0, 0, 0, 10}}, {{100, 0, 0, 30}}});
    rig.Movement->SetActivePathIndex(0);
    rig.Movement->StartPathTravel(0);
    // The estimate uses the start speed: 100 / 10 = 10 s. The leg itself uses the mean of 10 and
    // 30, so it takes 100 / 20 = 5 s.
    EXPECT_NEAR(p->EstimateTime(), 10, 1e-6);
    rig.StepTo(1);
    // After 2.5 of 5 s the object is at 50, so it covers the leg evenly. A speed rising steadily
    // from 10 to 30 would have brought it only to 37.5.
    rig.StepTo(3.5);
    EXPECT_NEAR(rig.Object->Position().x(), 50, 1e-3);
    rig.StepTo(6);
    EXPECT_NEAR(rig.Object->Position().x(), 100, 1e-3);
    rig.StepTo(6.01);
    EXPECT_FALSE(p->InTravel());
}

TEST(MovementBehaviour, ThreeNodesFollowTheCurveThroughTheMiddleNode)
{
    Rig rig;
    // Legs of 100 and 100 at speed 10: node 1 is reached at 10 s.
    TekGLMovementPath *p = rig.AddPath({{{0, 0, 0, 10}}, {{100, 0, 0, 10}}, {{100, 0, 100, 10}}});
    rig.Movement->SetActivePathIndex(0);
    rig.Movement->StartPathTravel(0);
    rig.StepTo(1);
    rig.StepTo(11);
    EXPECT_NEAR(rig.Object->Position().x(), 100, 1e-3);
    EXPECT_NEAR(rig.Object->Position().z(), 0, 1e-3);
    EXPECT_EQ(p->CurrentNodeIndex(), 0); // the end of leg 0 still belongs to it
    // Halfway through the second leg. The straight leg would have x at 100, while a natural spline
    // through x values of 0, 100 and 100 swings out to about 109.4 there.
    rig.StepTo(16);
    EXPECT_EQ(p->CurrentNodeIndex(), 1);
    // On the curve, not on the straight leg.
    EXPECT_GT(rig.Object->Position().x(), 100.5);
}

TEST(MovementBehaviour, LoopedPathRestartsAtTheNextStep)
{
    Rig rig;
    TekGLMovementPath *p = rig.AddPath({{{0, 0, 0, 10}}, {{100, 0, 0, 10}}});
    p->SetLooped(true);
    int stops = 0, over = 0, starts = 0;
    rig.Movement->OnPathTravelStart = [&](TekGLMovement *, TekGLMovementPath *) { ++starts; };
    rig.Movement->OnPathTravelStop = [&](TekGLMovement *, TekGLMovementPath *, bool &) { ++stops; };
    rig.Movement->OnAllPathTravelledOver = [&](TekGLMovement *) { ++over; };
    rig.Movement->FirstPath();
    rig.Movement->StartPathTravel(0);
    rig.StepTo(1);
    rig.StepTo(11.5); // past the end: stops and starts again
    EXPECT_TRUE(p->InTravel());
    EXPECT_EQ(stops, 1);
    // One start comes from StartPathTravel() and the second from the loop.
    EXPECT_EQ(starts, 2);
    rig.StepTo(12); // the new round begins here
    EXPECT_NEAR(rig.Object->Position().x(), 0, 1e-3);
    rig.StepTo(17);
    EXPECT_NEAR(rig.Object->Position().x(), 50, 1e-3);
    // 18 s into a round of 10 s. One step ends at most one round, so this counts as a single
    // further stop.
    rig.StepTo(30);
    EXPECT_EQ(stops, 2);
    // A path that loops is not finished, so the final event must not come yet.
    EXPECT_EQ(over, 0);

    // The stop handler may end the loop.
    rig.Movement->OnPathTravelStop = [&](TekGLMovement *, TekGLMovementPath *, bool &looped) {
        ++stops;
        // The flag is passed by reference and written back to the path, which is why Looped() is
        // false afterwards and no new round starts.
        looped = false;
    };
    rig.StepTo(60); // the round that began at 30 starts its clock here
    rig.StepTo(71);
    EXPECT_FALSE(p->InTravel());
    EXPECT_FALSE(p->Looped());
    EXPECT_EQ(over, 1);
}

TEST(MovementBehaviour, PathsRunOneAfterTheOther)
{
    Rig rig;
    TekGLMovementPath *a = rig.AddPath({{{0, 0, 0, 10}}, {{100, 0, 0, 10}}});
    TekGLMovementPath *b = rig.AddPath({{{0, 0, 0, 10}}, {{0, 0, 50, 10}}});
    int over = 0;
    rig.Movement->OnAllPathTravelledOver = [&](TekGLMovement *) { ++over; };
    rig.Movement->FirstPath();
    rig.Movement->StartPathTravel(0);
    rig.StepTo(1);
    // At 10.5 s the first path is over and the second one starts in the same step. Its clock
    // begins with the next step, at 12.
    rig.StepTo(11.5);
    EXPECT_FALSE(a->InTravel());
    EXPECT_TRUE(b->InTravel());
    EXPECT_EQ(rig.Movement->ActivePathIndex(), 1);
    EXPECT_EQ(over, 0);
    rig.StepTo(12);
    // 2.5 s at speed 10 gives 25 of the 50 units in z.
    rig.StepTo(14.5);
    EXPECT_NEAR(rig.Object->Position().z(), 25, 1e-3);
    rig.StepTo(20);
    EXPECT_FALSE(b->InTravel());
    EXPECT_EQ(over, 1);

    // Without auto start the behaviour ends after the first path.
    Rig rig2;
    rig2.AddPath({{{0, 0, 0, 10}}, {{100, 0, 0, 10}}});
    TekGLMovementPath *b2 = rig2.AddPath({{{0, 0, 0, 10}}, {{0, 0, 50, 10}}});
    rig2.Movement->SetAutoStartNextPath(false);
    rig2.Movement->FirstPath();
    rig2.Movement->StartPathTravel(0);
    rig2.StepTo(1);
    rig2.StepTo(20);
    EXPECT_FALSE(b2->InTravel());
    // The index stays on the path that ended, as nothing moved it on.
    EXPECT_EQ(rig2.Movement->ActivePathIndex(), 0);
}

TEST(MovementBehaviour, StartTimeSkipsIntoThePathAndResumeContinues)
{
    Rig rig;
    TekGLMovementPath *p = rig.AddPath({{{0, 0, 0, 10}}, {{100, 0, 0, 10}}});
    rig.Movement->FirstPath();
    rig.Now = 50;
    rig.Movement->StartPathTravel(3);
    // The first step after the start counts as second 3 of the path, so the object appears at 30
    // at once.
    rig.StepTo(50);
    EXPECT_NEAR(rig.Object->Position().x(), 30, 1e-3);

    // Pause at 4 s, resume much later: goes on from the 4-second state.
    rig.StepTo(51);
    EXPECT_NEAR(rig.Object->Position().x(), 40, 1e-3);
    rig.Movement->StopPathTravel();
    EXPECT_FALSE(p->InTravel());
    rig.StepTo(80);
    EXPECT_NEAR(rig.Object->Position().x(), 40, 1e-3);
    rig.Movement->ResumePathTravel();
    // This step starts the clock again. The 29 seconds between the stop at 51 and now are not
    // counted, so the object stays at 40 and two more seconds take it to 60.
    rig.StepTo(80);
    EXPECT_NEAR(rig.Object->Position().x(), 40, 1e-3);
    rig.StepTo(82);
    EXPECT_NEAR(rig.Object->Position().x(), 60, 1e-3);
}

TEST(MovementBehaviour, MoveXYOnlyKeepsTheHeight)
{
    Rig rig;
    rig.AddPath({{{0, 100, 0, 10}}, {{100, 300, 40, 10}}});
    // A height of 55 lies outside the path's 100 to 300, so any height taken from the path would
    // show.
    rig.Object->SetPosition(7, 55, 9);
    rig.Movement->SetMoveXYOnly(true);
    rig.Movement->FirstPath();
    rig.Movement->StartPathTravel(0);
    rig.StepTo(1);
    // The leg is about 227.2 long and would take 22.7 s at speed 10. Dividing by 20 gives half
    // that time. The length includes the difference in height, even though the height is not
    // applied.
    rig.StepTo(1 + std::sqrt(100.0 * 100 + 200 * 200 + 40 * 40) / 20);
    EXPECT_NEAR(rig.Object->Position().x(), 50, 1e-2);
    EXPECT_NEAR(rig.Object->Position().z(), 20, 1e-2);
    // Compared without the tolerance used for x and z, because y must not be written at all.
    EXPECT_DOUBLE_EQ(rig.Object->Position().y(), 55);
}

TEST(MovementBehaviour, PathsThatCannotTravelStayIdle)
{
    Rig rig;
    TekGLMovementPath *one = rig.AddPath({{{0, 0, 0, 10}}});
    // One node that is too slow is enough to keep the whole path from travelling.
    TekGLMovementPath *slow = rig.AddPath({{{0, 0, 0, 10}}, {{100, 0, 0, 0.005f}}});
    TekGLMovementPath *back = rig.AddPath({{{0, 0, 0, -10}}, {{100, 0, 0, -10}}});
    // Called on the paths themselves, so no path becomes active in the behaviour. The last two
    // lines of the test rely on that.
    one->TravelPath(true);
    slow->TravelPath(true);
    EXPECT_FALSE(one->InTravel());
    EXPECT_FALSE(slow->InTravel());
    back->TravelPath(true); // speed counts by magnitude
    EXPECT_TRUE(back->InTravel());
    rig.Movement->StartPathTravel(0); // no active path: nothing
    EXPECT_EQ(rig.Movement->ActivePathIndex(), -1);
}

TEST(MovementPath, NodeEditsFollowTheirRules)
{
    TekGLMovement m;
    TekGLMovementPath *p = m.AddPath();
    TekGLPathNode *n0 = p->AddNode();
    EXPECT_EQ(n0->PositionAsVector(), osg::Vec4f(0, 0, 0, 1));
    EXPECT_EQ(n0->ScaleAsVector(), osg::Vec4f(1, 1, 1, 1));
    EXPECT_EQ(n0->DisplayName(), QStringLiteral("PathNode"));
    n0->SetX(5);
    n0->SetSpeed(7);
    TekGLPathNode *n1 = p->AddNode(); // copies the node before
    EXPECT_EQ(n1->X(), 5);
    EXPECT_EQ(n1->Speed(), 7);
    EXPECT_TRUE(n1->EqualNode(n0));
    n1->SetSpeed(1);
    EXPECT_TRUE(n1->EqualNode(n0)); // speed is not compared
    n1->SetX(10);
    TekGLPathNode *n2 = p->AddNode();
    n2->SetX(20);
    TekGLPathNode *ins = p->InsertNode(2); // copies node 1
    EXPECT_EQ(ins->X(), 10);
    EXPECT_EQ(p->InsertNode(0)->X(), 0); // at the front: a default node
    // The failed call must leave the list as it was, which the count of 5 confirms.
    EXPECT_THROW(p->InsertNode(9), EGLSceneError);
    EXPECT_EQ(p->NodeCount(), 5); // x: 0 5 10 10 20

    // Deleting moves the current index as described.
    struct Case
    {
        int current, del, expect;
    };
    // The cases are: an inner current node deleted, so the next one takes its index; the last one
    // deleted, so the index steps back; the first one deleted, so it stays at 0; and no current
    // node, which remains so.
    for (const Case c : {Case{2, 2, 2}, Case{4, 4, 3}, Case{0, 0, 0}, Case{-1, 1, -1}}) {
        TekGLMovementPath q;
        for (int i = 0; i < 5; ++i)
            q.AddNode()->SetX(float(i));
        q.SetCurrentNodeIndex(c.current);
        // The result is the node that is current after the deletion, not the deleted one, and null
        // if there is none.
        TekGLPathNode *now = q.DeleteNode(c.del);
        EXPECT_EQ(q.CurrentNodeIndex(), c.expect);
        if (c.expect >= 0)
            EXPECT_EQ(now, q.Nodes()->Items(c.expect));
        else
            EXPECT_EQ(now, nullptr);
    }
    TekGLMovementPath single;
    single.AddNode();
    single.SetCurrentNodeIndex(0);
    EXPECT_EQ(single.DeleteNode(0), nullptr);
    EXPECT_EQ(single.CurrentNodeIndex(), -1);

    // Prev/next stay in the list and copy into the current node.
    p->SetCurrentNodeIndex(3);
    EXPECT_EQ(p->NextNode(), 4);
    EXPECT_EQ(p->NextNode(), 4);
    EXPECT_EQ(p->CurrentNode()->X(), 20);
    EXPECT_EQ(p->PrevNode(), 3);
    p->SetCurrentNodeIndex(99); // ignored
    EXPECT_EQ(p->CurrentNodeIndex(), 3);

    // While travelling only AddNode and ClearNodes act.
    for (int i = 0; i < p->NodeCount(); ++i)
        p->Nodes()->Items(i)->SetSpeed(10);
    int stops = 0;
    m.OnPathTravelStop = [&](TekGLMovement *, TekGLMovementPath *, bool &) { ++stops; };
    m.SetActivePathIndex(0);
    // Works because the speeds were set to 10 just above. Nodes that are too slow would have kept
    // the path idle.
    p->TravelPath(true);
    ASSERT_TRUE(p->InTravel());
    // A refused edit returns null and throws nothing, although the index is valid.
    EXPECT_EQ(p->InsertNode(1), nullptr);
    EXPECT_EQ(p->DeleteNode(1), nullptr);
    EXPECT_EQ(p->AddNodeFromObject(nullptr), nullptr);
    EXPECT_EQ(p->NodeCount(), 5);
    EXPECT_NE(p->AddNode(), nullptr);
    EXPECT_EQ(p->NodeCount(), 6);
    // Clearing has to end the travel first, which raises the stop event once. Afterwards there is
    // no current node, and the start tangent is a zero vector.
    p->ClearNodes();
    EXPECT_FALSE(p->InTravel());
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(p->NodeCount(), 0);
    EXPECT_EQ(p->CurrentNode(), nullptr);
    EXPECT_EQ(p->CurrentNodeIndex(), -1);
    EXPECT_EQ(p->SplineTangentStart(), osg::Vec3f(0, 0, 0));
}

TEST(MovementPath, SplineTangentStartAndObjectNodes)
{
    TGLDummyCube obj;
    obj.SetPosition(1, 2, 3);
    obj.SetScale(2, 2, 2);
    obj.SetTurnAngle(30);
    TekGLMovementPath p;
    TekGLPathNode *n = p.AddNodeFromObject(&obj);
    EXPECT_EQ(n->PositionAsVector(), osg::Vec4f(1, 2, 3, 1));
    EXPECT_EQ(n->ScaleAsVector(), osg::Vec4f(2, 2, 2, 1));
    EXPECT_FLOAT_EQ(n->TurnAngle(), 30);
    EXPECT_EQ(p.AddNodeFromObject(nullptr), nullptr);
    // The new node copies the position (1, 2, 3), so changing x alone to 101 leaves a leg of 100
    // along x. That is the tangent expected below.
    p.AddNode()->SetX(101);
    const osg::Vec3f t = p.SplineTangentStart();
    EXPECT_NEAR(t.x(), 100, 1e-3);
    EXPECT_NEAR(t.y(), 0, 1e-3);
    EXPECT_FALSE(p.InTravel());
}

TEST(MovementBehaviour, PathListKeepsTheActiveIndexSensible)
{
    TekGLMovement m;
    for (int i = 0; i < 3; ++i)
        m.AddPath()->SetName(QString::number(i));
    EXPECT_EQ(m.ActivePathIndex(), -1);
    EXPECT_EQ(m.PrevPath(), -1 + 1); // 0 reported, index stays -1
    EXPECT_EQ(m.ActivePathIndex(), -1);
    EXPECT_EQ(m.LastPath(), 2);
    m.SetActivePathIndex(7); // past the end: ignored
    EXPECT_EQ(m.ActivePathIndex(), 2);
    EXPECT_EQ(m.DeletePath(2)->Name(), QStringLiteral("1")); // last deleted: the one before
    EXPECT_EQ(m.DeletePath(9), nullptr);
    m.SetActivePathIndex(0);
    // Without an argument the active path is deleted. The result is the path that is active
    // afterwards, so the former second path is now at index 0.
    EXPECT_EQ(m.DeletePath()->Name(), QStringLiteral("1")); // first deleted: 0 again
    EXPECT_EQ(m.ActivePathIndex(), 0);
    EXPECT_EQ(m.DeletePath(), nullptr);
    EXPECT_EQ(m.ActivePathIndex(), -1);
    m.SetActivePathIndex(-5);
    EXPECT_EQ(m.ActivePathIndex(), -1);

    // Copies keep paths and nodes.
    TekGLMovement src;
    TekGLMovementPath *sp = src.AddPath();
    sp->AddNode()->SetX(3);
    sp->SetLooped(true);
    src.SetAutoStartNextPath(false);
    // By now m has no paths left, so whatever it holds afterwards comes from src.
    m.Assign(&src);
    ASSERT_EQ(m.PathCount(), 1);
    EXPECT_TRUE(m.Paths()->Items(0)->Looped());
    EXPECT_EQ(m.Paths()->Items(0)->Nodes()->Items(0)->X(), 3);
    EXPECT_FALSE(m.AutoStartNextPath());
    EXPECT_EQ(m.FriendlyName(), QStringLiteral("Movement controls"));
}

TEST(MovementPath, ShownPathLineFollowsTheNodes)
{
    Rig rig;
    TekGLMovementPath *p = rig.AddPath({{{0, 0, 0, 10}}, {{100, 0, 0, 10}}});
    // With plain lines the drawn line has one node for each path node, so the two can be compared
    // by index.
    p->SetPathSplineMode(TGLLineSplineMode::lsmLines);
    // The line is added to the root of the scene and not to the moving object, so it stays in
    // place while the object travels.
    p->SetShowPath(true);
    TGLLines *line = p->PathLine();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->Parent(), rig.Scene.Objects());
    EXPECT_EQ(line->NodeCount(), 2);
    // A change to a node reaches the shown line at once, without hiding and showing it again.
    p->Nodes()->Items(1)->SetX(200);
    EXPECT_EQ(line->NodeAt(1).x(), 200);
    // Hiding the path does more than make the line invisible: the path gives it up and it leaves
    // the scene.
    p->SetShowPath(false);
    EXPECT_EQ(p->PathLine(), nullptr);
    EXPECT_EQ(rig.Scene.Objects()->IndexOfChild(line), -1);
}
