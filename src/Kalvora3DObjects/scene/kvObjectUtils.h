#pragma once
// Free routines of the object model: archive numbering, scene <-> world
// coordinates of the project settings, absolute positions of scene objects in
// world coordinates, numbered backup copies of project files, finding moved
// files in the project folder, slice rectangles, power-of-two textures.
#include <QImage>
#include <QString>

#include <osg/Vec3d>
#include <osg/Vec3f>

#include <functional>
#include <vector>

class TGLBaseSceneObject;
class TqmExtent;
class TGrid;

// --- archive numbering -----------------------------------------------------------

void ResetObjectFileCounter();
// 1 after a reset, then 2, 3, ...
int NextObjectFileNumber();

// --- coordinates (project settings at every call) -----------------------------------

double SceneXToEasting(double x);
double SceneZToNorthing(double z);
double SceneYToElevation(double y);
double EastingToSceneX(double easting);
double ElevationToSceneY(double elevation);
double NorthingToSceneZ(double northing);

// World values of an object's absolute position (the translation of its
// absolute matrix).
double GetObjectAbsoluteEasting(const TGLBaseSceneObject *object);
double GetObjectAbsoluteNorthing(const TGLBaseSceneObject *object);
double GetObjectAbsoluteElevation(const TGLBaseSceneObject *object);
// Replaces one component (0 X, 1 Y, 2 Z) of the object's absolute position.
void SetObjectAbsoluteCoord(TGLBaseSceneObject *object, int component, double sceneValue);
void SetObjectAbsoluteEasting(TGLBaseSceneObject *object, double easting);
void SetObjectAbsoluteNorthing(TGLBaseSceneObject *object, double northing);
void SetObjectAbsoluteElevation(TGLBaseSceneObject *object, double elevation);

// --- backups -------------------------------------------------------------------------

// One backup copy of a file: <file>.Backup_<Number>.
struct TekBackupFileInfo
{
    QString FileName;
    int Number = 0;
};

// Lists the copies of the file (sorted by number when a list is given) and
// gives the next free number (the highest + 1; 1 without copies). Names whose
// suffix is no whole number are skipped.
void ListBackupFiles(const QString &fileName, std::vector<TekBackupFileInfo> *list, int &nextNumber);
// Copies the file to its next backup name. True when the save may go on: the
// copy exists, the file did not exist, or the user chose to go on without it.
// With AReplacedWhole the caller never writes into the file but replaces it
// whole (a new file renamed over it): the backup is then a second name of the
// same bytes where the file system allows, which costs no copy.
bool CreateBackupFile(const QString &fileName, bool AReplacedWhole = false);
// Moves the oldest copies beyond the number to keep to the trash (when the
// general settings ask for it). False when an error was shown.
bool DeleteOldBackupFiles(const QString &fileName);

// --- files -------------------------------------------------------------------------------

// A path in the project folder made of a trailing part of the stored path
// (its last folder and file name, then one more folder in front, ...) that
// names an existing file; empty when none does. Backslashes and slashes both
// separate the stored path's parts.
QString FindFileInProjectDir(const QString &storedPath, const QString &projectDir);

// --- small routines ------------------------------------------------------------------------

// The smallest power of two from 1 to 2048 not below the value.
int NextPowerOfTwo(int value);

// --- pointer rays of the current viewer ------------------------------------------------

// The viewer answers where the ray through a pixel (column, row from the top)
// meets the horizontal scene plane at a scene Y (AHorizontal) or the vertical
// plane at a scene Z; false when it does not meet it.
using TekScreenPlaneIntersector =
    std::function<bool(int AX, int AY, bool AHorizontal, double APlaneCoord, osg::Vec3d &APoint)>;
// The current viewer registers its intersector (an empty one removes it).
void SetScreenPlaneIntersector(TekScreenPlaneIntersector AIntersector);
// True and the scene point where the pointer ray meets the plane; false and
// a zero point when it does not or when there is no viewer.
bool ScreenPointToPlaneXZ(int AX, int AY, double ASceneY, osg::Vec3d &APoint);
bool ScreenPointToPlaneXY(int AX, int AY, double ASceneZ, osg::Vec3d &APoint);
// Resamples the image (linear) to power-of-two width and height when it is not already.
void ResizeGraphicToPowerOfTwo(QImage &image);

// Two triangles (points 1-3 and 4-6) of a rectangle across the extent, inset
// by the margins, in scene coordinates. Kind 1: horizontal at scene Y =
// position; 2: vertical at the northing = position; 3: vertical at the
// easting = position. Any other kind leaves the points as they are.
void GetExtentSliceCorners(const TqmExtent &extent, int kind, double position, double marginEW, double marginNS,
                           double marginVertical, osg::Vec3f &p1, osg::Vec3f &p2, osg::Vec3f &p3, osg::Vec3f &p4,
                           osg::Vec3f &p5, osg::Vec3f &p6);

// The same for one cell of a 3D grid: the box centred on the node with the
// node spacings as sizes, the plane through the node (kind 1 at the node's Z,
// 2 at its Y, 3 at its X).
void GetGridCellSliceCorners(const TGrid &grid, int kind, int column, int row, int layer, double marginEW,
                             double marginNS, double marginVertical, osg::Vec3f &p1, osg::Vec3f &p2, osg::Vec3f &p3,
                             osg::Vec3f &p4, osg::Vec3f &p5, osg::Vec3f &p6);
