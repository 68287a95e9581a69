// The movement path editor: table, checks, list operations, CSV, marker.
#include "kvCamera.h"
#include "kvKalvoraViewer.h"
#include "kvMovement.h"
#include "kvMovementEditor.h"

#include "kvFormatSettings.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraSettings.h"
#include "qmUtils.h"
#include "scene/kvGLScene.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test gets fresh settings, a scene holding one empty path, and a message handler that
// collects dialog texts in Messages. Tests add waypoints first and then call Open, which fills the
// table from the path; later changes to the path are shown by calling Fill.
class MovementEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Settings are program-wide, so they are reset before use and again in TearDown. The
        // decimal point is fixed because cell and CSV texts are compared literally.
        ResetProjectSettings();
        ResetProgramFormatSettings();
        ProgramFormatSettings().DecimalSeparator = QLatin1Char('.');
        // Scene x is easting minus this origin: 571500.5 becomes 1500.5, the value the marker test
        // expects.
        ProjectSettings()->SetFalseEasting(570000);
        ProjectSettings()->SetFalseNorthing(6210000);
        Global = std::make_unique<TekKalvoraGlobal>(QStringLiteral("Kalvora3DTest"), Temp.path());
        Path = new TekKvMovement(&Scene);
        Scene.Objects()->AddChild(Path);
        // Answering mrOk here keeps a message from waiting for a click. The handler captures this
        // fixture, so the previous one is kept and put back in TearDown.
        Previous = SetMessageDlgHandler([this](const QString &t, TMsgDlgType, TMsgDlgButtons) {
            Messages << t;
            return TModalResult::mrOk;
        });
    }
    void TearDown() override
    {
        // The editor goes first, while the path, scene and global object it works with still
        // exist. If a test has already destroyed it, the QPointer is null and the delete does
        // nothing.
        delete Editor.data();
        SetMessageDlgHandler(Previous);
        ResetProjectSettings();
        ResetProgramFormatSettings();
    }
    // Elevation and OrigElevation are set to the same value, the state that Apply and the nudge
    // buttons also leave behind.
    TekWaypoint *Add(double e, double n, double z, double speed = 500, const QString &text = QString())
    {
        TekWaypoint *wp = Path->AddWaypoint();
        wp->SetEasting(e);
        wp->SetNorthing(n);
        wp->SetElevation(z);
        wp->SetOrigElevation(z);
        wp->SetSpeed(speed);
        wp->SetText(text);
        return wp;
    }
    TfKvMovementEditor *Open()
    {
        Editor = static_cast<TfKvMovementEditor *>(Path->CreateEditor());
        return Editor;
    }
    // A missing item reads as an empty string, so an expected empty text does not tell the two
    // apart.
    QString Cell(int r, int c) const
    {
        auto *item = Editor->sgWayPoints->item(r, c);
        return item ? item->text() : QString();
    }
    // Writes to the table alone; the path changes when Apply or OK runs. A new item is owned by
    // the table once setItem has taken it.
    void SetCell(int r, int c, const QString &t)
    {
        auto *item = Editor->sgWayPoints->item(r, c);
        if (!item) {
            item = new QTableWidgetItem;
            Editor->sgWayPoints->setItem(r, c, item);
        }
        item->setText(t);
    }

    // Members are destroyed in reverse order: the scene goes before Global, and Global before the
    // directory whose path it was given.
    QTemporaryDir Temp;
    std::unique_ptr<TekKalvoraGlobal> Global;
    TGLScene Scene;
    TekKvMovement *Path = nullptr;
    QPointer<TfKvMovementEditor> Editor;
    QStringList Messages;
    TMessageDlgHandler Previous;
};

} // namespace

TEST_F(MovementEditorTest, FillShowsTheObject)
{
    Path->SetDisplayName(QStringLiteral("Tour"));
    Path->SetSpeedFactor(2.5);
    // Fill shows numbers with one decimal, so 571000.04 reads "571000.0". The first column counts
    // rows from 1.
    Add(571000.04, 6209000, 12.26, 250, QStringLiteral("Hello"));
    Add(571100, 6209100, 13);
    Open();
    EXPECT_EQ(Editor->windowTitle(), QStringLiteral("Movement Path"));
    EXPECT_EQ(Editor->leName->text(), QStringLiteral("Tour"));
    EXPECT_DOUBLE_EQ(Editor->seSpeedFactor->value(), 2.5);
    EXPECT_EQ(Editor->sgWayPoints->rowCount(), 2);
    EXPECT_EQ(Cell(0, 0), QStringLiteral("1"));
    EXPECT_EQ(Cell(0, 1), QStringLiteral("571000.0"));
    EXPECT_EQ(Cell(0, 3), QStringLiteral("12.3")); // 12.26 -> one decimal
    EXPECT_EQ(Cell(0, 4), QStringLiteral("250.0"));
    EXPECT_EQ(Cell(0, 5), QStringLiteral("Hello"));
    EXPECT_EQ(Cell(1, 0), QStringLiteral("2"));
    EXPECT_TRUE(Path->GLMarker()->Visible()); // the marker shows the selected row

    // An empty path still has one (empty) row, and OK works on it.
    Path->ClearWaypoints();
    Editor->Fill();
    EXPECT_EQ(Editor->sgWayPoints->rowCount(), 1);
    EXPECT_EQ(Cell(0, 1), QString());
    Editor->leName->setText(QStringLiteral("Renamed"));
    // The blank row must not be read as a waypoint or rejected as an invalid one: Apply succeeds,
    // takes the new name and leaves the count at 0.
    EXPECT_TRUE(Editor->Apply());
    EXPECT_EQ(Path->DisplayName(), QStringLiteral("Renamed"));
    EXPECT_EQ(Path->WaypointCount(), 0);
}

TEST_F(MovementEditorTest, InvalidValueFailsOKAndLeavesTheObject)
{
    Add(571000, 6209000, 10);
    Open();
    // Starting on the other page makes the switch to tsPath visible when the check fails.
    Editor->pcPages->setCurrentWidget(Editor->tsGeneral);
    SetCell(0, 1, QStringLiteral("abc"));
    Editor->leName->setText(QStringLiteral("Changed"));
    // All checks must come before the first write. The new name is valid in itself, yet the bad
    // cell keeps it out of the object too.
    EXPECT_FALSE(Editor->OK());
    EXPECT_EQ(Messages, QStringList{QStringLiteral("Invalid waypoint value: 1 (row 1)")});
    EXPECT_EQ(Editor->pcPages->currentWidget(), Editor->tsPath);
    EXPECT_EQ(Path->DisplayName(), QStringLiteral("New Movement Path"));
    EXPECT_NEAR(Path->Waypoint(0)->Easting(), 571000, 1e-9);
    EXPECT_TRUE(Editor); // still open
}

TEST_F(MovementEditorTest, ApplyWritesTheTableIntoTheObject)
{
    Add(571000, 6209000, 10);
    Open();
    SetCell(0, 1, QStringLiteral("571500.5"));
    // One elevation cell feeds both Elevation and OrigElevation; if the second were left at 10, a
    // later change of vertical scale would bring the old height back.
    SetCell(0, 3, QStringLiteral("42"));
    SetCell(0, 4, QStringLiteral("123"));
    SetCell(0, 5, QStringLiteral("Look"));
    Editor->cbHandleVisible->setChecked(true);
    Editor->seHandleSize->setValue(30);
    EXPECT_TRUE(Editor->Apply());
    ASSERT_EQ(Path->WaypointCount(), 1);
    TekWaypoint *wp = Path->Waypoint(0);
    EXPECT_NEAR(wp->Easting(), 571500.5, 1e-9);
    EXPECT_NEAR(wp->Elevation(), 42, 1e-9);
    EXPECT_NEAR(wp->OrigElevation(), 42, 1e-9);
    EXPECT_EQ(wp->Speed(), 123);
    EXPECT_EQ(wp->Text(), QStringLiteral("Look"));
    EXPECT_TRUE(Path->HandleVisible());
    EXPECT_EQ(wp->Radius(), 30);
    // The marker stands on the selected waypoint.
    EXPECT_NEAR(Path->GLMarker()->AbsolutePosition().x(), 1500.5, 1e-6);

    // Close does not apply and hides the marker.
    SetCell(0, 1, QStringLiteral("1"));
    Editor->bClose->click();
    EXPECT_NEAR(Path->Waypoint(0)->Easting(), 571500.5, 1e-9);
    EXPECT_FALSE(Path->GLMarker()->Visible());
}

TEST_F(MovementEditorTest, ListOperations)
{
    Add(1000, 2000, 30);
    Open();
    // The list buttons change the path at once, without Apply. The new waypoint lies 60 east and
    // 60 north of the last one and takes over its elevation.
    Editor->bAddNew->click();
    ASSERT_EQ(Path->WaypointCount(), 2);
    EXPECT_NEAR(Path->Waypoint(1)->Easting(), 1060, 1e-9);
    EXPECT_NEAR(Path->Waypoint(1)->Northing(), 2060, 1e-9);
    EXPECT_NEAR(Path->Waypoint(1)->Elevation(), 30, 1e-9);
    EXPECT_EQ(Editor->sgWayPoints->rowCount(), 2);

    // The current cell decides which row the buttons act on. Inserting before the second row gives
    // the midpoint, (1000 + 1060) / 2 = 1030, and the rows below are renumbered.
    Editor->sgWayPoints->setCurrentCell(1, 1);
    Editor->bInsertBefore->click();
    ASSERT_EQ(Path->WaypointCount(), 3);
    EXPECT_NEAR(Path->Waypoint(1)->Easting(), 1030, 1e-9);
    EXPECT_EQ(Cell(2, 0), QStringLiteral("3"));

    // With the first waypoint gone, the inserted one moves up to index 0.
    Editor->sgWayPoints->setCurrentCell(0, 1);
    Editor->bDeleteSelected->click();
    ASSERT_EQ(Path->WaypointCount(), 2);
    EXPECT_NEAR(Path->Waypoint(0)->Easting(), 1030, 1e-9);

    // Nudge the focused cell of the selected row.
    Editor->sgWayPoints->setCurrentCell(0, 3);
    Editor->seIncrement->setValue(2.5);
    Editor->bIncUp->click();
    EXPECT_EQ(Cell(0, 3), QStringLiteral("32.50"));
    EXPECT_NEAR(Path->Waypoint(0)->Elevation(), 32.5, 1e-9);
    EXPECT_NEAR(Path->Waypoint(0)->OrigElevation(), 32.5, 1e-9);
    Editor->bIncDown->click();
    Editor->bIncDown->click();
    EXPECT_NEAR(Path->Waypoint(0)->Elevation(), 27.5, 1e-9);

    // With no waypoints, insert and delete do nothing.
    Path->ClearWaypoints();
    Editor->Fill();
    // The table still has its one blank row here, so a current row does not imply that a waypoint
    // exists.
    Editor->bInsertBefore->click();
    Editor->bDeleteSelected->click();
    EXPECT_EQ(Path->WaypointCount(), 0);
    EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(MovementEditorTest, CameraPositionIsRecorded)
{
    // The extent encloses the camera and waypoint positions used below, and is assigned before
    // UpdateFlyExtent so that the update works from it.
    ProjectSettings()->SceneExtent() = TqmExtent(560000, 580000, 6200000, 6220000);
    ProjectSettings()->UpdateFlyExtent();
    Add(571000, 6209000, 10);
    Open();
    // Without a viewer camera the new row keeps the values of "Add New (last)".
    Editor->bCameraAddNew->click();
    ASSERT_EQ(Path->WaypointCount(), 2);
    EXPECT_NEAR(Path->Waypoint(1)->Easting(), 571060, 1e-9);

    TekKvCamera camera(&Scene);
    Scene.Objects()->AddChild(&camera);
    TekKalvoraViewer viewer;
    viewer.SetKvCamera(&camera);
    // The editor finds the camera through the global object's viewer, so both links are needed
    // before the next click.
    Global->SetKalvoraViewer(&viewer);
    camera.SetEasting(572000.26);
    camera.SetNorthing(6208000);
    camera.SetElevation(300);
    Editor->bCameraAddNew->click();
    ASSERT_EQ(Path->WaypointCount(), 3);
    EXPECT_NEAR(Path->Waypoint(2)->Easting(), 572000.3, 1e-9); // through the table's "0.0"
    EXPECT_NEAR(Path->Waypoint(2)->Elevation(), 300, 1e-9);
    EXPECT_EQ(Path->Waypoint(2)->Speed(), 500);
    // The opposite direction: the camera is placed on the selected waypoint.
    Editor->sgWayPoints->setCurrentCell(0, 1);
    Editor->bCameraMoveTo->click();
    EXPECT_NEAR(camera.Easting(), 571000, 1e-6);
    EXPECT_NEAR(camera.Northing(), 6209000, 1e-6);
    EXPECT_NEAR(camera.Elevation(), 10, 1e-6);
    // Camera and viewer live on the stack, so every link to them is undone before they are
    // destroyed; the scene and Global outlive this function.
    Global->SetKalvoraViewer(nullptr);
    viewer.SetKvCamera(nullptr);
    Scene.Objects()->Remove(&camera);
}

TEST_F(MovementEditorTest, ExportThenImportGivesTheSameWaypoints)
{
    Add(571234.5, 6209876.25, 12.75, 250, QStringLiteral("A;B"));
    Add(571300, 6209900, -5, 500, QStringLiteral("Second stop"));
    Open();
    const QString file = Temp.filePath(QStringLiteral("path.csv"));
    ASSERT_TRUE(Editor->ExportCSV(file));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Splitting at the line feed and trimming accepts either kind of line ending.
    const QList<QByteArray> lines = f.readAll().split('\n');
    EXPECT_EQ(lines[0].trimmed(), QByteArray("X;Y;Z;Speed;Text"));
    // Export keeps the second decimal of 6209876.25, which a cell written by Fill would not show.
    // The text goes out unquoted, so "A;B" takes up two fields.
    EXPECT_EQ(lines[1].trimmed(), QByteArray("571234.5;6209876.25;12.75;250;A;B"));
    f.close();

    Path->ClearWaypoints();
    Editor->Fill();
    // Imported cells have two decimals, enough for .25 and .75 to survive the way through the
    // table into the waypoints.
    ASSERT_TRUE(Editor->ImportCSV(file));
    EXPECT_EQ(Editor->sgWayPoints->rowCount(), 2);
    EXPECT_EQ(Cell(0, 1), QStringLiteral("571234.50"));
    EXPECT_EQ(Cell(0, 4), QStringLiteral("250.00"));
    EXPECT_EQ(Path->WaypointCount(), 0); // the grid only
    ASSERT_TRUE(Editor->Apply());
    ASSERT_EQ(Path->WaypointCount(), 2);
    EXPECT_NEAR(Path->Waypoint(0)->Northing(), 6209876.25, 1e-9);
    EXPECT_NEAR(Path->Waypoint(0)->Elevation(), 12.75, 1e-9);
    EXPECT_EQ(Path->Waypoint(0)->Text(), QStringLiteral("A")); // split at ";"
    EXPECT_EQ(Path->Waypoint(1)->Text(), QStringLiteral("Second stop"));
}

TEST_F(MovementEditorTest, ImportDefaultsAndErrors)
{
    Open();
    const QString xy = Temp.filePath(QStringLiteral("xy.csv"));
    {
        // The inner block closes the file through its destructor, so the data is on disk before
        // the import reads it.
        QFile f(xy);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("X;Y\n1000.5;2000\n1100;2100\n");
    }
    ASSERT_TRUE(Editor->ImportCSV(xy));
    EXPECT_EQ(Editor->sgWayPoints->rowCount(), 2);
    // Columns absent from the header get defaults: elevation 0, speed 500 and no text.
    EXPECT_EQ(Cell(1, 3), QStringLiteral("0.00"));
    EXPECT_EQ(Cell(1, 4), QStringLiteral("500.00"));
    EXPECT_EQ(Cell(1, 5), QString());

    const QString bad = Temp.filePath(QStringLiteral("bad.csv"));
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("EAST;NORTH\n1;2\n");
    }
    EXPECT_FALSE(Editor->ImportCSV(bad));
    // ASSERT rather than EXPECT, since the next line indexes the list.
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_EQ(Messages[0], QStringLiteral("Could not import CSV file\rFile must contain the columns \"X\" and \"Y\". "
                                          "The columns \"Z\", \"SPEED\", and \"TEXT\" are optional"));
    EXPECT_FALSE(Editor->ImportCSV(Temp.filePath(QStringLiteral("missing.csv"))));
}

TEST_F(MovementEditorTest, SettingsAndObjectGoingAway)
{
    Path->SetSpeedFactor(3);
    Open();
    // The value is not applied, so the path keeps 3 while the editor stores 4 when it is
    // destroyed.
    Editor->seSpeedFactor->setValue(4);
    delete Editor.data();
    // The stored speed factor comes back, then the object's own replaces it.
    auto *fresh = new TfKvMovementEditor;
    EXPECT_DOUBLE_EQ(fresh->seSpeedFactor->value(), 4);
    fresh->SetMovement(Path);
    EXPECT_DOUBLE_EQ(fresh->seSpeedFactor->value(), 3);
    // Handing it to the QPointer lets TearDown delete it.
    Editor = fresh;
    // The object freed first: the editor forgets it.
    delete Path;
    Path = nullptr;
    EXPECT_EQ(Editor->Movement(), nullptr);
    // No expectation follows: the test passes if filling and adding without a path do not crash.
    Editor->Fill();
    Editor->bAddNew->click();
}
