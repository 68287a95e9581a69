// Surfaces written as binary STL and OBJ, checked byte by byte, through our
// reader, and through admesh and assimp.
#include "kvObjectIO.h"

#include "MeshTestHelpers.h"
#include "TestUtils.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>

#include <cstring>

using namespace objectio_test;

namespace {

// A binary STL has an 80-byte header, then a 32-bit little-endian triangle count. The copy takes
// the bytes as they are, so it relies on a little-endian host and on at least 84 bytes of data.
std::uint32_t CountOf(const QByteArray &stl)
{
    std::uint32_t n = 0;
    std::memcpy(&n, stl.constData() + 80, 4);
    return n;
}

// Triangle t of a binary STL: normal and nine vertex coordinates.
void TriangleOf(const QByteArray &stl, int t, float out[12])
{
    // Each record takes 50 bytes: twelve floats (48 bytes) and a two-byte attribute. Triangle 2
    // therefore starts at 84 + 100 = 184. Nothing checks t against the size, so callers check the
    // size first.
    std::memcpy(out, stl.constData() + 84 + 50 * t, 48);
}

} // namespace

TEST(GridMeshExport, ThreeByTwoGridGivesFourTrianglesInStl)
{
    // The expected values show the helper's grid: node (i, j) lies at x = 1000 + 10i, y = 2000 +
    // 20j and has the value i + 100j, so node (2, 1) is 1020, 2020, 102.
    auto g = MakeGrid(3, 2);
    const QByteArray stl = WriteToBytes([&](QIODevice &d) { KvObjectIO::ExportGridToSTL(*g, d); });
    // 84 bytes of header and count plus 4 x 50 for the triangles.
    ASSERT_EQ(stl.size(), 284);
    EXPECT_EQ(CountOf(stl), 4u);
    EXPECT_EQ(stl.left(18), QByteArray("GLScene STL export"));
    // The 18 characters of the title and these 62 zeros fill the 80-byte header.
    EXPECT_EQ(stl.mid(18, 62), QByteArray(62, '\0'));
    // Cell (0, 0): (j,i), (j,i+1), (j+1,i), then (j+1,i), (j,i+1), (j+1,i+1).
    const float expected[4][9] = {
        {1000, 2000, 0, 1000, 2020, 100, 1010, 2000, 1},
        {1010, 2000, 1, 1000, 2020, 100, 1010, 2020, 101},
        {1010, 2000, 1, 1010, 2020, 101, 1020, 2000, 2},
        {1020, 2000, 2, 1010, 2020, 101, 1020, 2020, 102},
    };
    for (int t = 0; t < 4; ++t) {
        float tri[12];
        TriangleOf(stl, t, tri);
        for (int k = 0; k < 9; ++k)
            EXPECT_FLOAT_EQ(tri[3 + k], expected[t][k]) << "triangle " << t << " value " << k;
        // Unit normal of (B - A) x (C - A); these triangles face downwards.
        const double len = std::sqrt(tri[0] * tri[0] + tri[1] * tri[1] + tri[2] * tri[2]);
        EXPECT_NEAR(len, 1.0, 1e-6);
        // For the first triangle B - A = (0, 20, 100) and C - A = (10, 0, 1), which gives (20,
        // 1000, -200): z is negative.
        EXPECT_LT(tri[2], 0);
        EXPECT_EQ(stl[84 + 50 * t + 48], 0);
        EXPECT_EQ(stl[84 + 50 * t + 49], 0);
    }
}

TEST(GridMeshExport, ThreeByTwoGridGivesThePlannedObj)
{
    auto g = MakeGrid(3, 2);
    const QByteArray obj = WriteToBytes([&](QIODevice &d) { KvObjectIO::ExportGridToOBJ(*g, d); });
    ASSERT_TRUE(obj.endsWith("\r\n"));
    // Dropping the last line feed keeps split from adding an empty entry at the end; each line
    // keeps its carriage return.
    const QList<QByteArray> lines = obj.chopped(1).split('\n');
    ASSERT_EQ(lines.size(), 1 + 12 + 4);
    for (const QByteArray &l : lines)
        EXPECT_TRUE(l.endsWith('\r')) << l.constData();
    EXPECT_EQ(lines[0], QByteArray("#Kalvora3D Obj Export\r"));
    EXPECT_EQ(lines[1], QByteArray("v  1000 2000 0\r"));
    EXPECT_EQ(lines[2], QByteArray("v  1000 2020 100\r"));
    EXPECT_EQ(lines[13], QByteArray("f 1 2 3\r"));
    EXPECT_EQ(lines[16], QByteArray("f 10 11 12\r"));
}

// Values are never clipped; a triangle with a blank node is left out.
TEST(GridMeshExport, ValuesKeptAndBlankTrianglesLeftOut)
{
    struct TCase
    {
        const char *Name;
        double Value; // at node (1, 0) of a 3 x 2 grid
        // When set, Value is ignored and the node is blanked instead.
        bool Blank;
        std::uint32_t Triangles;
        const char *Text; // how the value appears in the OBJ
    };
    const TCase cases[] = {
        {"above 999", 1200.0, false, 4, "v  1010 2000 1200\r\n"},
        {"-999", -999.0, false, 4, "v  1010 2000 -999\r\n"},
        {"below -999", -4321.5, false, 4, "v  1010 2000 -4321.5\r\n"},
        {"small fraction", 0.000125, false, 4, "v  1010 2000 0.000125\r\n"},
        // Node (1, 0) is in triangles 1, 2 and 3 (see above); only 4 stays.
        {"blank", 0, true, 1, "v  1020 2000 2\r\n"},
    };
    for (const TCase &c : cases) {
        auto g = MakeGrid(3, 2);
        if (c.Blank)
            g->SetValueBlank(1, 0, 0);
        else
            g->SetValue(1, 0, c.Value);
        const QByteArray stl = WriteToBytes([&](QIODevice &d) { KvObjectIO::ExportGridToSTL(*g, d); });
        EXPECT_EQ(CountOf(stl), c.Triangles) << c.Name;
        EXPECT_EQ(stl.size(), 84 + 50 * int(c.Triangles)) << c.Name;
        const QByteArray obj = WriteToBytes([&](QIODevice &d) { KvObjectIO::ExportGridToOBJ(*g, d); });
        EXPECT_TRUE(obj.contains(c.Text)) << c.Name << "\n" << obj.constData();
        // The node's value before the change was 1, so this line must be gone, whether replaced or
        // left out.
        EXPECT_FALSE(obj.contains("v  1010 2000 1\r\n")) << c.Name;
        // Vertices are numbered without gaps over the triangles written: four end with "f 10 11
        // 12", and the single one of the blank case with "f 1 2 3".
        EXPECT_TRUE(obj.endsWith(QStringLiteral("f %1 %2 %3\r\n")
                                     .arg(3 * c.Triangles - 2)
                                     .arg(3 * c.Triangles - 1)
                                     .arg(3 * c.Triangles)
                                     .toLatin1()))
            << c.Name;
    }
}

TEST(GridMeshExport, StlReadsBackInOurReaderAdmeshAndAssimp)
{
    // Without the two programs the test fails; it is not skipped.
    ASSERT_TRUE(kvtest::haveProgram(QStringLiteral("admesh")));
    ASSERT_TRUE(kvtest::haveProgram(QStringLiteral("assimp")));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("surface.stl"));
    auto g = MakeGrid(7, 5);
    KvObjectIO::WriteFileSafely(path, [&](QIODevice &d) { KvObjectIO::ExportGridToSTL(*g, d); });
    // 7 x 5 nodes enclose 6 x 4 cells of two triangles each, 48 in all.
    const int triangles = 2 * 6 * 4;

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const TKvTriangleMesh mesh = KvObjectIO::ImportSTL(f);
    ASSERT_EQ(mesh.TriangleCount(), std::size_t(triangles));
    // Vertices is a flat list of coordinates: the first is the x of node (0, 0), the last the z of
    // the final triangle's third corner, 6 + 4 x 100.
    EXPECT_FLOAT_EQ(mesh.Vertices[0], 1000);
    EXPECT_FLOAT_EQ(mesh.Vertices.back(), 406); // node (6, 4)

    QString out;
    ASSERT_EQ(kvtest::runProgram(QStringLiteral("admesh"), {path}, &out), 0) << out.toStdString();
    const auto facets = QRegularExpression(QStringLiteral("Number of facets\\s*:\\s*(\\d+)")).match(out);
    // Stops here if the tool's wording differs; a missing match would otherwise read as 0 facets.
    ASSERT_TRUE(facets.hasMatch()) << out.toStdString();
    EXPECT_EQ(facets.captured(1).toInt(), triangles);
    const auto minZ =
        QRegularExpression(QStringLiteral("Min Z\\s*=\\s*([-0-9.]+),\\s*Max Z\\s*=\\s*([-0-9.]+)")).match(out);
    ASSERT_TRUE(minZ.hasMatch()) << out.toStdString();
    EXPECT_DOUBLE_EQ(minZ.captured(1).toDouble(), 0);
    EXPECT_DOUBLE_EQ(minZ.captured(2).toDouble(), 406);

    ASSERT_EQ(kvtest::runProgram(QStringLiteral("assimp"), {QStringLiteral("info"), path}, &out), 0)
        << out.toStdString();
    const auto faces = QRegularExpression(QStringLiteral("Faces:\\s*(\\d+)")).match(out);
    ASSERT_TRUE(faces.hasMatch()) << out.toStdString();
    EXPECT_EQ(faces.captured(1).toInt(), triangles);
}

TEST(GridMeshExport, DxfThroughConverterHoldsTheTriangles)
{
    QTemporaryDir dir;
    const QString dxf = dir.filePath(QStringLiteral("surface.dxf"));
    auto g = MakeGrid(3, 2);
    ASSERT_TRUE(KvObjectIO::ExportGridToDXF(*g, dxf, kvtest::binDir() + QStringLiteral("/meshconv")));
    // The drawing is converted from an OBJ of the same base name, which stays beside it.
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("surface.obj"))));
    QString out;
    // A 3DFACE has four corners; the first three are enough for a triangle. With -c, argv[1] is
    // the DXF path. %g keeps six significant digits, enough for these coordinates.
    const QString script =
        QStringLiteral("import ezdxf,sys\n"
                       "d=ezdxf.readfile(sys.argv[1])\n"
                       "for e in d.modelspace().query('3DFACE'):\n"
                       "  print(' '.join('%g %g %g' % tuple(v) for v in (e.dxf.vtx0,e.dxf.vtx1,e.dxf.vtx2)))\n");
    ASSERT_EQ(kvtest::runProgram(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, dxf}, &out), 0)
        << out.toStdString();
    // Trimmed first, as the last line break would count as a fifth, empty face.
    const QStringList faces = out.trimmed().split(QLatin1Char('\n'));
    ASSERT_EQ(faces.size(), 4) << out.toStdString();
    EXPECT_EQ(faces[0], QStringLiteral("1000 2000 0 1000 2020 100 1010 2000 1"));
    EXPECT_EQ(faces[3], QStringLiteral("1020 2000 2 1010 2020 101 1020 2020 102"));
}

TEST(GridMeshExport, DxfWithoutConverterKeepsTheObj)
{
    QTemporaryDir dir;
    auto g = MakeGrid(3, 2);
    // The converter path names a file that isn't in the new folder, so the conversion fails and
    // the result is false, yet the OBJ must remain.
    EXPECT_FALSE(KvObjectIO::ExportGridToDXF(*g, dir.filePath(QStringLiteral("s.dxf")),
                                             dir.filePath(QStringLiteral("no-such-program"))));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("s.obj"))));
}
