#pragma once
// Voxel selectors: the parts of space that the voxel editor works on.
//
// Every kind of selector keeps its settings as a list of parameter records
// (TekVoxelSelectorParams) inside the voxel editor settings; a selector takes
// part when at least one of its records is active. The list of selectors
// (TekVoxelSelectors) combines them: a point must lie inside every taking-part
// selector (AND), a box straddles when it meets the boundary of any (OR).
//
// Each selector answers four questions in world coordinates (easting,
// northing, elevation):
//   LimitExtent       narrows a box to the space the selector can select;
//   PointInside       a point lies in the selected region;
//   ExtentIntersects  a box meets the region's boundary;
//   ExtentOverlapAll  a box overlaps the region at all (with the straddle answer).
//
// Point tests against coordinate limits are strict, box tests include the
// bounds. Fence regions and surfaces are found by name through lookups that
// the program installs, so that this library does not depend on the objects
// that own them.
#include "kvGridEditorSettings.h"
#include "qmTypes.h"

#include <QChar>
#include <QDomDocument>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QDomElement;
class TGrid;
class TekKvObject;
class TekKvVoxelEditParams;

enum class TekVoxelSelectorFreeformType { sftNone = 0, sftInside = 1, sftOutside = 2 };
enum class TekVoxelSelectorCoordTypeA { sctANone = 0, sctAX = 1, sctAY = 2, sctAZ = 3 };
enum class TekVoxelSelectorCoordTypeR { sctRNone = 0, sctRMin = 1, sctRMax = 2 };
enum class TekVoxelSelectorRegionTypeH { srtHNone = 0, srtHInside = 1, srtHOutside = 2 };
enum class TekVoxelSelectorSurfaceTypeH { sstHNone = 0, sstHInside = 1, sstHOutside = 2 };
enum class TekVoxelSelectorSurfaceTypeV { sstVNone = 0, sstVMin = 1, sstVMax = 2 };
enum class TekVoxelsEyeDropMode { vedmNone = 0, vedmAll = 1, vedmGrow = 2 };

// What the voxel eye dropper picks: voxels whose attribute value lies in a
// range around the value seen at the clicked point.
class TekKvVoxelsEyeDropSettings
{
public:
    void *SrcVoxels = nullptr; // the voxel model picked from; not stored
    TekVoxelsEyeDropMode EyeDropMode = TekVoxelsEyeDropMode::vedmAll;
    bool UseProfile = true;
    QString FieldName;
    double Value = 0;
    double ValueMin = 0;
    double ValueMax = 0;
    double SeedEasting = 0;
    double SeedNorthing = 0;
    double SeedElevation = 0;

    void SaveXML(QDomDocument &AXMLDocument, QDomElement AParentNode, const QString &ANodeName) const;
    void LoadXML(const QDomDocument &AXMLDocument, const QDomElement &AParentNode, const QString &ANodeName,
                 QChar AXMLDecimalSep);
};

// ---------------------------------------------------------------- records

class TekVoxelSelectorParam
{
public:
    virtual ~TekVoxelSelectorParam() = default;
    bool Active = false;
    // Writes "Active" and then the record's own values as children of ANode.
    virtual void SaveXML(QDomDocument &AXMLDocument, QDomElement ANode) const;
    // Reads the same children; a missing one keeps the current value.
    virtual void LoadXML(const QDomDocument &AXMLDocument, const QDomElement &ANode, QChar AXMLDecimalSep);
};

class TekVoxelSelectorParamFreeform : public TekVoxelSelectorParam
{
public:
    TekVoxelSelectorFreeformType SelectorType = TekVoxelSelectorFreeformType::sftInside;
    void SaveXML(QDomDocument &AXMLDocument, QDomElement ANode) const override;
    void LoadXML(const QDomDocument &AXMLDocument, const QDomElement &ANode, QChar AXMLDecimalSep) override;
};

class TekVoxelSelectorParamFreeformFile : public TekVoxelSelectorParamFreeform
{
public:
    // The mesh centre starts at the scene origin (the scene extent's minimum
    // easting and northing) at elevation 0.
    TekVoxelSelectorParamFreeformFile();
    QString FileName;
    double CenterZ = 0;
    double CenterX = 0;
    double CenterY = 0;
    double SizeX = 100;
    double SizeY = 100;
    double SizeZ = 10;
    double RotateX = 0;
    double RotateY = 0;
    double RotateZ = 0;
    void SaveXML(QDomDocument &AXMLDocument, QDomElement ANode) const override;
    void LoadXML(const QDomDocument &AXMLDocument, const QDomElement &ANode, QChar AXMLDecimalSep) override;
};

class TekVoxelSelectorParamFreeformHori : public TekVoxelSelectorParamFreeform
{
public:
    double MaxZ = 100;
    double MinZ = -100;
    void SaveXML(QDomDocument &AXMLDocument, QDomElement ANode) const override;
    void LoadXML(const QDomDocument &AXMLDocument, const QDomElement &ANode, QChar AXMLDecimalSep) override;
};

class TekVoxelSelectorParamFreeformVert : public TekVoxelSelectorParamFreeform
{
public:
    double Buffer = 100;
    void SaveXML(QDomDocument &AXMLDocument, QDomElement ANode) const override;
    void LoadXML(const QDomDocument &AXMLDocument, const QDomElement &ANode, QChar AXMLDecimalSep) override;
};

class TekVoxelSelectorParamCoord : public TekVoxelSelectorParam
{
public:
    TekVoxelSelectorCoordTypeA SelectorTypeA = TekVoxelSelectorCoordTypeA::sctAZ;
    TekVoxelSelectorCoordTypeR SelectorTypeR = TekVoxelSelectorCoordTypeR::sctRMin;
    double Value = 0;
    void SaveXML(QDomDocument &AXMLDocument, QDomElement ANode) const override;
    void LoadXML(const QDomDocument &AXMLDocument, const QDomElement &ANode, QChar AXMLDecimalSep) override;
};

// Regions and surfaces are the scene's, found by display name (kvSceneLookups.h).
class TekVoxelSelectorParamRegion : public TekVoxelSelectorParam
{
public:
    TekVoxelSelectorRegionTypeH SelectorTypeH = TekVoxelSelectorRegionTypeH::srtHInside;
    QString RegionName() const { return FRegionName; }
    // Stores the name and resolves the region at once (an empty name: none).
    void SetRegionName(const QString &AName);
    // The region's fence nodes; nullptr until resolved or when not found.
    const TqmCoords *Region() const { return FResolved ? &FRegion : nullptr; }
    void SaveXML(QDomDocument &AXMLDocument, QDomElement ANode) const override;
    // Loading the name does not resolve it.
    void LoadXML(const QDomDocument &AXMLDocument, const QDomElement &ANode, QChar AXMLDecimalSep) override;

private:
    QString FRegionName;
    TqmCoords FRegion;
    bool FResolved = false;
};

// The pick of 3D grid nodes: the eye-dropper settings and the nodes picked
// with them (OnOffGrid: 0 not eligible, 1 eligible, 2 picked; not stored).
class TekVoxelSelectorParamGrid3D : public TekVoxelSelectorParam
{
public:
    TekVoxelSelectorParamGrid3D();
    ~TekVoxelSelectorParamGrid3D() override;
    TekKvGrid3DEyeDropSettings &EyeDropSettings() { return FEyeDropSettings; }
    const TekKvGrid3DEyeDropSettings &EyeDropSettings() const { return FEyeDropSettings; }
    // The 3D grid object picked from (a grid object whose EditGrid answers);
    // not owned, not stored.
    TekKvObject *SrcGrid3D = nullptr;
    TGrid &OnOffGrid() { return *FOnOffGrid; }
    void ClearOnOffGrid();
    int SelectedCount = 0;
    double SelectedVolume = 0;
    void SaveXML(QDomDocument &AXMLDocument, QDomElement ANode) const override;
    void LoadXML(const QDomDocument &AXMLDocument, const QDomElement &ANode, QChar AXMLDecimalSep) override;

private:
    TekKvGrid3DEyeDropSettings FEyeDropSettings;
    std::unique_ptr<TGrid> FOnOffGrid;
};

class TekVoxelSelectorParamVoxels : public TekVoxelSelectorParam
{
public:
    TekKvVoxelsEyeDropSettings &EyeDropSettings() { return FEyeDropSettings; }
    const TekKvVoxelsEyeDropSettings &EyeDropSettings() const { return FEyeDropSettings; }
    int SelectedCount = 0;
    double SelectedVolume = 0;
    void SaveXML(QDomDocument &AXMLDocument, QDomElement ANode) const override;
    void LoadXML(const QDomDocument &AXMLDocument, const QDomElement &ANode, QChar AXMLDecimalSep) override;

private:
    TekKvVoxelsEyeDropSettings FEyeDropSettings;
};

class TekVoxelSelectorParamSurface : public TekVoxelSelectorParam
{
public:
    TekVoxelSelectorSurfaceTypeH SelectorTypeH = TekVoxelSelectorSurfaceTypeH::sstHNone;
    TekVoxelSelectorSurfaceTypeV SelectorTypeV = TekVoxelSelectorSurfaceTypeV::sstVNone;
    QString SurfaceName() const { return FSurfaceName; }
    // Stores the name and resolves the surface at once.
    void SetSurfaceName(const QString &AName);
    // The surface's elevation grid, resolved on first use; nullptr when not found.
    TGrid *Surface();
    void SaveXML(QDomDocument &AXMLDocument, QDomElement ANode) const override;
    void LoadXML(const QDomDocument &AXMLDocument, const QDomElement &ANode, QChar AXMLDecimalSep) override;

private:
    QString FSurfaceName;
    TGrid *FSurface = nullptr;
};

// The records of one selector kind (owned).
class TekVoxelSelectorParams
{
public:
    using TCreateParamEvent = std::function<std::unique_ptr<TekVoxelSelectorParam>()>;

    TekVoxelSelectorParams() = default;
    TekVoxelSelectorParams(const TekVoxelSelectorParams &) = delete;
    TekVoxelSelectorParams &operator=(const TekVoxelSelectorParams &) = delete;

    int Count() const { return int(FItems.size()); }
    TekVoxelSelectorParam *GetItem(int AIndex) const { return FItems.at(size_t(AIndex)).get(); }
    template <typename T> T *Item(int AIndex) const { return dynamic_cast<T *>(GetItem(AIndex)); }
    // True when any record is active.
    bool Active() const;
    int MinCount = 0;
    TCreateParamEvent OnCreateParamEvent;

    int Add(std::unique_ptr<TekVoxelSelectorParam> AParam);
    // A new record through OnCreateParamEvent, appended; nullptr without the event.
    TekVoxelSelectorParam *AddNew();
    void Clear() { FItems.clear(); }

    // A child "SelectorParams" of ANode with one "SelectorParam" per record.
    void SaveXML(QDomDocument &AXMLDocument, QDomElement ANode) const;
    // Without a "SelectorParams" child nothing changes. With n children the
    // records are replaced when n >= MinCount, else kept and the loaded ones
    // appended.
    void LoadXML(const QDomDocument &AXMLDocument, const QDomElement &ANode, QChar AXMLDecimalSep);

private:
    std::vector<std::unique_ptr<TekVoxelSelectorParam>> FItems;
};

// ---------------------------------------------------------------- selectors

class TekVoxelSelector
{
public:
    explicit TekVoxelSelector(TekVoxelSelectorParams *AParams) : FParams(AParams) {}
    virtual ~TekVoxelSelector() = default;
    TekVoxelSelectorParams *Params() const { return FParams; }
    bool Active() const { return FParams && FParams->Active(); }

    // The base answers neutrally: everything inside, nothing straddles.
    virtual void LimitExtent(TqmExtent &AExtent);
    virtual void PointInside(double AEasting, double ANorthing, double AElevation, bool &AInside);
    virtual void ExtentIntersects(const TqmExtent &AExtent, bool &AIntersects);
    virtual void ExtentOverlapAll(const TqmExtent &AExtent, bool &AOverlapAll, bool &AIntersects);
    virtual void UpdateVerticalScale() {}

private:
    TekVoxelSelectorParams *FParams;
};

// Coordinate limits: each record bounds one axis from below or above.
class TekVoxelSelectorCoords : public TekVoxelSelector
{
public:
    explicit TekVoxelSelectorCoords(TekKvVoxelEditParams &AEditParams);
    void LimitExtent(TqmExtent &AExtent) override;
    void PointInside(double AEasting, double ANorthing, double AElevation, bool &AInside) override;
    void ExtentIntersects(const TqmExtent &AExtent, bool &AIntersects) override;
    void ExtentOverlapAll(const TqmExtent &AExtent, bool &AOverlapAll, bool &AIntersects) override;
};

// Fence regions: inside or outside a polygon in the map plane.
class TekVoxelSelectorRegions : public TekVoxelSelector
{
public:
    explicit TekVoxelSelectorRegions(TekKvVoxelEditParams &AEditParams);
    void LimitExtent(TqmExtent &AExtent) override;
    void PointInside(double AEasting, double ANorthing, double AElevation, bool &AInside) override;
    void ExtentIntersects(const TqmExtent &AExtent, bool &AIntersects) override;
    void ExtentOverlapAll(const TqmExtent &AExtent, bool &AOverlapAll, bool &AIntersects) override;
};

// Surfaces: above or below a surface, where it is defined or not.
class TekVoxelSelectorSurfaces : public TekVoxelSelector
{
public:
    explicit TekVoxelSelectorSurfaces(TekKvVoxelEditParams &AEditParams);
    void LimitExtent(TqmExtent &AExtent) override;
    void PointInside(double AEasting, double ANorthing, double AElevation, bool &AInside) override;
    void ExtentIntersects(const TqmExtent &AExtent, bool &AIntersects) override;
    void ExtentOverlapAll(const TqmExtent &AExtent, bool &AOverlapAll, bool &AIntersects) override;
};

// The selectors of an edit session (not owned), combined.
class TekVoxelSelectors
{
public:
    int Count() const { return int(FItems.size()); }
    TekVoxelSelector *GetItem(int AIndex) const { return FItems.at(size_t(AIndex)); }
    int Add(TekVoxelSelector *ASelector);
    void Clear() { FItems.clear(); }
    // Selectors whose records are active.
    int ActiveCount() const;

    // The box to start LimitExtent from in X and Y; the project's scene extent
    // unless set.
    void SetSceneExtent(const TqmExtent &AExtent)
    {
        FSceneExtent = AExtent;
        FHasSceneExtent = true;
    }

    // The box the active selectors leave; true when all six bounds are finite
    // and it has volume.
    bool LimitExtent(TqmExtent &AExtent) const;
    void PointInside(double AEasting, double ANorthing, double AElevation, bool &AInside) const;
    void ExtentIntersects(const TqmExtent &AExtent, bool &AIntersects) const;
    void ExtentOverlapAll(const TqmExtent &AExtent, bool &AOverlapAll, bool &AIntersects) const;
    void UpdateVerticalScale() const;

private:
    std::vector<TekVoxelSelector *> FItems;
    TqmExtent FSceneExtent;
    bool FHasSceneExtent = false;
};
