#pragma once
// The 1D models object: one-dimensional resistivity models (a vertical
// sequence of layers with a resistivity each, at every sounding position) as
// cylinder stacks coloured by resistivity, joined by curtains of triangles
// between neighbouring models.
//
// The models are stacks of the cylinder stacks collection: flat arrays, one
// update pass per frame and merged meshes per cell. The curtains are chains
// of model indices with their point lists; the triangles of a chain exist only
// while the chain is near the camera and in front of it, and every chain with
// triangles is one drawable of the one curtain node.
#include "kvCylinderStacks.h"

#include "kvDatasetODV.h"
#include "qmColorScale.h"
#include "scene/kvGLMaterial.h"

#include <QPointer>
#include <QUuid>

#include <osg/Array>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TDataSet;
class TekKvODVModels;
class TekKvODVMeshNode;
class TekKvDatasetODVLayerFieldInfo;
class TekKvDatasetODVLayerColumnInfo;

// ---- layer records -------------------------------------------------------------

class TekKvCylinderLayerODVInfo : public TekKvCylinderLayerInfo
{
public:
    using TekKvCylinderLayerInfo::TekKvCylinderLayerInfo;
    float Rho = 0;
    QString GetLabelText() const override;
    void LoadXML(const QDomElement &LayerNode, QChar AXMLDecimalSep) override;
    void SaveStream(TekKvCacheFile *ACacheFile) const override;
    void LoadStream(TekKvCacheFile *ACacheFile) override;
    int MinRecordSize(int AVersion) const override { return TekKvCylinderLayerInfo::MinRecordSize(AVersion) + 4; }
};

// One layer as a reader hands it to the model builder.
struct TLayerRec
{
    QString Name;
    QString Ident;
    std::int32_t Model = 0;
    std::int32_t Position = 0;
    double Easting = 0, Northing = 0, Elevation = 0;
    std::int32_t Layer = 0;
    double Thickness = 0; // 0: not given
    double DepTop = 0, DepBottom = 0;
    double Rho = 0;
    std::int32_t Dataset = -1, DaPosition = -1;
    QString Tag;
};
using TLayerArray = std::vector<TLayerRec>;

// ---- one model -------------------------------------------------------------------

class TekKvODVModel : public TekKvCylinderStack
{
public:
    explicit TekKvODVModel(TekKvODVModels *AModels);
    // Closes an inspector window that is still open.
    ~TekKvODVModel() override;

    std::int32_t ModelID = -1;
    std::int32_t ModelPOS = -1;
    QString ModelName;
    std::int32_t Dataset = -1;
    std::int32_t DaPosition = -1;
    QString Tag;
    // Number of source models merged into this one. Kept wide in memory; the
    // cache record stores one byte, so larger counts are stored as 255.
    int ModelCount = 0;
    std::int32_t Cluster = 0;

    TekKvODVModels *ODVModels() const;
    // Whether the model can be inspected: the program registered the
    // inspector (the model's form in the editor registry).
    bool InspectEnabled() const;
    // Shows the model's inspector window (the one already open, or a new one).
    void ShowInspector();
    // The open inspector window (it frees itself when closed), nil when none.
    QObject *Inspector() const { return FInspector.data(); }
    void SetInspector(QObject *AInspector) { FInspector = AInspector; }
    // The inspector's before-close event: forgets the window.
    void InspectorBeforeClose() { FInspector = nullptr; }
    // The editor registry's key of the inspector window of a model (a part
    // form: it opens the window, or brings forward the one already open, and
    // returns it); the model library has no windows.
    static QString InspectorKey();
    TekKvCylinderLayerODVInfo *Layer(int Index) const
    {
        return static_cast<TekKvCylinderLayerODVInfo *>(CylinderLayerInfos()->Items(Index));
    }

    void LoadXML(const QDomElement &ODVModelNode, QChar AXMLDecimalSep) override;
    void SaveStream(TekKvCacheFile *ACacheFile) override;
    void LoadStream(TekKvCacheFile *ACacheFile) override;
    int MinRecordSize(int AVersion) const override;
    void UpdateColors() override;
    void ShowInfo() override;
    void ShowInfoLayer(int LayerIndex) override;
    QString GetMetaTableKey() override;

    // The texts the information boxes show (lines end with CR).
    QString InfoText() const;
    QString InfoTextLayer(int LayerIndex) const;

private:
    QPointer<QObject> FInspector;
};

// ---- the curtains ----------------------------------------------------------------

// One layer boundary of one model in a curtain.
struct TekKvODVMeshPoint
{
    int Model = -1; // index among the models
    float Elevation = 0;
    const TekKvCylinderLayerODVInfo *LayerUp = nullptr;
    const TekKvCylinderLayerODVInfo *LayerDown = nullptr;
};
using TekKvODVPointList = std::vector<TekKvODVMeshPoint>;

// A chain of models joined by one curtain.
struct TekKvODVMesh
{
    std::vector<int> ODVModelList;                 // model indices in chain order
    double MinX = 0, MaxX = 0, MinY = 0, MaxY = 0; // world extent of the models
    bool DetailIsOn = false;
    std::vector<TekKvODVPointList> ODVPointLists; // built on first use
    // Triangles while the detail is on: vertices (scene X, elevation, scene Z)
    // and colours, three per triangle.
    osg::ref_ptr<osg::Vec3Array> Vertices;
    osg::ref_ptr<osg::Vec4ubArray> Colors;
    int Drawable = -1; // index in the curtain node while shown
    std::size_t TriangleCount() const { return Vertices ? Vertices->size() / 3 : 0; }
};

// ---- the object --------------------------------------------------------------------

class TekKvODVModels : public TekKvCylinderStacks, public IekKvSnappable
{
public:
    explicit TekKvODVModels(TComponent *AOwner = nullptr);
    ~TekKvODVModels() override;
    QString ClassName() const override { return QStringLiteral("TekKvODVModels"); }

    static QString StacksCacheName() { return QStringLiteral("ODV_Stacks.kvdat"); }

    // ---- settings ----
    double Slope = 0;
    bool UseDepths = false;
    double MeshesSearchRad = 500;
    double MeshesMaxDist = 5000;
    int MeshesShowEvery = 5;
    QString DataType;
    QString DataSubType;
    QString IncNormSurfaceName;
    double IncNormSurfaceRad = 100;
    int NoClusters = -1;
    QUuid ClusterGUID;
    double SnapSTD = 0.01;
    QString SnapPrefix;
    double GetSnapSTD() override { return SnapSTD; }
    void SetSnapSTD(double Value) override { SnapSTD = Value; }
    QString GetSnapPrefix() override { return SnapPrefix; }
    void SetSnapPrefix(const QString &Value) override { SnapPrefix = Value; }

    TqmColorScale *ColorScale() { return &FColorScale; }
    TGLDummyCube *GLMeshes() const { return FGLMeshes; }
    TGLMaterial &MeshesMaterial() { return FMeshesMaterial; }
    TekKvODVModel *Model(int Index) const { return static_cast<TekKvODVModel *>(Stacks(Index)); }
    TekKvDatasetODV *Dataset();

    // ---- statistics (computed on first read after a reset) ----
    double MinRho();
    double MaxRho();
    int NoLayers();
    int MaxNoLayers();
    bool LSIThicknessAllowed();
    bool IsAttributeWell();
    void ResetRhoRange();
    void ComputeRhoRange();
    void ResetLayerStatistics();
    void ComputeLayerStatistics();
    // The stored values as they stand (for persistence).
    double MinRhoField() const { return FMinRho; }
    double MaxRhoField() const { return FMaxRho; }
    int NoLayersField() const { return FNoLayers; }

    // ---- loading ----
    bool RefreshData() override;
    // Whether the last load ran to its end (false when it was stopped).
    bool LastLoadComplete() const { return FLastLoadComplete; }
    bool LoadModelsFromDataset(TekKvDatasetODV *ADataset, bool IsPaces);
    bool LoadModelsFromJson(TekKvDatasetODV *ADataset, const QString &AText);
    // The models of the portal's model group (a cloud portal source), or of
    // the geophysics database the portal server reads (a cloud source in
    // GERDA mode), through the portal's web API; errors are reported through
    // the dataset and give false.
    bool LoadModelsFromPortal(TekKvDatasetODV *ADataset);
    bool LoadModelsFromPortalGerda(TekKvDatasetODV *ADataset);
    // The models of one group a reader returned: a plain model, a mean model
    // of soundings with equal layer counts, or one model per position.
    void AddModelsFromGroup(const TLayerArray &ARecords, int ACount, int AModels, bool ANullElevation, bool IsPaces,
                            TLayerArray &AMean);
    TekKvODVModel *CreateModelFromRecord(const TLayerRec &ARecord, int AModelCount, bool IsPaces);
    TekKvODVModel *CreateMeanModel(const TLayerArray &ARecords, int ALayers, TLayerArray &AMean, int AModelCount);
    void AddModelLayers(TekKvODVModel *AModel, const TLayerArray &ARecords, int AFirst, int ACount);
    static QString PositionSuffix(int APosition);

    // ---- readers: one group of the data set from its current record ----
    void ReadModelGerda(TDataSet *AData, TLayerArray &ALayers, int &ACount, int &AModels, bool &ANullElevation);
    void ReadModelGeneric(TDataSet *AData, const TekKvDatasetODVLayerFieldInfo &AMap, TLayerArray &ALayers, int &ACount,
                          int &AModels, bool &ANullElevation);
    void ReadModelGeoSoft(TDataSet *AData, const TekKvDatasetODVLayerColumnInfo &AMap, TLayerArray &ALayers,
                          int &ACount, int &AModels, bool &ANullElevation);
    void ReadModelPortalTable(TDataSet *AData, const QString &AXField, const QString &AYField, TLayerArray &ALayers,
                              int &ACount, int &AModels);
    static void FillLayerBottoms(TLayerArray &ALayers);

    // ---- display ----
    void UpdateColors() override;
    void UpdateSettings() override;
    void UpdateInclination() override;
    void UpdateVerticalScale() override;
    void UpdateCommonMaterial() override;
    float LayerRadiusAt(float ADepth) const override;
    void UpdateSettingsAttributeWell(TekKvCylinderStacks *AWells);
    // The normal (scene axes) of the surface of that display name at a world
    // point, averaged over a radius; false when there is no such surface.
    // Installed by the program.
    using TekSurfaceNormalFn = std::function<bool(const QString &ASurfaceName, double AEasting, double ANorthing,
                                                  double ARadius, osg::Vec3d &ANormal)>;
    static TekSurfaceNormalFn &SurfaceNormal();
    TqmCoords *GetPointData(bool ShowValueDialog, QString &GetPointDataInfo) override;
    // The resistivity samples of every model every AInterval metres.
    std::unique_ptr<TqmCoords> SampleModels(double AInterval) const;
    // The point-data dialog that asks the sample interval (property
    // "sampleInterval"), in the editor registry under the key this gives; the
    // dialog keeps the value it shows under SampleIntervalKey.
    static QString SampleIntervalDialogKey();
    // Where the point-data dialog keeps its sample interval ("SampleInterval").
    static QString SampleIntervalKey() { return QStringLiteral("\\fKvODVModelsGetPointDataEditor"); }
    // The kept sample interval; 5 when none is kept or it is not above 0.
    static double StoredSampleInterval();

    // ---- curtains ----
    // Rebuilds the chains of the curtains (the merged cell meshes of the
    // stacks are rebuilt by the update pass, TekKvCylinderStacks::UpdateMeshes).
    void UpdateMeshes();
    double CalcMeshSearchRadius(int AShowEvery) const;
    // Most models of one curtain piece.
    static constexpr int MaxCurtainModels = 64;
    void UseHide3DSettings();
    void UsePerformance3DSettings();
    int MeshCount() const { return int(FMeshes.size()); }
    const TekKvODVMesh &Mesh(int Index) const { return FMeshes.at(size_t(Index)); }
    // One frame's decision for every curtain (Skip leaves them as they are).
    void UpdateMeshDetail(const TekStackViewInfo &AView);
    void SetMeshDetail(int AMesh, bool AOn);
    // Triangles built now over all curtains.
    std::size_t MeshTriangleCount() const;
    static void BuildModelPoints(const TekKvODVModel *AModel, int AModelIndex, TekKvODVPointList &AList);
    // Zips two point lists into triangles (three points each).
    static void StitchModels(const TekKvODVPointList &A, const TekKvODVPointList &B,
                             std::vector<const TekKvODVMeshPoint *> &ATriangles);
    TekStackViewInfo MeshViewInfo() const;

    // ---- TekKvObject ----
    std::unique_ptr<TekKvCylinderStack> CreateStack() override;
    void Clear() override;
    void UpdateOnline() override;
    void SetEnabled(bool Value) override;
    void AfterEnabledFromCache() override;
    // The property form: the editor registry's form of "TekKvODVModels"
    // (without one the group form opens).
    QObject *CreateEditor() override;
    bool GetLegendEnabled() override { return true; }
    void SetLegendVisible(bool Value) override;

    // ---- exports of the loaded models ----
    // Each asks for the file (replacing one only when the user agrees) and
    // ends with "Export complete"; the upload file also writes its settings
    // file (".INI" beside it) and says when there are no models.
    void ExportModelsToCSV();
    void ExportResToCSV();
    void ExportNimboraFile();
    void ExportNimboraINIFile(const QString &AFileName);
    // The files' lines and writers (";" fields, "." decimals, CR LF).
    QStringList ModelsCSVLines() const;
    QStringList ResCSVLines() const;
    QStringList NimboraLines();
    QStringList NimboraINILines();
    void WriteModelsCSV(const QString &AFileName) const;
    void WriteResCSV(const QString &AFileName) const;
    void WriteNimboraFile(const QString &AFileName);
    // The identity of a model in the upload file, the same at every export.
    QUuid ModelUid(int AIndex) const;
    void SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode) override;
    using TekKvCylinderStacks::LoadXML;
    void LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode) override;
    void AfterLoadObject() override;
    void ObjectChanged(TekKvObject *AKvObject) override;
    void ObjectNameChanged(TekKvObject *AKvObject, const QString &AOldName, const QString &ANewName) override;
    void BlankUnBlank() override;
    void Blank(QObject *Blanker, TqmCoords *PolygonCoords, bool ASetVisible) override;
    void Blank(QObject *Blanker, TqmCoords *PolylineCoords, bool ASetVisible, double Radius,
               bool RoundedPolylineEnds) override;
    void Blank() override;

private:
    friend class TekKvODVMeshNode;
    // The triangles of a chain (its point lists made on first use); may run
    // for several chains at once.
    void BuildMeshTriangles(TekKvODVMesh &AMesh, bool ABlend) const;
    void AttachMesh(TekKvODVMesh &AMesh);
    void DetachMesh(TekKvODVMesh &AMesh);
    void RecordMeshView(const TRenderContextInfo &rci);
    void InstallMeshPass();
    void ClearMeshes();

    TqmColorScale FColorScale;
    double FMinRho = 1e100;
    double FMaxRho = -1e100;
    int FNoLayers = -999;
    int FMaxNoLayers = -999;
    bool FLSIThicknessAllowed = false;
    bool FSlopeActive = false; // Slope applies (not an attribute-well dataset)
    bool FLastLoadComplete = true;
    TGLDummyCube *FGLMeshes = nullptr;
    TekKvODVMeshNode *FMeshNode = nullptr; // child of GLMeshes
    TGLMaterial FMeshesMaterial;
    std::vector<TekKvODVMesh> FMeshes;
    std::vector<int> FMeshesOn; // the curtains a frame turns on (kept for its room)
    TekStackViewInfo FMeshView;
    bool FMeshViewRecorded = false;
};

void RegisterODVModelsKvObjectClasses();
