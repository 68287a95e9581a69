// The select-objects dialog: filling, single and range picks, type pictures.
#include "kvSelectObjects.h"

#include "SceneObjectFixtures.h"
#include "qmStringGrid.h"

#include <QItemSelectionModel>
#include <QPushButton>

#include <gtest/gtest.h>

using scenetest::TestObject;

namespace {

// The fixture owns the test objects and outlives the dialogs, which are local to each test. The
// dialogs therefore can hold plain pointers to them.
struct SelectFixture : ::testing::Test
{
    std::vector<std::unique_ptr<TestObject>> objects;
    void makeObjects(int n)
    {
        for (int i = 0; i < n; ++i)
            objects.push_back(std::make_unique<TestObject>(nullptr, QStringLiteral("Surface %1").arg(i + 1)));
    }
    void offer(TfKvSelectObjectsEditor &dlg)
    {
        for (auto &o : objects)
            dlg.Objects()->Add(o.get());
    }
    // Reduces a list to display names in list order, so one comparison checks the picked objects,
    // their number and their order.
    static QStringList names(const TekKvObjects *list)
    {
        QStringList out;
        for (int i = 0; i < list->Count(); ++i)
            out << list->GetItem(i)->DisplayName();
        return out;
    }
};

} // namespace

TEST_F(SelectFixture, EmptyListShowsTheHeaderAndOkGivesNothing)
{
    makeObjects(1);
    TfKvSelectObjectsEditor dlg;
    dlg.SelectedObjects()->Add(objects[0].get()); // emptied by OK
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Select Objects"));
    // Row 0 is the header, so an empty offer still leaves one row. OK must then clear the object
    // placed in the pick beforehand.
    EXPECT_EQ(dlg.sgObjects->RowCount(), 1);
    EXPECT_EQ(dlg.sgObjects->Cells(0, 0), QStringLiteral("Type"));
    EXPECT_EQ(dlg.sgObjects->Cells(1, 0), QStringLiteral("Name"));
    dlg.bOK->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.SelectedObjects()->Count(), 0);
}

TEST_F(SelectFixture, ListsObjectsInOrderAndPicksTheCurrentRow)
{
    makeObjects(4);
    TfKvSelectObjectsEditor dlg;
    offer(dlg);
    dlg.show();
    // Four objects and the header make five rows. Grid row n belongs to object n - 1, which is why
    // RowObject is asked with i + 1.
    ASSERT_EQ(dlg.sgObjects->RowCount(), 5);
    EXPECT_EQ(dlg.sgObjects->FixedRows(), 1);
    EXPECT_EQ(dlg.sgObjects->ColWidths(0), 30);
    EXPECT_EQ(dlg.sgObjects->ColWidths(1), 400);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(dlg.sgObjects->Cells(1, i + 1), QStringLiteral("Surface %1").arg(i + 1));
        EXPECT_EQ(dlg.RowObject(i + 1), objects[i].get());
    }
    EXPECT_EQ(dlg.sgObjects->Row(), 1); // first object row is current

    // Without range selection a range is not possible: exactly the current row.
    dlg.sgObjects->setRangeSelected(QTableWidgetSelectionRange(2, 0, 4, 1), true);
    // Row 3 lies inside the range just requested, so a leaked range would add Surface 2 and
    // Surface 4 to the result.
    dlg.sgObjects->SetRow(3);
    dlg.bOK->click();
    EXPECT_EQ(names(dlg.SelectedObjects()), QStringList{QStringLiteral("Surface 3")});
}

TEST_F(SelectFixture, RangeSelectionGivesTheRowsInOrder)
{
    makeObjects(5);
    TfKvSelectObjectsEditor dlg;
    dlg.SetAllowMultiSelect(true);
    offer(dlg);
    dlg.show();
    // Showing the dialog makes row 1 current. The selection is cleared first so that the result
    // comes from the range alone.
    dlg.sgObjects->clearSelection();
    // Rows 2 to 4 over both columns. A row covers two cells but must be picked once, giving three
    // names and not six.
    dlg.sgObjects->setRangeSelected(QTableWidgetSelectionRange(2, 0, 4, 1), true);
    dlg.bOK->click();
    EXPECT_EQ(names(dlg.SelectedObjects()),
              (QStringList{QStringLiteral("Surface 2"), QStringLiteral("Surface 3"), QStringLiteral("Surface 4")}));

    // Showing again refills the grid; a second OK starts from an empty pick.
    dlg.show();
    EXPECT_EQ(dlg.sgObjects->RowCount(), 6);
    dlg.sgObjects->clearSelection();
    // Moving to row 5 selects it on its own. If the second OK appended to the old pick, the result
    // would hold four names instead of one.
    dlg.sgObjects->SetRow(5);
    dlg.bOK->click();
    EXPECT_EQ(names(dlg.SelectedObjects()), QStringList{QStringLiteral("Surface 5")});
}

TEST_F(SelectFixture, CancelKeepsThePreviousPick)
{
    makeObjects(2);
    TfKvSelectObjectsEditor dlg;
    offer(dlg);
    dlg.show();
    // Without a choice by the user, OK takes the row that is current after showing, which is row
    // 1.
    dlg.bOK->click();
    ASSERT_EQ(dlg.SelectedObjects()->Count(), 1);
    dlg.show();
    // The current row changes before Cancel, so a dialog that stored the pick on each move would
    // return Surface 2 here. The pick is written on OK and nowhere on the Cancel path.
    dlg.sgObjects->SetRow(2);
    dlg.bCancel->click();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(names(dlg.SelectedObjects()), QStringList{QStringLiteral("Surface 1")});
}

TEST(SelectObjectsPictures, ProfilesAndRegionsHaveTheirPictures)
{
    // Both profile types share picture 1 and the region has picture 0. Other types give -1,
    // meaning no picture, and that includes the plain fence despite its related name.
    const struct
    {
        TekKvObjectType type;
        int picture;
    } cases[] = {{TekKvObjectType::otFenceProfile, 1},
                 {TekKvObjectType::otFenceProfileSegy, 1},
                 {TekKvObjectType::otFenceRegion, 0},
                 {TekKvObjectType::otSurface, -1},
                 {TekKvObjectType::otFence, -1}};
    for (const auto &c : cases) {
        TestObject obj(nullptr, QStringLiteral("x"), c.type);
        // The type is cast to int for the failure message, since a scoped enum has no stream
        // output of its own.
        EXPECT_EQ(TfKvSelectObjectsEditor::TypePictureIndex(&obj), c.picture) << int(c.type);
    }
    // A null object is accepted and gives the same -1 as a type without a picture.
    EXPECT_EQ(TfKvSelectObjectsEditor::TypePictureIndex(nullptr), -1);
    EXPECT_FALSE(TfKvSelectObjectsEditor::TypePicture(0).isNull());
    EXPECT_FALSE(TfKvSelectObjectsEditor::TypePicture(1).isNull());

    // The grid paints with its draw-cell handler without trouble.
    TestObject profile(nullptr, QStringLiteral("P"), TekKvObjectType::otFenceProfile);
    TfKvSelectObjectsEditor dlg;
    dlg.Objects()->Add(&profile);
    dlg.show();
    // Grabbing renders the widget into a pixmap at once, so the drawing code runs here without
    // waiting for the event loop.
    QImage img = dlg.sgObjects->grab().toImage();
    EXPECT_FALSE(img.isNull());
}
