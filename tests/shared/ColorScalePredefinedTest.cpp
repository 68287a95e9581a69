// Built-in colour scales and their names.
#include "qmColorScale.h"

#include <gtest/gtest.h>

// The list of names depends on the program name passed in, and without one on the running program.
TEST(ColorScalePredefinedTest, NamesPerProgram)
{
    QStringList names;
    TqmColorScale::GetPredefinedNames(names, "kv_shared_tests");
    ASSERT_EQ(names.size(), 15);
    EXPECT_EQ(names[0], "Gray Scale");
    EXPECT_EQ(names[11], "TEM Gates");
    EXPECT_EQ(names[14], "Red Green 0-100");
    TqmColorScale::GetPredefinedNames(names, "Kalvora3DToolbox");
    // The list is replaced on each call: appending would give 29 names here and not 14.
    EXPECT_EQ(names.size(), 14);
    EXPECT_FALSE(names.contains("TEM Gates"));
    // The lower-case name isn't recognised as the program with the shorter list, so it gets all 15
    // names.
    TqmColorScale::GetPredefinedNames(names, "kalvora3d"); // case-sensitive test
    EXPECT_EQ(names.size(), 15);
    TqmColorScale::GetPredefinedNames(names); // this test program
    EXPECT_EQ(names.size(), 15);
}

TEST(ColorScalePredefinedTest, EveryScaleIsThereSortedWithItsNodeCount)
{
    // The rows stand in the order in which GetPredefinedNames returns the names, because the loop
    // compares both by index. A scale added or moved there needs the same change here.
    const std::pair<const char *, int> expected[] = {{"Gray Scale", 2},
                                                     {"Terrain", 21},
                                                     {"Terrain 0-100 (blue sea)", 22},
                                                     {"Terrain 0-175 (blue sea)", 22},
                                                     {"DC Mean Resistivity", 68},
                                                     {"TEM Mean Resistivity", 67},
                                                     {"TEM Mean Resistivity (discrete)", 13},
                                                     {"Elevation Of Good Conductor", 102},
                                                     {"Elevation Of Good Conductor (discrete)", 20},
                                                     {"Depth Of Good Conductor", 103},
                                                     {"Depth Of Good Conductor (discrete)", 18},
                                                     {"TEM Gates", 3},
                                                     {"Seismic Gray Scale", 5},
                                                     {"Draw Down 0-100", 17},
                                                     {"Red Green 0-100", 6}};
    QStringList names;
    TqmColorScale::GetPredefinedNames(names, "x");
    ASSERT_EQ(names.size(), 15);
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(names[i], expected[i].first);
        TqmColorScale s;
        // Discrete is turned on first so that an InitPredefined that reset the flags would be
        // noticed.
        s.SetDiscrete(true);
        s.InitPredefined(names[i]);
        EXPECT_EQ(s.ColorNodes().Count(), expected[i].second) << expected[i].first;
        EXPECT_TRUE(s.Discrete()); // flags untouched
        // Equal neighbours are allowed, since a scale can hold two nodes at one value to make a
        // sharp colour step.
        for (int k = 1; k < s.ColorNodes().Count(); ++k)
            EXPECT_LE(s.ColorNodes()[k - 1]->Value(), s.ColorNodes()[k]->Value());
    }
}

TEST(ColorScalePredefinedTest, NodesOfSomeScales)
{
    TqmColorScale s;
    // The lookup ignores case, but the scale keeps the name as the caller wrote it.
    s.InitPredefined("terrain");
    EXPECT_EQ(s.Name(), "terrain");
    ASSERT_EQ(s.ColorNodes().Count(), 21);
    // The number is blue * 65536 + green * 256 + red, here 192 * 65536 + 128 * 256 + 0.
    EXPECT_EQ(s.ColorNodes()[0]->Color(), 12615680); // (0,128,192)
    EXPECT_EQ(s.ColorNodes()[20]->Value(), 100);
    EXPECT_EQ(s.ColorNodes()[20]->Color(), kv::rgbColor(0, 80, 250));

    s.InitPredefined("Draw Down 0-100");
    EXPECT_DOUBLE_EQ(s.ColorNodes()[2]->Value(), 0.25);
    s.InitPredefined("Seismic Gray Scale");
    EXPECT_EQ(s.MinValue(), -2000);
    EXPECT_EQ(s.ColorNodes()[0]->Color(), kv::rgbColor(0, 0, 128));
    s.InitPredefined("Depth Of Good Conductor");
    EXPECT_EQ(s.MaxValue(), 365);

    // An unknown name is no error. The scale takes that name and a three-node grey ramp, whose
    // middle grey is 125 and not the 127 that halving 255 would give.
    s.InitPredefined("No Such Scale");
    EXPECT_EQ(s.Name(), "No Such Scale");
    ASSERT_EQ(s.ColorNodes().Count(), 3);
    EXPECT_EQ(s.ColorNodes()[1]->Value(), 50);
    EXPECT_EQ(s.ColorNodes()[1]->Color(), kv::rgbColor(125, 125, 125));
    EXPECT_EQ(s.ColorNodes()[2]->Color(), clWhite);
}

TEST(ColorScalePredefinedTest, SurferColourNames)
{
    TColor c = 0;
    // Names match without regard to case, and surrounding quotes, as level files have them, are
    // dropped. An unknown name makes the call return false.
    EXPECT_TRUE(GetSurferNamedColor("deep blue", c));
    EXPECT_EQ(c, kv::rgbColor(51, 0, 204));
    EXPECT_TRUE(GetSurferNamedColor("\"90% Black\"", c));
    EXPECT_EQ(c, kv::rgbColor(25, 25, 25));
    EXPECT_TRUE(GetSurferNamedColor("Deep Blue", c));
    EXPECT_FALSE(GetSurferNamedColor("Mauve", c));
}
