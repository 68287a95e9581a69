// The mesh converter and the DXF import built on it, checked against DXF
// files written and read by ezdxf.
#include "kvObjectIO.h"

#include "TestUtils.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

QString MeshConv()
{
    return kvtest::binDir() + QStringLiteral("/meshconv");
}

QString Python(const QString &script, const QStringList &args)
{
    QString out;
    // The arguments follow the script text, so the script finds the first of them in sys.argv[1].
    const int rc =
        kvtest::runProgram(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + args, &out);
    // A failed script is recorded with its output but does not stop the caller, which goes on with
    // whatever text was returned.
    EXPECT_EQ(rc, 0) << out.toStdString();
    return out;
}

// Triangles as sorted text lines "x y z x y z x y z"; meshes hold single
// precision, so both sides round to float, then to 1e-6 (half to even, as
// Python rounds).
// Each triangle starts at its smallest vertex (the winding stays), as
// converters may start a face at another corner.
QStringList Canonical(const QStringList &lines)
{
    QStringList result;
    for (const QString &line : lines) {
        const QStringList w = line.split(QLatin1Char(' '));
        // A line that is not nine words, such as an error message, goes through as it is, so that
        // it shows up in the comparison instead of vanishing.
        if (w.size() != 9) {
            result << line;
            continue;
        }
        QStringList v;
        for (int k = 0; k < 3; ++k)
            v << w.mid(3 * k, 3).join(QLatin1Char(' '));
        // The vertices are compared as text, so "10 0 1" comes before "2 0 0"; that is enough,
        // since both sides go through the same rule. With the smallest vertex last, B C A has
        // first = 2 and becomes v[2] v[0] v[1] = A B C. This is a rotation, so a triangle with
        // reversed winding still differs.
        const int first = int(std::min_element(v.begin(), v.end()) - v.begin());
        result << QStringList{v[first], v[(first + 1) % 3], v[(first + 2) % 3]}.join(QLatin1Char(' '));
    }
    result.sort();
    return result;
}

QStringList TriangleLines(const TKvTriangleMesh &m)
{
    QStringList lines;
    for (std::size_t t = 0; t < m.TriangleCount(); ++t) {
        QStringList w;
        // Adding 0.0 turns a negative zero, which would print as "-0", into a plain one. The 12
        // digits match the '%.12g' of the Python script; the two formats must change together.
        for (int k = 0; k < 9; ++k)
            w << QString::number(std::nearbyint(double(m.Vertices[9 * t + k]) * 1e6) / 1e6 + 0.0, 'g', 12);
        lines << w.join(QLatin1Char(' '));
    }
    return Canonical(lines);
}

// ezdxf's own reading of the triangles of 3DFACE entities and polyface meshes.
const char *const EzdxfTriangles = R"(
import ezdxf, struct, sys
def f32(v):
    return struct.unpack('f', struct.pack('f', v))[0]
d = ezdxf.readfile(sys.argv[1])
out = []
def add(a, b, c):
    out.append(' '.join('%.12g' % (round(f32(v) * 1e6) / 1e6 + 0.0) for p in (a, b, c) for v in p))
for e in d.modelspace().query('3DFACE'):
    v = [tuple(e.dxf.get('vtx%d' % k)) for k in range(4)]
    add(v[0], v[1], v[2])
    if v[3] != v[2]:
        add(v[0], v[2], v[3])
for e in d.modelspace().query('POLYLINE'):
    if e.is_poly_face_mesh:
        for face in e.faces():
            pts = [tuple(p.dxf.location) for p in face[:-1]]
            for k in range(2, len(pts)):
                add(pts[0], pts[k - 1], pts[k])
print(len(out))
for line in sorted(out):
    print(line)
)";

QStringList EzdxfLines(const QString &dxf, int *count)
{
    // The script prints the number of triangles first and then one triangle a line. Text that is
    // no number gives a count of 0, which the callers' checks of the count turn into a failure.
    QStringList lines = Python(QString::fromLatin1(EzdxfTriangles), {dxf}).trimmed().split(QLatin1Char('\n'));
    *count = lines.takeFirst().toInt();
    // The script sorts its lines before the vertices are rotated, so they have to be sorted again
    // here.
    return Canonical(lines);
}

} // namespace

TEST(MeshConv, DxfMadeByEzdxfImportsToTheSameTriangles)
{
    QTemporaryDir dir;
    const QString dxf = dir.filePath(QStringLiteral("made.dxf"));
    // The second face has projected coordinates, where single precision shows: near 6641000
    // neighbouring floats are 0.5 apart, so 6641000.25 is held as 6641000. Without the same
    // rounding on both sides the texts would differ.
    Python(QStringLiteral(R"(
import ezdxf, sys
d = ezdxf.new('R2000')
m = d.modelspace()
m.add_3dface([(0, 0, 0), (10, 0, 1), (10, 10, 2)])
m.add_3dface([(588000.5, 6641000.25, -12.5), (588010, 6641000, -13), (588010, 6641010, -14), (588000, 6641010, -15)])
p = m.add_polyface()
p.append_faces([[(0, 0, 5), (1, 0, 5), (1, 1, 6)], [(1, 1, 6), (0, 1, 7), (0, 0, 5)]])
d.saveas(sys.argv[1])
)"),
           {dxf});
    int expectedCount = 0;
    const QStringList expected = EzdxfLines(dxf, &expectedCount);
    // One triangle comes from the three-point face, two from the quad and two from the polyface: 1
    // + 2 + 2 = 5.
    ASSERT_EQ(expectedCount, 5);
    const TKvTriangleMesh m = KvObjectIO::ImportDXF(dxf, MeshConv(), dir.path());
    EXPECT_EQ(TriangleLines(m), expected);
}

TEST(MeshConv, RealDxfFilesMatchEzdxf)
{
    // 3DFACE triangles and quads; projected coordinates; polyface meshes.
    for (const char *file : {"dxf/3dface.dxf", "dxf/shafts_small.dxf", "dxf/uncommon.dxf"}) {
        const QString path = kvtest::sharedTestDataDir() + QStringLiteral("/real/") + QLatin1String(file);
        int count = 0;
        const QStringList expected = EzdxfLines(path, &count);
        // Two empty readings would agree with each other, so a file in which ezdxf finds no
        // triangles stops the test.
        ASSERT_GT(count, 0) << file;
        QTemporaryDir dir;
        const TKvTriangleMesh m = KvObjectIO::ImportDXF(path, MeshConv(), dir.path());
        EXPECT_EQ(m.TriangleCount(), std::size_t(count)) << file;
        const QStringList got = TriangleLines(m);
        // Both lists are sorted, so one lost triangle can shift the lines after it; at most three
        // differences are reported for a file. The count check above does not stop the test, hence
        // the loop to the shorter length.
        int differing = 0;
        for (qsizetype k = 0; k < std::min(got.size(), expected.size()); ++k)
            if (got[k] != expected[k] && differing++ < 3)
                ADD_FAILURE() << file << ": " << got[k].toStdString() << " vs " << expected[k].toStdString();
    }
}

// Polyface faces with invisible edges (negative vertex numbers) are faces
// all the same: a box of six quads whose every face hides edges gives its
// twelve triangles, as ezdxf reads them (the converter's library once made
// such faces lines and lost them).
TEST(MeshConv, PolyfaceFacesWithInvisibleEdgesAreKept)
{
    QTemporaryDir dir;
    const QString dxf = dir.filePath(QStringLiteral("box.dxf"));
    // Group codes and values alternate and end up one to a line. The values after 71 and 72, 8 and
    // 6, must match the sizes of the two tables below.
    QStringList l = {"0", "SECTION", "2", "ENTITIES", "0", "POLYLINE", "8",  "0",  "66", "1",  "10",
                     "0", "20",      "0", "30",       "0", "70",       "64", "71", "8",  "72", "6"};
    const int corners[8][3] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0},
                               {0, 0, 5}, {10, 0, 5}, {10, 10, 5}, {0, 10, 5}};
    for (const auto &c : corners)
        l << QStringList{"0",  "VERTEX",
                         "8",  "0",
                         "10", QString::number(c[0]),
                         "20", QString::number(c[1]),
                         "30", QString::number(c[2]),
                         "70", "192"};
    // Vertex numbers count from 1 and the sign marks the edge as hidden, so -7 still means the
    // seventh corner, (10, 10, 5).
    const int faces[6][4] = {{1, -2, 3, -4}, {5, 6, -7, 8}, {-1, 2, 6, -5},
                             {2, 3, -7, 6},  {3, -4, 8, 7}, {-4, 1, 5, 8}};
    for (const auto &f : faces) {
        l << QStringList{"0", "VERTEX", "8", "0", "10", "0", "20", "0", "30", "0", "70", "128"};
        // The four vertex numbers go under the group codes 71 to 74; the first face gives 71 1, 72
        // -2, 73 3 and 74 -4.
        for (int k = 0; k < 4; ++k)
            l << QString::number(71 + k) << QString::number(f[k]);
    }
    l << QStringList{"0", "SEQEND", "8", "0", "0", "ENDSEC", "0", "EOF"};
    ASSERT_TRUE(kvtest::writeFile(dxf, (l.join(QLatin1Char('\n')) + QLatin1Char('\n')).toLatin1()));
    int count = 0;
    const QStringList expected = EzdxfLines(dxf, &count);
    ASSERT_EQ(count, 12);
    const TKvTriangleMesh m = KvObjectIO::ImportDXF(dxf, MeshConv(), dir.path());
    EXPECT_EQ(TriangleLines(m), expected);
}

TEST(MeshConv, ObjBecomesDxfFacesAndBack)
{
    QTemporaryDir dir;
    const QString obj = dir.filePath(QStringLiteral("quad.obj"));
    ASSERT_TRUE(kvtest::writeFile(obj, "v 0 0 0\nv 2 0 0.5\nv 2 3 1\nv 0 3 1.5\nf 1 2 3 4\n"));
    // No output name is given, so the result is looked for beside the input, with the extension
    // changed to dxf.
    ASSERT_EQ(
        kvtest::runProgram(MeshConv(), {obj, QStringLiteral("-tri"), QStringLiteral("-c"), QStringLiteral("dxf")}), 0);
    const QString dxf = dir.filePath(QStringLiteral("quad.dxf"));
    int count = 0;
    // The expected triangles are read from the written DXF and not worked out from the OBJ, so the
    // test holds whichever diagonal the quad was cut along.
    const QStringList faces = EzdxfLines(dxf, &count);
    EXPECT_EQ(count, 2);
    // Back to OBJ under another name: the same two triangles.
    const TKvTriangleMesh m = KvObjectIO::ImportDXF(dxf, MeshConv(), dir.path());
    EXPECT_EQ(TriangleLines(m), faces);
}

TEST(MeshConv, BadInputFailsWithAnError)
{
    QTemporaryDir dir;
    const QString bad = dir.filePath(QStringLiteral("bad.dxf"));
    ASSERT_TRUE(kvtest::writeFile(bad, "this is not a drawing\n"));
    QString out;
    EXPECT_NE(kvtest::runProgram(MeshConv(),
                                 {bad, QStringLiteral("-c"), QStringLiteral("obj"), QStringLiteral("-o"),
                                  dir.filePath(QStringLiteral("x"))},
                                 &out),
              0);
    // The name after -o has no extension, so a result would be x.obj; a failed conversion must not
    // leave one behind.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("x.obj"))));
    // Here -c lacks its value, which must also end in a nonzero exit code.
    EXPECT_NE(kvtest::runProgram(MeshConv(), {QStringLiteral("-c")}, &out), 0);
    // The import reports an unreadable drawing and a missing file alike, by throwing the library's
    // own error type.
    EXPECT_THROW(KvObjectIO::ImportDXF(bad, MeshConv(), dir.path()), EKvObjectIOError);
    EXPECT_THROW(KvObjectIO::ImportDXF(dir.filePath(QStringLiteral("missing.dxf")), MeshConv(), dir.path()),
                 EKvObjectIOError);
}
