// The ordered selection frame: the given order kept, validation against the
// least count, blocks moved up and down, a saved list imported again with
// the lines found nowhere reported, and the observer told of every change.
#include "ekFrameSelectOrderedList.h"

#include "TestAnswers.h"
#include "TestUtils.h"

#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct OrderedListObserver : ISelectOrderObserver
{
    QList<QStringList> Seen;
    void Update(const QStringList &AOutputItems) override { Seen << AOutputItems; }
};

TOrderedItems OrderedListInput(const QStringList &ANames)
{
    TOrderedItems r;
    r.Names = ANames;
    for (int i = 0; i < ANames.size(); ++i)
        r.Objects.push_back(reinterpret_cast<void *>(quintptr(100 + i)));
    return r;
}

void OrderedListSelect(QListWidget *AList, std::initializer_list<int> ARows, int ACurrent)
{
    AList->clearSelection();
    AList->setCurrentRow(ACurrent, QItemSelectionModel::NoUpdate);
    for (int r : ARows)
        AList->item(r)->setSelected(true);
}

} // namespace

TEST(FrameSelectOrderedList, KeepsTheGivenOrderAndValidatesTheLeastCount)
{
    TFrameSelectOrderedList frame;
    OrderedListObserver observer;
    const TOrderedItems input = OrderedListInput({"A", "B", "C"});
    frame.Initialize(&input, 2, &observer, true, false);
    frame.AddSelected({"C"});
    TOrderedItems out;
    out.Names = QStringList{"untouched"};
    EXPECT_FALSE(frame.Validate());
    EXPECT_FALSE(frame.GetOutputList(out));
    EXPECT_EQ(out.Names, QStringList{"untouched"});
    frame.AddSelected({"A", "C"});
    EXPECT_EQ(frame.OutputItems(), (QStringList{"C", "A"}));
    ASSERT_TRUE(frame.GetOutputList(out));
    EXPECT_EQ(out.Names, (QStringList{"C", "A"}));
    // The objects move with their lines.
    EXPECT_EQ(out.Objects, (std::vector<void *>{input.Objects[2], input.Objects[0]}));
    EXPECT_EQ(observer.Seen.last(), (QStringList{"C", "A"}));
    frame.ClearClick();
    EXPECT_TRUE(frame.OutputItems().isEmpty());
    EXPECT_EQ(frame.lbInput->count(), 3);
    EXPECT_TRUE(observer.Seen.last().isEmpty());
}

TEST(FrameSelectOrderedList, MovesSelectedBlocksUpAndDown)
{
    TFrameSelectOrderedList frame;
    const TOrderedItems input = OrderedListInput({"A", "B", "C", "D"});
    frame.Initialize(&input, 0, nullptr, true, false);
    frame.AddSelected({"A", "B", "C", "D"});
    // First and third selected, the third focused: only the third moves up.
    OrderedListSelect(frame.lbOutput, {0, 2}, 2);
    frame.UpClick();
    EXPECT_EQ(frame.OutputItems(), (QStringList{"A", "C", "B", "D"}));
    // The first focused: up does nothing.
    OrderedListSelect(frame.lbOutput, {0, 2}, 0);
    frame.UpClick();
    EXPECT_EQ(frame.OutputItems(), (QStringList{"A", "C", "B", "D"}));
    // A block of two moves down as a whole; at the end it stays.
    OrderedListSelect(frame.lbOutput, {1, 2}, 1);
    frame.DownClick();
    EXPECT_EQ(frame.OutputItems(), (QStringList{"A", "D", "C", "B"}));
    OrderedListSelect(frame.lbOutput, {2, 3}, 2);
    frame.DownClick();
    EXPECT_EQ(frame.OutputItems(), (QStringList{"A", "D", "C", "B"}));
    // Without sort mode there are no up and down buttons.
    frame.Initialize(&input, 0, nullptr, false, false);
    EXPECT_TRUE(frame.bUp->isHidden());
    EXPECT_TRUE(frame.bDown->isHidden());
}

TEST(FrameSelectOrderedList, SavedListImportsAgainAndReportsLinesFoundNowhere)
{
    kvtest::TAnswers answers{TModalResult::mrOk};
    QTemporaryDir dir;
    TFrameSelectOrderedList frame;
    const TOrderedItems input = OrderedListInput({"A", "B", "C"});
    frame.Initialize(&input, 0, nullptr, true, false);
    frame.AddSelected({"C", "A"});
    const QString file = dir.filePath("groups.txt");
    ASSERT_TRUE(frame.SaveToFile(file));
    EXPECT_EQ(kvtest::readFile(file), QByteArray("C\r\nA\r\n"));
    // Import after B was chosen: the lines arrive in the input list's order,
    // blanks around a line are ignored, a chosen line is neither moved nor reported.
    frame.Initialize(&input, 0, nullptr, true, false);
    frame.AddSelected({"B"});
    ASSERT_TRUE(kvtest::writeFile(file, "  C \r\nA\r\nB\r\nZ\r\n"));
    ASSERT_TRUE(frame.ImportFromFile(file));
    EXPECT_EQ(frame.OutputItems(), (QStringList{"B", "A", "C"}));
    ASSERT_FALSE(answers.Texts.isEmpty());
    EXPECT_EQ(answers.Texts.last(), "The following items were not found!\nZ");
}
