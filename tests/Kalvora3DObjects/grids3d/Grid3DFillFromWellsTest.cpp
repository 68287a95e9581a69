// "Fill From Wells": every node column takes, layer by layer, the symbol of
// the nearest deep-enough well's layer at the node's elevation. The fill must
// give exactly the brute-force grid for a table of settings, and the rules
// the brute force shares with it are pinned by single nodes.
#include "Grid3DWellsFixture.h"

#include <gtest/gtest.h>

using namespace grid3dtest;

namespace {

struct TFillCase
{
    const char *Name;
    TekFillFromWellsSettings Settings;
};

// Node values compared one by one; blanks compare as blanks.
void ExpectSameFilledNodes(const TGrid &AActual, const TGrid &AExpected, const char *ACase)
{
    int differences = 0;
    for (int k = 0; k < AActual.NumNodesZ(); ++k)
        for (int j = 0; j < AActual.NumNodesY(); ++j)
            for (int i = 0; i < AActual.NumNodesX(); ++i) {
                const bool blankA = AActual.NodeIsBlank(i, j, k), blankE = AExpected.NodeIsBlank(i, j, k);
                if (blankA != blankE || (!blankA && AActual.GetValue(i, j, k) != AExpected.GetValue(i, j, k)))
                    if (++differences <= 5)
                        ADD_FAILURE() << ACase << ": node " << i << "," << j << "," << k << " is "
                                      << AActual.GetValue(i, j, k) << ", expected " << AExpected.GetValue(i, j, k);
            }
    EXPECT_EQ(differences, 0) << ACase;
}

} // namespace

TEST(Grid3DFillFromWells, EqualsTheBruteForceFillForATableOfSettings)
{
    TProject p;
    TekKvWells *wells = AddFillWells(p.Root());
    TqmSymbols symbols;
    AddFillSymbols(symbols);
    const std::vector<TFillCase> cases = {
        {"radius 30, depth 5, cleared", {30, 5, 1, true}},
        {"radius 30, depth 5, kept", {30, 5, 1, false}},
        {"radius 0: only the columns at a well", {0, 5, 1, false}},
        {"radius 1000, depth 25: only W1", {1000, 25, 1, true}},
        {"radius 1000, depth 0: the shallow well too", {1000, 0, 1, false}},
        {"depth beyond every well", {1000, 31, 1, false}},
    };
    const auto start = FillGrid();
    for (const TFillCase &c : cases) {
        TGrid actual(TGridValueType::gvtByte), expected(TGridValueType::gvtByte);
        actual.Assign(*start);
        const std::int64_t set = BruteForceFill(*start, symbols, *wells, c.Settings, expected);
        const TekFillFromWellsResult r = FillGridFromWells(actual, symbols, WellsForFill(*wells), c.Settings);
        EXPECT_EQ(r.NodesSet, set) << c.Name;
        ExpectSameFilledNodes(actual, expected, c.Name);
    }
}

TEST(Grid3DFillFromWells, ColumnRules)
{
    TProject p;
    TekKvWells *wells = AddFillWells(p.Root());
    TqmSymbols symbols;
    AddFillSymbols(symbols);
    auto grid = FillGrid();
    const TekFillFromWellsResult r = FillGridFromWells(*grid, symbols, WellsForFill(*wells), {30, 5, 1, false});
    EXPECT_GT(r.NodesSet, 0);
    // Column (1020, 2020) is W1's: layer k holds elevation -100 + 2k.
    struct TNode
    {
        int I, J, K;
        double Value;
        const char *Why;
    };
    const TNode nodes[] = {
        {2, 2, 9, 1, "-82 in \"sa\": codes match without regard to case"},
        {2, 2, 7, 2, "-86 is the bottom of \"sa\": the layer below holds it"},
        {2, 2, 4, kOldValue, "-92 is the bottom of \"CL\": it lies in \"XX\", which has no symbol: kept"},
        {2, 2, 3, kOldValue, "-94 in \"XX\": kept"},
        {2, 2, 2, 3, "-96 in \"GR\""},
        {3, 2, 8, 2, "x 1030 is halfway between W1 and W4: the later W4 (\"CL\" down to -102)"},
        {10, 0, 9, kOldValue, "W3 is shallower than 5 and the only well in reach"},
        {8, 5, 9, kOldValue, "-82 is above W2's top -84"},
        {8, 5, 7, 3, "-86 in W2's \"GR\""},
    };
    for (const TNode &n : nodes)
        EXPECT_EQ(grid->GetValue(n.I, n.J, n.K), n.Value) << n.Why;
}
