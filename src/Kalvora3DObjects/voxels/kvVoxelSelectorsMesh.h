#pragma once
// Voxel selectors by a closed triangle mesh: the inside (or the outside) of
// a mesh loaded from a file and placed, sized and turned by its record; of a
// vertical prism over a polygon digitised in the map; or of a slab around a
// polygon digitised on a profile.
//
// The mesh is kept in world units (easting, northing, elevation) as offsets
// from the selector's position, with a coarse spatial index (an 8 x 8 x 8
// subdivision of its box, the depth-3 octree of the scene meshes) for ray and
// box queries. A point is inside when at least two of three rays cast along
// the axes cross the mesh more often inwards than outwards before reaching
// it; the crossings are told apart by the sign of the triangle normal against
// the ray, so the builders below turn every triangle outwards.
#include "kvVoxelSelectors.h"
#include "qmMath.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class TqmCoords;

struct TekMeshVec
{
    double X = 0, Y = 0, Z = 0; // easting, northing, elevation
};

// Triangles with a spatial index.
class TekSelectorMesh
{
public:
    void Clear();
    void AddTriangle(const TekMeshVec &A, const TekMeshVec &B, const TekMeshVec &C);
    // Adds the triangle turned so that its normal points along ADirection.
    void AddTriangleFacing(const TekMeshVec &A, const TekMeshVec &B, const TekMeshVec &C, const TekMeshVec &ADirection);
    int TriangleCount() const { return int(FTris.size()); }
    const std::array<TekMeshVec, 3> &Triangle(int AIndex) const { return FTris.at(std::size_t(AIndex)); }
    // Rebuilds the index; call after adding triangles.
    void BuildIndex();
    // The box of the vertices; false without triangles.
    bool Bounds(TekMeshVec &AMin, TekMeshVec &AMax) const;
    // The three-ray inside test (the point in the mesh's own frame).
    bool PointInside(const TekMeshVec &P) const;
    // Whether any triangle meets the box (bounds included).
    bool BoxIntersects(const TekMeshVec &AMin, const TekMeshVec &AMax) const;

private:
    // Crossing walk along axis AAxis (0 X, 1 Y, 2 Z) from below the box to P.
    bool RayAnswer(const TekMeshVec &P, int AAxis, double ALength) const;
    void CellRange(const TekMeshVec &AMin, const TekMeshVec &AMax, int ALo[3], int AHi[3]) const;
    std::vector<std::array<TekMeshVec, 3>> FTris;
    TekMeshVec FMin, FMax;
    static constexpr int kCells = 8;
    std::vector<std::vector<std::uint32_t>> FCells; // kCells^3, X fastest
};

class TekVoxelSelectorFreeform : public TekVoxelSelector
{
public:
    using TekVoxelSelector::TekVoxelSelector;

    // The selector's position; the mesh is held relative to it.
    double Easting = 0, Northing = 0, Elevation = 0;
    TekSelectorMesh &Mesh() { return FMesh; }
    const TekSelectorMesh &Mesh() const { return FMesh; }

    void LimitExtent(TqmExtent &AExtent) override;
    void PointInside(double AEasting, double ANorthing, double AElevation, bool &AInside) override;
    void ExtentIntersects(const TqmExtent &AExtent, bool &AIntersects) override;
    void ExtentOverlapAll(const TqmExtent &AExtent, bool &AOverlapAll, bool &AIntersects) override;
    void UpdateVerticalScale() override;

    // The point-in-mesh test in world coordinates; also the result.
    virtual bool PointInsideMesh(double AEasting, double ANorthing, double AElevation, bool &AInside) const;
    // The world box of the mesh; false for an empty mesh.
    virtual bool GetExtent(TqmExtent &AExtent) const;
    virtual void UpdatePosition() {}
    virtual void UpdateFreeform() {}

protected:
    // The first record when there is one.
    TekVoxelSelectorParamFreeform *Param() const;

private:
    TekSelectorMesh FMesh;
};

// A mesh file, centred on its record's centre, sized to its record's sizes
// and turned by its angles (degrees: about the easting axis, the northing
// axis, then the vertical).
class TekVoxelSelectorFreeformFile : public TekVoxelSelectorFreeform
{
public:
    explicit TekVoxelSelectorFreeformFile(TekKvVoxelEditParams &AEditParams);
    // The file last loaded (empty when none).
    const QString &FileName() const { return FFileName; }
    void UpdatePosition() override;
    // Loads the record's file when its name changed (a missing file leaves
    // the mesh empty; an unreadable one raises the loader's error), then
    // sizes and turns the mesh. An inactive record empties the mesh and
    // forgets the file.
    void UpdateFreeform() override;

private:
    QString FFileName;
    // The file's triangles in its own axes (x east, y up, z south).
    std::vector<std::array<TekMeshVec, 3>> FSource;
};

class TekVoxelSelectorFreeformDigi : public TekVoxelSelectorFreeform
{
public:
    using TekVoxelSelectorFreeform::TekVoxelSelectorFreeform;
};

// A vertical prism from MinZ to MaxZ over a polygon in the map.
class TekVoxelSelectorFreeformHori : public TekVoxelSelectorFreeformDigi
{
public:
    explicit TekVoxelSelectorFreeformHori(TekKvVoxelEditParams &AEditParams);
    // Rebuilds the prism over the outline (easting, northing). Two points give
    // a double wall without caps; caps need the triangulator and are left off
    // when it fails.
    void UpdateFreeform(const TqmCoords *AOutline);
};

// The segment of the edited profile within AMaxDist of a point (the first
// in node order): its start and end in the map; false when there is none.
using TekProfileSegmentLookup =
    std::function<bool(double AEasting, double ANorthing, double AMaxDist, TCoordDblXY &ABegin, TCoordDblXY &AEnd)>;

// The polygon digitised on a profile (distance along the profile's segment
// at the first point, elevation) thickened to 2 x Buffer across the segment.
class TekVoxelSelectorFreeformVert : public TekVoxelSelectorFreeformDigi
{
public:
    explicit TekVoxelSelectorFreeformVert(TekKvVoxelEditParams &AEditParams);
    // Rebuilds the slab from the digitised points (easting, northing,
    // elevation) on the profile; empty without a profile, with fewer than
    // two points or when no segment lies within Buffer of the first point.
    void UpdateFreeform(const TekProfileSegmentLookup &AFindSegment, const TqmCoords *APoints);
};

// Triangulates a planar ring (X, Y of each point) for the caps; true on
// success. The outside triangulator by default; tests may install another.
using TekCapTriangulator = std::function<bool(const TqmCoords &ARing, TTriangles &ATriangles)>;
void SetCapTriangulator(TekCapTriangulator ATriangulator);
