// Editing a point set from the profile chart while an edit session edits it:
// points inserted at the mouse position, selected by a drag box, moved by
// dragging and deleted, all through the set's own edit session (its log
// undoes them), and nothing at all while the set is not edited.
#include "XYZPointsEditFixture.h"
#include "kvFenceProfile.h"
#include "kvProfileChartCore.h"
#include "kvProfileSeriesPoints.h"
#include "kvSceneUi.h"
#include "kvXYZInsertPoint.h"

#include <QUuid>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>
#include <algorithm>

using namespace xyzedittest;

namespace {

// An edit session on one object, as the program's scene side reports it.
class EditingSceneUi : public IekKvSceneUi
{
public:
    // Null means that nothing is being edited; the tests switch it between steps.
    TekKvObject *Edited = nullptr;
    // The service in place before: it lists the session's windows.
    IekKvSceneUi *Previous = nullptr;
    TekKvObject *EditedObject() override { return Edited; }
    // Passed on, not answered with an empty list, so the session's windows stay known while this
    // service is in place.
    std::vector<QObject *> EditorWindows() override
    {
        return Previous ? Previous->EditorWindows() : std::vector<QObject *>{};
    }
    void ObjectDeleting(TekKvObject *) override {}
    void InitProgress(QProgressBar *, int, int) override {}
    void ResetProgress(QProgressBar *) override {}
    void IncProgress(QProgressBar *) override {}
    bool ProgressFull(QProgressBar *) override { return false; }
    void ShowStatusText(QStatusBar *, QLabel *, const QString &) override {}
    void RunStartupExtentMove(const TqmExtent &) override {}
    void ShowRefreshErrorsBox(const QString &, const std::function<void()> &) override {}
};

const QString kA = QStringLiteral("{00000000-0000-0000-0000-00000000000A}");
const QString kB = QStringLiteral("{00000000-0000-0000-0000-00000000000b}"); // snapped
const QString kC = QStringLiteral("{00000000-0000-0000-0000-00000000000c}");
const QString kD = QStringLiteral("{00000000-0000-0000-0000-00000000000d}");
const QString kE = QStringLiteral("{00000000-0000-0000-0000-00000000000e}");

// The fixture's five points along a profile heading east from
// (499900, 6100000): A at distance 100.125, B 110, C 120, D 130, E 140.
struct EditScene
{
    // Declared before the chart, so it is destroyed after it, and the chart never outlives the set
    // it shows.
    TEditFixture f;
    EditingSceneUi ui;
    IekKvSceneUi *previousUi = nullptr;
    TekKvFenceProfile *Profile = nullptr;
    TekKvProfileChartCore chart;
    // Belongs to the chart; null until Make has found it.
    TekKvProfileSeriesXYZPoints *b = nullptr;
    // The time in ms that the insertion reads. It stands still until a test adds to it.
    std::uint32_t tick = 100000;
    std::function<std::uint32_t()> previousClock;

    // Puts the scene's own service and clock in place of the shared ones. With the clock reading
    // tick, the time between two insertions is what a test sets, not how fast it runs.
    EditScene()
    {
        previousUi = SetSceneUi(&ui);
        ui.Previous = previousUi;
        previousClock = TekKvProfileSeriesXYZPoints::InsertClock();
        TekKvProfileSeriesXYZPoints::InsertClock() = [this] { return tick; };
    }
    // Runs before the members are destroyed, so neither ui nor the clock, which captures this,
    // stays installed after the scene is gone.
    ~EditScene()
    {
        TekKvProfileSeriesXYZPoints::InsertClock() = previousClock;
        SetSceneUi(previousUi);
    }
    // The steps that can fail are here and not in the constructor, so a test can assert the
    // result. True also promises a builder that shows all five points, which the tests then use
    // unchecked.
    bool Make()
    {
        if (!f.Make())
            return false;
        Profile = new TekKvFenceProfile(f.Fx.RootObject);
        f.Fx.RootObject->AddChild(Profile);
        Profile->SetTop(100);
        Profile->SetBottom(-100);
        TqmCoords nodes;
        nodes.AddNew(499900, 6100000, 0);
        // The line is 400 long at a constant northing, so a distance is simply easting - 499900.
        nodes.AddNew(500300, 6100000, 0);
        Profile->SetNodes(nodes);
        chart.SetProfile(Profile);
        chart.UpdateProfile();
        // Builders are kept by object identity, so b stays good over later calls of UpdateProfile.
        b = dynamic_cast<TekKvProfileSeriesXYZPoints *>(chart.FindProfileSeries(f.Set));
        ui.Edited = f.Set;
        return b && b->PointSeries() && b->PointSeries()->Count() == 5;
    }
    const TekXYZPoint &P(const QString &AUid) const { return f.Set->Point(f.Index(AUid)); }
    // The series value of a point; -1 when it is not shown.
    int ValueOf(const QString &AUid) const { return ValueOfIndex(f.Index(AUid)); }
    // Compares addresses, so it relies on the series referring to the set's own points and not to
    // copies; the two may be in different order. A negative index is answered before the set is
    // asked for a point.
    int ValueOfIndex(int AIndex) const
    {
        const TekChartSeriesXYZ *s = b->PointSeries();
        if (AIndex < 0)
            return -1;
        for (int i = 0; i < s->Count(); ++i)
            if (s->GetXYZPoint(i) == &f.Set->Point(AIndex))
                return i;
        return -1;
    }
};

} // namespace

// An insertion needs the session, the insert tool and Ctrl together; each of the first three cases
// lacks one. All cases share one scene, so clock, distance and point count run on from case to
// case.
TEST(ProfilePointEditing, CtrlClickWithTheInsertToolAddsOnePointPerIntervalAtTheMouse)
{
    NEED_SQLITE();
    EditScene s;
    ASSERT_TRUE(s.Make()) << s.f.Answers.Texts.join('|').toStdString();
    // A colour chosen here, so the check below does not depend on the default setting.
    s.f.Set->EditSettings().SelectedColor = 0x10C020;
    using T = TekKvProfileChartCore::TEditTool;
    const struct
    {
        const char *Case;
        bool Edited;
        T Tool;
        Qt::KeyboardModifiers Shift;
        std::uint32_t Advance; // ms since the previous attempt
        bool Inserts;
    } cases[] = {
        {"not edited", false, T::etXYZInsert, Qt::ControlModifier, 1000, false},
        {"no Ctrl", true, T::etXYZInsert, Qt::NoModifier, 1000, false},
        {"pointer tool", true, T::etDefault, Qt::ControlModifier, 1000, false},
        {"first", true, T::etXYZInsert, Qt::ControlModifier, 1000, true},
        {"within the interval", true, T::etXYZInsert, Qt::ControlModifier, 200, false},
        {"after the interval", true, T::etXYZInsert, Qt::ControlModifier, 201, true},
    };
    double distance = 200;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        s.ui.Edited = c.Edited ? s.f.Set : nullptr;
        s.chart.EditTool = c.Tool;
        // 200 ms after the insertion is still too soon. The last case comes 201 ms after that
        // refused attempt, 401 after the insertion, and goes through.
        s.tick += c.Advance;
        distance += 10;
        // In the fourth case, the first to insert, the distance is 240: easting 500140 and
        // elevation -24, which the new point must take over.
        s.chart.MouseFencePos = distance;
        s.chart.MouseEasting = 499900 + distance;
        s.chart.MouseNorthing = 6100000;
        s.chart.MouseElevation = -distance / 10;
        const int before = s.f.Set->PointCount();
        s.b->ChartMouseDown(Qt::LeftButton, c.Shift, 0, 0, distance, -distance / 10);
        ASSERT_EQ(s.f.Set->PointCount(), before + (c.Inserts ? 1 : 0));
        if (!c.Inserts)
            continue;
        // New points go to the end of the set, so the count before is the index of the new one.
        const TekXYZPoint &p = s.f.Set->Point(before);
        EXPECT_DOUBLE_EQ(p.Easting, 499900 + distance);
        EXPECT_DOUBLE_EQ(p.Northing, 6100000);
        EXPECT_DOUBLE_EQ(p.Elevation, -distance / 10);
        EXPECT_TRUE(p.Selected);
        // The chart shows it at once, in the set's selected colour.
        const int v = s.ValueOfIndex(before);
        ASSERT_GE(v, 0);
        EXPECT_NEAR(s.b->PointSeries()->XValue(v), distance, 1e-6);
        EXPECT_EQ(s.b->PointSeries()->ValueColorAt(v), 0x10C020);
    }
    // The chart's own insertion (the space bar's) is the same insertion.
    s.tick += 1000;
    s.chart.DoMouseInsertPoint();
    // 5 points, 2 from the clicks and 1 from here make 8; two undo steps then leave 6.
    EXPECT_EQ(s.f.Set->PointCount(), 8);
    // Each insertion is a step of the session's log.
    s.f.Set->EditUndo();
    s.f.Set->EditUndo();
    EXPECT_EQ(s.f.Set->PointCount(), 6);
}

// B is snapped, which holds it back from dragging but not from being deleted here. The set's
// window hears of both deletions, while the log counts them as one step.
TEST(ProfilePointEditing, DeletingFromTheChartDeletesTheSelectionThroughTheSession)
{
    NEED_SQLITE();
    EditScene s;
    ASSERT_TRUE(s.Make()) << s.f.Answers.Texts.join('|').toStdString();
    s.f.Select({"{00000000-0000-0000-0000-00000000000b}", "{00000000-0000-0000-0000-00000000000d}"});
    s.ui.Edited = nullptr;
    s.chart.DoMouseDeleteSelected();
    EXPECT_EQ(s.f.Set->PointCount(), 5); // not edited: nothing happens

    // The selection outlasted the refused attempt and is what gets deleted now.
    s.ui.Edited = s.f.Set;
    s.chart.DoMouseDeleteSelected();
    ASSERT_EQ(s.f.Set->PointCount(), 3);
    EXPECT_EQ(s.b->PointSeries()->Count(), 3);
    EXPECT_EQ(s.ValueOf(kB), -1);
    EXPECT_EQ(s.ValueOf(kD), -1);
    EXPECT_EQ(s.f.Window.Deleted.size(), 2);
    // Nothing selected: nothing more goes.
    s.chart.DoMouseDeleteSelected();
    EXPECT_EQ(s.f.Set->PointCount(), 3);
    // One step of the session's log brings both back.
    s.f.Set->EditUndo();
    EXPECT_EQ(s.f.Set->PointCount(), 5);
}

// The edges of the box do not count: B stands at distance 110 exactly and C at elevation -3, so a
// box that starts there leaves them out. Each case makes a scene of its own, so no selection
// carries over.
TEST(ProfilePointEditing, ADragBoxSelectsTheValuesStrictlyInsideIt)
{
    NEED_SQLITE();
    const struct
    {
        const char *Case;
        bool Edited;
        double MinD, MaxD, MinZ, MaxZ;
        std::vector<QString> Selected;
    } cases[] = {
        {"B and C", true, 105, 125, -5, 12, {kB, kC}},          {"B on the left edge", true, 110, 125, -5, 12, {kC}},
        {"C on the bottom edge", true, 105, 125, -3, 12, {kB}}, {"all", true, 0, 400, -100, 100, {kA, kB, kC, kD, kE}},
        {"not edited", false, 0, 400, -100, 100, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        EditScene s;
        ASSERT_TRUE(s.Make());
        s.ui.Edited = c.Edited ? s.f.Set : nullptr;
        // Counted from here, since notices given while the scene was made are not the box's.
        const int notices = s.f.Window.SelectionNotices;
        s.chart.ChartBoxSelect(Qt::LeftButton, Qt::NoModifier, 0, 0, c.MinD, c.MaxD, c.MinZ, c.MaxZ);
        for (const QString &u : {kA, kB, kC, kD, kE}) {
            const bool expected = std::find(c.Selected.begin(), c.Selected.end(), u) != c.Selected.end();
            EXPECT_EQ(s.P(u).Selected, expected) << u.toStdString();
            const int v = s.ValueOf(u);
            ASSERT_GE(v, 0);
            // Checked both ways: selected points have the selected colour and the others do not.
            EXPECT_EQ(s.b->PointSeries()->ValueColorAt(v) == s.f.Set->EditSettings().SelectedColor, expected);
        }
        // One notice for the whole box, however many points it selects: the case with all five
        // adds 1 as well.
        EXPECT_EQ(s.f.Window.SelectionNotices, notices + (c.Edited ? 1 : 0));
    }
}

// The drag works only if the clicked point is selected itself, and a single snapped point in the
// selection holds back all of it: C stays put when B is selected with it, and D when the click is
// on E.
TEST(ProfilePointEditing, DraggingWithTheMoveToolMovesTheSelectionAlongTheSegment)
{
    NEED_SQLITE();
    const struct
    {
        const char *Case;
        std::vector<QString> Selection;
        QString Clicked;
        bool Moves;
    } cases[] = {
        {"C and D", {kC, kD}, kC, true},
        {"snapped B with C", {kB, kC}, kC, false},
        {"clicked point not selected", {kD}, kE, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        EditScene s;
        ASSERT_TRUE(s.Make());
        s.f.Set->UnselectAll(false);
        for (const QString &u : c.Selection)
            s.f.Set->SelectObject(s.f.Index(u), false);
        s.chart.EditTool = TekKvProfileChartCore::TEditTool::etXYZMove;
        TekChartSeriesXYZ *series = s.b->PointSeries();
        const int clicked = s.ValueOf(c.Clicked);
        ASSERT_GE(clicked, 0);
        const auto map = s.chart.AxisMapFor(series);
        // The press records the clicked point and the start position the moves count from. Its
        // pixels come from the axis map of the same series, so they lie on the clicked value.
        s.b->SeriesMouseDown(series, clicked, Qt::LeftButton, Qt::NoModifier,
                             int(std::lround(map->XToPixel(series->XValue(clicked)))),
                             int(std::lround(map->YToPixel(series->YValue(clicked)))));
        // Recorded for a point outside the selection too; in that case it is the drag that has no
        // effect.
        ASSERT_EQ(s.b->ClickedPoint, &s.P(c.Clicked));

        struct Was
        {
            double E, N, Z, X;
        };
        // Filled after the press and before the first move, so the comparison covers the two moves
        // and the release.
        std::map<QString, Was> was;
        for (const QString &u : {kA, kB, kC, kD, kE})
            was[u] = {s.P(u).Easting, s.P(u).Northing, s.P(u).Elevation, series->XValue(s.ValueOf(u))};
        // Two drag steps: 6 then 4 further along, 1.5 then 0.5 up.
        s.chart.MouseLeftDown = true;
        for (const auto &[dx, dz] : {std::pair{6.0, 1.5}, std::pair{4.0, 0.5}}) {
            // Each step is set off from MouseDownFencePos, which a drag that moves points brings
            // up to the mouse. So 6 and 4 add up to 10, and 1.5 and 0.5 to 2; with a fixed start
            // only the last step, 4 and 0.5, would remain.
            s.chart.MouseFencePos = s.b->MouseDownFencePos + dx;
            s.chart.MouseElevation = s.b->MouseDownElevation + dz;
            s.b->ChartMouseMove();
        }
        s.chart.MouseLeftDown = false;
        // The release ends the drag, and the log then holds both moves as a single step.
        s.chart.ChartMouseUp(Qt::LeftButton, Qt::NoModifier);
        for (const QString &u : {kA, kB, kC, kD, kE}) {
            SCOPED_TRACE(u.toStdString());
            const bool moved = c.Moves && std::find(c.Selection.begin(), c.Selection.end(), u) != c.Selection.end();
            const TekXYZPoint &p = s.P(u);
            // Heading east: the easting alone follows the distance.
            EXPECT_NEAR(p.Easting, was[u].E + (moved ? 10 : 0), 1e-9);
            EXPECT_NEAR(p.Northing, was[u].N, 1e-9);
            EXPECT_NEAR(p.Elevation, was[u].Z + (moved ? 2 : 0), 1e-9);
            EXPECT_NEAR(p.OrigElevation, p.Elevation, 1e-9);
            // Looked up again after the move: D ends at 130 + 10 = 140, right where E stands, and
            // the point's address tells the two apart.
            EXPECT_NEAR(series->XValue(s.ValueOf(u)), was[u].X + (moved ? 10 : 0), 1e-9);
        }
        if (!c.Moves)
            continue;
        // The drag is one step of the session's log.
        s.f.Set->EditUndo();
        for (const QString &u : {kC, kD}) {
            EXPECT_NEAR(s.P(u).Easting, was[u].E, 1e-6);
            EXPECT_NEAR(s.P(u).Elevation, was[u].Z, 1e-6);
        }
    }
}

// BelowUpdate places the insert marker by what lies under the mouse, and DoMouseInsertPoint then
// uses the marker, so the two must come in this order. A snapped insertion takes all three
// coordinates and so ends 5 north of the profile line.
TEST(ProfilePointEditing, AnInsertionSnapsToThePointOfAnotherSetUnderTheMouse)
{
    NEED_SQLITE();
    EditScene s;
    ASSERT_TRUE(s.Make()) << s.f.Answers.Texts.join('|').toStdString();
    // Another set (not edited) with one point at distance 300, 5 off the profile.
    auto *other = new TekKvXYZPoints(s.f.Fx.RootObject);
    s.f.Fx.RootObject->AddChild(other);
    std::vector<TekXYZPoint> points;
    TekXYZPoint t = other->CreatePoint();
    t.IDStr = QStringLiteral("T1");
    t.Uid = QUuid::createUuid();
    t.Easting = 500200;
    t.Northing = 6100005;
    t.Elevation = 33;
    t.OrigElevation = 33;
    points.push_back(t);
    other->SetPoints(std::move(points));
    // The other set joined after Make, so the chart needs this call to give it a builder.
    s.chart.UpdateProfile();
    auto *ob = dynamic_cast<TekKvProfileSeriesXYZPoints *>(s.chart.FindProfileSeries(other));
    ASSERT_NE(ob, nullptr);
    ASSERT_EQ(ob->PointSeries()->Count(), 1);
    const auto map = s.chart.AxisMapFor(ob->PointSeries());
    // Distance 300 is 500200 - 499900. Rounded to whole pixels, the mouse is near the value but
    // need not be exactly on it, so the exact coordinates expected below show that the point was
    // snapped.
    const int px = int(std::lround(map->XToPixel(300))), py = int(std::lround(map->YToPixel(33)));
    s.chart.EditTool = TekKvProfileChartCore::TEditTool::etXYZInsert;
    const struct
    {
        const char *Case;
        bool SnapActive;
        int X, Y;     // the mouse
        bool Snapped; // the new point lies exactly on the other set's point
    } cases[] = {
        {"over the other set's point", true, px, py, true},
        {"snapping switched off", false, px, py, false},
        {"over nothing", true, px - 40, py, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        s.f.Set->EditSettings().SnapActive = c.SnapActive;
        // Steps past the insertion interval, as each case inserts once.
        s.tick += 1000;
        // The insert marker snaps to what lies under the mouse (as a click
        // or the Ctrl key makes it); the insertion goes where it snapped.
        s.chart.BelowUpdate(c.X, c.Y, true, true, true);
        // The other set is found under the mouse even with snapping switched off; the setting
        // affects the marker, not the hit test.
        EXPECT_EQ(s.chart.MouseProfileSeries() == ob, c.X == px);
        ASSERT_NE(s.f.Set->EditInsertPoint(), nullptr);
        EXPECT_EQ(s.f.Set->EditInsertPoint()->Snapped(), c.Snapped);
        const int before = s.f.Set->PointCount();
        s.chart.DoMouseInsertPoint();
        ASSERT_EQ(s.f.Set->PointCount(), before + 1);
        const TekXYZPoint &p = s.f.Set->Point(before);
        if (c.Snapped) {
            EXPECT_EQ(p.Easting, 500200);
            EXPECT_EQ(p.Northing, 6100005);
            EXPECT_EQ(p.Elevation, 33);
            EXPECT_NE(p.SnapType, 0);
        } else {
            // At the mouse, on the profile line.
            EXPECT_DOUBLE_EQ(p.Easting, s.chart.MouseEasting);
            EXPECT_DOUBLE_EQ(p.Northing, 6100000);
            EXPECT_DOUBLE_EQ(p.Elevation, s.chart.MouseElevation);
            EXPECT_EQ(p.SnapType, 0);
        }
        // The other set is left as it was.
        EXPECT_EQ(other->PointCount(), 1);
        EXPECT_EQ(other->Point(0).Easting, 500200);
        // One undo step takes the insertion back (and out from under the mouse).
        s.f.Set->EditUndo();
        ASSERT_EQ(s.f.Set->PointCount(), before);
        // Refills the series from the set, so the next case's hit test does not meet the point
        // just taken back.
        s.b->UpdateSeries();
    }
}
