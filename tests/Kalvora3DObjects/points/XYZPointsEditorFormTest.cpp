// The point editor window on a session started through the session manager
// (table made and read by sqlite3), and the import and property dialogs.
#include "XYZPointsProgramEditFixture.h"
#include "kvAttributesFieldsEditor.h"
#include "kvAnsweredRequest.h"
#include "kvEditor.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraSettings.h"
#include "kvKalvoraTools.h"
#include "kvSqlConnection.h"
#include "kvXYZPointsAttributesEditor.h"
#include "kvXYZPointsDialogs.h"
#include "kvXYZPointsEditorForm.h"
#include "kvXYZInsertPoint.h"
#include "kvWells.h"
#include "qmSymbolsEditor.h"
#include "qmActionShortcutsEditor.h"
#include "qmStringGrid.h"
#include "scene/kvGLLines.h"
#include "scene/kvGLPrimitives.h"
#include "kvRecordingSceneUi.h"

#include <QPointer>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTableView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <thread>

using namespace xyzedittest;

namespace {

// The form's handlers take the Ctrl state from their shift argument, not from the keyboard, so a
// test that plays a held Ctrl has to pass this to the mouse calls as well as to the key call.
TShiftState Ctrl()
{
    TShiftState s;
    s += TShiftStateItem::ssCtrl;
    return s;
}

// The viewer found this world position under the mouse.
void MoveMouse(TfKvYZPointsEditorForm *AForm, double AE, double AN, double AZ, TShiftState AShift = {})
{
    // AShift defaults to the empty state, which stands for a move without Ctrl. A test that checks
    // the locked marker passes Ctrl() with the move, as the viewer would while the key is down.
    AForm->MarkerFollowsMouse(AShift, nullptr, AE, AN, AZ);
}

// The marker moves and inserts only within the project's scene extent.
void SetSceneExtent()
{
    // The values are pairs of minimum and maximum for easting, northing and elevation. The tests
    // click near 500100, 6100100, 12, which lies well inside. The extent is assigned into the
    // project settings, so it stays there after the helper returns.
    ProjectSettings()->SceneExtent() = TqmExtent(499000, 501000, 6099000, 6101000, -100, 100);
}

} // namespace

TEST(XYZPointsEditorForm, SessionThroughTheEditorInsertsUndoesAndDropsEditsOnNo)
{
    NEED_SQLITE();
    TProgramEditFixture f;
    ASSERT_TRUE(f.Make());
    // The dump is taken before the session starts, so the comparison at the end covers whatever
    // the session may have written, the insert, undo and redo included.
    const QString before = Dump(f.Db);
    TekKalvoraEditor *editor = KalvoraEditor();
    TfKvYZPointsEditorForm *form = nullptr;
    // StartSession hands the form back through its argument and asserts inside. A fatal assertion
    // in a helper leaves just the helper, so the wrapper is needed to end the test here instead of
    // going on with a null form.
    ASSERT_NO_FATAL_FAILURE(f.StartSession(form));
    EXPECT_EQ(form->KvXYZPoints(), f.Set);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("XYZ Points Editor: ") + f.Set->DisplayName());
    form->Action("aToolXYZInsert")->trigger();
    ASSERT_EQ(KalvoraGlobal()->ActiveToolType(), TekKvToolType::ttXYZInsert);
    SetSceneExtent();
    // The marker follows the mouse; Ctrl locks it. A click without Ctrl
    // inserts nothing; with Ctrl it inserts; at once again it does not.
    MoveMouse(form, 500100, 6100100, 12);
    // The order matters: the move places the marker at 500100, 6100100, 12 and the key then locks
    // it there. Locked first, the marker would not take the new position.
    form->ViewerKeyDown(Qt::Key_Control, Ctrl());
    // The marker is already locked, but this click carries an empty shift state and the count
    // stays at 5. The lock alone does not insert; the click itself must carry Ctrl too.
    form->ViewerMouseUp(Qt::LeftButton, TShiftState(), 0, 0, 500100, 6100100, 12, nullptr);
    EXPECT_EQ(f.Set->PointCount(), 5);
    form->ViewerMouseUp(Qt::LeftButton, Ctrl(), 0, 0, 500100, 6100100, 12, nullptr);
    EXPECT_EQ(f.Set->PointCount(), 6);
    // This click follows the successful one without a pause, and the count stays at 6 although the
    // pointer has gone 100 further east. The marker test further down waits out this time guard
    // before it inserts.
    form->ViewerMouseUp(Qt::LeftButton, Ctrl(), 0, 0, 500200, 6100100, 12, nullptr);
    EXPECT_EQ(f.Set->PointCount(), 6);
    form->ViewerKeyUp(Qt::Key_Control, TShiftState());
    // Undo and redo through the window's commands and the session's log.
    ASSERT_TRUE(form->Action("aEditUndo")->isEnabled());
    form->Action("aEditUndo")->trigger();
    EXPECT_EQ(f.Set->PointCount(), 5);
    // The redo also leaves the inserted point in place, so the session ends with an edit that
    // answering No has to drop. Ending after the undo would make the comparison of the table below
    // prove much less.
    form->Action("aEditRedo")->trigger();
    EXPECT_EQ(f.Set->PointCount(), 6);
    // Commands of parts not built are disabled with their reason.
    for (const char *n : {"aThemeLocateLayer", "aGridAdjust"}) {
        EXPECT_FALSE(form->Action(n)->isEnabled()) << n;
        EXPECT_FALSE(form->Action(n)->toolTip().isEmpty()) << n;
    }
    // Stopping without saving drops the edits: the table is as it was, and
    // the form leaves the session and goes.
    const QPointer<TfKvYZPointsEditorForm> formGuard(form);
    ASSERT_NO_FATAL_FAILURE(f.StopSessionDroppingEdits());
    // An object passed to deleteLater dies when its DeferredDelete event is delivered. No event
    // loop runs in the test body, so these events are sent by hand before the guard is read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(formGuard.isNull());
    // By now the guard is null, and an entry still kept for the destroyed form would be null as
    // well. The loop therefore demands that the editor's list holds no null entry, which means the
    // form took itself out of it.
    for (const QPointer<QWidget> &w : editor->EditorInterfaces())
        EXPECT_NE(w.data(), static_cast<QWidget *>(formGuard.data()));
    EXPECT_EQ(Dump(f.Db), before);
    EXPECT_EQ(f.Set->PointCount(), 5);
    EXPECT_FALSE(f.Set->GetEditBackupOK());
}

// What the window enables and shows follows the selection and its snap: no
// selection, a point that moves, a point snapped to a well.
TEST(XYZPointsEditorForm, CommandsAndStateLabelFollowTheSelectionAndItsSnap)
{
    NEED_SQLITE();
    TProgramEditFixture f;
    ASSERT_TRUE(f.Make());
    TfKvYZPointsEditorForm *form = nullptr;
    ASSERT_NO_FATAL_FAILURE(f.StartSession(form));
    auto *label = form->findChild<QLabel *>("lbState");
    ASSERT_TRUE(label);
    int snapped = -1, free = -1;
    // The conditional expression yields the variable itself, so the index is written to either
    // snapped or free. The last point of each kind wins, and a value still at -1 means the fixture
    // has no such point, which the two assertions below catch.
    for (int i = 0; i < f.Set->PointCount(); ++i)
        (f.Set->Point(i).SnapType != 0 ? snapped : free) = i;
    ASSERT_GE(snapped, 0);
    ASSERT_GE(free, 0);
    struct TCase
    {
        int Point; // -1: none selected
        bool Delete, RemoveSnap, Inverse;
        QString Text, Colour;
    };
    // The snapped point comes last on purpose of the steps below: it is still selected after the
    // loop, and the blinking check needs its "Snapped" label.
    for (const TCase &c :
         {TCase{-1, false, false, true, QString(), QString()}, TCase{free, true, false, true, "Movable", "green"},
          TCase{snapped, true, true, true, "Snapped", "red"}}) {
        SCOPED_TRACE(c.Point);
        // Clearing first keeps the case before from adding to this one, so a case has either
        // exactly one selected point or none.
        f.Set->UnselectAll(false);
        if (c.Point >= 0)
            f.Set->SelectObject(c.Point, true);
        else
            f.Set->UnselectAll(true);
        EXPECT_EQ(form->Action("aSelectDelete")->isEnabled(), c.Delete);
        EXPECT_EQ(form->Action("aSelectRemoveSnap")->isEnabled(), c.RemoveSnap);
        EXPECT_EQ(form->Action("aSelectInverse")->isEnabled(), c.Inverse);
        // isVisibleTo asks whether the label would be seen if the form were shown, so the result
        // does not depend on whether the window itself is on screen.
        EXPECT_EQ(label->isVisibleTo(form), !c.Text.isEmpty());
        EXPECT_EQ(label->text(), c.Text);
        EXPECT_TRUE(label->styleSheet().contains(c.Colour)) << label->styleSheet().toStdString();
    }
    // "Snapped" blinks: its text goes and comes back.
    bool gone = false, back = false;
    QElapsedTimer t;
    t.start();
    // The blinking runs on a timer, so events must be processed for it to happen. The text counts
    // as back only after it was seen empty, because it already reads "Snapped" at the start. The
    // limit of 20 seconds turns a label that never blinks into a failure instead of an endless
    // loop.
    while (!(gone && back) && t.elapsed() < 20000) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        gone = gone || label->text().isEmpty();
        back = gone && label->text() == QLatin1String("Snapped");
    }
    EXPECT_TRUE(gone && back);
    // The Snap page and "Attributes Table" show the settings at each refresh.
    f.Set->EditSettings().SnapWellLayer = !f.Set->EditSettings().SnapWellLayer;
    form->UpdateControls();
    EXPECT_EQ(form->SnapBox("SnapWellLayer")->isChecked(), f.Set->EditSettings().SnapWellLayer);
    ASSERT_NO_FATAL_FAILURE(f.StopSessionDroppingEdits());
}

// The tool actions follow the program's tool wherever it is chosen, and the
// window chooses the insert tool each time it becomes the active window.
TEST(XYZPointsEditorForm, ToolActionsFollowTheProgramsToolAndActivationChoosesInsert)
{
    NEED_SQLITE();
    TProgramEditFixture f;
    ASSERT_TRUE(f.Make());
    TfKvYZPointsEditorForm *form = nullptr;
    ASSERT_NO_FATAL_FAILURE(f.StartSession(form));
    struct TCase
    {
        TekKvToolType Tool;
        const char *Checked; // none of the three for another tool
    };
    // The last case has a null name, for which the check below expects all three actions to be
    // unchecked. It also leaves ttInfo as the active tool, so the later change to the insert tool
    // is a real one.
    for (const TCase &c : {TCase{TekKvToolType::ttDefault, "aToolDefault"},
                           TCase{TekKvToolType::ttXYZMove, "aToolXYZMove"}, TCase{TekKvToolType::ttInfo, nullptr}}) {
        SCOPED_TRACE(int(c.Tool));
        // The tool is changed at program level and not through the form's actions. The events are
        // then processed so that the form can bring its actions into line before they are read.
        SetActiveTool(c.Tool);
        QApplication::processEvents();
        for (const char *n : {"aToolDefault", "aToolXYZInsert", "aToolXYZMove"})
            EXPECT_EQ(form->Action(n)->isChecked(), c.Checked && QLatin1String(n) == QLatin1String(c.Checked)) << n;
    }
    // Another window first, then this one.
    QWidget other;
    other.show();
    // Activation has to be a change to be noticed, so another window is made active first. The
    // check that the tool is still ttInfo shows that losing activation does not choose a tool.
    QApplication::setActiveWindow(&other);
    QApplication::processEvents();
    ASSERT_FALSE(form->isActiveWindow());
    EXPECT_EQ(KalvoraGlobal()->ActiveToolType(), TekKvToolType::ttInfo);
    form->show();
    QApplication::setActiveWindow(form);
    QApplication::processEvents();
    ASSERT_TRUE(form->isActiveWindow());
    EXPECT_EQ(KalvoraGlobal()->ActiveToolType(), TekKvToolType::ttXYZInsert);
    EXPECT_TRUE(form->Action("aToolXYZInsert")->isChecked());
    ASSERT_NO_FATAL_FAILURE(f.StopSessionDroppingEdits());
}

// Typed into "Type:" or "Quality:", only digits, "-" and the decimal
// separator stay; the whole number typed becomes the setting.
TEST(XYZPointsEditorForm, TypeAndQualityCombosTakeNumberKeysOnly)
{
    NEED_SQLITE();
    TProgramEditFixture f;
    ASSERT_TRUE(f.Make());
    // This form is made directly, without a session, and is given the points by hand. It is
    // detached again with a null at the end, while both the form and the points still exist.
    TfKvYZPointsEditorForm form;
    form.SetKvXYZPoints(f.Set);
    form.show();
    // A widget gets the keyboard focus only within the active window, so the form is shown and
    // activated before a combo is given the focus.
    QApplication::setActiveWindow(&form);
    for (const bool quality : {false, true}) {
        SCOPED_TRACE(quality);
        QComboBox *combo = quality ? form.QualityCombo() : form.TypeCombo();
        combo->setFocus();
        combo->setEditText(QString());
        // The text goes in key by key, so each character meets the filter on its own. From "a1x2
        // q" the letters and the space are refused, "1" and "2" stay, and the setting ends at 12.
        QTest::keyClicks(combo->lineEdit(), QStringLiteral("a1x2 q"));
        EXPECT_EQ(combo->currentText(), QStringLiteral("12"));
        EXPECT_EQ(quality ? f.Set->EditSettings().NewPointQuality : f.Set->EditSettings().NewPointType, 12);
    }
    form.SetKvXYZPoints(nullptr);
}

TEST(XYZPointsEditorForm, InsertMarkerFollowsTheMouseLocksWithCtrlAndInsertsWhereItStands)
{
    NEED_SQLITE();
    TProgramEditFixture f;
    ASSERT_TRUE(f.Make());
    TfKvYZPointsEditorForm *form = nullptr;
    ASSERT_NO_FATAL_FAILURE(f.StartSession(form));
    // The session makes the marker and the point set gives access to it. This pointer is good
    // until the session stops; after that the set returns null, and the marker must be asked for
    // again and not read through the old pointer.
    TekXYZInsertPoint *marker = f.Set->EditInsertPoint();
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->Parent(), f.Fx.Scene->RootTemp());
    SetSceneExtent();
    form->Action("aToolXYZInsert")->trigger();

    // Unlocked: an open white cross at the pointer, no sphere.
    MoveMouse(form, 500100, 6100100, 12);
    EXPECT_TRUE(marker->Visible());
    EXPECT_DOUBLE_EQ(marker->GetEasting(), 500100);
    EXPECT_DOUBLE_EQ(marker->GetNorthing(), 6100100);
    EXPECT_DOUBLE_EQ(marker->GetElevation(), 12);
    EXPECT_FALSE(marker->Locked());
    EXPECT_EQ(marker->LineColor(), clWhite);
    EXPECT_FALSE(marker->Sphere()->Visible());
    // An open cross has two pieces on each axis with a gap between them, so the second piece of
    // axis 0 has its two nodes. When the marker is locked one piece spans the axis and this one
    // drops to 0 nodes.
    EXPECT_EQ(marker->Piece(0, 1)->NodeCount(), 2);
    // Not locked: a Ctrl click inserts nothing.
    form->ViewerMouseUp(Qt::LeftButton, Ctrl(), 0, 0, 500100, 6100100, 12, nullptr);
    EXPECT_EQ(f.Set->PointCount(), 5);

    // Ctrl locks it: red, one piece per axis, the sphere shown; moving the
    // mouse with Ctrl held leaves it where it is.
    std::this_thread::sleep_for(std::chrono::milliseconds(510)); // past the insertion guard
    form->ViewerKeyDown(Qt::Key_Control, Ctrl());
    EXPECT_TRUE(marker->Locked());
    EXPECT_EQ(marker->LineColor(), clRed);
    EXPECT_TRUE(marker->Sphere()->Visible());
    EXPECT_EQ(marker->Piece(0, 1)->NodeCount(), 0);
    // The pointer moves 50 east and 50 north and from elevation 12 to 30. The marker stays at
    // 500100, and the insert below relies on this difference to tell the marker's position from
    // the click's.
    MoveMouse(form, 500150, 6100150, 30, Ctrl());
    EXPECT_DOUBLE_EQ(marker->GetEasting(), 500100);

    // The click inserts at the marker, not at the click's own position.
    form->ViewerMouseUp(Qt::LeftButton, Ctrl(), 0, 0, 500150, 6100150, 30, nullptr);
    ASSERT_EQ(f.Set->PointCount(), 6);
    // The insert leaves the new point selected, so SelectedPoint finds it without assuming where
    // in the list it was put.
    const TekXYZPoint &p = f.Set->Point(f.Set->SelectedPoint());
    EXPECT_DOUBLE_EQ(p.Easting, 500100);
    EXPECT_DOUBLE_EQ(p.Northing, 6100100);
    EXPECT_DOUBLE_EQ(p.Elevation, 12);

    // Releasing Ctrl unlocks it; outside the scene extent it does not move.
    form->ViewerKeyUp(Qt::Key_Control, TShiftState());
    EXPECT_FALSE(marker->Locked());
    const TqmExtent &scene = ProjectSettings()->SceneExtent();
    // The position is 1000 beyond both maxima, 502000 and 6102000, while elevation 0 is within
    // range. The marker is unlocked by now, so the extent is the reason it stays at 500100.
    MoveMouse(form, scene.MaxX() + 1000, scene.MaxY() + 1000, 0);
    EXPECT_DOUBLE_EQ(marker->GetEasting(), 500100);

    // The session's end frees the marker.
    ASSERT_NO_FATAL_FAILURE(f.StopSessionDroppingEdits());
    EXPECT_EQ(f.Set->EditInsertPoint(), nullptr);
}

TEST(XYZPointsEditorForm, AllFourMapInsertionSettingsAreShownAndKept)
{
    NEED_SQLITE();
    TProgramEditFixture f;
    ASSERT_TRUE(f.Make());
    // This is a reference to the set's own settings, so the checks at the end read what the form
    // has written back. The four values are set before the form gets the points, because that is
    // when it fills its controls.
    TekXYZEditSettings &s = f.Set->EditSettings();
    s.FixedMapElevation = false;
    s.NewPointMapElevation = 7;
    s.SurfaceName = QStringLiteral("Top");
    s.Offset = 2.5;
    TfKvYZPointsEditorForm form;
    form.SetKvXYZPoints(f.Set);
    EXPECT_TRUE(form.findChild<QRadioButton *>("rbSurfaceElevation")->isChecked());
    EXPECT_EQ(form.findChild<QDoubleSpinBox *>("seMapElevation")->value(), 7);
    EXPECT_EQ(form.findChild<QComboBox *>("cbSurface")->currentText(), QStringLiteral("Top"));
    EXPECT_EQ(form.findChild<QDoubleSpinBox *>("seOffset")->value(), 2.5);
    // A change of one writes the others unchanged.
    form.findChild<QDoubleSpinBox *>("seOffset")->setValue(4);
    EXPECT_FALSE(s.FixedMapElevation);
    EXPECT_EQ(s.NewPointMapElevation, 7);
    EXPECT_EQ(s.SurfaceName, QStringLiteral("Top"));
    EXPECT_EQ(s.Offset, 4);
    form.SetKvXYZPoints(nullptr);
}

TEST(XYZPointsDialogs, ImportDialogChoosesColumnsAndChecksItsInput)
{
    QTemporaryDir dir;
    // The inner block closes the file, and so flushes it, before the dialog opens it for its
    // header line.
    const QString csv = dir.filePath(QStringLiteral("pts.csv"));
    {
        QFile file(csv);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("id;x;y;depth\r\n1;100.5;200.5;3\r\n");
    }
    // This collects the texts of the messages shown during the test, so the failed import can be
    // checked by its wording and does not wait for a user.
    kvtest::TAnswers answers;
    TfKvXYZPointsImport dlg;
    // Choosing the file already reads the header and preselects columns by name. "x" and "y" are
    // found; "depth" is not taken for an elevation, so Z stays at "(none)" like the column for its
    // deviation.
    dlg.SetFileName(csv);
    EXPECT_EQ(dlg.XBox()->currentText(), QStringLiteral("x"));
    EXPECT_EQ(dlg.YBox()->currentText(), QStringLiteral("y"));
    EXPECT_EQ(dlg.ZBox()->currentText(), QStringLiteral("(none)"));
    EXPECT_EQ(dlg.ZSTDBox()->currentText(), QStringLiteral("(none)"));
    dlg.SetFileName(dir.filePath(QStringLiteral("missing.csv")));
    EXPECT_FALSE(dlg.Import());
    // The check must be fatal, because last() may not be called on an empty list.
    ASSERT_FALSE(answers.Texts.isEmpty());
    EXPECT_EQ(answers.Texts.last(), QStringLiteral("Filename is missing"));
}

TEST(XYZPointsDialogs, PropertyDialogEnablesTheBoxOfTheChosenProperty)
{
    struct TCase
    {
        int Item;
        bool Number, Text;
        double Min, Max;
    };
    TfrmKvXYZPointsValueChangeForm dlg(nullptr);
    EXPECT_EQ(dlg.PropertyBox()->currentIndex(), 3); // "Elevation STD" at creation
    // Items 0 and 1 take a number from 0 to 10, item 3 one from 0.01 to 1e8, and item 2 a text.
    // The zeros given for item 2 are not compared, because its number box is disabled.
    for (const TCase &c : std::vector<TCase>{
             {0, true, false, 0, 10}, {1, true, false, 0, 10}, {2, false, true, 0, 0}, {3, true, false, 0.01, 1e8}}) {
        SCOPED_TRACE(c.Item);
        dlg.PropertyBox()->setCurrentIndex(c.Item);
        EXPECT_EQ(dlg.NumberBox()->isEnabled(), c.Number);
        EXPECT_EQ(dlg.TextBox()->isEnabled(), c.Text);
        if (c.Number) {
            EXPECT_EQ(dlg.NumberBox()->minimum(), c.Min);
            EXPECT_EQ(dlg.NumberBox()->maximum(), c.Max);
        }
    }
    // Without regions the constraint cannot be ticked; unticked constraints give no names.
    EXPECT_FALSE(dlg.RegionCheck()->isEnabled());
    TekXYZMultiProps p;
    // The item is put back to 0 after the loop has ended at 3. GetSettings then delivers the
    // number as the integer IntVal, and 4 fits the range of 0 to 10 that this item sets on the
    // box.
    dlg.PropertyBox()->setCurrentIndex(0);
    dlg.NumberBox()->setValue(4);
    dlg.GetSettings(p);
    EXPECT_EQ(p.ItemIndex, 0);
    EXPECT_EQ(p.IntVal, 4);
    EXPECT_TRUE(p.Region.isEmpty());
    EXPECT_TRUE(p.Profile.isEmpty());
}

TEST(XYZPointsDialogs, SelectDialogStoresItsCriteriaAndSelects)
{
    NEED_SQLITE();
    TEditFixture f;
    ASSERT_TRUE(f.Make());
    TqmCoords square;
    square.AddNew(500005, 6100010, 0);
    square.AddNew(500025, 6100010, 0);
    square.AddNew(500025, 6100050, 0);
    square.AddNew(500005, 6100050, 0);
    // The region has to exist under the name the dialog is given below, because the dialog passes
    // on a name and the selection needs the outline. The square runs from 500005 to 500025 east
    // and from 6100010 to 6100050 north.
    f.Fx.AddRegion(QStringLiteral("Square"), square);
    // A stored region the list does not have leaves "(none)" chosen.
    f.Set->SelectSettings().Region = QStringLiteral("Gone");
    TfKvXYZPointsEditorSelect dlg({QStringLiteral("Square")});
    dlg.SetKvXYZPoints(f.Set);
    EXPECT_TRUE(dlg.Check("Within Region")->isChecked());
    EXPECT_EQ(dlg.RegionBox()->currentIndex(), 0);
    // The remarks are gathered in index order, so the expected lists below must name the points in
    // the order of the set.
    auto selected = [&] {
        QStringList r;
        for (int i = 0; i < f.Set->PointCount(); ++i)
            if (f.Set->Point(i).Selected)
                r << f.Set->Point(i).Remark;
        return r;
    };
    // Entry 0 is "(none)", so the first region given to the constructor is entry 1. Select both
    // stores the criteria in the set and applies them.
    dlg.RegionBox()->setCurrentIndex(1);
    dlg.Select();
    EXPECT_EQ(selected(), QStringList({"second", "a;b \"c\""}));
    EXPECT_EQ(f.Set->SelectSettings().Region, QStringLiteral("Square"));
    // Unticking the region selects without it; the easting box limits.
    dlg.Check("Within Region")->setChecked(false);
    dlg.Check("Easting")->setChecked(true);
    // The new selection replaces the earlier one: "second" is no longer in the result. The region
    // is still chosen in its box, but without the tick it neither limits the selection nor stays
    // in the stored criteria.
    dlg.Number("EastingMin")->setValue(500025);
    dlg.Number("EastingMax")->setValue(500100);
    dlg.Select();
    EXPECT_EQ(selected(), QStringList({"fourth", "fifth"}));
    EXPECT_TRUE(f.Set->SelectSettings().Region.isEmpty());
}

TEST(XYZPointsDialogs, EditingSettingsApplyThenCancelKeepsTheAppliedValues)
{
    // The dialog works on these settings through a pointer, so they are declared first and outlive
    // it.
    TekXYZEditSettings s;
    TfKvXYZPointsEditingSettingsEditor dlg;
    dlg.SetXYZEditSettings(&s);
    dlg.FastProfileBox()->setChecked(false);
    dlg.MinDistanceBox()->setValue(2.5);
    dlg.SetSwatchColor(kv::rgbColor(10, 20, 30));
    dlg.Apply();
    // The 9 is typed after Apply and then cancelled. Cancelling must neither write it nor take
    // back the applied 2.5.
    dlg.MinDistanceBox()->setValue(9);
    dlg.reject();
    EXPECT_FALSE(s.NewPointFastProfile);
    EXPECT_EQ(s.NewPointMinDistance, 2.5);
    EXPECT_EQ(s.SelectedColor, kv::rgbColor(10, 20, 30));
}

TEST(XYZPointsDialogs, AttributesWindowEditsCellsLogsThemAndFollowsTheSelection)
{
    NEED_SQLITE();
    TProgramEditFixture f;
    ASSERT_TRUE(f.Make());
    TekKalvoraEditor *editor = KalvoraEditor();
    ASSERT_TRUE(editor->StartSession(f.Set));
    f.Set->ShowAttributes(true);
    TfKvXYZPointsAttributesEditor *w = nullptr;
    // ShowAttributes does not hand the window back here, so it is looked for among the
    // application's top level widgets by its type.
    for (QWidget *t : QApplication::topLevelWidgets())
        if (auto *a = qobject_cast<TfKvXYZPointsAttributesEditor *>(t))
            w = a;
    ASSERT_TRUE(w);
    TSqlQuery *q = f.Set->EditDataset();
    // Finds the grid row of a point by its identifier, ignoring case, and returns -1 when there is
    // none. The search moves the dataset's current record and leaves it on the row found, so later
    // code must not count on the record it had before.
    auto row = [&](const QString &AUid) {
        for (int r = 0; r < q->RecordCount(); ++r) {
            q->SetRecNo(r);
            if (q->AsString(QStringLiteral("uid")).compare(AUid, Qt::CaseInsensitive) == 0)
                return r;
        }
        return -1;
    };
    const QString a = QStringLiteral("{00000000-0000-0000-0000-00000000000A}");
    const int r = row(a);
    ASSERT_GE(r, 0);
    const int zc = q->FindFieldIndex(QStringLiteral("z"));
    const int rc = q->FindFieldIndex(QStringLiteral("remark"));
    // Z from 10.25 to 14: the point follows and a move of 3.75 is logged.
    ASSERT_TRUE(w->Model()->setData(w->Model()->index(r, zc), QStringLiteral("14")));
    EXPECT_EQ(f.Set->Point(f.Index(a)).Elevation, 14);
    auto *entry = dynamic_cast<TekKvEditLogEntryXYZ *>(editor->LogSession()->UndoItem());
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->Data->EditOperation, TekXYZPointEditOperation::peoMove);
    EXPECT_DOUBLE_EQ(entry->Data->LogEntryPoints.Items(0).ElevationDiff, 3.75);
    // A remark: an attribute change, undone in record and point.
    ASSERT_TRUE(w->Model()->setData(w->Model()->index(r, rc), QStringLiteral("edited")));
    EXPECT_EQ(f.Set->Point(f.Index(a)).Remark, QStringLiteral("edited"));
    // The undo item is fetched again because the second edit has put a new entry on top. The
    // earlier pointer still refers to the move.
    entry = dynamic_cast<TekKvEditLogEntryXYZ *>(editor->LogSession()->UndoItem());
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->Data->EditOperation, TekXYZPointEditOperation::peoAttrChange);
    EXPECT_EQ(entry->Data->LogEntryPoints.Items(0).FieldName, QStringLiteral("remark"));
    // Undo runs backwards through the log: the first call restores the remark "first" and the
    // second the elevation 10.25. The elevation check would fail if both edits shared one entry.
    f.Set->EditUndo();
    EXPECT_EQ(f.Set->Point(f.Index(a)).Remark, QStringLiteral("first"));
    f.Set->EditUndo();
    EXPECT_EQ(f.Set->Point(f.Index(a)).Elevation, 10.25);
    // Grid rows to points and points to grid rows.
    w->Grid()->selectRow(r);
    EXPECT_EQ(f.Set->EditGetSelectedIDStrs().size(), 1);
    EXPECT_TRUE(f.Set->Point(f.Index(a)).Selected);
    f.Set->SelectAll(true);
    EXPECT_EQ(w->Grid()->selectionModel()->selectedRows().size(), 5);
    EXPECT_EQ(w->SelectedLabel()->text(), QStringLiteral("Selected: 5"));
    EXPECT_TRUE(f.Set->HideAttributes());
    // The answer must be in place before StopSession, because the question whether to save comes
    // up during that call.
    f.Answers.SetAnswer(TModalResult::mrNo);
    editor->StopSession(f.Set);
    QApplication::processEvents();
}

TEST(XYZPointsDialogs, AttributesColumnsKeepTheirVisibilityAndWidthAcrossSessions)
{
    NEED_SQLITE();
    TProgramEditFixture f;
    ASSERT_TRUE(f.Make());
    TekKalvoraEditor *editor = KalvoraEditor();
    ASSERT_TRUE(editor->StartSession(f.Set));
    // Opens the attributes window and returns the visible one. A window hidden earlier may still
    // be among the top level widgets, so without the visibility test the second call could return
    // the old one.
    auto open = [&]() -> TfKvXYZPointsAttributesEditor * {
        f.Set->ShowAttributes(true);
        for (QWidget *t : QApplication::topLevelWidgets())
            if (auto *a = qobject_cast<TfKvXYZPointsAttributesEditor *>(t); a && a->isVisible())
                return a;
        return nullptr;
    };
    // Columns are found by field name at each use, so the test does not depend on the order of the
    // fields in the table.
    auto column = [&](const char *AName) { return f.Set->EditDataset()->FindFieldIndex(QString::fromLatin1(AName)); };
    TfKvXYZPointsAttributesEditor *w = open();
    ASSERT_TRUE(w);
    // At first: "z" and "value" hidden by default, "uid" always.
    EXPECT_TRUE(w->Grid()->isColumnHidden(column("z")));
    EXPECT_TRUE(w->Grid()->isColumnHidden(column("value")));
    EXPECT_TRUE(w->Grid()->isColumnHidden(column("uid")));
    EXPECT_FALSE(w->Grid()->isColumnHidden(column("remark")));
    // The menu of the grid ends with "Visible Fields...".
    EXPECT_EQ(w->GridMenu()->actions().last(), w->VisibleFieldsAction());
    TekKvRecordingSceneUi ui;
    // In the fields dialog: show "z", hide "remark", and try to show "uid"
    // (it cannot be ticked, and a tick set anyway does not show it).
    ui.DialogAnswer = [](QObject *AObject) {
        auto *ADialog = qobject_cast<TfKalvoraAttributesFieldsEditor *>(AObject);
        if (!ADialog) {
            ADD_FAILURE() << "not the fields dialog";
            return false;
        }
        for (int i = 0; i < ADialog->List()->count(); ++i) {
            QListWidgetItem *item = ADialog->List()->item(i);
            if (item->text() == QLatin1String("uid"))
                EXPECT_FALSE(item->flags() & Qt::ItemIsUserCheckable);
            if (item->text() == QLatin1String("z") || item->text() == QLatin1String("uid"))
                item->setCheckState(Qt::Checked);
            if (item->text() == QLatin1String("remark"))
                item->setCheckState(Qt::Unchecked);
        }
        return true;
    };
    w->VisibleFieldsAction()->trigger();
    ui.DialogAnswer = nullptr;
    EXPECT_FALSE(w->Grid()->isColumnHidden(column("z")));
    EXPECT_TRUE(w->Grid()->isColumnHidden(column("uid")));
    EXPECT_TRUE(w->Grid()->isColumnHidden(column("remark")));
    // The width is an unusual number so that a default width is unlikely to pass for the
    // remembered one.
    w->Grid()->setColumnWidth(column("author"), 137);
    EXPECT_TRUE(f.Set->HideAttributes());
    QApplication::processEvents();
    // The next window (here within the same session) shows the fields as left.
    w = open();
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->Grid()->isColumnHidden(column("z")));
    EXPECT_TRUE(w->Grid()->isColumnHidden(column("value")));
    EXPECT_TRUE(w->Grid()->isColumnHidden(column("uid")));
    EXPECT_TRUE(w->Grid()->isColumnHidden(column("remark")));
    EXPECT_EQ(w->Grid()->columnWidth(column("author")), 137);
    // Cancel in the fields dialog changes nothing.
    ui.DialogAnswer = [](QObject *AObject) {
        auto *ADialog = qobject_cast<TfKalvoraAttributesFieldsEditor *>(AObject);
        if (!ADialog) {
            ADD_FAILURE() << "not the fields dialog";
            return false;
        }
        for (int i = 0; i < ADialog->List()->count(); ++i)
            ADialog->List()->item(i)->setCheckState(Qt::Checked);
        return false;
    };
    w->EditVisibleFields();
    ui.DialogAnswer = nullptr;
    EXPECT_TRUE(w->Grid()->isColumnHidden(column("remark")));
    // Show everything again for the other tests of this run.
    ui.DialogAnswer = [](QObject *AObject) {
        auto *ADialog = qobject_cast<TfKalvoraAttributesFieldsEditor *>(AObject);
        if (!ADialog) {
            ADD_FAILURE() << "not the fields dialog";
            return false;
        }
        for (int i = 0; i < ADialog->List()->count(); ++i)
            ADialog->List()->item(i)->setCheckState(
                ADialog->List()->item(i)->text() == QLatin1String("z") ? Qt::Unchecked : Qt::Checked);
        return true;
    };
    w->EditVisibleFields();
    ui.DialogAnswer = nullptr;
    EXPECT_TRUE(f.Set->HideAttributes());
    f.Answers.SetAnswer(TModalResult::mrNo);
    editor->StopSession(f.Set);
    QApplication::processEvents();
}

TEST(XYZPointsDialogs, PointDataDialogChoosesAnEnabledValue)
{
    NEED_SQLITE();
    TEditFixture f(false);
    ASSERT_TRUE(f.Make());
    struct TCase
    {
        const char *ColorField;
        const char *Previous;
        int Checked; // the radio chosen at show (1..6)
        const char *Written;
    };
    // The first case asks for the colour value, but without a colour field that radio is disabled
    // and the choice falls back to the elevation. The second shows that the mode is read without
    // regard to case and that the stored name "x" gives way to the real field. The last shows that
    // unreadable text also leads to the elevation.
    const TCase cases[] = {
        {"(none)", "ValueMode=ColorValue;ValueName=pointvalue", 1, "ValueMode=Elevation;ValueName=Elevation"},
        {"pointvalue", "ValueMode=colorvalue;ValueName=x", 2, "ValueMode=ColorValue;ValueName=pointvalue"},
        {"(none)", "ValueMode=PointValue;ValueName=PointValue", 6, "ValueMode=PointValue;ValueName=PointValue"},
        {"(none)", "garbage", 1, "ValueMode=Elevation;ValueName=Elevation"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Previous);
        f.Set->PointColorField = QString::fromLatin1(c.ColorField);
        TfKvXYZPointsGetPointDataEditor dlg;
        dlg.SetKvXYZPoints(f.Set);
        // The earlier choice and the points are set before Prepare, which works out from both
        // which radios are enabled and which one is checked. Confirm then turns the checked radio
        // into the mode and the text.
        dlg.SetPointDataInfo(QString::fromLatin1(c.Previous));
        dlg.Prepare();
        EXPECT_EQ(dlg.Radio(2)->isEnabled(), QString::fromLatin1(c.ColorField) != QLatin1String("(none)"));
        for (int m = 3; m <= 5; ++m)
            EXPECT_FALSE(dlg.Radio(m)->isEnabled());
        for (int m = 1; m <= 6; ++m)
            EXPECT_EQ(dlg.Radio(m)->isChecked(), m == c.Checked) << m;
        dlg.Confirm();
        EXPECT_EQ(dlg.ValueMode(), c.Checked);
        EXPECT_EQ(dlg.PointDataInfo(), QString::fromLatin1(c.Written));
    }
    f.Set->PointColorField = QStringLiteral("(none)");
}

TEST(XYZPointsDialogs, PointDataFollowsTheDialogAndCancelGivesNone)
{
    NEED_SQLITE();
    TEditFixture f;
    ASSERT_TRUE(f.Make());
    QString shown;
    bool answer = false;
    // While this object exists it answers the point data request in place of the dialog. The
    // lambda holds answer by reference, so the same object first cancels and later accepts.
    TekKvAnsweredRequest<TekXYZPointsDialogRequest> dialog(
        TekXYZPointsDialogRequest::PointDataKey(), [&](TekXYZPointsDialogRequest &ARequest) {
            shown = ARequest.Info;
            if (answer) {
                ARequest.Mode = 6;
                ARequest.Info = QStringLiteral("ValueMode=PointValue;ValueName=PointValue");
            }
            return answer;
        });
    QString info;
    EXPECT_EQ(f.Set->GetPointData(true, info), nullptr);
    // The dialog starts from the elevation when there was no choice before.
    EXPECT_EQ(shown, QStringLiteral("ValueMode=Elevation;ValueName=Elevation"));
    answer = true;
    // The caller owns the coordinates returned, so they go into a unique_ptr; the reset further
    // down frees this set before the next is kept.
    std::unique_ptr<TqmCoords> coords(f.Set->GetPointData(true, info));
    ASSERT_TRUE(coords);
    EXPECT_EQ(info, QStringLiteral("ValueMode=PointValue;ValueName=PointValue"));
    ASSERT_EQ(coords->Count(), 5);
    // The fixture's point values are 7, 8 and 9 (three times), in table order.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(coords->GetItem(i)->Value(), f.Set->Point(i).PointValue) << i;
    // Without the dialog the text decides, as before.
    answer = false;
    info = QStringLiteral("ValueMode=Elevation;ValueName=Elevation");
    coords.reset(f.Set->GetPointData(false, info));
    ASSERT_TRUE(coords);
}

TEST(XYZPointsEditorForm, QuickMenuSetsTypeAndQualityByClickAndDigitKeys)
{
    NEED_SQLITE();
    TProgramEditFixture f;
    ASSERT_TRUE(f.Make());
    // The names of types and qualities belong to the project, and the checks below expect the
    // plain "Type 1" and "Quality 10". Definitions left by an earlier test would change these
    // labels.
    ResetProjectSettings();
    TekKalvoraEditor *editor = KalvoraEditor();
    TfKvYZPointsEditorForm *form = nullptr;
    ASSERT_NO_FATAL_FAILURE(f.StartSession(form));
    TekXYZEditSettings &s = f.Set->EditSettings();
    // Items are counted from 0 and their labels and stored numbers from 1, so item 0 is type 1 and
    // item 9 is quality 10. The first argument chooses between type (false) and quality (true).
    EXPECT_EQ(form->QuickItem(false, 0)->text(), QStringLiteral("1: Type 1"));
    EXPECT_EQ(form->QuickItem(true, 9)->text(), QStringLiteral("10: Quality 10"));
    // Collapsed: the digits do nothing.
    s.NewPointType = 2;
    // The false result tells the caller that the menu did not use the key.
    EXPECT_FALSE(form->QuickMenuKey(Qt::Key_5, false));
    EXPECT_EQ(s.NewPointType, 2);
    // Expanding shows the combo's number as its item; 0 and 11 show none.
    struct TShown
    {
        const char *Combo;
        int Item; // -1: no item
    };
    for (const TShown &c : {TShown{"3", 2}, TShown{"0", -1}, TShown{"11", -1}, TShown{"10", 9}}) {
        // The menu is collapsed before each case because the number is taken from the combo at the
        // moment of expanding. The items stand for 1 to 10, so "3" checks item 2 and "10" item 9,
        // while 0 and 11 lie just outside.
        form->SetQuickMenuExpanded(false);
        form->TypeCombo()->setCurrentText(QString::fromLatin1(c.Combo));
        form->SetQuickMenuExpanded(true);
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(form->QuickItem(false, i)->isChecked(), i == c.Item) << c.Combo << " item " << i;
    }
    EXPECT_FALSE(form->TypeCombo()->isEnabled());
    // Digit keys: "1".."9" items 0..8, "0" the tenth; with Q held the quality.
    struct TKey
    {
        int Key;
        bool Q;
        int Type, Quality;
    };
    s.NewPointQuality = 1;
    // The settings carry over from one key to the next, so each row holds both values after its
    // key: 4 and 1, then 10 and 1, then with Q 10 and 7, then 10 and 10. The letter A is not a
    // digit and leaves both alone.
    for (const TKey &k : {TKey{Qt::Key_4, false, 4, 1}, TKey{Qt::Key_0, false, 10, 1}, TKey{Qt::Key_7, true, 10, 7},
                          TKey{Qt::Key_0, true, 10, 10}, TKey{Qt::Key_A, false, 10, 10}}) {
        form->QuickMenuKey(k.Key, k.Q);
        EXPECT_EQ(s.NewPointType, k.Type) << k.Key;
        EXPECT_EQ(s.NewPointQuality, k.Quality) << k.Key;
    }
    // A click on an item stores its number.
    form->QuickItem(false, 1)->click();
    EXPECT_EQ(s.NewPointType, 2);
    form->SetQuickMenuExpanded(false);
    EXPECT_TRUE(form->TypeCombo()->isEnabled());

    // Definitions from a file; the project keeps them once the window goes.
    QTemporaryDir dir;
    const QString good = dir.filePath("defs.csv"), bad = dir.filePath("bad.csv");
    // The file has ten lines, one per item, each with a type, a quality and, from the second line
    // on, a third column that is ignored. For i = 2 the line is "T2;Q2;ignored", since arg
    // replaces both markers.
    QStringList lines{"Sand;Good"};
    for (int i = 2; i <= 10; ++i)
        lines << QStringLiteral("T%1;Q%1;ignored").arg(i);
    ASSERT_TRUE(kvtest::writeFile(good, (lines.join('\n') + '\n').toUtf8()));
    ASSERT_TRUE(kvtest::writeFile(bad, QByteArrayLiteral("Clay;Poor\nno separator\n")));
    EXPECT_TRUE(form->LoadPointDefinitions(good));
    EXPECT_EQ(form->QuickItem(false, 0)->text(), QStringLiteral("1: Sand"));
    EXPECT_EQ(form->QuickItem(true, 0)->text(), QStringLiteral("1: Good"));
    EXPECT_EQ(form->QuickItem(true, 9)->text(), QStringLiteral("10: Q10"));
    // A line without ";" stops the load there; the lines before it count.
    f.Answers.Texts.clear();
    EXPECT_FALSE(form->LoadPointDefinitions(bad));
    EXPECT_FALSE(f.Answers.Texts.isEmpty());
    // The first line of the bad file has already replaced item 0 when the second one stops the
    // load. Items 1 to 9 keep the names from the good file, which is why "T2" is still there and
    // "T10" reaches the project below.
    EXPECT_EQ(form->QuickItem(false, 0)->text(), QStringLiteral("1: Clay"));
    EXPECT_EQ(form->QuickItem(false, 1)->text(), QStringLiteral("2: T2"));
    f.Answers.SetAnswer(TModalResult::mrNo);
    ASSERT_TRUE(editor->StopSession(f.Set));
    // The form writes its definitions to the project as it goes, so its deferred deletion has to
    // be delivered before the project settings are read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ProjectSettings()->PointTypeDefinitions().value(0), QStringLiteral("Clay"));
    EXPECT_EQ(ProjectSettings()->PointQualityDefinitions().value(0), QStringLiteral("Poor"));
    EXPECT_EQ(ProjectSettings()->PointTypeDefinitions().value(9), QStringLiteral("T10"));
    // The project settings are shared by the tests of a run, so the loaded names are removed
    // again.
    ResetProjectSettings();
}

TEST(XYZPointsEditorForm, SnapControlsFollowActiveLayerAndXYBoxes)
{
    NEED_SQLITE();
    TProgramEditFixture f;
    ASSERT_TRUE(f.Make());
    TfKvYZPointsEditorForm form;
    form.SetKvXYZPoints(f.Set);
    struct TCase
    {
        bool Active, WellXY, WellLayer;
        bool XYZ, Distance, WellSTD; // enabled
    };
    // SnapActive enables "SnapXYZ" by itself, "SnapWellSTD" needs SnapWellXY as well, and the
    // layer distance needs all three. In the third case the layer box is ticked, yet without
    // SnapWellXY its distance stays disabled.
    for (const TCase &c :
         {TCase{true, true, true, true, true, true}, TCase{true, true, false, true, false, true},
          TCase{true, false, false, true, false, false}, TCase{false, true, true, false, false, false}}) {
        SCOPED_TRACE(::testing::Message() << c.Active << c.WellXY << c.WellLayer);
        // setChecked works on a disabled box too, so the order of the three calls does not matter.
        // The settings follow the ticks even where snapping is off: the last case still stores
        // SnapWellLayer as true.
        form.SnapBox("SnapActive")->setChecked(c.Active);
        form.SnapBox("SnapWellXY")->setChecked(c.WellXY);
        form.SnapBox("SnapWellLayer")->setChecked(c.WellLayer);
        EXPECT_EQ(form.SnapBox("SnapXYZ")->isEnabled(), c.XYZ);
        EXPECT_EQ(form.WellLayerDistance()->isEnabled(), c.Distance);
        EXPECT_EQ(form.SnapBox("SnapWellSTD")->isEnabled(), c.WellSTD);
        // The boxes write their settings.
        EXPECT_EQ(f.Set->EditSettings().SnapActive, c.Active);
        EXPECT_EQ(f.Set->EditSettings().SnapWellLayer, c.WellLayer);
    }
    form.SetKvXYZPoints(nullptr);
}

TEST(XYZPointsEditorForm, PlacementComesBackWithTheQuickMenuCollapsed)
{
    TEditFixture f(false);
    {
        TfKvYZPointsEditorForm form;
        form.move(120, 140);
        form.resize(500, 420);
        form.SetQuickMenuExpanded(true);
        // Expanding widens the window from 500 to 768. The 500 is what comes back below, so the
        // extra width of the open menu is not part of the stored size.
        EXPECT_EQ(form.width(), 768);
    }
    TfKvYZPointsEditorForm form;
    EXPECT_EQ(form.pos(), QPoint(120, 140));
    EXPECT_EQ(form.size(), QSize(500, 420));
    EXPECT_FALSE(form.QuickMenuExpanded());
    form.SetQuickMenuExpanded(true);
    EXPECT_EQ(form.width(), 768);
}

TEST(XYZPointsEditorForm, EditShortcutsStoresTheChosenKeysForTheNextWindow)
{
    NEED_SQLITE();
    TProgramEditFixture f;
    ASSERT_TRUE(f.Make());
    TfKvYZPointsEditorForm *form = nullptr;
    ASSERT_NO_FATAL_FAILURE(f.StartSession(form));
    QAction *shortcuts = form->Action("aSettingsShortcuts");
    ASSERT_TRUE(shortcuts->isEnabled()) << shortcuts->toolTip().toStdString();
    QStringList listed;
    bool seen = false;
    // trigger does not return until the modal dialog has closed, so the steps for the dialog are
    // queued before it. They run from the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        auto *dlg = qobject_cast<TfActionShortcutsEditor *>(QApplication::activeModalWidget());
        // In a lambda a fatal assertion leaves just the lambda. The flag seen, checked after the
        // trigger, is what ends the test if the dialog did not appear.
        ASSERT_NE(dlg, nullptr);
        seen = true;
        // The actions start at row 1, and RowAction returns null past the last one, which ends the
        // loop. Column 1 of a row takes the key sequence as text.
        for (int r = 1; dlg->RowAction(r); ++r) {
            listed << dlg->RowAction(r)->objectName();
            if (dlg->RowAction(r)->objectName() == QLatin1String("aSelectAll"))
                dlg->sgShortcuts->SetCells(1, r, QStringLiteral("Ctrl+Shift+F7"));
        }
        dlg->bOK->click();
    });
    shortcuts->trigger();
    ASSERT_TRUE(seen);
    // Only the commands whose keys the user may change are listed.
    EXPECT_TRUE(listed.contains(QStringLiteral("aSelectAll")));
    EXPECT_TRUE(listed.contains(QStringLiteral("aToolXYZInsert")));
    EXPECT_FALSE(listed.contains(QStringLiteral("aSelectDelete")));
    EXPECT_FALSE(listed.contains(QStringLiteral("aSettings")));
    EXPECT_EQ(form->Action("aSelectAll")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+F7")));
    ASSERT_NO_FATAL_FAILURE(f.StopSessionDroppingEdits());
    // A new window comes with the stored key.
    TfKvYZPointsEditorForm next;
    EXPECT_EQ(next.Action("aSelectAll")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+F7")));
}

namespace {

// A wells object with wells at the positions, each with the layers sand 0-5,
// clay 5-12, sand 12-20 and clay 20-30 (a well of ANoClay only sand 0-30).
TekKvWells *GeneratorWells(TEditFixture &AF, const std::vector<std::tuple<double, double, double, bool>> &AWells)
{
    auto *wells = new TekKvWells;
    AF.Fx.RootObject->AddChild(wells);
    wells->SetDisplayName(QStringLiteral("Boreholes"));
    // The object's own symbols are removed first, so the two added below are the whole list. The
    // generator test relies on finding exactly two in its combo.
    wells->Symbols()->Clear();
    wells->Symbols()->AddNew(1, QStringLiteral("sand"), QStringLiteral("Sand"), 0x00FFFF);
    wells->Symbols()->AddNew(2, QStringLiteral("clay"), QStringLiteral("Clay"), 0x0000FF);
    for (const auto &[e, n, z, clay] : AWells) {
        TekKvCylinderStack *w = wells->AddStack(wells->CreateStack());
        w->SetEasting(e);
        w->SetNorthing(n);
        w->SetElevation(z);
        // Top and bottom are depths measured down from the well's elevation: in a well at 50 the
        // clay from 5 to 12 lies between 45 and 38. The codes must match those of the symbols
        // above.
        const std::vector<std::tuple<float, float, const char *>> layers =
            clay ? std::vector<std::tuple<float, float, const char *>>{{0, 5, "sand"},
                                                                       {5, 12, "clay"},
                                                                       {12, 20, "sand"},
                                                                       {20, 30, "clay"}}
                 : std::vector<std::tuple<float, float, const char *>>{{0, 30, "sand"}};
        for (const auto &[top, bottom, code] : layers) {
            auto *l = static_cast<TekKvCylinderLayerWellInfo *>(w->CylinderLayerInfos()->Add(w));
            l->Top = top;
            l->Bottom = bottom;
            l->SetCode(QString::fromLatin1(code));
        }
    }
    return wells;
}

// Plays the user's part in the generator dialog once it is shown.
void AnswerGenerator(std::function<void(QDialog *)> AAnswer, int ATries = 3000)
{
    // Arm this before opening the dialog, because the call that opens it blocks. The timer looks
    // every 10 ms for an active modal dialog and arms itself again if there is none, up to about
    // 30 seconds with the default number of tries. What AAnswer captures by reference must live
    // until it has run.
    QTimer::singleShot(10, qApp, [AAnswer = std::move(AAnswer), ATries]() mutable {
        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            AAnswer(d);
            return;
        }
        // When the tries run out it gives up without a report, so the caller has to check that its
        // answer ran, for example by a title it fills in.
        if (ATries > 0)
            AnswerGenerator(std::move(AAnswer), ATries - 1);
    });
}

} // namespace

TEST(XYZPointsEditorForm, GeneratePointsAddsOnePointPerWellAtTheChosenLayerBoundary)
{
    NEED_SQLITE();
    TProgramEditFixture f;
    ASSERT_TRUE(f.Make());
    SetSceneExtent();
    GeneratorWells(f, {{500010, 6100020, 50, true}, {500020, 6100040, 40, false}, {500030, 6100060, 30, true}});
    TekKalvoraEditor *editor = KalvoraEditor();
    TfKvYZPointsEditorForm *form = nullptr;
    ASSERT_NO_FATAL_FAILURE(f.StartSession(form));
    QAction *generate = form->Action("aEditGenerate");
    ASSERT_TRUE(generate->isEnabled()) << generate->toolTip().toStdString();
    EXPECT_EQ(generate->text(), QStringLiteral("Generate Points..."));

    struct TCase
    {
        bool Up, Top;
        double Depth; // below the well's elevation
    };
    // Going down, the first clay is the layer from 5 to 12: its bottom gives 12 and its top 5.
    // Going up from the end, the first clay is the one from 20 to 30, with its top at 20 and its
    // bottom at 30.
    const TCase cases[] = {{false, false, 12}, {false, true, 5}, {true, true, 20}, {true, false, 30}};
    f.Set->EditSettings().InterpAuto = false;
    for (const TCase &c : cases) {
        // New points are added at the end, so the old count is also the index of the first new
        // one.
        const int before = f.Set->PointCount();
        QString title;
        AnswerGenerator([&](QDialog *d) {
            title = d->windowTitle();
            auto *wells = d->findChild<QComboBox *>(QStringLiteral("cboWells"));
            EXPECT_EQ(wells->currentText(), QStringLiteral("Boreholes"));
            auto *symbols = d->findChild<TqmSymbolsCombo *>(QStringLiteral("cboSymbols"));
            ASSERT_EQ(symbols->count(), 2) << "the symbols the wells use";
            // The symbol is found by its code, not by a fixed position. The combo's entries have
            // the same order as its symbol list, so the index of one serves for the other.
            for (int i = 0; i < symbols->Symbols()->Count(); ++i)
                if (symbols->Symbols()->Items(i)->Code() == QLatin1String("clay"))
                    symbols->setCurrentIndex(i);
            ASSERT_GE(symbols->currentIndex(), 0);
            d->findChild<QRadioButton *>(c.Up ? QStringLiteral("rbUp") : QStringLiteral("rbDown"))->setChecked(true);
            d->findChild<QRadioButton *>(c.Top ? QStringLiteral("rbTop") : QStringLiteral("rbBottom"))
                ->setChecked(true);
            d->findChild<QPushButton *>(QStringLiteral("bOK"))->click();
        });
        generate->trigger();
        EXPECT_EQ(title, QStringLiteral("XYZ Points Generator"));
        // The well without clay gives no point.
        ASSERT_EQ(f.Set->PointCount(), before + 2) << c.Up << c.Top;
        const TekXYZPoint &p1 = f.Set->Point(before), &p2 = f.Set->Point(before + 1);
        // The depth is taken off each well's own elevation: in the first case 50 - 12 = 38 and 30
        // - 12 = 18. The second new point belongs to the third well, since the one between has no
        // clay.
        EXPECT_DOUBLE_EQ(p1.Elevation, 50 - c.Depth);
        EXPECT_DOUBLE_EQ(p2.Elevation, 30 - c.Depth);
        EXPECT_DOUBLE_EQ(p1.Easting, 500010);
        EXPECT_EQ(p2.IDStr.toInt(), p1.IDStr.toInt() + 1) << "consecutive IDs";
        // Clear the way for the next case's points at the same wells.
        f.Set->UnselectAll(true);
    }
    f.Answers.SetAnswer(TModalResult::mrNo);
    editor->StopSession(f.Set);
}

// "Settings...", "Select Points..." and "Set Properties for Multiple
// Points..." of the editing window open their dialogs where the user left
// them the last time.
TEST(XYZPointsEditorForm, ItsDialogsOpenWhereTheUserLeftThem)
{
    NEED_SQLITE();
    TProgramEditFixture f;
    ASSERT_TRUE(f.Make());
    TekKalvoraEditor *editor = KalvoraEditor();
    TfKvYZPointsEditorForm *form = nullptr;
    ASSERT_NO_FATAL_FAILURE(f.StartSession(form));
    int k = 0;
    for (const char *name : {"aSettings", "aSelect", "aMultiChangeProps"}) {
        QAction *a = form->Action(name);
        ASSERT_TRUE(a && a->isEnabled()) << name;
        // The position moves on by 10 for each dialog, from 130, 150 to 150, 170, so a dialog that
        // came up at another one's place would be noticed.
        const QPoint at(130 + 10 * k, 150 + 10 * k);
        QSize size;
        ++k;
        QString title;
        AnswerGenerator([&](QDialog *d) {
            title = d->windowTitle();
            d->move(at);
            // The new size is worked out from the size the dialog has now, so it differs from the
            // one it opened with and has to be remembered to match the second time.
            size = d->size() + QSize(60, 40);
            d->resize(size);
            // The dialog is cancelled, so its placement must be kept without OK being pressed.
            d->reject();
        });
        a->trigger();
        // An empty title means that the first answer never ran. Then there would be no stored
        // placement to compare, so the test ends here.
        ASSERT_FALSE(title.isEmpty()) << name << ": no dialog";
        QPoint pos;
        QSize again;
        AnswerGenerator([&](QDialog *d) {
            pos = d->pos();
            again = d->size();
            d->reject();
        });
        a->trigger();
        EXPECT_EQ(pos, at) << title.toStdString();
        EXPECT_EQ(again, size) << title.toStdString();
    }
    f.Answers.SetAnswer(TModalResult::mrNo);
    editor->StopSession(f.Set);
}
