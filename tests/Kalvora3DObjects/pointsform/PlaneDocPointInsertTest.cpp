// Pointing at a document picture: the edit sessions learn the position, and
// while a point set is edited with the insert tool (Ctrl not held) its insert
// position follows the pointer; planes in the 3D view pass their mouse events
// to the part that hosts them; where profile windows draw the pictures.
#include "SceneObjectFixtures.h"
#include "XYZPointsEditFixture.h"

#include "kvEditor.h"
#include "kvGLWrappers.h"
#include "kvKalvoraGlobal.h"
#include "dataset/kvClientDataSet.h"
#include "kvProfileSeriesPoints.h"
#include "kvProfileSeriesStacks.h"
#include "kvProfileSubItemPictures.h"
#include "kvSubObjectPlaneForms.h"
#include "kvSubObjectPlanes.h"
#include "kvXYZInsertPoint.h"
#include "kvXYZPointsEditorForm.h"
#include "kvWells.h"
#include "kvXYZPointsPropertyForm.h"
#include "qmCustomChart.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace xyzedittest;

// The edited item sits at a fixed easting and northing and covers elevations 10 to 30. Its window
// turns a mouse row into an elevation, and the editor passes that on to the set's insert point.
// The cases build on each other, because a locked or ignored move is recognised by the elevation
// left from the case before.
TEST(PlaneDocPointInsert, PointerOverThePictureMovesTheInsertPositionOfTheEditedSet)
{
    NEED_SQLITE();
    TEditFixture f(false);
    // The fixture is built with false and the program's point editing is installed straight after
    // it, the same pair of steps as in TProgramEditFixture. Both installs come before the session
    // starts, since the test needs the program's editor form and the link from picture to insert
    // point.
    InstallXYZPointsEditing();
    InstallPlaneDocPointInsert();
    ASSERT_TRUE(f.Make());
    scenetest::TestPart part(nullptr, QStringLiteral("W1"));
    part.SubI_InitItems();
    auto *item = new TekSubItemPlaneDoc(part.SubI_SubItems(), &part);
    part.SubI_SubItems()->AddChild(item);
    // Easting and northing of the insert position are expected from the item, as the picture's
    // vertical axis gives only an elevation.
    item->SetEasting(500100);
    item->SetNorthing(6100100);
    item->ZMin = 10;
    item->ZMax = 30;
    // Declared after part, so it is destroyed first: the window works on an item that hangs below
    // part.
    TfSubObjectPlaneDocItemEditor window(item);
    window.resize(315, 440);
    window.show();
    // The window is shown, its events are run and the chart is replotted before any pixel is
    // computed, because coordToPixel depends on the size and range the axis has at that moment.
    QApplication::processEvents();
    window.LoadPicture();
    window.Chart()->replot();
    // Gives the widget row for an elevation. Rounding to a whole pixel loses a fraction, which is
    // why elevations are compared below with a tolerance of 0.2 and not exactly.
    auto y = [&](double AElevation) { return int(std::lround(window.Chart()->yAxis->coordToPixel(AElevation))); };
    TekKalvoraEditor *editor = KalvoraEditor();

    // No session: nothing moves.
    window.ChartMouseMove(y(20));
    // The move above was made with no modifier key, so the missing session is what keeps the
    // insert point from existing.
    EXPECT_EQ(f.Set->EditInsertPoint(), nullptr);

    ASSERT_TRUE(editor->StartSession(f.Set)) << f.Answers.Texts.join('|').toStdString();
    // The tool is switched on through the action of the form that the session opened, so the form
    // can be fetched only after StartSession.
    auto *form = qobject_cast<TfKvYZPointsEditorForm *>(editor->ActiveEditorForm());
    ASSERT_TRUE(form);
    struct Case
    {
        const char *Name;
        bool InsertTool;
        Qt::KeyboardModifiers Keys;
        double Pointer;  // elevation under the mouse
        double Expected; // insert position's elevation afterwards
    };
    // Keep the order: "Ctrl locks it" points at 25 but expects the 20 of the first case, and
    // "other tool" points at 28 but expects the 15 of the third. The last case shows that the
    // position follows again once the tool is back.
    const Case cases[] = {
        {"insert tool", true, Qt::NoModifier, 20, 20},          {"Ctrl locks it", true, Qt::ControlModifier, 25, 20},
        {"other keys do not", true, Qt::ShiftModifier, 15, 15}, {"other tool", false, Qt::NoModifier, 28, 15},
        {"insert tool again", true, Qt::NoModifier, 12, 12},
    };
    for (const Case &c : cases) {
        // The tool is set anew for each case; the fourth clears it, so the fifth depends on this
        // trigger.
        if (c.InsertTool)
            form->Action("aToolXYZInsert")->trigger();
        else
            KalvoraGlobal()->SetActiveTool(nullptr);
        // The modifier keys are passed as an argument, so the test does not depend on the real
        // keyboard state.
        window.ChartMouseMove(y(c.Pointer), c.Keys);
        // The sessions always learn the position under the mouse.
        EXPECT_NEAR(editor->MouseCoordKv[2], c.Pointer, 0.2) << c.Name;
        // This holds for the locked cases too: with Ctrl the sessions read 25 while the insert
        // point stays at 20.
        EXPECT_TRUE(editor->MouseElevKnown()) << c.Name;
        TekXYZInsertPoint *m = f.Set->EditInsertPoint();
        ASSERT_NE(m, nullptr) << c.Name;
        EXPECT_NEAR(m->GetElevation(), c.Expected, 0.2) << c.Name;
        // Compared exactly, since the horizontal position is the item's own and goes through no
        // pixel conversion.
        EXPECT_EQ(m->GetEasting(), 500100) << c.Name;
        EXPECT_EQ(m->GetNorthing(), 6100100) << c.Name;
        EXPECT_FALSE(m->Snapped()) << c.Name;
    }
    // The answer has to be in place before StopSession, which may ask about saving while it runs.
    f.Answers.SetAnswer(TModalResult::mrNo);
    ASSERT_TRUE(editor->StopSession(f.Set));
    QApplication::processEvents();
}

// A snap needs four things at once: a target, a target other than the edited set, snapping
// switched on, and snapping to points switched on. Each unsnapped case takes away one of them and
// leaves the others.
TEST(PlaneDocPointInsert, InsertPositionSnapsToAPointOfAnotherSetOnly)
{
    NEED_SQLITE();
    TEditFixture f;
    ASSERT_TRUE(f.Make());
    auto *other = new TekKvXYZPoints(f.Fx.RootObject);
    f.Fx.RootObject->AddChild(other);
    // The target's 1, 2, 3 differ from the pointer's 10, 20, 30 in every coordinate, so a result
    // shows which of the two it was taken from.
    std::vector<TekXYZPoint> pts(1);
    pts[0].IDStr = QStringLiteral("T1");
    pts[0].Easting = 1;
    pts[0].Northing = 2;
    pts[0].Elevation = 3;
    pts[0].OrigElevation = 3;
    pts[0].Remark = QStringLiteral("target");
    other->SetPoints(std::move(pts));
    // The prefix becomes the start of the snap ID, checked below as "O_{".
    other->SnapPrefix = QStringLiteral("O");
    TekXYZEditSettings &s = f.Set->EditSettings();
    struct Case
    {
        const char *Name;
        bool Active, SnapXYZ;
        TekKvXYZPoints *Target;
        bool Snapped;
    };
    const Case cases[] = {
        {"no target", true, true, nullptr, false},
        {"other set", true, true, other, true},
        {"own set", true, true, f.Set, false},
        {"snapping off", false, true, other, false},
        {"point snapping off", true, false, other, false},
    };
    for (const Case &c : cases) {
        // Both switches are written in every pass, so no case inherits a setting from the one
        // before.
        s.SnapActive = c.Active;
        s.SnapXYZ = c.SnapXYZ;
        // The rules the insert marker snaps by (a point of another set only).
        const TekXYZStackSnapResult m = f.Set->EditPointSnap(c.Target, 0, 10, 20, 30);
        EXPECT_EQ(m.Snapped, c.Snapped) << c.Name;
        // Without a snap the position passed in comes back unchanged: easting 10 and elevation 30,
        // with an empty Info.
        EXPECT_EQ(m.Easting, c.Snapped ? 1 : 10) << c.Name;
        EXPECT_EQ(m.Elevation, c.Snapped ? 3 : 30) << c.Name;
        // Info carries the remark of the target point, not its ID "T1".
        EXPECT_EQ(m.Info, c.Snapped ? QStringLiteral("target") : QString()) << c.Name;
        if (c.Snapped)
            EXPECT_TRUE(m.SnapID.startsWith(QStringLiteral("O_{"))) << c.Name;
    }
}

TEST(SubItemPlaneMouse, ThePlaneInTheSceneForwardsItsMouseToThePart)
{
    // Records the calls that reach the part as text, in order, so one list comparison checks the
    // events, their sequence and the forwarded arguments.
    struct Part : scenetest::TestPart
    {
        using TestPart::TestPart;
        QStringList Calls;
        void SubI_MouseDblClick(TComponent *) override { Calls << "dbl"; }
        void SubI_MouseDown(TMouseButton B, TShiftState, int X, int) override
        {
            // Down records the button and X, while move records Y. Qt::LeftButton has the value 1,
            // so a press at 7, 8 gives "down 1 7" and a move to 3, 4 gives "move 4"; exchanged
            // coordinates would show up.
            Calls << QStringLiteral("down %1 %2").arg(int(B)).arg(X);
        }
        void SubI_MouseMove(TShiftState, int, int Y) override { Calls << QStringLiteral("move %1").arg(Y); }
        void SubI_MouseUp(TMouseButton, TShiftState, int, int) override { Calls << "up"; }
        void SubI_MouseShowInfo() override { Calls << "info"; }
    };
    scenetest::TestObject host(nullptr);
    TekSubObjectPlaneDoc doc(&host);
    Part part(nullptr, QStringLiteral("W1"));
    part.SubI_InitItems();
    auto *item = new TekSubItemPlaneDoc(part.SubI_SubItems(), &part);
    part.SubI_SubItems()->AddChild(item);
    item->SetSubObject(&doc);
    // The plane exists only while the detail is on: it is fetched after this call and is null
    // again after SetVisible_Detail_Off.
    item->SetVisible_Detail_On();
    ASSERT_NE(item->GLPlane(), nullptr);
    // The events go in through the plane's mouse interface, not through the item, so the test
    // covers the whole way from the plane to the part.
    auto *mouse = dynamic_cast<IekKvMouseObjectEvents *>(item->GLPlane());
    ASSERT_NE(mouse, nullptr) << "the viewer could not reach the plane";
    mouse->MouseDown(Qt::LeftButton, TShiftState(), 7, 8);
    mouse->MouseMove(TShiftState(), 3, 4);
    mouse->MouseUp(Qt::LeftButton, TShiftState(), 3, 4);
    mouse->MouseDblClick();
    mouse->MouseShowInfo();
    EXPECT_EQ(part.Calls, QStringList({QStringLiteral("down 1 7"), "move 4", "up", "dbl", "info"}));
    // The mouse pointer refers to the plane that goes away here and must not be used afterwards.
    item->SetVisible_Detail_Off();
    EXPECT_EQ(item->GLPlane(), nullptr);
}

// Bar of 6 pixels at x 100; the picture spans y 40 (top) to 120 (bottom).
TEST(ProfileSubItemPictures, PlaceBesideTheBar)
{
    using P = TekSubPlanePositionH;
    struct Case
    {
        P Position;
        int Width, Height;
        QRectF Expected;
    };
    const double gap = ProfilePictureGap;
    // The height is fixed by the elevations at 120 - 40 = 80, and the width follows the picture's
    // proportions: 400 x 800 gives 400 x 80 / 800 = 40, and 800 x 400 gives 160. Beside the bar,
    // half its width (3) and the gap are added; centred, the picture starts at 100 - 80 = 20.
    // spphNone is placed like spphRight, and a zero width or height gives an empty rectangle.
    const Case cases[] = {
        {P::spphRight, 400, 800, QRectF(100 + 3 + gap, 40, 40, 80)},
        {P::spphNone, 400, 800, QRectF(100 + 3 + gap, 40, 40, 80)},
        {P::spphLeft, 400, 800, QRectF(100 - 3 - gap - 40, 40, 40, 80)},
        {P::spphCenter, 800, 400, QRectF(100 - 80, 40, 160, 80)},
        {P::spphRight, 0, 800, QRectF()},
        {P::spphRight, 400, 0, QRectF()},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ProfilePictureRect(c.Position, 100, 6, 40, 120, c.Width, c.Height), c.Expected)
            << int(c.Position) << " " << c.Width << "x" << c.Height;
        // Top and bottom may come in either order.
        EXPECT_EQ(ProfilePictureRect(c.Position, 100, 6, 120, 40, c.Width, c.Height), c.Expected);
    }
}

// A well with a picture 40 x 80 pixels between elevations 20 and 60, drawn
// in a profile whose axes map 0..100 on 200 x 200 pixels.
TEST(ProfileSubItemPictures, WellsShowTheirPicturesBesideTheBar)
{
    kvtest::TAnswers answers;
    scenetest::SceneFixture fx;
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("log.png"));
    QImage red(40, 80, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(png));
    auto *wells = new TekKvWells(fx.RootObject);
    fx.RootObject->AddChild(wells);
    auto stack = wells->CreateStack();
    stack->SetIDStr(QStringLiteral("W1"));
    stack->SetElevation(100);
    TekKvCylinderStack *well = wells->AddStack(std::move(stack));
    TekSubObjectPlaneDoc doc(wells);
    TekKvStackSubItemsHost *host = well->SubItemsHost(true);
    host->SubI_InitItems();
    auto *item = new TekSubItemPlaneDoc(host->SubI_SubItems(), host);
    host->SubI_SubItems()->AddChild(item);
    item->SetSubObject(&doc);
    item->URL = png;
    item->ZMin = 20;
    // With ZMin 20 and two pixels per unit, the 40 units up to ZMax fill 80 pixels. That is the
    // picture's own height, so it is drawn unscaled and 40 wide.
    item->ZMax = 60;
    TekChartSeriesWell series(nullptr);
    series.CylinderStack = well;
    series.FencePos = 50;
    const TekLinearAxisMap map(QRect(0, 0, 200, 200), 0, 100, 0, 100);
    const double x = map.XToPixel(50);
    const double top = map.YToPixel(60), bottom = map.YToPixel(20);
    const double middle = (top + bottom) / 2;
    using P = TekSubPlanePositionH;
    struct Case
    {
        const char *Name;
        bool Active, Profile;
        P Position;
        QString File;
        double RedX; // a red pixel there; -1: nothing drawn
    };
    // The last 20 is half the picture's width, so this column lies in the middle of a picture
    // drawn on the right; left mirrors it.
    const double right = x + series.BarWidth / 2.0 + ProfilePictureGap + 20;
    const double left = x - series.BarWidth / 2.0 - ProfilePictureGap - 20;
    const Case cases[] = {
        {"right", true, true, P::spphRight, png, right},
        {"left", true, true, P::spphLeft, png, left},
        {"centre", true, true, P::spphCenter, png, x},
        {"not in profiles", true, false, P::spphRight, png, -1},
        {"inactive", false, true, P::spphRight, png, -1},
        {"missing file", true, true, P::spphRight, dir.filePath(QStringLiteral("none.png")), -1},
    };
    for (const Case &c : cases) {
        // Document and item are shared by all cases, so each pass sets every property that the
        // cases vary.
        doc.SetActive(c.Active);
        doc.SetProfileVisible(c.Profile);
        doc.ProfilePositionH = c.Position;
        item->URL = c.File;
        QImage img(200, 200, QImage::Format_RGB32);
        img.fill(Qt::white);
        {
            // The inner block ends the painter before the image's pixels are read.
            QPainter p(&img);
            DrawSubItemPictures(series, p, map);
        }
        if (c.RedX < 0) {
            // The cases that draw nothing all use spphRight, so this is the spot where their
            // picture would have appeared.
            EXPECT_EQ(img.pixelColor(int(right), int(middle)), QColor(Qt::white)) << c.Name;
            continue;
        }
        EXPECT_EQ(img.pixelColor(int(c.RedX), int(middle)), QColor(Qt::red)) << c.Name;
        // 80 pixels high from the top elevation's pixel, 40 wide.
        EXPECT_EQ(img.pixelColor(int(c.RedX), int(top) + 1), QColor(Qt::red)) << c.Name;
        // One pixel inside and two outside the top edge leave room for the rounding of the
        // elevation to a pixel.
        EXPECT_EQ(img.pixelColor(int(c.RedX), int(top) - 2), QColor(Qt::white)) << c.Name;
        // The picture reaches 20 pixels to each side of its middle, so 22 lies just past its right
        // edge.
        EXPECT_EQ(img.pixelColor(int(c.RedX) + 22, int(middle)), QColor(Qt::white)) << c.Name;
    }
}

namespace {

// Rows of document pictures: ID, X, Y, Z, FILE, TOP, BOT.
std::unique_ptr<TClientDataSet> planeDocPointRows(const QString &AFile)
{
    auto d = std::make_unique<TClientDataSet>();
    d->AddFieldDef(QStringLiteral("ID"), TFieldType::ftString, 20);
    for (const char *f : {"X", "Y", "Z"})
        d->AddFieldDef(QString::fromLatin1(f), TFieldType::ftFloat);
    d->AddFieldDef(QStringLiteral("FILE"), TFieldType::ftString, 200);
    d->AddFieldDef(QStringLiteral("TOP"), TFieldType::ftFloat);
    d->AddFieldDef(QStringLiteral("BOT"), TFieldType::ftFloat);
    // The fields are defined first, as CreateDataSet builds the table from them; rows can be
    // appended only afterwards.
    d->CreateDataSet();
    // Two at P1, one at a point the set does not have.
    const std::pair<const char *, double> data[] = {{"P1", 100}, {"P1", 150}, {"P9", 300}};
    // The second P1 row has X 150 although the set's P1 lies at easting 100. It must still end up
    // at P1, which shows that rows are matched to points by ID and not by position.
    for (const auto &[id, x] : data) {
        d->Append();
        d->SetAsString(QStringLiteral("ID"), QString::fromLatin1(id));
        d->SetAsFloat(QStringLiteral("X"), x);
        d->SetAsFloat(QStringLiteral("Y"), 0);
        d->SetAsFloat(QStringLiteral("Z"), 5);
        d->SetAsString(QStringLiteral("FILE"), AFile);
        d->SetAsFloat(QStringLiteral("TOP"), 60);
        d->SetAsFloat(QStringLiteral("BOT"), 20);
        d->Post();
    }
    return d;
}

} // namespace

TEST(ProfileSubItemPictures, PointSetsHostDocumentsAtTheirPointsInTheSceneAndInProfiles)
{
    kvtest::TAnswers answers;
    scenetest::SceneFixture fx;
    RegisterSubObjectPlaneClasses();
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("log.png"));
    QImage red(40, 80, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(png));
    TekSubObjectTableProvider provider;
    // The lambda keeps a reference to png, so the provider must not be called once this test has
    // ended; the last line of the test replaces it. Each request gets newly built rows, and a name
    // other than "Logs" is refused.
    provider.GetTable = [&png](const QString &AName, TekSubObjectTable &ATable) {
        if (AName != QStringLiteral("Logs"))
            return false;
        ATable.Data = planeDocPointRows(png);
        ATable.FieldNameID = QStringLiteral("ID");
        ATable.FieldNameX = QStringLiteral("X");
        ATable.FieldNameY = QStringLiteral("Y");
        ATable.FieldNameZ = QStringLiteral("Z");
        return true;
    };
    SetSubObjectTableProvider(provider);

    auto *set = new TekKvXYZPoints(fx.RootObject);
    fx.RootObject->AddChild(set);
    std::vector<TekXYZPoint> points(2);
    points[0].IDStr = QStringLiteral("P1");
    points[0].Easting = 100;
    points[1].IDStr = QStringLiteral("P2");
    points[1].Easting = 200;
    set->SetPoints(std::move(points));
    // "Add Document With Position" on the set, reading the rows.
    auto owned = std::make_unique<TekSubObjectPlaneDoc>(set);
    // The plain pointer is taken before ownership moves to the set's sub-objects. It is valid
    // until they are cleared at the end of the test.
    TekSubObjectPlaneDoc *doc = owned.get();
    set->SubObjects()->Add(std::move(owned));
    // The dataset and field names are set before RefreshData, which reads the rows through them:
    // TOP gives the upper elevation 60 and BOT the lower one 20.
    doc->SetDatasetName(QStringLiteral("Logs"));
    doc->FieldURL = QStringLiteral("FILE");
    doc->FieldZMax = QStringLiteral("TOP");
    doc->FieldZMin = QStringLiteral("BOT");
    doc->SetProfileVisible(true);
    doc->ProfilePositionH = TekSubPlanePositionH::spphRight;
    set->SubObjects()->RefreshData();

    // The two rows of P1 are documents at P1; P2 has none, P9 is not in the set.
    TekSubItems *atP1 = set->PointSubItems(0);
    ASSERT_NE(atP1, nullptr);
    EXPECT_EQ(atP1->ItemCount(), 2);
    // A point without documents has no item list at all, so callers must expect null and not an
    // empty list.
    EXPECT_EQ(set->PointSubItems(1), nullptr);
    EXPECT_EQ(set->SubItemsHost(QStringLiteral("P9")), nullptr);

    // In 3D: the point's detail shows its pictures as planes.
    auto *first = dynamic_cast<TekSubItemPlaneDoc *>(atP1->Item(0));
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->DetailOn());
    set->SetVisible_Detail_On(0);
    EXPECT_TRUE(first->DetailOn());
    EXPECT_NE(first->GLPlane(), nullptr);
    set->SetVisible_Detail_Off(0);
    EXPECT_FALSE(first->DetailOn());

    // In profiles: beside the point the series shows.
    TekChartSeriesXYZ series(nullptr);
    series.KvXYZPoints = set;
    // The series places the point at 50 in the profile, independent of P1's easting of 100. The
    // picture's rows still come from the document's elevations 60 and 20.
    series.AddXY(50, 40);
    series.SavePointInfo(0, 0);
    const TekLinearAxisMap map(QRect(0, 0, 200, 200), 0, 100, 0, 100);
    // Unlike at a well there is no bar, so the gap starts at the point's own position without half
    // a bar width.
    const double right = map.XToPixel(50) + ProfilePictureGap + 20;
    const double middle = (map.YToPixel(60) + map.YToPixel(20)) / 2;
    QImage img(200, 200, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        DrawSubItemPictures(series, p, map);
    }
    EXPECT_EQ(img.pixelColor(int(right), int(middle)), QColor(Qt::red));

    // Ctrl+double-click on a point opens the editors of its documents (on a
    // point without documents none).
    InstallSubObjectPlaneForms();
    // Counts visible windows only, so an editor that is hidden but still exists does not disturb
    // the count.
    auto shownEditors = [] {
        int n = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            n += qobject_cast<TfSubObjectPlaneDocItemEditor *>(w) && w->isVisible() ? 1 : 0;
        return n;
    };
    // PointMouseDblClick receives only the point's index, so the Ctrl state has to come from the
    // press before it. Leaving out the press would change what the double-click does.
    set->PointMouseDown(1, Qt::LeftButton, TShiftState{TShiftStateItem::ssCtrl}, 0, 0);
    set->PointMouseDblClick(1);
    EXPECT_EQ(shownEditors(), 0);
    set->PointMouseDown(0, Qt::LeftButton, TShiftState{TShiftStateItem::ssCtrl}, 0, 0);
    set->PointMouseDblClick(0);
    EXPECT_EQ(shownEditors(), 2);
    // The editors are closed while their items still exist, before the items are cleared below.
    for (int i = 0; i < atP1->ItemCount(); ++i)
        atP1->Item(i)->SetEditorVisible(false);
    EXPECT_EQ(shownEditors(), 0);

    // A loaded project places the documents again (the cache keeps none).
    set->SubO_ClearItems();
    EXPECT_EQ(set->PointSubItems(0), nullptr);
    // Placing the documents again needs the rows, so the table provider must still be installed at
    // this point.
    set->AfterLoadProject();
    ASSERT_NE(set->PointSubItems(0), nullptr);
    EXPECT_EQ(set->PointSubItems(0)->ItemCount(), 2);

    // A refresh of the set's sub-objects after the document went: nothing at the points.
    set->SubObjects()->Clear();
    set->SubO_ClearItems();
    EXPECT_EQ(set->PointSubItems(0), nullptr);
    // Takes the program-wide provider away before png, which its lambda refers to, goes out of
    // scope, and keeps it from reaching later tests.
    SetSubObjectTableProvider({});
}
