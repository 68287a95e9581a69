// The map window with the program around it: a profile's window moves its
// orthogonal profile with the arrow keys and the map shows the orthogonal
// segment, the navigation keys move the profile itself, and "Create Objects
// From Selection..." makes one profile per selected line of a shape file;
// the grid editor's tool is outlined on the map and drawn again as it changes.
#include "XYZPointsEditFixture.h"
#include "kvAppDialogs.h"
#include "kvDatasetsInProgram.h"
#include "kvDigitizerForms.h"
#include "kvEditor.h"
#include "kvExtentMove.h"
#include "kvFenceProfile.h"
#include "kvFenceProfileWindow.h"
#include "kvGisViewerWnd.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraManagerTree.h"
#include "kvKalvoraViewer.h"
#include "kvCamera.h"
#include "kvMainForm.h"
#include "kvMap.h"
#include "kvMapFeatureEditing.h"
#include "kvMapWindow.h"
#include "kvProgramClasses.h"
#include "kvProgramManagers.h"
#include "kvSourcesInProgram.h"
#include "kvSurface.h"
#include "kvGrid3D.h"
#include "kvGridEditorForm.h"
#include "kvGridEditorSettings.h"
#include "kvXYZInsertPoint.h"
#include "kvXYZPoints.h"
#include "qmGrid.h"
#include "kvUserQuestion.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QDoubleSpinBox>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <QToolBar>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Makes five passes over the event queue, since an event handled in one pass can post another (a
// resize a paint, a queued signal a call) that only a later pass delivers. It doesn't wait: a
// timer not yet due stays pending.
void MapProgramPump()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// The program with a new project; dialogs are answered by the test.
class MapProgram : public ::testing::Test
{
protected:
    // The two dialog handlers go in before Global and Main are made, so a dialog raised while the
    // program starts up is answered rather than left waiting for a user. Modal is read at the
    // moment of each dialog, so a test can set and clear its answer at will; while it is empty,
    // dialogs are rejected.
    void SetUp() override
    {
        RegisterProgramClasses();
        OldModal =
            SetModalHandler([this](QDialog &ADialog) { return Modal ? Modal(ADialog) : int(QDialog::Rejected); });
        // Message boxes get No unless a test puts in a handler of its own.
        OldDlg = SetMessageDlgHandler([](const QString &, TMsgDlgType, TMsgDlgButtons) { return TModalResult::mrNo; });
        Global = std::make_unique<TekKalvoraGlobal>(QStringLiteral("Kalvora3DTest"), Root.path());
        Main = std::make_unique<TfMain>();
        Main->LoadTimerTimer(); // its start, at once: not at a random moment of a slow run
        Main->NewProject(false);
        MapProgramPump();
    }
    // Undoes SetUp in reverse order. A failed ASSERT leaves the test body at once, so the body's
    // own steps for ending a session may not have run.
    void TearDown() override
    {
        // A session a failed check left open ends without saving.
        if (TekKvObject *edited = KalvoraEditor()->EditedObject())
            KalvoraEditor()->StopSession(edited);
        // The handlers go back only after Main and Global are gone, so a question asked while they
        // close is still answered. They have to go back, as the modal handler holds a pointer to
        // this fixture.
        Main.reset();
        Global.reset();
        SetMessageDlgHandler(OldDlg);
        SetModalHandler(OldModal);
    }
    // A shown map window over the extent.
    TfKvMapWindow *ShowMap(TekKvObject *AProfile, const QString &AShapeFile = QString())
    {
        TekKvRootMap *maps = TekKalvoraManager::Scene()->KvRootMap();
        auto *map = new TekKvMap(maps);
        maps->AddChild(map);
        map->SetDisplayName(QStringLiteral("Overview"));
        // Both layers are optional. With neither, the map gets no layer here, and the test sees
        // just what the program itself draws over it.
        if (AProfile)
            map->CreateLayerObject(AProfile);
        if (!AShapeFile.isEmpty())
            map->CreateLayerExternal(AShapeFile);
        map->SetVisible(true);
        auto *window = dynamic_cast<TfKvMapWindow *>(map->MapWindow());
        // Callers must check for null before they use the window.
        if (!window)
            return nullptr;
        window->resize(800, 600);
        window->show();
        MapProgramPump();
        // Set after the window has its size and is on screen, since the relation of map units to
        // pixels depends on the canvas. The extent leaves 200 units on either side of lines from
        // 500000 to 501000, and a northing of 6200500 lies at mid height.
        window->GIS()->SetVisibleExtent({499800, 6200000, 501200, 6201000});
        MapProgramPump();
        return window;
    }
    // Builds coordinates at height zero from pairs of easting and northing. The caller owns the
    // result; the tests dereference it straight in the call to CreateProfile, where the temporary
    // lives until that whole statement ends.
    static std::unique_ptr<TqmCoords> Line(std::initializer_list<std::pair<double, double>> APoints)
    {
        auto c = std::make_unique<TqmCoords>();
        for (const auto &[x, y] : APoints)
            c->AddNew(x, y, 0);
        return c;
    }
    // Returns the nodes as plain values, so a list taken before a key press can be compared with
    // one taken after it, even where the profile changes its nodes in place.
    static std::vector<std::pair<double, double>> Nodes(const TekKvFenceProfile *AProfile)
    {
        std::vector<std::pair<double, double>> r;
        const TqmCoords &c = *AProfile->FenceNodes();
        for (int i = 0; i < c.Count(); ++i)
            r.emplace_back(c[i]->Easting(), c[i]->Northing());
        return r;
    }

    // Declared first and so destroyed last: the directory outlives Global, which is given its
    // path.
    QTemporaryDir Root;
    std::unique_ptr<TekKalvoraGlobal> Global;
    std::unique_ptr<TfMain> Main;
    // The running test's answer to modal dialogs, returned as the dialog's result code.
    std::function<int(QDialog &)> Modal;
    // The handlers found in place by SetUp, put back by TearDown.
    TModalHandler OldModal;
    TMessageDlgHandler OldDlg;
};

} // namespace

// Follows one key press through each stage: the window's slider, the profile's orthogonal position
// and segment, the map's copy of that segment, and finally the pixels on the canvas. The profile
// is one straight line due east, which makes the expected coordinates easy to work out.
TEST_F(MapProgram, TheProfileWindowsKeysMoveTheOrthogonalSegmentOnTheMapAndTheProfile)
{
    TekKvFenceProfile *profile = CreateProfile(QStringLiteral("Section"), *Line({{500000, 6200500}, {501000, 6200500}}),
                                               true, 100, -100, 100, -100, 100, -100);
    ASSERT_NE(profile, nullptr);
    TfKvMapWindow *map = ShowMap(profile);
    ASSERT_NE(map, nullptr);
    // The starting state: without a profile window the map holds no segment, so the one found
    // later must come from the key press.
    EXPECT_FALSE(map->ProfileOrtho().has_value());

    profile->SetProfileWindowVisible(true);
    auto *w = dynamic_cast<TfKvFenceProfileWindow *>(profile->ProfileWindow());
    ASSERT_NE(w, nullptr);
    w->show();
    w->activateWindow();
    // Qt matches a shortcut only in the active window, so the keys sent below would not reach
    // their actions before this wait is over.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    MapProgramPump();
    QSlider *slider = w->findChild<QSlider *>();
    ASSERT_NE(slider, nullptr);

    // Right: the orthogonal profile one fiftieth of the slider's range on,
    // and the map draws its segment across the profile's line.
    for (const char *name : {"aNaviOrthoLeft", "aNaviOrthoRight"})
        ASSERT_TRUE(w->Action(QString::fromLatin1(name))->isEnabled()) << name;
    // The slider's starting value isn't assumed; the expected position is worked out from it.
    const int start = slider->value();
    // The orthogonal profile reaches 150 to either side (the scene holds
    // nothing that gives the profile a buffer of its own).
    profile->Settings().MaxBuffer = 150;
    QTest::keyClick(w, Qt::Key_Right);
    MapProgramPump();
    // A slider range of 0 to 1000, for instance, gives a step of 20. The expected value is capped
    // at the maximum for a start less than one step from the end.
    const int step = int(std::lround((slider->maximum() - slider->minimum()) / 50.0));
    EXPECT_EQ(slider->value(), std::min(slider->maximum(), start + step));
    ASSERT_TRUE(map->ProfileOrtho().has_value());
    const TekKvFenceSegmentOrtho *ortho = profile->OrthoSegment();
    EXPECT_DOUBLE_EQ(map->ProfileOrtho()->X1, ortho->BeginX());
    EXPECT_DOUBLE_EQ(map->ProfileOrtho()->Y2, ortho->EndY());
    // Centred on the profile at the slider's position.
    EXPECT_NEAR((ortho->BeginX() + ortho->EndX()) / 2, 500000 + profile->OrthoPos(), 1e-6);
    // The profile runs along northing 6200500, so a move along it changes only the easting: the
    // start at 500000 plus OrthoPos.
    EXPECT_NEAR((ortho->BeginY() + ortho->EndY()) / 2, 6200500, 1e-6);
    // On the canvas: grey at a quarter of the segment (off the profile's line).
    const QImage canvas = map->Canvas()->grab().toImage();
    const QPointF a = map->GIS()->MapToScreen({ortho->BeginX(), ortho->BeginY()});
    const QPointF b = map->GIS()->MapToScreen({ortho->EndX(), ortho->EndY()});
    // The pixel test needs a segment long enough to tell apart from the profile's line, which
    // crosses it in the middle. Above 20 pixels, the quarter point is more than 5 pixels from that
    // crossing.
    ASSERT_GT(std::hypot(b.x() - a.x(), b.y() - a.y()), 20) << "buffer " << profile->MaxBuffer();
    const QPoint quarter = (a + (b - a) / 4).toPoint();
    // A grabbed picture is in device pixels, while MapToScreen gives widget positions. A canvas
    // 800 wide with a picture 1600 wide gives a ratio of 2, so x 100 is looked up at 200.
    const double ratio = canvas.width() / double(map->Canvas()->width());
    bool grey = false;
    // Rounding can put a thin upright line one column to either side, so three neighbouring
    // columns are tried. A pixel counts with equal red and green from 121 to 199.
    for (int dx = -1; dx <= 1 && !grey; ++dx) {
        const QColor c = canvas.pixelColor(int((quarter.x() + dx) * ratio), int(quarter.y() * ratio));
        grey = c.red() == c.green() && std::abs(c.red() - 160) < 40;
    }
    EXPECT_TRUE(grey) << "no orthogonal segment drawn at " << quarter.x() << "," << quarter.y();

    // The navigation keys move the straight profile itself.
    struct Case
    {
        const char *Action;
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
    } cases[] = {
        {"aNaviRotateRight", Qt::Key_Right, Qt::ControlModifier},
        {"aNaviForward", Qt::Key_Up, Qt::ShiftModifier},
        {"aNaviExpandHorizPos", Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier},
    };
    // Each case starts from where the one before left the profile, so the nodes are read afresh
    // before every key. The check is that they change, not by how much.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Action);
        QAction *action = w->Action(QString::fromLatin1(c.Action));
        ASSERT_NE(action, nullptr);
        // The expected shortcut is put together from the same key and modifiers that are then
        // typed, so the declared shortcut and the one that works are held to be the same.
        EXPECT_EQ(action->shortcut(), QKeySequence(int(c.Modifiers) | int(c.Key)));
        const auto before = Nodes(profile);
        QTest::keyClick(w, c.Key, c.Modifiers);
        MapProgramPump();
        const auto after = Nodes(profile);
        // The profile must still be a straight line of two nodes after each move.
        ASSERT_EQ(after.size(), 2u);
        EXPECT_NE(after, before);
    }

    // With the window closed the map shows no segment any more.
    profile->SetProfileWindowVisible(false);
    MapProgramPump();
    const QImage closed = map->Canvas()->grab().toImage();
    const QColor c = closed.pixelColor(int(quarter.x() * ratio), int(quarter.y() * ratio));
    EXPECT_FALSE(c.red() == c.green() && std::abs(c.red() - 160) < 40 && c.blue() > 150);
}

// Takes two lines all the way from a file to profile objects: the layer, the choice of that layer
// in the combo box, a box selection, the action it enables, and the dialog the action opens. Each
// stage is asserted, as the next has no meaning without it.
TEST_F(MapProgram, TwoSelectedLinesBecomeTwoProfilesInTheObjectManager)
{
    // Two lines in a shape file of our own.
    const QString shp = QDir(Root.path()).filePath(QStringLiteral("lines.shp"));
    {
        // The layer lives in a block of its own, so it is gone before the map opens the file it
        // wrote.
        TkvGisLayerVector lines;
        lines.AddField(QStringLiteral("NAME"), TkvGisFieldType::ftString, 20);
        // Each line has a bend: its middle vertex lies at easting 500500, 50 north of its ends.
        // The last check recognises the new profiles by that vertex.
        for (const auto &[y, name] : {std::pair{6200300.0, "south"}, std::pair{6200700.0, "north"}}) {
            TkvGisShape *s = lines.CreateShape(TkvGisShapeType::stArc);
            s->AddPart();
            s->AddPoint(500100, y);
            s->AddPoint(500500, y + 50);
            s->AddPoint(500900, y);
            lines.SetField(s, QStringLiteral("NAME"), QString::fromLatin1(name));
        }
        lines.SaveShapeFile(shp, nullptr, 25832);
    }
    TfKvMapWindow *map = ShowMap(nullptr, shp);
    ASSERT_NE(map, nullptr);
    // No profile was given to ShowMap, so the shape file's layer is the first item.
    auto *layer = dynamic_cast<TkvGisLayerVector *>(map->GIS()->Item(0));
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->ShapeCount(), 2);
    auto *combo = map->findChild<QComboBox *>(QStringLiteral("cboLayerSelected"));
    ASSERT_NE(combo, nullptr);
    const int item = combo->findText(layer->Caption);
    // findText returns -1 when nothing matches; the check rules out the first entry as well.
    ASSERT_GT(item, 0);
    combo->setCurrentIndex(item);
    // setCurrentIndex doesn't send activated, which Qt keeps for a choice made by the user, so the
    // test sends it itself.
    emit combo->activated(item);
    ASSERT_EQ(map->FeatureEditing()->SelectedLayer(), layer);

    QAction *create = nullptr;
    for (QAction *a : map->findChildren<QAction *>())
        if (a->text() == QStringLiteral("Create Objects From Selection..."))
            create = a;
    ASSERT_NE(create, nullptr);
    // Brings the enabled states up to date before they are read, here and again after the
    // selection.
    map->UpdateActionStates();
    EXPECT_FALSE(create->isEnabled()) << "nothing selected";

    // Both lines selected by a box dragged with the default pointer.
    map->Action(QStringLiteral("aToolDefault"))->trigger();
    // The box covers northings 6200200 to 6200900 and eastings 500000 to 501000, so both lines lie
    // wholly inside, bends included. Corners given in map units and then converted hold at any
    // scale.
    const QPoint from = map->GIS()->MapToScreen({500000, 6200900}).toPoint();
    const QPoint to = map->GIS()->MapToScreen({501000, 6200200}).toPoint();
    QTest::mousePress(map->Canvas(), Qt::LeftButton, {}, from);
    // A stop halfway gives the canvas a drag in progress before the pointer arrives at the far
    // corner.
    QTest::mouseMove(map->Canvas(), (from + to) / 2);
    QTest::mouseMove(map->Canvas(), to);
    QTest::mouseRelease(map->Canvas(), Qt::LeftButton, {}, to);
    MapProgramPump();
    ASSERT_TRUE(layer->Shape(0)->IsSelected && layer->Shape(1)->IsSelected);
    map->UpdateActionStates();
    ASSERT_TRUE(create->isEnabled()) << create->toolTip().toStdString();

    // The dialog of digitized objects opens on profiles and makes one per line.
    const std::size_t before = TekKalvoraManager::GetKvObjectsOf<TekKvFenceProfile>().size();
    bool presetProfile = false;
    // Called from within the trigger below, in place of a user at the dialog. It captures locals
    // of this test by reference, which is why Modal is cleared straight afterwards. A dialog of
    // another type is rejected.
    Modal = [&](QDialog &ADialog) {
        auto *form = dynamic_cast<TfKalvoraToolsDigitizerCreate *>(&ADialog);
        if (!form)
            return int(QDialog::Rejected);
        // Noted in a variable checked after the trigger: if the dialog never opens, the variable
        // stays false and the test fails instead of passing unnoticed.
        presetProfile = form->rbProfile->isChecked();
        EXPECT_EQ(form->CoordsList.size(), 2u);
        EXPECT_FALSE(form->HandlesVisible);
        // The form's own answer decides the result: a refused OK counts as a rejected dialog.
        return form->OKClick() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
    create->trigger();
    MapProgramPump();
    Modal = nullptr;
    EXPECT_TRUE(presetProfile);
    const auto profiles = TekKalvoraManager::GetKvObjectsOf<TekKvFenceProfile>();
    // Counted against the number before the dialog, so profiles already in the scene would not
    // matter.
    ASSERT_EQ(profiles.size(), before + 2);
    TekKalvoraManagerTree *tree = Main->KalvoraManager();
    tree->RefreshTree();
    int lines = 0;
    for (TekKvFenceProfile *p : profiles) {
        EXPECT_NE(tree->NodeOfObject(p), nullptr) << p->DisplayName().toStdString();
        // The count is tested first, so the middle node is read only where there are three. Both
        // lines share that easting, hence the two matches.
        if (p->FenceNodes()->Count() == 3 && std::fabs((*p->FenceNodes())[1]->Easting() - 500500) < 1e-6)
            ++lines;
    }
    EXPECT_EQ(lines, 2) << "each profile follows its line's three vertices";
}

// Runs the step that closes windows on its own, without moving the extent. One profile has its
// window open and the other never had one, so the step meets both kinds.
TEST_F(MapProgram, MovingTheSceneExtentClosesEveryShownProfileWindow)
{
    TekKvFenceProfile *shown = CreateProfile(QStringLiteral("Shown"), *Line({{500000, 6200500}, {501000, 6200500}}),
                                             false, 100, -100, 100, -100, 100, -100);
    TekKvFenceProfile *hidden = CreateProfile(QStringLiteral("Hidden"), *Line({{500000, 6200700}, {501000, 6200700}}),
                                              false, 100, -100, 100, -100, 100, -100);
    ASSERT_TRUE(shown && hidden);
    shown->SetProfileWindowVisible(true);
    MapProgramPump();
    ASSERT_TRUE(shown->GetProfileWindowVisible());
    // The move's step that closes windows, as the program installs it.
    TekExtentMoveServices services = SetExtentMoveServices({});
    // SetExtentMoveServices returns the services it replaces, so putting in an empty set is the
    // way to read the program's own. This call puts them back at once; without it the program
    // would go on with the empty set.
    SetExtentMoveServices(services);
    ASSERT_TRUE(bool(services.CloseWindows));
    QStringList status;
    // Kept and put back after the step, because the handler set below refers to a list local to
    // this test.
    const auto oldStatus = Global->OnShowStatusText;
    // Gathers every text shown, since a later one may replace the one looked for before the test
    // can read it.
    Global->OnShowStatusText = [&](TekKalvoraGlobal *AGlobal) { status << AGlobal->StatusText(); };
    services.CloseWindows();
    Global->OnShowStatusText = oldStatus;
    MapProgramPump();
    EXPECT_FALSE(shown->GetProfileWindowVisible());
    EXPECT_FALSE(hidden->GetProfileWindowVisible());
    EXPECT_TRUE(status.contains(QStringLiteral("Closing all profile windows"))) << status.join(u'|').toStdString();
}

// The program's own source and dataset managers for objects read from files.
using MapProgramManagers = kvtest::TProgramManagers;

// Whether a pixel within two pixels of APoint has the colour (a little
// tolerance for smoothing).
bool MapPixelNear(const QImage &AImage, QPointF APoint, QColor AColour)
{
    // Rounded to a whole pixel, then the block of 5 by 5 around it is searched, which allows for
    // rounding and for the width of a line.
    const QPoint c = APoint.toPoint();
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const QPoint p(c.x() + dx, c.y() + dy);
            // Positions outside the picture are skipped, so a point well off the canvas gives
            // false and not an invalid colour.
            if (!AImage.rect().contains(p))
                continue;
            const QColor got = AImage.pixelColor(p);
            // Each channel may differ by up to 12. Qt's gray is 160, 160, 164, so red and green
            // from 148 to 172 pass together with blue from 152 to 176.
            if (std::abs(got.red() - AColour.red()) <= 12 && std::abs(got.green() - AColour.green()) <= 12
                && std::abs(got.blue() - AColour.blue()) <= 12)
                return true;
        }
    return false;
}

// Lets pending events run first, so a change made just before the call is painted, and converts to
// one fixed pixel format without transparency.
QImage MapCanvasPicture(TfKvMapWindow *AMap)
{
    MapProgramPump();
    return AMap->Canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Sets the marker's lock and snap states through a running edit session and reads its colour from
// the map's pixels. The session is started and stopped with the object manager's actions, as a
// user would do it.
TEST_F(MapProgram, ThePointSetsInsertMarkerIsGreyRedWhenLockedAndBlueWhenSnapped)
{
    NEED_SQLITE();
    // Named, because an unnamed object would be destroyed at the end of this statement. As a local
    // it is gone before TearDown deletes the main window.
    const MapProgramManagers managers;
    const QString db = Root.filePath(QStringLiteral("picks.sqlite"));
    ASSERT_NE(xyzedittest::MakePicks(db, *KalvoraSourceManager(), *KalvoraDatasetManager()), nullptr);
    auto *set = new TekKvXYZPoints(TekKalvoraManager::Scene());
    TekKalvoraManager::Scene()->KvRootObject()->AddChild(set);
    set->SetDatasetName(QStringLiteral("Picks"));

    // "Start Edit Session" of the object manager on the selected point set.
    TekKalvoraManagerTree *tree = Main->KalvoraManager();
    tree->RefreshTree();
    // The order matters: the tree is refreshed so that it has a node for the new set, the node is
    // selected, and only then are the action states worked out from that selection.
    tree->SelectNode(tree->NodeOfObject(set));
    Main->EnableDisable(true);
    QAction *start = Main->Action(QStringLiteral("aManagerStartEditSession"));
    // Triggering a disabled action does nothing in Qt, so its state is asserted first; otherwise
    // the fault would show up only at a later check.
    ASSERT_TRUE(start && start->isEnabled());
    start->trigger();
    MapProgramPump();
    ASSERT_TRUE(set->Editing());
    TekXYZInsertPoint *marker = set->EditInsertPoint();
    ASSERT_NE(marker, nullptr);

    TfKvMapWindow *map = ShowMap(nullptr);
    ASSERT_NE(map, nullptr);
    // Replaces the extent from ShowMap, whose northings start at 6200000 and so leave out the
    // marker at 6100060.
    map->GIS()->SetVisibleExtent({499950, 6099950, 500100, 6100100});
    // The pointer moves over the 3D view: the marker follows it.
    set->EditSetMouseSnapPosition(nullptr, nullptr, 500030, 6100060, 0);
    // The pointer rests near the canvas corner, away from the sampled points; the marker's place
    // comes from the position given to the session above.
    QTest::mouseMove(map->Canvas(), QPoint(10, 10));
    const QPointF at = map->GIS()->MapToScreen({500030, 6100060});
    // Points 20 pixels right of the marker, below it (screen y grows downwards) and off on the
    // diagonal. A cross covers the first two and leaves the third free.
    const QPointF arm = at + QPointF(20, 0), below = at + QPointF(0, 20), off = at + QPointF(20, 20);
    const QColor grey(Qt::gray), red(Qt::red), blue(Qt::blue);
    struct Case
    {
        const char *What;
        bool Locked, Snapped;
        QColor Colour;
    };
    // The last case settles which state wins: a marker both locked and snapped is red.
    for (const Case &c : {Case{"free", false, false, grey}, Case{"locked", true, false, red},
                          Case{"snapped", false, true, blue}, Case{"locked over snapped", true, true, red}}) {
        // Both states are set in every round, so nothing carries over from the case before.
        set->EditUpdateInsertPointLock(nullptr, c.Locked);
        marker->SetSnapped(c.Snapped);
        const QImage picture = MapCanvasPicture(map);
        EXPECT_TRUE(MapPixelNear(picture, arm, c.Colour)) << c.What;
        EXPECT_TRUE(MapPixelNear(picture, below, c.Colour)) << c.What;
        EXPECT_FALSE(MapPixelNear(picture, off, c.Colour)) << c.What << ": a cross, not a square";
    }

    // Stopping the session takes the marker off the map.
    set->EditUpdateInsertPointLock(nullptr, true);
    Main->EnableDisable(true);
    QAction *stop = Main->Action(QStringLiteral("aManagerStopEditSession"));
    ASSERT_TRUE(stop && stop->isEnabled());
    stop->trigger();
    MapProgramPump();
    ASSERT_FALSE(set->Editing());
    // The marker was locked just before the stop, so one still drawn would show red at this point.
    EXPECT_FALSE(MapPixelNear(MapCanvasPicture(map), arm, red));
}

// Runs the same checks on a surface and on a 3D grid: start a session, set the tool's shape, size
// and centre in the editor window, and look for grey at chosen points of the map. The points are
// fixed in advance, and the tool is set to fit them.
TEST_F(MapProgram, TheGridToolOutlineOfAnEditedSurfaceOr3DGridFollowsTheToolOnTheMap)
{
    const MapProgramManagers managers;
    // A surface from a grid file and a 3D grid from a 3D grid file over the same ground.
    TGrid grid(TGridValueType::gvtDouble);
    // Eleven nodes each way over 100 units, so the nodes are 10 apart. The 3D grid below covers
    // the same ground, with six layers from -50 to 0.
    grid.InitGrid(1000, 2000, 1100, 2100, 11, 11);
    for (int j = 0; j < 11; ++j)
        for (int i = 0; i < 11; ++i)
            grid.SetValue(i, j, 10 + i);
    const QString file = Root.filePath(QStringLiteral("terrain.grd"));
    grid.SaveSurferBinary7(file);
    QString error;
    TekKvSurface *surface = CreateSurfaceFromGridFile(file, QStringLiteral("Terrain"), nullptr, &error);
    ASSERT_NE(surface, nullptr) << error.toStdString();
    TGrid block(TGridValueType::gvtSingle);
    block.InitGrid(1000, 2000, -50, 1100, 2100, 0, 11, 11, 6, TGridValueType::gvtSingle);
    for (int k = 0; k < 6; ++k)
        for (int j = 0; j < 11; ++j)
            for (int i = 0; i < 11; ++i)
                block.SetValue(i, j, k, i + j + k);
    const QString blockFile = Root.filePath(QStringLiteral("block.grd3"));
    ASSERT_TRUE(block.SaveGRD3Binary(blockFile, false));
    TekKvGrid3D *grid3D = CreateGrid3DFromGridFile(blockFile, QStringLiteral("Block"), nullptr, &error);
    ASSERT_NE(grid3D, nullptr) << error.toStdString();

    TfKvMapWindow *map = ShowMap(nullptr);
    ASSERT_NE(map, nullptr);
    map->GIS()->SetVisibleExtent({900, 1900, 1200, 2200});
    const QPointF centre = map->GIS()->MapToScreen({1040, 2060});
    // With a tool 40 wide and 20 high around 1040, 2060, east lies on the edge at half the width
    // and corner at half the width and half the height. A rectangle's outline passes through both,
    // an ellipse's only through east, so corner tells the shapes apart.
    const QPointF east = map->GIS()->MapToScreen({1060, 2060}), corner = map->GIS()->MapToScreen({1060, 2070});
    const QColor grey(Qt::gray);
    // No session, no outline.
    EXPECT_FALSE(MapPixelNear(MapCanvasPicture(map), east, grey));

    using G = TekGridEditGeometry;
    struct Shape
    {
        const char *Name;
        // Index into the form's arrays of size boxes, which differ by geometry; the index must
        // belong to the named shape.
        int Page;
        G Geometry;
        // Whether the outline is expected at the corner point.
        bool Corner;
    };
    struct Case
    {
        TekKvObject *Object;
        // A function and not a pointer, so the settings are asked for while the session is running
        // and not before it has begun.
        std::function<const TekGridEditorSettings *()> Settings;
        std::vector<Shape> Shapes;
    };
    const Case cases[] = {
        {surface,
         [surface] { return surface->EditSettings(); },
         {{"Rectangle", 1, G::gegRectangle, true}, {"Ellipsis", 0, G::gegEllipsis, false}}},
        {grid3D,
         [grid3D] { return grid3D->EditSettings(); },
         {{"Box", 4, G::gegBox, true}, {"Cylinder", 3, G::gegCylinder, false}}},
    };
    // The session on one object is stopped before the next round starts one on the other.
    for (const Case &c : cases) {
        const std::string what = c.Object->DisplayName().toStdString();
        TekKalvoraManagerTree *tree = Main->KalvoraManager();
        tree->RefreshTree();
        tree->SelectNode(tree->NodeOfObject(c.Object));
        Main->EnableDisable(true);
        QAction *start = Main->Action(QStringLiteral("aManagerStartEditSession"));
        ASSERT_TRUE(start && start->isEnabled()) << what << ": " << start->toolTip().toStdString();
        start->trigger();
        MapProgramPump();
        ASSERT_TRUE(c.Object->Editing()) << what;

        // The tool is set in the session's grid editor window.
        TfKvGridEditorForm *form = nullptr;
        // Only a visible form is taken, so one that is hidden but still exists, say from the round
        // before, is passed over.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<TfKvGridEditorForm *>(w); f && f->isVisible())
                form = f;
        ASSERT_NE(form, nullptr) << what;
        for (const Shape &s : c.Shapes) {
            // A text that the list doesn't hold would leave the choice as it was; the check of
            // Geometry below catches that.
            form->cbGeometry->setCurrentText(QString::fromLatin1(s.Name));
            // Sizes are the tool's whole width and height.
            form->seSizeX[s.Page]->setValue(40);
            form->seSizeY[s.Page]->setValue(20);
            form->seCenterX->setValue(1040);
            form->seCenterY->setValue(2060);
            MapProgramPump();
            ASSERT_EQ(c.Settings()->Geometry, s.Geometry) << what << " " << s.Name;
            QTest::mouseMove(map->Canvas(), centre.toPoint());
            const QImage picture = MapCanvasPicture(map);
            EXPECT_TRUE(MapPixelNear(picture, east, grey)) << what << " " << s.Name << ": the tool's x radius";
            EXPECT_TRUE(MapPixelNear(picture, centre + QPointF(4, 0), grey)) << what << " " << s.Name << ": centre";
            // Expected for the rectangle and the box, and expected to be absent for the ellipsis
            // and the cylinder.
            EXPECT_EQ(MapPixelNear(picture, corner, grey), s.Corner) << what << " " << s.Name;
        }

        Main->EnableDisable(true);
        QAction *stop = Main->Action(QStringLiteral("aManagerStopEditSession"));
        ASSERT_TRUE(stop && stop->isEnabled()) << what;
        stop->trigger();
        MapProgramPump();
        ASSERT_FALSE(c.Object->Editing()) << what;
        EXPECT_FALSE(MapPixelNear(MapCanvasPicture(map), east, grey)) << what << ": the outline goes with the session";
    }
}

namespace {

// Counts the paint events of a widget.
class MapPaintCounter : public QObject
{
public:
    // Set back to zero by the test before each change it measures.
    int Paints = 0;

protected:
    bool eventFilter(QObject *AObject, QEvent *AEvent) override
    {
        if (AEvent->type() == QEvent::Paint)
            ++Paints;
        // The base class lets the event through, so the watched widget still paints as usual.
        return QObject::eventFilter(AObject, AEvent);
    }
};

} // namespace

// A change of the tool in the grid editor window draws the map again at once
// (the outline where the tool now is), with the pointer resting elsewhere.
TEST_F(MapProgram, TheMapIsDrawnAgainWhenTheGridToolChangesInTheEditorWindow)
{
    const MapProgramManagers managers;
    TGrid grid(TGridValueType::gvtDouble);
    grid.InitGrid(1000, 2000, 1100, 2100, 11, 11);
    for (int j = 0; j < 11; ++j)
        for (int i = 0; i < 11; ++i)
            grid.SetValue(i, j, 10 + i);
    const QString file = Root.filePath(QStringLiteral("terrain.grd"));
    grid.SaveSurferBinary7(file);
    QString error;
    TekKvSurface *surface = CreateSurfaceFromGridFile(file, QStringLiteral("Terrain"), nullptr, &error);
    ASSERT_NE(surface, nullptr) << error.toStdString();
    TekKalvoraManagerTree *tree = Main->KalvoraManager();
    tree->RefreshTree();
    tree->SelectNode(tree->NodeOfObject(surface));
    Main->EnableDisable(true);
    QAction *start = Main->Action(QStringLiteral("aManagerStartEditSession"));
    ASSERT_TRUE(start && start->isEnabled()) << start->toolTip().toStdString();
    start->trigger();
    MapProgramPump();
    ASSERT_TRUE(surface->Editing());
    // A map opened during the session.
    TfKvMapWindow *map = ShowMap(nullptr);
    ASSERT_NE(map, nullptr);
    map->GIS()->SetVisibleExtent({900, 1900, 1200, 2200});
    TfKvGridEditorForm *form = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<TfKvGridEditorForm *>(w); f && f->isVisible())
            form = f;
    ASSERT_NE(form, nullptr);
    form->cbGeometry->setCurrentText(QStringLiteral("Rectangle"));
    // Index 1 is the rectangle's page of size boxes, as in the test before.
    form->seSizeX[1]->setValue(40);
    form->seSizeY[1]->setValue(20);
    form->seCenterY->setValue(2060);
    form->seCenterX->setValue(1040);
    // The tool's starting values are worked off before the counter is attached, so they add
    // nothing to its count.
    MapProgramPump();

    MapPaintCounter counter;
    map->Canvas()->installEventFilter(&counter);
    struct Case
    {
        const char *What;
        std::function<void()> Change;
    };
    // The changes add up: the centre moves to 1070, then the width becomes 60. The east edge ends
    // at 1070 + 30 = 1100, the point looked at after the loop.
    const Case cases[] = {
        {"centre", [form] { form->seCenterX->setValue(1070); }},
        {"size", [form] { form->seSizeX[1]->setValue(60); }},
    };
    for (const Case &c : cases) {
        // Clears paints still waiting from earlier steps; otherwise they could be counted as the
        // answer to this change.
        MapProgramPump();
        counter.Paints = 0;
        c.Change();
        MapProgramPump();
        // Any number above zero will do, since Qt may merge several update requests into one
        // paint.
        EXPECT_GT(counter.Paints, 0) << c.What;
    }
    map->Canvas()->removeEventFilter(&counter);
    // And it is drawn where the tool is now: 30 m east of the centre.
    const QImage picture = MapCanvasPicture(map);
    EXPECT_TRUE(MapPixelNear(picture, map->GIS()->MapToScreen({1100, 2060}), QColor(Qt::gray)));

    Main->EnableDisable(true);
    QAction *stop = Main->Action(QStringLiteral("aManagerStopEditSession"));
    ASSERT_TRUE(stop && stop->isEnabled());
    stop->trigger();
    MapProgramPump();
    ASSERT_FALSE(surface->Editing());
}

// Goes through the menu entry itself, with both questions answered, and checks the closing of the
// windows by the status text as well as by the window.
TEST_F(MapProgram, NewProjectFromTheFileMenuClosesTheProfileWindowsFirst)
{
    TekKvFenceProfile *profile = CreateProfile(QStringLiteral("Shown"), *Line({{500000, 6200500}, {501000, 6200500}}),
                                               false, 100, -100, 100, -100, 100, -100);
    ASSERT_NE(profile, nullptr);
    profile->SetProfileWindowVisible(true);
    MapProgramPump();
    // A QPointer turns null when its widget is deleted, so the check at the end can accept a
    // window that was destroyed as well as one that was only hidden.
    QPointer<QWidget> window = dynamic_cast<QWidget *>(profile->ProfileWindow());
    ASSERT_TRUE(window && window->isVisible());

    QAction *newProject = nullptr;
    // Looks one level deep in each menu of the menu bar and finds the entry by its visible text.
    for (QAction *menu : Main->menuBar()->actions())
        if (menu->menu())
            for (QAction *a : menu->menu()->actions())
                if (a->text() == QStringLiteral("New Project Wizard..."))
                    newProject = a;
    ASSERT_NE(newProject, nullptr);
    QStringList status;
    const auto oldStatus = Global->OnShowStatusText;
    Global->OnShowStatusText = [&](TekKalvoraGlobal *AGlobal) { status << AGlobal->StatusText(); };
    // "Save current project...?" No, "Unsaved data will be lost!" OK.
    const TMessageDlgHandler answers = SetMessageDlgHandler([](const QString &, TMsgDlgType, TMsgDlgButtons AButtons) {
        // A question that offers No gets No, any other gets OK. The fixture's own handler would
        // answer No to the warning too. Modal stays empty, so a dialog that goes through the modal
        // handler is rejected.
        return AButtons.contains(TMsgDlgBtn::mbNo) ? TModalResult::mrNo : TModalResult::mrOk;
    });
    newProject->trigger();
    SetMessageDlgHandler(answers);
    Global->OnShowStatusText = oldStatus;
    MapProgramPump();
    EXPECT_TRUE(TekKalvoraManager::GetKvObjectsOf<TekKvFenceProfile>().empty()) << "the project was cleared";
    EXPECT_TRUE(!window || !window->isVisible());
    EXPECT_TRUE(status.contains(QStringLiteral("Closing all profile windows"))) << status.join(u'|').toStdString();
}

TEST_F(MapProgram, ThePopupOffersTheFeatureEditorAndTheToolBarsTheCameraAndPseudoWellTools)
{
    TekKvFenceProfile *profile = CreateProfile(QStringLiteral("Section"), *Line({{500000, 6200500}, {501000, 6200500}}),
                                               false, 100, -100, 100, -100, 100, -100);
    TfKvMapWindow *map = ShowMap(profile);
    ASSERT_NE(map, nullptr);
    // The right-click menu: the feature editor's commands in their submenu,
    // the selection commands after it.
    QStringList items, editor;
    // Set up before the menu is asked for: a menu that runs its own event loop holds up the emit
    // below until it closes. The timer fires inside that loop, reads the entries and closes the
    // menu.
    QTimer::singleShot(50, qApp, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        // A failed ASSERT leaves only this lambda. The lists then stay empty, and the search for
        // the submenu below fails too.
        ASSERT_NE(menu, nullptr);
        for (QAction *a : menu->actions()) {
            if (a->isSeparator())
                continue;
            items << a->text();
            if (a->menu() && a->text() == QStringLiteral("Feature Editor"))
                for (QAction *e : a->menu()->actions())
                    if (!e->isSeparator())
                        editor << e->objectName();
        }
        menu->close();
    });
    // The canvas's signal is sent directly, in place of a simulated right click.
    emit map->Canvas()->customContextMenuRequested(QPoint(20, 20));
    MapProgramPump();
    const qsizetype at = items.indexOf(QStringLiteral("Feature Editor"));
    ASSERT_GE(at, 0) << items.join(u'|').toStdString();
    EXPECT_EQ(items.mid(at + 1, 3),
              QStringList({QStringLiteral("Layer Attributes..."), QStringLiteral("Selected Feature Attributes..."),
                           QStringLiteral("Create Objects From Selection...")}));
    // Compared by object name and as whole lists, so a missing, added or reordered command fails
    // the check.
    EXPECT_EQ(editor, QStringList({"aEditSelect", "aEditStop", "aEditAddFeature", "aEditAddFeatureEditor", "aEditUndo",
                                   "aEditRedo", "aEditRevert", "aEditDelete", "aEditWinding"}));

    // The pseudo-well and cylinder tools have tool bars of their own.
    for (const auto &[bar, action] :
         {std::pair{"tbPseudoWell", "aToolPseudoWell"}, std::pair{"tbCylinder", "aToolDigitizerCylinderZ"},
          std::pair{"tbZoom", "aToolZoomToCamera"}}) {
        auto *tb = map->findChild<QToolBar *>(QString::fromLatin1(bar));
        ASSERT_NE(tb, nullptr) << bar;
        // Compares action pointers: the tool bar must hold the map's own action, not merely one
        // with the same text.
        EXPECT_TRUE(tb->actions().contains(map->Action(QString::fromLatin1(action)))) << bar;
    }
    // The camera tool must come first. On an empty tool bar value(0) gives null instead of reading
    // past the end.
    EXPECT_EQ(map->findChild<QToolBar *>(QStringLiteral("tbZoom"))->actions().value(0),
              map->Action(QStringLiteral("aToolZoomToCamera")));

    // "Zoom to Camera Position": the map centres on the 3D view's camera and keeps its zoom.
    TekKalvoraViewer *viewer = Global->KalvoraViewer();
    TekKvCamera *camera = viewer ? viewer->KvCamera() : nullptr;
    // The checks above have already run by now; only the camera part is skipped when there is no
    // viewer or no camera.
    if (!camera)
        GTEST_SKIP() << "the program has no 3D view here";
    // Zoom and history count are noted before the trigger, as the command must leave both
    // unchanged.
    const double zoom = map->GIS()->Zoom();
    const int history = map->KvMap()->ExtentHistory()->Count();
    map->Action(QStringLiteral("aToolZoomToCamera"))->trigger();
    EXPECT_NEAR(map->GIS()->Center().X, camera->Easting(), 1e-6);
    EXPECT_NEAR(map->GIS()->Center().Y, camera->Northing(), 1e-6);
    EXPECT_DOUBLE_EQ(map->GIS()->Zoom(), zoom);
    EXPECT_EQ(map->KvMap()->ExtentHistory()->Count(), history) << "the history is not touched";
}
