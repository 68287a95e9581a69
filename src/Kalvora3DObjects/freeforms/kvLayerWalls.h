#pragma once
// The walls of a solid layer between a top surface and a bottom surface (or a
// flat bottom at a fixed elevation): the four sides, the walls around the
// nodata areas, and the walls that fences cut along a polyline or around its
// buffer, as coloured triangles of one mesh. On two grids of one geometry the
// walls follow the grid nodes; otherwise they are sampled at every crossing
// with either grid's node lines, with interpolated heights.
//
// Heights are kept exact (not cut to whole numbers), so the walls meet the
// surfaces they close. Without a bottom surface the nodata walls of the top
// run down to the flat bottom, and the bottom's nodata walls are left out.
#include "kvEnumSet.h"
#include "kvMeshObject.h"

#include <cstdint>

class TekKvSurface;
class TekMeshObject;
class TqmCoords;
class TqmGridColorFactory;

enum class TekLayerPart : std::uint8_t { lpEast, lpWest, lpNorth, lpSouth, lpBlankTop, lpBlankBottom };
using TekLayerParts = kv::EnumSet<TekLayerPart>;

struct TekLayerWallMasks
{
    TekNextToBlankMask Top;
    TekNextToBlankMask Bottom;
};

// What every wall routine takes: the mesh, the two surfaces (bottom nil for the
// flat bottom at InfiniteBottom) and what the coloured adders need.
struct TekLayerWallInput
{
    TekMeshObject *Mesh = nullptr;
    const TekKvSurface *Top = nullptr;
    const TekKvSurface *Bottom = nullptr;
    double InfiniteBottom = 0;
    const TqmGridColorFactory *Factory = nullptr;
    double Alpha = 1;
    // The surfaces' next-to-blank masks when the caller keeps them (a layer
    // that cuts many fences); made anew by each call otherwise.
    const TekLayerWallMasks *Masks = nullptr;
};

TekLayerWallMasks MakeLayerWallMasks(const TekLayerWallInput &AInput);

// The chosen walls on two grids of equal geometry (a bottom surface is needed).
void AddLayerPartsSameGeometry(const TekLayerWallInput &AInput, TekLayerParts AParts);
// The chosen walls on any grids: the sides 0.01 inside the overlap of the two
// grids' node extents (the top's alone without a bottom).
void AddLayerPartsGeneral(const TekLayerWallInput &AInput, TekLayerParts AParts);
// A wall along the polyline; closed back to the first point when asked and
// there are more than two points.
void AddPolylineWalls(const TekLayerWallInput &AInput, const TqmCoords &APoints, bool AClose);
// A wall around the buffer of the polyline (radius ARadius; rounded ends and
// outer corners in 15 degree steps when ARounded).
void AddBufferWalls(const TekLayerWallInput &AInput, const TqmCoords &APoints, double ARadius, bool ARounded);
// The outline AddBufferWalls walls in (it ends at its first point).
void GetBufferOutline(const TqmCoords &APoints, double ARadius, bool ARounded, TqmCoords &AOutline);
// The wall along one segment, between the points where it crosses the node
// lines of either grid.
void AddWallSegment(const TekLayerWallInput &AInput, double X1, double Y1, double X2, double Y2);
