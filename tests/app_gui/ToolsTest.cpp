// The mouse tools, the digitized and measured points and the objects made
// from digitized points, also through a map window.
#include "AppFixture.h"

#include "kvDigitizerForms.h"
#include "kvFenceProfile.h"
#include "kvFenceProfileWindow.h"
#include "kvFenceRegion.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvFilerEditor.h"
#include "kvFormatSettings.h"
#include "kvBaseProject.h"
#include "kvClassRegistry.h"
#include "kvCylinders.h"
#include "kvPointObjects.h"
#include "kvProfileSeriesCylinderZ.h"
#include "kvPseudoWell.h"
#include "kvPseudoWellsForm.h"
#include "kvSurface.h"
#include "qmGrid.h"
#include "kvKalvoraTools.h"
#include "kvMovement.h"
#include "kvCacheManager.h"
#include "kvMap.h"
#include "kvMapWindow.h"
#include "kvCamera.h"
#include "kvLightSource.h"
#include "kvMapControls.h"
#include "kvMapMessages.h"
#include "kvKalvoraSettings.h"
#include "kvUnitHandling.h"
#include "qmRegistry.h"
#include "qmTypes.h"

#include "TestUtils.h"

#include <QAction>
#include <QFile>
#include <QRegularExpression>
#include <QLabel>
#include <QStatusBar>
#include <cmath>
#include <QApplication>
#include <QMouseEvent>
#include <QLineEdit>
#include <QTest>
#include <QRadioButton>
#include <QDoubleSpinBox>
#include <QGroupBox>

namespace {

// Runs the mouse tools and the functions that make objects from digitized points, then checks the
// point lists, the scene, the posted messages and the dialogs. Points reach the lists from AddNew
// or from simulated clicks on a map canvas, and a tool's double click turns them into a profile,
// region or movement path through the create dialog. The shared and measured point lists, the
// active tool and the current scene are global state, so each test starts with empty lists and the
// default tool is set again at the end. Tests that need a scene hand a local one to the global
// object and take it out again once its objects are deleted.
class Tools : public AppFixture
{
protected:
    void SetUp() override
    {
        // The base fixture comes first. The two point lists outlive a single test, so points left
        // by an earlier one would otherwise shift the counts checked here.
        AppFixture::SetUp();
        SharedDigiCoords().Clear();
        MeasureDigiCoords().Clear();
        InstallDigitizerDialogs();
        pump();
        // Emptying the lists can post change messages. They are delivered by the pump and dropped
        // here, so a test sees only what it caused itself.
        messages.clear();
    }
    void TearDown() override
    {
        // The order matters: the default tool replaces a digitizer that may still be active before
        // the digitizers are freed, and the global pointer is cleared before the base fixture
        // takes down the rest.
        SetActiveTool(TekKvToolType::ttDefault);
        FreeDigitizerTools();
        global.SetActiveTool(nullptr);
        AppFixture::TearDown();
    }
};

} // namespace

TEST_F(Tools, PointListsNumberTypeAndAnnounceEveryChange)
{
    // A list of its own, with the message it announces given to the constructor. Its identifiers
    // start fresh, so the three points take 1 to 3 and the first point after the clear takes 4.
    TekKvDigiCoords coords(KvMsgDigiCoordsChanged);
    for (int i = 0; i < 3; ++i)
        coords.AddNew(i, i, i, TekKvDigiType::gdt3D);
    coords.Clear();
    // A cleared list counts as unmodified even though points were added to it before.
    EXPECT_FALSE(coords.Modified());
    // A point of kind gdtNone is kept in the common list but enters none of the three lists by
    // kind, so their counts add up to 0.
    TqmCoord *c = coords.AddNew(1, 2, 3, TekKvDigiType::gdtNone);
    EXPECT_EQ(c->IDStr(), QStringLiteral("4")); // identifiers go on after a clear
    EXPECT_EQ(coords.Coords().Count(), 1);
    EXPECT_EQ(coords.Coords3D().Count() + coords.CoordsHori().Count() + coords.CoordsVert().Count(), 0);
    coords.AddNew(5, 6, 7, TekKvDigiType::gdtHori);
    coords.AddNew(5, 6, 7, TekKvDigiType::gdtVert);
    EXPECT_EQ(coords.CoordsHori().Count(), 1);
    // The last point added is the vertical one. It leaves the vertical list as well as the common
    // one, while the horizontal point stays.
    coords.DeleteLast();
    EXPECT_EQ(coords.CoordsVert().Count(), 0);
    EXPECT_EQ(coords.CoordsHori().Count(), 1);
    // These two calls remove the horizontal point and the one without a kind, which leaves the
    // list empty.
    coords.DeleteLast();
    coords.DeleteLast();
    // Changes are announced by posted messages, so those of the deletions must be delivered before
    // the record is emptied. Otherwise they would turn up in the check below.
    pump();
    messages.clear();
    coords.DeleteLast(); // empty: only Modified is cleared, nothing announced
    EXPECT_FALSE(coords.Modified());
    // Without this pump the next check would pass even if a message had been posted, because it
    // would still be waiting in the queue.
    pump();
    EXPECT_FALSE(posted(KvMsgDigiCoordsChanged));
    coords.AddNew(1, 1, 1, TekKvDigiType::gdt3D);
    pump();
    EXPECT_TRUE(posted(KvMsgDigiCoordsChanged));
}

TEST_F(Tools, ExportWritesSemicolonLinesWithDotsAndEmptiesTheList)
{
    // With a comma as the user's decimal separator the file must still have dots. The setting
    // lasts only as long as this object lives.
    TScopedDecimalSeparator comma(QLatin1Char(','));
    TekKvDigiCoords &coords = SharedDigiCoords();
    coords.AddNew(571000.5, 6210000, 12.25, TekKvDigiType::gdt3D);
    // The second point is of another kind and has three decimals: 571010.125 must come out
    // unrounded, -3 without decimals, and the kind leaves no trace in the file.
    coords.AddNew(571010.125, 6210001, -3, TekKvDigiType::gdtHori);
    const QString file = tmp.filePath(QStringLiteral("points.csv"));
    coords.SaveToFile(file);
    // The whole text is compared, so the header, the CR LF line ends and the one after the last
    // point are part of what is checked.
    EXPECT_EQ(QString::fromUtf8(kvtest::readFile(file)),
              QStringLiteral("X;Y;Z\r\n571000.5;6210000;12.25\r\n571010.125;6210001;-3\r\n"));
    // A successful export uses the points up: they are gone and the list counts as unmodified.
    EXPECT_TRUE(coords.IsEmpty());
    EXPECT_FALSE(coords.Modified());
    // A folder that does not exist: an error, and the points stay.
    coords.AddNew(1, 2, 3, TekKvDigiType::gdt3D);
    EXPECT_THROW(coords.SaveToFile(tmp.filePath(QStringLiteral("no/such/folder/p.csv"))), kv::EKvError);
    // The list is emptied only after the file has been written, so the failed export costs no
    // points.
    EXPECT_EQ(coords.Count(), 1);
}

TEST_F(Tools, ActiveToolSwitchingKeepsSharedToolsAndTheirPoints)
{
    SetActiveTool(TekKvToolType::ttDigitizer);
    // The pointers of both tools are kept to show further down that selecting a kind again gives
    // the same object and not a new one.
    TekKvToolBase *digitizer = global.ActiveTool();
    SharedDigiCoords().AddNew(1, 2, 3, TekKvDigiType::gdt3D);
    SetActiveTool(TekKvToolType::ttDigitizerRegion);
    TekKvToolBase *region = global.ActiveTool();
    // The previous type is the tool just left, so it changes with each switch: first the
    // digitizer, then the region digitizer after going back.
    EXPECT_EQ(global.PreviousToolType(), TekKvToolType::ttDigitizer);
    SetActiveTool(TekKvToolType::ttDigitizer);
    EXPECT_EQ(global.ActiveTool(), digitizer);
    EXPECT_EQ(global.PreviousToolType(), TekKvToolType::ttDigitizerRegion);
    SetActiveTool(TekKvToolType::ttDigitizerRegion);
    EXPECT_EQ(global.ActiveTool(), region);
    // The digitizer kinds work on one common list. The point added under the first tool is still
    // there after three more switches between them.
    EXPECT_EQ(SharedDigiCoords().Count(), 1);

    // Leaving the measure tool empties the measured points; selecting it again keeps them.
    SetActiveTool(TekKvToolType::ttMeasure);
    MeasureDigiCoords().AddNew(0, 0, 0, TekKvDigiType::gdt3D);
    // Selecting the type that is already active must not count as leaving it, or a second click on
    // the tool's button would lose the measurement.
    SetActiveTool(TekKvToolType::ttMeasure);
    EXPECT_EQ(MeasureDigiCoords().Count(), 1);
    SetActiveTool(TekKvToolType::ttInfo);
    // Leaving for any tool that does not measure is tested here with the info tool, which also
    // sets its own status text and cursor.
    EXPECT_TRUE(MeasureDigiCoords().IsEmpty());
    EXPECT_EQ(global.StatusText(), QStringLiteral("Click object to show info"));
    EXPECT_EQ(global.ActiveTool()->Cursor(), 203);

    pump();
    // The messages of the switches above are delivered and dropped, so index 0 below is the first
    // message of the next switch.
    messages.clear();
    SetActiveTool(TekKvToolType::ttGridMove);
    pump();
    // Asserted and not just expected, because the next lines index the first two entries.
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages[0].first, KvMsgToolChanged);
    // The message carries the new tool type as its value. It comes before the enable and disable
    // message, so a receiver updating its commands has already been told of the new tool.
    EXPECT_EQ(messages[0].second, quintptr(TekKvToolType::ttGridMove));
    EXPECT_EQ(messages[1].first, KvMsgEnableDisable);
}

TEST_F(Tools, LengthsAreInTheProjectUnit)
{
    // The tools are made without one becoming active. A test can then fetch a tool by its type and
    // call it directly, with no map or mouse event.
    CreateDigitizerTools();
    TekKvToolDigitizer *tool = SharedDigitizerTool(TekKvToolType::ttMeasure);
    ASSERT_NE(tool, nullptr);
    // With no point there is nothing to measure from, so the length to the next position is 0
    // wherever the pointer is. One point alone has a total length of 0 too.
    EXPECT_EQ(tool->GetLengthNext(1, 1, 1), 0.0);
    MeasureDigiCoords().AddNew(0, 0, 0, TekKvDigiType::gdt3D);
    EXPECT_EQ(tool->GetLengthXYZ(), 0.0);
    MeasureDigiCoords().AddNew(3, 4, 12, TekKvDigiType::gdt3D);
    // The length is taken in all three dimensions: from (0, 0, 0) to (3, 4, 12) it is the root of
    // 9 + 16 + 144 = 169, which is 13.
    EXPECT_DOUBLE_EQ(tool->GetLengthXYZ(), 13.0);
    // The next length runs from the last point to the position given: from (3, 4, 12) to (3, 4,
    // 13) is 1. It is not added to the 13 of the points already set.
    EXPECT_DOUBLE_EQ(tool->GetLengthNext(3, 4, 13), 1.0);
    // Only the start of the text is compared. The number after it is the length of the points set,
    // 13.0, and not the 14 that would include the pointer position.
    EXPECT_TRUE(tool->LengthText(3, 4, 13).startsWith(QStringLiteral("  Length: 13.0")));
    // The measure tool's double click goes back to the default tool and empties the points.
    SetActiveTool(TekKvToolType::ttMeasure);
    // The measure tool was made active first, so ending in the default tool is a real change and
    // not the state the test began with.
    tool->MouseDblClick();
    EXPECT_EQ(global.ActiveToolType(), TekKvToolType::ttDefault);
    EXPECT_TRUE(MeasureDigiCoords().IsEmpty());
}

TEST_F(Tools, KindDigitizersKeepThePointsWhenTheDialogIsCancelled)
{
    CreateDigitizerTools();
    // Fewer than two points: the message, no dialog.
    SharedDigiCoords().AddNew(1, 2, 3, TekKvDigiType::gdt3D);
    // The tool is called directly, without being the active one. It reads the shared list, which
    // holds one point, and stops before any dialog.
    SharedDigitizerTool(TekKvToolType::ttDigitizerProfile)->MouseDblClick();
    // Checked with an assertion since last() on an empty list is not allowed.
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_EQ(asked.last(), QStringLiteral("At least two points are required to create an object"));
    EXPECT_TRUE(dialogs.isEmpty());
    EXPECT_EQ(SharedDigiCoords().Count(), 1);

    SharedDigiCoords().AddNew(4, 5, 6, TekKvDigiType::gdt3D);
    // Two points are just enough for each kind. All four tools read the same list, so one that
    // emptied it on a cancelled dialog would also spoil the turns of those after it.
    for (TekKvToolType t : {TekKvToolType::ttDigitizerProfile, TekKvToolType::ttDigitizerRegion,
                            TekKvToolType::ttDigitizerMovement, TekKvToolType::ttDigitizer}) {
        SharedDigitizerTool(t)->MouseDblClick(); // the dialog is cancelled
        EXPECT_EQ(SharedDigiCoords().Count(), 2) << int(t);
    }
    // One dialog for each of the four tools. The double click with a single point is not among
    // them.
    ASSERT_EQ(dialogs.size(), 4);
    EXPECT_EQ(dialogs.first(), QStringLiteral("TfKalvoraToolsDigitizerCreate"));
}

TEST_F(Tools, MovementDigitizerMakesAPathWithOneWaypointPerPoint)
{
    // The dialog offers the name the last path took (kept in the settings); this
    // test starts from the default.
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(QStringLiteral("\\GeneralSettings"), QStringLiteral("DigiNameMovement"),
                      QStringLiteral("Movement Path"));
    TekKalvora scene(nullptr, true);
    // The functions that make objects find the scene through the global object. The scene is local
    // to the test, so the global pointer must be cleared before the test returns.
    global.SetKalvora(&scene);
    CreateBaseProject(&scene, true, false, false, false, false, false);
    CreateDigitizerTools();
    // The value serves as elevation and as offset in easting: 50 gives the point (568050, 6212000,
    // 50). The order of the points differs from the order of their elevations, so a sorted path
    // would be noticed.
    for (double z : {10.0, 50.0, -20.0, 5.0})
        SharedDigiCoords().AddNew(568000 + z, 6212000, z, TekKvDigiType::gdt3D);
    QString shownName;
    // Called with the open dialog in place of a user. The cast relies on the create form being the
    // only dialog that this test opens.
    onDialog = [&](QDialog &d) {
        auto &form = static_cast<TfKalvoraToolsDigitizerCreate &>(d);
        // Every kind is offered; the movement digitizer chooses the path.
        EXPECT_TRUE(form.rbProfile->isEnabled());
        EXPECT_TRUE(form.rbRegion->isEnabled());
        EXPECT_TRUE(form.rbMovement->isChecked());
        // The offered name is read before the OK click, while the form still shows what it was
        // opened with.
        shownName = form.leName->text();
        // The form itself decides whether its input is accepted, and its answer becomes the result
        // of the dialog. A refusal would then show up as a missing path below.
        return form.OKClick() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
    // The double click returns only when the dialog is closed and the path is made, so the checks
    // can follow without a pump.
    SharedDigitizerTool(TekKvToolType::ttDigitizerMovement)->MouseDblClick();
    EXPECT_EQ(shownName, QStringLiteral("Movement Path"));
    const auto paths = TekKalvoraManager::GetKvObjectsOf<TekKvMovement>();
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0]->WaypointCount(), 4);
    EXPECT_TRUE(paths[0]->HandleVisible());
    // A new waypoint starts with the speed 500, which the dialog never asks for.
    EXPECT_DOUBLE_EQ(paths[0]->Waypoint(1)->Speed(), 500);
    // Waypoint 2 is the third point digitized, the one at -20, so the waypoints keep the order of
    // the points.
    EXPECT_NEAR(paths[0]->Waypoint(2)->Elevation(), -20, 1e-6);
    EXPECT_TRUE(SharedDigiCoords().IsEmpty()); // made: the points go
    // The next name is free.
    EXPECT_EQ(GetUniqueNameMovement(QString()), QStringLiteral("Movement Path1"));
    // The tools go first, then the objects, and the global pointer last, while the local scene
    // still exists.
    FreeDigitizerTools();
    DeleteAllSceneObjects(&scene);
    global.SetKalvora(nullptr);
}

TEST_F(Tools, ProfileAndRegionDigitizersMakeFencesThroughThePoints)
{
    TekKalvora scene(nullptr, true);
    global.SetKalvora(&scene);
    CreateBaseProject(&scene, true, false, false, false, false, false);
    CreateDigitizerTools();
    // One run for each tool: the tool that is double clicked and the name the form must offer for
    // its kind.
    struct Case
    {
        TekKvToolType Tool;
        QString Name;
    };
    for (const Case &c : {Case{TekKvToolType::ttDigitizerProfile, QStringLiteral("Profile")},
                          Case{TekKvToolType::ttDigitizerRegion, QStringLiteral("Region")}}) {
        // The three values give offsets of 100, 500 and -200 in easting and 100, 2500 and 400 in
        // northing. The points are therefore not in one line, and the region they enclose has an
        // area.
        for (double z : {10.0, 50.0, -20.0})
            SharedDigiCoords().AddNew(568000 + z * 10, 6212000 + z * z, z, TekKvDigiType::gdt3D);
        QString shownName;
        onDialog = [&](QDialog &d) {
            auto &form = static_cast<TfKalvoraToolsDigitizerCreate &>(d);
            // The automatic range is chosen explicitly, so the result does not depend on which
            // button the form has set when it opens.
            form.rbAuto->setChecked(true);
            shownName = form.leName->text();
            return form.OKClick() ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
        SharedDigitizerTool(c.Tool)->MouseDblClick();
        EXPECT_EQ(shownName, c.Name);
        // The points are used up, so the second turn starts from an empty list and the region too
        // gets exactly three nodes.
        EXPECT_TRUE(SharedDigiCoords().IsEmpty());
    }
    const auto profiles = TekKalvoraManager::GetKvObjectsOf<TekKvFenceProfile>();
    const auto regions = TekKalvoraManager::GetKvObjectsOf<TekKvFenceRegion>();
    ASSERT_EQ(profiles.size(), 1u);
    ASSERT_EQ(regions.size(), 1u);
    // Profile and region share the fence base class, so nodes, range and handles are checked by
    // the same lines for both.
    for (TekKvFence *f : {static_cast<TekKvFence *>(profiles[0]), static_cast<TekKvFence *>(regions[0])}) {
        ASSERT_EQ(f->FenceNodes()->Count(), 3);
        // The third point has the value -20, so its easting is 568000 - 200 = 567800.
        EXPECT_DOUBLE_EQ((*f->FenceNodes())[2]->Easting(), 567800);
        // Automatic range: 100 above the highest and below the lowest point.
        EXPECT_DOUBLE_EQ(f->Top(), 150);
        // The highest point is at 50 and the lowest at -20, which gives 50 + 100 = 150 and -20 -
        // 100 = -120.
        EXPECT_DOUBLE_EQ(f->Bottom(), -120);
        EXPECT_TRUE(f->HandlesVisible());
    }
    // Three nodes give two segments in the open profile. The region is closed from its last node
    // back to the first and so has a third.
    EXPECT_EQ(profiles[0]->SegmentCount(), 2);
    EXPECT_EQ(regions[0]->SegmentCount(), 3);
    // An empty name stands for the usual name of the kind. As "Profile" is taken by the object
    // just made, the next one gets a 1.
    EXPECT_EQ(GetUniqueNameProfile(QString()), QStringLiteral("Profile1"));
    FreeDigitizerTools();
    DeleteAllSceneObjects(&scene);
    global.SetKalvora(nullptr);
}

// The "Create Object From Digitized Points" form opened by a double click of
// the digitizer: the kind and "Automatic"/"Fixed" chosen decide which fields
// can be used; the fixed range's labels go with their fields.
TEST_F(Tools, CreateFormEnablesTheRangeFieldsByKindAndFixed)
{
    TekKalvora scene(nullptr, true);
    global.SetKalvora(&scene);
    CreateBaseProject(&scene, true, false, false, false, false, false);
    CreateDigitizerTools();
    for (double z : {10.0, 50.0})
        SharedDigiCoords().AddNew(568000 + z, 6212000, z, TekKvDigiType::gdt3D);
    struct Case
    {
        const char *Kind; // the radio button clicked
        bool Fixed;
        // The states expected after the clicks: the default buffer field, the two range buttons,
        // the two elevation fields, and the group for the top plot. Range can be true only where
        // the kind has a vertical range and Fixed is chosen.
        bool Buffer, AutoFixed, Range, TopPlot;
    } cases[] = {
        {"Profile", false, true, true, false, true},
        {"Profile", true, true, true, true, true},
        {"Region (Added to Open Maps)", false, false, true, false, false},
        {"Region (Added to Open Maps)", true, false, true, true, false},
        {"Movement Path", true, false, false, false, false},
        {"Movement Path", false, false, false, false, false},
    };
    // Counts the rows that ran to their end. If the dialog never opened, or a row was given up
    // early, no check inside it would run, and this number would show it.
    int checked = 0;
    onDialog = [&](QDialog &d) {
        auto &form = static_cast<TfKalvoraToolsDigitizerCreate &>(d);
        // All six rows use the same open form, so each must first undo what the one before it
        // chose.
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.Kind) + (c.Fixed ? " fixed" : " automatic"));
            QRadioButton *kind = nullptr;
            // The button is looked up by the text the user reads, so a changed caption fails the
            // row as well.
            for (QRadioButton *rb : form.findChildren<QRadioButton *>())
                if (rb->text() == QLatin1String(c.Kind))
                    kind = rb;
            if (!kind) {
                // The ASSERT macros return without a value and cannot be used in a function that
                // returns an int. The failure is recorded and the loop goes on to the next row.
                ADD_FAILURE() << "no kind " << c.Kind;
                continue;
            }
            // Fixed first (while it can be clicked), then the kind.
            form.rbProfile->click();
            (c.Fixed ? form.rbFixed : form.rbAuto)->click();
            // The kind is clicked last, so it must override the earlier choice. In the first
            // movement row Fixed has been chosen, and yet the elevation fields have to be
            // disabled.
            kind->click();
            EXPECT_EQ(form.seDefaultBuffer->isEnabled(), c.Buffer);
            EXPECT_EQ(form.rbAuto->isEnabled(), c.AutoFixed);
            EXPECT_EQ(form.rbFixed->isEnabled(), c.AutoFixed);
            EXPECT_EQ(form.seTopElevation->isEnabled(), c.Range);
            EXPECT_EQ(form.seBottomElevation->isEnabled(), c.Range);
            if (!form.lTopElevation || !form.lBottomElevation) {
                ADD_FAILURE() << "the range labels are missing";
                continue;
            }
            EXPECT_EQ(form.lTopElevation->text(), QStringLiteral("Top Elevation:"));
            EXPECT_EQ(form.lBottomElevation->text(), QStringLiteral("Bottom Elevation:"));
            EXPECT_EQ(form.lTopElevation->isEnabled(), c.Range);
            EXPECT_EQ(form.lBottomElevation->isEnabled(), c.Range);
            // Asks whether the group would be shown along with the form, so the answer does not
            // depend on the form itself being on the screen.
            EXPECT_EQ(form.gbTopPlot->isVisibleTo(&form), c.TopPlot);
            ++checked;
        }
        // The form is always cancelled here. Only its fields matter, and no object is made.
        return int(QDialog::Rejected);
    };
    SharedDigitizerTool(TekKvToolType::ttDigitizer)->MouseDblClick();
    EXPECT_EQ(checked, int(std::size(cases)));
    FreeDigitizerTools();
    DeleteAllSceneObjects(&scene);
    global.SetKalvora(nullptr);
}

TEST_F(Tools, NamesAndVerticalRangesOfNewObjects)
{
    // A number at the end is raised by one and loses its leading zeros: P007 gives 7 + 1 and so
    // P8, and Profile9 becomes Profile10. Without a number at the end a 1 is added, as for A1B,
    // whose digit is not last. An empty name stays empty.
    const std::pair<const char *, const char *> names[] = {
        {"P007", "P8"}, {"Profile", "Profile1"}, {"Profile9", "Profile10"}, {"", ""}, {"A1B", "A1B1"}};
    for (const auto &[in, out] : names)
        EXPECT_EQ(GetUniqueNameNumeric(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
    TqmCoords coords;
    for (double z : {10.0, 50.0, -20.0})
        coords.AddNew(0, 0, z);
    double top = 0, bottom = 0, midt = 0;
    // With false the range comes from the points and the two zeros passed in are ignored: 50 + 100
    // = 150 and -20 - 100 = -120. The results are written to the last three arguments.
    GetMidtElevation(false, 0, 0, coords, top, bottom, midt);
    EXPECT_EQ(top, 150);
    EXPECT_EQ(bottom, -120);
    // With true the given top and bottom count and the points do not: the middle of 30 and -10 is
    // 10.
    GetMidtElevation(true, 30, -10, coords, top, bottom, midt);
    EXPECT_EQ(midt, 10);
    TqmCoords none;
    // Without points the automatic range lies around elevation 0, so 100 above and below it.
    GetMidtElevation(false, 0, 0, none, top, bottom, midt);
    EXPECT_EQ(top, 100);
    EXPECT_EQ(bottom, -100);
}

namespace {

// A kind standing at one point, as pseudo wells and cylinders will.
class FakePointObject : public TekKvObject, public IekKvPointPlacedObject
{
public:
    // The object type and class name come from the caller, so this one class can take the place of
    // the pseudo well and of the cylinder.
    FakePointObject(TComponent *AOwner, TekKvObjectType AType, const QString &AClass)
        : TekKvObject(AOwner), FClass(AClass)
    {
        FObjectType = AType;
    }
    QString ClassName() const override { return FClass; }
    QObject *CreateEditor() override { return nullptr; }
    // The setters only record what they are given, so the test can read the values that the
    // creating functions chose.
    void SetMinMaxZ(double AMinZ, double AMaxZ) override
    {
        MinZ = AMinZ;
        MaxZ = AMaxZ;
    }
    void SetBodyColor(TColor AColor) override { Color = AColor; }
    // Once true it stays true. The creating code may reset the flag afterwards, and the test still
    // sees that it had been set.
    void SetFirstTimeCreated(bool AValue) override { FirstTimeSeen |= AValue; }
    // Counts the calls in place of opening a chart window.
    void ShowOrUpdateChart() override { ++Charts; }
    double MinZ = 0, MaxZ = 0;
    TColor Color = clNone;
    bool FirstTimeSeen = false;
    int Charts = 0;

private:
    QString FClass;
};

} // namespace

TEST_F(Tools, PseudoWellsAndCylindersFromTheFirstDigitizedPoint)
{
    TekKalvora scene(nullptr, true);
    global.SetKalvora(&scene);
    CreateBaseProject(&scene, true, false, false, false, false, false);
    TqmCoords none;
    TqmCoords at30;
    // Only the first point may decide the place and the elevation. The second, at elevation 99, is
    // there to be ignored.
    at30.AddNew(568000, 6212000, 30);
    at30.AddNew(568100, 6212100, 99);
    TqmCoords at200;
    at200.AddNew(569000, 6213000, 200);
    const QString well = QStringLiteral("TekKvPseudoWell");
    const QString cylinder = QStringLiteral("TekKvCylinderZ");

    // Without the classes: the reason, and a clear error when asked anyway.
    // (The program has its own vertical cylinder and pseudo well: they go for this test.)
    RegisterKvObjectClass(cylinder, {});
    // An empty creator takes the class out of the registry, as the checks that follow show.
    RegisterKvObjectClass(well, {});
    EXPECT_TRUE(DigitizedObjectUnavailableReason(well).startsWith(QStringLiteral("Not available")));
    EXPECT_TRUE(DigitizedObjectUnavailableReason(cylinder).startsWith(QStringLiteral("Not available")));
    // No points gives null even while the class is missing, so the points are looked at before the
    // class is. With a point the same call throws.
    EXPECT_EQ(CreatePseudoWell(QStringLiteral("Pseudo Well"), none), nullptr);
    EXPECT_THROW(CreatePseudoWell(QStringLiteral("Pseudo Well"), at30), EClassNotRegistered);
    EXPECT_THROW(CreateCylinderZ(QStringLiteral("Cylinder"), at30), EClassNotRegistered);

    // The creator gets the owner and returns a new object. The same class name is passed on, so
    // the object reports the name it is registered under.
    RegisterKvObjectClass(well, [](TComponent *o) {
        return new FakePointObject(o, TekKvObjectType::otPseudoWell, QStringLiteral("TekKvPseudoWell"));
    });
    RegisterKvObjectClass(cylinder, [](TComponent *o) {
        return new FakePointObject(o, TekKvObjectType::otCylinderZ, QStringLiteral("TekKvCylinderZ"));
    });
    EXPECT_TRUE(DigitizedObjectUnavailableReason(well).isEmpty());
    // Another tool is made active, so the return to the default tool checked at the end is an
    // actual change.
    SetActiveTool(TekKvToolType::ttPseudoWell);
    auto *first = dynamic_cast<FakePointObject *>(CreatePseudoWell(QStringLiteral("Pseudo Well"), at30));
    auto *second = dynamic_cast<FakePointObject *>(CreatePseudoWell(QStringLiteral("Pseudo Well"), at200));
    auto *cyl = dynamic_cast<FakePointObject *>(CreateCylinderZ(QStringLiteral("Cylinder"), at200));
    // The classes go again before anything can fail, so later tests see the program as it is.
    RegisterPseudoWellKvObjectClasses();
    RegisterCylindersKvObjectClasses();
    // From here on a failed assertion may leave the test, since the registry has its own classes
    // back.
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(cyl, nullptr);
    // The first well at elevation 30 takes -70 to 50 and stores it; the
    // second takes the stored range whatever its own elevation.
    EXPECT_DOUBLE_EQ(first->MinZ, -70);
    EXPECT_DOUBLE_EQ(first->MaxZ, 50);
    // The second well stands at 200. The same distances taken from its own elevation would give
    // 100 to 220, so -70 shows that the stored range was used.
    EXPECT_DOUBLE_EQ(second->MinZ, -70);
    EXPECT_DOUBLE_EQ(second->MaxZ, 50);
    EXPECT_EQ(first->Color, clGreen);
    EXPECT_TRUE(first->FirstTimeSeen);
    // The chart is asked for exactly once while the well is made.
    EXPECT_EQ(first->Charts, 1);
    EXPECT_NEAR(first->Easting(), 568000, 1e-6);
    EXPECT_NEAR(first->Northing(), 6212000, 1e-6);
    EXPECT_EQ(first->DisplayName(), QStringLiteral("Pseudo Well"));
    // Both wells were asked for under the same name, so the second gets the 1 added.
    EXPECT_EQ(second->DisplayName(), QStringLiteral("Pseudo Well1"));
    // The cylinder: from the point's elevation 100 up, red.
    EXPECT_DOUBLE_EQ(cyl->MinZ, 200);
    // The point is at 200, so the top is 200 + 100 = 300. The range stored for the wells has no
    // influence on the cylinder.
    EXPECT_DOUBLE_EQ(cyl->MaxZ, 300);
    EXPECT_EQ(cyl->Color, clRed);
    EXPECT_EQ(cyl->DisplayName(), QStringLiteral("Cylinder"));
    // Making one returns to the default tool.
    EXPECT_EQ(global.ActiveToolType(), TekKvToolType::ttDefault);
    DeleteAllSceneObjects(&scene);
    global.SetKalvora(nullptr);
}

// The program's own vertical cylinder made from a digitized point: at the
// point, from its elevation to 100 above, red.
TEST_F(Tools, VerticalCylinderFromADigitizedPoint)
{
    TekKalvora scene(nullptr, true);
    global.SetKalvora(&scene);
    CreateBaseProject(&scene, true, false, false, false, false, false);
    TqmCoords at;
    at.AddNew(568250, 6212750, -15);
    // Starts from another tool, so that ending in the default one can be put down to making the
    // cylinder.
    SetActiveTool(TekKvToolType::ttInfo);
    auto *cyl = dynamic_cast<TekKvCylinderZ *>(CreateCylinderZ(QStringLiteral("Cylinder"), at));
    ASSERT_NE(cyl, nullptr);
    EXPECT_NEAR(cyl->Easting(), 568250, 1e-6);
    EXPECT_NEAR(cyl->Northing(), 6212750, 1e-6);
    EXPECT_DOUBLE_EQ(cyl->MinZ(), -15);
    // The point's elevation is the bottom of the cylinder: -15 + 100 = 85. Its own elevation is
    // the middle of the two, (-15 + 85) / 2 = 35.
    EXPECT_DOUBLE_EQ(cyl->MaxZ(), 85);
    EXPECT_DOUBLE_EQ(cyl->Elevation(), 35);
    // The colour is read from the material that is drawn and not from a setting of the object:
    // full red, opaque.
    EXPECT_EQ(cyl->GLCylinder()->Material().FrontProperties().Diffuse(), osg::Vec4(1, 0, 0, 1));
    EXPECT_EQ(cyl->DisplayName(), QStringLiteral("Cylinder"));
    EXPECT_EQ(global.ActiveToolType(), TekKvToolType::ttDefault);
    DeleteAllSceneObjects(&scene);
    global.SetKalvora(nullptr);
}

// The program's pseudo well made from a digitized point: its first chart
// shows every surface and stores the choice; with a default well ("Save As
// Default") the next one is its copy at the new point.
TEST_F(Tools, PseudoWellFromADigitizedPointShowsItsFirstChart)
{
    TekKalvora scene(nullptr, true);
    global.SetKalvora(&scene);
    CreateBaseProject(&scene, true, false, false, false, false, false);
    TekKvObject *root = scene.KvRootObject();
    // The surface gets the root as its owner and must also be added as a child, which is what
    // makes it part of the scene tree.
    auto *surface = new TekKvSurface(root);
    surface->SetSilentDisplayName(QStringLiteral("Terrain"));
    root->AddChild(surface);
    auto grid = std::make_unique<TGrid>(TGridValueType::gvtDouble);
    grid->InitGrid(567000, 6211000, 569000, 6213000, 5, 5);
    // The grid has the same value everywhere, so the chart must show 12 at the well however it
    // takes values between the nodes. The well stands in the middle of the grid.
    grid->Fill(12);
    // The surface takes over the grid, and the local pointer is empty afterwards.
    surface->SetGrid(std::move(grid));
    TqmCoords at;
    at.AddNew(568000, 6212000, 30);

    auto *first = dynamic_cast<TekKvPseudoWell *>(CreatePseudoWell(QStringLiteral("Pseudo Well"), at));
    ASSERT_NE(first, nullptr);
    // The flag for the first time is already off again, since the first chart was shown while the
    // well was made.
    EXPECT_FALSE(first->IsFirstTimeCreated);
    // The two lists belong together by index: the surface's identifier in the one and its check
    // mark in the other.
    EXPECT_EQ(first->List2DGridsUID, QStringList{surface->UidString()});
    EXPECT_EQ(first->ListChecked2DGrids, std::vector<bool>{true});
    auto *chart = dynamic_cast<TekKvPseudoWellsForm *>(first->WellsChart());
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(chart->isVisible());
    // The only surface gives the only line. The count is asserted because the next line reads the
    // first entry.
    ASSERT_EQ(chart->Content().Lines.size(), 1u);
    EXPECT_DOUBLE_EQ(chart->Content().Lines[0].Value, 12);
    EXPECT_EQ(global.ActiveToolType(), TekKvToolType::ttDefault);

    // Copies are made by the object manager.
    TekKalvoraManager manager;
    global.SetKalvoraManager(&manager);
    // Values that a new well at elevation 0 would not be expected to have by itself, so finding
    // them in the next well shows that it is a copy.
    first->BarWidth = 11;
    first->SetMinMaxZ(-300, -200);
    // From now on new pseudo wells are made from this one and no longer from the built-in start
    // values.
    global.SetDefaultPseudoWell(first);
    TqmCoords next;
    next.AddNew(568500, 6212500, 0);
    auto *copy = dynamic_cast<TekKvPseudoWell *>(CreatePseudoWell(QStringLiteral("Pseudo Well"), next));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, first);
    EXPECT_EQ(copy->DisplayName(), QStringLiteral("Pseudo Well1"));
    EXPECT_EQ(copy->BarWidth, 11);
    EXPECT_DOUBLE_EQ(copy->MinZ(), -300);
    EXPECT_DOUBLE_EQ(copy->MaxZ(), -200);
    // The place comes from the new point and the rest from the default well. The copy also has its
    // own identifier, since objects are told apart by it.
    EXPECT_NEAR(copy->Easting(), 568500, 1e-6);
    EXPECT_NEAR(copy->Northing(), 6212500, 1e-6);
    EXPECT_NE(copy->UidString(), first->UidString());
    ASSERT_NE(copy->WellsChart(), nullptr);
    EXPECT_TRUE(dynamic_cast<QWidget *>(copy->WellsChart())->isVisible());
    // Cleared before the objects are deleted, or the global object would go on pointing to a
    // deleted well.
    global.SetDefaultPseudoWell(nullptr);
    DeleteAllSceneObjects(&scene);
    global.SetKalvoraManager(nullptr);
    global.SetKalvora(nullptr);
}

// A pseudo well or vertical cylinder made from a digitized point shows up in
// an open profile window at once: the window is redrawn and its main chart
// has the object's bar at its distance along the profile.
TEST_F(Tools, ObjectsFromDigitizedPointsAppearInOpenProfileWindows)
{
    TekKalvora scene(nullptr, true);
    global.SetKalvora(&scene);
    CreateBaseProject(&scene, true, false, false, false, false, false);
    TqmCoords nodes;
    // The profile runs straight east at one northing, so the distance along it is simply the
    // easting less 567000.
    nodes.AddNew(567000, 6212000, 0);
    nodes.AddNew(569000, 6212000, 0);
    TekKvFenceProfile *profile =
        CreateProfile(QStringLiteral("Section"), nodes, false, 100, -200, 100, -200, 100, -200);
    ASSERT_NE(profile, nullptr);
    profile->ShowProfileWindow();
    pump();
    auto *w = dynamic_cast<TfKvFenceProfileWindow *>(profile->ProfileWindow());
    ASSERT_NE(w, nullptr);
    // Its digitizer commands wait for digitized points and say so.
    SharedDigiCoords().Clear();
    // Called directly so that the state of the commands follows the list at once, without waiting
    // for a message.
    w->EnableDisable();
    QAction *clear = w->Action(QStringLiteral("aDigiClear"));
    ASSERT_NE(clear, nullptr);
    EXPECT_FALSE(clear->isEnabled());
    EXPECT_EQ(clear->toolTip(), QStringLiteral("There are no digitized points"));
    SharedDigiCoords().AddNew(567500, 6212000, 0, TekKvDigiType::gdtVert);
    w->EnableDisable();
    EXPECT_TRUE(clear->isEnabled());
    EXPECT_NE(clear->toolTip(), QStringLiteral("There are no digitized points"));
    // Emptied again, so the objects made below depend only on the points passed to them.
    SharedDigiCoords().Clear();
    struct Case
    {
        const char *Name;
        // Both creating functions have the same signature, so a pointer to either can be kept in
        // the table.
        TekKvObject *(*Create)(const QString &, const TqmCoords &);
        double E, N, Z;
    };
    // Both points lie beside the profile, one 30 to the north and the other 100 to the south. They
    // must be shown all the same.
    const Case cases[] = {{"pseudo well", &CreatePseudoWell, 567400, 6212030, 10},
                          {"cylinder", &CreateCylinderZ, 568250, 6211900, -50}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TqmCoords at;
        at.AddNew(c.E, c.N, c.Z);
        // Taken before the object is made. Exactly one more redraw is expected: none would leave
        // the window out of date, and two would be wasted work.
        const int refreshes = w->ChartRefreshCount();
        // The cast holds for the pseudo well too, because its class is derived from the vertical
        // cylinder.
        auto *o = dynamic_cast<TekKvCylinderZ *>(c.Create(QString::fromLatin1(c.Name), at));
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(w->ChartRefreshCount(), refreshes + 1);
        auto *b = dynamic_cast<TekKvProfileSeriesCylinderZ *>(w->Chart1()->FindProfileSeries(o));
        ASSERT_NE(b, nullptr);
        ASSERT_EQ(b->ChartSeriesList().Count(), 1);
        auto *bars = dynamic_cast<TekChartSeriesBars *>(b->ChartSeriesList().Items(0));
        ASSERT_NE(bars, nullptr);
        ASSERT_EQ(bars->Count(), 1);
        // The point is projected onto the profile, so its offset to the side drops out: 567400 -
        // 567000 = 400 for the well and 568250 - 567000 = 1250 for the cylinder.
        EXPECT_NEAR(bars->XValue(0), c.E - 567000, 1e-6);
        // The bar is drawn between its value and the origin of the series, so the bottom and the
        // top of the object are found in these two places.
        EXPECT_DOUBLE_EQ(bars->YValue(0), o->MinZ());
        EXPECT_DOUBLE_EQ(bars->YOrigin, o->MaxZ());
    }
    // The window is closed while the profile and the objects it shows still exist.
    profile->CloseProfileWindow();
    DeleteAllSceneObjects(&scene);
    global.SetKalvora(nullptr);
}

TEST_F(Tools, ProfileDigitizedInAMapAppearsInTheSceneAndBackInTheMap)
{
    TekKalvora scene(nullptr, true);
    global.SetKalvora(&scene);
    // The manager puts new profiles into the scene's profile group.
    TekKalvoraManager manager;
    global.SetKalvoraManager(&manager);
    CreateBaseProject(&scene, true, false, false, false, false, true, TqmExtent(567000, 570000, 6211000, 6214000));
    TekKvObject *group = nullptr;
    // The group is found by its display name among the children of the root. Its pointer is needed
    // later as the source of the map layer and as the parent expected of the new profile.
    for (int i = 0; i < scene.KvRootObject()->Count(); ++i)
        if (auto *o = dynamic_cast<TekKvObject *>(scene.KvRootObject()->Children(i));
            o && o->DisplayName() == QStringLiteral("Profiles"))
            group = o;
    ASSERT_NE(group, nullptr);
    // A map that shows the profile group (one profile in it so far).
    TqmCoords old;
    old.AddNew(567500, 6211500, 0);
    old.AddNew(568500, 6211500, 0);
    ASSERT_NE(CreateProfile(QStringLiteral("Old"), old, false, 100, -200, 100, -200, 100, -200), nullptr);
    TekKvRootMap *maps = scene.KvRootMap();
    auto *map = new TekKvMap(maps);
    maps->AddChild(map);
    map->SetDisplayName(QStringLiteral("Map"));
    // The map's cache goes into the temporary folder of the test.
    map->CacheManager()->SetCacheFolder(tmp.path());
    map->SetIsNewObject(true);
    map->SetVisible(true);
    auto *window = dynamic_cast<TfKvMapWindow *>(map->MapWindow());
    ASSERT_NE(window, nullptr);
    // The layer is made from the group and not from a single profile, so a profile added later
    // must appear in it. Its pointer is kept for that check.
    TekKvMapLayer *layer = map->CreateLayerObject(group);
    ASSERT_NE(layer, nullptr);
    // The clicks below are given in pixels, so the window gets a fixed size in which all of them
    // fall on the canvas.
    window->resize(700, 500);
    window->show();
    pump();
    // The view must be settled before any pixel is converted to map coordinates, since a later
    // zoom would give the same pixel another place.
    map->ZoomToSceneExtent();
    pump();

    // Without points the map's digitizer commands wait for them and say so.
    window->UpdateActionStates();
    for (const char *name : {"aDigiClear", "aDigiDeleteLast", "aDigiCreate", "aDigiSave"}) {
        EXPECT_FALSE(window->Action(QString::fromLatin1(name))->isEnabled()) << name;
        EXPECT_EQ(window->Action(QString::fromLatin1(name))->toolTip(), QStringLiteral("There are no digitized points"))
            << name;
    }
    // The map's profile digitizer is the program's shared tool.
    QAction *tool = window->Action(QStringLiteral("aToolDigitizerProfile"));
    ASSERT_TRUE(tool->isEnabled()) << tool->toolTip().toStdString();
    // The action belongs to the map window but changes the active tool of the whole program, as
    // the check after the pump shows.
    tool->trigger();
    pump();
    EXPECT_EQ(global.ActiveToolType(), TekKvToolType::ttDigitizerProfile);
    EXPECT_TRUE(tool->isChecked());

    TkvGisViewerWnd *canvas = window->Canvas();
    const QPoint clicks[] = {{150, 150}, {300, 220}, {450, 180}};
    // The places of the clicks in map coordinates, against which the lengths and the nodes of the
    // finished profile are compared.
    std::vector<TkvGisPoint> expected;
    for (const QPoint &p : clicks)
        expected.push_back(window->GIS()->ScreenToMap(p));
    QTest::mouseClick(canvas, Qt::LeftButton, {}, clicks[0]);
    QTest::mouseClick(canvas, Qt::LeftButton, {}, clicks[0] + QPoint(1, 1)); // within 2 pixels: no point
    QTest::mouseClick(canvas, Qt::LeftButton, {}, clicks[1]);
    pump();
    // Three clicks but two points, since the second click was too close to the first.
    ASSERT_EQ(SharedDigiCoords().Count(), 2);
    EXPECT_TRUE(window->Action(QStringLiteral("aDigiClear"))->isEnabled());
    // Working again, it shows its hint.
    EXPECT_EQ(window->Action(QStringLiteral("aDigiClear"))->toolTip(), QStringLiteral("Clear digitized points"));
    // The status line gives the position, the digitized length and the distance to the pointer.
    {
        // A move without buttons, as the pointer passes over the map.
        QMouseEvent hover(QEvent::MouseMove, QPointF(clicks[2]), canvas->mapToGlobal(QPointF(clicks[2])), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        // sendEvent hands the event over at once, so the status line is already up to date on
        // return.
        QApplication::sendEvent(canvas, &hover);
    }
    const auto *status = window->statusBar()->findChild<QLabel *>(QStringLiteral("lStatus"));
    ASSERT_NE(status, nullptr);
    const TkvGisPoint p2 = window->GIS()->ScreenToMap(clicks[2]);
    // The digitized length goes from the first point to the second, and the next length from there
    // to the pointer. The rejected click adds nothing to either.
    const double length = std::hypot(expected[1].X - expected[0].X, expected[1].Y - expected[0].Y);
    const double next = std::hypot(p2.X - expected[1].X, p2.Y - expected[1].Y);
    const QString unit = ProjectSettings()->UnitHandling().LengthLabel();
    // Each number in the number format of the user's settings.
    for (const QChar separator : {QLatin1Char('.'), QLatin1Char(',')}) {
        SCOPED_TRACE(QString(separator).toStdString());
        TScopedDecimalSeparator format(separator);
        // The text is put together when the pointer moves. The move is therefore repeated after
        // each change of the separator, or the label would keep its old format.
        QMouseEvent hover(QEvent::MouseMove, QPointF(clicks[2]), canvas->mapToGlobal(QPointF(clicks[2])), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &hover);
        EXPECT_EQ(status->text(), QStringLiteral("X: %1  Y: %2  Length: %3 %5  Next: %4 %5")
                                      .arg(FloatToStrFixed(p2.X, 1), FloatToStrFixed(p2.Y, 1),
                                           FloatToStrFixed(length, 1), FloatToStrFixed(next, 1), unit));
    }

    QString shownName;
    onDialog = [&](QDialog &d) {
        auto &form = static_cast<TfKalvoraToolsDigitizerCreate &>(d);
        form.rbAuto->setChecked(true);
        // The offered name is read before it is replaced. It is plain "Profile" because the
        // profile already in the scene is called "Old".
        shownName = form.leName->text();
        form.leName->setText(QStringLiteral("Digitized"));
        return form.OKClick() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
    // As the system delivers a double click: a click that adds the last
    // point, then the double click (its release adds none) that makes the profile.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, clicks[2]);
    // The double click opens the dialog and makes the profile before it returns. The pump after it
    // lets the map take in the change.
    QTest::mouseDClick(canvas, Qt::LeftButton, {}, clicks[2]);
    pump();
    EXPECT_EQ(shownName, QStringLiteral("Profile"));
    EXPECT_TRUE(SharedDigiCoords().IsEmpty());

    // The profile is in the scene, through the three points...
    TekKvFenceProfile *made = nullptr;
    // The scene holds two profiles by now, so the new one is picked by the name typed into the
    // form.
    for (TekKvFenceProfile *p : TekKalvoraManager::GetKvObjectsOf<TekKvFenceProfile>())
        if (p->DisplayName() == QStringLiteral("Digitized"))
            made = p;
    ASSERT_NE(made, nullptr);
    // Three nodes, so the double click added no fourth point on top of the last one.
    ASSERT_EQ(made->FenceNodes()->Count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR((*made->FenceNodes())[i]->Easting(), expected[size_t(i)].X, 1e-6);
        EXPECT_NEAR((*made->FenceNodes())[i]->Northing(), expected[size_t(i)].Y, 1e-6);
    }
    // The profile was put into the group that the map layer was made from, which is how it reaches
    // the map.
    EXPECT_EQ(made->Parent(), group);
    // ...and back in the map as a line of the profiles layer.
    auto *v = dynamic_cast<TkvGisLayerVector *>(layer->GISLayer());
    ASSERT_NE(v, nullptr);
    const TkvGisShape *line = nullptr;
    // The shapes carry the display name of their object in the field ID, so the new line can be
    // told from that of the older profile.
    for (int i = 0; i < v->ShapeCount(); ++i)
        if (v->GetField(v->Shape(i), QStringLiteral("ID")).toString() == QStringLiteral("Digitized"))
            line = v->Shape(i);
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->Points.size(), 3u);
    EXPECT_NEAR(line->Points[2].X, expected[2].X, 1e-6);

    // The measure tool measures in its own list; switching away clears it.
    window->Action(QStringLiteral("aToolMeasure"))->trigger();
    pump();
    QTest::mouseClick(canvas, Qt::LeftButton, {}, clicks[0]);
    QTest::mouseClick(canvas, Qt::LeftButton, {}, clicks[1]);
    pump();
    // Both clicks went to the measured points, and the list for digitizing is still empty after
    // the profile was made.
    EXPECT_EQ(MeasureDigiCoords().Count(), 2);
    EXPECT_TRUE(SharedDigiCoords().IsEmpty());
    window->Action(QStringLiteral("aToolPan"))->trigger();
    pump();
    EXPECT_TRUE(MeasureDigiCoords().IsEmpty());
    EXPECT_TRUE(window->Action(QStringLiteral("aToolPan"))->isChecked());
    EXPECT_FALSE(IsDigitizerToolType(global.ActiveToolType()));

    // "Save Digitized Points..." writes them and empties the list; a file that
    // cannot be written is told and the points stay.
    window->Action(QStringLiteral("aToolDigitizer"))->trigger();
    pump();
    QTest::mouseClick(canvas, Qt::LeftButton, {}, clicks[0]);
    QTest::mouseClick(canvas, Qt::LeftButton, {}, clicks[1]);
    pump();
    ASSERT_EQ(SharedDigiCoords().Count(), 2);
    QString answerFile = tmp.path(); // a folder: cannot be written as a file
    // Replaces the question for a file name and returns the handler used until now. The name is
    // captured by reference, so a new value in answerFile changes the next answer without another
    // handler.
    TFileNameHandler oldFileUi = SetFileNameUi([&](TFileNameQuestion &q) {
        q.FileName = answerFile;
        return true;
    });
    // Earlier messages are dropped, so the count of 1 below is the one about the failed save.
    asked.clear();
    QAction *save = window->Action(QStringLiteral("aDigiSave"));
    ASSERT_TRUE(save->isEnabled());
    save->trigger();
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(SharedDigiCoords().Count(), 2);
    answerFile = tmp.filePath(QStringLiteral("points.csv"));
    save->trigger();
    // Put back before the assertions, because the handler refers to local variables and must not
    // stay in use once the test is left.
    SetFileNameUi(oldFileUi);
    EXPECT_TRUE(SharedDigiCoords().IsEmpty());
    QFile csv(answerFile);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QStringList lines =
        QString::fromUtf8(csv.readAll()).split(QRegularExpression(QStringLiteral("\\r?\\n")), Qt::SkipEmptyParts);
    // The header and one line for each of the two points. The empty piece after the last line end
    // is skipped by the split.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("X;Y;Z"));

    // The cylinder and virtual well tools make their object at the clicked
    // point, which the map then shows; a second click on the spot makes none.
    struct ObjectTool
    {
        // The action that chooses the tool, the type of object it makes, and the pixel to click.
        // The two pixels are far apart, so the second click is not taken for a repeat of the
        // first.
        const char *Action;
        TekKvObjectType Type;
        QPoint At;
    } objectTools[] = {{"aToolDigitizerCylinderZ", TekKvObjectType::otCylinderZ, {200, 300}},
                       {"aToolPseudoWell", TekKvObjectType::otPseudoWell, {400, 320}}};
    for (const ObjectTool &o : objectTools) {
        SCOPED_TRACE(o.Action);
        QAction *a = window->Action(QString::fromLatin1(o.Action));
        ASSERT_TRUE(a->isEnabled()) << a->toolTip().toStdString();
        a->trigger();
        pump();
        const int layers = map->Layers()->Count();
        // Counts the objects of this type in the whole scene. It is a function because it is
        // needed before the first click and after both.
        const auto count = [&] {
            int n = 0;
            for (TekKvObject *x : TekKalvoraManager::GetKvObjectsOf<TekKvObject>())
                n += x->OwnObjectType() == o.Type ? 1 : 0;
            return n;
        };
        const int before = count();
        QTest::mouseClick(canvas, Qt::LeftButton, {}, o.At);
        pump();
        ASSERT_EQ(count(), before + 1);
        TekKvObject *madeObject = nullptr;
        for (TekKvObject *x : TekKalvoraManager::GetKvObjectsOf<TekKvObject>())
            if (x->OwnObjectType() == o.Type)
                madeObject = x;
        ASSERT_NE(madeObject, nullptr);
        // The object must stand where the pixel is on the map now, after the new object has been
        // taken into the view.
        const TkvGisPoint m = window->GIS()->ScreenToMap(o.At);
        EXPECT_NEAR(madeObject->Easting(), m.X, 1e-6);
        EXPECT_NEAR(madeObject->Northing(), m.Y, 1e-6);
        // The new object brings one layer of its own into the map.
        EXPECT_EQ(map->Layers()->Count(), layers + 1);
        // The click's point was used to make the object and does not stay behind for the next
        // tool.
        EXPECT_TRUE(SharedDigiCoords().IsEmpty());
        // One pixel beside the first click, as from an unsteady double click.
        QTest::mouseClick(canvas, Qt::LeftButton, {}, o.At + QPoint(1, 0));
        pump();
        EXPECT_EQ(count(), before + 1);
    }

    // The pointer tool's rectangle: while it is dragged the status line gives
    // its width, height and area up to the pointer.
    SetActiveTool(TekKvToolType::ttDefault);
    window->Action(QStringLiteral("aToolDefault"))->trigger();
    pump();
    {
        const QPoint from(150, 150), to(270, 210);
        // The button stays down until the release below, so the move in between counts as
        // dragging. The move event has to name the pressed button itself.
        QTest::mousePress(canvas, Qt::LeftButton, {}, from);
        QMouseEvent drag(QEvent::MouseMove, QPointF(to), canvas->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(canvas, &drag);
        const TkvGisPoint a = window->GIS()->ScreenToMap(from), b = window->GIS()->ScreenToMap(to);
        // Northing grows upwards while pixels are counted downwards, so dragging down gives a
        // negative difference. The absolute values make the direction irrelevant.
        const double w = std::fabs(b.X - a.X), h = std::fabs(b.Y - a.Y);
        const double area = w * h * ProjectSettings()->UnitHandling().GetXYAreaConversionFactor();
        // Guards the comparison that follows: the expected text has the area without decimals, and
        // the rectangle chosen here must be small enough for that format.
        EXPECT_LE(area, 1000000.0) << "a rectangle shown as a whole number";
        EXPECT_EQ(status->text(), QStringLiteral("X: %1  Y: %2  Width: %3  Height: %4  Area: %5 %6")
                                      .arg(FloatToStrFixed(b.X, 1), FloatToStrFixed(b.Y, 1), FloatToStrFixed(w, 1),
                                           FloatToStrFixed(h, 1), FloatToStrFixed(area, 0),
                                           ProjectSettings()->UnitHandling().AreaLabel()));
        // Ends the drag, so no pressed button is carried over into the closing steps.
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
        pump();
    }

    // The window is hidden before the objects it draws are deleted.
    window->hide();
    // The shared tools' scene nodes go before the scene.
    SetActiveTool(TekKvToolType::ttDefault);
    FreeDigitizerTools();
    DeleteAllSceneObjects(&scene);
    global.SetKalvoraManager(nullptr);
    global.SetKalvora(nullptr);
}

TEST_F(Tools, CameraSymbolInAMapMovesAndTurnsTheSceneCamera)
{
    TekKalvora scene(nullptr, true);
    global.SetKalvora(&scene);
    TekKalvoraManager manager;
    global.SetKalvoraManager(&manager);
    CreateBaseProject(&scene, true, false, true, false, true, true, TqmExtent(567000, 570000, 6211000, 6214000));
    const auto cameras = TekKalvoraManager::GetKvObjectsOf<TekKvCamera>();
    ASSERT_FALSE(cameras.empty());
    TekKvCamera *camera = cameras.front();
    // A known place inside the extent of the scene, and a heading of 45 that none of the turns
    // below expects, so each result must come from the pointer.
    camera->SetEasting(568000);
    camera->SetNorthing(6212000);
    camera->SetCompasAngle(45);
    TqmCoords old;
    old.AddNew(567500, 6211500, 0);
    old.AddNew(568500, 6211500, 0);
    ASSERT_NE(CreateProfile(QStringLiteral("Old"), old, false, 100, -200, 100, -200, 100, -200), nullptr);

    TekKvRootMap *maps = scene.KvRootMap();
    auto *map = new TekKvMap(maps);
    maps->AddChild(map);
    map->SetDisplayName(QStringLiteral("Map"));
    map->CacheManager()->SetCacheFolder(tmp.path());
    map->SetIsNewObject(true);
    map->SetVisible(true);
    auto *window = dynamic_cast<TfKvMapWindow *>(map->MapWindow());
    ASSERT_NE(window, nullptr);
    TekKvObject *group = nullptr;
    for (int i = 0; i < scene.KvRootObject()->Count(); ++i)
        if (auto *o = dynamic_cast<TekKvObject *>(scene.KvRootObject()->Children(i));
            o && o->DisplayName() == QStringLiteral("Profiles"))
            group = o;
    ASSERT_NE(map->CreateLayerObject(group), nullptr);
    window->resize(700, 500);
    window->Show();
    pump();
    map->ZoomToSceneExtent();
    // Called directly so that the window has dealt with its layers before its symbols are looked
    // at.
    window->LayersChanged();
    pump();

    // One symbol per camera and light source, the camera's over its plan position.
    TekKvMapCamera *symbol = nullptr;
    int lights = 0;
    // The controls are held by smart pointers and are of different kinds. The casts sort them, and
    // the camera's symbol is recognised by the camera it belongs to.
    for (const auto &c : window->MapControls()) {
        if (auto *s = dynamic_cast<TekKvMapCamera *>(c.get()); s && s->KvCamera() == camera)
            symbol = s;
        lights += dynamic_cast<TekKvMapLightSource *>(c.get()) ? 1 : 0;
    }
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(lights, int(TekKalvoraManager::GetKvObjectsOf<TekKvLightSource>().size()));
    EXPECT_TRUE(symbol->isVisible());
    const QPointF at = window->GIS()->MapToScreen({568000, 6212000});
    // Whole pixels are used for the symbol while the map gives fractions, so the comparison below
    // allows a difference of one pixel.
    const QPoint centre = symbol->geometry().topLeft() + QPoint(symbol->width() / 2, symbol->height() / 2);
    EXPECT_LE(std::abs(centre.x() - at.x()), 1);
    EXPECT_LE(std::abs(centre.y() - at.y()), 1);

    // Dragging the symbol moves the camera in the plan and tells every window.
    const QPoint mid(symbol->width() / 2, symbol->height() / 2);
    // Emptied right before the drag, so the message found afterwards was caused by it.
    messages.clear();
    QTest::mousePress(symbol, Qt::LeftButton, {}, mid);
    QTest::mouseMove(symbol, mid + QPoint(40, 20));
    QTest::mouseRelease(symbol, Qt::LeftButton, {}, mid + QPoint(40, 20));
    pump();
    // The camera moves by as much as the pointer did: the old centre plus 40 pixels to the right
    // and 20 down, converted to map coordinates.
    const TkvGisPoint target = window->GIS()->ScreenToMap(centre + QPoint(40, 20));
    EXPECT_NEAR(camera->Easting(), target.X, 1e-6);
    EXPECT_NEAR(camera->Northing(), target.Y, 1e-6);
    // The direction is checked on its own: right on the screen is further east, and down is
    // further south.
    EXPECT_GT(camera->Easting(), 568000);
    EXPECT_LT(camera->Northing(), 6212000);
    EXPECT_TRUE(posted(KvMapMsg::CameraMoved));

    // Ctrl with the pointer turns it: straight above is north, to the right east;
    // within 20 pixels of the centre nothing changes.
    struct Turn
    {
        // Measured in pixels from the centre of the symbol, with y counted downwards, so (0, -40)
        // is straight above it.
        QPoint Offset;
        double Heading;
    } turns[] = {{{0, -40}, 0}, {{40, 0}, 90}, {{0, 40}, 180}, {{10, 5}, 180}};
    // The order of the rows matters. The last offset, (10, 5), is only about 11 pixels from the
    // centre, so the heading must still be the 180 of the row before it. Taken as a direction it
    // would give about 117.
    for (const Turn &t : turns) {
        QMouseEvent move(QEvent::MouseMove, QPointF(mid + t.Offset), symbol->mapToGlobal(QPointF(mid + t.Offset)),
                         Qt::NoButton, Qt::NoButton, Qt::ControlModifier);
        // Sent straight to the symbol, so it arrives even where the offset lies outside the
        // symbol's own area.
        QApplication::sendEvent(symbol, &move);
        // Headings compared on the circle (north may read 0 or 360).
        const double d = std::fmod(std::fabs(camera->CompasAngle() - t.Heading), 360.0);
        // The smaller way round the circle is compared. A reading of 359.9999999 for north gives a
        // difference of almost 360, and 360 less that is nearly 0.
        EXPECT_NEAR(std::min(d, 360.0 - d), 0, 1e-6) << t.Offset.x() << "," << t.Offset.y();
    }

    window->hide();
    // The objects are deleted while the manager and the scene are still set, and only then are the
    // global pointers to these local objects cleared.
    DeleteAllSceneObjects(&scene);
    global.SetKalvoraManager(nullptr);
    global.SetKalvora(nullptr);
}
