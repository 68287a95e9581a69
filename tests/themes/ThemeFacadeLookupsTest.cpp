// The wizard facade's polyline resampling: a vertex, then a point every
// resampling distance along each segment (3D), never doubling a vertex that
// lies an exact multiple away; and the lookups' answers without a scene.
#include "ekThemeFacade.h"
#include "qmGrid.h"
#include "qmTypes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A plain aggregate, so that the polylines and expected points in the table can be written as
// brace lists.
struct TResampleXYZ
{
    double X, Y, Z;
};

std::vector<TResampleXYZ> ResampleTestCoords(const TqmCoords &ACoords)
{
    std::vector<TResampleXYZ> out;
    for (int i = 0; i < ACoords.Count(); ++i) {
        const TqmCoord *c = ACoords.GetItem(i);
        out.push_back({c->Easting(), c->Northing(), c->Elevation()});
    }
    return out;
}

} // namespace

TEST(ThemeFacadeResample, APointEveryDistanceAlongEachSegmentAndEveryVertexOnce)
{
    // Each row gives the input vertices, the distance and the full expected list in order. In the
    // 3, 4, 12 row the length is the root of 9 + 16 + 144, which is 13, so points fall at 5 and 10
    // along the line and the end vertex closes it 3 m later.
    const struct
    {
        std::vector<TResampleXYZ> Polyline;
        double Distance;
        std::vector<TResampleXYZ> Expected;
        const char *Why;
    } cases[] = {
        {{{0, 0, 0}, {25, 0, 0}}, 10, {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {25, 0, 0}}, "25 m by 10 m"},
        {{{0, 0, 0}, {20, 0, 0}}, 10, {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}}, "an exact multiple: the end once"},
        {{{0, 0, 0}, {3, 4, 12}},
         5,
         {{0, 0, 0},
          {3 * 5 / 13.0, 4 * 5 / 13.0, 12 * 5 / 13.0},
          {3 * 10 / 13.0, 4 * 10 / 13.0, 12 * 10 / 13.0},
          {3, 4, 12}},
         "the 3D length (13 m) is measured, not the plan length"},
        {{{0, 0, 0}, {0, 10, 0}, {0, 10, -15}},
         10,
         {{0, 0, 0}, {0, 10, 0}, {0, 10, -10}, {0, 10, -15}},
         "two segments: the shared vertex once, the counting starts again at it"},
        {{{0, 0, 0}, {4, 0, 0}}, 10, {{0, 0, 0}, {4, 0, 0}}, "a segment shorter than the distance"},
        {{{0, 0, 0}, {30, 0, 0}}, 0, {{0, 0, 0}, {30, 0, 0}}, "no distance: the vertices only"},
    };
    for (const auto &c : cases) {
        TqmCoords polyline;
        for (const TResampleXYZ &v : c.Polyline)
            polyline.AddNew(v.X, v.Y, v.Z);
        TqmCoords out;
        TObjHandlingUtils::GetResampleCoords(&out, polyline, c.Distance, true);
        const std::vector<TResampleXYZ> got = ResampleTestCoords(out);
        // The sizes must agree before the loop below indexes both lists. A mismatch ends the whole
        // test here, so later rows are not run.
        ASSERT_EQ(got.size(), c.Expected.size()) << c.Why;
        for (size_t i = 0; i < got.size(); ++i) {
            // Compared with a tolerance because points such as 3 * 5 / 13 have no exact binary
            // value.
            EXPECT_NEAR(got[i].X, c.Expected[i].X, 1e-9) << c.Why << " #" << i;
            EXPECT_NEAR(got[i].Y, c.Expected[i].Y, 1e-9) << c.Why << " #" << i;
            EXPECT_NEAR(got[i].Z, c.Expected[i].Z, 1e-9) << c.Why << " #" << i;
        }
    }
}

TEST(ThemeFacadeResample, ClearedOnlyWhenAskedAndNothingWithoutAList)
{
    TqmCoords polyline;
    polyline.AddNew(0, 0, 0);
    polyline.AddNew(20, 0, 0);
    TqmCoords out;
    out.AddNew(-1, -1, -1);
    // Without clearing, the new points go behind those already in the list: the one at -1 stays
    // first, and 0, 10 and 20 follow, which makes four.
    TObjHandlingUtils::GetResampleCoords(&out, polyline, 10, false);
    ASSERT_EQ(out.Count(), 4);
    EXPECT_EQ(out.First()->Easting(), -1);
    TObjHandlingUtils::GetResampleCoords(&out, polyline, 10, true);
    ASSERT_EQ(out.Count(), 3);
    EXPECT_EQ(out.First()->Easting(), 0);
    // A null output list must be accepted quietly; the check is that the call returns at all.
    TObjHandlingUtils::GetResampleCoords(nullptr, polyline, 10, true);
}

TEST(ThemeFacadeLookups, WithoutAnObjectManagerTheLookupsAnswerNothing)
{
    // Starts at a value that is not the expected answer, so the -1 below shows that the call
    // writes its output even when it returns false.
    int clusters = 7;
    EXPECT_FALSE(TObjHandlingUtils::GetIsClusterApplied(QStringLiteral("AEM"), QUuid::createUuid(), clusters));
    EXPECT_EQ(clusters, -1);
    EXPECT_EQ(TObjHandlingUtils::GetMinGridDimension(QStringLiteral("Litho")), 0.0);
    EXPECT_FALSE(TObjHandlingUtils::GetIsJupFirebird(QStringLiteral("Wells")));
    TGrid grid(TGridValueType::gvtDouble);
    bool fit = true, fitOnlyNull = true;
    EXPECT_FALSE(TObjHandlingUtils::GetFitToSurfaceProps(QStringLiteral("Wells"), fit, fitOnlyNull, grid));
    TqmQuadTree *index = nullptr;
    QUuid uid;
    TObjHandlingUtils::GetClusterQuadTree(QStringLiteral("clusters"), index, uid);
    EXPECT_EQ(index, nullptr);
    EXPECT_TRUE(uid.isNull());
    // Filled beforehand to show that the list is emptied, not merely left without additions.
    QStringList lines{QStringLiteral("stale")};
    TObjHandlingUtils::GetAttributeGridListFromFile(lines);
    EXPECT_TRUE(lines.isEmpty());
}
