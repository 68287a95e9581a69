// The counting of the cumulative layer thickness along one trace: the whole
// 3D distance while inside, half of it on entering and leaving, nothing for
// a last point outside, skipped points counting as outside; and the
// lithology codes read from the chosen texts.
#include "ekThemesCCTModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Points 1 apart along a line; In/Skip give each point's state.
double CCTTestCount(const std::string &AIn, const std::string &ASkip = std::string())
{
    const int n = int(AIn.size());
    return CCTTraceThickness(
        n, [&AIn](int i) { return AIn[size_t(i)] == '1'; },
        [&ASkip](int i) { return size_t(i) < ASkip.size() && ASkip[size_t(i)] == 's'; },
        [](int a, int b) { return double(std::abs(b - a)); });
}

} // namespace

TEST(CumulativeThicknessTrace, HalfSegmentsOnEnteringAndLeavingAndNoneAfterTheLastPoint)
{
    const struct
    {
        const char *In, *Skip;
        double Expected;
        const char *Why;
    } cases[] = {
        {"1111", "", 3, "all inside: every segment"},
        {"0100", "", 1, "in at one point, out again with a point after: half in plus half out"},
        {"0111", "", 2.5, "starts outside, ends inside: half the entering segment, then every later one"},
        {"1110", "", 2, "leaving at the last point: that half is not added"},
        {"11100", "", 2.5, "leaving before the last point: half the leaving segment"},
        {"0000", "", 0, "never inside"},
        {"1", "", 0, "a single point"},
        {"", "", 0, "an empty trace"},
        {"1111", "ss", 1.5, "points above the surface never count; the segment into the first one below counts half"},
        {"11111", "  s", 3, "a skipped point inside the units counts as outside: half on both sides"},
        {"01010", "", 1.5, "two short visits, the second leaving at the last point"},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(CCTTestCount(c.In, c.Skip), c.Expected) << c.In << " " << c.Skip << ": " << c.Why;
}

TEST(CumulativeThicknessTrace, SegmentLengthsAreThe3DDistancesOfTheTracePoints)
{
    const TCoordsXYZ p{{0, 0, 10}, {3, 4, 10}, {3, 4, 8}, {3, 4, 5}, {6, 8, 5}};
    const bool in[] = {false, true, true, true, false};
    const double t = CCTTraceThickness(
        int(p.size()), [&in](int i) { return in[i]; }, [](int) { return false; },
        [&p](int a, int b) { return std::hypot(p[a].X - p[b].X, p[a].Y - p[b].Y, p[a].Z - p[b].Z); });
    // Half of 5 in, 2 and 3 inside; the last segment leaves at the last point.
    EXPECT_DOUBLE_EQ(t, 2.5 + 2 + 3);
}

TEST(CumulativeThicknessTrace, LithologyCodesAreTheIntegerBeforeTheFirstUnderscore)
{
    const struct
    {
        const char *Text;
        bool Ok;
        int Code;
    } cases[] = {{"7_KVCLAY", true, 7}, {"12", true, 12}, {"-3_X_Y", true, -3}, {"ML_7", false, 0}, {"", false, 0}};
    for (const auto &c : cases) {
        int code = 99;
        EXPECT_EQ(CCTLithologyCode(QString::fromLatin1(c.Text), code), c.Ok) << c.Text;
        EXPECT_EQ(code, c.Code) << c.Text;
    }
}
