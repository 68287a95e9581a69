// The shared code of the geostatistics programs: parameter lines, the
// normal quantile and the anisotropy rotation.
#include "gsNormal.h"
#include "gsParFile.h"
#include "gsVariogram.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace {

TEST(GsParFile, ValuesCommentsAndFileNames)
{
    QTemporaryDir dir;
    const std::string file = (dir.path() + "/p.par").toStdString();
    {
        std::ofstream o(file, std::ios::binary);
        o << "title\r\n\r\nSTART OF PARAMETERS:\r\n"
          << "/a b/c.dat      - file with data\r\n"
          << "10000     10//MAX_DISTANCE, MIN_NUMBER_OF_DATA_IN_PAIRS\r\n"
          << "-1.0e21   1.0e21         -  trimming limits\r\n"
          << "-4.40   -0.50         -minimum and maximum data value\r\n"
          << "/x//y.out  //Output File\r\n"
          << "1 2 0  //iColX, iColY\r\n"
          << "\r\n"
          << "1.5D2 .5 +3\r\n";
    }
    gs::ParFile p(file);
    ASSERT_EQ(p.Count(), 8);
    EXPECT_EQ(p.FileName(0), "/a b/c.dat");
    EXPECT_EQ(p.Numbers(1, 2), (std::vector<double>{10000, 10}));
    EXPECT_EQ(p.Numbers(2, 2), (std::vector<double>{-1e21, 1e21}));
    EXPECT_EQ(p.Numbers(3, 2), (std::vector<double>{-4.4, -0.5}));
    EXPECT_EQ(p.FileName(4), "/x//y.out");
    EXPECT_EQ(p.Integers(5, 3), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(p.FileName(6), "");
    EXPECT_EQ(p.Numbers(7, 3), (std::vector<double>{150, 0.5, 3}));
    EXPECT_THROW(p.Numbers(5, 4), gs::Error);
    EXPECT_THROW(p.Raw(8), gs::Error);
}

TEST(GsNormal, QuantileInvertsTheDistribution)
{
    for (double p : {1e-12, 1e-6, 0.001, 0.02425, 0.1, 0.3, 0.5, 0.7, 0.97575, 0.999, 1 - 1e-9}) {
        double x = gs::NormalQuantile(p);
        EXPECT_NEAR(gs::NormalCdf(x), p, 1e-15 + 1e-13 * p) << p;
    }
    EXPECT_NEAR(gs::NormalQuantile(0.975), 1.959963984540054, 1e-13);
    EXPECT_EQ(gs::NormalQuantile(0.5), 0.0);
}

TEST(GsVariogram, AnisotropyAlongAndAcrossTheMajorAxis)
{
    // Major axis towards azimuth 30 (range 40), minor range 10.
    gs::VariogramModel m;
    gs::Structure s;
    s.Type = 1;
    s.Cc = 1;
    s.Ang1 = 30;
    s.AHmax = 40;
    s.AHmin = 10;
    s.AVert = 10;
    m.Structures.push_back(s);
    m.Nugget = 0.25;
    m.Prepare();
    const double a = 30 * M_PI / 180;
    // 20 along the major axis is half its range; 5 across is half the minor.
    const double along = m.Gamma(20 * std::sin(a), 20 * std::cos(a), 0);
    const double across = m.Gamma(5 * std::cos(a), -5 * std::sin(a), 0);
    EXPECT_NEAR(along, 0.25 + 0.6875, 1e-12);
    EXPECT_NEAR(across, along, 1e-12);
    EXPECT_EQ(m.Gamma(0, 0, 0), 0.0);
    EXPECT_EQ(m.Cmax(), 1.25);
}

} // namespace
