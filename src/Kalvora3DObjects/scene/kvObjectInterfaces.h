#pragma once
// Object kinds and the role interfaces of scene objects and their parts.
#include "kvShiftState.h"

#include <QString>

#include <vector>

#include <Qt>
#include <cstdint>

class QObject;
class TComponent;
class TekSubItems;
class TekSubObjects;
class TekSubItemsHosts;
class TekMetaTableItem;
class TGrid;

// The kind of a scene object. The order is the stored ordinal order.
enum class TekKvObjectType {
    otObject,
    otObjectRootObject,
    otObjectRootMap,
    otObjectProfileGroup,
    otAnimation,
    otAnimationCamera,
    otAnimationSkyTEM,
    otAnimationTimeSeries,
    otCamera,
    otCylinder,
    otCylinderZ,
    otCylStacks,
    otCylStacksODV,
    otCylStacksWells,
    otCylStacksWellsJupiter,
    otCylStacksWellsDHI,
    otEarthSkyDome,
    otFence,
    otFenceBlanking,
    otFenceProfile,
    otFenceRegion,
    otFreeForm,
    otFreeFormFile,
    otFreeFormLayer,
    otGrid3D,
    otLightSource,
    otLogs,
    otMap,
    otMovement,
    otPlane,
    otPlaneVertical,
    otPlaneXY,
    otSigns,
    otSimpleObjects,
    otSurface,
    otSurfaceTimeSeries,
    otTDV,
    otXYZPoints,
    otXYZPointsChem5,
    otXYZPointsVectorTheme,
    otCoordsys,
    otVoxels,
    otGenericText,
    otGenericChart,
    otFenceProfileSegy,
    otGraphs,
    otAnimationGroup,
    otAttributeGridGroup,
    otClusterGroup,
    otPseudoWell,
    otLayerGroup,
    otAttributeGroup,
    otSurfaceGroup
};

// Mouse events of GL parts are forwarded with these.
using TMouseButton = Qt::MouseButton;

// What the object model sets on a camera object when it builds a new project
// (the camera class itself belongs to the viewer): heading and tilt in
// degrees and the colour of its body (0x00BBGGRR).
class IekKvCamera
{
public:
    virtual void SetCompasAngle(double Value) = 0;
    virtual void SetVerticalAngle(double Value) = 0;
    virtual void SetCameraColor(std::int32_t Value) = 0;

protected:
    ~IekKvCamera() = default;
};

// A part that carries sub-items ({1A511894-F7F2-48B8-BE02-0C491343B5FF}).
class IekSubItemsHost
{
public:
    virtual void SubI_ClearItems() = 0;
    virtual void SubI_ShowEditor() = 0;
    virtual void SubI_InitItems() = 0;
    virtual TekSubItems *SubI_SubItems() = 0;
    virtual void SubI_MouseDblClick(TComponent *Sender) = 0;
    virtual void SubI_MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) = 0;
    virtual void SubI_MouseMove(TShiftState Shift, int X, int Y) = 0;
    virtual void SubI_MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) = 0;
    virtual void SubI_MouseShowInfo() = 0;
    // The part as a component (the GL object the host is).
    virtual TComponent *SubI_Component() = 0;

protected:
    ~IekSubItemsHost() = default;
};

// Blanked flag of a part ({8616A26F-24DD-4371-8E44-B132FC4B3DAF}).
class IekKvObjectBaseBlanking
{
public:
    virtual void SetBlanked(bool Value) = 0;
    virtual bool GetBlanked() const = 0;

protected:
    ~IekKvObjectBaseBlanking() = default;
};

// A scene object that carries sub-objects ({FC256207-A2CC-45D8-AC22-E28A7C55B943}).
class IekSubObjectsHost
{
public:
    virtual bool SubO_Enabled() = 0;
    virtual void SubO_ClearItems() = 0;
    virtual void SubO_GetItemHosts(TekSubItemsHosts *ASubItemsHosts) = 0;
    virtual void SubO_AssignSubObjects(TekSubObjects *ASubObjects) = 0;
    virtual std::uint16_t SubO_GetNewObjectID() = 0;
    virtual void SubO_DeletingObject(std::uint16_t ASubObjectID) = 0;

protected:
    ~IekSubObjectsHost() = default;
};

// Told when one of its worker threads has ended ({BFDED15C-1DB8-46CE-97AC-37E98CADC3F4}).
class IekKvThreadClient
{
public:
    virtual void ThreadTerminated(QObject *AThread) = 0;

protected:
    ~IekKvThreadClient() = default;
};

// Time series shown step by step ({69FB4E38-31A8-4266-A013-8B1C2C31FF41}).
class IekKvTimeSeries
{
public:
    virtual void ShowStep(int StepIndex, bool IsAnimating) = 0;
    virtual void HideLoadedSteps() = 0;
    virtual void ShowLoadedSteps() = 0;
    virtual int GetNumberOfSteps() = 0;
    virtual void Initialize() = 0;
    virtual void CleanUp() = 0;
    virtual void BeforeAnimation() = 0;
    virtual void AfterAnimation() = 0;
    virtual double GetStartDateTime() = 0; // days since 1899-12-30
    virtual double GetInterval() = 0;

protected:
    ~IekKvTimeSeries() = default;
};

// Objects with a per-part meta table ({C40093C1-25AA-44C5-A441-1CB97B7E21F5}).
class IekKvMetaTable
{
public:
    virtual void UpdateMetaTable() = 0;
    virtual void UpdateFromMetaTable() = 0;
    // A new, empty row of the object's row class (the caller owns it); nil when none.
    virtual TekMetaTableItem *CreateMetaTableItem() = 0;

protected:
    ~IekKvMetaTable() = default;
};

// The parts the object manager's import and export take from an object kind.
// A surface: the grid written as a triangle mesh (nil when it has none).
class IekKvMeshExportGrid
{
public:
    virtual const TGrid *MeshExportGrid() = 0;

protected:
    ~IekKvMeshExportGrid() = default;
};

// A solid layer: its thickness grid (top minus bottom surface; a new grid the
// caller frees, nil when a surface is missing) and the file it was last
// exported to.
class IekKvThicknessGrid
{
public:
    virtual TGrid *CreateThicknessGrid() = 0;
    virtual QString ThicknessSavePath() const = 0;
    virtual void SetThicknessSavePath(const QString &AFileName) = 0;

protected:
    ~IekKvThicknessGrid() = default;
};

// A freeform mesh: takes an imported triangle mesh (nine floats a triangle,
// one normal a vertex).
class IekKvMeshImport
{
public:
    virtual void SetImportedMesh(const float *AVertices, const float *ANormals, qsizetype ATriangleCount) = 0;

protected:
    ~IekKvMeshImport() = default;
};

// A mesh object: its triangles for the mesh exports (nine floats a triangle,
// world coordinates).
class IekKvMeshTriangles
{
public:
    virtual void MeshTriangles(std::vector<float> &AVertices) = 0;

protected:
    ~IekKvMeshTriangles() = default;
};

// An object that shows one dataset: its dataset name.
class IekKvDatasetObject
{
public:
    virtual void SetObjectDatasetName(const QString &ADatasetName) = 0;

protected:
    ~IekKvDatasetObject() = default;
};

// What point editing snaps to: an object whose parts interpretation points can
// be snapped to.
class IekKvSnappable
{
public:
    virtual ~IekKvSnappable() = default;
    // Standard deviation given to a point snapped to the object.
    virtual double GetSnapSTD() = 0;
    virtual void SetSnapSTD(double Value) = 0;
    // Prefix of the snap names.
    virtual QString GetSnapPrefix() = 0;
    virtual void SetSnapPrefix(const QString &Value) = 0;
};

// Orientation of a slice through a volume (3D grids, voxel models); the
// ordinals are stored.
enum class TekKvSliceOrientation { sorNone = 0, sorXY = 1, sorZX = 2, sorZY = 3 };

// Scene objects that profile backdrops show (vector themes, simple objects,
// freeform files, 2D models drawn as triangle meshes) take this role: the
// backdrop render keeps them visible while it hides everything the charts
// draw as series.
class IekKvProfileBackdropObject
{
public:
    // True when the object is to appear on profile backdrops now.
    virtual bool ShownOnProfileBackdrop() const = 0;

protected:
    ~IekKvProfileBackdropObject() = default;
};
