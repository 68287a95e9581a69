// The colour scale editor: grid rows against nodes, node buttons, linear and
// logarithmic spreading, fitting, validation, closing and saving to the user
// colour folder.
#include "qmColorScale.h"
#include "qmColorScaleEditor.h"
#include "qmRegistry.h"
#include "qmUtils.h"

#include <kvFormatSettings.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Fixture that records the editor's messages and answers each with the current value of answer.
// The handler reads that member when the message comes, so a test can change the reply between two
// clicks.
class ColorScaleEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FPrevious = SetMessageDlgHandler([this](const QString &text, TMsgDlgType, TMsgDlgButtons) {
            messages << text;
            return answer;
        });
    }
    // The handler points into this fixture and must not stay installed after it.
    void TearDown() override { SetMessageDlgHandler(FPrevious); }

    // Appends to the scale without clearing it. The tests list their nodes from low to high, so
    // index 0 is the lowest.
    static void Nodes(TqmColorScale &scale, std::initializer_list<std::pair<double, TColor>> nodes)
    {
        for (const auto &n : nodes)
            scale.ColorNodes().AddNew(n.first, n.second);
    }
    // Values in node order, lowest first, which is the reverse of the grid's rows.
    static std::vector<double> Values(const TqmColorScale &scale)
    {
        std::vector<double> v;
        for (int i = 0; i < scale.ColorNodes().Count(); ++i)
            v.push_back(scale.ColorNodes()[i]->Value());
        return v;
    }
    // A cell without an item gives an empty string, so a test can't tell it from a cell with empty
    // text.
    static QString Cell(TfColorScaleEditor &e, int r, int c)
    {
        return e.Grid->item(r, c) ? e.Grid->item(r, c)->text() : QString();
    }

    // Holds the decimal separator at a dot for the life of the fixture, so that cell texts such as
    // 100.00000 do not depend on the locale.
    TScopedDecimalSeparator dot{QLatin1Char('.')};
    QStringList messages;
    TModalResult answer = TModalResult::mrOk;
    TMessageDlgHandler FPrevious;
    const TColor black = kv::rgbColor(0, 0, 0);
    const TColor white = kv::rgbColor(255, 255, 255);
    const TColor grey = kv::rgbColor(128, 128, 128);
};

} // namespace

TEST_F(ColorScaleEditorTest, GridShowsHighestNodeOnTop)
{
    TqmColorScale scale;
    Nodes(scale, {{0, black}, {50, grey}, {100, kv::rgbColor(10, 20, 30)}});
    TfColorScaleEditor editor;
    editor.SetColorScale(&scale);
    // Row 0 holds the headings, so three nodes take four rows.
    ASSERT_EQ(editor.Grid->rowCount(), 4);
    EXPECT_EQ(Cell(editor, 0, 1), QStringLiteral("Value"));
    EXPECT_EQ(Cell(editor, 0, 4), QStringLiteral("Blue"));
    EXPECT_EQ(Cell(editor, 1, 1), QStringLiteral("100.00000"));
    EXPECT_EQ(Cell(editor, 1, 2), QStringLiteral("10"));
    EXPECT_EQ(Cell(editor, 1, 4), QStringLiteral("30"));
    EXPECT_EQ(Cell(editor, 2, 1), QStringLiteral("50.00000"));
    EXPECT_EQ(Cell(editor, 3, 1), QStringLiteral("0.00000"));
    EXPECT_EQ(Cell(editor, 3, 0), QStringLiteral("3"));
    // With the headings in row 0 and the highest node in row 1, the index is the node count minus
    // the row: 3 - 1 = 2.
    EXPECT_EQ(editor.RowToNodeIndex(1), 2);

    TqmColorScale empty;
    editor.SetColorScale(&empty);
    // A scale without nodes still shows one blank row below the headings.
    EXPECT_EQ(editor.Grid->rowCount(), 2);
    EXPECT_TRUE(Cell(editor, 1, 1).isEmpty());
}

TEST_F(ColorScaleEditorTest, FitToMinMaxNeedsARangeAndSpreadsTheNodes)
{
    TqmColorScale scale;
    Nodes(scale, {{0, black}, {1, grey}, {2, grey}, {3, white}});
    TfColorScaleEditor editor;
    editor.SetColorScale(&scale);
    // No range has been set yet, so there is nothing to fit to; setting the limits enables the
    // button.
    EXPECT_FALSE(editor.bFitToData->isEnabled());
    editor.SetMinValue(10);
    editor.SetMaxValue(40);
    EXPECT_TRUE(editor.bFitToData->isEnabled());
    editor.bFitToDataClick();
    // The four evenly spaced nodes stay evenly spaced over the new range: (40 - 10) / 3 = 10
    // apart.
    EXPECT_EQ(Values(scale), (std::vector<double>{10, 20, 30, 40}));
    EXPECT_EQ(Cell(editor, 1, 1), QStringLiteral("40.00000"));
}

TEST_F(ColorScaleEditorTest, LogSpreadingAndBackToLinear)
{
    TqmColorScale scale;
    Nodes(scale, {{1, black}, {50.5, grey}, {100, white}});
    TfColorScaleEditor editor;
    editor.SetColorScale(&scale);
    // Button 1 moves the nodes themselves to logarithmic spacing and sets Logarithmic but not
    // ShowLog. Button 2 sets ShowLog, and button 0 is linear.
    editor.rgLinLogButtons->button(1)->click();
    EXPECT_TRUE(scale.Logarithmic());
    EXPECT_FALSE(scale.ShowLog());
    auto v = Values(scale);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_NEAR(v[0], 1, 1e-9);
    // The middle node sits halfway between the ends, and halfway between 1 and 100 in logarithms
    // is 10.
    EXPECT_NEAR(v[1], 10, 1e-9);
    EXPECT_NEAR(v[2], 100, 1e-9);
    editor.rgLinLogButtons->button(0)->click();
    EXPECT_FALSE(scale.Logarithmic());
    v = Values(scale);
    // Halfway on the linear scale again: (1 + 100) / 2 = 50.5.
    EXPECT_NEAR(v[1], 50.5, 1e-4); // the grid holds five decimals
    EXPECT_NEAR(v[2], 100, 1e-9);
}

TEST_F(ColorScaleEditorTest, LogSpreadingRefusesValuesAtOrBelowZero)
{
    TqmColorScale scale;
    Nodes(scale, {{5, black}, {100, white}});
    TfColorScaleEditor editor;
    editor.SetColorScale(&scale);
    // The nodes 5 and 100 are above zero, so the switch is allowed at first; the limit 0 set next
    // is what can't be transformed.
    editor.rgLinLogButtons->button(1)->click();
    editor.SetMinValue(0);
    editor.SetMaxValue(10);
    editor.bFitToDataClick();
    EXPECT_TRUE(messages.contains(QStringLiteral("Log transform is not available for negative values")));
    EXPECT_EQ(editor.LinLogChoice(), 0);
    EXPECT_FALSE(scale.Logarithmic());
    // The fit is still carried out, but linearly, after the choice has gone back to 0.
    EXPECT_EQ(Values(scale), (std::vector<double>{0, 10}));
}

TEST_F(ColorScaleEditorTest, ValueAtOrBelowZeroReadInLogModeBecomesOne)
{
    TqmColorScale scale;
    Nodes(scale, {{1, black}, {100, white}});
    TfColorScaleEditor editor;
    editor.SetColorScale(&scale);
    editor.rgLinLogButtons->button(2)->click(); // shown logarithmic: values stay
    EXPECT_TRUE(scale.ShowLog());
    // With two nodes, row 2 is the lowest one.
    editor.Grid->item(2, 1)->setText(QStringLiteral("-3"));
    editor.ReadGrid();
    EXPECT_EQ(Values(scale), (std::vector<double>{1, 100}));
    // Reading such a value does more than replace it: the editor also falls back to the linear
    // choice.
    EXPECT_EQ(editor.LinLogChoice(), 0);
    EXPECT_FALSE(scale.Logarithmic());
}

TEST_F(ColorScaleEditorTest, PredefinedScaleTurnsLogarithmicOff)
{
    TqmColorScale scale;
    Nodes(scale, {{1, black}, {100, white}});
    scale.SetLogarithmic(true);
    scale.SetShowLog(true);
    TfColorScaleEditor editor;
    editor.SetColorScale(&scale);
    // The choice is read from the scale: Logarithmic and ShowLog together give 2.
    EXPECT_EQ(editor.LinLogChoice(), 2);
    editor.PredefinedClick(QStringLiteral("Terrain"));
    EXPECT_EQ(editor.LinLogChoice(), 0);
    EXPECT_FALSE(scale.Logarithmic());
    EXPECT_FALSE(scale.ShowLog());
    EXPECT_EQ(scale.Name(), QStringLiteral("Terrain"));
    // The grid is rebuilt for the new nodes, plus the row of headings.
    EXPECT_EQ(editor.Grid->rowCount(), scale.ColorNodes().Count() + 1);
}

TEST_F(ColorScaleEditorTest, BadCellsReadAs255ButAreRefusedOnOk)
{
    struct Case
    {
        int row;
        int col;
    };
    // A red cell in the top row, a value in the middle one and a blue cell in the bottom one, so
    // both kinds of column and each row are covered.
    for (const Case c : {Case{1, 2}, Case{2, 1}, Case{3, 4}}) {
        // The fixture's list lives through all rounds, so it is emptied to let each round expect
        // exactly one message.
        messages.clear();
        TqmColorScale scale;
        Nodes(scale, {{0, black}, {50, grey}, {100, white}});
        int applied = 0;
        TfColorScaleEditor editor;
        editor.SetColorScale(&scale);
        editor.SetOnApply([&](QObject *) { ++applied; });
        editor.Grid->item(c.row, c.col)->setText(QStringLiteral("abc"));
        editor.bOKClick();
        ASSERT_EQ(messages.size(), 1) << c.row;
        // The message counts rows as the grid does, with the headings as row 0, so the top node is
        // row 1.
        EXPECT_EQ(messages[0], QStringLiteral("Invalid numerical format in row ") + QString::number(c.row));
        EXPECT_EQ(applied, 0);
        // A new QDialog also has the result 0, so this shows that the dialog was not accepted;
        // that nothing was applied is checked by the counter.
        EXPECT_EQ(editor.result(), 0);
    }
    TqmColorScale scale;
    Nodes(scale, {{0, black}, {100, white}});
    TfColorScaleEditor editor;
    editor.SetColorScale(&scale);
    editor.Grid->item(1, 2)->setText(QStringLiteral("abc"));
    editor.Grid->item(2, 3)->setText(QStringLiteral("300"));
    // ReadGrid called directly does not refuse bad cells as OK does. Text that is no number
    // becomes 255, and a number too large for a byte keeps its low eight bits: 300 becomes 44.
    editor.ReadGrid();
    EXPECT_EQ(scale.ColorNodes()[1]->Red(), 255);
    EXPECT_EQ(scale.ColorNodes()[0]->Green(), 300 & 0xFF);
}

TEST_F(ColorScaleEditorTest, EmptyScalePassesOkAndStaysEmpty)
{
    TqmColorScale scale;
    TfColorScaleEditor editor;
    editor.SetColorScale(&scale);
    // The blank row of an empty scale is neither refused as a bad number nor turned into a node.
    editor.bOKClick();
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(editor.result(), int(QDialog::Accepted));
    EXPECT_EQ(scale.ColorNodes().Count(), 0);
}

TEST_F(ColorScaleEditorTest, AddInsertDelete)
{
    TqmColorScale scale;
    Nodes(scale, {{0, black}, {100, white}});
    TfColorScaleEditor editor;
    editor.SetColorScale(&scale);
    editor.bAddClick();
    // Add puts the new node at the bottom with the value of the lowest one, so equal values may
    // stand side by side.
    EXPECT_EQ(Values(scale), (std::vector<double>{0, 0, 100}));
    EXPECT_EQ(Cell(editor, 3, 2), QStringLiteral("0")); // new bottom row black

    TqmColorScale s2;
    Nodes(s2, {{0, black}, {50, grey}, {100, white}});
    editor.SetColorScale(&s2);
    // Row 1 is the node 100. Insert gives the new node the value of the current row, so 100
    // appears twice.
    editor.Grid->setCurrentCell(1, 1);
    editor.bInsertClick();
    EXPECT_EQ(Values(s2), (std::vector<double>{0, 50, 100, 100}));
    // The grid has grown to four nodes, which moves the lowest one from row 3 to row 4.
    editor.Grid->setCurrentCell(4, 1); // the node 0
    editor.bInsertClick();
    EXPECT_EQ(Values(s2), (std::vector<double>{0, 0, 50, 100, 100}));
    // Row 1 is the top node again, so Delete takes away one of the two 100s.
    editor.Grid->setCurrentCell(1, 1);
    editor.bDeleteClick();
    EXPECT_EQ(Values(s2), (std::vector<double>{0, 0, 50, 100}));

    TqmColorScale empty;
    editor.SetColorScale(&empty);
    // With no node to copy from, Insert makes a first one in white, whereas Add above made a black
    // one.
    editor.bInsertClick();
    ASSERT_EQ(empty.ColorNodes().Count(), 1);
    EXPECT_EQ(empty.ColorNodes()[0]->Color(), white);
}

TEST_F(ColorScaleEditorTest, ClearAsksFirst)
{
    TqmColorScale scale;
    Nodes(scale, {{0, black}, {100, white}});
    TfColorScaleEditor editor;
    editor.SetColorScale(&scale);
    // Must be set before the click, because the handler is asked during it.
    answer = TModalResult::mrNo;
    editor.bClearClick();
    // value(0) gives an empty string if no message came, so the test fails here instead of reading
    // past the end of the list.
    EXPECT_EQ(messages.value(0), QStringLiteral("Clear all colors?"));
    EXPECT_EQ(scale.ColorNodes().Count(), 2);
    answer = TModalResult::mrYes;
    editor.bClearClick();
    EXPECT_EQ(scale.ColorNodes().Count(), 0);
}

TEST_F(ColorScaleEditorTest, CancelPutsBackNodesAndSwitches)
{
    // Flip, Discrete, logarithmic spreading and a built-in scale: each undone.
    const std::vector<std::function<void(TfColorScaleEditor &)>> edits{
        [](TfColorScaleEditor &e) { e.bFlipClick(); },
        [](TfColorScaleEditor &e) { e.cbDiscrete->click(); },
        [](TfColorScaleEditor &e) { e.rgLinLogButtons->button(2)->click(); },
        [](TfColorScaleEditor &e) { e.PredefinedClick(QStringLiteral("Terrain")); },
    };
    for (size_t i = 0; i < edits.size(); ++i) {
        // Each round needs a fresh scale and editor, since Cancel ends the dialog. Scale and
        // counter are declared before the editor that refers to them, so they outlive it.
        TqmColorScale scale;
        Nodes(scale, {{1, black}, {100, white}});
        int applied = 0;
        TfColorScaleEditor editor;
        editor.SetColorScale(&scale);
        editor.SetOnApply([&](QObject *) { ++applied; });
        edits[i](editor);
        editor.bCancelClick();
        EXPECT_EQ(editor.result(), int(QDialog::Rejected));
        // One call in total for the edit and its undoing. The case after the loop shows that
        // Cancel without a change makes none.
        EXPECT_EQ(applied, 1) << i;
        EXPECT_FALSE(scale.Discrete()) << i;
        EXPECT_FALSE(scale.Logarithmic()) << i;
        EXPECT_FALSE(scale.ShowLog()) << i;
        // The built-in scale brings its name along, so the name has to be put back as well as the
        // nodes and switches.
        EXPECT_TRUE(scale.Name().isEmpty()) << i;
        ASSERT_EQ(scale.ColorNodes().Count(), 2) << i;
        EXPECT_EQ(scale.ColorNodes()[0]->Color(), black) << i;
        EXPECT_EQ(scale.ColorNodes()[1]->Value(), 100.0) << i;
    }
    // Nothing changed: nothing restored, no apply.
    TqmColorScale scale;
    Nodes(scale, {{1, black}, {100, white}});
    int applied = 0;
    TfColorScaleEditor editor;
    editor.SetColorScale(&scale);
    editor.SetOnApply([&](QObject *) { ++applied; });
    editor.bCancelClick();
    EXPECT_EQ(applied, 0);
}

TEST_F(ColorScaleEditorTest, ClosingThroughTheWindowRestoresLikeCancel)
{
    TqmColorScale scale;
    Nodes(scale, {{1, black}, {100, white}});
    TfColorScaleEditor editor;
    editor.SetColorScale(&scale);
    // The dialog is shown first because QDialog turns a close into a rejection only while it is
    // visible.
    editor.show();
    editor.bFlipClick();
    editor.close();
    EXPECT_EQ(scale.ColorNodes()[0]->Color(), black);
    EXPECT_EQ(editor.result(), int(QDialog::Rejected));
}

TEST_F(ColorScaleEditorTest, WithoutAllowChangeEverythingIsLockedAndCloseRestoresNothing)
{
    TqmColorScale scale;
    Nodes(scale, {{1, black}, {100, white}});
    TfColorScaleEditor editor;
    editor.SetColorScale(&scale);
    // A range is set before the lock. Without it the fit button would be disabled anyway, and the
    // check below would prove nothing about the lock.
    editor.SetMinValue(0);
    editor.SetMaxValue(10);
    editor.SetAllowChange(false);
    // The casts give the list a single element type, which the loop needs to deduce it.
    for (QWidget *w : {static_cast<QWidget *>(editor.Grid), static_cast<QWidget *>(editor.bAdd),
                       static_cast<QWidget *>(editor.bInsert), static_cast<QWidget *>(editor.bDelete),
                       static_cast<QWidget *>(editor.seMinValue), static_cast<QWidget *>(editor.seMaxValue),
                       static_cast<QWidget *>(editor.bFitToData), static_cast<QWidget *>(editor.bImport),
                       static_cast<QWidget *>(editor.bExport), static_cast<QWidget *>(editor.bOK),
                       static_cast<QWidget *>(editor.bApply)})
        EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
    // Flip stays usable while the editor is locked, and it does change the scale.
    EXPECT_TRUE(editor.bFlip->isEnabled());
    EXPECT_EQ(editor.bCancel->text(), QStringLiteral("Close"));
    editor.bFlipClick();
    // Connected after the flip, so it counts just what closing does.
    int applied = 0;
    editor.SetOnApply([&](QObject *) { ++applied; });
    editor.bCancelClick();
    EXPECT_EQ(applied, 0);
    // The flipped colours stay: the first node was black and is now white. In this mode the button
    // closes without undoing.
    EXPECT_EQ(scale.ColorNodes()[0]->Color(), white);
}

TEST_F(ColorScaleEditorTest, StandAloneCaptions)
{
    TfColorScaleEditor editor;
    editor.SetStandAlone(true);
    // The editor is never shown, so isVisible would be false for all its buttons; isHidden tells
    // whether a button itself was hidden.
    EXPECT_TRUE(editor.bOK->isHidden());
    EXPECT_TRUE(editor.bApply->isHidden());
    EXPECT_EQ(editor.bImport->text(), QStringLiteral("Load..."));
    EXPECT_EQ(editor.bExport->text(), QStringLiteral("Save As..."));
    EXPECT_EQ(editor.bCancel->text(), QStringLiteral("Cancel"));
    editor.SetStandAlone(false);
    EXPECT_EQ(editor.bImport->text(), QStringLiteral("Import..."));
    EXPECT_EQ(editor.bExport->text(), QStringLiteral("Export..."));
}

TEST_F(ColorScaleEditorTest, SaveToUserFolderAsksForANameAndWritesTheFile)
{
    QTemporaryDir dir;
    TqmRegistry registry(QStringLiteral("Software\\Ekor\\Shared"));
    const QString key = QStringLiteral("\\GeneralSettings");
    // The folder does not exist, so the first save stops with a message before any name is asked
    // for.
    registry.SetValue(key, QStringLiteral("UserColorDir"), dir.path() + QStringLiteral("/missing"));

    TqmColorScale scale;
    Nodes(scale, {{0, black}, {100, white}});
    TfColorScaleEditor editor;
    editor.SetColorScale(&scale);
    // The first answer is empty, which makes the editor ask again; the second is accepted. That is
    // why two captions are expected below.
    QStringList names{QString(), QStringLiteral("my")};
    QStringList captions;
    // The input handler is static and so shared by all editors. The old one is kept and put back
    // at the end, because the new one refers to locals of this test.
    const auto previous =
        TfColorScaleEditor::SetInputBoxHandler([&](const QString &caption, const QString &prompt, QString &value) {
            EXPECT_EQ(prompt, QStringLiteral("Please enter filename for color scale"));
            captions << caption;
            // Once the names run out, the handler answers as if the box was cancelled, which ends
            // the asking.
            if (names.isEmpty())
                return false;
            value = names.takeFirst();
            return true;
        });
    editor.SaveUserDefinedClick();
    EXPECT_EQ(messages.value(0), QStringLiteral("Please, Select a folder with your colorscale files in "
                                                "'General Settings' on the 'Color and Symbols' tab"));
    EXPECT_TRUE(captions.isEmpty());

    registry.SetValue(key, QStringLiteral("UserColorDir"), dir.path());
    editor.SaveUserDefinedClick();
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Save to User Defined"), QStringLiteral("Save to User Defined")}));
    // The name was typed without an extension; the editor adds .clr.
    EXPECT_TRUE(QFileInfo::exists(QDir(dir.path()).filePath(QStringLiteral("my.clr"))));
    EXPECT_EQ(messages.last(), QStringLiteral("File saved in user defined"));

    names = QStringList{QStringLiteral("def")};
    editor.SaveDefaultClick();
    EXPECT_EQ(captions.last(), QStringLiteral("Save As Default"));
    // Just the file name is stored as the default, without its folder.
    EXPECT_EQ(registry.GetValue(key, QStringLiteral("UserColorDefault"), QString()), QStringLiteral("def.clr"));
    EXPECT_EQ(messages.last(), QStringLiteral("File saved in user defined as default"));

    // The user files are offered .lvl first, then .clr; one opens as a scale.
    QFile lvl(QDir(dir.path()).filePath(QStringLiteral("a.lvl")));
    ASSERT_TRUE(lvl.open(QIODevice::WriteOnly));
    // An empty file is enough, as it is listed but not opened here.
    lvl.close();
    editor.CollectColorFiles(dir.path());
    // The three files are a.lvl and the two saved above, my.clr and def.clr.
    ASSERT_EQ(editor.UseColorFiles().size(), 3);
    EXPECT_TRUE(editor.UseColorFiles()[0].endsWith(QStringLiteral("a.lvl")));
    TqmColorScale other;
    editor.SetColorScale(&other);
    editor.UserFileClick(QDir(dir.path()).filePath(QStringLiteral("my.clr")));
    // Both nodes come back from the file, so what the editor saves it can also load.
    EXPECT_EQ(other.ColorNodes().Count(), 2);
    TfColorScaleEditor::SetInputBoxHandler(previous);
}
