// The extent frame's checks and messages, and the scene extent dialog: size
// and extent kept in step, rounding and the favourites list with its files.
#include "kvExtentFrame.h"

#include "kvKalvoraSettings.h"
#include "qmGrid.h"
#include "qmTypes.h"
#include "qmUtils.h"

#include "TestUtils.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test runs with a message handler that records the text in place of the real one, so a
// failing check can be asserted by its wording and no dialog waits for a click. ProjectSettings()
// is shared between tests, and some of them change its scene extent or favourites, so it is reset
// both before and after each test.
class ExtentFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetProjectSettings();
        // The lambda captures this fixture, so it must not stay installed after the fixture is
        // gone; TearDown puts the previous handler back. Returning mrOk lets the caller go on as
        // if the user had pressed OK.
        oldHandler = SetMessageDlgHandler([this](const QString &text, TMsgDlgType, TMsgDlgButtons) {
            messages << text;
            return TModalResult::mrOk;
        });
    }
    void TearDown() override
    {
        SetMessageDlgHandler(oldHandler);
        ResetProjectSettings();
    }
    QStringList messages;
    TMessageDlgHandler oldHandler;
};

// One row of the min/max table. Message and Focus are compared only when Pass is false, so passing
// rows leave them empty.
struct CheckCase
{
    TqmExtent Frame;
    bool Pass;
    const char *Message; // message on failure
    const char *Focus;   // edit focused on failure
};

} // namespace

TEST_F(ExtentFrameTest, MinMaxCheckNamesTheAxisThatIsWrong)
{
    // Bounds are given as MinX, MaxX, MinY, MaxY. Each axis is tried both equal and reversed,
    // since the minimum must be strictly less. No row has both axes wrong, so the table does not
    // fix which one is reported first.
    const CheckCase cases[] = {
        {TqmExtent(0, 100, 0, 50), true, "", ""},
        {TqmExtent(100, 100, 0, 50), false, "Min X must be less than Max X!", "seMinX"},
        {TqmExtent(200, 100, 0, 50), false, "Min X must be less than Max X!", "seMinX"},
        {TqmExtent(0, 100, 50, 50), false, "Min Y must be less than Max Y!", "seMinY"},
        {TqmExtent(0, 100, 60, 50), false, "Min Y must be less than Max Y!", "seMinY"},
    };
    for (const CheckCase &c : cases) {
        TfrKalvoraExtent frame;
        frame.show();
        frame.InitControls(c.Frame);
        messages.clear();
        EXPECT_EQ(frame.ValidateMinMax(), c.Pass) << c.Message;
        if (c.Pass) {
            EXPECT_TRUE(messages.isEmpty());
        } else {
            EXPECT_EQ(messages, QStringList{QString::fromLatin1(c.Message)});
            // focusWidget() gives the child that last asked for focus, even if the window is not
            // the active one, so the result does not depend on the window manager.
            QWidget *fw = frame.focusWidget();
            ASSERT_NE(fw, nullptr);
            // If the focused widget has no name, its parent's name is used, so an unnamed child
            // inside a named edit still counts as that edit.
            const QString name =
                fw->objectName().isEmpty() && fw->parentWidget() ? fw->parentWidget()->objectName() : fw->objectName();
            EXPECT_EQ(name, QString::fromLatin1(c.Focus));
        }
    }
}

TEST_F(ExtentFrameTest, EqualBoundsAreNotPopulated)
{
    TfrKalvoraExtent frame;
    // Both axes need a real span: X is 500 to 500 here, so a Y span of 10 does not help. The next
    // two cases bracket the tolerance: a span of 0.0015 counts, one of 0.0004 does not.
    frame.InitControls(TqmExtent(500, 500, 0, 10));
    EXPECT_FALSE(frame.Populated());
    frame.InitControls(TqmExtent(500, 500.0015, 0, 0.0015));
    EXPECT_TRUE(frame.Populated());
    frame.InitControls(TqmExtent(500, 500.0004, 0, 10));
    EXPECT_FALSE(frame.Populated());
}

TEST_F(ExtentFrameTest, OverlapCountsTouchingEdgesAndGivesTheCallersMessage)
{
    TfrKalvoraExtent frame;
    frame.InitControls(TqmExtent(0, 100, 0, 100));
    struct
    {
        TqmExtent Other;
        bool Pass;
    } cases[] = {
        {TqmExtent(50, 150, 50, 150), true},    // partly
        {TqmExtent(100, 200, 0, 100), true},    // touches at the east edge
        {TqmExtent(0, 100, -50, 0), true},      // touches at the south edge
        {TqmExtent(100.5, 200, 0, 100), false}, // apart in X
        {TqmExtent(0, 100, 101, 200), false},   // apart in Y
    };
    for (const auto &c : cases) {
        messages.clear();
        EXPECT_EQ(frame.ValidateOverlap(c.Other, QStringLiteral("No overlap")), c.Pass);
        // A message must appear exactly when the check fails; a passing check stays silent.
        EXPECT_EQ(messages.isEmpty(), c.Pass);
        if (!c.Pass)
            EXPECT_EQ(messages.first(), QStringLiteral("No overlap"));
    }
    // The grid and frame forms test the same bounds.
    TGrid grid;
    // InitGrid takes corners (X and Y of the minimum, then of the maximum), unlike TqmExtent,
    // which takes both X bounds first. This grid meets the frame only in the point 100, 100, and
    // that still counts as overlap.
    grid.InitGrid(100, 100, 200, 200, 11, 11);
    EXPECT_TRUE(frame.ValidateOverlap(grid, QStringLiteral("x")));
    TfrKalvoraExtent other;
    other.InitControls(TqmExtent(-300, -200, 0, 100));
    EXPECT_FALSE(frame.ValidateOverlap(other, QStringLiteral("apart")));
    EXPECT_EQ(messages.last(), QStringLiteral("apart"));
}

TEST_F(ExtentFrameTest, ContainHonoursTheMargin)
{
    TfrKalvoraExtent frame;
    frame.InitControls(TqmExtent(0, 100, 0, 100));
    TGrid grid;
    // X runs from -5 to 100 and Y from 0 to 105, so the grid sticks out by 5 on the west and north
    // sides. A margin of 4.9 is too small and 5 is just enough, so the limit itself is included.
    grid.InitGrid(-5, 0, 100, 105, 11, 11);
    EXPECT_FALSE(frame.ValidateContain(grid, QStringLiteral("Grid outside"), 0));
    EXPECT_EQ(messages, QStringList{QStringLiteral("Grid outside")});
    EXPECT_FALSE(frame.ValidateContain(grid, QStringLiteral("Grid outside"), 4.9));
    EXPECT_TRUE(frame.ValidateContain(grid, QStringLiteral("Grid outside"), 5));

    TfrKalvoraExtent inner;
    // An identical extent is contained even with margin 0.
    inner.InitControls(TqmExtent(0, 100, 0, 100));
    EXPECT_TRUE(frame.ValidateContain(inner, QStringLiteral("m"), 0));
    inner.InitControls(TqmExtent(0, 100.5, 0, 100));
    EXPECT_FALSE(frame.ValidateContain(inner, QStringLiteral("m"), 0));
}

TEST_F(ExtentFrameTest, SquareMustBeExact)
{
    TfrKalvoraExtent frame;
    frame.InitControls(TqmExtent(10, 110, 20, 120));
    EXPECT_TRUE(frame.ValidateSquare());
    // The sides are 100 and 100.001, so a difference in the third decimal is enough to fail.
    frame.InitControls(TqmExtent(10, 110, 20, 120.001));
    EXPECT_FALSE(frame.ValidateSquare());
    EXPECT_EQ(messages, QStringList{QStringLiteral("Extent must be a square!")});
}

TEST_F(ExtentFrameTest, FailedCheckShowsTheTabHoldingTheFrame)
{
    QTabWidget tabs;
    tabs.addTab(new QWidget, QStringLiteral("first"));
    auto *page = new QWidget;
    // The frame is a child of the page, and addTab hands the page to the tab widget, which deletes
    // both.
    auto *frame = new TfrKalvoraExtent(page);
    tabs.addTab(page, QStringLiteral("extent"));
    tabs.setCurrentIndex(0);
    tabs.show();
    frame->InitControls(TqmExtent(10, 5, 0, 10));
    EXPECT_FALSE(frame->ValidateMinMax());
    // The check has to bring the frame's tab forward, or the user would get a message about an
    // edit that is hidden.
    EXPECT_EQ(tabs.currentIndex(), 1);
}

TEST_F(ExtentFrameTest, ReadOnlyModeAndReadBack)
{
    TfrKalvoraExtent frame;
    EXPECT_TRUE(frame.AllowChange());
    // QDoubleSpinBox clamps values to its range, so a lower maximum would silently change large
    // coordinates.
    EXPECT_EQ(frame.seMaxX->maximum(), 1e9);
    EXPECT_EQ(frame.seMaxY->maximum(), 1e9);
    frame.SetAllowChange(false);
    EXPECT_TRUE(frame.seMinX->isReadOnly());
    // The button writes to the bounds, so it is locked together with the edits.
    EXPECT_FALSE(frame.bGetDefault->isEnabled());
    frame.SetAllowChange(true);
    EXPECT_FALSE(frame.seMaxY->isReadOnly());
    EXPECT_TRUE(frame.bGetDefault->isEnabled());

    ProjectSettings()->SceneExtent() = TqmExtent(1000, 3000, 2000, 5000, -10, 10);
    frame.bGetDefault->click();
    // The Z values differ from the -10 and 10 in the settings, so a Z bound copied by mistake
    // would show up.
    TqmExtent e(0, 0, 0, 0, -7, 8);
    frame.ReadControls(e);
    EXPECT_EQ(e.MinX(), 1000);
    EXPECT_EQ(e.MaxX(), 3000);
    EXPECT_EQ(e.MinY(), 2000);
    EXPECT_EQ(e.MaxY(), 5000);
    EXPECT_EQ(e.MinZ(), -7); // Z bounds untouched
    EXPECT_EQ(e.MaxZ(), 8);
}

// ---------------------------------------------------------------- editor

TEST_F(ExtentFrameTest, SizeAndExtentStayInStep)
{
    TfKalvoraExtentEditor ed;
    ed.frSceneExtent->InitControls(TqmExtent(600000, 601000, 6200000, 6200500));
    EXPECT_EQ(ed.seWidth->value(), 1000);
    EXPECT_EQ(ed.seHeight->value(), 500);
    EXPECT_EQ(ed.seArea->value(), 500000);

    // A new width keeps MinX and moves MaxX: 600000 + 2000 = 602000. The area follows as 2000 *
    // 500 = 1000000. Width is read again below because the changed bound feeds back into the size
    // edits and must not alter it.
    ed.seWidth->setValue(2000);
    EXPECT_EQ(ed.frSceneExtent->MaxX(), 602000);
    EXPECT_EQ(ed.frSceneExtent->MinX(), 600000);
    EXPECT_EQ(ed.seArea->value(), 1000000);
    EXPECT_EQ(ed.seWidth->value(), 2000);

    ed.seHeight->setValue(300);
    EXPECT_EQ(ed.frSceneExtent->MaxY(), 6200300);
    EXPECT_EQ(ed.seArea->value(), 600000);

    // Editing a bound updates width and area, and leaves the other bounds.
    ed.frSceneExtent->seMinX->setValue(601000);
    EXPECT_EQ(ed.seWidth->value(), 1000);
    EXPECT_EQ(ed.frSceneExtent->MaxX(), 602000);
}

TEST_F(ExtentFrameTest, RoundSnapsToHundreds)
{
    TfKalvoraExtentEditor ed;
    ed.frSceneExtent->InitControls(TqmExtent(612345.7, 613012.2, 6170050, 6170980));
    ed.bRound->click();
    TqmExtent expected(612345.7, 613012.2, 6170050, 6170980);
    // The expected bounds come from the same rounding on a separate extent. Only MinX is also
    // pinned to a number: 612345.7 becomes 612300.
    expected.RoundExtent2D(100);
    EXPECT_EQ(ed.frSceneExtent->MinX(), 612300);
    EXPECT_EQ(ed.frSceneExtent->MaxX(), expected.MaxX());
    EXPECT_EQ(ed.frSceneExtent->MinY(), expected.MinY());
    EXPECT_EQ(ed.frSceneExtent->MaxY(), expected.MaxY());
    EXPECT_EQ(ed.seWidth->value(), expected.Width());
}

TEST_F(ExtentFrameTest, FavouritesAddUseDeleteClear)
{
    // The queue scripts the name prompt: first an empty name, then a valid one. Once it is used up
    // the query returns false, which stands for Cancel.
    QStringList answers{QString(), QStringLiteral("Home")};
    auto old = TfKalvoraExtentEditor::SetFavoriteNameQuery([&](QString &name) {
        if (answers.isEmpty())
            return false;
        name = answers.takeFirst();
        return true;
    });
    TfKalvoraExtentEditor ed;
    ed.frSceneExtent->InitControls(TqmExtent(100, 200, 300, 400));
    ed.show();
    // An empty list still shows one blank row, so rowCount() cannot be used to tell whether there
    // are favourites.
    EXPECT_EQ(ed.sgFavorites->rowCount(), 1); // one empty row
    EXPECT_FALSE(ed.bClearAll->isEnabled());
    EXPECT_FALSE(ed.bUseSelected->isEnabled());

    // An empty name asks again; the second answer is used.
    ed.bAddFavorite->click();
    // The editor works directly on the list in the project settings, so adding and deleting take
    // effect without Apply.
    TekKvExtentFavorites &favs = ProjectSettings()->ExtentFavorites();
    ASSERT_EQ(favs.Count(), 1);
    EXPECT_EQ(favs.Items(0)->DisplayName, QStringLiteral("Home"));
    EXPECT_EQ(favs.Items(0)->Extent().MaxY(), 400);
    EXPECT_EQ(ed.SelectedFavorite(), 0);
    EXPECT_TRUE(ed.bDelete->isEnabled());
    EXPECT_TRUE(ed.bClearAll->isEnabled());

    // Cancel adds nothing.
    ed.bAddFavorite->click();
    EXPECT_EQ(favs.Count(), 1);

    // Two favourites with the frame's extent: the first is selected on refill.
    auto twin = std::make_unique<TekKvExtentFavorite>();
    twin->DisplayName = QStringLiteral("Twin");
    // MinX is 0.005 away from the frame's 100. Whichever entries match, the earlier one must stay
    // selected.
    twin->Extent() = TqmExtent(100.005, 200, 300, 400);
    // Add receives the pointer by move, so twin must not be used after this.
    favs.Add(std::move(twin));
    auto far = std::make_unique<TekKvExtentFavorite>();
    far->DisplayName = QStringLiteral("Far");
    far->Extent() = TqmExtent(5000, 6000, 7000, 8000);
    favs.Add(std::move(far));
    ed.FillFavorites();
    EXPECT_EQ(ed.SelectedFavorite(), 0);

    // Rows follow the order of the list: 0 is Home, 1 is Twin and 2 is Far.
    ed.sgFavorites->selectRow(2);
    ed.bUseSelected->click();
    EXPECT_EQ(ed.frSceneExtent->MinX(), 5000);
    EXPECT_EQ(ed.frSceneExtent->MaxY(), 8000);

    // Removing the middle entry moves Far from index 2 to 1, which shows that the selected row was
    // deleted and not the first or last.
    ed.sgFavorites->selectRow(1);
    ed.bDelete->click();
    ASSERT_EQ(favs.Count(), 2);
    EXPECT_EQ(favs.Items(1)->DisplayName, QStringLiteral("Far"));

    ed.bClearAll->click();
    EXPECT_EQ(favs.Count(), 0);
    EXPECT_EQ(ed.sgFavorites->rowCount(), 1);
    EXPECT_FALSE(ed.bClearAll->isEnabled());
    EXPECT_FALSE(ed.bDelete->isEnabled());
    // The query refers to the local answers list, so it must not outlive this test.
    TfKalvoraExtentEditor::SetFavoriteNameQuery(old);
}

TEST_F(ExtentFrameTest, FavouritesFileRoundTripAndBadLine)
{
    QTemporaryDir dir;
    TekKvExtentFavorites &favs = ProjectSettings()->ExtentFavorites();
    auto a = std::make_unique<TekKvExtentFavorite>();
    a->DisplayName = QStringLiteral("Århus");
    a->Extent() = TqmExtent(570000, 580000, 6220000, 6230000);
    favs.Add(std::move(a));

    TfKalvoraExtentEditor ed;
    const QString file = dir.filePath(QStringLiteral("fav.txt"));
    ASSERT_TRUE(ed.ExportFavorites(file));
    const QByteArray bytes = kvtest::readFile(file);
    // In Windows-1252 the letter Å is the single byte C5, while UTF-8 would write C3 85. The
    // semicolon ends the name field.
    EXPECT_TRUE(bytes.startsWith("\xC5rhus;")) << bytes.toStdString(); // Windows-1252

    // Emptying the list first makes sure that the entry found below was read from the file.
    favs.Clear();
    ASSERT_TRUE(ed.ImportFavorites(file));
    ASSERT_EQ(favs.Count(), 1);
    EXPECT_EQ(favs.Items(0)->DisplayName, QStringLiteral("Århus"));
    EXPECT_EQ(favs.Items(0)->Extent().MaxX(), 580000);
    EXPECT_EQ(ed.sgFavorites->item(0, 0)->text(), QStringLiteral("Århus"));

    // Lines read before a bad one stay; the grid shows them.
    const QString bad = dir.filePath(QStringLiteral("bad.txt"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The first line has a name and four bounds; the second has no separators and cannot be
    // parsed.
    f.write("One;1;2;3;4\r\nbroken line\r\n");
    // Closing flushes the buffered text, so the import sees both lines.
    f.close();
    messages.clear();
    EXPECT_FALSE(ed.ImportFavorites(bad));
    EXPECT_EQ(messages.size(), 1);
    // Import appends: Århus from before plus One makes 2, and the failure does not roll back the
    // line already read.
    EXPECT_EQ(favs.Count(), 2);
    EXPECT_EQ(ed.sgFavorites->rowCount(), 2);

    // A file that cannot be written is reported.
    messages.clear();
    // The parent folders do not exist, so the file cannot be created.
    EXPECT_FALSE(ed.ExportFavorites(dir.filePath(QStringLiteral("no/such/dir/x.txt"))));
    EXPECT_EQ(messages.size(), 1);
}

TEST_F(ExtentFrameTest, ApplyCallsTheHandlerAndOkCloses)
{
    TfKalvoraExtentEditor ed;
    int applied = 0;
    ed.OnApply = [&](TfKalvoraExtentEditor *sender) {
        EXPECT_EQ(sender, &ed);
        ++applied;
    };
    ed.show();
    ed.bApply->click();
    // The count is checked before OK is clicked, so this test does not settle whether OK calls the
    // handler as well.
    EXPECT_EQ(applied, 1);
    ed.bOK->click();
    EXPECT_EQ(ed.result(), QDialog::Accepted);
}
