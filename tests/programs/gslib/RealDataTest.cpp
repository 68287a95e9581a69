// Our programs on the classic public sample data sets, against gstat.
#include "GsTestHelpers.h"
#include "TestUtils.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace gstest;

namespace {

QString Sample(const QString &AName)
{
    return kvtest::sharedTestDataDir() + "/real/gslib/" + AName;
}

// Ordinary kriging of the 140 clustered data ("Primary", column 3) onto a
// 50 x 50 grid over the exhaustive data set's area, columns chosen in the
// parameter file, no error-variance column. The data lie on half metres, so
// the nodes are shifted off them: equally distant neighbours would make the
// choice of the nearest ones arbitrary in both programs.
TEST(ProgramsOnSampleData, Kt3dClusterDataAgainstGstat)
{
    GS_REQUIRE_R();
    ASSERT_TRUE(QFile::exists(Sample("cluster.dat")));
    QTemporaryDir dir;
    const int nx = 50, ny = 50, ndmax = 12;
    const double radius = 15.0;
    WriteText(dir.path() + "/kt3d.par", {"kt3d on the sample data",
                                         "START OF PARAMETERS:",
                                         Sample("cluster.dat"),
                                         "0 1 2 0 3 0 0",
                                         "-1E21 1E21",
                                         "0",
                                         "",
                                         "0 0 0 0 0",
                                         "0",
                                         dir.path() + "/kt3d.dbg",
                                         dir.path() + "/kt3d.out",
                                         "50 0.3719 1.0",
                                         "50 0.6143 1.0",
                                         "1 1 1",
                                         "1 1 1",
                                         QString("1 %1").arg(ndmax),
                                         "0",
                                         QString("%1 %1 %1").arg(radius),
                                         "0 0 0",
                                         "1 0",
                                         "0 0 0 0 0 0 0 0 0",
                                         "0",
                                         "",
                                         "0",
                                         "1 5.0",
                                         "1 25.0 0.0 0.0 0.0",
                                         "12.0 12.0 1.0"});
    QString err;
    ASSERT_EQ(RunGs("kt3d", dir.path() + "/kt3d.par", &err), 0) << err.toStdString();
    std::vector<std::vector<double>> ours = ReadGeoEasRows(dir.path() + "/kt3d.out");
    ASSERT_EQ(ours.size(), size_t(nx * ny));

    std::vector<Point> pts;
    for (const auto &r : ReadGeoEasRows(Sample("cluster.dat")))
        pts.push_back({r[0], r[1], 0, r[2], 0});
    ASSERT_EQ(pts.size(), 140u);
    WritePointsCsv(dir.path() + "/data.csv", pts);
    QString script = QString("suppressMessages({library(sp); library(gstat)})\n"
                             "d <- read.csv('data.csv'); coordinates(d) <- ~x+y\n"
                             "g <- expand.grid(x = 0.3719 + 0:49, y = 0.6143 + 0:49); coordinates(g) <- ~x+y\n"
                             "k <- krige(v~1, d, g, model=vgm(25, 'Sph', 12, 5), nmax=%1, maxdist=%2,"
                             " debug.level=0)\n"
                             "write.csv(data.frame(p=k$var1.pred, v=k$var1.var), 'r.csv', row.names=FALSE)\n")
                         .arg(ndmax)
                         .arg(radius);
    QString rout;
    ASSERT_EQ(RunR(dir.path(), script, &rout), 0) << rout.toStdString();
    std::vector<std::vector<double>> r = ReadCsv(dir.path() + "/r.csv");
    ASSERT_EQ(r.size(), ours.size());
    const int estimated = ExpectSameKriging(ours, r);
    EXPECT_GT(estimated, 2000);
}

// The Walker Lake samples: tab-separated columns, U missing as 1E31 and
// removed by the trimming limits; the same pairs as gstat on the rows kept.
// The samples lie on whole metres: the lag limits (10.3 k +- 5.15) are
// chosen so that no separation falls exactly on one (such a pair belongs to
// both neighbouring lags here, to one in gstat).
TEST(ProgramsOnSampleData, GamvWalkerLakeWithMissingValuesTrimmed)
{
    GS_REQUIRE_R();
    ASSERT_TRUE(QFile::exists(Sample("walker.dat")));
    QTemporaryDir dir;
    WriteText(dir.path() + "/gamv.par", {"gamv on the sample data", "START OF PARAMETERS:", Sample("walker.dat"),
                                         "2 3 0", "1 5", "-1E21 1E21", dir.path() + "/gamv.out", "10", "10.3", "5.15",
                                         "1", "0.0 90.0 1000.0 0.0 90.0 1000.0", "0", "1", "1 1 1"});
    QString err;
    ASSERT_EQ(RunGs("gamv", dir.path() + "/gamv.par", &err), 0) << err.toStdString();
    std::vector<std::vector<double>> ours = ReadGeoEasRows(dir.path() + "/gamv.out", 1);
    ASSERT_EQ(ours.size(), 12u);

    std::vector<Point> pts;
    for (const auto &r : ReadGeoEasRows(Sample("walker.dat")))
        if (r.size() >= 5 && r[4] < 1e21)
            pts.push_back({r[1], r[2], 0, r[4], 0});
    ASSERT_GT(pts.size(), 200u);
    ASSERT_LT(pts.size(), 470u);
    WritePointsCsv(dir.path() + "/data.csv", pts);
    QString script = "suppressMessages({library(sp); library(gstat)})\n"
                     "d <- read.csv('data.csv'); coordinates(d) <- ~x+y\n"
                     "v <- variogram(v~1, d, boundaries=10.3 * (0:11) + 5.15)\n"
                     "write.csv(data.frame(np=v$np, dist=v$dist, gamma=v$gamma), 'r.csv', row.names=FALSE)\n";
    QString rout;
    ASSERT_EQ(RunR(dir.path(), script, &rout), 0) << rout.toStdString();
    std::vector<std::vector<double>> r = ReadCsv(dir.path() + "/r.csv");
    ExpectSameVariogram(ours, r);
}

} // namespace
