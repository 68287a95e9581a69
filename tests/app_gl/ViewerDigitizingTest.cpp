// Digitizing and measuring with the mouse in a viewer window.
#include "kvAppDialogs.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraTools.h"
#include "kvKalvoraViewer.h"
#include "kvMainForm.h"
#include "kvObjectUtils.h"
#include "kvProgramClasses.h"
#include "kvViewerForm.h"
#include "qmTypes.h"
#include "qmUtils.h"
#include "scene/kvGLPrimitives.h"

#include "TestUtils.h"

#include <QDialog>
#include <QMdiArea>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Fixture with a whole main form, a new project, one viewer window and a slab that clicks can land
// on. The tests press real pixels of the viewer's widget through Click() and then read the points
// from SharedDigiCoords() or MeasureDigiCoords(). Both lists are reached through global functions,
// so they outlive a single test.
class ViewerDigitizing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterProgramClasses();
        // Every dialog is cancelled; the create dialogs of the digitizers are counted.
        oldModal = SetModalHandler([this](QDialog &d) {
            // The name in the meta-object identifies the dialog, so its class need not be included
            // here. Other dialogs are cancelled too, but leave the counter alone.
            if (QByteArray(d.metaObject()->className()) == "TfKalvoraToolsDigitizerCreate")
                ++dialogs;
            return int(QDialog::Rejected);
        });
        old = SetMessageDlgHandler([](const QString &, TMsgDlgType, TMsgDlgButtons) { return TModalResult::mrNo; });
        // Points left by an earlier test in the same process would break the exact counts below,
        // so both lists start empty.
        SharedDigiCoords().Clear();
        MeasureDigiCoords().Clear();
        main = std::make_unique<TfMain>();
        main->LoadTimerTimer(); // its start, at once: not at a random moment of a slow run
        main->resize(1000, 760);
        main->show();
        main->NewProject(false);
        pump();
        // Ground to click on: a slab whose top lies at elevation 0 under the whole scene.
        ground = new TGLCube(nullptr);
        ground->SetCubeWidth(40000);
        ground->SetCubeHeight(10);
        ground->SetCubeDepth(40000);
        // The position is the middle of the cube: with a height of 10, a centre 5 below elevation
        // 0 puts the top face at 0, the value the export test expects for Z.
        ground->SetPosition(EastingToSceneX(572000), ElevationToSceneY(0) - 5, NorthingToSceneZ(6215000));
        main->Kalvora()->RootTemp()->AddChild(ground);
        // value(0) gives a null pointer for an empty list, so a missing viewer ends in the
        // assertion below and not in an index out of range.
        viewer = ViewerWindows(main->MdiArea()).value(0);
        ASSERT_NE(viewer, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer->KalvoraViewer()));
        pump();
    }
    void TearDown() override
    {
        // Order matters: the tool goes back to the default while the form still exists, the form
        // closes while the handlers can still answer its questions, and the handlers go last. The
        // modal handler captures this fixture, so it must not stay installed after it.
        SetActiveTool(TekKvToolType::ttDefault);
        main.reset();
        SetMessageDlgHandler(old);
        SetModalHandler(oldModal);
    }
    // Handling one event can post further ones, such as a repaint after a click, so the queue is
    // run several times.
    static void pump()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    // One clean click: press and release at the same pixel.
    void Click(const QPoint &APoint)
    {
        QWidget *w = viewer->KalvoraViewer();
        QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, APoint);
        QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, APoint);
        pump();
    }

    QTemporaryDir tempRoot;
    // Built from the path of tempRoot, so it must stay declared after it. The form is declared
    // later still and is therefore destroyed before this object.
    TekKalvoraGlobal global{QStringLiteral("Kalvora3DTest"), tempRoot.path()};
    QTemporaryDir tmp;
    std::unique_ptr<TfMain> main;
    TfViewer *viewer = nullptr;
    TGLCube *ground = nullptr;
    int dialogs = 0;
    TMessageDlgHandler old;
    TModalHandler oldModal;
};

} // namespace

TEST_F(ViewerDigitizing, ThreeClicksGiveThreeWorldPointsInTheExport)
{
    viewer->Action(QStringLiteral("aToolDigitizer"))->trigger();
    pump();
    const QSize size = viewer->KalvoraViewer()->size();
    // Pixels in the lower part of the view, where the ground lies. In a widget of 900 x 600 they
    // are (450, 450), (300, 480) and (600, 500); the different columns make the eastings differ.
    const QPoint clicks[] = {{size.width() / 2, size.height() * 3 / 4},
                             {size.width() / 3, size.height() * 4 / 5},
                             {size.width() * 2 / 3, size.height() * 5 / 6}};
    for (const QPoint &p : clicks)
        Click(p);
    // A reference to the shared list itself, so the last check of this test sees what the dragged
    // press leaves in it.
    TekKvDigiCoords &coords = SharedDigiCoords();
    ASSERT_EQ(coords.Count(), 3);
    // The shared digitizer draws a sphere per point.
    ASSERT_NE(SharedDigitizerTool(TekKvToolType::ttDigitizer), nullptr);
    EXPECT_EQ(SharedDigitizerTool(TekKvToolType::ttDigitizer)->SphereCount(), 3);
    const QString file = tmp.filePath(QStringLiteral("digitized.csv"));
    coords.SaveToFile(file);
    const QStringList lines =
        QString::fromUtf8(kvtest::readFile(file)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // The header and one line per point. The split is on CR LF, so a file with bare line feeds
    // would come back as a single line.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("X;Y;Z"));
    double previousEasting = 0;
    for (int i = 1; i < 4; ++i) {
        const QStringList v = lines[i].split(QLatin1Char(';'));
        ASSERT_EQ(v.size(), 3) << lines[i].toStdString();
        // The columns are easting, northing and elevation. Text that is no number converts to 0
        // and fails the range checks on easting and northing.
        const double e = v[0].toDouble(), n = v[1].toDouble(), z = v[2].toDouble();
        // World coordinates on the ground in front of the camera (Camera 2 looks north).
        EXPECT_GT(e, 567000);
        EXPECT_LT(e, 577000);
        EXPECT_GT(n, 6212000);
        EXPECT_LT(n, 6220000);
        EXPECT_NEAR(z, 0, 1e-3);
        EXPECT_NE(e, previousEasting);
        previousEasting = e;
    }
    // A press dragged before the release adds nothing.
    QWidget *w = viewer->KalvoraViewer();
    // Five pixels between press and release are enough not to count as a click. The list is
    // expected to be empty afterwards, not still at three.
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, clicks[0]);
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, clicks[0] + QPoint(5, 0));
    pump();
    EXPECT_TRUE(coords.IsEmpty());
}

// The viewer's digitizer commands wait for points and say so; the first
// click enables them, and "Clear Digitized Points..." empties the list.
TEST_F(ViewerDigitizing, DigitizerCommandsWaitForPointsAndSaySo)
{
    // These four commands share one condition, at least one digitized point, and are checked
    // together before and after the clicks.
    const char *const commands[] = {"aDigiCreate", "aDigiSave", "aDigiDeleteLast", "aDigiClear"};
    viewer->UpdateActions();
    for (const char *name : commands) {
        QAction *a = viewer->Action(QString::fromLatin1(name));
        EXPECT_FALSE(a->isEnabled()) << name;
        EXPECT_EQ(a->toolTip(), QStringLiteral("There are no digitized points")) << name;
    }
    viewer->Action(QStringLiteral("aToolDigitizer"))->trigger();
    pump();
    const QSize size = viewer->KalvoraViewer()->size();
    Click(QPoint(size.width() / 2, size.height() * 3 / 4));
    Click(QPoint(size.width() / 3, size.height() * 4 / 5));
    ASSERT_EQ(SharedDigiCoords().Count(), 2);
    viewer->UpdateActions();
    for (const char *name : commands) {
        QAction *a = viewer->Action(QString::fromLatin1(name));
        EXPECT_TRUE(a->isEnabled()) << name;
        // An enabled command shows its own text as the hint, without the mnemonic sign and the
        // dots: "Clear Digitized Points..." gives "Clear Digitized Points". text() returns a copy,
        // so the removals leave the action as it is.
        EXPECT_EQ(a->toolTip(), a->text().remove(QLatin1Char('&')).remove(QStringLiteral("..."))) << name;
    }
    viewer->Action(QStringLiteral("aDigiDeleteLast"))->trigger();
    EXPECT_EQ(SharedDigiCoords().Count(), 1);
    // The message handler answers No, so an empty list after this shows that clearing does not
    // depend on a Yes.
    viewer->Action(QStringLiteral("aDigiClear"))->trigger();
    pump();
    EXPECT_TRUE(SharedDigiCoords().IsEmpty());
    viewer->UpdateActions();
    EXPECT_FALSE(viewer->Action(QStringLiteral("aDigiClear"))->isEnabled());

    // The editors' polygon tool holds the digitized points: the digitizers wait for it to go.
    SetActiveTool(TekKvToolType::ttGridPolyHori);
    pump();
    viewer->UpdateActions();
    QAction *digitizer = viewer->Action(QStringLiteral("aToolDigitizer"));
    EXPECT_FALSE(digitizer->isEnabled());
    EXPECT_TRUE(digitizer->toolTip().contains(QStringLiteral("polygon tool"))) << digitizer->toolTip().toStdString();
    SetActiveTool(TekKvToolType::ttDefault);
    pump();
    viewer->UpdateActions();
    EXPECT_TRUE(digitizer->isEnabled());
}

// The measure tool is started from the main form and collects in a list of its own; the shared
// list must stay empty.
TEST_F(ViewerDigitizing, MeasureToolGivesTheDistanceBetweenItsPoints)
{
    main->Action(QStringLiteral("aToolMeasure"))->trigger();
    pump();
    const QSize size = viewer->KalvoraViewer()->size();
    Click({size.width() / 4, size.height() * 3 / 4});
    Click({size.width() * 3 / 4, size.height() * 3 / 4});
    TekKvDigiCoords &measured = MeasureDigiCoords();
    ASSERT_EQ(measured.Count(), 2);
    EXPECT_TRUE(SharedDigiCoords().IsEmpty());
    const TqmCoord *a = measured.Coords()[0];
    const TqmCoord *b = measured.Coords()[1];
    // A plan distance can be compared with the tool's XYZ length only because both clicks hit the
    // flat slab, where the difference in elevation is 0.
    const double distance = std::hypot(b->Easting() - a->Easting(), b->Northing() - a->Northing());
    EXPECT_GT(distance, 10);
    TekKvToolDigitizer *tool = SharedDigitizerTool(TekKvToolType::ttMeasure);
    EXPECT_NEAR(tool->GetLengthXYZ(), distance, 1e-6);
    // The position passed in is the second point itself, so it adds no length. Only the start of
    // the text is compared; a distance of 123.46 would read "  Length: 123.5".
    EXPECT_TRUE(tool->LengthText(b->Easting(), b->Northing(), b->Elevation())
                    .startsWith(QStringLiteral("  Length: ") + FloatToStrFixed(distance, 1)));
    EXPECT_EQ(tool->SphereCount(), 2);
}

TEST_F(ViewerDigitizing, CancelledProfileDigitizerKeepsItsPoints)
{
    viewer->Action(QStringLiteral("aToolDigitizerProfile"))->trigger();
    pump();
    const QSize size = viewer->KalvoraViewer()->size();
    Click({size.width() / 3, size.height() * 3 / 4});
    Click({size.width() / 2, size.height() * 4 / 5});
    Click({size.width() * 2 / 3, size.height() * 3 / 4});
    ASSERT_EQ(SharedDigiCoords().Count(), 3);
    // The double click opens the create dialog; it is cancelled.
    QTest::mouseDClick(viewer->KalvoraViewer(), Qt::LeftButton, Qt::NoModifier,
                       {size.width() * 2 / 3, size.height() * 3 / 4});
    pump();
    // One double click, one dialog. The unchanged count below shows that the double click added no
    // fourth point and that cancelling dropped none.
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(SharedDigiCoords().Count(), 3);
    // Escape returns to the default tool; the points stay.
    QTest::keyClick(viewer->KalvoraViewer(), Qt::Key_Escape);
    pump();
    EXPECT_EQ(global.ActiveToolType(), TekKvToolType::ttDefault);
    EXPECT_EQ(SharedDigiCoords().Count(), 3);
}
