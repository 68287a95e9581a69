#pragma once
// Surfaces written as triangle meshes (binary STL, OBJ text, DXF through the
// mesh converter) and triangle meshes read from STL, OBJ and DXF files.
//
// A grid of NX x NY nodes gives (NX - 1) x (NY - 1) cells, row by row, each
// cell two triangles: (j, i), (j, i + 1), (j + 1, i) and (j + 1, i),
// (j, i + 1), (j + 1, i + 1). Coordinates are world coordinates (easting,
// northing, node value). A triangle with a blank node is left out; values are
// never clipped. Exports stream through a fixed buffer, so grids of many
// millions of nodes need no mesh in memory.
#include "kvErrors.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

class QIODevice;
class TGrid;

// A file that cannot be read or written as a mesh.
class EKvObjectIOError : public kv::EKvError
{
public:
    using kv::EKvError::EKvError;
};

// Triangles as flat arrays: nine floats per triangle (three vertices), and the
// unit normal of each triangle once per vertex.
struct TKvTriangleMesh
{
    std::vector<float> Vertices;
    std::vector<float> Normals;
    std::size_t TriangleCount() const { return Vertices.size() / 9; }
    void AddTriangle(const float *A, const float *B, const float *C);
};

namespace KvObjectIO {

inline constexpr char StlHeaderText[] = "GLScene STL export";

// Unit vector of (B - A) x (C - A); zero for a degenerate triangle.
void UnitNormal(const double *A, const double *B, const double *C, double *N);

// Triangles the grid gives once triangles with a blank node are left out.
std::uint64_t CountGridTriangles(const TGrid &AGrid);

// Binary STL (little-endian); returns the number of triangles written.
std::uint64_t ExportGridToSTL(const TGrid &AGrid, QIODevice &ADevice);
// Binary STL of triangles given as nine floats each (three corners); the
// normals are computed from the corners. Returns the triangles written.
std::uint64_t ExportTrianglesToSTL(const std::vector<float> &AVertices, QIODevice &ADevice);
// OBJ text: "#Kalvora3D Obj Export", the vertex lines, then the face lines;
// lines end with CR LF, numbers with "." whatever the program's number format.
std::uint64_t ExportGridToOBJ(const TGrid &AGrid, QIODevice &ADevice);
// Writes <AFileName without extension>.obj, then runs the mesh converter on it,
// which writes AFileName as DXF 3DFACE entities; the OBJ file stays. Returns
// false when the converter is missing or fails.
bool ExportGridToDXF(const TGrid &AGrid, const QString &AFileName, const QString &AMeshConv);
// Writes a file through a temporary name that replaces AFileName on success.
void WriteFileSafely(const QString &AFileName, const std::function<void(QIODevice &)> &AWriter);

// STL: text when one of the first 80 bytes is a control character (1 to 31),
// binary otherwise. A binary triangle count that does not fit the file size
// is an error; the normals stored in the file are recomputed from the vertices
// for binary files and kept for text files.
TKvTriangleMesh ImportSTL(QIODevice &ADevice);
// OBJ vertices and faces (polygons as fans, negative indices relative).
TKvTriangleMesh ImportOBJ(QIODevice &ADevice);
// DXF 3DFACE and POLYFACE entities through the mesh converter (into an OBJ in
// AWorkDir, removed afterwards).
TKvTriangleMesh ImportDXF(const QString &AFileName, const QString &AMeshConv, const QString &AWorkDir);

// The mesh converter in the program folder.
QString MeshConvProgram();
// Runs the converter with an argument list; true for exit code 0.
bool RunMeshConv(const QString &AMeshConv, const QStringList &AArguments);

} // namespace KvObjectIO
