// Grid math of two large grids against numpy on GDAL's reading of the same files.
#include "TestAnswers.h"
#include "TestUtils.h"
#include "kvGridTools.h"
#include "qmGrid.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Checks the grid math engine on files too large to verify by hand, with an independent reader and
// calculator as the judge. Two generated grids are saved once; then, for add, subtract, divide and
// multiply, the engine writes a result file and a Python script compares it with its own answer.
// The test is skipped where the interpreter or its modules are missing.
constexpr const char *kGdalMathPython = "/usr/bin/python3";

// Looks for the interpreter first and starts it only if it exists; a zero exit code then proves
// that both modules can be imported.
bool gdalMathCheckerAvailable()
{
    QString out;
    return QFileInfo::exists(QString::fromLatin1(kGdalMathPython))
           && kvtest::runProgram(QString::fromLatin1(kGdalMathPython),
                                 {QStringLiteral("-c"), QStringLiteral("import numpy, osgeo.gdal")}, &out)
                  == 0;
}

} // namespace

TEST(GridMathAgainstGdal, SumDifferenceRatioAndProductOfTwo4000GridsMatchNumpyNodeForNode)
{
    if (!gdalMathCheckerAvailable())
        GTEST_SKIP() << "needs python3 with numpy and GDAL";
    QTemporaryDir dir;
    const int n = 4000;
    // A small generator of its own: 32 million draws stay quick in unoptimised builds.
    std::uint64_t state = 4000;
    // A xorshift generator: a zero state would stay zero for ever, so the seed must not be 0. The
    // fixed seed gives the same grids in every run.
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    TGrid a(TGridValueType::gvtDouble), b(TGridValueType::gvtDouble);
    a.InitGrid(500000, 6100000, 500000 + (n - 1) * 12.5, 6100000 + (n - 1) * 12.5, n, n);
    b.InitGrid(500000, 6100000, 500000 + (n - 1) * 12.5, 6100000 + (n - 1) * 12.5, n, n);
    double *va = a.ValuesDouble(), *vb = b.ValuesDouble();
    for (std::int64_t i = 0; i < static_cast<std::int64_t>(n) * n; ++i) {
        const std::uint64_t r = next();
        // One draw serves both grids. p runs from 0 to 99: 0 to 2 blanks the first grid and 97 to
        // 99 the second, so the two are never blank at the same node. At 51 the first value is not
        // blank, and the copy gives a difference of exactly 0.
        const int p = static_cast<int>(r % 100);
        const double v1 = -500 + static_cast<double>((r >> 8) % 2000000) / 1000.0;
        const double v2 = -500 + static_cast<double>((r >> 32) % 2000000) / 997.0;
        va[i] = p < 3 ? TGrid::DoubleBlank : v1;
        // Blanks, zeros (division by zero) and equal values (zero differences).
        vb[i] = p >= 97 ? TGrid::DoubleBlank : p == 50 ? 0.0 : p == 51 ? va[i] : v2;
    }
    const QString fa = dir.filePath(QStringLiteral("a.grd")), fb = dir.filePath(QStringLiteral("b.grd"));
    a.SaveSurferBinary7(fa);
    b.SaveSurferBinary7(fb);
    // Both grids are on disk now, and the engine and the script work from the files. va and vb
    // must not be used after this.
    a.UnloadData();
    b.UnloadData();

    const struct
    {
        TekGridMathOperation Op;
        const char *Name;
    } ops[] = {{TekGridMathOperation::gmoAdd, "add"},
               {TekGridMathOperation::gmoSubtract, "subtract"},
               {TekGridMathOperation::gmoDivide, "divide"},
               {TekGridMathOperation::gmoMultiply, "multiply"}};
    const QString script = QDir(kvtest::dataDir()).filePath(QStringLiteral("gridtools/grid_math_check.py"));
    for (const auto &op : ops) {
        TekGTGridInfoMathList jobs;
        TekGTGridInfoMath *job = jobs.Add();
        job->FileNameSrc1 = fa;
        job->FileNameSrc2 = fb;
        job->FileNameBase = fa;
        kvtest::TAnswers answers(TModalResult::mrYes);
        TekGTMathEngine engine;
        ASSERT_TRUE(engine.Execute(&jobs, op.Op, QStringLiteral("_") + QString::fromLatin1(op.Name), false, false))
            << op.Name << answers.Texts.join(u'|').toStdString();
        QString out;
        const int rc =
            kvtest::runProgram(QString::fromLatin1(kGdalMathPython),
                               {script, fa, fb, job->FileNameDst, QString::fromLatin1(op.Name)}, &out, 600000);
        EXPECT_EQ(rc, 0) << op.Name << ": " << out.toStdString();
        // 4000 x 4000 nodes. The count guards against a zero exit code from a comparison that
        // covered a smaller grid.
        EXPECT_TRUE(out.contains(QStringLiteral("nodes=16000000"))) << out.toStdString();
        // The sources serve all four operations, but a result is needed once; removing it keeps
        // the large files from piling up.
        QFile::remove(job->FileNameDst);
    }
}
