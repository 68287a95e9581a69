// The map window: layers shown from files, legend, picking with the mouse,
// zooming, closing, export, the scene-extent frame, and the commands that need
// later parts disabled.
#include "MapTestSupport.h"
#include "TestUtils.h"

#include "kvMapWindow.h"
#include "kvGisViewerWnd.h"
#include "kvFilerEditor.h"
#include "kvKalvoraSettings.h"
#include "kvMapControls.h"
#include "kvObjectEditors.h"
#include "qmTatukUtils.h"
#include "kvKalvoraTools.h"
#include "kvUserQuestion.h"
#include "kvCacheManager.h"
#include "kvMapFeatureEditing.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QLocale>
#include <QTest>
#include <QTreeWidget>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <set>

using namespace maptest;

namespace {
// Drives a real map window with synthetic mouse, key and wheel events and checks the view, the
// layers, the painted pixels and the exported files. The fixture creates a map, takes the window
// from it and loads a shape file of 4 x 4 squares; its tests are skipped without the GDAL tools.
// Tests turn map positions into pixels with MapToScreen, send events there and compare the outcome
// with ScreenToMap or the layer's shapes. Modal dialogs are answered by a timer started before the
// command that opens them. Message handler, scene extent, project file name and digitizer lists
// are program-wide, so tests set what they need first.
class MapWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!haveGdalTools())
            GTEST_SKIP() << "GDAL command line tools are not installed";
        RegisterMapWindowFactory();
        // Message boxes are answered with OK at once, since a modal box would stop the test. The
        // former handler is kept for TearDown.
        FOld = SetMessageDlgHandler([](const QString &, TMsgDlgType, TMsgDlgButtons) { return TModalResult::mrOk; });
        map = std::make_unique<TekKvMap>();
        map->CacheManager()->SetCacheFolder(dir.path());
        // The same system as the shape file's, so map coordinates equal those written to the file.
        map->SetEPSG(25832);
        window = dynamic_cast<TfKvMapWindow *>(map->MapWindow());
        ASSERT_NE(window, nullptr);
        map->SetIsNewObject(true);
        map->SetVisible(true);
        // Squares of 80 on a 100 grid, four each way, cover 500000..500380 by 6200000..6200380.
        window->AddLayerFiles({writeSquaresShapefile(dir.path(), 4)});
        (void)QTest::qWaitForWindowExposed(window);
    }
    // The map goes first, while its window factory is still registered; then the factory and the
    // message handler set in SetUp are taken back.
    void TearDown() override
    {
        map.reset();
        KvObjectEditors().RegisterOf<TekKvMap>(KvMapWindowKey(), nullptr);
        SetMessageDlgHandler(FOld);
    }
    // Declared before the map and so destroyed after it: the map's cache and the shape file lie in
    // this folder.
    QTemporaryDir dir;
    std::unique_ptr<TekKvMap> map;
    // Obtained from the map and not deleted here; not to be used once the map is reset.
    TfKvMapWindow *window = nullptr;
    TMessageDlgHandler FOld;
};
} // namespace

TEST_F(MapWindow, ShowsTheLayerInTheLegendAndPicksWithTheMouse)
{
    ASSERT_EQ(map->Layers()->Count(), 1);
    EXPECT_TRUE(window->isVisible());
    // The legend is a tree: a group at the top, the layer as its child.
    ASSERT_EQ(window->Legend()->topLevelItemCount(), 1);
    EXPECT_EQ(window->Legend()->topLevelItem(0)->text(0), QStringLiteral("Other"));
    EXPECT_EQ(window->Legend()->topLevelItem(0)->child(0)->text(0), QStringLiteral("squares"));

    auto *v = dynamic_cast<TkvGisLayerVector *>(map->Layers()->Items(0)->GISLayer());
    ASSERT_NE(v, nullptr);
    // Shapes are numbered row by row from the south-west, so 5 is column 1, row 1 (1 + 4 * 1), a
    // square with neighbours on every side.
    const TkvGisShape *target = v->Shape(5);
    const QPointF at = map->GIS()->MapToScreen(target->Centroid());
    // Clicks select in the layer chosen in the feature editor's combo.
    auto *combo = window->findChild<QComboBox *>(QStringLiteral("cboLayerSelected"));
    ASSERT_NE(combo, nullptr);
    combo->setFocus();
    // One step down lands on the only layer, which the next check confirms before anything is
    // clicked.
    QTest::keyClick(combo, Qt::Key_Down);
    ASSERT_EQ(window->FeatureEditing()->SelectedLayer(), v);
    QTest::mouseClick(window->Canvas(), Qt::LeftButton, Qt::NoModifier, at.toPoint());
    EXPECT_TRUE(target->IsSelected);
    // Counts over the whole layer, so a click that also selected a neighbour would show.
    int selected = 0;
    for (int i = 0; i < v->ShapeCount(); ++i)
        selected += v->Shape(i)->IsSelected ? 1 : 0;
    EXPECT_EQ(selected, 1);

    // Unchecking the layer in the legend hides it from picking.
    window->Legend()->topLevelItem(0)->child(0)->setCheckState(0, Qt::Unchecked);
    EXPECT_FALSE(v->Active);
    // The square is still at this position; just the layer's inactive state keeps Pick from
    // finding it.
    EXPECT_EQ(window->Canvas()->Pick(at, 3), nullptr);
}

// "Zoom to Scene Center" centres the scene extent and shows it widened by
// 2.5 % on each side at 95 % of the window; an extent without width or
// height disables the command and says why.
TEST_F(MapWindow, ZoomToSceneCenterShowsTheSceneExtentWithItsMargin)
{
    // Puts the scene extent back in its destructor, so it also happens when an ASSERT leaves the
    // test early.
    struct TRestore
    {
        TqmExtent Extent = ProjectSettings()->SceneExtent();
        ~TRestore() { ProjectSettings()->SceneExtent() = Extent; }
    } restore;
    window->resize(700, 600);
    // Lets the resize reach the viewer before its width and height enter the expected zoom.
    QCoreApplication::processEvents();
    QAction *zoomTo = window->Action(QStringLiteral("aExtentZoomTo"));
    ASSERT_NE(zoomTo, nullptr);
    const TkvGisViewer *gis = map->GIS();
    // A wide scene, a tall one, then one without width and one without height.
    const struct
    {
        double MinX, MaxX, MinY, MaxY;
        bool Changes; // false: the command is off
    } cases[] = {{500000, 501000, 6200000, 6200500, true},
                 {500000, 500500, 6200000, 6201500, true},
                 {500000, 500000, 6200000, 6200500, false},
                 {500000, 501000, 6200000, 6200000, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.MaxX - c.MinX << " x " << c.MaxY - c.MinY);
        // A view elsewhere first.
        map->GIS()->SetCenter({0, 0});
        map->GIS()->SetZoom(3);
        ProjectSettings()->SceneExtent() = TqmExtent(c.MinX, c.MaxX, c.MinY, c.MaxY);
        // The extent was written in place through the returned reference, so the action states are
        // refreshed by hand.
        window->UpdateActionStates();
        EXPECT_EQ(zoomTo->isEnabled(), c.Changes) << zoomTo->toolTip().toStdString();
        if (!c.Changes) {
            EXPECT_EQ(zoomTo->toolTip(), QStringLiteral("The scene has no extent yet: add objects to the scene first"));
            continue;
        }
        zoomTo->trigger();
        QCoreApplication::processEvents();
        const double w = (c.MaxX - c.MinX) * 1.05, h = (c.MaxY - c.MinY) * 1.05;
        // The tighter direction decides. For a viewer of 420 x 525 pixels and the 1000 x 500
        // scene: 420 / 1050 = 0.4 and 525 / 525 = 1, so the zoom is 0.4 * 0.95 = 0.38 pixels per
        // map unit.
        const double expected = std::min(gis->Width() / w, gis->Height() / h) * 0.95;
        EXPECT_NEAR(gis->Zoom(), expected, expected * 1e-9);
        EXPECT_NEAR(gis->Center().X, (c.MinX + c.MaxX) / 2, 1e-6);
        EXPECT_NEAR(gis->Center().Y, (c.MinY + c.MaxY) / 2, 1e-6);
    }
}

TEST_F(MapWindow, WheelZoomsAroundThePointerAndClosingHidesTheMap)
{
    const double zoom = map->GIS()->Zoom();
    const QPointF anchor(100, 80);
    // The map point under the pointer before the zoom; it has to be under the same pixel
    // afterwards.
    const TkvGisPoint before = map->GIS()->ScreenToMap(anchor);
    // An angle delta of 120 is one notch of a usual mouse wheel, here turned away from the user.
    QWheelEvent wheel(anchor, window->Canvas()->mapToGlobal(anchor), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(window->Canvas(), &wheel);
    // One notch multiplies the zoom by 1.25.
    EXPECT_NEAR(map->GIS()->Zoom(), zoom * 1.25, zoom * 1e-9);
    const TkvGisPoint after = map->GIS()->ScreenToMap(anchor);
    EXPECT_NEAR(after.X, before.X, 1e-6);
    EXPECT_NEAR(after.Y, before.Y, 1e-6);
    // The wheel changed the view, so there is now an earlier one to go back to.
    EXPECT_TRUE(window->Action(QStringLiteral("aToolBack"))->isEnabled());

    window->close();
    // Closing the window hides the map but does not destroy it: the fixture still owns the object
    // asked here.
    EXPECT_FALSE(map->Visible());
}

namespace {
QImage MapWindowPicture(QWidget *ACanvas)
{
    // One pixel format for all pictures, without transparency, so that pixel values can be
    // compared directly.
    return ACanvas->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Pixels of A at p that differ from B at p + AShift, over the part both show.
int MapWindowPixelsDiffering(const QImage &A, const QImage &B, QPoint AShift = {})
{
    int differing = 0;
    for (int y = 0; y < A.height(); ++y)
        for (int x = 0; x < A.width(); ++x) {
            // With a shift of (40, 25), pixel (0, 0) of A is held against (40, 25) of B. The last
            // 40 columns and 25 rows of A then fall outside B and are not counted.
            const QPoint q(x + AShift.x(), y + AShift.y());
            if (B.rect().contains(q) && A.pixel(x, y) != B.pixel(q))
                ++differing;
        }
    return differing;
}
} // namespace

TEST_F(MapWindow, DraggingAndWheelingShowTheLastDrawingMovedUntilTheViewSettles)
{
    TkvGisViewerWnd *canvas = window->Canvas();
    map->GIS()->FullExtent();
    QCoreApplication::processEvents();
    const QImage before = MapWindowPicture(canvas);
    const int all = before.width() * before.height();

    // The pan tool dragged: the picture moves with the pointer.
    window->Action(QStringLiteral("aToolPan"))->trigger();
    // The drag is 40 pixels right and 25 down, which is the shift used in the comparison.
    const QPoint from(200, 150), to(240, 175);
    QTest::mousePress(canvas, Qt::LeftButton, {}, from);
    QTest::mouseMove(canvas, to);
    // Grabbed while the button is still down, so it shows the moved drawing rather than the
    // finished one.
    const QImage dragged = MapWindowPicture(canvas);
    EXPECT_LT(MapWindowPixelsDiffering(before, dragged, to - from), all / 50) << "the drawing follows the pointer";
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
    const QImage released = MapWindowPicture(canvas);
    // Once the drag is over the layers are drawn for the view: as a view set
    // directly shows them.
    const TkvGisExtent view = map->GIS()->VisibleExtent();
    // Setting the extent the view already has makes the reference picture, drawn without any drag.
    map->GIS()->SetVisibleExtent(view);
    QCoreApplication::processEvents();
    EXPECT_EQ(MapWindowPixelsDiffering(released, MapWindowPicture(canvas)), 0);

    // A wheel notch: the last drawing scaled at once, the layers drawn anew
    // when the wheel has rested.
    const QPointF anchor(300, 200);
    QWheelEvent wheel(anchor, canvas->mapToGlobal(anchor), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(canvas, &wheel);
    // Grabbed before the event loop runs again, so no timer can have redrawn the layers yet.
    const QImage scaled = MapWindowPicture(canvas);
    // Once the wheel has rested the window draws the layers again.
    QImage settled = scaled;
    (void)QTest::qWaitFor(
        [&] {
            // Each poll grabs a new picture, and the wait ends at the first that differs from the
            // scaled one. The outcome needs no check of its own: had nothing changed, settled
            // would equal scaled, and the two comparisons with the direct picture below could not
            // both hold.
            settled = MapWindowPicture(canvas);
            return MapWindowPixelsDiffering(settled, scaled) > 0;
        },
        10000 * kvtest::timeFactor());
    const TkvGisExtent zoomed = map->GIS()->VisibleExtent();
    map->GIS()->SetVisibleExtent(zoomed);
    QCoreApplication::processEvents();
    const QImage direct = MapWindowPicture(canvas);
    EXPECT_EQ(MapWindowPixelsDiffering(settled, direct), 0);
    EXPECT_GT(MapWindowPixelsDiffering(scaled, direct), 0) << "the scaled picture is not yet the drawing";
}

TEST_F(MapWindow, ExportWritesPictureAndWorldFileAndLaterCommandsSayWhyTheyAreOff)
{
    const QString out = dir.filePath(QStringLiteral("view.png"));
    window->ExportVisible(out, 400);
    EXPECT_TRUE(QFile::exists(out));
    // World files of PNG pictures take the extension pgw, the first and last letter of png with a
    // w.
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("view.pgw"))));
    // The size is read back by a separate program, not by the code that wrote the picture.
    const QString info = run(QStringLiteral("gdalinfo"), {out});
    // The longer side gets the 400 pixels asked for.
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Size is (\\d+), (\\d+)")).match(info);
    ASSERT_TRUE(m.hasMatch()) << info.toStdString();
    // Which side is longer depends on the window's shape, so the larger of the two is compared.
    EXPECT_EQ(std::max(m.captured(1).toInt(), m.captured(2).toInt()), 400);

    // A disabled command must give its reason in the tool tip.
    for (const char *name : {"aToolDigitizerCylinderZ", "aEditSelect"}) {
        QAction *a = window->Action(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        EXPECT_FALSE(a->isEnabled()) << name;
        EXPECT_FALSE(a->toolTip().isEmpty()) << name;
    }
    // The counterpart: a window with everything disabled would pass the loop above.
    EXPECT_TRUE(window->Action(QStringLiteral("aAddLayer"))->isEnabled());
}

#include "qmTatukDialogs.h"

#include <QInputDialog>
#include <QTimer>

namespace {
// Answers the next coordinate-system question with a code (or cancels it).
void AnswerNextDialog(int AEpsg, bool AAccept)
{
    // Has to be called before the dialog opens, because the modal dialog blocks its caller; the
    // timer fires inside the dialog's own event loop. The arguments are captured by value, as this
    // function has returned by then.
    QTimer::singleShot(50, [=] {
        auto *d = qobject_cast<TfEpsgSelectDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->SetCode(AEpsg);
        AAccept ? d->accept() : d->reject();
    });
}
} // namespace

TEST(MapCoordinateSystem, ChoiceKindsAndLayersWithoutSystem)
{
    TkvGisViewer viewer;
    // Declared after the viewer, so the layers are destroyed before it. That is why they are
    // removed from it at the end of the test.
    TkvGisLayerVector a, b;
    a.Name = QStringLiteral("a");
    b.Name = QStringLiteral("b");
    // Layer b has a system of its own while a has none; the two must be treated differently.
    b.Epsg = 4326;
    viewer.Add(&a);
    viewer.Add(&b);
    QStringList questions;
    // Answers Yes to the question about changing the layers and records its text.
    TMessageDlgHandler old = SetMessageDlgHandler([&](const QString &t, TMsgDlgType, TMsgDlgButtons) {
        questions << t;
        return TModalResult::mrYes;
    });
    AnswerNextDialog(25832, true);
    // The result tells the kind of choice: 1 for the projected system 25832, 2 for the geographic
    // 4326 and 0 for a cancelled dialog, as the calls below show.
    EXPECT_EQ(Tatuk_SelectCS_Viewer(&viewer), 1);
    EXPECT_EQ(viewer.Epsg(), 25832);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].startsWith(QStringLiteral("Do you want to change the coordinate system for the layers:")));
    EXPECT_TRUE(questions[0].contains(QStringLiteral("a")));
    // The layer without a system takes the chosen one; b keeps its 4326.
    EXPECT_EQ(a.Epsg, 25832);
    EXPECT_EQ(b.Epsg, 4326);
    AnswerNextDialog(4326, true);
    EXPECT_EQ(Tatuk_SelectCS_Viewer(&viewer), 2);
    AnswerNextDialog(4326, false);
    EXPECT_EQ(TTatukUtils::Tatuk_SelectCS_Epsg(), 0);
    // The handler writes into the local list of questions, so the former one is put back before
    // that list goes.
    SetMessageDlgHandler(old);
    viewer.Remove(&a);
    viewer.Remove(&b);
}

TEST_F(MapWindow, SceneExtentFrameFollowsItsHandlesAndEndsWithCancel)
{
    QStringList told;
    SetMessageDlgHandler([&](const QString &t, TMsgDlgType, TMsgDlgButtons) {
        told << t;
        return TModalResult::mrOk;
    });
    // The project's scene extent and file name are the program's: the later
    // tests of this program find them as they were, also after a failure here.
    struct TRestore
    {
        TqmExtent Extent = ProjectSettings()->SceneExtent();
        QString FileName = KalvoraFilerEditor()->FileName();
        ~TRestore()
        {
            ProjectSettings()->SceneExtent() = Extent;
            KalvoraFilerEditor()->SetFileName(FileName);
        }
    } restore;
    ProjectSettings()->SceneExtent() = TqmExtent(500000, 500400, 6200000, 6200400);
    window->resize(700, 600);
    map->ZoomToSceneExtent();
    QCoreApplication::processEvents();
    QAction *move = window->Action(QStringLiteral("aExtentMove"));
    ASSERT_TRUE(move->isEnabled()) << move->toolTip().toStdString();

    // A project never saved cannot move its scene extent.
    KalvoraFilerEditor()->SetFileName(QString());
    move->trigger();
    EXPECT_EQ(told, QStringList{QStringLiteral(
                        "Project must be saved before the scene extent can be moved for the first time!")});
    EXPECT_EQ(window->MapControlExtent(), nullptr);
    // Triggering a checkable action checks it, so the refused command has to uncheck it again.
    EXPECT_FALSE(move->isChecked());

    const QString project = dir.filePath(QStringLiteral("project.k3d"));
    {
        // An empty file is enough for the project to count as saved; the block closes it before
        // its name is used.
        QFile f(project);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    KalvoraFilerEditor()->SetFileName(project);
    move->trigger();
    TekKvMapExtent *frame = window->MapControlExtent();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(move->isChecked());
    EXPECT_TRUE(window->Action(QStringLiteral("aToolPan"))->isChecked()) << "the map can be dragged meanwhile";
    // Commands that are off as long as the frame is shown; the end of the test finds them enabled
    // again.
    for (const char *name : {"aAddLayer", "aPrint", "aMapProperties"})
        EXPECT_FALSE(window->Action(QString::fromLatin1(name))->isEnabled()) << name;
    // The frame covers the scene extent, which is the result so far.
    const QPointF tl = window->GIS()->MapToScreen({500000, 6200400});
    EXPECT_LE(std::abs(frame->x() - tl.x()), 1);
    EXPECT_LE(std::abs(frame->y() - tl.y()), 1);
    // Exact, not merely near: until a handle is moved the result is the extent itself, not one
    // read back from pixels.
    EXPECT_DOUBLE_EQ(frame->ResultExtent().XMin, 500000);
    EXPECT_DOUBLE_EQ(frame->ResultExtent().YMax, 6200400);
    EXPECT_TRUE(frame->InfoText().startsWith(QStringLiteral("Min X: ")));
    // Whole numbers without thousands separators, whatever the user's locale.
    {
        // A default-constructed QLocale is a copy of the current default. US English would group
        // the digits as 500,000, which makes a separator visible if one is used.
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        const QStringList lines = frame->InfoText().split(u'\n');
        // Put back before the ASSERT below, which could leave the test with the changed locale.
        QLocale::setDefault(before);
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines[0], QStringLiteral("Min X: 500000"));
        EXPECT_EQ(lines.filter(QStringLiteral("Max Y: ")), QStringList{QStringLiteral("Max Y: 6200400")});
    }

    // The south-east handle widens and lowers the frame; the other sides keep their exact values.
    const double pixel = window->GIS()->ScreenToMap({1, 0}).X - window->GIS()->ScreenToMap({0, 0}).X;
    QWidget *se = frame->Handle(TekKvMapExtent::hSE);
    QTest::mousePress(se, Qt::LeftButton, {}, QPoint(6, 6));
    // From (6, 6) to (36, 26) is 30 pixels right and 20 down, so max X grows and min Y falls by
    // that many pixels in map units.
    QTest::mouseMove(se, QPoint(36, 26));
    QTest::mouseRelease(se, Qt::LeftButton, {}, QPoint(36, 26));
    const TkvGisExtent r = frame->ResultExtent();
    EXPECT_DOUBLE_EQ(r.XMin, 500000);
    EXPECT_DOUBLE_EQ(r.YMax, 6200400);
    // A tolerance of one and a half pixels covers the rounding of the frame to whole pixels.
    EXPECT_NEAR(r.XMax, 500400 + 30 * pixel, 1.5 * pixel);
    EXPECT_NEAR(r.YMin, 6200000 - 20 * pixel, 1.5 * pixel);
    // Shrinking with the east handle stops at 40 pixels.
    frame->HandleDrag(TekKvMapExtent::hE, -5000, 0);
    EXPECT_GE(frame->width(), 40);
    // Asks for exactly the distance left to the limit, for instance -12 at a width of 52 pixels,
    // so that 40 itself is shown to be reachable.
    frame->HandleDrag(TekKvMapExtent::hE, 40 - frame->width(), 0);
    EXPECT_EQ(frame->width(), 40);

    // "OK..." refuses an extent without width and keeps the frame.
    told.clear();
    // The arguments read min X, max X, min Y, max Y: a height of 400 but no width.
    frame->FitToExtent(500000, 500000, 6200000, 6200400);
    frame->OKClick();
    QCoreApplication::processEvents();
    EXPECT_TRUE(told.contains(QStringLiteral("Both width and height of scene extent must be above zero!")))
        << told.join(u'\n').toStdString();
    EXPECT_EQ(window->MapControlExtent(), frame);

    // "Cancel" leaves the mode and removes the frame.
    QTest::mouseClick(frame->ButtonCancel(), Qt::LeftButton);
    // Several passes, because handling one event can queue another.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(window->MapControlExtent(), nullptr);
    EXPECT_FALSE(move->isChecked());
    for (const char *name : {"aAddLayer", "aPrint", "aMapProperties"})
        EXPECT_TRUE(window->Action(QString::fromLatin1(name))->isEnabled()) << name;
}

TEST_F(MapWindow, CircleSelectDynamicZoomAndDrawnExtentOutline)
{
    window->resize(700, 600);
    QCoreApplication::processEvents();
    // A view of 500 x 500 map units with a margin around all squares, so every press below lands
    // on the canvas.
    window->GIS()->SetVisibleExtent({499950, 6199950, 500450, 6200450});
    QCoreApplication::processEvents();
    TkvGisViewerWnd *canvas = window->Canvas();
    auto *squares = dynamic_cast<TkvGisLayerVector *>(window->GIS()->Item(0));
    ASSERT_NE(squares, nullptr);
    // The squares are chosen in the feature editor's layer combo: selection works in that layer.
    auto *combo = window->findChild<QComboBox *>(QStringLiteral("cboLayerSelected"));
    ASSERT_NE(combo, nullptr);
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    ASSERT_EQ(window->FeatureEditing()->SelectedLayer(), squares);

    // Circle selection: the squares (80 wide on a 100 grid) reaching into the circle.
    QAction *circle = window->Action(QStringLiteral("aToolSelectCircle"));
    ASSERT_TRUE(circle->isEnabled()) << circle->toolTip().toStdString();
    circle->trigger();
    EXPECT_TRUE(circle->isChecked());
    struct Case
    {
        // The first circle lies inside one square. The second is centred in a gap: the nearest
        // corners of four squares are sqrt(10 * 10 + 10 * 10) = 14.1 away, within 25. The other
        // two reach across several rows and columns.
        double X, Y, R;
    } cases[] = {{500040, 6200040, 30}, {500090, 6200090, 25}, {500190, 6200140, 70}, {500300, 6200300, 150}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.X);
        // Dragged to the south-east (a drag along one axis only counts as a click).
        const QPoint centre = window->GIS()->MapToScreen({c.X, c.Y}).toPoint();
        // R / sqrt(2) along both axes puts the rim point at distance R from the centre; the lower
        // Y is further down the screen.
        const QPoint rim =
            window->GIS()->MapToScreen({c.X + c.R / std::sqrt(2.0), c.Y - c.R / std::sqrt(2.0)}).toPoint();
        QTest::mousePress(canvas, Qt::LeftButton, {}, centre);
        QTest::mouseMove(canvas, rim);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, rim);
        const QPoint d = rim - centre;
        // Both points were rounded to pixels, so the radius is measured again from the points
        // really used and then turned back into map units.
        const int pixels = int(std::lround(std::sqrt(double(d.x()) * d.x() + double(d.y()) * d.y())));
        const double r =
            window->GIS()->ScreenToMap(centre + QPoint(pixels, 0)).X - window->GIS()->ScreenToMap(centre).X;
        const TkvGisPoint m = window->GIS()->ScreenToMap(centre);
        std::set<int> expected, selected;
        for (int k = 0; k < squares->ShapeCount(); ++k) {
            const TkvGisExtent e = squares->Shape(k)->Extent;
            // The distance from the centre to the square along X, zero when the centre lies within
            // its sides. For centre 500090 and a square over 500100..500180 it is 10.
            const double dx = std::max({e.XMin - m.X, 0.0, m.X - e.XMax});
            const double dy = std::max({e.YMin - m.Y, 0.0, m.Y - e.YMax});
            // Clear of the rim by half a pixel either way, so rounding cannot decide.
            const double dist = std::sqrt(dx * dx + dy * dy);
            // Squares this close to the rim enter neither set, so they cannot make the comparison
            // fail.
            if (std::fabs(dist - r) < 2)
                continue;
            if (dist < r)
                expected.insert(k);
            if (squares->Shape(k)->IsSelected)
                selected.insert(k);
        }
        EXPECT_EQ(selected, expected);
        // Two empty sets would also be equal; this makes sure that the circle had something to
        // select.
        EXPECT_FALSE(expected.empty());
    }
    // A drag along one axis is a click: the selection is emptied.
    const QPoint at = window->GIS()->MapToScreen({500300, 6200300}).toPoint();
    QTest::mousePress(canvas, Qt::LeftButton, {}, at);
    // One pixel of sideways movement still counts as a drag along one axis.
    QTest::mouseMove(canvas, at + QPoint(50, 1));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, at + QPoint(50, 1));
    EXPECT_EQ(Tatuk_SelectedShapeCount(window->GIS(), squares), 0);

    // The default tool's rectangle selects the squares reaching into it.
    window->Action(QStringLiteral("aToolDefault"))->trigger();
    QCoreApplication::processEvents();
    {
        // In X, 50..150 touches the columns over 0..80 and 100..180; in Y, 150..250 touches the
        // rows over 100..180 and 200..280. With column + 4 * row this gives the four numbers
        // expected below.
        const QPoint a = window->GIS()->MapToScreen({500050, 6200250}).toPoint();
        const QPoint b = window->GIS()->MapToScreen({500150, 6200150}).toPoint();
        QTest::mousePress(canvas, Qt::LeftButton, {}, a);
        QTest::mouseMove(canvas, b);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, b);
        std::set<int> selected;
        for (int k = 0; k < squares->ShapeCount(); ++k)
            if (squares->Shape(k)->IsSelected)
                selected.insert(k);
        // Squares (0..1, 1..2) of the 4 x 4 grid: 4, 5, 8, 9.
        EXPECT_EQ(selected, (std::set<int>{4, 5, 8, 9}));
    }

    // Dynamic zoom: dragging up zooms in around the press point.
    QAction *zoomEx = window->Action(QStringLiteral("aToolZoomEx"));
    ASSERT_TRUE(zoomEx->isEnabled()) << zoomEx->toolTip().toStdString();
    zoomEx->trigger();
    const double before = window->GIS()->Zoom();
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(300, 300));
    QTest::mouseMove(canvas, QPoint(300, 250));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(300, 250));
    // Each pixel upwards multiplies the zoom by 1.01, so 50 pixels make it about 1.64 times as
    // large.
    EXPECT_NEAR(window->GIS()->Zoom() / before, std::pow(1.01, 50), 1e-6);

    // A drawn outline becomes the frame of a new scene extent; Escape held makes none.
    const QString project = dir.filePath(QStringLiteral("project.k3d"));
    {
        QFile f(project);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    KalvoraFilerEditor()->SetFileName(project);
    // The dynamic zoom has changed the view; this brings the corners of the outline back onto the
    // canvas.
    window->GIS()->SetVisibleExtent({499950, 6199950, 500450, 6200450});
    QAction *draw = window->Action(QStringLiteral("aExtentDraw"));
    ASSERT_TRUE(draw->isEnabled()) << draw->toolTip().toStdString();
    // The round with Escape comes first because it leaves no frame behind, so the second round
    // starts from the same state.
    for (bool escape : {true, false}) {
        SCOPED_TRACE(escape);
        draw->trigger();
        EXPECT_TRUE(draw->isChecked());
        const QPoint a = window->GIS()->MapToScreen({500100, 6200300}).toPoint();
        const QPoint b = window->GIS()->MapToScreen({500300, 6200100}).toPoint();
        QTest::mousePress(canvas, Qt::LeftButton, {}, a);
        QTest::mouseMove(canvas, b);
        // Pressed in mid-drag and held over the release, since the release is what completes the
        // outline.
        if (escape)
            QTest::keyPress(canvas, Qt::Key_Escape);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, b);
        if (escape)
            QTest::keyRelease(canvas, Qt::Key_Escape);
        // The command ends after one outline, whether a frame came of it or not.
        EXPECT_FALSE(draw->isChecked());
        if (escape) {
            EXPECT_EQ(window->MapControlExtent(), nullptr);
            continue;
        }
        ASSERT_NE(window->MapControlExtent(), nullptr);
        const TkvGisExtent r = window->MapControlExtent()->ResultExtent();
        // Compared with the map positions of the rounded pixels, not with 500100 and the like,
        // which is why exact equality can be asked for.
        const TkvGisPoint ma = window->GIS()->ScreenToMap(a), mb = window->GIS()->ScreenToMap(b);
        EXPECT_DOUBLE_EQ(r.XMin, ma.X);
        EXPECT_DOUBLE_EQ(r.YMax, ma.Y);
        EXPECT_DOUBLE_EQ(r.XMax, mb.X);
        EXPECT_DOUBLE_EQ(r.YMin, mb.Y);
        // The drawn outline goes straight on into the mode for moving the extent.
        EXPECT_TRUE(window->Action(QStringLiteral("aExtentMove"))->isChecked());
    }
    // The file name is program-wide; it is emptied so that it does not keep pointing into this
    // test's temporary folder.
    KalvoraFilerEditor()->SetFileName(QString());
}

TEST_F(MapWindow, OverlaysShowDigitizedPointsGridEditPolygonsAndOtherViewsPointer)
{
    window->resize(700, 600);
    QCoreApplication::processEvents();
    window->GIS()->SetVisibleExtent({499950, 6199950, 500450, 6200450});
    TkvGisViewerWnd *canvas = window->Canvas();
    const auto colourAt = [&](const QImage &AImage, const TkvGisPoint &AAt, int ADX = 0) {
        const QPoint p = window->GIS()->MapToScreen(AAt).toPoint() + QPoint(ADX, 0);
        return QColor(AImage.pixel(p));
    };
    // Six grid-edit applications keep five polygons, the newest drawn solid red.
    for (int k = 0; k < 6; ++k) {
        // Triangles shifted 10 to the right each round. Their lower sides share Y 6200010 and all
        // cover X 500150, so red at that place also shows that the newest is painted over the
        // older ones.
        TqmCoords c;
        c.AddNew(500010 + 10 * k, 6200010, 0);
        c.AddNew(500200 + 10 * k, 6200010, 0);
        c.AddNew(500200 + 10 * k, 6200200, 0);
        AddAppliedDigiCoords(&c);
    }
    // The sixth entry pushed one out.
    EXPECT_EQ(AppliedDigiCoordsList().Count(), 5);
    // A digitized point in the plan and one measured point.
    SharedDigiCoords().Clear();
    // The digitizer lists are shared by the whole program, so they are emptied before use and
    // again at the end.
    MeasureDigiCoords().Clear();
    SharedDigiCoords().AddNew(500100, 6200300, 0, TekKvDigiType::gdtHori);
    MeasureDigiCoords().AddNew(500350, 6200350, 0, TekKvDigiType::gdtHori);
    // The pointer of another view; the window's own pointer draws no cross.
    window->CursorMoved(nullptr, 500400, 6200100, 0, false);
    // The two lambdas below read this variable by reference, so they see the second picture once
    // it is assigned.
    QImage shot = canvas->grab().toImage();
    // The one-pixel line lies on the row above or below a fractional position.
    const auto redNear = [&](const TkvGisPoint &AAt) {
        const QPoint p = window->GIS()->MapToScreen(AAt).toPoint();
        for (int dy = -1; dy <= 1; ++dy)
            if (QColor(shot.pixel(p + QPoint(0, dy))) == QColor(Qt::red))
                return true;
        return false;
    };
    EXPECT_TRUE(redNear({500150, 6200010}));
    EXPECT_EQ(colourAt(shot, {500100, 6200300}), QColor(0, 0, 255)) << "the digitizer's colour";
    EXPECT_EQ(colourAt(shot, {500350, 6200350}), QColor(0, 255, 0)) << "the measure tool's colour";
    // The cross's one-pixel line, like the polygon's, lies on the row of its
    // fractional position or the next.
    const auto grayNear = [&](const TkvGisPoint &AAt, int ADX) {
        const QPoint p = window->GIS()->MapToScreen(AAt).toPoint() + QPoint(ADX, 0);
        for (int dy = -1; dy <= 1; ++dy)
            if (QColor(shot.pixel(p + QPoint(0, dy))) == QColor(Qt::gray))
                return true;
        return false;
    };
    // Looks 20 pixels to the right of the pointer position, on the arm of the cross and not at its
    // centre.
    EXPECT_TRUE(grayNear({500400, 6200100}, 20));
    // The same call with the window itself as sender, at a place where no cross has been.
    window->CursorMoved(window, 500200, 6200400, 0, false);
    shot = canvas->grab().toImage();
    EXPECT_FALSE(grayNear({500200, 6200400}, 20));
    AppliedDigiCoordsList().Clear();
    SharedDigiCoords().Clear();
    MeasureDigiCoords().Clear();
}

// "Map Coordinate System..." lists the EPSG codes with their names as
// projinfo gives them; the filter finds a system by words of its name and the
// chosen code becomes the map's.
TEST_F(MapWindow, CoordinateSystemDialogListsCodesWithTheirNames)
{
    QAction *command = window->Action(QStringLiteral("aCoordinateSystem"));
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->text(), QStringLiteral("Map Coordinate System..."));
    struct Seen
    {
        // Filled while the modal dialog is open and checked after it has closed. Filtered starts
        // at -1, so a callback that never got that far fails the check for at least one row.
        int Rows = 0, Filtered = -1, Shown = 0;
        QStringList Names;
        QString Label;
    } seen;
    const int codes[] = {25832, 4326, 3857, 2193};
    // Capturing by reference works because trigger() returns only after the dialog has closed,
    // with these locals still alive.
    QTimer::singleShot(50, [&] {
        auto *d = qobject_cast<TfEpsgSelectDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        seen.Rows = d->lvCodes->topLevelItemCount();
        seen.Shown = d->Code();
        for (int code : codes) {
            const QList<QTreeWidgetItem *> f = d->lvCodes->findItems(QString::number(code), Qt::MatchExactly, 0);
            // A code that is not listed leaves an empty name, which cannot equal the non-empty one
            // from projinfo.
            seen.Names << (f.isEmpty() ? QString() : f.first()->text(1));
        }
        // The slash and the word zone are left out and the case differs, so the words have to be
        // matched one by one.
        QTest::keyClicks(d->eFilter, QStringLiteral("etrs89 utm 33n"));
        seen.Filtered = d->VisibleCount();
        // The filter hides rows instead of removing them, so the loop passes over hidden ones
        // before it chooses 25833.
        for (int i = 0; i < d->lvCodes->topLevelItemCount(); ++i)
            if (!d->lvCodes->topLevelItem(i)->isHidden() && d->lvCodes->topLevelItem(i)->text(0) == "25833")
                d->lvCodes->setCurrentItem(d->lvCodes->topLevelItem(i));
        seen.Label = d->lName->text();
        d->accept();
    });
    command->trigger();
    EXPECT_EQ(seen.Shown, 25832) << "the dialog opens on the map's own system";
    EXPECT_GT(seen.Rows, 5000);
    for (size_t i = 0; i < std::size(codes); ++i) {
        QString out;
        ASSERT_EQ(kvtest::runProgram(QStringLiteral("projinfo"),
                                     {QStringLiteral("EPSG:%1").arg(codes[i]), "-o", "WKT2:2019", "-q"}, &out),
                  0);
        // The name is the first quoted text of the WKT: section 1 between quotation marks, as in
        // PROJCRS["ETRS89 / UTM zone 32N", ...
        const QString name = out.section(u'"', 1, 1);
        EXPECT_FALSE(name.isEmpty());
        EXPECT_EQ(seen.Names.value(int(i)), name) << codes[i];
    }
    // Some rows must remain, but few enough to show that the filter really narrowed the list.
    EXPECT_GE(seen.Filtered, 1);
    EXPECT_LT(seen.Filtered, 10);
    EXPECT_EQ(seen.Label, QStringLiteral("ETRS89 / UTM zone 33N"));
    EXPECT_EQ(map->GIS()->Epsg(), 25833);
}
