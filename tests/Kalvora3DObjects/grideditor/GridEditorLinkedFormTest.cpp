// The linked grids window: every linked grid starts unlinked, the edited
// grid's own frame cannot be linked, and an apply repeats the edit on the
// linked grids only, each with its chosen symbol; a grid without a symbol is
// left alone rather than given its blank value as a symbol.
#include "kvGridEditor.h"
#include "kvGridEditorLinkedForm.h"
#include "kvObject.h"

#include <QCheckBox>
#include <QComboBox>

#include <gtest/gtest.h>

namespace {

class DiscreteGrid : public TekKvObject, public IekLinkedGridObject
{
public:
    DiscreteGrid(const QString &AName, std::vector<std::pair<int, QString>> ASymbols, int ALast = -1)
        : FSymbols(std::move(ASymbols)), FLast(ALast)
    {
        SetDisplayName(AName);
    }
    bool Linked = true; // every frame starts by unlinking its grid
    std::vector<int> Applied;
    bool EditIsLinked() const override { return Linked; }
    void SetEditIsLinked(bool AValue) override { Linked = AValue; }
    std::vector<std::pair<int, QString>> LinkedSymbols() const override { return FSymbols; }
    bool LastEditedSymbol(int &AValue) const override
    {
        AValue = FLast;
        return FLast >= 0;
    }
    void EditApplyLinked(int ASymbol) override { Applied.push_back(ASymbol); }

private:
    std::vector<std::pair<int, QString>> FSymbols;
    int FLast;
};

} // namespace

TEST(GridEditorLinkedForm, RepeatsTheEditOnLinkedGridsWithTheirSymbols)
{
    DiscreteGrid edited("Units", {{1, "Clay"}, {2, "Sand"}}, 2);
    DiscreteGrid sand("Sand share", {{10, "Low"}, {20, "High"}}, 20);
    DiscreteGrid clay("Clay share", {{5, "Low"}, {6, "High"}});
    DiscreteGrid empty("No symbols", {});
    GridEditor()->LinkedGrids() = {&edited, &sand, &clay, &empty};

    TfKvGridEditorLinkedForm form;
    form.SetEditedObject(&edited);
    form.show();
    ASSERT_EQ(form.Frames().size(), 4);
    EXPECT_EQ(form.windowTitle(), "Linked Grids Editor");
    for (DiscreteGrid *g : {&edited, &sand, &clay, &empty})
        EXPECT_FALSE(g->Linked) << g->DisplayName().toStdString();
    ASSERT_EQ(form.EditedFrame(), form.Frames()[0]);
    EXPECT_FALSE(form.EditedFrame()->cbLinked->isEnabled());
    // The last edited symbol is chosen, else the first one.
    EXPECT_EQ(form.Frames()[1]->cbSymbol->currentText(), "High");
    EXPECT_EQ(form.Frames()[2]->cbSymbol->currentText(), "Low");

    // Nothing linked: nothing repeated.
    form.EditApply();
    EXPECT_TRUE(sand.Applied.empty() && clay.Applied.empty());

    form.Frames()[1]->cbLinked->click();
    form.Frames()[3]->cbLinked->click();
    EXPECT_TRUE(sand.Linked);
    EXPECT_TRUE(form.Frames()[1]->cbSymbol->isEnabled());
    form.EditApply();
    EXPECT_EQ(sand.Applied, std::vector<int>{20});
    EXPECT_TRUE(clay.Applied.empty());  // not linked
    EXPECT_TRUE(empty.Applied.empty()); // linked, but no symbol to give
    EXPECT_TRUE(edited.Applied.empty());

    // Unlinking leaves the grid out of the next apply.
    form.Frames()[1]->cbLinked->click();
    form.Frames()[2]->cbLinked->click();
    form.EditApply();
    EXPECT_EQ(sand.Applied.size(), 1u);
    EXPECT_EQ(clay.Applied, std::vector<int>{5});

    // The grid editor window's symbol selects the edited grid's symbol.
    form.SelectSymbol(1);
    EXPECT_EQ(form.EditedFrame()->cbSymbol->currentText(), "Clay");
    GridEditor()->LinkedGrids().clear();
}
