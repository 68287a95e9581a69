// The hand-off of planar rings to the triangulator: the .poly text written,
// the files read back, the failures, and the triangulator program itself.
#include "TestAnswers.h"
#include "ekTriangleFiles.h"
#include "ekTriangleItem.h"
#include "ekTriangleUtils.h"
#include "kvFormatSettings.h"
#include "qmTypes.h"
#include "qmUtils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

QString Triangulator()
{
    return QStringLiteral(KV_BIN_DIR "/triangle");
}

// A file that cannot be opened gives an empty array, so the text comparison fails instead of the
// test crashing.
QByteArray ReadAll(const QString &AFileName)
{
    QFile f(AFileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed ASSERT_TRUE leaves only this helper: the failure is recorded, but the calling test goes
// on. Such assertions also require the function to return void.
void WriteFile(const QString &AFileName, const QByteArray &AText, bool AExecutable = false)
{
    QFile f(AFileName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(AText);
    f.close();
    // Adds the owner's execute bit to the permissions the file already has; without it a script
    // could not be started as a program.
    if (AExecutable)
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}

// Signed area from the cross product of the two edges leaving Point1: positive for
// counter-clockwise corners, negative for clockwise ones. The corners (0,0), (1,0), (0,1) give
// 0.5. The callers take the absolute value, so they do not depend on the corner order.
double Area(const TTriangle &t)
{
    return 0.5
           * ((t.Point2.X - t.Point1.X) * (t.Point3.Y - t.Point1.Y)
              - (t.Point3.X - t.Point1.X) * (t.Point2.Y - t.Point1.Y));
}

} // namespace

TEST(TriangleFiles, SquareGivesTheElevenLinePolyFile)
{
    QTemporaryDir dir;
    TqmCoords ring;
    // The ring lies at height 5, so the zero Z values checked below show that the height is not
    // carried through.
    ring.AddNew(0, 0, 5);
    ring.AddNew(10, 0, 5);
    ring.AddNew(10, 10, 5);
    ring.AddNew(0, 10, 5);
    TTriangles triangles;
    ASSERT_TRUE(TriangulatePolygon(dir.path(), &ring, triangles, Triangulator()));
    // The eleven lines are a vertex header, four vertices, a segment header, four segments and the
    // hole count, each ended by a carriage return and a line feed. The last segment, 3 to 0,
    // closes the ring.
    EXPECT_EQ(ReadAll(dir.filePath("Triangle.poly")),
              QByteArray(
                  "4 2 0\r\n0 0 0\r\n1 10 0\r\n2 10 10\r\n3 0 10\r\n4 0\r\n0 0 1\r\n1 1 2\r\n2 2 3\r\n3 3 0\r\n0\r\n"));
    ASSERT_EQ(triangles.size(), 2u);
    double area = 0;
    for (const TTriangle &t : triangles) {
        // The absolute areas must add up to the 10 by 10 square; a gap or an overlap would shift
        // the sum.
        area += std::abs(Area(t));
        for (const TCoordXYZ *c : {&t.Point1, &t.Point2, &t.Point3})
            EXPECT_EQ(c->Z, 0.0); // callers fill in Z themselves
    }
    EXPECT_DOUBLE_EQ(area, 100.0);
    for (const char *name : {"Triangle.1.ele", "Triangle.1.node", "Triangle.1.poly"})
        EXPECT_TRUE(QFile::exists(dir.filePath(name))) << name;
}

TEST(TriangleFiles, PointDecimalsUnderACommaLocaleAndAClosingSegmentForARepeatedFirstPoint)
{
    TFormatSettings comma = ProgramFormatSettings();
    comma.DecimalSeparator = QLatin1Char(',');
    // The comma is in force from here on, yet the text must use points: the reader refuses a field
    // such as "1,5", as the next test shows.
    TScopedFormatSettings scoped(comma);
    TekTriFilePoly poly;
    const double xs[] = {0.5, 10.25, 0.5};
    const double ys[] = {0.5, 1.5e-7, 0.5};
    for (int i = 0; i < 3; ++i) {
        poly.AddCoord(xs[i], ys[i]);
        // Each point is joined to the next and the last one back to point 0. As the third point
        // repeats the first, segment 2 to 0 has no length, and it is written all the same.
        poly.AddSegment(i, i + 1 < 3 ? i + 1 : 0);
    }
    // A very small number takes the exponent form with a capital E and no padding: 1.5e-7 becomes
    // 1.5E-7.
    EXPECT_EQ(poly.Text(), QByteArray("3 2 0\r\n0 0.5 0.5\r\n1 10.25 1.5E-7\r\n2 0.5 0.5\r\n3 0\r\n0 0 1\r\n1 1 2\r\n"
                                      "2 2 0\r\n0\r\n"));
}

TEST(TriangleFiles, ReadingBackNodeAndEleFiles)
{
    QTemporaryDir dir;
    struct Case
    {
        const char *node;
        const char *ele;
        // The two counts are compared only when nothing is raised; in the raising rows they have
        // no effect.
        int vertices;
        int elements;
        bool raises;
    };
    // In the first row the header announces three vertices, but the line "1 3" has no Y, so two
    // are kept. In the same way "1 2" leaves one element of the two announced.
    const Case cases[] = {
        // Fields beyond the third (.node) or fourth (.ele) are attributes; short lines count but give nothing.
        {"3 2 0 1\n0 1.5 2 7\n1 3\n2 4 5\n# comment\n", "2 3 0\n0 0 1 2 9\n1 2\n", 2, 1, false},
        {"3\n0 1 2\n", "1 3 0\n0 0 1 2\n", 0, 1, false}, // one-field header: no vertices
        {"", "", 0, 0, false},                           // empty files
        {"1 2 0\n0 1,5 2\n", "0 3 0\n", 0, 0, true},     // a comma is not a decimal point here
        {"1 2 0\n0 1 2\n", "1 3 0\n0 a 1 2\n", 1, 0, true},
        {"x 2 0\n", "0 3\n", 0, 0, true},
    };
    for (const Case &c : cases) {
        WriteFile(dir.filePath("t.node"), c.node);
        WriteFile(dir.filePath("t.ele"), c.ele);
        TekTriFileNode node;
        TekTriFileEle ele;
        bool raised = false;
        // Both loads share one try block, so an error in the .node file skips the .ele file and
        // either one sets the flag.
        try {
            node.Load(dir.filePath("t.node"));
            ele.Load(dir.filePath("t.ele"));
        } catch (const kv::EKvError &) {
            raised = true;
        }
        EXPECT_EQ(raised, c.raises) << c.node;
        if (!c.raises) {
            EXPECT_EQ(node.Coords()->Count(), c.vertices) << c.node;
            EXPECT_EQ(ele.Elements()->Count(), c.elements) << c.ele;
        }
    }
    WriteFile(dir.filePath("t.node"), "3 2 0\n0 1.5 2\n1 3 4\n2 5 6\n");
    TekTriFileNode node;
    node.Load(dir.filePath("t.node"));
    ASSERT_EQ(node.Coords()->Count(), 3);
    EXPECT_EQ(node.Coords()->Items(0)->X, 1.5);
    // Item 2 comes from the line "2 5 6": the leading vertex number is not a coordinate, so Y is
    // the third field.
    EXPECT_EQ(node.Coords()->Items(2)->Y, 6.0);
}

TEST(TriangleHandOff, FailuresOfTheTriangulator)
{
    // A stand-in triangulator script per case: what it writes decides the outcome.
    struct Case
    {
        const char *name;
        const char *script; // empty: no program at all
        bool result;
        // A program that cannot be started or that exits non-zero fails silently; a run that ends
        // well but leaves unusable output fails with a message.
        bool message;
    };
    // The scripts write to bare file names, so they depend on being run with the temporary folder
    // as working folder. In the row with a corner outside the list there is one vertex, number 0,
    // while the element also asks for 1 and 2.
    const Case cases[] = {
        {"missing program", "", false, false},
        {"non-zero exit", "#!/bin/sh\nexit 3\n", false, false},
        {"good output",
         "#!/bin/sh\nprintf '3 2 0\\n0 0 0\\n1 1 0\\n2 0 1\\n' > Triangle.1.node\n"
         "printf '1 3 0\\n0 0 1 2\\n' > Triangle.1.ele\n",
         true, false},
        {"single-field node header",
         "#!/bin/sh\nprintf '3\\n0 0 0\\n' > Triangle.1.node\n"
         "printf '1 3 0\\n0 0 1 2\\n' > Triangle.1.ele\n",
         false, true},
        {"corner outside the vertex list",
         "#!/bin/sh\nprintf '1 2 0\\n0 0 0\\n' > Triangle.1.node\n"
         "printf '1 3 0\\n0 0 1 2\\n' > Triangle.1.ele\n",
         false, true},
        {"no output files", "#!/bin/sh\nexit 0\n", false, true},
    };
    for (const Case &c : cases) {
        // A new folder for each case, so files left by the good case cannot be picked up by the
        // one that writes none.
        QTemporaryDir dir;
        const QString program = dir.filePath("fake-triangle");
        // With no script nothing is written at this path, and that is the missing program.
        if (*c.script)
            WriteFile(program, c.script, true);
        TqmCoords ring;
        ring.AddNew(0, 0, 0);
        ring.AddNew(1, 0, 0);
        ring.AddNew(0, 1, 0);
        TTriangles triangles;
        kvtest::TAnswers answers;
        EXPECT_EQ(TriangulatePolygon(dir.path(), &ring, triangles, program), c.result) << c.name;
        EXPECT_EQ(!answers.Texts.isEmpty(), c.message) << c.name;
        // The list is filled only on success. The good script writes one element, so one triangle
        // is expected.
        EXPECT_EQ(triangles.size(), c.result ? 1u : 0u) << c.name;
    }
}

TEST(TriangleHandOff, OldInputThatCannotBeDeletedIsReported)
{
    QTemporaryDir dir;
    // A folder of that name cannot be removed as a file.
    ASSERT_TRUE(QDir(dir.path()).mkpath("Triangle.poly/x"));
    TqmCoords ring;
    ring.AddNew(0, 0, 0);
    ring.AddNew(1, 0, 0);
    ring.AddNew(0, 1, 0);
    TTriangles triangles;
    kvtest::TAnswers answers;
    // The call stops at the old input, before the real program can give a result, and the one
    // message names the full path.
    EXPECT_FALSE(TriangulatePolygon(dir.path(), &ring, triangles, Triangulator()));
    ASSERT_EQ(answers.Texts.size(), 1);
    EXPECT_EQ(answers.Texts[0], "Could not delete triangle poly file: " + dir.filePath("Triangle.poly"));
}

TEST(TriangleHandOff, OutputNamesAndAHangingRunIsStopped)
{
    QTemporaryDir dir;
    WriteFile(dir.filePath("ok"), "#!/bin/sh\nexit 0\n", true);
    TekTriangleItem item(dir.filePath("Triangle.poly"), dir.path(), dir.filePath("ok"));
    // The output names stay empty until a run has succeeded, so Execute must come before they are
    // used.
    EXPECT_TRUE(item.OutEleFileName().isEmpty());
    ASSERT_TRUE(item.Execute());
    // The name is derived from the input name and not from files found, as this script writes
    // none: Triangle.poly leads to iteration 1.
    EXPECT_EQ(item.OutEleFileName(), dir.path() + "/Triangle.1.ele");
    EXPECT_EQ(item.OutNodeFileName(), dir.path() + "/Triangle.1.node");
    EXPECT_EQ(item.OutPolyFileName(), dir.path() + "/Triangle.1.poly");

    // With exec the sleep takes the place of the shell, so stopping the process stops the sleep as
    // well instead of leaving it running on its own.
    WriteFile(dir.filePath("hang"), "#!/bin/sh\nexec sleep 30\n", true);
    TekTriangleItem hanging(dir.filePath("Triangle.poly"), dir.path(), dir.filePath("hang"));
    // 300 ms against a sleep of 30 s: the call has to come back through the timeout, and it counts
    // as a failed run with no output names.
    hanging.SetTimeoutMs(300);
    EXPECT_FALSE(hanging.Execute());
    EXPECT_TRUE(hanging.OutEleFileName().isEmpty());
}

// The triangulator program: crossing segments get a vertex, only the inside
// is kept, and the triangles cover exactly the polygon.
TEST(Triangulator, InsideOnlyWithCrossingsSplit)
{
    QTemporaryDir dir;
    struct Case
    {
        const char *name;
        std::vector<std::pair<double, double>> ring;
        double area;
        // Vertices the program is expected to add to those of the ring, one for each crossing.
        int extraVertices;
    };
    std::vector<std::pair<double, double>> star;
    for (int i = 0; i < 40; ++i) {
        const double r = i % 2 ? 3.0 : 10.0;
        const double a = 2 * std::numbers::pi * i / 40;
        // Forty points with radii of 10 and 3 in turn make a star with 20 tips. The large offsets
        // use up many of a double's digits, which makes this small shape a harder test of the
        // arithmetic.
        star.emplace_back(r * std::cos(a) + 500000.0, r * std::sin(a) + 6200000.0);
    }
    double starArea = 0;
    for (std::size_t i = 0; i < star.size(); ++i) {
        const auto &p = star[i];
        const auto &q = star[(i + 1) % star.size()];
        // Shoelace formula with the offsets taken off first; products of the full coordinates
        // would lose digits when subtracted. The modulo above joins the last point to the first.
        starArea +=
            0.5 * ((p.first - 500000.0) * (q.second - 6200000.0) - (q.first - 500000.0) * (p.second - 6200000.0));
    }
    // The L is 4 by 1 plus 1 by 2, which is 6. In the bow tie two sides cross at (5,5), which adds
    // one vertex and leaves two triangles of 25 each.
    const Case cases[] = {
        {"concave L", {{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 3}, {0, 3}}, 6.0, 0},
        {"bow tie", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, 50.0, 1},
        {"star in map coordinates", star, starArea, 0},
    };
    for (const Case &c : cases) {
        TqmCoords ring;
        for (const auto &[x, y] : c.ring)
            ring.AddNew(x, y, 0);
        TTriangles triangles;
        kvtest::TAnswers answers;
        ASSERT_TRUE(TriangulatePolygon(dir.path(), &ring, triangles, Triangulator())) << c.name;
        double area = 0;
        for (const TTriangle &t : triangles) {
            // Triangles without area would not change the sum, so they are ruled out separately.
            EXPECT_GT(std::abs(Area(t)), 0.0) << c.name;
            area += std::abs(Area(t));
        }
        // The tolerance is relative: for the area of 50 it is 0.00005.
        EXPECT_NEAR(area, c.area, 1e-6 * c.area) << c.name;
        TekTriFileNode node;
        node.Load(dir.filePath("Triangle.1.node"));
        // Read from the file the run left behind, because the triangle list does not tell how many
        // distinct vertices there are.
        EXPECT_EQ(node.Coords()->Count(), ring.Count() + c.extraVertices) << c.name;
        EXPECT_TRUE(answers.Texts.isEmpty()) << c.name;
    }
}

TEST(Triangulator, OneBasedNumbersHolesAndTheNextIterationName)
{
    QTemporaryDir dir;
    // An outer square and an inner one, numbered from 1, the inner one a hole
    // by its hole point; the input already carries iteration 1.
    WriteFile(dir.filePath("frame.1.poly"), "8 2 0 0\n1 0 0\n2 10 0\n3 10 10\n4 0 10\n5 4 4\n6 6 4\n7 6 6\n8 4 6\n"
                                            "8 0\n1 1 2\n2 2 3\n3 3 4\n4 4 1\n5 5 6\n6 6 7\n7 7 8\n8 8 5\n"
                                            "1\n1 5 5\n");
    QString output;
    TRunProcessOptions options;
    options.Output = &output;
    // The program is run directly, since TriangulatePolygon writes its own input and would give no
    // way to pass a hole or numbers starting from 1.
    ASSERT_EQ(RunProcessAndWait(Triangulator(), {dir.filePath("frame.1.poly")}, dir.path(), options), 0)
        << output.toStdString();
    TekTriFileNode node;
    TekTriFileEle ele;
    // An input named frame.1 produces frame.2, so the iteration number in the name is raised and
    // not appended to.
    node.Load(dir.filePath("frame.2.node"));
    ele.Load(dir.filePath("frame.2.ele"));
    ASSERT_EQ(node.Coords()->Count(), 8);
    double area = 0;
    for (int i = 0; i < ele.Elements()->Count(); ++i) {
        const TekTriElement *e = ele.Elements()->Items(i);
        for (int p : {e->Point1, e->Point2, e->Point3})
            ASSERT_TRUE(p >= 1 && p <= 8) << p; // numbered from 1 like the input
        // Corner numbers start from 1 in these files while Items counts from 0, hence the
        // subtraction.
        const TekTriCoord *a = node.Coords()->Items(e->Point1 - 1);
        const TekTriCoord *b = node.Coords()->Items(e->Point2 - 1);
        const TekTriCoord *c = node.Coords()->Items(e->Point3 - 1);
        area += std::abs(0.5 * ((b->X - a->X) * (c->Y - a->Y) - (c->X - a->X) * (b->Y - a->Y)));
    }
    // The outer square of 100 less the 2 by 2 hole of 4.
    EXPECT_DOUBLE_EQ(area, 96.0);

    // Bad input: a clear message and a non-zero exit.
    WriteFile(dir.filePath("bad.poly"), "2 2 0\n0 0 0\n1 x 1\n");
    EXPECT_NE(RunProcessAndWait(Triangulator(), {dir.filePath("bad.poly")}, dir.path(), options), 0);
    EXPECT_TRUE(output.contains("not a number: x")) << output.toStdString();
}

// Rings without an inside (on one line, two points, one point) give no
// triangles and no crash; a vertex count past the file's lines is refused
// with a message, without asking for room for it first.
TEST(Triangulator, RingsWithoutAnInsideAndCountsPastTheFile)
{
    QTemporaryDir dir;
    struct Case
    {
        const char *name;
        QByteArray text;
        int exitCode;
        const char *message;
    };
    // The huge count still fits a signed 64-bit integer, so it can be read as a number and the
    // refusal comes from the file running out of lines.
    const Case cases[] = {
        {"collinear", "3 2 0 0\n0 0 0\n1 5 5\n2 10 10\n3 0\n0 0 1\n1 1 2\n2 2 0\n0\n", 0, ""},
        {"two points", "2 2 0 0\n0 0 0\n1 5 5\n2 0\n0 0 1\n1 1 0\n0\n", 0, ""},
        {"one point", "1 2 0 0\n0 3 4\n0 0\n0\n", 0, ""},
        {"count past the file", "9000000000000000000 2 0 0\n0 0 0\n1 5 5\n", 1, "unexpected end of file"},
    };
    for (const Case &c : cases) {
        const QString input = dir.filePath(QStringLiteral("ring.poly"));
        WriteFile(input, c.text);
        // The cases share one input name, so the result of the case before is removed; a run that
        // wrote nothing could otherwise pass on old output.
        QFile::remove(dir.filePath(QStringLiteral("ring.1.ele")));
        QString output;
        TRunProcessOptions options;
        options.Output = &output;
        EXPECT_EQ(RunProcessAndWait(Triangulator(), {input}, dir.path(), options), c.exitCode)
            << c.name << ": " << output.toStdString();
        EXPECT_TRUE(output.contains(QLatin1String(c.message))) << c.name << ": " << output.toStdString();
        // A run that ends with 0 still has to leave an .ele file that loads, even though it holds
        // no elements.
        if (c.exitCode == 0) {
            TekTriFileEle ele;
            ele.Load(dir.filePath(QStringLiteral("ring.1.ele")));
            EXPECT_EQ(ele.Elements()->Count(), 0) << c.name;
        }
    }
}
