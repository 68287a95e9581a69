// The grid tools: grid math over the overlap of two grid files, the settings
// matrix of the stack adjustment and its XML, and the adjustment passes.
#include "TestAnswers.h"
#include "TestUtils.h"
#include "kvFormatSettings.h"
#include "kvGridTools.h"
#include "qmGrid.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>

namespace {

// A Double grid of nx x ny nodes from (x0, y0) with spacing d, valued by AValue(x, y index).
QString gtWriteGrid(const QString &APath, double x0, double y0, double d, int nx, int ny,
                    const std::function<double(int, int)> &AValue)
{
    // The far corner is derived from the spacing, so nx nodes span nx - 1 steps: 10 nodes from 0
    // at spacing 1 end at 9. The path is returned to let callers write the file and name it in one
    // expression.
    TGrid g(TGridValueType::gvtDouble);
    g.InitGrid(x0, y0, x0 + (nx - 1) * d, y0 + (ny - 1) * d, nx, ny);
    for (int y = 0; y < ny; ++y)
        for (int x = 0; x < nx; ++x)
            g.SetValue(x, y, AValue(x, y));
    g.SaveSurferBinary7(APath);
    return APath;
}

} // namespace

// ---- Grid math ------------------------------------------------------------------

struct TGridMathCase
{
    const char *Name;
    TekGridMathOperation Op;
    double A, B;
    double Expected; // NAN: blank
};

class GridMathNodeValues : public ::testing::TestWithParam<TGridMathCase>
{
};

// Calls CombineGrids directly on two constant 2 x 2 grids of equal geometry, so no file and no
// resampling plays a part and one node stands for the whole result. The call must succeed even
// where the outcome is blank.
TEST_P(GridMathNodeValues, OneNodePairGivesTheOperationsValueOrBlank)
{
    const TGridMathCase c = GetParam();
    TGrid a(TGridValueType::gvtDouble), b(TGridValueType::gvtDouble), r;
    a.InitGrid(0, 0, 10, 10, 2, 2);
    b.InitGrid(0, 0, 10, 10, 2, 2);
    a.Fill(c.A);
    b.Fill(c.B);
    ASSERT_TRUE(TekGTMathEngine::CombineGrids(a, b, c.Op, r));
    ASSERT_EQ(r.NumNodesX(), 2);
    const double v = r.GetValue(1, 1);
    // NAN in the table only marks an expected blank. It is never equal to itself, so it needs
    // isnan here, and the result is asked for its own blank state instead of being compared.
    if (std::isnan(c.Expected)) {
        EXPECT_TRUE(r.NodeIsBlank(1, 1)) << c.Name << " gave " << v;
    } else {
        EXPECT_DOUBLE_EQ(v, c.Expected) << c.Name;
        // EXPECT_DOUBLE_EQ takes -0.0 and 0.0 as equal, so the sign needs a check of its own. 4
        // times -0.0 is -0.0 in floating point, yet the result has to hold a plain 0.
        EXPECT_FALSE(std::signbit(v) && v == 0) << c.Name << ": negative zero";
    }
}

// Division by zero, a blank on either side and gmoNone all end in a blank node, not in a failed
// call. Equal operands must give 0 and not a blank.
INSTANTIATE_TEST_SUITE_P(
    Cases, GridMathNodeValues,
    ::testing::Values(TGridMathCase{"add", TekGridMathOperation::gmoAdd, 2, 3, 5},
                      TGridMathCase{"subtract", TekGridMathOperation::gmoSubtract, 2, 3, -1},
                      TGridMathCase{"subtract equal", TekGridMathOperation::gmoSubtract, -7.25, -7.25, 0},
                      TGridMathCase{"multiply by -0", TekGridMathOperation::gmoMultiply, 4, -0.0, 0},
                      TGridMathCase{"divide", TekGridMathOperation::gmoDivide, 3, 4, 0.75},
                      TGridMathCase{"divide by zero", TekGridMathOperation::gmoDivide, 3, 0, NAN},
                      TGridMathCase{"zero by zero", TekGridMathOperation::gmoDivide, 0, 0, NAN},
                      TGridMathCase{"blank first", TekGridMathOperation::gmoAdd, TGrid::DoubleBlank, 1, NAN},
                      TGridMathCase{"blank second", TekGridMathOperation::gmoMultiply, 1, TGrid::DoubleBlank, NAN},
                      TGridMathCase{"none", TekGridMathOperation::gmoNone, 1, 2, NAN}),
    [](const auto &info) {
        // GoogleTest accepts only letters, digits and underscores here, and the names must be
        // unique within the suite. "divide by zero" becomes "divide_by_zero"; two case names that
        // differ only in punctuation would collide.
        std::string s = info.param.Name;
        for (char &ch : s)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return s;
    });

// Uses grids of different extent and spacing to pin down where the result lies, how many nodes it
// gets and when there is none. Constant values keep interpolation out of the picture.
TEST(GridMathGeometry, ResultCoversTheOverlapOnTheSecondGridsSpacing)
{
    // The first grid covers only the eastern half of the second.
    TGrid a(TGridValueType::gvtDouble), b(TGridValueType::gvtDouble), r;
    b.InitGrid(0, 0, 100, 50, 11, 6);
    // The first grid has a spacing of 5 and the second one of 10. The overlap runs from 50 to 100
    // in x and 0 to 50 in y, which at 10 gives 6 x 6 nodes, with 10 - 1 = 9 at each node if the
    // operands are in the right order.
    a.InitGrid(50, 0, 150, 50, 21, 11);
    b.Fill(1);
    a.Fill(10);
    ASSERT_TRUE(TekGTMathEngine::CombineGrids(a, b, TekGridMathOperation::gmoSubtract, r));
    EXPECT_DOUBLE_EQ(r.MinX(), 50);
    EXPECT_DOUBLE_EQ(r.MaxX(), 100);
    EXPECT_EQ(r.NumNodesX(), 6);
    EXPECT_EQ(r.NumNodesY(), 6);
    EXPECT_DOUBLE_EQ(r.NodeSpacingX(), 10);
    EXPECT_DOUBLE_EQ(r.GetValue(3, 2), 9);

    // An overlap 105 wide at a spacing of 10: 11 columns ending 100 east of the west edge.
    TGrid c(TGridValueType::gvtDouble), d(TGridValueType::gvtDouble), r2;
    c.InitGrid(0, 0, 105, 10, 22, 3);
    d.InitGrid(0, 0, 200, 10, 21, 2);
    c.Fill(1);
    d.Fill(1);
    ASSERT_TRUE(TekGTMathEngine::CombineGrids(c, d, TekGridMathOperation::gmoAdd, r2));
    // The column count is rounded down: 105 / 10 gives 10 whole steps and thus 11 nodes. The
    // result ends at 100, since a twelfth node at 110 would lie outside the first grid.
    EXPECT_EQ(r2.NumNodesX(), 11);
    EXPECT_DOUBLE_EQ(r2.MaxX(), 100);

    // Grids that do not meet give no result.
    TGrid e(TGridValueType::gvtDouble), r3;
    e.InitGrid(1000, 1000, 1100, 1100, 11, 11);
    EXPECT_FALSE(TekGTMathEngine::CombineGrids(e, d, TekGridMathOperation::gmoAdd, r3));
}

// GoogleTest builds a new fixture object for each test, so every test has an empty folder of its
// own, removed together with its files afterwards.
class GridMathRuns : public ::testing::Test
{
protected:
    QTemporaryDir Dir;
    QString P(const QString &AName) const { return Dir.filePath(AName); }
};

// Runs three jobs of which the middle one cannot work: its second source starts at 500 while the
// first ends at 9. Results written before the failure stay on disk, later jobs are not started,
// and OnAfterExecute is not called.
TEST_F(GridMathRuns, JobsWriteGridAndReportAndStopAtTheFirstJobWithoutOverlap)
{
    const QString g1 = gtWriteGrid(P("g1.grd"), 0, 0, 1, 10, 10, [](int x, int) { return x; });
    const QString g2 = gtWriteGrid(P("g2.grd"), 0, 0, 1, 10, 10, [](int, int y) { return y; });
    const QString far = gtWriteGrid(P("far.grd"), 500, 500, 1, 5, 5, [](int, int) { return 1; });
    TekGTGridInfoMathList jobs;
    for (const auto &[s1, s2, base] :
         {std::tuple{g1, g2, P("a.grd")}, std::tuple{g1, far, P("b.grd")}, std::tuple{g2, g1, P("c.grd")}}) {
        TekGTGridInfoMath *j = jobs.Add();
        j->FileNameSrc1 = s1;
        j->FileNameSrc2 = s2;
        // The base only supplies the folder and stem of the result: a.grd does not exist, and
        // "_Difference" turns it into a_Difference.grd and a_Difference.txt.
        j->FileNameBase = base;
    }
    kvtest::TAnswers answers(TModalResult::mrYes);
    TekGTMathEngine engine;
    bool after = false;
    engine.OnAfterExecute = [&](TekGTMathEngine *) { after = true; };
    EXPECT_FALSE(engine.Execute(&jobs, TekGridMathOperation::gmoSubtract, QStringLiteral("_Difference"), false, true));
    EXPECT_FALSE(after);
    // A missing overlap shows in the return value alone; no message box is raised for it.
    EXPECT_TRUE(answers.Texts.isEmpty()) << answers.Texts.join(u'|').toStdString();
    EXPECT_EQ(jobs.Items(0)->FileNameDst, P("a_Difference.grd"));
    ASSERT_TRUE(QFileInfo::exists(P("a_Difference.grd")));
    EXPECT_TRUE(QFileInfo::exists(P("a_Difference.txt")));
    EXPECT_FALSE(QFileInfo::exists(P("b_Difference.grd")));
    EXPECT_FALSE(QFileInfo::exists(P("c_Difference.grd"))) << "the job after a failed one is not run";
    const TGrid r(P("a_Difference.grd"));
    // The sources hold x and y, so node (7, 2) must be 7 - 2 = 5. Swapped sources would give -5.
    EXPECT_DOUBLE_EQ(r.GetValue(7, 2), 5);
    EXPECT_TRUE(r.SameGeometryAs(TGrid(g1)));
}

TEST_F(GridMathRuns, ExistingResultsAreListedAndNoKeepsThemAndMissingSourcesStopTheRun)
{
    const QString g1 = gtWriteGrid(P("g1.grd"), 0, 0, 1, 4, 4, [](int, int) { return 3; });
    const QString g2 = gtWriteGrid(P("g2.grd"), 0, 0, 1, 4, 4, [](int, int) { return 1; });
    // Only the report exists, not the grid. The question must come up for this file too, and its 3
    // bytes of content later show whether it was written over.
    QFile report(P("g1_Sum.txt"));
    ASSERT_TRUE(report.open(QIODevice::WriteOnly));
    report.write("old");
    report.close();
    TekGTGridInfoMathList jobs;
    TekGTGridInfoMath *j = jobs.Add();
    j->FileNameSrc1 = g1;
    j->FileNameSrc2 = g2;
    j->FileNameBase = g1;
    TekGTMathEngine engine;
    {
        kvtest::TAnswers answers(TModalResult::mrNo);
        // The last argument turns the question about existing files on. Answering No makes Execute
        // return false before anything is written.
        EXPECT_FALSE(engine.Execute(&jobs, TekGridMathOperation::gmoAdd, QStringLiteral("_Sum"), false, true));
        ASSERT_EQ(answers.Texts.size(), 1);
        EXPECT_TRUE(answers.Texts[0].startsWith(QStringLiteral("These destination files already exist: ")));
        EXPECT_TRUE(answers.Texts[0].contains(P("g1_Sum.txt")));
        EXPECT_FALSE(QFileInfo::exists(P("g1_Sum.grd")));
    }
    {
        // Without the question the files are written over.
        kvtest::TAnswers answers(TModalResult::mrNo);
        // The prepared answer is still No. If a question were raised after all, the run would fail
        // and Texts would not be empty.
        EXPECT_TRUE(engine.Execute(&jobs, TekGridMathOperation::gmoAdd, QStringLiteral("_Sum"), false, false));
        EXPECT_TRUE(answers.Texts.isEmpty());
        EXPECT_NE(QFile(P("g1_Sum.txt")).size(), 3);
    }
    {
        // An empty postfix would name the first source itself: refused.
        kvtest::TAnswers answers(TModalResult::mrYes);
        // The base is g1 itself, so an empty postfix leaves the destination equal to the first
        // source. The answer Yes does not get past this check, and the source must still read 3
        // afterwards.
        EXPECT_FALSE(engine.Execute(&jobs, TekGridMathOperation::gmoAdd, QString(), false, true));
        ASSERT_EQ(answers.Texts.size(), 1);
        EXPECT_TRUE(answers.Texts[0].contains(QStringLiteral("written over a source")));
        EXPECT_DOUBLE_EQ(TGrid(g1).GetValue(0, 0), 3);
    }
    {
        // This changes the shared job for good, so the case has to come last. The new postfix
        // "_Sum2" keeps the results of the earlier blocks from hiding a file written by mistake.
        j->FileNameSrc2 = P("missing.grd");
        kvtest::TAnswers answers(TModalResult::mrYes);
        EXPECT_FALSE(engine.Execute(&jobs, TekGridMathOperation::gmoAdd, QStringLiteral("_Sum2"), false, true));
        ASSERT_EQ(answers.Texts.size(), 1);
        EXPECT_TRUE(answers.Texts[0].startsWith(QStringLiteral("These source grid files does not exist: \n\n")));
        EXPECT_FALSE(QFileInfo::exists(P("g1_Sum2.grd")));
    }
}

// Memory runs out while one of the two grids is read (on the second thread or
// on the calling one): the job ends with a message naming that grid, nothing
// is written, and the program goes on. Run in a child process whose address
// space is limited to a little more than it uses.
TEST_F(GridMathRuns, NoMemoryForEitherGridEndsTheJobWithAMessage)
{
#ifdef KV_TEST_SANITIZED
    GTEST_SKIP() << "the sanitizers' allocator ends the program when memory runs out";
#else
    // Each case in a program of its own, started for this test alone: the
    // heap holds nothing that earlier tests freed.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // That program ends without its clean-up: its temporary folders go into
    // this test's own, which goes when the test ends.
    const QByteArray oldTemp = qgetenv("TMPDIR");
    // qgetenv returns an empty array both for an unset and for an empty variable. This flag lets
    // the guard tell them apart and restore the exact former state, on an early return as well.
    const bool hadTemp = qEnvironmentVariableIsSet("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(Dir.path()));
    const auto restoreTemp = qScopeGuard([&] {
        if (hadTemp)
            qputenv("TMPDIR", oldTemp);
        else
            qunsetenv("TMPDIR");
    });
    // Large blocks are mapped and unmapped by themselves, and all threads
    // share one heap: no block freed after writing the large grid, nor the
    // heap of a finished thread, is left for the reads.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    mallopt(M_ARENA_MAX, 1);
    // A small grid and one of 2000 x 2000 nodes over the same area.
    const QString small = gtWriteGrid(P("small.grd"), 0, 0, 100, 10, 10, [](int, int) { return 1; });
    // 1999 steps of 0.45 reach 899.55, just inside the small grid's 900, so the grids overlap and
    // the run has no other reason to fail than memory.
    const QString large = gtWriteGrid(P("large.grd"), 0, 0, 0.45, 2000, 2000, [](int x, int) { return x; });
    // The two orders cover both reading paths, since the large file takes the place of the second
    // source and then of the first. Separate base names keep the result files apart.
    for (const bool largeSecond : {true, false}) {
        TekGTGridInfoMathList jobs;
        TekGTGridInfoMath *j = jobs.Add();
        j->FileNameSrc1 = largeSecond ? small : large;
        j->FileNameSrc2 = largeSecond ? large : small;
        j->FileNameBase = P(largeSecond ? "second.grd" : "first.grd");
        const QString result = P(largeSecond ? "second_Sum.grd" : "first_Sum.grd");
        const QString expected =
            QStringLiteral("Not enough memory to read the grid ") + QDir::toNativeSeparators(large);
        const auto runLimited = [&] {
            long pages = 0;
            // The first number in statm is the size of the address space in pages, the same
            // quantity that RLIMIT_AS limits. It is read in the child just before the limit is
            // set, so the margin counts from its present use.
            if (FILE *f = std::fopen("/proc/self/statm", "r")) {
                if (std::fscanf(f, "%ld", &pages) != 1)
                    pages = 0;
                std::fclose(f);
            }
            // Room for a thread's stack (8 MB) and small allocations, not
            // for the large grid (16 MB read as single values).
            const rlim_t used = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE));
            const rlimit limit{used + (12u << 20), used + (12u << 20)};
            // Exit code 3 marks a child that could not set up its limit. It differs from 0, so the
            // test fails instead of passing without having run short of memory.
            if (pages == 0 || setrlimit(RLIMIT_AS, &limit) != 0)
                std::_Exit(3);
            kvtest::TAnswers answers(TModalResult::mrOk);
            TekGTMathEngine engine;
            const bool ok = engine.Execute(&jobs, TekGridMathOperation::gmoAdd, QStringLiteral("_Sum"), false, false);
            // EXPECT_EXIT matches its pattern against the child's stderr. The line has to be
            // printed before _Exit, which runs no destructors and no exit handlers.
            std::fprintf(stderr, "said: %s\n", qPrintable(answers.Texts.join(u'|')));
            // Exit code 0 needs three things at once: Execute failed, exactly the one expected
            // message was shown, and no result file exists.
            std::_Exit(!ok && answers.Texts == QStringList{expected} && !QFileInfo::exists(result) ? 0 : 1);
        };
        // In the "threadsafe" style the child starts the test program anew and runs this test from
        // the top up to this statement. It therefore writes its own grids, and the paths captured
        // by runLimited belong to the child's folder, not the parent's.
        EXPECT_EXIT(runLimited(), ::testing::ExitedWithCode(0), "said: Not enough memory")
            << (largeSecond ? "large second grid" : "large first grid");
    }
#endif
}

// ---- Settings matrix -------------------------------------------------------------

namespace {

// Entries with names S0, S1 and so on but without files, which is enough for tests that look at
// the matrix and never run the engine.
TekGTGridInfoAdjustList gtInfos(int n)
{
    TekGTGridInfoAdjustList l;
    for (int i = 0; i < n; ++i)
        l.Add()->DisplayName = QStringLiteral("S%1").arg(i);
    return l;
}

// "x" for a cell that can move, "." for a locked one, per row.
QStringList gtBand(const TekGTAdjustSettings &s)
{
    QStringList rows;
    for (int r = 0; r < s.Count(); ++r) {
        QString t;
        for (int c = 0; c < s.Items(r)->Count(); ++c)
            t += s.Items(r)->Items(c)->Locked() ? u'.' : u'x';
        rows << t;
    }
    return rows;
}

} // namespace

// Rows and columns both stand for the grids of the stack, and a cell can move only on the diagonal
// or next to it. Inserting, adding or deleting a row has to change the columns along with it, or
// the band would shift off the diagonal.
TEST(GridAdjustSettings, DefaultMatrixIsBandedAndRowOperationsKeepTheBand)
{
    const TekGTGridInfoAdjustList infos = gtInfos(3);
    TekGTAdjustSettings s;
    s.InitDefault(infos);
    EXPECT_EQ(gtBand(s), (QStringList{"xx.", "xxx", ".xx"}));
    EXPECT_EQ(s.Items(2)->DisplayName(), QStringLiteral("S2"));

    TekGTAdjustSettings ins;
    ins.Assign(s);
    ins.InsertRow(1);
    EXPECT_EQ(gtBand(ins), (QStringList{"xx..", "xxx.", ".xxx", "..xx"}));
    // Valid rows are 0 to 2. One past the end, far past it and negative must leave the matrix
    // untouched in InsertRow as well as DeleteRow.
    for (int bad : {3, 7, -1}) {
        TekGTAdjustSettings t;
        t.Assign(s);
        t.InsertRow(bad);
        t.DeleteRow(bad);
        EXPECT_EQ(gtBand(t), gtBand(s)) << bad;
    }
    TekGTAdjustSettings add;
    add.Assign(s);
    add.AddRow();
    EXPECT_EQ(gtBand(add), (QStringList{"xx..", "xxx.", ".xxx", "..xx"}));
    add.DeleteRow(0);
    EXPECT_EQ(gtBand(add), (QStringList{"xx.", "xxx", ".xx"}));

    // Setting the move limits leaves locked cells locked.
    s.EnableDisableCells();
    // The new limit reaches the cell left of the diagonal, (1, 0). The locked cell (2, 0) stays at
    // 0, and (0, 1), right of the diagonal, is not one that moves down.
    s.InitMaxMoveDown(-3);
    EXPECT_DOUBLE_EQ(s.Items(1)->Items(0)->MaxMoveDown, -3);
    EXPECT_DOUBLE_EQ(s.Items(2)->Items(0)->MaxMoveDown, 0);
    EXPECT_DOUBLE_EQ(s.Items(0)->Items(1)->MaxMoveDown, -10000) << "a cell that cannot move down keeps its value";
    int col = 0, row = 0;
    // The column comes out first, then the row, the reverse of the Items(row)->Items(column) order
    // used to fetch the cell. A cell that is not part of the matrix gives -1 for both.
    s.GetIndexes(s.Items(2)->Items(1), col, row);
    EXPECT_EQ(col, 1);
    EXPECT_EQ(row, 2);
    TekGTAdjustSettingsCell stranger;
    s.GetIndexes(&stranger, col, row);
    EXPECT_EQ(col, -1);
    EXPECT_EQ(row, -1);
}

TEST(GridAdjustSettings, XmlKeepsTheMatrixAcrossDecimalSeparatorsAndChecksTheRoot)
{
    QTemporaryDir dir;
    const TekGTGridInfoAdjustList infos = gtInfos(3);
    TekGTAdjustSettings s;
    s.InitDefault(infos);
    s.FillBlanks = true;
    s.Items(1)->Items(0)->MinDiff = 2.75;
    s.Items(2)->Items(1)->MaxMoveDown = -0.125;
    const QString file = dir.filePath(QStringLiteral("adj.xml"));
    {
        // The comma applies only inside this block. The file is loaded after the scope has ended,
        // so LoadXML has to cope with a separator other than the one then in force.
        TScopedDecimalSeparator comma(QLatin1Char(','));
        s.SaveXML(file);
    }
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    f.close();
    EXPECT_TRUE(text.contains("2,75")) << "numbers in the program's format";
    TekGTAdjustSettings back;
    ASSERT_TRUE(back.LoadXML(file));
    EXPECT_TRUE(back.FillBlanks);
    EXPECT_EQ(gtBand(back), gtBand(s));
    EXPECT_DOUBLE_EQ(back.Items(1)->Items(0)->MinDiff, 2.75);
    EXPECT_DOUBLE_EQ(back.Items(2)->Items(1)->MaxMoveDown, -0.125);
    EXPECT_EQ(back.Items(1)->DisplayName(), QStringLiteral("S1"));

    // The root's letter case does not matter; another root loads nothing.
    QByteArray lower = text;
    // With the closing bracket in the pattern, the opening and the closing root tag are both
    // replaced, which keeps the document well formed. The same holds for the "Other>" replacement
    // below.
    lower.replace("GTAdjustSettings>", "gtadjustsettings>");
    // QFile empties an existing file when it is opened with WriteOnly alone, so nothing of the
    // longer or earlier text is left behind.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(lower);
    f.close();
    TekGTAdjustSettings viaLower;
    EXPECT_TRUE(viaLower.LoadXML(file));
    EXPECT_EQ(viaLower.Count(), 3);
    QByteArray other = text;
    other.replace("GTAdjustSettings>", "Other>");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(other);
    f.close();
    // back still holds the matrix from the first load. A refused root must neither clear it nor
    // fill it in part.
    EXPECT_FALSE(back.LoadXML(file));
    EXPECT_EQ(back.Count(), 3) << "left unchanged";
}

// The controller stores its settings under a node of its own below the project root. Saving and
// loading must agree on that path, and a project without the node must leave the settings already
// held in place.
TEST(GridAdjustSettings, ControllerProjectNodesRoundTripAndMissingNodesKeepTheSettings)
{
    TekGTAdjustController c;
    const TekGTGridInfoAdjustList infos = gtInfos(2);
    c.AdjustSettings()->InitDefault(infos);
    c.AdjustSettings()->Items(0)->Items(1)->MaxDiff = 42;
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("Kalvora"));
    doc.appendChild(root);
    c.SaveXML(doc, root);
    EXPECT_FALSE(root.firstChildElement(QStringLiteral("GridToolsAdjust"))
                     .firstChildElement(QStringLiteral("GTAdjustSettings"))
                     .isNull());
    TekGTAdjustController d;
    d.LoadXML(doc, root);
    ASSERT_EQ(d.AdjustSettings()->Count(), 2);
    EXPECT_DOUBLE_EQ(d.AdjustSettings()->Items(0)->Items(1)->MaxDiff, 42);
    QDomDocument empty;
    QDomElement r2 = empty.createElement(QStringLiteral("Kalvora"));
    d.LoadXML(empty, r2);
    EXPECT_EQ(d.AdjustSettings()->Count(), 2);
}

// ---- Adjusting a pair --------------------------------------------------------------

struct TAdjustPairCase
{
    const char *Name;
    double Upper, Lower; // node values of the reference and the adjusted grid
    bool Downward;       // true: the reference lies above the adjusted grid
    // Diffs are thicknesses, upper minus lower. MoveUp is zero or positive and MoveDown zero or
    // negative; 0 locks that direction.
    double MinDiff, MaxDiff, MoveUp, MoveDown;
    double Expected; // the adjusted node afterwards
};

class GridAdjustPair : public ::testing::TestWithParam<TAdjustPairCase>
{
};

// Runs one pair through AdjustGridPair, which changes the adjusted grid in place. Downward decides
// which of the two values belongs to the reference, so the same Upper and Lower can test either
// grid as the moving one.
TEST_P(GridAdjustPair, NodeMovesToTheLimitsWithinTheMoveLimits)
{
    const TAdjustPairCase c = GetParam();
    TGrid ref(TGridValueType::gvtDouble), adj(TGridValueType::gvtDouble);
    ref.InitGrid(0, 0, 10, 10, 3, 3);
    adj.InitGrid(0, 0, 10, 10, 3, 3);
    ref.Fill(c.Downward ? c.Upper : c.Lower);
    adj.Fill(c.Downward ? c.Lower : c.Upper);
    TekGTAdjustSettingsCell cell;
    cell.MinDiff = c.MinDiff;
    cell.MaxDiff = c.MaxDiff;
    cell.MaxMoveUp = c.MoveUp;
    cell.MaxMoveDown = c.MoveDown;
    TekGTAdjustEngine::AdjustGridPair(cell, ref, adj, c.Downward);
    EXPECT_DOUBLE_EQ(adj.GetValue(1, 1), c.Expected) << c.Name;
}

// A pair that is too thin is pushed apart within the move limits: 10 and 9.5 with a minimum of 1
// puts the lower at 9. A pair that is too thick is pulled together to the maximum regardless of
// those limits: 100 and 0 with a maximum of 10 gives 90, although MoveUp is 5. Where minimum 5 and
// maximum 2 contradict each other, the maximum decides: 10 - 2 = 8.
INSTANTIATE_TEST_SUITE_P(
    Cases, GridAdjustPair,
    ::testing::Values(
        TAdjustPairCase{"thin layer, lower moves down", 10, 9.5, true, 1, 9999, 10000, -10000, 9},
        TAdjustPairCase{"exactly min thick stays", 10, 9, true, 1, 9999, 10000, -10000, 9},
        TAdjustPairCase{"crossing limited by max move down", 0, 20000, true, 0.1, 9999, 10000, -10000, 10000},
        TAdjustPairCase{"max wins over min, lower moves up", 10, 7, true, 5, 2, 10000, -10000, 8},
        TAdjustPairCase{"too thick, pull up not limited", 100, 0, true, 0.1, 10, 5, -10000, 90},
        TAdjustPairCase{"too thick, pull up not limited by a locked cell", 100, 0, true, 0.1, 10, 0, -1, 90},
        TAdjustPairCase{"locked down moves nothing", 10, 9.5, true, 1, 9999, 10000, 0, 9.5},
        TAdjustPairCase{"thin layer, upper moves up", 10, 9.5, false, 1, 9999, 10000, -10000, 10.5},
        TAdjustPairCase{"upward limited by max move up", 0, 20000, false, 0.1, 9999, 10000, -10000, 10000},
        TAdjustPairCase{"too thick upward, pull down not limited", 100, 0, false, 0.1, 10, 10000, -4, 10},
        TAdjustPairCase{"locked up moves nothing", 10, 9.5, false, 1, 9999, 0, -10000, 10}),
    [](const auto &info) {
        std::string s = info.param.Name;
        for (char &ch : s)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return s;
    });

// The adjusted grid reaches to x 40, the reference only to 20. Neither a blank on either side nor
// a missing reference may move a node or give it a value; filling blanks is a separate step with
// its own call.
TEST(GridAdjustPairNodes, BlankNodesAndNodesOutsideTheReferenceKeepTheirValues)
{
    TGrid ref(TGridValueType::gvtDouble), adj(TGridValueType::gvtDouble);
    ref.InitGrid(0, 0, 20, 20, 3, 3);
    adj.InitGrid(0, 0, 40, 20, 5, 3);
    ref.Fill(10);
    adj.Fill(9.5);
    ref.SetValueBlank(0, 0, 0);
    adj.SetValueBlank(1, 1, 0);
    TekGTAdjustSettingsCell cell;
    cell.MinDiff = 1;
    TekGTAdjustEngine::AdjustGridPair(cell, ref, adj, true);
    EXPECT_DOUBLE_EQ(adj.GetValue(0, 0), 9.5) << "blank reference";
    EXPECT_TRUE(adj.NodeIsBlank(1, 1)) << "blank node stays blank";
    EXPECT_DOUBLE_EQ(adj.GetValue(4, 2), 9.5) << "outside the reference";
    // The one ordinary node checked: 10 - 9.5 is thinner than the minimum of 1, so it drops to 9.
    // It shows that the unchanged nodes above were not left alone simply because nothing ran.
    EXPECT_DOUBLE_EQ(adj.GetValue(2, 2), 9);
    TekGTAdjustEngine::FillBlankNodes(ref, adj);
    EXPECT_DOUBLE_EQ(adj.GetValue(1, 1), 10) << "filled from the grid above";
}

// ---- Runs ----------------------------------------------------------------------------

class GridAdjustRuns : public ::testing::Test
{
protected:
    QTemporaryDir Dir;
    QString P(const QString &AName) const { return Dir.filePath(AName); }
    TekGTGridInfoAdjustList Infos;
    // Call order is stack order: the grid added first is the uppermost, and the rows made by
    // InitDefault follow the same order.
    void AddGrid(const QString &AName, const QString &AFile)
    {
        TekGTGridInfoAdjust *i = Infos.Add();
        i->DisplayName = AName;
        i->FileNameSrc = AFile;
    }
};

// The top starts at 0 and the bottom at 20000, so they cross by 20000. The passes may move a grid
// by 10000 at most: the bottom goes down to 20000 - 10000 and the top up to 0 + 10000. Both end at
// 10000, which neither pass could reach alone.
TEST_F(GridAdjustRuns, StackOfTwoCrossingGridsIsPushedApartByBothPasses)
{
    AddGrid(QStringLiteral("Top"), gtWriteGrid(P("top.grd"), 0, 0, 1, 3, 3, [](int, int) { return 0; }));
    AddGrid(QStringLiteral("Bottom"), gtWriteGrid(P("bot.grd"), 0, 0, 1, 3, 3, [](int, int) { return 20000; }));
    TekGTAdjustSettings s;
    s.InitDefault(Infos);
    TekGTAdjustEngine e;
    kvtest::TAnswers answers(TModalResult::mrYes);
    ASSERT_TRUE(e.Execute(&Infos, &s, QStringLiteral("_Adjusted"), false, false))
        << answers.Texts.join(u'|').toStdString();
    EXPECT_EQ(Infos.Items(0)->FileNameDst, P("top_Adjusted.grd"));
    EXPECT_DOUBLE_EQ(TGrid(P("bot_Adjusted.grd")).GetValue(1, 1), 10000);
    EXPECT_DOUBLE_EQ(TGrid(P("top_Adjusted.grd")).GetValue(1, 1), 10000);
    EXPECT_DOUBLE_EQ(TGrid(P("top.grd")).GetValue(1, 1), 0) << "sources are only read";
    EXPECT_TRUE(Infos.Items(0)->Adjusted && Infos.Items(1)->Adjusted);

    // A second run asks before writing over the results; No writes nothing.
    answers.SetAnswer(TModalResult::mrNo);
    // The same answer object records both runs. Without clearing it, the size check below would
    // also count messages from the first run.
    answers.Texts.clear();
    // With both flags false this Execute still asks about existing files, unlike the math engine's
    // Execute, where a false last argument writes over them without a question.
    EXPECT_FALSE(e.Execute(&Infos, &s, QStringLiteral("_Adjusted"), false, false));
    ASSERT_EQ(answers.Texts.size(), 1);
    EXPECT_TRUE(answers.Texts[0].endsWith(QStringLiteral("\nOverwrite files?")));
}

TEST_F(GridAdjustRuns, ChecksBeforeTheRunStopItWithTheirMessages)
{
    AddGrid(QStringLiteral("A"), gtWriteGrid(P("a.grd"), 0, 0, 1, 3, 3, [](int, int) { return 5; }));
    AddGrid(QStringLiteral("B"), gtWriteGrid(P("b.grd"), 0, 0, 1, 3, 3, [](int, int) { return 1; }));
    struct TCheck
    {
        const char *Name;
        // Setup fills a fresh settings object for each check and captures the fixture, because the
        // rows must be built from Infos after the two grids have been added.
        std::function<void(TekGTAdjustSettings &)> Setup;
        QString Postfix;
        const char *Message;
    };
    const TCheck checks[] = {
        {"one row",
         [this](TekGTAdjustSettings &s) {
             s.InitDefault(Infos);
             s.DeleteRow(1);
         },
         "_Adj", "Grid adjustment must include at least two grids!"},
        {"unlinked row",
         [this](TekGTAdjustSettings &s) {
             s.InitDefault(Infos);
             // Without their links the rows have to be found again by display name. "A" still
             // matches an entry, "Gone" does not, so only the latter is listed in the message.
             s.ClearAdjustGridInfos();
             s.Items(1)->SetDisplayName(QStringLiteral("Gone"));
         },
         "_Adj", "These grids could not be found: \n\nGone\n"},
        {"postfix naming the source", [this](TekGTAdjustSettings &s) { s.InitDefault(Infos); }, "",
         "The adjusted grid would be written over the source grid file"},
    };
    for (const TCheck &c : checks) {
        TekGTAdjustSettings s;
        c.Setup(s);
        TekGTAdjustEngine e;
        kvtest::TAnswers answers(TModalResult::mrYes);
        EXPECT_FALSE(e.Execute(&Infos, &s, c.Postfix, false, false)) << c.Name;
        // Exactly one message: the first failed check ends the run, and the overwrite question is
        // never reached.
        ASSERT_EQ(answers.Texts.size(), 1) << c.Name;
        EXPECT_TRUE(answers.Texts[0].startsWith(QString::fromLatin1(c.Message))) << answers.Texts[0].toStdString();
        EXPECT_FALSE(QFileInfo::exists(P("a_Adj.grd"))) << c.Name;
        EXPECT_DOUBLE_EQ(TGrid(P("a.grd")).GetValue(0, 0), 5) << c.Name;
    }
}

// 1000 interpretation points pull the lower boundary of a layer up into the
// layer above; the adjustment restores the minimum thickness at each of them
// and leaves every other node as it was.
TEST_F(GridAdjustRuns, ThousandPointsAreAdjustedWithinToleranceAndOtherNodesStay)
{
    const int n = 400;
    // The fixed seed makes the points repeatable with a given standard library, so a failure can
    // be reproduced.
    std::mt19937 rng(47);
    std::uniform_int_distribution<int> pos(0, n - 1);
    // The top surface lies between 100 and 100.399. Even the smallest rise, 99.5, leaves less than
    // 0.9 of thickness, so every chosen point breaks the minimum of 2.5, and many cross the top.
    std::uniform_real_distribution<double> rise(99.5, 140);
    std::vector<double> lower(static_cast<std::size_t>(n) * n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            lower[static_cast<std::size_t>(y) * n + x] = 50 + 0.01 * x - 0.02 * y;
    std::vector<std::pair<int, int>> points;
    while (points.size() < 1000) {
        const int x = pos(rng), y = pos(rng);
        double &v = lower[static_cast<std::size_t>(y) * n + x];
        // Untouched values stay below 54, so 99 or more means that this node was already raised.
        // Skipping it yields 1000 different nodes and not merely 1000 draws.
        if (v >= 99)
            continue;
        v = rise(rng);
        points.emplace_back(x, y);
    }
    auto upper = [](int x, int) { return 100 + 0.001 * x; };
    AddGrid(QStringLiteral("Top"), gtWriteGrid(P("top.grd"), 1000, 2000, 25, n, n, upper));
    AddGrid(QStringLiteral("Base"), gtWriteGrid(P("base.grd"), 1000, 2000, 25, n, n, [&](int x, int y) {
                return lower[static_cast<std::size_t>(y) * n + x];
            }));
    TekGTAdjustSettings s;
    s.InitDefault(Infos);
    s.EnableDisableCells();
    s.InitMinDiff(2.5);
    // With upward moves at 0, the top grid has to come out unchanged, and the lower grid must make
    // up the whole thickness.
    s.InitMaxMoveUp(0); // only the lower grid moves
    kvtest::TAnswers answers(TModalResult::mrYes);
    TekGTAdjustEngine e;
    ASSERT_TRUE(e.Execute(&Infos, &s, QStringLiteral("_Adjusted"), false, false));
    const TGrid top(P("top_Adjusted.grd")), base(P("base_Adjusted.grd"));
    const double tolerance = 1e-9;
    for (const auto &[x, y] : points) {
        EXPECT_NEAR(top.GetValue(x, y) - base.GetValue(x, y), 2.5, tolerance) << x << "," << y;
        // The checked result replaces the raised value in the reference array. The full comparison
        // below then finds a difference only at nodes that were not chosen.
        lower[static_cast<std::size_t>(y) * n + x] = base.GetValue(x, y);
    }
    int changed = 0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // The comparison is exact on purpose: nodes away from the points must pass through
            // writing, adjusting and reading without any change, not just within the tolerance.
            changed += base.GetValue(x, y) != lower[static_cast<std::size_t>(y) * n + x];
            changed += top.GetValue(x, y) != upper(x, y);
        }
    EXPECT_EQ(changed, 0) << "nodes away from the points are unchanged";
}

// ---- The toolbox's node operations ------------------------------------------------------

struct TToolboxMathCase
{
    int Code;
    double A, B; // NAN: blank
    double Expected;
};

// Code 5 rounds both inputs to whole classes first: 0.5 becomes 0 and 1.5 becomes 2, which gives
// 2, as the other cases fit 2 * a + b. Codes 4 and 5 turn a blank input into a blank, whereas code
// 6 still yields a class when one input is blank and is blank only for two. Code 3 with a zero
// divisor is blank.
TEST(ToolboxGridMathCodes, ClassCombinationsAndBlanksFollowTheCode)
{
    const TToolboxMathCase cases[] = {
        {4, 3, -2, -6},   {4, NAN, 2, NAN},   {5, 1, 0, 2},   {5, 0, 1, 1},   {5, 0.5, 1.5, 2}, // half to even
        {5, NAN, 1, NAN}, {6, NAN, NAN, NAN}, {6, NAN, 1, 5}, {6, 0, NAN, 1}, {6, 1, 1, 8},     {3, 1, 0, NAN},
    };
    for (const TToolboxMathCase &c : cases) {
        TGrid a(TGridValueType::gvtSingle), b(TGridValueType::gvtSingle), r;
        a.InitGrid(0, 0, 1, 1, 2, 2);
        b.InitGrid(0, 0, 1, 1, 2, 2);
        // NAN is just the table's mark for a blank; the grids get the library's own blank value.
        a.Fill(std::isnan(c.A) ? TGrid::DoubleBlank : c.A);
        b.Fill(std::isnan(c.B) ? TGrid::DoubleBlank : c.B);
        ASSERT_TRUE(ToolboxGridMath(a, b, static_cast<TekToolboxGridMathCode>(c.Code), r));
        if (std::isnan(c.Expected))
            EXPECT_TRUE(r.NodeIsBlank(0, 1)) << c.Code << " " << c.A << " " << c.B;
        else
            EXPECT_DOUBLE_EQ(r.GetValue(0, 1), c.Expected) << c.Code << " " << c.A << " " << c.B;
    }
    TGrid a(TGridValueType::gvtDouble), other(TGridValueType::gvtDouble), r;
    a.InitGrid(0, 0, 1, 1, 2, 2);
    // Both grids have 2 x 2 nodes but different extents. Equal node counts are not enough, and no
    // overlap is formed here as CombineGrids would do.
    other.InitGrid(0, 0, 2, 1, 2, 2);
    EXPECT_FALSE(ToolboxGridMath(a, other, TekToolboxGridMathCode::tgmSum, r)) << "different geometry";
}

// The first grid is only read and the second is changed in place. With ModifyHigher unset, the
// second counts as the lower one; setting it reverses the sign of the difference.
TEST(ToolboxGridDifference, ChangedNodesEndAtTheLimitAndNodesOutsideTheKeptGridStay)
{
    TGrid kept(TGridValueType::gvtDouble), mod(TGridValueType::gvtDouble);
    kept.InitGrid(0, 0, 10, 10, 11, 11);
    mod.InitGrid(0, 0, 20, 10, 21, 11);
    kept.Fill(100);
    mod.Fill(99);
    TekGridDifferenceLimits lim;
    lim.UseMin = lim.UseMax = true;
    // Equal limits force one exact difference: 100 - 99 = 1 is too small, so the lower grid goes
    // to 100 - 3 = 97.
    lim.Min = lim.Max = 3;
    ToolboxAdjustGridDifference(kept, mod, lim); // the lower grid changes
    EXPECT_DOUBLE_EQ(mod.GetValue(5, 5), 97);
    EXPECT_DOUBLE_EQ(mod.GetValue(15, 5), 99) << "outside the kept grid";
    TGrid high(TGridValueType::gvtDouble);
    high.InitGrid(0, 0, 10, 10, 11, 11);
    high.Fill(90); // below the kept grid: d = -10
    TekGridDifferenceLimits onlyMax;
    // The minimum stays switched off here. The difference of 90 - 100 = -10 is compared with the
    // maximum of 2 as a signed number, not by its size, so nothing moves.
    onlyMax.UseMax = true;
    onlyMax.Max = 2;
    onlyMax.ModifyHigher = true;
    ToolboxAdjustGridDifference(kept, high, onlyMax);
    EXPECT_DOUBLE_EQ(high.GetValue(3, 3), 90) << "a negative difference is within a max";
}
