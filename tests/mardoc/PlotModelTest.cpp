// Layer validation and legend reading of the borehole plot.
#include "ekGeoWellPlotModel.h"

#include <gtest/gtest.h>

using namespace mardoc;

namespace {
// Arguments follow the order sample number, top, bottom, rock symbol. The symbol defaults to
// filler because the depth cases never look at it.
TLayer L(double s, double t, double b, const char *r = "x")
{
    return {s, t, b, QString::fromLatin1(r)};
}
} // namespace

// ValidateLayers edits the list in place: 0-2 and 3-5 come back as three layers with 2-3 inserted,
// and the result is still true. Overlapping layers are reported but keep their depths, and
// touching ones (2 and 2) count as neither.
TEST(BoreholePlotModel, HolesAndOverlaps)
{
    struct Case
    {
        const char *Name;
        TLayerList In;
        bool Ok;
        std::vector<std::pair<double, double>> Out;
        const char *Overlaps;
    } cases[] = {
        {"gap", {L(1, 0, 2), L(2, 3, 5)}, true, {{0, 2}, {2, 3}, {3, 5}}, ""},
        {"overlap", {L(1, 0, 3), L(2, 2, 5)}, false, {{0, 3}, {2, 5}}, "Overlap between samples:   1 &  2\r\n"},
        {"gap-then-overlap",
         {L(1, 0, 2), L(2, 3, 6), L(3, 5, 8)},
         false,
         {{0, 2}, {2, 3}, {3, 6}, {5, 8}},
         "Overlap between samples:   2 &  3\r\n"},
        {"touching", {L(1, 0, 2), L(2, 2, 4)}, true, {{0, 2}, {2, 4}}, ""},
    };
    for (auto &c : cases) {
        QString overlaps;
        EXPECT_EQ(ValidateLayers(c.In, overlaps), c.Ok) << c.Name;
        EXPECT_EQ(overlaps, QString::fromLatin1(c.Overlaps)) << c.Name;
        // Must stop the test on a mismatch, since the loop below indexes c.In by the size of
        // c.Out.
        ASSERT_EQ(c.In.size(), c.Out.size()) << c.Name;
        for (size_t i = 0; i < c.Out.size(); ++i) {
            EXPECT_EQ(c.In[i].Top, c.Out[i].first) << c.Name << i;
            EXPECT_EQ(c.In[i].Bottom, c.Out[i].second) << c.Name << i;
        }
    }
    TLayerList gap{L(1, 0, 2), L(2, 3, 5)};
    QString o;
    ValidateLayers(gap, o);
    EXPECT_EQ(gap[1].Rocksymbol, cHole);
    EXPECT_EQ(gap[1].SampleNo, 0);
}

TEST(BoreholePlotModel, LegendLines)
{
    // Index 0 is the header. Index 4 is empty and skipped without a failure, while the repeated SA
    // at 5 fails and leaves the first colour in place. Index 9 goes to ConversionErrors instead of
    // FailedIndexes.
    QStringList lines{
        "header",         "1;\"SA\";255;200;0;x", "2;ml;10;20;30;y",   "bad;line;1;2",    "",
        "3;SA;1;2;3;dup", "4;gl;red;0;0;z",       "5;big;511;256;1;w", "6;far;1;2;3e9;v", "7;over;2147483648;0;0;u"};
    const TLegendReadResult r = ReadLegendLines(lines);
    // A whole number beyond the integer range is refused by the conversion;
    // one that is written as no whole number is no integer.
    EXPECT_EQ(r.ConversionErrors, QStringList{"Could not Convert Value on Line: 9 : 2147483648 lies outside the range "
                                              "of an integer\r\n7;over;2147483648;0;0;u"});
    EXPECT_FALSE(r.Colors.contains("over"));
    EXPECT_EQ(r.Colors.value("SA"), QColor(255, 200, 0));
    EXPECT_EQ(r.Colors.value("ml"), QColor(10, 20, 30));
    EXPECT_EQ(r.Colors.value("big"), QColor(255, 0, 1)) << "lowest 8 bits of each component";
    EXPECT_EQ(r.FailedIndexes, QList<int>({3, 5, 6, 8}));
    EXPECT_EQ(GetLegendColor(r.Colors, "sa"), QColor(Qt::black)) << "keys compare with case";

    QStringList many{"h"};
    for (int i = 0; i < 12; ++i)
        many << QStringLiteral("it's bad %1").arg(i);
    // Twelve lines without separators all fail. The text quotes the first ten, 0 to 9, with inner
    // quotes doubled, then counts the other two.
    const TLegendReadResult m = ReadLegendLines(many);
    EXPECT_EQ(LegendFailedCaption(m), "Cannot read 12 line(s)");
    const QString text = LegendFailedText(m);
    EXPECT_TRUE(text.startsWith("Failed to read line(s) : \r\n\r\n1 : 'it''s bad 0'\r\n"));
    EXPECT_TRUE(text.endsWith("\r\n + 2 Other Line(s)"));
    EXPECT_FALSE(text.contains("it''s bad 10"));
}
