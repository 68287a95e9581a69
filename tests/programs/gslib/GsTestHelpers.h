#pragma once
// Helpers of the geostatistics program tests: synthetic data drawn from a
// known variogram, GEO-EAS and parameter files, running our programs and R.
#include <QString>
#include <QStringList>

#include <vector>

namespace gstest {

struct Point
{
    double X, Y, Z, V, ErrVar;
};

// Covariance of a single structure plus nugget (types 1 sph, 2 exp, 3 Gau,
// ranges as practical ranges), isotropic, for drawing test data.
double TestCov(int AType, double ANugget, double ACc, double ARange, double h);

// n points uniformly in [0, AExtent]^2 (z in [0, AExtentZ]) with values drawn from a
// Gaussian field with that covariance (exact, by Cholesky factor).
std::vector<Point> GenerateField(int n, unsigned ASeed, int AType, double ANugget, double ACc, double ARange,
                                 double AExtent = 50.0, double AExtentZ = 0.0);

void WriteGeoEas(const QString &AFile, const std::vector<Point> &APoints);
// Numeric rows of a GEO-EAS file (header skipped).
std::vector<std::vector<double>> ReadGeoEasRows(const QString &AFile, int AHeaderLines = -1);
void WriteText(const QString &AFile, const QStringList &ALines);
// "x,y,v" (or "x,y,z,v" with AWithZ) CSV of the points, for R.
void WritePointsCsv(const QString &AFile, const std::vector<Point> &APoints, bool AWithZ = false);

// Runs one of our programs from the program folder on a parameter file;
// exit code (-1 when it could not start). Errors go to *AOutput.
int RunGs(const QString &AProgram, const QString &AParFile, QString *AOutput = nullptr);

// The same with the given current folder.
int RunGsIn(const QString &AProgram, const QString &AFolder, const QString &AParFile, QString *AOutput = nullptr);

// Empty when Rscript with gstat is usable; otherwise why not.
QString RMissingReason();
// Runs an R script in AFolder; its standard output and error.
int RunR(const QString &AFolder, const QString &AScript, QString *AOutput);
// Rows of a CSV file with a header line.
std::vector<std::vector<double>> ReadCsv(const QString &AFile);

bool NearlyEqual(double a, double b, double rel, double absFloor = 1e-12);

// Kriging output rows (estimate, variance) against R's rows (prediction,
// variance; NA where R estimated nothing, which must be -999 in ours), within
// 1e-6 relative. Returns the number of estimated nodes.
int ExpectSameKriging(const std::vector<std::vector<double>> &AOurs, const std::vector<std::vector<double>> &AR);
// gamv output rows against gstat's (np, dist, gamma) for the lags holding
// pairs: the same pair counts, distances and values to 1e-12.
void ExpectSameVariogram(const std::vector<std::vector<double>> &AOurs, const std::vector<std::vector<double>> &AR);

} // namespace gstest

#define GS_REQUIRE_R()                                                                                                 \
    do {                                                                                                               \
        const QString why = gstest::RMissingReason();                                                                  \
        if (!why.isEmpty())                                                                                            \
            GTEST_SKIP() << "cross-check with R's gstat skipped: " << why.toStdString();                               \
    } while (0)
