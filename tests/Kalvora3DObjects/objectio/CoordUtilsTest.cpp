// Coordinate transforms checked against the cs2cs program of PROJ.
#include "kvCoordUtils.h"
#include "qmTypes.h"

#include "TestUtils.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// Systems whose EPSG definition puts northing/latitude first; cs2cs takes and
// gives them in that order, our routines always easting first.
bool NorthFirst(int epsg)
{
    return epsg == 4326 || epsg == 4258 || epsg == 31467 || epsg == 31468;
}

bool Geographic(int epsg)
{
    return epsg == 4326 || epsg == 4258;
}

void Cs2cs(double &x, double &y, int from, int to)
{
    QString out;
    const double a = NorthFirst(from) ? y : x, b = NorthFirst(from) ? x : y;
    const QString input = QStringLiteral("%1 %2\n").arg(a, 0, 'f', 10).arg(b, 0, 'f', 10);
    const QString script =
        QStringLiteral("printf '%s\\n' '%1' | cs2cs -f %.10f EPSG:%2 EPSG:%3").arg(input.trimmed()).arg(from).arg(to);
    ASSERT_EQ(kvtest::runProgram(QStringLiteral("sh"), {QStringLiteral("-c"), script}, &out), 0) << out.toStdString();
    const QStringList w = out.simplified().split(QLatin1Char(' '));
    ASSERT_GE(w.size(), 2) << out.toStdString();
    const double r0 = w[0].toDouble(), r1 = w[1].toDouble();
    x = NorthFirst(to) ? r1 : r0;
    y = NorthFirst(to) ? r0 : r1;
}

// Tolerance of 1 mm, in degrees for geographic targets.
double Tolerance(int epsg)
{
    return Geographic(epsg) ? 1e-8 : 1e-3;
}

struct TCase
{
    int From, To;
    double X, Y;
};

} // namespace

TEST(CoordUtils, PointsAgreeWithCs2cs)
{
    ASSERT_TRUE(kvtest::haveProgram(QStringLiteral("cs2cs")));
    const TCase cases[] = {
        {4326, 25832, 9.5, 52.25},            // geographic to UTM 32N
        {25832, 4326, 565000.0, 5789000.0},   // and back
        {25832, 25833, 690000.0, 5800000.0},  // neighbouring UTM zones
        {4326, 3857, -73.9857, 40.7484},      // web Mercator
        {28992, 4326, 155000.0, 463000.0},    // Dutch national grid
        {31467, 25832, 3500000.0, 5700000.0}, // Gauss-Krueger zone 3, northing-first in EPSG
        {27700, 4326, 530000.0, 180000.0},    // British national grid
        {4326, 32633, 15.0, -33.9},           // southern hemisphere
    };
    for (const TCase &c : cases) {
        double x = c.X, y = c.Y;
        TKalvoraCoordUtils::TransformCoords(x, y, c.From, c.To);
        double ex = c.X, ey = c.Y;
        Cs2cs(ex, ey, c.From, c.To);
        EXPECT_NEAR(x, ex, Tolerance(c.To)) << c.From << " -> " << c.To;
        EXPECT_NEAR(y, ey, Tolerance(c.To)) << c.From << " -> " << c.To;
    }
}

TEST(CoordUtils, SameCodeLeavesPointAndExtentUnchanged)
{
    double x = 123.456, y = 789.012;
    TKalvoraCoordUtils::TransformCoords(x, y, 25832, 25832);
    EXPECT_EQ(x, 123.456);
    EXPECT_EQ(y, 789.012);
    TqmExtent e(1, 2, 3, 4, 5, 6);
    TKalvoraCoordUtils::TransformExtent(e, 4326, 4326);
    EXPECT_EQ(e.MinX(), 1);
    EXPECT_EQ(e.MaxX(), 2);
    EXPECT_EQ(e.MinY(), 3);
    EXPECT_EQ(e.MaxY(), 4);
}

TEST(CoordUtils, UnknownCodeRaises)
{
    double x = 1, y = 2;
    EXPECT_THROW(TKalvoraCoordUtils::TransformCoords(x, y, 999999, 4326), ECoordTransformError);
}

// A geographic rectangle becomes a curved outline in UTM: the extent must hold
// the whole outline (each edge sampled finely, checked through cs2cs), not just
// the two corners.
TEST(CoordUtils, ExtentHoldsTheWholeOutline)
{
    ASSERT_TRUE(kvtest::haveProgram(QStringLiteral("cs2cs")));
    TqmExtent e(5.0, 15.0, 47.0, 55.0, -10, 20);
    TKalvoraCoordUtils::TransformExtent(e, 4326, 25832);
    EXPECT_EQ(e.MinZ(), -10);
    EXPECT_EQ(e.MaxZ(), 20);

    double cornerX0 = 5.0, cornerY0 = 47.0, cornerX1 = 15.0, cornerY1 = 55.0;
    Cs2cs(cornerX0, cornerY0, 4326, 25832);
    Cs2cs(cornerX1, cornerY1, 4326, 25832);
    // The middle of the southern edge lies south of both corners in UTM.
    double midX = 10.0, midY = 47.0;
    Cs2cs(midX, midY, 4326, 25832);
    ASSERT_LT(midY, cornerY0);
    EXPECT_LE(e.MinY(), midY + 1e-3);
    // Meridians converge northwards: the south-western corner is furthest west.
    EXPECT_NEAR(e.MinX(), cornerX0, 1e-3);
    // Nothing beyond the outline: the bounds are met by edge points.
    double seX = 15.0, seY = 47.0;
    Cs2cs(seX, seY, 4326, 25832);
    EXPECT_NEAR(e.MaxX(), std::max(seX, cornerX1), 1e-3);
    double nwX = 5.0, nwY = 55.0;
    Cs2cs(nwX, nwY, 4326, 25832);
    EXPECT_NEAR(e.MaxY(), std::max(cornerY1, nwY), 1e-3);
}
