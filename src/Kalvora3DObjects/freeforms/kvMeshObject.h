#pragma once
// The scene's triangle mesh: three unshared single-precision vertices a
// triangle (in the frame of the freeform that owns it), optionally one RGBA
// colour a vertex from a grid colour factory, and vertex normals; a mesh that
// a fence cut into a solid layer records that fence. Heights are plain
// elevations: the owning freeform scales them by the project's vertical
// scale. Beside it, the routines the solid layers and vector themes share and
// the TIN text writer that the iso surfaces of 3D grids use as well.
#include "kvErrors.h"
#include "scene/kvGLFreeForm.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

class TekKvFence;
class TekKvSurface;
class TGrid;
class TqmCoord;
class TqmCoords;
class TqmGridColorFactory;
struct TCoordDblXY;
class QIODevice;

// A coloured adder without a colour factory, or a mesh file that cannot be
// written.
class EKvMeshError : public kv::EKvError
{
public:
    using kv::EKvError::EKvError;
};

class TekMeshObject : public TGLMeshObject
{
public:
    TekMeshObject() = default;

    // The fence that owns this mesh inside a solid layer; nil otherwise.
    TekKvFence *Fence = nullptr;

    int VertexCount() const { return int(Vertices.size()); }
    // Appends the three vertices unchanged, without colours.
    void AddTriangle(const osg::Vec3f &A, const osg::Vec3f &B, const osg::Vec3f &C);
    // Appends the three vertices and a colour for each from the factory at
    // the vertex's world position, alpha as given. Raises EKvMeshError
    // "Color factory unassigned" without a factory (nothing added).
    void AddColoredTriangle(const osg::Vec3f &A, const osg::Vec3f &B, const osg::Vec3f &C,
                            const TqmGridColorFactory *AFactory, double AAlpha);
    // World corners (easting, northing, elevation) to scene coordinates, in the
    // order C1, C2, C3 or, with AKeepOrder false, C3, C2, C1.
    void AddTriangleCoords(const TqmCoord &C1, const TqmCoord &C2, const TqmCoord &C3,
                           const TqmGridColorFactory *AFactory, double AAlpha, bool AKeepOrder);
    // Nine doubles a triangle: easting, northing, elevation of each corner.
    void AddTriangles(const double *ATriangles, std::size_t ACount, const TqmGridColorFactory *AFactory, double AAlpha,
                      bool AKeepOrder);
    // Two triangles of the vertical wall between plan points P1 and P2, from
    // the lower to the higher of the two heights at each end.
    void AddVerticalQuad(const TqmCoord &P1, const TqmCoord &P2, double AHeight1A, double AHeight1B, double AHeight2A,
                         double AHeight2B, bool AReversed, const TqmGridColorFactory *AFactory, double AAlpha);
    // Flat normals: each vertex the normal of its own triangle.
    void BuildTriangleNormals();
    // The triangles as TIN text (see KvWriteTIN).
    void SaveTIN(const QString &AFileName) const;

private:
    void AppendVertex(const osg::Vec3f &AVertex);
};

// TIN text: one line a triangle, "t " and the nine numbers x1,y1,z1,...,z3 of
// its corners in world coordinates (easting, northing, elevation: the scene
// vertices plus the false origin, the height unchanged), "," between them,
// CR LF after each; 15 significant digits, "." as separator, the exponent
// form ("1E-5", "1.5E15") below 0.0001 and from 1E15. Vertices past the last
// whole triangle are not written. Raises EKvMeshError when the file cannot be
// written (the file is replaced only on success).
void KvWriteTIN(const QString &AFileName, const std::vector<osg::Vec3f> &AVertices, double AFalseEasting,
                double AFalseNorthing);
// One number in the TIN form.
QByteArray KvTINNumber(double AValue);

// The mesh's normals with the status text "<name>: Calculating normals" and
// the main progress bar; a nil mesh only moves the bar to its end. The bar is
// reset at the end.
void BuildMeshNormals(TekMeshObject *AMesh, const QString &ADisplayName);
// Appends every crossing (tolerance 0.1) of the segment (X1, Y1)-(X2, Y2)
// with the node lines of the surface's grid, columns first, then rows, at
// elevation 0. Only the lines the segment's bounds can reach are tried.
void AddGridLineCrossings(const TekKvSurface *ASurface, TqmCoords &APoints, double X1, double Y1, double X2, double Y2);
void AddGridLineCrossings(const TGrid &AGrid, TqmCoords &APoints, double X1, double Y1, double X2, double Y2);
// The same crossings as plain plan points (no allocation per point).
void AddGridLineCrossings(const TGrid &AGrid, std::vector<TCoordDblXY> &APoints, double X1, double Y1, double X2,
                          double Y2);
// Sorts the points along the direction of the segment (unchanged for a
// segment of zero length).
void SortAlongSegment(TqmCoords &APoints, double X1, double Y1, double X2, double Y2);
// The next-to-blank mask of a grid: True for a node with a blank value among
// its eight neighbours inside the grid (its own value does not count).
struct TekNextToBlankMask
{
    std::int32_t Columns = 0;
    std::int32_t Rows = 0;
    std::vector<bool> Bits; // column * Rows + row
    bool At(std::int32_t AColumn, std::int32_t ARow) const
    {
        return Bits[std::size_t(AColumn) * std::size_t(Rows) + std::size_t(ARow)];
    }
};
TekNextToBlankMask GetNextToBlankMask(const TGrid &AGrid);
