#pragma once
// What the scene object model calls on object kinds of later parts of the
// program (maps, fences). Those classes implement these interfaces; the scene
// finds them with dynamic_cast on the object and never names the classes.
#include <QStringList>

#include <memory>

class QString;
class TGrid;
class TqmColorScale;
class TqmCoords;
class TqmExtent;

// A map object: draws other objects' extents in its map window and zooms to them.
class IekKvMap
{
public:
    virtual void DrawExtentObject(const TqmExtent *AExtent) = 0;
    virtual void DrawExtentSource(const TqmExtent *AExtent) = 0;
    // Centres and zooms the map window on the extent.
    virtual void ZoomToExtent(const TqmExtent *AExtent) = 0;
    // Zooms the map window to the project's scene extent.
    virtual void ZoomToSceneExtent() = 0;
    // Every surface textured from this map takes the map's picture anew;
    // returns how many did.
    virtual int ExportSurface(bool /*AShowNoSurfacesPromt*/) { return 0; }
    // Deletes every layer that shows the dataset (by its exact name).
    virtual void DeleteLayersUsingDataset(const QString & /*ADatasetName*/) {}
    // The display names of the layers that show the dataset or the scene
    // object of that name.
    virtual QStringList GetLayersFromName(const QString & /*AName*/) { return {}; }
    // The map window's camera and light-source symbols follow the scene's
    // cameras and light sources (symbols of deleted ones go).
    virtual void UpdateMapControls() {}
    // Every external layer drawn from the file (compared without regard to
    // case) reads it anew, and the map window redraws.
    virtual void UpdateExternalLayers(const QString & /*AFileName*/) {}

protected:
    ~IekKvMap() = default;
};

// A fence that may blank other objects.
class IekKvFence
{
public:
    // Blanking of other objects by this fence is switched on.
    virtual bool BlankingActive() const = 0;
    // Switches the blanking on or off.
    virtual void SetBlankingActive(bool Value) = 0;
    // The blanking state read with the project, applied after loading.
    virtual bool BlankingActiveLoad() const = 0;
    // Selects or unselects the map shapes that stand for the fence, with
    // AUpdateViewer redrawing their maps.
    virtual void SelectShapes(bool /*AIsSelected*/, bool /*AUpdateViewer*/) {}
    // A profile's window is open (fences without a window answer False).
    virtual bool GetProfileWindowVisible() const { return false; }
    // Whether the solid layers get walls along the fence's polyline (ABuffer
    // false) or around its buffer; fences without them answer false and
    // ignore the setter, which rebuilds the walls.
    virtual bool SolidLayersShown(bool /*ABuffer*/) const { return false; }
    virtual void SetSolidLayersShown(bool /*ABuffer*/, bool /*AValue*/) {}
    // Opens or closes a profile's window (fences without a window do nothing).
    virtual void SetProfileWindowVisible(bool /*Value*/) {}

protected:
    ~IekKvFence() = default;
};

// An object that holds members with keys of their own (wells and other
// stacks): the object manager's "Locate..." asks for a key and flies there.
class IekKvLocatable
{
public:
    virtual void LocateStackDlg() = 0;

protected:
    ~IekKvLocatable() = default;
};

// An object with a window of its own that draws other objects (profiles): the
// object manager asks it to redraw that window after changes of the scene.
class IekKvProfileWindowOwner
{
public:
    // Rebuilds what the window shows (nothing while it is closed).
    virtual void RefreshProfileWindow() = 0;

protected:
    ~IekKvProfileWindowOwner() = default;
};

// An animation the main window starts, pauses and stops (the object manager
// keeps a list of them): its state and the stop that every reset of the
// camera position and every project close calls.
class IekKvAnimation
{
public:
    virtual bool AnimationRunning() const = 0;
    virtual bool AnimationPaused() const = 0;
    virtual void StopAnimation() = 0;

protected:
    ~IekKvAnimation() = default;
};

// A region: a closed polygon in map coordinates that other object kinds clip
// to or select by (fence regions). Found by name through KvRegionPolygon.
class IekKvRegionPolygon
{
public:
    virtual const TqmCoords *RegionPolygon() const = 0;

protected:
    ~IekKvRegionPolygon() = default;
};

// What objects fitted to a surface (wells, 1D and 2D models, logs, graphs,
// signs, generic items) need of it; surfaces implement it. Found by name
// through FindFitSurface.
class IekKvElevationSurface
{
public:
    // The surface's elevation at a world point; false off the grid or at a blank node.
    virtual bool ElevationAt(double AEasting, double ANorthing, double &AElevation) = 0;

protected:
    ~IekKvElevationSurface() = default;
};

// An elevation surface: its grid (nil when it has none), for object kinds
// that select by it or sit on it (surfaces). Found by name through
// KvSurfaceGrid.
class IekKvElevationGrid
{
public:
    virtual TGrid *ElevationGrid() = 0;

protected:
    ~IekKvElevationGrid() = default;
};

// An object edited in an edit session (surfaces, 3D grids, point sets, voxel
// models): the session's commands and the switch of the editor window away
// from a polygon geometry when the user moves the tool in another window.
class IekEditableObject
{
public:
    virtual ~IekEditableObject() = default;
    virtual void EditApply() = 0;
    virtual void EditUndo() = 0;
    virtual void EditRedo() = 0;
    virtual void EditSetNonPolygonGeometry() = 0;
};

// A scene object that a map shows as a grid layer (solid layers, by their
// thickness grid): the grid to paint (a new grid owned by the caller; nil
// when there is none) and, optionally, the colour scale the object paints
// with (nil: the layer's own).
class IekKvMapGridObject
{
public:
    virtual ~IekKvMapGridObject() = default;
    virtual std::unique_ptr<TGrid> MapGrid() = 0;
    virtual const TqmColorScale *MapColorScale() { return nullptr; }
};

// A group whose wells stand side by side on profiles (attribute groups): the
// object manager renumbers their offsets after the order of the children changed.
class IekKvProfileAttributeOffsets
{
public:
    // Each cylinder-stack child at index i gets the offset children - i - 1.
    virtual void UpdateProAttribOffset() = 0;

protected:
    ~IekKvProfileAttributeOffsets() = default;
};
