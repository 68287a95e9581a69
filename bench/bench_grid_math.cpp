// Grid math of two 4000 x 4000 Surfer 7 grids with blanks: the difference
// written as a grid file with its report, against gdal_calc.py computing
// A-B on the same files into a GeoTIFF, in the same run, with the ratio.
#include "kvGridTools.h"
#include "kvUserQuestion.h"
#include "qmGrid.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <random>

namespace {

// Fills two random grids from a fixed seed, saves them to a temporary folder, then times both
// contenders in three rounds and keeps the smallest time of each. benchGridMathMs runs its
// callable once and returns the wall time in milliseconds; results leave the callable through
// captured variables, so ok and rc are tested after the clock has stopped. A failure found on
// either side ends the run with exit code 1 before a ratio is printed.
template <typename F> double benchGridMathMs(F &&f)
{
    const auto t0 = std::chrono::steady_clock::now();
    f();
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Each message is copied to stderr and answered Yes at once, so a question raised through this
    // handler does not wait for a user.
    SetMessageDlgHandler([](const QString &AText, TMsgDlgType, TMsgDlgButtons) {
        std::fprintf(stderr, "message: %s\n", qPrintable(AText));
        return TModalResult::mrYes;
    });
    const int n = 4000;
    QTemporaryDir dir;
    const QString fa = dir.filePath(QStringLiteral("a.grd")), fb = dir.filePath(QStringLiteral("b.grd"));
    {
        // The enclosing block frees both in-memory grids, 16,000,000 doubles each, before any
        // timing starts.
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> val(-100, 900);
        TGrid a(TGridValueType::gvtDouble), b(TGridValueType::gvtDouble);
        a.InitGrid(0, 0, (n - 1) * 10.0, (n - 1) * 10.0, n, n);
        b.InitGrid(0, 0, (n - 1) * 10.0, (n - 1) * 10.0, n, n);
        // 53 and 61 share no factor, so the subtraction meets every blank case: node 53 is blank
        // in a only, node 61 in b only, and nodes 0 and 3233 in both.
        for (std::int64_t i = 0; i < static_cast<std::int64_t>(n) * n; ++i) {
            a.ValuesDouble()[i] = i % 53 == 0 ? TGrid::DoubleBlank : val(rng);
            b.ValuesDouble()[i] = i % 61 == 0 ? TGrid::DoubleBlank : val(rng);
        }
        a.SaveSurferBinary7(fa);
        b.SaveSurferBinary7(fb);
    }
    const int runs = 3;
    // The start values are larger than any real time, so the first round always replaces them.
    double ours = 1e300, theirs = 1e300;
    for (int r = 0; r < runs; ++r) {
        TekGTGridInfoMathList jobs;
        TekGTGridInfoMath *job = jobs.Add();
        job->FileNameSrc1 = fa;
        job->FileNameSrc2 = fb;
        job->FileNameBase = fa;
        TekGTMathEngine engine;
        bool ok = false;
        ours = std::min(ours, benchGridMathMs([&] {
                            ok = engine.Execute(&jobs, TekGridMathOperation::gmoSubtract, QStringLiteral("_Difference"),
                                                false, false);
                        }));
        if (!ok) {
            std::fprintf(stderr, "grid math failed\n");
            return 1;
        }
        const QString out = dir.filePath(QStringLiteral("gdal.tif"));
        // The GeoTIFF of the round before is removed outside the timed call, so that each round
        // creates its output anew.
        QFile::remove(out);
        int rc = -1;
        theirs = std::min(theirs, benchGridMathMs([&] {
                              QProcess p;
                              p.start(QStringLiteral("gdal_calc.py"),
                                      {QStringLiteral("-A"), fa, QStringLiteral("-B"), fb,
                                       QStringLiteral("--outfile=") + out, QStringLiteral("--calc=A-B"),
                                       QStringLiteral("--type=Float64"), QStringLiteral("--quiet")});
                              p.waitForFinished(600000);
                              rc = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
                          }));
        if (rc != 0) {
            std::fprintf(stderr, "gdal_calc.py failed (%d)\n", rc);
            return 1;
        }
    }
    std::printf("grid math A-B of %dx%d: ours %.0f ms, gdal_calc.py %.0f ms, ratio %.2f (best of %d)\n", n, n, ours,
                theirs, ours / theirs, runs);
    return 0;
}
