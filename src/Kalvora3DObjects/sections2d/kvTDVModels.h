#pragma once
// The 2D resistivity sections object: the sections of a 2D model dataset, each
// a set of cells (a resistivity at a distance along the section line and a
// depth below the terrain, with a width and a height), coloured by a colour
// scale and drawn as one vertical triangle mesh per section: one upright
// rectangle per cell, or a smooth mesh triangulated through the cell centres.
//
// Cells are plain records in one array per section (a project may hold
// millions): they are no scene nodes and cost nothing per frame. Each section
// is one scene node with one drawable; a pick on it finds the cell under the
// picked point.
#include "kvDatasetTDV.h"
#include "kvFenceProfile.h"
#include "kvGLWrappers.h"
#include "kvObject.h"

#include "kvColor.h"
#include "qmColorScale.h"
#include "scene/kvGLMaterial.h"

#include <QString>

#include <osg/Vec3f>
#include <osg/Vec4ub>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QDomDocument;
class QDomElement;
class TDataSet;
class TekKvCacheFile;
class TekKvTDVModel;
class TekKvTDVModels;
class IekKvElevationSurface;

enum class TekKvTDVGeometry { tgmCells = 0, tgmMeshCells = 1, tgmMeshTriangles = 2 };

// One cell of a section; its position is the centre of the cell.
struct TekKvTDVCell
{
    QString CellID;
    double Easting = 0, Northing = 0, Elevation = 0;
    float Rho = 0;
    float MidtCellElevation = 0; // centre elevation given by the dataset (0 when none)
    float TerrainElevation = 0;  // terrain elevation given by a tabular dataset (0 when none)
    float OrigDepth = 0;         // depth of the centre below the terrain
    float Distance = 0;          // along the section line
    float CellWidth = 0, CellHeight = 0;
    float CellAngle = 0; // horizontal direction, degrees
    TColor Color = clBlack;
    bool Visible = true; // false while blanked

    // The cell's record of the cache file (stream version AVersion on read).
    void SaveStream(TekKvCacheFile *ACacheFile) const;
    void LoadStream(TekKvCacheFile *ACacheFile);
    // A cell node of the older project layout.
    void LoadXML(const QDomElement &CellNode, QChar AXMLDecimalSep);
};

// The mesh of one section: a pickable scene node with one drawable.
class TekKvTDVMeshNode : public TekGLMouseObject<TGLCustomSceneObject>, public IekKvMousePickPoint
{
public:
    TekKvTDVMeshNode(TComponent *AOwner, TekKvTDVModel *AModel);
    QString ClassName() const override { return QStringLiteral("TekKvTDVMeshNode"); }
    TekKvTDVModel *Model() const { return FModel; }
    osg::Geode *Geode() const { return FGeode.get(); }
    // The cell under the last picked point (-1 none).
    int PickedCell() const { return FPickedCell; }
    void MousePickPoint(const osg::Vec3d &AScenePoint) override;
    void MouseDblClick() override;
    void MouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(Qt::MouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseShowInfo() override;

private:
    TekKvTDVModel *FModel;
    osg::ref_ptr<osg::Geode> FGeode;
    int FPickedCell = -1;
};

// One section.
class TekKvTDVModel
{
public:
    explicit TekKvTDVModel(TekKvTDVModels *AModels);
    ~TekKvTDVModel();
    TekKvTDVModel(const TekKvTDVModel &) = delete;
    TekKvTDVModel &operator=(const TekKvTDVModel &) = delete;

    TekKvTDVModels *KvTDVModels() const { return FModels; }
    // The section's identifier (the model id as text).
    QString IDStr;
    std::vector<TekKvTDVCell> Cells;
    int CellCount() const { return int(Cells.size()); }
    TekKvTDVCell &Cell(int AIndex) { return Cells.at(std::size_t(AIndex)); }
    const TekKvTDVCell &Cell(int AIndex) const { return Cells.at(std::size_t(AIndex)); }
    TekKvTDVMeshNode *GLFreeform() const { return FMesh; }

    // ---- geometry ----
    void UpdateCellAngles();
    // Sets every cell's elevation by the fitting rule (ASurface nil: unfitted).
    void UpdateFit(IekKvElevationSurface *ASurface, bool AFitToSurface, bool ATabular, bool AHasElevation);
    // Colours the cells and rebuilds the mesh.
    void UpdateGeometry();
    void UpdateColors();
    void UpdateFreeform();
    void UpdateMaterial();
    void UpdateVerticalScale();
    // The mesh as built: scene vertices (elevations in world units),
    // colours, triangles (three vertex indices each) and the cell of each
    // triangle.
    struct TMesh
    {
        std::vector<osg::Vec3f> Vertices;
        std::vector<osg::Vec3f> Normals;
        std::vector<osg::Vec4ub> Colors;
        std::vector<std::uint32_t> Indices;
        std::vector<int> TriangleCells;
    };
    void BuildMesh(TMesh &AMesh) const;
    const std::vector<int> &TriangleCells() const { return FTriangleCells; }
    int TriangleCount() const { return int(FTriangleCells.size()); }
    // The cell drawn at a scene point of the mesh (the point as the viewer
    // picks it, vertical axis scaled); -1 when the mesh shows no cell.
    int CellAtScenePoint(const osg::Vec3d &AScenePoint) const;

    // ---- information ----
    QString InfoText() const;
    QString CellInfoText(int ACell) const;
    void ShowInfo() const;
    void ShowCellInfo(int ACell) const;

    // ---- persistence ----
    void SaveStream(TekKvCacheFile *ACacheFile) const;
    void LoadStream(TekKvCacheFile *ACacheFile);
    void LoadXML(const QDomDocument &XMLDocument, const QDomElement &ModelNode, QChar AXMLDecimalSep);

private:
    TekKvTDVModels *FModels;
    TekKvTDVMeshNode *FMesh = nullptr; // child of the object's mesh group
    std::vector<int> FTriangleCells;
};

class TekKvTDVModels : public TekKvObject, public IekKvProfileBackdropObject
{
public:
    explicit TekKvTDVModels(TComponent *AOwner = nullptr);
    ~TekKvTDVModels() override;
    QString ClassName() const override { return QStringLiteral("TekKvTDVModels"); }

    static QString CacheName() { return QStringLiteral("TDV_Models.kvdat"); }
    // The layout version of the cache file: the program's stream version
    // plus the cells' terrain elevation (read from files above 18).
    static constexpr std::uint16_t CacheVersion = 19;

    // ---- settings ----
    double MaxDist = 10000;
    double MinRho = 1e100;
    double MaxRho = -1e100;
    bool FitToSurface = false;
    QString FitToSurfaceName;
    TekKvTDVGeometry Geometry = TekKvTDVGeometry::tgmMeshCells;
    double SmoothFactor = 5.0;
    double FixedCellWidth = 10.0;
    double FixedCellHeigth = 10.0;
    double ProPercentFill = 100;
    double ProOpacity = 1.0;
    bool ShowAsBitmap = false;
    bool ShowAsRectangle = true;
    double MaxCount = 4.0;
    double SearchRadiusX = 7.0;
    double SearchRadiusY = 7.0;

    QString DatasetName() const { return FDSTDV->DatasetName; }
    void SetDatasetName(const QString &Value) { FDSTDV->DatasetName = Value; }
    TekKvDatasetTDV *Dataset() const;
    TqmColorScale *ColorScale() { return &FColorScale; }
    TGLMaterial &Material() { return FMaterial; }
    TGLDummyCube *GLModels() const { return FGLModels; }

    // ---- sections ----
    int ModelCount() const { return int(FModels.size()); }
    TekKvTDVModel *Models(int AIndex) const { return FModels.at(std::size_t(AIndex)).get(); }
    TekKvTDVModel *AddModel();
    int CellCount() const;
    void Clear();

    // ---- reading ----
    bool RefreshData() override;
    // Reads the rows of a data set into sections; false when the read ended
    // in an error (the sections read so far stay).
    bool ReadModels(TekKvDatasetTDV *ADataset, TDataSet *ADataSet);
    // Whether the last read ran to its end (false when it was stopped).
    bool LastLoadComplete() const { return FLastLoadComplete; }

    // ---- display ----
    // The surface of a display name (ignoring case) that offers elevations;
    // overridable for callers without an object manager.
    std::function<IekKvElevationSurface *(const QString &)> FindSurface;
    void UpdateFit();
    void UpdateCellAngles();
    void UpdateGeometry();
    void UpdateMaterial();
    void UpdateVerticalScale() override;
    bool ShownOnProfileBackdrop() const override;

    // ---- TekKvObject ----
    // The property form the program installed (the group form without one).
    QObject *CreateEditor() override;
    bool GetBlankable() override { return true; }
    void SetEnabled(bool Value) override;
    bool GetLegendEnabled() override { return true; }
    void SetLegendVisible(bool Value) override;
    void SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode) override;
    using TekKvObject::LoadXML;
    void LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode) override;
    void SaveCache() override;
    void LoadCache() override;
    void AfterLoadProject() override;
    void UpdateOnline() override;
    void UpdateExtentObject() override;
    void UpdateExtentSource() override;
    void ReloadDatasets() override;
    void ObjectNameChanged(TekKvObject *AKvObject, const QString &AOldName, const QString &ANewName) override;
    void ObjectChanged(TekKvObject *AKvObject) override;
    void Blank() override;
    void BlankUnBlank() override;
    void Blank(QObject *Blanker, TqmCoords *PolygonCoords, bool ASetVisible) override;
    void Blank(QObject *Blanker, TqmCoords *PolylineCoords, bool ASetVisible, double Radius,
               bool RoundedPolylineEnds) override;
    using TekKvObject::GetPointData;
    TqmCoords *GetPointData(bool ShowValueDialog, QString &GetPointDataInfo) override;

    void SaveModelsStream(TekKvCacheFile *ACacheFile) const;
    void LoadModelsStream(TekKvCacheFile *ACacheFile);

private:
    IekKvElevationSurface *Surface(const QString &AName) const;
    void ClearWhenDisabled() override;
    void AfterEnabledFromCache() override;
    // One row of the data set as a cell; false when the row gives none.
    struct TFieldMap;
    bool ReadCellRecord(const TFieldMap &AFields, TDataSet *ADataSet, const TqmCoords *AProfileCoords,
                        TekKvTDVCell &ACell) const;

    std::unique_ptr<TekDatasetHandle> FDSTDV;
    std::vector<std::unique_ptr<TekKvTDVModel>> FModels;
    TqmColorScale FColorScale;
    TGLMaterial FMaterial;
    TGLDummyCube *FGLModels = nullptr; // child of this object; holds the meshes
    bool FLastLoadComplete = true;
    bool FUpdatingExtent = false;
};

// A sections object for a 2D model dataset, placed under AParent (the root
// objects when nil): display name, the program's resistivity colour scale and,
// for a dataset of the national schema or a table without terrain
// elevations, hung from the project's terrain surface when there is one.
// Refreshes it; the object is returned also when the refresh read nothing.
// ABeforeRead (when given) gets the object before that one read, to apply
// its caller's settings; ARead (when given) tells whether the read succeeded.
TekKvTDVModels *CreateTDVModelsObject(TekKvObject *AParent, const QString &ADatasetName, const QString &ADisplayName,
                                      const std::function<void(TekKvTDVModels *)> &ABeforeRead = {},
                                      bool *ARead = nullptr);

void RegisterTDVModelsKvObjectClasses();
