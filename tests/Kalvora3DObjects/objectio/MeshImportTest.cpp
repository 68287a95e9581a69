// STL, OBJ and DXF files read as triangle meshes: forms, errors, and the real
// files of the shared test data.
#include "kvObjectIO.h"

#include "TestUtils.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>

namespace {

TKvTriangleMesh ReadStl(const QByteArray &bytes)
{
    // QBuffer needs a pointer to an array it may change, so the constant argument is copied first.
    QByteArray copy = bytes;
    QBuffer buf(&copy);
    buf.open(QIODevice::ReadOnly);
    return KvObjectIO::ImportSTL(buf);
}

TKvTriangleMesh ReadFile(const QString &path, bool obj)
{
    // The flag picks the reader, not the file's extension. A file that cannot be opened throws the
    // readers' own error type with the path in the message.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw EKvObjectIOError(QStringLiteral("cannot open ") + path);
    return obj ? KvObjectIO::ImportOBJ(f) : KvObjectIO::ImportSTL(f);
}

const char *const Facet = "facet normal 0 0 1\n outer loop\n  vertex 0 0 0\n  vertex 1 0 0\n"
                          "  vertex 0 1 0\n endloop\nendfacet\n";

// The count in the header and the number of records written are separate, so that a test can make
// them disagree. A file takes 80 + 4 + 50 * stored bytes, 184 for two triangles. The numbers are
// appended in the machine's byte order, which suits the format on little-endian machines.
QByteArray BinaryStl(std::uint32_t declared, int stored, char headerFill = 0)
{
    QByteArray b(80, headerFill);
    b.append(reinterpret_cast<const char *>(&declared), 4);
    for (int t = 0; t < stored; ++t) {
        // Three zeros for the normal, then the vertices (0, 0, 0), (2, 0, 0) and (0, 3, t); the
        // last Z tells the triangles apart.
        const float v[12] = {0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 3, float(t)};
        b.append(reinterpret_cast<const char *>(v), 48);
        b.append(2, '\0');
    }
    return b;
}

} // namespace

TEST(MeshImport, StlFormsAndFaults)
{
    struct TCase
    {
        const char *Name;
        QByteArray Bytes;
        int Triangles;     // -1: an error
        const char *Error; // part of the message
    };
    // Text that starts with a facet and no solid line is no error but gives an empty mesh. For a
    // count beyond the file, the message has to name the count that was declared.
    const TCase cases[] = {
        {"text, lower case", QByteArray("solid part\n") + Facet + "endsolid part\n", 1, ""},
        {"text, upper case, commas",
         "SOLID X\nFACET NORMAL 0,0,1\nOUTER LOOP\nVERTEX 0 0 0\nVERTEX 1 0 0\nVERTEX 0 1 0\n"
         "ENDLOOP\nENDFACET\nENDSOLID\n",
         1, ""},
        {"text without solid line", QByteArray(Facet) + "endsolid\n", 0, ""},
        {"binary, zero header", BinaryStl(2, 2), 2, ""},
        {"binary, header of blanks", BinaryStl(1, 1, ' '), 1, ""},
        {"binary, count beyond the file", BinaryStl(1000000, 2), -1, "1000000"},
        {"binary, shorter than its header", QByteArray(40, 'a'), -1, "header"},
        {"text, bad vertex",
         "solid\nfacet normal 0 0 1\nouter loop\nvertex 0 0\nvertex 1 0 0\nvertex 0 1 0\nendloop\n"
         "endfacet\nendsolid\n",
         -1, "Invalid Vertex"},
        {"text, bad normal", "solid\nfacet normal 0 1\nendfacet\nendsolid\n", -1, "Invalid Normal"},
        {"text, no endloop",
         "solid\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\n"
         "endfacet\nendsolid\n",
         -1, "End of Loop Not Found"},
        {"text, no endfacet",
         "solid\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\n"
         "endloop\nendsolid\n",
         -1, "End of Facet Not found"},
        {"text, no endsolid", QByteArray("solid\n") + Facet, -1, "end"},
    };
    for (const TCase &c : cases) {
        if (c.Triangles < 0) {
            try {
                // Another type of exception is not caught below and fails the test, so the readers
                // must keep to EKvObjectIOError for bad input.
                ReadStl(c.Bytes);
                ADD_FAILURE() << c.Name << ": no error";
            } catch (const EKvObjectIOError &e) {
                EXPECT_TRUE(e.Message().contains(QLatin1String(c.Error))) << c.Name << ": " << e.what();
            }
            continue;
        }
        const TKvTriangleMesh m = ReadStl(c.Bytes);
        EXPECT_EQ(m.TriangleCount(), std::size_t(c.Triangles)) << c.Name;
        // There is one normal for each vertex, three floats each, so both arrays have the same
        // length; with no triangles both are empty.
        EXPECT_EQ(m.Normals.size(), m.Vertices.size()) << c.Name;
    }
    // Binary normals are recomputed from the vertices; the stored ones are zero.
    const TKvTriangleMesh b = ReadStl(BinaryStl(1, 1));
    // The edges (2, 0, 0) and (0, 3, 0) have the cross product (0, 0, 6), which has the length 1
    // after scaling. Index 2 is the Z of the first normal, and Vertices[3] below is the X of the
    // second vertex.
    EXPECT_FLOAT_EQ(b.Normals[2], 1.0f);
    EXPECT_FLOAT_EQ(b.Vertices[3], 2.0f);
}

TEST(MeshImport, RealStlAndObjFiles)
{
    struct TCase
    {
        const char *File;
        bool Obj;
        std::size_t Triangles;
    };
    const TCase cases[] = {
        {"stl/HalfDonut_ascii.stl", false, 288},
        {"stl/HalfDonut_binary.stl", false, 288},
        {"stl/Star_ascii.stl", false, 68},
        {"stl/Cube_binary.stl", false, 12},
        {"obj/cube.obj", true, 12},
        {"obj/cube-vertexcol.obj", true, 12},
        {"obj/cornell_box.obj", true, 36},
    };
    const QString root = kvtest::sharedTestDataDir() + QStringLiteral("/real/");
    for (const TCase &c : cases) {
        const TKvTriangleMesh m = ReadFile(root + QLatin1String(c.File), c.Obj);
        EXPECT_EQ(m.TriangleCount(), c.Triangles) << c.File;
    }
    // The text and binary forms of the same part hold the same triangles.
    const TKvTriangleMesh a = ReadFile(root + QStringLiteral("stl/HalfDonut_ascii.stl"), false);
    const TKvTriangleMesh b = ReadFile(root + QStringLiteral("stl/HalfDonut_binary.stl"), false);
    // The sizes must agree before the loop indexes both arrays with one counter.
    ASSERT_EQ(a.Vertices.size(), b.Vertices.size());
    // Values are compared by position, so both files must list their triangles in the same order.
    // The tolerance allows for the digits lost in the text form.
    for (std::size_t k = 0; k < a.Vertices.size(); ++k)
        ASSERT_NEAR(a.Vertices[k], b.Vertices[k], 1e-4) << k;
}
