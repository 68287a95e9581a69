#pragma once
// The shapes of the features of a vector theme. A feature is one point of the
// theme's point set; beside the point the theme keeps its geometry: the plan
// coordinates of all its accepted parts, one fitted elevation per coordinate
// and the per-feature size factors. The routines here turn that geometry into
//
//   - extrusion contours (polygons shown as solids): one contour per ring,
//   - fence walls (lines, or polygons shown as lines), optionally fitted to a
//     surface,
//   - pipe nodes (the first part of a line),
//   - box beams (a rectangular beam along every segment, with face normals).
//
// Local coordinates are relative to the feature's point (its easting and
// northing); each routine states its frame.
#include "kvGridEditorFills.h"
#include "kvXYZPoints.h"

#include <osg/Vec3d>
#include <osg/Vec3f>

#include <cstdint>
#include <functional>
#include <vector>

class TekKvCacheFile;
class TekKvSurface;
class TGLMeshObject;
class TekMeshObject;
struct TekNextToBlankMask;

// What a theme keeps per feature beside its point.
struct TekVectorThemePoint
{
    std::int32_t GISUID = 0;
    // Parts, Coords, ZFitted, the plan extent and ValueRadius.
    TekVectorThemeFeature Geometry;
    double ValueBoxUp = 1;
    double ValueBoxDown = 1;
    double ValueBoxHorizontal = 1;

    int NumberOfParts() const { return int(Geometry.Parts.size()); }
    int NumberOfCoords() const { return Geometry.VertexCount(); }
    // Sets the lengths of the coordinates and of the fitted elevations together.
    void SetNumberOfCoords(int ACount);
    // The plan extent of all coordinates (all zero without any).
    void UpdateExtent();

    // The record behind the point's own cache record. APlanExtent: whether
    // the extent is stored (point types 8, 9 and 10).
    void SaveStream(TekKvCacheFile *ACacheFile, bool APlanExtent) const;
    // Reads by the file's version: coordinates and extent as 64-bit floats
    // from version 4 on (32-bit before), the pipe factor from version 8, the
    // box factors from version 13; older files leave those at 0. A count that
    // needs more bytes than the file has left raises ECacheFileException.
    void LoadStream(TekKvCacheFile *ACacheFile, bool APlanExtent);
};

// One contour per part in the frame (x - easting, y - northing, 0): the first
// part's coordinates in reverse order, every later part's in stored order,
// each without its last coordinate (the ring's closing point).
std::vector<std::vector<osg::Vec3d>> VectorThemeExtrusionContours(const TekVectorThemeFeature &AFeature,
                                                                  double AEasting, double ANorthing);

// The pipe's nodes: the first part's coordinates only, each (x - easting,
// AElevation, northing - y) (the pipe frame has the vertical as its second
// axis and south as its third).
std::vector<osg::Vec3d> VectorThemePipeNodes(const TekVectorThemeFeature &AFeature, double AEasting, double ANorthing,
                                             double AElevation);

// How a fence is fitted to a surface: the surface, the half height of the
// wall and whether the wall hangs below (top fit) or stands above (bottom fit)
// the surface.
struct TekVectorThemeFenceFit
{
    const TekKvSurface *Surface = nullptr;
    // The next-to-blank mask of the surface's grid (made once per build: it is
    // as large as the grid).
    const TekNextToBlankMask *Mask = nullptr;
    double HalfHeight = 0;
    TekXYZPointFitMode FitMode = TekXYZPointFitMode::pfmCenterSurface;
};

// The half height of a fitted fence: absolute ValueScaleZ x PointScaleZ / 2 x
// vertical scale; relative the same with ValueScaleZ / AMaxValueScaleZ.
double VectorThemeFenceHalfHeight(TekXYZPointScaleMode AMode, double AValueScaleZ, double AMaxValueScaleZ,
                                  double APointScaleZ, double AVerticalScale);

// The walls of one part (plan coordinates), in the frame (x - easting,
// y - northing, height); fewer than two coordinates give none. Without a
// surface every segment gets one wall from -0.5 to +0.5. With one, every
// segment is split where it crosses the grid's node rows and columns; a stretch
// with an end at a node next to a blank node (or off the grid), or without
// plan length, gets no wall; any other runs from z - h to z + h at each end
// (z the surface elevation there, 0 where it has none), moved down by h for a
// top fit and up by h for a bottom fit.
// AStop, when given, is asked after each segment; true ends the part.
void AddVectorThemeFenceWalls(TekMeshObject &AMesh, const std::vector<TCoordDblXY> &APart, double AEasting,
                              double ANorthing, const TekVectorThemeFenceFit *AFit,
                              const std::function<bool()> &AStop = {});

// The box beams of one part: APart holds (x, y, z) with z the fitted height
// already scaled; in the frame (x - easting, y - northing, height). Half
// width AHalfWidth, AUp above and ADown below each end. Twelve triangles per
// segment, each vertex carrying its triangle's face normal.
void AddVectorThemeBoxBeams(TGLMeshObject &AMesh, const std::vector<osg::Vec3d> &APart, double AEasting,
                            double ANorthing, double AHalfWidth, double AUp, double ADown);

// The plan offset of a box segment's corners from its centre line: the
// left normal scaled to the half width; (0, w) for a segment running east-west
// and (w, 0) for one running north-south or of zero length.
osg::Vec3d VectorThemeBoxOffset(double X1, double Y1, double X2, double Y2, double AHalfWidth);

// A closed tube of ASlices sides and radius ARadius around the polyline
// (nodes in any frame), appended as triangles with vertex normals.
void AddVectorThemePipeTube(TGLMeshObject &AMesh, const std::vector<osg::Vec3d> &ANodes, double ARadius, int ASlices);

// The solid of extruded contours (frame of the contours) from ABottom to ATop
// along the third axis: the side walls, and the top and bottom faces (holes
// left open by the even-odd rule) when asked for.
void AddVectorThemeExtrusion(TGLMeshObject &AMesh, const std::vector<std::vector<osg::Vec3d>> &AContours,
                             double ABottom, double ATop, bool ATopFace, bool ABottomFace);
