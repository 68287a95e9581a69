// The category selection frame: entries in at most one category, the
// duplicate and no-category messages, validation, the formatted lines and
// the grouping file.
#include "kvCategoryFrame.h"
#include "kvUserQuestion.h"
#include "TestUtils.h"

#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// These tests drive a frame that sorts entries of the form number:code:name into named categories,
// and read the result back mainly through its list accessors. Calls act on the selected category,
// so order matters: NewCategory selects what it creates, and AddSelected then fills it. Messages
// go to a handler that records their text in FAsked and answers OK, so refusals can be checked as
// strings. The last test repeats the editing through the buttons of the embedded list.
class CategoryFrame : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FPrev = SetMessageDlgHandler([this](const QString &t, TMsgDlgType, TMsgDlgButtons) {
            FAsked << t;
            return TModalResult::mrOk;
        });
        FFrame.Initialize({"12:ML:clay", "15:DL:silt", "3:DS:sand", "7:GR:gravel"}, 1, false);
    }
    // The handler from SetUp captures this fixture, so it has to be replaced before the fixture is
    // destroyed; a later message would otherwise write into a dead FAsked.
    void TearDown() override { SetMessageDlgHandler(FPrev); }

    TFrameSelectCategory FFrame;
    QStringList FAsked;
    TMessageDlgHandler FPrev;
};

TEST_F(CategoryFrame, AnEntryBelongsToOneCategoryAtMost)
{
    // Moving without a category is refused.
    FFrame.AddSelected({"12:ML:clay"});
    EXPECT_TRUE(FAsked.contains("Please create a category!"));
    EXPECT_TRUE(FFrame.ChosenEntries().isEmpty());

    ASSERT_TRUE(FFrame.NewCategory("Clay"));
    FFrame.AddSelected({"12:ML:clay", "15:DL:silt"});
    EXPECT_FALSE(FFrame.NewCategory("clay")) << "names compare without case";
    // The message quotes the name as typed, "clay", not the stored "Clay".
    EXPECT_TRUE(FAsked.contains("clay: A Category with that name already exists"));
    ASSERT_TRUE(FFrame.NewCategory("Coarse"));
    // Coarse is selected and still empty here, so an entry leaves the offer whichever category
    // holds it.
    EXPECT_FALSE(FFrame.AvailableEntries().contains("12:ML:clay")) << "held by Clay";
    FFrame.AddSelected({"3:DS:sand"});
    // Only the number before the first colon is kept: "3:DS:sand" under Coarse becomes "Coarse:3".
    EXPECT_EQ(FFrame.GetFormattedCategories(), (QStringList{"Clay:12;15", "Coarse:3"}));

    // Deleting Coarse (selected) gives its entries back; Clay is selected then.
    FFrame.DeleteCategory();
    EXPECT_EQ(FFrame.ChosenEntries(), (QStringList{"12:ML:clay", "15:DL:silt"}));
    EXPECT_TRUE(FFrame.AvailableEntries().contains("3:DS:sand"));
    // Deleting the only category empties everything.
    FFrame.DeleteCategory();
    EXPECT_TRUE(FFrame.GetCategories().empty());
    // Clay's two entries join sand, returned earlier, and gravel, never moved: 2 + 1 + 1 = 4.
    EXPECT_EQ(FFrame.AvailableEntries().size(), 4);
}

TEST_F(CategoryFrame, ValidateNeedsEveryCategoryFilled)
{
    EXPECT_FALSE(FFrame.Validate()) << "no category";
    FFrame.NewCategory("A");
    FFrame.AddSelected({"7:GR:gravel"});
    FFrame.NewCategory("B");
    // A is filled, but one empty category is enough to fail.
    EXPECT_FALSE(FFrame.Validate()) << "B is empty";
    FFrame.AddSelected({"3:DS:sand"});
    EXPECT_TRUE(FFrame.Validate());
    EXPECT_EQ(FFrame.GetFormattedCategories(), (QStringList{"A:7", "B:3"}));
}

TEST_F(CategoryFrame, GroupingFileRoundTripAndUnknownEntries)
{
    QTemporaryDir dir;
    FFrame.NewCategory("A");
    FFrame.AddSelected({"12:ML:clay", "7:GR:gravel"});
    FFrame.NewCategory("B");
    const QString file = dir.path() + "/grouping.txt";
    FFrame.SaveToFile(file);
    // A line starting with @ opens a category and the full entries follow, each line ending in CR
    // LF. B has no entries but still gets its header, so it survives the reload.
    EXPECT_EQ(kvtest::readFile(file), QByteArray("@A\r\n12:ML:clay\r\n7:GR:gravel\r\n@B\r\n"));
    EXPECT_TRUE(FAsked.contains("File saved : " + file));

    TFrameSelectCategory fresh;
    fresh.Initialize({"12:ML:clay", "15:DL:silt", "3:DS:sand", "7:GR:gravel"}, 1, false);
    fresh.LoadFromFile(file);
    ASSERT_EQ(fresh.GetCategories().size(), 2u);
    // An empty category is formatted as its bare name, without a colon.
    EXPECT_EQ(fresh.GetFormattedCategories(), (QStringList{"A:12;7", "B"}));

    // Appending to an existing category; an unknown entry and one held by
    // another category are reported and left out.
    kvtest::writeFile(dir.path() + "/more.txt", "@B\r\n3:DS:sand\r\n99:XX:unknown\r\n12:ML:clay\r\n");
    // The message from SaveToFile is still recorded; clearing it lets the size check below count
    // this load's messages alone.
    FAsked.clear();
    fresh.LoadFromFile(dir.path() + "/more.txt");
    EXPECT_EQ(fresh.GetFormattedCategories(), (QStringList{"A:12;7", "B:3"}));
    // Two rejected lines give one message that lists both.
    ASSERT_EQ(FAsked.size(), 1);
    EXPECT_TRUE(FAsked[0].startsWith("The following items were not found or are reserved by another category!\r\n"));
    EXPECT_TRUE(FAsked[0].contains("99:XX:unknown\r\n"));
    EXPECT_TRUE(FAsked[0].contains("12:ML:clay\r\n"));
}

} // namespace

// The embedded ordered-list frame's own buttons edit the selected category.
TEST_F(CategoryFrame, OrderedListButtonsEditTheSelectedCategory)
{
    FFrame.Initialize({"12:ML:clay", "15:DL:silt", "3:DS:sand", "7:GR:gravel"}, 1, true);
    // isVisibleTo tells whether the button would show if the frame were shown, so the check works
    // on a frame that never is.
    EXPECT_FALSE(FFrame.SelectFrame->bImport->isVisibleTo(&FFrame));
    EXPECT_FALSE(FFrame.SelectFrame->bSave->isVisibleTo(&FFrame));
    EXPECT_FALSE(FFrame.SelectFrame->bClear->isVisibleTo(&FFrame));
    ASSERT_TRUE(FFrame.NewCategory("Mixed"));
    // Sets the selection state of every row, so rows picked earlier and not named now are
    // deselected.
    const auto pick = [](QListWidget *AList, const QStringList &AItems) {
        for (int i = 0; i < AList->count(); ++i)
            AList->item(i)->setSelected(AItems.contains(AList->item(i)->text()));
    };
    pick(FFrame.SelectFrame->lbInput, {"3:DS:sand", "7:GR:gravel"});
    FFrame.SelectFrame->bAdd->click();
    EXPECT_EQ(FFrame.GetFormattedCategories(), QStringList{"Mixed:3;7"});
    // Sort mode: moving gravel up changes the category's order.
    FFrame.SelectFrame->lbOutput->setCurrentRow(1);
    pick(FFrame.SelectFrame->lbOutput, {"7:GR:gravel"});
    FFrame.SelectFrame->bUp->click();
    EXPECT_EQ(FFrame.GetFormattedCategories(), QStringList{"Mixed:7;3"});
    // Picked again so that the removal does not depend on what the move did to the selection.
    pick(FFrame.SelectFrame->lbOutput, {"7:GR:gravel"});
    FFrame.SelectFrame->bRemove->click();
    EXPECT_EQ(FFrame.GetFormattedCategories(), QStringList{"Mixed:3"});
    EXPECT_TRUE(FFrame.AvailableEntries().contains("7:GR:gravel"));
}
