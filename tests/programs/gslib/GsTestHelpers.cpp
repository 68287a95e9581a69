/*
 * Supplies the geostatistics tests with input data, runs the programs under test and R, and
 * compares the two sets of results. A test draws a random field with a known covariance, or reads
 * sample data, writes it in both GEO-EAS and CSV form, runs one of our programs and an R script,
 * then reads both outputs back as rows of numbers. The comparison functions take those rows by
 * fixed column position, so the readers and the column order of each output must stay in step.
 * File errors are not reported here: a writer returns quietly and a reader gives no rows, and the
 * tests notice through their checks on exit codes and row counts.
 */
#include "GsTestHelpers.h"

#include "TestUtils.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace gstest {

// The nugget counts only at zero separation, so two distinct points get the structure alone. With
// type 1, ACc 1 and h half the range, r = 0.5 gives 1 - 0.5 * (1.5 - 0.125) = 0.3125. Types 2 and
// 3 never reach zero; at h = ARange they are down to exp(-3), about 5 % of ACc. Any type other
// than 1 and 2 is treated as Gaussian.
double TestCov(int AType, double ANugget, double ACc, double ARange, double h)
{
    if (h < 1e-12)
        return ANugget + ACc;
    double r = h / ARange;
    switch (AType) {
    case 1: return r >= 1 ? 0.0 : ACc * (1 - r * (1.5 - 0.5 * r * r));
    case 2: return ACc * std::exp(-3 * r);
    default: return ACc * std::exp(-3 * r * r);
    }
}

// Builds the full n x n covariance matrix C and factors it as L * L^T; for independent standard
// normals w, the vector L * w then has covariance C. Memory grows with n squared and time with n
// cubed, so n has to stay moderate.
std::vector<Point> GenerateField(int n, unsigned ASeed, int AType, double ANugget, double ACc, double ARange,
                                 double AExtent, double AExtentZ)
{
    std::mt19937 gen(ASeed);
    std::uniform_real_distribution<double> u(0.0, AExtent);
    std::normal_distribution<double> nd(0.0, 1.0);
    std::vector<Point> p(static_cast<size_t>(n));
    std::uniform_real_distribution<double> uz(0.0, AExtentZ > 0 ? AExtentZ : 1.0);
    for (Point &q : p) {
        // Braced initialisation fixes the order of the draws, X before Y. Z is drawn only for a
        // positive AExtentZ, so a flat field takes no extra numbers from the generator.
        q = {u(gen), u(gen), 0.0, 0.0, 0.0};
        if (AExtentZ > 0)
            q.Z = uz(gen);
    }
    Eigen::MatrixXd C(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            C(i, j) = TestCov(AType, ANugget, ACc, ARange,
                              std::sqrt(std::pow(p[size_t(i)].X - p[size_t(j)].X, 2)
                                        + std::pow(p[size_t(i)].Y - p[size_t(j)].Y, 2)
                                        + std::pow(p[size_t(i)].Z - p[size_t(j)].Z, 2)));
    // Points lying close together make the matrix nearly singular, above all with the Gaussian
    // type and no nugget. This small addition keeps it positive definite for the Cholesky factor
    // without a noticeable change to the variance.
    C.diagonal().array() += 1e-9;
    Eigen::LLT<Eigen::MatrixXd> llt(C);
    Eigen::VectorXd w(n);
    for (int i = 0; i < n; ++i)
        w(i) = nd(gen);
    Eigen::VectorXd v = llt.matrixL() * w;
    for (int i = 0; i < n; ++i)
        p[size_t(i)].V = v(i);
    return p;
}

void WriteGeoEas(const QString &AFile, const std::vector<Point> &APoints)
{
    // Title, number of columns, then one name per column: 2 + 5 = 7 header lines, which is what
    // ReadGeoEasRows works out from the second line. Adding a column means changing the count, the
    // names and the row format together.
    QStringList l = {"test data", "5", "X", "Y", "Z", "Value", "Variance"};
    // 17 significant digits bring a double back unchanged, so our program and R start from the
    // same values.
    for (const Point &p : APoints)
        l << QString("%1 %2 %3 %4 %5")
                 .arg(p.X, 0, 'g', 17)
                 .arg(p.Y, 0, 'g', 17)
                 .arg(p.Z, 0, 'g', 17)
                 .arg(p.V, 0, 'g', 17)
                 .arg(p.ErrVar, 0, 'g', 17);
    WriteText(AFile, l);
}

void WriteText(const QString &AFile, const QStringList &ALines)
{
    // The file is opened without QIODevice::Text because the line ends are written out in full;
    // text mode on Windows would add a second carriage return.
    QFile f(AFile);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    f.write((ALines.join("\r\n") + "\r\n").toUtf8());
}

void WritePointsCsv(const QString &AFile, const std::vector<Point> &APoints, bool AWithZ)
{
    QStringList csv = {AWithZ ? "x,y,z,v" : "x,y,v"};
    for (const Point &p : APoints)
        csv << (AWithZ ? QString("%1,%2,%3,%4")
                             .arg(p.X, 0, 'g', 17)
                             .arg(p.Y, 0, 'g', 17)
                             .arg(p.Z, 0, 'g', 17)
                             .arg(p.V, 0, 'g', 17)
                       : QString("%1,%2,%3").arg(p.X, 0, 'g', 17).arg(p.Y, 0, 'g', 17).arg(p.V, 0, 'g', 17));
    WriteText(AFile, csv);
}

// Splits on any white space and keeps only the tokens that parse as numbers. A text token is
// dropped rather than kept as a gap, so column indexes count the numeric tokens of a row; lines
// without a number give no row.
std::vector<std::vector<double>> ReadGeoEasRows(const QString &AFile, int AHeaderLines)
{
    std::vector<std::vector<double>> rows;
    QFile f(AFile);
    if (!f.open(QIODevice::ReadOnly))
        return rows;
    QList<QByteArray> lines = f.readAll().split('\n');
    int skip = AHeaderLines;
    // A negative AHeaderLines means a standard header: a second line of "5" skips 2 + 5 = 7 lines.
    // Only the first token counts, so further numbers after the column count do no harm.
    if (skip < 0 && lines.size() > 1)
        skip = 2 + lines[1].trimmed().split(' ').first().toInt();
    for (int i = skip; i < lines.size(); ++i) {
        QList<QByteArray> items = lines[i].simplified().split(' ');
        std::vector<double> r;
        for (const QByteArray &it : items) {
            bool ok = false;
            double v = it.toDouble(&ok);
            if (ok)
                r.push_back(v);
        }
        if (!r.empty())
            rows.push_back(r);
    }
    return rows;
}

int RunGs(const QString &AProgram, const QString &AParFile, QString *AOutput)
{
    return kvtest::runProgram(kvtest::binDir() + "/" + AProgram, {AParFile}, AOutput, 600000);
}

int RunGsIn(const QString &AProgram, const QString &AFolder, const QString &AParFile, QString *AOutput)
{
    QProcess p;
    p.setWorkingDirectory(AFolder);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(kvtest::binDir() + "/" + AProgram, {AParFile});
    if (!p.waitForStarted(30000))
        return -1;
    p.waitForFinished(600000);
    if (AOutput)
        *AOutput = QString::fromLocal8Bit(p.readAll());
    // A crash gives -1, like a failed start, so it cannot pass for an exit code of the program.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

QString RMissingReason()
{
    // The static is filled on the first call, so R starts at most once per test process, however
    // many tests ask.
    static QString reason = [] {
        if (QStandardPaths::findExecutable("Rscript").isEmpty())
            return QString("Rscript is not installed (apt-get install r-base-core r-cran-gstat)");
        QString out;
        int rc = kvtest::runProgram("Rscript", {"-e", "suppressMessages(library(gstat)); cat('ok')"}, &out, 120000);
        if (rc != 0 || !out.contains("ok"))
            return QString("R package gstat is not installed (apt-get install r-cran-gstat)");
        return QString();
    }();
    return reason;
}

int RunR(const QString &AFolder, const QString &AScript, QString *AOutput)
{
    // The script runs with AFolder as its current folder, so it can name its data and result files
    // without a path. Each call overwrites the previous check.R.
    QString file = AFolder + "/check.R";
    WriteText(file, {AScript});
    QProcess p;
    p.setWorkingDirectory(AFolder);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start("Rscript", {file});
    if (!p.waitForStarted(30000))
        return -1;
    p.waitForFinished(600000);
    if (AOutput)
        *AOutput = QString::fromLocal8Bit(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

std::vector<std::vector<double>> ReadCsv(const QString &AFile)
{
    std::vector<std::vector<double>> rows;
    QFile f(AFile);
    if (!f.open(QIODevice::ReadOnly))
        return rows;
    QList<QByteArray> lines = f.readAll().split('\n');
    for (int i = 1; i < lines.size(); ++i) {
        QByteArray l = lines[i].trimmed();
        if (l.isEmpty())
            continue;
        std::vector<double> r;
        for (const QByteArray &it : l.split(',')) {
            bool ok = false;
            double v = it.trimmed().toDouble(&ok);
            // A field that is no number, such as R's NA, becomes NaN instead of being dropped,
            // which keeps the later columns in place and lets ExpectSameKriging recognise nodes
            // without an estimate.
            r.push_back(ok ? v : std::nan(""));
        }
        rows.push_back(r);
    }
    return rows;
}

// The relative part scales with the larger magnitude and absFloor takes over near zero. For 100
// and 100.00005 with rel 1e-6 the allowance is about 1e-4, so they pass. A NaN on either side
// gives false.
bool NearlyEqual(double a, double b, double rel, double absFloor)
{
    return std::abs(a - b) <= rel * std::max({std::abs(a), std::abs(b)}) + absFloor;
}

int ExpectSameKriging(const std::vector<std::vector<double>> &AOurs, const std::vector<std::vector<double>> &AR)
{
    EXPECT_EQ(AOurs.size(), AR.size());
    int estimated = 0;
    // A size mismatch is recorded but does not stop the function, hence the shorter length as the
    // bound. ASSERT macros need a void function, and this one returns a count, with which a caller
    // can tell a real comparison from one where R estimated nothing.
    for (size_t i = 0; i < std::min(AOurs.size(), AR.size()); ++i) {
        if (std::isnan(AR[i][0])) {
            EXPECT_EQ(AOurs[i][0], -999.0) << "node " << i;
            continue;
        }
        ++estimated;
        EXPECT_TRUE(NearlyEqual(AOurs[i][0], AR[i][0], 1e-6, 1e-9))
            << "estimate at node " << i << ": " << AOurs[i][0] << " vs " << AR[i][0];
        EXPECT_TRUE(NearlyEqual(AOurs[i][1], AR[i][1], 1e-6, 1e-9))
            << "variance at node " << i << ": " << AOurs[i][1] << " vs " << AR[i][1];
    }
    return estimated;
}

void ExpectSameVariogram(const std::vector<std::vector<double>> &AOurs, const std::vector<std::vector<double>> &AR)
{
    std::vector<std::vector<double>> nonEmpty;
    // Our output also lists lags without pairs, which gstat leaves out; they are dropped so that
    // equal indexes mean equal lags. Column 3 holds the pair count, 1 the distance and 2 the
    // value, against 0, 1 and 2 in R's rows.
    for (const auto &row : AOurs)
        if (row[3] > 0)
            nonEmpty.push_back(row);
    // Stops only this function, before the loop could index past the shorter list; the calling
    // test goes on.
    ASSERT_EQ(nonEmpty.size(), AR.size());
    for (size_t i = 0; i < AR.size(); ++i) {
        EXPECT_EQ(nonEmpty[i][3], AR[i][0]) << "pairs of lag " << i;
        EXPECT_TRUE(NearlyEqual(nonEmpty[i][1], AR[i][1], 1e-12)) << nonEmpty[i][1] << " vs " << AR[i][1];
        EXPECT_TRUE(NearlyEqual(nonEmpty[i][2], AR[i][2], 1e-12)) << nonEmpty[i][2] << " vs " << AR[i][2];
    }
}

} // namespace gstest
