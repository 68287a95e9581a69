#pragma once
// The voxel selectors of an edit of a voxel model, in the scene: the eight
// selectors (mesh file, map polygon, profile polygon, coordinate limits,
// regions, 3D grid pick, voxel pick, surfaces) in the model's selector list,
// and the three selector meshes drawn semi-transparently under the scene's
// temporary root. The file mesh can be dragged with the mouse (the default
// tool or the "move freeform" tool): in the map plane, or with Alt in
// elevation only; its record's centre follows, so the selection moves with
// it.
#include "kvGLWrappers.h"
#include "kvVoxelSelectorsMesh.h"
#include "kvVoxelSelectorsPick.h"
#include "scene/kvGLPrimitives.h"

#include <osg/Geometry>
#include <osg/Vec3d>

#include <functional>
#include <memory>

class TekKvVoxelEditParams;

// One selector mesh in the scene: its triangles (offsets from the selector's
// position) as scene vertices, placed at the selector's scene position.
class TekGLSelectorFreeform : public TekGLMouseObject<TGLCustomSceneObject>
{
public:
    explicit TekGLSelectorFreeform(TComponent *AOwner = nullptr);
    QString ClassName() const override { return QStringLiteral("TekGLSelectorFreeform"); }
    bool MouseMovable() override { return FMovable; }
    void SetMovable(bool AValue) { FMovable = AValue; }

    // Takes the selector's triangles and position; colour and opacity of the
    // edit parameters.
    void UpdateFrom(const TekVoxelSelectorFreeform &ASelector, TColor AColor, double AAlpha);
    // Only the position (after a move of the selector).
    void UpdatePositionFrom(const TekVoxelSelectorFreeform &ASelector);
    int VertexCount() const { return FVertexCount; }
    osg::Geometry *Geometry() const { return FGeometry.get(); }

private:
    osg::ref_ptr<osg::Geometry> FGeometry;
    int FVertexCount = 0;
    bool FMovable = false;
};

class TekVoxelSelectorSet
{
public:
    // Makes the selectors, adds them to AList in the fixed order and their
    // meshes under ASceneParent (none: no scene side).
    TekVoxelSelectorSet(TekKvVoxelEditParams &AParams, TekVoxelSelectors &AList, TGLBaseSceneObject *ASceneParent);
    ~TekVoxelSelectorSet();
    TekVoxelSelectorSet(const TekVoxelSelectorSet &) = delete;
    TekVoxelSelectorSet &operator=(const TekVoxelSelectorSet &) = delete;

    TekVoxelSelectorFreeformFile &FreeformFile() { return FFile; }
    TekVoxelSelectorFreeformHori &FreeformHori() { return FHori; }
    TekVoxelSelectorFreeformVert &FreeformVert() { return FVert; }
    TekVoxelSelectorCoords &Coords() { return FCoords; }
    TekVoxelSelectorRegions &Regions() { return FRegions; }
    TekVoxelSelectorGrid3Ds &Grid3Ds() { return FGrid3Ds; }
    TekVoxelSelectorVoxels &Voxels() { return FVoxels; }
    TekVoxelSelectorSurfaces &Surfaces() { return FSurfaces; }

    TGLDummyCube *GLRoot() const { return FGLRoot; }
    TekGLSelectorFreeform *GLFile() const { return FGLFile; }
    TekGLSelectorFreeform *GLHori() const { return FGLHori; }
    TekGLSelectorFreeform *GLVert() const { return FGLVert; }

    // Rebuilds the file mesh from its record (position, file, sizes, turns)
    // and shows all three meshes as the selectors hold them.
    void UpdateFreeformFile();
    void UpdateMeshes();
    // Moves the file mesh's centre (its record) to a world point.
    void MoveFileMeshTo(double AEasting, double ANorthing, double AElevation);

    // Dragging the file mesh (its mouse events call these).
    void MouseDown(TShiftState AShift, int X, int Y);
    void MouseMove(TShiftState AShift, int X, int Y);
    void MouseUp() { FDragging = false; }
    bool Dragging() const { return FDragging; }

    // Told after the file mesh moved (the model refreshes its working box).
    std::function<void()> OnSelectorMoved;

private:
    TekVoxelSelectorParamFreeformFile *FileRecord() const;
    TekKvVoxelEditParams &FParams;
    TekVoxelSelectors &FList;
    TekVoxelSelectorFreeformFile FFile;
    TekVoxelSelectorFreeformHori FHori;
    TekVoxelSelectorFreeformVert FVert;
    TekVoxelSelectorCoords FCoords;
    TekVoxelSelectorRegions FRegions;
    TekVoxelSelectorGrid3Ds FGrid3Ds;
    TekVoxelSelectorVoxels FVoxels;
    TekVoxelSelectorSurfaces FSurfaces;
    TGLDummyCube *FGLRoot = nullptr;
    TekGLSelectorFreeform *FGLFile = nullptr, *FGLHori = nullptr, *FGLVert = nullptr;
    bool FDragging = false;
    bool FLastAlt = false;
    osg::Vec3d FLastXZ, FLastXY;
};
