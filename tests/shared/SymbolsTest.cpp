// Symbol lists: lookups, legend text, sorting, copying.
#include "qmSymbols.h"

#include <gtest/gtest.h>

#include <memory>

using T = TqmSymbolFieldType;

TEST(SymbolsTest, EmptyListAnswersDefaults)
{
    // Lookups on an empty list answer with a placeholder text, a default colour, 0 or a null
    // pointer; only access by index throws.
    TqmSymbols s;
    EXPECT_EQ(s.MinValue(), 0);
    EXPECT_EQ(s.MaxValue(), 0);
    EXPECT_EQ(s.First(), nullptr);
    EXPECT_EQ(s.Last(), nullptr);
    EXPECT_EQ(s.GetText(5), "Symbol not found (value = 5)");
    EXPECT_EQ(s.GetText("xy"), "Symbol not found (code = xy)");
    EXPECT_EQ(s.GetColor(5), clWhite);
    // A lookup by code returns the caller's default colour, while the lookup by value above falls
    // back to white.
    EXPECT_EQ(s.GetColor("xy", 42), 42);
    EXPECT_EQ(s.GetValue("xy"), 0);
    TqmSymbols other;
    // An empty list is contained in any list, another empty one included.
    EXPECT_TRUE(s.ContainAllSymbols(&other));
    EXPECT_THROW(s.Items(0), EListError);
}

TEST(SymbolsTest, LookupsAnswerFromTheFirstMatch)
{
    TqmSymbols s;
    s.AddNew(-4, "x", "minus", 1);
    s.AddNew(3, "ml", "first", 2);
    // A list may hold the same value twice; lookups by value then answer from the entry added
    // first, while the code still reaches this one.
    s.AddNew(3, "ds", "second", 3);
    s.AddNew(9, "\u00D8k", "upper oe", 4);
    EXPECT_EQ(s.GetSymbol(3)->Code(), "ml");
    EXPECT_EQ(s.GetColor(3), 2);
    EXPECT_EQ(s.GetText(3), "first");
    EXPECT_EQ(s.GetColor("ML", 0), 2);
    EXPECT_EQ(s.GetValue("Ds"), 3);
    EXPECT_EQ(s.GetSymbol("\u00D8K")->Value(), 9);
    EXPECT_EQ(s.GetSymbol("\u00F8k"), nullptr); // only ASCII letters fold
    EXPECT_EQ(s.MinValue(), -4);
    EXPECT_EQ(s.MaxValue(), 9);

    TqmSymbols some;
    // The code zz does not occur in the other list, yet the check below succeeds: only values are
    // compared.
    some.AddNew(3, "zz", "", 0);
    some.AddNew(9, "", "", 0);
    EXPECT_TRUE(s.ContainAllSymbols(&some));
    some.AddNew(10, "", "", 0);
    EXPECT_FALSE(s.ContainAllSymbols(&some));
}

TEST(SymbolsTest, LegendText)
{
    TqmSymbol a;
    a.SetValue(37);
    a.SetCode("ml");
    a.SetText("T");
    // The code is put in upper case for the legend, the text is left alone, and the parts are
    // joined by underscores.
    EXPECT_EQ(a.GetLegendText({T::sftValue, T::sftCode, T::sftText}), "37_ML_T");
    EXPECT_EQ(a.GetLegendText({T::sftCode, T::sftText}), "ML_T");
    // 14 = 2 + 4 + 8, so value, code and text occupy bits 1 to 3 and bit 0 belongs to none of
    // them.
    EXPECT_EQ(TqmSymbolFieldTypes({T::sftValue, T::sftCode, T::sftText}).ToByte(), 14);

    TqmSymbol b;
    b.SetValue(5);
    b.SetText("Sand");
    // After a value, an empty code still keeps its separator, hence two underscores. Without the
    // value, as in the next check, the empty code leaves no underscore behind.
    EXPECT_EQ(b.GetLegendText({T::sftValue, T::sftCode, T::sftText}), "5__Sand");
    EXPECT_EQ(b.GetLegendText({T::sftCode, T::sftText}), "Sand");
    EXPECT_EQ(b.GetLegendText({}), "");
    b.SetCode("\u00e6b"); // non-ASCII letters stay as they are
    EXPECT_EQ(b.GetLegendText({T::sftCode}), "\u00e6B");
}

TEST(SymbolsTest, SortIsStable)
{
    TqmSymbols s;
    s.AddNew(3, "a", "", 0);
    s.AddNew(1, "b", "", 0);
    s.AddNew(3, "c", "", 0);
    s.AddNew(2, "d", "", 0);
    s.SortValue();
    QString codes;
    for (int i = 0; i < s.Count(); ++i)
        codes += s[i]->Code();
    // By value this reads 1, 2, 3, 3; the two entries with value 3 keep the order they were added
    // in, a before c.
    EXPECT_EQ(codes, "bdac");
}

TEST(SymbolsTest, AssignCopiesAndRecomputesComponents)
{
    TqmSymbols src;
    src.AddNew(1, "a", "x", clBtnFace); // a system colour
    src.AddNew(2, "b", "y", kv::rgbColor(1, 2, 3));
    TqmSymbols dst;
    dst.AddNew(7, "", "", 0);
    dst.Assign(&src);
    ASSERT_EQ(dst.Count(), 2);
    // Assign makes new symbols, so the two lists share no objects.
    EXPECT_NE(dst[0], src[0]);
    EXPECT_EQ(dst[0]->Color(), clBtnFace);
    // The components are cut from the stored number itself and not from the colour the system
    // would paint: the low byte of clBtnFace is 0x0F and the next one is 0.
    EXPECT_EQ(dst[0]->Red(), 0x0F);
    EXPECT_EQ(dst[0]->Green(), 0);
    EXPECT_EQ(dst[1]->Blue(), 3);

    TqmSymbol one;
    EXPECT_EQ(one.Color(), clWhite);
    EXPECT_EQ(one.Red(), 255);
    one.Assign(dst[1]);
    EXPECT_EQ(one.Code(), "b");
    EXPECT_EQ(one.Green(), 2);
}

TEST(SymbolsTest, ListOwnership)
{
    TqmSymbols s;
    TqmSymbol *a = s.AddNew(1, "", "", 0);
    TqmSymbol *b = s.AddNew(2, "", "", 0);
    // Extract hands the object back alive and the list lets go of it, so the same pointer can be
    // inserted again. A symbol that is not in the list gives a null pointer.
    TqmSymbol *c = s.Extract(a);
    EXPECT_EQ(c, a);
    EXPECT_EQ(s.Extract(a), nullptr);
    // Only b is left, so index 1 equals the count: inserting there appends.
    s.Insert(1, c);
    EXPECT_EQ(s.IndexOf(a), 1);
    // Remove returns the index the item had, or -1 when it is not in the list.
    EXPECT_EQ(s.Remove(b), 0);
    EXPECT_EQ(s.Remove(b), -1);
    // The list holds one item, so index 3 is out of range. Insert must throw before it takes the
    // pointer, because extra still deletes the symbol itself.
    auto extra = std::make_unique<TqmSymbol>();
    EXPECT_THROW(s.Insert(3, extra.get()), EListError);
}
