// Built-in symbol tables.
#include "qmSymbols.h"

#include <gtest/gtest.h>

#include <set>

TEST(SymbolsPredefinedTest, NamesPerProgram)
{
    QStringList names;
    for (const char *program : {"Kalvora3D", "Kalvora3DToolbox"}) {
        // The same list is passed in each round without being cleared, so the exact comparison
        // also shows that earlier names are replaced.
        TqmSymbols::GetPredefinedNames(names, program);
        EXPECT_EQ(names, QStringList({"Jupiter Standard", "Jupiter Extended"}));
    }
    TqmSymbols::GetPredefinedNames(names, "Mardoc");
    EXPECT_EQ(names, QStringList({"Jupiter Standard", "Jupiter Extended", "Parameters", "Soundings"}));
    TqmSymbols::GetPredefinedNames(names);
    EXPECT_EQ(names.size(), 4); // the test program
}

TEST(SymbolsPredefinedTest, JupiterStandard)
{
    TqmSymbols s;
    s.InitPredefined("Jupiter Standard");
    ASSERT_EQ(s.Count(), 179);
    std::set<QString> codes;
    for (int i = 0; i < s.Count(); ++i) {
        const TqmSymbol *sym = s[i];
        // Entry 0 is left out because it has no predecessor and its code is empty, which the
        // two-letter rule would reject.
        if (i > 0) {
            // Strictly rising values rule out duplicates as well as disorder.
            EXPECT_LT(s[i - 1]->Value(), sym->Value());
            EXPECT_EQ(sym->Code().size(), 2);
            EXPECT_EQ(sym->Code(), sym->Code().toLower());
            EXPECT_TRUE(codes.insert(sym->Code()).second) << sym->Code().toStdString();
            // Finding the very same entry through the upper-case code relies on codes being unique
            // when case is ignored, since a lookup stops at the first match.
            EXPECT_EQ(s.GetSymbol(sym->Code().toUpper()), sym);
        }
    }
    // The values have gaps, so an index into the list must not be used as a symbol value.
    for (int v : {18, 19, 20})
        EXPECT_EQ(s.GetSymbol(v), nullptr);
    EXPECT_EQ(s[0]->Text(), "Ukendt");
    EXPECT_EQ(s[0]->Code(), "");
    EXPECT_EQ(s.GetText(37), QString::fromUtf8("glacial moræneler (leret till)"));
    EXPECT_EQ(s.GetColor("ml", 0), kv::rgbColor(219, 184, 0));
    EXPECT_EQ(s.GetText(12), "postglacial saltvandsgytje (inkl. diatomegytje)");
    EXPECT_EQ(s.GetText(123), QString::fromUtf8("nedre kridt/øvre jura, sand i robbedale, rabekke forma"));
    // The fallback 1 differs from the expected 0, so this proves that black is stored in the table
    // and is not just the default coming back.
    EXPECT_EQ(s.GetColor("pd", 1), 0);
    EXPECT_EQ(s.GetColor("pa", 1), kv::rgbColor(255, 127, 0));
    EXPECT_EQ(s.GetSymbol(181)->Code(), "ka");
}

TEST(SymbolsPredefinedTest, JupiterExtendedInAnyCase)
{
    TqmSymbols s;
    // Must disappear: InitPredefined clears the list before it fills it.
    s.AddNew(1000, "old", "", 0);
    s.InitPredefined("jupiter extended");
    ASSERT_EQ(s.Count(), 201);
    EXPECT_EQ(s.First()->Value(), 0);
    EXPECT_EQ(s.First()->Text(), "Ukendt");
    EXPECT_EQ(s.Last()->Value(), 321);
    EXPECT_EQ(s.Last()->Code(), "z");
    EXPECT_EQ(s.GetColor(300), kv::rgbColor(254, 254, 254));
    EXPECT_EQ(s.GetText(300), QString::fromUtf8("Brønd"));
    // 179 is also the size of Jupiter Standard. From here to the end there are 201 - 179 = 22
    // entries, the last one with value 321.
    EXPECT_EQ(s[179]->Value(), 300);

    // An unknown name is no error, but it does empty the list, and so does an empty name.
    s.InitPredefined("Nope");
    EXPECT_EQ(s.Count(), 0);
    s.InitPredefined("Soundings");
    s.InitPredefined("");
    EXPECT_EQ(s.Count(), 0);
}

TEST(SymbolsPredefinedTest, ParametersAndSoundings)
{
    TqmSymbols s;
    s.InitPredefined("PARAMETERS");
    ASSERT_EQ(s.Count(), 79);
    // In this table the value equals the index from 0 to 78, and the code doubles as the text.
    for (int v = 0; v <= 78; ++v) {
        ASSERT_NE(s.GetSymbol(v), nullptr);
        EXPECT_EQ(s[v]->Value(), v);
        EXPECT_EQ(s[v]->Code(), s[v]->Text());
    }
    EXPECT_EQ(s.GetValue("NShots"), 39);
    EXPECT_EQ(s.GetValue("TXD_NShots"), 40);
    EXPECT_EQ(s.GetValue("Curr2"), 78);
    EXPECT_EQ(s.GetColor("TL2_AngleY", 1), kv::rgbColor(255, 138, 255));
    EXPECT_EQ(s.GetColor("Lat", 1), 0);

    s.InitPredefined("Soundings");
    ASSERT_EQ(s.Count(), 9);
    EXPECT_EQ(s.GetText("chnl5"), "Channel 5");
    EXPECT_EQ(s.GetColor(8), kv::rgbColor(192, 192, 192));
}
